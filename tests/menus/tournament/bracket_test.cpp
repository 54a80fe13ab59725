// The tournament bracket: whole tournaments of 2-8 entrants with and without the third-place
// match, played as the tournament screen plays them (the match at the position, a bye when it
// has fewer than two participants, the third-place match when set up), against orders worked out
// by hand; the resume block against bytes written from its layout, its round trip at every match
// of a tournament, and refused blocks; placement, random picks and the CPU-match draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menus/tournament/bracket.h"
#include "src/system/core/random.h"

namespace gumo::tournament {
namespace {

enum class Winner { kLowerSlot, kHigherSlot };

// Places entrant s in slot s (the slot order of the entry screen without cursor moves) and seals.
void Seat(TournamentBracket& b, uint8_t count, bool third) {
    const uint8_t characters[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    b.InitFresh(count, 0, third, characters);
    while (b.placedCount < b.entrantCount) b.PlaceEntrant();
    b.SealLeaves();
}

// Plays the match at the position (or its bye) as the screen does; returns its line.
std::string PlayOne(TournamentBracket& b, Winner policy) {
    uint8_t players[2] = {0, 0};
    MatchRecord* x = b.CurrentRecord();
    uint8_t count = 2;
    std::string name;
    if (b.thirdPlaceNow) {
        players[0] = b.thirdPlace.child[0];
        players[1] = b.thirdPlace.child[1];
        name = "3rd";
    } else {
        count = b.CollectParticipants(x, players);
        name = "R" + std::to_string(b.round) + "M" + std::to_string(b.match);
    }
    if (count < 2) return "bye " + name + " " + std::to_string(b.SettleBye(x));
    const uint8_t w = policy == Winner::kLowerSlot ? (players[0] < players[1] ? 0 : 1) : (players[0] < players[1] ? 1 : 0);
    const uint8_t rounds[2] = {static_cast<uint8_t>(w == 0 ? 2 : 1), static_cast<uint8_t>(w == 1 ? 2 : 1)};
    const uint8_t sets[2] = {static_cast<uint8_t>(w == 0), static_cast<uint8_t>(w == 1)};
    TournamentBracket::StoreResult(x, w, rounds, sets, rounds);
    return name + " " + std::to_string(players[0]) + "v" + std::to_string(players[1]) + " w" +
           std::to_string(players[w]);
}

std::vector<std::string> PlayAll(TournamentBracket& b, Winner policy) {
    std::vector<std::string> lines;
    for (int guard = 0; guard < 32; ++guard) {
        lines.push_back(PlayOne(b, policy));
        if (!b.AdvanceToNextMatch()) break;
    }
    lines.push_back("champion " + std::to_string(b.ChampionSlot()));
    return lines;
}

struct BracketCase {
    uint8_t entrants;
    bool third;
    Winner policy;
    std::vector<std::string> expected;
};

class BracketTable : public ::testing::TestWithParam<BracketCase> {};

TEST_P(BracketTable, PlaysMatchesByesAndThirdPlaceInOrder) {
    const BracketCase& c = GetParam();
    TournamentBracket b;
    Seat(b, c.entrants, c.third);
    EXPECT_EQ(b.finalRound, 3);
    EXPECT_EQ(PlayAll(b, c.policy), c.expected);
}

const BracketCase kCases[] = {
    {2, false, Winner::kLowerSlot, {"R1M0 0v1 w0", "bye R2M0 0", "bye R3M0 0", "champion 0"}},
    {2, true, Winner::kHigherSlot, {"R1M0 0v1 w1", "bye R2M0 1", "bye R3M0 1", "champion 1"}},
    {3, false, Winner::kLowerSlot, {"R1M0 0v1 w0", "bye R1M1 2", "R2M0 0v2 w0", "bye R3M0 0", "champion 0"}},
    // Only one first-round loser: no third-place match.
    {3, true, Winner::kHigherSlot, {"R1M0 0v1 w1", "bye R1M1 2", "R2M0 1v2 w2", "bye R3M0 2", "champion 2"}},
    {4, false, Winner::kHigherSlot, {"R1M0 0v1 w1", "R1M1 2v3 w3", "R2M0 1v3 w3", "bye R3M0 3", "champion 3"}},
    // The first-round losers play for third place before the match that decides the champion.
    {4, true, Winner::kLowerSlot,
     {"R1M0 0v1 w0", "R1M1 2v3 w2", "3rd 1v3 w1", "R2M0 0v2 w0", "bye R3M0 0", "champion 0"}},
    {5, false, Winner::kLowerSlot,
     {"R1M0 0v1 w0", "R1M1 2v3 w2", "bye R1M2 4", "R2M0 0v2 w0", "bye R2M1 4", "R3M0 0v4 w0", "champion 0"}},
    {5, true, Winner::kHigherSlot,
     {"R1M0 0v1 w1", "R1M1 2v3 w3", "bye R1M2 4", "R2M0 1v3 w3", "bye R2M1 4", "R3M0 3v4 w4", "champion 4"}},
    {6, false, Winner::kHigherSlot,
     {"R1M0 0v1 w1", "R1M1 2v3 w3", "R1M2 4v5 w5", "R2M0 1v3 w3", "bye R2M1 5", "R3M0 3v5 w5", "champion 5"}},
    // Only one entrant loses in the round below the finalists: no third-place match.
    {6, true, Winner::kLowerSlot,
     {"R1M0 0v1 w0", "R1M1 2v3 w2", "R1M2 4v5 w4", "R2M0 0v2 w0", "bye R2M1 4", "R3M0 0v4 w0", "champion 0"}},
    {7, false, Winner::kLowerSlot,
     {"R1M0 0v1 w0", "R1M1 2v3 w2", "R1M2 4v5 w4", "bye R1M3 6", "R2M0 0v2 w0", "R2M1 4v6 w4", "R3M0 0v4 w0",
      "champion 0"}},
    {7, true, Winner::kLowerSlot,
     {"R1M0 0v1 w0", "R1M1 2v3 w2", "R1M2 4v5 w4", "bye R1M3 6", "R2M0 0v2 w0", "R2M1 4v6 w4", "3rd 2v6 w2",
      "R3M0 0v4 w0", "champion 0"}},
    {8, false, Winner::kLowerSlot,
     {"R1M0 0v1 w0", "R1M1 2v3 w2", "R1M2 4v5 w4", "R1M3 6v7 w6", "R2M0 0v2 w0", "R2M1 4v6 w4", "R3M0 0v4 w0",
      "champion 0"}},
    // The semi-final losers meet after the last semi-final; the final comes after them.
    {8, true, Winner::kHigherSlot,
     {"R1M0 0v1 w1", "R1M1 2v3 w3", "R1M2 4v5 w5", "R1M3 6v7 w7", "R2M0 1v3 w3", "R2M1 5v7 w7", "3rd 1v5 w5",
      "R3M0 3v7 w7", "champion 7"}},
};
INSTANTIATE_TEST_SUITE_P(Entrants, BracketTable, ::testing::ValuesIn(kCases));

TEST(Bracket, EmptySlotsAndCpuNumbers) {
    const uint8_t characters[8] = {};
    TournamentBracket b;
    b.InitFresh(5, 3, false, characters);
    // People 0 and 1, CPUs 2-4 numbered 1-3; 5-7 no entry.
    const uint8_t cpu[8] = {0, 0, 1, 2, 3, 0, 0, 0};
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(b.entrants[e].cpuNumber, cpu[e]) << e;
        EXPECT_EQ(b.entrants[e].noEntry, e >= 5) << e;
        EXPECT_EQ(b.slots[e].empty, e >= 5) << e;
    }
    // First-round match 3 (slots 6 and 7) is empty, match 2 has one empty child.
    EXPECT_EQ(b.Find(1, 3)->kind, kRecordEmpty);
    EXPECT_EQ(b.Find(1, 2)->emptyChildren, 1);
    EXPECT_EQ(b.Find(2, 1)->kind, kRecordMatch);
    EXPECT_EQ(b.CountRemainingMatches(), 4);  // R1M0, R1M1, R2M0, the final
}

TEST(Bracket, PlacementUndoAndRandomSlots) {
    const uint8_t characters[8] = {};
    TournamentBracket b;
    b.InitFresh(4, 0, false, characters);
    EXPECT_FALSE(b.UndoPlacement());
    b.cursor = 2;
    b.PlaceEntrant();  // entrant 0 in slot 2
    EXPECT_EQ(b.cursor, 0);
    b.PlaceEntrant();  // entrant 1 in slot 0
    EXPECT_EQ(b.cursor, 1);
    EXPECT_TRUE(b.MoveCursor(+1));
    EXPECT_EQ(b.cursor, 3);  // slot 2 is taken
    EXPECT_TRUE(b.MoveCursor(+1));
    EXPECT_EQ(b.cursor, 1);  // wraps past the empty slots 4-7
    EXPECT_TRUE(b.UndoPlacement());
    EXPECT_EQ(b.cursor, 0);  // entrant 1's slot, free again
    EXPECT_FALSE(b.slots[0].placed);

    // A damaged table whose last entrant stands nowhere: the cursor stays on a real slot.
    b.placedCount = 2;
    EXPECT_TRUE(b.UndoPlacement());
    EXPECT_LT(b.cursor, kSlotCount);
    b.PlaceEntrant();
    EXPECT_EQ(b.placedCount, 2);

    // One free slot left: it is returned without a draw.
    b.PlaceEntrant();
    const uint8_t last = b.LowestFreeSlot();
    const uint32_t before = SysRandGetState();
    EXPECT_EQ(b.PickRandomFreeSlot(), last);
    EXPECT_EQ(SysRandGetState(), before);
}

TEST(Bracket, RandomFreeSlotReachesEveryFreeSlot) {
    const uint8_t characters[8] = {};
    TournamentBracket b;
    b.InitFresh(8, 0, false, characters);
    b.cursor = 3;
    b.PlaceEntrant();
    SysRandSetState(12345);
    bool hit[8] = {};
    for (int i = 0; i < 400; ++i) hit[b.PickRandomFreeSlot()] = true;
    for (int s = 0; s < 8; ++s) EXPECT_EQ(hit[s], s != 3) << s;
}

TEST(Bracket, CpuCharacterSkipsTakenAndNeverTheHighestFree) {
    TournamentBracket b;
    const uint8_t characters[8] = {0, 1, 2, 3, 4, 5, 6, 0};
    b.InitFresh(8, 1, false, characters);
    bool drawn[24] = {};
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        SysRandSetState(seed * 2654435761u);
        drawn[b.PickCpuCharacter(7)] = true;
    }
    // SysRand(16) over the free slots 7-23 reaches 7-22.
    for (int c = 0; c < 24; ++c) EXPECT_EQ(drawn[c], c >= 7 && c <= 22) << c;
}

TEST(Bracket, EntrantWeights) {
    EXPECT_EQ(EntrantWeight(10, 0), 6000u);
    EXPECT_EQ(EntrantWeight(0, 0), 6u);
    EXPECT_EQ(EntrantWeight(15, 2), 4000u);  // types above 10 count as 10
    EXPECT_EQ(EntrantWeight(6, 4), 25u);
    // Levels outside 0-4 count as the weakest stored level.
    EXPECT_EQ(EntrantWeight(6, 5), 25u);
    EXPECT_EQ(EntrantWeight(6, 7), 25u);
}

TEST(Bracket, SimulationContinuesFromTheRecordedSetsAndRounds) {
    TournamentBracket b;
    Seat(b, 2, false);
    MatchRecord* x = b.Find(1, 0);
    x->sets[0] = 0;
    x->sets[1] = 1;
    x->rounds[0] = 1;
    x->rounds[1] = 0;
    const uint32_t weights[8] = {0, 6, 0, 0, 0, 0, 0, 0};
    const uint8_t players[2] = {0, 1};
    b.SimulateCpuMatch(x, 2, players, weights, MatchTarget{2, 2});
    // Position 1 takes every round: 1-2 in rounds closes its second set.
    EXPECT_EQ(x->winner, 1);
    EXPECT_EQ(x->sets[0], 0);
    EXPECT_EQ(x->sets[1], 2);
    EXPECT_EQ(x->rounds[0], 1);
    EXPECT_EQ(x->rounds[1], 2);
    EXPECT_EQ(x->shown[0], 0);
    EXPECT_EQ(x->shown[1], 2);

    // Both weights zero: position 0 takes every round; single-set matches show rounds.
    *x = *b.Find(1, 1);
    x->round = 1;
    const uint32_t zero[8] = {};
    b.SimulateCpuMatch(x, 2, players, zero, MatchTarget{3, 1});
    EXPECT_EQ(x->winner, 0);
    EXPECT_EQ(x->shown[0], 3);
    EXPECT_EQ(x->shown[1], 0);
}

TEST(Bracket, SimulationOddsFollowTheWeights) {
    TournamentBracket b;
    Seat(b, 2, false);
    const uint32_t weights[8] = {1, 3, 0, 0, 0, 0, 0, 0};
    const uint8_t players[2] = {0, 1};
    SysRandSetState(777);
    int wins0 = 0;
    for (int i = 0; i < 4000; ++i) {
        MatchRecord x{};
        x.kind = kRecordMatch;
        b.SimulateCpuMatch(&x, 2, players, weights, MatchTarget{1, 1});
        wins0 += x.winner == 0;
    }
    EXPECT_NEAR(wins0 / 4000.0, 0.25, 0.03);
}

// ---- Resume block

// Four entrants in slots 2, 0, 3, 1 (entrants 0-3), one CPU, third place on; first-round match 0
// (slots 0 and 1: entrants 1 and 3) won by position 1 with 2-1; the coming match is first-round
// match 1 (slots 2 and 3: entrants 0 and 2).
std::vector<uint8_t> HandBlock() {
    std::vector<uint8_t> b(kResumeBlockSize, 0);
    const uint8_t characters[8] = {5, 9, 13, 20, 0, 0, 0, 0};
    std::memcpy(&b[0], characters, 8);
    const uint8_t slots[8] = {1, 3, 0, 2, 0, 0, 0, 0};
    std::memcpy(&b[8], slots, 8);
    b[16] = 1;   // round
    b[17] = 1;   // match
    b[18] = 4;   // entrants
    b[19] = 1;   // CPUs
    b[20] = 2;   // R1M1 and R2M0 remain (the final is a bye)
    b[21] = 1;   // third place
    b[26] = 1;   // R1M0 winner position 1
    b[27] = 1;
    b[28] = 2;
    b[50] = 0;   // entrants of the coming match
    b[51] = 2;
    b[52] = kResumeMarker;
    return b;
}

TEST(ResumeBlock, ReadsTheLayoutAndWritesItBack) {
    const std::vector<uint8_t> block = HandBlock();
    TournamentBracket b;
    ASSERT_EQ(b.ReadResumeBlock(block.data(), block.size()), ResumeError::kNone);
    EXPECT_EQ(b.entrantCount, 4);
    EXPECT_EQ(b.entrants[3].cpuNumber, 1);
    EXPECT_EQ(b.entrants[3].character, 20);
    EXPECT_EQ(b.round, 1);
    EXPECT_EQ(b.match, 1);
    EXPECT_TRUE(b.thirdPlaceEnabled);
    EXPECT_EQ(b.matchSlots[0], 2);
    EXPECT_EQ(b.matchSlots[1], 3);
    // The winner of R1M0 is entrant 3 (slot 1).
    EXPECT_EQ(b.ResolveWinnerLeaf(b.Find(1, 0))->index, 1);
    EXPECT_EQ(b.Find(1, 0)->shown[1], 2);
    uint8_t out[kResumeBlockSize];
    b.WriteResumeBlock(out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + kResumeBlockSize), block);
}

