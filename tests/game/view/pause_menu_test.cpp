// The pause and after-match menu: its kind and label tables, every kind built on the menu's UI
// project, scripted input with the frame of the report, the countdown, and values from peers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "src/game/main/menu_codes.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/pause_menu.h"
#include "src/system/file/localize.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

// Kinds 0-46 as the game's menu design lists them: item ids in display order, after-match,
// countdown seconds, mode.
struct KindCase {
  std::vector<u32> items;
  bool after;
  u32 countdown;
  u32 mode;
};
const KindCase kKinds[kPauseMenuKindCount] = {
    {{1, 7}, false, 0, 0},           {{1, 2, 3, 7}, false, 0, 0},     {{1, 3, 7}, false, 0, 0},
    {{1, 2, 3, 7}, false, 0, 0},     {{1, 2, 3}, false, 0, 0},        {{1, 8, 2, 3, 7}, false, 0, 0},
    {{1, 8, 7}, false, 0, 0},        {{1, 8, 3, 4, 7}, false, 0, 0},  {{1, 8, 3, 5, 7}, false, 0, 0},
    {{1, 19}, false, 0, 0},          {{1, 15, 19}, false, 0, 0},      {{1, 2, 3, 7, 23}, true, 0, 2},
    {{1, 3, 7, 23}, true, 0, 0},     {{1, 2, 3, 7, 23}, true, 0, 2},  {{1, 2, 3}, true, 0, 2},
    {{1, 2, 3, 7, 23}, true, 0, 0},  {{9, 7}, true, 0, 0},            {{4, 7}, true, 0, 0},
    {{8, 4, 7}, true, 0, 0},         {{8, 5, 7}, true, 0, 0},         {{18, 19, 23}, true, 0, 0},
    {{1, 7}, true, 0, 0},            {{1, 8, 7}, false, 0, 0},        {{1, 7, 23}, true, 0, 2},
    {{1, 8, 2, 3, 7}, false, 0, 0},  {{1, 2, 3, 7, 23}, true, 0, 2},  {{1, 2, 3, 7}, true, 0, 0},
    {{1, 2, 3, 7}, false, 0, 0},     {{1, 2, 3, 7, 23}, true, 0, 2},  {{1, 23}, true, 0, 2},
    {{1, 9, 4, 7}, false, 0, 0},     {{6, 9, 4, 7, 23}, true, 0, 0},  {{9, 4, 7, 23}, true, 0, 0},
    {{9, 15, 4, 7, 23}, true, 0, 0}, {{6, 23}, true, 0, 0},           {{12, 13, 11}, false, 0, 0},
    {{13, 11, 23}, true, 0, 0},      {{13, 11}, true, 0, 0},          {{14, 7, 23}, true, 0, 0},
    {{1, 17, 16, 7, 23}, true, 30, 2}, {{1, 7, 23}, true, 30, 1},     {{14, 7}, true, 0, 0},
    {{1, 7, 23}, true, 0, 1},        {{1, 19, 23}, true, 0, 1},       {{22, 8, 20, 3, 21}, false, 0, 0},
    {{1, 20, 3, 21}, true, 0, 0},    {{1, 21}, true, 0, 2},
};

TEST(PauseMenuTables, EveryKindRow) {
  for (u32 k = 0; k < kPauseMenuKindCount; ++k) {
    SCOPED_TRACE(k);
    const PauseMenuKindRow& row = GetPauseMenuKindRow(k);
    const KindCase& want = kKinds[k];
    ASSERT_EQ(row.count, want.items.size());
    EXPECT_EQ(row.afterMatch != 0, want.after);
    EXPECT_EQ(row.countdown, want.countdown);
    EXPECT_EQ(row.mode, want.mode);
    for (u32 i = 0; i < kPauseMenuMaxItems; ++i) EXPECT_EQ(row.items[i], i < want.items.size() ? want.items[i] : 0u);
    const bool replay = std::find(want.items.begin(), want.items.end(), kPauseMenuItemReplay) != want.items.end();
    EXPECT_EQ(PauseMenuKindHasReplayItem(k), replay);
    if (replay) { EXPECT_EQ(want.items.back(), kPauseMenuItemReplay) << "the replay item is the last"; }
    const PauseMenuRect* rects = nullptr;
    EXPECT_EQ(GetPauseMenuMouseRects(k, &rects), row.count);
  }
  // Outside the table: the plain pause menu.
  EXPECT_EQ(&GetPauseMenuKindRow(kPauseMenuKindCount), &GetPauseMenuKindRow(1));
  EXPECT_EQ(&GetPauseMenuKindRow(~0u), &GetPauseMenuKindRow(1));
}

