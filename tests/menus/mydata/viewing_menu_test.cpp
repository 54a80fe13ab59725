// The viewing menu in the menu sequence over a real save file holding recorded replays: the pages
// and their wrap-around, the lists (newest first), favourites written back, deleting one replay
// through the popups, a delete the file did not take, a damaged replay that is never played,
// opening a replay (the scene it asks for, the return memory) and coming back to the same place,
// the music player's steps and wraps, and the staff-roll page.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "menus/mydata/viewing_menu.h"
#include "menus/mydata/viewing_pages.h"
#include "menus/staffroll/staff_roll.h"
#include "src/game/replay/replay_format.h"
#include "src/platform/audio/engine.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/file/localize.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "src/system/sound/audio_manager.h"
#include "tests/game/replay/synthetic_replay.h"
#include "tests/menus/mydata/mydata_fixture.h"

namespace gumo::menu::testing {
namespace {

using namespace gumo::menu::mydata;

constexpr uint64_t kHeaders = save::kReplayRegionOffset + 8;

class ViewingMenuTest : public MydataFixture {
protected:
    void SetUp() override {
        MydataFixture::SetUp();
        char tmpl[] = "/tmp/gumo_viewing_XXXXXX";
        dir_ = mkdtemp(tmpl);
        save::SetSaveFolder(dir_);
        save::SetSaveFileError(0);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(77));
        save::LoadSaveFile();
        save::InitSaveData(save::kSaveFileSize);
        ASSERT_TRUE(save::CreateSaveFile(nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(save::LoadSaveFile());
        Utility()->RefreshWorkingCopy();
        Gumo::Replay::InstallReplaySaveHooks();
        afterStep = [] {
            if (auto* u = save::ExtSaveDataUtility::GetInstance()) u->Update();
        };
    }
    void TearDown() override {
        MydataFixture::TearDown();
        save::ResetSaveAccounts();
        save::DestroyExtSaveDataUtility();
        std::filesystem::remove_all(dir_);
    }
    static save::ExtSaveDataUtility* Utility() { return save::ExtSaveDataUtility::GetInstance(); }
    // A replay recorded by the recorder, with the origin, the flag word and the recorded year.
    uint32_t Save(bool own, uint32_t flags, uint16_t year, uint8_t players = 2,
                  const std::function<void(std::vector<uint8_t>&)>& edit = nullptr) {
        std::vector<uint8_t> image = Gumo::Replay::Testing::MakeSyntheticReplay(players, 1, 80);
        if (edit) edit(image);
        image[16] = own ? 0 : 1;
        image[12] = static_cast<uint8_t>(flags);
        image[32] = static_cast<uint8_t>(year & 0xFF);
        image[33] = static_cast<uint8_t>(year >> 8);
        image[352] = image[32];
        image[353] = image[33];
        image[354] = 1;
        image[355] = 1;
        EXPECT_TRUE(Utility()->RequestSaveNewReplay(image.data()));
        for (int i = 0; i < 100 && Utility()->IsBusy(); ++i) Utility()->Update();
        EXPECT_EQ(Utility()->result(), save::kReplayWritten);
        return Utility()->target_slot();
    }
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(dir_ + "/" + save::kSaveFileName, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static ViewingMenu* Menu() { return dynamic_cast<ViewingMenu*>(Screen()); }
    // My data -> viewing, on the first page once its list is built.
    bool EnterViewing() {
        if (!EnterMydata()) return false;
        if (!PressAndSettle(kButtonRight) || !PressAndSettle(kButtonRight)) return false;
        if (!DecideInto(kScreenMydataViewing)) return false;
        return StepUntil([] { return Menu() != nullptr && Menu()->GetReplayPage()->GetDataState() == ReplayPage::kDataIdle; });
    }
    bool Idle() {
        const bool idle = StepUntil([] { return Menu() != nullptr && Menu()->IsIdle() && !Menu()->popupOpen && Menu()->PendingPopup() == kPopupNone; }, 400);
        if (!idle && Menu() == nullptr) ADD_FAILURE() << "top screen " << TopScreen() << " scene " << SceneSwitcher::GetCurrentScene();
        if (!idle && Menu() != nullptr)
            ADD_FAILURE() << "state " << Menu()->GetState() << " wait " << Menu()->IsWaitPending() << " id " << Menu()->GetWaitMotionId()
                          << " locked " << Menu()->IsInputLocked() << " popup " << Menu()->popupOpen << " pending " << Menu()->PendingPopup();
        return idle;
    }
    void PressIdle(uint32_t button) {
        Press(button);
        Steps(2);
        ASSERT_TRUE(Idle());
    }
    // Decide on the selected row, then the popup's buttons by their moves; waits for the popup.
    bool OpenReplayMenu() {
        Press(kButtonA);
        return StepUntil([] { return Menu()->popupOpen && Menu()->IsIdle(); }, 200);
    }
    std::string dir_;
};

// Pages wrap both ways; the list of own replays is newest first, everyone's apart.
TEST_F(ViewingMenuTest, PagesWrapAndListsAreNewestFirst) {
    const uint32_t a = Save(true, 0, 2020);
    const uint32_t b = Save(false, 0, 2021);
    const uint32_t c = Save(true, 0, 2023);
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    ASSERT_EQ(page->GetOwnReplayCount(), 2);
    ASSERT_EQ(page->GetOthersReplayCount(), 1);
    EXPECT_EQ(page->Lists().own[0].slot, c);
    EXPECT_EQ(page->Lists().own[1].slot, a);
    EXPECT_EQ(page->Lists().others[0].slot, b);
    EXPECT_EQ(GetViewingPage(), 0u);
    const uint32_t rights[] = {1, 2, 3, 0};
    for (uint32_t expected : rights) {
        PressIdle(kButtonRight);
        EXPECT_EQ(GetViewingPage(), expected);
    }
    PressIdle(kButtonLeft);
    EXPECT_EQ(GetViewingPage(), 3u);
    PressIdle(kButtonRight);
    EXPECT_EQ(GetViewingPage(), 0u);
}

// Down enters the rows; up from the first entry gives the focus back; down at the last does not move.
TEST_F(ViewingMenuTest, RowsTakeAndGiveTheFocus) {
    Save(true, 0, 2020);
    Save(true, 0, 2021);
    ASSERT_TRUE(EnterViewing());
    EXPECT_TRUE(Menu()->tabBarFocus);
    PressIdle(kButtonDown);
    EXPECT_FALSE(Menu()->tabBarFocus);
    PressIdle(kButtonDown);
    EXPECT_EQ(Menu()->GetReplayPage()->Window().cursor, 1);
    PressIdle(kButtonDown);
    EXPECT_EQ(Menu()->GetReplayPage()->Window().cursor, 1);
    PressIdle(kButtonUp);
    PressIdle(kButtonUp);
    EXPECT_TRUE(Menu()->tabBarFocus);
}

// The kind of match of a replay (online kind byte 8: 1 and 2 are the kinds 2 and 3; else the game
// type byte 5: 0, 1, 2, 4 are the kinds 0, 1, 4, 5) picks the panel's background and match logo
// and the row's mode mark; a league match (kind 5) shows its players' logos by style and computer
// level; each player's flag shows its kind.
TEST_F(ViewingMenuTest, TheMatchKindPicksTheBackgroundAndLogos) {
    struct Case {
        uint8_t gameType, onlineKind;
        int32_t background, logo, mode;
        int32_t logos[2];  // the two players' logos: player 1 is a computer of level 3, style 2
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1, {0, 9}},   // a local versus match: kind 0
        {1, 0, 1, 0, 0, {0, 9}},   // game type 1: kind 1
        {2, 0, 0, 0, 0, {0, 9}},   // endless: kind 4
        {4, 0, 1, 0, 0, {5, 12}},  // game type 4: kind 5, logos by style (5) and level (8 + 1 + 3)
        {0, 1, 2, 2, 2, {0, 9}},   // online kind 1: kind 2
        {0, 2, 3, 3, 3, {0, 9}},   // online kind 2: kind 3
    };
    auto cellOf = [](const TideWalkLayerHandle& layer, const char* cast) {
        TideWalkCastHandle c = layer ? layer.GetCast(cast) : TideWalkCastHandle();
        TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
        return image != nullptr ? static_cast<int32_t>(image->GetCellIndex(0)) : -1;
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        Save(true, 0, static_cast<uint16_t>(2030 - i), 2, [&c = cases[i]](std::vector<uint8_t>& image) {
            image[5] = c.gameType;
            image[8] = c.onlineKind;
            image[40 + 45] = 0;           // player 0: a person of style 5
            image[40 + 63] = 5;
            image[40 + 64 + 45] = 3;      // player 1: a computer of level 3, style 2
            image[40 + 64 + 63] = 2;
            image[40 + 56] = 2;           // flags: player 0 kind 1, player 1 (byte 0) kind 4
            image[40 + 64 + 56] = 0;
        });
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    ASSERT_EQ(page->GetOwnReplayCount(), static_cast<int32_t>(std::size(cases)));
    PressIdle(kButtonDown);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(page->Window().cursor, static_cast<int32_t>(i));
        Steps(2);
        EXPECT_EQ(cellOf(Menu()->Layer("thumbnail"), "thumbnail_bg"), cases[i].background);
        EXPECT_EQ(cellOf(Menu()->Layer("replay"), "logo_smale"), cases[i].logo);
        const int32_t row = page->Window().cursor - page->Window().top;
        EXPECT_EQ(cellOf(page->RowLayer(row), "list_gamemode"), cases[i].mode);
        for (int p = 0; p < 2; ++p) EXPECT_EQ(cellOf(page->PlayerPanel(p), "player_logo"), cases[i].logos[p]) << "player " << p;
        EXPECT_EQ(cellOf(Menu()->Layer("playerinfo"), "name0_flag_a"), 1);
        EXPECT_EQ(cellOf(Menu()->Layer("playerinfo"), "name1_flag_a"), 4);
        if (i + 1 < std::size(cases)) PressIdle(kButtonDown);
    }
}

// Dates read in the order of the text language: the own row shows the recorded date, the
// everyone's row and its panel the posted date (a stored year below 1000 is a year after 2000), the
// panel also the posting time; the own page shows no posting texts.
TEST_F(ViewingMenuTest, DatesFollowTheTextLanguage) {
    Save(true, 0, 2018, 2, [](std::vector<uint8_t>& image) {
        image[34] = 12;
        image[35] = 31;
        image[36] = 23;
        image[37] = 59;
    });
    Save(false, 0, 19, 2, [](std::vector<uint8_t>& image) {
        image[356] = 7;
        image[357] = 5;
    });
    struct Case {
        uint32_t language;
        const char16_t* recorded;
        const char16_t* posted;
    };
    const Case cases[] = {
        {0, u"2018/12/31", u"2019/01/01"},  // Japanese: year, month, day
        {1, u"12/31/2018", u"01/01/2019"},  // English: month, day, year
        {4, u"31/12/2018", u"01/01/2019"},  // French: day, month, year
        {5, u"31.12.2018", u"01.01.2019"},  // German
    };
    const uint32_t language = file::GetLanguage();
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    auto text = [](const MessageManager* m) {
        return m != nullptr ? m->WholeText() : std::u16string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        file::SetLanguage(c.language);
        PressIdle(kButtonRight);
        ASSERT_EQ(page->GetPage(), 1u);
        Steps(2);
        EXPECT_EQ(text(page->RowDateText(0)), c.posted);
        EXPECT_EQ(text(page->PostedDateText()), c.posted);
        EXPECT_TRUE(page->PostedDateText()->IsVisible());
        EXPECT_EQ(text(page->PostedTimeText()), u"07:05");
        EXPECT_TRUE(page->PostedTimeText()->IsVisible());
        PressIdle(kButtonLeft);
        ASSERT_EQ(page->GetPage(), 0u);
        Steps(2);
        EXPECT_EQ(text(page->RowDateText(0)), c.recorded);
        EXPECT_EQ(text(page->PostedDateText()), u"");
        EXPECT_EQ(text(page->PostedTimeText()), u"");
    }
    file::SetLanguage(language);
}

// Everyone's rows name the poster only; the panel names the first player when the poster has no name.
TEST_F(ViewingMenuTest, EveryonesRowsShowThePostersNameOnly) {
    auto poster = [](const char16_t* name) {
        return [name](std::vector<uint8_t>& image) {
            std::fill(image.begin() + 316, image.begin() + 350, 0);
            for (size_t i = 0; name[i] != 0 && i < 17; ++i) {
                image[316 + 2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
                image[317 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
            }
        };
    };
    Save(false, 0, 2021, 2, poster(u"Kumo"));
    Save(false, 0, 2020, 2, poster(u""));
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonRight);
    ReplayPage* page = Menu()->GetReplayPage();
    ASSERT_EQ(page->GetPage(), 1u);
    PressIdle(kButtonDown);
    Steps(2);
    auto text = [](const MessageManager* m) { return m != nullptr ? m->WholeText() : std::u16string(); };
    EXPECT_EQ(text(page->RowNameText(0)), u"Kumo");
    EXPECT_EQ(text(page->RowNameText(1)), u"");
    EXPECT_EQ(text(page->PosterText()), u"Kumo");
    const std::u16string first = page->Lists().others[1].players[0].name;
    ASSERT_FALSE(first.empty());
    PressIdle(kButtonDown);
    Steps(2);
    EXPECT_EQ(text(page->PosterText()), first);
    EXPECT_EQ(text(page->RowNameText(1)), u"");
}

// Each shown row stands at the end of "off" before the cursor lights its own; leaving the list
// (no highlight) turns the lit row to its unlit loop, a move in the list fades it off.
TEST_F(ViewingMenuTest, ARowLosingTheLightFadesOnlyWhenTheListKeepsTheFocus) {
    Save(true, 0, 2021);
    Save(true, 0, 2020);
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    auto motion = [&](int32_t r) {
        const char* name = page->RowLayer(r).Get()->GetCurrentAnimationName();
        return std::string(name != nullptr ? name : "");
    };
    Press(kButtonDown);
    Steps(1);
    EXPECT_EQ(motion(0), "on");
    EXPECT_EQ(motion(1), "off");
    EXPECT_TRUE(page->RowLayer(1).IsAnimationEnded());
    ASSERT_TRUE(Idle());
    Press(kButtonDown);
    Steps(1);
    EXPECT_EQ(motion(0), "off");
    EXPECT_EQ(motion(1), "on");
    ASSERT_TRUE(Idle());
    PressIdle(kButtonUp);
    Press(kButtonUp);  // back to the page tabs
    Steps(1);
    ASSERT_TRUE(Menu()->tabBarFocus);
    EXPECT_EQ(motion(0), "loop_off");
}

// The information panel by the players of a replay: the characters on the thumbnail (the players
// on the right side face left: cells 2 and 7 become 3 and 8), one panel per shown player, the
// computers' logos by the number of people, the layout motion ("in_" when the page opens, "on_"
// after a move), the play time capped at 99:59, the tags and the version number.
TEST_F(ViewingMenuTest, ThePanelShowsThePlayersTimeAndTags) {
    struct Case {
        uint8_t players;
        bool cpu[4];
        uint8_t character[4];
        uint16_t seconds;
        uint8_t tags[2];  // header codes: 0 none, n the tag n - 1
        const char* motion;
        int32_t cells[4];  // thumbnail cells, -1 hidden
        int32_t logos[4];  // the shown panels' logos
        int32_t time[4];   // m10 m1 s10 s1
    };
    const Case cases[] = {
        {2, {false, false}, {6, 6}, 7500, {0, 0}, "in_2p", {7, 8, -1, -1}, {0, 1}, {9, 9, 5, 9}},
        {1, {false}, {2}, 61, {3, 11}, "on_1p", {3, -1, -1, -1}, {0}, {0, 1, 0, 1}},
        {4, {false, true, true, true}, {2, 2, 2, 6}, 600, {1, 0}, "on_4p", {2, 2, 3, 8}, {0, 9, 11, 14}, {1, 0, 0, 0}},
        {2, {false, true}, {0, 2}, 5999, {0, 2}, "on_2p_com", {0, 3, -1, -1}, {0, 9}, {9, 9, 5, 9}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        Save(true, 0, static_cast<uint16_t>(2030 - i), cases[i].players, [&c = cases[i]](std::vector<uint8_t>& image) {
            image[5] = 0;
            image[8] = 0;
            image[18] = c.tags[0];
            image[19] = c.tags[1];
            image[22] = static_cast<uint8_t>(c.seconds & 0xFF);
            image[23] = static_cast<uint8_t>(c.seconds >> 8);
            for (int p = 0; p < c.players; ++p) {
                uint8_t* e = &image[40 + 64 * p];
                e[36] = c.character[p];
                e[37] = e[38] = e[39] = 0;
                e[45] = c.cpu[p] ? 3 : 0;
            }
        });
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    ASSERT_EQ(page->GetOwnReplayCount(), static_cast<int32_t>(std::size(cases)));
    auto cast = [](const TideWalkLayerHandle& layer, const char* name) {
        return layer ? layer.GetCast(name) : TideWalkCastHandle();
    };
    auto cellOf = [&](const TideWalkLayerHandle& layer, const char* name) {
        TideWalkCastHandle c = cast(layer, name);
        TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
        return image != nullptr ? static_cast<int32_t>(image->GetCellIndex(0)) : -1;
    };
    auto motionOf = [](const TideWalkLayerHandle& layer) {
        const char* m = layer ? layer.Get()->GetCurrentAnimationName() : nullptr;
        return std::string(m != nullptr ? m : "");
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        if (i == 1) PressIdle(kButtonDown);  // the rows take the focus
        if (i > 0) PressIdle(kButtonDown);
        ASSERT_EQ(page->Window().cursor, static_cast<int32_t>(i));
        const TideWalkLayerHandle thumb = Menu()->Layer("thumbnail");
        EXPECT_EQ(motionOf(thumb), c.motion);
        EXPECT_EQ(motionOf(Menu()->Layer("playerinfo")), c.motion);
        for (int p = 0; p < 4; ++p) {
            const std::string name = "thumbnail_chara0" + std::to_string(p);
            const bool shown = c.cells[p] >= 0;
            EXPECT_EQ(!cast(thumb, name.c_str()).Get()->IsHidden(), shown) << "player " << p;
            if (shown) EXPECT_EQ(cellOf(thumb, name.c_str()), c.cells[p]) << "player " << p;
            EXPECT_EQ(page->PlayerPanel(p).IsVisible(), p < c.players) << "panel " << p;
            if (p < c.players) EXPECT_EQ(cellOf(page->PlayerPanel(p), "player_logo"), c.logos[p]) << "panel " << p;
        }
        const char* timeCasts[4] = {"time_m10", "time_m1", "time_s10", "time_s1"};
        for (int d = 0; d < 4; ++d) EXPECT_EQ(cellOf(Menu()->Layer("replay"), timeCasts[d]), c.time[d]) << timeCasts[d];
        ASSERT_NE(page->VersionText(), nullptr);
        EXPECT_EQ(page->VersionText()->WholeText(), u"2") << "the number alone (a current-format replay)";
        for (int t = 0; t < 2; ++t) {
            const std::string name = "userinfo_window_tag" + std::to_string(t);
            for (const char* layer : {"userinfo_anatano", "userinfo_minnano"}) {
                EXPECT_EQ(!cast(Menu()->Layer(layer), name.c_str()).Get()->IsHidden(), c.tags[t] != 0) << layer << " " << t;
                if (c.tags[t] != 0) EXPECT_EQ(cellOf(Menu()->Layer(layer), name.c_str()), c.tags[t] - 1) << layer << " " << t;
            }
        }
    }
}

// With no own replays the five rows show "no replay", the total and the list number one digit 0,
// and the rows cannot take the focus.
TEST_F(ViewingMenuTest, EmptyPageKeepsTheFocusOnTheTabs) {
    Save(false, 0, 2020);
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    EXPECT_EQ(page->GetOwnReplayCount(), 0);
    PressIdle(kButtonDown);
    EXPECT_TRUE(Menu()->tabBarFocus);
    for (int32_t r = 0; r < kRows; ++r) {
        const char* motion = page->RowLayer(r) ? page->RowLayer(r).Get()->GetCurrentAnimationName() : nullptr;
        EXPECT_STREQ(motion, "loop_no_replay") << "row " << r;
    }
    const TideWalkLayerHandle totals = Menu()->Layer("total_panel");
    ASSERT_TRUE(totals);
    for (const char* prefix : {"total_num", "list_num"}) {
        for (int d = 0; d < 3; ++d) {
            const std::string name = prefix + std::to_string(d);
            TideWalkCastHandle c = totals.GetCast(name.c_str());
            ASSERT_TRUE(c) << name;
            EXPECT_EQ(!c.Get()->IsHidden(), d == 0) << name;
            if (d == 0) EXPECT_EQ(c.Get()->AsImage()->GetCellIndex(0), 0u) << name;
        }
    }
}

// X marks a favourite; leaving the rows writes the mark into the save file (bit 1 of the flags).
TEST_F(ViewingMenuTest, FavouriteIsWrittenWhenTheRowsAreLeft) {
    const uint32_t slot = Save(true, 0, 2020);
    Gumo::GetGameSaveOptions()[0] |= 1u << 18;  // the first favourite's notice has been seen
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonDown);
    PressIdle(kButtonX);
    EXPECT_TRUE(Menu()->GetReplayPage()->IsSelectedFavourite());
    PressIdle(kButtonB);
    EXPECT_TRUE(Menu()->tabBarFocus);
    ASSERT_TRUE(StepUntil([] { return !Menu()->inputLock; }));
    EXPECT_EQ(FileBytes()[kHeaders + slot * 368ull + 12] & 2, 2);
}

// Favourites through the page's X button, 40 per list: the 40th is taken and, being the first
// favourite ever, brings the notice once and records it (bit 18 of the option word); the 41st is
// refused with the "full" notice; taking one away at 40 is allowed and shows no notice.
TEST_F(ViewingMenuTest, FortyFavouritesAndTheFirstOnesNotice) {
    for (int i = 0; i < 41; ++i) Save(true, i >= 2 ? kReplayFlagFavourite : 0, static_cast<uint16_t>(2060 - i));
    Save(false, 0, 2020);  // everyone's page keeps its own count
    Gumo::GetGameSaveOptions()[0] &= ~(1u << 18);
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    ASSERT_EQ(CountFavourites(page->Lists().own), 39);
    ASSERT_EQ(Gumo::GetGameSaveOptions()[0] & (1u << 18), 0u);
    PressIdle(kButtonDown);
    auto popupAfterX = [&]() -> uint32_t {
        Press(kButtonX);
        Steps(2);
        const bool shown = StepUntil([] { return Menu()->IsIdle() && Menu()->PendingPopup() == kPopupNone; }, 200);
        EXPECT_TRUE(shown);
        const uint32_t kind = Menu()->popupOpen ? Menu()->GetPopup()->Kind() : kPopupNone;
        if (Menu()->popupOpen) PressIdle(kButtonA);
        return kind;
    };
    struct Step {
        const char* what;
        int32_t cursor;
        uint32_t popup;
        bool favourite;
        int32_t count;
    };
    const Step steps[] = {
        {"the 40th, the first ever: taken, with the notice", 0, kPopupFavouriteNotice, true, 40},
        {"the 41st: refused", 1, kPopupFavouritesFull, false, 40},
        {"one taken away at 40: allowed, no notice", 0, kPopupNone, false, 39},
        {"marked again: no notice the second time", 0, kPopupNone, true, 40},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        while (page->Window().cursor < st.cursor) PressIdle(kButtonDown);
        while (page->Window().cursor > st.cursor) PressIdle(kButtonUp);
        ASSERT_EQ(page->Window().cursor, st.cursor);
        EXPECT_EQ(popupAfterX(), st.popup);
        EXPECT_EQ(page->IsSelectedFavourite(), st.favourite);
        EXPECT_EQ(CountFavourites(page->Lists().own), st.count);
        EXPECT_NE(Gumo::GetGameSaveOptions()[0] & (1u << 18), 0u);
    }
    EXPECT_FALSE(page->Lists().others[0].favourite);
}

// A favourite's replay menu shows all three buttons, but neither right nor left ever lands on
// "Delete" (button 0): from "Watch" (1) right goes to "Close" (2) and on to "Watch" again.
TEST_F(ViewingMenuTest, AFavouritesDeleteButtonIsShownButNeverReached) {
    Save(true, 0, 2020);
    Gumo::GetGameSaveOptions()[0] |= 1u << 18;  // the first favourite's notice has been seen
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonDown);
    PressIdle(kButtonX);
    ASSERT_TRUE(Menu()->GetReplayPage()->IsSelectedFavourite());
    ASSERT_TRUE(OpenReplayMenu());
    for (size_t b = 0; b < 3; ++b) EXPECT_TRUE(Menu()->GetPopup()->Button(b).IsVisible()) << b;
    EXPECT_EQ(Menu()->GetCursor(), 1);
    for (int32_t expected : {2, 1, 2}) {
        Press(kButtonRight);
        ASSERT_TRUE(StepUntil([] { return Menu()->IsIdle(); }));
        EXPECT_EQ(Menu()->GetCursor(), expected);
    }
    Press(kButtonLeft);
    ASSERT_TRUE(StepUntil([] { return Menu()->IsIdle(); }));
    EXPECT_EQ(Menu()->GetCursor(), 1);
}

// Decide, "Delete", "Yes": the replay leaves the list and the file; the cursor stays on its
// position (the next replay); the other replays stay as they were.
TEST_F(ViewingMenuTest, DeletesOneReplayThroughThePopups) {
    const uint32_t a = Save(true, 0, 2020);
    const uint32_t b = Save(true, 0, 2021);
    const uint32_t c = Save(true, 0, 2022);
    const std::vector<uint8_t> before = FileBytes();
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonDown);
    PressIdle(kButtonDown);  // the second newest: b
    ASSERT_TRUE(OpenReplayMenu());
    EXPECT_EQ(Menu()->GetCursor(), 1);  // "Watch"
    Press(kButtonRight);
    ASSERT_TRUE(StepUntil([] { return Menu()->IsIdle(); }));
    EXPECT_EQ(Menu()->GetCursor(), 0);  // "Delete"
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return Menu()->popupOpen && Menu()->GetPopup()->Kind() == kPopupConfirmDelete && Menu()->IsIdle(); }));
    Press(kButtonRight);  // "Yes"
    ASSERT_TRUE(StepUntil([] { return Menu()->IsIdle(); }));
    Press(kButtonA);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(StepUntil([] { return Menu()->GetReplayPage()->GetDataState() == ReplayPage::kDataIdle; }));
    ReplayPage* page = Menu()->GetReplayPage();
    ASSERT_EQ(page->GetOwnReplayCount(), 2);
    EXPECT_EQ(page->Lists().own[0].slot, c);
    EXPECT_EQ(page->Lists().own[1].slot, a);
    EXPECT_EQ(page->Window().cursor, 1);
    const std::vector<uint8_t> after = FileBytes();
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + static_cast<long>(kHeaders + b * 368ull),
                                   after.begin() + static_cast<long>(kHeaders + b * 368ull + 368)),
              std::vector<uint8_t>(368, 0));
    for (uint32_t s : {a, c})
        EXPECT_TRUE(std::equal(after.begin() + static_cast<long>(kHeaders + s * 368ull),
                               after.begin() + static_cast<long>(kHeaders + s * 368ull + 368),
                               before.begin() + static_cast<long>(kHeaders + s * 368ull)));
}

