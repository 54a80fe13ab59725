/*
 * Starts, steps and ends the animated scenes laid over a match. CutIn2P owns one chain and one
 * fever scene per player and steps them in its Update; finish and offsetting scenes are tasks that
 * step themselves and are held through handles. MakeScene builds them all with automatic updating
 * off, and short-lived replacement objects dress the character scenes. A running offsetting task
 * holds back ordinary chain cut-ins, follows the field's callbacks and the pending garbage, and
 * kills itself when its closing animation ends.
 */
#include "src/game/view/cut_in.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/character_textures.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/platform/common/math.h"

namespace Gumo::P2P {
namespace {

CutIn2P* g_cutIn = nullptr;

constexpr float kTwoPi = 6.2831853f;

const char* KindScene(uint32_t kind) {
  // Kinds 0, 1 and 6 have no scene. ShowCharacterCutIn stops on the null, and that is what keeps
  // its later kind - 2 index within 0 to 3.
  static const char* const kScenes[7] = {nullptr, nullptr, "kime1", "kime2", "kime3", "hangeki", nullptr};
  return kind < 7 ? kScenes[kind] : nullptr;
}

const Manager* Match() { return GetManager(); }

float PlaySpeed() {
  const Manager* m = Match();
  return m != nullptr ? m->GetSpeed() : 1.0f;
}

bool CutInsOn() {
  const Manager* m = Match();
  return m != nullptr && m->IsCutInEnabled();
}

bool TwoPlayerLayout() { return GetCutInLayoutPlayerCount() == 2; }

// The field panel's slot is preferred; the manager's is the fallback while there is no root or
// panel.
int DisplaySlotOf(uint8_t player) {
  const cGumo2P* root = cGumo2P::Get();
  const GumoField2P* panel = root != nullptr ? root->GetFieldPanel(player) : nullptr;
  return panel != nullptr ? panel->GetDisplaySlot() : GetDisplaySlotOrIndex(player);
}

std::unique_ptr<gumo::TideWalkScenePlayer> MakeScene(gumo::TaskBase* owner, gumo::ResTideWalkProject* project,
                                                     const char* scene, uint8_t layer, uint32_t stencil) {
  auto player = std::make_unique<gumo::TideWalkScenePlayer>(owner, project, scene);
  player->SetLayer(layer);
  player->SetStencilShift(stencil);
  // With automatic updating off, the holder must call UpdateAnimation itself. That lets it set the
  // play speed first, and a scene whose holder forgets the call stands still.
  player->SetFlags(static_cast<uint16_t>(player->GetFlags() | gumo::TideWalkPlayerObjBase::kNoAutoUpdate));
  return player;
}

void RootPictures(cGumo2P::PlayerPicture which, gumo::ResTex* out[cGumo2P::kPlayers]) {
  // Cleared first, so callers get nulls and not uninitialised pointers when there is no root.
  for (int i = 0; i < cGumo2P::kPlayers; ++i) out[i] = nullptr;
  if (const cGumo2P* root = cGumo2P::Get()) root->GetPlayerPictures(which, out);
}

int32_t ColourKey(uint8_t player) {
  const cGumo2P* root = cGumo2P::Get();
  const GumoField2P* panel = root != nullptr ? root->GetFieldPanel(player) : nullptr;
  // The value -1 makes ColourPoseName fall back to the player index.
  return panel != nullptr ? panel->GetExtra() : -1;
}

// The fever cut-in's dressing: its one placeholder shows the player's fever picture; with three
// or four players it always takes the first slot's pose.
class FeverCutinCharacterTextureReplacement final : public CharacterTextureReplacement {
 public:
  FeverCutinCharacterTextureReplacement(const TextureReplacementInfo& info, uint32_t player)
      : CharacterTextureReplacement(info), player_(player) {
    placeholder_ = project_ != nullptr ? project_->FindTextureIndex(TwoPlayerLayout() ? "dummy_cutin_chara_tex_2p_fever"
                                                                                      : "dummy_cutin_chara_tex_4p_fever")
                                       : -1;
  }
  void ApplyToPlayer(int player, gumo::ResTex* const* textures) override {
    // Calls for the other layout slots end here, before textures is indexed, so the index is that
    // of the cut-in's own player.
    if (scenePlayer_ == nullptr || static_cast<uint32_t>(player) != player_ || placeholder_ < 0) return;
    if (textures[player] != nullptr) scenePlayer_->ReplaceTexture(placeholder_, textures[player], false);
  }
  int GetDisplaySlot(int player) const override {
    // ApplyPlayerLook picks the slot pose through this override; the position it takes from the
    // project still follows the real player index.
    return TwoPlayerLayout() ? CharacterTextureReplacement::GetDisplaySlot(player) : 0;
  }

