#include "src/system/text/system_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/system/file/file.h"
#include "src/system/file/localize.h"

namespace gumo::systext {
namespace {

// Runs on the generated asset folder of the build (the working directory of the tests).
class SystemTextTest : public ::testing::Test {
protected:
    void TearDown() override {
        FreeSystemText();
        file::ChooseLanguage("");
    }
};

TEST_F(SystemTextTest, LoadsEveryTextFromTheGeneratedTable) {
    // English reads the English table; Japanese and a language without a table of its own (German
    // falls back to Japanese first) read the Japanese one.
    const struct {
        const char* lang;
        const char* cpu;         // text 84: a computer goes by COM in Japanese, as character select names it
        const char16_t* player;  // text 85
        const char16_t* yes;     // text 20
    } cases[] = {
        {"english", "CPU %d", u"Player %d", u"Yes"},
        {"japanese", "COM %d", u"\u30d7\u30ec\u30a4\u30e4\u30fc%d", u"\u306f\u3044"},
        {"german", "COM %d", u"\u30d7\u30ec\u30a4\u30e4\u30fc%d", u"\u306f\u3044"},
    };
    for (const auto& c : cases) {
        file::ChooseLanguage(c.lang);
        ASSERT_TRUE(LoadSystemText()) << c.lang;
        for (uint32_t id = 0; id < kSystemTextCount; ++id)
            EXPECT_GT(std::strlen(GetSystemTextNarrow(id)), 0u) << c.lang << " id " << id;
        EXPECT_STREQ(GetSystemTextNarrow(84), c.cpu) << c.lang;
        EXPECT_EQ(std::u16string(GetSystemTextW(85)), c.player) << c.lang;
        EXPECT_EQ(std::u16string(GetSystemTextW(20)), c.yes) << c.lang;
        FreeSystemText();
    }
}

TEST_F(SystemTextTest, SecondLoadIsRefusedAndBadIdsAreEmpty) {
    EXPECT_STREQ(GetSystemTextNarrow(0), "");
    ASSERT_TRUE(LoadSystemText());
    EXPECT_FALSE(LoadSystemText());
    EXPECT_STREQ(GetSystemTextNarrow(kSystemTextCount), "");
    EXPECT_EQ(GetSystemTextW(1000)[0], u'\0');
}

TEST_F(SystemTextTest, MissingTableLeavesEmptyTexts) {
    const std::string root = file::GetAssetRoot();
    file::SetAssetRoot("/nonexistent-asset-root");
    EXPECT_FALSE(LoadSystemText());
    file::SetAssetRoot(root);
    EXPECT_STREQ(GetSystemTextNarrow(3), "");
}

}  // namespace
}  // namespace gumo::systext
