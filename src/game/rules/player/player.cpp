/*
 * Runs one participant of a match and answers the calls its field makes back to it. A step
 * refreshes input, counts a frame, lets the CPU and hint searches work, and moves a state machine
 * that updates the field and follows it to a win or a loss. Pending garbage sits in up to two
 * gauges, split by the player it came from; offsetting and falling draw on them in shares,
 * starting from a rotating source. The frame count drives the target points, while free cells and
 * gauge totals drive the danger test, so the field is updated before the reaction.
 */
#include "src/game/rules/player/player.h"

#include <algorithm>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/net_play.h"
#include "src/game/match/replay_hook.h"
#include "src/game/main/tutorial.h"
#include "src/game/rules/player/fire.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/system/input/input.h"

namespace Gumo::Player {
namespace {
// Factors in 256ths, indexed by the number of intervals passed since the margin time: 192 keeps
// three quarters of the starting target points, the last entry, 2, keeps 1/128.
constexpr u16 kMarginFactor[27] = {192, 192, 128, 128, 96, 96, 64, 64, 48, 48, 32, 32, 24, 16,
                                   16,  16,  12,  8,   8,  8,  6,  6,  4,  4,  3,  3,  2};
}

GumoPlayerBase::GumoPlayerBase(GameMode::Base* mode, int index, int teamNumber, i32 character)
    : mode_(mode), index_(static_cast<u8>(index)), character_(character) {
  // Without a team number the player stands alone under its own index. Team 1 becomes 4 and team 2
  // becomes 5, clear of the indices 0 to 3.
  team_ = static_cast<u8>(teamNumber == 0 ? index : teamNumber + 3);
  if (Manager* m = GetManager()) {
    displaySlot_ = m->GetDisplaySlot(index);
    rules_ = m->GetRuleBlock();
  }
  targetPoints_ = rules_.targetPoints;
  nextShiftFrames_ = GetGameSetting()->rule == 1 ? 7 : 10;
}

GumoPlayerBase::~GumoPlayerBase() {
  incoming_.clear();
  think_.reset();
  // RefreshEntertainment hands the hint search a raw pointer to the field, so the search goes
  // before the field does.
  hints_.reset();
  operate_.reset();  // the controller's pieces may stand in the field grid
  field_.reset();
}

void GumoPlayerBase::SetField(std::unique_ptr<Field::GumoFieldBase> field) { field_ = std::move(field); }
void GumoPlayerBase::SetOperate(std::unique_ptr<Operate::GumoOperateBase> op) { operate_ = std::move(op); }

void GumoPlayerBase::SetOjamaGauge(int i, std::unique_ptr<OjamaGauge::GumoOjamaGaugeBase> gauge) {
  if (i == 0 || i == 1) gauges_[i] = std::move(gauge);
}

// A negative index stands for the gauge in use now. Other values outside 0 and 1 give null, as
// does an empty slot, so callers test the result.
OjamaGauge::GumoOjamaGaugeBase* GumoPlayerBase::GetOjamaGaugeAt(int i) const {
  if (i < 0) i = currentGauge_;
  return (i == 0 || i == 1) ? gauges_[i].get() : nullptr;
}

int GumoPlayerBase::MatchPlayerCount() const {
  Manager* m = GetManager();
  return m != nullptr ? m->GetPlayerCount() : 1;
}

u16 GumoPlayerBase::DrawRandom(u16 n) {
  // The generator works on a copy of the state, which must be stored back: each draw moves this
  // player's sequence on by one, and an added or dropped draw changes the numbers that follow.
  Random r{random_};
  const u16 v = r.Rand(n);
  random_ = r.state;
  return v;
}

// ===================================================================== life

void GumoPlayerBase::InitPlayer() {
  const u16* table = mode_ != nullptr ? mode_->GetChainPowerTable(this) : ClassicChainPowerTable();
  // Powers are kept times 32, the scale GetChainPowerOf also uses for its extra steps. The finer
  // scale keeps small powers alive in ApplyPowerPercent's integer division: power 1 is stored as
  // 32, and 50 percent of it is 16 rather than 0.
  for (int i = 0; i < 24; ++i) chainPower_[i] = static_cast<u32>(table[i]) * 32;
  if (next_ != nullptr) {
    if (mode_ != nullptr) next_->SetShapeTable(mode_->GetShapeTable(this));
    // The first pairs do not depend on the player's handicap colours.
    const u8 saved = next_->GetColourCount();
    if (next_->GetColorBuf() != nullptr) next_->SetColourCount(next_->GetColorBuf()->GetBaseCount());
    next_->Reset();
    next_->SetColourCount(saved);
  }
  NotifyTutorialPhase(1);
}

// Works from state 0 alone, so a second call during the round does not begin another turn.
void GumoPlayerBase::Start() {
  if (state_ != 0) return;
  if (field_ != nullptr) {
    field_->Start();
    // Play starts with the first turn of the pair controller.
    if (!field_->IsControllerMode() && !field_->IsResolveMode()) field_->StartTurn(true);
  }
  state_ = 1;
}

// Sets the player up from one handicap row. With apply false the colour count, garbage and speed
// level still change, but the chain powers stay as they are and nobody is handed to the CPU.
void GumoPlayerBase::ApplyHandicap(int row, bool apply) {
  if (mode_ == nullptr) return;
  const HandicapRow& h = mode_->GetHandicapRow(row);
  if (next_ != nullptr) next_->SetColourCount(h.colourCount);
  const u32 type = GetGameSetting()->gameType;
  if (type != 2 && type != 5 && gauges_[0] != nullptr) {
    // The handicap garbage replaces what the first gauge held, so applying a row again does not
    // pile it up. It is booked under the player's own index as source.
    gauges_[0]->Clear();
    gauges_[0]->AddConfirmed(index_, h.garbage);
  }
  if (apply) ApplyPowerPercent(h.powerPercent);
  if (field_ != nullptr) field_->ApplyHandicapLevel(h.speedLevel);
  // A person marked for auto play is played by the CPU for the round (not in replay playback).
  const PlayerSettingRecord* rec = GetPlayerSetting(index_);
  if (apply && rec != nullptr && (rec->strength & kStrengthAutoPlay) != 0 && !IsCpu() &&
      GetGameSetting()->playKind != kPlayReplay)
    mode_->SwitchToCpu(this);
}

// Changes the set-up record only. The player is handed to the CPU when ApplyHandicap next runs
// with apply set and finds the mark.
void GumoPlayerBase::SetAutoPlay(bool on) {
  const PlayerSettingRecord* rec = GetPlayerSetting(index_);
  if (rec == nullptr) return;
  PlayerSettingRecord r = *rec;
  r.strength = static_cast<u16>(on ? (r.strength | kStrengthAutoPlay) : (r.strength & ~kStrengthAutoPlay));
  SetPlayerSetting(index_, r);
}

// Scales the table in place, so percentages compound until InitPlayer rebuilds it: an entry of 320
// becomes 160 after 50 percent and 80 after a second 50. powerPercent_ holds just the latest
// value. Under rule kind 1 the handicap has no effect, as 100 is used instead.
void GumoPlayerBase::ApplyPowerPercent(u32 percent) {
  if (GetRuleKind() == 1) percent = 100;
  for (u32& e : chainPower_) e = e * percent / 100;
  powerPercent_ = percent;
}

// Not symmetrical: switching off also clears the minimum-chain flag, and switching on again does
// not bring that flag back.
void GumoPlayerBase::SetRuleFlag(bool on) {
  if (on) {
    rules_.flags |= kRuleOffset;
  } else {
    rules_.flags &= ~static_cast<u32>(kRuleOffset | kRuleMinChainAttack);
  }
}

// The table ends at index 23; longer chains add a fixed step for each link beyond it. With a step
// of 10, chain 25 gives the last entry plus 10 * 2 * 32 = 640. The step is not scaled by the
// handicap percentage.
u32 GumoPlayerBase::GetChainPowerOf(u32 chain) const {
  const u32 extra = chain > 23 ? chain - 23 : 0;
  return chainPower_[std::min<u32>(chain, 23)] + static_cast<u32>(chainPowerStep_) * extra * 32;
}

// The target points depend on the frame, so a frame set from outside must refresh them at once
// while the match is being played.
void GumoPlayerBase::SetFrame(u32 f) {
  frame_ = f;
  Manager* m = GetManager();
  if (m != nullptr && m->IsPlaying()) UpdateTargetPoints();
}

u16 GumoPlayerBase::GetMarginFactor(u32 n) { return kMarginFactor[std::min<u32>(n, 26)]; }

// Lowers the target points as the round drags on. With 70 points, a margin of 96 seconds and the
// 16-second interval, frame 6720 is 112 seconds: n is 1, the factor 192, and 70 * 192 / 256 gives
// 52. With the 8-second interval n is 2 and the result 35. The first cut comes at the margin time
// itself, where n is 0. A negative margin switches the lowering off, and the result never falls
// below 1.
void GumoPlayerBase::UpdateTargetPoints() {
  const float seconds = static_cast<float>(frame_) / 60.0f;
  const i16 margin = static_cast<i16>(rules_.marginTime);
  if (static_cast<float>(margin) > seconds || margin < 0) {
    targetPoints_ = rules_.targetPoints;
    return;
  }
  const float interval = rules_.Has(kRuleClassicMarker) ? 16.0f : 8.0f;
  u32 n = static_cast<u32>((seconds - static_cast<float>(margin)) / interval);
  if (n > 26) n = 26;
  const u32 t = (static_cast<u32>(rules_.targetPoints) * GetMarginFactor(n)) >> 8;
  targetPoints_ = static_cast<u16>(t < 1 ? 1 : t);
}

// Only matches set up for four players adjust the value, and then only under rule kind 1, by the
// number still living. From 70 points, two living players give 46, four give 93, and three leave
// it at 70. The stored value is not changed, so the factor never compounds.
uint32_t GumoPlayerBase::GetTargetPoints() const {
  if (GetGameSetting()->playerCount != 4) return targetPoints_;
  u32 t = targetPoints_;
  if (GetRuleKind() == 1) {
    Manager* m = GetManager();
    const int living = m != nullptr ? m->CountLivingPlayers() : 0;
    if (living == 2) t = t * 8 / 12;
    if (living == 4) t = t * 16 / 12;
  }
  return t == 0 ? 1 : t;
}

uint32_t GumoPlayerBase::GetFieldSpeedLevel() const { return field_ != nullptr ? field_->GetSpeedLevel() : 0; }
uint32_t GumoPlayerBase::GetGameType() const { return GetGameSetting()->gameType; }
uint32_t GumoPlayerBase::GetRuleKind() const {
  Manager* m = GetManager();
  return m != nullptr ? m->GetRuleKind() : GetGameSetting()->rule;
}
uint32_t GumoPlayerBase::GetPlayerCount() const { return static_cast<u32>(MatchPlayerCount()); }
bool GumoPlayerBase::IsLocalPlayerSlot() const { return index_ == GetLocalPlayerSlot(); }

// The input player of a person whose pad may shake now, else -1.
int GumoPlayerBase::VibrationPad() const {
  if (IsCpu() || input_ == nullptr) return -1;
  if ((*GetGameSaveOptions() & kOptionVibration) == 0) return -1;
  const GameSettingRecord* g = GetGameSetting();
  if (g->gameType == kGameLesson || g->playKind == kPlayReplay) return -1;
  // In an online match only the player in this machine's own slot may shake a pad.
  if (IsOnline() && !IsLocalPlayerSlot()) return -1;
  return input_->PadPlayer();
}

void GumoPlayerBase::Vibrate(uint32_t frames) {
  const int pad = VibrationPad();
  if (pad >= 0) gumo::StartPadVibration(pad, static_cast<uint16_t>(frames));
}

void GumoPlayerBase::RefreshPlayerBytes() {
  if (field_ == nullptr) return;
  Manager* m = GetManager();
  // Each byte tells the field which gauge the player of that index is using; empty slots count as
  // gauge 0.
  for (int i = 0; i < Field::GumoFieldBase::kPlayerBytes; ++i) {
    auto* p = m != nullptr && i < Manager::kMaxPlayers ? static_cast<GumoPlayerBase*>(m->GetPlayer(i)) : nullptr;
    field_->SetPlayerByte(i, p != nullptr ? p->GetCurrentGauge() : 0);
  }
}

void GumoPlayerBase::VibrateEx(uint32_t motor, uint32_t frames, uint8_t level) {
  const int pad = VibrationPad();
  if (pad >= 0 && motor <= 1) gumo::SetPadVibration(pad, static_cast<int>(motor), static_cast<uint16_t>(frames), level);
}

bool GumoPlayerBase::Step() {
  // Cleared here so that it speaks of this step alone; UpdateState or OnStepHeld sets it again
  // when the step has to wait. The net exchange comes last and so sees the player after its
  // update.
  waitingRemote_ = 0;
  if (field_ != nullptr) field_->UpdateSpeed();
  UpdateState();
  if (NetPlay* np = GetNetPlay()) np->StepPlayerExchange(index_);
  return false;
}

// Takes back the frame UpdateState counted when the step turns out to be held: 100 became 101 and
// returns to 100. Clearing frameStepped_ keeps a second call in the same step from taking another
// frame away.
void GumoPlayerBase::OnStepHeld() {
  if (frameStepped_ != 0 && frame_ > 0) --frame_;
  frameStepped_ = 0;
  waitingRemote_ = 1;
}

void GumoPlayerBase::CheckStall() {
  NetPlay* np = GetNetPlay();
  if (np == nullptr || waitingRemote_ == 0) {
    stallSteps_ = 0;
    return;
  }
  // Counted in the slower side's frames: a peer that runs slower than this one is no stall.
  if (!np->WaitStepCounts(index_)) return;
  // Equality makes the declaration happen once per stall. Steps that WaitStepCounts rejects
  // neither add to the count nor reset it; a step without waiting sets it back to 0.
  if (++stallSteps_ == kStallSteps) np->DeclareConnectionLost();
}

bool GumoPlayerBase::IsOnline() const { return IsNetPlayRunning(); }

bool GumoPlayerBase::IsOnlineChainEndRule() const {
  return IsNetPlayGumo2Rule() || IsNetPlayFeverRule() || IsPlayingOnlineReplay();
}

// Only a player controlled by another peer can be short of an operation; everybody else may step
// at once.
bool GumoPlayerBase::CanStepOnline() const {
  const NetPlay* np = GetNetPlay();
  return np == nullptr || !np->IsRemotelyControlled(index_) || np->HasOperation(index_);
}

bool GumoPlayerBase::WaitFrameLead(uint32_t n) {
  Manager* m = GetManager();
  return GetNetPlay() == nullptr || m == nullptr || m->IsWithinFrameLead(index_, n, false);
}

bool GumoPlayerBase::WaitFrameLeadEx(uint32_t cap, uint32_t frames) {
  Manager* m = GetManager();
  return GetNetPlay() == nullptr || m == nullptr || m->IsWithinFrameLeadEx(index_, cap, frames, false);
}

// Net play: a player run here tells the other peers of its field's step (kind 1: the field
// stopped, 0: knocked out); a player run elsewhere takes its peer's knock-out step, and dies when
// stopped once it has reached the retire frame.
bool GumoPlayerBase::SendFieldStep(uint32_t kind) {
  NetPlay* np = GetNetPlay();
  if (np == nullptr) return true;
  if (np->IsLocallyControlled(index_)) return np->SendFieldStep(index_, frame_, static_cast<u8>(kind));
  if (kind == 0) return np->ReceiveFieldStep(index_, false);
  Manager* m = GetManager();
  // A field that is not in its resolve cycle gets its answer at once; one still resolving is held
  // until this player's frame reaches the retire frame.
  return field_ == nullptr || !field_->IsResolveMode() || m == nullptr || frame_ >= m->GetRetireFrame();
}

bool GumoPlayerBase::ConfirmFinish() {
  NetPlay* np = GetNetPlay();
  if (np == nullptr || !np->IsLocallyControlled(index_)) return true;
  return np->SendPlayerFinished(index_, frame_);
}

// Input is refreshed before the tests for activity and lock-step, so it goes on while the player
// stands still. State 0 has not started, 1 plays, 2 to 5 lead a winner through finishing the
// field, waiting and the victory voice, and 6 counts out a loss into 7, which just keeps the field
// updating.
void GumoPlayerBase::UpdateState() {
  if (input_ != nullptr) input_->Update();
  if (!IsActive()) return;
  Manager* m = GetManager();
  // Must come before the early return below: a step that counted no frame then leaves nothing for
  // OnStepHeld to take back.
  frameStepped_ = 0;
  if (m != nullptr && GetNetPlay() != nullptr && !m->MayStepInLockStep(index_)) {
    waitingRemote_ = 1;  // another player has not reached this frame yet
    return;
  }
  if (state_ >= 1) {
    frame_++;
    frameStepped_ = 1;
    const PlayerSettingRecord* rec = GetPlayerSetting(index_);
    if (rec != nullptr && rec->IsCpu()) inputFrame_ = frame_;
    if (m != nullptr && m->IsPlaying()) UpdateTargetPoints();
  }
  // The searches run before the field, so a decision completed now can be picked up by
  // IsThinkerReady when the field asks later in this step.
  if (think_ != nullptr) think_->Think();
  if (hints_ != nullptr) hints_->StepHintSearch();
  const i32 kind = GetGameSetting()->challengeKind;
  // Challenge kinds 0 to 2 end with SetWon and a wait for the player's voice; other kinds end with
  // Win and a wait for all players.
  const bool timedChallenge = kind >= 0 && kind <= 2;
  switch (state_) {
    case 0:
      break;
    case 1:
      StepPlaying();
      break;
    case 2:
      field_->Update();
      // A held step must not change the state, or the round would move on during a step that does
      // not count. The break skips the transition, while the shared work after the switch still
      // runs.
      if (StepHeld()) break;
      // Remembers whether an attack is under way. If none is, the round check can be forced now;
      // otherwise state 3 forces it when the attack ends.
      fieldBusy_ = field_->IsAttackStarted() ? 1 : 0;
      if (fieldBusy_ == 0 && m != nullptr) m->ForceRoundCheck();
      state_ = 3;
      break;
    case 3:
      field_->Update();
      if (StepHeld()) break;
      if (fieldBusy_ != 0 && !field_->IsAttackStarted()) {
        if (m != nullptr) m->ForceRoundCheck();
        fieldBusy_ = 0;
      }
      if (IsFieldIdle()) {
        if (m != nullptr) m->SetPlayerReaction(index_, 4);
        // Still set only when the field is idle although its attack counts as started; the owed
        // round check is made here, before the state that would make it is left.
        if (fieldBusy_ != 0) {
          fieldBusy_ = 0;
          if (m != nullptr) m->ForceRoundCheck();
        }
        if (timedChallenge) {
          field_->SetWon();
        } else {
          field_->Win();
        }
        state_ = 4;
      }
      break;
    case 4:
      if (m != nullptr) m->SetPlayerReaction(index_, 4);
      field_->Update();
      if (StepHeld()) break;
      if (!timedChallenge) {
        if (m == nullptr || m->AreAllPlayersReady()) {
          Gumo::PlayPlayerVoice(index_, 32, 0, true);
          state_ = 5;
        }
      } else {
        // While the voice is heard the counter is armed once with 15. After it falls silent each
        // step takes one off, and the 15th quiet step reaches 0 and plays the victory voice in
        // that same step. If no voice was heard and the counter is already 0, the victory voice
        // starts at once.
        if (IsPlayerVoiceBusy(0)) {
          if (voiceWaitArmed_ == 0) {
            voiceWaitArmed_ = 1;
            stateCounter_ = 15;
          }
        } else if (voiceWaitArmed_ != 0 && stateCounter_ != 0) {
          stateCounter_--;
        }
        if (stateCounter_ == 0) {
          Gumo::PlayPlayerVoice(index_, 32, 0, true);
          state_ = 5;
        }
      }
      break;
    case 5:
      field_->Update();
      if (m != nullptr) m->SetPlayerReaction(index_, 4);
      break;
    case 6:
      field_->Update();
      if (StepHeld()) break;
      // OnLose set the counter to 0, so the loss lasts 60 steps, one second at the 60 frames per
      // second the margin time reckons with.
      if (++stateCounter_ >= 60) state_ = 7;
      break;
    default:
      field_->Update();
      break;
  }
  // From here on the work is common to all states and follows the field's update, so the free-cell
  // count reflects this step's field.
  StepIncoming();
  StepReserved();
  if (next_ != nullptr) next_->UpdateSlide();
  for (auto& g : gauges_)
    if (g != nullptr) g->Update();
  if (field_ != nullptr) {
    const u32 rows = field_->GetRowCount(), cols = field_->GetColumnCount();
    u32 used = 0;
    // The outermost columns, 0 and the last, are left out, and so are three rows of the total.
    // With 16 rows and 8 columns that is 13 * 6 = 78 cells, and 30 objects leave 48 free. More
    // objects than cells count as none free, as the unsigned difference would wrap.
    for (int x = 1; x <= static_cast<int>(cols) - 2; ++x) used += field_->GetColumnObjectCount(x);
    const u32 total = (rows - 3) * (cols - 2);
    freeCells_ = used > total ? 0 : total - used;
  }
  // Comes last because the danger test inside it reads freeCells_.
  UpdateReaction();
}

void GumoPlayerBase::StepPlaying() {
  if (field_->Update()) OnLose();
}

void GumoPlayerBase::OnLose() {
  Gumo::PlayPlayerVoice(index_, 33, 0, true);
  field_->PlayLose();
  state_ = 6;
  stateCounter_ = 0;
}

void GumoPlayerBase::StepIncoming() {
  for (std::size_t i = 0; i < incoming_.size(); ++i) {
    // The index and the plain pointer stay valid even if Execute adds an attack and the vector
    // moves its storage. Finished attacks are removed only after the loop, so no index shifts
    // during it.
    Fire::Obj* a = incoming_[i].get();
    if (!a->IsFinished()) a->Execute();
  }
  incoming_.erase(std::remove_if(incoming_.begin(), incoming_.end(), [](const auto& a) { return a->IsFinished(); }),
                  incoming_.end());
}

// With a field present the attack becomes part of the field's own work; the player's list serves
// only a player without a field, and StepIncoming runs it.
void GumoPlayerBase::AddIncomingAttack(std::unique_ptr<Fire::Obj> attack) {
  if (field_ != nullptr) {
    field_->AddAttackWork(std::move(attack));
  } else {
    incoming_.push_back(std::move(attack));
  }
}

// Stores the frame on which the garbage is due: reserved at frame 600 with a delay of 120, it is
// released by the first step whose frame is 720 or later.
void GumoPlayerBase::ReserveGarbage(u32 amount, u32 delay) { reserved_.push_back({frame_ + delay, amount}); }

void GumoPlayerBase::StepReserved() {
  for (std::size_t i = 0; i < reserved_.size();) {
    if (frame_ < reserved_[i].due) {
      ++i;
      continue;
    }
    if (OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1)) {
      // The released amount replaces the content of the gauge in use instead of adding to it.
      // Without a gauge the reservation is simply dropped.
      g->Clear();
      g->AddConfirmed(index_, reserved_[i].amount);
    }
    // The next entry slides into position i, so i must not advance here.
    reserved_.erase(reserved_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool GumoPlayerBase::IsOut() const { return field_ != nullptr && field_->IsOut(); }
bool GumoPlayerBase::IsOutSettled() const {
  if (field_ == nullptr) return false;
  // A field blown out by the opponent's chain ends its spin as "playing" with neither its turn nor
  // its resolve cycle running, and nothing restarts it: it has settled as out, or the round that
  // decided it would wait for it for ever.
  return field_->IsDone() || (field_->WasBlownOut() && field_->GetState() == Field::kPlaying);
}
bool GumoPlayerBase::IsWinSettled() const { return field_ != nullptr && field_->IsWon(); }
bool GumoPlayerBase::IsDeathPending() const { return field_ != nullptr && field_->IsDeathPending(); }
bool GumoPlayerBase::IsKnockedOut() const { return field_ != nullptr && field_->IsKnockedOut(); }
bool GumoPlayerBase::IsDone() const { return field_ != nullptr && field_->IsDone(); }
bool GumoPlayerBase::IsAttackStarted() const { return field_ != nullptr && field_->IsAttackStarted(); }
bool GumoPlayerBase::IsFieldIdle() const { return field_ != nullptr && !field_->IsPaused() && !field_->IsResolveMode(); }

// A field already finishing, or one whose death is pending, is left alone, so a late win cannot
// overrule a death that has been requested.
void GumoPlayerBase::SetWinner() {
  if (field_ == nullptr || field_->IsFinishing() || field_->IsDeathPending()) return;
  field_->RequestFinish();
  state_ = 2;
}

void GumoPlayerBase::StopField() {
  if (field_ != nullptr) field_->RequestDeath();
}
void GumoPlayerBase::LoseByAttack() {
  if (field_ != nullptr) field_->LoseByAttack();
}
void GumoPlayerBase::PauseField() {
  if (field_ != nullptr) field_->SetPaused(true);
}

void GumoPlayerBase::SetLessonCleared() {
  NotifyLessonCleared(index_);
  PauseField();
}

void GumoPlayerBase::SetLessonFailed() {
  NotifyLessonFailed(index_);
  PauseField();
}

u32 GumoPlayerBase::GetScoreValue() const { return score_ != nullptr ? score_->GetScore() : 0; }

u32 GumoPlayerBase::GetBgmVariant() const {
  if (GetGameSetting()->gameType == 1) return 0;
  Manager* m = GetManager();
  return (m != nullptr && m->IsPlaying() && (dangerBySpace_ != 0 || dangerByGarbage_ != 0)) ? 2 : 0;
}

// Collects the field's figures into numbered slots whose order is the layout readers rely on. The
// longest chain and the most erased in one link appear twice, as named values and again in totals
// 0 and 7. Without a field the record keeps its initial values.
RoundFieldStats GumoPlayerBase::GetRoundStats() const {
  RoundFieldStats s;
  if (field_ == nullptr) return s;
  s.maxChain = field_->GetMaxChain();
  s.allClears = field_->GetAllClearCount();
  s.mostInOneLink = field_->GetMostInOneLink();
  s.counters[0] = field_->GetTotalErased();
  for (int i = 0; i < 5; ++i) s.counters[1 + i] = field_->GetChainStats()[i];
  s.counters[6] = field_->GetAllClearStat();
  for (int i = 0; i < 3; ++i) s.counters[7 + i] = field_->GetColourEraseStats()[i];
  s.totals[0] = field_->GetMaxChain();
  s.totals[1] = field_->GetMinChainReached();
  for (int i = 0; i < 5; ++i) s.totals[2 + i] = field_->GetContinuationStats()[i];
  s.totals[7] = field_->GetMostInOneLink();
  return s;
}

// ===================================================================== reaction and danger

void GumoPlayerBase::UpdateReaction() {
  // The order of the tests is a ranking: a finished field gives 1, one settled as out 2, one dying
  // or in danger 3. Otherwise, in a match of two, the player shows 1 while the opponent's last
  // known reaction is 2 or more. IsInDanger is reached only when the tests before it fail, so its
  // counters rest once the player is out.
  Manager* m = GetManager();
  if (m == nullptr || !m->IsPlaying() || GetGameSetting()->gameType == 6) {
    reaction_ = 0;
    return;
  }
  if (IsFinished()) {
    reaction_ = 1;
  } else if (IsOutSettled()) {
    reaction_ = 2;
  } else if (IsOut() || IsKnockedOut() || IsInDanger()) {
    reaction_ = 3;
  } else {
    reaction_ = 0;
    if (m->GetPlayerCount() == 2) {
      auto* o = static_cast<GumoPlayerBase*>(m->GetPlayer(1 - index_));
      if (o != nullptr && o->GetReaction() >= 2) reaction_ = 1;
    }
  }
}

// The pending garbage of the current gauge, less what a predicted chain would send back.
u32 GumoPlayerBase::PendingForDanger() const {
  // A predicted chain is credited against the garbage: 20 pending with a predicted attack of 12
  // counts as 8, and an attack of 30 leaves 0 rather than wrapping below it.
  const OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1);
  const u32 p = g != nullptr ? g->GetTotal() : 0;
  if (field_->GetPredictedChain() == 0) return p;
  const u32 attack = field_->GetPredictedAttack();
  return attack >= p ? 0 : p - attack;
}

// Two limits keep the flag from flickering. With six columns it comes on below 24 free cells,
// after the pending garbage is taken off, and goes off only above 36. The difference is signed
// because more garbage may wait than there are free cells. Fields narrower than six columns are
// not judged.
void GumoPlayerBase::UpdateDangerBySpace() {
  const int c = static_cast<int>(field_->GetColumnCount()) - 2;
  if (c < 6) return;
  const i32 f = static_cast<i32>(freeCells_) - static_cast<i32>(dangerPending_);
  if (dangerBySpace_ != 0) {
    if (f > 6 * c) dangerBySpace_ = 0;
  } else if (f < 4 * c) {
    dangerBySpace_ = 1;
  }
}

// Judges the room left above the garbage. With 16 rows and six columns visible is 72, low 36 and
// high 48. If the top garbage row is 5, s starts at (16 - 5 - 1) * 6 = 60; 10 pending and 14 in
// play bring it to 36, which raises the flag. Pending garbage of at least two full rows that also
// fills all the free cells raises it as well.
void GumoPlayerBase::UpdateDanger() {
  const i32 c = static_cast<i32>(field_->GetColumnCount()) - 2;
  const i32 rows = static_cast<i32>(field_->GetRowCount());
  const i32 visible = (rows - 4) * c;
  const i32 low = visible / 2, high = visible * 8 / 12;
  const i32 p = static_cast<i32>(dangerPending_);
  const i32 s = (rows - field_->GetGarbageTopRow() - 1) * c - p - static_cast<i32>(field_->GetGarbageInPlay());
  const i32 free = static_cast<i32>(freeCells_);
  if (dangerByGarbage_ == 0) {
    if (s <= low || (p >= 2 * c && p >= free)) {
      dangerByGarbage_ = 1;
      dangerHold_ = 0;
    }
  } else if (free - c <= 0 || p < free - c) {
    // Leaving danger takes more than 60 quiet calls as well as s at high or above. A low s does
    // not reset the count, so the flag may drop as soon as the room returns.
    dangerHold_++;
    if (dangerHold_ > 60 && s >= high) dangerByGarbage_ = 0;
  } else {
    dangerHold_ = 0;
  }
}

// Runs only while IsInDanger finds danger, and sets flags without taking them back. A count that
// jumps straight to 42 leaves the flag for 30 as it was.
void GumoPlayerBase::UpdateGarbageCountFlags() {
  const u32 n = field_->GetGarbageInPlay();
  if (n >= 42) {
    garbage42_ = 1;
  } else if (n >= 30) {
    garbage30_ = 1;
  }
}

// Not a plain query: a call moves the hold counter and may count a new danger, so extra calls in a
// step would shorten the 60-call hold. dangerPending_ has to be set first, since both tests read
// it. dangerCount_ grows only on the change from calm to danger.
bool GumoPlayerBase::IsInDanger() {
  if (field_ == nullptr) return false;
  dangerPending_ = PendingForDanger();  // nothing below changes the gauges
  UpdateDangerBySpace();
  UpdateDanger();
  const bool danger = dangerBySpace_ != 0 || dangerByGarbage_ != 0;
  if (danger) {
    if (inDanger_ == 0) dangerCount_++;
    UpdateGarbageCountFlags();
    inDanger_ = 1;
  } else {
    inDanger_ = 0;
  }
  return danger;
}

// ===================================================================== garbage routing

void GumoPlayerBase::HoldGarbageAt(int i) {
  // The hold is set in the receiver's gauges under this player's index, so garbage from other
  // senders there is not affected.
  if (Manager* m = GetManager())
    if (auto* p = static_cast<GumoPlayerBase*>(m->GetPlayer(i))) p->SetSourceHold(index_, true);
}

void GumoPlayerBase::FreeGarbageAt(int i) {
  if (Manager* m = GetManager())
    if (auto* p = static_cast<GumoPlayerBase*>(m->GetPlayer(i))) p->SetSourceHold(index_, false);
}

void GumoPlayerBase::FreeGarbageAll() {
  Manager* m = GetManager();
  if (m == nullptr) return;
  for (int i = 0; i < Manager::kMaxPlayers; ++i) {
    // A receiver already told of the chain's end has had this source released by NoteChainEnd.
    if (IsChainEndNoted(i)) continue;
    if (auto* p = static_cast<GumoPlayerBase*>(m->GetPlayer(i))) p->SetSourceHold(index_, false);
  }
}

void GumoPlayerBase::SetSourceHold(int source, bool hold) {
  for (auto& g : gauges_)
    if (g != nullptr) g->SetHold(source, hold);
}

namespace {
GumoPlayerBase* MatchPlayerAt(int i) {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<GumoPlayerBase*>(m->GetPlayer(i)) : nullptr;
}

// The two players of an end-of-chain task, looked up afresh at every run: either may leave the
// match while the task waits.
class EndChainLink final : public Field::EndChainTask::Link {
 public:
  EndChainLink(int attacker, int receiver) : attacker_(attacker), receiver_(receiver) {}
  bool ReceiverFrame(uint32_t* frame) override {
    GumoPlayerBase* r = MatchPlayerAt(receiver_);
    if (MatchPlayerAt(attacker_) == nullptr || r == nullptr) return false;
    *frame = r->GetFrame();
    return true;
  }
  void Notify(uint32_t frame) override {
    GumoPlayerBase* a = MatchPlayerAt(attacker_);
    GumoPlayerBase* r = MatchPlayerAt(receiver_);
    // The noted mark makes the notice a single event for each pair of attacker and receiver, even
    // if several tasks for the same pair are waiting.
    if (a == nullptr || r == nullptr || a->IsChainEndNoted(receiver_)) return;
    r->NoteChainEnd(attacker_, frame);
    a->SetChainEndNoted(receiver_, true);
  }

 private:
  int attacker_;
  int receiver_;
};
}  // namespace

void GumoPlayerBase::SendEndChainAll(u32 frame) {
  for (int i = 0; i < Manager::kMaxPlayers; ++i) SendEndChain(i, frame);
}

void GumoPlayerBase::SendEndChain(int i, u32 frame) {
  GumoPlayerBase* r = MatchPlayerAt(i);
  if (r == nullptr || r->GetField() == nullptr) return;
  // The task is kept by the receiver's field and carries player indices instead of pointers, with
  // the frame given by the sender.
  r->GetField()->AddEndChainTask(
      std::make_unique<Field::EndChainTask>(std::make_unique<EndChainLink>(index_, i), frame));
}

// Gives the source its time base in both gauges first and only then lifts the hold, so the garbage
// is not free while it still carries an old base.
void GumoPlayerBase::NoteChainEnd(int attacker, u32 frame) {
  for (auto& g : gauges_)
    if (g != nullptr) g->SetTimerBase(attacker, frame);
  SetSourceHold(attacker, false);
}

// Here a negative gauge means the sum of both, unlike GetOjamaGaugeAt, where it means the one in
// use.
u32 GumoPlayerBase::GetPendingFrom(int source, int gauge) const {
  if (gauge < 0) {
    u32 t = 0;
    for (const auto& g : gauges_)
      if (g != nullptr) t += g->GetSourceTotal(source);
    return t;
  }
  const OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(gauge);
  return g != nullptr ? g->GetSourceTotal(source) : 0;
}

u32 GumoPlayerBase::GetPendingOjama() const {
  u32 t = 0;
  for (const auto& g : gauges_)
    if (g != nullptr) t += g->GetTotal();
  return t;
}

u32 GumoPlayerBase::GetReadyFrom(int source) const {
  const OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1);
  return g != nullptr ? g->GetSourceReady(source) : 0;
}

u32 GumoPlayerBase::GetReadyTotal() const {
  const OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1);
  return g != nullptr ? g->GetTotalReady() : 0;
}

