// Room list: menu screen 19, after the room rule-type screen. The rooms of the chosen rule type
// (six tabs: all tags, or tag 1 to 5) are searched on the hub and shown five at a time; the
// highlighted room shows in the information panel (owner, people, tag, rule type, latency filter,
// key and style marks, the rule summary). The player joins the highlighted room (on to 24), makes a
// room (22), types a room number (20), refreshes, or goes back.
//
// Rules of this screen:
// - Focus is on the tab row or on the list. Left/right on the tab row change the tab (wrapping
//   0..5) and search at once; tab changes are ignored while a search runs. Down (or decide) on the
//   tab row enters the list when rooms are listed; up at the first room goes back to the tab row
//   only on a fresh press (a held up stays on the first room). Back on the list moves the focus to
//   the tab row; back on the tab row leaves.
// - After a search no row is highlighted until the player moves into the list; the information
//   panel already shows the first room. An empty search shows the notice and the panel's
//   placeholders.
// - Rooms come from other machines: every record is checked (CheckRoomRecord) before it is shown;
//   a listed lobby whose record does not decode is left out. The list holds at most 20 rooms.
// - Keys: X or R make a room; Y or L refresh (rows leave, a 30-frame pause, a new search); the left
//   shoulder or N opens the room number entry.
// - Offline, the offline error is raised every frame and nothing else happens.
//
// States: 1 built, 2 set room mode, 6 pause before a search, 7 search, 8 results, 4 close the
//   waiting popup, 5 show the results, 3 live, 9 leaving (back, make, number), 10-14 joining, 0 the
//   exit motion runs.
// Motions ("internet/club.narc", scene "club"): "index_club", "touroku_panel", "info_panel"
//   "in"/"out" ("setting_panel" waited: kWaitIn, kWaitOut); "setting_panel" "on"/"off" (tab row
//   focus), "next_on" (tab change); "arrow_lr" "in"/"out"/"press_l"/"press_r"/"loop"; "arrow_ud02"
//   "in"/"out"/"press_up"/"press_down"/"loop"; "info_panel" "on" on a new room; "latencyfilter_icon"
//   poses "typ_filter_on" (cast "latencyfilter": cell = filter level - 1) and "typ_filter_off", "in"
//   (at its end) and "out"; rows "list0".."list4" (the list's motions, list_object.h; their cast
//   "latencyfilter_icon": cell 1 for a room with a filter, else 0).
// Leaves to: 24 after a join, 22 make a room, 20 the room number (all keep this screen below), or
//   back to 21.
#include <algorithm>
#include <cinttypes>
#include <string>
#include <vector>

#include "menus/internet/internet_popup.h"
#include "menus/internet/my_icon.h"
#include "menus/online/list_object.h"
#include "menus/online/online_link.h"
#include "menus/online/online_tables.h"
#include "menus/online/room_link.h"
#include "menus/online/room_record.h"
#include "menus/online/room_screens.h"
#include "menus/online/room_ui.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/room_info.h"
#include "menus/frame/text_placement.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/core/log.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace room_list {

namespace On = Gumo::Online;

constexpr const char* kArchive = "internet/club.narc";
constexpr int32_t kRows = 5;
constexpr int32_t kMaxRooms = 20;
constexpr int32_t kTabs = 6;
constexpr int8_t kSearchDelay = 30;
constexpr const char* kRowLayers[kRows] = {"list0", "list1", "list2", "list3", "list4"};
constexpr uint8_t kKeyL = 0x26, kKeyR = 0x13, kKeyN = 0x31;
constexpr float kTargetWidth = 1920.0f, kTargetHeight = 1080.0f;

// Popup 0 the waiting logo, 2 its time-out notice.
constexpr uint32_t kPopupIds[5] = {9, 21, 15, 30, 44};

enum WaitId : uint32_t { kWaitIn = 0, kWaitOut = 1, kWaitRoom = 2 };
enum ExitKind : uint32_t { kExitNone = 0, kExitBack = 1, kExitMake = 2, kExitJoin = 3, kExitNumber = 4 };
enum State : uint32_t {
    kLeaving = 0, kBuilt = 1, kRoomMode = 2, kLive = 3, kClosePopup = 4, kShow = 5, kPause = 6, kSearch = 7,
    kResults = 8, kLeavingBack = 9, kJoinDecided = 10, kJoinStart = 12, kJoining = 13, kJoined = 14,
};

