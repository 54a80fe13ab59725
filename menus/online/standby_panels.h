// What the two waiting rooms (the league's and the room's) share on their member panels: layer
// motions by handle, the panels' text boxes, each place's colour on its greeting balloon, the
// greeting pictures and thumbnails put into the scene, the league-top badge and the rank step.
#pragma once
#include <cstdint>
#include <string>

#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
class ResTideWalkProject;
class TaskBase;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::menu::online::standby_panels {

inline constexpr uint8_t kTextDrawLayer = 20;
// Each member place's colour (blue, red, green, orange).
inline constexpr uint8_t kMemberColours[4][3] = {{14, 147, 203}, {235, 46, 102}, {4, 135, 51}, {206, 126, 0}};

void Play(const TideWalkLayerHandle& layer, const char* motion, bool restart = true);
// True when the layer's motion has ended or loops (or there is no layer).
bool Ended(const TideWalkLayerHandle& layer);
const char* CurrentMotion(const TideWalkLayerHandle& layer);
bool IsMotion(const TideWalkLayerHandle& layer, const char* motion);
void SetToEnd(const TideWalkLayerHandle& layer);

// A text box of the panels (the panels' font, no shadow, whole texts at once), with the table
// loaded when one is named.
MessageManager* MakePanelText(TaskBase* owner, const char* table);

// The greeting balloon of a place in that place's colour.
void ColourGreetingBalloon(const TideWalkLayerHandle& balloon, uint32_t place);
// The texture `offset` places after the named one in the project takes the file's picture (its
// variant in the player's language when there is one); an empty path takes the texture out.
void ReplaceSceneTexture(ResTideWalkProject* project, TideWalkScenePlayer* player, const char* first, int offset,
                         const std::string& path);
// The league-top badge: shown, it enters in the pose of its kind (0-5; another kind keeps the
// pose it has); hidden, it leaves.
void PlayTopBadge(TideWalkScenePlayer* player, TideWalkLayerHandle& badge, bool shown, uint8_t kind);
// The rank step's name in the box at the cast, or "-" for a step outside 1-59.
void PutRankStep(MessageManager* box, const TideWalkCastHandle& cast, uint32_t rankStep);

}  // namespace gumo::menu::online::standby_panels
