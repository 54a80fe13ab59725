/*
 * Runs a match: it creates the players through mode_, steps them, finds the end of each round and
 * keeps wins, statistics, music and voices in line with it. Update is the per-frame entry; it
 * settles who may step, turns speed_ into whole StepFrame calls, then serves animation, music and
 * voices. phase_ goes from 0 (set up) over 1 (playing), 2 (end found, players settling) and 3 (win
 * booked, result pending) to 4 (over). ResetRound creates the players and returns phase_ to 0,
 * which BeginPlay requires. Stepping is lock-step with a NetPlay object, gated by per-player
 * permissions over the online queue, or free in a local match.
 */
#include "src/game/match/manager.h"

#include <algorithm>
#include <bit>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/net_play.h"
#include "src/game/match/replay_hook.h"
#include "src/system/core/notice.h"
#include "src/system/core/param.h"
#include "src/system/core/task.h"
#include "src/system/input/input.h"

namespace Gumo {
namespace {
// Not an owner: the constructor and MakeCurrent overwrite it, and the destructor clears it only
// while it still points to the manager being destroyed.
Manager* g_manager = nullptr;
constexpr uint32_t kNoticeCpusRetired = 0;  // "The computer players have been retired."
// Held as a bare pointer, so a source must stay alive while it is set here. Null selects the plain
// set count in UpdateMatchPoint.
const IMatchPointSource* g_matchPointSource = nullptr;

// An index outside 0 to 3 gives null, and RecordIsPerson then answers false, so such a player is
// handled like a computer player in RetireCpuPlayers.
const PlayerSettingRecord* Record(int n) { return n >= 0 && n < 4 ? GetPlayerSetting(static_cast<u32>(n)) : nullptr; }
bool RecordIsPerson(int n) {
  const PlayerSettingRecord* r = Record(n);
  return r != nullptr && !r->IsCpu();
}
}  // namespace

Manager* GetManager() { return g_manager; }

bool IsPlayingOnlineReplay() {
  const GameSettingRecord* g = GetGameSetting();
  return g->playKind == kPlayReplay && g->replayOnlineKind != 0;
}

void Manager::MakeCurrent() { g_manager = this; }

void SetMatchPointSource(const IMatchPointSource* source) { g_matchPointSource = source; }

Manager::Manager(u32 ruleKind, int playerCount) : ruleKind_(ruleKind) {
  g_manager = this;
  // The stored count is between 1 and kMaxPlayers whatever the caller passes; the loops up to
  // playerCount_ index the per-player arrays on the strength of this.
  playerCount_ = playerCount < 1 ? 1 : playerCount > kMaxPlayers ? kMaxPlayers : playerCount;
  const GameSettingRecord* g = GetGameSetting();
  const u32 type = g->gameType;
  // Type 3 needs two round wins for a set. With 0, for types 2 and 5, the test roundWins_ + 1 >=
  // winsToTakeSet_ holds at once, and CheckRoundEnd also decides the match when no team is left.
  winsToTakeSet_ = (type == 2 || type == 5) ? 0 : type == 3 ? 2 : 1;
  showsPlayerInfo_ = (type == 0 || type == 1 || type == 3 || type == 4) ? 1 : 0;
  resultJingle_ = (type == 0 || type == 2) ? 1 : 0;
  // Read by UpdateBgm: music variant 2 is taken up only with this set, and then only from a player
  // of the local team.
  dangerLocalOnly_ = ((type == 0 || type == 2) && playerCount_ <= 2) ? 1 : 0;
  cutInsEnabled_ = ((*GetGameSaveOptions() >> 11) & 1) != 0 ? 1 : 0;
  // With one or two players the local one is shown in slot 0 and the others follow in order: local
  // player 1 gives player 0 slot 1 and player 1 slot 0. From three players on, slots equal player
  // numbers.
  if (playerCount_ < 3) {
    const int local = LocalSlot() < playerCount_ ? LocalSlot() : 0;
    u8 next = 1;
    for (int n = 0; n < kMaxPlayers; ++n) displaySlot_[n] = n == local ? 0 : next++;
  } else {
    for (int n = 0; n < kMaxPlayers; ++n) displaySlot_[n] = static_cast<u8>(n);
  }
  // Builds the inverse of displaySlot_. Slots without a player hold playerCount_, one past the
  // last valid player number, as the mark for nobody.
  for (int k = 0; k < kMaxPlayers; ++k) {
    playerAtSlot_[k] = static_cast<u8>(playerCount_);
    if (k >= playerCount_) continue;
    for (int n = 0; n < playerCount_; ++n)
      if (displaySlot_[n] == k) playerAtSlot_[k] = static_cast<u8>(n);
  }
  gumo::ParamEdit::ParameterEditor* params = gumo::ParamEdit::ParameterEditor::GetOrCreate();
  if (params->Count() == 0) params->RegisterDefaults();
}

Manager::~Manager() {
  // The players go first, while the parameter editor still exists and before g_manager is cleared,
  // so their destructors can still reach both.
  for (auto& p : players_) p.reset();
  gumo::ParamEdit::ParameterEditor::DestroyInstance();
  if (g_manager == this) g_manager = nullptr;
}

int Manager::LocalSlot() const { return GetLocalPlayerSlot(); }

u32 Manager::GetRoundEndHundredths() const {
  // Turns the frames past the last full second into hundredths, at 60 frames a second and rounded
  // down: end frame 105 leaves 45 frames, which gives 75; 10 frames give 16.
  const float f = static_cast<float>(roundEndFrame_ % 60) / 60.0f * 100.0f;
  return static_cast<u32>(f);
}

void Manager::Update() {
  if (GetNetPlay() != nullptr) {
    UpdateRetireVoteNetPlay();
  } else if (QueueOnline()) {
    UpdateStepPermissions();
  }
  // The fraction carries over between calls, so speed_ need not be whole: at 1.5 the first call
  // runs one step and keeps 0.5, the second reaches 2.0 and runs two. Step permissions are set
  // once before the loop and hold for all its steps.
  accumulator_ += speed_;
  while (accumulator_ >= 1.0f) {
    accumulator_ -= 1.0f;
    StepFrame();
    if (IReplayHook* h = GetReplayHook()) h->AfterStep(stepCount_);
  }
  UpdatePlayerFrames();
  UpdateBgm();
  UpdateVoiceQueue();
  UpdateMatchFeedback();
}

void Manager::StepFrame() {
  // The phase tests below see the players as the previous step left them, because StepPlayers
  // comes last. They are separate ifs in ascending order, so one call can carry a round through
  // several phases when nothing has to wait.
  stepCount_++;
  // Net play: the round's phases move on only between whole game steps (every player at the same
  // frame), where a local match would see them.
  const bool phases = GetNetPlay() == nullptr || PlayersAligned();
  if (phases && phase_ == 1) {
    // Play time stands still while the pause is open and stops growing at kPlayFramesCap; the
    // phases themselves are still checked during a pause.
    if (!pauseOpen_ && playFrames_ < kPlayFramesCap) playFrames_++;
    // Order matters here: CheckRoundEnd sets winnerTeam_, and both ComputeFinishKind and
    // UpdateRoundStats use it to pick out the losing side. Game type 6 is never ended from here.
    if (GetGameSetting()->gameType != 6 && CheckRoundEnd(false)) {
      ComputeFinishKind();
      totalPlaySeconds_ += GetPlaySeconds();
      UpdateRoundStats();
      phase_ = 2;
    }
  }
  if (phases && phase_ == 2 && IsRoundEndSettled()) {
    // Leaving phase 2 in the same step keeps the win from being counted twice.
    AddRoundWin();
    phase_ = 3;
    const i32 kind = GetGameSetting()->challengeKind;
    // Challenge kinds 0 to 2 go to the result as soon as IsResultReady agrees; the others also let
    // 30 steps pass, the current one included.
    phaseWait_ = (kind >= 0 && kind <= 2) ? 0 : 30;
  }
  if (phases && phase_ == 3) {
    if (phaseWait_ > 0) phaseWait_--;
    if (IsResultReady() && phaseWait_ <= 0) phase_ = 4;
  }
  if (!pauseOpen_) StepPlayers();
}

void Manager::UpdatePlayerFrames() {
  // The fields' task layer: a pause of its update pass (the pause menu's) holds their animation.
  if (gumo::TaskManager::PauseCount(kFieldTaskLayer, 0) > 0) return;
  for (auto& p : players_)
    if (p != nullptr) p->UpdateFrame();
}

void Manager::StepPlayers() {
  // progressed_ collects, across all passes of this step, who got anywhere. A player who only
  // waited for remote input in every pass is then marked as waiting before its stall check.
  for (auto& p : progressed_) p = 0;
  if (NetPlay* np = GetNetPlay()) {
    StepPlayersLockStep(*np);
  } else {
    StepPlayersLocal();
  }
  for (int n = 0; n < kMaxPlayers; ++n) {
    IMatchPlayer* p = players_[n].get();
    if (p == nullptr) continue;
    p->SetWaitingRemote(progressed_[n] == 0);
    p->CheckStall();
  }
}

// Online lock-step: every player steps once; then the players run elsewhere that lag behind the
// leading frame get up to three catch-up steps (the local player steps exactly once).
void Manager::StepPlayersLockStep(NetPlay& np) {
  // The target for the catch-up passes: the highest frame among players still in. It is refreshed
  // after each step of the first pass, so a leader's newest frame counts. Players already out do
  // not raise it.
  u32 lead = 0;
  for (const auto& p : players_)
    if (p && !p->IsOut() && p->GetFrame() >= lead) lead = p->GetFrame();
  for (int n = 0; n < kMaxPlayers; ++n) {
    IMatchPlayer* p = players_[n].get();
    if (p == nullptr) continue;
    p->Step();
    if (!p->IsWaitingRemote()) progressed_[n] = 1;
    if (!p->IsOut() && p->GetFrame() >= lead) lead = p->GetFrame();
  }
  const int local = LocalSlot();
  // The catch-up count includes the first pass above, so a count of 4 allows three extra steps.
  // Players level with lead are skipped and cannot overshoot it.
  for (u32 pass = 1; pass < np.GetCatchUpCount(); ++pass) {
    for (int n = 0; n < kMaxPlayers; ++n) {
      IMatchPlayer* p = players_[n].get();
      if (p == nullptr || n == local || p->GetFrame() >= lead) continue;
      p->Step();
      if (!p->IsWaitingRemote()) progressed_[n] = 1;
    }
  }
}

void Manager::StepPlayersLocal() {
  // Players take turns, one step per pass, until each has returned false once; after that a player
  // is not asked again in this call. If player 0 returns true then false and player 1 returns
  // false at once, there are two passes and player 1 steps once. The loop ends only because every
  // Step finally declines.
  bool declined[kMaxPlayers] = {};
  bool again = true;
  while (again) {
    again = false;
    for (int n = 0; n < kMaxPlayers; ++n) {
      IMatchPlayer* p = players_[n].get();
      if (p == nullptr || declined[n]) continue;
      const bool r = p->Step();
      if (!p->IsWaitingRemote()) progressed_[n] = 1;
      if (r) {
        again = true;
      } else {
        declined[n] = true;
      }
    }
  }
}

void Manager::SetupRuleBlock() {
  // The mode fills the block first; the settings below override single fields, so the order must
  // stay.
  if (mode_ != nullptr) mode_->BuildRuleBlock(rules_, true);
  const GameSettingRecord* g = GetGameSetting();
  if (g->challengeKind != -1) rules_.flags |= kRuleShuffleVariantA;
  if (g->gameType == 2) {
    rules_.marginTime = 65535;
    rules_.endless = 1;
  }
  if (playerCount_ > 4 || g->gameType == 6) rules_.flags &= ~static_cast<u32>(kRuleStackSquash);
}

void Manager::BeginPlay() {
  // Works only straight after a round reset. A second call during play would otherwise restart the
  // players and zero the play time.
  if (phase_ != 0) return;
  for (auto& p : players_)
    if (p) p->Start();
  playFrames_ = 0;
  phase_ = 1;
  // The keys play the game (their action layouts) while the round runs.
  gumo::SetMouseControlMode(1);
}

void Manager::EndPlay() {
  // Ends the round from any other phase, skipping the win booking of phase 2, so a round broken
  // off here counts for nobody.
  if (phase_ == 4) return;
  for (auto& p : players_)
    if (p) p->PauseField();
  phase_ = 4;
  gumo::SetMouseControlMode(0);
}

void Manager::ResetMatch() {
  matchDecided_ = 0;
  totalPlaySeconds_ = 0;
  for (auto& b : bestChain_) b = 0;
  speed_ = 1.0f;
  for (auto& w : roundWins_) w = 0;
  for (auto& a : allClearSum_) a = 0;
  ClearMatchBests();
  ClearMatchCounters();
  retired_ = 0;
  // Runs last. setsWon_ is not cleared by this reset, so the match point is judged on the sets won
  // so far.
  UpdateMatchPoint();
}

void Manager::ResetRound() {
  SetupRuleBlock();
  if (mode_ != nullptr) mode_->OnRoundReset();
  for (auto& r : reaction_) r = 0;
  phase_ = 0;
  phaseWait_ = 0;
  // 5 stands for no channel, as the real ones are 0 to 4. It differs from every choice UpdateBgm
  // starts from, so the first update begins the music even when plain channel 0 is wanted.
  musicChannel_ = 5;
  musicStopped_ = 0;
  musicSuspensions_ = 0;
  musicHold_ = 0;
  for (auto& e : eventRequest_) e = 0;
  stepCount_ = 0;
  // 0 means that no end has been found yet; CheckRoundEnd and IsRoundEndSettled both test for it.
  roundEndFrame_ = 0;
  retireFrame_ = 0;
  voteState_ = 0;
  accumulator_ = 0;
  winnerTeam_ = -1;
  endHandled_ = 0;
  // The colour order and tables are renewed before any player of the round is created below.
  for (ColorBuf::Base* c : colours_) {
    if (c == nullptr) continue;
    c->ResetColourOrder();
    c->BuildTables(false);
  }
  for (auto& s : playerState_) s = 0;
  for (auto& h : lagHold_) h = 0;
  for (int n = 0; n < playerCount_; ++n) {
    // State 2 holds a non-CPU player to the pace of the slowest in UpdateStepPermissions until
    // SetPlayerState changes it.
    playerState_[n] = 2;
    CreatePlayer(n);
  }
}

void Manager::CreatePlayer(int n) {
  if (!Valid(n)) return;
  const PlayerSettingRecord* rec = Record(n);
  // A slot with this flag gets no player. Like the other early returns it leaves the slot's
  // present content untouched.
  if (rec != nullptr && (rec->flags & kFlagEndlessOpponent) != 0) return;
  if (mode_ == nullptr) return;
  IMatchPlayer* p = mode_->CreatePlayer(n);
  if (p == nullptr) return;
  // players_ takes ownership and deletes whoever was in the slot before.
  players_[n].reset(p);
  // The state is handed over without being advanced here, so players made one after the other
  // start from the same seed as long as nothing else draws from random_ in between.
  p->SetSeed(random_.state);
  // Everybody starts on the normal handicap; the level from the player's own record comes later,
  // through ApplyPlayerColors.
  p->ApplyHandicap(kNormalHandicap, false);
  p->InitPlayer();
  reaction_[n] = 0;
  if (n == LocalSlot()) localTeam_ = p->GetTeam();
}

void Manager::CreateDummyPlayer(int n) {
  if (!Valid(n) || mode_ == nullptr) return;
  IMatchPlayer* p = mode_->CreateDummyPlayer(n);
  // Unlike CreatePlayer, a dummy gets no seed, handicap or InitPlayer call, and localTeam_ stays
  // as it is.
  if (p == nullptr) return;
  players_[n].reset(p);
  reaction_[n] = 0;
}

void Manager::DeletePlayer(int n) {
  if (!Valid(n)) return;
  players_[n].reset();
  reaction_[n] = 0;
}

void Manager::EndRound() {
  for (int n = 0; n < kMaxPlayers; ++n) DeletePlayer(n);
  // AddRoundWin only notes the boosts; they reach the setting records here, once the players are
  // gone, and before the mode hears of the round's end.
  ApplyPendingBoosts();
  if (mode_ != nullptr) mode_->OnRoundEnd();
}

void Manager::ApplyPendingBoosts() {
  for (int n = 0; n < kMaxPlayers; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
    if (r == nullptr || pendingBoost_[n] == 0) {
      pendingBoost_[n] = 0;
      continue;
    }
    // The level sits in bits 1 to 3 of boost, and the other bits are kept. Level 2 with one
    // pending step becomes 3, written as 6 under the mask 0xE. The & 7 makes a sum of 8 wrap to 0.
    const u16 level = static_cast<u16>((r->BoostLevel() + pendingBoost_[n]) & 7);
    r->boost = static_cast<u16>((r->boost & ~0xEu) | (level << 1));
    pendingBoost_[n] = 0;
  }
}

void Manager::GetPendingBoosts(u16* out) const {
  // out needs room for playerCount_ entries.
  for (int n = 0; n < playerCount_; ++n) out[n] = pendingBoost_[n];
}

void Manager::ClearBoostLevels() {
  for (u32 n = 0; n < 4; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    r->boost = static_cast<u16>(r->boost & ~0xEu);
    pendingBoost_[n] = 0;
  }
}

void Manager::ApplyBoostLevels(const u16* steps) {
  // The steps replace what was pending and are then added to the present levels; they are not
  // absolute levels.
  for (int n = 0; n < playerCount_; ++n) pendingBoost_[n] = steps[n];
  ApplyPendingBoosts();
}

int Manager::CountLivingPlayers() const {
  int c = 0;
  for (const auto& p : players_)
    if (p && !p->IsOut()) c++;
  return c;
}

bool Manager::CheckRoundEnd(bool dryRun) {
  // Reset and recomputed on every call, dry runs included. A real run returns true when the round
  // is over and its winner settled; a dry run returns true only if the survivor's win would also
  // take the set.
  winnerTeam_ = -1;
  u32 mask = 0;
  bool running = false;
  u32 latestOut = 0;
  int present = 0;
  for (const auto& p : players_) {
    if (!p) continue;
    present++;
    if (!p->IsOut() && !p->IsDeathPending()) {
      // One bit per team, so teammates count once. The count below looks at the lower 16 bits,
      // which covers teams 0 to 15.
      mask |= 1u << (p->GetTeam() & 31);
      running = true;
    } else {
      if (p->GetOutFrame() > latestOut) latestOut = p->GetOutFrame();
      if (!p->IsKnockedOut() && !p->IsDone()) running = true;
    }
  }
  const int livingTeams = std::popcount(mask & 0xFFFF);
  const GameSettingRecord* g = GetGameSetting();
  const bool localTeamLives = (mask & (1u << (localTeam_ & 31))) != 0;
  // One player alone has no opponent to outlast: type 5 ends by its challenge goal, type 2 once
  // the local team no longer lives, and any other type goes on while that player is in.
  if (present <= 1 && livingTeams > 0) {
    if (g->gameType == 5) {
      for (const auto& p : players_) {
        if (!p) continue;
        if (g->challengeKind == 0 || g->challengeKind == 1) {
          // The limit is in seconds at 60 frames each: a limit of 180 is reached at frame 10800.
          if (p->GetFrame() / 60 >= rules_.challengeTimeLimit) p->SetWinner();
        } else if (g->challengeKind == 2) {
          if (p->GetScoreValue() >= rules_.challengeTargetScore) p->SetWinner();
        }
        // Being named winner is not enough; the round runs on until the player reports itself
        // finished, and that frame then becomes the round's end.
        if (!p->IsFinished()) return false;
        latestOut = p->GetFinishFrame();
      }
    } else if (g->gameType == 2) {
      if (localTeamLives) return false;
    } else {
      return false;
    }
  }
  if (g->gameType == 2 && (localTeamLives || livingTeams == 0)) return false;
  if (livingTeams > 1) return false;
  // Only the first detection sets the end frame. Later calls during the grace period below must
  // not move it, or the margin would shift along with it.
  if (!dryRun && roundEndFrame_ == 0) roundEndFrame_ = latestOut;
  bool result = true;
  for (int n = 0; n < kMaxPlayers; ++n) {
    IMatchPlayer* p = players_[n].get();
    // A player flagged by RetireCpuPlayers is passed over and so cannot become the winner.
    if (p == nullptr || p->IsOut() || p->IsDeathPending() || p->GetFlag()) continue;
    // A survivor wins only when more than 4 frames past the end: with an end at 1000, sync frame
    // 1004 still keeps the round open and 1005 settles it. If the last team goes out meanwhile, no
    // team is living on a later call and the round ends with winnerTeam_ at -1.
    if (!dryRun && p->GetSyncFrame() <= roundEndFrame_ + 4 && livingTeams > 0 && running) {
      result = false;
      continue;
    }
    winnerTeam_ = p->GetTeam();
    if (!dryRun) p->SetWinner();
    // The current win is not booked until AddRoundWin, hence the + 1: one win held and two needed
    // decides the match now.
    if (roundWins_[n] + 1 >= winsToTakeSet_) {
      if (dryRun) return true;
      matchDecided_ = 1;
    }
  }
  if (dryRun) return false;
  if (livingTeams == 0) {
    if (winsToTakeSet_ == 0) matchDecided_ = 1;
    if (matchDecided_ != 0) {
      StopAllBgm();
      // endHandled_ is shared with ForceRoundCheck, so the result sound is started at most once
      // per round whichever of the two comes first.
      if (endHandled_ == 0) {
        endHandled_ = 1;
        PlayLocalResultSound();
      }
    }
  }
  return result;
}

void Manager::ForceRoundCheck() {
  for (auto& p : players_)
    if (p && p->IsOut()) p->LoseByAttack();
  // A dry check is enough here: it leaves the prospective winner in winnerTeam_, which
  // PlayLocalResultSound compares with the local team.
  if (CheckRoundEnd(true)) {
    StopAllBgm();
    if (endHandled_ == 0) {
      endHandled_ = 1;
      PlayLocalResultSound();
    }
  }
}

bool Manager::IsLastTeamStanding(int n) const {
  if (GetGameSetting()->gameType == 2 && n == LocalSlot()) return false;
  IMatchPlayer* me = GetPlayer(n);
  if (me == nullptr || me->IsOut()) return false;
  int present = 0;
  for (const auto& p : players_) {
    if (!p) continue;
    present++;
    if (!p->IsOut() && p->GetTeam() != me->GetTeam()) return false;
  }
  // Players already out count as present, so the last one of a real contest qualifies while
  // somebody playing alone does not.
  return present >= 2;
}

bool Manager::AreAllPlayersReady() const {
  for (const auto& p : players_) {
    // Players still in do not hold this up; it waits for those who are out to settle and fall
    // silent.
    if (!p || !p->IsOut()) continue;
    if (!p->IsOutSettled() || IsPlayerVoiceBusy(p->GetIndex())) return false;
  }
  return true;
}

void Manager::ApplyPlayerColors() {
  for (int n = 0; n < kMaxPlayers; ++n) {
    IMatchPlayer* p = players_[n].get();
    const PlayerSettingRecord* rec = Record(n);
    if (p == nullptr || rec == nullptr) continue;
    p->ApplyHandicap(ClampHandicapLevel(rec->HandicapLevel()), true);
    const int level = rec->BoostLevel();
    // Boost levels 1 and 2 select pattern 3, levels 3 and 4 pattern 4, level 5 pattern 5 and
    // higher ones pattern 0. Level 0 leaves the pattern alone.
    if (level != 0) p->SelectChainPattern(level <= 2 ? 3 : level <= 4 ? 4 : level == 5 ? 5 : 0);
  }
}

bool Manager::CheckOpponentField(int n) const {
  if (playerCount_ != 2) return true;
  IMatchPlayer* o = GetPlayer(1 - n);
  // False only in a two-player match whose opponent is still in and has started an attack; 1 - n
  // is the other player there.
  return !(o != nullptr && !o->IsOut() && o->IsAttackStarted());
}

void Manager::SetPlayerReaction(int n, i32 v) {
  if (!Valid(n)) return;
  // Reactions from 6 up stick: a lower one cannot replace them, another high one can. Creating or
  // deleting the player or resetting the round clears them.
  if (reaction_[n] >= 6 && v < 6) return;
  reaction_[n] = v;
}

void Manager::ReserveOjama(int n, u32 amount, u32 delay) {
  if (IMatchPlayer* p = GetPlayer(n)) p->ReserveGarbage(amount, delay);
}

void Manager::StopLocalTeam() {
  for (auto& p : players_)
    if (p && !p->IsOut() && p->GetTeam() == localTeam_) p->StopField();
}

void Manager::ResetCpuBrains() {
  for (auto& p : players_)
    if (p) p->KickThink();
}

bool Manager::MayStepInLockStep(int n) const {
  const IMatchPlayer* me = GetPlayer(n);
  if (me == nullptr) return true;
  const uint64_t next = static_cast<uint64_t>(me->GetFrame()) + 1;
  for (int j = 0; j < kMaxPlayers; ++j) {
    const IMatchPlayer* p = players_[j].get();
    if (j == n || p == nullptr) continue;
    // Nobody may get a frame ahead of a player who has not stepped. A higher-numbered player steps
    // later in the same pass and gets one frame of credit: with all at 10, player 0 may go to 11,
    // but not on to 12 until player 1 has followed. The sums are 64 bits wide so that they cannot
    // wrap.
    if (static_cast<uint64_t>(p->GetFrame()) + (j > n ? 1 : 0) < next) return false;
  }
  return true;
}

bool Manager::PlayersAligned() const {
  // Compares every player present, those out included, with the first one found; with no players
  // the answer is true.
  const IMatchPlayer* first = nullptr;
  for (const auto& p : players_) {
    if (!p) continue;
    if (first == nullptr) {
      first = p.get();
    } else if (p->GetFrame() != first->GetFrame()) {
      return false;
    }
  }
  return true;
}

bool Manager::IsWithinFrameLead(int n, u32 frames, bool sameTeamOnly) const {
  return IsWithinFrameLeadEx(n, 0xFFFFFFFFu, frames, sameTeamOnly);
}

bool Manager::IsWithinFrameLeadEx(int n, u32 cap, u32 frames, bool sameTeamOnly) const {
  // Only net play waits: a player may not run ahead of another living one by more than frames
  // (one frame less against a player stepped after it in the same pass).
  const IMatchPlayer* me = GetPlayer(n);
  if (GetNetPlay() == nullptr || me == nullptr) return true;
  // cap lets a caller have a frame earlier than the player's present one judged; IsWithinFrameLead
  // passes the largest value and so sets no cap.
  const u32 own = std::min(me->GetFrame(), cap);
  for (int j = 0; j < kMaxPlayers; ++j) {
    const IMatchPlayer* p = players_[j].get();
    if (j == n || p == nullptr || p->IsOut()) continue;
    if (sameTeamOnly && p->GetTeam() != me->GetTeam()) continue;
    // With frames at 3 and the other player at 100, the limit is 103 if that player has a lower
    // number and 104 if a higher one.
    const uint64_t allowed = static_cast<uint64_t>(p->GetFrame()) + frames + (j > n ? 1 : 0);
    if (allowed < own) return false;
  }
  return true;
}

void Manager::ClearMatchBests() {
  for (auto& b : bests_) b = PlayerMatchBests{};
}

void Manager::ClearMatchCounters() {
  for (auto& c : counters_) c = PlayerMatchCounters{};
  for (auto& t : totals_) t = PlayerMatchTotals{};
}

bool Manager::IsRoundEndSettled() const {
  for (const auto& p : players_)
    if (p && !p->IsOutSettled() && !p->IsFinished()) return false;
  // Online without net play each machine runs the others' persons from their input alone: the
  // result waits until every remote person's input has reached the round's end (5 frames past it
  // for one still in).
  if (GetNetPlay() == nullptr && QueueOnline() && roundEndFrame_ != 0) {
    for (int n = 0; n < kMaxPlayers; ++n) {
      const IMatchPlayer* p = players_[n].get();
      if (p == nullptr || n == LocalSlot() || !RecordIsPerson(n)) continue;
      // With the end at 1000, a person who is out must have sent input up to 1000, one still in up
      // to 1005, the first frame beyond the margin CheckRoundEnd grants.
      const uint64_t need = static_cast<uint64_t>(roundEndFrame_) + (p->IsOut() ? 0 : 5);
      if (p->GetInputFrame() < need) return false;
    }
  }
  return true;
}

bool Manager::IsResultReady() const {
  const i32 kind = GetGameSetting()->challengeKind;
  for (const auto& p : players_) {
    if (!p) continue;
    // Challenge kinds 0 to 2 do not wait for a player's voice, though the queue below must be
    // empty for them too.
    if (IsPlayerVoiceBusy(p->GetIndex()) && !(kind >= 0 && kind <= 2)) return false;
    if (!p->IsOutSettled() && !p->IsWinSettled()) return false;
  }
  return voiceQueueCount_ == 0;
}

void Manager::AddRoundWin() {
  for (int n = 0; n < playerCount_; ++n) {
    IMatchPlayer* p = players_[n].get();
    PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(n));
    // Without a winner (-1) neither branch applies, so a drawn round changes no wins and no
    // boosts.
    if (p != nullptr && winnerTeam_ >= 0 && p->GetTeam() == winnerTeam_) {
      roundWins_[n]++;
      // roundWins_ is not reset here, so each further win past the needed number adds another set
      // until ResetMatch clears it. The set count stops at 999.
      if (roundWins_[n] >= winsToTakeSet_ && setsWon_[n] < 999) setsWon_[n]++;
      rec->roundWins = roundWins_[n];
      rec->setsWon = setsWon_[n];
      rec->boost = static_cast<u16>(rec->boost & ~0xEu);
      if (mode_ != nullptr && GetGameSetting()->gameType != kGameEndless) mode_->OnRoundWon(n);
    } else if (winnerTeam_ >= 0 && IsBoostEnabled() && !rec->IsCpu() && rec->BoostLevel() + 1 < 6) {
      pendingBoost_[n] = 1;
    }
  }
}