 private:
  uint32_t player_;
  int32_t placeholder_;
};

// The offsetting cut-in's dressing: each player's picture (or background) in the placeholder of
// its display slot.
class SousaiCutinTextureReplacement final : public CharacterTextureReplacement {
 public:
  SousaiCutinTextureReplacement(const TextureReplacementInfo& info, uint32_t player, bool background)
      : CharacterTextureReplacement(info), player_(player), background_(background) {}
  void ApplyToPlayer(int player, gumo::ResTex* const* textures) override {
    const bool two = TwoPlayerLayout();
    if (scenePlayer_ == nullptr || project_ == nullptr || textures[player] == nullptr) return;
    // With two players both characters and both backgrounds are placed. With more, backgrounds are
    // dropped and the one character placed is the task's own.
    if (background_ ? !two : (!two && static_cast<uint32_t>(player) != player_)) return;
    // Placeholder names count from 1, so display slot 2 uses "dummy_sousai_chara_tex_3p".
    const int slot = (GetDisplaySlot(player) & 3) + 1;
    const std::string name = (background_ ? "dummy_sousai_bg_" : "dummy_sousai_chara_tex_") + std::to_string(slot) + "p";
    const int32_t index = project_->FindTextureIndex(name.c_str());
    if (index >= 0) scenePlayer_->ReplaceTexture(index, textures[player], false);
  }

