// The end of a decided round: the match-end fade (the effects' screen dimmer moved between clear
// and half dark over 18 frames), the result windows (a list of up to four steps: the win
// dialogue, the point display, in a match of several sets the set display, and closing them
// all) and the cache that reads their archives ahead of time.
//
// Rules of this file:
// - The match scene root owns one MatchEndFade task (from its first fade request) and one
//   ResultWindowManager (from OpenResultWindow to CloseResultWindow or the round's end); both are
//   also reachable through their global accessors while they live.
// - Result modes: 0 (quiet) has no steps; 2 shows the win dialogue, the point display, the set
//   display when two or more sets win the match, then closes them; 7 (an online league result
//   of kind 2) shows the league point display, replaces it by a normal one, and closes.
// - A step's poll advances on the player's "advance" (decide pressed, or the left mouse button or
//   Enter held; in the local tournament any person's decide): it skips the shown window's
//   animation when the window allows it.
// - The point and set displays are tasks of their own module, made through the installed
//   PointDisplayFactory. Without a factory, or when it makes none, those steps pass at once.
// - The cache holds the win dialogue's files (kinds 1-3) and, when point displays are installed,
//   theirs (4, 5, 8, 9). A character id outside the picture table has no picture record.
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "src/game/rules/field/events.h"
#include "src/game/view/scene_cells.h"
#include "src/system/core/task.h"

namespace gumo::file {
class ResDat;
}

namespace Gumo::P2P {

class cGumo2P;
class WinDialogue;

// ---- Match-end fade

class MatchEndFade : public gumo::TaskBase {
 public:
  static constexpr uint8_t kSteps = 18;
  static constexpr uint8_t kDimmerLayer = 15;

  MatchEndFade(gumo::TaskBase* owner, Effect::Base* effect);
  ~MatchEndFade() override;
  void Update() override;
  void FadeOut();
  void FadeIn();
  uint8_t GetLevel() const { return level_; }
  bool IsActive() const { return active_ != 0; }
  // The dimmer's alpha at a level: trunc(level * 7.111111), 0-128.
  static uint8_t DimmerAlpha(uint8_t level);

  static MatchEndFade* Get();

