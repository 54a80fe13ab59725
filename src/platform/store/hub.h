// The hub: what every store client meets through. It keeps lobbies in memory and hands
// leaderboards, cloud files, shared content and statistics to a HubStorage (SQLite or
// PostgreSQL). The service `gumo-storehub` runs one behind TCP; the in-process hub of the tests
// runs one on a manual clock.
//
// Rules:
// - One thread at a time. A connection becomes a session (Connect); its frame bodies go to
//   Receive, in order; Disconnect ends it (a vanished client leaves its lobbies as
//   "disconnected" and ownership passes on). The hub never closes a connection itself: Receive
//   answers false for a malformed or out-of-order frame and the caller drops the connection.
// - Storage work goes to the HubWorkers (hub_workers.h): a request that needs the storage is
//   answered when its work is done, or with a failure once its deadline passed (a sign-in with a
//   refusal). While one of a session's requests waits for the storage the session is Busy: the
//   caller holds its later frames back until the hub calls the sink's Resume, so one session's
//   requests are answered in the order they came. Requests that need no storage (lobbies,
//   packets, chat, pings) never wait for it.
// - A session must say Hello first, naming a user id and its public key, and then sign the hub's
//   challenge over that id (Prove). The hub then gives the key its user id, kept in the
//   storage's key bindings: the id the key was bound to before; for a new key the id it derives
//   (UserIdForKey) when no key holds it, else a fresh random unused one. The Welcome names the
//   id, and the session is that user whatever its hello named. Until welcomed, a session may
//   send nothing else. Ping frames keep a quiet session alive and are not answered.
// - The hub stamps every relayed message (packets, chat, data)
//   with the sender's own user id, never with an id the sender claims, and refuses a second
//   session for a user already connected, unless the first one's connection is unresponsive
//   (HubSink::Unresponsive): then the new session, once it has proved the key, takes over (the
//   old one is disconnected and its connection kicked).
// - Requests against limits or rights (data set by a non-owner, a key too long, a packet to
//   nobody) are answered with a failure or ignored; they do not drop the connection.
// - Lobbies: the owner is the creator, then the earliest remaining member. A search lists public
//   and invisible lobbies that are joinable and not full, in creation order, after near-value
//   filters in order of |value - target| (lobbies without the value last). It looks only at the
//   lobbies whose data holds the value its most selective equality filter asks for (an index of
//   lobby data), and without near-value filters stops at the most it may list.
// - Lobby ids cannot be guessed: universe 1, type 8, and 52 bits (instance and account) drawn
//   from the secure random source. A lobby's number is the account part of its id (the room
//   number a player types); no two live lobbies share one.
// - Admission: a public lobby admits anyone; a private, friends-only or invisible lobby admits
//   only its members and the users a member invited (InviteUser records the invitation, which
//   the join then uses up); an invisible lobby also admits a session that its own latest
//   search listed it to (how league lobbies are found). A lobby that does not admit the user
//   answers "does not exist", so a probe learns nothing. A join by number reaches a lobby only
//   when its data matches the join's filters (the rule type a player chose).
// - Only the owner's KickMember removes a member (bit "kicked", sent to the kicked member as
//   well); a kicked user is refused by that lobby until a member invites it again.
// - Failed joins (by id or number, answered "does not exist") are limited per user id:
//   kJoinFailBurst of them, then one more every kJoinFailRefillTicks (the service ticks in
//   milliseconds); past the limit every join is answered "error" unread.
// - Unreliable packets meet the faults (loss, doubling, delay, reordering) drawn from a seeded
//   generator, so a test run is repeatable; reliable packets are relayed at once and in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "src/platform/store/hub_workers.h"
#include "src/platform/store/identity.h"
#include "src/platform/store/wire.h"