 private:
  uint32_t player_;
  bool background_;
};

constexpr PlayerLookLayer kChainLook[] = {
    {"chara_bg", true, true}, {"alpha_1", false, true}, {"ef", true, true}, {nullptr, false, false}};
constexpr PlayerLookLayer kFeverLook[] = {{"chara_bg", true, true}, {nullptr, false, false}};

}  // namespace

// Values outside 0 to 3 become 0 and are not wrapped. The result is used as the scene's stencil
// shift.
uint32_t GetSideIndex(int displaySlot) { return displaySlot >= 0 && displaySlot <= 3 ? static_cast<uint32_t>(displaySlot) : 0; }

CutIn2P* GetCutInObject() { return g_cutIn; }

// ---- CutIn2P

CutIn2P::CutIn2P(cGumo2P* owner) : gumo::TaskBase(kTaskLayer, owner), owner_(owner) { g_cutIn = this; }

gumo::ResTideWalkProject* CutIn2P::GetProject() const { return owner_ != nullptr ? owner_->GetCutInProject() : nullptr; }

gumo::ResTideWalkProject* CutIn2P::GetOffsetProject() const {
  return owner_ != nullptr ? owner_->GetOffsetCutInProject() : nullptr;
}

CutIn2P::~CutIn2P() {
  ReleaseAll();
  finishTask_.KillTask();
  // Offsetting tasks call back into this object through their owner pointer, so they are killed
  // before it goes away.
  for (gumo::TaskHandle& h : offsetTasks_) h.KillTask();
  for (u32 n = 0; n < kPlayers; ++n) CancelPendingVoice(n);
  // A newer object may already have registered itself; the pointer is cleared only if it still
  // refers to this one.
  if (g_cutIn == this) g_cutIn = nullptr;
}

int CutIn2P::OffsetEntry(uint8_t player) const {
  // With up to two players both share entry 0, so a single offsetting scene serves the pair.
  // Otherwise each player has an entry, and -1 marks an invalid player, which GetOffsetTask turns
  // into null.
  if (GetPlayerCount() <= 2) return 0;
  return player < kPlayers ? player : -1;
}

gumo::TaskBase* CutIn2P::GetOffsetTask(int entry) const {
  return entry >= 0 && entry < kPlayers ? offsetTasks_[entry].Get() : nullptr;
}

gumo::TideWalkScenePlayer* CutIn2P::GetCharacterCutIn(uint8_t player) const {
  return player < kPlayers ? characterPlayers_[player].get() : nullptr;
}

gumo::TideWalkScenePlayer* CutIn2P::GetFeverCutIn(uint8_t player) const {
  return player < kPlayers ? feverPlayers_[player].get() : nullptr;
}

void CutIn2P::Update() {
  const float speed = PlaySpeed();
  for (auto* list : {&characterPlayers_, &feverPlayers_}) {
    for (auto& p : *list) {
      if (p == nullptr) continue;
      // Tested before stepping, so a scene that reaches its end in one update is released in the
      // next, and its slot becomes free for a new cut-in.
      if (p->IsAnimationFinished()) {
        p.reset();
        continue;
      }
      p->SetSpeed(speed);
      p->UpdateAnimation();
    }
  }
}

// Unlike the destructor, this leaves pending voices alone and keeps the object usable.
void CutIn2P::ClearAll() {
  ReleaseAll();
  finishTask_.KillTask();
  for (gumo::TaskHandle& h : offsetTasks_) h.KillTask();
}

void CutIn2P::ReleaseAll() {
  for (uint8_t n = 0; n < kPlayers; ++n) ReleasePlayerCutIn(n);
}

void CutIn2P::ReleasePlayerCutIn(uint8_t player) {
  if (player >= kPlayers) return;
  characterPlayers_[player].reset();
  feverPlayers_[player].reset();
}

void CutIn2P::PlayCharacterCutIn(uint8_t player, uint8_t kind, uint32_t, uint32_t) {
  const int entry = OffsetEntry(player);
  const gumo::TaskBase* offset = GetOffsetTask(entry);
  // A running offsetting scene suppresses chain cut-ins, including the other player's when the
  // entry is shared. The offsetting task itself calls ShowCharacterCutIn directly and so gets past
  // this test.
  if (offset != nullptr && kind >= 2 && kind <= 6) return;
  ShowCharacterCutIn(player, kind);
}

void CutIn2P::ShowCharacterCutIn(uint8_t player, uint32_t kind, uint8_t drawLayer) {
  const char* scene = KindScene(kind);
  gumo::ResTideWalkProject* project = GetProject();
  if (!CutInsOn() || scene == nullptr || project == nullptr || !project->HasProject() || player >= kPlayers) return;
  std::unique_ptr<gumo::TideWalkScenePlayer>& slot = characterPlayers_[player];
  if (slot != nullptr) {
    // A cut-in still playing wins over the new request, which is dropped, not queued. One that has
    // finished but is not yet released by Update is replaced.
    if (!slot->IsAnimationFinished()) return;
    slot.reset();
  }
  uint8_t layer = drawLayer;
  // A nonzero drawLayer overrides this choice. With four players, kind 3 goes to layer 10 and kind
  // 5 to layer 79; in the two-player layout both use 79.
  if (layer == 0) layer = TwoPlayerLayout() || kind == 5 ? 79 : 10;
  slot = MakeScene(this, project, scene, layer, GetSideIndex(DisplaySlotOf(player)));
  static const cGumo2P::PlayerPicture kPictures[4] = {
      cGumo2P::PlayerPicture::kChainKind2, cGumo2P::PlayerPicture::kChainKind3, cGumo2P::PlayerPicture::kChainKind4,
      cGumo2P::PlayerPicture::kChainKind5};
  gumo::ResTex* pictures[cGumo2P::kPlayers];
  RootPictures(kPictures[kind - 2], pictures);
  const int32_t colourKey = ColourKey(player);
  ChainCutinCharacterTextureReplacement dressing(
      CharacterTextureReplacement::MakeTextureReplacementInfo(slot.get(), project, pictures), player,
      static_cast<uint32_t>(colourKey), kind);
  dressing.ApplyToAllPlayers();
  dressing.ApplyPlayerLook(slot.get(), kChainLook, player, colourKey);
}

void CutIn2P::PlayFeverCutIn(uint8_t player) {
  gumo::ResTideWalkProject* project = GetProject();
  if (!CutInsOn() || project == nullptr || !project->HasProject() || player >= kPlayers) return;
  std::unique_ptr<gumo::TideWalkScenePlayer>& slot = feverPlayers_[player];
  // Unlike a chain cut-in, a fever cut-in replaces one that is still playing.
  slot = MakeScene(this, project, "fever", 10, GetSideIndex(DisplaySlotOf(player)));
  gumo::ResTex* pictures[cGumo2P::kPlayers];
  RootPictures(cGumo2P::PlayerPicture::kFever, pictures);
  FeverCutinCharacterTextureReplacement dressing(
      CharacterTextureReplacement::MakeTextureReplacementInfo(slot.get(), project, pictures), player);
  dressing.ApplyToAllPlayers();
  dressing.ApplyPlayerLook(slot.get(), kFeverLook, player, ColourKey(player));
  const int entry = OffsetEntry(player);
  // In a shared entry the task may belong to the opponent, so it is ended only when it is this
  // player's own.
  if (auto* task = dynamic_cast<CutinSousaiTask*>(GetOffsetTask(entry)); task != nullptr && task->GetPlayer() == player) {
    offsetTasks_[entry].KillTask();
  }
}

void CutIn2P::PlayFinishCutIn() {
  gumo::ResTideWalkProject* scene = owner_ != nullptr ? owner_->GetSceneProject() : nullptr;
  gumo::ResTideWalkProject* challenge = owner_ != nullptr ? owner_->GetChallengeProject() : nullptr;
  if (scene == nullptr || !scene->HasProject()) return;
  finishTask_.KillTask();
  const GameSettingRecord* g = GetGameSetting();
  // In challenge kinds 0 to 2 a finished local player gets the challenge scene, posed "clear" for
  // kind 2 and "timeup" for the others; an unfinished or absent one gets the ordinary finish. If
  // the challenge project is missing, a finished player sees no scene.
  if (g->challengeKind >= 0 && g->challengeKind <= 2) {
    const Manager* m = Match();
    const IMatchPlayer* local = m != nullptr ? m->GetPlayer(static_cast<int>(GetLocalPlayerSlot())) : nullptr;
    if (local == nullptr || !local->IsFinished()) {
      finishTask_.Assign(new CutinFinishTask(this, scene));
    } else if (challenge != nullptr && challenge->HasProject()) {
      finishTask_.Assign(new CutinChallengeFinishTask(this, challenge, g->challengeKind != 2 ? "timeup" : "clear"));
    }
    return;
  }
  finishTask_.Assign(new CutinFinishTask(this, scene));
}

void CutIn2P::PlayFinishCutInOut() {
  // Stages 2 and 3 are already leaving, so a second call does not restart the closing animation.
  if (auto* task = finishTask_.As<CutinFinishTask>(); task != nullptr && task->GetStage() < 2) task->PlayOut();
}

// Returns whether the offset qualifies, not whether a scene appeared. The field must have
// accumulated at least 12 and the amount must be at least 18, so 12 with 17 fails. Under rule 0 a
// player in fever does not qualify.
bool CutIn2P::StartOffsetCutIn(uint8_t player, uint32_t amount) {
  const Manager* m = Match();
  const auto* p = m != nullptr ? dynamic_cast<const Player::GumoPlayerBase*>(m->GetPlayer(player)) : nullptr;
  if (p == nullptr) return false;
  if (GetGameSetting()->rule == 0 && p->IsInFever()) return false;
  const Field::GumoFieldBase* field = p->GetField();
  if (field == nullptr || field->GetAccumulatedAttack() < 12 || amount < 18) return false;
  const int entry = OffsetEntry(player);
  if (entry < 0) return false;
  if (auto* task = dynamic_cast<CutinSousaiTask*>(offsetTasks_[entry].Get())) {
    // The same player's running scene refuses a new start, while the other player's scene in a
    // shared entry gives way.
    if (task->GetPlayer() == player) return false;
    offsetTasks_[entry].KillTask();
  }
  gumo::ResTideWalkProject* project = GetOffsetProject();
  // With cut-ins off or the project absent the offset still counts, so the caller gets true
  // although no task is made.
  if (!CutInsOn() || project == nullptr || !project->HasProject()) return true;
  CutinSousaiTask::Setup setup;
  setup.project = project;
  const bool two = GetPlayerCount() <= 2;
  RootPictures(cGumo2P::PlayerPicture::kOffset, setup.characters);
  if (two) RootPictures(cGumo2P::PlayerPicture::kOffsetBackground, setup.backgrounds);
  setup.drawLayer = two ? 79 : 29;
  CutinSousaiTask* task = two ? static_cast<CutinSousaiTask*>(new CutinSousaiTask2p(this, player, amount))
                              : new CutinSousaiTask4p(this, player, amount);
  // Start is separate from construction because it calls virtual functions of the derived task,
  // which the base constructor could not reach.
  task->Start(setup);
  offsetTasks_[entry].Assign(task);
  return true;
}

// ---- Finish

CutinFinishTask::CutinFinishTask(gumo::TaskBase* parent, gumo::ResTideWalkProject* project, const char* scene)
    : gumo::TaskBase(CutIn2P::kTaskLayer, parent) {
  player_ = MakeScene(this, project, scene, kDrawLayer, 0);
  // Other scenes are left unstarted so that the derived constructor can apply its pose before "in"
  // begins.
  if (std::string(scene) == "finish") player_->PlayAnimationByName("in", true);
}

CutinFinishTask::~CutinFinishTask() = default;

void CutinFinishTask::PlayOut() {
  player_->PlayAnimationByName("out", true);
  stage_ = 2;
}

void CutinFinishTask::Update() {
  player_->SetSpeed(PlaySpeed() * speedFactor_);
  // The factor lasts for one update; whoever wants a different speed has to set it again before
  // the next one.
  speedFactor_ = 1;
  player_->UpdateAnimation();
  // Read after stepping, so a stage changes in the same update in which its animation ends.
  const bool finished = player_->IsAnimationFinished();
  switch (stage_) {
    case 0:
      if (finished) {
        player_->PlayAnimationByName("loop", true);
        stage_ = 1;
      }
      break;
    case 1:
      if (finished) {
        // The loop runs twice: its first end raises the count to 1 and rewinds, its second raises
        // it to 2 and starts the closing animation.
        if (++loopCount_ > 1) {
          PlayOut();
        } else {
          player_->RewindAnimations();
        }
      }
      break;
    case 2:
      if (finished) {
        stage_ = 3;
        Kill();
      }
      break;
    default:
      break;
  }
}

CutinChallengeFinishTask::CutinChallengeFinishTask(gumo::TaskBase* parent, gumo::ResTideWalkProject* project,
                                                   const char* pose)
    : CutinFinishTask(parent, project, "challenge_finish") {
  player_->PlayAnimationByName(pose, true);
  // One step applies the pose to the layers before "in" replaces it as the playing animation.
  player_->UpdateAnimation();
  player_->PlayAnimationByName("in", true);
  if (IsMatchSoundEnabled()) {
    if (IMatchAudio* audio = GetMatchAudio()) audio->PlaySe(12006);
  }
}

// ---- Offsetting

CutinSousaiTask::CutinSousaiTask(CutIn2P* owner, uint8_t player, uint32_t amount)
    : gumo::TaskBase(CutIn2P::kTaskLayer, owner), owner_(owner), player_(player),
      largest_(static_cast<int32_t>(std::min<uint32_t>(amount, 0x7FFFFFFF))) {}

CutinSousaiTask::~CutinSousaiTask() {
  // field_ is null if the field was destroyed first or the player had none, so the listener is
  // removed from a living field only.
  if (field_ != nullptr) field_->RemoveListener(this);
  gauge_.ReleaseRef();
}

int CutinSousaiTask::DisplaySlot() const { return DisplaySlotOf(player_); }

// Must run once before the first Update, which uses scene_ without a check. The gauge layer is
// fetched before PrepareLayers, and the loop is measured before "in" starts, so that measuring
// does not disturb the opening.
void CutinSousaiTask::Start(const Setup& setup) {
  const Manager* m = Match();
  auto* p = m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(player_)) : nullptr;
  field_ = p != nullptr ? p->GetField() : nullptr;
  if (field_ != nullptr) field_->AddListener(this);
  scene_ = MakeScene(this, setup.project, SceneName(), setup.drawLayer, GetSideIndex(DisplaySlot()));
  gauge_ = scene_->GetLayer(GaugeLayerName());
  PrepareLayers();
  // The loop's length, read by playing it once.
  gauge_.PlayAnimation(gauge_.GetAnimationId("loop"), true);
  if (const TideWalk::Layer* layer = gauge_.Get()) loopLength_ = layer->GetEndFrame();
  scene_->PlayAnimationByName("in", true);
  gumo::ResTex* characters[kCutInPlayerSlots];
  gumo::ResTex* backgrounds[kCutInPlayerSlots];
  for (int i = 0; i < kCutInPlayerSlots; ++i) {
    characters[i] = setup.characters[i];
    backgrounds[i] = setup.backgrounds[i];
  }
  SousaiCutinTextureReplacement(
      CharacterTextureReplacement::MakeTextureReplacementInfo(scene_.get(), setup.project, characters), player_, false)
      .ApplyToAllPlayers();
  SousaiCutinTextureReplacement(
      CharacterTextureReplacement::MakeTextureReplacementInfo(scene_.get(), setup.project, backgrounds), player_, true)
      .ApplyToAllPlayers();
}

