// The room road with real programs: one player makes a room with chosen rules, another finds it in
// the room list with the same rule summary and joins it from the list, a third joins it by its
// number; all reach the room waiting room. A room for three made by a headless member starts on its
// word with two game instances in it. A private room admits only whom its owner invites: a player
// refused by number gets in once invited, the owner looks at a member's profile and removes that
// player (the kick list opens past her own place), who is back in the room list with the notice,
// and the owner's ways out of the waiting room and back from room making ask first. A room of two
// plays a match; its owner leaves from the end menu, and the room passes to the member who plays
// again, who is told on the end menu and in the room. Game instances run headless against one real
// store hub; their logs are read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "tests/online_road/game_instances.h"
#include "tests/online_road/hub_client.h"

namespace gumo::test {
namespace room_road_test {

constexpr int kRunSeconds = 600;

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("gumo_rooms_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// After the top menu: the club panel, the rule type's first-visit explanation, the classic rule,
// and then the room list.
// The steps after it count from the list's arrival.
std::vector<KeyStep> RoadToRoomList() {
    std::vector<KeyStep> k = RoadToTopMenu();
    for (KeyStep s : std::vector<KeyStep>{{180, "Right"}, {220, "Return"}, {400, "Return"}, {480, "Return"}}) k.push_back(s);
    k.push_back(WaitFor("online: room list"));
    return k;
}

TEST(RoomRoad, MadeRoomIsFoundAndJoinedByListAndByNumber) {
    const fs::path dir = FreshDir("road");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // Alice: the room list, L refreshes it and R makes a room while the refresh waits to search;
    // the option popup: down, right (signal 2+), down to OK, decide; the first play rule (sets to
    // win) one step right (2), up to the header, up to OK.
    std::vector<KeyStep> ak = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{140, "L"}, {150, "R"},    {300, "Down"}, {320, "Right"}, {340, "Down"},
                                          {360, "Return"}, {400, "Down"}, {420, "Right"}, {440, "Up"},
                                          {460, "Up"},     {480, "Return"}})
        ak.push_back(s);
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", ak, 9000);
    ASSERT_TRUE(alice.process().Started());
    // Bob and Carol start once Alice's room exists. Bob: down into the list, decide joins the first
    // room. Carol: the room number entry from the list (N), the number typed, Enter. The room's
    // number is the account part of its lobby id, which the hub draws at random.
    ASSERT_TRUE(alice.process().WaitForErr("online: in room ", kRunSeconds)) << alice.Log();
    const std::string owner = alice.LineAfter("online: in room ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    const uint64_t number = std::stoull(lobby) & 0xFFFFFFFFull;
    std::vector<KeyStep> bk = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{200, "Down"}, {260, "Return"}}) bk.push_back(s);
    std::vector<KeyStep> ck = RoadToRoomList();
    ck.push_back({150, "N"});
    const std::string digits = std::to_string(number);
    // The digit row's key codes (a key name that starts with a digit reads as a key code).
    static const char* kDigitKeys[10] = {"0x0B", "0x02", "0x03", "0x04", "0x05", "0x06", "0x07", "0x08", "0x09", "0x0A"};
    int frame = 300;
    for (char d : digits) {
        ck.push_back({frame, kDigitKeys[d - '0']});
        frame += 12;
    }
    ck.push_back({frame + 20, "Return"});
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", bk, 4000);
    GameInstance carol(dir, "carol", hub.Address(), "3103", "Carol", ck, 4000);
    ASSERT_TRUE(bob.process().Started() && carol.process().Started());

    EXPECT_EQ(owner, lobby + " as owner") << alice.Log();
    // The list was left before the refresh searched again.
    const std::string alog = alice.Log();
    EXPECT_EQ(alog.find("online: room list ("), alog.rfind("online: room list (")) << alog;
    EXPECT_NE(number, 0u);
    const std::string made = alice.LineAfter("online: making a room ");
    EXPECT_EQ(made.substr(0, made.find('[')), "(rule type 0, 4 players, tag 1, private 0, latency 2) ");
    const std::string rules = made.substr(made.find('['));
    EXPECT_EQ(rules.substr(0, 14), "[Sets to win 2");

    ASSERT_TRUE(bob.process().WaitForErr("online: in room ", kRunSeconds)) << bob.Log();
    ASSERT_TRUE(carol.process().WaitForErr("online: in room ", kRunSeconds)) << carol.Log();
    // The waiting room opens some frames after the join. Bob and Carol join at about the same time:
    // the places 1 and 2 go to them in the order the hub took their joins; the owner sees both
    // arrive.
    std::set<std::string> places;
    for (GameInstance* g : {&bob, &carol}) {
        ASSERT_TRUE(g->process().WaitForErr("online: room waiting room for lobby ", kRunSeconds)) << g->Log();
        places.insert(g->LineAfter("online: room waiting room for lobby "));
    }
    EXPECT_EQ(places, (std::set<std::string>{lobby + " (4 places) as member 1", lobby + " (4 places) as member 2"}));
    EXPECT_TRUE(alice.process().WaitForErr("online: room member 2 arrived", 60)) << alice.Log();
    EXPECT_NE(alice.Log().find("online: room member 1 arrived"), std::string::npos) << alice.Log();
    // The list showed Alice's room with its tag, people and the rules she chose.
    EXPECT_EQ(bob.LineAfter("online: room 0 \"Alice\" 1/4 Beginners "), rules) << bob.Log();
    EXPECT_EQ(carol.LineAfter("online: in room "), lobby + " as guest") << carol.Log();
    EXPECT_EQ(carol.LineAfter("online: joining room number "), digits) << carol.Log();
    for (GameInstance* g : {&alice, &bob, &carol})
        EXPECT_TRUE(g->process().WaitForErr("online: on to the room waiting room", 60)) << g->Log();
    for (GameInstance* g : {&alice, &bob, &carol}) g->process().Kill();
    for (GameInstance* g : {&alice, &bob, &carol}) EXPECT_EQ(g->Log().find("[error]"), std::string::npos) << g->Log();
}

