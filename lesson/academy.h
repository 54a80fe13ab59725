// The lesson controller (GumoAcademy): the one object that exists while a lesson or a drill is
// played (scene 10, lesson/academy_scene.h).
//
// Rules of the controller:
// - A lesson is one of the lesson categories 0-2 (script "script/lesson/gumoNN.pss", NN the
//   category); a drill is category 3 with its number (normal drills 0-199, hard drills 10000-10049,
//   script "script/lesson/try/tryNNNNN.pss"). A selection outside these ranges plays nothing: the
//   controller shows why and the scene goes back to the menus.
// - SetupLesson fills the game setting for a lesson (one player), makes the lesson match under the
//   owner task (lesson/lesson_match.h), the lesson's screen parts from "lesson/lesson_ingame.narc"
//   (scene "lesson" for lessons, "lesson_try" for drills; draw layer 21) and the message box of the
//   category's message table; LoadScript makes the script manager and hands it to the lesson hook.
// - It is the script's stage (Script::ScriptStage): texts with a typewriter that the decide button
//   finishes and confirms, arrows over the field, the stock counter, the on-screen pad, the guide
//   marks and frame of drills, and the lesson's end (ExitTutorial records the result once).
// - It is the match sequence's academy (Main::IAcademy): the category, whether a drill is done, and
//   the per-frame step of a lesson's play (the automatic-advance button).
// - Messages: a shown message closes on decide, or with automatic advance 240 frames after it was
//   fully shown (then without the confirm sound). Automatic advance toggles with the A key (key code
//   30), the main player's button 2048 or a click on the button.
// - Drills with the guide (level 2, not hard): holding button 256 (R) or the F9 key for 60 frames in
//   play restarts the drill with the guide shown; 59 frames and a release do nothing. A drill's
//   messages need no confirmation. The drill window's key line (the pause key) and its guide hint
//   name the keys of the device in use, as the lesson window's hints do.
// - A broken script (the script manager's error, or a file that cannot be read) ends play; its
//   message is shown in the message window until it is confirmed, and the lesson leaves for the
//   menus without a result.
// - Without a scene player (the archive is missing) the text, pad and arrow operations do nothing
//   and report success, so that scripts never stall.
// - Main thread only; reached through Get() from its creation to its destruction.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lesson/match_host.h"
#include "lesson/script/script_host.h"
#include "src/game/main/services.h"
#include "src/game/match/lesson_progress.h"
#include "src/game/rules/field/digit_counter.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class MessageManager;
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Script {
class TScriptManager;
}

namespace Gumo::Lesson {

class GuideMarks;
class GuideFrame;
class GuideText;

// The stock counter's digits: the image casts "stock_num0" (most significant) and "stock_num1" of
// the "stock" layer, whose cells 0-9 show the digits; a hidden cast is a hidden leading zero.
class StockDigits final : public DigitCounter {
 public:
  static constexpr std::uint8_t kDigits = 2;
  StockDigits() { digitCount = kDigits; }
  // Takes the digit casts of the layer (an empty layer: the counter draws nothing).
  void Attach(const gumo::TideWalkLayerHandle& layer);
  void SetDigit(std::uint32_t index, std::uint32_t digit) override;
  void SetDigitVisible(std::uint32_t index, bool visible) override;
  const gumo::TideWalkCastHandle& Cast(std::uint32_t index) const { return casts_[index < kDigits ? index : 0]; }

 private:
  std::array<gumo::TideWalkCastHandle, kDigits> casts_;
};

// The script file of a lesson selection ("script/lesson/gumo01.pss", "script/lesson/try/try10003.pss");
// empty for a selection outside the ranges.
std::string LessonScriptPath(std::uint32_t category, std::uint32_t number);

class GumoAcademy final : public Script::ScriptStage, public Main::IAcademy {
 public:
  static constexpr std::uint32_t kAutoAdvanceFrames = 240;
  static constexpr std::uint32_t kGuideHoldFrames = 60;
  static constexpr std::uint32_t kMaxArrows = 16;
  static constexpr std::uint8_t kDrawLayer = 21;
  static constexpr std::uint8_t kTextDrawLayer = 20;
  // Makes the match task under the owner (the lesson match by default; tests make a headless one).
  using MatchFactory = gumo::TaskBase* (*)(gumo::TaskBase* owner);

  static GumoAcademy* Create();
  static void Destroy();
  static GumoAcademy* Get();
  // A test seam: the game keeps the lesson match.
  static void SetMatchFactory(MatchFactory factory);

  void SetupLesson(gumo::TaskBase* owner, std::uint32_t category, std::uint32_t number);
  // The scene that owns the lesson is going: its message tasks went with it (tasks are deleted
  // before their parent), so they are only forgotten, never killed.
  void ForgetOwnedTasks() { messages_ = title_ = nullptr; }
  // Loads the lesson's script; false when the selection has none or the file cannot be read (the
  // lesson then ends with that message).
  bool LoadScript();
  // Once a frame from the scene task.
  void Update();
  void BeginRound();
  void EndRound();
  // Writes the menus' return memory so that they reopen at the academy; the scene to go to (5).
  std::uint32_t SetReturnMemory() const;

