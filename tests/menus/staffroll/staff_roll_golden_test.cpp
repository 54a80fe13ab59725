// The staff roll drawn headless on the software rasteriser and compared with a PNG golden (a
// quarter of the 1920x1080 frame): scene 16 in its second segment, the character of the moment
// on the left, the credits of the player's language (English and Japanese) scrolling over the
// plate on the right. The frames before the captured one run without drawing. Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed
// picture before committing it.
#include <gtest/gtest.h>

#include "menus/staffroll/staff_roll.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::staffroll {
namespace {

class StaffRollGolden : public menu::MenuGoldenFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        language_ = file::GetLanguage();
        file::SetLanguage(GetParam());
        SysRandSetState(2026);
        RegisterStaffRollScene();
    }
    void TearDown() override {
        MenuGoldenFixture::TearDown();
        file::SetLanguage(language_);
    }
    uint32_t language_ = 0;
    // A frame of the tasks without the draw.
    void Update() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
    }
};

TEST_P(StaffRollGolden, SecondSegmentWithCredits) {
    SceneSwitcher::Start(kSceneStaffRoll);
    for (int i = 0; i < 6 && GetStaffRoll() == nullptr; ++i) Update();
    AdventureStaffRoll* roll = GetStaffRoll();
    ASSERT_NE(roll, nullptr);
    while (roll->GetClock() < 2200 && roll->GetState() <= AdventureStaffRoll::kStateShow) Update();
    ASSERT_EQ(roll->GetState(), AdventureStaffRoll::kStateShow);
    EXPECT_EQ(roll->GetSegment(), 1u);
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), GetParam() == 0 ? "staff_roll_ja" : "staff_roll"));
}

INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, StaffRollGolden, ::testing::Values(1u, 0u),
                         [](const auto& info) { return std::string(info.param == 0 ? "ja" : "en"); });

}  // namespace
}  // namespace gumo::staffroll
