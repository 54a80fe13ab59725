// Keyframe tracks: the value of a track at a frame (step, linear, cubic Hermite, per-key), repeat
// ranges, and the rule that skips tracks which cannot change any more.
#pragma once
#include <cstdint>

#include "src/graphic/tidewalk/binary.h"

namespace TideWalk {

enum TrackInterpolation : uint32_t { kInterpStep = 0, kInterpLinear = 1, kInterpHermite = 2, kInterpPerKey = 3 };
enum TrackValueType : uint32_t {
  kValueF32 = 1,
  kValueI32Step = 2,  // i32 that linear interpolation steps
  kValueBool = 3,
  kValueI32 = 4,
  kValueColor = 5,
  kValueU32 = 6,
  kValueF64 = 7,
  kValueFlag = 8,
};
constexpr uint32_t kTrackRepeat = 0x100;

inline uint32_t TrackInterp(const TrackRecord& t) { return t.flags & 3; }
inline uint32_t TrackValueTypeOf(const TrackRecord& t) { return (t.flags >> 4) & 15; }
inline bool TrackRepeats(const TrackRecord& t) { return ((t.flags >> 8) & 3) == 1; }
// Bytes written by an evaluation of a value type (1 for bools, 8 for f64, else 4; 0 unknown).
uint32_t ValueTypeSize(uint32_t type);

// The frame at which a track is looked up: the repeat rule folds frames outside
// [first, last) into the range. A repeat range that is empty (last <= first) does not fold.
float TrackFrame(const TrackRecord& t, double frame);

// Writes the track's value at frame into *value (ValueTypeSize bytes of its value type) and
// returns true; false when the track has no keys or its type has no value for its
// interpolation. A type that is "not evaluated" for its interpolation returns true and leaves
// *value as the caller set it.
bool EvaluateTrack(double frame, const TrackRecord& track, void* value);

// Evaluates a track into a property of type T. The value goes through a local buffer, so a
// track whose value type is wider than the property never writes past it; a track without keys
// leaves the property as it was.
template <typename T>
void EvaluateTrackInto(float frame, const TrackRecord& track, T* property) {
  uint8_t buf[8] = {};
  static_assert(sizeof(T) <= sizeof buf);
  __builtin_memcpy(buf, property, sizeof(T));
  if (EvaluateTrack(frame, track, buf)) __builtin_memcpy(property, buf, sizeof(T));
}

// False when the track cannot change its property any more: forward and not repeating with both
// frames at or past its last frame, or in reverse with both at or before its first frame.
bool TrackNeedsUpdate(const TrackRecord& track, float frame, float previousFrame, bool reverse);

// Cell-pattern tracks (codes 17, 18): keys hold indices into a cell table; the result is the
// cell index and the crop rectangle corners, blended between keys when interpolated.
bool EvaluatePatternTrack(double frame, const TrackRecord& track, int32_t* cellIndex, float* leftTop,
                          float* rightBottom, const CellRef* cells, uint32_t cellCount,
                          const std::vector<TextureListRecord>* textureLists);

}  // namespace TideWalk
