#include "src/platform/store/offline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace gumo::store {
namespace {

namespace fs = std::filesystem;

TEST(OfflineAchievements, ParseKeepsGoodLinesAndSkipsDamagedOnes) {
  CSteamAchievements a("");
  int skipped = a.Parse(
      "achievement ID_06_GUMO3CHAIN_300\n"
      "stat NUM_PLAY_MATCH 42\n"
      "stat NUM_QUICKDROP 99999999999\n"
      "stat NUM_ALL_ERASE 12x\n"
      "achievement lower_case\n"
      "achievement ID_01 extra\n"
      "garbage\n"
      "\n"
      "stat NUM_CHAIN_FINISH -5\n");
  EXPECT_EQ(skipped, 5);
  EXPECT_TRUE(a.IsAchieved("ID_06_GUMO3CHAIN_300"));
  EXPECT_EQ(a.GetStat("NUM_PLAY_MATCH"), 42);
  EXPECT_EQ(a.GetStat("NUM_QUICKDROP"), 0);
  EXPECT_EQ(a.GetStat("NUM_CHAIN_FINISH"), -5);
  EXPECT_FALSE(a.SetAchievement("bad name"));
}

TEST(OfflineAchievements, SurviveARestartInTheLocalFile) {
  fs::path dir = fs::temp_directory_path() / ("gumo_store_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "store_offline.txt").string();
  {
    CSteamAchievements a(path);
    EXPECT_TRUE(a.SetAchievement("ID_42_GUMO_OFFICAL_CHALLENGE_PLAY"));
    EXPECT_TRUE(a.SetStat("NUM_GUMO_ERASE", 1234));
  }
  CSteamAchievements b(path);
  EXPECT_TRUE(b.IsAchieved("ID_42_GUMO_OFFICAL_CHALLENGE_PLAY"));
  EXPECT_EQ(b.GetStat("NUM_GUMO_ERASE"), 1234);
  fs::remove_all(dir);
}

TEST(OfflineStore, PersonaLanguageAndPresence) {
  setenv("GUMO_PERSONA", "Tester", 1);
  EXPECT_EQ(GetPersonaName(), "Tester");
  unsetenv("GUMO_PERSONA");
  EXPECT_FALSE(GetPersonaName().empty());
  setenv("GUMO_LANGUAGE", "french", 1);
  EXPECT_EQ(GetStoreGameLanguage(), "french");
  unsetenv("GUMO_LANGUAGE");
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(GetStoreGameLanguage(), "japanese");
  SetRichPresence("status", "At the title screen");
  EXPECT_EQ(GetRichPresence("status"), "At the title screen");
  EXPECT_EQ(GetRichPresence("other"), "");
}

}  // namespace
}  // namespace gumo::store
