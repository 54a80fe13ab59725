// The hub's storage, one suite for both backends: the SQLite file and a real PostgreSQL server
// (a throw-away cluster of the test's own; skipped, saying why, where PostgreSQL is not
// installed). Then two gumo-storehub processes on one PostgreSQL database.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/identity.h"
#include "src/platform/store/wire.h"
#include "src/platform/store/hub_pg.h"
#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

// One cluster for the whole program (starting one costs a second or more; each test gets a
// database of its own), stopped when the program ends.
PgCluster* SharedCluster() {
  // Being a local static, the cluster is built on the first call, so a run that selects just the
  // SQLite cases never builds it.
  static PgCluster cluster;
  return &cluster;
}

// The fixture is built anew for each test, so boards, files and bound keys don't carry over
// between tests. url_ doubles as the mark of the backend: it stays empty on SQLite, and the tests
// themselves reach the backend just through storage_.
class HubStorageTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // GetParam() is a const char*, so without the std::string the comparison would be of two
    // pointers, not of their text.
    if (std::string(GetParam()) == "sqlite") {
      auto db = std::make_unique<HubDatabase>();
      ASSERT_TRUE(db->Open(dir_.path() + "/hub.sqlite3"));
      // storage_ is set after Open has succeeded. When an assertion fails in SetUp, gtest doesn't
      // run the test body, so the bodies may dereference storage_ without a check.
      storage_ = std::move(db);
      return;
    }
    PgCluster* pg = SharedCluster();
    // A machine without the server skips the test, while an installed server that doesn't come up
    // fails it at the next assertion. A skip in SetUp also keeps the test body from running.
    if (!pg->installed()) GTEST_SKIP() << "no PostgreSQL server for the test: " << pg->why();
    ASSERT_TRUE(pg->ok()) << pg->why();
    url_ = pg->NewDatabase();
    ASSERT_FALSE(url_.empty());
    auto db = std::make_unique<HubPostgres>();
    ASSERT_TRUE(db->Open(url_));
    storage_ = std::move(db);
  }
  // Closes the storage and opens it again, as a restarted hub would.
  bool Reopen() {
    // The old connection goes before the new one opens, so what is read afterwards comes from the
    // database and not from state kept in the old object. A Hub built on storage_.get() must be
    // gone by now, since its pointer dangles from here on.
    storage_.reset();
    if (url_.empty()) {
      auto db = std::make_unique<HubDatabase>();
      if (!db->Open(dir_.path() + "/hub.sqlite3")) return false;
      storage_ = std::move(db);
    } else {
      auto db = std::make_unique<HubPostgres>();
      if (!db->Open(url_)) return false;
      storage_ = std::move(db);
    }
    return true;
  }
  // Members are destroyed in reverse order, so storage_ below lets go of its database file before
  // dir_ is destroyed.
  TempDir dir_;
  std::string url_;
  std::unique_ptr<HubStorage> storage_;
};

// One side of a connection to a hub in the test: what the hub sent it.
struct HubStoragePeer : HubSink {
  void Send(std::vector<uint8_t> frame) override { frames.push_back(std::move(frame)); }
  template <class M> bool Take(M* m) {
    for (auto it = frames.begin(); it != frames.end(); ++it) {
      // Bytes 0 to 3 of a frame are its length header and byte 4 is the message type, so decoding
      // starts at offset 4. The first match is removed and other frames stay in their order, which
      // lets a test take an answer whatever was sent before it.
      if ((*it)[4] == uint8_t(M::kType) && wire::Decode(it->data() + 4, it->size() - 4, m)) {
        frames.erase(it);
        return true;
      }
    }
    return false;
  }
  std::vector<std::vector<uint8_t>> frames;
};

