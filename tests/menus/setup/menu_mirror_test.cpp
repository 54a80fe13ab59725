// The mirrored operation of the local multiplayer menu: the 8-byte record as its format table
// writes it, the owner's stream through a two-member lobby, the packing of equal records, records
// from others than the owner and out-of-range cursors, the wait before going back, and two
// screens of one lobby.
#include <gtest/gtest.h>

#include <vector>

#include "menus/setup/menu_mirror.h"
#include "tests/menus/setup/lobby_double.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace {

TEST(MirrorRecord, BytesFollowTheFormatTable) {
    MirrorRecord r;
    r.repeat = 3;
    r.second = true;
    r.cursor = 1;
    r.actions = MirrorRecord::kDecided | MirrorRecord::kHelp;
    r.words[1] = 0xBEEF;
    uint8_t bytes[8];
    r.Write(bytes);
    // kind 2 | repeat 3 << 4 | bit 7; cursor + 1; actions 0x0401 LE; 0; 0xBEEF LE.
    const uint8_t expected[8] = {0xB2, 0x02, 0x01, 0x04, 0x00, 0x00, 0xEF, 0xBE};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(expected, expected + 8));
    MirrorRecord back;
    ASSERT_TRUE(MirrorRecord::Read(bytes, &back));
    EXPECT_EQ(back.repeat, 3);
    EXPECT_TRUE(back.second);
    EXPECT_EQ(back.cursor, 1);
    EXPECT_EQ(back.actions, r.actions);
    EXPECT_EQ(back.words[1], 0xBEEF);
    const uint8_t other[8] = {0x05, 0x02, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(MirrorRecord::Read(other, &back));
}

class MirrorTest : public ::testing::Test {
protected:
    struct Taken {
        int32_t cursor;
        uint16_t actions;
        bool operator==(const Taken&) const = default;
    };
    // One frame of both members in the screens' order; the guest's record of the frame.
    Taken Frame(int32_t cursor, uint16_t actions) {
        owner.BeginFrame();
        guest.BeginFrame();
        const MirrorRecord r = guest.TakeRecord();
        owner.EndOwnerFrame(cursor, actions);
        lobby.Advance();
        return {r.cursor, r.actions};
    }
    void SetUp() override {
        owner.SetLink(&ownerLink);
        guest.SetLink(&guestLink);
    }

    Lobby lobby;
    LobbyLink ownerLink{&lobby, 0}, guestLink{&lobby, 1};
    MenuMirror owner{3}, guest{3};
};

// The guest replays the owner's cursor and actions one frame later, in order. The owner's first
// frame ends at the meeting (the guest comes to it after the owner asked), so that frame sends
// nothing: its entry is the meeting's.
TEST_F(MirrorTest, GuestReplaysTheOwnersFrames) {
    const struct {
        int32_t cursor;
        uint16_t actions;
    } frames[] = {{0, 0}, {1, 0}, {1, MirrorRecord::kDecided}, {1, 0}, {0, MirrorRecord::kHelp}, {0, 0}};
    std::vector<Taken> taken;
    for (const auto& f : frames) {
        taken.push_back(Frame(f.cursor, f.actions));
        if (taken.size() == 1) {
            EXPECT_FALSE(owner.IsSynchronised());
            EXPECT_EQ(lobby.shown[0][0], 0) << "the owner sent before the members met";
        }
    }
    const std::vector<Taken> expected = {
        {-1, 0}, {-1, 0}, {1, 0}, {1, MirrorRecord::kDecided}, {1, 0}, {0, MirrorRecord::kHelp},
    };
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(guest.DroppedRecords(), 0u);
}

// While the queue stands still the owner keeps its actions; once it flows they leave two records
// a frame, each standing for up to eight equal ones, and the guest has them all again.
TEST_F(MirrorTest, EqualRecordsTravelPacked) {
    Frame(1, 0);
    lobby.flowing = false;
    for (int i = 0; i < 10; ++i) Frame(1, MirrorRecord::kDecided);
    EXPECT_EQ(owner.Count(), 10u);
    lobby.flowing = true;
    owner.BeginFrame();
    owner.EndOwnerFrame(1, MirrorRecord::kDecided);  // the 11th: 8 + 3 leave in one entry
    EXPECT_EQ(lobby.local[0][0], 0xF2);  // kind 2, repeat 7, a second record follows
    EXPECT_EQ(lobby.local[0][8], 0x22);  // kind 2, repeat 2
    EXPECT_EQ(owner.Count(), 0u);
    lobby.Advance();
    guest.BeginFrame();
    EXPECT_EQ(guest.Count(), 11u);
}

