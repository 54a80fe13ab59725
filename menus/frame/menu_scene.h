// UI projects of the menus and the few layer operations the framework does on scene players.
//
// Rules:
// - A menu project is the archive's member 0 with its texture pack in member 1, as a project
//   resource that is a work item of its owner task (it dies with the task or when deleted).
// - A missing archive, project, scene or layer is never an error for a screen: the loaders answer
//   null (and log), the layer lookups answer null, and a null player or layer does nothing.
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace gumo::menu {

// The project resource of an opened archive (project member, texture pack member or -1), or
// null when the member is missing or not a valid project.
ResTideWalkProject* LoadMenuProject(TaskBase* owner, uint32_t archiveId, uint16_t projectEntry = 0,
                                    int32_t textureEntry = 1);
// The same from an archive path: opens, loads (members 0 and 1) and releases the archive.
ResTideWalkProject* LoadMenuProjectFile(TaskBase* owner, const char* archivePath);
// The named layer of the player's scene, or null.
TideWalk::Layer* FindLayer(const TideWalkScenePlayer* player, const char* name);

}  // namespace gumo::menu