u32 GumoPlayerBase::GetReadyBoth() const {
  u32 t = 0;
  for (const auto& g : gauges_)
    if (g != nullptr) t += g->GetTotalReady();
  return t;
}

void GumoPlayerBase::RecalcGauges(int source) {
  for (int i = 0; i < 2; ++i)
    if (gauges_[i] != nullptr) gauges_[i]->UpdateSums(source, i == currentGauge_);
}

// Cancels pending garbage in even shares. Offsetting 10 against sources holding 2, 5 and 9 starts
// with a share of 3: it takes 2, 3 and 3 and leaves 2 to do. Two sources remain, the share is 1,
// and one from each finishes it. The amount is first cut to what is pending in both gauges, and
// that cut amount is returned.
u32 GumoPlayerBase::OffsetGarbage(u32 amount) {
  const u32 pending = GetPendingOjama();
  if (amount == 0 || pending == 0) return 0;
  amount = std::min(amount, pending);
  i64 remaining = amount;
  int g = currentGauge_;
  const int count = std::max(1, MatchPlayerCount());
  while (remaining > 0) {
    int withPending = 0;
    for (int s = 0; s < count; ++s)
      if (GetPendingFrom(s, g) > 0) withPending++;
    if (withPending == 0) {
      // When the gauge in use runs dry the rest is taken from the other. The comparison allows
      // this change once, so the loop ends when both are empty.
      if (g == currentGauge_ && gauges_[1 - g] != nullptr) {
        g = 1 - g;
        continue;
      }
      break;
    }
    const u32 share = std::max<u32>(1, static_cast<u32>(remaining / withPending));
    for (int k = 0; k < count && remaining > 0; ++k) {
      const int s = (roundRobin_ + k) % count;
      if (GetPendingFrom(s, g) == 0) continue;
      // Remembered until NotifyOffsetSources tells the sender that its garbage was cancelled.
      offsetMarks_[s] = 1;
      const u32 rest = gauges_[g]->Offset(s, share);
      remaining -= static_cast<i64>(share) - static_cast<i64>(rest);
    }
  }
  // The next call begins with the following source, so the odd pieces of uneven divisions do not
  // fall on the same player each time.
  roundRobin_ = static_cast<u8>((roundRobin_ + 1) % count);
  return amount;
}

