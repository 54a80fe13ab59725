// The hub suite: every test runs against the in-process hub and against a gumo-storehub process.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

using Data = std::map<std::string, std::string>;

// Fixture for the tests that run once per backend. The test parameter is the backend's name, and
// the helpers below wait for the hub's answers, so a test body can be written as a plain sequence
// of steps.
class HubTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Builds a fresh world on the backend the parameter names: "service" starts the separate process
  // on dir_, and other values select the in-process hub. SetUp calls it without faults; a test
  // that wants faults resets world_ and calls it again.
  void Start(const Faults& faults = {}) {
    bool service = std::string(GetParam()) == "service";
    world_ = std::make_unique<World>(service ? MakeServiceBackend(dir_.path(), faults) : MakeInProcessBackend(faults));
    ASSERT_TRUE(world_->backend().ok()) << "gumo-storehub did not start";
  }
  // A failed assertion in here makes gtest skip the test body, so no test runs against a hub that
  // did not start.
  void SetUp() override { Start(); }

  // The wait is an EXPECT, so on a timeout the client is still returned and the test goes on with
  // a recorded failure. The default country matters to searches, which filter lobbies by distance.
  Client* Connect(const std::string& profile, const std::string& country = "JP") {
    Client* c = world_->Add(profile, country);
    EXPECT_TRUE(world_->Until([c] { return c->IsConnected(); }));
    return c;
  }

  // Everything c sent before has been handled by the hub (the hub reads a connection in order).
  void Sync(Client* c) {
    // The player count serves only as a marker: its answer cannot come before the hub has read
    // what c sent earlier. Tests call this before another client acts on the result, because two
    // connections have no order between them.
    CallResult<NumberOfCurrentPlayers> r;
    bool done = false;
    r.Set(c, c->GetNumberOfCurrentPlayers(), [&](const NumberOfCurrentPlayers&, bool) { done = true; });
    ASSERT_TRUE(world_->Until([&] { return done; }));
  }

  // Creates a lobby, fills in its data and returns its id, or 0 when the hub refuses or the call
  // fails. The creator is the owner, which is what allows it to set the data.
  LobbyId Create(Client* c, LobbyType type, int max, const Data& data = {}) {
    CallResult<LobbyCreated> r;
    LobbyId id = 0;
    bool done = false;
    r.Set(c, c->CreateLobby(type, max), [&](const LobbyCreated& m, bool io) {
      done = true;
      // A refused or failed call leaves id at 0, while done is set either way so that the wait
      // ends.
      if (!io && m.result == kResultOk) id = m.lobby;
    });
    EXPECT_TRUE(world_->Until([&] { return done; }));
    for (const auto& [k, v] : data) EXPECT_TRUE(c->SetLobbyData(id, k, v));
    // The data writes have no answer of their own to wait for. Without this a search from another
    // client could reach the hub before them and miss the lobby.
    Sync(c);
    return id;
  }

  // Returns the hub's response to a join, refusals included, so callers compare it with the kEnter
  // constants.
  uint32_t Join(Client* c, LobbyId lobby) {
    CallResult<LobbyEnter> r;
    uint32_t response = 0;
    // 0 stands for no answer yet. A call that failed in transport also leaves 0, so the wait below
    // runs out and records the failure.
    r.Set(c, c->JoinLobby(lobby), [&](const LobbyEnter& m, bool io) { response = io ? 0 : m.response; });
    EXPECT_TRUE(world_->Until([&] { return response != 0; }));
    // A refused client is not a member and has no member count to compare the others with, so only
    // a success is settled.
    if (response == kEnterSuccess) Settle(lobby, c);
    return response;
  }

  // Every other member has heard of the lobby as c sees it, so no news of the join is still on
  // its way when a test starts listening (each client reads the hub over its own connection).
  void Settle(LobbyId lobby, Client* c) {
    // Taken once, as the joiner already has the full list. Example: carol joins alice and bob, so
    // members is 3; while alice still counts 2 the wait goes on, and a client outside the lobby
    // counts 0 and is passed over.
    int members = c->GetNumLobbyMembers(lobby);
    EXPECT_TRUE(world_->Until([&] {
      for (const auto& other : world_->clients()) {
        int n = other->GetNumLobbyMembers(lobby);
        if (n != 0 && n != members) return false;
      }
      return true;
    }));
  }

  // Runs one search and returns the ids in the order the hub listed them, which the near-value
  // cases depend on. When rates is given it also collects each listed lobby's rate.
  std::vector<LobbyId> Search(Client* c, const std::function<void(Client*)>& filters,
                              std::map<LobbyId, std::string>* rates = nullptr) {
    // The filters gather on the client and go out with the next list request, so they must be
    // added before it.
    filters(c);
    CallResult<LobbyMatchList> r;
    std::vector<LobbyId> found;
    bool done = false;
    r.Set(c, c->RequestLobbyList(), [&](const LobbyMatchList& m, bool io) {
      done = true;
      EXPECT_FALSE(io);
      for (uint32_t i = 0; i < m.count; ++i) {
        LobbyId id = c->GetLobbyByIndex(int(i));
        found.push_back(id);
        // The listed lobby's data is readable in the handler already.
        if (rates) (*rates)[id] = c->GetLobbyData(id, "PuzzleLeagueRate");
      }
    });
    // The handler writes to locals of this function, so the function must not return before the
    // handler has run.
    EXPECT_TRUE(world_->Until([&] { return done; }));
    return found;
  }

  // Declared before world_ and so destroyed after it: the service's directory still exists while
  // its backend shuts down.
  TempDir dir_;
  std::unique_ptr<World> world_;
};

