// gumo-matchsim: plays whole classic or fever matches without a screen and prints one line per round and
// a hash of the final match state.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <algorithm>
#include <chrono>
#include <thread>

#include "network/steam_wrapper.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/replay/replay_format.h"
#include "src/platform/store/client.h"
#include "src/platform/store/tcp_link.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "tools/matchsim/matchsim.h"
#include "tools/matchsim/net_match.h"

namespace {

int Usage(const char* msg) {
  std::fprintf(stderr,
               "gumo-matchsim: %s\nusage: gumo-matchsim [--rule classic|fever] [--players N] [--cpu L0,L1,...] "
               "[--chars C0,C1,...] [--script F0,F1,...] [--seed S] [--sets K] [--replay-out FILE] [--replay-in FILE]\n"
               "       gumo-matchsim --net HOST:PORT --seat N [--id NAME] [--rule ...] [--players N] [--cpu ...] [--script ...] [--seed S]\n"
               "       (--id: 1-6 letters or digits naming the match, so that several matches can use one hub)\n"
               "exit status: 0 done, 1 error, 2 usage, 3 the replay written or played is cut short\n",
               msg);
  return 2;
}

std::vector<std::string> SplitComma(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ',')) out.push_back(item);
  return out;
}

bool ParseNumber(const char* s, unsigned long long max, unsigned long long* out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0' || v > max || s[0] == '-') return false;
  *out = v;
  return true;
}

