/*
 * Builds the four-column match scene by overriding the steps in which the two-player root makes
 * its parts, calling the base step where only an addition is needed. The constructor opens the
 * view archive, which later feeds the chain-hint badges, the fever gauges and the background, and
 * the destructor releases it. What a column receives depends on its player's setting record, on
 * the match manager's player, or on both. Steps that may run again drop the old object before they
 * store the new one.
 */
#include "src/game/view/match_root8p.h"

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/view/column_displays8p.h"
#include "src/game/view/field_panel8p.h"
#include "src/game/view/name_display.h"
#include "src/game/view/set_counter.h"
#include "src/game/view/stage_bg8p.h"
#include "src/game/view/view8p_cells.h"
#include "src/game/view/win_counter.h"
#include "src/graphic/res_tex.h"
#include "src/system/core/frame_parity.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"

namespace Gumo::P8P {
namespace {

constexpr u16 kAbsentFlag = kFlagEndlessOpponent;  // flag bit 9: no icon, no panel

// Null stands for both a missing record and one with the absent flag set, so callers need a single
// test.
const PlayerSettingRecord* Present(u32 player) {
  const PlayerSettingRecord* r = GetPlayerSetting(player);
  return r != nullptr && (r->flags & kAbsentFlag) == 0 ? r : nullptr;
}

// The set counter's plates and marks of this view draw from the background's frame texture.
gumo::ResTex* BackgroundFrameTexture() {
  // Looked up on every call, so the set counter follows a background that has been replaced; null
  // while there is none.
  const Bg8P* bg = Bg8P::Get();
  return bg != nullptr ? bg->GetFrameTexture() : nullptr;
}

}  // namespace

cGumo8P::cGumo8P(gumo::TaskBase* parent) : P2P::cGumo2P(parent, true) {
  gumo::SetFrameParityBoth();  // every frame serves both parities
  viewArchive_ = gumo::file::ArchiveOpen(kViewArchive, 0, true);
  if (viewArchive_ == gumo::file::kInvalidArchiveId) {
    // A failed open is logged and stored as kNoArchive, the value the destructor tests before it
    // releases.
    gumo::log::Error("match: missing archive \"%s\"", kViewArchive);
    viewArchive_ = kNoArchive;
  }
  // A function is registered, not a texture, because CreateBackground has not made the background
  // yet.
  SetWideBackgroundTextureSource(&BackgroundFrameTexture);
}

cGumo8P::~cGumo8P() {
  SetWideBackgroundTextureSource(nullptr);
  if (viewArchive_ != kNoArchive) gumo::file::ArchiveRelease(viewArchive_);
}

void cGumo8P::Init() {
  P2P::cGumo2P::Init();
  SetChainHintBadgeTexture(P2P::LoadBuiltTexture(viewArchive_, ViewMember::kChainHintBadge, 3));
}

std::unique_ptr<GameMode::Base> cGumo8P::CreateGameMode(u32 rule) {
  // Only rule 0 has a four-column version, and its gauge texture is loaded before the mode is
  // handed over.
  if (rule != 0) return P2P::cGumo2P::CreateGameMode(rule);
  auto mode = std::make_unique<FeverMode8P>(this);
  mode->LoadGaugeTexture(viewArchive_);
  return mode;
}

// The columns' digits are the number texture's small cells (seven identical rows of 16).
void cGumo8P::LoadSceneTextures() {
  P2P::cGumo2P::LoadSceneTextures();
  // Set after the base has loaded its textures, so this table is the last one set. Seven rows of
  // 16 make 112 cells.
  SetNumberCellTable(GetScoreGlyphs8P(), 16 * kScoreGlyphRows);
}

void cGumo8P::CreateWinCounter() {
  if (GetGameSetting()->gameType == kGameEndless || GetMatchManager() == nullptr) return;
  auto* counter = new WinBase8P(this, GetSceneArchive(), GetWinsToTakeSet());
  // The icon has to be set first: the next line fetches it back from the root, which now owns it.
  SetBoostIcon(std::make_unique<BoostIcon8P>());
  counter->AddExtension(GetBoostIcon(), 0);
}

void cGumo8P::CreateNameDisplay() {
  if (ShowsPlayerInfoPanel()) new NameDisp8P(this);
}

bool cGumo8P::ShowsLinkLevel() const {
  const u32 kind = GetGameSetting()->playKind;
  return kind == kPlayRoom || kind == kPlayLeague;
}

const char* cGumo8P::GetSmallIconArchive() const { return P2P::kTinyIconArchive; }

void cGumo8P::EndRound() {
  // Calls Main::Base directly, so an EndRound of the two-player root does not run; the lines below
  // do this view's own cleanup.
  Main::Base::EndRound();
  CloseResultWindow();
  // The second bound protects the array: a negative player count would become a huge unsigned
  // number.
  for (u32 n = 0; n < static_cast<u32>(GetPlayerCount()) && n < kPlayers; ++n) players_[n].fieldBg.reset();
  background_.KillTask();
}

void cGumo8P::CreatePlayerIcon(u32 player, bool asynchronous) {
  if (Present(player) == nullptr) return;
  P2P::cGumo2P::CreatePlayerIcon(player, asynchronous);
}

void cGumo8P::CreatePlayerPanel(u32 player) {
  if (player >= kPlayers) return;
  PlayerArt& p = players_[player];
  // Dropped before the tests, so a player who fails them is left with no field background instead
  // of the previous one.
  p.fieldBg.reset();
  const PlayerSettingRecord* r = Present(player);
  if (r == nullptr || r->character < 0 || GetMatchManager() == nullptr ||
      GetMatchManager()->GetPlayer(static_cast<int>(player)) == nullptr) {
    return;
  }
  p.fieldBg = P2P::LoadBuiltTexture(p.fieldBgArchive, 0, 2);
}

void cGumo8P::CreateFieldPanel(u32 player, i32) {
  if (player >= kPlayers) return;
  PlayerArt& p = players_[player];
  p.fieldPanel.KillTask();
  const Manager* m = GetMatchManager();
  if (m == nullptr || m->GetPlayer(static_cast<int>(player)) == nullptr) {
    // Nothing replaces the killed panel here, so the handle is emptied as well.
    p.fieldPanel.Reset();
    return;
  }
  auto* panel = new Field8P(this, player, m->GetDisplaySlot(static_cast<int>(player)));
  panel->Setup();
  p.fieldPanel.Assign(panel);
}

void cGumo8P::CreateIconDisplay() {
  if (!ShowsPlayerInfoPanel()) return;
  SmallIconSet textures;
  GetSmallIcons(textures);
  iconDisplay_.KillTask();
  iconDisplay_.Assign(new IconDisp8P(this, textures, GetPlayerCount()));
}

void cGumo8P::CreateBackground() {
  background_.KillTask();
  auto* bg = new Bg8P(this);
  bg->Setup(viewArchive_);
  background_.Assign(bg);
}

// ---- Scenes 26-29

namespace {
gumo::TaskBase* BattleSceneFactory8P(gumo::TaskBase* parent) { return new cGumo8P(parent); }
}  // namespace

void RegisterMatchScenes8P() {
  // The upper bound is itself a scene, hence the <=: 26 to 29 gives four registrations.
  for (int scene = gumo::kSceneBattle8P; scene <= static_cast<int>(gumo::kSceneBattle8PLast); ++scene) {
    gumo::RegisterSceneFactory(scene, &BattleSceneFactory8P);
  }
}

}  // namespace Gumo::P8P
