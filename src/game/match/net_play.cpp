/*
 * Carries an online match's traffic between peers: it decides which peer runs which player, builds
 * and checks packets, and holds what arrives until the match asks for it. Queued packets leave in
 * order through Execute, others go straight to the link, and operation bytes pass through the
 * channel buffer, which sends by way of Gate and ChannelSend. OnReceive sorts arrivals into rings,
 * latest-value slots, agreements and barrier masks for the Take, Receive and Check methods.
 * Execute ends by clearing the per-frame marks heard_, movedOn_ and sentMask_, so a frame's waits
 * must be judged after delivery and before Execute.
 */
#include "src/game/match/net_play.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"

namespace Gumo {

using gumo::bytes::Le32;
using gumo::bytes::PutLe32;

namespace {
NetPlay* g_netPlay = nullptr;

bool IsCpuRecord(const PlayerSettingRecord* r) { return r != nullptr && r->IsCpu(); }
bool IsEndlessRecord(const PlayerSettingRecord* r) { return r != nullptr && (r->flags & kFlagEndlessOpponent) != 0; }
}  // namespace

NetPlay* GetNetPlay() { return g_netPlay; }
void NetPlay::MakeCurrent() { g_netPlay = this; }
bool IsNetPlayRunning() { return g_netPlay != nullptr && g_netPlay->GetMode() < 2; }
bool IsNetPlayMode0() { return g_netPlay != nullptr && g_netPlay->GetMode() == 0; }
bool IsNetPlayMode1() { return g_netPlay != nullptr && g_netPlay->GetMode() == 1; }
bool IsNetPlayFeverRule() { return IsNetPlayRunning() && GetGameSetting()->rule == 0; }
bool IsNetPlayGumo2Rule() { return IsNetPlayRunning() && GetGameSetting()->rule == 1; }

// The adapter through which the channel buffer sends its packets.
class NetPlay::Gate final : public Online::PacketMediator {
 public:
  explicit Gate(NetPlay* owner) : owner_(owner) {}
  bool Send(uint32_t from, uint32_t to, const uint8_t* packet, uint32_t size) override {
    return owner_->ChannelSend(from, to, packet, size);
  }

