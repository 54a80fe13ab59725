// The field's sounds and the garbage drop's voices in a match of the game's own players, heard
// through the match's sound sink (the one the match scene installs) at the audio manager: its
// engine has no device, and after every step the test pulls one frame of samples from it and
// runs the audio update, as the device and the frame loop would.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/match_audio.h"
#include "src/platform/audio/wave.h"
#include "src/system/file/narc.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/sound/sound_names.h"

namespace Gumo {
namespace {

using Player::GumoPlayerBase;

// Match sound table rows and their sound ids (the table's own numbers).
constexpr int32_t kLandingSe = 1010;       // row 9, a piece's landing
constexpr int32_t kFewGarbageSe = 1012;    // row 10, the landing of a drop of fewer than 6
constexpr int32_t kGarbageLandedSe = 1013; // row 11, the landing of a drop of 6 or more
constexpr int32_t kAllClearSe = 1022;      // row 18
constexpr int32_t kHardBreakSe = 1018;     // row 25
constexpr int32_t kTenthLevelSe = 1026;    // row 26
constexpr int kCharacter = 3;

struct Heard {
  u32 frame;
  int32_t id;
  bool operator==(const Heard& o) const { return frame == o.frame && id == o.id; }
};
void PrintTo(const Heard& h, std::ostream* os) { *os << "{" << h.frame << ", " << h.id << "}"; }

struct CutInCall {
  u32 frame;
  u8 player, kind;
  bool operator==(const CutInCall& o) const { return frame == o.frame && player == o.player && kind == o.kind; }
};
void PrintTo(const CutInCall& c, std::ostream* os) {
  *os << "{" << c.frame << ", " << int(c.player) << ", " << int(c.kind) << "}";
}

struct CutInLog : Gumo::CutIn::Base {
  void PlayCharacterCutIn(uint8_t player, uint8_t kind, uint32_t, uint32_t) override {
    Manager* m = GetManager();
    IMatchPlayer* p = m != nullptr ? m->GetPlayer(player) : nullptr;
    played.push_back({p != nullptr ? p->GetFrame() : 0u, player, kind});
  }
  std::vector<CutInCall> played;
};

// A bank of short tones, one per entry.
std::vector<uint8_t> ToneBank(int entries) {
  std::vector<std::vector<uint8_t>> members;
  for (int i = 0; i < entries; ++i) {
    std::vector<int16_t> s(480, static_cast<int16_t>(500 + 100 * i));
    members.push_back(gumo::audio::WriteWaveFile({gumo::audio::kWaveTagPcm, 1, 48000, 0, 0, 16}, s.data(),
                                                 static_cast<uint32_t>(s.size() * 2), nullptr));
  }
  return gumo::file::narc::Write(members, false);
}

// How the match is set up before its round starts.
enum class Setting { kVersus, kChallengeSoundOff, kChallengeReplaySoundOff, kDemoSoundOff };

class FieldSounds : public ::testing::Test {
 protected:
  void TearDown() override {
    if (manager) manager->EndRound();
    mode.reset();
    manager.reset();
    SetMatchAudio(nullptr);
    gumo::DestroyAudioManager();
    gumo::SetSoundBankReader(nullptr);
    gumo::SetAudioEngineFactory(nullptr);
    gumo::SetAudioDeviceLister(nullptr);
    ResetGumo2ModeSetting();
  }

