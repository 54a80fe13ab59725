/*
 * Turns match events into short-lived effect tasks. A Play call looks up the player's field panel,
 * works out position, scale and texture, and creates a task that then runs by itself. The live
 * dispatcher is reachable through a global pointer, and the free functions at the top hand out its
 * textures and the match's play speed. Pops and hard garbage parts are counted per player against
 * a cap, so a finished task has to report back through its end callback. Textures are null until
 * LoadTextures has run, and Reset clears the counts, the result-title flags and the fades.
 */
#include "src/game/view/effect_dispatch.h"

#include <algorithm>

#include "src/game/match/manager.h"
#include "src/game/rules/field/field_object.h"
#include "src/game/view/all_clear.h"
#include "src/game/view/attack_fire.h"
#include "src/game/view/chain_font.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/game/view/piece_draw.h"
#include "src/game/view/piece_effects.h"
#include "src/game/view/round_effects.h"
#include "src/game/view/ui_effects.h"
#include "src/game/view/win_counter.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"

namespace Gumo::P2P {
namespace {

Effect2P* g_effect = nullptr;

constexpr uint8_t kFadeLayer = 10;
// Both caps must stay within 255, because the live counts they limit are uint8_t fields of
// PlayerRecord.
constexpr int kPopCap = 128;
constexpr int kHardGarbagePartCap = 252;

// Without an archive the result is an empty texture in the same pool, so callers still get an
// object. Rows with buildNow set are loaded with deferred building switched off, and the former
// setting is put back afterwards so that other loads are not affected.
std::unique_ptr<gumo::ResTex> MakeTexture(u32 archive, const Effect::EffectTextureRow& row) {
  const int entry = static_cast<int>(row.fileIndex);
  if (archive == cGumo2P::kNoArchive) return gumo::ResTex::Empty(row.pool);
  if (row.buildNow == 0) return gumo::ResTex::FromArchive(archive, entry, row.pool);
  const bool deferred = gumo::SetResTexDeferredBuild(false);
  std::unique_ptr<gumo::ResTex> tex = gumo::ResTex::FromArchive(archive, entry, row.pool);
  gumo::SetResTexDeferredBuild(deferred);
  return tex;
}

Vec2 Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }

}  // namespace

Effect2P* GetMatchEffect() { return g_effect; }

// Null both when no dispatcher is live and when n is out of range, so a caller has to cope with a
// missing texture.
gumo::ResTex* GetMatchEffectTexture(int n) { return g_effect != nullptr ? g_effect->GetDrawTarget(n) : nullptr; }

float EffectSpeed() {
  const Manager* m = GetManager();
  return m != nullptr ? m->GetCurrentSpeed() : 1.0f;
}

// ---- Fade overlays

FadeDraw::FadeDraw(gumo::TaskBase* owner) : gumo::DrawList::Obj(owner) { SetLayer(kFadeLayer); }

// The overlay's alpha goes to the renderer first, and a result of 0 ends the draw before any state
// is touched. The quad is drawn under an identity matrix, so the screen origin is subtracted by
// hand. With origin (0, 0) it spans x from -960 to 2880 and y from 0 down to -1080.
void FadeDraw::Draw() {
  if (gumo::GraphicAlpha8(alpha) == 0) return;
  gumo::Graphic* g = gumo::GetGraphic();
  if (g == nullptr) return;
  float origin[2] = {0, 0};
  if (const gumo::Display* d = g->GetDisplay(0)) {
    origin[0] = d->GetScreenOrigin()[0];
    origin[1] = d->GetScreenOrigin()[1];
  }
  g->PushMatrix();
  g->LoadIdentity();
  g->SetTexture(nullptr);
  gumo::GraphicColor555(colour);
  g->SetBlendMode(1);
  const float x0 = -960 - origin[0], y0 = -origin[1];
  g->Begin(0);
  g->Vertex(x0, y0, 0);
  g->Vertex(x0 + 3840, y0, 0);
  g->Vertex(x0, y0 - 1080, 0);
  g->Vertex(x0 + 3840, y0 - 1080, 0);
  g->End();
  g->PopMatrix(1);
}

// ---- Construction

