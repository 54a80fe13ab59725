/*
 * Owns the network modules of one session and drives them through start, run and stop. Start
 * builds the list for the mode and starts its first entry; Update then starts the others one by
 * one, each after the one before has stopped being busy, and runs them all together afterwards.
 * Stopping walks the same list backwards, so a module goes before those it was started after. The
 * typed pointers such as matching_ are borrowed views into that list and are cleared before their
 * module is destroyed. Calls meant for online matching do nothing in other modes.
 */
#include "network/network_manager.h"

#include <algorithm>

#include "network/authentication.h"
#include "network/data_store.h"
#include "network/matching_inet.h"
#include "network/matching.h"
#include "network/ranking.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "src/system/core/log.h"

namespace gumo::net {
namespace {

std::unique_ptr<NetworkManager> g_manager;
// Set by the constructor and not by CreateNetworkManager, so it is already valid while a manager
// is being built and stays so while its modules are destroyed.
NetworkManager* g_instance = nullptr;

}  // namespace

std::unique_ptr<NetworkObject> NetworkModuleFactory::CreateAuthentication() {
    return std::make_unique<AuthenticationInet_Win>();
}
std::unique_ptr<BaseMatching> NetworkModuleFactory::CreateInternetMatching() {
    return std::make_unique<MatchingInet_Win>(wrapper_);
}
std::unique_ptr<BaseMatching> NetworkModuleFactory::CreateLocalMatching() { return std::make_unique<MatchingLocal_Win>(); }
std::unique_ptr<BaseRanking> NetworkModuleFactory::CreateRanking() { return std::make_unique<Ranking_Win>(); }
std::unique_ptr<BaseDataStore> NetworkModuleFactory::CreateDataStore() { return std::make_unique<DataStore_Win>(); }
std::unique_ptr<NetworkRankingManager> NetworkModuleFactory::CreateRankingManager() {
    return std::make_unique<NetworkRankingManager>();
}

// A null factory selects the default one, which is how CreateNetworkManager builds its instance.
NetworkManager::NetworkManager(std::unique_ptr<NetworkModuleFactory> factory, NetworkHostServices host)
    : factory_(factory ? std::move(factory) : std::make_unique<NetworkModuleFactory>()), host_(std::move(host)) {
    g_instance = this;
}

// Releases in reverse order of creation without waiting for busy modules; DeleteNetworkManager
// runs StopAndWait beforehand for an orderly end.
NetworkManager::~NetworkManager() {
    rankingManager_.reset();
    while (moduleCount_ > 0) modules_[--moduleCount_].reset();
    if (keepAwake_ && host_.changeScreenSaverHold) host_.changeScreenSaverHold(true);
    busyScope_.reset();
    if (g_instance == this) g_instance = nullptr;
}

void NetworkManager::Append(std::unique_ptr<NetworkObject> module) {
    if (!module || moduleCount_ >= kMaxModules) return;
    // Modules receive a raw pointer, so the error stack has to exist before the first Append and
    // outlive the modules; Finish resets it only once the list is empty.
    module->SetErrorStack(errorStack_.get());
    module->SetManager(this);
    modules_[moduleCount_++] = std::move(module);
}

void NetworkManager::Start(Mode mode) {
    mode_ = mode;
    requestedMode_ = mode;
    if (host_.takeBusyScope) busyScope_ = host_.takeBusyScope();
    errorStack_ = std::make_unique<NetworkResult>(0, static_cast<uint32_t>(mode));
    if (requestedMode_ == Mode::Local) {
        std::unique_ptr<BaseMatching> m = factory_->CreateLocalMatching();
        matching_ = m.get();
        Append(std::move(m));
    } else if (requestedMode_ == Mode::Internet) {
        // The order of these Append calls is the start order: authentication, matching, ranking,
        // data store. Stopping runs from the data store back to authentication.
        std::unique_ptr<NetworkObject> a = factory_->CreateAuthentication();
        authentication_ = a.get();
        Append(std::move(a));
        std::unique_ptr<BaseMatching> m = factory_->CreateInternetMatching();
        matching_ = m.get();
        Append(std::move(m));
        std::unique_ptr<BaseRanking> r = factory_->CreateRanking();
        ranking_ = r.get();
        Append(std::move(r));
        std::unique_ptr<BaseDataStore> d = factory_->CreateDataStore();
        dataStore_ = d.get();
        Append(std::move(d));
        rankingManager_ = factory_->CreateRankingManager();
        if (host_.changeScreenSaverHold) host_.changeScreenSaverHold(false);
        // Remembers that the hold was changed, so that Finish or the destructor makes the opposite
        // call once.
        keepAwake_ = true;
    }
    state_ = State::Running;
    if (moduleCount_ > 0) {
        startIndex_ = 0;
        // Only the first module starts here. With no modules, as in a mode that creates none, the
        // state stays Running.
        modules_[0]->Start();
        state_ = State::Starting;
    }
}

void NetworkManager::Update() {
    switch (state_) {
    case State::Starting: {
        NetworkObject* m = modules_[startIndex_].get();
        // Only the module being started is updated in this state; those already started get their
        // next Update in Running.
        m->Update();
        if (m->IsBusy()) break;
        ++startIndex_;
        // Slots past the last module are null, so either the array bound or an empty slot ends the
        // start sequence.
        if (startIndex_ < kMaxModules && modules_[startIndex_]) {
            modules_[startIndex_]->Start();
            break;
        }
        state_ = State::Running;
        break;
    }
    case State::Running:
        if (rankingManager_) rankingManager_->Update();
        for (int i = 0; i < moduleCount_; ++i) modules_[i]->Update();
        break;
    case State::Stopping: {
        NetworkObject* last = modules_[moduleCount_ - 1].get();
        last->Update();
        if (last->IsBusy()) break;
        // Destroys the finished module before the next one is told to terminate, so at most one is
        // shutting down at a time.
        RemoveLast();
        if (moduleCount_ > 0) {
            modules_[moduleCount_ - 1]->Terminate();
            break;
        }
        Finish();
        break;
    }
    case State::Idle:
        break;
    }
}

// Clears whichever borrowed pointer refers to the module first, so that no accessor can return it
// once it is destroyed.
void NetworkManager::RemoveLast() {
    NetworkObject* last = modules_[moduleCount_ - 1].get();
    if (authentication_ == last) authentication_ = nullptr;
    if (matching_ == last) matching_ = nullptr;
    if (ranking_ == last) ranking_ = nullptr;
    if (dataStore_ == last) dataStore_ = nullptr;
    modules_[--moduleCount_].reset();
}

void NetworkManager::Finish() {
    authentication_ = nullptr;
    matching_ = nullptr;
    ranking_ = nullptr;
    dataStore_ = nullptr;
    errorStack_.reset();
    if (keepAwake_) {
        if (host_.changeScreenSaverHold) host_.changeScreenSaverHold(true);
        keepAwake_ = false;
    }
    busyScope_.reset();
    mode_ = Mode::None;
    state_ = State::Idle;
}

void NetworkManager::PostUpdate() {
    if (matching_ != nullptr) matching_->OnPostUpdate();
}

// Only begins the shutdown: the last module is told to terminate and later Update calls do the
// rest. The ranking manager goes at once, ahead of the modules.
void NetworkManager::Stop() {
    rankingManager_.reset();
    if (moduleCount_ == 0) return;
    modules_[moduleCount_ - 1]->Terminate();
    state_ = State::Stopping;
}

// Last resort for modules that stayed busy: they are destroyed from the last to the first without
// waiting for them to finish.
void NetworkManager::ForceTeardown() {
    log::Warn("network: %d module(s) still busy at teardown; their requests are dropped", moduleCount_);
    rankingManager_.reset();
    while (moduleCount_ > 0) RemoveLast();
    Finish();
}

void NetworkManager::StopAndWait() {
    Stop();
    // Calls Update back to back without a pause, so kTeardownSteps limits the number of steps and
    // not a time.
    for (int i = 0; i < kTeardownSteps && (state_ != State::Idle || moduleCount_ > 0); ++i) Update();
    if (moduleCount_ > 0) ForceTeardown();
}

bool NetworkManager::IsBusy() const {
    // The whole start sequence counts as busy, even at a moment when no single module reports that
    // it is.
    if (state_ == State::Starting) return true;
    for (int i = 0; i < moduleCount_; ++i)
        if (modules_[i]->IsBusy()) return true;
    return false;
}

// The IsOnline test is what makes the downcast valid; local matching gives null, and the callers
// below then do nothing.
BaseMatchingInet* NetworkManager::GetMatchingInet() const {
    return matching_ != nullptr && matching_->IsOnline() ? static_cast<BaseMatchingInet*>(matching_) : nullptr;
}

bool NetworkManager::IsMatchingIdle() const {
    return matching_ != nullptr && matching_->IsOnline() && !matching_->IsBusy();
}

uint32_t NetworkManager::GetMemberMask() const {
    if (!IsInternetMode() || matching_ == nullptr) return 0;
    return matching_->GetConnectedMemberMask();
}

// Goes to matching of either kind, unlike the neighbouring calls that need the online type.
void NetworkManager::LeaveLobby(uint8_t flag) {
    if (matching_ != nullptr) matching_->LeaveLobby(flag);
}
void NetworkManager::KickMember(uint32_t slot) {
    if (BaseMatchingInet* m = GetMatchingInet()) m->KickMember(slot);
}
void NetworkManager::ShowMemberProfile(uint32_t member) {
    if (BaseMatchingInet* m = GetMatchingInet()) m->ShowMemberProfile(member);
}
void NetworkManager::SetRoomMode() {
    if (BaseMatchingInet* m = GetMatchingInet()) m->SetMatchMode(BaseMatchingInet::kRoomMatch);
}
void NetworkManager::SetLeagueMode() {
    if (BaseMatchingInet* m = GetMatchingInet()) m->SetMatchMode(BaseMatchingInet::kLeagueMatch);
}
void NetworkManager::SetReceiveHandler(void (*handler)(void*, uint32_t, const uint8_t*, uint16_t), void* context) {
    // Dropped without notice outside internet mode or before Start has created the matching
    // module, so a handler has to be set after that.
    if (IsInternetMode() && matching_ != nullptr) matching_->SetReceiveCallback(handler, context);
}
void NetworkManager::ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter) {
    if (BaseMatchingInet* m = GetMatchingInet()) m->ReportMatchResult(counted, keepLeagueMark, decrementCounter);
}

