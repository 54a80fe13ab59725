/*
 * Gives the game lobbies, peer packets, leaderboards, files and stats by exchanging frames with a
 * hub over a Link. A request is noted in pending_ under a handle; when RunCallbacks polls the
 * link, ApplyFrame matches the answer to that handle. Deliver then hands the result to the one
 * object bound to the call, while Fire tells the registered callbacks. Lobby getters read local
 * copies that incoming frames keep current. A lost connection fails the waiting calls and empties
 * the lobbies. RunCallbacks has to be called regularly, since answers are handled from inside it.
 */
#include "src/platform/store/client.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "src/platform/common/log.h"
#include "src/platform/os/env.h"
#include "src/platform/store/link.h"
#include "src/platform/store/wire.h"

namespace gumo::store {
namespace {

// Not owned. The destructor resets it when it still points at the client being destroyed.
Client* g_client = nullptr;

// 64u << 20 is 67,108,864 bytes. It bounds the sum of the packets waiting in packets_, from
// accepted and not yet accepted senders alike.
constexpr size_t kMaxQueuedPacketBytes = 64u << 20;
constexpr size_t kMaxHeldPackets = 1024;  // packets waiting for a session to be accepted
constexpr size_t kMaxChatKept = 256;
constexpr size_t kMaxInvitersKept = 64;  // names of inviters kept for the invitation question
constexpr size_t kMaxPersonaBytes = 256;  // the hub refuses longer names at sign-in
constexpr size_t kMaxUgcKept = 64u << 20;

// The casts keep a negative char away from isupper, for which it would be undefined behaviour.
bool ValidCountry(const std::string& c) {
  return c.size() == 2 && std::isupper(uint8_t(c[0])) && std::isupper(uint8_t(c[1]));
}

// A NUL inside the name is refused, because results hand names back as C strings, which would end
// there.
bool ValidFileName(const std::string& n) {
  return !n.empty() && n.size() <= 255 && n.find('\0') == std::string::npos;
}

// Cuts src to fit and puts a NUL after it: "abcdefghij" copied into an array of 8 becomes
// "abcdefg". Bytes behind the NUL are not touched.
template <size_t N> void CopyText(char (&dst)[N], const std::string& src) {
  size_t n = std::min(src.size(), N - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

}  // namespace

// The local copy of a lobby this client is in. EnterLobby builds it whole from the hub's state;
// change frames and the local setters then edit it in place.
struct Client::LobbyView {
  LobbyId id = 0;
  UserId owner = 0;
  uint32_t limit = 0;
  uint8_t type = 0;
  bool joinable = true;
  std::vector<UserId> members;
  std::map<std::string, std::string> data;
  std::map<UserId, std::map<std::string, std::string>> memberData;
  std::deque<std::pair<UserId, std::vector<uint8_t>>> chat;
  // Ids keep counting when old messages are dropped: with chatBase 10 and 256 messages kept, ids
  // 10 to 265 can be read.
  uint32_t chatBase = 0;  // chat id of chat.front()
};

// Hashes the name with 32-bit FNV-1a, relying on unsigned wrap-around, so a name gives the same id
// in each run. Account 0 would fail IsValidUserId, so a hash of 0 becomes 1.
UserId UserIdForProfile(const std::string& profile) {
  uint32_t h = 0x811C9DC5u;
  for (unsigned char c : profile) h = (h ^ c) * 0x01000193u;
  return MakeId(1, 1, 1, h == 0 ? 1 : h);
}

// From the top, an id holds 8 bits of universe, 4 of type, 20 of instance and 32 of account.
// 0x0110000100000005 is universe 1, type 1, instance 1, account 5, and passes.
bool IsValidUserId(UserId id) {
  uint32_t universe = uint32_t(id >> 56), type = uint32_t(id >> 52) & 15;
  uint32_t instance = uint32_t(id >> 32) & 0xFFFFF, account = uint32_t(id);
  if (type < 1 || type > 10 || universe < 1 || universe > 4) return false;
  if (type == 1 && (account == 0 || instance > 4)) return false;  // individual
  if (type == 7 && (account == 0 || instance != 0)) return false;  // clan
  if (type == 3 && account == 0) return false;                     // game server
  return true;
}

// Settles the id in steps: first from the profile name, then from the key file if that loads, and
// finally 0 when a hub is set but there is no key, which makes the Client constructor derive it
// from a fresh key.
ClientConfig ConfigFromSettings(const std::string& saveFolder) {
  ClientConfig c;
  std::string v;
  for (const char* var : {"GUMO_STORE_PROFILE", "USER", "LOGNAME"}) {
    if (os::GetEnv(var, &v)) {
      c.profile = v;
      break;
    }
  }
  c.user = UserIdForProfile(c.profile);
  if (!saveFolder.empty()) {
    // saveFolder is used as a plain prefix, so it must already end with its separator.
    std::string path = saveFolder + IdentityFileName(c.profile);
    KeyFile k = LoadOrCreateIdentity(path, &c.identity);
    if (k == KeyFile::kFailed) {
      // Drops whatever the failed load left behind. The id made from the profile name stays in
      // use.
      c.identity = Identity{};
    } else {
      c.user = UserIdForKey(c.identity.publicKey);
      c.identityCreated = k == KeyFile::kCreated;
      if (c.identityCreated) {
        log::Info("store: no identity key was found; a new identity was made (user %llu)", (unsigned long long)c.user);
      }
    }
  }
  c.persona = GetPersonaName();
  // A country that is not two capital letters is passed over without a message, and LANG is tried
  // instead.
  if (os::GetEnv("GUMO_STORE_COUNTRY", &v) && ValidCountry(v)) {
    c.country = v;
  } else if (os::GetEnv("LANG", &v)) {
    // "ja_JP.UTF-8" -> "JP"
    size_t u = v.find('_');
    // A locale without an underscore, such as "C", keeps the default country, as does one without
    // two capitals after the underscore.
    if (u != std::string::npos && ValidCountry(v.substr(u + 1, 2))) c.country = v.substr(u + 1, 2);
  }
  c.language = GetStoreGameLanguage();
  // Without its key the instance cannot prove who it is, so it stays offline.
  if (os::GetEnv("GUMO_STORE_HUB", &v) && (saveFolder.empty() || c.identity.valid)) c.hub = v;
  if (os::GetEnv("GUMO_STORE_HUB_CA", &v)) c.hubCa = v;
  if (os::GetEnv("GUMO_STORE_INVITE_PICKS", &v)) c.invitePicks = v;
  // Without a save folder the client makes a key for this run alone (Client), and the hub
  // names the id it gives that key.
  if (!c.hub.empty() && !c.identity.valid) c.user = 0;
  // An empty path means there is no stats file, which StoreStats counts as a successful write.
  c.statsPath = saveFolder.empty() ? "" : saveFolder + "store_offline.txt";
  return c;
}

// The low 32 bits of the id are the hash of the profile, so characters of the profile name never
// reach the file name. Changing the hash would orphan the existing key files. The result is 27
// characters long and fits the buffer.
std::string IdentityFileName(const std::string& profile) {
  char name[40];
  std::snprintf(name, sizeof(name), "store_identity_%08x.key", unsigned(uint32_t(UserIdForProfile(profile))));
  return name;
}

Client* Get() { return g_client; }
void SetGlobalClient(Client* client) { g_client = client; }

Client::Client(ClientConfig config, std::unique_ptr<Link> link)
    : config_(std::move(config)), link_(std::move(link)), stats_(config_.statsPath) {
  // Achievements held at the start count as already stored, so an offline StoreStats does not
  // announce them as new.
  storedAchievements_ = stats_.achievements();
  // A key made here lives no longer than this object.
  if (!config_.identity.valid) config_.identity = NewIdentity();
  if (config_.user == 0) config_.user = UserIdForKey(config_.identity.publicKey);
  if (link_) {
    wire::Hello hello;
    // Kept apart from config_.user, which a Welcome may change: the signature in answer to a
    // challenge must cover the id named in this Hello.
    helloUser_ = config_.user;
    hello.user = helloUser_;
    hello.persona = config_.persona;
    hello.country = config_.country;
    hello.key.assign(config_.identity.publicKey.begin(), config_.identity.publicKey.end());
    link_->Start(wire::Encode(hello));
  }
}

Client::~Client() {
  if (g_client == this) g_client = nullptr;
}

void Client::Warn(const char* text) {
  log::Warn("store: %s", text);
  if (warn_) warn_(1, text);
}

// --- registration and delivery ---

void Client::Register(int id, detail::CallbackBase* cb) { callbacks_[id].push_back(cb); }

// Removes each entry of cb under this id, in case it was registered more than once.
void Client::Unregister(int id, detail::CallbackBase* cb) {
  auto& list = callbacks_[id];
  list.erase(std::remove(list.begin(), list.end(), cb), list.end());
}

void Client::Bind(CallHandle h, detail::CallResultBase* r) { bindings_[h] = r; }

void Client::Unbind(CallHandle h, detail::CallResultBase* r) {
  auto it = bindings_.find(h);
  // The handle may have been bound to another object since, and that newer binding must survive.
  if (it != bindings_.end() && it->second == r) bindings_.erase(it);
}

// Walks a copy of the list and looks each entry up in the live one before calling it. A handler
// may therefore unregister itself or another, which is then not called, and one registered during
// the walk waits for the next event.
template <class T> void Client::Fire(const T& data) {
  auto it = callbacks_.find(T::kId);
  if (it == callbacks_.end()) return;
  std::vector<detail::CallbackBase*> list = it->second;  // handlers may register or unregister
  for (detail::CallbackBase* cb : list) {
    const auto& live = callbacks_[T::kId];
    if (std::find(live.begin(), live.end(), cb) != live.end()) cb->Run(&data);
  }
}

// Answers the bound object once. The binding is erased before Run, so the handler is free to bind
// the same object to a new call. Without a binding, or with one for another result type, nothing
// is called.
template <class T> void Client::Deliver(CallHandle h, const T& data, bool ioFailure) {
  auto it = bindings_.find(h);
  if (it == bindings_.end() || it->second->id != T::kId) return;
  detail::CallResultBase* r = it->second;
  bindings_.erase(it);
  r->Run(&data, ioFailure);
}

// FileWrite draws from the same counter, so its handles cannot collide with those of calls. The
// lobby is stored so that a failed join can say which lobby it was for.
CallHandle Client::NewCall(int id, LobbyId lobby) {
  CallHandle h = nextCall_++;
  pending_[h] = PendingCall{id, lobby};
  return h;
}

// Claims the answer to a call, so a handle is answered at most once. False for a handle already
// settled or made for another kind of call; the callers then deliver nothing.
bool Client::TakeCall(CallHandle h, int id) {
  auto it = pending_.find(h);
  if (it == pending_.end() || it->second.id != id) return false;
  pending_.erase(it);
  return true;
}

// True means the message was handed to the link, not that it arrived. The time noted here
// postpones the next ping in RunCallbacks.
template <class M> bool Client::Send(const M& m) {
  if (!link_) return false;
  link_->Send(wire::Encode(m));
  lastSent_ = std::chrono::steady_clock::now();
  return true;
}

void Client::DropConnection() {
  if (link_) link_->Drop();
}

void Client::RunCallbacks() {
  // A handler that calls RunCallbacks gets an immediate return; a nested run would handle newer
  // events in the middle of an older one.
  if (dispatching_) return;
  dispatching_ = true;
  // Downloaded leaderboard entries live until the next run. Whoever receives an EntriesHandle has
  // to read the entries before then.
  entrySets_.clear();
  std::vector<std::function<void()>> local;
  // The queue is swapped out first, so work queued by one of these functions waits for the next
  // run.
  local.swap(local_);
  for (auto& f : local) f();
  PollInviteDialog();
  if (config_.identityCreated && !warnedNewIdentity_) {
    warnedNewIdentity_ = true;
    if (warn_) warn_(0, "no identity key was found; a new identity was made");
  }
  if (link_) {
    std::vector<Link::Event> events;
    link_->Poll(&events);
    // Frames before the last kDown came on a connection that is gone: a challenge among them
    // must not be answered on the new one.
    size_t lastDown = 0;
    // For the events down, frame, down, frame, lastDown ends as 3: the frame at index 1 is stale
    // and the one at index 3 is not.
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == Link::Event::kDown) lastDown = i + 1;
    }
    bool skip = false;  // after a malformed frame, until the link reports the drop
    for (size_t i = 0; i < events.size(); ++i) {
      Link::Event& e = events[i];
      switch (e.kind) {
        case Link::Event::kUp:
          skip = false;
          refused_ = false;
          lastSent_ = std::chrono::steady_clock::now();
          break;
        case Link::Event::kDown:
          skip = false;
          OnLinkDown();
          break;
        case Link::Event::kFrame:
          // Stale frames are still applied, so answers that came in before the drop complete their
          // calls; only the challenge case looks at the flag.
          if (!skip && !ApplyFrame(e.body, i < lastDown)) {
            Warn("malformed frame from the hub; connection dropped");
            skip = true;
            link_->Drop();
          }
          break;
      }
    }
    auto now = std::chrono::steady_clock::now();
    // Sent only once signed in and when nothing else has gone out for kPingSeconds.
    if (connected_ && now - lastSent_ > std::chrono::seconds(kPingSeconds)) Send(wire::Ping{});
    if (refused_ && now - refusedAt_ > std::chrono::seconds(kRefusedRetrySeconds)) {
      // Cleared before the drop, so one refusal leads to one reconnect.
      refused_ = false;
      link_->Drop();  // the link connects again and signs in anew
    }
  }
  dispatching_ = false;
}

void Client::OnLinkDown() {
  if (connected_) log::Info("store: hub connection lost");
  connected_ = false;
  // Writes the hub never answered are unknown: a later share of such a file must not succeed
  // on an older copy.
  for (const auto& [h, name] : writes_) failedWrites_.insert(name);
  writes_.clear();
  std::map<CallHandle, PendingCall> pending;
  // Swapped out so that a handler which touches pending_ cannot disturb the walk below.
  pending.swap(pending_);
  for (const auto& [h, pc] : pending) {
    switch (pc.id) {
      case LobbyCreated::kId:
        Deliver(h, LobbyCreated{kResultNoConnection, 0}, true);
        // A successful creation also raises LobbyEnter besides its call result, so the failure has
        // to do both as well.
        Fire(LobbyEnter{0, 0, false, kEnterError});
        break;
      case LobbyEnter::kId: {
        LobbyEnter e{pc.lobby, 0, false, kEnterError};
        Deliver(h, e, true);
        Fire(e);
        break;
      }
      case LobbyMatchList::kId: Deliver(h, LobbyMatchList{0}, true); break;
      case LeaderboardFindResult::kId: Deliver(h, LeaderboardFindResult{0, 0}, true); break;
      case LeaderboardScoresDownloaded::kId: Deliver(h, LeaderboardScoresDownloaded{0, 0, 0}, true); break;
      case LeaderboardScoreUploaded::kId: Deliver(h, LeaderboardScoreUploaded{0, 0, 0, 0, 0, 0}, true); break;
      case NumberOfCurrentPlayers::kId: Deliver(h, NumberOfCurrentPlayers{0, 0}, true); break;
      case LeaderboardUGCSet::kId: Deliver(h, LeaderboardUGCSet{kResultNoConnection, 0}, true); break;
      case RemoteStorageFileShareResult::kId: {
        RemoteStorageFileShareResult r{kResultNoConnection, kUgcNone, {}};
        Deliver(h, r, true);
        break;
      }
      case RemoteStorageDownloadUGCResult::kId: {
        RemoteStorageDownloadUGCResult r{kResultNoConnection, kUgcNone, kAppId, 0, {}, 0};
        Deliver(h, r, true);
        break;
      }
      // StoreStats gives its caller no handle to bind, so this outcome can only be broadcast.
      case UserStatsStored::kId: Fire(UserStatsStored{kAppId, kResultNoConnection}); break;
      case RemoteStorageFileWriteAsyncComplete::kId:
        Deliver(h, RemoteStorageFileWriteAsyncComplete{kResultNoConnection}, true);
        break;
    }
  }
  // The ids are copied because a handler may leave a lobby during the loop. Each view is erased
  // before its event, so inside the handler the getters already treat the lobby as left.
  std::vector<LobbyId> left;
  for (const auto& [id, view] : lobbies_) left.push_back(id);
  for (LobbyId id : left) {
    lobbies_.erase(id);
    Fire(LobbyChatUpdate{id, config_.user, config_.user, kMemberDisconnected});
  }
}

// Replaces an earlier copy of the same lobby; the chat starts empty, with ids from 0.
void Client::EnterLobby(const wire::LobbyState& s) {
  auto view = std::make_unique<LobbyView>();
  view->id = s.id;
  view->owner = s.owner;
  view->limit = s.limit;
  view->type = s.type;
  view->joinable = s.joinable != 0;
  for (const wire::MemberState& m : s.members) {
    view->members.push_back(m.id);
    // The lookup alone creates an entry, so a member without data is present with an empty map.
    auto& md = view->memberData[m.id];
    for (const wire::KeyValue& kv : m.data) md[kv.key] = kv.value;
  }
  for (const wire::KeyValue& kv : s.data) view->data[kv.key] = kv.value;
  lobbies_[s.id] = std::move(view);
}

// Applies one hub message, whose first byte is its type. False means the frame is malformed and
// makes RunCallbacks drop the connection. A well-formed answer that nobody waits for, or a change
// to a lobby already left, returns true and changes nothing here.
bool Client::ApplyFrame(const std::vector<uint8_t>& body, bool stale) {
  if (body.empty()) return false;
  const uint8_t* p = body.data();
  size_t n = body.size();
  switch (wire::Type(p[0])) {
    case wire::Type::kChallenge: {
      wire::Challenge m;
      if (!wire::Decode(p, n, &m) || m.nonce.size() != kChallengeBytes) return false;
      // The signature covers both the nonce and the id sent in the Hello. Nothing is sent when the
      // client is already signed in.
      if (!stale && !connected_) Send(wire::Prove{Sign(config_.identity, SignInMessage(m.nonce, helloUser_))});
      return true;
    }
    case wire::Type::kWelcome: {
      wire::Welcome m;
      if (!wire::Decode(p, n, &m)) return false;
      if (m.result == kResultOk) {
        // The hub keeps one id per key: the one it names is this player's from now on.
        if (!IsValidUserId(m.user)) return false;
        config_.user = m.user;
        connected_ = true;
        log::Info("store: signed in to the hub %s as user %llu", config_.hub.c_str(), (unsigned long long)m.user);
      } else {
        Warn("the hub refused this user (signed in elsewhere, or the id belongs to another key)");
        // The link stays up after a refusal; RunCallbacks drops it after kRefusedRetrySeconds to
        // try again.
        refused_ = true;
        refusedAt_ = std::chrono::steady_clock::now();
      }
      return true;
    }
    case wire::Type::kFileWritten: {
      wire::FileWritten m;
      if (!wire::Decode(p, n, &m)) return false;
      auto it = writes_.find(m.call);
      if (it == writes_.end()) return true;
      if (m.result == kResultOk) {
        // The latest answer for a name decides: a successful write wipes out an earlier failure,
        // and the file can be shared again.
        failedWrites_.erase(it->second);
      } else {
        failedWrites_.insert(it->second);
      }
      writes_.erase(it);
      // Holds only for FileWriteAsync. FileWrite has an entry in writes_ but no pending call, so
      // its outcome shows only in failedWrites_.
      if (TakeCall(m.call, RemoteStorageFileWriteAsyncComplete::kId)) {
        Deliver(m.call, RemoteStorageFileWriteAsyncComplete{m.result == kResultOk ? int32_t(kResultOk) : int32_t(kResultFail)}, false);
      }
      return true;
    }
    case wire::Type::kLobbyCreated: {
      wire::LobbyCreated m;
      if (!wire::Decode(p, n, &m)) return false;
      bool ok = m.result == kResultOk && m.lobby.id != 0;
      if (!TakeCall(m.call, LobbyCreated::kId)) {
        if (ok) Send(wire::LeaveLobby{m.lobby.id});  // nobody waits for it any more
        return true;
      }
      // The view is stored before the handlers run, so they can read members and data at once.
      if (ok) EnterLobby(m.lobby);
      Deliver(m.call, LobbyCreated{int32_t(m.result), ok ? m.lobby.id : 0}, false);
      Fire(LobbyEnter{ok ? m.lobby.id : 0, 0, false, ok ? uint32_t(kEnterSuccess) : uint32_t(kEnterError)});
      return true;
    }
    case wire::Type::kLobbyEntered: {
      wire::LobbyEntered m;
      if (!wire::Decode(p, n, &m)) return false;
      bool ok = m.response == kEnterSuccess && m.lobby.id != 0;
      auto it = pending_.find(m.call);
      if (it == pending_.end() || it->second.id != LobbyEnter::kId) {
        if (ok) Send(wire::LeaveLobby{m.lobby.id});
        return true;
      }
      LobbyId asked = it->second.lobby;
      pending_.erase(it);
      if (ok) EnterLobby(m.lobby);
      // A failure names the lobby that was asked for. A success code that comes with lobby id 0 is
      // turned into kEnterError, so a handler cannot mistake it for an entry.
      LobbyEnter e{ok ? m.lobby.id : asked, 0, false, ok ? m.response : (m.response == kEnterSuccess ? uint32_t(kEnterError) : m.response)};
      Deliver(m.call, e, false);
      Fire(e);
      return true;
    }
    case wire::Type::kLobbyList: {
      wire::LobbyList m;
      if (!wire::Decode(p, n, &m)) return false;
      if (!TakeCall(m.call, LobbyMatchList::kId)) return true;
      // The previous list stays readable until a new answer arrives and then gives way as a whole.
      listed_.clear();
      listedData_.clear();
      listedLimit_.clear();
      for (const wire::ListedLobby& l : m.lobbies) {
        // Id 0 and repeated ids are left out, so the count delivered below matches the indexes
        // GetLobbyByIndex accepts.
        if (l.id == 0 || listedLimit_.count(l.id)) continue;
        listed_.push_back(l.id);
        auto& d = listedData_[l.id];
        for (const wire::KeyValue& kv : l.data) d[kv.key] = kv.value;
        listedLimit_[l.id] = l.limit;
      }
      Deliver(m.call, LobbyMatchList{uint32_t(listed_.size())}, false);
      return true;
    }
    case wire::Type::kLobbyDataChanged: {
      wire::LobbyDataChanged m;
      if (!wire::Decode(p, n, &m)) return false;
      auto it = lobbies_.find(m.lobby);
      if (it == lobbies_.end()) return true;
      LobbyView& v = *it->second;
      // A member field equal to the lobby's own id marks lobby data; otherwise the key belongs to
      // that member. Data for someone outside the member list is ignored.
      if (m.member == m.lobby) {
        v.data[m.key] = m.value;
      } else if (std::find(v.members.begin(), v.members.end(), m.member) != v.members.end()) {
        v.memberData[m.member][m.key] = m.value;
      } else {
        return true;
      }
      Fire(LobbyDataUpdate{m.lobby, m.member, 1});
      return true;
    }
    case wire::Type::kLobbyMemberChanged: {
      wire::LobbyMemberChanged m;
      if (!wire::Decode(p, n, &m)) return false;
      auto it = lobbies_.find(m.lobby);
      if (it == lobbies_.end()) return true;
      LobbyView& v = *it->second;
      auto pos = std::find(v.members.begin(), v.members.end(), m.changed);
      // The entered bit adds the member unless already listed; a change without it removes the
      // member together with their data.
      if (m.bits & kMemberEntered) {
        if (pos == v.members.end()) v.members.push_back(m.changed);
      } else if (pos != v.members.end()) {
        v.members.erase(pos);
        v.memberData.erase(m.changed);
      }
      // The owner comes with each membership change, which is how the local copy learns of a new
      // one.
      v.owner = m.owner;
      Fire(LobbyChatUpdate{m.lobby, m.changed, m.making, m.bits});
      // Erased only after the event, so a handler can still read the lobby this player was kicked
      // from.
      if (m.changed == config_.user && (m.bits & kMemberKicked)) lobbies_.erase(m.lobby);
      return true;
    }
    case wire::Type::kLobbyChat: {
      wire::LobbyChat m;
      if (!wire::Decode(p, n, &m)) return false;
      auto it = lobbies_.find(m.lobby);
      if (it == lobbies_.end()) return true;
      LobbyView& v = *it->second;
      v.chat.emplace_back(m.sender, std::move(m.bytes));
      // Moving chatBase along with the drop keeps ids already handed out correct: after 257
      // messages chatBase is 1 and the newest message has id 256.
      if (v.chat.size() > kMaxChatKept) {
        v.chat.pop_front();
        ++v.chatBase;
      }
      Fire(LobbyChatMsg{m.lobby, m.sender, 1, v.chatBase + uint32_t(v.chat.size() - 1)});
      return true;
    }
    case wire::Type::kInvited: {
      wire::Invited m;
      if (!wire::Decode(p, n, &m)) return false;
      // A new name arriving at a full table clears the whole table. Names of earlier inviters then
      // read as empty in GetFriendPersonaName.
      if (inviters_.size() >= kMaxInvitersKept && !inviters_.count(m.from)) inviters_.clear();
      inviters_[m.from] = m.persona.substr(0, kMaxPersonaBytes);
      Fire(GameLobbyJoinRequested{m.lobby, m.from});
      return true;
    }
    case wire::Type::kP2P: {
      wire::P2P m;
      if (!wire::Decode(p, n, &m)) return false;
      bool accepted = accepted_.count(m.from) != 0;
      // The limit on held packets applies only to senders without an accepted session; accepted
      // ones are bound by the byte limit alone.
      if (m.bytes.empty() || packetBytes_ + m.bytes.size() > kMaxQueuedPacketBytes ||
          (!accepted && heldPackets_ >= kMaxHeldPackets)) {
        Warn("incoming packet dropped: the receive queue is full");
        return true;
      }
      packetBytes_ += m.bytes.size();
      if (!accepted) ++heldPackets_;
      packets_.push_back(Packet{m.from, std::move(m.bytes)});
      // insert reports whether the sender is new, so a burst of packets raises a single request.
      // The packet is queued and counted first, so a handler that accepts on the spot finds it and
      // gets the held count right.
      if (!accepted && requested_.insert(m.from).second) Fire(P2PSessionRequest{m.from});
      return true;
    }
    case wire::Type::kP2PFail: {
      wire::P2PFail m;
      if (!wire::Decode(p, n, &m)) return false;
      Fire(P2PSessionConnectFail{m.to, uint8_t(m.error)});
      return true;
    }
    case wire::Type::kBoardFound: {
      wire::BoardFound m;
      if (!wire::Decode(p, n, &m)) return false;
      if (TakeCall(m.call, LeaderboardFindResult::kId)) {
        Deliver(m.call, LeaderboardFindResult{m.found ? m.board : 0, m.found}, false);
      }
      return true;
    }
    case wire::Type::kScoreUploaded: {
      wire::ScoreUploaded m;
      if (!wire::Decode(p, n, &m)) return false;
      if (TakeCall(m.call, LeaderboardScoreUploaded::kId)) {
        Deliver(m.call, LeaderboardScoreUploaded{m.success, m.board, m.score, m.changed, m.newRank, m.previousRank}, false);
      }
      return true;
    }
    case wire::Type::kEntries: {
      wire::Entries m;
      if (!wire::Decode(p, n, &m)) return false;
      if (!TakeCall(m.call, LeaderboardScoresDownloaded::kId)) return true;
      if (!m.ok) {
        // No entries were stored, so the result carries handle 0 and is marked as failed.
        Deliver(m.call, LeaderboardScoresDownloaded{m.board, 0, 0}, true);
        return true;
      }
      EntriesHandle h = nextEntries_++;
      // entries and details are parallel: index i in both belongs to the same row, which
      // GetDownloadedLeaderboardEntry relies on.
      EntrySet& set = entrySets_[h];
      set.board = m.board;
      for (wire::Entry& e : m.entries) {
        // Cut before the row is built, so the detail count in the entry equals what is stored.
        if (e.details.size() > wire::kMaxDetails) e.details.resize(wire::kMaxDetails);
        set.entries.push_back(LeaderboardEntry{e.user, e.rank, e.score, int32_t(e.details.size()), e.ugc});
        set.details.push_back(std::move(e.details));
      }
      Deliver(m.call, LeaderboardScoresDownloaded{m.board, h, int32_t(set.entries.size())}, false);
      return true;
    }
    case wire::Type::kUgcAttached: {
      wire::UgcAttached m;
      if (!wire::Decode(p, n, &m)) return false;
      if (TakeCall(m.call, LeaderboardUGCSet::kId)) Deliver(m.call, LeaderboardUGCSet{int32_t(m.result), m.board}, false);
      return true;
    }
    case wire::Type::kPlayerCount: {
      wire::PlayerCount m;
      if (!wire::Decode(p, n, &m)) return false;
      if (TakeCall(m.call, NumberOfCurrentPlayers::kId)) Deliver(m.call, NumberOfCurrentPlayers{m.success, m.players}, false);
      return true;
    }
    case wire::Type::kFileShared: {
      wire::FileShared m;
      if (!wire::Decode(p, n, &m)) return false;
      if (TakeCall(m.call, RemoteStorageFileShareResult::kId)) {
        // The hub answers in order, so a refused write of this file has been heard of by now.
        bool ok = m.result == kResultOk && !failedWrites_.count(m.name);
        // When the hub accepts the share but the last known write of that file failed, the result
        // becomes kResultFail without a file handle. Any other refusal by the hub is passed on as
        // it is.
        RemoteStorageFileShareResult r{ok ? int32_t(kResultOk) : (m.result == kResultOk ? int32_t(kResultFail) : int32_t(m.result)),
                                       ok ? m.ugc : kUgcNone, {}};
        CopyText(r.name, m.name);
        Deliver(m.call, r, false);
      }
      return true;
    }
    case wire::Type::kUgcData: {
      wire::UgcData m;
      if (!wire::Decode(p, n, &m)) return false;
      if (!TakeCall(m.call, RemoteStorageDownloadUGCResult::kId)) return true;
      bool ok = m.result == kResultOk && m.bytes.size() <= wire::kMaxFile;
      RemoteStorageDownloadUGCResult r{ok ? int32_t(kResultOk) : (m.result == kResultOk ? int32_t(kResultFail) : int32_t(m.result)),
                                       m.ugc, kAppId, ok ? int32_t(m.bytes.size()) : 0, {}, m.owner};
      CopyText(r.name, m.name);
      if (ok) {
        size_t kept = 0;
        for (const auto& [h, b] : ugc_) kept += b.size();
        // Once the total would pass 64 MiB, all the earlier downloads go, not just the oldest, and
        // UGCRead answers 0 for them.
        if (kept + m.bytes.size() > kMaxUgcKept) ugc_.clear();  // unread downloads give way
        // Stored before the result is delivered, so the handler can call UGCRead right away.
        ugc_[m.ugc] = std::move(m.bytes);
      }
      Deliver(m.call, r, false);
      return true;
    }
    case wire::Type::kStatsStored: {
      wire::StatsStored m;
      if (!wire::Decode(p, n, &m)) return false;
      if (!TakeCall(m.call, UserStatsStored::kId)) return true;
      // The overall result comes first, followed by one event for each achievement the hub lists
      // as new.
      Fire(UserStatsStored{kAppId, int32_t(m.result)});
      for (const std::string& name : m.newAchievements) {
        UserAchievementStored a{kAppId, false, {}, 0, 0};
        CopyText(a.name, name);
        Fire(a);
      }
      return true;
    }
    default:
      // An unknown type counts as malformed and costs the connection, so a new hub message needs
      // its case here before the hub starts sending it.
      return false;
  }
}

// --- user, friends, overlays ---

void Client::SetRichPresence(const std::string& key, const std::string& value) {
  // A key or value out of bounds is ignored silently. Presence is only kept in this map and not
  // sent anywhere from here.
  if (key.empty() || key.size() > 64 || value.size() > 256) return;
  presence_[key] = value;
}

std::string Client::GetRichPresence(const std::string& key) const {
  auto it = presence_.find(key);
  return it == presence_.end() ? "" : it->second;
}

// Knows only this player's own name and the names that came with invitations; anyone else gives an
// empty string.
std::string Client::GetFriendPersonaName(UserId user) const {
  if (user == config_.user) return config_.persona;
  auto it = inviters_.find(user);
  return it != inviters_.end() ? it->second : std::string();
}

void Client::ActivateGameOverlay(const std::string& dialog) {
  log::Info("store: overlay \"%s\" requested (there is no overlay)", dialog.c_str());
  // Stands in for an overlay that opens in one RunCallbacks and closes in the following one. The
  // inner push happens while the outer function runs, after the queue was swapped out, and so
  // lands in the later run.
  local_.push_back([this] {
    Fire(GameOverlayActivated{1});
    local_.push_back([this] { Fire(GameOverlayActivated{0}); });
  });
}

void Client::ActivateGameOverlayToUser(const std::string& dialog, UserId user) {
  ActivateGameOverlay(dialog + " " + std::to_string(user));
}

void Client::ActivateGameOverlayInviteDialog(LobbyId lobby) {
  // inviteDialog_ holds the lobby of the open dialog, or 0 for none. Without a picks file, with a
  // dialog already open, or for a lobby this client is not in, the overlay that closes by itself
  // is used.
  if (config_.invitePicks.empty() || inviteDialog_ != 0 || !lobbies_.count(lobby)) {
    ActivateGameOverlay("invite to lobby " + std::to_string(lobby));
    return;
  }
  log::Info("store: invite dialog for lobby %llu open, waiting for picks in %s", (unsigned long long)lobby,
            config_.invitePicks.c_str());
  inviteDialog_ = lobby;
  local_.push_back([this] { Fire(GameOverlayActivated{1}); });
}

// Reads the picks file again on each run until it yields a usable id, then sends the invitations
// and closes the dialog. If the lobby has been left meanwhile, the dialog closes without inviting
// anyone.
void Client::PollInviteDialog() {
  if (inviteDialog_ == 0) return;
  const LobbyId lobby = inviteDialog_;
  std::vector<UserId> picks;
  if (lobbies_.count(lobby)) {
    std::ifstream in(config_.invitePicks);
    std::string word;
    // A few dozen picks at most; anything that is not a user id is passed over.
    while (picks.size() < 64 && in >> word) {
      // The largest 64-bit number has 20 digits. A 20-digit word above it is clamped by strtoull
      // to all ones, whose type field of 15 IsValidUserId refuses.
      if (word.size() > 20 || word.find_first_not_of("0123456789") != std::string::npos) continue;
      const UserId user = std::strtoull(word.c_str(), nullptr, 10);
      if (IsValidUserId(user) && user != config_.user) picks.push_back(user);
    }
    // Still waiting: the dialog stays open and the file is tried again next time.
    if (picks.empty()) return;
    const int members = GetNumLobbyMembers(lobby);
    for (UserId user : picks) {
      bool member = false;
      for (int i = 0; i < members; ++i) member = member || GetLobbyMemberByIndex(lobby, i) == user;
      if (member) continue;
      log::Info("store: invite dialog invites user %llu to lobby %llu", (unsigned long long)user,
                (unsigned long long)lobby);
      InviteUserToLobby(lobby, user);
    }
  }
  // Cleared before the event, so a handler may open another dialog at once.
  inviteDialog_ = 0;
  Fire(GameOverlayActivated{0});
}

// --- matchmaking ---

CallHandle Client::CreateLobby(LobbyType type, int maxMembers) {
  // The calls below follow the same order: check the arguments, note the handle, then send. A
  // return of 0 means that nothing was sent and no result will follow.
  if (!Online() || type < kLobbyPrivate || type > kLobbyInvisible || maxMembers < 1 ||
      maxMembers > int(wire::kMaxLobbyMembers)) {
    return 0;
  }
  CallHandle h = NewCall(LobbyCreated::kId);
  Send(wire::CreateLobby{h, uint8_t(type), uint32_t(maxMembers)});
  return h;
}

CallHandle Client::JoinLobby(LobbyId lobby) {
  if (!Online() || lobby == 0) return 0;
  CallHandle h = NewCall(LobbyEnter::kId, lobby);
  Send(wire::JoinLobby{h, lobby});
  return h;
}

CallHandle Client::JoinLobbyByNumber(uint32_t number, const std::string& key, const std::string& value) {
  if (!Online() || number == 0 || key.empty() || key.size() > wire::kMaxKey || value.size() > wire::kMaxValue) return 0;
  // The lobby's id is not known at this point, so a failed join reports lobby 0.
  CallHandle h = NewCall(LobbyEnter::kId, 0);
  Send(wire::JoinLobbyByNumber{h, number, {wire::StringFilter{key, value, kCompareEqual}}});
  return h;
}

bool Client::KickLobbyMember(LobbyId lobby, UserId member) {
  auto it = lobbies_.find(lobby);
  if (!Online() || it == lobbies_.end() || member == config_.user) return false;
  // The member list is left alone here; it changes when the hub reports the removal.
  Send(wire::KickMember{lobby, member});
  return true;
}

void Client::LeaveLobby(LobbyId lobby) {
  // The local copy goes at once and without an event, so later frames about this lobby find
  // nothing to change.
  if (lobbies_.erase(lobby) && Online()) Send(wire::LeaveLobby{lobby});
}

void Client::AddRequestLobbyListStringFilter(const std::string& key, const std::string& value, LobbyComparison cmp) {
  // Filters pile up until RequestLobbyList takes them all.
  stringFilters_.push_back({key, {value, int(cmp)}});
}

void Client::AddRequestLobbyListNearValueFilter(const std::string& key, int value) {
  nearFilters_.push_back({key, value});
}

void Client::AddRequestLobbyListDistanceFilter(LobbyDistance distance) { distance_ = distance; }

void Client::AddRequestLobbyListResultCountFilter(int maxResults) { maxResults_ = maxResults; }

CallHandle Client::RequestLobbyList() {
  wire::RequestLobbyList m;
  for (const auto& [k, v] : stringFilters_) m.strings.push_back({k, v.first, v.second});
  for (const auto& [k, v] : nearFilters_) m.near.push_back({k, v});
  m.distance = distance_;
  // A wish for 0 or fewer results still asks for 1.
  m.maxResults = std::clamp(maxResults_, 1, int(wire::kMaxListResults));
  // The filters are used up even when the request is refused below, so a caller that tries again
  // has to add them again.
  stringFilters_.clear();
  nearFilters_.clear();
  distance_ = kDistanceDefault;
  maxResults_ = wire::kMaxListResults;
  bool fits = m.strings.size() <= 16 && m.near.size() <= 16;
  for (const auto& f : m.strings) fits = fits && f.key.size() <= wire::kMaxKey && f.value.size() <= wire::kMaxValue;
  for (const auto& f : m.near) fits = fits && f.key.size() <= wire::kMaxKey;
  if (!Online() || !fits) return 0;
  m.call = NewCall(LobbyMatchList::kId);
  Send(m);
  return m.call;
}

LobbyId Client::GetLobbyByIndex(int index) const {
  return index >= 0 && size_t(index) < listed_.size() ? listed_[index] : 0;
}

std::string Client::GetLobbyData(LobbyId lobby, const std::string& key) const {
  const std::map<std::string, std::string>* data = nullptr;
  // A joined lobby's live copy wins over the last list. The two are not mixed: a key missing from
  // the joined copy reads as empty, even if the list has it.
  if (auto it = lobbies_.find(lobby); it != lobbies_.end()) {
    data = &it->second->data;
  } else if (auto lt = listedData_.find(lobby); lt != listedData_.end()) {
    data = &lt->second;
  }
  if (data == nullptr) return "";
  auto kv = data->find(key);
  return kv == data->end() ? "" : kv->second;
}

bool Client::SetLobbyData(LobbyId lobby, const std::string& key, const std::string& value) {
  auto it = lobbies_.find(lobby);
  // Only the owner may write lobby data, judged by the local copy of the owner.
  if (!Online() || it == lobbies_.end() || it->second->owner != config_.user || key.empty() ||
      key.size() > wire::kMaxKey || value.size() > wire::kMaxValue) {
    return false;
  }
  auto& data = it->second->data;
  // The limit stops new keys only; an existing key can still be changed when the map is full.
  if (!data.count(key) && data.size() >= wire::kMaxDataKeys) return false;
  // Applied before the hub has heard of it, so GetLobbyData returns the new value at once.
  data[key] = value;
  Send(wire::SetLobbyData{lobby, key, value});
  return true;
}

std::string Client::GetLobbyMemberData(LobbyId lobby, UserId member, const std::string& key) const {
  auto it = lobbies_.find(lobby);
  if (it == lobbies_.end()) return "";
  auto mt = it->second->memberData.find(member);
  if (mt == it->second->memberData.end()) return "";
  auto kv = mt->second.find(key);
  return kv == mt->second.end() ? "" : kv->second;
}

void Client::SetLobbyMemberData(LobbyId lobby, const std::string& key, const std::string& value) {
  auto it = lobbies_.find(lobby);
  if (!Online() || it == lobbies_.end() || key.empty() || key.size() > wire::kMaxKey ||
      value.size() > wire::kMaxValue) {
    return;
  }
  // Writes go to this player's own entry, whoever owns the lobby. The key limit works as in
  // SetLobbyData, but a refusal is silent.
  auto& data = it->second->memberData[config_.user];
  if (!data.count(key) && data.size() >= wire::kMaxDataKeys) return;
  data[key] = value;
  Send(wire::SetMemberData{lobby, key, value});
}

int Client::GetNumLobbyMembers(LobbyId lobby) const {
  auto it = lobbies_.find(lobby);
  return it == lobbies_.end() ? 0 : int(it->second->members.size());
}

UserId Client::GetLobbyMemberByIndex(LobbyId lobby, int index) const {
  auto it = lobbies_.find(lobby);
  if (it == lobbies_.end() || index < 0 || size_t(index) >= it->second->members.size()) return 0;
  return it->second->members[index];
}

UserId Client::GetLobbyOwner(LobbyId lobby) const {
  auto it = lobbies_.find(lobby);
  return it == lobbies_.end() ? 0 : it->second->owner;
}

int Client::GetLobbyMemberLimit(LobbyId lobby) const {
  // A lobby from the last list answers too, so the limit is known before joining.
  if (auto it = lobbies_.find(lobby); it != lobbies_.end()) return int(it->second->limit);
  if (auto lt = listedLimit_.find(lobby); lt != listedLimit_.end()) return int(lt->second);
  return 0;
}

bool Client::SetLobbyJoinable(LobbyId lobby, bool joinable) {
  auto it = lobbies_.find(lobby);
  if (!Online() || it == lobbies_.end() || it->second->owner != config_.user) return false;
  it->second->joinable = joinable;
  Send(wire::SetLobbyJoinable{lobby, uint8_t(joinable ? 1 : 0)});
  return true;
}

bool Client::SendLobbyChatMsg(LobbyId lobby, const void* data, int size) {
  // The message is not added to the local chat here; entries come only from the hub's chat frames.
  if (!Online() || !lobbies_.count(lobby) || data == nullptr || size < 1 || size > int(wire::kMaxChat)) return false;
  const auto* b = static_cast<const uint8_t*>(data);
  Send(wire::SendChat{lobby, std::vector<uint8_t>(b, b + size)});
  return true;
}

int Client::GetLobbyChatEntry(LobbyId lobby, uint32_t chatId, UserId* sender, void* buffer, int capacity,
                              uint8_t* type) const {
  auto it = lobbies_.find(lobby);
  if (it == lobbies_.end()) return 0;
  const LobbyView& v = *it->second;
  // The first test keeps the unsigned subtraction from wrapping. With chatBase 10 and 5 messages,
  // ids 10 to 14 are found, while 9 and 15 give 0.
  if (chatId < v.chatBase || chatId - v.chatBase >= v.chat.size()) return 0;
  const auto& [from, bytes] = v.chat[chatId - v.chatBase];
  if (sender) *sender = from;
  if (type) *type = 1;
  // A short buffer receives the start of the message, and the return value counts the copied bytes
  // only. sender and type are filled even without a buffer.
  int n = buffer == nullptr || capacity <= 0 ? 0 : std::min(capacity, int(bytes.size()));
  if (n > 0) std::memcpy(buffer, bytes.data(), size_t(n));
  return n;
}

bool Client::InviteUserToLobby(LobbyId lobby, UserId user) {
  if (!Online() || !lobbies_.count(lobby) || !IsValidUserId(user)) return false;
  Send(wire::InviteUser{lobby, user});
  return true;
}

// --- networking ---

bool Client::SendP2PPacket(UserId remote, const void* data, uint32_t size, P2PSend type) {
  uint32_t cap = type == kSendReliable ? wire::kMaxReliable : wire::kMaxUnreliable;
  if (!Online() || remote == 0 || data == nullptr || size == 0 || size > cap ||
      (type != kSendReliable && type != kSendUnreliable)) {
    return false;
  }
  // Sending to a user accepts packets from them as well, so their replies raise no session
  // request.
  AcceptP2PSessionWithUser(remote);
  const auto* b = static_cast<const uint8_t*>(data);
  Send(wire::SendP2P{remote, uint8_t(type == kSendReliable), std::vector<uint8_t>(b, b + size)});
  return true;
}

// Looks past packets from senders not yet accepted, which stay queued, and reports the one that
// ReadP2PPacket would take next.
bool Client::IsP2PPacketAvailable(uint32_t* size) const {
  for (const Packet& p : packets_) {
    if (accepted_.count(p.from)) {
      if (size) *size = uint32_t(p.bytes.size());
      return true;
    }
  }
  if (size) *size = 0;
  return false;
}

bool Client::ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, UserId* remote) {
  for (auto it = packets_.begin(); it != packets_.end(); ++it) {
    if (!accepted_.count(it->from)) continue;
    Packet p = std::move(*it);
    packets_.erase(it);
    packetBytes_ -= p.bytes.size();
    // Size and sender are filled before the fit is tested, so they describe the packet even when
    // it is dropped. Asking IsP2PPacketAvailable for the size first avoids that loss.
    if (size) *size = uint32_t(p.bytes.size());
    if (remote) *remote = p.from;
    if (buffer == nullptr || p.bytes.size() > capacity) return false;  // dropped: it cannot fit
    std::memcpy(buffer, p.bytes.data(), p.bytes.size());
    return true;
  }
  return false;
}

