// Chain simulator: a compact copy of one field in which erasures, gravity and chains are played
// out without touching the real field, its effects or the real score. The CPU opponent rates its
// placements with it.
//
// Rules of this system:
// - The grid is flat: one 4-byte cell per field cell (kind, link bits and marker, own index), row
//   by row, walls in columns 0 and width-1 and the floor in row height-1. Grids hold at most 128
//   cells (a 6 x 12 field is 8 x 16); Init clamps larger sizes.
// - Beside the grid the state keeps, exact after every operation: a bit mask of the occupied rows
//   of each column, so that gravity walks only columns with a hole, and bit sets (bit = cell
//   index) of the cells of each colour and of the pieces a hit changes. Every write of a kind goes
//   through SetKind or MovePiece.
// - Links in two forms. The simulator's own operations leave every colour cell of rows 3 and
//   below linked to exactly its equal neighbours among those cells, and no other cell linked. As
//   long as that holds ("neighbour links", the normal case) the links are the colour sets: a
//   group is a connected part of one colour set, found with a few shifts, a chain step can tell
//   at once that no group is large enough to erase, and gravity moves kinds only. The link bits
//   of the grid are then written when someone reads the grid (GetGrid, GetCell). Two things break
//   the rule, and the simulator then keeps its link bits cell by cell as written: a hardened piece
//   turned into a colour piece (unlinked until the next LinkAll), and a grid from SetGrid whose
//   links are not its equal neighbours (or a LinkCell on a cell above row 3), which stays so until
//   a load.
// - The state is fixed-size arrays; nothing is allocated after Init. The CPU runs the trigger
//   search once per rated placement, which makes these loops the hottest of the game: no
//   allocation, no division and no virtual call per cell.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "src/game/rules/field/score.h"

namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::ChainSimulate {

// Simulator kind codes.
enum SimKind : uint8_t {
    kEmpty = 0,
    kColour1 = 1,
    kColour5 = 5,
    kGarbage = 6,
    kTwoHitGarbage = 7,
    kOneHit = 8,
    kHardColour1 = 14,
    kHardColour5 = 18,
    kHardGarbage = 19,
    kWall = 20,
    kSpecial1 = 24,
    kClearGarbageSpecial = 25,
    kSpecial10 = 33,
    kTwoHitSpecial1 = 34,
    kTwoHitSpecial10 = 43,
};

enum LinkBits : uint8_t { kLinkBelow = 0x1, kLinkAbove = 0x2, kLinkRight = 0x4, kLinkLeft = 0x8 };

struct SimCell {
    uint8_t kind = 0;
    uint8_t links = 0;  // bits 0-3 links, bits 4-7 marker (1: two-hit garbage already hit)
    uint16_t index = 0;
};
static_assert(sizeof(SimCell) == 4);

// Best trigger found by the trigger search.
struct TriggerRecord {
    uint32_t reserved = 0;
    uint32_t garbage = 0;
    uint16_t stacked = 0;  // pieces of the trigger group, including the one that completes it
    uint16_t cell = 0;     // starting cell index
    uint8_t chain = 0;
    uint8_t empty = 0;     // the field was empty after the chain
    uint8_t pad[2] = {};
};

// Field kind code -> simulator kind code.
uint8_t SimKindFromFieldKind(uint32_t fieldKind);

constexpr int kMaxCells = 128;

// One bit per cell index.
__extension__ typedef unsigned __int128 CellBits;

// Everything the grid operations change. Searches that try many placements from one position keep
// a copy (SaveState) and go back to it (RestoreState) instead of reloading a grid. A saved grid's
// link bits are not to be read.
struct SimState {
    SimCell grid[kMaxCells];
    uint64_t columnMask[kMaxCells / 5];  // per column: bit y set when row y holds a piece (or wall)
    // Cells by kind: colours 1-5 in 0-4, kinds a hit changes (garbage, hardened and special
    // pieces) in 5, all others (empty, wall) in 6 (never read).
    CellBits kindSet[7] = {};
    uint8_t neighbourLinks = 1;          // the links are the equal neighbours (see above)
    uint8_t staleLinkBits = 0;           // a kind changed since the grid's link bits were written
};

class GumoChainSimulateBase {
public:
    GumoChainSimulateBase() = default;
    virtual ~GumoChainSimulateBase() = default;
    GumoChainSimulateBase(const GumoChainSimulateBase&) = delete;
    GumoChainSimulateBase& operator=(const GumoChainSimulateBase&) = delete;

    int CellIndex(int column, int row) const { return row * width_ + column; }
    // Sizes the grid for a field of the given size; takes ownership of the score copy (may be null).
    void Init(int width, int height, int topRow, int eraseCount, std::unique_ptr<Score::Base> score);
    // Sizes from a real field, with a copy of its player's score.
    void Init(Field::GumoFieldBase* field);
    int RunChains(int chain, uint32_t* garbage, int32_t* penalty);
    bool IsEmpty() const { return empty_ != 0; }
    uint32_t GetScore() const { return score_ ? score_->GetScore() : 0; }
    int FindBestTriggerInField(Field::GumoFieldBase* field, TriggerRecord* record);
    int FindBestTriggerNear(const SimCell* grid, TriggerRecord* record);
    bool Gravity();
    void LinkAll();
    void SetGrid(const SimCell* grid);
    void SaveState(SimState* out) const { *out = state_; }
    // Back to a saved state; listCount = 0, as SetGrid.
    void RestoreState(const SimState& s);
    // The colour sets and occupied rows of the current grid (exact at any time).
    const SimState& GetState() const { return state_; }
    void LoadFromField(Field::GumoFieldBase* field);
    // Loads the 6 x 13 kinds of rows 2..14 (field kind codes, row by row), lets them settle and
    // links them. For a 6 x 12 field only.
    void LoadKinds(const uint32_t* kinds78);
    int DropPiece(int column, int row, uint8_t kind);
    void ListColourCells();
    const SimCell* GetGrid() const {
        WriteLinkBits();
        return state_.grid;
    }
    // The grid for its kinds and markers only: its link bits may be out of date (GetGrid writes
    // them). The CPU's checks of occupied cells read it without the cost of writing links.
    const SimCell* GetKinds() const { return state_.grid; }
    // Cells that have a link.
    CellBits LinkedCells() const;
    // The cells joined by links with a cell (the cell alone when it has none).
    CellBits GroupCells(int cell) const;
    static int Count(CellBits b) {
        return std::popcount(static_cast<uint64_t>(b)) + std::popcount(static_cast<uint64_t>(b >> 64));
    }
    static CellBits LowestCellBit(CellBits b) { return b & (~b + 1); }
    static int LowestCell(CellBits b) {
        const uint64_t low = static_cast<uint64_t>(b);
        return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(b >> 64));
    }
    // A set moved one row down (toward the floor) or up. The field's width 8 shifts by a constant.
    CellBits RowDown(CellBits b) const { return width_ == 8 ? b << 8 : b << width_; }
    CellBits RowUp(CellBits b) const { return width_ == 8 ? b >> 8 : b >> width_; }
    void SetTrackedCell(int column, int row) { trackedCell_ = static_cast<uint16_t>(CellIndex(column, row)); }
    bool WasTrackedErased() const { return trackedErased_ != 0; }
    bool WasSpecialErased() const { return specialErased_ != 0; }
    void HitCell(int cell);
    void EraseGroup(int count);
    // Erases the given cells as one group (EraseGroup on a list of the caller's).
    void EraseCells(const uint16_t* cells, int count);
    void LinkCell(int cell);
    void UnlinkCell(int cell);
    int IsReachable(int cell, int reach) const { return Reachable(state_.grid, cell, reach); }
    int FindBestTrigger(int reach, TriggerRecord* record);
    const SimCell& GetCell(int index) const {
        WriteLinkBits();
        return state_.grid[index];
    }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetListCount() const { return listCount_; }
    void SetListCount(int n) {
        listCount_ = n;
        listIsColourCells_ = 0;
    }
    void SetListEntry(int i, int index) {
        list_[i] = static_cast<uint16_t>(index);
        listIsColourCells_ = 0;
    }
    int GetEraseCount() const { return eraseCount_; }
    // The highest row gravity moves.
    int GetTopRow() const { return topRow_; }

private:
    static bool IsColour(uint8_t k) { return static_cast<uint8_t>(k - kColour1) < kColour5; }
    static CellBits Bit(int i);
    CellBits AllColours() const {
        return state_.kindSet[0] | state_.kindSet[1] | state_.kindSet[2] | state_.kindSet[3] | state_.kindSet[4];
    }
    // Colour cells of the link rows: the cells that link.
    CellBits Linkable(uint8_t colour) const { return state_.kindSet[colour - 1] & linkRows_; }
    // Writes a cell's kind and keeps the colour sets and the column masks in step (links untouched).
    void SetKind(int cell, uint8_t kind);
    // Moves the piece of a cell to an empty cell of the same column (kind and marker; no links).
    void MovePiece(int from, int to);
    void AddToList(int cell) {
        if (listCount_ < listCapacity_) list_[listCount_++] = static_cast<uint16_t>(cell);
        listIsColourCells_ = 0;
    }
    void ClearList() {
        listCount_ = 0;
        listIsColourCells_ = 0;
    }
    // Empties a cell: kind and links.
    void EmptyCell(int cell) {
        SetKind(cell, kEmpty);
        state_.grid[cell].links = 0;
    }
    // Writes the neighbour links into the grid's link bits when they are not written yet.
    void WriteLinkBits() const;
    // Leaves neighbour links for link bits kept cell by cell; lasting: until a load.
    void KeepLinkBits(bool lasting);
    // The column masks and colour sets from the grid, and whether its links are the equal
    // neighbours.
    void RebuildMasks();
    void RebuildKindSets();
    // The links the equal neighbours make: cells linked to their right and below neighbour.
    void NeighbourLinks(CellBits* right, CellBits* below) const;
    // With neighbour links: the group of a colour cell of the link rows.
    CellBits GroupOf(int cell) const;
    // With neighbour links: erases one group (cells of one kind) given as a set, as EraseGroup does
    // cell by cell.
    void EraseSet(CellBits cells, uint8_t kind);
    // One step's group search from a list cell (RunChains): false when the cell starts no group.
    // Erases the group when it is large enough.
    bool SearchGroup(int start, CellBits linked, uint32_t* colourMask, int32_t* penalty, CellBits* groupOut);
    // SearchGroup compiled with and without the population-count instruction (popcount.h).
    bool SearchGroupPopcnt(int start, CellBits linked, uint32_t* colourMask, int32_t* penalty, CellBits* groupOut);
    bool SearchGroupBase(int start, CellBits linked, uint32_t* colourMask, int32_t* penalty, CellBits* groupOut);
    bool SearchGroupBody(int start, CellBits linked, uint32_t* colourMask, int32_t* penalty, CellBits* groupOut);
    bool SettleColumn(int column);
    // False when no group can reach eraseCount pieces (erase counts up to 4, neighbour links);
    // true when one may. With neighbour links, also the cells that have a link.
    bool MayErase(CellBits* linked = nullptr) const;
    int Reachable(const SimCell* grid, int cell, int reach) const;
    void ClearGarbageCells();

    std::unique_ptr<Score::Base> score_;
    int width_ = 0;
    int height_ = 0;
    int cells_ = 0;
    int topRow_ = 2;
    int eraseCount_ = 4;
    uint8_t empty_ = 0;
    uint8_t relinkNeeded_ = 0;
    uint16_t trackedCell_ = 0xFFFF;
    uint8_t trackedErased_ = 0;
    uint8_t specialErased_ = 0;
    uint8_t clearGarbage_ = 0;
    uint8_t foreignLinks_ = 0;  // links other than the equal neighbours came from outside
    int listCount_ = 0;
    int listCapacity_ = 0;
    uint8_t listIsColourCells_ = 0;  // the list is ListColourCells' and holds listBits_
    CellBits listBits_ = 0;
    CellBits visited_ = 0;         // flood fill, per step
    CellBits triggerVisited_ = 0;  // trigger search
    CellBits innerCells_ = 0;      // rows 1..height-2, columns 1..width-2
    CellBits linkRows_ = 0;        // rows 3..height-2, columns 1..width-2: where pieces link
    // Mutable: the link bits of the grid are written on the first read after a change.
    mutable SimState state_{};
    SimState save_{};  // trigger search: the state before each trial
    uint8_t columnOf_[kMaxCells] = {};
    uint8_t rowOf_[kMaxCells] = {};
    uint16_t list_[kMaxCells] = {};
    uint16_t stack_[kMaxCells] = {};
};

}  // namespace Gumo::ChainSimulate
