// The in-match handicap menu, in a match whose class offers it (no class of the game does): the
// person picks its level and the CPU's with the keyboard (hand-over, cancel back, wrap on a fresh
// press), the chosen levels reach the set-up records before the round is played; the boost
// button held at the decision marks the person for auto play; decide for all;
// the panels' fade; endless matches' every other level; records to and from a peer, with the
// peer's values checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/cpu/com.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/handicap_menu.h"
#include "src/game/view/match_root.h"
#include "src/game/view/menu_link.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/sprite.h"
#include "src/system/input/input.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

constexpr u8 kKeyUp = 0xC8, kKeyDown = 0xD0, kKeyReturn = 0x1C, kKeyEscape = 0x01, kKeyStart = 0x9C;

// Scene 15 of a match class that offers the handicap menu.
class HandicapRoot final : public cGumo2P {
 public:
  HandicapRoot() : cGumo2P(nullptr, false) {}
  bool CanOpenHandicapMenu() override {
    cGumo2P::CanOpenHandicapMenu();
    return true;
  }
};

// A peer's side of the link: records this machine sent, records and phases the test hands in.
struct PeerLink final : MatchMenuLink {
  bool IsActive() const override { return true; }
  bool HasNetPlay() const override { return true; }
  bool IsLocallyControlled(u32 player) const override { return player == 0; }
  bool SendHandicapChoice(u32 player, u32 record, u32) override {
    sent.push_back({player, record});
    return true;
  }
  bool SendHandicapDecision(u32, u8 phase) override {
    phases.push_back(phase);
    return true;
  }
  bool TakeHandicapChoice(u32 player, u32* record) override {
    if (player != 1 || incoming.empty()) return false;
    *record = incoming.front();
    incoming.erase(incoming.begin());
    return true;
  }
  u8 GetHandicapPhase(u32 player) const override { return player == 1 ? peerPhase : 0; }
  void ClearHandicapRings() override { cleared = true; }
  std::vector<std::pair<u32, u32>> sent;
  std::vector<u8> phases;
  std::vector<u32> incoming;
  u8 peerPhase = 0;
  bool cleared = false;
};

u32 Record(u8 state, u8 player, u8 phase, u8 marker = HandiMenu::kRecordMarker) {
  return marker | (u32{state} << 8) | (u32{player} << 16) | (u32{phase} << 24);
}

class HandicapMenuMatch : public MatchViewFixture {
 protected:
  void TearDown() override {
    SetMatchMenuLink(nullptr);
    MatchViewFixture::TearDown();
  }
  // players in all, the last `cpus` of them CPUs; every record starts on the normal level (the
  // menu's records hold the handicap 1-5, the level index + 1).
  void Start(u8 players, u8 cpus, u16 handicap = kNormalHandicap + 1) {
    SetupVersusMatch(1, players, cpus);
    for (u32 n = 0; n < players; ++n) {
      PlayerSettingRecord* r = GetPlayerSetting(n);
      r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | handicap);
      if (r->IsCpu()) r->strength = 0;
    }
    StartRoot();
  }
  void StartRoot() {
    root = new HandicapRoot();
    CreateFakeInput();
    ASSERT_TRUE(RunUntilState(Main::Base::kStateHandicap, 2000));
    menu = HandiMenu::Get();
    ASSERT_NE(menu, nullptr);
    for (int f = 0; f < 20 && !menu->IsActive(); ++f) RunFrame(false);
    ASSERT_TRUE(menu->IsActive());
  }
  // Frames until the selector waits (at most `frames`).
  bool UntilDecided(u32 player, int frames = 60) {
    for (int f = 0; f < frames; ++f) {
      if (menu->GetSelector(player)->IsDecided()) return true;
      RunFrame(false);
    }
    return false;
  }
  int Level(u32 player) const { return GetPlayerSetting(player)->HandicapLevel(); }

  HandiMenu* menu = nullptr;
};

