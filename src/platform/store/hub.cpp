/*
 * Serves players from memory: it decodes the frames a session sends, checks them against limits
 * and quotas, and answers through that session's sink. A session must pass a hello and then a
 * signed proof before its other requests are handled. Lobbies live in lobbies_, with side indexes
 * by number, creation order and data value that must change together with it. Leaderboards, files,
 * shared content and stats go through Store, which posts work to the storage workers and finishes
 * on a session looked up again by id. Tick advances the clock behind delayed peer frames and the
 * limit on failed joins.
 */
#include "src/platform/store/hub.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "src/platform/common/log.h"
#include "src/platform/store/client.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/identity.h"

namespace gumo::store {
namespace {

// Counts memberships, not only lobbies created: both CreateLobby and Admit check it.
constexpr size_t kMaxLobbiesPerSession = 16;
constexpr size_t kMaxFilters = 16;
constexpr size_t kMaxStats = 1024;
constexpr uint32_t kP2PNotLoggedIn = 3;
constexpr size_t kMaxInvitedPerLobby = 256;
// Not a limit on failures but the table size at which CountFailedJoin starts sweeping out users
// who owe nothing any more.
constexpr size_t kMaxFailedJoinUsers = 100000;

bool KeyOk(const std::string& key) { return !key.empty() && key.size() <= wire::kMaxKey; }
// The limit is in bytes. A std::string may hold a zero byte in the middle, which would cut the
// name short wherever it is read as a C string, so such names are refused.
bool FileNameOk(const std::string& n) { return !n.empty() && n.size() <= 255 && n.find('\0') == std::string::npos; }

// A whole decimal number, or false.
bool Number(const std::string& text, long long* v) {
  // Twenty characters are enough for the longest value, -9223372036854775808, which is 19 digits
  // and a sign.
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno and does not clear it on success, so a stale value from
  // an earlier call would make a good number look bad.
  errno = 0;
  *v = std::strtoll(text.c_str(), &end, 10);
  // The end pointer must have reached the terminator, so "12" passes while "12a" stops at the
  // letter and fails.
  return errno == 0 && end && *end == '\0';
}

// Writes one entry and reports through both flags. Only a new key can fail to fit; overwriting an
// existing key works even when the map is full. When the entry does not fit or the value is the
// same, changed is false and the callers send nothing to the members.
void Set(std::map<std::string, std::string>& data, const std::string& key, const std::string& value, bool* changed,
         bool* fits) {
  auto it = data.find(key);
  *fits = it != data.end() || data.size() < wire::kMaxDataKeys;
  *changed = *fits && (it == data.end() || it->second != value);
  if (*changed) data[key] = value;
}

// A steady clock, so the buckets are not disturbed when the wall clock is set. It is separate from
// now_, which moves only when Tick is called.
int64_t HubMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Refills the bucket for the time passed since the last call, then tells whether it is at its cap.
// With r = 2 and cap = 20, a level of 5 becomes 11 after three seconds. The refill happens here
// even for callers that only ask.
bool Hub::Bucket::Full(double r, double cap) {
  int64_t now = HubMicros();
  // A negative level marks a bucket not used yet; it starts full, so a newcomer has the whole
  // burst at once.
  if (level < 0) {
    level = cap;
    last = now;
  }
  level = std::min(cap, level + r * double(now - last) / 1e6);
  last = now;
  return level >= cap;
}

bool Hub::Bucket::Take(double r, double cap) {
  // Called for its refill; the result does not matter here. Without it the level would only ever
  // fall.
  Full(r, cap);
  if (level < 1) return false;
  level -= 1;
  return true;
}

// Owns its workers. Members are initialised in the order they are declared, so inline_ must be
// declared before workers_, which takes its pointer from it. A seed of 0 is replaced by 1 in both
// constructors.
Hub::Hub(HubStorage* db, HubFaults faults, HubQuotas quotas)
    : inline_(std::make_unique<InlineWorkers>(db)),
      workers_(inline_.get()),
      faults_(faults),
      quotas_(quotas),
      rng_(faults.seed ? faults.seed : 1) {}

// The workers belong to the caller and are held by plain pointer, so they must outlive the hub's
// use of them.
Hub::Hub(HubWorkers* workers, HubFaults faults, HubQuotas quotas)
    : workers_(workers), faults_(faults), quotas_(quotas), rng_(faults.seed ? faults.seed : 1) {}

// Posts work and runs finish on the session afterwards. The callback holds the session's id rather
// than a reference, because the session may have disconnected in the meantime. It also captures
// this, so the hub must still exist when the callback runs.
void Hub::StoreRaw(Session& s, HubWorkers::Work work, std::function<void(Session&, bool)> finish) {
  ++s.storing;
  SessionId id = s.id;
  workers_->Post(std::move(work), [this, id, finish = std::move(finish)](bool inTime) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;  // gone meanwhile: nobody to answer
    --it->second.storing;
    finish(it->second, inTime);
    // Looked up again because finish may have changed the sessions. finish may also have started
    // another Store, as the sign-in does, and then storing is above 0 and Resume waits for that
    // later piece of work.
    it = sessions_.find(id);
    if (it != sessions_.end() && it->second.storing == 0) it->second.sink->Resume();
  });
}

// The result lives beside the work; finish reads it only when the work returned in time.
template <class R, class W, class F> void Hub::Store(Session& s, W work, F finish) {
  // Shared by the work and the callback: if the work is late, finish gets a null pointer while the
  // work can still write into a result that exists. R must be default constructible.
  auto result = std::make_shared<R>();
  StoreRaw(
      s, [result, work = std::move(work)](HubStorage& db) mutable { *result = work(db); },
      [result, finish = std::move(finish)](Session& session, bool inTime) mutable {
        finish(session, inTime ? static_cast<const R*>(result.get()) : nullptr);
      });
}

// Charges one request to the session's bucket and then to its address's bucket. The cap is ten
// seconds' worth of the rate, so a quota of 5 a second allows a burst of 50. If the session's own
// bucket is empty the address is not charged; an empty address has no shared limit.
bool Hub::Allow(Session& s) {
  bool ok = s.requests.Take(quotas_.requests, quotas_.requests * 10) &&
            (s.address.empty() ||
             addresses_[s.address].requests.Take(quotas_.addressRequests, quotas_.addressRequests * 10));
  if (!ok) log::Warn("storehub: %llu is past its request quota", (unsigned long long)s.user);
  return ok;
}

void Hub::ForgetAddressIfIdle(const std::string& address) {
  auto it = addresses_.find(address);
  if (it == addresses_.end()) return;
  Address& a = it->second;
  // Kept while it could still owe something: a spent bucket would otherwise refill at once.
  if (a.sessions == 0 && a.lobbies == 0 && a.requests.Full(quotas_.addressRequests, quotas_.addressRequests * 10) &&
      a.identities.Full(quotas_.newIdentities / 3600.0, quotas_.newIdentities)) {
    addresses_.erase(it);
  }
}

size_t Hub::DataBytes(const std::map<std::string, std::string>& data) const {
  size_t n = 0;
  for (const auto& [k, v] : data) n += k.size() + v.size();
  return n;
}

// A linear congruential step followed by a draw from 0 to n - 1. The low bits of such a generator
// repeat in short cycles, so they are shifted away before the remainder is taken. The state
// advances even when n is 0, and the same seed and calls give the same draws.
uint32_t Hub::Roll(uint32_t n) {
  rng_ = rng_ * 1664525u + 1013904223u;
  return n == 0 ? 0 : (rng_ >> 8) % n;
}

Hub::SessionId Hub::Connect(HubSink* sink, const std::string& address) {
  SessionId id = nextSession_++;
  sessions_[id].id = id;
  sessions_[id].sink = sink;
  sessions_[id].address = address;
  ++addresses_[address].sessions;
  return id;
}

// Takes the session out of its lobbies first, then out of the tables. A session that never signed
// in has no lobbies and no entry in users_, so only its address count is touched. An unknown id is
// ignored.
void Hub::Disconnect(SessionId id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  if (s.welcomed) {
    // A copy, since RemoveMember erases each lobby from s.lobbies while this loop runs. users_ is
    // cleared only afterwards because RemoveMember finds the session through it.
    std::set<uint64_t> lobbies = s.lobbies;
    for (uint64_t lobby : lobbies) RemoveMember(lobby, s.user, kMemberDisconnected);
    users_.erase(s.user);
    log::Info("storehub: %s (%llu) left", s.persona.c_str(), (unsigned long long)s.user);
  }
  // Copied out because s is gone after the erase, while the address count still has to be lowered.
  std::string address = s.address;
  sessions_.erase(it);
  if (auto a = addresses_.find(address); a != addresses_.end() && a->second.sessions > 0) --a->second.sessions;
  ForgetAddressIfIdle(address);
}

void Hub::Tick(uint64_t now) {
  // Never goes backwards, whatever the caller passes. The join limits subtract earlier values of
  // now_ without sign, and a smaller value would wrap to a huge number.
  now_ = std::max(now_, now);
  if (held_.empty()) return;
  std::vector<Held> due;
  // Splits off the frames that are due and removes them from held_ before anything is sent.
  auto keep = std::stable_partition(held_.begin(), held_.end(), [&](const Held& h) { return h.due > now_; });
  due.assign(std::make_move_iterator(keep), std::make_move_iterator(held_.end()));
  held_.erase(keep, held_.end());
  // Sends by due tick and, for equal ticks, in the order the frames were queued. With due ticks 7,
  // 5, 5 the two fives go first, the earlier queued one leading.
  std::sort(due.begin(), due.end(), [](const Held& a, const Held& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (const Held& h : due) SendToUser(h.to, h.frame);
}

// False means only that the body did not decode. A request that decodes but is turned down still
// returns true, and its handler decides whether to answer.
template <class M> bool Hub::Handle(Session& s, const uint8_t* body, size_t n) {
  M m;
  if (!wire::Decode(body, n, &m)) return false;
  On(s, m);
  return true;
}

// Routes one frame by its first byte according to the sign-in state. False stands for an unknown
// session, an empty frame, a type not allowed in this state or a body that does not decode. A
// refused session gets true for frames it may still send after the refusal.
bool Hub::Receive(SessionId id, const uint8_t* body, size_t n) {
  auto it = sessions_.find(id);
  if (it == sessions_.end() || n == 0) return false;
  Session& s = it->second;
  wire::Type type = wire::Type(body[0]);
  if (type == wire::Type::kHello) {
    if (s.welcomed || s.refused || s.proving) return false;  // a second hello
    return Handle<wire::Hello>(s, body, n);
  }
  if (type == wire::Type::kProve) {
    if (s.refused) return true;
    if (!s.proving) return false;  // a proof nobody asked for
    return Handle<wire::Prove>(s, body, n);
  }
  if (s.refused) return true;   // its frames are read and ignored
  if (!s.welcomed) return false;
  switch (type) {
    // A ping is the type byte alone; anything after it makes the frame malformed.
    case wire::Type::kPing: return n == 1;
    case wire::Type::kCreateLobby: return Handle<wire::CreateLobby>(s, body, n);
    case wire::Type::kJoinLobby: return Handle<wire::JoinLobby>(s, body, n);
    case wire::Type::kJoinLobbyByNumber: return Handle<wire::JoinLobbyByNumber>(s, body, n);
    case wire::Type::kKickMember: return Handle<wire::KickMember>(s, body, n);
    case wire::Type::kLeaveLobby: return Handle<wire::LeaveLobby>(s, body, n);
    case wire::Type::kRequestLobbyList: return Handle<wire::RequestLobbyList>(s, body, n);
    case wire::Type::kSetLobbyData: return Handle<wire::SetLobbyData>(s, body, n);
    case wire::Type::kSetMemberData: return Handle<wire::SetMemberData>(s, body, n);
    case wire::Type::kSetLobbyJoinable: return Handle<wire::SetLobbyJoinable>(s, body, n);
    case wire::Type::kSendChat: return Handle<wire::SendChat>(s, body, n);
    case wire::Type::kInviteUser: return Handle<wire::InviteUser>(s, body, n);
    case wire::Type::kSendP2P: return Handle<wire::SendP2P>(s, body, n);
    case wire::Type::kFindBoard: return Handle<wire::FindBoard>(s, body, n);
    case wire::Type::kUploadScore: return Handle<wire::UploadScore>(s, body, n);
    case wire::Type::kDownloadEntries: return Handle<wire::DownloadEntries>(s, body, n);
    case wire::Type::kDownloadForUsers: return Handle<wire::DownloadForUsers>(s, body, n);
    case wire::Type::kAttachUgc: return Handle<wire::AttachUgc>(s, body, n);
    case wire::Type::kCountPlayers: return Handle<wire::CountPlayers>(s, body, n);
    case wire::Type::kFileWrite: return Handle<wire::FileWrite>(s, body, n);
    case wire::Type::kFileShare: return Handle<wire::FileShare>(s, body, n);
    case wire::Type::kFileDelete: return Handle<wire::FileDelete>(s, body, n);
    case wire::Type::kUgcDownload: return Handle<wire::UgcDownload>(s, body, n);
    case wire::Type::kStoreStats: return Handle<wire::StoreStats>(s, body, n);
    default: return false;
  }
}

// Quietly drops the frame when the user is not signed in, so delayed frames and invitations need
// no check beforehand.
void Hub::SendToUser(uint64_t user, const std::vector<uint8_t>& frame) {
  auto it = users_.find(user);
  if (it == users_.end()) return;
  sessions_[it->second].sink->Send(frame);
}

void Hub::SendToMembers(const Lobby& l, const std::vector<uint8_t>& frame) {
  for (uint64_t m : l.members) SendToUser(m, frame);
}

wire::LobbyState Hub::StateOf(const Lobby& l) const {
  wire::LobbyState st;
  st.id = l.id;
  st.owner = l.owner;
  st.limit = l.limit;
  st.type = l.type;
  st.joinable = l.joinable;
  for (uint64_t m : l.members) {
    wire::MemberState ms{m, {}};
    // Members who have set nothing may have no entry in memberData; they are still listed, with
    // empty data.
    if (auto it = l.memberData.find(m); it != l.memberData.end()) {
      for (const auto& [k, v] : it->second) ms.data.push_back({k, v});
    }
    st.members.push_back(std::move(ms));
  }
  for (const auto& [k, v] : l.data) st.data.push_back({k, v});
  return st;
}

// The lobby if s is a member of it, else null. The handlers thus treat a lobby that does not exist
// and one the session is not in alike.
Hub::Lobby* Hub::MemberLobby(const Session& s, uint64_t lobby) {
  if (!s.lobbies.count(lobby)) return nullptr;
  auto it = lobbies_.find(lobby);
  return it == lobbies_.end() ? nullptr : &it->second;
}

// Takes a user out of a lobby and tells those who remain; the removed user is no longer in members
// and hears nothing from here. making is the user who caused the removal, with 0 meaning the user
// himself. A user who is not a member is ignored.
void Hub::RemoveMember(uint64_t lobby, uint64_t user, uint32_t bits, uint64_t making) {
  auto it = lobbies_.find(lobby);
  if (it == lobbies_.end()) return;
  Lobby& l = it->second;
  auto pos = std::find(l.members.begin(), l.members.end(), user);
  if (pos == l.members.end()) return;
  l.members.erase(pos);
  l.memberData.erase(user);
  if (auto us = users_.find(user); us != users_.end()) sessions_[us->second].lobbies.erase(lobby);
  if (l.members.empty()) {
    // The last member is gone, so the lobby leaves every index as well as lobbies_. The address is
    // copied first because the erase destroys l. The count is lowered for the address that created
    // the lobby, even if its creator left long ago.
    std::string address = l.address;
    for (const auto& [k, v] : l.data) Unindex(k, v, l.order);
    created_.erase(l.order);
    numbers_.erase(uint32_t(l.id));
    lobbies_.erase(it);
    if (auto a = addresses_.find(address); a != addresses_.end() && a->second.lobbies > 0) --a->second.lobbies;
    ForgetAddressIfIdle(address);
    return;
  }
  // Members are kept in the order they joined, so ownership passes to the one who has been there
  // longest. If A owns a lobby of A, B, C and leaves, B is the owner, and the notice already names
  // B.
  if (l.owner == user) l.owner = l.members.front();
  SendToMembers(l, wire::Encode(wire::LobbyMemberChanged{lobby, user, making ? making : user, bits, l.owner}));
}

void Hub::Unindex(const std::string& key, const std::string& value, uint64_t order) {
  auto it = byData_.find({key, value});
  if (it == byData_.end()) return;
  it->second.erase(order);
  // Empty sets are dropped, or every value a lobby ever had would leave an entry behind.
  if (it->second.empty()) byData_.erase(it);
}

// --- session ---

void Hub::Refuse(Session& s, uint64_t user, const char* why) {
  s.refused = true;
  s.proving = false;
  Reply(s, wire::Welcome{kResultFail, user});
  log::Warn("storehub: sign-in of %llu refused: %s", (unsigned long long)user, why);
}

void Hub::On(Session& s, const wire::Hello& m) {
  if (m.version != wire::kProtocolVersion || !IsValidUserId(m.user) || m.persona.size() > 256 ||
      m.country.size() > 2 || m.key.size() != kPublicKeyBytes) {
    return Refuse(s, m.user, "bad hello");
  }
  // The session is admitted only once it signs this challenge with the key it named.
  s.proving = true;
  // The claimed id only goes into the message to be signed and into refusals. The id the session
  // ends up with comes from the binding of its key.
  s.claimed = m.user;
  s.persona = m.persona;
  s.country = m.country;
  s.key = m.key;
  s.challenge = RandomChallenge();
  Reply(s, wire::Challenge{s.challenge});
}

namespace {

// The user id of a proved key, bound now if the key is new; 0 on failure. Runs on a storage
// worker: it uses only its arguments.
uint64_t HubAssignUser(HubStorage& db, const std::vector<uint8_t>& keyBytes, Hub::DeriveId derive) {
  // The copy relies on the key being exactly kPublicKeyBytes long, which the hello handler has
  // checked.
  std::array<uint8_t, kPublicKeyBytes> key{};
  std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
  uint64_t candidate = derive(key);
  // A few tries: each fresh id is taken with a chance of (bound ids) / 2^32.
  for (int attempt = 0; attempt < 16; ++attempt) {
    uint64_t user = 0;
    // Asked again on each round: the key may have been bound since the caller's lookup, and then
    // that id is used instead of binding a second one.
    int known = db.UserOfKey(keyBytes, &user);
    if (known < 0) return 0;
    if (known == 1) return IsValidUserId(user) ? user : 0;
    int bound = db.BindKey(candidate, keyBytes);
    if (bound < 0) return 0;
    if (bound == 1) return candidate;
    candidate = RandomUserId();  // held by another key: a fresh one
  }
  return 0;
}

struct HubKeyLookup {
  int found = -1;  // as HubStorage::UserOfKey
  uint64_t user = 0;
};

}  // namespace

void Hub::On(Session& s, const wire::Prove& m) {
  // Cleared before the check, so one challenge accepts one proof; Receive turns away another proof
  // unless a new challenge was issued.
  s.proving = false;
  if (!Verify(s.key, SignInMessage(s.challenge, s.claimed), m.signature)) return Refuse(s, s.claimed, "bad signature");
  Store<HubKeyLookup>(
      s,
      [key = s.key](HubStorage& db) {
        HubKeyLookup r;
        r.found = db.UserOfKey(key, &r.user);
        return r;
      },
      [this](Session& s, const HubKeyLookup* r) {
        if (!r) return Refuse(s, s.claimed, "the storage did not answer in time");
        if (r->found < 0) return Refuse(s, s.claimed, "the key binding could not be read");
        // A known key goes straight to SignIn and costs the address nothing; only keys without a
        // binding reach the identity quota below. With a quota of 6 an hour, an address can start
        // with 6 new identities and then gains one every 600 seconds.
        if (r->found == 1) {
          if (!SessionFree(r->user)) return Refuse(s, r->user, "already signed in");
          if (!IsValidUserId(r->user)) return Refuse(s, s.claimed, "the key binding could not be stored");
          return SignIn(s, r->user);
        }
        // A new identity costs its address one of a few an hour.
        if (!s.address.empty() &&
            !addresses_[s.address].identities.Take(quotas_.newIdentities / 3600.0, quotas_.newIdentities)) {
          return Refuse(s, s.claimed, "too many new identities from its address");
        }
        Store<uint64_t>(
            s, [key = s.key, derive = derive_](HubStorage& db) { return HubAssignUser(db, key, derive); },
            [this](Session& s, const uint64_t* user) {
              if (!user) return Refuse(s, s.claimed, "the storage did not answer in time");
              if (*user == 0) return Refuse(s, s.claimed, "the key binding could not be stored");
              SignIn(s, *user);
            });
      });
}

// Makes the session a signed-in one under the given id, or refuses it when another live session
// holds that id.
void Hub::SignIn(Session& s, uint64_t user) {
  s.user = user;
  // Checked again here because another session may have signed in with the same id while the
  // storage work was running.
  if (!SessionFree(s.user)) return Refuse(s, s.user, "already signed in");
  if (auto old = users_.find(s.user); old != users_.end()) {
    // The same key, proved again, while its old connection has gone quiet: the player is back
    // on a new connection. The old session leaves as disconnected.
    SessionId oldId = old->second;
    log::Info("storehub: %s (%llu) signed in again; its unresponsive session is dropped", s.persona.c_str(),
              (unsigned long long)s.user);
    sessions_[oldId].sink->Kick();
    // Must come before users_ is set below: Disconnect erases the user's entry, which would
    // otherwise be the new session's. It also takes the old session out of its lobbies, so the new
    // one starts with none.
    Disconnect(oldId);
  }
  s.welcomed = true;
  users_[s.user] = s.id;
  Reply(s, wire::Welcome{kResultOk, s.user});
  log::Info("storehub: %s (%llu) signed in", s.persona.c_str(), (unsigned long long)s.user);
}

bool Hub::SessionFree(uint64_t user) const {
  auto it = users_.find(user);
  if (it == users_.end()) return true;
  auto s = sessions_.find(it->second);
  return s == sessions_.end() || s->second.sink->Unresponsive();
}

// --- lobbies ---

void Hub::On(Session& s, const wire::CreateLobby& m) {
  // Two limits, one for the whole hub and one for each address. An empty address is counted below
  // like the others but has no limit of its own.
  if (lobbies_.size() >= quotas_.lobbies ||
      (!s.address.empty() && addresses_[s.address].lobbies >= quotas_.addressLobbies)) {
    Reply(s, wire::LobbyCreated{m.call, kResultFail, {}});
    return;
  }
  if (m.type > kLobbyInvisible || m.limit < 1 || m.limit > wire::kMaxLobbyMembers ||
      s.lobbies.size() >= kMaxLobbiesPerSession) {
    Reply(s, wire::LobbyCreated{m.call, kResultFail, {}});
    return;
  }
  Lobby l;
  l.address = s.address;
  // Charged once all checks have passed, and given back by RemoveMember when the lobby becomes
  // empty.
  ++addresses_[s.address].lobbies;
  l.id = NewLobbyId();
  l.order = nextLobby_++;
  // Keyed by a rising order number, so walking created_ gives lobbies from oldest to newest. The
  // data index stores the same order numbers.
  created_[l.order] = l.id;
  numbers_[uint32_t(l.id)] = l.id;
  l.owner = s.user;
  l.limit = m.limit;
  l.type = m.type;
  l.members.push_back(s.user);
  s.lobbies.insert(l.id);
  Lobby& stored = lobbies_[l.id] = std::move(l);
  Reply(s, wire::LobbyCreated{m.call, kResultOk, StateOf(stored)});
}

uint64_t Hub::NewLobbyId() const {
  // 52 random bits; the account part (the lobby's number) is never 0 and never one a live lobby has.
  for (;;) {
    uint64_t r = SecureRandom64();
    uint32_t account = uint32_t(r);
    uint64_t id = MakeId(1, 8, uint32_t(r >> 32) & 0xFFFFF, account);
    if (account != 0 && !numbers_.count(account) && !lobbies_.count(id)) return id;
  }
}

// True while the user has used up the burst of failed joins. Failures are paid back one per refill
// period, worked out on demand here and not in Tick.
bool Hub::JoinsLimited(uint64_t user) {
  auto it = failedJoins_.find(user);
  if (it == failedJoins_.end()) return false;
  FailedJoins& f = it->second;
  uint64_t paid = (now_ - f.since) / kJoinFailRefillTicks;
  if (paid > 0) {
    f.spent = paid >= f.spent ? 0 : f.spent - uint32_t(paid);
    // Moves on by whole periods only, keeping the remainder. If a period were 100 ticks, 250 ticks
    // would pay back 2 failures, move since by 200 and leave 50 counting towards the next.
    f.since += paid * kJoinFailRefillTicks;
  }
  if (f.spent == 0) {
    failedJoins_.erase(it);
    return false;
  }
  return f.spent >= kJoinFailBurst;
}

void Hub::CountFailedJoin(uint64_t user) {
  if (failedJoins_.size() >= kMaxFailedJoinUsers && !failedJoins_.count(user)) {
    // Forget the users whose failures are paid back by now.
    for (auto it = failedJoins_.begin(); it != failedJoins_.end();) {
      uint64_t paid = (now_ - it->second.since) / kJoinFailRefillTicks;
      it = paid >= it->second.spent ? failedJoins_.erase(it) : std::next(it);
    }
  }
  FailedJoins& f = failedJoins_[user];
  // The pay-back clock starts with the first failure of a series; later ones must not reset it, or
  // steady failing would stop any pay-back.
  if (f.spent == 0) f.since = now_;
  // Stops at the burst, so a limited user can try again after a single refill period however often
  // he was turned away.
  if (f.spent < kJoinFailBurst) ++f.spent;
}

// Lets s into l, or says why not.
uint32_t Hub::Admit(Session& s, Lobby& l) {
  // Joining a lobby twice succeeds without a second entry or a second notice to the members.
  if (std::find(l.members.begin(), l.members.end(), s.user) != l.members.end()) return kEnterSuccess;
  bool invited = l.invited.count(s.user) != 0;
  // A kick holds even for public lobbies until a member invites the user again. This answer is not
  // counted as a failed join, unlike the one for a hidden lobby.
  if (l.kicked.count(s.user) && !invited) return kEnterNotAllowed;
  // An invisible lobby admits those who saw it in their latest search; types other than public and
  // invisible need an invitation.
  bool admitted = l.type == kLobbyPublic || invited || (l.type == kLobbyInvisible && s.listed.count(l.id));
  if (!admitted) return kEnterDoesntExist;  // as if there were no such lobby
  if (!l.joinable) return kEnterNotAllowed;
  if (l.members.size() >= l.limit) return kEnterFull;
  if (s.lobbies.size() >= kMaxLobbiesPerSession) return kEnterError;
  // Entering uses up the invitation: whoever leaves a lobby that needs one must be invited again.
  l.invited.erase(s.user);
  l.kicked.erase(s.user);
  // Sent before the newcomer is added, so only the earlier members get it. The newcomer learns the
  // state from the answer to the join.
  SendToMembers(l, wire::Encode(wire::LobbyMemberChanged{l.id, s.user, s.user, kMemberEntered, l.owner}));
  l.members.push_back(s.user);
  s.lobbies.insert(l.id);
  return kEnterSuccess;
}

void Hub::On(Session& s, const wire::JoinLobby& m) {
  wire::LobbyEntered answer{m.call, kEnterDoesntExist, {}};
  // A failed answer still names the lobby that was asked for; on success the full state replaces
  // it.
  answer.lobby.id = m.lobby;
  if (JoinsLimited(s.user)) {
    answer.response = kEnterError;
  } else {
    auto it = lobbies_.find(m.lobby);
    // Success can only come from this call, so the iterator used for the state below is valid.
    if (it != lobbies_.end()) answer.response = Admit(s, it->second);
    if (answer.response == kEnterSuccess) {
      answer.lobby = StateOf(it->second);
    } else if (answer.response == kEnterDoesntExist) {
      CountFailedJoin(s.user);
    }
  }
  Reply(s, answer);
}

void Hub::On(Session& s, const wire::JoinLobbyByNumber& m) {
  wire::LobbyEntered answer{m.call, kEnterDoesntExist, {}};
  if (JoinsLimited(s.user) || m.filters.size() > kMaxFilters) {
    answer.response = kEnterError;
    Reply(s, answer);
    return;
  }
  auto number = numbers_.find(m.number);
  Lobby* l = nullptr;
  if (number != numbers_.end()) {
    // at() cannot fail here as long as numbers_ and lobbies_ gain and lose their entries together,
    // as CreateLobby and RemoveMember do.
    l = &lobbies_.at(number->second);
    for (const wire::StringFilter& f : m.filters) {
      auto kv = l->data.find(f.key);
      // A key the lobby does not have compares as an empty value. So "equal to nothing" matches a
      // lobby without the key, and "not equal to x" does too.
      bool equal = kv != l->data.end() ? kv->second == f.value : f.value.empty();
      // Drops the lobby when a filter fails; a comparison other than equal or not equal fails
      // outright. The caller then gets the same answer as for an unknown number, and it counts as
      // a failed join.
      if (f.comparison == kCompareNotEqual ? equal : (f.comparison != kCompareEqual || !equal)) l = nullptr;
      if (!l) break;
    }
  }
  if (l) answer.response = Admit(s, *l);
  if (answer.response == kEnterSuccess) {
    answer.lobby = StateOf(*l);
  } else if (answer.response == kEnterDoesntExist) {
    CountFailedJoin(s.user);
  }
  Reply(s, answer);
}

// Only the owner may kick, and not himself, so the lobby always keeps at least one member here.
// The pending invitation is removed too, since Admit lets an invitation override a kick.
void Hub::On(Session& s, const wire::KickMember& m) {
  Lobby* l = MemberLobby(s, m.lobby);
  if (!l || l->owner != s.user || m.user == s.user ||
      std::find(l->members.begin(), l->members.end(), m.user) == l->members.end()) {
    log::Warn("storehub: a kick from %llu refused (not the owner, or no such member)", (unsigned long long)s.user);
    return;
  }
  l->invited.erase(m.user);
  l->kicked.insert(m.user);
  // The kicked member hears of it as well, then the others (RemoveMember).
  uint64_t lobby = l->id;
  // Has to be sent directly and before the removal's notice, because RemoveMember tells only those
  // still in the lobby.
  SendToUser(m.user, wire::Encode(wire::LobbyMemberChanged{lobby, m.user, s.user, kMemberKicked, l->owner}));
  RemoveMember(lobby, m.user, kMemberKicked, s.user);
}

void Hub::On(Session& s, const wire::LeaveLobby& m) { RemoveMember(m.lobby, s.user, kMemberLeft); }

void Hub::On(Session& s, const wire::RequestLobbyList& m) {
  wire::LobbyList answer{m.call, {}};
  // A search may walk many lobbies: it counts against the same request quota as storage work.
  if (m.strings.size() > kMaxFilters || m.near.size() > kMaxFilters || !Allow(s)) {
    Reply(s, answer);
    return;
  }
  struct Found {
    const Lobby* lobby;
    std::vector<long long> distance;
  };
  std::vector<Found> found;
  size_t max = size_t(std::clamp<int32_t>(m.maxResults, 1, wire::kMaxListResults));
  // The candidates: the lobbies holding the value of the most selective filter that asks for a
  // value (through the index), else every lobby; in creation order either way.
  static const std::set<uint64_t> kNoLobbies;
  const std::set<uint64_t>* narrow = nullptr;
  for (const wire::StringFilter& f : m.strings) {
    // Filters for an empty value cannot narrow the search: they also match lobbies without the
    // key, and the index holds only keys that are set.
    if (f.comparison != kCompareEqual || f.value.empty()) continue;
    auto it = byData_.find({f.key, f.value});
    const std::set<uint64_t>* holders = it != byData_.end() ? &it->second : &kNoLobbies;
    // The smallest set wins. If one filter's value is held by 40 lobbies and another's by 3, only
    // those 3 are looked at. Every candidate is still tested against all filters below. A value
    // nobody holds gives an empty set and ends the search at once.
    if (!narrow || holders->size() < narrow->size()) narrow = holders;
  }
  auto candidate = narrow ? narrow->cbegin() : kNoLobbies.cbegin();
  auto next = created_.cbegin();
  for (;;) {
    // Without near-value filters the answer is in creation order: it is complete at max lobbies.
    if (m.near.empty() && found.size() >= max) break;
    uint64_t id = 0;
    if (narrow) {
      if (candidate == narrow->cend()) break;
      id = created_.at(*candidate++);
    } else {
      if (next == created_.cend()) break;
      id = (next++)->second;
    }
    const Lobby& l = lobbies_.at(id);
    if ((l.type != kLobbyPublic && l.type != kLobbyInvisible) || !l.joinable || l.members.size() >= l.limit) continue;
    bool pass = true;
    for (const wire::StringFilter& f : m.strings) {
      auto kv = l.data.find(f.key);
      bool equal = kv != l.data.end() ? kv->second == f.value : f.value.empty();
      pass = pass && (f.comparison == kCompareNotEqual ? !equal : f.comparison == kCompareEqual && equal);
    }
    // For the nearer distance settings the lobby counts by its owner's country. If either country
    // is unknown the lobby passes.
    if (m.distance < kDistanceFar) {
      auto owner = users_.find(l.owner);
      const std::string& there = owner != users_.end() ? sessions_[owner->second].country : std::string();
      pass = pass && (there.empty() || s.country.empty() || there == s.country);
    }
    if (!pass) continue;
    Found f{&l, {}};
    for (const wire::NearFilter& nf : m.near) {
      long long v = 0;
      auto kv = l.data.find(nf.key);
      // A missing or non-numeric value gets the largest distance, so the lobby is kept but sorts
      // behind those with a number.
      f.distance.push_back(kv != l.data.end() && Number(kv->second, &v) ? std::llabs(v - nf.value) : LLONG_MAX);
    }
    found.push_back(std::move(f));
  }
  // Distances compare filter by filter, the first one deciding: {2, 90} comes before {5, 0}. The
  // sort is stable, so ties stay in creation order, and without near-value filters nothing moves.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.distance < b.distance; });
  // Only the invisible lobbies actually returned by this search are remembered, and Admit relies
  // on that; an earlier list no longer opens them.
  s.listed.clear();
  for (size_t i = 0; i < found.size() && i < max; ++i) {
    const Lobby& l = *found[i].lobby;
    if (l.type == kLobbyInvisible) s.listed.insert(l.id);
    wire::ListedLobby ll{l.id, l.limit, {}};
    for (const auto& [k, v] : l.data) ll.data.push_back({k, v});
    answer.lobbies.push_back(std::move(ll));
  }
  Reply(s, answer);
}

void Hub::On(Session& s, const wire::SetLobbyData& m) {
  Lobby* l = MemberLobby(s, m.lobby);
  // Only the owner may change lobby data. Requests that are turned down get no answer.
  if (!l || l->owner != s.user || !KeyOk(m.key) || m.value.size() > wire::kMaxValue) return;
  if (DataBytes(l->data) + m.key.size() + m.value.size() > quotas_.lobbyDataBytes) return;
  bool changed = false, fits = false;
  auto old = l->data.find(m.key);
  // Copied before Set overwrites it, because the index entry to remove is found by the old value.
  // Leaving that entry would let searches walk this lobby for a value it no longer has.
  std::string before = old != l->data.end() ? old->second : std::string();
  bool had = old != l->data.end();
  Set(l->data, m.key, m.value, &changed, &fits);
  if (changed) {
    if (had) Unindex(m.key, before, l->order);
    byData_[{m.key, m.value}].insert(l->order);
  }
  // The second field names whose data changed: the lobby's own id here, a user's id in
  // SetMemberData. The sender is a member and gets the notice as well.
  if (changed) SendToMembers(*l, wire::Encode(wire::LobbyDataChanged{l->id, l->id, m.key, m.value}));
}

// Any member may set data, but only his own: the entry is chosen by the session's user, not by the
// request. These values are not indexed, as searches look at lobby data only.
void Hub::On(Session& s, const wire::SetMemberData& m) {
  Lobby* l = MemberLobby(s, m.lobby);
  if (!l || !KeyOk(m.key) || m.value.size() > wire::kMaxValue) return;
  if (DataBytes(l->memberData[s.user]) + m.key.size() + m.value.size() > quotas_.lobbyDataBytes) return;
  bool changed = false, fits = false;
  Set(l->memberData[s.user], m.key, m.value, &changed, &fits);
  if (changed) SendToMembers(*l, wire::Encode(wire::LobbyDataChanged{l->id, s.user, m.key, m.value}));
}

void Hub::On(Session& s, const wire::SetLobbyJoinable& m) {
  Lobby* l = MemberLobby(s, m.lobby);
  // Affects searches and new joins; those already inside stay, and no notice is sent.
  if (l && l->owner == s.user) l->joinable = m.joinable != 0;
}

void Hub::On(Session& s, const wire::SendChat& m) {
  Lobby* l = MemberLobby(s, m.lobby);
  if (!l || m.bytes.empty() || m.bytes.size() > wire::kMaxChat) return;
  // Goes to the sender as well, through the same path as to the others.
  SendToMembers(*l, wire::Encode(wire::LobbyChat{l->id, s.user, m.bytes}));
}

// Any member may invite, not just the owner. The invitation is kept even when the invited user is
// offline and the notice is dropped, so he can still join later.
void Hub::On(Session& s, const wire::InviteUser& m) {
  Lobby* l = MemberLobby(s, m.lobby);
  if (!l || m.user == s.user || !IsValidUserId(m.user)) return;
  if (std::find(l->members.begin(), l->members.end(), m.user) == l->members.end()) {
    // The limit applies to new names only; inviting someone again still sends the notice.
    if (l->invited.size() >= kMaxInvitedPerLobby && !l->invited.count(m.user)) return;
    l->invited.insert(m.user);
    // A new invitation lifts an earlier kick.
    l->kicked.erase(m.user);
  }
  SendToUser(m.user, wire::Encode(wire::Invited{m.lobby, s.user, s.persona}));
}

// Passes a frame from one user to another. Reliable frames go out at once; the loss, duplication
// and delay settings touch only unreliable ones.
void Hub::On(Session& s, const wire::SendP2P& m) {
  if (m.bytes.empty() || m.bytes.size() > (m.reliable ? wire::kMaxReliable : wire::kMaxUnreliable)) return;
  if (!users_.count(m.to)) {
    Reply(s, wire::P2PFail{m.to, kP2PNotLoggedIn});
    return;
  }
  std::vector<uint8_t> frame = wire::Encode(wire::P2P{s.user, m.reliable, m.bytes});
  if (m.reliable) {
    SendToUser(m.to, frame);
    return;
  }
  // A setting of 5 drops the rolls 0 to 4 out of 0 to 99. Loss is decided once, before
  // duplication, so a lost frame has no copies.
  if (faults_.lossPercent > 0 && Roll(100) < uint32_t(faults_.lossPercent)) {
    ++counts_.lost;
    return;
  }
  int copies = faults_.duplicatePercent > 0 && Roll(100) < uint32_t(faults_.duplicatePercent) ? 2 : 1;
  if (copies == 2) ++counts_.duplicated;
  for (int c = 0; c < copies; ++c) {
    // A negative delay is raised to 0 first; converted directly to an unsigned value it would
    // become enormous.
    uint64_t wait = uint64_t(std::max(faults_.delayTicks, 0));
    // Each copy draws its own extra wait, both ends included: a delay of 3 and a reorder of 2 give
    // 3 to 5 ticks. Later frames can thus overtake earlier ones once Tick releases them.
    if (faults_.reorderTicks > 0) wait += Roll(uint32_t(faults_.reorderTicks) + 1);
    if (wait == 0) {
      SendToUser(m.to, frame);
    } else {
      ++counts_.held;
      held_.push_back(Held{now_ + wait, heldOrder_++, m.to, frame});
    }
  }
}

// --- leaderboards ---
// Each request checks its quota and its fields here, then does all its storage work as one piece
// on the workers, capturing copies of what it needs.

void Hub::On(Session& s, const wire::FindBoard& m) {
  // The quota comes first, so a malformed request uses up a token too. Board 0 in the answer means
  // that none was found or created.
  bool ok = Allow(s) && !m.name.empty() && m.name.size() <= wire::kMaxBoardName &&
            (m.sort == kSortAscending || m.sort == kSortDescending) && m.display >= 1 && m.display <= 3;
  if (!ok) return Reply(s, wire::BoardFound{m.call, 0, 0});
  Store<uint64_t>(
      s,
      [m, boards = quotas_.boards](HubStorage& db) {
        uint64_t board = 0;
        return db.FindOrCreateBoard(m.name, m.sort, m.display, &board, boards) ? board : uint64_t(0);
      },
      [this, call = m.call](Session& s, const uint64_t* board) {
        bool found = board && *board != 0;
        Reply(s, wire::BoardFound{call, found ? *board : 0, uint8_t(found)});
      });
}

namespace {
struct HubUploadResult {
  bool ok = false;
  HubStorage::Uploaded up;
};
}  // namespace

void Hub::On(Session& s, const wire::UploadScore& m) {
  auto answer = [m](bool ok, const HubStorage::Uploaded& up) {
    // When the upload fails the answer repeats the submitted score; otherwise it carries the score
    // reported by the storage.
    return wire::ScoreUploaded{m.call, uint8_t(ok), m.board, ok ? up.score : m.score, uint8_t(up.changed), up.newRank,
                               up.previousRank};
  };
  if (!Allow(s) || m.details.size() > wire::kMaxDetails || (m.method != kUploadKeepBest && m.method != kUploadForceUpdate)) {
    return Reply(s, answer(false, {}));
  }
  Store<HubUploadResult>(
      s,
      [m, user = s.user](HubStorage& db) {
        HubUploadResult r;
        r.ok = db.Upload(m.board, user, m.method, m.score, m.details, &r.up);
        return r;
      },
      [this, answer](Session& s, const HubUploadResult* r) {
        Reply(s, r ? answer(r->ok, r->up) : answer(false, {}));
      });
}

void Hub::On(Session& s, const wire::DownloadEntries& m) {
  if (!Allow(s)) return Reply(s, wire::Entries{m.call, m.board, 0, {}});
  Store<wire::Entries>(
      s,
      [m, user = s.user](HubStorage& db) {
        wire::Entries answer{m.call, m.board, 0, {}};
        int sort = 0;
        // Tells whether the board can be read at all; the sort order itself is not used here.
        if (!db.BoardSort(m.board, &sort)) return answer;
        switch (m.kind) {
          case kRequestGlobal:
            answer.ok = db.Range(m.board, m.first, m.last, &answer.entries);
            break;
          case kRequestAroundUser: {
            int rank = 0;
            answer.ok = db.Around(m.board, user, m.first, m.last, &rank, &answer.entries);
            break;
          }
          case kRequestFriends:
            // Ignores first and last and returns the board's entries from rank 1 up to the message
            // limit.
            answer.ok = db.Range(m.board, 1, int(wire::kMaxEntries), &answer.entries);
            break;
        }
        return answer;
      },
      [this, call = m.call, board = m.board](Session& s, const wire::Entries* r) {
        if (r) return Reply(s, *r);  // not through a copy
        Reply(s, wire::Entries{call, board, 0, {}});
      });
}

void Hub::On(Session& s, const wire::DownloadForUsers& m) {
  // The fields are checked before the quota, so a malformed list costs no token.
  if (m.users.empty() || m.users.size() > wire::kMaxForUsers || !Allow(s)) {
    return Reply(s, wire::Entries{m.call, m.board, 0, {}});
  }
  Store<wire::Entries>(
      s,
      [m](HubStorage& db) {
        wire::Entries answer{m.call, m.board, 0, {}};
        answer.ok = db.ForUsers(m.board, m.users, &answer.entries);
        return answer;
      },
      [this, call = m.call, board = m.board](Session& s, const wire::Entries* r) {
        if (r) return Reply(s, *r);  // not through a copy
        Reply(s, wire::Entries{call, board, 0, {}});
      });
}

void Hub::On(Session& s, const wire::AttachUgc& m) {
  // A request past its quota and one the storage did not answer in time get the same result code.
  if (!Allow(s)) return Reply(s, wire::UgcAttached{m.call, 2u, m.board});
  Store<uint32_t>(
      s, [m, user = s.user](HubStorage& db) { return uint32_t(db.AttachUgc(m.board, user, m.ugc)); },
      [this, call = m.call, board = m.board](Session& s, const uint32_t* result) {
        Reply(s, wire::UgcAttached{call, result ? *result : 2u, board});
      });
}

// Counts signed-in users, not connections still proving themselves. It reads only memory and so
// takes no quota.
void Hub::On(Session& s, const wire::CountPlayers& m) { Reply(s, wire::PlayerCount{m.call, 1, int32_t(users_.size())}); }

// --- cloud files and shared content ---

void Hub::On(Session& s, const wire::FileWrite& m) {
  // The answer goes out only after the database has committed the file.
  auto finish = [this, call = m.call, user = s.user](Session& s, const bool* written) {
    bool ok = written && *written;
    if (!ok) log::Warn("storehub: cloud file of %llu not written", (unsigned long long)user);
    // Call 0 means the sender wants no answer, so even a failure is only logged.
    if (call != 0) Reply(s, wire::FileWritten{call, uint32_t(ok ? kResultOk : kResultFail)});
  };
  if (!Allow(s) || !FileNameOk(m.name) || m.bytes.size() > wire::kMaxFile) return finish(s, nullptr);
  Store<bool>(
      s,
      [m, user = s.user, quota = quotas_.storedBytes](HubStorage& db) {
        int64_t others = db.StoredBytes(user, m.name);
        // A negative count is a failed read and refuses the write. Each file also costs a fixed
        // row charge: if that were 100, then with 600 bytes counted and a quota of 1000, a file of
        // 300 would just fit and 301 would not.
        if (others < 0 || others + int64_t(m.bytes.size()) + HubStorage::kRowCost > quota) {
          log::Warn("storehub: %llu is past its storage quota", (unsigned long long)user);
          return false;
        }
        return db.WriteFile(user, m.name, m.bytes);
      },
      finish);
}

void Hub::On(Session& s, const wire::FileShare& m) {
  auto finish = [this, call = m.call, name = m.name](Session& s, const uint64_t* ugc) {
    bool ok = ugc && *ugc != 0;
    Reply(s, wire::FileShared{call, ok ? uint32_t(kResultOk) : uint32_t(kResultFileNotFound), ok ? *ugc : 0, name});
  };
  if (!Allow(s) || !FileNameOk(m.name)) return finish(s, nullptr);
  Store<uint64_t>(
      s,
      [name = m.name, user = s.user, quota = quotas_.storedBytes](HubStorage& db) -> uint64_t {
        int64_t all = db.StoredBytes(user, ""), size = db.FileBytes(user, name);
        // The file's size is added on top of everything stored, so sharing needs free room for the
        // whole file again plus a row.
        if (all >= 0 && size >= 0 && all + size + HubStorage::kRowCost <= quota) return db.ShareFile(user, name);
        if (size >= 0) log::Warn("storehub: %llu is past its storage quota", (unsigned long long)user);
        return 0;
      },
      finish);
}

void Hub::On(Session& s, const wire::FileDelete& m) {
  // No answer; it still waits its turn, so that a later write of the same name comes after it.
  if (!Allow(s) || !FileNameOk(m.name)) return;
  Store<bool>(
      s, [name = m.name, user = s.user](HubStorage& db) { return db.DeleteFile(user, name); },
      [](Session&, const bool*) {});
}

void Hub::On(Session& s, const wire::UgcDownload& m) {
  auto finish = [this, call = m.call, ugc = m.ugc](Session& s, const wire::UgcData* r) {
    if (r) return Reply(s, *r);  // not through a copy of the file
    Reply(s, wire::UgcData{call, kResultFileNotFound, ugc, 0, {}, {}});
  };
  if (!Allow(s)) return finish(s, nullptr);
  Store<wire::UgcData>(
      s,
      [call = m.call, ugc = m.ugc](HubStorage& db) {
        // Starts as not found and turns to success only when the read succeeds, so a failed read
        // needs no branch of its own.
        wire::UgcData answer{call, kResultFileNotFound, ugc, 0, {}, {}};
        if (db.ReadUgc(ugc, &answer.owner, &answer.name, &answer.bytes)) answer.result = kResultOk;
        return answer;
      },
      finish);
}

void Hub::On(Session& s, const wire::StoreStats& m) {
  auto finish = [this, call = m.call](Session& s, const wire::StatsStored* r) {
    Reply(s, r ? *r : wire::StatsStored{call, kResultFail, {}});
  };
  // Counts and name lengths are checked before the quota is charged. An empty list is accepted.
  bool sane = m.stats.size() <= kMaxStats && m.achievements.size() <= kMaxStats;
  for (const wire::Stat& st : m.stats) sane = sane && !st.name.empty() && st.name.size() <= 64;
  for (const std::string& a : m.achievements) sane = sane && !a.empty() && a.size() <= 64;
  if (!sane || !Allow(s)) return finish(s, nullptr);
  Store<wire::StatsStored>(
      s,
      [m, user = s.user, quota = quotas_.stats](HubStorage& db) {
        wire::StatsStored answer{m.call, kResultFail, {}};
        int64_t count = db.StatCount(user);
        // Stats and achievements share one quota. With a quota of 100 and 95 stored, a request
        // with 5 names in total goes through and one with 6 is refused as a whole.
        if (count < 0 || count + int64_t(m.stats.size() + m.achievements.size()) > quota) return answer;
        if (db.StoreStats(user, m.stats, m.achievements, &answer.newAchievements)) answer.result = kResultOk;
        return answer;
      },
      finish);
}

}  // namespace gumo::store
