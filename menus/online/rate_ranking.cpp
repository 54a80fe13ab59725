// Rate ranking (InternetRateRankingTask): menu screen 32, opened from the league entry. The league's
// rate boards in up to four tabs (0 the national top, 1 national around the player, 2 the top of
// the player's hometown area, 3 the area around the player); a player without a valid hometown
// gets tabs 0 and 1 only. Every board of the tabs is downloaded in turn behind a waiting logo,
// then five rows show at a time with a cursor; the player window shows the row under the cursor.
//
// Rules of this screen:
// - Boards come from other players: row counts are cut to the board's rows and the list's capacity,
//   the own index is used only inside the rows, names arrive terminated and are cut to 16
//   characters and an ellipsis, characters outside 0..23 show as 0, unknown hometowns and ranks
//   read "none".
// - Loading: the waiting logo stays up at least 61 frames; no ranking manager, or more than 3600
//   frames, gives notice 14, whose closing leaves; a failed board gives notice 38 and the later
//   boards are not requested.
// - Focus: the tab bar (left and right change the tab, down enters a list with rows, back leaves)
//   or the list (up and down move the cursor and scroll by one, up on the first row returns to
//   the tab bar, back returns to the tab bar, the extra button opens the row's profile).
// - Decide on the tab bar plays the tab's "press" and moves the focus to the list when it ends.
// - Each focus, cursor and tab change holds input until its motion has ended: the cursor row's
//   ("on", or "loop_off", which counts as ended) or the tab bar's ("on*" entering it, "next_on*"
//   on a tab change).
// - Rows: hidden until every board is read, then they come in one after another (each once the row
//   before has passed frame 2), and input is released once all five have started; they go out the
//   same way when the screen leaves. While the saving icon shows, the cascade waits and the rows'
//   icons are not set.
// - Pointer (idle, no popup, no board request running, loading over): hovering a row moves the
//   focus to the list and the cursor onto the row, hovering the tab bar moves the focus back; a
//   click on the tab arrows changes the tab, on the list arrows scrolls past the visible rows, on
//   the footer's hints acts as back, decide or the profile button (2048, also the P key). A click
//   anywhere else does nothing.
// - The store going offline raises the offline error every frame.
// - Each tab read is logged with its rows' names ("online: rate ranking tab T: N rows: ...").
//
// States: the base's 2 -> 4 -> 7 -> 0; load states 1 idle, 2 start, 4 request, 3 wait, 5 next,
//   6 done (61 frames at least), 0 failed.
// Motions ("internet/rateranking.narc", scene "rateranking", draw layer 80): "message_window",
//   "player_window", "setting_panel", "touroku_panel", "index_rateranking" "in"/"out" (all ended:
//   id 0 / id 1); "setting_panel" "on0".."on3", "on_no_syussin0/1", "off*", "next_on*", "press*";
//   "setting_arrow" "in", "loop", "off", "press_l", "press_r"; "arrow_ud02" "in", "loop",
//   "press_up", "press_down"; row copies of "list": "in_on", "in_off", "in_no_data", "out_on",
//   "out_off", "out_no_data", "on", "loop_on", "loop_off", "loop_no_data"; "league_comp" "in"
//   (standing at its end while the panels come in), "loop", "out".
// Leaves to: back (the league entry).
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/internet/my_icon.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "menus/online/online_tables.h"
#include "menus/online/pointer_areas.h"
#include "menus/online/window_icon.h"
#include "src/game/online/online_records.h"
#include "src/game/rules/player/rule_block.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/core/text.h"
#include "src/system/file/localize.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace {

namespace On = Gumo::Online;

int g_testMonth = 0, g_testDay = 0;  // a fixed date for the guide line (tests), 0 for today's

constexpr const char* kArchive = "internet/rateranking.narc";
constexpr const char* kScene = "rateranking";
constexpr const char* kPopTable = "vosk/text/network/networkpopJapanese.mtx";
constexpr const char* kNetTable = "vosk/text/network/networkJapanese.mtx";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 20;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
constexpr int32_t kLoadLimit = 3600;
constexpr int32_t kLoadMinimum = 60;
constexpr uint32_t kGuideMessage = 11;
constexpr const char* kPanels[] = {"message_window", "player_window", "setting_panel", "touroku_panel",
                                   "index_rateranking"};
