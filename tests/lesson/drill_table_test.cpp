// Every drill of the asset folder, from its script through the script interpreter, on a headless
// lesson match of the real rules engine: a person at the pad steers each pair to the placement
// the generator's proof (assets/lesson/drillgen/proof.txt) records and drops it. The solution
// clears the drill with its last pair; the recorded wrong placement fails it when the pairs run
// out; and where the script carries guide marks, the cells the solution's pieces came to rest in
// on the real field are exactly the marks, colour for colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/match_host.h"
#include "lesson/script/script_manager.h"
#include "lesson/script/script_text.h"
#include "src/game/main/headless.h"
#include "src/game/main/recording.h"
#include "src/game/main/tutorial.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/system/core/scene.h"
#include "src/system/file/file.h"
#include "tests/lesson/script/null_host.h"
#include "tests/system/save/save_fixture.h"

namespace Gumo::Lesson {
namespace {

struct DrillPlacement {
  int column = 0;    // the axis piece's column, 0-5
  int rotation = 0;  // 0 second piece above, 1 right, 2 below, 3 left
};

struct DrillProof {
  std::string number;  // as the menu numbers it
  int script = 0;
  int level = 0;
  std::vector<DrillPlacement> solution;
  std::vector<DrillPlacement> wrong;
  std::string pairs;  // each pair's axis and second colour, one after the other
};

std::vector<DrillPlacement> ParsePlacements(std::istringstream& in) {
  std::vector<DrillPlacement> out;
  std::string p;
  while (in >> p) out.push_back({p[0] - '0', p[2] - '0'});
  return out;
}

std::vector<DrillProof> ReadProof() {
  std::ifstream in(GUMO_DRILL_PROOF);
  std::vector<DrillProof> drills;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "drill") {
      DrillProof d;
      std::string w;
      words >> d.number >> w >> d.script >> w >> d.level;
      drills.push_back(d);
    } else if (key == "solution" && !drills.empty()) {
      drills.back().solution = ParsePlacements(words);
    } else if (key == "pairs" && !drills.empty()) {
      std::string p;
      while (words >> p) drills.back().pairs += p;
    } else if (key == "wrong" && !drills.empty()) {
      drills.back().wrong = ParsePlacements(words);
    }
  }
  return drills;
}

class DrillMatch : public Main::HeadlessMatch {
 public:
  using HeadlessMatch::HeadlessMatch;
  bool IsMatchDecided() const override { return true; }
};

class DrillHook : public Tutorial {
 public:
  DrillHook() : Tutorial(nullptr) {}
  void OnLessonCleared(u32) override {}
  void OnLessonFailed(u32) override {}
};

class DrillStage : public Script::Testing::NullScriptHost {
 public:
  void SetCleared(bool c) override { cleared = c; }
  void ExitTutorial() override { exits++; }
  bool cleared = true;
  int exits = 0;
};

using Grid = std::array<std::array<int, 6>, 12>;  // the 12 visible rows, top first

// Steers each pair to its placement (turns first, then moves, one press every other frame) and
// drops it.
class PlacingInput final : public Input::IActionInput {
 public:
  explicit PlacingInput(const std::vector<DrillPlacement>* plan) : plan_(plan) {}
  void Update() override {
    auto* p = dynamic_cast<Player::GumoPlayerBase*>(GetManager()->GetPlayer(0));
    u16 held = 0;
    if (p != nullptr && p->HasPairInPlay()) {
      const Operate::GumoOperateBase* op = p->GetOperate();
      const u32 pair = op->GetLockCount();
      const DrillPlacement target = pair < plan_->size() ? (*plan_)[pair] : DrillPlacement{0, 0};
      const int rotation = static_cast<int>(op->GetRotation()) & 3;
      const int column = op->GetColumn() - 1;
      if (press_) {
        press_ = false;  // a frame up between presses
      } else if (rotation != target.rotation) {
        held = (target.rotation - rotation + 4) % 4 == 3 ? Input::kTurnLeft : Input::kTurnRight;
        press_ = true;
      } else if (column != target.column) {
        held = column < target.column ? Input::kRight : Input::kLeft;
        press_ = true;
      } else {
        held = Input::kSoftDrop;
      }
    }
    tracker_.Feed(held);
  }
  Input::ActionState Get() const override { return tracker_.Get(); }