void Manager::UpdateMatchPoint() {
  matchPointShared_ = 0;
  for (auto& m : matchPoint_) m = 0;
  // With a single set to win, the first set already decides, so there is no match point to show.
  if (setsToWin_ < 2) return;
  if (g_matchPointSource != nullptr) {
    matchPointShared_ = g_matchPointSource->CheckSharedMatchPoint(matchPoint_, kMaxPlayers) ? 1 : 0;
    return;
  }
  int atPoint = 0;
  for (int n = 0; n < playerCount_; ++n)
    if (setsWon_[n] >= setsToWin_ - 1) atPoint++;
  matchPointShared_ = atPoint >= 2 ? 1 : 0;
}

void Manager::ComputeFinishKind() {
  // The kind stays 0 when nobody unflagged is left in. Otherwise it is 4, unless the last loser's
  // pending attack record leads back to the winning team.
  finishKind_ = 0;
  bool anyAlive = false;
  for (const auto& p : players_)
    if (p && !p->IsOut() && !p->GetFlag()) anyAlive = true;
  if (!anyAlive) return;
  IMatchPlayer* loser = nullptr;
  for (const auto& p : players_) {
    if (!p || !p->IsOut() || p->GetTeam() == winnerTeam_) continue;
    // The player who went out last decides the finish; on equal frames the lower number is kept.
    if (loser == nullptr || p->GetOutFrame() > loser->GetOutFrame()) loser = p.get();
  }
  finishKind_ = 4;
  if (loser == nullptr) return;
  const AttackRecord* r = loser->FindPendingAttackRecord();
  if (r == nullptr || r->attacker < 0) return;
  IMatchPlayer* src = GetPlayer(r->attacker);
  if (src == nullptr || src->GetTeam() != winnerTeam_ || !loser->ShowsFinish()) return;
  // Bit 1 of attackByte is tested first and wins if both are set. Only the plain kind 1 stores a
  // chain length, so finishChain_ is not renewed for the others.
  if ((r->attackByte & 2) != 0) {
    finishKind_ = 2;
  } else if ((r->attackByte & 1) != 0) {
    finishKind_ = 3;
  } else {
    finishKind_ = 1;
    finishChain_ = r->chain;
  }
}

