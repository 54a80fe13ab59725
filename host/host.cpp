/*
 * Starts the program, connects its subsystems to each other and takes them down again. HostMain
 * takes the instance lock, starts the store and opens window and renderer, then passes them as
 * ports to RunApplication. That function runs SystemInit, binds the menus and the match code to
 * network and user data through callbacks, runs the frame loop, and withdraws callbacks before
 * SystemTerm destroys the services behind them. HostServices is the loop's way into the subsystems
 * during a frame. Order matters: several callbacks look their target up when called because they
 * are installed before it exists.
 */
#include "host/host.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "menus/boot/boot.h"
#include "menus/academy/academy_menus.h"
#include "menus/boot/invite_question.h"
#include "menus/boot/overlays.h"
#include "menus/challenge/challenge_screens.h"
#include "menus/online/online_screens.h"
#include "menus/station/station_screens.h"
#include "menus/charaselect/chara_select.h"
#include "menus/frame/background.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "menus/mainmenu/main_menu.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/options/options_menu.h"
#include "menus/pregame/pregame_task.h"
#include "menus/setup/setup_screens.h"
#include "menus/staffroll/staff_roll.h"
#include "menus/tournament/tournament_task.h"
#include "network/invite_checker.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "network/online_match.h"
#include "network/steam_wrapper.h"
#include "src/platform/os/window/instance_lock.h"
#include "src/platform/os/window/window.h"
#include "src/platform/store/store.h"
#include "src/platform/os/heap_tuning.h"
#include "src/platform/os/time.h"
#include "src/system/core/bytes.h"
#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "src/system/core/subthread.h"
#include "src/system/core/task.h"
#include "host/chara_select_link.h"
#include "host/menu_links.h"
#include "host/online_menu_link.h"
#include "host/station_link.h"
#include "host/command_line.h"
#include "host/fps.h"
#include "host/frame_loop.h"
#include "host/renderer_adapter.h"
#include "host/settings_binding.h"
#include "host/system_state.h"
#include "src/system/core/screen.h"
#include "src/system/file/add_on.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/file/resdat.h"
#include "src/system/save/data_convert.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "src/system/input/input.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/system_text.h"
#include "src/game/online/room_info.h"
#include "src/system/core/text.h"
#include "src/system/user/stats.h"
#include "src/system/user/trophy.h"
#include "src/system/user/rich_presence.h"
#include "src/system/user/user_id.h"
#include "src/platform/store/offline.h"
#include "src/platform/input/input_script.h"
#include "src/system/file/file.h"
#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/replay_player.h"
#include "src/game/skin/gumo_skin.h"
#include "src/game/view/match_root.h"
#include "src/game/view/link_level.h"
#include "src/game/view/match_root8p.h"
#include "src/game/toko/toko_root.h"
#include "src/game/view/stage_bg.h"
#include "lesson/academy_scene.h"

#if GUMO_HAVE_GRAPHIC
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/nowloading.h"
#endif
#include "src/graphic/window_mapping.h"

