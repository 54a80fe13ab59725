// Writes the seed corpus of the online records fuzz target: one file per reader (its selector
// byte, then the record as the game writes it).
#include <cstdio>
#include <string>
#include <vector>

#include "network/store_records.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "src/game/online/room_info.h"

namespace {

// The selector byte goes first so that the fuzz target can pick the reader: 0 for a description, 1
// a profile block, 2 members, 3 a room. The record follows byte for byte as it lies in memory. A
// file that cannot be opened is skipped, and the later seeds are still written.
void Put(const std::string& dir, const char* name, uint8_t kind, const void* data, size_t size) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(&kind, 1, 1, f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    // The builders below work from the save records, so the store is set up and both records are
    // reset before the first of them runs.
    Gumo::InitGameSettingStore();
    Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
    Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());

    std::vector<uint8_t> header(gumo::net::kHeaderImageSize, 0);
    // Player entries start at byte 40 and are 64 bytes apart, so 104 is the second player's name;
    // byte 7 holds the matching count of 2.
    header[4] = 23, header[5] = 1, header[6] = 1, header[7] = 2, header[8] = 1, header[18] = 3;
    header[32] = 24, header[34] = 5, header[35] = 6, header[36] = 7, header[37] = 8;
    header[40] = 'A', header[104] = 'B', header[104 + 45] = 3, header[40 + 36] = 5;
    uint8_t packed[gumo::net::kPackedDescriptionBytes];
    gumo::net::PackReplayDescription(header.data(), 0x01A23456, packed);
    Put(dir, "description", 0, packed, sizeof packed);
    // With 4 at byte 5 the same header takes the many-player form, and the zero upload time gives
    // the reader a date to replace.
    header[5] = 4;
    gumo::net::PackReplayDescription(header.data(), 0, packed);
    Put(dir, "description8", 0, packed, sizeof packed);

    uint8_t profile[gumo::net::kProfileBlockSize];
    Gumo::Online::SetRecordHometown(Gumo::GetLeagueRecord(), 120);
    gumo::net::BuildProfileBlock(u"Seed", profile);
    Put(dir, "profile", 1, profile, sizeof profile);

    Gumo::Online::MemberInfo members[2];
    Gumo::Online::MakeOwnMemberInfo(&members[0], u"One");
    // Changed between the two calls so that the members differ in more than their names.
    Gumo::GetLeagueRecord()->rank = 7;
    Gumo::GetLeagueRecord()->rankWins = 9;
    Gumo::Online::MakeOwnMemberInfo(&members[1], u"Two");
    Put(dir, "members", 2, members, sizeof members);

    for (uint8_t rule : {0, 1}) {
        Gumo::Online::ClubRuleItemState states[Gumo::Online::kRuleStates];
        Gumo::Online::ResetClubRuleSettings(rule, true);
        Gumo::Online::InitClubRuleStates(states);
        Gumo::Online::RoomInfo room{};
        Gumo::Online::InitRoomRule(&room, rule, 4);
        Gumo::Online::WriteClubRuleValues(&room, states);
        Put(dir, rule == 0 ? "room_classic" : "room_fever", 3, &room, sizeof room);
    }
    return 0;
}
