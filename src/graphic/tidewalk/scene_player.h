// Scene players: one scene of a UI project on screen. Each player plays its own clone of the named
// scene (added to the project's scene list while the player lives), so several players of one
// project animate independently. The player is a drawable work item of its owner task: each
// frame's work pass links it into its draw layer and advances its scene by one game frame at its
// speed; the draw layer's turn draws the scene with the player's placement, alpha and stencil
// shift.
//
// Placement (pixels of the 1920x1080 target, y downwards): the scene's design origin (0, 0) is
// drawn at the player's position; the scene is scaled, mirrored (flags bits 0 and 1) and turned
// about that point, and shifted by the origin offset first.
//
// Flags: bit 0 mirror horizontally, bit 1 mirror vertically, bit 3 hidden (no advance, no draw),
// bit 5 no automatic advance (the owner calls UpdateAnimation itself).
//
// A scene name the project does not have gives a player without a scene: it updates and draws
// nothing and its GetLayer returns empty handles. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/draw_list.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/project.h"

namespace gumo {

class ResTideWalkProject;

class TideWalkPlayerObjBase : public DrawList::Obj {
 public:
  enum Flags : uint16_t {
    kMirrorX = 1 << 0,
    kMirrorY = 1 << 1,
    kHidden = 1 << 3,
    kNoAutoUpdate = 1 << 5,
  };

  explicit TideWalkPlayerObjBase(TaskBase* owner) : DrawList::Obj(owner) {}

  virtual void UpdateAnimation() = 0;
  virtual void PlayAnimation(uint32_t id, bool restart) = 0;
  virtual void PlayAnimationByName(const char* name, bool restart) = 0;
  virtual bool IsAnimationFinished() const = 0;

  void SetPosition(float x, float y) { pos_[0] = x; pos_[1] = y; }
  // The scene is moved by (-x, +y) before it is scaled and turned (ApplyTransform).
  void SetOriginOffset(float x, float y) { origin_[0] = x; origin_[1] = y; }
  void SetScale(float x, float y) { scale_[0] = x; scale_[1] = y; }
  // Animation frames per game frame.
  void SetSpeed(float speed) { speed_ = speed; }
  float GetSpeed() const { return speed_; }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }

 protected:
  float pos_[2] = {0, 0};
  float origin_[2] = {0, 0};
  float scale_[2] = {1, 1};
  float speed_ = 1.0f;
  uint16_t flags_ = 0;
};

class TideWalkScenePlayer : public TideWalkPlayerObjBase {
 public:
  // Clones the named scene (the default scene for null) of the resource's project. The owner may
  // be null (the player then lives until deleted).
  TideWalkScenePlayer(TaskBase* owner, ResTideWalkProject* resource, const char* sceneName);
  ~TideWalkScenePlayer() override;

  // Work pass: links the player for drawing (not while the loading screen covers the frame) and,
  // unless flags bit 5 is set, advances the scene.
  void Execute() override;
  void SetVisible(bool visible) override;
  void Draw() override;
  void UpdateAnimation() override;
  // On every layer: one whose current animation has that id keeps it running unless restart is
  // set; the others select the animation with that id (layers without one keep theirs).
  void PlayAnimation(uint32_t id, bool restart) override;
  void PlayAnimationByName(const char* name, bool restart) override;
  // Every layer of the scene has its ended flag set.
  bool IsAnimationFinished() const override;
  virtual void ApplyTransform();