// Takes garbage that is to fall out of the gauge in use and returns how much it really got.
// perSource, when given, must have room for an entry per player, up to four; it is zeroed first,
// so it is valid even when nothing is ready.
u32 GumoPlayerBase::TakeGarbage(u32 amount, u8* perSource) {
  const int count = std::max(1, MatchPlayerCount());
  if (perSource != nullptr)
    for (int s = 0; s < count && s < 4; ++s) perSource[s] = 0;
  OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1);
  const u32 ready = GetReadyTotal();
  if (g == nullptr || ready == 0) return 0;
  amount = std::min(amount, ready);
  i64 remaining = amount;
  while (remaining > 0) {
    int withReady = 0;
    for (int s = 0; s < count; ++s)
      if (g->GetSourceReady(s) > 0) withReady++;
    const u32 share = withReady == 0 ? 1 : std::max<u32>(1, static_cast<u32>(remaining / withReady));
    bool took = false;
    for (int k = 0; k < count && remaining > 0; ++k) {
      const int s = (roundRobin_ + k) % count;
      // The whole share is booked first and the missing part given back: a share of 4 from a
      // source with 1 confirmed has a shortfall of 3, so the remainder drops by 1.
      remaining -= share;
      // Reserved garbage waiting for its release is not ready to fall; only confirmed garbage is.
      const u32 shortfall = g->TakeConfirmed(s, share);
      remaining += shortfall;
      if (share > shortfall) {
        took = true;
        if (perSource != nullptr && s < 4) perSource[s] = static_cast<u8>(perSource[s] + share - shortfall);
      }
    }
    // A source may count as ready without anything confirmed to take. A full round that yields
    // nothing therefore has to end the loop, which would otherwise run for ever.
    if (!took) break;
  }
  roundRobin_ = static_cast<u8>((roundRobin_ + 1) % count);
  g->UpdateSums(-1, true);
  return amount - static_cast<u32>(std::max<i64>(0, remaining));
}