  void Start(Setting setting = Setting::kVersus) {
    SetMatchAudio(nullptr);
    ResetMatchFeedback();
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetGumo2ModeSetting();
    if (setting == Setting::kVersus) {
      SetupVersusMatch(1, 2, 0);
    } else {
      SetupChallengeMatch(1, 1);
    }
    const u32 players = GetGameSetting()->playerCount;
    for (u32 n = 0; n < players; ++n) {
      PlayerSettingRecord r = *GetPlayerSetting(n);
      r.flags = kNormalHandicap;
      r.character = kCharacter + static_cast<i32>(n);
      r.boost = 0;
      SetPlayerSetting(n, r);
    }
    if (setting != Setting::kVersus) {
      // Sound effects and voices off in the style options the match reads (the challenge's own,
      // and the classic rule's that the attract demo reads).
      StyleOptionRecord* style = GetCurrentStyleOptionRecord();
      ASSERT_NE(style, nullptr);
      style->soundOn = 0;
      if (setting == Setting::kChallengeReplaySoundOff) GetGameSetting()->playKind = kPlayReplay;
      if (setting == Setting::kDemoSoundOff) {
        GetGameSetting()->gameType = 3;
        ASSERT_NE(GetCurrentStyleOptionRecord(), nullptr);
        GetCurrentStyleOptionRecord()->soundOn = 0;
      }
    }

    se = ToneBank(40);
    voice = ToneBank(40);
    gumo::SetSoundBankReader([this](const std::string& path, std::vector<uint8_t>* out) {
      if (path == gumo::sound::SeBankPath(0) || path == gumo::sound::SeBankPath(1)) {
        *out = se;
        return true;
      }
      if (path.rfind("sound/voice/", 0) == 0) {
        *out = voice;
        return true;
      }
      return false;
    });
    gumo::SetAudioEngineFactory([](int) { return gumo::audio::Engine::CreateWithoutDevice(48000); });
    gumo::SetAudioDeviceLister([] { return std::vector<gumo::audio::OutputDeviceInfo>{}; });
    gumo::CreateAudioManager();
    ASSERT_TRUE(gumo::IsAudioEngineRunning());
    gumo::LoadSeBanksForSet(4);
    for (u32 n = 0; n < players; ++n) gumo::LoadVoiceBank(static_cast<int>(n), kCharacter + static_cast<int>(n), false);
    SetMatchAudio(&sink);

    manager = std::make_unique<Manager>(1, static_cast<int>(players));
    mode = std::make_unique<GameMode::Gumo2Mode>();
    mode->SetCutIn(&cutIns);
    manager->SetGameMode(mode.get());
    manager->ResetMatch();
    manager->SetSeed(3);
    manager->ResetRound();
    manager->ApplyPlayerColors();
    manager->BeginPlay();
  }

  GumoPlayerBase* P(int n = 0) { return static_cast<GumoPlayerBase*>(manager->GetPlayer(n)); }
  Field::GumoFieldBase* F() { return P()->GetField(); }

  // One step of player 0, then what reached the audio manager in it; then a frame of the device.
  void Step() {
    P()->Step();
    frame = P()->GetFrame();
    for (int ch = 0; ch < gumo::kSeChannels; ++ch) {
      const uint32_t h = gumo::GetChannelHandle(1, ch);
      if (h == gumo::kSoundFail || !seenSe.insert(h).second) continue;
      se_.push_back({frame, gumo::GetChannelSoundId(1, ch)});
    }
    const uint32_t v = gumo::GetChannelHandle(2, 0);
    if (v != gumo::kSoundFail && v != lastVoice) voices.push_back({frame, gumo::GetChannelSoundId(2, 0) % 1000});
    lastVoice = v;
    std::vector<float> out(800 * 2);
    gumo::GetAudioEngine()->mixer().Mix(out.data(), 800);
    gumo::UpdateAudio();
  }

  // Rows of the field from the bottom up: . empty, R G B Y P colours, O garbage, H hard garbage.
  // The field takes them as they stand and resolves them (its pair controller stops).
  void Load(const std::vector<std::string>& rows) {
    uint32_t kinds[78] = {};
    static const std::string kCodes = ".RGBYPOH";
    for (size_t i = 0; i < rows.size(); ++i)
      for (int x = 0; x < 6; ++x) kinds[(12 - i) * 6 + x] = static_cast<uint32_t>(kCodes.find(rows[i][x]));
    F()->LoadPattern(kinds);
  }

  // Steps until the condition holds after a step (true) or the bound passes.
  template <typename Done>
  bool StepUntil(Done done, int bound = 3000) {
    for (int i = 0; i < bound; ++i) {
      Step();
      if (done()) return true;
    }
    return false;
  }

