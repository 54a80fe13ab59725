/*
 * Takes a lobby invitation from its arrival to the scene that follows it. The installed handler
 * either asks the player or directly creates a task, which waits in state 1 until BeginJoin is
 * called. The task then signs in or leaves the current lobby, hands the invited lobby to the
 * sign-in module, fades out and requests the next scene. Two globals, the running task and the
 * lobby being asked about, limit this to one invitation at a time. State numbers do not follow the
 * running order: the usual path is 0, 1, 2, 4, 5, 7 to 11, 14, 15, 18, 19, 3, 17, 20.
 */
#include "network/invite_checker.h"

#include "network/authentication.h"
#include "network/matching.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "network/steam_wrapper.h"
#include "src/game/match/game_setting.h"
#include "src/system/core/log.h"

namespace gumo::net {
namespace {
NetworkInviteCheckerTask* g_checker = nullptr;
uint64_t g_askedLobby = 0;     // the lobby of the invitation being put to the player (0: none)
uint32_t g_installation = 0;  // counts installations, so that a stale answer is ignored
constexpr uint16_t kFadeFrames = 16;
constexpr int kNetworkSeSet = 19;
}  // namespace

NetworkInviteCheckerTask* GetInviteChecker() { return g_checker; }

bool IsLobbyInvitePending() { return g_checker != nullptr && g_checker->state() == 1; }

bool IsInvitationAsked() { return g_askedLobby != 0; }

void InstallInvitationFollower(InviteFollowerHooks hooks) {
    g_askedLobby = 0;
    ++g_installation;
    // The handler holds its own copy of the hooks, so the caller's object need not outlive this
    // call.
    SetInvitationHandler([hooks](uint64_t lobby, uint64_t friendId) {
        const auto id = static_cast<unsigned long long>(lobby);
        if (g_checker != nullptr || g_askedLobby != 0) {
            log::Info("invitation: lobby %llu dropped (another one is being %s)", id, g_checker != nullptr ? "followed" : "asked about");
            return;
        }
        // Without an inviter or a way to ask, the invitation is followed straight away. The task
        // registers itself in g_checker, so the new pointer is not kept here.
        if (friendId == 0 || !hooks.askInvitation) {
            new NetworkInviteCheckerTask(lobby, friendId, hooks);
            return;
        }
        InvitationQuestion question;
        question.lobby = lobby;
        question.friendId = friendId;
        if (const SteamWrapper* wrapper = GetSteamWrapper(); wrapper != nullptr && wrapper->client() != nullptr)
            question.inviter = wrapper->client()->GetFriendPersonaName(friendId);
        // The room number is the low 32 bits of the lobby id: 0x0186000012345678 gives 0x12345678.
        question.roomNumber = static_cast<uint32_t>(lobby & 0xFFFFFFFFu);
        log::Info("invitation: %s (%llu) invites to lobby %llu; asking the player", question.inviter.c_str(),
                  static_cast<unsigned long long>(friendId), id);
        // Set before the hook runs, because the hook may answer at once, and an answer counts only
        // while this still names its lobby.
        g_askedLobby = lobby;
        const uint32_t installation = g_installation;
        hooks.askInvitation(question, [hooks, lobby, friendId, installation](bool join) {
            // An answer that comes after the follower was taken down, or a second one, does nothing.
            if (installation != g_installation || g_askedLobby != lobby) return;
            // Cleared before the answer is looked at, so a refusal also makes room for the next
            // invitation.
            g_askedLobby = 0;
            const auto id = static_cast<unsigned long long>(lobby);
            if (!join) {
                log::Info("invitation: lobby %llu declined", id);
                return;
            }
            if (g_checker != nullptr) {
                log::Info("invitation: lobby %llu dropped (another one is being followed)", id);
                return;
            }
            log::Info("invitation: lobby %llu accepted", id);
            new NetworkInviteCheckerTask(lobby, friendId, hooks);
        });
    });
}

// To be called again until it returns true, which means there is no internet lobby left to leave.
// False means the manager is busy or the leave has only just been started.
bool LeaveLobbyIfJoined(NetworkManager* manager) {
    NetworkManager* m = manager != nullptr ? manager : GetNetworkManager();
    if (m == nullptr || !m->IsActive() || !m->IsInternetMode()) return true;
    if (m->IsBusy()) return false;
    BaseMatching* matching = m->GetMatching();
    if (matching == nullptr || !matching->IsInLobby()) return true;
    matching->StopQueue();
    matching->LeaveLobby(0);
    return false;
}

NetworkInviteCheckerTask::NetworkInviteCheckerTask(uint64_t lobby, uint64_t friendId, const InviteFollowerHooks& hooks)
    : TaskBase(0, nullptr), hooks_(hooks), lobby_(lobby), friendId_(friendId) {
    g_checker = this;
}

NetworkInviteCheckerTask::~NetworkInviteCheckerTask() {
    if (hooks_.showConnectingIcon) hooks_.showConnectingIcon(false);
    if (hooks_.stopAllSe) hooks_.stopAllSe();
    // Another task may have registered since; its pointer must survive the end of this one.
    if (g_checker == this) g_checker = nullptr;
}

NetworkManager* NetworkInviteCheckerTask::manager() const {
    return hooks_.manager != nullptr ? hooks_.manager : GetNetworkManager();
}

void NetworkInviteCheckerTask::BeginJoin() {
    // Only the waiting state accepts the call, so a repeated one cannot restart a sequence already
    // under way.
    if (state_ != 1) return;
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.gameType = 0xFFFFFFFFu;  // no game
    Gumo::SetGameSetting(g);
    state_ = 2;
}

void NetworkInviteCheckerTask::End() {
    // Update has no case for 20, so a further call before the task is gone does nothing.
    state_ = 20;
    Kill();
}

void NetworkInviteCheckerTask::Update() {
    NetworkManager* m = manager();
    auto* auth = m != nullptr ? dynamic_cast<AuthenticationInet_Win*>(m->GetAuthentication()) : nullptr;
    // Read once, before the step acts. A step that starts a request therefore moves to a state
    // that tests busy on the next update, with a fresh value.
    const bool busy = m != nullptr && m->IsBusy();
    switch (state_) {
    case 0:
        state_ = 1;
        break;
    case 1:
        break;  // waits for the scene to let go
    case 2:
        if (hooks_.clearToBlack) hooks_.clearToBlack();
        if (hooks_.showConnectingIcon) hooks_.showConnectingIcon(true);
        if (hooks_.loadSeBanks) hooks_.loadSeBanks(kNetworkSeSet);
        errorShown_ = 0;
        state_ = 4;
        break;
    case 4:
        // The fade hook is called on successive updates until it returns true; a missing hook
        // counts as a finished fade.
        if (!hooks_.fadeToNormal || hooks_.fadeToNormal(kFadeFrames)) state_ = 5;
        break;
    case 5:
    case 6:
        state_ = 7;
        break;
    case 7:
        // An inactive manager is started and signed in through 8 and 9. One already signed in on
        // the internet skips that. An active manager in another mode, or without a sign-in, is not
        // switched over: the task goes to the way out at 18.
        if (m == nullptr) {
            state_ = 18;
        } else if (!m->IsActive()) {
            m->Start(NetworkManager::Mode::Internet);
            state_ = 8;
        } else if (busy) {
            break;
        } else if (m->IsInternetMode() && auth != nullptr && auth->IsSignedIn()) {
            BaseMatching* matching = m->GetMatching();
            if (matching != nullptr && matching->IsInLobby()) {
                matching->StopQueue();
                matching->LeaveLobby(0);
                // State 16 waits for the leave and then joins the path at 14, so the invite check
                // of 10 and 11 is not run on this branch.
                state_ = 16;
            } else {
                state_ = 10;
            }
        } else {
            state_ = 18;
        }
        break;
    case 8:
        if (busy) break;
        if (auth == nullptr) {
            state_ = 18;
            break;
        }
        auth->StartSignIn();
        state_ = 9;
        break;
    case 9:
        if (busy) break;
        state_ = auth != nullptr && auth->IsSucceeded() ? 10 : 18;
        break;
    case 10:
        if (busy || (auth != nullptr && auth->IsBusy())) break;
        if (auth != nullptr) auth->BeginInviteCheck();
        state_ = 11;
        break;
    case 11:
        if (busy) break;
        if (auth == nullptr || !auth->IsInviteReady()) {
            nextScene_ = kSceneNetworkTop;
            state_ = 18;
        } else {
            state_ = 14;
        }
        break;
    case 14:
        if (busy) break;
        // Both branches meet here. Room mode is set before the lobby is handed over, and state 15
        // reads the outcome once the manager is no longer busy.
        m->SetRoomMode();
        if (auth != nullptr) auth->SetInvitedLobby(lobby_);
        state_ = 15;
        break;
    case 15:
        if (busy) break;
        nextScene_ = auth != nullptr && auth->IsSucceeded() ? kSceneRoomWaiting : kSceneNetworkTop;
        state_ = 18;
        break;
    case 16:
        if (busy) break;
        state_ = 14;
        break;
    // Success and failure share the way out from here; what differs is the scene chosen earlier
    // and the errors found in 17.
    case 18:
        if (hooks_.showConnectingIcon) hooks_.showConnectingIcon(false);
        state_ = 19;
        break;
    case 19: {
        const bool hidden = !hooks_.isConnectingIconHidden || hooks_.isConnectingIconHidden();
        // The fade to black is not started until the icon is hidden, because the second test runs
        // only when the first holds.
        if (hidden && (!hooks_.fadeToBlack || hooks_.fadeToBlack(kFadeFrames))) state_ = 3;
        break;
    }
    case 3:
        if (hooks_.showConnectingIcon) hooks_.showConnectingIcon(false);
        if (hooks_.stopAllSe) hooks_.stopAllSe();
        state_ = 17;
        break;
    case 17: {
        if (busy) break;
        NetworkResult* errors = m != nullptr ? m->GetErrorStack() : nullptr;
        // The scene is requested only with an empty error stack and no sign-in module reporting
        // signed out. With an error present no scene is requested, and a lobby already joined is
        // left. A non-null error stack also implies a manager, so the branch below uses m without
        // testing it.
        if (errors == nullptr || !errors->HasError()) {
            if (auth != nullptr && !auth->IsSignedIn()) {
                if (errorShown_ == 0 && errors != nullptr) errors->Push(kErrorOffline, 3);
            } else if (hooks_.requestScene) {
                hooks_.requestScene(nextScene_);
            }
        } else if (m->IsActive() && m->IsInternetMode() && m->GetMatching() != nullptr && m->GetMatching()->IsInLobby()) {
            m->GetMatching()->StopQueue();
            m->GetMatching()->LeaveLobby(0);
        }
        End();
        break;
    }
    default:
        break;
    }
}

}  // namespace gumo::net
