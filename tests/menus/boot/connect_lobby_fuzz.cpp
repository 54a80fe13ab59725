// Fuzz target: the command-line invitation reader takes any command line without crashing and
// never hands over lobby id 0.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "menus/boot/connect_lobby.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t id = 0;
    const auto result = gumo::boot::ParseConnectLobby(std::string_view(reinterpret_cast<const char*>(data), size), &id);
    if (result == gumo::boot::ConnectLobby::kFound && id == 0) std::abort();
    if (result != gumo::boot::ConnectLobby::kFound && id != 0) std::abort();
    return 0;
}
