// The match's sound sink bound to the audio manager: what the match plays (effects, character
// voices, its music channels) goes to the audio manager's channels. The match scene root
// installs it (SetMatchAudio) for its life.
#pragma once
#include "src/game/match/feedback.h"

namespace Gumo::P2P {

class AudioManagerMatchAudio final : public IMatchAudio {
 public:
  u32 PlaySe(u32 id) override;
  void PlayCharacterVoice(u32 channel, u32 character, u32 voice, bool alternate) override;
  bool IsVoicePlaying(u32 channel) const override;
  void FadeBgmVolume(u32 channel, u32 volume, u32 frames) override;
  void PauseBgm(u32 channel, bool pause) override;
  void StartBgm(u32 channel) override;
  void StopBgm(u32 channel, bool fade) override;
};

}  // namespace Gumo::P2P
