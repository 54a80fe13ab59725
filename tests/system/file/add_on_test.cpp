// The add-on folder is outside input: only plain names in its "data/" folder are read, never a
// path that leads out of it (through a link or "..") nor a file over the caller's limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "src/system/file/add_on.h"

namespace gumo::file {
namespace {

namespace fs = std::filesystem;

class AddOnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("gumo_add_on_test_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "addon" / "data" / "folder.narc");
        Write(root_ / "addon" / "data" / "bg_01.narc", 100);
        Write(root_ / "addon" / "data" / "big.narc", 101);
        Write(root_ / "addon" / "outside.narc", 10);  // beside data/, not in it
        Write(root_ / "secret.narc", 10);
        fs::create_symlink(root_ / "secret.narc", root_ / "addon" / "data" / "link_out.narc");
        fs::create_symlink(root_ / "addon" / "data" / "bg_01.narc", root_ / "addon" / "data" / "link_in.narc");
        folder_ = (root_ / "addon").string();
    }
    void TearDown() override { fs::remove_all(root_); }
    static void Write(const fs::path& path, size_t bytes) {
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    fs::path root_;
    std::string folder_;
};

TEST_F(AddOnFiles, OnlyPlainNamesInsideTheDataFolderWithinTheLimit) {
    const std::string data = fs::canonical(root_ / "addon" / "data").string();
    const struct {
        std::string name;
        std::string expected;  // empty: refused
    } cases[] = {
        {"bg_01.narc", data + "/bg_01.narc"},
        {"link_in.narc", data + "/bg_01.narc"},  // a link that stays inside reads its target
        {"big.narc", ""},                        // 101 bytes over a limit of 100
        {"missing.narc", ""},
        {"folder.narc", ""},                     // not a file
        {"link_out.narc", ""},                   // a link out of the folder
        {"../outside.narc", ""},
        {"../../secret.narc", ""},
        {"data/bg_01.narc", ""},
        {".hidden", ""},
        {"", ""},
        {"bg 01.narc", ""},
        {std::string(65, 'a'), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddOnFile(folder_, c.name, 100), c.expected) << c.name;
    EXPECT_EQ(AddOnFile("", "bg_01.narc", 100), "") << "no folder: no add-ons";
    EXPECT_EQ(AddOnFile((root_ / "nowhere").string(), "bg_01.narc", 100), "");
}

TEST(AddOnNames, NumberedFromOneInAtLeastTwoDigits) {
    EXPECT_EQ(AddOnFileName("bg_", 0, ".narc"), "bg_01.narc");
    EXPECT_EQ(AddOnFileName("dlc_skin_p", 8, ".dat"), "dlc_skin_p09.dat");
    EXPECT_EQ(AddOnFileName("bgm_", 99, ".narc"), "bgm_100.narc");
    EXPECT_EQ(AddOnFileName("bgm_", 100, ".narc"), "");
    EXPECT_EQ(AddOnFileName("bgm_", -1, ".narc"), "");
}

TEST(AddOnFolder, ALongerFolderNameThanTheLimitMeansNone) {
    SetAddOnFolder(std::string(kAddOnFolderMaxLength + 1, 'a'));
    EXPECT_EQ(GetAddOnFolder(), "");
    SetAddOnFolder("/tmp/addon");
    EXPECT_EQ(GetAddOnFolder(), "/tmp/addon");
    SetAddOnFolder("");
}

}  // namespace
}  // namespace gumo::file
