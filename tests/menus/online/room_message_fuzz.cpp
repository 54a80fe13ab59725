// Fuzz target: a room message from another member is read only at its exact size, and what is read
// always has one kind; a greeting id made of any bytes names one of the greeting picture files.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menus/online/standby_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gumo::menu::online;
    RoomMessage m;
    const bool read = ReadRoomMessage(data, size, &m);
    if (read != (size == kRoomMessageSize)) std::abort();
    if (read) {
        const LeagueMessageKind kind = LeagueMessageKindOf(m);
        if (kind == LeagueMessageKind::kNone && (m.b != 0 || m.mark != 0 || m.topMark != 0 || m.startAck != 0 || m.count != 0))
            std::abort();
        uint8_t again[kRoomMessageSize];
        WriteRoomMessage(m, again);
        RoomMessage back;
        if (!ReadRoomMessage(again, kRoomMessageSize, &back) || back.a != m.a || back.b != m.b || back.count != m.count)
            std::abort();
    }
    uint32_t id = 0;
    std::memcpy(&id, data, size < 4 ? size : 4);
    const std::string path = GreetingTable().GetPicturePath(id);
    if (path.rfind("internet/greeting/pack_def/greeting_", 0) != 0) std::abort();
    return 0;
}
