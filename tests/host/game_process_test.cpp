// Starts the game program itself, headless, and checks how it starts and ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class GameProcess {
public:
    // Starts the game with its runtime and save folders under dir ("run" and "data"; extraEnv
    // may name others), stderr into a file.
    GameProcess(const fs::path& dir, const std::string& name, const std::string& exitAfterFrames,
                const std::map<std::string, std::string>& extraEnv = {})
        : log_(dir / (name + ".stderr")) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string kv = *e;
            size_t eq = kv.find('=');
            if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        env["XDG_RUNTIME_DIR"] = (dir / "run").string();
        env["XDG_DATA_HOME"] = (dir / "data").string();
        env["SDL_VIDEODRIVER"] = "offscreen";
        env["SDL_AUDIODRIVER"] = "dummy";
        env.erase("DISPLAY");
        env.erase("WAYLAND_DISPLAY");
        if (exitAfterFrames.empty()) {
            env.erase("GUMO_EXIT_AFTER_FRAMES");
        } else {
            env["GUMO_EXIT_AFTER_FRAMES"] = exitAfterFrames;
        }
        env.erase("GUMO_INPUT_SCRIPT");
        for (const auto& [k, v] : extraEnv) env[k] = v;
        std::vector<std::string> strings;
        for (auto& [k, v] : env) strings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : strings) envp.push_back(s.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string exe = GUMO_GAME_EXE;
        char* argv[] = {exe.data(), nullptr};
        int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
    }

    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }
    void Signal(int sig) { kill(pid_, sig); }

    // Exit code, or -1 for a death by signal, or -2 on time-out. The limit only ends a hung game:
    // under the sanitizers on a busy machine a few hundred frames with the boot's loading beside
    // them took over a minute.
    int Wait(int seconds = 300) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -2;
    }

    std::string Stderr() const {
        std::ifstream in(log_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Waits until the frame loop runs (it holds the lock by then).
    bool WaitRunning(int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Stderr().find("frame loop running") != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    fs::path log_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / ("gumo_game_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    return dir;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(GameProcess, HeadlessRunEndsAfterItsFramesWithFullTeardown) {
    fs::path dir = FreshDir("headless");
    // Four seconds of frames: the boot writes the first save file and starts the first scene (its
    // loading runs beside the frames, so a loaded machine needs more than one second of them).
    GameProcess game(dir, "game", "240");
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(), 0);
    std::string err = game.Stderr();
    EXPECT_TRUE(Contains(err, "(headless)")) << err;
    EXPECT_TRUE(Contains(err, "boot: started")) << err;
    EXPECT_TRUE(Contains(err, "frame loop ended after 240 frames")) << err;
    EXPECT_TRUE(Contains(err, "shutdown complete")) << err;
    EXPECT_FALSE(Contains(err, "system texts are not available")) << "start-up loads the generated system texts\n" << err;
    EXPECT_TRUE(fs::is_directory(dir / "data" / "GumoGumoTarvexium")) << "the store start-up makes the save folder";
}

TEST(GameProcess, SecondInstanceIsTurnedAwayAndTheFirstRunsOn) {
    fs::path dir = FreshDir("second");
    GameProcess first(dir, "first", "");
    ASSERT_TRUE(first.WaitRunning()) << first.Stderr();

    GameProcess second(dir, "second", "5");
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_TRUE(Contains(second.Stderr(), "Gumo Gumo Tarvexium: Gumo Gumo Tarvexium is already running!"))
        << second.Stderr();
    EXPECT_FALSE(Contains(second.Stderr(), "window:")) << "no window before the instance check";

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_TRUE(Contains(first.Stderr(), "shutdown complete")) << first.Stderr();
    EXPECT_FALSE(Contains(first.Stderr(), "already running"));

    GameProcess third(dir, "third", "3");
    EXPECT_EQ(third.Wait(), 0) << third.Stderr();
}

// The lock guards the save folder: another runtime folder does not let a second process onto it,
// while a process with its own save folder runs beside the first.
TEST(GameProcess, OneProcessPerSaveFolderWhateverTheRuntimeFolder) {
    fs::path dir = FreshDir("savelock");
    auto folders = [&](const char* run, const char* data) {
        return std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", (dir / run).string()},
                                                  {"XDG_DATA_HOME", (dir / data).string()}};
    };
    GameProcess first(dir, "first", "", folders("run1", "data"));
    ASSERT_TRUE(first.WaitRunning()) << first.Stderr();
    GameProcess second(dir, "second", "5", folders("run2", "data"));
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_TRUE(Contains(second.Stderr(), "already running")) << second.Stderr();
    GameProcess other(dir, "other", "3", folders("run1", "data2"));
    EXPECT_EQ(other.Wait(), 0) << other.Stderr();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
}

TEST(GameProcess, InterruptEndsTheLoopThroughTheQuitPath) {
    fs::path dir = FreshDir("sigint");
    GameProcess game(dir, "game", "");
    ASSERT_TRUE(game.WaitRunning()) << game.Stderr();
    game.Signal(SIGINT);
    EXPECT_EQ(game.Wait(), 0);
    std::string err = game.Stderr();
    EXPECT_TRUE(Contains(err, "frame loop ended")) << err;
    EXPECT_TRUE(Contains(err, "shutdown complete")) << err;
}

TEST(GameProcess, KilledInstanceLeavesNoStaleLock) {
    fs::path dir = FreshDir("killed");
    {
        GameProcess first(dir, "first", "");
        ASSERT_TRUE(first.WaitRunning()) << first.Stderr();
        first.Signal(SIGKILL);
        EXPECT_EQ(first.Wait(), -1);
    }
    ASSERT_TRUE(fs::exists(dir / "data" / "GumoGumoTarvexium" / "gumotarvexium_active.lock")) << "the lock file stays behind";
    GameProcess next(dir, "next", "3");
    EXPECT_EQ(next.Wait(), 0) << next.Stderr();
}

TEST(GameProcess, InputScriptPressesKeysOnItsFrames) {
    fs::path dir = FreshDir("script");
    const fs::path script = dir / "keys.txt";
    std::ofstream(script) << "# decide, then back\n3 Return down\n4 Return up\n6 Escape down\n";
    GameProcess game(dir, "game", "8", {{"GUMO_INPUT_SCRIPT", script.string()}});
    EXPECT_EQ(game.Wait(), 0);
    std::string err = game.Stderr();
    EXPECT_TRUE(Contains(err, "input script \"" + script.string() + "\" with 3 events")) << err;
    EXPECT_TRUE(Contains(err, "input script: frame 3: key 0x1C (Return) down")) << err;
    EXPECT_TRUE(Contains(err, "input script: frame 4: key 0x1C (Return) up")) << err;
    EXPECT_TRUE(Contains(err, "input script: frame 6: key 0x01 (Escape) down")) << err;

    std::ofstream(script) << "3 Return sideways\n";
    GameProcess bad(dir, "bad", "3", {{"GUMO_INPUT_SCRIPT", script.string()}});
    EXPECT_EQ(bad.Wait(), 0);
    err = bad.Stderr();
    EXPECT_TRUE(Contains(err, "is not used: input script line 1")) << err;
    EXPECT_TRUE(Contains(err, "frame loop ended after 3 frames")) << err;
}

// A first start on the headless display writes settings of real sizes: the window half the
// desktop's width fitted to the smallest standard 16:9 size, and full screen on the stand-in
// output's mode (the off-screen driver's display lists only a mode of no size).
TEST(GameProcess, AFreshSettingsFileOnTheHeadlessDisplayHoldsRealSizes) {
    fs::path dir = FreshDir("fresh_settings");
    GameProcess game(dir, "game", "3");
    ASSERT_EQ(game.Wait(), 0) << game.Stderr();
    std::ifstream in(dir / "data" / "GumoGumoTarvexium" / "config.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    EXPECT_TRUE(Contains(text, " Width=\"800\" Height=\"450\"")) << text;
    EXPECT_TRUE(Contains(text, "FullScreenWidth=\"1920\" FullScreenHeight=\"1080\"")) << text;
    EXPECT_TRUE(Contains(text, "<Description>headless DISPLAY1</Description>")) << text;
    EXPECT_FALSE(Contains(game.Stderr(), "config.ini:")) << game.Stderr();
}

