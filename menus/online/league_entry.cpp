// League entry (InternetPuzzleLeagueTask): menu screen 18, the entry to the ranked league. It shows
// the player's league card (name, favourite character, rank step, rate, hometown, league rank,
// area and national positions) and three buttons: search (the matching screen, 23), the rate
// ranking (32) and the settings, which open the rule popup.
//
// Rules of this screen:
// - The card is written from the matching module's own member record; without one it stays
//   empty and everything else works. Ids from the record are bounded before they pick a text
//   (unknown hometowns and ranks read "none", characters outside 0..23 as 0).
// - The first visit shows the league's explanation once and records it in the save at once.
// - The search passes the online check (granted at once here) before the panels leave.
// - The four ranking boards are kept for the rate ranking; leaving for anything else frees them.
// - The store going offline raises the offline error every frame, and nothing else runs.
// - Rule popup: the rule row (both, classic only, fever only) and the opponent row (four distance
//   steps) change with left and right; OK stores both in the save's option word and the online
//   menu state; back closes without storing.
//
// States: the base's 2 fade in -> 4 start -> 7 input loop -> 0 leave.
// Motions ("internet/puzzleleague.narc", scene "puzzleleague", draw layer 80):
//   "message_window", "player_window", "button_panel_window", "index_puzzleleague" "in"/"out"
//   (all four ended: id 0 in, 1 out); buttons "sagasu_button", "ranking_button", "setting_button":
//   "in_on"/"in_off", "out_on"/"out_off", "on" (id 3), "off", "loop_on", "loop_off", "press" (id 2)
//   "league_comp" "in" (id 6), "loop", "out", poses "typ_icon1".."typ_icon6"
//   rule popup (scene "league_rule_select_popup", draw layer 19): "window_popup_bg" "in", "loop",
//   "out"; "on_off_button" copies "in_on", "loop_on", "out_on", "in_off", "loop_off", "out_off",
//   "on", "off"; "arrow_lr" copies "in", "loop", "out", "press_l", "press_r"; "ok_button" as a
//   row, "press"
// Leaves to: screen 23 or 32 (kept below), or back.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/internet/my_icon.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "menus/online/online_tables.h"
#include "menus/online/standby_panels.h"
#include "menus/online/window_icon.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/rules/player/rule_block.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu::online {
namespace {

namespace On = Gumo::Online;

constexpr int32_t kPresenceLeagueEntry = 10;  // "in the league lobby", with the rate
constexpr const char* kArchive = "internet/puzzleleague.narc";
constexpr const char* kScene = "puzzleleague";
constexpr const char* kRuleScene = "league_rule_select_popup";
constexpr const char* kPopTable = "vosk/text/network/networkpopJapanese.mtx";
constexpr const char* kNetTable = "vosk/text/network/networkJapanese.mtx";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = standby_panels::kTextDrawLayer;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
constexpr uint32_t kGuideMessage = 12;
// This is a byte offset into the progress flags: the word takes bytes 12 to 15, and the first
// visit is its bit 5, mask 0x20.
constexpr size_t kFirstVisitWord = 12;
constexpr uint32_t kFirstVisitBit = 1u << 5;

// The order matters, because panels_ is filled by this index: entry 0 holds the guide text's box
// and entry 1 is what Window() returns.
constexpr const char* kPanels[] = {"message_window", "player_window", "button_panel_window", "index_puzzleleague"};
// The index is also the cursor number, the link number and the value of selected_: 0 search, 1
// rate ranking, 2 settings.
constexpr const char* kButtons[] = {"sagasu_button", "ranking_button", "setting_button"};
constexpr const char* kFieldCasts[] = {"danni_sysfont", "reito_sysfont", "syusinti_sysfont",
                                       "syozoku_sysfont", "tiiki_sysfont", "zenkoku_sysfont"};
// These values index both fields_ and kFieldCasts, so the enum and the list of cast names must
// keep the same order.
enum Field { kRankStep, kRate, kHometown, kLeagueRank, kArea, kNational, kFields };

// The neighbours are up, down, left, right. Search lies above the other two, so both go up to 0,
// and they reach each other sideways: from 1, left and right both give 2.
constexpr MenuCursorLink kLinks[] = {
    {"sagasu_button", 2, 1, 0, 0, 0, 0, 0, 0, 0},
    {"ranking_button", 0, 0, 2, 2, 0, 0, 0, 0, 0},
    {"setting_button", 0, 0, 1, 1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

// Edges are fractions of the 1920 by 1080 target, with left and top included and right and bottom
// excluded. The id is a button's cursor number, or 98 for the back hint.
struct Area {
    int32_t id;
    float l, t, r, b;
};
constexpr Area kAreas[] = {{0, 0.066f, 0.355f, 0.449f, 0.616f},
                           {1, 0.066f, 0.635f, 0.254f, 0.744f},
                           {2, 0.263f, 0.635f, 0.449f, 0.744f},
                           {98, 0.73f, 0.889f, 0.769f, 0.935f}};

// kWaitIn and kWaitOut are not waited for by a layer's name: PlayScreenMotion stores them in
// pending_ and Update reports them. As kWaitIn is 0, "nothing pending" has to be -1.
enum WaitId : uint32_t { kWaitIn = 0, kWaitOut = 1, kWaitPress = 2, kWaitCursor = 3, kWaitComp = 6 };

// The layer motions and the panels' text boxes are the waiting rooms' own.
using standby_panels::CurrentMotion;
using standby_panels::Ended;
using standby_panels::Play;

// Compares the text of the names, not their addresses, so a motion name from the layer can be
// matched against the constants.
bool IsOneOf(const char* motion, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (std::strcmp(motion, n) == 0) return true;
    return false;
}

MessageManager* MakeText(TaskBase* owner, const char* table) { return standby_panels::MakePanelText(owner, table); }

// ---- the rule popup ----

MenuCursorLink g_ruleLinks[7] = {
    {"RULE", 2, 1, 3, 4, 0, 1, 0, 0, 0x1f},         {"RTT_FILTER", 0, 2, 5, 6, 1, 1, 0, 0, 0x1f},
    {"OK", 1, 0, -1, -1, 0, 0, 0, 0, 0x1f},         {"RULE_L", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},
    {"RULE_R", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},   {"RTT_FILTER_L", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},
    {"RTT_FILTER_R", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},
};
// Items 0, 1 and 2 are the rule row, the opponent row and OK, and up and down cycle through them.
// Items 3 to 6 are the arrows, reached by left and right from their row; OnCursorMove turns them
// into value steps and refuses the move, so the cursor never rests there.
const MenuCursorLinkTable kRuleLinkTable{g_ruleLinks, 7};

// Edits rule_ and filter_ as drafts: the arrows change only these members, and OnClose stores them
// unless cancelled_ is set. row_ remembers the row shown as selected, which PlayRows needs to
// choose between a change of row and a steady loop.
class RuleSelectPopup final : public PopupController {
public:
    enum Kind : uint32_t { kWaitOk = kMotionOwn + 1, kWaitArrow = kMotionOwn + 2, kWaitArrowIn = kMotionOwn + 3 };

    RuleSelectPopup(TideWalkScenePlayer* player, OutgameTask* owner) : PopupController(player, &kRuleLinkTable, true), owner_(owner) {
        const uint32_t* options = Gumo::GetGameSaveOptions();
        rule_ = options != nullptr ? RuleValueOfOptions(*options) : 0;
        // The saved opponent filter reaches the online state here, when the screen builds the
        // popup, so a search started without opening the settings still uses it.
        On::SetLeagueSearchFilter(options != nullptr ? FilterValueOfOptions(*options) : 0);
        lists_.AddList(player, "on_off_button", 2);
        lists_.AddList(player, "arrow_lr", 2);
        for (int r = 0; r < 2; ++r) {
            rows_[r] = lists_.GetLayer("on_off_button", r);
            arrows_[r] = lists_.GetLayer("arrow_lr", r);
            // Rows and arrows stay hidden until they have a place: OnOpened shows the rows once
            // the window has stopped, and PlayRows shows the arrows of the selected row.
            rows_[r].SetVisible(false);
            arrows_[r].SetVisible(false);
        }
        if (player != nullptr) {
            window_ = player->GetLayer(kPopupWindowLayer);
            ok_ = player->GetLayer("ok_button");
            arrowAnchors_ = player->GetLayer("arrow_button");
        }
        // The arrows are placed once, from their own anchor layer. The rows hang on the window
        // instead and are moved along with it by PlaceRows.
        for (int r = 0; r < 2; ++r) {
            float pos[2] = {}, scale[2] = {};
            arrowAnchors_.GetCast(r == 0 ? "pos_left_arrow1" : "pos_left_arrow2").GetWorldPositionAndScale(pos, scale);
            arrows_[r].GetCast("null_tab_arrow_left").SetPositionAndScale(pos, nullptr);
            arrowAnchors_.GetCast(r == 0 ? "pos_right_arrow1" : "pos_right_arrow2").GetWorldPositionAndScale(pos, scale);
            arrows_[r].GetCast("null_tab_arrow_right").SetPositionAndScale(pos, nullptr);
        }
        for (int i = 0; i < 2; ++i) {
            labels_[i] = MakeText(owner, kPopTable);
            labels_[i]->SetDrawLayer(1);
        }
    }
    ~RuleSelectPopup() override {
        for (int r = 0; r < 2; ++r) {
            rows_[r].ReleaseRef();
            arrows_[r].ReleaseRef();
        }
        window_.ReleaseRef();
        ok_.ReleaseRef();
        arrowAnchors_.ReleaseRef();
    }

    void OnOpen() override {
        SetCursor(0);
        cancelled_ = false;
        // The save is read again at each opening, so changes dropped by an earlier back do not
        // show up in the next visit.
        const uint32_t* options = Gumo::GetGameSaveOptions();
        rule_ = options != nullptr ? RuleValueOfOptions(*options) : 0;
        On::SetLeagueSearchFilter(options != nullptr ? FilterValueOfOptions(*options) : 0);
        filter_ = FilterIndexOfValue(On::GetLeagueSearchFilter());
        // Must come before PlayRows, which takes row_ as the old row. After an OK row_ is still 2,
        // and row 0 would then play "on" as if the cursor had just arrived, instead of "in_on".
        row_ = 0;
        PlayRows(0, 0);
    }
    void OnOpened() override {
        // The window has come to rest, so following stops. One last placement puts the rows at
        // their final anchors, and only now are the labels written into the window's text boxes.
        follow_ = false;
        PlaceRows(true);
        PlaceLabels();
    }
    void OnClose() override {
        // Both ways out end here. OnAction sets cancelled_ before it calls Close, so a back skips
        // the whole store.
        if (!cancelled_) {
            // The single rule value becomes two separate permissions, one for each rule set,
            // because the online state keeps them apart.
            const std::array<uint8_t, 2> allowed = AllowedRulesOfValue(rule_);
            On::SetRuleAllowed(0, allowed[0]);
            On::SetRuleAllowed(1, allowed[1]);
            // filter_ is an index and must be turned into the stored value. This has to happen
            // before the option word is built, since that reads the filter back from the online
            // state.
            On::SetLeagueSearchFilter(FilterValueOfIndex(filter_));
            if (uint32_t* options = Gumo::GetGameSaveOptions()) {
                *options = WriteRuleOptions(*options, rule_, On::GetLeagueSearchFilter());
                save::WriteSaveBlockSync(0, Gumo::GetGameSaveRecord(), static_cast<uint32_t>(Gumo::kGameSaveSize), true);
            }
            log::Info("online: league rules %u, opponent filter %u", rule_, On::GetLeagueSearchFilter());
        }
        PlayRows(2, row_);
        // The labels are text objects of their own, not casts of the window, so they are cleared
        // by hand when it leaves.
        for (auto* l : labels_) l->Clear();
    }

    bool OnCursorMove(int32_t item) override {
        if (item >= 0 && item <= 2) {
            // PlayRows has to run before row_ changes, because it compares the two. Going from 0
            // to 1 it plays "off" on row 0 and "on" on row 1, while OK stays in "loop_off".
            PlayRows(1, static_cast<uint32_t>(item));
            row_ = static_cast<uint32_t>(item);
            PlaySe(kSeCursor);
            return true;
        }
        if (item < 3 || item > 6) return false;
        // Two arrows belong to each row, left before right. Item 4 gives row 0 and right; item 5
        // gives row 1 and left.
        const uint32_t row = static_cast<uint32_t>(item - 3) / 2;
        const bool right = ((item - 3) & 1) != 0;
        // Only the selected row shows its arrows, so an arrow of the other row is ignored.
        if (row != row_) return false;
        Play(arrows_[row], right ? "press_r" : "press_l");
        WaitForMotion(arrows_[row].Get(), kWaitArrow);
        if (row == 0) {
            rule_ = StepRuleValue(rule_, right);
        } else {
            filter_ = StepFilterIndex(filter_, right);
        }
        Refresh(row_);
        PlaySe(kSeCursor);
        // False although the value changed: the cursor stays on the row, and the next left or
        // right starts from there again.
        return false;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        // Decide works on OK only; on the two rows it does nothing, as their values change with
        // the arrows.
        if (action == CommonMenuTWTask::kActionDecide && cursor == 2) {
            Play(ok_, kMotionPress);
            WaitForMotion(ok_.Get(), kWaitOk);
            // OnMotionEnd closes the popup only if row_ is still 2 when the press ends, so it is
            // set here even if the cursor came to OK another way.
            row_ = 2;
            PlaySe(kSeDecide);
        } else if (action == CommonMenuTWTask::kActionCancel) {
            cancelled_ = true;
            Close();
            PlaySe(kSeBack);
        }
    }
    void OnMotionEnd(uint32_t kind) override {
        // If the cursor has left OK before its press motion ended, the popup stays open and the
        // loops of the current row resume. The end of an arrow press brings back the loops in the
        // same way.
        if (kind == kWaitOk && row_ == 2) {
            Close();
        } else if (kind == kWaitOk || kind == kWaitArrow) {
            PlayRows(1, row_);
        }
    }

    void Update() override {
        Pointer();
        PopupController::Update();
        // Runs after the base update so that the rows are put on the window's anchors as they
        // stand in this frame.
        if (follow_) PlaceRows(false);
        if (IsOpen() && !IsInMotion()) PlaceLabels();
    }
    uint32_t rule() const { return rule_; }
    uint32_t filter() const { return filter_; }

private:
    // The popup reads the pointer itself, since the screen's own HitTestPointer answers nothing
    // while a popup is open. The hit is 0 or 1 for a row, 2 for OK, and 0x100 plus the item number
    // for an arrow.
    void Pointer() {
        if (!IsOpen() || IsInMotion()) return;
        CommonInput& in = owner_->Input();
        float x = 0, y = 0;
        in.GetPointerPosition(&x, &y);
        x /= 1920.0f;
        y /= 1080.0f;
        int32_t hit = -1;
        // The rows are bands of different height, and the x ranges split each band into left
        // arrow, row and right arrow. Pixel (1000, 450) is (0.521, 0.417), the left arrow of row
        // 0, so hit is 0x103 and a click steps the rule to the left.
        const float rowTop[2] = {0.37f, 0.4625f}, rowBottom[2] = {0.4405f, 0.533f};
        for (int r = 0; r < 2; ++r) {
            if (y < rowTop[r] || y >= rowBottom[r]) continue;
            if (x >= 0.552f && x < 0.776f) hit = r;
            if (x >= 0.512f && x < 0.542f) hit = 0x100 | (r == 0 ? 3 : 5);
            if (x >= 0.786f && x < 0.816f) hit = 0x100 | (r == 0 ? 4 : 6);
        }
        if (x >= 0.375f && x < 0.63f && y >= 0.576f && y < 0.655f) hit = 2;
        if (hit < 0) return;
        // Hovering selects rows and OK but never an arrow, whose code is above 2. The move is made
        // here directly, so both the popup's cursor and the owner's have to be set to match.
        if (in.IsMouseInUse() && hit <= 2 && static_cast<uint32_t>(hit) != row_ && OnCursorMove(hit)) {
            SetCursor(hit);
            owner_->SetCursor(hit);
        }
        // Reached only when something was hit, so a click elsewhere is not taken by this code.
        if (!in.TakeMouseClick(true)) return;
        if (hit >= 0x100) {
            OnCursorMove(hit & 0xff);
        } else if (hit == 2) {
            OnAction(CommonMenuTWTask::kActionDecide, 2);
        }
    }
    // phase 0 in, 1 loop, 2 out.
    void PlayRows(int phase, uint32_t row) {
        static constexpr const char* kOn[3] = {"in_on", "loop_on", "out_on"};
        static constexpr const char* kOff[3] = {"in_off", "loop_off", "out_off"};
        static constexpr const char* kArrow[3] = {"in", "loop", "out"};
        static constexpr const char* kWindow[3] = {"in", "loop", "out"};
        // row_ still holds the previous row here, as callers change it only after this call. Equal
        // old and new rows mean no change of cursor, and the phase's own motion is played.
        const uint32_t old = row_;
        const bool restart = phase != 1;
        // The window moves while it comes in and goes out, so the rows have to follow it then.
        // OnOpened ends the following after the way in.
        if (phase != 1) follow_ = true;
        Play(window_, kWindow[phase], restart);
        for (uint32_t r = 0; r < 2; ++r) {
            if (r == row) {
                Play(rows_[r], old == row ? kOn[phase] : kMotionOn, restart);
                arrows_[r].SetVisible(true);
                Play(arrows_[r], kArrow[phase], restart);
            } else {
                // The row that has just lost the cursor plays "off"; a row that was already unlit
                // plays the unlit motion of the phase.
                Play(rows_[r], r == old ? kMotionOff : kOff[phase], restart);
                // On the way out the other row's arrows are hidden already, so they need no
                // motion.
                if (phase != 2) {
                    arrows_[r].SetVisible(false);
                    Play(arrows_[r], kArrow[phase], restart);
                }
            }
        }
        // OK follows the same scheme as row 2: "on" or "off" when the cursor has just arrived or
        // left, otherwise the motion of the phase.
        if (row == 2) {
            Play(ok_, old == 2 ? kOn[phase] : kMotionOn, restart);
        } else {
            Play(ok_, old < 2 ? kOff[phase] : kMotionOff, restart);
        }
        // Cell 0 is the lit picture and cell 1 the unlit one, as for the row panels in Refresh.
        for (const char* c : {"ok_button_panel", "ok_button_logo"}) ok_.GetCast(c).SetImageCell(row == 2 ? 0 : 1);
        Refresh(row);
    }
    // The row panels lit for the given row (the new one while the rows move), and the values.
    void Refresh(uint32_t row) {
        rows_[0].GetCast("on_off_button_panel").SetImageCell(row == 0 ? 0 : 1);
        rows_[1].GetCast("on_off_button_panel").SetImageCell(row == 1 ? 0 : 1);
        // Both the lit and the unlit logo get the value, so it stays the same when the row changes
        // its look. The opponent steps use cells from 2 up: filter_ 0 shows cell 2 and filter_ 3
        // shows cell 5.
        for (const char* c : {"on_off_button_panel_logo_on", "on_off_button_panel_logo_off"}) {
            rows_[0].GetCast(c).SetImageCell(static_cast<int32_t>(RuleValueCell(rule_)));
            rows_[1].GetCast(c).SetImageCell(static_cast<int32_t>(filter_ + 2));
        }
        window_.GetCast("white_box2_black").SetVisible(filter_ == 0);
    }
    // Copies only the anchors' positions to the rows; the scale is read but not passed on. With
    // show set, the rows also become visible, after they have been placed.
    void PlaceRows(bool show) {
        static constexpr const char* kAnchors[2] = {"pos_on_off_button1", "pos_on_off_button2"};
        for (int r = 0; r < 2; ++r) {
            float pos[2] = {}, scale[2] = {};
            window_.GetCast(kAnchors[r]).GetWorldPositionAndScale(pos, scale);
            rows_[r].GetCast("on_off_button").SetPositionAndScale(pos, nullptr);
            if (show) rows_[r].SetVisible(true);
        }
    }
    void PlaceLabels() {
        PutMessageInCastBox(labels_[0], ReadCastTextValues(window_.GetCast("sysfont1")), 0, 2, 0, kTextDrawLayer);
        PutMessageInCastBox(labels_[1], ReadCastTextValues(window_.GetCast("sysfont2")), 0, 7, 0, kTextDrawLayer);
    }

    OutgameTask* owner_;
    InternetTideWalkExt lists_{2};
    TideWalkLayerHandle rows_[2], arrows_[2], window_, ok_, arrowAnchors_;
    MessageManager* labels_[2] = {};
    // filter_ is the index of a step, not the value kept in the save; FilterIndexOfValue and
    // FilterValueOfIndex convert between the two. rule_ holds the value itself.
    uint32_t row_ = 0, rule_ = 0, filter_ = 0;
    bool follow_ = false;
    bool cancelled_ = false;
};

// ---- the screen ----

class LeagueEntryScreen final : public CommonPopupOwnerMenuTask {
public:
    LeagueEntryScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : CommonPopupOwnerMenuTask(sequencer), link_(GetOnlineMenuLink()) {
        messagesA_ = a;
        messagesB_ = b;
        // The boards are taken for the whole visit. The destructor frees them again unless the
        // next screen is the rate ranking.
        if (link_ != nullptr) link_->AllocateBoards(OnlineMenuLink::kFourBoards);
        // Input stays locked until the panels have come in; the kWaitIn case of OnWaitMotionEnd
        // opens it.
        SetInputLock(true);
        const uint32_t* options = Gumo::GetGameSaveOptions();
        // The saved rule choice goes to the online state at once, so the search obeys it even if
        // the settings are never opened. Without a save, value 0 is used.
        const std::array<uint8_t, 2> allowed = AllowedRulesOfValue(options != nullptr ? RuleValueOfOptions(*options) : 0);
        On::SetRuleAllowed(0, allowed[0]);
        On::SetRuleAllowed(1, allowed[1]);
        SetCursorTable(&kLinkTable);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            for (int i = 0; i < 3; ++i) buttons_[i] = player->GetLayer(kButtons[i]);
            for (int i = 0; i < 4; ++i) panels_[i] = player->GetLayer(kPanels[i]);
            comp_ = player->GetLayer("league_comp");
        }
        ReservePopups(2);
        // The rule popup is a second scene of the project loaded above, so it exists only if that
        // archive was found.
        if (GetProject() != nullptr) {
            auto* player = new TideWalkScenePlayerWithObserver(this, GetProject(), kRuleScene, this);
            SetPopupDrawOrder(player);
            RegisterPopup(0, std::make_unique<RuleSelectPopup>(player, this));
        }
        RegisterPopup(1, CreateInternetPopup(20, this));
        // The portrait and its name stay hidden until FillPlayerWindow has a record to choose
        // their pictures from.
        Window().GetCast("chara").SetVisible(false);
        Window().GetCast("chara_name").SetVisible(false);
        PlayScreenMotion(true, 0);
        // Rate, area and national position are written only as plain strings, so they need no
        // message table. The rank step has one because it can be either a title or a number.
        for (int i = 0; i < kFields; ++i)
            fields_[i] = MakeText(this, i == kRate || i == kArea || i == kNational ? nullptr : kPopTable);
        name_ = MakeText(this, nullptr);
        guide_ = new MessageManager(this, 1);
        guide_->SetFontByName(TextFontArchive(1, 0), 0);
        guide_->LoadMessageTable(kNetTable, 0);
        guide_->SetDrawLayer(kTextDrawLayer);
        guide_->ClearShadow();
        guide_->SetSpeed(0);
        // The player's own icon (the saved parts), medium size, in place of the project's stand-ins.
        windowIcon_.Bind(GetProject(), GetScenePlayer(), Window());
        windowIcon_.Hide();
        icons_ = new InternetMyIconTask(this);
        const MyIconSlotDesc iconSlot = windowIcon_.Slot();
        icons_->SetIconSlots(&iconSlot, 1);
        icons_->SetMainIcon(save::GetPlayerIconCharacter(), save::GetPlayerIconBackground(), save::GetPlayerIconFrame());
        SetHintLayout(1);
        LoadSeBanksForSet(2);
        PlayBgm(0, 4);
        StartBgm(0);
        SetRichPresenceKind(&presence_, kPresenceLeagueEntry);
        UpdateRichPresence(&presence_);
    }
    ~LeagueEntryScreen() override {
        windowIcon_.Release();
        DestroyPopups();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        // next_ starts as kScreenBack and changes only when the leaving motion has ended, so a
        // screen destroyed earlier frees the boards too.
        if (next_ != kScreenRateRanking && link_ != nullptr) link_->FreeBoards();
        for (auto& l : buttons_) l.ReleaseRef();
        for (auto& l : panels_) l.ReleaseRef();
        comp_.ReleaseRef();
    }

    uint32_t HitTestPointer(int x, int y) override {
        // An open popup or a busy screen blocks the buttons. Otherwise pixel (200, 700) becomes
        // (0.104, 0.648), which lies in area 1, the rate ranking.
        if (GetCurrentPopup() != -1 || !IsIdle()) return kHitNone;
        const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
        for (const Area& a : kAreas) {
            if (fx < a.l || fx >= a.r || fy < a.t || fy >= a.b) continue;
            if (a.id == 98) return kHitCancel;
            SetCursor(a.id);
            return kHitItem + static_cast<uint32_t>(a.id);
        }
        return kHitNone;
    }

    bool OnCursorMove(int32_t cursor) override {
        for (int i = 0; i < 3; ++i) {
            if (i == cursor) {
                Play(buttons_[i], kMotionOn);
                WaitMotionByName(GetScenePlayer(), kButtons[i], kWaitCursor);
            } else if (IsOneOf(CurrentMotion(buttons_[i]), {kMotionOn, kMotionLoopOn, kMotionInOn, kMotionPress})) {
                Play(buttons_[i], kMotionOff);
            }
        }
        PlaySe(kSeCursor);
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        if (action == kActionDecide) {
            if (cursor < 0 || cursor > 2) return;
            Play(buttons_[cursor], kMotionPress);
            WaitMotionByName(GetScenePlayer(), kButtons[cursor], kWaitPress);
            for (int i = 0; i < 3; ++i)
                if (i != cursor) Play(buttons_[i], kMotionLoopOff);
            // Remembered for later: the press motion has to end before OnWaitMotionEnd uses it to
            // choose between search, settings and ranking.
            selected_ = cursor;
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            // -1 matches no button, so the kWaitOut case falls through to kScreenBack.
            selected_ = -1;
            SetInputLock(true);
            PlayScreenMotion(false, cursor);
            PlaySe(kSeBack);
        }
    }

    // Receives named layer waits as well as the two panel events that Update sends with a null
    // name, so the decision rests on the id alone.
    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitIn: {
                AttachToMenuFrame(3);
                uint8_t* flags = Gumo::GetGameProgressFlags();
                uint32_t word = 0;
                // The word is copied out and back with memcpy because flags is a byte pointer that
                // need not be aligned for a 32-bit access.
                if (flags != nullptr) std::memcpy(&word, flags + kFirstVisitWord, sizeof word);
                // The bit is set only together with opening the popup, so a visit on which popup 1
                // could not be made does not count as the first.
                if (flags != nullptr && (word & kFirstVisitBit) == 0 && GetPopup(1) != nullptr) {
                    OpenPopup(1);
                    word |= kFirstVisitBit;
                    std::memcpy(flags + kFirstVisitWord, &word, sizeof word);
                    save::WriteSaveBlock(0, Gumo::GetGameSaveRecord(), static_cast<uint32_t>(Gumo::kGameSaveSize), true);
                }
                SetInputLock(false);
                FillPlayerWindow();
                ShowLeagueComplete();
                FollowLoops();
                return false;
            }
            case kWaitOut:
                // Button 0 leads to matching and button 1 to the ranking. The settings button
                // never starts the leaving motion, so back is reached through -1.
                next_ = selected_ == 0 ? kScreenInternetMatching : selected_ == 1 ? kScreenRateRanking : kScreenBack;
                if (next_ == kScreenBack) {
                    BackMenu();
                } else {
                    GoToMenu(next_, true);
                }
                return false;
            case kWaitPress:
                if (selected_ == 0) {
                    SetInputLock(true);
                    // Update takes over from here: state 2 waits for the sign-in to finish, then
                    // the panels leave with selected_ still 0. The lock keeps the player from
                    // choosing something else meanwhile.
                    checkState_ = 2;
                } else if (selected_ == 2) {
                    OpenPopup(0);
                } else {
                    SetInputLock(true);
                    PlayScreenMotion(false, selected_);
                }
                return false;
            case kWaitCursor:
                FollowLoops();
                return false;
            case kWaitComp:
                Play(comp_, "loop");
                return false;
            default:
                return false;
        }
    }

