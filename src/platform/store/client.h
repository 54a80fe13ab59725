// The store platform: users and personas, rich presence, overlays, lobbies with data, member
// data, chat and searches, peer-to-peer packets, leaderboards, cloud files and shared content,
// statistics and achievements. One Client per game instance (reached through store::Get() once
// the wrapper has started); tests make several, each with its own identity.
//
// Backends: offline (no hub: every online call answers "no call"), an in-process hub for tests
// (inprocess_hub.h: manual clock, seeded faults) and the hub service `gumo-storehub` over TCP
// (tcp_link.h). All three speak the protocol of wire.h, so a test of one checks the others' code.
//
// Rules:
// - Main thread only. Nothing is delivered outside RunCallbacks: every call result and callback
//   runs inside it, in the order the hub produced them, and a RunCallbacks called from a handler
//   returns at once. What a handler starts is answered in a later RunCallbacks.
// - A call that starts a request returns a CallHandle; 0 is "no call" (offline, arguments out of
//   range), which the caller treats as an immediate failure: no answer will come. Otherwise
//   exactly one answer comes, with ioFailure set when the hub connection was lost first.
// - An answer reaches the CallResult bound to its handle. Binding a CallResult again drops the
//   earlier handle's answer; a destroyed CallResult receives nothing.
// - Callbacks are registered by constructing a Callback and unregistered by destroying it; every
//   registered callback of that kind runs, in registration order. Callbacks and CallResults
//   must not outlive their client.
// - Ordering the game relies on:
//   (a) CreateLobby: the LobbyCreated call result, then the LobbyEnter callback of the lobby;
//   (b) JoinLobby: the LobbyEnter call result, then the LobbyEnter callback; both also come for a
//       refused join (response other than 1, lobby id of the request) and a failed create (lobby
//       0), so a request that waits for the callback always ends;
//   (c) the data of the lobbies a search found is readable from the LobbyMatchList answer on,
//       until the next search answer;
//   the state the getters read (members, owner, data, chat, packets) changes only in
//   RunCallbacks, just before the callback that reports the change; the client's own lobby and
//   member data writes are visible to itself at once (the echo follows as for everyone).
// - A lobby the client was kicked from reports the client itself with the kicked bit (8) and is
//   forgotten after that callback.
// - Lobby events of a lobby the client has left are dropped. When the hub connection is lost,
//   pending calls are answered with ioFailure, each lobby the client was in reports the client
//   itself as disconnected (LobbyChatUpdate, bit 4) and is forgotten; the link reconnects on its
//   own and IsConnected turns true again once the hub has welcomed the client. A client that has
//   sent nothing for kPingSeconds sends a ping (the hub drops sessions that stay silent). A
//   client the hub refused drops the connection after kRefusedRetrySeconds and signs in again
//   (its own unresponsive session may by then have been taken over).
// - User ids: bits 0-31 account number, 32-51 instance, 52-55 account type, 56-63 universe.
//   A profile's id is universe 1, type 1 (individual), instance 1, account = FNV-1a of the
//   profile name (1 if that is 0); with a key, the id the key derives (identity.h). Signed in,
//   the id is the one the hub's welcome names (the hub keeps one per key). Lobby ids use type 8.
//   IsValidUserId is the game's send test.
// - Leaderboard ranges are 1-based ranks, inclusive; a first rank below 1 counts as 1. Around
//   the user, first..last are offsets from the user's rank (an absent user gets no entries).
//   Friends are every user with an entry. Ties rank the earlier upload first.
// - Shared content (UGC) is a snapshot: deleting or rewriting the cloud file leaves it whole.
// - Packets from a user become readable once a session with that user is accepted
//   (AcceptP2PSessionWithUser, or a packet sent to that user); until then they wait and one
//   P2PSessionRequest is raised. The reliable kind arrives complete and in order; the unreliable
//   kind may be lost, doubled or reordered.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/platform/store/identity.h"
#include "src/platform/store/link.h"
#include "src/platform/store/offline.h"

