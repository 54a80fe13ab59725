// The queue of pending user notices that the main menus show one at a time (a player who joined,
// left, or sent something), and the pointer hit areas of menus.
//
// Contract for users:
// - UserNoticeQueue holds at most 4 notices, read from the head in the order they were pushed.
//   Push refuses a fifth (the queue never overwrites a notice it still holds). Names are kept to
//   17 units and their terminator; a longer name is cut.
// - RemoveUser takes out the first notice of that user and closes the gap; an absent user
//   changes nothing. ResetHead only moves the head to slot 0.
// - PointerHitAreas tests a pointer in window client pixels against convex areas given in units
//   of the game picture (0..1 across the 1920x1080 picture as the window shows it, through its
//   letterbox bars): the first area that holds the point answers, else the table's default id.
//   An area's points go round it clockwise on the screen (y down); a point on an edge is inside;
//   an area of fewer than 3 points holds nothing.
// - Main thread only.
#pragma once
#include <cstdint>

namespace gumo {

struct UserNotice {
  static constexpr uint32_t kNameCapacity = 18;
  uint64_t userId = 0;
  char16_t name[kNameCapacity] = {};
  uint32_t state = 4;
  uint32_t value = 0;
  uint8_t data[16] = {};
  uint8_t shown = 0;

  // Copies at most 17 units of the name (null: empty).
  void SetName(const char16_t* text);
};

class UserNoticeQueue {
 public:
  static constexpr uint32_t kCapacity = 4;

  UserNoticeQueue();
  void ResetHead() { head_ = 0; }
  bool IsEmpty() const { return count_ == 0; }
  uint32_t Count() const { return count_; }
  // The notice at the head (the cleared slot there when the queue is empty).
  UserNotice& Front() { return entries_[head_]; }
  // The i-th notice in queue order (i below Count()).
  const UserNotice& At(uint32_t i) const { return entries_[(head_ + i) % kCapacity]; }
  // Appends a notice; false when 4 are queued.
  bool Push(const UserNotice& notice);
  void PopFront();
  void RemoveUser(const UserNotice& key);

 private:
  UserNotice entries_[kCapacity];
  uint32_t head_ = 0;
  uint32_t count_ = 0;
};

struct PointerArea {
  uint32_t id = 0;
  uint32_t pointCount = 0;
  const float* points = nullptr;  // pointCount (x, y) pairs
};

struct PointerAreaTable {
  int32_t defaultId = 0;
  uint32_t areaCount = 0;
  const PointerArea* areas = nullptr;
};

// The area id for a pointer at (x, y) in a client area of clientWidth x clientHeight pixels;
// 0 without a table.
int32_t PointerAreaTest(const PointerAreaTable* table, float x, float y, int clientWidth,
                        int clientHeight);

class PointerHitAreas {
 public:
  void SetAreas(const PointerAreaTable* table) { table_ = table; }
  const PointerAreaTable* Areas() const { return table_; }
  // With the client size of the game's window (the graphics device's back buffer).
  int32_t HitTest(float x, float y) const;
  int32_t HitTest(float x, float y, int clientWidth, int clientHeight) const {
    return PointerAreaTest(table_, x, y, clientWidth, clientHeight);
  }

 private:
  const PointerAreaTable* table_ = nullptr;
};

}  // namespace gumo
