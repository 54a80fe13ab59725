// Muting around a seek over the real audio manager (no output device).
#include "src/game/replay/playback_sound.h"

#include <gtest/gtest.h>

#include "src/platform/audio/wave.h"
#include "src/system/file/narc.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/sound/sound_names.h"

namespace Gumo::Replay {
namespace {

// The bank holds two identical entries, each a 16-bit wave of 4800 samples at 48000 Hz, so an
// effect lasts a tenth of a second.
std::vector<uint8_t> SeBank() {
  std::vector<int16_t> s(4800, 1000);
  const std::vector<uint8_t> tone =
      gumo::audio::WriteWaveFile({gumo::audio::kWaveTagPcm, 1, 48000, 0, 0, 16}, s.data(), 4800 * 2, nullptr);
  return gumo::file::narc::Write({tone, tone}, false);
}

TEST(PlaybackSound, SeekMuteDownsTheMasterAndItsEndStopsEffects) {
  const std::vector<uint8_t> bank = SeBank();
  gumo::SetSoundBankReader([&](const std::string& path, std::vector<uint8_t>* out) {
    // Reads for other bank paths are refused, so the load finds just this one bank.
    if (path != gumo::sound::SeBankPath(0)) return false;
    *out = bank;
    return true;
  });
  gumo::SetAudioEngineFactory([](int) { return gumo::audio::Engine::CreateWithoutDevice(48000); });
  gumo::CreateAudioManager();
  gumo::LoadSeBanksForSet(4);
  const float preset = gumo::GetMasterVolume();
  ASSERT_GT(preset, 0.0f);

  AudioPlaybackSound sound;
  sound.SetMuted(true);
  EXPECT_EQ(gumo::GetMasterVolume(), 0.0f);
  // Muting lowers the master volume but does not block new effects: one started now still gets a
  // handle and counts as playing. That is why the end of a seek needs StopSeAndVoices as well as
  // the unmute.
  const uint32_t se = gumo::PlaySe(1000);
  ASSERT_NE(se, gumo::kSoundFail);
  EXPECT_TRUE(gumo::IsSePlaying(se));
  sound.SetMuted(false);
  EXPECT_EQ(gumo::GetMasterVolume(), preset);
  sound.StopSeAndVoices();
  EXPECT_FALSE(gumo::IsSePlaying(se));

  gumo::DestroyAudioManager();
  // The reader captures the local bank by reference, so it must be removed before the test
  // returns.
  gumo::SetSoundBankReader(nullptr);
  gumo::SetAudioEngineFactory(nullptr);
}

}  // namespace
}  // namespace Gumo::Replay
