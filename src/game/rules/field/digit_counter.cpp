/*
 * Splits a number into decimal digits, highest cell first, and pushes each digit with its
 * visibility to the display object; both setters end in that one redraw.
 */
#include "src/game/rules/field/digit_counter.h"

namespace Gumo {

void DigitCounter::SetDigitCounterValue(uint32_t v) {
    value = v;
    scaledValue = v * 10u;
    cleared = 0;
    RedrawDigitCounter(v, showLeadingZeros != 0);
}

void DigitCounter::SetDigitCounterVisible(bool v) {
    visible = v ? 1 : 0;
    RedrawDigitCounter(scaledValue / 10u, showLeadingZeros != 0);
}

void DigitCounter::RedrawDigitCounter(uint32_t number, bool show) {
    uint32_t divisor = 1;
    // Three cells give divisor 100: 47 hides cell 0 and shows 4 and 7, while 1234 has a first
    // quotient of 12, shown as 9, followed by 3 and 4.
    for (uint32_t i = 1; i < digitCount; ++i) {
        // Ten digits already exceed a u32; a larger count keeps the top divisor.
        if (divisor > 0xFFFFFFFFu / 10u) break;
        divisor *= 10u;
    }
    uint32_t i = 0;
    bool started = show;
    while (divisor > 0) {
        uint32_t d = number / divisor;
        number %= divisor;
        if (d > 9) {
            d = 9;
            SetDigit(i, d);
            SetDigitVisible(i, visible != 0);
            started = true;
        } else if (d == 0 && !started && divisor > 1) {
            SetDigitVisible(i, false);
        } else {
            SetDigit(i, d);
            SetDigitVisible(i, visible != 0);
            started = true;
        }
        divisor /= 10u;
        ++i;
    }
}

}  // namespace Gumo