TEST(PauseMenuTables, LabelCellsAndRectangles) {
  // Item id -> cell in the match (0) and lesson (1) variants.
  const u16 match[22] = {0, 2, 3, 5, 0, 11, 4, 1, 6, 7, 8, 9, 10, 12, 13, 14, 15, 11, 17, 18, 19, 20};
  const u16 lesson[22] = {22, 2, 4, 0, 0, 0, 21, 1, 5, 7, 8, 9, 10, 12, 13, 14, 15, 11, 17, 18, 19, 20};
  for (u32 item = 1; item <= 22; ++item) {
    EXPECT_EQ(GetPauseMenuLabelCell(0, item), match[item - 1]) << item;
    EXPECT_EQ(GetPauseMenuLabelCell(1, item), lesson[item - 1]) << item;
    EXPECT_EQ(GetPauseMenuLabelCell(7, item), match[item - 1]) << "an unknown variant reads as 0";
  }
  EXPECT_EQ(GetPauseMenuLabelCell(0, kPauseMenuItemReplay), kPauseMenuNoCell);
  EXPECT_EQ(GetPauseMenuLabelCell(0, 0), kPauseMenuNoCell);
  EXPECT_EQ(GetPauseMenuLabelCell(0, 99), kPauseMenuNoCell);
  // The layouts: kind 16 (lesson, two items) has its own; the replay item is always the low box.
  struct RectCase {
    u32 kind, position;
    PauseMenuRect rect;
  };
  const RectCase cases[] = {
      {16, 1, {0.371f, 0.528f, 0.626f, 0.586f}}, {21, 0, {0.369f, 0.494f, 0.636f, 0.549f}},
      {29, 1, {0.357f, 0.781f, 0.637f, 0.917f}}, {35, 2, {0.362f, 0.642f, 0.628f, 0.69f}},
      {1, 3, {0.365f, 0.68f, 0.628f, 0.738f}},   {26, 0, {0.367f, 0.312f, 0.628f, 0.362f}},
      {32, 2, {0.363f, 0.566f, 0.63f, 0.624f}},  {5, 4, {0.361f, 0.731f, 0.624f, 0.788f}},
      {25, 0, {0.363f, 0.315f, 0.635f, 0.369f}},
  };
  for (const RectCase& c : cases) {
    const PauseMenuRect* rects = nullptr;
    ASSERT_GT(GetPauseMenuMouseRects(c.kind, &rects), c.position);
    const PauseMenuRect& r = rects[c.position];
    EXPECT_FLOAT_EQ(r.left, c.rect.left) << c.kind;
    EXPECT_FLOAT_EQ(r.top, c.rect.top) << c.kind;
    EXPECT_FLOAT_EQ(r.right, c.rect.right) << c.kind;
    EXPECT_FLOAT_EQ(r.bottom, c.rect.bottom) << c.kind;
  }
}

// Pads as a test scripts them: what pad 0 has triggered, and repeats, this frame.
struct ScriptedInput final : Main::IMatchInput {
  u32 GetHeld(u32) const override { return held; }
  u32 GetTriggered(u32 pad) const override { return pad == 0 ? triggered : 0; }
  u32 GetRepeat(u32 pad) const override { return pad == 0 ? (repeat | triggered) : 0; }
  u32 GetMainPad() const override { return 0; }
  bool IsKeyTriggered(u32) const override { return false; }
  u32 held = 0, triggered = 0, repeat = 0;
};

constexpr u32 kDecide = 0x01, kPause = 0x08, kUp = 0x40, kDown = 0x80;

