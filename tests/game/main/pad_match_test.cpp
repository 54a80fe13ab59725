// A person's falling pair in a real classic match, moved by a pad or by the keys through the
// game mode's own input objects, the input facade and a scripted device backend.
#include <gtest/gtest.h>

#include "src/game/cpu/com.h"
#include "src/game/main/facade_input.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/pad_input.h"
#include "src/game/rules/player/player.h"
#include "src/platform/input/input_backend.h"
#include "src/system/input/input.h"
#include "tests/game/main/match_fixture.h"

namespace Gumo::Main::Testing {
namespace {

using gumo::input::FakeInputBackend;

// The game mode as the match scene makes it: the CPU's thinker comes from the CPU factory.
std::unique_ptr<IGameMode> MakeClassicMode(void*) {
  auto mode = std::make_unique<GameMode::Gumo2Mode>();
  mode->SetCpuFactory(&Think::SetupCpu, nullptr, &Think::HandOverToCpu);
  return mode;
}

// One device's way of giving the four moves.
struct Device {
  const char* name;
  bool pad;            // pad 0, else the keyboard (key layout 0)
  u16 left, rotateLeft, hardDrop;  // raw pad buttons or key codes
};

class PadMatch : public MatchFixture, public ::testing::WithParamInterface<Device> {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    auto backend = std::make_unique<FakeInputBackend>();
    fake = backend.get();
    gumo::CreateInput(std::move(backend));
    fake->connected[0] = true;
    services.input = &facade;  // the real pads and keys, as the game reads them
  }
  void TearDown() override {
    MatchFixture::TearDown();
    gumo::DestroyInput();
  }
  // One frame with the given button (pad) or key held: devices, then the match.
  void Step(u16 held = 0) {
    const Device& d = GetParam();
    fake->pads[0].buttons = d.pad ? held : 0;
    for (u8& k : fake->keys) k = 0;
    if (!d.pad && held != 0) fake->keys[held] = 0x80;
    gumo::UpdateInput();
    match->Update();
  }
  void Press(u16 held) {
    Step(held);
    for (int i = 0; i < 3; ++i) Step();
  }
  Player::GumoPlayerBase* Person() const {
    return dynamic_cast<Player::GumoPlayerBase*>(match->GetMatchManager()->GetPlayer(0));
  }

  FakeInputBackend* fake = nullptr;
  FacadeMatchInput facade;
};

// Left moves the pair from the spawn column 3 to 2; turning counter-clockwise takes the second
// piece from above the axis to its left (rotation 3); the hard drop lands both side by side on
// the bottom row 14, axis in column 2 and the second piece in column 1 (the rule option allows
// the hard drop, which locks the pair in the step it is pressed).
TEST_P(PadMatch, PersonMovesTurnsAndDropsThePair) {
  SetupVersus(2, 2);
  GetGumo2ModeSetting()->quickDrop = 1;
  match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicMode, nullptr);
  for (int f = 0; f < 2000; ++f) {
    Player::GumoPlayerBase* p = match->GetState() == 14 ? Person() : nullptr;
    if (p != nullptr && p->GetOperate() != nullptr && p->GetOperate()->IsActive()) break;
    Step();
  }
  Player::GumoPlayerBase* p = Person();
  ASSERT_NE(p, nullptr);
  auto* input = dynamic_cast<Input::PadInput*>(p->GetInput());
  ASSERT_NE(input, nullptr) << "the game mode's own pad input";
  EXPECT_EQ(input->GetDevice(), 0u);
  Operate::GumoOperateBase* op = p->GetOperate();
  ASSERT_TRUE(op->IsActive());
  ASSERT_EQ(op->GetColumn(), 3);
  ASSERT_EQ(op->GetRotation(), 0u);
  const Next::PairRecord pair = op->GetPairRecord();

  const Device& d = GetParam();
  Press(d.left);
  EXPECT_EQ(op->GetColumn(), 2);
  Press(d.rotateLeft);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(op->GetRotation(), 3u);
  const u32 locks = op->GetLockCount();
  Step(d.hardDrop);
  EXPECT_EQ(op->GetLockCount(), locks + 1);
  for (int i = 0; i < 30; ++i) Step();

  const Field::GumoFieldBase* field = p->GetField();
  EXPECT_EQ(field->GetCell(2, 14)->kind, pair.colour[0]);
  EXPECT_EQ(field->GetCell(1, 14)->kind, pair.colour[1]);
  for (int x = 3; x <= 6; ++x) EXPECT_EQ(field->GetCell(x, 14)->kind, 0u) << x;
  EXPECT_EQ(field->GetCell(2, 13)->kind, 0u);
}

