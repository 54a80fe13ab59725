// Records menu (RecordsMenu): menu screen 6, made by the sequencer's screen factory table
// (RegisterMydataScreens) from the my-data top menu.
//
// Rules of this screen:
// - Five pages behind tabs: the records page (0) and the achievement collections 0-3 (pages 1-4).
//   The menu always opens on page 0. Left and right on the tabs change the page with wrap-around.
// - Focus: the page tabs hold it first; decide or down gives it to the page (its panels or icons);
//   cancel, or up from the page's top row, gives it back; cancel on the tabs plays the page's
//   closing motions and leaves (BackMenu).
// - The menu keeps a copy of the unlocked flags by collection. While the achievement system gives
//   none (no user, system off) every icon is locked, and the menu tries again each frame; when the
//   flags come in, the achievement page shown redraws its icons.
// - The records page reads the active user's network save record (league and free-room battle
//   records, rating with its rank step, league class); the achievement pages read the statistics
//   records for progress and the achievement system for unlock dates (records_data.h).
// - Pointer: the arrows change the page, the tab strip gives the focus back to the tabs, the
//   footer's icons press decide and back; the pages test their own areas (panels, icons, title).
//
// States: (the base's 2 fade in, 4 start, 7 input loop, 0 leave)
// Motion waits (records_menu.h): 0 opening, 1 closing ("index_seiseki"), 6 / 7 a page change
//   ("setting_arrow" press_r / press_l).
// Motions ("mydata/seiseki/seiseki.narc", scene "seiseki", draw layer 80):
//   "index_seiseki", "info_panel", "sub_index_panel0": "in" (waited, 0), "out" (waited, 1), "on", "off"
//   "setting_panel": "in", "out", "on", "off", "next_on0".."next_on4", "on0".."on4", "off0".."off4",
//     "press0".."press3", "loop_off0".."loop_off3"
//   "setting_arrow": "in", "loop", "out", "press_r" (waited, 6), "press_l" (waited, 7)
//   "seiseki_long_panel1" (and its copy): "loop_off", "on", "off", "in_on", "loop_on", "press"
//   "info_panel": "league", "kigaru", "medal"
//   "gold_collection", "silver_collection", "bronze_collection" (and copies): "loop_off", "on", "off"
// Leaves to: back (kScreenBack).
#include "menus/mydata/records_menu.h"

#include <cstring>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/scene_helpers.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/league_rules.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/mtx.h"
#include "src/system/text/system_text.h"
#include "src/system/user/trophy.h"

