/*
 * Drives the match manager through sets and rounds, with scripts, the CPU players' search or a
 * replay behind the moves, and folds the outcome into one hash. Settings reach the match through
 * stores that live outside Run, so Run resets them first, writes the options in, and lets a replay
 * replace them. The manager and the game mode are built after that, from the rule that results.
 * Each round is then seeded, reset, played, hashed and closed, with the recorder or the replay
 * player opened before it and closed after it.
 */
#include "tools/matchsim/matchsim.h"

#include <cstdio>
#include <memory>

#include "src/game/cpu/com.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/replay/replay_player.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"

namespace Gumo::MatchSim {
namespace {

// Reaches MakeInput as an untyped context pointer, so it has to stay alive as long as the mode can
// ask for inputs.
struct Scripts {
  std::vector<std::vector<uint8_t>> perPlayer;
};

std::unique_ptr<Input::IActionInput> MakeInput(int index, void* context) {
  auto* s = static_cast<Scripts*>(context);
  const size_t i = static_cast<size_t>(index);
  // A player past the end of the list gets an empty script rather than an out-of-range read.
  return std::make_unique<Input::ScriptedInput>(i < s->perPlayer.size() ? s->perPlayer[i] : std::vector<uint8_t>{});
}

// The character a seat plays (see Options::characters).
int SeatCharacter(const Options& o, uint32_t seat) {
  return ClampCharacterId(seat < o.characters.size() ? o.characters[seat] : o.characters.empty() ? 0 : o.characters[0]);
}

}  // namespace

std::string Result::HashLine() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "hash %016llx", static_cast<unsigned long long>(hash));
  return buf;
}

// Depends on its arguments alone, and returns exactly length bytes.
std::vector<uint8_t> BuiltInScript(int player, uint32_t seed, size_t length) {
  // A simple placer: every 24 steps choose a column shift and a turn, then hold soft drop.
  Random r{seed * 2654435761u + static_cast<uint32_t>(player) * 40503u + 1};
  std::vector<uint8_t> out;
  out.reserve(length);
  while (out.size() < length) {
    // One cycle takes 2 * |shift| + 2 * turns + 17 steps: a shift of -2 with one turn gives 4 + 2
    // + 17 = 23.
    const int shift = static_cast<int>(r.Rand(6)) - 3;
    const int turns = r.Rand(4);
    const uint8_t dir = shift < 0 ? Input::kLeft : Input::kRight;
    for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) {
      out.push_back(dir);
      // The neutral step parts equal presses, so that two moves do not merge into one held
      // direction.
      out.push_back(0);
    }
    for (int i = 0; i < turns; ++i) {
      out.push_back(Input::kTurnRight);
      out.push_back(0);
    }
    for (int i = 0; i < 16; ++i) out.push_back(Input::kSoftDrop);
    out.push_back(0);
  }
  // The last cycle may run past length and is cut off wherever it stands.
  out.resize(length);
  return out;
}

