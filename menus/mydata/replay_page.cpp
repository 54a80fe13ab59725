// Replay page (ReplayPage): pages 0 (own replays) and 1 (everyone's replays) of the viewing menu,
// one object for both.
//
// Rules of this page:
// - The lists come from the saved-replay store (replay_store.h, replay_list.h): own replays by
//   their recorded date, everyone's by the posted date, newest first, at most 50 each. The store
//   the top menu keeps is used; without one the page makes its own and loads the headers.
// - Five rows show the list from `top`; up and down move the cursor a row, scrolling by one past
//   the shown rows; up from the first entry gives the focus back to the page tabs. The panel
//   beside the rows describes the entry under the cursor; the totals show the list's count and the
//   cursor's position (capped at 999).
// - A damaged entry (its header failed its check, or the save's start-up check reset its slot) is
//   shown as damaged: it can be deleted but never played.
// - Decide on a row opens the replay menu (watch, delete, close). Watching loads the replay, checks
//   it, marks it viewed, writes the marks, plays the closing motions, fades to black, writes the
//   return memory (kind 6, or 7 under the online menu) and switches to the match scene that plays
//   it (15 for one or two players, 26 for three or four); when the replay cannot be played the
//   page stays and says so. After the replay the menus come back here with the same cursor and
//   top.
// - Favourites: X (or F, or the favourite icon) marks and unmarks the entry, at most 40 per list
//   (refused with a notice and sound 2005); the first mark ever shows a notice once and records it
//   in the save's option word (bit 18). Y (or D, or the delete icon) offers to delete every
//   replay of the page that is not a favourite.
// - Marks (favourite, viewed) are written to the save file whenever the rows give the focus back,
//   before every delete and before a replay is opened; the input is held meanwhile. A delete or a
//   write the save file did not take is told to the player and changes nothing else.
//
// Data states: 1 idle; 2 request headers -> 3 wait -> 1; 8 delete the cursor's replay -> 10 wait
//   -> 2 (reload) or 1 (failed); 9 delete the selection -> 11 wait -> 2 or 1; 12 load the replay
//   -> 13 wait -> 1.
// Open states: 0 none; 1 -> 3 (load) -> 5 (loaded: mark viewed) -> 6 (write marks, closing
//   motions) -> 7 (fade to black) -> 8 (scene switch).
// Motions (main scene "kansyou"): rows "list_anatano_replay" / "list_minnano_replay" (and four
//   copies each): "on", "off", "loop_off", "loop_no_replay", "press" (waited, 2); "new": "in";
//   "favstar": "on"; "arrow_up" / "arrow_down": "loop", "press", "out"; "replay", "thumbnail_mask",
//   "total_panel", "userinfo_anatano", "userinfo_minnano": "in", "out"; "thumbnail" and
//   "playerinfo": "in_set", "in_1p".."in_4p", "in_2p_com", "on_1p".."on_4p", "on_2p_com", "out";
//   "player1" (and three copies): "in"; "setting_panel": "on0", "on1", "off0", "off1", "next_on0",
//   "next_on1", "in"/"out" (waited, 0 / 1).
// Leaves to: the match scene of the replay (return scene 5); back (the menu closes).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"
#include "menus/frame/text_placement.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/replay_store.h"
#include "menus/mydata/scene_helpers.h"
#include "menus/mydata/viewing_menu.h"
#include "menus/mydata/viewing_pages.h"
#include "menus/mydata/viewing_state.h"
#include "src/game/match/game_setting.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/replay_player.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/font.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/date.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/core/text.h"
#include "src/system/file/localize.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::mydata {
namespace {

constexpr const char* kOwnRow = "list_anatano_replay";
constexpr const char* kOthersRow = "list_minnano_replay";
constexpr const char* kSettingPanel = "setting_panel";
constexpr uint8_t kTextDrawLayer = 40;
// The list's footer: decide and back (the favourite and delete keys have their own icons).
constexpr uint32_t kHintList = 1;
constexpr uint32_t kHintTabs = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeRefuse = 2005;
constexpr uint32_t kFavouriteHintBit = 1u << 18;
constexpr uint32_t kDamagedText = 108;
constexpr uint8_t kKeyF = 0x21;
constexpr uint8_t kKeyD = 0x20;

// The page's cursor links: "home" leads to "up" (64, repeating), "down" (128, repeating), "left" and
// "right"; every move is refused by the page, so the cursor stays home.
constexpr MenuCursorLink kLinks[5] = {
    {"home", 1, 2, 3, 4, 1, 1, 0, 0, 0}, {"up", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"down", -1, -1, -1, -1, 0, 0, 0, 0, 0}, {"left", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"right", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

// Edges are fractions of a 1920 by 1080 screen. UpdatePointer treats left and top as inside, right
// and bottom as outside, and takes the first area that matches.
struct Area {
    uint32_t id;
    float left, top, right, bottom;
};
// Ids 0 to 4 are row numbers counted from the top of the window. The other areas have ids far
// above 4, so the test id < 5 separates rows from icons.
constexpr uint32_t kAreaScrollUp = 0x80000001u, kAreaScrollDown = 0x80000002u, kAreaFavourite = 0x81000001u,
                   kAreaDeleteAll = 0x81000002u;
// The rows do not touch: row 0 ends at 0.452 and row 1 starts at 0.474, so a pointer between them
// hits nothing and the cursor stays where it is.
constexpr Area kAreas[] = {
    {0, 0.079f, 0.394f, 0.464f, 0.452f},          {1, 0.079f, 0.474f, 0.464f, 0.533f},
    {2, 0.079f, 0.552f, 0.464f, 0.613f},          {3, 0.079f, 0.635f, 0.464f, 0.694f},
    {4, 0.079f, 0.715f, 0.464f, 0.777f},          {kAreaScrollUp, 0.254f, 0.339f, 0.289f, 0.370f},
    {kAreaScrollDown, 0.253f, 0.802f, 0.289f, 0.833f}, {kAreaFavourite, 0.621f, 0.891f, 0.644f, 0.930f},
    {kAreaDeleteAll, 0.514f, 0.891f, 0.537f, 0.930f},
};

// The player logo of a league match's player: the style's own cell for a person, else a cell of
// the computers after the eight styles (the lower the style, the fewer levels it has).
int32_t LeaguePlayerLogoCell(uint32_t style, uint32_t cpuByte) {
    // The style is masked to 0-7. Style 3 with computer byte 2 gives 8 + 3 * 2 / 2 + 2 = 13, and
    // style 1 with byte 1 gives 9. A byte of 8 or more gives cell 8 whatever the style is.
    const int32_t s = static_cast<int32_t>(style & 7), c = static_cast<int32_t>(cpuByte);
    if (c == 0) return s;
    if (c >= 8) return 8;
    return 8 + s * (s - 1) / 2 + c;  // 8, then 0 + 1 + ... + (s - 1), then c
}

// Characters 0-2 keep their number, 3-6 become cells 4-7 and 7-23 become 9-25. Cells 3 and 8 are
// left out here because ShowReplayInfo reaches them by adding one to cells 2 and 7 for players on
// the right. An unknown id gives cell 0.
int32_t CharacterThumbnailCell(int32_t c) {
    if (c >= 0 && c <= 2) return c;
    if (c >= 3 && c <= 6) return c + 1;
    if (c >= 7 && c <= 23) return c + 2;
    return 0;
}

// The entry's date (recorded for an own replay, posted for another player's) in the order and
// with the separators of the text language; TimeText its time of day.
std::u16string DateText(const ReplayEntry& e) {
    char b[40];
    // A negative result means the date could not be formatted; the empty string returned then
    // makes Put hide the text.
    if (FormatLocalizedDate(b, sizeof b, static_cast<int>(e.year), static_cast<int>(e.month), static_cast<int>(e.day), 1,
                            file::GetLanguage()) < 0)
        return {};
    return Utf8ToUtf16(b);
}

std::u16string TimeText(const ReplayEntry& e) {
    char b[16];
    std::snprintf(b, sizeof b, "%02u:%02u", e.hour, e.minute);
    return Utf8ToUtf16(b);
}

// The text starts hidden and shows up once Put or PutMessage fills it. The message table is needed
// by PutMessage, which names its text by index; the font is set only if the shared one exists.
MessageManager* MakeText(ViewingMenu* menu) {
    auto* m = new MessageManager(menu, 1, 0);
    if (ResArchiveFont* font = TextManagerBase::SharedFont()) m->SetFont(font, 0);
    m->SetMessageTable(TextManagerBase::SharedTable());
    m->SetVisible(false);
    return m;
}

// Old text is cleared before the layer is checked, so a missing layer or an empty string leaves
// nothing stale on screen. A filled text takes over the layer's visibility at this moment, so
// callers must call again after the layer is shown or hidden.
void Put(MessageManager* m, const TideWalkLayerHandle& layer, const char* cast, const std::u16string& text) {
    if (m == nullptr) return;
    m->Clear();
    if (!layer || text.empty()) {
        m->SetVisible(false);
        return;
    }
    PutStringInCastBox(m, ReadCastTextValues(layer.GetCast(cast)), text.c_str(), 0, kTextDrawLayer);
    m->SetVisible(layer.IsVisible());
}

// Unlike Put, a missing layer leaves the text as it was, neither cleared nor hidden.
void PutMessage(MessageManager* m, const TideWalkLayerHandle& layer, const char* cast, uint32_t index) {
    if (m == nullptr || !layer) return;
    m->Clear();
    PutMessageInCastBox(m, ReadCastTextValues(layer.GetCast(cast)), kMenuTextGroup, index, 0, kTextDrawLayer);
    m->SetVisible(layer.IsVisible());
}

// With restart false, a motion that is already the current one is left running. Callers that run
// each frame, such as UpdateRows with "loop_no_replay", need this, or the motion would begin again
// every frame and never advance.
void PlayLayer(const TideWalkLayerHandle& l, const char* motion, bool restart = true) {
    if (!l || motion == nullptr) return;
    const char* current = l.Get()->GetCurrentAnimationName();
    if (!restart && current != nullptr && std::strcmp(current, motion) == 0) return;
    l.Get()->SetAnimationByName(motion);
}

// An empty layer or one without a current motion counts as not playing it. The motion may have
// ended already; callers that care also test IsAnimationEnded.
bool IsMotion(const TideWalkLayerHandle& l, const char* motion) {
    const char* current = l ? l.Get()->GetCurrentAnimationName() : nullptr;
    return current != nullptr && std::strcmp(current, motion) == 0;
}

// Moves the layer's cast to the world position of another layer's cast.
void PlaceAt(const TideWalkLayerHandle& layer, const char* cast, const TideWalkLayerHandle& anchorLayer,
             const char* anchor) {
    if (!layer || !anchorLayer) return;
    TideWalkCastHandle a = anchorLayer.GetCast(anchor);
    TideWalkCastHandle c = layer.GetCast(cast);
    if (!a || !c) return;
    float pos[3] = {}, scale[3] = {1, 1, 1};
    // The scale is read only because the call returns both values; the position alone is passed
    // on.
    a.GetWorldPositionAndScale(pos, scale);
    c.SetPositionAndScale(pos, nullptr);
}

// Setting a cell also shows the cast unless told otherwise, so a cast hidden for one entry comes
// back when the next entry gives it a cell.
void SetCell(const TideWalkLayerHandle& layer, const char* cast, int32_t cell, bool shown = true) {
    if (!layer) return;
    TideWalkCastHandle c = layer.GetCast(cast);
    if (!c) return;
    c.SetImageCell(cell);
    c.SetVisible(shown);
}

void ShowCast(const TideWalkLayerHandle& layer, const char* cast, bool shown) {
    if (layer)
        if (TideWalkCastHandle c = layer.GetCast(cast)) c.SetVisible(shown);
}

}  // namespace

// Prepares the layers, then finds or creates the store, then makes the texts. No list is built
// here: dataState_ decides whether StepData will request headers, wait for them or leave the kept
// lists alone.
ReplayPage::ReplayPage(ViewingMenu* menu) : MydataTab(menu), menu_(menu) {
    TideWalkScenePlayer* scene = menu->MainScene();
    if (scene != nullptr) {
        // Element 0 is the layer already in the scene and the rest are copies inserted from it. If
        // the scene lacks the layer, the whole array holds empty handles, which the helpers above
        // accept.
        auto copies = [scene](const char* name, auto& out) {
            TideWalkLayerHandle first = scene->GetLayer(name);
            out[0] = first;
            for (size_t i = 1; i < out.size(); ++i) out[i] = first ? scene->InsertLayerCopy(first) : TideWalkLayerHandle();
        };
        copies(kOwnRow, ownRows_);
        copies(kOthersRow, othersRows_);
        for (auto* rows : {&ownRows_, &othersRows_})
            for (auto& r : *rows) {
                // The rows start unlit, with the two casts hidden until UpdateRows knows which
                // entry a row shows.
                PlayLayer(r, "off");
                ShowCast(r, "list_katagaki", false);
                ShowCast(r, "list_gamemode", false);
            }
        copies("favstar", stars_);
        for (auto& s : stars_) {
            PlayLayer(s, "on");
            if (s) s.SetVisible(false);
        }
        copies("player1", players_);
        for (size_t i = 1; i < players_.size(); ++i)
            if (players_[i]) players_[i].SetVisible(false);
        if (TideWalkLayerHandle p = scene->GetLayer("player")) p.SetVisible(false);
        copies("new", newMarks_);
    }
    store_ = SavedReplayStore::Find();
    if (store_ != nullptr) {
        // Back from a replay the kept lists stand; otherwise they are built from what the store holds.
        dataState_ = GetReplayPageReturnState().returning ? kDataIdle : kDataWaitHeaders;
    } else {
        // With no store to share, the page creates one and remembers it in ownsStore_, because
        // only then may it destroy the store later. The headers of a new store must first be
        // requested, hence the different start state.
        store_ = SavedReplayStore::Create();
        ownsStore_ = true;
        dataState_ = kDataRequestHeaders;
        menu->SetFooter(kHintList);
    }
    // The destructor sets the mode back to 0, so mode 1 lasts only as long as the page uses the
    // store.
    store_->SetListingMode(1);
    for (size_t r = 0; r < rowTexts_.size(); ++r) {
        rowTexts_[r] = MakeText(menu);
        rowTexts2_[r] = MakeText(menu);
    }
    for (auto& t : nameTexts_) t = MakeText(menu);
    posterText_ = MakeText(menu);
    postedDateText_ = MakeText(menu);
    postedTimeText_ = MakeText(menu);
    versionText_ = MakeText(menu);
}

ReplayPage::~ReplayPage() {
    // The lists stay for the return from a replay being opened.
    if (opening_) {
        StopBgm(0, false);
    } else {
        // On a return from a replay the constructor starts idle and builds no lists, so clearing
        // them in the opening case would bring the page back empty.
        lists_ = {};
    }
    // The store is looked up again and compared, so a pointer to a store that has gone or been
    // replaced is not used. After a scene switch store_ is null and the whole block is skipped.
    if (SavedReplayStore* s = SavedReplayStore::Find(); s != nullptr && s == store_) {
        s->SetListingMode(0);
        if (ownsStore_) SavedReplayStore::Destroy();
    }
}

// Any page number other than the others' page gives the own list, so code that can run on further
// pages of the menu has to test page_ itself, as ShowFavouriteStars does.
std::vector<ReplayEntry>& ReplayPage::List() { return page_ == kPageOthersReplays ? lists_.others : lists_.own; }
const std::vector<ReplayEntry>& ReplayPage::CurrentList() const {
    return page_ == kPageOthersReplays ? lists_.others : lists_.own;
}
// Null stands for "no entry" and covers an empty list, a negative position and one past the end.
// The pointer goes into the vector, so it must not be kept across an erase or a rebuild.
ReplayEntry* ReplayPage::Entry(int32_t p) {
    std::vector<ReplayEntry>& l = List();
    return p >= 0 && p < static_cast<int32_t>(l.size()) ? &l[static_cast<size_t>(p)] : nullptr;
}
const ReplayEntry* ReplayPage::Entry(int32_t p) const {
    const std::vector<ReplayEntry>& l = CurrentList();
    return p >= 0 && p < static_cast<int32_t>(l.size()) ? &l[static_cast<size_t>(p)] : nullptr;
}
// The row number counts from the top of the window and must be 0 to kRows - 1; it is not checked.
// The handle returned may be empty.
TideWalkLayerHandle& ReplayPage::Row(int32_t r) {
    return page_ == kPageOthersReplays ? othersRows_[static_cast<size_t>(r)] : ownRows_[static_cast<size_t>(r)];
}

bool ReplayPage::IsDataBusy() const { return store_ != nullptr && store_->IsBusy(); }
bool ReplayPage::IsSelectedFavourite() const {
    const ReplayEntry* e = Entry(window_.cursor);
    return e != nullptr && e->favourite;
}
bool ReplayPage::IsSelectedDamaged() const {
    const ReplayEntry* e = Entry(window_.cursor);
    return e != nullptr && e->damaged;
}

// ---- data ----

void ReplayPage::BuildLists() {
    // The window is clamped after the lists are replaced, since the new ones may be shorter. The
    // favourite stars come last because they look up entries through that window.
    lists_ = BuildReplayLists(*store_);
    log::Info("my data: %zu own and %zu received replays listed", lists_.own.size(), lists_.others.size());
    rowLit_ = {};
    RefreshCounts();
    ShowFavouriteStars();
}

// Brings the window back inside the list. If the count falls from 12 to 8 with the cursor at 11,
// the cursor becomes 7, and top is lowered if it would lie below the cursor. An empty list gives
// cursor 0 and top 0.
void ReplayPage::RefreshCounts() {
    window_.count = static_cast<int32_t>(CurrentList().size());
    if (window_.cursor >= window_.count) window_.cursor = std::max(0, window_.count - 1);
    if (window_.top > window_.cursor) window_.top = window_.cursor;
}

// Performs one step of the data states per call. A request the store does not accept leaves the
// state as it is, so it is tried again on the next call. The store's own Update follows the
// switch, in the idle state too.
void ReplayPage::StepData() {
    if (store_ == nullptr) return;
    switch (dataState_) {
        case kDataRequestHeaders:
            if (store_->RequestLoadSavedHeaders()) dataState_ = kDataWaitHeaders;
            break;
        case kDataWaitHeaders: {
            if (store_->IsBusy()) break;
            if (!store_->HeadersLoaded()) {
                // A load that did not succeed leaves the page empty (it is not asked again).
                if (store_->LastRequest() == SavedReplayStore::kNone) store_->RequestLoadSavedHeaders();
                break;
            }
            BuildLists();
            const uint32_t page = GetViewingPage();
            // Only the first load opens the page. Later loads follow a deletion, and opening again
            // would throw the cursor back to the first entry.
            if (!firstLoadDone_ && page <= kPageOthersReplays && window_.count > 0) Open(page);
            firstLoadDone_ = true;
            dataState_ = kDataIdle;
            break;
        }
        case kDataDeleteOne: {
            // The marks are written before the deletion: RequestDeleteReplay starts the write
            // together with this state, and the store is asked only after StepFlagWrite has
            // returned to 0.
            if (flagWriteState_ != 0) break;
            const ReplayEntry* e = Entry(window_.cursor);
            if (e == nullptr) {
                dataState_ = kDataIdle;
                break;
            }
            if (!store_->RequestDeleteSavedReplay(e->listed)) break;
            menu_->RequestPopup(kPopupWait);
            dataState_ = kDataWaitDeleteOne;
            break;
        }
        case kDataDeleteSelection: {
            if (flagWriteState_ != 0) break;
            int32_t listed[kListCapacity];
            int32_t n = 0;
            // The selection holds positions in the page's list; the store wants its own listing
            // indexes, so each position is translated here. Positions without an entry are
            // dropped.
            for (int32_t i = 0; i < selectionCount_; ++i)
                if (const ReplayEntry* e = Entry(selection_[static_cast<size_t>(i)])) listed[n++] = e->listed;
            // The end mark is added only if there is room. A full selection of 50 has none, and
            // its length is known from n.
            if (n < kListCapacity) listed[n] = -1;
            if (!store_->RequestDeleteSavedReplays(listed, static_cast<uint32_t>(n))) break;
            menu_->RequestPopup(kPopupWait);
            dataState_ = kDataWaitDeleteSelection;
            break;
        }
        case kDataWaitDeleteOne:
        case kDataWaitDeleteSelection:
            if (store_->IsBusy()) break;
            // A failed deletion touches neither the list nor the window; the popup is the only
            // effect.
            if (!store_->LastRequestSucceeded()) {
                menu_->RequestPopup(kPopupDeleteFailed);
                dataState_ = kDataIdle;
                break;
            }
            // The entries are removed from the page's list at once, so the rows are right while
            // the headers load again. The reload then rebuilds the lists, with fresh store indexes
            // in the entries.
            if (dataState_ == kDataWaitDeleteOne) {
                RemoveCursorEntry();
            } else {
                RemoveSelection();
            }
            dataState_ = kDataRequestHeaders;
            break;
        case kDataLoadReplay: {
            const ReplayEntry* e = Entry(window_.cursor);
            // Leaving for the idle state with kNoScene is how StepOpen learns that the replay
            // cannot be opened.
            if (e == nullptr || e->damaged) {
                targetScene_ = kNoScene;
                dataState_ = kDataIdle;
                break;
            }
            if (store_->RequestLoadSavedReplay(e->listed)) dataState_ = kDataWaitReplay;
            break;
        }
        case kDataWaitReplay:
            if (store_->IsBusy()) break;
            // After a failed load targetScene_ keeps the kNoScene that StepOpen put there, so the
            // opening ends with a message instead of a scene switch.
            if (store_->LastRequestSucceeded()) SetUpOpenReplay();
            dataState_ = kDataIdle;
            break;
        default:
            break;
    }
    store_->Update();
}

void ReplayPage::SetUpOpenReplay() {
    // The result is passed on through targetScene_. It is cleared first, so each early return
    // below reports failure without further work.
    targetScene_ = kNoScene;
    const uint8_t* record = store_->GetLoadedReplay();
    std::vector<uint8_t> image;
    std::string error;
    if (record == nullptr || !Gumo::Replay::LoadReplayImage(record, Gumo::Replay::kImageSize, &image, &error)) {
        log::Error("my data: the replay cannot be played: %s", error.c_str());
        return;
    }
    const uint32_t scene = Gumo::Replay::WriteReplayPlaybackSetting(image.data(), 1, page_ == kPageOwnReplays ? 1 : 0);
    if (scene == kSceneNone) {
        log::Error("my data: a replay of game type %u cannot be played back", image[5]);
        return;
    }
    targetScene_ = scene;
    // Saved only once the playback setting has been written, so a replay that fails to open leaves
    // no position here. RestoreListPosition reads it after the replay.
    GetReplayPageReturnState() = {true, window_.top, window_.cursor};
}

// Removes the entry from the list shown, not from the save file; StepData calls it after the store
// has reported success.
void ReplayPage::RemoveCursorEntry() {
    std::vector<ReplayEntry>& l = List();
    if (window_.cursor < 0 || window_.cursor >= static_cast<int32_t>(l.size())) return;
    l.erase(l.begin() + window_.cursor);
    // RemovedAtCursor expects the count already reduced, so this line has to come before it.
    window_.count = static_cast<int32_t>(l.size());
    window_.RemovedAtCursor();
    // With nothing left to select, the focus goes to the page tabs, and closing and reopening the
    // page makes ShowInfoPanels hide the panels that describe an entry.
    if (l.empty()) {
        window_ = {};
        menu_->tabBarFocus = true;
        LeaveRows();
        Hide();
        Open(page_);
    }
    // A move by 0 redraws the rows and the position number for the shortened list; the row is lit
    // only if the rows still have the focus.
    MoveCursor(0, !menu_->tabBarFocus);
    ShowReplayInfo(Entry(window_.cursor));
}

void ReplayPage::RemoveSelection() {
    std::vector<int32_t> sel(selection_.begin(), selection_.begin() + selectionCount_);
    // Positions are erased from the highest down, so those still waiting stay valid. For 1, 4 and
    // 6 the order is 6, 4, 1; starting with 1 would shift the other two entries to 3 and 5.
    std::sort(sel.rbegin(), sel.rend());
    std::vector<ReplayEntry>& l = List();
    for (int32_t p : sel) {
        if (p < 0 || p >= static_cast<int32_t>(l.size())) continue;
        l.erase(l.begin() + p);
        window_.count = static_cast<int32_t>(l.size());
        window_.RemovedAt(p);
    }
    if (l.empty()) {
        window_ = {};
        menu_->tabBarFocus = true;
        LeaveRows();
        Hide();
        Open(page_);
    }
    MoveCursor(0, !menu_->tabBarFocus);
    ShowReplayInfo(Entry(window_.cursor));
}

// Starts two state machines at once: StepFlagWrite saves the marks while StepData holds the
// deletion back until that is done.
void ReplayPage::RequestDeleteReplay() {
    dataState_ = kDataDeleteOne;
    flagWriteState_ = 1;
}

// Collects list positions of entries without the favourite mark, damaged ones included. If there
// are none, nothing is written or deleted. The list must not change before StepData turns the
// positions into store indexes.
void ReplayPage::RequestDeleteNonFavourites() {
    selectionCount_ = 0;
    const std::vector<ReplayEntry>& l = CurrentList();
    for (int32_t p = 0; p < static_cast<int32_t>(l.size()) && p < kListCapacity; ++p)
        if (!l[static_cast<size_t>(p)].favourite) selection_[static_cast<size_t>(selectionCount_++)] = p;
    if (selectionCount_ > 0) {
        dataState_ = kDataDeleteSelection;
        flagWriteState_ = 1;
    } else {
        dataState_ = kDataIdle;
    }
}

void ReplayPage::RequestOpenReplay() { openState_ = kOpenStart; }

// Back from a replay: the kept lists come back at once, the list focused at the same place.
void ReplayPage::RestoreListPosition() {
    ReplayPageReturnState& back = GetReplayPageReturnState();
    if (!back.returning) return;
    const uint32_t page = GetViewingPage();
    if (page > kPageOthersReplays) {
        back = {};
        return;
    }
    menu_->tabBarFocus = false;
    // Marks the first load as done, so that a later header load does not open the page again and
    // lose the restored position.
    firstLoadDone_ = true;
    page_ = page;
    RefreshCounts();
    menu_->popupOpen = false;
    // Open keeps the window while `returning` is set, so the position has to be in place before
    // the call. It is set again afterwards, limited to the list: with cursor 9 saved and six
    // entries present, the cursor becomes 5 and top at most 5.
    window_.cursor = back.cursor;
    window_.top = back.top;
    Open(page);
    window_.cursor = std::min(back.cursor, std::max(0, window_.count - 1));
    window_.top = std::min(back.top, window_.cursor);
    MoveCursor(0, true);
    ShowReplayInfo(Entry(window_.cursor));
    // Cleared after Open has run, because Open reads `returning` and would otherwise go to the
    // first entry. Once cleared, later page changes start at the top again.
    back = {};
    menu_->SetMascotVisible(false);
    menu_->SetFooter(kHintList);
}

// ---- marks ----

void ReplayPage::ToggleFavourite(int32_t position) {
    // Changes the entry and the store's flag together so that the star and the store agree. The
    // save file is not written here; that is left to the next flag write.
    ReplayEntry* e = Entry(position);
    if (e == nullptr || e->damaged || !CanToggleFavourite(List(), position)) return;
    e->favourite = !e->favourite;
    if (e->favourite) {
        store_->SetSavedReplayFlags(e->listed, kReplayFlagFavourite);
    } else {
        store_->ClearSavedReplayFlags(e->listed, kReplayFlagFavourite);
    }
    PlaySe(e->favourite ? kSeFavouriteOn : kSeFavouriteOff);
    flagsDirty_ = true;
}

void ReplayPage::UpdateFavouriteButton() {
    // While a single deletion is pending or running, the entry under the cursor is about to go, so
    // its mark must not change.
    if (menu_->tabBarFocus || dataState_ == kDataDeleteOne || dataState_ == kDataWaitDeleteOne) return;
    if (!menu_->Input().IsTriggered(0, kButtonX) || !menu_->IsIdle() || menu_->popupOpen) return;
    const ReplayEntry* e = Entry(window_.cursor);
    // Tested before the limit so that a damaged entry is refused with the sound alone, without the
    // notice about too many favourites.
    if (e != nullptr && e->damaged) {
        PlaySe(kSeRefuse);
        return;
    }
    if (!CanToggleFavourite(List(), window_.cursor)) {
        menu_->RequestPopup(kPopupFavouritesFull);
        PlaySe(kSeRefuse);
        return;
    }
    ToggleFavourite(window_.cursor);
    ShowFavouriteStars();
    uint32_t* options = Gumo::GetGameSaveOptions();
    // The entry pointer is still good, since toggling changes the entry in place. The bit is set
    // in memory before the save, so a failed write is only logged and the notice does not come up
    // again while that memory is kept.
    if (e != nullptr && options != nullptr && (*options & kFavouriteHintBit) == 0) {
        *options |= kFavouriteHintBit;
        menu_->RequestPopup(kPopupFavouriteNotice);
        if (save::WriteSaveBlockSync(0, Gumo::GetGameSaveRecord(), static_cast<uint32_t>(Gumo::kGameSaveSize), true) != 0)
            log::Error("my data: the favourite notice could not be recorded in the save file");
    }
}

// The entry stores "new", the store keeps the opposite, "viewed", so the flag is cleared to make
// an entry new and set to make it seen. False means there was no entry or nothing to change, and
// the store is left alone.
bool ReplayPage::SetEntryNew(int32_t position, bool isNew) {
    ReplayEntry* e = Entry(position);
    if (e == nullptr || e->isNew == isNew) return false;
    e->isNew = isNew;
    if (isNew) {
        store_->ClearSavedReplayFlags(e->listed, kReplayFlagViewed);
    } else {
        store_->SetSavedReplayFlags(e->listed, kReplayFlagViewed);
    }
    return true;
}

// Goes from 1 (request) through 2 (wait) to 3 (release) and back to 0. The input lock is taken in
// 1 and given back in 3, so both steps must be passed. StepData and StepOpen treat 0 as "marks
// done".
void ReplayPage::StepFlagWrite() {
    switch (flagWriteState_) {
        case 1:
            menu_->inputLock = true;
            flagWriteStarted_ = store_ != nullptr && store_->WriteSavedReplayHeaders();
            // Stays in state 1 until the store accepts the write, so a busy store means another
            // attempt on the next call.
            flagWriteState_ = flagWriteStarted_ ? 2 : 1;
            if (flagWriteStarted_) flagsDirty_ = false;
            break;
        case 2:
            if (store_ == nullptr || store_->IsBusy()) break;
            // The store finishing is not enough: the save utility, if there is one, must be idle
            // too before the result is read.
            if (save::ExtSaveDataUtility* u = save::ExtSaveDataUtility::GetInstance(); u != nullptr && u->IsBusy()) break;
            // A failed write raises a popup but still goes on to state 3, or the input would stay
            // locked.
            if (!store_->LastRequestSucceeded()) menu_->RequestPopup(kPopupMarksFailed);
            flagWriteState_ = 3;
            break;
        case 3:
            flagWriteState_ = 0;
            menu_->inputLock = false;
            break;
        default:
            break;
    }
}

// ---- the handler operations ----

void ReplayPage::Open(uint32_t page) {
    // Makes the next ShowReplayInfo play the "in_" motions instead of "on_", so the panels come in
    // anew on each opening of the page.
    panelShownOnce_ = false;
    panelRefresh_ = false;
    // Set before anything else is shown, because List, Row and the panel methods all choose
    // between the two pages by page_.
    page_ = page;
    if (page > kPageOthersReplays) {
        ShowTotals();
        MoveCursor(0, false);
        return;
    }
    RefreshCounts();
    ShowInfoPanels();
    const ReplayPageReturnState& back = GetReplayPageReturnState();
    // A page opened from the tabs starts at its first entry; a return from a replay keeps the
    // position RestoreListPosition has just put in the window.
    if (!back.returning) {
        window_.cursor = 0;
        window_.top = 0;
    }
    menu_->InitCursor(0);
    menu_->SetCursorTable(&kLinkTable);
    SetPanelsVisible(true);
    const bool own = page == kPageOwnReplays;
    TideWalkLayerHandle panel = menu_->Layer(kSettingPanel);
    // While the panel is still coming in, its motion is left alone; starting the page-change
    // motion would cut it off.
    if (!(IsMotion(panel, "in") && !panel.IsAnimationEnded())) PlayLayer(panel, own ? "next_on0" : "next_on1");
    menu_->Play(own ? "userinfo_minnano" : "userinfo_anatano", "out");
    if (!CurrentList().empty()) menu_->Play(own ? "userinfo_anatano" : "userinfo_minnano", "in");
    if (TideWalkLayerHandle replay = menu_->Layer("replay")) {
        ShowCast(replay, "whitepanel_anatano", own);
        ShowCast(replay, "whitepanel_minnano", !own);
    }
    if (TideWalkLayerHandle info = menu_->Layer("playerinfo")) {
        for (int p = 0; p < 4; ++p) {
            const std::string n = "name" + std::to_string(p);
            // The layer carries two sets of name windows, those ending in "_a" for the own replays
            // and the plain ones for the others, so one set is shown as the other is hidden.
            for (const char* part : {"_window_shadow", "_window", "_flag_shadow", "_flag"}) {
                ShowCast(info, (n + part + "_a").c_str(), own);
                ShowCast(info, (n + part).c_str(), !own);
            }
        }
    }
    ShowReplayInfo(Entry(window_.cursor));
    ShowTotals();
    MoveCursor(0, false);
}

void ReplayPage::ShowInfoPanels() {
    for (auto* rows : {&ownRows_, &othersRows_})
        for (auto& r : *rows) PlayLayer(r, "loop_off");
    const bool any = !CurrentList().empty();
    for (const char* l : {"replay", "thumbnail", "playerinfo", "thumbnail_mask"}) {
        TideWalkLayerHandle h = menu_->Layer(l);
        if (!h) continue;
        h.SetVisible(any);
        // "in_set" holds the thumbnail and the player panel ready; which motion they really play
        // depends on the number of players, and ShowReplayInfo chooses it.
        if (any) menu_->Play(l, std::strcmp(l, "replay") == 0 || std::strcmp(l, "thumbnail_mask") == 0 ? "in" : "in_set");
    }
    if (TideWalkLayerHandle info = menu_->Layer("info_panel"))
        for (const char* c : {"key_strip", "fav_icon", "fav_key", "delete_icon", "delete_key"})
            if (TideWalkCastHandle cast = info.GetCast(c)) cast.SetVisible(true);
    if (TideWalkLayerHandle t = menu_->Layer("total_panel")) {
        t.SetVisible(true);
        menu_->Play("total_panel", "in");
    }
    for (auto& n : newMarks_)
        if (n) n.SetVisible(false);
    for (auto& p : players_)
        if (p) p.SetVisible(false);
    for (const char* l : {"arrow_up", "arrow_down"})
        if (TideWalkLayerHandle a = menu_->Layer(l)) {
            const std::string base = l;
            // Both arrow parts stay dark until UpdateScrollArrows has checked whether there is
            // anything to scroll to.
            ShowCast(a, (base + "_shadow").c_str(), false);
            ShowCast(a, (base + "_panel").c_str(), false);
        }
}

void ReplayPage::HideInfoPanels() {
    for (const char* l : {"replay", "thumbnail", "playerinfo", "thumbnail_mask", "total_panel", "arrow_up", "arrow_down"})
        menu_->Play(l, "out");
    // Stops Update from calling ShowPosterInfo, which would put the posting texts back on a panel
    // that is leaving.
    panelRefresh_ = false;
    for (auto& p : players_)
        if (p) p.SetVisible(false);
}

void ReplayPage::Hide() {
    SetPanelsVisible(false);
    menu_->Play(page_ == kPageOwnReplays ? "userinfo_anatano" : "userinfo_minnano", "out");
    HideInfoPanels();
    for (auto& s : stars_)
        if (s) s.SetVisible(false);
    ClearTexts();
}

void ReplayPage::ClearTexts() {
    for (auto* group : {&rowTexts_, &rowTexts2_})
        for (MessageManager* m : *group)
            if (m != nullptr) {
                m->Clear();
                m->SetVisible(false);
            }
    for (MessageManager* m : nameTexts_)
        if (m != nullptr) {
            m->Clear();
            m->SetVisible(false);
        }
    for (MessageManager* m : {posterText_, postedDateText_, postedTimeText_, versionText_})
        if (m != nullptr) {
            m->Clear();
            m->SetVisible(false);
        }
}

void ReplayPage::SetPanelsVisible(bool v) {
    // Both pages use the same screen area, so the rows of both are hidden first and only the
    // current page's are shown again. The new marks and player logos stay hidden here; UpdateRows
    // and ShowReplayInfo bring them back as the entries need.
    for (auto* rows : {&ownRows_, &othersRows_})
        for (auto& r : *rows)
            if (r) r.SetVisible(false);
    for (auto& n : newMarks_)
        if (n) n.SetVisible(false);
    for (auto& p : players_)
        if (p) p.SetVisible(false);
    if (page_ > kPageOthersReplays) return;
    for (int32_t r = 0; r < kRows; ++r)
        if (Row(r)) Row(r).SetVisible(v);
    if (v && !CurrentList().empty())
        if (TideWalkLayerHandle u = menu_->Layer(page_ == kPageOwnReplays ? "userinfo_anatano" : "userinfo_minnano"))
            u.SetVisible(true);
}

void ReplayPage::SetListChromeVisible(bool v) {
    SetPanelsVisible(v);
    for (const char* l : {"arrow_up", "arrow_down", "userinfo_anatano", "userinfo_minnano"})
        if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(v);
}

void ReplayPage::EnterRows() {
    // An empty list has no row to stand on, so the focus is handed straight back to the tabs.
    // UpdatePointer relies on this to tell whether entering the rows worked.
    if (CurrentList().empty()) {
        menu_->tabBarFocus = true;
        return;
    }
    menu_->Play(kSettingPanel, page_ == kPageOwnReplays ? "off0" : "off1");
    SetSettingArrowsVisible(false);
    MoveCursor(0, true);
    menu_->SetFooter(kHintList);
}

void ReplayPage::LeaveRows() {
    // Starts the writing of the marks each time the rows lose the focus, whether or not one was
    // changed.
    flagWriteState_ = 1;
    MoveCursor(0, false);
    menu_->Play(kSettingPanel, page_ == kPageOwnReplays ? "on0" : "on1");
    SetSettingArrowsVisible(true);
    // The arrows' shadows are set back to full opacity, now that the arrows can be used again.
    for (const auto& [layer, cast] : {std::pair{"setting_arrow_right", "tab_arrow_right_shadow0"},
                                      std::pair{"setting_arrow_left", "tab_arrow_left_shadow0"}})
        if (TideWalkLayerHandle h = menu_->Layer(layer))
            if (TideWalkCastHandle c = h.GetCast(cast)) c.SetAlphaRecursive(255);
    menu_->SetFooter(kHintTabs);
}

void ReplayPage::SetSettingArrowsVisible(bool v) {
    for (const char* l : {"setting_arrow_right", "setting_arrow_left"})
        if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(v);
}

void ReplayPage::SaveCursor() { savedMenuCursor_ = menu_->GetCursor(); }

void ReplayPage::RestoreCursor() {
    // The link table has five entries, so a saved cursor outside 0 to 4 falls back to "home".
    menu_->InitCursor(savedMenuCursor_ >= 0 && savedMenuCursor_ < 5 ? savedMenuCursor_ : 0);
    menu_->SetCursorTable(&kLinkTable);
}

void ReplayPage::PlayInOut(bool in, uint32_t) {
    static constexpr const char* kLayers[] = {"info_panel",    "setting_panel",      "index_kansyou",
                                              "total_panel",   "setting_arrow_left", "setting_arrow_right"};
    if (in) {
        // The setting panel's motion stands for the whole group: OnMotionEnd is told when that one
        // ends, and there the opening or closing goes on.
        menu_->WaitMotionByName(menu_->MainScene(), kSettingPanel, kWaitOpening);
        for (const char* l : kLayers) {
            if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(true);
            menu_->Play(l, "in");
        }
    } else {
        menu_->WaitMotionByName(menu_->MainScene(), kSettingPanel, kWaitClosing);
        HideInfoPanels();
        ClearTexts();
        for (const char* l : kLayers) menu_->Play(l, "out");
    }
}

void ReplayPage::OnAction(uint32_t action) {
    // Once a replay is being opened, decide, back and delete are all ignored, so the entry under
    // the cursor stays the one being loaded.
    if (opening_) return;
    if (action == 0) {
        // Decide needs an idle store and an entry. The replay menu itself does not open here but
        // in OnMotionEnd, after the row's "press" motion has ended.
        if (IsDataBusy() || openState_ != kOpenNone || CurrentList().empty()) return;
        const int32_t r = window_.cursor - window_.top;
        if (r < 0 || r >= kRows) return;
        menu_->WaitMotion(Row(r).Get(), kWaitRowPress);
        PlayLayer(Row(r), "press");
        PlaySe(kSeDecide);
    } else if (action == 1) {
        menu_->PlayInOut(false, 0);
        PlaySe(kSeBack);
    } else if (action == 3) {
        menu_->RequestPopup(kPopupConfirmDeleteAll);
    }
}

// Takes the index of the link that was followed, 1 for up and 2 for down. It returns false on each
// path, so the menu's own cursor stays at "home" and the next press starts from there again.
bool ReplayPage::OnCursorMoved(int32_t direction) {
    if (opening_) return false;
    if (direction == 1) {
        // The move up fails at the first entry, and that is the moment the focus goes back to the
        // page tabs.
        if (!MoveCursor(-1, true)) {
            menu_->DoAction(1, false);
            return false;
        }
        menu_->Play("arrow_up", "press");
    } else if (direction == 2) {
        if (!MoveCursor(1, true)) return false;
        menu_->Play("arrow_down", "press");
    } else {
        return false;
    }
    PlaySe(kSeCursor);
    ShowReplayInfo(Entry(window_.cursor));
    return false;
}

// A delta of 0 is useful too: UpdatePointer sets the cursor directly and calls this to redraw the
// rows and the information. Nothing is shown or played if the list is empty.
bool ReplayPage::MoveCursorBy(int32_t delta) {
    if (!MoveCursor(delta, true)) return false;
    ShowReplayInfo(Entry(window_.cursor));
    PlaySe(kSeCursor);
    return true;
}

bool ReplayPage::OnMotionEnd(const char*, uint32_t id) {
    switch (id) {
        case kWaitOpening:
            if (menu_->tabBarFocus) menu_->Play(kSettingPanel, page_ == kPageOwnReplays ? "on0" : "on1");
            return false;
        case kWaitClosing:
            // The same closing motion serves two ends. When a replay is being opened, it allows
            // StepOpen to switch scenes after the fade and fills the return memory; otherwise it
            // closes the menu.
            if (opening_) {
                fadeAllowed_ = true;
                MenuReturnMemory& m = GetMenuReturnMemory();
                m.active = 1;
                m.flag3 = 1;
                m.kind = MainMenuSeq::IsScreenInStack(kScreenInternetMenu) ? 7 : 6;
            } else {
                menu_->BackMenu();
            }
            return false;
        case kWaitRowPress:
            menu_->RequestPopup(kPopupReplayMenu);
            return false;
        default:
            return false;
    }
}

// ---- the window over the list ----

bool ReplayPage::MoveCursor(int32_t delta, bool highlight) {
    // The count is taken from the list on each call, so the window cannot work with an old length
    // after the page or the list has changed.
    window_.count = static_cast<int32_t>(CurrentList().size());
    const bool moved = window_.Move(delta);
    ShowNumber("list_num", window_.count == 0 ? 0 : window_.cursor + 1);
    for (int32_t r = 0; r < kRows; ++r) {
        TideWalkLayerHandle& row = Row(r);
        if (!row) continue;
        if (r >= window_.VisibleRows()) {
            PlayLayer(row, "loop_no_replay", false);
            rowLit_[static_cast<size_t>(r)] = false;
            continue;
        }
        // Both pages' rows stand at the end of "off"; the lit row comes on, a row losing the light
        // fades off when the move highlights, else it turns to its unlit loop.
        for (TideWalkLayerHandle* both : {&ownRows_[static_cast<size_t>(r)], &othersRows_[static_cast<size_t>(r)]}) {
            if (!*both) continue;
            PlayLayer(*both, "off");
            both->Get()->SetFrame(both->Get()->GetEndFrame());
            both->ApplyCurrentFrame();
        }
        // With top 3 and cursor 5, row 2 is lit. Without highlight no row is, which is how the
        // rows look while the tabs have the focus.
        const bool lit = highlight && window_.top + r == window_.cursor;
        // rowLit_ remembers the last state, so a motion of change is played only for a row that
        // gains or loses the light.
        if (lit != rowLit_[static_cast<size_t>(r)]) {
            PlayLayer(row, lit ? "on" : (highlight ? "off" : "loop_off"));
            rowLit_[static_cast<size_t>(r)] = lit;
        } else if (lit) {
            // The loop above has just put this row at the end of "off", so a row that stays lit
            // must be given "on" again.
            PlayLayer(row, "on");
        }
    }
    ShowFavouriteStars();
    return moved;
}

void ReplayPage::ShowFavouriteStars() {
    for (int32_t r = 0; r < kRows; ++r) {
        TideWalkLayerHandle& s = stars_[static_cast<size_t>(r)];
        if (!s) continue;
        // Rows past the end of the list have no entry and so lose their star, even if the star was
        // shown for an earlier, longer list.
        const ReplayEntry* e = r < window_.VisibleRows() ? Entry(window_.top + r) : nullptr;
        s.SetVisible(page_ <= kPageOthersReplays && e != nullptr && e->favourite && !menu_->IsLeavingForStaffRoll());
    }
}

void ReplayPage::UpdateRows() {
    // While a request is running the rows keep what they show, so no header is read from the store
    // in the middle of it.
    if (IsDataBusy()) return;
    const bool own = page_ == kPageOwnReplays;
    for (int32_t r = 0; r < kRows; ++r) {
        TideWalkLayerHandle& row = Row(r);
        MessageManager* text = rowTexts_[static_cast<size_t>(r)];
        MessageManager* text2 = rowTexts2_[static_cast<size_t>(r)];
        TideWalkLayerHandle& mark = newMarks_[static_cast<size_t>(r)];
        const ReplayEntry* e = r < window_.VisibleRows() ? Entry(window_.top + r) : nullptr;
        if (e == nullptr) {
            PlayLayer(row, "loop_no_replay", false);
            for (MessageManager* m : {text, text2})
                if (m != nullptr) {
                    m->Clear();
                    m->SetVisible(false);
                }
            if (mark) mark.SetVisible(false);
            continue;
        }
        if (mark) {
            PlaceAt(mark, "null_new", row, "pos_new_small_list");
            const bool wasShown = mark.IsVisible();
            mark.SetVisible(e->isNew && !e->damaged);
            // The motion starts only when the mark appears. This method runs every frame, and
            // playing it each time would hold the mark at its first frame.
            if (e->isNew && !wasShown) PlayLayer(mark, "in");
        }
        // A damaged entry has no date, poster or kind of match, so a fixed message takes the place
        // of the text and the other parts of the row are hidden.
        if (e->damaged) {
            PutMessage(text, row, "list_sysfont0", kDamagedText);
            if (text2 != nullptr) text2->SetVisible(false);
            ShowCast(row, "list_gamemode", false);
            ShowCast(row, "list_katagaki", false);
            continue;
        }
        if (own) {
            Put(text, row, "list_sysfont0", DateText(*e));
            if (text2 != nullptr) text2->SetVisible(false);
            const uint32_t kind = e->matchKind;
            // Match kinds 0, 2 and 3 have cells 1, 2 and 3; the remaining kinds share cell 0.
            SetCell(row, "list_gamemode", kind == 0 ? 1 : kind == 2 ? 2 : kind == 3 ? 3 : 0);
        } else {
            Put(text, row, "list_sysfont0", e->poster);
            Put(text2, row, "list_sysfont1", DateText(*e));
            // The entry does not carry this header byte, so it is read from the store through the
            // listing index; without a header the cast is hidden.
            const uint8_t* h = store_ != nullptr ? store_->GetSavedReplayHeader(e->listed) : nullptr;
            ShowCast(row, "list_katagaki", h != nullptr && h[30] == 1);
        }
    }
}

void ReplayPage::ShowNumber(const char* prefix, int32_t n) {
    TideWalkLayerHandle panel = menu_->Layer("total_panel");
    if (!panel) return;
    // The limit keeps the number within the three digit casts. Digits are filled from the left: 42
    // puts 4 in cast 0 and 2 in cast 1 and hides cast 2.
    n = std::clamp(n, 0, 999);
    char digits[8];
    const int len = std::snprintf(digits, sizeof digits, "%d", n);
    for (int i = 0; i < 3; ++i) {
        const std::string cast = std::string(prefix) + std::to_string(i);
        if (i < len) {
            SetCell(panel, cast.c_str(), digits[i] - '0');
        } else {
            ShowCast(panel, cast.c_str(), false);
        }
    }
}

void ReplayPage::ShowTotals() {
    ShowNumber("total_num", static_cast<int32_t>(CurrentList().size()));
    ShowNumber("list_num", CurrentList().empty() ? 0 : window_.cursor + 1);
}

void ReplayPage::UpdateScrollArrows() {
    for (const char* l : {"arrow_up", "arrow_down"}) {
        TideWalkLayerHandle a = menu_->Layer(l);
        if (!a) continue;
        a.SetVisible(page_ <= kPageOthersReplays);
        const bool up = std::strcmp(l, "arrow_up") == 0;
        // With 12 entries and top 7, the test 7 + 5 < 12 fails and the down arrow goes dark, while
        // the up arrow stays lit. Both are dark while the tabs have the focus.
        const bool on = !menu_->tabBarFocus && (up ? window_.top > 0 : window_.top + kRows < window_.count);
        // The loop is started only from "out", so a "press" motion that is still playing is not
        // cut short.
        if (on && IsMotion(a, "out")) menu_->Play(l, "loop");
        const std::string base = l;
        ShowCast(a, (base + "_shadow").c_str(), on);
        ShowCast(a, (base + "_panel").c_str(), on);
    }
}

// ---- the information panel ----

void ReplayPage::ShowReplayInfo(const ReplayEntry* e) {
    TideWalkLayerHandle thumb = menu_->Layer("thumbnail");
    TideWalkLayerHandle replay = menu_->Layer("replay");
    TideWalkLayerHandle info = menu_->Layer("playerinfo");
    // Names and player logos of the previous entry are removed first, since the new one may have
    // fewer players or none that can be shown.
    for (auto& p : players_)
        if (p) p.SetVisible(false);
    for (MessageManager* m : nameTexts_)
        if (m != nullptr) {
            m->Clear();
            m->SetVisible(false);
        }
    if (e == nullptr || e->damaged) {
        for (int p = 0; p < 4; ++p) ShowCast(thumb, ("thumbnail_chara0" + std::to_string(p)).c_str(), false);
        if (versionText_ != nullptr) versionText_->SetVisible(false);
        if (posterText_ != nullptr) posterText_->SetVisible(false);
        return;
    }
    const uint32_t kind = e->matchKind;
    // Kinds 1 and 5 share background 1, kinds 2 and 3 have their own, and the others use
    // background 0.
    SetCell(thumb, "thumbnail_bg", kind == 1 || kind == 5 ? 1 : kind == 2 ? 2 : kind == 3 ? 3 : 0);
    // Layout: 0 one player, 1 two, 2 two with the second a computer, 3 three, 4 four.
    const uint32_t n = e->playerCount;
    const uint32_t layout = n <= 1 ? 0 : n == 2 ? (e->players[1].computer ? 2 : 1) : n == 3 ? 3 : 4;
    for (uint32_t p = 0; p < 4; ++p) {
        const std::string cast = "thumbnail_chara0" + std::to_string(p);
        if (!e->players[p].present) {
            ShowCast(thumb, cast.c_str(), false);
            continue;
        }
        int32_t cell = CharacterThumbnailCell(e->players[p].character);
        // Picks the players who stand on the right: the only one of layout 0, all but the first in
        // layouts 1 to 3, and the last two of four. For them cells 2 and 7 have a second picture
        // in the next cell, so character 6, cell 7, is shown with cell 8.
        const bool right = (layout == 0 && p == 0) || (layout >= 1 && layout <= 3 && p >= 1) || (layout == 4 && p >= 2);
        if (right && (cell == 2 || cell == 7)) ++cell;
        SetCell(thumb, cast.c_str(), cell);
    }
    uint32_t humans = 0;
    for (uint32_t p = 0; p < n; ++p) humans += e->players[p].present && !e->players[p].computer ? 1 : 0;
    // Player 0 thus keeps the logo of a person even if all players are computers, and the table
    // row used below is at least 1.
    if (humans == 0) humans = 1;
    // Indexed by the number of humans, then by player. The cells follow the numbering of
    // LeaguePlayerLogoCell with the player's index as style and the computer's number as level:
    // one human and player 3, the third computer, give 8 + 3 + 3 = 14.
    static constexpr int32_t kComputerLogo[5][4] = {{0, 0, 0, 0}, {0, 9, 11, 14}, {0, 0, 10, 13}, {0, 0, 0, 12}, {0, 0, 0, 0}};
    for (uint32_t p = 0; p < 4; ++p) {
        TideWalkLayerHandle& panel = players_[p];
        if (!panel) continue;
        int32_t cell = static_cast<int32_t>(p);
        if (kind == 5) {
            cell = LeaguePlayerLogoCell(e->players[p].style, e->players[p].cpuByte);
        } else if (p >= humans) {
            cell = kComputerLogo[std::min<uint32_t>(humans, 4)][p];
        }
        SetCell(panel, "player_logo", cell);
        if (p < n) {
            panel.SetVisible(true);
            PlayLayer(panel, "in");
            ShowCast(panel, "win", e->players[p].winner);
        }
    }
    // Lets Update refresh the posting texts until the thumbnail's motion has ended.
    panelRefresh_ = true;
    const bool own = page_ == kPageOwnReplays;
    for (uint32_t p = 0; p < n && p < 4; ++p) {
        const std::string cast = "name" + std::to_string(p) + "_sysfont" + (own ? "_a" : "");
        Put(nameTexts_[p], info, cast.c_str(), e->players[p].name);
    }
    // Each present player's flag on the page's set of name windows, the other set's hidden.
    for (uint32_t p = 0; p < 4; ++p) {
        if (!e->players[p].present) continue;
        const std::string n = "name" + std::to_string(p);
        for (const char* part : {"_flag_shadow", "_flag"}) {
            SetCell(info, (n + part + (own ? "_a" : "")).c_str(), e->players[p].flag);
            ShowCast(info, (n + part + (own ? "" : "_a")).c_str(), false);
        }
    }
    SetCell(replay, "logo_big_shadow", e->rule == 0 ? 1 : 0);
    SetCell(replay, "logo_big", e->rule == 0 ? 1 : 0);
    const int32_t small = kind == 0 ? 1 : kind == 2 ? 2 : kind == 3 ? 3 : 0;
    SetCell(replay, "logo_smale_shadow", small);
    SetCell(replay, "logo_smale", small);
    uint32_t m = e->playSeconds / 60, s = e->playSeconds % 60;
    // The clock has two digits for minutes, so 100 minutes or more show as 99:59. Below that, 754
    // seconds become 12 and 34, one digit per cast.
    if (m >= 100) {
        m = 99;
        s = 59;
    }
    SetCell(replay, "time_m10", static_cast<int32_t>(m / 10));
    SetCell(replay, "time_m1", static_cast<int32_t>(m % 10));
    SetCell(replay, "time_s10", static_cast<int32_t>(s / 10));
    SetCell(replay, "time_s1", static_cast<int32_t>(s % 10));
    for (const char* layer : {"userinfo_anatano", "userinfo_minnano"}) {
        TideWalkLayerHandle u = menu_->Layer(layer);
        for (int t = 0; t < 2; ++t) {
            const std::string cast = "userinfo_window_tag" + std::to_string(t);
            // Cells 0 to 10 are valid; -1, given for a code that names no tag, hides the window.
            if (e->tags[t] >= 0 && e->tags[t] <= 10) {
                SetCell(u, cast.c_str(), e->tags[t]);
            } else {
                ShowCast(u, cast.c_str(), false);
            }
        }
    }
    Put(versionText_, info, "num_replay_ver", Utf8ToUtf16(std::to_string(e->version)));
    const char* motions[5] = {"1p", "2p", "2p_com", "3p", "4p"};
    // The first entry after opening the page makes the panels come in, later ones only change
    // them. A match of one person against a computer gives "in_2p_com" first and "on_2p_com" from
    // then on.
    const std::string motion = std::string(panelShownOnce_ ? "on_" : "in_") + motions[layout];
    panelShownOnce_ = true;
    menu_->Play("thumbnail", motion.c_str());
    menu_->Play("playerinfo", motion.c_str());
    if (posterText_ != nullptr) {
        if (!own) {
            // A replay without a poster's name shows the first player's name instead.
            std::u16string poster = e->poster[0] != 0 ? e->poster : e->players[0].name;
            Put(posterText_, menu_->Layer("userinfo_minnano"), "userinf_sysfont2", poster);
        } else {
            posterText_->Clear();
            posterText_->SetVisible(false);
        }
    }
}

// The posting date and time of the everyone's replay under the cursor, on its user information.
void ReplayPage::ShowPosterInfo() {
    // On the own page the entry is null, so the code falls through to the end, where both posting
    // texts are cleared and hidden.
    const ReplayEntry* e = page_ == kPageOthersReplays ? Entry(window_.cursor) : nullptr;
    const TideWalkLayerHandle user = menu_->Layer("userinfo_minnano");
    if (e != nullptr && !e->damaged) {
        Put(postedDateText_, user, "userinf_sysfont1", DateText(*e));
        if (store_ != nullptr) {
            Put(postedTimeText_, user, "userinf_sysfont0", TimeText(*e));
            return;
        }
    } else if (postedDateText_ != nullptr) {
        postedDateText_->Clear();
        postedDateText_->SetVisible(false);
    }
    if (postedTimeText_ != nullptr) {
        postedTimeText_->Clear();
        postedTimeText_->SetVisible(false);
    }
}

// ---- the frame ----

void ReplayPage::PlaceListLayers() {
    // Runs each frame, so the rows follow the setting panel while it moves. The stars take their
    // place from the rows and must therefore be placed after them. Rows count from 0 but the
    // panel's anchors from 1, hence r + 1.
    TideWalkScenePlayer* scene = menu_->MainScene();
    if (scene == nullptr) return;
    const TideWalkLayerHandle panel = menu_->Layer(kSettingPanel);
    for (int32_t r = 0; r < kRows; ++r) {
        const std::string n = std::to_string(r + 1);
        PlaceAt(ownRows_[static_cast<size_t>(r)], "null_list_offset", panel, ("pos_list_offset_anatano" + n).c_str());
        PlaceAt(othersRows_[static_cast<size_t>(r)], "null_list_offset", panel, ("pos_list_offset_minnano" + n).c_str());
        PlaceAt(stars_[static_cast<size_t>(r)], "null_favstar", Row(r), "pos_favstar");
    }
    const TideWalkLayerHandle thumb = menu_->Layer("thumbnail");
    for (int p = 0; p < 4; ++p) PlaceAt(players_[static_cast<size_t>(p)], "null_player", thumb, ("pos_player" + std::to_string(p)).c_str());
}

void ReplayPage::UpdatePointer() {
    CommonInput& in = menu_->Input();
    // The keys, like the icons further down, are turned into buttons X and Y. Update calls this
    // method before UpdateFavouriteButton, which then has one button to look at for key, icon and
    // pad.
    if (in.IsKeyTriggered(kKeyF)) in.KeepPointerDevice(kButtonX);
    if (in.IsKeyTriggered(kKeyD)) in.KeepPointerDevice(kButtonY);
    if (menu_->IsWaitPending() || IsDataBusy() || !menu_->IsInputAccepted() || menu_->PendingPopup() != kPopupNone ||
        menu_->popupOpen)
        return;
    // The start value lies outside all areas, so a position that is not filled in hits nothing.
    float x = -1, y = -1;
    in.GetPointerPosition(&x, &y);
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    const Area* hit = nullptr;
    for (const Area& a : kAreas)
        if (fx >= a.left && fx < a.right && fy >= a.top && fy < a.bottom) {
            hit = &a;
            break;
        }
    if (hit == nullptr) return;
    // Rows react to a mere hover, but only while the mouse is in use; otherwise a resting pointer
    // would pull the cursor back after each move with the pad.
    if (hit->id < 5 && in.IsMouseInUse()) {
        if (menu_->tabBarFocus) {
            menu_->DoAction(0, false);
            // The sound is played only if the focus really changed; with an empty list EnterRows
            // has returned it to the tabs.
            if (!menu_->tabBarFocus) PlaySe(kSeCursor);
        } else {
            const int32_t p = window_.top + static_cast<int32_t>(hit->id);
            if (p != window_.cursor && p < window_.count) {
                window_.cursor = p;
                MoveCursorBy(0);
            }
        }
    }
    if (!in.TakeMouseClick(true)) return;
    switch (hit->id) {
        case kAreaScrollUp:
            if (window_.top >= 1) {
                // The cursor first goes to the top row shown, because a step up scrolls only from
                // there. With top 3, the cursor goes to 3, then to 2, and top follows to 2.
                window_.cursor = window_.top;
                MoveCursorBy(0);
                OnCursorMoved(1);
            }
            break;
        case kAreaScrollDown:
            if (window_.top + kRows < window_.count) {
                // The same for the bottom row: with top 0 the cursor goes to 4, then to 5, and top
                // becomes 1. The check above ensures that this next entry exists.
                window_.cursor = window_.top + 4;
                MoveCursorBy(0);
                OnCursorMoved(2);
            }
            break;
        case kAreaFavourite:
            if (!menu_->tabBarFocus) in.KeepPointerDevice(kButtonX);
            break;
        case kAreaDeleteAll:
            if (!menu_->tabBarFocus) in.KeepPointerDevice(kButtonY);
            break;
        default:
            // A click on a row decides only if that row is the one under the cursor, so a click
            // never opens an entry other than the one described in the panel.
            if (window_.top + static_cast<int32_t>(hit->id) == window_.cursor && window_.cursor < window_.count)
                in.KeepPointerDevice(kButtonA);
            break;
    }
}

// Opens a replay one state per frame. While it runs, Update calls nothing else after it, so the
// flag write has to be stepped from here as well.
void ReplayPage::StepOpen() {
    switch (openState_) {
        case kOpenStart:
            opening_ = true;
            openState_ = kOpenLoad;
            break;
        case kOpenLoad:
            // Cleared before the load is asked for, so a target left from an earlier attempt
            // cannot pass for success.
            targetScene_ = kNoScene;
            dataState_ = kDataLoadReplay;
            openState_ = kOpenWaitLoad;
            break;
        case kOpenWaitLoad:
            // Both conditions are needed: the data state stays busy before the store has accepted
            // the request and until SetUpOpenReplay has run.
            if (IsDataBusy() || dataState_ != kDataIdle) break;
            if (targetScene_ == kNoScene) {
                // The replay cannot be played: the page stays as it was and says so.
                opening_ = false;
                openState_ = kOpenNone;
                menu_->SetActionsEnabled(true);
                menu_->RequestPopup(kPopupDamaged);
                GetReplayPageReturnState() = {};
                break;
            }
            // Marked as viewed only now that the replay is known to be playable, and written
            // before the scene is left.
            SetEntryNew(window_.cursor, false);
            flagWriteState_ = 1;
            openState_ = kOpenWriteMarks;
            break;
        case kOpenWriteMarks:
            if (flagWriteState_ != 0) {
                StepFlagWrite();
                break;
            }
            // Plays the closing motions; their end reaches OnMotionEnd, which sets fadeAllowed_.
            PlayInOut(false, 0);
            openState_ = kOpenFade;
            break;
        case kOpenFade:
            // The fade is driven by calling it each frame. The switch waits for both the fade and
            // the closing motions, whichever takes longer.
            if (BrightnessFadeToBlack(0, 16) && fadeAllowed_) openState_ = kOpenSwitch;
            break;
        case kOpenSwitch:
            BrightnessFadeToBlack(0, 16);
            SceneSwitcher::SetReturnScene(kSceneMainMenu, 0);
            SceneSwitcher::Request(targetScene_);
            if (!ReleaseOwnedReplayStore() && ownsStore_) SavedReplayStore::Destroy();
            // Once the store has been given up, the null pointer keeps the destructor away from it
            // and makes Update return early.
            store_ = nullptr;
            ownsStore_ = false;
            openState_ = kOpenNone;
            break;
        default:
            break;
    }
}

// The pointer comes first so its clicks count in the same frame, and the layers are placed even
// while a replay is being opened, since the panel is moving then too.
void ReplayPage::Update() {
    UpdatePointer();
    PlaceListLayers();
    if (openState_ != kOpenNone) {
        StepOpen();
        return;
    }
    if (store_ == nullptr) return;
    if (panelRefresh_) {
        // The panel follows the thumbnail's motion to its end; the posting texts with it.
        const TideWalkLayerHandle thumb = menu_->Layer("thumbnail");
        // The flag is dropped before the texts are written, so they are placed one last time after
        // the motion has reached its end.
        if (!IsDataBusy() && (!thumb || thumb.IsAnimationEnded())) panelRefresh_ = false;
        ShowPosterInfo();
    }
    UpdateRows();
    UpdateFavouriteButton();
    // The page arrows belong to the tabs: they follow the panel while the tabs have the focus and
    // stay hidden while the rows do.
    if (menu_->tabBarFocus) {
        const TideWalkLayerHandle panel = menu_->Layer(kSettingPanel);
        PlaceAt(menu_->Layer("setting_arrow_right"), "null_setting_arrow_right", panel, "pos_setting_arrow_right");
        PlaceAt(menu_->Layer("setting_arrow_left"), "null_setting_arrow_left", panel, "pos_setting_arrow_left");
    } else {
        SetSettingArrowsVisible(false);
    }
    UpdateScrollArrows();
    StepFlagWrite();
}

}  // namespace gumo::menu::mydata
