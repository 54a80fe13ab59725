// Room making: menu screen 22, opened from the room list. The room option popup comes first
// (private or public room, latency filter); then four pages: play rules, people (member limit),
// game rules, room tag, with an information panel that sums the room up. OK fills the room record
// and has the hub create the lobby; once it exists the screen goes on to the room matching wait
// (24), keeping itself below; otherwise editing resumes.
//
// Rules of this screen:
// - Cursor per page: -1 the page header, 0..n-1 the rows, n the OK panel; up from the header wraps
//   to OK and down from OK to the header. Left/right on the header change the page (3 -> 0 and
//   0 -> 3 wrap); on a rule row they step the value (a held key stops at the end of the range, a
//   fresh press there wraps). Decide on a people or tag row chooses it; on OK it creates the room
//   (once). Back on a row goes to the header; back on the header or OK leaves the screen.
// - The option popup: up/down over option 0, option 1 and OK (wrapping), left/right step the
//   option's value with wrap; decide on a row moves to OK; decide on OK starts editing; back leaves
//   the screen. Every visit starts on a public room without a latency filter.
// - Rows stand on the anchors of their page in the page header: each frame a row's root takes its
//   anchor's place and its page anchor's alpha, so the header's motions move and fade the page.
// - Whatever the way out, the settings (rule values, people, tag) are saved in the online menu
//   state when the closing motion ends and shown again on the next visit with the same rule type,
//   with the cursor on the header of page 0.
// - A creation that fails returns to editing; a creation that does not answer within the waiting
//   popup's time-out (3600 frames) leaves the half-made lobby and returns to editing.
// - Offline, the offline error is raised every frame and nothing else happens.
//
// States: 1 editing (or the option popup), 2 OK accepted, 4 waiting for an idle module, then the
//   record is made and the lobby requested, 5 creating (waiting popup open), 6 waiting for the popup
//   to close, 7 created or failed, 8 leave a half-made lobby, 9 closing.
// Motions ("internet/clubmake.narc", scene "clubmake"):
//   "setting_panel" (the page header, page p): entering, the poses "in_set" and "loop_off" + p,
//     then "in"; "on" + p on the header, "off" + p on a row or OK, "next_on" + p on a page change
//     (waited: kWaitPage); "out". Its casts are the pages' anchors: "pos_play_setting" (rows
//     "pos_play_setting01".."04"), "pos_setting_people" ("pos_4people", "pos_3people",
//     "pos_2people"), "pos_setting_rule_gumo2" / "pos_setting_rule_fever" (the game rows of the rule
//     type), "pos_setting_roomtag" ("pos_roomtag0".."4")
//   rows: copies of "rule_panel" (lists "rule_panel_play", "rule_panel_game"): "loop_on" under the
//     cursor, "loop_off", "press_l" / "press_r" on a value step (waited: kWaitValue); copies of
//     "people_roomtag_panel" (lists "people_roomtag_panel_player", "people_roomtag_panel"): "on",
//     "off", "press" (cast "people_roomtag_panel_txt": cell 2 x (row + base) + 1 when chosen)
//   "ok_icon" (the check mark, on the chosen row's "pos_people_roomtag_ok_icon"): "off", "press"
//   "setting_arrow": "in", "loop", "press_l", "press_r", "out"; "index_clubmake": "in", "out"
//   "ok_panel": "in_on" / "in_off", "on", "off", "press" (waited: kWaitOk), "out"
//   "info_panel": the pose "change_room_icon", then "in_gumo2" / "in_fever" (waited: kWaitIn),
//     or "out" (waited: kWaitOut); "roomkey_icon" "in_key" (a private room) / "out_key";
//     "style_icon" (a quick drop room) "in_gumo" / "out_gumo"; "latencyfilter_icon" hidden;
//     "info_rule_panel" x 8 on the panel's rule anchors
//   the option popup (scene "roomoption_popup"): see RoomOptionPopup below.
// Leaves to: 24 (kept below) after the lobby is made, or back.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <string>

#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/internet/my_icon.h"
#include "menus/frame/popup.h"
#include "menus/online/online_tables.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "menus/online/online_link.h"
#include "menus/online/room_link.h"
#include "menus/online/room_record.h"
#include "menus/online/room_screens.h"
#include "menus/online/room_ui.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/room_info.h"
#include "src/system/core/log.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace room_making {

namespace On = Gumo::Online;

constexpr const char* kArchive = "internet/clubmake.narc";
constexpr int32_t kPages = 4;
constexpr int32_t kMaxRows = 5;
constexpr int32_t kInfoRules = 8;  // the information panel's rule items (at most; classic 7)
// The row lists: five copies of the rule row for each rule page, of the people and tag row for the
// people page and the tag page (each list's first entry is the scene's own layer).
constexpr const char* kRuleRow = "rule_panel";
constexpr const char* kChoiceRow = "people_roomtag_panel";
constexpr const char* kPlayRows = "rule_panel_play";
constexpr const char* kGameRows = "rule_panel_game";
constexpr const char* kPeopleRows = "people_roomtag_panel_player";
constexpr const char* kTagRows = "people_roomtag_panel";
constexpr const char* kInfoRuleRow = "info_rule_panel";
constexpr const char* kPeopleAnchors[3] = {"pos_4people", "pos_3people", "pos_2people"};
constexpr const char* kTagAnchors[kMaxRows] = {"pos_roomtag0", "pos_roomtag1", "pos_roomtag2", "pos_roomtag3",
                                               "pos_roomtag4"};
