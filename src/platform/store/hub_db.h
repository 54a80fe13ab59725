// The hub's lasting data: leaderboards and their entries, cloud files, shared content,
// statistics and the keys that own user ids.
#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/platform/store/wire.h"

struct sqlite3;

namespace gumo::store {

// What the hub keeps beyond a session, behind one face with two backends: HubDatabase (an
// embedded SQLite file, the default) and HubPostgres (hub_pg.h, a PostgreSQL server several hub
// processes can share). Both keep the same tables and answer alike.
//
// Rules: one thread at a time per object (a storage worker's). Every value reaches SQL through bound parameters.
// A failed statement is logged and reported as a failure of that request; nothing is retried.
// A write returns success only once it is durable (synced to the disk, or committed with
// synchronous_commit on), so the hub may acknowledge it at once.
// Ranks are 1-based; a descending board ranks the higher score first, an ascending board the
// lower; equal scores rank the earlier upload first.
class HubStorage {
 public:
  virtual ~HubStorage() = default;

  // A board is made only while there are fewer than maxBoards.
  virtual bool FindOrCreateBoard(const std::string& name, int sort, int display, uint64_t* board,
                                 int64_t maxBoards = INT64_MAX) = 0;
  // False when the board does not exist.
  virtual bool BoardSort(uint64_t board, int* sort) = 0;

  struct Uploaded {
    bool changed = false;
    int32_t score = 0;
    int newRank = 0, previousRank = 0;
  };
  // method 1 keeps the better score, 2 replaces it.
  virtual bool Upload(uint64_t board, uint64_t user, int method, int32_t score, const std::vector<int32_t>& details,
                      Uploaded* out) = 0;
  // Entries ranked first..last (clamped to at least 1), at most wire::kMaxEntries.
  virtual bool Range(uint64_t board, int first, int last, std::vector<wire::Entry>* out) = 0;
  // The user's rank, 0 when the user has no entry; -1 on failure.
  virtual int Rank(uint64_t board, uint64_t user) = 0;
  // The entries ranked rank+first .. rank+last around the user's own rank (clamped to at least 1,
  // at most wire::kMaxEntries from the first), nothing when first > last; *rank gets the user's
  // rank, 0 when the user has no entry (then nothing is listed). This one takes the rank, then
  // the range from the top; a backend may walk the index from the user's entry instead.
  virtual bool Around(uint64_t board, uint64_t user, int first, int last, int* rank, std::vector<wire::Entry>* out);
  // The users' entries (users without one are left out), in rank order.
  virtual bool ForUsers(uint64_t board, const std::vector<uint64_t>& users, std::vector<wire::Entry>* out) = 0;
  // Result codes of the store (1 ok, 2 failed: no entry of the user, unknown content).
  virtual int AttachUgc(uint64_t board, uint64_t user, uint64_t ugc) = 0;

  // Binds user to the public key when neither is bound yet: 1 when user is (now) bound to key,
  // 0 when user is bound to another key (or key to another user), -1 on failure.
  virtual int BindKey(uint64_t user, const std::vector<uint8_t>& key) = 0;
  // The user the key is bound to: 1 found (in *user), 2 the key is not bound, -1 on failure.
  virtual int UserOfKey(const std::vector<uint8_t>& key, uint64_t* user) = 0;
  // Whether user is bound: 1 to key, 0 to another key, 2 not yet; -1 on failure.
  virtual int KeyBound(uint64_t user, const std::vector<uint8_t>& key) = 0;

  // What the user's files (all but the one named except) and shared content take, each counted
  // at its size plus kRowCost; -1 on failure.
  static constexpr int64_t kRowCost = 1024;
  virtual int64_t StoredBytes(uint64_t user, const std::string& except) = 0;
  // The size of the user's file, -1 when there is none (or on failure).
  virtual int64_t FileBytes(uint64_t user, const std::string& name) = 0;
  // The user's statistics and achievements; -1 on failure.
  virtual int64_t StatCount(uint64_t user) = 0;

  virtual bool WriteFile(uint64_t user, const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  virtual bool DeleteFile(uint64_t user, const std::string& name) = 0;
  // A snapshot of the user's file as new shared content: its handle, 0 when there is no file.
  virtual uint64_t ShareFile(uint64_t user, const std::string& name) = 0;
  virtual bool ReadUgc(uint64_t ugc, uint64_t* owner, std::string* name, std::vector<uint8_t>* bytes) = 0;

  // Stores the user's statistics and achievements; *fresh gets the achievements new to the hub.
  virtual bool StoreStats(uint64_t user, const std::vector<wire::Stat>& stats,
                          const std::vector<std::string>& achievements, std::vector<std::string>* fresh) = 0;
  virtual bool GetStat(uint64_t user, const std::string& name, int32_t* value) = 0;
};

namespace hub_storage {
// A board entry's details as stored (four little-endian bytes each) and back (at most
// wire::kMaxDetails).
std::vector<uint8_t> PackDetails(const std::vector<int32_t>& details);
std::vector<int32_t> UnpackDetails(const std::vector<uint8_t>& bytes);

// An entry as read for a download for users, before its rank is known.
struct Row {
  uint64_t user = 0;
  int32_t score = 0;
  int64_t seq = 0;
  std::vector<int32_t> details;
  uint64_t ugc = 0;
};
// Ranks rows the way the board does and numbers them: the first by rankOf (a count from the
// top), each next one by the one before plus the entries strictly between them (between, a
// count over that stretch of the index), so the work ends at the lowest of them instead of
// counting from the top for each. False when a count fails.
bool NumberRows(int sort, std::vector<Row> rows, const std::function<int(const Row&)>& rankOf,
                const std::function<int64_t(const Row& better, const Row& worse)>& between, std::vector<wire::Entry>* out);
}  // namespace hub_storage

// The SQLite backend: one database file (WAL mode, synchronous=FULL: a commit is on the disk
// before it returns) in the hub's data folder. Several HubDatabase objects may have the same file
// open, each used by one thread (the hub's storage workers): the upload order is a counter in the
// file, transactions take the write lock when they begin, and a connection waits a while
// (SetBusyTimeout) for another's write lock.
class HubDatabase : public HubStorage {
 public:
  HubDatabase() = default;
  ~HubDatabase() override;
  HubDatabase(const HubDatabase&) = delete;
  HubDatabase& operator=(const HubDatabase&) = delete;

  // Opens or creates the database at path (":memory:" for a private one) and its schema.
  bool Open(const std::string& path);
  // How long a statement waits for another connection's write lock before it fails (default two
  // seconds). Set before Open.
  void SetBusyTimeout(int ms) { busyTimeoutMs_ = ms; }
  void Close();

  // HubStorage
  bool FindOrCreateBoard(const std::string& name, int sort, int display, uint64_t* board,
                         int64_t maxBoards = INT64_MAX) override;
  bool BoardSort(uint64_t board, int* sort) override;

  bool Upload(uint64_t board, uint64_t user, int method, int32_t score, const std::vector<int32_t>& details,
              Uploaded* out) override;
  bool Range(uint64_t board, int first, int last, std::vector<wire::Entry>* out) override;
  int Rank(uint64_t board, uint64_t user) override;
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
  bool Exec(const char* sql);
  bool EntryOf(uint64_t board, uint64_t user, int32_t* score, int64_t* seq, bool* found);
  int RankOf(uint64_t board, int sort, int32_t score, int64_t seq);

  sqlite3* db_ = nullptr;
  int busyTimeoutMs_ = 2000;
};

}  // namespace gumo::store
