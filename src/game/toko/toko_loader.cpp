#include "src/game/toko/toko_loader.h"

#include <algorithm>
#include <cmath>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/toko/endless_series.h"
#include "src/game/toko/toko_root.h"
#include "src/game/view/cut_in.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_bg.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/result_window.h"
#include "src/graphic/sprite.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Toko {
namespace {

constexpr u32 kEntranceVoice = 31;

Player::GumoPlayerBase* PlayerAt(u32 slot) {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(static_cast<int>(slot))) : nullptr;
}

}  // namespace

TokoPlayerLoadAsync::TokoPlayerLoadAsync(cGumoToko* root, u32 slot) : TaskBase(2, root), root_(root), slot_(slot) {
  PlayerSettingRecord rec = *GetPlayerSetting(slot_);
  rec.character = ChooseOpponent();
  SetPlayerSetting(slot_, rec);
  firstPickDone_ = 1;
  // Every character's voices are read now, once per scene: later opponents come without a load.
  for (int c = 0; c < static_cast<int>(root_->VoiceArchives().size()); ++c) {
    gumo::SoundBankRecord*& archive = root_->VoiceArchives()[static_cast<std::size_t>(c)];
    if (archive == nullptr) archive = gumo::LoadVoiceBankResident(c);
  }
}

TokoPlayerLoadAsync::~TokoPlayerLoadAsync() { P2P::ReleaseResultResources(); }

int TokoPlayerLoadAsync::ChooseOpponent() const {
  Manager* m = GetManager();
  const int user = GetPlayerSetting(0)->character;
  return ChooseEndlessOpponent(user, recent_, wins_, [m](u16 n) -> u16 {
    return m != nullptr ? m->Rand(n) : gumo::SysRand(n);
  });
}

void TokoPlayerLoadAsync::Choose() {
  PlayerSettingRecord rec = *GetPlayerSetting(slot_);
  rec.flags = static_cast<u16>(rec.flags & ~kFlagEndlessOpponent);
  if (firstPickDone_ != 0) {
    firstPickDone_ = 0;
  } else {
    rec.character = ChooseOpponent();
  }
  rec.boost = static_cast<u16>(rec.boost & ~kBoostAlternateVoice);
  if (gumo::SysRand(10) > 5) rec.boost = static_cast<u16>(rec.boost | kBoostAlternateVoice);
  const PlayerSettingRecord* user = GetPlayerSetting(0);
  if ((user->strength & 1) != 0) {
    rec.strength = static_cast<u16>(rec.strength | 1);
  } else {
    const int type = EndlessCpuType(CharacterCpuStrength(rec.character), wins_);
    rec.strength = static_cast<u16>((type & 0xF) * 4 + (rec.strength & 3));
  }
  SetPlayerSetting(slot_, rec);
  gumo::UnloadVoiceBanksNotKept(2);
  // The opponent's first-language voices (a bank that did not load leaves the slot empty).
  if (rec.character >= 0 && rec.character < static_cast<int>(root_->VoiceArchives().size())) {
    gumo::AttachResidentVoiceBank(static_cast<int>(slot_), root_->VoiceArchives()[static_cast<std::size_t>(rec.character)]);
  }
  // The opponent's art is opened at once rather than in the background: the swap then comes on
  // the same frame whatever the disk does, so a run plays the same for the same inputs.
  root_->CreatePlayerIcon(slot_, false);
  state_ = 1;
}

void TokoPlayerLoadAsync::Swap() {
  root_->KillFieldPanel(slot_);
  if (Manager* m = GetManager()) m->DeletePlayer(static_cast<int>(slot_));
  if (P2P::CutIn2P* cut = P2P::GetCutInObject()) cut->ReleasePlayerCutIn(static_cast<u8>(slot_));
  root_->CreatePlayerPanels();
  P2P::PreloadResultResources(GetPlayerSetting(slot_)->character);
  state_ = 2;
}

void TokoPlayerLoadAsync::BringIn() {
  Manager* m = GetManager();
  if (m == nullptr || !m->IsPlaying()) return;
  if (ColorBuf::Base* colours = m->GetColorBuf(static_cast<int>(slot_))) {
    ColorBuf::Base* userColours = m->GetColorBuf(0);
    if (firstColours_ != 0) {
      if (userColours != nullptr && userColours != colours) colours->CopyFrom(*userColours);
      firstColours_ = 0;
    } else {
      colours->BuildTables(true);
    }
  }
  m->CreatePlayer(static_cast<int>(slot_));
  // The panel's frame and field background need the player to exist.
  root_->CreatePlayerPanel(slot_);
  root_->CreateFieldPanel(slot_, -1);
  P2P::GumoField2P* panel = root_->GetFieldPanel(slot_);
  if (PlayerAt(slot_) != nullptr && panel != nullptr) {
    new TokoPlayerAppear(panel, slot_);
  } else if (Player::GumoPlayerBase* p = PlayerAt(slot_)) {
    p->Start();
  }
  PlayPlayerVoice(slot_, kEntranceVoice, 0, true);
  state_ = 3;
}

