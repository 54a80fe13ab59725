/*
 * Turns raw replay and player values into what the two screens draw: image cells, digits, list
 * positions, the posting order and the television wall's next change. A digit or tag of -1 means
 * hidden, and list functions return a zero position for an empty list. State is kept in two
 * places: the caller's use counts, which PickTv raises, and the one StationMemory, which lasts
 * until the program ends.
 */
#include "menus/station/station_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gumo::menu::station {
namespace station_tables {

constexpr int32_t kBrowserComputerCells[12] = {8, 9, 10, 12, 8, 11, 13, 8, 8, 14, 8, 8};
// The row is the number of computers already met, capped at 2, and the column the player's
// position. Person, computer, computer, person gives cells 0, 9, 11 and 3.
constexpr int32_t kPostComputerCells[3][4] = {{8, 9, 10, 12}, {8, 8, 11, 13}, {8, 8, 8, 14}};

// Needs at least 38 header bytes. The year is stored low byte first.
uint32_t DateKey(const uint8_t* h) {
    const uint32_t year = static_cast<uint32_t>(h[32]) | static_cast<uint32_t>(h[33]) << 8;
    return (((year * 100u + h[34]) * 100u + h[35]) * 100u + h[36]) * 100u + h[37];
}

}  // namespace station_tables

namespace st = station_tables;

std::u16string ReplayVersionText(uint32_t version) {
    char b[16];
    std::snprintf(b, sizeof b, "%d", static_cast<int>(version));
    return std::u16string(b, b + std::strlen(b));
}

int32_t ReplayTagCell(uint32_t tag) { return tag <= 10 ? static_cast<int32_t>(tag) : -1; }

int32_t ThumbnailCell(int32_t character, bool mirrored) {
    // An out-of-range character becomes 0, so 24 gives cell 0 and not the cell of 23.
    const int32_t c = character >= 0 && character <= 23 ? character : 0;
    if (mirrored && c == 2) return 3;
    if (mirrored && c == 6) return 8;
    // Cells 3 and 8 hold the two mirrored pictures, so later characters move up: 3 to 6 become 4
    // to 7, and 7 to 23 become 9 to 25.
    return c + (c < 3 ? 0 : c < 7 ? 1 : 2);
}

std::array<int32_t, 4> RankDigits(uint32_t rank) {
    std::array<int32_t, 4> d{};
    uint32_t place = 1;
    // Leading zeros are hidden but inner ones stay: 305 gives {5, 0, 3, -1}. Rank 0 hides all four
    // casts.
    for (int i = 0; i < 4; ++i, place *= 10) d[static_cast<size_t>(i)] = rank / place != 0 ? static_cast<int32_t>(rank / place % 10) : -1;
    return d;
}

std::array<int32_t, 3> CounterDigits(int32_t value, bool leftAligned) {
    const int32_t v = std::clamp(value, 0, 999);
    const int32_t places[3] = {v / 100, v / 10 % 10, v % 10};
    std::array<int32_t, 3> d = {-1, -1, -1};
    if (leftAligned) {
        // 42 gives {4, 2, -1} here and {-1, 4, 2} in the other branch; 0 still shows one digit.
        int first = v >= 100 ? 0 : v >= 10 ? 1 : 2;
        for (int i = first, k = 0; i < 3; ++i, ++k) d[static_cast<size_t>(k)] = places[i];
    } else {
        d[2] = places[2];
        if (v >= 10) d[1] = places[1];
        if (v >= 100) d[0] = places[0];
    }
    return d;
}

uint8_t DisplayModeOfKind(uint32_t kind) {
    constexpr uint8_t kModes[4] = {0, 2, 3, 1};
    return kind < 4 ? kModes[kind] : 2;
}

uint32_t RankOfPosition(const uint8_t recentPages[3], int32_t position) {
    uint32_t page = 1;
    for (int i = 2; i >= 0; --i)
        if (recentPages[i] != 255) {
            page = recentPages[i];
            break;
        }
    // Pages {1, 4, 255} use page 4, so position 0 has rank 201.
    const uint32_t rank = 50u * page + 1u + static_cast<uint32_t>(std::max(position, 0));
    return std::min<uint32_t>(rank, 9999);
}

int32_t BrowserLabelCell(bool manyPlayers, bool computer, uint8_t a, uint8_t b) {
    if (manyPlayers) {
        if (b == 0) return a;
        if (b >= 8) return 8;
        return 8 + a * (a - 1) / 2 + b;
    }
    if (!computer) return a;
    const uint32_t i = static_cast<uint32_t>(a) + 4u * b;
    return i < 12 ? st::kBrowserComputerCells[i] : 8;
}