namespace gumo::host {
namespace {

// Empty unless SetStartupTrace installs a listener, in which case Trace reports the name of the
// start or stop step just reached.
std::function<void(const char*)> g_trace;

void Trace(const char* step) {
    if (g_trace) g_trace(step);
}

class OsWindowPort final : public WindowPort {
public:
    // Only a reference is kept, so the window has to outlive the port; HostMain declares it in an
    // outer scope.
    explicit OsWindowPort(os::Window& window) : window_(window) {}
    void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) override {
        window_.PumpEvents(onEvent);
    }
    void PostQuit() override { window_.PostQuit(); }
    void GetClientSize(int* w, int* h) const override { window_.GetClientSize(w, h); }
    void GetPosition(int* x, int* y) const override { window_.GetPosition(x, y); }
    void Minimize() override { window_.Minimize(); }

private:
    os::Window& window_;
};


// The window whose client area the pointer moves in, while RunApplication runs.
WindowPort* g_pointerWindow = nullptr;

// The input maps window pixels to the game area through the letterbox the renderer draws.
void UpdateScreenMappingFromWindow() {
#if GUMO_HAVE_GRAPHIC
    if (g_pointerWindow == nullptr) return;
    int w = 0, h = 0;
    g_pointerWindow->GetClientSize(&w, &h);
    // A window without an area keeps the last mapping instead of getting one with zero width or
    // height.
    if (w <= 0 || h <= 0) return;
    const Graphic::Letterbox lb = Graphic::ComputeLetterbox(static_cast<float>(w), static_cast<float>(h));
    // The size is rounded from the difference of the edges, not taken from the rounded edges: left
    // 0.4 and right 100.6 give a width of 100, where the rounded edges would give 101.
    SetScreenMapping(static_cast<int32_t>(std::lround(lb.left)), static_cast<int32_t>(std::lround(lb.top)),
                     static_cast<int32_t>(std::lround(lb.right - lb.left)),
                     static_cast<int32_t>(std::lround(lb.bottom - lb.top)));
#endif
}

// The input drives the renderer's drawn pointer: its place follows the cursor, and it is shown
// while keyboard and mouse are in use in the menus.
Input::PointerDisplay RendererPointerDisplay() {
    Input::PointerDisplay d;
#if GUMO_HAVE_GRAPHIC
    d.follow = [](float clientX, float clientY) {
        // Looked up on each call, since these callbacks stay with the input and a renderer need
        // not exist.
        Graphic* g = GetGraphic();
        if (g == nullptr) return;
        int x = static_cast<int>(clientX), y = static_cast<int>(clientY);
        // The renderer takes desktop coordinates of its window (none when headless).
        if (GetMainWindowHandle() != nullptr && g_pointerWindow != nullptr) {
            int wx = 0, wy = 0;
            g_pointerWindow->GetPosition(&wx, &wy);
            // For a window at (100, 50) the client point (20, 30) becomes (120, 80).
            x += wx;
            y += wy;
        }
        g->UpdateMousePosition(x, y);
    };
    d.show = [](bool shown) {
        if (Graphic* g = GetGraphic()) g->SetMouseCursorVisible(shown);
    };
#endif
    return d;
}

// The SDL devices; with GUMO_INPUT_SCRIPT, key presses and releases by frame on top of the real
// keyboard (a test instrument; format in src/platform/input/input_script.h). A script that cannot
// be read or parsed is reported and the run goes on without it.
input::ScriptedInputBackend* g_inputScript = nullptr;

// Returns the plain SDL backend unless a script was read and parsed; in that case the scripted
// backend wraps an SDL one and owns it.
std::unique_ptr<input::InputBackend> CreateRunInputBackend() {
    const char* path = std::getenv("GUMO_INPUT_SCRIPT");
    if (path == nullptr || path[0] == '\0') return input::CreateSdlInputBackend();
    constexpr int kAnyPath = 2;
    std::vector<uint8_t> bytes;
    std::string error;
    // The size is checked before reading, so a file found to be too long is not loaded into
    // memory. A failure in size, reading or parsing falls through to the shared report below,
    // which is why error lives outside the branches.
    if (file::GetFileSize(path, kAnyPath) > input::kInputScriptMaxBytes) {
        error = "the input script is longer than 1 MiB";
    } else if (file::ReadWholeFile(path, kAnyPath, &bytes, &error)) {
        std::vector<input::ScriptedKeyEvent> events;
        std::vector<std::string> waits;
        // A view into bytes, not a copy, so bytes has to live until the parse is done.
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (input::ParseInputScript(text, &events, &waits, &error)) {
            log::Info("host: input script \"%s\" with %zu events and %zu waits", path, events.size(), waits.size());
            auto backend = std::make_unique<input::ScriptedInputBackend>(input::CreateSdlInputBackend(),
                                                                         std::move(events), std::move(waits));
            // A borrowed pointer: the caller owns the backend. RunApplication uses it to begin the
            // script, and SystemTerm clears it once the input is destroyed.
            g_inputScript = backend.get();
            return backend;
        }
    }
    log::Error("host: GUMO_INPUT_SCRIPT \"%s\" is not used: %s", path, error.c_str());
    return input::CreateSdlInputBackend();
}

// The menus' scenes, and what the menus ask of the network manager.
void BindMenus(const std::string& commandLine, fps::Clock& clock) {
    RegisterScenes();
    BindAddOnContent();
    boot::BootServices bootServices;
    // Holds the clock by reference, so RunApplication replaces these services with empty ones
    // before it returns.
    bootServices.nowMs = [&clock] { return clock.NowMs(); };
    bootServices.requestQuit = [] { RequestExit(); };
    bootServices.lobbyJoinRequested = [](const boot::LobbyInvitation& invitation) {
        net::JoinLobbyFromCommandLine(invitation.lobbyId);
    };
    bootServices.commandLine = commandLine;
    boot::SetBootServices(std::move(bootServices));
    // The links are static because the menus receive bare pointers to them, which RunApplication
    // does not take back at the end. Their lambdas fetch the manager on each call, as it is
    // created only after BindMenus has run and is deleted before the links go.
    static MatchingCharaSelectLink charaSelectLink([] { return net::GetNetworkManager(); },
                                                   [] { return net::GetSteamWrapper(); });
    menu::charasel::SetCharaSelectLink(&charaSelectLink);
    static MatchingPreGameLink preGameLink([] { return net::GetNetworkManager(); });
    menu::pregame::SetPreGameLink(&preGameLink);
    static MatchingMenuMirrorLink mirrorLink([] { return net::GetNetworkManager(); });
    menu::SetMenuMirrorLink(&mirrorLink);
    menu::MenuNetworkQueries queries;
    queries.isActive = [] {
        net::NetworkManager* m = net::GetNetworkManager();
        return m != nullptr && m->IsActive();
    };
    queries.isInternetMode = [] {
        net::NetworkManager* m = net::GetNetworkManager();
        // IsActive is asked first, so a stopped manager answers false whatever mode it was left
        // in.
        return m != nullptr && m->IsActive() && m->IsInternetMode();
    };
    queries.isOnline = [] {
        const net::SteamWrapper* wrapper = net::GetSteamWrapper();
        return wrapper != nullptr && wrapper->IsOnline();
    };
    queries.hasError = [] {
        net::NetworkManager* m = net::GetNetworkManager();
        return m != nullptr && m->HasError();
    };
    queries.isInvitePending = [] { return net::IsLobbyInvitePending(); };
    queries.leaveLobbyIfJoined = [] { return net::LeaveLobbyIfJoined(); };
    queries.beginJoin = [] {
        if (net::NetworkInviteCheckerTask* follower = net::GetInviteChecker()) follower->BeginJoin();
    };
    menu::SetMenuNetworkQueries(std::move(queries));
    BindRichPresence();
    BindOnlineMenus();
    BindStationMenus();
    // The match's stage pictures are the menu framework's backgrounds.
    Gumo::P2P::SetStageBackgroundFactory([](TaskBase* owner, int id, bool wide) {
        struct Holder final : Gumo::P2P::StageBackground {
            std::unique_ptr<menu::BackgroundHolder> holder;
        };
        // The match expects its own StageBackground type, so Holder carries the menus' holder
        // inside one; destroying the stage background releases the menu background with it. A null
        // background is passed on as null instead of as an empty Holder, so the match can test for
        // it.
        std::unique_ptr<menu::BackgroundHolder> h = menu::CreateBackground(owner, static_cast<uint32_t>(id), wide);
        if (h == nullptr) return std::unique_ptr<Gumo::P2P::StageBackground>();
        auto stage = std::make_unique<Holder>();
        stage->holder = std::move(h);
        return std::unique_ptr<Gumo::P2P::StageBackground>(std::move(stage));
    });
}

// The voice-language bit lives in the option word at byte 76 of the active user's game record.
uint32_t* VoiceLanguageWord() {
    // The result points into the save record itself, so a write through it changes the record. It
    // is null while there is no record. SystemInit hands over this function and not its result, so
    // the record is looked up at the time of use.
    uint8_t* record = Gumo::GetGameSaveRecord();
    if (record == nullptr) return nullptr;
    return reinterpret_cast<uint32_t*>(record + Gumo::kGameOptionWord2Offset);
}

// The per-frame services that exist so far; the others keep FrameServices' empty defaults.
class HostServices final : public FrameServices {
public:
    void StoreUpdate() override { net::SteamUpdate(); }
    void UpdateInput() override {
        // The mapping is refreshed first, so the input update that follows works with the window's
        // current size.
        UpdateScreenMappingFromWindow();
        // While a replay plays back the keyboard reads the default key layout, whatever the
        // settings choose.
        if (Input::InputPf* input = GetInputPf()) input->SetReplayPlayback(Gumo::Replay::GetReplayPlayer() != nullptr);
        // The namespace is needed: the bare name would find this member function and call itself
        // without end.
        gumo::UpdateInput();
    }
    void UpdateAudio() override { gumo::UpdateAudio(); }
    void PollFileRequests() override { file::FileRequestPoll(); }
    void ServeAllocRequests() override { MainThreadAllocService::ServeRequests(); }
#if GUMO_HAVE_GRAPHIC
    void UpdateLoadingScreen() override { UpdateNowloading(); }
    bool IsLoadingScreenActive() override { return IsNowloadingActive(); }
    void DrawLoadingScreen() override {
        DrawNowloading();
        // Drawn last, so the overlays lie on top of the loading screen.
        boot::DrawOverlaysOnLoadingScreen();
    }
#endif
    // The save-data utility's step; the error dialog has nothing to do on this platform.
    void UpdateSaveData() override {
        // The utility exists only between its creation in SystemInit and its removal in
        // SystemTerm, hence the test.
        if (save::ExtSaveDataUtility* utility = save::ExtSaveDataUtility::GetInstance()) utility->Update();
    }
    void StepSceneSwitch() override { SceneSwitcher::Step(); }
    void ExecuteTasks() override { TaskManager::Execute(); }
    void DeleteKilledTasks() override { TaskManager::DeleteKilled(); }
#if GUMO_HAVE_GRAPHIC
    // The tasks' drawables of the frame, then the pointer, on the renderer.
    void DrawLayerLists(int screen) override { DrawRegisteredLayers(screen); }
    void ClearDrawLayerLists() override { ::gumo::ClearDrawLayerLists(); }
#endif
    void ReleaseSkinData() override { boot::ReleaseGumoSkinData(); }
    void OnFocusChanged(bool gained) override {
        SetInputFocus(gained);
        // Losing focus mutes: gained == false passes true here and sets windowInactive to true
        // below.
        SetAudioMutedForFocus(!gained);
        if (store::SteamWrapper* wrapper = store::GetSteamWrapper()) wrapper->windowInactive = !gained;
    }
};

// The achievements holder counts in the active user's save records and reports to the store.
TrophyServices GameTrophyServices() {
    TrophyServices t;
    t.statisticsRecord = [] { return Gumo::GetStatisticsRecord(); };
    t.statisticsExtRecord = [] { return Gumo::GetStatisticsExtRecord(0); };
    t.setAchievement = [](const char* name) {
        if (auto* holder = store::GetAchievementsHolder()) holder->SetAchievement(name);
    };
    t.setStat = [](const char* name, int32_t value) {
        if (auto* holder = store::GetAchievementsHolder()) holder->SetStat(name, value);
    };
    return t;
}

// Fixed start order of the system services. Services whose subsystem is not built yet are
// named in their place; they join here when they land.
void SystemInit(FrameLoop& loop, FrameServices& services, WindowPort& window) {
    // This first name is traced on entry; the ones with a suffix follow their step, so after a
    // start that broke off the last name shows how far it got.
    Trace("SystemInit");
    ClearSystemBusyCounts();
    // error-dialog holder: nothing to show on this platform; time base: the monotonic clock
    file::FileSystemInit();
    Trace("SystemInit:FileLoader");
    // Set before the input is created and before the first UpdateInput below, because without it
    // the screen mapping is not computed and the drawn pointer lacks the window's offset.
    g_pointerWindow = &window;
    // Reads the game setting when asked, so the answer follows the match type of the moment; no
    // setting means no watch.
    SetUserLeftWatch([] {
        const Gumo::GameSettingRecord* setting = Gumo::GetGameSetting();
        return setting != nullptr && MatchWatchesUserLeft(setting->gameType, setting->playKind);
    });
    CreateInput(CreateRunInputBackend());
    if (Input::InputPf* input = GetInputPf()) input->SetPointerDisplay(RendererPointerDisplay());
    Trace("SystemInit:Input");
    // renderer object
    SysRandSeed();
    Trace("SystemInit:Random");
    file::ResDatInit();
    Trace("SystemInit:ResourceCache");
    // Passed before the audio manager is created, so the source is in place from its first use;
    // SystemTerm clears it after the manager is destroyed.
    SetVoiceLanguageWord(VoiceLanguageWord);
    CreateAudioManager();
    net::SetErrorSoundStop(&StopAllSound);
    Trace("SystemInit:Audio");
    save::CreateDataConvert();
    Trace("SystemInit:DataConvert");
    save::CreateExtSaveDataUtility();
    // The utility compares and checks stored replays by the replay record's own rules.
    Gumo::Replay::InstallReplaySaveHooks();
    Trace("SystemInit:SaveDataUtility");
#if GUMO_HAVE_GRAPHIC
    ResetDrawLayers();
    // The shared glyph font: its first caching stays for the program's life.
    if (Graphic* g = GetGraphic()) g->Lock();
    // The renderer is locked around the caching, and only if there is one; the Lock and Unlock
    // calls have to stay paired.
    CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
    if (Graphic* g = GetGraphic()) g->Unlock();
#endif
    // system lock
    TaskManager::Init();
    Trace("SystemInit:TaskManager");
    services.UpdateInput();
    // Goes through the same present as a normal frame, so the loop's pacer hook must be installed
    // by now; its first WaitFrame configures the pacer. The frame start time is stamped before the
    // services below start.
    loop.BeginFrame();
    services.UpdateInput();
    Trace("SystemInit:FirstFrame");
    save::ResetSaveAccounts();
    CreateTrophySystem(GameTrophyServices());
    Trace("SystemInit:Achievements");
    StartStatsSession();
    Trace("SystemInit:Statistics");
#if GUMO_HAVE_GRAPHIC
    CreateNowloadingScreen();
#endif
    // Missing texts do not stop the start; the text lookups bound in this file turn a null text
    // into an empty string.
    if (!systext::LoadSystemText()) log::Warn("host: the system texts are not available");
}

// Fixed stop order: the start order reversed, with the network manager stopped after the tasks.
void SystemTerm(FrameLoop& loop) {
    Trace("SystemTerm");
    // renderer: clear the context state and release the render targets
    EndStatsSession();
    Trace("SystemTerm:Statistics");
    DeleteTrophySystem();
    Trace("SystemTerm:Achievements");
    // Tasks end while the network manager, save utility, audio and input still exist, since a task
    // may use them as it is destroyed.
    TaskManager::Term();
    Trace("SystemTerm:TaskManager");
#if GUMO_HAVE_GRAPHIC
    ReleaseAllSharedGlyphs();
#endif
    // The loop keeps a bare pointer, so it is cleared before the manager is deleted.
    loop.SetNetworkManager(nullptr);
    net::DeleteNetworkManager();
    Trace("SystemTerm:NetworkManager");
    // system lock
    systext::FreeSystemText();
#if GUMO_HAVE_GRAPHIC
    DeleteNowloadingScreen();
#endif
    save::DestroyExtSaveDataUtility();
    TermMainThreadAllocService();
    Trace("SystemTerm:SaveDataUtility");
    save::DestroyDataConvert();
    Trace("SystemTerm:DataConvert");
    DestroyAudioManager();
    SetVoiceLanguageWord(nullptr);
    Trace("SystemTerm:Audio");
    file::ResDatTerm();
    Trace("SystemTerm:ResourceCache");
    // renderer object
    DestroyInput();
    // The backend went with the input, so this borrowed pointer would dangle.
    g_inputScript = nullptr;
    SetUserLeftWatch(nullptr);
    g_pointerWindow = nullptr;
    Trace("SystemTerm:Input");
    file::FileSystemTerm();
    Trace("SystemTerm:FileLoader");
    // error-dialog holder; renderer: flush
}

}  // namespace

