// The online menus' link over the network manager: every call reaches the manager, module or store
// wrapper that exists now (none: the answer says so), so a session that stops or a module that is
// missing never leaves a screen with a stale pointer.
#include "host/online_menu_link.h"
#include "host/room_menu_link.h"
#include "host/standby_services_link.h"

#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "menus/online/room_link.h"
#include "menus/online/standby_link.h"
#include "network/authentication.h"
#include "network/data_store.h"
#include "network/invite_checker.h"
#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/ranking.h"
#include "network/steam_wrapper.h"
#include "src/platform/store/client.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace gumo::host {
namespace {

// The class has no fields. The private helpers at the end look each object up again at every use,
// often twice in one expression, so a null test and the call behind it rely on the manager staying
// in place between them. With no target, queries answer false, 0 or nullptr and commands do
// nothing.
class OnlineServicesLink final : public menu::OnlineMenuLink {
public:
    bool IsStoreOnline() override {
        const net::SteamWrapper* w = net::GetSteamWrapper();
        return w != nullptr && w->IsOnline();
    }
    // Takes one of two routes. While the manager has an error stack, the report is left to the
    // store wrapper and no scene is requested here; otherwise this method stores the pending error
    // and asks for the error scene itself.
    void RaiseOfflineError() override {
        net::NetworkManager* m = Manager();
        if (m != nullptr && m->GetErrorStack() != nullptr) {
            if (net::SteamWrapper* w = net::GetSteamWrapper()) w->RaiseOfflineError();
            return;
        }
        // No session, so no error stack: the error scene is opened directly with the offline kind.
        if (SceneSwitcher::GetRequestedScene() == net::kNetworkErrorScene ||
            SceneSwitcher::GetCurrentScene() == net::kNetworkErrorScene)
            return;
        int32_t value = 0;
        net::SetPendingError(net::ErrorKindOf(net::kErrorOffline, 4, &value), value);
        // Requested after the pending error is stored, so the scene finds it when it opens.
        SceneSwitcher::Request(net::kNetworkErrorScene);
    }
    bool IsLeaderboardBusy() override {
        const net::SteamWrapper* w = net::GetSteamWrapper();
        return w != nullptr && w->IsLeaderboardBusy();
    }
    void OpenFriendsOverlay() override {
        if (store::Client* c = StoreClient()) c->ActivateGameOverlay("friends");
    }
    void OpenUserOverlay(uint64_t userId) override {
        if (store::Client* c = StoreClient()) c->ActivateGameOverlayToUser("steamid", userId);
    }

    bool IsSessionActive() override { return Manager() != nullptr && Manager()->IsActive(); }
    bool IsSessionLocal() override { return Manager() != nullptr && Manager()->IsLocalMode(); }
    bool IsSessionBusy() override { return Manager() != nullptr && Manager()->IsBusy(); }
    // A session that is already active is left as it is, even one in local mode: it is neither
    // restarted nor switched to the internet.
    void StartInternetSession() override {
        if (net::NetworkManager* m = Manager(); m != nullptr && !m->IsActive()) m->Start(net::NetworkManager::Mode::Internet);
    }
    void StopSession() override {
        if (net::NetworkManager* m = Manager(); m != nullptr && m->IsActive()) m->Stop();
    }
    // Unlike StopSession, this does not test IsActive first, so StopAndWait runs on an inactive
    // manager too.
    void StopSessionAndWait() override {
        if (net::NetworkManager* m = Manager()) m->StopAndWait();
    }
    // Asks GetMatching, while the calls below go through GetMatchingInet, so true here does not
    // prove that they reach a module.
    bool HasMatching() override { return Manager() != nullptr && Manager()->GetMatching() != nullptr; }

    bool HasSignIn() override { return Auth() != nullptr; }
    bool IsSignInBusy() override { return Auth() != nullptr && Auth()->IsBusy(); }
    // False also covers a missing sign-in module; HasSignIn tells the two cases apart.
    bool IsSignInSucceeded() override { return Auth() != nullptr && Auth()->IsSucceeded(); }
    void StartSignIn() override {
        if (net::AuthenticationInet_Win* a = Auth()) a->StartSignIn();
    }
    void StartProfileSync() override {
        if (net::AuthenticationInet_Win* a = Auth()) a->StartProfileSync();
    }
    bool WasPenaltyApplied() override { return Auth() != nullptr && Auth()->penaltyApplied(); }
    // False without a data store, so false does not prove that the player is registered.
    bool IsUnregistered() override {
        const net::BaseDataStore* d = Manager() != nullptr ? Manager()->GetDataStore() : nullptr;
        return d != nullptr && !d->IsRegistered();
    }

