// StateSwitch: the order of exit, enter and update operations, delays, and refused changes.
#include <gtest/gtest.h>

#include <string>

#include "src/system/core/state_switch.h"

namespace gumo {
namespace {

// Logs every operation as "<letter><state>": u update, e enter, x exit.
struct Recorder {
  std::string log;
  void U0() { log += "u0 "; }
  void E0() { log += "e0 "; }
  void X0() { log += "x0 "; }
  void U1() { log += "u1 "; }
  void E1() { log += "e1 "; }
  void X1() { log += "x1 "; }
  void E2() { log += "e2 "; }
};

TEST(StateSwitch, ChangeRunsExitThenEnterButNotForTheSameState) {
  Recorder r;
  StateSwitch<Recorder> s(&r, 8);
  s.AddState(0, &Recorder::U0, &Recorder::E0, &Recorder::X0, 0);
  s.AddState(1, &Recorder::U1, &Recorder::E1, &Recorder::X1, 0);
  EXPECT_EQ(s.GetState(), -1);
  EXPECT_EQ(s.Change(0), 0);
  EXPECT_EQ(s.Change(0), 0);  // the same state: nothing runs
  s.Update();
  EXPECT_EQ(s.Change(1), 1);
  s.Update();
  EXPECT_EQ(r.log, "e0 u0 x0 e1 u1 ");
  EXPECT_EQ(s.GetPreviousState(), 0);
}

TEST(StateSwitch, ADelayedEnterRunsOnTheDelaysUpdateInsteadOfTheUpdateOperation) {
  Recorder r;
  StateSwitch<Recorder> s(&r, 4);
  s.AddState(0, nullptr, nullptr, nullptr, 0);
  s.AddState(1, &Recorder::U1, &Recorder::E1, nullptr, 3);
  s.AddState(2, nullptr, &Recorder::E2, nullptr, 2);
  s.Change(1);
  EXPECT_TRUE(s.IsWaiting());
  s.Update();
  s.Update();
  EXPECT_EQ(r.log, "");
  s.Update();  // the third update enters
  EXPECT_EQ(r.log, "e1 ");
  EXPECT_FALSE(s.IsWaiting());
  s.Update();
  EXPECT_EQ(r.log, "e1 u1 ");
  // Without an update operation the delay never counts down.
  s.Change(2);
  for (int i = 0; i < 5; ++i) s.Update();
  EXPECT_EQ(r.log, "e1 u1 ");
  EXPECT_TRUE(s.IsWaiting());
}

TEST(StateSwitch, StatesWithoutARecordOrOutOfRangeAreRefused) {
  Recorder r;
  StateSwitch<Recorder> s(&r, 3);
  s.AddState(0, nullptr, &Recorder::E0, &Recorder::X0, 0);
  s.AddState(5, &Recorder::U1, &Recorder::E1, nullptr, 0);  // beyond the count: no record
  s.Change(0);
  for (int32_t bad : {1, 5, -1, 48, 1000}) EXPECT_EQ(s.Change(bad), 0) << bad;
  EXPECT_EQ(r.log, "e0 ");
  // A count above the table's size is held to it.
  StateSwitch<Recorder> big(&r, 100);
  big.AddState(47, nullptr, &Recorder::E2, nullptr, 0);
  EXPECT_EQ(big.Change(47), 47);
}

TEST(StateSwitch, ReplacingTheCurrentStatesRecordKeepsItsUpdateAndTakesTheNewExit) {
  Recorder r;
  StateSwitch<Recorder> s(&r, 2);
  s.AddState(0, &Recorder::U0, nullptr, &Recorder::X0, 0);
  s.AddState(1, nullptr, nullptr, nullptr, 0);
  s.Change(0);
  s.AddState(0, &Recorder::U1, nullptr, &Recorder::X1, 0);
  s.Update();
  s.Change(1);
  EXPECT_EQ(r.log, "u0 x1 ");
}

}  // namespace
}  // namespace gumo
