/*
 * Runs the endless mode and the challenges as one match scene built on cGumo2P. BeginRound makes
 * the display of the mode and, in the endless mode, the loader that brings in opponents; the
 * loader reports each defeat through OnWin, which moves the count, the field speed and the
 * background flash. When play ends, StartNextStage hands the outcome to the display and
 * IsNextStageReady is polled until the display has finished. CheckNewRecord takes the win count
 * from the loader, so it has to run before EndRound kills that task. winCount_ and roundOver_ are
 * the state of a run, and BeginRound resets both.
 */
#include "src/game/toko/toko_root.h"

#include <algorithm>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/toko/endless_series.h"
#include "src/game/toko/save_notice.h"
#include "src/game/toko/toko_displays.h"
#include "src/game/toko/toko_loader.h"
#include "src/game/view/cut_in.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/menu_link.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Toko {
namespace {

constexpr const char* kArchive = "toko/toko.narc";
constexpr int kSeFlash = 1024;
constexpr u32 kGameBlock = 0;
// A sixteenth is exact in binary, so a fade from 0 lands on 1.0 after 16 frames and returns to 0
// in another 16.
constexpr float kFlashStep = 0.0625f;

// Null without a manager, for an empty slot or for a player of another type, so callers test the
// result.
Player::GumoPlayerBase* PlayerAt(u32 slot) {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(static_cast<int>(slot))) : nullptr;
}

void SetFieldLevel(u32 level) {
  if (Player::GumoPlayerBase* p = PlayerAt(0)) {
    if (Field::GumoFieldBase* f = p->GetField()) f->SetLevel(level);
  }
}

}  // namespace

// ---- Background flashes

bool TokoFlash::StepEndless() {
  // One flash takes 16 frames up, 8 held and 16 down. The request is consumed in state 0 alone:
  // one raised during a flash waits for its end, and several raised meanwhile give a single
  // further flash. True is returned on the starting frame only, which lets the caller play the
  // sound once.
  switch (endlessState) {
    case 0:
      if (!request) return false;
      request = false;
      endlessState = 1;
      return true;
    case 1:
      alpha += kFlashStep;
      if (alpha >= 1.0f) {
        alpha = 1.0f;
        hold = 0;
        endlessState = 2;
      }
      return false;
    case 2:
      if (++hold > 7) endlessState = 3;
      return false;
    case 3:
      alpha -= kFlashStep;
      if (alpha <= 0.0f) {
        alpha = 0.0f;
        endlessState = 0;
      }
      return false;
    default:
      return false;
  }
}

// Flashes at each multiple of ten the level reaches. Started at level 0, the mark is 0; level 1
// moves it to 10, level 10 starts the flash, and after the fade level 11 moves it to 20. The end
// of play resets states 1 and 2 only, so a flash already running still fades out.
bool TokoFlash::StepChallenge(bool playing, int level) {
  switch (challengeState) {
    case 0:
      if (playing) {
        nextMark = level;
        milestonesOn = true;
        challengeState = 1;
      }
      return false;
    case 1:
      if (!playing) {
        challengeState = 0;
      } else if (level > nextMark) {
        nextMark = (level / 10 + 1) * 10;
        // From level 191 the next mark would be 200, which cannot be reached. The mark falls back
        // to 190 with milestones off; otherwise state 2 would see the level above the mark and
        // flash again and again.
        if (nextMark > 198) {
          milestonesOn = false;
          nextMark = 190;
        }
        challengeState = 2;
      }
      return false;
    case 2:
      if (!playing) {
        challengeState = 0;
        return false;
      }
      // Turns milestones back on after the cap once the level is no longer above the mark, for
      // instance after a restart at a low level.
      if (nextMark >= level) milestonesOn = true;
      if (milestonesOn && level >= nextMark) {
        backgroundIndex = (backgroundIndex + 1) % 3;
        challengeState = 3;
        return true;
      }
      return false;
    case 3:
      alpha += kFlashStep;
      if (alpha >= 1.0f) {
        alpha = 1.0f;
        challengeState = 4;
      }
      return false;
    case 4:
      // The hold is cleared on a frame of its own, so this flash stays at full strength one frame
      // longer than the endless one.
      hold = 0;
      challengeState = 6;
      return false;
    case 6:
      if (++hold > 7) challengeState = 7;
      return false;
    case 7:
      alpha -= kFlashStep;
      if (alpha <= 0.0f) {
        alpha = 0.0f;
        challengeState = 1;
      }
      return false;
    default:
      return false;
  }
}

