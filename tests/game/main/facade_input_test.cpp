// The match's input over the real input facade with a fake device backend.
#include "src/game/main/facade_input.h"

#include <gtest/gtest.h>

#include "src/platform/input/input_backend.h"
#include "src/system/input/input.h"

namespace Gumo::Main {
namespace {

class FacadeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<gumo::input::FakeInputBackend>();
    fake = b.get();
    gumo::CreateInput(std::move(b));
  }
  void TearDown() override { gumo::DestroyInput(); }
  gumo::input::FakeInputBackend* fake = nullptr;
  FacadeMatchInput in;
};

// A key counts in the frame it goes down only; codes outside the key table never count.
TEST_F(FacadeInput, KeysAreTriggeredInTheirFirstFrameOnly) {
  struct Frame {
    u32 down;     // key held down this frame (0: none)
    u32 asked;
    bool triggered;
  };
  const Frame frames[] = {
      {0xCD, 0xCD, true}, {0xCD, 0xCD, false}, {0, 0xCD, false}, {0x1E, 0x1E, true},
      {0x1E, 0x22, false}, {0, 0, false},      {0x39, 0x39 + 256, false},
  };
  for (const Frame& f : frames) {
    for (u8& k : fake->keys) k = 0;
    if (f.down != 0) fake->keys[f.down] = 0x80;
    gumo::UpdateInput();
    EXPECT_EQ(in.IsKeyTriggered(f.asked), f.triggered) << std::hex << f.down << " " << f.asked;
  }
}

TEST_F(FacadeInput, PadsFollowTheFacadeAndUnknownPadsReadNothing) {
  fake->keys[0xCD] = 0x80;  // right arrow: the right button of the keyboard's pad
  gumo::UpdateInput();
  EXPECT_EQ(in.GetMainPad(), 0u);
  EXPECT_EQ(in.GetTriggered(0) & 0x10u, 0x10u);
  EXPECT_EQ(in.GetTriggered(0), gumo::GetTriggeredButtons(0));
  EXPECT_EQ(in.GetHeld(0), gumo::GetHeldButtons(0));
  EXPECT_EQ(in.GetRepeat(0), gumo::GetRepeatButtons(0));
  for (u32 pad : {4u, 99u, 0xFFFFFFFFu}) {
    EXPECT_EQ(in.GetHeld(pad), 0u);
    EXPECT_EQ(in.GetTriggered(pad), 0u);
    EXPECT_EQ(in.GetRepeat(pad), 0u);
  }
}

TEST(FacadeInputWithoutDevices, ReadsNothing) {
  FacadeMatchInput in;
  EXPECT_FALSE(in.IsKeyTriggered(0xCD));
}

}  // namespace
}  // namespace Gumo::Main