namespace gumo::store {

using UserId = uint64_t;
using LobbyId = uint64_t;
using CallHandle = uint64_t;
using LeaderboardHandle = uint64_t;
using EntriesHandle = uint64_t;
using UgcHandle = uint64_t;

constexpr UgcHandle kUgcNone = ~0ull;
constexpr uint32_t kAppId = 2271070;  // the game's own store application id

// User id layout (see the rules).
constexpr UserId MakeId(uint32_t universe, uint32_t type, uint32_t instance, uint32_t account) {
  return uint64_t(universe) << 56 | uint64_t(type & 15) << 52 | uint64_t(instance & 0xFFFFF) << 32 | account;
}
UserId UserIdForProfile(const std::string& profile);
// The game's test of a user id a packet may be sent to.
bool IsValidUserId(UserId id);

enum LobbyType : int { kLobbyPrivate = 0, kLobbyFriendsOnly = 1, kLobbyPublic = 2, kLobbyInvisible = 3 };
enum LobbyComparison : int { kCompareEqual = 0, kCompareNotEqual = 3 };
enum LobbyDistance : int { kDistanceClose = 0, kDistanceDefault = 1, kDistanceFar = 2, kDistanceWorldwide = 3 };
enum ChatMemberState : uint32_t { kMemberEntered = 1, kMemberLeft = 2, kMemberDisconnected = 4, kMemberKicked = 8, kMemberBanned = 16 };
enum EnterResponse : uint32_t { kEnterSuccess = 1, kEnterDoesntExist = 2, kEnterNotAllowed = 3, kEnterFull = 4, kEnterError = 5 };
enum Result : int32_t { kResultOk = 1, kResultFail = 2, kResultNoConnection = 3, kResultFileNotFound = 9 };
enum P2PSend : int { kSendUnreliable = 0, kSendReliable = 2 };
enum LeaderboardSort : int { kSortAscending = 1, kSortDescending = 2 };
enum LeaderboardDisplay : int { kDisplayNumeric = 1 };
enum LeaderboardUpload : int { kUploadKeepBest = 1, kUploadForceUpdate = 2 };
enum LeaderboardRequest : int { kRequestGlobal = 0, kRequestAroundUser = 1, kRequestFriends = 2 };

// Callbacks and call results, by their ids.
struct GameOverlayActivated { static constexpr int kId = 331; uint8_t active; };
struct GameLobbyJoinRequested { static constexpr int kId = 333; LobbyId lobby; UserId friendId; };
struct LobbyEnter { static constexpr int kId = 504; LobbyId lobby; uint32_t chatPermissions; bool locked; uint32_t response; };
struct LobbyDataUpdate { static constexpr int kId = 505; LobbyId lobby; uint64_t member; uint8_t success; };
struct LobbyChatUpdate { static constexpr int kId = 506; LobbyId lobby; UserId changed; UserId makingChange; uint32_t stateChange; };
struct LobbyChatMsg { static constexpr int kId = 507; LobbyId lobby; UserId sender; uint8_t type; uint32_t chatId; };
struct LobbyMatchList { static constexpr int kId = 510; uint32_t count; };
struct LobbyCreated { static constexpr int kId = 513; int32_t result; LobbyId lobby; };
struct UserStatsStored { static constexpr int kId = 1102; uint64_t gameId; int32_t result; };
struct UserAchievementStored { static constexpr int kId = 1103; uint64_t gameId; bool group; char name[128]; uint32_t current, max; };
struct LeaderboardFindResult { static constexpr int kId = 1104; LeaderboardHandle board; uint8_t found; };
struct LeaderboardScoresDownloaded { static constexpr int kId = 1105; LeaderboardHandle board; EntriesHandle entries; int32_t count; };
struct LeaderboardScoreUploaded { static constexpr int kId = 1106; uint8_t success; LeaderboardHandle board; int32_t score; uint8_t changed; int32_t newRank, previousRank; };
struct NumberOfCurrentPlayers { static constexpr int kId = 1107; uint8_t success; int32_t players; };
struct LeaderboardUGCSet { static constexpr int kId = 1111; int32_t result; LeaderboardHandle board; };
struct P2PSessionRequest { static constexpr int kId = 1202; UserId remote; };
struct P2PSessionConnectFail { static constexpr int kId = 1203; UserId remote; uint8_t error; };
struct RemoteStorageFileShareResult { static constexpr int kId = 1307; int32_t result; UgcHandle ugc; char name[260]; };
struct RemoteStorageFileWriteAsyncComplete { static constexpr int kId = 1331; int32_t result; };
struct RemoteStorageDownloadUGCResult { static constexpr int kId = 1317; int32_t result; UgcHandle ugc; uint32_t appId; int32_t size; char name[260]; UserId owner; };

struct LeaderboardEntry {
  UserId user;
  int32_t globalRank;
  int32_t score;
  int32_t detailCount;
  UgcHandle ugc;  // kUgcNone: no file
};

class Client;
namespace wire {
struct LobbyState;
}

namespace detail {
struct CallbackBase {
  virtual ~CallbackBase() = default;
  virtual void Run(const void* data) = 0;
};
struct CallResultBase {
  virtual ~CallResultBase() = default;
  virtual void Run(const void* data, bool ioFailure) = 0;
  int id = 0;
};
}  // namespace detail

// A registered callback of kind T (registered for its whole life).
template <class T> class Callback : detail::CallbackBase {
 public:
  Callback(Client* client, std::function<void(const T&)> fn);
  ~Callback() override;
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;

 private:
  void Run(const void* data) override { fn_(*static_cast<const T*>(data)); }
  Client* client_;
  std::function<void(const T&)> fn_;
};

// Receives the answer of one request of kind T; Set binds it to a handle.
template <class T> class CallResult : detail::CallResultBase {
 public:
  CallResult() { id = T::kId; }
  ~CallResult() override { Cancel(); }
  CallResult(const CallResult&) = delete;
  CallResult& operator=(const CallResult&) = delete;
  // Binds to handle (dropping any earlier binding). A handle of 0 binds nothing.
  void Set(Client* client, CallHandle handle, std::function<void(const T&, bool ioFailure)> fn);
  void Cancel();
  bool IsActive() const { return handle_ != 0; }

 private:
  void Run(const void* data, bool ioFailure) override {
    handle_ = 0;
    auto fn = std::move(fn_);
    fn(*static_cast<const T*>(data), ioFailure);
  }
  Client* client_ = nullptr;
  CallHandle handle_ = 0;
  std::function<void(const T&, bool)> fn_;
};

// Who the client is and where its hub is.
struct ClientConfig {
  std::string profile = "player";
  UserId user = 0;               // 0: the id the identity's key derives (the only one a hub admits)
  std::string persona = "player";
  std::string country;           // two letters, or empty when unknown
  std::string language = "english";
  std::string hub;               // "host:port"; empty: offline
  std::string hubCa;             // the CA file the hub's TLS certificate must chain to; empty: plain TCP
  // The invite dialog's stand-in: a file where the player's picks arrive (user ids, decimal, split
  // by white space); empty: the dialog opens and closes at once, inviting nobody.
  std::string invitePicks;
  std::string statsPath;         // local statistics file; empty: kept in memory only
  // The key pair that proves the user id to the hub. Not valid: the client makes one in memory,
  // for itself alone (tests; each client its own).
  Identity identity;
  bool identityCreated = false;  // the key file was missing and a new identity was made
};
// Identity and hub from the settings: GUMO_STORE_PROFILE (else the login name), GUMO_PERSONA
// (else the profile), GUMO_STORE_COUNTRY (else the territory of LANG), GUMO_STORE_HUB (with
// GUMO_STORE_HUB_CA, the hub is spoken to over TLS and checked against that CA file), the
// language of GetStoreGameLanguage, and "store_offline.txt" in the save folder. The key pair is
// IdentityFileName(profile) in the save folder (made on first start); the user id derives from
// its public key. When the key file cannot be used the client stays offline.
ClientConfig ConfigFromSettings(const std::string& saveFolder);
// "store_identity_XXXXXXXX.key", XXXXXXXX the profile's hash: each profile of a save folder has
// its own identity.
std::string IdentityFileName(const std::string& profile);

class Client {
 public:
  // A client on the given link (null: offline).
  Client(ClientConfig config, std::unique_ptr<Link> link);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // --- process and dispatch ---
  void RunCallbacks();
  // True while the hub has welcomed this client and the link is up (the connectivity test).
  bool IsConnected() const { return connected_; }
  void SetWarningMessageHook(std::function<void(int severity, const char* text)> hook) { warn_ = std::move(hook); }

