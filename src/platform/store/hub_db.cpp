#include "src/platform/store/hub_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "src/platform/common/log.h"

namespace gumo::store {
namespace {

// The whole schema. u64 ids are stored as their two's-complement int64.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS boards (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  name    TEXT NOT NULL UNIQUE,
  sort    INTEGER NOT NULL,
  display INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS entries (
  board   INTEGER NOT NULL REFERENCES boards(id),
  user    INTEGER NOT NULL,
  score   INTEGER NOT NULL,
  details BLOB NOT NULL,
  ugc     INTEGER NOT NULL,
  seq     INTEGER NOT NULL,
  PRIMARY KEY (board, user)
);
CREATE INDEX IF NOT EXISTS entries_by_rank ON entries (board, score, seq);
CREATE INDEX IF NOT EXISTS entries_by_rank_desc ON entries (board, score DESC, seq);
CREATE TABLE IF NOT EXISTS files (
  user  INTEGER NOT NULL,
  name  TEXT NOT NULL,
  data  BLOB NOT NULL,
  PRIMARY KEY (user, name)
);
CREATE TABLE IF NOT EXISTS ugc (
  id     INTEGER PRIMARY KEY AUTOINCREMENT,
  owner  INTEGER NOT NULL,
  name   TEXT NOT NULL,
  data   BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS ugc_by_owner ON ugc (owner);
CREATE TABLE IF NOT EXISTS stats (
  user  INTEGER NOT NULL,
  name  TEXT NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (user, name)
);
CREATE TABLE IF NOT EXISTS identities (
  user  INTEGER PRIMARY KEY,
  key   BLOB NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS identities_by_key ON identities (key);
CREATE TABLE IF NOT EXISTS achievements (
  user  INTEGER NOT NULL,
  name  TEXT NOT NULL,
  PRIMARY KEY (user, name)
);
CREATE TABLE IF NOT EXISTS counters (
  name  TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
INSERT INTO counters (name, value) SELECT 'seq', (SELECT COALESCE(MAX(seq), 0) FROM entries)
  WHERE NOT EXISTS (SELECT 1 FROM counters WHERE name = 'seq');
)sql";

// One prepared statement; Bind* take 1-based indexes.
class Stmt {
 public:
  // A failed prepare leaves s_ null, which turns the binds into no-ops and makes Step return an
  // error, so a caller can chain the binds and check just the final step.
  Stmt(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) {
      log::Error("storehub: cannot prepare statement: %s", sqlite3_errmsg(db));
      s_ = nullptr;
    }
  }
  ~Stmt() { sqlite3_finalize(s_); }
  bool ok() const { return s_ != nullptr; }
  Stmt& Int(int i, int64_t v) {
    if (s_) sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& Text(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so v may be gone before the
    // statement runs.
    if (s_) sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Blob(int i, const void* p, size_t n) {
    // An empty vector may hand over a null pointer, which SQLite would bind as SQL NULL and the
    // NOT NULL blob columns would reject. The substitute pointer makes it a zero-length blob.
    if (s_) sqlite3_bind_blob(s_, i, n ? p : "", int(n), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE, or an error (logged).
  int Step() {
    if (!s_) return SQLITE_ERROR;
    int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) log::Error("storehub: statement failed: %s", sqlite3_errmsg(db_));
    return rc;
  }
  // For statements that should yield no row: a returned row counts as failure, just like an error.
  bool Done() { return Step() == SQLITE_DONE; }
  int64_t ColInt(int c) const { return sqlite3_column_int64(s_, c); }
  std::string ColText(int c) const {
    // The text is fetched before its byte count, because fetching may convert the value and change
    // the length.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s_, c))) : std::string();
  }
  std::vector<uint8_t> ColBlob(int c) const {
    // SQLite gives a null pointer for a zero-length blob, so that case becomes an empty vector.
    // The copy is needed because the column memory does not outlive the next step or the finalize.
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s_, c));
    int n = sqlite3_column_bytes(s_, c);
    return p && n > 0 ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

// Rolls back unless committed. It takes the write lock at once (several connections share the
// file: a read that later wants to write could otherwise fail on another connection's write).
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    ok_ = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Covers the early returns between begin and commit. Statements declared after the transaction
  // are destroyed first, so they are finalized before ROLLBACK runs.
  ~Transaction() {
    if (ok_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool Commit() {
    done_ = true;
    return ok_ && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool ok() const { return ok_; }

 private:
  sqlite3* db_;
  bool ok_ = false, done_ = false;
};

// SQLite integers are signed, so an id with the top bit set is stored negative: 2^64-1 becomes -1,
// and the cast back to uint64_t on reading restores it.
int64_t Id(uint64_t v) { return int64_t(v); }

}  // namespace

namespace hub_storage {

// Shifting the unsigned value keeps the byte order independent of the host: 258 becomes 2, 1, 0, 0
// and -1 becomes four bytes of 255.
std::vector<uint8_t> PackDetails(const std::vector<int32_t>& d) {
  std::vector<uint8_t> out(d.size() * 4);
  for (size_t i = 0; i < d.size(); ++i) {
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = uint8_t(uint32_t(d[i]) >> (8 * b));
  }
  return out;
}

// A trailing partial group is ignored, so 10 bytes give at most 2 values.
std::vector<int32_t> UnpackDetails(const std::vector<uint8_t>& b) {
  size_t n = std::min<size_t>(b.size() / 4, wire::kMaxDetails);
  std::vector<int32_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    out[i] = int32_t(uint32_t(b[i * 4]) | uint32_t(b[i * 4 + 1]) << 8 | uint32_t(b[i * 4 + 2]) << 16 |
                     uint32_t(b[i * 4 + 3]) << 24);
  }
  return out;
}

// rows is taken by value because it is sorted and its details are moved out. Entries are appended
// as their ranks become known, so a false return may leave the first ones in out; empty rows
// succeed and append nothing.
bool NumberRows(int sort, std::vector<Row> rows, const std::function<int(const Row&)>& rankOf,
                const std::function<int64_t(const Row& better, const Row& worse)>& between, std::vector<wire::Entry>* out) {
  // The same order as the board queries. between depends on it, since its first argument must rank
  // above its second.
  std::sort(rows.begin(), rows.end(), [sort](const Row& a, const Row& b) {
    if (a.score != b.score) return sort == 1 ? a.score < b.score : a.score > b.score;
    return a.seq < b.seq;
  });
  int rank = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == 0) {
      rank = rankOf(rows[0]);
      if (rank <= 0) return false;
    } else {
      int64_t gap = between(rows[i - 1], rows[i]);
      if (gap < 0) return false;
      // Steps over the gap and onto this row: rank 3 with 4 entries between gives 3 + 1 + 4 = 8.
      rank = int(rank + 1 + gap);
    }
    // The details are moved away here, yet the next round passes this row to between again, so a
    // between callback must rely on score and seq alone.
    out->push_back(wire::Entry{rows[i].user, rank, rows[i].score, std::move(rows[i].details), rows[i].ugc});
  }
  return true;
}

}  // namespace hub_storage

// Turns offsets from the user's rank into absolute ranks and leaves the query to Range: rank 5
// with first -2 and last 2 lists ranks 3 to 7.
bool HubStorage::Around(uint64_t board, uint64_t user, int first, int last, int* rank, std::vector<wire::Entry>* out) {
  out->clear();
  *rank = Rank(board, user);
  if (*rank < 0) return false;
  if (*rank == 0 || first > last) return true;
  // Summed as long long because a rank plus a large offset could overflow int. The start is raised
  // to the top: rank 2 with first -5 begins at 1, not -3.
  long long from = std::max<long long>(1, (long long)*rank + first), to = (long long)*rank + last;
  // The whole window lies above the top, as with rank 2 and last -3, which ends at -1. That is an
  // empty list, not a failure.
  if (to < 1) return true;
  return Range(board, int(from), int(std::min<long long>(to, INT_MAX)), out);
}

HubDatabase::~HubDatabase() { Close(); }

// Clearing db_ makes a second Close do nothing and lets the requests see that no database is open.
void HubDatabase::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool HubDatabase::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    log::Error("storehub: %s", err ? err : "sqlite error");
    // SQLite allocates the message and the caller must release it; sqlite3_free accepts null.
    sqlite3_free(err);
    return false;
  }
  return true;
}

bool HubDatabase::Open(const std::string& path) {
  Close();
  // A failed open usually still yields a handle that has to be closed, hence the Close on the
  // error path. NOMUTEX turns off the connection's own locking, so two threads must not use it at
  // the same time.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    log::Error("storehub: cannot open %s: %s", path.c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  // synchronous=FULL: every commit reaches the disk (the log is synced) before the call returns,
  // so nothing the hub acknowledges can be lost to a power cut.
  if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;") || !Exec(kSchema)) {
    Close();
    return false;
  }
  return true;
}

// An existing name is found even when the limit is reached, and keeps its stored sort and display.
// With maxBoards 2 and two boards present, a new name inserts no row, the lookup finds nothing and
// the result is false.
bool HubDatabase::FindOrCreateBoard(const std::string& name, int sort, int display, uint64_t* board,
                                    int64_t maxBoards) {
  if (!db_) return false;
  // The limit test and the insert are one statement, so another connection cannot add a board
  // between them.
  Stmt ins(db_, "INSERT OR IGNORE INTO boards (name, sort, display) SELECT ?, ?, ? WHERE (SELECT COUNT(*) FROM boards) < ?");
  if (!ins.Text(1, name).Int(2, sort).Int(3, display).Int(4, maxBoards).Done()) return false;
  Stmt sel(db_, "SELECT id FROM boards WHERE name = ?");
  if (sel.Text(1, name).Step() != SQLITE_ROW) return false;
  *board = uint64_t(sel.ColInt(0));
  return true;
}

bool HubDatabase::BoardSort(uint64_t board, int* sort) {
  if (!db_) return false;
  Stmt s(db_, "SELECT sort FROM boards WHERE id = ?");
  if (s.Int(1, Id(board)).Step() != SQLITE_ROW) return false;
  *sort = int(s.ColInt(0));
  return true;
}

// Separates no entry (true, with *found false) from a failed query (false). Callers have already
// checked db_.
bool HubDatabase::EntryOf(uint64_t board, uint64_t user, int32_t* score, int64_t* seq, bool* found) {
  Stmt s(db_, "SELECT score, seq FROM entries WHERE board = ? AND user = ?");
  int rc = s.Int(1, Id(board)).Int(2, Id(user)).Step();
  *found = rc == SQLITE_ROW;
  if (*found) {
    *score = int32_t(s.ColInt(0));
    *seq = s.ColInt(1);
  }
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Counts the entries ahead of (score, seq) and adds 1. On a descending board with 90, 80 (seq 5)
// and 80 (seq 9), the last gets 1 + 1 + 1 = 3. The comparisons are strict, so an entry does not
// count itself.
int HubDatabase::RankOf(uint64_t board, int sort, int32_t score, int64_t seq) {
  // Two counts over ranges of the index (an OR of the two would scan the whole board).
  Stmt s(db_, sort == 1 ? "SELECT (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score < ?2) + "
                          "(SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?2 AND seq < ?3)"
                        : "SELECT (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score > ?2) + "
                          "(SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?2 AND seq < ?3)");
  if (s.Int(1, Id(board)).Int(2, score).Int(3, seq).Step() != SQLITE_ROW) return -1;
  return int(s.ColInt(0)) + 1;
}

// Reads the old entry, decides whether to replace it and takes the rank before and after the
// write, inside one transaction so that another connection's upload cannot slip in between.
bool HubDatabase::Upload(uint64_t board, uint64_t user, int method, int32_t score, const std::vector<int32_t>& details,
                         Uploaded* out) {
  int sort = 0;
  // The board is looked up before the transaction, so an unknown board does not take the write
  // lock.
  if (!db_ || !BoardSort(board, &sort)) return false;
  Transaction t(db_);
  if (!t.ok()) return false;
  int32_t old = 0;
  int64_t seq = 0;
  bool found = false;
  if (!EntryOf(board, user, &old, &seq, &found)) return false;
  *out = Uploaded{};
  out->previousRank = found ? RankOf(board, sort, old, seq) : 0;
  bool better = !found || (sort == 1 ? score < old : score > old);
  // An equal score is not better, so method 1 then keeps the old details as well.
  if (method == 1 && !better) {
    out->score = old;
    out->newRank = out->previousRank;
    return t.Commit();
  }
  // A repeated score keeps its seq and with it its place among equals; just the details are
  // rewritten. A new entry or a different score draws a fresh seq and goes behind the equal scores
  // already there.
  out->changed = !found || score != old;
  int64_t newSeq = seq;
  if (out->changed) {
    // The upload order, shared by every connection to the file.
    Stmt next(db_, "UPDATE counters SET value = value + 1 WHERE name = 'seq' RETURNING value");
    if (next.Step() != SQLITE_ROW) return false;
    newSeq = next.ColInt(0);
    // A second step runs the statement to its end, so an error after the returned row is not
    // missed.
    if (!next.Done()) return false;
  }
  std::vector<uint8_t> blob = hub_storage::PackDetails(details);
  // A new entry starts with ugc -1, which reads back as a uint64_t with all bits set. The update
  // branch leaves ugc out, so content attached earlier stays with the entry.
  Stmt s(db_,
         "INSERT INTO entries (board, user, score, details, ugc, seq) VALUES (?1, ?2, ?3, ?4, -1, ?5) "
         "ON CONFLICT (board, user) DO UPDATE SET score = ?3, details = ?4, seq = ?5");
  if (!s.Int(1, Id(board)).Int(2, Id(user)).Int(3, score).Blob(4, blob.data(), blob.size()).Int(5, newSeq).Done()) {
    return false;
  }
  out->score = score;
  // Counted after the write, when the user's old row is gone: going from 90 to 80 on a descending
  // board, the old 90 would otherwise count as an entry ahead.
  out->newRank = RankOf(board, sort, score, newSeq);
  return t.Commit();
}

// Rows arrive in rank order, so ranks are numbered onwards from first: 3 to 5 becomes LIMIT 3
// OFFSET 2. A range past the last entry succeeds with an empty list.
bool HubDatabase::Range(uint64_t board, int first, int last, std::vector<wire::Entry>* out) {
  int sort = 0;
  out->clear();
  if (!db_ || !BoardSort(board, &sort)) return false;
  first = std::max(first, 1);
  if (last < first) return true;
  int64_t count = std::min<int64_t>(int64_t(last) - first + 1, wire::kMaxEntries);
  Stmt s(db_, sort == 1 ? "SELECT user, score, details, ugc FROM entries WHERE board = ? ORDER BY score ASC, seq ASC LIMIT ? OFFSET ?"
                        : "SELECT user, score, details, ugc FROM entries WHERE board = ? ORDER BY score DESC, seq ASC LIMIT ? OFFSET ?");
  s.Int(1, Id(board)).Int(2, count).Int(3, first - 1);
  int rank = first;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    out->push_back(wire::Entry{uint64_t(s.ColInt(0)), rank++, int32_t(s.ColInt(1)), hub_storage::UnpackDetails(s.ColBlob(2)),
                               uint64_t(s.ColInt(3))});
  }
  // The loop also ends on an error, so only SQLITE_DONE means that the list is complete.
  return rc == SQLITE_DONE;
}

int HubDatabase::Rank(uint64_t board, uint64_t user) {
  int sort = 0;
  int32_t score = 0;
  int64_t seq = 0;
  bool found = false;
  if (!db_ || !BoardSort(board, &sort) || !EntryOf(board, user, &score, &seq, &found)) return -1;
  return found ? RankOf(board, sort, score, seq) : 0;
}

// A user listed twice still gets one entry, since IN matches a row once.
bool HubDatabase::ForUsers(uint64_t board, const std::vector<uint64_t>& users, std::vector<wire::Entry>* out) {
  out->clear();
  int sort = 0;
  if (!db_ || !BoardSort(board, &sort)) return false;
  if (users.empty()) return true;
  // The users' own entries first (only placeholders ?2, ?3, ... go into the text; ids are bound),
  // then their ranks in one walk down the index.
  std::string in;
  // ?1 is the board, so users start at ?2: two users give ?2,?3. More users than SQLite's variable
  // limit make the prepare fail, and the request returns false.
  for (size_t i = 0; i < users.size(); ++i) in += (i ? ",?" : "?") + std::to_string(i + 2);
  std::string sql = "SELECT user, score, seq, details, ugc FROM entries WHERE board = ?1 AND user IN (" + in + ")";
  Stmt s(db_, sql.c_str());
  s.Int(1, Id(board));
  for (size_t i = 0; i < users.size(); ++i) s.Int(int(i) + 2, Id(users[i]));
  std::vector<hub_storage::Row> rows;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    rows.push_back(hub_storage::Row{uint64_t(s.ColInt(0)), int32_t(s.ColInt(1)), s.ColInt(2),
                                    hub_storage::UnpackDetails(s.ColBlob(3)), uint64_t(s.ColInt(4))});
  }
  if (rc != SQLITE_DONE) return false;
  auto between = [&](const hub_storage::Row& a, const hub_storage::Row& b) -> int64_t {
    if (a.score == b.score) {
      Stmt c(db_, "SELECT COUNT(*) FROM entries WHERE board = ? AND score = ? AND seq > ? AND seq < ?");
      return c.Int(1, Id(board)).Int(2, a.score).Int(3, a.seq).Int(4, b.seq).Step() == SQLITE_ROW ? c.ColInt(0) : -1;
    }
    // Three parts: the rest of a's score after a, the scores in between, and b's score before b.
    // With a at 100 and b at 80 these are the later 100s, everything from 81 to 99 and the earlier
    // 80s.
    Stmt c(db_,
           "SELECT (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?2 AND seq > ?3) + "
           "(SELECT COUNT(*) FROM entries WHERE board = ?1 AND score > ?6 AND score < ?7) + "
           "(SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?4 AND seq < ?5)");
    c.Int(1, Id(board)).Int(2, a.score).Int(3, a.seq).Int(4, b.score).Int(5, b.seq);
    // Ordered bounds let one query serve both directions: on an ascending board a has the lower
    // score.
    c.Int(6, std::min(a.score, b.score)).Int(7, std::max(a.score, b.score));
    return c.Step() == SQLITE_ROW ? c.ColInt(0) : -1;
  };
  return hub_storage::NumberRows(
      sort, std::move(rows), [&](const hub_storage::Row& r) { return RankOf(board, sort, r.score, r.seq); }, between, out);
}

