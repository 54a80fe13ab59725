/*
 * Runs a knockout tournament for up to eight entrants: a tree of records, the cursor that places
 * entrants, the walk from match to match, simulated results and the resume block. InitFresh builds
 * the tree, PlaceEntrant fills the slots, and SealLeaves must then tie slots to entrants before a
 * winner can be resolved. The pair round and match marks the current match and whatever lies
 * before it counts as played, so a result has to be stored before AdvanceToNextMatch moves on. The
 * third-place match lives outside the tree, and drawing goes through an optional display.
 */
#include "menus/tournament/bracket.h"

#include <cstring>

#include "src/system/core/random.h"

namespace gumo::tournament {
namespace {

// Indexed by CPU type. EntrantWeight multiplies the entry by the handicap factor: type 7 at level
// 2 weighs 50 x 4 = 200, and the largest weight is 1000 x 6 = 6000.
constexpr uint32_t kCpuTypeWeights[11] = {1, 2, 4, 6, 8, 10, 25, 50, 100, 500, 1000};
// By handicap level 0-4 (2 is normal).
constexpr uint32_t kHandicapFactors[5] = {6, 5, 4, 2, 1};
// A walk down the tree never takes more steps than the tree has rounds; the guard keeps a
// damaged tree from looping.
constexpr int kWalkLimit = 8;

// Resume block offsets.
enum : std::size_t {
    kOffCharacters = 0,
    kOffSlots = 8,
    kOffRound = 16,
    kOffMatch = 17,
    kOffEntrants = 18,
    kOffCpus = 19,
    // ReadResumeBlock does not look at this byte; the count follows from the tree and the current
    // position.
    kOffRemaining = 20,
    kOffThirdEnabled = 21,
    kOffThirdNow = 22,
    kOffThirdDone = 23,
    kOffThirdSlots = 24,
    // Seven entries of three bytes (winner, then the shown score of each side) in the order of
    // ResultEntryPosition, ending at 26 + 3 x 7 = 47.
    kOffResults = 26,
    kOffThirdWinner = 47,
    kOffThirdShown = 48,
    kOffMatchEntrants = 50,
    kOffMarker = 52,
};

// The record of entry n of the result table: matches 0-3 of round 1, 0-1 of round 2, the final.
void ResultEntryPosition(int n, uint8_t* round, uint8_t* index) {
    if (n < 4) {
        *round = 1;
        *index = static_cast<uint8_t>(n);
    } else if (n < 6) {
        *round = 2;
        *index = static_cast<uint8_t>(n - 4);
    } else {
        *round = 3;
        *index = 0;
    }
}

// Two weights from EntrantWeight add up to at most 12000 and take the short way. A larger sum
// would not fit SysRand's 16-bit argument, so two draws are joined. The caller must keep a sum of
// 0 out.
uint32_t DrawBelow(uint32_t sum) {
    if (sum <= 0xFFFF) return SysRand(static_cast<uint16_t>(sum));
    const uint32_t wide = (SysRand(0) << 16) | SysRand(0);
    return wide % sum;
}

}  // namespace

// One flat numbering for the display: 0-7 are the slots, 8-11 round 1, 12-13 round 2, and 14 the
// final. Round 2 index 1 is 13. Larger results are held at the last position.
uint8_t BracketPosition(uint8_t round, uint8_t index) {
    uint32_t p = index;
    if (round == 1) p = 8u + index;
    else if (round == 2) p = 12u + index;
    else if (round >= 3) p = 14u + index;
    return static_cast<uint8_t>(p < kPositionCount ? p : kPositionCount - 1);
}

uint32_t EntrantWeight(uint32_t cpuType, uint32_t handicapLevel) {
    const uint32_t type = cpuType > 10 ? 10 : cpuType;
    const uint32_t level = handicapLevel > 4 ? 4 : handicapLevel;
    return kCpuTypeWeights[type] * kHandicapFactors[level];
}

const char* ResumeErrorName(ResumeError error) {
    switch (error) {
        case ResumeError::kNone: return "none";
        case ResumeError::kTooShort: return "block too short";
        case ResumeError::kNoMarker: return "no tournament stored";
        case ResumeError::kEntrantCount: return "entrant count";
        case ResumeError::kCpuCount: return "CPU count";
        case ResumeError::kCharacter: return "character";
        case ResumeError::kSlotEntrant: return "slot entrant";
        case ResumeError::kPosition: return "round or match index";
        case ResumeError::kWinner: return "match winner";
        case ResumeError::kThirdPlace: return "third-place match";
        case ResumeError::kMatchEntrants: return "entrants of the match";
    }
    return "?";
}

TournamentBracket::TournamentBracket() = default;

void TournamentBracket::FillEntrantTable() {
    for (int e = 0; e < kMaxEntrants; ++e) {
        const bool entered = e < entrantCount;
        const bool cpu = entered && e >= entrantCount - cpuCount;
        // CPUs are the last entrants and are numbered from 1; 0 marks a person. With 6 entrants
        // and 2 CPUs, entrant 4 gets 2 + 1 + 4 - 6 = 1 and entrant 5 gets 2.
        entrants[e].cpuNumber = cpu ? static_cast<uint8_t>(cpuCount + 1 + e - entrantCount) : 0;
        entrants[e].noEntry = !entered;
    }
}

// Counts are clamped first because the entrant table, the slots and the tree are all derived from
// them. A null character list gives everyone character 0.
void TournamentBracket::InitFresh(uint8_t count, uint8_t cpus, bool third, const uint8_t characters[kMaxEntrants]) {
    entrantCount = count < 2 ? 2 : count > kMaxEntrants ? kMaxEntrants : count;
    cpuCount = cpus > entrantCount ? entrantCount : cpus;
    thirdPlaceEnabled = third;
    thirdPlaceNow = thirdPlaceDone = false;
    thirdPlace = MatchRecord{};
    for (int e = 0; e < kMaxEntrants; ++e) {
        const uint8_t c = characters != nullptr ? characters[e] : 0;
        entrants[e].character = c < kCharacterSlots ? c : 0;
    }
    round = 1;
    match = 0;
    cursor = 0;
    placedCount = 0;
    matchCount = 0;
    matchSlots[0] = matchSlots[1] = 0;
    FillEntrantTable();
    for (int s = 0; s < kSlotCount; ++s) slots[s] = TournamentSlot{0, false, s >= entrantCount};
    BuildBracket();
}

MatchRecord* TournamentBracket::FreeRecord() {
    for (MatchRecord& r : records)
        if (r.kind == kRecordFree) return &r;
    return nullptr;
}

// Links are bare indexes: child counts in the round below and parent in the round above, so a
// lookup needs the record's own round too.
void TournamentBracket::MakeMatch(MatchRecord* m, uint8_t r, uint8_t index, MatchRecord* const kids[2]) {
    *m = MatchRecord{};
    m->kind = kRecordMatch;
    m->round = r;
    m->index = index;
    m->children = kPlayersPerMatch;
    for (int c = 0; c < kPlayersPerMatch; ++c) {
        if (kids[c]->kind == kRecordEmpty) m->emptyChildren++;
        m->child[c] = kids[c]->index;
        kids[c]->parent = index;
    }
    // With one empty side the record stays a match and is a bye; with both sides empty it is empty
    // itself, which passes the gap up to the next round.
    if (m->emptyChildren == m->children) m->kind = kRecordEmpty;
}

// The tree has the same shape for any entrant count, with unused places marked empty instead of
// left out. With 5 entrants, match 2 of round 1 is a bye and match 3 is empty. Rebuilding wipes
// results and sealed leaves.
void TournamentBracket::BuildBracket() {
    for (MatchRecord& r : records) r = MatchRecord{};
    for (int s = 0; s < kSlotCount; ++s) {
        records[s].round = 0;
        records[s].index = static_cast<uint8_t>(s);
        records[s].kind = s < entrantCount ? kRecordLeaf : kRecordEmpty;
    }
    uint8_t made = 0;
    for (int k = 0; k < kSlotCount; k += kPlayersPerMatch) {
        MatchRecord* kids[2] = {Find(0, static_cast<uint8_t>(k)), Find(0, static_cast<uint8_t>(k + 1))};
        if (kids[0] == nullptr || kids[1] == nullptr) break;
        MatchRecord* m = FreeRecord();
        if (m == nullptr) break;
        MakeMatch(m, 1, made, kids);
        ++made;
    }
    finalRound = made < 2 ? 1 : BuildLaterRounds(1);
}

// Pairs the records of round r until a round yields a single match, and returns that round's
// number. Four matches in round 1 give two in round 2 and one in round 3, so the result is 3.
uint8_t TournamentBracket::BuildLaterRounds(uint8_t firstRound) {
    for (uint8_t r = firstRound; r < kWalkLimit; ++r) {
        uint8_t made = 0;
        for (int k = 0; k < kSlotCount; k += 2) {
            MatchRecord* kids[2] = {Find(r, static_cast<uint8_t>(k)), Find(r, static_cast<uint8_t>(k + 1))};
            if (kids[0] == nullptr || kids[1] == nullptr) continue;
            MatchRecord* m = FreeRecord();
            if (m == nullptr) break;
            MakeMatch(m, static_cast<uint8_t>(r + 1), made, kids);
            ++made;
        }
        if (made < 2) return static_cast<uint8_t>(r + 1);
    }
    return kWalkLimit;
}

// Call after the entrants are placed and after BuildBracket. From here on a leaf's index is its
// slot and child[0] its entrant number; ResolveWinnerLeaf accepts no other kind of leaf.
void TournamentBracket::SealLeaves() {
    for (int s = 0; s < kSlotCount; ++s) {
        MatchRecord* leaf = Find(0, static_cast<uint8_t>(s));
        if (leaf == nullptr) continue;
        if (s < entrantCount && slots[s].placed) {
            leaf->kind = kRecordSealedLeaf;
            leaf->child[0] = slots[s].entrant;
        } else {
            leaf->kind = kRecordEmpty;
        }
    }
}

// Round and index together identify a record. Empty records are found too, while a round past the
// final gives null, which is what ends the walks up the tree.
MatchRecord* TournamentBracket::Find(uint8_t r, uint8_t index) {
    for (MatchRecord& x : records)
        if (x.kind != kRecordFree && x.round == r && x.index == index) return &x;
    return nullptr;
}

const MatchRecord* TournamentBracket::Find(uint8_t r, uint8_t index) const {
    return const_cast<TournamentBracket*>(this)->Find(r, index);
}

// Depends on position alone and not on a stored winner. Leaves have round 0, so they count as
// played from the start.
bool TournamentBracket::IsPlayed(const MatchRecord& r) const {
    return r.round < round || (r.round == round && r.index < match);
}

// Follows the winning side down to a slot. If the final's winner is side 1, round 2 match 1 comes
// next; with side 0 there it goes to round 1 match 2, and side 1 of that is slot 5. An undecided
// match on the way gives null.
const MatchRecord* TournamentBracket::ResolveWinnerLeaf(const MatchRecord* x) const {
    for (int step = 0; x != nullptr && step < kWalkLimit; ++step) {
        if (x->kind == kRecordSealedLeaf) return x;
        if (x->round == 0 || x->winner > 1) return nullptr;
        x = Find(static_cast<uint8_t>(x->round - 1), x->child[x->winner]);
    }
    return nullptr;
}

// Writes slot numbers, not entrant numbers, and puts each one at its own side. With a count of 1
// the player may be in out[1] and the other element is left as it was, so callers preset the
// array.
uint8_t TournamentBracket::CollectParticipants(const MatchRecord* x, uint8_t out[2]) const {
    if (x == nullptr || x->round == 0) return 0;
    uint8_t count = 0;
    for (int c = 0; c < kPlayersPerMatch; ++c) {
        const MatchRecord* kid = Find(static_cast<uint8_t>(x->round - 1), x->child[c]);
        if (kid == nullptr) continue;
        if (kid->kind != kRecordSealedLeaf) {
            if (kid->round == 0 || kid->winner > 1) continue;
            kid = ResolveWinnerLeaf(Find(static_cast<uint8_t>(kid->round - 1), kid->child[kid->winner]));
        }
        if (kid != nullptr && kid->kind == kRecordSealedLeaf) {
            out[c] = kid->index;
            ++count;
        }
    }
    return count;
}

// Stores the first side that has a resolved player as the winner and returns that player's slot.
// If both sides had one, side 0 would win, so it is meant for byes alone. On -1 the record is
// unchanged.
int TournamentBracket::SettleBye(MatchRecord* x) const {
    if (x == nullptr || x->round == 0) return -1;
    for (uint8_t c = 0; c < kPlayersPerMatch; ++c) {
        const MatchRecord* kid = Find(static_cast<uint8_t>(x->round - 1), x->child[c]);
        if (kid == nullptr) continue;
        if (kid->kind != kRecordSealedLeaf) {
            if (kid->round == 0 || kid->winner > 1) continue;
            kid = ResolveWinnerLeaf(Find(static_cast<uint8_t>(kid->round - 1), kid->child[kid->winner]));
        }
        if (kid != nullptr && kid->kind == kRecordSealedLeaf) {
            x->winner = c;
            return kid->index;
        }
    }
    return -1;
}

// Climbs from the slot's leaf for as long as the parent is played and was won by this branch. The
// result is the last record the entrant won, or the leaf itself.
const MatchRecord* TournamentBracket::FindFurthestRecord(uint8_t slot) const {
    const MatchRecord* cur = Find(0, slot);
    for (int step = 0; cur != nullptr && step < kWalkLimit; ++step) {
        const MatchRecord* parent = Find(static_cast<uint8_t>(cur->round + 1), cur->parent);
        if (parent == nullptr || !IsPlayed(*parent) || parent->winner > 1) break;
        // A different record on the parent's winning side means this branch lost there.
        if (Find(cur->round, parent->child[parent->winner]) != cur) break;
        cur = parent;
    }
    return cur;
}

// Lists the slots that won their record in round r but have not won the next one, either because
// they lost it or because it is still to come. AdvanceToNextMatch relies on both meanings.
uint8_t TournamentBracket::CollectRoundSurvivors(uint8_t r, uint8_t out[8]) const {
    std::memset(out, 0, 8);
    uint8_t count = 0;
    for (const MatchRecord& x : records) {
        if (x.kind == kRecordFree || x.round != r || !IsPlayed(x)) continue;
        const MatchRecord* parent = Find(static_cast<uint8_t>(r + 1), x.parent);
        // This winner also won the next round, so it belongs to a later round's list.
        if (parent != nullptr && IsPlayed(*parent) && parent->winner <= 1 &&
            Find(r, parent->child[parent->winner]) == &x)
            continue;
        if (count >= 8) break;
        if (x.kind == kRecordSealedLeaf) {
            out[count++] = x.index;
        } else if (x.kind == kRecordMatch && x.round > 0 && x.winner <= 1) {
            const MatchRecord* leaf = ResolveWinnerLeaf(Find(static_cast<uint8_t>(r - 1), x.child[x.winner]));
            if (leaf != nullptr) out[count++] = leaf->index;
        }
    }
    return count;
}

uint8_t TournamentBracket::CountRemainingMatches() const {
    uint8_t n = 0;
    // The current match is included. Byes are not, since one side is empty, and neither is the
    // third-place match, which is not in records.
    for (const MatchRecord& x : records)
        if (x.kind == kRecordMatch && !IsPlayed(x) && x.children - x.emptyChildren >= 2) ++n;
    return n;
}

bool TournamentBracket::IsSlotFree(uint8_t slot) const {
    return slot < kSlotCount && !slots[slot].placed && !slots[slot].empty;
}

uint8_t TournamentBracket::LowestFreeSlot() const {
    // A result of kSlotCount means no slot is free, so callers must test it before indexing.
    for (uint8_t s = 0; s < kSlotCount; ++s)
        if (IsSlotFree(s)) return s;
    return kSlotCount;
}

bool TournamentBracket::MoveCursor(int direction) {
    uint8_t s = cursor < kSlotCount ? cursor : 0;
    for (int step = 0; step < kSlotCount; ++step) {
        // Adding kSlotCount keeps the sum from going negative: with eight slots, -1 from slot 0
        // gives 7. The last step returns to the starting slot, so a lone free slot still succeeds.
        s = static_cast<uint8_t>((s + kSlotCount + direction) % kSlotCount);
        if (IsSlotFree(s)) {
            cursor = s;
            return true;
        }
    }
    return false;
}

void TournamentBracket::PlaceEntrant() {
    // The cursor may stand on a slot that has been filled meanwhile; the entrant then goes to the
    // lowest free one.
    if (!IsSlotFree(cursor)) cursor = LowestFreeSlot();
    if (cursor >= kSlotCount || placedCount >= kMaxEntrants) return;
    // Entrants are placed in number order, so placedCount is also the number of the next one.
    // UndoPlacement depends on this.
    const uint8_t e = placedCount;
    slots[cursor].entrant = e;
    slots[cursor].placed = true;
    if (display_ != nullptr) {
        display_->SetIcon(cursor, e, entrants[e].cpuNumber, entrants[e].character);
        display_->ShowIcon(cursor, true);
        display_->SetMark(cursor, e, entrants[e].cpuNumber, entrants[e].character);
        display_->ShowMark(cursor, true);
    }
    ++placedCount;
    if (placedCount < entrantCount) cursor = LowestFreeSlot();
}

bool TournamentBracket::UndoPlacement() {
    if (placedCount == 0) return false;
    // Lowered first, so that it now names the entrant placed last, whose slot is searched for
    // below.
    --placedCount;
    for (uint8_t s = 0; s < kSlotCount; ++s) {
        if (slots[s].placed && !slots[s].empty && slots[s].entrant == placedCount) {
            slots[s].placed = false;
            cursor = s;
            if (display_ != nullptr) display_->ShowIcon(s, false);
            return true;
        }
    }
    // No slot holds the last entrant: the cursor goes to a free slot rather than past the table.
    cursor = LowestFreeSlot();
    if (cursor >= kSlotCount) cursor = 0;
    return true;
}

// Chooses without placing. A result of 0 also stands for no free slot, so the caller has to check
// placedCount against entrantCount itself.
uint8_t TournamentBracket::PickRandomFreeSlot() const {
    if (placedCount >= entrantCount) return 0;
    uint8_t s = LowestFreeSlot();
    if (s >= kSlotCount) return 0;
    // Slots from entrantCount on are marked empty, so entrants left to place and free slots are
    // equal in number.
    const uint8_t f = static_cast<uint8_t>(entrantCount - placedCount);
    if (f < 2) return s;
    uint32_t r = SysRand(f);
    // Every pass moves to the next free slot, wrapping at the end. With 1, 4 and 6 free and r = 2,
    // the choice goes from 1 to 4 to 6.
    while (r-- > 0) {
        for (int step = 0; step < kSlotCount; ++step) {
            s = static_cast<uint8_t>((s + 1) % kSlotCount);
            if (IsSlotFree(s)) break;
        }
    }
    return s;
}

// Characters of entrants 0 to e - 1 must already be set. Used characters do not consume a step:
// with 0 and 2 taken and r = 1, character 1 lowers r to 0 and character 3 is returned.
uint8_t TournamentBracket::PickCpuCharacter(uint8_t e) const {
    if (e > kMaxEntrants) e = kMaxEntrants;
    uint32_t r = SysRand(static_cast<uint16_t>(23 - e));
    for (uint8_t c = 0; c < kCharacterSlots; ++c) {
        bool used = false;
        for (uint8_t i = 0; i < e; ++i) used = used || entrants[i].character == c;
        if (used) continue;
        if (r == 0) return c;
        --r;
    }
    return 0;
}

bool TournamentBracket::AdvanceToNextMatch() {
    // Round and match already point at the deciding match, which was held back for this one, so
    // they must not move here.
    if (thirdPlaceNow) {
        thirdPlaceNow = false;
        thirdPlaceDone = true;
        return true;
    }
    for (int step = 0; step < 4 * kRecordCount; ++step) {
        ++match;
        // The round is exhausted, so the walk goes on with match 0 of the next one.
        if (Find(round, match) == nullptr) {
            ++round;
            match = 0;
            // Round now stands one past the final, which makes IsPlayed true for the final as
            // well.
            if (Find(round, 0) == nullptr) return false;
        }
        const MatchRecord* x = Find(round, match);
        // Empty matches are passed over. A bye still stops the walk, and its winner has to be
        // settled before the next call.
        if (x != nullptr && x->kind != kRecordEmpty) break;
    }
    // One two-sided match left means that the deciding match is next or only byes come before it.
    if (thirdPlaceEnabled && !thirdPlaceDone && CountRemainingMatches() == 1) {
        uint8_t finalists[8];
        uint8_t losers[8];
        // The search goes down from the final because the deciding match can lie lower: with 4
        // entrants it is in round 2, so the finalists come from round 1 and the losers from round
        // 0.
        int r = finalRound;
        uint8_t n1 = 0;
        for (; r >= 1; --r) {
            n1 = CollectRoundSurvivors(static_cast<uint8_t>(r), finalists);
            if (n1 != 0) break;
        }
        uint8_t n2 = 0;
        for (--r; r >= 0; --r) {
            n2 = CollectRoundSurvivors(static_cast<uint8_t>(r), losers);
            if (n2 != 0) break;
        }
        // With 5 entrants one semifinal is a bye, so there is a single loser and no third-place
        // match.
        if (n1 == 2 && n2 == 2) {
            thirdPlace = MatchRecord{};
            // These are slot numbers, unlike the record indexes that child holds in the tree.
            thirdPlace.child[0] = losers[0];
            thirdPlace.child[1] = losers[1];
            thirdPlace.children = 2;
            thirdPlaceNow = true;
        }
    }
    return true;
}

int TournamentBracket::ChampionSlot() const {
    // Gives -1 until the final has a winner and the leaves are sealed.
    const MatchRecord* leaf = ResolveWinnerLeaf(Find(finalRound, 0));
    return leaf != nullptr ? leaf->index : -1;
}

void TournamentBracket::StoreResult(MatchRecord* x, uint8_t winner, const uint8_t rounds[2], const uint8_t sets[2],
                                    const uint8_t shown[2]) {
    // CurrentRecord can return null, and such a result is dropped.
    if (x == nullptr) return;
    x->winner = winner;
    for (int i = 0; i < 2; ++i) {
        x->rounds[i] = rounds[i];
        x->sets[i] = sets[i];
        x->shown[i] = shown[i];
    }
}

// Plays the match round by round with weighted draws and stores the outcome in x. Weights are
// looked up by entrant number, which is reached through the slot. A missing side or a null weight
// table counts as weight 0.
void TournamentBracket::SimulateCpuMatch(MatchRecord* x, uint8_t count, const uint8_t matchSlotsIn[2],
                                         const uint32_t weights[kMaxEntrants], MatchTarget target) const {
    if (x == nullptr) return;
    uint32_t w[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (i >= count || matchSlotsIn[i] >= kSlotCount) continue;
        const uint8_t e = slots[matchSlotsIn[i]].entrant;
        w[i] = e < kMaxEntrants && weights != nullptr ? weights[e] : 0;
    }
    const uint32_t points = target.points < 1 ? 1 : target.points;
    const uint32_t setsToWin = target.sets < 1 ? 1 : target.sets;
    // Play resumes from the score already in the record, so a match that was partly played keeps
    // its rounds and sets.
    uint32_t sets[2] = {x->sets[0], x->sets[1]};
    uint32_t pts[2] = {x->rounds[0], x->rounds[1]};
    // Each pass takes one round or closes one set; 255 of each is the most a record can hold.
    for (int guard = 0; guard < 4 * 256 * 256; ++guard) {
        if (sets[0] >= setsToWin || sets[1] >= setsToWin) break;
        int taker = pts[0] >= points ? 0 : pts[1] >= points ? 1 : -1;
        if (taker >= 0) {
            // Leaving before the points are cleared keeps the last set's score in the record.
            if (++sets[taker] >= setsToWin) break;
            pts[0] = pts[1] = 0;
            continue;
        }
        const uint32_t sum = w[0] + w[1];
        // Proportional odds: a side of weight 0 never takes a round from a side that has any.
        taker = sum == 0 ? 0 : DrawBelow(sum) < w[0] ? 0 : 1;
        ++pts[taker];
    }
    uint8_t winner = kNoWinner;
    for (int i = 0; i < 2 && winner == kNoWinner; ++i)
        if (sets[i] >= setsToWin) winner = static_cast<uint8_t>(i);
    const auto cut = [](uint32_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); };
    const uint8_t r8[2] = {cut(pts[0]), cut(pts[1])};
    const uint8_t s8[2] = {cut(sets[0]), cut(sets[1])};
    // When more than one set is needed the sets won are shown, otherwise the rounds.
    const uint8_t shown[2] = {setsToWin >= 2 ? s8[0] : r8[0], setsToWin >= 2 ? s8[1] : r8[1]};
    StoreResult(x, winner, r8, s8, shown);
}

