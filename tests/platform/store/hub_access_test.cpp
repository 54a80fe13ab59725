// Who gets into a lobby: ids nobody can count to, private lobbies for members and the invited,
// joins by number only into lobbies of the asked rule, a limit on failed joins, and kicks that
// only the owner makes and that keep the kicked user out until invited again. Met frame by frame.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "src/platform/store/client.h"
#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/identity.h"
#include "src/platform/store/wire.h"

namespace gumo::store {
namespace {

// What the hub sent one connection.
struct AccessPeer : HubSink {
  void Send(std::vector<uint8_t> frame) override { frames.push_back(std::move(frame)); }
  // Takes out the frames that decode as M, in the order they came, and leaves the others queued. A
  // test can therefore read one kind of answer while notices of another kind wait for a later
  // call.
  template <class M> std::vector<M> TakeAll() {
    std::vector<M> got;
    for (auto it = frames.begin(); it != frames.end();) {
      M m;
      // The body starts after a four-byte prefix, and its first byte is the message type. A frame
      // with the right type that fails to decode stays in the queue.
      if ((*it)[4] == uint8_t(M::kType) && wire::Decode(it->data() + 4, it->size() - 4, &m)) {
        got.push_back(std::move(m));
        it = frames.erase(it);
      } else {
        ++it;
      }
    }
    return got;
  }
  std::deque<std::vector<uint8_t>> frames;
  Hub::SessionId session = 0;
  UserId user = 0;
  Identity id;
};

// One hub over an in-memory database, with four users already signed in before each test. Calls go
// straight into the hub and answers are read from each peer's queue, so nothing here waits on
// threads or a network.
class HubAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.Open(":memory:"));
    for (AccessPeer* p : {&alice_, &bob_, &carol_, &mallory_}) ASSERT_TRUE(SignIn(*p));
  }

  // Encode puts a four-byte prefix before the body and Receive wants the body alone, hence the
  // offset. A failed assertion returns from Say but not from its caller.
  template <class M> void Say(AccessPeer& p, const M& m) {
    std::vector<uint8_t> f = wire::Encode(m);
    ASSERT_TRUE(hub_.Receive(p.session, f.data() + 4, f.size() - 4));
  }
  // Runs the whole handshake: hello, challenge, signed proof, welcome. An identity that is already
  // valid is kept, so signing in again after a disconnect gives a new session under the same user
  // id.
  bool SignIn(AccessPeer& p) {
    if (!p.id.valid) p.id = NewIdentity();
    const Identity& id = p.id;
    p.user = UserIdForKey(id.publicKey);
    p.session = hub_.Connect(&p);
    wire::Hello hello;
    hello.user = p.user;
    hello.persona = "p";
    hello.key.assign(id.publicKey.begin(), id.publicKey.end());
    Say(p, hello);
    std::vector<wire::Challenge> c = p.TakeAll<wire::Challenge>();
    if (c.size() != 1) return false;
    // The signature covers both the hub's nonce and the user id, so the proof can be built only
    // after the challenge has been read.
    Say(p, wire::Prove{Sign(id, SignInMessage(c[0].nonce, p.user))});
    std::vector<wire::Welcome> w = p.TakeAll<wire::Welcome>();
    return w.size() == 1 && w[0].result == kResultOk;
  }
  // A lobby of `type` owned by p, with its "rule" data.
  uint64_t Make(AccessPeer& p, LobbyType type, const std::string& rule, uint32_t limit = 4) {
    Say(p, wire::CreateLobby{1, uint8_t(type), limit});
    std::vector<wire::LobbyCreated> c = p.TakeAll<wire::LobbyCreated>();
    EXPECT_EQ(c.size(), 1u);
    if (c.size() != 1) return 0;
    Say(p, wire::SetLobbyData{c[0].lobby.id, "rule", rule});
    // Drops the answers to the set-up along with anything else p had not read, so later checks on
    // p's queue see just what happens after this point.
    p.frames.clear();
    return c[0].lobby.id;
  }
  // Expects exactly one answer to the join just sent. An answer left unread by an earlier join
  // would fail the next one here.
  uint32_t Answer(AccessPeer& p) {
    std::vector<wire::LobbyEntered> e = p.TakeAll<wire::LobbyEntered>();
    EXPECT_EQ(e.size(), 1u);
    return e.empty() ? 0 : e.back().response;
  }
  uint32_t Join(AccessPeer& p, uint64_t lobby) {
    Say(p, wire::JoinLobby{7, lobby});
    return Answer(p);
  }
  // The number is the low 32 bits of the lobby id, so the cast drops the universe, type and
  // instance bits. The rule goes along as an equality filter.
  uint32_t JoinNumber(AccessPeer& p, uint64_t lobby, const std::string& rule) {
    Say(p, wire::JoinLobbyByNumber{8, uint32_t(lobby), {{"rule", rule, kCompareEqual}}});
    return Answer(p);
  }
  // Lets the failed-join limit of everyone recover.
  void Rest() { hub_.Tick(now_ += Hub::kJoinFailRefillTicks * Hub::kJoinFailBurst); }

  // Must stay above hub_: the hub is built with a pointer to the database and, as members are
  // destroyed in reverse order, goes before it.
  HubDatabase db_;
  Hub hub_{&db_};
  uint64_t now_ = 0;
  AccessPeer alice_, bob_, carol_, mallory_;
};

