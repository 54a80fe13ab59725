// The lesson scene (scene 10) with the match view, drawn headless on the software rasteriser: the
// beginner lesson's first message is confirmed with Return and its first pair falls; the frame
// shows the lesson window with its message, the arrow over the field and the two marks, compared
// with a golden picture. Then the pair is laid on the marks by keys, the chain part is played, and
// the cleared lesson goes back to the menus (scene 5) with the return memory pointing at the
// academy menu and the category's state saved.
// The lesson's stage background (17) is built as the game builds it, through the menu framework's
// background holder; the same first frame is compared in Japanese too.
// Regenerate the golden with GUMO_UPDATE_GOLDENS=1 and look at it before committing it.
#include <gtest/gtest.h>

#include <functional>

#include "lesson/academy.h"
#include "lesson/academy_scene.h"
#include "lesson/guide_overlays.h"
#include "lesson/lesson_match.h"
#include "menus/frame/background.h"
#include "src/game/view/stage_bg.h"
#include "src/system/file/localize.h"
#include "src/game/rules/player/color_buf.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/archive.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/player.h"
#include "src/system/core/scene.h"
#include "tests/game/view/headless_scene.h"
#include "tests/graphic/frame_capture.h"
#include "tests/graphic/png_image.h"
#include "tests/system/core/scene_stubs.h"

namespace Gumo::Lesson {
namespace {

constexpr uint8_t kReturn = 0x1C, kRight = 0xCD, kDown = 0xD0, kTurnRight = 0x2D;  // X turns right

class LessonScene : public ::testing::Test {
  gumo::testing::StubScenes stubScenes_;  // the scene the lesson returns to
 protected:
  void SetUp() override {
    scene_ = std::make_unique<P2P::Testing::HeadlessScene>();
    ASSERT_TRUE(scene_->Ready());
    keys_ = scene_->CreateFakeInput();
    ASSERT_TRUE(scene_->CreateSaveData());
    gumo::SceneSwitcher::Start(gumo::kSceneAcademy);
    gumo::SceneSwitcher::SetCurrentScene(gumo::kSceneAcademy);
    SetLessonSelection(LessonSelection{0, 0, 0});
    savedLanguage_ = gumo::file::GetLanguage();
    gumo::file::SetLanguage(1);  // English
    // The match's stage pictures, as the host gives them.
    P2P::SetStageBackgroundFactory([](gumo::TaskBase* owner, int id, bool wide) {
      struct Holder final : P2P::StageBackground {
        std::unique_ptr<gumo::menu::BackgroundHolder> holder;
      };
      std::unique_ptr<gumo::menu::BackgroundHolder> h = gumo::menu::CreateBackground(owner, static_cast<uint32_t>(id), wide);
      if (h == nullptr) return std::unique_ptr<P2P::StageBackground>();
      auto stage = std::make_unique<Holder>();
      stage->holder = std::move(h);
      return std::unique_ptr<P2P::StageBackground>(std::move(stage));
    });
    root_ = new AcademyMode(nullptr);
  }
  void TearDown() override {
    if (root_ != nullptr) root_->Kill();
    scene_.reset();
    P2P::SetStageBackgroundFactory(nullptr);
    gumo::file::SetLanguage(savedLanguage_);
    gumo::SceneSwitcher::Reset();
  }
  Player::GumoPlayerBase* LessonPlayer() const {
    Manager* m = GetManager();
    return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(0)) : nullptr;
  }
  bool PairFalling() const { return LessonPlayer() != nullptr && LessonPlayer()->HasPairInPlay(); }
  // Frames (not drawn) until the condition holds; a key named by `key` is pressed for one frame
  // out of every `every`.
  bool RunUntil(const std::function<bool()>& done, int limit, uint8_t key = 0, int every = 12) {
    for (int f = 0; f < limit; ++f) {
      if (done()) return true;
      if (key != 0) keys_->keys[key] = f % every == 0 ? 0x80 : 0;
      scene_->RunFrame(false);
    }
    if (key != 0) keys_->keys[key] = 0;
    return done();
  }
  void Tap(uint8_t key) {
    keys_->keys[key] = 0x80;
    scene_->RunFrame(false);
    keys_->keys[key] = 0;
    scene_->RunFrame(false);
  }