// With saving off the delete is reported and the list and the file keep the replay.
TEST_F(ViewingMenuTest, FailedDeleteIsReportedAndKeepsTheList) {
    Save(true, 0, 2020);
    Save(true, 0, 2021);
    const std::vector<uint8_t> before = FileBytes();
    ASSERT_TRUE(EnterViewing());
    save::ResetSaveDataReady();
    PressIdle(kButtonDown);
    ReplayPage* page = Menu()->GetReplayPage();
    page->RequestDeleteReplay();
    ASSERT_TRUE(StepUntil([&] { return Menu()->popupOpen && Menu()->GetPopup()->Kind() == kPopupDeleteFailed; }, 400));
    EXPECT_EQ(page->GetOwnReplayCount(), 2);
    EXPECT_EQ(FileBytes(), before);
}

// A replay whose slot the start-up check reset is listed damaged; "Watch" says so and asks for no
// scene.
TEST_F(ViewingMenuTest, DamagedReplayIsNeverPlayed) {
    Save(true, 0, 2020);
    const uint32_t bad = Save(true, 0, 2021);
    std::vector<uint8_t> f = FileBytes();
    f[kHeaders + bad * 368ull + 7] = 9;
    {
        std::ofstream out(dir_ + "/" + save::kSaveFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    save::ResetSaveAccounts();
    ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(77));
    ASSERT_TRUE(save::LoadSaveFile());
    Utility()->RefreshWorkingCopy();
    ASSERT_TRUE(EnterViewing());
    ReplayPage* page = Menu()->GetReplayPage();
    ASSERT_EQ(page->GetOwnReplayCount(), 2);
    EXPECT_TRUE(page->Lists().own.back().damaged);
    PressIdle(kButtonDown);
    PressIdle(kButtonDown);
    EXPECT_TRUE(page->IsSelectedDamaged());
    ASSERT_TRUE(OpenReplayMenu());
    Press(kButtonA);  // "Watch"
    ASSERT_TRUE(StepUntil([] { return Menu()->popupOpen && Menu()->GetPopup()->Kind() == kPopupDamaged; }, 200));
    Steps(60);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), static_cast<uint32_t>(kSceneMainMenu));
    EXPECT_EQ(TopScreen(), static_cast<uint32_t>(kScreenMydataViewing));
}

