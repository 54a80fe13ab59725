/*
 * Mixes queued sample buffers from many voices into one stereo float stream. SubmitBuffer checks a
 * buffer once and turns its loop region into frame bounds, which the playback code then trusts.
 * Mix walks each running voice frame by frame: it reads, interpolates, adds to the output,
 * advances a fixed-point position and calls Settle to resolve loop ends and finished buffers. One
 * mutex guards the voices and the master volume, and Mix holds it for the whole block.
 */
#include "src/platform/audio/mixer.h"

#include <cstring>
#include <deque>

namespace gumo::audio {
// The mixer's own helpers, named (not in an unnamed namespace): Mixer::Voice, which has linkage,
// holds them, and a unity batch of several files would warn of that.
namespace mixer {

enum class SampleKind : uint8_t { U8, S16, F32 };

struct Queued {
  VoiceBuffer buf;
  uint32_t frames = 0;
  uint32_t loopBegin = 0;
  uint32_t loopEnd = 0;
  uint32_t loopCount = 0;
};

// The low 8 bits of a voice id hold the slot number plus one and the upper 24 a generation.
// kMaxVoices is thus both the voice limit and the mask that extracts the slot.
constexpr uint32_t kSlotBits = 8;  // up to 255 voices at once
constexpr uint32_t kMaxVoices = (1u << kSlotBits) - 1;

}  // namespace mixer

struct Mixer::Voice {
  VoiceId id = kNoVoice;
  mixer::SampleKind kind = mixer::SampleKind::S16;
  uint32_t channels = 1;
  uint32_t frameBytes = 2;
  uint64_t step = 1ull << 32;  // source frames per output frame, 32.32 fixed point
  bool running = false;
  float volume = 1.0f;
  std::deque<mixer::Queued> queue;
  uint32_t pos = 0;    // frame in the front buffer
  uint64_t frac = 0;   // fraction of a frame, 32 bits
  uint32_t loopsDone = 0;

  // Scales integers to [-1, 1): an 8-bit 0 gives -1, 128 gives 0. Wider samples are copied with
  // memcpy because the data need not be aligned. A mono sample goes to both sides.
  void Read(const mixer::Queued& q, uint32_t frame, float& l, float& r) const {
    const uint8_t* p = q.buf.data + size_t(frame) * frameBytes;
    switch (kind) {
      case mixer::SampleKind::U8:
        l = (float(p[0]) - 128.0f) / 128.0f;
        r = channels > 1 ? (float(p[1]) - 128.0f) / 128.0f : l;
        break;
      case mixer::SampleKind::S16: {
        int16_t s[2];
        std::memcpy(&s[0], p, 2);
        if (channels > 1) std::memcpy(&s[1], p + 2, 2); else s[1] = s[0];
        l = float(s[0]) / 32768.0f;
        r = float(s[1]) / 32768.0f;
        break;
      }
      case mixer::SampleKind::F32: {
        float s[2];
        std::memcpy(&s[0], p, 4);
        if (channels > 1) std::memcpy(&s[1], p + 4, 4); else s[1] = s[0];
        l = s[0];
        r = s[1];
        break;
      }
    }
  }

  // loopCount counts the jumps back, so a count of 2 plays the region three times.
  bool LoopActive(const mixer::Queued& q) const {
    return q.loopCount != 0 && (q.loopCount == kLoopInfinite || loopsDone < q.loopCount);
  }

  // Moves the position past loop ends and finished buffers.
  void Settle() {
    // Repeats because one step may cross several short loops or buffers. Subtracting the length
    // instead of resetting keeps the overshoot: with a loop of 100 to 200, position 203 becomes
    // 103. Afterwards either the queue is empty or pos lies inside the front buffer. An infinite
    // loop never leaves the front, so buffers behind it wait.
    while (!queue.empty()) {
      const mixer::Queued& q = queue.front();
      if (LoopActive(q) && pos >= q.loopEnd) {
        pos -= q.loopEnd - q.loopBegin;
        if (q.loopCount != kLoopInfinite) ++loopsDone;
        continue;
      }
      if (pos >= q.frames) {
        pos -= q.frames;
        queue.pop_front();
        loopsDone = 0;
        continue;
      }
      break;
    }
    // A voice that ran dry drops its leftover position, so the next buffer submitted starts at its
    // first frame.
    if (queue.empty()) {
      pos = 0;
      frac = 0;
    }
  }