  // The first step in which a piece of player 0's field stood in its landing state.
  bool SomePieceLanding(bool garbage) {
    for (int x = 1; x <= 6; ++x)
      for (Obj::GumoObjBase* p = F()->GetColumnObjects(x); p != nullptr; p = p->GetListNext())
        if (p->IsPiece() && p->GetState() == Obj::kLand && p->IsGarbage() == garbage) return true;
    return false;
  }
  std::vector<int32_t> SeAt(u32 f) const {
    std::vector<int32_t> ids;
    for (const Heard& h : se_)
      if (h.frame == f) ids.push_back(h.id);
    return ids;
  }
  bool WasHeard(int32_t id) const {
    for (const auto& h : se_)
      if (h.id == id) return true;
    return false;
  }

  Gumo::P2P::AudioManagerMatchAudio sink;
  CutInLog cutIns;
  std::vector<uint8_t> se, voice;
  std::unique_ptr<Manager> manager;
  std::unique_ptr<GameMode::Gumo2Mode> mode;
  u32 frame = 0;
  std::set<uint32_t> seenSe;
  std::vector<Heard> se_;     // sound effects, in the order they reached the manager
  std::vector<Heard> voices;  // voice lines of player 0's channel
  uint32_t lastVoice = gumo::kSoundFail;
};

// The pair comes to rest: its pieces land in the step the shape locks, and the landing row plays
// in that step, not before.
TEST_F(FieldSounds, ThePairsLandingPlaysInTheStepItLocks) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return P()->HasPairInPlay(); }));
  const u32 locks = P()->GetOperate()->GetLockCount();
  ASSERT_TRUE(StepUntil([&] { return P()->GetOperate()->GetLockCount() != locks; }));
  EXPECT_TRUE(SomePieceLanding(false));
  for (const Heard& h : se_) EXPECT_TRUE(h.id != kLandingSe || h.frame == frame) << h.frame;
  const std::vector<int32_t> at = SeAt(frame);
  EXPECT_NE(std::find(at.begin(), at.end(), kLandingSe), at.end()) << "nothing heard as the pair locked";
}

// A garbage drop: the voice by its size in the step of the drop (6-17 voice 28, 18 and more the
// heavy-garbage cut-in and voice 29, fewer than 6 nothing), and the garbage's landing row as the
// first of its pieces lands (row 11 for a drop of whole rows, 6 or more; else row 10).
TEST_F(FieldSounds, AGarbageDropsVoiceAndItsLanding) {
  struct Case {
    u32 garbage;
    int32_t voice;  // -1 none
    bool cutIn;
    int32_t landed;
  } cases[] = {{5, -1, false, kFewGarbageSe},
               {6, 28, false, kGarbageLandedSe},
               {17, 28, false, kGarbageLandedSe},
               {18, 29, true, kGarbageLandedSe},
               {30, 29, true, kGarbageLandedSe}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.garbage);
    Start();
    P()->GetOjamaGaugeAt(0)->AddConfirmed(1, c.garbage);
    Load({".....G"});  // not empty: an empty classic field counts an all clear
    ASSERT_TRUE(StepUntil([&] { return F()->GarbageDroppedThisTurn(); }));
    const u32 drop = frame;
    if (c.voice >= 0) {
      EXPECT_EQ(voices, (std::vector<Heard>{{drop, c.voice}}));
    } else {
      EXPECT_TRUE(voices.empty());
    }
    const std::vector<CutInCall> cutIn = c.cutIn ? std::vector<CutInCall>{{drop, 0, 6}} : std::vector<CutInCall>{};
    EXPECT_EQ(cutIns.played, cutIn);
    EXPECT_FALSE(WasHeard(c.landed));
    ASSERT_TRUE(StepUntil([&] { return SomePieceLanding(true); }));
    const std::vector<int32_t> at = SeAt(frame);
    EXPECT_NE(std::find(at.begin(), at.end(), c.landed), at.end()) << "nothing at the landing, frame " << frame;
    TearDown();
    seenSe.clear();
    se_.clear();
    voices.clear();
    cutIns.played.clear();
    lastVoice = gumo::kSoundFail;
  }
}