// A menu on its own (no match), driven by scripted pads.
class PauseMenuDriven : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    SetMatchAudio(&audio);
    menu = new PauseMenu(nullptr, 0, MenuInput());
    handle.Assign(menu);
    ASSERT_NE(menu->GetProject(), nullptr);
  }
  void TearDown() override {
    SetMatchMenuLink(nullptr);
    SetMatchAudio(nullptr);
    MatchViewFixture::TearDown();
  }
  virtual Main::IMatchInput* MenuInput() { return &input; }
  // One frame with these buttons triggered on pad 0.
  void Frame(u32 triggered = 0, u32 repeat = 0) {
    input.triggered = triggered;
    input.repeat = repeat;
    RunFrame(false);
    input.triggered = input.repeat = 0;
  }
  // Runs until the menu takes input with its panels shown.
  bool UntilShown(int frames = 120) {
    for (int f = 0; f < frames; ++f) {
      const PauseMenuTideWalkScenePlayer* p = menu->GetMainPlayer();
      if (menu->GetState() == PauseMenu::kInput && p != nullptr && p->GetPanelState() == PauseMenuTideWalkScenePlayer::kShown)
        return true;
      Frame();
    }
    return false;
  }
  // Frames until the menu reports an item (at most `frames`); -1 when it never does.
  int FramesUntilReported(int frames = 200) {
    for (int f = 0; f < frames; ++f) {
      if (menu->GetItem() != 0) return f;
      Frame();
    }
    return -1;
  }

  ScriptedInput input;
  RecordingAudio audio;
  PauseMenu* menu = nullptr;
  gumo::TaskHandle handle;
};

// Every kind built on the project: the panels, the after-match flag, the countdown and the
// items the input step offers.
TEST_F(PauseMenuDriven, EveryKindBuildsItsPanels) {
  for (u32 k = 0; k < kPauseMenuKindCount; ++k) {
    SCOPED_TRACE(k);
    const KindCase& want = kKinds[k];
    menu->ResetDecision();
    menu->Open(0, k);
    ASSERT_TRUE(UntilShown());
    const PauseMenuTideWalkScenePlayer* p = menu->GetMainPlayer();
    EXPECT_EQ(menu->IsAfterMatchMenu(), want.after);
    EXPECT_EQ(menu->KeepsOpen(), want.after);
    EXPECT_EQ(menu->IsHeld(), !want.after) << "a pause menu freezes play";
    EXPECT_EQ(p->IsAfterMatch(), want.after);
    EXPECT_EQ(p->GetPanelCount(), want.items.size());
    EXPECT_EQ(p->IsCountdownShown(), want.countdown != 0);
    EXPECT_EQ(p->GetCountdownSeconds(), want.countdown);
    EXPECT_EQ(p->IsCountdownRunning(), want.countdown != 0);
    ASSERT_EQ(menu->GetItemCount(), want.items.size());
    for (u32 i = 0; i < want.items.size(); ++i) {
      EXPECT_EQ(menu->GetItemAt(static_cast<i32>(i)), want.items[i]);
      EXPECT_TRUE(p->GetPanelLayer(static_cast<int>(i))) << "panel " << i;
      ASSERT_NE(menu->GetItemTask(i + 1), nullptr);
      EXPECT_EQ(menu->GetItemTask(i + 1)->GetItem(), want.items[i]);
    }
    EXPECT_EQ(menu->GetItemAt(static_cast<i32>(want.items.size())), 0u);
    EXPECT_EQ(menu->GetItem(), 0u);
    menu->Close();
    Frame();
    EXPECT_FALSE(menu->IsHeld());
    EXPECT_EQ(menu->GetMainPlayer(), nullptr);
  }
}

