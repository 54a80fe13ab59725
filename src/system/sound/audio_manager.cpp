/*
 * Plays music, sound effects and voice lines from archives of wave entries through an audio engine
 * that may be absent, in which case play calls yield nothing. Load calls parse an archive into a
 * bank slot, play calls turn an id into a bank and entry and start a mixer voice on a channel, and
 * UpdateAudio then steps fades, releases ended channels and carries out a requested device change.
 * All state hangs on one manager, so CreateAudioManager comes first; most calls do nothing or
 * report failure without it. Channels must be freed while their engine still exists, because their
 * voices are destroyed through its mixer.
 */
#include "src/system/sound/audio_manager.h"

#include <cmath>

#include "src/platform/audio/wave.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/file/file.h"
#include "src/system/file/localize.h"
#include "src/system/file/narc.h"
#include "src/system/sound/sound_names.h"

namespace gumo {
namespace {

using audio::VoiceId;

enum Category : uint32_t { kCatBgm = 0, kCatSe = 1, kCatVoice = 2 };
constexpr float kPresets[5] = {0.3f, 0.7f, 1.0f, 1.0f, 0.4f};  // master, SE, voice, -, BGM
// Each UpdateAudio call counts as one sixtieth of a second for fades, however much time has really
// passed.
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kEpsilon = 1e-6f;
// Channel flag: UpdateAudio destroys the voice once the fade gain has reached zero. Without it a
// channel at gain zero plays on silently.
constexpr uint32_t kStopWhenFaded = 1;
constexpr uint32_t kBankResident = 2;

}  // namespace

// A loaded bank. Named, not in the unnamed namespace: SoundBankRecord, which the header exports,
// holds one.
namespace audio_manager {
struct SoundBank {
  int32_t id = -1;
  uint32_t flags = 0;
  std::string path;
  // Shared so that a resident record, the slots it is attached to and a submitted buffer can refer
  // to the same archive bytes without copying them.
  std::shared_ptr<std::vector<uint8_t>> data;
  std::vector<audio::WaveEntry> entries;  // unplayable entries have no data
  bool Empty() const { return id < 0 || data == nullptr; }
  int32_t Count() const { return int32_t(entries.size()); }
};
}  // namespace audio_manager

namespace {

using audio_manager::SoundBank;

// A linear gain ramp. inv is 1 / duration, so remaining * inv runs from 1 down to 0; current
// starts at 1, which leaves a fresh channel at its category and preset volume.
struct Fade {
  float remaining = 0, start = 0, target = 0, current = 1.0f, inv = 0;
  bool active = false;
};

struct Channel {
  uint32_t handle = kSoundFail;
  VoiceId voice = audio::kNoVoice;
  int32_t soundId = -1;
  float categoryVolume = 1.0f;
  float presetVolume = 1.0f;
  Fade fade;
  uint32_t flags = 0;
  uint32_t category = kCatSe;
  uint64_t order = 0;  // play order of sound effects (the oldest is stolen first)
  // The handle decides whether a channel is in use, not the voice: a play call sets the handle
  // last, so a voice that could not be created leaves the channel free.
  bool Free() const { return handle == kSoundFail; }
};

struct Manager {
  // Device indices: current is the one the engine was started for, requested the one last chosen.
  // UpdateAudio compares them and does the switch.
  int32_t current = 0, requested = 0;
  std::unique_ptr<audio::Engine> engine;
  SoundBank se[kSeBanks];
  Channel seCh[kSeChannels];
  uint32_t seCounter = 0;
  uint64_t playOrder = 0;
  SoundBank voice[kVoiceBanks];
  Channel voiceCh[kVoiceChannels];
  // Bank id per voice slot as noted by KeepLoadedVoiceBanks; -1 equals the id of an empty slot.
  int32_t kept[kVoiceBanks] = {-1, -1, -1, -1};
  SoundBank bgm[kBgmChannels];
  Channel bgmCh[kBgmChannels];
  uint32_t mute = 0;
};

Manager* g_mgr = nullptr;
// Held outside the manager and copied into channels by FreeChannel and by each play call, so a new
// sound starts at the present category volume.
float g_categoryVolume[3] = {1.0f, 1.0f, 1.0f};
bool g_voicesMuted = false;

// Replaceable sources for settings, engine, device list, bank bytes and the voice language word.
// An unset one falls back to the built-in way, or to default settings.
std::function<AudioSettings()> g_settings;
std::function<std::unique_ptr<audio::Engine>(int)> g_engineFactory;
std::function<std::vector<audio::OutputDeviceInfo>()> g_lister;
std::function<bool(const std::string&, std::vector<uint8_t>*)> g_reader;
std::function<uint32_t*()> g_voiceWord;

AudioSettings Settings() { return g_settings ? g_settings() : AudioSettings{}; }

// A NaN or infinite setting becomes full volume, and the rest is clamped to 0-1, so a damaged
// setting cannot reach the mixer as a gain.
float SafeVolume(float v) {
  if (!std::isfinite(v)) return 1.0f;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float PresetOf(uint32_t category) {
  return category == kCatBgm ? kPresets[4] : (category == kCatSe ? kPresets[1] : kPresets[2]);
}

audio::Mixer* Mix() { return g_mgr && g_mgr->engine ? &g_mgr->engine->mixer() : nullptr; }

// For music at category volume 0.5 and fade 0.5 this gives 0.5 * 0.4 * 0.5 = 0.1. The master
// volume is not part of it; ApplyMaster sets that on the mixer.
float ChannelVolume(const Channel& c) { return c.categoryVolume * c.presetVolume * c.fade.current; }

void ApplyVolume(Channel& c) {
  if (audio::Mixer* m = Mix(); m && c.voice != audio::kNoVoice) m->SetVolume(c.voice, ChannelVolume(c));
}

uint32_t Queued(const Channel& c) {
  audio::Mixer* m = Mix();
  return m && c.voice != audio::kNoVoice ? m->BuffersQueued(c.voice) : 0;
}

void DestroyVoice(Channel& c) {
  if (audio::Mixer* m = Mix(); m && c.voice != audio::kNoVoice) {
    m->Stop(c.voice);
    m->DestroyVoice(c.voice);
  }
  c.voice = audio::kNoVoice;
}

// Returns a channel to its idle state. The category has to survive the reset, since a default
// channel counts as a sound effect and would take that category's volumes; gain and flags go back
// to their defaults, so no old fade leaks into the next sound.
void FreeChannel(Channel& c) {
  DestroyVoice(c);
  const uint32_t cat = c.category;
  c = Channel{};
  c.category = cat;
  c.categoryVolume = g_categoryVolume[cat];
  c.presetVolume = PresetOf(cat);
}

// Starts from the gain reached so far, so a fade begun during another one continues without a
// jump. A duration of practically zero changes nothing, which also avoids dividing by zero;
// FadeChannelVolume handles the immediate case itself.
void StartFade(Channel& c, float seconds, float target) {
  if (std::fabs(seconds) <= kEpsilon) return;
  target = target < 0 ? 0 : (target > 1 ? 1 : target);
  c.fade.start = c.fade.current;
  c.fade.target = target;
  c.fade.remaining = seconds;
  c.fade.inv = 1.0f / seconds;
  c.fade.active = true;
}

void StepFade(Channel& c) {
  Fade& f = c.fade;
  if (!f.active) return;
  f.remaining -= kFrameSeconds;
  if (f.remaining < 0) f.remaining = 0;
  // For a 0.5 s fade from 1 to 0, inv is 2. After 15 steps about 0.25 s remain, p is 1 - 0.25 * 2
  // = 0.5 and the gain is 0.5.
  float p = f.remaining * f.inv;
  p = 1.0f - (p < 0 ? 0 : (p > 1 ? 1 : p));
  f.current = f.start + (f.target - f.start) * p;
  // Repeated subtraction leaves rounding residue, so the end snaps to the exact target. The
  // release of a fading channel relies on the gain really arriving at zero.
  if (f.remaining <= kEpsilon) {
    f.remaining = 0;
    f.current = f.target;
    f.active = false;
  }
}

// Stops a channel: at once, or by a 0.5 s fade to silence after which it is released.
void StopChannel(Channel& c, bool immediate) {
  if (c.Free()) return;
  if (immediate) {
    FreeChannel(c);
    return;
  }
  // Only marks the channel and starts the ramp; the channel stays in use, with its handle valid,
  // until UpdateAudio releases it after about 30 calls.
  StartFade(c, 0.5f, 0.0f);
  c.flags |= kStopWhenFaded;
}

// The master gain is zero while any mute bit is set. A new engine's mixer knows nothing of the
// mute state, so StartEngine calls this too.
void ApplyMaster() {
  if (audio::Mixer* m = Mix()) m->SetMasterVolume(g_mgr->mute != 0 ? 0.0f : kPresets[0]);
}

// ---------------------------------------------------------------------------------------------
// Banks

void ReleaseBank(SoundBank& b) {
  const uint32_t resident = b.flags & kBankResident;
  b = SoundBank{};
  (void)resident;  // a resident record is owned by its holder; the slot only forgets it
}

bool ReadBankFile(const std::string& path, std::vector<uint8_t>* out, int mode) {
  if (g_reader) return g_reader(path, out);
  std::string error;
  if (!file::ReadWholeFile(path.c_str(), mode, out, &error)) {
    log::Error("sound: %s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Loads an archive (mode 0: under the asset root; 2: the path as given) and parses every member
// into an entry.
void SetupSoundBank(SoundBank& b, int32_t id, const std::string& path, int mode = 0) {
  // The slot is emptied before anything is read, and its fields are filled only after the archive
  // opens. A failed load therefore leaves an empty bank, not the previous one.
  ReleaseBank(b);
  auto data = std::make_shared<std::vector<uint8_t>>();
  if (path.empty() || !ReadBankFile(path, data.get(), mode)) return;
  file::narc::View view;
  std::string error;
  if (!view.Open(data->data(), data->size(), &error)) {
    log::Warn("sound: %s is no sound bank: %s", path.c_str(), error.c_str());
    return;
  }
  b.id = id;
  b.flags = 1;
  b.path = path;
  b.data = data;
  // One entry per archive member, playable or not, so that an entry number in a sound id stays
  // equal to the member's position. A rejected member keeps a default entry, which
  // CreateSoundVoice refuses.
  b.entries.resize(view.Count());
  for (size_t i = 0; i < view.Count(); ++i) {
    size_t size = 0;
    const uint8_t* member = view.Member(i, &size);
    audio::WaveEntry e;
    uint32_t r = audio::WaveFileReader(member, size, &e);
    if (r != audio::kWaveOk) {
      log::Warn("sound: %s member %zu is not a sound file (0x%08X)", path.c_str(), i, r);
      continue;
    }
    const uint16_t tag = audio::EntryFormatTag(e);
    if (tag == audio::kWaveTagPcm || tag == audio::kWaveTagFloat) {
      b.entries[i] = e;
    } else {
      log::Error("sound: %s member %zu holds %s data, which cannot be played here (no decoder)",
                 path.c_str(), i, audio::WaveTagName(tag));
    }
  }
}

// A started voice for an entry, or none.
VoiceId CreateSoundVoice(const SoundBank& b, int32_t index, float category, float preset) {
  audio::Mixer* m = Mix();
  if (m == nullptr || b.Empty() || index < 0 || index >= b.Count()) return audio::kNoVoice;
  const audio::WaveEntry& e = b.entries[size_t(index)];
  if (e.data == nullptr || e.format == nullptr) return audio::kNoVoice;
  audio::WaveFormat f = audio::EntryFormat(e);
  // Hands the mixer the same tag that SetupSoundBank used to accept the entry.
  f.tag = audio::EntryFormatTag(e);
  VoiceId v = m->CreateVoice(f);
  if (v == audio::kNoVoice) {
    log::Warn("sound: %s entry %d: format not playable", b.path.c_str(), index);
    return v;
  }
  audio::VoiceBuffer buf;
  // Goes along with the raw data pointer, because the bank may be released while the voice still
  // plays; UnloadVoiceBanksNotKept, for one, does not stop channels first.
  buf.owner = b.data;
  buf.data = e.data;
  buf.bytes = e.dataSize;
  // An entry with a loop length repeats endlessly and ends only by being stopped; without one the
  // buffer's loop fields keep their defaults.
  if (e.loopLength != 0) {
    buf.loopBegin = e.loopStart;
    buf.loopLength = e.loopLength;
    buf.loopCount = audio::kLoopInfinite;
  }
  if (!m->SubmitBuffer(v, buf)) {
    log::Error("sound: %s entry %d: bad data or loop region (start %u, length %u)",
               b.path.c_str(), index, e.loopStart, e.loopLength);
    m->DestroyVoice(v);
    return audio::kNoVoice;
  }
  // Leaves out the fade gain: callers pass a freshly freed channel, whose fade gain is 1.
  m->SetVolume(v, category * preset);
  m->Start(v);
  return v;
}

// ---------------------------------------------------------------------------------------------
// Engine

void StartEngine(int32_t index) {
  // The old engine is closed before the new one is opened. Callers must have freed every channel
  // by now, as voice ids belong to the old mixer.
  g_mgr->engine.reset();
  if (index < 0) return;  // "No Audio"
  if (g_engineFactory) g_mgr->engine = g_engineFactory(index);
  else g_mgr->engine = audio::Engine::Create(index);
  if (g_mgr->engine == nullptr) {
    log::Warn("sound: no audio output; the game runs silent");
    return;
  }
  ApplyMaster();
}

void ResetState() {
  *g_mgr = Manager{};
  // The category is set before FreeChannel because that function reads it to choose the volumes.
  // The category volumes must also be loaded already, as CreateAudioManager does.
  for (auto& c : g_mgr->bgmCh) { c.category = kCatBgm; FreeChannel(c); }
  for (auto& c : g_mgr->seCh) { c.category = kCatSe; FreeChannel(c); }
  for (auto& c : g_mgr->voiceCh) { c.category = kCatVoice; FreeChannel(c); }
}

std::vector<AudioDeviceInfo> DeviceList() {
  std::vector<AudioDeviceInfo> list;
  list.push_back({u"No Audio", u"No Audio", -1});
  list.push_back({u"Default", u"Default", 0});
  std::vector<audio::OutputDeviceInfo> devices =
      g_lister ? g_lister() : audio::Engine::ListOutputDevices(9);
  for (const auto& d : devices) {
    // Two fixed entries plus at most 9 devices. The cap matters for a replaced lister, which is
    // not told the limit.
    if (list.size() >= 11) break;
    // Names of any UTF-8, as the settings file keeps them.
    std::u16string id, name;
    if (!DecodeUtf8(d.id, &id)) id = Utf8ToUtf16(d.id);
    if (!DecodeUtf8(d.displayName, &name)) name = Utf8ToUtf16(d.displayName);
    list.push_back({id, name, d.index});
  }
  return list;
}

// Handles of released channels match nothing, so stopping or fading a sound that has already ended
// has no effect.
Channel* FindSe(uint32_t handle) {
  if (g_mgr == nullptr || handle == kSoundFail) return nullptr;
  for (auto& c : g_mgr->seCh) {
    if (c.handle == handle) return &c;
  }
  return nullptr;
}

bool ValidSlot(int slot, int count) { return g_mgr != nullptr && slot >= 0 && slot < count; }

void PlayVoiceEntry(int channel, int32_t soundId) {
  if (!ValidSlot(channel, kVoiceChannels) || soundId < 1000) return;
  // A sound id is (bank + 1) * 1000 + entry: 5007 means bank 4, entry 7. Ids below 1000 would give
  // a negative bank and are refused above.
  const int32_t bankId = soundId / 1000 - 1;
  const int32_t line = soundId % 1000;
  SoundBank* bank = nullptr;
  for (auto& b : g_mgr->voice) {
    if (!b.Empty() && b.id == bankId) bank = &b;
  }
  // Checked before the channel is touched, so a request for a bank that is not loaded or a line it
  // lacks leaves the current voice playing.
  if (bank == nullptr || line >= bank->Count()) return;
  Channel& c = g_mgr->voiceCh[channel];
  if (!c.Free()) FreeChannel(c);
  c.categoryVolume = g_categoryVolume[kCatVoice];
  c.voice = CreateSoundVoice(*bank, line, c.categoryVolume, c.presetVolume);
  if (c.voice == audio::kNoVoice) return;
  c.soundId = soundId;
  // Built from channel and id: channel 1 with id 5007 (0x138F) gives 0x8001138F. The high bit
  // keeps it apart from the small counter values that sound effects start with.
  c.handle = 0x80000000u + (uint32_t(channel) << 16) + uint32_t(soundId);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void SetAudioSettingsSource(std::function<AudioSettings()> s) { g_settings = std::move(s); }
void SetAudioEngineFactory(std::function<std::unique_ptr<audio::Engine>(int)> f) {
  g_engineFactory = std::move(f);
}
void SetAudioDeviceLister(std::function<std::vector<audio::OutputDeviceInfo>()> l) {
  g_lister = std::move(l);
}
void SetSoundBankReader(std::function<bool(const std::string&, std::vector<uint8_t>*)> r) {
  g_reader = std::move(r);
}
void SetVoiceLanguageWord(std::function<uint32_t*()> w) { g_voiceWord = std::move(w); }

void CreateAudioManager() {
  if (g_mgr != nullptr) return;
  g_mgr = new Manager();
  AudioSettings s = Settings();
  // Read before ResetState, which copies these volumes into every channel.
  g_categoryVolume[kCatBgm] = SafeVolume(s.bgmVolume);
  g_categoryVolume[kCatSe] = SafeVolume(s.sfxVolume);
  g_categoryVolume[kCatVoice] = SafeVolume(s.voVolume);
  ResetState();
  g_mgr->current = g_mgr->requested = GetConfiguredAudioDeviceIndex();
  StartEngine(g_mgr->current);
}

void DestroyAudioManager() {
  if (g_mgr == nullptr) return;
  // Freed while the engine is alive; after the reset there would be no mixer left to destroy the
  // voices through.
  for (auto& c : g_mgr->bgmCh) FreeChannel(c);
  for (auto& c : g_mgr->seCh) FreeChannel(c);
  for (auto& c : g_mgr->voiceCh) FreeChannel(c);
  g_mgr->engine.reset();
  delete g_mgr;
  g_mgr = nullptr;
}

bool IsAudioEngineRunning() { return g_mgr != nullptr && g_mgr->engine != nullptr; }
audio::Engine* GetAudioEngine() { return g_mgr ? g_mgr->engine.get() : nullptr; }

void UpdateAudio() {
  if (g_mgr == nullptr) return;
  // The device switch happens here and not in the selection calls. Music banks are released along
  // with the channels, while effect and voice banks stay loaded for the new engine.
  if (g_mgr->requested != g_mgr->current) {
    for (int i = 0; i < kBgmChannels; ++i) {
      FreeChannel(g_mgr->bgmCh[i]);
      ReleaseBank(g_mgr->bgm[i]);
    }
    for (auto& c : g_mgr->seCh) FreeChannel(c);
    for (auto& c : g_mgr->voiceCh) FreeChannel(c);
    // Updated even if the engine then fails to start, so a missing device is tried once and not on
    // every update.
    g_mgr->current = g_mgr->requested;
    StartEngine(g_mgr->current);
    if (g_mgr->engine) {
      // Makes the new device audible at once: music cue 1 in slot 0 and effect 2004, which is
      // entry 4 of bank 1. PlaySe is silent if that bank is not loaded.
      PlayBgm(1, 0);
      PlaySe(2004);
    }
  }
  if (!g_mgr->engine) return;
  auto step = [](Channel& c) {
    if (c.Free()) return;
    // Tested before StepFade, so the final zero gain reaches the mixer in one update and the voice
    // is destroyed in the next. With the voice gone, Queued gives 0 and the channel is freed in
    // the same pass.
    if ((c.flags & kStopWhenFaded) && std::fabs(c.fade.current) <= kEpsilon) {
      DestroyVoice(c);
      c.flags &= ~kStopWhenFaded;
    }
    if (c.fade.active) {
      StepFade(c);
      ApplyVolume(c);
    }
    // Also how sounds that played to their end give back their channel. The handle stops being
    // valid here.
    if (Queued(c) == 0) FreeChannel(c);
  };
  for (auto& c : g_mgr->bgmCh) step(c);
  for (auto& c : g_mgr->voiceCh) step(c);
  for (auto& c : g_mgr->seCh) step(c);
}

// ---------------------------------------------------------------------------------------------
// Music

void LoadBgm(int slot, uint32_t cue, bool) {
  if (!ValidSlot(slot, kBgmChannels)) return;
  SoundBank& b = g_mgr->bgm[slot];
  // The same cue is kept without reading it again, and its channel is not disturbed. After a
  // failed load the slot is empty, so the next call tries again.
  if (!b.Empty() && b.id == int32_t(cue)) return;
  // Any other cue stops the slot's music at once, even if the new one then cannot be loaded; the
  // slot is left empty in that case and StartBgm fails.
  FreeChannel(g_mgr->bgmCh[slot]);
  ReleaseBank(b);
  if (cue < sound::kBgmCueCount) {
    SetupSoundBank(b, int32_t(cue), sound::BgmPath(cue));
  } else if (cue >= sound::kFirstAddOnBgm && cue <= sound::kLastAddOnBgm) {
    // Add-on music: read from the add-on folder as its rules allow, else nothing plays.
    const std::string path = sound::AddOnBgmFile(cue);
    if (!path.empty()) SetupSoundBank(b, int32_t(cue), path, 2);
  }
}

void LoadBgmVersion(int slot, uint32_t cue, bool alternate) {
  // An alternate without a second name leaves the slot as it was. The range test comes first so
  // the name is looked up only for cues below kBgmCueCount.
  if (alternate && (cue >= sound::kBgmCueCount || sound::BgmCueSecondName(cue)[0] == '\0')) return;
  LoadBgm(slot, cue, alternate);
}

uint32_t StartBgm(int slot) {
  if (!ValidSlot(slot, kBgmChannels)) return kSoundFail;
  SoundBank& b = g_mgr->bgm[slot];
  if (b.Empty()) return kSoundFail;
  Channel& c = g_mgr->bgmCh[slot];
  // Music already sounding goes on and is reported as started. If it is fading out to stop, it is
  // freed and begun again from the start at full fade gain.
  if (!c.Free() && c.soundId == b.id && !(c.flags & kStopWhenFaded) && Queued(c) != 0) {
    return uint32_t(b.id);
  }
  if (!c.Free()) FreeChannel(c);
  c.categoryVolume = g_categoryVolume[kCatBgm];
  c.voice = CreateSoundVoice(b, 0, c.categoryVolume, c.presetVolume);
  if (c.voice == audio::kNoVoice) return kSoundFail;
  c.soundId = b.id;
  c.handle = 0x80000000u + (uint32_t(slot) << 16) + uint32_t(b.id);
  // Returns the cue number, not the channel handle.
  return uint32_t(b.id);
}

void PlayBgm(uint32_t cue, int slot) {
  if (!ValidSlot(slot, kBgmChannels)) return;
  const Channel& c = g_mgr->bgmCh[slot];
  // Lets callers ask for the same cue repeatedly without restarting it.
  if (!c.Free() && c.soundId == int32_t(cue) && Queued(c) != 0) return;
  LoadBgm(slot, cue, false);
  StartBgm(slot);
}

void StopBgm(int slot, bool fade) {
  if (ValidSlot(slot, kBgmChannels)) StopChannel(g_mgr->bgmCh[slot], !fade);
}

void PauseBgm(int slot, bool pause) {
  if (!ValidSlot(slot, kBgmChannels)) return;
  Channel& c = g_mgr->bgmCh[slot];
  if (audio::Mixer* m = Mix(); m && c.voice != audio::kNoVoice) {
    // The pause is not recorded in the channel, so UpdateAudio goes on stepping its fades
    // meanwhile.
    if (pause) m->Stop(c.voice);
    else m->Start(c.voice);
  }
}

bool IsBgmPlaying(int slot) { return ValidSlot(slot, kBgmChannels) && Queued(g_mgr->bgmCh[slot]) != 0; }

uint32_t GetBgmSlotCue(int slot) {
  if (!ValidSlot(slot, kBgmChannels) || g_mgr->bgmCh[slot].Free()) return kSoundFail;
  return uint32_t(g_mgr->bgmCh[slot].soundId);
}

// Levels are gains times 127. Music stays within 0-127; a sound effect may be raised above its
// recorded level (a call at 152 plays at gain 1.2), up to 255 (gain 2).
static void FadeChannelVolume(Channel& c, uint32_t level, uint32_t maxLevel, uint32_t frames) {
  if (c.Free()) return;
  const float target = float(level > maxLevel ? maxLevel : level) / 127.0f;
  if (frames == 0) {
    // Replacing the whole fade also ends a ramp in progress, which would otherwise overwrite the
    // new gain on the next update.
    c.fade = Fade{};
    c.fade.current = target;
  } else {
    StartFade(c, float(frames) / 60.0f, target);
  }
  ApplyVolume(c);
}

void FadeBgmVolume(int slot, uint32_t level, uint32_t frames) {
  if (ValidSlot(slot, kBgmChannels)) FadeChannelVolume(g_mgr->bgmCh[slot], level, 127, frames);
}

void FadeSeVolume(uint32_t handle, uint32_t level, uint32_t frames) {
  if (Channel* c = FindSe(handle)) FadeChannelVolume(*c, level, 255, frames);
}

// ---------------------------------------------------------------------------------------------
// Sound effects

void LoadSeBank(int bank) {
  if (!ValidSlot(bank, kSeBanks)) return;
  SoundBank& b = g_mgr->se[bank];
  // Banks are read once and then kept, except bank 9, which is read anew on every call. Its
  // sounds, ids 10000-10999, are stopped first.
  if (!b.Empty() && bank != 9) return;
  if (bank == 9) {
    for (auto& c : g_mgr->seCh) {
      if (!c.Free() && c.soundId / 1000 - 1 == 9) FreeChannel(c);
    }
  }
  SetupSoundBank(b, bank, sound::SeBankPath(uint32_t(bank)));
}

void LoadSeBanksForSet(int set) {
  static const std::vector<int> kSets[24] = {
      {1},       {0, 1, 3}, {0, 1, 9}, {0, 1, 3}, {0, 1}, {0, 1}, {0, 1}, {0, 1},
      {0, 1},    {0, 1},    {0, 1},    {0, 1},    {0, 1}, {0, 1}, {0, 1}, {},
      {},        {},        {},        {8, 3},    {10},   {11},   {0, 3, 1, 8, 9, 10, 11},
      {0, 3, 1, 8, 9, 10, 11}};
  if (set < 0 || set >= 24) return;
  // Adds banks to those already loaded and unloads nothing. Set 2, for example, makes sure of
  // banks 0 and 1 and reads bank 9 again; sets 15 to 18 load nothing.
  for (int bank : kSets[set]) LoadSeBank(bank);
}

uint32_t PlaySe(int32_t id) {
  // The id range keeps the bank index within 0-11, which is the only bound checked before the bank
  // array is indexed.
  if (g_mgr == nullptr || !g_mgr->engine || id < 1000 || id > 12999) return kSoundFail;
  const int bankIndex = id / 1000 - 1;
  const int entry = id % 1000;
  const SoundBank& bank = g_mgr->se[bankIndex];
  if (bank.Empty() || entry >= bank.Count()) return kSoundFail;
  Channel* target = nullptr;
  // These two ids are not restarted while they hold a channel; the new request fails instead.
  if (id == 1012 || id == 1013) {
    for (auto& c : g_mgr->seCh) {
      if (!c.Free() && c.soundId == id) return kSoundFail;
    }
  }
  // Any other id restarts on the channel it already holds, so one effect never takes up two
  // channels. Only then is a free channel sought, and last of all one is stolen.
  for (auto& c : g_mgr->seCh) {
    if (!c.Free() && c.soundId == id) {
      FreeChannel(c);
      target = &c;
      break;
    }
  }
  if (target == nullptr) {
    for (auto& c : g_mgr->seCh) {
      if (c.Free()) {
        target = &c;
        break;
      }
    }
  }
  if (target == nullptr) {
    // Steal the oldest sound by play order (handles wrap, so they cannot tell the age).
    target = &g_mgr->seCh[0];
    for (auto& c : g_mgr->seCh) {
      if (c.order < target->order) target = &c;
    }
    FreeChannel(*target);
  }
  Channel& c = *target;
  c.categoryVolume = g_categoryVolume[kCatSe];
  c.voice = CreateSoundVoice(bank, entry, c.categoryVolume, c.presetVolume);
  if (c.voice == audio::kNoVoice) return kSoundFail;
  if (g_mgr->seCounter == kSoundFail) g_mgr->seCounter = 0;  // never hand out the failure value
  c.soundId = id;
  // Set only after the voice exists, as it marks the channel as used. The counter is 32 bits wide
  // and wraps.
  c.handle = g_mgr->seCounter++;
  c.order = ++g_mgr->playOrder;
  return c.handle;
}

void StopSe(uint32_t handle, bool fade) {
  if (Channel* c = FindSe(handle)) StopChannel(*c, !fade);
}

bool IsSePlaying(uint32_t handle) {
  Channel* c = FindSe(handle);
  return c != nullptr && Queued(*c) != 0;
}

void StopVoiceChannel(int channel, bool fade) {
  if (ValidSlot(channel, kVoiceChannels)) StopChannel(g_mgr->voiceCh[channel], !fade);
}

void StopAllBgm(bool fade) {
  if (g_mgr) for (auto& c : g_mgr->bgmCh) StopChannel(c, !fade);
}
void StopAllSe(bool fade) {
  if (g_mgr) for (auto& c : g_mgr->seCh) StopChannel(c, !fade);
}
void StopAllVoices(bool fade) {
  if (g_mgr) for (auto& c : g_mgr->voiceCh) StopChannel(c, !fade);
}
void StopAllSound(bool fade) {
  StopAllBgm(fade);
  StopAllSe(fade);
  StopAllVoices(fade);
}
void StopAllSeImmediately() { StopAllSe(false); }

void StopAllBgmAndRelease() {
  if (g_mgr == nullptr) return;
  for (int i = 0; i < kBgmChannels; ++i) {
    FreeChannel(g_mgr->bgmCh[i]);
    ReleaseBank(g_mgr->bgm[i]);
  }
}

void StopVoicesAndUnloadVoiceBanks() {
  if (g_mgr == nullptr) return;
  for (auto& c : g_mgr->voiceCh) FreeChannel(c);
  for (auto& b : g_mgr->voice) ReleaseBank(b);
}

void PauseSeAndVoices(bool pause) {
  audio::Mixer* m = Mix();
  if (m == nullptr) return;
  // The two channel arrays differ in length, so the count is chosen by comparing the array's
  // address.
  for (Channel* set : {g_mgr->seCh, g_mgr->voiceCh}) {
    const int n = set == g_mgr->seCh ? kSeChannels : kVoiceChannels;
    for (int i = 0; i < n; ++i) {
      if (set[i].voice == audio::kNoVoice) continue;
      if (pause) m->Stop(set[i].voice);
      else m->Start(set[i].voice);
    }
  }
}

void ResumeSeAndVoices() { PauseSeAndVoices(false); }

void SetSoundCategoryVolume(int category, uint32_t level) {
  if (category < 0 || category > 2) return;
  // Level 64 gives a gain of about 0.504. It is stored for later sounds and then applied to the
  // channels of this category, keeping each one's fade.
  g_categoryVolume[category] = float(level > 127 ? 127 : level) / 127.0f;
  if (g_mgr == nullptr) return;
  Channel* sets[3] = {g_mgr->bgmCh, g_mgr->seCh, g_mgr->voiceCh};
  const int counts[3] = {kBgmChannels, kSeChannels, kVoiceChannels};
  for (int i = 0; i < counts[category]; ++i) {
    Channel& c = sets[category][i];
    c.categoryVolume = g_categoryVolume[category];
    ApplyVolume(c);
  }
}

// ---------------------------------------------------------------------------------------------
// Voices

void LoadVoiceBank(int slot, int character, bool alternate) {
  if (!ValidSlot(slot, kVoiceBanks) || character < 0 || character >= int(sound::kCharacterCount)) return;
  // Alternate banks are numbered after all the normal ones, so both versions of a character can be
  // loaded at the same time in different slots.
  const int32_t bankId = character + (alternate ? int32_t(sound::kCharacterCount) : 0);
  for (const auto& b : g_mgr->voice) {
    // A bank loaded in any slot is enough, as PlayVoiceEntry searches them all; the requested slot
    // then keeps what it holds.
    if (!b.Empty() && b.id == bankId) return;
  }
  const std::string path = sound::VoiceBankPath(uint32_t(bankId));
  // A replaced reader gets the plain bank path, without the language step.
  const std::string local = g_reader ? path : file::LocalizeVoicePath(path.c_str(), 0);
  SetupSoundBank(g_mgr->voice[slot], bankId, local);
}

}  // namespace gumo

namespace gumo {

// A voice bank held outside the manager's slots, so it outlasts slot releases and the manager
// itself. The caller owns it and ends it with FreeSoundBankRecord.
struct SoundBankRecord {
  SoundBank bank;
};

SoundBankRecord* LoadVoiceBankResident(int bankId) {
  if (bankId < 0 || bankId >= int(2 * sound::kCharacterCount)) return nullptr;
  auto* r = new SoundBankRecord();
  const std::string path = sound::VoiceBankPath(uint32_t(bankId));
  SetupSoundBank(r->bank, bankId, g_reader ? path : file::LocalizeVoicePath(path.c_str(), 0));
  if (r->bank.Empty()) {
    delete r;
    return nullptr;
  }
  r->bank.flags |= kBankResident;
  return r;
}

void AttachResidentVoiceBank(int slot, SoundBankRecord* record) {
  if (!ValidSlot(slot, kVoiceBanks) || record == nullptr) return;
  ReleaseBank(g_mgr->voice[slot]);
  // The slot's copy stays usable after the record is freed, and releasing the slot does not affect
  // the record.
  g_mgr->voice[slot] = record->bank;  // shares the data; the record keeps its own hold
}

void FreeSoundBankRecord(SoundBankRecord* record) { delete record; }

void PlayCharacterVoice(int channel, int character, int line, bool alternate) {
  if (g_mgr == nullptr || g_voicesMuted || character < 0 ||
      character >= int(sound::kCharacterCount) || line < 0 || line >= 1000) {
    return;
  }
  int32_t bankId = character;
  if (alternate) {
    for (const auto& b : g_mgr->voice) {
      if (!b.Empty() && b.id == character + int32_t(sound::kCharacterCount)) bankId = b.id;
    }
  }
  PlayVoiceEntry(channel, (bankId + 1) * 1000 + line);
}

void PlayVoiceById(int channel, int32_t soundId) {
  if (g_mgr == nullptr || g_voicesMuted) return;
  PlayVoiceEntry(channel, soundId);
}

bool IsVoicePlaying(int channel) {
  return ValidSlot(channel, kVoiceChannels) && Queued(g_mgr->voiceCh[channel]) != 0;
}

// Blocks new voice lines only; one already playing continues until it ends or is stopped.
void SetVoicesMuted(bool muted) { g_voicesMuted = muted; }

int KeepLoadedVoiceBanks(int kind) {
  if (kind != 2 || g_mgr == nullptr) return 0;
  for (int i = 0; i < kVoiceBanks; ++i) g_mgr->kept[i] = g_mgr->voice[i].id;
  return 1;
}

int UnloadVoiceBanksNotKept(int kind) {
  if (kind != 2 || g_mgr == nullptr) return 0;
  for (int i = 0; i < kVoiceBanks; ++i) {
    // Compared slot by slot: with kept ids 3, -1, -1, -1 and loaded ids 3, 7, -1, -1, only slot 1
    // is released. A kept bank that now sits in another slot does not count as kept.
    if (g_mgr->voice[i].id != g_mgr->kept[i]) ReleaseBank(g_mgr->voice[i]);
  }
  return 1;
}

void SyncVoiceLanguageFromConfig() {
  const bool jp = Settings().jpAudio;
  // Bit 30 of the word is clear for jpAudio and set otherwise; the other bits are preserved. With
  // a word source installed, the language is then taken from the word, else straight from the
  // setting.
  if (uint32_t* w = g_voiceWord ? g_voiceWord() : nullptr) {
    *w = jp ? (*w & ~(1u << 30)) : (*w | (1u << 30));
  }
  UpdateVoiceLanguage();
  if (!g_voiceWord) file::SetVoiceLanguage(jp ? 0 : 1);
}

void UpdateVoiceLanguage() {
  if (uint32_t* w = g_voiceWord ? g_voiceWord() : nullptr) file::SetVoiceLanguage((*w >> 30) & 1);
}

void SetAudioMutedForFocus(bool muted) {
  if (g_mgr == nullptr) return;
  // Focus and replay each have their own bit, so ending one mute does not lift the other: with
  // both set the value is 3, and clearing focus leaves 2, still silent.
  g_mgr->mute = muted ? (g_mgr->mute | 1u) : (g_mgr->mute & ~1u);
  ApplyMaster();
}

void SetAudioMutedForReplay(bool muted) {
  if (g_mgr == nullptr) return;
  g_mgr->mute = muted ? (g_mgr->mute | 2u) : (g_mgr->mute & ~2u);
  ApplyMaster();
}

// ---------------------------------------------------------------------------------------------
// Devices

void EnumerateAudioDevices(std::vector<AudioDeviceInfo>* out) { *out = DeviceList(); }

int32_t FindAudioDeviceIndex(const AudioDeviceInfo& info) {
  for (const auto& d : DeviceList()) {
    if (d.displayName == info.displayName && d.id == info.id) return d.index;
  }
  // Not found is -2 because -1 is the index of "No Audio".
  return -2;
}

int32_t GetConfiguredAudioDeviceIndex() {
  AudioSettings s = Settings();
  // The index given here is a filler; the search compares only id and display name.
  AudioDeviceInfo info{s.deviceId, s.description, 0};
  int32_t index = FindAudioDeviceIndex(info);
  if (index == -2) {
    log::Warn("sound: the configured output device \"%s\" is not present; using the default",
              EncodeUtf8(s.description).c_str());
    return 0;
  }
  return index;
}

void SelectAudioDevice(AudioDeviceInfo* info) {
  auto list = DeviceList();
  for (const auto& d : list) {
    if (d.displayName == info->displayName && d.id == info->id) {
      *info = d;
      // Only records the wish; UpdateAudio performs the switch. A device not in the list changes
      // neither this nor the caller's info.
      if (g_mgr) g_mgr->requested = d.index;
      return;
    }
  }
}

void StepAudioDeviceSelection(bool forward, AudioDeviceInfo* info) {
  auto list = DeviceList();
  // An unknown device counts as the first entry. The list always has its two fixed entries, so the
  // modulo below never divides by zero.
  size_t at = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].displayName == info->displayName && list[i].id == info->id) at = i;
  }
  // Adding the size before subtracting keeps the unsigned value from going below zero: with 3
  // entries, stepping back from 0 gives (0 + 3 - 1) % 3 = 2.
  at = forward ? (at + 1) % list.size() : (at + list.size() - 1) % list.size();
  *info = list[at];
  if (g_mgr) g_mgr->requested = list[at].index;
}

int32_t GetRequestedAudioDevice() { return g_mgr ? g_mgr->requested : -1; }

float GetChannelVolume(int category, int channel) {
  if (g_mgr == nullptr || category < 0 || category > 2) return 0;
  Channel* sets[3] = {g_mgr->bgmCh, g_mgr->seCh, g_mgr->voiceCh};
  const int counts[3] = {kBgmChannels, kSeChannels, kVoiceChannels};
  if (channel < 0 || channel >= counts[category]) return 0;
  const Channel& c = sets[category][channel];
  if (c.voice == audio::kNoVoice) return 0;
  // The mixer is not tested again, since a channel has a voice only while an engine exists:
  // channels are freed before the engine is replaced or closed.
  return Mix()->GetVolume(c.voice);
}

uint32_t GetChannelHandle(int category, int channel) {
  if (g_mgr == nullptr || category < 0 || category > 2) return kSoundFail;
  Channel* sets[3] = {g_mgr->bgmCh, g_mgr->seCh, g_mgr->voiceCh};
  const int counts[3] = {kBgmChannels, kSeChannels, kVoiceChannels};
  if (channel < 0 || channel >= counts[category]) return kSoundFail;
  return sets[category][channel].handle;
}

int32_t GetChannelSoundId(int category, int channel) {
  if (g_mgr == nullptr || category < 0 || category > 2) return -1;
  Channel* sets[3] = {g_mgr->bgmCh, g_mgr->seCh, g_mgr->voiceCh};
  const int counts[3] = {kBgmChannels, kSeChannels, kVoiceChannels};
  if (channel < 0 || channel >= counts[category]) return -1;
  return sets[category][channel].Free() ? -1 : sets[category][channel].soundId;
}

float GetMasterVolume() {
  audio::Mixer* m = Mix();
  return m ? m->MasterVolume() : 0.0f;
}

void SetSePlayCounter(uint32_t value) {
  // Sets the handle the next sound effect will get; if it is the failure value, PlaySe starts from
  // 0 instead.
  if (g_mgr) g_mgr->seCounter = value;
}

}  // namespace gumo
