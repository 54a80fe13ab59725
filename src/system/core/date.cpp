/*
 * Reads the system clock and turns times into calendar fields, packed words, day counts and text.
 * The packed getters take the clock in milliseconds, split it into date fields and squeeze those
 * into bits, which the packed-date functions later unpack to count or compare. The last two
 * functions stand apart and convert frame counts at 60 frames per second. Nothing is kept between
 * calls, but local results depend on the process time zone.
 */
#include "src/system/core/date.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace gumo {

int64_t GetCurrentTimeMs(int64_t* out) {
    const time_t t = std::time(nullptr);
    const int64_t v = (t == static_cast<time_t>(-1)) ? kMissingTimeMs : static_cast<int64_t>(t) * 1000;
    if (out) *out = v;
    return v;
}

void DaysToCivilDate(int64_t days, int32_t* year, uint32_t* month, uint32_t* day) {
    // Days since 1970-01-01 to y/m/d, counting in 400-year eras starting on March 1st.
    days += 719468;
    // The subtraction makes the division round down for negative days. Day 0 becomes 719468, which
    // gives era 4 and doe 135080, then yoe 369 and doy 306, and ends as 1970-01-01.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Months count from March, so mp 10 and 11 are January and February of the next calendar year.
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    if (year) *year = static_cast<int32_t>(y);
    if (month) *month = static_cast<uint32_t>(m);
    if (day) *day = static_cast<uint32_t>(d);
}

void ToDateTime(int64_t ms, DateTimeRecord* out) {
    if (!out) return;
    // A missing time, or one localtime_r cannot convert, falls through to the arithmetic below,
    // which yields UTC rather than local time.
    if (ms != kMissingTimeMs) {
        const time_t t = static_cast<time_t>(ms / 1000);
        struct tm tmv {};
        if (localtime_r(&t, &tmv)) {
            out->year = tmv.tm_year + 1900;
            out->month = static_cast<uint8_t>(tmv.tm_mon + 1);
            out->day = static_cast<uint8_t>(tmv.tm_mday);
            out->weekday = tmv.tm_wday;
            out->hour = static_cast<uint8_t>(tmv.tm_hour);
            out->minute = static_cast<uint8_t>(tmv.tm_min);
            out->second = static_cast<uint8_t>(tmv.tm_sec);
            out->millisecond = 0;
            return;
        }
    }
    // Arithmetic path: floor division so times before 1970 land on the right day.
    int64_t days = ms / 86400000;
    int64_t rest = ms % 86400000;
    // For ms = -1 the rest becomes 86399999 and the day -1, which is 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    int32_t y;
    uint32_t m, d;
    DaysToCivilDate(days, &y, &m, &d);
    out->year = y;
    out->month = static_cast<uint8_t>(m);
    out->day = static_cast<uint8_t>(d);
    int64_t wd = (days + 4) % 7;  // 1970-01-01 was a Thursday
    if (wd < 0) wd += 7;
    out->weekday = static_cast<int32_t>(wd);
    out->hour = static_cast<uint8_t>(rest / 3600000);
    out->minute = static_cast<uint8_t>(rest / 60000 % 60);
    out->second = static_cast<uint8_t>(rest / 1000 % 60);
    out->millisecond = static_cast<uint16_t>(rest % 1000);
}

// From the low end the fields take 6 bits for the minute, 5 for the hour, 5 for the day, 4 for the
// month and 7 for the year modulo 100. 2024-03-05 14:30 packs to 0x01832B9E.
uint32_t PackDateTime(int year, int month, int day, int hour, int minute) {
    int yy = year % 100;
    if (yy < 0) yy += 100;
    return (static_cast<uint32_t>(yy) << 20) | ((static_cast<uint32_t>(month) & 0xF) << 16) |
           ((static_cast<uint32_t>(day) & 0x1F) << 11) | ((static_cast<uint32_t>(hour) & 0x1F) << 6) |
           (static_cast<uint32_t>(minute) & 0x3F);
}

uint16_t PackDate16(int year, int month, int day) {
    int yy = year % 100;
    if (yy < 0) yy += 100;
    return static_cast<uint16_t>((static_cast<uint32_t>(yy) << 9) | ((static_cast<uint32_t>(month) & 0xF) << 5) |
                                 (static_cast<uint32_t>(day) & 0x1F));
}

// The word is read as well as written: its top five bits are kept, so it must be initialised
// before the call.
void GetPackedDateTime(uint32_t* word) {
    if (!word) return;
    int64_t ms;
    GetCurrentTimeMs(&ms);
    DateTimeRecord dt{};
    ToDateTime(ms, &dt);
    *word = (*word & 0xF8000000u) | PackDateTime(dt.year, dt.month, dt.day, dt.hour, dt.minute);
}

