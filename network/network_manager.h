// Network manager: the online services' per-frame driver.
//
// Rules:
// - One manager per process, created by the run function after the boot task
//   (CreateNetworkManager) and deleted at shutdown (DeleteNetworkManager), which stops it and
//   steps it until its modules are gone.
// - The frame loop calls Update before and PostUpdate after the task passes, and only while the
//   manager is active (not idle).
// - Until the online services are built the manager stays idle: no modules, no mode, no errors.
//   Its operations are virtual so the frame loop can be driven by a double in tests.
#pragma once

namespace gumo::net {

// The matching module's per-frame message queue, as far as the frame loop asks.
class BaseMatching {
public:
    virtual ~BaseMatching() = default;
    // True when the queue is not started or its last send was not refused.
    virtual bool IsQueueReady() const = 0;
};

class NetworkManager {
public:
    enum class State { Idle, Starting, Running, Stopping };
    enum class Mode { None, Local, Internet };

    virtual ~NetworkManager() = default;

    // The state is not idle (starting, running or stopping).
    virtual bool IsActive() const { return state_ != State::Idle; }
    virtual bool IsBusy() const { return state_ == State::Starting || state_ == State::Stopping; }
    virtual bool IsLocalMode() const { return mode_ == Mode::Local; }
    virtual bool IsInternetMode() const { return mode_ == Mode::Internet; }
    // The matching module, or nullptr when none runs.
    virtual BaseMatching* GetMatching() { return nullptr; }
    // The error stack holds an entry.
    virtual bool HasError() const { return false; }

    // Per-frame steps.
    virtual void Update();
    virtual void PostUpdate() {}

    // Declares the connection lost (the frame loop's 900-frame rule among others).
    virtual void HandleConnectionLost();
    // Begins stopping; Update then tears the modules down.
    virtual void Stop();
    // True while any module still exists.
    virtual bool HasModules() const { return false; }

    State GetState() const { return state_; }

protected:
    State state_ = State::Idle;
    Mode mode_ = Mode::None;
};

// Process-wide manager.
void CreateNetworkManager();
void DeleteNetworkManager();
NetworkManager* GetNetworkManager();

namespace NetworkResult {
// The manager's error stack holds an entry (false when there is no manager).
bool HasError();
}  // namespace NetworkResult

}  // namespace gumo::net
