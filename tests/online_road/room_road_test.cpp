// The room road with real programs: one player makes a room with chosen rules, another finds it in
// the room list with the same rule summary and joins it from the list, a third joins it by its
// number; all reach the room waiting room. Game instances run headless against one real store
// hub; their logs are read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/online_road/game_instances.h"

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
    // number is the account part of its lobby id; on a fresh hub the first lobby is number 1.
    ASSERT_TRUE(alice.process().WaitForErr("online: in room ", kRunSeconds)) << alice.Log();
    std::vector<KeyStep> bk = RoadToRoomList();
    for (KeyStep s : std::vector<KeyStep>{{200, "Down"}, {260, "Return"}}) bk.push_back(s);
    constexpr uint64_t kFirstRoom = 1;
    std::vector<KeyStep> ck = RoadToRoomList();
    ck.push_back({150, "N"});
    const std::string digits = std::to_string(kFirstRoom);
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

    const std::string owner = alice.LineAfter("online: in room ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    EXPECT_EQ(owner, lobby + " as owner") << alice.Log();
    EXPECT_EQ(std::stoull(lobby) & 0xFFFFFFFFull, kFirstRoom) << "the hub numbers its lobbies differently now";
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

}  // namespace room_road_test
}  // namespace gumo::test
