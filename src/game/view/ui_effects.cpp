/*
 * Plays one-shot UI scene animations as tasks that end themselves. The base class does the work in
 * Update: the first call asks the subclass for its names, builds the scene player and starts the
 * motion, and later calls advance it until it finishes. Subclasses choose names through Use, which
 * also looks up the project, and may adjust the finished player in OnStarted. An effect whose
 * project is missing is killed without ever creating a player.
 */
#include "src/game/view/ui_effects.h"

#include "src/game/view/effect_dispatch.h"
#include "src/graphic/graphic.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/random.h"

namespace Gumo::P2P {
namespace {

// Indexed by variant; the constructors' limits (5, 3 and 2) must match the lengths of these
// arrays.
const char* const kAttackVariants[5] = {"typ_red", "typ_green", "typ_blue", "typ_yellow", "typ_purple"};
const char* const kBigChainVariants[3] = {"typ_s", "typ_m", "typ_l"};
const char* const kDamageFieldVariants[2] = {"typ_2p", "typ_4p"};
const char* const kOjamaDropMotions[3] = {"in_a", "in_b", "in_c"};

gumo::ResTideWalkProject* EffectProject(int n) {
  const Effect2P* e = GetMatchEffect();
  return e != nullptr ? e->GetProject(n) : nullptr;
}

}  // namespace

EffectTidewalkBase::EffectTidewalkBase(gumo::TaskBase* parent, Vec2 position)
    : gumo::TaskBase(kTaskLayer, parent), position_(position) {}

// Defined here because the header only declares TideWalkScenePlayer, and unique_ptr needs the full
// type to delete it.
EffectTidewalkBase::~EffectTidewalkBase() = default;

void EffectTidewalkBase::Update() {
  if (started_ == 0) {
    // Called from here, not from the constructor, where a virtual call would not reach the
    // subclass.
    SetNames();
    if (project_ == nullptr || !project_->HasProject()) {
      Kill();
      return;
    }
    player_ = std::make_unique<gumo::TideWalkScenePlayer>(this, project_, sceneName_);
    if (variantName_ != nullptr) player_->SampleAnimationStartOfLayer(layerName_, variantName_);
    // With automatic updates off, the UpdateAnimation call below advances the motion, after this
    // frame's speed is set.
    player_->SetFlags(static_cast<uint16_t>(player_->GetFlags() | gumo::TideWalkPlayerObjBase::kNoAutoUpdate));
    player_->SetVisible(false);
    // Half of 1920 x 1080, used when there is no graphic object or display to ask.
    float halfW = 960, halfH = 540;
    if (gumo::Graphic* g = gumo::GetGraphic()) {
      const gumo::Display* d = g->GetCurrentDisplay() != nullptr ? g->GetCurrentDisplay() : g->GetDisplay(0);
      if (d != nullptr) {
        halfW = static_cast<float>(d->GetWidth()) / 2;
        halfH = static_cast<float>(d->GetHeight()) / 2;
      }
    }
    // The scene's centre stands at the position (and the scene turns about it). The effect
    // scenes are 2D layers (y down); the player moves a scene by (-x, +y) of its origin offset.
    player_->SetOriginOffset(halfW, -halfH);
    // On a 1920 x 1080 display the offset moves the scene by (-960, -540), so a position of (960,
    // 540) leaves it unmoved.
    player_->SetPosition(position_.x, position_.y);
    player_->SetLayer(kDrawLayer);
    gumo::TideWalkLayerHandle layer = player_->GetLayer(layerName_);
    layer.PlayAnimation(layer.GetAnimationId(motionName_), true);
    started_ = 1;
    // Comes last, so an override can rely on player_ being placed and playing.
    OnStarted();
    return;
  }
  if (!player_->IsVisible()) player_->SetVisible(true);
  // Read again on every update, so a change of play speed also affects an effect already running.
  player_->SetSpeed(EffectSpeed());
  player_->UpdateAnimation();
  if (player_->IsAnimationFinished()) {
    // Hidden before the kill so that the finished pose is not left showing.
    player_->SetVisible(false);
    Kill();
  }
}

// Keeps the pointers without copying the text, so callers must pass strings that outlive the
// effect, such as literals. A null variant means no pose is sampled.
void EffectTidewalkBase::Use(const char* scene, int project, const char* motion, const char* variant) {
  sceneName_ = layerName_ = scene;
  motionName_ = motion;
  variantName_ = variant;
  project_ = EffectProject(project);
}

// A variant of 5 or more falls back to 0, which keeps the name lookup inside its array.
EffectAttack::EffectAttack(gumo::TaskBase* parent, Vec2 position, uint32_t variant)
    : EffectTidewalkBase(parent, position), variant_(variant < 5 ? variant : 0) {}

void EffectAttack::SetNames() { Use("effect_attack", Effect2P::kProjectAttack, "in", kAttackVariants[variant_]); }

void EffectAttack::OnStarted() {
  // Every impact turned at random: degrees to a binary angle.
  player_->SetAngle(static_cast<uint16_t>(gumo::SysRand(360) * 65536u / 360u));
}

EffectBigChain::EffectBigChain(gumo::TaskBase* parent, Vec2 position, uint32_t variant)
    : EffectTidewalkBase(parent, position), variant_(variant < 3 ? variant : 0) {}

void EffectBigChain::SetNames() {
  Use("effect_big_chain", Effect2P::kProjectBigChain, "in", kBigChainVariants[variant_]);
}

EffectDamageField::EffectDamageField(gumo::TaskBase* parent, Vec2 position, uint32_t variant)
    : EffectTidewalkBase(parent, position), variant_(variant < 2 ? variant : 0) {}

void EffectDamageField::SetNames() {
  Use("effect_damage_field", Effect2P::kProjectDamageField, "in", kDamageFieldVariants[variant_]);
}

EffectOjamaDrop::EffectOjamaDrop(gumo::TaskBase* parent, Vec2 position) : EffectTidewalkBase(parent, position) {}

// The motion is drawn at random when the effect starts, not when it is constructed, and then stays
// fixed.
void EffectOjamaDrop::SetNames() {
  Use("effect_damage_ojyama", Effect2P::kProjectOjamaDrop, kOjamaDropMotions[gumo::SysRand(3)], nullptr);
}

}  // namespace Gumo::P2P