constexpr MenuCursorLink kLinks[] = {{"none", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
constexpr float kTargetWidth = 1920.0f, kTargetHeight = 1080.0f;
// Popups by index (ids of CreateInternetPopup): 0 the yes/no confirmation of room making and 1
// (id 11), 5 (28) and 6 (29) are registered but never opened here; 2 the waiting logo while the
// lobby is made, 3 its time-out notice, 4 the leave confirmation; 7 the room option popup.
constexpr int32_t kPopupCount = 8;
constexpr uint32_t kPopupIds[7] = {2, 11, 9, 16, 27, 28, 29};
enum PopupIndex : int32_t { kPopupWaiting = 2, kPopupTimeout = 3, kPopupLeave = 4, kPopupOptions = 7 };
// The leave confirmation's answer for its "yes" button.
constexpr uint32_t kLeaveYes = 1;

enum WaitId : uint32_t { kWaitPage = 0, kWaitIn = 2, kWaitOut = 3, kWaitValue = 4, kWaitOk = 7 };
enum State : uint32_t {
    kEditing = 1, kOkAccepted = 2, kCreate = 4, kCreating = 5, kPopupClosing = 6, kCreated = 7, kLeaveHalf = 8,
    kClosing = 9,
};
enum NextScreen : uint32_t { kNextBack = 1, kNextMatching = 2 };

// The option popup's values: option 0 (0 private, 1 public), option 1 (2 none, 3..5 a filter).
struct OptionRow {
    int32_t min, max, value;
};

// The room option popup's arithmetic: values wrap inside their range.
int32_t StepRoomOption(int32_t value, int32_t min, int32_t max, bool up) {
    if (up) return value >= max ? min : value + 1;
    return value <= min ? max : value - 1;
}
uint32_t RoomOptionLatencyLevel(int32_t optionValue) {
    return optionValue >= 3 && optionValue <= 5 ? static_cast<uint32_t>(optionValue - 1) : 0;
}

// The motion a layer plays ("" for none).
const char* CurrentMotion(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    const char* name = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
    return name != nullptr ? name : "";
}
bool PlaysMotion(const TideWalkLayerHandle& layer, const char* motion) {
    return std::strcmp(CurrentMotion(layer), motion) == 0;
}
void PlayOn(const TideWalkLayerHandle& layer, const char* motion, bool restart = true) {
    TideWalkLayerHandle l = layer;
    if (l) l.PlayAnimation(l.GetAnimationId(motion), restart);
}

class RoomMakingScreen;

// The room option popup (scene "roomoption_popup"): option 0 (private or public room), option 1
// (latency filter) and OK. Up and down go round the three (the cursor links), left and right step
// the option under the cursor with wrap; decide on an option moves to OK; decide on OK closes with
// result 0, back with result 1. Every opening starts on a public room without a latency filter.
// Layers: two copies of "roomoption_button" (the source stays hidden), each with its cast
// "roomoption_button" on the anchor "pos_roomoption_button1" / "2" of "window_popup_bg" and its
// logos "roomoption_button_logo_on" / "_off" showing cell = the option's value; the arrows
// "left_arrow_button" / "right_arrow_button" (cast "null_arrow_button" on "pos_left_arrow1" /
// "pos_right_arrow1" or the row 2 anchors, hidden on OK); the OK button "hometown_ok_button".
// Motions: rows "in_on" / "in_off", "on" / "off" (cursor moves), "on_loop" / "off_loop" once a
// motion has ended, "out_off"; arrows "in" (waited: the popup is ready), "loop", "press_l" /
// "press_r" (waited, then "loop" in step with the other arrow), "out"; OK "in_off", "on" / "off",
// "on_loop" / "off_loop", "press" (waited: then the popup closes), "out_on".
class RoomOptionPopup final : public PopupController {
public:
    static constexpr int32_t kOk = 2;
    RoomOptionPopup(TideWalkScenePlayer* player, RoomMakingScreen* owner);
    ~RoomOptionPopup() override;
    void OnOpen() override;
    void OnOpened() override;
    void OnClosed() override;
    void OnMotionEnd(uint32_t kind) override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    void Update() override;

    int32_t Value(int32_t option) const { return options_[static_cast<size_t>(option)].value; }
    bool cancelled() const { return cancelled_; }
    std::u16string ShownText(const char* cast) const { return texts_.Shown(kPopupWindowLayer, cast); }
    // The buttons by cursor (0, 1 the option rows, 2 OK) and the arrows (0 left, 1 right).
    TideWalkLayerHandle Button(int32_t i) const;
    TideWalkLayerHandle Arrow(int32_t side) const { return side == 0 ? left_ : right_; }

private:
    void Step(int32_t option, bool right);
    void PlaceRows();
    void PlaceArrows();
    void ShowLogos();
    void LoopButtons();
    void PlayClosing();
    void PointerStep();
    TideWalkLayerHandle Window() const;

    RoomMakingScreen* owner_;
    RoomTexts texts_;
    std::array<OptionRow, 2> options_{{{0, 1, 1}, {2, 5, 2}}};
    TideWalkLayerHandle rows_[2];
    TideWalkLayerHandle left_, right_, ok_;
    bool ready_ = false;
    bool cancelled_ = false;
};

class RoomMakingScreen final : public RoomScreenBase, public RoomInfoRuleView, public RoomMakingView {
public:
    explicit RoomMakingScreen(MainMenuSeq* sequencer) : RoomScreenBase(sequencer) {
        SetCursorTable(&kLinkTable);
        SetInputLock(true);
        ruleType_ = On::RoomRuleTypeFromChoice(On::GetClubRuleTypeChoice()) == 1 ? 1 : 0;
        if (rooms_ != nullptr) {
            const std::u16string name = rooms_->GetPersonaName();
            ownerName_ = name.substr(0, 16);
        }
        LoadScene(kArchive, "clubmake");
        if (TideWalkScenePlayer* player = GetScenePlayer()) {
            layerLists_.AddList(player, kChoiceRow, kMaxRows);
            layerLists_.AddList(player, kRuleRow, kMaxRows, kPlayRows);
            layerLists_.AddList(player, kRuleRow, kMaxRows, kGameRows);
            layerLists_.AddList(player, kInfoRuleRow, kInfoRules);
            layerLists_.AddList(player, kChoiceRow, kMaxRows, kPeopleRows);
        }
        ReservePopups(kPopupCount);
        for (int32_t i = 0; i < kPopupOptions; ++i) RegisterPopup(i, CreateInternetPopup(kPopupIds[i], this));
        if (GetProject() != nullptr) {
            auto* player = new TideWalkScenePlayer(this, GetProject(), "roomoption_popup");
            SetPopupDrawOrder(player);
            auto popup = std::make_unique<RoomOptionPopup>(player, this);
            options_ = popup.get();
            RegisterPopup(kPopupOptions, std::move(popup));
        }
        icons_ = new InternetMyIconTask(this);
        MyIconSlotDesc slot{};
        slot.size = 2;  // "S": the height of the panel's head
        icons_->SetIconSlots(&slot, 1);
        ShowMessage("index_clubmake", "title", kRoomTextLabels, kLabelRoomMaking);
        ShowMessage("ok_panel", "ok_txt", kRoomTextLabels, kLabelMakeRoom);
        On::ResetClubRuleSettings(ruleType_, true);
        On::InitClubRuleStates(states_.data());
        cursor_.fill(-1);
        chosen_ = {0, 2, 0, 0};
        if (On::HasSavedRoomSettings() != 0) Restore();
        // The key and style marks wait for the options; the latency filter has no mark here (the
        // room list's panel shows it).
        ShowLayer("roomkey_icon", false);
        ShowLayer("style_icon", false);
        ShowLayer("latencyfilter_icon", false);
        BuildPage();
        RefreshInfo();
        SelectRow(false);
        PlayScreenMotions(true);
        if (TideWalkLayerHandle check = Layer("ok_icon")) check.SetSceneOrder(0xFFFFFFFFu);
        Play("ok_icon", "off");
        ShowLayer("ok_icon", !RulePage());
        FollowRows();
        SetHintLayout(17);
        whiteBox = true;
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
    }

    void Update() override {
        if (!CheckOnline()) return;
        if (IsIdle() && !IsPopupOpen() && state_ == kEditing && editing_) {
            PointerStep();
            EditInput();
        }
        CommonPopupOwnerMenuTask::Update();
        texts_->Update();
        FollowRows();
        FollowInfoAnchors();
        Step();
    }

    int32_t InfoRuleCount() const override { return infoRuleCount_; }
    TideWalkLayerHandle InfoRuleLayer(int32_t p) const override {
        return p >= 0 && p < infoRuleCount_ ? layerLists_.GetLayer(kInfoRuleRow, p) : TideWalkLayerHandle();
    }
    TideWalkCastHandle InfoRuleAnchor(int32_t p) const override {
        uint32_t count = 0;
        const char* const* anchors = On::GetClubRuleRowAnchors(ruleType_, On::kSelectInfo, &count);
        const TideWalkLayerHandle panel = Layer("info_panel");
        if (p < 0 || p >= infoRuleCount_ || anchors == nullptr || static_cast<uint32_t>(p) >= count || !panel)
            return TideWalkCastHandle();
        return panel.GetCast(anchors[p]);
    }

    // The rows of the current page, their anchors and the page's anchor (casts of "setting_panel").
    TideWalkLayerHandle PageRowLayer(int32_t r) const override {
        return r >= 0 && r < RowCount() ? layerLists_.GetLayer(RowList(), r) : TideWalkLayerHandle();
    }
    TideWalkCastHandle PageRowAnchor(int32_t r) const override {
        const char* name = RowAnchorName(r);
        const TideWalkLayerHandle header = Layer("setting_panel");
        return name != nullptr && header ? header.GetCast(name) : TideWalkCastHandle();
    }
    TideWalkCastHandle PageAnchor() const override {
        const TideWalkLayerHandle header = Layer("setting_panel");
        return header ? header.GetCast(PageAnchorName()) : TideWalkCastHandle();
    }
    TideWalkLayerHandle OptionButtonLayer(int32_t i) const override {
        return options_ != nullptr ? options_->Button(i) : TideWalkLayerHandle();
    }
    TideWalkLayerHandle OptionArrowLayer(int32_t side) const override {
        return options_ != nullptr ? options_->Arrow(side) : TideWalkLayerHandle();
    }
    TideWalkLayerHandle OptionWindowLayer() const override {
        return options_ != nullptr && options_->GetScenePlayer() != nullptr
                   ? options_->GetScenePlayer()->GetLayer(kPopupWindowLayer)
                   : TideWalkLayerHandle();
    }

    // The screen reads the pointer itself (PointerStep); the base's areas stay empty.
    uint32_t HitTestPointer(int, int) override { return kHitNone; }

    // The option popup's hover: the popup's cursor moves as the owner's.
    void MovePopupCursor(int32_t cursor) {
        MoveCursor(cursor, GetCursor());
        cursorMoved = false;
    }
    void SetOptions(uint8_t isPrivate, uint32_t latency) {
        isPrivate_ = isPrivate;
        latency_ = latency;
    }
    CommonInput& PopupInput() { return Input(); }

    void OnAction(uint32_t action, int32_t) override {
        if (state_ != kEditing || !editing_) return;
        int32_t& c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        if (action == kActionDecide) {
            if (c == -1) {
                PlaySe(kRoomSeDecide);
                c = 0;
                SelectRow(true);
            } else if (c == n) {
                if (okPressed_) return;
                okPressed_ = true;
                PlaySe(kRoomSeDecide);
                Play("ok_panel", kMotionPress);
                WaitMotionByName(GetScenePlayer(), "ok_panel", kWaitOk);
            } else if (page_ == 1 || page_ == 3) {
                PlaySe(kRoomSeDecide);
                chosen_[static_cast<size_t>(page_)] = c;
                PlayRow(c, kMotionPress);
                ShowChoiceCells();
                MoveCheckMark();
                Play("ok_icon", kMotionPress);
                RefreshInfo();
            }
        } else if (action == kActionCancel) {
            PlaySe(kRoomSeBack);
            if (c >= 0 && c < n) {
                c = -1;
                SelectRow(true);
            } else {
                // The header or OK: ask first.
                OpenPopup(kPopupLeave);
                log::Info("online: room making asks before leaving");
            }
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitPage:
                Play("setting_arrow", "loop");
                break;
            case kWaitIn:
                SetInputLock(false);
                OpenPopup(kPopupOptions);
                log::Info("online: room making asks the room options");
                break;
            case kWaitValue:
                for (int32_t r = 0; r < RowCount(); ++r) {
                    const TideWalkLayerHandle row = PageRowLayer(r);
                    if (PlaysMotion(row, "press_r") || PlaysMotion(row, "press_l")) PlayRow(r, "loop_on");
                }
                break;
            case kWaitOk:
                if (state_ == kEditing) state_ = kOkAccepted;
                break;
            case kWaitOut:
                Save();
                if (next_ == kNextMatching) {
                    GoToMenu(kScreenClubMatching, true);
                } else {
                    BackMenu();
                }
                break;
            default:
                break;
        }
        return false;
    }

    void OnPopupClosed(int32_t index, uint32_t result) override {
        if (index == kPopupOptions) {
            if (result != 0) {
                Close(kNextBack);
                return;
            }
            editing_ = true;
            log::Info("online: room options chosen (private %u, latency %u)", static_cast<unsigned>(isPrivate_), latency_);
            RefreshInfo();
            ShowMarks(true);
            // The player's decide brought the pages: the header under the cursor lights up.
            SelectRow(true);
            JumpToEnd("ok_panel");
            AttachToMenuFrame(3);
        } else if (index == kPopupLeave) {
            log::Info("online: room making leave question answered %s", result == kLeaveYes ? "yes" : "no");
            if (result == kLeaveYes) Close(kNextBack);
        } else if (index == kPopupWaiting) {
            if (result == 2) {
                OpenPopup(kPopupTimeout);
                state_ = kLeaveHalf;
            } else {
                state_ = kCreated;
            }
        } else if (index == kPopupTimeout) {
            okPressed_ = false;
        }
    }

    int32_t page() const { return page_; }
    int32_t cursor() const { return cursor_[static_cast<size_t>(page_)]; }
    uint32_t state() const { return state_; }
    bool optionOpen() const { return IsPopupOpen() && GetCurrentPopup() == kPopupOptions; }

private:
    // ---- pages ----
    int32_t RowCount() const {
        switch (page_) {
            case 0: return static_cast<int32_t>(On::CountClubRuleItems(ruleType_, On::kSelectPlay));
            case 1: return 3;
            case 2: return static_cast<int32_t>(On::CountClubRuleItems(ruleType_, On::kSelectGame));
            default: return 5;
        }
    }
    bool RulePage() const { return page_ == 0 || page_ == 2; }
    // The list position of rule row r of page 0 or 2.
    int32_t RulePosition(int32_t row) const {
        return On::FindClubRuleListPosition(ruleType_, page_ == 0 ? On::kSelectPlay : On::kSelectGame,
                                            static_cast<uint32_t>(row));
    }
    // The row list of the current page and the names of its anchors.
    const char* RowList() const { return page_ == 0 ? kPlayRows : page_ == 1 ? kPeopleRows : page_ == 2 ? kGameRows : kTagRows; }
    const char* RowAnchorName(int32_t r) const {
        if (r < 0 || r >= RowCount()) return nullptr;
        if (page_ == 1) return kPeopleAnchors[r];
        if (page_ == 3) return kTagAnchors[r];
        uint32_t count = 0;
        const char* const* anchors = On::GetClubRuleRowAnchors(ruleType_, page_ == 0 ? On::kSelectPlay : On::kSelectGame, &count);
        return anchors != nullptr && static_cast<uint32_t>(r) < count ? anchors[r] : nullptr;
    }
    const char* PageAnchorName() const {
        if (page_ == 1) return "pos_setting_people";
        if (page_ == 3) return "pos_setting_roomtag";
        return On::GetClubRulePanelAnchor(ruleType_, page_ == 0 ? On::kSelectPlay : On::kSelectGame);
    }
    // Starts a motion on row r of the current page (noted as the list's name and the row).
    void PlayRow(int32_t r, const char* motion) {
        const TideWalkLayerHandle row = PageRowLayer(r);
        if (!row) return;
        NoteMotion(std::string(RowList()) + std::to_string(r), motion);
        PlayOn(row, motion);
    }

    // Shows the rows of the current page (every other row hidden) with their contents; the rows
    // take their looks from the cursor.
    void BuildPage() {
        for (const char* list : {kPlayRows, kGameRows, kPeopleRows, kTagRows})
            for (int32_t r = 0; r < kMaxRows; ++r)
                if (TideWalkLayerHandle l = layerLists_.GetLayer(list, r)) l.SetVisible(false);
        const int32_t n = RowCount();
        for (int32_t r = 0; r < n; ++r)
            if (TideWalkLayerHandle l = PageRowLayer(r)) l.SetVisible(true);
        ShowLayer("ok_icon", !RulePage());
        RefreshValues();
        const int32_t c = cursor_[static_cast<size_t>(page_)];
        for (int32_t r = 0; r < n; ++r)
            PlayRow(r, RulePage() ? (r == c ? kMotionLoopOn : kMotionLoopOff) : (r == c ? kMotionOn : kMotionOff));
        MoveCheckMark();
        FollowRows();
    }

    // The rows' contents: a rule row's item and value as image cells (as the information panel's);
    // a people or tag row's words.
    void RefreshValues() {
        if (!RulePage()) {
            ShowChoiceCells();
            return;
        }
        for (int32_t r = 0; r < RowCount(); ++r) {
            const int32_t p = RulePosition(r);
            if (p < 0 || p >= On::kRuleStates) continue;
            On::ClubRuleItem e{};
            On::GetClubRuleItem(&e, On::GetClubRuleList()[p].entry);
            ShowRuleItemCells(PageRowLayer(r), e.id, On::GetClubRuleDisplayKinds()[p], states_[static_cast<size_t>(p)].value);
        }
    }
    // Row r of the people page (base 0) or tag page (base 3) shows cell 2 x (r + base), + 1 when chosen.
    void ShowChoiceCells() {
        const int32_t base = page_ == 1 ? 0 : 3;
        for (int32_t r = 0; r < RowCount(); ++r) {
            const TideWalkLayerHandle row = PageRowLayer(r);
            TideWalkCastHandle words = row ? row.GetCast("people_roomtag_panel_txt") : TideWalkCastHandle();
            if (words) words.SetImageCell(2 * (r + base) + (chosen_[static_cast<size_t>(page_)] == r ? 1 : 0));
        }
    }

    // Selecting a row (after a cursor change; fromInput: a key or the pointer moved it): the rows'
    // looks, then the header, its arrows and OK by where the cursor is.
    void SelectRow(bool fromInput) {
        const int32_t c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        for (int32_t r = 0; r < n; ++r)
            PlayRow(r, RulePage() ? (r == c ? kMotionLoopOn : kMotionLoopOff) : (r == c ? kMotionOn : kMotionOff));
        if (!RulePage()) ShowChoiceCells();
        const std::string p = std::to_string(page_);
        if (c >= 0) {
            ShowLayer("setting_arrow", true);
            SetCursorTable(&kLinkTable);
            Play("setting_panel", ("off" + p).c_str());
            Play("ok_panel", c == n ? kMotionOn : kMotionOff);
        } else if (fromInput) {
            ShowLayer("setting_arrow", true);
            SetCursorTable(&kLinkTable);
            Play("setting_panel", ("on" + p).c_str());
            Play("ok_panel", kMotionOff);
            Play("setting_arrow", "loop");
        }
    }

    // The check mark of the chosen row of the people or tag page stands on the row's place for it.
    void MoveCheckMark() {
        if (RulePage()) return;
        const TideWalkLayerHandle row = PageRowLayer(chosen_[static_cast<size_t>(page_)]);
        const TideWalkLayerHandle check = Layer("ok_icon");
        TideWalkCastHandle at = row ? row.GetCast("pos_people_roomtag_ok_icon") : TideWalkCastHandle();
        TideWalkCastHandle mark = check ? check.GetCast("null_ok_icon") : TideWalkCastHandle();
        if (!at || !mark) return;
        float pos[2] = {0, 0};
        at.GetWorldPositionAndScale(pos, nullptr);
        mark.SetPositionAndScale(pos, nullptr);
        mark.SetAlphaRecursive(at.GetGlobalAlpha());
    }

    // Each row's root onto its anchor with the alpha of its page's anchor (the header's motions
    // move and fade the page); the check mark follows its row.
    void FollowRows() {
        const TideWalkCastHandle page = PageAnchor();
        const uint8_t alpha = page ? page.GetGlobalAlpha() : 255;
        for (int32_t r = 0; r < RowCount(); ++r) {
            const TideWalkLayerHandle row = PageRowLayer(r);
            const TideWalkCastHandle anchor = PageRowAnchor(r);
            TideWalkCastHandle root = row ? row.GetCast(RulePage() ? "null_rule_panel" : "null_people_roomtag_panel")
                                          : TideWalkCastHandle();
            if (!root || !anchor) continue;
            float pos[2] = {0, 0};
            anchor.GetWorldPositionAndScale(pos, nullptr);
            root.SetPositionAndScale(pos, nullptr);
            root.SetAlphaRecursive(alpha);
        }
        MoveCheckMark();
    }

    void RefreshInfo() {
        ShowText("info_panel", "owner_txt", ownerName_);
        if (icons_ != nullptr) {
            TideWalkLayerHandle panel = Layer("info_panel");
            icons_->SetIcon(panel ? panel.GetCast("dummy_playericon0") : TideWalkCastHandle(), 0,
                            save::GetPlayerIconCharacter(), save::GetPlayerIconBackground(), save::GetPlayerIconFrame());
            icons_->SetIconVisible(0, true);
        }
        ShowImageCell("info_panel", "info_panel_ingame_mode_txt", static_cast<int32_t>(ruleType_));
        ShowImageCell("info_panel", "info_panel_people_txt", chosen_[1]);
        ShowImageCell("info_panel", "info_panel_roomtag_txt", chosen_[3]);
        // The style mark follows item 1 while the player edits it.
        const bool style = StyleFlag();
        if (marksShown_ && style != styleShown_) {
            ShowLayer("style_icon", style);
            if (style) Play("style_icon", "in_gumo");
        }
        styleShown_ = style;
        ShowInfoRules();
    }
    bool StyleFlag() const {
        return On::MapClubRuleValue(1, On::GetClubRuleStoredValueById(states_.data(), 1), 0) != 0;
    }
    // The key and style marks over the panel: shown once the options are chosen, hidden as the
    // screen leaves.
    void ShowMarks(bool shown) {
        marksShown_ = shown;
        if (shown) {
            ShowLayer("roomkey_icon", isPrivate_ != 0);
            if (isPrivate_ != 0) Play("roomkey_icon", "in_key");
            styleShown_ = StyleFlag();
            ShowLayer("style_icon", styleShown_);
            if (styleShown_) Play("style_icon", "in_gumo");
            return;
        }
        if (isPrivate_ != 0 && !IsPlaying("roomkey_icon", "out_key")) PlayIfShown("roomkey_icon", "out_key");
        PlayIfShown("style_icon", "out_gumo");
    }

    // The opening ("in") or closing motions of the screen.
    void PlayScreenMotions(bool in) {
        const char* m = in ? kMotionIn : kMotionOut;
        if (in) {
            Pose("setting_panel", "in_set");
            Pose("setting_panel", ("loop_off" + std::to_string(page_)).c_str());
        }
        for (const char* l : {"setting_arrow", "setting_panel", "index_clubmake"}) Play(l, m);
        if (in) {
            const int32_t c = cursor_[static_cast<size_t>(page_)];
            Play("ok_panel", c == RowCount() ? kMotionInOn : kMotionInOff);
        } else {
            Play("ok_panel", kMotionOut);
            ShowLayer("ok_icon", false);
        }
        Pose("info_panel", "change_room_icon");
        Play("info_panel", in ? On::GetClubRuleInMotion(ruleType_) : kMotionOut);
        WaitMotionByName(GetScenePlayer(), "info_panel", in ? kWaitIn : kWaitOut);
    }

    // One copy of "info_rule_panel" per item of the information panel (every listed item but the
    // style), each on its anchor, its label and value as image cells.
    void ShowInfoRules() {
        uint32_t positions[16];
        const int32_t count = std::min<int32_t>(
            static_cast<int32_t>(On::GetClubRuleListPositions(On::kSelectInfo, positions, 16)), kInfoRules);
        infoRuleCount_ = count;
        const uint32_t* kinds = On::GetClubRuleDisplayKinds();
        const On::ClubRuleListEntry* list = On::GetClubRuleList();
        for (int32_t p = 0; p < kInfoRules; ++p) {
            TideWalkLayerHandle layer = layerLists_.GetLayer(kInfoRuleRow, p);
            if (!layer) continue;
            layer.SetVisible(p < count);
            if (p >= count) continue;
            const uint32_t position = positions[p];
            On::ClubRuleItem entry{};
            On::GetClubRuleItem(&entry, list[position].entry);
            ShowRuleItemCells(layer, entry.id, kinds[position],
                              position < On::kRuleStates ? states_[position].value : -1);
        }
        FollowInfoAnchors();
    }
    // Each shown item's hit cast onto its anchor (place and fade).
    void FollowInfoAnchors() {
        for (int32_t p = 0; p < infoRuleCount_; ++p) {
            const TideWalkCastHandle anchor = InfoRuleAnchor(p);
            TideWalkLayerHandle layer = layerLists_.GetLayer(kInfoRuleRow, p);
            TideWalkCastHandle hit = layer ? layer.GetCast("null_rule_panel") : TideWalkCastHandle();
            if (!anchor || !hit) continue;
            float pos[2] = {0, 0};
            anchor.GetWorldPositionAndScale(pos, nullptr);
            hit.SetPositionAndScale(pos, nullptr);
            hit.SetAlphaRecursive(anchor.GetGlobalAlpha());
        }
    }

    // The pointer areas of the pages (hover moves the cursor; a click acts).
    void PointerStep() {
        float fx = 0, fy = 0;
        Input().GetPointerPosition(&fx, &fy);
        const int32_t area = RoomMakingPointerArea(page_, fx / kTargetWidth, fy / kTargetHeight);
        if (area == kMakeAreaNone) return;
        int32_t& c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        auto moveTo = [this, &c](int32_t to) {
            if (to == c) return;
            c = to;
            PlaySe(kRoomSeMove);
            SelectRow(true);
        };
        const bool rulePage = RulePage();
        if (Input().IsMouseInUse()) {
            if (area == kMakeAreaHeader) {
                moveTo(-1);
            } else if (area >= kMakeAreaRow && area < kMakeAreaRow + kMaxRows && area - kMakeAreaRow < n) {
                moveTo(area - kMakeAreaRow);
            } else if (area == kMakeAreaOk) {
                moveTo(n);
            }
        }
        if (!Input().TakeMouseClick(true)) return;
        if (area == kMakeAreaPageLeft || area == kMakeAreaPageRight) {
            moveTo(-1);
            ChangePage(area == kMakeAreaPageRight);
        } else if (rulePage && area >= kMakeAreaArrowLeft && area < kMakeAreaArrowRight + kMaxRows) {
            const bool right = area >= kMakeAreaArrowRight;
            const int32_t row = area - (right ? kMakeAreaArrowRight : kMakeAreaArrowLeft);
            if (row == c && row < n) StepValue(row, right, true);
        } else if (!rulePage && area >= kMakeAreaRow && area < kMakeAreaRow + kMaxRows && area - kMakeAreaRow < n) {
            moveTo(area - kMakeAreaRow);
            OnAction(kActionDecide, 0);
        } else if (area == kMakeAreaOk) {
            moveTo(n);
            OnAction(kActionDecide, 0);
        } else if (area == kMakeAreaBack) {
            OnAction(kActionCancel, 0);
        } else if (area == kMakeAreaDecide) {
            OnAction(kActionDecide, 0);
        }
    }

    // Left/right on the header: the next page comes in ("next_on" + page, waited), its rows built.
    void ChangePage(bool right) {
        page_ = (page_ + (right ? 1 : kPages - 1)) % kPages;
        Play("setting_panel", ("next_on" + std::to_string(page_)).c_str());
        WaitMotionByName(GetScenePlayer(), "setting_panel", kWaitPage);
        BuildPage();
        Play("setting_arrow", right ? "press_r" : "press_l");
        PlaySe(kRoomSeMove);
    }

    // Steps rule row `row`'s value; false when nothing changed (a held key at the end of a range).
    bool StepValue(int32_t row, bool right, bool fresh) {
        const int32_t p = RulePosition(row);
        if (p < 0) return false;
        const int32_t before = states_[static_cast<size_t>(p)].value;
        On::ClubRuleItem entryBefore{};
        On::GetClubRuleItem(&entryBefore, On::GetClubRuleList()[p].entry);
        const On::RuleStep step = On::StepClubRuleValue(states_.data(), p, right, fresh);
        On::ClubRuleItem entryAfter{};
        On::GetClubRuleItem(&entryAfter, On::GetClubRuleList()[p].entry);
        if (step == On::RuleStep::kAtEnd && before == states_[static_cast<size_t>(p)].value &&
            entryBefore.next == entryAfter.next && entryBefore.min == entryAfter.min)
            return false;
        PlayRow(row, right ? "press_r" : "press_l");
        WaitMotion(PageRowLayer(row).Get(), kWaitValue);
        PlaySe(kRoomSeMove);
        RefreshValues();
        RefreshInfo();
        return true;
    }

    void EditInput() {
        int32_t& c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        if (Input().IsRepeated(0, kButtonUp)) {
            c = c <= -1 ? n : c - 1;
            PlaySe(kRoomSeMove);
            SelectRow(true);
        } else if (Input().IsRepeated(0, kButtonDown)) {
            c = c >= n ? -1 : c + 1;
            PlaySe(kRoomSeMove);
            SelectRow(true);
        } else if (Input().IsRepeated(0, kButtonLeft) || Input().IsRepeated(0, kButtonRight)) {
            const bool right = Input().IsRepeated(0, kButtonRight);
            if (c == -1) {
                ChangePage(right);
            } else if (RulePage() && c >= 0 && c < n) {
                StepValue(c, right, Input().IsTriggered(0, right ? kButtonRight : kButtonLeft));
            }
        }
    }

    // ---- making the room ----
    void Step() {
        const bool busy = link_ != nullptr && link_->IsMatchingBusy();
        switch (state_) {
            case kOkAccepted:
                next_ = kNextMatching;
                state_ = kCreate;
                break;
            case kCreate: {
                if (busy) break;
                const On::RoomInfo record = MakeRecord();
                log::Info("online: making a room (rule type %u, %u players, tag %u, private %u, latency %u) [%s]", ruleType_,
                          record.memberLimit, record.roomTag, record.isPrivate, latency_,
                          JoinRuleLines(RuleSummaryLines(states_.data(), false)).c_str());
                if (rooms_ != nullptr) rooms_->CreateRoom(record);
                state_ = kCreating;
                SetInputLock(true);
                OpenPopup(kPopupWaiting);
                break;
            }
            case kCreating:
                if (busy) break;
                created_ = link_ != nullptr && link_->IsMatchingSucceeded() && link_->IsInLobby();
                state_ = kPopupClosing;
                if (PopupController* p = GetPopup(kPopupWaiting); p != nullptr && p->IsOpen()) {
                    p->Close();
                } else {
                    state_ = kCreated;
                }
                break;
            case kCreated:
                if (created_) {
                    if (busy) break;
                    Close(kNextMatching);
                } else {
                    log::Warn("online: the room could not be made");
                    okPressed_ = false;
                    next_ = kNextBack;
                    SetInputLock(false);
                    state_ = kEditing;
                }
                break;
            case kLeaveHalf:
                if (!busy && link_ != nullptr && link_->IsInLobby() && rooms_ != nullptr) rooms_->LeaveLobby();
                SetInputLock(false);
                state_ = kEditing;
                break;
            default:
                break;
        }
    }

    Gumo::Online::RoomInfo MakeRecord() const {
        On::RoomInfo r{};
        const char16_t* base = u"GumoGumoTarvexium";
        for (int i = 0; i < 17 && base[i] != 0; ++i) r.title[i] = base[i];
        On::InitRoomRule(&r, static_cast<uint8_t>(ruleType_), static_cast<uint8_t>(chosen_[1] + 2));
        r.iconCharacter = save::GetPlayerIconCharacter();
        r.iconFrame = save::GetPlayerIconFrame();
        r.iconBackground = save::GetPlayerIconBackground();
        r.latencyFilter = latency_ >= 2 && latency_ <= 4 ? static_cast<uint8_t>((latency_ - 1) << 4) : 0;
        r.isPrivate = isPrivate_;
        if (!ownerName_.empty()) {
            size_t i = 0;
            for (; i < ownerName_.size() && i < 16; ++i) r.title[i] = ownerName_[i];
            r.title[i] = 0;
        }
        r.ownerCountry = rooms_ != nullptr ? rooms_->GetOwnCountry() : 0;
        r.roomTag = static_cast<uint8_t>(chosen_[3] + 1);
        On::WriteClubRuleValues(&r, states_.data());
        return r;
    }

    void Close(uint32_t next) {
        if (state_ == kClosing) return;
        next_ = next;
        state_ = kClosing;
        SetInputLock(true);
        PlayScreenMotions(false);
        ShowMarks(false);
    }

    // ---- saved settings ----
    void Save() const {
        uint32_t words[On::kSavedRuleWords] = {};
        static_assert(On::kRuleStates * 4 + On::kRuleListMax * 2 + 1 <= On::kSavedRuleWords);
        for (int32_t i = 0; i < On::kRuleStates; ++i) {
            const On::ClubRuleItemState& s = states_[static_cast<size_t>(i)];
            words[i * 4 + 0] = static_cast<uint32_t>(s.min);
            words[i * 4 + 1] = static_cast<uint32_t>(s.value);
            words[i * 4 + 2] = static_cast<uint32_t>(s.max);
            words[i * 4 + 3] = static_cast<uint32_t>(s.step);
        }
        uint32_t kinds[On::kRuleListMax] = {};
        int32_t entries[On::kRuleListMax] = {};
        const uint32_t count = On::SaveClubRuleList(kinds, entries);
        for (int32_t i = 0; i < On::kRuleListMax; ++i) {
            words[On::kRuleStates * 4 + i] = kinds[i];
            words[On::kRuleStates * 4 + On::kRuleListMax + i] = static_cast<uint32_t>(entries[i]);
        }
        words[On::kRuleStates * 4 + On::kRuleListMax * 2] = count;
        On::StoreSavedRuleBlock(words, ruleType_);
        On::SetSavedRoomMakingCursor(0);
        On::SetSavedPeopleIndex(static_cast<uint32_t>(chosen_[1]));
        On::SetSavedRoomTag(static_cast<uint32_t>(chosen_[3]));
        On::SetRoomSettingsSaved(1);
    }

    void Restore() {
        uint32_t words[On::kSavedRuleWords] = {};
        const uint32_t savedType = On::LoadSavedRuleBlock(words);
        if (savedType != ruleType_) return;
        // Saved values are brought back into their items' ranges (the block is the program's own,
        // but a range table may have changed between versions).
        const uint32_t count = std::min<uint32_t>(words[On::kRuleStates * 4 + On::kRuleListMax * 2], On::kRuleListMax);
        uint32_t kinds[On::kRuleListMax] = {};
        int32_t entries[On::kRuleListMax] = {};
        for (int32_t i = 0; i < On::kRuleListMax; ++i) {
            kinds[i] = words[On::kRuleStates * 4 + i];
            entries[i] = static_cast<int32_t>(words[On::kRuleStates * 4 + On::kRuleListMax + i]);
            if (entries[i] < 0 || entries[i] >= On::kRuleTableEntries) return;
        }
        if (count != On::GetClubRuleItemCount()) return;
        On::RestoreClubRuleList(kinds, entries, count);
        for (int32_t i = 0; i < On::kRuleStates; ++i) {
            On::ClubRuleItemState& s = states_[static_cast<size_t>(i)];
            s.min = static_cast<int32_t>(words[i * 4 + 0]);
            s.value = static_cast<int32_t>(words[i * 4 + 1]);
            s.max = static_cast<int32_t>(words[i * 4 + 2]);
            s.step = static_cast<int32_t>(words[i * 4 + 3]);
            if (s.value < s.min || s.value > s.max) s.value = s.min;
        }
        page_ = static_cast<int32_t>(std::min<uint32_t>(On::GetSavedRoomMakingCursor(), kPages - 1));
        chosen_[1] = static_cast<int32_t>(std::min<uint32_t>(On::GetSavedPeopleIndex(), 2));
        chosen_[3] = static_cast<int32_t>(std::min<uint32_t>(On::GetSavedRoomTag(), 4));
    }

    uint32_t ruleType_ = 0;
    std::u16string ownerName_;
    std::array<On::ClubRuleItemState, On::kRuleStates> states_{};
    std::array<int32_t, kPages> cursor_{};
    std::array<int32_t, kPages> chosen_{};
    int32_t page_ = 0;
    uint32_t state_ = kEditing;
    uint32_t next_ = kNextMatching;
    bool okPressed_ = false;
    bool created_ = false;
    bool editing_ = false;  // the option popup was decided
    bool marksShown_ = false;  // the key and style marks are up
    bool styleShown_ = false;
    InternetMyIconTask* icons_ = nullptr;  // a child task: dies with the screen
    RoomOptionPopup* options_ = nullptr;   // popup 7 (the popup table owns it)
    InternetTideWalkExt layerLists_{5};
    int32_t infoRuleCount_ = 0;
    uint8_t isPrivate_ = 0;
    uint32_t latency_ = 0;
};

// ---- the room option popup ----

constexpr MenuCursorLink kOptionLinks[] = {
    {"roomoption_button", 2, 1, -1, -1, 1, 1, 0, 0, 0},
    {"roomoption_button", 0, 2, -1, -1, 1, 1, 0, 0, 0},
    {"hometown_ok_button", 1, 0, -1, -1, 1, 1, 0, 0, 0},
};
constexpr MenuCursorLinkTable kOptionLinkTable = MakeLinkTable(kOptionLinks);
// The popup's own motion waits: the arrows came in (the popup is ready), the left or right arrow's
// press, OK's press.
enum OptionMotion : uint32_t {
    kOptionWaitArrowsIn = 4,
    kOptionWaitLeft = 5,
    kOptionWaitRight = 6,
    kOptionWaitOk = 7,
};
static_assert(static_cast<uint32_t>(kOptionWaitArrowsIn) >= static_cast<uint32_t>(PopupController::kMotionOwn));
constexpr const char* kOptionRowAnchors[2] = {"pos_roomoption_button1", "pos_roomoption_button2"};
constexpr const char* kLeftArrowAnchors[2] = {"pos_left_arrow1", "pos_left_arrow2"};
constexpr const char* kRightArrowAnchors[2] = {"pos_right_arrow1", "pos_right_arrow2"};

RoomOptionPopup::RoomOptionPopup(TideWalkScenePlayer* player, RoomMakingScreen* owner)
    : PopupController(player, &kOptionLinkTable, true), owner_(owner), texts_(owner, kPopupDrawLayer - 1) {
    texts_.LoadTable();
    if (player == nullptr) return;
    // The rows: two copies of "roomoption_button", the first under the cursor; the source hidden.
    TideWalkLayerHandle source = player->GetLayer("roomoption_button");
    for (int32_t i = 0; i < 2; ++i) {
        rows_[i] = player->InsertLayerCopy(source);
        rows_[i].SetVisible(true);
        PlayOn(rows_[i], i == 0 ? kMotionInOn : kMotionInOff);
    }
    source.SetVisible(false);
    left_ = player->GetLayer("left_arrow_button");
    right_ = player->GetLayer("right_arrow_button");
    left_.SetVisible(false);
    right_.SetVisible(false);
    ok_ = player->GetLayer("hometown_ok_button");
    PlayOn(ok_, kMotionInOff);
    PlaceRows();
    ShowLogos();
}

RoomOptionPopup::~RoomOptionPopup() {
    for (auto& r : rows_) r.ReleaseRef();
    left_.ReleaseRef();
    right_.ReleaseRef();
    ok_.ReleaseRef();
}

TideWalkLayerHandle RoomOptionPopup::Window() const {
    return GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(kPopupWindowLayer) : TideWalkLayerHandle();
}

TideWalkLayerHandle RoomOptionPopup::Button(int32_t i) const {
    if (i == kOk) return ok_;
    return i >= 0 && i < 2 ? rows_[i] : TideWalkLayerHandle();
}

void RoomOptionPopup::OnOpen() {
    options_ = {{{0, 1, 1}, {2, 5, 2}}};
    ready_ = false;
    cancelled_ = false;
    SetCursor(0);
    owner_->MovePopupCursor(0);
    TideWalkScenePlayer* p = GetScenePlayer();
    texts_.SetMessage(p, kPopupWindowLayer, "title", kRoomTextLabels, kLabelRoomOptions);
    texts_.SetMessage(p, kPopupWindowLayer, "opt0_label", kRoomTextLabels, kLabelOptionRoom);
    texts_.SetMessage(p, kPopupWindowLayer, "opt1_label", kRoomTextLabels, kLabelOptionSignal);
    texts_.SetMessage(p, "hometown_ok_button", "ok_txt", kRoomTextLabels, kLabelOk);
    ShowLogos();
}

void RoomOptionPopup::OnOpened() {
    // The arrows come in beside the row under the cursor; the popup is ready once they are in.
    left_.SetVisible(true);
    right_.SetVisible(true);
    PlayOn(left_, kMotionIn);
    PlayOn(right_, kMotionIn);
    PlaceArrows();
    WaitForMotion(left_.Get(), kOptionWaitArrowsIn);
}

void RoomOptionPopup::OnClosed() {
    ready_ = false;
    owner_->SetOptions(options_[0].value == 0 ? 1 : 0, RoomOptionLatencyLevel(options_[1].value));
}

void RoomOptionPopup::OnMotionEnd(uint32_t kind) {
    // A looping arrow starts at its partner's frame, so that both blink together.
    const auto loopAt = [](TideWalkLayerHandle& arrow, const TideWalkLayerHandle& partner) {
        PlayOn(arrow, "loop");
        if (TideWalk::Layer* a = arrow.Get(); a != nullptr && partner.Get() != nullptr && partner.IsLooping())
            a->SetFrame(partner.Get()->GetFrame());
    };
    switch (kind) {
        case kOptionWaitArrowsIn:
            ready_ = true;
            PlayOn(left_, "loop");
            PlayOn(right_, "loop");
            break;
        case kOptionWaitLeft: loopAt(left_, right_); break;
        case kOptionWaitRight: loopAt(right_, left_); break;
        case kOptionWaitOk:
            PlayClosing();
            SetResult(0);
            Close();
            break;
        default:
            break;
    }
}

bool RoomOptionPopup::OnCursorMove(int32_t cursor) {
    for (int32_t i = 0; i <= kOk; ++i) {
        const TideWalkLayerHandle b = Button(i);
        if (i == cursor) {
            PlayOn(b, kMotionOn);
        } else if (!PlaysMotion(b, kMotionLoopOff) && !PlaysMotion(b, kMotionInOff)) {
            PlayOn(b, kMotionOff);
        }
    }
    PlaySe(kRoomSeMove);
    return true;
}

void RoomOptionPopup::OnAction(uint32_t action, int32_t cursor) {
    if (!ready_) return;
    if (action == CommonMenuTWTask::kActionCancel) {
        cancelled_ = true;
        PlaySe(kRoomSeBack);
        PlayClosing();
        SetResult(1);
        Close();
    } else if (action == CommonMenuTWTask::kActionDecide) {
        if (cursor != kOk) {
            // Decide on an option row moves to OK (no sound).
            SetCursor(kOk);
            owner_->MovePopupCursor(kOk);
            for (int32_t i = 0; i < 2; ++i)
                if (!PlaysMotion(rows_[i], kMotionLoopOff) && !PlaysMotion(rows_[i], kMotionInOff)) PlayOn(rows_[i], kMotionOff);
            PlayOn(ok_, kMotionOn);
            return;
        }
        PlaySe(kRoomSeDecide);
        if (ok_) {
            PlayOn(ok_, kMotionPress);
            WaitForMotion(ok_.Get(), kOptionWaitOk);
        } else {
            OnMotionEnd(kOptionWaitOk);
        }
    }
}

void RoomOptionPopup::PlayClosing() {
    for (auto& r : rows_) PlayOn(r, kMotionOutOff);
    PlayOn(left_, kMotionOut);
    PlayOn(right_, kMotionOut);
    PlayOn(ok_, kMotionOutOn);
}

void RoomOptionPopup::Step(int32_t option, bool right) {
    OptionRow& o = options_[static_cast<size_t>(option)];
    o.value = StepRoomOption(o.value, o.min, o.max, right);
    TideWalkLayerHandle& arrow = right ? right_ : left_;
    PlayOn(arrow, right ? "press_r" : "press_l");
    WaitForMotion(arrow.Get(), right ? kOptionWaitRight : kOptionWaitLeft);
    ShowLogos();
}

// Each row's cast "roomoption_button" on its anchor of the window.
void RoomOptionPopup::PlaceRows() {
    const TideWalkLayerHandle window = Window();
    for (int32_t i = 0; i < 2; ++i) {
        const TideWalkCastHandle anchor = window ? window.GetCast(kOptionRowAnchors[i]) : TideWalkCastHandle();
        TideWalkCastHandle root = rows_[i] ? rows_[i].GetCast("roomoption_button") : TideWalkCastHandle();
        if (!anchor || !root) continue;
        float pos[2] = {0, 0};
        anchor.GetWorldPositionAndScale(pos, nullptr);
        root.SetPositionAndScale(pos, nullptr);
    }
}

// Both logos of a row show the cell of its value (the row's look picks the one drawn).
void RoomOptionPopup::ShowLogos() {
    for (int32_t i = 0; i < 2; ++i) {
        if (!rows_[i]) continue;
        for (const char* logo : {"roomoption_button_logo_on", "roomoption_button_logo_off"})
            if (TideWalkCastHandle c = rows_[i].GetCast(logo)) c.SetImageCell(options_[static_cast<size_t>(i)].value);
    }
}

// The arrows stand beside the row under the cursor; on OK they are hidden.
void RoomOptionPopup::PlaceArrows() {
    const int32_t cursor = GetCursor();
    const bool onRow = cursor >= 0 && cursor < 2;
    left_.SetVisible(onRow);
    right_.SetVisible(onRow);
    if (!onRow) return;
    const TideWalkLayerHandle window = Window();
    const auto place = [&window](TideWalkLayerHandle& arrow, const char* anchorName) {
        const TideWalkCastHandle anchor = window ? window.GetCast(anchorName) : TideWalkCastHandle();
        TideWalkCastHandle root = arrow ? arrow.GetCast("null_arrow_button") : TideWalkCastHandle();
        if (!anchor || !root) return;
        float pos[2] = {0, 0};
        anchor.GetWorldPositionAndScale(pos, nullptr);
        root.SetPositionAndScale(pos, nullptr);
    };
    place(left_, kLeftArrowAnchors[cursor]);
    place(right_, kRightArrowAnchors[cursor]);
}

// A button whose motion has ended loops: "on_loop" under the cursor, "off_loop" elsewhere.
void RoomOptionPopup::LoopButtons() {
    const int32_t cursor = GetCursor();
    for (int32_t i = 0; i <= kOk; ++i) {
        const TideWalkLayerHandle b = Button(i);
        if (!b || !b.IsAnimationEnded()) continue;
        const char* loop = i == cursor ? "on_loop" : "off_loop";
        if (!PlaysMotion(b, loop)) PlayOn(b, loop);
    }
}

void RoomOptionPopup::PointerStep() {
    CommonInput& in = owner_->PopupInput();
    float fx = 0, fy = 0;
    in.GetPointerPosition(&fx, &fy);
    const int32_t area = RoomOptionPointerArea(fx / kTargetWidth, fy / kTargetHeight);
    if (area == kOptionAreaNone) return;
    const int32_t cursor = GetCursor();
    if (in.IsMouseInUse() && area <= kOk && area != cursor) {
        owner_->MovePopupCursor(area);
        SetCursor(area);
        OnCursorMove(area);
    }
    if (!in.TakeMouseClick(true)) return;
    if (area == kOk) {
        OnAction(CommonMenuTWTask::kActionDecide, kOk);
    } else if (area >= kOptionAreaArrowLeft) {
        const bool right = area >= kOptionAreaArrowRight;
        const int32_t option = area - (right ? kOptionAreaArrowRight : kOptionAreaArrowLeft);
        if (option == GetCursor()) {
            PlaySe(kRoomSeMove);
            Step(option, right);
        }
    }
}

void RoomOptionPopup::Update() {
    PopupController::Update();
    texts_.Update();
    if (!ready_ || !IsOpen() || IsInMotion() || cancelled_) return;
    PointerStep();
    if (IsOpen() && !IsInMotion()) {
        CommonInput& in = owner_->PopupInput();
        const bool right = in.IsTriggered(0, kButtonRight), left = in.IsTriggered(0, kButtonLeft);
        if (right || left) {
            PlaySe(kRoomSeMove);
            if (GetCursor() < kOk) Step(GetCursor(), right);
        }
    }
    ShowLogos();
    LoopButtons();
    PlaceArrows();
}

}  // namespace room_making

MainMenuBaseTask* CreateRoomMakingScreen(MainMenuSeq* sequencer, MessageManager*, MessageManager*) {
    return new room_making::RoomMakingScreen(sequencer);
}

}  // namespace gumo::menu::online
