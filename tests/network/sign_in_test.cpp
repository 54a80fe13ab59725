// The sign-in module over the in-process store hub: a first profile sync makes a fresh league
// record (hometown kept) and uploads it; a later sign-in finds the entry, and a league match left
// unfinished in an earlier session costs its penalty once.
#include <gtest/gtest.h>

#include "network/authentication.h"
#include "network/data_store.h"
#include "network/leaderboard.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "tests/network/matching_fixture.h"

namespace gumo::net::testing {
namespace {

class SignIn : public MatchingFixture {
protected:
    AuthenticationInet_Win& Auth(Peer& p) { return *dynamic_cast<AuthenticationInet_Win*>(p.manager->GetAuthentication()); }
    // Runs a request of the sign-in module to its end; its outcome.
    bool Finish(Peer& p) {
        EXPECT_TRUE(Until([&] { return !Auth(p).IsBusy(); }, 600));
        return Auth(p).IsSucceeded();
    }
    // The player's own score on an area board as the hub holds it (-1: no entry).
    int32_t BoardScore(Peer& p, int area) {
        CSteamLeaderboard* board = p.wrapper->GetAreaLeaderboard(area);
        if (board == nullptr) return -1;
        EXPECT_TRUE(Until([&] { return board->state() == kBoardIdle || board->state() == kBoardFailed; }));
        if (!board->DownloadOwnEntry()) return -1;
        EXPECT_TRUE(Until([&] { return board->state() == kBoardIdle || board->state() == kBoardFailed; }));
        return board->state() == kBoardIdle && board->entryCount() == 1 ? board->entry(0).score : -1;
    }
};

TEST_F(SignIn, AFirstSyncStartsAFreshLeagueRecordAndALaterOneAppliesTheAbandonPenalty) {
    Peer& a = AddPeer("a", true);
    SetSteamWrapper(a.wrapper.get());  // the data store and ranking work on the process's wrapper
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    r->rate = 2345;
    r->rank = 7;
    r->abandonCounter = 4;
    Gumo::Online::SetRecordHometown(r, 12);

    Auth(a).StartSignIn();
    ASSERT_TRUE(Finish(a));
    ASSERT_FALSE(a.manager->GetDataStore()->IsRegistered());
    Auth(a).StartProfileSync();
    ASSERT_TRUE(Finish(a));
    EXPECT_FALSE(Auth(a).penaltyApplied());
    EXPECT_EQ(r->rate, 2000);
    EXPECT_EQ(r->rank, 1);
    EXPECT_EQ(r->abandonCounter, 0);
    EXPECT_EQ(Gumo::Online::GetRecordHometown(*r), 12u);

    // The next session: the entry is found; the last league match was left in progress.
    r->rate = 2100;
    r->leagueFlags = static_cast<uint8_t>(r->leagueFlags | Gumo::kLeagueMatchInProgress);
    Auth(a).StartSignIn();
    ASSERT_TRUE(Finish(a));
    ASSERT_TRUE(a.manager->GetDataStore()->IsRegistered());
    Auth(a).StartProfileSync();
    ASSERT_TRUE(Finish(a));
    EXPECT_TRUE(Auth(a).penaltyApplied());
    EXPECT_EQ(r->rate, 2100 - 32);
    EXPECT_EQ(r->abandonCounter, 3);
    EXPECT_EQ(r->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    // The penalty reaches the boards at once (the country's and the hometown's), not only with
    // the next result.
    EXPECT_EQ(BoardScore(a, 0), 2100 - 32);
    EXPECT_EQ(BoardScore(a, 12), 2100 - 32);
    // Once paid, a further sync costs nothing.
    Auth(a).StartProfileSync();
    ASSERT_TRUE(Finish(a));
    EXPECT_FALSE(Auth(a).penaltyApplied());
    EXPECT_EQ(r->rate, 2100 - 32);
}

TEST_F(SignIn, AnInvitedLobbyIsJoinedOnceTheOtherModulesAreIdleAndItsOutcomeIsTheRequests) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 0, 2);
    ASSERT_TRUE(b.m().CreateLobby(room, 0));
    ASSERT_TRUE(Idle(b));
    Auth(a).SetInvitedLobby(b.m().GetLobbyId());
    EXPECT_TRUE(Auth(a).IsBusy());
    ASSERT_TRUE(Finish(a));
    EXPECT_EQ(a.m().GetLobbyId(), b.m().GetLobbyId());
    EXPECT_EQ(Auth(a).invitedLobby(), 0u);
    // A lobby that is gone: the join fails, and so does the request.
    Peer& c = AddPeer("c", true);
    Auth(c).SetInvitedLobby(b.m().GetLobbyId() + 1000);
    EXPECT_FALSE(Finish(c));
    EXPECT_FALSE(c.m().IsInLobby());
}

}  // namespace
}  // namespace gumo::net::testing
