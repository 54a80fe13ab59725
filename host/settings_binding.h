// The settings file (config.ini) as the source of the host's, the input's and the audio
// manager's settings: conversions between the file's records and what each of them reads, and
// the SettingsPort the frame loop uses. Every read goes to the settings records (loaded on first
// use); every write saves the file.
#pragma once
#include "src/system/config/config.h"
#include "host/ports.h"
#include "src/system/input/input_pf.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::host {

GraphicsConfig GraphicsFromConfig(const config::GraphicsConfig& in);
// Keeps the fields the host does not know (the output description) from base.
config::GraphicsConfig GraphicsToConfig(const GraphicsConfig& in, const config::GraphicsConfig& base);
Input::InputSettings InputSettingsFromConfig(const config::InputConfig& in);
AudioSettings AudioSettingsFromConfig(const config::AudioConfig& in);

// The graphics settings of the frame loop, kept in config.ini.
class ConfigSettings final : public SettingsPort {
public:
    GraphicsConfig GetGraphicsConfig() override;
    void SetGraphicsConfig(const GraphicsConfig& config) override;
};

// Points the input and the audio manager at the settings file (before they are created).
void BindSettingsSources();

}  // namespace gumo::host
