/*
 * Drives the audio mixer with tiny hand-made sample arrays and compares its output with values
 * worked out by hand. A test creates voices from a wave format, queues buffers on them, starts
 * them and then pulls frames; time advances only through those pulls, so the results are the same
 * on each run. Expected values are 16-bit samples divided by 32768, and the queue count shows when
 * a voice has finished with a buffer. Later tests cover sample formats, rate conversion, refused
 * input and dead voice ids.
 */
#include "src/platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace gumo::audio {
namespace {

WaveFormat Pcm16(uint16_t channels, uint32_t rate = 48000) {
  // Block align is 2 bytes per channel and the byte rate is the rate times that: stereo at 48000
  // gives 4 and 192000.
  return {kWaveTagPcm, channels, rate, rate * 2u * channels, uint16_t(2 * channels), 16};
}

// The buffer points into v without copying it, so v must stay alive and unresized while that
// pointer is in use. Loop begin and length count frames, not bytes or single samples.
struct Samples {
  std::vector<int16_t> v;
  VoiceBuffer Buffer(uint32_t loopBegin = 0, uint32_t loopLength = 0, uint32_t loopCount = 0) const {
    VoiceBuffer b;
    b.data = reinterpret_cast<const uint8_t*>(v.data());
    b.bytes = uint32_t(v.size() * 2);
    b.loopBegin = loopBegin;
    b.loopLength = loopLength;
    b.loopCount = loopCount;
    return b;
  }
};

// Each call moves the started voices on by the given frames, so a second call continues where the
// first ended. It suits mono voices only, as it expects equal sides.
std::vector<float> MixLeft(Mixer& m, uint32_t frames) {
  std::vector<float> out(frames * 2);
  m.Mix(out.data(), frames);
  std::vector<float> left(frames);
  for (uint32_t i = 0; i < frames; ++i) {
    EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "mono must reach both sides equally, frame " << i;
    left[i] = out[2 * i];
  }
  return left;
}

TEST(Mixer, SumsVoicesWithVolumesSampleBySample) {
  Mixer m(48000);
  Samples a{{8192, 8192, -16384, 0}};
  Samples b{{4096, -4096, 4096, 16384}};
  VoiceId va = m.CreateVoice(Pcm16(1));
  VoiceId vb = m.CreateVoice(Pcm16(1));
  ASSERT_NE(va, kNoVoice);
  ASSERT_TRUE(m.SubmitBuffer(va, a.Buffer()));
  ASSERT_TRUE(m.SubmitBuffer(vb, b.Buffer()));
  m.SetVolume(vb, 0.5f);
  m.SetMasterVolume(0.5f);
  m.Start(va);
  m.Start(vb);
  std::vector<float> got = MixLeft(m, 6);
  // 8192 is 0.25, and 4096 at voice volume 0.5 is 0.0625; the master volume then halves the sum.
  // Frames 4 and 5 lie past both buffers and must be silent.
  const float expect[6] = {(0.25f + 0.0625f) * 0.5f, (0.25f - 0.0625f) * 0.5f,
                           (-0.5f + 0.0625f) * 0.5f, (0.0f + 0.25f) * 0.5f, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], expect[i]) << "frame " << i;
  EXPECT_EQ(m.BuffersQueued(va), 0u);
  EXPECT_EQ(m.BuffersQueued(vb), 0u);
}