struct RoomItem {
    uint32_t lobbyIndex = 0;
    On::RoomInfo room{};
};

class RoomListScreen;

// The rows' texts: cell 0 the title (run-time glyphs, any script), cell 1 the people count, cell 2
// the room tag (a message of the room screens' table).
constexpr const char* kRowFont = "vosk/text/network/networkpop_F2Japanese.narc";
constexpr const char* kRoomTable = "vosk/text/network/clubJapanese.mtx";

class RoomRows final : public ListObject {
public:
    RoomRows(const std::vector<RoomItem>* items, TaskBase* owner) : ListObject(kRows, owner), items_(items) {
        for (int32_t r = 0; r < kRows; ++r) {
            CreateRowMessageCell(r, 1, kRowFont, nullptr);
            CreateRowMessageCell(r, 2, kRowFont, kRoomTable);
        }
    }
    bool searched = false;
    RoomListScreen* screen = nullptr;

protected:
    void UpdateRow(int32_t row) override;

private:
    const std::vector<RoomItem>* items_;
};

class RoomListScreen final : public RoomListOwnerScreen {
public:
    explicit RoomListScreen(MainMenuSeq* sequencer) : RoomListOwnerScreen(sequencer) {
        SetInputLock(true);
        listFocused_ = false;
        if (link_ != nullptr && link_->HasRankingManager()) link_->AllocateBoards();
        LoadScene(kArchive, "club");
        AddRuleSummaryLayers();
        ruleType_ = On::RoomRuleTypeFromChoice(On::GetClubRuleTypeChoice()) == 1 ? 1 : 0;
        roomView_.ruleType = ruleType_;
        auto rows = std::make_unique<RoomRows>(&items_, this);
        rows->screen = this;
        rows_ = rows.get();
        list_ = std::move(rows);
        list_->SetEmptyRowStyle(1);
        list_->SetDelegate(this, true);
        for (int32_t r = 0; r < kRows; ++r) list_->BindRow(r, Layer(kRowLayers[r]));
        list_->SetItemCount(0, false);
        ShowLayer("arrow_lr", false);
        ShowLayer("arrow_ud02", false);
        ShowLayer("list_notice", false);
        ShowLayer("latencyfilter_icon", false);
        ReservePopups(5);
        for (int32_t i = 0; i < 5; ++i) RegisterPopup(i, CreateInternetPopup(kPopupIds[i], this));
        icons_ = new InternetMyIconTask(this);
        MyIconSlotDesc slot{};
        slot.size = 2;  // "S": the height of the panel's head
        icons_->SetIconSlots(&slot, 1);
        ShowMessage("index_club", "title", kRoomTextLabels, kLabelRoomList);
        ShowMessage("touroku_panel", "hints", kRoomTextLabels, kLabelListKeys);
        ShowTab();
        ShowRoomPanel(-1);
        PlayScreenMotions(true);
        SetHintLayout(19);
        whiteBox = true;
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
    }
    ~RoomListScreen() override {
        if (link_ != nullptr && link_->HasRankingManager()) link_->FreeBoards();
    }

    void OnInputStart() override {
        state_ = kRoomMode;
        delay_ = kSearchDelay;
        OpenPopup(0);
    }

    void Update() override {
        if (!CheckOnline()) return;
        if (IsIdle() && !IsPopupOpen()) {
            if (Input().IsKeyTriggered(kKeyL)) OnAction(kActionY, 0);
            if (Input().IsKeyTriggered(kKeyR)) OnAction(kActionX, 0);
            if (Input().IsKeyTriggered(kKeyN)) OnAction(kActionLeftShoulder, 0);
        }
        if (IsIdle() && !IsPopupOpen() && state_ == kLive) PointerStep();
        list_->Update();
        CommonPopupOwnerMenuTask::Update();
        texts_->Update();
        FollowRuleAnchors();
        FollowArrows();
        Step();
    }

    // The screen reads the pointer itself (PointerStep); the base's areas stay empty.
    uint32_t HitTestPointer(int, int) override { return kHitNone; }

