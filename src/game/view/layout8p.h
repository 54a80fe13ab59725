// Start-up layout constants of the view for three to eight players: the panel origins of the
// four display positions, the corner of the first field, and every heads-up offset derived from
// the field inset (the corner relative to its panel origin). One table, read by the column
// layout of the four-column view, its name, score and win displays and the set counter.
//
// The values are constants of the program, computed when it is built in single precision from
// the two layout points exactly as written below (every term is a whole number).
#pragma once

#include "src/game/rules/field/events.h"

namespace Gumo::P8P {

struct Point {
  float x, y;
};

constexpr Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
constexpr Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

inline constexpr Point kPanelOrigins8P[4] = {{142, 240}, {560, 240}, {980, 240}, {1398, 240}};
inline constexpr Point kFieldCorner8P = {160, 244};
inline constexpr Point kFieldInset8P = Sub(kFieldCorner8P, kPanelOrigins8P[0]);

struct Layout8P {
  Point teamBadgeOffset;     // name display: the team badge (40 x 32)
  Point scorePosition;       // score: start of the digit row, in the panel's part frame
  Point winPlateOffset;      // win counter: the plate
  Point winMarkOffsets[3];   // the marks with two wins a set (0, 1), the mark beside the digits (2)
  Point winSingleMarkOffset; // the only mark when one win takes a set
  Point winDigitOffsets[3];  // ones, tens and hundreds of the round-win count
  Point setPlateOffset;      // set counter, wide layout: plate and count
  Point setMarkOffset;       // set counter, wide layout: match-point mark
};

inline constexpr Point kWinDigitShift = {-9, -12};

inline constexpr Layout8P kLayout8P = {
    Add(kFieldInset8P, {96, -177}),
    Add(kFieldInset8P, {76, 685}),
    Add(kFieldInset8P, {-10, -179}),
    {Add(kFieldInset8P, {39, -175}), Add(kFieldInset8P, {11, -175}), Add(kFieldInset8P, {49, -175})},
    Add(kFieldInset8P, {25, -175}),
    {Add(kFieldInset8P, Add(kWinDigitShift, {41, -162})), Add(kFieldInset8P, Add(kWinDigitShift, {23, -162})),
     Add(kFieldInset8P, Add(kWinDigitShift, {5, -162}))},
    Add(kFieldInset8P, {39, -184}),
    Add(kFieldInset8P, {139, -196}),
};

}  // namespace Gumo::P8P