TEST(Mixer, LoopRegionRepeatsThenPlaysTheTail) {
  Mixer m(48000);
  Samples s;
  for (int i = 0; i < 8; ++i) s.v.push_back(int16_t(i * 1024));
  VoiceId v = m.CreateVoice(Pcm16(1));
  ASSERT_TRUE(m.SubmitBuffer(v, s.Buffer(2, 3, 2)));  // frames 2..4, looped back twice
  m.Start(v);
  std::vector<float> got = MixLeft(m, 16);
  // A loop count of 2 means two extra passes: 8 frames plus 2 * 3 makes 14, so frame 14 is the
  // first silent one.
  const int order[] = {0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(got[i], order[i] * 1024 / 32768.0f) << i;
  EXPECT_EQ(got[14], 0.0f);
  EXPECT_EQ(m.BuffersQueued(v), 0u);
}

TEST(Mixer, InfiniteLoopStaysQueued) {
  Mixer m(48000);
  Samples s{{100, 200, 300, 400}};
  VoiceId v = m.CreateVoice(Pcm16(1));
  // A loop length of 0 stands for the rest of the buffer, here frames 1 to 3.
  ASSERT_TRUE(m.SubmitBuffer(v, s.Buffer(1, 0, kLoopInfinite)));  // loop 1..end for ever
  m.Start(v);
  std::vector<float> got = MixLeft(m, 1000);
  EXPECT_FLOAT_EQ(got[0], 100 / 32768.0f);
  EXPECT_FLOAT_EQ(got[3], 400 / 32768.0f);
  EXPECT_FLOAT_EQ(got[4], 200 / 32768.0f);
  // After frame 0 the output cycles through three samples: (999 - 1) % 3 is 2, which picks v[3],
  // 400.
  EXPECT_FLOAT_EQ(got[999], s.v[1 + (999 - 1) % 3] / 32768.0f);
  EXPECT_EQ(m.BuffersQueued(v), 1u);
}

TEST(Mixer, StopKeepsThePositionAndStartResumes) {
  Mixer m(48000);
  Samples s{{1, 2, 3, 4, 5, 6}};
  VoiceId v = m.CreateVoice(Pcm16(1));
  ASSERT_TRUE(m.SubmitBuffer(v, s.Buffer()));
  m.Start(v);
  std::vector<float> a = MixLeft(m, 2);
  m.Stop(v);
  // A stopped voice adds silence and uses up no samples, so its buffer stays queued and the
  // restart goes on with sample 3.
  std::vector<float> paused = MixLeft(m, 3);
  EXPECT_EQ(paused, std::vector<float>(3, 0.0f));
  EXPECT_EQ(m.BuffersQueued(v), 1u);
  m.Start(v);
  std::vector<float> b = MixLeft(m, 4);
  EXPECT_FLOAT_EQ(a[1], 2 / 32768.0f);
  EXPECT_FLOAT_EQ(b[0], 3 / 32768.0f);
  EXPECT_FLOAT_EQ(b[3], 6 / 32768.0f);
}

TEST(Mixer, QueuedBuffersPlayInOrder) {
  Mixer m(48000);
  Samples a{{10, 20}}, b{{30}};
  VoiceId v = m.CreateVoice(Pcm16(1));
  ASSERT_TRUE(m.SubmitBuffer(v, a.Buffer()));
  ASSERT_TRUE(m.SubmitBuffer(v, b.Buffer()));
  EXPECT_EQ(m.BuffersQueued(v), 2u);
  m.Start(v);
  std::vector<float> got = MixLeft(m, 2);
  // The first buffer leaves the queue as soon as its last frame is mixed, without waiting for
  // another call.
  EXPECT_EQ(m.BuffersQueued(v), 1u);
  got = MixLeft(m, 2);
  EXPECT_FLOAT_EQ(got[0], 30 / 32768.0f);
  EXPECT_EQ(m.BuffersQueued(v), 0u);
}

TEST(Mixer, ReadsEightBitFloatAndStereo) {
  Mixer m(48000);
  // Eight-bit samples are unsigned around 128: 128 gives 0, 192 gives 0.5 and 0 gives -1.
  const uint8_t u8[] = {128, 192, 0};
  const float f32[] = {0.5f, -0.25f};
  const int16_t st[] = {16384, -16384};
  VoiceId a = m.CreateVoice({kWaveTagPcm, 1, 48000, 48000, 1, 8});
  VoiceId b = m.CreateVoice({kWaveTagFloat, 1, 48000, 192000, 4, 32});
  VoiceId c = m.CreateVoice(Pcm16(2));
  ASSERT_NE(a, kNoVoice);
  ASSERT_NE(b, kNoVoice);
  ASSERT_TRUE(m.SubmitBuffer(a, {nullptr, u8, 3, 0, 0, 0}));
  ASSERT_TRUE(m.SubmitBuffer(b, {nullptr, reinterpret_cast<const uint8_t*>(f32), 8, 0, 0, 0}));
  ASSERT_TRUE(m.SubmitBuffer(c, {nullptr, reinterpret_cast<const uint8_t*>(st), 4, 0, 0, 0}));
  m.Start(a);
  m.Start(b);
  m.Start(c);
  float out[6];
  m.Mix(out, 3);
  EXPECT_FLOAT_EQ(out[0], 0.0f + 0.5f + 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.0f + 0.5f - 0.5f);
  // The stereo voice held one frame and has ended, so frame 1 sums only 0.5 and -0.25; in frame 2
  // the 8-bit voice is left alone.
  EXPECT_FLOAT_EQ(out[2], 0.5f - 0.25f);
  EXPECT_FLOAT_EQ(out[4], -1.0f);
}

TEST(Mixer, ResamplesByLinearInterpolation) {
  Mixer m(48000);
  Samples s{{0, 8192, 16384}};
  VoiceId v = m.CreateVoice(Pcm16(1, 24000));
  ASSERT_TRUE(m.SubmitBuffer(v, s.Buffer()));
  m.Start(v);
  std::vector<float> got = MixLeft(m, 8);
  // At half the output rate the voice moves 0.5 source frames per output frame. Position 2.5 has
  // no following sample, so the last one is held at 0.5; position 3 ends the voice.
  const float expect[] = {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.5f, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], expect[i]) << i;
}