 private:
  const std::vector<DrillPlacement>* plan_;
  Input::HeldTracker tracker_;
  bool press_ = false;
};

// Where the pieces of each pair came to rest, watched frame by frame: the cells filled since the
// frame before the pair appeared (the falling pair stands in the grid), taken on the last frame
// before the first piece went.
class LandingWatch {
 public:
  void Frame(Player::GumoPlayerBase* p) {
    if (p == nullptr || p->GetField() == nullptr) return;
    const Grid now = Read(p);
    const Grid before = previous_;
    previous_ = now;
    if (p->HasPairInPlay() && p->GetOperate()->GetLockCount() != pair_) {
      Close();
      pair_ = p->GetOperate()->GetLockCount();
      base_ = before;
      last_ = now;
      tracking_ = true;
      frozen_ = false;
      return;
    }
    if (!tracking_ || frozen_) return;
    // Pieces that move keep their number; the first that goes ends the watch of this pair.
    frozen_ = Count(now) < Count(last_);
    if (!frozen_) last_ = now;
  }
  // Adds the last pair's cells to the record.
  void Close() {
    if (!tracking_) return;
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 6; ++c)
        if (base_[r][c] == 0 && last_[r][c] != 0) landed[r][c] = last_[r][c];
    tracking_ = false;
  }
  Grid landed{};

 private:
  static int Count(const Grid& g) {
    int n = 0;
    for (const auto& row : g)
      for (int v : row) n += v != 0 ? 1 : 0;
    return n;
  }
  static Grid Read(Player::GumoPlayerBase* p) {
    Grid g{};
    const Field::GumoFieldBase* f = p->GetField();
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 6; ++c) {
        const Field::Cell* cell = f->GetCell(c + 1, r + 3);
        g[r][c] = cell != nullptr ? static_cast<int>(cell->kind) : 0;
      }
    return g;
  }
  u32 pair_ = 0xFFFFFFFFu;
  bool tracking_ = false;
  bool frozen_ = false;
  Grid base_{};
  Grid last_{};
  Grid previous_{};
};

class DrillTable : public gumo::save::SaveFixture {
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
    services_.presentation = &presentation_;
    services_.system = &system_;
    services_.input = &pads_;
    services_.academy = &academy_;
  }
  void TearDown() override {
    gumo::TaskManager::Term();
    gumo::SceneSwitcher::Reset();
    SaveFixture::TearDown();
  }

  struct Academy : Main::IAcademy {
    u32 GetCategory() const override { return 3; }
    bool IsDrillDone() const override { return false; }
    void PlayStep() override {}
  };

  static std::unique_ptr<Input::IActionInput> MakeInput(int index, void* self) {
    if (index != 0) return nullptr;
    return std::make_unique<PlacingInput>(static_cast<DrillTable*>(self)->plan_);
  }
  static std::unique_ptr<IGameMode> MakeMode(void* self) {
    auto mode = GameMode::CreateGameMode(GetGameSetting()->rule);
    mode->SetInputFactory(&DrillTable::MakeInput, self);
    return mode;
  }

  struct Result {
    bool ended = false;
    bool cleared = false;
    u32 pairs = 0;  // pairs placed
  };

  // Plays a drill's script with a plan until the script ends the drill (or the frame limit).
  Result Play(int script, const std::vector<DrillPlacement>& plan) {
    plan_ = &plan;
    LandingWatch watch;
    stage_ = DrillStage{};
    SetLessonSelection(LessonSelection{3, static_cast<u16>(script), 0});
    char path[48];
    std::snprintf(path, sizeof path, "script/lesson/try/try%05d.pss", script);
    Result r;
    {
      auto match = std::make_unique<DrillMatch>(nullptr, services_, &DrillTable::MakeMode, this);
      const Script::ScriptHost host{&world_, &stage_};
      auto scripts = std::make_unique<Script::TScriptManager>(match.get(), path, host);
      hook_.SetScriptManager(scripts.get());
      for (int frame = 0; frame < 20000 && stage_.exits == 0; ++frame) {
        gumo::TaskManager::Execute();
        gumo::TaskManager::DeleteKilled();
        pads_.EndFrame();
        watch.Frame(dynamic_cast<Player::GumoPlayerBase*>(match->GetMatchManager()->GetPlayer(0)));
      }
      watch.Close();
      landed_ = watch.landed;
      auto* p = dynamic_cast<Player::GumoPlayerBase*>(match->GetMatchManager()->GetPlayer(0));
      r.pairs = p != nullptr ? p->GetOperate()->GetLockCount() : 0;
      r.ended = stage_.exits == 1;
      r.cleared = stage_.cleared;
      hook_.SetScriptManager(nullptr);
      scripts.reset();
      match.reset();
    }
    gumo::TaskManager::Execute();
    gumo::TaskManager::DeleteKilled();
    EXPECT_TRUE(world_.GetAbortMessage().empty()) << world_.GetAbortMessage();
    return r;
  }

  Main::RecordingPresentation presentation_;
  Main::RecordingSystem system_;
  Main::ScriptedPads pads_;
  Academy academy_;
  Main::Services services_;
  DrillHook hook_;
  MatchScriptHost world_;
  DrillStage stage_;
  const std::vector<DrillPlacement>* plan_ = nullptr;
  Grid landed_{};
};

