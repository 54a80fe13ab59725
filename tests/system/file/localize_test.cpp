/*
 * Checks how an asset path is turned into the path of a language variant, using real files in a
 * temporary asset root. A test creates the variants it needs, chooses a language by store name or
 * index, and compares the returned path with the expected one. The lookup tries the chosen
 * language, then the fallback order, and gives back the path it was passed when nothing matches.
 * Asset root and language are process-wide state, so the fixture puts them back after each test.
 */
#include "src/system/file/localize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/system/file/file.h"

namespace gumo::file {
namespace {

class LocalizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name in the path keeps the tests of one run out of each other's directories.
        // What an aborted run left behind is removed first, as a stale variant would change the
        // results.
        root_ = std::filesystem::temp_directory_path() /
                ("gumo_loc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        old_root_ = GetAssetRoot();
        SetAssetRoot(root_.string());
    }
    void TearDown() override {
        SetAssetRoot(old_root_);
        std::filesystem::remove_all(root_);
        // The empty store name selects language 1 and rebuilds the fallback order, which also
        // undoes the entries FallbackOrderIsFollowed sets by hand.
        ChooseLanguage("");
    }
    // The content is a dummy: the tests compare paths and depend on which files exist.
    void Touch(const std::string& rel) {
        std::filesystem::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << "x";
    }
    std::filesystem::path root_;
    std::string old_root_;
};

// Names are matched by exact case: "German" and the unknown "klingon" both end at language 1, like
// the empty name.
TEST_F(LocalizeTest, StoreNamesPickTheLanguage) {
    const struct {
        const char* store;
        uint32_t lang;
    } cases[] = {{"", 1}, {"japanese", 0}, {"english", 1}, {"latam", 6}, {"spanish", 6},
                 {"koreana", 3}, {"klingon", 1}, {"schinese", 7}, {"German", 1}};
    for (const auto& c : cases) {
        ChooseLanguage(c.store);
        EXPECT_EQ(GetLanguage(), c.lang) << c.store;
        // The fallback order holds every other language once, in index order.
        uint32_t expect = 0;
        // expect steps over the chosen language. For language 1, position 1 expects 0 and position
        // 2 expects 2; for language 0, position 1 already expects 1.
        for (uint32_t i = 1; i < kLanguageCount; ++i, ++expect) {
            if (expect == c.lang) ++expect;
            EXPECT_EQ(GetLanguageFallback(i), expect) << c.store << " position " << i;
        }
    }
}

TEST_F(LocalizeTest, AssetVariantsPerLanguage) {
    Touch("menu/title.narc");
    Touch("menu/title_fr.narc");
    Touch("menu/title_de.narc");
    Touch("menu/pack.dds.narc");
    Touch("menu/pack_fr.dds.narc");
    Touch("menu/noext_de");
    // These variants exist on purpose: an unchanged path in the cases below then shows that the
    // folder is excluded, not that the variant is missing.
    Touch("internet/loading_logo_en.narc");
    Touch("common/chara_00_fr.narc");
    Touch("sound/bgm/bgm_01_de.acb");
    const struct {
        const char* store;
        const char* path;
        const char* expect;
    } cases[] = {
        {"english", "menu/title.narc", "menu/title.narc"},       // falls back to Japanese
        {"french", "menu/title.narc", "menu/title_fr.narc"},
        {"german", "menu/title.narc", "menu/title_de.narc"},
        {"french", "menu/pack.dds.narc", "menu/pack_fr.dds.narc"},  // suffix before the first dot
        {"german", "menu/noext", "menu/noext_de"},                 // bare suffix
        {"german", "menu/missing.narc", "menu/missing.narc"},
        {"french", "gumo/field_bg2p/title.narc", "gumo/field_bg2p/title.narc"},
        // Paths of the pictures and sounds that are the same in every language are never localised.
        {"english", "internet/loading_logo.narc", "internet/loading_logo.narc"},
        {"french", "common/chara_00.narc", "common/chara_00.narc"},
        {"german", "sound/bgm/bgm_01.acb", "sound/bgm/bgm_01.acb"},
        {"french", "vosk/text/menu/title.narc", "vosk/text/menu/title.narc"},
    };
    for (const auto& c : cases) {
        ChooseLanguage(c.store);
        EXPECT_EQ(LocalizeAssetPath(c.path, 0), c.expect) << c.store << " " << c.path;
    }
}

// Neither a/b.narc nor a variant for language 2 is created, so the result depends on the fallback
// positions alone. Both variants exist, and Spanish wins by standing at position 1.
TEST_F(LocalizeTest, FallbackOrderIsFollowed) {
    Touch("a/b_de.narc");
    Touch("a/b_es.narc");
    SetLanguage(2);  // Traditional Chinese, fallback Spanish then German
    SetLanguageFallback(1, 6);
    SetLanguageFallback(2, 5);
    EXPECT_EQ(LocalizeAssetPath("a/b.narc", 0), "a/b_es.narc");
    // Position 2 still holds German and its file exists, but the search stops at the first
    // kLanguageNone and the path comes back unchanged.
    SetLanguageFallback(1, kLanguageNone);  // the order ends at once
    EXPECT_EQ(LocalizeAssetPath("a/b.narc", 0), "a/b.narc");
}

// Here the language is a word inside the file name, and "Japanese" is swapped for the chosen one.
// English has no file and gets the Japanese one, which precedes German in the fallback order.
TEST_F(LocalizeTest, LanguageNamedFiles) {
    Touch("vosk/text/system/system_textJapanese.mtx");
    Touch("vosk/text/system/system_textGerman.mtx");
    const struct {
        const char* store;
        const char* expect;
    } cases[] = {
        {"german", "vosk/text/system/system_textGerman.mtx"},
        {"english", "vosk/text/system/system_textJapanese.mtx"},
        {"japanese", "vosk/text/system/system_textJapanese.mtx"},
    };
    for (const auto& c : cases) {
        ChooseLanguage(c.store);
        EXPECT_EQ(LocalizeLanguageNamedPath("vosk/text/system/system_textJapanese.mtx", 0), c.expect) << c.store;
    }
    // This name contains no language word to swap, so it comes back as it is.
    EXPECT_EQ(LocalizeLanguageNamedPath("vosk/text/system/other.mtx", 0), "vosk/text/system/other.mtx");
}

// Voices follow their own language setting and suffix: index 1 looks for "_e", where asset
// variants use "_en". Without such a file the plain path is kept.
TEST_F(LocalizeTest, VoicePaths) {
    Touch("sound/voice/snd_abc_00_e.narc");
    SetVoiceLanguage(1);
    EXPECT_EQ(LocalizeVoicePath("sound/voice/snd_abc_00.narc", 0), "sound/voice/snd_abc_00_e.narc");
    EXPECT_EQ(LocalizeVoicePath("sound/voice/snd_xyz_00.narc", 0), "sound/voice/snd_xyz_00.narc");
    EXPECT_EQ(LocalizeVoicePath("sound/se/snd_abc_00.narc", 0), "sound/se/snd_abc_00.narc");
    // With voice language 0 the plain path is returned although the "_e" file exists.
    SetVoiceLanguage(0);
    EXPECT_EQ(LocalizeVoicePath("sound/voice/snd_abc_00.narc", 0), "sound/voice/snd_abc_00.narc");
}

}  // namespace
}  // namespace gumo::file