// Six owners hold the lobbies and a seventh client searches, so the searcher is in none of them.
// The rooms carry a rule and a tag, the league lobbies a rate, and one league owner is in another
// country to exercise the distance filter.
TEST_P(HubTest, SearchFiltersCombineAndNearValuesOrderTheResults) {
  Client* o1 = Connect("owner1");
  Client* o2 = Connect("owner2");
  Client* o3 = Connect("owner3");
  Client* o4 = Connect("owner4");
  Client* o5 = Connect("owner5", "US");
  Client* o6 = Connect("owner6");
  Client* s = Connect("searcher");
  // The ids are kept because the expected lists below name them; the lobbies that must stay out of
  // the results need no name, apart from the one that is closed afterwards.
  LobbyId room0 = Create(o1, kLobbyPublic, 4, {{"PuzzleLeague", "FALSE"}, {"rule", "0"}, {"tag", "0"}});
  LobbyId room1 = Create(o2, kLobbyPublic, 4, {{"PuzzleLeague", "FALSE"}, {"rule", "1"}, {"tag", "0"}});
  LobbyId room0tag5 = Create(o3, kLobbyPublic, 4, {{"PuzzleLeague", "FALSE"}, {"rule", "0"}, {"tag", "5"}});
  LobbyId league2300 = Create(o4, kLobbyInvisible, 2, {{"PuzzleLeague", "TRUE"}, {"PuzzleLeagueRate", "2300"}});
  LobbyId league2100us = Create(o5, kLobbyInvisible, 2, {{"PuzzleLeague", "TRUE"}, {"PuzzleLeagueRate", "2100"}});
  LobbyId league2520 = Create(o6, kLobbyInvisible, 2, {{"PuzzleLeague", "TRUE"}, {"PuzzleLeagueRate", "2520"}});
  // Never listed: a private lobby, a closed one and a full one.
  Create(o1, kLobbyPrivate, 4, {{"PuzzleLeague", "FALSE"}, {"rule", "0"}});
  LobbyId closed = Create(o2, kLobbyPublic, 4, {{"PuzzleLeague", "FALSE"}, {"rule", "0"}});
  // The lobby was created joinable and is closed by a separate message, which the Sync below waits
  // for. Without that wait the first search could still list it.
  ASSERT_TRUE(o2->SetLobbyJoinable(closed, false));
  // The creator enters its own lobby, so a limit of 1 makes it full from the start.
  Create(o3, kLobbyPublic, 1, {{"PuzzleLeague", "FALSE"}, {"rule", "0"}});
  Sync(o2);

  // Returns a filter step rather than adding the filter at once, so the table can hold it and
  // Search can run it just before the request. The captured pointers are string literals and stay
  // valid.
  auto str = [](const char* k, const char* v, LobbyComparison cmp = kCompareEqual) {
    return [=](Client* c) { c->AddRequestLobbyListStringFilter(k, v, cmp); };
  };
  // Joins two steps into one; nesting it builds longer combinations, since the result can be
  // passed in again.
  auto both = [](auto a, auto b) { return [=](Client* c) { a(c); b(c); }; };
  // Orders results by distance from 2000. The rates 2100, 2300 and 2520 lie 100, 300 and 520 away,
  // so they come in that order; a count limit of 2 then cuts off 2520.
  auto near = [](Client* c) { c->AddRequestLobbyListNearValueFilter("PuzzleLeagueRate", 2000); };
  // The searcher is in JP and the owner of the 2100 lobby in US, so that lobby shows up only with
  // this filter.
  auto world = [](Client* c) { c->AddRequestLobbyListDistanceFilter(kDistanceWorldwide); };
  auto count2 = [](Client* c) { c->AddRequestLobbyListResultCountFilter(2); };
  auto close = [](Client* c) { c->AddRequestLobbyListDistanceFilter(kDistanceClose); };
  // The expected ids are compared as a sequence, so their order in a row is part of the check.
  // Where no near filter is given, the rows expect the order of creation.
  struct Case {
    const char* what;
    std::function<void(Client*)> filters;
    std::vector<LobbyId> expected;
  } cases[] = {
      {"rooms of rule 0", both(str("PuzzleLeague", "FALSE"), str("rule", "0")), {room0, room0tag5}},
      {"rooms of rule 0, tag 5", both(both(str("PuzzleLeague", "FALSE"), str("rule", "0")), str("tag", "5")), {room0tag5}},
      {"rooms not of rule 0", both(str("PuzzleLeague", "FALSE"), str("rule", "0", kCompareNotEqual)), {room1}},
      {"league by nearest rate", both(both(str("PuzzleLeague", "TRUE"), near), world), {league2100us, league2300, league2520}},
      {"league, three results at most, two asked", both(both(both(str("PuzzleLeague", "TRUE"), near), world), count2),
       {league2100us, league2300}},
      {"league close by: the US lobby is left out", both(both(str("PuzzleLeague", "TRUE"), near), close),
       {league2300, league2520}},
      {"a key nobody set", str("missing", "x"), {}},
  };
  // The same client runs each case in turn, so a filter left over from one request would spoil the
  // next one's result.
  for (const Case& c : cases) {
    std::map<LobbyId, std::string> rates;
    EXPECT_EQ(Search(s, c.filters, &rates), c.expected) << c.what;
    // The searcher never joined this lobby, so the rate it read in the handler can only have come
    // with the list.
    if (!c.expected.empty() && c.expected[0] == league2100us) { EXPECT_EQ(rates[league2100us], "2100"); }
  }
  // Filters last for one request only; the default distance leaves out the US lobby.
  EXPECT_EQ(Search(s, [](Client*) {}), (std::vector<LobbyId>{room0, room1, room0tag5, league2300, league2520}));
  // The limit is known to a searcher from the listing, but the member list is not, so the count
  // below is 0 even though the owner is inside.
  EXPECT_EQ(s->GetLobbyMemberLimit(league2300), 2);
  EXPECT_EQ(s->GetNumLobbyMembers(league2300), 0) << "members are known only inside";
}

TEST_P(HubTest, JoinRefusalsComeAsResponses) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  Client* c = Connect("carol");
  // With a limit of 2 and alice inside, there is room for exactly one more member.
  LobbyId pair = Create(a, kLobbyPublic, 2);
  LobbyId closed = Create(a, kLobbyPublic, 4);
  ASSERT_TRUE(a->SetLobbyJoinable(closed, false));
  // Alice's change and bob's join travel over different connections, so the hub must have handled
  // the change before bob asks.
  Sync(a);
  // The rows run in order and depend on it: bob's successful join fills the pair, and that is why
  // carol is then refused as full.
  struct Case {
    const char* what;
    Client* who;
    LobbyId lobby;
    uint32_t response;
  } cases[] = {
      {"missing lobby", b, MakeId(1, 8, 0, 999999), kEnterDoesntExist},
      {"not joinable", b, closed, kEnterNotAllowed},
      {"room left", b, pair, kEnterSuccess},
      {"full", c, pair, kEnterFull},
  };
  for (const Case& k : cases) EXPECT_EQ(Join(k.who, k.lobby), k.response) << k.what;
  // Bob entered and sees both members; carol was refused and so holds no member list at all.
  EXPECT_EQ(b->GetNumLobbyMembers(pair), 2);
  EXPECT_EQ(c->GetNumLobbyMembers(pair), 0);
}

TEST_P(HubTest, OwnershipPassesOnWhenTheOwnerLeavesOrVanishes) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  Client* c = Connect("carol");
  LobbyId lobby = Create(a, kLobbyPublic, 4);
  // The order of joining decides who inherits: alice, then bob, then carol.
  ASSERT_EQ(Join(b, lobby), kEnterSuccess);
  ASSERT_EQ(Join(c, lobby), kEnterSuccess);
  std::vector<std::pair<UserId, uint32_t>> seenByC;
  // Bound after the joins have settled, so the list holds departures only and its size can be used
  // as the wait condition.
  Callback<LobbyChatUpdate> onC(c, [&](const LobbyChatUpdate& u) { seenByC.push_back({u.changed, u.stateChange}); });
  a->LeaveLobby(lobby);
  // Carol's event and bob's member list arrive over separate connections, so both are awaited
  // before either view is checked.
  ASSERT_TRUE(world_->Until([&] { return seenByC.size() == 1 && b->GetNumLobbyMembers(lobby) == 2; }));
  EXPECT_EQ(seenByC[0], std::make_pair(a->GetSteamID(), uint32_t(kMemberLeft)));
  // Bob, the longest-standing member left, is now the owner, and carol's and bob's own view must
  // agree on that.
  EXPECT_EQ(c->GetLobbyOwner(lobby), b->GetSteamID());
  EXPECT_EQ(b->GetLobbyOwner(lobby), b->GetSteamID());
  // The new owner vanishes without a word.
  b->DropConnection();
  // Bob sends no leave message here; the hub notices the closed connection and reports it with its
  // own state, so that members can tell it from an ordinary departure.
  ASSERT_TRUE(world_->Until([&] { return seenByC.size() == 2; }));
  EXPECT_EQ(seenByC[1], std::make_pair(b->GetSteamID(), uint32_t(kMemberDisconnected)));
  EXPECT_EQ(c->GetLobbyOwner(lobby), c->GetSteamID());
  // Carol is the last one inside, and the lobby stays alive with her as owner.
  EXPECT_EQ(c->GetNumLobbyMembers(lobby), 1);
  EXPECT_EQ(c->GetLobbyMemberByIndex(lobby, 0), c->GetSteamID());
}

