/*
 * Runs the short effects around a round: the opening call, the boost panel, the result titles, the
 * fly-off and the added-time number with its smoke. A task builds its sprite, draw object or scene
 * player in its constructor, advances it in Update by EffectSpeed(), and ends itself with Kill.
 * The two scene tasks share a base that owns project, player and texture replacement and turns
 * fractional speed into whole animation steps. The titles also watch the dispatcher from
 * GetMatchEffect to learn when they are dismissed, while the fly-off moves nothing of its own and
 * writes its panel's offset.
 */
#include "src/game/view/round_effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/view/character_textures.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/sprite.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/platform/common/math.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"

namespace Gumo::P2P {
namespace {

// Serves the tasks that derive straight from TaskBase; inside GameStartEffectBaseTask the class
// constant of the same name and value hides it.
constexpr int kTaskLayer = 6;

// Only kinds 0 to 2 count as a running challenge; a negative or larger value gives the ordinary
// call.
bool ChallengeRunning() {
  const i32 k = GetGameSetting()->challengeKind;
  return k >= 0 && k <= 2;
}

// Plays nothing when no match audio is installed. It does not look at the match sound switch, so
// callers test IsMatchSoundEnabled first.
void PlaySystemSe(u32 id) {
  if (IMatchAudio* audio = GetMatchAudio()) audio->PlaySe(id);
}

// Title position over the panel: centred, 85 pixels above its middle.
Vec2 TitlePosition(const GumoField2P* panel) {
  // Half the scaled panel size leads to the middle, but the 85 pixels are not scaled. A panel 400
  // high at y 100 with scale 0.5 and no offset puts the title at 100 + 100 - 85 = 115.
  const Vec2 p = panel->GetPosition(), o = panel->GetDrawOffset(), s = panel->GetDrawScale();
  const Vec2 size = panel->GetPanelSize();
  return {p.x + o.x + size.x * s.x / 2, p.y + o.y + size.y * s.y / 2 - 85};
}

// The titles are drawn for the wide field of one or two players; over a narrower field (the
// four-column view) they shrink to fit inside it, so neighbouring titles stay apart.
Vec2 TitleScale(const GumoField2P* panel) {
  // The fit uses the unscaled panel width, and the draw scale is multiplied in afterwards on both
  // axes, so the title keeps its proportions. A narrow field 228 wide gives 228 * 0.86 / 456 =
  // 0.43.
  constexpr float kTitleWidth = 456, kFill = 0.86f;
  const Vec2 s = panel->GetDrawScale();
  const float width = panel->GetPanelSize().x;
  const float fit = width < Field2PBase::kPanelWidth ? width * kFill / kTitleWidth : 1.0f;
  return {s.x * fit, s.y * fit};
}

// Shared by both titles, which differ only in the cell row. The title task is passed as the
// sprite's owner, and the titles keep a plain pointer that they do not delete.
gumo::Sprite* TitleSprite(gumo::TaskBase* owner, const GumoField2P* panel, gumo::ResTex* texture, int row) {
  auto* s = new gumo::Sprite(owner, texture);
  s->SetScreen(panel->GetDrawScreen());
  s->SetLayer(31);
  s->SetCell(GetEffectSpriteRect(row));
  const Vec2 at = TitlePosition(panel);
  s->SetPosition({at.x, at.y});
  const Vec2 scale = TitleScale(panel);
  s->SetScale({scale.x, scale.y});
  return s;
}

// Without a match root the count stays 0, which holds the titles' sine swing at its rest position.
int ScaledFrames() {
  const cGumo2P* root = cGumo2P::Get();
  return root != nullptr ? root->GetScaledFrameCount() : 0;
}

// The call's four portrait slots: the portrait placeholder of each display slot.
class CallCharacterTextureReplacement final : public CharacterTextureReplacement {
 public:
  // The placeholder indices are looked up once here; -1 marks a slot without a project, and
  // ApplyToPlayer skips negative slots.
  explicit CallCharacterTextureReplacement(const TextureReplacementInfo& info) : CharacterTextureReplacement(info) {
    static const char* const kSlots[kCutInPlayerSlots] = {"dummy_chara_tex_LL_01", "dummy_chara_tex_LL_02",
                                                          "dummy_chara_tex_LL_03", "dummy_chara_tex_LL_04"};
    for (int i = 0; i < kCutInPlayerSlots; ++i) slots_[i] = project_ != nullptr ? project_->FindTextureIndex(kSlots[i]) : -1;
  }

