// The command-line invitation: cases worked out by hand from the reading rules.
#include <gtest/gtest.h>

#include <string>

#include "menus/boot/connect_lobby.h"

namespace gumo::boot {
namespace {

struct Case {
    const char* line;
    ConnectLobby result;
    uint64_t id;  // when found
};

TEST(ConnectLobby, ReadsTheIdAfterTheKeywordAndOneSeparator) {
    const Case cases[] = {
        {"", ConnectLobby::kNone, 0},
        {"/name tester", ConnectLobby::kNone, 0},
        // a 17-digit id between blanks, further options after it
        {"/name a +connect_lobby 10954235467883417 /addr x", ConnectLobby::kFound, 10954235467883417ull},
        // the one character after the keyword is skipped whatever it is
        {"+connect_lobby=42", ConnectLobby::kFound, 42},
        {"+connect_lobbyX7", ConnectLobby::kFound, 7},
        // digits stop at the first other character
        {"+connect_lobby 123abc", ConnectLobby::kFound, 123},
        // only the first keyword counts
        {"+connect_lobby 5 +connect_lobby 6", ConnectLobby::kFound, 5},
        // the keyword at the very end: no id text
        {"/name a +connect_lobby", ConnectLobby::kNone, 0},
        // keyword and one more character: an empty id, refused (a lobby id is never 0)
        {"+connect_lobby ", ConnectLobby::kNoId, 0},
        {"+connect_lobby x", ConnectLobby::kNoId, 0},
        {"+connect_lobby 0", ConnectLobby::kNoId, 0},
        {"+connect_lobby  17", ConnectLobby::kNoId, 0},  // a second blank ends the id text at once
        // 2^64 - 1 fits; one more does not
        {"+connect_lobby 18446744073709551615", ConnectLobby::kFound, 18446744073709551615ull},
        {"+connect_lobby 18446744073709551616", ConnectLobby::kOverflow, 0},
        {"+connect_lobby 99999999999999999999999", ConnectLobby::kOverflow, 0},
    };
    for (const Case& c : cases) {
        uint64_t id = 0;
        EXPECT_EQ(ParseConnectLobby(c.line, &id), c.result) << c.line;
        if (c.result == ConnectLobby::kFound) { EXPECT_EQ(id, c.id) << c.line; }
    }
}

}  // namespace
}  // namespace gumo::boot