void Manager::UpdateRoundStats() {
  const GameSettingRecord* g = GetGameSetting();
  IMatchPlayer* loser = nullptr;
  for (const auto& p : players_) {
    if (!p || !p->IsOut() || p->GetTeam() == winnerTeam_) continue;
    if (loser == nullptr || p->GetOutFrame() > loser->GetOutFrame()) loser = p.get();
  }
  const AttackRecord* finish = loser != nullptr ? loser->FindPendingAttackRecord() : nullptr;
  for (int n = 0; n < kMaxPlayers; ++n) {
    IMatchPlayer* p = players_[n].get();
    if (p == nullptr) continue;
    const RoundFieldStats s = p->GetRoundStats();
    // The bests are bytes, so a longer chain is held at 255 instead of wrapping to a small number.
    if (s.maxChain > bestChain_[n]) bestChain_[n] = static_cast<u8>(s.maxChain > 255 ? 255 : s.maxChain);
    if (s.maxChain > bests_[n].bestChain) bests_[n].bestChain = static_cast<u8>(s.maxChain > 255 ? 255 : s.maxChain);
    allClearSum_[n] = static_cast<u16>(allClearSum_[n] + s.allClears);
    if (s.mostInOneLink > bests_[n].mostInOneLink)
      bests_[n].mostInOneLink = static_cast<u8>(s.mostInOneLink > 255 ? 255 : s.mostInOneLink);
    // Counters are kept for persons only: the local player, and everybody else just in type 1 with
    // play kind 0 or in type 4.
    const bool counted = !p->IsCpu() && (n == LocalSlot() || (g->gameType == 1 && g->playKind == 0) || g->gameType == 4);
    if (!counted) continue;
    u32* c = counters_[n].v;
    u32* t = totals_[n].v;
    // Counters 11 to 14 belong to the finishing attack and go to a counted player still in, once
    // the attack is traced to the winning team. The loop further down adds 0 to 10, so the two
    // ranges do not overlap.
    if (!p->IsOut() && finish != nullptr && finish->attacker >= 0 && loser->ShowsFinish()) {
      IMatchPlayer* src = GetPlayer(finish->attacker);
      if (src != nullptr && src->GetTeam() == winnerTeam_) {
        c[12]++;
        if (finish->chain == 1) c[11]++;
        if ((finish->attackByte & 1) != 0) c[13]++;
        if ((finish->attackByte & 2) != 0) c[14]++;
      }
    }
    for (int i = 0; i < 11; ++i) c[i] += s.counters[i];
    for (int i = 1; i <= 6; ++i) t[i] += s.totals[i];
    t[8] += s.totals[8];
    t[9] += s.totals[9];
    // Totals 0 and 7 are records and keep the highest value; the others are sums over the rounds.
    if (s.mostInOneLink > t[7]) t[7] = s.mostInOneLink;
    if (ruleKind_ != 0 && s.maxChain > t[0]) t[0] = s.maxChain;
  }
}

