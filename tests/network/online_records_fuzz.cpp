// Feeds arbitrary bytes to the readers of what other players publish: a replay description from
// a leaderboard entry (unpacked, then shown as a station row and a posting row), a profile block
// (a ranking row), a member information (sanitised, then a league stake) and a room record (its
// rules applied). The first byte picks the reader; every result must lie in its ranges.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/store_records.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/league_rules.h"
#include "src/game/online/online_records.h"
#include "src/game/online/room_info.h"

namespace {

using namespace Gumo::Online;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 4;
    ++data;
    --size;
    if (kind == 0) {
        uint8_t packed[gumo::net::kPackedDescriptionBytes] = {};
        std::memcpy(packed, data, std::min(size, sizeof packed));
        uint8_t header[gumo::net::kHeaderImageSize];
        gumo::net::UnpackReplayDescription(packed, header);
        Check(header[7] <= 4 && (header[7] == 0 || header[9] < header[7]) && header[18] <= 11 && header[19] <= 11);
        Check(header[350] == 0 && header[351] == 0);
        OwnerData owner;
        owner.SetFromReplayInfo(header);
        ReplayToukouData row;
        row.SetFromReplayHeader(header);
        for (uint32_t i = 0; i < 4; ++i) Check(row.GetPlayer(i)->GetCharacter() < Gumo::kCharacterCount);
    } else if (kind == 1) {
        uint8_t profile[gumo::net::kProfileBlockSize] = {};
        std::memcpy(profile, data, std::min(size, sizeof profile));
        gumo::store::LeaderboardEntry entry{1, static_cast<int32_t>(size) - 5, static_cast<int32_t>(size * 977) - 9000, 15,
                                            gumo::store::kUgcNone};
        const RankingRow r = gumo::net::MakeRankingRow(entry, profile);
        Check(r.name[17] == 0 && r.hometown < 183 && r.rank >= 1 && r.rank <= 15 && r.character < 24);
        Check(r.score >= 0 && r.score <= 50000 && r.bestClass <= 5 && r.rankStep >= 1 && r.rankStep <= 59);
        RateUserData rate;
        rate.SetFromRankingRow(r, false);
        Check(rate.GetCharacter() >= 0 && rate.GetCharacter() < 24);
    } else if (kind == 2) {
        MemberInfo a{}, b{};
        std::memcpy(&a, data, std::min(size, sizeof a));
        if (size > sizeof a) std::memcpy(&b, data + sizeof a, std::min(size - sizeof a, sizeof b));
        SanitizeMemberInfo(&a);
        SanitizeMemberInfo(&b);
        Check(a.leagueRank >= 1 && a.leagueRank <= 15 && a.rate <= 50000 && a.character < 24 && a.name[17] == 0);
        Check(LeagueMatchStake(a, b) <= 2);
        Check(AffiliationTextId(a.leagueRank) != kMessageNone && DanniTextId(a.rankStep) != kMessageNone);
    } else {
        RoomInfo info{};
        std::memcpy(&info, data, std::min(size, sizeof info));
        SetClubRoomInfo(info);
        ApplyClubRuleToGame();
        const Gumo::Gumo2ModeSetting& g = *Gumo::GetGumo2ModeSetting();
        const Gumo::FeverModeSetting& f = *Gumo::GetFeverModeSetting();
        Check(g.eraseCount >= 2 && g.eraseCount <= 6 && g.winsToTakeSet >= 1 && g.setsToWin >= 1);
        Check(f.winsToTakeSet >= 1 && f.setsToWin >= 1 && f.feverGain <= 2 && f.feverPowerPercent <= 200);
        Check(GetClubRoomInfo().memberLimit >= 2 && GetClubRoomInfo().memberLimit <= 4);
    }
    return 0;
}
