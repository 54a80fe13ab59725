#include "src/system/input/input_pf.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "src/platform/input/input_script.h"
#include "src/system/core/screen.h"
#include "src/system/input/input.h"
#include "src/system/user/user_id.h"

namespace gumo {
namespace {

using input::FakeInputBackend;
using namespace gumo::input;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<FakeInputBackend>();
    fake = b.get();
    CreateInput(std::move(b));
    pf = GetInputPf();
    SetScreenMapping(0, 0, 1920, 1080);
  }
  void TearDown() override { DestroyInput(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) UpdateInput();
  }
  // Runs until the probe has looked at every pad once.
  void ProbeAll() { Frames(30 * 4); }

  FakeInputBackend* fake = nullptr;
  Input::InputPf* pf = nullptr;
};

TEST_F(InputTest, RepeatFiresOnPressAfterDelayThenEveryInterval) {
  std::vector<int> fired;
  for (int f = 0; f < 20; ++f) {
    fake->keys[0xCD] = 0x80;  // right arrow
    UpdateInput();
    if (GetRepeatButtons(0) & kButtonRight) fired.push_back(f);
    if (f == 0) { EXPECT_TRUE(IsButtonTriggered(0, kButtonRight)); }
    if (f == 1) { EXPECT_FALSE(IsButtonTriggered(0, kButtonRight)); }
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 12, 16}));
  EXPECT_EQ(GetDirectionHeld(0), 1);
  fake->keys[0xCD] = 0;
  UpdateInput();
  EXPECT_EQ(GetReleasedButtons(0), uint32_t(kButtonRight));
  EXPECT_EQ(GetReleasedButtons(4), 0u);
}

TEST_F(InputTest, MenuKeysAndAltEnter) {
  fake->keys[0x1C] = 0x80;
  UpdateInput();
  EXPECT_TRUE(IsButtonHeld(0, kButtonA));
  fake->keys[0x38] = 0x80;  // left Alt: Enter is the full-screen switch, not decide
  UpdateInput();
  EXPECT_FALSE(IsButtonHeld(0, kButtonA));
  fake->keys[0x1C] = fake->keys[0x38] = 0;
  fake->keys[0x01] = 0x80;
  fake->keys[0x9C] = 0x80;
  fake->keys[0x48] = 0x80;
  UpdateInput();
  EXPECT_EQ(GetHeldButtons(0), uint32_t(kButtonB | kButtonStart | kButtonUp));
}

// Alt+Enter switches between full screen and the window, and that is all it does: its Enter is
// no decide (Return) and no start (keypad Enter) for the press's whole length, whichever key is
// let go first, with either Alt; an Enter alone, also right after, is one press.
TEST_F(InputTest, AltEnterIsNeverAnEnterPress) {
  constexpr uint8_t kAlt = 0x38, kRightAlt = 0xB8, kReturn = 0x1C, kPadEnter = 0x9C;
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> frames;  // the keys down in each read
    int decides, starts;                       // presses of A and of Start the menus see
  } cases[] = {
      {"Enter alone", {{}, {kReturn}, {kReturn}, {}}, 1, 0},
      {"Alt first, Enter let go first", {{kAlt}, {kAlt, kReturn}, {kAlt}, {}}, 0, 0},
      {"Alt first, Alt let go first", {{kAlt}, {kAlt, kReturn}, {kReturn}, {kReturn}, {}}, 0, 0},
      {"both in one read (a quick tap)", {{kAlt, kReturn}, {}}, 0, 0},
      {"right Alt", {{kRightAlt}, {kRightAlt, kReturn}, {kReturn}, {}}, 0, 0},
      {"keypad Enter", {{kAlt}, {kAlt, kPadEnter}, {kPadEnter}, {}}, 0, 0},
      {"Enter held, then Alt, then Alt let go", {{kReturn}, {kReturn, kAlt}, {kReturn}, {}}, 1, 0},
      {"Enter right after the switch", {{kAlt, kReturn}, {}, {kReturn}, {}}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(fake->keys), std::end(fake->keys), uint8_t{0});
    Frames(2);
    int decides = 0, starts = 0, returnKeys = 0;
    for (const std::vector<uint8_t>& down : c.frames) {
      std::fill(std::begin(fake->keys), std::end(fake->keys), uint8_t{0});
      for (uint8_t k : down) fake->keys[k] = 0x80;
      UpdateInput();
      decides += IsButtonTriggered(0, kButtonA) ? 1 : 0;
      starts += IsButtonTriggered(0, kButtonStart) ? 1 : 0;
      returnKeys += IsKeyTriggered(kReturn) ? 1 : 0;
    }
    EXPECT_EQ(decides, c.decides);
    EXPECT_EQ(returnKeys, c.decides) << "the key itself, as the lesson and the replay viewer read it";
    EXPECT_EQ(starts, c.starts);
  }
}

