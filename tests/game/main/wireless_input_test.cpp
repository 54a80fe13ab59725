// Online matches without net play: the game mode gives every person an input carried in the
// lobby's per-frame message queue, and a remote person's actions and confirmed frame come from
// its member's entries.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/pad_input.h"
#include "src/game/rules/player/player.h"

namespace Gumo {
namespace {

// One entry per member and frame; the exchange runs.
struct FakeQueue : Input::MatchingQueue {
  u32 frame = 10;
  std::map<std::pair<int, u32>, std::array<u8, 64>> entries;
  u32 CurrentEntryFrame() const override { return frame; }
  bool IsExchangeActive() const override { return true; }
  bool IsReady(int) const override { return true; }
  u8* GetLocalEntry(u32 f) override { return Entry(0, f); }
  u8* GetMemberEntry(int member, u32 f) override {
    auto it = entries.find({member, f});
    return it != entries.end() ? it->second.data() : nullptr;
  }
  u8* Entry(int member, u32 f) { return entries[{member, f}].data(); }
};

class WirelessInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetGumo2ModeSetting();
  }
  void TearDown() override { Input::SetWirelessQueue(nullptr); }
  void Make(u32 playKind) {
    SetupOnlineMatch(playKind, 3, 0);
    GetPlayerSetting(2)->flags = static_cast<u16>(3 << kFlagCpuShift);
    manager.reset();
    mode.reset();
    manager = std::make_unique<Manager>(1, 3);
    mode = std::make_unique<GameMode::Gumo2Mode>();
    manager->SetGameMode(mode.get());
    manager->ResetMatch();
    manager->ResetRound();
  }
  Player::GumoPlayerBase* P(int n) { return dynamic_cast<Player::GumoPlayerBase*>(manager->GetPlayer(n)); }
  const Input::WirelessInput* Wireless(int n) {
    P(n)->SetInputEnabled(true);
    return dynamic_cast<const Input::WirelessInput*>(P(n)->GetInput());
  }
  FakeQueue queue;
  std::unique_ptr<Manager> manager;
  std::unique_ptr<GameMode::Gumo2Mode> mode;
};

TEST_F(WirelessInputTest, PersonsGetTheQueueInputOnlyWhileAQueueIsInstalled) {
  Make(kPlayRoom);
  EXPECT_EQ(Wireless(0), nullptr) << "no queue: the pads";
  Input::SetWirelessQueue(&queue);
  Make(kPlayRoom);
  ASSERT_NE(Wireless(0), nullptr);
  ASSERT_NE(Wireless(1), nullptr);
  EXPECT_TRUE(Wireless(0)->wireless().IsLocal());
  EXPECT_FALSE(Wireless(1)->wireless().IsLocal());
  EXPECT_EQ(Wireless(2), nullptr) << "a CPU plays on every machine alike";
  Make(kPlayReplay);
  EXPECT_EQ(Wireless(1), nullptr) << "a replay plays back its recorded input";
}

TEST_F(WirelessInputTest, ARemotePersonsInputAndConfirmedFrameComeFromItsEntries) {
  Input::SetWirelessQueue(&queue);
  Make(kPlayRoom);
  Player::GumoPlayerBase* remote = P(1);
  // The exchange runs: the three frames of delay are held as empty input first.
  EXPECT_EQ(Wireless(1)->wireless().RingCount(), 3u);
  // Member 1's entry of frame 10: two input bytes, sent at its player's frame 57.
  u8* e = queue.Entry(1, 10);
  e[0] = Input::kEntryKindInput;
  e[1] = 2 << 2;
  e[2] = 0x11;
  e[3] = 0x12;
  const u32 sentAt = 57;
  std::memcpy(e + 8, &sentAt, 4);
  remote->ReceiveRemoteInput();
  EXPECT_EQ(remote->GetInputFrame(), 57u);
  EXPECT_TRUE(remote->HasRemoteInput());
  EXPECT_TRUE(remote->HasPendingInput());
  EXPECT_EQ(Wireless(1)->wireless().RingCount(), 5u);
  EXPECT_EQ(e[0], 0) << "the entry's bytes are taken once";
  // The local person never waits for input from elsewhere.
  EXPECT_FALSE(P(0)->HasPendingInput());
  // The windows of the step permissions now see the remote person's confirmed frame.
  manager->SetQueueStepLink(nullptr);
  EXPECT_FALSE(manager->IsBehindConfirmedFrame(1));
  EXPECT_TRUE(manager->IsBehindConfirmedFrame(0));
}

}  // namespace
}  // namespace Gumo
