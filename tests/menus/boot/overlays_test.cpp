// The overlays and the system dialog over the generated asset folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "menus/boot/overlays.h"
#include "menus/frame/notice.h"
#include "src/system/core/subthread.h"
#include "menus/boot/player_icons.h"
#include "menus/boot/system_dialog.h"
#include "menus/frame/popup.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/save/save_io.h"
#include "tests/menus/boot/boot_fixture.h"

namespace gumo::boot::testing {
namespace {

using Overlays = BootFixture;

// ---- save icon ----

class SaveIconTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        // mkdtemp writes the unique name over the X's in place, so the template has to be a
        // writable array and not a pointer to a literal. dir_ copies the finished path, which
        // outlives this local.
        char tmpl[] = "/tmp/gumo_icon_XXXXXX";
        dir_ = mkdtemp(tmpl);
        save::SetSaveFolder(dir_);
        const uint8_t zero = 0;
        // The probe file is made before the icon exists, and the first test then expects five
        // frames without a show. Only Write, called later, is meant to bring the icon up.
        ASSERT_TRUE(save::SaveFileCreate("probe.bin", &zero, 1));
        CreateSaveIcon();
    }
    void TearDown() override {
        // The icon goes first, while the task system is still running; BootFixture::TearDown ends
        // that system. One test has already released the icon in its body, so this second release
        // must be harmless.
        ReleaseSaveIcon();
        std::filesystem::remove_all(dir_);
        BootFixture::TearDown();
    }
    // Overwrites the single byte of the probe file, which is the event the icon reacts to. The
    // ASSERT leaves only this helper when it fails; the calling test runs on and fails at its own
    // checks.
    void Write() {
        const uint8_t one = 1;
        ASSERT_TRUE(save::SaveFileWriteCopyAt("probe.bin", 0, &one, 1));
    }
    std::string dir_;
};