// Takes out a split that is already known, such as one unpacked by ReceiveGarbageEvent, instead of
// working out shares. It also moves the round-robin start on and refreshes the sums, as
// TakeGarbage does. The result is the sum of the counts asked for.
u32 GumoPlayerBase::RemoveGarbage(const u8* perSource) {
  OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1);
  if (g == nullptr || perSource == nullptr) return 0;
  const int count = std::min(4, std::max(1, MatchPlayerCount()));
  u32 total = 0;
  for (int s = 0; s < count; ++s) {
    if (perSource[s] == 0) continue;
    g->Consume(s, perSource[s]);
    total += perSource[s];
  }
  if (total != 0) {
    roundRobin_ = static_cast<u8>((roundRobin_ + 1) % std::max(1, MatchPlayerCount()));
    g->UpdateSums(-1, true);
  }
  return total;
}

// The event's word holds the count from each player index, player 0 in its lowest byte.
bool GumoPlayerBase::ReceiveGarbageEvent(u8 perSource[4]) {
  NetPlay* np = GetNetPlay();
  u32 event = 0;
  if (np == nullptr || !np->ReceiveFieldEvent(index_, &event)) return false;
  // An event of 0x00020103 means 3 from player 0, 1 from player 1, 2 from player 2 and none from
  // player 3.
  for (int s = 0; s < 4; ++s) perSource[s] = static_cast<u8>(event >> (8 * s));
  return true;
}

