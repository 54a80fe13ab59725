// The broadcast station (GumogumoBSTask): menu screen 30, opened from the network top menu, and
// the start screen of scene 21, to which a watched replay returns. Four lists of posted replays
// (0 the "Replay_0" board with rank numbers, 1 "Replay_1", 2 all of them merged, 3 the friends'
// posts) eight rows at a time, the description of the replay under the cursor, a wall of 28
// televisions behind, and a sort panel (a second task) naming the list shown.
//
// Rules of this screen:
// - The lists come from the data manager through the station link; every entry is described only
//   through the online records, which bring other machines' values into range.
// - Each list keeps its own position while the screen lives, and the positions survive a watched
//   replay (the session memory), brought back into the list when it has become shorter.
// - Actions are taken only in states 1 and 2 and while the data manager is idle: decide (download
//   and watch the row), back, X (the posting screen), Y (the poster's profile), the shoulders (the
//   previous and the next list, 0 -> 1 -> 2 -> 3 -> 0).
// - Pointer (states 1 and 2, idle, no popup, data manager idle): hovering a row with an entry puts
//   the cursor on it; a click on a row decides it, on the hints of the footer or the arrows acts
//   as their buttons (previous and next list, profile, posting screen, back, decide, up, down);
//   a click anywhere else, or on a row without an entry, does nothing.
// - A failed load or download shows popup 2, whose closing leaves the screen; the store going
//   offline while idle raises the offline error.
// - The first visit shows the explanation popup once (progress flag 103 of the game save).
//
// States: 0 loading (popup 0) -> 1 showing -> 2 idle; 2 -> 3 list out -> 4 list in -> 2; 2 -> 5
//   download (popup 4) -> the playback scene, or popup 2 -> back; back or X: panels out -> 6
//   leaving -> 7 finished.
// Motions ("internet/gumogumoBS.narc", first scene, draw layer 80): "replay" "in_no_replay",
//   "loop_no_replay", "next", "next_no_replay", "out"; "thumbnail" and "playerinfo" "in_1p" ..
//   "in_4p", "in_2p_com", "is_no_replay", "in_no_replay", "out" (waited: panels in, id 0);
//   "userinfo" "in", "in_no_replay", "out"; "arrow_up"/"arrow_down" "in", "out", "press";
//   "total_panel", "index_gumogumoBS", "thumbnail_mask" "in", "out"; row copies of "list" "in",
//   "out", "on", "off", "loop_on", "loop_off", "press" (waited: id 2); "new" marks; the 28 "bg"
//   copies "in", "out", "rot". Sort panel ("internet/gumogumoBS_panel.narc", draw layer 79):
//   "sort_panel" "in", "out", poses "typ_keyboard", "typ_gamepad".
// Leaves to: back (the network top menu), screen 35 (the posting screen, kept), or the playback
//   scene (return scene 21) after writing the game setting and the session memory.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/online/list_owner.h"
#include "menus/online/online_link.h"
#include "menus/online/pointer_areas.h"
#include "menus/station/station_link.h"
#include "menus/station/station_screens.h"
#include "menus/station/station_tables.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_records.h"
#include "src/game/replay/replay_player.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/system_text.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu::station {
namespace station_browser {

namespace On = Gumo::Online;

constexpr const char* kArchive = "internet/gumogumoBS.narc";
constexpr const char* kPanelArchive = "internet/gumogumoBS_panel.narc";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kPanelDrawLayer = 79;
constexpr uint8_t kTextDrawLayer = 20;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
constexpr uint32_t kNoReplayText = 36;
constexpr int32_t kTvInterval = 31;
constexpr float kTvSwapFrame = 9.0f;
constexpr size_t kReplayImageSize = 92784;
constexpr int32_t kPresenceStation = 13;
constexpr uint8_t kKeyP = 0x19, kKeyR = 0x13, kKeyLeft = 0xCB, kKeyRight = 0xCD;  // key codes

// Pointer areas: the eight rows (ids 0-7), then the footer's hints and the list's arrows.
enum AreaId : int32_t {
    kAreaPrevList = 50,
    kAreaNextList = 51,
    kAreaUp = 52,
    kAreaDown = 53,
    kAreaProfile = 60,
    kAreaPosting = 61,
    kAreaBack = 98,
    kAreaDecide = 99,
};
constexpr online::PointerArea kAreas[] = {
    {0, 0.0f, 0.279f, 0.334f, 0.324f},     {1, 0.0f, 0.344f, 0.335f, 0.395f},
    {2, 0.0f, 0.411f, 0.333f, 0.459f},     {3, 0.001f, 0.481f, 0.333f, 0.521f},
    {4, 0.0f, 0.545f, 0.334f, 0.595f},     {5, 0.0f, 0.612f, 0.335f, 0.664f},
    {6, 0.0f, 0.679f, 0.335f, 0.728f},     {7, 0.0f, 0.744f, 0.334f, 0.794f},
    {kAreaPrevList, 0.215f, 0.856f, 0.233f, 0.886f}, {kAreaNextList, 0.24f, 0.855f, 0.26f, 0.88f},
    {kAreaUp, 0.149f, 0.217f, 0.183f, 0.253f},       {kAreaDown, 0.148f, 0.813f, 0.183f, 0.83f},
    {kAreaProfile, 0.55f, 0.892f, 0.571f, 0.933f},   {kAreaPosting, 0.64f, 0.893f, 0.661f, 0.931f},
    {kAreaBack, 0.734f, 0.892f, 0.765f, 0.933f},     {kAreaDecide, 0.826f, 0.892f, 0.862f, 0.93f},
};

enum State : uint32_t {
    kLoading = 0,
    kShowing = 1,
    kIdle = 2,
    kListOut = 3,
    kListIn = 4,
    kDownload = 5,
    kLeaving = 6,
    kFinished = 7,
};
enum PopupIndex : int32_t { kPopupLoading = 0, kPopupExplain = 1, kPopupFailed = 2, kPopupDownloading = 4 };
enum WaitId : uint32_t { kWaitPanelsIn = 0, kWaitPanelsOut = 1 };
enum LeaveTarget : uint32_t { kLeaveBack = 0, kLeavePosting = 1 };

constexpr MenuCursorLink kLinks[] = {
    {"none", 1, 2, -1, -1, 1, 1, 0, 0, 0},
    {"none", -1, 0, -1, -1, 0, 0, 0, 0, 0},
    {"none", 0, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

void Play(const TideWalkLayerHandle& layer, const char* motion, bool restart = true) {
    if (layer) const_cast<TideWalkLayerHandle&>(layer).PlayAnimation(layer.GetAnimationId(motion), restart);
}
bool Ended(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    return l == nullptr || l->IsAnimationEnded() || l->IsLooping() || l->IsPaused();
}
std::string CurrentMotion(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    const char* n = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
    return n != nullptr ? n : "";
}

MessageManager* MakeText(TaskBase* owner) {
    auto* m = new MessageManager(owner, 1);
    m->SetFontByName(TextFontArchive(2, 2), 0);
    m->SetDrawLayer(kTextDrawLayer);
    m->ClearShadow();
    m->SetSpeed(0);
    return m;
}

void ShowDigits(const TideWalkLayerHandle& layer, const char* prefix, const std::array<int32_t, 3>& digits) {
    for (int i = 0; i < 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "%s%d", prefix, i);
        TideWalkCastHandle c = layer.GetCast(name);
        c.SetVisible(digits[static_cast<size_t>(i)] >= 0);
        if (digits[static_cast<size_t>(i)] >= 0) c.SetImageCell(digits[static_cast<size_t>(i)]);
    }
}

// One visible row of the list.
struct Row {
    char16_t name[18] = {};
    uint32_t rank = 0;
    bool own = false;
    bool isNew = false;
    uint8_t mode = 4;
    bool lit = false;
};

class StationBrowserScreen;

// The browser's eight rows (the one list widget): the poster's name (message cell 1), the title
// label, the rank digits and the "new" mark of each row; the player's own posts are marked.
// A row takes its entry from the screen whenever it is drawn.
class StationRows final : public online::ListObject {
public:
    explicit StationRows(StationBrowserScreen* screen);
    ~StationRows() override {
        for (auto& m : newMarks) m.ReleaseRef();
    }
    Row rows[kBrowserRows];
    TideWalkLayerHandle newMarks[kBrowserRows];

protected:
    void UpdateRow(int32_t row) override;
    bool IsItemMarked(int32_t item) const override {
        const int32_t r = item - top();
        return item < count() && r >= 0 && r < kBrowserRows && rows[r].own;
    }

private:
    static constexpr int32_t kNameCell = 1;
    StationBrowserScreen* screen_;
};

class StationBrowserScreen final : public online::InternetListOwnerBase {
public:
    StationBrowserScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : InternetListOwnerBase(sequencer), link_(GetStationLink()), online_(GetOnlineMenuLink()) {
        messagesA_ = a;
        messagesB_ = b;
        // Only up and down move on this screen (the lists change with the shoulders and keys).
        SetCursorTable(&kLinkTable);
        SetHintLayout(24);
        whiteBox = true;
        SetInputLock(true);
        if (link_ != nullptr) link_->CreateManager();
        auto rows = std::make_unique<StationRows>(this);
        rows_ = rows.get();
        list_ = std::move(rows);
        list_->SetDelegate(this, true);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, nullptr, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            BindLayers(player);
        }
        if (ResTideWalkProject* panel = LoadMenuProjectFile(this, kPanelArchive)) {
            sortPlayer_ = new TideWalkScenePlayer(this, panel, nullptr);
            sortPlayer_->SetLayer(kPanelDrawLayer);
            sortPanel_ = sortPlayer_->GetLayer("sort_panel");
            sortPanel_.GetCast("sort").SetImageCell(0);
        }
        ReservePopups(5);
        RegisterPopup(kPopupLoading, CreateInternetPopup(9, this));
        RegisterPopup(kPopupExplain, CreateInternetPopup(22, this));
        RegisterPopup(kPopupFailed, CreateInternetPopup(17, this));
        RegisterPopup(kPopupDownloading, CreateInternetPopup(9, this));
        for (auto*& t : userTexts_) t = MakeText(this);
        for (auto*& t : nameTexts_) t = MakeText(this);
        noReplayText_ = MakeText(this);
        versionText_ = MakeText(this);
        kind_ = std::clamp(GetStationMemory().sortKind, 0, 3);
        ShowCounter(true, 0);
        ShowCounter(false, 0);
        // The list stands empty until the lists have loaded: its entering rows show no entry.
        list_->SetItemCount(0, true);
        SetupTvWall();
        ShowPanels(true, 0);
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
        SetRichPresenceKind(&presence_, kPresenceStation);
        UpdateRichPresence(&presence_);
        downloaded_.assign(kReplayImageSize, 0);
    }
    ~StationBrowserScreen() override {
        DestroyPopups();
        if (link_ != nullptr && link_->HasManager()) link_->DestroyManager();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        for (auto* l : {&replay_, &thumbnail_, &playerInfo_, &userInfo_, &arrowUp_, &arrowDown_, &total_, &index_,
                        &mask_, &badge_, &sortPanel_})
            l->ReleaseRef();
        for (auto& r : labels_) r.ReleaseRef();
        for (auto& r : tvs_) r.ReleaseRef();
        delete sortPlayer_;
    }

    void OnInputStart() override { Enter(kLoading); }

    bool OnCursorMove(int32_t item) override {
        if ((state_ != kShowing && state_ != kIdle) || (link_ != nullptr && link_->IsBusy())) return false;
        const int32_t at = Item();
        if (item == 1 && at > 0) {
            list_->MoveCursor(online::ListMove::kUp);
            Play(arrowUp_, "press");
            PlaySe(kSeCursor);
        } else if (item == 2 && at + 1 < count_) {
            list_->MoveCursor(online::ListMove::kDown);
            Play(arrowDown_, "press");
            PlaySe(kSeCursor);
        }
        return false;
    }

    void OnAction(uint32_t action, int32_t) override {
        if ((state_ != kShowing && state_ != kIdle) || (link_ != nullptr && link_->IsBusy())) return;
        switch (action) {
            case kActionDecide:
                if (count_ <= 0 || Item() >= count_ || !listFocused_) break;
                // The download starts when the row's press motion has ended (OnRowDecided).
                if (!list_->PressCursorRow()) break;
                SetInputLock(true);
                PlaySe(kSeDecide);
                break;
            case kActionCancel:
                SetInputLock(true);
                leave_ = kLeaveBack;
                ShowPanels(false, 0);
                PlaySe(kSeBack);
                break;
            case kActionX:
                SetInputLock(true);
                leave_ = kLeavePosting;
                ShowPanels(false, 0);
                PlaySe(kSeDecide);
                break;
            case kActionY:
                if (count_ > 0 && online_ != nullptr && link_ != nullptr)
                    online_->OpenUserOverlay(link_->EntryOwner(static_cast<uint32_t>(kind_), static_cast<uint32_t>(Item())));
                break;
            case kActionLeftShoulder:
            case kActionRightShoulder:
                pendingKind_ = (kind_ + (action == kActionLeftShoulder ? 3 : 1)) % 4;
                Enter(kListOut);
                PlaySe(kSeCursor);
                break;
            default:
                break;
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitPanelsIn:
                if (noReplay_) Play(replay_, "loop_no_replay");
                tvActive_ = true;
                break;
            case kWaitPanelsOut:
                Enter(kLeaving);
                break;
            default:
                break;
        }
        return false;
    }

    // The pressed row's motion has ended: its replay is downloaded.
    void OnRowDecided(int32_t) override {
        if (state_ != kIdle && state_ != kShowing) return;
        // The row's item may have gone from a list that changed meanwhile.
        if (link_ != nullptr && Item() < static_cast<int32_t>(link_->ListCount(static_cast<uint32_t>(kind_)))) {
            OpenPopup(kPopupDownloading);
            Enter(kDownload);
        } else {
            SetInputLock(false);
        }
    }

    // The cursor moved (a key, or a scroll): the position is remembered and the entry described.
    void OnCursorMoved(int32_t) override {
        memory_[kind_] = position();
        UpdateListInfo();
        Describe();
    }

    // The entry of a row, from the current list (mode 4: no entry).
    void FillRow(int32_t item, Row* row) const {
        *row = Row{};
        const uint8_t* h = item >= 0 && item < count_ && link_ != nullptr
                               ? link_->EntryHeader(static_cast<uint32_t>(kind_), static_cast<uint32_t>(item))
                               : nullptr;
        if (h == nullptr) return;
        On::OwnerData owner;
        owner.SetFromReplayInfo(h);
        std::memcpy(row->name, owner.GetPosterName(), sizeof row->name - 2);
        row->isNew = link_->IsEntryNew(static_cast<uint32_t>(kind_), static_cast<uint32_t>(item));
        row->mode = DisplayModeOfKind(static_cast<uint32_t>(kind_));
        const uint64_t own = link_->OwnUserId();
        row->own = own != 0 && link_->EntryOwner(static_cast<uint32_t>(kind_), static_cast<uint32_t>(item)) == own;
        row->rank = kind_ == 0 ? RankOfPosition(Gumo::GetNetworkSaveRecord() + 1600, item) : 0;
    }

    void OnPopupClosed(int32_t index, uint32_t result) override {
        switch (index) {
            case kPopupLoading:
                SetInputLock(false);
                if (result == 10 || (result == 2 && state_ == kLoading)) {
                    Enter(kFinished);
                    OpenPopup(kPopupFailed);
                } else if (uint8_t* flags = Gumo::GetGameProgressFlags(); flags != nullptr && !(flags[kProgressByte] & kExplainedBit)) {
                    flags[kProgressByte] |= kExplainedBit;
                    save::WriteSaveBlock(save::kBlockGame, Gumo::GetGameSaveRecord(), static_cast<uint32_t>(Gumo::kGameSaveSize), true);
                    OpenPopup(kPopupExplain);
                }
                break;
            case kPopupFailed:
                BackMenu();
                break;
            case kPopupDownloading:
                SetInputLock(false);
                break;
            default:
                break;
        }
    }

    void Update() override {
        Keys();
        Pointer();
        list_->Update();
        CommonPopupOwnerMenuTask::Update();
        if (link_ != nullptr) link_->Update();
        StepState();
        if (pendingPanels_ != 0) {
            if (pendingPanels_ == 2 || (Ended(replay_) && Ended(thumbnail_) && Ended(playerInfo_))) {
                const uint32_t id = pendingPanels_ == 1 ? kWaitPanelsIn : kWaitPanelsOut;
                pendingPanels_ = 0;
                OnWaitMotionEnd(nullptr, id);
            }
        }
        StepTvWall();
        if (sortPlayer_ != nullptr && sortPanel_)
            sortPlayer_->SampleAnimationStart(sortPanel_, Input().IsKeyboardInUse() ? "typ_keyboard" : "typ_gamepad");
    }

    // For tests: where the list stands and what it shows.
    uint32_t state() const { return state_; }
    int32_t kind() const { return kind_; }
    ListPos position() const { return ListPos{list_->top(), std::max(list_->cursor(), 0)}; }
    int32_t count() const { return count_; }

private:
    static constexpr uint32_t kProgressByte = 12;  // progress flag 103: bit 7 of the fourth word
    static constexpr uint8_t kExplainedBit = 0x80;

    void BindLayers(TideWalkScenePlayer* player) {
        replay_ = player->GetLayer("replay");
        thumbnail_ = player->GetLayer("thumbnail");
        playerInfo_ = player->GetLayer("playerinfo");
        userInfo_ = player->GetLayer("userinfo");
        arrowUp_ = player->GetLayer("arrow_up");
        arrowDown_ = player->GetLayer("arrow_down");
        total_ = player->GetLayer("total_panel");
        index_ = player->GetLayer("index_gumogumoBS");
        mask_ = player->GetLayer("thumbnail_mask");
        layerLists_->AddList(player, "player", 4);
        layerLists_->AddList(player, "new", kBrowserRows + 1);  // the rows' marks, then the description's badge
        layerLists_->AddList(player, "list", kBrowserRows);
        layerLists_->AddList(player, "bg", kTvCount);
        badge_ = layerLists_->GetLayer("new", kBrowserRows);
        // Row i on its anchor "pos_list<i>" of "list_offset"; its "new" mark beside it.
        const TideWalkLayerHandle offsets = player->GetLayer("list_offset");
        for (int i = 0; i < kBrowserRows; ++i) {
            rows_->newMarks[i] = layerLists_->GetLayer("new", i);
            rows_->newMarks[i].SetVisible(false);
            char name[16];
            std::snprintf(name, sizeof name, "pos_list%d", i);
            const TideWalkLayerHandle row = layerLists_->GetLayer("list", i);
            list_->BindRow(i, row, row.GetCast("null_list_offset"), offsets.GetCast(name));
        }
        for (int i = 0; i < 4; ++i) labels_[i] = layerLists_->GetLayer("player", i);
        for (int i = 0; i < kTvCount; ++i) tvs_[i] = layerLists_->GetLayer("bg", i);
        badge_.SetVisible(false);
    }

    // The keyboard's own keys of this screen: P the poster's profile, R the posting screen, Left
    // and Right the previous and the next list (the pad has buttons for them).
    void Keys() {
        if ((state_ != kShowing && state_ != kIdle) || !IsIdle() || GetCurrentPopup() >= 0 || (link_ != nullptr && link_->IsBusy()))
            return;
        if (Input().IsKeyTriggered(kKeyP)) {
            OnAction(kActionY, 0);
        } else if (Input().IsKeyTriggered(kKeyR)) {
            OnAction(kActionX, 0);
        } else if (Input().IsKeyTriggered(kKeyLeft)) {
            OnAction(kActionLeftShoulder, 0);
        } else if (Input().IsKeyTriggered(kKeyRight)) {
            OnAction(kActionRightShoulder, 0);
        }
    }

    // The pointer, before the base reads the buttons: hovering a row with an entry puts the cursor
    // on it (the view stays); a click presses the button its area stands for in the next frame
    // (rows decide, the hints and arrows act as their buttons). A click outside every area, or on
    // a row without an entry, does nothing.
    void Pointer() {
        if ((state_ != kShowing && state_ != kIdle) || !IsIdle() || GetCurrentPopup() >= 0 || (link_ != nullptr && link_->IsBusy()))
            return;
        CommonInput& in = Input();
        const bool click = in.TakeMouseClick(true);
        const int32_t hit = online::HitPointerArea(in, kAreas);
        const bool row = hit >= 0 && hit < kBrowserRows;
        const bool rowHasItem = row && list_->top() + hit < count_;
        if (in.IsMouseInUse() && rowHasItem && hit != list_->cursor()) {
            list_->SelectRow(hit, true);
            OnCursorMoved(Item());
            PlaySe(kSeCursor);
        }
        if (!click) return;
        switch (hit) {
            case kAreaPrevList: in.KeepPointerDevice(kButtonLeftShoulder); break;
            case kAreaNextList: in.KeepPointerDevice(kButtonRightShoulder); break;
            case kAreaUp: OnCursorMove(1); break;
            case kAreaDown: OnCursorMove(2); break;
            case kAreaProfile: in.KeepPointerDevice(kButtonY); break;
            case kAreaPosting: in.KeepPointerDevice(kButtonX); break;
            case kAreaBack: in.KeepPointerDevice(kButtonB); break;
            case kAreaDecide: in.KeepPointerDevice(kButtonA); break;
            default:
                if (rowHasItem) in.KeepPointerDevice(kButtonA);
                break;
        }
    }

    // ---- states ----
    void Enter(uint32_t s) {
        state_ = s;
        switch (s) {
            case kLoading:
                AttachToMenuFrame(3);
                SetInputLock(true);
                OpenPopup(kPopupLoading);
                if (link_ == nullptr || !link_->RequestRefresh()) failedToStart_ = true;
                break;
            case kShowing:
                list_->RedrawRows();
                UpdateListInfo();
                break;
            case kIdle:
                SetInputLock(false);
                Describe();
                break;
            case kListOut:
                SetInputLock(true);
                list_->Show(false);
                Play(total_, "out");
                Play(sortPanel_, "out");
                break;
            case kListIn:
                SetInputLock(true);
                SetSortKind(pendingKind_);
                list_->Show(true);
                Play(total_, "in");
                Play(sortPanel_, "in");
                break;
            case kDownload:
                SetInputLock(true);
                if (link_ == nullptr ||
                    !link_->RequestDownload(downloaded_.data(), static_cast<uint32_t>(Item()), static_cast<uint32_t>(kind_)))
                    failedToStart_ = true;
                break;
            default:
                break;
        }
    }

    void StepState() {
        switch (state_) {
            case kLoading:
                if (!failedToStart_ && link_ != nullptr && link_->IsBusy()) break;
                if (failedToStart_ || link_ == nullptr || !link_->IsDone()) {
                    failedToStart_ = false;
                    if (PopupController* p = GetPopup(kPopupLoading)) {
                        p->SetResult(10);
                        p->Close();
                    }
                    state_ = kFinished;
                    break;
                }
                count_ = static_cast<int32_t>(std::min<uint32_t>(link_->ListCount(static_cast<uint32_t>(kind_)), 9999));
                ShowCounter(true, count_);
                for (int k = 0; k < 4; ++k) memory_[k] = GetStationMemory().browser[k];
                PlaceList();
                Play(sortPanel_, "in");
                sortPanel_.GetCast("sort").SetImageCell(kind_);
                Enter(kShowing);
                break;
            case kShowing:
                if (GetCurrentPopup() == kPopupLoading && GetPopup(kPopupLoading) != nullptr && GetPopup(kPopupLoading)->IsInMotion())
                    break;
                if (PopupController* p = GetPopup(kPopupLoading); p != nullptr && p->IsOpen()) {
                    p->SetResult(1);
                    p->Close();
                }
                Enter(kIdle);
                break;
            case kIdle:
                if (online_ != nullptr && !online_->IsStoreOnline()) {
                    online_->RaiseOfflineError();
                    break;
                }
                if (noReplay_ && Ended(replay_) && CurrentMotion(replay_) != "out") Play(replay_, "loop_no_replay");
                break;
            case kListOut:
                if (list_->busy()) break;
                Enter(kListIn);
                break;
            case kListIn:
                if (list_->busy()) break;
                Enter(kIdle);
                break;
            case kDownload:
                if (!failedToStart_ && link_ != nullptr && link_->IsBusy()) break;
                if (failedToStart_ || link_ == nullptr || !link_->IsDone()) {
                    failedToStart_ = false;
                    log::Warn("station: the replay could not be downloaded");
                    SetInputLock(false);
                    OpenPopup(kPopupFailed);
                    state_ = kFinished;
                    break;
                }
                Remember();
                {
                    const uint32_t scene = Gumo::Replay::WriteReplayPlaybackSetting(downloaded_.data(), 0, 0);
                    if (scene == kSceneNone) {
                        // A game type the playback refuses: told as a failed download.
                        log::Warn("station: a replay of game type %u cannot be played back", downloaded_[5]);
                        SetInputLock(false);
                        OpenPopup(kPopupFailed);
                        state_ = kFinished;
                        break;
                    }
                    SceneSwitcher::SetReturnScene(kSceneBroadcastBrowser, 0);
                    SceneSwitcher::Request(scene);
                    log::Info("station: watching a downloaded replay in scene %u", scene);
                }
                if (PopupController* p = GetPopup(kPopupDownloading); p != nullptr && p->IsOpen()) p->Close();
                state_ = kFinished;
                break;
            case kLeaving:
                if (link_ != nullptr && link_->IsBusy()) break;
                if (link_ != nullptr && link_->HasManager()) link_->DestroyManager();
                state_ = kFinished;
                if (leave_ == kLeavePosting) {
                    GoToMenu(kScreenReplayPost2, true);
                } else {
                    BackMenu();
                }
                break;
            default:
                break;
        }
    }

    void Remember() {
        memory_[kind_] = position();
        for (int k = 0; k < 4; ++k) GetStationMemory().browser[k] = memory_[k];
        GetStationMemory().sortKind = kind_;
    }

    // ---- the list ----
    void SetSortKind(int32_t kind) {
        if (kind == kind_) return;
        memory_[kind_] = position();
        kind_ = kind;
        count_ = link_ != nullptr ? static_cast<int32_t>(std::min<uint32_t>(link_->ListCount(static_cast<uint32_t>(kind)), 9999)) : 0;
        ShowCounter(true, count_);
        sortPanel_.GetCast("sort").SetImageCell(kind_);
        PlaceList();
        Describe();
    }

    // The list holds the current kind's entries, at that kind's remembered position.
    void PlaceList() {
        const ListPos p = ClampListPos(memory_[kind_], count_, kBrowserRows);
        list_->SetItemCount(count_, true);
        list_->SetWindow(p.top, p.cursor);
        UpdateListInfo();
    }

    // The item under the cursor (0 with none).
    int32_t Item() const { return list_->top() + std::max(list_->cursor(), 0); }

    // The counters and the arrows of the list's position.
    void UpdateListInfo() {
        ShowCounter(false, count_ > 0 ? Item() + 1 : 0);
        arrowUp_.SetVisible(count_ >= 2 && Item() > 0);
        arrowDown_.SetVisible(count_ >= 2 && Item() + 1 < count_);
    }

    void ShowCounter(bool total, int32_t value) {
        ShowDigits(total_, total ? "total_num" : "list_num", CounterDigits(value, total));
    }

    // ---- the description of the replay under the cursor ----
    void Describe() {
        const uint8_t* h = count_ > 0 && link_ != nullptr
                               ? link_->EntryHeader(static_cast<uint32_t>(kind_), static_cast<uint32_t>(Item()))
                               : nullptr;
        noReplay_ = h == nullptr;
        On::OwnerData& owner = *station_.GetReplayData()->GetOwner();
        if (h != nullptr) {
            owner.SetFromReplayInfo(h);
            for (uint32_t p = 0; p < 4; ++p) {
                On::PlayerData* pd = station_.GetReplayData()->GetPlayer(p);
                *pd = On::PlayerData{};
                if (p < owner.GetPlayerCount()) pd->SetFromReplayPlayer(h + 40 + 64 * p);
            }
        }
        players_ = noReplay_ ? 0 : std::min<uint32_t>(owner.GetPlayerCount(), 4);
        ShowPanels(true, 2);
        ShowUserInfo(owner);
        ShowPlayers();
    }

    void ShowPanels(bool in, int mode) {
        if (in != panelsShown_ || mode == 0) {
            tvActive_ = false;
            for (auto& tv : tvs_) Play(tv, in ? "in" : "out");
        }
        if (!in) {
            Play(thumbnail_, "out");
            Play(playerInfo_, "out");
            Play(replay_, "out");
            Play(userInfo_, "out");
            for (auto* l : {&arrowUp_, &arrowDown_, &total_, &index_, &mask_}) Play(*l, "out");
            Play(sortPanel_, "out");
            list_->Show(false);
            for (auto* t : userTexts_) t->Clear();
            for (auto* t : nameTexts_) t->Clear();
            noReplayText_->Clear();
            versionText_->Clear();
            Remember();
            panelsShown_ = false;
            pendingPanels_ = 2;
            return;
        }
        std::string motion = "is_no_replay";
        if (!noReplay_ && players_ > 0) {
            bool anyCpu = false;
            for (uint32_t p = 0; p < players_; ++p) anyCpu = anyCpu || station_.GetReplayData()->GetPlayer(p)->GetCpuFlag() != 0;
            motion = "in_" + std::to_string(players_) + "p" + (anyCpu && players_ == 2 ? "_com" : "");
        }
        Play(thumbnail_, motion.c_str());
        Play(playerInfo_, motion.c_str());
        for (int i = 0; i < 4; ++i) {
            labels_[i].SetVisible(static_cast<uint32_t>(i) < players_);
            if (static_cast<uint32_t>(i) < players_) Play(labels_[i], "in");
        }
        if (mode == 0) {
            Play(replay_, "in_no_replay");
            Play(userInfo_, "in_no_replay");
            for (auto* l : {&arrowUp_, &arrowDown_, &total_, &index_, &mask_}) {
                l->SetVisible(true);
                Play(*l, "in");
            }
            pendingPanels_ = 1;
        } else if (!noReplay_) {
            Play(replay_, "next");
            Play(userInfo_, "in");
        } else {
            Play(replay_, "next_no_replay");
            Play(userInfo_, "in_no_replay");
        }
        panelsShown_ = true;
    }

    void ShowUserInfo(const On::OwnerData& owner) {
        const TideWalkLayerHandle& u = userInfo_;
        if (noReplay_) {
            for (auto* t : userTexts_) t->Clear();
            PutStringInCastBox(noReplayText_, ReadCastTextValues(u.GetCast("no_replay_sysfont")), systext::GetSystemTextW(kNoReplayText), 0,
                               kTextDrawLayer);
            noReplayText_->SetVisible(true);
        } else {
            noReplayText_->Clear();
            const char16_t* texts[3] = {owner.GetTimeText(), owner.GetDateText(), owner.GetPosterName()};
            for (int i = 0; i < 3; ++i) {
                char cast[24];
                std::snprintf(cast, sizeof cast, "userinf_sysfont%d", i);
                PutStringInCastBox(userTexts_[i], ReadCastTextValues(u.GetCast(cast)), texts[i], 0, kTextDrawLayer);
                userTexts_[i]->SetVisible(true);
            }
        }
        for (int i = 0; i < 2; ++i) {
            char cast[24];
            std::snprintf(cast, sizeof cast, "userinfo_window_tag%d", i);
            const int32_t cell = noReplay_ ? -1 : ReplayTagCell(static_cast<uint32_t>(owner.GetSideValue(static_cast<uint32_t>(i))));
            u.GetCast(cast).SetVisible(cell >= 0);
            if (cell >= 0) u.GetCast(cast).SetImageCell(cell);
        }
        badge_.SetVisible(!noReplay_);
        if (!noReplay_) {
            float pos[2] = {}, scale[2] = {};
            u.GetCast("pos_new_userinfo").GetWorldPositionAndScale(pos, scale);
            badge_.GetCast("new_offset").SetPositionAndScale(pos, nullptr);
        }
        thumbnail_.GetCast("thumbnail_bg").SetImageCell(noReplay_ ? 0 : static_cast<int32_t>(std::min<uint32_t>(owner.GetMatchKind(), 3)));
        for (int p = 0; p < 4; ++p) {
            char cast[24];
            std::snprintf(cast, sizeof cast, "thumbnail_chara0%d", p + 1);
            TideWalkCastHandle c = thumbnail_.GetCast(cast);
            const bool shown = !noReplay_ && static_cast<uint32_t>(p) < players_;
            c.SetVisible(shown);
            if (!shown) continue;
            float scale[2] = {1, 1};
            c.GetScale(scale);
            c.SetImageCell(ThumbnailCell(station_.GetReplayData()->GetPlayer(static_cast<uint32_t>(p))->GetCharacter(), scale[0] < 0));
        }
        for (const char* c : {"logo_big", "logo_big_shadow"}) replay_.GetCast(c).SetImageCell(noReplay_ ? 0 : static_cast<int32_t>(owner.GetFeverFlag() != 0));
        for (const char* c : {"logo_small", "logo_small_shadow"})
            replay_.GetCast(c).SetImageCell(noReplay_ ? 0 : static_cast<int32_t>(std::min<uint32_t>(owner.GetMatchKindCopy(), 3)));
    }

    void ShowPlayers() {
        uint8_t humans = 0, computers = 0;
        for (int p = 0; p < 4; ++p) {
            On::PlayerData* pd = station_.GetReplayData()->GetPlayer(static_cast<uint32_t>(p));
            const bool shown = !noReplay_ && static_cast<uint32_t>(p) < players_;
            labels_[p].SetVisible(shown);
            char cast[24];
            std::snprintf(cast, sizeof cast, "name%d_sysfont", p);
            if (!shown) {
                nameTexts_[p]->Clear();
                continue;
            }
            PutStringInCastBox(nameTexts_[p], ReadCastTextValues(playerInfo_.GetCast(cast)), pd->GetName(), 0, kTextDrawLayer);
            nameTexts_[p]->SetVisible(true);
            const int32_t flag = std::clamp(pd->GetCode(), 0, 4);
            for (const char* f : {"name%d_flag", "name%d_flag_shadow"}) {
                std::snprintf(cast, sizeof cast, f, p);
                playerInfo_.GetCast(cast).SetImageCell(flag);
            }
            const bool cpu = pd->GetCpuFlag() != 0;
            // A replay of five to eight players (game type 4) names its players by their entrant
            // bits and computer level; the others count the humans and computers before each.
            const bool many = station_.GetReplayData()->GetOwner()->GetManyPlayers() != 0;
            const int32_t cell = many ? BrowserLabelCell(true, cpu, pd->GetLowBits(), pd->GetCpuLevel())
                                      : BrowserLabelCell(false, cpu, humans, computers);
            labels_[p].GetCast("player_logo").SetImageCell(cell);
            if (cpu) {
                ++computers;
            } else {
                ++humans;
            }
            std::snprintf(cast, sizeof cast, "pos_player_nostyle%d", p);
            float pos[2] = {}, scale[2] = {};
            playerInfo_.GetCast(cast).GetWorldPositionAndScale(pos, scale);
            labels_[p].GetCast("null_player").SetPositionAndScale(pos, nullptr);
        }
        versionText_->Clear();
        if (!noReplay_) {
            const std::u16string version = ReplayVersionText(station_.GetReplayData()->GetOwner()->GetVersionNumber());
            PutStringInCastBox(versionText_, ReadCastTextValues(playerInfo_.GetCast("num_replay_ver")), version.c_str(), 0, kTextDrawLayer);
            versionText_->SetVisible(true);
        }
    }

    // ---- the television wall ----
    void SetupTvWall() {
        const TideWalkLayerHandle offsets = GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer("bg_offset") : TideWalkLayerHandle();
        for (int t = 0; t < kTvCount; ++t) {
            char name[16];
            std::snprintf(name, sizeof name, t == 14 ? "pos__bg_tv%d" : "pos_bg_tv%d", t);
            float pos[2] = {}, scale[2] = {};
            offsets.GetCast(name).GetWorldPositionAndScale(pos, scale);
            tvs_[t].GetCast("null_bg_offset").SetPositionAndScale(pos, nullptr);
            pictures_[t] = -1;
        }
        for (int t = 0; t < kTvCount; ++t) SetTvPicture(t, PickTvPicture(pictures_, t, static_cast<int32_t>(SysRand(0) % kTvPictures)));
    }
    void SetTvPicture(int32_t t, int32_t picture) {
        pictures_[t] = picture;
        tvs_[t].GetCast("bg_tv").SetImageCell(picture);
    }
    void StepTvWall() {
        if (!tvActive_) return;
        if (changing_ >= 0) {
            const TideWalk::Layer* l = tvs_[changing_].Get();
            if (l == nullptr || l->GetFrame() > kTvSwapFrame || l->IsAnimationEnded()) {
                // Its own picture counts as taken, so a changed set never keeps it.
                const int32_t p = PickTvPicture(pictures_, changing_, static_cast<int32_t>(SysRand(0) % kTvPictures));
                SetTvPicture(changing_, p);
                changing_ = -1;
            }
        }
        if (++tvTimer_ < kTvInterval) return;
        tvTimer_ = 0;
        if (changing_ >= 0) return;
        changing_ = PickTv(tvUses_, static_cast<int32_t>(SysRand(0) % kTvCount));
        Play(tvs_[changing_], "rot");
    }

    StationLink* link_;
    OnlineMenuLink* online_;
    TideWalkScenePlayer* sortPlayer_ = nullptr;
    TideWalkLayerHandle replay_, thumbnail_, playerInfo_, userInfo_, arrowUp_, arrowDown_, total_, index_, mask_, badge_,
        sortPanel_;
    StationRows* rows_ = nullptr;  // the list (list_), as the browser's rows
    TideWalkLayerHandle labels_[4], tvs_[kTvCount];
    MessageManager* userTexts_[3] = {};
    MessageManager* nameTexts_[4] = {};
    MessageManager* noReplayText_ = nullptr;
    MessageManager* versionText_ = nullptr;  // the info panel's version number
    On::BroadcasStationData station_;
    RichPresenceState presence_;
    std::vector<uint8_t> downloaded_;
    ListPos memory_[4];
    uint32_t state_ = kLoading;
    uint32_t leave_ = kLeaveBack;
    uint32_t players_ = 0;
    int32_t kind_ = 0;
    int32_t pendingKind_ = 0;
    int32_t count_ = 0;
    int32_t pendingPanels_ = 0;
    int32_t pictures_[kTvCount] = {};
    int32_t tvUses_[kTvCount] = {};
    int32_t changing_ = -1;
    int32_t tvTimer_ = 0;
    bool tvActive_ = false;
    bool noReplay_ = true;
    bool panelsShown_ = false;
    bool failedToStart_ = false;
};

StationRows::StationRows(StationBrowserScreen* screen) : ListObject(kBrowserRows, screen), screen_(screen) {
    // The posters' names in the list's name font (font 1), without a message table.
    for (int32_t r = 0; r < kBrowserRows; ++r) CreateRowMessageCell(r, kNameCell, TextFontArchive(2, 1), nullptr);
}

// A row as its display mode shows it: 0 the rank label and digits, 1 the friend label, 2 and 3
// the name alone, 4 no entry.
void StationRows::UpdateRow(int32_t row) {
    if (row < 0 || row >= kBrowserRows) return;
    Row& d = rows[row];
    screen_->FillRow(top() + row, &d);
    TideWalkLayerHandle& layer = RowLayer(row);
    if (!layer) return;
    if (newMarks[row]) {
        newMarks[row].SetVisible(d.isNew && d.mode != 4);
        if (d.isNew) {
            float pos[2] = {}, scale[2] = {};
            layer.GetCast("pos_new_list").GetWorldPositionAndScale(pos, scale);
            newMarks[row].GetCast("new_offset").SetPositionAndScale(pos, nullptr);
        }
    }
    TideWalkCastHandle label = layer.GetCast("list_katagaki");
    label.SetVisible(d.mode == 0 || d.mode == 1);
    label.SetImageCell(d.mode == 1 ? 1 : 0);
    const std::array<int32_t, 4> digits = RankDigits(d.mode == 0 ? d.rank : 0);
    static constexpr const char* kDigitCasts[4] = {"rank_num1", "rank_num10", "rank_num100", "rank_num1000"};
    for (int i = 0; i < 4; ++i) {
        TideWalkCastHandle c = layer.GetCast(kDigitCasts[i]);
        c.SetVisible(digits[static_cast<size_t>(i)] >= 0);
        if (digits[static_cast<size_t>(i)] >= 0) c.SetImageCell(digits[static_cast<size_t>(i)]);
    }
    if (d.mode == 4) {
        ClearRowCell(row, kNameCell);
    } else {
        SetRowString(d.name, row, kNameCell, "list_sysfont0");
    }
}

}  // namespace station_browser

MainMenuBaseTask* CreateStationBrowserScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new station_browser::StationBrowserScreen(sequencer, a, b);
}

}  // namespace gumo::menu::station
