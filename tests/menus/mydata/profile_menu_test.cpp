// The player profile in the menu sequence over a real save file: tabs wrap; a changed row saved
// through the OK row reaches the records and data.bin (bytes at offsets worked out by hand: the
// game block at 0, the network block at 2048, the additional one at 8752) and the focus returns to
// the tab bar; the discard popup drops changes; OK without changes says so and keeps the rows;
// a fresh press wraps while a held one stops at the end; the decoration defaults are written once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "menus/mydata/profile_menu.h"
#include "menus/mydata/profile_values.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "tests/menus/mydata/mydata_fixture.h"
#include "tests/system/file/background_reads.h"

namespace gumo::menu::testing {
namespace {

using namespace gumo::menu::mydata;

constexpr size_t kNetworkAt = 2048;
constexpr size_t kAdditionalAt = 8752;

class ProfileMenuTest : public MydataFixture {
protected:
    void SetUp() override {
        MydataFixture::SetUp();
        // Fresh records of the active user (the store keeps them across tests).
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        Gumo::ResetAdditionalSaveRecord(Gumo::GetAdditionalSaveRecord());
        Gumo::GetGameProgressFlags()[13] |= 1;  // the main menu's first-visit notice has been seen
        char tmpl[] = "/tmp/gumo_profile_XXXXXX";
        dir_ = mkdtemp(tmpl);
        save::SetSaveFolder(dir_);
        save::SetSaveFileError(0);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(77));
        save::LoadSaveFile();
        save::InitSaveData(save::kSaveFileSize);
        ASSERT_TRUE(save::CreateSaveFile(Gumo::GetGameSaveRecord(), Gumo::GetNetworkSaveRecord(),
                                         Gumo::GetSystemStateSaveRecord(), Gumo::GetAdditionalSaveRecord()));
        ASSERT_TRUE(save::LoadSaveFile());
    }
    void TearDown() override {
        MydataFixture::TearDown();
        RegisterMenuScreen(kScreenMydataPlayer, nullptr);
        save::ResetSaveAccounts();
        save::DestroyExtSaveDataUtility();
        std::filesystem::remove_all(dir_);
    }
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(dir_ + "/" + save::kSaveFileName, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static uint32_t U32(const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static ProfileMenu* Menu() { return dynamic_cast<ProfileMenu*>(Screen()); }
    bool EnterProfile() {
        if (!EnterMydata()) return false;
        return DecideInto(kScreenMydataPlayer) && Menu() != nullptr;
    }
    bool Idle() {
        return StepUntil([] { return Menu() != nullptr && Menu()->IsIdle() && !Menu()->popupOpen && Menu()->PendingPopup() == kProfilePopupNone; });
    }
    void PressIdle(uint32_t button) {
        Press(button);
        Steps(2);
        ASSERT_TRUE(Idle());
    }
    // Waits for a popup of the kind to take input.
    bool PopupOf(uint32_t kind) {
        return StepUntil([&] { return Menu()->popupOpen && Menu()->GetPopup()->Kind() == kind && Menu()->IsIdle(); });
    }
    std::string dir_;
};

TEST_F(ProfileMenuTest, TabsWrapBothWays) {
    ASSERT_TRUE(EnterProfile());
    EXPECT_EQ(Menu()->Tab(), 0u);
    PressIdle(kButtonLeft);
    EXPECT_EQ(Menu()->Tab(), 2u);
    PressIdle(kButtonRight);
    EXPECT_EQ(Menu()->Tab(), 0u);
}

TEST_F(ProfileMenuTest, SavedCharacterRowsReachTheSaveFile) {
    ASSERT_TRUE(EnterProfile());
    PressIdle(kButtonRight);  // character tab
    PressIdle(kButtonA);      // rows
    PressIdle(kButtonRight);  // character 0 -> 1
    PressIdle(kButtonDown);
    PressIdle(kButtonRight);  // hometown: none -> the first of the language's order
    const int id = HometownPictureToId(StepHometown(0, true, file::GetLanguageGroup(), true, nullptr));
    ASSERT_NE(id, 0);
    PressIdle(kButtonDown);   // league rule 5 (both) -> wraps to 3 (classic)
    PressIdle(kButtonRight);
    EXPECT_TRUE(Menu()->dirty);
    PressIdle(kButtonDown);   // OK row
    Press(kButtonA);
    ASSERT_TRUE(PopupOf(kProfilePopupSaved));
    PressIdle(kButtonA);
    EXPECT_TRUE(StepUntil([] { return Menu()->tabBarFocus; }));
    const uint32_t word = U32(Gumo::GetGameSaveRecord() + 72);
    EXPECT_EQ(word & 0xFF, 1u);
    EXPECT_EQ(word >> 19 & 3, 1u);
    const std::vector<uint8_t> file = FileBytes();
    ASSERT_GT(file.size(), kAdditionalAt);
    EXPECT_EQ(U32(&file[72]), word);
    EXPECT_NE(word & kOptionHometownSet, 0u);
    // The league record's hometown: byte 13 for ids 1-47, else byte 15.
    EXPECT_EQ(file[kNetworkAt + 1512 + (id <= 47 ? 13 : 15)], id);
    // Reopening reads the same rows.
    ProfileTab* tab = Menu()->GetTab(1);
    EXPECT_EQ(tab->Value(0), 25);
    EXPECT_EQ(tab->Value(2), 3);
}

TEST_F(ProfileMenuTest, DiscardDropsTheChangesAndOkWithoutChangesStays) {
    ASSERT_TRUE(EnterProfile());
    const uint8_t frame = Gumo::GetGameSaveRecord()[77];
    PressIdle(kButtonA);
    PressIdle(kButtonRight);  // frame + 1
    EXPECT_EQ(Menu()->GetTab(0)->Value(0), frame + 1);
    Press(kButtonB);
    ASSERT_TRUE(PopupOf(kProfilePopupDiscard));
    // No (the default) on the left, Yes on the right, as in the options menu's popups.
    {
        const TideWalkLayerHandle no = Menu()->GetPopup()->Button(0), yes = Menu()->GetPopup()->Button(1);
        ASSERT_TRUE(no && yes);
        float noAt[2] = {0, 0}, yesAt[2] = {0, 0};
        no.GetCast("null_ok_button").GetWorldPositionAndScale(noAt, nullptr);
        yes.GetCast("null_ok_button").GetWorldPositionAndScale(yesAt, nullptr);
        EXPECT_LT(noAt[0], 960.0f);
        EXPECT_GT(yesAt[0], 960.0f);
        auto word = [](const TideWalkLayerHandle& b) {
            TideWalk::ImageCast* image = b.GetCast("ok_button_logo_on").Get()->AsImage();
            return image != nullptr ? static_cast<int>(image->GetCellIndex(0)) : -1;
        };
        EXPECT_EQ(word(no), 1) << "the word No";
        EXPECT_EQ(word(yes), 0) << "the word Yes";
        EXPECT_EQ(Menu()->GetCursor(), 0) << "No is the default";
    }
    Press(kButtonRight);  // button 1: leave without saving
    Steps(3);
    EXPECT_EQ(Menu()->GetCursor(), 1);
    Press(kButtonA);
    EXPECT_TRUE(StepUntil([] { return Menu()->tabBarFocus && !Menu()->popupOpen && Menu()->IsIdle(); }));
    EXPECT_EQ(Menu()->GetTab(0)->Value(0), frame);
    EXPECT_EQ(Gumo::GetGameSaveRecord()[77], frame);
    // The OK row without changes: the popup says so and the cursor stays on the OK row.
    PressIdle(kButtonA);
    for (int i = 0; i < 3; ++i) PressIdle(kButtonDown);
    Press(kButtonA);
    ASSERT_TRUE(PopupOf(kProfilePopupNoChanges));
    PressIdle(kButtonA);
    EXPECT_FALSE(Menu()->tabBarFocus);
    EXPECT_EQ(Menu()->GetCursor(), 3);
}

TEST_F(ProfileMenuTest, FreshPressWrapsHeldPressStops) {
    Gumo::GetGameSaveRecord()[77] = 28;
    ASSERT_TRUE(EnterProfile());
    PressIdle(kButtonA);
    in.Press(kButtonRight);
    Step();
    EXPECT_EQ(Menu()->GetTab(0)->Value(0), 29);
    for (int i = 0; i < 3; ++i) {  // held: repeats stop at the end
        in.Repeat(kButtonRight);
        Step();
    }
    EXPECT_EQ(Menu()->GetTab(0)->Value(0), 29);
    in.Release(kButtonRight);
    Steps(2);
    PressIdle(kButtonRight);  // a fresh press wraps
    EXPECT_EQ(Menu()->GetTab(0)->Value(0), 0);
}

TEST_F(ProfileMenuTest, DecorationDefaultsAreWrittenOnce) {
    uint32_t* word = Gumo::GetGameSaveOptions();
    *word &= ~kOptionDefaultDecoration;
    Gumo::GetAdditionalSaveRecord()[kChallengeStyleOffset] = 9;  // a background id
    ASSERT_TRUE(EnterProfile());
    EXPECT_NE(*word & kOptionDefaultDecoration, 0u);
    std::vector<uint8_t> file = FileBytes();
    ASSERT_GT(file.size(), kAdditionalAt + kChallengeStyleOffset + 20);
    EXPECT_EQ(file[kAdditionalAt + kChallengeStyleOffset], 3);  // background 3
    EXPECT_EQ(file[120], 3);
    EXPECT_EQ(file[120 + 8], 6);   // music 6
    EXPECT_EQ(file[120 + 16], 1);  // music on
    ASSERT_TRUE(BackInto(kScreenMydataMenu));
    // A choice of the player stays when the profile opens again.
    Gumo::GetGameSaveRecord()[120] = 9;
    ASSERT_TRUE(DecideInto(kScreenMydataPlayer));
    EXPECT_EQ(Gumo::GetGameSaveRecord()[120], 9);
    EXPECT_EQ(Menu()->GetTab(2)->Value(0), 42 + 6);  // background 9 is the row's seventh
}

// The first opening writes the default decoration; when the file does not take it, the failure
// popup tells the player once the menu is up, and the defaults stay in memory.
TEST_F(ProfileMenuTest, DecorationDefaultsThatCannotBeWrittenAreTold) {
    uint32_t* word = Gumo::GetGameSaveOptions();
    *word &= ~kOptionDefaultDecoration;
    const std::vector<uint8_t> before = FileBytes();
    ASSERT_TRUE(EnterMydata());
    save::ResetSaveDataReady();  // the writes fail from here on
    ASSERT_TRUE(DecideInto(kScreenMydataPlayer));
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(PopupOf(kProfilePopupFailed));
    EXPECT_NE(*word & kOptionDefaultDecoration, 0u);
    EXPECT_EQ(Gumo::GetGameSaveRecord()[120], 3) << "background 3 in memory";
    EXPECT_EQ(FileBytes(), before) << "the file kept what it held";
}

// X in the decoration rows asks; "yes" writes the default decoration over the player's choice,
// through the saving and saved popups.
TEST_F(ProfileMenuTest, ResetWritesTheDefaultDecoration) {
    ASSERT_TRUE(EnterProfile());
    PressIdle(kButtonLeft);  // decoration tab
    PressIdle(kButtonA);
    EXPECT_EQ(Menu()->GetTab(2)->Value(0), 42);
    PressIdle(kButtonRight);  // stage 3 -> 4
    EXPECT_EQ(Menu()->GetTab(2)->Value(0), 43);
    PressIdle(kButtonDown);
    PressIdle(kButtonRight);  // pieces 0 -> 1
    PressIdle(kButtonDown);
    PressIdle(kButtonDown);
    PressIdle(kButtonDown);  // OK: asks first
    Press(kButtonA);
    ASSERT_TRUE(PopupOf(kProfilePopupAskSave));
    Press(kButtonRight);
    Steps(3);
    Press(kButtonA);
    ASSERT_TRUE(PopupOf(kProfilePopupSaved));
    PressIdle(kButtonA);
    EXPECT_EQ(Gumo::GetGameSaveRecord()[120], 4);
    EXPECT_EQ(Gumo::GetGameSaveRecord()[124], 1);
    EXPECT_EQ(FileBytes()[kAdditionalAt + kChallengeStyleOffset + 4], 1);
    PressIdle(kButtonA);  // into the rows again
    Press(kButtonX);
    ASSERT_TRUE(PopupOf(kProfilePopupReset));
    Press(kButtonRight);
    Steps(3);
    Press(kButtonA);
    ASSERT_TRUE(PopupOf(kProfilePopupSaved));
    PressIdle(kButtonA);
    const std::vector<uint8_t> file = FileBytes();
    for (size_t at : {size_t{80}, size_t{100}, size_t{120}, kAdditionalAt + kChallengeStyleOffset}) {
        EXPECT_EQ(file[at], 3) << at;      // background 3
        EXPECT_EQ(file[at + 4], 0) << at;  // skin 0
        EXPECT_EQ(file[at + 8], 6) << at;  // music 6
    }
    EXPECT_EQ(Menu()->GetTab(2)->Value(0), 42);
}

// Each row panel shows its value as a picture cell of its kind and the highlighted row (the cursor
// row while the rows have the focus) its lit cell, in the numbering of the row kinds: the
// character row 24 + c (lit c), the hometown row its picture (lit + 183), the league rule 3-5 (lit
// - 3); the decoration's stage 42 + i (lit - 42), music 4 + position (lit + 48), sounds 0 / 1
// (lit + 2).
TEST_F(ProfileMenuTest, RowPanelsShowTheirValuesPictureCells) {
    auto cell = [](ProfileTab* tab, int32_t row, const char* cast) {
        const TideWalkCastHandle c = tab->RowPanel(row).GetCast(cast);
        TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
        return image != nullptr ? static_cast<int>(image->GetCellIndex(0)) : -1;
    };
    ASSERT_TRUE(EnterProfile());
    PressIdle(kButtonRight);  // character tab: character 0, no hometown, both rules
    ProfileTab* chara = Menu()->GetTab(1);
    Steps(2);
    EXPECT_EQ(cell(chara, 0, "long_panel_txt"), 24) << "not lit while the tab bar has the focus";
    EXPECT_EQ(cell(chara, 2, "long_panel_txt"), 5);
    PressIdle(kButtonA);  // the rows: the character row lit
    EXPECT_EQ(cell(chara, 0, "long_panel_txt"), 0);
    EXPECT_EQ(cell(chara, 1, "long_panel_txt"), 0);
    PressIdle(kButtonDown);
    EXPECT_EQ(cell(chara, 0, "long_panel_txt"), 24);
    EXPECT_EQ(cell(chara, 1, "long_panel_txt"), 183) << "no hometown, lit";
    PressIdle(kButtonRight);
    const int picture = StepHometown(0, true, file::GetLanguageGroup(), true, nullptr);
    EXPECT_EQ(cell(chara, 1, "long_panel_txt"), picture + 183);
    PressIdle(kButtonDown);
    EXPECT_EQ(cell(chara, 1, "long_panel_txt"), picture);
    EXPECT_EQ(cell(chara, 2, "long_panel_txt"), 2) << "both rules (5), lit";
    Press(kButtonB);
    ASSERT_TRUE(PopupOf(kProfilePopupDiscard));
    Press(kButtonRight);
    Steps(3);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return Menu()->tabBarFocus && !Menu()->popupOpen && Menu()->IsIdle(); }));
    PressIdle(kButtonRight);  // decoration tab: the defaults (stage 3, pieces 0, music 6, sounds on)
    ProfileTab* deco = Menu()->GetTab(2);
    PressIdle(kButtonA);
    EXPECT_EQ(cell(deco, 0, "long_panel_txt"), 0) << "stage row 42, lit";
    EXPECT_EQ(cell(deco, 1, "short_panel_txt"), 0);
    EXPECT_EQ(cell(deco, 2, "short_panel_txt"), 10) << "music position 6";
    EXPECT_EQ(cell(deco, 3, "short_panel_txt"), 0) << "sounds on";
    PressIdle(kButtonDown);
    EXPECT_EQ(cell(deco, 0, "long_panel_txt"), 42);
    EXPECT_EQ(cell(deco, 1, "short_panel_txt"), 16) << "pieces 0, lit";
    PressIdle(kButtonDown);
    EXPECT_EQ(cell(deco, 2, "short_panel_txt"), 58) << "music 10, lit";
    PressIdle(kButtonDown);
    EXPECT_EQ(cell(deco, 3, "short_panel_txt"), 2) << "sounds on, lit";
}

