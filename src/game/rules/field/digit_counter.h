// Digit counter: shows a non-negative integer on a fixed number of digit cells (for example the
// remaining tries of a lesson). The display object owns the cells; this redraws them.
#pragma once

#include <cstdint>

namespace Gumo {

class DigitCounter {
public:
    virtual ~DigitCounter() = default;
    virtual void SetDigit(uint32_t index, uint32_t digit) = 0;
    virtual void SetDigitVisible(uint32_t index, bool visible) = 0;

    void SetDigitCounterValue(uint32_t value);
    void SetDigitCounterVisible(bool visible);
    // Redraws `number`: a quotient above 9 shows 9, leading zeros hide unless `showLeadingZeros`,
    // the last digit always shows.
    void RedrawDigitCounter(uint32_t number, bool showLeadingZeros);

    uint8_t digitCount = 1;
    uint8_t visible = 1;
    uint8_t showLeadingZeros = 0;
    uint32_t value = 0;
    uint32_t scaledValue = 0;
    uint32_t cleared = 0;
};

}  // namespace Gumo