  // --- user, friends, utils, apps ---
  UserId GetSteamID() const { return config_.user; }
  const std::string& GetPersonaName() const { return config_.persona; }
  // The name another user signed in with, as far as this client knows it (the inviter of an
  // invitation it received); its own for itself, "" for anyone else.
  std::string GetFriendPersonaName(UserId user) const;
  void SetRichPresence(const std::string& key, const std::string& value);
  void ClearRichPresence() { presence_.clear(); }
  std::string GetRichPresence(const std::string& key) const;
  // Overlays: there is none; each request is logged and reports GameOverlayActivated(1), then
  // (0) one RunCallbacks later. The invite dialog with a picks file (ClientConfig::invitePicks)
  // stays open until the file names users, invites each of them that is not in the lobby yet and
  // closes; it also closes when the lobby is left.
  void ActivateGameOverlay(const std::string& dialog);
  void ActivateGameOverlayToUser(const std::string& dialog, UserId user);
  void ActivateGameOverlayInviteDialog(LobbyId lobby);
  uint32_t GetAppID() const { return kAppId; }
  const std::string& GetIPCountry() const { return config_.country; }
  const std::string& GetSteamUILanguage() const { return config_.language; }
  const std::string& GetCurrentGameLanguage() const { return config_.language; }

  // --- matchmaking ---
  // Answer LobbyCreated; maxMembers 1..250.
  CallHandle CreateLobby(LobbyType type, int maxMembers);
  // Answer LobbyEnter.
  CallHandle JoinLobby(LobbyId lobby);
  // Answer LobbyEnter (lobby 0 when refused): joins the lobby numbered `number` (the account
  // part of its id), only when its data has key == value.
  CallHandle JoinLobbyByNumber(uint32_t number, const std::string& key, const std::string& value);
  // The owner removes a member (the hub refuses anyone else's kick); the member gets a
  // LobbyChatUpdate with the kicked bit and may come back only when invited again.
  bool KickLobbyMember(LobbyId lobby, UserId member);
  void LeaveLobby(LobbyId lobby);
  // Filters for the next RequestLobbyList only. Searches list public and invisible lobbies that
  // are joinable and not full; near-value filters order them by |value - target|.
  void AddRequestLobbyListStringFilter(const std::string& key, const std::string& value, LobbyComparison cmp);
  void AddRequestLobbyListNearValueFilter(const std::string& key, int value);
  void AddRequestLobbyListDistanceFilter(LobbyDistance distance);
  void AddRequestLobbyListResultCountFilter(int maxResults);
  // Answer LobbyMatchList.
  CallHandle RequestLobbyList();
  LobbyId GetLobbyByIndex(int index) const;
  // Lobby data of a lobby the client is in, or of one the last search listed ("" if unknown).
  // Members and owner are known for lobbies the client is in; the limit for listed ones too.
  std::string GetLobbyData(LobbyId lobby, const std::string& key) const;
  // Owner only; false when not the owner or out of limits.
  bool SetLobbyData(LobbyId lobby, const std::string& key, const std::string& value);
  std::string GetLobbyMemberData(LobbyId lobby, UserId member, const std::string& key) const;
  void SetLobbyMemberData(LobbyId lobby, const std::string& key, const std::string& value);
  int GetNumLobbyMembers(LobbyId lobby) const;
  UserId GetLobbyMemberByIndex(LobbyId lobby, int index) const;
  UserId GetLobbyOwner(LobbyId lobby) const;
  int GetLobbyMemberLimit(LobbyId lobby) const;
  bool SetLobbyJoinable(LobbyId lobby, bool joinable);
  bool SendLobbyChatMsg(LobbyId lobby, const void* data, int size);
  // Copies up to capacity bytes of chat entry chatId; the number of bytes copied (0: none).
  int GetLobbyChatEntry(LobbyId lobby, uint32_t chatId, UserId* sender, void* buffer, int capacity, uint8_t* type) const;
  // Sends user a GameLobbyJoinRequested for lobby (the invite dialog's work) and lets user into
  // the lobby once, even a private one.
  bool InviteUserToLobby(LobbyId lobby, UserId user);

