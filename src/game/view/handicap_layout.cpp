/*
 * Computes where labels, marks and cursors sit in the selector texture, as grids whose cells are
 * two texels larger each way than their images.
 */
#include "src/game/view/handicap_layout.h"

#include <algorithm>

namespace Gumo {

HandicapRect HandicapLevelLabelRect(int level) {
  level = std::clamp(level, 0, 4);
  return {static_cast<float>((level % 3) * 82), static_cast<float>((level / 3) * 42), 80, 40};
}

HandicapRect HandicapPlayerMarkRect(int mark) {
  // Mark 14 gives k = 9, so column 1 and row 1: the cell at u 22, v 106.
  const int k = std::clamp(mark, 5, 28) - 5;
  return {static_cast<float>((k % 8) * 22), static_cast<float>(84 + (k / 8) * 22), 20, 20};
}

HandicapRect HandicapCursorRect(int player) {
  const int k = player & 3;
  return {static_cast<float>(176 + (k & 1) * 22), static_cast<float>(84 + (k >> 1) * 22), 20, 20};
}

const HandicapRect kHandicapBorder[8] = {
    {164, 42, 10, 10}, {177, 42, 8, 10}, {188, 42, 10, 10}, {200, 43, 10, 8},
    {164, 55, 10, 8},  {176, 54, 10, 10}, {189, 54, 8, 10}, {200, 54, 10, 10},
};

}  // namespace Gumo