cTokoBG::cTokoBG(gumo::TaskBase* parent, gumo::ResTex* flashTexture) : Bg2P(parent) {
  // Without a usable texture there is no sprite. The width test also keeps the horizontal scale
  // below from dividing by zero.
  if (flashTexture != nullptr && flashTexture->Width() > 0) {
    sprite_ = new gumo::Sprite(this, flashTexture);
    const float rect[4] = {0, 0, static_cast<float>(flashTexture->Width()), static_cast<float>(flashTexture->Height())};
    sprite_->SetSourceRect(rect);
    sprite_->SetScale({1920.0f / rect[2], 1080.0f / rect[3]});
    sprite_->SetLayer(108);
    // Invisible until a flash raises the alpha in Update.
    sprite_->alpha = 0;
  }
}

cTokoBG::~cTokoBG() = default;

void cTokoBG::Setup() {
  Bg2P::Setup();
  flash_.challengeState = 0;
}

void cTokoBG::Update() {
  bool start = false;
  if (GetGameSetting()->gameType == kGameEndless) {
    start = flash_.StepEndless();
  } else {
    Manager* m = GetManager();
    Player::GumoPlayerBase* p = PlayerAt(GetLocalPlayerSlot());
    const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
    // The level climbs on past 99 through the sub-level (the steps beyond 99), up to 198.
    const int level = f != nullptr ? static_cast<int>(f->GetSpeedLevel() & 0xFF) + static_cast<int>(f->GetSubLevel() & 0xFF) : 0;
    start = flash_.StepChallenge(m != nullptr && m->IsPlaying(), level);
  }
  if (start && IsMatchSoundEnabled()) gumo::PlaySe(kSeFlash);
  if (sprite_ != nullptr) sprite_->alpha = static_cast<u8>(flash_.alpha * 255.0f);
}

// ---- The scene root

cGumoToko::cGumoToko(gumo::TaskBase* parent) : cGumo2P(parent, false) {
  // The endless status of the rule, as the solo selection set it: 3 classic, 4 fever; the wins
  // are its number.
  gumo::SetRichPresenceKind(&presence_, GetGameSetting()->rule == 1 ? 3 : 4);
  const u32 id = gumo::file::ArchiveOpen(kArchive, 0, true);
  if (id == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("toko: missing archive \"%s\"", kArchive);
  } else {
    // Both resources are built while the archive is open, and it is released afterwards. If it is
    // missing they stay null, and cTokoBG then runs without a flash sprite.
    project_ = std::make_unique<gumo::ResTideWalkProject>(this, id, 0, 1, 3);
    texture_ = P2P::LoadBuiltTexture(id, 2, 3);
    gumo::file::ArchiveRelease(id);
  }
}

cGumoToko::~cGumoToko() {
  project_.reset();
  // Voices are stopped before the records below are freed. The loader fills those records once and
  // leaves them here, so they outlast the loader of each round.
  gumo::StopVoicesAndUnloadVoiceBanks();
  for (gumo::SoundBankRecord*& archive : voiceArchives_) {
    gumo::FreeSoundBankRecord(archive);
    archive = nullptr;
  }
  display_.KillTask();
  loader_.KillTask();
  recordEffect_.KillTask();
}

// Null while the match task is another kind of scene.
cGumoToko* cGumoToko::Get() { return dynamic_cast<cGumoToko*>(Main::GetMatchTask()); }

bool cGumoToko::IsEndless() { return GetGameSetting()->gameType == kGameEndless; }

TokoDisp* cGumoToko::GetChallengeDisplay() const { return display_.As<TokoDisp>(); }

// Sets the computer field of player setting 1 to 1 and puts back the endless opponent flag, which
// the loader clears whenever it chooses a character. The character and strength of the last
// opponent stay in the record.
void cGumoToko::RestoreEndlessOpponentRecord() {
  PlayerSettingRecord rec = *GetPlayerSetting(1);
  rec.flags = static_cast<u16>((rec.flags & ~kFlagCpuMask) | (1u << kFlagCpuShift) | kFlagEndlessOpponent);
  SetPlayerSetting(1, rec);
}

void cGumoToko::BeginRound() {
  cGumo2P::BeginRound();
  roundOver_ = 0;
  winCount_ = 0;
  SetFieldLevel(0);
  display_.KillTask();
  // A new loader starts with no wins and no recent opponents, so nothing of the previous run
  // carries over.
  loader_.KillTask();
  if (IsEndless()) {
    display_.Assign(new VsRecordDisp(this, project_.get()));
    loader_.Assign(new TokoPlayerLoadAsync(this, 1));
  } else {
    auto* disp = new TokoDisp(this, 0);
    display_.Assign(disp);
    disp->Start();
  }
}

