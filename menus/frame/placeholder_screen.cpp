// Placeholder screen: the stand-in the menu sequencer opens for a screen id whose own screen is
// not built yet (CreatePlaceholderScreen, from the sequencer's screen factory table).
//
// Rules of this screen:
// - A plain window says which screen this is ("<name> (screen N)") and that it is not built
//   yet, and offers "Back"; the footer shows "return". Decide and cancel both go back.
// - The name is placed in its cast once the window is open, and hidden when it closes.
// - Nothing is written anywhere; the screen never leaves the menus by itself.
//
// States: (the base's 2 fade in, 4 start, 7 input loop, 0 leave)
//   kStateInputLoop  waits for decide or cancel (input held while a motion wait is armed)
// Motions ("menu/placeholder.narc", scene "placeholder", draw layer 80):
//   "placeholder" "in"  on start, waited (kWaitOpen); then the screen's name goes into the cast
//                       "sysfont" (main-menu font, draw layer 79)
//   "placeholder" "out" on decide or cancel, waited (kWaitClose)
// Leaves to: BackMenu (kScreenBack) once "out" has ended.
#include "menus/frame/placeholder_screen.h"

#include <cstdio>

#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

constexpr const char* kArchive = "menu/placeholder.narc";
constexpr const char* kScene = "placeholder";
constexpr const char* kWindowLayer = "placeholder";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 79;
constexpr const char* kFont = "vosk/text/menu/mainmenu_F0Japanese.narc";
constexpr const char* kLabelCast = "sysfont";
constexpr char16_t kLineBreak = 0xF8FD;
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
        std::snprintf(text_, sizeof text_, "%s (screen %u)", MenuScreenName(screenId), screenId);
        log::Info("menu: placeholder for %s (screen %u)", MenuScreenName(screenId), screenId);
        SetCursorTable(&kLinkTable);
        SetHintLayout(kHintReturn);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
        }
        label_ = new MessageManager(this, 1, 0);
        label_->SetFontByName(kFont, 0);
        label_->SetVisible(false);
    }

    void OnInputStart() override {
        PlayLayerMotion(kWindowLayer, kMotionIn);
        WaitMotionByName(GetScenePlayer(), kWindowLayer, kWaitOpen);
    }

    void OnAction(uint32_t action, int32_t) override {
        if (action != kActionDecide && action != kActionCancel) return;
        PlaySe(kSeBack);
        label_->SetVisible(false);
        PlayLayerMotion(kWindowLayer, kMotionOut);
        WaitMotionByName(GetScenePlayer(), kWindowLayer, kWaitClose);
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitOpen:
                PlaceLabel();
                break;
            case kWaitClose:
                BackMenu();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void PlaceLabel() {
        TideWalkLayerHandle window = GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(kWindowLayer)
                                                                 : TideWalkLayerHandle();
        const std::u16string label = Utf8ToUtf16(text_) + kLineBreak + u"is not built yet.";
        PutStringInCastBox(label_, ReadCastTextValues(window.GetCast(kLabelCast)), label.c_str(), 0, kTextDrawLayer);
        label_->SetVisible(true);
    }

    char text_[96] = {};
    MessageManager* label_ = nullptr;  // a task under this screen
};

}  // namespace

MainMenuBaseTask* CreatePlaceholderScreen(MainMenuSeq* sequencer, uint32_t screenId) {
    return new PlaceholderScreen(sequencer, screenId);
}

}  // namespace gumo::menu
