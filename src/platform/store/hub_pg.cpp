/*
 * Answers the hub's storage requests from a PostgreSQL server through one blocking libpq
 * connection. A public request first calls Ready, which reconnects if the link was lost, then
 * builds a Params, hands it with the SQL to Run and reads the returned Rows; a failed statement
 * shows there as a result that is not ok. EntryOf and RankOf skip Ready, because they can run
 * inside a transaction that a reconnect would lose. Open connects, makes the session settings,
 * creates the schema and sets the statement limit, in that order. Packing and rank numbering are
 * shared with the SQLite backend through hub_storage.
 */
#include "src/platform/store/hub_pg.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "src/platform/common/log.h"

namespace gumo::store {
namespace hub_pg {

// The SQLite file's tables, in PostgreSQL's words ("user" is a reserved word there, so quoted).
// u64 ids are stored as their two's-complement int64.
constexpr const char* kPgSchema = R"sql(
CREATE TABLE IF NOT EXISTS boards (
  id      BIGSERIAL PRIMARY KEY,
  name    TEXT NOT NULL UNIQUE,
  sort    INTEGER NOT NULL,
  display INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS entries (
  board   BIGINT NOT NULL REFERENCES boards(id),
  "user"  BIGINT NOT NULL,
  score   INTEGER NOT NULL,
  details BYTEA NOT NULL,
  ugc     BIGINT NOT NULL,
  seq     BIGINT NOT NULL,
  PRIMARY KEY (board, "user")
);
CREATE INDEX IF NOT EXISTS entries_by_rank ON entries (board, score, seq);
CREATE INDEX IF NOT EXISTS entries_by_rank_desc ON entries (board, score DESC, seq);
CREATE SEQUENCE IF NOT EXISTS entries_seq;
CREATE TABLE IF NOT EXISTS files (
  "user" BIGINT NOT NULL,
  name   TEXT NOT NULL,
  data   BYTEA NOT NULL,
  PRIMARY KEY ("user", name)
);
CREATE TABLE IF NOT EXISTS ugc (
  id     BIGSERIAL PRIMARY KEY,
  owner  BIGINT NOT NULL,
  name   TEXT NOT NULL,
  data   BYTEA NOT NULL
);
CREATE INDEX IF NOT EXISTS ugc_by_owner ON ugc (owner);
CREATE TABLE IF NOT EXISTS stats (
  "user" BIGINT NOT NULL,
  name   TEXT NOT NULL,
  value  INTEGER NOT NULL,
  PRIMARY KEY ("user", name)
);
CREATE TABLE IF NOT EXISTS identities (
  "user" BIGINT PRIMARY KEY,
  key    BYTEA NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS identities_by_key ON identities (key);
CREATE TABLE IF NOT EXISTS achievements (
  "user" BIGINT NOT NULL,
  name   TEXT NOT NULL,
  PRIMARY KEY ("user", name)
);
)sql";

// Any number; hubs creating the schema together take this advisory lock first.
constexpr long long kSchemaLock = 0x67756d6f;

// libpq results must be released with PQclear, so unique_ptr needs its own deleter.
struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};

// The parameters of one statement: numbers and texts as text, byte strings as binary.
class Params {
 public:
  Params& Int(int64_t v) {
    values_.push_back(std::to_string(v));
    formats_.push_back(0);
    return *this;
  }
  Params& Text(const std::string& v) {
    // The flag makes Run refuse the whole statement, so a shortened name can neither be stored nor
    // match another row.
    if (v.find('\0') != std::string::npos) valid_ = false;  // a C string would cut it short
    values_.push_back(v);
    formats_.push_back(0);
    return *this;
  }
  Params& Bytes(const std::vector<uint8_t>& v) {
    // A std::string holds zero bytes as well, and format 1 tells libpq to go by the length instead
    // of a terminator. An empty vector becomes a non-null pointer with length 0, so it arrives as
    // an empty byte string and not as NULL.
    values_.emplace_back(v.begin(), v.end());
    formats_.push_back(1);
    return *this;
  }
  bool valid() const { return valid_; }
  int count() const { return int(values_.size()); }
  // Collects pointers into values_, so the Params must stay alive and unchanged until the
  // statement has been sent. The lengths matter for binary values; libpq ignores them for text.
  void Arrays(std::vector<const char*>* p, std::vector<int>* lengths) const {
    for (const std::string& v : values_) {
      p->push_back(v.data());
      lengths->push_back(int(v.size()));
    }
  }
  const int* formats() const { return formats_.empty() ? nullptr : formats_.data(); }