// Every item stands on its line once the menu is shown (its plate on the window's anchor), also
// when the cursor moved while the items still slid in (a key, the pointer resting over an item,
// a peer's cursor), when the menu was built and when an after-match menu was shown again on its
// player after the replay's save offer (the match task's road: the menu waits in its closed pose,
// then opens; its panels are rebuilt in place).
TEST_F(PauseMenuDriven, ItemsStandOnTheirLineWhateverInterruptsTheirEntry) {
  const auto expectOnTheirLine = [this](const char* where) {
    SCOPED_TRACE(where);
    const PauseMenuTideWalkScenePlayer* p = menu->GetMainPlayer();
    ASSERT_NE(p, nullptr);
    for (u32 i = 0; i < p->GetPanelCount(); ++i) {
      const gumo::TideWalkLayerHandle& panel = p->GetPanelLayer(static_cast<int>(i));
      ASSERT_TRUE(panel) << "panel " << i;
      float anchor[2] = {}, plate[2] = {}, scale[2] = {};
      panel.GetCast("pos").GetWorldPositionAndScale(anchor, scale);
      panel.GetCast("body").GetWorldPositionAndScale(plate, scale);
      EXPECT_NEAR(plate[0], anchor[0], 0.5f) << "panel " << i << " stands off its line";
      EXPECT_NEAR(plate[1], anchor[1], 0.5f) << "panel " << i;
    }
  };
  // Opens the menu (again), moves the cursor down and up while the items slide in, and lets
  // every motion settle.
  const auto openMovingEarly = [this](u32 kind) {
    menu->Open(0, kind);
    for (int f = 0; f < 4; ++f) Frame();
    Frame(kDown);
    Frame();
    Frame(kUp);
    Frame(kDown);
    EXPECT_TRUE(UntilShown());
    for (int f = 0; f < 60; ++f) Frame();
  };
  // A pause menu, the after-match menus of a league (uncounted, set over, set open), of a room,
  // of the replay playback and of a challenge.
  for (const u32 kind : {24u, 38u, 39u, 40u, 42u, 36u, 45u}) {
    SCOPED_TRACE(kind);
    menu->ResetDecision();
    openMovingEarly(kind);
    EXPECT_EQ(menu->GetCursor(), 1);
    expectOnTheirLine("built");
    if (!menu->IsAfterMatchMenu()) {
      menu->Close();
      Frame();
      continue;
    }
    menu->ResetDecision();
    menu->OpenReplaySave(0, kind);
    Frame();
    menu->Reset();
    openMovingEarly(kind);
    expectOnTheirLine("shown again");
  }
}

// The countdown of an after-match menu stands in a box of its own beside the menu's window: its
// plate clear of the window's edge and on the screen, for every kind that counts down.
TEST_F(PauseMenuDriven, TheCountdownStandsBesideTheWindow) {
  struct Box {
    float left, top, right, bottom;
  };
  const auto boxOf = [](const gumo::TideWalkCastHandle& c) {
    float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
    c.GetWorldPositionAndScale(pos, scale);
    c.GetImageSize(size);
    const float w = size[0] * std::fabs(scale[0]) / 2, h = size[1] * std::fabs(scale[1]) / 2;
    return Box{pos[0] - w, pos[1] - h, pos[0] + w, pos[1] + h};
  };
  int counted = 0;
  for (u32 k = 0; k < kPauseMenuKindCount; ++k) {
    if (GetPauseMenuKindRow(k).countdown == 0) continue;
    SCOPED_TRACE(k);
    ++counted;
    menu->ResetDecision();
    menu->Open(0, k);
    ASSERT_TRUE(UntilShown());
    for (int f = 0; f < 20; ++f) Frame();
    const PauseMenuTideWalkScenePlayer* p = menu->GetMainPlayer();
    ASSERT_TRUE(p->IsCountdownShown());
    const gumo::TideWalkLayerHandle time = p->GetLayer("time");
    ASSERT_TRUE(time.IsVisible());
    const Box plate = boxOf(time.GetCast("time_plate"));
    const Box window = boxOf(p->GetIndexLayer().GetCast("window_edge"));
    ASSERT_GT(window.right - window.left, 600.0f);
    EXPECT_TRUE(plate.left >= window.right || plate.right <= window.left || plate.top >= window.bottom ||
                plate.bottom <= window.top)
        << "the countdown at " << plate.left << " " << plate.top << " " << plate.right << " " << plate.bottom
        << " reaches the window " << window.left << " " << window.top << " " << window.right << " " << window.bottom;
    EXPECT_TRUE(plate.left >= 0 && plate.top >= 0 && plate.right <= 1920 && plate.bottom <= 1080);
    menu->Close();
    Frame();
  }
  EXPECT_GE(counted, 2) << "the league's after-match menus count down";
}