// An overlay that takes the input reads the menu keys alone (in a match too, where the keyboard
// otherwise gives game actions); the game sees nothing, and a key still held when the overlay lets
// go does not reach the game as a new press.
TEST_F(InputTest, AnOverlayTakesTheInputUntilEveryKeyIsLetGo) {
  for (uint32_t mode : {0u, 1u}) {
    SetMouseControlMode(mode);
    Frames(3);
    SetInputCaptured(true);
    fake->keys[0xCD] = 0x80;  // right arrow
    fake->keys[0x26] = 0x80;  // L, a key the room list reads
    UpdateInput();
    EXPECT_EQ(GetCapturedTriggered(), uint32_t(kButtonRight)) << mode;
    EXPECT_EQ(GetTriggeredButtons(0) | GetHeldButtons(0), 0u) << mode;
    EXPECT_EQ(GetKeyboardActionBits(0), 0u) << mode << ": no game action either";
    EXPECT_FALSE(IsKeyTriggered(0x26)) << mode;
    fake->keys[0xCD] = 0;
    fake->keys[0x1C] = 0x80;  // Enter answers the overlay, which lets go
    UpdateInput();
    EXPECT_EQ(GetCapturedTriggered(), uint32_t(kButtonA)) << mode;
    SetInputCaptured(false);
    for (int f = 0; f < 3; ++f) {
      UpdateInput();  // Enter and L still held
      EXPECT_EQ(GetTriggeredButtons(0) | GetHeldButtons(0), 0u) << mode << " frame " << f;
      EXPECT_EQ(GetKeyboardActionBits(0), 0u) << mode;
      EXPECT_EQ(GetCapturedTriggered(), 0u) << mode << ": the overlay has let go";
    }
    fake->keys[0x1C] = fake->keys[0x26] = 0;
    UpdateInput();
    EXPECT_EQ(GetReleasedButtons(0), 0u) << mode;
    fake->keys[0x1C] = 0x80;
    fake->keys[0x26] = 0x80;
    UpdateInput();
    if (mode == 0) EXPECT_TRUE(IsButtonTriggered(0, kButtonA)) << "a fresh press reaches the game again";
    EXPECT_TRUE(IsKeyTriggered(0x26)) << mode;
    fake->keys[0x1C] = fake->keys[0x26] = 0;
    Frames(2);
  }
}

TEST_F(InputTest, MouseThresholdsFromSettings) {
  EXPECT_EQ(pf->MotionThreshold(), 11);
  EXPECT_EQ(pf->WheelThreshold(), 6);
  EXPECT_EQ(pf->HoldThreshold(), 17);
  pf->SetSettingsSource([] {
    Input::InputSettings s;
    s.sensitivity = 1.0f;
    s.wheel = 0.0f;
    s.hold = 1.0f;
    return s;
  });
  pf->LoadKeyBindings();
  EXPECT_EQ(pf->MotionThreshold(), 1);
  EXPECT_EQ(pf->WheelThreshold(), 11);
  EXPECT_EQ(pf->HoldThreshold(), 30);
}

