// The records menu and the player profile drawn headless on the software rasteriser and compared
// with PNG goldens (a quarter of the 1920x1080 frame). Regenerate with GUMO_UPDATE_GOLDENS=1 and
// look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/profile_menu.h"
#include "menus/mydata/records_menu.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/text/system_text.h"
#include "src/system/user/trophy.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu {
namespace {

class QuietInput : public CommonInput {
public:
    bool IsHeld(int, uint32_t) override { return false; }
    bool IsTriggered(int, uint32_t b) override { return (triggered & b) != 0; }
    bool IsRepeated(int, uint32_t) override { return false; }
    uint32_t GetHeld(int) override { return 0; }
    uint32_t GetTriggered(int) override { return 0; }
    uint32_t GetRepeated(int) override { return 0; }
    int GetDirectionHeld(int) override { return 0; }
    void GetPointerPosition(float* x, float* y) override { *x = *y = -100; }
    bool TakeMouseClick(bool) override { return false; }
    void KeepPointerDevice(uint32_t) override {}
    bool IsKeyboardInUse() override { return true; }
    bool IsMouseInUse() override { return false; }
    bool IsKeyTriggered(uint8_t) override { return false; }
    int CountInputDevices() override { return 1; }
    int CountPads() override { return 0; }
    void SetPlayerDeviceMap(bool, int) override {}
    uint32_t triggered = 0;
};


// A cast's box on the screen: its image size scaled about its world position.
struct CastBox {
    float left, top, right, bottom;
};
CastBox BoxOf(const TideWalkCastHandle& c) {
    float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
    c.GetWorldPositionAndScale(pos, scale);
    c.GetImageSize(size);
    const float w = size[0] * std::fabs(scale[0]) / 2, h = size[1] * std::fabs(scale[1]) / 2;
    return {pos[0] - w, pos[1] - h, pos[0] + w, pos[1] + h};
}

// Each named cast (layer, cast) of the screen's scene stands inside the menu frame's page panel,
// its white box, which the screen shows.
void ExpectInsideThePagePanel(CommonMenuTWTask* screen, std::initializer_list<std::pair<const char*, const char*>> casts) {
    MenuFrame* frame = MainMenuSeq::GetMenuFrame();
    TideWalkScenePlayer* framePlayer = frame != nullptr ? frame->GetScenePlayer() : nullptr;
    ASSERT_TRUE(framePlayer != nullptr && screen->GetScenePlayer() != nullptr);
    const TideWalkLayerHandle white = framePlayer->GetLayer(kFrameWhiteBoxLayer);
    ASSERT_TRUE(white.IsVisible()) << "the screen shows the page panel";
    const CastBox page = BoxOf(white.GetCast("white_box"));
    for (const auto& [layer, cast] : casts) {
        const TideWalkLayerHandle l = screen->GetScenePlayer()->GetLayer(layer);
        const TideWalkCastHandle c = l.GetCast(cast);
        ASSERT_TRUE(l.IsVisible() && c) << layer << " / " << cast;
        const CastBox b = BoxOf(c);
        EXPECT_TRUE(b.right > b.left && b.bottom > b.top) << cast;
        EXPECT_TRUE(b.left >= page.left && b.right <= page.right && b.top >= page.top && b.bottom <= page.bottom)
            << cast << " at " << b.left << " " << b.top << " " << b.right << " " << b.bottom << " outside the page panel "
            << page.left << " " << page.top << " " << page.right << " " << page.bottom;
    }
}

class RecordsGolden : public MenuGoldenFixture {
public:
    using MenuGoldenFixture::Frame;
    using MenuGoldenFixture::FrameWithReads;
    using MenuGoldenFixture::StepUntil;

protected:
    QuietInput input_;
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        systext::LoadSystemText();
        TrophyServices t;
        t.statisticsRecord = [] { return Gumo::GetStatisticsRecord(); };
        t.statisticsExtRecord = [] { return Gumo::GetStatisticsExtRecord(0); };
        t.packedNow = [] { return static_cast<uint32_t>(26 << 20 | 12 << 16 | 15 << 11 | 5 << 6 | 30); };
        CreateTrophySystem(std::move(t));
        GetTrophySystem()->Enable();
    }
    void TearDown() override {
        RegisterMenuScreen(kScreenMainMenu, nullptr);
        mydata::GetMydataMenuMemory() = {};
        MenuGoldenFixture::TearDown();
        DeleteTrophySystem();
        systext::FreeSystemText();
    }
    // The language and the system texts read in it.
    static void UseLanguage(uint32_t language) {
        file::SetLanguage(language);
        systext::FreeSystemText();
        systext::LoadSystemText();
    }
    CommonMenuTWTask* Start(MenuScreenFactory factory) {
        RegisterMenuScreen(kScreenMainMenu, factory);
        SceneSwitcher::Start(kSceneMainMenu);
        for (int i = 0; i < 10 && (MainMenuSeq::Get() == nullptr || MainMenuSeq::Get()->GetCurrentScreen() == nullptr); ++i)
            Frame();
        MainMenuSeq* seq = MainMenuSeq::Get();
        if (seq == nullptr) return nullptr;
        auto* screen = dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen());
        if (screen != nullptr) screen->SetInput(&input_);
        return screen;
    }
};