TEST(ResumeBlock, RoundTripsAtEveryMatchOfATournament) {
    for (uint8_t count = 2; count <= 8; ++count) {
        TournamentBracket b;
        Seat(b, count, true);
        for (int guard = 0; guard < 32; ++guard) {
            uint8_t players[2] = {0, 0};
            const bool real = b.thirdPlaceNow || b.CollectParticipants(b.CurrentRecord(), players) == 2;
            if (real) {
                if (b.thirdPlaceNow) {
                    players[0] = b.thirdPlace.child[0];
                    players[1] = b.thirdPlace.child[1];
                }
                b.matchSlots[0] = players[0];
                b.matchSlots[1] = players[1];
                uint8_t block[kResumeBlockSize];
                b.WriteResumeBlock(block);
                TournamentBracket r;
                ASSERT_EQ(r.ReadResumeBlock(block, sizeof block), ResumeError::kNone) << int(count);
                EXPECT_EQ(0, std::memcmp(r.records, b.records, sizeof b.records)) << int(count);
                EXPECT_EQ(r.round, b.round);
                EXPECT_EQ(r.match, b.match);
                EXPECT_EQ(r.thirdPlaceNow, b.thirdPlaceNow);
                EXPECT_EQ(r.thirdPlaceDone, b.thirdPlaceDone);
                EXPECT_EQ(r.thirdPlace.winner, b.thirdPlace.winner);
                EXPECT_EQ(r.matchSlots[0], players[0]);
                EXPECT_EQ(r.matchSlots[1], players[1]);
                for (int s = 0; s < 8; ++s) EXPECT_EQ(r.slots[s].entrant, b.slots[s].entrant);
            }
            // Results keep winner and shown scores; rounds and sets are not carried.
            PlayOne(b, Winner::kHigherSlot);
            for (MatchRecord& x : b.records) std::memset(x.rounds, 0, 4);
            std::memset(b.thirdPlace.rounds, 0, 4);
            if (!b.AdvanceToNextMatch()) break;
        }
    }
}