// Searches by a lobby value find the lobbies that hold it now: after a value changes, after a lobby
// goes, in creation order, and at most the number asked for.
TEST_F(HubAccess, SearchesFollowLobbyDataAsItChanges) {
  uint64_t a = Make(alice_, kLobbyPublic, "1");
  uint64_t b = Make(bob_, kLobbyPublic, "0");
  uint64_t c = Make(alice_, kLobbyPublic, "1");
  uint64_t d = Make(bob_, kLobbyPublic, "1");
  uint64_t e = Make(bob_, kLobbyPublic, "1");
  auto search = [&](const std::vector<wire::StringFilter>& filters, int32_t max) {
    Say(carol_, wire::RequestLobbyList{9, filters, {}, 3, max});
    std::vector<wire::LobbyList> got = carol_.TakeAll<wire::LobbyList>();
    std::vector<uint64_t> ids;
    if (got.size() == 1) {
      for (const wire::ListedLobby& l : got[0].lobbies) ids.push_back(l.id);
    }
    return ids;
  };
  const std::vector<wire::StringFilter> ruleOne = {{"rule", "1", kCompareEqual}};
  EXPECT_EQ(search(ruleOne, 50), (std::vector<uint64_t>{a, c, d, e}));
  EXPECT_EQ(search(ruleOne, 2), (std::vector<uint64_t>{a, c}));
  Say(alice_, wire::SetLobbyData{c, "rule", "0"});
  Say(bob_, wire::SetLobbyData{b, "rule", "1"});
  Say(bob_, wire::LeaveLobby{d});
  // Lobby d is gone because bob was alone in it when he left. Lobby b comes second although it
  // took the value last: the order follows creation, not the change.
  EXPECT_EQ(search(ruleOne, 50), (std::vector<uint64_t>{a, b, e}));
  EXPECT_EQ(search({{"rule", "0", kCompareEqual}}, 50), (std::vector<uint64_t>{c}));
  EXPECT_EQ(search({{"rule", "1", kCompareNotEqual}}, 50), (std::vector<uint64_t>{c}));
  // Filters are joined by "and", so one key asked to equal two values matches nothing.
  EXPECT_EQ(search({{"rule", "1", kCompareEqual}, {"rule", "0", kCompareEqual}}, 50), (std::vector<uint64_t>{}));
  EXPECT_EQ(search({{"mode", "", kCompareEqual}, {"rule", "1", kCompareEqual}}, 50), (std::vector<uint64_t>{a, b, e}));
  EXPECT_EQ(search({{"rule", "2", kCompareEqual}}, 50), (std::vector<uint64_t>{}));
  Say(alice_, wire::SetLobbyJoinable{a, 0});
  EXPECT_EQ(search(ruleOne, 1), (std::vector<uint64_t>{b})) << "a lobby that is not joinable does not take a place";
}

TEST_F(HubAccess, LobbyIdsAreRandomAndTheirNumbersUnique) {
  std::set<uint32_t> numbers;
  std::set<uint32_t> instances;
  for (int i = 0; i < 12; ++i) {
    uint64_t id = Make(i % 2 ? alice_ : bob_, kLobbyPublic, "0");
    ASSERT_NE(id, 0u);
    // The shift leaves the top 12 bits: eight of universe, then four of type. Universe 1 and type
    // 8 give 16 | 8 = 24.
    EXPECT_EQ(id >> 52, (uint64_t(1) << 4) | 8) << "universe 1, type 8";
    numbers.insert(uint32_t(id));
    // Bits 32 to 51, the 20 between the number and the type.
    instances.insert(uint32_t(id >> 32) & 0xFFFFF);
  }
  EXPECT_EQ(numbers.size(), 12u);
  EXPECT_GT(instances.size(), 1u) << "the instance bits are drawn too";
  for (uint32_t n = 1; n <= 12; ++n) EXPECT_FALSE(numbers.count(n)) << "counted numbers";
}