    // The badges of a list row (its texts are the list's cells).
    void ShowRowBadges(const char* layer, const On::RoomInfo* room) {
        ShowBadge(layer, "near_icon", room != nullptr && room->distanceClass < 2, kBadgeNear);
        ShowBadge(layer, "key_icon", room != nullptr && room->isPrivate != 0, kBadgeKey);
        ShowImageCell(layer, "latencyfilter_icon", room != nullptr && RoomLatencyLevel(*room) != 0 ? 1 : 0);
    }
    // The empty notice over row 0 (system text 26) once a search found nothing.
    void ShowEmptyNotice(bool shown) {
        if (notice_ == nullptr) {
            notice_ = new MessageManager(this, 1);
            notice_->SetFontByName("vosk/text/network/networkpop_F2Japanese.narc", 0);
            notice_->LoadMessageTable("vosk/text/system/system_textJapanese.mtx", 0);
            notice_->SetDrawLayer(kRoomDrawLayer - 1);
            notice_->ClearShadow();
            notice_->SetSpeed(0);
        }
        ShowLayer("list_notice", shown);
        if (!shown) {
            notice_->SetVisible(false);
            return;
        }
        TideWalkLayerHandle l = Layer("list_notice");
        PutMessageInCastBox(notice_, ReadCastTextValues(l ? l.GetCast("list_sysfont2") : TideWalkCastHandle()), 0,
                            kSystemTextNoResults, 0, kRoomDrawLayer - 1);
        notice_->SetVisible(true);
    }

    bool OnCursorMove(int32_t entry) override {
        const bool busy = list_->busy() || list_->IsCascadeRunning();
        switch (entry) {
            case 1:  // up
                if (!listFocused_) break;
                if (list_->top() == 0 && list_->cursor() <= 0) {
                    if (Input().IsTriggered(0, kButtonUp)) {
                        PlaySe(kRoomSeMove);
                        SetListFocus(false);
                    }
                    break;
                }
                PlaySe(kRoomSeMove);
                if (!list_->MoveCursor(ListMove::kUp)) Play("arrow_ud02", "press_up", false);
                UpdateListArrows();
                break;
            case 2:  // down
                if (!listFocused_) {
                    if (!items_.empty() && state_ == kLive && !busy) {
                        PlaySe(kRoomSeMove);
                        SetListFocus(true);
                    }
                    break;
                }
                if (list_->CanMoveCursor(ListMove::kDown)) {
                    PlaySe(kRoomSeMove);
                    if (!list_->MoveCursor(ListMove::kDown)) Play("arrow_ud02", "press_down", false);
                }
                UpdateListArrows();
                break;
            case 3:
            case 4:
                if (!listFocused_) {
                    PlaySe(kRoomSeMove);
                    ChangeTab(entry == 4);
                }
                break;
            default:
                break;
        }
        return false;
    }

    void OnAction(uint32_t action, int32_t) override {
        switch (action) {
            case kActionDecide:
                if (state_ != kLive || list_->busy() || list_->IsCascadeRunning()) break;
                if (!listFocused_) {
                    if (!items_.empty()) {
                        PlaySe(kRoomSeDecide);
                        SetListFocus(true);
                    }
                } else if (list_->PressCursorRow()) {
                    PlaySe(kRoomSeDecide);
                    SetInputLock(true);
                }
                break;
            case kActionCancel:
                if (listFocused_) {
                    PlaySe(kRoomSeBack);
                    SetListFocus(false);
                } else if (state_ == kLive || state_ == kResults || state_ == kShow) {
                    PlaySe(kRoomSeBack);
                    Leave(kExitBack);
                }
                break;
            case kActionX:
                if (IsPopupOpen() || state_ != kLive) break;
                PlaySe(kRoomSeDecide);
                Leave(kExitMake);
                break;
            case kActionLeftShoulder:
                if (IsPopupOpen() || state_ != kLive) break;
                PlaySe(kRoomSeDecide);
                Leave(kExitNumber);
                break;
            case kActionY:
                if (state_ != kLive) break;
                PlaySe(kRoomSeDecide);
                if (listFocused_) SetListFocus(false);
                delay_ = kSearchDelay;
                state_ = kPause;
                list_->Show(false);
                showPending_ = true;
                break;
            default:
                break;
        }
    }

    void OnRowDecided(int32_t) override {
        if (state_ >= kJoinStart) return;
        if (exitKind_ == kExitNone) exitKind_ = kExitJoin;
        SetInputLock(true);
        state_ = kJoinDecided;
    }

