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

namespace gumo::menu {

class CommonInput;
class CommonPopupOwnerMenuTask;
class PopupController;

struct InternetPopupKind {
    uint32_t kind;  // 0: none
    uint32_t key;
};
// The kind and message key of a popup id (0..47); kind 0 for others and for id 10.
InternetPopupKind GetInternetPopupKind(uint32_t id);
// The message of a key; false (outputs untouched) for keys without one.
bool GetInternetPopupMessage(uint32_t key, uint32_t* group, uint32_t* number);

std::unique_ptr<PopupController> CreateInternetPopup(uint32_t id, CommonPopupOwnerMenuTask* owner);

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
