// The lesson scene (scene 10) with the match view, drawn headless on the software rasteriser: the
// beginner lesson's first message is confirmed with Return and its first pair falls; the frame
// shows the lesson window with its message, the arrow over the field and the two marks, compared
// with a golden picture. Then the pair is laid on the marks by keys, the chain part is played, and
// the cleared lesson goes back to the menus (scene 5) with the return memory pointing at the
// academy menu and the category's state saved.
// The lesson's stage background (17) is built as the game builds it, through the menu framework's
// background holder; the same first frame is compared in Japanese too.
// A drill that checks a frame of cells is played to cleared in the same scene, from its own script
// in place of drill 1's.
// Regenerate the golden with GUMO_UPDATE_GOLDENS=1 and look at it before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "lesson/academy.h"
#include "lesson/academy_scene.h"
#include "lesson/guide_overlays.h"
#include "lesson/ingame_archive.h"
#include "lesson/lesson_match.h"
#include "menus/frame/background.h"
#include "src/game/main/menu_codes.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/stage_bg.h"
#include "src/system/file/localize.h"
#include "src/game/rules/player/color_buf.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/player.h"
#include "src/system/core/scene.h"
#include "src/platform/audio/engine.h"
#include "src/system/sound/audio_manager.h"
#include "tests/game/view/headless_scene.h"
#include "tests/graphic/frame_capture.h"
#include "tests/graphic/png_image.h"
#include "tests/system/core/scene_stubs.h"