// The guide marks of a script ("SetTryGuide" and its 72 values), read through the script reader;
// false when it has none.
bool ReadGuide(int script, Grid* guide) {
  char path[48];
  std::snprintf(path, sizeof path, "script/lesson/try/try%05d.pss", script);
  std::vector<std::uint8_t> image;
  std::string error, text;
  if (!gumo::file::ReadWholeFile(path, 0, &image, &error) ||
      !Script::ReadScriptText(image.data(), image.size(), &text, &error))
    return false;
  std::size_t p = 0;
  for (std::string_view t = Script::ReadToken(text, &p); !t.empty(); t = Script::ReadToken(text, &p)) {
    if (t != "SetTryGuide") continue;
    for (int i = 0; i < 72; ++i) (*guide)[static_cast<size_t>(i / 6)][static_cast<size_t>(i % 6)] =
        std::stoi(std::string(Script::ReadToken(text, &p)));
    return true;
  }
  return false;
}

// The 78 cells the script's "SetField" sets, top row first, as digits; read from the script source
// beside the proof (assets/lesson/try).
std::string ReadDrillField(int script) {
  std::string path = GUMO_DRILL_PROOF;
  path = path.substr(0, path.rfind("/drillgen/"));
  char name[32];
  std::snprintf(name, sizeof name, "/try/try%05d.pss", script);
  std::ifstream in(path + name);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::size_t p = 0;
  for (std::string_view t = Script::ReadToken(text, &p); !t.empty(); t = Script::ReadToken(text, &p)) {
    if (t != "SetField") continue;
    std::string cells;
    for (int i = 0; i < 78; ++i) cells += Script::ReadToken(text, &p);
    return cells;
  }
  return {};
}

std::string Show(const Grid& g) {
  std::string s;
  for (const auto& row : g) {
    for (int v : row) s += static_cast<char>('0' + v);
    s += '\n';
  }
  return s;
}

TEST_F(DrillTable, EveryDrillClearsByItsSolutionAndFailsByAWrongPlacement) {
  const std::vector<DrillProof> drills = ReadProof();
  ASSERT_EQ(drills.size(), 250u) << GUMO_DRILL_PROOF;
  int guides = 0;
  for (const DrillProof& d : drills) {
    SCOPED_TRACE("drill " + d.number);
    ASSERT_FALSE(d.solution.empty());
    ASSERT_FALSE(d.wrong.empty());
    // Normal drills are 0-199 and hard drills 10000-10049, with the menu's levels.
    const bool hard = d.number[0] == 'H';
    const int index = std::stoi(d.number.substr(hard ? 1 : 0)) - 1;
    EXPECT_EQ(d.script, hard ? 10000 + index : index);
    EXPECT_EQ(static_cast<u32>(d.level), LessonProgress::GetDrillLevel(static_cast<u32>(hard ? 200 + index : index)));

    const Result cleared = Play(d.script, d.solution);
    EXPECT_TRUE(cleared.ended);
    EXPECT_TRUE(cleared.cleared);
    EXPECT_EQ(cleared.pairs, d.solution.size());
    const Grid landed = landed_;

    const Result failed = Play(d.script, d.wrong);
    EXPECT_TRUE(failed.ended);
    EXPECT_FALSE(failed.cleared);
    EXPECT_EQ(failed.pairs, d.wrong.size());

    Grid guide{};
    const bool hasGuide = ReadGuide(d.script, &guide);
    // Every guide drill carries its marks (hard drills too, though their guide cannot be asked for).
    if (d.level >= 2) {
      EXPECT_TRUE(hasGuide);
    }
    if (hasGuide) {
      guides++;
      EXPECT_EQ(Show(landed), Show(guide)) << "the solution's pieces came to rest off the guide marks";
    }
  }
  EXPECT_GT(guides, 0);
}

