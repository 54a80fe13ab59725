// Play statistics sessions. On this platform no statistics leave the program: the session and
// match reports end in an empty back end, kept so that callers have their hooks.
#pragma once
#include <cstdint>
#include <memory>

namespace gumo {

class IStats {
 public:
  virtual ~IStats() = default;
  virtual void Open() {}
  virtual bool BeginSession() { return false; }
  virtual bool EndSession() { return false; }
  virtual bool BeginMatch(const uint64_t* /*slotUsers*/, int /*kind*/) { return false; }
  virtual bool EndMatch() { return false; }
  virtual bool PauseMatch() { return false; }
  // The match's elapsed-time report (kind 0: its play begins; 1: it leaves from the pause or
  // end menu) and its play-time report when the match task ends.
  virtual bool ReportElapsed(int /*kind*/) { return false; }
  virtual bool ReportPlayTime() { return false; }
  virtual void Close() {}
};

class Stats final : public IStats {};

// Start time and listener registration at start-up; closed at shutdown.
void StartStatsSession();
void EndStatsSession();
// Match start (local users by player slot, the match kind), end, and the start of a pause.
void StartStatsMatch(const uint64_t slotUsers[4], int kind);
void EndStatsMatch();
void BeginStatsMatch();
// The match's elapsed-time reports and its play-time report (see IStats).
void ReportStatsElapsed(int kind);
void ReportStatsPlayTime();
bool IsStatsSessionOpen();
// Opens a session on this back end in place of the platform's (tests); the open session, if
// any, is closed first.
void StartStatsSessionWith(std::unique_ptr<IStats> backEnd);

}  // namespace gumo