bool Client::AcceptP2PSessionWithUser(UserId remote) {
  if (remote == 0) return false;
  if (accepted_.insert(remote).second) {
    requested_.erase(remote);
    // This sender's waiting packets no longer count as held: with 5 held and 3 of them from
    // remote, 2 remain and others have more room. Accepting a second time skips this, so nothing
    // is subtracted twice.
    for (const Packet& p : packets_) {
      if (p.from == remote && heldPackets_ > 0) --heldPackets_;
    }
  }
  return true;
}

// --- user stats ---

CallHandle Client::FindOrCreateLeaderboard(const std::string& name, LeaderboardSort sort, LeaderboardDisplay display) {
  if (!Online() || name.empty() || name.size() > wire::kMaxBoardName ||
      (sort != kSortAscending && sort != kSortDescending) || display < 1 || display > 3) {
    return 0;
  }
  CallHandle h = NewCall(LeaderboardFindResult::kId);
  Send(wire::FindBoard{h, name, sort, display});
  return h;
}

CallHandle Client::UploadLeaderboardScore(LeaderboardHandle board, LeaderboardUpload method, int32_t score,
                                          const int32_t* details, int count) {
  if (!Online() || board == 0 || count < 0 || count > int(wire::kMaxDetails) || (count > 0 && details == nullptr) ||
      (method != kUploadKeepBest && method != kUploadForceUpdate)) {
    return 0;
  }
  CallHandle h = NewCall(LeaderboardScoreUploaded::kId);
  // With count 0 details may be null, and the range is then empty.
  Send(wire::UploadScore{h, board, method, score, std::vector<int32_t>(details, details + count)});
  return h;
}