// The item is reported exactly when the index layer's "out" has ended (after the item's "press"
// of 14 frames and the "out" of 10 frames of the project): the match task reads 0 until then.
TEST_F(PauseMenuDriven, ScriptedInputReportsTheItemWhenTheMenuHasClosed) {
  menu->Open(0, 24);  // 1, 8, 2, 3, 7
  ASSERT_TRUE(UntilShown());
  Frame(kDown);
  Frame(kDown);
  EXPECT_EQ(menu->GetCursor(), 2);
  for (int f = 0; f < 20; ++f) Frame();  // the panels' "on" and "off" motions end
  Frame(kDecide);
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemMainMenu));
  EXPECT_EQ(menu->GetItem(), 0u);
  int frames = 0;
  for (; frames < 200 && menu->GetItem() == 0; ++frames) {
    const bool closedBefore = menu->GetMainPlayer()->GetPanelState() == PauseMenuTideWalkScenePlayer::kClosed;
    EXPECT_FALSE(closedBefore);
    Frame();
  }
  EXPECT_EQ(menu->GetItem(), static_cast<u32>(Main::kItemMainMenu));
  EXPECT_EQ(menu->GetMainPlayer()->GetPanelState(), PauseMenuTideWalkScenePlayer::kClosed);
  EXPECT_TRUE(menu->GetMainPlayer()->IsItemMotionEnded(-1));
  // The item's press starts on the frame of the decision (the item tasks run after the menu),
  // the out on the frame the press ends: 14 + 10 frames.
  EXPECT_EQ(frames, 14 + 10);
  EXPECT_EQ(std::count(audio.sounds.begin(), audio.sounds.end(), 2004u), 2) << "a cursor sound per move";
  EXPECT_EQ(std::count(audio.sounds.begin(), audio.sounds.end(), 2001u), 1) << "one decide sound";
  // Nothing else is decided while the report stands.
  Frame(kDecide);
  EXPECT_EQ(menu->GetItem(), static_cast<u32>(Main::kItemMainMenu));
}

TEST_F(PauseMenuDriven, CursorWrapsOnlyOnANewPress) {
  menu->Open(0, 1);  // four items
  ASSERT_TRUE(UntilShown());
  struct Step {
    u32 triggered, repeat;
    i32 cursor;
  };
  const Step steps[] = {
      {0, kUp, 0},     // held up at the first item stays there
      {kUp, 0, 3},     // a new press wraps to the last
      {0, kDown, 3},   // held down at the last stays there
      {kDown, 0, 0},   // a new press wraps to the first
      {0, kDown, 1},   // auto-repeat moves by one
      {0, kDown, 2},
      {0, kUp, 1},
  };
  for (const Step& s : steps) {
    Frame(s.triggered, s.repeat);
    EXPECT_EQ(menu->GetCursor(), s.cursor) << s.triggered << "/" << s.repeat;
  }
  // In a pause menu the pause button decides the first item whatever the cursor.
  Frame(kPause);
  EXPECT_EQ(menu->GetCursor(), 0);
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemContinue));
}

TEST_F(PauseMenuDriven, PauseButtonDecidesTheCursorInAnAfterMatchMenu) {
  menu->Open(0, 26);  // 1, 2, 3, 7
  ASSERT_TRUE(UntilShown());
  Frame(kDown);
  Frame(kPause);
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemMainMenu));
  ASSERT_GE(FramesUntilReported(), 0);
  EXPECT_EQ(menu->GetItem(), static_cast<u32>(Main::kItemMainMenu));
  EXPECT_TRUE(menu->IsOpen()) << "an after-match menu stays open for the match task";
}

