/*
 * Carries the parts of a match session that sit above the transport: packet framing, member
 * synchronisation, ready answers and, for internet sessions, latency and match results. Outgoing
 * payloads get a four-byte header in Frame before they are sent; ParseMessages splits incoming
 * packets and OnReceive passes each message to the game callback, the queue or the ready lists.
 * SyncCommand and Barrier are called repeatedly until they return true. BeginLeagueMatch belongs
 * before a league match, because the result is later computed from the stake and opponent rate it
 * saves.
 */
#include "network/matching.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "network/message_queue.h"
#include "network/network_result.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"

namespace gumo::net {

using Gumo::Online::MemberInfo;

// ---------------------------------------------------------------------------------------------
// BaseMatching

BaseMatching::BaseMatching() : queue_(std::make_unique<MatchingMessageQueue>(this)) {}
// Defined here because destroying the unique_ptr needs the complete queue type, which this file
// includes.
BaseMatching::~BaseMatching() = default;

// Without an error stack there is no error to report.
bool BaseMatching::HasError() const { return errorStack_ != nullptr && errorStack_->HasError(); }

uint8_t* BaseMatching::GetLocalEntry() { return queue_->LocalEntry(); }

uint8_t* BaseMatching::GetMemberEntryAt(uint32_t member, uint32_t frame) { return queue_->MemberEntryAt(member, frame); }

uint8_t* BaseMatching::GetMemberEntry(uint32_t member) { return queue_->MemberEntry(member); }

// A queue that was never started counts as ready; only one that is started and held does not.
bool BaseMatching::IsQueueReady() const { return !queue_->IsStarted() || !queue_->IsHeld(); }

bool BaseMatching::IsQueueStarted() const { return queue_->IsStarted(); }

bool BaseMatching::IsQueueSuspended() const { return queue_->IsSuspended(); }

uint32_t BaseMatching::GetLocalFrame() const {
    if (GetOwnIndex() >= kMaxMembers) return 0;
    const uint32_t f = queue_->LocalFrame();
    // The all-ones frame is reported as 0, so a result of 0 does not prove that a first frame
    // exists.
    return f == 0xFFFFFFFFu ? 0 : f;
}

void BaseMatching::StartQueue(uint8_t, uint8_t) {
    queue_->Start(GetMemberCount());
    // Answers from the previous match must not count for this one; resetting the counts is enough
    // to empty the lists.
    readyCount_ = 0;
    timedOutCount_ = 0;
}

void BaseMatching::StopQueue() { queue_->Stop(); }
void BaseMatching::SuspendQueue() { queue_->Suspend(); }
void BaseMatching::ResumeQueue() { queue_->Resume(); }
void BaseMatching::ClearLocalEntry() { queue_->ClearLocalEntry(); }

// The owner leads: it writes the value only once every other member's current entry carries it,
// and each member succeeds once the owner's entry does, so nobody passes before the owner has
// seen everybody.
bool BaseMatching::SyncCommand(uint8_t value) {
    uint8_t* local = GetLocalEntry();
    if (local == nullptr) return false;
    const uint8_t mask = queue_->allMask();
    const uint32_t own = GetOwnIndex();
    if (IsLobbyOwner()) {
        for (uint32_t m = 0; m < kMaxMembers; ++m) {
            // Only members in the queue's mask are waited for: with mask 0b0101 and own index 0,
            // just member 2 is checked.
            if (m == own || ((mask >> m) & 1) == 0) continue;
            const uint8_t* e = GetMemberEntry(m);
            if (e == nullptr || e[0] != value) return false;
        }
    }
    // Written again on each call until the command succeeds. With value 7, the members write 7
    // first, the owner then sees it and writes 7, and that lets everyone pass.
    local[0] = value;
    const uint32_t owner = GetOwnerIndex();
    // The range test comes first, so an unknown owner never reaches the shift.
    if (owner >= kMaxMembers || ((mask >> owner) & 1) == 0) return false;
    const uint8_t* e = GetMemberEntry(owner);
    if (e == nullptr || e[0] != value) return false;
    // Cleared so that the value does not linger into the next command. As 0 is the idle value,
    // commands need a non-zero one.
    local[0] = 0;
    return true;
}

// Has no leader, unlike SyncCommand: each member announces the id and the queue decides when it is
// passed. Call again while it returns false.
bool BaseMatching::Barrier(uint8_t id) {
    uint8_t* local = GetLocalEntry();
    if (local == nullptr) return false;
    local[0] = id;
    if (!queue_->PassBarrier(id)) return false;
    local[0] = 0;
    return true;
}

// An entry with flag 0 is an answer too, but is not counted here.
uint32_t BaseMatching::CountReadyFlags() const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < readyCount_; ++i)
        if (readyFlags_[i] != 0) ++n;
    return n;
}