 private:
  std::vector<std::string> values_;
  std::vector<int> formats_;
  bool valid_ = true;
};

// One statement's answer (text format).
class Rows {
 public:
  // A default Rows has no result: ok is false, count and changed are 0. Int, Text and Bytes do not
  // check for a result or a valid row, so callers test count first.
  Rows() = default;
  explicit Rows(PGresult* r) : r_(r) {}
  // The statement ran (with or without rows).
  bool ok() const {
    if (!r_) return false;
    ExecStatusType s = PQresultStatus(r_.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  // Zero both for a failed statement and for an empty answer; callers that must tell the two apart
  // ask ok as well.
  int count() const { return ok() ? PQntuples(r_.get()) : 0; }
  // Rows a command changed.
  long changed() const { return ok() ? std::atol(PQcmdTuples(r_.get())) : 0; }
  int64_t Int(int row, int col) const { return std::strtoll(PQgetvalue(r_.get(), row, col), nullptr, 10); }
  std::string Text(int row, int col) const {
    return std::string(PQgetvalue(r_.get(), row, col), size_t(PQgetlength(r_.get(), row, col)));
  }
  // Results arrive as text, so a BYTEA value is escaped and has to be decoded. PQunescapeBytea
  // allocates its output, which is copied and then released with PQfreemem.
  std::vector<uint8_t> Bytes(int row, int col) const {
    size_t n = 0;
    unsigned char* p = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_.get(), row, col)), &n);
    if (!p) return {};
    std::vector<uint8_t> out(p, p + n);
    PQfreemem(p);
    return out;
  }

 private:
  std::unique_ptr<PGresult, ResultFree> r_;
};

// Without a connection or with an invalid parameter nothing is sent or logged, and the empty Rows
// reads as a failure. Otherwise the call blocks until the server has answered.
Rows Run(PGconn* c, const char* sql, const Params& params = Params()) {
  if (!c || !params.valid()) return Rows();
  std::vector<const char*> values;
  std::vector<int> lengths;
  params.Arrays(&values, &lengths);
  // No parameter types are given, so the server infers them from the columns and casts in the SQL.
  // The final 0 asks for results as text, the form that Rows decodes.
  Rows r(PQexecParams(c, sql, params.count(), nullptr, values.data(), lengths.data(), params.formats(), 0));
  if (!r.ok()) log::Error("storehub: statement failed: %s", PQerrorMessage(c));
  return r;
}

// Several statements without parameters (the schema).
bool RunScript(PGconn* c, const char* sql) {
  // PQexec accepts several statements in one string, which PQexecParams does not. It stops at the
  // first failure and returns the last result, so one status covers the whole script.
  std::unique_ptr<PGresult, ResultFree> r(PQexec(c, sql));
  bool ok = r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
  if (!ok) log::Error("storehub: statement failed: %s", PQerrorMessage(c));
  return ok;
}

// Rolls back unless committed.
class PgTransaction {
 public:
  explicit PgTransaction(PGconn* c) : c_(c) { ok_ = Run(c, "BEGIN").ok(); }
  // Runs on the early returns. Once a statement has failed inside a transaction, PostgreSQL
  // rejects further ones until a rollback, so the connection would otherwise stay stuck for the
  // next request.
  ~PgTransaction() {
    if (ok_ && !done_) Run(c_, "ROLLBACK");
  }
  bool Commit() {
    done_ = true;
    return ok_ && Run(c_, "COMMIT").ok();
  }
  bool ok() const { return ok_; }

 private:
  PGconn* c_;
  bool ok_ = false, done_ = false;
};

// BIGINT is signed, so an id with the top bit set travels as a negative number: 2^64-1 is sent as
// -1, and casting the value read back to uint64_t restores it.
int64_t Id(uint64_t v) { return int64_t(v); }

}  // namespace hub_pg

HubPostgres::~HubPostgres() { Close(); }

// libpq returns a connection object even when connecting failed, and PQfinish is what frees it, so
// Open calls Close on its error paths too.
void HubPostgres::Close() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
}

// A failing step closes the connection, so after Open either the whole setup is done or conn_ is
// null.
bool HubPostgres::Open(const std::string& conninfo) {
  namespace h = hub_pg;
  Close();
  // A server that does not answer must not hold the hub's one thread for minutes: ten seconds
  // to connect, unless the connection string says otherwise.
  const char* keys[] = {"connect_timeout", "dbname", nullptr};
  // The order matters: the final argument 1 makes libpq expand the connection string given as
  // dbname, and later entries override earlier ones, so a connect_timeout in conninfo beats the
  // 10.
  const char* values[] = {"10", conninfo.c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // libpq's message names the server, never the password.
    log::Error("storehub: cannot connect to the PostgreSQL database: %s", conn_ ? PQerrorMessage(conn_) : "out of memory");
    Close();
    return false;
  }
  if (!Prepare()) {
    Close();
    return false;
  }
  // The advisory lock belongs to the transaction and is released when that ends. Without it two
  // hubs starting together could both find a table missing, and one could fail to create it
  // despite IF NOT EXISTS. The && chain reaches Commit only if the script succeeded.
  h::PgTransaction t(conn_);
  bool ok = t.ok() && h::Run(conn_, "SELECT pg_advisory_xact_lock($1)", h::Params().Int(h::kSchemaLock)).ok() &&
            h::RunScript(conn_, h::kPgSchema) && t.Commit();
  if (!ok) {
    log::Error("storehub: cannot create the hub's tables in the PostgreSQL database");
    Close();
    return false;
  }
  if (!LimitStatements()) {
    Close();
    return false;
  }
  return true;
}

