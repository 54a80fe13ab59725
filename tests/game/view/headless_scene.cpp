/*
 * Brings up the process-wide systems a match needs, runs its frames and takes everything down
 * again. The constructor starts the systems, StartVersus writes the player settings and creates
 * the scene root, and each frame then goes through Update, an optional Draw and EndFrame. Loading
 * screen, input and save data are extras: loadingScreen_, input_ and saveFolder_ record which
 * exist, so the destructor undoes just those. Because the state is global, two scenes must not
 * overlap.
 */
#include "tests/game/view/headless_scene.h"

#include <stdlib.h>

#include <filesystem>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/view/match_root8p.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "src/system/core/scene.h"
#include "src/game/view/result_window.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "src/system/input/input.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"

namespace Gumo::P2P::Testing {

HeadlessScene::HeadlessScene(std::unique_ptr<gumo::gpu::Device> device) {
  gumo::SetMainWindowHandle(nullptr);
  // Only the device's creation decides Ready(); the steps below run either way, so callers check
  // it before using the scene.
  ready_ = device != nullptr ? gumo::CreateGraphicDeviceWith(std::move(device)) : gumo::CreateGraphicDevice(1920, 1080);
  gumo::SetFramePacer([] { return 1; });
  gumo::CreateGraphic();
  gumo::VramSystemInit(256);
  gumo::file::FileSystemInit();
  gumo::file::ResDatInit();
  gumo::TaskManager::Init();
  gumo::ResetDrawLayers();
  gumo::SceneSwitcher::Reset();
  SetMatchAudio(nullptr);
  InitGameSettingStore();
  ResetGameSaveRecord(GetGameSaveRecord());
  // No save data is set up here: the matches save no replay unless a test asks for it.
  *GetGameSaveOptions() &= ~kOptionReplaySaveOffer;
  // Both mode settings are global, so a test changes them after constructing the scene, or its
  // values are lost here.
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
}

HeadlessScene::~HeadlessScene() {
  // Tasks end first, while the input, save data and graphics they may use still exist.
  gumo::TaskManager::Term();
  SetPointDisplayFactory(nullptr);  // a test that registered the match scenes installed it
  if (input_ != nullptr) gumo::DestroyInput();
  if (!saveFolder_.empty()) {
    gumo::save::ResetSaveAccounts();
    gumo::save::ResetSaveDataReady();
    gumo::save::DestroyExtSaveDataUtility();
    std::filesystem::remove_all(saveFolder_);
  }
  if (loadingScreen_) gumo::DeleteNowloadingScreen();
  gumo::ClearDrawLayerLists();
  gumo::file::ResDatTerm();
  gumo::file::FileSystemTerm();
  // The shared font's glyphs live on this device: the next scene's device starts without them.
  gumo::ReleaseAllSharedGlyphs();
  gumo::VramSystemShutdown();
  gumo::DestroyGraphic();
  gumo::ReleaseGraphicDevice();
  gumo::SetFramePacer(nullptr);
  gumo::SetScreenBrightness(0, 0);
}

cGumo2P* HeadlessScene::StartVersus(u32 rule, u8 players, u8 cpus, int cpuLevel) {
  SetupVersusMatch(rule, players, cpus);
  for (u32 n = 0; n < players; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    // Replaces the handicap bits and leaves the other flags as the set-up wrote them.
    r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | kNormalHandicap);
    // The level sits above the two lowest bits: level 6 is stored as 24.
    if (r->IsCpu()) r->strength = static_cast<u16>(cpuLevel << 2);
  }
  // As the screens before a match choose: scene 15 for one or two players, 26 for more.
  if (players > 2) return new P8P::cGumo8P(nullptr);
  return new cGumo2P(nullptr, false);
}

bool HeadlessScene::CreateLoadingScreen() {
  loadingScreen_ = gumo::CreateNowloadingScreen();
  return loadingScreen_;
}

gumo::input::FakeInputBackend* HeadlessScene::CreateFakeInput() {
  if (input_ == nullptr) {
    auto backend = std::make_unique<gumo::input::FakeInputBackend>();
    // Taken before the move: the backend then belongs to the input system, and this pointer is
    // good until DestroyInput.
    input_ = backend.get();
    input_->connected[0] = true;
    gumo::CreateInput(std::move(backend));
  }
  return input_;
}

bool HeadlessScene::CreateSaveData() {
  if (!saveFolder_.empty()) return true;
  // mkdtemp overwrites the six X's in place, so this must be a writable array, not a pointer to a
  // literal.
  char folder[] = "/tmp/gumo_scene_save_XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  // Set before the steps that can fail, so the destructor removes the folder even when this
  // returns false.
  saveFolder_ = folder;
  gumo::save::SetSaveFolder(saveFolder_);
  gumo::save::SetSaveFileError(0);
  gumo::save::ResetSaveAccounts();
  gumo::save::ResetSaveDataReady();
  gumo::save::CreateExtSaveDataUtility();
  if (!gumo::save::SelectPrimaryUserSaveAccount(77)) return false;
  gumo::save::InitSaveData(gumo::save::kSaveFileSize);
  if (!gumo::save::CreateSaveFile(nullptr, nullptr, nullptr, nullptr) || !gumo::save::LoadSaveFile()) return false;
  gumo::save::ExtSaveDataUtility::GetInstance()->RefreshWorkingCopy();
  return true;
}

void HeadlessScene::Update() {
  if (input_ != nullptr) gumo::UpdateInput();
  if (!saveFolder_.empty()) gumo::save::ExtSaveDataUtility::GetInstance()->Update();
  gumo::UpdateNowloading();
  gumo::TaskManager::Execute();
}

void HeadlessScene::Draw() {
  gumo::Graphic* g = gumo::GetGraphic();
  if (g == nullptr) return;
  g->BeginFrame();
  g->SelectScreen(0, true);
  if (gumo::IsNowloadingActive()) {
    gumo::DrawNowloading();
  } else {
    gumo::DrawRegisteredLayers(0);
  }
  g->FlushBatches();
}

void HeadlessScene::EndFrame() {
  // Runs for undrawn frames too, or their layer entries would pile up; clearing before the
  // deletion leaves no entry referring to a deleted task.
  gumo::ClearDrawLayerLists();
  gumo::TaskManager::DeleteKilled();
}

}  // namespace Gumo::P2P::Testing
