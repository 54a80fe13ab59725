/*
 * Builds shuffled colour tables from the match random generator and deals them out as upcoming
 * pairs. A table entry is an index into colourOrder_, which gives the actual colour, so tables and
 * order can be redrawn separately. A queue reads the tables through its own colour and shape
 * positions, unless a scripted list is set, which goes first. Reset fills the two waiting pairs;
 * after that StartSlide generates a third, and UpdateSlide moves the pairs up once the animation
 * time is over. The order of draws decides the results throughout.
 */
#include "src/game/rules/player/color_buf.h"

#include <algorithm>
#include <utility>

namespace Gumo::ColorBuf {

Base::Base(Random* rng, const RuleBlock* rules) : rng_(rng), rules_(rules) {}

void Base::SetColourCount(u8 n) {
  // A base of 3 gives tables for 3, 4 and 5 colours. The tables are not rebuilt here, so
  // BuildTables has to follow.
  baseCount_ = std::clamp<u8>(n, 2, 3);
  maxCount_ = static_cast<u8>(baseCount_ + 2);
}

int Base::TableIndex(u8 n) const {
  int k = static_cast<int>(n) - baseCount_;
  // Counts outside the range use the nearest table: with base 3, n = 2 reads the first and n = 6
  // the last.
  return std::clamp(k, 0, 2);
}

void Base::BuildTables(bool keepPrefix) {
  const bool shuffle = rules_ != nullptr && (rules_->flags & kRuleShuffleVariantA) != 0;
  Built& b = built_;
  if (rng_ != nullptr && b.valid && b.stateBefore == rng_->state && b.baseCount == baseCount_ &&
      b.shuffle == shuffle && b.keepPrefix == keepPrefix) {
    std::copy(&b.tables[0][0], &b.tables[0][0] + sizeof b.tables, &tables_[0][0]);
    // Moves the generator to where a real build would have left it; otherwise every later draw
    // would differ between a reused and a fresh result.
    rng_->state = b.stateAfter;
    return;
  }
  const u32 before = rng_ != nullptr ? rng_->state : 0;
  BuildTablesFresh(keepPrefix);
  if (rng_ == nullptr) return;
  b.valid = true;
  b.keepPrefix = keepPrefix;
  b.shuffle = shuffle;
  b.baseCount = baseCount_;
  b.stateBefore = before;
  b.stateAfter = rng_->state;
  std::copy(&tables_[0][0], &tables_[0][0] + sizeof tables_, &b.tables[0][0]);
}

void Base::BuildTablesFresh(bool keepPrefix) {
  for (int k = 0; k < 3; ++k) BuildTable(static_cast<u8>(baseCount_ + k));
  if (!keepPrefix) {
    // Gives all colour counts the same opening four colours. It runs after all the draws, so
    // keepPrefix does not change the generator's state.
    for (int k = 1; k < 3; ++k)
      for (int i = 0; i < 4; ++i) tables_[k][i] = tables_[0][i];
  }
}

// Base count and stored build are not copied, so both buffers need the same base count for
// TableIndex to pick matching tables.
void Base::CopyFrom(const Base& other) {
  std::copy(std::begin(other.colourOrder_), std::end(other.colourOrder_), colourOrder_);
  for (int k = 0; k < 3; ++k) std::copy(other.tables_[k], other.tables_[k] + 256, tables_[k]);
}

void Base::ResetColourOrder() {
  for (int i = 0; i < 5; ++i) colourOrder_[i] = static_cast<u32>(i + 1);
}

// The sequence repeats after 256 positions.
u32 Base::GetColour(u8 n, u32 i) const { return colourOrder_[tables_[TableIndex(n)][i & 255] % 5]; }

namespace {
int IndexOf(const u32* order, u32 c) {
  for (int k = 0; k < 5; ++k)
    if (order[k] == c) return k;
  return 5;
}
}  // namespace

u32 Base::NextColour(u8 n, u32 c) const {
  if (n == 0) return c;
  int k = IndexOf(colourOrder_, c);
  // Cycles within the first n colours of the order: with n = 4, the fourth is followed by the
  // first.
  return colourOrder_[((k + 1) % n) % 5];
}

u32 Base::PrevColour(u8 n, u32 c) const {
  int k = IndexOf(colourOrder_, c);
  // The first colour wraps to the n-th; a colour not in the order has k = 5 and yields the fifth.
  int j = (k < 1 ? n : k) - 1;
  return colourOrder_[std::clamp(j, 0, 4)];
}

void Base::BuildTable(u8 n) {
  u8* t = tables_[TableIndex(n)];
  // Starts with the colours evenly spread; swaps alone keep those counts, so n = 4 has 64 of each
  // before any prefix is written.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<u8>(i % n);
  auto swap = [&](int a, int b) { std::swap(t[a], t[b]); };
  if (rules_ != nullptr && (rules_->flags & kRuleShuffleVariantA) != 0) {
    u8 prefix[4] = {0, 1, 2, static_cast<u8>(rng_->Rand(n))};
    for (int i = 0; i < 8; ++i) {
      // The two draws are separate statements because C++ does not fix the order in which function
      // arguments are evaluated, and that order decides the table.
      int a = rng_->Rand(4);
      int b = rng_->Rand(4);
      swap(a, b);
    }
    for (int s = 0; s < 256; s += 16) {
      for (int i = 0; i < 16; ++i) {
        int a = s + rng_->Rand(16);
        int b = s + rng_->Rand(16);
        swap(a, b);
      }
    }
    for (int i = 0; i < 4; ++i) t[i] = prefix[i];
  } else {
    for (int w = 16; w <= 64; w *= 2) {
      // Swaps entries between neighbouring windows, w / 2 times per pair. For w = 64, p takes 0,
      // 64 and 128, so p + w + 63 ends at 255.
      for (int p = 0; p < 256 - w; p += w) {
        for (int i = 0; i < w / 2; ++i) {
          int a = p + rng_->Rand(static_cast<u16>(w));
          int b = p + w + rng_->Rand(static_cast<u16>(w));
          swap(a, b);
        }
      }
    }
  }
}

void Classic::ResetColourOrder() {
  u32 list[5] = {1, 2, 3, 4, 5};
  for (int k = 0; k < 5; ++k) {
    int left = 5 - k;
    // Draws without repeats by closing the gap after each pick: if index 1 comes up twice at the
    // start, it gives colour 2, then colour 3.
    int j = rng_->Rand(static_cast<u16>(left));
    colourOrder_[k] = list[j];
    for (int m = j; m + 1 < left; ++m) list[m] = list[m + 1];
  }
}

}  // namespace Gumo::ColorBuf

