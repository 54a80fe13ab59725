// The matching module's lock-step message queue: one 64-byte entry per member per frame, which
// every member can read (the character select, the pre-game settings and the first seed exchange
// of a match run on it).
//
// States: 0 idle -> Start -> 1 initialise -> 2 handshake (each member hears from every other) ->
// 4 running -> Stop -> 5 stopping -> 0. Suspend keeps the state and only stops producing and
// advancing; the queue has no time-out of its own: a missing peer shows as a held queue.
//
// Running, each frame: Produce closes the local entry being filled (the next one starts as a copy
// of it) and, every framesPerPacket frames, sends the closed entries to every member as one
// message and echoes them into the own ring; Advance moves to the next frame once every member's
// entry of it is present, else the queue is held. The first framesPerPacket frames count as
// received empty input (the input delay), and every member's first message is an empty all-equal
// one, so every member's entries run the same distance behind its input. framesPerPacket: online
// 3 for two members and 5 for more; local matching 1 and 3.
//
// Messages (the framing of the matching module, always reliable):
//   1 handshake {u8 sender's ack mask, u8 reply requested}
//   2 frames: framesPerPacket entries, each cut to the packet's used length
//   3 frames, all equal: one entry cut to the used length (0: all zero), for every frame
//   4 frames, unchanged: the sender's newest entry repeats
//
// Rules:
// - Received messages are outside input: a member outside the queue's members, a frames message
//   before the handshake, a length that does not fit 64-byte entries, or frames that would run a
//   whole ring ahead of the local frame (overwriting entries not read yet) are refused and logged.
// - A suspended queue (net play took over) answers no handshake: a member starting a new queue
//   in the same lobby waits for the other members' new queues, not their old ones.
// - Every member sees the same entries at the same frame, so a decision taken from the entries
//   of one frame (SyncCommand, Barrier) is taken alike by every member.
// - A barrier (BaseMatching::Barrier) is kept by the queue: once armed with its id, every frame
//   the queue advances to is checked, and a frame whose entries all carry the id passes the
//   barrier for the member even when its scene did not look at that frame. A member running
//   faster than another sees frames on which its scene does nothing (the queue held, the screen
//   waiting); without this, it could step past the one frame on which everybody met, while the
//   others passed there and cleared the id: it would wait for ever.
// - Main thread only; nothing is allocated per frame.
#pragma once
#include <cstdint>

namespace gumo::net {

class BaseMatching;

class MatchingMessageQueue {
public:
    enum State : uint32_t { kIdle = 0, kInitialise = 1, kHandshake = 2, kRunning = 4, kStopping = 5 };
    enum Flag : uint32_t { kStarted = 1, kSuspended = 2, kHeld = 4, kClosed = 8 };
    enum Type : uint16_t { kHandshakeMessage = 1, kFrames = 2, kFramesEqual = 3, kFramesUnchanged = 4 };
    static constexpr uint32_t kRingFrames = 60;
    static constexpr uint32_t kMembers = 4;
    static constexpr uint32_t kEntrySize = 64;
    static constexpr uint32_t kMaxFramesPerPacket = 5;
    static constexpr uint32_t kPacketBytes = 324;
    static constexpr uint32_t kHandshakeInterval = 60;

    explicit MatchingMessageQueue(BaseMatching* owner) : owner_(owner) {}

    // From idle only: n members (1..4) take part.
    void Start(uint32_t members);
    void Stop();
    void Suspend() { flags_ |= kSuspended; }
    void Resume() { flags_ &= ~static_cast<uint32_t>(kSuspended); }
    // Once a frame (the matching module's update).
    void Update();
    // A queue message (types 1-4) from a member; false when refused.
    bool Receive(uint32_t member, uint16_t type, const uint8_t* payload, uint16_t length);

    uint32_t state() const { return state_; }
    bool IsStarted() const { return (flags_ & kStarted) != 0; }
    bool IsSuspended() const { return (flags_ & kSuspended) != 0; }
    bool IsHeld() const { return (flags_ & kHeld) != 0; }
    uint32_t framesPerPacket() const { return framesPerPacket_; }
    uint32_t memberCount() const { return memberCount_; }
    uint8_t allMask() const { return allMask_; }
    // Started, and every member's first frames message has arrived (the own one included): every
    // member runs a queue of its own for this start, not just answered the handshake.
    bool HasHeardFromEveryMember() const;
    // The local member's frames advanced (0xFFFFFFFF before its first message).
    uint32_t LocalFrame() const;
    // The local entry being filled for this frame; null unless started.
    uint8_t* LocalEntry();
    void ClearLocalEntry();
    // A member's entry of the current frame; null unless started or for a member outside the queue.
    uint8_t* MemberEntry(uint32_t member);
    // A member's entry of the current frame when frame is the local frame counter and the entry
    // has arrived; else null.
    uint8_t* MemberEntryAt(uint32_t member, uint32_t frame);
    // The barrier of id: armed from now on (another id disarms the former); true, and disarmed,
    // once a frame since arming (the current one included) had id in byte 0 of every member's
    // entry.
    bool PassBarrier(uint8_t id);

private:
    struct SendBuffer {
        uint8_t entries[kMaxFramesPerPacket][kEntrySize];
        uint16_t count;
        uint16_t usedLength;
        uint16_t compress;  // bit 0 all entries equal, bit 1 same as the last entry sent
    };
    void Initialise();
    void Handshake();
    void Produce();
    void Advance();
    bool SendBuffer_(const SendBuffer& buffer);
    void Echo(const SendBuffer& buffer);
    void ResetBuffer(SendBuffer& b);
    uint32_t OwnIndex() const;
    bool Blocked() const;

    BaseMatching* owner_;
    uint32_t state_ = kIdle;
    SendBuffer buffers_[2] = {};
    uint32_t current_ = 0;
    uint32_t framesPerPacket_ = 3;
    uint32_t frame_ = 0;
    uint32_t frameCounter_[kMembers] = {};
    uint32_t lastWritten_[kMembers] = {};
    uint32_t nextWrite_[kMembers] = {};
    uint32_t written_[kMembers] = {};  // frames of the member's entries in the ring so far
    uint32_t advanced_ = 0;            // frames the local member has advanced
    uint8_t ring_[kRingFrames][kMembers][kEntrySize] = {};
    uint8_t received_[kRingFrames] = {};
    uint32_t flags_ = 0;
    uint32_t handshakeTimer_ = kHandshakeInterval;
    uint8_t memberCount_ = 0;
    uint8_t ackMask_ = 0;
    uint8_t allMask_ = 0;
    uint8_t ownMask_ = 0;
    uint8_t packet_[kPacketBytes] = {};
    uint8_t armedBarrier_ = 0;
    bool barrierMet_ = false;
    bool FrameMeetsBarrier(uint8_t id) const;
};

}  // namespace gumo::net