// The hard drop shakes player 0's pad for 9 frames (motor 0 at level 1, motor 1 at 255) while the
// vibration option is on; with it off the pad stays still.
TEST_P(PadMatch, AHardDropShakesThePadWhileTheOptionIsOn) {
  const Device& d = GetParam();
  for (const bool on : {true, false}) {
    u32* options = GetGameSaveOptions();
    *options = on ? (*options | kOptionVibration) : (*options & ~kOptionVibration);
    SetupVersus(2, 2);
    GetGumo2ModeSetting()->quickDrop = 1;
    match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicMode, nullptr);
    for (int f = 0; f < 2000; ++f) {
      Player::GumoPlayerBase* p = match->GetState() == 14 ? Person() : nullptr;
      if (p != nullptr && p->GetOperate() != nullptr && p->GetOperate()->IsActive()) break;
      Step();
    }
    ASSERT_NE(Person(), nullptr);
    for (int i = 0; i < 20; ++i) Step();
    ASSERT_EQ(fake->motors[0][0], 0) << "still before the drop";
    Step(d.hardDrop);
    Step();
    EXPECT_EQ(fake->motors[0][0], on ? 257 : 0) << on;
    EXPECT_EQ(fake->motors[0][1], on ? 255 * 257 : 0) << on;
    for (int i = 0; i < 12; ++i) Step();
    EXPECT_EQ(fake->motors[0][1], 0) << "the shake ends after its frames";
    match.reset();
  }
}

// VibrateEx runs one motor of the person's pad at its level (speed level x 257) for its frames and
// leaves the other motor as it was; the CPU's pad stays still, and so does every pad with the
// option off. An attack that reaches the person damages the field without a rumble of its own.
TEST_P(PadMatch, VibrateExDrivesOneMotorAtItsLevel) {
  for (const bool on : {true, false}) {
    u32* options = GetGameSaveOptions();
    *options = on ? (*options | kOptionVibration) : (*options & ~kOptionVibration);
    SetupVersus(1, 2);
    fake->connected[1] = true;  // the CPU's pad: it must stay still
    match = std::make_unique<HeadlessMatch>(nullptr, services, &MakeClassicMode, nullptr);
    for (int f = 0; f < 2000 && match->GetState() != 14; ++f) Step();
    ASSERT_EQ(match->GetState(), 14u);
    Player::GumoPlayerBase* person = Person();
    auto* cpu = dynamic_cast<Player::GumoPlayerBase*>(match->GetMatchManager()->GetPlayer(1));
    ASSERT_NE(person, nullptr);
    ASSERT_NE(cpu, nullptr);
    ASSERT_TRUE(cpu->IsCpu());
    for (int i = 0; i < 20; ++i) Step();  // into play, as a match's shakes come
    ASSERT_EQ(fake->motors[0][0], 0) << "still before";
    person->VibrateEx(0, 20, 200);
    cpu->VibrateEx(0, 20, 90);
    Step();
    EXPECT_EQ(fake->motors[0][0], on ? 200 * 257 : 0) << on;
    EXPECT_EQ(fake->motors[0][1], 0);
    EXPECT_EQ(fake->motors[1][0], 0) << "the CPU's pad";
    person->VibrateEx(1, 5, 77);
    person->VibrateEx(2, 5, 50);  // no such motor
    Step();
    EXPECT_EQ(fake->motors[0][0], on ? 200 * 257 : 0) << on;
    EXPECT_EQ(fake->motors[0][1], on ? 77 * 257 : 0) << on;
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(fake->motors[0][1], 0) << "motor 1's five frames are over";
    EXPECT_EQ(fake->motors[0][0], on ? 200 * 257 : 0) << "motor 0 runs on";
    for (int i = 0; i < 14; ++i) Step();
    EXPECT_EQ(fake->motors[0][0], 0) << "motor 0's twenty frames are over";
    person->OnGarbageHit();
    Step();
    EXPECT_EQ(fake->motors[0][0], 0) << "a field damage does not rumble";
    EXPECT_EQ(fake->motors[0][1], 0);
    match.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PadMatch,
                         ::testing::Values(Device{"Pad", true, gumo::input::kPadDpadLeft, gumo::input::kPadA,
                                                  gumo::input::kPadDpadUp},
                                           Device{"Keys", false, 0xCB, 0x2C, 0x39}),
                         [](const ::testing::TestParamInfo<Device>& i) { return std::string(i.param.name); });

// The layout comes from the player's own record in local versus and five-to-eight-player games,
// else from bits 13-16 of the active user's option word.
using ControllerLayout = MatchFixture;

TEST_F(ControllerLayout, FollowsTheGameKind) {
  struct Case {
    u32 gameType, playKind;
    u8 recordLayout;
    u32 optionLayout;
    u32 expected;
  };
  const Case cases[] = {
      {1, 0, 0x85, 6, 5},  // the substitute mark is not part of the layout
      {4, 0, 0x03, 6, 3},
      {1, 1, 0x03, 6, 6},
      {0, 0, 0x03, 15, 15},
      {2, 0, 0x03, 0, 0},
  };
  for (const Case& c : cases) {
    GameSettingRecord g = *GetGameSetting();
    g.gameType = c.gameType;
    g.playKind = c.playKind;
    SetGameSetting(g);
    GetPlayerSetting(1)->layout = c.recordLayout;
    u32* options = GetGameSaveOptions();
    *options = (*options & ~(0xFu << 13)) | (c.optionLayout << 13);
    EXPECT_EQ(Input::GetControllerLayout(1), c.expected) << c.gameType << " " << c.playKind;
  }
}

}  // namespace
}  // namespace Gumo::Main::Testing