struct BadBlock {
    const char* name;
    int offset;
    uint8_t value;
    ResumeError error;
};

class ResumeRefused : public ::testing::TestWithParam<BadBlock> {};

TEST_P(ResumeRefused, LeavesTheBracketAsItWas) {
    const BadBlock& c = GetParam();
    std::vector<uint8_t> block = HandBlock();
    if (c.offset >= 0) block[static_cast<size_t>(c.offset)] = c.value;
    TournamentBracket b;
    Seat(b, 8, false);
    const TournamentBracket before = b;
    EXPECT_EQ(b.ReadResumeBlock(block.data(), block.size()), c.error) << c.name;
    EXPECT_EQ(0, std::memcmp(b.records, before.records, sizeof b.records));
    EXPECT_EQ(b.entrantCount, 8);
    EXPECT_EQ(b.round, before.round);
}

const BadBlock kBadBlocks[] = {
    {"never written", 52, 0, ResumeError::kNoMarker},
    {"no entrants", 18, 0, ResumeError::kEntrantCount},
    {"one entrant", 18, 1, ResumeError::kEntrantCount},
    {"nine entrants", 18, 9, ResumeError::kEntrantCount},
    {"more CPUs than entrants", 19, 5, ResumeError::kCpuCount},
    {"character 24", 2, 24, ResumeError::kCharacter},
    {"entrant id beyond the count", 9, 4, ResumeError::kSlotEntrant},
    {"entrant in two slots", 9, 1, ResumeError::kSlotEntrant},
    {"round 0", 16, 0, ResumeError::kPosition},
    {"round 4", 16, 4, ResumeError::kPosition},
    {"match 4 of round 1", 17, 4, ResumeError::kPosition},
    {"empty match 3 of round 1", 17, 3, ResumeError::kPosition},
    {"winner position 2", 26, 2, ResumeError::kWinner},
    {"third-place match of one slot against itself", 22, 1, ResumeError::kThirdPlace},
    {"coming match of other entrants", 50, 1, ResumeError::kMatchEntrants},
};
INSTANTIATE_TEST_SUITE_P(Blocks, ResumeRefused, ::testing::ValuesIn(kBadBlocks));