// The records page on the league panel: battle record, rank step, rating and league.
TEST_F(RecordsGolden, RecordsPageOnTheLeague) {
    uint8_t* n = Gumo::GetNetworkSaveRecord();
    n[1512] = 0x10, n[1513] = 0x27;  // rating 10000
    n[1518] = 4;
    n[1532] = 57, n[1534] = 31;
    CommonMenuTWTask* screen = Start(mydata::CreateRecordsMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    auto* menu = dynamic_cast<mydata::RecordsMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    menu->DoAction(0, true);
    for (int i = 0; i < 30; ++i) Frame();
    // The info panel and its title plate stand inside the page panel, as the page's own panel does.
    ExpectInsideThePagePanel(screen, {{"setting_panel", "page_bg"}, {"info_panel", "info_bg"}, {"sub_index_panel0", "sub_bg"}});
    EXPECT_TRUE(test::MatchesGolden(Capture(), "records_league"));
}

// The same page in English: the painted tabs, title and panel labels are the English ones, and
// the record's words those of the English system texts (read after the language, as the
// start-up does).
TEST_F(RecordsGolden, RecordsPageOnTheLeagueInEnglish) {
    const uint32_t language = file::GetLanguage();
    UseLanguage(1);
    uint8_t* n = Gumo::GetNetworkSaveRecord();
    n[1512] = 0x10, n[1513] = 0x27;  // rating 10000
    n[1518] = 4;
    n[1532] = 57, n[1534] = 31;
    CommonMenuTWTask* screen = Start(mydata::CreateRecordsMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    auto* menu = dynamic_cast<mydata::RecordsMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    menu->DoAction(0, true);
    for (int i = 0; i < 30; ++i) Frame();
    UseLanguage(language);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "records_league_en"));
}

// The free rooms' panel in both languages: its one record box stands in its row, beside its
// label, and the league's rows are gone.
class RecordsFreeRooms : public RecordsGolden, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RecordsFreeRooms, Golden) {
    const uint32_t language = file::GetLanguage();
    UseLanguage(GetParam());
    uint8_t* n = Gumo::GetNetworkSaveRecord();
    n[1532] = 57, n[1534] = 31;  // the league's record, not shown here
    n[1536] = 12, n[1538] = 5;   // the free rooms' record
    ClearMenuReturnMemory();     // the menus start on the records, whatever ran before
    CommonMenuTWTask* screen = Start(mydata::CreateRecordsMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    auto* menu = dynamic_cast<mydata::RecordsMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    menu->DoAction(0, true);
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_NE(menu->GetRecordsPage(), nullptr);
    menu->GetRecordsPage()->OnCursorMoved(1);
    for (int i = 0; i < 30; ++i) Frame();
    const mydata::TextManagerSeiseki* texts = menu->GetRecordsPage()->Texts();
    ASSERT_NE(texts, nullptr);
    for (int32_t b = 0; b < 4; ++b) EXPECT_TRUE(texts->ShownText(b).empty()) << "box " << b;
    EXPECT_FALSE(texts->ShownText(4).empty());
    UseLanguage(language);
    EXPECT_TRUE(test::MatchesGolden(Capture(), GetParam() == 0 ? "records_free_rooms" : "records_free_rooms_en"));
}

INSTANTIATE_TEST_SUITE_P(JapaneseAndEnglish, RecordsFreeRooms, ::testing::Values(0u, 1u));

// The gold collection with two achievements unlocked and the cursor on the locked third one,
// whose progress shows.
TEST_F(RecordsGolden, GoldCollectionWithProgress) {
    uint8_t* stats = Gumo::GetStatisticsRecord();
    stats[1] = 64;  // matches played
    GetTrophySystem()->Unlock(4);
    GetTrophySystem()->Unlock(22);
    CommonMenuTWTask* screen = Start(mydata::CreateRecordsMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    auto* menu = dynamic_cast<mydata::RecordsMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    // To page 1 (gold) as a right press would, then into the icons on row 2.
    input_.triggered = kButtonRight;
    Frame();
    input_.triggered = 0;
    for (int i = 0; i < 20; ++i) Frame();
    ASSERT_EQ(menu->Page(), 1u);
    menu->DoAction(0, true);
    for (int i = 0; i < 10; ++i) Frame();
    menu->GetTrophyPage(0)->OnCursorMoved(2);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(menu->GetTrophyPage(0)->Texts()->DetailText(), u"進み具合： 64 / 100");
    EXPECT_TRUE(test::MatchesGolden(Capture(), "records_gold"));
}

// The preview of a profile tab as drawn: its layer shown, and each of the casts standing in for the
// loaded pictures shown with a loaded texture in the place of its stand-in.
bool PreviewShown(mydata::ProfileMenu* menu, const char* layer, std::initializer_list<const char*> casts) {
    TideWalkScenePlayer* scene = menu->MainScene();
    const TideWalkLayerHandle l = menu->Layer(layer);
    if (scene == nullptr || menu->GetProject() == nullptr || !l || !l.IsVisible()) return false;
    const TextureOverrideTable* overrides = scene->GetTextureOverrides();
    for (const char* cast : casts) {
        const TideWalkCastHandle c = l.GetCast(cast);
        const int32_t slot = menu->GetProject()->FindTextureIndex(cast);
        if (!c || c.Get()->IsHidden() || overrides == nullptr || slot < 0 ||
            static_cast<size_t>(slot) >= overrides->entries.size() || overrides->entries[static_cast<size_t>(slot)].texture == nullptr)
            return false;
    }
    return true;
}

// The profile's character tab with the rows entered on the hometown row (lit), the favourite
// character's large picture in the preview (read in the background: the frames poll the file
// requests as the frame loop does, and the tab waits for the picture before its rows are entered).
TEST_F(RecordsGolden, ProfileCharacterTab) {
    CommonMenuTWTask* screen = Start(mydata::CreateProfileMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) FrameWithReads();
    auto* menu = dynamic_cast<mydata::ProfileMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    input_.triggered = kButtonRight;
    FrameWithReads();
    input_.triggered = 0;
    for (int i = 0; i < 20; ++i) FrameWithReads();
    ASSERT_EQ(menu->Tab(), 1u);
    ASSERT_TRUE(StepUntil([&] { return PreviewShown(menu, "mychara_thumbnail", {"dummy_chara_tex_l"}); },
                          "the favourite character's picture in the preview"));
    menu->DoAction(0, true);
    for (int i = 0; i < 10; ++i) FrameWithReads();
    menu->InitCursor(1);
    menu->OnCursorMove(1);
    for (int i = 0; i < 30; ++i) FrameWithReads();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "profile_character"));
}

