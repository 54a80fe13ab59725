// A harness for online roads with real programs: one gumo-storehub on 127.0.0.1 and any number of
// game instances run headless against it, each with its own save folder, store identity
// (GUMO_STORE_PROFILE, GUMO_PERSONA) and key script (GUMO_INPUT_SCRIPT), their logs read by the
// test.
//
// Rules:
// - Every process is started with posix_spawn and killed (SIGKILL) when its object goes, so a
//   failing test leaves nothing running.
// - A game instance ends by itself after its frame count (GUMO_EXIT_AFTER_FRAMES); waits are
//   bounded by a time in seconds.
// - Key scripts are built from steps of (frame, key); each press is held two frames. A step made by
//   WaitFor(text) makes the steps after it wait for a log line with that text, their frames
//   counted from that line's frame: a road waits on what the program does, so it neither breaks
//   when frames come faster nor wastes frames when they come slower.
// - A game instance may be held to a frame rate below the usual 60 (GUMO_MAX_FPS), so that peers
//   play at unequal frame rates as on unequal machines.
// - Game instances draw small frames (GUMO_HEADLESS_FRAME): the roads read logs, not pictures,
//   and full-size software rendering would take most of the machine.
// - Folders live under the test's temporary folder, one per test and instance.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace gumo::test {

namespace fs = std::filesystem;

// A spawned process with its stdout and stderr in files.
class Process {
public:
    Process(const std::string& exe, const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const fs::path& out, const fs::path& err)
        : out_(out), err_(err) {
        std::vector<std::string> strings;
        for (const auto& [k, v] : env) strings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : strings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings = {exe};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { Kill(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int sig) {
        if (pid_ > 0 && !exited_) kill(pid_, sig);
    }
    void Kill() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
        }
    }
    // Exit code, -1 for a death by a signal, -2 on time-out.
    int Wait(int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Poll()) return code_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -2;
    }
    bool Poll() {
        if (exited_) return true;
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
        exited_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Out() const { return Read(out_); }
    std::string Err() const { return Read(err_); }
    // Waits until the text shows in stderr (false when the process ended first or on time-out).
    bool WaitForErr(const std::string& text, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Err().find(text) != std::string::npos) return true;
            if (Poll()) return Err().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int code_ = -1;
};

inline std::map<std::string, std::string> CurrentEnvironment() {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string kv = *e;
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return env;
}

