// Network error screen (ErrorInet): the root of scene 23, which the error stack switches to when
// the online layer fails at level 2 to 4. A panel shows the message of the error kind and an OK
// button; by the kind's path the screen only shows the message and goes back, leaves the lobby
// first, or shuts the whole session down, then closes to the network top menu (scene 17), the
// room list (scene 22, a player removed from a room) or the main menu (scene 5).
//
// Rules of this screen:
// - The kind is taken from the error stack's hand-over at construction (and reset there). A lobby
//   the player is in is left at once.
// - While the session works the panel says so (message 21) with a turning busy icon and OK takes
//   no input; the kind's message shows once the session is idle.
// - Leave-lobby path: OK shows "leaving" without OK, closes an interrupted league match without a
//   result, waits at least 60 frames for the last messages, leaves the lobby, then the top menu.
// - Shut-down path: OK shows "stopping", stops the session, waits at least 60 frames and until it
//   is idle, shows "stopped" with OK; that OK leads to the main menu, with its cursor on online.
// - The back and leave-lobby paths pop the error entry; the shut-down path ends the session, which
//   drops its error stack.
// - An accepted lobby invitation while the window is open: the quickest teardown of the kind, a
//   fade to black, the stack emptied, and the invitation's join goes on.
// - No path waits for ever: a session busy for more than 600 frames counts as idle (its teardown
//   deletes what does not finish).
//
// States: 0 opening -> 1 wait idle -> (3 -> 4 -> 6 | 5 -> 6 | [7 -> 8 ->] 9 -> 10 -> 11) -> 12 closing
// Motions ("common/internet_error.narc", scene "internet_error", draw layer 40):
//   "tuushin_panel" "in" (waited: window animation), "loop"; text cast "tuushin_panel_sysfont"
//   "ok_button" "in" (waited), "press" (waited before a step), hidden while OK is disabled; casts
//   "ok_button_shadow", "ok_button_outline", "ok_button_panel", "ok_button_logo", anchor
//   "null_ok_button_panel" (where the busy icon shows)
//   busy icon ("common/window_error_icon.narc", scene "window_error_icon", draw layer 20):
//   "window_error_icon" "in", "loop", "out"
// Leaves to: scene 17, 22 or 5 (a fade out, then the switch).
#include "menus/online/online_screens.h"

#include <cmath>

#include "menus/frame/background.h"
#include "menus/frame/footer_click.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "menus/frame/text_placement.h"
#include "menus/online/online_link.h"
#include "menus/online/online_tables.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace {

