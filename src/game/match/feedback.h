// In-match feedback: the match sound table, character voices (also repeated on a timer) and the
// five background-music channels of a match.
//
// Rules of this system:
// - Sounds go to an IMatchAudio sink (the audio manager in the game, a recorder in tests, nothing
//   when none is set). The state here is process-wide and main-thread only.
// - Channel 0 is the stage music, 1-4 its variants; channel n has cue base 1000 * (n + 1).
#pragma once
#include "src/game/rules/player/rule_block.h"

namespace Gumo {

class IMatchAudio {
 public:
  virtual ~IMatchAudio() = default;
  virtual u32 PlaySe(u32 id) = 0;  // play handle
  virtual void PlayCharacterVoice(u32 channel, u32 character, u32 voice, bool alternate) = 0;
  virtual bool IsVoicePlaying(u32 channel) const = 0;
  virtual void FadeBgmVolume(u32 channel, u32 volume, u32 frames) = 0;
  virtual void PauseBgm(u32 channel, bool pause) = 0;
  virtual void StartBgm(u32 channel) = 0;
  virtual void StopBgm(u32 channel, bool fade) = 0;
};

void SetMatchAudio(IMatchAudio* audio);
IMatchAudio* GetMatchAudio();

constexpr int kMatchSoundKinds = 75;
u16 GetMatchSoundId(int kind);  // 65535 = none
bool IsMatchSoundEnabled();
u32 PlayPlayerSe(u32 player, u32 kind, u32 value = 0);  // ~0 when nothing plays
i32 PlayMatchSe(u32 kind, u32 value = 0);               // -1 when nothing plays
void PlayPlayerVoice(u32 player, u32 voice, u32 value, bool cancelDelayed);
void RegisterDelayedVoice(u32 player, u32 voice, u32 repeats, u32 interval);
void CancelPendingVoice(u32 player);
bool IsPlayerVoiceBusy(u32 player);
// A voice registered on the frame timer that is still due (the audio device is not asked, so the
// answer is the same on every machine).
bool IsPlayerVoicePending(u32 player);

void ResumeBgmChannel(u32 channel, u32 frames);
void FadeOutAndPauseBgm(u32 channel, u32 frames);
void RestartBgmChannel(u32 channel, u32 frames);
void SetBgmChannelPaused(u32 channel, bool pause);
bool IsBgmChannelPaused(u32 channel);
void StopBgmChannel(u32 channel, bool fade);
u32 GetBgmChannelCueBase(u32 channel);
void UpdateMatchFeedback();
// Clears the process-wide state (a new match scene, tests).
void ResetMatchFeedback();

}  // namespace Gumo