TEST_P(HubTest, MemberDataAndChatReachEveryMemberWithTheSenderEchoed) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  LobbyId lobby = Create(a, kLobbyPublic, 4);
  ASSERT_EQ(Join(b, lobby), kEnterSuccess);
  std::vector<std::pair<LobbyId, uint64_t>> dataA, dataB;
  // The member field tells the two kinds of update apart: it is the member's id when member data
  // changed, and the lobby's own id when the lobby's data changed.
  Callback<LobbyDataUpdate> onA(a, [&](const LobbyDataUpdate& u) { dataA.push_back({u.lobby, u.member}); });
  Callback<LobbyDataUpdate> onB(b, [&](const LobbyDataUpdate& u) { dataB.push_back({u.lobby, u.member}); });
  b->SetLobbyMemberData(lobby, "userdata", "QUJD");
  // Bob is notified of his own change too, so both clients reach one update.
  ASSERT_TRUE(world_->Until([&] { return dataA.size() == 1 && dataB.size() == 1; }));
  EXPECT_EQ(dataA[0], std::make_pair(lobby, b->GetSteamID()));
  EXPECT_EQ(dataB[0], std::make_pair(lobby, b->GetSteamID()));
  EXPECT_EQ(a->GetLobbyMemberData(lobby, b->GetSteamID(), "userdata"), "QUJD");
  // The refusal is immediate and local to the call's return value; nothing is awaited for it.
  EXPECT_FALSE(b->SetLobbyData(lobby, "rule", "1")) << "only the owner sets lobby data";
  ASSERT_TRUE(a->SetLobbyData(lobby, "memberorder", "AAAA"));
  ASSERT_TRUE(world_->Until([&] { return dataA.size() == 2 && dataB.size() == 2; }));
  // The second update carries the lobby id in place of a member, which marks it as lobby data.
  EXPECT_EQ(dataB[1], std::make_pair(lobby, uint64_t(lobby)));
  EXPECT_EQ(b->GetLobbyData(lobby, "memberorder"), "AAAA");

  std::vector<std::pair<UserId, uint32_t>> chatA, chatB;
  Callback<LobbyChatMsg> chA(a, [&](const LobbyChatMsg& m) { chatA.push_back({m.sender, m.chatId}); });
  Callback<LobbyChatMsg> chB(b, [&](const LobbyChatMsg& m) { chatB.push_back({m.sender, m.chatId}); });
  // The length of 6 is the five letters of KICK1 and the closing zero, so the receiver gets a
  // complete C string and its read returns 6 as well.
  ASSERT_TRUE(a->SendLobbyChatMsg(lobby, "KICK1", 6));
  ASSERT_TRUE(world_->Until([&] { return chatA.size() == 1 && chatB.size() == 1; }));
  EXPECT_EQ(chatA[0].first, a->GetSteamID()) << "the sender hears its own message";
  char text[255] = {};
  UserId sender = 0;
  uint8_t type = 0;
  // The message event brings only an id; the text is fetched with it, along with the sender and
  // the type.
  EXPECT_EQ(b->GetLobbyChatEntry(lobby, chatB[0].second, &sender, text, sizeof(text), &type), 6);
  EXPECT_EQ(sender, a->GetSteamID());
  EXPECT_STREQ(text, "KICK1");
  // An id for which no message has arrived yields length 0.
  EXPECT_EQ(b->GetLobbyChatEntry(lobby, chatB[0].second + 1, &sender, text, sizeof(text), &type), 0);
}

