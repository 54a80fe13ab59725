#include "src/platform/store/offline.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "src/platform/common/log.h"
#include "src/platform/os/env.h"
#include "src/platform/os/file.h"
#include "src/platform/store/client.h"

namespace gumo::store {
namespace {

std::unique_ptr<CSteamAchievements> g_holder;
std::map<std::string, std::string> g_presence;

constexpr uint64_t kMaxFileSize = 1 << 20;

bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  for (char c : n) {
    if (!(std::isupper(uint8_t(c)) || std::isdigit(uint8_t(c)) || c == '_')) return false;
  }
  return true;
}

}  // namespace

std::string GetPersonaName() {
  std::string name;
  for (const char* var : {"GUMO_PERSONA", "GUMO_STORE_PROFILE", "USER", "LOGNAME"}) {
    if (os::GetEnv(var, &name) && !name.empty()) return name;
  }
  return "user1";
}

std::string GetStoreGameLanguage() {
  std::string lang;
  if (os::GetEnv("GUMO_LANGUAGE", &lang) && !lang.empty()) return lang;
  if (!os::GetEnv("LANG", &lang)) return "english";
  static const struct {
    const char* prefix;
    const char* name;
  } kMap[] = {{"ja", "japanese"}, {"ko", "koreana"}, {"fr", "french"}, {"de", "german"},
              {"es", "spanish"},  {"zh_TW", "tchinese"}, {"zh_HK", "tchinese"}, {"zh", "schinese"}};
  for (const auto& m : kMap) {
    if (lang.rfind(m.prefix, 0) == 0) return m.name;
  }
  return "english";
}

LocalStats::LocalStats(std::string path) : path_(std::move(path)) {
  std::vector<uint8_t> bytes;
  if (path_.empty() || !os::FileExists(path_)) return;
  if (!os::ReadWholeFile(path_, &bytes, kMaxFileSize)) {
    log::Warn("store: cannot read %s; achievements start empty", path_.c_str());
    return;
  }
  int skipped = Parse(std::string(bytes.begin(), bytes.end()));
  if (skipped > 0) log::Warn("store: %d damaged line(s) in %s skipped", skipped, path_.c_str());
}

int LocalStats::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int skipped = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream f(line);
    std::string kind, name, value, rest;
    f >> kind >> name;
    if (kind == "achievement" && ValidName(name) && !(f >> rest)) {
      achieved_.insert(name);
      continue;
    }
    if (kind == "stat" && ValidName(name) && (f >> value) && !(f >> rest)) {
      char* end = nullptr;
      long long v = std::strtoll(value.c_str(), &end, 10);
      if (end != value.c_str() && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX) {
        stats_[name] = int32_t(v);
        continue;
      }
    }
    ++skipped;
  }
  return skipped;
}

bool LocalStats::SetAchievement(const std::string& name) {
  if (!ValidName(name)) return false;
  achieved_.insert(name);
  return true;
}

bool LocalStats::SetStat(const std::string& name, int32_t value) {
  if (!ValidName(name)) return false;
  stats_[name] = value;
  return true;
}

int32_t LocalStats::GetStat(const std::string& name) const {
  auto it = stats_.find(name);
  return it == stats_.end() ? 0 : it->second;
}

bool LocalStats::Store() const {
  if (path_.empty()) return false;
  std::string text;
  for (const auto& a : achieved_) text += "achievement " + a + "\n";
  for (const auto& [n, v] : stats_) text += "stat " + n + " " + std::to_string(v) + "\n";
  if (!os::WriteFileAtomic(path_, text.data(), text.size())) {
    log::Warn("store: cannot write %s", path_.c_str());
    return false;
  }
  return true;
}

CSteamAchievements::CSteamAchievements(Client* client) : client_(client) {
  if (client_ == nullptr) return;
  appId_ = client_->GetAppID();
  enabled_ = true;
  onStatsStored_ = std::make_unique<Callback<UserStatsStored>>(client_, [this](const UserStatsStored& s) {
    if (s.gameId != appId_) return;
    if (s.result == kResultOk) {
      log::Info("Stored stats for Steam");
    } else {
      log::Info("StatsStored - failed, %d", s.result);
    }
  });
  onAchievementStored_ = std::make_unique<Callback<UserAchievementStored>>(
      client_, [this](const UserAchievementStored& a) {
        if (a.gameId == appId_) log::Info("Stored Achievement for Steam");
      });
}

CSteamAchievements::~CSteamAchievements() = default;

bool CSteamAchievements::SetAchievement(const char* name) {
  if (!enabled_ || name == nullptr || !client_->SetAchievement(name)) return false;
  return client_->StoreStats();
}

bool CSteamAchievements::SetStat(const char* name, int32_t value) {
  if (!enabled_ || name == nullptr || !client_->SetStat(name, value)) return false;
  return client_->StoreStats();
}

CSteamAchievements* GetAchievementsHolder() { return g_holder.get(); }

void CreateAchievementsHolder(Client* client) {
  if (!g_holder) g_holder = std::make_unique<CSteamAchievements>(client);
}

void DeleteAchievementsHolder() { g_holder.reset(); }

void SetRichPresence(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return;
  if (Client* c = Get()) {
    c->SetRichPresence(key, value);
  } else {
    g_presence[key] = value;
  }
}

std::string GetRichPresence(const char* key) {
  if (key == nullptr) return "";
  if (Client* c = Get()) return c->GetRichPresence(key);
  auto it = g_presence.find(key);
  return it == g_presence.end() ? "" : it->second;
}

}  // namespace gumo::store
