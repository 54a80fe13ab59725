// Every lesson of the asset folder played whole through the academy scene's root task and the
// lesson controller, on the real rules engine (a headless match in place of the match view): a
// person at the pad plays each pair by a plan of moves and turns and drops it, and presses Return
// on every message. The plan that does what a lesson teaches clears it (its check mark state
// reaches data.bin); a plan that misses fails it three times over; a broken script ends the
// lesson with its message and no result.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lesson/academy.h"
#include "lesson/academy_scene.h"
#include "lesson/lesson_match.h"
#include "lesson/script/script_manager.h"
#include "src/game/main/headless.h"
#include "src/game/main/recording.h"
#include "src/game/main/tutorial.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/fever/fever_player.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/platform/input/input_backend.h"
#include "src/platform/input/input_script.h"
#include "src/system/core/scene.h"
#include "src/graphic/text/font_table.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/text/mtx.h"
#include "src/system/input/input.h"
#include "tests/system/save/save_fixture.h"

namespace Gumo::Lesson {
namespace {

// The lesson match without a screen: the controller's rounds, its hook and its end, as the
// lesson match of the match view has them.
class HeadlessLesson final : public Main::HeadlessMatch, public ILessonMatch {
 public:
  class Hook final : public Tutorial {
   public:
    explicit Hook(gumo::TaskBase* t) : Tutorial(t) {}
    void OnLessonCleared(u32) override {}
    void OnLessonFailed(u32) override {}
  };
  using HeadlessMatch::HeadlessMatch;
  void PrepareRound() override {
    HeadlessMatch::PrepareRound();
    if (GumoAcademy* a = GumoAcademy::Get()) a->BeginRound();
  }
  void KillGameLayers() override {
    HeadlessMatch::KillGameLayers();
    if (GumoAcademy* a = GumoAcademy::Get()) a->EndRound();
  }
  bool IsMatchDecided() const override { return true; }
  void Restart() override {
    decision_ = Main::kDecisionContinue;
    matchRestart_ = 1;
    if (Manager* m = GetMatchManager()) m->EndPlay();
    SetState(kStateLeavePlay);
  }
  u32 restarts = 0;
};

// Per pair (counted from the lesson's first), the moves before the drop: L left, R right, a turn
// left, b turn right; then the pair is dropped. Pairs past the plan are dropped where they are.
class PlanInput final : public Input::IActionInput {
 public:
  explicit PlanInput(const std::vector<std::string>* plan) : plan_(plan) {}
  void Update() override {
    u16 held = 0;
    auto* p = dynamic_cast<Player::GumoPlayerBase*>(GetManager()->GetPlayer(0));
    if (p != nullptr && p->HasPairInPlay()) {
      const u32 pair = p->GetOperate()->GetLockCount();
      if (pair != pair_) {
        pair_ = pair;
        step_ = 0;
        wait_ = 0;
      }
      const std::string moves = pair < plan_->size() ? (*plan_)[pair] : "";
      if (step_ < moves.size()) {
        // A press every other frame: down, then up.
        if (wait_++ % 2 == 0) {
          const char m = moves[step_];
          held = m == 'L' ? Input::kLeft : m == 'R' ? Input::kRight : m == 'a' ? Input::kTurnLeft : Input::kTurnRight;
        } else {
          step_++;
        }
      } else {
        held = Input::kSoftDrop;
      }
    }
    tracker_.Feed(held);
  }
  Input::ActionState Get() const override { return tracker_.Get(); }

 private:
  const std::vector<std::string>* plan_;
  Input::HeldTracker tracker_;
  u32 pair_ = 0xFFFFFFFFu;
  size_t step_ = 0;
  u32 wait_ = 0;
};

class AcademyLessons : public gumo::save::SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    gumo::TaskManager::Init();
    gumo::SceneSwitcher::Reset();
    gumo::SceneSwitcher::Start(gumo::kSceneAcademy);
    gumo::SceneSwitcher::SetCurrentScene(gumo::kSceneAcademy);
    SetMatchAudio(nullptr);
    ResetMatchFeedback();
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
    ResetGumo2ModeSetting();
    CreateAndLoad();
    auto backend = std::make_unique<gumo::input::FakeInputBackend>();
    keys_ = backend.get();
    gumo::CreateInput(std::move(backend));
    services_.presentation = &presentation_;
    services_.system = &system_;
    services_.input = &pads_;
    g_self = this;
    GumoAcademy::SetMatchFactory(&MakeMatch);
  }
  void TearDown() override {
    if (scene_ != nullptr) scene_->Kill();
    gumo::TaskManager::Execute();
    gumo::TaskManager::DeleteKilled();
    GumoAcademy::SetMatchFactory(nullptr);
    gumo::TaskManager::Term();
    gumo::DestroyInput();
    gumo::SceneSwitcher::Reset();
    g_self = nullptr;
    SaveFixture::TearDown();
  }