TEST(HandicapMenuLayout, TextureRectangles) {
  const HandicapRect labels[5] = {{0, 0, 80, 40}, {82, 0, 80, 40}, {164, 0, 80, 40}, {0, 42, 80, 40}, {82, 42, 80, 40}};
  for (int k = 0; k < 5; ++k) {
    const HandicapRect r = HandicapLevelLabelRect(k);
    EXPECT_EQ(r.u, labels[k].u) << k;
    EXPECT_EQ(r.v, labels[k].v) << k;
  }
  struct MarkCase {
    int mark;
    float u, v;
  };
  for (const MarkCase& c : {MarkCase{5, 0, 84}, MarkCase{12, 154, 84}, MarkCase{13, 0, 106}, MarkCase{20, 154, 106},
                            MarkCase{21, 0, 128}, MarkCase{28, 154, 128}}) {
    EXPECT_EQ(HandicapPlayerMarkRect(c.mark).u, c.u) << c.mark;
    EXPECT_EQ(HandicapPlayerMarkRect(c.mark).v, c.v) << c.mark;
  }
  const float cursors[4][2] = {{176, 84}, {198, 84}, {176, 106}, {198, 106}};
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(HandicapCursorRect(p).u, cursors[p & 3][0]) << p;
    EXPECT_EQ(HandicapCursorRect(p).v, cursors[p & 3][1]) << p;
  }
}

