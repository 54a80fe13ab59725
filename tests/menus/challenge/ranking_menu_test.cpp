// The challenge ranking menu (scene 14) headless: a list of 300 records shows thirty pages, the
// page before the first is the last one (ranks 291-300), a golden frame of that page; a tab
// change keeps each tab's level and setting.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "menus/challenge/challenge_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/ranking_list.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/notice.h"
#include "src/system/core/scene.h"
#include "src/game/main/services.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_file.h"
#include "src/system/text/system_text.h"
#include "tests/game/view/match_view_fixture.h"

namespace gumo::menu {
namespace {

namespace toko = Gumo::Toko;
using Gumo::P2P::Testing::MatchViewFixture;

constexpr uint8_t kKeyZ = 44, kKeyX = 45, kKeyRight = 0xCD, kKeyF6 = 64;

// The shared notices the screen asked for (the messages of the notice table).
std::vector<uint32_t> g_rankingNotices;
void RecordRankingNotice(uint32_t id) { g_rankingNotices.push_back(id); }

class RankingMenuTest : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    file::SetLanguage(1);  // English unless a test asks for Japanese
    Gumo::ResetAdditionalSaveRecord(Gumo::GetAdditionalSaveRecord());  // the store outlives a test
    log::SetSink([this](log::Level level, const std::string& line) {
      if (level == log::Level::Info) {
        info.push_back(line);
      } else {
        problems.push_back(line);
      }
    });
  }
  // Fills a score list with `count` records: scores falling by 10, names cycling through the
  // alphabet, characters 0-23, every seventh with the "qd" rule.
  static void FillScoreList(int group, int index, int count) {
    uint8_t* list = toko::ChallengeList(Gumo::GetAdditionalSaveRecord(), toko::kChallengeScore, group, index);
    for (int i = 0; i < count; ++i) {
      toko::ChallengeRecord r;
      r.value = 500000 - 10 * static_cast<uint32_t>(i);
      r.name[0] = static_cast<uint8_t>(i % 26);
      r.name[1] = static_cast<uint8_t>((i / 26) % 26);
      r.name[2] = static_cast<uint8_t>(26 + i % 10);
      r.bestChain = static_cast<uint8_t>(1 + i % 12);
      r.character = static_cast<int8_t>(i % 24);
      r.flags = static_cast<uint8_t>(1 | (i % 7 == 0 ? 2 : 0));
      toko::WriteChallengeRecord(list, i, r);
    }
  }
  ::testing::AssertionResult SawInfo(const std::string& text) const {
    std::string all;
    for (const std::string& line : info) {
      if (line.find(text) != std::string::npos) return ::testing::AssertionSuccess();
      all += "\n  " + line;
    }
    return ::testing::AssertionFailure() << "logged:" << all;
  }
  void TearDown() override {
    file::SetLanguage(1);
    Gumo::Main::SetInviteHandOver({});
    MatchViewFixture::TearDown();
  }
  std::vector<std::string> info;
  gumo::input::FakeInputBackend* in = nullptr;
  // Frames as the frame loop runs them: the file requests (the icon archive opens in the
  // background) are polled first.
  void Frames(int n, bool draw) {
    for (int f = 0; f < n; ++f) {
      file::FileRequestPoll();
      RunFrame(draw);
    }
  }
  // Moves the mouse (so that it is the device in use) onto a point of the 1920 x 1080 frame.
  void PointAt(float x, float y) {
    in->mouse.x = x;
    in->mouse.y = y;
    for (int f = 0; f < 3; ++f) RunFrame(false);
  }
  // A left click where the mouse stands: down for a frame, then up.
  void Click() {
    in->mouse.buttons[gumo::input::kMouseLeft] = true;
    RunFrame(false);
    in->mouse.buttons[gumo::input::kMouseLeft] = false;
    for (int f = 0; f < 3; ++f) RunFrame(false);
  }
};

