/*
 * Turns a UI project file and its texture pack into a ready project and answers lookups by name
 * against it. Both ways of making the resource end in Build, which parses the file, loads the
 * textures of the first list and only then stores the project. The lookups therefore see either a
 * finished project or none, and with none they return their failure values.
 */
#include "src/graphic/tidewalk/project_resource.h"

#include <cstring>

#include "src/graphic/tidewalk/texture_data.h"
#include "src/system/core/log.h"
#include "src/system/file/resdat.h"

namespace gumo {

ResTideWalkProject::ResTideWalkProject(TaskBase* owner, uint32_t archiveId, uint16_t projectEntry,
                                       int32_t textureEntry, uint32_t textureFlags)
    : TaskBase::WorkClass(owner) {
  file::ResDat* projectFile = file::LoadResDat(archiveId, projectEntry);
  // These references hold both records until Build has returned. The project owns a copy of the
  // file's bytes, so it does not need the project record afterwards.
  if (projectFile) projectFile->AddRef();
  file::ResDat* pack = textureEntry >= 0 ? file::LoadResDat(archiveId, uint32_t(textureEntry)) : nullptr;
  if (pack) pack->AddRef();
  Build(projectFile, pack, textureFlags);
  if (pack) pack->Release();
  if (projectFile) projectFile->Release();
}

std::unique_ptr<ResTideWalkProject> ResTideWalkProject::FromData(TaskBase* owner, file::ResDat* projectFile,
                                                                 file::ResDat* texturePack, uint32_t textureFlags) {
  std::unique_ptr<ResTideWalkProject> r(new ResTideWalkProject(owner));
  r->Build(projectFile, texturePack, textureFlags);
  return r;
}

ResTideWalkProject::~ResTideWalkProject() = default;

void ResTideWalkProject::Build(file::ResDat* projectFile, file::ResDat* pack, uint32_t textureFlags) {
  if (!projectFile || !projectFile->data()) {
    log::Error("UI project: no project file");
    return;
  }
  TideWalk::ProjectRef p = TideWalk::LoadProjectFromMemory(projectFile->data(), projectFile->size(), false);
  if (!p) return;
  // A project without textures is complete as parsed, so the pack is not looked at.
  if (p->GetTextureListCount() == 0 || p->MutableTextureLists().empty()) {
    project_ = std::move(p);
    return;
  }
  if (!pack || !pack->data()) {
    log::Error("UI project: the project lists textures but has no texture pack");
    return;
  }
  TideWalk::TextureList& list = p->MutableTextureLists()[0];
  auto data = std::make_shared<TideWalk::TextureDataImpl>(pack, textureFlags);
  // Each texture is loaded under its index in the list, so slot 2 of the data belongs to record 2.
  // A record named "icon" is looked up in the pack as "icon.dds".
  for (uint32_t i = 0; i < list.GetTextureCount(); ++i) {
    std::string name = list.record->textures[i].name + ".dds";
    data->LoadTexture(i, name.c_str());
  }
  data->ReleasePack();
  list.SetTextureData(std::move(data));
  project_ = std::move(p);
}

uint32_t ResTideWalkProject::GetTextureCount() const {
  if (!project_ || project_->TextureLists().empty()) return 0;
  return project_->TextureLists()[0].GetTextureCount();
}

int32_t ResTideWalkProject::FindTextureIndex(const char* name) const {
  if (!project_ || project_->TextureLists().empty() || !name) return -1;
  const TideWalk::TextureListRecord* r = project_->TextureLists()[0].record;
  // A list without a record ends the loop at once and gives -1.
  for (size_t i = 0; r && i < r->textures.size(); ++i)
    if (r->textures[i].name == name) return int32_t(i);
  return -1;
}

bool ResTideWalkProject::GetCastPlacement(const char* sceneName, const char* layerName, const char* castName,
                                          float* pos, float* scale) const {
  if (!project_ || !castName) return false;
  TideWalk::SceneRef scene = sceneName ? project_->FindScene(sceneName) : project_->GetDefaultScene();
  if (!scene) return false;
  TideWalk::CastRef cast;
  if (layerName) {
    // A layer name that is not found leaves the cast empty; the other layers are not tried.
    if (TideWalk::LayerRef l = scene->FindLayer(layerName)) cast = l->FindCast(castName);
  } else {
    cast = scene->FindCast(castName);
  }
  if (!cast) return false;
  float p[3] = {0, 0, 0}, s[3] = {1, 1, 1};
  if (cast->Is3D()) {
    auto* c3 = static_cast<TideWalk::Cast3D*>(cast.get());
    c3->GetWorldPosition(p);
    c3->GetWorldScale(s);
  } else {
    auto* c2 = static_cast<TideWalk::Cast2D*>(cast.get());
    c2->GetWorldPosition(p);
    c2->GetWorldScale(s);
  }
  // Written only after the lookups have succeeded; either pointer may be null. A cast at (100, 50,
  // 0) gives (100, -50).
  if (pos) {
    pos[0] = p[0];
    pos[1] = -p[1];
  }
  if (scale) {
    scale[0] = s[0];
    scale[1] = s[1];
  }
  return true;
}

}  // namespace gumo