  // --- networking ---
  bool SendP2PPacket(UserId remote, const void* data, uint32_t size, P2PSend type);
  bool IsP2PPacketAvailable(uint32_t* size) const;
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, UserId* remote);
  bool AcceptP2PSessionWithUser(UserId remote);

  // --- user stats ---
  // Answer LeaderboardFindResult.
  CallHandle FindOrCreateLeaderboard(const std::string& name, LeaderboardSort sort, LeaderboardDisplay display);
  // Answer LeaderboardScoreUploaded; up to 64 details.
  CallHandle UploadLeaderboardScore(LeaderboardHandle board, LeaderboardUpload method, int32_t score, const int32_t* details, int count);
  // Answer LeaderboardScoresDownloaded.
  CallHandle DownloadLeaderboardEntries(LeaderboardHandle board, LeaderboardRequest kind, int first, int last);
  CallHandle DownloadLeaderboardEntriesForUsers(LeaderboardHandle board, const UserId* users, int count);
  // Entry index of a download, valid in its handler and until the next RunCallbacks.
  bool GetDownloadedLeaderboardEntry(EntriesHandle entries, int index, LeaderboardEntry* entry, int32_t* details, int maxDetails) const;
  // Answer LeaderboardUGCSet: attaches ugc to the own entry.
  CallHandle AttachLeaderboardUGC(LeaderboardHandle board, UgcHandle ugc);
  // Answer NumberOfCurrentPlayers: the clients connected to the hub.
  CallHandle GetNumberOfCurrentPlayers();
  bool SetAchievement(const std::string& name);
  bool SetStat(const std::string& name, int32_t value);
  int32_t GetStat(const std::string& name) const;
  bool IsAchieved(const std::string& name) const;
  // Writes the local file; online also sends them to the hub. UserStatsStored follows (and
  // UserAchievementStored for each achievement new since the last store).
  bool StoreStats();

