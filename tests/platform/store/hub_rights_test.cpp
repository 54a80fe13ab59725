// The hub's sign-in and rights, met frame by frame: who may sign in as whom, and what a signed-in
// session may change.
#include <gtest/gtest.h>

#include <deque>

#include "src/platform/store/client.h"
#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/identity.h"
#include "src/platform/store/inprocess_hub.h"
#include "src/platform/store/wire.h"

namespace gumo::store {
namespace {

// One connection's side: what the hub sent it.
struct Peer : HubSink {
  void Send(std::vector<uint8_t> frame) override { frames.push_back(std::move(frame)); }
  template <class M> bool Take(M* m) {
    for (auto it = frames.begin(); it != frames.end(); ++it) {
      if ((*it)[4] == uint8_t(M::kType) && wire::Decode(it->data() + 4, it->size() - 4, m)) {
        frames.erase(it);
        return true;
      }
    }
    return false;
  }
  std::deque<std::vector<uint8_t>> frames;
  Hub::SessionId session = 0;
};

class HubRights : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db_.Open(":memory:")); }

  template <class M> bool Say(Peer& p, const M& m) {
    std::vector<uint8_t> f = wire::Encode(m);
    return hub_.Receive(p.session, f.data() + 4, f.size() - 4);
  }
  // Signs in naming user; signer signs the challenge, named names the key in the hello. *given:
  // the id the welcome names.
  bool SignIn(Peer& p, UserId user, const Identity& named, const Identity& signer, UserId* given = nullptr) {
    p.session = hub_.Connect(&p);
    wire::Hello hello;
    hello.user = user;
    hello.persona = "p";
    hello.key.assign(named.publicKey.begin(), named.publicKey.end());
    if (!Say(p, hello)) return false;
    wire::Challenge c;
    if (p.Take(&c)) Say(p, wire::Prove{Sign(signer, SignInMessage(c.nonce, user))});
    wire::Welcome w;
    if (!p.Take(&w) || w.result != kResultOk) return false;
    if (given) *given = w.user;
    return true;
  }
  bool SignIn(Peer& p, UserId user, const Identity& id, UserId* given = nullptr) {
    return SignIn(p, user, id, id, given);
  }

  HubDatabase db_;
  Hub hub_{&db_};
  Identity aliceKey_ = NewIdentity(), bobKey_ = NewIdentity(), carolKey_ = NewIdentity();
  UserId alice_ = UserIdForKey(aliceKey_.publicKey), bob_ = UserIdForKey(bobKey_.publicKey),
         carol_ = UserIdForKey(carolKey_.publicKey);
};

TEST_F(HubRights, AnIdBelongsToTheFirstKeyThatProvesIt) {
  Peer a, thief, forger, back;
  ASSERT_TRUE(SignIn(a, alice_, aliceKey_));
  hub_.Disconnect(a.session);
  // Alice is offline: her id with another key, or her key without its secret, gets nowhere.
  UserId given = 0;
  EXPECT_TRUE(SignIn(thief, alice_, bobKey_, &given));
  EXPECT_EQ(given, bob_) << "a stolen id with a wrong key signs in as the key's own";
  EXPECT_FALSE(SignIn(forger, alice_, aliceKey_, bobKey_)) << "her public key, signed by another";
  wire::CountPlayers count{1};
  EXPECT_TRUE(Say(forger, count));  // a refused session is ignored, not served
  wire::PlayerCount answer;
  EXPECT_FALSE(forger.Take(&answer));
  EXPECT_TRUE(SignIn(back, alice_, aliceKey_)) << "the owner of the id comes back";
}