// Records handler runs in one log. For one answer the handler tied to the call runs before the
// general callback for the same event, and both run for successes and refusals.
TEST_P(HubTest, DeliveryFollowsTheOrderTheGameReliesOn) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  std::vector<std::string> log;
  Callback<LobbyEnter> enterA(a, [&](const LobbyEnter& e) { log.push_back("A callback " + std::to_string(e.response)); });
  Callback<LobbyEnter> enterB(b, [&](const LobbyEnter& e) { log.push_back("B callback " + std::to_string(e.response)); });
  // Declared outside the calls because the handler must stay bound until the answer is delivered.
  CallResult<LobbyCreated> created;
  LobbyId lobby = 0;
  created.Set(a, a->CreateLobby(kLobbyPublic, 2), [&](const LobbyCreated& m, bool) {
    lobby = m.lobby;
    log.push_back("A created");
    EXPECT_EQ(a->GetNumLobbyMembers(m.lobby), 1) << "the lobby is entered when the result runs";
  });
  // Answers wait for RunCallbacks, however long the hub has had.
  world_->backend().Step();
  // Stepping the backend moves the hub along without running the clients' handlers, which is why
  // the log is still empty afterwards.
  world_->backend().Step();
  EXPECT_TRUE(log.empty());
  // Until also runs the callbacks, so both entries appear here. Creating a lobby raises an enter
  // event too, although the creator never asked to join.
  ASSERT_TRUE(world_->Until([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (std::vector<std::string>{"A created", "A callback 1"}));
  log.clear();
  CallResult<LobbyEnter> joined;
  // Response 1 is the success that both handlers must report for the same join.
  joined.Set(b, b->JoinLobby(lobby), [&](const LobbyEnter& e, bool) { log.push_back("B result " + std::to_string(e.response)); });
  ASSERT_TRUE(world_->Until([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (std::vector<std::string>{"B result 1", "B callback 1"}));
  // A refused join ends the same way, so a request waiting for the callback always ends.
  log.clear();
  Client* c = Connect("carol");
  Callback<LobbyEnter> enterC(c, [&](const LobbyEnter& e) { log.push_back("C callback " + std::to_string(e.response)); });
  // The lobby has a limit of 2 and holds alice and bob, so carol gets 4, the response for a full
  // lobby. The same CallResult is bound again here, now to another client.
  joined.Set(c, c->JoinLobby(lobby), [&](const LobbyEnter& e, bool) { log.push_back("C result " + std::to_string(e.response)); });
  ASSERT_TRUE(world_->Until([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (std::vector<std::string>{"C result 4", "C callback 4"}));
}

// Three calls go out, and the answers to two of them have nobody left to receive them.
TEST_P(HubTest, RebindingDropsTheEarlierAnswer) {
  Client* a = Connect("alice");
  CallResult<NumberOfCurrentPlayers> r;
  std::vector<int> answers;
  CallHandle first = a->GetNumberOfCurrentPlayers();
  r.Set(a, first, [&](const NumberOfCurrentPlayers&, bool) { answers.push_back(1); });
  // Binding r to a second call replaces the first handler, so the answer to the first call never
  // adds a 1.
  r.Set(a, a->GetNumberOfCurrentPlayers(), [&](const NumberOfCurrentPlayers& n, bool io) {
    EXPECT_FALSE(io);
    // Alice is the only client connected, so the count is 1.
    EXPECT_EQ(n.players, 1);
    answers.push_back(2);
  });
  {
    // This one is destroyed at the end of the block, before its answer can arrive, and that
    // unbinds its handler; the lambda must not run afterwards.
    CallResult<NumberOfCurrentPlayers> gone;
    gone.Set(a, a->GetNumberOfCurrentPlayers(), [&](const NumberOfCurrentPlayers&, bool) { answers.push_back(3); });
  }
  // Leaves time for all three answers. Waiting for the first would not show that the others stay
  // silent.
  world_->Pump(50);
  EXPECT_EQ(answers, std::vector<int>{2});
  EXPECT_NE(first, 0u);
}

// A call that cannot be made returns handle 0 at once, so a caller learns of it without waiting
// for an answer that would never come.
TEST_P(HubTest, NoCallHandlesForOfflineClientsAndBadArguments) {
  Client* a = Connect("alice");
  // Has no connection at all, which stands for a game started without a hub.
  Client offline(ClientConfig{}, nullptr);
  // One more than the 64 details an upload may carry, so the row that asks for 65 still points at
  // valid memory.
  int32_t details[65] = {};
  UserId one = a->GetSteamID();
  struct Case {
    const char* what;
    CallHandle handle;
  } cases[] = {
      {"offline create", offline.CreateLobby(kLobbyPublic, 2)},
      {"offline find", offline.FindOrCreateLeaderboard("Replay_0", kSortDescending, kDisplayNumeric)},
      {"offline list", offline.RequestLobbyList()},
      {"offline players", offline.GetNumberOfCurrentPlayers()},
      {"no members", a->CreateLobby(kLobbyPublic, 0)},
      {"board 0", a->UploadLeaderboardScore(0, kUploadForceUpdate, 1, details, 1)},
      {"65 details", a->UploadLeaderboardScore(1, kUploadForceUpdate, 1, details, 65)},
      {"no users", a->DownloadLeaderboardEntriesForUsers(1, &one, 0)},
      {"reversed range", a->DownloadLeaderboardEntries(1, kRequestGlobal, 5, 1)},
      {"no content", a->UGCDownload(kUgcNone, 0)},
      {"empty board name", a->FindOrCreateLeaderboard("", kSortDescending, kDisplayNumeric)},
      {"lobby 0", a->JoinLobby(0)},
  };
  // The calls were made while the table was built; just the handles are checked here.
  for (const Case& c : cases) EXPECT_EQ(c.handle, 0u) << c.what;
  EXPECT_FALSE(offline.IsConnected());
  EXPECT_FALSE(offline.SendP2PPacket(one, "x", 1, kSendReliable));
  EXPECT_FALSE(offline.FileWrite("f", "x", 1));
}

// Five users on one board; scores 50, 40, 40, 30, 10 with the first 40 uploaded first.
TEST_P(HubTest, LeaderboardRangesRanksAndUploadMethods) {
  std::vector<Client*> u;
  // Six clients connect but five upload. The last, u[5], has no score and serves as the absent
  // user in the cases below.
  for (int i = 0; i < 6; ++i) u.push_back(Connect("ranker" + std::to_string(i)));
  LeaderboardHandle board = 0;
  for (Client* c : u) {
    CallResult<LeaderboardFindResult> r;
    bool done = false;
    r.Set(c, c->FindOrCreateLeaderboard("Ranking_Area_7", kSortDescending, kDisplayNumeric),
          [&](const LeaderboardFindResult& f, bool io) {
            // Set before the assertions, which on failure leave only this handler; the wait
            // outside then still ends.
            done = true;
            ASSERT_FALSE(io);
            ASSERT_EQ(f.found, 1);
            // The first client's answer sets the board, and the later ones must get the same
            // handle for the same name.
            if (board) { EXPECT_EQ(f.board, board) << "one board per name"; }
            board = f.board;
          });
    ASSERT_TRUE(world_->Until([&] { return done; }));
  }
  // Uploads one score, waits for the answer and returns it, so successive calls reach the hub in
  // the order written.
  auto upload = [&](Client* c, LeaderboardUpload method, int32_t score) {
    CallResult<LeaderboardScoreUploaded> r;
    LeaderboardScoreUploaded got{};
    bool done = false;
    int32_t details[64];
    // The details are derived from the score, so a download can tell that the two belong together:
    // a score of 40 carries 4000 to 4063.
    for (int i = 0; i < 64; ++i) details[i] = score * 100 + i;
    r.Set(c, c->UploadLeaderboardScore(board, method, score, details, 64), [&](const LeaderboardScoreUploaded& m, bool) {
      got = m;
      done = true;
    });
    EXPECT_TRUE(world_->Until([&] { return done; }));
    return got;
  };
  const int32_t scores[] = {50, 40, 40, 30, 10};
  // u[1] and u[2] both upload 40. Because each upload is awaited, u[1] is the earlier one and
  // takes rank 2, and u[2] takes rank 3.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(upload(u[i], kUploadForceUpdate, scores[i]).success, 1);

  struct Got {
    std::vector<int> users;  // index into u
    std::vector<int32_t> ranks;
  };
  // Sends the request that start makes and turns the answer into indices and ranks. The entries
  // are read inside the handler, where the details are checked as well.
  auto download = [&](Client* c, std::function<CallHandle()> start) {
    CallResult<LeaderboardScoresDownloaded> r;
    Got got;
    bool done = false;
    r.Set(c, start(), [&](const LeaderboardScoresDownloaded& d, bool io) {
      done = true;
      EXPECT_FALSE(io);
      for (int i = 0; i < d.count; ++i) {
        LeaderboardEntry e{};
        int32_t details[64] = {};
        ASSERT_TRUE(c->GetDownloadedLeaderboardEntry(d.entries, i, &e, details, 64));
        EXPECT_EQ(e.detailCount, 64);
        // The last of the 64 details shows that none were cut off: for a score of 50 it must be
        // 5063.
        EXPECT_EQ(details[63], e.score * 100 + 63);
        EXPECT_EQ(e.ugc, kUgcNone);
        // Turns the user id back into a position in u, so the table can name users by small
        // numbers.
        for (size_t k = 0; k < u.size(); ++k) {
          if (u[k]->GetSteamID() == e.user) got.users.push_back(int(k));
        }
        got.ranks.push_back(e.globalRank);
      }
    });
    EXPECT_TRUE(world_->Until([&] { return done; }));
    return got;
  };
  auto global = [&](int first, int last) {
    return download(u[0], [&, first, last] { return u[0]->DownloadLeaderboardEntries(board, kRequestGlobal, first, last); });
  };
  // The range is counted from the user's own rank: -1 to 1 around u[2] at rank 3 gives ranks 2 to
  // 4. Around the top user, -2 to 2 is cut at rank 1 and gives ranks 1 to 3.
  auto around = [&](Client* c, int first, int last) {
    return download(c, [&, c, first, last] { return c->DownloadLeaderboardEntries(board, kRequestAroundUser, first, last); });
  };
  // Users and ranks are given side by side in rank order. Ranges reaching outside the board are
  // shortened rather than refused, and the friends request returns the whole board despite its
  // range of 0 to 0.
  struct Case {
    const char* what;
    std::function<Got()> run;
    std::vector<int> users;
    std::vector<int32_t> ranks;
  } cases[] = {
      {"top 2 from rank 0", [&] { return global(0, 2); }, {0, 1}, {1, 2}},
      {"all, ties by earlier upload", [&] { return global(1, 50); }, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
      {"past the end", [&] { return global(4, 10); }, {3, 4}, {4, 5}},
      {"beyond the end", [&] { return global(6, 10); }, {}, {}},
      {"around the user", [&] { return around(u[2], -1, 1); }, {1, 2, 3}, {2, 3, 4}},
      {"around the top user", [&] { return around(u[0], -2, 2); }, {0, 1, 2}, {1, 2, 3}},
      {"around an absent user", [&] { return around(u[5], -2, 2); }, {}, {}},
      {"for users", [&] {
         // Asked for in the order 4, 5, 0. The answer comes in rank order and leaves out u[5], who
         // has no score, hence users 0 and 4 with ranks 1 and 5.
         UserId ids[] = {u[4]->GetSteamID(), u[5]->GetSteamID(), u[0]->GetSteamID()};
         return download(u[0], [&] { return u[0]->DownloadLeaderboardEntriesForUsers(board, ids, 3); });
       }, {0, 4}, {1, 5}},
      {"friends", [&] { return download(u[5], [&] { return u[5]->DownloadLeaderboardEntries(board, kRequestFriends, 0, 0); }); },
       {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
  };
  // The cases only read the board, so their order is free; the uploads that change it come after
  // the loop.
  for (const Case& c : cases) {
    Got got = c.run();
    EXPECT_EQ(got.users, c.users) << c.what;
    EXPECT_EQ(got.ranks, c.ranks) << c.what;
  }
  // Keep-best keeps the better score; force-update takes the latest even when lower.
  LeaderboardScoreUploaded kept = upload(u[0], kUploadKeepBest, 5);
  // 5 is worse than the stored 50, so nothing changes and the rank stays 1.
  EXPECT_EQ(kept.changed, 0);
  EXPECT_EQ(kept.newRank, 1);
  LeaderboardScoreUploaded forced = upload(u[0], kUploadForceUpdate, 5);
  EXPECT_EQ(forced.changed, 1);
  EXPECT_EQ(forced.previousRank, 1);
  // The forced 5 falls below the lowest score of 10, which puts u[0] last of five.
  EXPECT_EQ(forced.newRank, 5);
  // With u[0] gone from the top, the two scores of 40 lead, still in the order of their uploads.
  EXPECT_EQ(global(1, 2).users, (std::vector<int>{1, 2}));
}

// Follows a replay from the poster's cloud file to a shared handle, onto a leaderboard entry, and
// from there to another user who downloads it.
TEST_P(HubTest, SharedContentOutlivesItsCloudFile) {
  Client* a = Connect("poster");
  Client* b = Connect("viewer");
  std::vector<uint8_t> replay(92788);
  // Neighbouring bytes differ (3, 10, 17 and so on, wrapping at 256), so a piece read from or
  // written to a wrong offset shows up in the final comparison.
  for (size_t i = 0; i < replay.size(); ++i) replay[i] = uint8_t(i * 7 + 3);
  const std::string name = std::to_string(a->GetSteamID()) + "_replay.dat";
  ASSERT_TRUE(a->FileWrite(name, replay.data(), int32_t(replay.size())));
  CallResult<RemoteStorageFileShareResult> shared;
  UgcHandle ugc = 0;
  shared.Set(a, a->FileShare(name), [&](const RemoteStorageFileShareResult& r, bool io) {
    EXPECT_FALSE(io);
    EXPECT_EQ(r.result, kResultOk);
    EXPECT_STREQ(r.name, name.c_str());
    ugc = r.ugc;
  });
  ASSERT_TRUE(world_->Until([&] { return ugc != 0; }));
  // The wait above accepts any value but 0, so the constant for no content has to be ruled out
  // separately.
  ASSERT_NE(ugc, kUgcNone);
  // The source goes away and a new one takes its name.
  ASSERT_TRUE(a->FileDelete(name));
  // If the handle followed the file name instead of the content, the viewer would get these 5
  // bytes and the size check below would fail.
  ASSERT_TRUE(a->FileWrite(name, "other", 5));

  // The entry carries the content for others to find.
  LeaderboardHandle board = 0;
  CallResult<LeaderboardFindResult> found;
  found.Set(a, a->FindOrCreateLeaderboard("Replay_0", kSortDescending, kDisplayNumeric),
            [&](const LeaderboardFindResult& f, bool) { board = f.board; });
  ASSERT_TRUE(world_->Until([&] { return board != 0; }));
  CallResult<LeaderboardScoreUploaded> up;
  bool uploaded = false;
  // The score goes up first so that the poster has an entry on the board for the content to hang
  // on. No details are sent, so a null pointer goes with the count of 0.
  up.Set(a, a->UploadLeaderboardScore(board, kUploadForceUpdate, 12, nullptr, 0),
         [&](const LeaderboardScoreUploaded&, bool) { uploaded = true; });
  ASSERT_TRUE(world_->Until([&] { return uploaded; }));
  CallResult<LeaderboardUGCSet> attach;
  // 0 means no answer yet; the hub's result replaces it.
  int32_t attached = 0;
  attach.Set(a, a->AttachLeaderboardUGC(board, ugc), [&](const LeaderboardUGCSet& s, bool) { attached = s.result; });
  ASSERT_TRUE(world_->Until([&] { return attached != 0; }));
  EXPECT_EQ(attached, kResultOk);
  UgcHandle listed = 0;
  CallResult<LeaderboardScoresDownloaded> list;
  // The viewer learns the handle from the board alone, as another player would.
  list.Set(b, b->DownloadLeaderboardEntries(board, kRequestGlobal, 1, 10), [&](const LeaderboardScoresDownloaded& d, bool) {
    LeaderboardEntry e{};
    ASSERT_EQ(d.count, 1);
    ASSERT_TRUE(b->GetDownloadedLeaderboardEntry(d.entries, 0, &e, nullptr, 0));
    listed = e.ugc;
  });
  ASSERT_TRUE(world_->Until([&] { return listed != 0; }));
  EXPECT_EQ(listed, ugc);

  CallResult<RemoteStorageDownloadUGCResult> got;
  // Starts at -1 because 0 would be a possible size, and the wait ends on 0 or more.
  int32_t size = -1;
  got.Set(b, b->UGCDownload(ugc, 0), [&](const RemoteStorageDownloadUGCResult& r, bool io) {
    EXPECT_FALSE(io);
    EXPECT_EQ(r.result, kResultOk);
    EXPECT_EQ(r.owner, a->GetSteamID());
    size = r.size;
  });
  ASSERT_TRUE(world_->Until([&] { return size >= 0; }));
  ASSERT_EQ(size, 92788);
  // Ten bytes larger than the content, because the second read below asks for ten more than the
  // content's whole size.
  std::vector<uint8_t> back(size_t(size) + 10);
  // The last argument of 0 keeps the content open, so a further read can follow.
  EXPECT_EQ(b->UGCRead(ugc, back.data(), 1000, 0, 0), 1000);
  // Asks for 92798 bytes from offset 1000 and gets the 91788 that remain: a read is cut at the end
  // of the content. The last argument of 2 closes the content after the read.
  EXPECT_EQ(b->UGCRead(ugc, back.data() + 1000, size + 10, 1000, 2), size - 1000);
  back.resize(size_t(size));
  EXPECT_EQ(back, replay);
  EXPECT_EQ(b->UGCRead(ugc, back.data(), size, 0, 2), 0) << "read and close forgets the content";

  CallResult<RemoteStorageFileShareResult> missing;
  int32_t result = 0;
  // Sharing a file that does not exist still gets an answer, with the reason in its result.
  missing.Set(a, a->FileShare("never_written.dat"), [&](const RemoteStorageFileShareResult& r, bool) { result = r.result; });
  ASSERT_TRUE(world_->Until([&] { return result != 0; }));
  EXPECT_EQ(result, kResultFileNotFound);
}

TEST_P(HubTest, PacketsWaitForAnAcceptedSession) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  int requests = 0;
  // Counts requests rather than packets: two packets are sent before bob accepts, and he must be
  // asked just once.
  Callback<P2PSessionRequest> onRequest(b, [&](const P2PSessionRequest& r) {
    EXPECT_EQ(r.remote, a->GetSteamID());
    ++requests;
  });
  ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), "one", 3, kSendReliable));
  ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), "two", 3, kSendReliable));
  ASSERT_TRUE(world_->Until([&] { return requests == 1; }));
  // Gives a second request the chance to appear before the count is checked again.
  world_->Pump(5);
  uint32_t size = 0;
  // The packets are held back, not reported, until bob accepts the session.
  EXPECT_FALSE(b->IsP2PPacketAvailable(&size));
  EXPECT_EQ(requests, 1);
  b->AcceptP2PSessionWithUser(a->GetSteamID());
  char buf[8] = {};
  UserId from = 0;
  // No pumping in between: the packets had already reached bob's client, and accepting releases
  // them at once, in the order sent.
  ASSERT_TRUE(b->IsP2PPacketAvailable(&size));
  EXPECT_EQ(size, 3u);
  ASSERT_TRUE(b->ReadP2PPacket(buf, sizeof(buf), &size, &from));
  EXPECT_EQ(std::string(buf, size), "one");
  EXPECT_EQ(from, a->GetSteamID());
  ASSERT_TRUE(b->ReadP2PPacket(buf, sizeof(buf), &size, &from));
  EXPECT_EQ(std::string(buf, size), "two");
  // A packet to a user who is not signed in reports a connect failure.
  std::vector<UserId> failed;
  Callback<P2PSessionConnectFail> onFail(a, [&](const P2PSessionConnectFail& f) { failed.push_back(f.remote); });
  // Computes the id of a profile that never connected in this test, so it is well formed but
  // nobody answers to it.
  UserId nobody = UserIdForProfile("nobody");
  // Sending succeeds because the failure is not known yet; it comes back later as an event naming
  // the remote user.
  ASSERT_TRUE(a->SendP2PPacket(nobody, "x", 1, kSendReliable));
  ASSERT_TRUE(world_->Until([&] { return failed.size() == 1; }));
  EXPECT_EQ(failed[0], nobody);
}

TEST_P(HubTest, StatsAndAchievementsAreStoredOnTheHub) {
  Client* a = Connect("alice");
  std::vector<int32_t> stored;
  std::vector<std::string> achieved;
  Callback<UserStatsStored> onStats(a, [&](const UserStatsStored& s) {
    EXPECT_EQ(s.gameId, kAppId);
    stored.push_back(s.result);
  });
  // Collected over both stores, so a repeated report would show up as a second entry.
  Callback<UserAchievementStored> onAch(a, [&](const UserAchievementStored& s) { achieved.push_back(s.name); });
  ASSERT_TRUE(a->SetStat("NUM_PLAY_MATCH", 3));
  ASSERT_TRUE(a->SetAchievement("ID_01_FIRST_WIN"));
  ASSERT_TRUE(a->StoreStats());
  ASSERT_TRUE(world_->Until([&] { return stored.size() == 1; }));
  ASSERT_TRUE(a->SetStat("NUM_PLAY_MATCH", 4));
  // The achievement was stored the first time, so this second store reports its result but no
  // achievement.
  ASSERT_TRUE(a->StoreStats());
  ASSERT_TRUE(world_->Until([&] { return stored.size() == 2; }));
  EXPECT_EQ(stored, (std::vector<int32_t>{kResultOk, kResultOk}));
  EXPECT_EQ(achieved, std::vector<std::string>{"ID_01_FIRST_WIN"}) << "reported once, when new";
  // A name with a space in it is refused on the spot.
  EXPECT_FALSE(a->SetStat("bad name", 1));
}

TEST_P(HubTest, ALostConnectionAnswersPendingCallsAndReconnects) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  LobbyId lobby = Create(a, kLobbyPublic, 4);
  ASSERT_EQ(Join(b, lobby), kEnterSuccess);
  std::vector<uint32_t> bitsA;
  // Alice hears of her own disconnection as a member update about herself, which is how a game
  // learns that it is out of the lobby.
  Callback<LobbyChatUpdate> onA(a, [&](const LobbyChatUpdate& u) {
    EXPECT_EQ(u.changed, a->GetSteamID());
    bitsA.push_back(u.stateChange);
  });
  CallResult<LeaderboardFindResult> find;
  bool io = false, answered = false;
  find.Set(a, a->FindOrCreateLeaderboard("Replay_1", kSortDescending, kDisplayNumeric),
           [&](const LeaderboardFindResult&, bool failure) {
             io = failure;
             answered = true;
           });
  // Dropped straight after the request, without pumping, so in the in-process hub the answer
  // cannot have come yet.
  a->DropConnection();
  ASSERT_TRUE(world_->Until([&] { return answered; }));
  // Over a real socket the hub may answer before the drop closes it, and an answer that
  // arrived is delivered; in the in-process hub the call is still pending at the drop.
  if (std::string(GetParam()) == "inprocess") { EXPECT_TRUE(io); }
  EXPECT_EQ(bitsA, std::vector<uint32_t>{kMemberDisconnected});
  // The client forgets the lobby on a drop, while bob learns of it only from the hub and has to be
  // waited for.
  EXPECT_EQ(a->GetNumLobbyMembers(lobby), 0);
  ASSERT_TRUE(world_->Until([&] { return b->GetNumLobbyMembers(lobby) == 1; }));
  // Nothing here asks for a new connection: the client reconnects by itself as the world runs. It
  // does not return to its lobbies, so the join below is a new one.
  ASSERT_TRUE(world_->Until([&] { return a->IsConnected(); }));
  EXPECT_EQ(Join(a, lobby), kEnterSuccess);
}

