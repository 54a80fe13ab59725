// The store stand-in's offline services: the persona name, the game language, the achievements
// holder with its statistics, and rich presence. Achievements and statistics are kept in a
// local file in the save folder ("store_offline.txt": lines "achievement NAME" and
// "stat NAME VALUE"); a damaged line is skipped and the rest kept.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace gumo::store {

// GUMO_PERSONA, else the login name, else "user1".
std::string GetPersonaName();
// The store's language name ("english", "japanese", ...): GUMO_LANGUAGE, else from LANG.
std::string GetStoreGameLanguage();

class CSteamAchievements {
 public:
  // Reads the file (a missing file is an empty holder).
  explicit CSteamAchievements(std::string path);
  bool SetAchievement(const char* name);
  bool IsAchieved(const std::string& name) const { return achieved_.count(name) != 0; }
  bool SetStat(const char* name, int32_t value);
  int32_t GetStat(const std::string& name) const;
  // Writes the file (atomically: the old file stays whole until the new one is complete).
  bool StoreStats();
  const std::string& path() const { return path_; }

  // Parses file text into the holder; returns the number of lines skipped.
  int Parse(const std::string& text);

 private:
  std::string path_;
  std::set<std::string> achieved_;
  std::map<std::string, int32_t> stats_;
};

// The holder of the running store (null before start-up and after shutdown).
CSteamAchievements* GetAchievementsHolder();
void CreateAchievementsHolder(const std::string& saveFolder);
void DeleteAchievementsHolder();

void SetRichPresence(const char* key, const char* value);
std::string GetRichPresence(const char* key);

}  // namespace gumo::store
