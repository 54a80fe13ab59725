#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "network/network_manager.h"
#include "network/steam_wrapper.h"
#include "src/game/match/feedback.h"
#include "src/game/match/league_record.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/game_setting.h"
#include "src/system/user/rich_presence.h"
#include "src/game/view/link_level.h"
#include "src/system/text/system_text.h"
#include "src/system/user/user_id.h"
#include "src/system/file/localize.h"
#include "src/system/save/data_convert.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_io.h"
#include "src/system/user/stats.h"
#include "src/platform/store/store.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/core/subthread.h"
#include "host/fps.h"
#include "host/host.h"

namespace gumo::host {
namespace {

class ManualClock final : public fps::Clock {
public:
    uint64_t NowMs() override { return now; }
    void SleepMs(uint32_t ms) override { now += ms; }
    uint64_t now = 0;
};

class QuietWindow final : public WindowPort {
public:
    void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) override {
        if (quit) onEvent({os::WindowEventType::Quit});
    }
    void PostQuit() override { quit = true; }
    void GetClientSize(int* w, int* h) const override { *w = 1280, *h = 720; }
    void GetPosition(int* x, int* y) const override { *x = 0, *y = 0; }
    void Minimize() override {}
    bool quit = false;
};

class CountingRenderer final : public FrameRenderer {
public:
    bool Init(void*, int, int) override { return true; }
    void Shutdown() override {}
    void Lock() override {}
    void Unlock() override {}
    void SetFramePacer(std::function<int()>) override {}
    bool PresentScene() override { return false; }
    void BeginScene() override {}
    void ApplyGraphicsConfig(const GraphicsConfig&, bool) override {}
    // While the boot's save thread works a frame takes a millisecond, so that it finishes within
    // the run.
    void AdvanceFrameCounter() override {
        ++frames;
        if (!SceneSwitcher::IsEnabled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int frames = 0;
};

class MemorySettings final : public SettingsPort {
public:
    GraphicsConfig GetGraphicsConfig() override { return config; }
    void SetGraphicsConfig(const GraphicsConfig& c) override { config = c; }
    GraphicsConfig config;
};

// Forwards to the host's services and looks at the system while the frame runs its tasks.
class ProbingServices final : public FrameServices {
public:
    explicit ProbingServices(std::unique_ptr<FrameServices> inner) : inner_(std::move(inner)) {}
    void StoreUpdate() override { inner_->StoreUpdate(); }
    void UpdateInput() override { inner_->UpdateInput(); }
    void UpdateAudio() override { inner_->UpdateAudio(); }
    void PollFileRequests() override { inner_->PollFileRequests(); }
    void ServeAllocRequests() override { inner_->ServeAllocRequests(); }
    void UpdateSaveData() override { inner_->UpdateSaveData(); }
    void StepSceneSwitch() override { inner_->StepSceneSwitch(); }
    void ExecuteTasks() override {
        inner_->ExecuteTasks();
        saveUtility = save::ExtSaveDataUtility::GetInstance() != nullptr;
        dataConvert = save::GetDataConvert() != nullptr && save::GetDataConvert()->IsRunning();
        statsSession = IsStatsSessionOpen();
        allocService = allocService || IsSaveAllocatorReady();
    }
    void DeleteKilledTasks() override { inner_->DeleteKilledTasks(); }
    void ReleaseSkinData() override { inner_->ReleaseSkinData(); }
    bool saveUtility = false, dataConvert = false, statsSession = false, allocService = false;

private:
    std::unique_ptr<FrameServices> inner_;
};

TEST(RunApplication, BringsServicesUpInOrderAndTearsEverythingDown) {
    constexpr int kFrames = 3000;
    std::string dir = ::testing::TempDir() + "run_application_test";
    std::filesystem::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("GUMO_LANGUAGE", "french", 1);
    save::SetSaveFolder("");  // the platform's folder again, under the XDG_DATA_HOME just set
    ASSERT_TRUE(net::SteamStartup());

    std::vector<std::string> trace;
    SetStartupTrace([&](const char* step) { trace.push_back(step); });
    QuietWindow window;
    CountingRenderer renderer;
    MemorySettings settings;
    auto services = std::make_unique<ProbingServices>(CreateHostServices());
    ManualClock clock;
    std::vector<std::string> lines;
    log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
    RunApplication("/name tester", HostPorts{&window, &renderer, &settings, services.get(), &clock}, kFrames);
    log::SetSink(nullptr);
    SetStartupTrace(nullptr);

    EXPECT_EQ(std::count(lines.begin(), lines.end(), "boot: started"), 1) << "the boot task brought the save data up";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l == "scene 1 (attention)"; }))
        << "the boot task started the scene switch, which entered the first scene";