  void ApplyToPlayer(int player, gumo::ResTex* const* textures) override {
    if (scenePlayer_ == nullptr || player < 0 || player >= kCutInPlayerSlots) return;
    if (player < static_cast<int>(GetPlayerCount())) {
      // Textures are indexed by player but placeholders by display slot, so a player shown in slot
      // 2 fills the third placeholder. The mask keeps the index within the four slots.
      const int slot = GetDisplaySlot(player) & 3;
      if (slots_[slot] >= 0 && textures[player] != nullptr) scenePlayer_->ReplaceTexture(slots_[slot], textures[player], false);
      return;
    }
    // An index at or past the player count has no portrait to load; with three players, index 3
    // hides the fourth cast here.
    scenePlayer_->GetLayer("Ready").GetCast("dummy_chara_tex_LL_04").SetVisible(false);
  }

 private:
  int32_t slots_[kCutInPlayerSlots];
};

}  // namespace

// ---- GameStartEffectBaseTask

GameStartEffectBaseTask::GameStartEffectBaseTask(gumo::TaskBase* parent) : gumo::TaskBase(kTaskLayer, parent) {}

// The replacement was built from the player and the project, and the player from the project, so
// users go before what they use.
GameStartEffectBaseTask::~GameStartEffectBaseTask() {
  replacement_.reset();
  player_.reset();
  project_.reset();
}

// Carries the fraction over between calls: at speed 0.5 the scene steps on every second call, at
// 1.5 it steps once, then twice. The player must exist, so each Update checks it first.
void GameStartEffectBaseTask::AdvanceScene() {
  animStep_ += EffectSpeed();
  while (animStep_ >= 1.0f) {
    animStep_ -= 1.0f;
    player_->UpdateAnimation();
  }
}

// ---- GameStartEffectTask

GameStartEffectTask::GameStartEffectTask(gumo::TaskBase* parent, Effect2P* /*dispatcher*/)
    : GameStartEffectBaseTask(parent) {
  cGumo2P* root = cGumo2P::Get();
  const u32 archive = root != nullptr ? root->GetSceneArchive() : cGumo2P::kNoArchive;
  project_ = std::make_unique<gumo::ResTideWalkProject>(this, archive, SceneMember::kCallProject,
                                                        SceneMember::kCallProject + 1, 3);
  if (project_->HasProject()) {
    player_ = std::make_unique<gumo::TideWalkScenePlayer>(this, project_.get(), "call");
    player_->SetLayer(kDrawLayer);
    // AdvanceScene steps this scene at the play speed, so the player's automatic update is
    // switched off to keep it from advancing by itself as well.
    player_->SetFlags(static_cast<uint16_t>(player_->GetFlags() | gumo::TideWalkPlayerObjBase::kNoAutoUpdate));
    // The array starts as nulls, so without a root ApplyToPlayer finds no texture and leaves the
    // placeholders alone.
    gumo::ResTex* portraits[cGumo2P::kPlayers] = {};
    if (root != nullptr) root->GetPlayerPictures(cGumo2P::PlayerPicture::kPortrait, portraits);
    replacement_ = std::make_unique<CallCharacterTextureReplacement>(
        CharacterTextureReplacement::MakeTextureReplacementInfo(player_.get(), project_.get(), portraits));
    replacement_->ApplyToAllPlayers();
    static const PlayerLookLayer kLook[] = {{"Ready", false, true}, {nullptr, false, false}};
    replacement_->ApplyPlayerLook(player_.get(), kLook, GetCutInLayoutPlayerCount() == 2 ? 1 : 3, -1);
  }
  // Motion table: name, ready wait, beep interval.
  static const struct {
    const char* name;
    float wait, interval;
  } kMotions[3] = {{"in", 50, 0}, {"in_short", 0, 0}, {"in_challenge", 20, 70}};
  float base = 100;
  beepsLeft_ = 1;
  // A challenge takes precedence: the short start is only asked about when none is running.
  if (ChallengeRunning()) {
    motionKind_ = 2;
    base = 140;
    beepsLeft_ = 3;
  } else if (const Main::Base* task = Main::GetMatchTask(); task != nullptr && task->GetShortStart() != 0) {
    motionKind_ = 1;
  }
  readyTimer_ = kMotions[motionKind_].wait;
  beepInterval_ = kMotions[motionKind_].interval;
  // The go sound is timed from the start of the task, not from the last beep. In a challenge 140 +
  // 20 + 70 = 230, which is one interval of 70 after the third beep at 160.
  goTimer_ = base + kMotions[motionKind_].wait + kMotions[motionKind_].interval;
  if (player_ != nullptr) {
    // Three or four players: every portrait comes in over its own column, at the same times.
    std::string name = kMotions[motionKind_].name;
    // The challenge motion keeps its one name for every player count; the other two switch to
    // their "_4p" forms above two players.
    if (motionKind_ != 2 && GetCutInLayoutPlayerCount() > 2) name += "_4p";
    player_->PlayAnimationByName(name.c_str(), true);
  }
}

void GameStartEffectTask::Update() {
  const float dt = EffectSpeed();
  const bool challenge = motionKind_ == 2;
  // The outer test makes the go sound play once: after the crossing the timer is zero or below and
  // this block is skipped.
  if (goTimer_ > 0) {
    goTimer_ -= dt;
    if (goTimer_ <= 0) {
      if (challenge && IsMatchSoundEnabled()) PlaySystemSe(12000);
      else PlayMatchSe(23);
    }
  }
  // Zero must pass this test, because the short call starts with a wait of 0 and sounds in its
  // first Update. A negative value means the timer is parked.
  if (readyTimer_ >= 0) {
    readyTimer_ -= dt;
    if (readyTimer_ <= 0 && beepsLeft_ >= 1) {
      if (!challenge) {
        PlayMatchSe(22);
      } else if (IsMatchSoundEnabled()) {
        // The number is chosen before the decrement, so counting 3, 2, 1 plays 12003, 12002,
        // 12001.
        PlaySystemSe(beepsLeft_ == 1 ? 12001 : beepsLeft_ == 2 ? 12002 : 12003);
      }
      --beepsLeft_;
      // After the last challenge beep the timer runs one more interval, but with no beeps left it
      // stays silent and then goes negative.
      if (beepInterval_ > 0) readyTimer_ = beepInterval_;
      else readyTimer_ = -1;
    }
  }
  // The call ends here in its first Update when the project could not be set up, after the timers
  // above have run once.
  if (player_ == nullptr) {
    Kill();
    return;
  }
  AdvanceScene();
  if (player_->IsAnimationFinished()) {
    player_->SetVisible(false);
    replacement_.reset();
    Kill();
  }
}

// ---- InfoBoostEffectTask

InfoBoostEffectTask::InfoBoostEffectTask(gumo::TaskBase* parent, uint32_t boostArchive) : GameStartEffectBaseTask(parent) {
  project_ = std::make_unique<gumo::ResTideWalkProject>(this, boostArchive, 0, 1, 3);
  // With no project player_ stays null and shown_ stays 0, and the first Update ends the task.
  if (!project_->HasProject()) return;
  player_ = std::make_unique<gumo::TideWalkScenePlayer>(this, project_.get(), "info_boost");
  player_->SetLayer(kDrawLayer);
  player_->SetFlags(static_cast<uint16_t>(player_->GetFlags() | gumo::TideWalkPlayerObjBase::kNoAutoUpdate));
  // Three players use the four-place layout too. The positions are read before any copy is made
  // because they are indexed by display slot, while the loop below runs by player.
  const bool two = GetPlayerCount() < 3;
  const gumo::TideWalkLayerHandle layout = player_->GetLayer(two ? "pos_2p" : "pos_4p");
  static const char* const kCasts[4] = {"null_1p", "null_2p", "null_3p", "null_4p"};
  const int casts = two ? 2 : 4;
  float positions[4][2] = {};
  for (int i = 0; i < casts; ++i) {
    float scale[2];
    layout.GetCast(kCasts[i]).GetPositionAndScale(positions[i], scale);
  }
  gumo::TideWalkLayerHandle source = player_->GetLayer("info_boost");
  const Manager* m = GetManager();
  for (int n = 0; n < casts; ++n) {
    const PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
    // Players without settings, without a character or with boost level 0 get no panel; if that is
    // everybody, shown_ stays 0.
    if (r == nullptr || r->character < 0 || r->BoostLevel() == 0) continue;
    gumo::TideWalkLayerHandle copy = player_->AddLayerCopy(source);
    // The remainder keeps the slot inside the positions that were read: player 0 displayed in slot
    // 1 takes the place of "null_2p".
    const int slot = (m != nullptr ? m->GetDisplaySlot(n) : n) % casts;
    copy.GetCast("null_all").SetPositionAndScale(positions[slot], nullptr);
    // Only the last copy is kept. All copies are started together by the one play call below, so
    // Update takes its end as the end of them all.
    layer_ = copy;
    shown_ = 1;
  }
  // The source layer served only as a pattern. It must outlive the copying loop, and it is removed
  // before the motion starts so that it does not appear as an extra panel.
  player_->RemoveLayer(source);
  player_->PlayAnimationByName("in", true);
}

void InfoBoostEffectTask::Update() {
  if (shown_ == 0 || player_ == nullptr) {
    Kill();
    return;
  }
  AdvanceScene();
  if (layer_.IsAnimationEnded()) {
    player_->SetVisible(false);
    Kill();
  }
}

// ---- Win and lose titles

WinFontTask::WinFontTask(GumoField2P* panel, uint8_t player, gumo::ResTex* texture)
    : gumo::TaskBase(kTaskLayer, panel), player_(player) {
  sprite_ = TitleSprite(this, panel, texture, 52);
  // Update swings the title around this height; adding the swing to the current position instead
  // would let it drift.
  baseY_ = sprite_->GetPosition().y;
}

void WinFontTask::Update() {
  const Effect2P* e = GetMatchEffect();
  // The title also ends when the dispatcher itself is gone.
  if (e == nullptr || e->IsResultFontDismissed(player_)) {
    Kill();
    return;
  }
  // Going through a 32-bit integer lets the angle wrap in its low 16 bits, where converting a
  // large float straight to 16 bits would be undefined. At speed 1 a full turn takes 65536 / 640 =
  // 102.4 frames, and the title moves 4 pixels either way.
  const uint16_t a = static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(ScaledFrames()) * 640 * EffectSpeed()));
  gumo::Float2 at = sprite_->GetPosition();
  at.y = baseY_ + 4 * gumo::SinU16(a);
  sprite_->SetPosition(at);
}

