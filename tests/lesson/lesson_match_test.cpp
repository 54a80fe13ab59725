// The script world on a headless lesson match: a broken script ends play with its error, and
// every message the generated lessons show is in their table. (The lessons themselves are played
// through the lesson controller in academy_lessons_test.cpp.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lesson/match_host.h"
#include "src/game/match/lesson_progress.h"
#include "lesson/script/script_manager.h"
#include "lesson/script/script_text.h"
#include "src/game/main/headless.h"
#include "src/game/main/recording.h"
#include "src/game/main/tutorial.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/system/core/scene.h"
#include "src/system/file/file.h"
#include "src/system/text/mtx.h"
#include "tests/lesson/script/null_host.h"
#include "tests/system/save/save_fixture.h"

namespace Gumo::Lesson {
namespace {

// The lesson's match root decides the match when play ends, as the lesson scene does.
class LessonMatch : public Main::HeadlessMatch {
 public:
  using HeadlessMatch::HeadlessMatch;
  bool IsMatchDecided() const override { return true; }
};

class Hook : public Tutorial {
 public:
  Hook() : Tutorial(nullptr) {}
  void OnLessonCleared(u32 p) override { reports.push_back(static_cast<int>(p)); }
  void OnLessonFailed(u32 p) override { reports.push_back(-1 - static_cast<int>(p)); }
  std::vector<int> reports;  // cleared: the player; failed: -1 - the player
};

// The lesson controller's part without a screen: texts count as read at once, arrows stand on
// field cells (column 1-6, row 1-12 from the top), and the result is recorded on exit.
class Stage : public Script::Testing::NullScriptHost {
 public:
  void SetText(std::int32_t group, std::int32_t index) override {
    texts.push_back(std::to_string(group) + ":" + std::to_string(index));
  }
  bool SetArrowAtCell(std::int32_t column, std::int32_t row, std::int32_t direction) override {
    arrows++;
    return NullScriptHost::SetArrowAtCell(column, row, direction);
  }
  void SetCleared(bool c) override { cleared = c; }
  void ExitTutorial() override {
    exits++;
    LessonProgress().RecordResult(*GetLessonSelection(), cleared, false);
  }

  std::vector<std::string> texts;
  int arrows = 0;
  bool cleared = true;
  int exits = 0;
};

// A person at the pad who steers every pair to one column and drops it there.
class AimingInput : public Input::IActionInput {
 public:
  explicit AimingInput(int column) : column_(column) {}
  void Update() override {
    u16 held = 0;
    auto* p = dynamic_cast<Player::GumoPlayerBase*>(GetManager()->GetPlayer(0));
    if (p != nullptr && p->HasPairInPlay()) {
      const int c = p->GetOperate()->GetColumn();
      held = c < column_ ? Input::kRight : c > column_ ? Input::kLeft : Input::kSoftDrop;
    }
    tracker_.Feed(held);
  }
  Input::ActionState Get() const override { return tracker_.Get(); }

 private:
  int column_;
  Input::HeldTracker tracker_;
};

struct Academy : Main::IAcademy {
  u32 GetCategory() const override { return 0; }
  bool IsDrillDone() const override { return false; }
  void PlayStep() override {}
};

class LessonRun : public gumo::save::SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    gumo::TaskManager::Init();
    gumo::SceneSwitcher::Reset();
    gumo::SceneSwitcher::Start(gumo::kSceneBattle2P);
    gumo::SceneSwitcher::SetCurrentScene(gumo::kSceneBattle2P);
    SetMatchAudio(nullptr);
    ResetMatchFeedback();
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
    ResetGumo2ModeSetting();
    CreateAndLoad();
    SetupLessonMatch();
    SetLessonSelection(LessonSelection{0, 0, 0});
    services.presentation = &presentation;
    services.system = &system;
    services.input = &pads;
    services.academy = &academy;
  }
  void TearDown() override {
    scripts.reset();
    match.reset();
    gumo::TaskManager::Term();
    gumo::SceneSwitcher::Reset();
    SaveFixture::TearDown();
  }