// A commit returns only once the server has flushed it, whatever the database's or the
// server's default: the hub acknowledges writes as soon as the commit returns.
bool HubPostgres::Prepare() {
  namespace h = hub_pg;
  // Quiets the notices that IF NOT EXISTS raises for tables already there. The session works
  // without this, so the result is not checked.
  h::Run(conn_, "SET client_min_messages = warning");
  // The value is read back after it is set, so the session goes on only if the server itself
  // reports it as on.
  if (!h::Run(conn_, "SET synchronous_commit = on").ok() || Setting("synchronous_commit") != "on") {
    log::Error("storehub: cannot turn synchronous_commit on in the PostgreSQL session");
    return false;
  }
  return true;
}

// The limit on one statement, once the schema is there (making it may wait for another hub).
bool HubPostgres::LimitStatements() {
  namespace h = hub_pg;
  // With zero or less the hub sets no limit, and whatever the server or database has configured
  // applies.
  if (statementTimeoutMs_ <= 0) return true;
  // set_config is used because SET does not take bound parameters. The false makes the value last
  // for the session instead of one transaction.
  if (!h::Run(conn_, "SELECT set_config('statement_timeout', $1, false)",
              h::Params().Text(std::to_string(statementTimeoutMs_) + "ms"))
           .ok()) {
    log::Error("storehub: cannot set statement_timeout in the PostgreSQL session");
    return false;
  }
  return true;
}

// A failed query and a closed connection both give an empty string, which Prepare takes as not
// being on.
std::string HubPostgres::Setting(const std::string& name) {
  namespace h = hub_pg;
  if (!conn_) return "";
  h::Rows r = h::Run(conn_, "SELECT current_setting($1)", h::Params().Text(name));
  return r.count() == 1 ? r.Text(0, 0) : "";
}

// PQstatus reports what libpq already knows and sends nothing. A dropped link is therefore usually
// noticed by a request that fails, and the request after it reconnects here.
bool HubPostgres::Ready() {
  if (!conn_) return false;
  if (PQstatus(conn_) == CONNECTION_OK) return true;
  log::Warn("storehub: the PostgreSQL connection was lost; connecting again");
  // Connects with the same parameters but as a new session, in which the earlier settings are
  // gone; that is why Prepare and LimitStatements follow. The schema is not run again.
  PQreset(conn_);
  return PQstatus(conn_) == CONNECTION_OK && Prepare() && LimitStatements();
}

// The limit applies to new names: an existing board is found by the select even when the count has
// reached maxBoards, and it keeps its own sort and display. A refused new name shows as no row and
// gives false.
bool HubPostgres::FindOrCreateBoard(const std::string& name, int sort, int display, uint64_t* board,
                                    int64_t maxBoards) {
  namespace h = hub_pg;
  if (!Ready()) return false;
  if (!h::Run(conn_,
              "INSERT INTO boards (name, sort, display) SELECT $1, $2, $3 WHERE (SELECT COUNT(*) FROM boards) < $4 "
              "ON CONFLICT (name) DO NOTHING",
              h::Params().Text(name).Int(sort).Int(display).Int(maxBoards))
           .ok()) {
    return false;
  }
  h::Rows r = h::Run(conn_, "SELECT id FROM boards WHERE name = $1", h::Params().Text(name));
  if (r.count() != 1) return false;
  *board = uint64_t(r.Int(0, 0));
  return true;
}

bool HubPostgres::BoardSort(uint64_t board, int* sort) {
  namespace h = hub_pg;
  if (!Ready()) return false;
  h::Rows r = h::Run(conn_, "SELECT sort FROM boards WHERE id = $1", h::Params().Int(h::Id(board)));
  if (r.count() != 1) return false;
  *sort = int(r.Int(0, 0));
  return true;
}

// The return value tells whether the query ran, *found whether there is an entry. Without an entry
// *score and *seq stay as they were.
bool HubPostgres::EntryOf(uint64_t board, uint64_t user, int32_t* score, int64_t* seq, bool* found) {
  namespace h = hub_pg;
  h::Rows r = h::Run(conn_, "SELECT score, seq FROM entries WHERE board = $1 AND \"user\" = $2",
                     h::Params().Int(h::Id(board)).Int(h::Id(user)));
  *found = r.count() == 1;
  if (*found) {
    *score = int32_t(r.Int(0, 0));
    *seq = r.Int(0, 1);
  }
  return r.ok();
}

