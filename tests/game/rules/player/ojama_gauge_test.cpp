/*
 * Drives a garbage gauge on its own, with a stub in place of the player that owns it. Amounts move
 * from stock through reserved to confirmed, and the tests check each source's stages after
 * offsets, holds, waits, locks and merges. Time is whatever the stub's frame says, so a test sets
 * the frame first and then calls Update or SetHold. The later tests cover what is shown: the icon
 * row, the shrink and grow animation, and totals under a cap or at saturation.
 */
#include "src/game/rules/player/ojama_gauge.h"

#include <gtest/gtest.h>

namespace Gumo::OjamaGauge {
namespace {

// The gauge gets a pointer to this stub, so changing frame after construction moves the gauge's
// clock. Each test declares it before the gauge so that it outlives it.
struct Owner : IOwner {
  u32 frame = 0;
  bool online = false;
  u32 GetFrame() const override { return frame; }
  u8 GetIndex() const override { return 0; }
  bool IsOnlinePlay() const override { return online; }
};

struct Stages {
  u32 stock, reserved, confirmed;
};

// The order matters: the reserved part enters as stock and Reserve moves it on, so the real stock
// must be added last or it would be moved too.
void Fill(GumoOjamaGaugeBase& g, int src, Stages s) {
  g.AddIncoming(src, s.reserved);
  g.Reserve(src, true);
  g.AddConfirmed(src, s.confirmed);
  g.AddIncoming(src, s.stock);
}

TEST(OjamaGauge, OffsetOrderByRule) {
  struct Case {
    bool classic;
    u32 amount;
    u32 left;
    // The source starts with 3 stock, 4 reserved and 5 confirmed. Classic, 10 takes 4 + 3 + 3 and
    // leaves 2 confirmed; otherwise it takes 5 + 4 + 1 and leaves 2 stock. With 15 against 12
    // held, 3 come back.
    Stages after;
  } cases[] = {
      {true, 10, 0, {0, 0, 2}},     // reserved, then stock, then confirmed
      {false, 10, 0, {2, 0, 0}},    // confirmed, then reserved, then stock
      {true, 15, 3, {0, 0, 0}},     // more than the source holds: the excess comes back
      {false, 3, 0, {3, 4, 2}},
  };
  for (const Case& k : cases) {
    Owner o;
    GumoOjamaGaugeBase g(&o, 0, k.classic);
    Fill(g, 1, {3, 4, 5});
    EXPECT_EQ(g.Offset(1, k.amount), k.left);
    EXPECT_EQ(g.Source(1).stock, k.after.stock);
    EXPECT_EQ(g.Source(1).reserved, k.after.reserved);
    EXPECT_EQ(g.Source(1).confirmed, k.after.confirmed);
  }
}

TEST(OjamaGauge, CreditCancelsFutureGarbage) {
  Owner o;
  GumoOjamaGaugeBase g(&o, 0, true);
  g.Consume(2, 5);  // nothing to take: all becomes credit
  EXPECT_EQ(g.Source(2).credit, 5u);
  g.AddIncoming(2, 3);
  EXPECT_EQ(g.Source(2).credit, 2u);
  EXPECT_EQ(g.GetSourceTotal(2), 0u);
  // The remaining credit of 2 cancels 2 of these 6, so 4 reach the stock.
  g.AddIncoming(2, 6);
  EXPECT_EQ(g.Source(2).credit, 0u);
  EXPECT_EQ(g.Source(2).stock, 4u);
  // Offsetting adds the credit to the amount first.
  g.Consume(2, 4);
  // These two calls consume 5 against a stock of 4, so 1 is left over and comes back even from an
  // offset of 0.
  g.Consume(2, 1);
  EXPECT_EQ(g.Offset(2, 0), 1u);
}

TEST(OjamaGauge, BoostWaitDelaysConfirmationAndIsNotRestarted) {
  Owner o;
  GumoOjamaGaugeBase g(&o, 3, true);
  g.SetHold(1, true);
  g.AddIncoming(1, 6);
  g.Reserve(1, false);
  o.frame = 10;
  g.SetHold(1, false);
  // Releasing the hold at frame 10 starts a wait of 120 frames instead of confirming.
  EXPECT_EQ(g.Source(1).timerEnd, 130u);
  EXPECT_EQ(g.Source(1).reserved, 6u);
  o.frame = 50;
  g.SetHold(1, false);  // a wait runs: not restarted
  EXPECT_EQ(g.Source(1).timerEnd, 130u);
  // The loop updates frames 51 to 129 and leaves the frame at 130, so the single Update after it
  // is the first one at the end of the wait.
  for (o.frame = 51; o.frame < 130; ++o.frame) g.Update();
  EXPECT_EQ(g.Source(1).confirmed, 0u);
  g.Update();
  EXPECT_EQ(g.Source(1).confirmed, 6u);
  EXPECT_EQ(g.Source(1).reserved, 0u);
}

TEST(OjamaGauge, WithoutBoostReleaseConfirmsAtOnce) {
  Owner o;
  GumoOjamaGaugeBase g(&o, 0, true);
  g.AddIncoming(1, 6);
  g.Reserve(1, false);
  g.SetHold(1, false);
  EXPECT_EQ(g.GetConfirmed(1), 6u);
}

TEST(OjamaGauge, TimerFiresWhenTheFrameJumpsPastItsEnd) {
  Owner o;
  o.online = true;
  GumoOjamaGaugeBase g(&o, 4, true);
  g.AddIncoming(3, 9);
  g.Reserve(3, false);
  // The base of 20 plus the 120 frame wait gives the end at 140.
  g.SetTimerBase(3, 20);
  o.frame = 20;
  g.SetHold(3, false);
  EXPECT_EQ(g.Source(3).timerEnd, 140u);
  o.frame = 139;
  g.Update();
  EXPECT_EQ(g.GetConfirmed(3), 0u);
  o.frame = 145;  // a remote frame counter skipped the end frame
  g.Update();
  EXPECT_EQ(g.GetConfirmed(3), 9u);
  EXPECT_EQ(g.Source(3).reserved, 0u);
}

TEST(OjamaGauge, LockDiscardsStockUnlessForced) {
  Owner o;
  GumoOjamaGaugeBase g(&o, 0, true);
  g.SetLock(1);
  g.AddIncoming(0, 5);
  g.Reserve(0, false);
  EXPECT_EQ(g.GetSourceTotal(0), 0u);
  // The first 5 are gone for good: the forced call reserves only this second 5.
  g.AddIncoming(0, 5);
  g.Reserve(0, true);
  EXPECT_EQ(g.Source(0).reserved, 5u);
}

TEST(OjamaGauge, IconRows) {
  struct Case {
    u32 total, start;
    u32 icons[6];
  } cases[] = {{1475, 0, {1, 5, 7, 7, 7, 7}},
               {1475, 1, {2, 2, 5, 7, 7, 7}},
               {37, 1, {5, 6, 7, 0, 0, 0}},
               {0, 1, {0, 0, 0, 0, 0, 0}}};
  for (const Case& k : cases) {
    Owner o;
    GumoOjamaGaugeBase g(&o, 0, true);
    // Both the start and the total have to be set before UpdateIcons builds the row. In these rows
    // a start of 1 leaves icon 1 out, so 1475 opens with two 2s instead of one 1, and unused slots
    // stay 0.
    g.SetIconStart(k.start);
    g.SetShownTotal(k.total);
    g.UpdateIcons();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.GetIcons()[i], k.icons[i]) << k.total << " " << i;
  }
}

TEST(OjamaGauge, DisplayShrinksThenGrows) {
  Owner o;
  GumoOjamaGaugeBase g(&o, 0, true);
  g.AddConfirmed(0, 4);
  EXPECT_EQ(g.GetDisplayState(), 1u);
  // Eight steps must be enough to end the shrink (state 1); the new total shows once growing
  // (state 2) begins.
  for (int i = 0; i < 8; ++i) g.UpdateDisplay();
  EXPECT_EQ(g.GetDisplayState(), 2u);
  EXPECT_EQ(g.GetShownTotal(), 4u);
  int steps = 0;
  while (g.GetDisplayState() == 2 && steps < 20) g.UpdateDisplay(), ++steps;
  EXPECT_GE(steps, 12);  // 1/12 per step in single precision: 12 or 13 steps
  EXPECT_LE(steps, 13);
  EXPECT_EQ(g.GetDisplayState(), 0u);
  EXPECT_FLOAT_EQ(g.GetDisplayScale(), 1.0f);
}

// The shown total is the one held when the shrink ends, with what arrived while it shrank.
TEST(OjamaGauge, ShownTotalIsTakenWhenTheShrinkEnds) {
  Owner o;
  GumoOjamaGaugeBase g(&o, 0, true);
  g.AddConfirmed(0, 4);
  for (int i = 0; i < 3; ++i) g.UpdateDisplay();
  g.AddConfirmed(1, 2);
  // The bound of 20 keeps a shrink that never ends from hanging the test.
  for (int i = 0; i < 20 && g.GetDisplayState() == 1; ++i) g.UpdateDisplay();
  EXPECT_EQ(g.GetDisplayState(), 2u);
  EXPECT_EQ(g.GetShownTotal(), 6u);
}

TEST(OjamaGauge, TotalCountsStockReservedAndConfirmedUnderAnyCap) {
  struct Case {
    u32 cap, stock, confirmed, total;
  };
  const Case cases[] = {{kSaturate, 0, 0, 0}, {0, 0, 0, 0}, {kSaturate, 3, 0, 3},
                        {kSaturate, 0, 5, 5}, {kSaturate, 3, 5, 8}, {4, 0, 5, 4}};
  for (const Case& c : cases) {
    Owner o;
    GumoOjamaGaugeBase g(&o, 0, true);
    if (c.stock != 0) g.AddIncoming(2, c.stock);
    if (c.confirmed != 0) g.AddConfirmed(3, c.confirmed);
    // The cap is set after the garbage is in, so it must limit what is already held: 5 confirmed
    // under a cap of 4 read as 4.
    g.SetCap(c.cap);
    EXPECT_EQ(g.GetTotal(), c.total) << c.cap << " " << c.stock << " " << c.confirmed;
  }
}

TEST(OjamaGauge, MergeUsesTheCreditUp) {
  Owner o;
  GumoOjamaGaugeBase a(&o, 0, false), b(&o, 0, false);
  a.AddConfirmed(1, 2);
  b.AddConfirmed(1, 10);
  b.Consume(2, 3);  // credit 3 for source 2 in b
  a.AddConfirmed(2, 7);
  a.Consume(1, 0);
  b.AddIncoming(1, 4);
  // Source 1 adds up to 2 + 10 = 12 confirmed, while the credit of 3 from b lowers a's 7 for
  // source 2 to 4. The merge leaves b empty.
  a.MergeFrom(b);
  EXPECT_EQ(a.GetConfirmed(1), 12u);
  EXPECT_EQ(a.Source(1).stock, 4u);
  EXPECT_EQ(a.GetConfirmed(2), 4u);
  EXPECT_EQ(a.Source(2).credit, 0u);
  EXPECT_EQ(b.GetTotal(), 0u);
  EXPECT_EQ(b.GetShownTotal(), 0u);
}

TEST(OjamaGauge, SumsSaturate) {
  Owner o;
  GumoOjamaGaugeBase g(&o, 0, true);
  g.AddIncoming(0, 0x7FFFFFF0);
  g.AddIncoming(0, 0x100);
  EXPECT_EQ(g.Source(0).stock, kSaturate);
  g.AddConfirmed(1, 0x7FFFFFF0);
  g.AddConfirmed(1, 0x7FFFFFF0);
  EXPECT_EQ(g.GetTotal(), kSaturate);
  // The return value is the part that could not be taken, which shows that source 1 held exactly
  // kSaturate.
  EXPECT_EQ(g.TakeConfirmed(1, 0xFFFFFFFF), 0xFFFFFFFFu - kSaturate);
  EXPECT_EQ(g.GetSourceTotal(9), 0u);  // an invalid source reads as empty
}

}  // namespace
}  // namespace Gumo::OjamaGauge