void GumoPlayerBase::ClearFirstGarbageGauge() {
  if (gauges_[0] != nullptr) gauges_[0]->Clear();
}

void GumoPlayerBase::ClearGarbage() {
  for (auto& g : gauges_) {
    if (g == nullptr) continue;
    g->Clear();
    g->UpdateSums(-1, false);
  }
}

void GumoPlayerBase::PlayChainVoice(u32 amount) {
  // Below 6 there is no voice, 6 to 17 plays voice 28, and from 18 on voice 29 comes with a cut-in
  // where the mode has one.
  if (amount < 6) return;
  if (amount >= 18) {
    if (CutIn::Base* c = GetCutIn()) c->PlayCharacterCutIn(index_, 6, 5, 30);
    Gumo::PlayPlayerVoice(index_, 29, 0, true);
  } else {
    Gumo::PlayPlayerVoice(index_, 28, 0, true);
  }
}

void GumoPlayerBase::OnGarbageHit() {
  Manager* m = GetManager();
  if (m != nullptr && m->GetPlayerCount() == 2) {
    auto* o = static_cast<GumoPlayerBase*>(m->GetPlayer(1 - index_));
    if (o != nullptr && o->GetField() != nullptr) {
      Field::GumoFieldBase* of = o->GetField();
      // When the opponent's chain has reached its predicted length, its chain state is reset and
      // the impact on this field is left out. A prediction of 0 means there is none, hence the
      // first test.
      if (of->GetPredictedChain() != 0 && of->GetPredictedChain() == of->GetChainCount()) {
        of->ResetChainState();
        return;
      }
    }
  }
  if (field_ != nullptr) field_->OnGarbageImpact(255);
}