bool Manager::RetireCpuPlayers(bool dryRun) {
  // True means that computer players are there but were not retired, either because this is a dry
  // run or because several persons are in and must agree first. In the other cases it acts itself
  // and returns false.
  if (IsRoundDecided()) return false;
  int persons = 0;
  int best = 0;
  u32 bestScore = 0;
  bool retiredNow = false;
  for (int n = 0; n < kMaxPlayers; ++n) {
    IMatchPlayer* p = players_[n].get();
    if (p == nullptr || p->IsOut()) continue;
    if (RecordIsPerson(n)) {
      persons++;
    } else if (p->GetScoreValue() > bestScore) {
      bestScore = p->GetScoreValue();
      best = n;
    }
  }
  for (int n = 0; n < kMaxPlayers; ++n) {
    IMatchPlayer* p = players_[n].get();
    if (p == nullptr || p->IsOut() || RecordIsPerson(n)) continue;
    if (dryRun || persons > 1) return true;
    // One person left: all computer players go. No person left: the one with the best score stays
    // to finish the round.
    if (persons == 1 || n != best) {
      if (GetNetPlay() == nullptr) retireFrame_ = p->GetFrame();  // net play agrees on it first
      p->SetFlag(true);
      p->StopField();
      retired_ = 1;
      retiredNow = true;
    }
  }
  if (retiredNow) {
    if (IReplayHook* h = GetReplayHook()) h->OnRetire(stepCount_);
    gumo::ShowNotice(kNoticeCpusRetired);
  }
  return false;
}