TEST(Mixer, RejectsBadFormatsAndBuffers) {
  Mixer m(48000);
  EXPECT_EQ(m.CreateVoice({kWaveTagPcm, 1, 48000, 0, 3, 24}), kNoVoice);
  EXPECT_EQ(m.CreateVoice({kWaveTagAdpcm, 1, 48000, 0, 0, 4}), kNoVoice);
  EXPECT_EQ(m.CreateVoice({kWaveTagPcm, 0, 48000, 0, 0, 16}), kNoVoice);
  EXPECT_EQ(m.CreateVoice({kWaveTagPcm, 2, 48000, 0, 2, 16}), kNoVoice);  // wrong block align
  VoiceId v = m.CreateVoice(Pcm16(2));
  Samples s{{1, 2, 3, 4, 5, 6}};  // 3 stereo frames
  VoiceBuffer odd = s.Buffer();
  // Six bytes are one and a half 4-byte stereo frames; a partial frame is refused.
  odd.bytes = 6;
  EXPECT_FALSE(m.SubmitBuffer(v, odd));
  EXPECT_FALSE(m.SubmitBuffer(v, s.Buffer(3, 1, 1)));  // begins past the end
  EXPECT_FALSE(m.SubmitBuffer(v, s.Buffer(1, 3, 1)));  // ends past the end
  // The region fits here, so it is the count of 300 that is refused.
  EXPECT_FALSE(m.SubmitBuffer(v, s.Buffer(0, 1, 300)));
  // Begin 1 plus length 2 ends exactly at frame 3, which is still allowed.
  EXPECT_TRUE(m.SubmitBuffer(v, s.Buffer(1, 2, 1)));
}

TEST(Mixer, DestroyedIdsStayDead) {
  Mixer m(48000);
  VoiceId a = m.CreateVoice(Pcm16(1));
  m.DestroyVoice(a);
  VoiceId b = m.CreateVoice(Pcm16(1));
  // A new voice must not get the destroyed voice's id, or a stale handle would control the wrong
  // sound.
  EXPECT_NE(a, b);
  EXPECT_FALSE(m.Start(a));
  EXPECT_TRUE(m.Start(b));
  EXPECT_EQ(m.VoiceCount(), 1u);
  EXPECT_EQ(m.BuffersQueued(a), 0u);
  EXPECT_FALSE(m.SetVolume(kNoVoice, 1.0f));
}

}  // namespace
}  // namespace gumo::audio
