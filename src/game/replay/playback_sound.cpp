/*
 * Forwards both requests straight to the audio manager and keeps no state, so callers must pair
 * mute and unmute.
 */
#include "src/game/replay/playback_sound.h"

#include "src/system/sound/audio_manager.h"

namespace Gumo::Replay {

void AudioPlaybackSound::SetMuted(bool muted) {
  gumo::SetAudioMutedForReplay(muted);
  gumo::SetVoicesMuted(muted);
}

void AudioPlaybackSound::StopSeAndVoices() {
  gumo::StopAllSe(false);
  gumo::StopAllVoices(false);
}

}  // namespace Gumo::Replay
