// The decoration catalogue: its sizes and orders, and that freeing leaves it empty and is
// harmless twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "menus/mydata/decoration_list.h"

namespace gumo::menu::mydata {
namespace {

TEST(DecorationListTest, BuildsEveryBackgroundOnceSkinsAndMusic) {
    DecorationItemList list;
    BuildDecorationItemList(&list);
    ASSERT_EQ(list.backgroundCount, 41);
    ASSERT_EQ(list.skinCount, 15);
    ASSERT_EQ(list.musicCount, 44);
    EXPECT_EQ(list.backgrounds[0], 3u);
    EXPECT_EQ(list.backgrounds[40], 38u);
    std::vector<uint32_t> ids(list.backgrounds, list.backgrounds + 41);
    std::sort(ids.begin(), ids.end());
    for (uint32_t i = 0; i < 41; ++i) EXPECT_EQ(ids[i], i + 3);  // 3..43 once, never 0-2
    for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(list.skins[i], i);
    EXPECT_EQ(list.music[0], 0xFFFFFFFEu);  // the special id -2
    EXPECT_EQ(list.musicListIndexes[0], 0xFFFFFFFFu);
    // The selectable music: 1-14, 16-33, 35, 37-46, each at its own position in the music list.
    std::vector<uint32_t> expected;
    for (uint32_t id = 1; id <= 46; ++id)
        if (id != 15 && id != 34 && id != 36) expected.push_back(id);
    ASSERT_EQ(expected.size(), 43u);
    for (uint32_t i = 1; i < 44; ++i) {
        EXPECT_EQ(list.music[i], expected[i - 1]) << i;
        EXPECT_EQ(list.musicListIndexes[i], expected[i - 1]) << i;
    }
    FreeDecorationItemList(&list);
    EXPECT_EQ(list.backgrounds, nullptr);
    EXPECT_EQ(list.musicListIndexes, nullptr);
    EXPECT_EQ(list.backgroundCount, 41);  // the counts stay
    FreeDecorationItemList(&list);
    BuildDecorationItemList(nullptr);
    FreeDecorationItemList(nullptr);
}

}  // namespace
}  // namespace gumo::menu::mydata