namespace Gumo::Next {

Normal::Normal(IOwner* owner, ColorBuf::Base* colours) : owner_(owner), colours_(colours) {
  for (auto& w : shapeTable_.words) w = 0x201;
}

u32 Normal::NextColour() {
  if (!colourList_.empty()) {
    // colourIndex_ doubles as the list position. One already past the list takes entry 0 and ends
    // the list; the shared sequence then starts again at position 0.
    u32 c = colourList_[colourIndex_ < colourList_.size() ? colourIndex_ : 0];
    colourIndex_ = static_cast<u16>(colourIndex_ + 1);
    if (colourIndex_ >= colourList_.size()) {
      colourList_.clear();
      colourIndex_ = 0;
    }
    return c;
  }
  u32 c = colours_->GetColour(colourCount_, colourIndex_);
  colourIndex_ = static_cast<u16>(colourIndex_ + 1);
  return c;
}

u32 Normal::NextKindWord() {
  if (!shapeList_.empty()) {
    const std::size_t n = shapeList_.size();
    if (shapeIndex_ >= n) {
      // A seek past the end of the list: the list is spent.
      shapeList_.clear();
      shapeIndex_ &= 15;
    } else {
      u32 word = shapeList_[shapeIndex_];
      shapeIndex_ = static_cast<u8>(shapeIndex_ + 1);
      // Lists of 16 or more words repeat, shorter ones play once. After a list of 5 the shape
      // table carries on at entry 5, not 0.
      if (n >= 16) {
        shapeIndex_ = static_cast<u8>(shapeIndex_ % n);
      } else if (shapeIndex_ >= n) {
        shapeList_.clear();
        shapeIndex_ &= 15;
      }
      return word;
    }
  }
  u32 word = shapeTable_.words[shapeIndex_ & 15];
  shapeIndex_ = static_cast<u8>((shapeIndex_ + 1) & 15);
  return word;
}

// With the flag set, even a list of 16 or more plays only once, and every later call returns the
// first table word.
u32 NormalLesson::NextKindWord() {
  if (lessonFlag_ == 0) return Normal::NextKindWord();
  u32 word = 9;
  const std::size_t n = shapeList_.size();
  if (n != 0 && shapeIndex_ < n) word = shapeList_[shapeIndex_];
  shapeIndex_ = static_cast<u8>(shapeIndex_ + 1);
  if (n != 0 && shapeIndex_ >= n) shapeList_.clear();
  if (word == 9) word = shapeTable_.words[0];
  return word;
}

u32 Normal::NextDistinct(const u32* avoid, int count) {
  // Takes exactly one position from the sequence however many clashes follow, as the walk below
  // does not move colourIndex_.
  u32 v = NextColour();
  // The walk through the colour order reaches a colour outside the set within n steps, since
  // the set holds fewer colours than the order; the bound only guards odd colour lists.
  for (int guard = 0; guard < 8; ++guard) {
    bool clash = false;
    for (int i = 0; i < count; ++i) clash = clash || avoid[i] == v;
    if (!clash) break;
    v = colours_->NextColour(colourCount_, v);
  }
  return v;
}

void Normal::GeneratePair(PairRecord& out) {
  out = PairRecord{};
  out.kind = NextKindWord();
  const u32 pieces = (out.kind >> 8) & 0xFF;
  const u32 kind = out.kind & 0xF;
  const u32 c = NextColour();
  for (auto& col : out.colour) col = c;
  // Two- and three-piece shapes may draw equal colours, while four-piece shapes go through
  // NextDistinct. Combinations not listed keep the single colour c.
  if (pieces == 2) {
    out.colour[1] = NextColour();
  } else if (pieces == 3) {
    if (kind == 0) {
      out.colour[2] = out.colour[3] = NextColour();
    } else if (kind == 1) {
      out.colour[1] = out.colour[3] = NextColour();
    }
  } else if (pieces == 4) {
    const u32 only[1] = {c};
    if (kind == 1) {
      u32 d = NextDistinct(only, 1);
      out.colour[2] = out.colour[3] = d;
    } else if (kind == 2) {
      out.colour[2] = NextDistinct(only, 1);
      const u32 two[2] = {c, out.colour[2]};
      out.colour[3] = NextDistinct(two, 2);
    } else if (kind == 3) {
      out.colour[3] = NextDistinct(only, 1);
    } else if (kind == 4) {
      // Entries 1 and 2 each differ from c but may equal each other; entry 3 avoids those two and
      // may equal c.
      out.colour[1] = NextDistinct(only, 1);
      out.colour[2] = NextDistinct(only, 1);
      const u32 two[2] = {out.colour[1], out.colour[2]};
      out.colour[3] = NextDistinct(two, 2);
    }
  }
}

void Normal::SetPair(int i, const PairRecord& r) {
  if (i >= 0 && i < 3) pairs_[i] = r;
}

// The read position is not rewound. A following Seek(0, 0) makes the refilled pairs start at the
// first entry.
void Normal::SetColourList(int n, const u32* colours) {
  colourList_.clear();
  if (n > 0 && colours != nullptr) colourList_.assign(colours, colours + n);
}

void Normal::SetShapeList(int n, const u32* words) {
  shapeList_.clear();
  if (n > 0 && words != nullptr) shapeList_.assign(words, words + n);
  UpdateListState();
}

void Normal::UpdateListState() {
  const int n = static_cast<int>(shapeList_.size());
  if (n <= 0) {
    listState_ = -1;
  } else if (shapeIndex_ >= n + 2) {
    // For a list of 5, positions 0 to 4 give 3, position 5 gives 2, 6 gives 1 and from 7 on 0.
    listState_ = 0;
  } else if (shapeIndex_ == n + 1) {
    listState_ = 1;
  } else if (shapeIndex_ == n) {
    listState_ = 2;
  } else {
    listState_ = 3;
  }
}

// Continues from the current positions, and leaves current_ and the incoming pair as they were.
void Normal::Reset() {
  sliding_ = 0;
  slideStart_ = 0;
  slideProgress_ = 0;
  GeneratePair(pairs_[0]);
  GeneratePair(pairs_[1]);
  UpdateListState();
}

void Normal::StartSlide(bool adjust) {
  sliding_ = 1;
  float start = static_cast<float>(owner_->GetFrame());
  // Backdates the start by a full slide, so an UpdateSlide in the same frame already finishes it:
  // at frame 100 with length 10, the start is 90.
  if (adjust) start -= static_cast<float>(owner_->GetNextShiftFrames());
  slideStart_ = start;
  slideProgress_ = 0;
  GeneratePair(pairs_[2]);
}

void Normal::UpdateSlide() {
  if (sliding_ == 0) return;
  const float d = static_cast<float>(owner_->GetNextShiftFrames());
  const float frame = static_cast<float>(owner_->GetFrame());
  // Also catches a slide length of 0 before the division below, provided the frame counter has not
  // gone back.
  if (frame >= slideStart_ + d) {
    slideProgress_ = 0;
    // Front to back, so that each pair is copied before it is overwritten.
    current_ = pairs_[0];
    pairs_[0] = pairs_[1];
    pairs_[1] = pairs_[2];
    sliding_ = 0;
    UpdateListState();
  } else {
    slideProgress_ = (frame - slideStart_) / d;
  }
}

// Points into the queue itself, so the contents change when a slide ends or the queue is reset.
const PairRecord* Normal::GetPair(int i) const { return (i >= 0 && i < 3) ? &pairs_[i] : nullptr; }

void Normal::Seek(u16 colourIndex, u8 shapeIndex) {
  colourIndex_ = colourIndex;
  shapeIndex_ = shapeIndex;
  Reset();
}

// Pairs already generated keep their colours; only later draws use the new buffer.
void Normal::SetColorBuf(ColorBuf::Base* buffer) {
  if (buffer != nullptr) colours_ = buffer;
}

}  // namespace Gumo::Next