// The hub, not the hello, decides a key's id: a key signs in as the id it derives (when free)
// whatever id its hello names; a key whose derived id another key holds gets a fresh id of its
// own, and keeps it when it comes back.
TEST_F(HubRights, TheHubGivesEachKeyItsOwnId) {
  Peer claimer, thief, colliding, again;
  UserId given = 0;
  UserId unused = MakeId(1, 1, 1, 77);
  ASSERT_NE(unused, carol_);
  ASSERT_TRUE(SignIn(claimer, unused, carolKey_, &given));
  EXPECT_EQ(given, carol_) << "an id the key does not derive is not given";
  hub_.Disconnect(claimer.session);
  ASSERT_TRUE(SignIn(thief, bob_, carolKey_, &given));
  EXPECT_EQ(given, carol_) << "another player's id, unbound so far, is not given";
  hub_.Disconnect(thief.session);
  // Alice's derived id was bound to Bob's key first (two keys meeting on one id).
  ASSERT_EQ(db_.BindKey(alice_, std::vector<uint8_t>(bobKey_.publicKey.begin(), bobKey_.publicKey.end())), 1);
  UserId aliceGiven = 0;
  ASSERT_TRUE(SignIn(colliding, alice_, aliceKey_, &aliceGiven));
  EXPECT_NE(aliceGiven, alice_);
  EXPECT_NE(aliceGiven, carol_);
  EXPECT_TRUE(IsValidUserId(aliceGiven));
  EXPECT_EQ(aliceGiven >> 32, alice_ >> 32) << "universe, type and instance as every player's";
  hub_.Disconnect(colliding.session);
  ASSERT_TRUE(SignIn(again, alice_, aliceKey_, &given));
  EXPECT_EQ(given, aliceGiven) << "a returning key keeps its id";
  Peer bob;
  ASSERT_TRUE(SignIn(bob, bob_, bobKey_, &given));
  EXPECT_EQ(given, alice_) << "the key bound first keeps the id";
}

uint64_t HubRightsOneDerivedId(const std::array<uint8_t, kPublicKeyBytes>&) { return MakeId(1, 1, 1, 4242); }

// Two game clients whose keys derive one id: both get online, each as the id the hub names, and
// one that connects again keeps its id.
TEST(HubRightsClients, ClientsTakeTheIdTheHubGives) {
  InProcessHub hub;
  hub.hub().SetDeriveId(HubRightsOneDerivedId);
  ClientConfig one, two;
  one.profile = "one";
  two.profile = "two";
  std::unique_ptr<Client> first = hub.NewClient(one);
  auto settle = [&](Client& c) {
    for (int i = 0; i < 200 && !c.IsConnected(); ++i) {
      hub.Advance();
      c.RunCallbacks();
    }
    return c.IsConnected();
  };
  ASSERT_TRUE(settle(*first));
  std::unique_ptr<Client> second = hub.NewClient(two);
  ASSERT_NE(second->GetSteamID(), MakeId(1, 1, 1, 4242)) << "before the welcome: the id its own key derives";
  ASSERT_TRUE(settle(*second));
  EXPECT_EQ(first->GetSteamID(), MakeId(1, 1, 1, 4242));
  UserId given = second->GetSteamID();
  EXPECT_NE(given, first->GetSteamID());
  EXPECT_TRUE(IsValidUserId(given));
  second->DropConnection();
  for (int i = 0; i < 200 && second->IsConnected(); ++i) {
    hub.Advance();
    second->RunCallbacks();
  }
  ASSERT_FALSE(second->IsConnected()) << "the connection dropped";
  ASSERT_TRUE(settle(*second));
  EXPECT_EQ(second->GetSteamID(), given) << "signed in again, the same id";
}

