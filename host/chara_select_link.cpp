/*
 * Answers character select's questions about the session by passing them to the lobby queue
 * helper, the matching module or the store wrapper. The module and the wrapper are fetched again
 * on each call and tested for null, so no pointer outlives the call that got it. Without a session
 * the queries made here fall back to false or 0 instead of failing.
 */
#include "host/chara_select_link.h"

#include <utility>

#include "network/matching.h"
#include "network/network_manager.h"
#include "network/steam_wrapper.h"

namespace gumo::host {

// The manager getter is handed to lobby_, and later calls reach the manager and matching module
// through it; only the wrapper getter is kept here.
MatchingCharaSelectLink::MatchingCharaSelectLink(std::function<net::NetworkManager*()> manager,
                                                 std::function<net::SteamWrapper*()> wrapper)
    : lobby_(std::move(manager)), wrapper_(std::move(wrapper)) {}

bool MatchingCharaSelectLink::IsActive() { return lobby_.IsActive(); }

bool MatchingCharaSelectLink::IsOnline() {
    const net::SteamWrapper* w = wrapper_();
    return w != nullptr && w->IsOnline();
}

void MatchingCharaSelectLink::RaiseOfflineError() {
    if (net::SteamWrapper* w = wrapper_()) w->RaiseOfflineError();
}

bool MatchingCharaSelectLink::IsLobbyOwner() { return lobby_.IsLobbyOwner(); }

bool MatchingCharaSelectLink::IsInLobby() {
    net::BaseMatching* m = lobby_.Matching();
    return m != nullptr && m->IsInLobby();
}

bool MatchingCharaSelectLink::IsQueueStarted() {
    net::BaseMatching* m = lobby_.Matching();
    return m != nullptr && m->IsQueueStarted();
}

bool MatchingCharaSelectLink::IsQueueFlowing() { return lobby_.IsQueueFlowing(); }

void MatchingCharaSelectLink::SetQueueHold(bool) {}

bool MatchingCharaSelectLink::SyncPoint(uint32_t id) { return lobby_.SyncPoint(id); }

uint8_t* MatchingCharaSelectLink::GetLocalEntry() { return lobby_.GetLocalEntry(); }

void MatchingCharaSelectLink::ClearLocalEntry() { lobby_.ClearLocalEntry(); }

uint32_t MatchingCharaSelectLink::GetMemberCount() {
    net::BaseMatching* m = lobby_.Matching();
    return m != nullptr ? m->GetMemberCount() : 0;
}

uint64_t MatchingCharaSelectLink::GetMemberId(uint32_t member) { return lobby_.GetMemberId(member); }

const uint8_t* MatchingCharaSelectLink::GetMemberEntry(uint32_t member) { return lobby_.GetMemberEntry(member); }

// The owner's index is signed, and a negative one means no owner. It is tested before the cast,
// since -1 would turn into member 4294967295.
uint64_t MatchingCharaSelectLink::GetOwnerId() {
    const int32_t owner = lobby_.GetOwnerMember();
    return owner >= 0 ? lobby_.GetMemberId(static_cast<uint32_t>(owner)) : 0;
}

// Takes two steps: the matching module turns the player slot into a member index, then lobby_
// turns that index into an id.
uint64_t MatchingCharaSelectLink::GetPlayerMemberId(uint32_t slot) {
    net::BaseMatching* m = lobby_.Matching();
    return m != nullptr ? lobby_.GetMemberId(m->GetMemberOfPlayer(slot)) : 0;
}

void MatchingCharaSelectLink::HandleConnectionLost() { lobby_.HandleConnectionLost(); }

// The internet module is asked for only while the manager is active; a result of 0 can therefore
// also mean that there is no such session.
uint32_t MatchingCharaSelectLink::GetMatchMode() {
    net::NetworkManager* m = lobby_.Manager();
    const net::BaseMatchingInet* inet = m != nullptr && m->IsActive() ? m->GetMatchingInet() : nullptr;
    return inet != nullptr ? inet->GetMatchMode() : 0;
}

}  // namespace gumo::host