// One plus the number of entries ahead. On an ascending board with scores 10, 12 (seq 3) and 12
// (seq 8), the last has one lower score and one earlier equal score ahead of it, so its rank is 1
// + 1 + 1 = 3.
int HubPostgres::RankOf(uint64_t board, int sort, int32_t score, int64_t seq) {
  namespace h = hub_pg;
  h::Rows r = h::Run(conn_,
                     // Two counts over ranges of the index (an OR of the two would scan the whole board).
                     sort == 1 ? "SELECT (SELECT COUNT(*) FROM entries WHERE board = $1 AND score < $2) + "
                                 "(SELECT COUNT(*) FROM entries WHERE board = $1 AND score = $2 AND seq < $3)"
                               : "SELECT (SELECT COUNT(*) FROM entries WHERE board = $1 AND score > $2) + "
                                 "(SELECT COUNT(*) FROM entries WHERE board = $1 AND score = $2 AND seq < $3)",
                     h::Params().Int(h::Id(board)).Int(score).Int(seq));
  if (r.count() != 1) return -1;
  return int(r.Int(0, 0)) + 1;
}

bool HubPostgres::Upload(uint64_t board, uint64_t user, int method, int32_t score, const std::vector<int32_t>& details,
                         Uploaded* out) {
  namespace h = hub_pg;
  int sort = 0;
  // Ready and BoardSort, which may both reconnect, come before BEGIN. From there to the commit
  // only helpers that leave the connection alone are called.
  if (!Ready() || !BoardSort(board, &sort)) return false;
  h::PgTransaction t(conn_);
  if (!t.ok()) return false;
  int32_t old = 0;
  int64_t seq = 0;
  bool found = false;
  if (!EntryOf(board, user, &old, &seq, &found)) return false;
  *out = Uploaded{};
  // Must come before the write: afterwards the user's own new row could be counted as ahead of the
  // old score.
  out->previousRank = found ? RankOf(board, sort, old, seq) : 0;
  bool better = !found || (sort == 1 ? score < old : score > old);
  // An equal score counts as not better, so method 1 then leaves the stored details alone too. The
  // commit just ends a transaction that has written nothing.
  if (method == 1 && !better) {
    out->score = old;
    out->newRank = out->previousRank;
    return t.Commit();
  }
  // With an equal score the old seq is reused, so the entry does not fall behind others with that
  // score: 80 (seq 4) uploaded again stays ahead of 80 (seq 7).
  out->changed = !found || score != old;
  int64_t newSeq = seq;
  if (out->changed) {
    // A sequence gives concurrent sessions distinct numbers and does not take them back on a
    // rollback. The gaps do no harm, because seq is compared and sorted by but not used as a
    // count.
    h::Rows next = h::Run(conn_, "SELECT nextval('entries_seq')");
    if (next.count() != 1) return false;
    newSeq = next.Int(0, 0);
  }
  // ugc is set to -1 on the insert alone; the update branch does not name it, so attached content
  // survives a new score.
  if (!h::Run(conn_,
              "INSERT INTO entries (board, \"user\", score, details, ugc, seq) VALUES ($1, $2, $3, $4, -1, $5) "
              "ON CONFLICT (board, \"user\") DO UPDATE SET score = $3, details = $4, seq = $5",
              h::Params().Int(h::Id(board)).Int(h::Id(user)).Int(score).Bytes(hub_storage::PackDetails(details)).Int(newSeq))
           .ok()) {
    return false;
  }
  out->score = score;
  // Runs after the write but in the same transaction, which sees its own changes, so the user's
  // previous score no longer counts.
  out->newRank = RankOf(board, sort, score, newSeq);
  return t.Commit();
}

bool HubPostgres::Range(uint64_t board, int first, int last, std::vector<wire::Entry>* out) {
  namespace h = hub_pg;
  int sort = 0;
  out->clear();
  if (!Ready() || !BoardSort(board, &sort)) return false;
  first = std::max(first, 1);
  if (last < first) return true;
  // The cap is counted from first, so a range that is too long loses its lower-ranked end.
  int64_t count = std::min<int64_t>(int64_t(last) - first + 1, wire::kMaxEntries);
  // OFFSET skips the entries ranked before first: first 11 gives OFFSET 10, and row i then has
  // rank 11 + i. The server still has to walk over the skipped rows.
  h::Rows r = h::Run(
      conn_,
      sort == 1 ? "SELECT \"user\", score, details, ugc FROM entries WHERE board = $1 ORDER BY score ASC, seq ASC LIMIT $2 OFFSET $3"
                : "SELECT \"user\", score, details, ugc FROM entries WHERE board = $1 ORDER BY score DESC, seq ASC LIMIT $2 OFFSET $3",
      h::Params().Int(h::Id(board)).Int(count).Int(first - 1));
  if (!r.ok()) return false;
  for (int i = 0; i < r.count(); ++i) {
    out->push_back(wire::Entry{uint64_t(r.Int(i, 0)), first + i, int32_t(r.Int(i, 1)),
                               hub_storage::UnpackDetails(r.Bytes(i, 2)), uint64_t(r.Int(i, 3))});
  }
  return true;
}

