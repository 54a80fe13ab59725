// Crowded CPU test fields: settled fields in which no colour group reaches four, for the CPU's
// tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace Gumo::CpuTest {

// A settled field of `pieces` pieces (colours 1..`colours`, and one in ten garbage when asked) in
// which no colour group reaches 4, the spawn column kept two rows short of the top so that the
// CPU still has moves. `random.Below(n)` draws 0..n-1. 78 field kind codes, rows 2..14.
template <typename Random>
std::vector<uint32_t> CrowdedField(Random& random, int pieces, uint32_t colours, bool garbage) {
    int cell[12][6] = {};  // [row from bottom][column]
    int height[6] = {};
    const auto groupSize = [&](int row, int col, int colour) {
        bool seen[12][6] = {};
        int stack[72][2];
        int n = 0, top = 0;
        stack[top][0] = row, stack[top][1] = col, ++top;
        seen[row][col] = true;
        while (top > 0) {
            --top;
            const int y = stack[top][0], x = stack[top][1];
            ++n;
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& o : d) {
                const int yy = y + o[0], xx = x + o[1];
                if (yy < 0 || yy >= 12 || xx < 0 || xx >= 6 || seen[yy][xx] || cell[yy][xx] != colour) continue;
                seen[yy][xx] = true;
                stack[top][0] = yy, stack[top][1] = xx, ++top;
            }
        }
        return n;
    };
    int placed = 0;
    for (int tries = 0; placed < pieces && tries < 5000; ++tries) {
        const int col = static_cast<int>(random.Below(6));
        if (height[col] >= (col == 2 ? 9 : 11)) continue;
        const int colour = garbage && random.Below(10) == 0 ? 6 : 1 + static_cast<int>(random.Below(colours));
        const int row = height[col];
        cell[row][col] = colour;
        if (colour != 6 && groupSize(row, col, colour) >= 4) {
            cell[row][col] = 0;
            continue;
        }
        ++height[col];
        ++placed;
    }
    std::vector<uint32_t> kinds(78, 0);
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 6; ++col)
            kinds[static_cast<size_t>((12 - row) * 6 + col)] = static_cast<uint32_t>(cell[row][col]);
    return kinds;
}

}  // namespace Gumo::CpuTest
