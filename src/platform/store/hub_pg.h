// The hub's storage on a PostgreSQL server (libpq): the same tables as the SQLite file, so that
// several hub processes can share one database. Chosen by `gumo-storehub --db postgresql://...`.
//
// Rules (besides HubStorage's):
// - Open connects and creates the schema when missing, under an advisory lock so that hubs
//   starting together do not race. The connection string is never logged (it may hold a
//   password; libpq also reads PGPASSWORD and ~/.pgpass).
// - Upload order (which of equal scores ranks first) comes from a database sequence, so uploads
//   through different hubs are ordered too.
// - A text that holds a NUL byte, or is not UTF-8, fails its request (PostgreSQL text cannot
//   hold it); nothing is cut short.
// - A lost connection is reset before the next request; the request that met the loss fails.
//   Connecting waits at most ten seconds (connect_timeout), unless the connection string says.
// - The session runs with synchronous_commit on (set at every connect, checked): a commit has
//   reached the server's disk when it returns, whatever the server's own default.
#pragma once
#include <string>

#include "src/platform/store/hub_db.h"

struct pg_conn;

namespace gumo::store {

class HubPostgres : public HubStorage {
 public:
  HubPostgres() = default;
  ~HubPostgres() override;
  HubPostgres(const HubPostgres&) = delete;
  HubPostgres& operator=(const HubPostgres&) = delete;

  // A statement the server has not finished within ms is cancelled by the server (and fails);
  // 0 for no limit (the default). Set before Open.
  void SetStatementTimeout(int ms) { statementTimeoutMs_ = ms; }
  // conninfo: a libpq connection string or URL ("postgresql://user@host:port/db").
  bool Open(const std::string& conninfo);
  void Close();
  // The session's value of a server setting ("" when unknown), for tests.
  std::string Setting(const std::string& name);

  // HubStorage
  bool FindOrCreateBoard(const std::string& name, int sort, int display, uint64_t* board,
                         int64_t maxBoards = INT64_MAX) override;
  bool BoardSort(uint64_t board, int* sort) override;
  bool Upload(uint64_t board, uint64_t user, int method, int32_t score, const std::vector<int32_t>& details,
              Uploaded* out) override;
  bool Range(uint64_t board, int first, int last, std::vector<wire::Entry>* out) override;
  int Rank(uint64_t board, uint64_t user) override;
  // Walks the index from the user's entry (its nearest neighbours above and below) instead of
  // skipping the entries from the top, when the window lies within kAroundReach of the user.
  bool Around(uint64_t board, uint64_t user, int first, int last, int* rank, std::vector<wire::Entry>* out) override;
  static constexpr int kAroundReach = 1000;
  bool ForUsers(uint64_t board, const std::vector<uint64_t>& users, std::vector<wire::Entry>* out) override;
  int AttachUgc(uint64_t board, uint64_t user, uint64_t ugc) override;
  int BindKey(uint64_t user, const std::vector<uint8_t>& key) override;
  int UserOfKey(const std::vector<uint8_t>& key, uint64_t* user) override;
  int KeyBound(uint64_t user, const std::vector<uint8_t>& key) override;
  int64_t StoredBytes(uint64_t user, const std::string& except) override;
  int64_t FileBytes(uint64_t user, const std::string& name) override;
  int64_t StatCount(uint64_t user) override;
  bool WriteFile(uint64_t user, const std::string& name, const std::vector<uint8_t>& bytes) override;
  bool DeleteFile(uint64_t user, const std::string& name) override;
  uint64_t ShareFile(uint64_t user, const std::string& name) override;
  bool ReadUgc(uint64_t ugc, uint64_t* owner, std::string* name, std::vector<uint8_t>* bytes) override;
  bool StoreStats(uint64_t user, const std::vector<wire::Stat>& stats, const std::vector<std::string>& achievements,
                  std::vector<std::string>* fresh) override;
  bool GetStat(uint64_t user, const std::string& name, int32_t* value) override;

 private:
  bool Ready();
  bool Prepare();
  bool LimitStatements();
  bool EntryOf(uint64_t board, uint64_t user, int32_t* score, int64_t* seq, bool* found);
  int RankOf(uint64_t board, int sort, int32_t score, int64_t seq);

  pg_conn* conn_ = nullptr;
  int statementTimeoutMs_ = 0;
};

}  // namespace gumo::store