// A 30-second countdown shows 30, steps every 61 frames and expires 31 x 61 frames after it
// starts; then item 1 only plays the refusal sound, the others still decide.
TEST_F(PauseMenuDriven, CountdownExpiresAndDisablesContinue) {
  menu->Open(0, 40);  // 1, 7, 23 with 30 seconds
  ASSERT_TRUE(UntilShown());
  const PauseMenuTideWalkScenePlayer* p = menu->GetMainPlayer();
  ASSERT_TRUE(p->IsCountdownRunning());
  EXPECT_EQ(p->GetCountdownSeconds(), 30u);
  // The countdown started on the frame the panels were shown, one frame before UntilShown saw
  // them: after the loop's frame f it has run f + 2 frames.
  int frames = 0;
  for (; frames < 3000 && !p->IsCountdownExpired(); ++frames) {
    Frame();
    if (frames + 2 == 60) { EXPECT_EQ(p->GetCountdownSeconds(), 30u); }
    if (frames + 2 == 61) { EXPECT_EQ(p->GetCountdownSeconds(), 29u); }
  }
  EXPECT_EQ(frames + 1, 31 * 61);
  EXPECT_EQ(p->GetCountdownSeconds(), 0u);
  Frame();
  EXPECT_EQ(menu->GetItemTask(1)->GetMotionSet(), 1u) << "item 1 shows its disabled motions";
  EXPECT_EQ(menu->GetItemTask(2)->GetMotionSet(), 0u);
  audio.sounds.clear();
  Frame(kDecide);
  EXPECT_EQ(menu->GetDecidedItem(), 0u);
  EXPECT_EQ(audio.sounds, std::vector<u32>{2005});
  Frame(kDown);
  Frame(kDecide);
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemLeave));
}

// A lobby the menu may leave.
struct LobbyLink final : MatchMenuLink {
  bool IsInLobby() const override { return true; }
  void LeaveLobby() override { ++leaves; }
  int leaves = 0;
};

// The match task calls off the rematch of an after-match menu (the other player left): play on
// and the rematch show their disabled motions and refuse the decide, as after an expired
// countdown, while the countdown runs on and the lobby is not left; the other items still decide.
// A pause menu has no rematch to call off.
TEST_F(PauseMenuDriven, ACalledOffRematchDisablesPlayOnAndTheRematchWithoutLeaving) {
  LobbyLink link;
  SetMatchMenuLink(&link);
  menu->Open(0, 27);  // the pause menu of a room: 1, 2, 3, 7
  ASSERT_TRUE(UntilShown());
  menu->DisableRematchItems();
  Frame();
  EXPECT_FALSE(menu->IsItemDisabled(Main::kItemContinue));
  EXPECT_EQ(menu->GetItemTask(1)->GetMotionSet(), 0u);
  menu->Close();
  Frame();
  menu->ResetDecision();
  menu->Open(0, 39);  // 1, 17, 16, 7, 23 with 30 seconds
  ASSERT_TRUE(UntilShown());
  EXPECT_FALSE(menu->IsItemDisabled(Main::kItemContinue));
  menu->DisableRematchItems();
  Frame();
  for (u32 n = 1; n <= 4; ++n) {
    const u32 item = menu->GetItemTask(n)->GetItem();
    const bool off = item == Main::kItemContinue || item == Main::kItemRoomRematch;
    EXPECT_EQ(menu->GetItemTask(n)->GetMotionSet(), off ? 1u : 0u) << "item " << item;
    EXPECT_EQ(menu->IsItemDisabled(item), off) << "item " << item;
  }
  EXPECT_TRUE(menu->GetMainPlayer()->IsCountdownRunning());
  audio.sounds.clear();
  Frame(kDecide);
  Frame(kDown);
  Frame(kDecide);
  EXPECT_EQ(menu->GetDecidedItem(), 0u);
  EXPECT_EQ(audio.sounds, (std::vector<u32>{2005, 2004, 2005}));
  Frame(kDown);
  Frame(kDecide);
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemLeaveLobby));
  ASSERT_GE(FramesUntilReported(), 0);
  EXPECT_EQ(link.leaves, 0);
}

// A link whose values came from another machine.
struct PeerLink final : MatchMenuLink {
  bool IsActive() const override { return true; }
  bool IsLocalMode() const override { return true; }
  bool IsLobbyOwner() const override { return owner; }
  bool HasNetPlay() const override { return true; }
  bool IsLocallyControlled(u32 player) const override { return player == 0; }
  u32 TakeAgreedPauseRequester() override { return agreed; }
  bool TakePauseState(u32* value, u8* decided, u8* ownerFlag) override {
    if (!pending) return false;
    pending = false;
    *value = stateValue;
    *decided = stateDecided;
    *ownerFlag = 1;
    return true;
  }
  void Send(u32 value, u8 decided) {
    stateValue = value;
    stateDecided = decided;
    pending = true;
  }
  bool owner = true;
  u32 agreed = 0;
  bool pending = false;
  u32 stateValue = 0;
  u8 stateDecided = 0;
};

