#include "src/host/match_audio.h"

#include <climits>

#include "src/system/sound/audio_manager.h"

namespace gumo::host {
namespace {

AudioManagerMatchAudio g_sink;

// Channel and line numbers from the match fit the manager's int arguments; anything larger
// names no channel.
int ToIndex(Gumo::u32 v) { return v > static_cast<Gumo::u32>(INT_MAX) ? -1 : static_cast<int>(v); }

}  // namespace

Gumo::u32 AudioManagerMatchAudio::PlaySe(Gumo::u32 id) {
    if (id > static_cast<Gumo::u32>(INT32_MAX)) return kSoundFail;
    return ::gumo::PlaySe(static_cast<int32_t>(id));
}

void AudioManagerMatchAudio::PlayCharacterVoice(Gumo::u32 channel, Gumo::u32 character, Gumo::u32 voice,
                                                bool alternate) {
    ::gumo::PlayCharacterVoice(ToIndex(channel), ToIndex(character), ToIndex(voice), alternate);
}

bool AudioManagerMatchAudio::IsVoicePlaying(Gumo::u32 channel) const {
    return ::gumo::IsVoicePlaying(ToIndex(channel));
}

void AudioManagerMatchAudio::FadeBgmVolume(Gumo::u32 channel, Gumo::u32 volume, Gumo::u32 frames) {
    ::gumo::FadeBgmVolume(ToIndex(channel), volume, frames);
}

void AudioManagerMatchAudio::PauseBgm(Gumo::u32 channel, bool pause) { ::gumo::PauseBgm(ToIndex(channel), pause); }

void AudioManagerMatchAudio::StartBgm(Gumo::u32 channel) { ::gumo::StartBgm(ToIndex(channel)); }

void AudioManagerMatchAudio::StopBgm(Gumo::u32 channel, bool fade) { ::gumo::StopBgm(ToIndex(channel), fade); }

void BindMatchAudio() { Gumo::SetMatchAudio(&g_sink); }

void UnbindMatchAudio() {
    if (Gumo::GetMatchAudio() == &g_sink) Gumo::SetMatchAudio(nullptr);
}

}  // namespace gumo::host
