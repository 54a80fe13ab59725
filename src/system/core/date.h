// Time, packed dates and date arithmetic.
//
// Rules of this system:
// - Packed date-time (u32): bits 20-26 year % 100, 16-19 month (1-12), 11-15 day, 6-10 hour,
//   0-5 minute; bits 27-31 belong to the caller and GetPackedDateTime keeps them.
// - Packed date (u16): bits 9-15 year % 100, 5-8 month, 0-4 day.
// - Times in ms are Unix milliseconds; kMissingTimeMs stands for "no time available".
// - Local time comes from the C library (localtime_r / mktime). Everything is thread-safe.
// - Game durations are frames at 60 per second; FramesToClock turns them into the shown clock.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo {

constexpr int64_t kMissingTimeMs = -3155673600000LL;

struct DateTimeRecord {
    int32_t year;
    uint8_t month;     // 1-12
    uint8_t day;       // 1-31
    int32_t weekday;   // 0 = Sunday
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint16_t millisecond;
};

// Current time: time() * 1000, or kMissingTimeMs when the clock is unavailable. Writes and returns.
int64_t GetCurrentTimeMs(int64_t* out);
// Local date and time of ms (millisecond 0 on that path); the arithmetic fallback (UTC, with
// milliseconds) is used for kMissingTimeMs or when the library cannot convert.
void ToDateTime(int64_t ms, DateTimeRecord* out);
// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void DaysToCivilDate(int64_t days, int32_t* year, uint32_t* month, uint32_t* day);

// Packs the current local time into *word, keeping bits 27-31.
void GetPackedDateTime(uint32_t* word);
// Packs explicit fields into a packed date-time (bits 27-31 zero).
uint32_t PackDateTime(int year, int month, int day, int hour, int minute);
// Today's packed date.
void GetPackedDate16(uint16_t* out);
uint16_t PackDate16(int year, int month, int day);

// Field accessors of a packed date-time word.
inline uint32_t PackedYear(uint32_t w) { return (w >> 20) & 0x7F; }
inline uint32_t PackedMonth(uint32_t w) { return (w >> 16) & 0xF; }
inline uint32_t PackedDay(uint32_t w) { return (w >> 11) & 0x1F; }
inline uint32_t PackedHour(uint32_t w) { return (w >> 6) & 0x1F; }
inline uint32_t PackedMinute(uint32_t w) { return w & 0x3F; }

// Day number of a packed date-time (the classic civil-day formula on the stored fields).
int32_t PackedDateToDays(uint32_t word);
// ((hour + days * 24) * 60 + minute) * 60.
int64_t PackedDateToSeconds(uint32_t word);
// True when a and b are at least `hours` apart (different year or month, or days more than one
// apart, count as far).
bool IsPackedDateFar(uint32_t a, uint32_t b, int32_t hours);
// Whole days from the first local time to the second, rounded half up (seconds 0).
int32_t DaysBetween(int y1, int mo1, int d1, int h1, int mi1, int y2, int mo2, int d2, int h2, int mi2);
// time() in seconds, stored in *out (when not null) and returned.
uint64_t GetUnixTime(uint64_t* out);

// Date text in the order and format of a text language (0 Japanese, 1 English, 4 French,
// 5 German, 6 Spanish, others as Japanese). The year is printed as given. Returns the length or
// -1 on failure; always terminated when size > 0.
int FormatLocalizedDate(char* buffer, size_t size, int year, int month, int day, int style, uint32_t language);

// Frames (60 per second) as minutes, seconds and hundredths; 99:59.99 from 360000 frames on.
void FramesToClock(uint32_t frames, uint32_t* minutes, uint32_t* seconds, uint32_t* hundredths);
// "%02d:%02d.%02d" of FramesToClock. Returns the length or -1.
int FormatFramesClock(char* buffer, size_t size, uint32_t frames);

}  // namespace gumo