    void OnCursorMoved(int32_t item) override {
        ShowRoomPanel(item);
        Play("info_panel", "on");
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        if (id == kWaitIn) {
            enteredDone_ = true;
        } else if (id == kWaitOut) {
            switch (exitKind_) {
                case kExitMake: GoToMenu(kScreenRoomMaking, true); break;
                case kExitJoin: GoToMenu(kScreenClubMatching, true); break;
                case kExitNumber: GoToMenu(kScreenClubEntry, true); break;
                default: BackMenu(); break;
            }
        }
        return false;
    }

    void OnPopupClosed(int32_t index, uint32_t result) override {
        if (index == 0) {
            if (result == 2) {
                AttachToMenuFrame(3);
                OpenPopup(2);
            }
        } else if (index == 3) {
            state_ = kLive;
            SetInputLock(false);
        }
    }

    uint32_t state() const { return state_; }
    bool IsNoticeShown() const { return notice_ != nullptr && notice_->IsVisible(); }
    int32_t tab() const { return tab_; }

private:
    // The Part's pointer areas over the room list, by the pointer in window units.
    void PointerStep() {
        float fx = 0, fy = 0;
        Input().GetPointerPosition(&fx, &fy);
        const int32_t area = RoomListPointerArea(fx / kTargetWidth, fy / kTargetHeight);
        if (area == kRoomAreaNone) return;
        if (Input().IsMouseInUse()) {
            if (area >= 0 && area < kRows) {
                if (!listFocused_) OnAction(kActionDecide, 0);
                if (listFocused_ && list_->top() + area < list_->count() && area != list_->cursor()) {
                    PlaySe(kRoomSeMove);
                    list_->SelectRow(area, true);
                    OnCursorMoved(list_->top() + area);
                    UpdateListArrows();
                }
            } else if (area == kRoomAreaTabRow && listFocused_) {
                OnAction(kActionCancel, 0);
            }
        }
        if (!Input().TakeMouseClick(true)) return;
        switch (area) {
            case kRoomAreaDecide: OnAction(kActionDecide, 0); break;
            case kRoomAreaBack: OnAction(kActionCancel, 0); break;
            case kRoomAreaTabLeft: OnCursorMove(3); break;
            case kRoomAreaTabRight: OnCursorMove(4); break;
            case kRoomAreaTabRow: OnAction(kActionY, 0); break;
            case kRoomAreaMake: OnAction(kActionX, 0); break;
            default:
                // A click on the highlighted room decides it (the decide button in the next frame).
                if (listFocused_ && area == list_->cursor()) Input().KeepPointerDevice(kButtonA);
                break;
        }
    }

    void Step() {
        const bool busy = link_ != nullptr && link_->IsMatchingBusy();
        const bool managerBusy = link_ != nullptr && link_->IsSessionBusy();
        switch (state_) {
            case kRoomMode:
                if (managerBusy) break;
                if (rooms_ != nullptr) rooms_->SetRoomMode();
                state_ = kPause;
                break;
            case kPause:
                if (--delay_ < 0) state_ = kSearch;
                break;
            case kSearch:
                if (busy) break;
                if (rooms_ != nullptr) rooms_->SearchFreeLobbies(ruleType_, static_cast<uint32_t>(tab_));
                state_ = kResults;
                break;
            case kResults:
                if (busy || managerBusy) break;
                ReadResults();
                state_ = IsPopupOpen() ? kClosePopup : kShow;
                break;
            case kClosePopup:
                if (managerBusy || !IsPopupSettled()) break;
                if (PopupController* p = GetPopup(GetCurrentPopup())) p->Close();
                state_ = kShow;
                break;
            case kShow:
                if (!enteredDone_ || managerBusy || IsPopupOpen()) break;
                if (!firstSearchDone_) {
                    firstSearchDone_ = true;
                    AttachToMenuFrame(3);
                    SetListFocus(false);
                }
                ShowRoomPanel(items_.empty() ? -1 : 0);
                if (showPending_) {
                    list_->Show(true);
                    showPending_ = false;
                }
                list_->SetCursorShown(false, true);
                list_->RefreshRowStates();
                UpdateListArrows();
                SetInputLock(false);
                state_ = kLive;
                break;
            case kJoinDecided:
                state_ = kJoinStart;
                break;
            case kJoinStart:
                if (busy) break;
                if (const int32_t item = list_->top() + list_->cursor();
                    item >= 0 && static_cast<size_t>(item) < items_.size() && rooms_ != nullptr) {
                    log::Info("online: joining listed room %d (lobby index %u)", item, items_[static_cast<size_t>(item)].lobbyIndex);
                    rooms_->JoinLobbyAt(items_[static_cast<size_t>(item)].lobbyIndex);
                }
                state_ = kJoining;
                break;
            case kJoining:
                if (!busy) state_ = kJoined;
                break;
            case kJoined:
                PlayScreenMotions(false);
                state_ = kLeaving;
                break;
            default:
                break;
        }
    }