// Values from peers are range-checked: a requester outside the players, a cursor outside the
// items and an item the open kind does not show are dropped; values in range are taken.
TEST_F(PauseMenuDriven, PeerValuesOutsideTheMenuAreDropped) {
  PeerLink link;
  SetMatchMenuLink(&link);
  GetGameSetting()->localSlot = 0;
  GetGameSetting()->playerCount = 2;
  link.agreed = 9;  // requester 8 of a two-player match
  menu->Open(1, 27);  // 1, 2, 3, 7 for player 1, controlled on the other machine
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_EQ(menu->GetRequester(), 1u) << "an agreed requester outside the players is not taken";
  ASSERT_TRUE(UntilShown());
  link.Send(9, 0);
  Frame();
  EXPECT_EQ(menu->GetCursor(), 0) << "a cursor outside the four items";
  link.Send(4, 0);
  Frame();
  EXPECT_EQ(menu->GetCursor(), 0);
  link.Send(2, 0);
  Frame();
  EXPECT_EQ(menu->GetCursor(), 2);
  link.Send(3, 1);
  Frame();
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemLeave));
  ASSERT_GE(FramesUntilReported(), 0);
  EXPECT_EQ(menu->GetItem(), static_cast<u32>(Main::kItemLeave));
  menu->Close();
  Frame();

  // After the match, a guest takes the lobby owner's item only when the kind shows it.
  link.owner = false;
  menu->ResetDecision();
  menu->Open(1, 42);  // 1, 7, 23
  ASSERT_TRUE(UntilShown());
  link.Send(Main::kItemMainMenu, 1);
  Frame();
  Frame();
  EXPECT_EQ(menu->GetDecidedItem(), 0u);
  link.Send(99, 1);
  Frame();
  Frame();
  EXPECT_EQ(menu->GetDecidedItem(), 0u);
  link.Send(Main::kItemLeave, 1);
  Frame();
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemLeave));
  ASSERT_GE(FramesUntilReported(), 0);
  EXPECT_EQ(menu->GetItem(), static_cast<u32>(Main::kItemLeave));
}

// A keyboard player's pointer: where it is (fractions of the picture) and whether the mouse is
// the device in use.
struct PointerInput final : Main::IMatchInput {
  u32 GetHeld(u32) const override { return 0; }
  u32 GetTriggered(u32 pad) const override { return pad == 0 ? triggered : 0; }
  u32 GetRepeat(u32 pad) const override { return pad == 0 ? triggered : 0; }
  u32 GetMainPad() const override { return 0; }
  bool IsKeyTriggered(u32) const override { return false; }
  bool IsKeyboardPlayer(u32 pad) const override { return pad == 0; }
  void GetPointer(float* px, float* py) const override { *px = x, *py = y; }
  bool IsPointerInUse() const override { return mouseInUse; }
  float x = 0.5f, y = 0.5f;  // the middle of the window, over the second of five items
  bool mouseInUse = true;
  u32 triggered = 0;
};

class PauseMenuPointer : public PauseMenuDriven {
 protected:
  Main::IMatchInput* MenuInput() override { return &pointer; }
  void Step(u32 triggered = 0) {
    pointer.triggered = triggered;
    RunFrame(false);
    pointer.triggered = 0;
  }
  PointerInput pointer;
};

// The pause menu opens under a pointer that rests over Restart: the menu still starts on
// Continue and Enter continues.
TEST_F(PauseMenuPointer, OpenedUnderARestingPointerStartsOnContinue) {
  menu->Open(0, 24);  // 1 (Continue), 8 (Restart), 2, 3, 7
  ASSERT_TRUE(UntilShown());
  for (int f = 0; f < 10; ++f) Step();
  EXPECT_EQ(menu->GetCursor(), 0);
  Step(kDecide);
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemContinue));
}