Effect2P::Effect2P(cGumo2P* owner) : gumo::TaskBase::WorkClass(owner), owner_(owner) {
  g_effect = this;
  for (int i = 0; i < 2; ++i) {
    // One overlay per draw screen, 0 and 1. SetFadeOverlay relies on the index matching the screen
    // number.
    fades_[i] = new FadeDraw(owner);
    fades_[i]->SetScreen(static_cast<uint8_t>(i));
  }
}

// The start effects are stopped first, while the dispatcher they were given still exists. The
// global pointer is cleared only if it still points here, so a newer dispatcher that has already
// registered stays reachable.
Effect2P::~Effect2P() {
  StopStartEffects();
  gameStartTask_.Reset();
  infoBoostTask_.Reset();
  for (FadeDraw* f : fades_) delete f;
  if (g_effect == this) g_effect = nullptr;
}

// The row number in the table becomes the texture number that GetDrawTarget takes, so the order of
// the table matters to the effects.
void Effect2P::LoadTextures() {
  const u32 archive = owner_->GetSceneArchive();
  const Effect::EffectTextureRow* rows = Effect::GetEffectTextureTable();
  for (int i = 0; i < Effect::kEffectTextureCount; ++i) ownedTextures_[i] = MakeTexture(archive, rows[i]);
  owner_->LoadEffectProjects();
}

void Effect2P::StepFrame() {
  for (PlayerRecord& r : players_) {
    // The test for zero keeps a byte counter that has run out from wrapping round to 255.
    for (uint8_t& c : r.frameCounters)
      if (c > 0) --c;
  }
}

// ---- Helpers

GumoField2P* Effect2P::Panel(uint32_t player) const {
  // A non-null result also proves that player is below kPlayers. Methods such as MakePops and
  // PlayDropEffect index players_ on the strength of that alone.
  return player < kPlayers && owner_ != nullptr ? owner_->GetFieldPanel(player) : nullptr;
}

// The result is relative to the panel, since the panel's own position is not added. With cells of
// 64 by 60 and a scale of 0.5, cell (2, 3) gives (64, 90).
Vec2 Effect2P::ChainFontPosition(const GumoField2P* panel, Vec2 cell) const {
  const Vec2 scale = panel->GetPanelScale(), size = panel->GetCellSize();
  return {cell.x * scale.x * size.x, cell.y * scale.y * size.y};
}

// The variant picks the task class: 0 the plain chain font, 1 the counting one, anything else the
// add-chain one. Only variant 1 uses shrink, and the add-chain font takes no font kind either.
void Effect2P::MakeChainFont(uint8_t player, Vec2 cell, uint8_t number, uint32_t fontKind, int variant, uint8_t shrink) {
  GumoField2P* panel = Panel(player);
  if (panel == nullptr) return;
  const Vec2 at = ChainFontPosition(panel, cell);
  gumo::ResTex* word = GetDrawTarget(0);
  switch (variant) {
    case 0: new ChainFontTask(panel, panel, word, at, number, fontKind); break;
    case 1: new TaskChainFontTask(panel, panel, word, at, number, fontKind, shrink); break;
    default: new AddChainFontTask(panel, panel, word, at, number); break;
  }
}

void Effect2P::LaunchFire(uint8_t from, uint32_t to, const Vec2* cell, uint32_t frames, uint32_t strength,
                          uint32_t colour, bool withPiece) {
  // Both players and both panels must exist, or no fire is made. A null cell starts the flight at
  // the top centre of the attacker's panel; the flight ends at the top centre of the target's.
  const Manager* m = GetManager();
  GumoField2P* source = Panel(from);
  GumoField2P* target = Panel(to);
  if (m == nullptr || m->GetPlayer(from) == nullptr || to >= kPlayers || m->GetPlayer(static_cast<int>(to)) == nullptr ||
      source == nullptr || target == nullptr) {
    return;
  }
  const Vec2 start = cell != nullptr ? source->CellToScreen(*cell) : source->GetTopCentre();
  // The rules engine moves an attack on another player once as it launches it, inside the
  // attacker's step, and then once in every step of its target: a target that steps after the
  // attacker (a higher player number) moves it a second time in the launch step, so it arrives a
  // frame sooner, and its fire flies a frame less. (An offsetting attack on its own sender is not
  // moved at its launch.)
  if (to > from && frames > 1) --frames;
  // The tail grows with strength up to a limit: strength 2 gives 6, and 6 or more gives 10.
  const uint32_t tail = std::min<uint32_t>(strength + 4, 10);
  const float scale = source->GetEffectScale().x;
  FireEffectTask* fire =
      withPiece ? new FireEffectGumoTask(source, from, start, target->GetTopCentre(), tail, frames, scale, colour)
                : new FireEffectTask(source, from, start, target->GetTopCentre(), tail, frames, scale, colour);
  fire->Launch();
}