constexpr MenuCursorLink kLinks[] = {
    {"home", 1, 2, 3, 4, 1, 1, 0, 0, 0},  {"up", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"down", -1, -1, -1, -1, 0, 0, 0, 0, 0}, {"left", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"right", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
enum WaitId : uint32_t {
    kWaitIn = 0,
    kWaitOut = 1,
    kWaitCursorUp = 3,    // the cursor row's motion (a move up, or no move)
    kWaitCursorDown = 4,  // the cursor row's motion after a move down
    kWaitTabLeft = 5,     // the tab bar's "next_on" after a change to the left
    kWaitTabRight = 6,
    kWaitTabPress = 9,
};
// Pointer areas: the five rows (ids 0-4), the tab arrows and the tab bar, the list arrows, and the
// footer's back, decide and profile hints.
enum AreaId : int32_t {
    kAreaTabLeft = 10,
    kAreaTabRight = 11,
    kAreaTabBar = 20,
    kAreaListUp = 95,
    kAreaListDown = 96,
    kAreaBack = 98,
    kAreaDecide = 99,
    kAreaProfile = 100,
};
constexpr PointerArea kAreas[] = {
    {kAreaTabLeft, 0.022f, 0.25f, 0.049f, 0.31f},  {kAreaTabRight, 0.446f, 0.25f, 0.473f, 0.31f},
    {0, 0.0f, 0.398f, 0.44f, 0.458f},              {1, 0.0f, 0.476f, 0.44f, 0.538f},
    {2, 0.0f, 0.557f, 0.44f, 0.619f},              {3, 0.0f, 0.639f, 0.44f, 0.698f},
    {4, 0.0f, 0.718f, 0.44f, 0.778f},              {kAreaTabBar, 0.064f, 0.24f, 0.42f, 0.302f},
    {kAreaListUp, 0.194f, 0.336f, 0.234f, 0.374f}, {kAreaListDown, 0.189f, 0.792f, 0.231f, 0.84f},
    {kAreaBack, 0.733f, 0.892f, 0.769f, 0.935f},   {kAreaDecide, 0.827f, 0.892f, 0.863f, 0.935f},
    {kAreaProfile, 0.634f, 0.892f, 0.658f, 0.935f},
};
constexpr uint8_t kKeyP = 0x19;  // the profile of the cursor row
constexpr float kRowStartFrame = 2.0f;  // a row of the cascade starts once the one before passed it

void Play(TideWalkLayerHandle layer, const char* motion, bool restart = true) {
    if (layer) layer.PlayAnimation(layer.GetAnimationId(motion), restart);
}
bool Ended(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    return l == nullptr || l->IsAnimationEnded() || l->IsLooping() || l->IsPaused();
}

// The rows wait for the saving icon: they come in, and take their icons, only once it is hidden.
bool SaveIconShown() { return IsSubThreadDisplayShown(SubThreadDisplaySlot::kSaveIcon); }

MessageManager* MakeText(TaskBase* owner, const char* table, int kind, int font) {
    auto* m = new MessageManager(owner, 1);
    m->SetFontByName(TextFontArchive(kind, font), 0);
    if (table != nullptr) m->LoadMessageTable(table, 0);
    m->SetDrawLayer(kTextDrawLayer);
    m->ClearShadow();
    m->SetSpeed(0);
    return m;
}

std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s != nullptr && *s != 0; ++s) out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
    return out;
}

