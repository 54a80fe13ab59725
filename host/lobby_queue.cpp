/*
 * Answers lobby and queue questions from whatever network session exists at the moment of the
 * call. Queries fetch the manager afresh, mostly through Matching(), which yields null unless the
 * manager is active, and each then picks its own neutral answer. No manager or module pointer is
 * kept between calls.
 */
#include "host/lobby_queue.h"

#include <utility>

#include "network/matching.h"
#include "network/network_manager.h"

namespace gumo::host {

LobbyQueue::LobbyQueue(std::function<net::NetworkManager*()> manager) : manager_(std::move(manager)) {}

net::BaseMatching* LobbyQueue::Matching() const {
    net::NetworkManager* m = manager_();
    return m != nullptr && m->IsActive() ? m->GetMatching() : nullptr;
}

bool LobbyQueue::IsActive() const {
    net::NetworkManager* m = manager_();
    return m != nullptr && m->IsActive();
}

bool LobbyQueue::IsLobbyOwner() const {
    net::BaseMatching* m = Matching();
    return m != nullptr && m->IsLobbyOwner();
}

bool LobbyQueue::IsQueueFlowing() const {
    net::BaseMatching* m = Matching();
    return m == nullptr || m->IsQueueReady();
}

uint32_t LobbyQueue::GetQueueFrame() const {
    net::BaseMatching* m = Matching();
    return m != nullptr ? m->GetLocalFrame() : 0;
}

bool LobbyQueue::SyncPoint(uint32_t id) const {
    net::BaseMatching* m = Matching();
    // The range test must precede the cast: 0x100 would be cut to 0 and meet on the wrong id.
    return m == nullptr || id > 0xFF || m->SyncCommand(static_cast<uint8_t>(id));
}

uint8_t* LobbyQueue::GetLocalEntry() const {
    net::BaseMatching* m = Matching();
    return m != nullptr ? m->GetLocalEntry() : nullptr;
}

void LobbyQueue::ClearLocalEntry() const {
    if (net::BaseMatching* m = Matching()) m->ClearLocalEntry();
}

const uint8_t* LobbyQueue::GetMemberEntry(uint32_t member) const {
    net::BaseMatching* m = Matching();
    // With two members, index 2 gives null without reaching the module.
    return m != nullptr && member < m->GetMemberCount() ? m->GetMemberEntry(member) : nullptr;
}

uint64_t LobbyQueue::GetMemberId(uint32_t member) const {
    net::BaseMatching* m = Matching();
    return m != nullptr && member < m->GetMemberCount() ? m->GetMemberId(member) : 0;
}

int32_t LobbyQueue::GetOwnerMember() const {
    net::BaseMatching* m = Matching();
    if (m == nullptr) return -1;
    const uint32_t owner = m->GetOwnerIndex();
    // An owner index outside the table counts as unknown: with two members, 1 gives 1 and 2 gives
    // -1.
    return owner < m->GetMemberCount() ? static_cast<int32_t>(owner) : -1;
}

void LobbyQueue::HandleConnectionLost() const {
    // Bypasses Matching(), so an inactive manager is still told.
    if (net::NetworkManager* m = manager_()) m->HandleConnectionLost();
}

}  // namespace gumo::host
