// Replay playback: Player feeds a saved or downloaded replay image back into a match.
//
// Rules of this system:
// - At most one Player exists; GetReplayPlayer names it. ReadHeader checks the image first
//   (a bad one is refused with a message and nothing is changed), then sets the match up from
//   it: the game-setting store, the player records and the rule settings. Everything it changed
//   in the store, the rule settings included, is put back when the player is destroyed, so the
//   next match runs with the settings it had before.
// - Only matches playback can hold are played: game types 2 (endless), 5 (challenge) and 6
//   (lesson) end their rounds by rules a replay does not carry, and are refused. Playback runs
//   as no challenge (challenge kind -1), as every recorded match was.
// - No round runs for ever: once a round has run kRoundOverrunSteps game steps without any player
//   taking a recorded byte (no shape steered), its streams count as finished and the match ends,
//   as at the end of any replay.
// - While playing, the player is the match's replay hook: every player's actions come from the
//   replay's operation streams, and the CPU retirement happens at the recorded step.
// - The match flow calls StartPlayback once, BeginRound/EndRound around each round (seeding the
//   manager with GetRoundSeed), and Execute once per displayed frame.
// - Seeking (RequestSeek) restarts the current round: the match flow sees IsSeekPending, ends and
//   begins the round again, and Execute then runs the manager fast (up to the target less 60
//   steps in one frame, then one step per frame) until the local player's frame reaches the
//   target, fades in over 15 frames and restores the chosen speed.
// - A replay cut short when it was recorded (its record could not hold the whole match) shows it
//   in playback: a player still taking operations past the end of its stream, the match asking
//   for a round the replay does not hold, or the last round ending with the match undecided.
//   IsCut reports it (a warning is logged once); the format has no mark of its own for it.
// - Main thread only.
#pragma once
#include <string>
#include <vector>

#include "src/game/replay/replay_record.h"
#include "src/system/core/task.h"

namespace Gumo::Replay {

// The playback controls of one frame, as triggered by keys or pad buttons: history (A, G, pad
// 0x100/0x200), faster (Right, pad 16 with repeat), slower (Left, pad 32 with repeat), pause
// (Space, pad 1), close (B, pad 2).
struct PlaybackControls {
  bool history = false;
  bool faster = false;
  bool slower = false;
  bool pause = false;
  bool close = false;
};

// Sound around a seek: muted while the fast-forward runs; when it ends, unmuted with every sound
// effect and voice stopped at once, so nothing of the skipped steps plays on.
class IPlaybackSound {
 public:
  virtual ~IPlaybackSound() = default;
  virtual void SetMuted(bool muted) = 0;
  virtual void StopSeAndVoices() = 0;
};

class Player : public ReplayBase {
 public:
  static constexpr int kMinSpeedIndex = -2;
  static constexpr int kMaxSpeedIndex = 4;
  static constexpr u32 kFadeInFrames = 15;
  // A minute at normal speed: more than a round's opening and its end take.
  static constexpr u32 kRoundOverrunSteps = 3600;

  Player();
  ~Player() override;

  // Reads the save-data utility's replay record buffer (after a slot read or a staged download).
  bool LoadLoadedReplay(std::string* error);
  // Checks a native image and sets the match up from it; false with a message when refused.
  bool ReadHeader(const u8* image, std::size_t size, std::string* error);
  // Gives the match manager the replay's sets won and wins per set (ReadHeader does it when a
  // manager exists; call again once the manager is made).
  void ApplyToManager();
  bool IsLoaded() const { return loaded_; }
  const u8* GetImage() const { return loaded_ ? image_.data() : nullptr; }
  u16 GetRoundCount() const { return loaded_ ? Get16(image_.data() + Hdr::kRoundCount) : 0; }
  u32 GetRoundIndex() const { return roundIndex_; }
  bool HasMoreRounds() const { return roundIndex_ < GetRoundCount(); }
  // Rounds begun so far (a seek begins its round again): views rebuild their round data on a change.
  u32 GetRoundStarts() const { return roundStarts_; }
  // The replay was cut short when it was recorded (see the rules above).
  bool IsCut() const { return cut_; }

  void StartPlayback();
  void BeginRound();
  void EndRound();
  u32 GetRoundSeed() const;
  // Logic steps of the current round as recorded (the length of player 0's stream).
  u32 GetRoundStepCount() const;
  u8 ReadOperation(u8 player);
  bool AreAllStreamsFinished() const;
  void CheckRetireStep(u32 step);

  // Timeline events of the current round.
  u32 GetMoveCount() const;
  bool GetMove(u32 n, u32 previousFrame, ReplayEvent* out) const;
  u32 GetMovePlayer(u32 n) const;
  bool HasRoundEvents() const;