// Whether b is a in other colours: one renaming of the five colours (each to one) turns a's field
// into b's cell by cell and each of a's pairs into b's pair, either way round (a pair turned round
// is the same pair). Empty cells and garbage keep their kind. Puzzles are "field/pairs" digits.
bool SamePuzzleInOtherColours(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const std::size_t cut = a.find('/');
  if (cut != b.find('/') || (a.size() - cut - 1) % 2 != 0) return false;
  std::array<char, 10> to{}, from{};
  auto link = [&](char x, char y) {
    const bool colourX = x >= '1' && x <= '5', colourY = y >= '1' && y <= '5';
    if (!colourX || !colourY) return x == y;
    char& t = to[static_cast<size_t>(x - '0')];
    char& f = from[static_cast<size_t>(y - '0')];
    if (t == 0 && f == 0) {
      t = y;
      f = x;
      return true;
    }
    return t == y && f == x;
  };
  for (std::size_t i = 0; i < cut; ++i)
    if (!link(a[i], b[i])) return false;
  for (std::size_t i = cut + 1; i < a.size(); i += 2) {
    const auto savedTo = to, savedFrom = from;
    if (link(a[i], b[i]) && link(a[i + 1], b[i + 1])) continue;
    to = savedTo;
    from = savedFrom;
    if (!link(a[i], b[i + 1]) || !link(a[i + 1], b[i])) return false;
  }
  return true;
}

TEST(DrillPuzzles, ColourSwapsAndTurnedPairsAreTheSamePuzzle) {
  // Worked by hand: a field of reds (1) and greens (2) with one pair.
  EXPECT_TRUE(SamePuzzleInOtherColours("0112/12", "0221/21"));   // red and green swapped
  EXPECT_TRUE(SamePuzzleInOtherColours("0112/12", "0112/21"));   // the pair turned round
  EXPECT_TRUE(SamePuzzleInOtherColours("0112/13", "0335/31"));   // 1->3, 2->5, 3->1
  EXPECT_FALSE(SamePuzzleInOtherColours("0112/12", "0112/11"));  // another pair
  EXPECT_FALSE(SamePuzzleInOtherColours("0112/12", "0122/12"));  // another field
  EXPECT_FALSE(SamePuzzleInOtherColours("0112/12", "0113/12"));  // green cannot be two colours
  EXPECT_FALSE(SamePuzzleInOtherColours("0612/12", "0112/12"));  // garbage is no colour
}

// No two drills are the same puzzle: the same field and pairs in other colours, or with a pair
// turned round, count as the same.
TEST_F(DrillTable, NoTwoDrillsAreTheSamePuzzleInOtherColours) {
  const std::vector<DrillProof> drills = ReadProof();
  ASSERT_EQ(drills.size(), 250u) << GUMO_DRILL_PROOF;
  std::vector<std::string> puzzles;
  for (const DrillProof& d : drills) {
    const std::string field = ReadDrillField(d.script);
    ASSERT_EQ(field.size(), 78u) << "drill " << d.number;
    puzzles.push_back(field + "/" + d.pairs);
  }
  for (std::size_t i = 0; i < puzzles.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(SamePuzzleInOtherColours(puzzles[j], puzzles[i]))
          << "drill " << drills[i].number << " is drill " << drills[j].number << " in other colours";
}

}  // namespace
}  // namespace Gumo::Lesson