TEST_F(InputTest, ClickAndHoldInMatchMode) {
  SetMouseControlMode(1);
  EXPECT_TRUE(fake->relative);
  struct Row {
    int frames;
    bool click;
    int heldFrom;  // -1: never held
  } rows[] = {{16, true, -1}, {17, false, -1}, {18, false, 17}};
  for (const Row& r : rows) {
    int heldFrom = -1;
    for (int f = 0; f < r.frames; ++f) {
      fake->mouse.buttons[kMouseLeft] = true;
      UpdateInput();
      // Pseudo-key 248 (left held) drives SoftDrop in the default layout.
      if (heldFrom < 0 && (GetKeyboardActionBits(0) & Input::kActionSoftDrop)) heldFrom = f;
    }
    fake->mouse.buttons[kMouseLeft] = false;
    UpdateInput();
    // Pseudo-key 251 (left clicked) drives HardDrop.
    EXPECT_EQ((GetKeyboardActionBits(0) & Input::kActionHardDrop) != 0, r.click) << r.frames;
    EXPECT_EQ(heldFrom, r.heldFrom) << r.frames;
    UpdateInput();
  }
}

TEST_F(InputTest, MotionActsAsPseudoKeys) {
  SetMouseControlMode(1);
  Frames(2);  // the reads right after the change do not count motion
  // Motion: 12 pixels right in one frame passes the threshold of 11.
  fake->mouse.dx = 12;
  UpdateInput();
  EXPECT_TRUE(GetKeyboardActionBits(0) & Input::kActionRight);
  fake->mouse.dx = 6;
  UpdateInput();
  EXPECT_FALSE(GetKeyboardActionBits(0) & Input::kActionRight);
  fake->mouse.dx = 6;
  UpdateInput();  // accumulated 12
  EXPECT_TRUE(GetKeyboardActionBits(0) & Input::kActionRight);
  fake->mouse.dx = -12;
  UpdateInput();
  EXPECT_TRUE(GetKeyboardActionBits(0) & Input::kActionLeft);
}

TEST_F(InputTest, WheelNeedsMoreThanTheThresholdInARow) {
  pf->SetSettingsSource([] {
    Input::InputSettings s;
    s.mode = 3;
    s.keys[Input::kActHold][2] = 247;  // wheel up holds
    return s;
  });
  pf->LoadKeyBindings();
  SetMouseControlMode(1);
  std::vector<int> fired;
  for (int i = 0; i < 14; ++i) {
    fake->wheel = (i == 3) ? -1 : 1;  // a turn the other way starts the count again
    UpdateInput();
    if (GetKeyboardActionBits(0) & Input::kActionHold) fired.push_back(i);
  }
  EXPECT_EQ(fired, (std::vector<int>{10}));
}

TEST_F(InputTest, CustomLayoutAlwaysPausesWithEscapeAndF1) {
  pf->SetSettingsSource([] {
    Input::InputSettings s;
    s.mode = 3;
    s.keys[Input::kActPause][0] = 0x10;
    s.keys[Input::kActPause][1] = 0x11;
    s.keys[Input::kActPause][2] = 0x12;
    return s;
  });
  pf->LoadKeyBindings();
  SetMouseControlMode(1);
  for (uint8_t key : {0x01, 0x3B, 0x12}) {
    fake->keys[key] = 0x80;
    UpdateInput();
    EXPECT_TRUE(IsButtonHeld(0, kButtonStart)) << int(key);
    fake->keys[key] = 0;
    UpdateInput();
  }
  fake->keys[0x10] = 0x80;
  UpdateInput();
  EXPECT_FALSE(IsButtonHeld(0, kButtonStart));
}

TEST_F(InputTest, LayoutNumberOutOfRangePlaysTheDefaultLayout) {
  pf->SetSettingsSource([] {
    Input::InputSettings s;
    s.mode = 77;
    return s;
  });
  pf->LoadKeyBindings();
  SetMouseControlMode(1);
  fake->keys[0x2C] = 0x80;  // Z: rotate left in the default layout
  UpdateInput();
  EXPECT_EQ(GetKeyboardActionBits(0), Input::kActionRotateLeft);
}

