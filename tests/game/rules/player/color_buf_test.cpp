/*
 * Checks the colour tables and the queue of coming pairs built on them. The table tests seed a
 * generator, build, and compare both the contents and the generator state left behind, since a
 * changed number of draws would shift every later random result. The queue tests feed a queue from
 * such a buffer, or from explicit colour and shape lists that take precedence over the tables, and
 * read back the generated records. Time comes from a small owner whose frame the tests set by
 * hand.
 */
#include "src/game/rules/player/color_buf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace Gumo {
namespace {

// Supplies the clock for slides; nothing advances it, so a test moves time by assigning frame.
struct Owner : Next::IOwner {
  u32 frame = 0;
  u32 shift = 7;
  u32 GetFrame() const override { return frame; }
  u32 GetNextShiftFrames() const override { return shift; }
};

struct Variant {
  const char* name;
  u32 flags;
  int drawsPerTable;
};
// Variant B: 15 pairs x 8 + 7 x 16 + 3 x 32 swaps, two draws each. Variant A: one prefix draw,
// 8 swaps among the first four, 16 blocks x 16 swaps.
const Variant kVariants[] = {{"B", ClassicRuleBlock().flags, 2 * (15 * 8 + 7 * 16 + 3 * 32)},
                             {"A", FeverRuleBlock().flags, 1 + 2 * 8 + 2 * 16 * 16}};

// Replays the expected number of draws on a copy of the generator and compares states: 656 draws
// per table for B and 529 for A. The replay uses a bound of 1 because only the state is compared,
// not the numbers drawn.
TEST(ColourSequence, TablesKeepTheirMultisetAndDrawOrder) {
  for (const Variant& v : kVariants) {
    for (u32 seed : {0u, 1u, 0xDEADBEEFu}) {
      RuleBlock rules = ClassicRuleBlock();
      rules.flags = v.flags;
      Random rng{seed};
      ColorBuf::Base buf(&rng, &rules);
      for (u8 n = 3; n <= 5; ++n) {
        // Copied anew for each n, because the generator runs on from one table to the next without
        // reseeding.
        Random before = rng;
        buf.BuildTable(n);
        for (int i = 0; i < v.drawsPerTable; ++i) before.Rand(1);
        EXPECT_EQ(before.state, rng.state) << v.name << " n=" << int(n);
        const u8* t = buf.Table(n);
        int counts[5] = {};
        for (int i = 0; i < 256; ++i) {
          // Must stop the test on failure, since the value is used as an index into counts on the
          // next line.
          ASSERT_LT(t[i], n);
          counts[t[i]]++;
        }
        // For B the counts are exact: with n = 3, 256 is 3 x 85 + 1, giving 86, 85 and 85; with n
        // = 5 they are 52 and four times 51.
        if (v.name[0] == 'B') {
          // Every swap keeps the multiset of i mod n.
          for (int c = 0; c < n; ++c) EXPECT_EQ(counts[c], 256 / n + (c < 256 % n ? 1 : 0)) << int(n);
        } else {
          EXPECT_EQ(t[0], 0);
          EXPECT_EQ(t[1], 1);
          EXPECT_EQ(t[2], 2);
          // Only the four prefix entries can differ from the permutation of i mod n.
          for (int c = 0; c < n; ++c) EXPECT_NEAR(counts[c], 256 / n, 5);
        }
      }
    }
  }
}

TEST(ColourSequence, SharedPrefixUnlessKept) {
  for (const Variant& v : kVariants) {
    RuleBlock rules = ClassicRuleBlock();
    rules.flags = v.flags;
    Random rng{77};
    ColorBuf::Base buf(&rng, &rules);
    buf.BuildTables(false);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(buf.Table(4)[i], buf.Table(3)[i]);
      EXPECT_EQ(buf.Table(5)[i], buf.Table(3)[i]);
    }
    // The shared fourth entry has to be a colour that the three-colour table can hold, even when
    // read from the five-colour one.
    EXPECT_LT(buf.Table(5)[3], 3);
  }
}

