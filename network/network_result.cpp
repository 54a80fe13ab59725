/*
 * Keeps failures in a small stack of rising severity and deals with them one at a time. Push adds
 * an entry, but Dispatch acts only on the current one; the others wait until PopError moves on. A
 * failure of level 2 to 4 reaches the error scene through a pending kind and value that all stacks
 * share.
 */
#include "network/network_result.h"

#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace gumo::net {
namespace {

uint32_t g_pendingKind = 0;
int32_t g_pendingValue = 0;
SoundStop g_soundStop = nullptr;

}  // namespace

void SetErrorSoundStop(SoundStop stop) { g_soundStop = stop; }

NetworkResult::NetworkResult(int32_t defaultCode, uint32_t mode) : defaultCode_(defaultCode), mode_(mode) {}

void NetworkResult::SetHandler(Handler handler, void* context) {
    handler_ = handler;
    handlerContext_ = context;
}

void NetworkResult::Push(int32_t code, int32_t level) {
    if (top_ >= 0) {
        if (entries_[top_].level >= level) return;
        // ErrorKindOf gives a value other than 0 only for kind 2, such as code -30 at level 3;
        // until the scene takes it, a level 4 failure overwrites that entry.
        if (GetPendingErrorValue() != 0) {
            entries_[top_] = {code, level};
            if (current_ == top_) Dispatch();
            return;
        }
    } else if (level >= 2) {
        if (g_soundStop != nullptr) g_soundStop(false);
    }
    if (top_ + 1 >= kEntries) return;  // cannot happen: levels only grow up the stack
    ++top_;
    entries_[top_] = {code, level};
    if (current_ == top_) Dispatch();
}

void NetworkResult::Dispatch() {
    for (;;) {
        const NetworkErrorEntry e = entries_[current_];
        if (e.level == 1) {
            if (handler_ != nullptr) handler_(e.code, e.level, 1, handlerContext_);
            entries_[current_] = {defaultCode_, 0};
            if (current_ >= top_) {
                top_ = -1;
                current_ = 0;
                return;
            }
            // The handler may have pushed a worse failure while it ran; Push left it waiting above
            // current_, and the loop now dispatches it.
            ++current_;
            continue;
        }
        if (e.level >= 2 && e.level <= 4) {
            int32_t value = 0;
            const uint32_t kind = ErrorKindOf(e.code, e.level, &value);
            log::Info("network: error %d at level %d (kind %u)", e.code, e.level, kind);
            SetPendingError(kind, value);
            SceneSwitcher::Request(kNetworkErrorScene);
        }
        return;
    }
}

void NetworkResult::PopError() {
    if (top_ < 0) return;
    entries_[current_] = {defaultCode_, 0};
    if (current_ < top_) {
        ++current_;
        Dispatch();
    } else {
        top_ = -1;
        current_ = 0;
    }
}

void SetPendingError(uint32_t kind, int32_t value) {
    g_pendingKind = kind;
    g_pendingValue = value;
}
int32_t GetPendingErrorValue() { return g_pendingValue; }
uint32_t GetPendingErrorKind() { return g_pendingKind; }
void TakePendingError(uint32_t* kind, int32_t* value) {
    *kind = g_pendingKind;
    *value = g_pendingValue;
    // With the value back at 0, a worse failure stacks above the shown entry and waits for
    // PopError.
    g_pendingKind = 0;
    g_pendingValue = 0;
}

uint32_t ErrorKindOf(int32_t code, int32_t level, int32_t* value) {
    *value = 0;
    if (level == 2) {
        if (code == -22) return 12;
        if (code == -20) return 11;
        return 1;
    }
    if (code >= -20 && code <= -12) return static_cast<uint32_t>(-code - 9);
    if (code >= -11 && code <= -1) return 0;
    *value = code;
    // Code -21 at level 4 fits neither range, so it gives kind 2 and value -21.
    return 2;
}

}  // namespace gumo::net
