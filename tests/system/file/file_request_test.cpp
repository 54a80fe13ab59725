// Blocking file calls register with the sub-thread loop: while the main thread waits in one and
// the loading screen shows, the sub thread draws frames through its hooks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "src/platform/os/time.h"
#include "src/system/core/subthread.h"
#include "src/system/file/file.h"

namespace gumo::file {
namespace {

std::atomic<int> g_frames{0};
std::atomic<int> g_handOvers{0};
std::atomic<int> g_takeBacks{0};

class FileRequest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/gumo_file_request_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        g_frames = g_handOvers = g_takeBacks = 0;
        SubThreadHooks hooks;
        hooks.handOverRenderer = [] { ++g_handOvers; };
        hooks.takeBackRenderer = [] { ++g_takeBacks; };
        hooks.endFrame = [] { ++g_frames; };
        SetSubThreadHooks(hooks);
        SubThreadDisplay loading;
        loading.isShowing = [] { return true; };
        SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, loading);
        ASSERT_TRUE(SubThreadStart());
        SetMainThreadInFrameUpdate(true);
    }
    void TearDown() override {
        SetMainThreadInFrameUpdate(false);
        SubThreadStop();
        SetSubThreadHooks({});
        SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, {});
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

// The open of a pipe blocks until a writer comes: a stand-in for a slow disk. The writer comes
// only after the sub thread has drawn three loading frames, so those frames were drawn while the
// main thread waited. The open then completes (refused: a pipe is no regular file), the renderer
// comes back to the main thread and no frame follows.
TEST_F(FileRequest, MainThreadWaitingInAnOpenGetsLoadingFrames) {
    const std::string pipe = dir_ + "/slow";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        for (int i = 0; i < 5000 && g_frames.load() < 3; ++i) os::SleepMs(1);
        const int fd = open(pipe.c_str(), O_WRONLY);
        if (fd >= 0) close(fd);
    });
    FileInputStream stream(2);
    const FileResult r = stream.Open(pipe.c_str());
    writer.join();
    EXPECT_FALSE(r.IsSucceeded());
    const int drawn = g_frames.load();
    EXPECT_GE(drawn, 3);
    EXPECT_EQ(g_handOvers.load(), 1);
    EXPECT_EQ(g_takeBacks.load(), 1);
    EXPECT_EQ(SubThreadMainLoop::ActiveRequestCount(), 0u);
    os::SleepMs(30);
    EXPECT_EQ(g_frames.load(), drawn);
}

// Reads and closes register too: each call of a regular file is one request, handed over and
// back once; a read on a worker thread hands nothing over.
TEST_F(FileRequest, EveryCallOfAStreamIsOneRequest) {
    const std::string path = dir_ + "/data";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("GUMO", f);
        std::fclose(f);
    }
    FileInputStream stream(2);
    ASSERT_TRUE(stream.Open(path.c_str()).IsSucceeded());
    char buf[4];
    EXPECT_EQ(stream.Read(buf, 4), 4u);
    stream.Seek(0, 0);
    stream.ReadAsync(buf, 4);
    stream.WaitAsyncRead();
    EXPECT_EQ(stream.AsyncBytesRead(), 4u);
    stream.Close();
    EXPECT_EQ(g_handOvers.load(), 3);  // open, read, close on the main thread
    EXPECT_EQ(g_takeBacks.load(), 3);
    EXPECT_EQ(SubThreadMainLoop::ActiveRequestCount(), 0u);
}

}  // namespace
}  // namespace gumo::file
