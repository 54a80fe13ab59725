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
// - Input is off under the waiting logo of the first search (on again once it closes, also by its
//   own time-out) and while leaving or joining. A tab change or a refresh keeps it on: back and
//   make-a-room answer while that search runs.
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
// Motions ("internet/club.narc", scene "club"):
//   "setting_panel" (the tab row, tab t): entering, the poses "loop_off" + t and "in_set", then
//     "in" (waited: kWaitIn); "on" + t with the focus on the tab row, "off" + t in the list,
//     "next_on" + t on a tab change; "out" (waited: kWaitOut)
//   "info_panel": "in_gumo2" / "in_fever" (by rule type) entering, "on_gumo2" / "on_fever" on a
//     room under the cursor (waited: kWaitRoom), "out"
//   "roomkey_icon": "in_key" (a private room) or "in_no_key", at their end; leaving "out_key" or
//     "out_no_key"; "style_icon" (shown for a quick drop room): "in_gumo", leaving "out_gumo"
//   "latencyfilter_icon": poses "typ_filter_on" (cast "latencyfilter": cell = filter level - 1)
//     and "typ_filter_off", "in" (at its end), "out"
//   "index_club", "touroku_panel": "in", "out"; "arrow_lr" "in"/"out"/"press_l"/"press_r"/"loop";
//     "arrow_ud02" "in"/"out"/"press_up"/"press_down"/"loop"
//   rows: five copies of "list" (the list's motions, list_object.h), their root "null_list_offset"
//     on the anchors "pos_list0".."pos_list4" of "list_offset"; image cells: "roomtag_txt" the tag,
//     "near_icon" 1 for a room near the player, "key_icon" 1 for a private room,
//     "latencyfilter_icon" 1 for a room with a filter (0: nothing shown).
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
#include "menus/online/window_icon.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/room_info.h"
#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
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
constexpr const char* kRowLayer = "list";
constexpr const char* kRowAnchors[kRows] = {"pos_list0", "pos_list1", "pos_list2", "pos_list3", "pos_list4"};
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

// The rows' texts: cell 0 the title (run-time glyphs, any script), cell 1 the people count.
constexpr const char* kRowFont = "vosk/text/network/networkpop_F2Japanese.narc";

class RoomRows final : public ListObject {
public:
    RoomRows(const std::vector<RoomItem>* items, TaskBase* owner) : ListObject(kRows, owner), items_(items) {
        for (int32_t r = 0; r < kRows; ++r) CreateRowMessageCell(r, 1, kRowFont, nullptr);
    }
    bool searched = false;

protected:
    void UpdateRow(int32_t row) override;

private:
    const std::vector<RoomItem>* items_;
};