// The gauge is posed by hand from two animations on one layer: a value of 0 to 1 maps to frames 0
// to 100 of "length", so 0.5 is frame 50, while "loop" supplies the running motion.
void CutinSousaiTask::SampleGauge(float value) {
  scene_->SampleAnimationAtFrame(gauge_, "length", value * 100);
  scene_->SampleAnimationAtFrame(gauge_, "loop", loopFrame_);
}

void CutinSousaiTask::Approach(float s) {
  if (std::fabs(s) <= 1.1920929e-7f) return;
  // Covers a share of the remaining gap that depends on speed: half at speed 1, a quarter at 0.5,
  // about 0.71 at 2. From 0.2 towards 0.8 at speed 1 the length becomes 0.5. The check above stops
  // a zero speed from dividing by zero and leaves the gauge where it is.
  length_ += (target_ - length_) * std::pow(0.5f, 1.0f / s);
}

void CutinSousaiTask::AdvanceLoop(float s) {
  if (loopLength_ <= 0) {
    loopFrame_ = 0;
    return;
  }
  // Keeps the frame inside the loop: with a length of 60, frame 58 plus 3 becomes 1. fmod keeps
  // the sign of its input, hence the correction for negatives.
  loopFrame_ = std::fmod(loopFrame_ + s, loopLength_);
  if (loopFrame_ < 0) loopFrame_ += loopLength_;
}

