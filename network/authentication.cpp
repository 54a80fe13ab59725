/*
 * Runs sign-in, profile sync and lobby joins as one state machine that the caller polls. The Start
 * methods and SetInvitedLobby only set requestState_ and return; Update then starts work in the
 * data store, ranking or matching module and moves on once that module is idle. The outcome is
 * left in succeeded_, which counts only when the state is back at kIdle. The league record and the
 * network save block are changed on the way and saved before a waiting lobby is joined.
 */
#include "network/authentication.h"

#include "network/data_store.h"
#include "network/matching_inet.h"
#include "network/message_queue.h"
#include "network/network_manager.h"
#include "network/ranking.h"
#include "network/steam_wrapper.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "src/system/core/date.h"
#include "src/system/core/log.h"
#include "src/system/save/save_file.h"

namespace gumo::net {

void AuthenticationInet_Win::StartSignIn() {
    succeeded_ = 1;
    requestState_ = kCheck;
}

void AuthenticationInet_Win::StartProfileSync() {
    // Zero from the start, so the early exits, such as the missing store below or a failed fetch
    // in kRegistered, end as a failure without setting anything more.
    succeeded_ = 0;
    Gumo::LeagueRecord* record = Gumo::GetLeagueRecord();
    // Read before the branch because ResetLeagueRecord follows on the unregistered path; the value
    // is then put back and goes out with the new profile.
    hometown_ = Gumo::Online::GetRecordHometown(*record);
    BaseDataStore* store = manager_ != nullptr ? manager_->GetDataStore() : nullptr;
    if (store == nullptr) return;
    if (store->IsRegistered()) {
        store->FetchOwnPosition();
        requestState_ = kRegistered;
    } else {
        Gumo::ResetLeagueRecord(record);
        Gumo::Online::SetRecordHometown(record, hometown_);
        store->UploadProfile();
        requestState_ = kNewProfile;
    }
}

void AuthenticationInet_Win::SetInvitedLobby(uint64_t lobby) {
    invitedLobby_ = lobby;
    requestState_ = kJoinPending;
}

void AuthenticationInet_Win::GetCurrentDate(uint32_t* word) const { GetPackedDateTime(word); }

void AuthenticationInet_Win::Update() {
    BaseDataStore* store = manager_ != nullptr ? manager_->GetDataStore() : nullptr;
    BaseRanking* ranking = manager_ != nullptr ? manager_->GetRanking() : nullptr;
    BaseMatching* matching = manager_ != nullptr ? manager_->GetMatching() : nullptr;
    switch (requestState_) {
    case kCheck:
        if (SteamWrapper* w = GetSteamWrapper()) w->ResetFailedLeaderboards();
        if (store != nullptr) store->CheckRegistration();
        requestState_ = kCheckDone;
        break;
    case kCheckDone:
        if (store != nullptr && store->IsBusy()) break;
        // A missing store skips the wait above and counts as a failed check, which overrides the 1
        // set by StartSignIn.
        succeeded_ = store != nullptr && store->IsSucceeded() ? 1 : 0;
        requestState_ = kIdle;
        break;
    case kRegistered:
        if (store != nullptr && store->IsBusy()) break;
        if (store == nullptr || !store->IsSucceeded()) {
            requestState_ = kIdle;
            break;
        }
        // Applied only after the player's own entry has arrived, so a failed fetch leaves the
        // league record without the penalty.
        penaltyApplied_ = Gumo::Online::ApplyUnfinishedMatchPenalty(Gumo::GetLeagueRecord()) ? 1 : 0;
        if (penaltyApplied_ != 0 && ranking != nullptr) {
            log::Info("online: the penalty of an unfinished league match lowers the rating to %u",
                      static_cast<unsigned>(Gumo::GetLeagueRecord()->rate));
            ranking->UploadRate(Gumo::GetLeagueRecord()->rate, 0);
            requestState_ = kPenaltyUpload;
            break;
        }
        if (ranking != nullptr) ranking->FetchOwnPositions();
        requestState_ = kPositions;
        break;
    case kPenaltyUpload:
        // The positions are fetched after the upload, so that they are those of the new rating.
        if (ranking != nullptr && ranking->IsBusy()) break;
        // A failed upload is only logged: the sync goes on, since the lowered rating is in the
        // record and is still to be saved.
        if (ranking != nullptr && !ranking->IsSucceeded())
            log::Warn("online: the penalty's rating did not reach the boards");
        if (ranking != nullptr) ranking->FetchOwnPositions();
        requestState_ = kPositions;
        break;
    case kNewProfile:
        if (store != nullptr && store->IsBusy()) break;
        if (ranking != nullptr) ranking->FetchOwnPositions();
        requestState_ = kPositions;
        break;
    case kPositions:
        if (ranking != nullptr && ranking->IsBusy()) break;
        if (ranking != nullptr) {
            Gumo::Online::SetNationalPosition(ranking->GetNationalPosition());
            Gumo::Online::SetHometownPosition(ranking->GetHometownPosition());
        }
        save::WriteSaveBlock(save::kBlockNetwork, Gumo::GetNetworkSaveRecord(), Gumo::kNetworkSaveSize, true);
        requestState_ = kSaving;
        break;
    case kSaving:
        if (save::PollSaveBlockWrites() == save::kSaveBusy) break;
        requestState_ = kJoinPending;
        // With nothing left to write, the join check runs in the same Update call instead of
        // waiting for the next one.
        [[fallthrough]];
    case kJoinPending: {
        const bool idle = (store == nullptr || !store->IsBusy()) && (ranking == nullptr || !ranking->IsBusy()) &&
                          (matching == nullptr || !matching->IsBusy());
        if (!idle) break;
        // Gives null for a matching module of another kind, such as the local one; the request
        // then succeeds without a join and invitedLobby_ is kept.
        auto* inet = dynamic_cast<MatchingInet_Win*>(matching);
        if (invitedLobby_ != 0 && inet != nullptr) {
            inet->JoinLobby(invitedLobby_);
            // Cleared once handed over, so that a later profile sync does not join the same lobby
            // again.
            invitedLobby_ = 0;
            requestState_ = kJoining;
            break;
        }
        succeeded_ = 1;
        requestState_ = kIdle;
        break;
    }
    case kJoining:
        if (matching != nullptr && matching->IsBusy()) break;
        succeeded_ = matching != nullptr && matching->IsSucceeded() ? 1 : 0;
        requestState_ = kIdle;
        break;
    default:
        break;
    }
}

void MatchingLocal_Win::Update() { queue_->Update(); }

}  // namespace gumo::net