void cGumoToko::EndRound() {
  if (IsEndless()) {
    // The loader brought the player in slot 1 into the match, so it is taken out here, panel first
    // as in the loader's own swap, before the base class ends the round.
    KillFieldPanel(1);
    if (Manager* m = GetMatchManager()) m->DeletePlayer(1);
    if (P2P::CutIn2P* cut = P2P::GetCutInObject()) cut->ReleasePlayerCutIn(1);
    RestoreEndlessOpponentRecord();
    loader_.KillTask();
  }
  cGumo2P::EndRound();
  display_.KillTask();
  recordEffect_.KillTask();
}

void cGumoToko::KillGameLayers() {
  if (auto* effect = recordEffect_.As<NewRecordEffect>()) effect->ReleaseWork();
  cGumo2P::KillGameLayers();
  winCount_ = 0;
  // From here on OnWin ignores defeats until the next BeginRound.
  roundOver_ = 1;
}

void cGumoToko::OnMenuDecision(u32 decision) {
  // The settings are put back to one player before the base class acts on the decision.
  if (IsEndless() && (decision == 1 || decision == 2 || decision == 6)) {
    GameSettingRecord g = *GetGameSetting();
    g.playerCount = 1;
    SetGameSetting(g);
    RestoreEndlessOpponentRecord();
  }
  cGumo2P::OnMenuDecision(decision);
}

void cGumoToko::PlayGameStart() {
  cGumo2P::PlayGameStart();
  if (!IsEndless()) {
    if (TokoDisp* disp = GetChallengeDisplay()) disp->ShowValues(true);
  }
}

bool cGumoToko::CheckRoundOver() {
  const bool over = cGumo2P::CheckRoundOver();
  // Only ever set here, so a later false result does not reopen the run.
  if (over) roundOver_ = 1;
  return over;
}

bool cGumoToko::StartNextStage() {
  if (IsEndless()) {
    auto* loader = loader_.As<TokoPlayerLoadAsync>();
    const u32 wins = loader != nullptr ? static_cast<u32>(loader->GetWins()) : 0;
    gumo::log::Info("toko: the endless run is over with %u opponents defeated", wins);
    if (auto* disp = display_.As<VsRecordDisp>()) disp->ShowScore(wins);
    return true;
  }
  TokoDisp* disp = GetChallengeDisplay();
  Player::GumoPlayerBase* p = PlayerAt(GetLocalPlayerSlot());
  // A time challenge succeeds only if the player finished; a missing player counts as a failure.
  // The other kinds succeed whenever play ends.
  if (GetGameSetting()->challengeKind == 2 && (p == nullptr || !p->IsFinished())) {
    gumo::log::Info("toko: the time challenge ended before its target");
    if (disp != nullptr) disp->OnFailure();
    return false;
  }
  gumo::log::Info("toko: challenge %d finished", GetGameSetting()->challengeKind);
  if (disp != nullptr) disp->OnSuccess();
  return true;
}

bool cGumoToko::IsNextStageReady() {
  if (IsEndless()) {
    auto* disp = display_.As<VsRecordDisp>();
    // State 5 means the player has confirmed the count. A missing display counts as ready, so the
    // sequence cannot hang on it.
    return disp == nullptr || disp->GetState() == 5;
  }
  TokoDisp* disp = GetChallengeDisplay();
  return disp == nullptr || disp->IsFinished();
}

bool cGumoToko::CheckNewRecord() {
  if (!IsEndless()) return false;
  EndlessRecord record{};
  auto* loader = loader_.As<TokoPlayerLoadAsync>();
  record.defeated = static_cast<u16>(loader != nullptr ? loader->GetWins() : 0);
  Manager* m = GetMatchManager();
  Player::GumoPlayerBase* p = PlayerAt(0);
  if (p != nullptr && p->GetField() != nullptr) record.longestChain = static_cast<u16>(p->GetField()->GetMaxChain());
  if (m != nullptr) {
    record.seconds = m->GetRoundEndSeconds();
    record.hundredths = static_cast<u8>(m->GetRoundEndHundredths());
  }
  record.characterPlusOne = static_cast<u8>(p != nullptr ? p->GetCharacter() : 0);
  const i32 rule = static_cast<i32>(GetGameSetting()->rule);
  // Nothing is saved or shown unless the record table accepted the run.
  if (!UpdateEndlessRecord(record, rule)) return false;
  gumo::log::Info("toko: new endless record of %u opponents (rule %d)", static_cast<u32>(record.defeated), rule);
  // A failed write opens a notice, yet the record still counts: the effect plays and true is
  // returned.
  if (gumo::save::WriteSaveBlockSync(kGameBlock, GetGameSaveRecord(), static_cast<u32>(kGameSaveSize), true) !=
      gumo::save::kSaveOk) {
    gumo::log::Warn("toko: the endless record could not be saved");
    OpenSaveFailureNotice(kNoticeEndlessRecordNotSaved);
  }
  recordEffect_.KillTask();
  recordEffect_.Assign(new NewRecordEffect(this));
  return true;
}