  // The frame after the current one, for interpolation.
  void ReadNext(float& l, float& r) const {
    // Follows the order of playback, not of memory: the last frame of an active loop blends into
    // loopBegin, and the last frame of a buffer into the next buffer. With nothing queued behind,
    // the frame is repeated. Needs a non-empty queue.
    const mixer::Queued& q = queue.front();
    uint32_t next = pos + 1;
    if (LoopActive(q) && next == q.loopEnd) {
      Read(q, q.loopBegin, l, r);
    } else if (next < q.frames) {
      Read(q, next, l, r);
    } else if (queue.size() > 1 && queue[1].frames > 0) {
      Read(queue[1], 0, l, r);
    } else {
      Read(q, pos, l, r);
    }
  }
};

Mixer::Mixer(uint32_t outputRate) : rate_(outputRate == 0 ? 48000 : outputRate) {}
Mixer::~Mixer() = default;

// Takes no lock itself; callers hold mutex_. Id 0x302 means slot 2, generation 3. Comparing the
// whole id rejects a stale one whose slot now belongs to a newer voice.
Mixer::Voice* Mixer::Find(VoiceId id) {
  uint32_t slot = id & mixer::kMaxVoices;
  if (id == kNoVoice || slot == 0 || slot > voices_.size()) return nullptr;
  Voice* v = voices_[slot - 1].get();
  return v != nullptr && v->id == id ? v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
  return const_cast<Mixer*>(this)->Find(id);
}

VoiceId Mixer::CreateVoice(const WaveFormat& f) {
  mixer::SampleKind kind;
  if (f.tag == kWaveTagPcm && f.bitsPerSample == 8) kind = mixer::SampleKind::U8;
  else if (f.tag == kWaveTagPcm && f.bitsPerSample == 16) kind = mixer::SampleKind::S16;
  else if (f.tag == kWaveTagFloat && f.bitsPerSample == 32) kind = mixer::SampleKind::F32;
  else return kNoVoice;
  if (f.channels == 0 || f.sampleRate == 0 || f.sampleRate > 384000) return kNoVoice;
  uint32_t frameBytes = uint32_t(f.channels) * (f.bitsPerSample / 8u);
  if (f.blockAlign != 0 && f.blockAlign != frameBytes) return kNoVoice;

  auto v = std::make_unique<Voice>();
  v->kind = kind;
  v->channels = f.channels;
  v->frameBytes = frameBytes;
  // For a 24000 Hz source at a 48000 Hz output this is 0x80000000, half a source frame per output
  // frame.
  v->step = (uint64_t(f.sampleRate) << 32) / rate_;

  std::lock_guard lock(mutex_);
  size_t slot = 0;
  while (slot < voices_.size() && voices_[slot]) ++slot;
  if (slot == voices_.size()) {
    if (voices_.size() >= mixer::kMaxVoices) return kNoVoice;
    voices_.emplace_back();
  }
  // The generation restarts at 1 after 24 bits, so it always fits above the slot bits.
  uint32_t gen = nextGeneration_++;
  if (nextGeneration_ >= (1u << (32 - mixer::kSlotBits))) nextGeneration_ = 1;
  v->id = (gen << mixer::kSlotBits) | uint32_t(slot + 1);
  VoiceId id = v->id;
  voices_[slot] = std::move(v);
  return id;
}

bool Mixer::SubmitBuffer(VoiceId id, const VoiceBuffer& b) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(id);
  if (v == nullptr || b.data == nullptr || b.bytes == 0) return false;
  // A 16-bit stereo frame takes 4 bytes, so 4098 bytes are refused.
  if (b.bytes % v->frameBytes != 0 || v->queue.size() >= kMaxQueuedBuffers) return false;
  mixer::Queued q;
  q.buf = b;
  q.frames = b.bytes / v->frameBytes;
  if (b.loopCount != 0) {
    // Summed in 64 bits so that a huge loopLength cannot wrap. For 1000 frames, begin 400 and
    // length 0 give the end 1000, which is exclusive. The checks below also guarantee a non-empty
    // region, without which Settle would never finish.
    uint64_t end = b.loopLength == 0 ? q.frames : uint64_t(b.loopBegin) + b.loopLength;
    if (b.loopBegin >= q.frames || end > q.frames || end <= b.loopBegin) return false;
    if (b.loopCount > kLoopInfinite) return false;
    q.loopBegin = b.loopBegin;
    q.loopEnd = uint32_t(end);
    q.loopCount = b.loopCount;
  }
  v->queue.push_back(std::move(q));
  return true;
}

