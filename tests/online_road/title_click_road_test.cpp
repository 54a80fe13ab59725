// The title's MAIN MENU clicked as a player clicks it, with the game online from its start: the
// game program in its window on a virtual X display (run under xvfb-run), a fresh save folder, a
// store hub on 127.0.0.1, the pointer moved into the window and clicked through the X server
// (xdotool). The game reaches the main menu, keeps running there and ends through the quit path
// with status 0, having logged no error on the way. GUMO_ROAD_REPEAT=N makes N such starts.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/online_road/game_instances.h"

namespace gumo::test {
namespace {

// Runs xdotool with the arguments and returns what it printed; ok says whether it succeeded.
std::string Xdotool(const std::string& args, bool* ok = nullptr) {
    std::string out;
    FILE* p = popen(("xdotool " + args + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) {
        if (ok != nullptr) *ok = false;
        return out;
    }
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    const int status = pclose(p);
    if (ok != nullptr) *ok = status == 0;
    return out;
}

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// The game window's place on the screen ("xdotool getwindowgeometry --shell").
bool FindGameWindow(WindowPlace* place) {
    bool ok = false;
    const std::string ids = Xdotool("search --onlyvisible --name \"Gumo Gumo Tarvexium\"", &ok);
    if (!ok || ids.empty()) return false;
    const std::string id = ids.substr(0, ids.find('\n'));
    std::istringstream geometry(Xdotool("getwindowgeometry --shell " + id, &ok));
    if (!ok) return false;
    std::map<std::string, int> values;
    for (std::string line; std::getline(geometry, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    place->x = values["X"];
    place->y = values["Y"];
    place->width = values["WIDTH"];
    place->height = values["HEIGHT"];
    return place->width > 0 && place->height > 0;
}

// A point of the 1920x1080 game picture on the screen: the picture is letterboxed into the window.
void ScreenPoint(const WindowPlace& w, double gameX, double gameY, int* x, int* y) {
    double left = 0, top = 0, width = w.width, height = w.height;
    if (w.height * 16.0 >= w.width * 9.0) {
        height = w.width * 9.0 / 16.0;
        top = (w.height - height) / 2;
    } else {
        width = w.height * 16.0 / 9.0;
        left = (w.width - width) / 2;
    }
    *x = w.x + static_cast<int>(std::lround(left + gameX * width / 1920.0));
    *y = w.y + static_cast<int>(std::lround(top + gameY * height / 1080.0));
}

// The centre of the title's MAIN MENU item in the game picture (the generated title's layout).
constexpr double kMainMenuX = 960, kMainMenuY = 700;

// One start: a fresh save folder and hub, the title, the click, the main menu, the quit.
void ClickMainMenu(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "run");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready()) << "the store hub did not start";

    std::map<std::string, std::string> env = CurrentEnvironment();
    env["XDG_DATA_HOME"] = (dir / "data").string();
    env["XDG_RUNTIME_DIR"] = (dir / "run").string();
    env["SDL_AUDIODRIVER"] = "dummy";
    // Without the C library's per-thread caches and fast lists every freed block goes through its
    // doubly linked lists: a late write into freed C-library memory (by the game or a library it
    // drives) then breaks them, and the next release aborts the program, far more often than with
    // the caches, which absorb such writes.
    env["GLIBC_TUNABLES"] = "glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0";
    env.erase("SDL_VIDEODRIVER");
    env.erase("GUMO_EXIT_AFTER_FRAMES");
    env.erase("GUMO_INPUT_SCRIPT");
    env.erase("GUMO_HEADLESS_FRAME");
    env["GUMO_STORE_HUB"] = hub.Address();
    env["GUMO_STORE_PROFILE"] = "title_click";
    env["GUMO_PERSONA"] = "Clicker";
    Process game(GUMO_GAME_EXE, {}, env, dir / "game.out", dir / "game.err");
    ASSERT_TRUE(game.Started());

    ASSERT_TRUE(game.WaitForErr("store: online", 300)) << game.Err();
    ASSERT_TRUE(game.WaitForErr("scene 3 (title)", 600)) << game.Err();
    WindowPlace window;
    ASSERT_TRUE(FindGameWindow(&window)) << "no game window on the display";
    int overX = 0, overY = 0, itemX = 0, itemY = 0;
    ScreenPoint(window, 960, 300, &overX, &overY);
    ScreenPoint(window, kMainMenuX, kMainMenuY, &itemX, &itemY);

    // Into the window above the items, then onto MAIN MENU; clicks until the menus open (the title
    // drops a decision while its first item is still coming in).
    Xdotool("mousemove " + std::to_string(overX) + " " + std::to_string(overY));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdotool("mousemove " + std::to_string(itemX) + " " + std::to_string(itemY));
    bool opened = false;
    for (int click = 0; click < 40 && !opened; ++click) {
        Xdotool("click 1");
        opened = game.WaitForErr("scene 5 (main menu)", 8);
        if (game.Poll()) break;
    }
    if (game.Poll()) {
        FAIL() << "the game ended before the main menu (status " << game.Wait(1) << ", -1: killed by a signal):\n"
               << game.Err();
    }
    ASSERT_TRUE(opened) << "the click on MAIN MENU did not open the menus:\n" << game.Err();

    // The menus run on for a while; then the quit path ends the program.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_FALSE(game.Poll()) << "the game ended in the main menu:\n" << game.Err();
    game.Signal(SIGTERM);
    const int code = game.Wait(120);
    EXPECT_EQ(code, 0) << "exit status (-1: killed by a signal, -2: still running)\n" << game.Err();
    const std::string log = game.Err();
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    EXPECT_NE(log.find("host: shutdown complete"), std::string::npos) << log;
    hub.Kill();
    fs::remove_all(dir);
}

// Once by default; GUMO_ROAD_REPEAT=N starts the game N times (a fault that shows once in dozens of
// starts needs that many).
TEST(TitleClickRoad, MainMenuClickedWithThePointerWhileOnline) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
    bool haveXdotool = false;
    Xdotool("version", &haveXdotool);
    if (!haveXdotool) GTEST_SKIP() << "no xdotool";
    RepeatRoad("title_click_road", ClickMainMenu);
}

}  // namespace
}  // namespace gumo::test
