// The matching module of internet mode: lobbies, peer-to-peer messages and the member table over
// the store platform (src/platform/store/client.h).
//
// Requests (one at a time; IsBusy while requestState is not 0, then IsSucceeded):
//   CreateLobby -> 12 creating -> (lobby entered) 0
//   SearchFreeLobbies -> 11 room list -> 0
//   SearchLeagueLobby -> 2 league list -> 3 candidate pick -> 5 joining a candidate, or 12
//     creating -> 0
//   JoinLobby(At), JoinLobbyByNumber -> 13 joining -> (lobby entered) 0
//   LeaveLobby -> 1 -> 0; OpenLobby -> 6 -> 0; CloseLobby -> 7 -> 0
//   StartQueue -> 8 (the save writer idle; a league match's mark written first) -> 0
//   ReportMatchResult -> 9 (the network block written, the data store's league refresh over) ->
//     10 (league: the rate uploaded) -> 0; a request started before the upload (a lobby left)
//     ends the wait, not the upload, which follows once the modules are idle
//
// Lobby data (text): "PuzzleLeague" "TRUE"/"FALSE", "PuzzleLeagueRate" (league lobbies), "rule",
// "tag", "roominfo" (Base64 of the 76-byte room record), "memberorder" (Base64 of u64 count and 4
// u64 ids); member data "userdata" (Base64 of the 64-byte member information); lobby chat
// "KICK1".."KICK3" with its terminating zero. Lobby types: league invisible, private rooms private,
// other rooms public. A kick is the hub's: the owner asks it to remove the member (the hub refuses
// anyone else); the kicked member hears of its own removal (kicked bit) and raises the kicked
// error; the hub keeps it out until a member invites it again.
//
// League pick: the listed lobbies within 500 of the own rate, nearest first, the first whose rule
// the player accepts is joined; with none a league lobby is made with a random accepted rule.
//
// The member table (at most 4, lobby order) holds each member's id and published information. It
// is frozen from StartQueue to ReportMatchResult: a member leaving then ends the match through the
// network manager's connection-lost rule, and its entry stays in place, emptied, so that the other
// members keep their indices (their player slots) until the result; the gaps close then.
//
// Rules of trust (everything from other players is outside input):
// - Packets are parsed only from members of the table; messages are framed and checked
//   (matching.h); a profile answer, "userdata" and "roominfo" must decode to exactly their size
//   and are brought into their ranges; a member order is applied only when it names exactly the
//   members of the table; a kick is obeyed only from the lobby owner; a lobby with a member limit
//   above 4 still tracks only 4 members.
// - Chosen so that nothing ends half done: a league candidate's join (state 5) ends like any
//   join, when the lobby is entered (or refused), not at the next frame with the join still
//   under way; the rate upload after a league result waits for the data store's league refresh
//   (both write area board 0); a lobby id of 0 or a refused join ends the request as
//   failed; the own connection to the lobby dropping ends the stay through the connection-lost
//   rule.
// - League mark: StartQueue of a league match sets the league mark (a league match is under
//   way) and, asked to save, writes the network block at once, so that a game closed at any
//   point after the queue started counts as an abandoned match at the next sign-in. The match
//   counts for the end menu's play on (IsLeagueFlagSet) only once the message queue's handshake
//   has met the other member and that member's own queue has sent its first frames: a start that
//   the other side abandoned, or a queue that met nobody, offers no rematch.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/matching.h"
#include "src/game/online/room_info.h"
#include "src/platform/store/client.h"

namespace gumo::net {

class SteamWrapper;

// A member profile message (68 bytes: byte-order marker, 3 zero bytes, a member information) as
// this machine reads it: in its own byte order and brought into range; false for another length.
bool ReadMemberProfile(const uint8_t* payload, size_t length, Gumo::Online::MemberInfo* out);

class MatchingInet_Win final : public BaseMatchingInet {
public:
    enum RequestState : uint32_t {
        kIdle = 0,
        kLeaving = 1,
        kLeagueList = 2,
        kLeaguePick = 3,
        kLeagueJoin = 5,
        kOpened = 6,
        kClosed = 7,
        kSavingStart = 8,
        kSavingResult = 9,
        kUploadingRate = 10,
        kRoomList = 11,
        kCreating = 12,
        kJoining = 13,
    };
    struct MemberEntry {
        Gumo::Online::MemberInfo info;
        uint64_t id;
        uint8_t infoReceived;
    };
    static constexpr uint32_t kReceiveBufferSize = 1u << 20;
    static constexpr int kPacketsPerFrame = 256;
    // A member that leaves while the match runs ends it as a lost connection unless the match
    // reaches its end (reports its result) within these frames: a peer that passed the match's
    // last barrier may leave before this one has seen that barrier through.
    static constexpr uint8_t kDepartureGraceFrames = 60;
    static constexpr int kLeagueCandidateRange = 500;
    static constexpr int kLeagueResultCount = 3;
    static constexpr uint32_t kMemberOrderSize = 40;

