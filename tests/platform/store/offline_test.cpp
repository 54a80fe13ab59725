/*
 * Checks the store client's local side: parsing and saving of statistics, delivery of callbacks,
 * user ids, key files and sign-in signatures. The client tests run without a backend, so a setter
 * or overlay call only queues its event, and RunCallbacks hands it to the registered Callback
 * objects. The settings tests drive ConfigFromSettings through environment variables, which belong
 * to the whole process. A test therefore sets or clears what it depends on before reading a
 * configuration. Files go to temporary folders whose names carry the process id.
 */
#include "src/platform/store/offline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "src/platform/store/client.h"

namespace gumo::store {
namespace {

namespace fs = std::filesystem;

// A fresh save folder of this test run, ending in '/'.
std::string SaveDir(const std::string& name) {
  // The process id keeps parallel runs apart, and the name keeps tests of one run apart. Removing
  // the folder first matters because a leftover key file would make a first start look like a
  // second one.
  fs::path p = fs::temp_directory_path() / ("gumo_store_save_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  // Callers append file names directly, as in dir + "store_offline.txt", so the slash must be
  // there.
  return p.string() + "/";
}

TEST(LocalStats, ParseKeepsGoodLinesAndSkipsDamagedOnes) {
  LocalStats a("");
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
  // Nine lines go in: three are good, the blank one is not counted, and five are skipped. Those
  // are the number too large for 32 bits, the trailing x, the lower-case name, the extra word and
  // the line without a known keyword.
  EXPECT_EQ(skipped, 5);
  EXPECT_TRUE(a.IsAchieved("ID_06_GUMO3CHAIN_300"));
  EXPECT_EQ(a.GetStat("NUM_PLAY_MATCH"), 42);
  // A skipped stat line leaves no partial value behind, so the stat reads as 0.
  EXPECT_EQ(a.GetStat("NUM_QUICKDROP"), 0);
  EXPECT_EQ(a.GetStat("NUM_CHAIN_FINISH"), -5);
  EXPECT_FALSE(a.SetAchievement("bad name"));
}

// Gives each test an empty folder and a stats path inside it. The folder name is the same for all
// tests of the process, so TearDown has to delete it or the next client would load the previous
// test's statistics.
class OfflineClient : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gumo_store_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    config_.statsPath = (dir_ / "store_offline.txt").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  ClientConfig config_;
};

TEST_F(OfflineClient, StatsSurviveARestartThroughTheHolder) {
  {
    // The inner block destroys this client before the file is read, which makes the second client
    // a true restart. The holder and callbacks are declared after the client they point to, so
    // they are destroyed before it.
    Client client(config_, nullptr);
    CSteamAchievements holder(&client);
    std::vector<int32_t> stored;
    std::vector<std::string> achieved;
    Callback<UserStatsStored> onStats(&client, [&](const UserStatsStored& s) { stored.push_back(s.result); });
    Callback<UserAchievementStored> onAch(&client, [&](const UserAchievementStored& s) { achieved.push_back(s.name); });
    EXPECT_TRUE(holder.SetAchievement("ID_42_GUMO_OFFICAL_CHALLENGE_PLAY"));
    EXPECT_TRUE(holder.SetStat("NUM_GUMO_ERASE", 1234));
    EXPECT_FALSE(holder.SetStat("bad name", 1));
    EXPECT_TRUE(stored.empty()) << "results wait for the dispatch";
    client.RunCallbacks();
    // Three setter calls give two results: the rejected name reports failure through its return
    // value and queues nothing.
    EXPECT_EQ(stored, (std::vector<int32_t>{kResultOk, kResultOk}));
    EXPECT_EQ(achieved, std::vector<std::string>{"ID_42_GUMO_OFFICAL_CHALLENGE_PLAY"});
  }
  std::ifstream in(config_.statsPath);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "achievement ID_42_GUMO_OFFICAL_CHALLENGE_PLAY\nstat NUM_GUMO_ERASE 1234\n");
  Client again(config_, nullptr);
  EXPECT_TRUE(again.IsAchieved("ID_42_GUMO_OFFICAL_CHALLENGE_PLAY"));
  EXPECT_EQ(again.GetStat("NUM_GUMO_ERASE"), 1234);
}

TEST_F(OfflineClient, AnOverlayReportsItselfOpenThenClosedOnTheNextFrames) {
  Client client(config_, nullptr);
  std::vector<int> seen;
  Callback<GameOverlayActivated> on(&client, [&](const GameOverlayActivated& o) { seen.push_back(o.active); });
  client.ActivateGameOverlay("friends");
  EXPECT_TRUE(seen.empty());
  // One RunCallbacks stands for one frame. The close event must not arrive in the same dispatch as
  // the open event, so the list grows from {1} to {1, 0} and then stays as it is.
  client.RunCallbacks();
  EXPECT_EQ(seen, std::vector<int>{1});
  client.RunCallbacks();
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  client.RunCallbacks();
  EXPECT_EQ(seen.size(), 2u);
}

// The expected id splits from the top into 8 bits of universe (0x01), 4 of type (0x1), 20 of
// instance (0x00001) and 32 of account (0x872213E7).
TEST(StoreIdentity, ProfileIdsFollowTheLayoutAndPassTheSendTest) {
  // FNV-1a 32 of "alice" is 0x872213E7; universe 1, type 1, instance 1.
  EXPECT_EQ(UserIdForProfile("alice"), 0x01100001872213E7ull);
  EXPECT_NE(UserIdForProfile("alice"), UserIdForProfile("bob"));
  // MakeId takes universe, type, instance and account in that order. The rows sit on the edges of
  // the rules: instance 4 passes for an individual where 5 fails.
  struct Case {
    UserId id;
    bool valid;
  } cases[] = {
      {UserIdForProfile("alice"), true},
      {MakeId(1, 1, 4, 7), true},
      {MakeId(1, 1, 5, 7), false},   // individual, instance above 4
      {MakeId(1, 1, 1, 0), false},   // individual, account 0
      {MakeId(0, 1, 1, 7), false},   // universe 0
      {MakeId(5, 1, 1, 7), false},   // universe 5
      {MakeId(1, 0, 1, 7), false},   // type 0
      {MakeId(1, 11, 1, 7), false},  // type 11
      {MakeId(1, 7, 0, 7), true},    // clan
      {MakeId(1, 7, 1, 7), false},   // clan with an instance
      {MakeId(1, 3, 0, 0), false},   // game server, account 0
      {MakeId(1, 8, 0, 1), true},    // a lobby id
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUserId(c.id), c.valid) << std::hex << c.id;
}

TEST(StoreIdentity, SettingsPickTheProfileCountryAndHub) {
  setenv("GUMO_STORE_PROFILE", "alice", 1);
  setenv("GUMO_STORE_HUB", "127.0.0.1:4000", 1);
  setenv("LANG", "ja_JP.UTF-8", 1);
  // With no persona set, the profile name is used, and with no country set, the territory part of
  // LANG is used.
  unsetenv("GUMO_PERSONA");
  unsetenv("GUMO_STORE_COUNTRY");
  std::string dir = SaveDir("settings");
  ClientConfig c = ConfigFromSettings(dir);
  ASSERT_TRUE(c.identity.valid);
  // The id comes from the public key here, not from the profile name as UserIdForProfile does.
  EXPECT_EQ(c.user, UserIdForKey(c.identity.publicKey));
  EXPECT_TRUE(IsValidUserId(c.user));
  EXPECT_EQ(c.persona, "alice");
  EXPECT_EQ(c.country, "JP");
  EXPECT_EQ(c.language, "japanese");
  EXPECT_EQ(c.hub, "127.0.0.1:4000");
  EXPECT_EQ(c.statsPath, dir + "store_offline.txt");
  setenv("GUMO_STORE_COUNTRY", "de", 1);  // not two capitals: the territory of LANG stands
  EXPECT_EQ(ConfigFromSettings("").country, "JP");
  setenv("GUMO_STORE_COUNTRY", "DE", 1);
  EXPECT_EQ(ConfigFromSettings("").country, "DE");
  // No save folder, so no key file: the client's key of the run gives the id the hub checks.
  ClientConfig bare = ConfigFromSettings("");
  EXPECT_EQ(bare.hub, "127.0.0.1:4000");
  Client client(bare, nullptr);
  EXPECT_EQ(client.GetSteamID(), UserIdForKey(client.config().identity.publicKey));
  for (const char* v : {"GUMO_STORE_PROFILE", "GUMO_STORE_HUB", "GUMO_STORE_COUNTRY"}) unsetenv(v);
}

// The key pair is made on first start, kept owner-only, and the same identity comes back after.
TEST(StoreIdentity, TheKeyIsMadeOnceAndKeptPerProfile) {
  std::string dir = SaveDir("keys");
  // A hub is configured so that the empty hub expected further down can only result from the
  // damaged key.
  setenv("GUMO_STORE_HUB", "127.0.0.1:4000", 1);
  setenv("GUMO_STORE_PROFILE", "alice", 1);
  ClientConfig first = ConfigFromSettings(dir);
  EXPECT_TRUE(first.identityCreated);
  struct stat st {};
  ASSERT_EQ(stat((dir + IdentityFileName("alice")).c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ClientConfig again = ConfigFromSettings(dir);
  EXPECT_FALSE(again.identityCreated);
  EXPECT_EQ(again.user, first.user);
  EXPECT_EQ(again.identity.publicKey, first.identity.publicKey);
  setenv("GUMO_STORE_PROFILE", "bob", 1);
  EXPECT_NE(ConfigFromSettings(dir).user, first.user) << "another profile has its own key";

  // A damaged key file is left alone and the instance stays offline instead of replacing it.
  std::string path = dir + IdentityFileName("alice");
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << "GUMOKEY1short"; }
  setenv("GUMO_STORE_PROFILE", "alice", 1);
  ClientConfig damaged = ConfigFromSettings(dir);
  EXPECT_FALSE(damaged.identity.valid);
  EXPECT_EQ(damaged.hub, "");
  // "GUMOKEY1short" is 13 bytes, so an unchanged size shows that no new key was written over it.
  EXPECT_EQ(std::filesystem::file_size(path), 13u);
  for (const char* v : {"GUMO_STORE_PROFILE", "GUMO_STORE_HUB"}) unsetenv(v);
}

TEST(StoreIdentity, ASignatureProvesOnlyItsOwnChallengeAndUser) {
  Identity a = NewIdentity(), b = NewIdentity();
  std::vector<uint8_t> key(a.publicKey.begin(), a.publicKey.end());
  std::vector<uint8_t> challenge = RandomChallenge(), other = RandomChallenge();
  // The signed message binds the challenge to user id 5. Each check below changes one ingredient,
  // so a failure names the part that is not covered.
  std::vector<uint8_t> sig = Sign(a, SignInMessage(challenge, 5));
  EXPECT_TRUE(Verify(key, SignInMessage(challenge, 5), sig));
  EXPECT_FALSE(Verify(key, SignInMessage(other, 5), sig)) << "another challenge";
  EXPECT_FALSE(Verify(key, SignInMessage(challenge, 6), sig)) << "another user";
  EXPECT_FALSE(Verify(key, SignInMessage(challenge, 5), Sign(b, SignInMessage(challenge, 5)))) << "another key";
  EXPECT_FALSE(Verify(key, SignInMessage(challenge, 5), {})) << "no signature";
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
  // Once GUMO_LANGUAGE is gone, the language follows LANG, where ja maps to "japanese".
  EXPECT_EQ(GetStoreGameLanguage(), "japanese");
  SetRichPresence("status", "At the title screen");
  EXPECT_EQ(GetRichPresence("status"), "At the title screen");
  // A key that was never set reads as an empty string.
  EXPECT_EQ(GetRichPresence("other"), "");
}

}  // namespace
}  // namespace gumo::store
