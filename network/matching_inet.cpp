/*
 * Binds the lobby and match logic to the store's lobby and peer-to-peer calls. A request (create,
 * search, join, leave, save) sets requestState_, and the store's answers together with the
 * per-frame Update bring it back to idle. The member table is shared throughout: an index into it
 * is a player slot, so a running match freezes it, and a member who departs then leaves an empty
 * entry until ReportMatchResult closes the gap. The owner publishes the room record and the member
 * order as lobby data, from which the other members take their copies. Packets enter through
 * ReceivePackets, are tied to a table entry by their sender, and reach OnReceive by way of
 * ParseMessages.
 */
#include "network/matching_inet.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "network/base64.h"
#include "network/data_store.h"
#include "network/message_queue.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "network/ranking.h"
#include "network/steam_wrapper.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/region.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/save/save_file.h"

namespace gumo::net {

using Gumo::Online::MemberInfo;
using Gumo::Online::RoomInfo;

namespace {

// These names are shared between players: the owner writes lobby data under them and other players
// filter and read by them. Changing one here cuts this build off from lobbies that use the old
// name.
constexpr char kKeyLeague[] = "PuzzleLeague";
constexpr char kKeyLeagueRate[] = "PuzzleLeagueRate";
constexpr char kKeyRule[] = "rule";
constexpr char kKeyTag[] = "tag";
constexpr char kKeyRoomInfo[] = "roominfo";
constexpr char kKeyMemberOrder[] = "memberorder";
constexpr char kKeyUserData[] = "userdata";

// A decimal value of lobby data; false for anything else.
bool ParseDecimal(const std::string& text, int* out) {
    // The whole text must be the number: "1500" and "-5" pass, while "12a", "+5", an empty text
    // and a value too large for int fail. A failed parse may still have written out ("12a" leaves
    // 12 there), so callers go by the result alone.
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && p == end;
}

// Decodes into a scratch buffer first, so out is untouched unless exactly size bytes came out.
// Callers use it to fill whole records, where a partly written one would mix received and old
// fields.
bool DecodeExactly(const std::string& text, void* out, size_t size) {
    std::vector<uint8_t> tmp(size);
    size_t n = 0;
    if (!DecodeBase64Into(text, tmp.data(), size, &n) || n != size) return false;
    std::memcpy(out, tmp.data(), size);
    return true;
}

// A title holds 18 units and at most 17 are copied, so the last one stays zero as the terminator.
// A name of 20 units keeps its first 17.
void CopyTitle(char16_t title[18], const std::u16string& name) {
    std::memset(title, 0, 18 * sizeof(char16_t));
    for (size_t i = 0; i < name.size() && i < 17; ++i) title[i] = name[i];
}

}  // namespace

MatchingInet_Win::MatchingInet_Win(SteamWrapper* wrapper)
    : wrapper_(wrapper != nullptr ? wrapper : GetSteamWrapper()), receiveBuffer_(kReceiveBufferSize) {
    // Without a store client no notification is registered. The request methods also test for the
    // client and answer false, so the object can exist without the store.
    store::Client* c = client();
    if (c == nullptr) return;
    onEnter_ = std::make_unique<store::Callback<store::LobbyEnter>>(c, [this](const store::LobbyEnter& e) { OnLobbyEntered(e); });
    onData_ = std::make_unique<store::Callback<store::LobbyDataUpdate>>(
        c, [this](const store::LobbyDataUpdate& e) { OnLobbyDataChanged(e); });
    onMembers_ = std::make_unique<store::Callback<store::LobbyChatUpdate>>(
        c, [this](const store::LobbyChatUpdate& e) { OnLobbyMembersChanged(e); });
    // Every session request is accepted: packets from users outside the member table are dropped
    // when they are read.
    onSession_ = std::make_unique<store::Callback<store::P2PSessionRequest>>(
        c, [c](const store::P2PSessionRequest& e) { c->AcceptP2PSessionWithUser(e.remote); });
    // A failed session changes nothing here. A member counts as gone only when the lobby reports
    // the departure, in OnLobbyMembersChanged.
    onSessionFail_ = std::make_unique<store::Callback<store::P2PSessionConnectFail>>(c, [](const auto&) {});
    onChat_ = std::make_unique<store::Callback<store::LobbyChatMsg>>(c, [this](const store::LobbyChatMsg& e) { OnLobbyChat(e); });
}

MatchingInet_Win::~MatchingInet_Win() {
    store::Client* c = client();
    if (c != nullptr && lobbyId_ != 0) c->LeaveLobby(lobbyId_);
}

store::Client* MatchingInet_Win::client() const { return wrapper_ != nullptr ? wrapper_->client() : nullptr; }

bool MatchingInet_Win::IsServiceReachable() const {
    const store::Client* c = client();
    return c != nullptr && c->IsConnected();
}

uint64_t MatchingInet_Win::GetOwnUserId() const { return wrapper_ != nullptr ? wrapper_->GetOwnUserId() : 0; }

uint64_t MatchingInet_Win::GetLobbyOwnerId() const {
    store::Client* c = client();
    return c != nullptr && lobbyId_ != 0 ? c->GetLobbyOwner(lobbyId_) : 0;
}

bool MatchingInet_Win::IsLobbyOwner() const {
    const uint64_t owner = GetLobbyOwnerId();
    return owner != 0 && owner == GetOwnUserId();
}

// This is the store's live count, and it may differ from the table for a while. memberCount_
// counts the members present in the table, and tableSize_ also counts the entries emptied during a
// match. With A, an empty entry and C, memberCount_ is 2 and tableSize_ is 3.
uint32_t MatchingInet_Win::GetMemberCount() const {
    store::Client* c = client();
    if (c == nullptr || lobbyId_ == 0 || wrapper_ == nullptr || !wrapper_->IsOnline()) return 0;
    return static_cast<uint32_t>(std::max(c->GetNumLobbyMembers(lobbyId_), 0));
}

int32_t MatchingInet_Win::FindMember(uint64_t id) const {
    // Id 0 marks an emptied entry, so a search for 0 must fail; otherwise an unknown user would be
    // taken for a gap in the table.
    for (uint32_t i = 0; i < tableSize_; ++i)
        if (members_[i].id == id && id != 0) return static_cast<int32_t>(i);
    return -1;
}

// Answers 0 also when the own user is not in the table. Index 0 therefore doesn't prove that this
// player holds the first slot; FindMember tells the two cases apart.
uint32_t MatchingInet_Win::GetOwnIndex() const {
    const int32_t i = FindMember(GetOwnUserId());
    return i < 0 ? 0 : static_cast<uint32_t>(i);
}

// Unlike the own index, an unknown owner is 99, which is no valid slot. That happens with an empty
// table, or when the store names an owner whom the table doesn't hold, such as one who joined
// during a match.
uint32_t MatchingInet_Win::GetOwnerIndex() const {
    if (memberCount_ == 0) return 99;
    const int32_t i = FindMember(GetLobbyOwnerId());
    return i < 0 ? 99 : static_cast<uint32_t>(i);
}

uint64_t MatchingInet_Win::GetMemberId(uint32_t index) const { return index < tableSize_ ? members_[index].id : 0; }

// The own information is built afresh on each call instead of being read from the table, so it
// follows the player's record at once. Another member's is available only after ReadUserData or
// OnProfile has stored it; until then the answer is false and out is untouched.
bool MatchingInet_Win::GetMemberInfo(uint32_t index, MemberInfo* out) const {
    if (index >= tableSize_ || members_[index].id == 0) return false;
    if (members_[index].id == GetOwnUserId()) return GetOwnProfile(out);
    if (members_[index].infoReceived == 0) return false;
    *out = members_[index].info;
    return true;
}

bool MatchingInet_Win::GetOwnProfile(MemberInfo* out) const {
    const std::u16string name = wrapper_ != nullptr ? wrapper_->GetPersonaName() : std::u16string();
    Gumo::Online::MakeOwnMemberInfo(out, name.c_str());
    return true;
}

bool MatchingInet_Win::GetRoomInfo(RoomInfo* out) const {
    if (lobbyId_ == 0) return false;
    *out = room_;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests

bool MatchingInet_Win::CreateLobby(const RoomInfo& record, uint8_t league) {
    store::Client* c = client();
    if (c == nullptr) return false;
    // Any earlier lobby is left first. The reset also clears succeeded_ and the member table, but
    // not the request state, the room record or the league flag, which are set below.
    ResetLobby();
    leagueLobby_ = league != 0 ? 1 : 0;
    room_ = record;
    Gumo::Online::SetClubRoomInfo(record);
    // A league lobby is invisible whatever the record says, as players are meant to reach it
    // through the league search. Otherwise only isPrivate equal to 1 makes the lobby private.
    const store::LobbyType type = league != 0            ? store::kLobbyInvisible
                                  : record.isPrivate == 1 ? store::kLobbyPrivate
                                                          : store::kLobbyPublic;
    succeeded_ = 0;
    requestState_ = kCreating;
    createdResult_.Set(c, c->CreateLobby(type, std::clamp<int>(record.memberLimit, 2, 4)),
                       [this](const store::LobbyCreated& r, bool io) { OnLobbyCreated(r, io); });
    if (!createdResult_.IsActive()) requestState_ = kIdle;  // the store refused at once
    return requestState_ != kIdle;
}

void MatchingInet_Win::OnLobbyCreated(const store::LobbyCreated& r, bool ioFailure) {
    succeeded_ = !ioFailure && r.result == store::kResultOk && r.lobby != 0 ? 1 : 0;
    // The lobby-entered notification follows and ends the request.
}

// The filters apply to the next list request, so they must all be added before RequestLobbyList.
// League lobbies are kept out by their "TRUE" mark.
bool MatchingInet_Win::SearchFreeLobbies(uint32_t rule, uint32_t tag) {
    store::Client* c = client();
    if (c == nullptr) return false;
    lobbyList_.clear();
    c->AddRequestLobbyListStringFilter(kKeyLeague, "FALSE", store::kCompareEqual);
    c->AddRequestLobbyListStringFilter(kKeyRule, std::to_string(rule), store::kCompareEqual);
    // Tag 0 means any tag: no filter is added, and rooms with every tag are listed.
    if (tag != 0) c->AddRequestLobbyListStringFilter(kKeyTag, std::to_string(tag), store::kCompareEqual);
    c->AddRequestLobbyListDistanceFilter(store::kDistanceWorldwide);
    succeeded_ = 0;
    requestState_ = kRoomList;
    listResult_.Set(c, c->RequestLobbyList(), [this](const store::LobbyMatchList& r, bool io) { OnLobbyList(r, io); });
    if (!listResult_.IsActive()) requestState_ = kIdle;
    return requestState_ != kIdle;
}

bool MatchingInet_Win::SearchLeagueLobby(uint8_t allowedRules) {
    store::Client* c = client();
    if (c == nullptr) return false;
    sync_.Begin(2);
    membersFrozen_ = 0;
    memberCount_ = 0;
    tableSize_ = 0;
    allowedRules_ = allowedRules;
    lobbyList_.clear();
    c->AddRequestLobbyListStringFilter(kKeyLeague, "TRUE", store::kCompareEqual);
    // This filter only prefers lobbies of a near rate and excludes none. The hard limit on the
    // difference is applied later, in PickLeagueCandidate.
    c->AddRequestLobbyListNearValueFilter(kKeyLeagueRate, Gumo::GetLeagueRecord()->rate);
    store::LobbyDistance distance = store::kDistanceWorldwide;
    // Settings 2, 3 and 4 narrow the search step by step from far to close; any other value keeps
    // it worldwide.
    switch (Gumo::Online::GetLeagueSearchFilter()) {
    case 2: distance = store::kDistanceFar; break;
    case 3: distance = store::kDistanceDefault; break;
    case 4: distance = store::kDistanceClose; break;
    default: break;
    }
    c->AddRequestLobbyListDistanceFilter(distance);
    c->AddRequestLobbyListResultCountFilter(kLeagueResultCount);
    succeeded_ = 0;
    requestState_ = kLeagueList;
    listResult_.Set(c, c->RequestLobbyList(), [this](const store::LobbyMatchList& r, bool io) { OnLobbyList(r, io); });
    if (!listResult_.IsActive()) requestState_ = kIdle;
    return requestState_ != kIdle;
}

void MatchingInet_Win::OnLobbyList(const store::LobbyMatchList& r, bool ioFailure) {
    succeeded_ = ioFailure ? 0 : 1;
    lobbyList_.clear();
    store::Client* c = client();
    if (!ioFailure && c != nullptr)
        for (uint32_t i = 0; i < r.count; ++i) lobbyList_.push_back(c->GetLobbyByIndex(static_cast<int>(i)));
    // A league list goes on to the candidate pick even when it failed: with no candidates the
    // player hosts a league lobby.
    requestState_ = requestState_ == kLeagueList ? kLeaguePick : kIdle;
}

// Runs from Update while the state is kLeaguePick. While a leaderboard call is busy it returns
// without changing the state, so it is tried again next frame. Otherwise it joins the nearest
// fitting lobby, or hosts one when none fits.
void MatchingInet_Win::PickLeagueCandidate() {
    if (wrapper_ != nullptr && wrapper_->IsLeaderboardBusy()) return;
    store::Client* c = client();
    const int own = Gumo::GetLeagueRecord()->rate;
    struct Candidate {
        uint64_t id;
        int diff;
    };
    std::vector<Candidate> candidates;
    for (uint64_t lobby : lobbyList_) {
        int rate = 0;
        // A lobby without a readable rate is skipped, since its distance from the own rate can't
        // be judged.
        if (!ParseDecimal(c->GetLobbyData(lobby, kKeyLeagueRate), &rate)) continue;
        const int diff = std::abs(rate - own);
        if (diff <= kLeagueCandidateRange) candidates.push_back({lobby, diff});
    }
    // Nearest rate first. With an own rate of 1500, lobbies at 1520 and 1490 differ by 20 and 10,
    // so if both are in range the second is tried first. The stable sort keeps the store's order
    // between equal differences.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.diff < b.diff; });
    for (const Candidate& cand : candidates) {
        int rule = 0;
        if (!ParseDecimal(c->GetLobbyData(cand.id, kKeyRule), &rule) || rule < 0 || rule > 1) continue;
        // Bit n of allowedRules_ stands for rule n. A value of 2 accepts only rule 1, so lobbies
        // with rule 0 are passed over.
        if ((allowedRules_ & (1u << rule)) == 0) continue;
        // JoinLobby sets kJoining, which is replaced here by kLeagueJoin; OnLobbyEntered accepts
        // either. If the store refuses at once, JoinLobby has already set idle. No further
        // candidate is tried in either case.
        if (JoinLobby(cand.id)) requestState_ = kLeagueJoin;
        return;
    }
    // No lobby fits: make one with a random accepted rule.
    const uint32_t r = gumo::SysRand(2);
    uint8_t rule = 0;
    // The drawn rule is used if it is accepted, else the other one. With allowedRules_ 2 and a
    // draw of 0, bit 0 is clear, (0 + 1) % 2 gives 1, bit 1 is set, and the rule becomes 1. If
    // neither bit is set the rule stays 0.
    if ((allowedRules_ & (1u << r)) != 0) {
        rule = static_cast<uint8_t>(r);
    } else if ((allowedRules_ & (1u << ((r + 1) % 2))) != 0) {
        rule = static_cast<uint8_t>((r + 1) % 2);
    }
    RoomInfo record{};
    CopyTitle(record.title, wrapper_ != nullptr ? wrapper_->GetPersonaName() : std::u16string());
    Gumo::Online::InitRoomRule(&record, rule, 2);
    record.distanceClass = 0;
    Gumo::Online::SwapRoomInfoValues(&record, 1);
    CreateLobby(record, 1);
}

bool MatchingInet_Win::JoinLobbyAt(uint32_t index) {
    if (index >= lobbyList_.size()) return false;
    return JoinLobby(lobbyList_[index]);
}

// True means only that the request is under way. The call result stores its outcome in succeeded_,
// and the lobby is usable once OnLobbyEntered has run and set the state to idle. The lobby the
// player was in is left even if the new one can't be joined.
bool MatchingInet_Win::JoinLobby(uint64_t lobby) {
    store::Client* c = client();
    if (c == nullptr) return false;
    ResetLobby();
    succeeded_ = 0;
    requestState_ = kJoining;
    enterResult_.Set(c, c->JoinLobby(lobby), [this](const store::LobbyEnter& r, bool io) { OnLobbyEnterResult(r, io); });
    if (!enterResult_.IsActive()) requestState_ = kIdle;
    return requestState_ != kIdle;
}

// Works like JoinLobby, but the lobby is found by its number together with its rule. Number 0 is
// refused before anything is reset, so the present lobby is kept in that case.
bool MatchingInet_Win::JoinLobbyByNumber(uint32_t number, uint32_t rule) {
    store::Client* c = client();
    if (c == nullptr || number == 0) return false;
    ResetLobby();
    succeeded_ = 0;
    requestState_ = kJoining;
    // Rooms carry "rule" and "PuzzleLeague" "FALSE"; the hub matches the first, and the league mark
    // is checked once inside (a league lobby never has a room record of that rule type anyway).
    enterResult_.Set(c, c->JoinLobbyByNumber(number, kKeyRule, std::to_string(rule)),
                     [this](const store::LobbyEnter& r, bool io) { OnLobbyEnterResult(r, io); });
    if (!enterResult_.IsActive()) requestState_ = kIdle;
    return requestState_ != kIdle;
}

bool MatchingInet_Win::InviteToLobby(uint64_t user) {
    store::Client* c = client();
    return c != nullptr && lobbyId_ != 0 && c->InviteUserToLobby(lobbyId_, user);
}

void MatchingInet_Win::OpenInviteDialog() {
    if (store::Client* c = client(); c != nullptr && lobbyId_ != 0) c->ActivateGameOverlayInviteDialog(lobbyId_);
}

void MatchingInet_Win::OnLobbyEnterResult(const store::LobbyEnter& r, bool ioFailure) {
    succeeded_ = !ioFailure && r.response == store::kEnterSuccess ? 1 : 0;
}

// The lobby is left at once, but the state stays kLeaving until the next Update, so a caller
// waiting for idle sees the request end one pass later. The flag has no effect here.
void MatchingInet_Win::LeaveLobby(uint8_t) {
    ResetLobby();
    sync_.Reset();
    membersFrozen_ = 0;
    memberCount_ = 0;
    tableSize_ = 0;
    requestState_ = kLeaving;
}

// Only the owner changes the lobby, yet every member passes through kClosed. The next Update
// returns it to idle, so callers can wait in the same way on all sides.
void MatchingInet_Win::CloseLobby() {
    if (IsLobbyOwner()) client()->SetLobbyJoinable(lobbyId_, false);
    requestState_ = kClosed;
}

void MatchingInet_Win::OpenLobby() {
    // A league lobby is never made joinable again here.
    if (IsLobbyOwner() && leagueLobby_ == 0) client()->SetLobbyJoinable(lobbyId_, true);
    requestState_ = kOpened;
}

void MatchingInet_Win::ReopenLobby() {
    if (IsLobbyOwner() && leagueLobby_ == 0) client()->SetLobbyJoinable(lobbyId_, true);
}

// Starts the queue, then marks and freezes. The mark must be in the record before the block is
// written below, or the saved copy would lack it. From here until the result is reported,
// departures empty an entry instead of moving the later members.
void MatchingInet_Win::StartQueue(uint8_t save, uint8_t second) {
    BaseMatching::StartQueue(save, second);
    const bool league = matchMode_ == kLeagueMatch;
    // A league match is under way from here: the mark (and the stake) now, and with save the mark
    // reaches the disk, so that a game closed at any later point counts at the next sign-in.
    BeginLeagueMatch(league);
    // The match doesn't count yet. Update sets leagueCounted_ once a queue with at least two
    // members has heard from every one of them.
    pendingLeagueCount_ = league;
    leagueCounted_ = false;
    memberDeparted_ = false;
    membersFrozen_ = 1;
    if (save != 0) {
        save::WriteSaveBlock(save::kBlockNetwork, Gumo::GetNetworkSaveRecord(), Gumo::kNetworkSaveSize, true);
        if (league) log::Info("matching: a league match is under way (marked in the save)");
    }
    // Set even when nothing was written; Update then goes to idle as soon as no save is busy.
    requestState_ = kSavingStart;
}

// The order matters: the base method changes the record first, and the profile, the data store
// refresh and the save after it all use the changed values. The table is released before the
// profile goes out, so indices may change during this call.
void MatchingInet_Win::ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter) {
    pendingLeagueCount_ = false;
    BaseMatchingInet::ReportMatchResult(counted, keepLeagueMark, decrementCounter);
    membersFrozen_ = 0;
    CloseTableGaps();
    // The result changed this player's record: the other member of a league lobby reads the new
    // one, so that a rematch there takes its stake and rates from the records as they are now.
    if (leagueLobby_ != 0 && lobbyId_ != 0 && client() != nullptr) PublishOwnProfile();
    // The profile on the boards and the own position follow the record the result changed.
    if (manager_ != nullptr && manager_->GetDataStore() != nullptr) manager_->GetDataStore()->RefreshLeagueData();
    save::WriteSaveBlock(save::kBlockNetwork, Gumo::GetNetworkSaveRecord(), Gumo::kNetworkSaveSize, true);
    // Only noted here. The upload waits until the save and the data store are done, and the note
    // outlives a change of request state.
    if (matchMode_ == kLeagueMatch) rateUploadDue_ = true;
    requestState_ = kSavingResult;
}

// True when nothing is left to upload, false when something is still busy and the call must be
// repeated. Without a ranking module the upload is dropped instead of staying due for good. The
// rate is read when the upload starts, so it is the record's value at that moment.
bool MatchingInet_Win::UploadDueRate() {
    if (!rateUploadDue_) return true;
    BaseRanking* ranking = manager_ != nullptr ? manager_->GetRanking() : nullptr;
    if (ranking == nullptr) {
        rateUploadDue_ = false;
        return true;
    }
    if (save::PollSaveBlockWrites() == save::kSaveBusy) return false;
    if (manager_->GetDataStore() != nullptr && manager_->GetDataStore()->IsBusy()) return false;
    if (ranking->IsBusy()) return false;
    ranking->UploadRate(Gumo::GetLeagueRecord()->rate, 0);
    rateUploadDue_ = false;
    return true;
}

void MatchingInet_Win::SetReadyState(uint8_t present, uint8_t flag) {
    // Four framing bytes (type and length, low byte first) precede the 20-byte payload. The
    // payload's own offsets are 4 for the id, 12 for present, 13 for the flag and 14 for the
    // byte-order marker, so they land at bytes 8, 16, 17 and 18 of the 24.
    uint8_t message[4 + kReadyStateSize] = {kReadyState, 0, kReadyStateSize, 0};
    bytes::PutLe64(message + 4 + 4, GetOwnUserId());
    message[4 + 12] = present;
    message[4 + 13] = flag;
    message[4 + 14] = 1;
    SendPacketToAll(message, sizeof message);
    // Send skips the own member, so the own state has to be entered here for this player's list to
    // match the others'.
    ApplyReadyState(GetOwnUserId(), present, flag);
}

void MatchingInet_Win::Terminate() {
    queue_->Suspend();
    if (store::Client* c = client()) c->ClearRichPresence();
}

// The common end of a lobby, used when leaving, when kicked, on a lost connection and before each
// create or join. It works without a lobby too. requestState_ is left alone because callers set it
// themselves, and room_ and leagueLobby_ keep their values until the next lobby replaces them.
void MatchingInet_Win::ResetLobby() {
    store::Client* c = client();
    if (lobbyId_ != 0 && c != nullptr) c->LeaveLobby(lobbyId_);
    sync_.Reset();
    Terminate();
    // A queue left running would refuse the next lobby's start: leaving a lobby ends it.
    queue_->Stop();
    ClearLocalEntry();
    lobbyId_ = 0;
    inLobby_ = 0;
    memberCount_ = 0;
    tableSize_ = 0;
    membersFrozen_ = 0;
    departureGrace_ = 0;
    succeeded_ = 0;
    readyCount_ = 0;
    timedOutCount_ = 0;
    pendingLeagueCount_ = false;
    inheritedOwnership_ = false;
    memberDeparted_ = false;
    for (MemberEntry& m : members_) m = MemberEntry{};
    for (uint32_t i = 0; i < kMaxMembers; ++i) ClearLatency(i);
}

// Packets are read before the sync barrier and the queue are stepped, so both work with what
// arrived by this frame. The request state is handled last and moves on by one case per call,
// except where a case sets the following state itself.
void MatchingInet_Win::Update() {
    // Counts down after a member left a running match. If the match still reaches its result,
    // membersFrozen_ is cleared and the countdown is dropped; if it runs out first, the manager is
    // told that the connection is lost.
    if (departureGrace_ != 0) {
        if (membersFrozen_ == 0) {
            departureGrace_ = 0;  // the match reported its result: the member left after its end
        } else if (--departureGrace_ == 0 && manager_ != nullptr) {
            manager_->HandleConnectionLost();
        }
    }
    ReceivePackets();
    if (inLobby_ != 0 && tableSize_ > 1) StepLatencyProbes(GetConnectedMemberMask());
    sync_.Update();
    queue_->Update();
    if (pendingLeagueCount_ && queue_->IsStarted()) {
        if (queue_->memberCount() < 2) {
            // A queue of this player alone meets nobody: no match to play on from.
            pendingLeagueCount_ = false;
            log::Warn("matching: a league queue started without another member; the match does not count");
        } else if (queue_->HasHeardFromEveryMember()) {
            // Every member runs its own queue for this start: the match's end menu may offer to
            // play on from here.
            pendingLeagueCount_ = false;
            leagueCounted_ = true;
            log::Info("matching: the league match counts from here");
        }
    }
    // Another request may have replaced kSavingResult while the rate was still due; LeaveLobby,
    // for example, sets kLeaving. The upload is then tried from here each frame, without holding
    // up that request.
    if (rateUploadDue_ && requestState_ != kSavingResult) UploadDueRate();
    switch (requestState_) {
    case kLeaving:
        ResetLobby();
        requestState_ = kIdle;
        break;
    case kLeaguePick:
        PickLeagueCandidate();
        break;
    case kOpened:
    case kClosed:
        requestState_ = kIdle;
        break;
    case kSavingStart:
        if (save::PollSaveBlockWrites() != save::kSaveBusy) requestState_ = kIdle;
        break;
    case kSavingResult:
        if (save::PollSaveBlockWrites() == save::kSaveBusy) break;
        if (manager_ != nullptr && manager_->GetDataStore() != nullptr && manager_->GetDataStore()->IsBusy()) break;
        // Idle is set before the upload is tried, so it stands when no rate is due. Otherwise the
        // state becomes kUploadingRate, or goes back to kSavingResult when the upload can't start
        // yet.
        requestState_ = kIdle;
        if (rateUploadDue_ && manager_ != nullptr && manager_->GetRanking() != nullptr) {
            if (!UploadDueRate()) {
                requestState_ = kSavingResult;  // the ranking module is still busy
                break;
            }
            requestState_ = kUploadingRate;
        }
        break;
    case kUploadingRate:
        if (manager_ == nullptr || manager_->GetRanking() == nullptr || !manager_->GetRanking()->IsBusy()) requestState_ = kIdle;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Lobby notifications

void MatchingInet_Win::OnLobbyEntered(const store::LobbyEnter& e) {
    // Only a lobby this module asked for.
    if (requestState_ != kCreating && requestState_ != kJoining && requestState_ != kLeagueJoin) return;
    // succeeded_ comes from the result of the create or join call, which must have been handled
    // before this notification. If it is still 0 the lobby is not taken over and the request ends
    // as failed.
    if (succeeded_ == 0 || e.lobby == 0 || e.response != store::kEnterSuccess) {
        succeeded_ = 0;
        requestState_ = kIdle;
        return;
    }
    store::Client* c = client();
    lobbyId_ = e.lobby;
    inLobby_ = 1;
    // Remembers whether the room record already names this player as owner. A joiner has 0; when
    // PublishOwnerData later runs with 0, ownership has just been inherited.
    roomInfoOwned_ = IsLobbyOwner() ? 1 : 0;
    // The member count last published. A creator alone in the new lobby has a memberCount_ of 1
    // after the loop below, so PublishOwnerData finds them equal and doesn't send the room record
    // a second time.
    publishedCount_ = 1;
    if (roomInfoOwned_ == 0) {
        RoomInfo record{};
        if (DecodeExactly(c->GetLobbyData(lobbyId_, kKeyRoomInfo), &record, sizeof record)) {
            Gumo::Online::SetClubRoomInfo(record);
            room_ = Gumo::Online::GetClubRoomInfo();
        } else {
            log::Warn("matching: lobby %llu has no valid room record", static_cast<unsigned long long>(lobbyId_));
            // A joiner stays in the lobby even without a readable record, using an empty one with
            // a limit of two members.
            room_ = RoomInfo{};
            room_.memberLimit = 2;
        }
        leagueLobby_ = c->GetLobbyData(lobbyId_, kKeyLeague) == "TRUE" ? 1 : 0;
    } else {
        // The search filters work on these values, so a lobby is found only once its owner has
        // written them. The rate is written for a league lobby alone, since only the league pick
        // reads it.
        c->SetLobbyData(lobbyId_, kKeyRule, std::to_string(room_.ruleType));
        c->SetLobbyData(lobbyId_, kKeyTag, std::to_string(room_.roomTag));
        PublishRoomInfo();
        c->SetLobbyData(lobbyId_, kKeyLeague, leagueLobby_ != 0 ? "TRUE" : "FALSE");
        if (leagueLobby_ != 0) c->SetLobbyData(lobbyId_, kKeyLeagueRate, std::to_string(Gumo::GetLeagueRecord()->rate));
    }
    if (leagueLobby_ == 0) c->SetRichPresence("connect", "");
    // The received limit is brought into 2 to 4, the sizes the member table can serve.
    sync_.Begin(std::clamp<uint32_t>(room_.memberLimit, 2, kMaxMembers));
    PublishOwnProfile();
    const int n = c->GetNumLobbyMembers(lobbyId_);
    for (int i = 0; i < n; ++i) {
        const uint64_t id = c->GetLobbyMemberByIndex(lobbyId_, i);
        // The member must be in the table before its data is read, because ReadUserData stores
        // into the entry. Listeners thus get the joined event first and the information event
        // after it.
        OnMemberJoined(id);
        const int32_t index = FindMember(id);
        if (index >= 0 && ReadUserData(static_cast<uint32_t>(index)))
            EmitMember(kMemberInfo, static_cast<uint32_t>(index), &members_[index].info);
    }
    if (roomInfoOwned_ != 0) PublishOwnerData();
    requestState_ = kIdle;
}

// Received data is decoded to its exact size and brought into range in a local copy before it
// replaces the entry. On a failure the entry keeps what it had, and the callers send no event.
bool MatchingInet_Win::ReadUserData(uint32_t index) {
    store::Client* c = client();
    MemberInfo info{};
    if (index >= tableSize_ || members_[index].id == 0 || !DecodeExactly(c->GetLobbyMemberData(lobbyId_, members_[index].id, kKeyUserData), &info, sizeof info))
        return false;
    Gumo::Online::SanitizeMemberInfo(&info);
    members_[index].info = info;
    members_[index].infoReceived = 1;
    return true;
}

// The record travels as its raw bytes in Base64, and the reader accepts only the exact size.
// Changing the layout or size of MemberInfo therefore changes what is exchanged with other
// players.
void MatchingInet_Win::PublishOwnProfile() {
    MemberInfo own{};
    GetOwnProfile(&own);
    client()->SetLobbyMemberData(lobbyId_, kKeyUserData, EncodeBase64(reinterpret_cast<const uint8_t*>(&own), sizeof own));
}

void MatchingInet_Win::PublishRoomInfo() {
    client()->SetLobbyData(lobbyId_, kKeyRoomInfo, EncodeBase64(reinterpret_cast<const uint8_t*>(&room_), sizeof room_));
}

// The owner's share after a change of members: the member order, and the room record's owner
// fields and member count.
void MatchingInet_Win::PublishOwnerData() {
    store::Client* c = client();
    // Eight bytes of member count, then eight bytes per id, unused places zero. For a table of A,
    // an empty entry and C the count is 2, A goes to offset 8 and C to 16; n advances only for
    // members present, so the gap isn't sent.
    uint8_t order[kMemberOrderSize] = {};
    bytes::PutLe64(order, memberCount_);
    // The members present, in table order (a member who left a running match leaves a gap).
    for (uint32_t i = 0, n = 0; i < tableSize_; ++i)
        if (members_[i].id != 0) bytes::PutLe64(order + 8 + 8 * n++, members_[i].id);
    c->SetLobbyData(lobbyId_, kKeyMemberOrder, EncodeBase64(order, sizeof order));
    if (roomInfoOwned_ == 0) {
        // Ownership has just come to this player: the record names the new owner.
        inheritedOwnership_ = true;
        log::Info("matching: lobby %llu passed to this player (its owner left)", static_cast<unsigned long long>(lobbyId_));
        MemberInfo own{};
        GetOwnProfile(&own);
        CopyTitle(room_.title, wrapper_ != nullptr ? wrapper_->GetPersonaName() : std::u16string());
        room_.iconCharacter = own.iconCharacter;
        room_.iconFrame = own.iconFrame;
        room_.iconBackground = own.iconBackground;
        room_.memberCount = memberCount_;
        roomInfoOwned_ = 1;
    } else if (publishedCount_ == memberCount_) {
        // The order above is sent on every call, but the room record only when its member count
        // changed or the owner is new.
        return;
    } else {
        room_.memberCount = memberCount_;
    }
    publishedCount_ = memberCount_;
    PublishRoomInfo();
}

void MatchingInet_Win::OnLobbyMembersChanged(const store::LobbyChatUpdate& e) {
    if (lobbyId_ == 0 || e.lobby != lobbyId_) return;
    const uint32_t leftBits = store::kMemberLeft | store::kMemberDisconnected | store::kMemberKicked | store::kMemberBanned;
    if ((e.stateChange & leftBits) != 0) {
        // Only a removal made by the lobby's owner counts as a kick; any other departure of the
        // own user is handled as a lost connection below. Both paths reset the lobby, so nothing
        // after them may use it.
        if (e.changed == GetOwnUserId() && (e.stateChange & store::kMemberKicked) != 0 && e.makingChange == GetLobbyOwnerId()) {
            Kicked();
            return;
        }
        if (e.changed == GetOwnUserId()) {
            ConnectionLost();  // this player's own connection to the lobby is gone
            return;
        }
        OnMemberLeft(e.changed);
    }
    if ((e.stateChange & store::kMemberEntered) != 0) OnMemberJoined(e.changed);
    // If the owner was the one who left, the store may already name this player as owner here;
    // PublishOwnerData then takes over the room record as well.
    if (IsLobbyOwner()) PublishOwnerData();
}

void MatchingInet_Win::ConnectionLost() {
    log::Warn("matching: the connection to lobby %llu is gone", static_cast<unsigned long long>(lobbyId_));
    // The reset comes after the log line, which still needs lobbyId_, and before the manager is
    // told. It also clears memberDeparted_, so losing the own link isn't held as proof that the
    // other side left.
    ResetLobby();
    if (manager_ != nullptr) manager_->HandleConnectionLost();
}

void MatchingInet_Win::OnLobbyDataChanged(const store::LobbyDataUpdate& e) {
    if (lobbyId_ == 0 || e.lobby != lobbyId_) return;
    // The member field equals the lobby's id when the lobby's own data changed; any other value
    // names the member whose data changed.
    if (e.member != e.lobby) {
        const int32_t index = FindMember(e.member);
        if (index >= 0 && ReadUserData(static_cast<uint32_t>(index)))
            EmitMember(kMemberInfo, static_cast<uint32_t>(index), &members_[index].info);
        return;
    }
    // A running match keeps its member indices: they are its player slots.
    if (IsLobbyOwner() || membersFrozen_ != 0) return;
    std::vector<uint8_t> order = DecodeBase64(client()->GetLobbyData(lobbyId_, kKeyMemberOrder));
    // The count field must be there; missing ids are filled with zeros, which FindMember rejects.
    // Data longer than the full layout is refused.
    if (order.size() > kMemberOrderSize || order.size() < 8) return;
    order.resize(kMemberOrderSize, 0);
    const uint64_t count = bytes::Le64(order.data());
    if (count != memberCount_) return;
    // Applied only when it names exactly the members of the table.
    MemberEntry reordered[kMaxMembers] = {};
    bool used[kMaxMembers] = {};
    for (uint32_t i = 0; i < memberCount_; ++i) {
        const int32_t j = FindMember(bytes::Le64(order.data() + 8 + 8 * i));
        // An unknown id or one named twice ends the attempt. As the count equals memberCount_,
        // passing all steps means the order is a pure rearrangement. With A, B, C in the table,
        // the order B, A, C is applied, while A, A, B stops at the second A.
        if (j < 0 || used[j]) return;
        used[j] = true;
        reordered[i] = members_[j];
    }
    // Written back only after every id was checked, so a refused order leaves the table as it was.
    for (uint32_t i = 0; i < memberCount_; ++i) members_[i] = reordered[i];
}

void MatchingInet_Win::OnLobbyChat(const store::LobbyChatMsg& e) {
    if (lobbyId_ == 0 || e.lobby != lobbyId_ || IsLobbyOwner()) return;
    char text[256] = {};
    uint64_t sender = 0;
    uint8_t type = 0;
    const int n = client()->GetLobbyChatEntry(lobbyId_, e.chatId, &sender, text, 255, &type);
    if (n <= 0 || sender != GetLobbyOwnerId()) return;  // only the owner removes members
    // At most 255 bytes are read into the 256-byte buffer, which leaves room for this terminator
    // before the comparisons.
    text[std::min(n, 255)] = 0;
    uint32_t slot = 0;
    if (std::strcmp(text, "KICK1") == 0) slot = 1;
    if (std::strcmp(text, "KICK2") == 0) slot = 2;
    if (std::strcmp(text, "KICK3") == 0) slot = 3;
    // The text goes to every member, and only the one whose own index it names acts on it. Slot 0
    // can't be named; it means that no known text matched.
    if (slot == 0 || slot != GetOwnIndex() || errorStack_ == nullptr) return;
    errorStack_->SetHandler(nullptr, nullptr);
    errorStack_->Push(kErrorKicked, 4);
}

void MatchingInet_Win::KickMember(uint32_t slot) {
    // Slot 0 is never removed. The slot must lie within both the store's member count and the
    // table, and an emptied entry is refused below.
    if (!IsLobbyOwner() || slot >= GetMemberCount() || slot < 1 || slot > 3 || slot >= tableSize_) return;
    if (members_[slot].id == 0) return;
    log::Info("matching: the owner removes member %u (user %llu)", slot, static_cast<unsigned long long>(members_[slot].id));
    client()->KickLobbyMember(lobbyId_, members_[slot].id);
}

void MatchingInet_Win::Kicked() {
    log::Info("matching: removed from lobby %llu by its owner", static_cast<unsigned long long>(lobbyId_));
    // The lobby is gone before the error goes on the stack, so whoever reacts to the error finds
    // this module already out of it.
    ResetLobby();
    if (errorStack_ == nullptr) return;
    errorStack_->SetHandler(nullptr, nullptr);
    errorStack_->Push(kErrorKicked, 4);
}

void MatchingInet_Win::ShowMemberProfile(uint32_t member) {
    if (member < GetMemberCount() && member < tableSize_ && members_[member].id != 0) client()->ActivateGameOverlayToUser("steamid", members_[member].id);
}

// ---------------------------------------------------------------------------------------------
// The member table

void MatchingInet_Win::OnMemberJoined(uint64_t id) {
    // The sync manager hears of each join, even one the table doesn't take because a match is
    // running or the member is already known.
    sync_.AddMember(id);
    if (membersFrozen_ != 0 || FindMember(id) >= 0) return;
    if (tableSize_ >= kMaxMembers) {
        log::Warn("matching: a fifth member of the lobby is not tracked");
        return;
    }
    const uint32_t index = tableSize_++;
    ++memberCount_;
    members_[index] = MemberEntry{};
    members_[index].id = id;
    ClearLatency(index);
    EmitMember(kMemberJoined, index, &members_[index].info);
}

// The order of steps keeps late messages valid: packets are matched to members by the table, so
// anything still waiting must be read before the entry goes. The left event is sent while the
// entry still holds its information.
void MatchingInet_Win::OnMemberLeft(uint64_t id) {
    // Outside a match too, what the member sent before it left (the hub keeps its order) is
    // applied while the member is still known: a member whose end menu's time to choose ran out
    // says so just before it leaves.
    if (membersFrozen_ == 0 && FindMember(id) >= 0) ReceivePackets(std::numeric_limits<int>::max());
    sync_.RemoveMember(id);
    RemoveFromReadyList(id);
    const int32_t found = FindMember(id);
    if (found < 0) return;
    const uint32_t index = static_cast<uint32_t>(found);
    EmitMember(kMemberLeft, index, &members_[index].info);
    if (membersFrozen_ == 0) {
        RemoveEntry(index);
        --memberCount_;
        return;
    }
    // A match runs: what the member sent before it left is already here (the hub keeps its order)
    // and is applied first, while the member is still known. The entry then stays in place,
    // emptied, and the match ends as a lost connection unless it reaches its end meanwhile.
    ReceivePackets(std::numeric_limits<int>::max());
    members_[index] = MemberEntry{};
    ClearLatency(index);
    --memberCount_;  // the table keeps its size: the later members keep their indices
    NoteMemberDeparted();
    // A second departure during the same match doesn't restart the countdown, so the first one
    // sets when the match ends.
    if (departureGrace_ == 0) departureGrace_ = kDepartureGraceFrames;
}

// Entry index leaves the table: the later members move down one place each, told as leaving
// their old index and joining the new one.
void MatchingInet_Win::RemoveEntry(uint32_t index) {
    // Every index from here on gets another member or becomes empty, so its samples would belong
    // to someone else. Removing index 1 of A, B, C, D tells C as leaving 2 and joining 1, then D
    // as leaving 3 and joining 2, and clears entry 3. memberCount_ is left to the caller.
    for (uint32_t j = index; j < tableSize_; ++j) ClearLatency(j);
    for (uint32_t j = index + 1; j < tableSize_; ++j) {
        EmitMember(kMemberLeft, j, &members_[j].info);
        members_[j - 1] = members_[j];
        EmitMember(kMemberJoined, j - 1, &members_[j - 1].info);
    }
    members_[tableSize_ - 1] = MemberEntry{};
    --tableSize_;
}

void MatchingInet_Win::CloseTableGaps() {
    // Goes from the end down, so entries that move into a closed gap have been checked already. A,
    // empty, C, empty first loses index 3, then index 1, and C ends at 1. memberCount_ needs no
    // change, as each departure lowered it at the time.
    for (uint32_t i = tableSize_; i-- > 0;)
        if (members_[i].id == 0) RemoveEntry(i);
}

// Bits follow table indices, not the number of members. With valid users at 0 and 2 and an empty
// entry between them the mask is 5, where a mask built from the count of 2 would be 3.
uint32_t MatchingInet_Win::GetConnectedMemberMask() const {
    uint32_t mask = 0;
    for (uint32_t i = 0; i < tableSize_; ++i)
        if (store::IsValidUserId(members_[i].id)) mask |= 1u << i;
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Messages

bool MatchingInet_Win::Send(uint32_t member, const uint8_t* message, uint32_t size, store::P2PSend kind) {
    store::Client* c = client();
    const uint64_t id = member < tableSize_ ? members_[member].id : 0;
    // An unknown index, an emptied entry, the own member or a missing client counts as nobody to
    // send to and answers true. This lets the send-to-all loops run over the whole table; false
    // comes only from the store's own call.
    if (c == nullptr || !store::IsValidUserId(id) || member == GetOwnIndex()) return true;
    return c->SendP2PPacket(id, message, size, kind);
}

bool MatchingInet_Win::SendPacket(uint32_t member, const uint8_t* message, uint32_t size) {
    return Send(member, message, size, store::kSendReliable);
}

// The results of the single sends are not passed on. A caller who needs to know whether a packet
// was accepted has to use SendPacket for that member.
bool MatchingInet_Win::SendPacketToAll(const uint8_t* message, uint32_t size) {
    for (uint32_t m = 0; m < tableSize_; ++m) SendPacket(m, message, size);
    return true;
}

bool MatchingInet_Win::SendPacketUnreliable(uint32_t member, const uint8_t* message, uint32_t size) {
    return Send(member, message, size, store::kSendUnreliable);
}

bool MatchingInet_Win::SendPacketToAllUnreliable(const uint8_t* message, uint32_t size) {
    for (uint32_t m = 0; m < tableSize_; ++m) SendPacketUnreliable(m, message, size);
    return true;
}

void MatchingInet_Win::ReceivePackets(int limit) {
    store::Client* c = client();
    if (c == nullptr) return;
    uint32_t size = 0;
    // The limit counts packets taken from the queue, including those dropped below, so it bounds
    // the work of one call. OnMemberLeft passes the largest int to read everything that is
    // waiting.
    for (int i = 0; i < limit && c->IsP2PPacketAvailable(&size); ++i) {
        uint64_t sender = 0;
        if (!c->ReadP2PPacket(receiveBuffer_.data(), kReceiveBufferSize, &size, &sender)) continue;
        const int32_t index = FindMember(sender);
        if (index < 0 || static_cast<uint32_t>(index) >= kMaxMembers) continue;  // not a member
        // The buffer is reused for the next packet, so a payload handed on from here is valid only
        // during the call; a handler that keeps it must copy it.
        ParseMessages(static_cast<uint32_t>(index), receiveBuffer_.data(), std::min(size, kReceiveBufferSize));
    }
}

void MatchingInet_Win::OnReceive(uint32_t member, uint16_t type, const uint8_t* payload, uint16_t length) {
    if (type == kSyncMessage) {
        // The sync manager knows members by user id, not by index, so it isn't affected when the
        // table is reordered.
        sync_.OnSyncMessage(GetMemberId(member), payload, length);
    } else if (type == kMemberProfile) {
        OnProfile(member, payload, length);
    } else if (type == kLatencyProbe) {
        OnLatencyMessage(member, payload, length);
    } else {
        BaseMatching::OnReceive(member, type, payload, length);
    }
}

// Checks the exact length, then swaps the byte order in a local copy because the payload is
// read-only. The member information starts 4 bytes into the profile, and is brought into range
// only after the swap, when its values can be read properly. False leaves out untouched.
bool ReadMemberProfile(const uint8_t* payload, size_t length, MemberInfo* out) {
    if (length != Gumo::Online::kMemberProfileSize) return false;
    uint8_t profile[Gumo::Online::kMemberProfileSize];
    std::memcpy(profile, payload, sizeof profile);
    Gumo::Online::SwapMemberProfile(profile, 1);
    std::memcpy(out, profile + 4, sizeof *out);
    Gumo::Online::SanitizeMemberInfo(out);
    return true;
}

void MatchingInet_Win::OnProfile(uint32_t member, const uint8_t* payload, uint16_t length) {
    if (member >= tableSize_ || members_[member].id == 0 || length != Gumo::Online::kMemberProfileSize) return;
    MemberEntry& m = members_[member];
    // Answering only the first profile keeps two members from answering each other without end.
    // A's profile makes B store it and answer; A may answer that once if it lacked B's
    // information, and B, which now has A's, sends nothing more.
    if (m.infoReceived == 0) {
        // Answer with the own profile: the name and the league values, no icon parts.
        uint8_t answer[4 + Gumo::Online::kMemberProfileSize] = {kMemberProfile, 0, Gumo::Online::kMemberProfileSize, 0};
        MemberInfo own{};
        GetOwnProfile(&own);
        own.iconCharacter = own.iconFrame = own.iconBackground = 0;
        answer[4] = 1;
        // Offset 8 is the 4 framing bytes plus the 4 bytes before the information in a profile,
        // which matches where ReadMemberProfile reads it.
        std::memcpy(answer + 8, &own, sizeof own);
        SendPacket(member, answer, sizeof answer);
        ReadMemberProfile(payload, length, &m.info);
        m.infoReceived = 1;
    }
    // Sent for a repeated profile too; it then carries the information already stored, since the
    // new payload isn't read.
    EmitMember(kMemberInfo, member, &m.info);
}

// ---------------------------------------------------------------------------------------------

bool MatchingInet_Win::ReadLobbyRoomInfo(int32_t index, RoomInfo* out) const {
    // Reads the record of a lobby from the last search without joining it. An index outside the
    // list or an unreadable record gives false and leaves out untouched.
    if (index < 0 || static_cast<size_t>(index) >= lobbyList_.size()) return false;
    RoomInfo record{};
    if (!DecodeExactly(client()->GetLobbyData(lobbyList_[static_cast<size_t>(index)], kKeyRoomInfo), &record, sizeof record))
        return false;
    // The record comes from another player, so the title is terminated and the member limit
    // brought into 2 to 4 before anything shows or uses them.
    record.title[17] = 0;
    record.memberLimit = static_cast<uint8_t>(std::clamp<int>(record.memberLimit, 2, 4));
    const uint16_t own = wrapper_ != nullptr ? wrapper_->GetRegionIndex() : 0;
    // The distance class is relative to the reader, so the published one is replaced: 0 for the
    // same country, 1 for another country of the same region group, 2 for the rest.
    if (record.ownerCountry == own) {
        record.distanceClass = 0;
    } else if (Gumo::Online::GetRegionRecord(record.ownerCountry)->group == Gumo::Online::GetRegionRecord(own)->group) {
        record.distanceClass = 1;
    } else {
        record.distanceClass = 2;
    }
    *out = record;
    return true;
}

void MatchingInet_Win::WriteMemberProfiles() {
    const uint32_t count = std::min<uint32_t>(tableSize_, kMaxMembers);
    for (uint32_t i = 0; i < count; ++i) {
        MemberInfo info{};
        // A member whose information hasn't arrived is skipped, and its set-up record keeps its
        // present values.
        if (!GetMemberInfo(i, &info)) continue;
        // Changes a copy and writes it back whole, so the fields not named below keep their
        // values. The table index is used as the player index, which holds because a running match
        // keeps its indices.
        Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(i);
        Gumo::CopyName(r.name, info.name, 0);
        Gumo::CopyName(r.name2, info.name, 0);
        r.leagueRate = info.rate;
        r.ranking1 = info.nationalRankingPosition;
        r.ranking2 = info.hometownRankingPosition;
        // A hometown of 0 counts as not set, and the other field is used instead.
        r.hometown = info.hometown != 0 ? info.hometown : info.otherHometown;
        r.leagueRank = info.leagueMatches;  // bytes 4-5 of the league record
        r.leagueByte = info.leagueRank;     // byte 6 of the league record
        r.icon = info.iconCharacter;
        r.decoration1 = info.iconFrame;
        r.decoration2 = info.iconBackground;
        Gumo::SetPlayerSetting(i, r);
    }
}

}  // namespace gumo::net