// "Watch" marks the replay viewed in the file, writes the return memory and asks for the match
// scene; the next viewing menu (built by the return memory) comes back on the same entry with the
// list focused.
TEST_F(ViewingMenuTest, OpensAReplayAndComesBackToTheSamePlace) {
    for (int i = 0; i < 7; ++i) Save(true, 0, static_cast<uint16_t>(2010 + i), i % 2 == 0 ? 2 : 4);
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonDown);
    for (int i = 0; i < 5; ++i) PressIdle(kButtonDown);
    ReplayPage* page = Menu()->GetReplayPage();
    EXPECT_EQ(page->Window().cursor, 5);
    EXPECT_EQ(page->Window().top, 1);
    const ReplayEntry chosen = page->Lists().own[5];
    EXPECT_TRUE(chosen.isNew);
    ASSERT_TRUE(OpenReplayMenu());
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return SceneSwitcher::GetRequestedScene() != kSceneMainMenu; }, 300));
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), static_cast<uint32_t>(chosen.playerCount < 3 ? kSceneBattle2P : kSceneBattle8P));
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), static_cast<uint32_t>(kSceneMainMenu));
    EXPECT_EQ(Gumo::GetGameSetting()->playKind, static_cast<uint32_t>(Gumo::kPlayReplay));
    EXPECT_EQ(GetMenuReturnMemory().kind, 6u);
    EXPECT_EQ(FileBytes()[kHeaders + chosen.slot * 368ull + 12] & 1, 1);  // viewed
    ASSERT_NE(Utility()->replay_record(), nullptr);
    EXPECT_EQ(Gumo::Replay::Get16(Utility()->replay_record() + 32), Gumo::Replay::Get16(&FileBytes()[kHeaders + chosen.slot * 368ull + 32]));

    // The replay has been watched: the menus start again from the return memory.
    TaskManager::Term();
    TaskManager::Init();
    SceneSwitcher::Reset();
    SavedReplayStore::Destroy();
    GetMydataMenuMemory().storeOwned = false;
    SceneSwitcher::Start(kSceneMainMenu);
    // The kept lists are shown as soon as the menu stands, before any header is read again.
    ASSERT_TRUE(StepUntil([] { return Menu() != nullptr; }, 400));
    page = Menu()->GetReplayPage();
    EXPECT_NE(page->GetDataState(), ReplayPage::kDataIdle);
    EXPECT_EQ(page->Lists().own.size(), 7u);
    EXPECT_EQ(page->Window().cursor, 5);
    EXPECT_EQ(page->Window().top, 1);
    ASSERT_TRUE(StepUntil([] { return Menu() != nullptr && Menu()->IsIdle() &&
                                      Menu()->GetReplayPage()->GetDataState() == ReplayPage::kDataIdle; }, 400));
    Steps(5);
    EXPECT_EQ(TopScreen(), static_cast<uint32_t>(kScreenMydataViewing));
    page = Menu()->GetReplayPage();
    EXPECT_EQ(page->Window().cursor, 5);
    EXPECT_EQ(page->Window().top, 1);
    EXPECT_FALSE(Menu()->tabBarFocus);
    EXPECT_FALSE(page->Lists().own[5].isNew);
    PressIdle(kButtonB);
    EXPECT_TRUE(Menu()->tabBarFocus);
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMydataMenu; }, 400));
}

