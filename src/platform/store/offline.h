// The store's local services, online or not: the persona name, the game language, the
// statistics and achievements file, rich presence, and the achievements holder of the trophy
// system.
//
// The local file ("store_offline.txt" in the save folder) holds lines "achievement NAME" and
// "stat NAME VALUE" (NAME: capitals, digits and '_', up to 64; VALUE: a 32-bit integer); a
// damaged line is skipped and the rest kept, and the file is replaced atomically, so the old one
// stays whole until the new one is complete.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace gumo::store {

class Client;
template <class T> class Callback;
struct UserStatsStored;
struct UserAchievementStored;

// GUMO_PERSONA, else GUMO_STORE_PROFILE, else the login name, else "user1".
std::string GetPersonaName();
// The store's language name ("english", "japanese", ...): GUMO_LANGUAGE, else from LANG.
std::string GetStoreGameLanguage();

// Statistics and achievements kept in the local file.
class LocalStats {
 public:
  // Reads the file (a missing file, or an empty path, is an empty set).
  explicit LocalStats(std::string path);
  // False for a name outside the rule above.
  bool SetAchievement(const std::string& name);
  bool IsAchieved(const std::string& name) const { return achieved_.count(name) != 0; }
  bool SetStat(const std::string& name, int32_t value);
  int32_t GetStat(const std::string& name) const;
  // Writes the file; false without a path or when the write failed.
  bool Store() const;
  // Parses file text into the set; returns the number of lines skipped.
  int Parse(const std::string& text);
  const std::set<std::string>& achievements() const { return achieved_; }
  const std::map<std::string, int32_t>& stats() const { return stats_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::set<std::string> achieved_;
  std::map<std::string, int32_t> stats_;
};

// The trophy system's door to the store's statistics: each set is stored at once.
class CSteamAchievements {
 public:
  explicit CSteamAchievements(Client* client);
  ~CSteamAchievements();
  // Sets the achievement and stores; false when disabled, for a bad name or a failed store.
  bool SetAchievement(const char* name);
  bool SetStat(const char* name, int32_t value);

 private:
  Client* client_;
  uint32_t appId_ = 0;
  bool enabled_ = false;
  std::unique_ptr<Callback<UserStatsStored>> onStatsStored_;
  std::unique_ptr<Callback<UserAchievementStored>> onAchievementStored_;
};

// The holder of the running store (null before start-up and after shutdown).
CSteamAchievements* GetAchievementsHolder();
void CreateAchievementsHolder(Client* client);
void DeleteAchievementsHolder();

// Rich presence of the running store's client (kept locally when there is none).
void SetRichPresence(const char* key, const char* value);
std::string GetRichPresence(const char* key);

}  // namespace gumo::store
