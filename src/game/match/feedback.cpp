/*
 * Turns match events into sound, voice and music requests, and keeps one process-wide record of
 * the sink, the timed voices and the music channels. Immediate requests go straight to the sink,
 * while delayed voices and fade-outs only leave a countdown behind. UpdateMatchFeedback must run
 * once a frame to move those countdowns on: it plays the due voices and turns a finished fade-out
 * into a pause. Channel state changes even when no sink is set.
 */
#include "src/game/match/feedback.h"

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"

namespace Gumo {
namespace {

struct DelayedVoiceSlot {
  u8 state = 0;  // bit 0 active, bits 1-7 remaining repeats
  u8 voice = 0;
  u8 countdown = 0;
  u8 interval = 0;
};

struct BgmChannelState {
  u8 paused = 0;
  // Updates left until the channel is paused; 0 means no fade-out is pending.
  u16 fadeCountdown = 0;
};

struct FeedbackState {
  IMatchAudio* audio = nullptr;
  DelayedVoiceSlot voices[4];
  BgmChannelState channels[5];
};

FeedbackState& State() {
  static FeedbackState s;
  return s;
}

bool ValidChannel(u32 ch) { return ch < 5; }

// True only when a manager exists, which lets PlayPlayerVoice use the manager without a check of
// its own.
bool VoicesAllowed() {
  Manager* m = GetManager();
  return m != nullptr && m->IsVoiceEnabled() && IsMatchSoundEnabled();
}

void PlayVoiceNow(u32 player, u32 voice) {
  Manager* m = GetManager();
  IMatchAudio* audio = State().audio;
  // Checked again here because a delayed voice comes due long after it was registered, when the
  // manager, sink or player may be gone.
  if (m == nullptr || audio == nullptr) return;
  IMatchPlayer* p = m->GetPlayer(static_cast<int>(player));
  if (p == nullptr || p->GetCharacter() == ~0u) return;
  const PlayerSettingRecord* rec = GetPlayerSetting(player);
  const bool alternate = rec != nullptr && rec->AlternateVoice();
  audio->PlayCharacterVoice(player, p->GetCharacter(), voice, alternate);
}

}  // namespace

void SetMatchAudio(IMatchAudio* audio) { State().audio = audio; }
IMatchAudio* GetMatchAudio() { return State().audio; }

u16 GetMatchSoundId(int kind) {
  static const u16 kFirst[34] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1012, 1013,
                                 1014, 1015, 1016, 1017, 1011, 1021, 1022, 1029, 1026, 1027, 1028, 1023,
                                 1020, 1018, 1026, 1026, 1026, 1025, 1025, 1018, 1018, 1018};
  // The bounds are tested in rising order, so each line covers only what the earlier ones left:
  // kind 45 gives 1018, 58 gives 1000, and 70 to 74 give 8003.
  if (kind < 0 || kind >= kMatchSoundKinds) return 65535;
  if (kind < 34) return kFirst[kind];
  if (kind <= 47) return 1018;
  if (kind <= 51) return 6003;
  if (kind <= 57) return 5003;
  if (kind == 58) return 1000;
  if (kind <= 69) return 7003;
  return 8003;
}

bool IsMatchSoundEnabled() {
  const GameSettingRecord* g = GetGameSetting();
  // In these cases the player's style option is not consulted; otherwise sound is off only when a
  // style record exists and says so.
  if (g->playKind == 3 || g->gameType == 3 || g->challengeKind == 0) return true;
  const StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  return style == nullptr || style->soundOn != 0;
}

u32 PlayPlayerSe(u32, u32 kind, u32) {
  const u16 id = GetMatchSoundId(static_cast<int>(kind));
  if (!IsMatchSoundEnabled() || id == 65535 || State().audio == nullptr) return ~0u;
  return State().audio->PlaySe(id);
}

i32 PlayMatchSe(u32 kind, u32 value) {
  u32 h = PlayPlayerSe(0, kind, value);
  return h == ~0u ? -1 : static_cast<i32>(h);
}

void PlayPlayerVoice(u32 player, u32 voice, u32, bool cancelDelayed) {
  if (!VoicesAllowed()) return;
  Manager* m = GetManager();
  IMatchPlayer* p = m->GetPlayer(static_cast<int>(player));
  if (p == nullptr || p->GetCharacter() == ~0u) return;
  // Reached only once the new voice may play, so a refused request leaves the pending one running.
  if (cancelDelayed) CancelPendingVoice(player);
  PlayVoiceNow(player, voice);
}