// The third-place match is not in records, so Find and the tree walks do not see it. While it is
// on, it stands in front of the deciding match.
MatchRecord* TournamentBracket::CurrentRecord() { return thirdPlaceNow ? &thirdPlace : Find(round, match); }

void TournamentBracket::WriteResumeBlock(uint8_t out[kResumeBlockSize]) const {
    // Clearing first gives defined zeros for empty matches, which are skipped below.
    std::memset(out, 0, kResumeBlockSize);
    for (int i = 0; i < kMaxEntrants; ++i) {
        out[kOffCharacters + i] = entrants[i].character;
        out[kOffSlots + i] = slots[i].entrant;
    }
    out[kOffRound] = round;
    out[kOffMatch] = match;
    out[kOffEntrants] = entrantCount;
    out[kOffCpus] = cpuCount;
    // Derived from the tree at the moment of writing.
    out[kOffRemaining] = CountRemainingMatches();
    out[kOffThirdEnabled] = thirdPlaceEnabled ? 1 : 0;
    out[kOffThirdNow] = thirdPlaceNow ? 1 : 0;
    out[kOffThirdDone] = thirdPlaceDone ? 1 : 0;
    out[kOffThirdSlots] = thirdPlace.child[0];
    out[kOffThirdSlots + 1] = thirdPlace.child[1];
    for (int n = 0; n < 7; ++n) {
        uint8_t r = 0, i = 0;
        ResultEntryPosition(n, &r, &i);
        const MatchRecord* x = Find(r, i);
        if (x == nullptr || x->kind != kRecordMatch) continue;
        out[kOffResults + 3 * n] = x->winner;
        // Rounds and sets are not stored; just the shown pair survives a resume.
        out[kOffResults + 3 * n + 1] = x->shown[0];
        out[kOffResults + 3 * n + 2] = x->shown[1];
    }
    out[kOffThirdWinner] = thirdPlace.winner;
    out[kOffThirdShown] = thirdPlace.shown[0];
    out[kOffThirdShown + 1] = thirdPlace.shown[1];
    for (int i = 0; i < kPlayersPerMatch; ++i)
        out[kOffMatchEntrants + i] = matchSlots[i] < kSlotCount ? slots[matchSlots[i]].entrant : 0;
    out[kOffMarker] = kResumeMarker;
}