    EXPECT_EQ(trace, (std::vector<std::string>{"ChooseLanguage", "SystemInit", "SystemInit:FileLoader", "SystemInit:Input", "SystemInit:Random",
                                               "SystemInit:ResourceCache", "SystemInit:Audio", "SystemInit:DataConvert",
                                               "SystemInit:SaveDataUtility", "SystemInit:TaskManager",
                                               "SystemInit:FirstFrame", "SystemInit:Achievements", "SystemInit:Statistics",
                                               "SubThreadStart", "CreateSystemStartupTask",
                                               "CreateNetworkManager", "MainLoop", "SystemStartupTeardown", "SystemTerm",
                                               "SystemTerm:Statistics", "SystemTerm:Achievements", "SystemTerm:TaskManager", "SystemTerm:NetworkManager",
                                               "SystemTerm:SaveDataUtility", "SystemTerm:DataConvert", "SystemTerm:Audio",
                                               "SystemTerm:ResourceCache", "SystemTerm:Input", "SystemTerm:FileLoader",
                                               "SteamShutdown", "SubThreadStop"}));
    EXPECT_EQ(renderer.frames, kFrames);
    EXPECT_EQ(file::GetLanguage(), 4u) << "the store's language is chosen before the services start";
    EXPECT_EQ(file::GetLanguageFallback(1), 0u);
    unsetenv("GUMO_LANGUAGE");
    EXPECT_TRUE(services->saveUtility);
    EXPECT_TRUE(services->dataConvert);
    EXPECT_TRUE(services->statsSession);
    EXPECT_FALSE(IsStatsSessionOpen());
    EXPECT_TRUE(services->allocService) << "the boot's save start-up started the main thread's allocation service";
    EXPECT_FALSE(IsSaveAllocatorReady()) << "stopped at shutdown";
    EXPECT_EQ(Gumo::GetMatchAudio(), nullptr);
    EXPECT_EQ(save::ExtSaveDataUtility::GetInstance(), nullptr);
    EXPECT_EQ(save::GetDataConvert(), nullptr);
    EXPECT_EQ(net::GetNetworkManager(), nullptr);
    EXPECT_EQ(store::GetSteamWrapper(), nullptr);
    EXPECT_EQ(net::GetSteamWrapper(), nullptr);
}

