// The store hub's wire protocol, shared by the hub service, its client and the in-process hub.
//
// A connection carries frames in both directions:
//   u32 length (little-endian, of what follows; 1..kMaxFrameBody), u8 message type, fields.
// Fields are little-endian: integers at their size; a text is u16 length + bytes; a blob is
// u32 length + bytes; a list is u32 count + its items. Every message is listed once below with
// its fields, and one template (Fields) both writes and reads it, so the two sides cannot drift.
//
// Rules:
// - Everything read from a connection is outside input. The frame reader refuses a length of 0
//   or above kMaxFrameBody; a decoder refuses a message whose fields run past the frame, a count
//   that cannot fit in the bytes left, a text above kMaxText, trailing bytes and unknown types.
//   Whoever reads a refused frame drops that connection; nothing else is affected.
// - Semantic limits (key and value lengths, detail counts, file sizes) are checked by the hub
//   and the client where the values are used; the constants are here so both agree.
// - Ids are the store's u64 ids; "call" fields carry the client's call handle (never 0) so an
//   answer finds its request.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::store::wire {

constexpr uint32_t kProtocolVersion = 3;  // 3: Invited names the inviter
constexpr uint32_t kMaxFrameBody = (1u << 20) + 65536;  // a 1 MiB file or packet plus headers
constexpr uint32_t kMaxText = 8192;
constexpr uint32_t kMaxKey = 255;           // lobby and member data keys
constexpr uint32_t kMaxValue = 8192;        // lobby and member data values
constexpr uint32_t kMaxDataKeys = 64;       // keys per lobby, and per member
constexpr uint32_t kMaxChat = 4096;         // one lobby chat message
constexpr uint32_t kMaxReliable = 1u << 20;  // one reliable P2P packet
constexpr uint32_t kMaxUnreliable = 1200;   // one unreliable P2P packet
constexpr uint32_t kMaxDetails = 64;        // leaderboard detail integers per entry
constexpr uint32_t kMaxFile = 1u << 20;     // one cloud file
constexpr uint32_t kMaxBoardName = 128;
constexpr uint32_t kMaxEntries = 1000;      // entries in one download answer
constexpr uint32_t kMaxForUsers = 100;      // ids in one for-users download
constexpr uint32_t kMaxLobbyMembers = 250;
constexpr uint32_t kMaxListResults = 50;

enum class Type : uint8_t {
  // client -> hub
  kHello = 1, kCreateLobby, kJoinLobby, kLeaveLobby, kRequestLobbyList, kSetLobbyData,
  kSetMemberData, kSetLobbyJoinable, kSendChat, kInviteUser, kSendP2P, kFindBoard, kUploadScore,
  kDownloadEntries, kDownloadForUsers, kAttachUgc, kCountPlayers, kFileWrite, kFileShare,
  kFileDelete, kUgcDownload, kStoreStats, kProve, kPing, kJoinLobbyByNumber, kKickMember,
  // hub -> client
  kWelcome = 64, kLobbyCreated, kLobbyEntered, kLobbyList, kLobbyDataChanged, kLobbyMemberChanged,
  kLobbyChat, kInvited, kP2P, kP2PFail, kBoardFound, kScoreUploaded, kEntries, kUgcAttached,
  kPlayerCount, kFileShared, kUgcData, kStatsStored, kChallenge, kFileWritten,
};

struct KeyValue {
  std::string key, value;
  template <class F> void Fields(F& f) { f(key); f(value); }
};
struct MemberState {
  uint64_t id = 0;
  std::vector<KeyValue> data;
  template <class F> void Fields(F& f) { f(id); f(data); }
};
// A lobby as its members see it: members in join order.
struct LobbyState {
  uint64_t id = 0, owner = 0;
  uint32_t limit = 0;
  uint8_t type = 0, joinable = 0;
  std::vector<MemberState> members;
  std::vector<KeyValue> data;
  template <class F> void Fields(F& f) { f(id); f(owner); f(limit); f(type); f(joinable); f(members); f(data); }
};
// A lobby as a search lists it: a snapshot of its data.
struct ListedLobby {
  uint64_t id = 0;
  uint32_t limit = 0;
  std::vector<KeyValue> data;
  template <class F> void Fields(F& f) { f(id); f(limit); f(data); }
};
struct StringFilter {
  std::string key, value;
  int32_t comparison = 0;  // 0 equal, 3 not equal
  template <class F> void Fields(F& f) { f(key); f(value); f(comparison); }
};
struct NearFilter {
  std::string key;
  int32_t value = 0;
  template <class F> void Fields(F& f) { f(key); f(value); }
};
struct Entry {
  uint64_t user = 0;
  int32_t rank = 0, score = 0;
  std::vector<int32_t> details;
  uint64_t ugc = ~0ull;
  template <class F> void Fields(F& f) { f(user); f(rank); f(score); f(details); f(ugc); }
};
struct Stat {
  std::string name;
  int32_t value = 0;
  template <class F> void Fields(F& f) { f(name); f(value); }
};