// The store hub on 127.0.0.1 with a port of its own choosing.
class StoreHub {
public:
    // extra: more options of the hub (--faults ...).
    explicit StoreHub(const fs::path& dir, const std::vector<std::string>& extra = {}) {
        fs::create_directories(dir / "hub");
        std::vector<std::string> args{"--listen", "127.0.0.1:0", "--data", (dir / "hub").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        process_ = std::make_unique<Process>(GUMO_STOREHUB_EXE, args, CurrentEnvironment(), dir / "hub.out", dir / "hub.err");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (process_->Started() && std::chrono::steady_clock::now() < end) {
            const std::string out = process_->Out();
            const size_t at = out.find("listening 127.0.0.1:");
            const size_t eol = at != std::string::npos ? out.find('\n', at) : std::string::npos;
            if (eol != std::string::npos) {
                address_ = out.substr(at + 10, eol - at - 10);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool Ready() const { return !address_.empty(); }
    const std::string& Address() const { return address_; }
    void Kill() { process_->Kill(); }

private:
    std::unique_ptr<Process> process_;
    std::string address_;
};

struct KeyStep {
    int frame;
    const char* key;
    const char* wait = nullptr;  // a wait step: the text to wait for (frame and key unused)
    int hold = 2;                // frames the key is held
};

// A press held for frames (a game instance faster than its peers in lock-step reads its keys only
// on the frames that step the match: a press of two frames can fall between them).
inline KeyStep Held(int frame, const char* key, int frames) { return {frame, key, nullptr, frames}; }

inline KeyStep WaitFor(const char* text) { return {0, nullptr, text}; }

// One game instance: its own folder (save data, runtime folder, key script, log).
class GameInstance {
public:
    // extra: more environment settings of this instance (GUMO_LANGUAGE, GUMO_MAX_FPS to hold it to
    // that many frames a second, ...).
    GameInstance(const fs::path& dir, const std::string& name, const std::string& hub, const std::string& profile,
                 const std::string& persona, const std::vector<KeyStep>& keys, int frames,
                 const std::map<std::string, std::string>& extra = {}) {
        const fs::path home = dir / name;
        fs::create_directories(home / "data");
        fs::create_directories(home / "run");
        {
            std::ofstream script(home / "keys.txt");
            for (const KeyStep& k : keys) {
                if (k.wait != nullptr) script << "wait " << k.wait << "\n";
                else script << k.frame << " " << k.key << " down\n" << k.frame + k.hold << " " << k.key << " up\n";
            }
        }
        std::map<std::string, std::string> env = CurrentEnvironment();
        env["XDG_RUNTIME_DIR"] = (home / "run").string();
        env["XDG_DATA_HOME"] = (home / "data").string();
        env["SDL_VIDEODRIVER"] = "offscreen";
        env["SDL_AUDIODRIVER"] = "dummy";
        env["GUMO_HEADLESS_FRAME"] = "480x270";
        env.erase("DISPLAY");
        env.erase("WAYLAND_DISPLAY");
        env["GUMO_EXIT_AFTER_FRAMES"] = std::to_string(frames);
        env["GUMO_INPUT_SCRIPT"] = (home / "keys.txt").string();
        env["GUMO_STORE_HUB"] = hub;
        env["GUMO_STORE_PROFILE"] = profile;
        env["GUMO_PERSONA"] = persona;
        for (const auto& [k, v] : extra) env[k] = v;
        process_ = std::make_unique<Process>(GUMO_GAME_EXE, std::vector<std::string>{}, env, home / "out.log", home / "err.log");
    }
    Process& process() { return *process_; }
    std::string Log() const { return process_->Err(); }
    // The text after the first occurrence of prefix up to the end of its line ("" when absent).
    std::string LineAfter(const std::string& prefix) const {
        const std::string log = Log();
        const size_t at = log.find(prefix);
        if (at == std::string::npos) return "";
        const size_t eol = log.find('\n', at);
        return log.substr(at + prefix.size(), eol == std::string::npos ? std::string::npos : eol - at - prefix.size());
    }

private:
    std::unique_ptr<Process> process_;
};

// How many times a repeatable road runs: GUMO_ROAD_REPEAT (1-100), else once. The costly roads
// run once when asked for by hand; the ten times go behind this setting.
inline int RoadRepeat() {
    const char* v = std::getenv("GUMO_ROAD_REPEAT");
    if (v == nullptr) return 1;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end != v && *end == '\0' && n >= 1 && n <= 100 ? static_cast<int>(n) : 1;
}

// Runs a road RoadRepeat() times, each run with a name of its own (name_1, name_2, ...), and
// prints each run's outcome and wall-clock time.
inline void RepeatRoad(const std::string& name, const std::function<void(const std::string&)>& road) {
    const int runs = RoadRepeat();
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " of " + std::to_string(runs));
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        auto failures = [result] {
            int n = 0;
            for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).failed() ? 1 : 0;
            return n;
        };
        const int before = failures();
        const auto start = std::chrono::steady_clock::now();
        road(name + "_" + std::to_string(run));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("[   ROAD   ] %s run %d of %d: %s in %.0f s\n", name.c_str(), run, runs,
                    failures() == before ? "reached its end" : "FAILED", seconds);
        std::fflush(stdout);
    }
}

// The keys from a fresh save to the network top menu and through its first connection: the title,
// the main menu's first-visit notice, the internet panel, the hometown picker (right: the second
// area's first hometown; down twice to OK) and the first-visit notice of online play. The last part
// counts from the choice of the hometown: a road goes on from there with steps of its own (the top
// menu is up 180 frames after it).
inline std::vector<KeyStep> RoadToTopMenu() {
    return {WaitFor("scene 3 (title)"),     {60, "Return"},  {80, "Return"},
            WaitFor("scene 5 (main menu)"), {120, "Return"}, {160, "Down"},  {180, "Right"}, {200, "Return"},
            WaitFor("online: connected"),   {120, "Right"},  {160, "Down"},  {200, "Down"},  {240, "Return"},
            WaitFor("online: hometown"),    {100, "Return"}};
}

}  // namespace gumo::test
