// Layers: one cast tree with its transforms and image slots, and the layer's animations
// (in/loop/out and other named motions) with frame advance, looping and end detection.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/tidewalk/binary.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/transform.h"

namespace TideWalk {

// Forward declarations suffice because Scene and Project appear here only behind raw or shared
// pointers. Scene holds its layers by LayerRef while a layer points back with a plain pointer, so
// the two do not keep each other alive.
class Scene;
class Layer;
class Project;
using LayerRef = std::shared_ptr<Layer>;
using SceneRef = std::shared_ptr<Scene>;

constexpr uint32_t kNoAnimation = 0xFFFFFFFF;

// Copying is deleted, so a second instance is made through Clone. The layer does not own its
// record: Scene::Build passes the address of an entry in the scene record's layer vector, which
// must therefore stay in place as long as the layer uses it.
class Layer {
 public:
  Layer() = default;
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // The record is taken as non-const because the layer animates the cast values stored in it.
  // Scene::Build casts away the const of its own record to make this call.
  static LayerRef Build(LayerRecord* record, Scene* scene, std::shared_ptr<BinaryData> binary);
  // Scene::Clone calls SetScene on the result straight away, so that the copy points to the cloned
  // scene.
  static LayerRef Clone(const LayerRef& source);

  bool SetAnimationById(uint32_t id);
  bool SetAnimationByName(const char* name);
  void RestartAnimation();
  uint32_t GetAnimationIdByName(const char* name) const;
  uint32_t GetCurrentAnimationId() const;
  const char* GetCurrentAnimationName() const;
  void SetFrame(float frame);
  void SetHidden(bool hidden);
  // Bit 0x100 of flags_ is the hidden bit; bit 0 is the one Is3D tests.
  bool IsHidden() const { return flags_ & 0x100; }
  // Reads through record_ without a null test, as GetId does, so neither may be called on a
  // default-constructed Layer. The name is optional in the record: Scene::FindLayer tests hasName
  // before it compares.
  const std::string& GetName() const { return record_->name; }
  uint32_t GetId() const { return record_->id; }
  const LayerRecord* GetRecord() const { return record_; }
  Scene* GetScene() const { return scene_; }
  // Changes only the back pointer and does not add the layer to the scene's list.
  // Scene::InsertLayer does both, and a dying scene resets the pointer to null if it still points
  // to that scene.
  void SetScene(Scene* s) { scene_ = s; }
  CastRef FindCast(const char* name) const;
  // Begin and end differ only in the third argument, the current cast. Without root casts
  // firstRoot_ is null, both are built from the same values, and a loop over them has nothing to
  // visit.
  CastIterator RootCastsBegin() const { return CastIterator(firstRoot_, lastRoot_, firstRoot_); }
  CastIterator RootCastsEnd() const { return CastIterator(firstRoot_, lastRoot_, nullptr); }

  void Update(float dt);
  void UpdateWithParent(float dt, Cast* parent, TransformArray* transforms, ImageDataArray* images);
  void Draw(DrawInterface* d);
  void DrawWithParent(DrawInterface* d, Cast* parent, TransformArray* transforms, ImageDataArray* images);
  // Begins the layer's drawing state again (after a referenced layer drew inside it).
  void BeginDrawState(DrawInterface* d);
  // Finds the layers the reference casts show (in the project's scenes) and makes the instance
  // arrays of the root-level ones.
  void ResolveReferences(const Project* project);
  void CopyRootTransforms(TransformArray& transforms);
  std::unique_ptr<TransformArray> CreateTransformArray() const;
  std::unique_ptr<ImageDataArray> CreateImageDataArray() const;

  // Playing state.
  bool IsAnimationEnded() const { return ended_; }
  float GetFrame() const { return current_; }
  float GetPreviousFrame() const { return previous_; }
  float GetEvaluationFrame() const { return evaluation_; }
  float GetEndFrame() const { return end_; }
  uint32_t GetLoopCount() const { return loopCount_; }
  bool IsLooping() const { return loop_; }
  void SetPaused(bool p) { paused_ = p; }
  bool IsPaused() const { return paused_; }
  void SetSpeed(float s) { speed_ = s; }
  void SetReverse(bool r) { reverse_ = r; }
  void SetKeepLoop(bool k) { keepLoop_ = k; }
  void SetLoop(bool l) { loop_ = l; }
  uint32_t GetFlags() const { return flags_; }
  bool Is3D() const { return flags_ & 1; }
  uint32_t GetCastCount() const { return uint32_t(casts_.size()); }
  // There is no range check: i must be below GetCastCount(). The reference points into casts_, so
  // copy the CastRef if it has to outlive a change to that vector.
  const CastRef& GetCast(uint32_t i) const { return casts_[i]; }
  // The layer keeps ownership of the array. The pointer is null until transforms_ is filled, and
  // it dangles once the layer is destroyed.
  TransformArray* GetTransforms() const { return transforms_.get(); }
  ImageDataArray* GetImageData() const { return images_.get(); }
  uint32_t GetImageCount() const { return imageCount_; }
  const AnimationRecord* GetCurrentAnimation() const;

 private:
  void MakeCurrent(uint32_t index);
  void BindMotions();
  void Advance(float dt);
  void BuildChain(uint16_t first, Cast* parent, CastRef* chainFirst, CastRef* chainLast);
  void AssignImageSlots(Cast* first, int32_t* slot);
  void SetupEffects();
  void CreateReferenceInstances();
  bool BeginLayer(DrawInterface* d, Cast* parent, TransformArray* transforms);

  LayerRecord* record_ = nullptr;
  // Not owning, and it may be null: the scene's destructor clears it for layers that are still
  // held elsewhere.
  Scene* scene_ = nullptr;
  std::vector<CastRef> casts_;
  std::unique_ptr<TransformArray> transforms_;
  uint32_t imageCount_ = 0;
  std::unique_ptr<ImageDataArray> images_;
  CastRef firstRoot_, lastRoot_;
  uint32_t currentAnimation_ = 0;
  float current_ = 0, previous_ = 0, start_ = 0, end_ = 0, speed_ = 1.0f, evaluation_ = 0;
  uint32_t loopCount_ = 0;
  uint32_t flags_ = 0;
  // Shared ownership of the loaded data, which has to outlive record_ because that pointer leads
  // into it.
  std::shared_ptr<BinaryData> binary_;
  Cast* drawParent_ = nullptr;           // of the draw in progress
  TransformArray* drawTransforms_ = nullptr;
  bool firstFrame_ = true, paused_ = false, loop_ = false, keepLoop_ = false, ended_ = false, reverse_ = false;
};

}  // namespace TideWalk