  static std::unique_ptr<Input::IActionInput> MakeInput(int index, void* self) {
    if (index != 0) return nullptr;
    return std::make_unique<AimingInput>(static_cast<LessonRun*>(self)->aim);
  }
  static std::unique_ptr<IGameMode> MakeMode(void* self) {
    auto mode = GameMode::CreateGameMode(GetGameSetting()->rule);
    mode->SetInputFactory(&LessonRun::MakeInput, self);
    return mode;
  }

  // Plays a lesson (a script file of the asset folder, or a text when one is given) until the
  // match sequence has reached its end-of-match state or the frame limit; returns the frames.
  int Play(const std::string& path, const std::string& text = "") {
    match = std::make_unique<LessonMatch>(nullptr, services, &LessonRun::MakeMode, this);
    const Script::ScriptHost host{&world, &stage};
    scripts = text.empty() ? std::make_unique<Script::TScriptManager>(match.get(), path, host)
                           : std::make_unique<Script::TScriptManager>(match.get(), path, text, host);
    hook.SetScriptManager(scripts.get());
    int frames = 0;
    for (; frames < 6000 && match->GetState() < 20; ++frames) {
      gumo::TaskManager::Execute();
      gumo::TaskManager::DeleteKilled();
      pads.EndFrame();
    }
    return frames;
  }
  Field::GumoFieldBase* Field() const {
    auto* p = dynamic_cast<Player::GumoPlayerBase*>(match->GetMatchManager()->GetPlayer(0));
    return p != nullptr ? p->GetField() : nullptr;
  }

  Main::RecordingPresentation presentation;
  Main::RecordingSystem system;
  Main::ScriptedPads pads;
  Academy academy;
  Main::Services services;
  Hook hook;
  MatchScriptHost world;
  Stage stage;
  int aim = 4;
  std::unique_ptr<LessonMatch> match;
  std::unique_ptr<Script::TScriptManager> scripts;
};

// Every message a generated lesson shows is in the generated lesson message table.
TEST(GeneratedLessonTexts, EveryShownMessageExists) {
  gumo::message::ResText table;
  table.LoadFile("vosk/text/lesson/lesson_gumoJapanese.mtx");
  ASSERT_EQ(table.GroupCount(), 4u);
  int shown = 0;
  for (int n = 0; n < 3; ++n) {
    std::vector<std::uint8_t> image;
    std::string error, text;
    const std::string path = "script/lesson/gumo0" + std::to_string(n) + ".pss";
    ASSERT_TRUE(gumo::file::ReadWholeFile(path.c_str(), 0, &image, &error)) << error;
    ASSERT_TRUE(Script::ReadScriptText(image.data(), image.size(), &text, &error)) << error;
    std::size_t p = 0;
    for (std::string_view t = Script::ReadToken(text, &p); !t.empty(); t = Script::ReadToken(text, &p)) {
      if (t != "SetText") continue;
      const std::string group(Script::ReadToken(text, &p));
      const std::string index(Script::ReadToken(text, &p));
      EXPECT_NE(table.GetMessage(std::stoul(group), std::stoul(index)), nullptr) << path << " " << group << ":" << index;
      shown++;
    }
  }
  EXPECT_EQ(shown, 15);
}

TEST_F(LessonRun, BrokenScriptEndsPlayWithItsError) {
  Play("broken.pss", ":main SetInitMode 1 SetStartEff 0 return\n:phase_gumo_main\nLoadBGM 99 return");
  // The round is over without the manager deciding the match: the sequence goes on between rounds.
  ASSERT_EQ(match->GetState(), Main::Base::kStateBetweenRounds);
  EXPECT_EQ(world.GetAbortMessage(), "broken.pss line 3: LoadBGM: 99 is outside 0-9");
  EXPECT_TRUE(hook.reports.empty());
  EXPECT_EQ(stage.exits, 0);
  EXPECT_EQ(LessonProgress().GetLessonState(0), 0u);
}

}  // namespace
}  // namespace Gumo::Lesson