constexpr const char* kArchive = "common/internet_error.narc";
constexpr const char* kScene = "internet_error";
constexpr const char* kIconArchive = "common/window_error_icon.narc";
constexpr const char* kIconScene = "window_error_icon";
constexpr const char* kIconLayer = "window_error_icon";
constexpr const char* kIconRoot = "icon";
constexpr const char* kPanelLayer = "tuushin_panel";
constexpr const char* kPanelText = "tuushin_panel_sysfont";
constexpr const char* kOkLayer = "ok_button";
constexpr const char* kOkCasts[] = {"ok_button_shadow", "ok_button_outline", "ok_button_panel", "ok_button_logo"};
constexpr const char* kOkAnchor = "null_ok_button_panel";
constexpr const char* kFont = "vosk/text/error/errorJapanese.narc";
constexpr const char* kTable = "vosk/text/error/errorJapanese.mtx";
// Group 0 of the table holds the boot's save notices; the network errors are group 1.
constexpr uint32_t kGroup = 1;
constexpr uint8_t kDrawLayer = 40;
constexpr uint8_t kIconDrawLayer = 20;
constexpr uint8_t kTextDrawLayer = 20;
constexpr int32_t kSeDecide = 2001;
constexpr int kSeSet = 1;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kLeaveWait = 60;
constexpr int32_t kBusyLimit = 600;
constexpr uint32_t kSceneMainMenu = 5;
constexpr uint32_t kMainMenuOnlineItem = 4;
constexpr FooterArea kOkArea{kButtonA, 0.366f, 0.595f, 0.622f, 0.734f};
constexpr FooterArea kOkClickArea{kButtonA, 0.365f, 0.607f, 0.621f, 0.730f};
constexpr MenuCursorLink kLinks[] = {{"ok_button", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

void Play(TideWalkLayerHandle& layer, const char* motion, bool restart = true) {
    if (layer) layer.PlayAnimation(layer.GetAnimationId(motion), restart);
}
bool Ended(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    return l == nullptr || l->IsAnimationEnded() || l->IsLooping();
}

// The small busy icon beside the OK button while the session works.
class NetworkIndicator {
public:
    explicit NetworkIndicator(TaskBase* owner) {
        project_ = LoadMenuProjectFile(owner, kIconArchive);
        if (project_ == nullptr) return;
        player_ = new TideWalkScenePlayer(owner, project_, kIconScene);
        player_->SetLayer(kIconDrawLayer);
        player_->SetVisible(false);
        layer_ = player_->GetLayer(kIconLayer);
    }
    ~NetworkIndicator() {
        layer_.ReleaseRef();
        delete player_;
        delete project_;
    }
    void Show(float x, float y) {
        if (player_ == nullptr) return;
        const float pos[2] = {x, y};
        layer_.GetCast(kIconRoot).SetPositionAndScale(pos, nullptr);
        player_->SetVisible(true);
        Play(layer_, "in");
        state_ = 1;
    }
    void Hide() {
        if (state_ == 0) return;
        Play(layer_, "out");
        state_ = 3;
    }
    void Update() {
        if (state_ == 1 && Ended(layer_)) {
            Play(layer_, "loop");
            state_ = 2;
        } else if (state_ == 3 && Ended(layer_)) {
            if (player_ != nullptr) player_->SetVisible(false);
            state_ = 0;
        }
    }
    uint32_t state() const { return state_; }

private:
    ResTideWalkProject* project_ = nullptr;
    TideWalkScenePlayer* player_ = nullptr;
    TideWalkLayerHandle layer_;
    uint32_t state_ = 0;
};

class ErrorInet final : public OutgameTask {
public:
    explicit ErrorInet(TaskBase* parent) : OutgameTask(parent), link_(GetOnlineMenuLink()) {
        SetClearColor555(0, 32767);
        background_ = CreateMenuBackground(this);
        project_ = LoadMenuProjectFile(this, kArchive);
        if (project_ != nullptr) {
            player_ = new TideWalkScenePlayer(this, project_, kScene);
            player_->SetLayer(kDrawLayer);
            panel_ = player_->GetLayer(kPanelLayer);
            ok_ = player_->GetLayer(kOkLayer);
            Play(panel_, kMotionIn);
            Play(ok_, kMotionIn);
        }
        LoadSeBanksForSet(kSeSet);
        PlayBgm(0, kBgmCue);
        StartBgm(0);
        text_ = new MessageManager(this, 1);
        text_->SetDrawLayer(kTextDrawLayer);
        text_->ClearShadow();
        text_->SetSpeed(0);
        text_->SetFontByName(kFont, 0);
        text_->LoadMessageTable(kTable, 0);
        SetCursorTable(&kLinkTable);
        InitCursor(0);
        int32_t value = 0;
        if (link_ != nullptr) link_->TakePendingError(&kind_, &value);
        if (kind_ >= kErrorKinds) kind_ = 2;
        log::Info("online: network error screen, kind %u (value %d)", kind_, value);
        indicator_ = std::make_unique<NetworkIndicator>(this);
        if (link_ != nullptr && link_->IsInLobby()) link_->StopQueueAndLeaveLobby();
        if (SessionBusy()) {
            busyAtStart_ = true;
            SetOkDecorations(false);
        }
        SetState(kStateFadeInToInput);
    }

    ~ErrorInet() override {
        if (closedForInvite_ && link_ != nullptr) {
            link_->ClearErrors();
            link_->BeginInviteJoin();
        }
        indicator_.reset();
        panel_.ReleaseRef();
        ok_.ReleaseRef();
        delete player_;
        delete project_;
        background_.reset();
    }

    bool IsFinished() override { return closing_; }

    bool CanExit() override {
        if (link_ == nullptr || !link_->IsSessionActive()) return true;
        if (!quickTeardown_) {
            quickTeardown_ = true;
            const ErrorPath path = GetErrorKindRow(kind_).path;
            step_ = path == ErrorPath::kShutDown ? 9 : 4;
            quickStopped_ = false;
        }
        if (!SessionBusy() && !quickStopped_) {
            if (step_ == 9) {
                link_->StopSession();
            } else {
                link_->StopQueueAndLeaveLobby();
            }
            quickStopped_ = true;
        }
        return true;
    }

    void OnDecide(int32_t) override {
        SetState(kStateInputLoop);
        if (!okEnabled_) return;
        PlaySe(kSeDecide);
        Play(ok_, kMotionPress);
        decided_ = true;
    }

    void Update() override {
        if (link_ != nullptr && link_->IsInvitePending()) {
            if (CanExit() && BrightnessFadeToBlack(0, kFadeFrames)) {
                closedForInvite_ = true;
                Kill();
            }
            return;
        }
        if (FindFooterArea(Input(), &kOkArea, 1) != nullptr && Input().TakeMouseClick(false))
            Input().KeepPointerDevice(0);
        OutgameTask::Update();
        indicator_->Update();
        if (GetState() != kStateInputLoop && GetState() != kStateDecided) return;
        Step();
        if (messageShown_) PlaceMessage();
    }

    uint32_t HitTestPointer(int x, int y) override {
        const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
        const bool on = fx >= kOkClickArea.left && fx < kOkClickArea.right && fy >= kOkClickArea.top &&
                        fy < kOkClickArea.bottom;
        return on && okEnabled_ ? kHitDecide : kHitNone;
    }

    uint32_t kind() const { return kind_; }
    uint32_t step() const { return step_; }

private:
    // A session that stays busy longer than kBusyLimit frames (a request whose answer never comes,
    // as when the hub is gone) counts as idle, so that no path waits for ever.
    bool SessionBusy() {
        const bool busy = link_ != nullptr && link_->IsSessionActive() && link_->IsSessionBusy();
        busyFrames_ = busy ? busyFrames_ + 1 : 0;
        if (busy && busyFrames_ == kBusyLimit) log::Warn("online: the session stays busy; the error screen goes on");
        return busy && busyFrames_ < kBusyLimit;
    }
    bool PressEnded() const { return decided_ && Ended(ok_); }

    void Step() {
        const ErrorKindRow row = GetErrorKindRow(kind_);
        switch (step_) {
            case 0:
                if (!Ended(panel_) || !Ended(ok_)) break;
                if (busyAtStart_) SetOkDecorations(true);
                Play(panel_, "loop");
                if (SessionBusy()) {
                    ShowMessage(kErrorMessageBusy);
                    SetOkEnabled(false);
                    PlaceIndicator();
                }
                step_ = 1;
                break;
            case 1:
                if (SessionBusy()) break;
                if (link_ != nullptr && link_->IsInviteJoinRunning()) {
                    link_->DropInviteFollower();
                    break;
                }
                SetScreenBrightness(0, 0.0f);
                indicator_->Hide();
                ShowMessage(row.message);
                SetOkEnabled(row.okAtFirst);
                if (kind_ == 2) {
                    step_ = 7;
                } else if (row.path == ErrorPath::kShutDown) {
                    step_ = 9;
                } else if (row.path == ErrorPath::kLeaveLobby) {
                    step_ = 3;
                } else {
                    step_ = 5;
                }
                break;
            case 3:
                if (SessionBusy() || !PressEnded()) break;
                timer_ = kLeaveWait;
                ShowMessage(kErrorMessageLeaving);
                SetOkEnabled(false);
                decided_ = false;
                if (link_ != nullptr) link_->ReportInterruptedMatch();
                step_ = 4;
                break;
            case 4:
                --timer_;
                if (SessionBusy() || timer_ > 0) break;
                if (link_ != nullptr) link_->StopQueueAndLeaveLobby();
                step_ = 6;
                break;
            case 5:
                if (PressEnded()) step_ = 6;
                break;
            case 6:
                if (SessionBusy()) break;
                if (link_ != nullptr) {
                    link_->ResetLobby();
                    link_->PopError();
                }
                CloseWindow(row.backScene);
                step_ = 12;
                break;
            case 7:
                step_ = 8;
                break;
            case 8:
                ShowMessage(kErrorMessageGeneric);
                SetOkDecorations(true);
                SetOkEnabled(true);
                step_ = 9;
                break;
            case 9:
                if (!PressEnded()) break;
                ShowMessage(kErrorMessageStopping);
                SetOkEnabled(false);
                decided_ = false;
                if (link_ != nullptr) link_->StopSession();
                timer_ = kLeaveWait;
                PlaceIndicator();
                step_ = 10;
                break;
            case 10:
                --timer_;
                if (SessionBusy() || timer_ > 0) break;
                indicator_->Hide();
                ShowMessage(kErrorMessageStopped);
                SetOkEnabled(true);
                step_ = 11;
                break;
            case 11:
                if (!PressEnded()) break;
                MarkMainMenuOnline();
                if (link_ != nullptr) link_->ResetLobby();
                CloseWindow(kSceneMainMenu);
                step_ = 12;
                break;
            default:
                break;
        }
    }

    void ShowMessage(uint32_t number) {
        message_ = number;
        messageShown_ = true;
        PlaceMessage();
    }
    void PlaceMessage() {
        const CastTextValues cast = ReadCastTextValues(panel_.GetCast(kPanelText));
        PutMessageInCastBox(text_, cast, kGroup, message_, 0, kTextDrawLayer);
        text_->SetVisible(true);
    }

    void SetOkEnabled(bool enabled) {
        okEnabled_ = enabled;
        SetInputLock(!enabled);
        if (TideWalk::Layer* l = ok_.Get()) l->SetHidden(!enabled);
        if (enabled) {
            if (!IsLayerMotion(kOkLayer, kMotionIn) && !IsLayerMotion(kOkLayer, "loop")) Play(ok_, kMotionIn, false);
            SetState(kStateInputLoop);
        }
    }
    void SetOkDecorations(bool shown) {
        for (const char* cast : kOkCasts) ok_.GetCast(cast).SetVisible(shown);
    }
    void PlaceIndicator() {
        const CastTextValues anchor = ReadCastTextValues(ok_.GetCast(kOkAnchor));
        indicator_->Show(anchor.x, anchor.y);
    }
    // The main menu that opens after the shut-down starts with its cursor on the online item (the
    // return memory's main-menu flag with the item; the sequencer's start keeps both).
    static void MarkMainMenuOnline() {
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.flag2 = 1;
        memory.cursor = kMainMenuOnlineItem;
    }
    void CloseWindow(uint32_t scene) {
        if (closing_) return;
        nextScene = scene;
        SetState(kStateLeaving);
        closing_ = true;
        log::Info("online: the network error screen closes to scene %u", scene);
    }

    OnlineMenuLink* link_;
    std::unique_ptr<BackgroundHolder> background_;
    ResTideWalkProject* project_ = nullptr;
    TideWalkScenePlayer* player_ = nullptr;
    TideWalkLayerHandle panel_, ok_;
    MessageManager* text_ = nullptr;  // a task under the screen
    std::unique_ptr<NetworkIndicator> indicator_;
    uint32_t kind_ = 0;
    uint32_t step_ = 0;
    uint32_t message_ = 0;
    int32_t timer_ = 0;
    int32_t busyFrames_ = 0;
    bool messageShown_ = false;
    bool busyAtStart_ = false;
    bool okEnabled_ = false;
    bool decided_ = false;
    bool closing_ = false;
    bool quickTeardown_ = false;
    bool quickStopped_ = false;
    bool closedForInvite_ = false;
};

}  // namespace

TaskBase* CreateErrorInet(TaskBase* parent) { return new ErrorInet(parent); }

}  // namespace gumo::menu::online
