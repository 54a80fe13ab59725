/*
 * Turns a win count into the next opponent, the field level and the CPU type, using constant
 * tables and no state of its own. ChooseEndlessOpponent maps the user's id, takes a row of weights
 * by tier and draws through the caller's generator. The field level takes two steps:
 * EndlessSpeedTier, then EndlessFieldLevel.
 */
#include "src/game/toko/endless_series.h"

#include <algorithm>

namespace Gumo::Toko {

const std::uint8_t kEndlessOpponentGroups[kEndlessGroups][5] = {
    {1, 13, 9, 19, 18}, {2, 11, 6, 16, 12}, {3, 8, 14, 0, 255}, {7, 4, 17, 23, 255}, {20, 15, 22, 255, 255},
    {21, 10, 5, 255, 255},
};

const std::uint8_t kEndlessOpponentWeights[kEndlessTiers][kEndlessGroups] = {
    {100, 0, 0, 0, 0, 0},   {60, 40, 0, 0, 0, 0},     {30, 40, 30, 0, 0, 0},    {20, 20, 35, 25, 0, 0},
    {10, 10, 25, 30, 25, 0}, {10, 10, 15, 20, 25, 20}, {10, 10, 15, 20, 20, 25},
};

const std::uint8_t kEndlessLevelTable[16] = {0, 1, 1, 3, 5, 13, 15, 17, 21, 31, 33, 43, 53, 63, 73, 83};

int MapEndlessCharacter(int id) {
  if (id == 24) return 2;
  if (id == 25) return 6;
  if (id < 0 || id > 23) return -1;
  return id;
}

int EndlessChoiceTier(int wins) {
  if (wins > 50) return 6;
  if (wins <= 0) return 0;
  // Wins 1 to 5 give tier 0, 6 gives 1, and 31 already reaches 6, where the minimum holds it.
  return std::min((wins - 1) / 5, 6);
}

int EndlessSpeedTier(std::uint32_t wins) { return wins < 80 ? static_cast<int>(wins / 5) : 16; }

std::uint8_t EndlessFieldLevel(int speedTier) { return kEndlessLevelTable[std::clamp(speedTier, 0, 15)]; }

int ChooseEndlessOpponent(int userCharacter, const std::array<int, 3>& recent, int wins,
                          const std::function<std::uint16_t(std::uint16_t)>& rand) {
  const int user = MapEndlessCharacter(userCharacter);
  const int tier = EndlessChoiceTier(wins);
  for (;;) {
    const int r = rand(100);
    int group = kEndlessGroups - 1;
    int sum = 0;
    for (int g = 0; g < kEndlessGroups; ++g) {
      sum += kEndlessOpponentWeights[tier][g];
      // With tier 1 and r = 72 the sums are 60 and 100, so group 1 is taken.
      if (r < sum) {
        group = g;
        break;
      }
    }
    int candidates[5];
    int count = 0;
    for (std::uint8_t id : kEndlessOpponentGroups[group]) {
      if (id == 255) break;
      if (id == user || std::find(recent.begin(), recent.end(), static_cast<int>(id)) != recent.end()) continue;
      candidates[count++] = id;
    }
    // The redraw loop can end in every tier: each gives weight to group 0, whose five characters
    // outnumber the four that can be excluded.
    if (count > 0) return candidates[rand(static_cast<std::uint16_t>(count))];
  }
}

int EndlessCpuType(int characterCpuType, int wins) {
  return characterCpuType + (wins > 99 ? 1 : 0) + (wins > 500 ? 1 : 0);
}

}  // namespace Gumo::Toko
