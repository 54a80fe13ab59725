/*
 * Keeps the game's view of the store current from frame to frame. Init starts the find of each
 * leaderboard and lists it for retry; Update then drops the found boards from that list, restarts
 * finds that ended without a handle and derives the online state from the connection and the list.
 * SteamUpdate lets the platform layer deliver its callbacks before Update reads their effects.
 * Invitations take a separate path, from the store callback or the command line through Invite to
 * the one installed handler.
 */
#include "network/steam_wrapper.h"

#include <algorithm>
#include <cstdio>

#include "network/network_manager.h"
#include "network/network_result.h"
#include "src/game/online/region.h"
#include "src/platform/store/store.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"

namespace gumo::net {
namespace {

SteamWrapper* g_wrapper = nullptr;
InvitationHandler g_invitation;

void Invite(uint64_t lobby, uint64_t friendId) {
    if (g_invitation) {
        g_invitation(lobby, friendId);
    } else {
        log::Info("store: invitation to lobby %llu dropped (nothing follows invitations)",
                  static_cast<unsigned long long>(lobby));
    }
}

}  // namespace

SteamWrapper::SteamWrapper(store::Client* client, std::string saveFolder)
    : client_(client), saveFolder_(std::move(saveFolder)) {
    onJoinRequested_ = std::make_unique<store::Callback<store::GameLobbyJoinRequested>>(
        client_, [](const store::GameLobbyJoinRequested& j) { Invite(j.lobby, j.friendId); });
}

SteamWrapper::~SteamWrapper() = default;

void SteamWrapper::Init() {
    ownId_ = client_->GetSteamID();
    // 18 units hold 16 characters, the ellipsis and the terminator.
    char16_t name[18];
    const std::u16string wide = Utf8ToUtf16(client_->GetPersonaName());
    CopyWideWithEllipsis(wide.c_str(), 18, name);
    persona_ = name;
    offlineCounter_ = 0;
    // The list holds raw pointers to the boards replaced below, so it is emptied before a repeated
    // Init destroys the old ones.
    retry_.clear();
    for (int i = kAreaBoards - 1; i >= 0; --i) {
        char board[32];
        std::snprintf(board, sizeof board, "Ranking_Area_%d", i);
        area_[i] = std::make_unique<CSteamLeaderboard>(this, board);
        area_[i]->FindOrCreate();
        retry_.push_back(area_[i].get());
    }
    replay_[0] = std::make_unique<CSteamLeaderboard>(this, "Replay_0");
    replay_[0]->FindOrCreate();
    retry_.push_back(replay_[0].get());
    replay_[1] = std::make_unique<CSteamLeaderboard>(this, "Replay_1");
    replay_[1]->SetUseSecondScore(true);
    replay_[1]->FindOrCreate();
    retry_.push_back(replay_[1].get());
    replay_[0]->SetLinkedBoard(replay_[1].get());
    replay_[2] = std::make_unique<CSteamLeaderboard>(this, "Replay_0");
    replay_[2]->FindOrCreate();
    retry_.push_back(replay_[2].get());
    playerCount_ = 0;
    playerCountdown_ = 20;
    frames_ = 0;
    region_ = Gumo::Online::FindRegionIndex(client_->GetIPCountry());
}

void SteamWrapper::Update() {
    // The test comes before the decrement: from 20, the 21st Update after Init asks, and then
    // every 1200th.
    if (playerCountdown_ <= 0) {
        const store::CallHandle call = client_->GetNumberOfCurrentPlayers();
        playerCountResult_.Set(client_, call, [this](const store::NumberOfCurrentPlayers& r, bool io) {
            // A failed answer keeps the last count. The added one also keeps a real answer of 0
            // players apart from the initial 0.
            if (r.success != 0 && !io && r.players >= 0) playerCount_ = r.players + 1;
        });
        // Without a call (no hub yet) the count is asked again at the next period too.
        playerCountdown_ = 1200;
    }
    --playerCountdown_;

    // Taken before the counter changes, so that a switch can be logged below.
    const bool wasOnline = IsOnline();
    if (client_->IsConnected()) {
        // Reads the list as the previous frame left it: the frame that removes the last board
        // still sets 10, and the next connected one sets 0.
        offlineCounter_ = retry_.empty() ? 0 : kOfflineFrames;
        const bool missing = !retry_.empty();
        std::erase_if(retry_, [](CSteamLeaderboard* b) { return b->handle() != 0; });
        for (CSteamLeaderboard* b : retry_)
            if (b->state() != kBoardFind) b->FindOrCreate();
        if (missing && retry_.empty()) log::Info("store: every leaderboard found, %d frames after start-up", frames_);
    } else {
        // From 0, nine frames without a connection still count as online and the tenth does not.
        // The cap stops the counter from growing further.
        offlineCounter_ = std::min(offlineCounter_ + 1, kOfflineFrames);
    }
    // Switches are logged only once the retry list is empty, which keeps start-up quiet.
    if (retry_.empty() && wasOnline != IsOnline()) log::Info("store: %s", IsOnline() ? "online" : "offline");
    ++frames_;

    // BeginCloudUpload sets the count to 2, so the file is deleted in the first Update after two
    // EndCloudUpload calls. Clearing the flag makes it one delete per upload.
    if (cloudDeletePending_ && pendingUploads_ == 0) {
        client_->FileDelete(cloudFile_);
        cloudDeletePending_ = false;
    }
}

void SteamWrapper::RaiseOfflineError() {
    NetworkManager* manager = GetNetworkManager();
    NetworkResult* stack = manager != nullptr ? manager->GetErrorStack() : nullptr;
    if (stack == nullptr) return;
    stack->SetHandler(nullptr, nullptr);
    stack->Push(kErrorOffline, 4);
}

// Null for an index out of range, and for every index before Init.
CSteamLeaderboard* SteamWrapper::GetAreaLeaderboard(int index) const {
    return index >= 0 && index < kAreaBoards ? area_[index].get() : nullptr;
}

CSteamLeaderboard* SteamWrapper::GetReplayLeaderboard(uint32_t kind) const {
    return kind < kReplayBoards ? replay_[kind].get() : nullptr;
}

// Empty slots are skipped, so before Init the checks below report no failure and nothing busy.
template <class F> void SteamWrapper::ForEachBoard(F f) const {
    for (const auto& b : replay_)
        if (b) f(*b);
    for (const auto& b : area_)
        if (b) f(*b);
}

bool SteamWrapper::HasNoFailedLeaderboard() const {
    bool none = true;
    ForEachBoard([&](CSteamLeaderboard& b) { none = none && b.state() != kBoardFailed; });
    return none;
}

// A failed board outweighs a running one, so false alone does not mean that all requests have
// finished; HasNoFailedLeaderboard tells the two cases apart.
bool SteamWrapper::IsLeaderboardBusy() const {
    if (!HasNoFailedLeaderboard()) return false;
    bool busy = false;
    ForEachBoard([&](CSteamLeaderboard& b) { busy = busy || b.state() != kBoardIdle; });
    return busy;
}

// Only the state changes. A board without a handle stays in the retry list, and Update looks for
// it again.
void SteamWrapper::ResetFailedLeaderboards() {
    ForEachBoard([](CSteamLeaderboard& b) {
        if (b.state() == kBoardFailed) b.set_state(kBoardIdle);
    });
}

void SteamWrapper::BeginCloudUpload(const std::string& name) {
    cloudDeletePending_ = true;
    pendingUploads_ = 2;
    cloudFile_ = name;
}

void SteamWrapper::EndCloudUpload() {
    // Surplus calls are ignored; a negative count would never meet the test for 0 in Update.
    if (pendingUploads_ > 0) --pendingUploads_;
}

void SetInvitationHandler(InvitationHandler handler) { g_invitation = std::move(handler); }
void JoinLobbyFromCommandLine(uint64_t lobby) { Invite(lobby, 0); }

SteamWrapper* GetSteamWrapper() { return g_wrapper; }
void SetSteamWrapper(SteamWrapper* wrapper) { g_wrapper = wrapper; }

void SteamUpdate() {
    if (store::SteamWrapper* platform = store::GetSteamWrapper()) store::SteamUpdate(platform);
    if (g_wrapper != nullptr) g_wrapper->Update();
}

}  // namespace gumo::net
