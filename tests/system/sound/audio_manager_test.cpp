/*
 * Drives the audio manager without a sound card. The fixture installs hooks that serve banks from
 * the map files, build an engine without a device, list two made-up cards and hand over settings;
 * they are in place before CreateAudioManager runs. Tests then move time by hand: MixFrames
 * consumes samples, while UpdateAudio does the per-frame work such as fades, freeing ended sounds
 * and restarting on another device. The generated-asset test leaves the bank reader hook out and
 * goes through the real files.
 */
#include "src/system/sound/audio_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "src/platform/audio/wave.h"
#include "src/system/file/narc.h"
#include "src/system/sound/sound_names.h"

namespace gumo {
namespace {

// Makes a mono 16-bit wave in which each sample is value, so an expected mix is a plain product.
// The loop runs from frame 0 to the last frame inclusive, so a looped tone needs at least one
// frame.
std::vector<uint8_t> Tone(int16_t value, uint32_t frames, bool loop = false) {
  std::vector<int16_t> s(frames, value);
  audio::WaveLoop l{0, frames - 1};
  return audio::WriteWaveFile({audio::kWaveTagPcm, 1, 48000, 0, 0, 16}, s.data(),
                              uint32_t(frames * 2), loop ? &l : nullptr);
}

// Entry i holds samples of 1000 * (i + 1), which tells entries apart in the mix. 32 entries are
// the limit, as 33000 no longer fits in int16_t.
std::vector<uint8_t> Bank(int entries, uint32_t frames, bool loop = false) {
  std::vector<std::vector<uint8_t>> m;
  for (int i = 0; i < entries; ++i) m.push_back(Tone(int16_t(1000 * (i + 1)), frames, loop));
  return file::narc::Write(m, false);
}

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sound id is (bank + 1) * 1000 + entry: 1012 is entry 12 of bank 0, 2000 is entry 0 of bank
    // 1. At 48000 Hz the 4800 frames here last 100 ms, and 480 frames last 10 ms.
    files[sound::SeBankPath(0)] = Bank(20, 4800);
    files[sound::SeBankPath(1)] = Bank(5, 480);
    files[sound::BgmPath(1)] = Bank(1, 480, true);
    files[sound::BgmPath(2)] = Bank(1, 480, true);
    files[sound::VoiceBankPath(3)] = Bank(4, 480);
    SetSoundBankReader([this](const std::string& path, std::vector<uint8_t>* out) {
      auto it = files.find(path);
      if (it == files.end()) return false;
      *out = it->second;
      return true;
    });
    SetAudioEngineFactory([this](int index) {
      engineIndexes.push_back(index);
      return audio::Engine::CreateWithoutDevice(48000);
    });
    SetAudioDeviceLister([] {
      return std::vector<audio::OutputDeviceInfo>{{"card0", "Card Zero", 1}, {"card1", "Card One", 2}};
    });
    SetAudioSettingsSource([this] { return settings; });
    CreateAudioManager();
    LoadSeBanksForSet(4);
  }
  void TearDown() override {
    // The manager goes first, while the hooks it was built with are still set; three of them
    // capture this fixture.
    DestroyAudioManager();
    SetSoundBankReader(nullptr);
    SetAudioEngineFactory(nullptr);
    SetAudioDeviceLister(nullptr);
    SetAudioSettingsSource(nullptr);
  }
  std::vector<float> MixFrames(uint32_t n) {
    std::vector<float> out(n * 2);
    // Output is interleaved left and right, hence two floats a frame. Mixing also moves the
    // playing sounds on by n frames.
    GetAudioEngine()->mixer().Mix(out.data(), n);
    return out;
  }
  // Category 1 is the effects (0 is music, 2 voices). A handle that has ended or lost its channel
  // gives -1.
  int SeChannelOf(uint32_t handle) {
    for (int i = 0; i < kSeChannels; ++i) {
      if (GetChannelHandle(1, i) == handle) return i;
    }
    return -1;
  }

  std::map<std::string, std::vector<uint8_t>> files;
  AudioSettings settings;
  std::vector<int> engineIndexes;
};

