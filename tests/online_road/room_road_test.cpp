// The room road with real programs: one player makes a room with chosen rules, another finds it in
// the room list with the same rule summary and joins it from the list, a third joins it by its
// number; all reach the room waiting room. A room for three made by a headless member starts on its
// word with two game instances in it. Game instances run headless against one real store hub;
// their logs are read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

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
    // Alice: the room list, R makes a room; the option popup: down, right (signal 2+), down to OK,
    // decide; the first play rule (sets to win) one step right (2), up to the header, up to OK.
    std::vector<KeyStep> ak = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{150, "R"},    {300, "Down"}, {320, "Right"}, {340, "Down"},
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
    EXPECT_NE(number, 0u);
    const std::string made = alice.LineAfter("online: making a room ");
    EXPECT_EQ(made.substr(0, made.find('[')), "(rule type 0, 4 players, tag 1, private 0, latency 2) ");
    const std::string rules = made.substr(made.find('['));
    EXPECT_EQ(rules.substr(0, 14), "[Sets to win 2");

    ASSERT_TRUE(bob.process().WaitForErr("online: in room ", kRunSeconds)) << bob.Log();
    ASSERT_TRUE(carol.process().WaitForErr("online: in room ", kRunSeconds)) << carol.Log();
    EXPECT_EQ(bob.LineAfter("online: in room "), lobby + " as guest") << bob.Log();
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

}  // namespace room_road_test
}  // namespace gumo::test