// A settings file of valid values written on a larger display than the one the game starts on
// (the headless driver's desktop is smaller than 1920 x 1080 and lists no such mode) keeps its
// values and stays as it was: nothing is called damaged, nothing kept as a copy.
TEST(GameProcess, AValidSettingsFileFromAnotherDisplayStaysAsItIs) {
    fs::path dir = FreshDir("settings");
    const fs::path file = dir / "data" / "GumoGumoTarvexium" / "config.ini";
    {
        GameProcess first(dir, "first", "3");
        ASSERT_EQ(first.Wait(), 0) << first.Stderr();
    }
    std::string text;
    {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    // The sizes the game writes on a 1920 x 1080 display, in place of this display's.
    auto set = [&](const std::string& name, int value) {
        const size_t at = text.find(" " + name + "=\"");
        ASSERT_NE(at, std::string::npos) << name << " in\n" << text;
        const size_t begin = at + name.size() + 3, end = text.find('"', begin);
        text.replace(begin, end - begin, std::to_string(value));
    };
    set("Width", 1280);
    set("Height", 720);
    set("FullScreenWidth", 1920);
    set("FullScreenHeight", 1080);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    GameProcess second(dir, "second", "3");
    ASSERT_EQ(second.Wait(), 0) << second.Stderr();
    std::ifstream in(file);
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), text);
    EXPECT_FALSE(fs::exists(file.string() + ".broken")) << second.Stderr();
    EXPECT_FALSE(Contains(second.Stderr(), "config.ini:")) << second.Stderr();
}

}  // namespace