TEST_F(AudioManagerTest, OutputIsSampleTimesPresetsAndMaster) {
  ASSERT_TRUE(IsAudioEngineRunning());
  uint32_t a = PlaySe(1000);  // entry 0: 1000
  uint32_t b = PlaySe(1001);  // entry 1: 2000
  ASSERT_NE(a, kSoundFail);
  ASSERT_NE(b, kSoundFail);
  std::vector<float> out = MixFrames(2);
  // Effects have a preset of 0.7 and the master is 0.3: 3000 / 32768 * 0.21 is about 0.0192.
  // out[0] is the left side of frame 0 and out[3] the right side of frame 1.
  const float expect = (1000 + 2000) / 32768.0f * 0.7f * 0.3f;
  EXPECT_FLOAT_EQ(out[0], expect);
  EXPECT_FLOAT_EQ(out[3], expect);
}

TEST_F(AudioManagerTest, DeduplicatesAndReusesChannels) {
  uint32_t h = PlaySe(1012);
  ASSERT_NE(h, kSoundFail);
  // What a repeat does depends on the sound: 1012 is refused while it still plays, but 1011 cuts
  // its first playback and starts again on the same channel under a new handle.
  EXPECT_EQ(PlaySe(1012), kSoundFail);
  uint32_t first = PlaySe(1011);
  int ch = SeChannelOf(first);
  uint32_t second = PlaySe(1011);
  EXPECT_NE(first, second);
  EXPECT_EQ(SeChannelOf(second), ch);
  EXPECT_FALSE(IsSePlaying(first));
  EXPECT_TRUE(IsSePlaying(second));
  EXPECT_EQ(PlaySe(999), kSoundFail);
  EXPECT_EQ(PlaySe(1050), kSoundFail);  // past the bank's entries
  EXPECT_EQ(PlaySe(4000), kSoundFail);  // empty bank
}

TEST_F(AudioManagerTest, SeventeenthSoundStealsTheOldestAcrossTheHandleWrap) {
  // Handles start at the counter: the first sound gets 0xFFFFFFF8, the seventh 0xFFFFFFFE, and the
  // eighth skips 0xFFFFFFFF and gets 0. Picking the numerically smallest handle would steal the
  // eighth sound, so age has to be judged across the wrap.
  SetSePlayCounter(0xFFFFFFF8u);
  std::vector<uint32_t> handles;
  for (int i = 0; i < 16; ++i) handles.push_back(PlaySe(1000 + i));
  for (uint32_t h : handles) EXPECT_NE(h, kSoundFail);
  EXPECT_EQ(handles[6], 0xFFFFFFFFu - 1);
  EXPECT_EQ(handles[7], 0u);  // the failure value is never a handle
  int oldestChannel = SeChannelOf(handles[0]);
  int secondChannel = SeChannelOf(handles[1]);
  uint32_t h = PlaySe(1016);
  EXPECT_EQ(SeChannelOf(h), oldestChannel);
  EXPECT_FALSE(IsSePlaying(handles[0]));
  for (int i = 1; i < 16; ++i) EXPECT_TRUE(IsSePlaying(handles[i])) << i;
  uint32_t next = PlaySe(1017);  // the next oldest is the second sound, not handle 0
  EXPECT_EQ(SeChannelOf(next), secondChannel);
  EXPECT_FALSE(IsSePlaying(handles[1]));
  EXPECT_TRUE(IsSePlaying(handles[8]));
}

TEST_F(AudioManagerTest, StopBgmFadesLinearlyOverThirtyFramesThenFrees) {
  PlayBgm(1, 0);
  ASSERT_TRUE(IsBgmPlaying(0));
  EXPECT_EQ(GetBgmSlotCue(0), 1u);
  EXPECT_FLOAT_EQ(GetChannelVolume(0, 0), 0.4f);
  StopBgm(0, true);
  // The music preset is 0.4, so update 15 leaves 0.2 and update 30 leaves 0. The slot still holds
  // its cue at that point; it takes the 31st update to free it.
  for (int f = 1; f <= 30; ++f) {
    UpdateAudio();
    EXPECT_NEAR(GetChannelVolume(0, 0), 0.4f * (1.0f - f / 30.0f), 1e-5f) << f;
    EXPECT_EQ(GetBgmSlotCue(0), 1u);
  }
  UpdateAudio();
  EXPECT_EQ(GetBgmSlotCue(0), kSoundFail);
  EXPECT_FALSE(IsBgmPlaying(0));
}

