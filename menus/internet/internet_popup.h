// The online menus' popups that other screens create by id (CreateInternetPopup). So far the
// check popup (a message and an OK button) over "menu/window01_popup.narc" is built: the main
// menu's first-visit notice (id 46).
//
// Rules:
// - Ids map to a popup kind and a message key, keys to a message (group, number) of the table
//   "vosk/text/network/networkpopJapanese.mtx" (InternetPopupKind, InternetPopupMessage).
// - A check popup answers once per opening: decide presses OK and closes when "press" has ended;
//   back closes at once. It gives no result (the owner only learns that it closed).
// - Kinds not built yet, unknown ids and ids 10 and 47 give no popup (null, logged).
// - Main thread only; popups run inside their owner's update.
#pragma once
#include <cstdint>
#include <memory>

namespace gumo::menu {

class CommonInput;
class CommonPopupOwnerMenuTask;
class PopupController;

struct InternetPopupKind {
    uint32_t kind;  // 0: none
    uint32_t key;
};
// The kind and message key of a popup id (0..46); kind 0 for others and for id 10.
InternetPopupKind GetInternetPopupKind(uint32_t id);
// The message of a key; false (outputs untouched) for keys without one.
bool GetInternetPopupMessage(uint32_t key, uint32_t* group, uint32_t* number);

std::unique_ptr<PopupController> CreateInternetPopup(uint32_t id, CommonPopupOwnerMenuTask* owner);

}  // namespace gumo::menu