namespace gumo::store {

class HubStorage;

// Where the hub's frames to one session go.
class HubSink {
 public:
  virtual ~HubSink() = default;
  virtual void Send(std::vector<uint8_t> frame) = 0;
  // The connection has been silent past the takeover limit (a dead or frozen client), so a new
  // sign-in with the same key may take its place.
  virtual bool Unresponsive() const { return false; }
  // Asks the connection to close, later (the hub has already forgotten the session).
  virtual void Kick() {}
  // The session is no longer Busy: its held-back frames may come now.
  virtual void Resume() {}
};

struct HubFaults {
  uint32_t seed = 1;
  int lossPercent = 0;       // unreliable packets dropped
  int duplicatePercent = 0;  // unreliable packets delivered twice
  int delayTicks = 0;        // every unreliable packet held this many ticks
  int reorderTicks = 0;      // and up to this many more, at random (which reorders them)
};

// What one identity or one address may make the hub hold or do; past a quota a request is
// answered with a failure (a sign-in with a refusal), never with a dropped connection.
struct HubQuotas {
  size_t lobbies = 10000;           // lobbies on the hub
  size_t addressLobbies = 64;       // lobbies made by the sessions of one address, alive at once
  size_t lobbyDataBytes = 65536;    // keys and values of one lobby's data, and of one member's
  double requests = 50;             // storage requests and lobby searches a second of one identity (10 s may be saved up)
  double addressRequests = 200;     // the same, of one address
  int64_t storedBytes = 64 << 20;   // files and shared content of one identity (each row counts 1 KiB more)
  int64_t stats = 2048;             // statistics and achievements of one identity
  int64_t boards = 1024;            // leaderboards on the hub
  double newIdentities = 20;        // new identities one address may make, refilled over an hour
};

class Hub {
 public:
  using SessionId = uint64_t;
  struct FaultCounts {
    uint64_t lost = 0, duplicated = 0, held = 0;
  };

  // Storage work runs at once on the hub's thread.
  explicit Hub(HubStorage* db, HubFaults faults = {}, HubQuotas quotas = {});
  // Storage work runs on workers (which must outlive the hub).
  explicit Hub(HubWorkers* workers, HubFaults faults = {}, HubQuotas quotas = {});
  // address: where the connection comes from (its quotas are shared with that address's others;
  // connections without one, the in-process hub's, have no per-address quotas).
  SessionId Connect(HubSink* sink, const std::string& address = "");
  bool Receive(SessionId session, const uint8_t* body, size_t n);
  void Disconnect(SessionId session);
  // Advances the hub's clock (ticks of the caller's choosing) and releases held packets.
  void Tick(uint64_t now);
  bool HasHeldPackets() const { return !held_.empty(); }
  size_t PlayerCount() const { return users_.size(); }
  // True once the session has proved its identity and been welcomed.
  bool IsWelcomed(SessionId session) const {
    auto it = sessions_.find(session);
    return it != sessions_.end() && it->second.welcomed;
  }
  size_t LobbyCount() const { return lobbies_.size(); }
  // True while one of the session's requests waits for the storage (see the rules).
  bool Busy(SessionId session) const {
    auto it = sessions_.find(session);
    return it != sessions_.end() && it->second.storing > 0;
  }
  // The id a new key asks for first (UserIdForKey unless a test sets another).
  using DeriveId = uint64_t (*)(const std::array<uint8_t, kPublicKeyBytes>& key);
  // Test seam: colliding ids are made this way.
  void SetDeriveId(DeriveId derive) { derive_ = derive; }
  const FaultCounts& faultCounts() const { return counts_; }

  static constexpr uint32_t kJoinFailBurst = 10;
  static constexpr uint64_t kJoinFailRefillTicks = 1000;

 private:
  // Refills at rate a second up to capacity; Take fails when empty.
  struct Bucket {
    double level = -1;  // -1: not used yet (full)
    int64_t last = 0;   // microseconds
    bool Take(double rate, double capacity);
    bool Full(double rate, double capacity);
  };
  struct Address {
    size_t sessions = 0, lobbies = 0;
    Bucket requests, identities;
  };
  struct Session {
    SessionId id = 0;
    HubSink* sink = nullptr;
    std::string address;
    Bucket requests;
    uint64_t user = 0;     // the id it signs in with (assigned by the hub once proved)
    uint64_t claimed = 0;  // the id its hello named, which its proof signs
    bool welcomed = false, refused = false;
    bool proving = false;                  // said hello, owes the proof of its key
    std::vector<uint8_t> key, challenge;  // the key it named, the challenge it must sign
    std::string persona, country;
    std::set<uint64_t> lobbies;
    std::set<uint64_t> listed;  // invisible lobbies its latest search listed
    int storing = 0;            // its requests waiting for the storage
  };
  struct Lobby {
    std::string address;  // of the session that made it
    uint64_t id = 0, owner = 0, order = 0;
    uint32_t limit = 0;
    uint8_t type = 0;
    bool joinable = true;
    std::vector<uint64_t> members;  // join order
    std::set<uint64_t> invited, kicked;
    std::map<std::string, std::string> data;
    std::map<uint64_t, std::map<std::string, std::string>> memberData;
  };
  struct Held {
    uint64_t due, order, to;
    std::vector<uint8_t> frame;
  };

