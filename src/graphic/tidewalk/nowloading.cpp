/*
 * Runs one shared loading screen whose visibility is controlled by counted holds. Creation loads
 * the project, publishes the finished screen through an atomic pointer and registers callbacks
 * that let the sub thread update and draw it. The first hold starts the "in" motion, updating
 * moves on to "loop" when that ends, and EndNowloading switches to "out". Playing "out" does not
 * drop a hold, so callers wait for its end and then release their token.
 */
#include "src/graphic/tidewalk/nowloading.h"

#include <atomic>
#include <memory>

#include "src/graphic/graphic.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/file/archive.h"

namespace gumo {

namespace {

constexpr const char* kArchive = "common/loading.narc";

// The player is built on a raw pointer to the project. Members are destroyed in reverse order, so
// layer and player go before the project; keep this order.
struct NowloadingScreen {
  std::unique_ptr<ResTideWalkProject> project;
  std::unique_ptr<TideWalkScenePlayer> player;
  TideWalkLayerHandle layer;
  uint32_t kind = 0;
  uint32_t state = 0;
  uint8_t outFlag = 0;
};

// The screen and the holds are read by the sub thread's display test while the main thread runs.
std::atomic<NowloadingScreen*> g_screen{nullptr};
// Set before loading is tried, so a failed creation is not repeated until DeleteNowloadingScreen
// resets it.
bool g_created = false;
std::atomic<uint32_t> g_holds{0};

// The acquire load pairs with the release store in CreateNowloadingScreen: a thread that sees the
// pointer also sees the fields filled in before it.
NowloadingScreen* Screen() { return g_screen.load(std::memory_order_acquire); }

void Play(const char* motion) {
  if (!Screen() || !Screen()->layer) return;
  Screen()->layer.PlayAnimation(Screen()->layer.GetAnimationId(motion), true);
}

void Start(uint32_t kind) {
  if (!Screen()) return;
  Screen()->outFlag = 0;
  Screen()->kind = kind;
  Play("in");
  Screen()->state = 0;
}

}  // namespace

bool CreateNowloadingScreen() {
  if (g_created) return Screen() != nullptr;
  g_created = true;
  uint32_t archive = file::ArchiveOpen(kArchive, 0, true);
  if (archive == file::kInvalidArchiveId) {
    log::Error("loading screen: cannot open %s", kArchive);
    return false;
  }
  auto project = std::make_unique<ResTideWalkProject>(nullptr, archive, 0, 1, 3);
  // Released before the project is tested, so the failure path drops the archive as well.
  file::ArchiveRelease(archive);
  if (!project->HasProject()) {
    log::Error("loading screen: %s holds no usable project", kArchive);
    return false;
  }
  auto screen = new NowloadingScreen;
  screen->project = std::move(project);
  screen->player = std::make_unique<TideWalkScenePlayer>(nullptr, screen->project.get(), "loading");
  screen->layer = screen->player->GetLayer("loading");
  if (!screen->layer) log::Error("loading screen: no layer \"loading\" in the scene \"loading\"");
  // Published only once project, player and layer are set. Play below reads the screen through
  // this pointer, so it has to come after the store.
  g_screen.store(screen, std::memory_order_release);
  Play("in");
  // While the main thread waits in a file call, the sub thread keeps the screen moving.
  SubThreadDisplay display;
  display.isShowing = &IsNowloadingActive;
  display.update = &UpdateNowloading;
  display.draw = &DrawNowloading;
  SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, display);
  return true;
}

void DeleteNowloadingScreen() {
  // The display is replaced by an empty one before the screen behind its callbacks is deleted.
  SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, {});
  delete g_screen.exchange(nullptr);
  g_created = false;
  g_holds = 0;
}

void AcquireNowloading(uint8_t* token, uint32_t kind) {
  if (!token || *token) return;
  // fetch_add returns the count before the addition, so 0 marks the first hold. A second token
  // sees 1 and leaves the running motion alone.
  if (g_holds.fetch_add(1) == 0) Start(kind);
  *token = 1;
}

void ReleaseNowloading(uint8_t* token) {
  if (!token) return;
  if (*token) {
    uint32_t h = g_holds.load();
    // Decrements only while the count is above zero, so it cannot wrap. A failed exchange reloads
    // h and the test runs again.
    while (h > 0 && !g_holds.compare_exchange_weak(h, h - 1)) {
    }
  }
  *token = 0;
}

void EndNowloading(uint8_t flag) {
  if (!Screen()) return;
  Screen()->outFlag = flag;
  Play("out");
  Screen()->state = 2;
}

bool IsNowloadingOutDone() {
  if (!Screen()) return true;
  // The state is tested too, because a finished "in" motion also reports an ended animation.
  return Screen()->state == 2 && Screen()->layer.IsAnimationEnded();
}

bool IsNowloadingActive() { return Screen() && g_holds.load() > 0; }

void UpdateNowloading() {
  if (!Screen() || g_holds.load() == 0) return;
  Screen()->player->Execute();
  // Checked after Execute, so the switch happens in the same update in which "in" ends. State 2
  // does not match, which keeps "out" from falling back into the loop.
  if (Screen()->state == 0 && Screen()->layer.IsAnimationEnded()) {
    Play("loop");
    Screen()->state = 1;
  }
}

void DrawNowloading() {
  Graphic* g = GetGraphic();
  if (!g || !Screen() || g_holds.load() == 0) return;
  g->PushMatrix();
  // With an identity matrix the white rectangle does not depend on the caller's transform;
  // PopMatrix below restores that.
  g->LoadIdentity();
  g->SetTexture(nullptr);
  g->SetBlendMode(0);
  g->SetColor(1, 1, 1);
  g->SetAlpha(1);
  g->DrawRect(0, 0, 0, 1920, 1080);
  Screen()->player->Draw();
  g->PopMatrix(1);
}

uint32_t GetNowloadingState() { return Screen() ? Screen()->state : 0; }
uint32_t GetNowloadingHoldCount() { return g_holds.load(); }

}  // namespace gumo