void BaseMatching::RemoveFromReadyList(uint64_t id) {
    for (uint32_t i = 0; i < readyCount_; ++i) {
        if (readyIds_[i] != id) continue;
        // Both arrays shift together so that ids and flags stay paired: removing A from A, B, C
        // leaves B, C and a zeroed slot. Ids are unique in the list, so the first match is the
        // only one.
        for (uint32_t j = i + 1; j < readyCount_; ++j) {
            readyIds_[j - 1] = readyIds_[j];
            readyFlags_[j - 1] = readyFlags_[j];
        }
        --readyCount_;
        readyIds_[readyCount_] = 0;
        readyFlags_[readyCount_] = 0;
        return;
    }
}

void BaseMatching::ApplyReadyState(uint64_t id, uint8_t present, uint8_t flag) {
    // Withdraws the member's answer; the list of timed-out members is not touched.
    if (present == 0) {
        RemoveFromReadyList(id);
        return;
    }
    if (flag == kReadyTimeRanOut) {
        // Not a choice: the member's end menu gave up waiting and leaves the lobby.
        for (uint32_t i = 0; i < timedOutCount_; ++i)
            if (timedOutIds_[i] == id) return;
        if (timedOutCount_ < kMaxMembers) timedOutIds_[timedOutCount_++] = id;
        return;
    }
    // The first answer stands: a member that sent flag 1 cannot change it to 0 until it has
    // withdrawn with present 0.
    for (uint32_t i = 0; i < readyCount_; ++i)
        if (readyIds_[i] == id) return;
    if (readyCount_ >= kMaxMembers) return;
    readyIds_[readyCount_] = id;
    readyFlags_[readyCount_] = flag;
    ++readyCount_;
}

// Writes type and length as little-endian 16-bit values, then the payload, so out needs room for n
// + 4 bytes. Three payload bytes make a message of 7. An oversized payload returns false with out
// and size untouched.
bool BaseMatching::Frame(uint16_t type, const uint8_t* payload, uint32_t n, uint8_t* out, uint32_t* size) const {
    if (n > kMaxGameData) return false;
    bytes::PutLe16(out, type);
    bytes::PutLe16(out + 2, static_cast<uint16_t>(n));
    if (n > 0) std::memcpy(out + 4, payload, n);
    *size = n + 4;
    return true;
}

// An oversized payload fails in Frame and nothing is sent. The three variants below differ only in
// the final send.
bool BaseMatching::SendToMember(uint32_t member, const uint8_t* payload, uint32_t n) {
    uint8_t buffer[kMaxGameData + 4];
    uint32_t size = 0;
    return Frame(kGameData, payload, n, buffer, &size) && SendPacket(member, buffer, size);
}

bool BaseMatching::SendToAll(const uint8_t* payload, uint32_t n) {
    uint8_t buffer[kMaxGameData + 4];
    uint32_t size = 0;
    return Frame(kGameData, payload, n, buffer, &size) && SendPacketToAll(buffer, size);
}

bool BaseMatching::SendToMemberUnreliable(uint32_t member, const uint8_t* payload, uint32_t n) {
    uint8_t buffer[kMaxGameData + 4];
    uint32_t size = 0;
    return Frame(kGameData, payload, n, buffer, &size) && SendPacketUnreliable(member, buffer, size);
}

bool BaseMatching::SendToAllUnreliable(const uint8_t* payload, uint32_t n) {
    uint8_t buffer[kMaxGameData + 4];
    uint32_t size = 0;
    return Frame(kGameData, payload, n, buffer, &size) && SendPacketToAllUnreliable(buffer, size);
}

// A packet may hold several messages: 12 bytes can be one with 3 payload bytes (offsets 0 to 6)
// and one with 1 (7 to 11). Messages ahead of a malformed one have already been delivered when
// this returns false.
bool BaseMatching::ParseMessages(uint32_t member, const uint8_t* buffer, uint32_t length) {
    uint32_t at = 0;
    while (at < length) {
        if (length - at < 4) {
            log::Warn("matching: %u stray bytes at the end of a packet from member %u", length - at, member);
            return false;
        }
        const uint16_t type = bytes::Le16(buffer + at);
        const uint16_t n = bytes::Le16(buffer + at + 2);
        // The check above guarantees at least 4 bytes left, so the subtraction cannot wrap.
        if (n > length - at - 4) {
            log::Warn("matching: message %u of %u bytes runs past its packet from member %u", type, n, member);
            return false;
        }
        OnReceive(member, type, buffer + at + 4, n);
        at += 4u + n;
    }
    return true;
}

