// The point displays of a match's end: finish patterns, the decide lock, the final pose, the
// closing by itself in online versus, and the set-match display's teams, marks and commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/view/point_display.h"
#include "src/game/view/set_counter.h"
#include "src/graphic/text/cast_text_box.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

struct SoundLog final : IMatchAudio {
  u32 PlaySe(u32 id) override {
    sounds.push_back(id);
    return 1;
  }
  void PlayCharacterVoice(u32, u32, u32, bool) override {}
  bool IsVoicePlaying(u32) const override { return false; }
  void FadeBgmVolume(u32, u32, u32) override {}
  void PauseBgm(u32, bool) override {}
  void StartBgm(u32) override {}
  void StopBgm(u32, bool) override {}
  std::vector<u32> sounds;
};

class PointDisplays : public MatchViewFixture {
 protected:
  // Two CPUs in play, the displays' factory installed.
  void Start(u8 setsToWin = 1) {
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->setsToWin = setsToWin;
    StartVersus(1, 2, 2, 0);
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 2000));
    SetMatchAudio(&audio);
    InstallPointDisplays();
  }
  void TearDown() override {
    SetPointDisplayFactory(nullptr);
    SetMatchAudio(nullptr);
    MatchViewFixture::TearDown();
  }
  template <typename T, typename... A>
  T* Make(A... args) {
    auto* d = new T(nullptr, args...);
    handle.Assign(d);
    return d;
  }
  int FramesUntil(PointGet* d, i32 state, int frames = 200) {
    for (int f = 0; f < frames; ++f) {
      if (d->GetState() == state) return f;
      RunFrame(false);
    }
    return -1;
  }
  // With GUMO_DUMP_DIR set: the frame as shown, to look at.
  void Dump(const char* name) {
    const char* dir = std::getenv("GUMO_DUMP_DIR");
    if (dir == nullptr) return;
    RunFrame(true);
    gumo::test::WritePng(std::string(dir) + "/" + name + ".png", Capture());
  }
  SoundLog audio;
  gumo::TaskHandle handle;
};

TEST(PointPatterns, FinishKindsAndChains) {
  struct Case {
    u32 kind;
    i32 chain, pattern;
  };
  const Case cases[] = {{1, 1, 0}, {1, 2, 1}, {1, 9, 1}, {2, 3, 3}, {3, 4, 2}, {4, -1, 5}, {0, 0, 0}, {7, 2, 0}};
  for (const Case& c : cases) EXPECT_EQ(PointGetTypeNormal::PatternOf(c.kind, c.chain), c.pattern) << c.kind << "/" << c.chain;
}

// A finish display: in, shown, presses ignored for 30 frames, then ready to close; out, closed.
TEST_F(PointDisplays, FinishDisplayLifecycle) {
  Start();
  PointGet* d = Make<PointGetTypeNormal>(PointGet::kFinish, true, static_cast<u8>(11));
  EXPECT_EQ(d->GetState(), 0);
  EXPECT_FALSE(d->GetPlayer()->IsVisible());
  d->Start();
  EXPECT_EQ(d->GetState(), 1);
  EXPECT_TRUE(d->IsSkippable());
  ASSERT_GE(FramesUntil(d, 2), 0);
  for (int f = 0; f < 29; ++f) {
    d->Skip();
    RunFrame(false);
  }
  EXPECT_EQ(d->GetState(), 2) << "the decide lock holds for 30 shown frames";
  Dump("point_finish");
  EXPECT_FALSE(d->IsShown());
  RunFrame(false);
  audio.sounds.clear();
  d->Skip();
  EXPECT_EQ(d->GetState(), 3);
  EXPECT_TRUE(d->IsShown());
  EXPECT_TRUE(d->IsDecided());
  EXPECT_EQ(audio.sounds, std::vector<u32>{2001});
  d->StartOut();
  ASSERT_GE(FramesUntil(d, 5), 0);
  EXPECT_TRUE(d->IsClosed());
  EXPECT_FALSE(d->GetPlayer()->IsVisible());
}

TEST_F(PointDisplays, APressBeforeItIsShownJumpsToTheFinalPose) {
  Start();
  PointGet* d = Make<PointGetTypeNormal>(PointGet::kFinish, false, static_cast<u8>(11));
  d->Skip();
  EXPECT_EQ(d->GetState(), 2);
  EXPECT_TRUE(d->GetPlayer()->IsVisible());
  EXPECT_EQ(d->GetDecideLock(), PointGet::kDecideLock);
}

// Online versus moves on by itself 240 frames after the display is shown; a set match at once.
TEST_F(PointDisplays, WhenTheFinishDisplayMovesOnByItself) {
  Start();
  GetGameSetting()->playKind = 2;
  PointGet* online = Make<PointGetTypeNormal>(PointGet::kFinish, true, static_cast<u8>(11));
  online->ShowAtEnd();
  int frames = 0;
  for (; frames < 400 && !online->IsShown(); ++frames) RunFrame(false);
  EXPECT_EQ(frames, 241);
  GetGameSetting()->playKind = 0;
  handle.KillTask();
  RunFrame(false);
  PointGet* local = Make<PointGetTypeNormal>(PointGet::kFinish, true, static_cast<u8>(11));
  local->ShowAtEnd();
  for (int f = 0; f < 400; ++f) RunFrame(false);
  EXPECT_FALSE(local->IsShown()) << "offline the display waits for a press";
}

TEST_F(PointDisplays, SetMatchDisplayTeamsMarksAndCommit) {
  Start(3);
  SetCounter* counter = SetCounter::Get();
  ASSERT_NE(counter, nullptr);
  counter->SetPoints(0, 2);
  counter->SetPoints(1, 1);
  auto* d = Make<PointGetTypeSetMatch>(true, static_cast<u8>(11));
  ASSERT_EQ(d->GetTeamCount(), 2);
  EXPECT_EQ(d->GetTeam(0).count, 1);
  EXPECT_EQ(d->GetTeam(1).members[0], 1);
  // Two CPUs of a local versus: CPU 1 at position 0 (base cell 12), CPU 2 at position 1 (13 + 1).
  EXPECT_EQ(d->GetMemberCell(0, 0), 12);
  EXPECT_EQ(d->GetMemberCell(1, 0), 14);
  EXPECT_EQ(d->GetMemberCell(0, 1), -1);
  d->Start();
  ASSERT_GE(FramesUntil(d, 2), 0);
  EXPECT_EQ(counter->GetShownPoints(0), 0u);
  audio.sounds.clear();
  ASSERT_GE(FramesUntil(d, 3), 0);
  EXPECT_EQ(counter->GetShownPoints(0), 2u) << "committed 60 frames after it is shown";
  EXPECT_EQ(std::count(audio.sounds.begin(), audio.sounds.end(), 1021u), 1);
  RunFrame(false);
  EXPECT_TRUE(d->GetCountText(0)->WasShown());
  Dump("point_set");
  EXPECT_FALSE(d->GetCountText(2)->WasShown());
  d->Skip();
  EXPECT_TRUE(d->IsShown());
  d->StartOut();
  ASSERT_GE(FramesUntil(d, 6), 0);
  EXPECT_TRUE(d->IsClosed());
}

}  // namespace
}  // namespace Gumo::P2P::Testing
