/*
 * Looks up a track's value by folding the frame into the repeat range, searching the sorted keys
 * for the pair around it, and copying one key or blending two. EvaluateTrack writes a typed
 * number, flag or colour; EvaluatePatternTrack takes the same path but reads the keys as indices
 * into a cell table and blends crop rectangles too. Keys are raw records with the frame in the
 * first four bytes, so fields are read at byte offsets that depend on the value type. Nothing is
 * kept between calls.
 */
#include "src/graphic/tidewalk/track.h"

#include <cmath>
#include <cstring>

#include "src/graphic/tidewalk/math.h"

namespace TideWalk {

uint32_t ValueTypeSize(uint32_t type) {
  switch (type) {
    case kValueBool:
    case kValueFlag: return 1;
    case kValueF64: return 8;
    case kValueF32:
    case kValueI32Step:
    case kValueI32:
    case kValueColor:
    case kValueU32: return 4;
    default: return 0;
  }
}

namespace {

// Copies through memcpy because key records are plain bytes with no promise of alignment for T.
template <typename T>
T Read(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

struct Keys {
  const uint8_t* base;
  uint32_t size;
  int32_t Frame(uint32_t k) const { return Read<int32_t>(base + size_t(k) * size); }
  const uint8_t* At(uint32_t k) const { return base + size_t(k) * size; }
};

// Finds the pair (i, j) around t; i == j when t is outside the keys or there is one key.
void FindPair(const Keys& keys, uint32_t n, float t, uint32_t* i, uint32_t* j) {
  // Needs n >= 1, which both callers check; with n == 0 the index n - 1 below would wrap.
  if (n == 1 || !(t > float(keys.Frame(0)))) {  // also a frame that is not a number
    *i = *j = 0;
    return;
  }
  if (t >= float(keys.Frame(n - 1))) {
    *i = *j = n - 1;
    return;
  }
  // Binary search that ends with mid just below or just above t. Frames 0, 10, 20 with t = 12: mid
  // 1 is below, so lo = 2; mid 2 is above, so hi = 1 and the loop ends. Frame 20 is past t, which
  // makes the pair (1, 2).
  int32_t lo = 0, hi = int32_t(n) - 1, mid = 0;
  while (lo <= hi) {
    mid = int32_t(float(lo + hi) * 0.5f);
    float fm = float(keys.Frame(uint32_t(mid)));
    if (fm == t) {
      *i = uint32_t(mid);
      *j = uint32_t(mid) + 1;
      return;
    }
    if (t > fm) lo = mid + 1;
    else hi = mid - 1;
  }
  // Keys are sorted (checked by the loader) and frame(0) < t < frame(n-1), so the pair is inside.
  if (t > float(keys.Frame(uint32_t(mid)))) {
    *i = uint32_t(mid);
    *j = uint32_t(mid) + 1;
  } else {
    *i = mid > 0 ? uint32_t(mid) - 1 : 0;
    *j = uint32_t(mid);
  }
  if (*j >= n) *j = n - 1;  // an exact hit on the last key pairs it with itself
}

float Ratio(const Keys& keys, uint32_t i, uint32_t j, float t) {
  float d = float(keys.Frame(j)) - float(keys.Frame(i));
  if (!(d > 0.0f)) return 1.0f;  // two keys on one frame: the later key holds from that frame on
  return (t - float(keys.Frame(i))) / d;
}

// Hermite part added to value(i): the cubic in r with slopes m0 (out of i) and m1 (into j).
float HermiteDelta(float delta, float m0, float m1, float d, float r) {
  // The sum is 0 at r = 0 and delta at r = 1, so the curve meets both keys. Slopes are per frame,
  // hence the factor d. With delta 10, d 10, both slopes 0 and r = 0.5: ((-20 * 0.5 + 30) * 0.5) *
  // 0.5 = 5.
  return ((((m1 + m0) * d - 2.0f * delta) * r + (3.0f * delta - (2.0f * m0 + m1) * d)) * r + m0 * d) * r;
}

enum class Mode { Step, Linear, Hermite };

// Value of a numeric key as double, by type.
double KeyValue(const uint8_t* key, uint32_t type) {
  switch (type) {
    case kValueF32: return Read<float>(key + 4);
    case kValueI32Step:
    case kValueI32: return Read<int32_t>(key + 4);
    case kValueU32: return Read<uint32_t>(key + 4);
    // An f64 value starts at byte 8, not right after the four-byte frame.
    case kValueF64: return Read<double>(key + 8);
    default: return 0;
  }
}

void StoreNumber(void* out, uint32_t type, double v) {
  switch (type) {
    case kValueF32: {
      float f = float(v);
      memcpy(out, &f, 4);
      break;
    }
    case kValueI32Step:
    case kValueI32: {
      int32_t i = TruncToI32(v);
      memcpy(out, &i, 4);
      break;
    }
    case kValueU32: {
      // Goes by way of 64 bits, since values from 2^31 up do not fit an int32.
      uint32_t u = uint32_t(uint64_t(TruncToI64(v)));
      memcpy(out, &u, 4);
      break;
    }
    case kValueF64: memcpy(out, &v, 8); break;
    default: break;
  }
}

// Copies the value bytes as they are, so bool, flag and colour keys, which KeyValue has no case
// for, work here too.
void StoreStep(void* out, uint32_t type, const uint8_t* key) {
  uint32_t size = ValueTypeSize(type);
  memcpy(out, key + (type == kValueF64 ? 8 : 4), size);
}

}  // namespace

float TrackFrame(const TrackRecord& t, double frame) {
  float f = float(frame);
  if (TrackRepeats(t) && t.lastFrame > t.firstFrame) {
    float first = float(t.firstFrame), last = float(t.lastFrame);
    if (f < first || f >= last) {
      float len = last - first;
      // Range 10 to 30, f = 55: floor(45 / 20) = 2, so 55 - 40 = 15. floor rounds down, so frames
      // before the range fold upwards: f = 5 gives -1 and 25.
      f = f - std::floor((f - first) / len) * len;
    }
  }
  return f;
}

bool EvaluateTrack(double frame, const TrackRecord& track, void* value) {
  uint32_t n = track.keyCount;
  if (n == 0 || !track.keys) return false;
  uint32_t type = TrackValueTypeOf(track);
  uint32_t interp = TrackInterp(track);
  if (ValueTypeSize(type) == 0) return false;
  // Which interpolations each value type has (none: no value; not evaluated: true, unchanged).
  bool numeric = type == kValueF32 || type == kValueI32Step || type == kValueI32 || type == kValueU32 || type == kValueF64;
  // This exit is for track-wide linear only: u32 and f64 keys in per-key mode do reach the linear
  // blend below.
  if (interp == kInterpLinear) {
    if (type == kValueFlag) return false;
    if (type == kValueU32 || type == kValueF64) return true;  // not evaluated
  }
  if ((interp == kInterpHermite || interp == kInterpPerKey) && !numeric) return false;

  Keys keys{track.keys, KeySize(track)};
  float t = TrackFrame(track, frame);
  uint32_t i, j;
  FindPair(keys, n, t, &i, &j);
  // Holds the end keys' values outside the key range instead of extrapolating.
  if (i == j) {
    StoreStep(value, type, keys.At(i));
    return true;
  }
  Mode mode = Mode::Step;
  if (interp == kInterpLinear) {
    mode = (type == kValueI32Step || type == kValueBool) ? Mode::Step : Mode::Linear;
  } else if (interp == kInterpHermite) {
    mode = Mode::Hermite;
  } else if (interp == kInterpPerKey) {
    // The key that starts the span decides its mode. The mode word follows the value and two f32
    // slopes: byte 8 + 8 = 16, or 16 + 8 = 24 for f64.
    uint32_t keyMode = Read<uint32_t>(keys.At(i) + (type == kValueF64 ? 24 : 16));
    // 0 steps and 2 is Hermite; any other number counts as linear.
    mode = keyMode == 0 ? Mode::Step : keyMode == 2 ? Mode::Hermite : Mode::Linear;
    if (mode == Mode::Linear && (type == kValueI32Step)) mode = Mode::Step;
  }
  if (mode == Mode::Step) {
    StoreStep(value, type, keys.At(i));
    return true;
  }
  float r = Ratio(keys, i, j, t);
  if (mode == Mode::Linear) {
    if (type == kValueColor) {
      uint32_t c = ColorLerp(Read<uint32_t>(keys.At(i) + 4), Read<uint32_t>(keys.At(j) + 4), r);
      memcpy(value, &c, 4);
      return true;
    }
    if (type == kValueF64) {  // per-key linear on f64 keys
      double a = KeyValue(keys.At(i), type), b = KeyValue(keys.At(j), type);
      StoreNumber(value, type, a * (1.0 - r) + b * r);
      return true;
    }
    float a = float(KeyValue(keys.At(i), type)), b = float(KeyValue(keys.At(j), type));
    StoreNumber(value, type, double(a * (1.0f - r) + b * r));
    return true;
  }
  // Hermite: slopes follow the value (f32 in-slope, out-slope), after the 4- or 8-byte value.
  uint32_t slopeAt = type == kValueF64 ? 16 : 8;
  // A span uses the out-slope of key i, stored second, and the in-slope of key j, stored first.
  float m0 = Read<float>(keys.At(i) + slopeAt + 4);
  float m1 = Read<float>(keys.At(j) + slopeAt);
  float d = float(keys.Frame(j)) - float(keys.Frame(i));
  double vi = KeyValue(keys.At(i), type), vj = KeyValue(keys.At(j), type);
  if (type == kValueF64) {
    // Only the difference passes through float; adding it to vi in double keeps the precision of
    // large values.
    StoreNumber(value, type, vi + double(HermiteDelta(float(vj - vi), m0, m1, d, r)));
  } else {
    float fi = float(vi);
    StoreNumber(value, type, double(fi + HermiteDelta(float(vj) - fi, m0, m1, d, r)));
  }
  return true;
}

bool TrackNeedsUpdate(const TrackRecord& track, float frame, float previousFrame, bool reverse) {
  if (reverse) {
    float first = float(track.firstFrame);
    return !(previousFrame <= first && frame <= first);
  }
  if (TrackRepeats(track)) return true;
  float last = float(track.lastFrame);
  // Both frames must be past the end: on the step that crosses it the final value still has to be
  // written. With last = 60, going from 58 to 62 returns true and from 62 to 64 false.
  return !(previousFrame >= last && frame >= last);
}

bool EvaluatePatternTrack(double frame, const TrackRecord& track, int32_t* cellIndex, float* leftTop,
                          float* rightBottom, const CellRef* cells, uint32_t cellCount,
                          const std::vector<TextureListRecord>* lists) {
  uint32_t n = track.keyCount;
  if (n == 0 || !track.keys || !cells || !lists) return false;
  Keys keys{track.keys, KeySize(track)};
  float t = TrackFrame(track, frame);
  uint32_t i, j;
  FindPair(keys, n, t, &i, &j);
  auto rect = [&](uint32_t ref, float* out) -> bool {
    // Follows cell, list, texture and crop, checking each index, and leaves out untouched when one
    // is out of range.
    if (ref >= cellCount) return false;
    const CellRef& c = cells[ref];
    if (c.list >= lists->size()) return false;
    const auto& tex = (*lists)[c.list].textures;
    if (c.texture >= tex.size() || c.crop >= tex[c.texture].crops.size()) return false;
    const auto& r = tex[c.texture].crops[c.crop];
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
    return true;
  };
  uint32_t interp = TrackInterp(track);
  uint16_t ri = Read<uint16_t>(keys.At(i) + 4);
  bool step = i == j || interp == kInterpStep;
  uint32_t keyMode = 1;
  if (interp == kInterpPerKey) {
    // The key's mode only tells step (0) from blend here; the Hermite branch below asks for the
    // track's own interpolation.
    keyMode = Read<uint32_t>(keys.At(i) + 16);
    if (keyMode == 0) step = true;
  }
  // The index is written and true returned even when the cell has no rectangle; the corners then
  // keep the caller's values.
  if (step) {
    *cellIndex = ri;
    float r[4];
    if (rect(ri, r)) {
      leftTop[0] = r[0];
      leftTop[1] = r[1];
      rightBottom[0] = r[2];
      rightBottom[1] = r[3];
    }
    return true;
  }
  uint16_t rj = Read<uint16_t>(keys.At(j) + 4);
  float r = Ratio(keys, i, j, t);
  if (interp == kInterpHermite) {
    float m0 = Read<float>(keys.At(i) + 12), m1 = Read<float>(keys.At(j) + 8);
    float d = float(keys.Frame(j)) - float(keys.Frame(i));
    *cellIndex = TruncToI32(double(float(ri) + HermiteDelta(float(rj) - float(ri), m0, m1, d, r)));
  } else {
    *cellIndex = TruncToI32(double(float(ri) * (1.0f - r) + float(rj) * r));
  }
  // Both keys of an interpolated span need a rectangle; a key without one leaves the corners.
  float a[4], b[4];
  // The corners blend linearly by r even when the index follows a Hermite curve.
  if (rect(ri, a) && rect(rj, b)) {
    leftTop[0] = a[0] * (1 - r) + b[0] * r;
    leftTop[1] = a[1] * (1 - r) + b[1] * r;
    rightBottom[0] = a[2] * (1 - r) + b[2] * r;
    rightBottom[1] = a[3] * (1 - r) + b[3] * r;
  }
  return true;
}

}  // namespace TideWalk