// 0 means that the user has no entry; an unknown board gives -1, the same as a failed query.
int HubPostgres::Rank(uint64_t board, uint64_t user) {
  int sort = 0;
  int32_t score = 0;
  int64_t seq = 0;
  bool found = false;
  if (!Ready() || !BoardSort(board, &sort) || !EntryOf(board, user, &score, &seq, &found)) return -1;
  return found ? RankOf(board, sort, score, seq) : 0;
}

namespace hub_pg {

// The k entries nearest the entry (score $2, seq $3) on the side named, nearest first: two walks
// of the rank index (the same score on the one side of seq, then the scores beyond), each stopped
// after k rows. Descending boards rank the higher score first, ascending the lower; equal scores
// rank the earlier upload first.
const char* NeighbourSql(int sort, bool better) {
  // On an ascending board the better neighbours have lower scores. The better side is the order of
  // the entries_by_rank index read backwards, the other side the same index read forwards, so
  // neither walk needs a sort of the whole board.
  if (sort == 1) {
    return better ? "SELECT * FROM ("
                    "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score = $2 AND seq < $3 "
                    "ORDER BY seq DESC LIMIT $4) UNION ALL "
                    "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score < $2 "
                    "ORDER BY score DESC, seq DESC LIMIT $4)) n ORDER BY score DESC, seq DESC LIMIT $4"
                  : "SELECT * FROM ("
                    "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score = $2 AND seq > $3 "
                    "ORDER BY seq ASC LIMIT $4) UNION ALL "
                    "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score > $2 "
                    "ORDER BY score ASC, seq ASC LIMIT $4)) n ORDER BY score ASC, seq ASC LIMIT $4";
  }
  // On a descending board take the entry 80 (seq 5) with 90 (seq 1), 80 (seq 3) and 80 (seq 4)
  // ahead. The better side with k = 2 gives seq 4, then seq 3; with k = 3 the 90 follows. Both
  // inner walks are limited to k because either one may have to supply all k rows.
  return better ? "SELECT * FROM ("
                  "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score = $2 AND seq < $3 "
                  "ORDER BY seq DESC LIMIT $4) UNION ALL "
                  "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score > $2 "
                  "ORDER BY score ASC, seq DESC LIMIT $4)) n ORDER BY score ASC, seq DESC LIMIT $4"
                : "SELECT * FROM ("
                  "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score = $2 AND seq > $3 "
                  "ORDER BY seq ASC LIMIT $4) UNION ALL "
                  "(SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND score < $2 "
                  "ORDER BY score DESC, seq ASC LIMIT $4)) n ORDER BY score DESC, seq ASC LIMIT $4";
}

}  // namespace hub_pg