// The person picks 4 for itself and 0 for the CPU: its decision hands control to the CPU's
// selector; B on the choosing CPU hands it back; up past the top wraps only on a fresh press.
// The levels reach the set-up records and the round is played after the panels have faded.
TEST_F(HandicapMenuMatch, PersonPicksItsLevelAndTheCpusLevel) {
  Start(2, 1);
  HandiSelector* person = menu->GetSelector(0);
  HandiSelector* cpu = menu->GetSelector(1);
  ASSERT_NE(person, nullptr);
  ASSERT_NE(cpu, nullptr);
  EXPECT_EQ(menu->GetDrawerCount(), 2u);
  EXPECT_EQ(menu->GetLevelCount(), 5u);
  ASSERT_NE(menu->GetPrompt(), nullptr) << "player 0 with a CPU gets the decide-for-all prompt";
  EXPECT_TRUE(menu->GetPrompt()->IsShown());
  EXPECT_EQ(person->GetLevel(), 2);
  EXPECT_TRUE(person->IsActive());
  EXPECT_FALSE(cpu->IsActive()) << "the CPU waits for the person";

  PressKey(kKeyDown);
  EXPECT_EQ(person->GetLevel(), 3);
  for (int f = 0; f < 12; ++f) RunFrame(false);
  EXPECT_TRUE(menu->GetDrawer(0)->IsLit(3));
  EXPECT_FLOAT_EQ(menu->GetDrawer(0)->GetAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(menu->GetDrawer(0)->GetScale(), 1.0f) << "the choosing player's panel is at full size";
  if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) {
    RunFrame(true);
    gumo::test::WritePng(std::string(dir) + "/handicap_menu.png", Capture());
  }
  // The match comes in from white after the loading screen; the panel is looked at as it shows
  // on a screen at its normal brightness.
  gumo::SetScreenBrightness(0, 0);
  RunFrame(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Crop(Capture(), 0, 0, 400, 260), "handicap_menu_panel"));

  PressKey(kKeyReturn);
  ASSERT_TRUE(UntilDecided(0));
  EXPECT_EQ(person->GetState(), HandiSelector::kWaiting);
  RunFrame(false);
  EXPECT_TRUE(cpu->IsActive()) << "the person's decision hands control to the CPU's selector";
  EXPECT_EQ(cpu->GetState(), HandiSelector::kChoosing);

  // B on the choosing CPU: back to the person, which picks again.
  PressKey(kKeyEscape);
  EXPECT_FALSE(cpu->IsActive());
  EXPECT_FALSE(person->IsDecided());
  EXPECT_TRUE(person->IsActive());
  PressKey(kKeyDown);
  EXPECT_EQ(person->GetLevel(), 4);
  PressKey(kKeyReturn);
  ASSERT_TRUE(UntilDecided(0));
  RunFrame(false);
  ASSERT_TRUE(cpu->IsActive());

  // The CPU: 2 -> 1 -> 0, a fresh press of up wraps to 4; down held: a fresh press wraps to 0,
  // the repeats climb to 4 and stay there; a fresh press wraps again.
  PressKey(kKeyUp);
  PressKey(kKeyUp);
  EXPECT_EQ(cpu->GetLevel(), 0);
  PressKey(kKeyUp);
  EXPECT_EQ(cpu->GetLevel(), 4);
  CreateFakeInput()->keys[kKeyDown] = 0x80;
  RunFrame(false);
  EXPECT_EQ(cpu->GetLevel(), 0);
  for (int f = 0; f < 60; ++f) RunFrame(false);
  CreateFakeInput()->keys[kKeyDown] = 0;
  RunFrame(false);
  EXPECT_EQ(cpu->GetLevel(), 4) << "the repeats stopped at the last level";
  PressKey(kKeyDown);
  EXPECT_EQ(cpu->GetLevel(), 0);
  PressKey(kKeyReturn);
  ASSERT_TRUE(UntilDecided(1));
  EXPECT_FALSE(menu->GetPrompt()->IsShown());

  // Finished, applied, faded: the round goes on with the chosen levels.
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePanels, 600));
  EXPECT_EQ(Level(0), 5);
  EXPECT_EQ(Level(1), 1);
  EXPECT_EQ(HandiMenu::Get(), nullptr) << "the menu goes once its panels have faded";
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Deciding with the boost button (left shoulder, 0x200) held marks the person for auto play in
// its set-up record, and the round set-up hands the person to the CPU; deciding again without
// the button takes the mark back.
TEST_F(HandicapMenuMatch, BoostHeldAtTheDecisionHandsThePersonToTheCpu) {
  const struct {
    bool boost;
    bool cpu;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boost ? "boost held" : "no boost");
    Start(2, 1);
    HandiSelector* person = menu->GetSelector(0);
    auto* input = CreateFakeInput();
    // Decided once with the button and taken back, then decided as the case says.
    input->pads[0].buttons = gumo::input::kPadLeftShoulder;
    // (until the input has found the pad)
    for (int f = 0; f < 300 && (gumo::GetHeldButtons(0) & 0x200) == 0; ++f) RunFrame(false);
    PressKey(kKeyReturn);
    ASSERT_TRUE(UntilDecided(0));
    EXPECT_TRUE(person->GetBoost());
    EXPECT_NE(GetPlayerSetting(0)->strength & 2, 0) << "auto play marked";
    input->pads[0].buttons = 0;
    RunFrame(false);
    PressKey(kKeyEscape);
    ASSERT_FALSE(person->IsDecided());
    if (c.boost) input->pads[0].buttons = gumo::input::kPadLeftShoulder;
    PressKey(kKeyReturn);
    ASSERT_TRUE(UntilDecided(0));
    input->pads[0].buttons = 0;
    EXPECT_EQ(GetPlayerSetting(0)->strength & 2, c.boost ? 2 : 0);
    EXPECT_EQ(GetPlayerSetting(1)->strength & 2, 0) << "the CPU's record is left alone";
    RunFrame(false);
    PressKey(kKeyReturn);
    ASSERT_TRUE(UntilDecided(1));
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 2000));
    auto* p0 = dynamic_cast<Player::GumoPlayerBase*>(root->GetMatchManager()->GetPlayer(0));
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(p0->IsCpu(), c.cpu);
    EXPECT_EQ(dynamic_cast<Operate::Com*>(p0->GetOperate()) != nullptr, c.cpu);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    root->Kill();
    RunFrame(false);
  }
}

// Start on the decide-for-all prompt decides the person and the CPU at their levels.
TEST_F(HandicapMenuMatch, DecideForAll) {
  Start(2, 1);
  PressKey(kKeyUp);
  EXPECT_EQ(menu->GetSelector(0)->GetLevel(), 1);
  PressKey(kKeyStart);
  for (u32 n = 0; n < 2; ++n) EXPECT_TRUE(menu->GetSelector(n)->IsDecided()) << n;
  EXPECT_FALSE(menu->GetPrompt()->IsShown());
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePanels, 600));
  EXPECT_EQ(Level(0), 2);
  EXPECT_EQ(Level(1), kNormalHandicap + 1);
}

