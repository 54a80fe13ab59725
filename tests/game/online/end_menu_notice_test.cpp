// The end menu's check of an online match's play-again items and its notices, frame by frame over
// a dialog that takes a frame to open: what a member gone from the lobby, a decline, a missing
// choice and a table that disagrees with the lobby make of "play again", in a room and in the
// league, and what a player who has not chosen yet is told.
#include <gtest/gtest.h>

#include "src/game/online/end_menu_notice.h"
#include "src/game/replay/save_flow.h"

namespace Gumo::Online {
namespace {

using N = EndMenuNotice;

struct FakeDialog final : Replay::ISaveDialog {
  enum : int { kClosed, kOpening, kOpen } state = kClosed;
  uint16_t message = 0;
  uint32_t kind = 99;
  int opened = 0;
  void SetDialogMessage(uint16_t, uint16_t number, uint32_t k, const char16_t*) override {
    message = number;
    kind = k;
  }
  void Open(uint32_t) override {
    state = kOpening;
    ++opened;
  }
  void Close() override { state = kClosed; }
  bool IsDialogOpen() const override { return state == kOpen; }
  bool IsClosed() const override { return state == kClosed; }
  uint32_t GetCursor() const override { return 0; }
  void Frame() {
    if (state == kOpening) state = kOpen;
  }
};

// The menu hands over its chosen item afresh every frame; the check runs until it goes on.
struct Checked {
  N::Result result = N::kWait;
  uint32_t item = 0;
  int frames = 0;  // frames until the check went on (or gave up)
};
Checked CheckUntilDone(N& notice, FakeDialog& dialog, const N::Room& room, uint32_t chosen, int limit) {
  Checked r;
  for (; r.frames < limit; ++r.frames) {
    dialog.Frame();
    r.item = chosen;
    r.result = notice.Step(&dialog, room, &r.item);
    if (r.result != N::kWait) break;
  }
  return r;
}

// A member of the match gone from the lobby is not waited for: play again turns at once (a room:
// back to the room; the league: leaving the lobby) after the left notice's 120 frames, whether or
// not the others have chosen. Back to the room is not turned.
TEST(EndMenuNoticeTest, AMemberGoneTurnsPlayAgainAfterTheLeftNotice) {
  struct Case {
    const char* name;
    N::Room room;
    uint32_t chosen, item;
    uint16_t message;
  };
  const Case cases[] = {
      {"room of two, the other gone", {1, 1, 1, 0, 2, false}, N::kItemPlayAgain, N::kItemBackToRoom, N::kMessageMemberLeft},
      {"room of three, one gone, one undecided", {2, 2, 1, 0, 3, false}, N::kItemPlayAgain, N::kItemBackToRoom,
       N::kMessageMemberLeft},
      {"room, another declined", {2, 2, 1, 1, 2, false}, N::kItemPlayAgain, N::kItemBackToRoom, N::kMessageMemberLeft},
      {"league, the opponent gone", {1, 1, 1, 0, 2, true}, N::kItemPlayAgain, N::kItemLeave, N::kMessageOpponentLeft},
      {"league, the opponent declined", {2, 2, 1, 1, 2, true}, N::kItemPlayAgain, N::kItemLeave, N::kMessageOpponentLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    N notice;
    FakeDialog dialog;
    const Checked r = CheckUntilDone(notice, dialog, c.room, c.chosen, 400);
    EXPECT_EQ(r.result, N::kGoOn);
    EXPECT_EQ(r.item, c.item);
    EXPECT_EQ(dialog.message, c.message);
    EXPECT_EQ(dialog.kind, N::kKindProgress);
    EXPECT_EQ(dialog.opened, 1) << "only the left notice, no waiting notice first";
    // Shown on the first frame, open from the second, 120 frames.
    EXPECT_GE(r.frames, static_cast<int>(N::kLeftFrames));
    EXPECT_LE(r.frames, static_cast<int>(N::kLeftFrames) + 3);
    EXPECT_TRUE(dialog.IsClosed());
  }
  N notice;
  FakeDialog dialog;
  const Checked back = CheckUntilDone(notice, dialog, {1, 1, 0, 0, 2, false}, N::kItemBackToRoom, 10);
  EXPECT_EQ(back.result, N::kGoOn);
  EXPECT_EQ(back.item, N::kItemBackToRoom);
  EXPECT_EQ(back.frames, 0) << "back to the room waits for nobody";
  EXPECT_EQ(dialog.opened, 0);
}

// Everybody there: play again waits under the waiting notice (a room: 20; the league: 17) until
// every member has chosen; all playing again goes on to the rematch without a left notice.
TEST(EndMenuNoticeTest, PlayAgainWaitsForEveryChoice) {
  for (const bool league : {false, true}) {
    SCOPED_TRACE(league);
    N notice;
    FakeDialog dialog;
    const Checked waiting = CheckUntilDone(notice, dialog, {2, 2, 1, 0, 2, league}, N::kItemPlayAgain, 50);
    EXPECT_EQ(waiting.result, N::kWait);
    EXPECT_EQ(dialog.message, league ? N::kMessageOpponentWaiting : N::kMessageMembersMissing);
    EXPECT_EQ(dialog.kind, N::kKindWaiting);
    EXPECT_TRUE(dialog.IsDialogOpen());
    const Checked done = CheckUntilDone(notice, dialog, {2, 2, 2, 0, 2, league}, N::kItemPlayAgain, 10);
    EXPECT_EQ(done.result, N::kGoOn);
    EXPECT_EQ(done.item, N::kItemPlayAgain);
    EXPECT_EQ(done.frames, 0);
    EXPECT_TRUE(dialog.IsClosed()) << "the waiting notice goes";
    EXPECT_EQ(dialog.opened, 1);
  }
}

// The table and the lobby disagree on the members (a change still on its way): the menu waits
// under the waiting notice and declares the connection lost after 3600 frames.
TEST(EndMenuNoticeTest, TableAndLobbyDisagreeingEndsAsALostConnectionAfter3600Frames) {
  N notice;
  FakeDialog dialog;
  const Checked r = CheckUntilDone(notice, dialog, {2, 3, 2, 0, 2, false}, N::kItemBackToRoom, 4000);
  EXPECT_EQ(r.result, N::kConnectionLost);
  EXPECT_EQ(r.frames + 1, static_cast<int>(N::kMissingFrames));
  EXPECT_EQ(dialog.message, N::kMessageMembersMissing);
  EXPECT_EQ(dialog.opened, 1) << "opened once, not every frame";
}

// A player who has not chosen yet hears of a departure at once (a room: 18; the league: 19) for
// 120 frames, and only once; until someone leaves the watch shows nothing. A message of someone
// else in the dialog is waited for, never replaced.
TEST(EndMenuNoticeTest, AnUndecidedPlayerIsToldOfADeparture) {
  for (const bool league : {false, true}) {
    SCOPED_TRACE(league);
    N notice;
    FakeDialog dialog;
    for (int i = 0; i < 30; ++i) {
      dialog.Frame();
      EXPECT_FALSE(notice.Watch(&dialog, {2, 2, 0, 0, 2, league}));
    }
    EXPECT_EQ(dialog.opened, 0);
    dialog.state = FakeDialog::kOpen;  // another message (the replay saved)
    dialog.message = 6;
    const N::Room gone{1, 1, 0, 0, 2, league};
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(notice.Watch(&dialog, gone));
    EXPECT_EQ(dialog.message, 6);
    dialog.Close();
    int shown = 0;
    for (int i = 0; i < 400; ++i) {
      dialog.Frame();
      EXPECT_TRUE(notice.Watch(&dialog, gone));
      if (dialog.IsDialogOpen()) ++shown;
    }
    EXPECT_EQ(dialog.message, league ? N::kMessageOpponentLeft : N::kMessagePlayerLeft);
    EXPECT_EQ(dialog.kind, N::kKindProgress);
    EXPECT_EQ(dialog.opened, 1) << "told once";
    EXPECT_EQ(shown, static_cast<int>(N::kLeftFrames) - 1);
    EXPECT_TRUE(dialog.IsClosed());
    // Choosing play again afterwards turns it after the left notice.
    const Checked r = CheckUntilDone(notice, dialog, gone, N::kItemPlayAgain, 400);
    EXPECT_EQ(r.item, league ? N::kItemLeave : N::kItemBackToRoom);
    EXPECT_EQ(r.result, N::kGoOn);
  }
}

// A choice made while the watch's notice is up: the room's left notice takes its place; the
// league's is the same notice, which stays and runs its 120 frames.
TEST(EndMenuNoticeTest, AChoiceWhileTheDepartureIsToldKeepsOneNoticeUp) {
  for (const bool league : {false, true}) {
    SCOPED_TRACE(league);
    N notice;
    FakeDialog dialog;
    const N::Room gone{1, 1, 0, 0, 2, league};
    for (int i = 0; i < 10; ++i) {
      dialog.Frame();
      notice.Watch(&dialog, gone);
    }
    ASSERT_TRUE(dialog.IsDialogOpen());
    const Checked r = CheckUntilDone(notice, dialog, gone, N::kItemPlayAgain, 400);
    EXPECT_EQ(r.result, N::kGoOn);
    EXPECT_EQ(dialog.message, league ? N::kMessageOpponentLeft : N::kMessageMemberLeft);
    EXPECT_EQ(dialog.opened, league ? 1 : 2);
    EXPECT_LE(r.frames, static_cast<int>(N::kLeftFrames) + 3);
    EXPECT_TRUE(dialog.IsClosed());
  }
}

// What the player who has not chosen is told depends on what emptied the place: a member who left
// (18 in a room, 19 in the league), this player's own time to choose running out (its menu left
// the lobby: 27, room or league), or in the league the opponent's time running out (28; a room
// member gone by its countdown has still left the room). Play on chosen in the league and turned
// by the opponent's time running out says so too (28 in place of 19).
TEST(EndMenuNoticeTest, ADepartureTheCountdownMadeIsToldAsTheTimeRunningOut) {
  struct Case {
    const char* name;
    N::Room room;
    uint16_t watched;  // the watch's notice
    uint16_t turned;   // the left notice after play again (0: not checked)
  };
  const Case cases[] = {
      {"room, a member left", {1, 1, 0, 0, 2, false}, N::kMessagePlayerLeft, N::kMessageMemberLeft},
      {"league, the opponent left", {1, 1, 0, 0, 2, true}, N::kMessageOpponentLeft, N::kMessageOpponentLeft},
      {"room, own time", {0, 0, 0, 0, 2, false, true}, N::kMessageTimeRanOut, 0},
      {"league, own time", {0, 0, 0, 0, 2, true, true}, N::kMessageTimeRanOut, 0},
      {"league, the opponent's time", {1, 1, 0, 0, 2, true, false, 1}, N::kMessageOpponentTimeRanOut,
       N::kMessageOpponentTimeRanOut},
      {"room, a member's time", {2, 2, 0, 0, 3, false, false, 1}, N::kMessagePlayerLeft, N::kMessageMemberLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    N notice;
    FakeDialog dialog;
    for (int i = 0; i < 5; ++i) {
      dialog.Frame();
      EXPECT_TRUE(notice.Watch(&dialog, c.room));
    }
    EXPECT_EQ(dialog.message, c.watched);
    EXPECT_EQ(dialog.opened, 1);
    if (c.turned == 0) continue;
    N chosen;
    FakeDialog later;
    const Checked r = CheckUntilDone(chosen, later, c.room, N::kItemPlayAgain, 400);
    EXPECT_EQ(r.result, N::kGoOn);
    EXPECT_EQ(later.message, c.turned);
  }
}

}  // namespace
}  // namespace Gumo::Online