// The last four pieces erase: row 18 and the all-clear voice (27, the chain was short) in the
// step the all clear is counted (the link's own voice came before).
TEST_F(FieldSounds, AnAllClearPlaysRow18WhenItIsCounted) {
  Start();
  Load({"RRRR.."});
  ASSERT_TRUE(StepUntil([&] { return F()->GetAllClearCount() == 1; }));
  EXPECT_EQ(SeAt(frame), std::vector<int32_t>{kAllClearSe});
  EXPECT_EQ(voices.back(), (Heard{frame, 27}));
  EXPECT_EQ(std::count_if(se_.begin(), se_.end(), [](const Heard& h) { return h.id == kAllClearSe; }), 1);
}

// Fifteen pieces erased by a person at level 9 raise the level to 10 at the link's counter step,
// 24 steps after the erasure began (the effect wait), and row 26 plays then.
TEST_F(FieldSounds, EveryTenthLevelPlaysRow26AtTheLinksCounterStep) {
  Start();
  RuleBlock r = P()->GetRuleBlock();
  r.flags |= kRuleLevelUpByErase;
  P()->SetRuleBlock(r);
  F()->SetLevel(9);
  Load({"RRRRRR", "RRRRRR", "RRR..."});
  ASSERT_TRUE(StepUntil([&] { return F()->GetChainCount() == 1; }));
  const u32 erased = frame;
  ASSERT_TRUE(StepUntil([&] { return F()->GetLevel() == 10; }));
  EXPECT_EQ(frame, erased + 24);
  const std::vector<int32_t> at = SeAt(frame);
  EXPECT_NE(std::find(at.begin(), at.end(), kTenthLevelSe), at.end());
  EXPECT_EQ(std::count_if(se_.begin(), se_.end(), [](const Heard& h) { return h.id == kTenthLevelSe; }), 1);
}

// Hard garbage beside two pieces of one erasing group takes both hits at once and breaks: row 25
// as it vanishes, when its erase animation has counted 16 and then 8 at 1.65 a step (10 + 5
// steps, the first in the step the erasure began).
TEST_F(FieldSounds, BrokenHardGarbagePlaysRow25AsItVanishes) {
  Start();
  Load({"RRR...", "RH...."});
  ASSERT_TRUE(StepUntil([&] { return F()->GetChainCount() == 1; }));
  const u32 erased = frame;
  EXPECT_FALSE(WasHeard(kHardBreakSe));
  ASSERT_TRUE(StepUntil([&] { return WasHeard(kHardBreakSe); }, 200));
  EXPECT_EQ(frame, erased + 14);
}

// With the sound effects and voices off in the style options, a challenge is silent; its replay
// and the attract demo are not.
TEST_F(FieldSounds, SoundsOffInTheStyleOptionsSilenceOnlyAPlayedChallenge) {
  struct Case {
    const char* what;
    Setting setting;
    bool heard;
  } cases[] = {{"a challenge", Setting::kChallengeSoundOff, false},
               {"its replay", Setting::kChallengeReplaySoundOff, true},
               {"the attract demo", Setting::kDemoSoundOff, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.setting);
    P()->GetOjamaGaugeAt(0)->AddConfirmed(0, 18);
    Load({"RRRR.."});
    ASSERT_TRUE(StepUntil([&] { return F()->GarbageDroppedThisTurn(); }));
    ASSERT_TRUE(StepUntil([&] { return SomePieceLanding(true); }));
    if (c.heard) {
      EXPECT_TRUE(WasHeard(kAllClearSe));
      EXPECT_TRUE(WasHeard(kGarbageLandedSe));
      std::set<int32_t> lines;
      for (const Heard& v : voices) lines.insert(v.id);
      EXPECT_TRUE(lines.count(27) == 1 && lines.count(29) == 1) << "the all clear's and the drop's voices";
    } else {
      EXPECT_TRUE(se_.empty());
      EXPECT_TRUE(voices.empty());
    }
    TearDown();
    seenSe.clear();
    se_.clear();
    voices.clear();
    cutIns.played.clear();
    lastVoice = gumo::kSoundFail;
  }
}

}  // namespace
}  // namespace Gumo