// The panel's scale is kept because Update rewrites the sprite's scale each time while the title
// waits.
LoseFontTask::LoseFontTask(GumoField2P* panel, uint8_t player, gumo::ResTex* texture)
    : gumo::TaskBase(kTaskLayer, panel), panelScale_(TitleScale(panel)), player_(player) {
  sprite_ = TitleSprite(this, panel, texture, 54);
}

void LoseFontTask::Update() {
  const float s = EffectSpeed();
  if (state_ == 0) {
    // Only the width breathes, between 11/12 and 13/12 of its size; the height factor stays 1.
    scale_.x = 1.0f + gumo::SinU16(static_cast<uint16_t>(ScaledFrames() * 640)) / 12;
    sprite_->SetScale({scale_.x * panelScale_.x, scale_.y * panelScale_.y});
    const Effect2P* e = GetMatchEffect();
    if (e == nullptr || !e->IsResultFontDismissed(player_)) return;
    const Manager* m = GetManager();
    // The title vanishes without falling when there is no manager or when this player's round wins
    // already reach the number that takes the set.
    if (m == nullptr || m->GetRoundWins(player_) >= m->GetWinsToTakeSet()) {
      Kill();
      return;
    }
    state_ = 1;
    gravity_ = 0.5f;
    return;
  }
  // The distance fallen is counted apart from the position, since titles start at different
  // heights. Speed grows after the move, so at speed 1 the distance after n Updates is n * (n - 1)
  // / 4, and the title ends on the 67th, at 1105.5.
  fallOffset_ += fallSpeed_ * s;
  gumo::Float2 at = sprite_->GetPosition();
  at.y += fallSpeed_ * s;
  sprite_->SetPosition(at);
  fallSpeed_ += s * gravity_;
  // At speed 1 this adds 4096 / 32 = 128 per Update, so a title that starts unrotated reaches the
  // cap after 32 Updates and keeps that tilt.
  const int turn = static_cast<int>(std::lround(s * 4096)) / 32;
  sprite_->SetRotation(static_cast<uint16_t>(std::min<int>(sprite_->GetRotation() + turn, 4096)));
  if (fallOffset_ >= 1080) Kill();
}