Result Run(const Options& o) {
  Result res;
  const int players = o.players < 2 ? 2 : o.players > 4 ? 4 : o.players;
  Scripts scripts;
  for (int i = 0; i < players; ++i) {
    const size_t k = static_cast<size_t>(i);
    // An empty script counts as none given, so the player falls back to the built-in one.
    scripts.perPlayer.push_back(k < o.scripts.size() && !o.scripts[k].empty() ? o.scripts[k]
                                                                               : BuiltInScript(i, o.seed, 100000));
  }
  SetMatchAudio(nullptr);
  ResetMatchFeedback();
  InitGameSettingStore();
  ResetGameSaveRecord(GetGameSaveRecord());
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
  const uint32_t rule = o.rule == 0 ? 0 : 1;
  SetupVersusMatch(rule, static_cast<uint8_t>(players), 0);
  for (uint32_t n = 0; n < static_cast<uint32_t>(players); ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    r->flags = static_cast<uint16_t>((r->flags & ~kFlagHandicapMask) | kNormalHandicap);
    r->character = SeatCharacter(o, n);
    const int level = n < o.cpuLevels.size() ? o.cpuLevels[n] : -1;
    r->flags = static_cast<uint16_t>(r->flags & ~kFlagCpuMask);
    if (level >= 0) {
      // The CPU field holds n + 1, because 0 is what the cleared mask leaves for a scripted
      // player; player 2 gets 3.
      r->flags = static_cast<uint16_t>(r->flags | ((n + 1) << kFlagCpuShift));
      // The level sits above the two lowest bits: level 9, the highest after clamping, is stored
      // as 36.
      r->strength = static_cast<uint16_t>((level > 9 ? 9 : level) << 2);
    }
  }
  // Playback sets the match up from the replay; its records and rule settings are put back when
  // the replay player goes away.
  std::unique_ptr<Replay::Player> playback;
  if (o.replayIn != nullptr) {
    playback = std::make_unique<Replay::Player>();
    // On failure the result carries only the error, with no lines and a hash of 0.
    if (!playback->ReadHeader(o.replayIn->data(), o.replayIn->size(), &res.error)) return res;
  }
  // A replay brings its own rule.
  const uint32_t matchRule = playback != nullptr ? (GetGameSetting()->rule == 0 ? 0u : 1u) : rule;
  // Locals go away in reverse order: the mode before the manager it is attached to, and playback
  // last, so the settings are put back after both are gone.
  Manager manager(matchRule, players);
  std::unique_ptr<GameMode::Base> mode = GameMode::CreateGameMode(matchRule);
  mode->SetInputFactory(&MakeInput, &scripts);
  // CPU players think for themselves in a replay too: the field waits on their search, and the
  // search is seeded from the round, so they decide as they did when the match was recorded.
  mode->SetCpuFactory(&Think::SetupCpu, nullptr, &Think::HandOverToCpu);
  manager.SetGameMode(mode.get());
  std::unique_ptr<Replay::Record> record;
  if (playback != nullptr) {
    playback->ApplyToManager();
    // Playback wins over recording: with replayIn set, replayOut is left untouched.
    playback->StartPlayback();
  } else if (o.replayOut != nullptr) {
    record = std::make_unique<Replay::Record>();
    record->WriteHeader();
  }
  Random seeds{o.seed};
  Fnv h;
  int round = 0;
  for (int set = 0; set < (o.sets < 1 ? 1 : o.sets) || (playback != nullptr && playback->HasMoreRounds()); ++set) {
    // Repeats the test at the end of the round loop, whose break leaves only the current set.
    if (o.maxRounds > 0 && round >= o.maxRounds) break;
    manager.ResetMatch();
    while (true) {
      ++round;
      uint32_t roundSeed = 0;
      if (playback != nullptr) {
        playback->BeginRound();
        roundSeed = playback->GetRoundSeed();
      } else {
        roundSeed = (static_cast<uint32_t>(seeds.Rand(0)) << 16) | seeds.Rand(0);
      }
      if (record != nullptr) {
        record->BeginRound();
        record->SetRoundSeed(roundSeed);
      }
      manager.SetSeed(roundSeed);
      manager.ResetRound();
      manager.ApplyPlayerColors();
      manager.BeginPlay();
      uint32_t frames = 0;
      while (!manager.IsPhaseFinished() && frames < o.maxRoundSteps) {
        manager.Update();
        ++frames;
      }
      // Reached when the step limit ran out first; the phase has to be closed before the results
      // are read.
      if (!manager.IsPhaseFinished()) manager.EndPlay();
      int winner = -1;
      if (manager.GetWinnerTeam() >= 0) {
        for (int n = 0; n < players; ++n) {
          IMatchPlayer* p = manager.GetPlayer(n);
          if (p != nullptr && p->GetTeam() == manager.GetWinnerTeam()) {
            // On a team of several players, the lowest index stands for the winner.
            winner = n;
            break;
          }
        }
      }
      for (int n = 0; n < players; ++n) {
        IMatchPlayer* p = manager.GetPlayer(n);
        // A missing player adds zeros, so each player always feeds the same number of bytes to the
        // hash.
        h.U32(p != nullptr ? p->GetScoreValue() : 0);
        h.U32(p != nullptr ? p->GetFrame() : 0);
        h.U32(manager.GetMaxChain(n));
      }
      res.totalSteps += manager.GetStepCount();
      char line[96];
      std::snprintf(line, sizeof line, "round %d winner %d steps %u", round, winner, manager.GetStepCount());
      res.lines.push_back(line);
      // The line's text is part of the hash, so changing its wording changes every expected hash.
      h.Str(line);
      if (record != nullptr) {
        record->MarkResults();
        record->EndRound();
      }
      if (playback != nullptr) playback->EndRound();
      manager.EndRound();
      // The second test ends a set after a drawn round when no number of wins is set that could
      // decide it.
      if (manager.IsMatchDecided() || (winner < 0 && manager.GetWinsToTakeSet() == 0)) break;
      // The round number runs on across sets, so this limit counts the whole run.
      if (round > 1000 || (playback != nullptr && !playback->HasMoreRounds())) break;
      if (o.maxRounds > 0 && round >= o.maxRounds) break;
    }
    // A replay that has run out ends the match even if o.sets asks for more.
    if (playback != nullptr && !playback->HasMoreRounds()) break;
  }
  if (record != nullptr) {
    record->FinishRecord();
    *o.replayOut = record->GetImage();
    res.replayCut = record->DescribeCut();
  }
  if (playback != nullptr && playback->IsCut())
    res.replayCut = "the replay was cut short when it was recorded: its " + std::to_string(playback->GetRoundCount()) +
                    " rounds do not hold the whole match";
  for (int n = 0; n < players; ++n) {
    h.U32(manager.GetRoundWins(n));
    h.U32(manager.GetSetsWon(n));
  }
  h.U32(manager.GetSeed());
  res.hash = h.h;
  return res;
}

}  // namespace Gumo::MatchSim