void BindAddOnContent() {
    file::SetAddOnFolder(save::GetSaveFolder() + kAddOnFolderName);
    // The menus receive a query and see a later change of folder, while the skin code receives the
    // value as it is now, so the folder has to be set first.
    menu::SetAddOnFolderQuery([] { return file::GetAddOnFolder(); });
    Gumo::Skin::SetSkinAddOnFolder(file::GetAddOnFolder());
    if (!file::GetAddOnFolder().empty()) log::Info("host: add-on content from %s", file::GetAddOnFolder().c_str());
}

// The renderer reads and stores its graphics settings in config.ini as well.
namespace {

::gumo::GraphicsConfig RendererConfigOf(const config::GraphicsConfig& in) {
    ::gumo::GraphicsConfig out;
    out.X = in.X;
    out.Y = in.Y;
    // Signed on the settings side, unsigned here, so a negative size must not reach this cast: -1
    // would become 4294967295.
    out.Width = static_cast<uint32_t>(in.Width);
    out.Height = static_cast<uint32_t>(in.Height);
    out.Description = Utf16ToUtf8(in.Description);
    out.FullScreen = in.FullScreen;
    out.Borderless = in.Borderless;
    out.FullScreenWidth = static_cast<uint32_t>(in.FullScreenWidth);
    out.FullScreenHeight = static_cast<uint32_t>(in.FullScreenHeight);
    out.VSync = in.VSync;
    return out;
}

// The renderer's settings over `out`, whose other items stay.
void CopyRendererConfig(const ::gumo::GraphicsConfig& in, config::GraphicsConfig* out) {
    out->X = in.X;
    out->Y = in.Y;
    // Clamped because a value above 2147483647 does not fit the signed field.
    out->Width = static_cast<int32_t>(std::min<uint32_t>(in.Width, INT32_MAX));
    out->Height = static_cast<int32_t>(std::min<uint32_t>(in.Height, INT32_MAX));
    out->Description = Utf8ToUtf16(in.Description);
    out->FullScreen = in.FullScreen;
    out->Borderless = in.Borderless;
    out->FullScreenWidth = static_cast<int32_t>(std::min<uint32_t>(in.FullScreenWidth, INT32_MAX));
    out->FullScreenHeight = static_cast<int32_t>(std::min<uint32_t>(in.FullScreenHeight, INT32_MAX));
    out->VSync = in.VSync;
}

}  // namespace