// A write reports success only once the hub has stored it; a write lost with the connection
// reports failure, and so does a later share of that file until it is written again.
TEST_P(HubTest, AFileWriteSucceedsOnlyOnceStored) {
  Client* a = Connect("writer");
  CallResult<RemoteStorageFileWriteAsyncComplete> write;
  int32_t result = 0;
  bool io = false;
  // Writes the same file each time and binds the answer again. The length is fixed at 4, so the
  // texts passed in must have four characters.
  auto Write = [&](const char* text) {
    // Cleared first, or the next wait would end at once on the previous result.
    result = 0;
    write.Set(a, a->FileWriteAsync("save.dat", text, 4), [&](const RemoteStorageFileWriteAsyncComplete& r, bool f) {
      result = r.result;
      io = f;
    });
  };
  Write("good");
  ASSERT_TRUE(world_->Until([&] { return result != 0; }));
  EXPECT_EQ(result, kResultOk);
  EXPECT_FALSE(io);
  if (std::string(GetParam()) != "inprocess") return;  // a socket may deliver before the drop
  Write("lost");
  a->DropConnection();
  ASSERT_TRUE(world_->Until([&] { return result != 0; }));
  // The handler of a lost write gets both the failure flag and a result that names the cause.
  EXPECT_EQ(result, kResultNoConnection);
  EXPECT_TRUE(io);
  ASSERT_TRUE(world_->Until([&] { return a->IsConnected(); }));
  CallResult<RemoteStorageFileShareResult> shared;
  int32_t shareResult = 0;
  // The hub still has the first text, so sharing now would publish something other than the
  // player's last save. The share must therefore fail until the file is written again.
  shared.Set(a, a->FileShare("save.dat"), [&](const RemoteStorageFileShareResult& r, bool) { shareResult = r.result; });
  ASSERT_TRUE(world_->Until([&] { return shareResult != 0; }));
  EXPECT_NE(shareResult, kResultOk) << "the hub holds an older copy than the one the player saved";
}

