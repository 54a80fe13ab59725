#include <gtest/gtest.h>

#include <vector>

#include "src/system/user/user_id.h"

namespace gumo {
namespace {

TEST(UserLeft, MatchKindsThatWatch) {
    struct Case {
        uint32_t gameType, playKind;
        bool watches;
    };
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {1, 3, false}, {4, 0, true}, {4, 3, true},
                          {0, 0, false}, {2, 0, false}, {5, 0, false}, {0xFFFFFFFF, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchWatchesUserLeft(c.gameType, c.playKind), c.watches) << c.gameType << "/" << c.playKind;
}

// Pads come and go; the user of the last slot leaves when a pad is unplugged.
TEST(UserLeft, RegistryUpdateSetsAndClearsTheMatchFlag) {
    bool pads[4] = {};
    bool watches = false;
    SetUserLeftWatch([&] { return watches; });
    CreateUserIdManager([&](int pad) { return pad >= 0 && pad < 4 && pads[pad]; });
    UserIdManager* users = UserIdManager::GetInstance();
    ASSERT_NE(users, nullptr);
    struct Step {
        bool pad0;
        bool watches;
        bool flagBefore;
        bool flagAfter;
        const char* what;
    };
    const Step steps[] = {
        {true, true, false, false, "a user joins: nobody left, the flag is cleared"},
        {false, false, true, true, "a user leaves, but the coming match does not watch: the flag stays"},
        {true, true, true, false, "nobody left in this update: the flag is cleared"},
        {false, true, false, true, "a user with a slot leaves a watching match"},
        {false, true, true, false, "the next quiet update clears it"},
        {true, false, true, false, "a join clears it too"},
    };
    for (const Step& st : steps) {
        pads[0] = st.pad0;
        watches = st.watches;
        SetMatchUserLeft(st.flagBefore);
        users->Update();
        EXPECT_EQ(IsMatchUserLeft(), st.flagAfter) << st.what;
    }
    DeleteUserIdManager();
    SetUserLeftWatch(nullptr);
    SetMatchUserLeft(false);
}

class KindLog final : public UserInfoEventListener {
public:
    void OnUserInfoEvent(const UserInfoEvent& event, uintptr_t) override { kinds.push_back(event.kind); }
    std::vector<int32_t> kinds;
};

// The menus tell a user who took a slot (kind 3) from one who left it (kind 4): a pad plugged in
// adds a user in a slot, a pad pulled out takes the user out of the slot and then away.
TEST(UserLeft, APadComingGivesKindThreeAndAPadGoingKindFour) {
    bool pads[4] = {};
    CreateUserIdManager([&](int pad) { return pad >= 0 && pad < 4 && pads[pad]; });
    UserIdManager* users = UserIdManager::GetInstance();
    ASSERT_NE(users, nullptr);
    users->Update();  // the keyboard user takes slot 0
    KindLog log;
    users->AddListener(&log);
    pads[0] = true;
    users->Update();
    EXPECT_EQ(log.kinds, (std::vector<int32_t>{0, 2, 3})) << "added, slot changed, slot taken";
    log.kinds.clear();
    pads[0] = false;
    users->Update();
    EXPECT_EQ(log.kinds, (std::vector<int32_t>{4, 1})) << "slot left, removed";
    users->RemoveListener(&log);
    DeleteUserIdManager();
    SetMatchUserLeft(false);
}

}  // namespace
}  // namespace gumo