// A buffer that takes its last result must leave the same tables and generator state as one that
// draws every time, whatever changed between two builds.
TEST(ColourSequence, RebuildFromTheSameStateMatchesAFreshBuild) {
  struct Step {
    u32 seed;
    u8 base;
    bool keepPrefix;
    int variant;
  };
  // Each step differs from the one before in at most one input, or repeats it. Steps 1, 5 and 8
  // are exact repeats, where an earlier result can be taken; the others change the prefix flag,
  // base count, rule flags or seed, some of them several at once, where a stale result would show
  // up.
  const Step steps[] = {{1, 3, false, 0}, {1, 3, false, 0}, {1, 3, true, 0},  {1, 2, false, 0},
                        {1, 3, false, 1}, {1, 3, false, 1}, {7, 3, false, 1}, {1, 3, false, 0},
                        {1, 3, false, 0}};
  RuleBlock rules = ClassicRuleBlock();
  Random rng{0};
  Random fresh{0};
  ColorBuf::Base buf(&rng, &rules);
  ColorBuf::Base ref(&fresh, &rules);
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const Step& s = steps[i];
    rules.flags = kVariants[s.variant].flags;
    // Both generators start each step from the same state, so a difference in one step cannot
    // carry over into the next.
    rng.state = fresh.state = s.seed;
    buf.SetColourCount(s.base);
    ref.SetColourCount(s.base);
    buf.BuildTables(s.keepPrefix);
    ref.BuildTablesFresh(s.keepPrefix);
    EXPECT_EQ(rng.state, fresh.state) << "step " << i;
    // Base is the smallest colour count, and the three tables compared are base to base + 2: 2 to
    // 4 for the step with base 2, otherwise 3 to 5.
    for (u8 n = s.base; n < s.base + 3; ++n)
      EXPECT_TRUE(std::equal(buf.Table(n), buf.Table(n) + 256, ref.Table(n))) << "step " << i << " n=" << int(n);
  }
}

TEST(ColourSequence, ClassicColourOrderIsAPermutation) {
  RuleBlock rules = ClassicRuleBlock();
  for (u32 seed = 0; seed < 50; ++seed) {
    Random rng{seed};
    ColorBuf::Classic buf(&rng, &rules);
    buf.ResetColourOrder();
    std::set<u32> seen;
    for (int i = 0; i < 5; ++i) seen.insert(buf.GetColourAt(i));
    EXPECT_EQ(seen, (std::set<u32>{1, 2, 3, 4, 5}));
    Random expect{seed};
    // The bounds run 5, 4, 3, 2, 1. The last draw has a single possible result but still has to be
    // made, or the state would differ.
    for (int k = 5; k >= 1; --k) expect.Rand(static_cast<u16>(k));
    EXPECT_EQ(rng.state, expect.state);  // exactly five draws
  }
}

// No colour order is set here, so this also fixes the starting order 1, 2, 3, 4, 5. The first
// argument limits the walk: with 3 colours, 3 is followed by 1 and 1 is preceded by 3.
TEST(ColourSequence, NextAndPrevColourFollowTheOrder) {
  RuleBlock rules = ClassicRuleBlock();
  Random rng{3};
  ColorBuf::Base buf(&rng, &rules);
  EXPECT_EQ(buf.NextColour(3, 1), 2u);
  EXPECT_EQ(buf.NextColour(3, 3), 1u);
  EXPECT_EQ(buf.PrevColour(3, 1), 3u);
  EXPECT_EQ(buf.PrevColour(5, 2), 1u);
  EXPECT_EQ(buf.NextColour(5, 9), 2u);  // absent colour: index 5
}

