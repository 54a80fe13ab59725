// The lesson match (cGumoTutorial): a one-player match of the match view with the lesson's parts.
//
// Rules of the lesson match:
// - Made by the lesson controller (lesson/academy.h) under the academy scene's task, from the game
//   setting the controller filled (game type 6, one player). It makes the lesson hook through which
//   the match reaches the script, and hands the controller to the match sequence as its academy.
// - A lesson cannot be paused (cancel leaves it for the menus); a drill can (pause kind 6).
// - Play starts with the start effect ("lesson/lesson_call.narc", scene "lesson_call": "in", sound
//   1024 after 140 frames) unless the script switched the start effect off; the round waits for it.
// - The end: once the script's ExitTutorial has run, a drill shows the finish effect
//   ("lesson/lesson_finish.narc", scene "lesson_finish": "lesson_finish_ok" with sound 1022 or
//   "lesson_finish_ng" with 1020, "in", "loop", "out") and the sequence waits for it, then the
//   drill leaves (the controller's exit flag). A lesson shows no finish effect (its script's
//   messages tell the result): a cleared lesson goes back to the menus at once; a failed one
//   opens the lesson's end menu (retry, leave). A round that ends otherwise opens the end menu.
// - The match is always decided for the sequence's steps after a round; voices and cut-ins are
//   off.
// - The menus' decisions: 0 plays again, 3 and 5 leave for scene 1, 6 leaves through the return
//   memory; the others as in every match.
// - A broken script: play ends, the controller shows the message, and once it is confirmed the
//   match leaves for the menus.
// - Music cue 46 (lesson), 29 (drill) or 26 (hard drill) is loaded once per match; the lesson
//   backgrounds are 17, 27 and 32.
// - Leaving always goes through the menus' return memory, so that the academy menu (lessons) or
//   the drill menu (drills) opens again.
// - The match's own parts: the effect sink TutorialEffect (its round start is the lesson call),
//   the stage background cTutorialBG (background 17 in a lesson, 27 in a drill, 32 in a hard
//   drill), the pause menu with the lesson labels ("Continue Drill", "To the Academy"), the field
//   panel one unit to the right of its place, and no cut-ins.
// - The player has no character (the lesson set-up leaves it at -1): the picture behind the field
//   is the lesson's own player panel, member 0 of "lesson/lesson_ingame.narc"
//   (lesson/ingame_archive.h), and the frames around it are those of the first player on the
//   left side.
#pragma once
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/match_root.h"
#include "src/game/view/stage_bg.h"

namespace Gumo::Lesson {

// A match that can start its round again from the top (the drill guide asks for it).
class ILessonMatch {
 public:
  virtual ~ILessonMatch() = default;
  virtual void Restart() = 0;
};

class cGumoTutorial final : public P2P::cGumo2P, public ILessonMatch {
 public:
  static constexpr float kStartCountdown = 140.0f;
  explicit cGumoTutorial(gumo::TaskBase* parent);
  ~cGumoTutorial() override;

  void Sequence() override;
  void Init() override;
  void PrepareRound() override;
  void KillGameLayers() override;
  i32 GetPauseRequester() override;
  u32 GetPauseMenuKind() const override { return 6; }
  bool IsExitRequested() const override;
  // A lesson's match is always decided: once a round is over the sequence goes on to its end
  // (a cleared lesson leaves, any other opens the lesson's end menu).
  bool IsMatchDecided() const override { return true; }
  bool HasResultWindow() const override { return false; }
  void OnMenuDecision(u32 decision) override;
  bool CheckPauseButton() override;
  void PlayStartCutIn() override;
  void CreatePlayerPanel(u32 player) override;
  void CreateFieldPanel(u32 player, i32 extra) override;
  void CreateBackground() override;
  void StartBgm() override;
  bool SelectStageAndBgm(i32* mainCue, i32* secondCue, i32* thirdCue) override;

  // The drill with its guide: the round ends and starts again from the top.
  void Restart() override;
  bool IsFinishEffectRunning() const { return finishEffect_.Get() != nullptr; }

 protected:
  std::unique_ptr<P2P::Effect2P> CreateEffect() override;
  gumo::TaskBase* CreatePauseMenu() override;

 private:
  gumo::TaskHandle finishEffect_;
  u8 bgmStarted_ = 0;
  u8 drill_ = 0;
};

// The effect sink of the lesson match: the round starts with the lesson call (the start effect,
// once a round); everything else is the match view's.
class TutorialEffect final : public P2P::Effect2P {
 public:
  explicit TutorialEffect(P2P::cGumo2P* owner);
  ~TutorialEffect() override;
  void PlayGameStart() override;
  bool IsGameStartDone() override;
  void PlayPop(uint8_t player, Vec2 cell, uint32_t kind) override;

 private:
  gumo::TaskHandle startEffect_;
};

// The stage background of a lesson or drill.
class cTutorialBG final : public P2P::Bg2P {
 public:
  static constexpr int kLessonBackground = 17;
  static constexpr int kDrillBackground = 27;
  static constexpr int kHardDrillBackground = 32;
  explicit cTutorialBG(gumo::TaskBase* parent) : Bg2P(parent) {}
  int SelectBackground() override;
};

// Restarts the lesson match for the drill guide (nothing for a task that is no ILessonMatch).
void RestartLessonMatch(gumo::TaskBase* match);

}  // namespace Gumo::Lesson