  bool IsExitRequested() const { return exit_ != 0; }
  bool IsCleared() const { return cleared_ != 0; }
  bool IsDrill() const { return category_ == kDrillCategory; }
  bool IsHardDrill() const { return hard_ != 0; }
  bool IsGuideDrill() const { return guideDrill_ != 0; }
  bool IsGuideRequested() const { return guideRequested_ != 0; }
  bool IsAutoAdvance() const { return autoAdvance_ != 0; }
  bool IsTextShown() const { return textShown_ != 0; }
  std::uint32_t GetNumber() const { return number_; }
  std::int32_t GetStockCount() const { return stock_; }
  const StockDigits& GetStockDigits() const { return stockDigits_; }
  bool IsStockVisible() const { return stockVisible_; }
  std::size_t GetArrowCount() const { return arrows_.size(); }
  const GuideText* GetGuideText() const { return guideText_.get(); }
  const GuideFrame* GetGuideFrame() const { return frame_.get(); }
  // The message of a broken lesson (empty while none).
  const std::string& GetErrorMessage() const { return error_; }
  gumo::TaskBase* GetMatchTask() const { return match_.Get(); }
  // The archive id of "lesson/lesson_ingame.narc" (all ones when it could not be opened).
  std::uint32_t GetIngameArchive() const { return archive_; }
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return player_; }
  gumo::MessageManager* GetMessageManager() const { return messages_; }
  // The heading's text (the lesson's title or the drill's name).
  gumo::MessageManager* GetTitleManager() const { return title_; }
  Script::TScriptManager* GetScriptManager() const { return scripts_.get(); }
  // The message's (group, index) shown last, (-1, -1) when none.
  std::pair<std::int32_t, std::int32_t> GetShownMessage() const { return shownMessage_; }

  // Main::IAcademy
  std::uint32_t GetCategory() const override { return category_; }
  bool IsDrillDone() const override { return exit_ != 0; }
  void PlayStep() override { UpdateAutoButton(); }

  // Script::ScriptStage
  void SetText(std::int32_t group, std::int32_t index) override;
  bool IsTextClosed() override;
  void ClearText() override;
  void StartFadeIn(std::int32_t frames) override;
  void StartFadeOut(std::int32_t frames) override;
  bool SetArrowAtCell(std::int32_t column, std::int32_t row, std::int32_t direction) override;
  bool AddArrow(std::int32_t x, std::int32_t y, std::int32_t direction) override;
  void ClearArrows() override;
  void SetGuideText() override;
  void ClearGuideText() override;
  void SetBigGumoColors(int count, const std::uint32_t* colours) override;
  void SetTryGuide(const std::uint8_t* cells72) override;
  void SetTryFrame(const std::uint8_t* cells72) override;
  std::uint32_t CheckGuideMarks() override;
  bool CheckGuideFrame() override;
  void StoreFieldSnapshot() override;
  void SetStockCount(std::int32_t n) override;
  void AddStockCount(std::int32_t n) override;
  void SetStockVisible(bool on) override;
  bool ShowButtonPress(int kind) override;
  void SetCleared(bool cleared) override { cleared_ = cleared ? 1 : 0; }
  void ExitTutorial() override;

  // The next colour of the big-piece list, 0 once it is used up.
  std::uint32_t NextBigGumoColor();

 private:
  GumoAcademy();
  ~GumoAcademy() override;
  void ReleaseResources();
  void UpdateText();
  void UpdateAutoButton();
  void CloseText();
  void ShowError(const std::string& message);
  void PlaceMessage();
  void PlaceGuides();
  void LogNewPair();
  void UpdateStockText();
  gumo::TideWalkLayerHandle Layer(const char* name) const;

  gumo::TaskBase* owner_ = nullptr;
  gumo::TaskHandle match_;
  std::uint32_t archive_ = 0xFFFFFFFFu;
  LessonProgress progress_;
  std::unique_ptr<Script::TScriptManager> scripts_;
  MatchScriptHost world_;
  gumo::MessageManager* messages_ = nullptr;  // tasks under the owner
  gumo::MessageManager* title_ = nullptr;
  gumo::ResTideWalkProject* project_ = nullptr;
  gumo::TideWalkScenePlayer* player_ = nullptr;
  gumo::TideWalkLayerHandle baseWindow_, buttonControl_, messageArrow_, lipSync_, stockLayer_;
  std::uint32_t fadeMode_ = 0;
  std::uint16_t fadeFrames_ = 0;
  std::vector<gumo::TaskHandle> arrows_;
  std::int32_t stock_ = 0;
  bool stockVisible_ = false;
  StockDigits stockDigits_;
  std::uint32_t category_ = 0;
  std::uint32_t number_ = 0;
  std::uint8_t cleared_ = 1;
  std::uint8_t exit_ = 0;
  std::uint8_t textShown_ = 0;
  std::uint8_t autoAdvance_ = 0;
  std::uint16_t autoCounter_ = 0;
  float autoButtonHome_[2] = {0, 0};
  std::uint8_t hard_ = 0;
  std::uint8_t guideDrill_ = 0;
  std::uint8_t guideTextEnabled_ = 1;
  std::uint8_t guideRequested_ = 0;
  std::uint8_t recorded_ = 0;
  std::vector<std::uint32_t> bigColours_;
  std::size_t bigColourIndex_ = 0;
  std::uint8_t keyboardHint_ = 0;
  std::uint32_t guideHold_ = 0;
  // The local player's pairs that came into play this round, and whether one is in play now
  // (each new one is logged, so that a key script can wait for it).
  std::uint32_t pairsInPlay_ = 0;
  std::uint8_t pairInPlay_ = 0;
  std::unique_ptr<GuideMarks> marks_;
  std::unique_ptr<GuideFrame> frame_;
  std::unique_ptr<GuideText> guideText_;
  std::string error_;
  std::uint8_t errorShown_ = 0;
  std::pair<std::int32_t, std::int32_t> shownMessage_{-1, -1};
};

}  // namespace Gumo::Lesson