TEST_F(HubRights, ASessionChangesOnlyItsOwnEntriesFilesAndStats) {
  Peer a, b;
  ASSERT_TRUE(SignIn(a, alice_, aliceKey_));
  ASSERT_TRUE(SignIn(b, bob_, bobKey_));
  uint64_t board = 0;
  ASSERT_TRUE(db_.FindOrCreateBoard("rate", kSortDescending, kDisplayNumeric, &board));
  Say(a, wire::UploadScore{1, board, kUploadKeepBest, 100, {}});
  Say(a, wire::FileWrite{2, "1_replay.dat", {1, 2, 3}});
  Say(a, wire::StoreStats{3, {{"NUM_WIN", 7}}, {}});
  Say(a, wire::FileShare{4, "1_replay.dat"});
  wire::FileShared shared;
  ASSERT_TRUE(a.Take(&shared));
  // Bob writes the same board, file name and stat: his own copies change, never Alice's.
  Say(b, wire::UploadScore{5, board, kUploadForceUpdate, 1, {}});
  Say(b, wire::FileWrite{6, "1_replay.dat", {9}});
  Say(b, wire::StoreStats{7, {{"NUM_WIN", 0}}, {}});
  Say(b, wire::AttachUgc{8, board, shared.ugc});
  wire::UgcAttached attached;
  ASSERT_TRUE(b.Take(&attached));
  EXPECT_EQ(attached.result, uint32_t(kResultFail)) << "someone else's content on one's own entry";
  std::vector<wire::Entry> entries;
  ASSERT_TRUE(db_.ForUsers(board, {alice_}, &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].score, 100);
  int32_t wins = 0;
  ASSERT_TRUE(db_.GetStat(alice_, "NUM_WIN", &wins));
  EXPECT_EQ(wins, 7);
  Say(a, wire::FileShare{9, "1_replay.dat"});
  ASSERT_TRUE(a.Take(&shared));
  uint64_t owner = 0;
  std::string name;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(db_.ReadUgc(shared.ugc, &owner, &name, &bytes));
  EXPECT_EQ(owner, alice_);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(HubRights, OwnerOperationsFromAMemberChangeNothing) {
  Peer a, b, c;
  ASSERT_TRUE(SignIn(a, alice_, aliceKey_));
  ASSERT_TRUE(SignIn(b, bob_, bobKey_));
  ASSERT_TRUE(SignIn(c, carol_, carolKey_));
  Say(a, wire::CreateLobby{1, kLobbyPublic, 4});
  wire::LobbyCreated created;
  ASSERT_TRUE(a.Take(&created));
  uint64_t lobby = created.lobby.id;
  Say(b, wire::JoinLobby{2, lobby});
  a.frames.clear();
  b.frames.clear();
  Say(b, wire::SetLobbyData{lobby, "rule", "cheat"});
  Say(b, wire::SetLobbyJoinable{lobby, 0});
  wire::LobbyDataChanged changed;
  EXPECT_FALSE(a.Take(&changed)) << "lobby data from a member";
  Say(c, wire::JoinLobby{3, lobby});
  wire::LobbyEntered entered;
  ASSERT_TRUE(c.Take(&entered));
  EXPECT_EQ(entered.response, uint32_t(kEnterSuccess)) << "a member cannot close the lobby";
  EXPECT_TRUE(entered.lobby.data.empty());
}

// The answer to a write comes only after the file is in the database; a failed store is
// answered as a failure.
TEST_F(HubRights, AFileWriteIsAnsweredOnceStored) {
  Peer a;
  ASSERT_TRUE(SignIn(a, alice_, aliceKey_));
  Say(a, wire::FileWrite{5, "save.dat", {4, 5}});
  wire::FileWritten w;
  ASSERT_TRUE(a.Take(&w));
  EXPECT_EQ(w.call, 5u);
  EXPECT_EQ(w.result, uint32_t(kResultOk));
  uint64_t ugc = db_.ShareFile(alice_, "save.dat");
  EXPECT_NE(ugc, 0u) << "answered ok, so it is stored";
  db_.Close();  // the database is gone: the write cannot be stored
  Say(a, wire::FileWrite{6, "save.dat", {6}});
  ASSERT_TRUE(a.Take(&w));
  EXPECT_EQ(w.call, 6u);
  EXPECT_EQ(w.result, uint32_t(kResultFail));
}

}  // namespace
}  // namespace gumo::store
