/*
 * Builds the live project, scene and layer tree from loaded binary data and handles lookup,
 * insertion, removal, update and drawing. Loading from memory parses the data, then Project::Build
 * creates the scenes, each scene creates its layers, and references are resolved last. Parents
 * hold children by shared pointer and children point back with raw pointers, which the destructors
 * clear. Records are not copied into scenes and layers but pointed to, so each scene and project
 * also shares ownership of the binary data.
 */
#include "src/graphic/tidewalk/project.h"

#include <cmath>

#include "src/system/core/log.h"

namespace TideWalk {

Camera Camera::Build(const CameraRecord& r) {
  Camera c;
  c.record = r;
  // The view matrix is computed once here with a fixed +y up vector; changing the record
  // afterwards does not update it.
  c.view = LookAt({r.eye[0], r.eye[1], r.eye[2]}, {r.target[0], r.target[1], r.target[2]}, {0, 1, 0});
  return c;
}

// ---- Scene ----

Scene::~Scene() {
  // A layer may outlive the scene if someone else holds it, so its back pointer is cleared first.
  // The comparison with this spares layers that have since been inserted into another scene.
  // Afterwards the references are dropped from last to first.
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if (*it && (*it)->GetScene() == this) (*it)->SetScene(nullptr);
  while (!layers_.empty()) layers_.pop_back();
}

SceneRef Scene::Build(const SceneRecord* record, Project* project, std::shared_ptr<BinaryData> binary) {
  SceneRef s = std::make_shared<Scene>();
  s->record_ = record;
  s->cameraIndex_ = record->cameraIndex;
  s->project_ = project;
  s->flags_ = record->flags;
  s->binary_ = binary;
  // A scene without its own cameras takes the project's default one, which Project::Build must
  // therefore have set before it builds scenes.
  if (!record->cameras.empty()) s->camera_ = Camera::Build(record->cameras[record->cameraIndex]);  // index checked by the loader
  else if (project) s->camera_ = project->GetDefaultCamera();
  // The scene's layers animate the file's own cast values, as the file's scene itself.
  auto* layers = const_cast<std::vector<LayerRecord>*>(&record->layers);
  s->layers_.reserve(layers->size());
  // Each layer keeps the address of its record, so the record's layer vector must not be resized
  // while these layers exist.
  for (LayerRecord& lr : *layers) s->layers_.push_back(Layer::Build(&lr, s.get(), binary));
  s->UpdateScreenFit();
  return s;
}

// Layers are cloned one by one, while the record and binary data are shared with the source. The
// project pointer is not copied; Project::InsertScene sets it when the clone is added to a
// project.
SceneRef Scene::Clone(const SceneRef& source) {
  if (!source) return nullptr;
  SceneRef s = std::make_shared<Scene>();
  s->record_ = source->record_;
  s->camera_ = source->camera_;
  s->cameraIndex_ = source->cameraIndex_;
  s->priority_ = source->priority_;
  s->fitX_ = source->fitX_;
  s->fitY_ = source->fitY_;
  s->fitUniform_ = source->fitUniform_;
  s->fitActive_ = source->fitActive_;
  s->flags_ = source->flags_;
  s->binary_ = source->binary_;  // keeps the records the clone reads alive
  for (const LayerRef& l : source->layers_) {
    LayerRef c = Layer::Clone(l);
    c->SetScene(s.get());
    s->layers_.push_back(c);
  }
  return s;
}

// Unnamed layers are skipped, and the first match in list order wins when names repeat.
LayerRef Scene::FindLayer(const char* name) const {
  for (const LayerRef& l : layers_)
    if (l->GetRecord()->hasName && l->GetName() == name) return l;
  return nullptr;
}

// Compares the record's offset instead of a name, so unnamed layers can be found as well.
LayerRef Scene::FindLayerByRecord(uint32_t offset) const {
  for (const LayerRef& l : layers_)
    if (l->GetRecord()->offset == offset) return l;
  return nullptr;
}

CastRef Scene::FindCast(const char* name) const {
  for (const LayerRef& l : layers_)
    if (CastRef c = l->FindCast(name)) return c;
  return nullptr;
}

// A position past the end appends, and the index actually used is returned. A null layer changes
// nothing and gives the position back as it came.
size_t Scene::InsertLayer(size_t position, const LayerRef& layer) {
  if (!layer) return position;
  if (position > layers_.size()) position = layers_.size();
  layers_.insert(layers_.begin() + long(position), layer);
  layer->SetScene(this);
  return position;
}

bool Scene::RemoveLayer(const LayerRef& layer) {
  if (!layer) return false;
  for (auto it = layers_.begin(); it != layers_.end(); ++it) {
    if (*it == layer) {
      layers_.erase(it);
      return true;
    }
  }
  return false;  // not in this scene: nothing to remove
}

void Scene::Update(float dt) {
  if (flags_ & 1) return;
  // The index loop rereads the size on each pass, so a layer list that changes during an update
  // leaves no stale iterator behind.
  for (size_t i = 0; i < layers_.size(); ++i) layers_[i]->Update(dt);
}

void Scene::Draw(DrawInterface* d) {
  // Flag bit 0 stops drawing as well as updating. Returning before BeginScene keeps it paired with
  // EndScene.
  if (flags_ & 1) return;
  d->BeginScene();
  for (size_t i = 0; i < layers_.size(); ++i) layers_[i]->Draw(d);
  d->EndScene();
}

namespace {
// Converting a negative, NaN or too large float to unsigned is undefined, so those cases are
// settled first: NaN and anything not above zero give 0, and huge values saturate.
uint32_t DesignSize(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967295.0f) return 0xFFFFFFFFu;
  return uint32_t(v);
}
}  // namespace