  template <class M> bool Handle(Session& s, const uint8_t* body, size_t n);
  // Takes one storage request from the session's and its address's quota.
  bool Allow(Session& s);
  void ForgetAddressIfIdle(const std::string& address);
  size_t DataBytes(const std::map<std::string, std::string>& data) const;
  void On(Session& s, const wire::Hello& m);
  void On(Session& s, const wire::Prove& m);
  void Refuse(Session& s, uint64_t user, const char* why);
  // True when user has no session, or one that may be taken over.
  bool SessionFree(uint64_t user) const;
  void On(Session& s, const wire::CreateLobby& m);
  void On(Session& s, const wire::JoinLobby& m);
  void On(Session& s, const wire::JoinLobbyByNumber& m);
  void On(Session& s, const wire::KickMember& m);
  void On(Session& s, const wire::LeaveLobby& m);
  void On(Session& s, const wire::RequestLobbyList& m);
  void On(Session& s, const wire::SetLobbyData& m);
  void On(Session& s, const wire::SetMemberData& m);
  void On(Session& s, const wire::SetLobbyJoinable& m);
  void On(Session& s, const wire::SendChat& m);
  void On(Session& s, const wire::InviteUser& m);
  void On(Session& s, const wire::SendP2P& m);
  void On(Session& s, const wire::FindBoard& m);
  void On(Session& s, const wire::UploadScore& m);
  void On(Session& s, const wire::DownloadEntries& m);
  void On(Session& s, const wire::DownloadForUsers& m);
  void On(Session& s, const wire::AttachUgc& m);
  void On(Session& s, const wire::CountPlayers& m);
  void On(Session& s, const wire::FileWrite& m);
  void On(Session& s, const wire::FileShare& m);
  void On(Session& s, const wire::FileDelete& m);
  void On(Session& s, const wire::UgcDownload& m);
  void On(Session& s, const wire::StoreStats& m);

  template <class M> void Reply(Session& s, const M& m) { s.sink->Send(wire::Encode(m)); }
  void SendToUser(uint64_t user, const std::vector<uint8_t>& frame);
  void SendToMembers(const Lobby& l, const std::vector<uint8_t>& frame);
  void RemoveMember(uint64_t lobby, uint64_t user, uint32_t bits, uint64_t making = 0);
  wire::LobbyState StateOf(const Lobby& l) const;
  Lobby* MemberLobby(const Session& s, uint64_t lobby);
  uint32_t Roll(uint32_t n);
  uint64_t NewLobbyId() const;
  uint32_t Admit(Session& s, Lobby& l);
  bool JoinsLimited(uint64_t user);
  void CountFailedJoin(uint64_t user);
  struct FailedJoins {
    uint32_t spent = 0;   // failures not yet paid back
    uint64_t since = 0;   // when the last one was paid back (or the first counted)
  };
  // Runs work on the storage for s, then finish(session, result) on the hub's thread if the
  // session is still there; result is null when the deadline passed first.
  template <class R, class W, class F> void Store(Session& s, W work, F finish);
  void StoreRaw(Session& s, HubWorkers::Work work, std::function<void(Session&, bool)> finish);
  // Welcomes the proved session as user (unless that user is signed in and alive).
  void SignIn(Session& s, uint64_t user);

  std::unique_ptr<InlineWorkers> inline_;
  HubWorkers* workers_;
  HubFaults faults_;
  HubQuotas quotas_;
  DeriveId derive_ = UserIdForKey;
  std::map<std::string, Address> addresses_;
  uint32_t rng_;
  uint64_t now_ = 0, nextSession_ = 1, nextLobby_ = 1, heldOrder_ = 0;
  std::map<SessionId, Session> sessions_;
  std::map<uint64_t, SessionId> users_;  // welcomed users
  std::map<uint64_t, Lobby> lobbies_;    // by id
  std::map<uint64_t, uint64_t> created_;  // creation order -> live lobby id
  std::map<uint32_t, uint64_t> numbers_;  // live lobby number -> id
  // Lobby data (key, value) -> creation orders of the live lobbies holding it, for searches.
  std::map<std::pair<std::string, std::string>, std::set<uint64_t>> byData_;
  void Unindex(const std::string& key, const std::string& value, uint64_t order);
  std::map<uint64_t, FailedJoins> failedJoins_;  // by user id
  std::vector<Held> held_;
  FaultCounts counts_;
};

}  // namespace gumo::store