// The music player: a fresh press past the end wraps, a held one stops there; both held change
// nothing; entering the rows and leaving them.
TEST_F(ViewingMenuTest, MusicPlayerStepsAndWraps) {
    SetViewingPage(kPageMusic);
    ASSERT_TRUE(EnterViewing());
    // EnterViewing from the top menu starts on page 0: three lefts... one left goes to the music.
    PressIdle(kButtonLeft);
    ASSERT_EQ(GetViewingPage(), static_cast<uint32_t>(kPageMusic));
    PressIdle(kButtonDown);
    MusicPage* music = Menu()->GetMusicPage();
    ASSERT_FALSE(Menu()->tabBarFocus);
    EXPECT_EQ(Menu()->GetCursor(), MusicPage::kRowMusic);
    Press(kButtonLeft);  // cue 1 -> 47
    Steps(2);
    EXPECT_EQ(music->MusicIndex(), 46);
    Press(kButtonRight);  // 47 -> 1
    Steps(2);
    EXPECT_EQ(music->MusicIndex(), 0);
    // Held: 45 -> 46 -> 47, then it stops.
    Press(kButtonLeft);
    Steps(2);
    Press(kButtonLeft);
    Steps(2);
    Press(kButtonLeft);
    Steps(2);
    ASSERT_EQ(music->MusicIndex(), 44);
    in.Press(kButtonRight);
    Step();
    for (int i = 0; i < 5; ++i) {
        in.Repeat(kButtonRight);
        Step();
    }
    EXPECT_EQ(music->MusicIndex(), 46);
    in.Release(kButtonRight);
    Steps(2);
    // Both held: nothing.
    in.Press(kButtonRight | kButtonLeft);
    Step();
    in.Release(kButtonRight | kButtonLeft);
    EXPECT_EQ(music->MusicIndex(), 46);
    Steps(2);
    // The sound effects: left from 1 wraps to 60 (id 2007).
    PressIdle(kButtonDown);
    EXPECT_EQ(Menu()->GetCursor(), MusicPage::kRowSe);
    Press(kButtonLeft);
    Steps(2);
    EXPECT_EQ(music->SeIndex(), 59);
    EXPECT_EQ(MusicPage::SoundEffectId(music->SeIndex()), 2007);
    PressIdle(kButtonUp);
    PressIdle(kButtonUp);
    EXPECT_TRUE(Menu()->tabBarFocus);
}

