// The waiting rooms' link over the network manager: every call reaches the matching module that
// exists now (none: the answer says so), so a session that stops never leaves a room with a stale
// pointer.
#include "host/standby_services_link.h"

#include "menus/online/standby_link.h"
#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "src/game/match/match_setup.h"

namespace gumo::host {
namespace standby_services_link {

// Most calls go to the matching module, some to the manager. The two helpers at the end differ:
// Matching needs an active session, Manager does not, so manager calls still get through when the
// session is inactive.
class StandbyServicesLink final : public menu::StandbyLink {
public:
    bool HasMatching() override { return Matching() != nullptr; }
    bool IsMatchingBusy() override { return Matching() != nullptr && Matching()->IsBusy(); }
    bool IsSessionBusy() override { return Manager() != nullptr && Manager()->IsBusy(); }
    // The handler is given to the current module and not remembered here. With no module it is
    // dropped, and a module created later needs it set again.
    void SetMemberHandler(MemberHandler handler, void* context) override {
        if (net::BaseMatchingInet* m = Matching()) m->SetSecondCallback(handler, context);
    }
    void SetMessageHandler(MessageHandler handler, void* context) override {
        if (net::BaseMatchingInet* m = Matching()) m->SetReceiveCallback(handler, context);
    }
    // 0 is also a valid index, so check HasMatching before relying on it.
    uint32_t GetOwnIndex() override { return Matching() != nullptr ? Matching()->GetOwnIndex() : 0; }
    uint32_t GetMemberCount() override { return Matching() != nullptr ? Matching()->GetMemberCount() : 0; }
    uint32_t GetMemberLimit() override { return Matching() != nullptr ? Matching()->GetMemberLimit() : 0; }
    bool IsLobbyOwner() override { return Matching() != nullptr && Matching()->IsLobbyOwner(); }
    uint64_t GetLobbyId() override {
        const auto* m = dynamic_cast<net::MatchingInet_Win*>(Matching());
        return m != nullptr ? m->GetLobbyId() : 0;
    }
    // The index is checked against the current count first: with 4 members, index 4 answers false
    // and the module is not asked.
    bool GetMemberInfo(uint32_t index, Gumo::Online::MemberInfo* out) override {
        return Matching() != nullptr && index < Matching()->GetMemberCount() && Matching()->GetMemberInfo(index, out);
    }
    bool GetRoomInfo(Gumo::Online::RoomInfo* out) override {
        return Matching() != nullptr && Matching()->GetRoomInfo(out);
    }
    uint32_t GetLeagueMatchStake(uint32_t member) override {
        return Matching() != nullptr ? Matching()->GetLeagueMatchStake(member) : 0;
    }
    void SendToAll(const uint8_t* payload, uint32_t size) override {
        if (net::BaseMatchingInet* m = Matching()) m->SendToAll(payload, size);
    }
    // A member who has already gone is skipped silently: with 2 members, a message to index 2 is
    // dropped.
    void SendToMember(uint32_t member, const uint8_t* payload, uint32_t size) override {
        if (net::BaseMatchingInet* m = Matching(); m != nullptr && member < m->GetMemberCount())
            m->SendToMember(member, payload, size);
    }
    void SuspendQueue() override {
        if (net::BaseMatchingInet* m = Matching()) m->SuspendQueue();
    }
    // The argument is ignored; the queue is started the same way for true and false.
    void StartQueue(bool) override {
        if (net::BaseMatchingInet* m = Matching()) m->StartQueue(1, 0);
    }
    void StopQueue() override {
        if (net::BaseMatchingInet* m = Matching()) m->StopQueue();
    }
    void CloseLobby() override {
        if (net::BaseMatchingInet* m = Matching()) m->CloseLobby();
    }
    void OpenLobby() override {
        if (net::BaseMatchingInet* m = Matching()) m->OpenLobby();
    }
    // Makes the same report as ReportInterruptedMatch in the online menus' link, so keep the two
    // in step.
    void ReportInterruptedStart() override {
        if (net::NetworkManager* m = Manager()) m->ReportMatchResult(0, 0, 1);
    }
    // Leaves through the manager with 1, whereas the online menus' link calls the module's own
    // LeaveLobby with 0.
    void LeaveLobby() override {
        if (net::NetworkManager* m = Manager()) m->LeaveLobby(1);
    }
    // Without an error stack the error is lost; nothing is shown or kept for later.
    void PushError(int32_t code, int32_t level) override {
        if (net::NetworkManager* m = Manager(); m != nullptr && m->GetErrorStack() != nullptr)
            m->GetErrorStack()->Push(code, level);
    }
    void KickMember(uint32_t slot) override {
        if (net::NetworkManager* m = Manager()) m->KickMember(slot);
    }
    void ShowMemberProfile(uint32_t member) override {
        if (net::NetworkManager* m = Manager()) m->ShowMemberProfile(member);
    }
    void OpenInviteDialog() override {
        if (auto* m = dynamic_cast<net::MatchingInet_Win*>(Matching())) m->OpenInviteDialog();
    }
    bool TakeInheritedOwnership() override { return Matching() != nullptr && Matching()->TakeInheritedOwnership(); }
    // Start, SendReady, SendForce, IsMemberReady, GetBarrierState and ResetBarrier all work on the
    // sync manager inside the matching module, so the barrier's state is gone when the module is.
    void StartBarrier() override {
        if (net::BaseMatchingInet* m = Matching()) m->syncManager().Start();
    }
    void SendReady(bool ready) override {
        if (net::BaseMatchingInet* m = Matching()) m->syncManager().SendReady(ready ? 1 : 0);
    }
    void SendForce() override {
        if (net::BaseMatchingInet* m = Matching()) m->syncManager().SendForce();
    }
    bool IsMemberReady(uint32_t index) override {
        return Matching() != nullptr && index < Matching()->GetMemberCount() && Matching()->syncManager().IsMemberReady(index);
    }
    // 0 also stands for no module, so it cannot by itself prove that a barrier exists.
    uint32_t GetBarrierState() override { return Matching() != nullptr ? Matching()->syncManager().state() : 0; }
    void ResetBarrier() override {
        if (net::BaseMatchingInet* m = Matching()) m->syncManager().ResetFlags();
    }
    // The match is set up before the profiles are written, and it is set up even without a module.
    // Both numbers are cut to 8 bits, so they must stay within 0..255: a count of 256 would become
    // 0.
    void SetUpOnlineMatch(uint32_t count, uint32_t ownIndex) override {
        Gumo::SetupOnlineMatch(2, static_cast<uint8_t>(count), static_cast<uint8_t>(ownIndex));
        if (net::BaseMatchingInet* m = Matching()) m->WriteMemberProfiles();
    }

private:
    static net::NetworkManager* Manager() { return net::GetNetworkManager(); }
    // A module left in an inactive session counts as none, so the rooms stop using it as soon as
    // the session is no longer active.
    static net::BaseMatchingInet* Matching() {
        return Manager() != nullptr && Manager()->IsActive() ? Manager()->GetMatchingInet() : nullptr;
    }
};

}  // namespace standby_services_link

// One shared object without state of its own, so handing it out again after a session change is
// fine.
menu::StandbyLink* GetStandbyServicesLink() {
    static standby_services_link::StandbyServicesLink link;
    return &link;
}

}  // namespace gumo::host