// A record with no handicap chosen (0) starts its selector on the middle level; a record's
// handicap 1-5 starts it on that level's index.
TEST_F(HandicapMenuMatch, SelectorsStartOnTheRecordsHandicap) {
  const int cases[][2] = {{0, 2}, {1, 0}, {4, 3}, {5, 4}};
  for (const auto& c : cases) {
    Start(2, 1, static_cast<u16>(c[0]));
    for (u32 n = 0; n < 2; ++n) EXPECT_EQ(menu->GetSelector(n)->GetLevel(), c[1]) << "handicap " << c[0];
    root->Kill();
    root = nullptr;
    RunFrame(false);
  }
}

// Online against a person: this machine's records go out (level changes, the decision), the
// peer's records move the remote selector; records with a wrong marker, player or phase are
// dropped, a level above 4 is clamped; the menu finishes only when the peer reached phase 2.
TEST_F(HandicapMenuMatch, RecordsWithAPeer) {
  PeerLink link;
  SetMatchMenuLink(&link);
  Start(2, 0);
  HandiSelector* remote = menu->GetSelector(1);
  EXPECT_EQ(menu->GetPrompt(), nullptr) << "no CPU, no prompt";
  link.incoming = {Record(3, 1, 0, 21), Record(3, 0, 0), Record(3, 1, 7), Record(1, 1, 0)};
  for (int f = 0; f < 4; ++f) RunFrame(false);
  EXPECT_EQ(remote->GetLevel(), 1) << "only the well-formed record moved the remote selector";
  problems.clear();  // the three drops were logged
  link.incoming = {Record(7 | HandiMenu::kDecided | HandiMenu::kReliable, 1, 1)};
  RunFrame(false);
  EXPECT_EQ(remote->GetLevel(), 4) << "level 7 clamped to 4";
  ASSERT_TRUE(UntilDecided(1));
  problems.clear();

  PressKey(kKeyDown);
  PressKey(kKeyReturn);
  ASSERT_TRUE(UntilDecided(0));
  for (int f = 0; f < 10; ++f) RunFrame(false);
  ASSERT_GE(link.sent.size(), 2u);
  EXPECT_EQ(link.sent.front(), (std::pair<u32, u32>{0, Record(3, 0, 1)}));
  EXPECT_EQ(link.sent.back(), (std::pair<u32, u32>{0, Record(3 | HandiMenu::kDecided | HandiMenu::kReliable, 0, 1)}));
  EXPECT_FALSE(menu->IsFinished()) << "the peer has not reached phase 2";
  EXPECT_EQ(root->GetState(), Main::Base::kStateHandicap);
  link.peerPhase = 2;
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePanels, 600));
  EXPECT_TRUE(link.cleared);
  EXPECT_EQ(Level(0), 4);
  EXPECT_EQ(Level(1), 5);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Endless: one panel, the levels 0, 2 and 4 only; the endless opponent picks nothing.
TEST_F(HandicapMenuMatch, EndlessOffersEveryOtherLevel) {
  SetupEndlessMatch(1);
  PlayerSettingRecord* r = GetPlayerSetting(0);
  r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | (kNormalHandicap + 1));
  StartRoot();
  EXPECT_EQ(menu->GetLevelCount(), 3u);
  EXPECT_EQ(menu->GetDrawerCount(), 1u);
  EXPECT_EQ(menu->GetSelector(1), nullptr);
  EXPECT_EQ(menu->GetPrompt(), nullptr);
  HandiSelector* person = menu->GetSelector(0);
  const int walk[][2] = {{kKeyDown, 4}, {kKeyDown, 0}, {kKeyUp, 4}, {kKeyUp, 2}, {kKeyUp, 0}};
  for (const auto& step : walk) {
    PressKey(static_cast<u8>(step[0]));
    EXPECT_EQ(person->GetLevel(), step[1]);
  }
  PressKey(kKeyReturn);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePanels, 600));
  EXPECT_EQ(Level(0), 1);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing
