// Auto-save notice (scene 2, AutoSaveCheck; made by the scene factory of scene 2, which only the
// first logo of a run requests): a popup that tells the player the game saves by itself, shown
// over the menu background for a fixed time, then on to the title.
//
// Rules of this screen:
// - The popup is the first scene of "savecheck/savecheck.narc" on draw layer 80 over the menu
//   background; its text is message (0, 0) of "vosk/text/error/errorJapanese.mtx", placed on the
//   cast "sysfont1" of "window_popup_bg" (in-box, no wrap width).
// - The screen comes from white (the logo's end) and goes back to white (16-frame fades). The
//   text shows for exactly 121 frames between the end of "in" and the start of "out".
// - On the way out it reads the command line: a "+connect_lobby <id>" invitation goes to the
//   online layer (connect_lobby.h).
// - While an accepted lobby invitation waits to be handed over, the screen fades to black and
//   kills itself; its destruction begins the join.
//
// States:
//   0 kStateFadeIn       fades to normal, shows the popup, plays "in" -> 2
//   2 kStateWaitIn       waits for "in" to end; "loop", places the text -> 3
//   3 kStateHold         counts; past 120 -> 4
//   4 kStateOut          plays "out", hides the text -> 5
//   5 kStateWaitOut      waits for "out" to end; hides the popup, clears the text -> 6
//   6 kStateFadeWhite    fades to white -> 8
//   8 kStateCommandLine  reads the command line -> 7
//   7 kStateLeave        requests scene 3 (the title), which kills this task
// Motions ("savecheck/savecheck.narc", first scene): "window_popup_bg" "in" (waited), "loop",
//   "out" (waited).
// Leaves to: scene 3.
#include "menus/boot/boot.h"
#include "menus/boot/boot_screens.h"
#include "menus/boot/connect_lobby.h"
#include "menus/frame/background.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace gumo::boot {
namespace {

constexpr const char* kArchive = "savecheck/savecheck.narc";
constexpr const char* kWindowLayer = "window_popup_bg";
constexpr const char* kTextCast = "sysfont1";
constexpr const char* kMotionLoop = "loop";
constexpr const char* kFont = "vosk/text/error/errorJapanese.narc";
constexpr const char* kTable = "vosk/text/error/errorJapanese.mtx";
constexpr uint32_t kNoticeGroup = 0;
constexpr uint32_t kNoticeIndex = 0;
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextLayer = 20;
constexpr uint16_t kFadeFrames = 16;
constexpr uint16_t kWhite555 = 32767;

}  // namespace

AutoSaveCheck::AutoSaveCheck(TaskBase* parent) : TaskBase(1, parent), nextScene_(kSceneTitle) {
    project_ = menu::LoadMenuProjectFile(this, kArchive);
    if (project_ != nullptr) {
        player_ = new TideWalkScenePlayer(this, project_, nullptr);
        player_->SetLayer(kDrawLayer);
        player_->SetVisible(false);
    }
    background_ = menu::CreateMenuBackground(this);
    text_ = new MessageManager(this, 1);
    text_->SetDrawLayer(kTextLayer);
    text_->ClearShadow();
    text_->SetSpeed(0);
    text_->SetFontByName(kFont, 0);
    text_->LoadMessageTable(kTable, 0);
    SetClearColor555(0, kWhite555);
}

AutoSaveCheck::~AutoSaveCheck() {
    background_.reset();
    delete player_;
    delete project_;
    if (menu::IsMenuInvitePending()) {
        if (const auto& join = menu::GetMenuNetworkQueries().beginJoin) join();
    }
}

void AutoSaveCheck::Update() {
    if (menu::IsMenuInvitePending()) {
        if (BrightnessFadeToBlack(0, kFadeFrames)) Kill();
        return;
    }
    TideWalk::Layer* window = menu::FindLayer(player_, kWindowLayer);
    const bool ended = window == nullptr || window->IsAnimationEnded();
    switch (state_) {
        case kStateFadeIn:
            if (!BrightnessFadeToNormal(0, kFadeFrames)) break;
            if (player_ != nullptr) player_->SetVisible(true);
            if (window != nullptr) {
                window->SetAnimationByName(menu::kMotionIn);
                window->SetHidden(false);
            }
            state_ = kStateWaitIn;
            break;
        case kStateWaitIn:
            if (!ended) break;
            if (window != nullptr) {
                window->SetAnimationByName(kMotionLoop);
                window->SetHidden(false);
            }
            PlaceNoticeText();
            hold_ = 0;
            state_ = kStateHold;
            break;
        case kStateHold:
            if (++hold_ > kHoldFrames) state_ = kStateOut;
            break;
        case kStateOut:
            if (window != nullptr) {
                window->SetAnimationByName(menu::kMotionOut);
                window->SetHidden(false);
            }
            text_->SetVisible(false);
            state_ = kStateWaitOut;
            break;
        case kStateWaitOut:
            if (!ended) break;
            if (player_ != nullptr) {
                player_->UpdateAnimation();
                player_->SetVisible(false);
            }
            text_->Clear();
            state_ = kStateFadeWhite;
            break;
        case kStateFadeWhite:
            if (BrightnessFadeToWhite(0, kFadeFrames)) state_ = kStateCommandLine;
            break;
        case kStateCommandLine:
            ReadConnectLobby();
            state_ = kStateLeave;
            break;
        case kStateLeave:
            SceneSwitcher::Request(nextScene_);
            break;
        default:
            break;
    }
}

void AutoSaveCheck::PlaceNoticeText() {
    TideWalk::Layer* window = menu::FindLayer(player_, kWindowLayer);
    const menu::CastTextValues cast =
        menu::ReadCastTextValues(window != nullptr ? TideWalkCastHandle(window->FindCast(kTextCast)) : TideWalkCastHandle());
    menu::TextPlacement p = menu::PlaceTextInCastBox(cast, menu::TextSource::kMessage);
    text_->SetVisible(true);
    text_->SetPosition(cast.left, cast.top);
    text_->SetLineAlign(p.lineAlign);
    text_->SetRotation(p.angle);
    text_->SetScale(p.scaleX, p.scaleY);
    text_->SetColor(p.color);
    text_->Clear();
    text_->SetMessage(kNoticeGroup, kNoticeIndex);
    text_->AlignX(p.x, p.alignH);
    text_->AlignY(p.y, p.alignV);
}

void AutoSaveCheck::ReadConnectLobby() {
    uint64_t lobby = 0;
    switch (ParseConnectLobby(GetBootServices().commandLine, &lobby)) {
        case ConnectLobby::kNone: return;
        case ConnectLobby::kNoId:
            log::Warn("boot: \"+connect_lobby\" on the command line names no lobby; ignored");
            return;
        case ConnectLobby::kOverflow:
            log::Warn("boot: the lobby id after \"+connect_lobby\" is too large; ignored");
            return;
        case ConnectLobby::kFound: break;
    }
    const auto& handOver = GetBootServices().lobbyJoinRequested;
    if (!handOver) {
        log::Info("boot: invitation to lobby %llu on the command line; the online layer is not there to take it",
                  static_cast<unsigned long long>(lobby));
        return;
    }
    handOver(LobbyInvitation{lobby, 0});
}

}  // namespace gumo::boot
