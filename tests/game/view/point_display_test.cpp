// The point displays of a match's end: finish patterns, the decide lock, the final pose, the
// closing by itself in online versus, the set-match display's teams, marks and commit, and the
// league display of an online league match's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/game/match/feedback.h"
#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/view/match_root.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/point_display.h"
#include "src/game/view/result_window.h"
#include "src/game/online/online_records.h"
#include "src/system/core/random.h"
#include "src/system/core/text.h"
#include "src/system/file/localize.h"
#include "src/system/text/mtx.h"
#include "src/game/view/set_counter.h"
#include "src/game/view/win_dialogue.h"
#include "src/graphic/panel_probe.h"
#include "src/graphic/text_probe.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/text/message_manager.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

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
  RecordingAudio audio;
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

// A tournament's set match marks its two players by their seats in the bracket: a person by the
// seat, a CPU by the seat's base cell and the CPU number of its entrant's record.
TEST_F(PointDisplays, TournamentStandingsTakeTheEntrantsSeats) {
  Start(3);
  const GameSettingRecord game = *GetGameSetting();
  const GameSetting8PRecord eight = *GetGameSetting8P();
  GameSettingRecord g = game;
  g.gameType = kGameEightPlayers;
  SetGameSetting(g);
  GameSetting8PRecord e = eight;
  e.seats[0] = 5;
  e.seats[1] = 2;
  e.players[5].flags = static_cast<u16>(e.players[5].flags & ~kFlagCpuMask);
  e.players[2].flags = static_cast<u16>((e.players[2].flags & ~kFlagCpuMask) | (3 << kFlagCpuShift));
  SetGameSetting8P(e);
  PlayerSettingRecord first = *GetPlayerSetting(0);
  first.flags = static_cast<u16>(first.flags & ~kFlagCpuMask);  // the person at seat 5
  SetPlayerSetting(0, first);
  auto* d = Make<PointGetTypeSetMatch>(true, static_cast<u8>(11));
  EXPECT_EQ(d->GetTeamCount(), 2);
  EXPECT_EQ(d->GetMemberCell(0, 0), 5);
  EXPECT_EQ(d->GetMemberCell(1, 0), 14 + 3 - 1) << "seat 2's base cell and CPU 3";
  SetGameSetting(game);
  SetGameSetting8P(eight);
}

// The titles painted into the set-match display and the reward display are in the player's
// language: the Japanese picture is not the English one, and each matches its golden.
TEST_F(PointDisplays, TheSetAndRewardTitlesInEachLanguage) {
  struct Case {
    PointGet::Kind kind;
    int x, y, w, h;  // the title's rectangle on the screen
    const char* golden[2];  // Japanese, English
  } cases[] = {
      {PointGet::kSetMatch, 700, 70, 520, 72, {"point_set_title_ja", "point_set_title_en"}},
      {PointGet::kReward, 700, 736, 520, 128, {"point_reward_title_ja", "point_reward_title_en"}},
  };
  Start(3);
  const u32 language = gumo::file::GetLanguage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden[1]);
    gumo::test::Image titles[2];
    for (u32 english = 0; english < 2; ++english) {
      gumo::file::SetLanguage(english);
      PointGet* d = c.kind == PointGet::kSetMatch
                        ? static_cast<PointGet*>(Make<PointGetTypeSetMatch>(true, static_cast<u8>(11)))
                        : Make<PointGetTypeNormal>(c.kind, true, static_cast<u8>(11));
      d->Skip();
      RunFrame(true);
      RunFrame(true);
      titles[english] = Crop(Capture(), c.x, c.y, c.w, c.h);
      EXPECT_TRUE(gumo::test::MatchesGolden(titles[english], c.golden[english]));
      handle.KillTask();
      RunFrame(false);
    }
    EXPECT_GT(DifferingPixels(titles[0], titles[1]), 300) << "the Japanese title is the English one";
  }
  gumo::file::SetLanguage(language);
}

// ---- League

// The online services in league matching: the steps say the network manager runs (with the
// league flag clear), the link gives the match mode and the stake.
struct LeagueSteps final : Main::OfflineSteps {
  bool IsActive() const override { return true; }
};
struct LeagueLink final : MatchMenuLink {
  bool IsActive() const override { return active; }
  bool IsInternetMode() const override { return internet; }
  bool internet = true;
  u32 GetMatchModeWord() const override { return mode; }
  u32 GetLeagueStake() const override { return stake; }
  bool active = true;
  u32 mode = 0, stake = 0;
};

