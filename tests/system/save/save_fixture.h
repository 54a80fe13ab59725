// A temporary save folder per test (XDG_DATA_HOME points there too) with the save accounts and
// the save-data utility set up as at start-up.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"

namespace gumo::save {

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_save_XXXXXX";
        // mkdtemp fills in the X's of its argument in place, so tmpl has to be a writable array
        // and not a pointer to a literal.
        dir_ = mkdtemp(tmpl);
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        SetSaveFolder(dir_);
        SetSaveFileError(0);
        ResetSaveAccounts();
        ResetSaveDataReady();
        CreateExtSaveDataUtility();
    }
    void TearDown() override {
        ResetSaveAccounts();
        DestroyExtSaveDataUtility();
        // The folder goes last, once the accounts and the utility that work on it have been taken
        // down.
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name = kSaveFileName) const { return dir_ + "/" + name; }
    std::vector<uint8_t> ReadFileBytes(const std::string& name = kSaveFileName) const {
        // Opening at the end lets tellg give the size to read. A missing file returns an empty
        // vector, the same result as an empty file.
        std::ifstream in(Path(name), std::ios::binary | std::ios::ate);
        if (!in) return {};
        std::vector<uint8_t> b(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return b;
    }
    void WriteFileBytes(const std::vector<uint8_t>& b, const std::string& name = kSaveFileName) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Creates a fresh data.bin for the primary user and loads it.
    void CreateAndLoad() {
        ASSERT_TRUE(SelectPrimaryUserSaveAccount(77));
        // The folder must not hold data.bin yet: this load has to fail before the file is created
        // and loaded for real. An ASSERT that fails in here returns from this helper alone, so the
        // calling test runs on.
        EXPECT_FALSE(LoadSaveFile());
        InitSaveData(kSaveFileSize);
        ASSERT_TRUE(CreateSaveFile(nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(LoadSaveFile());
        ExtSaveDataUtility::GetInstance()->RefreshWorkingCopy();
    }
    std::string dir_;
};

}  // namespace gumo::save