// Marks the set as won and adds the rate bonus when the window was not moved; otherwise it clears
// the mark and leaves the rate alone. The rate part runs even if there is no setting record for
// ownIndex.
void ApplyConnectionLostCredit(uint32_t ownIndex, bool windowMoved) {
    if (Gumo::PlayerSettingRecord* self = Gumo::GetPlayerSetting(ownIndex)) {
        // Works on a copy and stores it through SetPlayerSetting, so the other fields go back
        // unchanged.
        Gumo::PlayerSettingRecord r = *self;
        r.flags = static_cast<uint16_t>(windowMoved ? (r.flags & ~Gumo::kFlagSetWon) : (r.flags | Gumo::kFlagSetWon));
        Gumo::SetPlayerSetting(ownIndex, r);
    }
    if (!windowMoved) {
        Gumo::LeagueRecord* league = Gumo::GetLeagueRecord();
        league->rate = static_cast<uint16_t>(Gumo::Online::AddRateBonus(league->rate, Gumo::kMaxRate));
    }
}

// Does nothing outside a session, when there is no error stack. Otherwise the error is pushed in
// every mode, while the credit and the report apply to a league match in progress.
void NetworkManager::HandleConnectionLost() {
    if (!errorStack_) return;
    BaseMatchingInet* m = GetMatchingInet();
    if (m != nullptr && m->GetMatchMode() == BaseMatchingInet::kLeagueMatch && dataStore_ != nullptr &&
        (Gumo::GetLeagueRecord()->leagueFlags & Gumo::kLeagueMatchInProgress) != 0) {
        // Only when the hub said the other player left while this one is still connected to it:
        // a player who cuts his own link, or both players of a hub that went down, would
        // otherwise gain points that the hub's boards never see.
        if (m->HasMemberDeparted() && m->IsServiceReachable()) {
            const bool moved = host_.isWindowMoveActive && host_.isWindowMoveActive();
            ApplyConnectionLostCredit(m->GetOwnIndex(), moved);
        }
        // Sent whether or not the credit was given, so a lost league match is reported in both
        // cases.
        ReportMatchResult(0, 0, 1);
    }
    errorStack_->Push(kErrorConnectionLost, 2);
}

void CreateNetworkManager(NetworkHostServices host) {
    // If a manager exists it is kept, and the host services passed in are ignored.
    if (!g_manager) g_manager = std::make_unique<NetworkManager>(nullptr, std::move(host));
}

void DeleteNetworkManager() {
    if (!g_manager) return;
    // Has to precede the reset: it gives the modules their Terminate call and a limited number of
    // updates to finish in.
    g_manager->StopAndWait();
    g_manager.reset();
}

// Null before a manager is constructed and after it is destroyed, so callers have to check.
NetworkManager* GetNetworkManager() { return g_instance; }

}  // namespace gumo::net