class RoomListScreen final : public RoomListOwnerScreen, public RoomListView {
public:
    explicit RoomListScreen(MainMenuSeq* sequencer) : RoomListOwnerScreen(sequencer) {
        SetInputLock(true);
        listFocused_ = false;
        if (link_ != nullptr && link_->HasRankingManager()) link_->AllocateBoards(OnlineMenuLink::kSixtyFourBoards);
        LoadScene(kArchive, "club");
        AddRuleSummaryLayers();
        ruleType_ = On::RoomRuleTypeFromChoice(On::GetClubRuleTypeChoice()) == 1 ? 1 : 0;
        roomView_.ruleType = ruleType_;
        auto rows = std::make_unique<RoomRows>(&items_, this);
        rows_ = rows.get();
        list_ = std::move(rows);
        list_->SetEmptyRowStyle(1);
        list_->SetDelegate(this, true);
        // Row r is copy r of "list", its root standing on the anchor "pos_list" + r.
        if (GetScenePlayer() != nullptr) layerLists_->AddList(GetScenePlayer(), kRowLayer, kRows);
        const TideWalkLayerHandle offsets = Layer("list_offset");
        for (int32_t r = 0; r < kRows; ++r) {
            const TideWalkLayerHandle row = layerLists_->GetLayer(kRowLayer, r);
            list_->BindRow(r, row, row ? row.GetCast("null_list_offset") : TideWalkCastHandle(),
                           offsets ? offsets.GetCast(kRowAnchors[r]) : TideWalkCastHandle());
        }
        list_->SetItemCount(0, false);
        ShowLayer("arrow_lr", false);
        ShowLayer("arrow_ud02", false);
        ShowLayer("list_notice", false);
        ShowLayer("latencyfilter_icon", false);
        ShowLayer("style_icon", false);
        ReservePopups(5);
        for (int32_t i = 0; i < 5; ++i) RegisterPopup(i, CreateInternetPopup(kPopupIds[i], this));
        // The owner's icon in the largest size, its parts in place of the project's stand-ins.
        ownerIcon_.Bind(GetProject(), GetScenePlayer(), Layer("info_panel"));
        ownerIcon_.Hide();
        icons_ = new InternetMyIconTask(this);
        const MyIconSlotDesc slot = ownerIcon_.Slot();
        icons_->SetIconSlots(&slot, 1);
        ShowMessage("index_club", "title", kRoomTextLabels, kLabelRoomList);
        ShowMessage("touroku_panel", "hints", kRoomTextLabels, kLabelListKeys);
        ShowRoomPanel(-1);
        ShowLayer("roomkey_icon", false);  // no key mark until a search has described a room
        PlayScreenMotions(true);
        SetHintLayout(19);
        whiteBox = true;
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
    }
    ~RoomListScreen() override {
        ownerIcon_.Release();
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
        if (IsIdle() && !IsPopupOpen()) PointerStep();
        list_->Update();
        CommonPopupOwnerMenuTask::Update();
        texts_->Update();
        FollowRuleAnchors();
        FollowArrows();
        Step();
    }

    // The screen reads the pointer itself (PointerStep); the base's areas stay empty.
    uint32_t HitTestPointer(int, int) override { return kHitNone; }

    // The marks of a list row (its texts are the list's cells): the tag's word, the near, key and
    // latency filter marks (cell 1 shown, 0 nothing).
    static void ShowRowMarks(const TideWalkLayerHandle& layer, const On::RoomInfo* room) {
        if (!layer) return;
        const bool tagged = room != nullptr && room->roomTag >= 1 && room->roomTag <= 5;
        if (TideWalkCastHandle tag = layer.GetCast("roomtag_txt")) {
            tag.SetVisible(tagged);
            if (tagged) tag.SetImageCell(room->roomTag - 1);
        }
        const auto cell = [&layer](const char* cast, bool shown) {
            if (TideWalkCastHandle c = layer.GetCast(cast)) c.SetImageCell(shown ? 1 : 0);
        };
        cell("near_icon", room != nullptr && room->distanceClass < 2);
        cell("key_icon", room != nullptr && room->isPrivate != 0);
        cell("latencyfilter_icon", room != nullptr && RoomLatencyLevel(*room) != 0);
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
        // While input is off (the first search under the waiting logo, leaving, joining) the
        // screen takes no action; otherwise back and make-a-room answer even while a search runs.
        if (IsInputLocked()) return;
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
                } else {
                    PlaySe(kRoomSeBack);
                    Leave(kExitBack);
                }
                break;
            case kActionX:
                if (IsPopupOpen()) break;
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
        if (!ShowRoomPanel(item)) return;
        Play("info_panel", On::GetClubRuleOnMotion(ruleType_));
        WaitMotionByName(GetScenePlayer(), "info_panel", kWaitRoom);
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
            SetInputLock(false);
            if (result == 2) {
                AttachToMenuFrame(3);
                OpenPopup(2);
            }
        } else if (index == 3) {
            state_ = kLive;
            SetInputLock(false);
        }
    }

    TideWalkLayerHandle ListRowLayer(int32_t r) const override {
        return r >= 0 && r < kRows ? layerLists_->GetLayer(kRowLayer, r) : TideWalkLayerHandle();
    }
    TideWalkCastHandle ListRowAnchor(int32_t r) const override {
        const TideWalkLayerHandle offsets = Layer("list_offset");
        return r >= 0 && r < kRows && offsets ? offsets.GetCast(kRowAnchors[r]) : TideWalkCastHandle();
    }

    uint32_t state() const { return state_; }
    bool IsNoticeShown() const { return notice_ != nullptr && notice_->IsVisible(); }
    int32_t tab() const { return tab_; }

