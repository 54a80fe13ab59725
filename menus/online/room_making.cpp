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
// Motions ("internet/clubmake.narc", scene "clubmake"): "index_clubmake", "setting_panel",
//   "info_panel", "ok_panel", "latencyfilter_icon" "in" (waited on "info_panel": kWaitIn) and
//   "out" (waited on "info_panel": kWaitOut); "latencyfilter_icon" poses "typ_filter_on" (cast
//   "latencyfilter": cell = filter level - 1) and "typ_filter_off"; "setting_panel" "next_on"
//   (page change); rows "row0".."row4" "in", "press", "press_l", "press_r", "out"; "ok_panel"
//   "press" (waited kWaitOk); "roomoption_popup" "in"/"out".
// Leaves to: 24 (kept below) after the lobby is made, or back.
#include <algorithm>
#include <array>
#include <cinttypes>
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
// Row layers: rule rows of pages 0 and 2, people rows (page 1), tag rows (page 3).
constexpr const char* kRuleRows[kMaxRows] = {"rule_row0", "rule_row1", "rule_row2", "rule_row3", "rule_row4"};
constexpr const char* kPeopleRows[3] = {"people_row0", "people_row1", "people_row2"};
constexpr const char* kTagRows[kMaxRows] = {"tag_row0", "tag_row1", "tag_row2", "tag_row3", "tag_row4"};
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

enum WaitId : uint32_t { kWaitIn = 2, kWaitOut = 3, kWaitOk = 7 };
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

class RoomMakingScreen;

// The room option popup: option 0 (private or public room), option 1 (latency filter) and OK,
// drawn over the screen in its own scene. Up and down go round the three (the cursor links), left
// and right step the option under the cursor with wrap; decide on an option moves to OK; decide on
// OK closes with result 0, back with result 1. Every opening starts on a public room without a
// latency filter.
class RoomOptionPopup final : public PopupController {
public:
    static constexpr int32_t kOk = 2;
    RoomOptionPopup(TideWalkScenePlayer* player, RoomMakingScreen* owner);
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

private:
    void Step(int32_t option, bool right);
    void ShowValues();
    void ShowCursor(int32_t cursor);
    void PointerStep();
    TideWalkLayerHandle Window() const;

    RoomMakingScreen* owner_;
    RoomTexts texts_;
    std::array<OptionRow, 2> options_{{{0, 1, 1}, {2, 5, 2}}};
    bool ready_ = false;
    bool cancelled_ = false;
};

class RoomMakingScreen final : public RoomScreenBase, public RoomInfoRuleView {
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
        if (GetScenePlayer() != nullptr) layerLists_.AddList(GetScenePlayer(), "info_rule_panel", kInfoRules);
        ReservePopups(kPopupCount);
        for (int32_t i = 0; i < kPopupOptions; ++i) RegisterPopup(i, CreateInternetPopup(kPopupIds[i], this));
        if (GetProject() != nullptr) {
            auto* player = new TideWalkScenePlayer(this, GetProject(), "roomoption_popup");
            SetPopupDrawOrder(player);
            RegisterPopup(kPopupOptions, std::make_unique<RoomOptionPopup>(player, this));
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
        BuildPage();
        RefreshInfo();
        for (const char* l : {"index_clubmake", "setting_panel", "setting_arrow", "info_panel", "ok_panel",
                              "latencyfilter_icon"})
            Play(l, kMotionIn);
        WaitMotionByName(GetScenePlayer(), "info_panel", kWaitIn);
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
        FollowInfoAnchors();
        Step();
    }

