// The broadcast station's screens drawn headless over a fake data manager: golden frames of the
// browser and the posting screen (a quarter of the 1920x1080 frame; regenerate with
// GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it), and the roads
// through them: lists switched with their own positions, a replay downloaded and watched and the
// way back to the same row, a failed download, a post with its waiting popup and a watched replay
// losing its "new" mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menus/frame/common_input.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/online/online_link.h"
#include "menus/station/station_link.h"
#include "menus/station/station_screens.h"
#include "menus/station/station_tables.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/text_writer.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"
#include "src/system/save/ext_save.h"
#include "src/system/text/system_text.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/online/facade_mouse.h"
#include "tests/menus/online/fake_link.h"
#include "tests/menus/station/fake_station.h"

namespace gumo::menu {
namespace {

class Keys : public CommonInput {
public:
    uint32_t press = 0;
    uint32_t hold = 0;  // held and repeating, not pressed afresh
    uint8_t key = 0;  // a key code pressed with it
    float px = -100, py = -100;  // the pointer (target pixels); in use when on screen
    bool click = false;
    bool IsHeld(int p, uint32_t m) override { return p == 0 && ((press | hold) & m) != 0; }
    bool IsTriggered(int p, uint32_t m) override { return p == 0 && (press & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return p == 0 && ((press | hold) & m) != 0; }
    uint32_t GetHeld(int p) override { return p == 0 ? press | hold : 0; }
    uint32_t GetTriggered(int p) override { return p == 0 ? press : 0; }
    uint32_t GetRepeated(int p) override { return p == 0 ? press | hold : 0; }
    int GetDirectionHeld(int p) override { return p == 0 && ((press | hold) & kButtonDirections) != 0 ? 1 : 0; }
    void GetPointerPosition(float* x, float* y) override {
        *x = px;
        *y = py;
    }
    bool TakeMouseClick(bool) override { return std::exchange(click, false); }
    // As the input layer does: kept buttons are pressed in the next frame.
    void KeepPointerDevice(uint32_t bits) override { kept |= bits; }
    uint32_t kept = 0;
    bool IsKeyboardInUse() override { return true; }
    bool IsMouseInUse() override { return px >= 0; }
    bool IsKeyTriggered(uint8_t code) override { return code == key; }
    int CountInputDevices() override { return 2; }
    int CountPads() override { return 1; }
    void SetPlayerDeviceMap(bool, int) override {}
};

void PutName(uint8_t* at, const char16_t* name) {
    for (int k = 0; name[k] != 0 && k < 17; ++k) {
        at[2 * k] = static_cast<uint8_t>(name[k] & 0xFF);
        at[2 * k + 1] = static_cast<uint8_t>(name[k] >> 8);
    }
}

// A header as a posted list or the save file holds it: rule, players with names, characters and
// computer marks, the recording date, the poster and the upload date.
std::vector<uint8_t> Header(uint8_t players, uint8_t rule, int day, int minute, const char16_t* poster,
                            const std::vector<int>& cpu = {}) {
    std::vector<uint8_t> h(368, 0);
    std::memcpy(h.data(), "GREC", 4);
    h[4] = 23;
    h[5] = 1;
    h[6] = rule;
    h[7] = players;
    h[17] = 1;
    h[32] = static_cast<uint8_t>(2026 & 0xFF);
    h[33] = static_cast<uint8_t>(2026 >> 8);
    h[34] = 12;
    h[35] = static_cast<uint8_t>(day);
    h[36] = 20;
    h[37] = static_cast<uint8_t>(minute);
    static const char16_t* names[4] = {u"Mika", u"Ronan", u"Suzu", u"Tavi"};
    for (int p = 0; p < players; ++p) {
        uint8_t* s = h.data() + 40 + 64 * p;
        PutName(s, names[p]);
        s[36] = static_cast<uint8_t>((day * 5 + p * 7) % 24);
        for (int c : cpu)
            if (c == p) s[45] = 1;
    }
    PutName(h.data() + 316, poster);
    h[352] = 26;
    h[354] = 12;
    h[355] = static_cast<uint8_t>(day);
    h[356] = 21;
    h[357] = static_cast<uint8_t>(minute);
    return h;
}

class StationScreens : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        SysRandSetState(0);  // the television wall's picks come from the process-wide draws
        ASSERT_TRUE(systext::LoadSystemText());
        Gumo::InitGameSettingStore();
        Gumo::GetGameProgressFlags()[12] |= 0x80;  // the explanation was seen
        online_.active = true;
        SetOnlineMenuLink(&online_);
        station::SetStationLink(&link_);
        station::RegisterStationScreens();
        station::GetStationMemory() = {};
        // The playback scene stands in as an empty root.
        RegisterSceneFactory(kSceneBattle2P, [](TaskBase*) { return new TaskBase(1, nullptr); });
        save::CreateExtSaveDataUtility();
        const char16_t* posters[] = {u"Aoi", u"Bram", u"Cleo", u"Dax", u"Eun", u"Fern", u"Gil", u"Hana", u"Ito", u"Juno"};
        for (int i = 0; i < 10; ++i) {
            const uint8_t players = static_cast<uint8_t>(2 + i % 3);
            link_.lists[0].push_back({Header(players, static_cast<uint8_t>(i % 2), 1 + i, i, posters[i], i == 1 ? std::vector<int>{1} : std::vector<int>{}),
                                      100u + static_cast<uint64_t>(i), i < 3});
        }
        for (int i = 0; i < 3; ++i) link_.lists[1].push_back(link_.lists[0][static_cast<size_t>(7 + i)]);
        link_.lists[2] = link_.lists[0];
        link_.lists[3] = {link_.lists[0][2]};
        link_.own = 102;
        link_.replay = std::vector<uint8_t>(92784, 0);
        const std::vector<uint8_t> watched = Header(2, 1, 3, 5, u"", {1});
        std::memcpy(link_.replay.data(), watched.data(), 368);
    }
    void TearDown() override {
        mouse_.reset();
        station::SetStationLink(nullptr);
        SetOnlineMenuLink(nullptr);
        for (uint32_t id : {kScreenBroadcast, kScreenReplayPost, kScreenReplayPost2}) RegisterMenuScreen(id, nullptr);
        save::DestroyExtSaveDataUtility();
        RegisterSceneFactory(kSceneBattle2P, nullptr);
        systext::FreeSystemText();
        MenuGoldenFixture::TearDown();
    }
    // Frames without drawing (the roads need no pixels); Drawn() draws one for a capture.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            const uint32_t kept = std::exchange(keys_.kept, 0);
            keys_.press |= kept;
            Feed();
            if (mouse_) mouse_->Read();
            SceneSwitcher::Step();
            TaskManager::Execute();
            ClearDrawLayerLists();
            TaskManager::DeleteKilled();
            online_.Tick();
            keys_.press &= ~kept;
        }
    }
    test::Image Drawn() {
        Feed();
        Frame();
        return Capture();
    }
    // The screens read the test's keys, or with a facade mouse their own input (the facade).
    void Feed() {
        if (MainMenuSeq* seq = MainMenuSeq::Get(); seq != nullptr && seq->GetCurrentScreen() != nullptr)
            seq->GetCurrentScreen()->SetInput(mouse_ ? nullptr : &keys_);
    }
    // Frames until the scene is requested (the frame of the request: the return slot is set).
    bool UntilRequested(uint32_t scene, int limit = 120) {
        for (int i = 0; i < limit && SceneSwitcher::GetRequestedScene() != scene; ++i) Frames(1);
        return SceneSwitcher::GetRequestedScene() == scene;
    }
    void Press(uint32_t button, int after = 30) {
        keys_.press = button;
        Frames(1);
        keys_.press = 0;
        Frames(after);
    }
    CommonMenuTWTask* Screen() {
        MainMenuSeq* seq = MainMenuSeq::Get();
        return seq != nullptr ? dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen()) : nullptr;
    }
    uint32_t Top() {
        MainMenuSeq* seq = MainMenuSeq::Get();
        return seq != nullptr && seq->GetStackCount() > 0 ? seq->GetStackEntry(seq->GetStackCount() - 1) : 0;
    }
    void OpenBrowser() {
        SceneSwitcher::Start(kSceneBroadcastBrowser);
        Frames(150);
        ASSERT_NE(Screen(), nullptr);
        ASSERT_TRUE(Screen()->IsIdle());
    }
    void OpenPosting() {
        SceneSwitcher::Start(kSceneMenuScreen31);
        Frames(150);
        ASSERT_NE(Screen(), nullptr);
        ASSERT_TRUE(Screen()->IsIdle());
    }
    // Every layer of the screen named `layer` that is shown stands with its cast `cast` inside
    // the menu frame's page panel, its white box; the number of such layers, and of them those
    // drawn (their cast's global alpha above 0) in *drawn.
    int InsideThePagePanel(const char* layerName, const char* castName, int* drawn = nullptr) {
        struct Box {
            float left, top, right, bottom;
        };
        const auto box = [](const TideWalkCastHandle& c) {
            float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
            c.GetWorldPositionAndScale(pos, scale);
            c.GetImageSize(size);
            const float w = size[0] * std::fabs(scale[0]) / 2, h = size[1] * std::fabs(scale[1]) / 2;
            return Box{pos[0] - w, pos[1] - h, pos[0] + w, pos[1] + h};
        };
        MenuFrame* frame = MainMenuSeq::GetMenuFrame();
        TideWalkScenePlayer* framePlayer = frame != nullptr ? frame->GetScenePlayer() : nullptr;
        TideWalkScenePlayer* player = Screen() != nullptr ? Screen()->GetScenePlayer() : nullptr;
        if (framePlayer == nullptr || player == nullptr || !player->GetScene()) {
            ADD_FAILURE() << "no frame or screen";
            return 0;
        }
        const TideWalkLayerHandle white = framePlayer->GetLayer(kFrameWhiteBoxLayer);
        EXPECT_TRUE(white.IsVisible()) << "the screen shows the page panel";
        const Box page = box(white.GetCast("white_box"));
        int shown = 0;
        if (drawn != nullptr) *drawn = 0;
        for (const TideWalk::LayerRef& layer : player->GetScene()->Layers()) {
            const TideWalkLayerHandle l(layer);
            if (layer->GetName() != layerName || !l.IsVisible()) continue;
            ++shown;
            const TideWalkCastHandle c = l.GetCast(castName);
            if (drawn != nullptr && c.GetGlobalAlpha() > 0) ++*drawn;
            const Box r = box(c);
            EXPECT_TRUE(r.left >= page.left && r.right <= page.right && r.top >= page.top && r.bottom <= page.bottom)
                << layerName << " " << shown << " at " << r.left << " " << r.top << " " << r.right << " " << r.bottom
                << " outside the page panel " << page.left << " " << page.top << " " << page.right << " " << page.bottom;
        }
        return shown;
    }
    // Every row of the screen's list (the visible copies of "list", the cursor row enlarged)
    // stands inside the menu frame's page panel, its white box; the number of rows.
    int RowsInsideThePagePanel() {
        struct Box {
            float left, top, right, bottom;
        };
        const auto box = [](const TideWalkCastHandle& c) {
            float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
            c.GetWorldPositionAndScale(pos, scale);
            c.GetImageSize(size);
            const float w = size[0] * std::fabs(scale[0]) / 2, h = size[1] * std::fabs(scale[1]) / 2;
            return Box{pos[0] - w, pos[1] - h, pos[0] + w, pos[1] + h};
        };
        MenuFrame* frame = MainMenuSeq::GetMenuFrame();
        TideWalkScenePlayer* framePlayer = frame != nullptr ? frame->GetScenePlayer() : nullptr;
        TideWalkScenePlayer* player = Screen() != nullptr ? Screen()->GetScenePlayer() : nullptr;
        if (framePlayer == nullptr || player == nullptr || !player->GetScene()) {
            ADD_FAILURE() << "no frame or screen";
            return 0;
        }
        const TideWalkLayerHandle white = framePlayer->GetLayer(kFrameWhiteBoxLayer);
        EXPECT_TRUE(white.IsVisible()) << "the screen shows the page panel";
        const Box page = box(white.GetCast("white_box"));
        int rows = 0;
        for (const TideWalk::LayerRef& layer : player->GetScene()->Layers()) {
            const TideWalkLayerHandle row(layer);
            if (layer->GetName() != "list" || !row.IsVisible()) continue;
            ++rows;
            const Box r = box(row.GetCast("list_panel0"));
            EXPECT_TRUE(r.left >= page.left && r.right <= page.right && r.top >= page.top && r.bottom <= page.bottom)
                << "row " << rows << " at " << r.left << " " << r.top << " " << r.right << " " << r.bottom
                << " outside the page panel " << page.left << " " << page.top << " " << page.right << " "
                << page.bottom;
        }
        return rows;
    }
    // The cells of the player labels shown (the visible copies of "player"), in the order of
    // their places from the left.
    std::vector<int> LabelCells() {
        std::vector<std::pair<float, int>> shown;
        for (const TideWalk::LayerRef& layer : Screen()->GetScenePlayer()->GetScene()->Layers()) {
            const TideWalkLayerHandle l(layer);
            if (layer->GetName() != "player" || !l.IsVisible()) continue;
            const TideWalkCastHandle logo = l.GetCast("player_logo");
            float pos[2] = {}, scale[2] = {};
            l.GetCast("null_player").GetWorldPositionAndScale(pos, scale);
            TideWalk::ImageCast* image = logo.Get() != nullptr ? logo.Get()->AsImage() : nullptr;
            if (image == nullptr) {
                ADD_FAILURE() << "a label without its logo";
                continue;
            }
            shown.emplace_back(pos[0] + pos[1] * 0.001f, image->GetCellIndex(image->GetImageMode() == 1 ? 1 : 0));
        }
        std::sort(shown.begin(), shown.end());
        std::vector<int> cells;
        for (const auto& s : shown) cells.push_back(s.second);
        return cells;
    }
    // A four-player replay header of the game type whose players carry entrant bits a (byte 63)
    // and computer levels b (byte 45, non-zero: a computer).
    static std::vector<uint8_t> LabelledHeader(uint8_t gameType, const uint8_t a[4], const uint8_t b[4]) {
        std::vector<uint8_t> h = Header(4, 1, 3, 0, u"Ivo");
        h[5] = gameType;
        for (int p = 0; p < 4; ++p) {
            h[40 + 64 * p + 63] = a[p];
            h[40 + 64 * p + 45] = b[p];
        }
        return h;
    }
    // The texts the screen's own text boxes have placed, one string per box.
    std::vector<std::u16string> PlacedTexts() {
        std::vector<std::u16string> texts;
        if (Screen() == nullptr) return texts;
        for (TaskBase* t = Screen()->FirstChild(); t != nullptr; t = t->NextSibling()) {
            const auto* box = dynamic_cast<MessageManager*>(t);
            const TextWriter* w = box != nullptr ? box->Writer() : nullptr;
            if (w == nullptr) continue;
            // Each placed character follows its position code (0xF801 and two operands).
            std::u16string placed;
            const char16_t* b = w->Buffer();
            for (size_t i = 0; i + 3 < w->UnitsUsed(); ++i) {
                if (b[i] != 0xF801) continue;
                i += 3;
                if (b[i] < 0xF800 || b[i] > 0xF8FF) placed += b[i];
            }
            if (!placed.empty()) texts.push_back(placed);
        }
        return texts;
    }
    static bool Has(const std::vector<std::u16string>& texts, const std::u16string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Replay version bytes and the version number the info panel prints for them.
    struct VersionCase {
        uint8_t byte;
        const char16_t* shown;
    };
    static constexpr VersionCase kVersionCases[] = {{22, u"1"}, {23, u"2"}, {30, u"0"}};
    struct LabelCase {
        uint8_t gameType;
        uint8_t a[4], b[4];
        std::vector<int> cells;  // of the shown labels, in player order
    };

    testing::FakeOnlineLink online_;
    testing::FakeStationLink link_;
    Keys keys_;
    std::unique_ptr<testing::FacadeMouse> mouse_;  // set: the screens play through the input facade
};