// Everything is read into a local bracket and copied over at the end, so a refused block leaves
// this object as it was. The first failed check decides the error returned.
ResumeError TournamentBracket::ReadResumeBlock(const uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kResumeBlockSize) return ResumeError::kTooShort;
    if (b[kOffMarker] != kResumeMarker) return ResumeError::kNoMarker;
    TournamentBracket t;
    const uint8_t count = b[kOffEntrants];
    if (count < 2 || count > kMaxEntrants) return ResumeError::kEntrantCount;
    if (b[kOffCpus] > count) return ResumeError::kCpuCount;
    t.entrantCount = count;
    t.cpuCount = b[kOffCpus];
    for (int e = 0; e < kMaxEntrants; ++e) {
        const uint8_t c = b[kOffCharacters + e];
        if (e < count && c >= kCharacterSlots) return ResumeError::kCharacter;
        t.entrants[e].character = c < kCharacterSlots ? c : 0;
    }
    bool seen[kMaxEntrants] = {};
    for (int s = 0; s < kSlotCount; ++s) {
        const uint8_t e = b[kOffSlots + s];
        if (s < count) {
            // The first count slots must hold each entrant exactly once, so a repeated number is
            // refused.
            if (e >= count || seen[e]) return ResumeError::kSlotEntrant;
            seen[e] = true;
        }
        t.slots[s] = TournamentSlot{static_cast<uint8_t>(e < kMaxEntrants ? e : 0), true, s >= count};
    }
    t.round = b[kOffRound];
    t.match = b[kOffMatch];
    // The number of matches halves with each round: 4, 2, 1. A position past the final is refused
    // as well.
    if (t.round < 1 || t.round > 3 || t.match >= (kSlotCount >> t.round)) return ResumeError::kPosition;
    t.FillEntrantTable();
    // This order matters: building resets the records, sealing needs the slots and the count, and
    // the results below are written into the finished tree.
    t.BuildBracket();
    t.SealLeaves();
    t.placedCount = count;
    for (int n = 0; n < 7; ++n) {
        uint8_t r = 0, i = 0;
        ResultEntryPosition(n, &r, &i);
        MatchRecord* x = t.Find(r, i);
        if (x == nullptr || x->kind != kRecordMatch) continue;
        x->winner = b[kOffResults + 3 * n];
        if (x->winner > 1) return ResumeError::kWinner;
        x->shown[0] = b[kOffResults + 3 * n + 1];
        x->shown[1] = b[kOffResults + 3 * n + 2];
    }
    // A played match must lead down to a real entrant. This catches a winner that points at the
    // empty side of a bye.
    for (const MatchRecord& x : t.records)
        if (x.kind == kRecordMatch && t.IsPlayed(x) && t.ResolveWinnerLeaf(&x) == nullptr) return ResumeError::kWinner;

    t.thirdPlaceEnabled = b[kOffThirdEnabled] != 0;
    t.thirdPlaceNow = b[kOffThirdNow] != 0;
    t.thirdPlaceDone = b[kOffThirdDone] != 0;
    t.thirdPlace.winner = b[kOffThirdWinner];
    t.thirdPlace.shown[0] = b[kOffThirdShown];
    t.thirdPlace.shown[1] = b[kOffThirdShown + 1];
    t.thirdPlace.child[0] = b[kOffThirdSlots];
    t.thirdPlace.child[1] = b[kOffThirdSlots + 1];
    if (t.thirdPlaceNow || t.thirdPlaceDone) {
        const uint8_t a = t.thirdPlace.child[0], c = t.thirdPlace.child[1];
        // The two slots must be in use and different, the match cannot be both running and done,
        // and once done it needs a winner.
        if (!t.thirdPlaceEnabled || (t.thirdPlaceNow && t.thirdPlaceDone) || a >= count || c >= count || a == c ||
            (t.thirdPlaceDone && t.thirdPlace.winner > 1))
            return ResumeError::kThirdPlace;
        t.thirdPlace.children = 2;
    }

    const MatchRecord* current = t.Find(t.round, t.match);
    uint8_t players[2] = {0, 0};
    // The current match needs two known players, so a block that stands on a bye is refused. This
    // holds during the third-place match too, because the deciding match waits at the same
    // position.
    if (current == nullptr || current->kind != kRecordMatch || t.CollectParticipants(current, players) != 2)
        return ResumeError::kPosition;
    if (t.thirdPlaceNow) {
        players[0] = t.thirdPlace.child[0];
        players[1] = t.thirdPlace.child[1];
    }
    for (int i = 0; i < kPlayersPerMatch; ++i)
        if (b[kOffMatchEntrants + i] != t.slots[players[i]].entrant) return ResumeError::kMatchEntrants;
    t.matchSlots[0] = players[0];
    t.matchSlots[1] = players[1];
    t.matchCount = 2;

    // The display belongs to this object and not to the block, so it has to be kept across the
    // assignment.
    BracketDisplay* display = display_;
    *this = t;
    display_ = display;
    return ResumeError::kNone;
}