int HubDatabase::AttachUgc(uint64_t board, uint64_t user, uint64_t ugc) {
  if (!db_) return 2;
  Stmt own(db_, "SELECT owner FROM ugc WHERE id = ?");
  // Content that does not exist and content owned by another user get the same answer.
  if (own.Int(1, Id(ugc)).Step() != SQLITE_ROW || uint64_t(own.ColInt(0)) != user) return 2;
  Stmt s(db_, "UPDATE entries SET ugc = ? WHERE board = ? AND user = ?");
  if (!s.Int(1, Id(ugc)).Int(2, Id(board)).Int(3, Id(user)).Done()) return 2;
  // Zero changed rows means that the user has no entry on this board. Writing the value it already
  // has still counts as a change.
  return sqlite3_changes(db_) == 1 ? 1 : 2;
}

// Inserts first and reads back afterwards, so the unique constraints decide between competing
// connections. OR IGNORE skips the row when either the user or the key is already bound, and the
// select then shows which binding holds.
int HubDatabase::BindKey(uint64_t user, const std::vector<uint8_t>& key) {
  if (!db_ || key.empty()) return -1;
  Stmt add(db_, "INSERT OR IGNORE INTO identities (user, key) VALUES (?, ?)");
  if (!add.Int(1, Id(user)).Blob(2, key.data(), key.size()).Done()) return -1;
  Stmt get(db_, "SELECT key FROM identities WHERE user = ?");
  int rc = get.Int(1, Id(user)).Step();
  if (rc == SQLITE_DONE) return 0;  // the key is bound to another user
  if (rc != SQLITE_ROW) return -1;
  return get.ColBlob(0) == key ? 1 : 0;
}

