/*
 * Turns the scene's animation lengths into one table of event times: the title length fixes the
 * reveal and the plate, those fix the common start, and a single pass over the segments fills the
 * rest.
 */
#include "menus/staffroll/staff_roll_schedule.h"

#include <algorithm>

namespace gumo::staffroll {
namespace {

uint32_t Minus(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

}  // namespace

Schedule BuildSchedule(const AnimationLengths& lengths) {
    Schedule s;
    s.firstReveal = Minus(lengths.title, 340);
    s.plate = Minus(lengths.title, 160);
    s.namesStart = s.plate;
    s.start = std::max(s.firstReveal + lengths.fadeIn, s.plate + lengths.plateIn);
    // Integer division drops the remainder: start 260 gives 13360 / 13 = 1027, so the last segment
    // ends at 13611, 9 frames before kEnd.
    s.step = Minus(Schedule::kEnd, s.start) / kSegments;
    uint32_t cur = s.start;
    for (uint32_t i = 0; i < kSegments; ++i) {
        s.reveal[i] = cur + 120;
        cur += s.step;
        s.rightIn[i] = s.reveal[i] + 20;
        s.end[i] = cur;
        s.cover[i] = Minus(s.end[i], lengths.fadeOut);
        s.leftIn[i] = Minus(s.cover[i] + 10, lengths.leftIn);
        if (i > 0 && kStaffRollBackgrounds[i] == kThankYouBackground) s.namesDuration = Minus(s.end[i - 1], s.plate);
    }
    s.thankYou = s.reveal[kSegments - 1] + 15;
    // Zero here means the loop set no duration.
    if (s.namesDuration == 0) s.namesDuration = Minus(s.end[kSegments - 1], s.plate);
    s.namesDuration = std::max<uint32_t>(s.namesDuration, 1);
    return s;
}

}  // namespace gumo::staffroll
