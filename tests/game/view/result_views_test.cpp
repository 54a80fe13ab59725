// The win counter's timing and places, the match-end fade, the result windows' step lists and
// their walk through the win dialogue and (stand-in) point displays, the win dialogue's skip, and
// the random background pick from short lists, on scene 15 headless with the generated assets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/game/view/result_window.h"
#include "src/game/view/stage_bg.h"
#include "src/game/view/win_counter.h"
#include "src/game/view/win_dialogue.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

class ResultViews : public MatchViewFixture {
 protected:
  // A two-CPU classic match in play, `sets` sets to win.
  void StartInPlay(u8 sets = 1) {
    gumo::SysRandSetState(99);
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->setsToWin = sets;
    StartVersus(1, 2, 2, 3);
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 4000));
  }
  void TearDown() override {
    SetPointDisplayFactory(nullptr);
    gumo::file::SetLanguage(0);
    MatchViewFixture::TearDown();
  }
  u32 SlotOf(u8 player) const { return static_cast<u32>(root->GetMatchManager()->GetDisplaySlot(player)); }
  // Polls once a frame until the list is done; the win dialogue's states seen on the way.
  std::vector<int32_t> PollToTheEnd(ResultWindowManager& windows, int* frames) {
    std::vector<int32_t> states;
    for (*frames = 0; *frames < 2000 && !windows.Poll(); ++*frames) {
      if (const WinDialogue* w = windows.GetWinDialogue()) {
        if (states.empty() || states.back() != w->GetState()) states.push_back(w->GetState());
      }
      RunFrame(false);
    }
    return states;
  }
};

