// Track evaluation: interpolation kinds, value types, repeat ranges and the skip rule.
#include <gtest/gtest.h>

#include <cstring>

#include "src/graphic/tidewalk/track.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace {

using namespace TideWalk;

struct Case {
  const char* track;  // track statement and keys
  double frame;
  bool ok;
  double expected;
  double initial = 0;
};

double ReadAs(const uint8_t* v, uint32_t type) {
  switch (type) {
    case kValueF32: {
      float f;
      memcpy(&f, v, 4);
      return f;
    }
    case kValueI32:
    case kValueI32Step: {
      int32_t i;
      memcpy(&i, v, 4);
      return i;
    }
    case kValueU32:
    case kValueColor: {
      uint32_t u;
      memcpy(&u, v, 4);
      return u;
    }
    case kValueF64: {
      double d;
      memcpy(&d, v, 8);
      return d;
    }
    default: return v[0];
  }
}

void WriteAs(uint8_t* v, uint32_t type, double x) {
  memset(v, 0, 8);
  switch (type) {
    case kValueF32: {
      float f = float(x);
      memcpy(v, &f, 4);
      break;
    }
    case kValueF64: memcpy(v, &x, 8); break;
    default: {
      int32_t i = int32_t(x);
      memcpy(v, &i, 4);
    }
  }
}

TEST(Track, EvaluationTable) {
  const Case cases[] = {
      // Step: the earlier key holds until the next key's frame.
      {"track pos_x step\nkey 0 5\nkey 10 9", 0, true, 5},
      {"track pos_x step\nkey 0 5\nkey 10 9", 9.99, true, 5},
      {"track pos_x step\nkey 0 5\nkey 10 9", 10, true, 9},
      {"track pos_x step\nkey 0 5\nkey 10 9", 50, true, 9},
      // Linear f32; i32 of type 4 interpolates (1.5 truncated), type 2 steps.
      {"track pos_x linear\nkey 0 0\nkey 10 1", 2.5, true, 0.25},
      {"track pos_x linear type i32\nkey 0 0\nkey 10 5", 3, true, 1},
      {"track pos_x linear type i32step\nkey 0 0\nkey 10 5", 3, true, 0},
      // Hermite with flat slopes eases in and out: 3r^2 - 2r^3.
      {"track pos_x hermite\nkey 0 0 out 0\nkey 10 10 in 0", 5, true, 5},
      {"track pos_x hermite\nkey 0 0 out 0\nkey 10 10 in 0", 2, true, 1.04},
      // Hermite with slopes matching the line is the line.
      {"track pos_x hermite\nkey 0 0 out 1\nkey 10 10 in 1", 3, true, 3},
      // Repeat range [10, 20): 25 and 5 both read frame 15.
      {"track pos_x linear repeat 10 20\nkey 10 0\nkey 20 10", 25, true, 5},
      {"track pos_x linear repeat 10 20\nkey 10 0\nkey 20 10", 5, true, 5},
      // An empty repeat range folds nothing (no division by zero).
      {"track pos_x linear repeat 10 10\nkey 0 0\nkey 20 20", 15, true, 15},
      // f64 linear is not evaluated: the caller's value stays.
      {"track pos_x linear type f64\nkey 0 0\nkey 10 10", 5, true, 42, 42},
      {"track pos_x step type f64\nkey 0 0.125\nkey 10 10", 5, true, 0.125},
      {"track pos_x hermite type f64\nkey 0 0 out 0\nkey 10 10 in 0", 5, true, 5},
      // Key counts 0 and 1.
      {"track pos_x linear", 5, false, 0},
      {"track pos_x linear\nkey 7 3", -5, true, 3},
      {"track pos_x linear\nkey 7 3", 100, true, 3},
      // Outside the keys: the first or last value.
      {"track pos_x linear\nkey 10 1\nkey 20 2", 0, true, 1},
      {"track pos_x linear\nkey 10 1\nkey 20 2", 30, true, 2},
      // Colour: per byte.
      {"track color linear\nkey 0 000000ff\nkey 10 ff0000ff", 5, true, double(MakeColor(127, 0, 0, 255))},
      // Bool types: linear steps for type 3, gives nothing for type 8; no Hermite for bools.
      {"track display linear\nkey 0 0\nkey 10 1", 5, true, 0},
      {"track display linear type flag\nkey 0 0\nkey 10 1", 5, false, 0},
      {"track display hermite\nkey 0 0\nkey 10 1", 5, false, 0},
      {"track color hermite\nkey 0 00000000\nkey 10 ffffffff", 5, false, 0},
      // u32 linear is not evaluated; Hermite keeps the low 32 bits of the truncated value.
      {"track 9 linear type u32\nkey 0 0\nkey 10 100", 5, true, 7, 7},
      {"track 9 hermite type u32\nkey 0 0 out 0\nkey 10 100 in 0", 5, true, 50},
      // Per key: each key's mode decides the span after it.
      {"track pos_x perkey\nkey 0 0 mode step\nkey 10 10 mode linear\nkey 20 0", 5, true, 0},
      {"track pos_x perkey\nkey 0 0 mode step\nkey 10 10 mode linear\nkey 20 0", 15, true, 5},
      {"track pos_x perkey\nkey 0 0 mode hermite\nkey 10 10", 2, true, 1.04},
      // Two keys on one frame: the later one holds from that frame (no 0/0).
      {"track pos_x linear\nkey 0 0\nkey 10 1\nkey 10 5\nkey 20 5", 10, true, 5},
      // Binary search across many keys.
      {"track pos_x linear\nkey 0 0\nkey 1 1\nkey 2 2\nkey 3 3\nkey 4 4\nkey 5 5\nkey 6 6\nkey 7 7\nkey 8 8", 6.5, true, 6.5},
      {"track pos_x linear\nkey 0 0\nkey 1 1\nkey 2 2\nkey 3 3\nkey 4 4\nkey 5 5\nkey 6 6\nkey 7 7\nkey 8 8", 4, true, 4},
  };
  for (const Case& c : cases) {
    std::string text = std::string("scene s\nlayer l\ncast c\nanimation a end 100\nmotion c\n") + c.track + "\n";
    TideWalk::ProjectRef p = tidewalk_test::LoadText(text);
    ASSERT_TRUE(p) << c.track;
    const TrackRecord& t = p->Scenes()[0]->Layers()[0]->GetRecord()->animations[0].motions[0].tracks[0];
    uint8_t value[8];
    uint32_t type = TrackValueTypeOf(t);
    WriteAs(value, type, c.initial);
    bool ok = EvaluateTrack(c.frame, t, value);
    EXPECT_EQ(ok, c.ok) << c.track << " @" << c.frame;
    if (ok && c.ok) { EXPECT_NEAR(ReadAs(value, type), c.expected, 1e-4) << c.track << " @" << c.frame; }
  }
}