int HubDatabase::UserOfKey(const std::vector<uint8_t>& key, uint64_t* user) {
  if (!db_ || key.empty()) return -1;
  Stmt get(db_, "SELECT user FROM identities WHERE key = ?");
  int rc = get.Blob(1, key.data(), key.size()).Step();
  if (rc == SQLITE_DONE) return 2;
  if (rc != SQLITE_ROW) return -1;
  *user = uint64_t(get.ColInt(0));
  return 1;
}

// No row gives 2 here but 0 in BindKey, which has just tried to insert one.
int HubDatabase::KeyBound(uint64_t user, const std::vector<uint8_t>& key) {
  if (!db_) return -1;
  Stmt get(db_, "SELECT key FROM identities WHERE user = ?");
  int rc = get.Int(1, Id(user)).Step();
  if (rc == SQLITE_DONE) return 2;
  if (rc != SQLITE_ROW) return -1;
  return get.ColBlob(0) == key ? 1 : 0;
}

// SUM over no rows is NULL, which COALESCE turns into 0. Files of 100 and 200 bytes plus one
// shared item of 50 give 1124 + 1224 + 1074 = 3422. Shared content counts even if its name equals
// except.
int64_t HubDatabase::StoredBytes(uint64_t user, const std::string& except) {
  if (!db_) return -1;
  Stmt s(db_,
         "SELECT COALESCE((SELECT SUM(LENGTH(data) + ?3) FROM files WHERE user = ?1 AND name <> ?2), 0) + "
         "COALESCE((SELECT SUM(LENGTH(data) + ?3) FROM ugc WHERE owner = ?1), 0)");
  if (s.Int(1, Id(user)).Text(2, except).Int(3, kRowCost).Step() != SQLITE_ROW) return -1;
  return s.ColInt(0);
}