class LeagueDisplays : public PointDisplays {
 protected:
  // A league match in play; the record: rate 2345 (rank step 13), rank 4, 3 wins and 1 loss.
  void StartLeague() {
    gumo::SysRandSetState(2024);  // the fields behind the panel play the same pieces every run
    Main::SetOnlineStepsFactory([] { return std::unique_ptr<Main::IOnlineSteps>(new LeagueSteps); });
    Start();
    Main::SetOnlineStepsFactory(nullptr);
    GetGameSetting()->playKind = kPlayLeague;
    SetMatchMenuLink(&link);
    LeagueRecord* r = GetLeagueRecord();
    r->rate = 2345;
    r->rank = 4;
    r->rankWins = 3;
    r->rankLosses = 1;
  }
  void TearDown() override {
    SetMatchMenuLink(nullptr);
    PointDisplays::TearDown();
  }
  static std::u16string TextOf(const PointGetTypeLeague* d, int text) { return PlacedText(d->GetText(text)->Manager()); }
  static bool Shown(const PointGetTypeLeague* d, int text) {
    const gumo::MessageManager* m = d->GetText(text)->Manager();
    return d->GetText(text)->WasShown() && m != nullptr && m->IsVisible();
  }
  static u32 ProgressWord3() {
    u32 word = 0;
    std::memcpy(&word, GetGameProgressFlags() + 12, sizeof word);
    return word;
  }
  LeagueLink link;
};

// The league's result mode needs both: the league result kind 2 and the network manager in
// internet mode; a league match whose network manager is not in internet mode shows the normal
// windows.
TEST_F(LeagueDisplays, TheLeagueModeNeedsAnInternetMatch) {
  StartLeague();
  for (const bool internet : {true, false}) {
    link.internet = internet;
    ResultWindowManager windows(root);
    windows.SetLocalStays(true);
    windows.Start(false);
    EXPECT_EQ(windows.GetMode(), internet ? 7 : 2) << (internet ? "internet" : "not internet");
  }
}

// The league match's end: the result windows take their league mode, whose first point display
// is the league display; it shows the record, moves on by itself 360 frames after it is shown,
// goes out and a finish display takes its place.
TEST_F(LeagueDisplays, ALeagueMatchEndShowsTheLeagueDisplayThenTheFinishDisplay) {
  StartLeague();
  ResultWindowManager windows(root);
  windows.SetLocalStays(true);
  windows.Start(false);
  ASSERT_EQ(windows.GetMode(), 7);
  auto* league = dynamic_cast<PointGetTypeLeague*>(windows.GetPointDisplay());
  ASSERT_NE(league, nullptr);
  EXPECT_TRUE(league->IsLeague());
  EXPECT_EQ(league->GetStatusLayer(), PointGetTypeLeague::kStatus1);
  EXPECT_EQ(league->GetArrowLayer(), PointGetTypeLeague::kArrowUp);
  const gumo::TideWalkLayerHandle& first = league->GetLayer(PointGetTypeLeague::kStatus1);
  int frames = 0;
  for (; frames < 3000 && league->GetState() != 2; ++frames) {
    windows.Poll();
    RunFrame(false);
  }
  ASSERT_EQ(league->GetState(), 2) << "the dialogue and the league display's in";
  EXPECT_TRUE(first.IsVisible());
  EXPECT_TRUE(league->GetLayer(PointGetTypeLeague::kArrowUp).IsVisible()) << "the arrow loops without a rank event";
  EXPECT_FALSE(league->GetLayer(PointGetTypeLeague::kArrowDown).IsVisible());
  EXPECT_FALSE(league->GetLayer(PointGetTypeLeague::kStatus2).IsVisible());
  EXPECT_TRUE(Shown(league, PointGetTypeLeague::kWins));
  EXPECT_EQ(TextOf(league, PointGetTypeLeague::kWins), u"3");
  EXPECT_EQ(TextOf(league, PointGetTypeLeague::kLosses), u"1");
  EXPECT_EQ(TextOf(league, PointGetTypeLeague::kRate), u"2345");
  EXPECT_EQ(TextOf(league, PointGetTypeLeague::kRankName), u"\u5927\u5ca9 III")
      << "rank step 13 of the Japanese names table (Boulder III; the tests run in Japanese)";
  int shown = 0;
  for (; shown < 1000 && league->GetState() == 2; ++shown) {
    windows.Poll();
    RunFrame(false);
  }
  EXPECT_EQ(shown, 361) << "no press: it moves on by itself";
  for (frames = 0; frames < 600 && windows.GetPointDisplay() == league; ++frames) {
    windows.Poll();
    RunFrame(false);
  }
  for (int f = 0; f < 3 && windows.GetPointDisplay() == nullptr; ++f) {
    windows.Poll();
    RunFrame(false);
  }
  auto* finish = dynamic_cast<PointGetTypeNormal*>(windows.GetPointDisplay());
  ASSERT_NE(finish, nullptr) << "the league display is replaced by a finish display";
  EXPECT_EQ(finish->GetKind(), static_cast<u32>(PointGet::kFinish));
}

