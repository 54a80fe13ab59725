/*
 * Finds the keyword, cuts out the id text after it and turns the digits into a number, writing
 * *lobbyId on kFound alone.
 */
#include "menus/boot/connect_lobby.h"

namespace gumo::boot {
namespace {
constexpr std::string_view kKeyword = "+connect_lobby";
constexpr uint64_t kMax = UINT64_MAX;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

ConnectLobby ParseConnectLobby(std::string_view line, uint64_t* lobbyId) {
    const size_t at = line.find(kKeyword);
    if (at == std::string_view::npos) return ConnectLobby::kNone;
    const size_t start = at + kKeyword.size() + 1;  // the keyword and one separator
    // The bare keyword puts start one past the end, where substr would throw; start equal to the
    // size gives an empty id and kNoId.
    if (start > line.size()) return ConnectLobby::kNone;
    std::string_view id = line.substr(start);
    id = id.substr(0, id.find(' '));
    size_t i = 0;
    while (i < id.size() && IsSpace(id[i])) ++i;
    uint64_t value = 0;
    bool digits = false;
    for (; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i) {
        const uint64_t d = static_cast<uint64_t>(id[i] - '0');
        // Tested before multiplying, so value never wraps: after 1844674407370955161 a 5 still
        // fits (2^64 - 1), a 6 returns kOverflow.
        if (value > (kMax - d) / 10) return ConnectLobby::kOverflow;
        value = value * 10 + d;
        digits = true;
    }
    if (!digits || value == 0) return ConnectLobby::kNoId;
    *lobbyId = value;
    return ConnectLobby::kFound;
}

}  // namespace gumo::boot