 private:
  NetPlay* owner_;
};

// Packs the first word of a packet and leaves bit 7 zero. Type 9, slot 2, frame 100 gives 0x6429.
// The frame keeps only its low 24 bits, and readers get it back with a shift by 8.
uint32_t NetPlay::Header(uint32_t type, uint32_t slot, uint32_t frame) {
  return (type & 15) | ((slot & 7) << 4) | ((frame & 0xFFFFFF) << 8);
}

NetPlay::NetPlay(uint32_t mode, NetLink* link, Manager* manager)
    : link_(link),
      manager_(manager),
      mode_(mode),
      queue_(std::make_unique<QueueEntry[]>(kQueueEntries)),
      gameRings_(std::make_unique<Ring[]>(kSlots)),
      handicapRings_(std::make_unique<Ring[]>(kSlots)),
      pauseRing_(std::make_unique<Ring>()) {
  for (uint32_t s = 0; s < kSlots; ++s) {
    ClearRing(gameRings_[s]);
    ClearRing(handicapRings_[s]);
  }
  ClearRing(*pauseRing_);
  // From here the free functions answer for this object; the newest instance replaces an earlier
  // one.
  g_netPlay = this;
  // Owner table: a person runs itself; the k-th CPU runs on the peer of person k mod people.
  const uint32_t count = PlayerCount();
  uint8_t people[kSlots];
  uint32_t personCount = 0;
  for (uint32_t s = 0; s < kSlots; ++s) {
    // kSlots stands for "run by nobody" and stays in place for unused slots and the endless
    // opponent, so an owner must be compared with kSlots before it serves as a member index.
    owner_[s] = kSlots;
    const PlayerSettingRecord* r = GetPlayerSetting(s);
    if (s < count && !IsCpuRecord(r) && !IsEndlessRecord(r)) {
      owner_[s] = static_cast<uint8_t>(s);
      people[personCount++] = static_cast<uint8_t>(s);
    }
  }
  uint32_t cpu = 0;
  // A second pass is needed because the list of people has to be complete before the CPUs are
  // dealt out. With person, CPU, person, CPU the list is {0, 2}: the CPU in slot 1 goes to peer 0
  // and the one in slot 3 to peer 2. Each peer must see the same records to reach the same table.
  for (uint32_t s = 0; s < count; ++s) {
    const PlayerSettingRecord* r = GetPlayerSetting(s);
    if (!IsCpuRecord(r) || IsEndlessRecord(r)) continue;
    // An online match always holds a person; without one the lobby owner's peer runs the CPUs.
    const uint32_t ownerIndex = link_ != nullptr ? link_->GetOwnerIndex() : 0;
    owner_[s] = personCount > 0 ? people[cpu % personCount] : static_cast<uint8_t>(ownerIndex < kSlots ? ownerIndex : 0);
    ++cpu;
  }
  if (link_ != nullptr) link_->SetReceiveHandler(&NetPlay::ReceiveHandler, this);
  // The buffer keeps a pointer to the gate. gate_ is declared before buffer_, so the buffer is
  // destroyed first and never outlives it.
  gate_ = std::make_unique<Gate>(this);
  // One bit for each slot run here, CPUs included. In the example above, peer 0 gets slots 0 and
  // 1, which is mask 3.
  uint8_t localMask = 0;
  for (uint32_t s = 0; s < count; ++s)
    if (owner_[s] == LocalSlot()) localMask = static_cast<uint8_t>(localMask | (1u << s));
  Online::PacketChannelConfig config;
  config.elementSize = 1;
  config.window = 240;
  config.channelCount = static_cast<uint8_t>(std::max<uint32_t>(count, 1));
  config.localMask = localMask;
  config.resendInterval = 2;
  buffer_.Init(config, gate_.get());
}

NetPlay::~NetPlay() {
  if (link_ != nullptr) {
    // The link holds a raw pointer to this object as the handler's context, so it must be taken
    // back before the object goes.
    link_->SetReceiveHandler(nullptr, nullptr);
    // Undoes the SuspendQueue of TakeOverFromLobby, so the lobby's queue runs again after the
    // match.
    if (link_->IsQueueSuspended()) link_->ResumeQueue();
  }
  // Another instance may have become current through MakeCurrent; that one must stay.
  if (g_netPlay == this) g_netPlay = nullptr;
}

uint32_t NetPlay::LocalSlot() const { return GetLocalPlayerSlot(); }
uint32_t NetPlay::PlayerCount() const { return std::min<uint32_t>(GetPlayerCount(), kSlots); }

uint32_t NetPlay::ConnectedMask() const {
  // A player slot's member is the member of the same index; which members are connected is the
  // link's mask, not a count (a member who left keeps its index, and the later ones theirs).
  const uint32_t members = link_ != nullptr ? link_->GetMemberMask() : 0;
  uint32_t mask = 0;
  for (uint32_t s = 0; s < PlayerCount(); ++s)
    if (s != LocalSlot() && ((members >> s) & 1) != 0) mask |= 1u << s;
  return mask;
}

// A missing manager or player reads as frame 0.
uint32_t NetPlay::PlayerFrame(uint32_t player) const {
  const IMatchPlayer* p = manager_ != nullptr ? manager_->GetPlayer(static_cast<int>(player)) : nullptr;
  return p != nullptr ? p->GetFrame() : 0;
}

uint32_t NetPlay::PlayFrame() const {
  uint32_t f = 0;
  for (uint32_t n = 0; n < kSlots; ++n) f = std::max(f, PlayerFrame(n));
  return f;
}

// The reverse of the owner table: a peer that runs its own person in slot 0 and a CPU in slot 1
// gives mask 3.
uint32_t NetPlay::SlotsOfMember(uint32_t member) const {
  uint32_t mask = 0;
  for (uint32_t s = 0; s < kSlots; ++s)
    if (owner_[s] == member) mask |= 1u << s;
  return mask;
}

// The endless opponent and slots beyond the player count are neither local nor remote: this method
// and IsRemotelyControlled both answer false for them, so one is not the negation of the other.
bool NetPlay::IsLocallyControlled(uint32_t player) const {
  if (player >= PlayerCount()) return false;
  const PlayerSettingRecord* r = GetPlayerSetting(player);
  if (IsEndlessRecord(r)) return false;
  return IsCpuRecord(r) ? owner_[player] == LocalSlot() : player == LocalSlot();
}

bool NetPlay::IsRemotelyControlled(uint32_t player) const {
  if (player >= PlayerCount()) return false;
  const PlayerSettingRecord* r = GetPlayerSetting(player);
  if (IsEndlessRecord(r)) return false;
  return IsCpuRecord(r) ? owner_[player] != LocalSlot() && owner_[player] < kSlots : player != LocalSlot();
}

// ---------------------------------------------------------------------------------------------
// Operations

bool NetPlay::SendOperation(uint32_t player, uint8_t value) {
  // kNoOperation is refused because it means that there is no byte for this step; once in the
  // channel it would be read elsewhere as a real operation.
  if (value == kNoOperation || !IsLocallyControlled(player)) return false;
  // On false nothing was sent for the step. Lock-step needs one byte per step, so the caller must
  // not step the player as if the byte had gone out.
  if (!buffer_.Append(player, &value)) return false;
  buffer_.SetSendNow();
  return true;
}

bool NetPlay::WaitStepCounts(uint32_t player) const {
  // A player run here waits only for the lead (the others' players are waited for themselves).
  if (player >= kSlots || IsLocallyControlled(player)) return false;
  if (!IsRemotelyControlled(player)) return true;
  const uint32_t member = owner_[player];
  if (member >= kSlots) return true;
  // heard_ covers the time since the last Execute, so a slow peer adds to the time-out only on
  // frames in which it sent something. If the peer goes quiet, the count pauses until silence_
  // reaches 120 and then runs on each frame.
  return heard_[member] != 0 || silence_[member] >= kSilenceFrames;
}

bool NetPlay::WaitFrameCounts() const {
  if (link_ == nullptr) return true;
  const uint32_t own = link_->GetOwnIndex();
  uint32_t mask = link_->GetMemberMask();
  // In a barrier the members that have already arrived wait too, and keep sending every frame of
  // their own: only the members whose word is still missing may run the time-out, in their frames,
  // or a fast member's packets would end the wait while a slower one is still on its way.
  const uint32_t arrived = barrierStep_ == 2 ? currentMask_ : barrierStep_ == 4 ? doneMask_ : 0u;
  const uint32_t others = mask & ~(own < 32 ? 1u << own : 0u);
  // Members already in are dropped only while somebody else is missing. Once all have arrived, for
  // example while this peer's own queue still drains, the full mask stays, so that the time-out
  // can still run.
  if ((others & ~arrived) != 0) mask &= ~arrived;
  bool any = false;
  for (uint32_t m = 0; m < kSlots; ++m) {
    if (m == own || ((mask >> m) & 1) == 0) continue;
    any = true;
    // A member still playing towards where this peer began the barrier is on its way.
    if (barrierStep_ != 0 && movedOn_[m] != 0 && told_[m] < barrierFrame_) continue;
    if (heard_[m] != 0 || silence_[m] >= kSilenceFrames) return true;
  }
  // With no other member connected each frame counts. If members exist but all are on their way or
  // briefly quiet, this frame does not.
  return !any;
}

// Bytes already received are used up first; only an empty channel of a finished player gives 0.
// The order matters, as the finished mark may be set while bytes from before it still wait.
bool NetPlay::ReceiveOperation(uint32_t player, uint8_t* out) {
  if (buffer_.Read(player, out)) return true;
  if (IsPlayerFinished(player)) {
    *out = 0;
    return true;
  }
  return false;
}

bool NetPlay::PeekOperation(uint32_t player, uint8_t* out) const {
  if (buffer_.Peek(player, out)) return true;
  if (!IsPlayerFinished(player)) return false;
  *out = 0;
  return true;
}

void NetPlay::DeclareConnectionLost() {
  if (link_ != nullptr) link_->HandleConnectionLost();
}

bool NetPlay::HasOperation(uint32_t player) const { return buffer_.HasData(player) || IsPlayerFinished(player); }

// The finished marks go together with the channels: a mark left from the last round would make
// ReceiveOperation answer 0 for a player who is playing again.
void NetPlay::ResetChannels() {
  buffer_.Reset();
  std::memset(finished_, 0, sizeof finished_);
}

// Called by the channel buffer through Gate. The header names the sending slot, which the receiver
// checks against the owner table. At most 314 bytes plus the 4 of the header make 318, which fits
// in kMaxPacket.
bool NetPlay::ChannelSend(uint32_t from, uint32_t to, const uint8_t* packet, uint32_t size) {
  if (size > kMaxChannelData || manager_ == nullptr || manager_->GetPlayer(static_cast<int>(from)) == nullptr) return false;
  if (to >= kSlots || owner_[to] >= kSlots || link_ == nullptr) return false;
  uint8_t data[kMaxPacket];
  PutLe32(data, Header(kChannelData, from, PlayerFrame(from)));
  std::memcpy(data + 4, packet, size);
  // The packet goes to the peer that runs the destination channel.
  sentMask_ |= 1u << (owner_[to] & 31);
  return link_->SendUnreliableToMember(owner_[to], data, size + 4);
}

// ---------------------------------------------------------------------------------------------
// Sending

bool NetPlay::QueueSend(const uint8_t* data, uint32_t length) {
  const uint32_t targets = ConnectedMask();
  const uint32_t n = static_cast<uint32_t>(std::popcount(targets));
  if (length > kMaxPacket || queueCount_ + n > kQueueEntries) return false;
  for (uint32_t m = 0; m < kSlots; ++m) {
    if (((targets >> m) & 1) == 0) continue;
    QueueEntry& e = queue_[(queueHead_ + queueCount_) % kQueueEntries];
    e.member = m;
    e.length = length;
    std::memcpy(e.data, data, length);
    ++queueCount_;
  }
  return true;
}

// Order matters here: the channel buffer and the queue send first and mark their targets in
// sentMask_, then the alive packets fill the gaps, and only then are the frame's marks cleared.
void NetPlay::Execute() {
  buffer_.Update();

  // At most four entries leave per frame. A packet for three members takes three entries, so a
  // frame sends that one and the first copy of the next.
  for (int i = 0; i < 4 && queueCount_ > 0 && link_ != nullptr; ++i) {
    QueueEntry& e = queue_[queueHead_];
    if (!link_->SendToMember(e.member, e.data, e.length)) break;  // tried again next frame, in order
    sentMask_ |= e.member < 32 ? 1u << e.member : 0u;
    queueHead_ = (queueHead_ + 1) % kQueueEntries;
    --queueCount_;
  }
  // Alive: every other member hears from this peer every frame, so a slower peer's frames can be
  // told from a silent one's (WaitStepCounts).
  if (link_ != nullptr) {
    uint8_t alive[4];
    PutLe32(alive, Header(kAlive, 0, PlayFrame()));
    const uint32_t own = link_->GetOwnIndex();
    const uint32_t mask = link_->GetMemberMask();
    for (uint32_t m = 0; m < kSlots; ++m)
      if (m != own && ((mask >> m) & 1) != 0 && ((sentMask_ >> m) & 1) == 0) link_->SendUnreliableToMember(m, alive, sizeof alive);
  }
  sentMask_ = 0;
  for (uint32_t m = 0; m < kSlots; ++m) {
    // Stops at the largest value instead of wrapping to 0, which would make a long-silent member
    // look freshly heard.
    if (silence_[m] < 0xFFFFFFFFu) ++silence_[m];
    heard_[m] = 0;
    movedOn_[m] = 0;
  }
}

// Only the lobby owner sends; the others return true at once and get the seed through OnReceive.
// The owner sets its own seed only after the send succeeded, so a failed call changes nothing and
// can be repeated.
bool NetPlay::SendSeed(uint32_t seed) {
  if (link_ == nullptr || link_->GetOwnIndex() != link_->GetOwnerIndex()) return true;
  uint8_t p[8];
  PutLe32(p, Header(kSeed, 0, 0));
  PutLe32(p + 4, seed);
  if (!link_->SendToAll(p, sizeof p)) return false;
  sentMask_ = 0xFFFFFFFFu;
  if (manager_ != nullptr) manager_->SetSeed(seed);
  return true;
}

// Sends one part per call and returns true once the last part is queued, so the caller repeats it
// until then. When the queue is full *part does not move, and the next call exports the same part
// again. A peer that is not the owner has nothing to send and gets true.
bool NetPlay::SendRuleSettings(uint32_t* part) {
  if (link_ == nullptr || link_->GetOwnIndex() != link_->GetOwnerIndex()) return true;
  IGameMode* mode = manager_ != nullptr ? manager_->GetGameMode() : nullptr;
  if (mode == nullptr) return true;
  u8 d[12] = {};
  d[1] = static_cast<u8>(*part);
  const bool last = mode->ExportSettings(d);
  uint8_t p[16];
  PutLe32(p, Header(kRulePart, 0, 0));
  // The part index travels in p[14] instead of descriptor byte 1; OnReceive puts it back before
  // ImportSettings. Descriptor byte 0 is not sent and arrives as 0.
  std::memcpy(p + 4, d + 2, 8);
  std::memcpy(p + 12, d + 10, 2);
  p[14] = static_cast<uint8_t>(*part);
  p[15] = 0;
  if (!QueueSend(p, sizeof p)) return false;
  ++*part;
  return last;
}

bool NetPlay::SendPlayerStatus(uint32_t player, const uint8_t* record) {
  if (link_ == nullptr || player >= kSlots) return false;
  uint8_t p[kStatusSize];
  // The record must be kStatusSize bytes long, with its first four free for the header, which
  // overwrites them.
  std::memcpy(p, record, kStatusSize);
  PutLe32(p, Header(kPlayerStatus, player, PlayerFrame(player)));
  const uint32_t targets = ConnectedMask();
  for (uint32_t m = 0; m < kSlots; ++m)
    if (((targets >> m) & 1) != 0) {
      link_->SendUnreliableToMember(m, p, kStatusSize);
      sentMask_ |= 1u << m;
    }
  return true;
}

// Gives each stored status out once. A newer one replaces an untaken one, so a slow reader sees
// only the latest.
bool NetPlay::TakePlayerStatus(uint32_t player, uint8_t* record) {
  if (player >= kSlots || statusArrived_[player] == 0) return false;
  std::memcpy(record, status_[player], kStatusSize);
  statusArrived_[player] = 0;
  return true;
}

bool NetPlay::SendFieldStep(uint32_t player, uint32_t frame, uint8_t value) {
  uint8_t p[8] = {};
  PutLe32(p, Header(kFieldStep, player, frame));
  p[5] = value;
  return QueueSend(p, sizeof p);
}

bool NetPlay::SendPlayerFinished(uint32_t player, uint32_t frame) {
  uint8_t p[8] = {};
  PutLe32(p, Header(kFieldStep, player, frame));
  p[4] = 1;
  if (!QueueSend(p, sizeof p)) return false;
  // Marked only after the queue took the packet; on false the caller can try again and the local
  // state still matches what the peers were told.
  if (player < kSlots) finished_[player] = 1;
  return true;
}

bool NetPlay::SendHandicapChoice(uint32_t player, uint32_t choice, uint32_t frame) {
  if (link_ == nullptr) return false;
  uint8_t p[8];
  PutLe32(p, Header(kHandicap, player, frame));
  PutLe32(p + 4, choice & 0x00FFFFFFu);  // byte 3 zero: a choice, never read as a decision
  // Bit 15 of the choice, the top bit of p[5], picks the path, and OnReceive tests the same bit.
  // Choice 0x8003 is queued and kept in order in the ring; choice 0x0003 goes out at once and only
  // the latest is kept.
  if ((p[5] & 0x80) != 0) return QueueSend(p, sizeof p);
  sentMask_ = 0xFFFFFFFFu;
  return link_->SendToAll(p, sizeof p);
}

bool NetPlay::SendHandicapDecision(uint32_t player, uint8_t decision) {
  if (player >= kSlots) return false;
  uint8_t p[8] = {};
  PutLe32(p, Header(kHandicap, LocalSlot(), 0));
  p[6] = static_cast<uint8_t>(player);
  // Added one so that decision 0 still gives a nonzero byte: that byte is how the receiver tells a
  // decision from a choice, and 0 in decisions_ means that none was made.
  p[7] = static_cast<uint8_t>(decision + 1);
  if (!QueueSend(p, sizeof p)) return false;
  decisions_[player] = p[7];
  return true;
}

bool NetPlay::SendPauseState(uint32_t player, uint8_t value, uint8_t ordered, uint32_t frame) {
  if (link_ == nullptr) return false;
  uint8_t p[8] = {};
  PutLe32(p, Header(kPause, player, frame));
  p[4] = value;
  p[5] = ordered;
  p[6] = link_->GetOwnIndex() == link_->GetOwnerIndex() ? 1 : 0;
  // An ordered state is queued and kept in the receiver's ring. Any other goes out at once and may
  // be replaced there by a newer one before it is read.
  if (ordered != 0) return QueueSend(p, sizeof p);
  sentMask_ = 0xFFFFFFFFu;
  return link_->SendToAll(p, sizeof p);
}

bool NetPlay::SendAgreement(uint32_t player, uint8_t choice, uint32_t framePlusOne, uint32_t frame) {
  uint8_t p[12] = {};
  PutLe32(p, Header(kAgreement, player, frame));
  p[4] = choice;
  PutLe32(p + 8, framePlusOne);
  if (!QueueSend(p, sizeof p)) return false;
  // Recorded here only once the packet is queued, so this peer never counts an agreement that the
  // others will not get.
  if (player < kSlots) ApplyAgreement(player, choice, frame, framePlusOne);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Rings

void NetPlay::ClearRing(Ring& ring) {
  ring.read = 0;
  ring.count = 0;
  std::memset(ring.slots, 0, sizeof ring.slots);
  std::memset(ring.sizes, 0, sizeof ring.sizes);
}

// Keeps the ring sorted by the header's frame. The length must already be checked against
// kMaxPacket, as OnReceive does. Returns false when all 16 places are taken.
bool NetPlay::Insert(Ring& ring, const uint8_t* data, uint32_t length) {
  if (ring.count >= kRingSlots) return false;
  const uint32_t frame = Le32(data) >> 8;
  uint32_t at = ring.count;
  for (uint32_t i = 0; i < ring.count; ++i) {
    // Strictly greater, so packets of equal frame stay in arrival order. With frames 10, 20, 20
    // waiting, a new 20 goes last and a new 15 goes to place 1.
    if ((Le32(ring.slots[(ring.read + i) % kRingSlots]) >> 8) > frame) {
      at = i;
      break;
    }
  }
  // Shifts from the back, so that no packet is overwritten before it was copied; the modulo
  // carries the move across the end of the array.
  for (uint32_t i = ring.count; i > at; --i) {
    const uint32_t to = (ring.read + i) % kRingSlots, from = (ring.read + i - 1) % kRingSlots;
    std::memcpy(ring.slots[to], ring.slots[from], kMaxPacket);
    ring.sizes[to] = ring.sizes[from];
  }
  const uint32_t slot = (ring.read + at) % kRingSlots;
  std::memset(ring.slots[slot], 0, kMaxPacket);
  std::memcpy(ring.slots[slot], data, length);
  ring.sizes[slot] = length;
  ++ring.count;
  return true;
}

// Looks only at the front packet: one of another type there gives false, even if a match waits
// behind it. With remove false it is a peek. A non-null out must hold kMaxPacket bytes, since the
// whole place is copied.
bool NetPlay::Take(Ring& ring, uint32_t type, bool remove, uint8_t* out) {
  if (ring.count == 0) return false;
  uint8_t* front = ring.slots[ring.read];
  if ((front[0] & 15) != type) return false;
  if (out != nullptr) std::memcpy(out, front, kMaxPacket);
  if (remove) {
    std::memset(front, 0, kMaxPacket);
    ring.sizes[ring.read] = 0;
    ring.read = (ring.read + 1) % kRingSlots;
    --ring.count;
  }
  return true;
}

// Clears what belongs to play. The handicap and pause rings have their own clear methods, and the
// send queue is left alone.
void NetPlay::ResetRings() {
  for (uint32_t s = 0; s < kSlots; ++s) ClearRing(gameRings_[s]);
  std::memset(status_, 0, sizeof status_);
  std::memset(statusArrived_, 0, sizeof statusArrived_);
  std::memset(finished_, 0, sizeof finished_);
  for (Agreement& a : agreements_) a = Agreement{};
}

void NetPlay::ClearHandicapRings() {
  for (uint32_t s = 0; s < kSlots; ++s) ClearRing(handicapRings_[s]);
  std::memset(latestHandicap_, 0, sizeof latestHandicap_);
  std::memset(decisions_, 0, sizeof decisions_);
}

void NetPlay::ClearPauseRing() {
  ClearRing(*pauseRing_);
  std::memset(latestPause_, 0, sizeof latestPause_);
}

// Peeks first and removes the packet only when it is applied. True therefore means that a field
// step is at the front, not that it was used up.
bool NetPlay::ReceiveFieldStep(uint32_t player, bool onlyWithValue) {
  if (player >= kSlots) return false;
  uint8_t p[kMaxPacket];
  if (!Take(gameRings_[player], kFieldStep, false, p)) return false;
  if (p[4] != 0) return false;  // a finished packet: CheckPlayerFinished takes it
  // A step with value 0 stays at the front; a call with onlyWithValue false takes it.
  if (onlyWithValue && p[5] == 0) return true;
  IMatchPlayer* mp = manager_ != nullptr ? manager_->GetPlayer(static_cast<int>(player)) : nullptr;
  const uint32_t frame = Le32(p) >> 8;
  // A stop applies at the frame its peer stopped the field: the copy here gets there first.
  if (onlyWithValue && mp != nullptr && mp->GetFrame() < frame) return true;
  if (mp != nullptr) {
    // Only forward: a late packet for frame 90 leaves a player at frame 100 where it is.
    if (frame > mp->GetFrame()) mp->SetFrame(frame);
    if (p[5] != 0) mp->StopField();
  }
  Take(gameRings_[player], kFieldStep, true, nullptr);
  return true;
}

bool NetPlay::CheckPlayerFinished(uint32_t player) {
  if (player >= kSlots) return false;
  uint8_t p[kMaxPacket];
  if (!Take(gameRings_[player], kFieldStep, false, p) || p[4] == 0) return false;
  const uint32_t frame = Le32(p) >> 8;
  IMatchPlayer* mp = manager_ != nullptr ? manager_->GetPlayer(static_cast<int>(player)) : nullptr;
  // The copy here finishes by itself at the same frame; the packet counts once it got there.
  if (mp != nullptr && mp->GetFrame() < frame) return false;
  Take(gameRings_[player], kFieldStep, true, nullptr);
  if (mp != nullptr) mp->PassToOperate(frame);
  finished_[player] = 1;
  return true;
}

bool NetPlay::ReceivePlayerState(uint32_t player) {
  return player < kSlots && Take(gameRings_[player], kPlayerState, true, nullptr);
}

bool NetPlay::ReceiveFieldEvent(uint32_t player, uint32_t* out) {
  // No peer sends field events; a finished player reads 0.
  if (!IsPlayerFinished(player)) return false;
  *out = 0;
  return true;
}

// To be run on every step of a remote player. It handles at most one finished packet and then one
// field step; a finished packet that is not due yet keeps the field steps behind it waiting.
void NetPlay::StepPlayerExchange(uint32_t player) {
  if (!IsRemotelyControlled(player)) return;
  CheckPlayerFinished(player);
  ReceiveFieldStep(player, true);
}

// Ordered choices from the ring come before the single latest one. In the latest slot a frame of 0
// means that nothing is waiting.
bool NetPlay::TakeHandicapChoice(uint32_t player, uint32_t* out) {
  if (player >= kSlots) return false;
  uint8_t p[kMaxPacket];
  if (Take(handicapRings_[player], kHandicap, true, p)) {
    *out = Le32(p + 4);
    return true;
  }
  uint8_t* latest = latestHandicap_[player];
  if ((Le32(latest) >> 8) == 0) return false;
  *out = Le32(latest + 4);
  PutLe32(latest, Le32(latest) & 0xFF);  // taken: its frame is cleared
  return true;
}

bool NetPlay::TakePauseState(uint32_t* value, uint8_t* flag, uint8_t* ownerFlag) {
  uint8_t p[kMaxPacket];
  if (Take(*pauseRing_, kPause, true, p)) {
    *value = p[4];
    *flag = p[5];
    *ownerFlag = p[6];
    return true;
  }
  // One slot serves all players, so the newest unordered state replaces an older one from anybody.
  // As with handicaps, frame 0 marks it as empty.
  if ((Le32(latestPause_) >> 8) == 0) return false;
  *value = latestPause_[4];
  *flag = latestPause_[5];
  PutLe32(latestPause_, Le32(latestPause_) & 0xFF);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Agreements

void NetPlay::ApplyAgreement(uint32_t slot, uint8_t choice, uint32_t frame, uint32_t framePlusOne) {
  Agreement& a = agreements_[slot];
  if (choice != 0) {
    const bool earlier = a.choice != 0 && (a.frame < frame || (a.frame == frame && a.choice < choice));
    if (!earlier) {
      a.frame = frame;
      a.choice = choice;
    }
  }
  if (framePlusOne != 0 && !(a.framePlusOne != 0 && a.framePlusOne < framePlusOne)) a.framePlusOne = framePlusOne;
}

// Returns 0 and clears nothing until each person in the match has named a frame, then the
// smallest, still plus one. With 501 and 0 the answer is 0; with 501 and 498 it is 498, meaning
// frame 497. CPUs and the endless opponent have no say.
uint32_t NetPlay::TakeAgreedFrame() {
  uint32_t best = 0;
  for (uint32_t s = 0; s < PlayerCount(); ++s) {
    const PlayerSettingRecord* r = GetPlayerSetting(s);
    if (IsCpuRecord(r) || IsEndlessRecord(r) || manager_ == nullptr || manager_->GetPlayer(static_cast<int>(s)) == nullptr)
      continue;
    if (agreements_[s].framePlusOne == 0) return 0;
    if (best == 0 || agreements_[s].framePlusOne < best) best = agreements_[s].framePlusOne;
  }
  for (Agreement& a : agreements_) a.framePlusOne = 0;
  return best;
}

// Waits for everybody like TakeAgreedFrame, then takes the earliest choice, the smaller one on a
// tie. As all peers compare the same values, they pick the same choice.
uint8_t NetPlay::TakeAgreedChoice() {
  const Agreement* best = nullptr;
  for (uint32_t s = 0; s < PlayerCount(); ++s) {
    const PlayerSettingRecord* r = GetPlayerSetting(s);
    if (IsCpuRecord(r) || IsEndlessRecord(r) || manager_ == nullptr || manager_->GetPlayer(static_cast<int>(s)) == nullptr)
      continue;
    const Agreement& a = agreements_[s];
    if (a.choice == 0) return 0;
    if (best == nullptr || a.frame < best->frame || (a.frame == best->frame && a.choice < best->choice)) best = &a;
  }
  const uint8_t choice = best != nullptr ? best->choice : 0;
  for (Agreement& a : agreements_) {
    a.choice = 0;
    a.frame = 0;
  }
  return choice;
}

// First means the lowest slot, not the earliest frame. It waits for nobody and clears nothing.
uint8_t NetPlay::GetFirstAgreementChoice() const {
  for (const Agreement& a : agreements_)
    if (a.choice != 0) return a.choice;
  return 0;
}

uint32_t NetPlay::GetFirstAgreementFrame() const {
  for (const Agreement& a : agreements_)
    if (a.framePlusOne != 0) return a.framePlusOne;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Barrier

bool NetPlay::SendBarrier(uint8_t phase) {
  if (link_ == nullptr) return false;
  const uint8_t p[8] = {0, 0, 0, 0, barrierCounter_, phase, 0, 0};
  if (!link_->SendToAll(p, sizeof p)) return false;
  sentMask_ = 0xFFFFFFFFu;
  waitCounter_ = 0;
  return true;
}

// Two rounds of messages: each peer says that it arrived, and after hearing all arrivals, that it
// saw them all. Call it once per frame until it returns true; without failed sends or missing
// peers that takes three calls.
bool NetPlay::RunBarrier() {
  // Read again on each call, so a member who leaves during the wait is no longer waited for.
  const uint32_t need = ConnectedMask();
  switch (barrierStep_) {
    case 0:
      // A faster peer may have entered this barrier before this one did. Its arrival was kept in
      // nextMask_ under counter + 1, and becomes current as the counter moves on.
      currentMask_ = nextMask_;
      nextMask_ = 0;
      doneMask_ = 0;
      barrierFrame_ = PlayFrame();
      ++barrierCounter_;
      barrierStep_ = SendBarrier(0) ? 2 : 1;
      return false;
    case 1:
      if (SendBarrier(0)) barrierStep_ = 2;
      return false;
    case 2:
      if ((currentMask_ & need) != need) {
        if (++waitCounter_ >= kBarrierResend) barrierStep_ = 1;
        return false;
      }
      barrierStep_ = 3;
      if (SendBarrier(1)) barrierStep_ = 4;
      return false;
    case 3:
      if (SendBarrier(1)) barrierStep_ = 4;
      return false;
    case 4:
      // Passed once every peer has seen every arrival, and once this peer's own packets (its
      // "all seen" among them) have gone out: a peer may leave right after its last barrier, and
      // what it still held back would never reach the others.
      if ((doneMask_ & need) != need || queueCount_ != 0) {
        // Going back to step 1 sends both messages again: currentMask_ is still full, so step 2
        // passes straight on to "all seen".
        if (++waitCounter_ >= kBarrierResend) barrierStep_ = 1;
        return false;
      }
      // nextMask_ is kept on purpose: a peer may already have announced the next barrier.
      barrierStep_ = 0;
      currentMask_ = 0;
      doneMask_ = 0;
      waitCounter_ = 0;
      return true;
    default:
      barrierStep_ = 0;
      return false;
  }
}

void NetPlay::TakeOverFromLobby() {
  takeover_ = 1;
  if (link_ != nullptr) link_->SuspendQueue();
}

// ---------------------------------------------------------------------------------------------
// Receiving

void NetPlay::ReceiveHandler(void* context, uint32_t member, const uint8_t* data, uint16_t length) {
  static_cast<NetPlay*>(context)->OnReceive(member, data, length);
}

bool NetPlay::OnReceive(uint32_t member, const uint8_t* data, uint32_t length) {
  // These checks come before any access: the header needs four bytes, and member indexes arrays of
  // kSlots entries.
  if (data == nullptr || length < 4 || length > kMaxPacket || member >= kSlots) return false;
  const uint32_t header = Le32(data);
  const uint32_t type = header & 15;
  const uint32_t slot = (header >> 4) & 7;
  const uint32_t count = PlayerCount();
  const bool slotOfMember = slot < count && owner_[slot] == member;
  const bool fromOwner = link_ != nullptr && member == link_->GetOwnerIndex();
  // Any packet of valid size proves that the member is alive, even one that is refused further
  // down.
  silence_[member] = 0;
  heard_[member] = 1;
  switch (type) {
    case kAlive: {
      const uint32_t told = header >> 8;
      // A lower or equal frame is stored without a mark: the sender stands still, or its frames
      // began again.
      if (told > told_[member]) movedOn_[member] = 1;
      told_[member] = told;
      return true;
    }
    case kBarrier: {
      if (length < 8) return false;
      const uint16_t bit = static_cast<uint16_t>(1u << member);
      if (data[5] == 0) {
        if (data[4] == barrierCounter_) currentMask_ |= bit;
        // The cast makes the counter wrap as the sender's does: after 255 the next barrier is 0,
        // not 256.
        if (data[4] == static_cast<uint8_t>(barrierCounter_ + 1)) nextMask_ |= bit;
      } else if (data[4] == barrierCounter_) {
        doneMask_ |= bit;
      }
      return true;
    }
    case kSeed:
      if (length < 8 || !fromOwner || manager_ == nullptr) return false;
      manager_->SetSeed(Le32(data + 4));
      return true;
    case kRulePart: {
      IGameMode* mode = manager_ != nullptr ? manager_->GetGameMode() : nullptr;
      if (length < 16 || !fromOwner || mode == nullptr) return false;
      u8 d[12] = {};
      d[1] = data[14];
      std::memcpy(d + 2, data + 4, 8);
      std::memcpy(d + 10, data + 12, 2);
      mode->ImportSettings(d);
      return true;
    }
    case kPlayerStatus:
      if (length < kStatusSize || !slotOfMember) return false;
      std::memcpy(status_[slot], data, kStatusSize);
      statusArrived_[slot] = 1;
      return true;
    case 4: case 5: case 6: case 7: case 8: case kFieldStep:
      if (!slotOfMember || (type == kFieldStep && length < 8)) return false;
      if (!Insert(gameRings_[slot], data, length)) {
        gumo::log::Warn("net play: the game ring of player %u is full", slot);
        // The packet cannot be kept, and going on without a field step would let this peer's copy
        // of the match drift from the sender's.
        if (link_ != nullptr) link_->HandleConnectionLost();
        return false;
      }
      return true;
    case kHandicap: {
      if (length < 8) return false;
      if (data[7] != 0) {
        // A decision is about the player in data[6], not the header's slot, so it is the owner
        // check that admits it. The range check keeps the index inside decisions_.
        if (!fromOwner || data[6] >= count) return false;
        decisions_[data[6]] = data[7];
        return true;
      }
      if (!slotOfMember) return false;
      if (data[5] < 128) {
        std::memcpy(latestHandicap_[slot], data, 8);
        return true;
      }
      if (!Insert(handicapRings_[slot], data, 8)) {
        if (link_ != nullptr) link_->HandleConnectionLost();
        return false;
      }
      return true;
    }
    case kPause: {
      if (length < 8 || !slotOfMember) return false;
      uint8_t p[8];
      std::memcpy(p, data, 8);
      p[6] = fromOwner ? 1 : 0;  // what the sender claims of itself does not count
      if (p[5] == 0) {
        std::memcpy(latestPause_, p, 8);
        return true;
      }
      if (!Insert(*pauseRing_, p, 8)) {
        if (link_ != nullptr) link_->HandleConnectionLost();
        return false;
      }
      return true;
    }
    case kAgreement:
      if (length < 12 || !slotOfMember) return false;
      ApplyAgreement(slot, data[4], header >> 8, Le32(data + 8));
      return true;
    case kChannelData:
      if (!slotOfMember) return false;
      // The length is at least 4 here, so the subtraction cannot wrap; a packet with only a header
      // passes a size of 0.
      return buffer_.Receive(data + 4, length - 4, SlotsOfMember(member));
    default:
      return false;
  }
}

}  // namespace Gumo