void Manager::RequestRetireVote(bool start) {
  // Without net play the own queue entry shows the vote to the others.
  const bool queue = GetNetPlay() == nullptr;
  if (!start) {
    // 5 marks the vote as closed and survives a cancel, so no new one can start until ResetRound
    // sets 0.
    if (voteState_ != 5) voteState_ = 0;
    if (queue) SetOwnVote(0);
    return;
  }
  if (voteState_ != 0) return;
  // The dry run asks whether there is a computer player to retire. If not, the vote closes at once
  // and 255 tells the others so.
  voteState_ = RetireCpuPlayers(true) ? 1 : 5;
  if (queue) SetOwnVote(voteState_ == 1 ? 0 : 255);
}

void Manager::SetPlayerState(int n, u32 s) {
  if (Valid(n) && GetNetPlay() == nullptr) playerState_[n] = s;
}

// ---------------------------------------------------------------------------------------------
// Step permissions of online matches without net play

void Manager::SetOwnVote(u8 value) {
  // Byte 7 of the queue entry carries the vote: 0 for none, 1 for halted and in favour, 2 for
  // confirmed, 255 for refused.
  if (u8* e = queueLink_ != nullptr ? queueLink_->GetLocalEntry() : nullptr) e[7] = value;
}

bool Manager::GateStepPermissions() {
  bool proceed = IsPlaying() && !pauseOpen_;
  if (QueueOnline() && !queueLink_->IsQueueReady()) {
    proceed = false;  // the vote and the steps wait for the queue
  } else if (voteState_ == 1) {
    voteState_ = 2;
  }
  for (auto& p : players_) {
    if (p == nullptr) continue;
    // Remote input is taken in even when no steps are allowed, so it does not pile up during a
    // pause or while the queue is not ready.
    p->ReceiveRemoteInput();
    if (!IsPlaying()) {
      p->SetStepAllowed(true);
    } else if (!proceed) {
      p->SetStepAllowed(false);
    }
  }
  return proceed;
}

