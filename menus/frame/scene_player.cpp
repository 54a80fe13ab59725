/*
 * Loads UI projects from archives and plays one scene of a project as a drawable task. Each
 * Execute links the player to its draw layer and, unless it is in manual mode, advances the
 * animation; Draw then hands the scene to a draw interface shared by all players. A player without
 * a scene stays usable: its updates and draws do nothing and its layer lookups give null.
 */
#include "menus/frame/scene_player.h"

#include <string>

#include "src/graphic/tidewalk/layer.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"

namespace gumo::menu {
namespace {
// Not owned; while it is null, scenes still animate but nothing is drawn.
TideWalk::DrawInterface* g_draw = nullptr;
}  // namespace

TideWalk::ProjectRef LoadMenuProject(uint32_t archiveId, uint32_t projectEntry) {
    file::ResDat* data = file::LoadResDat(archiveId, projectEntry);
    if (data == nullptr || data->data() == nullptr) {
        log::Error("menu: no UI project in member %u of archive %08x", projectEntry, archiveId);
        return nullptr;
    }
    // Holds the data across the parse, which reads straight from its bytes.
    data->AddRef();
    std::string error;
    TideWalk::ProjectRef project = TideWalk::LoadProjectFromMemory(data->data(), data->size(), false, &error);
    data->Release();
    return project;
}

TideWalk::ProjectRef LoadMenuProjectFile(const char* archivePath, uint32_t projectEntry) {
    const uint32_t id = file::ArchiveOpen(archivePath, 0, true);
    if (id == file::kInvalidArchiveId) {
        log::Error("menu: cannot open \"%s\"", archivePath);
        return nullptr;
    }
    TideWalk::ProjectRef project = LoadMenuProject(id, projectEntry);
    // Released whether or not the project loaded; only a failed open skips it.
    file::ArchiveRelease(id);
    return project;
}

MenuScenePlayer::MenuScenePlayer(TaskBase* owner, const TideWalk::ProjectRef& project, const char* sceneName,
                                 SceneObserver* observer)
    : DrawList::Obj(owner), project_(project), observer_(observer) {
    if (project_) {
        TideWalk::SceneRef source = sceneName != nullptr ? project_->FindScene(sceneName) : project_->GetDefaultScene();
        // The player animates a clone, not the scene held by the project.
        scene_ = TideWalk::Scene::Clone(source);
    }
    if (!scene_ && project_) log::Warn("menu: the UI project has no scene \"%s\"", sceneName ? sceneName : "(default)");
}

MenuScenePlayer::~MenuScenePlayer() = default;

void MenuScenePlayer::Execute() {
    LinkDrawObjToLayer(this);
    if (!manual_) UpdateAnimation();
}

void MenuScenePlayer::SetVisible(bool visible) { DrawList::Obj::SetVisible(visible); }

void MenuScenePlayer::UpdateAnimation() {
    // A hidden player's motion stands still and goes on from the same point once shown.
    if (!IsVisible() || !scene_) return;
    // Speed 60 passes a step of 1.0 per call, speed 30 a step of 0.5.
    scene_->Update(speed_ / 60.0f);
}

void MenuScenePlayer::Draw() {
    if (!scene_) return;
    if (observer_ != nullptr) {
        observer_->OnScenePlayerUpdate(this);
        // A zero step applies the observer's changes to this draw without moving time on.
        scene_->Update(0.0f);
    }
    if (g_draw != nullptr) scene_->Draw(g_draw);
}

TideWalk::Layer* MenuScenePlayer::GetLayer(const char* name) const {
    if (!scene_ || name == nullptr) return nullptr;
    return scene_->FindLayer(name).get();
}

// Applies the motion's values to the layer with a zero-step update, then puts back the animation
// and frame it had. A layer that had no animation keeps the new motion selected, with only its
// frame restored. An unknown motion changes nothing.
void SampleMotionStart(TideWalk::Layer* layer, const char* motion) {
    if (layer == nullptr || motion == nullptr || layer->GetAnimationIdByName(motion) == TideWalk::kNoAnimation) return;
    const uint32_t own = layer->GetCurrentAnimationId();
    const float frame = layer->GetFrame();
    layer->SetAnimationByName(motion);
    layer->Update(0.0f);
    if (own != TideWalk::kNoAnimation) layer->SetAnimationById(own);
    layer->SetFrame(frame);
}

void SetMenuDrawInterface(TideWalk::DrawInterface* draw) { g_draw = draw; }
TideWalk::DrawInterface* GetMenuDrawInterface() { return g_draw; }

}  // namespace gumo::menu
