/*
 * Runs a stored function on a POSIX thread and joins it. Start fills in the function and name
 * before creating the thread, because Entry reads them through the object's pointer; the object
 * must stay alive until Join returns.
 */
#include "src/platform/os/thread.h"

#include <climits>
#include <sys/syscall.h>
#include <unistd.h>

namespace gumo::os {

Thread::~Thread() { Join(); }

void* Thread::Entry(void* self) {
    auto* t = static_cast<Thread*>(self);
    // Linux rejects names longer than 15 bytes plus the terminator instead of cutting them.
    if (!t->name_.empty()) pthread_setname_np(pthread_self(), t->name_.substr(0, 15).c_str());
    t->fn_();
    return nullptr;
}

bool Thread::Start(std::function<void()> fn, size_t stackSize, const char* name) {
    // started_ stays true after the function has returned, until Join clears it, so a finished
    // thread still blocks a restart.
    if (started_) return false;
    fn_ = std::move(fn);
    name_ = name ? name : "";
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize > 0) {
        // Small stacks of the original (16 KiB) are too tight for sanitizer builds and the C
        // library; never go below 256 KiB.
        size_t s = stackSize < 262144 ? 262144 : stackSize;
        if (s < static_cast<size_t>(PTHREAD_STACK_MIN)) s = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attr, s);
    }
    const int rc = pthread_create(&handle_, &attr, &Thread::Entry, this);
    pthread_attr_destroy(&attr);
    started_ = rc == 0;
    return started_;
}

void Thread::Join() {
    if (!started_) return;
    pthread_join(handle_, nullptr);
    started_ = false;
}

uint64_t Thread::CurrentId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

}  // namespace gumo::os