TEST_F(AudioManagerTest, BgmVolumeAndCategoryVolumes) {
  settings.bgmVolume = 0.5f;
  // The settings are read when the manager is created, so the new music volume needs a new
  // manager.
  DestroyAudioManager();
  CreateAudioManager();
  PlayBgm(1, 0);
  FadeBgmVolume(0, 64, 0);
  // A fade over 0 frames applies at once, without UpdateAudio: 0.5 * 0.4 * 64 / 127 is about
  // 0.101.
  EXPECT_FLOAT_EQ(GetChannelVolume(0, 0), 0.5f * 0.4f * 64 / 127.0f);
  FadeBgmVolume(0, 127, 0);
  EXPECT_FLOAT_EQ(GetChannelVolume(0, 0), 0.5f * 0.4f);
  LoadSeBank(0);
  uint32_t h = PlaySe(1000);
  SetSoundCategoryVolume(1, 64);
  // The category volume reaches the sound already playing as well as the one started later. The
  // halved music setting does not enter into effects: 64 / 127 * 0.7 is about 0.353.
  EXPECT_FLOAT_EQ(GetChannelVolume(1, SeChannelOf(h)), 64 / 127.0f * 0.7f);
  uint32_t later = PlaySe(1001);
  EXPECT_FLOAT_EQ(GetChannelVolume(1, SeChannelOf(later)), 64 / 127.0f * 0.7f);
  SetSoundCategoryVolume(1, 127);
}

// Levels are gains times 127: an effect may go above its recorded level (the character calls
// play at 152, gain 1.2), music stops at 127; the mixed sample follows the gain.
TEST_F(AudioManagerTest, EffectLevelsAboveTheRecordedOneRaiseTheGain) {
  struct Case {
    uint32_t level;
    float gain;
  };
  // Level 4000 shows the cap: it is held at 255, a gain of about 2.008 and a channel volume of
  // about 1.406.
  const Case cases[] = {{64, 64 / 127.0f}, {127, 1.0f}, {152, 152 / 127.0f}, {255, 255 / 127.0f}, {4000, 255 / 127.0f}};
  for (const Case& c : cases) {
    const uint32_t h = PlaySe(1000);  // entry 0: samples of 1000, preset 0.7
    ASSERT_NE(h, kSoundFail);
    FadeSeVolume(h, c.level, 0);
    EXPECT_FLOAT_EQ(GetChannelVolume(1, SeChannelOf(h)), 0.7f * c.gain) << c.level;
    const std::vector<float> out = MixFrames(1);
    EXPECT_NEAR(out[0], 1000 / 32768.0f * 0.7f * c.gain * 0.3f, 1e-6f) << c.level;
    // The tone lasts 4800 frames and a pass mixes one, so without this stop it could still sound
    // in the next pass.
    StopAllSeImmediately();
  }
  PlayBgm(1, 0);
  FadeBgmVolume(0, 152, 0);
  EXPECT_FLOAT_EQ(GetChannelVolume(0, 0), 0.4f) << "music keeps its recorded level at most";
}

TEST_F(AudioManagerTest, FinishedSoundsFreeTheirChannel) {
  uint32_t h = PlaySe(2000);  // snd_sys entry 0: 480 frames
  ASSERT_NE(h, kSoundFail);
  // One frame short of the end the sound must survive an update. The 480th frame uses it up, and
  // the update after that frees the channel.
  MixFrames(479);
  UpdateAudio();
  EXPECT_TRUE(IsSePlaying(h));
  MixFrames(1);
  UpdateAudio();
  EXPECT_FALSE(IsSePlaying(h));
  EXPECT_EQ(SeChannelOf(h), -1);
}

TEST_F(AudioManagerTest, LoopedMusicKeepsPlaying) {
  PlayBgm(1, 0);
  // One second is 100 rounds of the 480-frame loop.
  MixFrames(48000);
  UpdateAudio();
  EXPECT_TRUE(IsBgmPlaying(0));
  PlayBgm(2, 0);  // another cue in the slot replaces it
  EXPECT_EQ(GetBgmSlotCue(0), 2u);
}