// ---- Loss by attack

LoseByAttackTask::LoseByAttackTask(GumoField2P* panel, float frames)
    : gumo::TaskBase(kTaskLayer, panel), panel_(panel), framesLeft_(frames) {
  // The lower bounds here and on f / 2 below keep a zero or tiny frame count from dividing by
  // zero.
  const float f = std::max(frames, 1.0f);
  // Odd display slots fly out to the right and even ones to the left.
  const float targetX = (panel->GetDisplaySlot() & 1) != 0 ? 3840.0f : -1920.0f;
  velocity_.x = (targetX - panel->GetPosition().x) / f;
  // The second term cancels gravity up to half time, leaving the field about a quarter of its
  // height up. With 60 frames the term is 7.5, lifting 7.5 * 30 = 225, and an acceleration of 0.5
  // takes back 0.25 * 30 * 30 = 225.
  velocity_.y = -(Field2PBase::kPanelHeight * 0.25f / std::max(f / 2, 1.0f)) - f * 0.125f;
}

void LoseByAttackTask::Update() {
  const float s = EffectSpeed();
  // This is the panel's own offset, so the field itself moves; it has to be put back to zero
  // before the task ends.
  Vec2& offset = panel_->FlyOffOffset();
  const Vec2 next{offset.x + velocity_.x * s, offset.y + velocity_.y * s};
  velocity_.x += acceleration_.x * s;
  velocity_.y += acceleration_.y * s;
  framesLeft_ -= s;
  // Zero still counts as flying: 60 frames at speed 1 give 60 moves, and the 61st Update resets
  // the offset.
  if (framesLeft_ >= 0) {
    offset = next;
    return;
  }
  // The rules engine settles the blown-out field itself once its spin ends.
  offset = {0, 0};
  Kill();
}

