// Starts the game headless with SDL's disk audio driver and checks that the written audio holds
// the generated sound that start-up plays: the logo's jingle.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(StartupAudio, DiskDriverRecordsTheLogoJingle) {
  fs::path dir = fs::temp_directory_path() / ("gumo_audio_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "run");
  fs::create_directories(dir / "data");
  const fs::path out = dir / "out.raw";

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    for (const char* drop : {"SDL_AUDIODRIVER=", "SDL_DISKAUDIOFILE=", "GUMO_EXIT_AFTER_FRAMES=",
                             "XDG_RUNTIME_DIR=", "XDG_DATA_HOME=", "DISPLAY=", "WAYLAND_DISPLAY=", "GUMO_LAZY_FRAMES=",
                             "ASAN_OPTIONS="}) {
      if (kv.rfind(drop, 0) == 0) kv.clear();
    }
    if (!kv.empty()) env.push_back(kv);
  }
  // This run checks the written sound only. The leak checker's exit-time thread stop crashes
  // with the disk driver and the GL rasteriser running together, so it is off for this child;
  // the game-process tests run the game with it on.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  env.push_back("SDL_AUDIODRIVER=disk");
  env.push_back("SDL_DISKAUDIOFILE=" + out.string());
  env.push_back("SDL_VIDEODRIVER=offscreen");
  env.push_back("GUMO_EXIT_AFTER_FRAMES=90");
  env.push_back("XDG_RUNTIME_DIR=" + (dir / "run").string());
  env.push_back("XDG_DATA_HOME=" + (dir / "data").string());
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string exe = GUMO_GAME_EXE;
  char* argv[] = {exe.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::ifstream in(out, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no audio written";
  std::vector<float> samples;
  float v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
  ASSERT_GT(samples.size(), 48000u / 4) << "less than an eighth of a second written";
  float peak = 0;
  size_t crossings = 0;
  for (size_t i = 2; i < samples.size(); i += 2) {
    peak = std::max(peak, std::fabs(samples[i]));
    if ((samples[i] > 0) != (samples[i - 2] > 0)) ++crossings;
  }
  // The jingle is sound 11000, entry 0 of the bank "snd_kovalogo": a 392 Hz tone of 400 ms
  // (assets/sound/sound.txt), played once: 2 x 392 x 0.4 = 314 zero crossings.
  EXPECT_GT(peak, 0.04f);
  EXPECT_GT(crossings, 290u);
  EXPECT_LT(crossings, 340u);
  fs::remove_all(dir);
}

}  // namespace