void GumoPlayerBase::NotifyOffsetSources() {
  // Only the fever rule's players act on the notice; the marks are cleared either way.
  Manager* m = GetManager();
  for (int s = 0; s < 8; ++s) {
    if (offsetMarks_[s] == 0) continue;
    // Cleared before the sender is looked up, so a mark does not linger for a player who has left
    // or is out.
    offsetMarks_[s] = 0;
    auto* p = m != nullptr && s < Manager::kMaxPlayers ? static_cast<GumoPlayerBase*>(m->GetPlayer(s)) : nullptr;
    if (p != nullptr && !p->IsOut()) p->OnGarbageOffset(this);
  }
}

// A negative index means the first gauge here, not the one in use.
void GumoPlayerBase::MarkGauge(int i) {
  if (OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(i < 0 ? 0 : i)) g->StartSlide();
}

void GumoPlayerBase::MergeGauges() {
  if (gauges_[0] != nullptr && gauges_[1] != nullptr) gauges_[0]->MergeFrom(*gauges_[1]);
}

// Newest first: the older records move back one place and the oldest drops out once the history is
// full. The chain is capped at 99.
void GumoPlayerBase::PushAttackRecord(const AttackRecord& r) {
  for (int i = kHistory - 1; i > 0; --i) history_[i] = history_[i - 1];
  history_[0] = r;
  if (history_[0].chain > 99) history_[0].chain = 99;
  historyCount_ = std::min<u32>(historyCount_ + 1, kHistory);
}