namespace Gumo::Lesson {
namespace {

constexpr uint8_t kReturn = 0x1C, kLeft = 0xCB, kRight = 0xCD, kDown = 0xD0, kTurnRight = 0x2D;  // X turns right

// The asset folder with one file in place of its own: a folder of links to every other entry of
// the real one, made for the life of the object.
class AssetOverlay {
 public:
  AssetOverlay(const std::string& relativePath, const std::string& contents) : real_(gumo::file::GetAssetRoot()) {
    namespace fs = std::filesystem;
    root_ = fs::temp_directory_path() / ("gumo_lesson_assets_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::path from = fs::absolute(real_), to = root_;
    for (const fs::path& part : fs::path(relativePath)) {
      fs::create_directories(to);
      for (const fs::directory_entry& e : fs::directory_iterator(from))
        if (e.path().filename() != part) fs::create_symlink(e.path(), to / e.path().filename());
      from /= part;
      to /= part;
    }
    std::ofstream(to, std::ios::binary) << contents;
    gumo::file::SetAssetRoot(root_.string());
  }
  ~AssetOverlay() {
    gumo::file::SetAssetRoot(real_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  AssetOverlay(const AssetOverlay&) = delete;
  AssetOverlay& operator=(const AssetOverlay&) = delete;

 private:
  std::string real_;
  std::filesystem::path root_;
};

// A drill of two pairs on a frame of cells. The field's bottom row holds three reds (columns 2-4).
// First frame: the bottom cell of column 6. The first pair (green under blue) goes down column 6:
// its green lands on the frame cell, so the check is all hit, and the check at once after it is
// not (every check clears the hits). Second frame: the bottom cell of column 1 and the top cell of
// column 1, which nothing reaches. The second pair (red under yellow) goes down column 1: the red
// lands on the frame cell and clears with the three reds, the yellow falls and lands on the same
// cell: two landings, two hits, all hit, although one of the two frame cells was never reached.
// The outcome names the step: message 10 of group 1 cleared; 11, 12, 13 the check that went wrong.
constexpr const char* kFrameDrill = R"(:main
SetInitMode 1
SetStartEff 1
return

:phase_player_init
SetTutoreal 1
SetAllClear 0
DisableCreateChainSeed
SetFallLevel 16
SetGumoColors 4 2 3 1 4
SetGumoPattern 2 513 513
RestoreNextGumo 0 0
int used 0
return

:phase_gumo_main
SetField
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 1 1 1 0 0
SetTryFrame
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 0
 0 0 0 0 0 1
NextTurn
return

:phase_landing
WaitTurnEnd
add used used 1
if used = 1
 int first CheckFrameSames
 int again CheckFrameSames
 if first != 1
  SetText 1 11
  SetFailIf
  ExitTutorial
  return
 endif
 if again != 0
  SetText 1 12
  SetFailIf
  ExitTutorial
  return
 endif
 SetTryFrame
  1 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  0 0 0 0 0 0
  1 0 0 0 0 0
 NextTurn
 return
endif
int twice CheckFrameSames
if twice = 1
 SetText 1 10
 SetClearIf
 ExitTutorial
 return
endif
SetText 1 13
SetFailIf
ExitTutorial
return
)";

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
  // The lesson's player has no character: behind its field is the lesson's own panel (400 x 720,
  // the size of the characters' field pictures), inside the first player's frames.
  EXPECT_EQ(GetPlayerSetting(0)->character, -1);
  auto* match = dynamic_cast<P2P::cGumo2P*>(a->GetMatchTask());
  ASSERT_NE(match, nullptr);
  const gumo::ResTex* panel = match->GetFieldBgTexture(0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Width(), 400);
  EXPECT_EQ(panel->Height(), 720);
  EXPECT_NE(match->GetFrameTexture(0, 0), nullptr);
  EXPECT_NE(match->GetFrameTexture(0, 1), nullptr);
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

// A drill on a frame of cells (kFrameDrill) played through the lesson scene by keys to cleared:
// the frame's check counts every landing on a frame cell (a cell landed on twice counts twice)
// and clears the count each time it is asked.
TEST_F(LessonScene, DrillFrameCountsLandingsAndEachCheckClearsThem) {
  root_->Kill();
  root_ = nullptr;
  scene_->RunFrame(false);
  {
    AssetOverlay drill("script/lesson/try/try00000.pss", kFrameDrill);
    SetLessonSelection(LessonSelection{3, 0, 0});
    root_ = new AcademyMode(nullptr);
    GumoAcademy* a = GumoAcademy::Get();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->IsDrill());
    // The frame's hit count, each change as it happens.
    std::vector<int> hits;
    auto noteHits = [&] {
      const int now = a->GetGuideFrame() != nullptr ? a->GetGuideFrame()->GetHits() : -1;
      if (hits.empty() || hits.back() != now) hits.push_back(now);
    };
    auto watch = [&](const std::function<bool()>& done, int limit, uint8_t key) {
      for (int f = 0; f < limit && !done(); ++f) {
        keys_->keys[key] = key != 0 ? 0x80 : 0;
        scene_->RunFrame(false);
        noteHits();
      }
      keys_->keys[key] = 0;
      return done();
    };
    // The first pair down column 6 (it comes in column 3): one hit, then the checks.
    ASSERT_TRUE(RunUntil([&] { return PairFalling(); }, 1500));
    for (int i = 0; i < 3; ++i) Tap(kRight);
    hits.clear();
    noteHits();
    ASSERT_TRUE(watch([&] { return !PairFalling(); }, 600, kDown));
    // The second pair down column 1, once the first turn's checks have passed.
    ASSERT_TRUE(watch([&] { return PairFalling() || a->IsExitRequested(); }, 1500, 0));
    ASSERT_FALSE(a->IsExitRequested()) << "message " << a->GetShownMessage().second;
    EXPECT_EQ(hits, (std::vector<int>{0, 1, 0}));
    Tap(kLeft);
    Tap(kLeft);
    hits.clear();
    noteHits();
    ASSERT_TRUE(watch([&] { return !PairFalling(); }, 600, kDown));
    // The red's landing, the yellow's landing on the same cell after the chain, the check.
    ASSERT_TRUE(watch([&] { return a->IsExitRequested(); }, 1500, 0));
    EXPECT_EQ(hits, (std::vector<int>{0, 1, 2, 0}));
    ASSERT_TRUE(RunUntil([&] { return gumo::SceneSwitcher::GetRequestedScene() == gumo::kSceneMainMenu; }, 3000));
    EXPECT_EQ(a->GetShownMessage(), (std::pair<int, int>{1, 10}));
    EXPECT_TRUE(a->IsCleared());
    EXPECT_EQ(LessonProgress().GetDrillState(0, false), 5u);
    root_->Kill();
    root_ = nullptr;
    scene_->RunFrame(false);
  }
}

// A lesson or drill whose script ends at once, cleared or failed, played through the lesson
// scene: the match has voices and cut-ins off and counts as decided; a drill shows its finish
// effect and leaves for the drill menu; a lesson shows none, a cleared lesson goes back to the
// academy menu and a failed one opens the lesson's end menu. Only a cleared one asks to leave.
TEST_F(LessonScene, LessonsAndDrillsEndAsTheirResultSays) {
  root_->Kill();
  root_ = nullptr;
  scene_->RunFrame(false);
  struct Case {
    u8 category;
    bool cleared;
    bool finishEffect;  // seen while the match ends
    bool leaves;        // for the menus (else the end menu opens)
    u32 memoryKind;
  };
  const Case cases[] = {
      {0, true, false, true, 4},
      {0, false, false, false, 0},
      {3, true, true, true, 5},
      {3, false, true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category == 3 ? "drill" : "lesson") + (c.cleared ? " cleared" : " failed"));
    const std::string script = std::string(":main\nSetInitMode 1\nSetStartEff 0\nreturn\n:phase_gumo_main\n") +
                               (c.cleared ? "SetClearIf\n" : "SetFailIf\n") + "ExitTutorial\nreturn\n";
    AssetOverlay overlay(c.category == 3 ? "script/lesson/try/try00000.pss" : "script/lesson/gumo00.pss", script);
    gumo::SceneSwitcher::Start(gumo::kSceneAcademy);
    gumo::SceneSwitcher::SetCurrentScene(gumo::kSceneAcademy);
    *GetMenuReturnMemory() = MenuReturnMemory{};
    SetLessonSelection(LessonSelection{c.category, 0, 0});
    root_ = new AcademyMode(nullptr);
    GumoAcademy* a = GumoAcademy::Get();
    ASSERT_NE(a, nullptr);
    auto* match = dynamic_cast<cGumoTutorial*>(a->GetMatchTask());
    ASSERT_NE(match, nullptr);
    bool effectSeen = false, exitSeen = false;
    for (int f = 0; f < 3000; ++f) {
      if (gumo::SceneSwitcher::GetRequestedScene() == gumo::kSceneMainMenu) break;
      if (match->GetState() == Main::Base::kStateMenu) break;
      scene_->RunFrame(false);
      effectSeen = effectSeen || match->IsFinishEffectRunning();
      if (!exitSeen && a->IsExitRequested()) {
        exitSeen = true;
        // Once the script has exited, the match asks to leave only when it was cleared.
        EXPECT_EQ(match->IsExitRequested(), c.cleared);
        Manager* m = GetManager();
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->IsVoiceEnabled());
        EXPECT_FALSE(m->IsCutInEnabled());
        EXPECT_TRUE(match->IsMatchDecided());
      }
    }
    EXPECT_TRUE(exitSeen);
    EXPECT_EQ(a->IsCleared(), c.cleared);
    EXPECT_EQ(effectSeen, c.finishEffect);
    if (c.leaves) {
      EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
      EXPECT_EQ(GetMenuReturnMemory()->kind, c.memoryKind);
    } else {
      ASSERT_EQ(match->GetState(), Main::Base::kStateMenu);
      const auto* menu = dynamic_cast<const PauseMenu*>(match->GetPauseMenu());
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->GetKind(), Main::kEndLesson);
      EXPECT_NE(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
    }
    root_->Kill();
    root_ = nullptr;
    scene_->RunFrame(false);
  }
}

// The decisions of the lesson's menus: 0 plays again, 3 and 5 leave for scene 1, 6 leaves for the
// menus with the return memory at the academy menu, 1 as in every match (the main menu).
TEST_F(LessonScene, MenuDecisionsOfTheLessonMatch) {
  GumoAcademy* a = GumoAcademy::Get();
  ASSERT_NE(a, nullptr);
  auto* match = dynamic_cast<cGumoTutorial*>(a->GetMatchTask());
  ASSERT_NE(match, nullptr);
  ASSERT_TRUE(RunUntil([&] { return match->GetState() >= Main::Base::kStateGameStart; }, 600));
  struct Case {
    u32 decision;
    u32 state;
    u32 followUp;
  };
  const Case cases[] = {
      {Main::kDecisionContinue, Main::Base::kStateRestart, 1},
      {Main::kDecisionReturn, Main::Base::kStateLeave, gumo::kSceneAttention},
      {Main::kDecisionReturnAlt, Main::Base::kStateLeave, gumo::kSceneAttention},
      {Main::kDecisionLeave, Main::Base::kStateLeave, gumo::kSceneMainMenu},
      {Main::kDecisionMainMenu, Main::Base::kStateLeave, gumo::kSceneMainMenu},
  };
  for (const Case& c : cases) {
    *GetMenuReturnMemory() = MenuReturnMemory{};
    match->SetFollowUpScene(1);
    match->OnMenuDecision(c.decision);
    EXPECT_EQ(match->GetState(), c.state) << "decision " << c.decision;
    EXPECT_EQ(match->GetFollowUpScene(), c.followUp) << "decision " << c.decision;
    // Only leaving through decision 6 points the menus at the academy menu.
    EXPECT_EQ(GetMenuReturnMemory()->kind, c.decision == Main::kDecisionLeave ? 4u : 0u) << "decision " << c.decision;
  }
}

// Holding the guide key for a second of play in a guide drill starts the drill again from its top
// as a fresh match: the way out of play counts as an exit (the music fades with the screen), yet
// the match stays in the academy scene, plays its round again and the guide is on.
TEST_F(LessonScene, HoldingTheGuideKeyStartsTheDrillAgainAsAFreshMatch) {
  root_->Kill();
  root_ = nullptr;
  scene_->RunFrame(false);
  SetLessonSelection(LessonSelection{3, 2, 0});
  root_ = new AcademyMode(nullptr);
  GumoAcademy* a = GumoAcademy::Get();
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->IsGuideDrill());
  auto* match = dynamic_cast<cGumoTutorial*>(a->GetMatchTask());
  ASSERT_NE(match, nullptr);
  ASSERT_TRUE(RunUntil([&] { return match->IsPlaying(); }, 1200));
  constexpr uint8_t kGuideKey = 67;  // F9
  keys_->keys[kGuideKey] = 0x80;
  bool fadeSeen = false, exitOnFade = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (!fadeSeen && match->GetState() == Main::Base::kStateFadeOut) {
          fadeSeen = true;
          exitOnFade = match->IsExitRequested();
        }
        return match->GetState() == Main::Base::kStateRestart;
      },
      240));
  keys_->keys[kGuideKey] = 0;
  EXPECT_TRUE(fadeSeen);
  EXPECT_TRUE(exitOnFade) << "the restart leaves play as an exit";
  EXPECT_TRUE(a->IsGuideRequested());
  ASSERT_TRUE(RunUntil([&] { return match->IsPlaying(); }, 1200)) << "state " << match->GetState();
  EXPECT_NE(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
  EXPECT_FALSE(match->IsExitRequested()) << "the new round plays on";
}

