// Shared colour sequence and the per-player next queue.
//
// Rules of this header:
// - Every player of a match draws from one colour sequence: three tables of 256 colour indices, one
//   per colour count (base, base + 1, base + 2), rebuilt from the match random generator at each
//   round start. The order of random draws is part of replays and net play; do not reorder it.
// - A next queue walks the sequence with its own position, so a player's pieces depend only on the
//   seed, its colour count and its shape table.
#pragma once
#include <vector>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::ColorBuf {

class Base {
 public:
  // rng: the match random generator; rules: the match manager's rule block (flag 0x8000 selects
  // the shuffle variant). Both must outlive the buffer.
  Base(Random* rng, const RuleBlock* rules);
  virtual ~Base() = default;

  void SetColourCount(u8 n);  // base count, clamped to 2..3
  u8 GetBaseCount() const { return baseCount_; }
  u8 GetMaxCount() const { return maxCount_; }
  // Builds the three tables; unless keepPrefix, the first four entries of the larger tables are
  // made equal to those of the base table.
  void BuildTables(bool keepPrefix);
  // The same, always drawing (BuildTables may take its last result).
  void BuildTablesFresh(bool keepPrefix);
  void CopyFrom(const Base& other);
  virtual void ResetColourOrder();
  // Piece colour (1..5) at sequence position i for a player with n colours.
  u32 GetColour(u8 n, u32 i) const;
  u32 NextColour(u8 n, u32 c) const;
  u32 PrevColour(u8 n, u32 c) const;
  u32 GetColourAt(int i) const { return colourOrder_[(i % 5 + 5) % 5]; }
  void BuildTable(u8 n);

  const u8* Table(u8 n) const { return tables_[TableIndex(n)]; }

 protected:
  int TableIndex(u8 n) const;
  Random* rng_;
  const RuleBlock* rules_;
  u8 baseCount_ = 3;
  u8 maxCount_ = 5;
  u32 colourOrder_[5] = {1, 2, 3, 4, 5};
  u8 tables_[3][256] = {};

 private:
  // The tables are a function of the generator's state, the base count, the shuffle variant and
  // keepPrefix alone: a round started from the same state (a tool replaying one set-up, a match
  // restarted on its seed) takes the last result and the generator's state after it, drawing
  // nothing.
  struct Built {
    bool valid = false;
    bool keepPrefix = false;
    bool shuffle = false;
    u8 baseCount = 0;
    u32 stateBefore = 0;
    u32 stateAfter = 0;
    u8 tables[3][256] = {};
  };
  Built built_;
};

// The classic rule's buffer: the colour order itself is drawn at random each round.
class Classic : public Base {
 public:
  using Base::Base;
  void ResetColourOrder() override;
};

}  // namespace Gumo::ColorBuf

namespace Gumo::Next {

// The record the pair controller reads for one shape.
struct PairRecord {
  u32 kind = 0x200;   // bits 0-3 shape kind, bits 8-15 piece count
  u32 colour[4] = {};
  u32 pres0 = 0, pres1 = 0, pres2 = 0;
  float scale = 1.0f;
  u32 pres4 = 0;
};
static_assert(sizeof(PairRecord) == 40);

// What the queue needs of its player.
class IOwner {
 public:
  virtual ~IOwner() = default;
  virtual u32 GetFrame() const = 0;
  virtual u32 GetNextShiftFrames() const = 0;  // length of the slide animation
};

class IBase {
 public:
  virtual ~IBase() = default;
  virtual void Reset() = 0;
  virtual void UpdateSlide() = 0;
  virtual void StartSlide(bool adjust) = 0;
  virtual bool IsSliding() const = 0;
  virtual float GetSlideProgress() const = 0;
  virtual void SetColourCount(u8 n) = 0;
  virtual u8 GetColourCount() const = 0;
  virtual const PairRecord* GetPair(int i) const = 0;  // 0 NEXT, 1 NEXT-NEXT, 2 incoming
  virtual void Seek(u16 colourIndex, u8 shapeIndex) = 0;
  virtual void SetColorBuf(ColorBuf::Base* buffer) = 0;
  virtual const PairRecord* GetCurrentPair() const = 0;
  virtual ColorBuf::Base* GetColorBuf() const = 0;
};

class Normal : public IBase {
 public:
  Normal(IOwner* owner, ColorBuf::Base* colours);

  void SetShapeTable(const ShapeTable& table) { shapeTable_ = table; }
  void SetFlag(u8 f) { flag_ = f; }
  u8 GetFlag() const { return flag_; }
  u32 NextColour();
  void GeneratePair(PairRecord& out);
  virtual u32 NextKindWord();
  void SetPair(int i, const PairRecord& r);
  void SetColourList(int n, const u32* colours);
  void SetShapeList(int n, const u32* words);
  int GetShapeListCount() const { return static_cast<int>(shapeList_.size()); }
  int GetListState() const { return listState_; }
  u16 GetColourIndex() const { return colourIndex_; }
  u8 GetShapeIndex() const { return shapeIndex_; }

  void Reset() override;
  void UpdateSlide() override;
  void StartSlide(bool adjust) override;
  bool IsSliding() const override { return sliding_ != 0; }
  float GetSlideProgress() const override { return slideProgress_; }
  void SetColourCount(u8 n) override { colourCount_ = n; }
  u8 GetColourCount() const override { return colourCount_; }
  const PairRecord* GetPair(int i) const override;
  void Seek(u16 colourIndex, u8 shapeIndex) override;
  void SetColorBuf(ColorBuf::Base* buffer) override;
  const PairRecord* GetCurrentPair() const override { return &current_; }
  ColorBuf::Base* GetColorBuf() const override { return colours_; }

 protected:
  u32 NextDistinct(const u32* avoid, int count);
  void UpdateListState();

  IOwner* owner_;
  ColorBuf::Base* colours_;
  ShapeTable shapeTable_;
  u8 colourCount_ = 4;
  u8 shapeIndex_ = 0;
  u16 colourIndex_ = 0;
  u8 flag_ = 0;
  u32 sliding_ = 0;
  float slideStart_ = 0;
  float slideProgress_ = 0;
  PairRecord current_;
  PairRecord pairs_[3];
  std::vector<u32> colourList_;
  std::vector<u32> shapeList_;
  int listState_ = -1;
};

// The lesson queue: with its lesson flag set, the shape list is used once and then the filler
// word 9 stands for the first entry of the shape table.
class NormalLesson : public Normal {
 public:
  using Normal::Normal;
  void SetLessonFlag(u8 f) { lessonFlag_ = f; }
  u8 GetLessonFlag() const { return lessonFlag_; }
  u32 NextKindWord() override;

 private:
  u8 lessonFlag_ = 0;
};

}  // namespace Gumo::Next