TEST(Track, SkipRule) {
  TrackRecord t;
  t.firstFrame = 10;
  t.lastFrame = 20;
  struct {
    float frame, previous;
    bool reverse, repeat, needs;
  } cases[] = {
      {15, 14, false, false, true},  {20, 19, false, false, true},  {21, 20, false, false, false},
      {25, 21, false, false, false}, {25, 21, false, true, true},   {10, 11, true, false, true},
      {10, 10, true, false, false},  {5, 9, true, false, false},    {5, 9, true, true, false},
  };
  for (const auto& c : cases) {
    t.flags = c.repeat ? kTrackRepeat : 0;
    EXPECT_EQ(TrackNeedsUpdate(t, c.frame, c.previous, c.reverse), c.needs)
        << c.frame << " " << c.previous << " " << c.reverse << " " << c.repeat;
  }
}

TEST(Track, CellPatternPicksCellsAndBlendsCrops) {
  TideWalk::ProjectRef p = tidewalk_test::LoadText(
      "texture t size 100 100\ncrop 0 0 0.5 0.5\ncrop 0.5 0.5 1 1\n"
      "scene s\nlayer l\ncast c image size 10 10 cell t 0 cell t 1\n"
      "animation a end 20\nmotion c\ntrack cell step\nkey 0 0\nkey 10 1\n"
      "animation b end 20\nmotion c\ntrack cell linear\nkey 0 0\nkey 10 1\n");
  ASSERT_TRUE(p);
  const LayerRecord* l = p->Scenes()[0]->Layers()[0]->GetRecord();
  const ImageTypeData& im = l->images[0];
  const auto& lists = p->GetBinary()->textureLists;
  int32_t cell = -1;
  float lt[2] = {-1, -1}, rb[2] = {-1, -1};
  const TrackRecord& step = l->animations[0].motions[0].tracks[0];
  ASSERT_TRUE(EvaluatePatternTrack(12, step, &cell, lt, rb, im.cells[0].data(), uint32_t(im.cells[0].size()), &lists));
  EXPECT_EQ(cell, 1);
  EXPECT_EQ(lt[0], 0.5f);
  EXPECT_EQ(rb[1], 1.0f);
  const TrackRecord& lin = l->animations[1].motions[0].tracks[0];
  ASSERT_TRUE(EvaluatePatternTrack(5, lin, &cell, lt, rb, im.cells[0].data(), uint32_t(im.cells[0].size()), &lists));
  EXPECT_EQ(cell, 0);  // 0.5 truncated
  EXPECT_FLOAT_EQ(lt[0], 0.25f);
  EXPECT_FLOAT_EQ(rb[0], 0.75f);
  EXPECT_FALSE(EvaluatePatternTrack(5, lin, &cell, lt, rb, nullptr, 0, &lists));
}

}  // namespace