std::array<int32_t, 4> PostLabelCells(const bool computer[4]) {
    std::array<int32_t, 4> cells{};
    int c = 0;
    for (int i = 0; i < 4; ++i) {
        if (!computer[i]) {
            cells[static_cast<size_t>(i)] = i;
            continue;
        }
        cells[static_cast<size_t>(i)] = st::kPostComputerCells[std::min(c, 2)][i];
        ++c;
    }
    return cells;
}

ListPos SetCursorToItem(ListPos now, int32_t item, int32_t row, int32_t count, int32_t rows) {
    ListPos p = now;
    if (count <= 0) return {};
    item = std::clamp(item, 0, count - 1);
    if (row >= 0) {
        row = std::min(row, rows - 1);
        p.cursor = row;
        // The view is then pulled back if it runs past the end: with 20 items and 8 rows, item 18
        // on row 2 wants top 16, gets 12, and the cursor moves to row 6.
        p.top = item - row;
        if (p.top >= 0 && count >= rows) {
            if (p.top > count - rows) {
                p.top = count - rows;
                p.cursor = item - p.top;
            }
        } else {
            p.top = 0;
            p.cursor = item;
        }
        return p;
    }
    if (item >= now.top && item < now.top + rows) {
        p.cursor = item - now.top;
    } else if (item + rows < count) {
        p.top = item;
        p.cursor = 0;
    } else {
        p.top = count - rows;
        p.cursor = item - p.top;
        if (p.top < 0) {
            p.top = 0;
            p.cursor = item;
        }
    }
    return p;
}

ListPos ClampListPos(ListPos p, int32_t count, int32_t rows) {
    if (count <= 0) return {};
    p.cursor = std::clamp(p.cursor, 0, rows - 1);
    p.top = std::clamp(p.top, 0, std::max(count - rows, 0));
    // Happens just when the list is shorter than the view, where top is already 0.
    if (p.top + p.cursor >= count) p.cursor = count - 1 - p.top;
    return p;
}

void SortNewestFirst(const uint8_t* const* headers, int32_t count, uint32_t* order) {
    const int32_t n = std::clamp(count, 0, kPostListCapacity);
    const uint8_t* h[kPostListCapacity] = {};
    for (int32_t i = 0; i < n; ++i) {
        h[i] = headers[i];
        order[i] = static_cast<uint32_t>(i);
    }
    for (int32_t i = 0; i < n; ++i) {
        if (h[i] == nullptr) continue;
        // The inner loop must run from 0: with this comparison, starting at i + 1 would sort
        // oldest first. Null headers are skipped and keep their positions.
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || h[j] == nullptr) continue;
            if (st::DateKey(h[j]) < st::DateKey(h[i])) {
                std::swap(h[i], h[j]);
                std::swap(order[i], order[j]);
            }
        }
    }
}

int32_t PickTvPicture(const int32_t pictures[kTvCount], int32_t t, int32_t start) {
    const int32_t row = t / 7, col = t % 7;
    int32_t p = ((start % kTvPictures) + kTvPictures) % kTvPictures;
    // The neighbourhood includes set t itself, so its present picture is not chosen again. At most
    // 9 of the 15 pictures are blocked, so a free one is found within the loop.
    for (int tries = 0; tries < kTvPictures; ++tries) {
        bool used = false;
        for (int r = row - 1; r <= row + 1 && !used; ++r)
            for (int c = col - 1; c <= col + 1 && !used; ++c)
                if (r >= 0 && r < 4 && c >= 0 && c < 7 && pictures[r * 7 + c] == p) used = true;
        if (!used) return p;
        p = (p + 1) % kTvPictures;
    }
    return p;
}

int32_t PickTv(int32_t uses[kTvCount], int32_t start) {
    int32_t best = ((start % kTvCount) + kTvCount) % kTvCount;
    bool again = true;
    while (again) {
        again = false;
        for (int k = 1; k < kTvCount; ++k) {
            const int32_t t = (best + k) % kTvCount;
            // Each jump lowers the count held by best, so the restarts come to an end.
            if (uses[t] < uses[best]) {
                best = t;
                again = true;
                break;
            }
        }
    }
    ++uses[best];
    return best;
}

StationMemory& GetStationMemory() {
    static StationMemory memory;
    return memory;
}

}  // namespace gumo::menu::station