void Manager::UpdateStepPermissions() {
  if (GateStepPermissions()) {
    const bool voting = voteState_ >= 2 && voteState_ <= 4;
    for (int n = 0; n < kMaxPlayers; ++n) {
      IMatchPlayer* p = players_[n].get();
      if (p == nullptr) continue;
      bool allow;
      if (voting && (playerState_[n] != 1 || !RecordIsPerson(n) || n == LocalSlot())) {
        // While the vote runs, only what is behind another's confirmed input moves.
        allow = IsBehindConfirmedFrame(n);
      } else if (p->IsCpu()) {
        allow = CheckCpuLag(n);
      } else if (playerState_[n] == 2) {
        allow = IsNotAheadOfOthers(n);
      } else if (n == LocalSlot()) {
        allow = CheckLocalLag(n);
      } else {
        allow = IsInputReady(n);
      }
      p->SetStepAllowed(allow);
    }
  }
  // Runs after the permissions are set, because it reads them to tell whether anybody still moves.
  UpdateRetireVote();
}

bool Manager::LagWithin(int n, int j, u32 hold, u32 release) {
  const u32 frame = players_[n]->GetFrame();
  const u32 input = players_[j]->GetInputFrame();
  const u8 bit = static_cast<u8>(1u << j);
  // Two thresholds keep a player from flickering between stop and go. With hold 10 and release 4,
  // say, and input at 100, frame 111 stops; it goes on only when the input reaches 107. Bit j of
  // lagHold_[n] remembers that n is waiting for j. Both players must exist.
  if ((lagHold_[n] & bit) != 0) {
    if (frame > input + release) return false;
    lagHold_[n] = static_cast<u8>(lagHold_[n] & ~bit);
    return true;
  }
  if (frame > input + hold) {
    lagHold_[n] = static_cast<u8>(lagHold_[n] | bit);
    return false;
  }
  return true;
}