CallHandle Client::DownloadLeaderboardEntries(LeaderboardHandle board, LeaderboardRequest kind, int first, int last) {
  // Only a friends request may have first above last.
  if (!Online() || board == 0 || kind < kRequestGlobal || kind > kRequestFriends ||
      (kind != kRequestFriends && first > last)) {
    return 0;
  }
  CallHandle h = NewCall(LeaderboardScoresDownloaded::kId);
  Send(wire::DownloadEntries{h, board, kind, first, last});
  return h;
}

CallHandle Client::DownloadLeaderboardEntriesForUsers(LeaderboardHandle board, const UserId* users, int count) {
  if (!Online() || board == 0 || users == nullptr || count < 1 || count > int(wire::kMaxForUsers)) return 0;
  CallHandle h = NewCall(LeaderboardScoresDownloaded::kId);
  Send(wire::DownloadForUsers{h, board, std::vector<uint64_t>(users, users + count)});
  return h;
}

bool Client::GetDownloadedLeaderboardEntry(EntriesHandle entries, int index, LeaderboardEntry* entry,
                                           int32_t* details, int maxDetails) const {
  // Fails for handles from before the current or latest RunCallbacks, which clears the sets as it
  // starts.
  auto it = entrySets_.find(entries);
  if (it == entrySets_.end() || index < 0 || size_t(index) >= it->second.entries.size()) return false;
  if (entry) *entry = it->second.entries[index];
  const std::vector<int32_t>& d = it->second.details[index];
  if (details && maxDetails > 0) {
    // Copies the smaller of the two counts; the rest of the caller's array keeps its old contents.
    std::copy_n(d.begin(), std::min(size_t(maxDetails), d.size()), details);
  }
  return true;
}