TEST_F(StationScreens, BrowserGolden) {
    OpenBrowser();
    EXPECT_EQ(link_.refreshes, 1);
    Press(kButtonDown, 10);
    Press(kButtonDown, 60);
    EXPECT_EQ(RowsInsideThePagePanel(), 8);
    // The television wall stands on the page panel, every television inside it.
    EXPECT_EQ(InsideThePagePanel("bg", "tv_frame"), 28);
    EXPECT_TRUE(test::MatchesGolden(Drawn(), "station_browser"));
}

// The browser in English: the painted rule and match logos, tags and titles are the English ones.
TEST_F(StationScreens, BrowserGoldenInEnglish) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(1);
    OpenBrowser();
    Press(kButtonDown, 10);
    Press(kButtonDown, 60);
    file::SetLanguage(language);
    EXPECT_TRUE(test::MatchesGolden(Drawn(), "station_browser_en"));
}

TEST_F(StationScreens, BrowserEmptyListGolden) {
    for (auto& l : link_.lists) l.clear();
    OpenBrowser();
    Press(kButtonA, 20);
    EXPECT_EQ(link_.downloads, 0) << "decide on an empty list does nothing";
    // Rows without an entry show nothing: no empty bars.
    int drawnRows = 0;
    InsideThePagePanel("list", "list_panel0", &drawnRows);
    EXPECT_EQ(drawnRows, 0);
    EXPECT_EQ(InsideThePagePanel("bg", "tv_frame"), 28);
    EXPECT_TRUE(test::MatchesGolden(Drawn(), "station_browser_empty"));
}