// Finds the attack at which the shown garbage is used up, walking back from the newest. With 10
// shown and records of 4, 5 and 6, the rest goes 6, 1, -5, so the third is returned. If the
// records do not cover the total the oldest one is given, and with no history the first slot, so
// the result is never null.
const AttackRecord* GumoPlayerBase::FindPendingAttackRecord() const {
  const OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1);
  i64 p = g != nullptr ? g->GetShownTotal() : 0;
  if (historyCount_ == 0) return &history_[0];
  for (u32 i = 0; i < historyCount_; ++i) {
    p -= history_[i].amount;
    if (p < 0) return &history_[i];
  }
  return &history_[historyCount_ - 1];
}

// ===================================================================== field owner

void GumoPlayerBase::LaunchOffsetFire(const Field::LinkRecord& record, uint32_t frame, uint32_t travel) {
  Fire::OffsetFire(this, record, frame, travel);
}

void GumoPlayerBase::LaunchAttackFire(const Field::LinkRecord& record, uint32_t frame, uint32_t travel) {
  Fire::Attack(this, false, record, frame, travel);
}

uint32_t GumoPlayerBase::GarbageDueNow() {
  // Only confirmed garbage can fall; reserved garbage waits for its source's chain to end.
  const OjamaGauge::GumoOjamaGaugeBase* g = GetOjamaGaugeAt(-1);
  return g != nullptr ? g->GetTotalConfirmed() : 0;
}

void GumoPlayerBase::BufferPairInput() {
  if (operate_ != nullptr) operate_->BufferInput();
}

bool GumoPlayerBase::IsNextBusy() const { return next_ != nullptr && next_->IsSliding(); }

void GumoPlayerBase::SpawnPair() {
  if (operate_ != nullptr) operate_->Spawn();
  // The listeners have had the hints of the finished search: search the field afresh.
  if (hints_ != nullptr && hints_->IsHintSearchIdle()) RefreshEntertainment();
}

// True lets the field go on as after a lock, so a player without a controller does not keep it
// waiting. The pause holds only a shape that is in play.
bool GumoPlayerBase::StepPair() {
  if (pairPause_ != 0 && HasPairInPlay()) return false;
  return operate_ == nullptr || operate_->Step();
}

bool GumoPlayerBase::HasPairInPlay() const { return operate_ != nullptr && operate_->IsActive(); }

uint32_t GumoPlayerBase::GetShapePieces(Obj::GumoObjBase* pieces[4]) const {
  return HasPairInPlay() ? operate_->GetPiecesBottomFirst(pieces) : 0;
}

void GumoPlayerBase::StopPair() {
  if (operate_ == nullptr) return;
  operate_->TakeOutOfField();
  operate_->SetActive(0);
}

void GumoPlayerBase::OnChainEnd(uint32_t) { FreeGarbageAll(); }

void GumoPlayerBase::NotifyTutorialPhase(uint32_t phase) { Gumo::NotifyTutorialPhase(phase, index_); }

void GumoPlayerBase::LessonChainHook(bool chainEnd) {
  const u32 phase = IsInFever() ? (chainEnd ? 10 : 9) : (chainEnd ? 6 : 5);
  NotifyTutorialPhase(phase);
}

// Whether the player counts as a CPU follows from having a thinker, so passing null makes it a
// person again.
void GumoPlayerBase::SetThink(std::unique_ptr<Think::IBase> think) {
  think_ = std::move(think);
  cpu_ = think_ != nullptr ? 1 : 0;
}

void GumoPlayerBase::KickThink() {
  if (think_ != nullptr && !think_->IsBusy()) think_->Begin(0);
}

// The field waits for the CPU's decision before the next shape spawns; the search for the shape
// after it starts at once, on the field as it will be once the committed placement has landed.
// A CPU run by another peer has no thinker here: its shape spawns at once and stands while its
// controller takes the operation 240 its peer sends for each step its CPU is still deciding.
bool GumoPlayerBase::IsThinkerReady() {
  if (think_ == nullptr) return true;
  NetPlay* np = GetNetPlay();
  if (!think_->Commit()) {
    if (np != nullptr && np->IsLocallyControlled(index_)) np->SendOperationEnd(index_);
    return false;
  }
  // Begins only after the commit succeeded, since the search ahead builds on the placement just
  // committed.
  think_->Begin(1);
  return true;
}

// The hint search restarts whenever the field's content changes.
void GumoPlayerBase::RefreshEntertainment() {
  if (hints_ == nullptr || field_ == nullptr) return;
  hints_->ResetHints();
  hints_->StartHintSearch(field_.get());
}