// Reads the neighbours on each side of the user by index walks and joins three pieces: above, self
// and below. RankOf runs once, for the user; the others are numbered by their distance from that
// rank.
bool HubPostgres::Around(uint64_t board, uint64_t user, int first, int last, int* rank, std::vector<wire::Entry>* out) {
  namespace h = hub_pg;
  out->clear();
  int sort = 0;
  int32_t score = 0;
  int64_t seq = 0;
  bool found = false;
  if (!Ready() || !BoardSort(board, &sort) || !EntryOf(board, user, &score, &seq, &found)) return false;
  if (!found) {
    *rank = 0;
    return true;
  }
  // The walks grow with the offsets, up to -first rows above and last rows below, so a
  // far-reaching window goes to the base class, which uses Rank and Range.
  if (first < -kAroundReach || last > kAroundReach) return HubStorage::Around(board, user, first, last, rank, out);
  *rank = RankOf(board, sort, score, seq);
  if (*rank < 0) return false;
  if (first > last) return true;
  // Rank 10 with first -4 and last 3 gives ranks 6 to 13, read as 4 rows above and 3 below. With
  // rank 2 the start is raised to 1, which leaves one row above.
  long long from = std::max<long long>(1, (long long)*rank + first), to = (long long)*rank + last;
  // Counted from the start of the window, so the cap cuts the lower end and may cut off the user's
  // own row as well.
  to = std::min<long long>(to, from + wire::kMaxEntries - 1);
  // Reached when the window ends above the top, as with rank 2 and last -3, where to is -1. The
  // list is then empty and the call succeeds.
  if (to < from) return true;
  // Ranks from..to: those above the user (nearest first, so numbered downwards), the user, those below.
  auto neighbours = [&](bool better, long long k, std::vector<wire::Entry>* got) {
    h::Rows r = h::Run(conn_, h::NeighbourSql(sort, better),
                       h::Params().Int(h::Id(board)).Int(score).Int(seq).Int(k));
    for (int i = 0; i < r.count(); ++i) {
      // Row 0 is the nearest: for rank 10 the better side is numbered 9, 8, 7 and the other side
      // 11, 12, 13.
      int at = better ? *rank - 1 - i : *rank + 1 + i;
      // Column 2 is seq, which the query needs for its ordering but an entry does not carry.
      got->push_back(wire::Entry{uint64_t(r.Int(i, 0)), at, int32_t(r.Int(i, 1)), hub_storage::UnpackDetails(r.Bytes(i, 3)),
                                 uint64_t(r.Int(i, 4))});
    }
    return r.ok();
  };
  std::vector<wire::Entry> above, self, below;
  if (from < *rank && !neighbours(true, *rank - from, &above)) return false;
  // The walk starts right next to the user even if the window does not: offsets 2 to 4 read four
  // rows below, and the bounds test further down drops the nearest one.
  if (to > *rank && !neighbours(false, to - *rank, &below)) return false;
  // EntryOf did not read details and ugc, so they are fetched now, and only if the window covers
  // the user. If the row is not found any more, the request fails.
  if (from <= *rank && *rank <= to) {
    h::Rows r = h::Run(conn_, "SELECT details, ugc FROM entries WHERE board = $1 AND \"user\" = $2",
                       h::Params().Int(h::Id(board)).Int(h::Id(user)));
    if (r.count() != 1) return false;
    self.push_back(wire::Entry{user, *rank, score, hub_storage::UnpackDetails(r.Bytes(0, 0)), uint64_t(r.Int(0, 1))});
  }
  // above runs from the nearest upwards, so it is walked backwards to put the best rank first. The
  // bounds test drops rows lying between the user and a window that ends further up.
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    if (it->rank >= from && it->rank <= to) out->push_back(std::move(*it));
  }
  for (wire::Entry& e : self) out->push_back(std::move(e));
  for (wire::Entry& e : below) {
    if (e.rank >= from && e.rank <= to) out->push_back(std::move(e));
  }
  return true;
}

// A user listed twice still gets one entry, because ANY is a test on the row and does not multiply
// it.
bool HubPostgres::ForUsers(uint64_t board, const std::vector<uint64_t>& users, std::vector<wire::Entry>* out) {
  namespace h = hub_pg;
  out->clear();
  int sort = 0;
  if (!Ready() || !BoardSort(board, &sort)) return false;
  if (users.empty()) return true;
  // The users' own entries first (the ids as one bound array), then their ranks in one walk
  // down the index.
  std::string ids = "{";
  // Builds an array literal such as {5,-1}, signed because the elements are bigint. It consists of
  // digits, signs, commas and braces, so nothing in it needs quoting.
  for (size_t i = 0; i < users.size(); ++i) ids += (i ? "," : "") + std::to_string(h::Id(users[i]));
  ids += "}";
  h::Rows r = h::Run(conn_,
                     "SELECT \"user\", score, seq, details, ugc FROM entries WHERE board = $1 AND \"user\" = ANY($2::bigint[])",
                     h::Params().Int(h::Id(board)).Text(ids));
  if (!r.ok()) return false;
  std::vector<hub_storage::Row> rows;
  for (int i = 0; i < r.count(); ++i) {
    rows.push_back(hub_storage::Row{uint64_t(r.Int(i, 0)), int32_t(r.Int(i, 1)), r.Int(i, 2),
                                    hub_storage::UnpackDetails(r.Bytes(i, 3)), uint64_t(r.Int(i, 4))});
  }
  // Counts the entries that rank below a and above b, excluding both; -1 makes NumberRows fail.
  // For equal scores with seq 4 and 9 these are the rows with seq 5 to 8. For different scores it
  // adds the tail of a's score, the scores in between and the head of b's, with min and max
  // fitting the bounds to either sort direction.
  auto between = [&](const hub_storage::Row& a, const hub_storage::Row& b) -> int64_t {
    h::Rows c = a.score == b.score
                    ? h::Run(conn_, "SELECT COUNT(*) FROM entries WHERE board = $1 AND score = $2 AND seq > $3 AND seq < $4",
                             h::Params().Int(h::Id(board)).Int(a.score).Int(a.seq).Int(b.seq))
                    : h::Run(conn_,
                             "SELECT (SELECT COUNT(*) FROM entries WHERE board = $1 AND score = $2 AND seq > $3) + "
                             "(SELECT COUNT(*) FROM entries WHERE board = $1 AND score > $6 AND score < $7) + "
                             "(SELECT COUNT(*) FROM entries WHERE board = $1 AND score = $4 AND seq < $5)",
                             h::Params()
                                 .Int(h::Id(board))
                                 .Int(a.score)
                                 .Int(a.seq)
                                 .Int(b.score)
                                 .Int(b.seq)
                                 .Int(std::min(a.score, b.score))
                                 .Int(std::max(a.score, b.score)));
    return c.count() == 1 ? c.Int(0, 0) : -1;
  };
  // The query above has no ORDER BY, so the rows are unsorted; NumberRows sorts them, has the
  // first counted from the top and the others from their predecessor.
  return hub_storage::NumberRows(
      sort, std::move(rows), [&](const hub_storage::Row& row) { return RankOf(board, sort, row.score, row.seq); }, between,
      out);
}