#define GUMO_WIRE_MESSAGE(Name, ...)                      \
  static constexpr Type kType = Type::k##Name;            \
  template <class F> void Fields(F& f) { f.All(__VA_ARGS__); }

// client -> hub
// Sign-in: Hello (with the public key), the hub's Challenge, Prove (the signature of the
// challenge, see identity.h), then Welcome.
struct Hello { uint32_t version = kProtocolVersion; uint64_t user = 0; std::string persona, country;
  std::vector<uint8_t> key;
  GUMO_WIRE_MESSAGE(Hello, version, user, persona, country, key) };
struct Prove { std::vector<uint8_t> signature; GUMO_WIRE_MESSAGE(Prove, signature) };
// Keeps a quiet signed-in session alive (the hub drops sessions silent for longer than its idle
// limit); no answer.
struct Ping { GUMO_WIRE_MESSAGE(Ping) };
struct CreateLobby { uint64_t call = 0; uint8_t type = 0; uint32_t limit = 0;
  GUMO_WIRE_MESSAGE(CreateLobby, call, type, limit) };
struct JoinLobby { uint64_t call = 0, lobby = 0; GUMO_WIRE_MESSAGE(JoinLobby, call, lobby) };
// Joins the lobby whose number (the account part of its id) is given, only when its data matches
// every filter (equal / not equal, as in a search); answered by LobbyEntered.
struct JoinLobbyByNumber { uint64_t call = 0; uint32_t number = 0; std::vector<StringFilter> filters;
  GUMO_WIRE_MESSAGE(JoinLobbyByNumber, call, number, filters) };
// The owner removes a member; the member may come back only when invited again.
struct KickMember { uint64_t lobby = 0, user = 0; GUMO_WIRE_MESSAGE(KickMember, lobby, user) };
struct LeaveLobby { uint64_t lobby = 0; GUMO_WIRE_MESSAGE(LeaveLobby, lobby) };
struct RequestLobbyList { uint64_t call = 0; std::vector<StringFilter> strings; std::vector<NearFilter> near;
  int32_t distance = 1, maxResults = kMaxListResults;
  GUMO_WIRE_MESSAGE(RequestLobbyList, call, strings, near, distance, maxResults) };
struct SetLobbyData { uint64_t lobby = 0; std::string key, value; GUMO_WIRE_MESSAGE(SetLobbyData, lobby, key, value) };
struct SetMemberData { uint64_t lobby = 0; std::string key, value; GUMO_WIRE_MESSAGE(SetMemberData, lobby, key, value) };
struct SetLobbyJoinable { uint64_t lobby = 0; uint8_t joinable = 0; GUMO_WIRE_MESSAGE(SetLobbyJoinable, lobby, joinable) };
struct SendChat { uint64_t lobby = 0; std::vector<uint8_t> bytes; GUMO_WIRE_MESSAGE(SendChat, lobby, bytes) };
struct InviteUser { uint64_t lobby = 0, user = 0; GUMO_WIRE_MESSAGE(InviteUser, lobby, user) };
struct SendP2P { uint64_t to = 0; uint8_t reliable = 0; std::vector<uint8_t> bytes; GUMO_WIRE_MESSAGE(SendP2P, to, reliable, bytes) };
struct FindBoard { uint64_t call = 0; std::string name; int32_t sort = 0, display = 0;
  GUMO_WIRE_MESSAGE(FindBoard, call, name, sort, display) };
struct UploadScore { uint64_t call = 0, board = 0; int32_t method = 0, score = 0; std::vector<int32_t> details;
  GUMO_WIRE_MESSAGE(UploadScore, call, board, method, score, details) };