  static gumo::TaskBase* MakeMatch(gumo::TaskBase* owner) {
    Main::Services s = g_self->services_;
    s.academy = GumoAcademy::Get();
    auto* match = new HeadlessLesson(owner, s, &AcademyLessons::MakeMode, g_self);
    new HeadlessLesson::Hook(match);
    g_self->match_ = match;
    return match;
  }
  static std::unique_ptr<Input::IActionInput> MakeInput(int index, void* self) {
    if (index != 0) return nullptr;
    return std::make_unique<PlanInput>(&static_cast<AcademyLessons*>(self)->plan_);
  }
  static std::unique_ptr<IGameMode> MakeMode(void* self) {
    auto mode = GameMode::CreateGameMode(GetGameSetting()->rule);
    // Without the plan the player reads the pads and keys, as in the game.
    if (!static_cast<AcademyLessons*>(self)->keyboard_) mode->SetInputFactory(&AcademyLessons::MakeInput, self);
    return mode;
  }

  // Plays the lesson of the selection until its match reached the end of the match (or the frame
  // limit); Return is pressed every 16 frames. Returns the frames played.
  int Play(u32 category, u16 number = 0) {
    SetLessonSelection(LessonSelection{category, number, 0});
    scene_ = new AcademyMode(nullptr);
    int frame = 0;
    for (; frame < 12000; ++frame) {
      keys_->keys[0x1C] = frame % 16 == 0 ? 0x80 : 0;
      gumo::UpdateInput();
      gumo::TaskManager::Execute();
      gumo::TaskManager::DeleteKilled();
      pads_.EndFrame();
      if (onFrame_) onFrame_();
      if (match_ != nullptr && match_->GetState() >= Main::Base::kStateMatchEnd && GumoAcademy::Get()->IsExitRequested())
        break;
    }
    return frame;
  }
  Field::GumoFieldBase* LessonField() const {
    auto* p = dynamic_cast<Player::GumoPlayerBase*>(match_->GetMatchManager()->GetPlayer(0));
    return p != nullptr ? p->GetField() : nullptr;
  }

  static AcademyLessons* g_self;
  gumo::input::FakeInputBackend* keys_ = nullptr;
  Main::RecordingPresentation presentation_;
  Main::RecordingSystem system_;
  Main::ScriptedPads pads_;
  Main::Services services_;
  std::vector<std::string> plan_;
  std::function<void()> onFrame_;  // after each frame of Play
  bool keyboard_ = false;
  HeadlessLesson* match_ = nullptr;
  AcademyMode* scene_ = nullptr;
};
AcademyLessons* AcademyLessons::g_self = nullptr;

struct LessonCase {
  const char* name;
  u32 category;
  std::vector<std::string> plan;  // the pairs' moves
  bool cleared;
  std::pair<int, int> lastText;  // the message shown last (group, index)
  u8 byte24;                     // byte 24 of the game block in data.bin
};

class AuthoredLessons : public AcademyLessons, public ::testing::WithParamInterface<LessonCase> {};