void TournamentBracket::ShowWinnerIcon(uint8_t r, uint8_t index, uint8_t entrant) const {
    // Takes an entrant number, not a slot.
    if (display_ == nullptr || entrant >= kMaxEntrants) return;
    const uint8_t p = BracketPosition(r, index);
    display_->SetIcon(p, entrant, entrants[entrant].cpuNumber, entrants[entrant].character);
    display_->ShowIcon(p, true);
}

void TournamentBracket::ShowAllResults(MatchTarget target) const {
    if (display_ == nullptr) return;
    for (const MatchRecord& x : records) {
        if (x.kind != kRecordMatch || x.round < 1 || !IsPlayed(x)) continue;
        const MatchRecord* leaf = ResolveWinnerLeaf(&x);
        // child[0] of a sealed leaf is the entrant number; its index would be the slot.
        if (leaf != nullptr) ShowWinnerIcon(x.round, x.index, leaf->child[0]);
        uint8_t players[2] = {0, 0};
        // A bye gets its winner's icon but no score, since nobody was played.
        if (CollectParticipants(&x, players) >= 2) {
            const uint8_t p = BracketPosition(x.round, x.index);
            display_->SetScoreText(p, x.shown[0], x.shown[1], target.SetsMode());
            display_->ShowScoreText(p, true);
        }
    }
    // The place is hidden until the match has been set up, even if the option is on.
    if (!thirdPlaceEnabled || (!thirdPlaceNow && !thirdPlaceDone)) {
        display_->SetThirdPlaceShown(false);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const uint8_t s = thirdPlace.child[i] < kSlotCount ? thirdPlace.child[i] : 0;
        const uint8_t e = slots[s].entrant < kMaxEntrants ? slots[s].entrant : 0;
        const uint8_t p = static_cast<uint8_t>(kThirdPlacePosition + i);
        display_->SetIcon(p, e, entrants[e].cpuNumber, entrants[e].character);
        display_->ShowIcon(p, true);
        // Marks 0-7 belong to the slots, so the two third-place players use 8 and 9.
        display_->SetMark(static_cast<uint8_t>(8 + i), e, entrants[e].cpuNumber, entrants[e].character);
        display_->ShowMark(static_cast<uint8_t>(8 + i), true);
    }
    if (thirdPlaceDone && thirdPlace.winner <= 1) {
        // The score goes to the winner's position, and the other side's mark is shown as lost.
        const uint8_t p = static_cast<uint8_t>(kThirdPlacePosition + thirdPlace.winner);
        display_->SetScoreText(p, thirdPlace.shown[0], thirdPlace.shown[1], target.SetsMode());
        display_->ShowScoreText(p, true);
        display_->SetMarkLost(static_cast<uint8_t>(8 + (1 - thirdPlace.winner)), true);
    }
    display_->SetThirdPlaceShown(true);
}

// Needs sealed leaves, since the entrant is read from child[0]. The line of a slot is drawn up to
// the round of the last record it won, 0 if it has won none.
void TournamentBracket::ShowEntrantProgress() const {
    if (display_ == nullptr) return;
    for (uint8_t s = 0; s < entrantCount && s < kSlotCount; ++s) {
        const MatchRecord* x = FindFurthestRecord(s);
        const MatchRecord* leaf = Find(0, s);
        if (x == nullptr || leaf == nullptr) continue;
        const uint8_t e = leaf->child[0] < kMaxEntrants ? leaf->child[0] : 0;
        display_->SetMark(s, e, entrants[e].cpuNumber, entrants[e].character);
        display_->ShowMark(s, true);
        display_->SetSlotLineRound(s, x->round);
        const MatchRecord* parent = Find(static_cast<uint8_t>(x->round + 1), x->parent);
        // The climb stops both at a defeat and at a match still to come. A played parent with
        // another record on its winning side means defeat.
        if (parent != nullptr && IsPlayed(*parent) && parent->winner <= 1 &&
            Find(x->round, parent->child[parent->winner]) != x)
            display_->SetMarkLost(s, true);
    }
}

}  // namespace gumo::tournament
