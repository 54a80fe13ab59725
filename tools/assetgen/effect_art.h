// Painters of the match effects' textures (used by the "match" generation step): the effect and
// fever textures of the scene archive, in the layouts of src/game/view/effect_cells.h, and the
// named pictures ("art_*" textures) of the effect, call, finish, cut-in and attract-demo UI
// projects. Their words are painted words (assets/text/painted_words*.txt) of the language
// being written: in English in the stroke font, in Japanese in the installed font.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gumo::assetgen::match {

struct Words;

// An effect or fever texture of the scene archive by its name in assets/match/archives.txt;
// empty when the name is unknown.
std::vector<uint8_t> PaintEffectTexture(const std::string& name, const Words& words);

// The "art_*" textures of a UI project description (name and DDS image of each texture of its
// first list whose name this painter knows).
std::vector<std::pair<std::string, std::vector<uint8_t>>> PaintProjectArt(const std::string& description,
                                                                          const Words& words);

}  // namespace gumo::assetgen::match