CallHandle Client::AttachLeaderboardUGC(LeaderboardHandle board, UgcHandle ugc) {
  if (!Online() || board == 0) return 0;
  CallHandle h = NewCall(LeaderboardUGCSet::kId);
  Send(wire::AttachUgc{h, board, ugc});
  return h;
}

CallHandle Client::GetNumberOfCurrentPlayers() {
  if (!Online()) return 0;
  CallHandle h = NewCall(NumberOfCurrentPlayers::kId);
  Send(wire::CountPlayers{h});
  return h;
}

// Achievements and stats change in stats_ alone here; the hub hears of them only through
// StoreStats.
bool Client::SetAchievement(const std::string& name) { return stats_.SetAchievement(name); }
bool Client::SetStat(const std::string& name, int32_t value) { return stats_.SetStat(name, value); }
int32_t Client::GetStat(const std::string& name) const { return stats_.GetStat(name); }
bool Client::IsAchieved(const std::string& name) const { return stats_.IsAchieved(name); }

// Writes the file first if there is one, online or not. Online, the full set is sent and the hub's
// answer raises the events; offline, the same events are queued for the next RunCallbacks.
bool Client::StoreStats() {
  bool written = config_.statsPath.empty() || stats_.Store();
  if (Online()) {
    wire::StoreStats m;
    for (const auto& [name, value] : stats_.stats()) m.stats.push_back({name, value});
    m.achievements.assign(stats_.achievements().begin(), stats_.achievements().end());
    m.call = NewCall(UserStatsStored::kId);
    Send(m);
    // Counted as stored as soon as they are sent, so a later offline store does not announce them
    // again.
    storedAchievements_ = stats_.achievements();
    return true;
  }
  std::vector<std::string> fresh;
  for (const std::string& a : stats_.achievements()) {
    if (!storedAchievements_.count(a)) fresh.push_back(a);
  }
  // After a failed write the old baseline stays, so the same achievements are announced by the
  // next store that works.
  if (written) storedAchievements_ = stats_.achievements();
  // The outcome and the names are captured by value, because the function runs after this call has
  // returned.
  local_.push_back([this, written, fresh] {
    Fire(UserStatsStored{kAppId, written ? int32_t(kResultOk) : int32_t(kResultFail)});
    if (!written) return;
    for (const std::string& name : fresh) {
      UserAchievementStored a{kAppId, false, {}, 0, 0};
      CopyText(a.name, name);
      Fire(a);
    }
  });
  return written;
}