void TokoPlayerLoadAsync::Update() {
  switch (state_) {
    case 0:
      Choose();
      break;
    case 1:
      Swap();
      if (state_ == 2) BringIn();
      break;
    case 2:
      BringIn();
      break;
    case 3: {
      Manager* m = GetManager();
      Player::GumoPlayerBase* p = PlayerAt(slot_);
      if (m == nullptr || !m->IsPlaying() || p == nullptr || !p->IsOutSettled()) break;
      wins_ = std::min<int>(wins_ + 1, kMaxEndlessWins);
      gumo::log::Info("toko: opponent %d defeated (%d wins)", GetPlayerSetting(slot_)->character, wins_);
      root_->OnWin(static_cast<u32>(wins_));
      recent_[ring_] = GetPlayerSetting(slot_)->character;
      ring_ = (ring_ + 1) % 3;
      state_ = 4;
      break;
    }
    case 4: {
      // The next opponent comes once the defeated one's voice has ended and its cut-in is gone.
      const P2P::CutIn2P* cut = P2P::GetCutInObject();
      if (IsPlayerVoiceBusy(slot_) || (cut != nullptr && cut->GetCharacterCutIn(static_cast<u8>(slot_)) != nullptr))
        break;
      state_ = 5;
      [[fallthrough]];
    }
    case 5: {
      Player::GumoPlayerBase* user = PlayerAt(0);
      const Field::GumoFieldBase* field = user != nullptr ? user->GetField() : nullptr;
      if (field != nullptr && field->GetChainCount() != 0) break;
      const Player::GumoPlayerBase* opponent = PlayerAt(slot_);
      if (opponent != nullptr && opponent->HasIncomingAttack()) break;
      root_->ReleasePlayerIcon(slot_);
      state_ = 0;
      break;
    }
    default:
      break;
  }
}

// ---- The slide-in

namespace {

// The opponent's field rows bent by amplitude a: row i of n gets 2 a cos^2 of a quarter turn
// spread over the rows (the top row the most, the bottom one nearly not).
void BendRows(u32 slot, float a) {
  Player::GumoPlayerBase* p = PlayerAt(slot);
  Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  if (f == nullptr || f->GetRowCount() < 3) return;
  const int n = static_cast<int>(f->GetRowCount()) - 2;
  const int step = 16384 / n;
  for (int i = 1; i <= n; ++i) {
    // The angle's upper 12 bits index a 4096-step turn.
    const int index = (((i - 1) * step) & 0xFFFF) >> 4;
    const float c = std::cos(static_cast<float>(index) * 6.2831853f / 4096.0f);
    f->SetRowValue(i, a == 0.0f ? 0.0f : 2.0f * a * c * c);
  }
}

void SetFieldFrameStrip(P2P::GumoField2P* panel, bool strip) {
  if (P2P::FieldBg2P* bg = panel != nullptr ? panel->GetFieldBackground() : nullptr) {
    bg->SetWavy(strip ? 1 : 0);
    bg->SetFrameShown(strip ? 0 : 1);
  }
}

}  // namespace

TokoPlayerAppear::TokoPlayerAppear(P2P::GumoField2P* panel, u32 slot) : TaskBase(6, panel), panel_(panel), slot_(slot) {
  // Decelerates from 800 to rest in 30 frames: speed 2 x -800 / 30, changing by -speed / 30.
  velocity_ = 2.0f * (0.0f - x_) / 30.0f;
  acceleration_ = -velocity_ / 30.0f;
  panel_->SetDrawOffset(x_, 0);
  // The field frame draws as a strip that bends with the rows while the panel comes in.
  SetFieldFrameStrip(panel_, true);
}

void TokoPlayerAppear::Update() {
  if (state_ == 0) {
    x_ += velocity_;
    velocity_ += acceleration_;
    framesLeft_--;
    if (x_ <= 0 || framesLeft_ <= 0) {
      x_ = 0;
      state_ = 1;
    }
    if (framesLeft_ % 3 == 0) new FieldMoveSmokeEff(panel_);
  } else {
    angle_ = static_cast<u16>(angle_ + 4096);
    amplitude_ -= 0.0625f;
    if (amplitude_ <= 0) {
      BendRows(slot_, 0.0f);
      panel_->SetDrawOffset(0, 0);
      Player::GumoPlayerBase* p = PlayerAt(slot_);
      Player::GumoPlayerBase* user = PlayerAt(GetLocalPlayerSlot());
      if (p != nullptr) {
        if (user != nullptr) p->SetFrame(user->GetFrame());
        p->Start();
      }
      SetFieldFrameStrip(panel_, false);
      Kill();
      return;
    }
  }
  panel_->SetDrawOffset(x_, 0);
  // While moving the angle is 0 and the amplitude 1: the field stays bent; then it swings out.
  BendRows(slot_, amplitude_ * std::cos(static_cast<float>(angle_ >> 4) * 6.2831853f / 4096.0f));
}

// ---- The smoke behind the sliding panel

FieldMoveSmokeEff::FieldMoveSmokeEff(P2P::GumoField2P* panel) : TaskBase(6, panel) {
  // The puffs sit on effect texture 1 (bursts, dust and puffs) of the match's effects.
  sprite_ = new gumo::Sprite(this, P2P::GetMatchEffectTexture(1));
  sprite_->SetCell(P2P::GetEffectSpriteRect(kFirstCell));
  const Vec2 scale = panel->GetPanelScale();
  const Vec2 size = panel->GetPanelSize();
  const Vec2 at = panel->GetPosition();
  const Vec2 offset = panel->GetDrawOffset();
  const float adjust = panel->DecorationOffset().y;
  sprite_->SetPosition({at.x + offset.x - size.x / 2 * scale.x, at.y + offset.y + (size.y / 4 + adjust) * scale.y});
  sprite_->SetScale({scale.x, scale.y});
  sprite_->SetScreen(panel->GetDrawScreen());
  sprite_->SetLayer(kSubLayer);
}

void FieldMoveSmokeEff::Update() {
  if (delay_ < kDelay) {
    ++delay_;
    return;
  }
  ++frame_;
  if (frame_ >= kEnd) {
    Kill();
    return;
  }
  cell_ = kFirstCell + frame_ / kFramesPerCell;
  sprite_->SetCell(P2P::GetEffectSpriteRect(cell_));
}

}  // namespace Gumo::Toko