// ---- Round

void Effect2P::Reset() {
  // Effects still running at this point may report their end later. The end callbacks test for
  // zero, so such a late report cannot wrap a cleared count.
  for (PlayerRecord& r : players_) r = PlayerRecord{};
  for (uint8_t& f : resultFontDismissed_) f = 0;
  for (FadeDraw* f : fades_) {
    f->alpha = 0;
    f->SetLayer(kFadeLayer);
  }
}

void Effect2P::StopStartEffects() {
  for (gumo::TaskHandle* h : {&gameStartTask_, &infoBoostTask_}) {
    // Both handles are read through the common base class, so one loop serves either effect. A
    // handle whose task has already gone skips the stop and is just reset.
    if (auto* task = h->As<GameStartEffectBaseTask>()) {
      task->Stop();
      task->Kill();
    }
    h->Reset();
  }
}

// A call while the start effect is still running is ignored, so it neither restarts nor doubles.
void Effect2P::PlayGameStart() {
  if (gameStartTask_) return;
  gameStartTask_.Assign(new GameStartEffectTask(owner_, this));
}

// The handle is weak and empties when the task ends, which is what signals completion. It is also
// empty before PlayGameStart, so the answer is true then as well.
bool Effect2P::IsGameStartDone() { return !gameStartTask_; }

void Effect2P::PlayInfoBoost() {
  if (infoBoostTask_) return;
  const u32 archive = gumo::file::ArchiveOpen(kBoostArchive, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) return;
  infoBoostTask_.Assign(new InfoBoostEffectTask(owner_, archive));
  // The reference opened above is given back once the task has been made; this method keeps none
  // for itself. If the archive cannot be opened, the method returns earlier and nothing is shown.
  gumo::file::ArchiveRelease(archive);
}

void Effect2P::OnRoundWon(uint8_t player) {
  if (WinBase2P* counter = WinBase2P::Get()) counter->AddWin(player);
}

// ---- Chain fonts

void Effect2P::PlayChainFont(uint8_t player, Vec2 cell, uint8_t number) { MakeChainFont(player, cell, number, 0, 0, 0); }

void Effect2P::PlayChainFontAlt(uint8_t player, Vec2 cell, uint8_t number) {
  MakeChainFont(player, cell, number, 4, 0, 0);
}

void Effect2P::PlayAddChainFont(uint8_t player, Vec2 cell, uint8_t number) {
  MakeChainFont(player, cell, number, 0, 2, 0);
}

// The number is capped before it is narrowed to a byte, so 300 becomes 255 and not 44. Count kinds
// 0 and 1 share font kind 0, kinds 2 to 4 map to 1 to 3, and larger kinds fall back to the first
// entry.
void Effect2P::PlayChainCount(uint8_t player, Vec2 cell, uint32_t number, uint32_t countKind, uint32_t shrink) {
  static const uint32_t kFontKinds[5] = {0, 0, 1, 2, 3};
  MakeChainFont(player, cell, static_cast<uint8_t>(std::min<uint32_t>(number, 255)),
                kFontKinds[countKind < 5 ? countKind : 0], 1, static_cast<uint8_t>(shrink != 0));
}

// ---- Attack fire

void Effect2P::PlayAttackFire(uint8_t from, uint8_t to, Vec2 cell, uint32_t frames, uint8_t strength, uint32_t colour) {
  // The four fire entry points differ in two choices passed to LaunchFire: whether the flight
  // starts at a cell or at the panel's top centre, and whether the fire carries a piece.
  LaunchFire(from, to, &cell, frames, strength, colour, false);
}