// An empty file gives 0, which keeps it apart from a missing one.
int64_t HubDatabase::FileBytes(uint64_t user, const std::string& name) {
  if (!db_) return -1;
  Stmt s(db_, "SELECT LENGTH(data) FROM files WHERE user = ? AND name = ?");
  if (s.Int(1, Id(user)).Text(2, name).Step() != SQLITE_ROW) return -1;
  return s.ColInt(0);
}

int64_t HubDatabase::StatCount(uint64_t user) {
  if (!db_) return -1;
  Stmt s(db_, "SELECT (SELECT COUNT(*) FROM stats WHERE user = ?1) + (SELECT COUNT(*) FROM achievements WHERE user = ?1)");
  if (s.Int(1, Id(user)).Step() != SQLITE_ROW) return -1;
  return s.ColInt(0);
}

bool HubDatabase::WriteFile(uint64_t user, const std::string& name, const std::vector<uint8_t>& bytes) {
  if (!db_) return false;
  Stmt s(db_, "INSERT INTO files (user, name, data) VALUES (?1, ?2, ?3) ON CONFLICT (user, name) DO UPDATE SET data = ?3");
  return s.Int(1, Id(user)).Text(2, name).Blob(3, bytes.data(), bytes.size()).Done();
}

bool HubDatabase::DeleteFile(uint64_t user, const std::string& name) {
  if (!db_) return false;
  Stmt s(db_, "DELETE FROM files WHERE user = ? AND name = ?");
  return s.Int(1, Id(user)).Text(2, name).Done() && sqlite3_changes(db_) == 1;
}