void BindRendererSettings() {
#if GUMO_HAVE_GRAPHIC
    SetGraphicsConfigStore(
        [] {
            config::GraphicsConfig in;
            config::GetGraphicsConfig(&in);
            return RendererConfigOf(in);
        },
        [](const ::gumo::GraphicsConfig& in) {
            config::GraphicsConfig out;
            // The stored settings are loaded first and then partly overwritten, so items the
            // renderer does not know survive the save.
            config::GetGraphicsConfig(&out);
            CopyRendererConfig(in, &out);
            config::SetGraphicsConfig(out);
        });
#endif
}

void BindGraphicsDefaultRules() {
    config::GraphicsDefaultRules rules;
    rules.fitWindow = [](int32_t* width, int32_t* height, bool keepWidth) {
        // Negative sizes become 0 before the cast, which would otherwise turn them into huge
        // unsigned ones.
        const Size16x9 fitted = ::gumo::FitWindowSize16x9(static_cast<uint32_t>(std::max(*width, 0)),
                                                          static_cast<uint32_t>(std::max(*height, 0)), keepWidth);
        *width = static_cast<int32_t>(std::min<uint32_t>(fitted.width, INT32_MAX));
        *height = static_cast<int32_t>(std::min<uint32_t>(fitted.height, INT32_MAX));
    };
    rules.snapToDisplayMode = [](config::GraphicsConfig& c) {
        ::gumo::GraphicsConfig r = RendererConfigOf(c);
        ::gumo::SnapGraphicsConfigToDisplayMode(r);
        // Snapping works on the renderer's type, so the settings go there and back; items without
        // a counterpart there keep their value in c.
        CopyRendererConfig(r, &c);
    };
    config::SetGraphicsDefaultRules(std::move(rules));
}

