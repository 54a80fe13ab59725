// Pictures of the roster's characters for the menus: a portrait per character (a round gumo
// creature in the character's hue, each with its own eyes, mouth and headgear) and the fever
// rule's chain-power chart of a character.
#pragma once
#include "tools/assetgen/art.h"

namespace gumo::assetgen::chara {

// The character's hue (turns) and main colour, as the match's pictures use it.
float CharacterHue(int character);
// A portrait filling the square (x, y)-(x + size, y + size): a rounded card in the character's
// colours with the creature on it.
void PaintPortrait(art::Canvas& canvas, int character, float x, float y, float size);
// The fever chain power of chains 1-12 as bars in the box, scaled to the roster's strongest.
void PaintFeverPower(art::Canvas& canvas, int character, float x, float y, float w, float h);
// 1-5: the character's fever power among the roster's.
int FeverPowerStars(int character);

}  // namespace gumo::assetgen::chara
