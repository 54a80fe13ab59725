#include "src/game/cpu/chain_simulate.h"

#include <algorithm>
#include <cstring>

#include "src/game/rules/field/field.h"
#include "src/game/rules/field/field_object.h"
#include "src/game/rules/field/field_owner.h"

namespace Gumo::ChainSimulate {

uint8_t SimKindFromFieldKind(uint32_t k) {
    // The field numbers hardened colour pieces 9-13; here they are 14-18. The field's two-hit
    // garbage (7) is the simulator's 7; its large garbage parts are plain (22) or hard (23).
    if (k >= Field::kHardColour1 && k <= Field::kHardColour5) return static_cast<uint8_t>(k + 5);
    if (k == Field::kBigGarbage) return kGarbage;
    if (k == 23) return kHardGarbage;
    return static_cast<uint8_t>(k > 255 ? 255 : k);
}

void GumoChainSimulateBase::Init(int width, int height, int topRow, int eraseCount,
                                 std::unique_ptr<Score::Base> score) {
    width_ = std::clamp(width, 3, 64);
    height_ = std::clamp(height, 5, 64);
    topRow_ = std::clamp(topRow, 0, height_ - 2);
    eraseCount_ = std::max(eraseCount, 1);
    score_ = std::move(score);
    const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    list_.assign(static_cast<size_t>(width_ - 2) * static_cast<size_t>(height_ - 2), 0);
    listCount_ = 0;
    grid_.assign(cells, SimCell{});
    save_.assign(cells, SimCell{});
    visited_.assign(cells, 0);
    triggerVisited_.assign(cells, 0);
    stack_.assign(cells, 0);
    for (size_t i = 0; i < cells; ++i) grid_[i].index = static_cast<uint16_t>(i);
    for (int y = 0; y < height_; ++y) {
        grid_[static_cast<size_t>(CellIndex(0, y))].kind = kWall;
        grid_[static_cast<size_t>(CellIndex(width_ - 1, y))].kind = kWall;
    }
    for (int x = 0; x < width_; ++x) grid_[static_cast<size_t>(CellIndex(x, height_ - 1))].kind = kWall;
}

void GumoChainSimulateBase::Init(Field::GumoFieldBase* field) {
    Score::Base* s = field->GetPlayer()->GetScore();
    Init(static_cast<int>(field->GetColumnCount()), static_cast<int>(field->GetRowCount()),
         field->GetLandTopRow(), static_cast<int>(field->Rule().eraseCount),
         std::unique_ptr<Score::Base>(s ? s->Clone() : nullptr));
}

void GumoChainSimulateBase::AddToList(int cell) {
    if (listCount_ < static_cast<int>(list_.size())) list_[static_cast<size_t>(listCount_++)] = static_cast<uint16_t>(cell);
}

void GumoChainSimulateBase::SetGrid(const SimCell* grid) {
    std::memcpy(grid_.data(), grid, grid_.size() * sizeof(SimCell));
    listCount_ = 0;
}

void GumoChainSimulateBase::LinkCell(int cell) {
    SimCell& c = grid_[static_cast<size_t>(cell)];
    c.links &= 0xF0;
    if (!IsColour(c.kind)) return;
    const auto link = [&](int n, uint8_t mine, uint8_t theirs) {
        SimCell& o = grid_[static_cast<size_t>(n)];
        if (o.kind != c.kind) return;
        c.links |= mine;
        o.links |= theirs;
    };
    if (cell - width_ > 3 * width_) link(cell - width_, kLinkAbove, kLinkBelow);
    link(cell + width_, kLinkBelow, kLinkAbove);
    link(cell - 1, kLinkLeft, kLinkRight);
    link(cell + 1, kLinkRight, kLinkLeft);
}

void GumoChainSimulateBase::UnlinkCell(int cell) {
    SimCell& c = grid_[static_cast<size_t>(cell)];
    const uint8_t l = c.links;
    if (l & kLinkBelow) grid_[static_cast<size_t>(cell + width_)].links &= static_cast<uint8_t>(~kLinkAbove);
    if (l & kLinkAbove) grid_[static_cast<size_t>(cell - width_)].links &= static_cast<uint8_t>(~kLinkBelow);
    if (l & kLinkRight) grid_[static_cast<size_t>(cell + 1)].links &= static_cast<uint8_t>(~kLinkLeft);
    if (l & kLinkLeft) grid_[static_cast<size_t>(cell - 1)].links &= static_cast<uint8_t>(~kLinkRight);
    c.links &= 0xF0;
}

void GumoChainSimulateBase::ListColourCells() {
    listCount_ = 0;
    for (int y = 3; y <= height_ - 2; ++y)
        for (int x = 1; x <= width_ - 2; ++x)
            if (IsColour(grid_[static_cast<size_t>(CellIndex(x, y))].kind)) AddToList(CellIndex(x, y));
}

void GumoChainSimulateBase::LinkAll() {
    for (int y = 3; y <= height_ - 2; ++y)
        for (int x = 1; x <= width_ - 2; ++x)
            if (IsColour(grid_[static_cast<size_t>(CellIndex(x, y))].kind)) LinkCell(CellIndex(x, y));
}

bool GumoChainSimulateBase::Gravity() {
    listCount_ = 0;
    empty_ = 1;
    bool moved = false;
    for (int x = 1; x <= width_ - 2; ++x) {
        int slot = height_ - 2;  // landing row
        for (int y = height_ - 2; y >= topRow_; --y) {
            const int i = CellIndex(x, y);
            SimCell& c = grid_[static_cast<size_t>(i)];
            if (c.kind == kEmpty) continue;
            empty_ = 0;
            if (c.kind == kWall) {
                slot = y - 1;
                continue;
            }
            if (slot != y && grid_[static_cast<size_t>(i + width_)].kind == kEmpty) {
                // Links are cleared on both sides before the piece leaves, so no neighbour keeps a
                // link to the emptied cell.
                UnlinkCell(i);
                const int to = CellIndex(x, slot);
                SimCell& d = grid_[static_cast<size_t>(to)];
                d.kind = c.kind;
                d.links = static_cast<uint8_t>(c.links & 0xF0);
                c.kind = kEmpty;
                c.links = 0;
                moved = true;
                if (IsColour(d.kind) && to > 3 * width_) {
                    LinkCell(to);
                    AddToList(to);
                }
                --slot;
            } else {
                slot = y - 1;
            }
        }
    }
    return moved;
}

int GumoChainSimulateBase::DropPiece(int column, int row, uint8_t kind) {
    if (column < 1 || column > width_ - 2 || row < 0 || row > height_ - 2) return -1;
    if (grid_[static_cast<size_t>(CellIndex(column, row))].kind != kEmpty) return -1;
    int y = row;
    while (grid_[static_cast<size_t>(CellIndex(column, y + 1))].kind == kEmpty) ++y;
    const int i = CellIndex(column, y);
    grid_[static_cast<size_t>(i)].kind = kind;
    grid_[static_cast<size_t>(i)].links = 0;
    if (IsColour(kind) && y >= 3) {
        AddToList(i);
        LinkCell(i);
    }
    return y;
}

void GumoChainSimulateBase::HitCell(int cell) {
    SimCell& c = grid_[static_cast<size_t>(cell)];
    const uint8_t k = c.kind;
    if (k == kTwoHitGarbage) {
        visited_[static_cast<size_t>(cell)] = 1;
        c.links = 0x10;
        c.kind = kGarbage;
    } else if (k >= kHardColour1 && k <= kHardColour5) {
        c.kind = static_cast<uint8_t>(k - 13);
        relinkNeeded_ = 1;
    } else if (k == kGarbage) {
        if (score_) {
            if ((c.links >> 4) == 1)
                score_->AddErased(visited_[static_cast<size_t>(cell)] ? kTwoHitGarbage : kGarbage, 1);
            else
                score_->AddErased(kGarbage, 1);  // the field counts plain garbage too
        }
        c.kind = kEmpty;
        c.links = 0;
    } else if (k == kOneHit || k == kHardGarbage) {
        if (score_) score_->AddErased(k, 1);
        c.kind = kEmpty;
        c.links = 0;
    } else if (k >= kSpecial1 && k <= kSpecial10) {
        if (score_) score_->AddErased(k, 1);
        specialErased_ = 1;
        if (k == kClearGarbageSpecial) clearGarbage_ = 1;
        c.kind = kEmpty;
        c.links = 0;
    } else if (k >= kTwoHitSpecial1 && k <= kTwoHitSpecial10) {
        c.kind = static_cast<uint8_t>(k - 10);
    }
}

void GumoChainSimulateBase::EraseGroup(int count) {
    for (int n = 0; n < count; ++n) {
        const int i = stack_[static_cast<size_t>(n)];
        SimCell& c = grid_[static_cast<size_t>(i)];
        UnlinkCell(i);
        c.kind = kEmpty;
        c.links = 0;
        if (i == trackedCell_) trackedErased_ = 1;
        HitCell(i - width_);
        HitCell(i + width_);
        HitCell(i - 1);
        HitCell(i + 1);
    }
}

void GumoChainSimulateBase::EraseCells(const uint16_t* cells, int count) {
    count = std::clamp(count, 0, static_cast<int>(stack_.size()));
    std::copy(cells, cells + count, stack_.begin());
    clearGarbage_ = 0;
    std::fill(visited_.begin(), visited_.end(), 0);
    EraseGroup(count);
    if (clearGarbage_) ClearGarbageCells();
}

void GumoChainSimulateBase::ClearGarbageCells() {
    for (int y = 1; y <= height_ - 2; ++y)
        for (int x = 1; x <= width_ - 2; ++x) {
            SimCell& c = grid_[static_cast<size_t>(CellIndex(x, y))];
            if (c.kind == kGarbage || c.kind == Field::kBigGarbage) {
                c.kind = kEmpty;
                c.links = 0;
            }
        }
    clearGarbage_ = 0;
}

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
        std::fill(visited_.begin(), visited_.end(), 0);
        bool erased = false;
        uint32_t colourMask = 0;
        for (int li = 0; li < listCount_; ++li) {
            const int start = list_[static_cast<size_t>(li)];
            const SimCell& s = grid_[static_cast<size_t>(start)];
            if (visited_[static_cast<size_t>(start)] || (s.links & 0x0F) == 0 || !IsColour(s.kind)) continue;
            const uint8_t kind = s.kind;
            int n = 0;
            visited_[static_cast<size_t>(start)] = 1;
            stack_[static_cast<size_t>(n++)] = static_cast<uint16_t>(start);
            for (int r = 0; r < n; ++r) {
                const int i = stack_[static_cast<size_t>(r)];
                const uint8_t l = grid_[static_cast<size_t>(i)].links;
                const int next[4] = {(l & kLinkBelow) ? i + width_ : -1, (l & kLinkAbove) ? i - width_ : -1,
                                     (l & kLinkRight) ? i + 1 : -1, (l & kLinkLeft) ? i - 1 : -1};
                for (int j : next) {
                    if (j < 0 || visited_[static_cast<size_t>(j)]) continue;
                    visited_[static_cast<size_t>(j)] = 1;
                    stack_[static_cast<size_t>(n++)] = static_cast<uint16_t>(j);
                }
            }
            if (n < eraseCount_) continue;
            erased = true;
            colourMask |= 1u << (kind - 1);
            if (score_) score_->AddErased(kind, n);
            pen -= (n - eraseCount_) * (n - eraseCount_) * 100;
            EraseGroup(n);
            if (clearGarbage_) ClearGarbageCells();
        }
        if (!erased) break;
        ++chain;
        int colours = 0;
        for (uint32_t m = colourMask; m; m &= m - 1) ++colours;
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

void GumoChainSimulateBase::LoadKinds(const uint32_t* kinds78) {
    listCount_ = 0;
    for (int y = 1; y <= height_ - 2; ++y)
        for (int x = 1; x <= width_ - 2; ++x) {
            SimCell& c = grid_[static_cast<size_t>(CellIndex(x, y))];
            c.kind = kEmpty;
            c.links = 0;
        }
    if (width_ == 8 && height_ == 16) {
        for (int r = 0; r < 13; ++r)
            for (int x = 0; x < 6; ++x)
                grid_[static_cast<size_t>(CellIndex(x + 1, r + 2))].kind = SimKindFromFieldKind(kinds78[r * 6 + x]);
    }
    Gravity();
    LinkAll();
    ListColourCells();
}

void GumoChainSimulateBase::LoadFromField(Field::GumoFieldBase* field) {
    listCount_ = 0;
    const int w = std::min(width_, static_cast<int>(field->GetColumnCount()));
    const int h = std::min(height_, static_cast<int>(field->GetRowCount()));
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            SimCell& c = grid_[static_cast<size_t>(CellIndex(x, y))];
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
    // Links are rebuilt from the kinds rather than copied, so they always agree with the grid.
    Gravity();
    LinkAll();
    ListColourCells();
}

int GumoChainSimulateBase::IsReachable(int cell, int reach) const {
    const auto occupied = [&](int i) { return i < 0 || i >= static_cast<int>(grid_.size()) || grid_[static_cast<size_t>(i)].kind != kEmpty; };
    if (!occupied(cell - width_)) return 1;
    const bool leftOcc = occupied(cell - 1);
    const bool rightOcc = occupied(cell + 1);
    if (leftOcc && rightOcc) return -1;
    const int below = cell + reach * width_;
    if (below >= static_cast<int>(grid_.size())) return 1;
    if ((!leftOcc && occupied(below - 1)) || (!rightOcc && occupied(below + 1))) return 1;
    return 0;
}

int GumoChainSimulateBase::FindBestTrigger(int reach, TriggerRecord* record) {
    std::memcpy(save_.data(), grid_.data(), grid_.size() * sizeof(SimCell));
    std::fill(triggerVisited_.begin(), triggerVisited_.end(), 0);
    int best = 0;
    TriggerRecord rec{};
    for (int y = 3; y <= height_ - 2; ++y)
        for (int x = 1; x <= width_ - 2; ++x) {
            const int start = CellIndex(x, y);
            const uint8_t kind = save_[static_cast<size_t>(start)].kind;
            if (!IsColour(kind) || triggerVisited_[static_cast<size_t>(start)]) continue;
            std::memcpy(grid_.data(), save_.data(), grid_.size() * sizeof(SimCell));
            if (IsReachable(start, reach) != 1) continue;
            int n = 0;
            stack_[static_cast<size_t>(n++)] = static_cast<uint16_t>(start);
            triggerVisited_[static_cast<size_t>(start)] = 1;
            int passStart = 0;
            for (;;) {
                const int passEnd = n;
                int empties = 0;
                int lastEmpty = -1;
                for (int r = passStart; r < passEnd; ++r) {
                    const int i = stack_[static_cast<size_t>(r)];
                    const uint8_t l = grid_[static_cast<size_t>(i)].links;
                    const int nb[4] = {i + width_, i - width_, i + 1, i - 1};
                    const uint8_t bit[4] = {kLinkBelow, kLinkAbove, kLinkRight, kLinkLeft};
                    for (int d = 0; d < 4; ++d) {
                        const int j = nb[d];
                        if ((l & bit[d]) && !triggerVisited_[static_cast<size_t>(j)]) {
                            triggerVisited_[static_cast<size_t>(j)] = 1;
                            stack_[static_cast<size_t>(n++)] = static_cast<uint16_t>(j);
                        } else if (grid_[static_cast<size_t>(j)].kind == kEmpty && j >= 3 * width_) {
                            ++empties;
                            lastEmpty = j;
                        }
                    }
                    UnlinkCell(i);
                }
                passStart = passEnd;
                if (n < eraseCount_ && empties == 1 && lastEmpty >= 0) {
                    grid_[static_cast<size_t>(lastEmpty)].kind = kind;
                    LinkCell(lastEmpty);
                    UnlinkCell(lastEmpty);
                    triggerVisited_[static_cast<size_t>(lastEmpty)] = 1;
                    stack_[static_cast<size_t>(n++)] = static_cast<uint16_t>(lastEmpty);
                    continue;
                }
                if (passStart < n && n < eraseCount_) continue;  // linked members still to grow from
                break;
            }
            // The trial erases whatever it gathered, even short of eraseCount: the trigger piece
            // is assumed to complete the group.
            std::fill(visited_.begin(), visited_.end(), 0);
            clearGarbage_ = 0;
            EraseGroup(n);
            if (clearGarbage_) ClearGarbageCells();
            Gravity();
            listCount_ = 0;
            AddToList(start);
            // Gravity lists every moved colour cell; the chain run starts from those.
            ListColourCells();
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
    std::memcpy(grid_.data(), save_.data(), grid_.size() * sizeof(SimCell));
    listCount_ = 0;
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