  std::unique_ptr<P2P::Testing::HeadlessScene> scene_;
  gumo::input::FakeInputBackend* keys_ = nullptr;
  AcademyMode* root_ = nullptr;
  std::uint32_t savedLanguage_ = 0;
};

TEST_F(LessonScene, BeginnerLessonWithItsMessageArrowAndMarks) {
  GumoAcademy* a = GumoAcademy::Get();
  ASSERT_NE(a, nullptr);
  // The call, then the first message: Return finishes it and closes it; the first pair falls.
  ASSERT_TRUE(RunUntil([&] { return PairFalling(); }, 1500, kReturn, 20));
  keys_->keys[kReturn] = 0;
  EXPECT_EQ(a->GetShownMessage(), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(a->GetArrowCount(), 1u);
  ASSERT_NE(P2P::Bg2P::Get(), nullptr);
  EXPECT_EQ(P2P::Bg2P::Get()->GetBuiltId(), cTutorialBG::kLessonBackground);
  for (int i = 0; i < 20; ++i) scene_->RunFrame(false);
  scene_->RunFrame(true);
  // In Japanese (the test's language): the badge, the category band, the guide text's title and
  // the automatic-advance button are the Japanese art.
  EXPECT_TRUE(gumo::test::MatchesGolden(gumo::test::CaptureFrame(4), "lesson_beginner"));

  // Two rights and a right turn lay the pair on the marks.
  Tap(kRight);
  Tap(kRight);
  Tap(kTurnRight);
  ASSERT_TRUE(RunUntil([&] { return !PairFalling(); }, 600, kDown, 1));
  keys_->keys[kDown] = 0;
  // "Well placed", the script's own move, "a 2-chain", then the player's pair: one right.
  ASSERT_TRUE(RunUntil([&] { return a->GetShownMessage() == std::pair<int, int>{0, 3}; }, 3000, kReturn, 20));
  ASSERT_TRUE(RunUntil([&] { return PairFalling(); }, 1500, kReturn, 20));
  keys_->keys[kReturn] = 0;
  Tap(kRight);
  ASSERT_TRUE(RunUntil([&] { return !PairFalling(); }, 600, kDown, 1));
  ASSERT_TRUE(RunUntil([&] { return gumo::SceneSwitcher::GetRequestedScene() == gumo::kSceneMainMenu; }, 3000,
                       kReturn, 20));
  EXPECT_TRUE(a->IsCleared());
  EXPECT_EQ(a->GetShownMessage(), (std::pair<int, int>{0, 4}));
  EXPECT_EQ(LessonProgress().GetLessonState(0), 1u);
  const MenuReturnMemory& m = *GetMenuReturnMemory();
  EXPECT_EQ(m.kind, 4u);
  EXPECT_EQ(m.cursor, 0u);
  EXPECT_EQ(m.soloFlag, 1);
}

// The same first frame in Japanese: the lesson window's texts from the Japanese tables.
TEST_F(LessonScene, BeginnerLessonInJapanese) {
  root_->Kill();
  root_ = nullptr;
  scene_->RunFrame(false);
  gumo::file::SetLanguage(0);  // Japanese
  root_ = new AcademyMode(nullptr);
  ASSERT_NE(GumoAcademy::Get(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return PairFalling(); }, 1500, kReturn, 20));
  keys_->keys[kReturn] = 0;
  ASSERT_NE(P2P::Bg2P::Get(), nullptr);
  EXPECT_EQ(P2P::Bg2P::Get()->GetBuiltId(), cTutorialBG::kLessonBackground);
  for (int i = 0; i < 20; ++i) scene_->RunFrame(false);
  scene_->RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(gumo::test::CaptureFrame(4), "lesson_beginner_ja"));
}

// The stage background of the lesson match: 17 for a lesson, 27 for a drill, 32 for a hard drill,
// as the match builds it.
TEST_F(LessonScene, StageBackgroundFollowsTheLessonKind) {
  struct Case {
    LessonSelection selection;
    int background;
  } cases[] = {
      {{3, 0, 0}, 27},
      {{3, 10000, 0}, 32},
      {{2, 0, 0}, 17},
  };
  for (const Case& c : cases) {
    root_->Kill();
    root_ = nullptr;
    scene_->RunFrame(false);
    SetLessonSelection(c.selection);
    root_ = new AcademyMode(nullptr);
    ASSERT_TRUE(RunUntil([] { return P2P::Bg2P::Get() != nullptr && P2P::Bg2P::Get()->HasBackground(); }, 600))
        << "category " << c.selection.category << " number " << c.selection.number;
    EXPECT_EQ(P2P::Bg2P::Get()->GetBuiltId(), c.background)
        << "category " << c.selection.category << " number " << c.selection.number;
  }
}

// While the pause menu is open the drill guides draw nothing: the marks, the frame and the guide
// text hide their layers and show them again, with what they held, once it closes.
TEST_F(LessonScene, GuidesAreHiddenWhilePaused) {
  const std::uint32_t archive = gumo::file::ArchiveOpen("lesson/lesson_ingame.narc", 0, true);
  ASSERT_NE(archive, gumo::file::kInvalidArchiveId);
  auto* project = new gumo::ResTideWalkProject(root_, archive, 0, 1, 3);
  gumo::file::ArchiveRelease(archive);
  ASSERT_TRUE(project->HasProject());
  auto* player = new gumo::TideWalkScenePlayer(root_, project, "lesson_try");
  GuideMarks marks(player);
  GuideFrame frame(player);
  GuideText text(player);
  GuideCells cells{};
  cells[5] = 2;
  marks.SetMarks(cells.data(), true);
  marks.SetVisible(true);
  frame.SetMask(cells.data());
  frame.SetVisible(true);
  Next::PairRecord pair;
  pair.kind = 0x200;
  pair.colour[0] = 1;
  pair.colour[1] = 2;
  text.SetPair(pair, 0);
  text.SetVisible(true);
  const char* layers[] = {"guide_marks", "guide_frame", "guide_text"};
  for (const char* l : layers) EXPECT_TRUE(player->GetLayer(l).IsVisible()) << l;
  marks.SetPaused(true);
  frame.SetPaused(true);
  text.SetPaused(true);
  for (const char* l : layers) EXPECT_FALSE(player->GetLayer(l).IsVisible()) << l << " while paused";
  marks.SetPaused(false);
  frame.SetPaused(false);
  text.SetPaused(false);
  for (const char* l : layers) EXPECT_TRUE(player->GetLayer(l).IsVisible()) << l << " after the pause";
  EXPECT_EQ(marks.GetMark(5), 2);
  EXPECT_EQ(text.GetShownCount(), 2);
}

}  // namespace
}  // namespace Gumo::Lesson