// ---- Fever time added

int LayoutFeverTimeAdd(uint32_t frames, PlacedCell out[4]) {
  int n = 0;
  out[n++] = {kFeverTimePlusCell, -68, -32};
  // 750 frames are 12.5 seconds: tens 1 at -32, units 2 at -8, then the suffix with a fraction at
  // 16, four cells in all. 300 frames leave out the tens, so the 5 moves to -32 and the suffix to
  // -8. The tens digit stops at 9 from 6000 frames on.
  const uint32_t tens = frames / 600, units = frames / 60 % 10;
  float x = -32;
  if (tens > 0) {
    out[n++] = {FeverTimeDigitCell(static_cast<int>(std::min<uint32_t>(tens, 9))), x, -32};
    x = -8;
  }
  out[n++] = {FeverTimeDigitCell(static_cast<int>(units)), x, -32};
  out[n++] = {FeverTimeSuffixCell(frames % 60 == 0), x + 24, -32};
  return n;
}

// The stored height is 96 above the given one and the offset starts at 96, so the number begins at
// the given position and rises from there.
FeverTimeAddEffNumDraw::FeverTimeAddEffNumDraw(gumo::TaskBase* owner, uint32_t frames, Vec2 position,
                                               gumo::ResTex* texture)
    : gumo::DrawList::Obj(owner), frames_(frames), position_{position.x, position.y - 96}, texture_(texture) {
  SetLayer(20);
}