// A room for three: Dee, a headless member, makes it and owns it; Alice and Bob, game instances,
// join it by its number. Nothing starts until Dee gives the word; then the three go to the match
// together.
TEST(RoomRoad, ARoomForThreeStartsOnTheOwnersWord) {
    const fs::path dir = FreshDir("three");
    fs::create_directories(dir / "dee");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    auto dee = HubClient::ConnectTcp(hub.Address(), "3109", "Dee", (dir / "dee").string() + "/");
    ASSERT_TRUE(dee->RunUntil([&] { return dee->state() == HubClient::State::kIdle; }, 60)) << dee->EventText();
    ASSERT_TRUE(dee->MakeRoom(3));
    ASSERT_TRUE(dee->RunUntil([&] { return dee->state() == HubClient::State::kWaiting; }, 60)) << dee->EventText();
    // The room number entry from the list (N), the number typed, Enter.
    std::vector<KeyStep> keys = RoadToRoomList();
    keys.push_back({150, "N"});
    static const char* kDigitKeys[10] = {"0x0B", "0x02", "0x03", "0x04", "0x05", "0x06", "0x07", "0x08", "0x09", "0x0A"};
    int frame = 300;
    for (char d : std::to_string(dee->roomNumber())) {
        keys.push_back({frame, kDigitKeys[d - '0']});
        frame += 12;
    }
    keys.push_back({frame + 20, "Return"});
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", keys, 9000);
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", keys, 9000);
    ASSERT_TRUE(alice.process().Started() && bob.process().Started());
    // Dee answers the room's messages only while it runs frames: the logs are read between them.
    int frames = 0;
    auto bothLog = [&](const std::string& text) {
        if (++frames % 30 != 0) return false;
        return alice.Log().find(text) != std::string::npos && bob.Log().find(text) != std::string::npos;
    };
    ASSERT_TRUE(dee->RunUntil([&] { return dee->memberCount() == 3 && bothLog("online: room waiting room for lobby"); },
                              kRunSeconds))
        << dee->EventText() << alice.Log() << bob.Log();
    dee->RunFor(3);  // the waiting rooms settle; no start without the owner
    for (GameInstance* g : {&alice, &bob}) EXPECT_EQ(g->Log().find("online: room match set up"), std::string::npos);
    ASSERT_TRUE(dee->Start());
    ASSERT_TRUE(dee->RunUntil([&] { return bothLog("online: room match set up"); }, 120))
        << dee->EventText() << alice.Log() << bob.Log();
    EXPECT_EQ(dee->state(), HubClient::State::kMatch) << dee->EventText();
    std::set<std::string> places;
    for (GameInstance* g : {&alice, &bob}) {
        const std::string setUp = g->LineAfter("online: room match set up ");
        EXPECT_EQ(setUp.substr(0, setUp.find(" member ")), "(classic rule, 3 members,") << g->Log();
        places.insert(setUp.substr(setUp.find(" member ")));
    }
    EXPECT_EQ(places.size(), 2u) << "both instances took one place";
    for (GameInstance* g : {&alice, &bob}) g->process().Kill();
    for (GameInstance* g : {&alice, &bob}) EXPECT_EQ(g->Log().find("[error]"), std::string::npos) << g->Log();
}

// The typed number's keys: a room number entry from the list (N), the digits, Enter.
void TypeRoomNumber(std::vector<KeyStep>* keys, uint64_t number) {
    static const char* kDigitKeys[10] = {"0x0B", "0x02", "0x03", "0x04", "0x05", "0x06", "0x07", "0x08", "0x09", "0x0A"};
    keys->push_back({150, "N"});
    int frame = 300;
    for (char d : std::to_string(number)) {
        keys->push_back({frame, kDigitKeys[d - '0']});
        frame += 12;
    }
    keys->push_back({frame + 20, "Return"});
}

// The user id the hub gave an instance ("" until it signed in).
std::string UserIdOf(const GameInstance& g) {
    const std::string line = g.LineAfter("store: signed in to the hub ");
    const size_t at = line.find(" as user ");
    return at == std::string::npos ? "" : line.substr(at + 9);
}

void WritePicks(const fs::path& file, const std::string& ids) {
    std::ofstream out(file, std::ios::trunc);
    out << ids;
}

// An invited player is asked first (the question opens on "no"): right to "yes", decide.
std::vector<KeyStep> AcceptTheInvitation(std::vector<KeyStep> k) {
    for (KeyStep s : std::vector<KeyStep>{WaitFor("invitation question: waiting for an answer"), {20, "Right"}, {40, "Return"}})
        k.push_back(s);
    return k;
}

