// Cost of mixing one 60 fps frame (800 output frames at 48 kHz) with all 26 channels of the
// audio manager playing: 6 looped music voices (stereo 16-bit, 44.1 kHz), 16 effects (mono
// 16-bit, 22.05 kHz) and 4 voices (mono 8-bit, 11.025 kHz), every one resampled.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "src/platform/audio/mixer.h"

namespace {

using namespace gumo::audio;

std::vector<uint8_t> Samples(uint32_t frames, uint32_t channels, uint32_t bytesPerSample) {
  std::vector<uint8_t> b(size_t(frames) * channels * bytesPerSample);
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
  return b;
}

void BM_MixFrame26Channels(benchmark::State& state) {
  Mixer mixer(48000);
  std::vector<std::vector<uint8_t>> data;
  data.reserve(26);
  auto add = [&](WaveFormat f, uint32_t frames) {
    data.push_back(Samples(frames, f.channels, f.bitsPerSample / 8));
    VoiceId v = mixer.CreateVoice(f);
    VoiceBuffer b;
    b.data = data.back().data();
    b.bytes = uint32_t(data.back().size());
    b.loopCount = kLoopInfinite;  // keep every voice busy for the whole run
    mixer.SubmitBuffer(v, b);
    mixer.SetVolume(v, 0.5f);
    mixer.Start(v);
  };
  for (int i = 0; i < 6; ++i) add({kWaveTagPcm, 2, 44100, 0, 0, 16}, 44100);
  for (int i = 0; i < 16; ++i) add({kWaveTagPcm, 1, 22050, 0, 0, 16}, 4410);
  for (int i = 0; i < 4; ++i) add({kWaveTagPcm, 1, 11025, 0, 0, 8}, 2205);
  std::vector<float> out(800 * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), 800);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = double(mixer.VoiceCount());
}
BENCHMARK(BM_MixFrame26Channels);

}  // namespace