TEST(ResumeBlock, ShortBlockAndPlayedByeOfAnEmptyChild) {
    std::vector<uint8_t> block = HandBlock();
    TournamentBracket b;
    EXPECT_EQ(b.ReadResumeBlock(block.data(), 40), ResumeError::kTooShort);
    EXPECT_EQ(b.ReadResumeBlock(nullptr, 0), ResumeError::kTooShort);
    // Round 2 with a first-round match 1 "won" by its empty side: five entrants, R1M2 is a bye
    // whose winner position 1 points at the empty slot 5.
    block[18] = 5;
    block[19] = 0;
    const uint8_t slots[8] = {0, 1, 2, 3, 4, 0, 0, 0};
    std::memcpy(&block[8], slots, 8);
    block[4] = 7;
    block[16] = 2;
    block[17] = 0;
    block[21] = 0;
    block[26 + 3 * 2] = 1;
    block[50] = 1;
    block[51] = 2;
    block[26] = 1;
    block[29] = 0;
    EXPECT_EQ(b.ReadResumeBlock(block.data(), block.size()), ResumeError::kWinner);
    block[26 + 3 * 2] = 0;
    EXPECT_EQ(b.ReadResumeBlock(block.data(), block.size()), ResumeError::kNone);
}

TEST(ResumeBlock, UnplayedByeWithAStoredWinnerStillFindsTheChampion) {
    // The final of four entrants is a bye; a winner byte pointing at its empty side is harmless
    // once the bye is settled.
    std::vector<uint8_t> block = HandBlock();
    block[26 + 3 * 6] = 1;
    TournamentBracket b;
    ASSERT_EQ(b.ReadResumeBlock(block.data(), block.size()), ResumeError::kNone);
    const std::vector<std::string> rest = PlayAll(b, Winner::kLowerSlot);
    // R1M0 went to slot 1 (entrant 3); slots 2 and 3 play on.
    const std::vector<std::string> expected = {"R1M1 2v3 w2", "3rd 0v3 w0", "R2M0 1v2 w1", "bye R3M0 1",
                                               "champion 1"};
    EXPECT_EQ(rest, expected);
}

}  // namespace
}  // namespace gumo::tournament