void FeverTimeAddEffNumDraw::Draw() {
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(1);
  // 31 is full five-bit alpha and 32767 sets all fifteen colour bits, which is white, so the
  // texture is not tinted.
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(texture_);
  gumo::GraphicPushMatrix();
  // Positions are kept with y down and negated for the matrix; a shrinking offset therefore moves
  // the number up.
  gumo::GraphicTranslate(position_.x, -(position_.y + offset), 0);
  PlacedCell cells[4];
  const int n = LayoutFeverTimeAdd(frames_, cells);
  for (int i = 0; i < n; ++i) {
    const SkinCellRect& c = cells[i].cell;
    gumo::GraphicDrawTexRectUV(cells[i].x, cells[i].y, 0, c.u, c.v, c.w, c.h);
  }
  gumo::GraphicPopMatrix(1);
}

FeverTimeAddEffNumTask::FeverTimeAddEffNumTask(gumo::TaskBase* parent, uint32_t frames, Vec2 position, uint8_t screen)
    : gumo::TaskBase(kTaskLayer, parent) {
  const Effect2P* e = GetMatchEffect();
  draw_ = new FeverTimeAddEffNumDraw(this, frames, position, e != nullptr ? e->GetDrawTarget(5) : nullptr);
  draw_->SetScreen(screen);
}

void FeverTimeAddEffNumTask::Update() {
  const float dt = EffectSpeed();
  if (state_ == 0) {
    time_ += dt;
    // Computed from the total time rather than from the last offset, so the path does not depend
    // on how the play speed splits the steps. At speed 1 it falls to 7.9 after 30 Updates and is
    // left there while time_ counts down from 6.
    offset_ = 96 * std::pow(0.92f, time_);
    if (offset_ <= 8) {
      state_ = 1;
      time_ = 6;
    }
  } else {
    time_ -= dt;
    if (time_ <= 0) {
      Kill();
      return;
    }
  }
  draw_->offset = offset_;
}

FeverTimeAddEffSmokeTask::FeverTimeAddEffSmokeTask(gumo::TaskBase* parent, int index, Vec2 position, uint8_t screen)
    : gumo::TaskBase(kTaskLayer, parent), delay_(static_cast<float>(gumo::SysRand(4))), position_(position) {
  const Effect2P* e = GetMatchEffect();
  sprite_ = new gumo::Sprite(this, e != nullptr ? e->GetDrawTarget(1) : nullptr);
  sprite_->SetScreen(screen);
  sprite_->SetLayer(40);
  sprite_->blendMode = 2;
  sprite_->SetCell(GetEffectSpriteRect(44));
  sprite_->SetPosition({position.x, position.y});
  // Each index adds a quarter turn to an eighth, so indices 0 to 3 leave along the four diagonals
  // with a small random spread. The vertical speed below is halved, which flattens the burst.
  const uint16_t direction = static_cast<uint16_t>(gumo::SysRand(1024) + static_cast<uint32_t>(index) * 16384 + 8192);
  const float r = static_cast<float>(gumo::SysRand(10) + 30);
  velocity_ = {gumo::CosU16(direction) * r / 10, gumo::SinU16(direction) * r / 20};
}

void FeverTimeAddEffSmokeTask::Update() {
  const float dt = EffectSpeed();
  // While it waits, the puff stands at its start with its first cell already set; the random delay
  // keeps the four from moving in step.
  if (delay_ > 0) {
    delay_ -= dt;
    return;
  }
  time_ += dt;
  sprite_->SetPosition({position_.x + gumo::DampedMotionDistance(time_, velocity_.x, 0.9f),
                        position_.y + gumo::DampedMotionDistance(time_, velocity_.y, 0.9f)});
  // From time 8 the cell advances every 4 frames, from row 44 to row 51 at time 36, and the limit
  // of 7 keeps it there.
  if (time_ >= 8) sprite_->SetCell(GetEffectSpriteRect(44 + std::min(static_cast<int>((time_ - 8) / 4), 7)));
  // At speed 1 this takes 31 off the alpha per Update; the maximum with 0 stops the unsigned value
  // from wrapping round to opaque.
  if (time_ >= 32) sprite_->alpha = static_cast<uint8_t>(std::max(0, sprite_->alpha - static_cast<int>(dt * 255 / 8)));
  if (time_ >= 40) Kill();
}

}  // namespace Gumo::P2P