void GumoPlayerBase::ResetEntertainment() {
  if (hints_ != nullptr) hints_->ResetHints();
}

// The marks of a finished search, handed to the listeners as a shape spawns.
const void* GumoPlayerBase::GetHintRecord() const {
  // Marks of a search still running are withheld, so listeners never see a half-finished result.
  return hints_ != nullptr && hints_->IsHintSearchIdle() ? hints_->GetMarks() : nullptr;
}

void GumoPlayerBase::OnCpuNewTurn() {
  if (think_ != nullptr) think_->OnFieldEvent(Think::FieldEvent::kNewTurn, 0);
}
void GumoPlayerBase::OnCpuAfterLanding() {
  if (think_ != nullptr) think_->OnFieldEvent(Think::FieldEvent::kLanded, 0);
}
void GumoPlayerBase::OnCpuChainEnded(uint32_t chain) {
  if (think_ != nullptr) think_->OnFieldEvent(Think::FieldEvent::kChainEnded, chain);
}
void GumoPlayerBase::OnCpuGarbageFell() {
  if (think_ != nullptr) think_->OnFieldEvent(Think::FieldEvent::kGarbage, 0);
}

// The chain the landed field will make from the current link on, played out on a copy, and the
// garbage it would make (scored on the simulator's copy of the score).
uint32_t GumoPlayerBase::SimulateChain(Field::GumoFieldBase& field, uint32_t chain, uint32_t* attack) {
  *attack = 0;
  if (simulate_ == nullptr) return 0;
  simulate_->LoadFromField(&field);
  const int reached = simulate_->RunChains(static_cast<int>(chain), attack, nullptr);
  // A result of zero or less from the simulator is reported as no chain, as the return type has no
  // sign.
  return reached > 0 ? static_cast<uint32_t>(reached) : 0;
}

void GumoPlayerBase::OnTurnBegin() {
  if (next_ != nullptr) next_->StartSlide(false);
}

void GumoPlayerBase::SetPlayerState(uint32_t state) {
  if (GetNetPlay() != nullptr) return;  // net play keeps the players in step itself
  if (Manager* m = GetManager()) m->SetPlayerState(index_, state);
}

// Only an online match without net play carries input between machines with a delay (never a
// replay's playback).
void GumoPlayerBase::ResetInputDelay() {
  if (input_ == nullptr || IsNetPlayRunning() || GetGameSetting()->playKind == kPlayReplay) return;
  input_->ResetDelay();
}

void GumoPlayerBase::SetPlayerReaction(uint32_t reaction) {
  if (Manager* m = GetManager()) m->SetPlayerReaction(index_, static_cast<i32>(reaction));
}

bool GumoPlayerBase::MayBeDecided() const {
  Manager* m = GetManager();
  return m == nullptr || m->CheckOpponentField(index_);
}

void GumoPlayerBase::RecordChainEvent(const Field::ChainEventRecord& record) {
  if (IReplayHook* h = GetReplayHook()) h->OnChainEvent(record);
}

void GumoPlayerBase::RequestPlayerEvent() {
  if (Manager* m = GetManager()) m->RequestPlayerEvent(index_);
}

uint32_t GumoPlayerBase::OpponentLastChain() const {
  Manager* m = GetManager();
  // The question makes sense only with a single opponent; in other matches the answer is 0.
  if (m == nullptr || m->GetPlayerCount() != 2) return 0;
  auto* o = static_cast<GumoPlayerBase*>(m->GetPlayer(1 - index_));
  return (o != nullptr && o->GetField() != nullptr) ? o->GetField()->GetLastChain() : 0;
}

Effect::Base* GumoPlayerBase::GetEffect() { return mode_ != nullptr ? mode_->GetEffect() : nullptr; }
CutIn::Base* GumoPlayerBase::GetCutIn() { return mode_ != nullptr ? mode_->GetCutIn() : nullptr; }

// The field's rows are rows of the match sound table, played and suppressed as the player's
// sounds are: at full volume (127) and centred, for the audio manager takes no pan.
uint32_t GumoPlayerBase::PlayFieldSe(uint32_t row) { return Gumo::PlayPlayerSe(index_, row, 0); }
void GumoPlayerBase::PlayPlayerSe(uint32_t kind) { Gumo::PlayPlayerSe(index_, kind, 0); }
void GumoPlayerBase::PlayPlayerVoice(uint32_t voice) { Gumo::PlayPlayerVoice(index_, voice, 0, true); }
void GumoPlayerBase::RegisterDelayedVoice(uint32_t voice, uint32_t repeats, uint32_t interval) {
  Gumo::RegisterDelayedVoice(index_, voice, repeats, interval);
}
void GumoPlayerBase::CancelPendingVoice() { Gumo::CancelPendingVoice(index_); }

// ===================================================================== chain seed

void GumoPlayerBase::RequestAllClearSeed() {
  if (seed_ != nullptr) seed_->SelectPattern(4, -1);
}

void GumoPlayerBase::SelectChainPattern(int chain) {
  // A pattern number below the file's first (boost levels above 5 ask for 0) takes its first.
  if (seed_ != nullptr) seed_->SelectPattern(static_cast<uint8_t>(std::clamp(chain, 0, 255)), -1);
}

// Without a next queue the seed is chosen as for three colours.
uint8_t GumoPlayerBase::SeedColourCount() const { return next_ != nullptr ? next_->GetColourCount() : 3; }

uint32_t GumoPlayerBase::SeedRule() const { return GetGameSetting()->rule; }

uint32_t GumoPlayerBase::SeedClassicColour(uint32_t c) const {
  // Colour index c is the round's colour order entry c (colour buffer 0).
  Manager* m = GetManager();
  ColorBuf::Base* buf = m != nullptr ? m->GetColorBuf(0) : nullptr;
  // Colour indices count from 1 and the buffer from 0, so index 1 reads entry 0. Without a buffer
  // the index itself serves as the colour.
  return buf != nullptr ? buf->GetColourAt(static_cast<int>(c) - 1) : c;
}

void GumoPlayerBase::SeedSetCpuTarget(uint32_t column, uint32_t row, uint32_t chain) {
  if (think_ != nullptr) think_->SetTarget(static_cast<int>(column), static_cast<int>(row), static_cast<int>(chain));
}

Dummy::Dummy(GameMode::Base* mode, int index) : GumoPlayerBase(mode, index, index, -1) {
  SetField(std::make_unique<Field::GumoFieldBase>(this, 6, 12));
  SetOjamaGauge(0, std::make_unique<OjamaGauge::GumoOjamaGaugeBase>(this, 0u, GetGameSetting()->rule == 1));
}

// Bypasses UpdateState, so none of its state changes, danger tests or reserved garbage run here.
// The frame is copied from the local player rather than counted, and a dummy standing in that slot
// itself keeps its own.
bool Dummy::Step() {
  Manager* m = GetManager();
  if (IMatchPlayer* local = m != nullptr ? m->GetPlayer(GetLocalPlayerSlot()) : nullptr; local != nullptr && local != this)
    frame_ = local->GetFrame();
  field_->Update();
  for (auto& g : gauges_)
    if (g != nullptr) g->Update();
  return false;
}

}  // namespace Gumo::Player