    int32_t InfoRuleCount() const override { return infoRuleCount_; }
    TideWalkLayerHandle InfoRuleLayer(int32_t p) const override {
        return p >= 0 && p < infoRuleCount_ ? layerLists_.GetLayer("info_rule_panel", p) : TideWalkLayerHandle();
    }
    TideWalkCastHandle InfoRuleAnchor(int32_t p) const override {
        uint32_t count = 0;
        const char* const* anchors = On::GetClubRuleRowAnchors(ruleType_, On::kSelectInfo, &count);
        const TideWalkLayerHandle panel = Layer("info_panel");
        if (p < 0 || p >= infoRuleCount_ || anchors == nullptr || static_cast<uint32_t>(p) >= count || !panel)
            return TideWalkCastHandle();
        return panel.GetCast(anchors[p]);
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
    RoomTexts& Texts() { return *texts_; }
    CommonInput& PopupInput() { return Input(); }

    void OnAction(uint32_t action, int32_t) override {
        if (state_ != kEditing || !editing_) return;
        int32_t& c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        if (action == kActionDecide) {
            if (c == -1) {
                PlaySe(kRoomSeDecide);
                c = 0;
                ShowCursor();
            } else if (c == n) {
                if (okPressed_) return;
                okPressed_ = true;
                PlaySe(kRoomSeDecide);
                Play("ok_panel", kMotionPress);
                WaitMotionByName(GetScenePlayer(), "ok_panel", kWaitOk);
            } else if (page_ == 1 || page_ == 3) {
                PlaySe(kRoomSeDecide);
                chosen_[static_cast<size_t>(page_)] = c;
                Play(RowLayer(c), kMotionPress);
                BuildPage();
                RefreshInfo();
            }
        } else if (action == kActionCancel) {
            PlaySe(kRoomSeBack);
            if (c >= 0 && c < n) {
                c = -1;
                ShowCursor();
            } else {
                // The header or OK: ask first.
                OpenPopup(kPopupLeave);
                log::Info("online: room making asks before leaving");
            }
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitIn:
                SetInputLock(false);
                OpenPopup(kPopupOptions);
                log::Info("online: room making asks the room options");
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
            AttachToMenuFrame(3);
            RefreshInfo();
            ShowCursor();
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
    // The list position of rule row r of page 0 or 2.
    int32_t RulePosition(int32_t row) const {
        return On::FindClubRuleListPosition(ruleType_, page_ == 0 ? On::kSelectPlay : On::kSelectGame,
                                            static_cast<uint32_t>(row));
    }

    // The row layer of row r of the current page (null past the page's rows).
    const char* RowLayer(int32_t r) const { return RowLayerOf(page_, r); }
    static const char* RowLayerOf(int32_t page, int32_t r) {
        if (r < 0) return nullptr;
        if (page == 1) return r < 3 ? kPeopleRows[r] : nullptr;
        if (page == 3) return r < kMaxRows ? kTagRows[r] : nullptr;
        return r < kMaxRows ? kRuleRows[r] : nullptr;
    }

    void BuildPage() {
        ShowMessage("setting_panel", "page_txt", kRoomTextPages, static_cast<uint32_t>(page_));
        const std::string num = std::to_string(page_ + 1) + "/4";
        ShowText("setting_panel", "page_num", std::u16string(num.begin(), num.end()));
        for (int32_t r = 0; r < kMaxRows; ++r) {
            ShowLayer(kRuleRows[r], false);
            ShowLayer(kTagRows[r], false);
            if (r < 3) ShowLayer(kPeopleRows[r], false);
        }
        const int32_t n = RowCount();
        for (int32_t r = 0; r < n; ++r) {
            const char* layer = RowLayer(r);
            if (layer == nullptr) continue;
            ShowLayer(layer, true);
            if (page_ == 0 || page_ == 2) {
                // The item's label and value as image cells, as the information panel's.
                const int32_t p = RulePosition(r);
                if (p < 0 || p >= On::kRuleStates) continue;
                On::ClubRuleItem e{};
                On::GetClubRuleItem(&e, On::GetClubRuleList()[p].entry);
                ShowRuleItemCells(Layer(layer), e.id, On::GetClubRuleDisplayKinds()[p],
                                  states_[static_cast<size_t>(p)].value);
            } else {
                ShowMessage(layer, "label_txt", page_ == 1 ? kRoomTextPeople : kRoomTextTags,
                            static_cast<uint32_t>(page_ == 1 ? r : r + 1));
                ShowBadge(layer, "check_icon", chosen_[static_cast<size_t>(page_)] == r, kBadgeChosen);
            }
        }
        ShowCursor();
    }

    void ShowCursor() {
        const int32_t c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        for (int32_t r = 0; r < n; ++r)
            if (const char* layer = RowLayer(r)) ShowCast(layer, "row_on", r == c);
        ShowCast("setting_panel", "header_on", c == -1);
        ShowCast("ok_panel", "ok_on", c == n);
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
        // The settings' level 2..4 (0: none) is the filter 1..3 of the record.
        ShowLatencyFilter(true, latency_ >= 2 && latency_ <= 4 ? latency_ - 1 : 0);
        ShowBadge("info_panel", "key_icon", isPrivate_ != 0, kBadgeKey);
        const int32_t style = On::MapClubRuleValue(1, On::GetClubRuleStoredValueById(states_.data(), 1), 0);
        ShowBadge("info_panel", "style_icon", style != 0, kBadgeQuick);
        ShowInfoRules();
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
            TideWalkLayerHandle layer = layerLists_.GetLayer("info_rule_panel", p);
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
            TideWalkLayerHandle layer = layerLists_.GetLayer("info_rule_panel", p);
            TideWalkCastHandle hit = layer ? layer.GetCast("null_rule_panel") : TideWalkCastHandle();
            if (!anchor || !hit) continue;
            float pos[2] = {0, 0};
            anchor.GetWorldPositionAndScale(pos, nullptr);
            hit.SetPositionAndScale(pos, nullptr);
            hit.SetAlphaRecursive(anchor.GetGlobalAlpha());
        }
    }

    // The Part's pointer areas of the pages (hover moves the cursor; a click acts).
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
            ShowCursor();
        };
        const bool rulePage = page_ == 0 || page_ == 2;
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

    void ChangePage(bool right) {
        page_ = (page_ + (right ? 1 : kPages - 1)) % kPages;
        Play("setting_panel", "next_on");
        Play("setting_arrow", right ? "press_r" : "press_l");
        PlaySe(kRoomSeMove);
        BuildPage();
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
        Play(RowLayer(row), right ? "press_r" : "press_l");
        PlaySe(kRoomSeMove);
        BuildPage();
        RefreshInfo();
        return true;
    }

    void EditInput() {
        int32_t& c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        if (Input().IsRepeated(0, kButtonUp)) {
            c = c <= -1 ? n : c - 1;
            PlaySe(kRoomSeMove);
            ShowCursor();
        } else if (Input().IsRepeated(0, kButtonDown)) {
            c = c >= n ? -1 : c + 1;
            PlaySe(kRoomSeMove);
            ShowCursor();
        } else if (Input().IsRepeated(0, kButtonLeft) || Input().IsRepeated(0, kButtonRight)) {
            const bool right = Input().IsRepeated(0, kButtonRight);
            if (c == -1) {
                ChangePage(right);
            } else if ((page_ == 0 || page_ == 2) && c >= 0 && c < n) {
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
        for (const char* l : {"index_clubmake", "setting_panel", "setting_arrow", "info_panel", "ok_panel"}) Play(l, kMotionOut);
        PlayLatencyFilterOut();
        WaitMotionByName(GetScenePlayer(), "info_panel", kWaitOut);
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
    InternetMyIconTask* icons_ = nullptr;  // a child task: dies with the screen
    InternetTideWalkExt layerLists_{1};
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
enum OptionMotion : uint32_t { kOptionWaitOk = PopupController::kMotionOwn + 4 };

RoomOptionPopup::RoomOptionPopup(TideWalkScenePlayer* player, RoomMakingScreen* owner)
    : PopupController(player, &kOptionLinkTable, true), owner_(owner), texts_(owner, kPopupDrawLayer - 1) {
    texts_.LoadTable();
}

TideWalkLayerHandle RoomOptionPopup::Window() const {
    return GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(kPopupWindowLayer) : TideWalkLayerHandle();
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
    texts_.SetMessage(p, kPopupWindowLayer, "ok_txt", kRoomTextLabels, kLabelOk);
    ShowValues();
    ShowCursor(0);
}

void RoomOptionPopup::OnOpened() { ready_ = true; }

void RoomOptionPopup::OnClosed() {
    ready_ = false;
    owner_->SetOptions(options_[0].value == 0 ? 1 : 0, RoomOptionLatencyLevel(options_[1].value));
}

void RoomOptionPopup::OnMotionEnd(uint32_t kind) {
    if (kind != kOptionWaitOk) return;
    SetResult(0);
    Close();
}

bool RoomOptionPopup::OnCursorMove(int32_t cursor) {
    PlaySe(kRoomSeMove);
    ShowCursor(cursor);
    return true;
}

void RoomOptionPopup::OnAction(uint32_t action, int32_t cursor) {
    if (!ready_) return;
    if (action == CommonMenuTWTask::kActionCancel) {
        cancelled_ = true;
        PlaySe(kRoomSeBack);
        SetResult(1);
        Close();
    } else if (action == CommonMenuTWTask::kActionDecide) {
        if (cursor != kOk) {
            // Decide on an option row moves to OK.
            SetCursor(kOk);
            ShowCursor(kOk);
            return;
        }
        PlaySe(kRoomSeDecide);
        TideWalkLayerHandle w = Window();
        if (w) {
            w.PlayAnimation(w.GetAnimationId("press"), true);
            WaitForMotion(w.Get(), kOptionWaitOk);
        } else {
            OnMotionEnd(kOptionWaitOk);
        }
    }
}

void RoomOptionPopup::Step(int32_t option, bool right) {
    OptionRow& o = options_[static_cast<size_t>(option)];
    o.value = StepRoomOption(o.value, o.min, o.max, right);
    TideWalkLayerHandle w = Window();
    if (w) w.PlayAnimation(w.GetAnimationId(right ? "press_r" : "press_l"), true);
    ShowValues();
}

void RoomOptionPopup::ShowValues() {
    TideWalkScenePlayer* p = GetScenePlayer();
    texts_.SetMessage(p, kPopupWindowLayer, "opt0_txt", kRoomTextOptions, static_cast<uint32_t>(options_[0].value));
    texts_.SetMessage(p, kPopupWindowLayer, "opt1_txt", kRoomTextOptions, static_cast<uint32_t>(options_[1].value));
}

void RoomOptionPopup::ShowCursor(int32_t cursor) {
    TideWalkLayerHandle w = Window();
    ShowCastTree(w, "opt0_on", cursor == 0);
    ShowCastTree(w, "opt1_on", cursor == 1);
    ShowCastTree(w, "ok_on", cursor == kOk);
    // The arrows stand beside the option under the cursor only.
    for (int32_t r = 0; r < 2; ++r)
        for (const char* side : {"_l", "_r"}) ShowCastTree(w, ("opt" + std::to_string(r) + side).c_str(), cursor == r);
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
    if (!IsOpen() || IsInMotion()) return;
    CommonInput& in = owner_->PopupInput();
    const bool right = in.IsTriggered(0, kButtonRight), left = in.IsTriggered(0, kButtonLeft);
    if (!right && !left) return;
    PlaySe(kRoomSeMove);
    if (GetCursor() < kOk) Step(GetCursor(), right);
}

}  // namespace room_making

MainMenuBaseTask* CreateRoomMakingScreen(MainMenuSeq* sequencer, MessageManager*, MessageManager*) {
    return new room_making::RoomMakingScreen(sequencer);
}

}  // namespace gumo::menu::online
