/*
 * Keeps pending notices in a fixed ring and finds which convex area of a menu a pointer is in.
 * Queue operations address slots from the head modulo the capacity, so popping moves no entries.
 * The hit test maps client pixels into the picture first, then tries the areas in table order.
 */
#include "src/graphic/text/user_notice.h"

#include "src/graphic/graphic.h"
#include "src/system/core/text.h"

namespace gumo {

void UserNotice::SetName(const char16_t* text) { WideStrCopy(name, kNameCapacity, text); }

UserNoticeQueue::UserNoticeQueue() = default;

bool UserNoticeQueue::Push(const UserNotice& notice) {
  if (count_ >= kCapacity) return false;
  // With head 3 and two notices held, the new one goes to slot (3 + 2) % 4 = 1.
  entries_[(head_ + count_) % kCapacity] = notice;
  ++count_;
  return true;
}

void UserNoticeQueue::PopFront() {
  if (count_ == 0) return;
  head_ = (head_ + 1) % kCapacity;
  --count_;
}

void UserNoticeQueue::RemoveUser(const UserNotice& key) {
  for (uint32_t i = 0; i < count_; ++i) {
    if (At(i).userId != key.userId) continue;
    for (uint32_t j = i; j + 1 < count_; ++j)
      entries_[(head_ + j) % kCapacity] = entries_[(head_ + j + 1) % kCapacity];
    --count_;
    return;
  }
}

int32_t PointerAreaTest(const PointerAreaTable* table, float x, float y, int clientWidth,
                        int clientHeight) {
  if (!table) return 0;
  if (clientWidth > 0 && clientHeight > 0) {
    const Graphic::Letterbox lb = Graphic::ComputeLetterbox(float(clientWidth), float(clientHeight));
    const float u = (x - lb.left) / (lb.right - lb.left);
    const float v = (y - lb.top) / (lb.bottom - lb.top);
    for (uint32_t a = 0; a < table->areaCount && table->areas; ++a) {
      const PointerArea& area = table->areas[a];
      if (area.pointCount < 3 || !area.points) continue;
      bool inside = true;
      for (uint32_t i = 0; i < area.pointCount && inside; ++i) {
        const float* p = area.points + 2 * i;
        const float* q = area.points + 2 * ((i + 1) % area.pointCount);
        // A cross product of 0 or more puts the point on the inner side: for the top edge (0, 0)
        // to (1, 0), the point (0.5, 0.5) gives 0.5.
        inside = (q[0] - p[0]) * (v - p[1]) - (q[1] - p[1]) * (u - p[0]) >= 0;
      }
      if (inside) return static_cast<int32_t>(area.id);
    }
  }
  return table->defaultId;
}

int32_t PointerHitAreas::HitTest(float x, float y) const {
  int w = 0, h = 0;
  // Without a device both sizes stay 0 and the table's default id answers.
  if (gpu::Device* d = GetGraphicDevice()) d->BackBufferSize(&w, &h);
  return PointerAreaTest(table_, x, y, w, h);
}

}  // namespace gumo