    // Works on a store wrapper (null: the process-wide one).
    explicit MatchingInet_Win(SteamWrapper* wrapper = nullptr);
    ~MatchingInet_Win() override;

    bool IsBusy() const override { return requestState_ != kIdle; }
    bool IsSucceeded() const override { return succeeded_ != 0; }
    void Start() override {}
    void Terminate() override;
    void Update() override;

    // --- requests ---
    bool CreateLobby(const Gumo::Online::RoomInfo& record, uint8_t league);
    bool SearchFreeLobbies(uint32_t rule, uint32_t tag);
    bool SearchLeagueLobby(uint8_t allowedRules) override;
    bool JoinLobbyAt(uint32_t index);
    bool JoinLobby(uint64_t lobby);
    // Joins the room numbered `number` (the account part of its lobby id) when it is a room (no
    // league lobby) of rule type `rule`; a request like JoinLobby.
    bool JoinLobbyByNumber(uint32_t number, uint32_t rule);
    // Asks the hub to let this user into the lobby (the store's invite dialog stands for this):
    // the user receives an invitation, which its invitation follower reads.
    bool InviteToLobby(uint64_t user);
    // The store's invite dialog for the lobby the player is in.
    void OpenInviteDialog();
    void LeaveLobby(uint8_t flag) override;
    void CloseLobby() override;
    void OpenLobby() override;
    void ReopenLobby() override;
    void StartQueue(uint8_t save, uint8_t second) override;
    void ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter) override;
    void SetReadyState(uint8_t present, uint8_t flag) override;

    // --- queries ---
    uint32_t GetLobbyListCount() const { return static_cast<uint32_t>(lobbyList_.size()); }
    uint64_t GetLobbyListEntry(uint32_t index) const { return index < lobbyList_.size() ? lobbyList_[index] : 0; }
    // The room record of a listed lobby (checked), with its distance class; false for an index
    // outside the list or a lobby without a valid record.
    bool ReadLobbyRoomInfo(int32_t index, Gumo::Online::RoomInfo* out) const;
    bool HasLobby() const { return lobbyId_ != 0; }
    uint64_t GetLobbyId() const { return lobbyId_; }
    bool IsInLobby() const override { return inLobby_ != 0; }
    bool IsLobbyOwner() const override;
    bool IsLeagueLobby() const { return leagueLobby_ != 0; }
    uint32_t GetMemberCount() const override;
    uint32_t GetMemberLimit() const override { return room_.memberLimit; }
    bool GetRoomInfo(Gumo::Online::RoomInfo* out) const override;
    uint32_t GetOwnIndex() const override;
    uint32_t GetOwnerIndex() const override;
    void ShowMemberProfile(uint32_t member) override;
    void KickMember(uint32_t slot) override;
    bool GetMemberInfo(uint32_t index, Gumo::Online::MemberInfo* out) const override;
    bool GetOwnProfile(Gumo::Online::MemberInfo* out) const override;
    uint64_t GetMemberId(uint32_t index) const override;
    uint64_t GetOwnUserId() const override;
    uint64_t GetLobbyOwnerId() const override;
    void WriteMemberProfiles() override;
    bool IsRoomFlagSet() const override { return inLobby_ != 0 && matchMode_ == kRoomMatch; }
    bool IsLeagueFlagSet() const override { return leagueCounted_; }
    uint32_t GetExpectedMemberCount() const override { return memberCount_; }
    bool TakeInheritedOwnership() override {
        const bool inherited = inheritedOwnership_;
        inheritedOwnership_ = false;
        return inherited;
    }
    uint32_t requestState() const { return requestState_; }
    // Entries of the member table; while a match runs a member who left keeps its entry, emptied.
    uint32_t tableSize() const { return tableSize_; }
    uint32_t GetConnectedMemberMask() const override;
    const MemberEntry& member(uint32_t i) const { return members_[i < kMaxMembers ? i : 0]; }

