// The member sync barrier: the members of a lobby agree that everybody is ready before a room
// match starts.
//
// Each member keeps a table of the lobby's members (at most 4, in joining order) with their
// announced ready flags and the member count each of them reported. States: 0 idle -> Start -> 1
// collecting ready flags -> (the expected number of members ready, or the owner forced the start)
// -> 2 every member announces the member count it sees -> (all report the same count as this
// member sees) -> 3 complete. From 2 or 3 any disagreement or change of membership returns to 1
// with every flag cleared, so the members announce readiness again.
//
// Sync message (type 6, reliable, to all): u8 kind (1 ready flag a, 2 member count b, 3 force),
// u8 a, u8 b, u8 c.
//
// Rules:
// - A message is taken only from a member of the table, for that member's own entry; a force only
//   from the lobby owner. A ready flag counts as 0 or 1.
// - State, not events: while collecting or counting, every member sends its own ready flag (and,
//   counting, the member count it saw) again every kResendFrames frames, and at once when a member
//   joins. A member that joined after a flag went out, or whose table did not hold the sender yet
//   when it arrived, learns it within that time at any frame rate; no start waits on a message
//   that was sent once and missed.
// - Main thread only.
#pragma once
#include <cstdint>

namespace gumo::net {

class BaseMatchingInet;

class NetworkSyncManager {
public:
    enum State : uint32_t { kIdle = 0, kCollecting = 1, kCounting = 2, kComplete = 3 };
    static constexpr uint32_t kMembers = 4;
    static constexpr uint16_t kMessageType = 6;
    static constexpr uint32_t kResendFrames = 30;
    struct Member {
        uint64_t id = 0;
        uint8_t ready = 0;
        uint8_t reportedCount = 0;
    };

    explicit NetworkSyncManager(BaseMatchingInet* owner) : owner_(owner) {}

    // expected members needed; the ready flags stay.
    void Begin(uint32_t expected);
    void Start() { state_ = kCollecting; }
    void AddMember(uint64_t id);
    void RemoveMember(uint64_t id);
    void SendReady(uint8_t flag);
    void SendForce();
    bool IsMemberReady(uint32_t memberIndex) const;
    void Update();
    // A sync message's payload from sender; false when refused.
    bool OnSyncMessage(uint64_t sender, const uint8_t* payload, uint16_t length);
    void ResetFlags();
    void Reset();

    uint32_t state() const { return state_; }
    uint32_t memberCount() const { return memberCount_; }
    uint32_t expected() const { return expected_; }
    bool forced() const { return forced_ != 0; }
    const Member& member(uint32_t i) const { return members_[i < kMembers ? i : 0]; }

private:
    Member* Find(uint64_t id);
    uint32_t ReadySum() const;
    void Send(uint8_t kind, uint8_t a, uint8_t b);
    void SendCount();
    void ClearAll();

    BaseMatchingInet* owner_;
    Member members_[kMembers];
    uint32_t state_ = kIdle;
    uint32_t memberCount_ = 0;
    uint32_t expected_ = 0;
    uint32_t countAtBarrier_ = 0;
    uint32_t forced_ = 0;
    uint32_t resendTimer_ = 0;
};

}  // namespace gumo::net