// Beginner: two rights and a right turn lay the pair on the marks; the script's own pair shows
// the chain; one right makes it. Advanced: the red pair in column 4 breaks every garbage piece,
// then the pair dropped in column 3 empties the field. Expert: the 2-chain offsets the garbage and
// fills the gauge; in fever time the same move fires the chain that fell in.
TEST_P(AuthoredLessons, EndAsTheirPlanPlays) {
  const LessonCase& l = GetParam();
  plan_ = l.plan;
  Play(l.category);
  GumoAcademy* a = GumoAcademy::Get();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->GetErrorMessage().empty()) << a->GetErrorMessage();
  ASSERT_TRUE(a->IsExitRequested()) << "state " << match_->GetState();
  EXPECT_EQ(a->IsCleared(), l.cleared);
  EXPECT_EQ(a->GetShownMessage(), l.lastText);
  EXPECT_EQ(LessonProgress().GetLessonState(l.category), l.cleared ? 1u : 0u);
  EXPECT_EQ(ReadFileBytes()[24], l.byte24);
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, AuthoredLessons,
    ::testing::Values(LessonCase{"BeginnerCleared", 0, {"RRb", "", "R"}, true, {0, 4}, 0x01},
                      LessonCase{"BeginnerStandingPair", 0, {"RR", "RR", "RR"}, false, {0, 1}, 0x00},
                      LessonCase{"BeginnerTurnedTheOtherWay", 0, {"RRa", "RRa", "RRa"}, false, {0, 1}, 0x00},
                      LessonCase{"BeginnerNoChain", 0, {"RRb", "", "LL", "LL", "LL"}, false, {0, 5}, 0x00},
                      // Every try used: the last pairs are the lesson's red and green as well.
                      LessonCase{"BeginnerOnTheLastTries", 0, {"RR", "RR", "RRb", "", "LL", "LL", "R"}, true, {0, 4}, 0x01},
                      LessonCase{"AdvancedCleared", 1, {"R", ""}, true, {1, 3}, 0x04},
                      LessonCase{"AdvancedGarbageLeft", 1, {"RRR", "RRR", "RRR"}, false, {1, 2}, 0x00},
                      LessonCase{"AdvancedPiecesLeft", 1, {"R", "RR", "RR", "RR"}, false, {1, 4}, 0x00},
                      LessonCase{"AdvancedOnTheLastTries", 1, {"RRR", "RRR", "R", "RR", "RR", ""}, true, {1, 3}, 0x04},
                      LessonCase{"ExpertCleared", 2, {"R", "R"}, true, {2, 3}, 0x10},
                      LessonCase{"ExpertNoOffset", 2, {"LL", "LL", "LL"}, false, {2, 2}, 0x00}),
    [](const ::testing::TestParamInfo<LessonCase>& i) { return std::string(i.param.name); });

// What the stock counter's two digit cells show: the digit of each shown cell, "-" for a hidden
// one; "" while the counter is hidden.
std::string StockShown(const GumoAcademy& a) {
  if (!a.IsStockVisible()) return "";
  std::string s;
  for (std::uint32_t i = 0; i < StockDigits::kDigits; ++i) {
    const gumo::TideWalkCastHandle& c = a.GetStockDigits().Cast(i);
    const TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
    if (image == nullptr) return "no digit cell";
    s += c.Get()->IsHidden() ? "-" : std::to_string(image->GetCellIndex(0));
  }
  return s;
}

// The lessons count their tries down on the stock counter's digit cells: 3 when the player's
// first try starts, one less after each missed try, the tens cell hidden (a leading zero); a try
// that succeeds takes nothing off. The beginner lesson puts the counter away for the script's own
// demonstration and shows 3 again for the chain.
TEST_F(AcademyLessons, TriesLeftCountDownOnTheStockDigits) {
  struct Case {
    u32 category;
    std::vector<std::string> plan;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {0, {"RR", "RR", "RR"}, {"-3", "-2", "-1", "-0"}},
      {0, {"RRb", "", "LL", "LL", "LL"}, {"-3", "", "-3", "-2", "-1", "-0"}},
      {0, {"RRb", "", "R"}, {"-3", "", "-3"}},
      {0, {"RRb", "", "LL", "R"}, {"-3", "", "-3", "-2"}},
      {0, {"RR", "RRb", "", "R"}, {"-3", "-2", "", "-3"}},
      {0, {"RR", "RR", "RRb", "", "R"}, {"-3", "-2", "-1", "", "-3"}},
      {0, {"RRb", "", "LL", "LL", "R"}, {"-3", "", "-3", "-2", "-1"}},
      {1, {"RRR", "RRR", "RRR"}, {"-3", "-2", "-1", "-0"}},
      {1, {"R", ""}, {"-3"}},
      {1, {"RRR", "R", "RR", ""}, {"-3", "-2", "-3", "-2"}},
      {2, {"LL", "LL", "LL"}, {"-3", "-2", "-1", "-0"}},
  };
  for (const Case& c : cases) {
    if (&c != &cases[0]) {
      TearDown();
      SetUp();
    }
    plan_ = c.plan;
    std::vector<std::string> seen;
    std::string last;
    onFrame_ = [&] {
      const GumoAcademy* a = GumoAcademy::Get();
      const std::string now = a != nullptr ? StockShown(*a) : "";
      if (now != last) seen.push_back(now);
      last = now;
    };
    Play(c.category);
    onFrame_ = nullptr;
    if (!seen.empty() && seen.front().empty()) seen.erase(seen.begin());
    EXPECT_EQ(seen, c.shown) << "lesson " << c.category;
  }
}

