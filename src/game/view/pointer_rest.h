// The pointer over a match menu acts only once it has moved: a menu that opens under a resting
// pointer keeps its keyboard cursor, and a key press keeps the cursor until the pointer moves
// again.
#pragma once

namespace Gumo {

class PointerRest {
 public:
  // Takes the pointer where it is now as the resting place (a menu opens).
  void Settle(float x, float y) {
    x_ = x;
    y_ = y;
  }
  // True when the pointer lies elsewhere than at the last call (or the last Settle).
  bool Moved(float x, float y) {
    const bool moved = x != x_ || y != y_;
    x_ = x;
    y_ = y;
    return moved;
  }

 private:
  float x_ = -1.0f, y_ = -1.0f;
};

}  // namespace Gumo