void CutinSousaiTask::EndOffset(bool won) {
  // The first result stands; later ones are ignored once the gauge is on its way to an end.
  if (stage_ >= 4) return;
  scene_->SampleAnimationAtFrame(gauge_, "length", length_ * 100);
  stage_ = 4;
  target_ = EndTarget(won);
}

void CutinSousaiTask::OnAttackStateChanged(uint32_t state) {
  // The state is only stored here and is acted on in stage 3, so a result that arrives during the
  // opening waits for it to finish. The counterattack cut-in for state 1 starts at once.
  attackState_ = static_cast<int32_t>(state);
  if (state == 1) owner_->ShowCharacterCutIn(player_, 5, 79);
}

void CutinSousaiTask::OnFieldDestroyed() {
  // Cleared before the kill so that the destructor does not unregister from a field that is gone.
  field_ = nullptr;
  Kill();
}

void CutinSousaiTask::Update() {
  const Manager* m = Match();
  const auto* p = m != nullptr ? dynamic_cast<const Player::GumoPlayerBase*>(m->GetPlayer(player_)) : nullptr;
  // Capped at the largest signed value, since an unsigned count above it would turn negative when
  // stored.
  pending_ = p != nullptr ? static_cast<int32_t>(std::min<u32>(p->GetPendingOjama(), 0x7FFFFFFF)) : 0;
  // The peak never falls, so pending garbage stays between 0 and the peak and the progress between
  // 0 and 1, even if more garbage arrives.
  largest_ = std::max(largest_, pending_);
  const float s = PlaySpeed();
  scene_->SetSpeed(s);
  switch (stage_) {
    case 0:
      if (scene_->IsAnimationFinished()) {
        target_ = 0.2f + 0.6f * GetProgress();
        scene_->PlayAnimationByName("loop", true);
        SampleGauge(length_);
        Approach(s);
        AdvanceLoop(s);
        stage_ = 3;
      }
      break;
    case 3: {
      // During play the gauge moves between 0.2 and 0.8, leaving the ends for the final result. In
      // the four-player task, 10 pending of a peak of 40 is progress 0.75 and target 0.65.
      target_ = 0.2f + 0.6f * GetProgress();
      const auto angle = [](float phase) {
        return static_cast<uint32_t>(std::clamp(phase / kTwoPi * 65535.0f, 0.0f, 65535.0f));
      };
      // The wobble goes into the shown value only. Adding it to length_ would feed it back into
      // Approach and make the gauge drift.
      shown_ = std::clamp(length_ + 0.007f * gumo::FxSinIdx(angle(phase1_)) +
                              0.02f * gumo::FxSinIdx((angle(phase2_) + 0x555) & 0xFFFF),
                          0.0f, 1.0f);
      SampleGauge(shown_);
      Approach(s);
      AdvanceLoop(s);
      phase1_ = std::fmod(phase1_ + 1.1780972f * s, kTwoPi);
      // At speed 1 this slow phase takes 32 updates for a full turn and the faster one above about
      // 5.3.
      phase2_ = std::fmod(phase2_ + 0.19634954f * s, kTwoPi);
      if (phase1_ < 0) phase1_ += kTwoPi;
      if (phase2_ < 0) phase2_ += kTwoPi;
      // States 1 and 2 send the gauge to an end through stage 4. State 3 is a draw: it drops the
      // wobble and goes straight to its closing animation.
      if (attackState_ == 1) {
        EndOffset(true);
      } else if (attackState_ == 2) {
        EndOffset(false);
      } else if (attackState_ == 3) {
        SampleGauge(length_);
        scene_->PlayAnimationByName("out_draw", true);
        stage_ = 5;
      }
      break;
    }
    case 4:
      // Halving never quite reaches the target, so a small remaining gap counts as arrival and the
      // gauge is then set exactly. At speed 1 a gap of 0.5 needs five steps, to 0.015625.
      if (std::fabs(target_ - length_) > 0.025f) {
        SampleGauge(length_);
        Approach(s);
        AdvanceLoop(s);
      } else {
        scene_->SampleAnimationAtFrame(gauge_, "length", target_ * 100);
        // The choice follows the end of the gauge, not the player's own result: in the two-player
        // task a win on an odd display slot has target 0 and plays LoseAnimation.
        scene_->PlayAnimationByName(target_ >= 0.5f ? WinAnimation() : LoseAnimation(), true);
        scene_->RewindAnimations();
        stage_ = 5;
      }
      break;
    case 5:
      if (scene_->IsAnimationFinished()) {
        stage_ = 6;
        Kill();
        // Returns so that the scene is not stepped again after the task has been killed.
        return;
      }
      break;
    default:
      break;
  }
  scene_->UpdateAnimation();
}