// Signs key in to hub on a new connection (left open); the id the welcome names, 0 if refused.
UserId SignInAndGetId(Hub& hub, HubStoragePeer& peer, const Identity& key) {
  // The session id isn't handed back, so a caller can't disconnect it. The collision test counts
  // on that when it expects three players at once.
  Hub::SessionId session = hub.Connect(&peer);
  wire::Hello hello;
  // This is the id the key really derives, not the one a replaced derive function gives the hub.
  // The two may differ: the welcome's id is what counts, but the signature below must cover this
  // same value.
  hello.user = UserIdForKey(key.publicKey);
  hello.persona = "p";
  hello.key.assign(key.publicKey.begin(), key.publicKey.end());
  std::vector<uint8_t> f = wire::Encode(hello);
  // Receive takes the frame without its 4-byte length header. The answer is looked for in peer as
  // soon as the call returns, with no waiting or polling.
  if (!hub.Receive(session, f.data() + 4, f.size() - 4)) return 0;
  wire::Challenge c;
  if (!peer.Take(&c)) return 0;
  f = wire::Encode(wire::Prove{Sign(key, SignInMessage(c.nonce, hello.user))});
  if (!hub.Receive(session, f.data() + 4, f.size() - 4)) return 0;
  wire::Welcome w;
  // A missing welcome and a welcome with another result both come out as 0.
  return peer.Take(&w) && w.result == kResultOk ? w.user : 0;
}

// Every key derives one id here, as two keys of 32-bit accounts sometimes do.
constexpr UserId kSharedDerivedId = MakeId(1, 1, 1, 0x5eed);
// Ignoring the key forces the collision at once; finding two real keys that meet on one 32-bit
// account would take a long search.
uint64_t HubStorageSharedDerive(const std::array<uint8_t, kPublicKeyBytes>&) { return kSharedDerivedId; }

// Keys whose derived ids collide all sign in, each with an id of its own that it keeps when it
// comes back and after the hub restarts.
TEST_P(HubStorageTest, KeysWhoseIdsCollideGetDistinctIdsTheyKeep) {
  const Identity first = IdentityFromText("collide one"), second = IdentityFromText("collide two"),
                 third = IdentityFromText("collide three");
  std::vector<UserId> ids;
  {
    Hub hub(storage_.get());
    // This has to precede the first sign-in, or the keys would get their ordinary, differing ids
    // and nothing would collide. The hub made after the reopen needs it again, as the setting
    // belongs to the Hub object.
    hub.SetDeriveId(HubStorageSharedDerive);
    HubStoragePeer p1, p2, p3;
    // A braced list is evaluated from left to right, so first is certain to sign in before the
    // others and find the shared id free.
    ids = {SignInAndGetId(hub, p1, first), SignInAndGetId(hub, p2, second), SignInAndGetId(hub, p3, third)};
    EXPECT_EQ(ids[0], kSharedDerivedId) << "the first key keeps the id it derives";
    for (UserId id : ids) {
      EXPECT_TRUE(IsValidUserId(id)) << id;
      // The upper 32 bits carry universe, type and instance, and the lower 32 the account. An id
      // made up for a colliding key may therefore differ from 0x5eed's id in the lower half alone,
      // and that half must not be zero.
      EXPECT_EQ(id >> 32, kSharedDerivedId >> 32) << "universe 1, individual, instance 1";
      EXPECT_NE(uint32_t(id), 0u);
    }
    EXPECT_NE(ids[1], ids[0]);
    EXPECT_NE(ids[2], ids[0]);
    EXPECT_NE(ids[2], ids[1]);
    EXPECT_EQ(hub.PlayerCount(), 3u) << "all three signed in at once";
  }
  // The block above has ended, so the first Hub no longer points at the storage that Reopen
  // destroys.
  ASSERT_TRUE(Reopen());
  Hub hub(storage_.get());
  hub.SetDeriveId(HubStorageSharedDerive);
  HubStoragePeer p1, p2, p3;
  // The keys come back in reverse order on purpose. If ids were handed out again by arrival, third
  // would now get the shared id; it gets ids[2] because its stored binding is looked up first.
  EXPECT_EQ(SignInAndGetId(hub, p3, third), ids[2]) << "after a restart";
  EXPECT_EQ(SignInAndGetId(hub, p2, second), ids[1]);
  EXPECT_EQ(SignInAndGetId(hub, p1, first), ids[0]);
  uint64_t user = 0;
  // This asks the storage directly, past the hub. The return value 1 means the key is bound; an
  // unknown key gives 2, as StatsAchievementsAndKeys checks.
  ASSERT_EQ(storage_->UserOfKey(std::vector<uint8_t>(second.publicKey.begin(), second.publicKey.end()), &user), 1);
  EXPECT_EQ(user, ids[1]) << "the binding is the stored one";
}

