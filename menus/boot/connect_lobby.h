// The command-line invitation: "+connect_lobby", one separator character (a blank, "=", ...)
// and the decimal id of a lobby that the store platform started the program for.
//
// Rules:
// - Only the first "+connect_lobby" counts. The id text runs from the character after the
//   separator to the first blank (or the end); leading white space is skipped and the digits end
//   at the first other character.
// - An id is handed over only when it is a whole unsigned 64-bit number above 0: no digits, the
//   number 0 and a number past 2^64 - 1 are refused (a store lobby id is never 0).
#pragma once
#include <cstdint>
#include <string_view>

namespace gumo::boot {

enum class ConnectLobby {
    kNone,      // no keyword, or nothing after it
    kFound,     // *lobbyId holds the id
    kNoId,      // no digits, or the id 0
    kOverflow,  // more than 64 bits
};

ConnectLobby ParseConnectLobby(std::string_view commandLine, uint64_t* lobbyId);

}  // namespace gumo::boot