bool cGumoToko::IsRecordShown() {
  if (IsSaveFailureNoticeOpen()) return false;  // the player reads that the record was not saved
  auto* effect = recordEffect_.As<NewRecordEffect>();
  // The effect loops after its entrance, and that is the point the sequence waits for.
  return effect == nullptr || effect->IsLooping();
}

bool cGumoToko::IsRoundSetupReady() {
  auto* loader = loader_.As<TokoPlayerLoadAsync>();
  // State 2 means the opponent is chosen and the panels are made. Waiting for state 3 would never
  // end, because the loader brings the player in only while the manager is already playing.
  return loader == nullptr || loader->GetState() >= 2;
}

void cGumoToko::CreateBackground() {
  background_.KillTask();
  auto* bg = new cTokoBG(this, texture_.get());
  bg->Setup();
  background_.Assign(bg);
}

void cGumoToko::StartBgm() {
  gumo::SyncVoiceLanguageFromConfig();
  i32 cues[3];
  const bool enabled = SelectStageAndBgm(&cues[0], &cues[1], &cues[2]);
  if (Manager* m = GetMatchManager()) m->SetBgmEnabled(enabled);
  if (enabled) {
    const int slots[3] = {0, 4, 1};
    // A negative cue leaves its slot as it is.
    for (int i = 0; i < 3; ++i) {
      if (cues[i] >= 0) gumo::LoadBgm(slots[i], static_cast<uint32_t>(cues[i]), i == 2);
    }
  } else if (gumo::IsBgmPlaying(0)) {
    gumo::StopBgm(0, false);
  }
  // The same second music as every match scene: PrepareRound loads it into slot 2.
  SetExtraBgmCue(15);
  gumo::LoadSeBanksForSet(12);
  gumo::LoadSeBanksForSet(21);
  if (GetMatchMenuLink().IsInternetMode()) gumo::LoadSeBanksForSet(19);
  LoadPlayerVoices();
  // Has to follow LoadPlayerVoices: the banks loaded by now are marked as kept, and the loader
  // unloads the others at every change of opponent.
  keptVoices_ = gumo::KeepLoadedVoiceBanks(2);
}

void cGumoToko::OnWin(u32 count) {
  // A defeat that settles after the run is over no longer changes the count, the speed or the
  // presence.
  if (roundOver_ != 0) return;
  const int oldTier = EndlessSpeedTier(winCount_);
  const int newTier = EndlessSpeedTier(count);
  winCount_ = count;
  if (count != 0) {
    new TokoVsWinsDisp(this, project_.get(), static_cast<u16>(std::min<u32>(count, 999)));
    gumo::SetRichPresenceValues(&presence_, static_cast<int32_t>(count), gumo::kPresenceUnset, gumo::kPresenceUnset);
    gumo::UpdateRichPresence(&presence_);
  }
  // Speed changes only when the count crosses into another tier. Tier 0 sets its level without a
  // flash.
  if (newTier != oldTier) {
    SetFieldLevel(EndlessFieldLevel(newTier));
    if (newTier > 0) {
      if (auto* bg = background_.As<cTokoBG>()) bg->RaiseFlash();
    }
  }
}

// ---- Scenes 6 and 7

namespace {
gumo::TaskBase* TokoSceneFactory(gumo::TaskBase* parent) { return new cGumoToko(parent); }
}  // namespace

void RegisterTokoScenes() {
  gumo::RegisterSceneFactory(gumo::kSceneEndlessPractice, &TokoSceneFactory);
  gumo::RegisterSceneFactory(gumo::kSceneEndlessPractice2, &TokoSceneFactory);
}

}  // namespace Gumo::Toko
