// The challenge ranking menu (scene 14) headless: a list of 300 records shows thirty pages, the
// page before the first is the last one (ranks 291-300), a golden frame of that page; a tab
// change keeps each tab's level and setting.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "menus/challenge/challenge_screens.h"
#include "menus/pregame/pregame_task.h"
#include "menus/setup/setup_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/toko/toko_displays.h"
#include "src/game/toko/toko_root.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/ranking_list.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/notice.h"
#include "src/system/core/scene.h"
#include "src/game/main/services.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_file.h"
#include "src/system/text/system_text.h"
#include "src/system/user/user_id.h"
#include "tests/game/view/match_view_fixture.h"
#include "tests/menus/pregame/pad_input.h"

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

// An open ranking menu holds the open-menu count: a pad lost meanwhile does not set the user-left
// flag of a match; the hold goes with the screen.
TEST_F(RankingMenuTest, HoldsTheOpenMenuCountWhileItExists) {
  CreateFakeInput();
  RegisterChallengeScreens();
  SetRankingMenuTab(0);
  const int32_t before = GetDeviceLossGuardCount();
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(GetDeviceLossGuardCount(), before + 1);
  Frames(10, false);
  task->Kill();
  RunFrame(false);
  EXPECT_EQ(GetDeviceLossGuardCount(), before);
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// The official challenge of a fresh program run plays 120 seconds; a limit chosen in the pre-game
// settings (180 seconds, behind the hidden unlock) reaches the challenge's records: the play runs
// that long, the display's record flash compares with the 180-second list (whose best is low, while
// the 120-second list's best is out of reach), and the ranking menu's official tab opens on it.
TEST_F(RankingMenuTest, TheOfficialChallengeKeepsTheLimitChosenInThePreGameSettings) {
  namespace pg = gumo::menu::pregame;
  CreateFakeInput();
  toko::ResetChallengeMemory();  // as at the start of the program
  for (int group = 0; group < toko::kGroups; ++group) {
    toko::ChallengeRecord low, high;
    low.value = 1;
    low.flags = 1;
    high.value = toko::kMaxScore;
    high.flags = 1;
    toko::WriteChallengeRecord(toko::ChallengeList(Gumo::GetAdditionalSaveRecord(), toko::kChallengeOfficial, group, 3), 0, low);
    toko::WriteChallengeRecord(toko::ChallengeList(Gumo::GetAdditionalSaveRecord(), toko::kChallengeOfficial, group, 2), 0, high);
  }
  // The challenge menu's set-up, then the pre-game settings as a new entry.
  Gumo::SetupChallengeMatch(1, 0);
  ResetRulesOnEntry() = 1;
  pg::testing::PadInput pads;
  auto* settings = new pg::PreGameSettingTask(nullptr, &pads, nullptr);
  auto frame = [&] {
    RunFrame(false);
    pads.EndFrame();
  };
  auto press = [&](uint32_t mask) {
    pads.Press(0, mask);
    frame();
    pads.Release(0, mask);
    for (int f = 0; f < 90 && settings->GetState() != pg::PreGameSettingTask::kStateInput; ++f) frame();
  };
  for (int f = 0; f < 200 && settings->GetState() != pg::PreGameSettingTask::kStateInput; ++f) frame();
  ASSERT_EQ(settings->GetState(), pg::PreGameSettingTask::kStateInput);
  EXPECT_EQ(toko::GetOfficialChallengeTimeIndex(), 2);
  EXPECT_EQ(Gumo::GetGumo2ModeSetting()->challengeTimeLimit, 120) << "a fresh official challenge plays 120 seconds";
  EXPECT_EQ(settings->GetValues()[0], 2);
  press(128);  // down: the main page
  pads.heldKeys.insert(0x43);  // F9 held
  for (uint8_t key : {0x22, 0x18, 0x32, 0x18, 0x22, 0x18, 0x32, 0x18}) {  // G O M O G O M O
    pads.keys.insert(key);
    frame();
  }
  pads.heldKeys.clear();
  ASSERT_TRUE(settings->IsUnlocked());
  press(128);  // down: the item editor
  ASSERT_EQ(settings->GetPage(), pg::PreGameSettingTask::kPageItemEditor);
  press(16);   // right: 180 seconds
  press(2);    // back stores the item
  EXPECT_EQ(toko::GetOfficialChallengeTimeIndex(), 3);
  EXPECT_EQ(Gumo::GetGumo2ModeSetting()->challengeTimeLimit, 180);
  settings->Kill();
  RunFrame(false);

  // The challenge: the user as a strong auto player; the record flash plays against the 180-second list.
  Gumo::PlayerSettingRecord user = *Gumo::GetPlayerSetting(0);
  user.character = 3;
  user.flags = static_cast<uint16_t>((user.flags & ~Gumo::kFlagCpuMask & ~Gumo::kFlagHandicapMask) |
                                     (1u << Gumo::kFlagCpuShift) | 2);
  user.strength = static_cast<uint16_t>(9 << 2);
  Gumo::SetPlayerSetting(0, user);
  auto* challenge = new Gumo::Toko::cGumoToko(nullptr);
  root = challenge;
  auto until = [&](auto done, int frames) {
    for (int f = 0; f < frames && !done(); ++f) {
      file::FileRequestPoll();
      RunFrame(false);
    }
    return done();
  };
  ASSERT_TRUE(until([&] { return challenge->GetChallengeDisplay() != nullptr && challenge->GetState() == Gumo::Main::Base::kStatePlay; }, 3000));
  const auto* player = dynamic_cast<const Gumo::Player::GumoPlayerBase*>(challenge->GetMatchManager()->GetPlayer(0));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetRuleBlock().challengeTimeLimit, 180u) << "the play runs 180 seconds";
  Gumo::Toko::TokoDisp* display = challenge->GetChallengeDisplay();
  EXPECT_TRUE(until([&] { return display->IsLayerShowing("list_02", "flash"); }, 60 * 120))
      << "a score above the 180-second list's best of 1 flashes the record";
  challenge->Kill();
  root = nullptr;
  RunFrame(false);
  RunFrame(false);

  // The ranking menu's official tab.
  info.clear();
  RegisterChallengeScreens();
  SetRankingMenuTab(0);
  TaskBase* ranking = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  ASSERT_NE(ranking, nullptr);
  Frames(90, false);
  EXPECT_TRUE(SawInfo("challenge 0, group 1, setting 3,"));
  EXPECT_EQ(PlacedText(GetRankingMenuView(ranking).settingText), u"180 seconds");
  ranking->Kill();
  RunFrame(false);
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
  toko::ResetChallengeMemory();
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

float RankingCastY(TideWalkScenePlayer* scene, const char* layer, const char* cast) {
  float pos[2] = {0, 0};
  scene->GetLayer(layer).GetCast(cast).GetWorldPositionAndScale(pos, nullptr);
  return pos[1];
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
  Frames(1, false);  // the arrows follow the row's anchors from the next update
  // The level row's arrow anchors: its value panel on "pos_lv" (320, 420), the anchors 80 to its
  // left and 300 to its right.
  EXPECT_FLOAT_EQ(RankingCastX(scene, "setting_arrow_right", "null_arrow_R"), 320 + 300);
  EXPECT_FLOAT_EQ(RankingCastX(scene, "setting_arrow_left", "null_arrow_L"), 320 - 80);
  EXPECT_FLOAT_EQ(RankingCastY(scene, "setting_arrow_right", "null_arrow_R"), 420);
  Frames(20, false);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_right"), "loop");
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_left"), "loop");
  PressKey(kKeyRight);  // a level up
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_right"), "press_r");
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_left"), "loop");
  Frames(20, false);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_right"), "loop");
  PressKey(kKeyDown);  // the setting row ("pos_rule", y 510): the arrows move to its anchors
  EXPECT_FLOAT_EQ(RankingCastX(scene, "setting_arrow_right", "null_arrow_R"), 320 + 300);
  EXPECT_FLOAT_EQ(RankingCastY(scene, "setting_arrow_right", "null_arrow_R"), 510);
  PressKey(kKeyLeft);
  EXPECT_EQ(RankingMotion(scene, "setting_arrow_left"), "press_l");
  EXPECT_NE(RankingMotion(scene, "setting_arrow_right"), "press_r");
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// The motions of the tab strip and the rows, by kind and focus: the strip comes in and stands
// focused on its kind ("on1"), a change of kind plays the new kind's "next_on" and then its "on";
// moving the focus down dims the strip ("off2"), lights the focused row ("on") and dims the row
// that had it ("off"); back on the strip both rows rest ("loop_off"), and on the official tab they
// stand fixed ("off_official") and the focus stays on the strip. The level row's label is cell 0
// and its text the group's name; the setting row (copies of the level row's layers, on
// "pos_rule") shows cell 1 (a time limit) or 2 (a score target) and the setting's text.
TEST_F(RankingMenuTest, TabMotionsAndRowPanelsFollowKindAndFocus) {
  constexpr uint8_t kKeyLeft = 0xCB, kKeyDown = 0xD0, kKeyEscape = 0x01;
  CreateFakeInput();
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  const RankingMenuView view = GetRankingMenuView(task);
  TideWalkScenePlayer* scene = view.scene;
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "in");
  Frames(90, false);
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "on1");
  // The rows' panels: the level row's are the template layers, the setting row's copies of them.
  const TideWalkCastHandle levelLabel = view.casts[3], settingLabel = view.casts[7];
  ASSERT_TRUE(levelLabel);
  ASSERT_TRUE(settingLabel);
  EXPECT_NE(levelLabel.Get()->GetLayer(), settingLabel.Get()->GetLayer());
  EXPECT_EQ(levelLabel.Get()->GetLayer()->GetName(), "base_pink_panel_icon");
  EXPECT_EQ(settingLabel.Get()->GetLayer()->GetName(), "base_pink_panel_icon");
  auto cell = [](const TideWalkCastHandle& c) { return c.Get()->AsImage()->GetCellIndex(0); };
  auto rowMotion = [](const TideWalkCastHandle& c) {
    const char* name = c.Get()->GetLayer()->GetCurrentAnimationName();
    return std::string(name != nullptr ? name : "");
  };
  auto y = [](const TideWalkCastHandle& c) {
    float p[2] = {0, 0};
    c.GetWorldPositionAndScale(p, nullptr);
    return p[1];
  };
  EXPECT_EQ(cell(levelLabel), 0);
  EXPECT_EQ(cell(settingLabel), 1) << "the score tab's setting is a time limit";
  EXPECT_FLOAT_EQ(y(levelLabel), 420);
  EXPECT_FLOAT_EQ(y(settingLabel), 510);
  EXPECT_EQ(PlacedText(view.levelText), u"Normal");
  EXPECT_EQ(PlacedText(view.settingText), u"60 seconds");
  EXPECT_EQ(rowMotion(levelLabel), "loop_off");
  EXPECT_EQ(rowMotion(settingLabel), "loop_off");
  PressKey(kKeyRight);  // the time tab
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "next_on2");
  Frames(10, false);
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "on2");
  EXPECT_EQ(cell(settingLabel), 2) << "the time tab's setting is a score target";
  EXPECT_EQ(PlacedText(view.settingText), u"5,000 points");
  PressKey(kKeyDown);
  EXPECT_EQ(GetRankingMenuView(task).focus, 1);
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "off2");
  EXPECT_EQ(rowMotion(levelLabel), "on");
  EXPECT_EQ(rowMotion(settingLabel), "loop_off") << "a resting row stays at rest";
  PressKey(kKeyDown);
  EXPECT_EQ(GetRankingMenuView(task).focus, 2);
  EXPECT_EQ(rowMotion(settingLabel), "on");
  EXPECT_EQ(rowMotion(levelLabel), "off");
  PressKey(kKeyEscape);  // back: the focus to the strip
  EXPECT_EQ(GetRankingMenuView(task).focus, 0);
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "on2");
  EXPECT_EQ(rowMotion(levelLabel), "loop_off");
  EXPECT_EQ(rowMotion(settingLabel), "loop_off");
  Frames(60, false);
  PressKey(kKeyRight);  // past the time tab: the official one
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "next_on0");
  Frames(10, false);
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "on0");
  EXPECT_EQ(rowMotion(levelLabel), "off_official");
  EXPECT_EQ(rowMotion(settingLabel), "off_official");
  EXPECT_EQ(cell(settingLabel), 1);
  EXPECT_EQ(PlacedText(view.settingText), u"120 seconds") << "the official time limit's index 2";
  PressKey(kKeyDown);
  EXPECT_EQ(GetRankingMenuView(task).focus, 0) << "the official tab keeps its rows fixed";
  PressKey(kKeyLeft);  // back to the time tab
  EXPECT_EQ(RankingMotion(scene, "setteing_panel"), "next_on2");
  // The eleven pointer casts are there.
  const char* const names[11] = {"tab_off_panel1r", "col1", "col0", "base_pink_panel_txt", "sysfont", "arrow_L", "arrow_R",
                                 "base_pink_panel_txt", "sysfont", "arrow_L", "arrow_R"};
  for (int i = 0; i < 11; ++i) {
    ASSERT_TRUE(view.casts[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(view.casts[static_cast<size_t>(i)].Get()->GetName(), names[i]) << i;
  }
  task->Kill();
  RunFrame(false);
  for (const std::string& p : problems) ADD_FAILURE() << p;
  RegisterSceneFactory(kSceneChallengeRanking, nullptr);
}

// The page box's L and R boxes turn the pages (a click there stands for L or R).
TEST_F(RankingMenuTest, ClicksInTheLAndRBoxesTurnThePages) {
  in = CreateFakeInput();
  FillScoreList(1, 0, 25);
  RegisterChallengeScreens();
  SetRankingMenuTab(1);
  TaskBase* task = GetSceneFactory(kSceneChallengeRanking)(nullptr);
  Frames(90, false);
  ASSERT_TRUE(SawInfo("page 1 of 3"));
  struct Case {
    float x, y;  // window fractions
    const char* page;
  };
  for (const Case& c : {Case{0.278f, 0.76f, "page 3 of 3"}, Case{0.278f, 0.76f, "page 2 of 3"}, Case{0.305f, 0.755f, "page 3 of 3"},
                        Case{0.305f, 0.755f, "page 1 of 3"}}) {
    info.clear();
    PointAt(c.x * 1920, c.y * 1080);
    Click();
    Frames(40, false);
    EXPECT_TRUE(SawInfo(c.page)) << c.page;
  }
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
    const float first = RankingCastX(scene, "setteing_panel", "page_num1");
    const float last = RankingCastX(scene, "setteing_panel", "page_num2");
    if (language == 0) {
      EXPECT_GT(label, last) << "the page word after the numbers";
    } else {
      EXPECT_LT(label, first) << "the page word before the numbers";
    }
    // The rank range and the hint are the second scene's.
    EXPECT_FALSE(scene->GetLayer("change_panel"));
    TideWalkScenePlayer* panel = GetRankingMenuView(task).panel;
    ASSERT_NE(panel, nullptr);
    TideWalkLayerHandle change = panel->GetLayer("change_panel");
    ASSERT_TRUE(change);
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
    EXPECT_EQ(RankingMotion(panel, "change_panel"), "loop") << "the pose left the panel's own motion";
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
  // The page box's R arrow (in the R box, 0.297-0.313 by 0.744-0.767 of the window), the level
  // row's value (its value panel on "pos_lv" (320, 420), the text 110 to the right) and its right
  // arrow (300 to the right), the tab strip (320, 300) and its right arrow "col0" (585, 300).
  const float pageNext[2] = {0.305f * 1920, 0.755f * 1080}, levelRow[2] = {320 + 110, 420},
              levelRight[2] = {320 + 300, 420}, tabRight[2] = {585, 300};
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
  // Back on the tab strip, then its right arrow: the time tab.
  PointAt(320, 300);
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