// Has to be called before RunApplication to catch the first steps; an empty function turns tracing
// off.
void SetStartupTrace(std::function<void(const char*)> trace) { g_trace = std::move(trace); }

void RegisterScenes() {
    // RunApplication gets here through BindMenus before it creates the start-up task, so the
    // scenes are registered by the time one is requested.
    boot::RegisterBootScenes();
    menu::RegisterMenuSequenceScenes();
    menu::RegisterMainMenuScreens();
    menu::mydata::RegisterMydataScreens();
    menu::options::RegisterOptionsScreen();
    menu::RegisterSetupScreens();
    menu::RegisterAcademyScreens();
    menu::RegisterChallengeScreens();
    menu::RegisterCharacterSelectScene();
    menu::pregame::RegisterPreGameScene();
    staffroll::RegisterStaffRollScene();
    tournament::RegisterTournamentScene();
    Gumo::P2P::RegisterMatchScenes();
    Gumo::P8P::RegisterMatchScenes8P();
    Gumo::Lesson::RegisterAcademyScene();
    Gumo::Toko::RegisterTokoScenes();
    menu::online::RegisterOnlineScreens();
    menu::station::RegisterStationScreens();
}

std::unique_ptr<FrameServices> CreateHostServices() { return std::make_unique<HostServices>(); }