// --- remote storage ---

bool Client::SendFile(CallHandle h, const std::string& name, const void* data, int32_t size) {
  const auto* b = static_cast<const uint8_t*>(data);
  // Noted before sending, so the hub's answer can be traced to a name. Entries still here when the
  // link goes down become failed writes.
  writes_[h] = name;
  return Send(wire::FileWrite{h, name, std::vector<uint8_t>(b, b + size)});
}

namespace client_files {
bool WriteArgsOk(bool cloud, const std::string& name, const void* data, int32_t size) {
  // An empty file is allowed and may come with null data.
  return cloud && ValidFileName(name) && size >= 0 && uint32_t(size) <= wire::kMaxFile && (size == 0 || data != nullptr);
}
}  // namespace client_files

bool Client::FileWrite(const std::string& name, const void* data, int32_t size) {
  // True says only that the data was handed over. If the hub refuses the write, it shows when
  // FileShare fails for the same name.
  if (!Online() || !client_files::WriteArgsOk(cloudEnabled_, name, data, size)) return false;
  // A handle of its own (nobody binds it) so the hub's answer finds the write.
  return SendFile(nextCall_++, name, data, size);
}

CallHandle Client::FileWriteAsync(const std::string& name, const void* data, int32_t size) {
  if (!Online() || !client_files::WriteArgsOk(cloudEnabled_, name, data, size)) return 0;
  CallHandle h = NewCall(RemoteStorageFileWriteAsyncComplete::kId);
  SendFile(h, name, data, size);
  return h;
}