// The win dialogue stays up while the league display shows: the display stands under it, every
// quad and text of it clear of the dialogue's window (and its shadow) and on the screen. Boxes as
// the renderer was handed them; the dialogue's window is the union of its quads.
TEST_F(LeagueDisplays, TheLeagueDisplayStandsClearOfTheWinDialogue) {
  struct Box {
    float left, top, right, bottom;
  };
  struct Drawn {
    const void* league = nullptr;
    const void* dialogue = nullptr;
    std::vector<Box> leagueQuads, dialogueQuads;
    std::vector<std::pair<std::u16string, Box>> texts;
  } drawn;
  StartLeague();
  ResultWindowManager windows(root);
  windows.SetLocalStays(true);
  windows.Start(false);
  auto* league = dynamic_cast<PointGetTypeLeague*>(windows.GetPointDisplay());
  ASSERT_NE(league, nullptr);
  for (int f = 0; f < 3000 && league->GetState() != 2; ++f) {
    windows.Poll();
    RunFrame(false);
  }
  ASSERT_EQ(league->GetState(), 2);
  const WinDialogue* dialogue = windows.GetWinDialogue();
  ASSERT_TRUE(dialogue != nullptr && dialogue->GetScenePlayer() != nullptr && league->GetPlayer() != nullptr);
  EXPECT_EQ(dialogue->GetState(), WinDialogue::kShown) << "the dialogue stays up";
  drawn.league = league->GetPlayer()->GetScene().get();
  drawn.dialogue = dialogue->GetScenePlayer()->GetScene().get();
  gumo::SetPanelBoxObserver(
      [](const gumo::PanelDrawBox& b, void* user) {
        auto* d = static_cast<Drawn*>(user);
        if (b.Empty() || b.alpha <= 0) return;
        if (b.owner == d->league) d->leagueQuads.push_back({b.left, b.top, b.right, b.bottom});
        if (b.owner == d->dialogue) d->dialogueQuads.push_back({b.left, b.top, b.right, b.bottom});
      },
      &drawn);
  gumo::SetTextBoxObserver(
      [](gumo::TextDrawPath, const std::u16string& text, const gumo::TextDrawBox& b, void* user) {
        if (!b.Empty() && b.alpha > 0) static_cast<Drawn*>(user)->texts.push_back({text, {b.left, b.top, b.right, b.bottom}});
      },
      &drawn);
  RunFrame(true);
  gumo::SetPanelBoxObserver(nullptr, nullptr);
  gumo::SetTextBoxObserver(nullptr, nullptr);
  ASSERT_FALSE(drawn.dialogueQuads.empty());
  ASSERT_GE(drawn.leagueQuads.size(), 9u) << "the panel, its labels and the result";
  Box window = drawn.dialogueQuads.front();
  for (const Box& q : drawn.dialogueQuads)
    window = {std::min(window.left, q.left), std::min(window.top, q.top), std::max(window.right, q.right),
              std::max(window.bottom, q.bottom)};
  EXPECT_GE(window.bottom - window.top, 300.0f) << "the dialogue's window as the renderer drew it";
  const auto apart = [&window](const Box& b) {
    return b.right <= window.left || b.left >= window.right || b.bottom <= window.top || b.top >= window.bottom;
  };
  const auto onScreen = [](const Box& b) { return b.left >= 0 && b.top >= 0 && b.right <= 1920 && b.bottom <= 1080; };
  for (const Box& q : drawn.leagueQuads) {
    EXPECT_TRUE(apart(q)) << "a quad of the league display at " << q.left << " " << q.top << " " << q.right << " "
                          << q.bottom << " reaches the dialogue's window (down to " << window.bottom << ")";
    EXPECT_TRUE(onScreen(q)) << "a quad of the league display off the screen at " << q.top << " " << q.bottom;
  }
  // The rank step's name, the rating, the wins and the losses.
  int texts = 0;
  for (int t : {PointGetTypeLeague::kRankName, PointGetTypeLeague::kRate, PointGetTypeLeague::kWins,
                PointGetTypeLeague::kLosses}) {
    const std::u16string shown = TextOf(league, t);
    for (const auto& [text, box] : drawn.texts) {
      if (text != shown) continue;
      ++texts;
      EXPECT_TRUE(apart(box)) << "the league's text \"" << gumo::EncodeUtf8(text) << "\" at " << box.top << " "
                              << box.bottom << " reaches the dialogue's window";
      EXPECT_TRUE(onScreen(box));
    }
  }
  EXPECT_GE(texts, 4) << "the league's four texts were drawn";
  Dump("league_under_dialogue");
}

