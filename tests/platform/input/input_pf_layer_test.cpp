#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/platform/input/dik.h"
#include "src/platform/input/input_backend.h"
#include "src/platform/os/window/window.h"

namespace gumo::input {
namespace {

TEST(PadMask, ButtonTable) {
  struct Row {
    uint16_t raw;
    uint32_t mask;
  } rows[] = {
      {kPadA, kButtonA}, {kPadB, kButtonB}, {kPadBack, kButtonBack}, {kPadStart, kButtonStart},
      {kPadDpadRight, kButtonRight}, {kPadDpadLeft, kButtonLeft}, {kPadDpadUp, kButtonUp},
      {kPadDpadDown, kButtonDown}, {kPadRightShoulder, kButtonRightShoulder},
      {kPadLeftShoulder, kButtonLeftShoulder}, {kPadX, kButtonX}, {kPadY, kButtonY},
      {kPadRightStick, kButtonLeftTrigger}, {kPadLeftStick, 0},
  };
  for (const Row& r : rows) {
    PadState s;
    s.buttons = r.raw;
    EXPECT_EQ(PadStateToMask(s), r.mask) << std::hex << r.raw;
  }
  PadState t;
  t.leftTrigger = 1;
  EXPECT_EQ(PadStateToMask(t), uint32_t(kButtonLeftTrigger));
  t = {};
  t.rightTrigger = 1;
  EXPECT_EQ(PadStateToMask(t), uint32_t(kButtonRightTrigger));
}

TEST(PadMask, StickThresholdsAndDeadZone) {
  struct Row {
    int x, y;
    uint32_t mask;
  } rows[] = {
      {0, 20000, 0},                    // up needs more than 24574
      {0, 24575, kButtonUp},
      {0, 24574, 0},
      {0, -20000, kButtonDown},
      {0, -10922, 0},
      {0, -10923, kButtonDown},
      {10923, 0, kButtonRight},
      {-10923, 0, kButtonLeft},
      {10922, 0, 0},
      {32767, -32768, kButtonRight | kButtonDown},
      {7848, 7848, 0},                  // inside the dead zone
  };
  for (const Row& r : rows) {
    PadState s;
    s.leftX = int16_t(r.x);
    s.leftY = int16_t(r.y);
    EXPECT_EQ(PadStateToMask(s), r.mask) << r.x << "," << r.y;
  }
}

TEST(DikTable, KnownCodes) {
  struct Row {
    int sc;  // USB usage ids, as SDL numbers its scancodes
    uint8_t dik;
  } rows[] = {
      {41, 0x01}, {40, 0x1C}, {44, 0x39},
      {29, 0x2C}, {27, 0x2D}, {6, 0x2E},
      {25, 0x2F}, {224, 0x1D}, {225, 0x2A},
      {226, 0x38}, {58, 0x3B}, {69, 0x58},
      {92, 0x4B}, {94, 0x4D}, {96, 0x48},
      {90, 0x50}, {88, 0x9C}, {82, 0xC8},
      {81, 0xD0}, {80, 0xCB}, {79, 0xCD},
      {228, 0x9D}, {230, 0xB8}, {76, 0xD3},
      {75, 0xC9}, {78, 0xD1}, {30, 0x02},
      {39, 0x0B}, {4, 0x1E}, {16, 0x32},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DikFromScancode(r.sc), r.dik) << r.sc;
    EXPECT_EQ(ScancodeFromDik(r.dik), r.sc);
  }
  EXPECT_EQ(DikFromScancode(0), 0);
  EXPECT_EQ(DikFromScancode(-5), 0);
  EXPECT_EQ(DikFromScancode(100000), 0);
}

TEST(DikTable, EveryKeyOfAFullKeyboardHasACodeAndANameRoundTrips) {
  std::set<uint8_t> seen;
  // Letters, digits, function keys 1-12, the control block and the numeric pad.
  for (int sc = 4; sc <= 99; ++sc) {
    uint8_t dik = DikFromScancode(sc);
    ASSERT_NE(dik, 0) << sc;
    ASSERT_LT(dik, 240);
    seen.insert(dik);
    EXPECT_NE(DikKeyName(dik), nullptr) << int(dik);
    EXPECT_EQ(DikFromScancode(ScancodeFromDik(dik)), dik);
  }
  for (int sc = 224; sc <= 231; ++sc) EXPECT_NE(DikFromScancode(sc), 0);
  EXPECT_STREQ(DikKeyName(0x01), "Escape");
  EXPECT_STREQ(DikKeyName(0xCB), "Left");
  EXPECT_EQ(DikKeyName(0), nullptr);
  EXPECT_EQ(DikKeyName(0x59), nullptr);  // no key
}

// The key names are a table of our own, so that they need no SDL: they must stay SDL's names,
// except for the Japanese keys, named by us.
TEST(DikTable, KeyNamesAreSdlsButForTheJapaneseKeys) {
  const std::set<int> own = {0x70, 0x73, 0x79, 0x7B, 0x7D, 0x94};
  for (int code = 0; code < 256; ++code) {
    const char* ours = DikKeyName(uint8_t(code));
    if (own.count(code) != 0) {
      EXPECT_NE(ours, nullptr) << code;
      continue;
    }
    const char* sdl = SdlKeyName(uint8_t(code));
    EXPECT_EQ(ours == nullptr, sdl == nullptr) << code;
    if (ours != nullptr && sdl != nullptr) {
      EXPECT_STREQ(ours, sdl) << code;
    }
  }
  EXPECT_STREQ(DikKeyName(0x7D), "Yen");
  EXPECT_STREQ(DikKeyName(0x2B), "\\");
}

TEST(SdlInputBackend, RunsHeadless) {
  auto b = CreateSdlInputBackend();
  uint8_t keys[256];
  EXPECT_TRUE(b->ReadKeyboard(keys));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], 0);
  PadState s;
  EXPECT_FALSE(b->ReadPad(0, &s));
  EXPECT_FALSE(b->ProbePad(7));
  std::string name;
  EXPECT_TRUE(b->GetKeyName(0x39, &name));
  EXPECT_EQ(name, "Space");
  EXPECT_EQ(b->TakeWheelDelta(), 0);
}

// A key pressed with Alt held that is over before the next read (a quick Alt+Enter): the read
// shows the Alt with it, so that the input can tell it from a bare Enter.
TEST(SdlInputBackend, AKeyTappedWithAltIsReadWithTheAlt) {
  os::Window window;
  os::WindowDesc desc;
  desc.width = 320;
  desc.height = 180;
  ASSERT_TRUE(window.Create(desc));
  auto b = CreateSdlInputBackend();
  uint8_t keys[256];
  ASSERT_TRUE(os::PostKeyPress("Return", true));
  ASSERT_TRUE(b->ReadKeyboard(keys));
  EXPECT_EQ(keys[0x1C], 0x80);
  EXPECT_EQ(keys[0x38], 0x80);
  ASSERT_TRUE(os::PostKeyPress("Return", false));
  ASSERT_TRUE(b->ReadKeyboard(keys));
  EXPECT_EQ(keys[0x1C], 0x80);
  EXPECT_EQ(keys[0x38], 0) << "a bare Enter";
  b.reset();
  window.Destroy();
}

}  // namespace
}  // namespace gumo::input