bool Manager::CheckCpuLag(int n) {
  if (!Valid(n) || players_[n] == nullptr) return false;
  bool ok = true;
  for (int j = 0; j < kMaxPlayers; ++j) {
    if (j == n || players_[j] == nullptr) continue;
    if (players_[n]->GetFrame() > players_[j]->GetFrame()) {
      ok = false;  // a CPU never runs ahead of anybody
    } else if (RecordIsPerson(j) && !LagWithin(n, j, kRoomLagHold, kRoomLagRelease)) {
      ok = false;
    }
  }
  return ok;
}

bool Manager::CheckLocalLag(int n) {
  if (!Valid(n) || players_[n] == nullptr) return false;
  if (playerState_[n] != 1) return true;
  const u32 kind = GetGameSetting()->playKind;
  const bool room = kind == 1 || kind == 2;
  bool ok = true;
  for (int j = 0; j < kMaxPlayers; ++j) {
    if (j == n || players_[j] == nullptr || !RecordIsPerson(j)) continue;
    // No early exit, so LagWithin can update the hold bit for every person even after one of them
    // has failed.
    if (!LagWithin(n, j, room ? kRoomLagHold : kOtherLagHold, room ? kRoomLagRelease : kOtherLagRelease)) ok = false;
  }
  return ok;
}

bool Manager::IsInputReady(int n) const {
  if (!Valid(n) || players_[n] == nullptr) return false;
  // In state 0 the player moves on without remote input; in any other state it needs some.
  return playerState_[n] == 0 || players_[n]->HasRemoteInput();
}

bool Manager::IsNotAheadOfOthers(int n) const {
  if (!Valid(n) || players_[n] == nullptr) return false;
  for (int j = 0; j < kMaxPlayers; ++j)
    if (j != n && players_[j] != nullptr && players_[n]->GetFrame() > players_[j]->GetFrame()) return false;
  return true;
}

bool Manager::IsBehindConfirmedFrame(int n) const {
  if (!Valid(n) || players_[n] == nullptr) return false;
  for (int j = 0; j < kMaxPlayers; ++j)
    if (j != n && players_[j] != nullptr && players_[n]->GetFrame() < players_[j]->GetInputFrame()) return true;
  return false;
}

bool Manager::RemoteVotesAll(bool confirmed) {
  for (int n = 0; n < kMaxPlayers; ++n) {
    if (players_[n] == nullptr || n == LocalSlot() || !RecordIsPerson(n)) continue;
    const u8* e = queueLink_ != nullptr ? queueLink_->GetMemberEntry(static_cast<u32>(n)) : nullptr;
    // The first round accepts any vote but 0, the confirming one only 2. A missing entry counts as
    // not voted, and with no remote persons the answer is true.
    if (e == nullptr || (confirmed ? e[7] != 2 : e[7] == 0)) return false;
  }
  return true;
}

void Manager::UpdateRetireVote() {
  if (voteState_ == 0 || voteState_ == 5) return;
  if (QueueOnline() && !queueLink_->IsQueueReady()) return;
  bool busy = false;
  for (int n = 0; n < kMaxPlayers && !busy; ++n) {
    IMatchPlayer* p = players_[n].get();
    if (p == nullptr) continue;
    if (n != LocalSlot() && RecordIsPerson(n) && queueLink_ != nullptr) {
      const u8* e = queueLink_->GetMemberEntry(static_cast<u32>(n));
      if (e != nullptr && e[7] == 255) {
        voteState_ = 5;  // a remote person refused
        return;
      }
    }
    // Busy while anybody still has input to use up, may step, or is behind known input. The vote
    // must not go ahead in that state, as the machines would retire the players at different
    // points.
    busy = (!p->IsCpu() && p->HasPendingInput()) || p->IsStepAllowed() || IsBehindConfirmedFrame(n);
  }
  // Two rounds: halt and publish 1, then publish 2 once all others have voted, and retire when all
  // show 2. Until then, new movement withdraws the vote and goes back to state 2.
  switch (voteState_) {
    case 2:
      if (!busy) {
        SetOwnVote(1);
        voteState_ = 3;
      }
      break;
    case 3:
    case 4:
      if (busy) {
        SetOwnVote(0);
        voteState_ = 2;
      } else if (voteState_ == 3 && RemoteVotesAll(false)) {
        SetOwnVote(2);
        voteState_ = 4;
      } else if (voteState_ == 4 && RemoteVotesAll(true)) {
        Retire();
        SetOwnVote(0);
        voteState_ = 5;
      }
      break;
    default:
      break;
  }
}