// The expert lesson really goes through fever time: the fever field was in fever when the chain
// that cleared it ended.
TEST_F(AcademyLessons, ExpertLessonClearsInFeverTime) {
  plan_ = {"R", "R"};
  Play(2);
  auto* p = dynamic_cast<Player::FeverPlayer*>(match_->GetMatchManager()->GetPlayer(0));
  ASSERT_NE(p, nullptr) << "the lesson plays the fever rule";
  EXPECT_TRUE(p->IsInFever());
  EXPECT_TRUE(GumoAcademy::Get()->IsCleared());
}

// A selection that names no lesson, and a drill whose script file is missing: the message window
// says why, the match ends, and once the message is confirmed the lesson leaves without a result.
TEST_F(AcademyLessons, LessonsThatCannotBePlayedEndWithTheirMessage) {
  struct Case {
    u32 category;
    u16 number;
    const char* message;
  };
  for (const Case& c : {Case{7, 0, "lesson 7:0 does not exist"}, Case{3, 10050, "lesson 3:10050 does not exist"},
                        Case{3, 199, "the lesson file script/lesson/try/try00199.pss cannot be read"}}) {
    SCOPED_TRACE(c.message);
    // Every drill is written: the missing script is one of an asset folder that has none.
    const std::string root = gumo::file::GetAssetRoot();
    if (c.number == 199) gumo::file::SetAssetRoot(root + "/no-such-folder");
    Play(c.category, c.number);
    gumo::file::SetAssetRoot(root);
    GumoAcademy* a = GumoAcademy::Get();
    EXPECT_EQ(a->GetErrorMessage(), c.message);
    EXPECT_TRUE(a->IsExitRequested()) << "the message was confirmed";
    EXPECT_EQ(LessonProgress().GetLessonState(0), 0u);
    EXPECT_EQ(LessonProgress().GetDrillState(199, false), 0u);
    scene_->Kill();
    gumo::TaskManager::Execute();
    gumo::TaskManager::DeleteKilled();
    scene_ = nullptr;
    match_ = nullptr;
  }
}

struct DrillCase {
  const char* name;
  u16 number;  // the selection's number
  std::vector<std::string> plan;
  u32 state;  // the drill's state afterwards
};

class AuthoredDrills : public AcademyLessons, public ::testing::WithParamInterface<DrillCase> {};

// Each written drill ends after its pairs: cleared (state 5) by the move its marks show, failed
// (state 1) otherwise; the drill's message is shown; a failure never lowers a clear.
TEST_P(AuthoredDrills, EndAsTheirPlanPlays) {
  const DrillCase& d = GetParam();
  plan_ = d.plan;
  Play(3, d.number);
  GumoAcademy* a = GumoAcademy::Get();
  EXPECT_TRUE(a->GetErrorMessage().empty()) << a->GetErrorMessage();
  ASSERT_TRUE(a->IsExitRequested()) << "state " << match_->GetState();
  const bool hard = d.number >= kHardDrillBase;
  const u32 index = hard ? d.number - kHardDrillBase : d.number;
  EXPECT_EQ(LessonProgress().GetDrillState(index, hard), d.state);
  EXPECT_EQ(a->GetShownMessage(), (std::pair<int, int>{1, static_cast<int>(hard ? index + 200 : index)}));
  const std::vector<u8> file = ReadFileBytes();
  const u8 nibbles = file[8752 + 184324 + (hard ? 200 + index / 2 : index / 2)];
  EXPECT_EQ((index % 2 != 0 ? nibbles >> 4 : nibbles) & 0xF, d.state) << "in data.bin";
}

INSTANTIATE_TEST_SUITE_P(Drills, AuthoredDrills,
                         ::testing::Values(DrillCase{"FirstChainCleared", 0, {"R"}, 5},
                                           DrillCase{"FirstChainFailed", 0, {"LL", "LL"}, 1},
                                           DrillCase{"ThreeChainCleared", 1, {"R"}, 5},
                                           DrillCase{"ThreeChainFailed", 1, {"RRR"}, 1},
                                           DrillCase{"AllClearCleared", 2, {""}, 5},
                                           DrillCase{"AllClearFailed", 2, {"L"}, 1},
                                           DrillCase{"GarbageAwayCleared", 3, {"R"}, 5},
                                           DrillCase{"GarbageAwayFailed", 3, {"RRR"}, 1},
                                           DrillCase{"FirstHardCleared", 10000, {"RRR", "aL", "L"}, 5},
                                           DrillCase{"FirstHardFailed", 10000, {"LL", "LL", "LL"}, 1}),
                         [](const ::testing::TestParamInfo<DrillCase>& i) { return std::string(i.param.name); });

