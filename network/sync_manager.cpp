/*
 * Runs a lobby-wide agreement on readiness by polling. Incoming messages and the send calls only
 * record flags and counts in a table of members; Update, called once a frame, compares that table
 * with the expected number and moves the state on or back. An owner pointer supplies the ids and
 * carries the packets. Begin and Start come before Update has anything to do, and a member must be
 * in the table before its messages count.
 */
#include "network/sync_manager.h"

#include "network/matching.h"

namespace gumo::net {

void NetworkSyncManager::Begin(uint32_t expected) {
    expected_ = expected;
    state_ = kIdle;
    forced_ = 0;
    for (Member& m : members_) m.reportedCount = 0;
}

NetworkSyncManager::Member* NetworkSyncManager::Find(uint64_t id) {
    for (uint32_t i = 0; i < memberCount_; ++i)
        if (members_[i].id == id) return &members_[i];
    return nullptr;
}

// A known id or a member beyond the fourth changes nothing.
void NetworkSyncManager::AddMember(uint64_t id) {
    if (Find(id) != nullptr || memberCount_ >= kMembers) return;
    members_[memberCount_++] = Member{id, 0, 0};
    resendTimer_ = kResendFrames;  // the newcomer hears the own state at the next update
}

void NetworkSyncManager::RemoveMember(uint64_t id) {
    for (uint32_t i = 0; i < memberCount_; ++i) {
        if (members_[i].id != id) continue;
        // Closing the gap keeps the joining order: removing index 1 of 4 moves 2 to 1 and 3 to 2,
        // then slot 3 is cleared.
        for (uint32_t j = i + 1; j < memberCount_; ++j) members_[j - 1] = members_[j];
        members_[--memberCount_] = Member{};
        return;
    }
}

void NetworkSyncManager::Send(uint8_t kind, uint8_t a, uint8_t b) {
    // The last four bytes are the payload that OnSyncMessage reads, kind first.
    const uint8_t message[8] = {static_cast<uint8_t>(kMessageType), 0, 4, 0, kind, a, b, 0};
    owner_->SendPacketToAll(message, sizeof message);
}

void NetworkSyncManager::SendReady(uint8_t flag) {
    Send(1, flag, 0);
    if (Member* own = Find(owner_->GetOwnUserId())) own->ready = flag != 0 ? 1 : 0;
}

void NetworkSyncManager::SendForce() {
    countAtBarrier_ = memberCount_;
    Send(3, 0, 0);
    forced_ = 1;
}

// Freezes the count that later reports are compared with, and enters it as the own report, without
// which the barrier could not complete.
void NetworkSyncManager::SendCount() {
    countAtBarrier_ = memberCount_;
    Send(2, 0, static_cast<uint8_t>(memberCount_));
    if (Member* own = Find(owner_->GetOwnUserId())) own->reportedCount = static_cast<uint8_t>(memberCount_);
}

// The index follows the owner's order, which may differ from the table's, so the lookup goes
// through the id; an unknown id is not ready.
bool NetworkSyncManager::IsMemberReady(uint32_t memberIndex) const {
    const uint64_t id = owner_->GetMemberId(memberIndex);
    for (uint32_t i = 0; i < memberCount_; ++i)
        if (members_[i].id == id) return members_[i].ready != 0;
    return false;
}

uint32_t NetworkSyncManager::ReadySum() const {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < memberCount_; ++i) sum += members_[i].ready;
    return sum;
}

void NetworkSyncManager::ClearAll() {
    forced_ = 0;
    for (Member& m : members_) {
        m.ready = 0;
        m.reportedCount = 0;
    }
    state_ = kCollecting;
}

void NetworkSyncManager::Update() {
    if (state_ == kCollecting || state_ == kCounting) {
        if (++resendTimer_ >= kResendFrames) {
            resendTimer_ = 0;
            if (const Member* own = Find(owner_->GetOwnUserId())) {
                Send(1, own->ready, 0);
                if (state_ == kCounting && own->reportedCount != 0) Send(2, 0, own->reportedCount);
            }
        }
    } else {
        resendTimer_ = 0;
    }
    switch (state_) {
    case kCollecting:
        if (ReadySum() == expected_ || forced_ != 0) {
            SendCount();
            state_ = kCounting;
        }
        break;
    case kCounting: {
        // A count of 0 means no report yet. With a barrier count of 3, reports 3, 3, 0 keep
        // waiting, while 3, 3, 2 clear everything.
        bool agree = memberCount_ == countAtBarrier_;
        bool allReported = true;
        for (uint32_t i = 0; i < memberCount_; ++i) {
            const uint8_t c = members_[i].reportedCount;
            if (c != 0 && c != countAtBarrier_) agree = false;
            if (c == 0) allReported = false;
        }
        // Unless forced, a ready flag withdrawn during counting also sends the state back to
        // collecting.
        if (agree && (forced_ != 0 || ReadySum() == expected_)) {
            if (allReported) state_ = kComplete;
        } else {
            ClearAll();
        }
        break;
    }
    case kComplete:
        // Once complete, only a changed member count matters; flags are no longer looked at.
        if (memberCount_ != countAtBarrier_) ClearAll();
        break;
    default:
        break;
    }
}

bool NetworkSyncManager::OnSyncMessage(uint64_t sender, const uint8_t* payload, uint16_t length) {
    Member* m = Find(sender);
    if (m == nullptr || length < 4) return false;
    switch (payload[0]) {
    case 1:
        m->ready = payload[1] != 0 ? 1 : 0;
        return true;
    case 2:
        m->reportedCount = payload[2];
        return true;
    case 3:
        if (sender != owner_->GetLobbyOwnerId()) return false;  // only the owner may force
        forced_ = 1;
        return true;
    default:
        return false;
    }
}

// Keeps the members but goes idle, so Update does nothing until Start.
void NetworkSyncManager::ResetFlags() {
    forced_ = 0;
    for (Member& m : members_) {
        m.ready = 0;
        m.reportedCount = 0;
    }
    state_ = kIdle;
}

void NetworkSyncManager::Reset() {
    ResetFlags();
    for (Member& m : members_) m = Member{};
    memberCount_ = 0;
}

}  // namespace gumo::net