TEST_F(RankingMenuTest, ThreeHundredRecordsShowTheirLastPageBeforeTheFirst) {
 for (const auto& [language, suffix] : {std::pair<uint32_t, std::string>{1, ""}, {0, "_ja"}}) {
  SCOPED_TRACE(language);
  file::SetLanguage(language);
  info.clear();
  CreateFakeInput();
  FillScoreList(1, 0, 300);
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  ASSERT_NE(GetSceneFactory(kSceneChallengeRanking), nullptr);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  ASSERT_NE(task, nullptr);
  Frames(90, true);
  EXPECT_TRUE(SawInfo("challenge 1, group 1, setting 0, page 1 of 30")) << "300 records";
  info.clear();
  PressKey(kKeyZ, true);  // the page before the first
  Frames(90, true);
  EXPECT_TRUE(SawInfo("page 30 of 30"));
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 2), "ranking_menu_last_page" + suffix));
  info.clear();
  PressKey(kKeyX, true);  // and the page after the last is the first
  for (int f = 0; f < 60; ++f) RunFrame(false);
  EXPECT_TRUE(SawInfo("page 1 of 30"));
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  problems.clear();
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
 }
}

// The hint under the list is that of the device in use: a pad's buttons once a pad is pressed,
// the keyboard's keys once a key is pressed.
TEST_F(RankingMenuTest, TheHintFollowsTheDeviceInUse) {
  constexpr uint8_t kKeyReturn = 0x1C;
  gumo::input::FakeInputBackend* dev = CreateFakeInput();
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  Frames(90, false);
  info.clear();
  PressKey(kKeyReturn);
  Frames(3, false);
  EXPECT_TRUE(SawInfo("the hint of the keyboard"));
  info.clear();
  dev->pads[0].buttons = 0x1000;  // a face button of the pad
  Frames(2, false);
  dev->pads[0].buttons = 0;
  Frames(3, false);
  EXPECT_TRUE(SawInfo("the hint of the pad")) << "a pad player sees the pad's hint";
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// The layer's current motion ("" for none or a missing layer).
std::string RankingMotion(TideWalkScenePlayer* scene, const char* layer) {
  TideWalkLayerHandle l = scene->GetLayer(layer);
  const char* name = l ? l.Get()->GetCurrentAnimationName() : nullptr;
  return name != nullptr ? name : "";
}

float RankingCastX(TideWalkScenePlayer* scene, const char* layer, const char* cast) {
  float pos[2] = {0, 0};
  scene->GetLayer(layer).GetCast(cast).GetWorldPositionAndScale(pos, nullptr);
  return pos[0];
}

// The arrows: the tab strip's come in and loop, a step to the right kicks the right one and the
// loop comes back; moving the focus down hides them and brings the focused row's arrows in at the
// row's anchors; a step there kicks only the arrow of that side.
TEST_F(RankingMenuTest, ArrowsComeInLoopAndKickOnASide) {
  constexpr uint8_t kKeyRight = 0xCD, kKeyLeft = 0xCB, kKeyDown = 0xD0;
  CreateFakeInput();
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  TideWalkScenePlayer* scene = GetRankingMenuScene(task);
  ASSERT_NE(scene, nullptr);
  Frames(90, false);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow"), "loop");
  EXPECT_TRUE(scene->GetLayer("setting_arrow").IsVisible());
  EXPECT_FALSE(scene->GetLayer("setting_arrow_right").IsVisible());
  PressKey(kKeyRight);  // the time tab
  EXPECT_EQ(RankingMotion(scene, "setting_arrow"), "press_r");
  Frames(20, false);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow"), "loop");
  PressKey(kKeyLeft);  // back to the score tab
  EXPECT_EQ(RankingMotion(scene, "setting_arrow"), "press_l");
  Frames(60, false);
  PressKey(kKeyDown);  // the level row
  EXPECT_FALSE(scene->GetLayer("setting_arrow").IsVisible());
  for (const char* layer : {"setting_arrow_right", "setting_arrow_left"}) {
    EXPECT_TRUE(scene->GetLayer(layer).IsVisible()) << layer;
    EXPECT_EQ(RankingMotion(scene, layer), "in") << layer;
  }
  EXPECT_FLOAT_EQ(RankingCastX(scene, "setting_arrow_right", "null_arrow_R"),
                  RankingCastX(scene, "setteing_panel", "pos_setting_arrow_right1"));
  EXPECT_FLOAT_EQ(RankingCastX(scene, "setting_arrow_left", "null_arrow_L"),
                  RankingCastX(scene, "setteing_panel", "pos_setting_arrow_left1"));
  Frames(20, false);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_right"), "loop");
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_left"), "loop");
  PressKey(kKeyRight);  // a level up
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_right"), "press_r");
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_left"), "loop");
  Frames(20, false);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_right"), "loop");
  PressKey(kKeyDown);  // the setting row: the arrows move to its anchors
  EXPECT_FLOAT_EQ(RankingCastX(scene, "setting_arrow_right", "null_arrow_R"),
                  RankingCastX(scene, "setteing_panel", "pos_setting_arrow_right2"));
  PressKey(kKeyLeft);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_left"), "press_l");
  EXPECT_NE(RankingMotion(scene, "setting_arrow_right"), "press_r");
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// The layout of the text language: Japanese puts the page word after the page numbers, English
// before them; and the hint under the list is the one of the device in use (keyboard, then pad).
TEST_F(RankingMenuTest, LanguageLayoutAndTheHintOfTheDeviceInUse) {
  constexpr uint8_t kKeyReturn = 0x1C;
  for (const uint32_t language : {0u, 1u}) {
    SCOPED_TRACE(language);
    file::SetLanguage(language);
    gumo::input::FakeInputBackend* dev = CreateFakeInput();
    RegisterChallengeScreens();
    SetRankingMenuTab(1);
    TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
    TideWalkScenePlayer* scene = GetRankingMenuScene(task);
    ASSERT_NE(scene, nullptr);
    Frames(90, false);
    const float label = RankingCastX(scene, "setteing_panel", "page_label");
    const float prev = RankingCastX(scene, "setteing_panel", "page_prev");
    const float next = RankingCastX(scene, "setteing_panel", "page_next");
    if (language == 0) {
      EXPECT_GT(label, next) << "the page word after the numbers";
    } else {
      EXPECT_LT(label, prev) << "the page word before the numbers";
    }
    TideWalkLayerHandle change = scene->GetLayer("change_panel");
    PressKey(kKeyReturn);
    Frames(3, false);
    EXPECT_TRUE(change.GetCast("hint_keyboard").Get()->GetDisplayFlag());
    EXPECT_FALSE(change.GetCast("hint_gamepad").Get()->GetDisplayFlag());
    dev->pads[0].buttons = 0x1000;  // a face button of the pad
    Frames(2, false);
    dev->pads[0].buttons = 0;
    Frames(3, false);
    EXPECT_FALSE(change.GetCast("hint_keyboard").Get()->GetDisplayFlag());
    EXPECT_TRUE(change.GetCast("hint_gamepad").Get()->GetDisplayFlag()) << "a pad player sees the pad's hint";
    EXPECT_EQ(RankingMotion(scene, "change_panel"), "loop") << "the pose left the panel's own motion";
    task->Kill();
    RunFrame(false);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    problems.clear();
    RegisterSceneFactory(kSceneChallengeRanking, nullptr);
  }
}

// An accepted lobby invitation waiting for the screen: the menu leaves as on back, once its list
// has settled.
TEST_F(RankingMenuTest, APendingInvitationLeavesTheMenu) {
  CreateFakeInput();
  FillScoreList(1, 0, 3);
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  Frames(90, false);
  EXPECT_FALSE(SawInfo("back to the previous scene"));
  bool pending = true;
  Gumo::Main::SetInviteHandOver({[&pending] { return pending; }, [] {}});
  Frames(60, false);
  EXPECT_TRUE(SawInfo("leaving for a lobby invitation"));
  EXPECT_TRUE(SawInfo("back to the previous scene"));
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

TEST_F(RankingMenuTest, AnEmptyListHasOnePageAndTabsKeepTheirSettings) {
  CreateFakeInput();
  FillScoreList(1, 0, 11);
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  for (int f = 0; f < 90; ++f) RunFrame(false);
  EXPECT_TRUE(SawInfo("challenge 1, group 1, setting 0, page 1 of 2")) << "eleven records make two pages";
  PressKey(kKeyRight);  // the time tab: an empty list
  for (int f = 0; f < 90; ++f) RunFrame(false);
  EXPECT_TRUE(SawInfo("ranking menu: challenge 2, group 1, setting 0, page 1 of 1"));
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// Holding F6 asks to clear the shown list; "yes" empties it in memory. When the additional block
// cannot be written, the player is told in a notice once the question has gone, and decide closes
// it; when the write goes through, no notice comes.
TEST_F(RankingMenuTest, AClearThatCannotBeWrittenIsTold) {
  constexpr uint8_t kKeyF6 = 64, kKeyLeft = 0xCB, kKeyReturn = 0x1C;
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken);
    info.clear();
    problems.clear();
    if (broken) {
      gumo::save::ResetSaveDataReady();  // the writes fail
    } else {
      ASSERT_TRUE(CreateSaveData());
    }
    CreateFakeInput();
    FillScoreList(1, 0, 5);
    RegisterChallengeScreens();
    SetRankingMenuTab(1);
    if (!systext::IsSystemTextLoaded()) systext::LoadSystemText();
    TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
    Frames(90, false);
    gumo::input::FakeInputBackend* keys = CreateFakeInput();
    keys->keys[kKeyF6] = 0x80;
    Frames(1210, false);
    keys->keys[kKeyF6] = 0;
    Frames(30, false);
    PressKey(kKeyLeft);  // "yes"
    PressKey(kKeyReturn);
    Frames(60, false);
    EXPECT_TRUE(SawInfo("ranking of challenge 1, group 1, setting 0 cleared"));
    EXPECT_EQ(SawInfo("told that the cleared ranking was not saved"), broken);
    if (broken) {
      ASSERT_EQ(problems.size(), 1u) << problems.front();
      EXPECT_NE(problems[0].find("the cleared ranking could not be saved"), std::string::npos);
      problems.clear();
      PressKey(kKeyReturn);
      Frames(40, false);
      info.clear();
      PressKey(kKeyRight);  // the menu answers again: the time tab
      Frames(90, false);
      EXPECT_TRUE(SawInfo("challenge 2, group 1, setting 0, page 1 of 1"));
    }
    task->Kill();
    RunFrame(false);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    RegisterSceneFactory(kSceneChallengeRanking, nullptr);
  }
}

// Holding the clear key asks for the clearing of the records: no notice while it is held for
// twenty seconds (1200 frames), then the question opens and the shared notice 4 is asked for once.
TEST_F(RankingMenuTest, HoldingTheClearKeyShowsTheClearingNotice) {
  in = CreateFakeInput();
  FillScoreList(1, 0, 11);
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  ASSERT_NE(task, nullptr);
  Frames(90, false);
  g_rankingNotices.clear();
  SetNoticeShower(&RecordRankingNotice);
  in->keys[kKeyF6] = 0x80;
  Frames(1150, false);
  EXPECT_TRUE(g_rankingNotices.empty()) << "asked before the hold was long enough";
  Frames(60, false);
  in->keys[kKeyF6] = 0;
  Frames(30, false);
  EXPECT_EQ(g_rankingNotices, std::vector<uint32_t>{4});
  SetNoticeShower(nullptr);
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// The clear question stands in front of the list (a golden of the open dialog), and "no" leaves
// the list as it was.
TEST_F(RankingMenuTest, TheClearQuestionStandsInFrontOfTheList) {
 for (const auto& [language, suffix] : {std::pair<uint32_t, std::string>{1, ""}, {0, "_ja"}}) {
  SCOPED_TRACE(language);
  file::SetLanguage(language);
  info.clear();
  constexpr uint8_t kKeyF6 = 64, kKeyReturn = 0x1C;
  ASSERT_TRUE(CreateSaveData());
  gumo::input::FakeInputBackend* keys = CreateFakeInput();
  FillScoreList(1, 0, 12);
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  if (!systext::IsSystemTextLoaded()) systext::LoadSystemText();
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  Frames(90, false);
  keys->keys[kKeyF6] = 0x80;
  Frames(1202, false);
  keys->keys[kKeyF6] = 0;
  Frames(40, true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 2), "ranking_dialog" + suffix));
  PressKey(kKeyReturn);  // "no"
  Frames(60, false);
  info.clear();
  PressKey(kKeyRight);  // the menu answers again, and the list was kept
  Frames(90, false);
  PressKey(0xCB);  // back to the score tab
  Frames(90, false);
  EXPECT_TRUE(SawInfo("challenge 1, group 1, setting 0, page 1 of 2 (12 records)"));
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  problems.clear();
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
 }
}

// The pointer on the ranking menu: a click on the page arrow turns the page, hovering the level
// row focuses it and a click on its right arrow steps the level, a click on the tab's arrow
// changes the tab; the footer's back hint leaves.
TEST_F(RankingMenuTest, PointerTurnsPagesFocusesRowsAndStepsValues) {
  in = CreateFakeInput();
  FillScoreList(1, 0, 25);
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  // The page arrow, the level row and its arrow, the tab's right arrow (casts of the generated
  // panel at rest: the panel's anchor (960, 110) plus each cast's place).
  const float pageNext[2] = {960 + 860, 110 + 860}, levelRow[2] = {960 - 330, 110 + 45},
              levelRight[2] = {960 - 75, 110 + 45}, tabRight[2] = {960 + 400, 110 - 40};
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  for (int f = 0; f < 90; ++f) RunFrame(false);
  ASSERT_TRUE(SawInfo("challenge 1, group 1, setting 0, page 1 of 3"));
  info.clear();
  PointAt(pageNext[0], pageNext[1]);
  Click();
  for (int f = 0; f < 60; ++f) RunFrame(false);
  EXPECT_TRUE(SawInfo("challenge 1, group 1, setting 0, page 2 of 3")) << "the page arrow";
  info.clear();
  PointAt(levelRow[0], levelRow[1]);
  PointAt(levelRight[0], levelRight[1]);
  Click();
  for (int f = 0; f < 60; ++f) RunFrame(false);
  EXPECT_TRUE(SawInfo("challenge 1, group 2, setting 0, page 1 of 1")) << "the level row's right arrow";
  info.clear();
  // Back on the tab strip (its text), then its right arrow: the time tab.
  PointAt(960, 110 - 40);
  PointAt(tabRight[0], tabRight[1]);
  Click();
  for (int f = 0; f < 60; ++f) RunFrame(false);
  EXPECT_TRUE(SawInfo("ranking menu: challenge 2, group 1, setting 0")) << "the tab's right arrow";
  // The footer's back hint leaves: the menu goes back to the previous scene.
  PointAt(0.75f * 1920, 0.91f * 1080);
  Click();
  for (int f = 0; f < 60; ++f) RunFrame(false);
  EXPECT_TRUE(SawInfo("ranking menu: back to the previous scene")) << "the footer's back hint";
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// The icon parts {picture, background, frame} of a ranking row's character.
TEST(RankingIcons, PartsOfEachCharacterAndNoneOutsideTheCast) {
  struct Case {
    int character;
    bool ok;
    std::array<int, 3> parts;
  };
  const Case cases[] = {{0, true, {0, 6, 6}},      {3, true, {70, 0, 0}},     {8, true, {68, 24, 24}},
                        {20, true, {1, 18, 18}},   {23, true, {74, 18, 18}},  {-1, false, {9, 9, 9}},
                        {24, false, {9, 9, 9}},    {127, false, {9, 9, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    std::array<int, 3> parts = {9, 9, 9};
    EXPECT_EQ(toko::RankingIconParts(c.character, &parts), c.ok);
    EXPECT_EQ(parts, c.parts);
  }
}

}  // namespace
}  // namespace gumo::menu
