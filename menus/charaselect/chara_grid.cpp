/*
 * Answers the character-select screen's questions from the arguments and constant tables alone, so
 * no call depends on an earlier one. A cursor move takes two steps: the recent cells choose a link
 * table, then the neighbour is read from table A with that table's few exceptions laid over it.
 * The caller keeps the cell histories and passes them in.
 */
#include "menus/charaselect/chara_grid.h"

#include <cstdio>

#include "src/system/core/random.h"

namespace gumo::menu::charasel {
namespace {

// Neighbours of each cell: up, down, left, right.
struct Links {
    int8_t up, down, left, right;
};

// Not symmetric around the short last row: 17 goes down to 21, but 21 goes up to 16. The
// exceptions in LinksOf exist for such pairs.
constexpr Links kLinksA[kGridCells] = {
    {20, 5, 4, 1},    {21, 6, 0, 2},    {21, 7, 1, 3},    {22, 8, 2, 4},    {23, 9, 3, 0},
    {0, 10, 9, 6},    {1, 11, 5, 7},    {2, 12, 6, 8},    {3, 13, 7, 9},    {4, 14, 8, 5},
    {5, 15, 14, 11},  {6, 16, 10, 12},  {7, 17, 11, 13},  {8, 18, 12, 14},  {9, 19, 13, 10},
    {10, 20, 19, 16}, {11, 21, 15, 17}, {12, 21, 16, 18}, {13, 22, 17, 19}, {14, 23, 18, 15},
    {15, 0, 23, 21},  {16, 1, 20, 22},  {18, 3, 21, 23},  {19, 4, 22, 20},
};

// The cells of the middle column and the middle of the last row.
bool IsMiddleCell(int8_t cell) {
    return cell == 2 || cell == 7 || cell == 12 || cell == 17 || cell == 21 || cell == 22;
}

// Indexes the table unchecked, so cell must be 0-23; GridNeighbour ensures that.
Links LinksOf(GridLinks table, int8_t cell) {
    Links l = kLinksA[cell];
    if (table == GridLinks::kB) {
        if (cell == 21) l.up = 17, l.down = 2;
        if (cell == 22) l.up = 17;
    } else if (table == GridLinks::kC) {
        if (cell == 2) l.up = 22;
        if (cell == 17) l.down = 22;
        if (cell == 21) l.up = 17;
        if (cell == 22) l.up = 17, l.down = 2;
    }
    return l;
}

}  // namespace

int32_t GetCharacterAtGridSlot(uint8_t slot) { return slot < kGridCells ? slot : -1; }

uint32_t GetGridSlotOfCharacter(uint32_t character) {
    for (uint8_t slot = 0; slot < kGridCells; ++slot)
        if (static_cast<uint32_t>(GetCharacterAtGridSlot(slot)) == character) return slot;
    return kGridCells;
}

int32_t CheckedCharacter(int32_t id) { return id >= 0 && id < kGridCells ? id : 0; }

GridLinks ChooseGridLinks(const int8_t history[kCellHistory]) {
    if (!IsMiddleCell(history[0]) || !IsMiddleCell(history[1])) return GridLinks::kA;
    // The more recent of 21 and 22 decides. History 17, 22 gives C, so down from 17 returns to 22;
    // history 21, 17 gives B, so up from 21 returns to 17.
    for (int i = 0; i < kCellHistory; ++i) {
        if (history[i] == 22) return GridLinks::kC;
        if (history[i] == 21) break;
    }
    return GridLinks::kB;
}

int8_t GridNeighbour(GridLinks links, int8_t cell, GridMove move) {
    if (cell < 0 || cell >= kGridCells) return cell;
    const Links l = LinksOf(links, cell);
    switch (move) {
        case GridMove::kUp: return l.up;
        case GridMove::kDown: return l.down;
        case GridMove::kLeft: return l.left;
        case GridMove::kRight: return l.right;
    }
    return cell;
}

int8_t PickRandomCell(const int8_t recent[kRecentRolls]) {
    int8_t free[kGridCells];
    int n = 0;
    for (int8_t cell = 0; cell < kGridCells; ++cell) {
        bool used = false;
        for (int i = 0; i < kRecentRolls; ++i) used = used || recent[i] == cell;
        if (!used) free[n++] = cell;
    }
    // At most five cells are excluded, so n is at least 19 and never zero.
    return free[SysRand(static_cast<uint16_t>(n))];
}

int NextPicker(int picker, int count, bool tournament, const bool computer[kMaxPlayers]) {
    for (int p = picker + 1; p < count && p < kMaxPlayers; ++p)
        if (tournament || computer[p]) return p;
    return picker;
}

int PreviousPicker(int picker, bool tournament, const bool computer[kMaxPlayers]) {
    // Player 0 is the fallback whatever his computer flag says: with computers at 2 and 5, going
    // back from 5 gives 2, then 0.
    for (int p = picker - 1; p > 0; --p)
        if (p < kMaxPlayers && (tournament || computer[p])) return p;
    return 0;
}

bool IsTeamDecisionRefused(int player, int count, const int32_t* stages, const int8_t* teams, int8_t team) {
    constexpr int32_t kTeamDecided = 6;
    for (int p = 0; p < count; ++p) {
        if (p == player) continue;
        if (stages[p] != kTeamDecided || teams[p] != team) return false;
    }
    // With one player the loop compares nobody, and this keeps the lone decision from being
    // refused.
    return count > 1;
}

int32_t HintLayoutOfBits(uint8_t bits) {
    static constexpr struct {
        uint8_t bits;
        int32_t layout;
    } kTable[] = {{0, 26},  {1, 16},  {2, 17},  {3, 15},  {7, 12},  {9, 14},  {11, 13},
                  {15, 8},  {33, 33}, {35, 32}, {39, 29}, {41, 31}, {43, 30}, {47, 28}};
    for (const auto& row : kTable)
        if (row.bits == bits) return row.layout;
    return -1;
}

void StackLabelMotion(uint32_t mask, char out[16]) {
    int length = 0;
    int shown = 0;
    out[0] = '\0';
    for (int bit = 0; bit < kMaxPlayers && shown < 4; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        // length leaves out the terminator, so each write starts on the previous one. Mask 0x56
        // builds "2_3_5_7"; with the final p and terminator that takes 9 of the 16 bytes.
        length += std::snprintf(out + length, static_cast<size_t>(16 - length), shown == 0 ? "%d" : "_%d", bit + 1);
        ++shown;
    }
    if (shown > 0) std::snprintf(out + length, static_cast<size_t>(16 - length), "p");
}

}  // namespace gumo::menu::charasel
