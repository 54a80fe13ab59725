/*
 * Feeds a recorded match back into a running one. ReadHeader accepts an image, saves the live
 * settings and overwrites them with the recorded ones; the destructor puts the saved ones back.
 * BeginRound then finds the round's streams and event area, and each control step of a shape pulls
 * one byte through OnControlStep and ReadOperation. The round accessors depend on roundIndex_ and
 * roundCurrent_, so they answer null, zero or false between rounds. Execute carries a seek through
 * its states by changing the manager's speed, while AfterStep applies the recorded retirement and
 * ends a round that consumes no bytes.
 */
#include "src/game/replay/replay_player.h"

#include <algorithm>
#include <cstring>

#include "src/game/match/manager.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/save/ext_save.h"

namespace Gumo::Replay {
namespace {

// Not owned: the first Player constructed registers itself here and clears it on destruction. A
// second one alive at the same time leaves it alone.
Player* g_player = nullptr;

// Indexed by speedIndex_ - kMinSpeedIndex: index -2 reads 0.5, 0 reads 1.0 and 4 reads 3.0. A
// change to either index limit needs a matching change in this table.
constexpr float kSpeeds[] = {0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};

// While a replay plays, no pad or key steers a player: its recorded bytes do.
class NoInput : public Input::IActionInput {
 public:
  void Update() override {}
  Input::ActionState Get() const override { return {}; }
};

}  // namespace

Player* GetReplayPlayer() { return g_player; }

Player::Player() {
  if (g_player == nullptr) g_player = this;
}

// The sound and the effect layer are released first, since both would otherwise stay muted or
// frozen with nobody left to free them. saved_ is false when no replay was ever accepted, and then
// the store is left untouched.
Player::~Player() {
  MuteForSeek(false);
  HoldEffects(false);
  if (saved_) {
    for (u32 k = 0; k < 4; ++k) SetPlayerSetting(k, savedPlayers_[k]);
    // The replay's rule settings were only for watching it: the live ones come back.
    SetGumo2ModeSetting(savedClassic_);
    SetFeverModeSetting(savedFever_);
    std::memcpy(GetGameSetting8P()->seats, savedSeats_, sizeof savedSeats_);
    GameSettingRecord* g = GetGameSetting();
    g->challengeKind = savedChallengeKind_;
    // These three only describe a playback, so they go to 0 and not to a saved value.
    g->replayListFlag = 0;
    g->ownReplayFlag = 0;
    g->replayOnlineKind = 0;
  }
  if (g_player == this) g_player = nullptr;
}

bool Player::LoadLoadedReplay(std::string* error) {
  gumo::save::ExtSaveDataUtility* u = gumo::save::ExtSaveDataUtility::GetInstance();
  const u8* record = u != nullptr ? u->replay_record() : nullptr;
  if (record == nullptr) {
    if (error != nullptr) *error = "replay: no replay has been read";
    return false;
  }
  return ReadHeader(record, gumo::save::kReplayRecordSize, error);
}

// Every check that can refuse the image comes before the first write, so a false return leaves an
// earlier replay and the store as they were.
bool Player::ReadHeader(const u8* data, std::size_t size, std::string* error) {
  std::vector<u8> native;
  if (!LoadReplayImage(data, size, &native, error)) return false;
  const u8 type = native[Hdr::kGameType];
  if (!IsPlayableGameType(type)) {
    if (error != nullptr)
      *error = "replay: game type " + std::to_string(type) + (type == 2 ? " (endless)" : type == 5 ? " (challenge)" : " (lesson)") +
               " cannot be played back";
    return false;
  }
  // Saved only once per Player: when a second replay is read, the store already holds the first
  // one's settings, and saving those would lose the live ones.
  if (!saved_) {
    for (u32 k = 0; k < 4; ++k) savedPlayers_[k] = *GetPlayerSetting(k);
    savedClassic_ = *GetGumo2ModeSetting();
    savedFever_ = *GetFeverModeSetting();
    std::memcpy(savedSeats_, GetGameSetting8P()->seats, sizeof savedSeats_);
    savedChallengeKind_ = GetGameSetting()->challengeKind;
    saved_ = true;
  }
  image_ = std::move(native);
  loaded_ = true;
  cut_ = false;
  roundIndex_ = 0;
  roundCurrent_ = false;
  const u8* h = image_.data();
  const u8 count = h[Hdr::kPlayerCount];
  GameSettingRecord* g = GetGameSetting();
  const u8 headerLocal = h[Hdr::kLocalSlot];
  for (u8 k = 0; k < count; ++k) {
    // Starts from the saved live record, not the current store, so fields that the entry lacks
    // don't carry over from a previously read replay.
    PlayerSettingRecord r = savedPlayers_[k];
    ReadPlayerEntry(h + kEntriesOffset + k * kEntrySize, &r);
    const u8* s = h + Hdr::kSummaries + k * Sum::kSize;
    // The summary's name replaces the entry's in two cases: another player's entry has no name, or
    // the slot is the recorded local one and ownReplayFlag is set. That flag must therefore be in
    // the store before this runs.
    if ((k != headerLocal && r.name[0] == 0) || (k == headerLocal && g->ownReplayFlag != 0)) {
      char16_t name[kNameLength];
      for (int i = 0; i < kNameLength; ++i) name[i] = static_cast<char16_t>(Get16(s + Sum::kName + 2 * i));
      CopyName(r.name, name, kNameLength);
    }
    r.icon = s[Sum::kIcon];
    r.decoration1 = s[Sum::kDecoration1];
    r.decoration2 = s[Sum::kDecoration2];
    // Bit 3 says that a seat was stored and the low three bits hold it: 13 gives seat 5, while 5
    // has the bit clear and falls back to the player's own index k.
    GetGameSetting8P()->seats[k] = (s[Sum::kSeat] & 8) != 0 ? static_cast<u8>(s[Sum::kSeat] & 7) : k;
    SetPlayerSetting(k, r);
  }
  g->gameType = h[Hdr::kGameType];
  g->rule = h[Hdr::kRule];
  g->playerCount = count;
  g->playKind = 3;
  g->localSlot = 0;
  g->challengeKind = -1;
  g->replayOnlineKind = h[Hdr::kOnlineKind];
  const u16 wins = Get16(h + Hdr::kWinsToTakeSet);
  // The header holds 16 bits but the setting only a byte: 300 becomes 255, where a plain cast
  // would give 44. The manager gets the full value in ApplyToManager.
  const u8 wins8 = static_cast<u8>(wins > 255 ? 255 : wins);
  const u8* b = h + Hdr::kRuleBytes;
  const u8 flags = h[Hdr::kRuleFlags];
  if (g->rule == 1) {
    Gumo2ModeSetting s = *GetGumo2ModeSetting();
    s.marginTime = Get16(h + Hdr::kMarginTime);
    s.targetPoints = Get16(h + Hdr::kTargetPoints);
    s.minimumChain = b[0];
    s.eraseCount = b[1];
    // Only the low byte is recorded, so the upper bits of the live value stay: 0x1234 with a rule
    // byte of 2 becomes 0x1202.
    s.garbageKind = (s.garbageKind & ~0xFFu) | b[2];
    s.winsToTakeSet = wins8;
    s.boost = flags & 1;
    s.quickDrop = (flags >> 1) & 1;
    SetGumo2ModeSetting(s);
  } else {
    FeverModeSetting s = *GetFeverModeSetting();
    s.marginTime = Get16(h + Hdr::kMarginTime);
    s.targetPoints = Get16(h + Hdr::kTargetPoints);
    s.minimumChain = b[0];
    // The rule bytes change meaning with the rule: byte 2 is the garbage kind under rule 1 and the
    // fever gain here.
    s.feverGain = b[2];
    s.feverPowerPercent = b[3];
    s.winsToTakeSet = wins8;
    s.boost = flags & 1;
    s.quickDrop = (flags >> 1) & 1;
    SetFeverModeSetting(s);
  }
  ApplyToManager();
  return true;
}

// Does nothing without a manager or a replay, so it can be called early and repeated. The sets won
// come from the player store, which ReadHeader must have filled.
void Player::ApplyToManager() {
  Manager* m = GetManager();
  if (m == nullptr || !loaded_) return;
  const u8* h = image_.data();
  for (u32 k = 0; k < h[Hdr::kPlayerCount]; ++k)
    m->SetSetsWon(static_cast<int>(k), GetPlayerSetting(k)->setsWon);
  m->SetWinsToTakeSet(Get16(h + Hdr::kWinsToTakeSet));
}

void Player::StartPlayback() {
  roundIndex_ = 0;
  roundCurrent_ = false;
  eventAreaEnd_ = kBodySize;
  paused_ = false;
  started_ = true;
  SetReplayHook(this);
}

// roundIndex_ may equal the round count after the last round; roundCurrent_ keeps that index from
// being used. Round 2's header, for example, starts at image byte 624 + 128 = 752.
const u8* Player::RoundHeader() const {
  return roundCurrent_ ? image_.data() + kBodyOffset + roundIndex_ * kRoundHeaderSize : nullptr;
}

// Also runs again for the same round after a seek, so all per-round state is rebuilt here from the
// image.
void Player::BeginRound() {
  roundCurrent_ = false;
  roundStarts_++;
  finishedMask_ = 0;
  finishedCount_ = 0;
  retireStep_ = 0;
  for (auto& s : streams_) s = StreamReader();
  if (!loaded_ || roundIndex_ >= GetRoundCount()) {
    if (loaded_) MarkCut();  // the match goes on past the replay's last round
    // With all four marked finished, a caller waiting for the streams to run out is not left
    // waiting on a round that has none.
    finishedMask_ = 0xF;
    finishedCount_ = 4;
    return;
  }
  const u8* body = image_.data() + kBodyOffset;
  // The event area of round r lies below those of the rounds before it (sizes checked on load).
  u32 end = kBodySize;
  // With area sizes of 100 and 60 for rounds 0 and 1, round 2's area ends at 92160 - 160 = 92000.
  for (u32 r = 0; r < roundIndex_; ++r) end -= Get32(body + r * kRoundHeaderSize + Rnd::kEventAreaSize);
  eventAreaEnd_ = end;
  roundCurrent_ = true;
  const u8* rh = RoundHeader();
  for (u32 p = 0; p < 4; ++p) {
    const u32 off = Get32(rh + Rnd::kStreamOffsets + 4 * p);
    const u32 len = Get32(rh + Rnd::kStreamLengths + 4 * p);
    streams_[p] = len != 0 ? StreamReader(body + off, len) : StreamReader();
  }
  retireStep_ = Get32(rh + Rnd::kRetireStep);
  roundSteps_ = 0;
  // Playback can only run forward, so a requested seek starts here, with the streams back at their
  // first byte. Muting now keeps the repeated opening silent too.
  if (seekPending_) {
    seekPending_ = false;
    seekState_ = 1;
    seekPlayed_ = false;
    MuteForSeek(true);
  }
}

void Player::EndRound() {
  // A round ended for a seek is played again; any other end moves on to the next round.
  if (!seekPending_) {
    // The index moves before the check below, so HasMoreRounds asks about the next round: after
    // the last of three, index 2 becomes 3 and none is left.
    if (roundCurrent_) roundIndex_++;
    Manager* m = GetManager();
    if (roundCurrent_ && !HasMoreRounds() && m != nullptr && !m->IsMatchDecided()) MarkCut();
    // The round ended before its seek completed. Without this reset the next round would start
    // muted and still fast-forwarding.
    if (seekState_ != 0) {
      seekState_ = 0;
      ApplySpeed();
      MuteForSeek(false);
    }
  }
  roundCurrent_ = false;
}

u32 Player::GetRoundSeed() const {
  const u8* rh = RoundHeader();
  return rh != nullptr ? Get32(rh + Rnd::kSeed) : 0;
}

u32 Player::GetRoundStepCount() const {
  const u8* rh = RoundHeader();
  if (rh == nullptr) return 0;
  return CountStreamFrames(image_.data() + kBodyOffset + Get32(rh + Rnd::kStreamOffsets), Get32(rh + Rnd::kStreamLengths));
}

// Each call uses up one recorded byte, so call it exactly once per control step: an extra call
// would shift all of that player's later input. The mask makes each player count once in
// finishedCount_.
u8 Player::ReadOperation(u8 player) {
  if (player >= 4 || !roundCurrent_ || (finishedMask_ & (1u << player)) != 0) return 0;
  const u8 v = streams_[player].Next();
  if (streams_[player].IsFinished()) {
    finishedMask_ |= 1u << player;
    finishedCount_++;
    // A player still taking operations past the end of its stream: the stream was cut.
    MarkCut();
    return 0;
  }
  return v;
}

void Player::MarkCut() {
  if (cut_) return;
  cut_ = true;
  gumo::log::Warn("replay: the replay was cut short when it was recorded (its record could not hold the whole "
                  "match); it stops in round %u of the %u it keeps",
                  static_cast<unsigned>(roundIndex_ + (roundCurrent_ ? 1 : 0)), static_cast<unsigned>(GetRoundCount()));
}

// With no replay loaded the count is 0, so the answer is true.
bool Player::AreAllStreamsFinished() const {
  const u32 count = loaded_ ? image_[Hdr::kPlayerCount] : 0;
  return finishedCount_ >= count;
}

void Player::AfterStep(u32 step) {
  CheckRetireStep(step);
  // The order of the tests matters: the counter only rises while a round is current and not all
  // four streams are marked finished. Step 3600 without a byte still passes; step 3601 ends the
  // match.
  if (!roundCurrent_ || finishedCount_ >= 4 || ++roundSteps_ <= kRoundOverrunSteps) return;
  // The round runs on past anything its recording can explain: it ends here, with the replay.
  gumo::log::Warn("replay: round %u ran %u steps without a recorded byte to play; playback ends", roundIndex_, kRoundOverrunSteps);
  // The count of 4 also makes the test above return on later steps, so the warning and the ending
  // happen once.
  finishedMask_ = 0xF;
  finishedCount_ = 4;
  if (Manager* m = GetManager()) {
    m->EndPlay();
    m->SetMatchDecided(true);
  }
}

void Player::CheckRetireStep(u32 step) {
  // 0 means no retirement is due. Comparing with "less than" still catches a step number that
  // jumps past the recorded one, and clearing the field makes Retire run once; a seek reloads it
  // in BeginRound.
  if (retireStep_ == 0 || step < retireStep_) return;
  retireStep_ = 0;
  if (Manager* m = GetManager()) m->Retire();
}

const u8* Player::EventTop() const {
  return roundCurrent_ ? image_.data() + kBodyOffset + eventAreaEnd_ : nullptr;
}

u32 Player::GetMoveCount() const {
  const u8* top = EventTop();
  // The count word holds the marker in its high half and the count in its low half: 0x00070003
  // means three events.
  return top != nullptr ? Get32(top - 4) & 0xFFFF : 0;
}

// Events are stored downwards from the count word: event 0 starts at top - 12, event 1 at top -
// 20. previousFrame must be the frame of the same player's previous event, so read events in order
// and keep one frame per player.
bool Player::GetMove(u32 n, u32 previousFrame, ReplayEvent* out) const {
  if (n >= GetMoveCount()) return false;
  const u8* rec = EventTop() - 4 - 8 * (n + 1);
  *out = DecodeEvent(Get32(rec), Get32(rec + 4), previousFrame);
  return true;
}

// The player sits in the top two bits of the first word, so a caller can pick the right
// previousFrame before calling GetMove. An index out of range also gives 0, the same as player 0.
u32 Player::GetMovePlayer(u32 n) const {
  if (n >= GetMoveCount()) return 0;
  return Get32(EventTop() - 4 - 8 * (n + 1)) >> 30;
}

bool Player::HasRoundEvents() const {
  const u8* top = EventTop();
  return top != nullptr && (Get32(top - 4) >> 16) == kEventMarker;
}

// Only notes the request and halts the manager; the fast-forward begins at the next BeginRound. An
// exactSteps of 0 lets Execute choose the step count. paused_ is kept, so a paused playback stands
// still again after the seek.
void Player::RequestSeek(u32 targetFrame, u32 exactSteps) {
  seekTarget_ = targetFrame < 1 ? 1 : targetFrame;
  seekExact_ = exactSteps;
  seekPending_ = true;
  HoldEffects(false);
  if (Manager* m = GetManager()) {
    m->SetSpeed(0.0f);
    m->FadeOutBgmOnDecision(true);
  }
}

float Player::GetPlaybackSpeed() const { return paused_ ? 0.0f : kSpeeds[speedIndex_ - kMinSpeedIndex]; }

void Player::ApplySpeed() {
  if (Manager* m = GetManager()) m->SetSpeed(GetPlaybackSpeed());
}

void Player::MuteForSeek(bool mute) {
  // Returning when nothing changes means sounds are stopped only on a real unmute, not by the
  // destructor's routine call.
  if (sound_ == nullptr || mute == muted_) return;
  muted_ = mute;
  sound_->SetMuted(mute);
  if (!mute) sound_->StopSeAndVoices();
}

void Player::ChangeSpeed(int delta) {
  int i = speedIndex_ + delta;
  speedIndex_ = i < kMinSpeedIndex ? kMinSpeedIndex : i > kMaxSpeedIndex ? kMaxSpeedIndex : i;
  // During a seek only the index changes, because the seek controls the manager's speed; the new
  // choice takes effect when the seek ends.
  if (seekState_ == 0 && !seekPending_) ApplySpeed();
}

// Safe to repeat in either direction: one pause task at most is held, and releasing without one
// does nothing.
void Player::HoldEffects(bool hold) {
  // Layer 6 (mask 64) holds the match's effects; its update pass stands while held.
  if (hold && pauseTask_ == nullptr) pauseTask_ = gumo::TaskManager::CreatePause(nullptr, 64, 0);
  if (!hold) {
    delete pauseTask_;
    pauseTask_ = nullptr;
  }
}

void Player::TogglePause() {
  paused_ = !paused_;
  HoldEffects(paused_);
  if (seekState_ == 0 && !seekPending_) ApplySpeed();
}

void Player::HandleControls(const PlaybackControls& c, bool pauseMenuShown, bool historyAsksToClose) {
  Manager* m = GetManager();
  if (!loaded_ || m == nullptr || pauseMenuShown || !m->IsPlaying() || seekState_ != 0 || seekPending_) return;
  if (!historyShown_) {
    // History wins over the other controls: if pause is pressed in the same frame, it is ignored.
    if (c.history) {
      HoldEffects(true);
      m->SetSpeed(0.0f);
      historyShown_ = true;
      return;
    }
    if (c.faster) ChangeSpeed(+1);
    if (c.slower) ChangeSpeed(-1);
    if (c.pause) TogglePause();
    ApplySpeed();
  } else if (historyAsksToClose && c.close) {
    historyShown_ = false;
    // A pause made before the history was opened still holds the effects.
    if (!paused_) HoldEffects(false);
    ApplySpeed();
  }
}

// Leaves the manager's speed alone, unlike the close control.
void Player::HideHistory() {
  historyShown_ = false;
  if (!paused_) HoldEffects(false);
}

void Player::Execute() {
  ReplayBase::Execute();
  if (!loaded_) {
    // Nothing to play (the image was refused or never read): back to the scene that led here,
    // asked for once.
    if (!leaving_) {
      leaving_ = true;
      const u32 previous = gumo::SceneSwitcher::GetPreviousScene();
      if (previous != gumo::kSceneNone) gumo::SceneSwitcher::Request(previous);
    }
    return;
  }
  Manager* m = GetManager();
  if (m == nullptr) return;
  if (seekState_ == 1) {
    IMatchPlayer* local = m->GetPlayer(GetLocalPlayerSlot());
    const u32 frame = local != nullptr ? local->GetFrame() : 0;
    // Until the round begun again starts playing, it runs at the normal speed: its opening
    // takes no recorded operations (steps run fast there would only count against the round's
    // step limit), and the manager still shows the finished phase of the play it ended.
    if (!seekPlayed_ && !m->IsPlaying()) {
      m->SetSpeed(1.0f);
      return;
    }
    // From here on, a match that is not playing has ended its round and is no longer waiting to
    // start, so the test above must not apply again.
    seekPlayed_ = true;
    // A finished phase also ends the seek, as the round may stop before the target. Past this test
    // frame is below seekTarget_, so the subtraction below cannot wrap.
    if (frame >= seekTarget_ || m->IsPhaseFinished()) {
      m->SetSpeed(0.0f);
      seekState_ = 2;
      fadeFrames_ = kFadeInFrames;
      return;
    }
    const u32 remaining = seekTarget_ - frame;
    // For target 500 at frame 0 this asks for 440 steps at once, then one per frame over the last
    // 60. A target of 40 goes one step per frame throughout. The cap below keeps an exact count of
    // 30 with 12 frames remaining from overshooting.
    const u32 s = seekExact_ != 0 ? seekExact_ : remaining > 60 ? seekTarget_ - 60 : 1;
    m->SetSpeed(static_cast<float>(s < remaining ? s : remaining));
  } else if (seekState_ == 2) {
    if (fadeFrames_ > 0) fadeFrames_--;
    if (fadeFrames_ == 0) {
      seekState_ = 0;
      ApplySpeed();
      MuteForSeek(false);
    }
  }
}

// Overwrites whatever actions were read; once a stream is finished, the shape gets 0. Taking a
// step here also restarts the overrun count that AfterStep checks.
void Player::OnControlStep(int player, u16* ops) {
  if (!loaded_ || !roundCurrent_ || player < 0 || player >= 4) return;
  *ops = ReadOperation(static_cast<u8>(player));
  roundSteps_ = 0;
}

// The real input is passed in by ownership and destroyed on return, so the viewer's pad cannot
// reach the match.
std::unique_ptr<Input::IActionInput> Player::WrapInput(int, std::unique_ptr<Input::IActionInput>) {
  return std::make_unique<NoInput>();
}

bool IsPlayableGameType(u8 gameType) {
  return gameType != kGameEndless && gameType != kGameChallenge && gameType != kGameLesson;
}

// Reads only single-byte header fields, so either byte order works. The flags stored here are used
// later: ReadHeader consults ownReplayFlag when it chooses the local player's name.
u32 WriteReplayPlaybackSetting(const u8* header, u8 listFlag, u8 ownFlag) {
  if (header == nullptr || !IsPlayableGameType(header[Hdr::kGameType])) return gumo::kSceneNone;
  GameSettingRecord g = *GetGameSetting();
  g.rule = header[Hdr::kRule];
  g.playerCount = header[Hdr::kPlayerCount];
  g.playKind = kPlayReplay;
  g.replayListFlag = listFlag;
  g.ownReplayFlag = ownFlag;
  SetGameSetting(g);
  return header[Hdr::kPlayerCount] < 3 ? gumo::kSceneBattle2P : gumo::kSceneBattle8P;
}

}  // namespace Gumo::Replay