// The character tab's preview: the favourite character's large picture is read in the background
// and takes texture slot 20 of the main scene (the thumbnail's picture cast, shown once it is
// there); another character loads its own; leaving the menu plays the thumbnail's "out".
TEST_F(ProfileMenuTest, TheCharacterPreviewLoadsTheLargePictureIntoSlotTwenty) {
    afterStep = [] { test::LandBackgroundReads(); };  // the reads land before the next frame
    ASSERT_TRUE(EnterProfile());
    ASSERT_NE(Menu()->GetProject(), nullptr);
    EXPECT_EQ(Menu()->GetProject()->FindTextureIndex("dummy_chara_tex_l"), 20);
    PressIdle(kButtonRight);
    TideWalkScenePlayer* scene = Menu()->MainScene();
    auto slot = [scene]() -> const ResTex* {
        const TextureOverrideTable* t = scene->GetTextureOverrides();
        return t != nullptr && t->entries.size() > 20 ? t->entries[20].texture : nullptr;
    };
    ASSERT_TRUE(StepUntil([&] { return slot() != nullptr; }, 600)) << "the favourite character's picture";
    const ResTex* first = slot();
    TideWalkLayerHandle thumb = scene->GetLayer("mychara_thumbnail");
    EXPECT_TRUE(thumb.IsVisible());
    EXPECT_FALSE(thumb.GetCast("dummy_chara_tex_l").Get()->IsHidden());
    PressIdle(kButtonA);
    PressIdle(kButtonRight);  // character 1
    ASSERT_TRUE(StepUntil([&] { return slot() != nullptr && slot() != first; }, 600)) << "the next character's picture";
    Press(kButtonB);  // back to the tab bar (no changes asked about: the discard popup)
    ASSERT_TRUE(PopupOf(kProfilePopupDiscard));
    Press(kButtonRight);
    Steps(3);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return Menu()->tabBarFocus && !Menu()->popupOpen && Menu()->IsIdle(); }));
    Press(kButtonB);  // leave the menu
    Steps(2);
    EXPECT_STREQ(thumb.Get()->GetCurrentAnimationName(), "out");
    afterStep = nullptr;
}