  // --- remote storage ---
  void SetCloudEnabledForApp(bool enabled) { cloudEnabled_ = enabled; }
  // Sends the file to the hub (true when sent). A FileShare of the file answers after the hub
  // has answered the write, and fails when the write failed.
  bool FileWrite(const std::string& name, const void* data, int32_t size);
  // Answer RemoteStorageFileWriteAsyncComplete, result 1 only once the hub has stored the file.
  CallHandle FileWriteAsync(const std::string& name, const void* data, int32_t size);
  // Answer RemoteStorageFileShareResult: a snapshot of the file as shared content.
  CallHandle FileShare(const std::string& name);
  bool FileDelete(const std::string& name);
  // Answer RemoteStorageDownloadUGCResult; the bytes stay readable with UGCRead.
  CallHandle UGCDownload(UgcHandle ugc, int priority);
  // Copies from offset; action 2 reads and then forgets the content. Bytes copied.
  int32_t UGCRead(UgcHandle ugc, void* buffer, int32_t size, uint32_t offset, int action);

  const ClientConfig& config() const { return config_; }
  // Drops the hub connection as a fault would (tests); the link reconnects on its own.
  void DropConnection();

 private:
  template <class T> friend class Callback;
  template <class T> friend class CallResult;
  struct LobbyView;
  struct Packet {
    UserId from;
    std::vector<uint8_t> bytes;
  };
  struct PendingCall {
    int id;
    LobbyId lobby;  // joins
  };