void BindMatchServices() {
    Gumo::GameSettingServices services;
    services.userIdForSlot = [](Gumo::u32 slot) -> Gumo::u64 {
        const UserIdManager* users = UserIdManager::GetInstance();
        // 0 is the answer when there is no user manager.
        return users != nullptr ? users->GetUserIdOfSlot(static_cast<int32_t>(slot)) : 0;
    };
    services.userNames = [](Gumo::u64 id, std::u16string& name, std::u16string& name2) {
        const UserIdManager* users = UserIdManager::GetInstance();
        UserRecord record;
        // On failure the two names are left untouched, and false tells the caller not to use them.
        if (users == nullptr || !users->GetUserRecord(id, &record)) return false;
        name = Gumo::NameOf(record.name);
        name2 = name;
        return true;
    };
    services.systemText = [](int id) {
        // A negative id is caught before the cast, which would turn -1 into 4294967295; a missing
        // text also yields an empty string.
        const char* text = id >= 0 ? systext::GetSystemTextNarrow(static_cast<uint32_t>(id)) : nullptr;
        return std::string(text != nullptr ? text : "");
    };
    Gumo::SetGameSettingServices(std::move(services));
    Gumo::P2P::SetLinkLevelSource([] { return net::GetSessionLinkLevel(); });
}

void UnbindMatchServices() {
    Gumo::SetGameSettingServices({});
    Gumo::P2P::SetLinkLevelSource(nullptr);
}

void BindRichPresence() {
    RichPresenceServices presence;
    presence.systemText = [](int id) {
        const char* text = systext::GetSystemTextNarrow(static_cast<uint32_t>(id));
        return std::string(text != nullptr ? text : "");
    };
    presence.networkValues = [](int32_t* rate, int32_t* word752) {
        *rate = Gumo::GetLeagueRecord()->rate;
        *word752 = static_cast<int32_t>(bytes::Le32(Gumo::GetNetworkSaveRecord() + Gumo::kNetNationalPositionOffset));
        return true;
    };
    presence.setRichPresence = [](const char* key, const char* text) { store::SetRichPresence(key, text); };
    SetRichPresenceServices(std::move(presence));
}

net::NetworkHostServices NetworkHostServicesOfHost() {
    net::NetworkHostServices services;
    services.isWindowMoveActive = [] { return IsWindowEventRecent(); };
    services.changeScreenSaverHold = [](bool release) { ChangeScreenSaverHold(release); };
    // shared_ptr<void> hides the scope's type from the network code yet keeps its destructor, so
    // the scope lasts until the last copy is released.
    services.takeBusyScope = [] { return std::shared_ptr<void>(std::make_shared<SystemBusyScope>(true, false, false)); };
    return services;
}