TEST_P(HubTest, ASecondSessionOfOneUserIsRefused) {
  Client* a = Connect("alice");
  // Added directly and not through Connect, which would wait for a connection that must not come.
  // The same profile gives the same user.
  Client* twin = world_->Add("alice");
  world_->Pump(50);
  EXPECT_FALSE(twin->IsConnected());
  // The refusal must not cost the first session its connection.
  EXPECT_TRUE(a->IsConnected());
}

TEST_P(HubTest, InvitationsReachTheInvitedUser) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  LobbyId lobby = Create(a, kLobbyPrivate, 2);
  std::vector<std::pair<LobbyId, UserId>> got;
  Callback<GameLobbyJoinRequested> onInvite(b, [&](const GameLobbyJoinRequested& r) { got.push_back({r.lobby, r.friendId}); });
  ASSERT_TRUE(a->InviteUserToLobby(lobby, b->GetSteamID()));
  ASSERT_TRUE(world_->Until([&] { return got.size() == 1; }));
  // The invitation names the lobby and the inviter, so the invited client can join straight from
  // it.
  EXPECT_EQ(got[0], std::make_pair(lobby, a->GetSteamID()));
  // The inviter's name is known to bob through the invitation. Nothing similar went the other way,
  // so alice gets an empty name for bob.
  EXPECT_EQ(b->GetFriendPersonaName(a->GetSteamID()), a->GetPersonaName()) << "the invitee can name the inviter";
  EXPECT_NE(a->GetPersonaName(), b->GetPersonaName());
  EXPECT_EQ(a->GetFriendPersonaName(b->GetSteamID()), "") << "a user that never invited is not known";
  EXPECT_EQ(Join(b, lobby), kEnterSuccess) << "a private lobby is joined by its id";
}

