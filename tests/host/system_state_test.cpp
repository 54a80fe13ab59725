#include "host/system_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/host.h"
#include "network/network_manager.h"

namespace gumo::host {
namespace {

TEST(SystemBusyScope, CountsEachKindAndReleasesInReverse) {
    ClearSystemBusyCounts();
    {
        SystemBusyScope all(true, true, true);
        EXPECT_EQ(GetSystemBusyCount(), 1);
        EXPECT_EQ(GetKeepAwakeCount(), 1);
        EXPECT_EQ(GetSecondKeepAwakeCount(), 1);
        EXPECT_FALSE(IsScreenSaverAllowed());
        {
            // A scope gives back only the kinds it took. If this one released all three, the outer
            // scope's keep-awake count would fall to 0 and the screen saver would be allowed too
            // early.
            SystemBusyScope busyOnly(true, false, false);
            EXPECT_EQ(GetSystemBusyCount(), 2);
            EXPECT_EQ(GetKeepAwakeCount(), 1);
        }
        EXPECT_EQ(GetSystemBusyCount(), 1);
        EXPECT_FALSE(IsScreenSaverAllowed());
    }
    EXPECT_EQ(GetSystemBusyCount(), 0);
    EXPECT_EQ(GetKeepAwakeCount(), 0);
    EXPECT_EQ(GetSecondKeepAwakeCount(), 0);
    EXPECT_TRUE(IsScreenSaverAllowed());
}

TEST(SystemBusyScope, OnlyTheFirstKeepAwakeKindHoldsOffTheScreenSaver) {
    ClearSystemBusyCounts();
    SystemBusyScope second(false, false, true);
    EXPECT_TRUE(IsScreenSaverAllowed());
}

// False adds a hold and true releases one; the answer tells whether the count was 0 before the
// call. Here the count goes 0, 1, 2, 1, 0, so the release that reaches 0 still answers false.
TEST(ChangeScreenSaverHold, AnswersWhetherNoHoldExistedBefore) {
    ClearSystemBusyCounts();
    EXPECT_TRUE(ChangeScreenSaverHold(false));
    EXPECT_FALSE(IsScreenSaverAllowed());
    EXPECT_FALSE(ChangeScreenSaverHold(false));
    EXPECT_EQ(GetKeepAwakeCount(), 2);
    EXPECT_FALSE(ChangeScreenSaverHold(true));
    EXPECT_FALSE(IsScreenSaverAllowed());
    EXPECT_FALSE(ChangeScreenSaverHold(true));
    EXPECT_TRUE(IsScreenSaverAllowed());
    // A release without a hold leaves the count at 0.
    EXPECT_TRUE(ChangeScreenSaverHold(true));
    EXPECT_EQ(GetKeepAwakeCount(), 0);
    EXPECT_TRUE(IsScreenSaverAllowed());
}

// A session of one sign-in module that is never busy: started and torn down in one step each.
class QuickModule final : public net::NetworkObject {
public:
    bool IsBusy() const override { return false; }
    bool IsSucceeded() const override { return true; }
    void Start() override {}
    void Terminate() override {}
};

// Sign-in is the only module made, so nothing else can delay the start or the teardown.
class SignInOnlyFactory final : public net::NetworkModuleFactory {
public:
    std::unique_ptr<net::NetworkObject> CreateAuthentication() override { return std::make_unique<QuickModule>(); }
    std::unique_ptr<net::BaseMatching> CreateInternetMatching() override { return nullptr; }
    std::unique_ptr<net::BaseMatching> CreateLocalMatching() override { return nullptr; }
    std::unique_ptr<net::BaseRanking> CreateRanking() override { return nullptr; }
    std::unique_ptr<net::BaseDataStore> CreateDataStore() override { return nullptr; }
    std::unique_ptr<net::NetworkRankingManager> CreateRankingManager() override { return nullptr; }
};

// The network manager as the game makes it holds the system busy from its start until its modules
// are gone, and keeps the screen awake only in internet mode.
TEST(NetworkManagerHolds, BusyFromStartUntilTheModulesAreGone) {
    using Mode = net::NetworkManager::Mode;
    for (Mode mode : {Mode::Internet, Mode::Local}) {
        ClearSystemBusyCounts();
        // Made inside the loop, so each pass destroys its manager at the end of the body. Making
        // one takes no hold; Start does.
        net::NetworkManager manager(std::make_unique<SignInOnlyFactory>(), NetworkHostServicesOfHost());
        EXPECT_EQ(GetSystemBusyCount(), 0);
        manager.Start(mode);
        // Repeated updates must not count the same hold again.
        for (int i = 0; i < 3; ++i) manager.Update();
        EXPECT_EQ(GetSystemBusyCount(), 1);
        EXPECT_EQ(GetKeepAwakeCount(), mode == Mode::Internet ? 1 : 0);
        if (mode == Mode::Internet) {
            manager.Stop();
            // Modules go away during Update, not in Stop itself; the limit keeps a stuck teardown
            // from hanging the test.
            for (int i = 0; i < 3 && manager.HasModules(); ++i) manager.Update();
            ASSERT_FALSE(manager.IsActive());
            EXPECT_EQ(GetSystemBusyCount(), 0) << "the modules are gone";
            EXPECT_EQ(GetKeepAwakeCount(), 0);
            // The same manager can start again, and its hold is back before the first Update.
            manager.Start(mode);
            EXPECT_EQ(GetSystemBusyCount(), 1);
        }
    }
    // The local pass never calls Stop, so its count of 1 is brought to 0 by the destructor.
    EXPECT_EQ(GetSystemBusyCount(), 0) << "a manager deleted while running lets go too";
    EXPECT_EQ(GetKeepAwakeCount(), 0);
}

}  // namespace
}  // namespace gumo::host
