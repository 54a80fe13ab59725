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
//   "info_panel", "ok_panel" "in" (waited on "info_panel": kWaitIn) and "out" (waited on
//   "info_panel": kWaitOut); "setting_panel" "next_on" (page change); rows "row0".."row4" "in",
//   "press", "press_l", "press_r", "out"; "ok_panel" "press" (waited kWaitOk); "roomoption_popup"
//   "in"/"out".
// Leaves to: 24 (kept below) after the lobby is made, or back.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <string>

#include "menus/internet/internet_popup.h"
#include "menus/frame/popup.h"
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
constexpr int32_t kRuleLines = 8;
constexpr const char* kRowLayers[kMaxRows] = {"row0", "row1", "row2", "row3", "row4"};
constexpr const char* kPageNames[kPages] = {"Play rules", "Players", "Game rules", "Room tag"};
constexpr MenuCursorLink kLinks[] = {{"none", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
// Popup 0: the waiting logo while the lobby is made; 1: its time-out notice.
constexpr uint32_t kPopupIds[2] = {9, 16};
enum PopupIndex : int32_t { kPopupWaiting = 0, kPopupTimeout = 1 };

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

class RoomMakingScreen final : public RoomScreenBase {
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
        ReservePopups(2);
        for (int32_t i = 0; i < 2; ++i) RegisterPopup(i, CreateInternetPopup(kPopupIds[i], this));
        On::ResetClubRuleSettings(ruleType_, true);
        On::InitClubRuleStates(states_.data());
        cursor_.fill(-1);
        chosen_ = {0, 2, 0, 0};
        if (On::HasSavedRoomSettings() != 0) Restore();
        ShowLayer("roomoption_popup", false);
        BuildPage();
        RefreshInfo();
        for (const char* l : {"index_clubmake", "setting_panel", "info_panel", "ok_panel"}) Play(l, kMotionIn);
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
        if (IsIdle() && !IsPopupOpen()) {
            if (optionOpen_) {
                OptionInput();
            } else if (state_ == kEditing) {
                EditInput();
            }
        }
        CommonPopupOwnerMenuTask::Update();
        Step();
    }

    // The pointer: a hover moves the cursor (popup rows and OK, page header, rows, OK panel), a
    // click on the cursor's item decides it.
    uint32_t HitTestPointer(int x, int y) override {
        if (state_ != kEditing) return kHitNone;
        const bool hover = Input().IsMouseInUse();
        if (optionOpen_) {
            int32_t at = -1;
            if (x >= 530 && x <= 1390 && y >= 402 && y <= 498) at = 0;
            if (x >= 530 && x <= 1390 && y >= 522 && y <= 618) at = 1;
            if (x >= 810 && x <= 1110 && y >= 685 && y <= 775) at = 2;
            if (at < 0) return kHitNone;
            if (hover && at != optionCursor_) {
                optionCursor_ = at;
                PlaySe(kRoomSeMove);
                ShowOptions();
                return kHitNone;
            }
            return at == 2 ? kHitDecide : kHitNone;
        }
        if (x < 80 || x > 880) return kHitNone;
        const int32_t n = RowCount();
        int32_t at = -2;
        if (y >= 205 && y <= 295) at = -1;
        for (int32_t r = 0; r < n; ++r)
            if (y >= 330 + 96 * r && y <= 410 + 96 * r) at = r;
        if (y >= 835 && y <= 925) at = n;
        if (at == -2) return kHitNone;
        int32_t& c = cursor_[static_cast<size_t>(page_)];
        if (hover && at != c) {
            c = at;
            PlaySe(kRoomSeMove);
            ShowCursor();
            return kHitNone;
        }
        return at == n || ((page_ == 1 || page_ == 3) && at >= 0) ? kHitDecide : kHitNone;
    }

    void OnAction(uint32_t action, int32_t) override {
        if (optionOpen_) {
            OptionAction(action);
            return;
        }
        if (state_ != kEditing) return;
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
                Play(kRowLayers[c], kMotionPress);
                BuildPage();
                RefreshInfo();
            }
        } else if (action == kActionCancel) {
            PlaySe(kRoomSeBack);
            if (c >= 0 && c < n) {
                c = -1;
                ShowCursor();
            } else {
                Close(kNextBack);
            }
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitIn:
                OpenOptionPopup();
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
        if (index == kPopupWaiting) {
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
    bool optionOpen() const { return optionOpen_; }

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

    void BuildPage() {
        SetText("setting_panel", "page_txt", kPageNames[page_]);
        SetText("setting_panel", "page_num", std::to_string(page_ + 1) + "/4");
        const int32_t n = RowCount();
        for (int32_t r = 0; r < kMaxRows; ++r) {
            const bool used = r < n;
            ShowLayer(kRowLayers[r], used);
            if (!used) continue;
            std::string label, value;
            bool check = false, arrows = false;
            if (page_ == 0 || page_ == 2) {
                const int32_t p = RulePosition(r);
                On::ClubRuleItem e{};
                if (p >= 0) On::GetClubRuleItem(&e, On::GetClubRuleList()[p].entry);
                label = RuleItemLabel(e.id);
                value = p >= 0 ? RuleValueText(e.id, static_cast<uint32_t>(e.kind), states_[static_cast<size_t>(p)].value) : "";
                arrows = true;
            } else if (page_ == 1) {
                label = std::to_string(r + 2) + " players";
                check = chosen_[1] == r;
            } else {
                label = RoomTagName(static_cast<uint32_t>(r + 1));
                check = chosen_[3] == r;
            }
            SetText(kRowLayers[r], "label_txt", label);
            SetText(kRowLayers[r], "value_txt", value);
            ShowCast(kRowLayers[r], "check_icon", check);
            ShowCast(kRowLayers[r], "arrow_l", arrows);
            ShowCast(kRowLayers[r], "arrow_r", arrows);
        }
        ShowCursor();
    }

    void ShowCursor() {
        const int32_t c = cursor_[static_cast<size_t>(page_)];
        const int32_t n = RowCount();
        for (int32_t r = 0; r < kMaxRows; ++r) ShowCast(kRowLayers[r], "row_on", r == c);
        ShowCast("setting_panel", "header_on", c == -1);
        ShowCast("ok_panel", "ok_on", c == n);
    }

    void RefreshInfo() {
        SetText("info_panel", "owner_txt", Ascii(ownerName_));
        SetText("info_panel", "mode_txt", RoomRuleTypeName(ruleType_));
        SetText("info_panel", "people_txt", std::to_string(chosen_[1] + 2) + " players");
        SetText("info_panel", "tag_txt", RoomTagName(static_cast<uint32_t>(chosen_[3] + 1)));
        const uint32_t level = RoomOptionLatencyLevel(options_[1].value);
        SetText("info_panel", "latency_txt", level == 0 ? "Any signal" : "Signal " + std::to_string(level) + "+");
        ShowCast("info_panel", "key_icon", options_[0].value == 0);
        const int32_t style = On::MapClubRuleValue(1, On::GetClubRuleStoredValueById(states_.data(), 1), 0);
        ShowCast("info_panel", "style_icon", style != 0);
        const std::vector<RuleLine> lines = RuleSummaryLines(states_.data(), false);
        for (int32_t i = 0; i < kRuleLines; ++i) {
            const std::string label = "rule_label" + std::to_string(i), value = "rule_value" + std::to_string(i);
            const bool used = static_cast<size_t>(i) < lines.size();
            SetText("info_panel", label.c_str(), used ? lines[static_cast<size_t>(i)].label : "");
            SetText("info_panel", value.c_str(), used ? lines[static_cast<size_t>(i)].value : "");
        }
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
                page_ = (page_ + (right ? 1 : kPages - 1)) % kPages;
                Play("setting_panel", "next_on");
                PlaySe(kRoomSeMove);
                BuildPage();
            } else if ((page_ == 0 || page_ == 2) && c >= 0 && c < n) {
                const bool fresh = Input().IsTriggered(0, right ? kButtonRight : kButtonLeft);
                const int32_t p = RulePosition(c);
                if (p < 0) return;
                const int32_t before = states_[static_cast<size_t>(p)].value;
                On::ClubRuleItem entryBefore{};
                On::GetClubRuleItem(&entryBefore, On::GetClubRuleList()[p].entry);
                const On::RuleStep step = On::StepClubRuleValue(states_.data(), p, right, fresh);
                On::ClubRuleItem entryAfter{};
                On::GetClubRuleItem(&entryAfter, On::GetClubRuleList()[p].entry);
                if (step == On::RuleStep::kAtEnd && before == states_[static_cast<size_t>(p)].value &&
                    entryBefore.next == entryAfter.next && entryBefore.min == entryAfter.min)
                    return;
                Play(kRowLayers[c], right ? "press_r" : "press_l");
                PlaySe(kRoomSeMove);
                BuildPage();
                RefreshInfo();
            }
        }
    }

    // ---- the option popup ----
    void OpenOptionPopup() {
        optionOpen_ = true;
        optionCursor_ = 0;
        options_[0] = {0, 1, 1};
        options_[1] = {2, 5, 2};
        Play("roomoption_popup", kMotionIn);
        ShowOptions();
        SetInputLock(false);
    }
    void ShowOptions() {
        static constexpr const char* kValues[6] = {"Private room", "Public room", "Any signal", "Signal 2+", "Signal 3+",
                                                   "Signal 4+"};
        SetText("roomoption_popup", "opt0_txt", kValues[options_[0].value]);
        SetText("roomoption_popup", "opt1_txt", kValues[options_[1].value]);
        ShowCast("roomoption_popup", "opt0_on", optionCursor_ == 0);
        ShowCast("roomoption_popup", "opt1_on", optionCursor_ == 1);
        ShowCast("roomoption_popup", "ok_on", optionCursor_ == 2);
    }
    void OptionInput() {
        if (Input().IsRepeated(0, kButtonUp)) {
            optionCursor_ = (optionCursor_ + 2) % 3;
            PlaySe(kRoomSeMove);
        } else if (Input().IsRepeated(0, kButtonDown)) {
            optionCursor_ = (optionCursor_ + 1) % 3;
            PlaySe(kRoomSeMove);
        } else if (Input().IsTriggered(0, kButtonLeft) || Input().IsTriggered(0, kButtonRight)) {
            PlaySe(kRoomSeMove);
            if (optionCursor_ < 2) {
                OptionRow& o = options_[static_cast<size_t>(optionCursor_)];
                o.value = StepRoomOption(o.value, o.min, o.max, Input().IsTriggered(0, kButtonRight));
            }
        }
        ShowOptions();
    }
    void OptionAction(uint32_t action) {
        if (action == kActionCancel) {
            PlaySe(kRoomSeBack);
            optionOpen_ = false;
            Play("roomoption_popup", kMotionOut);
            Close(kNextBack);
        } else if (action == kActionDecide) {
            if (optionCursor_ < 2) {
                optionCursor_ = 2;
                ShowOptions();
                return;
            }
            PlaySe(kRoomSeDecide);
            optionOpen_ = false;
            isPrivate_ = options_[0].value == 0 ? 1 : 0;
            latency_ = RoomOptionLatencyLevel(options_[1].value);
            Play("roomoption_popup", kMotionOut);
            AttachToMenuFrame(3);
            RefreshInfo();
            ShowCursor();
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
        for (const char* l : {"index_clubmake", "setting_panel", "info_panel", "ok_panel"}) Play(l, kMotionOut);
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

    static std::string Ascii(const std::u16string& s) {
        std::string out;
        for (char16_t c : s) out.push_back(c >= 0x20 && c < 0x7F && c != '#' ? static_cast<char>(c) : '?');
        return out;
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
    bool optionOpen_ = false;
    int32_t optionCursor_ = 0;
    std::array<OptionRow, 2> options_{{{0, 1, 1}, {2, 5, 2}}};
    uint8_t isPrivate_ = 0;
    uint32_t latency_ = 0;
};

}  // namespace room_making

MainMenuBaseTask* CreateRoomMakingScreen(MainMenuSeq* sequencer, MessageManager*, MessageManager*) {
    return new room_making::RoomMakingScreen(sequencer);
}

}  // namespace gumo::menu::online