// Member order matters: buf takes the addresses of rng and rules, so both are declared first. The
// fixed seed makes each test repeatable.
struct Fixture {
  RuleBlock rules = ClassicRuleBlock();
  Random rng{1234};
  ColorBuf::Classic buf{&rng, &rules};
  Owner owner;
  Fixture() {
    buf.ResetColourOrder();
    buf.BuildTables(false);
  }
};

// Two pairs of two colours use four table entries, which is the length of the prefix that the
// tables share. A third pair could differ.
TEST(NextQueue, FiveAndThreeColourPlayersShareTheFirstTwoPairs) {
  for (const Variant& v : kVariants) {
    Fixture f;
    f.rules.flags = v.flags;
    // The fixture has already built its tables with the classic flags, so they must be built again
    // after the change.
    f.buf.BuildTables(false);
    Next::Normal three(&f.owner, &f.buf), five(&f.owner, &f.buf);
    three.SetColourCount(3);
    five.SetColourCount(5);
    three.Reset();
    five.Reset();
    for (int p = 0; p < 2; ++p)
      for (int c = 0; c < 2; ++c) EXPECT_EQ(three.GetPair(p)->colour[c], five.GetPair(p)->colour[c]) << v.name;
  }
}

TEST(NextQueue, WrapsAfter256Colours) {
  Fixture f;
  Next::Normal q(&f.owner, &f.buf);
  u32 first = q.NextColour();
  // Together with the first call this takes 256 colours, so the next one is read from the start of
  // the table again.
  for (int i = 1; i < 256; ++i) q.NextColour();
  EXPECT_EQ(q.NextColour(), first);
}

