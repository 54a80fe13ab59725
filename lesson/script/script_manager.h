// The script manager: owns the main script of one lesson or drill and is the only way the match
// reaches it. The match sequence and the rules engine report events by phase number (through
// the lesson hook, src/game/main/tutorial.h); the manager runs the script's label of that phase.
//
// Phases (label, who reports it):
//   0 "main"                     the match sequence at set-up and at each later round start
//   1 "phase_player_init"        a player, when it is initialised
//   2 "phase_gumo_main"          the match sequence, when play begins
//   3 "phase_fall_start"         the field, when a new pair comes into play
//   4 "phase_landing"            the field, when the falling pair has settled
//   5 "phase_chain_start"        the field, at every erasing link of a chain
//   6 "phase_chain_end"          the field, when that chain has ended
//   7-11                         the fever field: fever start, pattern drop, chain start and end
//                                in fever time, fever end
//   12-15                        labels without a caller
// Every phase comes with the index of the player it concerns (the reporting player, or the local
// slot for the match sequence's phases): before the label runs, the script's commands are pointed
// at that player (ScriptWorld::SetScriptPlayer).
// A phase whose label the script lacks runs nothing. A phase run is synchronous: the label runs
// until it returns, waits or stops; a waiting handler finishes on later frames. A phase that
// arrives while a script statement runs (an engine call made by a command) is run as soon as
// that run has ended, in arrival order.
//
// A missing or unreadable script file leaves a manager without a script: the lesson match plays
// without script control. A script that fails the reader's checks, or that faults while it runs,
// ends the lesson through ScriptWorld::AbortLesson.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lesson/script/script.h"
#include "src/game/main/tutorial.h"

namespace Gumo::Script {

constexpr std::uint32_t kPhaseCount = 16;
extern const char* const ScriptPhaseTable[kPhaseCount];

class TScriptManager : public ITutorialScripts {
 public:
  // Loads the script file (a path under the asset root) for the host, whose world and stage
  // must both be set; the script task is made under `parent`.
  TScriptManager(gumo::TaskBase* parent, const std::string& path, ScriptHost host);
  // The same from a file image in memory (tests, tools); `name` appears in messages.
  TScriptManager(gumo::TaskBase* parent, const std::string& name, std::string_view image, ScriptHost host);
  // Kills the script and its threads (they are deleted at the end of the frame).
  ~TScriptManager() override;
  TScriptManager(const TScriptManager&) = delete;
  TScriptManager& operator=(const TScriptManager&) = delete;

  // The lesson hook's entry: Run (phase, slot).
  void RunPhase(std::uint32_t phase, std::uint32_t slot) override;
  // Points the script's commands at the player `slot`, then runs the label of the phase; false
  // for a phase outside 0-15, without a script, or when no statement ran (the phase and its
  // player are queued while another run is in progress).
  bool Run(std::uint32_t phase, std::uint32_t slot = 0);
  // For a retried lesson: the script forgets its position, call frames, loops and variables,
  // its threads end, the value stack and sound slots are emptied; the text is kept.
  void Restart();

  bool HasScript() const;
  TGumoScript* GetScript() const;
  bool HasFailed() const { return shared_->failed; }
  const std::string& GetError() const { return shared_->error; }
  const ScriptShared& GetShared() const { return *shared_; }

 private:
  // Checks a file image with the reader and makes the script, or fails the lesson.
  void Adopt(gumo::TaskBase* parent, const std::uint8_t* data, std::size_t size);
  static void RunQueued(void* self);

  std::shared_ptr<ScriptShared> shared_;
  gumo::TaskHandle script_;
  struct QueuedPhase {
    std::uint32_t phase;
    std::uint32_t slot;
  };
  QueuedPhase queued_[kPhaseCount] = {};
  int queuedCount_ = 0;
};

}  // namespace Gumo::Script
