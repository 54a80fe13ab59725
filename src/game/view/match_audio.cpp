/*
 * Passes the match's sound requests on to the audio manager, whose functions take signed indexes.
 * ToIndex converts channels, characters and voices, and turns a number that does not fit into -1;
 * volumes and frame counts go through as they are.
 */
#include "src/game/view/match_audio.h"

#include <climits>

#include "src/system/sound/audio_manager.h"

namespace Gumo::P2P {
namespace {

// Channel and line numbers from the match fit the manager's int arguments; anything larger
// names no channel.
int ToIndex(u32 v) { return v > static_cast<u32>(INT_MAX) ? -1 : static_cast<int>(v); }

}  // namespace

// An id above the signed range is refused here, because the cast would make it negative.
u32 AudioManagerMatchAudio::PlaySe(u32 id) {
  if (id > static_cast<u32>(INT32_MAX)) return gumo::kSoundFail;
  return gumo::PlaySe(static_cast<int32_t>(id));
}

void AudioManagerMatchAudio::PlayCharacterVoice(u32 channel, u32 character, u32 voice, bool alternate) {
  gumo::PlayCharacterVoice(ToIndex(channel), ToIndex(character), ToIndex(voice), alternate);
}

bool AudioManagerMatchAudio::IsVoicePlaying(u32 channel) const { return gumo::IsVoicePlaying(ToIndex(channel)); }

void AudioManagerMatchAudio::FadeBgmVolume(u32 channel, u32 volume, u32 frames) {
  gumo::FadeBgmVolume(ToIndex(channel), volume, frames);
}

void AudioManagerMatchAudio::PauseBgm(u32 channel, bool pause) { gumo::PauseBgm(ToIndex(channel), pause); }

void AudioManagerMatchAudio::StartBgm(u32 channel) { gumo::StartBgm(ToIndex(channel)); }

void AudioManagerMatchAudio::StopBgm(u32 channel, bool fade) { gumo::StopBgm(ToIndex(channel), fade); }

}  // namespace Gumo::P2P
