// Audio manager: music (BGM), sound effects and character voices over our own mixer.
//
// Rules:
// - 6 BGM channels (one per slot), 16 sound-effect channels and 4 voice channels. A channel's
//   volume is its category volume x its preset volume x its fade level; the master volume is
//   the master preset (0.3), 0 while any mute reason is set.
// - Sound ids 1000-12999 name bank id / 1000 - 1, entry id % 1000. Sound-effect play handles
//   come from a running counter that never hands out 0xFFFFFFFF (the failure value); BGM and
//   voice handles are 0x80000000 + (channel << 16) + id.
// - Fades run in frames of 1/60 s, advanced by UpdateAudio. A channel frees itself when its
//   sound has finished, after a stop fade, or when stopped at once.
// - Without an output device ("No Audio", or a device that fails to open) every play request
//   fails quietly and queries answer false.
// - Banks are NARC archives of RIFF sound files; members that fail to parse, and data the mixer
//   cannot play (ADPCM, XWMA, XMA2), are empty entries that play nothing (logged once).
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/audio/engine.h"

namespace gumo {

inline constexpr uint32_t kSoundFail = 0xFFFFFFFFu;
inline constexpr int kBgmChannels = 6, kSeChannels = 16, kVoiceChannels = 4;
inline constexpr int kSeBanks = 12, kVoiceBanks = 4;

// What the manager reads of the settings file.
struct AudioSettings {
  std::u16string deviceId = u"Default";
  std::u16string description = u"Default";
  float bgmVolume = 1.0f, sfxVolume = 1.0f, voVolume = 1.0f;
  bool jpAudio = false;
};

struct AudioDeviceInfo {
  std::u16string id;
  std::u16string displayName;
  int32_t index = 0;  // -1 "No Audio", 0 "Default", 1.. the devices
};

// Hooks (set before CreateAudioManager; unset ones use the defaults named).
void SetAudioSettingsSource(std::function<AudioSettings()> source);  // default: AudioSettings{}
// Engine for a device index (default: the SDL output device; a test seam, the game keeps it).
void SetAudioEngineFactory(std::function<std::unique_ptr<audio::Engine>(int index)> factory);
// Output devices for the list (default: the SDL driver's devices; a test seam, the game keeps it).
void SetAudioDeviceLister(std::function<std::vector<audio::OutputDeviceInfo>()> lister);
// Whole-file reads of bank archives (default: the asset folder; a test seam, the game keeps it).
void SetSoundBankReader(std::function<bool(const std::string& path, std::vector<uint8_t>* out)> reader);
// Voice-language bit of the active user's option word (bit 30 of the word at byte 76).
void SetVoiceLanguageWord(std::function<uint32_t*()> word);

void CreateAudioManager();
void DestroyAudioManager();
void UpdateAudio();
bool IsAudioEngineRunning();
audio::Engine* GetAudioEngine();  // null without an engine

void PlayBgm(uint32_t cue, int slot);
void LoadBgm(int slot, uint32_t cue, bool alternate);
void LoadBgmVersion(int slot, uint32_t cue, bool alternate);
uint32_t StartBgm(int slot);
void StopBgm(int slot, bool fade);
uint32_t PlaySe(int32_t soundId);
void StopSe(uint32_t handle, bool fade);
void StopVoiceChannel(int channel, bool fade);
void StopAllBgm(bool fade);
void StopAllSe(bool fade);
void StopAllVoices(bool fade);
void StopAllSound(bool fade);
void StopAllSeImmediately();
void StopAllBgmAndRelease();
void StopVoicesAndUnloadVoiceBanks();
void PauseBgm(int slot, bool pause);
void PauseSeAndVoices(bool pause);
void ResumeSeAndVoices();
bool IsBgmPlaying(int slot);
bool IsSePlaying(uint32_t handle);
bool IsVoicePlaying(int channel);
uint32_t GetBgmSlotCue(int slot);
// Fades to level / 127 over frames / 60 s (0 frames: at once). Music levels stop at 127; a sound
// effect's at 255, so an effect can be played louder than recorded (152: gain 1.2).
void FadeBgmVolume(int slot, uint32_t level, uint32_t frames);
void FadeSeVolume(uint32_t handle, uint32_t level, uint32_t frames);
void SetSoundCategoryVolume(int category, uint32_t level);
void LoadSeBanksForSet(int set);
void LoadSeBank(int bank);
void LoadVoiceBank(int slot, int character, bool alternate);
// A voice bank loaded into a record of its own (marked resident), which a slot can take over
// and which unloading the slots leaves alone; FreeSoundBankRecord releases it. Null when the
// bank id is outside 0-47 or nothing loads.
struct SoundBankRecord;
SoundBankRecord* LoadVoiceBankResident(int bankId);
void AttachResidentVoiceBank(int slot, SoundBankRecord* record);
void FreeSoundBankRecord(SoundBankRecord* record);
void PlayCharacterVoice(int channel, int character, int line, bool alternate);
void PlayVoiceById(int channel, int32_t soundId);
void SetVoicesMuted(bool muted);
void SetAudioMutedForFocus(bool muted);
void SetAudioMutedForReplay(bool muted);
int KeepLoadedVoiceBanks(int kind);
int UnloadVoiceBanksNotKept(int kind);
void SyncVoiceLanguageFromConfig();
void UpdateVoiceLanguage();

void EnumerateAudioDevices(std::vector<AudioDeviceInfo>* out);
int32_t FindAudioDeviceIndex(const AudioDeviceInfo& info);  // -2 when not in the list
int32_t GetConfiguredAudioDeviceIndex();
void SelectAudioDevice(AudioDeviceInfo* info);
void StepAudioDeviceSelection(bool forward, AudioDeviceInfo* info);
int32_t GetRequestedAudioDevice();

// Inspection for tests and tools: the volume sent to a channel's voice (0 when free).
float GetChannelVolume(int category, int channel);
uint32_t GetChannelHandle(int category, int channel);
// The sound id (cue for music) a channel holds, -1 when free.
int32_t GetChannelSoundId(int category, int channel);
float GetMasterVolume();
// Test seam: sets the sound-effect play counter (tests of the wrap).
void SetSePlayCounter(uint32_t value);

}  // namespace gumo