TEST_P(HubStorageTest, BoardsRankByScoreThenByUploadOrder) {
  HubStorage& s = *storage_;
  uint64_t board = 0, again = 0, low = 0;
  ASSERT_TRUE(s.FindOrCreateBoard("rate", kSortDescending, kDisplayNumeric, &board));
  // The differing sort is no error: the call succeeds, finds the board by name and leaves its sort
  // as it was.
  ASSERT_TRUE(s.FindOrCreateBoard("rate", kSortAscending, kDisplayNumeric, &again));
  EXPECT_EQ(board, again) << "one board per name, its first sort kept";
  int sort = 0;
  ASSERT_TRUE(s.BoardSort(board, &sort));
  EXPECT_EQ(sort, kSortDescending);
  EXPECT_FALSE(s.BoardSort(board + 100, &sort));
  ASSERT_TRUE(s.FindOrCreateBoard("time", kSortAscending, kDisplayNumeric, &low));

  HubStorage::Uploaded up;
  struct Step {
    uint64_t user;
    int method;
    int32_t score;
    bool changed;
    int32_t kept;
    int newRank;
  };
  // The board after each step, best first: 11; 12, 11; 12, 11, 13; the same again, as 40 doesn't
  // beat 50; then 11, 13, 12, once the forced 10 drops user 12 from first to third.
  const Step steps[] = {
      {11, kUploadKeepBest, 50, true, 50, 1},
      {12, kUploadKeepBest, 70, true, 70, 1},
      {13, kUploadKeepBest, 50, true, 50, 3},   // ties rank the earlier upload first
      {11, kUploadKeepBest, 40, false, 50, 2},  // not better: kept
      {12, kUploadForceUpdate, 10, true, 10, 3},
  };
  for (const Step& st : steps) {
    // The details change with the score, so they show which upload was stored, and they include a
    // negative number and the largest int32.
    ASSERT_TRUE(s.Upload(board, st.user, st.method, st.score, {st.score, -1, 0x7fffffff}, &up)) << st.user;
    EXPECT_EQ(up.changed, st.changed) << st.user << " " << st.score;
    EXPECT_EQ(up.score, st.kept) << st.user << " " << st.score;
    EXPECT_EQ(up.newRank, st.newRank) << st.user << " " << st.score;
  }
  std::vector<wire::Entry> e;
  ASSERT_TRUE(s.Range(board, 1, 10, &e));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].user, 11u);
  EXPECT_EQ(e[1].user, 13u);
  EXPECT_EQ(e[2].user, 12u);
  EXPECT_EQ(e[2].rank, 3);
  // User 11's refused upload carried {40, -1, 0x7fffffff}. Finding 50 here shows that the details
  // are kept or replaced together with the score.
  EXPECT_EQ(e[0].details, (std::vector<int32_t>{50, -1, 0x7fffffff}));
  // All 64 bits set marks an entry with no content attached.
  EXPECT_EQ(e[0].ugc, uint64_t(-1));
  // Ranks count from 1 and both ends are included, so 2 to 2 is one row.
  ASSERT_TRUE(s.Range(board, 2, 2, &e));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].user, 13u);
  EXPECT_EQ(s.Rank(board, 12), 3);
  EXPECT_EQ(s.Rank(board, 99), 0);
  // The answer comes in rank order, not in the order asked: 99 has no entry and drops out, 12 is
  // listed once, and 11 at rank 1 precedes 12 at rank 3.
  ASSERT_TRUE(s.ForUsers(board, {12, 99, 11, 12}, &e));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].user, 11u);
  EXPECT_EQ(e[1].rank, 3);
  // Ascending: the lower score first; ids past int64's range survive.
  const uint64_t big = 0x0110000100000001ull | (1ull << 63);
  // With its top bit set, this id is negative when read as a signed 64-bit integer, the widest
  // integer type both databases store. It has to come back as the same unsigned value.
  ASSERT_TRUE(s.Upload(low, big, kUploadKeepBest, 30, {}, &up));
  ASSERT_TRUE(s.Upload(low, 21, kUploadKeepBest, 20, {}, &up));
  ASSERT_TRUE(s.Range(low, 1, 5, &e));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].user, 21u);
  EXPECT_EQ(e[1].user, big);
}

