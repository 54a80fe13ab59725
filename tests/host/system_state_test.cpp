#include "host/system_state.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gumo::host