 private:
  Effect::Base* effect_;
  uint8_t level_ = 0;
  uint8_t drawLayer_ = kDimmerLayer;
  uint8_t active_ = 0;
  uint8_t darkening_ = 0;
};

// ---- Point displays

// A point or set display: a task of the point displays' module that plays its scene in, waits
// to be seen, and plays out.
class PointDisplay : public gumo::TaskBase {
 public:
  using gumo::TaskBase::TaskBase;
  virtual void Start() = 0;          // plays in
  virtual void ShowAtEnd() = 0;      // shows the scene at its end pose, without animation
  virtual void StartOut() = 0;       // plays out
  virtual bool IsClosed() const = 0; // out has ended
  virtual bool IsShown() const = 0;  // seen: the display may close
  virtual bool IsSkippable() const = 0;
  virtual void Skip() = 0;           // plays sound 2001
};

enum class PointDisplayKind {
  kForResult,  // the league display in an online league with its flag clear, else the normal one
  kNormal,
  kSet,
};
using PointDisplayFactory = std::function<PointDisplay*(gumo::TaskBase* owner, PointDisplayKind kind, bool localStays,
                                                        uint8_t drawLayer, uint32_t count)>;
void SetPointDisplayFactory(PointDisplayFactory factory);

// ---- The cache of the result windows' files

namespace ResultKind {
inline constexpr uint32_t kCharacterPicture = 1;
inline constexpr uint32_t kWinProject = 2;
inline constexpr uint32_t kWinTextures = 3;
inline constexpr uint32_t kPointProject = 4;
inline constexpr uint32_t kPointTextures = 5;
inline constexpr uint32_t kSetProject = 8;
inline constexpr uint32_t kSetTextures = 9;
}  // namespace ResultKind

inline constexpr const char* kResultWinArchive = "gumo/result/result_01/result_01.narc";
inline constexpr const char* kResultPointArchive = "gumo/result/result_02/result_02.narc";
inline constexpr const char* kResultSetArchive = "gumo/result/result_03/result_03.narc";
inline constexpr const char* kResultLeagueArchive = "gumo/result/result_04/result_04.narc";

struct ResultRecord {
  uint32_t state = 0;  // 0 empty, 1 loading, 2 ready
  uint32_t kind = 0;
  uint32_t variant = 0;
  gumo::file::ResDat* data = nullptr;  // one reference held
  uint32_t archive = 0xFFFFFFFFu;      // kept open while an asynchronous read is pending
  uint16_t member = 0;
};

// 0 outside online league play; 1 in league play without a network manager; 2 when its league
// flag is clear; else 0 (from the root's online steps).
uint32_t GetLeagueResultKind();
// Loads the records still empty for the character (nothing for -1): asynchronously in the
// endless mode (which first drops the previous pictures), else at once.
void PreloadResultResources(int32_t character);
// The record of a kind (and character for kind 1; kinds 4 and 5 only of that variant), or null.
ResultRecord* GetResultResource(uint32_t kind, int32_t character, uint32_t variant);
// The record's state after its pending read (2 once the data is there or the read failed).
void RefreshResultRecordState(ResultRecord* record);
// Takes the record's data out (the caller holds the reference) and releases its archive.
gumo::file::ResDat* TakeResultRecordData(ResultRecord* record);
void ReleaseCharacterResultTextures();
void ReleaseResultResources();

// ---- Result windows

class ResultWindowManager {
 public:
  // Steps' operations; an empty entry ends the list.
  using StartOp = void (ResultWindowManager::*)();
  using PollOp = bool (ResultWindowManager::*)();
  struct Step {
    StartOp start = nullptr;
    PollOp poll = nullptr;
  };
  static constexpr int kSteps = 4;
  static constexpr uint8_t kWinDialogueLayer = 12;
  static constexpr uint8_t kPointLayer = 11;

  explicit ResultWindowManager(cGumo2P* owner);
  virtual ~ResultWindowManager();

  void SetGameType(uint32_t type) { gameType_ = type; }
  void SetWinnerCharacter(int32_t character) { winner_ = character; }
  void SetLocalStays(bool stays) { localStays_ = stays ? 1 : 0; }
  void SetCount(uint32_t count) { count_ = count; }

  // Builds the steps of the mode (0 quiet, else 7 or 2) and starts the first.
  void Start(bool quiet);
  void BuildSteps(int mode);
  // True when the list is done (also without a poll operation).
  bool Poll();
  // Starts the point display's out when there is one.
  bool HasPointDisplay();
  bool NextStep();

  int GetMode() const { return mode_; }
  int8_t GetStepIndex() const { return stepIndex_; }
  const Step& GetStep(int i) const { return steps_[i]; }
  bool IsDone() const { return done_ != 0; }
  WinDialogue* GetWinDialogue() const;
  PointDisplay* GetPointDisplay() const;
  PointDisplay* GetSetDisplay() const;

  // The manager's advance test (see the file's rules).
  bool IsAdvancePressed() const;

  static ResultWindowManager* Get();

  // The steps' operations.
  void OpenWin();
  bool PollWin();
  void StartPoint();
  bool PollPoint();
  bool PollPointReplace();
  void StartSet();
  bool PollSet();
  void CloseAll();
  bool PollClosed();

 private:
  void StartDisplay(PointDisplay* display);
  bool PollDisplay(PointDisplay* display);

  cGumo2P* owner_;
  uint32_t gameType_ = 0;
  int32_t winner_ = -1;
  uint8_t localStays_ = 1;
  uint8_t advance_ = 0;
  uint8_t done_ = 0;
  uint32_t count_ = 0;
  int mode_ = 0;
  int8_t stepIndex_ = -1;
  Step steps_[kSteps];
  PollOp current_ = nullptr;
  gumo::TaskHandle win_, point_, set_;
};

}  // namespace Gumo::P2P