// The owner's kick reaches the kicked member, who forgets the lobby; a private room is joined by
// its number only with the invitation and the room's rule.
TEST_P(HubTest, AKickedMemberForgetsTheLobbyAndNumbersNeedTheRule) {
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  LobbyId lobby = Create(a, kLobbyPrivate, 4, {{"rule", "1"}});
  // Bob tries to join with the low 32 bits of the lobby id and a rule. As in Join, 0 means that no
  // answer has come.
  auto joinNumber = [&](const char* rule) {
    CallResult<LobbyEnter> r;
    uint32_t response = 0;
    // Starts at 1, which is neither of the expected outcomes, so the check below proves that the
    // handler wrote it.
    LobbyId entered = 1;
    r.Set(b, b->JoinLobbyByNumber(uint32_t(lobby), "rule", rule), [&](const LobbyEnter& m, bool io) {
      response = io ? 0 : m.response;
      entered = m.lobby;
    });
    EXPECT_TRUE(world_->Until([&] { return response != 0; }));
    // A refusal must not reveal the lobby: its answer carries 0 instead of the id.
    EXPECT_EQ(entered, response == kEnterSuccess ? lobby : 0);
    return response;
  };
  // The response is the one for a lobby that does not exist, so someone trying numbers cannot tell
  // that the room is there.
  EXPECT_EQ(joinNumber("1"), kEnterDoesntExist) << "not invited";
  ASSERT_TRUE(a->InviteUserToLobby(lobby, b->GetSteamID()));
  // The invitation must be at the hub before bob's next attempt, which comes over his own
  // connection.
  Sync(a);
  EXPECT_EQ(joinNumber("0"), kEnterDoesntExist) << "the other rule";
  ASSERT_EQ(joinNumber("1"), kEnterSuccess);
  // Joining by number does not go through Join, so the news of the join has to be settled here
  // before bob starts listening.
  Settle(lobby, b);
  std::vector<std::pair<UserId, uint32_t>> seenByB;
  Callback<LobbyChatUpdate> onB(b, [&](const LobbyChatUpdate& u) { seenByB.push_back({u.changed, u.stateChange}); });
  EXPECT_TRUE(b->KickLobbyMember(lobby, a->GetSteamID()));  // sent, and refused by the hub
  // Lets the hub deal with bob's attempt first. If it had worked, alice would be gone and the
  // checks below would fail.
  Sync(b);
  ASSERT_TRUE(a->KickLobbyMember(lobby, b->GetSteamID()));
  ASSERT_TRUE(world_->Until([&] { return !seenByB.empty() && a->GetNumLobbyMembers(lobby) == 1; }));
  // Bob sees one update, about himself, and its state tells a kick from leaving or losing the
  // connection.
  EXPECT_EQ(seenByB, (std::vector<std::pair<UserId, uint32_t>>{{b->GetSteamID(), kMemberKicked}}));
  EXPECT_EQ(b->GetNumLobbyMembers(lobby), 0) << "forgotten";
  EXPECT_EQ(a->GetLobbyOwner(lobby), a->GetSteamID());
  // The kick also bars him from coming back, although he was invited earlier and has the lobby's
  // id.
  EXPECT_EQ(Join(b, lobby), kEnterNotAllowed);
}