TEST_P(HubStorageTest, FilesSharesAndTheirOwners) {
  HubStorage& s = *storage_;
  const std::vector<uint8_t> first = {0, 1, 0, 255, 0}, second = {9};
  ASSERT_TRUE(s.WriteFile(5, "1_replay.dat", first));
  uint64_t shared = s.ShareFile(5, "1_replay.dat");
  ASSERT_NE(shared, 0u);
  // The overwrite comes after the share, so reading the first bytes below proves that the share
  // holds a copy and doesn't follow the file.
  ASSERT_TRUE(s.WriteFile(5, "1_replay.dat", second));
  uint64_t owner = 0;
  std::string name;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(s.ReadUgc(shared, &owner, &name, &bytes));
  EXPECT_EQ(owner, 5u);
  EXPECT_EQ(name, "1_replay.dat");
  EXPECT_EQ(bytes, first) << "a share is a snapshot, bytes and zeros intact";
  EXPECT_EQ(s.ShareFile(6, "1_replay.dat"), 0u) << "another user's file";
  EXPECT_FALSE(s.ReadUgc(shared + 1000, &owner, &name, &bytes));
  uint64_t board = 0;
  HubStorage::Uploaded up;
  ASSERT_TRUE(s.FindOrCreateBoard("b", kSortDescending, kDisplayNumeric, &board));
  ASSERT_TRUE(s.Upload(board, 5, kUploadKeepBest, 1, {}, &up));
  ASSERT_TRUE(s.Upload(board, 6, kUploadKeepBest, 1, {}, &up));
  // User 6 has an entry on this board and the content exists, so ownership is the one thing left
  // to refuse. The refusal is 2, a successful attachment 1.
  EXPECT_EQ(s.AttachUgc(board, 6, shared), 2) << "someone else's content";
  EXPECT_EQ(s.AttachUgc(board, 5, shared), 1);
  std::vector<wire::Entry> e;
  ASSERT_TRUE(s.ForUsers(board, {5}, &e));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].ugc, shared);
  EXPECT_TRUE(s.DeleteFile(5, "1_replay.dat"));
  EXPECT_FALSE(s.DeleteFile(5, "1_replay.dat"));
  EXPECT_EQ(s.ShareFile(5, "1_replay.dat"), 0u);
  EXPECT_TRUE(s.ReadUgc(shared, &owner, &name, &bytes)) << "shared content outlives its file";
}

TEST_P(HubStorageTest, StatsAchievementsAndKeys) {
  HubStorage& s = *storage_;
  std::vector<std::string> fresh;
  ASSERT_TRUE(s.StoreStats(7, {{"NUM_WIN", 3}, {"NUM_LOSE", -2}}, {"FIRST_WIN"}, &fresh));
  EXPECT_EQ(fresh, std::vector<std::string>{"FIRST_WIN"});
  // Stats are set, not added: NUM_WIN goes from 3 to 4, not 7, and NUM_LOSE, which isn't named
  // here, keeps -2. The list in fresh is replaced by this call's news, so FIRST_WIN is gone from
  // it.
  ASSERT_TRUE(s.StoreStats(7, {{"NUM_WIN", 4}}, {"FIRST_WIN", "TEN_WINS"}, &fresh));
  EXPECT_EQ(fresh, std::vector<std::string>{"TEN_WINS"}) << "an achievement is new once";
  int32_t v = 0;
  ASSERT_TRUE(s.GetStat(7, "NUM_WIN", &v));
  EXPECT_EQ(v, 4);
  ASSERT_TRUE(s.GetStat(7, "NUM_LOSE", &v));
  EXPECT_EQ(v, -2);
  EXPECT_FALSE(s.GetStat(8, "NUM_WIN", &v));
  const std::vector<uint8_t> key(32, 1), other(32, 2);
  // BindKey gives 1 when the user holds this key after the call, so repeating a binding is
  // harmless, and 0 when the user has another key or the key another user.
  EXPECT_EQ(s.BindKey(7, key), 1);
  EXPECT_EQ(s.BindKey(7, key), 1);
  EXPECT_EQ(s.BindKey(7, other), 0);
  // This also shows that the refused call just above left no trace: other is still free for user
  // 8.
  EXPECT_EQ(s.BindKey(8, other), 1);
  EXPECT_EQ(s.BindKey(9, key), 0) << "a key holds one id";
  uint64_t user = 0;
  ASSERT_EQ(s.UserOfKey(key, &user), 1);
  EXPECT_EQ(user, 7u);
  ASSERT_EQ(s.UserOfKey(other, &user), 1);
  EXPECT_EQ(user, 8u);
  EXPECT_EQ(s.UserOfKey(std::vector<uint8_t>(32, 3), &user), 2);
}

