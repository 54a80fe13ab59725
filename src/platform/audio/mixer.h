// Software mixer of source voices.
//
// Rules:
// - A voice plays one wave format (PCM 8-bit unsigned, PCM 16-bit signed, IEEE float 32-bit;
//   1 or 2 channels, a third and further channels are dropped) and is resampled to the mixer's
//   rate by linear interpolation.
// - Buffers are queued on a voice and played in order. A buffer may carry a loop region
//   [loopBegin, loopBegin + loopLength) in frames that repeats loopCount times
//   (kLoopInfinite = for ever) before the rest of the buffer plays; a loop length of 0 loops to
//   the end of the buffer. A buffer is dequeued when its last frame has been mixed.
// - Stop keeps the play position; Start resumes from it. Destroy drops the voice and its queue.
// - The output is interleaved stereo f32 at the mixer's rate, the plain sum of every running
//   voice times its volume times the master volume (no clipping here).
// - Every operation is thread-safe: the device's callback thread calls Mix, the game thread the
//   rest. Operations on an unknown or destroyed voice id do nothing and report failure.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "src/platform/audio/wave_format.h"

namespace gumo::audio {

using VoiceId = uint32_t;
inline constexpr VoiceId kNoVoice = 0;
inline constexpr uint32_t kLoopInfinite = 255;
inline constexpr uint32_t kMaxQueuedBuffers = 64;

struct VoiceBuffer {
  std::shared_ptr<const void> owner;  // keeps the bytes alive while queued (may be null)
  const uint8_t* data = nullptr;
  uint32_t bytes = 0;
  uint32_t loopBegin = 0;   // frames
  uint32_t loopLength = 0;  // frames; 0 = to the end of the buffer
  uint32_t loopCount = 0;   // 0 = no loop, kLoopInfinite = for ever
};

class Mixer {
 public:
  explicit Mixer(uint32_t outputRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  uint32_t OutputRate() const { return rate_; }

  // A new stopped voice for the format; kNoVoice for a format the mixer cannot play.
  VoiceId CreateVoice(const WaveFormat& format);
  // Queues a buffer; false for a bad voice, a partial frame, a loop region outside the buffer
  // or a full queue.
  bool SubmitBuffer(VoiceId voice, const VoiceBuffer& buffer);
  bool Start(VoiceId voice);
  bool Stop(VoiceId voice);
  bool SetVolume(VoiceId voice, float volume);
  float GetVolume(VoiceId voice) const;  // 0 for an unknown voice
  uint32_t BuffersQueued(VoiceId voice) const;
  bool IsRunning(VoiceId voice) const;
  void DestroyVoice(VoiceId voice);
  size_t VoiceCount() const;

  void SetMasterVolume(float volume);
  float MasterVolume() const;

  // Writes frames x 2 floats.
  void Mix(float* out, uint32_t frames);

 private:
  struct Voice;
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;

  uint32_t rate_;
  float master_ = 1.0f;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
  uint32_t nextGeneration_ = 1;
};

}  // namespace gumo::audio