TEST_F(AudioManagerTest, PauseKeepsTheSound) {
  PlayBgm(1, 0);
  PauseBgm(0, true);
  std::vector<float> out = MixFrames(4);
  EXPECT_EQ(out[0], 0.0f);
  // A paused channel mixes silence, yet this update must not take it for a finished one and free
  // the slot.
  UpdateAudio();
  EXPECT_TRUE(IsBgmPlaying(0));
  PauseBgm(0, false);
  out = MixFrames(1);
  EXPECT_NE(out[0], 0.0f);
}

TEST_F(AudioManagerTest, MuteReasons) {
  EXPECT_FLOAT_EQ(GetMasterVolume(), 0.3f);
  SetAudioMutedForFocus(true);
  SetAudioMutedForReplay(true);
  // The two reasons are kept apart: clearing one leaves the master at 0 until the other is cleared
  // too.
  EXPECT_FLOAT_EQ(GetMasterVolume(), 0.0f);
  SetAudioMutedForFocus(false);
  EXPECT_FLOAT_EQ(GetMasterVolume(), 0.0f);
  SetAudioMutedForReplay(false);
  EXPECT_FLOAT_EQ(GetMasterVolume(), 0.3f);
}

TEST_F(AudioManagerTest, DeviceListSelectionAndRestart) {
  std::vector<AudioDeviceInfo> list;
  EnumerateAudioDevices(&list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].displayName, u"No Audio");
  EXPECT_EQ(list[0].index, -1);
  EXPECT_EQ(list[1].displayName, u"Default");
  EXPECT_EQ(list[3].id, u"card1");
  // Device indexes are list positions minus one: No Audio -1, Default 0, the cards 1 and 2. A step
  // changes info, and the engine follows at the next UpdateAudio.
  AudioDeviceInfo info = list[1];
  StepAudioDeviceSelection(true, &info);
  EXPECT_EQ(info.index, 1);
  UpdateAudio();
  EXPECT_EQ(engineIndexes.back(), 1);
  EXPECT_EQ(GetBgmSlotCue(0), 1u);  // the title music starts again
  StepAudioDeviceSelection(false, &info);
  StepAudioDeviceSelection(false, &info);
  EXPECT_EQ(info.index, -1);
  UpdateAudio();
  EXPECT_FALSE(IsAudioEngineRunning());
  EXPECT_EQ(PlaySe(1000), kSoundFail);
  StepAudioDeviceSelection(false, &info);  // wraps to the last entry
  EXPECT_EQ(info.index, 2);
}

TEST_F(AudioManagerTest, UnknownConfiguredDeviceFallsBackToDefault) {
  DestroyAudioManager();
  settings.deviceId = u"gone";
  settings.description = u"Unplugged Card";
  engineIndexes.clear();
  CreateAudioManager();
  // The log was cleared of SetUp's entry, so this also proves that the factory was asked once, for
  // index 0.
  EXPECT_EQ(engineIndexes, std::vector<int>{0});
  settings.deviceId = settings.description = u"No Audio";
  DestroyAudioManager();
  CreateAudioManager();
  EXPECT_FALSE(IsAudioEngineRunning());
}

TEST_F(AudioManagerTest, BadMembersAreEmptyEntries) {
  std::vector<std::vector<uint8_t>> m = {Tone(5, 10), std::vector<uint8_t>(40, 7), Tone(5, 10)};
  // Member 2 says XWMA: parsed, but no decoder exists here.
  m[2][8] = 'X'; m[2][9] = 'W'; m[2][10] = 'M'; m[2][11] = 'A';
  // In a RIFF file the form type sits at offset 8 and, with the format chunk first, the format tag
  // at 20, low byte first: these bytes make 0x0161.
  m[2][20] = 0x61; m[2][21] = 0x01;
  files[sound::SeBankPath(3)] = file::narc::Write(m, false);
  files[sound::SeBankPath(8)] = std::vector<uint8_t>(100, 1);  // not an archive
  LoadSeBank(3);
  LoadSeBank(8);
  EXPECT_NE(PlaySe(4000), kSoundFail);
  // A bad member keeps its place as an empty entry, so the numbers of the others do not shift.
  EXPECT_EQ(PlaySe(4001), kSoundFail);
  EXPECT_EQ(PlaySe(4002), kSoundFail);
  EXPECT_EQ(PlaySe(9000), kSoundFail);
}