uint32_t Scene::DesignWidth() const { return record_ ? DesignSize(record_->width) : 0; }
uint32_t Scene::DesignHeight() const { return record_ ? DesignSize(record_->height) : 0; }

// Computes the scale from design size to display size. With aspect factor 1, a 1280 x 720 design
// on a 1920 x 1080 display gets 1.5 for fitX_, fitY_ and fitUniform_. An exact match, or a design
// size of zero, switches the fit off and sets the scales to 1.
void Scene::UpdateScreenFit() {
  float a = GetAspectFactor();
  uint32_t W, H;
  GetDisplaySize(&W, &H);
  uint32_t w = DesignWidth(), h = DesignHeight();
  // A scene without a design size has nothing to fit to.
  if ((a == 1.0f && W == w && H == h) || w == 0 || h == 0) {
    fitActive_ = false;
    fitX_ = fitY_ = fitUniform_ = 1.0f;
    return;
  }
  fitActive_ = true;
  // At most one axis is enlarged: a factor above 1 stretches the width by a, one below 1 stretches
  // the height by 1 / a. A factor of 0.5 gives ax = 1 and ay = 2.
  float ax = a > 1.0f ? a : 1.0f;
  float ay = a < 1.0f ? 1.0f / a : 1.0f;
  fitX_ = (float(W) * ax) / float(w);
  fitY_ = (float(H) * ay) / float(h);
  uint32_t area = w * h;  // an unsigned 32-bit product, as the fit rule takes it
  // The square root of the area ratio is the geometric mean of the two axis scales. Both sizes are
  // nonzero here, but their 32-bit product can still wrap to 0, as 65536 x 65536 does, and the
  // test avoids that division.
  fitUniform_ = area ? std::sqrt((float(H) * ay) * (float(W) * ax) / float(area)) : 1.0f;
}

// ---- Project ----

Project::~Project() {
  // Scenes held elsewhere survive the project, so those that still point to it are detached before
  // the references are dropped.
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
    if (*it && (*it)->GetProject() == this) (*it)->SetProject(nullptr);
  while (!scenes_.empty()) scenes_.pop_back();
}

// The binary must not be null; CreateProjectFromBinary tests that before calling. Data without a
// project record still gives a project object, with texture lists but no scenes.
ProjectRef Project::Build(std::shared_ptr<BinaryData> binary) {
  ProjectRef p = std::make_shared<Project>();
  p->binary_ = binary;
  for (const TextureListRecord& r : binary->textureLists) p->textureLists_.push_back(TextureList{&r, nullptr});
  if (binary->hasProject) {
    p->record_ = &binary->project;
    // Must come before the scenes, because Scene::Build copies this camera into scenes that have
    // none.
    p->defaultCamera_ = Camera::Build(p->record_->camera);
    p->scenes_.reserve(p->record_->scenes.size());
    for (const SceneRecord& s : p->record_->scenes) p->scenes_.push_back(Scene::Build(&s, p.get(), binary));
    // Reference casts may show layers of any scene, so they are resolved once all exist.
    for (const SceneRef& s : p->scenes_)
      for (const LayerRef& l : s->Layers()) l->ResolveReferences(p.get());
  }
  return p;
}

// Gives null when there is no project record or the recorded index lies outside the current scene
// list.
SceneRef Project::GetDefaultScene() const {
  if (!record_ || scenes_.empty() || record_->defaultScene >= scenes_.size()) return nullptr;
  return scenes_[record_->defaultScene];
}

SceneRef Project::FindScene(const char* name) const {
  for (const SceneRef& s : scenes_)
    if (s->GetRecord()->hasName && s->GetName() == name) return s;
  return nullptr;
}

// The position only decides the order among scenes of equal priority, since the list is sorted
// afterwards. Inserting priority 3 at the end of a list with 0 and 5 moves it before the 5, and
// the returned index is 1.
size_t Project::InsertScene(size_t position, const SceneRef& scene) {
  if (!scene || scenes_.empty()) return position;
  if (position > scenes_.size()) position = scenes_.size();
  scenes_.insert(scenes_.begin() + long(position), scene);
  scene->SetProject(this);
  // Stable insertion sort by priority: an element moves left only past strictly greater ones.
  for (size_t i = 1; i < scenes_.size(); ++i) {
    // A copy, not a reference: the shifts below overwrite slot i while v still has to hold the
    // scene.
    SceneRef v = scenes_[i];
    size_t j = i;
    while (j > 0 && scenes_[j - 1]->GetPriority() > v->GetPriority()) {
      scenes_[j] = scenes_[j - 1];
      --j;
    }
    scenes_[j] = v;
  }
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == scene) return i;
  return position;
}

bool Project::RemoveScene(const SceneRef& scene) {
  // A scene that belongs to another project, or to none, is refused before the list is searched.
  if (!scene || scene->GetProject() != this) return false;
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if (*it == scene) {
      scenes_.erase(it);
      scene->SetProject(nullptr);
      // Returns at once because erase has invalidated the iterator.
      return true;
    }
  }
  return false;
}

ProjectRef CreateProjectFromBinary(std::shared_ptr<BinaryData> binary) {
  if (!binary) return nullptr;
  return Project::Build(std::move(binary));
}

// The unnamed bool parameter has no effect. The error string is optional and is written only on
// failure, so a successful load leaves its old content in place.
ProjectRef LoadProjectFromMemory(const uint8_t* data, size_t size, bool, std::string* error) {
  std::string message;
  std::shared_ptr<BinaryData> binary = ReadProjectFile(data, size, &message);
  if (!binary) {
    gumo::log::Error("UI project refused: %s", message.c_str());
    if (error) *error = message;
    return nullptr;
  }
  return CreateProjectFromBinary(std::move(binary));
}

}  // namespace TideWalk