  void Register(int id, detail::CallbackBase* cb);
  void Unregister(int id, detail::CallbackBase* cb);
  void Bind(CallHandle h, detail::CallResultBase* r);
  void Unbind(CallHandle h, detail::CallResultBase* r);
  template <class T> void Fire(const T& data);
  template <class T> void Deliver(CallHandle h, const T& data, bool ioFailure);
  CallHandle NewCall(int id, LobbyId lobby = 0);
  bool TakeCall(CallHandle h, int id);
  template <class M> bool Send(const M& m);
  bool Online() const { return connected_ && link_ != nullptr; }
  bool ApplyFrame(const std::vector<uint8_t>& body, bool stale);
  bool SendFile(CallHandle h, const std::string& name, const void* data, int32_t size);
  void OnLinkDown();
  void EnterLobby(const wire::LobbyState& state);
  void Warn(const char* text);

  ClientConfig config_;
  UserId helloUser_ = 0;  // the id the hello named, which the sign-in proof signs
  std::unique_ptr<Link> link_;
  static constexpr int kPingSeconds = 10, kRefusedRetrySeconds = 10;
  std::chrono::steady_clock::time_point lastSent_{}, refusedAt_{};
  bool refused_ = false;
  bool warnedNewIdentity_ = false;
  bool connected_ = false;
  bool dispatching_ = false;
  bool cloudEnabled_ = true;
  CallHandle nextCall_ = 1;
  std::function<void(int, const char*)> warn_;
  std::map<int, std::vector<detail::CallbackBase*>> callbacks_;
  std::unordered_map<CallHandle, detail::CallResultBase*> bindings_;
  std::map<CallHandle, PendingCall> pending_;  // ordered: failed in issue order on a lost link
  std::vector<std::function<void()>> local_;   // events raised here, run at the next dispatch
  std::map<std::string, std::string> presence_;
  // Matchmaking.
  std::map<LobbyId, std::unique_ptr<LobbyView>> lobbies_;
  std::map<UserId, std::string> inviters_;  // names of the users who invited this one (bounded)
  LobbyId inviteDialog_ = 0;  // the lobby of the open invite dialog (0: none)
  void PollInviteDialog();
  std::vector<LobbyId> listed_;
  std::map<LobbyId, std::map<std::string, std::string>> listedData_;
  std::map<LobbyId, uint32_t> listedLimit_;
  std::vector<std::pair<std::string, std::pair<std::string, int>>> stringFilters_;
  std::vector<std::pair<std::string, int>> nearFilters_;
  int distance_ = kDistanceDefault;
  int maxResults_ = 50;
  // Networking.
  std::deque<Packet> packets_;
  size_t packetBytes_ = 0;
  size_t heldPackets_ = 0;  // queued packets of senders not accepted yet
  std::set<UserId> accepted_, requested_;
  // User stats and storage.
  struct EntrySet {
    LeaderboardHandle board;
    std::vector<LeaderboardEntry> entries;
    std::vector<std::vector<int32_t>> details;
  };
  std::map<EntriesHandle, EntrySet> entrySets_;
  EntriesHandle nextEntries_ = 1;
  std::map<UgcHandle, std::vector<uint8_t>> ugc_;
  std::map<CallHandle, std::string> writes_;  // file writes the hub has not answered yet
  std::set<std::string> failedWrites_;        // files whose last write the hub refused
  LocalStats stats_;
  std::set<std::string> storedAchievements_;
};

// The game instance's client: null before SteamStartup and after SteamShutdown.
Client* Get();
void SetGlobalClient(Client* client);

// --- templates ---
template <class T> Callback<T>::Callback(Client* client, std::function<void(const T&)> fn)
    : client_(client), fn_(std::move(fn)) {
  if (client_) client_->Register(T::kId, this);
}
template <class T> Callback<T>::~Callback() {
  if (client_) client_->Unregister(T::kId, this);
}
template <class T> void CallResult<T>::Set(Client* client, CallHandle handle, std::function<void(const T&, bool)> fn) {
  Cancel();
  if (client == nullptr || handle == 0) return;
  client_ = client;
  handle_ = handle;
  fn_ = std::move(fn);
  client_->Bind(handle_, this);
}
template <class T> void CallResult<T>::Cancel() {
  if (client_ && handle_) client_->Unbind(handle_, this);
  handle_ = 0;
  fn_ = nullptr;
}

}  // namespace gumo::store