TEST_F(InputTest, ProbeFindsPadsAndVibrationRunsItsFrames) {
  fake->connected[0] = true;
  Frames(29);
  EXPECT_FALSE(IsPadConnected(0));
  UpdateInput();
  EXPECT_TRUE(IsPadConnected(0));
  fake->pads[0].buttons = kPadA;
  UpdateInput();
  EXPECT_TRUE(IsButtonHeld(1, 0) == false);
  EXPECT_EQ(GetInputPf()->GetInputRecord(0).held & kButtonA, uint32_t(kButtonA));  // combined
  fake->pads[0].buttons = 0;
  StartPadVibration(0, 3);
  UpdateInput();
  EXPECT_EQ(fake->motors[0][0], 257);
  EXPECT_EQ(fake->motors[0][1], 255 * 257);
  UpdateInput();
  EXPECT_EQ(fake->motors[0][1], 255 * 257);
  UpdateInput();  // the third frame's count reaches 0 and stops the motors
  EXPECT_EQ(fake->motors[0][0], 0);
  EXPECT_EQ(fake->motors[0][1], 0);
  // Unplugged: reads nothing and is found again by the probe.
  fake->connected[0] = false;
  UpdateInput();
  EXPECT_FALSE(IsPadConnected(0));
  fake->connected[0] = true;
  ProbeAll();
  EXPECT_TRUE(IsPadConnected(0));
}

TEST_F(InputTest, PlayerDeviceMap) {
  fake->connected[1] = true;
  fake->connected[3] = true;
  ProbeAll();
  pf->BuildPlayerDeviceMap(true);
  EXPECT_EQ(pf->PlayerMapEntry(0), Input::kMapKeyboard);
  EXPECT_EQ(pf->PlayerMapEntry(1), 1u);
  EXPECT_EQ(pf->PlayerMapEntry(2), 3u);
  EXPECT_EQ(pf->PlayerMapEntry(3), 2u);  // no pad left: the entry stays as it was
  pf->BuildPlayerDeviceMapForKeyboardPlayer(true, 2);
  EXPECT_EQ(pf->PlayerMapEntry(0), 1u);
  EXPECT_EQ(pf->PlayerMapEntry(1), 3u);
  EXPECT_EQ(pf->PlayerMapEntry(2), Input::kMapKeyboard);
  EXPECT_EQ(pf->PlayerMapEntry(3), 8u);
  EXPECT_TRUE(pf->IsKeyboardPlayer(2));
  EXPECT_FALSE(pf->IsKeyboardPlayer(0));
  // Entry 8: an all-zero record and no vibration.
  fake->pads[1].buttons = kPadA;
  fake->pads[3].buttons = kPadA;
  UpdateInput();
  EXPECT_EQ(GetHeldButtons(3), 0u);
  EXPECT_EQ(GetHeldButtons(0), uint32_t(kButtonA));
  int calls = fake->motorCalls;
  StartPadVibration(3, 10);
  StartPadVibration(2, 10);  // the keyboard player
  UpdateInput();
  EXPECT_EQ(fake->motorCalls, calls);
  pf->BuildPlayerDeviceMap(false);
  EXPECT_EQ(pf->PlayerMapEntry(0), Input::kMapKeyboard);
  EXPECT_EQ(pf->PlayerMapEntry(1), 0u);
  EXPECT_TRUE(pf->IsKeyboardPlayer(0));
}

TEST_F(InputTest, OnlyARealMoveOfTheMousePutsItInUseAndAKeyTakesItBack) {
  // The cursor rests in the middle of the window from the start: that is no move.
  fake->mouse.x = 960;
  fake->mouse.y = 540;
  Frames(3);
  EXPECT_FALSE(pf->IsMouseInUse());
  // A match holds the cursor and frees it again; the platform moves it while doing so.
  SetMouseControlMode(1);
  fake->mouse.dx = 40;
  UpdateInput();
  SetMouseControlMode(0);
  fake->mouse.x = 300;
  UpdateInput();
  fake->mouse.x = 310;  // the cursor settles where the platform put it
  UpdateInput();
  EXPECT_FALSE(pf->IsMouseInUse()) << "the cursor moved by the mode change is no move of the player's";
  fake->mouse.x = 330;
  UpdateInput();
  EXPECT_TRUE(pf->IsMouseInUse());
  fake->keys[0xD0] = 0x80;  // Down
  UpdateInput();
  EXPECT_FALSE(pf->IsMouseInUse());
  fake->keys[0xD0] = 0;
  Frames(2);
  EXPECT_FALSE(pf->IsMouseInUse()) << "the resting pointer does not take it back";
}