TEST_F(SaveIconTest, ShowsAtLeastSixtyFramesAndAbsorbsWritesMadeWhileShown) {
    Frames(5);
    EXPECT_FALSE(SaveIconBase::IsShown()) << "nothing written yet";
    Write();
    Frame();
    ASSERT_TRUE(SaveIconBase::IsShown());
    int shown = 1;
    // shown already counts the frame of the appearance, so it ends as the number of frames up to
    // and including the one that hid the icon. The limit of 200 turns an icon that never hides
    // into a failed comparison instead of an endless loop.
    for (; shown < 200 && SaveIconBase::IsShown(); ++shown) {
        if (shown == 30) Write();  // absorbed: taken with the counter when the icon hides
        Frame();
    }
    // Shown in the frame it appeared, then 60 counted frames, hidden in the next update.
    EXPECT_EQ(shown, 1 + 60 + 1);
    Frames(10);
    EXPECT_FALSE(SaveIconBase::IsShown()) << "the write during the show does not bring it back";
    // 60 * 1280 = 76800, which wraps to 76800 - 65536 = 11264. The value also shows that the
    // hiding update and the ten hidden frames after it do not turn the icon.
    EXPECT_EQ(GetSaveIcon()->GetAngle(), static_cast<uint16_t>(60 * 1280)) << "1280 a frame, u16";
    Write();
    Frame();
    EXPECT_TRUE(SaveIconBase::IsShown()) << "a write after it hid shows it again";
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// ---- notice ----

// The start-up's resident piece texture: built with its file data dropped, and the match scene's
// archive read whole, which the archive cache keeps once it is closed.
TEST_F(Overlays, ResidentPieceTextureReadsTheSceneArchiveWhole) {
    LoadResidentGumoTexture();
    const ResTex* texture = GetResidentGumoTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(texture->Width(), 0);
    EXPECT_EQ(texture->GetDataSize(), 0u);
    // Opening the archive again gives a handle through which its cache slot can be looked at. The
    // handle adds a reference of its own, so it is released once the slot has been checked.
    const uint32_t archive = file::ArchiveOpen("gumo/gumo2P/gumo2P.narc", 0, false);
    file::ArchiveSlotInfo slot;
    ASSERT_TRUE(file::GetArchiveSlot(archive, &slot));
    EXPECT_TRUE(slot.whole);
    EXPECT_EQ(slot.references, 1u);  // only this open: the start-up's was closed
    file::ArchiveRelease(archive);
    ReleaseResidentGumoTexture();
    EXPECT_EQ(GetResidentGumoTexture(), nullptr);
}

TEST_F(Overlays, NoticeSlidesInHoldsOneHundredEightyFramesAndSlidesOut) {
    CreateTrickDisp();
    TrickDisp* notice = GetTrickDisp();
    ASSERT_NE(notice, nullptr);
    notice->Show(5);
    int in = 0;
    while (notice->GetState() == TrickDisp::kStateIn && in < 100) {
        Frame();
        ++in;
    }
    ASSERT_EQ(notice->GetState(), TrickDisp::kStateShowing);
    EXPECT_EQ(notice->GetMessageId(), 5u);
    Frames(100);
    // 100 of the 180 frames have passed here. The new message must start the count afresh: if the
    // old count went on, the loop below would see about 80 frames instead of 180.
    notice->Show(7);  // restarts from "in" with the new message
    EXPECT_EQ(notice->GetState(), TrickDisp::kStateIn);
    while (notice->GetState() == TrickDisp::kStateIn) Frame();
    int showing = 0;
    while (notice->GetState() == TrickDisp::kStateShowing && showing < 400) {
        Frame();
        ++showing;
    }
    // The frame that leaves the showing state is counted too, so the 180th frame is the one that
    // starts the slide out.
    EXPECT_EQ(showing, 180);
    while (notice->GetState() == TrickDisp::kStateOut) Frame();
    EXPECT_EQ(notice->GetState(), TrickDisp::kStateIdle);
    EXPECT_EQ(notice->GetMessageId(), TrickDisp::kNone);
    ReleaseTrickDisp();
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Overlays, TheMenusNoticeReachesTheOverlayWhileItExists) {
    EXPECT_FALSE(menu::ShowNotice(7)) << "no overlay yet";
    CreateTrickDisp();
    // The result tells whether an overlay took the message. The state and the message id change
    // within the call, so no frame is needed before they are checked.
    ASSERT_TRUE(menu::ShowNotice(7));
    EXPECT_EQ(GetTrickDisp()->GetState(), TrickDisp::kStateIn);
    EXPECT_EQ(GetTrickDisp()->GetMessageId(), 7u);
    ReleaseTrickDisp();
    EXPECT_FALSE(menu::ShowNotice(7)) << "the released overlay is no longer asked";
}

// While they exist, the save icon starts and takes part in the sub thread's frames of a blocking
// load and the notice takes part in them; released, neither does.
TEST_F(SaveIconTest, SaveIconAndNoticeRegisterTheirSubThreadDisplays) {
    CreateTrickDisp();
    EXPECT_FALSE(IsSubThreadDisplayShown(SubThreadDisplaySlot::kSaveIcon));
    Write();
    Frame();
    ASSERT_TRUE(SaveIconBase::IsShown());
    EXPECT_TRUE(IsSubThreadDisplayShown(SubThreadDisplaySlot::kSaveIcon));
    EXPECT_TRUE(IsSubThreadDisplayShowing()) << "the save icon starts the sub thread's drawing";
    EXPECT_FALSE(IsSubThreadDisplayShown(SubThreadDisplaySlot::kTrick)) << "the notice never starts it";
    // Only one frame of the show has passed, so the icon would still be up for many frames. That
    // the display stops below is therefore due to the release and not to the end of the show.
    ReleaseSaveIcon();
    ReleaseTrickDisp();
    Frame();
    EXPECT_FALSE(IsSubThreadDisplayShowing());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// ---- connecting icon ----

TEST_F(Overlays, ConnectingIconHidesOnceItsOutMotionHasEnded) {
    EXPECT_TRUE(TNetworkConnectingIcon::IsHidden()) << "no icon yet";
    CreateConnectingIcon();
    TNetworkConnectingIcon* icon = GetConnectingIcon();
    ASSERT_NE(icon, nullptr);
    TNetworkConnectingIcon::Show();
    Frames(3);
    // Three frames are too few for the opening motion to end, so this checks that a hide cuts the
    // opening short and goes straight to closing.
    TNetworkConnectingIcon::Hide();  // while still opening
    EXPECT_EQ(icon->GetState(), TNetworkConnectingIcon::kStateClosing);
    TNetworkConnectingIcon::Hide();  // nothing more
    EXPECT_EQ(icon->GetState(), TNetworkConnectingIcon::kStateClosing);
    Frames(30);
    EXPECT_TRUE(TNetworkConnectingIcon::IsHidden());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// ---- system dialog ----

// Buttons of four players.
class PlayersInput : public KeyedInput {
public:
    // A press lasts one frame: the test sets a player's mask, the next Step lets the dialog read
    // it, and EndFrame clears all four.
    uint32_t pressed[4] = {};
    // One matching bit is enough, and a player number outside 0 to 3 reads as not pressed.
    bool IsTriggered(int p, uint32_t m) override { return p >= 0 && p < 4 && (pressed[p] & m) != 0; }
    void EndFrame() {
        KeyedInput::EndFrame();
        for (uint32_t& b : pressed) b = 0;
    }
};

class Dialog : public BootFixture {
protected:
    SystemDialog* Make(uint32_t style, uint32_t buttons) {
        owner = new TaskBase(0, nullptr);
        // The dialog reads players and not the fixture's own input, so each test can say which
        // player pressed what.
        auto* d = new SystemDialog(owner, style, "vosk/text/error/errorJapanese.narc", "vosk/text/error/errorJapanese.mtx");
        d->SetInput(&players);
        d->Setup(0, 1, buttons);
        return d;
    }
    // Frame ends only the fixture's own input. Without the second call a press would stay down and
    // be read again in each later frame.
    void Step() {
        Frame();
        players.EndFrame();
    }
    void UntilState(SystemDialog* d, uint32_t state) {
        // The state is checked before each step. A press set just before the call is thus seen by
        // the first step alone, and is left waiting if the state was already reached.
        for (int i = 0; i < 100 && d->GetState() != state; ++i) Step();
        ASSERT_EQ(d->GetState(), state);
    }
    PlayersInput players;
    TaskBase* owner = nullptr;
};

TEST_F(Dialog, StyleZeroTurnsTwoButtonsIntoOne) {
    SystemDialog* d = Make(0, 2);
    EXPECT_EQ(d->GetButtons(), 1u);
    EXPECT_EQ(d->GetCursor(), SystemDialog::kCursorSingle);
    d->Open();
    UntilState(d, SystemDialog::kStateChoice);
    // The single button (the last of the three button layers) stays at the end of its "in".
    const TideWalk::Layer* single = d->GetScenePlayer()->GetScene()->Layers().back().get();
    ASSERT_STREQ(single->GetName().c_str(), "ok_button");
    ASSERT_NE(single->GetCurrentAnimationName(), nullptr);
    EXPECT_STREQ(single->GetCurrentAnimationName(), "in");
    players.pressed[0] = menu::kButtonA;
    UntilState(d, SystemDialog::kStateClosed);
    EXPECT_EQ(d->GetCursor(), SystemDialog::kCursorSingle);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Dialog, YesNoOpensOnNoAndOnlyThePlayersOfTheMaskAnswer) {
    SystemDialog* d = Make(1, 2);
    EXPECT_EQ(d->GetCursor(), SystemDialog::kCursorNo);
    d->SetAllPlayersInput(true);
    // The order matters: all players are let in first, then player 1 is taken out, so 0xF without
    // bit 1 leaves 0xD. The other way round player 1 would be let in again.
    d->SetPlayerInput(1, false);
    EXPECT_EQ(d->GetInputMask() & 0xF, 0xDu) << "players 0, 2 and 3";
    d->Open();
    UntilState(d, SystemDialog::kStateChoice);
    players.pressed[1] = menu::kButtonLeft | menu::kButtonA;  // player 1 is not asked
    Step();
    players.pressed[0] = menu::kButtonB;  // B does nothing
    Step();
    EXPECT_EQ(d->GetState(), SystemDialog::kStateChoice);
    EXPECT_EQ(d->GetCursor(), SystemDialog::kCursorNo);
    // The players of the mask share one cursor: player 2 moves it to yes and player 3 then
    // confirms that choice with Start.
    players.pressed[2] = menu::kButtonRight;
    Step();
    EXPECT_EQ(d->GetCursor(), SystemDialog::kCursorYes);
    players.pressed[3] = menu::kButtonStart;
    Step();
    EXPECT_EQ(d->GetState(), SystemDialog::kStatePress);
    UntilState(d, SystemDialog::kStateClosed);
    EXPECT_EQ(d->GetCursor(), SystemDialog::kCursorYes);
    // Reaching the closed state does not hide the dialog yet; the update after it does.
    Step();
    EXPECT_FALSE(d->IsShown()) << "the closed state hides it";
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// ---- player icons ----

TEST_F(Overlays, PlayerIconMembersAndTexturesByKind) {
    struct Case {
        int kind, index, member;
    };
    // The members lie in three runs: backgrounds 0 to 29, pictures 30 to 185, frames 186 to 215.
    // The ends are tested because an unchecked index would slip into the next run: picture 156
    // would give 30 + 156 = 186, the first frame.
    const Case cases[] = {{kIconPicture, 0, 30},    {kIconPicture, 155, 185}, {kIconPicture, 156, -1},
                          {kIconFrame, 0, 186},     {kIconFrame, 29, 215},    {kIconFrame, 30, -1},
                          {kIconBackground, 0, 0},  {kIconBackground, 29, 29}, {kIconBackground, -1, -1},
                          {3, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(PlayerIconMember(c.kind, c.index), c.member) << c.kind << "/" << c.index;

    auto* icons = new PlayerIconResource(nullptr);
    const Gumo::Skin::PlayerIcon list[1] = {{156, 3, 4}};  // picture out of range
    // Bit n of the mask asks for size n, the same number GetTexture takes as its second argument.
    // The bad picture must neither keep the background and the frame from loading nor log a
    // problem.
    icons->RequestIcons(list, 1, 1u << 2);                 // size S only
    // Loading needs the file requests polled as well as frames, and the fixture's Frame does not
    // poll them. The short sleep gives the reads real time, and the limit of 5000 rounds ends a
    // load that never finishes.
    for (int i = 0; i < 5000 && icons->IsLoading(); ++i) {
        file::FileRequestPoll();
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(icons->IsLoading());
    EXPECT_EQ(icons->GetTexture(kIconPicture, 2, 156), nullptr);
    EXPECT_NE(icons->GetTexture(kIconBackground, 2, 3), nullptr);
    EXPECT_NE(icons->GetTexture(kIconFrame, 2, 4), nullptr);
    EXPECT_EQ(icons->GetTexture(kIconFrame, 1, 4), nullptr) << "size M was not asked for";
    EXPECT_EQ(icons->GetTexture(3, 2, 0), nullptr);
    icons->Kill();
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace gumo::boot::testing
