#include "src/game/cpu/chain_simulate.h"

#include "src/game/cpu/popcount.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "src/game/rules/field/field.h"
#include "src/game/rules/field/field_object.h"
#include "src/game/rules/field/field_owner.h"

namespace Gumo::ChainSimulate {

namespace {

// The field numbers hardened colour pieces 9-13; here they are 14-18. The field's two-hit garbage
// (7) is the simulator's 7; its large garbage parts are plain (22) or hard (23).
constexpr auto kSimKind = [] {
    std::array<uint8_t, 256> a{};
    for (uint32_t k = 0; k < 256; ++k) {
        uint8_t v = static_cast<uint8_t>(k);
        if (k >= Field::kHardColour1 && k <= Field::kHardColour5) v = static_cast<uint8_t>(k + 5);
        if (k == Field::kBigGarbage) v = kGarbage;
        if (k == 23) v = kHardGarbage;
        a[k] = v;
    }
    return a;
}();

}  // namespace

uint8_t SimKindFromFieldKind(uint32_t k) { return k > 255 ? 255 : kSimKind[k]; }

namespace {

constexpr auto kCellBit = [] {
    std::array<CellBits, kMaxCells> a{};
    for (int i = 0; i < kMaxCells; ++i) a[static_cast<size_t>(i)] = CellBits{1} << i;
    return a;
}();

// What a hit does to each kind.
enum HitClass : uint8_t { kHitNone, kHitTwoHit, kHitHardColour, kHitGarbage, kHitCounted, kHitSpecial, kHitTwoHitSpecial };
constexpr auto kHitClass = [] {
    std::array<uint8_t, 256> a{};
    a[kTwoHitGarbage] = kHitTwoHit;
    for (int k = kHardColour1; k <= kHardColour5; ++k) a[static_cast<size_t>(k)] = kHitHardColour;
    a[kGarbage] = kHitGarbage;
    a[kOneHit] = kHitCounted;
    a[kHardGarbage] = kHitCounted;
    for (int k = kSpecial1; k <= kSpecial10; ++k) a[static_cast<size_t>(k)] = kHitSpecial;
    for (int k = kTwoHitSpecial1; k <= kTwoHitSpecial10; ++k) a[static_cast<size_t>(k)] = kHitTwoHitSpecial;
    return a;
}();

// Kind set of each kind: colours 1-5 in 0-4, kinds a hit changes in 5, the rest in 6.
constexpr auto kKindSet = [] {
    std::array<uint8_t, 256> a{};
    for (int k = 0; k < 256; ++k)
        a[static_cast<size_t>(k)] = static_cast<uint8_t>(k >= 1 && k <= 5 ? k - 1 : kHitClass[static_cast<size_t>(k)] != kHitNone ? 5 : 6);
    return a;
}();

// Calls f(cell) for every cell of a set, in increasing index order (row by row).
template <typename F>
void ForEachCell(CellBits bits, F f) {
    for (int half = 0; half < 2; ++half) {
        uint64_t w = static_cast<uint64_t>(bits >> (64 * half));
        while (w != 0) {
            f(64 * half + std::countr_zero(w));
            w &= w - 1;
        }
    }
}

}  // namespace

CellBits GumoChainSimulateBase::Bit(int i) { return kCellBit[static_cast<size_t>(i)]; }

void GumoChainSimulateBase::Init(int width, int height, int topRow, int eraseCount,
                                 std::unique_ptr<Score::Base> score) {
    width_ = std::clamp(width, 3, kMaxCells / 5);
    height_ = std::clamp(height, 5, kMaxCells / width_);
    cells_ = width_ * height_;
    topRow_ = std::clamp(topRow, 0, height_ - 2);
    eraseCount_ = std::max(eraseCount, 1);
    score_ = std::move(score);
    listCapacity_ = (width_ - 2) * (height_ - 2);
    ClearList();
    state_ = SimState{};
    innerCells_ = 0;
    linkRows_ = 0;
    for (int i = 0; i < cells_; ++i) {
        const int x = i % width_, y = i / width_;
        state_.grid[i].index = static_cast<uint16_t>(i);
        columnOf_[i] = static_cast<uint8_t>(x);
        rowOf_[i] = static_cast<uint8_t>(y);
        if (x == 0 || x == width_ - 1 || y == height_ - 1) state_.grid[i].kind = kWall;
        if (x >= 1 && x <= width_ - 2 && y >= 1 && y <= height_ - 2) innerCells_ |= Bit(i);
        if (x >= 1 && x <= width_ - 2 && y >= 3 && y <= height_ - 2) linkRows_ |= Bit(i);
    }
    RebuildMasks();
}

void GumoChainSimulateBase::Init(Field::GumoFieldBase* field) {
    Score::Base* s = field->GetPlayer()->GetScore();
    Init(static_cast<int>(field->GetColumnCount()), static_cast<int>(field->GetRowCount()),
         field->GetGravityTopRow(), static_cast<int>(field->Rule().eraseCount),
         std::unique_ptr<Score::Base>(s ? s->Clone() : nullptr));
}

// ===================================================================== state

void GumoChainSimulateBase::NeighbourLinks(CellBits* right, CellBits* below) const {
    CellBits r = 0, b = 0;
    for (uint8_t k = kColour1; k <= kColour5; ++k) {
        const CellBits c = Linkable(k);
        r |= c & (c >> 1);
        b |= c & RowUp(c);
    }
    *right = r;
    *below = b;
}

void GumoChainSimulateBase::RebuildKindSets() {
    const SimCell* g = state_.grid;
    for (int x = 0; x < width_; ++x) state_.columnMask[x] = 0;
    for (CellBits& c : state_.kindSet) c = 0;
    for (int i = 0; i < cells_; ++i) {
        const uint8_t k = g[i].kind;
        if (k != kEmpty) state_.columnMask[columnOf_[i]] |= uint64_t{1} << rowOf_[i];
        state_.kindSet[kKindSet[k]] |= Bit(i);
    }
}

void GumoChainSimulateBase::RebuildMasks() {
    RebuildKindSets();
    const SimCell* g = state_.grid;
    CellBits below = 0, above = 0, right = 0, left = 0;
    for (int i = 0; i < cells_; ++i) {
        const uint8_t l = g[i].links;
        if (l & kLinkBelow) below |= Bit(i);
        if (l & kLinkAbove) above |= Bit(i);
        if (l & kLinkRight) right |= Bit(i);
        if (l & kLinkLeft) left |= Bit(i);
    }
    CellBits pairsRight, pairsBelow;
    NeighbourLinks(&pairsRight, &pairsBelow);
    const bool neighbours = right == pairsRight && left == pairsRight << 1 && below == pairsBelow &&
                            above == RowDown(pairsBelow);
    state_.neighbourLinks = neighbours ? 1 : 0;
    state_.staleLinkBits = 0;
    foreignLinks_ = neighbours ? 0 : 1;
}

void GumoChainSimulateBase::WriteLinkBits() const {
    if (!state_.neighbourLinks || !state_.staleLinkBits) return;
    // Every other cell already holds no link bits: cells leave the linked set only by being
    // emptied or moved, which clears them.
    CellBits right, below;
    NeighbourLinks(&right, &below);
    const CellBits left = right << 1, above = RowDown(below);
    SimCell* g = state_.grid;
    ForEachCell(AllColours() & linkRows_, [&](int i) {
        uint8_t l = static_cast<uint8_t>(g[i].links & 0xF0);
        if (((below >> i) & 1) != 0) l |= kLinkBelow;
        if (((above >> i) & 1) != 0) l |= kLinkAbove;
        if (((right >> i) & 1) != 0) l |= kLinkRight;
        if (((left >> i) & 1) != 0) l |= kLinkLeft;
        g[i].links = l;
    });
    state_.staleLinkBits = 0;
}

void GumoChainSimulateBase::KeepLinkBits(bool lasting) {
    WriteLinkBits();
    state_.neighbourLinks = 0;
    if (lasting) foreignLinks_ = 1;
}

void GumoChainSimulateBase::SetKind(int cell, uint8_t kind) {
    SimCell& c = state_.grid[cell];
    const CellBits bit = Bit(cell);
    state_.kindSet[kKindSet[c.kind]] &= ~bit;
    state_.kindSet[kKindSet[kind]] |= bit;
    const uint64_t row = uint64_t{1} << rowOf_[cell];
    uint64_t& mask = state_.columnMask[columnOf_[cell]];
    mask = (mask & ~row) | (kind != kEmpty ? row : 0);
    c.kind = kind;
    state_.staleLinkBits = 1;
}

void GumoChainSimulateBase::MovePiece(int from, int to) {
    SimCell* g = state_.grid;
    const uint8_t kind = g[from].kind;
    state_.kindSet[kKindSet[kind]] ^= Bit(from) | Bit(to);
    state_.columnMask[columnOf_[from]] ^= (uint64_t{1} << rowOf_[from]) | (uint64_t{1} << rowOf_[to]);
    g[to].kind = kind;
    g[to].links = static_cast<uint8_t>(g[from].links & 0xF0);
    g[from].kind = kEmpty;
    g[from].links = 0;
    state_.staleLinkBits = 1;
}

void GumoChainSimulateBase::SetGrid(const SimCell* grid) {
    std::memcpy(state_.grid, grid, static_cast<size_t>(cells_) * sizeof(SimCell));
    RebuildMasks();
    ClearList();
}

void GumoChainSimulateBase::RestoreState(const SimState& s) {
    std::memcpy(state_.grid, s.grid, static_cast<size_t>(cells_) * sizeof(SimCell));
    std::memcpy(state_.columnMask, s.columnMask, static_cast<size_t>(width_) * sizeof(uint64_t));
    for (int c = 0; c < 6; ++c) state_.kindSet[c] = s.kindSet[c];
    state_.neighbourLinks = s.neighbourLinks;
    state_.staleLinkBits = s.staleLinkBits;
    ClearList();
}

// ===================================================================== links

void GumoChainSimulateBase::LinkCell(int cell) {
    SimCell* g = state_.grid;
    SimCell& c = g[cell];
    if (state_.neighbourLinks) {
        // A colour cell of the link rows is linked to its equal neighbours already, and any other
        // cell but a colour cell above them has no links and gets none.
        if (!IsColour(c.kind) || (linkRows_ & Bit(cell)) != 0) return;
        KeepLinkBits(true);
    }
    c.links &= 0xF0;
    if (!IsColour(c.kind)) return;
    const uint8_t k = c.kind;
    const int w = width_;
    if (cell - w > 3 * w && g[cell - w].kind == k) {
        c.links |= kLinkAbove;
        g[cell - w].links |= kLinkBelow;
    }
    if (g[cell + w].kind == k) {
        c.links |= kLinkBelow;
        g[cell + w].links |= kLinkAbove;
    }
    if (g[cell - 1].kind == k) {
        c.links |= kLinkLeft;
        g[cell - 1].links |= kLinkRight;
    }
    if (g[cell + 1].kind == k) {
        c.links |= kLinkRight;
        g[cell + 1].links |= kLinkLeft;
    }
}

void GumoChainSimulateBase::UnlinkCell(int cell) {
    SimCell* g = state_.grid;
    if (state_.neighbourLinks) {
        const uint8_t k = g[cell].kind;
        if (!IsColour(k) || (linkRows_ & Bit(cell)) == 0 || GroupOf(cell) == Bit(cell)) return;  // no links
        KeepLinkBits(false);  // until the next LinkAll links the cell again
    }
    SimCell& c = g[cell];
    const uint8_t l = c.links;
    if (l & kLinkBelow) g[cell + width_].links &= static_cast<uint8_t>(~kLinkAbove);
    if (l & kLinkAbove) g[cell - width_].links &= static_cast<uint8_t>(~kLinkBelow);
    if (l & kLinkRight) g[cell + 1].links &= static_cast<uint8_t>(~kLinkLeft);
    if (l & kLinkLeft) g[cell - 1].links &= static_cast<uint8_t>(~kLinkRight);
    c.links &= 0xF0;
}

void GumoChainSimulateBase::ListColourCells() {
    ClearList();
    listBits_ = AllColours() & linkRows_;
    ForEachCell(listBits_, [this](int i) { AddToList(i); });
    listIsColourCells_ = 1;
}

void GumoChainSimulateBase::LinkAll() {
    if (!foreignLinks_) {
        // Every colour cell of rows 3 and below linked to exactly its equal neighbours there.
        state_.neighbourLinks = 1;
        state_.staleLinkBits = 1;
        return;
    }
    SimCell* g = state_.grid;
    for (int y = 3; y <= height_ - 2; ++y)
        for (int i = y * width_ + 1, end = i + width_ - 2; i < end; ++i)
            if (IsColour(g[i].kind)) LinkCell(i);
}

CellBits GumoChainSimulateBase::GroupOf(int cell) const {
    const CellBits same = Linkable(state_.grid[cell].kind);
    CellBits group = Bit(cell), last = 0;
    while (group != last) {
        last = group;
        group |= ((group << 1) | (group >> 1) | RowDown(group) | RowUp(group)) & same;
    }
    return group;
}

CellBits GumoChainSimulateBase::LinkedCells() const {
    if (state_.neighbourLinks) {
        CellBits right, below;
        NeighbourLinks(&right, &below);
        return right | (right << 1) | below | RowDown(below);
    }
    CellBits linked = 0;
    for (int i = 0; i < cells_; ++i)
        if ((state_.grid[i].links & 0x0F) != 0) linked |= Bit(i);
    return linked;
}

CellBits GumoChainSimulateBase::GroupCells(int cell) const {
    if (state_.neighbourLinks)
        return IsColour(state_.grid[cell].kind) && (linkRows_ & Bit(cell)) != 0 ? GroupOf(cell) : Bit(cell);
    // Along the link bits, as RunChains follows them.
    const int w = width_;
    uint16_t stack[kMaxCells];
    int n = 0;
    CellBits group = Bit(cell);
    stack[n++] = static_cast<uint16_t>(cell);
    for (int r = 0; r < n; ++r) {
        const int i = stack[r];
        const uint8_t l = state_.grid[i].links;
        const int next[4] = {i + w, i - w, i + 1, i - 1};
        for (int d = 0; d < 4; ++d) {
            if ((l & (1 << d)) == 0 || (group & Bit(next[d])) != 0) continue;
            group |= Bit(next[d]);
            stack[n++] = static_cast<uint16_t>(next[d]);
        }
    }
    return group;
}

// With neighbour links the links are the edges of a graph on the grid, which has no triangles. So
// a group of 2 exists when any link does; of 3 when a cell has two links; of 4 when a cell has
// three, or two linked cells have two each (a path of four cells, or a square).
bool GumoChainSimulateBase::MayErase(CellBits* linked) const {
    if (!state_.neighbourLinks) return true;
    CellBits right, below;
    NeighbourLinks(&right, &below);
    const CellBits left = right << 1, above = RowDown(below);
    if (linked) *linked = right | left | below | above;
    if (eraseCount_ > 4) return true;
    if (eraseCount_ <= 2) return (right | below) != 0;
    const CellBits sideAny = right | left, sideBoth = right & left;
    const CellBits upDownAny = below | above, upDownBoth = below & above;
    const CellBits two = sideBoth | upDownBoth | (sideAny & upDownAny);
    if (eraseCount_ == 3) return two != 0;
    const CellBits three = (sideBoth & upDownAny) | (upDownBoth & sideAny);
    return three != 0 || (right & two & (two >> 1)) != 0 || (below & two & RowUp(two)) != 0;
}

// ===================================================================== gravity

bool GumoChainSimulateBase::SettleColumn(int x) {
    SimCell* g = state_.grid;
    const int w = width_;
    const uint64_t m = state_.columnMask[x];
    // The unbroken stack on the floor stays; from its first empty row up, every piece falls to the
    // landing row, which then moves up one (a wall stops the fall and becomes the new floor).
    int slot = height_ - 2;
    while (slot >= topRow_ && ((m >> slot) & 1) != 0) --slot;
    if (slot < topRow_) return false;
    bool moved = false;
    for (uint64_t rest = m & ((uint64_t{1} << slot) - 1) & ~((uint64_t{1} << topRow_) - 1); rest != 0;) {
        const int y = 63 - std::countl_zero(rest);
        rest &= ~(uint64_t{1} << y);
        const int i = y * w + x;
        const uint8_t k = g[i].kind;
        if (k == kWall || y == slot) {  // (a piece right on a wall stays)
            slot = y - 1;
            continue;
        }
        const int to = slot * w + x;
        // Links are cleared on both sides before the piece leaves, so no neighbour keeps a link to
        // the emptied cell; it links again where it lands. Neighbour links follow the kinds.
        if (!state_.neighbourLinks) UnlinkCell(i);
        MovePiece(i, to);
        moved = true;
        if (IsColour(k) && to > 3 * w) {
            if (!state_.neighbourLinks) LinkCell(to);
            AddToList(to);
        }
        --slot;
    }
    return moved;
}

bool GumoChainSimulateBase::Gravity() {
    ClearList();
    // Rows topRow..height-2 move; a column moves only where an occupied cell has an empty one
    // below it (a wall there is left to the column walk).
    const uint64_t rows = ((uint64_t{1} << (height_ - 1)) - 1) & ~((uint64_t{1} << topRow_) - 1);
    uint64_t any = 0;
    bool moved = false;
    for (int x = 1; x <= width_ - 2; ++x) {
        const uint64_t m = state_.columnMask[x];
        any |= m & rows;
        if ((m & rows & ~(m >> 1)) != 0 && SettleColumn(x)) moved = true;
    }
    empty_ = any == 0 ? 1 : 0;
    return moved;
}

int GumoChainSimulateBase::DropPiece(int column, int row, uint8_t kind) {
    if (column < 1 || column > width_ - 2 || row < 0 || row > height_ - 2) return -1;
    SimCell* g = state_.grid;
    if (g[row * width_ + column].kind != kEmpty) return -1;
    // The piece rests on the first occupied cell below its start (the floor at the latest).
    const uint64_t below = state_.columnMask[column] >> (row + 1);
    const int y = below != 0 ? row + std::countr_zero(below) : height_ - 1;
    const int i = y * width_ + column;
    SetKind(i, kind);
    g[i].links = 0;
    if (IsColour(kind) && y >= 3) {
        AddToList(i);
        if (!state_.neighbourLinks) LinkCell(i);
    }
    return y;
}

// ===================================================================== erasure

void GumoChainSimulateBase::HitCell(int cell) {
    SimCell& c = state_.grid[cell];
    const uint8_t k = c.kind;
    switch (kHitClass[k]) {
        case kHitNone:
            break;
        case kHitTwoHit:
            visited_ |= Bit(cell);
            c.links = 0x10;
            SetKind(cell, kGarbage);
            break;
        case kHitHardColour:
            // A colour piece now, linked only at the end of the chain step.
            if (state_.neighbourLinks) KeepLinkBits(false);
            SetKind(cell, static_cast<uint8_t>(k - 13));
            relinkNeeded_ = 1;
            break;
        case kHitGarbage:
            // Only garbage that was hit as two-hit garbage counts; plain garbage scores nothing.
            if (score_ && (c.links >> 4) == 1)
                score_->AddErased((visited_ & Bit(cell)) != 0 ? kTwoHitGarbage : kGarbage, 1);
            EmptyCell(cell);
            break;
        case kHitCounted:
            if (score_) score_->AddErased(k, 1);
            EmptyCell(cell);
            break;
        case kHitSpecial:
            if (score_) score_->AddErased(k, 1);
            specialErased_ = 1;
            if (k == kClearGarbageSpecial) clearGarbage_ = 1;
            EmptyCell(cell);
            break;
        case kHitTwoHitSpecial:
            SetKind(cell, static_cast<uint8_t>(k - 10));
            break;
    }
}

void GumoChainSimulateBase::EraseGroup(int count) {
    const int w = width_;
    for (int n = 0; n < count; ++n) {
        const int i = stack_[n];
        // Neighbour links leave with the kind; a hit may end them halfway (a hardened piece).
        if (!state_.neighbourLinks) UnlinkCell(i);
        EmptyCell(i);
        if (i == trackedCell_) trackedErased_ = 1;
        HitCell(i - w);
        HitCell(i + w);
        HitCell(i - 1);
        HitCell(i + 1);
    }
}

void GumoChainSimulateBase::EraseSet(CellBits cells, uint8_t kind) {
    SimCell* g = state_.grid;
    state_.kindSet[kKindSet[kind]] &= ~cells;
    ForEachCell(cells, [&](int i) {
        state_.columnMask[columnOf_[i]] &= ~(uint64_t{1} << rowOf_[i]);
        g[i].kind = kEmpty;
        g[i].links = 0;
    });
    state_.staleLinkBits = 1;
    if (trackedCell_ < cells_ && ((cells >> trackedCell_) & 1) != 0) trackedErased_ = 1;
    // Only pieces a hit changes care about it; each is hit once for every erased neighbour, as
    // the cell-by-cell erasure does (the order of hits on different cells does not matter).
    const CellBits hit = ((cells << 1) | (cells >> 1) | RowDown(cells) | RowUp(cells)) & state_.kindSet[5];
    ForEachCell(hit, [&](int i) {
        const int times = static_cast<int>(((cells >> (i + 1)) & 1) + ((cells >> (i - 1)) & 1) +
                                           ((RowUp(cells) >> i) & 1) + ((RowDown(cells) >> i) & 1));
        for (int t = 0; t < times; ++t) HitCell(i);
    });
}

void GumoChainSimulateBase::EraseCells(const uint16_t* cells, int count) {
    count = std::clamp(count, 0, cells_);
    std::copy(cells, cells + count, stack_);
    clearGarbage_ = 0;
    visited_ = 0;
    EraseGroup(count);
    if (clearGarbage_) ClearGarbageCells();
}

void GumoChainSimulateBase::ClearGarbageCells() {
    const SimCell* g = state_.grid;
    for (int y = 1; y <= height_ - 2; ++y)
        for (int i = y * width_ + 1, end = i + width_ - 2; i < end; ++i)
            if (g[i].kind == kGarbage || g[i].kind == Field::kBigGarbage) EmptyCell(i);
    clearGarbage_ = 0;
}

// ===================================================================== chains

int GumoChainSimulateBase::RunChains(int chain, uint32_t* garbage, int32_t* penalty) {
    trackedErased_ = 0;
    specialErased_ = 0;
    clearGarbage_ = 0;
    uint32_t totalGarbage = 0;
    int32_t pen = 0;
    if (score_) {
        score_->ResetRound();
        score_->SetPending(0);
    }
    for (;;) {
        if (score_) score_->BeginStep();
        visited_ = 0;
        bool erased = false;
        uint32_t colourMask = 0;
        // Erasures only take links away, so a step that cannot erase at its start never will.
        CellBits linked = 0;  // with neighbour links: the cells that have one
        const int listed = MayErase(&linked) ? listCount_ : 0;
        int li = 0;
        if (listed > 0 && listIsColourCells_ && state_.neighbourLinks) {
            // The list is every colour cell in index order: walk only the linked ones no group has
            // taken yet, and on by list position should a hit end the neighbour links.
            for (CellBits todo = listBits_ & linked; todo != 0 && state_.neighbourLinks;) {
                const int start = LowestCell(todo);
                CellBits group = 0;
                if (SearchGroup(start, linked, &colourMask, &pen, &group)) erased = true;
                todo &= ~(group | Bit(start));
                while (li < listed && list_[li] <= start) ++li;
            }
            if (state_.neighbourLinks) li = listed;
        }
        for (; li < listed; ++li)
            if (SearchGroup(list_[li], linked, &colourMask, &pen, nullptr)) erased = true;
        if (!erased) break;
        ++chain;
        const int colours = std::popcount(colourMask);
        pen -= colours * colours * 100;
        if (score_) {
            score_->EndErase();
            score_->ComputeScore(static_cast<uint32_t>(chain));
            totalGarbage += score_->ComputeGarbage(static_cast<uint32_t>(chain), false);
        }
        const bool moved = Gravity();
        if (relinkNeeded_) {
            ListColourCells();
            LinkAll();
            relinkNeeded_ = 0;
        } else if (!moved) {
            break;
        }
    }
    if (garbage) *garbage = totalGarbage;
    if (penalty) *penalty = pen;
    return chain;
}

bool GumoChainSimulateBase::SearchGroup(int start, CellBits linked, uint32_t* colourMask, int32_t* penalty,
                                        CellBits* groupOut) {
    return Cpu::UsePopcountInstruction() ? SearchGroupPopcnt(start, linked, colourMask, penalty, groupOut)
                                         : SearchGroupBase(start, linked, colourMask, penalty, groupOut);
}

GUMO_ALWAYS_INLINE bool GumoChainSimulateBase::SearchGroupBody(int start, CellBits linked, uint32_t* colourMask,
                                                               int32_t* penalty, CellBits* groupOut) {
    const SimCell* g = state_.grid;
    const uint8_t kind = g[start].kind;
    if ((visited_ & Bit(start)) != 0 || !IsColour(kind)) return false;
    int n = 0;
    CellBits group = 0;
    if (state_.neighbourLinks) {
        if ((linked & Bit(start)) == 0) return false;
        group = GroupOf(start);
        visited_ |= group;
        n = Count(group);
        if (groupOut) *groupOut = group;
    } else {
        if ((g[start].links & 0x0F) == 0) return false;
        const int w = width_;
        visited_ |= Bit(start);
        stack_[n++] = static_cast<uint16_t>(start);
        for (int r = 0; r < n; ++r) {
            const int i = stack_[r];
            const uint8_t l = g[i].links;
            const int next[4] = {i + w, i - w, i + 1, i - 1};  // below, above, right, left
            for (int d = 0; d < 4; ++d) {
                const int j = next[d];
                if ((l & (1 << d)) == 0 || (visited_ & Bit(j)) != 0) continue;
                visited_ |= Bit(j);
                stack_[n++] = static_cast<uint16_t>(j);
            }
        }
    }
    if (n < eraseCount_) return false;
    *colourMask |= 1u << (kind - 1);
    if (score_) score_->AddErased(kind, n);
    *penalty -= (n - eraseCount_) * (n - eraseCount_) * 100;
    if (group != 0)
        EraseSet(group, kind);
    else
        EraseGroup(n);
    if (clearGarbage_) ClearGarbageCells();
    return true;
}

GUMO_TARGET_POPCNT bool GumoChainSimulateBase::SearchGroupPopcnt(int start, CellBits linked, uint32_t* colourMask,
                                                                 int32_t* penalty, CellBits* groupOut) {
    return SearchGroupBody(start, linked, colourMask, penalty, groupOut);
}

bool GumoChainSimulateBase::SearchGroupBase(int start, CellBits linked, uint32_t* colourMask, int32_t* penalty,
                                            CellBits* groupOut) {
    return SearchGroupBody(start, linked, colourMask, penalty, groupOut);
}

// ===================================================================== loading

void GumoChainSimulateBase::LoadKinds(const uint32_t* kinds78) {
    ClearList();
    SimCell* g = state_.grid;
    for (CellBits& c : state_.kindSet) c &= ~innerCells_;
    const uint64_t innerRows = ((uint64_t{1} << (height_ - 1)) - 1) & ~uint64_t{1};
    for (int x = 1; x <= width_ - 2; ++x) state_.columnMask[x] &= ~innerRows;
    const bool field = width_ == 8 && height_ == 16;
    // Rows 1..height-2 are emptied; a field's rows 2..14 are then written whole.
    for (int y = 1; y <= (field ? 1 : height_ - 2); ++y)
        for (int i = y * width_ + 1, end = i + width_ - 2; i < end; ++i) {
            g[i].kind = kEmpty;
            g[i].links = 0;
        }
    if (field) {
        for (int r = 0; r < 13; ++r)
            for (int x = 0; x < 6; ++x) {
                const uint8_t k = SimKindFromFieldKind(kinds78[r * 6 + x]);
                const int i = (r + 2) * 8 + x + 1;
                g[i].kind = k;
                g[i].links = 0;
                if (k == kEmpty) continue;
                state_.columnMask[x + 1] |= uint64_t{1} << (r + 2);
                state_.kindSet[kKindSet[k]] |= Bit(i);
            }
    }
    // No inner cell has links now; the pieces settle and link with their equal neighbours.
    foreignLinks_ = 0;
    state_.neighbourLinks = 1;
    state_.staleLinkBits = 1;
    Gravity();
    LinkAll();
    ListColourCells();
}

void GumoChainSimulateBase::LoadFromField(Field::GumoFieldBase* field) {
    ClearList();
    SimCell* g = state_.grid;
    const int w = std::min(width_, static_cast<int>(field->GetColumnCount()));
    const int h = std::min(height_, static_cast<int>(field->GetRowCount()));
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            SimCell& c = g[CellIndex(x, y)];
            c.links = 0;
            const Field::Cell* fc = field->GetCell(x, y);
            if (fc == nullptr) {
                c.kind = kEmpty;
                continue;
            }
            const Obj::GumoObjBase* p = fc->piece;
            if (p == nullptr || fc->kind == 0) {
                c.kind = SimKindFromFieldKind(fc->kind);
                continue;
            }
            if (p->GetState() >= Obj::kErase) {
                c.kind = kEmpty;
                continue;
            }
            c.kind = SimKindFromFieldKind(fc->kind);
            if (IsColour(c.kind) && y > 2 && p->GetState() != Obj::kRest) AddToList(CellIndex(x, y));
        }
    RebuildKindSets();
    // Links are rebuilt from the kinds rather than copied, so they always agree with the grid.
    foreignLinks_ = 0;
    state_.neighbourLinks = 1;
    state_.staleLinkBits = 1;
    Gravity();
    LinkAll();
    ListColourCells();
}