TEST_F(StationScreens, ListsCycleAndKeepTheirOwnPositions) {
    OpenBrowser();
    Press(kButtonDown, 10);
    Press(kButtonDown, 10);
    Press(kButtonDown, 10);
    // A list change lets the rows leave and enter one after another (about 70 frames).
    Press(kButtonRightShoulder, 90);  // list 1
    Press(kButtonDown, 10);
    Press(kButtonRightShoulder, 90);  // list 2
    Press(kButtonRightShoulder, 90);  // list 3
    Press(kButtonRightShoulder, 90);  // back to list 0
    Press(kButtonA, 1);
    ASSERT_TRUE(UntilRequested(kSceneBattle2P));
    ASSERT_EQ(link_.downloads, 1);
    EXPECT_EQ(link_.downloadKind, 0u);
    EXPECT_EQ(link_.downloadIndex, 3u) << "list 0 kept its row";
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), kSceneBroadcastBrowser);
    EXPECT_EQ(Gumo::GetGameSetting()->playKind, Gumo::kPlayReplay);
    // Back from the replay: the same list at the same row.
    TaskManager::Term();
    TaskManager::Init();
    SceneSwitcher::Reset();
    RegisterMenuSequenceScenes();
    OpenBrowser();
    Press(kButtonA, 40);
    EXPECT_EQ(link_.downloads, 2);
    EXPECT_EQ(link_.downloadIndex, 3u);
}

TEST_F(StationScreens, ListsThatCannotBeLoadedSaySoAndLeave) {
    link_.refreshOk = false;
    SceneSwitcher::Start(kSceneNetworkTop);
    Frames(5);
    MainMenuSeq::RequestScreen(kScreenBroadcast);
    Frames(120);
    auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetCurrentPopup(), 2);
    Press(kButtonA, 80);
    EXPECT_NE(Top(), static_cast<uint32_t>(kScreenBroadcast));
}

