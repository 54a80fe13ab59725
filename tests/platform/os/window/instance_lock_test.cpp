/*
 * Checks a lock that one holder at a time can have for a name within a folder, using several
 * InstanceLock objects in one process. Acquire answers whether the lock was taken, is held
 * elsewhere or could not be tried. The lock file may outlive its holder, so the tests look at the
 * result of Acquire, not at the file, to tell whether a name is free.
 */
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
        // The process id keeps test runs at the same time apart; the removal clears what an
        // earlier run with the same id may have left.
        dir_ = fs::path(::testing::TempDir()) / ("gumo_lock_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(InstanceLockTest, SecondHolderIsTurnedAwayUntilTheFirstLets) {
    InstanceLock first;
    ASSERT_EQ(first.Acquire(dir_, "gumo_test_app"), InstanceLock::Result::Acquired);
    EXPECT_TRUE(fs::exists(dir_ / "gumo_test_app.lock"));

    // The lock belongs to the object, not to the process, so a second object here is refused like
    // a second program. The refusal leaves it usable: it acquires the lock further down.
    InstanceLock second;
    EXPECT_EQ(second.Acquire(dir_, "gumo_test_app"), InstanceLock::Result::AlreadyRunning);
    EXPECT_FALSE(second.Held());

    InstanceLock other;
    EXPECT_EQ(other.Acquire(dir_, "gumo_other_app"), InstanceLock::Result::Acquired) << "names do not meet";

    first.Release();
    EXPECT_TRUE(fs::exists(dir_ / "gumo_test_app.lock")) << "the file stays; only the lock goes";
    EXPECT_EQ(second.Acquire(dir_, "gumo_test_app"), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, LockFileLeftBehindDoesNotBlock) {
    { std::FILE* f = std::fopen((dir_ / "gumo_test_app.lock").c_str(), "w"); std::fputs("stale", f); std::fclose(f); }
    // The file exists with contents, but nobody holds a lock on it.
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir_, "gumo_test_app"), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, DestructorLetsTheLockGo) {
    {
        // The inner scope destroys the holder without a call to Release.
        InstanceLock lock;
        ASSERT_EQ(lock.Acquire(dir_, "gumo_test_app"), InstanceLock::Result::Acquired);
    }
    InstanceLock again;
    EXPECT_EQ(again.Acquire(dir_, "gumo_test_app"), InstanceLock::Result::Acquired);
}

// The lock guards the folder it lives in: one name in two folders gives two locks, and the path
// is the same with or without a trailing separator.
TEST_F(InstanceLockTest, TheLockBelongsToItsFolder) {
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    InstanceLock a, b, again;
    ASSERT_EQ(a.Acquire((dir_ / "a").string() + "/", "gumo_x"), InstanceLock::Result::Acquired);
    EXPECT_EQ(b.Acquire(dir_ / "b", "gumo_x"), InstanceLock::Result::Acquired);
    // The first lock is still held and was taken with a trailing slash; asking without one must
    // meet the same lock.
    EXPECT_EQ(again.Acquire(dir_ / "a", "gumo_x"), InstanceLock::Result::AlreadyRunning);
    EXPECT_EQ(InstanceLock::PathFor("/save/", "gumo_x"), "/save/gumo_x.lock");
    EXPECT_EQ(InstanceLock::PathFor("/save", "gumo_x"), "/save/gumo_x.lock");
}

TEST_F(InstanceLockTest, UnopenableLockFileIsReportedNotFatal) {
    // A directory cannot be opened for writing as a file, which gives a failure distinct from a
    // lock held by another.
    fs::create_directories(dir_ / "gumo_dir_app.lock");  // a folder where the file should be
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir_, "gumo_dir_app"), InstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace gumo::os