int HubPostgres::AttachUgc(uint64_t board, uint64_t user, uint64_t ugc) {
  namespace h = hub_pg;
  if (!Ready()) return 2;
  h::Rows own = h::Run(conn_, "SELECT owner FROM ugc WHERE id = $1", h::Params().Int(h::Id(ugc)));
  // Unknown content, content of another user and a failed query share the same refusal.
  if (own.count() != 1 || uint64_t(own.Int(0, 0)) != user) return 2;
  h::Rows r = h::Run(conn_, "UPDATE entries SET ugc = $1 WHERE board = $2 AND \"user\" = $3",
                     h::Params().Int(h::Id(ugc)).Int(h::Id(board)).Int(h::Id(user)));
  // An UPDATE reports matching rows even if the value stays the same, so repeating the call still
  // gives 1. No match means that the user has no entry on the board.
  return r.changed() == 1 ? 1 : 2;
}

int HubPostgres::BindKey(uint64_t user, const std::vector<uint8_t>& key) {
  namespace h = hub_pg;
  if (!Ready() || key.empty()) return -1;
  // DO NOTHING without a named column covers both conflicts: the user already has a key, or the
  // key already has a user. Letting the insert decide avoids a gap between a check and the write
  // when several hubs share the server.
  if (!h::Run(conn_, "INSERT INTO identities (\"user\", key) VALUES ($1, $2) ON CONFLICT DO NOTHING",
              h::Params().Int(h::Id(user)).Bytes(key))
           .ok()) {
    return -1;
  }
  h::Rows r = h::Run(conn_, "SELECT key FROM identities WHERE \"user\" = $1", h::Params().Int(h::Id(user)));
  if (!r.ok()) return -1;
  if (r.count() == 0) return 0;  // the key is bound to another user
  // Equal for a binding just made and for a repeat of the same one; a difference means that the
  // user was bound to another key earlier.
  return r.Bytes(0, 0) == key ? 1 : 0;
}

// The unique index on key allows at most one row, so any row found is the answer. *user is written
// for result 1 alone.
int HubPostgres::UserOfKey(const std::vector<uint8_t>& key, uint64_t* user) {
  namespace h = hub_pg;
  if (!Ready() || key.empty()) return -1;
  h::Rows r = h::Run(conn_, "SELECT \"user\" FROM identities WHERE key = $1", h::Params().Bytes(key));
  if (!r.ok()) return -1;
  if (r.count() == 0) return 2;
  *user = uint64_t(r.Int(0, 0));
  return 1;
}

// Writes nothing, so a missing row simply means that the user is unbound; in BindKey the same
// finding means that the key was taken.
int HubPostgres::KeyBound(uint64_t user, const std::vector<uint8_t>& key) {
  namespace h = hub_pg;
  if (!Ready()) return -1;
  h::Rows r = h::Run(conn_, "SELECT key FROM identities WHERE \"user\" = $1", h::Params().Int(h::Id(user)));
  if (!r.ok()) return -1;
  if (r.count() == 0) return 2;
  return r.Bytes(0, 0) == key ? 1 : 0;
}

// A user with a single file of 500 bytes and nothing shared gives 500 + 1024 = 1524, or 0 when
// that file is the one named except. COALESCE is needed because SUM over no rows is NULL.
int64_t HubPostgres::StoredBytes(uint64_t user, const std::string& except) {
  namespace h = hub_pg;
  if (!Ready()) return -1;
  h::Rows r = h::Run(conn_,
                     "SELECT COALESCE((SELECT SUM(octet_length(data) + $3) FROM files WHERE \"user\" = $1 AND name <> $2), 0) + "
                     "COALESCE((SELECT SUM(octet_length(data) + $3) FROM ugc WHERE owner = $1), 0)",
                     h::Params().Int(h::Id(user)).Text(except).Int(kRowCost));
  return r.count() == 1 ? r.Int(0, 0) : -1;
}

// An empty file gives 0, so a result below zero is what marks a missing file or a failure.
int64_t HubPostgres::FileBytes(uint64_t user, const std::string& name) {
  namespace h = hub_pg;
  if (!Ready()) return -1;
  h::Rows r = h::Run(conn_, "SELECT octet_length(data) FROM files WHERE \"user\" = $1 AND name = $2",
                     h::Params().Int(h::Id(user)).Text(name));
  return r.count() == 1 ? r.Int(0, 0) : -1;
}

