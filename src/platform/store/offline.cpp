#include "src/platform/store/offline.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "src/platform/os/env.h"
#include "src/platform/os/file.h"
#include "src/system/core/log.h"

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
  if (os::GetEnv("GUMO_PERSONA", &name) && !name.empty()) return name;
  if (os::GetEnv("USER", &name) && !name.empty()) return name;
  if (os::GetEnv("LOGNAME", &name) && !name.empty()) return name;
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

CSteamAchievements::CSteamAchievements(std::string path) : path_(std::move(path)) {
  std::vector<uint8_t> bytes;
  if (!os::FileExists(path_)) return;
  if (!os::ReadWholeFile(path_, &bytes, kMaxFileSize)) {
    log::Warn("store: cannot read %s; achievements start empty", path_.c_str());
    return;
  }
  int skipped = Parse(std::string(bytes.begin(), bytes.end()));
  if (skipped > 0) log::Warn("store: %d damaged line(s) in %s skipped", skipped, path_.c_str());
}

int CSteamAchievements::Parse(const std::string& text) {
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

bool CSteamAchievements::SetAchievement(const char* name) {
  if (name == nullptr || !ValidName(name)) return false;
  if (achieved_.insert(name).second) {
    log::Info("store: achievement %s unlocked", name);
    StoreStats();
  }
  return true;
}

bool CSteamAchievements::SetStat(const char* name, int32_t value) {
  if (name == nullptr || !ValidName(name)) return false;
  auto it = stats_.find(name);
  if (it != stats_.end() && it->second == value) return true;
  stats_[name] = value;
  StoreStats();
  return true;
}

int32_t CSteamAchievements::GetStat(const std::string& name) const {
  auto it = stats_.find(name);
  return it == stats_.end() ? 0 : it->second;
}

bool CSteamAchievements::StoreStats() {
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

CSteamAchievements* GetAchievementsHolder() { return g_holder.get(); }

void CreateAchievementsHolder(const std::string& saveFolder) {
  if (!g_holder) g_holder = std::make_unique<CSteamAchievements>(saveFolder + "store_offline.txt");
}

void DeleteAchievementsHolder() { g_holder.reset(); }

void SetRichPresence(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return;
  g_presence[key] = value;
}

std::string GetRichPresence(const char* key) {
  auto it = g_presence.find(key ? key : "");
  return it == g_presence.end() ? "" : it->second;
}

}  // namespace gumo::store
