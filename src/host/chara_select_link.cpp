/*
 * Answers character-select questions about the network session by forwarding them to whatever the
 * network manager holds at that moment. Nothing is cached: each call runs the supplied getter
 * again, and most go through Matching(), which yields null unless the manager is active. Without a
 * session, queries fall back to false, 0 or null, while the two waiting checks report that the
 * caller may go on.
 */
#include "src/host/chara_select_link.h"

#include <utility>

#include "network/matching.h"
#include "network/network_manager.h"
#include "network/steam_wrapper.h"

namespace gumo::host {

MatchingCharaSelectLink::MatchingCharaSelectLink(std::function<net::NetworkManager*()> manager,
                                                 std::function<net::SteamWrapper*()> wrapper)
    : manager_(std::move(manager)), wrapper_(std::move(wrapper)) {}

// Null covers a missing manager, an inactive one and an active one without a matching object, so
// callers need just one test.
net::BaseMatching* MatchingCharaSelectLink::Matching() {
    net::NetworkManager* m = manager_();
    return m != nullptr && m->IsActive() ? m->GetMatching() : nullptr;
}

bool MatchingCharaSelectLink::IsActive() {
    net::NetworkManager* m = manager_();
    return m != nullptr && m->IsActive();
}

bool MatchingCharaSelectLink::IsOnline() {
    const net::SteamWrapper* w = wrapper_();
    return w != nullptr && w->IsOnline();
}

void MatchingCharaSelectLink::RaiseOfflineError() {
    if (net::SteamWrapper* w = wrapper_()) w->RaiseOfflineError();
}

bool MatchingCharaSelectLink::IsLobbyOwner() {
    net::BaseMatching* m = Matching();
    return m != nullptr && m->IsLobbyOwner();
}

bool MatchingCharaSelectLink::IsInLobby() {
    net::BaseMatching* m = Matching();
    return m != nullptr && m->IsInLobby();
}

bool MatchingCharaSelectLink::IsQueueStarted() {
    net::BaseMatching* m = Matching();
    return m != nullptr && m->IsQueueStarted();
}

// True without a matching object, unlike IsQueueStarted, so a caller that waits for the queue is
// not held up offline.
bool MatchingCharaSelectLink::IsQueueFlowing() {
    net::BaseMatching* m = Matching();
    return m == nullptr || m->IsQueueReady();
}

void MatchingCharaSelectLink::SetQueueHold(bool) {}

// Ids above 0xFF pass at once because a barrier id is one byte: the cast would turn 0x101 into
// barrier 1.
bool MatchingCharaSelectLink::SyncPoint(uint32_t id) {
    net::BaseMatching* m = Matching();
    return m == nullptr || id > 0xFF || m->Barrier(static_cast<uint8_t>(id));
}

uint8_t* MatchingCharaSelectLink::GetLocalEntry() {
    net::BaseMatching* m = Matching();
    return m != nullptr ? m->GetLocalEntry() : nullptr;
}

void MatchingCharaSelectLink::ClearLocalEntry() {
    if (net::BaseMatching* m = Matching()) m->ClearLocalEntry();
}

uint32_t MatchingCharaSelectLink::GetMemberCount() {
    net::BaseMatching* m = Matching();
    return m != nullptr ? m->GetMemberCount() : 0;
}

// The range check makes 0 the answer for a member index past the end; GetOwnerId and
// GetPlayerMemberId rely on it for the indices they pass in.
uint64_t MatchingCharaSelectLink::GetMemberId(uint32_t member) {
    net::BaseMatching* m = Matching();
    return m != nullptr && member < m->GetMemberCount() ? m->GetMemberId(member) : 0;
}

const uint8_t* MatchingCharaSelectLink::GetMemberEntry(uint32_t member) {
    net::BaseMatching* m = Matching();
    return m != nullptr && member < m->GetMemberCount() ? m->GetMemberEntry(member) : nullptr;
}

uint64_t MatchingCharaSelectLink::GetOwnerId() {
    net::BaseMatching* m = Matching();
    return m != nullptr ? GetMemberId(m->GetOwnerIndex()) : 0;
}

uint64_t MatchingCharaSelectLink::GetPlayerMemberId(uint32_t slot) {
    net::BaseMatching* m = Matching();
    return m != nullptr ? GetMemberId(m->GetMemberOfPlayer(slot)) : 0;
}

// Goes to the manager directly, so it is delivered even when the manager is no longer active.
void MatchingCharaSelectLink::HandleConnectionLost() {
    if (net::NetworkManager* m = manager_()) m->HandleConnectionLost();
}

uint32_t MatchingCharaSelectLink::GetMatchMode() {
    net::NetworkManager* m = manager_();
    const net::BaseMatchingInet* inet = m != nullptr && m->IsActive() ? m->GetMatchingInet() : nullptr;
    return inet != nullptr ? inet->GetMatchMode() : 0;
}

}  // namespace gumo::host