  bool HasScene() const { return scene_ != nullptr; }
  const TideWalk::SceneRef& GetScene() const { return scene_; }
  TideWalkLayerHandle GetLayer(const char* name) const;
  // Shows a frame of another animation of a layer until the layer's next update, leaving its
  // own animation and frame as they were.
  void SampleAnimationStart(const TideWalkLayerHandle& layer, const char* animation);
  void SampleAnimationStartOfLayer(const char* layerName, const char* animation);
  void SampleAnimationAtFrame(const TideWalkLayerHandle& layer, const char* animation, float frame);
  // Replaces texture index of the first texture list for this player only (owned textures are
  // deleted with the player or the next replacement). Indices outside the list are ignored.
  void ReplaceTexture(int32_t index, ResTex* texture, bool owned);
  const TextureOverrideTable* GetTextureOverrides() const { return overrides_.get(); }
  // A clone of the layer appended to the scene (drawn last).
  TideWalkLayerHandle AddLayerCopy(const TideWalkLayerHandle& source);
  // A clone of the layer drawn just before it; empty when the source is not in the scene.
  TideWalkLayerHandle InsertLayerCopy(const TideWalkLayerHandle& source);
  void RemoveLayer(TideWalkLayerHandle& layer);
  // Every layer with a current animation jumps to its end frame, except layers whose current
  // animation has the given name.
  void SkipAnimationsToEnd(const char* exceptName);
  void RewindAnimations();
  void SkipLayerToEnd(const char* layerName);
  // The named layer's current animation made current again and put back at the frame it had
  // reached (bindings and the ended flag renewed, the pose kept); nothing for a missing layer.
  void RestartLayerAtCurrentFrame(const char* layerName);

  void SetAlpha(uint8_t alpha) { alpha_ = alpha; }
  uint8_t GetAlpha() const { return alpha_; }
  void SetAngle(uint16_t angle) { angle_ = angle; }
  void SetStencilShift(uint32_t shift) { stencilShift_ = shift; }

 protected:
  uint8_t alpha_ = 255;
  uint16_t angle_ = 0;
  uint32_t stencilShift_ = 0;
  TideWalk::ProjectRef project_;
  TideWalk::SceneRef scene_;
  std::unique_ptr<TextureOverrideTable> overrides_;
};

// Hears a watched layer's motion end (once), or every update while it runs when asked.
class TideWalkMotionCallback {
 public:
  class CallbackListenerBase {
   public:
    virtual ~CallbackListenerBase() = default;
    virtual void OnMotion(uint32_t id, const TideWalkLayerHandle& layer) = 0;
  };
};

class TideWalkScenePlayerCallbackable : public TideWalkScenePlayer {
 public:
  using TideWalkScenePlayer::TideWalkScenePlayer;

  // An entry for a layer that already has one (same layer id) only gets the new listener.
  void AddMotionCallback(uint32_t id, const TideWalkLayerHandle& layer,
                         TideWalkMotionCallback::CallbackListenerBase* listener, bool reportEveryFrame);
  // Removes the layer's entry when its listener matches.
  void RemoveMotionCallback(const TideWalkLayerHandle& layer, TideWalkMotionCallback::CallbackListenerBase* listener);
  void UpdateAnimation() override;

 private:
  struct Entry {
    uint32_t id;
    TideWalkMotionCallback::CallbackListenerBase* listener;
    TideWalkLayerHandle layer;
    bool ended;
    bool everyFrame;
  };
  std::vector<Entry> entries_;
};

class TWCObserverProtocol {
 public:
  virtual ~TWCObserverProtocol() = default;
  virtual void OnScenePlayerUpdate(TideWalkScenePlayer* player) = 0;
};

// Before drawing, lets its observer change the scene, then applies the current frame again so the
// changes show.
class TideWalkScenePlayerWithObserver : public TideWalkScenePlayer {
 public:
  TideWalkScenePlayerWithObserver(TaskBase* owner, ResTideWalkProject* resource, const char* sceneName,
                                  TWCObserverProtocol* observer)
      : TideWalkScenePlayer(owner, resource, sceneName), observer_(observer) {}
  ~TideWalkScenePlayerWithObserver() override { observer_ = nullptr; }
  void Draw() override;
  void SetObserver(TWCObserverProtocol* observer) { observer_ = observer; }

 private:
  TWCObserverProtocol* observer_;
};

// Animation frames per second of the UI projects.
inline float GetAnimationFrameRate() { return 60.0f; }

}  // namespace gumo