int64_t HubPostgres::StatCount(uint64_t user) {
  namespace h = hub_pg;
  if (!Ready()) return -1;
  h::Rows r = h::Run(conn_,
                     "SELECT (SELECT COUNT(*) FROM stats WHERE \"user\" = $1) + "
                     "(SELECT COUNT(*) FROM achievements WHERE \"user\" = $1)",
                     h::Params().Int(h::Id(user)));
  return r.count() == 1 ? r.Int(0, 0) : -1;
}

// An existing file has its data replaced as a whole. The single statement commits by itself, so no
// PgTransaction is needed.
bool HubPostgres::WriteFile(uint64_t user, const std::string& name, const std::vector<uint8_t>& bytes) {
  namespace h = hub_pg;
  if (!Ready()) return false;
  return h::Run(conn_,
                "INSERT INTO files (\"user\", name, data) VALUES ($1, $2, $3) ON CONFLICT (\"user\", name) DO UPDATE SET data = $3",
                h::Params().Int(h::Id(user)).Text(name).Bytes(bytes))
      .ok();
}

// changed is 0 for a missing file and for a failed statement alike, so both return false.
bool HubPostgres::DeleteFile(uint64_t user, const std::string& name) {
  namespace h = hub_pg;
  if (!Ready()) return false;
  return h::Run(conn_, "DELETE FROM files WHERE \"user\" = $1 AND name = $2", h::Params().Int(h::Id(user)).Text(name))
             .changed() == 1;
}

// The server copies the data within one statement, so the shared copy is independent of later
// changes to the file. RETURNING delivers the new id directly; BIGSERIAL starts at 1, which leaves
// 0 free to mean that nothing was shared.
uint64_t HubPostgres::ShareFile(uint64_t user, const std::string& name) {
  namespace h = hub_pg;
  if (!Ready()) return 0;
  h::Rows r = h::Run(conn_,
                     "INSERT INTO ugc (owner, name, data) SELECT \"user\", name, data FROM files "
                     "WHERE \"user\" = $1 AND name = $2 RETURNING id",
                     h::Params().Int(h::Id(user)).Text(name));
  return r.count() == 1 ? uint64_t(r.Int(0, 0)) : 0;
}

// The outputs are written only when the row was found, so a false return leaves them as they were.
bool HubPostgres::ReadUgc(uint64_t ugc, uint64_t* owner, std::string* name, std::vector<uint8_t>* bytes) {
  namespace h = hub_pg;
  if (!Ready()) return false;
  h::Rows r = h::Run(conn_, "SELECT owner, name, data FROM ugc WHERE id = $1", h::Params().Int(h::Id(ugc)));
  if (r.count() != 1) return false;
  *owner = uint64_t(r.Int(0, 0));
  *name = r.Text(0, 1);
  *bytes = r.Bytes(0, 2);
  return true;
}

// One transaction holds the whole batch, so a request that fails partway stores none of it. When a
// stat appears twice, the later value wins.
bool HubPostgres::StoreStats(uint64_t user, const std::vector<wire::Stat>& stats,
                             const std::vector<std::string>& achievements, std::vector<std::string>* fresh) {
  namespace h = hub_pg;
  fresh->clear();
  if (!Ready()) return false;
  h::PgTransaction t(conn_);
  if (!t.ok()) return false;
  for (const wire::Stat& st : stats) {
    if (!h::Run(conn_,
                "INSERT INTO stats (\"user\", name, value) VALUES ($1, $2, $3) ON CONFLICT (\"user\", name) DO UPDATE SET value = $3",
                h::Params().Int(h::Id(user)).Text(st.name).Int(st.value))
             .ok()) {
      // PostgreSQL would refuse the remaining statements after an error, so the loop stops here
      // and the PgTransaction destructor rolls back.
      return false;
    }
  }
  for (const std::string& a : achievements) {
    h::Rows r = h::Run(conn_, "INSERT INTO achievements (\"user\", name) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                       h::Params().Int(h::Id(user)).Text(a));
    if (!r.ok()) return false;
    // DO NOTHING reports zero changed rows for an achievement already held, so just the newly
    // inserted names are collected.
    if (r.changed() == 1) fresh->push_back(a);
  }
  if (t.Commit()) return true;
  // The names were gathered before the commit; as that did not succeed, they must not be reported
  // as new.
  fresh->clear();
  return false;
}

// A stat that was not stored and a failed query both return false and leave *value alone.
bool HubPostgres::GetStat(uint64_t user, const std::string& name, int32_t* value) {
  namespace h = hub_pg;
  if (!Ready()) return false;
  h::Rows r = h::Run(conn_, "SELECT value FROM stats WHERE \"user\" = $1 AND name = $2",
                     h::Params().Int(h::Id(user)).Text(name));
  if (r.count() != 1) return false;
  *value = int32_t(r.Int(0, 0));
  return true;
}

}  // namespace gumo::store
