/*
 * Keeps one unowned pointer to the bound room services and reads listed rooms through it, checking
 * each record before returning it.
 */
#include "menus/online/room_link.h"

#include "menus/online/room_record.h"

namespace gumo::menu {
namespace room_link {
RoomMenuLink* g_link = nullptr;
}  // namespace room_link

void SetRoomMenuLink(RoomMenuLink* link) { room_link::g_link = link; }
RoomMenuLink* GetRoomMenuLink() { return room_link::g_link; }

bool ReadListedRoom(uint32_t index, Gumo::Online::RoomInfo* out) {
    RoomMenuLink* link = GetRoomMenuLink();
    if (link == nullptr || out == nullptr) return false;
    // Reading into a local first leaves the caller's record untouched when the read fails.
    Gumo::Online::RoomInfo raw{};
    if (!link->ReadListedRoomRaw(index, &raw)) return false;
    *out = raw;
    online::CheckRoomRecord(out);
    return true;
}

}  // namespace gumo::menu
