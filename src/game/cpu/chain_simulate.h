// Chain simulator: a compact copy of one field in which erasures, gravity and chains are played
// out without touching the real field, its effects or the real score. The CPU opponent rates its
// placements with it.
//
// The grid is flat: one 4-byte cell per field cell (kind, link bits and marker, own index), row by
// row, walls in columns 0 and width-1 and the floor in row height-1. Everything is allocated by
// Init; loading, chains, gravity and the trigger search allocate nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
    void LoadFromField(Field::GumoFieldBase* field);
    // Loads the 6 x 13 kinds of rows 2..14 (field kind codes, row by row), lets them settle and
    // links them. For a 6 x 12 field only.
    void LoadKinds(const uint32_t* kinds78);
    int DropPiece(int column, int row, uint8_t kind);
    void ListColourCells();
    const SimCell* GetGrid() const { return grid_.data(); }
    SimCell* GetGrid() { return grid_.data(); }
    void SetTrackedCell(int column, int row) { trackedCell_ = static_cast<uint16_t>(CellIndex(column, row)); }
    bool WasTrackedErased() const { return trackedErased_ != 0; }
    bool WasSpecialErased() const { return specialErased_ != 0; }
    void HitCell(int cell);
    void EraseGroup(int count);
    // Erases the given cells as one group (EraseGroup on a list of the caller's).
    void EraseCells(const uint16_t* cells, int count);
    void LinkCell(int cell);
    void UnlinkCell(int cell);
    int IsReachable(int cell, int reach) const;
    int FindBestTrigger(int reach, TriggerRecord* record);
    const SimCell& GetCell(int index) const { return grid_[static_cast<size_t>(index)]; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetListCount() const { return listCount_; }
    void SetListCount(int n) { listCount_ = n; }
    void SetListEntry(int i, int index) { list_[static_cast<size_t>(i)] = static_cast<uint16_t>(index); }
    int GetEraseCount() const { return eraseCount_; }

private:
    static bool IsColour(uint8_t k) { return k >= kColour1 && k <= kColour5; }
    void AddToList(int cell);
    void ClearGarbageCells();

    std::unique_ptr<Score::Base> score_;
    int width_ = 0;
    int height_ = 0;
    int topRow_ = 2;
    int eraseCount_ = 4;
    uint8_t empty_ = 0;
    uint8_t relinkNeeded_ = 0;
    std::vector<uint16_t> list_;
    int listCount_ = 0;
    std::vector<SimCell> grid_;
    std::vector<SimCell> save_;     // trigger search: grid before each trial
    std::vector<uint8_t> visited_;  // flood fill, per step
    std::vector<uint8_t> triggerVisited_;
    std::vector<uint16_t> stack_;
    uint16_t trackedCell_ = 0xFFFF;
    uint8_t trackedErased_ = 0;
    uint8_t specialErased_ = 0;
    uint8_t clearGarbage_ = 0;
};

}  // namespace Gumo::ChainSimulate