    void ReadResults() {
        items_.clear();
        const uint32_t found = rooms_ != nullptr ? rooms_->GetLobbyListCount() : 0;
        for (uint32_t i = 0; i < found && items_.size() < static_cast<size_t>(kMaxRooms); ++i) {
            RoomItem it;
            it.lobbyIndex = i;
            if (ReadListedRoom(i, &it.room)) items_.push_back(it);
        }
        rows_->searched = true;
        list_->SetItemCount(static_cast<int32_t>(items_.size()), false);
        list_->RedrawRows();
        ShowEmptyNotice(items_.empty());
        log::Info("online: room list (rule type %u, tab %d): %zu rooms", ruleType_, tab_, items_.size());
        for (size_t i = 0; i < items_.size(); ++i)
            log::Info("online: room %zu \"%s\" %s %s [%s]", i, Utf8OfText(RoomTitle(items_[i].room, 19)).c_str(),
                      RoomPeopleText(items_[i].room.memberCount, items_[i].room.memberLimit).c_str(),
                      RoomTagName(items_[i].room.roomTag),
                      JoinRuleLines(RoomRuleSummary(items_[i].room, false)).c_str());
    }

    void ChangeTab(bool right) {
        if (state_ == kSearch || state_ == kResults || state_ == kBuilt) return;
        tab_ = (tab_ + (right ? 1 : kTabs - 1)) % kTabs;
        ShowTab();
        Play("setting_panel", "next_on");
        Play("arrow_lr", right ? "press_r" : "press_l");
        state_ = kSearch;
        showPending_ = false;
        SetInputLock(true);
        if (listFocused_) SetListFocus(false);
    }

    void ShowTab() {
        ShowMessage("setting_panel", "tab_txt", kRoomTextTags, static_cast<uint32_t>(tab_));
        ShowMessage("setting_panel", "rule_txt", kRoomTextLabels, ruleType_ == 1 ? kLabelFever : kLabelClassic);
    }

    void SetListFocus(bool list) {
        listFocused_ = list;
        if (!list) {
            list_->SetCursorShown(false, true);
            Play("setting_panel", "on");
            Play("arrow_lr", "in");
            Play("arrow_ud02", "out", false);
        } else {
            list_->SetCursorShown(true, false);
            Play("setting_panel", "off");
            Play("arrow_lr", "out");
            list_->SelectRow(0, true);
            OnCursorMoved(list_->top() + list_->cursor());
            Play("arrow_ud02", "in", false);
            UpdateListArrows();
        }
    }

    void UpdateListArrows() {
        const int32_t item = std::max(list_->top() + list_->cursor(), 0);
        ShowCast("arrow_ud02", "arrow_up_panel", list_->top() > 0 && item > 0 && !items_.empty());
        ShowCast("arrow_ud02", "arrow_down_panel",
                 item < list_->count() - 1 && list_->top() + kRows < static_cast<int32_t>(items_.size()));
    }

    void FollowArrows() {
        for (const char* l : {"arrow_ud02", "arrow_lr"}) {
            TideWalkLayerHandle h = Layer(l);
            if (h && h.IsVisible() && h.IsAnimationEnded() && !IsPlaying(l, "out") && !IsPlaying(l, "loop"))
                Play(l, "loop");
        }
    }