// The icon tab with the rows entered on the picture row: the assembled icon from the icon archives
// (read in the background; the tab waits for the icon before its rows are entered) and the names
// of its parts, in Japanese and in English (the part names' tables of each language).
void ShowIconTab(RecordsGolden* t, CommonMenuTWTask* screen) {
    for (int i = 0; i < 60; ++i) t->FrameWithReads();
    auto* menu = dynamic_cast<mydata::ProfileMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Tab(), 0u);
    ASSERT_TRUE(t->StepUntil(
        [&] {
            return PreviewShown(menu, "playericon_thumbnail",
                                {"dummy_playericon_frame_ll", "dummy_playericon_chara_ll", "dummy_playericon_bg_ll"});
        },
        "the assembled icon in the preview"));
    menu->DoAction(0, true);
    for (int i = 0; i < 10; ++i) t->FrameWithReads();
    menu->InitCursor(1);
    menu->OnCursorMove(1);
    for (int i = 0; i < 60; ++i) t->FrameWithReads();
    EXPECT_EQ(menu->GetTab(0)->Value(1), 7);
}

TEST_F(RecordsGolden, ProfileIconTab) {
    uint8_t* game = Gumo::GetGameSaveRecord();
    game[75] = 7, game[76] = 4, game[77] = 2;  // picture, background, frame
    CommonMenuTWTask* screen = Start(mydata::CreateProfileMenuScreen);
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowIconTab(this, screen));
    EXPECT_TRUE(test::MatchesGolden(Capture(), "profile_icon"));
}

TEST_F(RecordsGolden, ProfileIconTabInEnglish) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(1);
    uint8_t* game = Gumo::GetGameSaveRecord();
    game[75] = 7, game[76] = 4, game[77] = 2;
    CommonMenuTWTask* screen = Start(mydata::CreateProfileMenuScreen);
    ASSERT_NE(screen, nullptr);
    ShowIconTab(this, screen);
    file::SetLanguage(language);
    ASSERT_FALSE(HasFatalFailure());
    // The preview's panel and the description's window stand inside the page panel.
    ExpectInsideThePagePanel(screen, {{"setteing_panel", "page_bg"}, {"playertop_panel", "info_bg"},
                                      {"message_window", "window_bg"}, {"playericon_thumbnail", "icon_plate"}});
    EXPECT_TRUE(test::MatchesGolden(Capture(), "profile_icon_en"));
}

// The decoration tab on the tab bar: the default decoration written at the first opening.
TEST_F(RecordsGolden, ProfileDecorationTab) {
    CommonMenuTWTask* screen = Start(mydata::CreateProfileMenuScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    auto* menu = dynamic_cast<mydata::ProfileMenu*>(screen);
    ASSERT_NE(menu, nullptr);
    input_.triggered = kButtonLeft;
    Frame();
    input_.triggered = 0;
    for (int i = 0; i < 40; ++i) Frame();
    ASSERT_EQ(menu->Tab(), 2u);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "profile_decoration"));
}

}  // namespace
}  // namespace gumo::menu
