// What the game commands of a lesson script ask of the world around the interpreter, in two
// parts: ScriptWorld, the running lesson match, its sound and input (MatchScriptHost,
// lesson/match_host.h), and ScriptStage, the lesson controller's presentation and its record of
// the result (the lesson controller). Tests use recording fakes of both.
//
// The commands read and check their own arguments; a host only carries the request out. Every
// operation addresses the script's player (SetScriptPlayer: the player whose event runs the
// script, in a lesson player 0) unless it says otherwise. Operations that
// take an index or list from the script return false when the host refuses it (the command then
// ends the lesson with an error); everything else has no failure.
#pragma once
#include <cstdint>
#include <string>

namespace Gumo::Script {

class ScriptWorld {
 public:
  virtual ~ScriptWorld() = default;

  // ----- the end of a lesson -----
  // The script is broken: the lesson ends with this message (called again at later phases until
  // the lesson has ended; a host acts on the first call and whenever it can end play).
  virtual void AbortLesson(const std::string& message) = 0;
  // The local player's report of a cleared or failed lesson (its field stops).
  virtual void ReportLessonEnd(bool cleared) = 0;
  // Play ends for every player.
  virtual void EndPlay() = 0;

  // ----- the addressed player -----
  // Points the commands that act on a player at player `player` of the match (0-3; the lesson's
  // player is 0). Every phase run sets it to the player the phase concerns.
  virtual void SetScriptPlayer(std::uint32_t player) = 0;

  // ----- input and language -----
  // Any button of the mask newly pressed by the main player this frame.
  virtual bool IsMainButtonTriggered(std::uint32_t mask) = 0;
  virtual bool IsKeyboardInput() = 0;  // the main player plays with the keyboard
  virtual std::uint32_t GetLanguage() = 0;  // 0-7

  // ----- sound (music slots 0-3, voice channels 0-1) -----
  virtual void LoadBgm(int slot, std::uint32_t cue) = 0;
  virtual void StartBgm(int slot, int startArgument) = 0;
  virtual void StopBgm(int slot, int fade) = 0;
  virtual void FadeBgmVolume(int slot, std::uint32_t level, std::uint32_t frames) = 0;
  virtual void LoadSeBanksForSet(int set) = 0;
  virtual void PlayVoiceLine(int channel, std::int32_t voice) = 0;
  virtual void StopVoiceChannel(int channel) = 0;

  // ----- rules and match settings -----
  virtual void SetRuleKind(std::uint32_t kind) = 0;  // 0 fever, 1 classic: game setting and manager
  virtual std::uint32_t GetSettingRuleKind() = 0;    // the game setting's rule
  virtual void SetRuleFlag(std::uint32_t flag, bool on) = 0;
  virtual void SetChainRestriction(std::uint8_t value) = 0;  // rule block byte 5
  virtual void SetTargetPoints(std::uint16_t value) = 0;
  virtual void SetMarginTime(std::uint16_t value) = 0;
  virtual void SetGameStartEffect(bool on) = 0;
  virtual void ReserveGarbage(std::uint32_t amount, std::uint32_t delayFrames) = 0;
  virtual void SetFeverSwitch(bool on) = 0;
  virtual void SetFeverTimerStopped(bool stopped) = 0;
  virtual void DecreaseFeverTime(std::int32_t frames) = 0;
  virtual void SetFeverSettingByte(int offset, std::uint8_t value) = 0;  // byte 6 or 7

  // ----- field -----
  // 13 rows of 6 cell codes from the hidden row down, placed at once.
  virtual void SetCells(const std::uint32_t* cells78) = 0;
  // width x height cell codes (row by row) that fall into the field.
  virtual void DropCells(const std::uint32_t* cells, int width, int height) = 0;
  virtual bool IsFallFieldBusy() = 0;
  virtual void BreakField() = 0;
  virtual void SetFallSpeed(float cellsPerFrame) = 0;
  virtual void SetTutorialTurns(bool on) = 0;
  virtual bool TryNextTurn() = 0;
  virtual bool IsTurnEnded() = 0;
  virtual void DisableChainSeed() = 0;
  virtual void SetChainFontType(std::int32_t type) = 0;

