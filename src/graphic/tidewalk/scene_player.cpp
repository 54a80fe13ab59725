/*
 * Plays a private clone of a project's scene and draws it with the player's own placement, alpha
 * and textures. The work pass links the player into its draw layer and advances the clone; the
 * later draw sets up the shared graphics state, draws the scene and puts the matrix and offset
 * back. Derived players hook into these two steps: one reports motion ends after the advance, the
 * other lets an observer change the scene before the draw. Scene and layer lookups may come up
 * empty, and the methods then do nothing.
 */
#include "src/graphic/tidewalk/scene_player.h"

#include <algorithm>

#include "src/graphic/graphic.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/panel_probe.h"
#include "src/graphic/text_probe.h"

namespace gumo {

TideWalkScenePlayer::TideWalkScenePlayer(TaskBase* owner, ResTideWalkProject* resource, const char* sceneName)
    : TideWalkPlayerObjBase(owner) {
  // Each early return leaves scene_ empty, which the other methods test for. When only the scene
  // is missing, project_ is already set, so ReplaceTexture still works.
  if (!resource || !resource->HasProject()) return;
  project_ = resource->GetProject();
  TideWalk::SceneRef source = sceneName ? project_->FindScene(sceneName) : project_->GetDefaultScene();
  if (!source) return;
  scene_ = TideWalk::Scene::Clone(source);
  project_->AppendScene(scene_);
}

TideWalkScenePlayer::~TideWalkScenePlayer() {
  // The project can outlive this player and its scene list holds a reference to the clone, so the
  // clone has to be taken out here or it would stay in that list.
  if (scene_ && project_) project_->RemoveScene(scene_);
  overrides_.reset();
  scene_.reset();
}

void TideWalkScenePlayer::Execute() {
  if (!IsNowloadingActive()) LinkDrawObjToLayer(this);
  if (!(flags_ & kNoAutoUpdate)) UpdateAnimation();
}

void TideWalkScenePlayer::SetVisible(bool visible) {
  DrawList::Obj::SetVisible(visible);
  if (visible) flags_ &= uint16_t(~kHidden);
  else flags_ |= kHidden;
}

void TideWalkScenePlayer::UpdateAnimation() {
  if ((flags_ & kHidden) || !scene_) return;
  // Speed 1 passes a step of 1/60, speed 2 one of 1/30 and speed 0 applies the current frame
  // without moving on.
  scene_->Update(speed_ / 60.0f);
}

void TideWalkScenePlayer::PlayAnimation(uint32_t id, bool restart) {
  if (!scene_) return;
  for (const TideWalk::LayerRef& l : scene_->Layers()) {
    if (!restart && l->GetCurrentAnimationId() == id) continue;
    l->SetAnimationById(id);
  }
}

void TideWalkScenePlayer::PlayAnimationByName(const char* name, bool restart) {
  if (!scene_ || !name) return;
  for (const TideWalk::LayerRef& l : scene_->Layers()) {
    // The id is looked up per layer, as one name may have different ids in different layers.
    // Layers without the name keep their animation.
    uint32_t id = l->GetAnimationIdByName(name);
    if (id == TideWalk::kNoAnimation) continue;
    if (!restart && l->GetCurrentAnimationId() == id) continue;
    l->SetAnimationById(id);
  }
}

bool TideWalkScenePlayer::IsAnimationFinished() const {
  if (!scene_) return true;
  for (const TideWalk::LayerRef& l : scene_->Layers())
    if (!l->IsAnimationEnded()) return false;
  return true;
}

void TideWalkScenePlayer::ApplyTransform() {
  Graphic* g = GetGraphic();
  if (!g) return;
  // The calls stand in reverse order of their effect: the offset moves the scene first, then it is
  // scaled, then turned. With origin x 100 and scale 2, design x 100 lands on the player's
  // position and design x 150 lands 100 pixels to its right.
  g->RotateZ(-TideWalk::AngleToRadians(angle_));
  g->Scale(flags_ & kMirrorX ? -scale_[0] : scale_[0], flags_ & kMirrorY ? -scale_[1] : scale_[1], 1.0f);
  // The origin offset's y is taken the other way round from x: a positive y moves the scene
  // up the target (down in a 2D layer's own y-down pixels).
  g->Translate(-origin_[0], origin_[1], 0.0f);
  float d = 0;
  if (Display* display = g->GetCurrentDisplay()) d = float(display->GetX());
  // The position stays out of the matrix, so scale and angle do not touch it. With position 500
  // and display x 100 the offset is 400, or 600 when mirrored.
  float sxm = flags_ & kMirrorX ? -1.0f : 1.0f;
  // The position grows downwards; clip space grows upwards.
  g->SetTideWalkPostOffset(pos_[0] - d * sxm, -pos_[1]);
}

void TideWalkScenePlayer::Draw() {
  Graphic* g = GetGraphic();
  if (!g || !scene_) return;
  TideWalk::DrawInterfaceImpl& di = TideWalk::GetDrawInterfaceImpl();
  di.SetDrawState(overrides_.get(), float(alpha_) / 255.0f, stencilShift_);
  g->PushMatrix();
  ApplyTransform();
  TideWalk::SetAspectFactor(1.0f);
  if (Display* display = g->GetCurrentDisplay()) TideWalk::SetDisplaySize(display->GetWidth(), display->GetHeight());
  // The text and panel probes report boxes where this player puts them on the target.
  const bool probed = gumo::PanelProbeActive() || gumo::GetTextDrawProbe().Active();
  // Tested once, so that the placement set before the draw is also the one cleared after it.
  if (probed) {
    gumo::ProbePlacement& p = gumo::CurrentProbePlacement();
    p.scaleX = flags_ & kMirrorX ? -scale_[0] : scale_[0];
    p.scaleY = flags_ & kMirrorY ? -scale_[1] : scale_[1];
    p.originX = origin_[0], p.originY = -origin_[1];
    p.x = pos_[0], p.y = pos_[1];
    p.alpha = float(alpha_) / 255.0f;
  }
  scene_->Draw(&di);
  if (probed) gumo::CurrentProbePlacement() = gumo::ProbePlacement();
  g->PopMatrix(1);
  // The offset is not part of the pushed matrix and has to be reset separately.
  g->SetTideWalkPostOffset(0, 0);
}

TideWalkLayerHandle TideWalkScenePlayer::GetLayer(const char* name) const {
  if (!scene_ || !name) return {};
  return TideWalkLayerHandle(scene_->FindLayer(name));
}

void TideWalkScenePlayer::SampleAnimationAtFrame(const TideWalkLayerHandle& layer, const char* animation, float frame) {
  TideWalk::Layer* l = layer.Get();
  if (!l || !animation) return;
  uint32_t id = l->GetAnimationIdByName(animation);
  if (id == TideWalk::kNoAnimation) return;
  uint32_t savedId = l->GetCurrentAnimationId();
  float savedFrame = l->GetFrame();
  l->SetAnimationById(id);
  l->SetFrame(frame);
  // A zero step applies every layer's current frame (no motion callbacks hear it).
  float speed = speed_;
  speed_ = 0;
  // The qualified call bypasses overrides, which is what keeps motion callbacks out. It returns
  // early while the player is hidden, so no sampled pose is applied then.
  TideWalkScenePlayer::UpdateAnimation();
  speed_ = speed;
  l->SetAnimationById(savedId);
  l->SetFrame(savedFrame);
}

void TideWalkScenePlayer::SampleAnimationStart(const TideWalkLayerHandle& layer, const char* animation) {
  SampleAnimationAtFrame(layer, animation, 0.0f);
}

void TideWalkScenePlayer::SampleAnimationStartOfLayer(const char* layerName, const char* animation) {
  SampleAnimationStart(GetLayer(layerName), animation);
}

void TideWalkScenePlayer::ReplaceTexture(int32_t index, ResTex* texture, bool owned) {
  if (!project_ || project_->TextureLists().empty()) return;
  uint32_t count = project_->TextureLists()[0].GetTextureCount();
  if (count == 0) return;
  if (!overrides_) {
    overrides_ = std::make_unique<TextureOverrideTable>();
    overrides_->entries.resize(count);
  }
  // On this and the earlier returns the texture is not taken over, even with owned set; it stays
  // the caller's.
  if (index < 0 || uint32_t(index) >= overrides_->entries.size()) return;
  TextureOverrideTable::Entry& e = overrides_->entries[size_t(index)];
  // Passing the same texture again must not delete it, since the entry goes on using it.
  if (e.owned && e.texture != texture) delete e.texture;
  e.texture = texture;
  e.owned = owned;
}

TideWalkLayerHandle TideWalkScenePlayer::AddLayerCopy(const TideWalkLayerHandle& source) {
  if (!scene_ || !source) return {};
  TideWalk::LayerRef clone = TideWalk::Layer::Clone(source.Ref());
  scene_->AppendLayer(clone);
  return TideWalkLayerHandle(clone);
}

TideWalkLayerHandle TideWalkScenePlayer::InsertLayerCopy(const TideWalkLayerHandle& source) {
  if (!scene_ || !source) return {};
  const auto& layers = scene_->Layers();
  auto it = std::find(layers.begin(), layers.end(), source.Ref());
  if (it == layers.end()) return {};
  TideWalk::LayerRef clone = TideWalk::Layer::Clone(source.Ref());
  // Inserting at the source's own index puts the clone in front: with the source at 2, the clone
  // takes 2 and the source moves to 3.
  scene_->InsertLayer(size_t(it - layers.begin()), clone);
  return TideWalkLayerHandle(clone);
}

void TideWalkScenePlayer::RemoveLayer(TideWalkLayerHandle& layer) {
  if (scene_ && layer) scene_->RemoveLayer(layer.Ref());
  layer.ReleaseRef();
}

void TideWalkScenePlayer::SkipAnimationsToEnd(const char* exceptName) {
  if (!scene_) return;
  for (const TideWalk::LayerRef& l : scene_->Layers()) {
    if (!l->GetCurrentAnimation()) continue;
    const char* name = l->GetCurrentAnimationName();
    if (exceptName && name && std::string_view(name) == exceptName) continue;
    l->SetFrame(l->GetEndFrame());
  }
}

void TideWalkScenePlayer::RewindAnimations() {
  if (!scene_) return;
  for (const TideWalk::LayerRef& l : scene_->Layers())
    if (l->GetCurrentAnimation()) l->SetFrame(0);
}

void TideWalkScenePlayer::SkipLayerToEnd(const char* layerName) {
  TideWalkLayerHandle h = GetLayer(layerName);
  if (h && h.Get()->GetCurrentAnimation()) h.Get()->SetFrame(h.Get()->GetEndFrame());
}

void TideWalkScenePlayer::RestartLayerAtCurrentFrame(const char* layerName) {
  TideWalkLayerHandle h = GetLayer(layerName);
  if (!h || !h.Get()->GetCurrentAnimation()) return;
  // Read before the restart, because the frame is put back afterwards.
  const float frame = h.Get()->GetFrame();
  h.Get()->RestartAnimation();
  h.Get()->SetFrame(frame);
}

// ---- Motion callbacks ----

void TideWalkScenePlayerCallbackable::AddMotionCallback(uint32_t id, const TideWalkLayerHandle& layer,
                                                        TideWalkMotionCallback::CallbackListenerBase* listener,
                                                        bool reportEveryFrame) {
  if (!layer) return;
  for (Entry& e : entries_) {
    if (e.layer.Get()->GetId() == layer.Get()->GetId()) {
      // The entry keeps its old id and reporting mode: one registered with id 5 reports 5 to the
      // new listener too.
      e.listener = listener;
      return;
    }
  }
  // The ended flag starts false, so a layer that has already ended is reported at the next update.
  entries_.push_back({id, listener, layer, false, reportEveryFrame});
}

void TideWalkScenePlayerCallbackable::RemoveMotionCallback(const TideWalkLayerHandle& layer,
                                                           TideWalkMotionCallback::CallbackListenerBase* listener) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.layer == layer && e.listener == listener; }),
                 entries_.end());
}