    // --- messages ---
    bool SendPacket(uint32_t member, const uint8_t* message, uint32_t size) override;
    bool SendPacketToAll(const uint8_t* message, uint32_t size) override;
    bool SendPacketUnreliable(uint32_t member, const uint8_t* message, uint32_t size) override;
    bool SendPacketToAllUnreliable(const uint8_t* message, uint32_t size) override;
    void OnReceive(uint32_t member, uint16_t type, const uint8_t* payload, uint16_t length) override;

private:
    store::Client* client() const;
    bool IsServiceReachable() const override;
    bool Send(uint32_t member, const uint8_t* message, uint32_t size, store::P2PSend kind);
    void ReceivePackets(int limit = kPacketsPerFrame);
    void ResetLobby();
    void PickLeagueCandidate();
    // The own member information as the lobby's "userdata".
    void PublishOwnProfile();
    void OnLobbyCreated(const store::LobbyCreated& r, bool ioFailure);
    void OnLobbyEnterResult(const store::LobbyEnter& r, bool ioFailure);
    void OnLobbyList(const store::LobbyMatchList& r, bool ioFailure);
    void OnLobbyEntered(const store::LobbyEnter& e);
    void OnLobbyDataChanged(const store::LobbyDataUpdate& e);
    void OnLobbyMembersChanged(const store::LobbyChatUpdate& e);
    void OnLobbyChat(const store::LobbyChatMsg& e);
    void OnMemberJoined(uint64_t id);
    void OnMemberLeft(uint64_t id);
    void RemoveEntry(uint32_t index);
    void CloseTableGaps();  // after a match: the emptied entries go, the later members move down
    void OnProfile(uint32_t member, const uint8_t* payload, uint16_t length);
    bool ReadUserData(uint32_t index);
    void PublishOwnerData();
    void PublishRoomInfo();
    int32_t FindMember(uint64_t id) const;
    void ConnectionLost();
    void Kicked();

    SteamWrapper* wrapper_;
    std::unique_ptr<store::Callback<store::LobbyEnter>> onEnter_;
    std::unique_ptr<store::Callback<store::LobbyDataUpdate>> onData_;
    std::unique_ptr<store::Callback<store::LobbyChatUpdate>> onMembers_;
    std::unique_ptr<store::Callback<store::P2PSessionRequest>> onSession_;
    std::unique_ptr<store::Callback<store::P2PSessionConnectFail>> onSessionFail_;
    std::unique_ptr<store::Callback<store::LobbyChatMsg>> onChat_;
    store::CallResult<store::LobbyCreated> createdResult_;
    store::CallResult<store::LobbyEnter> enterResult_;
    store::CallResult<store::LobbyMatchList> listResult_;
    std::vector<uint64_t> lobbyList_;
    std::vector<uint8_t> receiveBuffer_;
    Gumo::Online::RoomInfo room_{};
    uint64_t lobbyId_ = 0;
    MemberEntry members_[kMaxMembers] = {};
    uint32_t requestState_ = kIdle;
    uint32_t publishedCount_ = 1;
    uint8_t inLobby_ = 0;
    uint8_t leagueLobby_ = 0;
    uint8_t succeeded_ = 0;
    uint8_t membersFrozen_ = 0;
    // Frames left until a member who left the running match counts as a lost connection (0: none).
    uint8_t departureGrace_ = 0;
    uint8_t memberCount_ = 0;  // members present
    uint8_t tableSize_ = 0;    // entries in use (the members present, and gaps while a match runs)
    uint8_t allowedRules_ = 3;
    uint8_t roomInfoOwned_ = 0;
    bool pendingLeagueCount_ = false;  // a league queue started: counted once it meets the others
    bool leagueCounted_ = false;
    bool inheritedOwnership_ = false;  // the lobby came to this player when its owner left
    // A league result's rate is still to be uploaded. It outlives the request: a lobby left
    // before the upload (the network error screen leaves it at once) must not keep the new
    // rating from the boards while the save holds it.
    bool rateUploadDue_ = false;
    // Uploads the due rate once the save, the data store and the ranking module are idle; true
    // when nothing is due any more.
    bool UploadDueRate();
};

}  // namespace gumo::net