void Manager::UpdateRetireVoteNetPlay() {
  NetPlay* np = GetNetPlay();
  if (np == nullptr) return;
  if (voteState_ == 1) {
    // The frame is sent plus one because 0 from TakeAgreedFrame means no agreement yet; the one is
    // taken off again below. State 1 is repeated until sending succeeds.
    if (np->SendAgreement(static_cast<u32>(LocalSlot()), 0, retireFrame_ + 1, retireFrame_)) voteState_ = 2;
  } else if (voteState_ == 2) {
    const u32 agreed = np->TakeAgreedFrame();
    if (agreed != 0) {
      retireFrame_ = agreed - 1;
      Retire();
      voteState_ = 5;
    }
  }
}

void Manager::UpdateBgm() {
  const u32 type = GetGameSetting()->gameType;
  if (type == 2 || type == 6) return;
  if (musicHold_ > 0) {
    musicHold_--;
    return;
  }
  if (musicStopped_ != 0 || !IsBgmEnabled()) return;
  u32 want = 0;
  for (const auto& p : players_) {
    if (!p) continue;
    const u32 d = p->GetBgmVariant();
    // Variant 1 from any player beats all others. Among the rest the later player prevails: 3
    // followed by a local team member's 2 gives 2.
    if (d != 0 && d != 2) {
      if (want != 1) want = d;
    } else if (d == 2 && want != 1 && dangerLocalOnly_ != 0 && p->GetTeam() == localTeam_) {
      want = 2;
    }
  }
  if (want == musicChannel_) return;
  // While suspended the change is only put off: musicChannel_ keeps the old value, so the
  // difference is found again later.
  if (musicSuspensions_ != 0) return;
  // Holds the choice for the next 30 updates, so that a quickly changing field does not make the
  // music jump back and forth.
  musicHold_ = 30;
  // Channel 0 is paused and resumed, so it goes on where it left off; the other channels are
  // stopped and start anew.
  if (musicChannel_ != 0) {
    if (musicChannel_ < 5) StopBgmChannel(musicChannel_, true);
    if (want == 0) {
      ResumeBgmChannel(0, 16);
    } else {
      RestartBgmChannel(want, 0);
    }
  } else {
    FadeOutAndPauseBgm(0, 16);
    if (want == 0) {
      ResumeBgmChannel(0, 16);
    } else {
      RestartBgmChannel(want, 0);
    }
  }
  musicChannel_ = want;
}

void Manager::SuspendBgm(u32 frames) {
  if (musicStopped_ != 0) return;
  // Suspensions nest: the first one fades the music, later ones just count, and ResumeBgm acts
  // when the last is lifted.
  if (musicSuspensions_ == 0 && musicChannel_ < 5 && !IsBgmChannelPaused(musicChannel_))
    FadeOutAndPauseBgm(musicChannel_, frames);
  musicSuspensions_++;
}

void Manager::ResumeBgm(u32 frames) {
  if (musicStopped_ != 0 || musicSuspensions_ == 0) return;
  if (--musicSuspensions_ != 0) return;
  // If no channel was chosen yet, the plain channel 0 is brought up.
  const u32 ch = musicChannel_ < 5 ? musicChannel_ : 0;
  if (IsBgmChannelPaused(ch)) {
    ResumeBgmChannel(ch, frames);
  } else {
    RestartBgmChannel(ch, frames);
  }
  if (ch != 0) SetBgmChannelPaused(0, true);
  for (u32 c = 1; c <= 3; ++c)
    if (c != ch) StopBgmChannel(c, false);
}

void Manager::FadeOutBgmOnDecision(bool flag) {
  if (!IsBgmEnabled()) return;
  // flag forces the stop; without it, music still on the plain channel 0 plays on. Once
  // musicStopped_ is set, UpdateBgm, SuspendBgm and ResumeBgm do nothing until ResetRound.
  if (flag || (musicStopped_ == 0 && musicChannel_ != 0)) {
    for (u32 c = 0; c < 5; ++c) StopBgmChannel(c, true);
    musicStopped_ = 1;
  }
}

void Manager::StopAllBgm() {
  if (musicStopped_ != 0) return;
  musicStopped_ = 1;
  for (u32 c : {0u, 4u, 2u, 3u, 1u}) StopBgmChannel(c, false);
}

void Manager::PlayLocalResultSound() {
  if (static_cast<i32>(localTeam_) != winnerTeam_ || resultJingle_ == 0 || !IsMatchSoundEnabled()) return;
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(1019);
}

void Manager::QueueVoice(int player, int voice) {
  // A fifth voice is dropped. The one being played keeps its place at the front until it ends, so
  // it takes up one of the four.
  if (voiceQueueCount_ >= 4) return;
  voiceQueue_[voiceQueueCount_++] = {static_cast<u8>(player), static_cast<u8>(voice)};
}

void Manager::UpdateVoiceQueue() {
  // One voice at a time: the front entry starts in one call and is removed in a later one, when
  // its player has fallen silent; the next starts the call after. IsResultReady waits for the
  // queue to empty.
  if (voicePlaying_ == 0 && voiceQueueCount_ > 0) {
    PlayPlayerVoice(voiceQueue_[0].player, voiceQueue_[0].voice, 0, true);
    voicePlaying_ = 1;
  } else if (voicePlaying_ != 0 && !IsPlayerVoiceBusy(voiceQueue_[0].player)) {
    for (int i = 1; i < voiceQueueCount_; ++i) voiceQueue_[i - 1] = voiceQueue_[i];
    voiceQueueCount_--;
    voicePlaying_ = 0;
  }
  for (int n = 0; n < kMaxPlayers; ++n) {
    if (eventRequest_[n] == 0) continue;
    eventRequest_[n] = 0;
    PlayPlayerEventSe(n);
  }
}

u32 Manager::PlayPlayerEventSe(int n) {
  i32 winner = winnerTeam_;
  if (winner < 0) {
    // Before the round is settled, a dry check foretells the winner. winnerTeam_ is then put back
    // to -1, so the guess is not taken for a result.
    CheckRoundEnd(true);
    winner = winnerTeam_;
    winnerTeam_ = -1;
  }
  const int local = LocalSlot();
  // When the local team is about to take the set, the result sound comes instead, so this effect
  // is left out and ~0u returned in place of a sound.
  if (static_cast<i32>(localTeam_) == winner && resultJingle_ != 0 && Valid(local) &&
      roundWins_[local] + 1 >= winsToTakeSet_)
    return ~0u;
  return PlayPlayerSe(static_cast<u32>(n), 24, 0);
}

}  // namespace Gumo
