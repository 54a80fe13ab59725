/*
 * Steps a state machine once per Update, so a state set by Start or Stop takes effect on a later
 * call. Local input goes from the buffer at current_ through Produce, SendBuffer_ and Echo into
 * the ring; remote input goes from Receive into the same ring, and Advance tests both through the
 * bits in received_. Each member has its own write cursor, while frame_ is the one read position.
 * The kClosed flag passes control from Produce to Advance, so an entry is closed once per frame
 * even while the queue waits for a peer.
 */
#include "network/message_queue.h"

#include <algorithm>
#include <cstring>

#include "network/matching.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"

namespace gumo::net {
namespace {

// Scans back from the end, so zeros between used bytes still count: an entry with only bytes 0 and
// 3 set gives 4, and an all-zero entry gives 0.
uint32_t UsedLength(const uint8_t* entry) {
    for (uint32_t i = MatchingMessageQueue::kEntrySize; i > 0; --i)
        if (entry[i - 1] != 0) return i;
    return 0;
}

}  // namespace

// Falls back to 0 for an index outside the four slots, which keeps the array accesses and the mask
// shift in range.
uint32_t MatchingMessageQueue::OwnIndex() const {
    const uint32_t own = owner_->GetOwnIndex();
    return own < kMembers ? own : 0;
}

bool MatchingMessageQueue::Blocked() const {
    return (flags_ & kStarted) == 0 || (flags_ & kSuspended) != 0 || owner_->HasError();
}

void MatchingMessageQueue::Start(uint32_t members) {
    if (state_ != kIdle) return;
    memberCount_ = static_cast<uint8_t>(std::clamp<uint32_t>(members, 1, kMembers));
    // Three members give (1 << 3) - 1 = 7, one bit for each of slots 0 to 2.
    allMask_ = static_cast<uint8_t>((1u << memberCount_) - 1);
    ownMask_ = static_cast<uint8_t>(1u << OwnIndex());
    // A full timer makes the first Handshake call send at once instead of after 60 updates.
    handshakeTimer_ = kHandshakeInterval;
    state_ = kInitialise;
}

void MatchingMessageQueue::Stop() { state_ = kStopping; }

void MatchingMessageQueue::Update() {
    switch (state_) {
    case kInitialise:
        Initialise();
        state_ = kHandshake;
        break;
    case kHandshake:
        Handshake();
        break;
    case kRunning:
        // Produce comes first because it sets kClosed, without which Advance returns; in this
        // order one update can both close an entry and move on.
        Produce();
        Advance();
        break;
    case kStopping:
        // Clears all four flags, so a suspension does not carry over into the next Start.
        flags_ &= ~0xFu;
        state_ = kIdle;
        break;
    default:
        break;
    }
}

void MatchingMessageQueue::ResetBuffer(SendBuffer& b) {
    std::memset(&b, 0, sizeof b);
    // Both bits start as assumptions; Produce clears them when a comparison disproves them.
    b.compress = 3;
}

void MatchingMessageQueue::Initialise() {
    flags_ &= ~0xFu;
    ResetBuffer(buffers_[0]);
    ResetBuffer(buffers_[1]);
    current_ = 0;
    frame_ = 0;
    const bool two = memberCount_ == 2;
    framesPerPacket_ = owner_->IsLocal() ? (two ? 1 : 3) : (two ? 3 : 5);
    for (uint32_t m = 0; m < kMembers; ++m) {
        frameCounter_[m] = 0xFFFFFFFFu;
        // With 3 frames per packet, slots 0 to 2 count as written already, so the cursors start at
        // last 2, next 3 and total 3.
        lastWritten_[m] = framesPerPacket_ - 1;
        nextWrite_[m] = framesPerPacket_;
        written_[m] = framesPerPacket_;
    }
    advanced_ = 0;
    armedBarrier_ = 0;
    barrierMet_ = false;
    std::memset(ring_, 0, sizeof ring_);
    for (uint32_t f = 0; f < kRingFrames; ++f) received_[f] = f < framesPerPacket_ ? 0xFF : 0;
    // The own bit is set from the start because the handshake ends on equality with allMask_ and
    // no message to oneself would ever set it.
    ackMask_ = ownMask_;
}

void MatchingMessageQueue::Handshake() {
    if (++handshakeTimer_ >= kHandshakeInterval) {
        handshakeTimer_ = 0;
        for (uint32_t m = 0; m < memberCount_; ++m) {
            const uint8_t bit = static_cast<uint8_t>(1u << m);
            // Members already heard from are skipped here; if they still ask for a reply, Receive
            // answers them, even once this queue is running.
            if ((allMask_ & bit) == 0 || (ackMask_ & bit) != 0) continue;
            const uint8_t message[6] = {kHandshakeMessage, 0, 2, 0, ackMask_, 1};
            owner_->SendPacket(m, message, sizeof message);
        }
    }
    if (ackMask_ == allMask_) {
        flags_ |= kStarted;
        state_ = kRunning;
    }
}

uint32_t MatchingMessageQueue::LocalFrame() const { return frameCounter_[OwnIndex()]; }

bool MatchingMessageQueue::HasHeardFromEveryMember() const {
    if (!IsStarted()) return false;
    for (uint32_t m = 0; m < memberCount_; ++m)
        if (((allMask_ >> m) & 1) != 0 && frameCounter_[m] == 0xFFFFFFFFu) return false;
    return true;
}

uint8_t* MatchingMessageQueue::LocalEntry() {
    if (!IsStarted()) return nullptr;
    SendBuffer& b = buffers_[current_];
    return b.entries[std::min<uint32_t>(b.count, kMaxFramesPerPacket - 1)];
}

void MatchingMessageQueue::ClearLocalEntry() {
    if (uint8_t* e = LocalEntry()) std::memset(e, 0, kEntrySize);
}

uint8_t* MatchingMessageQueue::MemberEntry(uint32_t member) {
    if (!IsStarted() || member >= kMembers || ((allMask_ >> member) & 1) == 0) return nullptr;
    return ring_[frame_][member];
}

uint8_t* MatchingMessageQueue::MemberEntryAt(uint32_t member, uint32_t frame) {
    if (!IsStarted() || owner_->GetOwnIndex() >= kMembers) return nullptr;
    if (member >= kMembers || ((allMask_ >> member) & 1) == 0) return nullptr;
    if (frame != frameCounter_[OwnIndex()] || ((received_[frame_] >> member) & 1) == 0) return nullptr;
    return ring_[frame_][member];
}

void MatchingMessageQueue::Echo(const SendBuffer& b) {
    const uint32_t own = OwnIndex();
    for (uint32_t i = 0; i < framesPerPacket_; ++i) {
        const uint32_t f = nextWrite_[own];
        std::memcpy(ring_[f][own], b.entries[std::min(i, kMaxFramesPerPacket - 1)], kEntrySize);
        received_[f] |= ownMask_;
        lastWritten_[own] = f;
        nextWrite_[own] = (f + 1) % kRingFrames;
    }
    written_[own] += framesPerPacket_;
}

bool MatchingMessageQueue::SendBuffer_(const SendBuffer& b) {
    uint16_t type = kFrames;
    uint32_t length = 0;
    // Tested first because it needs no payload. If this bit survived Produce, the entries also
    // equal one another, since a mismatch within the packet clears both bits.
    if ((b.compress & 2) != 0) {
        type = kFramesUnchanged;
    } else if ((b.compress & 1) != 0) {
        type = kFramesEqual;
        length = b.usedLength;
        if (length > 0) std::memcpy(packet_ + 4, b.entries[0], length);
    } else {
        // A used length of 10 with 3 frames gives 30 bytes, the entries starting at offsets 4, 14
        // and 24. The largest case, 5 entries of 64 bytes after the 4-byte header, fills the 324
        // bytes of packet_ exactly.
        length = b.usedLength * framesPerPacket_;
        for (uint32_t i = 0; i < framesPerPacket_; ++i)
            std::memcpy(packet_ + 4 + i * b.usedLength, b.entries[i], b.usedLength);
    }
    bytes::PutLe16(packet_, type);
    bytes::PutLe16(packet_ + 2, static_cast<uint16_t>(length));
    // Echo waits for a successful send: after a failure the ring and its cursors are unchanged,
    // and Produce can try the same buffer again on the next update.
    if (!owner_->SendPacketToAll(packet_, 4 + length)) return false;
    Echo(b);
    return true;
}

// Closes at most one entry per frame. With 3 frames per packet, slots 0 to 2 are preset and the
// first message fills 3 to 5, so input closed on frame 0 is read back on frame 6.
void MatchingMessageQueue::Produce() {
    if (Blocked() || (flags_ & kClosed) != 0) return;
    const uint32_t own = OwnIndex();
    if (frameCounter_[own] == 0xFFFFFFFFu) {
        // The first message: empty input for framesPerPacket frames, at every member alike.
        SendBuffer empty;
        ResetBuffer(empty);
        empty.compress = 1;
        if (!SendBuffer_(empty)) return;
        frameCounter_[own] = 0;
        flags_ &= ~static_cast<uint32_t>(kHeld);
        return;
    }
    SendBuffer& b = buffers_[current_];
    const bool full = framesPerPacket_ <= static_cast<uint32_t>(b.count) + 1;
    if (full && !owner_->CanSendQueuePacket()) {
        flags_ |= kHeld;
        return;
    }
    uint8_t* e = b.entries[b.count];
    b.usedLength = static_cast<uint16_t>(std::max<uint32_t>(b.usedLength, UsedLength(e)));
    if (b.count == 0 && (b.compress & 2) != 0) {
        if (std::memcmp(e, ring_[lastWritten_[own]][own], kEntrySize) != 0) b.compress &= ~2u;
    }
    if (b.count > 0 && framesPerPacket_ > 1 && (b.compress & 1) != 0) {
        // Bytes past usedLength are zero in every entry closed so far, so the comparison can stop
        // there, rounded up to a multiple of 4: 10 becomes 12.
        const uint32_t n = std::min<uint32_t>((b.usedLength + 3u) & ~3u, kEntrySize);
        if (std::memcmp(e, b.entries[b.count - 1], n) != 0) b.compress = 0;
    }
    if (full) {
        if (!SendBuffer_(b)) return;
        uint8_t last[kEntrySize];
        std::memcpy(last, e, kEntrySize);
        current_ ^= 1;
        ResetBuffer(buffers_[current_]);
        std::memcpy(buffers_[current_].entries[0], last, kEntrySize);
    } else {
        ++b.count;
        std::memcpy(b.entries[b.count], e, kEntrySize);
    }
    flags_ |= kClosed;
}

void MatchingMessageQueue::Advance() {
    if (Blocked() || (flags_ & kClosed) == 0) return;
    const uint32_t next = (frame_ + 1) % kRingFrames;
    // While a member's entry is absent kClosed stays set, so later updates skip Produce and only
    // repeat this test.
    if ((received_[next] & allMask_) != allMask_) {
        flags_ |= kHeld;
        return;
    }
    flags_ &= ~static_cast<uint32_t>(kHeld | kClosed);
    // The slot comes round again after 60 frames; a bit left set would make its old contents pass
    // for new input.
    received_[frame_] = 0;
    frame_ = next;
    ++frameCounter_[OwnIndex()];
    ++advanced_;
    if (armedBarrier_ != 0 && FrameMeetsBarrier(armedBarrier_)) barrierMet_ = true;
}

bool MatchingMessageQueue::FrameMeetsBarrier(uint8_t id) const {
    for (uint32_t m = 0; m < memberCount_; ++m)
        if (((allMask_ >> m) & 1) != 0 && ring_[frame_][m][0] != id) return false;
    return true;
}

bool MatchingMessageQueue::PassBarrier(uint8_t id) {
    // Zero cannot be an id: it marks the unarmed state, and empty entries carry it in byte 0.
    if (!IsStarted() || id == 0) return false;
    if (armedBarrier_ != id) {
        armedBarrier_ = id;
        barrierMet_ = false;
    }
    // The current frame is tested directly because Advance checks only frames reached after
    // arming.
    if (!barrierMet_ && !FrameMeetsBarrier(id)) return false;
    armedBarrier_ = 0;
    barrierMet_ = false;
    return true;
}

bool MatchingMessageQueue::Receive(uint32_t member, uint16_t type, const uint8_t* payload, uint16_t length) {
    // The own entries enter the ring through Echo, so a message under the own index would move
    // that cursor twice.
    if (member >= memberCount_ || member == OwnIndex()) return false;
    if (state_ != kHandshake && state_ != kRunning) return false;
    const uint8_t bit = static_cast<uint8_t>(1u << member);
    if (type == kHandshakeMessage) {
        if (length < 2) return false;
        // A suspended queue belongs to a match whose net play took over long ago: a handshake now
        // comes from a member starting a new queue (a league rematch), and an answer from this old
        // one would let that queue start without this member ever starting its own.
        if (IsSuspended()) return false;
        ackMask_ |= bit;
        if (payload[1] != 0) {
            const uint8_t reply[6] = {kHandshakeMessage, 0, 2, 0, ackMask_, 0};
            owner_->SendPacket(member, reply, sizeof reply);
        }
        return true;
    }
    const uint32_t n = framesPerPacket_;
    bool fits = false;
    if (type == kFrames) fits = length % n == 0 && length / n <= kEntrySize;
    if (type == kFramesEqual) fits = length <= kEntrySize;
    if (type == kFramesUnchanged) fits = length == 0;
    if (!fits) {
        log::Warn("matching: queue message %u of %u bytes from member %u refused", type, length, member);
        return false;
    }
    // With 3 frames per packet and nothing advanced, a total of 57 may grow to 60; the next frame
    // would land on slot 0, which is still being read.
    if (written_[member] + n > advanced_ + kRingFrames) {
        log::Warn("matching: member %u sent frames a whole ring ahead; refused", member);
        return false;
    }
    const uint32_t slice = type == kFrames ? length / n : length;
    uint8_t newest[kEntrySize];
    std::memcpy(newest, ring_[lastWritten_[member]][member], kEntrySize);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* e = ring_[nextWrite_[member]][member];
        if (type == kFramesUnchanged) {
            std::memcpy(e, newest, kEntrySize);
        } else {
            // The slot may hold an entry from the previous lap, and a slice shorter than 64 bytes
            // would leave its tail visible.
            std::memset(e, 0, kEntrySize);
            if (slice > 0) std::memcpy(e, payload + (type == kFrames ? i * slice : 0), slice);
        }
        received_[nextWrite_[member]] |= bit;
        lastWritten_[member] = nextWrite_[member];
        nextWrite_[member] = (nextWrite_[member] + 1) % kRingFrames;
    }
    written_[member] += n;
    // The first message wraps the 0xFFFFFFFF start value to n - 1, which is what
    // HasHeardFromEveryMember looks for.
    frameCounter_[member] += n;
    return true;
}

}  // namespace gumo::net
