// Replays built by the real recorder without a match: scripted operation bytes and events, for
// format tests, corruption tables and fuzz seeds.
#pragma once
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/replay/replay_record.h"

namespace Gumo::Replay::Testing {

// The operation byte of player p at frame f of round r.
inline u8 SyntheticOp(u32 r, u32 p, u32 f) { return static_cast<u8>(((f / (3 + p)) + r * 7 + p) % 40); }

// An image followed by its order byte (native).
inline std::vector<u8> MakeSyntheticReplay(u8 players, u32 rounds, u32 frames, u32 rule = 1) {
  InitGameSettingStore();
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
  SetupVersusMatch(rule, players, 0);
  Record rec;
  rec.WriteHeader();
  for (u32 r = 0; r < rounds; ++r) {
    rec.BeginRound();
    rec.SetRoundSeed(0x1000u * (r + 1) + 7);
    for (u32 f = 0; f < frames; ++f) {
      for (u8 p = 0; p < players; ++p) rec.RecordOperation(p, SyntheticOp(r, p, f));
      if (f % 50 == 49) {
        ReplayEvent e;
        e.frame = f;
        e.startFrame = f - 20;
        e.player = f % players;
        e.amount = f * 3;
        e.count = 1 + f % 9;
        e.detail = f % 31;
        e.kind = f % 7;
        rec.RecordMove(e);
      }
    }
    rec.EndRound();
  }
  rec.FinishRecord();
  return rec.GetImage();
}

}  // namespace Gumo::Replay::Testing
