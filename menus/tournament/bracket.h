// The local tournament's bracket: a knock-out of two to eight entrants over eight first-round
// slots, the match records that form its tree, the position of the coming match, the optional
// match for third place, the random finish of a match between two CPU entrants, and the resume
// block through which the bracket outlives the tournament scene while one of its matches runs.
//
// Rules of this system:
// - Entrants are numbered 0-7 (the entrant id); the people come first, the last CPU-count
//   entrants are CPU players numbered 1 to CPU count. Slots 2k and 2k + 1 meet in first-round
//   match k; slots from the entrant count upward stay empty.
// - The tree is sixteen 16-byte records (leaves are round 0, matches rounds 1-3), looked up only
//   by (round, index): the first record in use with that round and index. With eight slots 15
//   records are used and the final is round 3. A match whose children are all empty is empty;
//   a match with a single participant is a bye.
// - A match is played when its round is below the current round, or equal and its index below
//   the current index; winners are decided only through that test and the winner byte.
// - Everything shown goes through BracketDisplay; a null display shows nothing.
// - Random draws come from the process-wide generator (SysRand).
// - The resume block is outside input once it has left this object: ReadResumeBlock checks every
//   count, id, index and the tree it rebuilds before it replaces anything, and leaves the bracket
//   as it was when the block is refused.
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo::tournament {

inline constexpr int kSlotCount = 8;
inline constexpr int kMaxEntrants = 8;
inline constexpr int kRecordCount = 16;
inline constexpr int kPlayersPerMatch = 2;
inline constexpr int kCharacterSlots = 24;
// Bracket positions of the view: 0-7 slots, 8-11 winners of round 1, 12-13 of round 2, 14 the
// champion, 15 and 16 the players of the third-place match.
inline constexpr int kPositionCount = 17;
inline constexpr uint8_t kThirdPlacePosition = 15;
inline constexpr uint8_t kNoWinner = 255;

// Bracket position of the winner of match `index` of `round` (round 0: the slot).
uint8_t BracketPosition(uint8_t round, uint8_t index);

struct TournamentEntrant {
    uint8_t character = 0;  // character grid slot 0-23
    uint8_t cpuNumber = 0;  // 0 for a person
    bool noEntry = false;
};

struct TournamentSlot {
    uint8_t entrant = 0;
    bool placed = false;
    bool empty = false;
};

enum RecordKind : uint8_t {
    kRecordFree = 0,
    kRecordEmpty = 1,
    kRecordLeaf = 2,        // a leaf with an entrant, before the bracket is sealed
    kRecordSealedLeaf = 3,  // byte 14 holds the entrant id
    kRecordMatch = 5,
};

// One node of the bracket, in the byte order the resume block and the tests use.
struct MatchRecord {
    uint8_t kind = 0;
    uint8_t round = 0;
    uint8_t index = 0;
    uint8_t winner = 0;       // child position 0 or 1 that won
    uint8_t shown[2] = {};    // shown scores (sets, or rounds with single-set matches)
    uint8_t rounds[2] = {};   // rounds won in the current set
    uint8_t sets[2] = {};     // sets won
    uint8_t parent = 0;       // index of the parent match in the next round
    uint8_t children = 0;
    uint8_t emptyChildren = 0;
    uint8_t zero = 0;
    uint8_t child[2] = {};    // child indices in the round below; a sealed leaf's entrant in [0]
};
static_assert(sizeof(MatchRecord) == 16);

// What the bracket puts on screen (TournamentBracketView implements it).
class BracketDisplay {
public:
    virtual ~BracketDisplay() = default;
    virtual void SetIcon(uint8_t position, uint8_t entrant, uint8_t cpuNumber, uint8_t character) = 0;
    virtual void ShowIcon(uint8_t position, bool shown) = 0;
    // Marks 0-7 stand at the slots, 8 and 9 at the third-place players.
    virtual void SetMark(uint8_t mark, uint8_t entrant, uint8_t cpuNumber, uint8_t character) = 0;
    virtual void ShowMark(uint8_t mark, bool shown) = 0;
    virtual void SetMarkLost(uint8_t mark, bool lost) = 0;
    virtual void SetScoreText(uint8_t position, uint8_t score0, uint8_t score1, bool setsMode) = 0;
    virtual void ShowScoreText(uint8_t position, bool shown) = 0;
    virtual void SetSlotLineRound(uint8_t slot, uint8_t round) = 0;
    virtual void SetThirdPlaceShown(bool shown) = 0;
};

// Points to take a set and sets to win the match of the current rule (both at least 1).
struct MatchTarget {
    uint8_t points = 1;
    uint8_t sets = 1;
    bool SetsMode() const { return sets >= 2; }
    uint8_t Shown() const { return SetsMode() ? sets : points; }
};

// Weight of an entrant in the CPU-match draw: the character's CPU type (0-15, above 10 counts as
// 10) times the handicap factor (level 0-4; other levels count as 4).
uint32_t EntrantWeight(uint32_t cpuType, uint32_t handicapLevel);

// Layout of the resume block (kResumeBlockSize bytes):
//   0-7 character of entrants 0-7; 8-15 entrant in slots 0-7; 16 current round; 17 current match;
//   18 entrant count; 19 CPU count; 20 matches left (not read back); 21 third place enabled;
//   22 third place now; 23 third place done; 24, 25 slots of the third-place players;
//   26-46 seven matches (round 1: 0-3, round 2: 4-5, final: 6) x {winner, shown 0, shown 1};
//   47 third-place winner; 48, 49 third-place shown scores; 50, 51 entrants of the coming match;
//   52 the marker kResumeMarker (a block never written reads as absent); 53-63 zero.
inline constexpr std::size_t kResumeBlockSize = 64;
inline constexpr uint8_t kResumeMarker = 0x54;

enum class ResumeError : uint8_t {
    kNone = 0,
    kTooShort,
    kNoMarker,
    kEntrantCount,
    kCpuCount,
    kCharacter,
    kSlotEntrant,
    kPosition,
    kWinner,
    kThirdPlace,
    kMatchEntrants,
};
const char* ResumeErrorName(ResumeError error);

class TournamentBracket {
public:
    TournamentBracket();

    void SetDisplay(BracketDisplay* display) { display_ = display; }

    // Fresh start from the set-up: entrant count (clamped to 2-8), CPU count (at most the
    // entrant count), third place, characters by entrant (grid slots; above 23 read as 0). Then
    // the state-0 work: position round 1 match 0, CPU numbers and no-entry flags, the tree built,
    // slots from the entrant count upward empty.
    void InitFresh(uint8_t entrantCount, uint8_t cpuCount, bool thirdPlace, const uint8_t characters[kMaxEntrants]);

    void BuildBracket();
    uint8_t BuildLaterRounds(uint8_t firstRound);
    void SealLeaves();
    // Record look-up by (round, index); null when none.
    MatchRecord* Find(uint8_t round, uint8_t index);
    const MatchRecord* Find(uint8_t round, uint8_t index) const;
    const MatchRecord* ResolveWinnerLeaf(const MatchRecord* x) const;
    uint8_t CollectParticipants(const MatchRecord* x, uint8_t out[2]) const;
    // A bye (fewer than two participants): its winner position becomes the side that has an
    // entrant, so that the walk up the tree never follows an empty side. Returns the slot of that
    // entrant, or -1 when the match has none.
    int SettleBye(MatchRecord* x) const;
    const MatchRecord* FindFurthestRecord(uint8_t slot) const;
    uint8_t CollectRoundSurvivors(uint8_t round, uint8_t out[8]) const;
    uint8_t CountRemainingMatches() const;
    bool IsPlayed(const MatchRecord& r) const;

    // Placement on the entry screen.
    void PlaceEntrant();
    bool UndoPlacement();
    uint8_t PickRandomFreeSlot() const;
    uint8_t PickCpuCharacter(uint8_t entrant) const;
    uint8_t LowestFreeSlot() const;
    bool IsSlotFree(uint8_t slot) const;
    // Moves the cursor to the next free slot down (-1) or up (+1), wrapping; false when none.
    bool MoveCursor(int direction);

    // Moves to the next match; false when the tournament is over (the champion decided).
    bool AdvanceToNextMatch();
    // The champion's slot, or -1.
    int ChampionSlot() const;

    // Stores a finished match.
    static void StoreResult(MatchRecord* x, uint8_t winner, const uint8_t rounds[2], const uint8_t sets[2],
                            const uint8_t shown[2]);
    // Finishes the match in x between the entrants of slots[0..count-1] by weighted draws,
    // starting from the rounds and sets already in x. weights: by entrant.
    void SimulateCpuMatch(MatchRecord* x, uint8_t count, const uint8_t slots[2], const uint32_t weights[kMaxEntrants],
                          MatchTarget target) const;

    // The record of the coming match: the third-place record while it is the current one.
    MatchRecord* CurrentRecord();

    // Resume block.
    void WriteResumeBlock(uint8_t out[kResumeBlockSize]) const;
    // Replaces the bracket by the block's, or refuses it (the bracket unchanged).
    ResumeError ReadResumeBlock(const uint8_t* block, std::size_t size);

    // What the view shows of the whole bracket (at a fresh start and after a resume).
    void ShowAllResults(MatchTarget target) const;
    void ShowEntrantProgress() const;
    void ShowWinnerIcon(uint8_t round, uint8_t index, uint8_t entrant) const;

    // Fields (the task drives them).
    TournamentSlot slots[kSlotCount];
    TournamentEntrant entrants[kMaxEntrants];
    MatchRecord records[kRecordCount];
    MatchRecord thirdPlace;
    uint8_t finalRound = 0;
    uint8_t round = 0;
    uint8_t match = 0;
    uint8_t cursor = 0;
    uint8_t placedCount = 0;
    uint8_t entrantCount = 8;
    uint8_t cpuCount = 0;
    uint8_t matchSlots[2] = {};
    uint8_t matchCount = 0;
    bool thirdPlaceEnabled = false;
    bool thirdPlaceNow = false;
    bool thirdPlaceDone = false;

private:
    MatchRecord* FreeRecord();
    void MakeMatch(MatchRecord* m, uint8_t round, uint8_t index, MatchRecord* const kids[2]);
    void FillEntrantTable();
    BracketDisplay* display_ = nullptr;
};

}  // namespace gumo::tournament
