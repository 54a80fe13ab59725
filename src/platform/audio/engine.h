// Audio output: a mixer (mixer.h) played through an SDL audio device.
//
// Rules:
// - Device index 0 is the system's default output, 1..n the devices of ListOutputDevices.
// - The device asks for stereo f32 at 48 kHz and accepts the rate the driver offers; the mixer
//   runs at the device's rate. Output is clamped to [-1, 1] (non-finite samples become 0).
// - An engine made by CreateWithoutDevice has no device; the caller pulls samples with
//   mixer().Mix (tests, benchmarks, tools).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/audio/mixer.h"

namespace gumo::audio {

struct OutputDeviceInfo {
  std::string id;           // the driver's device name
  std::string displayName;  // the same on this platform
  int index = 0;            // 1-based, as Engine::Create takes it
};

class Engine {
 public:
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Opens the output device; null (and an error in the log) when it cannot be opened.
  static std::unique_ptr<Engine> Create(int deviceIndex);
  static std::unique_ptr<Engine> CreateWithoutDevice(uint32_t rate);

  // Output devices of the current audio driver (at most `limit`).
  static std::vector<OutputDeviceInfo> ListOutputDevices(size_t limit);

  Mixer& mixer() { return *mixer_; }
  bool HasDevice() const { return device_ != 0; }
  // Stops or resumes the device's callback (the mixer keeps its state).
  void PauseDevice(bool pause);

 private:
  Engine() = default;
  static void Callback(void* user, uint8_t* stream, int len);

  std::unique_ptr<Mixer> mixer_;
  uint32_t device_ = 0;
  bool audioInit_ = false;
};

}  // namespace gumo::audio