// The words painted on a cell of the match menu's label picture: the table's words in painting
// order, cell 16 showing word 0 again (the asset's rule, assets/text/painted_words.txt).
std::string PauseLabelWord(std::uint32_t language, int cell) {
  const std::string path = std::string(GUMO_PAINTED_WORDS_DIR) + (language == 0 ? "/painted_words_ja.txt" : "/painted_words.txt");
  std::ifstream file(path);
  const std::string key = "match.pause_labels = ";
  std::vector<std::string> words;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(key, 0) != 0) continue;
    std::string list = line.substr(key.size()) + " |";
    for (size_t at = 0, bar; (bar = list.find(" |", at)) != std::string::npos; at = bar + 2) {
      std::string word = list.substr(at, bar - at);
      while (!word.empty() && word.front() == ' ') word.erase(word.begin());
      words.push_back(word);
    }
  }
  const int word = cell == 16 ? 0 : cell > 16 ? cell - 1 : cell;
  return word >= 0 && word < static_cast<int>(words.size()) ? words[static_cast<size_t>(word)] : "";
}

// A drill's pause (Escape in play) offers to go on with the drill, to start it again and to go
// back to the academy's menus, in the drill's words, not a lesson's.
TEST_F(LessonScene, ADrillsPauseMenuNamesTheDrill) {
  struct Case {
    std::uint32_t language;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {1, {"Continue Drill", "Restart", "To the Academy"}},
      {0, {"\u30C9\u30EA\u30EB\u3092\u3064\u3065\u3051\u308B", "\u3084\u308A\u306A\u304A\u3059",
           "\u30A2\u30AB\u30C7\u30DF\u30FC\u3078"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    root_->Kill();
    root_ = nullptr;
    scene_->RunFrame(false);
    gumo::file::SetLanguage(c.language);
    SetLessonSelection(LessonSelection{kDrillCategory, 0, 0});
    root_ = new AcademyMode(nullptr);
    GumoAcademy* a = GumoAcademy::Get();
    ASSERT_NE(a, nullptr);
    auto* match = dynamic_cast<cGumoTutorial*>(a->GetMatchTask());
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(RunUntil([&] { return match->IsPlaying(); }, 1200));
    constexpr uint8_t kEscape = 0x01;
    Tap(kEscape);
    const auto* menu = dynamic_cast<const PauseMenu*>(match->GetPauseMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(RunUntil([&] { return menu->GetMainPlayer() != nullptr && menu->GetState() == PauseMenu::kInput; }, 120));
    ASSERT_EQ(match->GetState(), Main::Base::kStateMenu);
    const PauseMenuTideWalkScenePlayer* player = menu->GetMainPlayer();
    ASSERT_EQ(player->GetPanelCount(), c.labels.size());
    for (size_t i = 0; i < c.labels.size(); ++i) {
      const auto* label =
          dynamic_cast<const TideWalk::ImageCast*>(player->GetPanelLayer(static_cast<int>(i)).GetCast("font_off").Get());
      ASSERT_NE(label, nullptr) << "item " << i;
      EXPECT_EQ(PauseLabelWord(c.language, label->GetCellIndex(0)), c.labels[i]) << "item " << i;
    }
  }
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

// The heading of the lesson window: a lesson has none (its category casts name it); a drill's
// name, in English and in Japanese, stays inside the heading's anchor of the drill window (and so
// inside the window).
struct TitleCase {
  std::uint32_t language, category, number;
};

class LessonTitle : public LessonScene, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(LessonTitle, OnlyDrillsHaveAHeadingAndItFitsTheWindow) {
  const TitleCase c = GetParam();
  root_->Kill();
  root_ = nullptr;
  scene_->RunFrame(false);
  gumo::file::SetLanguage(c.language);
  SetLessonSelection(LessonSelection{c.category, static_cast<u16>(c.number), 0});
  root_ = new AcademyMode(nullptr);
  GumoAcademy* a = GumoAcademy::Get();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetCategory(), c.category);
  RunUntil([] { return false; }, 120, kReturn, 20);
  scene_->RunFrame(true);
  gumo::MessageManager* title = a->GetTitleManager();
  if (c.category != kDrillCategory) {
    EXPECT_EQ(title, nullptr) << "a lesson shows no heading";
    return;
  }
  ASSERT_NE(title, nullptr);
  ASSERT_NE(a->GetScenePlayer(), nullptr);
  const gumo::TideWalkLayerHandle window = a->GetScenePlayer()->GetLayer("base_window");
  float anchorAt[2] = {}, anchorSize[2] = {}, windowAt[2] = {}, windowSize[2] = {};
  window.GetCast("sysfont_title").GetWorldRect(anchorAt, anchorSize);
  window.GetCast("window").GetWorldRect(windowAt, windowSize);
  ASSERT_GT(anchorSize[0], 0.0f);
  const std::uint32_t index = c.number >= 10000 ? c.number - 10000 + 200 : c.number;
  const float width = title->GetMessageWidth(0, index);
  EXPECT_GT(width, 0.0f);
  EXPECT_LE(width, anchorSize[0]) << "language " << c.language << " drill " << c.number;
  EXPECT_LE(anchorAt[0] + anchorSize[0], windowAt[0] + windowSize[0]);
}

INSTANTIATE_TEST_SUITE_P(LessonsAndDrillsInBothLanguages, LessonTitle,
                         ::testing::Values(TitleCase{1, 0, 0}, TitleCase{1, 1, 0}, TitleCase{1, 2, 0}, TitleCase{0, 0, 0},
                                           TitleCase{0, 1, 0}, TitleCase{0, 2, 0}, TitleCase{1, 3, 0},
                                           TitleCase{1, 3, 10003}, TitleCase{0, 3, 0}, TitleCase{0, 3, 10003}));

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

// The speaker's lip-sync loops while the message types and ends as soon as the whole message
// shows, before the player confirms it (the message arrow then waits for the confirmation).
TEST_F(LessonScene, TheSpeakerStopsTalkingWhenTheMessageShowsWhole) {
  GumoAcademy* a = GumoAcademy::Get();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->GetScenePlayer(), nullptr);
  gumo::TideWalkLayerHandle lips = a->GetScenePlayer()->GetLayer("lip_sync");
  ASSERT_TRUE(lips);
  ASSERT_NE(lips.GetAnimationId("loop"), lips.GetAnimationId("end"));
  ASSERT_TRUE(RunUntil([&] { return a->IsTextShown() && a->GetMessageManager()->HasText(); }, 1500));
  EXPECT_EQ(lips.GetCurrentAnimationId(), lips.GetAnimationId("loop"));
  ASSERT_TRUE(RunUntil([&] { return !a->GetMessageManager()->HasText(); }, 1500));
  scene_->RunFrame(false);
  EXPECT_TRUE(a->IsTextShown());
  EXPECT_EQ(lips.GetCurrentAnimationId(), lips.GetAnimationId("end"));
}

// With automatic advance on, a message the player confirms himself closes without the confirm
// sound (2000), as one that closes by itself does; with it off the confirm sounds.
TEST_F(LessonScene, AutomaticAdvanceClosesWithoutTheConfirmSound) {
  root_->Kill();
  root_ = nullptr;
  scene_->RunFrame(false);
  gumo::SetAudioEngineFactory([](int) { return gumo::audio::Engine::CreateWithoutDevice(48000); });
  gumo::CreateAudioManager();
  struct AudioGoes {
    ~AudioGoes() {
      gumo::DestroyAudioManager();
      gumo::SetAudioEngineFactory(nullptr);
    }
  } audioGoes;
  root_ = new AcademyMode(nullptr);
  GumoAcademy* a = GumoAcademy::Get();
  ASSERT_NE(a, nullptr);
  auto confirmSounding = [] {
    for (int ch = 0; ch < gumo::kSeChannels; ++ch)
      if (gumo::GetChannelSoundId(1, ch) == 2000) return true;
    return false;
  };
  auto waitWholeMessage = [&] {
    return RunUntil([&] { return a->IsTextShown() && !a->GetMessageManager()->HasText(); }, 1500);
  };
  // The automatic-advance key (A) works in play: pressed until it is on.
  constexpr uint8_t kAutoKey = 0x1E;
  ASSERT_TRUE(RunUntil([&] { return a->IsAutoAdvance(); }, 3000, kAutoKey, 12));
  keys_->keys[kAutoKey] = 0;
  ASSERT_TRUE(waitWholeMessage());
  Tap(kReturn);
  EXPECT_FALSE(confirmSounding()) << "automatic advance on";
  ASSERT_TRUE(RunUntil([&] { return !a->IsTextShown(); }, 600));
  // Off again: the next message's confirmation sounds.
  ASSERT_TRUE(RunUntil([&] { return !a->IsAutoAdvance(); }, 600, kAutoKey, 12));
  keys_->keys[kAutoKey] = 0;
  ASSERT_TRUE(waitWholeMessage());
  Tap(kReturn);
  EXPECT_TRUE(confirmSounding()) << "automatic advance off";
}

// The message box of a lesson and of a drill takes the colour code's colours from the lesson's
// own table (4 a red that reads on the paper, 8 a lighter blue), not from the default palette
// (4 pure red, 8 pure blue).
TEST_F(LessonScene, MessageColoursComeFromTheLessonTable) {
  for (const LessonSelection selection : {LessonSelection{0, 0, 0}, LessonSelection{3, 5, 0}}) {
    root_->Kill();
    root_ = nullptr;
    scene_->RunFrame(false);
    SetLessonSelection(selection);
    root_ = new AcademyMode(nullptr);
    GumoAcademy* a = GumoAcademy::Get();
    ASSERT_NE(a, nullptr);
    gumo::MessageManager* box = a->GetMessageManager();
    ASSERT_NE(box, nullptr);
    struct Case {
      char16_t index;
      std::uint32_t colour;
    } cases[] = {{1, 0x6A6A6AFFu}, {4, 0xE03030FFu}, {8, 0x3060E0FFu}, {15, 0x8030A0FFu}};
    for (const Case& c : cases) {
      const char16_t text[] = {u'A', 0xF800, c.index, u'B', 0};
      box->Clear();
      box->SetSpeed(0);
      box->SetText(text);
      box->UpdateReveal();
      EXPECT_EQ(box->GetColor(), c.colour) << "category " << selection.category << " code " << int(c.index);
    }
  }
}

// While the pause menu is open the drill guides draw nothing: the marks, the frame and the guide
// text hide their layers and show them again, with what they held, once it closes.
TEST_F(LessonScene, GuidesAreHiddenWhilePaused) {
  const std::uint32_t archive = gumo::file::ArchiveOpen(kIngameArchive, 0, true);
  ASSERT_NE(archive, gumo::file::kInvalidArchiveId);
  auto* project = new gumo::ResTideWalkProject(root_, archive, kIngameProjectMember, kIngamePackMember, 3);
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
