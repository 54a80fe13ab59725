/*
 * Finds the colour groups of a field whose removal sets off the longest chain, spreading the work
 * over many steps. Sizing must come first, then a start call takes a snapshot of the simulator's
 * grid and each step tries a few more groups on a fresh copy of it. The marks and the best chain
 * are updated as the scan goes, so while it runs they describe only the groups tried so far.
 */
#include "src/game/cpu/entertainment.h"

#include <algorithm>
#include <cstring>

namespace Gumo::ChainSimulate {

void Entertainment::InitHints(Field::GumoFieldBase* field) {
    Init(field);
    SizeHints();
}

void Entertainment::InitHints(int width, int height, int topRow, int eraseCount, std::unique_ptr<Score::Base> score) {
    Init(width, height, topRow, eraseCount, std::move(score));
    SizeHints();
}

void Entertainment::SizeHints() {
    const size_t cells = static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight());
    marks_.assign(cells, 0);
    hintVisited_.assign(cells, 0);
    gridCopy_.assign(cells, SimCell{});
    members_.assign(cells, 0);
    ResetHints();
}

void Entertainment::ResetHints() {
    std::fill(marks_.begin(), marks_.end(), 0);
    scanColumn_ = 0;
    scanRow_ = 0;
    scanCount_ = 0;
    running_ = 0;
}

void Entertainment::StartHintSearch(Field::GumoFieldBase* field) {
    // A search under way is left alone, so a start call may be repeated; empty marks mean that no
    // grid has been sized yet.
    if (running_ || marks_.empty()) return;
    LoadFromField(field);
    BeginScan();
}

void Entertainment::StartHintSearchOnGrid() {
    if (running_ || marks_.empty()) return;
    BeginScan();
}

void Entertainment::BeginScan() {
    // Trials erase and drop cells in the simulator's own grid, so each one is reloaded from this
    // copy.
    std::memcpy(gridCopy_.data(), GetGrid(), gridCopy_.size() * sizeof(SimCell));
    std::fill(hintVisited_.begin(), hintVisited_.end(), 0);
    std::fill(marks_.begin(), marks_.end(), 0);
    bestChain_ = 0;
    done_ = 0;
    scanColumn_ = 0;
    scanRow_ = 0;
    scanCount_ = 0;
    running_ = 1;
}

void Entertainment::StepHintSearch() {
    if (!running_) return;
    const int w = GetWidth(), h = GetHeight();
    int groups = 0;
    // The scan walks the playing area row by row from where the last step stopped.
    int y = scanRow_ + 1, x = scanColumn_ + 1;
    for (; y <= h - 2; ++y, x = 1) {
        for (; x <= w - 2; ++x) {
            const int start = CellIndex(x, y);
            const uint8_t kind = gridCopy_[static_cast<size_t>(start)].kind;
            if (kind < kColour1 || kind > kColour5 || hintVisited_[static_cast<size_t>(start)]) continue;
            SetGrid(gridCopy_.data());
            // An unreachable cell is not marked visited, so its group can still be tried from
            // another of its cells.
            if (IsReachable(start, h) != 1) continue;
            // The group through its links.
            int n = 0;
            hintVisited_[static_cast<size_t>(start)] = 1;
            members_[static_cast<size_t>(n++)] = static_cast<uint16_t>(start);
            // The member list doubles as the queue: r reads while n appends, and the visited flag
            // keeps a cell from entering twice.
            for (int r = 0; r < n; ++r) {
                const int i = members_[static_cast<size_t>(r)];
                const uint8_t l = GetCell(i).links;
                const int nb[4] = {(l & kLinkBelow) ? i + w : -1, (l & kLinkAbove) ? i - w : -1,
                                   (l & kLinkRight) ? i + 1 : -1, (l & kLinkLeft) ? i - 1 : -1};
                for (int j : nb) {
                    if (j < 0 || hintVisited_[static_cast<size_t>(j)]) continue;
                    hintVisited_[static_cast<size_t>(j)] = 1;
                    members_[static_cast<size_t>(n++)] = static_cast<uint16_t>(j);
                }
            }
            for (int m = 0; m < n; ++m) UnlinkCell(members_[static_cast<size_t>(m)]);
            EraseCells(members_.data(), n);
            Gravity();
            ListColourCells();  // the chain run starts from every piece that may now link
            const int chain = RunChains(1, nullptr, nullptr);
            // Chains of 2, 3, 3 and 1 leave the second and third groups marked: a longer chain
            // wipes the marks, an equal one adds to them.
            if (chain > bestChain_) {
                std::fill(marks_.begin(), marks_.end(), 0);
                bestChain_ = static_cast<uint8_t>(std::min(chain, 255));
            }
            if (chain >= bestChain_)
                for (int m = 0; m < n; ++m) marks_[members_[static_cast<size_t>(m)]] = 1;
            ++scanCount_;
            if (++groups >= kGroupsPerStep) {
                // Stopping at row 5, column 3 stores 4 and 3, so the next step resumes at row 5,
                // column 4.
                scanRow_ = y - 1;
                scanColumn_ = x;
                return;
            }
        }
    }
    done_ = 1;
    running_ = 0;
}

}  // namespace Gumo::ChainSimulate
