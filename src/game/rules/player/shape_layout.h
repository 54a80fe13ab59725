// Where the pieces of a falling shape sit around its axis piece, by rotation. The pair controller
// places and lands its pieces by these tables, and the CPU's search predicts placements by them.
#pragma once

namespace Gumo::Operate {

struct CellOffset {
  int dx, dy;
};

// Cell offsets of pieces 0..3 by rotation 0..3 (y grows downward); piece 0 is the axis.
inline constexpr CellOffset kShapeOffsets[4][4] = {{{0, 0}, {0, -1}, {1, 0}, {1, -1}},
                                                   {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                                   {{0, 0}, {0, 1}, {-1, 0}, {-1, 1}},
                                                   {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}};

// The pieces of each rotation in bottom-first order, the order in which they come to rest.
inline constexpr int kShapeBottomFirst[4][4] = {{0, 2, 1, 3}, {2, 3, 0, 1}, {3, 1, 2, 0}, {1, 0, 3, 2}};

}  // namespace Gumo::Operate
