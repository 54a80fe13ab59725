// Placeholder screen: the stand-in the menu sequencer opens for a screen id whose own screen is
// not built yet (CreatePlaceholderScreen, from the sequencer's screen factory table).
//
// Rules of this screen:
// - A plain window says which screen this is ("<name> (screen N)") and that it is not built
//   yet; the footer shows "return". Decide and cancel both go back.
// - Nothing is written anywhere; the screen never leaves the menus by itself.
//
// States: (the base's 2 fade in, 4 start, 7 input loop, 0 leave)
//   kStateInputLoop  waits for decide or cancel (input held while a motion wait is armed)
// Motions ("menu/placeholder.narc", scene "placeholder", draw layer 80):
//   "placeholder" "in"  on start, waited (kWaitOpen)
//   "placeholder" "out" on decide or cancel, waited (kWaitClose)
// Leaves to: BackMenu (kScreenBack) once "out" has ended.
#include "menus/frame/placeholder_screen.h"

#include <cstdio>

#include "menus/frame/menu_tw_task.h"
#include "src/system/core/log.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

constexpr const char* kArchive = "menu/placeholder.narc";
constexpr const char* kScene = "placeholder";
constexpr const char* kWindowLayer = "placeholder";
constexpr uint8_t kDrawLayer = 80;
constexpr uint32_t kHintReturn = 17;
constexpr int32_t kSeBack = 2002;

// The one item of the screen: its "back" button.
constexpr MenuCursorLink kLinks[] = {
    {"placeholder", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

enum WaitId : uint32_t {
    kWaitOpen = 1,
    kWaitClose = 2,
};

class PlaceholderScreen final : public CommonMenuTWTask {
public:
    PlaceholderScreen(MainMenuSeq* sequencer, uint32_t screenId) : CommonMenuTWTask(sequencer) {
        std::snprintf(label_, sizeof label_, "%s (screen %u): not built yet", MenuScreenName(screenId), screenId);
        log::Info("menu: placeholder for %s", label_);
        SetCursorTable(&kLinkTable);
        SetHintLayout(kHintReturn);
        if (TideWalk::ProjectRef project = LoadMenuProjectFile(kArchive, 0)) {
            auto* player = new MenuScenePlayer(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
        }
    }

    const char* Label() const { return label_; }

    void OnInputStart() override {
        PlayLayerMotion(kWindowLayer, kMotionIn);
        WaitMotionByName(GetScenePlayer(), kWindowLayer, kWaitOpen);
    }

    void OnAction(uint32_t action, int32_t) override {
        if (action != kActionDecide && action != kActionCancel) return;
        PlaySe(kSeBack);
        PlayLayerMotion(kWindowLayer, kMotionOut);
        WaitMotionByName(GetScenePlayer(), kWindowLayer, kWaitClose);
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitClose:
                BackMenu();
                break;
            default:
                break;
        }
        return false;
    }

private:
    char label_[96] = {};
};

}  // namespace

MainMenuBaseTask* CreatePlaceholderScreen(MainMenuSeq* sequencer, uint32_t screenId) {
    return new PlaceholderScreen(sequencer, screenId);
}

}  // namespace gumo::menu