// The stake and the outcome pick the status layer, the arrow, the sound, whether the rank's wins
// and losses show, and whether the new rank is shown (clearing the progress flag).
TEST_F(LeagueDisplays, StakesAndOutcomes) {
  struct Case {
    u32 stake;
    bool won;
    int status, arrow;
    std::vector<u32> sounds;
    bool winsShown;
    bool rankShown;  // the new rank is shown (the progress flag cleared)
  } cases[] = {
      {0, true, PointGetTypeLeague::kStatus1, PointGetTypeLeague::kArrowUp, {}, true, false},
      {0, false, PointGetTypeLeague::kStatus1, PointGetTypeLeague::kArrowDown, {}, true, false},
      {1, true, PointGetTypeLeague::kStatus2, PointGetTypeLeague::kArrowUp, {9002}, false, true},
      {1, false, PointGetTypeLeague::kStatus5, PointGetTypeLeague::kArrowDown, {9003}, false, false},
      {2, true, PointGetTypeLeague::kStatus4, PointGetTypeLeague::kArrowUp, {9003}, false, false},
      {2, false, PointGetTypeLeague::kStatus3, PointGetTypeLeague::kArrowDown, {9004}, false, true},
      {7, true, PointGetTypeLeague::kStatus1, PointGetTypeLeague::kArrowUp, {}, true, false},  // out of range: none
  };
  StartLeague();
  for (const Case& c : cases) {
    link.stake = c.stake;
    std::memset(GetGameProgressFlags() + 12, 0xFF, 4);
    audio.sounds.clear();
    auto* d = Make<PointGetTypeLeague>(c.won, static_cast<u8>(11));
    EXPECT_EQ(d->GetRankEvent(), c.stake <= 2 ? c.stake : 0u);
    EXPECT_EQ(d->GetStatusLayer(), c.status) << c.stake << "/" << c.won;
    EXPECT_EQ(d->GetArrowLayer(), c.arrow);
    EXPECT_EQ(ProgressWord3(), c.rankShown ? ~0x200u : ~0u);
    const gumo::TideWalkLayerHandle& first = d->GetLayer(PointGetTypeLeague::kStatus1);
    EXPECT_EQ(first.GetCast("Status01_Win").Get()->IsHidden(), !c.won);
    EXPECT_EQ(first.GetCast("Status01_Lose").Get()->IsHidden(), c.won);
    d->Start();
    EXPECT_EQ(audio.sounds, c.sounds);
    EXPECT_TRUE(d->GetLayer(c.status).IsVisible());
    EXPECT_EQ(Shown(d, PointGetTypeLeague::kWins), c.winsShown);
    EXPECT_EQ(Shown(d, PointGetTypeLeague::kLosses), c.winsShown);
    EXPECT_TRUE(Shown(d, PointGetTypeLeague::kRate));
    ASSERT_GE(FramesUntil(d, 2), 0);
    EXPECT_EQ(d->GetLayer(c.arrow).IsVisible(), c.stake == 0 || c.stake > 2);
    if (c.stake == 1 && c.won) {  // the new rank 4: "Bronze League"
      RunFrame(true);
      EXPECT_TRUE(gumo::test::MatchesGolden(Crop(Capture(), 450, 730, 1020, 280), "point_league_promoted"));
    }
    handle.KillTask();
    RunFrame(false);
  }
}