TEST_F(AudioManagerTest, CharacterVoices) {
  LoadVoiceBank(0, 3, false);
  PlayCharacterVoice(1, 3, 2, false);
  EXPECT_TRUE(IsVoicePlaying(1));
  EXPECT_EQ(GetChannelHandle(2, 1), 0x80000000u + (1u << 16) + 4002u);
  PlayCharacterVoice(2, 3, 9, false);  // no such line
  EXPECT_FALSE(IsVoicePlaying(2));
  SetVoicesMuted(true);
  // A muted voice is dropped instead of played silently, so the channel stays free.
  PlayCharacterVoice(2, 3, 1, false);
  EXPECT_FALSE(IsVoicePlaying(2));
  SetVoicesMuted(false);
  PlayVoiceById(2, 4001);
  EXPECT_TRUE(IsVoicePlaying(2));
  StopVoicesAndUnloadVoiceBanks();
  EXPECT_FALSE(IsVoicePlaying(1));
}

}  // namespace
}  // namespace gumo

namespace gumo {
namespace {

// The banks of the generated asset folder load and play through the real file reader.
TEST(GeneratedBanks, EverySoundTheGamePlaysLoads) {
  SetAudioEngineFactory([](int) { return audio::Engine::CreateWithoutDevice(48000); });
  SetAudioDeviceLister([] { return std::vector<audio::OutputDeviceInfo>{}; });
  CreateAudioManager();
  LoadSeBanksForSet(22);
  // These 30 sounds outnumber the 16 effect channels; later ones steal a channel and must still
  // get a handle.
  for (int id = 1000; id < 1030; ++id) EXPECT_NE(PlaySe(id), kSoundFail) << id;
  StopAllSeImmediately();
  for (int id = 2001; id <= 2004; ++id) EXPECT_NE(PlaySe(id), kSoundFail) << id;
  for (uint32_t cue = 0; cue < sound::kBgmCueCount; ++cue) {
    PlayBgm(cue, 0);
    EXPECT_TRUE(IsBgmPlaying(0)) << cue;
  }
  for (int c = 0; c < 24; ++c) {
    LoadVoiceBank(c % 4, c, false);
    PlayCharacterVoice(0, c, 5, false);
    EXPECT_TRUE(IsVoicePlaying(0)) << c;
  }
  // The alternate-language banks: bank id character + 24, so line 5 is sound (c + 25) * 1000 + 5.
  for (int c = 0; c < 24; ++c) {
    LoadVoiceBank(c % 4, c, true);
    PlayCharacterVoice(0, c, 5, true);
    EXPECT_TRUE(IsVoicePlaying(0)) << c;
    // The low 16 bits are enough for the id: the largest is 48005, for character 23.
    EXPECT_EQ(GetChannelHandle(2, 0) & 0xFFFFu, static_cast<uint32_t>((c + 25) * 1000 + 5)) << c;
  }
  DestroyAudioManager();
  SetAudioEngineFactory(nullptr);
  SetAudioDeviceLister(nullptr);
}

}  // namespace
}  // namespace gumo

namespace gumo {
namespace {

TEST_F(AudioManagerTest, ResidentVoiceBankOutlivesUnloading) {
  SoundBankRecord* r = LoadVoiceBankResident(3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(LoadVoiceBankResident(99), nullptr);
  EXPECT_EQ(LoadVoiceBankResident(5), nullptr);  // no such file
  // The bank slot and the voice channel are separate numbers: the bank goes into slot 2, and
  // channel 0 finds it by character 3.
  AttachResidentVoiceBank(2, r);
  PlayCharacterVoice(0, 3, 1, false);
  EXPECT_TRUE(IsVoicePlaying(0));
  StopVoicesAndUnloadVoiceBanks();
  AttachResidentVoiceBank(1, r);  // the record still holds its data
  PlayCharacterVoice(0, 3, 0, false);
  EXPECT_TRUE(IsVoicePlaying(0));
  // Slot 1 holds its own share of the data, so bank 3 can still be played after the record is
  // gone.
  FreeSoundBankRecord(r);
  PlayCharacterVoice(1, 3, 2, false);  // the slot's share keeps playing safely
  EXPECT_TRUE(IsVoicePlaying(1));
}

}  // namespace
}  // namespace gumo