// A held step on the music player keeps the right arrow pressed (its press waits at frame 5);
// released, the press plays out and the arrow loops in step with the left one, both at their loop alphas.
TEST_F(ViewingMenuTest, AHeldStepKeepsItsArrowPressedAndTheArrowsLoopInStep) {
    SetViewingPage(kPageMusic);
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonLeft);
    ASSERT_EQ(GetViewingPage(), static_cast<uint32_t>(kPageMusic));
    PressIdle(kButtonDown);
    ASSERT_FALSE(Menu()->tabBarFocus);
    auto arrow = [](const char* name) { return Menu()->Layer(name).Get(); };
    in.Press(kButtonRight);
    Step();
    for (int i = 0; i < 20; ++i) {
        if (i % 6 == 0) in.Repeat(kButtonRight);
        Step();
    }
    ASSERT_FALSE(Menu()->IsStepEndReached());
    EXPECT_STREQ(arrow("setting_arrow_right")->GetCurrentAnimationName(), "press_r");
    EXPECT_GE(arrow("setting_arrow_right")->GetFrame(), 5.0f);
    EXPECT_LT(arrow("setting_arrow_right")->GetFrame(), 7.0f);
    in.Release(kButtonRight);
    Steps(20);
    EXPECT_STREQ(arrow("setting_arrow_right")->GetCurrentAnimationName(), "loop");
    EXPECT_STREQ(arrow("setting_arrow_left")->GetCurrentAnimationName(), "loop");
    EXPECT_FLOAT_EQ(arrow("setting_arrow_right")->GetFrame(), arrow("setting_arrow_left")->GetFrame());
    // Looping, each arrow's face is whole and its shadow at half, whatever they were left at.
    const TideWalkLayerHandle right = Menu()->Layer("setting_arrow_right"), left = Menu()->Layer("setting_arrow_left");
    for (const char* c : {"tab_arrow_right0", "tab_arrow_right_shadow0"}) right.GetCast(c).SetAlphaRecursive(10);
    for (const char* c : {"tab_arrow_left_shadow1", "tab_arrow_left_shadow0"}) left.GetCast(c).SetAlphaRecursive(10);
    Step();
    EXPECT_EQ(right.GetCast("tab_arrow_right0").GetAlpha(), 255);
    EXPECT_EQ(right.GetCast("tab_arrow_right_shadow0").GetAlpha(), 128);
    EXPECT_EQ(left.GetCast("tab_arrow_left_shadow1").GetAlpha(), 255);
    EXPECT_EQ(left.GetCast("tab_arrow_left_shadow0").GetAlpha(), 128);
}