// Ranks of a download for users, with ties and on both sorts, agree with the board listed
// from the top; users without an entry are left out and a user asked twice comes once.
TEST_P(HubStorageTest, RanksForUsersAgreeWithTheListing) {
  HubStorage& s = *storage_;
  for (int sort : {kSortDescending, kSortAscending}) {
    uint64_t board = 0;
    // The two passes share one database, and a board keeps the sort it was created with, so each
    // sort needs a name of its own.
    ASSERT_TRUE(s.FindOrCreateBoard(sort == kSortAscending ? "up" : "down", sort, kDisplayNumeric, &board));
    HubStorage::Uploaded up;
    for (uint64_t u = 1; u <= 40; ++u) {
      // The scores run from 0 to 5 over 40 users, so six or seven users share each score and
      // upload order decides most ranks.
      ASSERT_TRUE(s.Upload(board, 100 + u, kUploadForceUpdate, int32_t((u * 13) % 6), {}, &up));  // many ties
    }
    std::vector<wire::Entry> all, some;
    ASSERT_TRUE(s.Range(board, 1, 40, &all));
    ASSERT_EQ(all.size(), 40u);
    // The list is out of order, holds a user without an entry and one repeated, and has ties
    // within itself: 102, 108 and 120 all have score 2.
    std::vector<uint64_t> ask = {140, 101, 999, 117, 117, 102, 133, 125, 108, 139, 120, 121};
    ASSERT_TRUE(s.ForUsers(board, ask, &some));
    std::vector<std::pair<uint64_t, int>> want, got;
    for (const wire::Entry& e : all) {
      // Walking the full listing puts the wanted rows in rank order, so the comparison below
      // checks the order of the answer as well as its ranks.
      if (std::find(ask.begin(), ask.end(), e.user) != ask.end()) want.push_back({e.user, e.rank});
    }
    for (const wire::Entry& e : some) got.push_back({e.user, e.rank});
    EXPECT_EQ(got, want) << "sort " << sort;
  }
}

// Windows around a user's rank list the same entries, with the same ranks, as the listing from
// the top: with ties on both sides of the user, at both ends of the board, on both sorts.
TEST_P(HubStorageTest, WindowsAroundAUserMatchTheListing) {
  HubStorage& s = *storage_;
  for (int sort : {kSortDescending, kSortAscending}) {
    uint64_t board = 0;
    ASSERT_TRUE(s.FindOrCreateBoard(sort == kSortAscending ? "near-up" : "near-down", sort, kDisplayNumeric, &board));
    HubStorage::Uploaded up;
    for (uint64_t u = 1; u <= 30; ++u) {
      // Scores 0 to 4 are shared by six users each. The one detail is the user's own number, so a
      // row that mixes one user's rank with another's details is caught below.
      ASSERT_TRUE(s.Upload(board, 200 + u, kUploadForceUpdate, int32_t((u * 7) % 5), {int32_t(u)}, &up));  // many ties
    }
    std::vector<wire::Entry> all;
    ASSERT_TRUE(s.Range(board, 1, 30, &all));
    ASSERT_EQ(all.size(), 30u);
    struct Window {
      int first, last;
    };
    // In turn: a usual window, the user alone, the whole board from any rank, only rows below,
    // only rows above, a window wholly above the top, a reversed one, and one reaching far past
    // the end.
    const Window windows[] = {{-4, 5}, {0, 0}, {-30, 30}, {1, 3}, {-3, -1}, {-200, -150}, {2, 1}, {-1, 2000}};
    for (const wire::Entry& me : all) {
      for (const Window& w : windows) {
        std::vector<wire::Entry> got;
        // Starting at -1 tells an unwritten rank from 0, the answer for a user without an entry.
        int rank = -1;
        ASSERT_TRUE(s.Around(board, me.user, w.first, w.last, &rank, &got));
        EXPECT_EQ(rank, me.rank);
        std::vector<std::pair<uint64_t, int>> want, have;
        // Cutting the window at the top doesn't lengthen it at the bottom. For rank 2 and window
        // -4..5, from is raised from -2 to 1 while to stays 7, so at most seven rows come, not
        // ten. The limit of kMaxEntries counts from the raised start.
        long long from = std::max(1, me.rank + w.first), to = std::min<long long>(me.rank + w.last, from + wire::kMaxEntries - 1);
        for (const wire::Entry& e : all) {
          if (w.first <= w.last && e.rank >= from && e.rank <= to) want.push_back({e.user, e.rank});
        }
        for (const wire::Entry& e : got) {
          have.push_back({e.user, e.rank});
          EXPECT_EQ(e.details, (std::vector<int32_t>{int32_t(e.user - 200)})) << e.user;
        }
        EXPECT_EQ(have, want) << "sort " << sort << " user " << me.user << " window " << w.first << ".." << w.last;
      }
    }
    std::vector<wire::Entry> none;
    int rank = -1;
    // A user without an entry is no failure: the call succeeds with rank 0 and no rows.
    ASSERT_TRUE(s.Around(board, 999, -5, 5, &rank, &none));
    EXPECT_EQ(rank, 0);
    EXPECT_TRUE(none.empty());
  }
}

