// The staff roll's timetable: every event time of the show on its clock (frames since the show
// began), computed once from the lengths of the staff-roll scene's animations.
//
// Rules:
// - Fixed times: music at 0, music fade-out at 12900 (over 720 frames), the title at 120, the
//   final fade at 13260 (over 361 frames), the end at 13620.
// - From the title animation's length L: the first background is revealed at L - 340 and the name
//   plate comes in (and the credits start) at L - 160. The 13 background segments share the time
//   from the later of (reveal + fade-in) and (plate + plate-in) to the end equally (integer step).
// - Segment i: D reveal = its start + 120, A right character = D + 20, C end = its start + step,
//   E cover = C - fade-out, B left character = E - left-in + 10.
// - The credits take from the plate to the end of the segment before the one that shows
//   background 3 (the thank-you segment), or to the last segment's end when none does.
// - The thank-you shows 15 frames after the last segment's reveal.
// - Every difference saturates at 0 (a short title animation or long animations never wrap the
//   times round), and the credits take at least one frame.
#pragma once
#include <array>
#include <cstdint>

namespace gumo::staffroll {

inline constexpr uint32_t kSegments = 13;
// The background ids of the segments, in order (ids of the menu framework's background table).
inline constexpr std::array<uint32_t, kSegments> kStaffRollBackgrounds = {22, 32, 12, 23, 24, 28, 26,
                                                                         25, 29, 30, 15, 33, 3};
inline constexpr uint32_t kThankYouBackground = 3;

struct AnimationLengths {
    uint16_t title = 0;    // "anim" of "Title_Layer" (0 without the layer)
    uint16_t plateIn = 0;  // "in" of "Plate_Layer"
    uint16_t leftIn = 0;   // "in_L" of "Chara_Layer"
    uint16_t fadeIn = 0;   // "in" of "Fade_Layer"
    uint16_t fadeOut = 0;  // "out" of "Fade_Layer"
};

struct Schedule {
    static constexpr uint32_t kMusicStart = 0;
    static constexpr uint32_t kMusicFadeOut = 12900;
    static constexpr uint32_t kMusicFadeOutFrames = 720;
    static constexpr uint32_t kMusicFadeInFrames = 600;
    static constexpr uint32_t kTitle = 120;
    static constexpr uint32_t kFinalFade = 13260;
    static constexpr uint32_t kFinalFadeFrames = 360;
    static constexpr uint32_t kEnd = 13620;

    uint32_t firstReveal = 0;  // t0
    uint32_t plate = 0;        // t1
    uint32_t namesStart = 0;
    uint32_t namesDuration = 0;
    uint32_t thankYou = 0;
    uint32_t start = 0;  // the first segment's start
    uint32_t step = 0;   // the length of a segment
    std::array<uint32_t, kSegments> rightIn{};   // A
    std::array<uint32_t, kSegments> leftIn{};    // B
    std::array<uint32_t, kSegments> end{};       // C
    std::array<uint32_t, kSegments> reveal{};    // D
    std::array<uint32_t, kSegments> cover{};     // E
};

Schedule BuildSchedule(const AnimationLengths& lengths);

}  // namespace gumo::staffroll
