// The hub's lasting data: leaderboards and their entries, cloud files, shared content and
// statistics, in one SQLite database (WAL mode) in the hub's data folder. The schema lives in
// hub_db.cpp and nowhere else, so a larger deployment can move it to a database server.
//
// Rules: one thread at a time (the hub's). Every value reaches SQL through bound parameters.
// A failed statement is logged and reported as a failure of that request; nothing is retried.
// Ranks are 1-based; a descending board ranks the higher score first, an ascending board the
// lower; equal scores rank the earlier upload first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/platform/store/wire.h"

struct sqlite3;

namespace gumo::store {

class HubDatabase {
 public:
  HubDatabase() = default;
  ~HubDatabase();
  HubDatabase(const HubDatabase&) = delete;
  HubDatabase& operator=(const HubDatabase&) = delete;

  // Opens or creates the database at path (":memory:" for a private one) and its schema.
  bool Open(const std::string& path);
  void Close();

  bool FindOrCreateBoard(const std::string& name, int sort, int display, uint64_t* board);
  // False when the board does not exist.
  bool BoardSort(uint64_t board, int* sort);

  struct Uploaded {
    bool changed = false;
    int32_t score = 0;
    int newRank = 0, previousRank = 0;
  };
  // method 1 keeps the better score, 2 replaces it.
  bool Upload(uint64_t board, uint64_t user, int method, int32_t score, const std::vector<int32_t>& details,
              Uploaded* out);
  // Entries ranked first..last (clamped to at least 1), at most wire::kMaxEntries.
  bool Range(uint64_t board, int first, int last, std::vector<wire::Entry>* out);
  // The user's rank, 0 when the user has no entry; -1 on failure.
  int Rank(uint64_t board, uint64_t user);
  // The users' entries (users without one are left out), in rank order.
  bool ForUsers(uint64_t board, const std::vector<uint64_t>& users, std::vector<wire::Entry>* out);
  // Result codes of the store (1 ok, 2 failed: no entry of the user, unknown content).
  int AttachUgc(uint64_t board, uint64_t user, uint64_t ugc);

  // Binds user to the public key the first time the user is seen: 1 when user is (now) bound
  // to key, 0 when user is bound to another key, -1 on failure.
  int BindKey(uint64_t user, const std::vector<uint8_t>& key);

  bool WriteFile(uint64_t user, const std::string& name, const std::vector<uint8_t>& bytes);
  bool DeleteFile(uint64_t user, const std::string& name);
  // A snapshot of the user's file as new shared content: its handle, 0 when there is no file.
  uint64_t ShareFile(uint64_t user, const std::string& name);
  bool ReadUgc(uint64_t ugc, uint64_t* owner, std::string* name, std::vector<uint8_t>* bytes);

  // Stores the user's statistics and achievements; *fresh gets the achievements new to the hub.
  bool StoreStats(uint64_t user, const std::vector<wire::Stat>& stats, const std::vector<std::string>& achievements,
                  std::vector<std::string>* fresh);
  bool GetStat(uint64_t user, const std::string& name, int32_t* value);

 private:
  bool Exec(const char* sql);
  bool EntryOf(uint64_t board, uint64_t user, int32_t* score, int64_t* seq, bool* found);
  int RankOf(uint64_t board, int sort, int32_t score, int64_t seq);

  sqlite3* db_ = nullptr;
  int64_t nextSeq_ = 1;
};

}  // namespace gumo::store