TEST(NextQueue, FourPieceShapesGetDistinctColours) {
  Fixture f;
  for (u32 kind : {0x401u, 0x402u, 0x403u, 0x404u}) {
    Next::Normal q(&f.owner, &f.buf);
    ShapeTable t;
    for (auto& w : t.words) w = kind;
    q.SetShapeTable(t);
    // A colour list that repeats one colour forces the distinct-colour walk.
    const u32 same[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    q.SetColourList(8, same);
    Next::PairRecord r;
    q.GeneratePair(r);
    EXPECT_EQ(r.kind, kind);
    // The low digit selects the shape. Where colours must differ, the checks cover only certain
    // positions: for 4 they follow the ring 0, 1, 3, 2, and opposite corners are not compared.
    switch (kind & 0xF) {
      case 1:
        EXPECT_EQ(r.colour[0], r.colour[1]);
        EXPECT_EQ(r.colour[2], r.colour[3]);
        EXPECT_NE(r.colour[0], r.colour[2]);
        break;
      case 2:
        EXPECT_NE(r.colour[2], r.colour[0]);
        EXPECT_NE(r.colour[3], r.colour[0]);
        EXPECT_NE(r.colour[3], r.colour[2]);
        break;
      case 3:
        EXPECT_NE(r.colour[3], r.colour[0]);
        break;
      case 4:
        EXPECT_NE(r.colour[1], r.colour[0]);
        EXPECT_NE(r.colour[2], r.colour[0]);
        EXPECT_NE(r.colour[3], r.colour[1]);
        EXPECT_NE(r.colour[3], r.colour[2]);
        break;
    }
  }
}

TEST(NextQueue, PairAndTrioColourLayout) {
  Fixture f;
  Next::Normal q(&f.owner, &f.buf);
  ShapeTable t;
  // The first three words take two colours each, so the six-colour list runs out exactly at the
  // third record. 0x300 doubles its first colour into positions 0 and 1, while 0x301 puts it into
  // 0 and 2.
  for (int i = 0; i < 16; ++i) t.words[i] = i == 0 ? 0x300 : i == 1 ? 0x301 : 0x200;
  q.SetShapeTable(t);
  const u32 list[6] = {1, 2, 3, 4, 5, 1};
  q.SetColourList(6, list);
  Next::PairRecord a, b, c;
  q.GeneratePair(a);
  q.GeneratePair(b);
  q.GeneratePair(c);
  EXPECT_EQ(a.colour[0], 1u);
  EXPECT_EQ(a.colour[1], 1u);
  EXPECT_EQ(a.colour[2], 2u);
  EXPECT_EQ(a.colour[3], 2u);
  EXPECT_EQ(b.colour[0], 3u);
  EXPECT_EQ(b.colour[2], 3u);
  EXPECT_EQ(b.colour[1], 4u);
  EXPECT_EQ(b.colour[3], 4u);
  EXPECT_EQ(c.colour[0], 5u);
  EXPECT_EQ(c.colour[1], 1u);
  EXPECT_EQ(q.GetColourIndex(), 0);  // the list was used up and freed
}

TEST(NextQueue, ShapeListIsUsedOnceThenTheTableContinues) {
  Fixture f;
  Next::Normal q(&f.owner, &f.buf);
  ShapeTable t;
  // Entry 3 alone differs, so the word returned after the list shows the table position: the three
  // list words moved it on as well.
  for (int i = 0; i < 16; ++i) t.words[i] = 0x200 + (i == 3 ? 1 : 0);
  q.SetShapeTable(t);
  const u32 words[3] = {0x400, 0x401, 0x402};
  q.SetShapeList(3, words);
  EXPECT_EQ(q.GetListState(), 3);
  EXPECT_EQ(q.NextKindWord(), 0x400u);
  EXPECT_EQ(q.NextKindWord(), 0x401u);
  EXPECT_EQ(q.NextKindWord(), 0x402u);
  EXPECT_EQ(q.GetShapeListCount(), 0);
  EXPECT_EQ(q.NextKindWord(), 0x201u);  // position 3 of the table
}

TEST(NextQueue, LessonFillerWordTakesTheFirstTableEntry) {
  Fixture f;
  Next::NormalLesson q(&f.owner, &f.buf);
  ShapeTable t;
  for (auto& w : t.words) w = 0x203;
  q.SetShapeTable(t);
  // With the flag set, the word 9 in the list is replaced by a table word, while 0x300 passes
  // through unchanged. Once the list is empty the table supplies the third word.
  q.SetLessonFlag(1);
  const u32 words[2] = {9, 0x300};
  q.SetShapeList(2, words);
  EXPECT_EQ(q.NextKindWord(), 0x203u);
  EXPECT_EQ(q.NextKindWord(), 0x300u);
  EXPECT_EQ(q.NextKindWord(), 0x203u);
}

TEST(NextQueue, SlideShiftsThePairsAfterTheShiftFrames) {
  Fixture f;
  Next::Normal q(&f.owner, &f.buf);
  q.Reset();
  // Copied by value, because the records behind these pointers change as the slide moves them
  // along.
  Next::PairRecord next = *q.GetPair(0), nextNext = *q.GetPair(1);
  f.owner.frame = 100;
  q.StartSlide(false);
  // Read after the slide has started; this is the pair that ends up at position 1.
  Next::PairRecord incoming = *q.GetPair(2);
  f.owner.frame = 103;
  q.UpdateSlide();
  EXPECT_TRUE(q.IsSliding());
  EXPECT_FLOAT_EQ(q.GetSlideProgress(), 3.0f / 7.0f);
  // Started at 100 with 7 shift frames, the slide ends at 107; at 103 it stood at 3/7.
  f.owner.frame = 107;
  q.UpdateSlide();
  EXPECT_FALSE(q.IsSliding());
  EXPECT_EQ(q.GetCurrentPair()->colour[0], next.colour[0]);
  EXPECT_EQ(q.GetPair(0)->colour[1], nextNext.colour[1]);
  EXPECT_EQ(q.GetPair(1)->colour[0], incoming.colour[0]);
  // An adjusted start finishes at once.
  q.StartSlide(true);
  // The frame is still 107, so the finish comes from the adjusted start and not from time passing.
  q.UpdateSlide();
  EXPECT_FALSE(q.IsSliding());
}

}  // namespace
}  // namespace Gumo