// Presses: before it is shown one jumps to the final pose (the arrow already looping); then the
// decide lock holds 30 frames; the next press makes it ready to close with sound 2001; out ends it.
TEST_F(LeagueDisplays, PressesTheLockAndTheOut) {
  StartLeague();
  auto* d = Make<PointGetTypeLeague>(false, static_cast<u8>(11));
  d->Skip();
  EXPECT_EQ(d->GetState(), 2);
  EXPECT_TRUE(d->GetLayer(PointGetTypeLeague::kArrowDown).IsVisible());
  RunFrame(true);
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Crop(Capture(), 450, 730, 1020, 280), "point_league_lost"));
  for (int f = 0; f < 27; ++f) {
    d->Skip();
    RunFrame(false);
  }
  EXPECT_EQ(d->GetState(), 2);
  RunFrame(false);
  audio.sounds.clear();
  d->Skip();
  EXPECT_EQ(d->GetState(), 3);
  EXPECT_FALSE(d->IsDecided()) << "the league display leaves the decided flag";
  EXPECT_EQ(audio.sounds, std::vector<u32>{2001});
  d->StartOut();
  EXPECT_FALSE(d->GetLayer(PointGetTypeLeague::kArrowDown).IsVisible());
  ASSERT_GE(FramesUntil(d, 5), 0);
  EXPECT_TRUE(d->IsClosed());
  EXPECT_FALSE(Shown(d, PointGetTypeLeague::kRate));
}

// The display in each language: the results, labels and league names painted into its pictures
// and the rank step's name are the player's language's (a rating of 2345 is rank step 13, Boulder
// III; rank 4 is the Bronze League).
TEST_F(LeagueDisplays, TheDisplayInEachLanguage) {
  struct Case {
    u32 language;  // 0 Japanese, 1 English
    u32 stake;
    bool won;
    const char* golden;
    std::u16string rankName;
  } cases[] = {
      {1, 1, true, "point_league_promoted_en", u"Boulder III"},
      {1, 2, false, "point_league_demoted_en", u"Boulder III"},
      {1, 0, false, "point_league_lost_en", u"Boulder III"},
      {0, 2, false, "point_league_demoted", u"\u5927\u5ca9 III"},
  };
  StartLeague();
  const u32 language = gumo::file::GetLanguage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    gumo::file::SetLanguage(c.language);
    link.stake = c.stake;
    auto* d = Make<PointGetTypeLeague>(c.won, static_cast<u8>(11));
    d->Skip();
    RunFrame(true);
    RunFrame(true);
    EXPECT_EQ(TextOf(d, PointGetTypeLeague::kRankName), c.rankName);
    EXPECT_TRUE(gumo::test::MatchesGolden(Crop(Capture(), 450, 730, 1020, 280), c.golden));
    handle.KillTask();
    RunFrame(false);
  }
  gumo::file::SetLanguage(language);
}