void RunApplication(const std::string& commandLine, const HostPorts& ports, uint64_t exitAfterFrames) {
    // Constructing the object registers it, so other code can read the options through Instance()
    // until the reset at the end of this function.
    auto options = std::make_unique<CommnadLine>();
    options->Parse(commandLine);
    file::ChooseLanguage(store::GetStoreGameLanguage().c_str());
    Trace("ChooseLanguage");

    // Built before SystemInit, which already presents one frame through it.
    FrameLoop loop(*ports.window, *ports.renderer, *ports.settings, *ports.services, *ports.clock);
    loop.SetExitAfterFrames(exitAfterFrames);
    if (const uint32_t maxFps = MaxFpsFromEnvironment(); maxFps != 0) {
        loop.SetMaxFps(maxFps);
        log::Info("host: frame rate capped at %u fps", maxFps);
    }
    SystemInit(loop, *ports.services, *ports.window);
    // Bound before the thread starts and unbound only after it has been stopped, so the binding
    // does not change under the running thread.
    BindSubThreadFrames();
    SubThreadStart();
    Trace("SubThreadStart");
    BindMenus(commandLine, *ports.clock);
    BindMatchServices();
    // Comes after SystemInit has started the task manager and BindMenus has registered the scenes
    // and set the boot services.
    boot::CreateSystemStartupTask();
    Trace("CreateSystemStartupTask");
    net::CreateNetworkManager(NetworkHostServicesOfHost());
    // From here on NetworkStep can do work; before this the loop's pointer is null and the step
    // returns at once.
    loop.SetNetworkManager(net::GetNetworkManager());
    Trace("CreateNetworkManager");
    // Match scenes take the online steps while a network session runs, and an accepted lobby
    // invitation is followed once the running scene lets go.
    Gumo::Main::SetOnlineStepsFactory(&net::CreateOnlineMatch);
    Gumo::Main::InviteHandOver handOver;
    handOver.isPending = [] { return net::IsLobbyInvitePending(); };
    handOver.beginJoin = [] {
        if (net::NetworkInviteCheckerTask* follower = net::GetInviteChecker()) follower->BeginJoin();
    };
    Gumo::Main::SetInviteHandOver(std::move(handOver));
    net::InviteFollowerHooks invite;
#if GUMO_HAVE_GRAPHIC
    invite.fadeToNormal = [](uint16_t frames) { return BrightnessFadeToNormal(1, frames); };
    invite.fadeToBlack = [](uint16_t frames) { return BrightnessFadeToBlack(1, frames); };
    invite.clearToBlack = [] { SetClearColor555(1, 0); };
#endif
    invite.showConnectingIcon = [](bool show) { show ? boot::TNetworkConnectingIcon::Show() : boot::TNetworkConnectingIcon::Hide(); };
    invite.isConnectingIconHidden = [] { return boot::TNetworkConnectingIcon::IsHidden(); };
    invite.loadSeBanks = [](int set) { LoadSeBanksForSet(set); };
    invite.stopAllSe = [] { StopAllSeImmediately(); };
    invite.requestScene = [](uint32_t scene) { SceneSwitcher::Request(scene); };
    // There is no store overlay: a friend's invitation is put to the player by the menus' question.
    invite.askInvitation = [](const net::InvitationQuestion& question, std::function<void(bool)> answer) {
        char16_t room[18];
        Gumo::Online::FormatRoomNumber(question.roomNumber, room);
        // The answer callback moves on to the question, so it can be called after this lambda has
        // returned.
        boot::AskInvitation(Utf8ToUtf16(question.inviter), room, std::move(answer));
    };
    net::InstallInvitationFollower(std::move(invite));

    Trace("MainLoop");
    // Begins after start-up, so the input updates made in SystemInit come before the script's
    // start.
    if (g_inputScript != nullptr) g_inputScript->Begin();
    log::Info("host: frame loop running");
    uint64_t startMs = ports.clock->NowMs();
    loop.MainLoop();
    uint64_t elapsedMs = ports.clock->NowMs() - startMs;
    // 600 frames in 10000 ms print 60.0; a run shorter than one clock step prints 0.0 rather than
    // dividing by zero.
    log::Info("host: frame loop ended after %llu frames (%.1f fps)", static_cast<unsigned long long>(loop.FramesRun()),
              elapsedMs > 0 ? loop.FramesRun() * 1000.0 / static_cast<double>(elapsedMs) : 0.0);

    boot::SystemStartupTeardown();
    Trace("SystemStartupTeardown");
    // The callbacks are withdrawn before SystemTerm, because they reach into the network manager,
    // the user records and the caller's clock. Left installed, they could be called after what
    // they refer to is gone.
    boot::SetBootServices({});
    menu::SetMenuNetworkQueries({});
    net::SetInvitationHandler(nullptr);
    Gumo::Main::SetOnlineStepsFactory(nullptr);
    Gumo::Main::SetInviteHandOver({});
    SetRichPresenceServices({});
    Gumo::P2P::SetStageBackgroundFactory(nullptr);
    UnbindMatchServices();
    SystemTerm(loop);
    loop.LostConnection().Reset();
    // HostMain calls this again on its way out, since a run whose window or renderer fails never
    // gets here, so a second call has to be allowed.
    net::SteamShutdown();
    Trace("SteamShutdown");
    // The sub-thread loop outlives every service that may block in a file call.
    SubThreadStop();
    UnbindSubThreadFrames();
    Trace("SubThreadStop");
    // Released last, so the options stay readable through the whole teardown.
    options.reset();
}

GraphicsConfig DefaultGraphicsConfig() {
    GraphicsConfig config;
    int x = 0, y = 0, w = 1920, h = 1080;
    if (!os::GetDesktopRect(&x, &y, &w, &h) || w <= 0 || h <= 0) {
        // A failed call may have written some of the four values, so they are all set back to the
        // fallback.
        x = y = 0;
        w = 1920;
        h = 1080;
    }
    config.x = x;
    config.y = y;
    config.fullScreenWidth = w;
    config.fullScreenHeight = h;
    // Half the desktop in each direction: 1920x1080 asks for 960x540, with the width kept if the
    // shape has to change.
    const Size16x9 window = ::gumo::FitWindowSize16x9(static_cast<uint32_t>(w / 2), static_cast<uint32_t>(h / 2), true);
    config.width = static_cast<int>(window.width);
    config.height = static_cast<int>(window.height);
    config.fullScreen = true;
    config.borderless = false;
    config.vsync = true;
    return config;
}