// A stranger counting numbers 1..100000 (of both rules), trying counted and random ids, and even
// the real number and id of each lobby it was not invited to, gets into none of them.
TEST_F(HubAccess, AProbeJoinsNothingItWasNotInvitedTo) {
  uint64_t privateRoom = Make(alice_, kLobbyPrivate, "0");
  uint64_t friendsRoom = Make(alice_, kLobbyFriendsOnly, "1");
  uint64_t league = Make(bob_, kLobbyInvisible, "0", 2);
  uint64_t busy = 0;
  // Counts entries instead of checking each answer, since a refusal may come with different codes.
  auto tryJoin = [&](uint32_t answer) {
    if (answer == kEnterSuccess) ++busy;
    Rest();  // so that it is the admission that refuses, not the limit
  };
  // Besides the 100000 numbers, this tries 10000 counted ids and 10000 random ones. Odd numbers
  // ask for rule "1" and even ones for rule "0".
  for (uint32_t n = 1; n <= 100000; ++n) {
    tryJoin(JoinNumber(mallory_, n, std::to_string(n % 2)));
    if (n % 10 == 0) tryJoin(Join(mallory_, MakeId(1, 8, 0, n)));
    if (n % 10 == 5) tryJoin(Join(mallory_, SecureRandom64()));
  }
  for (uint64_t lobby : {privateRoom, friendsRoom, league}) {
    for (const char* rule : {"0", "1"}) tryJoin(JoinNumber(mallory_, lobby, rule));
    tryJoin(Join(mallory_, lobby));
  }
  EXPECT_EQ(busy, 0u);
  // Nobody saw anyone enter.
  EXPECT_TRUE(alice_.TakeAll<wire::LobbyMemberChanged>().empty());
  EXPECT_TRUE(bob_.TakeAll<wire::LobbyMemberChanged>().empty());
}

// Carol fails three joins here without a Rest, so the test relies on kJoinFailBurst being above
// three.
TEST_F(HubAccess, AnInvitationLetsAUserIntoAPrivateLobbyOnce) {
  uint64_t room = Make(alice_, kLobbyPrivate, "1");
  // The same answer as for an id that does not exist, so a refusal does not reveal that the
  // private lobby is there.
  EXPECT_EQ(JoinNumber(carol_, room, "1"), kEnterDoesntExist) << "not invited yet";
  Say(bob_, wire::InviteUser{room, carol_.user});  // bob is no member: his invitation counts for nothing
  EXPECT_EQ(JoinNumber(carol_, room, "1"), kEnterDoesntExist);
  Say(alice_, wire::InviteUser{room, carol_.user});
  std::vector<wire::Invited> got = carol_.TakeAll<wire::Invited>();
  // Bob's earlier attempt would also be in this queue, so a count of one shows that it delivered
  // nothing.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].lobby, room);
  EXPECT_EQ(got[0].from, alice_.user);
  EXPECT_EQ(JoinNumber(carol_, room, "0"), kEnterDoesntExist) << "a number with another rule";
  // Succeeds on the same invitation, so the refused join with the wrong rule did not use it up.
  EXPECT_EQ(JoinNumber(carol_, room, "1"), kEnterSuccess);
  // A member invites in turn; the invitation is used up by the join.
  Say(carol_, wire::InviteUser{room, bob_.user});
  EXPECT_EQ(Join(bob_, room), kEnterSuccess);
  Say(bob_, wire::LeaveLobby{room});
  EXPECT_EQ(Join(bob_, room), kEnterDoesntExist) << "a second join needs a second invitation";
}

TEST_F(HubAccess, AnInvisibleLobbyAdmitsWhomItsSearchListedItTo) {
  uint64_t league = Make(bob_, kLobbyInvisible, "0", 2);
  EXPECT_EQ(Join(carol_, league), kEnterDoesntExist);
  Say(carol_, wire::RequestLobbyList{3, {{"rule", "0", kCompareEqual}}, {}, kDistanceWorldwide, 50});
  std::vector<wire::LobbyList> list = carol_.TakeAll<wire::LobbyList>();
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].lobbies.size(), 1u);
  EXPECT_EQ(list[0].lobbies[0].id, league);
  // Tried before carol enters: the lobby holds two, and once she joined bob it would be full,
  // which could hide the reason for the refusal.
  EXPECT_EQ(Join(mallory_, league), kEnterDoesntExist) << "another session's search";
  EXPECT_EQ(Join(carol_, league), kEnterSuccess);
}