    void Update() override {
        // Returns before the base update, so popups, panel events and the search check all stand
        // still while the store is offline.
        if (link_ != nullptr && !link_->IsStoreOnline()) {
            link_->RaiseOfflineError();
            return;
        }
        CommonPopupOwnerMenuTask::Update();
        if (pending_ >= 0) {
            // The event waits for the slowest panel: one that has not ended is enough to clear the
            // flag.
            bool ended = true;
            for (const auto& p : panels_) ended = ended && Ended(p);
            if (ended) {
                const int32_t id = pending_;
                // Cleared before the handler runs, so the same event is not sent again in the next
                // frame.
                pending_ = -1;
                OnWaitMotionEnd(nullptr, static_cast<uint32_t>(id));
            } else {
                FillPlayerWindow();
            }
        }
        // If no sign-in is running, or there is no link at all, states 2 and 3 are both passed in
        // one frame and the panels start to leave at once.
        if (checkState_ == 2 && (link_ == nullptr || !link_->IsSignInBusy())) checkState_ = 3;
        if (checkState_ == 3) {
            checkState_ = 0;
            PlayScreenMotion(false, 0);
        }
    }

private:
    TideWalkLayerHandle Window() const { return panels_[1]; }

    void PlayScreenMotion(bool in, int32_t highlighted) {
        if (!in) {
            for (auto* f : fields_)
                if (f != nullptr) f->Clear();
            if (name_ != nullptr) name_->Clear();
            if (guide_ != nullptr) guide_->Clear();
        }
        // Only notes what is awaited. Update watches the four panels started below and sends this
        // id when all of them have ended.
        pending_ = in ? kWaitIn : kWaitOut;
        for (auto& p : panels_) Play(p, in ? kMotionIn : kMotionOut, false);
        if (in) {
            // The completion badge stays out of sight during the entry; ShowLeagueComplete shows
            // it afterwards if the player's record calls for it.
            comp_.SetVisible(false);
        } else {
            Play(comp_, kMotionOut);
        }
        for (int i = 0; i < 3; ++i)
            Play(buttons_[i], i == highlighted ? (in ? kMotionInOn : kMotionOutOn) : (in ? kMotionInOff : kMotionOutOff));
    }