// The player labels of the entry under the cursor: a replay of five to eight players (game type
// 4) names its players from their entrant bits a and computer level b (b 0: a; b 8 or more: 8;
// else 8 + a(a - 1)/2 + b); other replays count the humans and computers before each player.
TEST_F(StationScreens, PlayerLabelsOfTheEntryUnderTheCursor) {
    const LabelCase cases[] = {
        {4, {3, 2, 1, 3}, {0, 1, 9, 2}, {3, 10, 8, 13}},
        {1, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 9, 11, 1}},
    };
    for (const LabelCase& c : cases) {
        for (auto& l : link_.lists) l = {{LabelledHeader(c.gameType, c.a, c.b), 5, false}};
        OpenBrowser();
        EXPECT_EQ(LabelCells(), c.cells) << "game type " << int(c.gameType);
        SceneSwitcher::Start(kSceneNetworkTop);
        Frames(30);
    }
}

// The info panel prints the version number of the entry under the cursor as a number.
TEST_F(StationScreens, TheInfoPanelPrintsTheReplayVersion) {
    for (const VersionCase& c : kVersionCases) {
        std::vector<uint8_t> h = Header(2, 1, 3, 0, u"Ivo");
        h[4] = c.byte;
        for (auto& l : link_.lists) l = {{h, 5, false}};
        OpenBrowser();
        EXPECT_TRUE(Has(PlacedTexts(), c.shown)) << "version byte " << int(c.byte);
        SceneSwitcher::Start(kSceneNetworkTop);
        Frames(30);
    }
}

TEST_F(StationScreens, ThePointerPicksARowAndAClickDownloadsIt) {
    OpenBrowser();
    keys_.px = 330;
    keys_.py = 330 + 72 * 4;  // the fifth row (generated layout)
    Frames(10);  // the row's highlight motion ends (a press while it moves is refused)
    keys_.click = true;
    Frames(1);
    keys_.px = keys_.py = -100;
    Frames(40);
    ASSERT_EQ(link_.downloads, 1);
    EXPECT_EQ(link_.downloadIndex, 4u);
}

TEST_F(StationScreens, ListSwitchGoesThroughEveryList) {
    OpenBrowser();
    Press(kButtonLeftShoulder, 90);
    Press(kButtonA, 40);
    ASSERT_EQ(link_.downloads, 1);
    EXPECT_EQ(link_.downloadKind, 3u) << "left from list 0 is list 3";
}

TEST_F(StationScreens, AFailedDownloadSaysSoAndLeaves) {
    link_.downloadOk = false;
    SceneSwitcher::Start(kSceneNetworkTop);
    Frames(5);
    MainMenuSeq::RequestScreen(kScreenBroadcast);
    Frames(150);
    ASSERT_EQ(Top(), static_cast<uint32_t>(kScreenBroadcast));
    Press(kButtonA, 60);
    EXPECT_EQ(link_.downloads, 1);
    EXPECT_NE(SceneSwitcher::GetRequestedScene(), kSceneBattle2P);
    Press(kButtonA, 80);  // the notice's OK
    EXPECT_NE(Top(), static_cast<uint32_t>(kScreenBroadcast)) << "the screen went back";
}

// A downloaded replay of a game type the playback refuses (an endless run: the game records
// none, so only an edited upload holds one) is told like a failed download; no scene is asked for.
TEST_F(StationScreens, ADownloadedReplayThatCannotBePlayedSaysSoAndLeaves) {
    link_.replay.assign(92784, 0);
    link_.replay[5] = 2;  // the endless mode
    link_.replay[6] = 1;
    link_.replay[7] = 2;
    std::vector<std::string> warnings;
    log::SetSink([&](log::Level level, const std::string& line) {
        if (level == log::Level::Warn) warnings.push_back(line);
    });
    SceneSwitcher::Start(kSceneNetworkTop);
    Frames(5);
    MainMenuSeq::RequestScreen(kScreenBroadcast);
    Frames(150);
    ASSERT_EQ(Top(), static_cast<uint32_t>(kScreenBroadcast));
    Press(kButtonA, 60);
    log::SetSink(nullptr);
    EXPECT_EQ(link_.downloads, 1);
    EXPECT_EQ(warnings, std::vector<std::string>{"station: a replay of game type 2 cannot be played back"});
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), static_cast<uint32_t>(kSceneNetworkTop)) << "no playback scene";
    EXPECT_EQ(Gumo::GetGameSetting()->playKind, 0u) << "the game setting is not touched";
    Press(kButtonA, 80);  // the notice's OK
    EXPECT_NE(Top(), static_cast<uint32_t>(kScreenBroadcast)) << "the screen went back";
}

TEST_F(StationScreens, RKeyOpensThePostingScreenAndBackReturns) {
    OpenBrowser();
    keys_.key = 0x13;
    Press(0, 60);
    keys_.key = 0;
    EXPECT_EQ(Top(), static_cast<uint32_t>(kScreenReplayPost2));
    EXPECT_GE(link_.destroyed, 1) << "the browser dropped its manager before the push";
    EXPECT_TRUE(link_.manager) << "the posting screen made its own";
    Frames(100);
    Press(kButtonB, 60);
    EXPECT_EQ(Top(), static_cast<uint32_t>(kScreenBroadcast));
}

class PostingScreen : public StationScreens {
protected:
    void SetUp() override {
        StationScreens::SetUp();
        link_.saved = {Header(2, 1, 1, 10, u""), Header(4, 0, 9, 0, u"", {1, 2}), Header(2, 1, 5, 30, u"", {1})};
        uint32_t watched = 1;
        std::memcpy(link_.saved[0].data() + 12, &watched, 4);
    }
};

TEST_F(PostingScreen, Golden) {
    OpenPosting();
    EXPECT_EQ(RowsInsideThePagePanel(), 6);
    EXPECT_TRUE(test::MatchesGolden(Drawn(), "station_posting"));
}

TEST_F(PostingScreen, PopupGolden) {
    OpenPosting();
    Press(kButtonA, 40);
    Press(kButtonRight, 30);  // the watch button
    EXPECT_TRUE(test::MatchesGolden(Drawn(), "station_posting_popup"));
}

// The player labels of the replay under the cursor: a tournament replay (game type 4, match type
// 5) names its players from their entrant bits a and computer level b (b 0: a; b 8 or more: 8;
// else 8 + a(a - 1)/2 + b); other replays number the humans and count the computers before each.
TEST_F(PostingScreen, PlayerLabelsOfTheReplayUnderTheCursor) {
    const LabelCase cases[] = {
        {4, {3, 2, 1, 3}, {0, 1, 9, 2}, {3, 10, 8, 13}},
        {1, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 9, 11, 3}},
    };
    for (const LabelCase& c : cases) {
        link_.saved = {LabelledHeader(c.gameType, c.a, c.b)};
        OpenPosting();
        EXPECT_EQ(LabelCells(), c.cells) << "game type " << int(c.gameType);
        SceneSwitcher::Start(kSceneNetworkTop);
        Frames(30);
    }
}

