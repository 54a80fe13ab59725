// Fuzz target: any bytes in place of the tournament's resume block are read or refused without
// crashing; a block that is read gives a bracket that can be walked to its end, and writing it
// again gives a block that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "menus/tournament/bracket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gumo::tournament;
    TournamentBracket b;
    if (b.ReadResumeBlock(data, size) != ResumeError::kNone) return 0;
    uint8_t again[kResumeBlockSize];
    b.WriteResumeBlock(again);
    TournamentBracket c;
    if (c.ReadResumeBlock(again, sizeof again) != ResumeError::kNone) std::abort();
    if (std::memcmp(b.records, c.records, sizeof b.records) != 0) std::abort();
    // Walk the rest of the tournament: every match won by position 0.
    for (int guard = 0; guard < 64; ++guard) {
        uint8_t players[2] = {0, 0};
        MatchRecord* x = b.CurrentRecord();
        if (x == nullptr) std::abort();
        if (b.thirdPlaceNow || b.CollectParticipants(x, players) >= 2) {
            const uint8_t rounds[2] = {1, 0}, sets[2] = {1, 0};
            TournamentBracket::StoreResult(x, 0, rounds, sets, rounds);
        } else {
            b.SettleBye(x);
        }
        if (!b.AdvanceToNextMatch()) {
            if (b.ChampionSlot() < 0 || b.ChampionSlot() >= kSlotCount) std::abort();
            return 0;
        }
    }
    std::abort();
}