// While the pointer rests over an item, the keys move the cursor from the keyboard's item: Up
// from Continue wraps to Leave; once the pointer moves over an item the cursor follows it, and
// a key press after that moves on from there.
TEST_F(PauseMenuPointer, KeysMoveFromTheKeyboardsItemAndAMovedPointerTakesTheCursor) {
  menu->Open(0, 24);
  ASSERT_TRUE(UntilShown());
  Step(kUp);
  EXPECT_EQ(menu->GetCursor(), 4);
  for (int f = 0; f < 5; ++f) Step();
  EXPECT_EQ(menu->GetCursor(), 4) << "the resting pointer does not take the cursor back";
  pointer.y = 0.57f;  // moved over the third item
  Step();
  EXPECT_EQ(menu->GetCursor(), 2);
  pointer.mouseInUse = false;  // a key press makes the keyboard the device in use
  Step(kDown);
  EXPECT_EQ(menu->GetCursor(), 3);
  pointer.y = 0.58f;  // a move while the keyboard is in use changes nothing
  Step();
  EXPECT_EQ(menu->GetCursor(), 3);
  Step(kDecide);
  EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemCharacterSelect));
}

// A second open of a pause menu keeps the one pause it holds (play never runs under the menu).
TEST_F(PauseMenuDriven, OpeningTwiceKeepsThePause) {
  menu->Open(0, 1);
  EXPECT_TRUE(menu->IsHeld());
  menu->Open(0, 1);
  EXPECT_TRUE(menu->IsHeld());
  ASSERT_TRUE(UntilShown());
  menu->Close();
  EXPECT_FALSE(menu->IsHeld());
}

// The menus as a player sees them in one language: the painted labels, titles, the replay item's
// words and the countdown's label are those of that language.
template <uint32_t kLanguage>
class PauseMenuInLanguage : public PauseMenuDriven {
 protected:
  void SetUp() override {
    language_ = gumo::file::GetLanguage();
    gumo::file::SetLanguage(kLanguage);
    PauseMenuDriven::SetUp();
  }
  void TearDown() override {
    PauseMenuDriven::TearDown();
    gumo::file::SetLanguage(language_);
  }
  // The menu of `kind` shown, drawn at half size.
  gumo::test::Image Picture(u32 kind) {
    menu->Open(0, kind);
    EXPECT_TRUE(UntilShown());
    for (int f = 0; f < 20; ++f) Frame();  // the panels' "on" and "off" motions end
    RunFrame(true);
    return Shrink(Capture(), 2);
  }
  // The menu of `kind` whose cursor went down to the second item while the items slid in.
  gumo::test::Image PictureMovedAtOnce(u32 kind) {
    menu->Open(0, kind);
    for (int f = 0; f < 4; ++f) Frame();
    Frame(kDown);
    EXPECT_TRUE(UntilShown());
    for (int f = 0; f < 40; ++f) Frame();
    RunFrame(true);
    return Shrink(Capture(), 2);
  }
  uint32_t language_ = 0;
};
using PauseMenuInJapanese = PauseMenuInLanguage<0>;
using PauseMenuInEnglish = PauseMenuInLanguage<1>;

TEST_F(PauseMenuInJapanese, AfterMatchMenuWithCountdownAndReplay) {
  EXPECT_TRUE(gumo::test::MatchesGolden(Picture(39), "after_match_menu_ja"));  // 1, 17, 16, 7, 23; 30 s
}

TEST_F(PauseMenuInJapanese, PauseMenu) {
  EXPECT_TRUE(gumo::test::MatchesGolden(Picture(5), "pause_menu_ja"));  // 1, 8, 2, 3, 7
}

TEST_F(PauseMenuInEnglish, AfterMatchMenuWithCountdownAndReplay) {
  EXPECT_TRUE(gumo::test::MatchesGolden(Picture(39), "after_match_menu_en"));
}

// The league's menu after a set whose cursor moved before its items had slid in: every item on
// its line inside the window.
TEST_F(PauseMenuInJapanese, AfterMatchMenuWithTheCursorMovedAtOnce) {
  EXPECT_TRUE(gumo::test::MatchesGolden(PictureMovedAtOnce(39), "after_match_menu_moved_ja"));
}

TEST_F(PauseMenuInEnglish, AfterMatchMenuWithTheCursorMovedAtOnce) {
  EXPECT_TRUE(gumo::test::MatchesGolden(PictureMovedAtOnce(39), "after_match_menu_moved_en"));
}

}  // namespace
}  // namespace Gumo::P2P::Testing