// The info panel prints the version number of the replay under the cursor as a number.
TEST_F(PostingScreen, TheInfoPanelPrintsTheReplayVersion) {
    for (const VersionCase& c : kVersionCases) {
        std::vector<uint8_t> h = Header(2, 1, 3, 0, u"Ivo");
        h[4] = c.byte;
        link_.saved = {h};
        OpenPosting();
        EXPECT_TRUE(Has(PlacedTexts(), c.shown)) << "version byte " << int(c.byte);
        SceneSwitcher::Start(kSceneNetworkTop);
        Frames(30);
    }
}

// A move by a held key's repeat freezes its arrow in the pressed pose for 30 frames, then the
// arrow runs again; a refresh of the cursor (a popup's held left or right let go) ends the pose
// at once.
TEST_F(PostingScreen, AHeldMoveFreezesItsArrowForThirtyFrames) {
    OpenPosting();
    TideWalkLayerHandle down = Screen()->GetScenePlayer()->GetLayer("arrow_down");
    ASSERT_TRUE(down);
    EXPECT_FALSE(down.IsPaused());
    keys_.press = kButtonDown;  // a fresh press moves without the pose
    Frames(1);
    keys_.press = 0;
    EXPECT_FALSE(down.IsPaused());
    Frames(20);
    keys_.hold = kButtonDown;
    Frames(1);
    keys_.hold = 0;
    EXPECT_TRUE(down.IsPaused());
    Frames(29);
    EXPECT_TRUE(down.IsPaused()) << "30 frames of the pose";
    Frames(2);
    EXPECT_FALSE(down.IsPaused());
    keys_.hold = kButtonUp;
    Frames(1);
    keys_.hold = 0;
    TideWalkLayerHandle up = Screen()->GetScenePlayer()->GetLayer("arrow_up");
    ASSERT_TRUE(up.IsPaused());
    Screen()->RefreshCursor(Screen()->GetCursor());
    EXPECT_FALSE(up.IsPaused());
}

// A move that scrolls the rows gives them their new "new" marks in the frame of the move. Nine
// replays, every other one watched, so that a scroll by one turns every row's mark over.
TEST_F(PostingScreen, AScrollRedrawsTheMarksAtOnce) {
    link_.saved.clear();
    for (int day = 1; day <= 9; ++day) {
        link_.saved.push_back(Header(2, 1, day, 0, u""));
        const uint32_t watched = day % 2;
        std::memcpy(link_.saved.back().data() + 12, &watched, 4);
    }
    OpenPosting();
    for (int i = 0; i < 5; ++i) Press(kButtonDown, 20);  // the last row
    std::vector<TideWalkLayerHandle> marks;
    for (const TideWalk::LayerRef& l : Screen()->GetScenePlayer()->GetScene()->Layers())
        if (l->GetName() == "new") marks.emplace_back(l);
    ASSERT_EQ(marks.size(), 6u);
    std::vector<bool> before;
    for (const auto& m : marks) before.push_back(m.Get()->IsHidden());
    keys_.press = kButtonDown;
    Frames(1);
    keys_.press = 0;
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_NE(marks[i].Get()->IsHidden(), before[i]) << i;
}

TEST_F(PostingScreen, PostKeepsTheWaitingPopupUpItsMinimumTime) {
    OpenPosting();
    Press(kButtonA, 40);  // the row's press, then the popup opens on "post"
    Press(kButtonA, 1);   // post
    int frames = 0;
    while (link_.posts == 0 && frames < 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(link_.posts, 1);
    EXPECT_EQ(link_.postListed, 1u) << "the newest replay (December 9) is on top";
    auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(owner, nullptr);
    // The post ends after 3 frames; the waiting popup stays for 120.
    Frames(100);
    EXPECT_EQ(owner->GetCurrentPopup(), 5);
    Frames(60);
    EXPECT_EQ(owner->GetCurrentPopup(), 2) << "the posted notice";
    Press(kButtonA, 60);
    EXPECT_TRUE(Screen()->IsIdle());
}

TEST_F(PostingScreen, APostThatNeverEndsTimesOut) {
    link_.postFrames = 1000000;
    OpenPosting();
    Press(kButtonA, 40);
    Press(kButtonA, 1);
    auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(owner, nullptr);
    int frames = 0;
    while (owner->GetCurrentPopup() != 4 && frames < 4000) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(owner->GetCurrentPopup(), 4) << "the time-out notice";
    EXPECT_GE(frames, 3600);
    Press(kButtonA, 60);
    EXPECT_TRUE(Screen()->IsIdle()) << "the screen takes input again; the post is not waited for";
}

TEST_F(PostingScreen, AFailedPostSaysSo) {
    link_.postOk = false;
    OpenPosting();
    Press(kButtonA, 40);
    Press(kButtonA, 200);
    auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetCurrentPopup(), 3);
}

TEST_F(PostingScreen, WatchingMarksTheReplayAndLeavesForPlayback) {
    OpenPosting();
    Press(kButtonDown, 20);  // December 5, not watched yet
    Press(kButtonA, 40);
    Press(kButtonRight, 20);
    Press(kButtonA, 1);
    ASSERT_TRUE(UntilRequested(kSceneBattle2P));
    EXPECT_EQ(link_.reads, 1);
    EXPECT_EQ(link_.flagWrites, 1);
    uint32_t flags = 0;
    std::memcpy(&flags, link_.saved[2].data() + 12, 4);
    EXPECT_EQ(flags & 1u, 1u) << "written back before the switch";
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), kSceneMenuScreen31);
    EXPECT_EQ(station::GetStationMemory().post.cursor, 1);
    EXPECT_FALSE(link_.manager);
}

// The generated projects hold every layer, cast and motion the two screens, the popup and the sort
// panel play, sample, place or wait for.
struct LayerNeeds {
    const char* archive;
    const char* scene;  // null: the first scene
    const char* layer;
    std::vector<const char*> motions;
    std::vector<const char*> casts;
};

const std::vector<const char*> kInfoMotions = {"in_1p", "in_2p", "in_2p_com", "in_3p", "in_4p", "out"};
const std::vector<const char*> kPlayerInfoCasts = {"name0_sysfont", "name3_sysfont", "name0_flag", "name3_flag_shadow",
                                                   "pos_player0", "pos_player3", "pos_player_nostyle0", "pos_player_nostyle3",
                                                   "num_replay_ver"};
