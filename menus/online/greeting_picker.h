// The greeting picker (InternetStandbyGreeting): a popup of the two waiting rooms that shows the
// 15 greeting icons (5 a row, 3 rows), lets the player choose one, moves the choice to the front
// of the greeting order in the network save record and reports it.
//
// Rules of this popup:
// - Only the greetings of the order before its first empty place are reachable with the keys;
//   left/right and up/down wrap within the row and column and skip the others (BuildGreetingLinks).
// - Decide: the icon plays "press", the order is updated and written to the save, the popup
//   closes with result 1 and the chosen id; back closes with result 2 and the chosen id stays -1.
// - RequestClose (the room must go on) closes it with result 2 once its opening has ended.
// - Pointer: hovering an icon moves the cursor to it, a click on it decides it; a click on the
//   footer's back hint backs out, on its decide hint decides; a click anywhere else does nothing.
//
// Motions ("internet/standby_greeting.narc", or "menu/multi_standby_greeting.narc" outside internet
//   mode; scene "standby_greeting", popup draw layer): "window_popup_bg" "in" (waited), "loop",
//   "out" (waited); "greeting_list_pos" "in", "out", anchors "pos_greeting00".."pos_greeting14";
//   15 copies of "greeting_icon": casts "icon", "icon1" (cell = greeting number),
//   "null_greeting_icon" (placed at its anchor), motions "on", "off", "press" (waited).
#pragma once
#include <cstdint>
#include <memory>

#include "menus/frame/popup.h"
#include "menus/internet/layer_list.h"
#include "menus/online/standby_rules.h"

namespace gumo::menu {
class OutgameTask;
}

namespace gumo::menu::online {

class GreetingPicker final : public PopupController {
public:
    enum Result : uint32_t { kOpen = 0, kChosen = 1, kCancelled = 2 };
    // The picker's archive and scene; null player when the archive is missing.
    static std::unique_ptr<GreetingPicker> Create(OutgameTask* owner, bool internet);

    GreetingPicker(TideWalkScenePlayer* player, OutgameTask* owner);
    ~GreetingPicker() override;

    int32_t GetChosenGreeting() const { return chosen_; }
    uint32_t GetPickerResult() const { return result_; }
    void RequestClose() { closeRequested_ = true; }
    // The icon under the pointer (target pixels), or -1.
    int32_t HitIcon(float x, float y) const;
    // The pointer over the open picker as a hit code of the menu base (the waiting rooms answer
    // their hit test with it while the picker is their popup): an icon decides (hovering it with
    // the mouse in use puts the cursor, the owner's too, on it), the footer's back hint cancels,
    // its decide hint decides; anything else answers nothing. Nothing while the picker moves.
    uint32_t HitTestPointer(int x, int y);

    void OnOpen() override;
    void OnOpened() override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    void OnMotionEnd(uint32_t kind) override;
    void Update() override;

private:
    void RefreshIcons();
    void PlaceIcons();

    OutgameTask* owner_;
    InternetTideWalkExt icons_{1};
    TideWalkLayerHandle list_;
    uint8_t order_[kGreetingCount] = {};
    MenuCursorLink links_[kGreetingCount] = {};
    MenuCursorLinkTable table_{links_, static_cast<int16_t>(kGreetingCount)};
    int32_t chosen_ = -1;
    int32_t lastCursor_ = 0;
    uint32_t result_ = kOpen;
    bool closeRequested_ = false;
};

}  // namespace gumo::menu::online
