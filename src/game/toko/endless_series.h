// The endless mode's series of opponents: who comes next, how the field speeds up with the wins,
// how strongly the opponents play, and the best-record rule.
//
// Rules of this module:
// - Six groups of characters (every id 0-23 once); the wins pick a tier, the tier's weights (per
//   cent, each row sums to 100) pick a group with one draw of the match random generator, and a
//   second draw picks a candidate of that group in table order. Candidates exclude the user's own
//   character and the last three defeated opponents; a group without candidates is drawn again.
// - Ids 24 and 25 (characters the user may hold beyond the roster) count as 2 and 6; any other id
//   of 24 or more counts as no character.
// - Pure functions; the random draws come from the caller.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace Gumo::Toko {

constexpr int kEndlessGroups = 6;
constexpr int kEndlessTiers = 7;
constexpr std::uint16_t kMaxEndlessWins = 999;

// The group table (255 ends a group) and the weights by tier.
extern const std::uint8_t kEndlessOpponentGroups[kEndlessGroups][5];
extern const std::uint8_t kEndlessOpponentWeights[kEndlessTiers][kEndlessGroups];
extern const std::uint8_t kEndlessLevelTable[16];

// 24 -> 2, 25 -> 6, other ids above 23 -> -1.
int MapEndlessCharacter(int id);
// Tier of the opponent choice: 0 for no wins, 6 above 50, else min((wins - 1) / 5, 6).
int EndlessChoiceTier(int wins);
// Tier of the field speed: count / 5 below 80 wins, else 16.
int EndlessSpeedTier(std::uint32_t wins);
// The field level of a speed tier (tiers above 15 use the last value).
std::uint8_t EndlessFieldLevel(int speedTier);

// The next opponent; rand(n) returns 0..n-1.
int ChooseEndlessOpponent(int userCharacter, const std::array<int, 3>& recent, int wins,
                          const std::function<std::uint16_t(std::uint16_t)>& rand);

// CPU type of an opponent: the character's own type plus one from 100 wins and one more from 501.
int EndlessCpuType(int characterCpuType, int wins);

}  // namespace Gumo::Toko
