#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "src/platform/os/window/window.h"

namespace gumo::os {
namespace message_box_process {

bool ShowWithSdl(const char* text, const char* caption) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
}

// The box's process and whatever it started (the X11 box of SDL runs in a child of its own).
void EndGroup(pid_t child, int sig) {
    if (kill(-child, sig) != 0) kill(child, sig);
}

// Waits until every holder of the pipe's write end is gone (true) or the time runs out (false);
// timeoutMs < 0 waits without a limit. With watchQuit, a quit signal ends the wait: false, with
// *quit set.
bool WaitForEnd(int readFd, int timeoutMs, const sigset_t* waitMask, bool watchQuit, bool* quit) {
    for (;;) {
        if (watchQuit && QuitSignalReceived()) {
            *quit = true;
            return false;
        }
        pollfd p{readFd, POLLIN, 0};
        const timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        const int n = ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, waitMask);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char byte = 0;
        const ssize_t got = read(readFd, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return true;
    }
}

}  // namespace message_box_process

MessageBoxEnd RunMessageBoxProcess(MessageBoxShow show, const char* text, const char* caption) {
    namespace mbp = message_box_process;
    // SIGINT and SIGTERM stay blocked except inside the wait, so that one arriving between the
    // check of the quit flag and the wait still wakes it.
    sigset_t quitSignals, before;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &quitSignals, &before);
    sigset_t waitMask = before;
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);

    int fds[2];
    if (pipe(fds) != 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return MessageBoxEnd::Failed;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The box's process: a group of its own, so that the box SDL shows from a child of this
        // one ends with it; the signals at their defaults; gone when the game is.
        setpgid(0, 0);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        _exit(show(text, caption) ? 0 : 1);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return MessageBoxEnd::Failed;
    }
    setpgid(child, child);

    // The pipe reads its end once the box's process and everything it started are gone.
    bool quit = false;
    if (!mbp::WaitForEnd(fds[0], -1, &waitMask, true, &quit) && quit) {
        mbp::EndGroup(child, SIGTERM);
        bool ignored = false;
        if (!mbp::WaitForEnd(fds[0], 2000, &waitMask, false, &ignored)) mbp::EndGroup(child, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (quit) return MessageBoxEnd::Interrupted;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? MessageBoxEnd::Closed : MessageBoxEnd::Failed;
}

void ShowMessageBox(const char* text, const char* caption) {
    if (HasDisplay() && RunMessageBoxProcess(&message_box_process::ShowWithSdl, text, caption) != MessageBoxEnd::Failed)
        return;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace gumo::os