void Effect2P::PlayAttackFireAlt(uint8_t from, uint8_t to, uint32_t frames, uint8_t strength, uint32_t colour) {
  LaunchFire(from, to, nullptr, frames, strength, colour, false);
}

void Effect2P::PlayEraseFire(uint8_t from, uint32_t to, Vec2 cell, uint32_t frames, uint32_t strength,
                             uint32_t colour) {
  LaunchFire(from, to, &cell, frames, strength, colour, true);
}

void Effect2P::PlayEraseFireDirect(uint8_t from, uint32_t to, uint32_t frames, uint32_t strength, uint32_t colour) {
  LaunchFire(from, to, nullptr, frames, strength, colour, true);
}

// Only the target and the colour matter here. The hit appears at the target's top centre, the same
// point at which LaunchFire ends a flight.
void Effect2P::PlayFireHit(uint8_t, uint8_t to, uint32_t, uint32_t colour, uint32_t) {
  if (GumoField2P* panel = Panel(to)) new FireHitEffectGumoTask1(panel, panel->GetTopCentre(), colour);
}

// ---- Results

void Effect2P::PlayLoseFont(uint8_t player) {
  if (GumoField2P* panel = Panel(player)) new LoseFontTask(panel, player, GetDrawTarget(3));
}

void Effect2P::PlayWinFont(uint8_t player) {
  if (GumoField2P* panel = Panel(player)) new WinFontTask(panel, player, GetDrawTarget(3));
}

// Sets flags and kills nothing: the title tasks have to ask IsResultFontDismissed and end
// themselves. The flags stay set until Reset.
void Effect2P::DismissResultFonts() {
  for (uint8_t& f : resultFontDismissed_) f = 1;
}

bool Effect2P::IsResultFontDismissed(uint8_t player) const {
  return player >= kPlayers || resultFontDismissed_[player] != 0;
}

void Effect2P::PlayLoseByAttack(uint8_t player, float frames) {
  if (GumoField2P* panel = Panel(player)) new LoseByAttackTask(panel, frames);
}

// ---- Pieces and garbage

void Effect2P::PlayEraseEffect(uint8_t player, Vec2 position, uint32_t strength) {
  if (GumoField2P* panel = Panel(player)) new GumoEraseEffTask(panel, GetDrawTarget(1), position, strength);
}

// One pop makes up to four parts: two values, r and r + 2, each for the left and the right side.
// They share a single random draw, so the parts of a pop stay related while separate pops differ.
void Effect2P::MakePops(uint8_t player, Vec2 cell, uint32_t kind, bool plain) {
  GumoField2P* panel = Panel(player);
  if (panel == nullptr || panel->GetCellTable() == nullptr) return;
  SkinCellRect source;
  // Kind 6 takes its picture from the guide cell, 72 texels further down, and moves to the middle
  // of its cell: (2, 3) becomes (2.5, 3.5). The plain variant skips this and treats kind 6 like
  // the others.
  if (!plain && kind == 6) {
    source = panel->GetCellTable()[Skin::kCellGuide];
    source.v += 72;
    cell = Add(cell, {0.5f, 0.5f});
  } else {
    const int row = Obj::GetGumoCellIndex(kind) + 29;
    // The row is clamped to the last main cell, so a large index cannot read past that part of the
    // table.
    source = panel->GetCellTable()[std::min(row, Skin::kMainCellCount - 1)];
  }
  const float r = static_cast<float>(gumo::SysRand(10));
  PlayerRecord& record = players_[player];
  for (float d : {0.0f, 2.0f}) {
    for (int side : {-1, 1}) {
      // The cap is tested before each part, so a pop can be cut short: with 126 live, two parts
      // are made and the rest are dropped.
      if (record.livePops >= kPopCap) return;
      if (GetFieldSkinId() == 13) {
        new GumoBriskHajikeEffTask(panel, player, cell, r + d, side);
      } else {
        new GumoHajikeEffTask(panel, player, cell, source, r + d, side);
      }
      // Paired with OnPopEnd. A part that ended without reporting would keep its place under the
      // cap until Reset.
      ++record.livePops;
    }
  }
}