const LayerNeeds kNeeds[] = {
    {"internet/gumogumoBS.narc", nullptr, "replay", {"in_no_replay", "loop_no_replay", "next", "next_no_replay", "out"},
     {"logo_big", "logo_big_shadow", "logo_small", "logo_small_shadow"}},
    {"internet/gumogumoBS.narc", nullptr, "thumbnail", {"in_1p", "in_2p_com", "in_4p", "is_no_replay", "in_no_replay", "out"},
     {"thumbnail_bg", "thumbnail_chara01", "thumbnail_chara04"}},
    {"internet/gumogumoBS.narc", nullptr, "playerinfo", kInfoMotions, kPlayerInfoCasts},
    {"internet/gumogumoBS.narc", nullptr, "userinfo", {"in", "in_no_replay", "out"},
     {"userinf_sysfont0", "userinf_sysfont1", "userinf_sysfont2", "userinfo_window_tag0", "userinfo_window_tag1",
      "pos_new_userinfo", "no_replay_sysfont"}},
    {"internet/gumogumoBS.narc", nullptr, "player", {"in"}, {"null_player", "player_logo", "player_style", "player_style_shadow"}},
    {"internet/gumogumoBS.narc", nullptr, "new", {"in", "out"}, {"new_offset"}},
    {"internet/gumogumoBS.narc", nullptr, "list", {"in", "out", "on", "off", "loop_on", "loop_off", "press"},
     {"null_list_offset", "list_sysfont0", "list_katagaki", "rank_num1", "rank_num10", "rank_num100", "rank_num1000",
      "pos_new_list", "list_panel0", "list_panel1"}},
    {"internet/gumogumoBS.narc", nullptr, "list_offset", {}, {"pos_list0", "pos_list7"}},
    {"internet/gumogumoBS.narc", nullptr, "bg", {"in", "out", "rot"}, {"null_bg_offset", "bg_tv"}},
    {"internet/gumogumoBS.narc", nullptr, "bg_offset", {}, {"pos_bg_tv0", "pos_bg_tv13", "pos__bg_tv14", "pos_bg_tv15", "pos_bg_tv27"}},
    {"internet/gumogumoBS.narc", nullptr, "arrow_up", {"in", "out", "press"}, {}},
    {"internet/gumogumoBS.narc", nullptr, "arrow_down", {"in", "out", "press"}, {}},
    {"internet/gumogumoBS.narc", nullptr, "total_panel", {"in", "out"}, {"total_num0", "total_num2", "list_num0", "list_num2"}},
    {"internet/gumogumoBS.narc", nullptr, "index_gumogumoBS", {"in", "out"}, {}},
    {"internet/gumogumoBS.narc", nullptr, "thumbnail_mask", {"in", "out"}, {}},
    {"internet/gumogumoBS_panel.narc", nullptr, "sort_panel", {"in", "out", "typ_keyboard", "typ_gamepad"}, {"sort"}},
    {"internet/toukou.narc", "toukou", "message_window", {"in", "out"}, {"sysfont0"}},
    {"internet/toukou.narc", "toukou", "index_toukou", {"in", "out"}, {}},
    {"internet/toukou.narc", "toukou", "total_panel", {"in", "out"}, {"total_num0", "total_num2", "list_num0", "list_num2"}},
    {"internet/toukou.narc", "toukou", "replay", {"in", "out", "in_no_replay", "loop_no_replay"},
     {"replay_tag0", "replay_tag1", "logo_big", "logo_big_shadow", "logo_smale", "logo_smale_shadow"}},
    {"internet/toukou.narc", "toukou", "thumbnail",
     {"in_no_replay", "in_set", "out", "in_1p", "in_2p_com", "in_4p", "on_1p", "on_2p", "on_2p_com", "on_3p", "on_4p"},
     {"thumbnail_bg", "thumbnail_chara00", "thumbnail_chara03"}},
    {"internet/toukou.narc", "toukou", "thumbnail_mask", {"in", "out"}, {}},
    {"internet/toukou.narc", "toukou", "playerinfo", {"in_no_replay", "in_set", "out", "in_2p_com", "on_4p"}, kPlayerInfoCasts},
    {"internet/toukou.narc", "toukou", "list",
     {"in_off", "in_on", "in_no_replay", "out_off", "out_on", "out_no_replay", "on", "off", "loop_off", "loop_no_replay", "press"},
     {"null_list_offset", "pos_new_list", "list_sysfont0", "list_panel0", "list_panel1", "list_mode", "list_black"}},
    {"internet/toukou.narc", "toukou", "list_offset", {}, {"pos_list0", "pos_list5"}},
    {"internet/toukou.narc", "toukou", "new", {"out"}, {"new_offset"}},
    {"internet/toukou.narc", "toukou", "player", {"in"}, {"null_player", "player_logo"}},
    {"internet/toukou.narc", "toukou", "arrow_up", {"in", "out", "loop", "press"}, {"arrow_up_panel"}},
    {"internet/toukou.narc", "toukou", "arrow_down", {"in", "out", "loop", "press"}, {"arrow_down_panel"}},
    {"internet/toukou.narc", "window03_popup", "window_popup_bg", {"in", "loop", "blank", "out"},
     {"sysfont1", "pos_window03_button_2", "pos_window03_button_1"}},
    {"internet/toukou.narc", "window03_popup", "window03_button",
     {"in_on", "in_off", "loop_on", "loop_off", "on", "off", "out_on", "out_off", "press"},
     {"window03_button_panel", "window03_button_shadow", "window03_button_logo_on", "window03_button_logo_off"}},
};

TEST_F(StationScreens, EveryLayerMotionAndCastIsGenerated) {
    auto* owner = new TaskBase(1, nullptr);
    for (const LayerNeeds& n : kNeeds) {
        SCOPED_TRACE(std::string(n.archive) + " " + n.layer);
        ResTideWalkProject* project = LoadMenuProjectFile(owner, n.archive);
        ASSERT_NE(project, nullptr);
        auto* player = new TideWalkScenePlayer(owner, project, n.scene);
        ASSERT_TRUE(player->HasScene());
        TideWalkLayerHandle layer = player->GetLayer(n.layer);
        ASSERT_TRUE(layer);
        for (const char* m : n.motions) EXPECT_NE(layer.GetAnimationId(m), TideWalk::kNoAnimation) << m;
        for (const char* c : n.casts) EXPECT_TRUE(layer.GetCast(c)) << c;
    }
    owner->Kill();
}

