/*
 * Finds the active user's league record in the network save block and returns its league fields to
 * their starting values in memory, without writing the save file.
 */
#include "src/game/match/league_record.h"

namespace Gumo {

LeagueRecord* GetLeagueRecord() { return reinterpret_cast<LeagueRecord*>(GetNetworkSaveRecord() + kNetLeagueRecordOffset); }

void ResetLeagueRecord(LeagueRecord* r) {
  r->rate = kStartRate;
  r->word2 = 20;
  r->rank = 1;
  r->leagueFlags = static_cast<u8>(r->leagueFlags & ~(kLeagueMatchInProgress | kLeagueMaster));
  r->leagueMatches = 0;
  r->rankWins = 0;
  r->rankLosses = 0;
  r->promotionChances = 0;
  r->hometown = 0;
  r->otherHometown = 0;
  r->byte16 = 0;
  r->bestClass = 0;
  r->abandonCounter = 0;
}

}  // namespace Gumo