// Copies the row inside the database, so later writes to the file or its deletion do not touch the
// shared copy.
uint64_t HubDatabase::ShareFile(uint64_t user, const std::string& name) {
  if (!db_) return 0;
  Stmt s(db_, "INSERT INTO ugc (owner, name, data) SELECT user, name, data FROM files WHERE user = ? AND name = ?");
  // Without a file no row is inserted, and last_insert_rowid would still return the id of an
  // earlier insert, so the change count is checked first. The rowid is kept per connection, so
  // inserts elsewhere do not disturb it.
  if (!s.Int(1, Id(user)).Text(2, name).Done() || sqlite3_changes(db_) != 1) return 0;
  return uint64_t(sqlite3_last_insert_rowid(db_));
}

bool HubDatabase::ReadUgc(uint64_t ugc, uint64_t* owner, std::string* name, std::vector<uint8_t>* bytes) {
  if (!db_) return false;
  Stmt s(db_, "SELECT owner, name, data FROM ugc WHERE id = ?");
  if (s.Int(1, Id(ugc)).Step() != SQLITE_ROW) return false;
  *owner = uint64_t(s.ColInt(0));
  *name = s.ColText(1);
  *bytes = s.ColBlob(2);
  return true;
}

// The batch is one transaction: a failed statement returns early and the Transaction destructor
// undoes what was stored so far. A stat listed twice ends with its last value.
bool HubDatabase::StoreStats(uint64_t user, const std::vector<wire::Stat>& stats,
                             const std::vector<std::string>& achievements, std::vector<std::string>* fresh) {
  fresh->clear();
  if (!db_) return false;
  Transaction t(db_);
  if (!t.ok()) return false;
  for (const wire::Stat& st : stats) {
    Stmt s(db_, "INSERT INTO stats (user, name, value) VALUES (?1, ?2, ?3) ON CONFLICT (user, name) DO UPDATE SET value = ?3");
    if (!s.Int(1, Id(user)).Text(2, st.name).Int(3, st.value).Done()) return false;
  }
  for (const std::string& a : achievements) {
    Stmt s(db_, "INSERT OR IGNORE INTO achievements (user, name) VALUES (?, ?)");
    if (!s.Int(1, Id(user)).Text(2, a).Done()) return false;
    // An ignored insert changes no row, so an achievement already held is left out, and a name
    // repeated within the call is reported once.
    if (sqlite3_changes(db_) == 1) fresh->push_back(a);
  }
  if (t.Commit()) return true;
  fresh->clear();
  return false;
}

// False for a stat that was not stored as well as for a failure; *value is then left alone.
bool HubDatabase::GetStat(uint64_t user, const std::string& name, int32_t* value) {
  if (!db_) return false;
  Stmt s(db_, "SELECT value FROM stats WHERE user = ? AND name = ?");
  if (s.Int(1, Id(user)).Text(2, name).Step() != SQLITE_ROW) return false;
  *value = int32_t(s.ColInt(0));
  return true;
}

}  // namespace gumo::store
