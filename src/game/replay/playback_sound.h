// The sound of a replay playback over the audio manager: a seek's fast-forward runs with the
// master volume down (the replay mute reason) and voice requests ignored; its end stops every
// sound effect and voice at once.
#pragma once
#include "src/game/replay/replay_player.h"

namespace Gumo::Replay {

class AudioPlaybackSound final : public IPlaybackSound {
 public:
  void SetMuted(bool muted) override;
  void StopSeAndVoices() override;
};

}  // namespace Gumo::Replay