void BaseMatching::OnReceive(uint32_t member, uint16_t type, const uint8_t* payload, uint16_t length) {
    if (type == kGameData) {
        if (receiveCallback_ != nullptr) receiveCallback_(receiveContext_, member, payload, length);
    } else if (type >= 1 && type <= 4) {
        queue_->Receive(member, type, payload, length);
    } else if (type == kReadyState) {
        // Tested before the fixed offsets below are read.
        if (length < kReadyStateSize) return;
        uint64_t id = bytes::Le64(payload + 4);
        const uint8_t marker = payload[14];
        // A marker of 1 or 255 keeps the id as little-endian; any other value means the opposite
        // byte order, so the id is swapped before it is compared.
        if (marker != 1 && marker != 255) id = __builtin_bswap64(id);
        if (id == 0 || id != GetMemberId(member)) return;  // a member announces only itself
        ApplyReadyState(id, payload[12], payload[13]);
    }
}

// ---------------------------------------------------------------------------------------------
// BaseMatchingInet

BaseMatchingInet::BaseMatchingInet() = default;

// Plain function for the error stack's handler slot; context is the session that SetErrorStack
// registered. A newer code overwrites the older one.
void BaseMatchingInet::KeepSoftError(int32_t code, int32_t, uint8_t, void* context) {
    static_cast<BaseMatchingInet*>(context)->lastSoftError_ = code;
}

