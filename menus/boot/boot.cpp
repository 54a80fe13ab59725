/*
 * Runs start-up as two nested tasks and keeps what outlives them: the boot services and the
 * resident texture. The outer task sets up the shared pieces, then polls an inner task that makes
 * the save and enables trophies. Once that is done, it takes the start scene from the inner task,
 * kills it, starts the scene switcher with that scene and ends itself. The scene switcher's
 * factories for the boot screens are registered separately, by scene number.
 */
#include "menus/boot/boot.h"

#include <memory>

#include "menus/boot/boot_screens.h"
#include "menus/boot/overlays.h"
#include "menus/boot/startup_save.h"
#include "src/game/match/game_setting.h"
#include "src/game/skin/gumo_skin.h"
#include "src/graphic/res_tex.h"
#include "src/platform/os/time.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/save/save_file.h"
#include "src/system/user/trophy.h"
#include "src/system/user/user_id.h"

namespace gumo::boot {
namespace {

TaskHandle g_startup;
BootServices g_services;
std::unique_ptr<ResTex> g_residentTexture;

constexpr int kResidentSkin = 0;
constexpr const char* kResidentArchive = "gumo/gumo2P/gumo2P.narc";
// The save account of a machine without a user id manager.
constexpr uint64_t kFallbackUserId = 1;

// Gives each screen class a plain function of one signature, so that its constructor can be
// registered as a scene factory.
template <class T>
TaskBase* Make(TaskBase* parent) {
    return new T(parent);
}

}  // namespace

void SetBootServices(BootServices services) { g_services = std::move(services); }
const BootServices& GetBootServices() { return g_services; }

// An empty nowMs falls back to the system tick, so this works before any services are set.
uint64_t BootNowMs() { return g_services.nowMs ? g_services.nowMs() : os::GetTickTimeMs(); }

// ---- SystemStartupTask ----

SystemStartupTask::SystemStartupTask() : TaskBase(0, nullptr), startScene_(kSceneAttention) {}

// Handles one state per call, so even with a finished child the scene starts no earlier than the
// fourth call.
void SystemStartupTask::Update() {
    switch (state_) {
        case kStateBuild:
            Gumo::InitGameSettingStore();
            CreateSaveIcon();
            CreateTrickDisp();
            CreateConnectingIcon();
            LoadResidentGumoTexture();
            platform_.Assign(new PlatformStartupTask(this, startScene_));
            state_ = kStateWaitPlatform;
            break;
        case kStateWaitPlatform: {
            auto* platform = platform_.As<PlatformStartupTask>();
            // An empty handle counts as finished: boot goes on with the start scene it already has
            // instead of waiting forever.
            if (platform != nullptr && !platform->IsDone()) break;
            // Must be read before KillTask below, since the value lives in the child.
            if (platform != nullptr) startScene_ = platform->GetStartScene();
            platform_.KillTask();
            state_ = kStatePause;
            break;
        }
        case kStatePause:
            state_ = kStateStartScene;
            break;
        case kStateStartScene:
            log::Info("boot: started");
            SceneSwitcher::Start(startScene_);
            Kill();
            break;
        default:
            break;
    }
}

// ---- PlatformStartupTask ----

PlatformStartupTask::PlatformStartupTask(TaskBase* parent, uint32_t startScene)
    : TaskBase(0, parent), startScene_(startScene) {}

void PlatformStartupTask::Update() {
    if (done_) return;
    switch (state_) {
        case kStateMakeSave: {
            uint64_t user = kFallbackUserId;
            if (UserIdManager* ids = UserIdManager::GetInstance(); ids != nullptr && ids->Backend() != nullptr) {
                // A primary id of 0 means no user and leaves the fallback: 0 gives account 1, 7
                // gives account 7.
                if (const uint64_t primary = ids->Backend()->GetPrimaryUserId(); primary != 0) user = primary;
            }
            save_.Assign(new PlatformStartupSaveTask(this, user));
            state_ = kStateWaitSave;
            break;
        }
        case kStateWaitSave: {
            auto* save = save_.As<PlatformStartupSaveTask>();
            // Any result but kWorking ends the wait, so a save that did not succeed does not hold
            // up boot.
            if (save == nullptr || save->GetDone() != PlatformStartupSaveTask::kWorking) state_ = kStateEnableAchievements;
            break;
        }
        case kStateEnableAchievements:
            if (TrophySystem* trophies = GetTrophySystem()) trophies->Enable();
            state_ = kStateDone;
            break;
        case kStateDone:
            // The task only raises the flag and stays alive, so the parent can still read the
            // start scene before killing it.
            done_ = true;
            break;
        default:
            break;
    }
}

// ---- start-up and teardown ----

void CreateSystemStartupTask() {
    if (g_startup) return;
    g_startup.Assign(new SystemStartupTask());
}

SystemStartupTask* GetSystemStartupTask() { return g_startup.As<SystemStartupTask>(); }

void SystemStartupTeardown() {
    ReleaseResidentGumoTexture();
    ReleaseSaveIcon();
    ReleaseTrickDisp();
    save::ResetSaveDataReady();
    g_startup.Reset();
    SceneSwitcher::Reset();
}

void RegisterBootScenes() {
    RegisterSceneFactory(kSceneLogo, Make<clLogo>);
    RegisterSceneFactory(kSceneAttention, Make<clAttention>);
    RegisterSceneFactory(kSceneAutoSaveCheck, Make<AutoSaveCheck>);
    RegisterSceneFactory(kSceneTitle, Make<TitleTask>);
    RegisterSceneFactory(kSceneDemoPlay, Make<DemoPlay>);
}

// The match scene's archive is read whole once at start-up (the archive cache keeps it after
// it is closed) together with the piece texture of the first skin, which stays for the whole
// run: the texture is built at once and its file data dropped.
void LoadResidentGumoTexture() {
    if (g_residentTexture) return;
    const uint32_t archive = file::ArchiveOpen(kResidentArchive, 0, true);
    // A missing archive is logged but does not stop the load, as the texture comes from its own
    // path.
    if (archive == file::kInvalidArchiveId) log::Error("boot: missing archive \"%s\"", kResidentArchive);
    // Keeps the previous mode, which is put back after the load so that other textures are built
    // as before.
    const bool deferred = SetResTexDeferredBuild(false);
    g_residentTexture = ResTex::FromFile(Gumo::Skin::BuiltInSkinPath(kResidentSkin), 3);
    SetResTexDeferredBuild(deferred);
    if (archive != file::kInvalidArchiveId) file::ArchiveRelease(archive);
}

// Null before the load and after the release; ownership stays here, so callers must not delete it
// or keep it past the release.
ResTex* GetResidentGumoTexture() { return g_residentTexture.get(); }

void ReleaseResidentGumoTexture() { g_residentTexture.reset(); }

void ReleaseGumoSkinData() { Gumo::Skin::ReleaseGumoSkinData(); }

}  // namespace gumo::boot