namespace gumo::menu::mydata {
namespace records_menu {

constexpr const char* kArchive = "mydata/seiseki/seiseki.narc";
constexpr const char* kMainScene = "seiseki";
// These names go to CreateMainScene as the layers hidden at the start. The pages show their own
// icons and panels later, and PlayInOut shows the setting, info and sub index panels when their
// motions begin. The platinum names stand in this list alone, because collection 3 is drawn with
// the bronze layers.
constexpr const char* kHiddenAtStart[] = {"setting_panel", "seiseki_long_panel1", "info_panel", "sub_index_panel0",
                                          "gold_collection", "silver_collection", "bronze_collection",
                                          "platinum_collection", "info_silver_collection_icon",
                                          "info_gold_collection_icon", "info_bronze_collection_icon",
                                          "info_platinum_collection_icon"};
constexpr const char* kSettingPanel = "setting_panel";
constexpr const char* kArrow = "setting_arrow";
constexpr const char* kIndex = "index_seiseki";
constexpr const char* kInfo = "info_panel";
constexpr const char* kSubIndex = "sub_index_panel0";
constexpr const char* kLongPanel = "seiseki_long_panel1";
constexpr uint32_t kHintReturnDecision = 1;
constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr uint32_t kSystemTextBattleRecord = 108;
// Focus targets lie far above any row number, so a link's "up" entry can hold either a row or a
// jump to the tabs. The OnCursorMoved methods must test for this value before their row range
// check.
constexpr int32_t kToTabs = 1024;     // a cursor value: the focus goes back to the page tabs
constexpr int32_t kToTab0 = 1025;     // ... onto tab k (1025 + k)

// A rectangle in fractions of the screen. The id says what was hit, and for the records panels it
// is also the cursor row.
struct Area {
    uint32_t id;
    float left, top, right, bottom;
};
// The order matters: RecordsMenu::UpdatePointer treats ids up to kAreaTabs as places that pull the
// focus back to the tabs, so an area that must not do this needs a larger id.
enum AreaId : uint32_t { kAreaArrowLeft = 0, kAreaArrowRight = 1, kAreaTabs = 2, kAreaDecide = 97, kAreaBack = 98 };
constexpr Area kMenuAreas[] = {
    {kAreaArrowLeft, 0.05f, 0.253f, 0.077f, 0.307f}, {kAreaArrowRight, 0.464f, 0.25f, 0.493f, 0.303f},
    {kAreaTabs, 0.077f, 0.25f, 0.464f, 0.303f},      {kAreaDecide, kFooterDecide.left, kFooterDecide.top, kFooterDecide.right, kFooterDecide.bottom},
    {kAreaBack, kFooterBack.left, kFooterBack.top, kFooterBack.right, kFooterBack.bottom},
};
// Above 50, so that RecordsPage::UpdatePointer, which takes smaller ids as panel rows, never moves
// the cursor to it.
constexpr uint32_t kAreaTitle = 99;
// The title's rectangle overlaps the menu's tab strip (0.229 to 0.316 against 0.25 to 0.303 in
// height), so one click can hit both tables. The achievement pages search this table too, but use
// just the title entry.
constexpr Area kPanelAreas[] = {{0, 0.065f, 0.492f, 0.467f, 0.568f},
                                {1, 0.065f, 0.592f, 0.467f, 0.667f},
                                {kAreaTitle, 0.095f, 0.229f, 0.42f, 0.316f}};

// The records page: panel 0 (league) and panel 1 (free rooms).
constexpr MenuCursorLink kPanelLinks[2] = {
    {"seiseki_long_panel1", kToTabs, 1, -1, -1, 0, 0, 0, 0, 0},
    {"seiseki_long_panel1", 0, -1, -1, -1, 0, 0, 0, 0, 0},
};
// The link fields run up, down, left, right, and -1 means no neighbour. Up from panel 0 leads to
// the tabs, down leads to panel 1, and panel 1 leads only back up to 0.
constexpr MenuCursorLinkTable kPanelTable = MakeLinkTable(kPanelLinks);

// Collections 0-2: 14 icons in rows of 5, 5, 4; collection 3: three icons in one row.
constexpr MenuCursorLink Icon(int i) {
    // The top row links to the tab targets and lower rows link five back: icon 3 goes up to 1028,
    // icon 7 to icon 2.
    const int16_t up = i < 5 ? static_cast<int16_t>(kToTab0 + i) : static_cast<int16_t>(i - 5);
    // The last row has four icons, so icon 8 goes down to 13 while icon 9 has nothing below it.
    const int16_t down = i < 9 ? static_cast<int16_t>(i + 5 <= 13 ? i + 5 : -1) : -1;
    const int16_t left = i % 5 == 0 ? -1 : static_cast<int16_t>(i - 1);
    // Icon 13 ends its row early, in the fourth column, so the test on the column alone would link
    // it to a fourteenth row index that does not exist.
    const int16_t right = (i % 5 == 4 || i == 13) ? -1 : static_cast<int16_t>(i + 1);
    return {"icon", up, down, left, right, 0, 0, 0, 0, 0};
}
constexpr MenuCursorLink kGridLinks[14] = {Icon(0), Icon(1), Icon(2),  Icon(3),  Icon(4),  Icon(5),  Icon(6),
                                           Icon(7), Icon(8), Icon(9), Icon(10), Icon(11), Icon(12), Icon(13)};
constexpr MenuCursorLinkTable kGridTable = MakeLinkTable(kGridLinks);
constexpr MenuCursorLink kRowLinks[3] = {
    {"icon", kToTab0 + 0, -1, -1, 1, 0, 0, 0, 0, 0},
    {"icon", kToTab0 + 1, -1, 0, 2, 0, 0, 0, 0, 0},
    {"icon", kToTab0 + 2, -1, 1, -1, 0, 0, 0, 0, 0},
};
// A table of its own is needed because the grid's links would lead from the third icon on to icon
// 3 and down to icons 5 to 7, which collection 3 does not have.
constexpr MenuCursorLinkTable kRowTable = MakeLinkTable(kRowLinks);

// The scene names by which one TrophyPage class draws the different medal kinds: the layer copied
// for the icons, and the layer and cast of the single icon shown in the info panel.
struct Visuals {
    const char* layer;
    // These casts are set to the same cell together, so that the flame and shadows match the icon
    // itself when it changes between locked and unlocked.
    const char* pictures[4];
    const char* anchor;  // + row number
    const char* infoLayer;
    const char* infoCast;
};
constexpr Visuals kGold = {"gold_collection",
                           {"gold_collection_on", "gold_collection_flame", "gold_collection_shadow0",
                            "gold_collection_shadow1"},
                           "pos_gold_collection",
                           "info_gold_collection_icon",
                           "gold_collection_icon"};
constexpr Visuals kSilver = {"silver_collection",
                             {"silver_collection_on", "silver_collection_flame", "silver_collection_shadow0",
                              "silver_collection_shadow1"},
                             "pos_silver_collection",
                             "info_silver_collection_icon",
                             "silver_collection_icon"};
constexpr Visuals kBronze = {"bronze_collection",
                             {"bronze_collection_on", "bronze_collection_flame", "bronze_collection_shadow0",
                              "bronze_collection_shadow1"},
                             "pos_bronze_collection",
                             "info_bronze_collection_icon",
                             "bronze_collection_icon"};
// Collections 2 and 3 both get the bronze set, so they share the info panel's icon layer.
// ChangePage must therefore hide the old page before it activates the new one, or the shared layer
// would end up hidden.
const Visuals& VisualsOf(int collection) { return collection == 0 ? kGold : collection == 1 ? kSilver : kBronze; }
// The cell after the last row's picture: rows 0 to 13 use their own number as the cell when
// unlocked, so this value can never mean an unlocked icon.
constexpr int32_t kLockedCell = 14;

// Icon grid areas: five columns, three rows.
constexpr float kColumnX[5][2] = {{0.069f, 0.134f}, {0.153f, 0.22f}, {0.238f, 0.304f}, {0.321f, 0.388f}, {0.406f, 0.471f}};
// There are gaps between the rows and between the columns, so a pointer between two icons hits
// neither and leaves the cursor where it is.
constexpr float kRowY[3][2] = {{0.373f, 0.489f}, {0.524f, 0.64f}, {0.671f, 0.791f}};

// Joins a name and a number, as in "next_on" and 3 giving "next_on3". The result is a temporary
// string: its c_str() may be passed straight to a call but must not be kept.
std::string Numbered(const char* base, uint32_t n) { return std::string(base) + std::to_string(n); }

using scene_helpers::IsOneOf;
using scene_helpers::Message;
using scene_helpers::PlaceAt;
using scene_helpers::PlayOn;
using scene_helpers::SetCell;
using scene_helpers::ShowCast;

// The pointer position in fractions of the screen, and the area under it.
template <size_t N>
const Area* HitArea(CommonPopupOwnerMenuTask* menu, const Area (&areas)[N]) {
    // The callers take a null result as "no area under the pointer" and must test it before
    // reading the id.
    return scene_helpers::AreaUnderPointer(menu->Input(), areas);
}

// A missing box is skipped, so a scene without one of the text casts loses that text and nothing
// else.
void ShowBoxText(CastTextBox* box, const std::u16string& text) {
    if (box == nullptr) return;
    box->SetTextString(text.c_str());
    box->SetVisible(true);
    TextManagerBase::Replace(box);
}

}  // namespace records_menu

// ---- text managers ----

TextManagerSeiseki::TextManagerSeiseki(TaskBase* owner, TideWalkScenePlayer* scene) : TextManagerBase(owner, scene) {
    if (scene != nullptr) info_ = scene->GetLayer(records_menu::kInfo);
    // Boxes 0-3: the league's record, rank, rating and class; box 4: the free rooms' record.
    Bind(0, "sysfont_wartime_career_cp");
    Bind(1, "sysfont_rank");
    Bind(2, "sysfont_rating");
    Bind(3, "sysfont_league");
    Bind(4, "sysfont_wartime_career_club");
}

// The boxes were created on the info layer, so they go first and the layer reference is given up
// last.
TextManagerSeiseki::~TextManagerSeiseki() {
    for (auto& b : boxes_) b.reset();
    info_.ReleaseRef();
}

// The index is not checked here. It must stay below 12, the number of slots that the loops in this
// class walk.
void TextManagerSeiseki::Bind(int32_t box, const char* cast) {
    boxes_[static_cast<size_t>(box)] = CreateBox(info_, cast, kDrawLayer);
}

void TextManagerSeiseki::ShowLeaguePage() {
    const RecordsView v = ReadRecordsView(Gumo::GetNetworkSaveRecord());
    const char16_t* format = systext::GetSystemTextW(records_menu::kSystemTextBattleRecord);
    texts_.fill(u"");
    // If the system text is missing, the plain format still shows the wins and losses.
    texts_[0] = FillBattleRecord(format != nullptr ? format : u"%d / %d", v.leagueWins, v.leagueLosses);
    // The rank step is looked up from the rating cut to 16 bits, while the rating text below uses
    // the uncut value. Steps count from 1 and messages from 0, so step 1 reads message 0.
    const uint32_t step = Gumo::Online::RateToDanni(static_cast<uint16_t>(v.rating));
    texts_[1] = records_menu::Message(kRankTextGroup, step - 1);
    const std::string rating = std::to_string(v.rating);
    // Widening char by char works because a number's text holds nothing but ASCII characters.
    texts_[2] = std::u16string(rating.begin(), rating.end());
    // Classes count from 1, so class 1 reads message 0. The mask keeps the index within a byte:
    // class 0 becomes 255 instead of a huge unsigned number.
    texts_[3] = records_menu::Message(kLeagueClassTextGroup, (v.leagueClass - 1) & 0xFF);
    for (int32_t b = 0; b <= 3; ++b) records_menu::ShowBoxText(boxes_[static_cast<size_t>(b)].get(), texts_[static_cast<size_t>(b)]);
    // Hides the boxes after number 3, among them the free rooms' box that the other panel may have
    // left visible, and sets how far Update has to go.
    ShowTexts(3);
}

// Shows box 4 alone. ShowTexts cannot do this, because it shows the whole run of boxes from 0 up
// to its limit, so the league boxes are hidden by hand here.
void TextManagerSeiseki::ShowKigaruPage() {
    const RecordsView v = ReadRecordsView(Gumo::GetNetworkSaveRecord());
    const char16_t* format = systext::GetSystemTextW(records_menu::kSystemTextBattleRecord);
    texts_.fill(u"");
    texts_[4] = FillBattleRecord(format != nullptr ? format : u"%d / %d", v.roomWins, v.roomLosses);
    records_menu::ShowBoxText(boxes_[4].get(), texts_[4]);
    for (int32_t b = 0; b < 4; ++b)
        if (boxes_[static_cast<size_t>(b)]) boxes_[static_cast<size_t>(b)]->SetVisible(false);
    // Update replaces boxes from 0 up to this number, so it must reach 4 even though the first
    // four are hidden.
    last_ = 4;
}

// Makes the boxes from 0 to the given number visible and empties the strings of the rest. With 3,
// boxes 0 to 3 show and the text of box 4 is cleared. Slots that were never bound are null and are
// passed over.
void TextManagerSeiseki::ShowTexts(int32_t last) {
    for (int32_t b = 0; b < 12; ++b) {
        CastTextBox* box = boxes_[static_cast<size_t>(b)].get();
        if (box == nullptr) continue;
        box->SetVisible(b <= last);
        if (b > last) texts_[static_cast<size_t>(b)].clear();
        box->Apply();
    }
    last_ = last;
}

// A box number outside 0 to 11 gives an empty string instead of reading past the array.
std::u16string TextManagerSeiseki::ShownText(int32_t box) const {
    return box >= 0 && box < 12 ? texts_[static_cast<size_t>(box)] : std::u16string();
}

// Keeps the boxes in step with the layer they follow while its motion runs, and does nothing once
// the following has ended.
void TextManagerSeiseki::Update() {
    if (!following_) return;
    for (int32_t b = 0; b <= last_ && b < 12; ++b) Replace(boxes_[static_cast<size_t>(b)].get());
    // Tested after the boxes are replaced, so the frame in which the motion ends still gets its
    // placement. Without a followed layer a single pass is enough.
    if (!followed_ || followed_.IsAnimationEnded()) following_ = false;
}

TextManagerTrophy::TextManagerTrophy(TaskBase* owner, TideWalkScenePlayer* scene, int collection)
    : TextManagerBase(owner, scene), collection_(collection) {
    if (scene != nullptr) info_ = scene->GetLayer(records_menu::kInfo);
    nameBox_ = CreateBox(info_, "sysfont_trophy_name", kDrawLayer);
    conditionBox_ = CreateBox(info_, "sysfont_trophy_conditions", kDrawLayer);
    detailBox_ = CreateBox(info_, "sysfont_trophy_conditions1", kDrawLayer);
}

// As with the records page's texts, the boxes go before the info layer they were created on.
TextManagerTrophy::~TextManagerTrophy() {
    nameBox_.reset();
    conditionBox_.reset();
    detailBox_.reset();
    info_.ReleaseRef();
}

void TextManagerTrophy::Update() {
    if (!following_) return;
    Replace(nameBox_.get());
    Replace(conditionBox_.get());
    Replace(detailBox_.get());
    if (!followed_ || followed_.IsAnimationEnded()) following_ = false;
}

// A collection's messages come in threes by row: name, condition, progress. Row 4 has its name at
// base + 12, its condition at base + 13 and its progress text at base + 14.
void TextManagerTrophy::ShowTrophyName(int row) {
    const uint32_t base = static_cast<uint32_t>(CollectionMessageBase(collection_));
    name_ = records_menu::Message(kTrophyTextGroup, base + 3u * static_cast<uint32_t>(row));
    records_menu::ShowBoxText(nameBox_.get(), name_);
}

// The condition text needs no achievement system and is set first. The detail line below it needs
// the unlock flags, and an early return leaves the detail box as it was.
void TextManagerTrophy::ShowTrophyDetail(int row) {
    const int id = CollectionAchievement(collection_, row);
    const uint32_t base = static_cast<uint32_t>(CollectionMessageBase(collection_));
    condition_ = records_menu::Message(kTrophyTextGroup, base + 1 + 3u * static_cast<uint32_t>(row));
    records_menu::ShowBoxText(conditionBox_.get(), condition_);
    TrophySystem* trophies = GetTrophySystem();
    if (trophies == nullptr || id < 0) return;
    // The flags are fetched again here instead of using the menu's copy, since this text also
    // needs the unlock date from the same system.
    trophies->RefreshUnlockFlags();
    const uint8_t* flags = trophies->GetUnlockFlags();
    if (flags == nullptr) return;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // The date is asked for only when the achievement is unlocked. Otherwise the year stays 0, and
    // ChooseTrophyDetail receives that together with the locked state.
    if (flags[id] != 0) trophies->GetUnlockDate(id, &year, &month, &day, &hour, &minute);
    const TrophyDetail d = ChooseTrophyDetail(id, flags[id] != 0, year);
    // A hidden detail also clears the stored string, so that text from the icon shown before does
    // not stay behind.
    if (!d.visible) {
        detail_.clear();
        if (detailBox_) detailBox_->SetVisible(false);
        return;
    }
    // The choice runs in this order: the unlock date, then progress towards the goal, then a fixed
    // message named by the chosen detail.
    if (d.useDate) {
        detail_ = FillUnlockDate(records_menu::Message(kTrophyTextGroup, kUnlockDateMessage), year, month, day, hour, minute);
    } else if (d.useProgress) {
        // Progress is the value from the statistics records set against the achievement's goal,
        // put into the third message of the row's three.
        const int32_t value = GetProgressValue(Gumo::GetStatisticsRecord(), Gumo::GetStatisticsExtRecord(0), id);
        detail_ = FillProgressText(records_menu::Message(kTrophyTextGroup, base + 2 + 3u * static_cast<uint32_t>(row)),
                                   value, GetAchievementInfo(id)->goal);
    } else {
        detail_ = records_menu::Message(kTrophyTextGroup, d.message);
    }
    records_menu::ShowBoxText(detailBox_.get(), detail_);
}

// ---- the records page ----

RecordsPage::RecordsPage(RecordsMenu* menu) : MydataTab(menu), menu_(menu) {
    TideWalkScenePlayer* scene = menu->MainScene();
    if (scene != nullptr) {
        panels_[0] = scene->GetLayer(records_menu::kLongPanel);
        // The scene has one long panel layer, so the second panel is a copy of it. Without the
        // source both handles stay empty, and later code tests them before use.
        if (panels_[0]) panels_[1] = scene->InsertLayerCopy(panels_[0]);
    }
    for (size_t p = 0; p < 2; ++p) {
        // Each panel has two text cells, unlit and lit: 0 and 1 for the league, 2 and 3 for the
        // free rooms. Both start unlit.
        records_menu::SetCell(panels_[p], "seiseki_long_panel_txt", static_cast<int32_t>(p * 2));
        records_menu::PlayOn(panels_[p], "loop_off");
        if (panels_[p]) panels_[p].SetVisible(true);
    }
    menu->SetCursorTable(&records_menu::kPanelTable);
}

// The text manager goes before the panel references are given up.
RecordsPage::~RecordsPage() {
    texts_.reset();
    for (auto& p : panels_) p.ReleaseRef();
}

// Brings the page up with the tabs still holding the focus. ChangePage calls it after the old
// page's Hide, and the constructor once for the first page.
void RecordsPage::Activate() {
    menu_->SetCursorTable(&records_menu::kPanelTable);
    menu_->Play(records_menu::kSettingPanel, "next_on0");
    SetPanelsVisible(true);
    // Must exist before the cursor is set below, because OnCursorMoved leads to ShowInfo, which
    // writes the records through it.
    if (!texts_) texts_ = std::make_unique<TextManagerSeiseki>(menu_, menu_->MainScene());
    OnCursorMoved(0);
    // OnCursorMoved has just lit panel 0, but the focus is still on the tabs, so the panel is put
    // back to its unlit motion while the cursor and info stay on row 0.
    records_menu::PlayOn(panels_[0], "loop_off");
    LayOutPanels();
    ShowInfo(0);
}

// The text manager is destroyed, not just hidden, and Activate makes a new one. ShowInfo has to
// come first, while the texts still exist. During the menu's construction there are none yet, and
// ShowInfo copes with that.
void RecordsPage::Hide() {
    ShowInfo(menu_->GetCursor());
    texts_.reset();
    SetPanelsVisible(false);
}

void RecordsPage::SetPanelsVisible(bool visible) {
    for (auto& p : panels_)
        if (p) p.SetVisible(visible);
}

// The pointer comes first, so that a cursor it moves is already lit by the layout of the same
// frame.
void RecordsPage::Update() {
    UpdatePointer();
    LayOutPanels();
    if (texts_) texts_->Update();
}

// The panels are separate layers, pinned here to anchor casts of the setting panel. This runs each
// frame so that they travel with that panel's motions.
void RecordsPage::LayOutPanels() {
    const TideWalkLayerHandle anchors = menu_->Layer(records_menu::kSettingPanel);
    const bool focus = !menu_->TabBarFocus();
    for (size_t p = 0; p < 2; ++p) {
        records_menu::PlaceAt(panels_[p], "seiseki_long_panel", anchors, records_menu::Numbered("pos_seiseki_long_panel", static_cast<uint32_t>(p)));
        // A panel is lit only while the page has the focus. With the cursor on panel 1 its cell is
        // 3, and it drops to 2 once the tabs take over.
        const bool lit = focus && menu_->GetCursor() == static_cast<int32_t>(p);
        records_menu::SetCell(panels_[p], "seiseki_long_panel_txt", static_cast<int32_t>(p * 2) + (lit ? 1 : 0));
    }
}

// DoAction calls this after it has taken the focus from the tabs. Entry is always at panel 0, and
// the tab changes to its unfocused look.
void RecordsPage::EnterRows() {
    OnCursorMoved(0);
    menu_->Play(records_menu::kSettingPanel, "off0");
    if (TideWalkLayerHandle a = menu_->Layer(records_menu::kArrow)) a.SetVisible(true);
}

// Sets the cursor back to panel 0, which also turns panel 1 off, then unlights panel 0.
// ClickOnPageTitle calls this with the tabs already focused, so it must stay harmless when
// repeated.
void RecordsPage::LeaveRows() {
    OnCursorMoved(0);
    records_menu::PlayOn(panels_[0], "loop_off");
    menu_->Play(records_menu::kSettingPanel, "on0");
    if (TideWalkLayerHandle a = menu_->Layer(records_menu::kArrow)) a.SetVisible(true);
}

void RecordsPage::PlayInOut(bool in, uint32_t) {
    // One layer's motion stands for the whole group. Its id decides what OnWaitMotionEnd does at
    // the end: mark the menu ready, or leave it.
    menu_->WaitMotionByName(menu_->MainScene(), records_menu::kIndex, in ? kRecordsWaitOpening : kRecordsWaitClosing);
    for (const char* l : {records_menu::kIndex, records_menu::kSettingPanel, records_menu::kInfo, records_menu::kSubIndex}) {
        menu_->Play(l, in ? kMotionIn : kMotionOut);
        if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(true);
    }
    if (texts_) texts_->FollowLayer(menu_->Layer(records_menu::kInfo));
    menu_->Play(records_menu::kLongPanel, "off");
    if (texts_ && menu_->MainScene() != nullptr) {
        // The scene is advanced at once so that the texts are placed by the motion just started
        // and not by the layer's previous pose.
        menu_->MainScene()->UpdateAnimation();
        texts_->Update();
    }
}

// Action 1 is cancel with the tabs focused, and closes the page. Action 0 is decide on a panel,
// which opens nothing here.
void RecordsPage::OnAction(uint32_t action) {
    if (action == 1) PlayInOut(false, 0);
}

// Returns true when the move was taken. RecordsMenu::OnCursorMove uses that to decide on the
// cursor sound, so a refused row stays silent.
bool RecordsPage::OnCursorMoved(int32_t cursor) {
    if (cursor >= records_menu::kToTabs) {
        // Only asks for the focus. The change itself happens later in RecordsMenu::Update, after
        // the cursor handling is over.
        menu_->RequestTabBarFocus();
        if (cursor == records_menu::kToTabs) menu_->InitCursor(0);
        return true;
    }
    if (cursor < 0 || cursor > 1) return false;
    menu_->InitCursor(cursor);
    records_menu::PlayOn(panels_[static_cast<size_t>(cursor)], "on");
    const TideWalkLayerHandle& other = panels_[static_cast<size_t>(1 - cursor)];
    // "off" is played only on a panel that is in one of its lit motions. Without this test an
    // unlit panel would play its switching-off motion for no reason.
    if (records_menu::IsOneOf(other, {"on", "loop_on", "in_on", "press"})) records_menu::PlayOn(other, "off");
    ShowInfo(cursor);
    return true;
}

bool RecordsPage::OnMotionEnd(const char*, uint32_t id) {
    // The tab's focused look must wait for this moment, since the setting panel was still playing
    // "in" until now.
    if (id == kRecordsWaitOpening) menu_->Play(records_menu::kSettingPanel, "on0");
    return false;
}

// Sets the sub index title and the info panel for one record panel, then fills the texts. The
// texts may be absent, and then only the motions and cells change.
void RecordsPage::ShowInfo(int32_t cursor) {
    const TideWalkLayerHandle sub = menu_->Layer(records_menu::kSubIndex);
    // The achievement pages use the same layer for a medal number, so those casts are hidden here
    // whatever page was shown before.
    for (const char* c : {"sub_index_txt_medal", "sub_index_txt_medal_no", "sub_index_txt_medal_00", "sub_index_txt_medal_0"})
        records_menu::ShowCast(sub, c, false);
    records_menu::ShowCast(sub, "sub_index_txt_title", true);
    // Title cells 0 and 1 belong to the two record panels. The collections follow from cell 2, as
    // TrophyPage::ShowDetail sets them.
    records_menu::SetCell(sub, "sub_index_txt_title", cursor);
    if (cursor == 0) {
        menu_->Play(records_menu::kInfo, "league");
        if (texts_) texts_->ShowLeaguePage();
    } else if (cursor == 1) {
        menu_->Play(records_menu::kInfo, "kigaru");
        if (texts_) texts_->ShowKigaruPage();
    } else {
        return;
    }
    if (texts_) {
        texts_->FollowLayer(menu_->Layer(records_menu::kInfo));
        if (menu_->MainScene() != nullptr) menu_->MainScene()->UpdateAnimation();
        texts_->Update();
    }
}

void RecordsPage::UpdatePointer() {
    // While a motion is being waited for, the pointer must not move the cursor or change the
    // focus.
    if (menu_->IsWaitPending() || menu_->GetState() != OutgameTask::kStateInputLoop) return;
    const records_menu::Area* hit = records_menu::HitArea(menu_, records_menu::kPanelAreas);
    if (hit == nullptr) return;
    // Requiring the mouse to be in use keeps a pointer that merely rests on a panel from pulling
    // the cursor back during play with the buttons.
    if (hit->id < 50 && menu_->Input().IsMouseInUse()) {
        if (menu_->TabBarFocus()) {
            PlaySe(records_menu::kSeCursor);
            // Giving the page the focus always lands on panel 0. If the pointer is on panel 1, the
            // test below then moves the cursor there in the same frame.
            menu_->DoAction(CommonMenuTWTask::kActionDecide, false);
        }
        if (static_cast<int32_t>(hit->id) != menu_->GetCursor()) {
            PlaySe(records_menu::kSeCursor);
            OnCursorMoved(static_cast<int32_t>(hit->id));
        }
    }
    // The click is taken before the id is tested, so a click on a panel is used up as well,
    // although only the title reacts to it.
    if (menu_->Input().TakeMouseClick(true) && hit->id == records_menu::kAreaTitle) menu_->ClickOnPageTitle();
}

// ---- the achievement pages ----

TrophyPage::TrophyPage(RecordsMenu* menu, int collection) : MydataTab(menu), menu_(menu), collection_(collection) {
    const records_menu::Visuals& v = records_menu::VisualsOf(collection);
    TideWalkScenePlayer* scene = menu->MainScene();
    const int count = CollectionSize(collection);
    if (scene != nullptr) {
        // The first icon is the scene's own layer, the others copies of it. The bronze layer
        // serves collections 2 and 3, so collection 3 makes copies only.
        TideWalkLayerHandle source = scene->GetLayer(v.layer);
        for (int r = 0; r < count && source; ++r)
            icons_[static_cast<size_t>(r)] = (r == 0 && collection != 3) ? source : scene->InsertLayerCopy(source);
    }
    for (int r = 0; r < count; ++r) {
        TideWalkLayerHandle& icon = icons_[static_cast<size_t>(r)];
        // Icons begin locked, whatever the flags say. RefreshIcons gives them their real pictures
        // once the flags are known.
        for (const char* c : v.pictures) records_menu::SetCell(icon, c, records_menu::kLockedCell);
        cells_[static_cast<size_t>(r)] = records_menu::kLockedCell;
        records_menu::PlayOn(icon, "loop_off");
        if (icon) icon.SetVisible(false);
    }
}

TrophyPage::~TrophyPage() {
    texts_.reset();
    for (auto& i : icons_) i.ReleaseRef();
}

// Gives -1 for a row out of range or an icon without a layer. The answer comes from the page's own
// record in cells_, not from the scene.
int32_t TrophyPage::IconCell(int row) const {
    if (row < 0 || row >= kCollectionRows || !icons_[static_cast<size_t>(row)]) return -1;
    return cells_[static_cast<size_t>(row)];
}

// With row 6 unlocked its icon gets cell 6, otherwise cell 14. It is called when the page opens
// and again when the flags arrive while the page is shown.
void TrophyPage::RefreshIcons() {
    const records_menu::Visuals& v = records_menu::VisualsOf(collection_);
    for (int r = 0; r < CollectionSize(collection_); ++r) {
        const int32_t cell = menu_->IsUnlocked(collection_, r) ? r : records_menu::kLockedCell;
        cells_[static_cast<size_t>(r)] = cell;
        for (const char* c : v.pictures) records_menu::SetCell(icons_[static_cast<size_t>(r)], c, cell);
    }
}

void TrophyPage::Activate() {
    menu_->SetCursorTable(collection_ == 3 ? &records_menu::kRowTable : &records_menu::kGridTable);
    // Tab motions are numbered by page, one more than the collection, because page 0 is the
    // records page: collection 2 plays "next_on3".
    menu_->Play(records_menu::kSettingPanel, records_menu::Numbered("next_on", static_cast<uint32_t>(collection_ + 1)).c_str());
    SetPanelsVisible(true);
    if (!texts_) texts_ = std::make_unique<TextManagerTrophy>(menu_, menu_->MainScene(), collection_);
    // Without flags the icons keep the locked cell from the constructor, and RecordsMenu::Update
    // redraws them later.
    if (menu_->FlagsLoaded()) RefreshIcons();
    if (TideWalkLayerHandle info = menu_->Layer(records_menu::VisualsOf(collection_).infoLayer)) info.SetVisible(true);
    OnCursorMoved(0);
    // As on the records page, the cursor call above lit the first icon, which must look unlit
    // while the tabs hold the focus.
    records_menu::PlayOn(icons_[0], "loop_off");
    LayOutIcons();
}

// The info icon has its own layer outside the icon array, so it has to be hidden separately.
void TrophyPage::Hide() {
    if (TideWalkLayerHandle info = menu_->Layer(records_menu::VisualsOf(collection_).infoLayer)) info.SetVisible(false);
    texts_.reset();
    SetPanelsVisible(false);
}

void TrophyPage::SetPanelsVisible(bool visible) {
    for (auto& i : icons_)
        if (i) i.SetVisible(visible);
}

void TrophyPage::Update() {
    UpdatePointer();
    LayOutIcons();
    if (texts_) texts_->Update();
}

// The icons are pinned to numbered anchors on the setting panel and the large icon to the info
// panel. Repeated each frame, this carries them along when those panels play their closing
// motions, as PlayInOut starts no motion on the icons.
void TrophyPage::LayOutIcons() {
    const records_menu::Visuals& v = records_menu::VisualsOf(collection_);
    const TideWalkLayerHandle anchors = menu_->Layer(records_menu::kSettingPanel);
    for (int r = 0; r < CollectionSize(collection_); ++r)
        records_menu::PlaceAt(icons_[static_cast<size_t>(r)], "null_all", anchors, records_menu::Numbered(v.anchor, static_cast<uint32_t>(r)));
    records_menu::PlaceAt(menu_->Layer(v.infoLayer), v.infoCast, menu_->Layer(records_menu::kInfo), "pos_trophy_icon");
}

void TrophyPage::EnterRows() {
    // Must be set before the cursor call, because ShowDetail reads it to choose between the medal
    // number and the collection title.
    rowsEntered_ = true;
    OnCursorMoved(0);
    menu_->Play(records_menu::kSettingPanel, records_menu::Numbered("off", static_cast<uint32_t>(collection_ + 1)).c_str());
    if (TideWalkLayerHandle a = menu_->Layer(records_menu::kArrow)) a.SetVisible(true);
}

void TrophyPage::LeaveRows() {
    // Cleared before the cursor call for the same reason: ShowDetail then brings the collection
    // title back.
    rowsEntered_ = false;
    OnCursorMoved(0);
    records_menu::PlayOn(icons_[0], "loop_off");
    menu_->Play(records_menu::kSettingPanel, records_menu::Numbered("on", static_cast<uint32_t>(collection_ + 1)).c_str());
    if (TideWalkLayerHandle a = menu_->Layer(records_menu::kArrow)) a.SetVisible(true);
}

void TrophyPage::PlayInOut(bool in, uint32_t) {
    menu_->WaitMotionByName(menu_->MainScene(), records_menu::kIndex, in ? kRecordsWaitOpening : kRecordsWaitClosing);
    for (const char* l : {records_menu::kIndex, records_menu::kSettingPanel, records_menu::kInfo, records_menu::kSubIndex}) {
        menu_->Play(l, in ? kMotionIn : kMotionOut);
        if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(true);
    }
    if (texts_) {
        texts_->FollowLayer(menu_->Layer(records_menu::kInfo));
        if (menu_->MainScene() != nullptr) menu_->MainScene()->UpdateAnimation();
        texts_->Update();
    }
}

// Only the cancel action closes the page. Decide on an icon does nothing, since its details
// already follow the cursor.
void TrophyPage::OnAction(uint32_t action) {
    if (action == 1) PlayInOut(false, 0);
}

bool TrophyPage::OnCursorMoved(int32_t cursor) {
    if (cursor >= records_menu::kToTabs) {
        menu_->RequestTabBarFocus();
        if (cursor >= records_menu::kToTab0 && cursor <= records_menu::kToTab0 + 4) menu_->InitCursor(cursor - records_menu::kToTab0);
        return true;
    }
    // Refuses rows beyond this collection's size and icons that have no layer, so the cursor
    // cannot settle on something that is not drawn.
    if (cursor < 0 || cursor >= CollectionSize(collection_) || !icons_[static_cast<size_t>(cursor)]) return false;
    menu_->InitCursor(cursor);
    for (int r = 0; r < CollectionSize(collection_); ++r) {
        const TideWalkLayerHandle& icon = icons_[static_cast<size_t>(r)];
        if (r == cursor) {
            records_menu::PlayOn(icon, "on");
        } else if (records_menu::IsOneOf(icon, {"on", "loop_on", "in_on", "press"})) {
            records_menu::PlayOn(icon, "off");
        }
    }
    ShowDetail(cursor);
    return true;
}

bool TrophyPage::OnMotionEnd(const char*, uint32_t id) {
    if (id == kRecordsWaitOpening) menu_->Play(records_menu::kSettingPanel, records_menu::Numbered("on", static_cast<uint32_t>(collection_ + 1)).c_str());
    return false;
}

void TrophyPage::ShowDetail(int32_t c) {
    menu_->Play(records_menu::kInfo, "medal");
    TideWalkLayerHandle sub = menu_->Layer(records_menu::kSubIndex);
    // With the focus on the icons the sub index shows the collection and the icon's number. With
    // the focus on the tabs it shows the collection's title instead.
    if (rowsEntered_) {
        if (sub) sub.SetVisible(true);
        for (const char* cast : {"sub_index_txt_medal", "sub_index_txt_medal_no", "sub_index_txt_medal_00", "sub_index_txt_medal_0"})
            records_menu::ShowCast(sub, cast, true);
        records_menu::ShowCast(sub, "sub_index_txt_title", false);
        records_menu::SetCell(sub, "sub_index_txt_medal", collection_);
        // The number counts from 1 and is split into two digits: row 3 shows 0 and 4, row 9 shows
        // 1 and 0.
        records_menu::SetCell(sub, "sub_index_txt_medal_00", (c + 1) / 10);
        records_menu::SetCell(sub, "sub_index_txt_medal_0", (c + 1) % 10);
    } else {
        for (const char* cast : {"sub_index_txt_medal", "sub_index_txt_medal_no", "sub_index_txt_medal_00", "sub_index_txt_medal_0"})
            records_menu::ShowCast(sub, cast, false);
        records_menu::ShowCast(sub, "sub_index_txt_title", true);
        records_menu::SetCell(sub, "sub_index_txt_title", collection_ + 2);
    }
    const records_menu::Visuals& v = records_menu::VisualsOf(collection_);
    // IsUnlocked is false while no flags are loaded, so the large icon is locked in that case too.
    records_menu::SetCell(menu_->Layer(v.infoLayer), v.infoCast, menu_->IsUnlocked(collection_, c) ? c : records_menu::kLockedCell);
    records_menu::PlaceAt(menu_->Layer(v.infoLayer), v.infoCast, menu_->Layer(records_menu::kInfo), "pos_trophy_icon");
    // The texts wait for the flags. Following is started before they are written, and the scene is
    // advanced before Update places them.
    if (menu_->FlagsLoaded() && texts_) {
        texts_->FollowLayer(menu_->Layer(records_menu::kInfo));
        texts_->ShowTrophyName(c);
        texts_->ShowTrophyDetail(c);
        if (menu_->MainScene() != nullptr) menu_->MainScene()->UpdateAnimation();
        texts_->Update();
    }
}

void TrophyPage::UpdatePointer() {
    if (menu_->IsWaitPending() || menu_->GetState() != OutgameTask::kStateInputLoop) return;
    // The start values lie off the screen, so if the call leaves them alone, no icon is hit.
    float x = -1, y = -1;
    menu_->Input().GetPointerPosition(&x, &y);
    // Turns pixels of a 1920 by 1080 screen into fractions. The point (480, 594) becomes (0.25,
    // 0.55), which is column 2 and row 1, so icon 7.
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    int32_t area = -1;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            if (fx >= records_menu::kColumnX[col][0] && fx < records_menu::kColumnX[col][1] &&
                fy >= records_menu::kRowY[row][0] && fy < records_menu::kRowY[row][1] && row * 5 + col < 14)
                area = row * 5 + col;
    // Off the icons, only the page title matters. The id is tested before the click is taken, so a
    // click elsewhere is left alone here.
    if (area < 0) {
        const records_menu::Area* title = records_menu::HitArea(menu_, records_menu::kPanelAreas);
        if (title != nullptr && title->id == records_menu::kAreaTitle && menu_->Input().TakeMouseClick(true))
            menu_->ClickOnPageTitle();
        return;
    }
    // A click on an icon cell is used up even when nothing follows from it.
    menu_->Input().TakeMouseClick(true);
    // The search covers the full grid for any collection. For collection 3 this drops cells 3 and
    // up, where no icon lies.
    if (!menu_->Input().IsMouseInUse() || area >= CollectionSize(collection_)) return;
    // Pointing at an icon from the tabs enters the page at icon 0 first. The next test then moves
    // the cursor on to the icon under the pointer.
    if (menu_->TabBarFocus()) {
        PlaySe(records_menu::kSeCursor);
        menu_->DoAction(CommonMenuTWTask::kActionDecide, false);
    }
    if (area != menu_->GetCursor()) {
        PlaySe(records_menu::kSeCursor);
        OnCursorMoved(area);
    }
}

// ---- the menu ----

RecordsMenu::RecordsMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
    : CommonPopupOwnerMenuTask(sequencer) {
    messagesA_ = messagesA;
    messagesB_ = messagesB;
    // Must come before the first text manager is made, which happens in Activate further down. The
    // destructor holds the matching release.
    TextManagerBase::LoadSharedResources();
    flagsLoaded_ = LoadAchievementFlags();
    // The pages look up and copy their layers in their constructors, so the scene has to exist
    // first.
    CreateScene();
    Play(records_menu::kArrow, "in");
    if (TideWalkLayerHandle a = Layer(records_menu::kArrow)) a.SetVisible(true);
    records_ = std::make_unique<RecordsPage>(this);
    for (int c = 0; c < kCollections; ++c) trophies_[static_cast<size_t>(c)] = std::make_unique<TrophyPage>(this, c);
    // The pages are hidden before one is activated, because Hide also puts away layers that the
    // pages share.
    records_->Hide();
    for (auto& t : trophies_) t->Hide();
    current_ = records_.get();
    current_->Activate();
    SetHintLayout(records_menu::kHintReturnDecision);
    whiteBox = true;
    // Comes after Activate, so that the opening motions replace the ones Activate started and the
    // texts exist to follow the info panel.
    current_->PlayInOut(true, 0);
    LoadSeBanksForSet(records_menu::kSeSet);
    PlayBgm(0, records_menu::kBgmCue);
}

RecordsMenu::~RecordsMenu() {
    // A borrowed pointer to one of the pages below, which are owned by their unique pointers. It
    // is cleared before they go.
    current_ = nullptr;
    records_.reset();
    for (auto& t : trophies_) t.reset();
    ReleaseMydataState(false);
    // The pages and their text managers must be gone by now, since they work with these shared
    // resources.
    TextManagerBase::ReleaseSharedResources();
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

MainMenuBaseTask* CreateRecordsMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new RecordsMenu(sequencer, messagesA, messagesB);
}

void RecordsMenu::CreateScene() {
    scene_helpers::CreateMainScene(this, records_menu::kArchive, records_menu::kMainScene, kDrawLayer,
                                   records_menu::kHiddenAtStart);
}

// Gives null for a collection number outside the range, so callers need not check it beforehand.
TrophyPage* RecordsMenu::GetTrophyPage(int collection) const {
    return collection >= 0 && collection < kCollections ? trophies_[static_cast<size_t>(collection)].get() : nullptr;
}

// Copies the flags from achievement order into collection and row order. On failure it returns
// false and leaves the copy untouched, which lets Update call it again on later frames.
bool RecordsMenu::LoadAchievementFlags() {
    TrophySystem* trophies = GetTrophySystem();
    if (trophies == nullptr) return false;
    trophies->RefreshUnlockFlags();
    const uint8_t* flags = trophies->GetUnlockFlags();
    if (flags == nullptr) return false;
    for (int c = 0; c < kCollections; ++c)
        for (int r = 0; r < CollectionSize(c); ++r)
            flags_[static_cast<size_t>(c)][static_cast<size_t>(r)] = flags[CollectionAchievement(c, r)];
    return true;
}

// Answers false until the flags are loaded and for positions out of range, so callers can draw the
// locked look without a check of their own.
bool RecordsMenu::IsUnlocked(int collection, int row) const {
    if (!flagsLoaded_ || collection < 0 || collection >= kCollections || row < 0 || row >= kCollectionRows) return false;
    return flags_[static_cast<size_t>(collection)][static_cast<size_t>(row)] != 0;
}

TideWalkLayerHandle RecordsMenu::Layer(const char* name) const { return scene_helpers::SceneLayer(GetScenePlayer(), name); }

void RecordsMenu::Play(const char* layer, const char* motion, bool restart) {
    scene_helpers::PlaySceneMotion(GetScenePlayer(), layer, motion, restart);
}

void RecordsMenu::Update() {
    UpdatePointer();
    CommonPopupOwnerMenuTask::Update();
    // The base update may have brought the menu to its leave state, and the page must not be
    // worked on after that.
    if (GetState() == kStateLeave) return;
    if (current_ != nullptr) current_->Update();
    UpdateSettingPanel();
    // Worked out after the pointer and the page have run. If a click on an arrow has already begun
    // a page change this frame, the pending wait stops the buttons from starting a second one.
    const bool live = GetState() == OutgameTask::kStateInputLoop && !IsWaitPending() && IsInputAccepted();
    if (live && tabBarFocus_) {
        if (Input().IsTriggered(0, kButtonRight)) {
            ChangePage(true);
        } else if (Input().IsTriggered(0, kButtonLeft)) {
            ChangePage(false);
        } else if (Input().IsTriggered(0, kButtonDown)) {
            DoAction(kActionDecide, false);
        }
    }
    // Served after the cursor handling has finished. The page had the focus when it asked, so this
    // cancel moves the focus to the tabs. With the tabs already focused it would close the menu.
    if (tabBarRequest_) {
        DoAction(kActionCancel, false);
        tabBarRequest_ = false;
    }
    if (!flagsLoaded_ && LoadAchievementFlags()) {
        // Set before the icons are redrawn, because IsUnlocked reports everything as locked until
        // then.
        flagsLoaded_ = true;
        if (page_ >= 1) trophies_[page_ - 1]->RefreshIcons();
    }
}

// When a press motion has run out, its idle motion with the same number takes over: "press2" is
// followed by "loop_off2".
void RecordsMenu::UpdateSettingPanel() {
    TideWalkLayerHandle l = Layer(records_menu::kSettingPanel);
    if (!l || !l.IsAnimationEnded()) return;
    const char* current = l.Get()->GetCurrentAnimationName();
    // The name comparison comes first and guarantees five characters, so reading the sixth reaches
    // at worst the terminating zero.
    if (current != nullptr && std::strncmp(current, "press", 5) == 0 && current[5] >= '0' && current[5] <= '3')
        Play(records_menu::kSettingPanel, records_menu::Numbered("loop_off", static_cast<uint32_t>(current[5] - '0')).c_str());
}

void RecordsMenu::UpdatePointer() {
    if (GetState() != OutgameTask::kStateInputLoop || IsWaitPending()) return;
    // The click is taken wherever it lands (the page still sees it): one on no area does nothing,
    // where the input layer's decide press of it would act on the page tabs or the page.
    const bool click = Input().TakeMouseClick(true);
    const records_menu::Area* hit = records_menu::HitArea(this, records_menu::kMenuAreas);
    if (hit == nullptr) return;
    // Merely pointing at the arrows or tabs takes the focus from the page. It happens before the
    // click is looked at, so one click on an arrow can both return the focus and change the page.
    if (Input().IsMouseInUse() && !tabBarFocus_ && hit->id <= records_menu::kAreaTabs) {
        DoAction(kActionCancel, false);
        PlaySe(records_menu::kSeCursor);
    }
    if (!click) return;
    switch (hit->id) {
        case records_menu::kAreaArrowLeft:
            if (tabBarFocus_) ChangePage(false);
            break;
        case records_menu::kAreaArrowRight:
            if (tabBarFocus_) ChangePage(true);
            break;
        case records_menu::kAreaDecide:
            Input().KeepPointerDevice(kButtonA);
            break;
        case records_menu::kAreaBack:
            PlaySe(records_menu::kSeBack);
            // Follows the rule for cancel: the first press gives the focus back to the tabs, the
            // next one closes the menu. The sound is made above because DoAction is told that no
            // button was used.
            DoAction(kActionCancel, false);
            break;
        default:
            break;
    }
}

void RecordsMenu::ClickOnPageTitle() {
    // The title lies over the page tabs: with the tabs focused the click only redraws the page's
    // tab look (a cancel there would close the menu); with the page focused the tabs take it.
    if (current_ == nullptr) return;
    if (tabBarFocus_) {
        current_->LeaveRows();
    } else {
        RequestTabBarFocus();
    }
}

// While the tabs hold the focus, the move is refused, because left and right are then handled in
// Update as page changes.
bool RecordsMenu::OnCursorMove(int32_t cursor) {
    if (tabBarFocus_ || current_ == nullptr) return false;
    const bool taken = current_->OnCursorMoved(cursor);
    // A move up to the tabs stays silent here. The cancel that Update sends afterwards makes the
    // sound, so it is not heard twice.
    if (taken && !tabBarRequest_) PlaySe(records_menu::kSeCursor);
    return taken;
}

// Passes on whether the real button was pressed this frame, which DoAction needs to choose the
// sound.
void RecordsMenu::OnAction(uint32_t action, int32_t) {
    if (action == kActionDecide) {
        DoAction(action, Input().IsTriggered(0, kButtonDecide));
    } else if (action == kActionCancel) {
        DoAction(action, Input().IsTriggered(0, kButtonB));
    }
}

// The single place where the focus passes between tabs and page. Buttons, pointer and page
// requests all end here, and what decide or cancel means depends on who holds the focus.
void RecordsMenu::DoAction(uint32_t action, bool fromButton) {
    if (current_ == nullptr) return;
    decideFromButton = fromButton;
    if (action == kActionDecide) {
        if (!tabBarFocus_) {
            current_->OnAction(0);
            return;
        }
        tabBarFocus_ = false;
        current_->EnterRows();
        // The decide button or down makes its sound; the pointer's callers make their own.
        if (fromButton) {
            PlaySe(records_menu::kSeDecide);
        } else if (Input().IsTriggered(0, kButtonDown)) {
            PlaySe(records_menu::kSeCursor);
        }
    } else if (action == kActionCancel) {
        // Cancel on the tabs starts the closing motions. The menu itself is left only when they
        // end, in OnWaitMotionEnd.
        if (tabBarFocus_) {
            current_->OnAction(1);
            Play(records_menu::kArrow, "out");
        } else {
            tabBarFocus_ = true;
            current_->LeaveRows();
        }
        if (fromButton) {
            PlaySe(records_menu::kSeBack);
        } else if (Input().IsTriggered(0, kButtonUp)) {
            PlaySe(records_menu::kSeCursor);
        }
    }
}

bool RecordsMenu::OnWaitMotionEnd(const char* layer, uint32_t id) {
    // The page hears of the end first, since the closing case below leaves the menu. Its answer is
    // passed back as the result.
    const bool keep = current_ != nullptr && current_->OnMotionEnd(layer, id);
    switch (id) {
        case kRecordsWaitOpening:
            Play(records_menu::kArrow, "loop");
            if (page_ == 0) records_->LayOutPanels();
            // Until this point ChangePage makes no sound.
            ready_ = true;
            break;
        case kRecordsWaitClosing:
            BackMenu();
            break;
        case kRecordsWaitRight:
        case kRecordsWaitLeft:
            Play(records_menu::kArrow, "loop");
            break;
        default:
            break;
    }
    return keep;
}

// Starts the arrow's motion and swaps the pages at once. The wait on that motion blocks further
// input until it ends, so page changes cannot pile up.
void RecordsMenu::ChangePage(bool right) {
    // Must precede Hide, because the records page's Hide shows the info for the current cursor
    // row.
    InitCursor(0);
    Play(records_menu::kArrow, right ? "press_r" : "press_l");
    WaitMotionByName(GetScenePlayer(), records_menu::kArrow, right ? kRecordsWaitRight : kRecordsWaitLeft);
    // Going left adds 4 instead of subtracting 1, which keeps the value from dropping below zero:
    // page 0 goes to 4, and page 4 going right returns to 0.
    page_ = (page_ + (right ? 1 : kPageCount - 1)) % kPageCount;
    if (current_ != nullptr) current_->Hide();
    // Page numbers are one ahead of the collections, so page 3 is the achievement page at index 2.
    current_ = page_ == 0 ? static_cast<MydataTab*>(records_.get()) : trophies_[page_ - 1].get();
    current_->Activate();
    if (ready_) PlaySe(records_menu::kSeCursor);
}

}  // namespace gumo::menu::mydata