void GetPackedDate16(uint16_t* out) {
    if (!out) return;
    int64_t ms;
    GetCurrentTimeMs(&ms);
    DateTimeRecord dt{};
    ToDateTime(ms, &dt);
    *out = PackDate16(dt.year, dt.month, dt.day);
}

int32_t PackedDateToDays(uint32_t word) {
    int32_t y = static_cast<int32_t>(PackedYear(word));
    int32_t m = static_cast<int32_t>(PackedMonth(word));
    const int32_t d = static_cast<int32_t>(PackedDay(word));
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // last. The shifted product then gives the days before the month: 59 for March, 90 for April.
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    return d - 366 + ((m * 979 - 1033) >> 5) + 365 * y + y / 4 - y / 100 + y / 400;
}

int64_t PackedDateToSeconds(uint32_t word) {
    const int64_t days = PackedDateToDays(word);
    return ((static_cast<int64_t>(PackedHour(word)) + days * 24) * 60 + PackedMinute(word)) * 60;
}

bool IsPackedDateFar(uint32_t a, uint32_t b, int32_t hours) {
    if (PackedYear(a) != PackedYear(b) || PackedMonth(a) != PackedMonth(b)) return true;
    const int32_t dd = static_cast<int32_t>(PackedDay(a)) - static_cast<int32_t>(PackedDay(b));
    if (dd < -1 || dd > 1) return true;
    // The 5th at 01:00 against the 4th at 23:00 gives 1 - 23 + 24 = 2 hours; minutes are ignored.
    const int32_t dh = static_cast<int32_t>(PackedHour(a)) - static_cast<int32_t>(PackedHour(b)) + dd * 24;
    return std::abs(dh) >= hours;
}

int32_t DaysBetween(int y1, int mo1, int d1, int h1, int mi1, int y2, int mo2, int d2, int h2, int mi2) {
    struct tm a {};
    a.tm_year = y1 - 1900;
    a.tm_mon = mo1 - 1;
    a.tm_mday = d1;
    a.tm_hour = h1;
    a.tm_min = mi1;
    a.tm_isdst = -1;
    struct tm b {};
    b.tm_year = y2 - 1900;
    b.tm_mon = mo2 - 1;
    b.tm_mday = d2;
    b.tm_hour = h2;
    b.tm_min = mi2;
    b.tm_isdst = -1;
    const time_t ta = mktime(&a);
    const time_t tb = mktime(&b);
    // The half day rounds to the nearest day when the second date is later: 36 hours gives 2, and
    // a 23-hour day at a clock change still gives 1.
    const double days = std::difftime(tb, ta) / 86400.0 + 0.5;
    return static_cast<int32_t>(days);  // truncation toward zero
}

uint64_t GetUnixTime(uint64_t* out) {
    const time_t t = std::time(nullptr);
    const uint64_t v = t == static_cast<time_t>(-1) ? 0 : static_cast<uint64_t>(t);
    if (out) *out = v;
    return v;
}

int FormatLocalizedDate(char* buffer, size_t size, int year, int month, int day, int style, uint32_t language) {
    if (!buffer || size == 0) return -1;
    int n;
    switch (language) {
        case 1:  // English: month, day, year
            n = std::snprintf(buffer, size, style == 1 ? "%02d/%02d/%04d" : "%02d/%02d/%02d", month, day, year);
            break;
        case 4:  // French
        case 6:  // Spanish: day, month, year
            n = std::snprintf(buffer, size, style == 1 ? "%02d/%02d/%04d" : "%02d/%02d/%02d", day, month, year);
            break;
        case 5:  // German
            n = std::snprintf(buffer, size, "%02d.%02d.%02d", day, month, year);
            break;
        default:  // Japanese and the others: year, month, day
            n = std::snprintf(buffer, size, style == 1 ? "%04d/%02d/%02d" : "%02d/%02d/%02d", year, month, day);
            break;
    }
    // snprintf returns the length the full text needs, so a result of size or more means the text
    // was cut.
    return n < 0 ? -1 : n;
}

void FramesToClock(uint32_t frames, uint32_t* minutes, uint32_t* seconds, uint32_t* hundredths) {
    uint32_t m = 99, s = 59, h = 99;
    // 360000 frames are 100 minutes, so longer times stay at 99:59.99. Below that, 3725 frames
    // give 1 minute, 2 seconds and 5 * 100 / 60 = 8 hundredths.
    if (frames < 360000) {
        m = frames / 3600;
        s = frames / 60 % 60;
        h = frames % 60 * 100 / 60;
    }
    if (minutes) *minutes = m;
    if (seconds) *seconds = s;
    if (hundredths) *hundredths = h;
}

int FormatFramesClock(char* buffer, size_t size, uint32_t frames) {
    if (!buffer || size == 0) return -1;
    uint32_t m, s, h;
    FramesToClock(frames, &m, &s, &h);
    const int n = std::snprintf(buffer, size, "%02u:%02u.%02u", m, s, h);
    return n < 0 ? -1 : n;
}

}  // namespace gumo
