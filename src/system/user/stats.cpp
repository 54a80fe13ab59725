/*
 * Owns at most one statistics back end and forwards session and match reports to it. A non-null
 * pointer means a session is open; without one, reports are dropped.
 */
#include "src/system/user/stats.h"

#include <memory>

namespace gumo {
namespace {

std::unique_ptr<IStats> g_stats;

}  // namespace

void StartStatsSession() {
  if (g_stats) return;
  g_stats = std::make_unique<Stats>();
  g_stats->Open();
  g_stats->BeginSession();
}

void StartStatsSessionWith(std::unique_ptr<IStats> backEnd) {
  // Closes the old session before the null check, so passing null just ends it.
  EndStatsSession();
  if (!backEnd) return;
  g_stats = std::move(backEnd);
  g_stats->Open();
  g_stats->BeginSession();
}

void EndStatsSession() {
  if (!g_stats) return;
  g_stats->EndSession();
  g_stats->Close();
  g_stats.reset();
}

void StartStatsMatch(const uint64_t slotUsers[4], int kind) {
  if (g_stats) g_stats->BeginMatch(slotUsers, kind);
}

void EndStatsMatch() {
  if (g_stats) g_stats->EndMatch();
}

void BeginStatsMatch() {
  // Reports a pause; StartStatsMatch reports the match start.
  if (g_stats) g_stats->PauseMatch();
}

void ReportStatsElapsed(int kind) {
  if (g_stats) g_stats->ReportElapsed(kind);
}

void ReportStatsPlayTime() {
  if (g_stats) g_stats->ReportPlayTime();
}

bool IsStatsSessionOpen() { return g_stats != nullptr; }

}  // namespace gumo