    // Turns finished transitions into loops: a button whose motion was "in_on" or "on" goes to
    // "loop_on", and one with a motion outside the list, such as "in_off", goes to "loop_off".
    void FollowLoops() {
        for (int i = 0; i < 3; ++i)
            Play(buttons_[i], IsOneOf(CurrentMotion(buttons_[i]), {kMotionOn, kMotionInOn, kMotionLoopOn}) ? kMotionLoopOn
                                                                                                       : kMotionLoopOff,
                 false);
    }

    void FillPlayerWindow() {
        if (fillDelay_ > 0) {
            --fillDelay_;
            return;
        }
        Gumo::Online::MemberInfo me{};
        // Without a record nothing is written, and the portrait stays hidden as the constructor
        // left it.
        if (link_ == nullptr || !link_->GetOwnProfile(&me)) return;
        // 0 means that no main hometown is set; the second one is then used, and it may be 0 as
        // well.
        const uint32_t hometown = me.hometown != 0 ? me.hometown : me.otherHometown;
        // A ranking position is a u32: ten digits and the terminator.
        char rankStep[9], rate[9], area[11], national[11];
        std::snprintf(rankStep, sizeof rankStep, "%u", static_cast<unsigned>(me.rankStep));
        std::snprintf(rate, sizeof rate, "%u", static_cast<unsigned>(me.rate));
        // An area position means something only with a hometown, so both must be present. Position
        // 57 without a hometown still shows "-".
        if (me.hometownRankingPosition != 0 && hometown != 0) {
            std::snprintf(area, sizeof area, "%u", static_cast<unsigned>(me.hometownRankingPosition));
        } else {
            std::snprintf(area, sizeof area, "-");
        }
        if (me.nationalRankingPosition != 0) {
            std::snprintf(national, sizeof national, "%u", static_cast<unsigned>(me.nationalRankingPosition));
        } else {
            std::snprintf(national, sizeof national, "-");
        }
        // Parts that did not load at construction (the size archive still opening) are tried again.
        icons_->SetMainIcon(save::GetPlayerIconCharacter(), save::GetPlayerIconBackground(), save::GetPlayerIconFrame());
        windowIcon_.Show(*icons_);
        const int32_t character = Gumo::ClampCharacterId(me.character);
        for (const char* c : {"chara", "chara_name"}) {
            Window().GetCast(c).SetImageCell(character);
            Window().GetCast(c).SetVisible(true);
        }
        // Step 0 has no title to look up, so the number itself is shown, as "0".
        if (me.rankStep != 0) {
            PlaceMessage(kRankStep, On::DanniTextId(me.rankStep));
        } else {
            PlaceString(kRankStep, rankStep);
        }
        PlaceString(kRate, rate);
        PlaceMessage(kHometown, On::HometownTextId(static_cast<int32_t>(hometown)));
        // A rank of 0 is shown with the text of rank 1.
        PlaceMessage(kLeagueRank, On::AffiliationTextId(me.leagueRank == 0 ? 1 : me.leagueRank));
        PlaceString(kArea, area);
        PlaceString(kNational, national);
        const std::u16string name = Gumo::GetActiveUserName();
        PutStringInCastBox(name_, ReadCastTextValues(Window().GetCast("sysfont0")), name.c_str(), 0, kTextDrawLayer);
        name_->SetVisible(true);
        PutMessageInCastBox(guide_, ReadCastTextValues(panels_[0].GetCast("sysfont0")), 0, kGuideMessage, 0,
                            kTextDrawLayer);
        guide_->SetVisible(true);
    }
    // The number is looked up in the table the field was built with, so this suits only the fields
    // that got kPopTable in the constructor.
    void PlaceMessage(int field, uint32_t number) {
        PutMessageInCastBox(fields_[field], ReadCastTextValues(Window().GetCast(kFieldCasts[field])), 0, number, 0,
                            kTextDrawLayer);
        fields_[field]->SetVisible(true);
    }
    void PlaceString(int field, const char* text) {
        // The converted text lives in a local, so it remains valid for the whole call that reads
        // its characters.
        const std::u16string s = Utf8ToUtf16(text);
        PutStringInCastBox(fields_[field], ReadCastTextValues(Window().GetCast(kFieldCasts[field])), s.c_str(), 0,
                           kTextDrawLayer);
        fields_[field]->SetVisible(true);
    }