// Decide on the staff-roll row fades to black and starts the staff roll under the menu; once it
// has ended the menus start again and the viewing menu is back on page 2 with the row selected.
TEST_F(ViewingMenuTest, StaffRollPageStartsTheStaffRollAndComesBack) {
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonRight);
    PressIdle(kButtonRight);
    ASSERT_EQ(GetViewingPage(), static_cast<uint32_t>(kPageStaffRoll));
    PressIdle(kButtonDown);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return staffroll::GetStaffRoll() != nullptr; }, 100));
    EXPECT_TRUE(Menu()->IsLeavingForStaffRoll());
    EXPECT_EQ(GetMenuReturnMemory().kind, 6u);
    staffroll::GetStaffRoll()->Kill();
    ASSERT_TRUE(StepUntil([] { return SceneSwitcher::GetRequestedScene() == kSceneMainMenu; }, 20));
    Steps(3);
    ASSERT_TRUE(StepUntil([] { return Menu() != nullptr && Menu()->IsIdle(); }, 400));
    EXPECT_EQ(TopScreen(), static_cast<uint32_t>(kScreenMydataViewing));
    EXPECT_EQ(GetViewingPage(), static_cast<uint32_t>(kPageStaffRoll));
    EXPECT_FALSE(Menu()->tabBarFocus);
    EXPECT_EQ(Menu()->GetCursor(), MusicPage::kRowStaffRoll);
}

