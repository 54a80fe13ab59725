// Projects, scenes and cameras: the run-time form of a UI project file. A project holds its
// texture lists and a priority-ordered list of scenes; scenes hold layers, a camera and the
// screen-fit factors that adapt their design size to the display.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/graphic/tidewalk/binary.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/math.h"

namespace TideWalk {

class Project;
using ProjectRef = std::shared_ptr<Project>;

struct Camera {
  CameraRecord record;
  Mat34 view;
  static Camera Build(const CameraRecord& r);
};

class Scene {
 public:
  Scene() = default;
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static SceneRef Build(const SceneRecord* record, Project* project, std::shared_ptr<BinaryData> binary);
  static SceneRef Clone(const SceneRef& source);

  LayerRef FindLayer(const char* name) const;
  LayerRef FindLayerByRecord(uint32_t layerRecordOffset) const;
  CastRef FindCast(const char* name) const;
  const std::vector<LayerRef>& Layers() const { return layers_; }
  size_t InsertLayer(size_t position, const LayerRef& layer);
  void AppendLayer(const LayerRef& layer) { InsertLayer(layers_.size(), layer); }
  bool RemoveLayer(const LayerRef& layer);
  void Update(float dt);
  void Draw(DrawInterface* d);
  void UpdateScreenFit();
  const Camera* GetCamera() const { return &camera_; }
  uint32_t GetCameraIndex() const { return cameraIndex_; }

  const SceneRecord* GetRecord() const { return record_; }
  const std::string& GetName() const { return record_->name; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t f) { flags_ = f; }
  Project* GetProject() const { return project_; }
  void SetProject(Project* p) { project_ = p; }
  float GetPriority() const { return priority_; }
  void SetPriority(float p) { priority_ = p; }
  bool IsFitActive() const { return fitActive_; }
  float FitX() const { return fitX_; }
  float FitY() const { return fitY_; }
  float FitUniform() const { return fitUniform_; }
  // Design size, truncated to integers as the fit rules use it.
  uint32_t DesignWidth() const;
  uint32_t DesignHeight() const;

 private:
  const SceneRecord* record_ = nullptr;
  Camera camera_;
  uint32_t cameraIndex_ = 0;
  Project* project_ = nullptr;
  std::vector<LayerRef> layers_;
  float priority_ = 0;
  float fitX_ = 1, fitY_ = 1, fitUniform_ = 1;
  bool fitActive_ = false;
  uint32_t flags_ = 0;
  std::shared_ptr<BinaryData> binary_;
};

class Project {
 public:
  Project() = default;
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  static ProjectRef Build(std::shared_ptr<BinaryData> binary);

  SceneRef GetDefaultScene() const;
  SceneRef FindScene(const char* name) const;
  const std::vector<SceneRef>& Scenes() const { return scenes_; }
  // Inserts before position (index) and re-sorts by priority; returns the scene's index.
  size_t InsertScene(size_t position, const SceneRef& scene);
  void AppendScene(const SceneRef& scene) { InsertScene(scenes_.size(), scene); }
  bool RemoveScene(const SceneRef& scene);
  uint32_t GetTextureListCount() const { return record_ ? record_->textureListCount : 0; }
  const std::vector<TextureList>& TextureLists() const { return textureLists_; }
  std::vector<TextureList>& MutableTextureLists() { return textureLists_; }
  float GetFrameRate() const { return record_ ? record_->frameRate : 0.0f; }
  const Camera& GetDefaultCamera() const { return defaultCamera_; }
  const std::shared_ptr<BinaryData>& GetBinary() const { return binary_; }

 private:
  Camera defaultCamera_;
  const ProjectRecord* record_ = nullptr;
  std::vector<TextureList> textureLists_;
  std::vector<SceneRef> scenes_;
  std::shared_ptr<BinaryData> binary_;
};

// Loads a project from file bytes (copied; the caller keeps its buffer). A bad file gives an
// empty reference, a message in *error and a logged error. copyProjectData is accepted for the
// callers' sake: every project already owns a private copy of its file's data.
ProjectRef LoadProjectFromMemory(const uint8_t* data, size_t size, bool copyProjectData, std::string* error = nullptr);
ProjectRef CreateProjectFromBinary(std::shared_ptr<BinaryData> binary);

}  // namespace TideWalk
