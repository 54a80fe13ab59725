// Players, the pair controller and attacks on real classic fields in a headless match.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/game/main/tutorial.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/net_play.h"
#include "src/game/rules/player/fire.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"

namespace Gumo {
namespace {

using Player::GumoPlayerBase;

struct Match {
  explicit Match(int players = 2, bool quickDrop = false, u8 localSlot = 0) {
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->quickDrop = quickDrop ? 1 : 0;
    SetupVersusMatch(1, static_cast<u8>(players), 0);
    GetGameSetting()->localSlot = localSlot;
    for (u32 n = 0; n < static_cast<u32>(players); ++n) GetPlayerSetting(n)->flags = kNormalHandicap;
    manager = std::make_unique<Manager>(1, players);
    mode = std::make_unique<GameMode::Gumo2Mode>();
    manager->SetGameMode(mode.get());
    manager->ResetMatch();
    manager->SetSeed(3);
    manager->ResetRound();
    manager->ApplyPlayerColors();
  }
  ~Match() {
    manager->EndRound();
    mode.reset();
    manager.reset();
    ResetGumo2ModeSetting();
  }
  GumoPlayerBase* P(int n) { return static_cast<GumoPlayerBase*>(manager->GetPlayer(n)); }
  Operate::GumoOperateBase* Op(int n = 0) { return P(n)->GetOperate(); }
  Field::GumoFieldBase* F(int n = 0) { return P(n)->GetField(); }
  void FillColumn(int x, int fromRow = 3) {
    for (int r = fromRow; r <= 14; ++r) F()->CreateObject(x, r, Field::kGarbage, Obj::kRest);
  }
  // Hands the controller its next shape.
  void SpawnNext(int n = 0) {
    P(n)->GetNext()->StartSlide(true);
    P(n)->GetNext()->UpdateSlide();
    Op(n)->Spawn();
  }
  bool StepWith(u16 ops, int n = 0) {
    Op(n)->AddPendingOperations(ops);
    return Op(n)->Step();
  }
  std::unique_ptr<Manager> manager;
  std::unique_ptr<GameMode::Gumo2Mode> mode;
};

TEST(PairController, SpawnsAtTheSpawnCell) {
  Match m;
  m.SpawnNext();
  EXPECT_EQ(m.Op()->GetColumn(), 3);
  EXPECT_EQ(m.Op()->GetRow(), 3);
  EXPECT_EQ(m.Op()->GetRotation(), 0u);
  EXPECT_EQ(m.Op()->GetPieceCount(), 2);
  EXPECT_EQ(m.Op()->GetPiece(1)->GetRow(), 2);  // the second piece on top
}

TEST(PairController, QuarterTurnsAnimateOverEightSteps) {
  struct Case {
    u16 button;
    u32 rotations[4];
  } cases[] = {{Input::kTurnRight, {1, 2, 3, 0}}, {Input::kTurnLeft, {3, 2, 1, 0}}};
  for (const Case& c : cases) {
    Match m;
    m.SpawnNext();
    for (int k = 0; k < 4; ++k) {
      m.StepWith(c.button);
      EXPECT_EQ(m.Op()->GetRotation(), c.rotations[k]);
      EXPECT_NE(m.Op()->GetTurnFlags(), 0);
      for (int s = 0; s < 7; ++s) m.StepWith(0);
      EXPECT_EQ(m.Op()->GetTurnFlags(), 0) << k;
      EXPECT_EQ(m.Op()->GetAngle(), static_cast<u16>(0x4000 * c.rotations[k]));
    }
  }
}

// Every turn the shape tries is told to its field, refused ones too, left ones as left.
TEST(PairController, EveryTriedTurnIsToldToTheField) {
  struct TurnsHeard : Field::GumoFieldClassic {
    using GumoFieldClassic::GumoFieldClassic;
    void NotifyTurn(bool left) override { heard.push_back(left ? 'L' : 'R'); }
    std::string heard;
  };
  Match m;
  auto field = std::make_unique<TurnsHeard>(m.P(0), 6, 12);
  TurnsHeard* f = field.get();
  m.P(0)->SetField(std::move(field));
  m.P(0)->SetOperate(std::make_unique<Operate::GumoOperateBase>(m.P(0), f));
  m.FillColumn(2);
  m.FillColumn(4);
  m.SpawnNext();
  m.StepWith(Input::kTurnRight);  // both sides blocked: refused
  for (int s = 0; s < 8; ++s) m.StepWith(0);
  m.StepWith(Input::kTurnLeft);
  EXPECT_EQ(f->heard, "RL");
}

TEST(PairController, KicksAndRefusalsFromTheSpawnRotation) {
  struct Case {
    const char* name;
    int blocked[2];  // columns filled with garbage (0: none)
    u16 button;
    int column;
    u32 rotation;
  } cases[] = {
      {"open, clockwise", {0, 0}, Input::kTurnRight, 3, 1},
      {"right blocked: kick left", {4, 0}, Input::kTurnRight, 2, 1},
      {"left blocked: kick right", {2, 0}, Input::kTurnLeft, 4, 3},
      {"both blocked: refused", {2, 4}, Input::kTurnRight, 3, 0},
  };
  for (const Case& c : cases) {
    Match m;
    for (int x : c.blocked)
      if (x != 0) m.FillColumn(x);
    m.SpawnNext();
    m.StepWith(c.button);
    EXPECT_EQ(m.Op()->GetRotation(), c.rotation) << c.name;
    for (int s = 0; s < 8; ++s) m.StepWith(0);
    EXPECT_EQ(m.Op()->GetColumn(), c.column) << c.name;
    EXPECT_EQ(m.Op()->GetPiece(0)->GetColumn(), c.column) << c.name;
  }
}

TEST(PairController, TwoRefusedPressesMakeAQuickTurn) {
  Match m;
  m.FillColumn(2);
  m.FillColumn(4);
  m.SpawnNext();
  m.StepWith(Input::kTurnRight);
  EXPECT_EQ(m.Op()->GetRotation(), 0u);  // the first refused press does nothing visible
  m.StepWith(0);
  m.StepWith(Input::kTurnRight);
  EXPECT_EQ(m.Op()->GetRotation(), 2u);  // the second flips the pair
  EXPECT_EQ(m.Op()->GetTurnFlags() & 0x4, 0x4);
  for (int s = 0; s < 8; ++s) m.StepWith(0);
  EXPECT_EQ(m.Op()->GetTurnFlags(), 0);
  EXPECT_EQ(m.Op()->GetAngle(), 0x8000);
  EXPECT_EQ(m.Op()->GetColumn(), 3);
}

TEST(PairController, LocksInTheStepAfterTheLockDelayOnTheStack) {
  Match m;
  m.SpawnNext();
  int step = 0, landed = -1, locked = -1;
  for (; step < 2000 && locked < 0; ++step) {
    if (m.StepWith(0)) locked = step;
    if (landed < 0 && m.Op()->GetGroundFrames() > 0) landed = step;
  }
  ASSERT_GE(landed, 0);
  ASSERT_GE(locked, 0);
  EXPECT_EQ(m.F()->GetLockDelay(), 32u);
  EXPECT_EQ(locked - landed + 1, 32);  // the 32nd step on the stack
  EXPECT_EQ(m.Op()->GetLockCount(), 1u);
  ASSERT_NE(m.Op()->GetPlacedObject(0), nullptr);
  EXPECT_EQ(m.Op()->GetPlacedObject(0)->GetRow(), 14);
}

TEST(PairController, SoftDropLocksInTheLandingStep) {
  Match m;
  m.SpawnNext();
  int steps = 0;
  bool locked = false;
  while (!locked && steps < 500) {
    const u16 ground = m.Op()->GetGroundFrames();
    locked = m.StepWith(Input::kSoftDrop);
    if (!locked) { EXPECT_EQ(ground, 0); }
    ++steps;
  }
  EXPECT_TRUE(locked);
  EXPECT_LT(steps, 40);  // 0.5 cells per step over 12 rows
  EXPECT_GT(m.P(0)->GetScoreValue(), 0u);  // soft-drop points
}

// A classic pair that locks on the stack lands with the rest of its flash, not the colour's
// 23-step bounce: a flash that had ended plays its 15 steps again, one still running goes on.
TEST(PairController, ClassicLockedPiecesFinishThePairFlash) {
  const struct {
    const char* name;
    u16 ops;
  } cases[] = {{"rests until the lock delay ends", 0}, {"soft-dropped", Input::kSoftDrop}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Match m;
    ASSERT_EQ(m.F()->GetAnimSpeed(), 1.0f);
    m.SpawnNext();
    bool locked = false;
    for (int step = 0; step < 2000 && !locked; ++step) locked = m.StepWith(c.ops);
    ASSERT_TRUE(locked);
    u32 expected[2] = {};
    const Obj::GumoObjBase* placed[2] = {};
    for (int i = 0; i < 2; ++i) {
      const Obj::PairObj* pair = m.Op()->GetPiece(i);
      expected[i] = 15u - (pair->IsAnimationEnded() ? 0 : pair->GetAnimationFrame());
      placed[i] = m.Op()->GetPlacedObject(i);
      ASSERT_NE(placed[i], nullptr);
      ASSERT_EQ(placed[i]->GetState(), Obj::kLand);
    }
    u32 rested[2] = {};
    for (u32 step = 1; step <= 30 && (rested[0] == 0 || rested[1] == 0); ++step) {
      m.F()->RebuildColumns();  // the field's per-step update of its pieces
      for (int i = 0; i < 2; ++i)
        if (rested[i] == 0 && placed[i]->GetState() == Obj::kRest) rested[i] = step;
    }
    EXPECT_EQ(rested[0], expected[0]);
    EXPECT_EQ(rested[1], expected[1]);
  }
}

TEST(PairController, QuickDropLocksInTheSameStepOnlyWhenAllowed) {
  {
    Match m(2, true);
    m.SpawnNext();
    EXPECT_TRUE(m.StepWith(Input::kQuickDrop));
    ASSERT_NE(m.Op()->GetPlacedObject(0), nullptr);
    EXPECT_EQ(m.Op()->GetRecordedOperations() & Input::kQuickDrop, Input::kQuickDrop);
    EXPECT_EQ(m.F()->GetQuickDropCount(), 1u);
  }
  {
    Match m(2, false);
    m.SpawnNext();
    EXPECT_FALSE(m.StepWith(Input::kQuickDrop));
    EXPECT_EQ(m.F()->GetQuickDropCount(), 0u);
  }
}

TEST(PairController, ATurnPressedBeforeTheShapeEntersIsCarriedOut) {
  struct Case {
    int idleSteps;
    u32 rotation;
  } cases[] = {{0, 1}, {7, 1}, {8, 0}};
  for (const Case& c : cases) {
    Match m;
    std::vector<u8> script(1, Input::kTurnRight);
    script.resize(40, 0);
    m.P(0)->SetInput(std::make_unique<Input::ScriptedInput>(script));
    m.P(0)->GetInput()->Update();
    m.Op()->BufferInput();
    for (int i = 0; i < c.idleSteps; ++i) {
      m.P(0)->GetInput()->Update();
      m.Op()->BufferInput();
    }
    m.SpawnNext();
    m.P(0)->GetInput()->Update();
    m.Op()->Step();
    EXPECT_EQ(m.Op()->GetRotation(), c.rotation) << c.idleSteps;
  }
}

TEST(PairController, HoldingBothDirectionsKeepsTheLastWinner) {
  Match m;
  // Hold left, then press right while left stays held, then hold both.
  std::vector<u8> script = {Input::kLeft, 0, 0, Input::kLeft | Input::kRight, Input::kLeft | Input::kRight};
  script.resize(60, Input::kLeft | Input::kRight);
  m.P(0)->SetInput(std::make_unique<Input::ScriptedInput>(script));
  m.SpawnNext();
  for (int i = 0; i < 3; ++i) {
    m.P(0)->GetInput()->Update();
    m.Op()->Step();
  }
  EXPECT_EQ(m.Op()->GetColumn(), 2);
  for (int i = 0; i < 20; ++i) {
    m.P(0)->GetInput()->Update();
    m.Op()->Step();
  }
  EXPECT_EQ(m.Op()->GetColumn(), 6);  // right won on its press and keeps winning
}

TEST(PairController, LargerShapesTurnAndLock) {
  struct Case {
    u32 kind;
    u8 pieces;
  } cases[] = {{0x300, 3}, {0x301, 3}, {0x401, 4}, {0x402, 4}};
  for (const Case& c : cases) {
    for (u16 button : {Input::kTurnRight, Input::kTurnLeft}) {
      Match m;
      const u32 words[1] = {c.kind};
      m.P(0)->GetNext()->SetShapeList(1, words);
      m.P(0)->GetNext()->Seek(0, 0);
      m.SpawnNext();
      ASSERT_EQ(m.Op()->GetPieceCount(), c.pieces) << std::hex << c.kind;
      bool locked = false;
      for (int s = 0; s < 2000 && !locked; ++s) locked = m.StepWith(s % 9 == 0 ? button : 0);
      EXPECT_TRUE(locked) << std::hex << c.kind;
      int placed = 0;
      for (int i = 0; i < c.pieces; ++i) placed += m.Op()->GetPlacedObject(i) != nullptr;
      EXPECT_EQ(placed, c.pieces) << std::hex << c.kind;
    }
  }
}

TEST(PairController, BigBlockTurnChangesItsColourOnly) {
  Match m;
  const u32 words[1] = {0x400};
  m.P(0)->GetNext()->SetShapeList(1, words);
  m.P(0)->GetNext()->Seek(0, 0);
  m.SpawnNext();
  ColorBuf::Base* colours = m.P(0)->GetNext()->GetColorBuf();
  const u8 n = m.P(0)->GetNext()->GetColourCount();
  const u32 before = m.Op()->GetPairRecord().colour[0];
  m.StepWith(Input::kTurnRight);
  EXPECT_EQ(m.Op()->GetRotation(), 0u);
  EXPECT_EQ(m.Op()->GetColumn(), 3);
  EXPECT_EQ(m.Op()->GetPairRecord().colour[0], colours->NextColour(n, before));
  EXPECT_EQ(m.Op()->GetPiece(3)->GetKind(), colours->NextColour(n, before));
  m.StepWith(Input::kTurnLeft);
  EXPECT_EQ(m.Op()->GetPairRecord().colour[2], before);
}

// ----- the erase preview of a person's falling pair

// A link of net play that goes nowhere: while it exists, online play runs.
class QuietLink : public NetLink {
 public:
  uint32_t GetMemberCount() const override { return 2; }
  uint32_t GetOwnIndex() const override { return 1; }
  uint32_t GetOwnerIndex() const override { return 1; }
  bool SendToMember(uint32_t, const uint8_t*, uint32_t) override { return true; }
  bool SendToAll(const uint8_t*, uint32_t) override { return true; }
  bool SendUnreliableToMember(uint32_t, const uint8_t*, uint32_t) override { return true; }
  void SetReceiveHandler(Handler, void*) override {}
  void SuspendQueue() override {}
  void ResumeQueue() override {}
  bool IsQueueSuspended() const override { return false; }
  void HandleConnectionLost() override {}
};

struct Spot {
  int x, y;
  bool operator==(const Spot& o) const { return x == o.x && y == o.y; }
};

struct PreviewCase {
  const char* name;
  std::vector<std::string> rows;  // bottom up from row 14; . R G B Y P, O garbage
  u32 axis, second;               // the pair's colours (the axis piece and the other)
  int column;                     // where the axis is steered
  bool sideways;                  // the other piece to the right of the axis (else on top)
  std::vector<Spot> marked;       // field pieces marked, in scan order
  bool axisMarked, secondMarked;
};

// Each hand-made field gets a pair steered over a column; one step of the field (its own Update)
// marks the pieces that would erase were the pair to drop there now.
void PlaceForPreview(Match& m, const PreviewCase& c) {
  Field::GumoFieldBase* f = m.F();
  for (size_t i = 0; i < c.rows.size(); ++i)
    for (int x = 1; x <= 6; ++x) {
      static const std::string kCodes = ".RGBYPO";
      const size_t k = kCodes.find(c.rows[i][x - 1]);
      if (k != 0 && k != std::string::npos) f->CreateObject(x, 14 - static_cast<int>(i), static_cast<u32>(k), Obj::kRest);
    }
  f->ConnectAll();
  m.SpawnNext();
  m.Op()->GetPiece(0)->SetKind(c.axis);
  m.Op()->GetPiece(1)->SetKind(c.second);
  if (c.sideways) {
    m.StepWith(Input::kTurnRight);
    for (int s = 0; s < 8; ++s) m.StepWith(0);
  }
  for (int s = 0; s < 100 && m.Op()->GetColumn() != c.column; ++s)
    m.StepWith(s % 2 == 0 ? (m.Op()->GetColumn() < c.column ? Input::kRight : Input::kLeft) : 0);
  ASSERT_EQ(m.Op()->GetColumn(), c.column) << c.name;
  ASSERT_LT(m.Op()->GetPiece(0)->GetRow(), 5) << c.name << ": the pair is still high";
}

std::vector<Spot> MarkedPieces(Field::GumoFieldBase* f) {
  std::vector<Spot> marked;
  for (int y = 0; y <= 14; ++y)
    for (int x = 1; x <= 6; ++x) {
      const Field::Cell* c = f->GetCell(x, y);
      if (c->piece != nullptr && c->piece->IsPiece() && c->piece->IsMarked()) marked.push_back({x, y});
    }
  return marked;
}

TEST(ErasePreview, MarksWhatThePairWouldEraseWhereItWouldLand) {
  const std::vector<std::string> tallColumn = {"O.....", "O.....", "O.....", "O.....", "O.....",
                                               "O.....", "O.....", "O.....", "O.....", "R.....", "R....."};
  std::vector<std::string> lowerColumn(tallColumn.begin() + 1, tallColumn.end());
  const PreviewCase cases[] = {
      {"three reds and the red axis beside them", {"RRR..."}, 1, 2, 4, false, {{1, 14}, {2, 14}, {3, 14}}, true, false},
      {"the red lands a column too far", {"RRR..."}, 1, 2, 5, false, {}, false, false},
      {"garbage beside the group stays unmarked", {"RRR...", "O....."}, 1, 2, 4, false,
       {{1, 14}, {2, 14}, {3, 14}}, true, false},
      {"the upper piece lands on the lower one", {"R.....", "R....."}, 1, 1, 1, false, {{1, 13}, {1, 14}}, true, true},
      {"a sideways pair at the foot of two reds", {"R.....", "R....."}, 1, 1, 2, true, {{1, 13}, {1, 14}}, true, true},
      {"two colours, three of each", {"RR.GG."}, 1, 2, 3, true, {}, false, false},
      {"four in a column reaching row 3", lowerColumn, 1, 1, 1, false, {{1, 5}, {1, 6}}, true, true},
      {"the fourth would stand in hidden row 2", tallColumn, 1, 1, 1, false, {}, false, false},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    Match m;
    PlaceForPreview(m, c);
    if (HasFatalFailure()) return;
    const int axisRow = m.Op()->GetPiece(0)->GetRow();
    m.F()->Update();
    EXPECT_EQ(MarkedPieces(m.F()), c.marked);
    EXPECT_EQ(m.Op()->GetPiece(0)->IsMarked(), c.axisMarked);
    EXPECT_EQ(m.Op()->GetPiece(1)->IsMarked(), c.secondMarked);
    // The pair is back where it falls, and the field's cells and links are as they were.
    EXPECT_EQ(m.Op()->GetPiece(0)->GetRow(), axisRow);
    EXPECT_EQ(m.F()->GetCell(c.column, axisRow)->piece, m.Op()->GetPiece(0));
    for (int y = 3; y <= 14; ++y)
      for (int x = 1; x <= 6; ++x) {
        const Field::Cell* cell = m.F()->GetCell(x, y);
        if (cell->piece == nullptr || !cell->piece->IsPiece()) continue;
        const u8 links = cell->piece->GetLinks();
        m.F()->Connect(cell->piece);
        EXPECT_EQ(cell->piece->GetLinks(), links) << x << "," << y;
      }
    // The next step's rebuild takes the marks away with the pair gone.
    m.Op()->TakeOutOfField();
    m.Op()->SetActive(0);
    m.F()->Update();
    EXPECT_TRUE(MarkedPieces(m.F()).empty());
  }
}

// Only a person's pair is previewed, and online only the local player's.
TEST(ErasePreview, OnlyForAPersonAndOnlineOnlyTheLocalPlayer) {
  const PreviewCase c = {"three reds", {"RRR..."}, 1, 2, 4, false, {{1, 14}, {2, 14}, {3, 14}}, true, false};
  struct Who {
    const char* what;
    bool cpu, online;
    u8 localSlot;
    bool marks;
  };
  const Who cases[] = {{"a person", false, false, 1, true},
                       {"a CPU", true, false, 0, false},
                       {"online, the local player", false, true, 0, true},
                       {"online, another member's player", false, true, 1, false}};
  for (const Who& w : cases) {
    SCOPED_TRACE(w.what);
    Match m;
    GetGameSetting()->localSlot = w.localSlot;
    m.P(0)->SetCpu(w.cpu);
    PlaceForPreview(m, c);
    if (HasFatalFailure()) return;
    QuietLink link;
    std::unique_ptr<NetPlay> net;
    if (w.online) net = std::make_unique<NetPlay>(0, &link, m.manager.get());
    ASSERT_EQ(IsNetPlayRunning(), w.online);
    m.F()->Update();
    EXPECT_EQ(!MarkedPieces(m.F()).empty(), w.marks);
    EXPECT_EQ(m.Op()->GetPiece(0)->IsMarked(), w.marks);
  }
}

TEST(Player, TargetPointsFallAfterTheMarginTime) {
  struct Case {
    u32 seconds;
    u16 target;
    bool slow;
    u16 expected;
  } cases[] = {{95, 70, false, 70}, {96, 70, false, 52},  {104, 70, false, 52}, {112, 70, false, 35},
               {303, 70, false, 1}, {304, 70, false, 1},  {900, 120, false, 1}, {111, 70, true, 52}, {128, 70, true, 35},
               {112, 70, true, 52}, {200, 700, false, 43}};
  for (const Case& c : cases) {
    Match m;
    RuleBlock r = m.P(0)->GetRuleBlock();
    r.targetPoints = c.target;
    r.flags = c.slow ? (r.flags | kRuleClassicMarker) : (r.flags & ~static_cast<u32>(kRuleClassicMarker));
    m.P(0)->SetRuleBlock(r);
    m.P(0)->SetFrame(c.seconds * 60);
    m.P(0)->UpdateTargetPoints();
    EXPECT_EQ(m.P(0)->GetCurrentTargetPoints(), c.expected) << c.seconds << " s";
  }
  Match m;
  RuleBlock r = m.P(0)->GetRuleBlock();
  r.marginTime = 0xFFFF;  // negative: the base rate forever
  m.P(0)->SetRuleBlock(r);
  m.P(0)->SetFrame(100000);
  m.P(0)->UpdateTargetPoints();
  EXPECT_EQ(m.P(0)->GetCurrentTargetPoints(), 70);
}

TEST(Player, ChainPowerBeyondTheTwentyFourthLink) {
  Match m;
  GumoPlayerBase* p = m.P(0);
  EXPECT_EQ(p->GetChainPowerOf(0), 0u);
  EXPECT_EQ(p->GetChainPowerOf(3), 32u * 32);
  EXPECT_EQ(p->GetChainPowerOf(23), 672u * 32);
  EXPECT_EQ(p->GetChainPowerOf(30), 672u * 32 + 32u * 7 * 32);
  EXPECT_EQ(p->GetChainPowerOf(99), 672u * 32 + 32u * 76 * 32);
  p->ApplyPowerPercent(50);  // the classic rule always takes 100 percent
  EXPECT_EQ(p->GetChainPowerOf(23), 672u * 32);
}

TEST(Player, TeamNumbers) {
  Match m(4);
  EXPECT_EQ(m.P(2)->GetTeam(), 2);
  GumoPlayerBase teamed(m.mode.get(), 1, 2, 0);
  EXPECT_EQ(teamed.GetTeam(), 5);
}

TEST(GarbageRouting, OffsetSpreadsOverTheSources) {
  Match m(3);
  GumoPlayerBase* p = m.P(0);
  OjamaGauge::GumoOjamaGaugeBase* g = p->GetOjamaGaugeAt(0);
  g->AddConfirmed(1, 4);
  g->AddConfirmed(2, 9);
  EXPECT_EQ(p->OffsetGarbage(10), 10u);
  EXPECT_EQ(p->GetPendingFrom(1, 0), 0u);
  EXPECT_EQ(p->GetPendingFrom(2, 0), 3u);
  EXPECT_EQ(p->GetRoundRobin(), 1);
  EXPECT_EQ(p->OffsetGarbage(0), 0u);
  EXPECT_EQ(p->GetRoundRobin(), 1);  // nothing offset: the start does not move
  EXPECT_EQ(p->OffsetGarbage(50), 3u);  // capped at what is pending
}

TEST(GarbageRouting, TakeCountsPerSource) {
  Match m(3);
  GumoPlayerBase* p = m.P(0);
  OjamaGauge::GumoOjamaGaugeBase* g = p->GetOjamaGaugeAt(0);
  g->AddConfirmed(1, 3);
  g->AddConfirmed(2, 4);
  u8 counts[4] = {9, 9, 9, 9};
  EXPECT_EQ(p->TakeGarbage(30, counts), 7u);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[2], 4);
  EXPECT_EQ(p->GetPendingOjama(), 0u);
}

TEST(GarbageRouting, ReservedGarbageHeldByARunningChainIsNotTaken) {
  Match m(2);
  GumoPlayerBase* p = m.P(0);
  OjamaGauge::GumoOjamaGaugeBase* g = p->GetOjamaGaugeAt(0);
  g->SetHold(1, true);
  g->AddIncoming(1, 5);
  g->Reserve(1, false);
  u8 counts[4] = {};
  EXPECT_EQ(p->GarbageDueNow(), 0u);
  EXPECT_EQ(p->TakeGarbage(30, counts), 0u);  // returns instead of spinning on held garbage
  EXPECT_EQ(g->GetSourceReady(1), 5u);
}

TEST(GarbageRouting, AttackHistoryKeepsSixteenNewestFirst) {
  Match m;
  GumoPlayerBase* p = m.P(0);
  for (int i = 0; i < 17; ++i) {
    AttackRecord r;
    r.attacker = 1;
    r.chain = i == 16 ? 150 : i;
    r.amount = static_cast<u32>(i + 1);
    p->PushAttackRecord(r);
  }
  EXPECT_EQ(p->GetAttackRecordCount(), 16u);
  EXPECT_EQ(p->GetAttackRecords()[0].amount, 17u);
  EXPECT_EQ(p->GetAttackRecords()[0].chain, 99);
  EXPECT_EQ(p->GetAttackRecords()[15].amount, 2u);
}

TEST(Attacks, TravelAnnouncesThenBooksAtTheLandingFrame) {
  Match m;
  m.manager->BeginPlay();
  GumoPlayerBase* a = m.P(0);
  GumoPlayerBase* t = m.P(1);
  Field::LinkRecord rec;
  rec.attack = 6;
  rec.chain = 1;
  a->LaunchAttackFire(rec, a->GetFrame(), 24);
  const OjamaGauge::GumoOjamaGaugeBase* g = t->GetOjamaGaugeAt(0);
  EXPECT_EQ(g->Source(0).stock, 6u);
  EXPECT_EQ(g->Source(0).hold, 1);
  for (int i = 0; i < 23; ++i) t->Step();
  EXPECT_EQ(g->Source(0).reserved, 0u);
  t->Step();  // the target's frame reaches start + 24
  EXPECT_EQ(g->Source(0).stock, 0u);
  EXPECT_EQ(g->Source(0).reserved, 6u);  // the attacker's chain still runs: the hold stays
  a->FreeGarbageAll();
  EXPECT_EQ(g->GetConfirmed(0), 6u);
  ASSERT_EQ(t->GetAttackRecordCount(), 1u);
  EXPECT_EQ(t->GetAttackRecords()[0].amount, 6u);
}

// An attack runs in its target field's work pass: the hit's shake is there before the field
// moves its shakes on in that same step.
TEST(Attacks, TheHitShakesTheTargetFieldWithinTheStepItArrives) {
  Match m;
  m.manager->BeginPlay();
  GumoPlayerBase* a = m.P(0);
  GumoPlayerBase* t = m.P(1);
  Field::LinkRecord rec;
  rec.attack = 6;
  rec.chain = 3;
  a->LaunchAttackFire(rec, a->GetFrame(), 24);
  EXPECT_TRUE(t->HasIncomingAttack());
  const Field::WobbleRecord& shake = t->GetField()->GetFieldShake();
  for (int i = 0; i < 30 && shake.amplitude == 0; ++i) t->Step();
  ASSERT_EQ(shake.startAmplitude, 3u * 32u);
  EXPECT_FLOAT_EQ(shake.time, 1.0f);  // the arrival step's own shake step came after the hit
}

TEST(Attacks, TeammatesAreNotAttacked) {
  Match m(4);
  for (u32 n = 0; n < 4; ++n) GetPlayerSetting(n)->flags = static_cast<u16>(kNormalHandicap | ((n < 2 ? 1 : 2) << kFlagTeamShift));
  m.manager->EndRound();
  m.manager->ResetRound();
  Field::LinkRecord rec;
  rec.attack = 4;
  rec.chain = 1;
  m.P(0)->LaunchAttackFire(rec, 0, 24);
  EXPECT_EQ(m.P(1)->GetPendingOjama(), 0u);
  EXPECT_EQ(m.P(2)->GetPendingOjama(), 4u);
  EXPECT_EQ(m.P(3)->GetPendingOjama(), 4u);
}

TEST(Attacks, OffsettingAttackCancelsPendingThenSendsTheRest) {
  Match m;
  m.manager->BeginPlay();
  GumoPlayerBase* a = m.P(0);
  a->GetOjamaGaugeAt(0)->AddConfirmed(1, 4);
  Field::LinkRecord rec;
  rec.attack = 10;
  rec.chain = 2;
  a->LaunchOffsetFire(rec, a->GetFrame(), 24);
  EXPECT_EQ(a->GetPendingOjama(), 0u);  // cancelled at launch
  for (int i = 0; i < 24; ++i) a->Step();
  // The rest (6) flies on to the opponent.
  EXPECT_EQ(m.P(1)->GetOjamaGaugeAt(0)->GetSourceTotal(0), 6u);
}

// A landing's attack record carries the offset flag of the attacker's field: an attack of a turn
// without an offset has none; what an offset sends on from its landing (the offset set the flag)
// has it.
TEST(Attacks, LandingRecordsTheAttackersOffsetFlag) {
  Match m;
  m.manager->BeginPlay();
  GumoPlayerBase* a = m.P(0);
  GumoPlayerBase* t = m.P(1);
  Field::LinkRecord rec;
  rec.attack = 5;
  rec.chain = 1;
  a->GetField()->SendAttack(rec, 4);  // nothing pending: an attack
  for (int i = 0; i < 4; ++i) t->Step();
  ASSERT_EQ(t->GetAttackRecordCount(), 1u);
  EXPECT_EQ(t->GetAttackRecords()[0].amount, 5u);
  EXPECT_EQ(t->GetAttackRecords()[0].attackByte, 0);
  a->GetOjamaGaugeAt(0)->AddConfirmed(1, 3);
  rec.attack = 10;
  rec.chain = 2;
  a->GetField()->SendAttack(rec, 4);  // 3 pending: an offset, launched at frame 0
  for (int i = 0; i < 4; ++i) a->Step();  // it lands at 4 and sends the rest on
  for (int i = 0; i < 4; ++i) t->Step();  // which lands at 4 + 4
  ASSERT_EQ(t->GetAttackRecordCount(), 2u);
  EXPECT_EQ(t->GetAttackRecords()[0].amount, 7u);
  EXPECT_EQ(t->GetAttackRecords()[0].attackByte, 1);
}

// The chain-end rule of online play holds in an online match and in the playback of a replay
// that recorded one (its online kind); a local match and a local replay's playback end chains
// locally.
TEST(ChainEnd, OnlineRuleForTheReplayOfAnOnlineMatch) {
  struct Case {
    u8 playKind, onlineKind;
    bool online;
  } cases[] = {{kPlayLocal, 0, false}, {kPlayReplay, 0, false}, {kPlayReplay, 1, true}, {kPlayReplay, 2, true}};
  for (const Case& c : cases) {
    Match m;
    GetGameSetting()->playKind = c.playKind;
    GetGameSetting()->replayOnlineKind = c.onlineKind;
    EXPECT_EQ(IsPlayingOnlineReplay(), c.online);
    EXPECT_EQ(m.P(0)->IsOnlineChainEndRule(), c.online) << int(c.playKind) << " " << int(c.onlineKind);
  }
}

// Under the online rule a landing releases nothing: the end of the attacker's chain reaches each
// player through a task on that player's field, which releases the attacker's garbage when the
// player's own frame reaches the task's frame (the gauges take that frame as the base of their
// wait) and marks the player noted. A second notice of the same chain end releases nothing; a
// task whose frame has passed gives its notice as it is made; garbage that lands after the
// notice reached its target is released as it lands.
TEST(ChainEnd, TheExchangeReleasesTheHeldGarbageOnceAtItsFrame) {
  Match m;
  m.manager->BeginPlay();
  GetGameSetting()->playKind = kPlayReplay;
  GetGameSetting()->replayOnlineKind = 2;
  GumoPlayerBase* a = m.P(0);
  GumoPlayerBase* t = m.P(1);
  OjamaGauge::GumoOjamaGaugeBase* g = t->GetOjamaGaugeAt(0);
  Field::LinkRecord rec;
  rec.attack = 6;
  rec.chain = 1;
  a->LaunchAttackFire(rec, a->GetFrame(), 4);
  for (int i = 0; i < 4; ++i) t->Step();
  EXPECT_EQ(g->Source(0).reserved, 6u);
  a->SendEndChain(1, 10);
  t->SetFrame(9);
  t->GetField()->RunEndChainTasks();
  EXPECT_EQ(g->Source(0).reserved, 6u);
  EXPECT_FALSE(a->IsChainEndNoted(1));
  t->SetFrame(10);
  t->GetField()->RunEndChainTasks();
  EXPECT_EQ(g->Source(0).reserved, 0u);
  EXPECT_EQ(g->GetConfirmed(0), 6u);
  EXPECT_EQ(g->Source(0).timerBase, 10u);
  EXPECT_TRUE(a->IsChainEndNoted(1));
  // Held garbage and a second notice of the same chain end.
  t->SetSourceHold(0, true);
  g->AddIncoming(0, 3);
  g->Reserve(0, false);
  a->SendEndChain(1, 10);
  EXPECT_EQ(g->Source(0).reserved, 3u);
  a->SetChainEndNoted(1, false);
  a->SendEndChain(1, 10);  // frame 10 has passed: at once
  EXPECT_EQ(g->Source(0).reserved, 0u);
  EXPECT_EQ(g->GetConfirmed(0), 9u);
  // A new attack; its chain's end reaches the target before it lands.
  a->LaunchAttackFire(rec, t->GetFrame(), 4);
  EXPECT_FALSE(a->IsChainEndNoted(1));
  a->SendEndChain(1, t->GetFrame());
  EXPECT_EQ(g->Source(0).stock, 6u);
  for (int i = 0; i < 4; ++i) t->Step();
  EXPECT_EQ(g->Source(0).reserved, 0u);
  EXPECT_EQ(g->GetConfirmed(0), 15u);
}

// Every player predicts, after its shape has landed, the chain its field will make: here the
// three links of the chain the net-play test builds (columns from the floor up: a a (a b) a c,
// c d d, c c e d d with a = 1, b = 2, c = 3, d = 4, e = 5), counted on from the current chain,
// and the garbage it would make, scored on the simulator's copy of the player's score: links of
// four single-colour pieces score 40 x the link's classic chain power (at least 1; 0, 8, 16, 32,
// 64 for links 1-5), turned into garbage at 70 points a piece with the remainder carried: 40,
// 320, 640 give 0 + 5 + 9 = 14; as links 3-5, 640, 1280, 2560 give 9 + 18 + 37 = 64.
TEST(ChainEnd, ThePlayerPredictsTheChainOfItsLandedField) {
  Match m;
  Field::GumoFieldBase* f = m.F();
  const struct {
    int x, y;
    u32 kind;
  } pieces[] = {{1, 14, 1}, {2, 14, 1}, {3, 14, 1}, {3, 13, 2}, {4, 14, 1}, {4, 13, 3}, {5, 14, 3}, {5, 13, 4},
                {5, 12, 4}, {6, 14, 3}, {6, 13, 3}, {6, 12, 5}, {6, 11, 4}, {6, 10, 4}};
  for (const auto& p : pieces) f->CreateObject(p.x, p.y, p.kind, Obj::kRest);
  f->ConnectAll();
  u32 attack = 99;
  EXPECT_EQ(m.P(0)->SimulateChain(*f, 0, &attack), 3u);
  EXPECT_EQ(attack, 14u);
  EXPECT_EQ(m.P(0)->SimulateChain(*f, 2, &attack), 5u);
  EXPECT_EQ(attack, 64u);
  EXPECT_EQ(m.P(0)->GetScore()->GetScore(), 0u) << "the real score is untouched";
  // The field keeps both after a landing (as the turn does), and clears both with the chain.
  f->SimulateChain();
  EXPECT_EQ(f->GetPredictedChain(), 3u);
  EXPECT_EQ(f->GetPredictedAttack(), 14u);
  f->SetChainCount(0);
  EXPECT_EQ(f->GetPredictedChain(), 0u);
  EXPECT_EQ(f->GetPredictedAttack(), 0u);
  f->CreateObject(3, 14, 2, Obj::kRest);  // the pair's lower piece of another colour
  f->ConnectAll();
  EXPECT_EQ(m.P(0)->SimulateChain(*f, 0, &attack), 0u);
  EXPECT_EQ(attack, 0u);
}

// The danger test takes a primed chain's garbage off the pending garbage. The field: a two-link
// chain in the lower left (reds (1,14) (1,13) (1,12) (2,14), then the greens (1,11) (2,13) (2,12)
// (3,14) that meet once the reds are gone: 40 + 320 points, 5 garbage at 70 a piece) and filler
// pieces that never link (colour 3 + (column + row) mod 3) in columns 3-6 from the bottom up, so
// that `free` cells stay open. Without the chain one red is a filler colour. The player's own
// simulator predicts the chain (as the turn does after a landing), the field holds still, the
// player takes one step: with p pending and a attack, danger comes when free - max(p - a, 0) < 24.
TEST(Danger, APrimedChainsAttackComesOffThePendingGarbage) {
  struct Case {
    const char* what;
    bool primed;
    u32 pending;
    u32 free;
    bool danger;
  } cases[] = {
      {"chain covers the garbage", true, 5, 28, false},
      {"no chain: 28 - 5 = 23 free", false, 5, 28, true},
      {"no chain: 29 - 5 = 24 free", false, 5, 29, false},
      {"chain of 5 against 10: 28 - 5", true, 10, 28, true},
      {"chain of 5 against 10: 29 - 5", true, 10, 29, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Match m;
    m.manager->BeginPlay();
    Field::GumoFieldBase* f = m.F();
    const struct {
      int x, y;
      u32 kind;
    } chain[] = {{1, 14, 1}, {1, 13, 1}, {1, 12, 1}, {1, 11, 2}, {2, 14, 1}, {2, 13, 2}, {2, 12, 2}, {3, 14, 2}};
    for (const auto& p : chain) f->CreateObject(p.x, p.y, p.kind, Obj::kRest);
    if (!c.primed) f->CreateObject(2, 14, 4, Obj::kRest);
    u32 filler = 78 - c.free - 8;
    for (int y = 14; y >= 3 && filler > 0; --y)
      for (int x = 3; x <= 6 && filler > 0; ++x) {
        if (f->GetCell(x, y)->kind != 0) continue;
        f->CreateObject(x, y, 3 + static_cast<u32>(x + y) % 3, Obj::kRest);
        --filler;
      }
    ASSERT_EQ(filler, 0u);
    f->SimulateChain();
    EXPECT_EQ(f->GetPredictedChain(), c.primed ? 2u : 0u);
    EXPECT_EQ(f->GetPredictedAttack(), c.primed ? 5u : 0u);
    f->SetPaused(true);  // nothing moves, erases or spawns in the step below
    m.P(0)->GetOjamaGaugeAt(0)->AddConfirmed(1, c.pending);
    m.P(0)->Step();
    EXPECT_EQ(m.P(0)->IsDangerBySpace(), c.danger);
    EXPECT_EQ(m.P(0)->GetReaction(), c.danger ? 3u : 0u) << "the worried face";
    EXPECT_EQ(m.P(0)->GetDangerCount(), c.danger ? 1u : 0u);
  }
}

// The damage shake tilts a field one way in the even display slots and the other way in the odd
// ones. At one machine player 0 stands in slot 0 and player 1 in slot 1; on an online guest's
// screen (local slot 1) the guest stands in slot 0 and player 0 in slot 1. An impact of 100: one
// wobble step later the amplitude is 95 (100 x 0.95) at angle 0x1000, so the tilt is
// 95 x sin(22.5 deg) x 0.5 / 256 x 4096 = 290.8, that is 291, negated in an even slot.
TEST(FieldShake, DamageTiltFollowsTheDisplaySlot) {
  struct Case {
    const char* what;
    u8 localSlot;
    u16 angle[2];  // players 0 and 1
  } cases[] = {
      {"two players at one machine", 0, {65536 - 291, 291}},
      {"an online guest's screen", 1, {291, 65536 - 291}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Match m(2, false, c.localSlot);
    for (int n = 0; n < 2; ++n) {
      Field::GumoFieldBase* f = m.F(n);
      f->OnGarbageImpact(100);
      f->UpdateWobble();
      EXPECT_EQ(f->GetFieldAngle(), c.angle[n]) << "player " << n;
    }
  }
}

TEST(Handicap, LevelFourPresetsGarbageAndFiveColours) {
  Match m;
  GetPlayerSetting(1)->flags = 4;
  m.manager->ApplyPlayerColors();
  EXPECT_EQ(m.P(1)->GetPendingOjama(), 12u);
  EXPECT_EQ(m.P(1)->GetNext()->GetColourCount(), 5);
  EXPECT_EQ(m.P(0)->GetNext()->GetColourCount(), 4);
}

// The match scene hands the mode its cut-in object after making the mode.
TEST(GameMode, TheClassicModeMarksTheCutInAsClassic) {
  CutIn::Base cutIn;  // outlives the match, which clears its cut-ins at the round's end
  Match m;
  m.mode->SetCutIn(&cutIn);
  EXPECT_EQ(cutIn.classicRule, 1u);
}

// A lesson hook that records the phases the players report, as phase * 10 + player.
struct PhaseLog : Tutorial, ITutorialScripts {
  PhaseLog() : Tutorial(nullptr) { SetScriptManager(this); }
  void OnLessonCleared(u32) override {}
  void OnLessonFailed(u32) override {}
  void RunPhase(u32 phase, u32 slot) override { phases.push_back(static_cast<int>(phase * 10 + slot)); }
  std::vector<int> phases;
};

TEST(Lesson, PlayersReportTheirPhasesWithTheirIndex) {
  PhaseLog hook;
  Match m;
  EXPECT_EQ(hook.phases, (std::vector<int>{10, 11}));  // both players initialised
  hook.phases.clear();
  m.P(1)->NotifyTutorialPhase(3);
  m.P(1)->LessonChainHook(false);
  m.P(1)->LessonChainHook(true);
  m.P(0)->NotifyTutorialPhase(4);
  EXPECT_EQ(hook.phases, (std::vector<int>{31, 51, 61, 40}));
}

TEST(Lesson, PausedPairNeitherMovesNorFalls) {
  Match m;
  m.SpawnNext();
  const float y = m.Op()->GetY();
  m.P(0)->SetPairPause(true);
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(m.P(0)->StepPair());
  EXPECT_EQ(m.Op()->GetColumn(), 3);
  EXPECT_EQ(m.Op()->GetY(), y);
  m.P(0)->SetPairPause(false);
  m.Op()->AddPendingOperations(Input::kLeft);
  m.P(0)->StepPair();
  EXPECT_EQ(m.Op()->GetColumn(), 2);
  for (int i = 0; i < 30; ++i) m.P(0)->StepPair();
  EXPECT_GT(m.Op()->GetY(), y);
}

TEST(Lesson, OwnButtonsCanBeSwitchedOff) {
  Match m;
  m.P(0)->SetInput(std::make_unique<Input::ScriptedInput>(std::vector<u8>(10, Input::kLeft)));
  EXPECT_NE(m.P(0)->GetInput(), nullptr);
  m.P(0)->SetInputEnabled(false);
  EXPECT_EQ(m.P(0)->GetInput(), nullptr);
  m.P(0)->SetInputEnabled(true);
  EXPECT_NE(m.P(0)->GetInput(), nullptr);
}

// A substitute player as player 1: a team of its own, no character, a 6 x 12 field that never
// starts; it takes player 0's frame count each step and stays in while player 0 plays on.
TEST(DummyPlayer, FollowsTheLocalPlayerAndNeverPlays) {
  Match m;
  m.manager->CreateDummyPlayer(1);
  auto* d = dynamic_cast<Player::Dummy*>(m.manager->GetPlayer(1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetTeam(), 4);  // team number 1 (the index): 1 + 3
  EXPECT_EQ(d->GetCharacterId(), -1);
  EXPECT_EQ(d->GetField()->GetPlayColumns(), 6u);
  const u32 speed = d->GetField()->GetSpeedLevel();
  d->ApplyHandicap(4, true);  // would start a player at level 19
  EXPECT_EQ(d->GetField()->GetSpeedLevel(), speed) << "handicaps do not reach it";
  m.manager->BeginPlay();
  for (int i = 0; i < 300; ++i) m.manager->Update();
  EXPECT_GT(m.P(0)->GetFrame(), 0u);
  EXPECT_EQ(d->GetFrame(), m.P(0)->GetFrame());
  EXPECT_EQ(d->GetField()->GetState(), Field::kCreated);
  EXPECT_FALSE(d->IsOut());
  EXPECT_FALSE(d->IsOutSettled());
  EXPECT_EQ(d->GetField()->GetColumnObjectCount(3), 0u);
}

// A script read by the player's step count: a step read again (it waited for another player, or
// was held) gives the same actions, so a held button neither presses twice nor starts repeating
// early; past the script's end nothing is held.
TEST(ScriptedInput, AStepReadAgainGivesTheSameActions) {
  using Input::kLeft;
  using Input::kTurnRight;
  u32 step = 0;
  Input::ScriptedInput in({kLeft, kLeft, 0, kTurnRight}, [&step] { return step; });
  struct Read {
    u32 step, times;
    u16 held, pressed, repeated;
  };
  const Read reads[] = {
      {0, 3, kLeft, kLeft, kLeft},  // the press, read three times
      {1, 12, kLeft, 0, 0},         // held a second step: no repeat before its tenth step
      {2, 2, 0, 0, 0},
      {3, 1, kTurnRight, kTurnRight, kTurnRight},
      {9, 2, 0, 0, 0},
  };
  for (const Read& r : reads) {
    step = r.step;
    for (u32 t = 0; t < r.times; ++t) {
      in.Update();
      const Input::ActionState a = in.Get();
      EXPECT_EQ(a.held, r.held) << r.step << " read " << t;
      EXPECT_EQ(a.pressed, r.pressed) << r.step << " read " << t;
      EXPECT_EQ(a.repeated, r.repeated) << r.step << " read " << t;
    }
  }
}

}  // namespace
}  // namespace Gumo