    // The information panel: room `item` of the list, or the placeholders (-1, or no such room).
    void ShowRoomPanel(int32_t item) {
        const bool has = item >= 0 && static_cast<size_t>(item) < items_.size();
        On::RoomInfo r{};
        if (has) {
            r = items_[static_cast<size_t>(item)].room;
        } else {
            On::InitRoomRule(&r, static_cast<uint8_t>(ruleType_), 4);
            r.ruleType = static_cast<uint8_t>(ruleType_);
        }
        const std::u16string none = Message(kRoomTextLabels, kLabelNoValue);
        ShowText("info_panel", "owner_txt", has ? RoomTitle(r, 16) : none);
        // The owner's icon, or the player's own with no room listed.
        if (icons_ != nullptr) {
            TideWalkLayerHandle panel = Layer("info_panel");
            if (has) {
                icons_->SetIcon(panel ? panel.GetCast("dummy_playericon0") : TideWalkCastHandle(), 0, r.iconCharacter,
                                r.iconBackground, r.iconFrame);
            } else {
                icons_->SetIcon(panel ? panel.GetCast("dummy_playericon0") : TideWalkCastHandle(), 0,
                                save::GetPlayerIconCharacter(), save::GetPlayerIconBackground(),
                                save::GetPlayerIconFrame());
            }
            icons_->SetIconVisible(0, true);
        }
        // Image cells: the rule type; the member limit - 2 (3: no room); the tag 0..4 (5: no room).
        ShowImageCell("info_panel", "info_panel_ingame_mode_txt", ruleType_ == 1 ? 1 : 0);
        const bool people = has && r.memberLimit >= 2 && r.memberLimit <= 4;
        ShowImageCell("info_panel", "info_panel_people_txt", people ? r.memberLimit - 2 : 3);
        const bool tag = has && r.roomTag >= 1 && r.roomTag <= 5;
        ShowImageCell("info_panel", "info_panel_roomtag_txt", tag ? r.roomTag - 1 : 5);
        ShowLatencyFilter(has, RoomLatencyLevel(r));
        ShowBadge("info_panel", "key_icon", has && r.isPrivate != 0, kBadgeKey);
        ShowBadge("info_panel", "style_icon", has && On::MapClubRuleValue(1, r.ruleValues[0], 0) != 0, kBadgeQuick);
        ShowRoomRules(r, ruleType_, !has);
    }

    void PlayScreenMotions(bool in) {
        const char* m = in ? kMotionIn : kMotionOut;
        for (const char* l : {"index_club", "touroku_panel", "info_panel", "setting_panel"}) Play(l, m);
        if (!in) {
            Play("arrow_ud02", "out");
            Play("arrow_lr", "out");
            PlayLatencyFilterOut();
            list_->Show(false);
        }
        WaitMotionByName(GetScenePlayer(), "setting_panel", in ? kWaitIn : kWaitOut);
    }

    void Leave(uint32_t kind) {
        if (exitKind_ == kExitNone) exitKind_ = kind;
        state_ = kLeavingBack;
        SetInputLock(true);
        PlayScreenMotions(false);
    }

    MessageManager* notice_ = nullptr;  // a task under the screen
    InternetMyIconTask* icons_ = nullptr;  // a child task: dies with the screen
    RoomRows* rows_ = nullptr;  // the list (list_), as the room rows
    std::vector<RoomItem> items_;
    uint32_t ruleType_ = 0;
    int32_t tab_ = 0;
    uint32_t state_ = kBuilt;
    uint32_t exitKind_ = kExitNone;
    int8_t delay_ = 0;
    bool showPending_ = false;
    bool enteredDone_ = false;
    bool firstSearchDone_ = false;
};

void RoomRows::UpdateRow(int32_t row) {
    if (row < 0 || row >= kRows) return;
    const int32_t item = top() + row;
    const bool has = item >= 0 && item < count() && static_cast<size_t>(item) < items_->size();
    const On::RoomInfo* room = has ? &(*items_)[static_cast<size_t>(item)].room : nullptr;
    if (screen != nullptr) screen->ShowRowBadges(kRowLayers[row], room);
    if (room == nullptr) {
        for (int32_t c = 0; c < 3; ++c) ClearRowCell(row, c);
        return;
    }
    SetRowString(RoomTitle(*room, 19).c_str(), row, 0, "list_sysfont0");
    const std::string people = RoomPeopleText(room->memberCount, room->memberLimit);
    SetRowString(std::u16string(people.begin(), people.end()).c_str(), row, 1, "list_sysfont1");
    if (room->roomTag > 0) {
        SetRowMessage(kRoomTextTags, room->roomTag, row, 2, "tag_txt");
    } else {
        ClearRowCell(row, 2);
    }
}

}  // namespace room_list

MainMenuBaseTask* CreateRoomListScreen(MainMenuSeq* sequencer, MessageManager*, MessageManager*) {
    return new room_list::RoomListScreen(sequencer);
}

}  // namespace gumo::menu::online