BaseMatchingInet::~BaseMatchingInet() {
    // The handler's context is this object, so it is removed before the stack could call into a
    // destroyed session.
    if (errorStack_ != nullptr) errorStack_->SetHandler(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Link level

uint32_t BaseMatchingInet::LatencyNow() const {
    // A clock that was set replaces the steady one. The microseconds are cut to 32 bits and wrap
    // after about 71 minutes, so only the difference between two close readings has a meaning.
    if (latencyClock_ != nullptr) return latencyClock_();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void BaseMatchingInet::StepLatencyProbes(uint32_t connectedMask) {
    if (++probeFrames_ < kProbeInterval) return;
    probeFrames_ = 0;
    uint8_t probe[4 + kLatencyProbeSize] = {};
    uint32_t size = 0;
    uint8_t body[kLatencyProbeSize] = {};
    // Byte 4 of the body stays 0, which marks the message as a question; an answer carries 1
    // there.
    bytes::PutLe32(body, LatencyNow());
    if (!Frame(kLatencyProbe, body, sizeof body, probe, &size)) return;
    const uint32_t own = GetOwnIndex();
    // Sent unreliably: a lost probe only costs one sample, and the next round sends a new one.
    for (uint32_t m = 0; m < kMaxMembers; ++m)
        if (m != own && (connectedMask & (1u << m)) != 0) SendPacketUnreliable(m, probe, size);
}

void BaseMatchingInet::OnLatencyMessage(uint32_t member, const uint8_t* payload, uint16_t length) {
    if (member >= kMaxMembers || member == GetOwnIndex() || length != kLatencyProbeSize) return;
    const uint32_t sent = bytes::Le32(payload);
    if (payload[4] == 0) {
        uint8_t answer[4 + kLatencyProbeSize] = {};
        uint32_t size = 0;
        uint8_t body[kLatencyProbeSize] = {};
        // The asker's own time is echoed, so the two machines' clocks need not agree. A probe
        // stamped 1000 whose answer arrives at 41000 took 40000 microseconds for the round trip.
        bytes::PutLe32(body, sent);
        body[4] = 1;
        if (Frame(kLatencyProbe, body, sizeof body, answer, &size)) SendPacketUnreliable(member, answer, size);
    } else if (payload[4] == 1) {
        latency_[member].Add(LatencyNow(), sent);
    }
}

uint32_t BaseMatchingInet::GetMemberLatency(uint32_t member) const {
    return member < kMaxMembers && member != GetOwnIndex() ? latency_[member].Average() : 0;
}

// The slowest connected member decides: averages of 30000 and 80000 are rated as 80000. With
// nobody connected the value rated is 0.
uint32_t BaseMatchingInet::GetLinkLevel() const {
    uint32_t slowest = 0;
    const uint32_t mask = GetConnectedMemberMask();
    for (uint32_t m = 0; m < kMaxMembers; ++m)
        if ((mask & (1u << m)) != 0) slowest = std::max(slowest, GetMemberLatency(m));
    return Gumo::Online::LatencyToSignalLevel(slowest);
}

void BaseMatchingInet::SetErrorStack(NetworkResult* stack) {
    BaseMatching::SetErrorStack(stack);
    if (stack != nullptr) stack->SetHandler(&KeepSoftError, this);
}

void BaseMatchingInet::ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter) {
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    if (matchMode_ == kLeagueMatch && keepLeagueMark == 0) {
        // Read before the mark is cleared. The abandon counter drops only when the mark was set,
        // so a second report cannot lower it twice.
        const bool marked = (r->leagueFlags & Gumo::kLeagueMatchInProgress) != 0;
        r->leagueFlags = static_cast<uint8_t>(r->leagueFlags & ~Gumo::kLeagueMatchInProgress);
        if (decrementCounter != 0 && marked && r->abandonCounter > 0) --r->abandonCounter;
    }
    memberDeparted_ = false;
    // A match that does not count still gets the clean-up above, but changes neither counts nor
    // ratings.
    if (counted == 0) return;
    if (matchMode_ == kLeagueMatch) {
        if (r->leagueCount < Gumo::kCounterMax) ++r->leagueCount;
        ApplyLeagueResult();
        // Forgotten after use, so that a later match cannot be rated against this opponent.
        startOpponentRate_ = -1;
    } else {
        if (r->roomCount < Gumo::kCounterMax) ++r->roomCount;
        ApplyRoomResult();
    }
}

uint32_t BaseMatchingInet::GetWaitMessageId(uint8_t extraLosses) const {
    const Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    // Asks for the outlook as if further losses had already happened: 2 recorded losses and 1
    // extra are judged as 3, and the record stays unchanged.
    return Gumo::Online::RankOutlook(r->rank, r->rankWins, static_cast<uint32_t>(r->rankLosses) + extraLosses);
}

uint32_t BaseMatchingInet::GetLeagueMatchStake(uint32_t member) const {
    MemberInfo self{}, opponent{};
    // The opponent is the other half of a pair: 0 with 1, 1 with 0. Without both members' data no
    // stake can be worked out.
    if (!GetMemberInfo(member, &self) || !GetMemberInfo(member ^ 1u, &opponent)) return kNoStake;
    Gumo::Online::SanitizeMemberInfo(&self);
    Gumo::Online::SanitizeMemberInfo(&opponent);
    return Gumo::Online::LeagueMatchStake(self, opponent);
}

void BaseMatchingInet::BeginLeagueMatch(bool mark) {
    if (matchMode_ != kLeagueMatch) return;
    if (mark) Gumo::GetLeagueRecord()->leagueFlags |= Gumo::kLeagueMatchInProgress;
    // Stake and opponent rate are taken at the start, because the opponent's data may be gone when
    // the result is applied. A rate of -1 means it was not known.
    leagueStake_ = GetLeagueMatchStake(GetOwnIndex());
    MemberInfo opponent{};
    startOpponentRate_ = -1;
    if (GetMemberInfo(GetOwnIndex() ^ 1u, &opponent)) {
        Gumo::Online::SanitizeMemberInfo(&opponent);
        startOpponentRate_ = opponent.rate;
    }
}

void BaseMatchingInet::ApplyLeagueResult() {
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    const uint32_t own = GetOwnIndex();
    const Gumo::PlayerSettingRecord* self = Gumo::GetPlayerSetting(own);
    const Gumo::PlayerSettingRecord* other = Gumo::GetPlayerSetting(own ^ 1u);
    Gumo::Online::LeagueResult result;
    result.won = self != nullptr && (self->flags & Gumo::kFlagSetWon) != 0;
    MemberInfo opponent{};
    // The rate saved at the start is preferred, then the opponent's present data, and last the
    // player's own rate, as if both were equal.
    if (startOpponentRate_ >= 0) {
        result.opponentRate = startOpponentRate_;
    } else if (GetMemberInfo(own ^ 1u, &opponent)) {
        Gumo::Online::SanitizeMemberInfo(&opponent);
        result.opponentRate = opponent.rate;
    } else {
        result.opponentRate = r->rate;
    }
    // The handicap comes from the winner's settings, whichever side that is; if they are absent it
    // is 0.
    const Gumo::PlayerSettingRecord* winner = result.won ? self : other;
    result.h = winner != nullptr ? Gumo::Online::RatingHandicap(*winner) : 0;
    result.stake = leagueStake_;
    result.streakFrozen = IsStreakFrozen();
    Gumo::Online::ApplyLeagueResult(r, result);
}

void BaseMatchingInet::ApplyRoomResult() {
    const Gumo::PlayerSettingRecord* self = Gumo::GetPlayerSetting(GetOwnIndex());
    // Without an own setting record the match is booked as not won.
    Gumo::Online::ApplyRoomResult(Gumo::GetLeagueRecord(), self != nullptr && (self->flags & Gumo::kFlagSetWon) != 0);
}

}  // namespace gumo::net
