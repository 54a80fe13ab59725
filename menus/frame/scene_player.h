// UI scenes of the menus: a project loaded from an archive member and a player that shows one
// scene of it.
//
// Rules:
// - MenuScenePlayer is a drawable work item of its owner task. It plays its own clone of the
//   named scene (the project's default scene without a name): in the work pass it links itself
//   into its draw layer and advances every layer by one frame; when its layer is drawn it first
//   lets its observer change casts (the pre-draw hook of the screens), applies the current frame
//   again and draws the scene through the menus' draw interface.
// - A hidden player neither advances nor draws. A missing scene or layer is never an error:
//   lookups answer null and a player without a scene does nothing.
// - The draw interface is process-wide (SetMenuDrawInterface); none set: nothing is drawn.
// - Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "src/graphic/draw_list.h"
#include "src/graphic/tidewalk/project.h"

namespace gumo::menu {

// The project of an archive member; empty (and an error logged) when the member is missing or
// not a valid project.
TideWalk::ProjectRef LoadMenuProject(uint32_t archiveId, uint32_t projectEntry);
// The same from an archive path: opens, loads and releases the archive.
TideWalk::ProjectRef LoadMenuProjectFile(const char* archivePath, uint32_t projectEntry);

// Told before every draw of a player that has it as observer (the update of casts such as text
// placements); runs in the draw of the frame.
class SceneObserver {
public:
    virtual ~SceneObserver() = default;
    virtual void OnScenePlayerUpdate(class MenuScenePlayer* player) = 0;
};

class MenuScenePlayer : public DrawList::Obj {
public:
    // sceneName null: the project's default scene.
    MenuScenePlayer(TaskBase* owner, const TideWalk::ProjectRef& project, const char* sceneName,
                    SceneObserver* observer = nullptr);
    ~MenuScenePlayer() override;

    void Execute() override;
    void SetVisible(bool visible) override;
    void Draw() override;
    // One frame of animation (speed frames at speed 1.0).
    void UpdateAnimation();

    TideWalk::Scene* GetScene() const { return scene_.get(); }
    TideWalk::Layer* GetLayer(const char* name) const;
    void SetObserver(SceneObserver* observer) { observer_ = observer; }
    void SetSpeed(float speed) { speed_ = speed; }
    // The owner advances the animation itself.
    void SetManualUpdate(bool manual) { manual_ = manual; }

private:
    TideWalk::ProjectRef project_;
    TideWalk::SceneRef scene_;
    SceneObserver* observer_ = nullptr;
    float speed_ = 1.0f;
    bool manual_ = false;
};

// The layer's casts show the first frame of the motion while the layer's own motion and frame
// stay; the next update applies the own motion again. Nothing for a null layer or no such motion.
void SampleMotionStart(TideWalk::Layer* layer, const char* motion);

// The draw interface every menu scene player draws through (null: players draw nothing).
void SetMenuDrawInterface(TideWalk::DrawInterface* draw);
TideWalk::DrawInterface* GetMenuDrawInterface();

}  // namespace gumo::menu