// One-digit numbers on the music player keep their tens digit: cue 1 reads "01".
TEST_F(ViewingMenuTest, OneDigitNumbersShowALeadingZero) {
    SetViewingPage(kPageMusic);
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonLeft);
    ASSERT_EQ(GetViewingPage(), static_cast<uint32_t>(kPageMusic));
    ASSERT_EQ(Menu()->GetMusicPage()->MusicIndex(), 0);
    const TideWalkCastHandle tens = Menu()->Layer("short_panel").GetCast("short_panel_txt_tens");
    ASSERT_TRUE(tens);
    EXPECT_FALSE(tens.Get()->IsHidden());
    TideWalk::ImageCast* image = tens.Get()->AsImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetCellIndex(0), 1u) << "digit 0, not lit while the tabs have the focus";
}

// The viewing menu's sounds heard: an engine without a device under the sound manager.
class ViewingMenuSoundTest : public ViewingMenuTest {
protected:
    void SetUp() override {
        SetAudioEngineFactory([](int) { return audio::Engine::CreateWithoutDevice(48000); });
        SetAudioDeviceLister([] { return std::vector<audio::OutputDeviceInfo>{}; });
        CreateAudioManager();
        ViewingMenuTest::SetUp();
    }
    void TearDown() override {
        ViewingMenuTest::TearDown();
        DestroyAudioManager();
        SetAudioEngineFactory(nullptr);
        SetAudioDeviceLister(nullptr);
    }
    static int Heard(int32_t id) {
        int n = 0;
        for (int c = 0; c < kSeChannels; ++c)
            if (GetChannelSoundId(1, c) == id && IsSePlaying(GetChannelHandle(1, c))) ++n;
        return n;
    }
};

// Left and right on the staff-roll row sound the cursor like the music player's rows, and change
// nothing: the row stays selected on its page.
TEST_F(ViewingMenuSoundTest, LeftAndRightOnTheStaffRollRowSoundTheCursor) {
    ASSERT_TRUE(EnterViewing());
    PressIdle(kButtonRight);
    PressIdle(kButtonRight);
    ASSERT_EQ(GetViewingPage(), static_cast<uint32_t>(kPageStaffRoll));
    PressIdle(kButtonDown);
    ASSERT_EQ(Menu()->GetCursor(), MusicPage::kRowStaffRoll);
    for (uint32_t b : {kButtonRight, kButtonLeft}) {
        StopAllSeImmediately();
        Press(b);
        Step();
        EXPECT_EQ(Heard(2004), 1) << b;
        Steps(2);
        EXPECT_EQ(GetViewingPage(), static_cast<uint32_t>(kPageStaffRoll));
        EXPECT_FALSE(Menu()->tabBarFocus);
        EXPECT_EQ(Menu()->GetCursor(), MusicPage::kRowStaffRoll);
    }
}

}  // namespace
}  // namespace gumo::menu::testing
