// The game-side resource of a UI project: the project file and its texture pack made into a
// project with loaded textures. Screens make one per project they show (usually from an archive's
// entries 0 and 1) and hand it to their scene players.
//
// Rules:
// - A work item of its owner task: it dies with the task (or when its owner deletes it).
// - Only the project's first texture list gets textures. A project that lists textures but is
//   given no texture pack builds no project (HasProject is false); make no scene player of it.
// - Scene players hold the project themselves, so it lives on while they do.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "src/graphic/tidewalk/project.h"
#include "src/system/core/task.h"

namespace gumo::file {
class ResDat;
}

namespace gumo {

class ResTideWalkProject : public TaskBase::WorkClass {
 public:
  // Loads member projectEntry of the archive as the project file and, unless textureEntry is
  // negative, member textureEntry as its texture pack. textureFlags is the pool argument of the
  // textures (3: the default pool).
  ResTideWalkProject(TaskBase* owner, uint32_t archiveId, uint16_t projectEntry, int32_t textureEntry,
                     uint32_t textureFlags);
  // The same from records already loaded (either may be null; neither reference is taken over).
  static std::unique_ptr<ResTideWalkProject> FromData(TaskBase* owner, file::ResDat* projectFile,
                                                      file::ResDat* texturePack, uint32_t textureFlags);
  ~ResTideWalkProject() override;

  bool HasProject() const { return project_ != nullptr; }
  const TideWalk::ProjectRef& GetProject() const { return project_; }
  // Textures of the first texture list (0 without one).
  uint32_t GetTextureCount() const;
  // Index of the first texture of the first list with exactly that name, or -1.
  int32_t FindTextureIndex(const char* name) const;
  // World position (x, -y) and world scale of a cast of the project's own scene, as authored:
  // the scene by name (the default scene for null), the cast in the named layer or in any layer.
  // False, and nothing written, when a lookup fails.
  bool GetCastPlacement(const char* sceneName, const char* layerName, const char* castName, float* pos,
                        float* scale) const;
  // Marks the resource for a rebuild (bit 0 of its flags).
  void MarkDirty() { flags_ |= 1; }
  uint32_t GetFlags() const { return flags_; }

 private:
  explicit ResTideWalkProject(TaskBase* owner) : TaskBase::WorkClass(owner) {}
  void Build(file::ResDat* projectFile, file::ResDat* texturePack, uint32_t textureFlags);

  uint32_t flags_ = 0;
  TideWalk::ProjectRef project_;
};

}  // namespace gumo