// The icon thumbnail stays on screen under every tab; the icon tab shows and hides only the
// assembled icon's casts on it (its motion is left where "in" ended), and leaving the menu from
// another tab brings the thumbnail out with the rest.
TEST_F(ProfileMenuTest, TheIconThumbnailGoesOutFromEveryTab) {
    afterStep = [] { test::LandBackgroundReads(); };
    ASSERT_TRUE(EnterProfile());
    TideWalkLayerHandle thumb = Menu()->MainScene()->GetLayer("playericon_thumbnail");
    ASSERT_TRUE(thumb);
    auto iconShown = [&] {
        for (const char* c : {"dummy_playericon_frame_ll", "dummy_playericon_chara_ll", "dummy_playericon_bg_ll"})
            if (thumb.GetCast(c).Get()->IsHidden()) return false;
        return true;
    };
    ASSERT_TRUE(StepUntil([&] { return iconShown(); }, 600)) << "the assembled icon";
    EXPECT_TRUE(thumb.IsVisible());
    EXPECT_STREQ(thumb.Get()->GetCurrentAnimationName(), "in");
    PressIdle(kButtonRight);  // character tab
    EXPECT_TRUE(thumb.IsVisible());
    EXPECT_FALSE(iconShown());
    PressIdle(kButtonLeft);  // the icon tab again
    EXPECT_TRUE(iconShown());
    EXPECT_STREQ(thumb.Get()->GetCurrentAnimationName(), "in");
    PressIdle(kButtonLeft);  // decoration tab, then leave the menu
    Press(kButtonB);
    Steps(2);
    EXPECT_TRUE(thumb.IsVisible());
    EXPECT_STREQ(thumb.Get()->GetCurrentAnimationName(), "out");
    afterStep = nullptr;
}

}  // namespace
}  // namespace gumo::menu::testing
