// Small process-wide state of the host that other subsystems read or hold without depending on
// the frame loop: the window-event timer and the busy and keep-awake scopes.
//
// Rules:
// - Window-event timer: NotifyWindowEvent(true) while the window is moved or sized, (false) when
//   that ended; IsWindowEventRecent stays true until 60 timer updates after the end. The frame
//   loop updates it once a frame under the renderer's lock (the sub-thread loop does too).
// - Busy and keep-awake holds are counted under the system lock. The first keep-awake hold
//   forbids the screen saver, the last release allows it again. Counts never go below 0.
#pragma once

namespace gumo::host {

void NotifyWindowEvent(bool moving);
void UpdateWindowEventTimer();
bool IsWindowEventRecent();
void ResetWindowEventTimer();

class SystemBusyScope {
public:
    // Takes every kind whose flag is true.
    SystemBusyScope(bool busy, bool keepAwake, bool secondKeepAwake);
    // Releases the second keep-awake, then the keep-awake, then the busy kind.
    ~SystemBusyScope();
    SystemBusyScope(const SystemBusyScope&) = delete;
    SystemBusyScope& operator=(const SystemBusyScope&) = delete;

private:
    bool busy_;
    bool keepAwake_;
    bool secondKeepAwake_;
};

// Takes (release false) or releases (release true) one keep-awake hold without a scope; true when
// no hold existed before the call.
bool ChangeScreenSaverHold(bool release);

// Clears the counts (start-up).
void ClearSystemBusyCounts();
int GetSystemBusyCount();
int GetKeepAwakeCount();
int GetSecondKeepAwakeCount();
bool IsScreenSaverAllowed();

}  // namespace gumo::host