// ===================================================================== trigger search

int GumoChainSimulateBase::Reachable(const SimCell* g, int cell, int reach) const {
    const auto occupied = [&](int i) { return i < 0 || i >= cells_ || g[i].kind != kEmpty; };
    if (!occupied(cell - width_)) return 1;
    const bool leftOcc = occupied(cell - 1);
    const bool rightOcc = occupied(cell + 1);
    if (leftOcc && rightOcc) return -1;
    const int below = cell + reach * width_;
    if (below >= cells_) return 1;
    if ((!leftOcc && occupied(below - 1)) || (!rightOcc && occupied(below + 1))) return 1;
    return 0;
}

int GumoChainSimulateBase::FindBestTrigger(int reach, TriggerRecord* record) {
    save_ = state_;
    triggerVisited_ = 0;
    const SimCell* saved = save_.grid;
    SimCell* g = state_.grid;
    uint16_t* stack = stack_;
    const int w = width_;
    int best = 0;
    TriggerRecord rec{};
    bool dirty = false;  // a trial ran since the state was last restored
    for (int y = 3; y <= height_ - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const int start = y * w + x;
            const uint8_t kind = saved[start].kind;
            if (!IsColour(kind) || (triggerVisited_ & Bit(start)) != 0) continue;
            if (Reachable(saved, start, reach) != 1) continue;
            if (dirty) RestoreState(save_);
            dirty = true;
            // The group grows along its links pass by pass; each gathered cell loses its links
            // (with neighbour links: it is erased below, which takes them anyway). A piece placed
            // into the group's one free neighbour has no links.
            const bool neighbourLinks = state_.neighbourLinks != 0;
            const CellBits same = Linkable(kind);
            CellBits placed = 0;
            int n = 0;
            stack[n++] = static_cast<uint16_t>(start);
            triggerVisited_ |= Bit(start);
            int passStart = 0;
            for (;;) {
                const int passEnd = n;
                int empties = 0;
                int lastEmpty = -1;
                for (int r = passStart; r < passEnd; ++r) {
                    const int i = stack[r];
                    const uint8_t l = g[i].links;
                    const int nb[4] = {i + w, i - w, i + 1, i - 1};
                    for (int d = 0; d < 4; ++d) {
                        const int j = nb[d];
                        const bool linked = neighbourLinks ? (placed & Bit(i)) == 0 && (same & Bit(j)) != 0
                                                           : (l & (1 << d)) != 0;
                        if (linked && (triggerVisited_ & Bit(j)) == 0) {
                            triggerVisited_ |= Bit(j);
                            stack[n++] = static_cast<uint16_t>(j);
                        } else if (g[j].kind == kEmpty && j >= 3 * w) {
                            ++empties;
                            lastEmpty = j;
                        }
                    }
                    if (!neighbourLinks) UnlinkCell(i);
                }
                passStart = passEnd;
                if (n < eraseCount_ && empties == 1 && lastEmpty >= 0) {
                    SetKind(lastEmpty, kind);
                    if (neighbourLinks) {
                        placed |= Bit(lastEmpty);
                    } else {
                        LinkCell(lastEmpty);
                        UnlinkCell(lastEmpty);
                    }
                    triggerVisited_ |= Bit(lastEmpty);
                    stack[n++] = static_cast<uint16_t>(lastEmpty);
                    continue;
                }
                if (passStart < n && n < eraseCount_) continue;  // linked members still to grow from
                break;
            }
            // The trial erases whatever it gathered, even short of eraseCount: the trigger piece
            // is assumed to complete the group.
            visited_ = 0;
            clearGarbage_ = 0;
            if (neighbourLinks) {
                CellBits cells = 0;
                for (int m = 0; m < n; ++m) cells |= Bit(stack[m]);
                EraseSet(cells, kind);
            } else {
                EraseGroup(n);
            }
            if (clearGarbage_) ClearGarbageCells();
            Gravity();
            // The chain run starts from every colour cell (when any group may erase at all).
            if (MayErase()) ListColourCells();
            uint32_t garbage = 0;
            if (score_) {
                score_->ResetRound();
                score_->SetPending(0);
            }
            const int chain = RunChains(1, &garbage, nullptr);
            if (chain > best) {
                best = chain;
                rec = TriggerRecord{};
                rec.garbage = garbage;
                rec.stacked = static_cast<uint16_t>(n);
                rec.cell = static_cast<uint16_t>(start);
                rec.chain = static_cast<uint8_t>(chain);
                rec.empty = empty_;
            }
        }
    if (dirty) RestoreState(save_);
    ClearList();
    if (record) *record = rec;
    return best;
}

int GumoChainSimulateBase::FindBestTriggerInField(Field::GumoFieldBase* field, TriggerRecord* record) {
    LoadFromField(field);
    return FindBestTrigger(height_, record);
}

int GumoChainSimulateBase::FindBestTriggerNear(const SimCell* grid, TriggerRecord* record) {
    SetGrid(grid);
    return FindBestTrigger(2, record);
}

}  // namespace Gumo::ChainSimulate
