// UI project builder: a description of scenes, layers, casts, animations and textures, read from
// the text format of FORMAT.md, written as the binary UI project file the runtime loads.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/uibuild/paint.h"

namespace gumo::uibuild {

struct KeyDesc {
  int32_t frame = 0;
  double value = 0;     // numbers (rotations already in binary angles)
  uint32_t bits = 0;    // colours and u32 values
  float in = 0, out = 0;
  uint32_t mode = 1;    // per-key: 0 step, 1 linear, 2 Hermite
};

struct TrackDesc {
  uint16_t code = 0;
  uint32_t interp = 1;  // 0 step, 1 linear, 2 Hermite, 3 per key
  uint32_t type = 1;    // value type 1-8
  bool repeat = false;
  bool hasFirst = false, hasLast = false;
  int32_t first = 0, last = 0;
  std::vector<KeyDesc> keys;
};

struct MotionDesc {
  std::string cast;
  std::vector<TrackDesc> tracks;
};

struct AnimationDesc {
  std::string name;
  int64_t id = -1;  // -1: its index
  int32_t end = 0;
  bool loop = false;
  std::vector<MotionDesc> motions;
};

struct CellDesc {
  std::string texture;  // empty: no cell
  uint32_t crop = 0;
};

enum class CastKind { Plain, Image, Slice, Reference };

// A blur (kind 1) or reflection (kind 2) of an image or slice cast.
struct EffectDesc {
  uint32_t kind = 0;  // 0 none
  uint32_t copies = 0, interval = 0;             // blur
  float line = 0, fadeLength = 0, fade[2] = {1, 1};  // reflection
  uint32_t flags = 0;  // blend mode bits 0-3, direction bit 4, off bit 12
  uint32_t tint = 0xFFFFFFFF;
};

// Text of a text cast: the string (already in the text-cast encoding) drawn with a font of the
// project.
struct TextDesc {
  bool present = false;
  std::string font;
  std::string string;
  uint32_t flags = 0;  // wrap, line-height mode, alignments
  float scale[2] = {1, 1};
  int16_t margin[4] = {0, 0, 0, 0};  // left, right, top, bottom
  int16_t spacing = 0;
  int16_t lineHeight = 0;  // 0: the font's line height
};

struct CastDesc {
  std::string name;
  std::string parent;
  int64_t id = -1;  // -1: its declaration index
  CastKind kind = CastKind::Plain;
  uint32_t flags = (1u << 5) | (1u << 6);  // inherit colour and display flag
  uint32_t color = 0xFFFFFFFF, subColor = 0;
  uint8_t display = 1;
  float pos[3] = {0, 0, 0};
  int32_t rot[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  uint16_t fitPos = 0, fitScale = 0;
  float width = 0, height = 0;
  uint32_t typeFlags = 4u << 19;  // pivot at the centre
  uint32_t vertexColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // TL, BL, TR, BR
  std::vector<CellDesc> cells[2];
  float pivot[2] = {0, 0};  // explicit pivot (pivot mode 9)
  uint16_t initialCells[2] = {0, 0};
  uint16_t columns = 1, rows = 1;
  std::vector<float> columnWidths;  // per column: fixed width, or < 0 to stretch (default all)
  std::vector<float> rowHeights;
  std::vector<int32_t> sliceCells;   // per slice (row by row): cell index, -1 none (default s % count)
  std::vector<uint32_t> sliceFlags;  // per slice: flip and crop rotation (image flag bits 4-7)
  std::string referenceLayer;
  std::vector<std::pair<std::string, uint32_t>> userData;
  EffectDesc effect;
  TextDesc text;
};

struct LayerDesc {
  std::string name;
  int64_t id = -1;
  uint32_t flags = 0;  // bit 0 3D, bit 8 hidden, drawing modes
  std::string initial;  // initial animation name; empty: the first
  std::vector<CastDesc> casts;
  std::vector<AnimationDesc> animations;
};

struct CameraDesc {
  std::string name = "camera";
  uint32_t id = 0;
  float eye[3] = {0, 0, 1000};
  float target[3] = {0, 0, 0};
  int32_t fov = 8192;  // binary angle (45 degrees)
  float nearZ = 1, farZ = 10000;
};

struct SceneDesc {
  std::string name;
  int64_t id = -1;
  uint32_t flags = 0;
  float width = 1920, height = 1080;
  std::vector<CameraDesc> cameras;  // empty: the project camera
  uint16_t cameraIndex = 0;
  std::vector<LayerDesc> layers;
};

struct TextureDesc {
  std::string name;
  uint16_t width = 0, height = 0;
  uint32_t flags = 0;
  std::vector<std::array<float, 4>> crops;  // left, top, right, bottom, normalised
  // Paint statements of the texture's image ("paint fill 000000ff", ...): the generator paints
  // them into the texture pack; the project file does not hold them.
  std::vector<std::string> paint;
};

// A font of text casts: glyphs of a pixel size laid out on one texture of the project, drawn
// from the installed font ("MS PGothic" through fontconfig). The glyph table (codes and crops) is
// made when the project is written (ResolveFonts).
struct FontDesc {
  std::string name;
  std::string texture;   // the texture that holds the glyphs (declared with its size)
  int pixelSize = 32;    // cell height
  std::string chars;     // UTF-8: every character the font holds
  int lineHeight = 0;    // 0: the pixel size
  // Fixed cells: half the pixel size wide for ASCII, the pixel size otherwise (else the installed
  // font's advance widths; characters it lacks take fixed cells and stay blank).
  bool fixed = false;
  struct Glyph {
    uint16_t code = 0;   // text-cast code
    uint32_t codepoint = 0;
    uint32_t crop = 0;   // crop of the font's texture
    int x = 0, y = 0, width = 0, height = 0;  // cell in pixels
  };
  std::vector<Glyph> glyphs;
  bool resolved = false;
};

struct ProjectDesc {
  std::string defaultScene;  // empty: scene 0
  float frameRate = 60;
  CameraDesc camera;
  std::vector<std::vector<TextureDesc>> textureLists;
  std::vector<SceneDesc> scenes;
  std::vector<FontDesc> fonts;
};

// Lays out every font's glyphs on its texture (rows of cells, left to right, 2 pixels apart) and
// adds their crops to the texture. Fonts already resolved are left alone. False with a message
// when a font's texture is missing or too small, or a character has no text-cast code.
bool ResolveFonts(ProjectDesc* project, std::string* error);

// Reads the text description. On error returns false with "line N: message".
bool ParseProjectText(const std::string& text, ProjectDesc* out, std::string* error);
// Writes the binary project file. On error (unknown names, duplicate ids, bad indices) returns
// an empty vector with a message.
std::vector<uint8_t> WriteProject(const ProjectDesc& project, std::string* error);
// Both steps.
std::vector<uint8_t> BuildProjectFromText(const std::string& text, std::string* error);

// Paints the textures of one texture list: each texture's paint statements over a transparent
// image of its size (paint.h), then the glyphs of the fonts it holds. Returns (texture name,
// image) pairs in list order; false with a message for a bad statement or a texture without a
// size.
bool PaintTextures(const ProjectDesc& project, size_t list, std::vector<std::pair<std::string, Canvas>>* out,
                   std::string* error);

// Degrees to a binary angle (65536 = a full turn), rounded.
int32_t DegreesToAngle(double degrees);

}  // namespace gumo::uibuild

namespace gumo::uibuild {

// A texture pack: bytes 0-7 free, u32 entry count at +8, then 12-byte entries {u32 CRC-32 of
// "name.dds", u32 data offset counted from the entry's own first byte, u32 size}, then the data.
// Files are (texture name, file bytes).
std::vector<uint8_t> WriteTexturePack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

}  // namespace gumo::uibuild