// The renderer of a fixed clock: every frame moves the clock on by one 60th of a second.
class FrameClockRenderer final : public FrameRenderer {
public:
    explicit FrameClockRenderer(ManualClock& clock) : clock_(clock) {}
    bool Init(void*, int, int) override { return true; }
    void Shutdown() override {}
    void Lock() override {}
    void Unlock() override {}
    void SetFramePacer(std::function<int()>) override {}
    bool PresentScene() override { return false; }
    void BeginScene() override {}
    void ApplyGraphicsConfig(const GraphicsConfig&, bool) override {}
    void AdvanceFrameCounter() override {
        ++frames;
        clock_.now = frames * 1000 / 60;
        // While the boot's save thread works (before the first scene) frames take real time, so
        // that the frame limit never runs out first however fast the frames are.
        if (!SceneSwitcher::IsEnabled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    uint64_t frames = 0;

private:
    ManualClock& clock_;
};

// The boot road end to end, headless, with a fixed clock and no input: the first start writes the
// save file, then attention, logo, auto-save notice, title; the idle title starts the attract demo,
// whose match in scene 15 (with music cue 6) runs out and leads back through the logo to the title.
// Every scene entered is logged, and nothing the road loads is missing.
TEST(RunApplication, BootRoadToTheAttractDemoAndBack) {
    std::string dir = ::testing::TempDir() + "boot_road_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
    unsetenv("GUMO_LANGUAGE");
    ASSERT_TRUE(store::SteamStartup());
    save::SetSaveFolder(dir + "/GumoGumoTarvexium/");

    QuietWindow window;
    ManualClock clock;
    FrameClockRenderer renderer(clock);
    MemorySettings settings;
    auto services = CreateHostServices();
    std::vector<std::string> scenes, problems, music;
    log::SetSink([&](log::Level level, const std::string& line) {
        if (line.rfind("match: music cue", 0) == 0) music.push_back(line);
        if (line.rfind("scene ", 0) == 0 && line.find('(') != std::string::npos) {
            scenes.push_back(line);
            // Back at the title after the demo: the road is done.
            if (scenes.size() >= 8 && line == "scene 3 (title)") window.quit = true;
        }
        if (level == log::Level::Error) problems.push_back(line);
    });
    RunApplication("", HostPorts{&window, &renderer, &settings, services.get(), &clock}, 20000);
    log::SetSink(nullptr);

    EXPECT_EQ(scenes, (std::vector<std::string>{"scene 1 (attention)", "scene 0 (logo)", "scene 2 (auto-save notice)",
                                                "scene 3 (title)", "scene 4 (attract demo)", "scene 15 (battle 2P)",
                                                "scene 0 (logo)", "scene 3 (title)"}));
    // The demo chooses no music of its own: its match plays the fallback cue 6.
    EXPECT_EQ(music, std::vector<std::string>{"match: music cue 6 in slot 0"});
    for (const std::string& p : problems) ADD_FAILURE() << p;
    EXPECT_EQ(std::filesystem::file_size(dir + "/GumoGumoTarvexium/data.bin"), 9857024u);
    save::SetSaveFolder("");
    std::filesystem::remove_all(dir);
}

// The host's match services, as RunApplication binds them: names of a match come from the system
// text table of the player's language (84 for CPUs, 85 for players without a user) and a local
// user's own name; unbound, the store falls back to its built-in English formats.
TEST(MatchServices, TheHostBindsTheNamesOfTheSystemTextsAndTheUsers) {
    file::ChooseLanguage("japanese");
    ASSERT_TRUE(systext::LoadSystemText());
    SetPersonaNameSource([] { return std::u16string(u"アリス"); });
    CreateUserIdManager([](int) { return false; });
    UserIdManager::GetInstance()->Update();
    const uint64_t keyboardUser = UserIdManager::GetInstance()->GetUserIdOfSlot(0);
    ASSERT_NE(keyboardUser, 0u) << "the keyboard's user holds slot 0";

    BindMatchServices();
    Gumo::InitGameSettingStore();
    Gumo::RegisterUserDataBlock(keyboardUser, 1);
    Gumo::SetupVersusCpuMatch(1, 2);
    EXPECT_EQ(Gumo::NameOf(Gumo::GetPlayerSetting(0)->name), u"アリス") << "the person's own name";
    EXPECT_EQ(Gumo::NameOf(Gumo::GetPlayerSetting(1)->name), u"COM 1") << "a computer, as character select calls it";
    Gumo::Setup8PMatch(1, 5, 2);
    EXPECT_EQ(Gumo::NameOf(Gumo::GetPlayerSetting8P(0)->name), u"プレイヤー1");
    EXPECT_EQ(Gumo::NameOf(Gumo::GetPlayerSetting8P(2)->name), u"プレイヤー3");
    EXPECT_EQ(Gumo::NameOf(Gumo::GetPlayerSetting8P(3)->name), u"COM 1");
    EXPECT_EQ(Gumo::P2P::CurrentLinkLevel(), 0u) << "no session, no level";

    UnbindMatchServices();
    Gumo::Setup8PMatch(1, 5, 2);
    EXPECT_EQ(Gumo::NameOf(Gumo::GetPlayerSetting8P(0)->name), u"Player 1") << "the built-in format";
    DeleteUserIdManager();
    SetPersonaNameSource(nullptr);
    systext::FreeSystemText();
    file::ChooseLanguage("english");
}

// The host's rich presence, as RunApplication binds it: the league statuses (kinds 9 and 10) take
// the league rate and the ranking position from the network save data at each update; a position of
// 0 prints the rate alone.
TEST(RichPresence, TheHostFillsTheLeagueStatusesFromTheNetworkSaveData) {
    file::ChooseLanguage("english");
    ASSERT_TRUE(systext::LoadSystemText());
    BindRichPresence();
    struct Case {
        int32_t kind;
        uint16_t rate;
        uint32_t position;
        const char* text;
    } cases[] = {{9, 1800, 12, "Ranked match, rate 1800, rank 12"},
                 {10, 1500, 3, "Free match, rate 1500, rank 3"},
                 {9, 2100, 0, "Ranked match, rate 2100"}};
    for (const Case& c : cases) {
        Gumo::GetLeagueRecord()->rate = c.rate;
        uint8_t* record = Gumo::GetNetworkSaveRecord();
        record[752] = static_cast<uint8_t>(c.position);
        record[753] = static_cast<uint8_t>(c.position >> 8);
        record[754] = record[755] = 0;
        RichPresenceState state;
        SetRichPresenceKind(&state, c.kind);
        UpdateRichPresence(&state);
        EXPECT_EQ(state.value1, c.rate);
        EXPECT_EQ(state.value2, static_cast<int32_t>(c.position));
        EXPECT_EQ(state.value3, kPresenceUnset);
        std::string text;
        EXPECT_TRUE(BuildRichPresenceText(state, &text));
        EXPECT_EQ(text, c.text);
    }
    SetRichPresenceServices({});
    systext::FreeSystemText();
}

}  // namespace
}  // namespace gumo::host
