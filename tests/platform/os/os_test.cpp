/*
 * Checks the operating-system wrappers against the real system: clocks, events, semaphores,
 * recursive locks, threads, files, directories and environment variables. Waits with a zero or
 * short timeout turn a wrong state into a wrong result, and helper threads stand in where a second
 * waiter or owner is needed. Each file test works in its own temporary directory, made before it
 * and removed after it. Environment variables belong to the whole process, so the tests that
 * change them restore or unset them before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "src/platform/os/env.h"
#include "src/platform/os/file.h"
#include "src/platform/os/sync.h"
#include "src/platform/os/thread.h"
#include "src/platform/os/time.h"

namespace gumo::os {
namespace {

std::string MakeTempDir() {
    char tmpl[] = "/tmp/gumo_os_test_XXXXXX";
    // mkdtemp fills in the X's in place and returns the same buffer, so the template must be a
    // writable local array; the string returned copies it. A failure gives an empty string, which
    // the fixture's SetUp refuses.
    const char* d = mkdtemp(tmpl);
    return d ? d : "";
}

TEST(Time, MonotonicAndSleepsAtLeast) {
    uint64_t out = 0;
    const uint64_t a = GetTickTimeMs(&out);
    EXPECT_EQ(a, out);
    SleepMs(20);
    const uint64_t b = GetTickTimeMs();
    EXPECT_GE(b - a, 19u);  // whole-ms truncation of both stamps
    const uint64_t u = GetTickTimeUs();
    SleepUs(1500);
    EXPECT_GE(GetTickTimeUs() - u, 1500u);
}

TEST(Event, AutoResetWakesOneAndClears) {
    Event e(false, false);
    // A zero timeout polls the state without blocking.
    EXPECT_EQ(e.Wait(0), kWaitTimeout);
    e.Set();
    EXPECT_TRUE(e.IsSet());
    EXPECT_EQ(e.Wait(0), kWaitObject0);
    EXPECT_FALSE(e.IsSet());  // taken by the wait
    EXPECT_EQ(e.Wait(10), kWaitTimeout);
}

TEST(Event, ManualResetStaysSetForEveryWaiter) {
    Event e(true, false);
    std::atomic<int> woke{0};
    Thread t1, t2;
    t1.Start([&] { e.Wait(); ++woke; });
    t2.Start([&] { e.Wait(); ++woke; });
    // Gives both threads time to reach their wait. A thread that is late still gets through,
    // because the event stays set.
    SleepMs(10);
    EXPECT_EQ(woke.load(), 0);
    e.Set();
    t1.Join();
    t2.Join();
    EXPECT_EQ(woke.load(), 2);
    EXPECT_TRUE(e.IsSet());
    e.Reset();
    EXPECT_EQ(e.Wait(0), kWaitTimeout);
    // The first argument selects manual reset, the second the initial state; two waits in a row
    // succeed because neither clears it.
    Event initially(true, true);
    EXPECT_EQ(initially.Wait(0), kWaitObject0);
    EXPECT_EQ(initially.Wait(0), kWaitObject0);
}

TEST(Semaphore, CountsUpToTheMaximum) {
    Semaphore s(0, 2);
    EXPECT_EQ(s.Wait(0), kWaitTimeout);
    EXPECT_TRUE(s.Release());
    EXPECT_TRUE(s.Release());
    EXPECT_FALSE(s.Release());  // over the maximum: refused
    // The refused release left the count at 2, so exactly two waits succeed and the third times
    // out.
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.Wait(0), kWaitObject0);
    EXPECT_EQ(s.Wait(0), kWaitObject0);
    EXPECT_EQ(s.Wait(5), kWaitTimeout);
    Thread t;
    t.Start([&] {
        SleepMs(5);
        s.Release();
    });
    EXPECT_EQ(s.Wait(), kWaitObject0);
    t.Join();
}

TEST(CriticalSection, RecursiveAndTryEnterFromOtherThread) {
    CriticalSection cs;
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter());  // the owner enters again
    // Starts as true, so that false can only come from the other thread having tried and failed.
    bool otherGot = true;
    Thread t;
    t.Start([&] { otherGot = cs.TryEnter(); });
    t.Join();
    EXPECT_FALSE(otherGot);
    // One Leave for each successful entry: Enter and TryEnter make two, and the lock is free for
    // the other thread only after both.
    cs.Leave();
    cs.Leave();
    t.Start([&] {
        otherGot = cs.TryEnter();
        if (otherGot) cs.Leave();
    });
    t.Join();
    EXPECT_TRUE(otherGot);
}

TEST(Thread, RunsWithSmallStackAndName) {
    Thread t;
    std::atomic<uint64_t> id{0};
    ASSERT_TRUE(t.Start([&] { id = Thread::CurrentId(); }, 16384, "Vosk Sub Thread Main Loop"));
    // A thread object takes no new function until Join, even if the first one has already
    // returned.
    EXPECT_FALSE(t.Start([] {}));  // still started
    t.Join();
    EXPECT_NE(id.load(), 0u);
    EXPECT_NE(id.load(), Thread::CurrentId());
    EXPECT_TRUE(t.Start([] {}));
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = MakeTempDir(); ASSERT_FALSE(dir_.empty()); }
    // TearDown also runs when the assertion in SetUp failed; dir_ is then empty and rm gets no
    // path.
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    std::string dir_;
};

TEST_F(FileTest, CreateReadSeekTell) {
    const std::string p = dir_ + "/a.bin";
    File f;
    EXPECT_FALSE(f.Open(p, File::Mode::Read));
    EXPECT_FALSE(f.Open(p, File::Mode::WriteExisting));  // never creates
    EXPECT_FALSE(FileExists(p));
    ASSERT_TRUE(f.Open(p, File::Mode::Create));
    ASSERT_TRUE(f.Write("hello world", 11));
    f.Close();
    EXPECT_EQ(FileSize(p), 11);
    ASSERT_TRUE(f.Open(p, File::Mode::Read));
    EXPECT_EQ(f.Size(), 11);
    ASSERT_TRUE(f.Seek(6));
    char buf[16] = {};
    // From offset 6 of 11 bytes, 5 are left of the 16 asked for. The zeroed buffer ends the text
    // for the string comparison.
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);  // short read at the end
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Tell(), 11);
    EXPECT_EQ(f.Read(buf, 4), 0u);
    f.Close();
    // This mode keeps the old contents: writing one byte at offset 0 changes "hello world" to
    // "Jello world", still 11 bytes long.
    ASSERT_TRUE(f.Open(p, File::Mode::WriteExisting));
    ASSERT_TRUE(f.Seek(0));
    ASSERT_TRUE(f.Write("J", 1));
    File second;
    EXPECT_FALSE(second.Open(p, File::Mode::WriteExisting));  // one writer at a time
    f.Close();
    std::vector<uint8_t> all;
    ASSERT_TRUE(ReadWholeFile(p, &all));
    EXPECT_EQ(std::string(all.begin(), all.end()), "Jello world");
    EXPECT_FALSE(ReadWholeFile(p, &all, 10));  // larger than allowed
    EXPECT_FALSE(f.Open(dir_, File::Mode::Read));  // a directory is not a file
}

TEST_F(FileTest, DirectoriesAndAtomicWrites) {
    const std::string deep = dir_ + "/x/y/z";
    EXPECT_FALSE(CreateDirectory(deep));  // one level only
    ASSERT_TRUE(CreateDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    ASSERT_TRUE(WriteFileAtomic(dir_ + "/x/data.bin", "new", 3));
    ASSERT_TRUE(WriteFileAtomic(dir_ + "/x/data.bin", "newer", 5));
    EXPECT_EQ(FileSize(dir_ + "/x/data.bin"), 5);
    EXPECT_FALSE(WriteFileAtomic(dir_ + "/missing/data.bin", "a", 1));
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(ListDirectory(dir_ + "/x", &entries));
    // Directory order is not guaranteed, so the entries are sorted before they are checked by
    // index.
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);  // no ".", "..", nor a leftover temporary file
    EXPECT_EQ(entries[0].name, "data.bin");
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_EQ(entries[1].name, "y");
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_FALSE(ListDirectory(dir_ + "/nope", &entries));
    EXPECT_TRUE(RenameFile(dir_ + "/x/data.bin", dir_ + "/x/moved.bin"));
    EXPECT_TRUE(RemoveFile(dir_ + "/x/moved.bin"));
    EXPECT_FALSE(FileExists(dir_ + "/x/moved.bin"));
}

TEST_F(FileTest, SaveDirectoryFollowsXdgThenHome) {
    // The flags tell an unset variable from an empty one, so that the end of the test can unset it
    // again instead of leaving it empty.
    std::string oldXdg, oldHome;
    const bool hadXdg = GetEnv("XDG_DATA_HOME", &oldXdg), hadHome = GetEnv("HOME", &oldHome);
    // The trailing slash must not appear twice in the result. The folder xdg does not exist yet,
    // so the call has to make it along with the game's own folder.
    SetEnv("XDG_DATA_HOME", (dir_ + "/xdg/").c_str());
    EXPECT_EQ(GetSaveDirectory(), dir_ + "/xdg/GumoGumoTarvexium/");
    EXPECT_TRUE(DirectoryExists(dir_ + "/xdg/GumoGumoTarvexium"));
    SetEnv("XDG_DATA_HOME", nullptr);
    SetEnv("HOME", (dir_ + "/home").c_str());
    EXPECT_EQ(GetSaveDirectory(), dir_ + "/home/.local/share/GumoGumoTarvexium/");
    SetEnv("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
    EXPECT_EQ(GetSaveDirectory(), dir_ + "/home/.local/share/GumoGumoTarvexium/");
    SetEnv("XDG_DATA_HOME", hadXdg ? oldXdg.c_str() : nullptr);
    SetEnv("HOME", hadHome ? oldHome.c_str() : nullptr);
}

TEST(Env, IntegerValues) {
    struct Case {
        const char* value;
        // 7 is the fallback passed below: "12x" gives 7 and not 12, because the whole text must be
        // a number.
        long want;
    } cases[] = {{"120", 120}, {"-3", -3}, {"12x", 7}, {"", 7}, {nullptr, 7}};
    for (const Case& c : cases) {
        SetEnv("GUMO_OS_TEST_INT", c.value);
        EXPECT_EQ(GetEnvInt("GUMO_OS_TEST_INT", 7), c.want) << (c.value ? c.value : "(unset)");
    }
    SetEnv("GUMO_OS_TEST_INT", nullptr);
}

}  // namespace
}  // namespace gumo::os