// ---- the pointer through the input facade ----

struct Point {
    float x, y;
};
constexpr Point Inside(float l, float t, float r, float b) { return {(l + r) / 2, (t + b) / 2}; }
constexpr Point kNowhere = {0.6f, 0.8f};  // inside no area of the station's screens and popup

struct Act {
    enum Kind { kHover, kClick, kKey } kind;
    Point at{};
    uint8_t key = 0;
};
Act Hover(Point p) { return {Act::kHover, p}; }
Act Click(Point p) { return {Act::kClick, p}; }
Act Key(uint8_t code) { return {Act::kKey, {}, code}; }
constexpr uint8_t kKeyReturn = 0x1C, kKeyRight = 0xCD;

class StationPointer : public StationScreens {
protected:
    void UseFacade() { mouse_ = std::make_unique<testing::FacadeMouse>(); }
    void Do(const Act& a) {
        switch (a.kind) {
            // The pointer rests a moment on what it moved to (a row's highlight motion runs; a
            // press during it is refused) before the button goes down.
            case Act::kHover:
                mouse_->MoveTo(a.at.x, a.at.y);
                Frames(20);
                break;
            case Act::kClick:
                mouse_->MoveTo(a.at.x, a.at.y);
                Frames(20);
                mouse_->SetLeft(true);
                Frames(1);
                mouse_->SetLeft(false);
                Frames(2);  // the click, then the button it kept
                break;
            case Act::kKey:
                mouse_->SetKey(a.key, true);
                Frames(1);
                mouse_->SetKey(a.key, false);
                Frames(1);
                break;
        }
        // The player's next act comes once the screen is idle again and the motion this act
        // started (a row's or a button's selection, an arrow's press) has run out: the lists
        // refuse a press while a selection motion runs.
        for (int i = 0; i < 90 && Screen() != nullptr && !Screen()->IsIdle(); ++i) Frames(1);
        Frames(20);
    }
};

// The browser starts on list 0 (ten replays, posters 100..109), on its first row.
constexpr Point kBrowserRow[8] = {Inside(0, 0.279f, 0.334f, 0.324f),     Inside(0, 0.344f, 0.335f, 0.395f),
                                  Inside(0, 0.411f, 0.333f, 0.459f),     Inside(0.001f, 0.481f, 0.333f, 0.521f),
                                  Inside(0, 0.545f, 0.334f, 0.595f),     Inside(0, 0.612f, 0.335f, 0.664f),
                                  Inside(0, 0.679f, 0.335f, 0.728f),     Inside(0, 0.744f, 0.334f, 0.794f)};
constexpr Point kPrevList = Inside(0.215f, 0.856f, 0.233f, 0.886f);
constexpr Point kNextList = Inside(0.24f, 0.855f, 0.26f, 0.88f);
constexpr Point kBrowserUp = Inside(0.149f, 0.217f, 0.183f, 0.253f);
constexpr Point kBrowserDown = Inside(0.148f, 0.813f, 0.183f, 0.83f);
constexpr Point kProfile = Inside(0.55f, 0.892f, 0.571f, 0.933f);
constexpr Point kPosting = Inside(0.64f, 0.893f, 0.661f, 0.931f);
constexpr Point kBack = Inside(0.734f, 0.892f, 0.765f, 0.933f);
constexpr Point kDecide = Inside(0.826f, 0.892f, 0.862f, 0.93f);

struct BrowserCase {
    const char* name;
    std::vector<Act> acts;
    int downloads;                   // replays downloaded (to be watched)
    uint32_t downloadKind, downloadIndex;
    std::vector<uint64_t> overlays;  // posters whose profile opened
    uint32_t top;                    // the screen on top afterwards
};

class BrowserAreas : public StationPointer, public ::testing::WithParamInterface<BrowserCase> {};