// The league names of the generated tables sit where the online records look them up (names
// typed from assets/text/league_names.txt and league_names_ja.txt): the replay panels' group 0 of
// the popups' table and the league display's rank steps, each language with its own names.
TEST_F(LeagueDisplays, TheLeagueNamesSitWhereTheRecordsLookThemUp) {
  StartLeague();
  auto plain = [](const gumo::message::ResText& t, u32 group, u32 index) {
    char16_t text[256];
    const char16_t* m = t.GetMessage(group, index);
    return m != nullptr && gumo::message::CopyMessagePlain(text, 256, m) == 1 ? std::u16string(text) : std::u16string(u"?");
  };
  gumo::message::ResText english, japanese, resultEn, resultJa;
  english.LoadFile("vosk/text/network/networkpopEnglish.mtx");
  japanese.LoadFile("vosk/text/network/networkpopJapanese.mtx");
  resultEn.LoadFile("vosk/text/win_dialogue/net_resultEnglish.mtx");
  resultJa.LoadFile("vosk/text/win_dialogue/net_resultJapanese.mtx");
  EXPECT_EQ(plain(english, 0, Online::DanniTextId(1)), u"Pebble I");
  EXPECT_EQ(plain(english, 0, Online::DanniTextId(59)), u"Grand Tarvexium");
  EXPECT_EQ(plain(english, 0, Online::AffiliationTextId(4)), u"Bronze League");
  EXPECT_EQ(plain(english, 0, Online::AffiliationTextId(15)), u"Tarvexium League");
  EXPECT_EQ(plain(english, 0, Online::HometownTextId(1)), u"Amberbrook");
  EXPECT_EQ(plain(english, 0, Online::HometownTextId(16)), u"Birchfield");
  EXPECT_EQ(plain(english, 0, Online::HometownTextId(100)), u"Birchmere");
  EXPECT_EQ(plain(english, 0, Online::HometownTextId(182)), u"Nettlewood");
  EXPECT_EQ(plain(english, 0, Online::kMessageNone), u"---");
  EXPECT_EQ(plain(english, 1, 49).substr(0, 7), u"Welcome") << "the English table's own texts stay";
  // Pebble I, Grand Tarvexium, Bronze League, Tarvexium League, Amberbrook, Birchfield, Birchmere,
  // Nettlewood in Japanese.
  EXPECT_EQ(plain(japanese, 0, Online::DanniTextId(1)), u"\u5c0f\u77f3 I");
  EXPECT_EQ(plain(japanese, 0, Online::DanniTextId(59)), u"\u30b0\u30e9\u30f3\u30c9\u30bf\u30eb\u30d9\u30af\u30b7\u30a6\u30e0");
  EXPECT_EQ(plain(japanese, 0, Online::AffiliationTextId(4)), u"\u9752\u9285\u30ea\u30fc\u30b0");
  EXPECT_EQ(plain(japanese, 0, Online::AffiliationTextId(15)),
            u"\u30bf\u30eb\u30d9\u30af\u30b7\u30a6\u30e0\u30ea\u30fc\u30b0");
  EXPECT_EQ(plain(japanese, 0, Online::HometownTextId(1)), u"\u7425\u73c0\u5ddd");
  EXPECT_EQ(plain(japanese, 0, Online::HometownTextId(16)), u"\u767d\u6a3a\u91ce");
  EXPECT_EQ(plain(japanese, 0, Online::HometownTextId(100)), u"\u767d\u6a3a\u6e56");
  EXPECT_EQ(plain(japanese, 0, Online::HometownTextId(182)), u"\u523a\u8349\u68ee");
  EXPECT_EQ(plain(japanese, 0, Online::kMessageNone), u"---");
  EXPECT_EQ(plain(japanese, 1, 49).substr(0, 26), u"Gumo Gumo Tarvexium \u3078\u3088\u3046\u3053\u305d\uff01")
      << "the popups' own texts stay (the first line of the Japanese notice)";
  // Rank step 13 (Boulder III) as message 12.
  EXPECT_EQ(plain(resultEn, 1, 12), u"Boulder III");
  EXPECT_EQ(resultEn.MessageCount(1), 59u);
  EXPECT_EQ(plain(resultJa, 1, 12), u"\u5927\u5ca9 III");
  EXPECT_EQ(resultJa.MessageCount(1), 59u);
}

// The factory: the league display only in league matching with the online services running.
TEST_F(LeagueDisplays, TheFactoryMakesTheLeagueDisplayOnlyInLeagueMatching) {
  StartLeague();
  ResultWindowManager windows(root);
  struct Case {
    bool active;
    u32 mode;
    bool league;
    u32 kind;
  } cases[] = {{true, 0, true, PointGet::kLeague}, {true, 1, false, PointGet::kFinish}, {false, 0, false, PointGet::kReward}};
  for (const Case& c : cases) {
    link.active = c.active;
    link.mode = c.mode;
    windows.BuildSteps(7);
    auto* d = dynamic_cast<PointGet*>(windows.GetPointDisplay());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->IsLeague(), c.league);
    EXPECT_EQ(d->GetKind(), c.kind) << c.active << "/" << c.mode;
  }
}

}  // namespace
}  // namespace Gumo::P2P::Testing
