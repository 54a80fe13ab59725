// What the profile, records and viewing menus of My Data share over their scenes: the main scene
// built from its archive, layers found and played by name, motions of layer handles, casts placed
// on anchors, image cells, the pointer area under the cursor and message texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "menus/frame/common_input.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class TideWalkScenePlayer;
}

namespace gumo::menu {
class CommonMenuTWTask;
}

namespace gumo::menu::mydata::scene_helpers {

// Loads the archive and makes its scene the menu's main scene (drawn on the layer, the menu as its
// observer) with the named layers hidden; nothing when the archive does not load.
void CreateMainScene(CommonMenuTWTask* menu, const char* archive, const char* scene, uint8_t drawLayer,
                     const char* const* hidden, size_t hiddenCount);
template <size_t N>
void CreateMainScene(CommonMenuTWTask* menu, const char* archive, const char* scene, uint8_t drawLayer,
                     const char* const (&hidden)[N]) {
    CreateMainScene(menu, archive, scene, drawLayer, hidden, N);
}
// A layer of the player by name; an empty handle without a player.
TideWalkLayerHandle SceneLayer(const TideWalkScenePlayer* player, const char* name);
// Plays a motion on a layer of the player; without restart a motion already playing goes on.
void PlaySceneMotion(TideWalkScenePlayer* player, const char* layer, const char* motion, bool restart);

// True when the layer plays one of the motions.
bool IsOneOf(const TideWalkLayerHandle& l, std::initializer_list<const char*> motions);
void PlayOn(const TideWalkLayerHandle& l, const char* motion, bool restart = true);
// Puts the layer's cast where the anchor cast of the anchor layer is.
void PlaceAt(const TideWalkLayerHandle& layer, const char* cast, const TideWalkLayerHandle& anchorLayer,
             const std::string& anchor);
void SetCell(const TideWalkLayerHandle& layer, const char* cast, int32_t cell);
void ShowCast(const TideWalkLayerHandle& layer, const char* cast, bool shown);

// A message of the shared text table up to its end code; empty when the table or message is missing.
std::u16string Message(uint32_t group, uint32_t index);

// The first area (fractions of the screen: left and top inclusive) under the pointer; null for none.
template <typename Area, size_t N>
const Area* AreaUnderPointer(CommonInput& input, const Area (&areas)[N]) {
    float x = -1, y = -1;
    input.GetPointerPosition(&x, &y);
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    for (const Area& a : areas)
        if (fx >= a.left && fx < a.right && fy >= a.top && fy < a.bottom) return &a;
    return nullptr;
}

}  // namespace gumo::menu::mydata::scene_helpers