TEST_P(BrowserAreas, AreaActsOnItsButton) {
    const BrowserCase& c = GetParam();
    UseFacade();
    OpenBrowser();
    for (const Act& a : c.acts) Do(a);
    Frames(60);
    EXPECT_EQ(link_.downloads, c.downloads);
    if (c.downloads > 0) {
        EXPECT_EQ(link_.downloadKind, c.downloadKind);
        EXPECT_EQ(link_.downloadIndex, c.downloadIndex);
    }
    EXPECT_EQ(online_.userOverlays, c.overlays);
    if (c.downloads == 0) EXPECT_EQ(Top(), c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, BrowserAreas,
    ::testing::Values(
        // A row under the pointer takes the cursor; decide then watches it.
        BrowserCase{"HoverRow", {Hover(kBrowserRow[3]), Key(kKeyReturn)}, 1, 0, 3, {}, kScreenBroadcast},
        BrowserCase{"ClickRow", {Click(kBrowserRow[5])}, 1, 0, 5, {}, kScreenBroadcast},
        BrowserCase{"ClickDecide", {Hover(kBrowserRow[4]), Click(kDecide)}, 1, 0, 4, {}, kScreenBroadcast},
        // The list change hints: 0 -> 3 (previous) and 0 -> 1 (next).
        BrowserCase{"ClickPreviousList", {Click(kPrevList), Key(kKeyReturn)}, 1, 3, 0, {}, kScreenBroadcast},
        BrowserCase{"ClickNextList", {Click(kNextList), Key(kKeyReturn)}, 1, 1, 0, {}, kScreenBroadcast},
        // The arrows move the cursor by one.
        BrowserCase{"ClickUp", {Hover(kBrowserRow[2]), Click(kBrowserUp), Key(kKeyReturn)}, 1, 0, 1, {}, kScreenBroadcast},
        BrowserCase{"ClickDown", {Click(kBrowserDown), Key(kKeyReturn)}, 1, 0, 1, {}, kScreenBroadcast},
        // The profile hint: the poster of the cursor's replay.
        BrowserCase{"ClickProfile", {Hover(kBrowserRow[2]), Click(kProfile)}, 0, 0, 0, {102}, kScreenBroadcast},
        BrowserCase{"ClickPosting", {Click(kPosting)}, 0, 0, 0, {}, kScreenReplayPost2},
        BrowserCase{"ClickBack", {Hover(kBrowserRow[2]), Click(kBack)}, 0, 0, 0, {}, kScreenInternetMenu},
        // A click outside every area does nothing: the highlighted replay is not downloaded.
        BrowserCase{"Miss", {Hover(kBrowserRow[2]), Click(kNowhere)}, 0, 0, 0, {}, kScreenBroadcast}),
    [](const ::testing::TestParamInfo<BrowserCase>& info) { return std::string(info.param.name); });

// The posting screen lists three saved replays, newest first: rows 0, 1, 2 are the replays the
// data manager lists at 1, 2 and 0. Its popup: post (left) or watch (right).
constexpr Point kPostRow[6] = {Inside(0, 0.311f, 0.331f, 0.372f), Inside(0, 0.395f, 0.333f, 0.453f),
                               Inside(0, 0.476f, 0.332f, 0.533f), Inside(0, 0.556f, 0.332f, 0.617f),
                               Inside(0, 0.636f, 0.331f, 0.692f), Inside(0, 0.715f, 0.331f, 0.776f)};
constexpr Point kPostUp = Inside(0.15f, 0.258f, 0.188f, 0.294f);
constexpr Point kPostDown = Inside(0.149f, 0.797f, 0.189f, 0.837f);
constexpr Point kPostButton = Inside(0.263f, 0.316f, 0.44f, 0.56f);
constexpr Point kWatchButton = Inside(0.555f, 0.324f, 0.729f, 0.563f);

struct PostCase {
    const char* name;
    std::vector<Act> acts;
    int32_t popup;        // the popup open afterwards (-1 none)
    int posts, reads;     // replays posted, read to be watched
    uint32_t postListed;  // the listing index of the posted replay
    uint32_t top;
};

class PostingAreas : public StationPointer, public ::testing::WithParamInterface<PostCase> {
protected:
    void SetUp() override {
        StationPointer::SetUp();
        link_.saved = {Header(2, 1, 1, 10, u""), Header(4, 0, 9, 0, u"", {1, 2}), Header(2, 1, 5, 30, u"", {1})};
    }
};

TEST_P(PostingAreas, AreaActsOnItsButton) {
    const PostCase& c = GetParam();
    UseFacade();
    OpenPosting();
    for (const Act& a : c.acts) Do(a);
    Frames(30);
    // A replay read to be watched has left the menus for its playback by now.
    if (c.reads == 0) {
        auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        ASSERT_NE(owner, nullptr);
        if (c.popup >= 0 || c.posts == 0) EXPECT_EQ(owner->GetCurrentPopup(), c.popup);
    }
    for (int i = 0; i < 300 && link_.posts == 0 && link_.reads == 0 && (c.posts > 0 || c.reads > 0); ++i) Frames(1);
    EXPECT_EQ(link_.posts, c.posts);
    EXPECT_EQ(link_.reads, c.reads);
    if (c.posts > 0) EXPECT_EQ(link_.postListed, c.postListed);
    if (c.posts == 0 && c.reads == 0) EXPECT_EQ(Top(), c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, PostingAreas,
    ::testing::Values(
        // A row: the cursor goes there, a click decides it (the popup opens); the popup's post.
        PostCase{"ClickRow", {Click(kPostRow[2]), Key(kKeyReturn)}, -1, 1, 0, 0, kScreenReplayPost},
        PostCase{"HoverRowAndDecideHint", {Hover(kPostRow[1]), Click(kDecide), Key(kKeyReturn)}, -1, 1, 0, 2, kScreenReplayPost},
        PostCase{"ClickRowOpensThePopup", {Click(kPostRow[1])}, 0, 0, 0, 0, kScreenReplayPost},
        // A row without a replay does nothing.
        PostCase{"ClickEmptyRow", {Click(kPostRow[4])}, -1, 0, 0, 0, kScreenReplayPost},
        // Three replays fill no more than the rows: the arrows have nothing to scroll to.
        PostCase{"ClickArrowsWithoutMoreRows", {Click(kPostDown), Click(kPostUp), Key(kKeyReturn), Key(kKeyReturn)}, -1, 1, 0, 1, kScreenReplayPost},
        PostCase{"ClickBack", {Click(kBack)}, -1, 0, 0, 0, kScreenBroadcast},
        // A click outside every area does nothing: no popup, nothing posted.
        PostCase{"Miss", {Hover(kPostRow[2]), Click(kNowhere)}, -1, 0, 0, 0, kScreenReplayPost},
        // The popup: hovering a button selects it, a click over a button decides the selected one.
        PostCase{"PopupHoverWatch", {Key(kKeyReturn), Hover(kWatchButton), Key(kKeyReturn)}, -1, 0, 1, 0, kScreenReplayPost},
        PostCase{"PopupClickWatch", {Key(kKeyReturn), Click(kWatchButton)}, -1, 0, 1, 0, kScreenReplayPost},
        PostCase{"PopupClickPost", {Key(kKeyReturn), Key(kKeyRight), Click(kPostButton)}, -1, 1, 0, 1, kScreenReplayPost},
        PostCase{"PopupMiss", {Key(kKeyReturn), Click(kNowhere)}, 0, 0, 0, 0, kScreenReplayPost}),
    [](const ::testing::TestParamInfo<PostCase>& info) { return std::string(info.param.name); });

// Nine saved replays (recorded on December 1 to 9, listed in that order) stand newest first, so
// item k is the replay listed at 8 - k; six rows show items 0-5. The down arrow brings the cursor
// onto the item just below the rows (item 6, listed 2), the up arrow then onto the item just above
// them (item 0, listed 8); a post tells which one the cursor is on.
struct ScrollCase {
    const char* name;
    std::vector<Act> acts;
    uint32_t postListed;
};

class PostingScrollAreas : public StationPointer, public ::testing::WithParamInterface<ScrollCase> {
protected:
    void SetUp() override {
        StationPointer::SetUp();
        link_.saved.clear();
        for (int day = 1; day <= 9; ++day) link_.saved.push_back(Header(2, 1, day, 0, u""));
    }
};

TEST_P(PostingScrollAreas, ArrowsScrollPastTheRows) {
    const ScrollCase& c = GetParam();
    UseFacade();
    OpenPosting();
    for (const Act& a : c.acts) Do(a);
    for (int i = 0; i < 300 && link_.posts == 0; ++i) Frames(1);
    EXPECT_EQ(link_.posts, 1);
    EXPECT_EQ(link_.postListed, c.postListed);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, PostingScrollAreas,
    ::testing::Values(ScrollCase{"Nothing", {Key(kKeyReturn), Key(kKeyReturn)}, 8},
                      ScrollCase{"Down", {Click(kPostDown), Key(kKeyReturn), Key(kKeyReturn)}, 2},
                      ScrollCase{"DownThenUp", {Click(kPostDown), Click(kPostUp), Key(kKeyReturn), Key(kKeyReturn)}, 8},
                      ScrollCase{"DownThenRow", {Click(kPostDown), Click(kPostRow[4]), Key(kKeyReturn)}, 3}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gumo::menu
