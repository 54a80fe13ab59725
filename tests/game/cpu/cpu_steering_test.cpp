// CPU players in a headless match steer every shape to the placement their search committed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/game/cpu/com.h"
#include "src/game/cpu/think.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/net_play.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/input.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Think {
namespace {

struct Landed {
  uint32_t landings = 0;
  uint32_t misplaced = 0;
};

// Fresh stores for a two-player classic match; `third` is SetupVersusMatch's last argument.
void FreshClassicMatch(uint32_t third) {
  SetMatchAudio(nullptr);
  ResetMatchFeedback();
  InitGameSettingStore();
  ResetGameSaveRecord(GetGameSaveRecord());
  ResetGumo2ModeSetting();
  SetupVersusMatch(1, 2, third);
}

// Makes player n a CPU of the level, character 0 (the full set of moves), normal handicap.
void MakeCpuPlayer(uint32_t n, int level) {
  PlayerSettingRecord* r = GetPlayerSetting(n);
  r->character = 0;
  r->flags = static_cast<uint16_t>((r->flags & ~(kFlagHandicapMask | kFlagCpuMask)) | kNormalHandicap |
                                   ((n + 1) << kFlagCpuShift));
  r->strength = static_cast<uint16_t>(level << 2);
}

// A classic round of the set-up match whose CPUs come from the CPU factory, started with the seed.
struct ClassicRound {
  Manager manager{1, 2};
  GameMode::Gumo2Mode mode;
  ClassicRound(uint32_t seed, bool applyColors) {
    mode.SetCpuFactory(&SetupCpu, nullptr);
    manager.SetGameMode(&mode);
    manager.ResetMatch();
    manager.SetSeed(seed);
    manager.ResetRound();
    if (applyColors) manager.ApplyPlayerColors();
    manager.BeginPlay();
  }
};

// Plays `steps` game steps of a classic round between two CPUs of the given levels.
void Play(int level0, int level1, uint32_t steps, Landed out[2]) {
  FreshClassicMatch(0);
  MakeCpuPlayer(0, level0);
  MakeCpuPlayer(1, level1);
  ClassicRound round(77, true);
  Manager& manager = round.manager;
  for (uint32_t i = 0; i < steps && !manager.IsRoundDecided(); ++i) manager.Update();
  for (int n = 0; n < 2; ++n) {
    auto* p = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(n));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->IsCpu());
    auto* cpu = dynamic_cast<Base*>(p->GetThink());
    ASSERT_NE(cpu, nullptr);
    out[n].landings = cpu->GetLandings();
    out[n].misplaced = cpu->GetMisplacedLandings();
  }
  manager.EndRound();
}

TEST(CpuSteering, ShapesLandWhereTheSearchPlacedThem) {
  struct Case {
    int level0, level1;
  };
  // Levels 9 and 8 drop at once, 6 and 3 wait in position first; all turn and climb.
  for (const Case c : {Case{9, 6}, Case{8, 3}}) {
    Landed l[2];
    Play(c.level0, c.level1, 1500, l);
    for (int n = 0; n < 2; ++n) {
      EXPECT_GE(l[n].landings, 6u) << "level " << (n ? c.level1 : c.level0);
      EXPECT_EQ(l[n].misplaced, 0u) << "level " << (n ? c.level1 : c.level0);
    }
  }
}

TEST(CpuSteering, BeginnersGetChainHintsCpusDoNot) {
  FreshClassicMatch(1);
  PlayerSettingRecord* person = GetPlayerSetting(0);
  person->flags = static_cast<uint16_t>((person->flags & ~kFlagHandicapMask) | 1);
  ClassicRound round(5, false);
  Manager& manager = round.manager;
  auto* p0 = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(0));
  auto* p1 = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(1));
  ASSERT_TRUE(p0->HasEntertainmentSimulator());
  EXPECT_FALSE(p0->IsCpu());
  EXPECT_FALSE(p1->HasEntertainmentSimulator());
  EXPECT_TRUE(p1->IsCpu());
  // The person's shapes pile up at the spawn column; the search finishes between shapes.
  bool handed = false;
  for (int i = 0; i < 600 && !manager.IsRoundDecided(); ++i) {
    manager.Update();
    handed = handed || p0->GetHintRecord() != nullptr;
  }
  EXPECT_TRUE(handed);
  manager.EndRound();
}

// A link of net play that goes nowhere; this machine is member 0.
class QuietLink : public NetLink {
 public:
  uint32_t GetMemberCount() const override { return 2; }
  uint32_t GetOwnIndex() const override { return 0; }
  uint32_t GetOwnerIndex() const override { return 0; }
  bool SendToMember(uint32_t, const uint8_t*, uint32_t) override { return true; }
  bool SendToAll(const uint8_t*, uint32_t) override { return true; }
  bool SendUnreliableToMember(uint32_t, const uint8_t*, uint32_t) override { return true; }
  void SetReceiveHandler(Handler, void*) override {}
  void SuspendQueue() override {}
  void ResumeQueue() override {}
  bool IsQueueSuspended() const override { return false; }
  void HandleConnectionLost() override {}
};

