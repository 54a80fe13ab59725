// The online menus' popups that other screens create by id (CreateInternetPopup): busy (kind 1)
// and alert (3) messages without buttons, the waiting logo (2), check popups with an OK button
// (4, 5, 7, 8), two-button confirm popups (9, 10) and the member list of the waiting rooms (kind
// 11: id 3 shows a member's profile, id 42 kicks the member; ProfilePopup).
//
// Rules:
// - Ids map to a popup kind and a message key, keys to a message (group, number) of the table
//   "vosk/text/network/networkpopJapanese.mtx" (InternetPopupKind, InternetPopupMessage).
// - A check popup answers once per opening: decide presses OK and closes when "press" has ended;
//   back closes at once. It gives no result (the owner only learns that it closed).
// - A confirm popup answers 0 (first button), 1 (second button) or -1 (back), and opens on its
//   first button every time.
// - The waiting logo closes by itself after 3600 frames with result 2; closed by its owner it
//   answers 1. Busy and alert popups take no input.
// - The member list shows one row per member place of the room (its member limit, 1..4, else 4):
//   the member's name, or an empty row. Decide on a row asks the room to kick that place (kick
//   mode) or to show that member's profile; the popup stays open. Back closes it. A row without
//   a member is not acted on; input is ignored while the sign-in module is busy. The kick list
//   shows the owner's own row but never offers it: the cursor opens on the first other row and
//   passes over hers, and deciding on it only plays the refusal sound (2005).
// - Kinds not built yet, unknown ids and ids 10 and 48 on give no popup (null, logged).
// - Main thread only; popups run inside their owner's update.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "menus/frame/popup.h"
#include "menus/internet/layer_list.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
}

namespace gumo::menu {

class CommonInput;
class CommonPopupOwnerMenuTask;
class OutgameTask;

struct InternetPopupKind {
    uint32_t kind;  // 0: none
    uint32_t key;
};
// The kind and message key of a popup id (0..47); kind 0 for others and for id 10.
InternetPopupKind GetInternetPopupKind(uint32_t id);
// The message of a key; false (outputs untouched) for keys without one.
bool GetInternetPopupMessage(uint32_t key, uint32_t* group, uint32_t* number);

std::unique_ptr<PopupController> CreateInternetPopup(uint32_t id, CommonPopupOwnerMenuTask* owner);

// The base of the online popups with two buttons (yes / no), answered by decide or back:
// - Its buttons are two copies of one layer of the popup's scene (a layer list); button i's cast
//   stands on its anchor cast of "window_popup_bg" while the popup moves. The popups of its own
//   layout: layer "online_01_button", casts "online_01_button_button" (placed), "online_01_button_logo"
//   and "online_01_button_panel", anchors "pos_online_01_button2" (button 0) and
//   "pos_online_01_button1" (button 1), at the world scale of "null_popup_position".
// - Logos: button 0 shows cell 2 under the cursor and 3 elsewhere, button 1 cells 0 and 1; with
//   fixed logos button 0 shows cell 1 and button 1 cell 0 (logo and second logo).
// - Opening: "in_on" on the button under the cursor, "in_off" on the other; opened: the window
//   loops, the buttons stand at their end frame and the message shows; closing: "out_on" /
//   "out_off". Cursor moves play "on" / "off" (refused once answered); decide plays "press" on the
//   button and waits for it (kWaitPress), back closes; both answer once per opening.
// - A button under a click answers decide; hovering a button with the mouse moves the cursor.
// - The message (group, number) of "vosk/text/network/networkpopJapanese.mtx" stands at the cast
//   "sysfont1" of "window_popup_bg" (its anchor 4).
class InternetMenuPopupWithYesOrNo : public PopupController {
public:
    struct Layout {
        const char* buttonLayer;
        const char* buttonCast;
        const char* logoCast;
        const char* secondLogoCast;  // null: none
        const char* panelCast;
        const char* anchors[2];  // button 0's, button 1's
        bool fixedLogos;
    };
    static const Layout kOwnLayout;
    // The wait of a button's press.
    static constexpr uint32_t kWaitPress = PopupController::kMotionOwn + 1;

    InternetMenuPopupWithYesOrNo(TideWalkScenePlayer* player, OutgameTask* owner, const Layout& layout, uint32_t group,
                                 uint32_t number);
    ~InternetMenuPopupWithYesOrNo() override;
    bool KeepsCursor() override { return false; }
    void OnOpen() override;
    void OnOpened() override;
    void OnClose() override;
    void OnClosed() override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    void Update() override;

    // For tests: button i's layer.
    TideWalkLayerHandle Button(int32_t i) const { return i == 0 || i == 1 ? buttons_[i] : TideWalkLayerHandle(); }

protected:
    bool answered() const { return answered_; }
    // The answer of a decide on button `cursor` (0 or 1) or of back (-1): stores it; the popup
    // closes when the press has ended (OnMotionEnd) or at once for back.
    virtual void Answer(int32_t cursor);
    void OnMotionEnd(uint32_t kind) override;
    OutgameTask* owner() const { return owner_; }

private:
    void UpdateButtonLogos(int32_t cursor);
    void Place();
    void PlaceText();
    void Pointer();

    OutgameTask* owner_;
    Layout layout_;
    MessageManager* text_;  // a task under the owner
    TideWalkLayerHandle window_;
    InternetTideWalkExt lists_{1};
    TideWalkLayerHandle buttons_[2];
    uint32_t group_, number_;
    int32_t hovered_ = 0;
    bool answered_ = false;
    bool placing_ = false;
};

// What the member list asks of the room it lists (bound by the waiting room that owns it).
class MemberListLink {
public:
    virtual ~MemberListLink() = default;
    virtual uint32_t GetMemberLimit() = 0;
    // The member's name at place `index` (false: no member there).
    virtual bool GetMemberName(uint32_t index, std::u16string* name) = 0;
    virtual void KickMember(uint32_t slot) = 0;
    virtual void ShowMemberProfile(uint32_t member) = 0;
    virtual bool IsSignInBusy() { return false; }
    // The local player's own place (-1: none): the kick list does not offer it.
    virtual int32_t GetOwnPlace() { return -1; }
};
void SetMemberListLink(MemberListLink* link);
// The members changed: a member list popup shows the names again at its next update.
void RefreshMemberListNames(PopupController* popup);

}  // namespace gumo::menu
