#include "src/platform/os/window/instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace gumo::os {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("gumo_lock_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(InstanceLockTest, SecondHolderIsTurnedAwayUntilTheFirstLets) {
    InstanceLock first;
    ASSERT_EQ(first.Acquire("gumo_test_app"), InstanceLock::Result::Acquired);
    EXPECT_TRUE(fs::exists(dir_ / "gumo_test_app.lock"));

    InstanceLock second;
    EXPECT_EQ(second.Acquire("gumo_test_app"), InstanceLock::Result::AlreadyRunning);
    EXPECT_FALSE(second.Held());

    InstanceLock other;
    EXPECT_EQ(other.Acquire("gumo_other_app"), InstanceLock::Result::Acquired) << "names do not meet";

    first.Release();
    EXPECT_TRUE(fs::exists(dir_ / "gumo_test_app.lock")) << "the file stays; only the lock goes";
    EXPECT_EQ(second.Acquire("gumo_test_app"), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, LockFileLeftBehindDoesNotBlock) {
    { std::FILE* f = std::fopen((dir_ / "gumo_test_app.lock").c_str(), "w"); std::fputs("stale", f); std::fclose(f); }
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("gumo_test_app"), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, DestructorLetsTheLockGo) {
    {
        InstanceLock lock;
        ASSERT_EQ(lock.Acquire("gumo_test_app"), InstanceLock::Result::Acquired);
    }
    InstanceLock again;
    EXPECT_EQ(again.Acquire("gumo_test_app"), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, FallsBackToTmpWithTheUserId) {
    for (const char* bad : {"", "relative/dir", "/nonexistent/gumo/runtime"}) {
        setenv("XDG_RUNTIME_DIR", bad, 1);
        EXPECT_EQ(InstanceLock::PathFor("gumo_x"), "/tmp/gumo_x-" + std::to_string(getuid()) + ".lock") << bad;
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLock::LockDirectory(), "/tmp");
}

TEST_F(InstanceLockTest, UnopenableLockFileIsReportedNotFatal) {
    fs::create_directories(dir_ / "gumo_dir_app.lock");  // a folder where the file should be
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("gumo_dir_app"), InstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace gumo::os