int HostMain(int argc, char** argv) {
    // Signals end the loop through the quit path from the very start.
    os::InstallQuitSignalHandlers();
    os::KeepFreedHeap();

    // One process per save folder: the lock lives beside the data it protects.
    os::InstanceLock lock;
    // Only AlreadyRunning stops the start; a different result lets the program go on.
    if (lock.Acquire(save::GetSaveFolder(), kInstanceLockName) == os::InstanceLock::Result::AlreadyRunning) {
        os::ShowMessageBox(kAlreadyRunningText, kWindowTitle);
        return 1;
    }
    SysMemInit();
    // The settings file's graphics defaults follow the desktop (set before anything may read the
    // file: the store start-up's session event reads the audio settings).
    const GraphicsConfig desktop = DefaultGraphicsConfig();
    config::SetDesktopRect(desktop.x, desktop.y, desktop.fullScreenWidth, desktop.fullScreenHeight);
    BindGraphicsDefaultRules();
    if (!net::SteamStartup()) {
        lock.Release();
        return 1;
    }
    // achievements holder (made by the store start-up); user 0 shows the persona name
    SetPersonaNameSource([] {
        // Asked on each lookup, with the store's own name used while no wrapper exists.
        const net::SteamWrapper* wrapper = net::GetSteamWrapper();
        return wrapper != nullptr ? wrapper->GetPersonaName() : Utf8ToUtf16(store::GetPersonaName());
    });

    BindSettingsSources();
    BindRendererSettings();
    ConfigSettings settings;
    GraphicsConfig config = settings.GetGraphicsConfig();
    os::WindowDesc desc;
    desc.title = kWindowTitle;
    desc.x = config.x;
    desc.y = config.y;
    // Full screen opens at the full-screen size; the windowed size stays in the settings for a
    // switch back.
    desc.width = config.fullScreen ? config.fullScreenWidth : config.width;
    desc.height = config.fullScreen ? config.fullScreenHeight : config.height;
    // A window larger than this desktop opens fitted to it; the frame loop then keeps the size it
    // has, as after any resize.
    if (!config.fullScreen && (desc.width > desktop.fullScreenWidth || desc.height > desktop.fullScreenHeight)) {
        // Cross-multiplying compares the desktop's shape with 16:9 without a division: 1920x1200
        // gives 17280 <= 19200 and keeps the width, while 3440x1440 gives 30960 > 23040 and keeps
        // the height.
        const Size16x9 fitted = ::gumo::FitWindowSize16x9(static_cast<uint32_t>(desktop.fullScreenWidth),
                                                          static_cast<uint32_t>(desktop.fullScreenHeight),
                                                          desktop.fullScreenWidth * 9 <= desktop.fullScreenHeight * 16);
        desc.width = static_cast<int>(fitted.width);
        desc.height = static_cast<int>(fitted.height);
    }
    desc.fullScreen = config.fullScreen;

    int exitCode = 0;
    os::Window window;
    if (window.Create(desc)) {
        // input gets the window here
        std::unique_ptr<FrameRenderer> renderer = CreateFrameRenderer(window);
        int w = 0, h = 0;
        // The window manager may give another size than asked for, so the renderer starts from the
        // real one.
        window.GetClientSize(&w, &h);
#if GUMO_HAVE_GRAPHIC
        int fw = 0, fh = 0;
        // The frame size is set before Init, and is read from the environment only where the
        // window has no native handle.
        if (window.NativeHandle() == nullptr && HeadlessFrameFromEnvironment(&fw, &fh)) {
            SetHeadlessFrameSize(fw, fh);
            log::Info("host: headless frames of %dx%d", fw, fh);
        }
#endif
        if (renderer->Init(window.NativeHandle(), w, h)) {
            window.Show();
            std::string commandLine;
            for (int i = 1; i < argc; ++i) {
                if (i > 1) commandLine += ' ';
                // The arguments are joined with single blanks and without quotes, so one that
                // contains a blank is split again by Parse: "/name" and "A B" give the name "A".
                commandLine += argv[i];
            }
            OsWindowPort windowPort(window);
            HostServices services;
            // The ports are bare pointers to objects that live in this function, so they must not
            // be kept after RunApplication returns.
            HostPorts ports{&windowPort, renderer.get(), &settings, &services, &fps::SystemClock()};
            RunApplication(commandLine, ports, ExitAfterFramesFromEnvironment());
        } else {
            log::Error("host: the renderer did not start");
        }
        // The renderer draws into the window, so it is shut down while the window still exists;
        // the frame loop, which had hooked into it, is gone by now.
        renderer->Shutdown();
        window.Destroy();
    } else {
        log::Error("host: no window");
        exitCode = 1;
    }
    net::SteamShutdown();
    lock.Release();
    log::Info("host: shutdown complete");
    return exitCode;
}

}  // namespace gumo::host