// The strings are both the value GetParam() returns and the ending of the test name, so a new one
// must be made of letters, digits and underscores to be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Backends, HubStorageTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// Two connections to one SQLite file (as the hub's storage workers have) share the upload order:
// equal scores rank by upload whichever connection took them, also after a reopen.
TEST(HubDatabaseTest, ConnectionsToOneFileShareTheUploadOrder) {
  TempDir dir;
  std::string path = dir.path() + "/hub.sqlite3";
  HubDatabase one, two;
  ASSERT_TRUE(one.Open(path));
  ASSERT_TRUE(two.Open(path));
  uint64_t board = 0;
  ASSERT_TRUE(one.FindOrCreateBoard("tie", kSortDescending, kDisplayNumeric, &board));
  HubStorage::Uploaded up;
  // The uploads alternate between the connections. If each counted its own uploads, the first of
  // two would tie with the first of one, and the ranks would not run 1, 2, 3, 4.
  HubDatabase* by[] = {&one, &two, &one, &two};
  const int newRank[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(by[i]->Upload(board, 500 + uint64_t(i), kUploadKeepBest, 77, {}, &up));
    EXPECT_EQ(up.newRank, newRank[i]) << "upload " << i;
  }
  one.Close();
  HubDatabase three;
  // Connection two is still open, so the new connection has to continue the order from the file
  // while another holds it: 600 comes after the four earlier uploads.
  ASSERT_TRUE(three.Open(path));
  ASSERT_TRUE(three.Upload(board, 600, kUploadKeepBest, 77, {}, &up));
  EXPECT_EQ(up.newRank, 5) << "after a reopen";
  std::vector<wire::Entry> e;
  ASSERT_TRUE(two.Range(board, 1, 10, &e));
  std::vector<uint64_t> users;
  for (const wire::Entry& x : e) users.push_back(x.user);
  EXPECT_EQ(users, (std::vector<uint64_t>{500, 501, 502, 503, 600}));
}

// A text PostgreSQL cannot hold fails its request instead of being stored cut short.
TEST(HubPostgresTest, ATextWithANulByteFailsWhole) {
  PgCluster* pg = SharedCluster();
  if (!pg->installed()) GTEST_SKIP() << "no PostgreSQL server for the test: " << pg->why();
  ASSERT_TRUE(pg->ok()) << pg->why();
  HubPostgres s;
  ASSERT_TRUE(s.Open(pg->NewDatabase()));
  uint64_t board = 0;
  // The explicit length 6 keeps the zero byte and the x after it. Built from the literal alone,
  // the string would end at "rate" and be an ordinary name.
  EXPECT_FALSE(s.FindOrCreateBoard(std::string("rate\0x", 6), kSortDescending, kDisplayNumeric, &board));
  std::vector<std::string> fresh;
  EXPECT_FALSE(s.StoreStats(1, {{std::string("A\0B", 3), 1}}, {}, &fresh));
  int32_t v = 0;
  EXPECT_FALSE(s.GetStat(1, "A", &v)) << "nothing stored under the cut name";
  EXPECT_TRUE(s.FindOrCreateBoard("rate", kSortDescending, kDisplayNumeric, &board)) << "the connection goes on";
}

