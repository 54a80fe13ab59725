/*
 * Translates between the settings records of the config module and the structures that the frame
 * loop, the input and the audio manager read. Reads fetch a fresh record and convert it, so
 * nothing is cached here. A graphics write first reads the stored record and lays the host's
 * fields over it, which keeps the rest intact.
 */
#include "host/settings_binding.h"

#include <cstring>

#include "src/system/input/input.h"

namespace gumo::host {

GraphicsConfig GraphicsFromConfig(const config::GraphicsConfig& in) {
    GraphicsConfig out;
    out.x = in.X;
    out.y = in.Y;
    out.width = in.Width;
    out.height = in.Height;
    out.fullScreen = in.FullScreen != 0;
    out.borderless = in.Borderless != 0;
    out.fullScreenWidth = in.FullScreenWidth;
    out.fullScreenHeight = in.FullScreenHeight;
    out.vsync = in.VSync != 0;
    return out;
}

// Flags are normalised: a stored 2 reads as true and is written back as 1.
config::GraphicsConfig GraphicsToConfig(const GraphicsConfig& in, const config::GraphicsConfig& base) {
    config::GraphicsConfig out = base;
    out.X = in.x;
    out.Y = in.y;
    out.Width = in.width;
    out.Height = in.height;
    out.FullScreen = in.fullScreen ? 1 : 0;
    out.Borderless = in.borderless ? 1 : 0;
    out.FullScreenWidth = in.fullScreenWidth;
    out.FullScreenHeight = in.fullScreenHeight;
    out.VSync = in.vsync ? 1 : 0;
    return out;
}

Input::InputSettings InputSettingsFromConfig(const config::InputConfig& in) {
    // The keys are copied as raw bytes below, so a size mismatch or a differing action count must
    // stop the build.
    static_assert(sizeof(Input::InputSettings{}.keys) == sizeof(config::InputConfig{}.Keys));
    static_assert(static_cast<int>(Input::kActionCount) == static_cast<int>(config::kActionCount));
    Input::InputSettings out;
    out.mode = in.Mode;
    std::memcpy(out.keys, in.Keys, sizeof out.keys);
    for (int i = 0; i < 4; ++i) out.devices[i] = in.D[i];
    out.sensitivity = in.Sensitivity;
    out.wheel = in.Wheel;
    out.hold = in.Hold;
    return out;
}

AudioSettings AudioSettingsFromConfig(const config::AudioConfig& in) {
    AudioSettings out;
    out.deviceId = in.DeviceID;
    out.description = in.Description;
    out.bgmVolume = in.BGMVolume;
    out.sfxVolume = in.SFXVolume;
    out.voVolume = in.VOVolume;
    out.jpAudio = in.JPAudio != 0;
    return out;
}

GraphicsConfig ConfigSettings::GetGraphicsConfig() {
    config::GraphicsConfig c;
    config::GetGraphicsConfig(&c);
    return GraphicsFromConfig(c);
}

// The current record is read first to serve as the base; starting from an empty one would lose the
// output description.
void ConfigSettings::SetGraphicsConfig(const GraphicsConfig& config) {
    config::GraphicsConfig c;
    config::GetGraphicsConfig(&c);
    config::SetGraphicsConfig(GraphicsToConfig(config, c));
}

// The sources capture nothing and read the record anew at each call, so a later request sees
// changed settings.
void BindSettingsSources() {
    SetInputSettingsSource([] {
        config::InputConfig c;
        config::GetInputConfig(&c);
        return InputSettingsFromConfig(c);
    });
    SetAudioSettingsSource([] {
        config::AudioConfig c;
        config::GetAudioConfig(&c);
        return AudioSettingsFromConfig(c);
    });
}

}  // namespace gumo::host