TEST_F(InputTest, AKeyTappedWithinOneFrameIsSeenOnce) {
  // Return pressed and released between two reads of the keyboard (a long frame): the backend
  // reports it held for that one read, and the menus see exactly one press.
  DestroyInput();
  auto inner = std::make_unique<FakeInputBackend>();
  auto scripted = std::make_unique<ScriptedInputBackend>(
      std::move(inner), std::vector<ScriptedKeyEvent>{{3, 0x1C, true}, {3, 0x1C, false}});
  ScriptedInputBackend* script = scripted.get();
  CreateInput(std::move(scripted));
  pf = GetInputPf();
  script->Begin();
  int presses = 0, heldFrames = 0;
  for (int f = 0; f < 8; ++f) {
    UpdateInput();
    presses += IsButtonTriggered(0, kButtonA) ? 1 : 0;
    heldFrames += IsButtonHeld(0, kButtonA) ? 1 : 0;
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(heldFrames, 1);

  KeyPressLatch latch;
  latch.NotePress(0x1C);
  latch.NotePress(0xC8);
  latch.NotePress(0x1C);
  uint8_t keys[256] = {};
  latch.ApplyAndClear(keys);
  EXPECT_EQ(keys[0x1C], 0x80);
  EXPECT_EQ(keys[0xC8], 0x80);
  EXPECT_EQ(keys[0xD0], 0);
  uint8_t again[256] = {};
  latch.ApplyAndClear(again);
  for (uint8_t k : again) ASSERT_EQ(k, 0) << "a tap counts for one read only";
}

TEST_F(InputTest, PadPressTakesOverFromKeyboardUnlessTheMouseIsBusy) {
  fake->connected[0] = true;
  Frames(30);
  fake->mouse.x = 40;  // the mouse has been over the window
  UpdateInput();
  fake->keys[0x01] = 0x80;
  UpdateInput();
  fake->keys[0x01] = 0;
  UpdateInput();
  EXPECT_TRUE(pf->IsPointerShown());  // keyboard and mouse in use, menu mode
  fake->mouse.buttons[kMouseRight] = true;
  fake->mouse.x = 100;
  fake->mouse.y = 100;
  fake->pads[0].buttons = kPadA;
  UpdateInput();
  EXPECT_TRUE(pf->IsPointerShown());
  fake->mouse.buttons[kMouseRight] = false;
  UpdateInput();
  UpdateInput();
  EXPECT_FALSE(pf->IsPointerShown());
}

TEST_F(InputTest, PointerIsNotDrawnUntilTheMouseHasBeenOverTheWindow) {
  // Keys only: keyboard and mouse are the device in use, but the mouse has never been seen.
  for (int i = 0; i < 20; ++i) {
    fake->keys[0xD0] = i % 2 == 0 ? 0x80 : 0;
    UpdateInput();
    ASSERT_FALSE(pf->IsPointerShown()) << "frame " << i;
  }
  EXPECT_TRUE(pf->IsKeyboardAndMouseInUse());
  fake->mouse.x = 300;
  fake->mouse.y = 200;
  UpdateInput();
  EXPECT_TRUE(pf->IsPointerShown());
  // A button pressed where the mouse rests counts as well.
  DestroyInput();
  auto b = std::make_unique<FakeInputBackend>();
  fake = b.get();
  CreateInput(std::move(b));
  pf = GetInputPf();
  fake->keys[0x1C] = 0x80;
  Frames(3);
  EXPECT_FALSE(pf->IsPointerShown());
  fake->mouse.buttons[kMouseLeft] = true;
  UpdateInput();
  EXPECT_TRUE(pf->IsPointerShown());
}

TEST_F(InputTest, MenuClickInsideTheGameAreaDecides) {
  SetScreenMapping(100, 0, 1920, 1080);
  fake->mouse.x = 50;  // left of the picture
  for (int i = 0; i < 3; ++i) {
    fake->mouse.buttons[kMouseLeft] = i < 2;
    UpdateInput();
  }
  EXPECT_FALSE(IsButtonHeld(0, kButtonA));
  fake->mouse.x = 500;
  fake->mouse.y = 500;
  for (int i = 0; i < 3; ++i) {
    fake->mouse.buttons[kMouseLeft] = i < 2;
    UpdateInput();
  }
  EXPECT_TRUE(IsButtonTriggered(0, kButtonA));
  EXPECT_TRUE(pf->TakeMouseClick(true));
  EXPECT_FALSE(IsButtonHeld(0, kButtonA));
  // Held longer than 30 frames: no click.
  for (int i = 0; i < 32; ++i) {
    fake->mouse.buttons[kMouseLeft] = i < 31;
    UpdateInput();
  }
  EXPECT_FALSE(IsButtonHeld(0, kButtonA));
}

// Only a click strictly inside the game area counts: its border lines are outside.
TEST_F(InputTest, MenuClickOnTheGameAreasBorderDoesNothing) {
  SetScreenMapping(100, 0, 1920, 1080);
  struct Case {
    int x, y;
    bool decides;
  } cases[] = {{100, 500, false}, {2020, 500, false}, {500, 0, false}, {500, 1080, false},
               {101, 1, true},    {2019, 1079, true}};
  for (const Case& c : cases) {
    fake->mouse.x = c.x;
    fake->mouse.y = c.y;
    bool decided = false;
    for (int i = 0; i < 3; ++i) {
      fake->mouse.buttons[kMouseLeft] = i < 2;
      UpdateInput();
      decided = decided || IsButtonTriggered(0, kButtonA);
    }
    EXPECT_EQ(decided, c.decides) << c.x << ", " << c.y;
    pf->TakeMouseClick(true);
    UpdateInput();  // a frame with no button down ends the click's latch
  }
}

// A click whose press and release both came between two reads (a touchpad tap, a scripted click):
// the backend's latch reports the button down for one read, and the menus see one click there.
TEST_F(InputTest, AClickWithinOneFrameIsAClick) {
  SetScreenMapping(0, 0, 1920, 1080);
  fake->mouse.x = 500;
  fake->mouse.y = 500;
  Frames(2);
  MouseButtonLatch latch;
  latch.NotePress(kMouseLeft);
  latch.NotePress(7);  // no such button: ignored
  int clicks = 0;
  for (int f = 0; f < 4; ++f) {
    MouseState read;  // every button up at the read
    latch.ApplyAndClear(read.buttons);
    EXPECT_FALSE(read.buttons[kMouseRight]);
    fake->mouse.buttons[kMouseLeft] = read.buttons[kMouseLeft];
    UpdateInput();
    clicks += pf->TakeMouseClick(true) ? 1 : 0;
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, PointerQueriesAndHitTests) {
  SetScreenMapping(0, 60, 960, 540);  // half size, letterboxed 60 px down
  fake->mouse.x = 480;
  fake->mouse.y = 330;
  UpdateInput();
  EXPECT_EQ(GetPointerX(), 480);
  EXPECT_TRUE(IsPointerInRect(480, 300, 0, 100));
  EXPECT_FALSE(IsPointerInRect(481, 300, 0, 100));
  const Input::HitRect rects[] = {{7, 0, 0, 100, 100}, {8, 900, 500, 1000, 600}, {9, 0, 0, 1920, 1080}};
  EXPECT_EQ(pf->HitTestPointer(rects, 3), 8u);  // (960, 540) in game coordinates
  EXPECT_EQ(pf->HitTestPointer(rects, 1), Input::kNoHit);
  EXPECT_EQ(pf->HitTestPointer(rects, 0), Input::kNoHit);
}

TEST_F(InputTest, DrawnPointerFollowsTheCursorAndShowsOnlyInMenuModeWithTheMouseInUse) {
  std::vector<std::pair<float, float>> followed;
  std::vector<bool> shown;
  pf->SetPointerDisplay({[&](float x, float y) { followed.emplace_back(x, y); },
                         [&](bool s) { shown.push_back(s); }});
  struct Step {
    float x;
    uint32_t mode;
    bool focus;
    bool expectFollow;
    bool expectShown;
  };
  const Step steps[] = {
      {60, 0, true, true, false},    // the first reading only finds the cursor: nothing moved
      {100, 0, true, true, true},    // the mouse moved: keyboard and mouse in use, menu mode
      {200, 0, true, true, true},
      {300, 1, true, false, false},  // match mode: the cursor is held, no pointer drawn
      {400, 0, false, false, true},  // no focus: the mouse is not read, the pointer stays
      {500, 0, true, true, true},
  };
  for (const Step& st : steps) {
    SetMouseControlMode(st.mode);
    SetInputFocus(st.focus);
    fake->mouse.x = st.x;
    fake->mouse.y = 40;
    followed.clear();
    shown.clear();
    UpdateInput();
    if (st.expectFollow) {
      ASSERT_EQ(followed.size(), 1u) << "x " << st.x;
      EXPECT_EQ(followed[0], std::make_pair(st.x, 40.0f));
    } else {
      EXPECT_TRUE(followed.empty()) << "x " << st.x;
    }
    ASSERT_EQ(shown.size(), 1u) << "shown every frame";
    EXPECT_EQ(shown[0], st.expectShown) << "x " << st.x;
  }
  shown.clear();
  pf->BeginKeyCapture(Input::kActHold, 0);
  EXPECT_EQ(shown, std::vector<bool>{false}) << "a key capture hides the pointer";
}

TEST(BuildGridHitRects, FillsTheCellsByIdWithTheGapLeftOut) {
  struct Case {
    bool byRows;
    uint32_t firstId, lastId;
    // id -> expected {left, top, right, bottom}; ids not listed stay untouched
    std::vector<std::pair<uint32_t, std::array<float, 4>>> cells;
  };
  // 3 columns x 2 rows over (100,50)-(390,250), gaps 10 and 20: cells 100 x 110.
  const Case cases[] = {
      {true, 1, 100, {{1, {100, 50, 190, 140}}, {2, {200, 50, 290, 140}}, {3, {300, 50, 390, 140}},
                      {4, {100, 160, 190, 250}}, {6, {300, 160, 390, 250}}}},
      {false, 0, 100, {{0, {100, 50, 190, 140}}, {1, {100, 160, 190, 250}}, {2, {200, 50, 290, 140}},
                       {5, {300, 160, 390, 250}}}},
      {true, 2, 4, {{2, {100, 50, 190, 140}}, {4, {300, 50, 390, 140}}}},  // ids above 4 skipped
  };
  for (const Case& c : cases) {
    Input::HitRect rects[8];
    for (uint32_t i = 0; i < 8; ++i) rects[i] = {i, -1, -1, -1, -1};
    Input::BuildGridHitRects(rects, 8, c.firstId, c.lastId, 100, 50, 390, 250, 3, 2, 10, 20, c.byRows);
    std::array<bool, 8> listed{};
    for (const auto& [id, r] : c.cells) {
      listed[id] = true;
      EXPECT_FLOAT_EQ(rects[id].left, r[0]) << "id " << id;
      EXPECT_FLOAT_EQ(rects[id].top, r[1]) << "id " << id;
      EXPECT_FLOAT_EQ(rects[id].right, r[2]) << "id " << id;
      EXPECT_FLOAT_EQ(rects[id].bottom, r[3]) << "id " << id;
      EXPECT_EQ(rects[id].id, id) << "the id fields are the caller's";
    }
    if (c.lastId == 4) {
      for (uint32_t id : {0u, 1u, 5u, 6u, 7u}) EXPECT_EQ(rects[id].left, -1) << "id " << id;
    }
  }
}

TEST(BuildGridHitRects, NeverWritesPastTheEntriesOrWithoutCells) {
  Input::HitRect rects[4];
  for (auto& r : rects) r = {0, -1, -1, -1, -1};
  Input::BuildGridHitRects(rects, 4, 2, 1000, 0, 0, 100, 100, 4, 4, 0, 0, true);  // ids 2..17, only 2, 3 fit
  EXPECT_FLOAT_EQ(rects[2].right, 25);
  EXPECT_FLOAT_EQ(rects[3].left, 25);
  EXPECT_EQ(rects[1].left, -1);
  Input::BuildGridHitRects(rects, 4, 0, 3, 0, 0, 100, 100, 0, 2, 0, 0, true);
  Input::BuildGridHitRects(rects, 4, 0, 3, 0, 0, 100, 100, 2, 0, 0, 0, true);
  EXPECT_EQ(rects[0].left, -1);
  Input::BuildGridHitRects(nullptr, 4, 0, 3, 0, 0, 100, 100, 2, 2, 0, 0, true);
}

TEST_F(InputTest, KeyCaptureAndAssign) {
  pf->BeginKeyCapture(Input::kActHold, 1);
  UpdateInput();
  EXPECT_EQ(pf->CaptureKey(), 0);  // the first call only disarms
  fake->keys[0x1E] = 0x80;
  UpdateInput();
  EXPECT_EQ(pf->CaptureKey(), 0x1E);
  UpdateInput();
  EXPECT_EQ(pf->CaptureKey(), 0);  // still held, not pressed again
  pf->AssignKey(0x39, Input::kActHold, 1);  // space, taken from HardDrop
  uint8_t keys[8][3];
  pf->GetCustomKeyBindings(keys);
  EXPECT_EQ(keys[Input::kActHold][1], 0x39);
  EXPECT_EQ(keys[Input::kActHardDrop][0], 0);
  std::u16string name;
  EXPECT_TRUE(pf->GetKeyName(0x39, &name));
  EXPECT_EQ(name, u"Space");
}

// The key query seam hears each key a caller asks about, through the facade and the object alike,
// answered or not; the game's own reads (the key layout in a match, the key capture's scan) are
// not questions of a caller and stay unheard.
TEST_F(InputTest, KeyQueryObserverHearsTheKeysCallersAskAbout) {
  std::vector<uint8_t> heard;
  Input::SetKeyQueryObserver([](uint8_t code, void* user) { static_cast<std::vector<uint8_t>*>(user)->push_back(code); },
                             &heard);
  fake->keys[0x1E] = 0x80;
  SetMouseControlMode(1);
  UpdateInput();  // the layout's keys are read in match mode
  EXPECT_TRUE(IsKeyTriggered(0x1E));
  EXPECT_FALSE(pf->IsKeyHeld(0x22));
  pf->BeginKeyCapture(Input::kActHold, 1);
  UpdateInput();
  pf->CaptureKey();
  fake->keys[0x30] = 0x80;
  UpdateInput();
  EXPECT_EQ(pf->CaptureKey(), 0x30);
  EXPECT_EQ(heard, (std::vector<uint8_t>{0x1E, 0x22}));
  Input::SetKeyQueryObserver(nullptr, nullptr);
  EXPECT_TRUE(pf->IsKeyHeld(0x30));
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(InputTest, NoFocusReadsNothing) {
  fake->connected[0] = true;
  Frames(30);
  fake->pads[0].buttons = kPadA;
  fake->keys[0x1C] = 0x80;
  SetInputFocus(false);
  UpdateInput();
  EXPECT_EQ(GetHeldButtons(0), 0u);
  SetInputFocus(true);
  UpdateInput();
  EXPECT_EQ(GetHeldButtons(0), uint32_t(kButtonA));
}

TEST_F(InputTest, UsersFollowConnectedPads) {
  UserIdManager* users = UserIdManager::GetInstance();
  ASSERT_NE(users, nullptr);
  UpdateInput();
  EXPECT_EQ(users->UserCount(), 1u);
  for (int p = 0; p < 4; ++p) fake->connected[p] = true;
  ProbeAll();
  EXPECT_EQ(users->UserCount(), 4u);  // keyboard and four pads still make four users
  UserRecord r;
  ASSERT_TRUE(users->GetUserRecord(UserIdManagerWin::UserId(3), &r));
  EXPECT_EQ(std::u16string(r.name), u"Player 4");
  fake->connected[0] = false;  // a pad other than the last one leaves
  fake->connected[1] = false;
  Frames(2);
  EXPECT_EQ(users->UserCount(), 3u);
  EXPECT_TRUE(users->GetUserRecord(UserIdManagerWin::UserId(1), &r));
  EXPECT_FALSE(users->GetUserRecord(UserIdManagerWin::UserId(3), &r));
  EXPECT_EQ(users->GetSlotOfUser(12345), kNoSlot);
}

}  // namespace
}  // namespace gumo
