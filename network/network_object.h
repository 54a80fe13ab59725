// The base of every module of the network manager (sign-in, matching, ranking, data store).
//
// Online work is a request polled per frame: an operation starts a request (refused while the
// module is busy), the caller polls IsBusy each frame and then reads IsSucceeded. One request at a
// time per module; nothing blocks.
#pragma once

namespace gumo::net {

class NetworkResult;
class NetworkManager;

class NetworkObject {
public:
    virtual ~NetworkObject() = default;
    // A request is in progress.
    virtual bool IsBusy() const = 0;
    // The result of the last finished request.
    virtual bool IsSucceeded() const = 0;
    // Once, when the manager reaches this module during start-up.
    virtual void Start() = 0;
    // Once, when the manager begins to remove this module; it is deleted once not busy.
    virtual void Terminate() = 0;
    // Once a frame while the module exists.
    virtual void Update() {}
    // The manager's error stack, given right after the module is made.
    virtual void SetErrorStack(NetworkResult* stack) { errorStack_ = stack; }
    NetworkResult* errorStack() const { return errorStack_; }
    // The manager that owns the module (its session's other modules and the connection-lost
    // rule), given with the error stack; null outside a session.
    void SetManager(NetworkManager* manager) { manager_ = manager; }
    NetworkManager* manager() const { return manager_; }

protected:
    NetworkResult* errorStack_ = nullptr;
    NetworkManager* manager_ = nullptr;
};

}  // namespace gumo::net
