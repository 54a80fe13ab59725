// The message box's own process: how it ends, and a quit signal to the game ending it together
// with what it started while it waits for the player. Each case runs in a forked test process,
// since the quit handlers and their flag belong to the whole process.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "src/platform/os/window/window.h"

namespace gumo::os {
namespace message_box_test {

int g_heldFd = -1;  // write end of the test's pipe, held by every process of a box

bool ShowClosed(const char*, const char*) { return true; }
bool ShowFailed(const char*, const char*) { return false; }
// A box that waits for the player, in a child of its own as SDL's X11 box does; both pids go to
// the test once they are up.
bool ShowAndWait(const char*, const char*) {
    const pid_t inner = fork();
    if (inner == 0) {
        for (;;) pause();
    }
    const pid_t pids[2] = {getpid(), inner};
    if (write(g_heldFd, pids, sizeof pids) != static_cast<ssize_t>(sizeof pids)) return false;
    for (;;) pause();
}

// Runs fn in a forked test process (with the quit handlers installed) and answers its exit code,
// or -1 when it did not end within the time (then it is killed).
int RunForked(int (*fn)(), int seconds = 20) {
    const pid_t pid = fork();
    if (pid == 0) {
        ClearQuitSignal();
        InstallQuitSignalHandlers();
        _exit(fn());
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        poll(nullptr, 0, 5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MessageBoxProcess, EndsAsTheBoxEnded) {
    EXPECT_EQ(RunForked([] { return static_cast<int>(RunMessageBoxProcess(ShowClosed, "t", "c")); }),
              static_cast<int>(MessageBoxEnd::Closed));
    EXPECT_EQ(RunForked([] { return static_cast<int>(RunMessageBoxProcess(ShowFailed, "t", "c")); }),
              static_cast<int>(MessageBoxEnd::Failed));
    // Asked to quit before the box: no wait for a player.
    EXPECT_EQ(RunForked([] {
                  raise(SIGTERM);
                  return static_cast<int>(RunMessageBoxProcess(ShowAndWait, "t", "c"));
              }),
              static_cast<int>(MessageBoxEnd::Interrupted));
}

// SIGTERM or SIGINT to the waiting process ends the box, the process the box started, and the
// wait; the caller hears that the box was interrupted.
TEST(MessageBoxProcess, AQuitSignalEndsTheBoxAndWhatItStarted) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t waiter = fork();
        if (waiter == 0) {
            close(fds[0]);
            g_heldFd = fds[1];
            ClearQuitSignal();
            InstallQuitSignalHandlers();
            _exit(static_cast<int>(RunMessageBoxProcess(ShowAndWait, "t", "c")));
        }
        close(fds[1]);
        pid_t pids[2] = {0, 0};
        pollfd p{fds[0], POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 20000), 1) << "the box came up";
        ASSERT_EQ(read(fds[0], pids, sizeof pids), static_cast<ssize_t>(sizeof pids));
        kill(waiter, sig);
        // Every holder of the pipe (the waiter, the box and its child) gone: end of file.
        char byte = 0;
        const bool ended = poll(&p, 1, 20000) == 1 && read(fds[0], &byte, 1) == 0;
        if (!ended)
            for (pid_t pid : {waiter, pids[0], pids[1]}) kill(pid, SIGKILL);
        EXPECT_TRUE(ended) << "a process of the box outlived the signal";
        int status = 0;
        ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(MessageBoxEnd::Interrupted));
        close(fds[0]);
    }
}

}  // namespace message_box_test
}  // namespace gumo::os