// One seat of an online match through the store hub at hub; the seats of one match share every
// other option. Frames run as fast as the seats keep up with each other.
int RunSeat(const Gumo::MatchSim::Options& o, const std::string& hub, uint32_t seat, const std::string& id) {
  using namespace Gumo;
  gumo::TaskManager::Init();
  gumo::SceneSwitcher::Reset();
  gumo::SceneSwitcher::Start(gumo::kSceneBattle2P);
  gumo::SceneSwitcher::SetCurrentScene(gumo::kSceneBattle2P);
  SetMatchAudio(nullptr);
  ResetMatchFeedback();
  InitGameSettingStore();
  ResetGameSaveRecord(GetGameSaveRecord());
  ResetNetworkSaveRecord(GetNetworkSaveRecord());
  gumo::store::ClientConfig config;
  // Every seat of every match signs in as a profile of its own: the match's name goes into it.
  config.profile = "gumo-matchsim-" + (id.empty() ? std::string() : id + "-") + "seat" + std::to_string(seat);
  config.persona = config.profile;
  config.hub = hub;
  // The seat keeps its key in the working folder beside its other save files, so a seat is the
  // same user on every run (a hub binds an id to its first key). A key file that cannot be used
  // leaves the seat with a key for this run only.
  if (gumo::store::LoadOrCreateIdentity("./" + gumo::store::IdentityFileName(config.profile), &config.identity) ==
      gumo::store::KeyFile::kFailed) {
    std::fprintf(stderr, "gumo-matchsim: seat %u: no usable key file; using a key for this run only\n", seat);
  }
  MatchSim::NetOptions n;
  n.match = o;
  n.seat = seat;
  n.matchName = id;
  n.maxSetupFrames = 15000;
  MatchSim::Result result;
  std::string error;
  {
    MatchSim::NetSeat s(n, std::make_unique<gumo::store::Client>(config, gumo::store::MakeTcpLink(hub)), "./");
    // Frames run at full speed while the match moves; while it waits for the other seats they
    // slow down, the longer the wait the more (up to 20 ms a frame), so that the game's time-outs,
    // counted in frames, give a seat descheduled for a while some seconds to come back.
    int waited = 0;
    while (!s.IsOver()) {
      s.Frame();
      waited = s.IsWaiting() ? waited + 1 : 0;
      if (waited > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + waited / 10, 20)));
    }
    result = s.result();
    error = s.error();
  }
  gumo::TaskManager::Term();
  if (!error.empty()) {
    std::fprintf(stderr, "gumo-matchsim: seat %u: %s\n", seat, error.c_str());
    return 1;
  }
  for (const std::string& line : result.lines) std::printf("%s\n", line.c_str());
  std::printf("%s\n", result.HashLine().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Gumo::MatchSim::Options o;
  std::vector<std::string> scriptFiles;
  std::string replayOutFile, replayInFile, net, id;
  long long seat = -1;
  bool setsGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("missing value for " + a).c_str());
    const char* v = argv[++i];
    unsigned long long n = 0;
    if (a == "--rule") {
      if (std::string(v) != "classic" && std::string(v) != "fever") return Usage("unknown rule");
      o.rule = std::string(v) == "fever" ? 0 : 1;
    } else if (a == "--players") {
      if (!ParseNumber(v, 4, &n) || n < 2) return Usage("--players must be 2-4");
      o.players = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!ParseNumber(v, 0xFFFFFFFFull, &n)) return Usage("bad --seed");
      o.seed = static_cast<uint32_t>(n);
    } else if (a == "--sets") {
      if (!ParseNumber(v, 1000, &n) || n < 1) return Usage("--sets must be 1-1000");
      o.sets = static_cast<int>(n);
      setsGiven = true;
    } else if (a == "--cpu") {
      o.cpuLevels.clear();
      for (const std::string& c : SplitComma(v)) {
        if (c == "-") {
          o.cpuLevels.push_back(-1);
        } else if (ParseNumber(c.c_str(), 9, &n)) {
          o.cpuLevels.push_back(static_cast<int>(n));
        } else {
          return Usage("--cpu takes a level 0-9 or - per player");
        }
      }
    } else if (a == "--chars") {
      o.characters.clear();
      for (const std::string& c : SplitComma(v)) {
        if (!ParseNumber(c.c_str(), 23, &n)) return Usage("--chars takes a character 0-23 per player");
        o.characters.push_back(static_cast<int>(n));
      }
    } else if (a == "--script") {
      scriptFiles = SplitComma(v);
    } else if (a == "--replay-out") {
      replayOutFile = v;
    } else if (a == "--replay-in") {
      replayInFile = v;
    } else if (a == "--net") {
      net = v;
      if (net.find(':') == std::string::npos) return Usage("--net takes HOST:PORT");
    } else if (a == "--id") {
      id = v;
      const bool word = !id.empty() && id.size() <= 6 &&
                        std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
      if (!word) return Usage("--id takes 1-6 letters or digits");
    } else if (a == "--seat") {
      if (!ParseNumber(v, 3, &n)) return Usage("--seat must be 0-3");
      seat = static_cast<long long>(n);
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  if (scriptFiles.size() > static_cast<size_t>(o.players)) return Usage("more scripts than players");
  if (o.cpuLevels.size() > static_cast<size_t>(o.players)) return Usage("more --cpu entries than players");
  if (o.characters.size() > static_cast<size_t>(o.players)) return Usage("more --chars entries than players");
  if (!net.empty() || seat >= 0) {
    if (net.empty() || seat < 0) return Usage("--net and --seat go together");
    if (!replayInFile.empty() || !replayOutFile.empty() || setsGiven) return Usage("--net plays one match, without replays");
    // Online seats play the characters the room set-up gives them.
    if (!o.characters.empty()) return Usage("--chars is for local matches");
    // The people take the first player slots (one seat each); the CPU players follow them.
    bool cpuSeen = false;
    for (int p = 0; p < o.players; ++p) {
      const bool cpu = static_cast<size_t>(p) < o.cpuLevels.size() && o.cpuLevels[static_cast<size_t>(p)] >= 0;
      if (!cpu && cpuSeen) return Usage("with --net the people come before the CPU players in --cpu");
      cpuSeen = cpuSeen || cpu;
    }
    if (static_cast<uint32_t>(seat) >= Gumo::MatchSim::CountSeats(o)) return Usage("--seat must be below the number of people");
  }
  for (const std::string& f : scriptFiles) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "gumo-matchsim: cannot read %s\n", f.c_str());
      return 1;
    }
    o.scripts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!id.empty() && net.empty()) return Usage("--id names an online match (--net)");
  std::vector<uint8_t> replayIn, replayOut;
  if (!net.empty()) return RunSeat(o, net, static_cast<uint32_t>(seat), id);
  if (!replayInFile.empty()) {
    std::ifstream in(replayInFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "gumo-matchsim: cannot read %s\n", replayInFile.c_str());
      return 1;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    Gumo::Replay::LoadReplayImage(bytes.data(), bytes.size(), &replayIn, &error);
    const int count = replayIn.empty() ? 0 : replayIn[Gumo::Replay::Hdr::kPlayerCount];
    if (error.empty() && (count < 2 || count > 4)) error = "the replay has " + std::to_string(count) + " players; 2-4 can be played";
    if (!error.empty()) {
      std::fprintf(stderr, "gumo-matchsim: %s: %s\n", replayInFile.c_str(), error.c_str());
      return 1;
    }
    o.players = count;
    o.replayIn = &replayIn;
  }
  if (!replayOutFile.empty()) o.replayOut = &replayOut;
  const Gumo::MatchSim::Result r = Gumo::MatchSim::Run(o);
  if (!r.error.empty()) {
    std::fprintf(stderr, "gumo-matchsim: %s\n", r.error.c_str());
    return 1;
  }
  if (!replayOutFile.empty()) {
    std::ofstream out(replayOutFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(replayOut.data()), static_cast<std::streamsize>(replayOut.size()));
    if (replayOut.empty() || !out) {
      std::fprintf(stderr, "gumo-matchsim: cannot write the replay to %s\n", replayOutFile.c_str());
      return 1;
    }
  }
  for (const std::string& line : r.lines) std::printf("%s\n", line.c_str());
  std::printf("%s\n", r.HashLine().c_str());
  if (!r.replayCut.empty()) {
    std::fprintf(stderr, "gumo-matchsim: warning: %s\n", r.replayCut.c_str());
    return 3;
  }
  return 0;
}
