// A real gumo-storehub killed (SIGKILL) while a client keeps it busy writing: what the database
// holds afterwards is whole, and every write the client was told had succeeded is in it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "src/platform/store/hub_db.h"
#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

constexpr size_t kCrashFileBytes = 96 * 1024;
constexpr int kCrashWritesInFlight = 48;

// Version v of the file: its number in the first four bytes, then every byte (v & 0xFF), so a
// torn or mixed copy shows.
std::vector<uint8_t> VersionBytes(uint32_t v) {
  std::vector<uint8_t> b(kCrashFileBytes, uint8_t(v));
  std::memcpy(b.data(), &v, 4);
  return b;
}

// The version a stored copy is, or -1 when it is no whole version.
long long VersionOf(const std::vector<uint8_t>& b) {
  if (b.size() != kCrashFileBytes) return -1;
  uint32_t v = 0;
  std::memcpy(&v, b.data(), 4);
  for (size_t i = 4; i < b.size(); ++i) {
    if (b[i] != uint8_t(v)) return -1;
  }
  return v;
}

TEST(HubCrash, AKilledHubLeavesEveryAcknowledgedWriteWhole) {
  TempDir dir;
  uint32_t next = 1;            // the next version to write
  long long lastStored = 0;     // the newest version found after the last kill
  for (int round = 0; round < 3; ++round) {
    auto hub = std::make_unique<HubProcess>(dir.path());
    ASSERT_TRUE(hub->ok());
    World world(MakeServiceBackendAt(hub->address()));
    Client* c = world.Add("writer");
    ASSERT_TRUE(world.Until([&] { return c->IsConnected(); }));
    UserId user = c->GetSteamID();
    // Many writes of one file and of two statistics that always change together, sent without
    // waiting; the hub is killed once some are acknowledged and the rest still on their way.
    std::deque<CallResult<RemoteStorageFileWriteAsyncComplete>> calls(kCrashWritesInFlight);
    std::vector<int32_t> results(kCrashWritesInFlight, 0);
    std::vector<uint32_t> versions(kCrashWritesInFlight, 0);
    for (int i = 0; i < kCrashWritesInFlight; ++i) {
      versions[i] = next++;
      std::vector<uint8_t> bytes = VersionBytes(versions[i]);
      calls[i].Set(c, c->FileWriteAsync("save.dat", bytes.data(), int32_t(bytes.size())),
                   [&results, i](const RemoteStorageFileWriteAsyncComplete& r, bool) { results[i] = r.result; });
      ASSERT_TRUE(c->SetStat("PAIR_A", int32_t(versions[i])));
      ASSERT_TRUE(c->SetStat("PAIR_B", int32_t(versions[i])));
      ASSERT_TRUE(c->StoreStats());
    }
    int acked = 0;
    ASSERT_TRUE(world.Until([&] {
      acked = int(std::count(results.begin(), results.end(), int32_t(kResultOk)));
      return acked >= 2 + round * 4;
    }));
    ASSERT_EQ(kill(hub->pid(), SIGKILL), 0);
    hub->Stop();
    ASSERT_TRUE(world.Until([&] { return std::count(results.begin(), results.end(), 0) == 0; }))
        << "every pending write is answered once the hub is gone";
    long long newestAcked = 0;
    for (int i = 0; i < kCrashWritesInFlight; ++i) {
      EXPECT_TRUE(results[i] == kResultOk || results[i] == kResultNoConnection) << results[i];
      if (results[i] == kResultOk) newestAcked = versions[i];
    }
    ASSERT_LT(newestAcked, versions.back()) << "the kill came too late to interrupt anything";

    HubDatabase db;
    ASSERT_TRUE(db.Open(dir.path() + "/storehub.sqlite3"));
    uint64_t ugc = db.ShareFile(user, "save.dat");
    ASSERT_NE(ugc, 0u);
    uint64_t owner = 0;
    std::string name;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(db.ReadUgc(ugc, &owner, &name, &bytes));
    long long stored = VersionOf(bytes);
    EXPECT_GE(stored, newestAcked) << "an acknowledged write was lost";
    EXPECT_GE(stored, lastStored);
    int32_t a = -1, b = -2;
    ASSERT_TRUE(db.GetStat(user, "PAIR_A", &a));
    ASSERT_TRUE(db.GetStat(user, "PAIR_B", &b));
    EXPECT_EQ(a, b) << "statistics stored together came apart";
    lastStored = stored;
  }
}

}  // namespace
}  // namespace gumo::store::test
