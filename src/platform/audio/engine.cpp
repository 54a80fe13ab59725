/*
 * Connects the mixer to an SDL output device. Create starts the audio subsystem, opens the device,
 * builds a mixer at the rate obtained and only then lets the callback run; from there SDL's audio
 * thread pulls blocks through Callback while other threads steer voices through the mixer.
 */
#include "src/platform/audio/engine.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "src/platform/common/log.h"

namespace gumo::audio {
namespace {

// SDL counts subsystem starts, so each success here needs one matching SDL_QuitSubSystem.
bool InitAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Error("audio: cannot start the audio driver: %s", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace

Engine::~Engine() {
  // Closing the device ends the callback before mixer_, which it reads, is destroyed with the
  // members.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<Engine> Engine::CreateWithoutDevice(uint32_t rate) {
  std::unique_ptr<Engine> e(new Engine());
  e->mixer_ = std::make_unique<Mixer>(rate);
  return e;
}

std::vector<OutputDeviceInfo> Engine::ListOutputDevices(size_t limit) {
  std::vector<OutputDeviceInfo> list;
  if (!InitAudio()) return list;
  int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n && list.size() < limit; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    if (name == nullptr) continue;
    // The index follows the driver's numbering, not the list position, so a skipped nameless
    // device leaves a gap: entries may run 1, 3.
    list.push_back({name, name, i + 1});
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return list;
}

std::unique_ptr<Engine> Engine::Create(int deviceIndex) {
  std::unique_ptr<Engine> e(new Engine());
  if (!InitAudio()) return nullptr;
  // Set as soon as the start succeeds, so that the early returns below release the subsystem
  // through the destructor.
  e->audioInit_ = true;
  const char* name = nullptr;
  if (deviceIndex > 0) {
    name = SDL_GetAudioDeviceName(deviceIndex - 1, 0);
    if (name == nullptr) {
      log::Error("audio: no output device %d", deviceIndex);
      return nullptr;
    }
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Engine::Callback;
  want.userdata = e.get();
  SDL_AudioSpec have{};
  // Only the rate may differ from the request; SDL converts format and channel count, which lets
  // Callback assume stereo floats.
  e->device_ = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (e->device_ == 0) {
    log::Error("audio: cannot open output device %s: %s", name ? name : "(default)",
               SDL_GetError());
    return nullptr;
  }
  e->mixer_ = std::make_unique<Mixer>(uint32_t(have.freq));
  log::Info("audio: output on %s (%s) at %d Hz", name ? name : "the default device",
            SDL_GetCurrentAudioDriver(), have.freq);
  // SDL opens devices paused, so the mixer is in place before this starts the callback.
  SDL_PauseAudioDevice(e->device_, 0);
  return e;
}

void Engine::PauseDevice(bool pause) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, pause ? 1 : 0);
}

void Engine::Callback(void* user, uint8_t* stream, int len) {
  auto* e = static_cast<Engine*>(user);
  float* out = reinterpret_cast<float*>(stream);
  uint32_t frames = uint32_t(len) / (2 * sizeof(float));
  if (e->mixer_ == nullptr) {
    std::memset(stream, 0, size_t(len));
    return;
  }
  e->mixer_->Mix(out, frames);
  for (uint32_t i = 0; i < frames * 2; ++i) {
    float v = out[i];
    out[i] = std::isfinite(v) ? (v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v)) : 0.0f;
  }
}

}  // namespace gumo::audio