// Online, the person at the other machine is shown its chain hints here as well when it plays
// on one of the two easiest handicaps.
TEST(CpuSteering, OnlineABeginnerAtTheOtherMachineGetsChainHintsHere) {
  for (const int handicap : {1, 2}) {
    SCOPED_TRACE(handicap);
    FreshClassicMatch(0);
    GetGameSetting()->localSlot = 0;
    for (uint32_t n = 0; n < 2; ++n) {
      PlayerSettingRecord* r = GetPlayerSetting(n);
      r->flags = static_cast<uint16_t>((r->flags & ~(kFlagHandicapMask | kFlagCpuMask)) |
                                       (n == 1 ? handicap : kNormalHandicap));
    }
    Manager manager{1, 2};
    GameMode::Gumo2Mode mode;
    mode.SetCpuFactory(&SetupCpu, nullptr);
    manager.SetGameMode(&mode);
    QuietLink link;
    NetPlay net(0, &link, &manager);
    manager.ResetMatch();
    manager.SetSeed(5);
    manager.ResetRound();
    ASSERT_TRUE(net.IsRemotelyControlled(1));
    auto* p1 = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(1));
    ASSERT_NE(p1, nullptr);
    EXPECT_FALSE(p1->IsCpu());
    EXPECT_EQ(p1->HasEntertainmentSimulator(), handicap <= 1);
    manager.EndRound();
  }
}

// Steps from each spawn to the first drop bit the CPU's controller acted on (-1: never dropped).
std::vector<int> FirstDropSteps(int level, uint32_t steps) {
  FreshClassicMatch(0);
  MakeCpuPlayer(0, level);
  MakeCpuPlayer(1, level);
  ClassicRound round(9, false);
  Manager& manager = round.manager;
  auto* p = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(0));
  std::vector<int> out;
  bool wasActive = false;
  int sinceSpawn = 0;
  for (uint32_t i = 0; i < steps && !manager.IsRoundDecided(); ++i) {
    manager.Update();
    Operate::GumoOperateBase* op = p->GetOperate();
    const bool active = op->IsActive();
    if (active && !wasActive) {
      out.push_back(-1);
      sinceSpawn = 0;
    }
    wasActive = active;
    if (!active || out.empty()) continue;
    ++sinceSpawn;
    if (out.back() < 0 && (op->GetRecordedOperations() & (Input::kSoftDrop | Input::kQuickDrop)) != 0)
      out.back() = sinceSpawn;
  }
  manager.EndRound();
  if (!out.empty()) out.pop_back();  // the shape still falling when the run stopped
  return out;
}

TEST(CpuSteering, DropWaits) {
  // Level 0 never drops: its shapes fall by gravity.
  const std::vector<int> never = FirstDropSteps(0, 1500);
  ASSERT_GE(never.size(), 2u);
  for (int d : never) EXPECT_EQ(d, -1);
  // Level 3 waits in position for its drop wait (80 steps, 70% of it in an attack mode).
  const std::vector<int> patient = FirstDropSteps(3, 2500);
  ASSERT_GE(patient.size(), 3u);
  for (int d : patient) EXPECT_GE(d, 80 * 70 / 100);
  // Level 9 has no wait: it drops as soon as the shape stands in its column and rotation.
  const std::vector<int> fast = FirstDropSteps(9, 800);
  ASSERT_GE(fast.size(), 3u);
  for (int d : fast) {
    EXPECT_GE(d, 1);
    EXPECT_LE(d, 12);
  }
}

TEST(CpuSteering, CpuLevelFromTheSetUpRecord) {
  PlayerSettingRecord r{};
  r.flags = kNormalHandicap;
  r.strength = 5 << 2;
  EXPECT_EQ(GetCpuLevel(r, 1), 5);
  r.flags = 0;  // handicap 0: two levels down
  EXPECT_EQ(GetCpuLevel(r, 1), 3);
  r.flags = 4;
  r.strength = 9 << 2;
  EXPECT_EQ(GetCpuLevel(r, 1), 9);  // clamped
  r.strength = 1;                    // maximum strength
  EXPECT_EQ(GetCpuLevel(r, 0), 9);
  EXPECT_EQ(GetCpuLevel(r, 3), 2);   // only in game types 0-2
  // Handicap levels 5-7 add nothing; the level stays within 0..9 at both ends.
  struct Case {
    u8 handicap;
    u16 strength;
    u32 gameType;
    int level;
  } cases[] = {{7, 8 << 2, 1, 8}, {5, 3 << 2, 1, 3}, {0, 1 << 2, 1, 0}, {2, 1, 5, 0}, {2, 0xFFFF, 6, 9}};
  for (const Case& k : cases) {
    r.flags = k.handicap;
    r.strength = k.strength;
    EXPECT_EQ(GetCpuLevel(r, k.gameType), k.level) << int(k.handicap) << " " << k.strength;
  }
}

}  // namespace
}  // namespace Gumo::Think
