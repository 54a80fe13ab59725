/*
 * Maps a character id to a fixed row of icon indices, row i serving character i; background and
 * frame are equal in each of the 24 rows.
 */
#include "src/game/skin/player_icon.h"

namespace Gumo::Skin {
namespace {

constexpr PlayerIcon kDefaults[24] = {
    {0, 6, 6},   {2, 0, 0},    {3, 0, 0},   {70, 0, 0},  {68, 24, 24}, {9, 24, 24}, {5, 6, 6},    {4, 6, 6},
    {71, 6, 6},  {69, 12, 12}, {8, 0, 0},   {6, 18, 18}, {13, 0, 0},   {26, 12, 12}, {31, 24, 24}, {7, 18, 18},
    {11, 12, 12}, {12, 18, 18}, {32, 12, 12}, {30, 6, 6}, {1, 18, 18},  {10, 12, 12}, {72, 12, 12}, {74, 18, 18},
};

}  // namespace

PlayerIcon GetCharacterDefaultPlayerIcon(int character) {
  // Both bounds are tested before indexing, so -1 or 24 gives row 0, {0, 6, 6}.
  return kDefaults[character >= 0 && character < 24 ? character : 0];
}

}  // namespace Gumo::Skin
