// The match's sound sink bound to the audio manager: what the match plays (effects, character
// voices, its music channels) goes to the audio manager's channels.
#pragma once
#include "src/game/match/feedback.h"

namespace gumo::host {

class AudioManagerMatchAudio final : public Gumo::IMatchAudio {
public:
    Gumo::u32 PlaySe(Gumo::u32 id) override;
    void PlayCharacterVoice(Gumo::u32 channel, Gumo::u32 character, Gumo::u32 voice, bool alternate) override;
    bool IsVoicePlaying(Gumo::u32 channel) const override;
    void FadeBgmVolume(Gumo::u32 channel, Gumo::u32 volume, Gumo::u32 frames) override;
    void PauseBgm(Gumo::u32 channel, bool pause) override;
    void StartBgm(Gumo::u32 channel) override;
    void StopBgm(Gumo::u32 channel, bool fade) override;
};

// Installs the sink (SetMatchAudio) for the life of the audio manager; Unbind removes it.
void BindMatchAudio();
void UnbindMatchAudio();

}  // namespace gumo::host