// Two hubs on one PostgreSQL database: a score uploaded through one is ranked through the other.
TEST(HubPostgresTest, TwoHubsOnOneDatabaseSeeEachOthersEntries) {
  PgCluster* pg = SharedCluster();
  if (!pg->installed()) GTEST_SKIP() << "no PostgreSQL server for the test: " << pg->why();
  ASSERT_TRUE(pg->ok()) << pg->why();
  std::string url = pg->NewDatabase();
  ASSERT_FALSE(url.empty());
  TempDir dir;
  // The processes get separate directories, so the database at url is what they have in common.
  HubProcess one(dir.path() + "/one", {"--db", url}), two(dir.path() + "/two", {"--db", url});
  ASSERT_TRUE(one.ok() && two.ok());
  World w1(MakeServiceBackendAt(one.address())), w2(MakeServiceBackendAt(two.address()));
  Client* a = w1.Add("alice");
  Client* b = w2.Add("bob");
  ASSERT_TRUE(w1.Until([&] { return a->IsConnected(); }));
  ASSERT_TRUE(w2.Until([&] { return b->IsConnected(); }));
  auto find = [](World& w, Client* c) {
    CallResult<LeaderboardFindResult> r;
    // 0 means no answer yet. A failed find sets all bits instead, so that the wait below ends on
    // either outcome. The callback writes to this local, so the wait must finish before the lambda
    // returns.
    LeaderboardHandle board = 0;
    r.Set(c, c->FindOrCreateLeaderboard("Ranking_Area_1", kSortDescending, kDisplayNumeric),
          [&](const LeaderboardFindResult& f, bool) { board = f.found ? f.board : LeaderboardHandle(~0ull); });
    EXPECT_TRUE(w.Until([&] { return board != 0; }));
    return board;
  };
  LeaderboardHandle boardA = find(w1, a), boardB = find(w2, b);
  EXPECT_EQ(boardA, boardB);
  // Each upload is waited for in the world its client belongs to, and r lives through that wait,
  // so both scores are stored before the download starts.
  for (auto [w, c, board, score] : {std::tuple{&w1, a, boardA, 300}, std::tuple{&w2, b, boardB, 200}}) {
    CallResult<LeaderboardScoreUploaded> r;
    int32_t ok = -1;
    r.Set(c, c->UploadLeaderboardScore(board, kUploadKeepBest, score, nullptr, 0),
          [&](const LeaderboardScoreUploaded& m, bool) { ok = m.success; });
    ASSERT_TRUE(w->Until([&] { return ok != -1; }));
    EXPECT_EQ(ok, 1);
  }
  CallResult<LeaderboardScoresDownloaded> r;
  std::vector<std::pair<UserId, int32_t>> got;
  // A flag of its own ends the wait, since an empty got could also be a finished download with no
  // rows.
  bool done = false;
  r.Set(b, b->DownloadLeaderboardEntries(boardB, kRequestGlobal, 1, 10), [&](const LeaderboardScoresDownloaded& d, bool) {
    for (int i = 0; i < d.count; ++i) {
      LeaderboardEntry e{};
      // The rows are copied inside the callback, while the download's handle is at hand; the null
      // and 0 ask for no details.
      if (b->GetDownloadedLeaderboardEntry(d.entries, i, &e, nullptr, 0)) got.push_back({e.user, e.score});
    }
    done = true;
  });
  ASSERT_TRUE(w2.Until([&] { return done; }));
  // The ids are read from the clients after sign-in, because the hub has the last word on them.
  // Alice's 300 went in through the first hub, yet it leads the list that Bob gets from the
  // second.
  EXPECT_EQ(got, (std::vector<std::pair<UserId, int32_t>>{{a->GetSteamID(), 300}, {b->GetSteamID(), 200}}));
}

}  // namespace
}  // namespace gumo::store::test