TEST_F(HubAccess, PublicRoomsAreJoinedByNumberOnlyWithTheirRule) {
  uint64_t classic = Make(alice_, kLobbyPublic, "0");
  uint64_t fever = Make(bob_, kLobbyPublic, "1");
  struct Case {
    uint64_t lobby;
    const char* rule;
    uint32_t answer;
  } cases[] = {{classic, "1", kEnterDoesntExist}, {fever, "0", kEnterDoesntExist},
               {classic, "0", kEnterSuccess}, {fever, "1", kEnterSuccess}};
  // The wrong rules are tried first, while carol is in neither lobby.
  for (const Case& k : cases) EXPECT_EQ(JoinNumber(carol_, k.lobby, k.rule), k.answer) << k.rule;
  // A not-equal filter and a filter on a key the lobby lacks.
  Say(mallory_, wire::JoinLobbyByNumber{9, uint32_t(classic), {{"rule", "0", kCompareNotEqual}}});
  EXPECT_EQ(Answer(mallory_), kEnterDoesntExist);
  Say(mallory_, wire::JoinLobbyByNumber{9, uint32_t(classic), {{"tag", "3", kCompareEqual}}});
  EXPECT_EQ(Answer(mallory_), kEnterDoesntExist);
}

TEST_F(HubAccess, FailedJoinsAreLimitedPerUser) {
  uint64_t open = Make(alice_, kLobbyPublic, "0");
  for (uint32_t i = 0; i < Hub::kJoinFailBurst; ++i) EXPECT_EQ(Join(mallory_, MakeId(1, 8, 0, 100 + i)), kEnterDoesntExist);
  // The different code tells the limit from an unknown lobby: this lobby exists and is open.
  EXPECT_EQ(Join(mallory_, open), kEnterError) << "past the limit even a good join waits";
  EXPECT_EQ(JoinNumber(mallory_, open, "0"), kEnterError);
  EXPECT_EQ(Join(bob_, open), kEnterSuccess) << "the limit is mallory's alone";
  hub_.Tick(now_ += Hub::kJoinFailRefillTicks - 1);
  EXPECT_EQ(Join(mallory_, open), kEnterError);
  hub_.Tick(now_ += 1);
  // One refill is enough, so the three joins refused by the limit were not themselves counted as
  // failures.
  EXPECT_EQ(Join(mallory_, open), kEnterSuccess) << "one failure paid back";
  // The limit stays with the user id across sessions.
  Say(mallory_, wire::LeaveLobby{open});
  // One failure had been paid back, so this single one reaches the limit again. No tick follows,
  // so the new session starts with nothing recovered.
  EXPECT_EQ(Join(mallory_, MakeId(1, 8, 0, 300)), kEnterDoesntExist);
  hub_.Disconnect(mallory_.session);
  mallory_.frames.clear();
  ASSERT_TRUE(SignIn(mallory_));
  EXPECT_EQ(Join(mallory_, open), kEnterError);
}

TEST_F(HubAccess, OnlyTheOwnerKicksAndTheKickedStayOutUntilInvited) {
  uint64_t room = Make(alice_, kLobbyPublic, "0");
  ASSERT_EQ(Join(bob_, room), kEnterSuccess);
  ASSERT_EQ(Join(carol_, room), kEnterSuccess);
  for (AccessPeer* p : {&alice_, &bob_, &carol_}) p->frames.clear();
  Say(bob_, wire::KickMember{room, carol_.user});
  Say(alice_, wire::KickMember{room + 1, carol_.user});  // a lobby she does not own
  Say(alice_, wire::KickMember{room, mallory_.user});    // no member
  Say(alice_, wire::KickMember{room, alice_.user});      // herself
  // The queues were emptied just before, so this also shows that the caller gets no error message
  // for a refused kick.
  for (AccessPeer* p : {&alice_, &bob_, &carol_}) EXPECT_TRUE(p->frames.empty()) << "a refused kick changes nothing";

  Say(alice_, wire::KickMember{room, carol_.user});
  // The kicked member is told as well, with the same notice as those who stay.
  for (AccessPeer* p : {&alice_, &bob_, &carol_}) {
    std::vector<wire::LobbyMemberChanged> c = p->TakeAll<wire::LobbyMemberChanged>();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].changed, carol_.user);
    EXPECT_EQ(c[0].making, alice_.user);
    EXPECT_EQ(c[0].bits, uint32_t(kMemberKicked));
  }
  // Say still expects Receive to accept the message: the chat is dropped without ending carol's
  // session.
  Say(carol_, wire::SendChat{room, {'h', 'i'}});
  EXPECT_TRUE(alice_.TakeAll<wire::LobbyChat>().empty()) << "the kicked member speaks no more";
  EXPECT_EQ(Join(carol_, room), kEnterNotAllowed);
  EXPECT_EQ(JoinNumber(carol_, room, "0"), kEnterNotAllowed);
  // Bob is a plain member. Kicking takes the owner, but an invitation from another member is
  // enough to lift the ban.
  Say(bob_, wire::InviteUser{room, carol_.user});
  EXPECT_EQ(Join(carol_, room), kEnterSuccess) << "invited again";
}

}  // namespace
}  // namespace gumo::store
