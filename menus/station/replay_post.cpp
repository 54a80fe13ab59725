// The replay posting screen (InternetToukouTask): menu screen 35, pushed by the broadcast station
// (back returns there), and screen 31, the start screen of scene 20 to which a replay watched from
// here returns. The replays saved on this machine that can be posted (not downloaded ones),
// newest first, six rows at a time, with the description of the one under the cursor; decide
// opens the posting popup: post it to the station, or watch it.
//
// Rules of this screen:
// - The list is the data manager's listing mode 0, at most 100 replays; the rows show the date of
//   the recording and a "new" mark until the replay has been watched once (bit 0 of its flag
//   word, written back before the scene switch).
// - Posting keeps the waiting popup up for at least 120 frames; a post that has not finished after
//   3600 frames shows the time-out popup and is not waited for any longer.
// - A remembered position that no longer fits the list is brought into it.
// - The store going offline raises the offline error every frame and nothing else happens.
// - Moves are refused past either end of the list (no sound, no arrow motion).
// - Pointer (idle, no popup open): hovering a row with a replay brings the cursor onto it; a click
//   on it decides it, on an arrow scrolls past the visible rows, on the footer's back and decide
//   hints acts as those buttons; a click anywhere else, or on a row without a replay, does
//   nothing. The posting popup takes its own clicks.
//
// States: 1 idle, 2 ask for the saved headers, 3 wait and build the list (then the screen comes
//   in), 6 start the post (popup 5), 7 wait for it (120 to 3600 frames), 8 and 9 the ranking's post
//   time (no effect here), 10 the result popup (2 posted, 3 failed, 4 timed out) until it closes,
//   11 read the replay to watch, 12 wait for it, then the playback set-up and the way out.
// Motions ("internet/toukou.narc", scene "toukou", draw layer 80): "message_window",
//   "index_toukou", "total_panel" "in"/"out"; "replay" "in", "out", "in_no_replay",
//   "loop_no_replay"; "thumbnail" and "playerinfo" "in_set", "in_no_replay", "in_1p".."in_4p",
//   "in_2p_com", "on_1p".."on_4p", "on_2p_com", "out"; "thumbnail_mask" "in"/"out" (all of these
//   ended: the screen is in, id 0, or out, id 1); row copies of "list" "in_on", "in_off",
//   "in_no_replay", "out_on", "out_off", "out_no_replay", "on" (waited: id 3 or 4), "off",
//   "loop_off", "loop_no_replay", "press" (waited: id 2); "new" marks "out"; player labels "in";
//   "arrow_up"/"arrow_down" "in", "out", "loop", "press".
// Leaves to: back (the screen below), or the playback scene (return scene 20) after the game
//   setting, the watched mark and the session memory are written.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/online/online_link.h"
#include "menus/online/pointer_areas.h"
#include "menus/station/post_popup.h"
#include "menus/station/station_link.h"
#include "menus/station/station_screens.h"
#include "menus/station/station_tables.h"
#include "src/game/online/online_records.h"
#include "src/game/replay/replay_player.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/save/ext_save.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::station {
namespace replay_post {

namespace On = Gumo::Online;

constexpr const char* kArchive = "internet/toukou.narc";
constexpr const char* kScene = "toukou";
constexpr const char* kNetTable = "vosk/text/network/networkJapanese.mtx";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 20;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
constexpr int32_t kPostMinimum = 120;
constexpr int32_t kPostLimit = 3600;
constexpr uint32_t kGuideMessage = 0;

enum State : uint32_t {
    kIdle = 1,
    kAskHeaders = 2,
    kBuildList = 3,
    kPostStart = 6,
    kPosting = 7,
    kPostTime = 8,
    kPostTimeWait = 9,
    kResult = 10,
    kReadReplay = 11,
    kReadWait = 12,
};
// Pointer areas: the six rows (ids 0-5), the list's arrows and the footer's hints.
enum AreaId : int32_t { kAreaUp = 20, kAreaDown = 21, kAreaBack = 98, kAreaDecide = 99 };
constexpr online::PointerArea kAreas[] = {
    {0, 0.0f, 0.311f, 0.331f, 0.372f}, {1, 0.0f, 0.395f, 0.333f, 0.453f}, {2, 0.0f, 0.476f, 0.332f, 0.533f},
    {3, 0.0f, 0.556f, 0.332f, 0.617f}, {4, 0.0f, 0.636f, 0.331f, 0.692f}, {5, 0.0f, 0.715f, 0.331f, 0.776f},
    {kAreaUp, 0.15f, 0.258f, 0.188f, 0.294f},       {kAreaDown, 0.149f, 0.797f, 0.189f, 0.837f},
    {kAreaBack, 0.734f, 0.892f, 0.765f, 0.933f},    {kAreaDecide, 0.826f, 0.892f, 0.862f, 0.93f},
};

enum PopupIndex : int32_t { kPopupMenu = 0, kPopupPosted = 2, kPopupFailed = 3, kPopupTimedOut = 4, kPopupWaiting = 5 };
enum WaitId : uint32_t { kWaitIn = 0, kWaitOut = 1, kWaitPress = 2, kWaitRowUp = 3, kWaitRowDown = 4 };

constexpr MenuCursorLink kLinks[] = {
    {"home", 1, 2, 3, 4, 1, 1, 0, 0, 0},  {"up", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"down", -1, -1, -1, -1, 0, 0, 0, 0, 0}, {"left", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"right", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
constexpr const char* kPanels[] = {"message_window", "index_toukou", "total_panel", "replay", "thumbnail",
                                   "thumbnail_mask", "playerinfo"};
constexpr const char* kLayoutMotions[5] = {"1p", "2p", "2p_com", "3p", "4p"};

void Play(const TideWalkLayerHandle& layer, const char* motion, bool restart = true) {
    if (layer) const_cast<TideWalkLayerHandle&>(layer).PlayAnimation(layer.GetAnimationId(motion), restart);
}
bool Ended(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    return l == nullptr || !layer.IsVisible() || l->IsAnimationEnded() || l->IsLooping() || l->IsPaused();
}

MessageManager* MakeText(TaskBase* owner, const char* table, int kind) {
    auto* m = new MessageManager(owner, 1);
    m->SetFontByName(TextFontArchive(kind, 0), 0);
    if (table != nullptr) m->LoadMessageTable(table, 0);
    m->SetDrawLayer(kTextDrawLayer);
    m->ClearShadow();
    m->SetSpeed(0);
    return m;
}

class ReplayPostScreen final : public CommonPopupOwnerMenuTask {
public:
    ReplayPostScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : CommonPopupOwnerMenuTask(sequencer), link_(GetStationLink()), online_(GetOnlineMenuLink()) {
        messagesA_ = a;
        messagesB_ = b;
        SetCursorTable(&kLinkTable);
        SetHintLayout(1);
        whiteBox = true;
        SetInputLock(true);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            for (size_t i = 0; i < std::size(kPanels); ++i) panels_[i] = player->GetLayer(kPanels[i]);
            arrows_[0] = player->GetLayer("arrow_up");
            arrows_[1] = player->GetLayer("arrow_down");
            lists_.AddList(player, "list", kPostRows);
            lists_.AddList(player, "new", kPostRows);
            lists_.AddList(player, "player", 4);
            const TideWalkLayerHandle offsets = player->GetLayer("list_offset");
            for (int i = 0; i < kPostRows; ++i) {
                rows_[i] = lists_.GetLayer("list", i);
                newMarks_[i] = lists_.GetLayer("new", i);
                char name[16];
                std::snprintf(name, sizeof name, "pos_list%d", i);
                float pos[2] = {}, scale[2] = {};
                offsets.GetCast(name).GetWorldPositionAndScale(pos, scale);
                rows_[i].GetCast("null_list_offset").SetPositionAndScale(pos, nullptr);
                newMarks_[i].SetVisible(false);
                rows_[i].SetVisible(false);
            }
            for (int i = 0; i < 4; ++i) labels_[i] = lists_.GetLayer("player", i);
            Mask().SetVisible(true);
        }
        ReservePopups(6);
        RegisterPopup(kPopupMenu, CreatePostPopup(this));
        RegisterPopup(kPopupPosted, CreateInternetPopup(5, this));
        RegisterPopup(kPopupFailed, CreateInternetPopup(6, this));
        RegisterPopup(kPopupTimedOut, CreateInternetPopup(18, this));
        RegisterPopup(kPopupWaiting, CreateInternetPopup(9, this));
        if (link_ != nullptr) {
            ownsManager_ = link_->CreateManager();
            link_->SetListingMode(0);
        }
        guide_ = MakeText(this, kNetTable, 1);
        for (auto*& t : rowTexts_) t = MakeText(this, nullptr, 4);
        for (auto*& t : nameTexts_) t = MakeText(this, nullptr, 2);
        versionText_ = MakeText(this, nullptr, 2);
        ShowCounters(0, 0);
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
        state_ = kAskHeaders;
    }
    ~ReplayPostScreen() override {
        DestroyPopups();
        if (ownsManager_ && link_ != nullptr && link_->HasManager()) link_->DestroyManager();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        for (auto& l : panels_) l.ReleaseRef();
        for (auto& l : arrows_) l.ReleaseRef();
        for (auto& l : rows_) l.ReleaseRef();
        for (auto& l : newMarks_) l.ReleaseRef();
        for (auto& l : labels_) l.ReleaseRef();
    }

    bool OnCursorMove(int32_t item) override {
        if (state_ != kIdle || (item != 1 && item != 2)) return false;
        if (MoveCursor(item == 1 ? -1 : 1, true)) {
            TideWalkLayerHandle& arrow = arrows_[item == 1 ? 0 : 1];
            Play(arrow, "press");
            // A held repeat or a pointer move freezes the arrow in its pressed pose.
            if (!Input().IsTriggered(0, item == 1 ? kButtonUp : kButtonDown)) FreezeArrow(arrow);
            ShowReplayInfo(pos_.top + pos_.cursor);
            PlaySe(kSeCursor);
        }
        return false;
    }

    // After a popup's held left or right was let go: the pressed pose ends.
    void RefreshCursor(int32_t) override { EndArrowPressPose(); }

    void OnAction(uint32_t action, int32_t) override {
        if (state_ != kIdle) return;
        if (action == kActionCancel) {
            ShowScreen(false);
            ClearTexts();
            SetInputLock(true);
            PlaySe(kSeBack);
        } else if (action == kActionDecide && count_ > 0) {
            Play(rows_[pos_.cursor], "press");
            WaitMotion(rows_[pos_.cursor].Get(), kWaitPress);
            PlaySe(kSeDecide);
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitIn:
                PutMessageInCastBox(guide_, ReadCastTextValues(panels_[0].GetCast("sysfont0")), 0, kGuideMessage, 0, kTextDrawLayer);
                guide_->SetVisible(true);
                MoveCursor(0, true);
                if (count_ > 0) {
                    ShowReplayInfo(pos_.top + pos_.cursor);
                } else {
                    Play(panels_[3], "loop_no_replay");
                }
                RedrawRowTexts();
                for (auto& a : arrows_) Play(a, "loop");
                AttachToMenuFrame(3);
                SetInputLock(false);
                break;
            case kWaitOut:
                if (playbackRequested_) {
                    GetStationMemory().post = pos_;
                    SceneSwitcher::SetReturnScene(kSceneMenuScreen31, 0);
                    SceneSwitcher::Request(playbackScene_);
                    if (link_ != nullptr && link_->HasManager()) link_->DestroyManager();
                    ownsManager_ = false;
                    log::Info("station: watching a saved replay in scene %u", playbackScene_);
                } else {
                    GetStationMemory().post = {};
                    BackMenu();
                }
                break;
            case kWaitPress:
                OpenPopup(kPopupMenu);
                break;
            case kWaitRowUp:
            case kWaitRowDown:
                if (!arrowPressActive_)
                    for (auto& a : arrows_) Play(a, "loop", false);
                RedrawRowTexts();
                break;
            default:
                break;
        }
        return false;
    }

    void OnPopupClosed(int32_t index, uint32_t result) override {
        if (index == kPopupMenu && result == 0) state_ = kPostStart;
        if (index == kPopupMenu && result == 1) state_ = kReadReplay;
        if (index == kPopupPosted || index == kPopupFailed || index == kPopupTimedOut) state_ = kIdle;
    }

    void Update() override {
        if (online_ != nullptr && !online_->IsStoreOnline()) {
            online_->RaiseOfflineError();
            return;
        }
        Pointer();
        CommonPopupOwnerMenuTask::Update();
        StepRows();
        // A move's rows take their dates and marks in the frame of the move.
        if (redrawRows_) RedrawRowTexts();
        if (pendingScreen_ >= 0) {
            bool ended = true;
            for (const auto& p : panels_) ended = ended && Ended(p);
            if (ended) {
                const uint32_t id = static_cast<uint32_t>(pendingScreen_);
                pendingScreen_ = -1;
                OnWaitMotionEnd(nullptr, id);
            }
        }
        if (arrowPressActive_ && ++arrowPressTimer_ > kArrowPressFrames) EndArrowPressPose();
        StepState();
        if (link_ != nullptr) link_->Update();
        if (Ended(panels_[3]) && panels_[3].Get() != nullptr && count_ == 0 && pendingScreen_ < 0 && !leaving_)
            Play(panels_[3], "loop_no_replay");
    }

    // For tests.
    uint32_t state() const { return state_; }
    ListPos position() const { return pos_; }
    int32_t count() const { return count_; }
    int32_t postFrames() const { return postFrames_; }
    uint32_t ListedAt(int32_t position) const { return order_[position]; }

private:
    // The pressed pose of an arrow: paused at frame 5 while the pose lasts (30 frames).
    static constexpr int32_t kArrowPressFrames = 30;
    void FreezeArrow(TideWalkLayerHandle& arrow) {
        if (TideWalk::Layer* l = arrow.Get()) l->SetFrame(5.0f);
        arrow.SetPaused(true);
        arrowPressActive_ = true;
        arrowPressTimer_ = 0;
    }
    void EndArrowPressPose() {
        if (!arrowPressActive_) return;
        arrowPressActive_ = false;
        for (auto& a : arrows_) {
            a.SetPaused(false);
            Play(a, "loop", false);
        }
    }

    TideWalkLayerHandle& Mask() { return panels_[5]; }

    void StepState() {
        switch (state_) {
            case kAskHeaders:
                if (link_ == nullptr) {
                    BuildList();
                    state_ = kIdle;
                    ShowScreen(true);
                    break;
                }
                if (link_->RequestSavedHeaders()) state_ = kBuildList;
                break;
            case kBuildList:
                if (link_->IsBusy() || !link_->IsDone()) {
                    if (!link_->IsBusy()) {
                        log::Warn("station: the saved replays could not be listed");
                        BuildList();
                        state_ = kIdle;
                        ShowScreen(true);
                    }
                    break;
                }
                BuildList();
                if (initialLoad_) {
                    pos_ = ClampListPos(GetStationMemory().post, count_, kPostRows);
                    initialLoad_ = false;
                    ShowScreen(true);
                }
                state_ = kIdle;
                break;
            case kPostStart:
                postFrames_ = 0;
                OpenPopup(kPopupWaiting);
                if (link_ == nullptr || !link_->RequestPost(order_[pos_.top + pos_.cursor])) postRefused_ = true;
                state_ = kPosting;
                break;
            case kPosting:
                ++postFrames_;
                if (postFrames_ > kPostLimit) {
                    log::Warn("station: the post did not finish within %d frames", kPostLimit);
                    result_ = kPopupTimedOut;
                    OpenPopup(kPopupTimedOut);
                    state_ = kResult;
                    break;
                }
                if (postFrames_ < kPostMinimum || (!postRefused_ && link_ != nullptr && link_->IsBusy())) break;
                if (!postRefused_ && link_ != nullptr && link_->IsDone()) {
                    result_ = kPopupPosted;
                    MoveCursor(0, true);
                } else {
                    result_ = kPopupFailed;
                }
                postRefused_ = false;
                if (PopupController* p = GetPopup(kPopupWaiting)) p->Close();
                state_ = kPostTime;
                break;
            case kPostTime:
                state_ = kPostTimeWait;
                break;
            case kPostTimeWait:
                OpenPopup(result_);
                state_ = kResult;
                break;
            case kReadReplay:
                if (link_ == nullptr || !link_->RequestReadSaved(order_[pos_.top + pos_.cursor])) {
                    state_ = kIdle;
                    break;
                }
                state_ = kReadWait;
                break;
            case kReadWait:
                if (link_->IsBusy()) break;
                state_ = kIdle;
                if (link_->IsDone()) SetUpPlayback();
                break;
            default:
                break;
        }
    }

    // The pointer, before the base reads the buttons (idle, no popup open: an open popup takes its
    // own clicks). Hovering a row with a replay that is not the cursor's brings the cursor onto it
    // by the list's own upward move (from the item below it); a click on such a row decides it, on
    // the arrows scrolls by one row past the visible ones, on the footer's hints acts as back or
    // decide. A click anywhere else, or on a row without a replay, does nothing.
    void Pointer() {
        if (state_ != kIdle || !IsIdle() || GetCurrentPopup() >= 0) return;
        CommonInput& in = Input();
        const bool click = in.TakeMouseClick(true);
        const int32_t hit = online::HitPointerArea(in, kAreas);
        const int32_t top = pos_.top;
        // The cursor set to an item and moved up by one: the move lands on the item above it.
        auto landAbove = [&](int32_t item) {
            if (item < 1 || item > count_) return;
            pos_.cursor = item - top;
            OnCursorMove(1);
        };
        if (hit >= 0 && hit < kPostRows) {
            const int32_t item = top + hit;
            if (item >= count_) return;
            if (in.IsMouseInUse() && item != top + pos_.cursor) landAbove(item + 1);
            if (click) in.KeepPointerDevice(kButtonA);
            return;
        }
        if (!click) return;
        switch (hit) {
            case kAreaUp: landAbove(top); break;
            case kAreaDown: landAbove(top + kPostRows + 1); break;
            case kAreaBack: in.KeepPointerDevice(kButtonB); break;
            case kAreaDecide: in.KeepPointerDevice(kButtonA); break;
            default: break;
        }
    }

    void SetUpPlayback() {
        save::ExtSaveDataUtility* u = save::ExtSaveDataUtility::GetInstance();
        const uint8_t* record = u != nullptr ? u->replay_record() : nullptr;
        if (record == nullptr) return;
        playbackScene_ = Gumo::Replay::WriteReplayPlaybackSetting(record, 1, 1);
        if (playbackScene_ == kSceneNone) {
            // A game type the playback refuses (only an edited save holds one): the list stays.
            log::Warn("station: a saved replay of game type %u cannot be played back", record[5]);
            return;
        }
        playbackRequested_ = true;
        const int32_t item = pos_.top + pos_.cursor;
        if (rowRecords_ && rowRecords_->GetRow(static_cast<uint32_t>(item)) != nullptr &&
            rowRecords_->GetRow(static_cast<uint32_t>(item))->IsListed()) {
            link_->SetSavedFlags(order_[item], 1);
            link_->WriteFlagsNow(order_[item]);
        }
        ShowScreen(false);
        ClearTexts();
        SetInputLock(true);
    }

    void BuildList() {
        count_ = link_ != nullptr ? std::min(link_->ListedCount(), kPostListCapacity) : 0;
        if (count_ > 0) rowRecords_ = std::make_unique<On::ReplayToukouList>(static_cast<uint32_t>(count_));
        const uint8_t* headers[kPostListCapacity] = {};
        for (int32_t i = 0; i < count_; ++i) headers[i] = link_->SavedHeader(static_cast<uint32_t>(i));
        SortNewestFirst(headers, count_, order_);
        for (int32_t i = 0; i < count_; ++i) {
            On::ReplayToukouData* row = rowRecords_->GetRow(static_cast<uint32_t>(i));
            const uint8_t* h = link_->SavedHeader(order_[i]);
            if (row == nullptr || h == nullptr) continue;
            row->SetFromReplayHeader(h);
            row->SetListed((link_->SavedFlags(order_[i]) & 1u) == 0 ? 1 : 0);
        }
        if (rowRecords_) rowRecords_->SetCount(static_cast<uint32_t>(count_));
        visible_ = std::min(count_, kPostRows);
        pos_ = ClampListPos(pos_, count_, kPostRows);
        ShowCounters(count_, count_ > 0 ? pos_.top + pos_.cursor + 1 : 0);
    }

    bool MoveCursor(int32_t delta, bool animate) {
        const int32_t target = pos_.top + pos_.cursor + delta;
        if (count_ == 0 || target < 0 || target >= count_) {
            if (count_ == 0) {
                for (int r = 0; r < kPostRows; ++r) ClearRow(r);
                ShowCounters(count_, 0);
            }
            return false;
        }
        if (target < pos_.top) pos_.top = target;
        if (target >= pos_.top + visible_) pos_.top += 1;
        pos_.cursor = target - pos_.top;
        ShowCounters(count_, target + 1);
        for (int r = 0; r < kPostRows; ++r) {
            if (r >= visible_) {
                ClearRow(r);
                continue;
            }
            const bool lit = r == pos_.cursor && animate;
            for (const char* c : {"list_panel0", "list_panel1"}) rows_[r].GetCast(c).SetImageCell(lit ? 1 : 0);
            const On::ReplayToukouData* row = rowRecords_ ? rowRecords_->GetRow(static_cast<uint32_t>(pos_.top + r)) : nullptr;
            const uint32_t type = row != nullptr ? row->GetMatchType() : 0;
            rows_[r].GetCast("list_mode").SetImageCell(type == 1 || type == 5 ? 1 : type == 2 ? 2 : type == 3 ? 3 : 0);
            if (lit != highlight_[r]) Play(rows_[r], lit ? "on" : animate ? "off" : "loop_off");
            highlight_[r] = lit;
        }
        if (animate) {
            WaitMotion(rows_[pos_.cursor].Get(), delta > 0 ? kWaitRowDown : kWaitRowUp);
            redrawRows_ = true;
        }
        arrows_[0].SetVisible(pos_.top > 0);
        arrows_[1].SetVisible(pos_.top + kPostRows < count_);
        return true;
    }

    void ClearRow(int32_t r) {
        newMarks_[r].SetVisible(false);
        rowTexts_[r]->Clear();
        Play(rows_[r], "loop_no_replay", false);
        for (const char* c : {"list_panel0", "list_panel1"}) rows_[r].GetCast(c).SetImageCell(0);
        highlight_[r] = false;
    }

    void RedrawRowTexts() {
        redrawRows_ = false;
        for (int r = 0; r < kPostRows; ++r) {
            On::ReplayToukouData* row = r < visible_ && rowRecords_ ? rowRecords_->GetRow(static_cast<uint32_t>(pos_.top + r)) : nullptr;
            if (row == nullptr) {
                newMarks_[r].SetVisible(false);
                rowTexts_[r]->Clear();
                continue;
            }
            float pos[2] = {}, scale[2] = {};
            rows_[r].GetCast("pos_new_list").GetWorldPositionAndScale(pos, scale);
            newMarks_[r].GetCast("new_offset").SetPositionAndScale(pos, nullptr);
            newMarks_[r].SetVisible(row->IsListed() != 0);
            PutStringInCastBox(rowTexts_[r], ReadCastTextValues(rows_[r].GetCast("list_sysfont0")), row->GetFirstDateText(), 0, kTextDrawLayer);
            rowTexts_[r]->SetVisible(true);
        }
    }

    void ShowReplayInfo(int32_t item) {
        On::ReplayToukouData* row = rowRecords_ ? rowRecords_->GetRow(static_cast<uint32_t>(item)) : nullptr;
        TideWalkLayerHandle& thumb = panels_[4];
        TideWalkLayerHandle& info = panels_[6];
        TideWalkLayerHandle& replay = panels_[3];
        if (row == nullptr) {
            for (auto& l : labels_) l.SetVisible(false);
            for (auto* t : nameTexts_) t->Clear();
            versionText_->Clear();
            Play(thumb, "in_no_replay");
            Play(info, "in_no_replay");
            return;
        }
        const uint32_t type = row->GetMatchType();
        thumb.GetCast("thumbnail_bg").SetImageCell(type == 1 || type == 5 ? 1 : type == 2 ? 2 : type == 3 ? 3 : 0);
        const uint32_t layout = std::min<uint32_t>(row->GetLayout(), 4);
        static constexpr int kUsed[5] = {1, 2, 2, 3, 4};
        static constexpr int kRightFrom[5] = {0, 1, 1, 1, 2};
        bool cpu[4] = {};
        for (int p = 0; p < 4; ++p) {
            On::PlayerData* pd = row->GetPlayer(static_cast<uint32_t>(p));
            const bool present = p < kUsed[layout] && pd != nullptr && pd->IsValid();
            cpu[p] = present && pd->GetCpuFlag() != 0;
            char cast[24];
            std::snprintf(cast, sizeof cast, "thumbnail_chara0%d", p);
            thumb.GetCast(cast).SetVisible(present);
            if (present) thumb.GetCast(cast).SetImageCell(ThumbnailCell(pd->GetCharacter(), p >= kRightFrom[layout]));
        }
        anchorStyle_ = row->GetRuleType() < 2;
        const std::array<int32_t, 4> cells = PostLabelCells(cpu);
        for (int p = 0; p < 4; ++p) {
            const bool used = p < kUsed[layout];
            labels_[p].SetVisible(used);
            if (!used) continue;
            // A tournament replay (match type 5) names its players by their entrant labels.
            const int32_t cell = type == 5 ? BrowserLabelCell(true, false, row->GetPlayerLowBits(static_cast<uint32_t>(p)),
                                                              row->GetPlayerCpuLevel(static_cast<uint32_t>(p)))
                                           : cells[static_cast<size_t>(p)];
            labels_[p].GetCast("player_logo").SetImageCell(cell);
            Play(labels_[p], "in");
            On::PlayerData* pd = row->GetPlayer(static_cast<uint32_t>(p));
            const int32_t code = std::clamp(pd->GetCode(), 0, 4);
            for (const char* f : {"name%d_flag", "name%d_flag_shadow"}) {
                char cast[24];
                std::snprintf(cast, sizeof cast, f, p);
                info.GetCast(cast).SetImageCell(code);
            }
        }
        names_ = row;
        for (const char* c : {"logo_big", "logo_big_shadow"}) replay.GetCast(c).SetImageCell(row->GetRuleType() == 1 ? 1 : 0);
        for (const char* c : {"logo_smale", "logo_smale_shadow"})
            replay.GetCast(c).SetImageCell(type == 1 || type == 5 ? 1 : type == 2 ? 2 : type == 3 ? 3 : 0);
        const int32_t tags[2] = {ReplayTagCell(static_cast<uint32_t>(row->GetSideValue0())),
                                 ReplayTagCell(static_cast<uint32_t>(row->GetSideValue1()))};
        for (int i = 0; i < 2; ++i) {
            TideWalkCastHandle c = replay.GetCast(i == 0 ? "replay_tag0" : "replay_tag1");
            c.SetVisible(tags[i] >= 0);
            if (tags[i] >= 0) c.SetImageCell(tags[i]);
        }
        versionText_->Clear();
        const std::u16string version = ReplayVersionText(row->GetVersionNumber());
        PutStringInCastBox(versionText_, ReadCastTextValues(info.GetCast("num_replay_ver")), version.c_str(), 0, kTextDrawLayer);
        versionText_->SetVisible(true);
        const std::string motion = std::string(thumbnailShown_ ? "on_" : "in_") + kLayoutMotions[layout];
        Play(thumb, motion.c_str());
        Play(info, motion.c_str());
        thumbnailShown_ = true;
        usedPlayers_ = kUsed[layout];
        LayoutPlayerInfo();
    }

    void LayoutPlayerInfo() {
        TideWalkLayerHandle& info = panels_[6];
        for (int p = 0; p < 4; ++p) {
            char cast[32];
            std::snprintf(cast, sizeof cast, anchorStyle_ ? "pos_player_nostyle%d" : "pos_player%d", p);
            float pos[2] = {}, scale[2] = {};
            info.GetCast(cast).GetWorldPositionAndScale(pos, scale);
            labels_[p].GetCast("null_player").SetPositionAndScale(pos, nullptr);
            if (names_ == nullptr || p >= usedPlayers_) {
                nameTexts_[p]->Clear();
                continue;
            }
            std::snprintf(cast, sizeof cast, "name%d_sysfont", p);
            PutStringInCastBox(nameTexts_[p], ReadCastTextValues(info.GetCast(cast)), names_->GetPlayer(static_cast<uint32_t>(p))->GetName(), 0,
                               kTextDrawLayer);
            nameTexts_[p]->SetVisible(true);
        }
    }

    void ShowScreen(bool in) {
        leaving_ = !in;
        pendingScreen_ = in ? kWaitIn : kWaitOut;
        for (int i = 0; i < 3; ++i) Play(panels_[i], in ? "in" : "out");
        for (auto& a : arrows_) {
            a.SetVisible(count_ >= 7);
            if (count_ >= 7) Play(a, in ? "in" : "out");
        }
        Play(panels_[3], in && count_ == 0 ? "in_no_replay" : in ? "in" : "out");
        if (!in) {
            Play(panels_[4], "out");
            Play(Mask(), "out");
            Play(panels_[6], "out");
            for (auto& m : newMarks_) Play(m, "out");
        } else {
            panels_[3].GetCast("replay_tag0").SetVisible(false);
            panels_[3].GetCast("replay_tag1").SetVisible(false);
            Play(panels_[4], count_ == 0 ? "in_no_replay" : "in_set");
            Play(panels_[6], count_ == 0 ? "in_no_replay" : "in_set");
            Play(Mask(), "in");
            for (auto& r : rows_) r.SetVisible(false);
        }
        rowsIn_ = in;
        rowCounter_ = -1;
        rowsAnimating_ = true;
        for (auto& l : labels_) l.SetVisible(false);
    }

    void StepRows() {
        if (!rowsAnimating_) return;
        if (rowCounter_ < 0) {
            rowCounter_ = 0;
            MoveCursor(0, false);
            StartRow(0);
            return;
        }
        const TideWalk::Layer* l = rows_[rowCounter_].Get();
        if (l != nullptr && l->GetFrame() < 2.0f && !l->IsAnimationEnded()) return;
        if (++rowCounter_ >= kPostRows) {
            rowsAnimating_ = false;
            return;
        }
        StartRow(rowCounter_);
    }
    void StartRow(int32_t r) {
        const char* kind = r >= visible_ ? "no_replay" : r == pos_.cursor ? "on" : "off";
        rows_[r].SetVisible(true);
        Play(rows_[r], ((rowsIn_ ? std::string("in_") : std::string("out_")) + kind).c_str());
    }

    void ShowCounters(int32_t total, int32_t position) {
        TideWalkLayerHandle& panel = panels_[2];
        const std::array<int32_t, 3> t = CounterDigits(total, true), p = CounterDigits(position, false);
        for (int i = 0; i < 3; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "total_num%d", i);
            panel.GetCast(name).SetVisible(t[static_cast<size_t>(i)] >= 0);
            if (t[static_cast<size_t>(i)] >= 0) panel.GetCast(name).SetImageCell(t[static_cast<size_t>(i)]);
            std::snprintf(name, sizeof name, "list_num%d", i);
            panel.GetCast(name).SetVisible(p[static_cast<size_t>(i)] >= 0);
            if (p[static_cast<size_t>(i)] >= 0) panel.GetCast(name).SetImageCell(p[static_cast<size_t>(i)]);
        }
    }

    void ClearTexts() {
        guide_->Clear();
        for (auto* t : rowTexts_) t->Clear();
        for (auto* t : nameTexts_) t->Clear();
        versionText_->Clear();
    }

    StationLink* link_;
    OnlineMenuLink* online_;
    InternetTideWalkExt lists_{3};
    TideWalkLayerHandle panels_[std::size(kPanels)];
    TideWalkLayerHandle arrows_[2], rows_[kPostRows], newMarks_[kPostRows], labels_[4];
    MessageManager* guide_ = nullptr;
    MessageManager* rowTexts_[kPostRows] = {};
    MessageManager* nameTexts_[4] = {};
    MessageManager* versionText_ = nullptr;  // the info panel's version number
    std::unique_ptr<On::ReplayToukouList> rowRecords_;
    On::ReplayToukouData* names_ = nullptr;
    uint32_t order_[kPostListCapacity] = {};
    bool highlight_[kPostRows] = {};
    ListPos pos_;
    uint32_t state_ = kAskHeaders;
    uint32_t playbackScene_ = 0;
    int32_t result_ = kPopupPosted;
    int32_t count_ = 0;
    int32_t visible_ = 0;
    int32_t postFrames_ = 0;
    int32_t pendingScreen_ = -1;
    int32_t rowCounter_ = -1;
    int32_t usedPlayers_ = 0;
    bool rowsAnimating_ = false;
    bool rowsIn_ = true;
    bool redrawRows_ = false;
    bool initialLoad_ = true;
    bool ownsManager_ = false;
    bool playbackRequested_ = false;
    bool arrowPressActive_ = false;
    int32_t arrowPressTimer_ = 0;
    bool thumbnailShown_ = false;
    bool anchorStyle_ = false;
    bool postRefused_ = false;
    bool leaving_ = false;
};

}  // namespace replay_post

MainMenuBaseTask* CreateReplayPostScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new replay_post::ReplayPostScreen(sequencer, a, b);
}

}  // namespace gumo::menu::station
