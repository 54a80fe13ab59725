// The records menu in the menu sequence: pages wrap both ways and the menu always opens on the
// records page; the league and free-room figures from the network save record; an achievement
// page shows progress (value and goal) from the statistics record and the unlock date of an
// unlocked achievement; flags that come in after the menu opened redraw the icons; cancel on the
// page tabs leaves for the my-data top menu.
#include <gtest/gtest.h>

#include <cstring>

#include "menus/mydata/profile_menu.h"
#include "menus/mydata/records_menu.h"
#include "src/game/match/game_setting.h"
#include "src/platform/audio/engine.h"
#include "src/system/file/localize.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/system_text.h"
#include "src/system/user/trophy.h"
#include "tests/menus/mydata/mydata_fixture.h"

namespace gumo::menu::testing {
namespace {

using namespace gumo::menu::mydata;

class RecordsMenuTest : public MydataFixture {
protected:
    void SetUp() override {
        MydataFixture::SetUp();
        TrophyServices t;
        t.statisticsRecord = [] { return Gumo::GetStatisticsRecord(); };
        t.statisticsExtRecord = [] { return Gumo::GetStatisticsExtRecord(0); };
        t.packedNow = [] { return Pack(2018, 3, 7, 9, 5); };
        CreateTrophySystem(std::move(t));
        GetTrophySystem()->Enable();
        // The figures' formats compared below are the English system table's.
        file::SetLanguage(1);
        systext::LoadSystemText();
        file::SetLanguage(0);
    }
    void TearDown() override {
        MydataFixture::TearDown();
        RegisterMenuScreen(kScreenMydataRecords, nullptr);
        DeleteTrophySystem();
        systext::FreeSystemText();
    }
    // The achievement system's packed date (src/system/core/date.h).
    static uint32_t Pack(int y, int mo, int d, int h, int mi) {
        return static_cast<uint32_t>((y - 2000) << 20 | mo << 16 | d << 11 | h << 6 | mi);
    }
    static RecordsMenu* Menu() { return dynamic_cast<RecordsMenu*>(Screen()); }
    bool EnterRecords() {
        if (!EnterMydata()) return false;
        if (!PressAndSettle(kButtonRight)) return false;
        return DecideInto(kScreenMydataRecords) && Menu() != nullptr;
    }
    void PressIdle(uint32_t button) {
        Press(button);
        ASSERT_TRUE(StepUntil([] { return Menu() != nullptr && Menu()->IsIdle(); }));
        Steps(2);
    }
};

TEST_F(RecordsMenuTest, PagesWrapAndTheMenuOpensOnTheRecordsPage) {
    ASSERT_TRUE(EnterRecords());
    EXPECT_EQ(Menu()->Page(), 0u);
    PressIdle(kButtonLeft);
    EXPECT_EQ(Menu()->Page(), 4u);
    PressIdle(kButtonRight);
    EXPECT_EQ(Menu()->Page(), 0u);
    PressIdle(kButtonRight);
    PressIdle(kButtonRight);
    EXPECT_EQ(Menu()->Page(), 2u);
    // Cancel on the tabs plays the closing motions, then the top menu is back.
    ASSERT_TRUE(BackInto(kScreenMydataMenu));
    ASSERT_TRUE(DecideInto(kScreenMydataRecords));
    EXPECT_EQ(Menu()->Page(), 0u);
}

// The menu's sounds heard: an engine without a device under the sound manager.
class RecordsMenuSoundTest : public RecordsMenuTest {
protected:
    void SetUp() override {
        SetAudioEngineFactory([](int) { return audio::Engine::CreateWithoutDevice(48000); });
        SetAudioDeviceLister([] { return std::vector<audio::OutputDeviceInfo>{}; });
        CreateAudioManager();
        RecordsMenuTest::SetUp();
    }
    void TearDown() override {
        RecordsMenuTest::TearDown();
        DestroyAudioManager();
        SetAudioEngineFactory(nullptr);
        SetAudioDeviceLister(nullptr);
    }
    // The effects of one frame: how many of them are sound id.
    int SoundsOfOneFrame(int32_t id) {
        StopAllSeImmediately();
        Step();
        return Heard(id);
    }
    static int Heard(int32_t id) {
        int n = 0;
        for (int c = 0; c < kSeChannels; ++c)
            if (GetChannelSoundId(1, c) == id && IsSePlaying(GetChannelHandle(1, c))) ++n;
        return n;
    }
};

// The footer's back icon clicked while the page has the focus: the focus goes back to the page
// tabs with the back sound alone (no cursor sound beside it).
TEST_F(RecordsMenuSoundTest, TheFootersBackIconSoundsBackOnly) {
    ASSERT_TRUE(EnterRecords());
    PressIdle(kButtonDown);
    ASSERT_FALSE(Menu()->TabBarFocus());
    in.mouse = true;
    in.pointerX = 0.75f * 1920, in.pointerY = 0.91f * 1080;
    Step();
    in.mouseClick = true;
    EXPECT_EQ(SoundsOfOneFrame(2004), 0);
    EXPECT_EQ(Heard(2002), 1);
    EXPECT_TRUE(Menu()->TabBarFocus());
}

// Down on the profile's tab bar gives its rows the focus with the cursor sound.
TEST_F(RecordsMenuSoundTest, DownIntoTheProfilesRowsSoundsTheCursor) {
    ASSERT_TRUE(EnterMydata());
    ASSERT_TRUE(DecideInto(kScreenMydataPlayer));
    auto* profile = dynamic_cast<ProfileMenu*>(Screen());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->tabBarFocus);
    in.Press(kButtonDown);
    EXPECT_EQ(SoundsOfOneFrame(2004), 1);
    in.Release(kButtonDown);
    EXPECT_FALSE(profile->tabBarFocus);
}

// Moving between the profile's rows sounds the cursor once per move, down to the OK row and back.
TEST_F(RecordsMenuSoundTest, MovingBetweenTheProfilesRowsSoundsTheCursor) {
    ASSERT_TRUE(EnterMydata());
    ASSERT_TRUE(DecideInto(kScreenMydataPlayer));
    auto* profile = dynamic_cast<ProfileMenu*>(Screen());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(StepUntil([&] { return profile->IsIdle(); }));
    Press(kButtonDown);
    Steps(3);
    ASSERT_FALSE(profile->tabBarFocus);
    for (const auto& [button, row] : {std::pair{kButtonDown, 1}, {kButtonDown, 2}, {kButtonDown, 3}, {kButtonUp, 2}}) {
        in.Press(button);
        EXPECT_EQ(SoundsOfOneFrame(2004), 1) << "to row " << row;
        in.Release(button);
        Steps(2);
        EXPECT_EQ(profile->GetCursor(), row);
    }
}

TEST_F(RecordsMenuTest, LeagueAndFreeRoomFigures) {
    uint8_t* n = Gumo::GetNetworkSaveRecord();
    n[1512] = 0xD0, n[1513] = 0x07;  // rating 2000
    n[1518] = 2;                     // second league
    n[1532] = 0x39, n[1533] = 0x30;  // 12345 league wins
    n[1534] = 21;
    n[1536] = 4, n[1538] = 6;
    ASSERT_TRUE(EnterRecords());
    TextManagerSeiseki* t = Menu()->GetRecordsPage()->Texts();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ShownText(0), u"Wins 9999 / Losses 21");
    EXPECT_EQ(t->ShownText(2), u"2000");
    EXPECT_FALSE(t->ShownText(1).empty());  // the rank step's name
    EXPECT_FALSE(t->ShownText(3).empty());  // the league's name
    PressIdle(kButtonA);    // into the panels
    PressIdle(kButtonDown); // free rooms
    EXPECT_EQ(Menu()->GetCursor(), 1);
    EXPECT_FALSE(Menu()->TabBarFocus());
    EXPECT_EQ(t->ShownText(4), u"Wins 4 / Losses 6");
    EXPECT_TRUE(t->ShownText(0).empty());
    PressIdle(kButtonUp);
    PressIdle(kButtonUp);   // from panel 0: back to the tabs
    EXPECT_TRUE(Menu()->TabBarFocus());
}

