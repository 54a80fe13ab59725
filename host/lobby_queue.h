// What the set-up screens' links ask of the network layer: the matching module of the running
// session, its lobby and its lock-step queue of 64-byte member entries.
#pragma once
#include <cstdint>
#include <functional>

namespace gumo::net {
class BaseMatching;
class NetworkManager;
}  // namespace gumo::net

namespace gumo::host {

// Every call asks the manager the getter gives at that moment (null: no session), so one object
// serves every session the game starts. Without an active session the queue counts as flowing,
// a sync point passes, and there are no entries.
class LobbyQueue {
public:
    explicit LobbyQueue(std::function<net::NetworkManager*()> manager);

    net::NetworkManager* Manager() const { return manager_(); }
    // The matching module of an active session, else null.
    net::BaseMatching* Matching() const;
    bool IsActive() const;
    bool IsLobbyOwner() const;
    bool IsQueueFlowing() const;
    // The local member's frame counter of the queue (0 without a session).
    uint32_t GetQueueFrame() const;
    // The members' meeting on the queue, led by the lobby owner (BaseMatching::SyncCommand): the
    // owner writes the id once every other member's entry carries it, and everyone passes on the
    // frame whose owner entry carries it. Called every frame until it passes. An id is one byte;
    // larger ids pass.
    bool SyncPoint(uint32_t id) const;
    uint8_t* GetLocalEntry() const;
    void ClearLocalEntry() const;
    // Members past the table have no entry and id 0.
    const uint8_t* GetMemberEntry(uint32_t member) const;
    uint64_t GetMemberId(uint32_t member) const;
    // The lobby owner's member index, or -1 while it is not known.
    int32_t GetOwnerMember() const;
    void HandleConnectionLost() const;

private:
    std::function<net::NetworkManager*()> manager_;
};

}  // namespace gumo::host