// Alice makes a room and invites Bob, who is asked and declines: he stays in the room list and
// Alice's room goes on without him. Invited again, Bob accepts and joins the room.
TEST(RoomRoad, AnInvitationIsAskedAboutDeclinedAndThenAccepted) {
    const fs::path dir = FreshDir("asked");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    const fs::path picks = dir / "alice_picks.txt";
    WritePicks(picks, "");
    // Alice: R makes a room; the option popup: down twice to OK, decide; up from the header to OK,
    // decide. In the waiting room: F (the invite dialog), and F again ten seconds after it invited.
    std::vector<KeyStep> ak = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{150, "R"}, WaitFor("online: room making asks the room options"),
                                          {50, "Down"}, {70, "Down"}, {90, "Return"},
                                          WaitFor("online: room options chosen"), {40, "Up"}, {70, "Return"},
                                          WaitFor("online: room waiting room ready"), {20, "F"},
                                          WaitFor("store: invite dialog invites user"), {600, "F"}})
        ak.push_back(s);
    // Bob: asked, he answers at once (the question opens on "no"); asked again, he accepts.
    std::vector<KeyStep> bk = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{WaitFor("invitation question: waiting for an answer"), {30, "Return"},
                                          WaitFor("invitation: lobby ")})
        bk.push_back(s);
    bk = AcceptTheInvitation(bk);
    const std::map<std::string, std::string> small = {{"GUMO_HEADLESS_FRAME", "160x90"}};
    std::map<std::string, std::string> aliceEnv = small;
    aliceEnv["GUMO_STORE_INVITE_PICKS"] = picks.string();
    GameInstance alice(dir, "alice", hub.Address(), "3201", "Alice", ak, 20000, aliceEnv);
    GameInstance bob(dir, "bob", hub.Address(), "3202", "Bob", bk, 20000, small);
    ASSERT_TRUE(alice.process().Started() && bob.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: room waiting room ready", kRunSeconds)) << alice.Log();
    const std::string owner = alice.LineAfter("online: in room ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    ASSERT_TRUE(bob.process().WaitForErr("online: room list", kRunSeconds)) << bob.Log();
    const std::string bobId = UserIdOf(bob), aliceId = UserIdOf(alice);
    ASSERT_FALSE(bobId.empty() || aliceId.empty()) << bob.Log() << alice.Log();
    WritePicks(picks, bobId + "\n");
    ASSERT_TRUE(alice.process().WaitForErr("store: invite dialog invites user " + bobId, kRunSeconds)) << alice.Log();
    WritePicks(picks, "");
    ASSERT_TRUE(bob.process().WaitForErr("invitation: lobby " + lobby + " declined", kRunSeconds)) << bob.Log();
    // Declined: no follower, Bob's screen stays the room list, Alice's room has no new member. Her
    // invite dialog, opened again, invites Bob once the picks name him.
    EXPECT_EQ(bob.Log().find("online: room waiting room for lobby"), std::string::npos) << bob.Log();
    EXPECT_EQ(alice.Log().find("online: room member 1 arrived"), std::string::npos) << alice.Log();
    WritePicks(picks, bobId + "\n");
    ASSERT_TRUE(bob.process().WaitForErr("online: room waiting room for lobby", kRunSeconds)) << bob.Log();
    ASSERT_TRUE(alice.process().WaitForErr("online: room member 1 arrived", kRunSeconds)) << alice.Log();

    const std::string bobLog = bob.Log();
    const std::string asked = "invitation: Alice (" + aliceId + ") invites to lobby " + lobby + "; asking the player";
    const size_t first = bobLog.find(asked);
    const size_t declined = bobLog.find("invitation: lobby " + lobby + " declined");
    const size_t second = bobLog.find(asked, declined == std::string::npos ? 0 : declined);
    const size_t accepted = bobLog.find("invitation: lobby " + lobby + " accepted");
    const size_t joined = bobLog.find("online: room waiting room for lobby " + lobby + " (4 places) as member 1");
    EXPECT_TRUE(first != std::string::npos && declined > first && declined != std::string::npos && second > declined &&
                second != std::string::npos && accepted > second && accepted != std::string::npos && joined > accepted &&
                joined != std::string::npos)
        << bobLog;
    for (GameInstance* g : {&alice, &bob}) g->process().Kill();
    for (GameInstance* g : {&alice, &bob}) EXPECT_EQ(g->Log().find("[error]"), std::string::npos) << g->Log();
}

// Alice makes a private room. Carol types its number and is refused; Alice's invite dialog (the
// hub's stand-in for the store's, whose picks the test writes) invites Bob, then Carol, and both
// follow the invitation into the room. Alice opens the profile list (Bob's profile), then the kick
// list and removes Carol, who sees the network error screen and is back in the room list. Alice
// leaves the waiting room and, on the room making screen, back asks first. Every step waits on
// the line of the screen it acts on; Bob starts with Alice (he only waits in the room list).
TEST(RoomRoad, PrivateRoomInvitationsProfileKickAndLeaveQuestion) {
    const fs::path dir = FreshDir("private");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    const fs::path picks = dir / "alice_picks.txt";
    WritePicks(picks, "");
    // Alice: R makes a room; the option popup: right (private), down twice to OK, decide; up from
    // the header to OK, decide. In the waiting room: F (the invite dialog, for Bob), and once Bob is
    // in F again (for Carol). Once Carol is in: P, down to Bob, decide (his profile), back; K (the
    // list opens on Bob, past Alice's own place), down to Carol, decide (removed), back; back asks
    // before leaving the waiting room: right to yes, decide. The room making screen comes again and
    // asks the room options first: decide twice (to OK, then editing), and back on the page header
    // asks before leaving.
    std::vector<KeyStep> ak = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{150, "R"}, WaitFor("online: room making asks the room options"),
                                          {30, "Right"}, {50, "Down"}, {70, "Down"}, {90, "Return"},
                                          WaitFor("online: room options chosen"), {40, "Up"}, {70, "Return"},
                                          WaitFor("online: room waiting room ready"), {20, "F"},
                                          WaitFor("online: room member 1 arrived"), {30, "F"},
                                          WaitFor("online: room member 2 arrived"), {30, "P"},
                                          WaitFor("online: room member list open (profiles)"), {40, "Down"},
                                          {60, "Return"}, WaitFor("store: overlay \"steamid "), {30, "Escape"},
                                          WaitFor("online: room member list closed"), {30, "K"},
                                          WaitFor("online: room member list open (kicks)"), {40, "Down"},
                                          {75, "Return"}, WaitFor("online: room member 2 left"),
                                          {30, "Escape"}, WaitFor("online: room member list closed"), {30, "Escape"},
                                          WaitFor("online: room waiting room asks the owner before leaving"),
                                          {40, "Right"}, {60, "Return"},
                                          WaitFor("online: room making asks the room options"), {30, "Return"},
                                          {50, "Return"}, WaitFor("online: room options chosen"), {40, "Escape"}})
        ak.push_back(s);
    // This road reads logs only: its instances draw the smallest frames.
    const std::map<std::string, std::string> small = {{"GUMO_HEADLESS_FRAME", "160x90"}};
    std::map<std::string, std::string> aliceEnv = small;
    aliceEnv["GUMO_STORE_INVITE_PICKS"] = picks.string();
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", ak, 20000, aliceEnv);
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", AcceptTheInvitation(RoadToRoomList()), 20000, small);
    ASSERT_TRUE(alice.process().Started() && bob.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in room ", kRunSeconds)) << alice.Log();
    const std::string owner = alice.LineAfter("online: in room ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    const uint64_t number = std::stoull(lobby) & 0xFFFFFFFFull;
    // Carol types the number, is refused, closes the notice, and later closes the network error
    // screen.
    std::vector<KeyStep> ck = RoadToRoomList();
    TypeRoomNumber(&ck, number);
    for (KeyStep s : std::vector<KeyStep>{WaitFor("not joined; notice"), {90, "Escape"}}) ck.push_back(s);
    ck = AcceptTheInvitation(ck);
    for (KeyStep s : std::vector<KeyStep>{WaitFor("online: network error screen"), {240, "Return"}}) ck.push_back(s);
    GameInstance carol(dir, "carol", hub.Address(), "3103", "Carol", ck, 20000, small);
    ASSERT_TRUE(carol.process().Started());

    ASSERT_TRUE(bob.process().WaitForErr("online: room list", kRunSeconds)) << bob.Log();
    const std::string bobId = UserIdOf(bob);
    ASSERT_FALSE(bobId.empty()) << bob.Log();
    WritePicks(picks, bobId + "\n");
    ASSERT_TRUE(alice.process().WaitForErr("store: invite dialog invites user " + bobId, kRunSeconds)) << alice.Log();
    WritePicks(picks, "");
    ASSERT_TRUE(bob.process().WaitForErr("online: room waiting room for lobby", kRunSeconds)) << bob.Log();
    // Carol: refused by number while uninvited, then invited.
    ASSERT_TRUE(carol.process().WaitForErr("not joined; notice", kRunSeconds)) << carol.Log();
    EXPECT_EQ(carol.Log().find("online: in room "), std::string::npos) << carol.Log();
    const std::string carolId = UserIdOf(carol);
    ASSERT_FALSE(carolId.empty()) << carol.Log();
    ASSERT_TRUE(carol.process().WaitForErr("online: room list (", 120)) << carol.Log();
    WritePicks(picks, carolId + "\n");
    ASSERT_TRUE(carol.process().WaitForErr("online: room waiting room for lobby", kRunSeconds)) << carol.Log();
    // The profile list, then Carol removed: she is back in the room list after the error screen.
    ASSERT_TRUE(carol.process().WaitForErr("online: the network error screen closes to scene 22", kRunSeconds))
        << carol.Log() << alice.Log();
    // The room list again: a line of it after the error screen's.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto listAgain = [&] {
        const std::string log = carol.Log();
        return log.find("online: room list (", log.find("online: the network error screen closes")) != std::string::npos;
    };
    while (!listAgain() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(alice.process().WaitForErr("online: room making asks before leaving", kRunSeconds)) << alice.Log();

    EXPECT_EQ(owner, lobby + " as owner") << alice.Log();
    const std::string made = alice.LineAfter("online: making a room ");
    EXPECT_EQ(made.substr(0, made.find('[')), "(rule type 0, 4 players, tag 1, private 1, latency 0) ") << alice.Log();
    EXPECT_EQ(carol.LineAfter("online: room number "), std::to_string(number) + " not joined; notice 14") << carol.Log();
    EXPECT_EQ(bob.LineAfter("online: room waiting room for lobby "), lobby + " (4 places) as member 1") << bob.Log();
    EXPECT_NE(alice.Log().find("store: invite dialog invites user " + carolId + " to lobby " + lobby), std::string::npos)
        << alice.Log();
    const std::string aliceLog = alice.Log();
    const size_t profiles = aliceLog.find("online: room member list open (profiles)");
    const size_t profile = aliceLog.find("store: overlay \"steamid " + bobId + "\" requested");
    const size_t kicks = aliceLog.find("online: room member list open (kicks)");
    const size_t kick = aliceLog.find("matching: the owner removes member 2 (user " + carolId + ")");
    EXPECT_TRUE(profiles != std::string::npos && profile > profiles && kicks > profile && kick > kicks &&
                kick != std::string::npos)
        << aliceLog;
    // Back on the room making screen came again after the waiting room was left.
    const size_t question = aliceLog.find("online: room waiting room asks the owner before leaving");
    const size_t yes = aliceLog.find("online: room waiting room leave question answered yes", question);
    const size_t left = aliceLog.find("online: leaving the room waiting room");
    const size_t asked = aliceLog.find("online: room making asks before leaving");
    EXPECT_TRUE(question != std::string::npos && yes != std::string::npos && left > yes) << aliceLog;
    EXPECT_TRUE(left != std::string::npos && asked > left && asked != std::string::npos) << aliceLog;
    // Carol's lines: in the room, removed, the error screen, the room list again.
    const std::string carolLog = carol.Log();
    const size_t in = carolLog.find("online: room waiting room for lobby " + lobby + " (4 places) as member 2");
    const size_t removed = carolLog.find("matching: removed from lobby " + lobby + " by its owner");
    const size_t screen = carolLog.find("online: network error screen, kind ");
    const size_t list = carolLog.find("online: room list (", screen == std::string::npos ? 0 : screen);
    EXPECT_TRUE(in != std::string::npos && removed > in && screen > removed && list != std::string::npos &&
                removed != std::string::npos && screen != std::string::npos)
        << carolLog;
    for (GameInstance* g : {&alice, &bob, &carol}) g->process().Kill();
    for (GameInstance* g : {&alice, &bob, &carol}) EXPECT_EQ(g->Log().find("[error]"), std::string::npos) << g->Log();
}

// The keys of a room road from the waiting room to the first end menu: a held decide on the ready
// button, held decides in character select now and then, and a loser's soft drops with V (a key the
// menus do not read) every four frames from the end of character select on.
void AddRoomToEndMenuKeys(std::vector<KeyStep>* k, bool loser) {
    k->push_back(WaitFor("online: room waiting room for lobby"));
    k->push_back(Held(120, "Return", 8));
    k->push_back(WaitFor("charaselect: every member is here"));
    for (int f = 60; f <= 600; f += 90) k->push_back(Held(f, "Return", 8));
    k->push_back(WaitFor("charaselect: every member leaves"));
    if (loser)
        for (int f = 6; f < 24000; f += 4) k->push_back({f, "V"});
    k->push_back(WaitFor("match: online end menu open (kind 39)"));
}

// The keys of a room match road from the waiting room on, every step waiting on the log: a held
// decide on ready (the cursor starts on it) some frames after the waiting room opened; in
// character select a held decide now and then (an instance faster than its peers reads its keys
// only on the frames that step the lock-step queue, so a press lasts several frames). A loser
// soft-drops with V (a key the menus do not read) every four frames from the end of character
// select on, through both matches. At the first end menu everybody plays again; at the second
// everybody goes down to "leave" (play again, back to the room, leave the lobby, leave) and
// decides.
void AddRoomMatchKeys(std::vector<KeyStep>* k, bool loser) {
    AddRoomToEndMenuKeys(k, loser);
    k->push_back(Held(90, "Return", 8));
    k->push_back(WaitFor("match: online round starts"));
    k->push_back(WaitFor("match: online end menu open (kind 39)"));
    int f = 90;
    for (int d = 0; d < 3; ++d, f += 40) k->push_back(Held(f, "Down", 6));
    k->push_back(Held(f + 40, "Return", 8));
}

std::map<std::string, std::string> RoomFps(int fps) { return {{"GUMO_MAX_FPS", std::to_string(fps)}}; }

// Waits until text shows in the log after the first occurrence of after (false on time-out).
bool WaitForAfter(GameInstance& g, const std::string& after, const std::string& text, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const std::string log = g.Log();
        const size_t at = log.find(after);
        if (at != std::string::npos && log.find(text, at) != std::string::npos) return true;
        if (g.process().Poll()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The winners of the online rounds, in order.
std::vector<std::string> RoomRoundWinners(const std::string& log) {
    std::vector<std::string> out;
    const std::string key = "match: online round over, winner team ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        out.push_back(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
    return out;
}

// A room for three at unequal frame rates, members ready before everybody is in: Alice (45 frames
// a second) makes a room for three and readies; Bob (10) joins it by number and readies; Carol
// (30) joins once Bob is ready, and her ready starts the room. They play a match to its result
// (Alice and Carol soft-drop), all play again, and after the rematch's result all three leave
// from the end menu for the network top menu. The three logs show the same round winners, no
// error and no error screen.
void PlayRoomOfThreeRoad(const std::string& name) {
    const fs::path dir = FreshDir(name);
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    constexpr int kFrames = 60000;
    // Alice: R makes a room; the option popup: decide twice (to OK, then editing); right from the
    // header to the people page, down twice to three people, decide; up thrice (to the header,
    // then round to OK), decide.
    std::vector<KeyStep> ak = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{150, "R"}, {300, "Return"}, {340, "Return"}, {420, "Right"}, {460, "Down"},
                                          {490, "Down"}, {520, "Return"}, {560, "Up"}, {590, "Up"}, {620, "Up"},
                                          {660, "Return"}})
        ak.push_back(s);
    AddRoomMatchKeys(&ak, true);
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", ak, kFrames, RoomFps(45));
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in room ", kRunSeconds)) << alice.Log();
    const std::string owner = alice.LineAfter("online: in room ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    const uint64_t number = std::stoull(lobby) & 0xFFFFFFFFull;
    std::vector<KeyStep> bk = RoadToRoomList();
    TypeRoomNumber(&bk, number);
    std::vector<KeyStep> ck = bk;
    AddRoomMatchKeys(&bk, false);
    AddRoomMatchKeys(&ck, true);
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", bk, kFrames, RoomFps(10));
    ASSERT_TRUE(bob.process().Started());
    ASSERT_TRUE(bob.process().WaitForErr("online: room ready on", kRunSeconds)) << bob.Log();
    GameInstance carol(dir, "carol", hub.Address(), "3103", "Carol", ck, kFrames, RoomFps(30));
    ASSERT_TRUE(carol.process().Started());
    ASSERT_TRUE(carol.process().WaitForErr("online: room waiting room for lobby", kRunSeconds)) << carol.Log();
    EXPECT_EQ(carol.LineAfter("online: room waiting room for lobby "), lobby + " (3 places) as member 2") << carol.Log();
    for (GameInstance* g : {&alice, &bob, &carol}) {
        ASSERT_TRUE(g->process().WaitForErr("online: room match set up (", kRunSeconds)) << g->Log();
        EXPECT_NE(g->LineAfter("online: room match set up (").find(" rule, 3 members, member "), std::string::npos)
            << g->Log();
    }
    // Everybody leaves after the rematch, for the network top menu.
    for (GameInstance* g : {&alice, &bob, &carol}) {
        ASSERT_TRUE(WaitForAfter(*g, "match: online end menu item 1 chosen", "match: online end menu item 7 chosen",
                                 4 * kRunSeconds))
            << g->Log();
        EXPECT_TRUE(WaitForAfter(*g, "match: online end menu item 7 chosen", "scene 17 (network top menu)", kRunSeconds))
            << g->Log();
    }
    for (GameInstance* g : {&alice, &bob, &carol}) g->process().Kill();
    const std::vector<std::string> winners = RoomRoundWinners(alice.Log());
    EXPECT_GE(winners.size(), 2u) << alice.Log();
    for (GameInstance* g : {&alice, &bob, &carol}) {
        const std::string log = g->Log();
        EXPECT_EQ(RoomRoundWinners(log), winners) << log;
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
        EXPECT_EQ(log.find("scene 23 (network error)"), std::string::npos) << log;
    }
}

// Repeated with GUMO_ROAD_REPEAT=N.
TEST(RoomRoad, DISABLED_RoomOfThreeAtUnequalFrameRatesPlaysAgainAndLeaves) {
    RepeatRoad("three_fps", [](const std::string& name) { PlayRoomOfThreeRoad(name); });
}

// The keys of a room road whose owner leaves at once while the members have not chosen: from the
// waiting room on as AddRoomMatchKeys (a loser soft-drops with V); at the end menu the owner goes
// down to "leave" and decides; a member chooses nothing until it is told that a player left
// (notice 18) and then chooses play again while that notice is up.
void AddOwnerLeavesKeys(std::vector<KeyStep>* k, bool owner, bool loser) {
    AddRoomToEndMenuKeys(k, loser);
    if (owner) {
        int f = 60;
        for (int d = 0; d < 3; ++d, f += 40) k->push_back(Held(f, "Down", 6));
        k->push_back(Held(f + 40, "Return", 8));
    } else {
        k->push_back(WaitFor("match: end menu notice 18"));
        k->push_back(Held(20, "Return", 8));
    }
}

// A room for three whose owner leaves from the end menu while the two members have not chosen:
// Alice makes the room for three and readies, Bob and Carol join by its number and ready (Carol's
// ready starts the room); Alice and Carol soft-drop, so Bob wins. At the end menu Alice leaves at
// once; Bob and Carol are told that a player left (notice 18) and choose play again while it is up:
// each is told that they go back to the room (notice 21), and both are back in the room's waiting
// room, which passed to one of them. The same round winners in all three logs, no error, never the
// network error screen.
void PlayOwnerLeavesUndecidedMembersRoad(const std::string& name, int aliceFps, int bobFps, int carolFps) {
    const fs::path dir = FreshDir(name);
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    constexpr int kFrames = 40000;
    auto env = [](int fps) {
        std::map<std::string, std::string> e = fps > 0 ? RoomFps(fps) : std::map<std::string, std::string>{};
        e["GUMO_HEADLESS_FRAME"] = "160x90";
        return e;
    };
    // Alice: R makes a room; the option popup: decide twice (to OK, then editing); right from the
    // header to the people page, down twice to three people, decide; up thrice (to the header,
    // then round to OK), decide.
    std::vector<KeyStep> ak = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{150, "R"}, {300, "Return"}, {340, "Return"}, {420, "Right"}, {460, "Down"},
                                          {490, "Down"}, {520, "Return"}, {560, "Up"}, {590, "Up"}, {620, "Up"},
                                          {660, "Return"}})
        ak.push_back(s);
    AddOwnerLeavesKeys(&ak, true, true);
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", ak, kFrames, env(aliceFps));
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in room ", kRunSeconds)) << alice.Log();
    const std::string owner = alice.LineAfter("online: in room ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    const uint64_t number = std::stoull(lobby) & 0xFFFFFFFFull;
    std::vector<KeyStep> bk = RoadToRoomList();
    TypeRoomNumber(&bk, number);
    std::vector<KeyStep> ck = bk;
    AddOwnerLeavesKeys(&bk, false, false);
    AddOwnerLeavesKeys(&ck, false, true);
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", bk, kFrames, env(bobFps));
    ASSERT_TRUE(bob.process().Started());
    ASSERT_TRUE(bob.process().WaitForErr("online: room ready on", kRunSeconds)) << bob.Log();
    GameInstance carol(dir, "carol", hub.Address(), "3103", "Carol", ck, kFrames, env(carolFps));
    ASSERT_TRUE(carol.process().Started());
    for (GameInstance* g : {&alice, &bob, &carol}) {
        ASSERT_TRUE(g->process().WaitForErr("online: room match set up (", kRunSeconds)) << g->Log();
        EXPECT_NE(g->LineAfter("online: room match set up (").find(" rule, 3 members, member "), std::string::npos)
            << g->Log();
    }
    ASSERT_TRUE(alice.process().WaitForErr("match: online end menu item 7 chosen", 4 * kRunSeconds)) << alice.Log();
    EXPECT_TRUE(WaitForAfter(alice, "match: online end menu item 7 chosen", "scene 17 (network top menu)", kRunSeconds))
        << alice.Log();
    // Both members: told that a player left before they chose, then back to the room after the
    // notice that says so, and in the room's waiting room again.
    const std::string room = "online: room waiting room for lobby " + lobby + " (3 places) as member ";
    for (GameInstance* g : {&bob, &carol}) {
        ASSERT_TRUE(WaitForAfter(*g, "match: end menu notice 18", "match: online end menu item 17 chosen", 2 * kRunSeconds))
            << g->Log();
        EXPECT_TRUE(WaitForAfter(*g, "match: online end menu item 17 chosen", room, kRunSeconds)) << g->Log();
    }
    for (GameInstance* g : {&alice, &bob, &carol}) g->process().Kill();
    const std::vector<std::string> winners = RoomRoundWinners(alice.Log());
    EXPECT_FALSE(winners.empty()) << alice.Log();
    int owners = 0;
    for (GameInstance* g : {&bob, &carol}) {
        const std::string log = g->Log();
        const size_t menu = log.find("match: online end menu open");
        const size_t told = log.find("match: end menu notice 18", menu);
        const size_t chose = log.find("online match: the end menu's choice 1 is announced", menu);
        const size_t left = log.find("match: end menu notice 21", menu);
        const size_t back = log.find("match: online end menu item 17 chosen", menu);
        EXPECT_TRUE(menu != std::string::npos && told != std::string::npos && chose > told && chose != std::string::npos)
            << "play again was chosen after the departure was told\n" << log;
        EXPECT_TRUE(left > chose && left != std::string::npos && back > left && back != std::string::npos) << log;
        // (At unequal rates the owner may leave, and the room pass, before a slower member's
        // menu opens: the whole log is read; the room passes only once, when its owner leaves.)
        if (log.find("matching: lobby " + lobby + " passed to this player") != std::string::npos) ++owners;
        EXPECT_EQ(RoomRoundWinners(log), winners) << log;
    }
    EXPECT_EQ(owners, 1) << bob.Log() << carol.Log();
    for (GameInstance* g : {&alice, &bob, &carol}) {
        const std::string log = g->Log();
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
        EXPECT_EQ(log.find("scene 23 (network error)"), std::string::npos) << log;
    }
}

// At 60/60/60. Disabled in ctest: three game instances through a whole match take long (27
// minutes on a loaded machine). Repeated with GUMO_ROAD_REPEAT=N.
TEST(RoomRoad, DISABLED_UndecidedMembersChoosingPlayAgainWhileToldTheOwnerLeftGoBackToTheRoom) {
    RepeatRoad("owner_leaves", [](const std::string& name) { PlayOwnerLeavesUndecidedMembersRoad(name, 0, 0, 0); });
}

// The same at unequal frame rates: Alice at 45 frames a second, Bob at 10, Carol at 30. Repeated
// with GUMO_ROAD_REPEAT=N.
TEST(RoomRoad, DISABLED_UndecidedMembersUnderTheLeftNoticeAtUnequalFrameRates) {
    RepeatRoad("owner_leaves_fps", [](const std::string& name) { PlayOwnerLeavesUndecidedMembersRoad(name, 45, 10, 30); });
}

// The statistics the hub keeps of a user ("name" as the game stores them), 0 when none.
int64_t HubStat(const fs::path& dir, uint64_t user, const std::string& name) {
    int64_t value = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / "hub" / "storehub.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM stats WHERE user = ? AND name = ?", -1, &q, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(q, 1, static_cast<sqlite3_int64>(user));
            sqlite3_bind_text(q, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW) value = sqlite3_column_int64(q, 0);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return value;
}

// The measured link levels a log shows, in order (0, nothing measured, is left out).
std::vector<int> LinkLevels(const std::string& log) {
    std::vector<int> out;
    const std::string key = "match: link level ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        if (const int level = std::atoi(log.c_str() + at + key.size()); level != 0) out.push_back(level);
    return out;
}

// A room for two: Alice (alone at first) makes it with two places and readies; Bob joins by its
// number and readies, which starts the room. Both pass character select; Alice soft-drops, so Bob
// wins. At the end menu Bob chooses to play again; Alice, the room's owner, later goes down to
// "leave" and leaves.
std::vector<KeyStep> RoomOfTwoKeys(bool owner, uint64_t number) {
    std::vector<KeyStep> k = RoadToRoomList();
    if (owner) {
        // R makes a room; the option popup: decide twice (to OK, then editing); right to the
        // people page, down to two people, decide; up twice (to the header, round to OK), decide.
        for (KeyStep s : std::vector<KeyStep>{{150, "R"}, {300, "Return"}, {340, "Return"}, {420, "Right"}, {460, "Down"},
                                              {500, "Return"}, {540, "Up"}, {570, "Up"}, {610, "Return"}})
            k.push_back(s);
    } else {
        TypeRoomNumber(&k, number);
    }
    k.push_back(WaitFor("online: room waiting room for lobby"));
    k.push_back(Held(120, "Return", 8));
    k.push_back(WaitFor("charaselect: every member is here"));
    for (int f = 60; f <= 600; f += 90) k.push_back(Held(f, "Return", 8));
    k.push_back(WaitFor("charaselect: every member leaves"));
    if (owner)
        for (int f = 6; f < 12000; f += 4) k.push_back({f, "V"});
    k.push_back(WaitFor("match: online end menu open (kind 39)"));
    if (owner) {
        int f = 300;
        for (int d = 0; d < 3; ++d, f += 40) k.push_back(Held(f, "Down", 6));
        k.push_back(Held(f + 40, "Return", 8));
    } else {
        k.push_back(Held(90, "Return", 8));
    }
    return k;
}

// The room for two played to its end menu at the given frame rates (0: the usual 60) through a hub
// started with hubArgs. The match is an online room match: the menu link is the network layer's, the
// connection pictogram shows the measured link level (levels within [lowest, highest] once
// measured), the online sounds are loaded, the result shows no league display and counts as a room
// play. Bob's "play again" waits for the others' choices under the waiting notice; Alice, the
// room's owner, leaves from the end menu: Bob is told that a player left within the connection
// time-out of seeing her gone (or, should her departure come before his choice, told so while he
// chooses) and goes back to the room, which still stands and is his now: the waiting room tells him
// so. Never the network error screen.
void PlayRoomOfTwoRoad(const std::string& name, int aliceFps, int bobFps, const std::vector<std::string>& hubArgs,
                       int lowest, int highest) {
    const fs::path dir = FreshDir(name);
    StoreHub hub(dir, hubArgs);
    ASSERT_TRUE(hub.Ready());
    constexpr int kFrames = 40000;
    // The road reads logs only: the smallest frames.
    auto fps = [](int n) {
        std::map<std::string, std::string> env = n > 0 ? RoomFps(n) : std::map<std::string, std::string>{};
        env["GUMO_HEADLESS_FRAME"] = "160x90";
        return env;
    };
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", RoomOfTwoKeys(true, 0), kFrames, fps(aliceFps));
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in room ", kRunSeconds)) << alice.Log();
    const std::string owner = alice.LineAfter("online: in room ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    const uint64_t number = std::stoull(lobby) & 0xFFFFFFFFull;
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", RoomOfTwoKeys(false, number), kFrames, fps(bobFps));
    ASSERT_TRUE(bob.process().Started());
    for (GameInstance* g : {&alice, &bob}) {
        ASSERT_TRUE(g->process().WaitForErr("online: room match set up (", kRunSeconds)) << g->Log();
        EXPECT_NE(g->LineAfter("online: room match set up (").find(" rule, 2 members, member "), std::string::npos)
            << g->Log();
    }
    ASSERT_TRUE(alice.process().WaitForErr("match: online end menu item 7 chosen", 3 * kRunSeconds)) << alice.Log();
    // Back in the room, which came to Bob: the waiting room tells him.
    ASSERT_TRUE(WaitForAfter(bob, "match: online end menu open", "online: the room's owner left; this player owns the room now",
                             3 * kRunSeconds))
        << bob.Log();
    EXPECT_TRUE(WaitForAfter(alice, "match: online end menu item 7 chosen", "scene 17 (network top menu)", kRunSeconds))
        << alice.Log();
    alice.process().Kill();
    bob.process().Kill();
    for (GameInstance* g : {&alice, &bob}) {
        const std::string log = g->Log();
        EXPECT_NE(log.find("online match: the menu link is installed (internet, room match)"), std::string::npos) << log;
        EXPECT_NE(log.find("match: online sound set 19 loaded"), std::string::npos) << log;
        EXPECT_NE(log.find("match: an online room match is counted"), std::string::npos) << log;
        EXPECT_EQ(log.find("match: the league display shows the result"), std::string::npos) << log;
        EXPECT_EQ(log.find("scene 23 (network error)"), std::string::npos) << log;
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
        const std::vector<int> levels = LinkLevels(log);
        ASSERT_FALSE(levels.empty()) << "the pictogram showed a measured level\n" << log;
        for (int level : levels) {
            EXPECT_GE(level, lowest) << log;
            EXPECT_LE(level, highest) << log;
        }
    }
    // One room match each, no league match (the hub has the achievements' statistics).
    for (GameInstance* g : {&alice, &bob}) {
        const uint64_t user = std::stoull(g->LineAfter("a new identity was made (user "));
        EXPECT_EQ(HubStat(dir, user, "NUM_PLAY_CLUB"), 1) << user;
        EXPECT_EQ(HubStat(dir, user, "NUM_PLAY_LEAGUE"), 0) << user;
        EXPECT_EQ(HubStat(dir, user, "NUM_PLAY_MATCH"), 1) << user;
    }
    // Bob: the notice that a player left (after his play again: 21, on Alice's choice or on her
    // departure, whichever came first; before his choice: 18, then 21) within the connection
    // time-out of its news; back to the room (the match's end menu item 17) as its owner, with no
    // wait for the member who left.
    const std::string b = bob.Log();
    const size_t menu = b.find("match: online end menu open");
    auto noticeAt = [&](int message, int* frames) {
        const std::string key = "match: end menu notice " + std::to_string(message) + " (told ";
        const size_t at = b.find(key, menu);
        if (at != std::string::npos) *frames = std::atoi(b.c_str() + at + key.size());
        return at;
    };
    int frames = -1, toldFrames = -1;
    const size_t notice = noticeAt(21, &frames);
    ASSERT_NE(notice, std::string::npos) << b;
    const size_t told = noticeAt(18, &toldFrames);
    const int first = told != std::string::npos && told < notice ? toldFrames : frames;
    EXPECT_GE(first, 0) << b;
    EXPECT_LE(first, 600) << b;
    const size_t gone = b.find("match: a member of the match has left the lobby", menu);
    const size_t back = b.find("match: online end menu item 17 chosen", notice);
    const size_t room = b.find("online: room waiting room for lobby " + lobby + " (2 places) as member 0", back);
    // (At 45/10 the owner has left, and the room has passed to Bob, before his end menu opens.)
    const size_t passed = b.find("matching: lobby " + lobby + " passed to this player");
    EXPECT_NE(back, std::string::npos) << b;
    EXPECT_NE(room, std::string::npos) << b;
    EXPECT_NE(passed, std::string::npos) << b;
    // (Her departure may come after he was told of her choice, or even once he is back in the room.)
    EXPECT_EQ(b.find("match: end menu notice 20", std::min(gone, notice)), std::string::npos)
        << "no wait for the member who left\n" << b;
}

// An undisturbed hub: on a quiet machine four bars (a round trip of a few frames); a loaded
// machine's slow frames lengthen the round trip, so any measured level passes here.
TEST(RoomRoad, ARoomOfTwoPlaysAsARoomMatchAndTheOwnerLeavingPassesTheRoomToWhoStays) {
    PlayRoomOfTwoRoad("two", 0, 0, {}, 1, 4);
}

// Every packet the match sends without a guarantee (the probes among them) held 300 ms by the hub:
// a round trip of 600 ms or more is one bar, whatever the frame rates. Disabled in ctest: the
// match's own packets wait as long, and the lock-step match takes minutes.
TEST(RoomRoad, DISABLED_ARoomOfTwoThroughADelayingHubShowsOneBar) {
    PlayRoomOfTwoRoad("two_delay", 0, 0, {"--faults", "seed=1,delay=300"}, 1, 1);
}

// Alice at 10 frames a second, Bob at 45, and the other way round. Repeated with GUMO_ROAD_REPEAT=N.
TEST(RoomRoad, DISABLED_ARoomOfTwoAtUnequalFrameRates) {
    RepeatRoad("two_fps", [](const std::string& name) {
        PlayRoomOfTwoRoad(name + "_10_45", 10, 45, {}, 1, 4);
        PlayRoomOfTwoRoad(name + "_45_10", 45, 10, {}, 1, 4);
    });
}

}  // namespace room_road_test
}  // namespace gumo::test