struct DownloadEntries { uint64_t call = 0, board = 0; int32_t kind = 0, first = 0, last = 0;
  GUMO_WIRE_MESSAGE(DownloadEntries, call, board, kind, first, last) };
struct DownloadForUsers { uint64_t call = 0, board = 0; std::vector<uint64_t> users;
  GUMO_WIRE_MESSAGE(DownloadForUsers, call, board, users) };
struct AttachUgc { uint64_t call = 0, board = 0, ugc = 0; GUMO_WIRE_MESSAGE(AttachUgc, call, board, ugc) };
struct CountPlayers { uint64_t call = 0; GUMO_WIRE_MESSAGE(CountPlayers, call) };
// Answered by FileWritten once the file is stored (call 0: no answer wanted).
struct FileWrite { uint64_t call = 0; std::string name; std::vector<uint8_t> bytes; GUMO_WIRE_MESSAGE(FileWrite, call, name, bytes) };
struct FileShare { uint64_t call = 0; std::string name; GUMO_WIRE_MESSAGE(FileShare, call, name) };
struct FileDelete { std::string name; GUMO_WIRE_MESSAGE(FileDelete, name) };
struct UgcDownload { uint64_t call = 0, ugc = 0; GUMO_WIRE_MESSAGE(UgcDownload, call, ugc) };
struct StoreStats { uint64_t call = 0; std::vector<Stat> stats; std::vector<std::string> achievements;
  GUMO_WIRE_MESSAGE(StoreStats, call, stats, achievements) };

// hub -> client
struct Challenge { std::vector<uint8_t> nonce; GUMO_WIRE_MESSAGE(Challenge, nonce) };
struct FileWritten { uint64_t call = 0; uint32_t result = 0; GUMO_WIRE_MESSAGE(FileWritten, call, result) };
struct Welcome { uint32_t result = 0; uint64_t user = 0; GUMO_WIRE_MESSAGE(Welcome, result, user) };
struct LobbyCreated { uint64_t call = 0; uint32_t result = 0; LobbyState lobby;
  GUMO_WIRE_MESSAGE(LobbyCreated, call, result, lobby) };
struct LobbyEntered { uint64_t call = 0; uint32_t response = 0; LobbyState lobby;
  GUMO_WIRE_MESSAGE(LobbyEntered, call, response, lobby) };
struct LobbyList { uint64_t call = 0; std::vector<ListedLobby> lobbies; GUMO_WIRE_MESSAGE(LobbyList, call, lobbies) };
struct LobbyDataChanged { uint64_t lobby = 0, member = 0; std::string key, value;
  GUMO_WIRE_MESSAGE(LobbyDataChanged, lobby, member, key, value) };
struct LobbyMemberChanged { uint64_t lobby = 0, changed = 0, making = 0; uint32_t bits = 0; uint64_t owner = 0;
  GUMO_WIRE_MESSAGE(LobbyMemberChanged, lobby, changed, making, bits, owner) };
struct LobbyChat { uint64_t lobby = 0, sender = 0; std::vector<uint8_t> bytes; GUMO_WIRE_MESSAGE(LobbyChat, lobby, sender, bytes) };
// An invitation to a lobby; persona is the inviter's name as it signed in (for the question the
// invitee is asked).
struct Invited { uint64_t lobby = 0, from = 0; std::string persona; GUMO_WIRE_MESSAGE(Invited, lobby, from, persona) };
struct P2P { uint64_t from = 0; uint8_t reliable = 0; std::vector<uint8_t> bytes; GUMO_WIRE_MESSAGE(P2P, from, reliable, bytes) };
struct P2PFail { uint64_t to = 0; uint32_t error = 0; GUMO_WIRE_MESSAGE(P2PFail, to, error) };
struct BoardFound { uint64_t call = 0, board = 0; uint8_t found = 0; GUMO_WIRE_MESSAGE(BoardFound, call, board, found) };
struct ScoreUploaded { uint64_t call = 0; uint8_t success = 0; uint64_t board = 0; int32_t score = 0; uint8_t changed = 0;
  int32_t newRank = 0, previousRank = 0;
  GUMO_WIRE_MESSAGE(ScoreUploaded, call, success, board, score, changed, newRank, previousRank) };
struct Entries { uint64_t call = 0, board = 0; uint8_t ok = 0; std::vector<Entry> entries;
  GUMO_WIRE_MESSAGE(Entries, call, board, ok, entries) };