// Reliable packets arrive whole and in order while unreliable ones are lost, doubled and
// reordered by the seeded faults.
TEST_P(HubTest, ReliablePacketsKeepTheirOrderUnderFaults) {
  // SetUp has already built a world without faults. It is taken down first so that two backends do
  // not use the same directory at once.
  world_.reset();
  Start(Faults{20, 20, 2, 6});
  Client* a = Connect("alice");
  Client* b = Connect("bob");
  // Accepted ahead of the first packet, so no session request has to be handled and the packets
  // can be read as they arrive.
  b->AcceptP2PSessionWithUser(a->GetSteamID());
  constexpr uint32_t kCount = 1500;
  // Each round sends the number i twice, once per delivery kind. The first four bytes hold i and
  // the fifth marks the kind, so the receiver can sort them apart.
  for (uint32_t i = 0; i < kCount; ++i) {
    uint8_t msg[8];
    std::memcpy(msg, &i, 4);
    msg[4] = 'R';
    ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), msg, 5, kSendReliable));
    msg[4] = 'U';
    ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), msg, 5, kSendUnreliable));
    // Lets the world run now and then during the sending, so the packets are spread over several
    // rounds instead of leaving in one burst.
    if (i % 100 == 0) world_->Pump(1);
  }
  std::vector<uint32_t> reliable, unreliable;
  // Empties bob's queue and files each number under its kind in order of arrival; that order is
  // what the checks below look at.
  auto drain = [&] {
    uint8_t buf[16];
    uint32_t size = 0;
    UserId from = 0;
    while (b->ReadP2PPacket(buf, sizeof(buf), &size, &from)) {
      uint32_t i;
      std::memcpy(&i, buf, 4);
      (buf[4] == 'R' ? reliable : unreliable).push_back(i);
    }
  };
  // The draining happens inside the condition, so packets are taken out while the world runs.
  ASSERT_TRUE(world_->Until([&] {
    drain();
    return reliable.size() == kCount;
  }));
  // The wait ends with the last reliable packet, and unreliable ones may still be on their way.
  world_->Pump(20);
  drain();
  for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(reliable[i], i);
  // A copy is sorted, because the last check needs the original order of arrival.
  std::vector<uint32_t> sorted = unreliable;
  std::sort(sorted.begin(), sorted.end());
  // Counts the different numbers that arrived. Arrivals 0, 2, 2, 1 sort to 0, 1, 2, 2 and give 3
  // against a size of 4: one was doubled, and numbers missing from the full range were lost.
  size_t distinct = size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
  EXPECT_LT(distinct, size_t(kCount)) << "some unreliable packets were lost";
  EXPECT_GT(unreliable.size(), distinct) << "some were doubled";
  // Equal neighbours still count as sorted, so doubled packets alone do not satisfy this check; a
  // smaller number has to follow a larger one.
  EXPECT_FALSE(std::is_sorted(unreliable.begin(), unreliable.end())) << "some were reordered";
}

// The names are compared as text in Start and in the tests that treat one backend differently, so
// they must match there. They also become the suffix of the test names, where gtest allows
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, HubTest, ::testing::Values("inprocess", "service"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
}  // namespace gumo::store::test

namespace gumo::store::test {
namespace invite_dialog_test {

// The identity is derived from a text that includes the profile, so each name gets its own
// identity and gets the same one on every run.
ClientConfig InviteConfig(const std::string& profile) {
  ClientConfig c;
  c.profile = c.persona = profile;
  c.country = "JP";
  c.identity = IdentityFromText("gumo invite dialog test " + profile);
  return c;
}

// The invite dialog's stand-in: with a picks file it stays open until the file names users,
// invites each pick that is not in the lobby yet (members and the player's own id are passed over,
// and so is a word that is no user id) and closes; until then nobody is invited.
TEST(InviteDialog, InvitesThePicksOnceTheyArriveAndCloses) {
  // Declared before the clients and so destroyed after them. This test drives the hub directly,
  // without the fixture's world.
  InProcessHub hub;
  // A writable array, because mkstemp puts the chosen name in place of the X characters.
  char tmpl[] = "/tmp/gumo_invite_picks_XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  // The file exists but is empty, so the dialog opens with no picks to act on.
  close(fd);
  const std::string picks = tmpl;
  ClientConfig ca = InviteConfig("alice");
  // Only alice's client gets a picks file, since she is the one who opens the dialog.
  ca.invitePicks = picks;
  std::unique_ptr<Client> a = hub.NewClient(ca);
  std::unique_ptr<Client> b = hub.NewClient(InviteConfig("bob"));
  std::unique_ptr<Client> c = hub.NewClient(InviteConfig("carol"));
  // One frame advances the hub by a step and then runs the callbacks of all three clients, as a
  // game loop would.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      hub.Advance(1);
      for (Client* x : {a.get(), b.get(), c.get()}) x->RunCallbacks();
    }
  };
  frames(50);
  ASSERT_TRUE(a->IsConnected() && b->IsConnected() && c->IsConnected());
  LobbyId lobby = 0;
  CallResult<LobbyCreated> made;
  // A failed call leaves 0, which the assertion after the frames catches.
  made.Set(a.get(), a->CreateLobby(kLobbyPrivate, 4), [&](const LobbyCreated& m, bool io) { lobby = io ? 0 : m.lobby; });
  frames(20);
  ASSERT_NE(lobby, 0u);
  // Bob joins on an invitation of his own first: the dialog passes over a member.
  ASSERT_TRUE(a->InviteUserToLobby(lobby, b->GetSteamID()));
  frames(20);
  CallResult<LobbyEnter> joined;
  uint32_t response = 0;
  joined.Set(b.get(), b->JoinLobby(lobby), [&](const LobbyEnter& m, bool io) { response = io ? 0 : m.response; });
  frames(30);
  ASSERT_EQ(response, uint32_t(kEnterSuccess));
  ASSERT_EQ(a->GetNumLobbyMembers(lobby), 2);

  std::vector<int> overlay;
  // Records 1 when the dialog opens and 0 when it closes.
  Callback<GameOverlayActivated> onOverlay(a.get(), [&](const GameOverlayActivated& o) { overlay.push_back(o.active); });
  std::vector<std::pair<LobbyId, UserId>> bobInvited, carolInvited;
  // Bound after bob's first invitation has been delivered, so whatever lands in this list comes
  // from the dialog.
  Callback<GameLobbyJoinRequested> onBob(b.get(), [&](const GameLobbyJoinRequested& r) { bobInvited.push_back({r.lobby, r.friendId}); });
  Callback<GameLobbyJoinRequested> onCarol(c.get(), [&](const GameLobbyJoinRequested& r) { carolInvited.push_back({r.lobby, r.friendId}); });
  // The picks file is still empty here, so the dialog should open, stay open and invite nobody.
  a->ActivateGameOverlayInviteDialog(lobby);
  frames(30);
  EXPECT_EQ(overlay, std::vector<int>{1}) << "the dialog waits for the player's picks";
  EXPECT_TRUE(carolInvited.empty());
  {
    // The block ends the stream's life, which writes the text out before the next frames look at
    // the file.
    std::ofstream out(picks);
    // Four words, split by spaces and a line break: one that is no id, alice herself, bob who is a
    // member, and carol. Only carol is left to invite.
    out << "not-an-id " << a->GetSteamID() << "\n" << b->GetSteamID() << " " << c->GetSteamID() << "\n";
  }
  frames(30);
  EXPECT_EQ(overlay, (std::vector<int>{1, 0}));
  ASSERT_EQ(carolInvited.size(), 1u);
  EXPECT_EQ(carolInvited[0], std::make_pair(lobby, a->GetSteamID()));
  EXPECT_TRUE(bobInvited.empty()) << "a member is not invited again";
  // Closed: the file is not read again until the dialog opens anew.
  frames(30);
  // The file still names carol, so a second reading would have invited her again.
  EXPECT_EQ(carolInvited.size(), 1u);
  std::remove(picks.c_str());
}

}  // namespace invite_dialog_test
}  // namespace gumo::store::test