void Effect2P::PlayPop(uint8_t player, Vec2 cell, uint32_t kind) { MakePops(player, cell, kind, false); }

void Effect2P::PlayPopAlt(uint8_t player, Vec2 cell, uint32_t kind) { MakePops(player, cell, kind, true); }

void Effect2P::OnPopEnd(uint8_t player) {
  if (player < kPlayers && players_[player].livePops > 0) --players_[player].livePops;
}

void Effect2P::PlayGarbageStamp(uint8_t player, int32_t count) {
  GumoField2P* panel = Panel(player);
  // The count only decides whether there is a stamp at all; any value other than 0 makes the same
  // eight parts.
  if (count == 0 || panel == nullptr) return;
  const Vec2 p = panel->GetPosition(), s = panel->GetPanelScale(), cell = panel->GetCellSize();
  const float centre = p.x + Field2PBase::kPanelWidth * s.x / 2;
  const float floor = p.y + Field2PBase::kPanelHeight * s.y;
  for (int side : {-1, 1}) {
    for (int i : {0, 4, 8, 12}) {
      // Parts stand in mirrored pairs around the panel's centre line. With 64-pixel cells and
      // scale 1 the distances are 32, 36, 40 and 44.
      const float x = centre + static_cast<float>(side) * s.x * (static_cast<float>(i) + cell.x / 2);
      // Screen y grows downwards, so a random draw of 3 puts the part one scaled pixel above the
      // panel's bottom edge.
      const float y = floor + (2.0f - static_cast<float>(gumo::SysRand(5))) * s.y;
      new OjamaStampEffTask(panel, GetDrawTarget(1), {x, y}, side);
    }
  }
}

void Effect2P::PlayFieldDamage(uint8_t player) {
  GumoField2P* panel = Panel(player);
  if (panel == nullptr) return;
  const Vec2 p = panel->GetPosition(), s = panel->GetPanelScale();
  const Manager* m = GetManager();
  // Matches of more than two players use variant 1; without a manager the choice falls back to 0.
  const uint32_t variant = m != nullptr && m->GetPlayerCount() > 2 ? 1 : 0;
  new EffectDamageField(panel, {p.x + Field2PBase::kPanelWidth * s.x / 2, p.y + Field2PBase::kPanelHeight * s.y},
                        variant);
}

void Effect2P::PlayDropEffect(uint8_t player, uint32_t kind, Vec2 cell, float top, uint32_t frames) {
  GumoField2P* panel = Panel(player);
  if (panel == nullptr) return;
  const Manager* m = GetManager();
  // The step is both stored and given to the task, so GetPlayerEffectValue matches the task's own
  // number until a drop in a later step replaces it.
  players_[player].dropStep = m != nullptr ? m->GetStepCount() : 0;
  new GumoFallEffTask(panel, player, players_[player].dropStep, kind, cell, top, frames);
}

uint32_t Effect2P::GetPlayerEffectValue(uint8_t player) const {
  return player < kPlayers ? players_[player].dropStep : 0;
}

void Effect2P::PlayHardGarbageBreak(uint8_t player, Vec2 cell) {
  GumoField2P* panel = Panel(player);
  // Breaks are shown only for panels in cell size mode 0.
  if (panel == nullptr || panel->GetCellSizeMode() != 0 || panel->GetCellTable() == nullptr) return;
  const Vec2 at = panel->CellToScreen(cell);
  new HardOjamaEyeTask(panel, at);
  PlayerRecord& record = players_[player];
  for (int k = 0; k < 8; ++k) {
    // With 250 parts live, two more are made and the loop stops. The eye above is not counted, so
    // it appears even at the cap.
    if (record.liveHardGarbageParts >= kHardGarbagePartCap) break;
    ++record.liveHardGarbageParts;
    new HardOjamaPartsTask(panel, player, at, k);
  }
}

void Effect2P::OnHardGarbageEffectEnd(uint8_t player) {
  if (player < kPlayers && players_[player].liveHardGarbageParts > 0) --players_[player].liveHardGarbageParts;
}