  void RequestSeek(u32 targetFrame, u32 exactSteps);
  bool IsSeeking() const { return seekState_ != 0; }
  bool IsSeekPending() const { return seekPending_; }
  // Playback speed: index -2..4 gives 0.5, 0.75, 1, 1.5, 2, 2.5, 3 times; paused gives 0.
  void ChangeSpeed(int delta);
  void TogglePause();
  bool IsPaused() const { return paused_; }
  int GetSpeedIndex() const { return speedIndex_; }
  float GetPlaybackSpeed() const;
  int GetSpeedDisplayIndex() const { return paused_ ? -1 : speedIndex_ + 2; }

  // The controls work only while no pause menu is shown, the match is playing and no seek runs.
  // With the battle history hidden, the history control stops playback and shows it; otherwise
  // faster/slower step the speed index and pause toggles the pause. With the history shown, the
  // close control hides it once the history asks to close, and playback resumes unless paused.
  void HandleControls(const PlaybackControls& controls, bool pauseMenuShown, bool historyAsksToClose);
  bool IsHistoryShown() const { return historyShown_; }
  // The end menus take the battle history down (the hold on the effects goes unless paused).
  void HideHistory();
  // The sound muted around seeks (null: none); it must outlive the player or be reset to null.
  void SetSound(IPlaybackSound* sound) { sound_ = sound; }
  // Once per displayed frame: the seek's progress. Without a loaded replay it asks once for the
  // previous scene instead.
  void Execute() override;
  bool IsReplayUnsavable() const override { return false; }
  // The loaded replay.
  bool StartSave(bool ask) override { return StartSaveOf(GetImage(), ask); }

  std::unique_ptr<Input::IActionInput> WrapInput(int player, std::unique_ptr<Input::IActionInput> input) override;
  void AfterStep(u32 step) override;
  // Each control step of a player's falling shape runs on the player's next recorded byte in
  // place of the actions read.
  void OnControlStep(int player, u16* ops) override;

 private:
  const u8* RoundHeader() const;
  const u8* EventTop() const;  // one past the current round's count word
  void ApplySpeed();
  void MuteForSeek(bool mute);
  void HoldEffects(bool hold);
  void MarkCut();

  std::vector<u8> image_;
  bool loaded_ = false;
  bool cut_ = false;
  bool started_ = false;
  bool roundCurrent_ = false;
  u32 roundIndex_ = 0;
  u32 roundStarts_ = 0;
  u32 eventAreaEnd_ = 0;  // body offset where the current round's event area ends
  StreamReader streams_[4];
  u32 finishedMask_ = 0;
  u32 finishedCount_ = 0;
  u32 retireStep_ = 0;
  u32 roundSteps_ = 0;  // game steps since a player last took a recorded byte
  u32 seekTarget_ = 0;
  u32 seekExact_ = 0;
  u32 seekState_ = 0;  // 0 none, 1 fast-forwarding, 2 fading in
  bool seekPlayed_ = false;  // the round begun for the seek has started playing
  u32 fadeFrames_ = 0;
  bool seekPending_ = false;
  bool paused_ = false;
  bool historyShown_ = false;
  int speedIndex_ = 0;
  IPlaybackSound* sound_ = nullptr;
  bool muted_ = false;
  bool leaving_ = false;  // no replay: the previous scene has been asked for
  // While paused or showing the battle history: the update pass of the effect layer stands.
  gumo::TaskManager::Pause* pauseTask_ = nullptr;
  // The store as it was before playback, put back at destruction.
  PlayerSettingRecord savedPlayers_[4] = {};
  Gumo2ModeSetting savedClassic_ = {};
  FeverModeSetting savedFever_ = {};
  u8 savedSeats_[8] = {};
  i32 savedChallengeKind_ = -1;
  bool saved_ = false;
};

Player* GetReplayPlayer();

// Whether playback plays a replay of the game type (not 2, 5 or 6; see the rules above). The
// game never records those, so only a replay from outside can name them.
bool IsPlayableGameType(u8 gameType);

// The one table of the screens that start a playback (the viewing menu's replay page, the
// station's browser and posting screen): from a replay header (byte 5 the game type, 6 the rule,
// 7 the player count) the game setting gets the rule, the player count, play kind 3, the
// list flag (the playback ends with the menu of a listed replay) and the own-replay flag (the
// local player's name comes from the replay). Answers the playback scene: 15 below three
// players, else 26. A game type that playback refuses writes nothing and answers 31 (no scene):
// the screen says the replay cannot be played.
u32 WriteReplayPlaybackSetting(const u8* header, u8 listFlag, u8 ownFlag);

}  // namespace Gumo::Replay
