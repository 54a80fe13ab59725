// Any replay the player takes builds a battle history whose items, columns and set-up items stay
// within bounds, however its move lists look; the cursor walks every column.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/game/replay/replay_player.h"
#include "src/game/view/battle_history_nav.h"
#include "tests/game/replay/fuzz_layout.h"

using namespace Gumo;

namespace {

void Check(bool ok) {
  // A trap kills the process in every build, while assert would vanish under NDEBUG and let a
  // broken model pass.
  if (!ok) __builtin_trap();
}

void Exercise(const View::BattleHistoryModel& h, u32 players) {
  const auto& items = h.Items();
  const auto& columns = h.Columns();
  // Players bring start items at frame 0, so a model without columns is accepted for a player
  // count of 0 alone.
  Check(!columns.empty() || players == 0);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    Check(columns[c].firstItem < items.size());
    if (c > 0) Check(columns[c].x > columns[c - 1].x && h.ColumnFrame(c) > h.ColumnFrame(c - 1));
  }
  for (const auto& item : items) {
    Check(item.move < h.Moves().size() && item.column >= 0 && static_cast<std::size_t>(item.column) < columns.size());
    // -1 ends a link list. The size is cast to signed because in an unsigned comparison -1 would
    // become a huge number and trap on a valid list.
    Check(item.next < static_cast<i32>(items.size()) && item.nextOfPlayer < static_cast<i32>(items.size()));
  }
  if (columns.empty()) return;
  View::BattleHistoryNav nav;
  nav.Attach(&h, players);
  View::HistoryCursor cursor;
  const u32 start = h.FindNearestColumn(h.ColumnFrame(columns.size() / 2));
  cursor.Reset(static_cast<i32>(start), static_cast<i32>(columns.size()));
  nav.Open(start);
  for (u32 n = 0; n < 40; ++n) {
    const i32 moved = cursor.Move(n % 3 == 0 ? 10 : 1);
    if (moved != 0) nav.MoveTo(cursor.current, n % 2 == 0);
    // The cap of 12 ends the loop even if Remaining never reaches 0, so a stuck scroll cannot hang
    // the run.
    for (u32 s = 0; s < 12 && nav.Remaining() != 0; ++s) nav.ScrollStep();
    Check(nav.SetUpItems().size() <= View::BattleHistoryNav::kMaxSetUpItems);
    for (u32 i : nav.SetUpItems()) {
      Check(i < items.size());
      (void)nav.GroupLineLength(i, nav.TimelinePosition(i));
    }
    (void)nav.SeekFrame(static_cast<u32>(cursor.current));
    (void)nav.ScrollBarFrames();
    // Passing 0 as the held buttons clears the stop flags, so the next Move at an end wraps
    // instead of staying at the last column for the rest of the loop.
    cursor.ReleaseEnds(0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer calls this entry point many times in one process; the static initialiser sets the
  // store up on the first call only.
  static const bool ready = [] {
    InitGameSettingStore();
    return true;
  }();
  (void)ready;
  std::vector<u8> img = Replay::Testing::ExpandFuzzInput(data, size);
  if (img.empty()) return 0;
  std::vector<u8> native;
  std::string error;
  if (!Replay::LoadReplayImage(img.data(), img.size(), &native, &error)) return 0;
  Replay::Player player;
  if (!player.ReadHeader(native.data(), native.size(), &error)) return 0;
  const u32 players = native[Replay::Hdr::kPlayerCount];
  player.StartPlayback();
  // At most four rounds are played, which bounds the time one input can take.
  for (u32 r = 0; r < 4 && player.HasMoreRounds(); ++r) {
    player.BeginRound();
    View::BattleHistoryModel h;
    h.Build(View::ReadRoundMoves(player), players);
    Check(h.RecordedMoveCount() <= player.GetMoveCount());
    Exercise(h, std::min<u32>(players, 4));
    player.EndRound();
  }
  return 0;
}