class RateRankingScreen final : public CommonPopupOwnerMenuTask {
public:
    RateRankingScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : CommonPopupOwnerMenuTask(sequencer), link_(GetOnlineMenuLink()) {
        messagesA_ = a;
        messagesB_ = b;
        SetCursorTable(&kLinkTable);
        SetHintLayout(1);
        SetInputLock(true);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            for (int i = 0; i < 5; ++i) panels_[i] = player->GetLayer(kPanels[i]);
            tabs_ = player->GetLayer("setting_panel");
            tabArrow_ = player->GetLayer("setting_arrow");
            listArrow_ = player->GetLayer("arrow_ud02");
            comp_ = player->GetLayer("league_comp");
            touroku_ = player->GetLayer("touroku_panel");
            lists_.AddList(player, "list", 5);
            lists_.AddList(player, "new", 5);
            const TideWalkLayerHandle offsets = player->GetLayer("list_offset");
            for (int i = 0; i < 5; ++i) {
                rows_[i] = lists_.GetLayer("list", i);
                float pos[2] = {}, scale[2] = {};
                char name[12];
                std::snprintf(name, sizeof name, "pos_list%d", i);
                offsets.GetCast(name).GetWorldPositionAndScale(pos, scale);
                rows_[i].GetCast("null_list_offset").SetPositionAndScale(pos, nullptr);
                lists_.GetLayer("new", i).SetVisible(false);
                for (const char* c : {"dummy_playericon_bg_list", "dummy_playericon_chara_list", "dummy_playericon_frame_list"})
                    rows_[i].GetCast(c).SetVisible(false);
            }
        }
        ReservePopups(3);
        RegisterPopup(0, CreateInternetPopup(9, this));
        RegisterPopup(1, CreateInternetPopup(14, this));
        RegisterPopup(2, CreateInternetPopup(38, this));
        PlayScreenMotion(true);
        SetRegistrationCount(0);
        Window().GetCast("chara").SetVisible(false);
        Window().GetCast("chara_name").SetVisible(false);
        for (int i = 0; i < 4; ++i) windowTexts_[i] = MakeText(this, i == 1 ? nullptr : kPopTable, i == 1 ? 4 : 2, 3);
        name_ = MakeText(this, nullptr, 2, 3);
        guide_ = MakeText(this, kNetTable, 1, 0);
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 3; ++k) rowTexts_[i][k] = MakeText(this, nullptr, 4, 0);
        // Icon slot 0 is the player window's (medium size, its parts in place of the project's
        // stand-ins); 1-5 the rows', which draw themselves over their dummies.
        windowIcon_.Bind(GetProject(), GetScenePlayer(), Window());
        windowIcon_.Hide();
        icons_ = new InternetMyIconTask(this);
        MyIconSlotDesc iconSlots[6];
        iconSlots[0] = windowIcon_.Slot();
        for (int i = 1; i < 6; ++i) iconSlots[i].size = kIconSize;
        icons_->SetIconSlots(iconSlots, 6);
        Gumo::Online::MemberInfo me{};
        if (link_ != nullptr && link_->GetOwnProfile(&me)) hometown_ = me.hometown != 0 ? me.hometown : me.otherHometown;
        lastTab_ = LastTab(hometown_);
        OpenPopup(0);
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
    }
    ~RateRankingScreen() override {
        windowIcon_.Release();
        DestroyPopups();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        for (auto& l : panels_) l.ReleaseRef();
        for (auto& l : rows_) l.ReleaseRef();
        for (auto* l : {&tabs_, &tabArrow_, &listArrow_, &comp_, &touroku_}) l->ReleaseRef();
    }

    void OnInputStart() override {
        loadState_ = 2;
        loadFrames_ = 0;
    }
    bool OnCursorMove(int32_t item) override {
        if (loadState_ != 1) return false;
        bool changed = false;
        switch (item) {
            case 1:  // up
                if (focusTabs_) break;
                if (MoveListCursor(-1, true)) {
                    Play(listArrow_, "press_up");
                    ShowSelectedRow();
                    changed = true;
                } else if (Input().IsTriggered(0, kButtonUp)) {
                    EnterTabMode();
                    changed = true;
                }
                break;
            case 2:  // down
                if (focusTabs_) {
                    changed = LeaveTabMode();
                } else if (MoveListCursor(1, true)) {
                    Play(listArrow_, "press_down");
                    ShowSelectedRow();
                    changed = true;
                }
                break;
            case 3:
            case 4:
                if (!focusTabs_) break;
                tab_ = StepTab(tab_, lastTab_, item == 4);
                UpdateTabs();
                SetRegistrationCount(totals_[tab_]);
                RefreshRows();
                MoveListCursor(0, false);
                Play(tabs_, TabMotion("next_on").c_str());
                WaitFollow(-1, item == 4 ? kWaitTabRight : kWaitTabLeft);
                Play(tabArrow_, item == 4 ? "press_r" : "press_l");
                changed = true;
                break;
            default:
                break;
        }
        if (changed) PlaySe(kSeCursor);
        return false;
    }

    void OnAction(uint32_t action, int32_t) override {
        if (loadState_ != 1) return;
        if (action == kActionDecide && focusTabs_ && paging_[tab_].rows > 0) {
            Play(tabs_, TabMotion("press").c_str());
            WaitMotionByName(GetScenePlayer(), "setting_panel", kWaitTabPress);
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            PlaySe(kSeBack);
            if (focusTabs_) {
                LeaveScreen();
            } else {
                EnterTabMode();
            }
        } else if (action == kActionY && !focusTabs_) {
            const On::RankingBoard* board = link_ != nullptr ? link_->GetBoard(static_cast<uint32_t>(tab_)) : nullptr;
            const int32_t c = paging_[tab_].cursor;
            if (board != nullptr && c >= 0 && c < RowCount(*board)) link_->OpenUserOverlay(board->rows[c].userId);
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        const uint32_t armed = followsArmed_;
        if (id == kWaitOut) BackMenu();
        if (id == kWaitTabPress) LeaveTabMode();
        if (id >= kWaitCursorUp && id <= kWaitTabRight) FollowEnded(id);
        // The focus change after the tab press waits for its own row: that wait stays.
        return followsArmed_ != armed;
    }
    // The followed row or tab bar: its motion has ended once it stands, loops ("loop_off") or is
    // paused.
    bool IsWaitMotionDone() override {
        const uint32_t id = GetWaitMotionId();
        if (id >= kWaitCursorUp && id <= kWaitTabRight) return Ended(followRow_ >= 0 ? rows_[followRow_] : tabs_);
        return CommonPopupOwnerMenuTask::IsWaitMotionDone();
    }

    void OnPopupClosed(int32_t index, uint32_t) override {
        if (index == 1) LeaveScreen();
    }

    void Update() override {
        if (link_ != nullptr && !link_->IsStoreOnline()) {
            link_->RaiseOfflineError();
            return;
        }
        Pointer();
        CommonPopupOwnerMenuTask::Update();
        if (rowsShown_ && !inputReleased_) {
            inputReleased_ = true;
            SetInputLock(false);
        }
        StepRowCascade();
        if (pendingPanel_ >= 0) {
            PlaceGuide();
            bool ended = true;
            for (const auto& p : panels_) ended = ended && (!p.IsVisible() || Ended(p));  // the visible ones
            if (ended) {
                const int32_t id = pendingPanel_;
                pendingPanel_ = -1;
                if (id == kWaitIn) {
                    AttachToMenuFrame(3);
                    Play(tabs_, TabMotion("on").c_str());
                    Play(tabArrow_, "loop");
                    FillPlayerWindow(-1);
                } else {
                    OnWaitMotionEnd(nullptr, kWaitOut);
                }
            }
        }
        StepLoading();
        if (Ended(listArrow_) && listArrow_.Get() != nullptr &&
            std::string(listArrow_.Get()->GetCurrentAnimationName() ? listArrow_.Get()->GetCurrentAnimationName() : "") != "loop")
            Play(listArrow_, "loop", false);
        if (loaded_) RefreshRows();
    }

private:
    TideWalkLayerHandle Window() const { return panels_[1]; }
    static int32_t RowCount(const On::RankingBoard& b) {
        return static_cast<int32_t>(std::min<uint32_t>(b.rowCount, On::kRankingRows));
    }
    std::string TabMotion(const char* base) const {
        return std::string(base) + (hometown_ >= 1 && hometown_ <= 182 ? std::to_string(tab_) : "_no_syussin" + std::to_string(tab_));
    }

    // The pointer and the P key, before the base reads the buttons (idle, no popup open, no board
    // request running, every board read or given up). Hovering a row moves the focus to the list
    // and the cursor onto the row (once per row entered), hovering the tab bar takes the focus back
    // to it; a click on the tab arrows changes the tab, on the list arrows scrolls past the visible
    // rows, on the footer's hints acts as back, decide or the profile button. A click anywhere
    // else does nothing.
    void Pointer() {
        if (loadState_ != 1 || !IsIdle() || GetCurrentPopup() >= 0 || (link_ != nullptr && link_->IsLeaderboardBusy()))
            return;
        CommonInput& in = Input();
        const bool click = in.TakeMouseClick(true);
        const int32_t hit = HitPointerArea(in, kAreas);
        TabPaging& p = paging_[tab_];
        if (in.IsMouseInUse()) {
            if (hit >= 0 && hit < 5) {
                bool listFocused = !focusTabs_;
                if (!listFocused && LeaveTabMode()) {
                    PlaySe(kSeCursor);
                    listFocused = true;
                }
                if (listFocused && hit != lastHit_ && p.top + hit < p.rows) {
                    const int32_t before = p.cursor;
                    MoveListCursor(p.top + hit - p.cursor, true);
                    ShowSelectedRow();
                    if (p.cursor != before) PlaySe(kSeCursor);
                }
            } else if (hit == kAreaTabBar && !focusTabs_) {
                EnterTabMode();
                PlaySe(kSeCursor);
            }
        }
        if (click) {
            switch (hit) {
                case kAreaTabLeft:
                case kAreaTabRight:
                    focusTabs_ = true;
                    in.KeepPointerDevice(hit == kAreaTabLeft ? kButtonLeft : kButtonRight);
                    break;
                case kAreaListUp:
                    if (p.top > 0) {
                        p.cursor = p.top;
                        in.KeepPointerDevice(kButtonUp);
                    }
                    break;
                case kAreaListDown:
                    if (p.top + p.visible < p.rows) {
                        p.cursor = p.top + p.visible - 1;
                        in.KeepPointerDevice(kButtonDown);
                    }
                    break;
                case kAreaBack: in.KeepPointerDevice(kButtonB); break;
                case kAreaDecide: in.KeepPointerDevice(kButtonA); break;
                case kAreaProfile: in.KeepPointerDevice(kButtonY); break;
                default: break;
            }
        }
        lastHit_ = hit;
        if (in.IsKeyTriggered(kKeyP)) in.KeepPointerDevice(kButtonY);
    }

    // A focus, cursor or tab change waits for the motion of the row (0-4) or the tab bar (-1)
    // with the id of the change; input is held meanwhile. When it has ended the arrows follow the
    // focus: the tab arrows loop while the tab bar has the focus and dim ("off") while the list has
    // it; the list arrows loop after a list move; the rows are written.
    void WaitFollow(int32_t row, uint32_t id) {
        followRow_ = row;
        ++followsArmed_;
        WaitMotion((row >= 0 ? rows_[row] : tabs_).Get(), id);
    }
    void FollowEnded(uint32_t id) {
        if (leaving_) return;
        Play(tabArrow_, focusTabs_ ? "loop" : "off", false);
        if ((id == kWaitCursorUp || id == kWaitCursorDown) && listArrow_.IsVisible()) Play(listArrow_, "loop", false);
        RefreshRows();
    }

    void PlayScreenMotion(bool in) {
        pendingPanel_ = in ? kWaitIn : kWaitOut;
        if (IsWaitPending() && GetWaitMotionId() >= kWaitCursorUp && GetWaitMotionId() <= kWaitTabRight) DropMotionWait();
        for (auto& p : panels_) Play(p, in ? kMotionIn : kMotionOut, false);
        tabArrow_.SetVisible(focusTabs_);
        listArrow_.SetVisible(!focusTabs_);
        Play(focusTabs_ ? tabArrow_ : listArrow_, in ? kMotionIn : kMotionOut);
        if (in) {
            Play(comp_, kMotionIn);
            if (TideWalk::Layer* l = comp_.Get()) l->SetFrame(l->GetEndFrame());
        } else {
            Play(comp_, kMotionOut);
            comp_.SetVisible(false);
        }
        rowsIn_ = in;
        rowAnim_ = -1;
        if (in) {
            for (auto& r : rows_) r.SetVisible(false);
        } else {
            rowCascadePending_ = true;
        }
    }

    // The rows come in (or go out) one after another: each starts once the row before it has
    // passed frame 2; the cursor row of a focused list plays the "on" motion, rows past the tab's
    // rows the "no data" one. Only once every board was read (else the rows stay hidden) and while
    // the saving icon is hidden.
    void StepRowCascade() {
        if (!rowCascadePending_ || !loaded_ || SaveIconShown()) return;
        if (rowsStale_) {
            RefreshRows();
            rowsStale_ = false;
        }
        if (rowAnim_ < 0) {
            rowAnim_ = 0;
            StartRow(0);
            return;
        }
        const TideWalk::Layer* running = rows_[rowAnim_].Get();
        if (running != nullptr && running->GetFrame() <= kRowStartFrame) return;
        if (++rowAnim_ < 5) {
            StartRow(rowAnim_);
            return;
        }
        rowAnim_ = -1;
        rowCascadePending_ = false;
        rowsShown_ = true;
        if (!leaving_) MoveListCursor(0, false);
    }
    void StartRow(int32_t pos) {
        const TabPaging& p = paging_[tab_];
        const bool on = !focusTabs_ && p.top + pos == p.cursor;
        const bool noData = pos >= p.visible;
        static constexpr const char* kIn[3] = {"in_on", "in_no_data", "in_off"};
        static constexpr const char* kOut[3] = {"out_on", "out_no_data", "out_off"};
        const int kind = on ? 0 : noData ? 1 : 2;
        Play(rows_[pos], (rowsIn_ ? kIn : kOut)[kind]);
        rows_[pos].SetVisible(true);
    }

    void LeaveScreen() {
        if (leaving_) return;
        leaving_ = true;
        SetInputLock(true);
        ClearTexts();
        PlayScreenMotion(false);
    }

    void ClearTexts() {
        for (auto* t : windowTexts_) t->Clear();
        name_->Clear();
        guide_->Clear();
        for (auto& row : rowTexts_)
            for (auto* t : row) t->Clear();
    }

    void StepLoading() {
        if (loadState_ != 1 && ++loadFrames_ > kLoadLimit && loadState_ != 0) {
            log::Warn("online: the rate ranking did not load within %d frames", kLoadLimit);
            if (PopupController* p = GetPopup(0)) p->Close();
            loadState_ = 0;
        }
        switch (loadState_) {
            case 1:
                loadFrames_ = 0;
                break;
            case 2:
                if (pendingPanel_ >= 0 || (link_ != nullptr && link_->IsSessionBusy())) break;
                if (link_ != nullptr && link_->HasRankingManager()) {
                    loadBoard_ = 0;
                    loaded_ = false;
                    loadState_ = 4;
                } else {
                    loadState_ = 0;
                }
                break;
            case 4:
                if (link_->RankingState() != 0) break;
                link_->RequestBoard(static_cast<uint32_t>(loadBoard_));
                loadState_ = 3;
                break;
            case 3:
                if (link_->RankingState() != 0) break;
                if (link_->RankingResult()) {
                    ParseBoard(loadBoard_);
                    loadState_ = 5;
                } else {
                    log::Warn("online: rate ranking board %d could not be loaded", loadBoard_);
                    SetInputLock(false);
                    rowCascadePending_ = true;
                    OpenPopup(2);
                    loadState_ = 1;
                }
                break;
            case 5:
                loadState_ = ++loadBoard_ > lastTab_ ? 6 : 4;
                break;
            case 6:
                if (loadFrames_ <= kLoadMinimum) break;
                if (PopupController* p = GetPopup(0)) p->Close();
                loaded_ = true;
                rowsStale_ = true;
                SetRegistrationCount(totals_[tab_]);
                RefreshRows();
                MoveListCursor(0, !focusTabs_);
                rowCascadePending_ = true;
                loadState_ = 1;
                break;
            case 0:
                SetInputLock(false);
                OpenPopup(1);
                loadState_ = 1;
                break;
            default:
                break;
        }
    }

    void ParseBoard(int32_t tab) {
        const On::RankingBoard* board = link_ != nullptr ? link_->GetBoard(static_cast<uint32_t>(tab)) : nullptr;
        const uint32_t list = static_cast<uint32_t>(tab);
        const int32_t n = board != nullptr ? std::min<int32_t>(RowCount(*board), static_cast<int32_t>(On::RateListData::Capacity(list)))
                                           : 0;
        rate_.SetCount(list, static_cast<uint32_t>(n));
        std::string names;
        int32_t own = -1;
        for (int32_t i = 0; i < n; ++i) {
            const bool isOwn = board->ownIndex == i;
            if (isOwn) own = i;
            rate_.SetFlagA(list, static_cast<uint32_t>(i), isOwn ? 1 : 0);
            rate_.GetRow(list, static_cast<uint32_t>(i))->SetFromRankingRow(board->rows[i], isOwn);
            names += (i == 0 ? "" : ", ") + Narrow(rate_.GetRow(list, static_cast<uint32_t>(i))->GetName());
        }
        totals_[tab] = board != nullptr ? board->playerCount : 0;
        paging_[tab] = ComputePaging(tab, n, own);
        log::Info("online: rate ranking tab %d: %d rows: %s", tab, n, names.c_str());
    }

    bool MoveListCursor(int delta, bool highlight) {
        TabPaging& p = paging_[tab_];
        if (!online::MoveCursor(&p, delta)) {
            if (p.rows == 0)
                for (int i = 0; i < 5; ++i) ResetRow(i);
            return false;
        }
        for (int pos = 0; pos < 5; ++pos) {
            if (pos >= p.visible) {
                ResetRow(pos);
                continue;
            }
            const int row = p.top + pos;
            const bool lit = row == p.cursor && highlight;
            const bool own = rate_.GetFlagA(static_cast<uint32_t>(tab_), static_cast<uint32_t>(row)) != 0;
            for (const char* c : {"list_panel0", "list_panel1"}) rows_[pos].GetCast(c).SetImageCell(lit ? 1 : own ? 2 : 0);
            Play(rows_[pos], lit ? kMotionOn : kMotionLoopOff, lit);
            if (row == p.cursor) WaitFollow(pos, delta > 0 ? kWaitCursorDown : kWaitCursorUp);
        }
        const bool listFocus = !focusTabs_;
        for (const char* c : {"arrow_up_shadow", "arrow_up_panel"}) listArrow_.GetCast(c).SetVisible(listFocus && HasRowsAbove(p));
        for (const char* c : {"arrow_down_shadow", "arrow_down_panel"})
            listArrow_.GetCast(c).SetVisible(listFocus && HasRowsBelow(p));
        return true;
    }
    void ResetRow(int pos) {
        for (auto* t : rowTexts_[pos]) t->Clear();
        if (icons_ != nullptr) icons_->SetIconVisible(1 + static_cast<uint32_t>(pos), false);
        for (const char* c : {"list_panel0", "list_panel1"}) rows_[pos].GetCast(c).SetImageCell(0);
        Play(rows_[pos], "loop_no_data", false);
    }

    void RefreshRows() {
        if (!loaded_) return;
        const TabPaging& p = paging_[tab_];
        for (int pos = 0; pos < 5; ++pos) {
            const auto slot = 1 + static_cast<uint32_t>(pos);
            if (pos >= p.visible) {
                for (auto* t : rowTexts_[pos]) t->Clear();
                icons_->SetIconVisible(slot, false);
                continue;
            }
            const On::RateUserData* row = rate_.GetRow(static_cast<uint32_t>(tab_), static_cast<uint32_t>(p.top + pos));
            if (row == nullptr) {
                icons_->SetIconVisible(slot, false);
                continue;
            }
            if (!SaveIconShown()) ShowIcon(slot, rows_[pos].GetCast("dummy_playericon_bg_list"), row->GetIconParts());
            const std::u16string position = tab_ < 2 ? row->GetPositionText2() : row->GetPositionText1();
            PutStringInCastBox(rowTexts_[pos][0], ReadCastTextValues(rows_[pos].GetCast("list_sysfont0")), position.c_str(), 0,
                               kTextDrawLayer);
            PutStringInCastBox(rowTexts_[pos][1], ReadCastTextValues(rows_[pos].GetCast("list_sysfont1")), row->GetName(), 0,
                               kTextDrawLayer);
            PutStringInCastBox(rowTexts_[pos][2], ReadCastTextValues(rows_[pos].GetCast("list_sysfont2")), row->GetRateText(), 0,
                               kTextDrawLayer);
            for (auto* t : rowTexts_[pos]) t->SetVisible(true);
        }
    }

    void EnterTabMode() {
        focusTabs_ = true;
        UpdateTabs();
        SetRegistrationCount(totals_[tab_]);
        MoveListCursor(0, false);
        Play(tabs_, TabMotion("on").c_str());
        WaitFollow(-1, kWaitCursorUp);
        tabArrow_.SetVisible(true);
        Play(tabArrow_, kMotionIn);
        listArrow_.SetVisible(false);
    }
    bool LeaveTabMode() {
        focusTabs_ = false;
        if (!MoveListCursor(0, true)) {
            focusTabs_ = true;
            return false;
        }
        UpdateTabs();
        SetRegistrationCount(totals_[tab_]);
        Play(tabs_, TabMotion("off").c_str());
        listArrow_.SetVisible(true);
        Play(listArrow_, kMotionIn);
        ShowSelectedRow();
        return true;
    }
    void UpdateTabs() {
        tabs_.GetCast("tab_txt").SetImageCell(static_cast<int32_t>(TabTextCell(tab_, focusTabs_)));
        const bool area = tab_ >= 2;
        const int32_t cell = static_cast<int32_t>(AreaCellOfHometown(hometown_));
        tabs_.GetCast("tab_txt1").SetImageCell(cell);
        tabs_.GetCast("tab_txt2").SetImageCell(cell);
        tabs_.GetCast("tab_txt1").SetVisible(area && focusTabs_);
        tabs_.GetCast("tab_txt2").SetVisible(area && !focusTabs_);
    }

    void ShowSelectedRow() {
        const int32_t c = paging_[tab_].cursor;
        if (c < 0 || c >= paging_[tab_].rows) return;
        rate_.SetFlagB(static_cast<uint32_t>(tab_), static_cast<uint32_t>(c), 0);
        FillPlayerWindow(c);
    }
    void FillPlayerWindow(int32_t index) {
        for (auto* t : windowTexts_) t->Clear();
        const On::RateUserData* row = index >= 0 ? rate_.GetRow(static_cast<uint32_t>(tab_), static_cast<uint32_t>(index)) : nullptr;
        const char16_t* dash = u"-";
        if (row == nullptr) {
            windowIcon_.Hide();
            Window().GetCast("chara").SetVisible(false);
            Window().GetCast("chara_name").SetVisible(false);
            comp_.SetVisible(false);
            PlaceString(name_, "sysfont0", dash);
            for (int i = 0; i < 4; ++i) PlaceString(windowTexts_[i], kWindowCasts[i], dash);
            return;
        }
        PlaceString(name_, "sysfont0", row->GetName());
        const uint8_t* parts = row->GetIconParts();
        icons_->SetMainIcon(parts[0], parts[1], parts[2]);
        windowIcon_.Show(*icons_);
        if (row->GetTopFlag() != 0) {
            comp_.SetVisible(true);
            Play(comp_, "loop");
            char pose[12];
            std::snprintf(pose, sizeof pose, "typ_icon%u", std::min<unsigned>(row->GetBestClass(), 5) + 1);
            if (GetScenePlayer() != nullptr) GetScenePlayer()->SampleAnimationStart(comp_, pose);
        } else {
            comp_.SetVisible(false);
        }
        if (row->GetRankStep() != 0) {
            PlaceMessage(windowTexts_[0], kWindowCasts[0], On::DanniTextId(row->GetRankStep()));
        } else {
            PlaceString(windowTexts_[0], kWindowCasts[0], dash);
        }
        PlaceString(windowTexts_[1], kWindowCasts[1], row->GetRateText());
        PlaceMessage(windowTexts_[2], kWindowCasts[2], On::HometownTextId(static_cast<int32_t>(row->GetHometown())));
        if (row->GetLeagueRank() != 0) {
            PlaceMessage(windowTexts_[3], kWindowCasts[3], On::AffiliationTextId(static_cast<int32_t>(row->GetLeagueRank())));
        } else {
            PlaceString(windowTexts_[3], kWindowCasts[3], dash);
        }
        const int32_t character = Gumo::ClampCharacterId(row->GetCharacter());
        for (const char* c : {"chara", "chara_name"}) {
            Window().GetCast(c).SetImageCell(character);
            Window().GetCast(c).SetVisible(true);
        }
    }
    // parts: character, background, frame.
    void ShowIcon(uint32_t slot, const TideWalkCastHandle& cast, const uint8_t* parts) {
        icons_->SetIcon(cast, slot, parts[0], parts[1], parts[2]);
        icons_->SetIconVisible(slot, true);
    }
    void PlaceString(MessageManager* m, const char* cast, const char16_t* text) {
        PutStringInCastBox(m, ReadCastTextValues(Window().GetCast(cast)), text, 0, kTextDrawLayer);
        m->SetVisible(true);
    }
    void PlaceMessage(MessageManager* m, const char* cast, uint32_t number) {
        PutMessageInCastBox(m, ReadCastTextValues(Window().GetCast(cast)), 0, number, 0, kTextDrawLayer);
        m->SetVisible(true);
    }

    void PlaceGuide() {
        PutMessageInCastBox(guide_, ReadCastTextValues(panels_[0].GetCast("sysfont0")), 0, kGuideMessage, 0, kTextDrawLayer);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        if (g_testMonth != 0) local.tm_mon = g_testMonth - 1, local.tm_mday = g_testDay;
        const bool japanese = file::GetLanguage() == 0;
        auto two = [japanese](int v) {
            std::u16string s;
            if (v < 10) {
                s.push_back(japanese ? u'\u3000' : u'0');
                s.push_back(static_cast<char16_t>(u'0' + v));
            } else {
                s.push_back(static_cast<char16_t>(u'0' + v / 10));
                s.push_back(static_cast<char16_t>(u'0' + v % 10));
            }
            return s;
        };
        guide_->OverwriteAtChar(u'\u25CB', two(local.tm_mon + 1).c_str());
        guide_->OverwriteAtChar(u'\u00D7', two(local.tm_mday).c_str());
        guide_->SetVisible(true);
    }

    // The count's digits are written, then its panel is hidden: the screen does not show the count.
    void SetRegistrationCount(uint32_t count) {
        const std::array<int, 6> digits = RegistrationDigits(count);
        for (int i = 0; i < 6; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "touroku_num%d", i);
            touroku_.GetCast(name).SetImageCell(digits[static_cast<size_t>(i)] < 0 ? 0 : digits[static_cast<size_t>(i)]);
            touroku_.GetCast(name).SetVisible(digits[static_cast<size_t>(i)] >= 0);
        }
        touroku_.SetVisible(false);
    }

    static constexpr const char* kWindowCasts[4] = {"danni_sysfont", "reito_sysfont", "syusinti_sysfont", "syozoku_sysfont"};

    OnlineMenuLink* link_;
    InternetTideWalkExt lists_{2};
    TideWalkLayerHandle panels_[5], rows_[5], tabs_, tabArrow_, listArrow_, comp_, touroku_;
    MessageManager* windowTexts_[4] = {};
    MessageManager* name_ = nullptr;
    InternetMyIconTask* icons_ = nullptr;  // a child task: dies with the screen
    static constexpr uint32_t kIconSize = 3;  // "SS", the size of the rows' icon places
    WindowIcon windowIcon_{WindowIcon::kPlayerWindow};
    MessageManager* guide_ = nullptr;
    MessageManager* rowTexts_[5][3] = {};
    On::RateListData rate_;
    TabPaging paging_[4];
    uint32_t totals_[4] = {};
    uint32_t hometown_ = 0;
    int32_t tab_ = 0;
    int32_t lastTab_ = 1;
    int32_t pendingPanel_ = -1;
    int32_t loadState_ = 1;
    int32_t loadFrames_ = 0;
    int32_t loadBoard_ = 0;
    bool focusTabs_ = true;
    bool loaded_ = false;
    bool leaving_ = false;
    bool rowsStale_ = false;
    bool rowCascadePending_ = false;
    bool rowsIn_ = true;
    bool rowsShown_ = false;
    bool inputReleased_ = false;
    int32_t rowAnim_ = -1;
    int32_t lastHit_ = -1;
    int32_t followRow_ = -1;  // the row position whose motion a change waits for, -1 the tab bar
    uint32_t followsArmed_ = 0;
};

}  // namespace

void SetRateRankingDateForTests(int month, int day) {
    g_testMonth = month;
    g_testDay = day;
}

MainMenuBaseTask* CreateRateRankingScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new RateRankingScreen(sequencer, a, b);
}

}  // namespace gumo::menu::online
