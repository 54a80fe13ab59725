// The staff roll drawn headless on the software rasteriser and compared with a PNG golden (a
// quarter of the 1920x1080 frame): scene 16 in its second segment, the character of the moment
// on the left, the credits scrolling over the plate on the right. The frames before the captured
// one run without drawing. Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed
// picture before committing it.
#include <gtest/gtest.h>

#include "menus/staffroll/staff_roll.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::staffroll {
namespace {

class StaffRollGolden : public menu::MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        file::SetLanguage(1);
        SysRandSetState(2026);
        RegisterStaffRollScene();
    }
    // A frame of the tasks without the draw.
    void Update() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
    }
};

TEST_F(StaffRollGolden, SecondSegmentWithCredits) {
    SceneSwitcher::Start(kSceneStaffRoll);
    for (int i = 0; i < 6 && GetStaffRoll() == nullptr; ++i) Update();
    AdventureStaffRoll* roll = GetStaffRoll();
    ASSERT_NE(roll, nullptr);
    while (roll->GetClock() < 2200 && roll->GetState() <= AdventureStaffRoll::kStateShow) Update();
    ASSERT_EQ(roll->GetState(), AdventureStaffRoll::kStateShow);
    EXPECT_EQ(roll->GetSegment(), 1u);
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "staff_roll"));
}

}  // namespace
}  // namespace gumo::staffroll