private:
    // The pointer areas over the room list, by the pointer in window units.
    void PointerStep() {
        float fx = 0, fy = 0;
        Input().GetPointerPosition(&fx, &fy);
        int32_t area = RoomListPointerArea(fx / kTargetWidth, fy / kTargetHeight);
        // The make-a-room hint answers over all of its glyph and label, not only the area's middle.
        if (IsPointerOnFooterHint(Input(), MainMenuSeq::GetMenuFrame(), kFooterHintMakeRoom)) area = kRoomAreaMake;
        if (area == kRoomAreaNone) return;
        if (Input().IsMouseInUse()) {
            if (area >= 0 && area < kRows) {
                if (!listFocused_) OnAction(kActionDecide, 0);
                if (listFocused_ && list_->top() + area < list_->count() && area != list_->cursor()) {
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
                if (items_.empty()) {
                    ShowRoomPanel(-1);
                } else {
                    OnCursorMoved(0);
                }
                if (showPending_) {
                    list_->Show(true);
                    showPending_ = false;
                }
                list_->SetCursorShown(false, true);
                list_->RefreshRowStates();
                UpdateListArrows();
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
        list_->AlignRowsToAnchors();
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
        Play("setting_panel", TabMotion("next_on").c_str());
        Play("arrow_lr", right ? "press_r" : "press_l");
        state_ = kSearch;
        showPending_ = false;
        if (listFocused_) SetListFocus(false);
    }

    // The tab row's motion of a kind for the current tab ("on" -> "on3" on tab 3).
    std::string TabMotion(const char* kind) const { return kind + std::to_string(tab_); }

    void SetListFocus(bool list) {
        listFocused_ = list;
        if (!list) {
            list_->SetCursorShown(false, true);
            Play("setting_panel", TabMotion("on").c_str());
            Play("arrow_lr", "in");
            Play("arrow_ud02", "out", false);
        } else {
            list_->SetCursorShown(true, false);
            Play("setting_panel", TabMotion("off").c_str());
            Play("arrow_lr", "out");
            list_->SelectRow(0, true);
            OnCursorMoved(list_->top() + list_->cursor());
            Play("arrow_ud02", "in", false);
            UpdateListArrows();
        }
    }

    void UpdateListArrows() {
        const int32_t item = std::max(list_->top() + list_->cursor(), 0);
        const bool up = list_->top() > 0 && item > 0 && !items_.empty();
        const bool down = item < list_->count() - 1 && list_->top() + kRows < static_cast<int32_t>(items_.size());
        for (const char* cast : {"arrow_up_shadow", "arrow_up_panel"}) ShowCast("arrow_ud02", cast, up);
        for (const char* cast : {"arrow_down_shadow", "arrow_down_panel"}) ShowCast("arrow_ud02", cast, down);
    }

    void FollowArrows() {
        for (const char* l : {"arrow_ud02", "arrow_lr"}) {
            TideWalkLayerHandle h = Layer(l);
            if (h && h.IsVisible() && h.IsAnimationEnded() && !IsPlaying(l, "out") && !IsPlaying(l, "loop"))
                Play(l, "loop");
        }
    }

    // The information panel: room `item` of the list, or the placeholders (-1, or no such room);
    // true when it shows a room.
    bool ShowRoomPanel(int32_t item) {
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
            if (has) {
                icons_->SetMainIcon(r.iconCharacter, r.iconBackground, r.iconFrame);
            } else {
                icons_->SetMainIcon(save::GetPlayerIconCharacter(), save::GetPlayerIconBackground(),
                                    save::GetPlayerIconFrame());
            }
            ownerIcon_.Show(*icons_);
        }
        // Image cells: the rule type; the member limit - 2 (3: no room); the tag 0..4 (5: no room).
        ShowImageCell("info_panel", "info_panel_ingame_mode_txt", ruleType_ == 1 ? 1 : 0);
        const bool people = has && r.memberLimit >= 2 && r.memberLimit <= 4;
        ShowImageCell("info_panel", "info_panel_people_txt", people ? r.memberLimit - 2 : 3);
        const bool tag = has && r.roomTag >= 1 && r.roomTag <= 5;
        ShowImageCell("info_panel", "info_panel_roomtag_txt", tag ? r.roomTag - 1 : 5);
        ShowLatencyFilter(has, RoomLatencyLevel(r));
        // The key of a private room, at once; the style mark of a quick drop room comes in.
        ShowLayer("roomkey_icon", true);
        Play("roomkey_icon", has && r.isPrivate != 0 ? "in_key" : "in_no_key");
        JumpToEnd("roomkey_icon");
        const bool style = has && On::MapClubRuleValue(1, r.ruleValues[0], 0) != 0;
        ShowLayer("style_icon", style);
        if (style) Play("style_icon", "in_gumo");
        ShowRoomRules(r, ruleType_, !has);
        return has;
    }

    void PlayScreenMotions(bool in) {
        const char* m = in ? kMotionIn : kMotionOut;
        if (in) {
            // The tab row takes the tab's pose and the entering pose, then comes in.
            Pose("setting_panel", TabMotion("loop_off").c_str());
            Pose("setting_panel", "in_set");
            Play("info_panel", On::GetClubRuleInMotion(ruleType_));
        } else {
            Play("info_panel", kMotionOut);
            PlayLatencyFilterOut();
            Play("roomkey_icon", IsPlaying("roomkey_icon", "in_key") ? "out_key" : "out_no_key");
            PlayIfShown("style_icon", "out_gumo");
        }
        for (const char* l : {"index_club", "touroku_panel"}) Play(l, m);
        PlayIfShown("arrow_ud02", kMotionOut, false);
        for (const char* l : {"arrow_lr", "setting_panel"}) Play(l, m);
        WaitMotionByName(GetScenePlayer(), "setting_panel", in ? kWaitIn : kWaitOut);
        list_->Show(in);
    }

    void Leave(uint32_t kind) {
        if (exitKind_ == kExitNone) exitKind_ = kind;
        state_ = kLeavingBack;
        SetInputLock(true);
        PlayScreenMotions(false);
    }

    MessageManager* notice_ = nullptr;  // a task under the screen
    InternetMyIconTask* icons_ = nullptr;  // a child task: dies with the screen
    WindowIcon ownerIcon_{WindowIcon::kRoomOwner};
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
    RoomListScreen::ShowRowMarks(RowLayer(row), room);
    if (room == nullptr) {
        for (int32_t c = 0; c < 2; ++c) ClearRowCell(row, c);
        return;
    }
    SetRowString(RoomTitle(*room, 19).c_str(), row, 0, "list_sysfont0");
    const std::string people = RoomPeopleText(room->memberCount, room->memberLimit);
    SetRowString(std::u16string(people.begin(), people.end()).c_str(), row, 1, "list_sysfont1");
}

}  // namespace room_list

MainMenuBaseTask* CreateRoomListScreen(MainMenuSeq* sequencer, MessageManager*, MessageManager*) {
    return new room_list::RoomListScreen(sequencer);
}

}  // namespace gumo::menu::online