    void ShowLeagueComplete() {
        Gumo::Online::MemberInfo me{};
        // The badge appears only for a record whose master value is not 0.
        if (link_ == nullptr || !link_->GetOwnProfile(&me) || me.master == 0) return;
        comp_.SetVisible(true);
        WaitMotionByName(GetScenePlayer(), "league_comp", kWaitComp);
        Play(comp_, kMotionIn);
        // Class 0 selects "typ_icon1" and class 5 "typ_icon6". Higher values have no pose, so the
        // badge then plays without one being chosen.
        if (me.bestClass < 6 && GetScenePlayer() != nullptr) {
            char pose[12];
            std::snprintf(pose, sizeof pose, "typ_icon%u", static_cast<unsigned>(me.bestClass) + 1);
            GetScenePlayer()->SampleAnimationStart(comp_, pose);
        }
    }

    // May be null. The uses in this class test for that, and the screen then works without a
    // profile, boards or sign-in check.
    OnlineMenuLink* link_;
    TideWalkLayerHandle buttons_[3], panels_[4], comp_;
    MessageManager* fields_[kFields] = {};
    MessageManager* name_ = nullptr;
    InternetMyIconTask* icons_ = nullptr;  // a child task: dies with the screen
    WindowIcon windowIcon_{WindowIcon::kPlayerWindow};
    MessageManager* guide_ = nullptr;
    int32_t selected_ = 0;
    // The panel event being waited for, kWaitIn or kWaitOut, or -1 when there is none.
    int32_t pending_ = -1;
    uint32_t next_ = kScreenBack;
    RichPresenceState presence_;
    // The first three calls of FillPlayerWindow only count this down to 0; the fourth is the first
    // that can write the card.
    int32_t fillDelay_ = 3;
    // 0 is idle, 2 waits for the sign-in, and 3 lets the search leave.
    uint32_t checkState_ = 0;
};

}  // namespace

// The class is local to this source, so other code gets the screen only through this function and
// its base type.
MainMenuBaseTask* CreateLeagueEntryScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new LeagueEntryScreen(sequencer, a, b);
}

}  // namespace gumo::menu::online