// The guest reads the member that the lobby names as owner, never member 0 by default, and drops
// records of another kind or with a cursor the screen does not have.
TEST_F(MirrorTest, GuestReadsOnlyTheOwnersValidRecords) {
    lobby.owner = 1;
    MenuMirror memberZero{3};
    LobbyLink zeroLink{&lobby, 0}, oneLink{&lobby, 1};
    memberZero.SetLink(&zeroLink);
    MenuMirror ownerOne{3};
    ownerOne.SetLink(&oneLink);
    ownerOne.BeginFrame();
    memberZero.BeginFrame();  // both at the sync point

    MirrorRecord fake;
    fake.cursor = 1;
    fake.actions = MirrorRecord::kDecided;
    fake.Write(lobby.shown[0].data());  // member 0's own entry claims a decision
    MirrorRecord real;
    real.cursor = 2;
    real.Write(lobby.shown[1].data());
    memberZero.BeginFrame();
    ASSERT_EQ(memberZero.Count(), 1u);
    EXPECT_EQ(memberZero.TakeRecord().cursor, 2);

    MirrorRecord outOfRange;
    outOfRange.cursor = 9;
    outOfRange.Write(lobby.shown[1].data());
    memberZero.BeginFrame();
    EXPECT_EQ(memberZero.Count(), 0u);
    EXPECT_EQ(memberZero.DroppedRecords(), 1u);

    lobby.shown[1].fill(0);
    lobby.shown[1][0] = 0x05;  // another kind
    memberZero.BeginFrame();
    EXPECT_EQ(memberZero.Count(), 0u);
    EXPECT_EQ(memberZero.DroppedRecords(), 2u);

    lobby.shown[1][0] = MenuMirror::kSyncPoint;  // the sync point's frame: no records, nothing dropped
    memberZero.BeginFrame();
    EXPECT_EQ(memberZero.Count(), 0u);
    EXPECT_EQ(memberZero.DroppedRecords(), 2u);

    lobby.owner = -1;  // owner not known: nothing is read
    real.Write(lobby.shown[1].data());
    memberZero.BeginFrame();
    EXPECT_EQ(memberZero.Count(), 0u);
}

// Going back: the wait drops the owner's new actions until its ring is empty.
TEST_F(MirrorTest, WaitBeforeGoingBack) {
    Frame(0, 0);
    lobby.flowing = false;
    Frame(0, MirrorRecord::kDecided);
    ASSERT_EQ(owner.Count(), 1u);
    owner.RequestWait();
    owner.BeginFrame();
    EXPECT_TRUE(owner.IsWaiting());
    owner.EndOwnerFrame(1, MirrorRecord::kCancelled);  // dropped while waiting
    EXPECT_EQ(owner.Count(), 1u);
    lobby.flowing = true;
    owner.BeginFrame();
    owner.EndOwnerFrame(1, 0);
    EXPECT_FALSE(owner.IsWaiting());
    EXPECT_TRUE(owner.HasWaitEnded());
    lobby.Advance();
    guest.BeginFrame();
    ASSERT_GE(guest.Count(), 1u);
    EXPECT_EQ(guest.TakeRecord().actions, MirrorRecord::kDecided);
}

// ---- two local multiplayer screens in one lobby ----

class MirroredScreensTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        SetMenuMirrorLink(&ownerLink);
        owner = static_cast<CommonMenuTWTask*>(CreateLocalSelectScreen(nullptr, nullptr, nullptr));
        SetMenuMirrorLink(&guestLink);
        guest = static_cast<CommonMenuTWTask*>(CreateLocalSelectScreen(nullptr, nullptr, nullptr));
        SetMenuMirrorLink(nullptr);
        owner->SetInput(&in);
        guest->SetInput(&guestInput);
    }
    void LobbyFrame() {
        Frame();
        in.EndFrame();
        guestInput.EndFrame();
        lobby.Advance();
    }
    void LobbyFrames(int n) {
        for (int i = 0; i < n; ++i) LobbyFrame();
    }

    Lobby lobby;
    LobbyLink ownerLink{&lobby, 0}, guestLink{&lobby, 1};
    SetupInput guestInput;
    CommonMenuTWTask* owner = nullptr;
    CommonMenuTWTask* guest = nullptr;
};

// The guest follows the owner's cursor and decision, and its own buttons do nothing.
TEST_F(MirroredScreensTest, GuestFollowsTheOwner) {
    EXPECT_TRUE(ownerLink.held) << "the queue is held while the screen lives";
    LobbyFrames(60);
    ASSERT_TRUE(owner->IsIdle());
    guestInput.Press(kButtonRight);
    LobbyFrame();
    guestInput.Release(kButtonRight);
    LobbyFrames(10);
    EXPECT_EQ(guest->GetCursor(), 0) << "a guest's own input is not taken";
    in.Press(kButtonRight);
    LobbyFrame();
    in.Release(kButtonRight);
    LobbyFrames(10);
    EXPECT_EQ(owner->GetCursor(), 1);
    EXPECT_EQ(guest->GetCursor(), 1);
    in.Press(kButtonA);
    LobbyFrame();
    in.Release(kButtonA);
    LobbyFrame();
    EXPECT_TRUE(owner->IsLayerMotion("fever_panel", kMotionPress));
    EXPECT_TRUE(guest->IsLayerMotion("fever_panel", kMotionPress));
}

}  // namespace
}  // namespace gumo::menu::testing