// A drill's round plays without big garbage blocks and takes its next pairs from its pattern
// list (the lesson queue's switch); a lesson's round leaves the queue on its normal sequence.
TEST_F(AcademyLessons, DrillRoundsSwitchTheQueueToThePatternList) {
  for (const u32 category : {3u, 0u}) {
    SCOPED_TRACE(category);
    plan_ = {"", ""};
    SetLessonSelection(LessonSelection{category, 0, 0});
    scene_ = new AcademyMode(nullptr);
    for (int frame = 0; frame < 3000 && (match_ == nullptr || !match_->IsPlaying()); ++frame) {
      gumo::UpdateInput();
      gumo::TaskManager::Execute();
      gumo::TaskManager::DeleteKilled();
      pads_.EndFrame();
    }
    ASSERT_NE(match_, nullptr);
    ASSERT_TRUE(match_->IsPlaying());
    auto* p = dynamic_cast<Player::GumoPlayerBase*>(match_->GetMatchManager()->GetPlayer(0));
    ASSERT_NE(p, nullptr);
    auto* next = dynamic_cast<Next::NormalLesson*>(p->GetNext());
    ASSERT_NE(next, nullptr) << "a lesson match has the lesson queue";
    EXPECT_EQ(next->GetLessonFlag(), category == 3 ? 1 : 0);
    if (category == 3) {
      EXPECT_FALSE(p->GetRuleBlock().Has(kRuleBigGarbage));
    }
    scene_->Kill();
    gumo::TaskManager::Execute();
    gumo::TaskManager::DeleteKilled();
    scene_ = nullptr;
    match_ = nullptr;
  }
}

// The guide drill (level 2): holding the guide key for 60 frames in play starts the drill again
// with its marks shown, and the clear is recorded as cleared with the guide (3). 59 frames do not.
TEST_F(AcademyLessons, GuideDrillRestartsWithTheGuide) {
  for (const int held : {59, 60}) {
    SCOPED_TRACE(held);
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
    plan_ = {"", ""};
    SetLessonSelection(LessonSelection{3, 2, 0});
    scene_ = new AcademyMode(nullptr);
    GumoAcademy* a = GumoAcademy::Get();
    EXPECT_TRUE(a->IsGuideDrill());
    int playing = 0;
    for (int frame = 0; frame < 6000 && !(match_->GetState() >= Main::Base::kStateMatchEnd && a->IsExitRequested());
         ++frame) {
      // The guide key goes down with play and stays down for `held` frames of play.
      const bool play = match_->IsPlaying();
      if (play) playing++;
      keys_->keys[67] = play && playing <= held ? 0x80 : 0;
      gumo::UpdateInput();
      gumo::TaskManager::Execute();
      gumo::TaskManager::DeleteKilled();
      pads_.EndFrame();
    }
    EXPECT_EQ(a->IsGuideRequested(), held >= 60);
    EXPECT_EQ(LessonProgress().GetDrillState(2, false), held >= 60 ? 3u : 5u);
    scene_->Kill();
    gumo::TaskManager::Execute();
    gumo::TaskManager::DeleteKilled();
    scene_ = nullptr;
    match_ = nullptr;
  }
}

