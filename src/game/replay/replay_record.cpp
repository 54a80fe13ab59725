/*
 * Captures a running match in memory and turns it into a replay image that can be saved. Record
 * passes action bytes and timeline events to WorkingBody, which keeps both in one buffer: chunks
 * of action streams grow upwards and event areas grow downwards until they would meet. WriteHeader
 * has to come first, since it resets header and body and installs the hook; BeginRound then opens
 * a round that EndRound counts in the header. FinishRecord completes the header, picks the
 * highlight tags and has the body packed into the image, which StartSave hands to the save flow.
 */
#include "src/game/replay/replay_record.h"

#include <chrono>
#include <cstring>

#include "src/game/match/manager.h"
#include "src/game/rules/player/player.h"
#include "src/system/core/date.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"

namespace Gumo::Replay {
namespace {

// Set by the first living Record and cleared only by that one, so a second instance neither
// replaces it nor clears it when destroyed.
Record* g_record = nullptr;

// The clock is monotonic, so a change of the system time can't distort the play time; only the
// difference between two readings has a meaning.
u64 NowSeconds() {
  using namespace std::chrono;
  return static_cast<u64>(duration_cast<seconds>(steady_clock::now().time_since_epoch()).count());
}
u32 NowMilliseconds() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the value wraps about every 49.7 days.
  return static_cast<u32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

::Gumo::Player::GumoPlayerBase* RulesPlayer(Manager* m, int n) {
  // The cast gives null both for an absent player and for one of another type, so callers need a
  // single test.
  return m != nullptr ? dynamic_cast<::Gumo::Player::GumoPlayerBase*>(m->GetPlayer(n)) : nullptr;
}

}  // namespace

bool TakesOperation(int player) {
  const ::Gumo::Player::GumoPlayerBase* p = RulesPlayer(GetManager(), player);
  return p != nullptr && p->IsActive() && p->GetState() >= 1;
}

ReplayBase::ReplayBase() { InstallReplaySaveHooks(); }
ReplayBase::~ReplayBase() {
  // Another hook may have been installed since; it must then stay in place.
  if (GetReplayHook() == this) SetReplayHook(nullptr);
}

// ----- working body -----

WorkingBody::WorkingBody() : area_(kBodySize), next_(kMaxChunks), used_(kMaxChunks) { Reset(0); }

void WorkingBody::Reset(u32 playerCount) {
  playerCount_ = playerCount > 4 ? 4 : playerCount;
  std::fill(area_.begin(), area_.end(), 0);
  std::fill(next_.begin(), next_.end(), -1);
  std::fill(used_.begin(), used_.end(), 0);
  chunkCount_ = 0;
  for (Stream& s : streams_) s = Stream{};
  // Event areas fill downwards, so the body size as lowest used offset means that there are no
  // events yet.
  eventPtr_ = kBodySize;
  countWordAt_ = 0;
  rounds_.clear();
  rounds_.reserve(kMaxRounds);
  roundOpen_ = false;
  full_ = false;
}

// Chunks are handed out in rising order and come back only with Reset. Returns -1 when the chunks
// are used up or the new one would reach into the event areas: with 10 taken, the next covers
// bytes 220 to 241, so eventPtr_ must be at least 242.
i32 WorkingBody::TakeChunk() {
  if (chunkCount_ >= kMaxChunks || (chunkCount_ + 1) * kChunkSize > eventPtr_) return -1;
  const i32 c = static_cast<i32>(chunkCount_++);
  next_[static_cast<size_t>(c)] = -1;
  used_[static_cast<size_t>(c)] = 0;
  return c;
}

// Saves in the round entry what Pack needs later: the first chunk of each stream and the event
// boundary. This has to happen before the streams are reset for the next round, or the chunk
// chains could no longer be found. A second call does nothing.
void WorkingBody::CloseRound() {
  if (!roundOpen_) return;
  RoundEntry& r = rounds_.back();
  for (u32 p = 0; p < 4; ++p) r.first[p] = streams_[p].first;
  r.eventsAtClose = eventPtr_;
  for (Stream& s : streams_) s = Stream{};
  roundOpen_ = false;
}

bool WorkingBody::BeginRound() {
  if (full_) return false;
  CloseRound();
  // Three chunks give 66 bytes for the 64-byte round header, and each player gets a first chunk at
  // once. Two players need 5 chunks, so 110 bytes plus 4 for the event count word must be free
  // between the two ends.
  const u32 need = 3 + playerCount_;
  if (rounds_.size() >= kMaxRounds || chunkCount_ + need > kMaxChunks ||
      (chunkCount_ + need) * kChunkSize + 4 > eventPtr_) {
    full_ = true;
    return false;
  }
  RoundEntry r;
  r.headerAt = chunkCount_ * kChunkSize;
  for (int i = 0; i < 3; ++i) used_[chunkCount_++] = kChunkSize;
  std::memset(&area_[r.headerAt], 0, 3 * kChunkSize);
  // The space test above included these chunks, so TakeChunk can't return -1 here.
  for (u32 p = 0; p < playerCount_; ++p) streams_[p].first = streams_[p].current = TakeChunk();
  eventPtr_ -= 4;
  countWordAt_ = eventPtr_;
  // The upper half holds the marker, the lower half the number of events, which starts at zero.
  // The word stays at the top of the round's event area, with later events at ever lower offsets
  // beneath it.
  Put32(&area_[countWordAt_], kEventMarker << 16);
  rounds_.push_back(r);
  roundOpen_ = true;
  return true;
}

u8* WorkingBody::CurrentRoundHeader() { return roundOpen_ ? &area_[rounds_.back().headerAt] : nullptr; }

// Writes one byte and reports its offset in area_, so that Append can still change it afterwards.
// A full chunk gets a successor linked through next_, so a stream may lie scattered between the
// chunks of other players. On failure nothing is written and *at keeps its value.
bool WorkingBody::Put(Stream& s, u8 byte, i32* at) {
  if (s.current < 0) return false;
  u32 c = static_cast<u32>(s.current);
  if (used_[c] >= kChunkSize) {
    const i32 fresh = TakeChunk();
    if (fresh < 0) return false;
    next_[c] = fresh;
    s.current = fresh;
    c = static_cast<u32>(fresh);
  }
  const u32 off = c * kChunkSize + used_[c]++;
  area_[off] = byte;
  s.bytes++;
  *at = static_cast<i32>(off);
  return true;
}

// Run-length coding: bit 7 of a value byte says that a repeat byte follows, which is why values
// are cut to 7 bits. The steps 5, 5, 5, 3 become 0x85, 0x02, 0x03: the second 5 adds a repeat byte
// of 1 and sets bit 7, the third raises the repeat to 2.
void WorkingBody::Append(u32 player, u8 value) {
  if (full_ || !roundOpen_ || player >= playerCount_) return;
  Stream& s = streams_[player];
  value = static_cast<u8>(value & 0x7F);
  i32 at = -1;
  bool ok = true;
  if (s.bytes == 0) {
    ok = Put(s, value, &at);
    s.valueAt = at;
    s.repeatAt = -1;
  } else if (s.repeatAt >= 0 && value == s.last) {
    u8& rep = area_[static_cast<size_t>(s.repeatAt)];
    if (rep < 255) {
      rep++;
    } else {
      // A repeat byte of 255 stands for 256 equal steps, so the next one starts a new value byte,
      // which can begin a run of its own.
      ok = Put(s, value, &at);
      s.valueAt = at;
      s.repeatAt = -1;
    }
  } else if (value == s.last) {
    // The repeat byte is written before the value byte is marked, so a stream cut off by a full
    // body never ends in a marked value without its repeat.
    ok = Put(s, 1, &at);
    if (ok) {
      area_[static_cast<size_t>(s.valueAt)] |= 0x80;
      s.repeatAt = at;
    }
  } else {
    ok = Put(s, value, &at);
    s.valueAt = at;
    s.repeatAt = -1;
  }
  if (!ok) {
    // A stream that lost a step can't go on, since later steps would move to an earlier position;
    // the whole body stops instead.
    full_ = true;
    return;
  }
  s.last = value;
}

bool WorkingBody::PushEvent(u32 word0, u32 word1) {
  if (full_ || !roundOpen_) return false;
  // The first test keeps the unsigned subtraction in the second from wrapping.
  if (eventPtr_ < 8 || eventPtr_ - 8 < chunkCount_ * kChunkSize) {
    full_ = true;
    return false;
  }
  eventPtr_ -= 8;
  Put32(&area_[eventPtr_], word0);
  Put32(&area_[eventPtr_ + 4], word1);
  const u32 cw = Get32(&area_[countWordAt_]);
  // The count stays at 65535 rather than carry into the marker half.
  if ((cw & 0xFFFF) < 0xFFFF) Put32(&area_[countWordAt_], cw + 1);
  return true;
}

// Puts the round headers first, then each round's streams in player order without the unused chunk
// ends, while event areas keep their offsets. The parts can't collide: 64 header bytes replace 66
// and no stream grows, so the packed data ends no higher than the chunks did. A single round with
// streams of 30 and 10 bytes gets them at offsets 64 and 94.
void WorkingBody::Pack(u8* body, u32 rounds) {
  CloseRound();
  std::memset(body, 0, kBodySize);
  if (rounds > rounds_.size()) rounds = static_cast<u32>(rounds_.size());
  u32 pos = rounds * kRoundHeaderSize;
  u32 previousEvents = kBodySize;
  for (u32 r = 0; r < rounds; ++r) {
    const RoundEntry& e = rounds_[r];
    u8* rh = body + r * kRoundHeaderSize;
    std::memcpy(rh, &area_[e.headerAt], kRoundHeaderSize);
    for (u32 p = 0; p < 4; ++p) {
      const u32 start = pos;
      // A player without a stream has -1 here and ends up with length 0 at the current position.
      for (i32 c = e.first[p]; c >= 0; c = next_[static_cast<size_t>(c)]) {
        const u32 n = used_[static_cast<size_t>(c)];
        std::memcpy(body + pos, &area_[static_cast<size_t>(c) * kChunkSize], n);
        pos += n;
      }
      Put32(rh + Rnd::kStreamOffsets + 4 * p, start);
      Put32(rh + Rnd::kStreamLengths + 4 * p, pos - start);
    }
    // The size includes the count word: a first round that closes at 92132 has 92160 - 92132 = 28
    // bytes, which is the word and three 8-byte events.
    Put32(rh + Rnd::kEventAreaSize, previousEvents - e.eventsAtClose);
    previousEvents = e.eventsAtClose;
  }
  // previousEvents is now the lower end of the last kept round, so the events of rounds beyond it
  // are left out.
  std::memcpy(body + previousEvents, &area_[previousEvents], kBodySize - previousEvents);
}

// ----- recorder -----

Record* GetReplayRecord() { return g_record; }

bool IsRecordedMatch(const GameSettingRecord& g) {
  return g.playKind != 3 && g.challengeKind == -1 && g.gameType != 2 && g.playerCount >= 1 && g.playerCount <= 4;
}

Record::Record() {
  if (g_record == nullptr) g_record = this;
}

Record::~Record() {
  if (g_record == this) g_record = nullptr;
}

void Record::WriteHeader(u8 onlineKind, u32 leagueStake) {
  recording_ = true;
  leagueStake_ = leagueStake;
  roundsPlayed_ = 0;
  lastRoundPartial_ = false;
  roundOpen_ = false;
  // This also clears the round count and whatever the background, music and skin setters wrote, so
  // those must be called afterwards.
  std::memset(header_, 0, sizeof header_);
  // With an empty image StartSave refuses until FinishRecord has built the new one.
  image_.clear();
  const GameSettingRecord* g = GetGameSetting();
  const u8 count = g->playerCount < 1 ? 1 : g->playerCount > 4 ? 4 : g->playerCount;
  body_.Reset(count);
  std::memcpy(header_ + Hdr::kMagic, "GREC", 4);
  header_[Hdr::kVersion] = kVersion;
  header_[Hdr::kGameType] = static_cast<u8>(g->gameType);
  header_[Hdr::kRule] = static_cast<u8>(g->rule);
  header_[Hdr::kPlayerCount] = count;
  header_[Hdr::kLocalSlot] = g->localSlot;
  header_[Hdr::kRuleFlags] = static_cast<u8>((IsBoostEnabled() ? 1 : 0) | (GetRuleOptionFlag() ? 2 : 0));
  Manager* m = GetManager();
  Put16(header_ + Hdr::kWinsToTakeSet, m != nullptr ? m->GetWinsToTakeSet() : 0);
  header_[Hdr::kOnlineKind] = onlineKind > 2 ? 2 : onlineKind;
  startTime_ = NowSeconds();
  pausedTotal_ = 0;
  for (auto& m2 : resultMarks_) m2 = 0;
  closeMatch_ = tagMask_ = tagCount_ = 0;
  longestFrames_ = 0;
  RefreshPlayerCopies();
  // Reads the rule from header_, so the rule byte must be written before this call.
  StoreRuleSettings();
  SetReplayHook(this);
}

// FinishRecord and ChooseTags work from these copies and not from the live settings, so a later
// change reaches the image only through another refresh.
void Record::RefreshPlayerCopies() {
  Manager* m = GetManager();
  for (u32 k = 0; k < 4; ++k) {
    copies_[k] = *GetPlayerSetting(k);
    if (m != nullptr) copies_[k].setsWon = m->GetSetsWon(static_cast<int>(k));
  }
}

void Record::BeginRound() {
  roundOpen_ = false;
  for (u32 p = 0; p < 4; ++p) {
    lastEventFrame_[p] = 0;
    lastEvent_[p] = ReplayEvent{};
    lastEvent_[p].kind = 8;  // none
  }
  if (!recording_) {
    // Rounds missed because of a full body are still counted, so that DescribeCut can tell how
    // many were played.
    if (body_.IsFull()) roundsPlayed_++;
    return;
  }
  roundsPlayed_++;
  roundOpen_ = body_.BeginRound();
  if (!roundOpen_) recording_ = false;  // no round header: nothing more is recorded
}

// Only rounds counted here get into the image, because FinishRecord passes this count to Pack. The
// body's own round stays open until its next BeginRound or Pack.
void Record::EndRound() {
  if (!roundOpen_) return;
  if (body_.IsFull()) lastRoundPartial_ = true;  // the body filled while this round was recorded
  Put16(header_ + Hdr::kRoundCount, static_cast<u16>(GetRoundCount() + 1));
  roundOpen_ = false;
}

void Record::RecordOperation(u8 player, u8 value) {
  if (!recording_ || body_.IsFull()) return;
  body_.Append(player, value);
}

void Record::RecordMove(const ReplayEvent& e) {
  if (!recording_ || !roundOpen_) return;
  const u32 p = e.player & 3;
  u32 w0 = 0, w1 = 0;
  PackEvent(e, lastEventFrame_[p], &w0, &w1);
  // The base frame for PackEvent moves only when the event was stored, so it belongs to an event
  // that is really in the body.
  if (body_.PushEvent(w0, w1)) lastEventFrame_[p] = e.frame;
  lastEvent_[p] = e;
}

void Record::OnChainEvent(const Field::ChainEventRecord& r) {
  ReplayEvent e;
  e.frame = r.frame;
  e.startFrame = r.shapeFrame;
  e.player = r.player;
  e.amount = r.value;
  e.count = r.chain;
  e.detail = r.colourMask;
  e.kind = r.kind;
  RecordMove(e);
}

void Record::SetRoundSeed(u32 seed) {
  // Without an open round there is no header to hold the seed, and the call has no effect.
  if (u8* rh = roundOpen_ ? body_.CurrentRoundHeader() : nullptr) Put32(rh + Rnd::kSeed, seed);
}

void Record::SetRetireStep(u32 step) {
  if (u8* rh = roundOpen_ ? body_.CurrentRoundHeader() : nullptr) Put32(rh + Rnd::kRetireStep, step);
}

// The meaning of the four rule bytes depends on the rule: b[1] is the erase count under rule 1 and
// zero otherwise. A reader must look at the rule byte first.
void Record::StoreRuleSettings() {
  u8* b = header_ + Hdr::kRuleBytes;
  if (header_[Hdr::kRule] == 1) {
    const Gumo2ModeSetting* s = GetGumo2ModeSetting();
    Put16(header_ + Hdr::kMarginTime, s->marginTime);
    Put16(header_ + Hdr::kTargetPoints, s->targetPoints);
    b[0] = s->minimumChain;
    b[1] = s->eraseCount;
    b[2] = static_cast<u8>(s->garbageKind);
    b[3] = s->quickDrop != 0 ? 1 : 0;
  } else {
    const FeverModeSetting* s = GetFeverModeSetting();
    Put16(header_ + Hdr::kMarginTime, s->marginTime);
    Put16(header_ + Hdr::kTargetPoints, s->targetPoints);
    b[0] = s->minimumChain;
    b[1] = 0;
    b[2] = s->feverGain;
    b[3] = s->feverPowerPercent;
  }
}

void Record::MarkResults() {
  Manager* m = GetManager();
  for (int n = 0; n < 4; ++n) {
    ::Gumo::Player::GumoPlayerBase* p = RulesPlayer(m, n);
    if (p == nullptr) continue;
    // Taken before the finished and CPU checks, so a running round and a CPU in slot 0 count too.
    if (n == 0 && p->GetFrame() > longestFrames_) longestFrames_ = p->GetFrame();
    if (!p->IsFinished() || p->IsCpu()) continue;
    if (p->HasManyGarbage30()) resultMarks_[n] = 1;
    // Tested last, so the higher mark wins when both conditions hold.
    if (p->HasManyGarbage42()) resultMarks_[n] = 2;
  }
}

void Record::CheckCloseMatch() {
  // A close match needs every player deep in danger; the closeness test between the players'
  // danger counts is not settled, so the flag stays clear and the close-match highlight is not given.
}

// Only one start is kept: a second call before EndPause drops the paused time up to then.
void Record::BeginPause() { pauseStart_ = NowSeconds(); }
void Record::EndPause() {
  const u64 now = NowSeconds();
  if (now > pauseStart_) pausedTotal_ += now - pauseStart_;
}

// Each mask bit admits one tag and later ones with the same bit are ignored, so the order of the
// calls is the priority.
void Record::AddTag(u8 tag, u8 mask) {
  if ((tagMask_ & mask) != 0 || tagCount_ >= 11) return;
  tagMask_ |= mask;
  tags_[tagCount_++] = tag;
}

// Works out the conditions first, then offers the tags in rising order; FinishRecord stores the
// first two accepted. If 2, 6, 10 and 11 hold, 10 is dropped because it shares its bit with 6, and
// the header gets 2 and 6.
void Record::ChooseTags() {
  Manager* m = GetManager();
  const u8 count = header_[Hdr::kPlayerCount];
  bool holds[12] = {};  // the condition of tag t, 1-11
  if (header_[Hdr::kOnlineKind] == 1 && count > 0) {
    // League matches: the players' ranking positions and hometowns, and the stake of the match.
    holds[1] = holds[2] = holds[3] = true;
    // These three start true and one player can clear them: ranks 5 and 80 rule out tag 1 but
    // leave tag 2.
    for (u8 n = 0; n < count; ++n) {
      const PlayerSettingRecord& r = copies_[n];
      holds[1] = holds[1] && r.ranking1 >= 1 && r.ranking1 <= 10;
      holds[2] = holds[2] && r.ranking1 >= 1 && r.ranking1 <= 100;
      holds[3] = holds[3] && r.ranking2 >= 1 && r.ranking2 <= 100 && r.hometown != 0;
    }
    // An upset: the first finished player ranks at least 1000 places below another player.
    int first = -1;
    for (int n = 0; n < count && m != nullptr && first < 0; ++n)
      if (IMatchPlayer* p = m->GetPlayer(n); p != nullptr && p->IsFinished()) first = n;
    // A rank of 1500 against 400 qualifies, since 1500 is at least 1400. The 64-bit sum keeps a
    // very large rank from wrapping.
    for (int n = 0; n < count && first >= 0; ++n)
      if (n != first && static_cast<u64>(copies_[first].ranking1) >= static_cast<u64>(copies_[n].ranking1) + 1000)
        holds[5] = true;
    holds[11] = leagueStake_ == 1;  // a promotion match
  }
  if (header_[Hdr::kRule] == 1) {
    for (u8 n = 0; n < count && m != nullptr; ++n) {
      const PlayerMatchBests* b = m->GetMatchBests(n);
      if (b == nullptr || copies_[n].IsCpu()) continue;
      // One player is enough for these tiers. A best chain of 12 meets tags 6 and 10 but not 4,
      // and the shared mask bit then leaves 6.
      holds[4] = holds[4] || b->mostInOneLink >= 50 || b->bestChain >= 13;
      holds[6] = holds[6] || b->mostInOneLink >= 45 || b->bestChain >= 11;
      holds[10] = holds[10] || b->mostInOneLink >= 40 || b->bestChain >= 10;
    }
  } else {
    // Here the length of player 0's longest round decides: 22000 frames meet tags 6 and 10 but not
    // 4.
    holds[4] = longestFrames_ >= 25200;
    holds[6] = longestFrames_ >= 21600;
    holds[10] = longestFrames_ >= 18000;
  }
  for (u8 n = 0; n < count; ++n) {
    holds[7] = holds[7] || resultMarks_[n] == 2;
    holds[9] = holds[9] || resultMarks_[n] == 1;
  }
  holds[8] = closeMatch_ != 0;
  // The table in tag order; AddTag keeps the first tag of each mask bit.
  static constexpr u8 kMask[12] = {0, 1, 1, 1, 2, 2, 2, 4, 4, 4, 2, 8};
  for (u8 t = 1; t <= 11; ++t)
    if (holds[t]) AddTag(t, kMask[t]);
}

bool Record::StartSave(bool ask) {
  if (GetRoundCount() == 0 || image_.size() < kImageSize) return false;
  return StartSaveOf(image_.data(), ask);
}

void Record::FinishRecord() {
  // Tested before an open round is closed, so a match that stops within its first round builds no
  // image.
  if (GetRoundCount() == 0) return;
  // A round that was interrupted is counted here, so that its data is packed as well.
  if (roundOpen_) EndRound();
  Manager* m = GetManager();
  image_.assign(kImageWithOrderSize, 0);
  const u8 count = header_[Hdr::kPlayerCount];
  // The winning team: that of the first finished player, else the manager's last winner.
  i32 winnerTeam = -1;
  for (int n = 0; n < count && m != nullptr && winnerTeam < 0; ++n)
    if (IMatchPlayer* p = m->GetPlayer(n); p != nullptr && p->IsFinished()) winnerTeam = p->GetTeam();
  if (winnerTeam < 0 && m != nullptr) winnerTeam = m->GetWinnerTeam();
  const bool tournament = header_[Hdr::kGameType] == 4;
  for (u8 k = 0; k < count; ++k) {
    WritePlayerEntry(&image_[kEntriesOffset + k * kEntrySize], copies_[k]);
    const u8 seat = tournament ? static_cast<u8>(GetGameSetting8P()->seats[k] & 7) : k;
    // The winning team is a player's team (its index when its record names no team), not the
    // record's team field.
    const IMatchPlayer* p = m != nullptr ? m->GetPlayer(k) : nullptr;
    WritePlayerSummary(header_ + Hdr::kSummaries + k * Sum::kSize, copies_[k], seat,
                       winnerTeam >= 0 && p != nullptr && p->GetTeam() == winnerTeam);
  }
  const u64 now = NowSeconds();
  // The comparison guards the unsigned subtraction. A start at 1000, 30 paused seconds and an end
  // at 1190 give 160.
  u64 played = now > startTime_ + pausedTotal_ ? now - startTime_ - pausedTotal_ : 0;
  Put16(header_ + Hdr::kPlayTime, static_cast<u16>(played > 65535 ? 65535 : played));
  ChooseTags();
  header_[Hdr::kTags] = tagCount_ > 0 ? tags_[0] : 0;
  header_[Hdr::kTags + 1] = tagCount_ > 1 ? tags_[1] : 0;
  Put32(header_ + Hdr::kListFlags, 0);
  Put32(header_ + Hdr::kTick, NowMilliseconds());
  Put16(header_ + Hdr::kRandom, static_cast<u16>(gumo::SysRand(0)));
  u32 date = 0;
  gumo::GetPackedDateTime(&date);
  Put16(header_ + Hdr::kYear, static_cast<u16>(gumo::PackedYear(date)));
  header_[Hdr::kMonth] = static_cast<u8>(gumo::PackedMonth(date));
  header_[Hdr::kDay] = static_cast<u8>(gumo::PackedDay(date));
  header_[Hdr::kHour] = static_cast<u8>(gumo::PackedHour(date));
  header_[Hdr::kMinute] = static_cast<u8>(gumo::PackedMinute(date));
  // The header fields must be complete by now, as later writes to header_ don't reach the image.
  std::memcpy(image_.data(), header_, kHeaderSize);
  body_.Pack(&image_[kBodyOffset], GetRoundCount());
  // This byte lies behind the image proper; SaveFlow copies kImageSize bytes and so leaves it out.
  image_[kImageSize] = kNativeOrder;
  recording_ = false;
  if (body_.IsFull()) gumo::log::Warn("replay: %s", DescribeCut().c_str());
}

// If the body fills during round 5 of 7, EndRound still counts that round and BeginRound goes on
// counting the missed ones, so the text says 5 of 7 rounds, the last in part.
std::string Record::DescribeCut() const {
  if (!body_.IsFull()) return {};
  return "the match did not fit the replay record: it keeps " + std::to_string(GetRoundCount()) + " of its " +
         std::to_string(roundsPlayed_) + " rounds" + (lastRoundPartial_ ? ", the last of them in part" : "");
}

void Record::OnControlTaken(int player, u8 taken) {
  // The range test has to precede the cast, which would turn player 256 into 0.
  if (player >= 0 && player < 4) RecordOperation(static_cast<u8>(player), static_cast<u8>(taken & 0x7F));
}

// The input passes through unchanged, because the recorder gets its actions from OnControlTaken.
std::unique_ptr<Input::IActionInput> Record::WrapInput(int, std::unique_ptr<Input::IActionInput> input) {
  return input;
}

}  // namespace Gumo::Replay