void RegisterDelayedVoice(u32 player, u32 voice, u32 repeats, u32 interval) {
  if (player >= 4) return;
  DelayedVoiceSlot& s = State().voices[player];
  // Packs the count above the active bit: 3 repeats give 7, and with interval 20 the voice plays
  // on updates 20, 40 and 60 as the state goes 7, 5, 3, 0.
  s.state = static_cast<u8>((repeats & 0x7F) * 2 + 1);
  s.voice = static_cast<u8>(voice);
  s.countdown = static_cast<u8>(interval);
  s.interval = static_cast<u8>(interval);
}

void CancelPendingVoice(u32 player) {
  // Clearing the active bit is enough, since the update skips the slot and a new registration
  // overwrites the rest.
  if (player < 4) State().voices[player].state &= static_cast<u8>(~1u);
}

bool IsPlayerVoicePending(u32 player) { return player < 4 && (State().voices[player].state & 1) != 0; }

bool IsPlayerVoiceBusy(u32 player) {
  if (player >= 4) return false;
  if ((State().voices[player].state & 1) != 0) return true;
  return State().audio != nullptr && State().audio->IsVoicePlaying(player);
}

void ResumeBgmChannel(u32 ch, u32 frames) {
  if (!ValidChannel(ch)) return;
  BgmChannelState& s = State().channels[ch];
  IMatchAudio* a = State().audio;
  if (s.paused != 0) {
    if (a) a->PauseBgm(ch, false);
    s.paused = 0;
  }
  // Drops a pending fade-out, which would otherwise pause the channel again while its volume
  // rises.
  s.fadeCountdown = 0;
  if (a) a->FadeBgmVolume(ch, 127, frames);
}

void FadeOutAndPauseBgm(u32 ch, u32 frames) {
  if (!ValidChannel(ch)) return;
  // The pause itself comes from UpdateMatchFeedback: with 30 frames, the 30th update pauses the
  // channel.
  State().channels[ch].fadeCountdown = static_cast<u16>(frames);
  if (State().audio) State().audio->FadeBgmVolume(ch, 0, frames);
}

void RestartBgmChannel(u32 ch, u32) {
  if (!ValidChannel(ch)) return;
  BgmChannelState& s = State().channels[ch];
  IMatchAudio* a = State().audio;
  if (s.paused != 0 && a) a->PauseBgm(ch, false);
  s.fadeCountdown = 0;
  if (a) {
    a->FadeBgmVolume(ch, 127, 0);
    a->StartBgm(ch);
  }
}

void SetBgmChannelPaused(u32 ch, bool pause) {
  if (!ValidChannel(ch)) return;
  State().channels[ch].paused = pause ? 1 : 0;
  if (State().audio) State().audio->PauseBgm(ch, pause);
}

bool IsBgmChannelPaused(u32 ch) { return ValidChannel(ch) && State().channels[ch].paused != 0; }

void StopBgmChannel(u32 ch, bool fade) {
  if (!ValidChannel(ch)) return;
  // Forgets the countdown too, so no late pause reaches a stopped channel.
  State().channels[ch] = BgmChannelState{};
  if (State().audio) State().audio->StopBgm(ch, fade);
}

u32 GetBgmChannelCueBase(u32 ch) { return 1000 * (ch + 1); }

void UpdateMatchFeedback() {
  FeedbackState& st = State();
  for (u32 p = 0; p < 4; ++p) {
    DelayedVoiceSlot& s = st.voices[p];
    if ((s.state & 1) == 0) continue;
    if (s.countdown > 0) s.countdown--;
    if (s.countdown != 0) continue;
    s.countdown = s.interval;
    // A muted voice still uses up its repeat, so the pending state runs the same whatever the
    // sound settings are.
    if (VoicesAllowed()) PlayVoiceNow(p, s.voice);
    u8 repeats = static_cast<u8>((s.state >> 1) - 1);
    s.state = repeats == 0 ? 0 : static_cast<u8>(repeats * 2 + 1);
  }
  for (u32 ch = 0; ch < 5; ++ch) {
    BgmChannelState& c = st.channels[ch];
    if (c.fadeCountdown == 0) continue;
    if (--c.fadeCountdown == 0) {
      c.paused = 1;
      if (st.audio) st.audio->PauseBgm(ch, true);
    }
  }
}

void ResetMatchFeedback() {
  // The sink outlives the reset, and it gets no call here, so music already playing is not
  // stopped.
  IMatchAudio* a = State().audio;
  State() = FeedbackState{};
  State().audio = a;
}

}  // namespace Gumo