TEST_F(RecordsMenuTest, AchievementProgressAndUnlockDate) {
    uint8_t* stats = Gumo::GetStatisticsRecord();
    stats[1] = 7;                        // matches played
    stats[24] = 1234 & 0xFF, stats[25] = 1234 >> 8;  // gumo erased
    ASSERT_TRUE(GetTrophySystem()->Unlock(23));      // ten all clears (bronze row 5)
    ASSERT_TRUE(EnterRecords());
    PressIdle(kButtonLeft);
    PressIdle(kButtonLeft);  // page 3: the bronze collection
    TrophyPage* page = Menu()->GetTrophyPage(2);
    ASSERT_EQ(Menu()->CurrentPage(), page);
    EXPECT_EQ(page->IconCell(5), 5);   // unlocked: its own picture
    EXPECT_EQ(page->IconCell(1), 14);  // locked
    PressIdle(kButtonA);
    PressIdle(kButtonRight);  // row 1: ten matches
    TextManagerTrophy* t = page->Texts();
    EXPECT_EQ(t->NameText(), u"はじめの一歩");
    EXPECT_EQ(t->DetailText(), u"進み具合： 7 / 10");
    PressIdle(kButtonDown);
    PressIdle(kButtonDown);  // rows 6, then 11
    EXPECT_EQ(Menu()->GetCursor(), 11);
    PressIdle(kButtonRight);
    PressIdle(kButtonRight);  // row 13: 500 gumo
    EXPECT_EQ(t->DetailText(), u"進み具合：500 / 500");
    PressIdle(kButtonUp);  // row 8
    PressIdle(kButtonLeft);
    PressIdle(kButtonLeft);
    PressIdle(kButtonLeft);  // row 5: unlocked
    EXPECT_EQ(Menu()->GetCursor(), 5);
    EXPECT_EQ(t->DetailText(), u"2018/03/07 09:05 に獲得");
    PressIdle(kButtonLeft);
    PressIdle(kButtonLeft);  // row 5 begins its line: the cursor stays
    EXPECT_EQ(Menu()->GetCursor(), 5);
    PressIdle(kButtonUp);
    PressIdle(kButtonUp);  // from row 0: back to the tabs
    EXPECT_TRUE(Menu()->TabBarFocus());
}

TEST_F(RecordsMenuTest, FlagsThatComeLateRedrawTheIcons) {
    DeleteTrophySystem();
    TrophyServices t;
    t.statisticsRecord = [] { return Gumo::GetStatisticsRecord(); };
    t.statisticsExtRecord = [] { return Gumo::GetStatisticsExtRecord(0); };
    CreateTrophySystem(std::move(t));  // disabled: no flags yet
    ASSERT_TRUE(EnterRecords());
    EXPECT_FALSE(Menu()->FlagsLoaded());
    PressIdle(kButtonRight);  // gold
    TrophyPage* page = Menu()->GetTrophyPage(0);
    EXPECT_EQ(page->IconCell(0), 14);
    GetTrophySystem()->Enable();
    GetTrophySystem()->Unlock(4);  // fifty matches: gold row 1
    Steps(2);
    EXPECT_TRUE(Menu()->FlagsLoaded());
    EXPECT_EQ(page->IconCell(1), 1);
    EXPECT_EQ(page->IconCell(2), 14);
}

}  // namespace
}  // namespace gumo::menu::testing
