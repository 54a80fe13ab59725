// Network manager: the one object through which the game reaches the online services.
//
// It owns a short list of modules (sign-in, matching, ranking, data store) behind the
// NetworkObject interface, starts them one at a time, updates them once a frame, removes them one
// at a time in reverse order, and owns the session's error stack and the ranking manager.
//
// Rules:
// - One manager per process: CreateNetworkManager at start-up, DeleteNetworkManager at shutdown
//   (it stops the session and steps it until its modules are gone).
// - States: idle (no modules, mode none) -> Start -> starting (each module's Start, then its
//   Update until it is not busy, in order) -> running -> Stop -> stopping (the last module gets
//   Terminate and is deleted once not busy, then the one before it) -> idle. Start in a mode with
//   no modules leaves the manager running at once. Start is for an idle manager only.
// - Internet mode makes, in this order: sign-in, matching, ranking, data store, then the ranking
//   manager, and takes a keep-awake hold for the session. Local mode makes the local matching
//   only. The modules come from the module factory, so the matching and sign-in modules plug in
//   where they are built (a factory that makes none of a kind leaves that slot empty).
// - Every Start takes the system's busy hold, which lasts until the modules are gone.
// - The frame loop calls Update before the scene step and PostUpdate after the task passes, while
//   IsActive.
// - HandleConnectionLost is the one rule that turns a lost connection during a league match
//   into a result: when the league mark is set (from the queue start on, so a start broken off
//   in character select or the settings counts too), the hub reported the other member gone
//   (HasMemberDeparted) while this player's own link to it still stands (IsServiceReachable),
//   and unless the window was moved or resized within the last 60 frames, the local player is
//   credited with the win and 32 rate points (ApplyConnectionLostCredit), which the result's
//   rate upload then brings to the hub's boards. A stall or time-out the hub did not confirm,
//   and a lost link to the hub, credit nothing. The league mark is cleared, and in every case
//   error -11 at level 2 is pushed (the connection is lost; back to the network top menu).
// - Teardown never hangs: StopAndWait and DeleteNetworkManager give the modules a bounded number
//   of steps to finish, then delete what remains (their pending store answers are dropped).
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "network/network_object.h"
#include "network/network_result.h"

namespace gumo::net {

class BaseMatching;
class BaseMatchingInet;
class BaseRanking;
class BaseDataStore;
class NetworkRankingManager;

// What the manager asks of the host (window and keep-awake state live above it).
struct NetworkHostServices {
    // The window is being moved or resized, or was within the last 60 frames.
    std::function<bool()> isWindowMoveActive;
    // Takes (release false) or releases (release true) a keep-awake hold.
    std::function<void(bool release)> changeScreenSaverHold;
    // Takes the system's busy hold; it lasts as long as the answered object.
    std::function<std::shared_ptr<void>()> takeBusyScope;
};

class SteamWrapper;

// Makes the modules of a session; each may answer null (no module of that kind). The store-platform
// modules work on the given store wrapper (null: the process-wide one).
class NetworkModuleFactory {
public:
    explicit NetworkModuleFactory(SteamWrapper* wrapper = nullptr) : wrapper_(wrapper) {}
    virtual ~NetworkModuleFactory() = default;
    virtual std::unique_ptr<NetworkObject> CreateAuthentication();
    virtual std::unique_ptr<BaseMatching> CreateInternetMatching();
    virtual std::unique_ptr<BaseMatching> CreateLocalMatching();
    virtual std::unique_ptr<BaseRanking> CreateRanking();
    virtual std::unique_ptr<BaseDataStore> CreateDataStore();
    virtual std::unique_ptr<NetworkRankingManager> CreateRankingManager();

protected:
    SteamWrapper* wrapper_;
};

class NetworkManager {
public:
    enum class State { Idle, Starting, Running, Stopping };
    enum class Mode { Local, Internet, None };
    static constexpr int kMaxModules = 8;
    static constexpr int kTeardownSteps = 600;

    explicit NetworkManager(std::unique_ptr<NetworkModuleFactory> factory = nullptr, NetworkHostServices host = {});
    virtual ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Begins a session in local or internet mode.
    void Start(Mode mode);
    virtual void Update();
    virtual void PostUpdate();
    virtual void Stop();
    // Stop, then Update until idle (bounded; see the rules).
    void StopAndWait();
    virtual void HandleConnectionLost();

    virtual bool IsActive() const { return state_ != State::Idle; }
    // Starting, or any module busy.
    bool IsBusy() const;
    virtual bool IsInternetMode() const { return state_ != State::Idle && mode_ == Mode::Internet; }
    virtual bool IsLocalMode() const { return state_ != State::Idle && mode_ == Mode::Local; }
    bool IsInternetRequested() const { return state_ != State::Idle && requestedMode_ == Mode::Internet; }
    // The matching module exists, is an online one and has no request running.
    bool IsMatchingIdle() const;
    // In internet mode the connected members of the matching module (bit per member index), else 0.
    uint32_t GetMemberMask() const;
    virtual bool HasError() const { return errorStack_ != nullptr && errorStack_->HasError(); }
    bool HasModules() const { return moduleCount_ > 0; }
    State GetState() const { return state_; }
    Mode GetMode() const { return mode_; }

    NetworkObject* GetAuthentication() const { return authentication_; }
    // Virtual as a test seam: a test's manager hands the frame loop a matching module of its own.
    virtual BaseMatching* GetMatching() { return matching_; }
    // The matching module when it is an online one.
    BaseMatchingInet* GetMatchingInet() const;
    BaseRanking* GetRanking() const { return ranking_; }
    BaseDataStore* GetDataStore() const { return dataStore_; }
    NetworkResult* GetErrorStack() const { return errorStack_.get(); }
    NetworkRankingManager* GetRankingManager() const { return rankingManager_.get(); }

    // Forwarders to the matching module (nothing without one).
    void LeaveLobby(uint8_t flag);
    void KickMember(uint32_t slot);
    void ShowMemberProfile(uint32_t member);
    void SetRoomMode();
    void SetLeagueMode();
    void SetReceiveHandler(void (*handler)(void*, uint32_t, const uint8_t*, uint16_t), void* context);
    void ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter);

protected:
    State state_ = State::Idle;
    Mode mode_ = Mode::None;

private:
    void Append(std::unique_ptr<NetworkObject> module);
    void RemoveLast();
    void Finish();
    void ForceTeardown();

    std::unique_ptr<NetworkModuleFactory> factory_;
    NetworkHostServices host_;
    std::unique_ptr<NetworkObject> modules_[kMaxModules];
    int moduleCount_ = 0;
    NetworkObject* authentication_ = nullptr;
    BaseMatching* matching_ = nullptr;
    BaseRanking* ranking_ = nullptr;
    BaseDataStore* dataStore_ = nullptr;
    std::unique_ptr<NetworkResult> errorStack_;
    std::unique_ptr<NetworkRankingManager> rankingManager_;
    int startIndex_ = 0;
    Mode requestedMode_ = Mode::None;
    bool keepAwake_ = false;
    std::shared_ptr<void> busyScope_;  // from Start until the modules are gone
};

// The credit of a league match lost by a broken connection: the win flag of the local player's
// set-up is (not moved), and unless moved the rate gains 32 (at most 50000).
void ApplyConnectionLostCredit(uint32_t ownIndex, bool windowMoved);

// Process-wide manager.
void CreateNetworkManager(NetworkHostServices host = {});
void DeleteNetworkManager();
NetworkManager* GetNetworkManager();

}  // namespace gumo::net