  // ----- pieces, input injection and chain patterns -----
  virtual void SetColorCount(std::uint32_t count) = 0;
  virtual void SetColorList(int count, const std::uint32_t* colours) = 0;
  virtual void SetPatternList(int count, const std::uint32_t* words) = 0;
  virtual std::uint32_t GetPatternCount() = 0;
  virtual void RestoreNext(std::uint16_t index, std::uint8_t flag) = 0;
  // Action bits for the next controller step: 1 left, 2 right, 4 up (quick drop), 8 down,
  // 16 turn left, 32 turn right, 64 hold.
  virtual void InjectButtons(std::uint32_t mask) = 0;
  virtual bool IsPairFalling() = 0;
  virtual void ReadyQuickTurn() = 0;
  virtual void SetOwnButtonsEnabled(bool on) = 0;
  virtual void SetPairPause(bool on) = 0;
  virtual void SetChainSeedWord(std::uint32_t word) = 0;
  virtual void StartChainSeed(std::uint8_t pattern) = 0;

  // ----- values read from play -----
  virtual std::uint32_t GetLastChain() = 0;     // the chain count of the last chain
  virtual std::uint32_t GetCurrentChain() = 0;  // the chain in progress (0: none)
  virtual std::uint32_t GetEraseCount() = 0;
  virtual std::uint32_t GetErasedColorMask() = 0;
  virtual std::uint32_t GetColorEraseTotal(int colourIndex) = 0;  // 0-4
  virtual std::uint32_t CountColor(std::uint32_t cellCode) = 0;
  virtual std::uint32_t GetScore() = 0;
  virtual std::uint32_t GetScoreOne() = 0;
  virtual std::uint32_t GetGarbageRemaining() = 0;
  virtual std::uint32_t GetUsedPairCount() = 0;
  virtual bool IsPlayerOut(int player) = 0;  // 0-3
};

class ScriptStage {
 public:
  virtual ~ScriptStage() = default;

  virtual void SetText(std::int32_t group, std::int32_t index) = 0;
  virtual bool IsTextClosed() = 0;
  virtual void ClearText() = 0;
  virtual void StartFadeIn(std::int32_t frames) = 0;
  virtual void StartFadeOut(std::int32_t frames) = 0;
  // An arrow at a cell of the local player's field (column 1-6 from the left, row 1-12 from the
  // top visible row), or at a position of the 1920x1080 screen; direction 0 up, 1 down, 2 right,
  // 3 left. False: the cell or the arrow count is refused.
  virtual bool SetArrowAtCell(std::int32_t column, std::int32_t row, std::int32_t direction) = 0;
  virtual bool AddArrow(std::int32_t x, std::int32_t y, std::int32_t direction) = 0;
  virtual void ClearArrows() = 0;
  virtual void SetGuideText() = 0;
  virtual void ClearGuideText() = 0;
  virtual void SetBigGumoColors(int count, const std::uint32_t* colours) = 0;
  virtual void SetTryGuide(const std::uint8_t* cells72) = 0;
  virtual void SetTryFrame(const std::uint8_t* cells72) = 0;
  virtual std::uint32_t CheckGuideMarks() = 0;  // 0 wrong piece, 1 targets left, 2 all met, 3 no guide
  virtual bool CheckGuideFrame() = 0;
  virtual void StoreFieldSnapshot() = 0;
  virtual void SetStockCount(std::int32_t n) = 0;
  virtual void AddStockCount(std::int32_t n) = 0;
  virtual void SetStockVisible(bool on) = 0;
  // Shows a pressed button of the on-screen pad (kinds 0 up, 1 down, 2 left, 3 right, 4 turn
  // right, 5 turn left, 8 hold); false where no pad is shown (drills): the key is not pressed.
  virtual bool ShowButtonPress(int kind) = 0;
  // The outcome so far (set to cleared at the start of every round of the lesson).
  virtual void SetCleared(bool cleared) = 0;
  // The lesson ends: the controller records the result.
  virtual void ExitTutorial() = 0;
};

// The two parts a script runs against; both must outlive the script manager's runs.
struct ScriptHost {
  ScriptWorld* world = nullptr;
  ScriptStage* stage = nullptr;
};

}  // namespace Gumo::Script