// An empty queue is accepted: the voice stays running in silence and plays a buffer as soon as one
// is submitted.
bool Mixer::Start(VoiceId id) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(id);
  if (v == nullptr) return false;
  v->running = true;
  return true;
}

bool Mixer::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(id);
  if (v == nullptr) return false;
  v->running = false;
  return true;
}

bool Mixer::SetVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(id);
  if (v == nullptr) return false;
  v->volume = volume;
  return true;
}

float Mixer::GetVolume(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  return v == nullptr ? 0.0f : v->volume;
}

uint32_t Mixer::BuffersQueued(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  return v == nullptr ? 0 : uint32_t(v->queue.size());
}

bool Mixer::IsRunning(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  return v != nullptr && v->running;
}

void Mixer::DestroyVoice(VoiceId id) {
  std::unique_ptr<Voice> dead;  // freed outside the lock
  std::lock_guard lock(mutex_);
  Voice* v = Find(id);
  if (v == nullptr) return;
  // Leaves an empty slot for CreateVoice to reuse; voices_ itself does not shrink. As dead is
  // declared before the lock, it is destroyed after the mutex is released.
  dead = std::move(voices_[(id & mixer::kMaxVoices) - 1]);
}

size_t Mixer::VoiceCount() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& v : voices_) n += v ? 1 : 0;
  return n;
}

void Mixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = volume;
}

float Mixer::MasterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

void Mixer::Mix(float* out, uint32_t frames) {
  std::memset(out, 0, sizeof(float) * 2 * frames);
  std::lock_guard lock(mutex_);
  for (auto& slot : voices_) {
    Voice* v = slot.get();
    if (v == nullptr || !v->running) continue;
    v->Settle();
    // Read once per block, so a volume change is heard from the next Mix call.
    const float gain = v->volume * master_;
    for (uint32_t i = 0; i < frames && !v->queue.empty(); ++i) {
      float l = 0, r = 0;
      v->Read(v->queue.front(), v->pos, l, r);
      // A whole-frame position needs no blending, so a source at the output rate passes through
      // unfiltered.
      if (v->frac != 0) {
        float nl = 0, nr = 0;
        v->ReadNext(nl, nr);
        const float t = float(double(v->frac) / 4294967296.0);
        l += (nl - l) * t;
        r += (nr - r) * t;
      }
      out[2 * i] += l * gain;
      out[2 * i + 1] += r * gain;
      // The upper 32 bits are whole frames to move, the lower ones the new fraction: 0.5 plus a
      // step of 0.75 moves one frame and leaves 0.25.
      const uint64_t adv = v->frac + v->step;
      v->pos += uint32_t(adv >> 32);
      v->frac = adv & 0xFFFFFFFFull;
      v->Settle();
    }
  }
}

}  // namespace gumo::audio