void TideWalkScenePlayerCallbackable::UpdateAnimation() {
  TideWalkScenePlayer::UpdateAnimation();
  // A listener may add or remove entries: walk by index over a stable count.
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // A paused layer's stored flag is left alone, so an end is still noticed after the pause.
    if (e.layer.IsPaused()) continue;
    bool ended = e.layer.IsAnimationEnded();
    bool previous = e.ended;
    e.ended = ended;
    // Over four updates with ended reading false, false, true, true, an every-frame entry reports
    // three times and a plain one once, at the third. A flag that falls back to false arms the
    // entry again.
    if ((!ended && e.everyFrame) || (ended && !previous)) {
      // The listener may change entries_ and so invalidate e. The flag is therefore stored before
      // the call, the handle is passed as a copy, and e is not used afterwards.
      TideWalkLayerHandle layer = e.layer;
      if (e.listener) e.listener->OnMotion(e.id, layer);
    }
  }
}

// ---- Observed players ----

void TideWalkScenePlayerWithObserver::Draw() {
  if (observer_) {
    observer_->OnScenePlayerUpdate(this);
    // Going straight to the scene applies the observer's changes without moving time on and
    // without running motion callbacks.
    if (scene_) scene_->Update(0.0f);
  }
  TideWalkScenePlayer::Draw();
}

}  // namespace gumo
