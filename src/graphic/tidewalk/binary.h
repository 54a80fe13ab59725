// A UI project file, checked and read into records. The loader copies the caller's bytes, checks
// every offset, count and relocation against the file before use, and refuses a bad file with a
// message naming what is wrong. Records keep file offsets (never addresses from the file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TideWalk {

// Run-time values of one cast (the 2D or 3D cast data record). A 2D cast keeps its rotation in
// rot[2] (the same property code as a 3D cast's z rotation).
struct CastData {
  uint32_t color = 0xFFFFFFFF;
  uint32_t subColor = 0;
  uint8_t display = 1;
  float pos[3] = {0, 0, 0};
  int32_t rot[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  uint16_t fitPos = 0;
  uint16_t fitScale = 0;
};

struct TrackRecord {
  uint16_t code = 0;
  uint16_t keyCount = 0;
  uint32_t flags = 0;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  const uint8_t* keys = nullptr;  // keyCount * KeySize bytes inside the owned file copy
};

struct MotionRecord {
  uint16_t castId = 0;
  std::vector<TrackRecord> tracks;
};

struct AnimationRecord {
  std::string name;
  bool hasName = false;
  uint32_t id = 0;
  int32_t endFrame = 0;
  bool loop = false;
  std::vector<MotionRecord> motions;
};

struct CellRef {
  uint16_t list = 0xFFFF, texture = 0xFFFF, crop = 0xFFFF;
};

// One glyph of a text cast's font table: a character code and the crop that draws it.
struct GlyphRef {
  uint16_t code = 0;
  uint16_t list = 0xFFFF, texture = 0xFFFF, crop = 0xFFFF;
};

// Text data of a text cast.
struct TextData {
  uint32_t flags = 0;  // bit 0 wrap, bit 1 line height from the tallest glyph, 2-3 / 4-5 alignments
  bool hasString = false;
  std::string string;  // the default string (bytes, two-byte codes kept as they are)
  float scale[2] = {1, 1};
  int16_t margin[4] = {0, 0, 0, 0};  // left, right, top, bottom
  int16_t spacing = 0;
  int16_t lineHeight = 0;
  bool hasFont = false;
  std::vector<GlyphRef> glyphs;
};

// The 40-byte effect record of a blur (kind 1) or a reflection (kind 2); fields are read by the
// effect that uses it.
struct EffectData {
  uint8_t bytes[40] = {};
  uint32_t U32(uint32_t off) const;
  float F32(uint32_t off) const;
};

struct ImageTypeData {
  uint32_t flags = 0;
  float width = 0, height = 0;
  float pivot[2] = {0, 0};
  uint32_t vertexColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // TL, BL, TR, BR
  uint16_t initialCells[2] = {0, 0};
  std::vector<CellRef> cells[2];
  std::shared_ptr<const TextData> text;  // null: no text data
  uint32_t effectKind = 0;
  bool hasEffect = false;
  EffectData effect;
};

struct SliceRecord {
  uint32_t flags = 0;  // bit 0 fixed width, bit 1 fixed height, 4-7 flip and rotation, 29 no second-colour blend
  float width = 0, height = 0;
  uint32_t color = 0xFFFFFFFF, subColor = 0;
  uint32_t vertexColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  uint16_t cell = 0xFFFF;
};

struct SliceTypeData {
  uint32_t flags = 0;
  float width = 0, height = 0;
  float pivot[2] = {0, 0};
  uint32_t vertexColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  float fixedWidthTotal = 0, fixedHeightTotal = 0;
  uint16_t columns = 0, rows = 0;
  uint16_t fixedColumns = 0, fixedRows = 0;
  std::vector<CellRef> cells;
  std::vector<SliceRecord> records;  // columns * rows, row by row
  uint32_t effectKind = 0;
  bool hasEffect = false;
  EffectData effect;
};

struct UserDataEntry {
  std::string key;
  const uint8_t* value = nullptr;  // at least 4 readable bytes, or null
};

enum CastType : uint32_t { kCastPlain = 0, kCastImage = 1, kCastSlice = 2, kCastReference = 3 };

struct CastNodeRecord {
  std::string name;
  bool hasName = false;
  uint32_t id = 0;
  uint32_t flags = 0;
  uint16_t firstChild = 0xFFFF;
  uint16_t nextSibling = 0xFFFF;
  uint32_t typeDataOffset = 0;
  int32_t image = -1;           // index into LayerRecord::images
  int32_t slice = -1;           // index into LayerRecord::slices
  uint32_t referenceLayer = 0;  // file offset of the referenced LayerRecord (reference casts)
  std::vector<UserDataEntry> userData;
  uint32_t Type() const { return flags & 15; }
};

struct LayerRecord {
  uint32_t offset = 0;  // file offset: the identity reference casts look layers up by
  std::string name;
  bool hasName = false;
  uint32_t id = 0;
  uint32_t flags = 0;
  std::vector<CastNodeRecord> nodes;
  std::vector<CastData> castData;  // the file's own cast values; its layers animate these
  std::vector<ImageTypeData> images;
  std::vector<SliceTypeData> slices;
  std::vector<AnimationRecord> animations;
  uint32_t initialAnimation = 0;
  bool Is3D() const { return flags & 1; }
};

struct CameraRecord {
  std::string name;
  bool hasName = false;
  uint32_t id = 0;
  float eye[3] = {0, 0, 0};
  float target[3] = {0, 0, -1};
  int32_t fov = 0;
  float nearZ = 1, farZ = 1000;
  uint32_t carried = 0;
  uint64_t carried2 = 0;
};

struct SceneRecord {
  std::string name;
  bool hasName = false;
  uint32_t id = 0;
  uint32_t flags = 0;
  std::vector<LayerRecord> layers;
  std::vector<CameraRecord> cameras;  // empty: the project's camera
  uint16_t cameraIndex = 0;
  uint32_t carried = 0;
  float width = 0, height = 0;
  uint64_t carried2 = 0;
};

struct TextureRecord {
  std::string name;
  uint16_t width = 0, height = 0;
  uint32_t flags = 0;
  struct Crop {
    float left, top, right, bottom;
  };
  std::vector<Crop> crops;
};

struct TextureListRecord {
  std::vector<TextureRecord> textures;
};

struct ProjectRecord {
  uint16_t defaultScene = 0;
  uint16_t textureListCount = 0;
  std::vector<SceneRecord> scenes;
  CameraRecord camera;
  float frameRate = 60;
};

// Bytes of one key of a track (by interpolation, value type and whether it is a cell-pattern
// track, codes 17 and 18).
uint32_t KeySize(const TrackRecord& t);

// The loaded file: an owned copy of its bytes and the records read from it. Kept alive by every
// object built from it.
class BinaryData {
 public:
  std::vector<uint8_t> bytes;
  bool hasProject = false;  // a "TKPR" chunk was present
  ProjectRecord project;
  std::vector<TextureListRecord> textureLists;
};

// Reads and checks a UI project file. Returns null and sets *error on a bad file.
std::shared_ptr<BinaryData> ReadProjectFile(const uint8_t* data, size_t size, std::string* error);

}  // namespace TideWalk
