// Feeds arbitrary bytes to the reader of a member profile message (the 68-byte answer a member
// sends about itself): the result is in this machine's byte order and within its ranges, and a
// league stake against it is one of the three stakes.
#include <cstddef>
#include <cstdint>

#include "network/matching_inet.h"
#include "src/game/online/league_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gumo::Online::MemberInfo info{};
    if (!gumo::net::ReadMemberProfile(data, size, &info)) {
        if (size == Gumo::Online::kMemberProfileSize) __builtin_trap();
        return 0;
    }
    if (info.name[17] != 0 || info.character >= 24 || info.leagueRank < 1 || info.leagueRank > 15) __builtin_trap();
    if (info.rate > 50000 || info.bestClass > 5 || info.master > 1 || info.iconCharacter >= 156) __builtin_trap();
    if (info.hometown != 0 && info.otherHometown != 0) __builtin_trap();
    Gumo::Online::MemberInfo own{};
    Gumo::Online::SanitizeMemberInfo(&own);
    if (Gumo::Online::LeagueMatchStake(info, own) > 2 || Gumo::Online::LeagueMatchStake(own, info) > 2) __builtin_trap();
    return 0;
}
