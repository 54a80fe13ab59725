// Painters of the match's textures (used by the "match" generation step): the piece-skin
// sheets, the textures of the match scene archive, and the per-character and player-icon
// pictures. Each returns a DDS file image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::assetgen::art {
class Canvas;
}
namespace gumo::assetgen {
class PaintedWords;
}

namespace gumo::assetgen::match {

// Player colours: 1P red, 2P blue, 3P green, 4P yellow, then four more (RRGGBB; any slot reads
// as slot & 7).
uint32_t PlayerColour(int slot);
// A character's emblem (a disc in the character's hue with its code); alternate: the hue of its
// alternate costume.
void PaintEmblem(art::Canvas& canvas, int character, bool alternate, float cx, float cy, float r);

// The sheet of built-in skin 0-14 in the layout of src/game/skin/skin_sheet.h.
std::vector<uint8_t> PaintSkinSheet(int skinId);
// One piece of colour 1-5 (red, green, blue, yellow, purple) of built-in skin 0-14 as the sheet
// paints it, awake, in the 64 x 60 box at (x, y); links joins it to its neighbours as a
// connection cell does (1 below, 2 above, 4 right, 8 left).
void PaintSkinPiece(art::Canvas& canvas, int skinId, int colour, int links, float x, float y);

// The painted words (assets/text/painted_words*.txt) of the language a texture is painted in.
struct Words {
  const PaintedWords& words;
  bool english;
  // The word of a key with one word; word `index` of a key with `count` words.
  const std::string& Word(const std::string& key) const;
  const std::string& Word(const std::string& key, size_t index, size_t count) const;
};

// A label of a key's one word centred on (x, y): in English in the stroke font (letters `height`
// tall, strokes `stroke` wide); in Japanese in the installed font, its cell 1.3 x height tall and
// narrowed to at most `width` texels.
void PaintMatchLabel(art::Canvas& canvas, const Words& words, const std::string& key, float x, float y, float height,
                     float stroke, float width, uint32_t rgb);

// The chain hint's badge text of level 0-6 ("match.chain_hint": '#' stands for the chain count
// level + 2; level 6 reads "8 or more") centred on (x, y), white over a shadow: in English in the
// stroke font (letters `height` tall, strokes `stroke` wide), in Japanese in the installed font
// narrowed to at most `width` texels.
void PaintChainHintText(art::Canvas& canvas, const Words& words, int level, float x, float y, float height, float stroke,
                        float width);

// A texture of the scene archive by its name in assets/match/archives.txt, its words in a
// language; empty when the name is unknown.
std::vector<uint8_t> PaintSceneTexture(const std::string& name, const Words& words);
// The textures of the views around the fields and of the four-column view (match_view_art.cpp),
// by name; empty when the name is unknown.
std::vector<uint8_t> PaintViewTexture(const std::string& name, const Words& words);
// The winner's picture of the result window for character 0-25 (24 and 25 the alternate
// costumes of 2 and 6).
std::vector<uint8_t> PaintResultPicture(int character);
// Those of the in-match menus and replay overlays (match_menu_art.cpp).
std::vector<uint8_t> PaintMenuTexture(const std::string& name, const Words& words);
// Those of the replay playback's speed overlay and time counter (replay_art.cpp).
std::vector<uint8_t> PaintReplayTexture(const std::string& name, const Words& words);

// Per-character pictures (character 0-23).
std::vector<uint8_t> PaintFieldBackground(int character, bool rightSide);
std::vector<uint8_t> PaintCutInPicture(int character, int member);   // 0 fever, 1 counter, 2-4 chains
std::vector<uint8_t> PaintPortrait(int character);
std::vector<uint8_t> PaintOffsetPicture(int character, int slot);
std::vector<uint8_t> PaintOffsetBackground(int slot);

// The save icon of the overlays (scene archive member 45), painted with the boot road's art
// (gen_boot.cpp).
std::vector<uint8_t> PaintSaveIcon(const std::string& label);

// Player icons: member 0-215 of an icon archive of `size` pixels.
std::vector<uint8_t> PaintPlayerIcon(int member, int size);

}  // namespace gumo::assetgen::match