    // A module that disappears reads as not busy and not succeeded, so a screen waiting on these
    // two sees the wait end without success.
    bool IsMatchingBusy() override { return Matching() != nullptr && Matching()->IsBusy(); }
    bool IsMatchingSucceeded() override { return Matching() != nullptr && Matching()->IsSucceeded(); }
    void SetLeagueMode() override {
        if (net::NetworkManager* m = Manager()) m->SetLeagueMode();
    }
    void SearchLeagueLobby(uint8_t allowedRules) override {
        if (net::BaseMatchingInet* m = Matching()) m->SearchLeagueLobby(allowedRules);
    }
    bool IsInLobby() override { return Matching() != nullptr && Matching()->IsInLobby(); }
    // The id is asked of MatchingInet_Win alone; any other matching module gives 0, as does none.
    uint64_t GetLobbyId() override {
        const auto* m = dynamic_cast<net::MatchingInet_Win*>(Matching());
        return m != nullptr ? m->GetLobbyId() : 0;
    }
    bool IsLobbyOwner() override { return Matching() != nullptr && Matching()->IsLobbyOwner(); }
    // The queue is stopped while the lobby still exists, then the lobby is left. IsInLobby is not
    // tested, unlike in ResetLobby.
    void StopQueueAndLeaveLobby() override {
        if (net::BaseMatchingInet* m = Matching()) {
            m->StopQueue();
            m->LeaveLobby(0);
        }
    }
    void ResetLobby() override {
        // Leaving resets the module's lobby state (its member table, queue and barrier).
        if (net::BaseMatchingInet* m = Matching(); m != nullptr && m->IsInLobby()) m->LeaveLobby(0);
    }
    // Read out only after a true answer: without a module nothing is written to it.
    bool GetOwnProfile(Gumo::Online::MemberInfo* out) override {
        return Matching() != nullptr && Matching()->GetOwnProfile(out);
    }
    void ReportInterruptedMatch() override {
        if (net::NetworkManager* m = Manager()) m->ReportMatchResult(0, 0, 1);
    }

    // Goes to the network library directly, not through the manager, so it also works after
    // RaiseOfflineError has stored an error with no session.
    void TakePendingError(uint32_t* kind, int32_t* value) override { net::TakePendingError(kind, value); }
    void PopError() override {
        if (net::NetworkResult* s = Stack()) s->PopError();
    }
    void ClearErrors() override {
        net::NetworkResult* s = Stack();
        // The count is capped at the stack's capacity, so the loop ends even if HasError stays
        // true.
        for (int i = 0; s != nullptr && s->HasError() && i < net::NetworkResult::kEntries; ++i) s->PopError();
    }
    bool IsInvitePending() override { return net::IsLobbyInvitePending(); }
    // States 0 and 1 count as not running, as does having no follower at all.
    bool IsInviteJoinRunning() override {
        const net::NetworkInviteCheckerTask* f = net::GetInviteChecker();
        return f != nullptr && f->state() >= 2;
    }
    void DropInviteFollower() override {
        if (net::NetworkInviteCheckerTask* f = net::GetInviteChecker()) f->Kill();
    }
    void BeginInviteJoin() override {
        if (net::NetworkInviteCheckerTask* f = net::GetInviteChecker()) f->BeginJoin();
    }

    // Any set other than kSixtyFourBoards gets four boards. With no active session nothing is
    // allocated.
    void AllocateBoards(BoardSet set) override {
        if (net::NetworkRankingManager* r = Ranking())
            r->AllocateBoards(set == kSixtyFourBoards ? net::NetworkRankingManager::kSixtyFourBoards : net::NetworkRankingManager::kFourBoards);
    }
    void FreeBoards() override {
        if (net::NetworkRankingManager* r = Ranking()) r->FreeBoards();
    }
    bool HasRankingManager() override { return Ranking() != nullptr; }
    void RequestBoard(uint32_t index) override {
        if (net::NetworkRankingManager* r = Ranking()) r->RequestBoard(index);
    }
    // 0 is also the answer without a ranking manager; HasRankingManager tells that apart from a
    // real state 0.
    uint32_t RankingState() override { return Ranking() != nullptr ? Ranking()->state() : 0; }
    bool RankingResult() override { return Ranking() != nullptr && Ranking()->result(); }
    // The pointer comes straight from the ranking manager, so ask again after FreeBoards or a
    // session stop instead of keeping it.
    const Gumo::Online::RankingBoard* GetBoard(uint32_t index) override {
        return Ranking() != nullptr ? Ranking()->GetBoard(index) : nullptr;
    }

private:
    static net::NetworkManager* Manager() { return net::GetNetworkManager(); }
    static store::Client* StoreClient() {
        const net::SteamWrapper* w = net::GetSteamWrapper();
        return w != nullptr ? w->client() : nullptr;
    }
    static net::NetworkResult* Stack() { return Manager() != nullptr ? Manager()->GetErrorStack() : nullptr; }
    // The cast makes a sign-in module of any other type count as none, which turns all the sign-in
    // calls above into no-ops.
    static net::AuthenticationInet_Win* Auth() {
        return Manager() != nullptr ? dynamic_cast<net::AuthenticationInet_Win*>(Manager()->GetAuthentication()) : nullptr;
    }
    // Needs only a manager, not an active session, whereas the waiting rooms' link demands both.
    static net::BaseMatchingInet* Matching() { return Manager() != nullptr ? Manager()->GetMatchingInet() : nullptr; }
    // An inactive session counts as having no ranking manager, so every board call stops working
    // once the session does.
    static net::NetworkRankingManager* Ranking() {
        return Manager() != nullptr && Manager()->IsActive() ? Manager()->GetRankingManager() : nullptr;
    }
};

}  // namespace

// Built on the first call and kept until the program exits; callers must not delete it.
menu::OnlineMenuLink* GetOnlineServicesLink() {
    static OnlineServicesLink link;
    return &link;
}

// All three links are set before the screens are registered, so no screen can run without them.
void BindOnlineMenus() {
    menu::SetOnlineMenuLink(GetOnlineServicesLink());
    menu::SetRoomMenuLink(GetRoomServicesLink());
    menu::SetStandbyLink(GetStandbyServicesLink());
    menu::online::RegisterOnlineScreens();
}

}  // namespace gumo::host