CallHandle Client::FileShare(const std::string& name) {
  if (!Online() || !ValidFileName(name)) return 0;
  CallHandle h = NewCall(RemoteStorageFileShareResult::kId);
  Send(wire::FileShare{h, name});
  return h;
}

bool Client::FileDelete(const std::string& name) {
  if (!Online() || !ValidFileName(name)) return false;
  // No handle is made, so the caller hears nothing about the outcome.
  Send(wire::FileDelete{name});
  return true;
}

CallHandle Client::UGCDownload(UgcHandle ugc, int /*priority*/) {
  if (!Online() || ugc == 0 || ugc == kUgcNone) return 0;
  CallHandle h = NewCall(RemoteStorageDownloadUGCResult::kId);
  Send(wire::UgcDownload{h, ugc});
  return h;
}

int32_t Client::UGCRead(UgcHandle ugc, void* buffer, int32_t size, uint32_t offset, int action) {
  auto it = ugc_.find(ugc);
  if (it == ugc_.end() || buffer == nullptr || size <= 0) return 0;
  const std::vector<uint8_t>& b = it->second;
  // Reads what is left from offset on: of 100 bytes, offset 90 with size 50 gives 10, and an
  // offset of 100 or more gives 0.
  int32_t n = offset >= b.size() ? 0 : int32_t(std::min<size_t>(size_t(size), b.size() - offset));
  if (n > 0) std::memcpy(buffer, b.data() + offset, size_t(n));
  // Action 2 discards the download after this read, even if only part of it was read; otherwise it
  // stays for further reads. The erase also ends the life of b, so the copy has to come first.
  if (action == 2) ugc_.erase(it);
  return n;
}

}  // namespace gumo::store