// The lessons' texts and the academy menu's in Japanese: the same layout as the English tables,
// every message written in Japanese (kana or kanji, not the English text), and every character of
// them drawn by the font the lesson window and the academy menu use.
TEST(LessonTexts, JapaneseTablesAreJapaneseAndTheirFontsHoldEveryCharacter) {
  struct Case {
    const char* japanese;
    const char* english;
    const char* font;
  } cases[] = {
      {"vosk/text/lesson/lesson_gumoJapanese.mtx", "vosk/text/lesson/lesson_gumoEnglish.mtx",
       "vosk/text/lesson/lesson_gumo_F0Japanese.narc"},
      {"vosk/text/lesson/lessonJapanese.mtx", "vosk/text/lesson/lessonEnglish.mtx",
       "vosk/text/lesson/lesson_F0Japanese.narc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.japanese);
    gumo::message::ResText ja, en;
    ja.LoadFile(c.japanese);
    en.LoadFile(c.english);
    ASSERT_GT(ja.GroupCount(), 0u);
    ASSERT_EQ(ja.GroupCount(), en.GroupCount());
    // The font's tables: each table member is followed by its page textures.
    std::vector<std::vector<std::uint8_t>> tables;
    std::vector<gumo::FifParser> parsers;
    const std::uint32_t archive = gumo::file::ArchiveOpen(c.font, 0, true);
    ASSERT_NE(archive, gumo::file::kInvalidArchiveId);
    const std::uint32_t members = gumo::file::ArchiveMemberCount(archive);
    for (std::uint32_t m = 0; m < members;) {
      std::uint32_t size = 0;
      std::uint8_t* data = gumo::file::ArchiveReadMember(archive, m, &size);
      ASSERT_NE(data, nullptr);
      tables.emplace_back(data, data + size);
      gumo::file::FreeAssetBuffer(data);
      m += 1;
      gumo::FifParser parser;
      ASSERT_TRUE(parser.Load(tables.back().data(), tables.back().size()));
      m += parser.Info().pageCount;
    }
    gumo::file::ArchiveRelease(archive);
    parsers.resize(tables.size());
    for (std::size_t t = 0; t < tables.size(); ++t) ASSERT_TRUE(parsers[t].Load(tables[t].data(), tables[t].size()));
    for (std::uint32_t g = 0; g < ja.GroupCount(); ++g) {
      ASSERT_EQ(ja.MessageCount(g), en.MessageCount(g)) << "group " << g;
      for (std::uint32_t i = 0; i < ja.MessageCount(g); ++i) {
        const std::u16string text = ja.GetMessage(g, i);
        EXPECT_NE(text, std::u16string(en.GetMessage(g, i))) << g << ":" << i;
        bool japanese = false;
        for (char16_t u : text) {
          if (u >= 0x3040 && u <= 0x9FFF) japanese = true;
          if (u < 0x20 || (u & 0xFF00) == 0xF800) continue;  // line breaks and inline commands
          bool found = false;
          for (const gumo::FifParser& p : parsers) found = found || p.Find(u) != nullptr;
          EXPECT_TRUE(found) << g << ":" << i << " U+" << std::hex << static_cast<int>(u);
        }
        EXPECT_TRUE(japanese) << g << ":" << i;
      }
    }
  }
}

// A key script plays hard drill H1 through the keyboard as a person would, each pair's keys
// waiting for the log line of that pair coming into play (the lesson scene's loading and start
// call take frames that a script cannot count on): right three times; turn left and one left;
// one left; each then held down until the next pair comes. Its 6-chain clears the drill.
TEST_F(AcademyLessons, KeyScriptWaitsForEachPairOfTheHardDrill) {
  const char* kKeys =
      "wait lesson: pair 1 in play\n"
      "4 Right down\n6 Right up\n8 Right down\n10 Right up\n12 Right down\n14 Right up\n20 Down down\n"
      "wait lesson: pair 2 in play\n"
      "0 Down up\n4 Z down\n6 Z up\n8 Left down\n10 Left up\n20 Down down\n"
      "wait lesson: pair 3 in play\n"
      "0 Down up\n4 Left down\n6 Left up\n20 Down down\n";
  std::vector<gumo::input::ScriptedKeyEvent> events;
  std::vector<std::string> waits;
  std::string error;
  ASSERT_TRUE(gumo::input::ParseInputScript(kKeys, &events, &waits, &error)) << error;
  auto backend = std::make_unique<gumo::input::ScriptedInputBackend>(std::make_unique<gumo::input::FakeInputBackend>(),
                                                                    std::move(events), std::move(waits));
  gumo::input::ScriptedInputBackend* script = backend.get();
  gumo::DestroyInput();
  gumo::CreateInput(std::move(backend));
  script->Begin();
  keyboard_ = true;
  SetLessonSelection(LessonSelection{3, 10000, 0});
  scene_ = new AcademyMode(nullptr);
  GumoAcademy* a = GumoAcademy::Get();
  for (int frame = 0; frame < 6000 && !(match_->GetState() >= Main::Base::kStateMatchEnd && a->IsExitRequested());
       ++frame) {
    gumo::UpdateInput();
    gumo::TaskManager::Execute();
    gumo::TaskManager::DeleteKilled();
    pads_.EndFrame();
  }
  EXPECT_TRUE(script->Finished()) << "every pair came into play and was logged";
  ASSERT_TRUE(a->IsExitRequested());
  EXPECT_TRUE(a->IsCleared());
  EXPECT_EQ(LessonProgress().GetDrillState(0, true), 5u);
}

}  // namespace
}  // namespace Gumo::Lesson
