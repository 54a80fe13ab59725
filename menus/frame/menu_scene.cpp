/*
 * Loads menu projects for an owner task and looks up scene layers, answering null where something
 * is missing.
 */
#include "menus/frame/menu_scene.h"

#include "src/system/core/log.h"
#include "src/system/file/archive.h"

namespace gumo::menu {

ResTideWalkProject* LoadMenuProject(TaskBase* owner, uint32_t archiveId, uint16_t projectEntry, int32_t textureEntry) {
    auto* resource = new ResTideWalkProject(owner, archiveId, projectEntry, textureEntry, 3);
    // The resource is checked only after it is built; a failed one is deleted here, so callers
    // never receive a resource without a project.
    if (resource->HasProject()) return resource;
    log::Error("menu: no UI project in member %u of archive %08x", projectEntry, archiveId);
    delete resource;
    return nullptr;
}

ResTideWalkProject* LoadMenuProjectFile(TaskBase* owner, const char* archivePath) {
    const uint32_t id = file::ArchiveOpen(archivePath, 0, true);
    if (id == file::kInvalidArchiveId) {
        log::Error("menu: cannot open \"%s\"", archivePath);
        return nullptr;
    }
    ResTideWalkProject* resource = LoadMenuProject(owner, id);
    // Released whether or not the load worked, which balances the ArchiveOpen above.
    file::ArchiveRelease(id);
    return resource;
}

TideWalk::Layer* FindLayer(const TideWalkScenePlayer* player, const char* name) {
    return player != nullptr ? player->GetLayer(name).Get() : nullptr;
}

}  // namespace gumo::menu