TEST_F(ResultViews, AWinCountsWhenItsMarkLandsSixtyTwoFramesLater) {
  StartInPlay();
  WinBase2P* counter = WinBase2P::Get();
  ASSERT_NE(counter, nullptr);
  const u32 slot = SlotOf(1);
  counter->AddWin(1);
  for (int f = 1; f <= 61; ++f) {
    RunFrame(false);
    ASSERT_EQ(counter->GetWins(slot), 0) << "frame " << f;
  }
  RunFrame(false);
  EXPECT_EQ(counter->GetWins(slot), 1);
  EXPECT_EQ(counter->GetWins(slot ^ 1), 0);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The flying mark dies with its field panel before it lands: the win counts then.
TEST_F(ResultViews, AMarkWhoseTaskDiesCountsAtOnce) {
  StartInPlay();
  WinBase2P* counter = WinBase2P::Get();
  const u32 slot = SlotOf(0);
  counter->AddWin(0);
  for (int f = 0; f < 10; ++f) RunFrame(false);
  ASSERT_EQ(counter->GetWins(slot), 0);
  root->GetFieldPanel(0)->Kill();
  RunFrame(false);
  EXPECT_EQ(counter->GetWins(slot), 1);
  root->Kill();
  RunFrame(false);
}

// The scene goes while marks fly: the counter goes with it and the dying tasks touch neither it
// nor the scene.
TEST_F(ResultViews, MarksInFlightSurviveTheScenesTeardown) {
  StartInPlay();
  WinBase2P::Get()->AddWin(0);
  WinBase2P::Get()->AddWin(1);
  for (int f = 0; f < 20; ++f) RunFrame(false);
  root->Kill();
  root = nullptr;
  RunFrame(false);
  EXPECT_EQ(WinBase2P::Get(), nullptr);
  EXPECT_EQ(cGumo2P::Get(), nullptr);
}

// In a tournament's match (game type 4) the result windows go on at a decide press of a person on
// that person's own controller, the pad field of the person's record (the controller claimed on
// the bracket), not the input player of the record's number; a CPU's record or no record of the
// match names none.
TEST_F(ResultViews, TournamentMatchAdvancesOnAPersonsOwnController) {
  gumo::input::FakeInputBackend* in = CreateFakeInput();
  for (int p = 1; p < 4; ++p) in->connected[p] = true;
  StartInPlay();
  GetGameSetting()->gameType = kGameEightPlayers;
  PlayerSettingRecord* person = GetPlayerSetting(0);
  person->flags = static_cast<u16>(person->flags & ~kFlagCpuMask);
  person->pad = 2;
  ResultWindowManager windows(root);
  const struct {
    int pad;
    bool advances;
  } cases[] = {{2, true}, {1, false}, {3, false}};
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) RunFrame(false);
    in->pads[c.pad].buttons = gumo::input::kPadA;
    RunFrame(false);
    EXPECT_EQ(windows.IsAdvancePressed(), c.advances) << "pad " << c.pad;
    in->pads[c.pad].buttons = 0;
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(ResultViews, MarkPlacesAndNumberPlaces) {
  StartInPlay();
  const WinBase2P* counter = WinBase2P::Get();
  struct Case {
    u32 language, slot;
    int32_t winsToTake, mark;
    float x;
  } cases[] = {
      {0, 0, 1, 0, 869},  {0, 0, 2, 0, 869},  {0, 0, 2, 1, 825},  {0, 0, 2, 2, 825},  {0, 0, 1, 2, 869},
      {0, 1, 1, 0, 1011}, {0, 1, 2, 1, 1055}, {0, 3, 2, 1, 1055}, {0, 2, 2, 1, 825},  {0, 0, 5, 1, 869},
      {1, 0, 1, 0, 834},  {1, 0, 2, 0, 878},  {1, 0, 2, 1, 834},  {1, 1, 1, 0, 1050}, {1, 1, 2, 0, 1006},
      {1, 1, 2, 1, 1050}, {1, 1, 2, 2, 1050}, {1, 1, 3, 1, 1006},
  };
  for (const Case& c : cases) {
    gumo::file::SetLanguage(c.language);
    const Vec2 at = counter->GetMarkPosition(c.slot, c.winsToTake, c.mark);
    EXPECT_EQ(at.x, c.x) << "language " << c.language << " slot " << c.slot << " wins " << c.winsToTake << " mark " << c.mark;
    EXPECT_EQ(at.y, 968.0f);
  }
  gumo::file::SetLanguage(0);
  EXPECT_EQ(counter->GetCellRect(WinBase2P::kWonMark).h, 38.0f);
  gumo::file::SetLanguage(1);
  EXPECT_EQ(counter->GetCellRect(WinBase2P::kWonMark).h, 36.0f);
  // Right-aligned at 837 on the left; left-aligned at 1057 on the right.
  struct Place {
    u32 slot;
    int digits, place;
    float x;
  } places[] = {{0, 1, 0, 837}, {0, 3, 2, 783}, {1, 1, 0, 1057}, {1, 2, 0, 1084},
                {1, 2, 1, 1057}, {1, 3, 0, 1111}, {1, 3, 2, 1057}};
  for (const Place& p : places) {
    EXPECT_EQ(WinBase2P::NumberPlace(p.slot, p.digits, p.place).x, p.x) << p.slot << " " << p.digits << " " << p.place;
  }
}

TEST_F(ResultViews, MatchEndFadeTakesEighteenSteps) {
  StartInPlay();
  root->FadeOutMatchEnd();
  MatchEndFade* fade = MatchEndFade::Get();
  ASSERT_NE(fade, nullptr);
  for (int f = 1; f <= 18; ++f) {
    RunFrame(false);
    EXPECT_EQ(fade->GetLevel(), f);
  }
  EXPECT_TRUE(fade->IsActive());
  RunFrame(false);
  EXPECT_FALSE(fade->IsActive());
  root->FadeInMatchEnd();
  for (int f = 0; f < 19; ++f) RunFrame(false);
  EXPECT_EQ(fade->GetLevel(), 0);
  EXPECT_FALSE(fade->IsActive());
  const struct {
    uint8_t level, alpha;
  } alphas[] = {{0, 0}, {1, 7}, {9, 64}, {17, 120}, {18, 128}};
  for (const auto& a : alphas) EXPECT_EQ(MatchEndFade::DimmerAlpha(a.level), a.alpha) << int(a.level);
  root->ReleaseMatchEndFade();
  RunFrame(false);
  EXPECT_EQ(MatchEndFade::Get(), nullptr);
}

using Steps = std::vector<std::pair<ResultWindowManager::StartOp, ResultWindowManager::PollOp>>;

Steps StepsOf(const ResultWindowManager& w) {
  Steps out;
  for (int i = 0; i < ResultWindowManager::kSteps && w.GetStep(i).start != nullptr; ++i) {
    out.emplace_back(w.GetStep(i).start, w.GetStep(i).poll);
  }
  return out;
}

TEST_F(ResultViews, StepListsOfTheResultModes) {
  using M = ResultWindowManager;
  const std::pair<M::StartOp, M::PollOp> win{&M::OpenWin, &M::PollWin}, point{&M::StartPoint, &M::PollPoint},
      set{&M::StartSet, &M::PollSet}, replace{&M::StartPoint, &M::PollPointReplace}, close{&M::CloseAll, &M::PollClosed};
  struct Case {
    int mode;
    u8 sets;
    Steps steps;
  } cases[] = {
      {0, 1, {}},
      {0, 2, {}},
      {2, 1, {win, point, close}},
      {2, 2, {win, point, set, close}},
      {2, 3, {win, point, set, close}},
      {7, 2, {win, replace, point, close}},
  };
  StartInPlay();
  for (const Case& c : cases) {
    root->GetMatchManager()->SetSetsToWin(c.sets);
    M windows(root);
    windows.BuildSteps(c.mode);
    EXPECT_EQ(StepsOf(windows), c.steps) << "mode " << c.mode << " sets " << int(c.sets);
    EXPECT_EQ(windows.GetStepIndex(), -1);
  }
  // A quiet start has no steps: done at once.
  M quiet(root);
  quiet.Start(true);
  EXPECT_TRUE(quiet.IsDone());
  EXPECT_TRUE(quiet.Poll());
}

// Point displays that log what is done to them: shown five updates after their in (at once
// when shown at their end), closed five updates after their out.
std::vector<std::string> g_log;

class LoggingDisplay final : public PointDisplay {
 public:
  LoggingDisplay(gumo::TaskBase* owner, std::string name) : PointDisplay(3, owner), name_(std::move(name)) {}
  void Update() override {
    if (in_ > 0 && --in_ == 0) shown_ = true;
    if (out_ > 0 && --out_ == 0) closed_ = true;
  }
  void Start() override { Log("in"), in_ = 5; }
  void ShowAtEnd() override { Log("at end"), shown_ = true; }
  void StartOut() override {
    if (out_ == 0 && !closed_) Log("out"), out_ = 5;
  }
  bool IsClosed() const override { return closed_; }
  bool IsShown() const override { return shown_; }
  bool IsSkippable() const override { return !shown_; }
  void Skip() override { Log("skip"), shown_ = true; }

 private:
  void Log(const char* what) { g_log.push_back(name_ + " " + what); }
  std::string name_;
  int in_ = 0, out_ = 0;
  bool shown_ = false, closed_ = false;
};

void InstallLoggingDisplays() {
  g_log.clear();
  SetPointDisplayFactory([](gumo::TaskBase* owner, PointDisplayKind kind, bool, uint8_t, uint32_t) -> PointDisplay* {
    const char* name = kind == PointDisplayKind::kSet ? "set" : kind == PointDisplayKind::kNormal ? "normal" : "point";
    g_log.push_back(std::string("make ") + name);
    return new LoggingDisplay(owner, name);
  });
}

TEST_F(ResultViews, ATwoSetMatchWalksThroughDialoguePointsSetsAndClose) {
  StartInPlay(2);
  root->GetMatchManager()->SetSetsToWin(2);
  InstallLoggingDisplays();
  ResultWindowManager windows(root);
  windows.SetWinnerCharacter(5);
  windows.Start(false);
  EXPECT_EQ(windows.GetMode(), 2);
  int frames = 0;
  const std::vector<int32_t> states = PollToTheEnd(windows, &frames);
  EXPECT_TRUE(windows.IsDone()) << "after " << frames << " frames";
  EXPECT_EQ(states, (std::vector<int32_t>{WinDialogue::kIn, WinDialogue::kInEnded, WinDialogue::kWaiting,
                                          WinDialogue::kShown, WinDialogue::kOut}));
  EXPECT_EQ(windows.GetWinDialogue()->GetState(), WinDialogue::kClosed);
  EXPECT_EQ(g_log, (std::vector<std::string>{"make point", "make set", "point in", "set in", "set out", "point out"}));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The league result: its point display is shown, goes out and is replaced by a normal one,
// which the next step shows.
TEST_F(ResultViews, TheLeagueResultReplacesItsPointDisplayByANormalOne) {
  StartInPlay();
  InstallLoggingDisplays();
  ResultWindowManager windows(root);
  windows.BuildSteps(7);
  ASSERT_FALSE(windows.NextStep());
  int frames = 0;
  PollToTheEnd(windows, &frames);
  EXPECT_TRUE(windows.IsDone());
  EXPECT_EQ(g_log, (std::vector<std::string>{"make point", "point in", "point out", "make normal", "normal in",
                                             "normal out"}));
}

// Skipped while it slides in, the dialogue stands at its end pose in state 4 and the point
// display after it appears without its in-animation; a second skip changes nothing.
TEST_F(ResultViews, ASkippedDialogueJumpsToItsEndAndTheNextDisplayFollowsAtItsEnd) {
  StartInPlay();
  InstallLoggingDisplays();
  ResultWindowManager windows(root);
  windows.Start(false);
  WinDialogue* w = windows.GetWinDialogue();
  ASSERT_NE(w, nullptr);
  RunFrame(false);
  ASSERT_EQ(w->GetState(), WinDialogue::kIn);
  EXPECT_FALSE(w->IsSkippable()) << "only once it has slid in";
  w->Skip();
  EXPECT_EQ(w->GetState(), WinDialogue::kShown);
  EXPECT_TRUE(w->IsSkipped());
  w->Skip();
  EXPECT_EQ(w->GetState(), WinDialogue::kShown);
  windows.Poll();
  EXPECT_EQ(g_log, (std::vector<std::string>{"make point", "point at end"}));
}

// A random background comes from the list's first count - 5 entries; five or fewer give none.
TEST(RandomBackground, ShortListsGiveNone) {
  DecorationItemList list;
  for (int n = 0; n <= 5; ++n) {
    list.backgrounds.assign(static_cast<size_t>(n), 7);
    EXPECT_EQ(PickRandomBackground(list), -1) << n;
  }
  list.backgrounds = {11, 12, 13, 14, 15, 16};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(PickRandomBackground(list), 11);
  list.backgrounds = {21, 22, 23, 24, 25, 26, 27};
  for (int i = 0; i < 40; ++i) {
    const int b = PickRandomBackground(list);
    EXPECT_TRUE(b == 21 || b == 22) << b;
  }
}

}  // namespace
}  // namespace Gumo::P2P::Testing