struct UgcAttached { uint64_t call = 0; uint32_t result = 0; uint64_t board = 0; GUMO_WIRE_MESSAGE(UgcAttached, call, result, board) };
struct PlayerCount { uint64_t call = 0; uint8_t success = 0; int32_t players = 0; GUMO_WIRE_MESSAGE(PlayerCount, call, success, players) };
struct FileShared { uint64_t call = 0; uint32_t result = 0; uint64_t ugc = 0; std::string name;
  GUMO_WIRE_MESSAGE(FileShared, call, result, ugc, name) };
struct UgcData { uint64_t call = 0; uint32_t result = 0; uint64_t ugc = 0, owner = 0; std::string name; std::vector<uint8_t> bytes;
  GUMO_WIRE_MESSAGE(UgcData, call, result, ugc, owner, name, bytes) };
struct StatsStored { uint64_t call = 0; uint32_t result = 0; std::vector<std::string> newAchievements;
  GUMO_WIRE_MESSAGE(StatsStored, call, result, newAchievements) };

#undef GUMO_WIRE_MESSAGE

// Writes fields in the order a message lists them.
class Out {
 public:
  std::vector<uint8_t> bytes;
  void operator()(uint8_t v) { bytes.push_back(v); }
  void operator()(uint32_t v) { Put(v, 4); }
  void operator()(int32_t v) { Put(uint32_t(v), 4); }
  void operator()(uint64_t v) { Put(v, 8); }
  void operator()(const std::string& s);
  void operator()(const std::vector<uint8_t>& b);
  template <class T> void operator()(const std::vector<T>& list) {
    Put(list.size(), 4);
    for (const T& item : list) (*this)(item);
  }
  template <class T> void operator()(const T& record) { const_cast<T&>(record).Fields(*this); }
  template <class... A> void All(A&... a) { ((*this)(a), ...); }

 private:
  void Put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
};

// Reads fields with bounds checks; after any failure ok() stays false and nothing more is read.
class In {
 public:
  In(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return p_ == end_; }
  void operator()(uint8_t& v) { v = uint8_t(Get(1)); }
  void operator()(uint32_t& v) { v = uint32_t(Get(4)); }
  void operator()(int32_t& v) { v = int32_t(uint32_t(Get(4))); }
  void operator()(uint64_t& v) { v = Get(8); }
  void operator()(std::string& s);
  void operator()(std::vector<uint8_t>& b);
  template <class T> void operator()(std::vector<T>& list) {
    uint64_t n = Get(4);
    // Every item takes at least one byte, so a count above the bytes left is a lie.
    if (!ok_ || n > size_t(end_ - p_)) return Fail();
    list.clear();
    list.reserve(n);
    for (uint64_t i = 0; i < n && ok_; ++i) (*this)(list.emplace_back());
  }
  template <class T> void operator()(T& record) { record.Fields(*this); }
  template <class... A> void All(A&... a) { ((*this)(a), ...); }

 private:
  uint64_t Get(int n);
  void Fail() { ok_ = false; p_ = end_; }
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

// A whole frame (length, type, fields) for a message.
template <class M> std::vector<uint8_t> Encode(const M& m) {
  Out out;
  out.bytes.resize(4);
  out(uint8_t(M::kType));
  const_cast<M&>(m).Fields(out);
  uint32_t n = uint32_t(out.bytes.size() - 4);
  for (int i = 0; i < 4; ++i) out.bytes[i] = uint8_t(n >> (8 * i));
  return std::move(out.bytes);
}

// Decodes a frame body (type byte included) of type M: false on any fault.
template <class M> bool Decode(const uint8_t* body, size_t n, M* m) {
  if (n < 1 || body[0] != uint8_t(M::kType)) return false;
  In in(body + 1, n - 1);
  m->Fields(in);
  return in.ok() && in.AtEnd();
}

// Splits a byte stream into frame bodies.
class FrameReader {
 public:
  enum Result { kFrame, kNeedMore, kError };
  // Appends received bytes.
  void Feed(const uint8_t* p, size_t n);
  // The next whole frame body (type byte first) into *body; kError for a bad length, after
  // which the reader stays in error.
  Result Next(std::vector<uint8_t>* body);
  size_t Buffered() const { return buf_.size() - pos_; }
  // The body length the next frame announces, 0 while its length is not in yet.
  uint32_t PendingLength() const;

 private:
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  bool error_ = false;
};

}  // namespace gumo::store::wire
