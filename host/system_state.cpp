/*
 * Keeps two unrelated pieces of process-wide state. The window-event timer is set by a
 * notification and run down by updates; its functions take no lock themselves, so the caller must
 * hold it. The hold counts are changed by scopes and by ChangeScreenSaverHold, which share one
 * take and release pair so that the screen saver flag follows the keep-awake count.
 */
#include "host/system_state.h"

#include <mutex>

namespace gumo::host {
namespace {

// Window-event timer, under the renderer's lock.
int g_windowEventState = 0;  // 0 none, 1 moving or sizing, 2 ended recently
int g_windowEventCountdown = 0;

// The system lock and the counts it guards.
std::recursive_mutex g_systemLock;
int g_busy = 0;
int g_keepAwake = 0;
int g_secondKeepAwake = 0;
bool g_screenSaverAllowed = true;

void TakeKeepAwake() {
    if (g_keepAwake++ == 0) g_screenSaverAllowed = false;
}

// Call with g_systemLock held. A surplus release stops at 0; at -1 the next take would see a
// non-zero count and leave the screen saver allowed.
void ReleaseKeepAwake() {
    if (g_keepAwake == 0) return;
    if (--g_keepAwake == 0) g_screenSaverAllowed = true;
}

}  // namespace

void NotifyWindowEvent(bool moving) {
    g_windowEventState = moving ? 1 : 2;
    g_windowEventCountdown = 60;
}

void UpdateWindowEventTimer() {
    // State 1 has no time limit, so a long drag stays recent. After its end the countdown runs
    // from 60, and the 60th update clears the state.
    if (g_windowEventState != 2) return;
    if (--g_windowEventCountdown <= 0) {
        g_windowEventCountdown = 0;
        g_windowEventState = 0;
    }
}

bool IsWindowEventRecent() { return g_windowEventState != 0; }

void ResetWindowEventTimer() {
    g_windowEventState = 0;
    g_windowEventCountdown = 0;
}

SystemBusyScope::SystemBusyScope(bool busy, bool keepAwake, bool secondKeepAwake)
    : busy_(busy), keepAwake_(keepAwake), secondKeepAwake_(secondKeepAwake) {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    if (busy_) ++g_busy;
    if (keepAwake_) TakeKeepAwake();
    if (secondKeepAwake_) ++g_secondKeepAwake;
}

SystemBusyScope::~SystemBusyScope() {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    // The checks against 0 matter when ClearSystemBusyCounts ran during the scope's life: its
    // flags still ask for a release, but the counts may already be 0.
    if (secondKeepAwake_ && g_secondKeepAwake > 0) --g_secondKeepAwake;
    if (keepAwake_) ReleaseKeepAwake();
    if (busy_ && g_busy > 0) --g_busy;
}

bool ChangeScreenSaverHold(bool release) {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    bool none = g_keepAwake == 0;
    if (release) {
        ReleaseKeepAwake();
    } else {
        TakeKeepAwake();
    }
    return none;
}

void ClearSystemBusyCounts() {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    g_busy = 0;
    g_keepAwake = 0;
    g_secondKeepAwake = 0;
    g_screenSaverAllowed = true;
}

int GetSystemBusyCount() {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    return g_busy;
}

int GetKeepAwakeCount() {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    return g_keepAwake;
}

int GetSecondKeepAwakeCount() {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    return g_secondKeepAwake;
}

bool IsScreenSaverAllowed() {
    std::lock_guard<std::recursive_mutex> lock(g_systemLock);
    return g_screenSaverAllowed;
}

}  // namespace gumo::host