void Effect2P::OnFireEffectEnd(uint8_t player, uint32_t colour) {
  if (player < kPlayers && colour < 8 && players_[player].fireCounts[colour] > 0) --players_[player].fireCounts[colour];
}

void Effect2P::PlayGarbageFall(uint8_t player, Vec2 cell, float delay) {
  if (GumoField2P* panel = Panel(player)) new OjamaFallEffTask(panel, GetDrawTarget(1), cell, delay);
}

void Effect2P::PlayGarbageDrop(uint8_t player, Vec2 cell) {
  // Half a cell is added before the conversion, so the effect sits at the middle of the cell and
  // not at its corner.
  if (GumoField2P* panel = Panel(player)) new EffectOjamaDrop(panel, panel->CellToScreen(Add(cell, {0.5f, 0.5f})));
}

// ---- All clears

void Effect2P::PlayAllClear(uint8_t player) {
  if (GumoField2P* panel = Panel(player)) new AllClearFontTask(panel, player);
}

void Effect2P::PlayAllClearClassic(uint8_t player) {
  if (GumoField2P* panel = Panel(player)) new AllClearFontClassicTask(panel, player);
}

void Effect2P::PlayAllClearBigRush(uint8_t player, uint32_t bonus) {
  if (GumoField2P* panel = Panel(player)) new AllClearFontBigRushTask(panel, player, bonus);
}

void Effect2P::PlayAllClearStars(uint8_t player, Vec2 position, int drawLayer) {
  GumoField2P* panel = Panel(player);
  if (panel == nullptr) return;
  for (int i = 0; i < 5; ++i) new AllClearFontStarTask(panel, i, position, panel->GetDrawScreen(), drawLayer);
}

// ---- Fever time

void Effect2P::PlayFeverTimeAdd(uint8_t player, Vec2 position, uint32_t frames) {
  GumoField2P* panel = Panel(player);
  if (panel == nullptr) return;
  const Vec2 p = panel->GetPosition(), s = panel->GetPanelScale(), e = panel->GetEffectScale();
  const SkinCellRect* numbers = owner_->GetNumberCellTable();
  const float a = numbers != nullptr ? numbers[0].w : 0, b = numbers != nullptr ? numbers[0].h : 0;
  // The given position counts from the middle of the panel's top edge, so half the scaled panel
  // width is added. The digit cell then shifts the point by its full width and half its height, or
  // by nothing when there is no number table.
  const Vec2 at{p.x + position.x + Field2PBase::kPanelWidth * s.x / 2 + e.x * a, p.y + position.y + e.y * b / 2};
  new FeverTimeAddEffNumTask(owner_, frames, at, panel->GetDrawScreen());
  for (int k = 0; k < 4; ++k) new FeverTimeAddEffSmokeTask(owner_, k, at, panel->GetDrawScreen());
}

// ---- Fade overlays

void Effect2P::SetFadeOverlay(uint8_t alpha, uint8_t drawLayer, int32_t player) {
  fades_[0]->alpha = alpha;
  fades_[0]->SetLayer(drawLayer);
  // Overlay 1 follows only if the player's panel is drawn on screen 1. A negative player stands
  // for no panel and leaves overlay 1 as it was.
  const GumoField2P* panel = player >= 0 ? Panel(static_cast<uint32_t>(player)) : nullptr;
  if (panel != nullptr && panel->GetDrawScreen() == 1) {
    fades_[1]->alpha = alpha;
    fades_[1]->SetLayer(drawLayer);
  }
}

uint8_t Effect2P::GetFadeOverlayAlpha(uint8_t kind) const { return kind != 0 ? 0 : fades_[0]->alpha; }

// ---- Queries

gumo::ResTex* Effect2P::GetDrawTarget(int n) const {
  return n >= 0 && n < Effect::kEffectTextureCount ? ownedTextures_[n].get() : nullptr;
}

gumo::ResTideWalkProject* Effect2P::GetProject(int n) const {
  // The cast relies on Project and the scene root's EffectProject listing the projects in the same
  // order.
  return n >= 0 && n < kProjectCount && owner_ != nullptr
             ? owner_->GetEffectProject(static_cast<cGumo2P::EffectProject>(n))
             : nullptr;
}

}  // namespace Gumo::P2P
