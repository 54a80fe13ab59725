// The menu road end to end, driven by a key script (the GUMO_INPUT_SCRIPT format) through the
// real input facade: title -> main menu -> solo selection -> classic rule -> one play -> three
// computers.
// The menus leave through the sequencer's exit 13 for character select; the game-setting store
// then holds what SetupVersusCpuMatch (1, 4) writes, and the store platform was told the status
// of rich-presence kind 1.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menus/boot/boot.h"
#include "menus/boot/boot_screens.h"
#include "src/game/match/match_setup.h"
#include "src/platform/input/input_script.h"
#include "src/system/core/scene.h"
#include "src/system/input/input.h"
#include "src/system/file/localize.h"
#include "src/system/text/system_text.h"
#include "src/system/user/rich_presence.h"
#include "tests/menus/setup/setup_fixture.h"
#include "tests/menus/setup/signed_in_user.h"

namespace gumo::menu::testing {
namespace {

// Frame, key, down or up: each press is held two frames, every step once the screen before has
// settled (the frame counts leave room for the fades and motions).
constexpr const char* kRoadScript = R"(# title: "Main Menu" is under the cursor once its intro has ended
200 Return down
202 Return up
# main menu: "Solo Play" is under the cursor
300 Return down
302 Return up
# solo selection: the classic rule
420 Return down
422 Return up
# the play-kind popup: "VS Computer"
480 Return down
482 Return up
# the person/CPU dialog: 1 -> 3 computers, then OK
540 Right down
542 Right up
550 Right down
552 Right up
560 Return down
562 Return up
570 Return down
572 Return up
)";

class MenuRoadTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        std::vector<input::ScriptedKeyEvent> events;
        std::string error;
        ASSERT_TRUE(input::ParseInputScript(kRoadScript, &events, &error)) << error;
        auto script = std::make_unique<input::ScriptedInputBackend>(std::make_unique<input::FakeInputBackend>(),
                                                                    std::move(events));
        script_ = script.get();
        CreateInput(std::move(script));
        UserIdManager::GetInstance()->SetBackend(new SignedInUser);
        // The rich-presence texts compared below are the English system table's.
        file::SetLanguage(1);
        const bool loaded = systext::LoadSystemText();
        file::SetLanguage(0);
        ASSERT_TRUE(loaded);
        RichPresenceServices services;
        services.systemText = [](int id) { return std::string(systext::GetSystemTextNarrow(id)); };
        services.setRichPresence = [this](const char* key, const char* text) {
            if (std::string(key) == "status") status_ = text;
        };
        SetRichPresenceServices(services);
        Gumo::GetGameProgressFlags()[13] |= 1;  // the first-visit notice has been seen
        boot::ResetTitleCursorLinks();
        boot::RegisterBootScenes();
    }
    void TearDown() override {
        SetupFixture::TearDown();
        for (uint32_t scene = kSceneLogo; scene <= kSceneDemoPlay; ++scene) RegisterSceneFactory(scene, nullptr);
        SetRichPresenceServices({});
        systext::FreeSystemText();
        DestroyInput();
    }
    // The frame loop's order with the program's own input.
    void RoadFrame() {
        UpdateInput();
        Frame();
        if (MainMenuSeq::Get() != nullptr) exit_ = TopScreen();
    }

    input::ScriptedInputBackend* script_ = nullptr;
    std::string status_;
    uint32_t exit_ = 99;
};

TEST_F(MenuRoadTest, TitleMainMenuSoloClassicOnePlayThreeComputers) {
    script_->Begin();
    SceneSwitcher::Start(kSceneTitle);
    bool mainMenuSeen = false;
    for (int frame = 0; frame < 900 && SceneSwitcher::GetRequestedScene() != kSceneCharacterSelect; ++frame) {
        RoadFrame();
        mainMenuSeen = mainMenuSeen || SceneSwitcher::GetCurrentScene() == kSceneMainMenu;
    }
    EXPECT_TRUE(mainMenuSeen);
    ASSERT_EQ(SceneSwitcher::GetRequestedScene(), kSceneCharacterSelect);
    EXPECT_EQ(exit_, kScreenExitToCharaSelectOnline) << "the classic rule's exit";
    EXPECT_EQ(status_, "Playing against the computer (classic rule)") << "rich-presence kind 1";

    Gumo::GameSettingRecord setting = *Gumo::GetGameSetting();
    Gumo::PlayerSettingRecord players[4];
    for (uint32_t i = 0; i < 4; ++i) players[i] = *Gumo::GetPlayerSetting(i);
    Gumo::SetupVersusCpuMatch(1, 4);
    EXPECT_EQ(std::memcmp(&setting, Gumo::GetGameSetting(), sizeof setting), 0);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&players[i], Gumo::GetPlayerSetting(i), sizeof players[i]), 0) << "player " << i;
    EXPECT_EQ(setting.gameType, Gumo::kGameVersusCpu);
    EXPECT_EQ(setting.rule, 1u);
    EXPECT_EQ(setting.playerCount, 4);
    EXPECT_EQ(GetMenuReturnMemory().kind, 1u) << "the menus resume at the solo selection after the match";
    EXPECT_EQ(GetMenuReturnMemory().soloValue, 2u);
}

}  // namespace
}  // namespace gumo::menu::testing