float CutinSousaiTask2p::GetProgress() const {
  const float p = largest_ > 0 ? 1.0f - static_cast<float>(pending_) / static_cast<float>(largest_) : 1.0f;
  // Both players share one gauge, so odd display slots read it from the opposite end. With 10
  // pending of 40, an even slot gets 0.75 and an odd one 0.25.
  return (DisplaySlot() & 1) != 0 ? 1.0f - p : p;
}

float CutinSousaiTask2p::EndTarget(bool won) const {
  const float t = won ? 1.0f : 0.0f;
  // Mirrored like the progress, so a win moves the gauge on in the direction it was already going.
  return (DisplaySlot() & 1) != 0 ? 1.0f - t : t;
}

const char* CutinSousaiTask4p::GaugeLayerName() const {
  static const char* const kLayers[4] = {"sousai_1p", "sousai_2p", "sousai_3p", "sousai_4p"};
  return kLayers[player_ & 3];
}

float CutinSousaiTask4p::GetProgress() const {
  // Each player has a gauge of their own here, so nothing is mirrored. A peak of zero counts as
  // full progress and avoids a division by zero.
  return largest_ > 0 ? 1.0f - static_cast<float>(pending_) / static_cast<float>(largest_) : 1.0f;
}

void CutinSousaiTask4p::PrepareLayers() {
  static const char* const kLayers[4] = {"sousai_1p", "sousai_2p", "sousai_3p", "sousai_4p"};
  // The scene holds the gauges of all four players; the ones that are not this player's are
  // removed so that they do not show. A layer the scene lacks gives an empty handle and is passed
  // over.
  for (const char* name : kLayers) {
    if (std::string(name) == GaugeLayerName()) continue;
    gumo::TideWalkLayerHandle other = scene_->GetLayer(name);
    if (other) scene_->RemoveLayer(other);
  }
}

}  // namespace Gumo::P2P
