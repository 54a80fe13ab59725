// Binary writer of UI project files: records laid out in the "TKTL" and "TKPR" chunks, every
// non-null pointer field listed in the relocation block at the end.
#include <cmath>
#include <functional>
#include <cstring>
#include <map>
#include <set>

#include "src/graphic/tidewalk/binary.h"
#include "src/graphic/tidewalk/format.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::uibuild {

namespace f = TideWalk::format;

// Nothing is wrapped to one turn: 45 gives 8192, -90 gives -16384 and 360 gives 65536. Halves
// round away from zero, as lround does.
int32_t DegreesToAngle(double degrees) { return int32_t(std::lround(degrees * 65536.0 / 360.0)); }

namespace {

// Thrown by Fail and caught in WriteProject, which turns it into the error string. It does not
// derive from std::exception, so a handler for that type would miss it.
struct Error {
  std::string message;
};
// Being noreturn, it lets callers use a looked-up iterator right after the check, and lets
// FindFont end without a return statement.
[[noreturn]] void Fail(std::string m) { throw Error{std::move(m)}; }

// A growing byte buffer in which records are addressed by offset from the start. Alloc may move
// the storage, so keep offsets across calls, not pointers into b. The setters write in the host's
// byte order and do no bounds check, so the bytes must have been allocated first.
class Blob {
 public:
  std::vector<uint8_t> b;
  // Positions of the pointer fields that were set, in the order of the Ptr calls. Write copies
  // them into the relocation block.
  std::vector<uint32_t> relocs;

  uint32_t Alloc(size_t size, size_t align = 8) {
    // Rounds the current end up to a multiple of align: with 13 bytes used and align 8, (13 + 7) /
    // 8 * 8 = 16. The padding and the new bytes are zero, so a field that is not written reads as
    // 0 or null.
    size_t at = (b.size() + align - 1) / align * align;
    b.resize(at + size, 0);
    return uint32_t(at);
  }
  void U8(uint32_t at, uint8_t v) { b[at] = v; }
  void U16(uint32_t at, uint16_t v) { memcpy(&b[at], &v, 2); }
  void U32(uint32_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
  void I32(uint32_t at, int32_t v) { memcpy(&b[at], &v, 4); }
  void F32(uint32_t at, float v) { memcpy(&b[at], &v, 4); }
  void F64(uint32_t at, double v) { memcpy(&b[at], &v, 8); }
  // Stores a file offset in an 8-byte pointer field and records the field for relocation. Target 0
  // means null: the field keeps its zero bytes and gets no relocation. That works because Write
  // puts the header at offset 0, so no record can start there.
  void Ptr(uint32_t at, uint32_t target) {
    if (target == 0) return;
    uint64_t v = target;
    memcpy(&b[at], &v, 8);
    relocs.push_back(at);
  }
  uint32_t String(const std::string& s) {
    // Alignment 1 packs strings without gaps. The extra byte is the terminator, already zero from
    // Alloc, and it also keeps &b[at] valid for an empty string.
    uint32_t at = Alloc(s.size() + 1, 1);
    memcpy(&b[at], s.data(), s.size());
    return at;
  }
};

// The stride of one key, which must agree with the offsets WriteTrack uses. A key with a 4-byte
// value takes 4 bytes of frame and 4 of value, 8 more for the two Hermite slopes, and 4 more for a
// per-key mode: 8, 16 and 20.
uint32_t KeySize(const TrackDesc& t) {
  bool f64 = t.type == 7;
  // Tracks with these codes hold a 16-bit value whatever their type says, so the choice must come
  // before the type is looked at. WriteTrack makes the same test.
  if (t.code == 17 || t.code == 18) {
    static const uint32_t kPattern[4] = {8, 8, 16, 20};
    return kPattern[t.interp & 3];
  }
  switch (t.interp & 3) {
    case 0: return f64 ? 16 : 8;
    case 1: return 8;
    case 2: return f64 ? 24 : 16;
    default: return f64 ? 32 : 20;
  }
}

// Turns one ProjectDesc into file bytes. Arrays of records are reserved first and filled in
// afterwards, with strings and sub-records appended behind them, so a parent can store offsets to
// its children. Any rule that is broken ends the work through Fail. A Writer serves for one Write
// call, since that call moves the buffer out and leaves the lookup tables filled.
class Writer {
 public:
  explicit Writer(const ProjectDesc& p) : p_(p) {}

  std::vector<uint8_t> Write() {
    // Must come before the project record is written: WriteCells and WriteFont look textures up by
    // name in the table this fills.
    IndexTextures();
    blob_.Alloc(f::kHeaderSize);
    // Texture lists first, so they exist while the scenes are built.
    uint32_t tl = blob_.Alloc(f::kChunkPayload);
    blob_.U32(tl, f::kTagTextures);
    uint32_t lists = blob_.Alloc(p_.textureLists.size() * f::texlist::kSize);
    // The data offset counts from the start of the chunk, not of the file, so it is a plain number
    // and needs no relocation.
    blob_.U32(tl + f::kChunkDataOffset, lists - tl);
    blob_.U32(tl + f::kChunkDataCount, uint32_t(p_.textureLists.size()));
    for (size_t i = 0; i < p_.textureLists.size(); ++i) WriteTextureList(lists + uint32_t(i) * f::texlist::kSize, p_.textureLists[i]);
    uint32_t pr = blob_.Alloc(f::kChunkPayload);
    // The size of the texture chunk is known only once the next chunk has been placed. It leaves
    // out the chunk head but includes the padding before the project chunk.
    blob_.U32(tl + 4, pr - tl - f::kChunkHead);
    blob_.U32(pr, f::kTagProject);
    uint32_t rec = blob_.Alloc(f::project::kSize);
    blob_.U32(pr + f::kChunkDataOffset, rec - pr);
    WriteProjectRecord(rec);
    // An empty allocation adds just the padding up to the next multiple of 8, so the project
    // chunk's size covers it and the relocation block starts exactly at its end.
    uint32_t end = blob_.Alloc(0);
    blob_.U32(pr + 4, end - pr - f::kChunkHead);
    // Relocation block after the chunks.
    std::vector<uint32_t> relocs = blob_.relocs;
    // No pointer field may be set after this point, as the list has been copied and its length
    // fixes the size of the block. The entries are offsets of the fields, not of what they point
    // at.
    uint32_t rb = blob_.Alloc(f::kRelocEntries + relocs.size() * 4);
    blob_.U32(rb + f::kRelocCount, uint32_t(relocs.size()));
    for (size_t i = 0; i < relocs.size(); ++i) blob_.U32(rb + f::kRelocEntries + uint32_t(i) * 4, relocs[i]);
    // The header is filled in last because it holds the offset of the relocation block. Its own
    // size, like those of the chunks, leaves out the chunk head.
    blob_.U32(0, f::kTagFile);
    blob_.U32(4, f::kHeaderSize - f::kChunkHead);
    blob_.U32(f::kHeaderChunkCount, 2);
    blob_.U32(f::kHeaderRelocOffset, rb);
    return std::move(blob_.b);
  }

 private:
  void IndexTextures() {
    for (size_t l = 0; l < p_.textureLists.size(); ++l) {
      for (size_t t = 0; t < p_.textureLists[l].size(); ++t) {
        const TextureDesc& d = p_.textureLists[l][t];
        // Cells and fonts name a texture without its list, so names have to be unique across all
        // lists, not just within one.
        if (!textures_.emplace(d.name, std::make_pair(uint16_t(l), uint16_t(t))).second)
          Fail("texture \"" + d.name + "\" declared twice");
      }
    }
  }

  void WriteTextureList(uint32_t at, const std::vector<TextureDesc>& list) {
    uint32_t recs = blob_.Alloc(list.size() * f::texture::kSize);
    blob_.U32(at + f::texlist::kCount, uint32_t(list.size()));
    // With an empty list, recs is merely the place where the next record will go, so null is
    // written instead.
    blob_.Ptr(at + f::texlist::kTextures, list.empty() ? 0 : recs);
    for (size_t i = 0; i < list.size(); ++i) {
      const TextureDesc& t = list[i];
      uint32_t r = recs + uint32_t(i) * f::texture::kSize;
      blob_.Ptr(r + f::texture::kName, blob_.String(t.name));
      blob_.U16(r + f::texture::kWidth, t.width);
      blob_.U16(r + f::texture::kHeight, t.height);
      blob_.U32(r + f::texture::kFlags, t.flags);
      // A texture without crops keeps a null crop pointer. Otherwise each crop is four floats, 16
      // bytes, in the order left, top, right, bottom.
      if (!t.crops.empty()) {
        uint32_t c = blob_.Alloc(t.crops.size() * f::texture::kCropSize);
        for (size_t k = 0; k < t.crops.size(); ++k)
          for (int j = 0; j < 4; ++j) blob_.F32(c + uint32_t(k) * 16 + uint32_t(j) * 4, t.crops[k][size_t(j)]);
        blob_.Ptr(r + f::texture::kCrops, c);
      }
    }
  }

  // Fills a camera record that the caller has reserved: the one embedded in the project record, or
  // an element of a scene's camera array. Only the name is allocated here.
  void WriteCamera(uint32_t at, const CameraDesc& c) {
    blob_.Ptr(at + f::camera::kName, blob_.String(c.name));
    blob_.U32(at + f::camera::kId, c.id);
    for (int i = 0; i < 3; ++i) {
      blob_.F32(at + f::camera::kEye + uint32_t(i) * 4, c.eye[i]);
      blob_.F32(at + f::camera::kTarget + uint32_t(i) * 4, c.target[i]);
    }
    blob_.I32(at + f::camera::kFov, c.fov);
    blob_.F32(at + f::camera::kNear, c.nearZ);
    blob_.F32(at + f::camera::kFar, c.farZ);
  }

  void WriteProjectRecord(uint32_t rec) {
    // The scene count and the default scene index are 16-bit fields.
    if (p_.scenes.size() > 0xFFFF) Fail("too many scenes");
    uint16_t def = 0;
    // Without a name the default stays scene 0. With one, the first scene of that name is taken,
    // and an unknown name is an error even when the project has no scenes.
    if (!p_.defaultScene.empty()) {
      bool found = false;
      for (size_t i = 0; i < p_.scenes.size(); ++i)
        if (p_.scenes[i].name == p_.defaultScene) {
          def = uint16_t(i);
          found = true;
          break;
        }
      if (!found) Fail("default scene \"" + p_.defaultScene + "\" is not declared");
    }
    blob_.U16(rec + f::project::kSceneCount, uint16_t(p_.scenes.size()));
    blob_.U16(rec + f::project::kDefaultScene, def);
    blob_.U16(rec + f::project::kTextureListCount, uint16_t(p_.textureLists.size()));
    WriteCamera(rec + f::project::kCamera, p_.camera);
    blob_.F32(rec + f::project::kFrameRate, p_.frameRate);
    // The count is already 0 and the scene pointer stays null.
    if (p_.scenes.empty()) return;
    uint32_t scenes = blob_.Alloc(p_.scenes.size() * f::scene::kSize);
    blob_.Ptr(rec + f::project::kScenes, scenes);
    // Layer records of all scenes first, so reference casts can point at any of them.
    std::vector<uint32_t> layerArrays;
    for (size_t i = 0; i < p_.scenes.size(); ++i) {
      const SceneDesc& s = p_.scenes[i];
      // A scene without layers gets offset 0, which WriteScene passes to Ptr as null.
      uint32_t la = s.layers.empty() ? 0 : blob_.Alloc(s.layers.size() * f::layer::kSize);
      layerArrays.push_back(la);
      for (size_t l = 0; l < s.layers.size(); ++l) layerOffsets_[s.layers[l].name] = la + uint32_t(l) * f::layer::kSize;
    }
    // Runs after every layer record has its place. A reference cast in scene 0 can therefore point
    // at a layer of scene 1, whose record is still blank at that moment; only its offset matters.
    for (size_t i = 0; i < p_.scenes.size(); ++i) WriteScene(scenes + uint32_t(i) * f::scene::kSize, p_.scenes[i], uint32_t(i), layerArrays[i]);
  }

  // Here at and layers are records that WriteProjectRecord has reserved. The scene's index serves
  // as its id when none is given.
  void WriteScene(uint32_t at, const SceneDesc& s, uint32_t index, uint32_t layers) {
    blob_.Ptr(at + f::scene::kName, blob_.String(s.name));
    blob_.U32(at + f::scene::kId, s.id >= 0 ? uint32_t(s.id) : index);
    blob_.U32(at + f::scene::kFlags, s.flags);
    blob_.U32(at + f::scene::kLayerCount, uint32_t(s.layers.size()));
    blob_.Ptr(at + f::scene::kLayers, layers);
    blob_.U16(at + f::scene::kCameraCount, uint16_t(s.cameras.size()));
    // The index is checked just for scenes with cameras of their own; a scene without any uses the
    // project camera.
    if (!s.cameras.empty() && s.cameraIndex >= s.cameras.size()) Fail("scene \"" + s.name + "\": camera index outside its cameras");
    blob_.U16(at + f::scene::kCameraIndex, s.cameraIndex);
    if (!s.cameras.empty()) {
      uint32_t cams = blob_.Alloc(s.cameras.size() * f::camera::kSize);
      for (size_t i = 0; i < s.cameras.size(); ++i) WriteCamera(cams + uint32_t(i) * f::camera::kSize, s.cameras[i]);
      blob_.Ptr(at + f::scene::kCameras, cams);
    }
    blob_.F32(at + f::scene::kWidth, s.width);
    blob_.F32(at + f::scene::kHeight, s.height);
    for (size_t i = 0; i < s.layers.size(); ++i) WriteLayer(layers + uint32_t(i) * f::layer::kSize, s.layers[i], uint32_t(i));
  }

  // Writes the cell table and returns its offset, or 0 for no cells, which Ptr turns into null. A
  // cell is three 16-bit numbers: texture list, texture in that list, and crop.
  uint32_t WriteCells(const std::vector<CellDesc>& cells, const std::string& cast) {
    if (cells.empty()) return 0;
    uint32_t at = blob_.Alloc(cells.size() * f::image::kCellRefSize, 2);
    for (size_t i = 0; i < cells.size(); ++i) {
      uint32_t c = at + uint32_t(i) * f::image::kCellRefSize;
      // All three numbers stay 0xFFFF for a cell without a texture, so blank cells keep their
      // place in the table and later cell indices do not shift.
      uint16_t list = 0xFFFF, tex = 0xFFFF, crop = 0xFFFF;
      if (!cells[i].texture.empty()) {
        auto it = textures_.find(cells[i].texture);
        if (it == textures_.end()) Fail("cast \"" + cast + "\": texture \"" + cells[i].texture + "\" is not declared");
        list = it->second.first;
        tex = it->second.second;
        const TextureDesc& t = p_.textureLists[list][tex];
        // A texture must have at least one crop to be used in a cell, as even crop 0 is refused
        // when there are none. Crops that ResolveFonts adds count too, since fonts are laid out
        // before writing starts.
        if (cells[i].crop >= t.crops.size()) Fail("cast \"" + cast + "\": texture \"" + t.name + "\" has no crop " + std::to_string(cells[i].crop));
        crop = uint16_t(cells[i].crop);
      }
      blob_.U16(c, list);
      blob_.U16(c + 2, tex);
      blob_.U16(c + 4, crop);
    }
    return at;
  }

  // The block has the same size for both kinds and does not say which it holds. The caller stores
  // the kind beside the pointer, and must skip the call for kind 0, which would be written as a
  // reflection here.
  uint32_t WriteEffect(const EffectDesc& e) {
    uint32_t at = blob_.Alloc(f::kEffectDataSize);
    if (e.kind == 1) {
      blob_.U32(at + f::blur::kCount, e.copies);
      blob_.U32(at + f::blur::kInterval, e.interval);
      blob_.U32(at + f::blur::kFlags, e.flags);
      blob_.U32(at + f::blur::kTint, e.tint);
    } else {
      blob_.F32(at + f::reflect::kLine, e.line);
      blob_.F32(at + f::reflect::kFadeLength, e.fadeLength);
      blob_.F32(at + f::reflect::kFade1, e.fade[0]);
      blob_.F32(at + f::reflect::kFade2, e.fade[1]);
      blob_.U32(at + f::reflect::kFlags, e.flags);
      blob_.U32(at + f::reflect::kTint, e.tint);
    }
    return at;
  }

  // Takes the first font with the name. Fail does not return, so the end of the function is not
  // reached.
  const FontDesc& FindFont(const std::string& name, const std::string& cast) const {
    for (const FontDesc& font : p_.fonts)
      if (font.name == name) return font;
    Fail("cast \"" + cast + "\": font \"" + name + "\" is not declared");
  }

  uint32_t WriteFont(const FontDesc& font) {
    // Text casts that share a font share one glyph table. It is written when the first of them
    // needs it, so a font that no text cast uses leaves nothing in the file.
    auto known = fontTables_.find(font.name);
    if (known != fontTables_.end()) return known->second;
    auto tex = textures_.find(font.texture);
    if (tex == textures_.end()) Fail("font \"" + font.name + "\": texture \"" + font.texture + "\" is not declared");
    uint32_t at = blob_.Alloc(f::font::kSize);
    blob_.U32(at + f::font::kCount, uint32_t(font.glyphs.size()));
    if (!font.glyphs.empty()) {
      uint32_t g = blob_.Alloc(font.glyphs.size() * f::font::kGlyphSize, 2);
      for (size_t i = 0; i < font.glyphs.size(); ++i) {
        uint32_t e = g + uint32_t(i) * f::font::kGlyphSize;
        // A glyph is its text-cast code followed by the same list, texture and crop numbers as a
        // cell. The texture numbers repeat in each glyph because a font lies on a single texture.
        blob_.U16(e, font.glyphs[i].code);
        blob_.U16(e + 2, tex->second.first);
        blob_.U16(e + 4, tex->second.second);
        blob_.U16(e + 6, uint16_t(font.glyphs[i].crop));
      }
      blob_.Ptr(at + f::font::kGlyphs, g);
    }
    fontTables_[font.name] = at;
    return at;
  }

  uint32_t WriteText(const CastDesc& c) {
    const TextDesc& t = c.text;
    const FontDesc& font = FindFont(t.font, c.name);
    uint32_t at = blob_.Alloc(f::image::kTextSize);
    blob_.U32(at + f::text::kFlags, t.flags);
    // The string is already encoded for text casts, so its bytes are copied as they are. The extra
    // byte is the zero terminator.
    uint32_t str = blob_.Alloc(t.string.size() + 1, 1);
    memcpy(&blob_.b[str], t.string.data(), t.string.size());
    blob_.Ptr(at + f::text::kString, str);
    blob_.F32(at + f::text::kScaleX, t.scale[0]);
    blob_.F32(at + f::text::kScaleY, t.scale[1]);
    // The cast to unsigned keeps the bits of a negative margin: -3 is stored as 0xFFFD.
    for (int i = 0; i < 4; ++i) blob_.U16(at + f::text::kMargins + uint32_t(i) * 2, uint16_t(t.margin[i]));
    blob_.U16(at + f::text::kSpacing, uint16_t(t.spacing));
    // The cast's own line height wins, then the font's, then the pixel size. With 0 in both and a
    // 32-pixel font, 32 is written.
    int line = t.lineHeight ? t.lineHeight : (font.lineHeight ? font.lineHeight : font.pixelSize);
    blob_.U16(at + f::text::kLineHeight, uint16_t(line));
    blob_.Ptr(at + f::text::kFont, WriteFont(font));
    return at;
  }

  // Appends the record for the cast's kind and returns its offset. A plain cast returns 0, so its
  // node keeps a null type pointer.
  uint32_t WriteTypeData(const CastDesc& c) {
    switch (c.kind) {
      case CastKind::Plain: return 0;
      case CastKind::Image: {
        uint32_t at = blob_.Alloc(f::image::kSize);
        blob_.U32(at + f::image::kFlags, c.typeFlags);
        blob_.F32(at + f::image::kWidth, c.width);
        blob_.F32(at + f::image::kHeight, c.height);
        blob_.F32(at + f::image::kPivot, c.pivot[0]);
        blob_.F32(at + f::image::kPivot + 4, c.pivot[1]);
        for (int i = 0; i < 4; ++i) blob_.U32(at + f::image::kVertexColors + uint32_t(i) * 4, c.vertexColors[i]);
        for (int i = 0; i < 2; ++i) {
          if (c.cells[i].size() > 0xFFFF) Fail("cast \"" + c.name + "\": too many cells");
          // The initial cell is checked only for a table that has cells; an empty table gets count
          // 0 and a null pointer.
          if (!c.cells[i].empty() && c.initialCells[i] >= c.cells[i].size())
            Fail("cast \"" + c.name + "\": initial cell outside its cells");
          blob_.U16(at + f::image::kInitialCells + uint32_t(i) * 2, c.initialCells[i]);
          blob_.U16(at + f::image::kCellCounts + uint32_t(i) * 2, uint16_t(c.cells[i].size()));
          blob_.Ptr(at + f::image::kCellTables + uint32_t(i) * 8, WriteCells(c.cells[i], c.name));
        }
        // Text and effect are optional: when absent, their fields keep the zeros from Alloc.
        if (c.text.present) blob_.Ptr(at + f::image::kText, WriteText(c));
        if (c.effect.kind) {
          blob_.U32(at + f::image::kEffectKind, c.effect.kind);
          blob_.Ptr(at + f::image::kEffect, WriteEffect(c.effect));
        }
        return at;
      }
      case CastKind::Slice: {
        // Widened before multiplying, so the product of two 16-bit counts fits: 65535 * 65535 is
        // still below 2^32.
        uint32_t n = uint32_t(c.columns) * c.rows;
        if (n == 0) Fail("cast \"" + c.name + "\": a slice cast needs columns and rows");
        if (c.effect.kind && n > 9) Fail("cast \"" + c.name + "\": effects take slice casts of at most 9 slices");
        // The slice records follow the header in the same allocation, so they are found by
        // position and need no pointer.
        uint32_t at = blob_.Alloc(f::slice::kHeaderSize + n * f::slice::kRecordSize);
        blob_.U32(at + f::slice::kFlags, c.typeFlags);
        blob_.F32(at + f::slice::kWidth, c.width);
        blob_.F32(at + f::slice::kHeight, c.height);
        blob_.F32(at + f::slice::kPivot, c.pivot[0]);
        blob_.F32(at + f::slice::kPivot + 4, c.pivot[1]);
        for (int i = 0; i < 4; ++i) blob_.U32(at + f::slice::kVertexColors + uint32_t(i) * 4, c.vertexColors[i]);
        // A missing entry reads as -1, which means stretch. Size lists may therefore be shorter
        // than the grid, or empty to stretch everything.
        auto size = [](const std::vector<float>& v, size_t i) { return i < v.size() ? v[i] : -1.0f; };
        float fixedW = 0, fixedH = 0;
        uint16_t fixedCols = 0, fixedRows = 0;
        for (uint16_t i = 0; i < c.columns; ++i) {
          // Negative sizes stretch and stay out of the totals. For widths 20, -1, 30 the total is
          // 50 with 2 fixed columns. A width of 0 counts as fixed.
          if (size(c.columnWidths, i) < 0) continue;
          fixedW += size(c.columnWidths, i);
          ++fixedCols;
        }
        for (uint16_t i = 0; i < c.rows; ++i) {
          if (size(c.rowHeights, i) < 0) continue;
          fixedH += size(c.rowHeights, i);
          ++fixedRows;
        }
        // The runtime takes these totals as given: they must be the sums of the fixed sizes.
        blob_.F32(at + f::slice::kFixedWidthTotal, fixedW);
        blob_.F32(at + f::slice::kFixedHeightTotal, fixedH);
        blob_.U16(at + f::slice::kColumns, c.columns);
        blob_.U16(at + f::slice::kRows, c.rows);
        blob_.U16(at + f::slice::kFixedColumns, fixedCols);
        blob_.U16(at + f::slice::kFixedRows, fixedRows);
        blob_.U16(at + f::slice::kCellTableCount, uint16_t(c.cells[0].size()));
        blob_.Ptr(at + f::slice::kCellTable, WriteCells(c.cells[0], c.name));
        if (c.effect.kind) {
          blob_.U32(at + f::slice::kEffectKind, c.effect.kind);
          blob_.Ptr(at + f::slice::kEffect, WriteEffect(c.effect));
        }
        for (uint32_t s = 0; s < n; ++s) {
          uint32_t r = at + f::slice::kHeaderSize + s * f::slice::kRecordSize;
          // Slices run row by row: with 3 columns, slice 5 has column 5 % 3 = 2 and row 5 / 3 = 1.
          float w = size(c.columnWidths, s % c.columns), h = size(c.rowHeights, s / c.columns);
          // Bits 0 and 1 mark a fixed width and height. They are derived from the sizes, and the
          // mask on the next line keeps the caller's flags from changing them.
          uint32_t flags = (w >= 0 ? 1u : 0u) | (h >= 0 ? 2u : 0u);
          if (s < c.sliceFlags.size()) flags |= c.sliceFlags[s] & 0xF0;
          blob_.U32(r + f::slicerecord::kFlags, flags);
          blob_.F32(r + f::slicerecord::kFixedWidth, w >= 0 ? w : 0.0f);
          blob_.F32(r + f::slicerecord::kFixedHeight, h >= 0 ? h : 0.0f);
          blob_.U32(r + f::slicerecord::kColor, 0xFFFFFFFF);
          for (int k = 0; k < 4; ++k) blob_.U32(r + f::slicerecord::kVertexColors + uint32_t(k) * 4, 0xFFFFFFFF);
          // By default the slices cycle through the cells: with 4 cells, slice 5 shows cell 1. An
          // entry in sliceCells overrides this, and a negative one leaves the slice without a
          // cell.
          uint16_t cell = c.cells[0].empty() ? 0xFFFF : uint16_t(s % c.cells[0].size());
          if (s < c.sliceCells.size()) {
            int32_t v = c.sliceCells[s];
            if (v >= int32_t(c.cells[0].size())) Fail("cast \"" + c.name + "\": slice cell outside its cells");
            cell = v < 0 ? 0xFFFF : uint16_t(v);
          }
          blob_.U16(r + f::slicerecord::kCell, cell);
        }
        return at;
      }
      case CastKind::Reference: {
        // The table covers the layers of all scenes and holds places reserved by
        // WriteProjectRecord, so the layer may be declared later than this cast.
        auto it = layerOffsets_.find(c.referenceLayer);
        if (it == layerOffsets_.end()) Fail("cast \"" + c.name + "\": referenced layer \"" + c.referenceLayer + "\" is not declared");
        uint32_t at = blob_.Alloc(f::reference::kSize);
        blob_.Ptr(at + f::reference::kLayer, it->second);
        return at;
      }
    }
    return 0;
  }

  // Fills a reserved layer record in two parts: the cast tree, then the animations. Three
  // numberings are in play: declaration index, node index (the position in the file) and cast id.
  // Links between casts use node indices, motions use ids.
  void WriteLayer(uint32_t at, const LayerDesc& l, uint32_t index) {
    const std::vector<CastDesc>& casts = l.casts;
    // Child and sibling links are 16-bit node indices with one value set aside for none. At this
    // limit the indices run from 0 to 65533.
    if (casts.size() > 0xFFFE) Fail("layer \"" + l.name + "\": too many casts");
    // Node order: tree pre-order, siblings in declaration order.
    std::map<std::string, size_t> byName;
    // Names need to be unique only within the layer, because parents and motions are looked up
    // there.
    for (size_t i = 0; i < casts.size(); ++i)
      if (!byName.emplace(casts[i].name, i).second) Fail("layer \"" + l.name + "\": cast \"" + casts[i].name + "\" declared twice");
    std::vector<std::vector<size_t>> children(casts.size() + 1);  // last: the roots
    for (size_t i = 0; i < casts.size(); ++i) {
      size_t parent = casts.size();
      if (!casts[i].parent.empty()) {
        auto it = byName.find(casts[i].parent);
        if (it == byName.end()) Fail("cast \"" + casts[i].name + "\": parent \"" + casts[i].parent + "\" is not declared in layer \"" + l.name + "\"");
        // Demanding an earlier parent rules out cycles and casts that are their own parent, so the
        // walk from the roots reaches every cast exactly once.
        if (it->second >= i) Fail("cast \"" + casts[i].name + "\": parent \"" + casts[i].parent + "\" must be declared before it");
        parent = it->second;
      }
      children[parent].push_back(i);
    }
    std::vector<size_t> order;  // node index -> declaration index
    std::vector<size_t> nodeOf(casts.size());
    // Numbers a cast before its children. For a, b (child of a), c, d (child of a) the order is a,
    // b, d, c, so nodeOf is 0, 1, 3, 2. It must be complete before any node is written, since a
    // sibling's index depends on the size of the subtree before it.
    std::function<void(size_t)> visit = [&](size_t d) {
      nodeOf[d] = order.size();
      order.push_back(d);
      for (size_t c : children[d]) visit(c);
    };
    for (size_t r : children[casts.size()]) visit(r);
    // Cast ids (motions name their cast by id).
    std::vector<uint32_t> ids(casts.size());
    std::set<uint32_t> used;
    for (size_t i = 0; i < casts.size(); ++i) {
      // Default ids share the number space with explicit ones: if the first cast has id 1 and the
      // second has none, both get 1 and the layer is refused.
      ids[i] = casts[i].id >= 0 ? uint32_t(casts[i].id) : uint32_t(i);
      // Motions store the cast id in 16 bits.
      if (ids[i] > 0xFFFF) Fail("cast \"" + casts[i].name + "\": id above 65535");
      if (!used.insert(ids[i]).second) Fail("layer \"" + l.name + "\": cast id " + std::to_string(ids[i]) + " used twice");
    }

    blob_.Ptr(at + f::layer::kName, blob_.String(l.name));
    blob_.U32(at + f::layer::kId, l.id >= 0 ? uint32_t(l.id) : index);
    blob_.U32(at + f::layer::kFlags, l.flags);
    blob_.U32(at + f::layer::kCastCount, uint32_t(casts.size()));
    // Bit 0 of the layer flags decides the size and layout of the cast data for the whole layer.
    bool is3D = l.flags & 1;
    if (!casts.empty()) {
      uint32_t nodes = blob_.Alloc(casts.size() * f::node::kSize);
      uint32_t dataSize = is3D ? f::castdata::kSize3D : f::castdata::kSize2D;
      // Nodes and cast data are parallel arrays: entry n of both belongs to the same cast, so both
      // must follow node order.
      uint32_t data = blob_.Alloc(casts.size() * dataSize);
      blob_.Ptr(at + f::layer::kNodes, nodes);
      blob_.Ptr(at + f::layer::kCastData, data);
      for (size_t n = 0; n < order.size(); ++n) {
        const CastDesc& c = casts[order[n]];
        uint32_t nr = nodes + uint32_t(n) * f::node::kSize;
        blob_.Ptr(nr + f::node::kName, blob_.String(c.name));
        blob_.U32(nr + f::node::kId, ids[order[n]]);
        uint32_t type = uint32_t(c.kind);
        // The low four bits hold the kind and replace whatever the description had there. The
        // order of CastKind is thus part of the file format: the default flags 0x60 on an image
        // cast become 0x61.
        blob_.U32(nr + f::node::kFlags, (c.flags & ~0xFu) | type);
        blob_.Ptr(nr + f::node::kTypeData, WriteTypeData(c));
        const auto& kids = children[order[n]];
        blob_.U16(nr + f::node::kFirstChild, kids.empty() ? f::node::kNone : uint16_t(nodeOf[kids[0]]));
        // Next sibling: the following cast with the same parent.
        size_t parent = c.parent.empty() ? casts.size() : byName[c.parent];
        const auto& sib = children[parent];
        uint16_t next = f::node::kNone;
        // The last sibling finds no successor and keeps kNone. In the example above, a links to
        // node 3 (c) and b to node 2 (d).
        for (size_t k = 0; k + 1 < sib.size(); ++k)
          if (sib[k] == order[n]) next = uint16_t(nodeOf[sib[k + 1]]);
        blob_.U16(nr + f::node::kNextSibling, next);
        if (!c.userData.empty()) {
          uint32_t table = blob_.Alloc(f::userdata::kTableSize);
          uint32_t entries = blob_.Alloc(c.userData.size() * f::userdata::kEntrySize);
          blob_.U32(table + f::userdata::kCount, uint32_t(c.userData.size()));
          blob_.Ptr(table + f::userdata::kEntries, entries);
          for (size_t u = 0; u < c.userData.size(); ++u) {
            uint32_t e = entries + uint32_t(u) * f::userdata::kEntrySize;
            blob_.Ptr(e + f::userdata::kKey, blob_.String(c.userData[u].first));
            // Each value sits in a 4-byte block of its own, because the entry holds a pointer to
            // it rather than the number.
            uint32_t v = blob_.Alloc(4, 4);
            blob_.U32(v, c.userData[u].second);
            blob_.Ptr(e + f::userdata::kValue, v);
          }
          blob_.Ptr(nr + f::node::kUserData, table);
        }
        uint32_t d = data + uint32_t(n) * dataSize;
        blob_.U32(d + f::castdata::kColor, c.color);
        blob_.U32(d + f::castdata::kSubColor, c.subColor);
        blob_.U8(d + f::castdata::kDisplay, c.display);
        // A 3D record takes all three axes and has no fit fields. A 2D record takes x and y, and
        // the z rotation alone; the other axes of the description are dropped.
        if (is3D) {
          for (int k = 0; k < 3; ++k) {
            blob_.F32(d + f::castdata::kPos + uint32_t(k) * 4, c.pos[k]);
            blob_.I32(d + f::castdata::kRot3D + uint32_t(k) * 4, c.rot[k]);
            blob_.F32(d + f::castdata::kScale3D + uint32_t(k) * 4, c.scale[k]);
          }
        } else {
          blob_.F32(d + f::castdata::kPos, c.pos[0]);
          blob_.F32(d + f::castdata::kPos + 4, c.pos[1]);
          blob_.I32(d + f::castdata::kRot2D, c.rot[2]);
          blob_.F32(d + f::castdata::kScale2D, c.scale[0]);
          blob_.F32(d + f::castdata::kScale2D + 4, c.scale[1]);
          blob_.U16(d + f::castdata::kFitPos, c.fitPos);
          blob_.U16(d + f::castdata::kFitScale, c.fitScale);
        }
      }
    }
    // Animations.
    uint32_t initial = 0;
    if (!l.initial.empty()) {
      bool found = false;
      for (size_t i = 0; i < l.animations.size(); ++i)
        if (l.animations[i].name == l.initial) {
          initial = uint32_t(i);
          found = true;
          break;
        }
      // This check comes before the early return below, so naming an initial animation in a layer
      // without animations is an error too.
      if (!found) Fail("layer \"" + l.name + "\": initial animation \"" + l.initial + "\" is not declared");
    }
    blob_.U32(at + f::layer::kAnimationCount, uint32_t(l.animations.size()));
    blob_.U32(at + f::layer::kInitialAnimation, initial);
    if (l.animations.empty()) return;
    uint32_t anims = blob_.Alloc(l.animations.size() * f::animation::kSize);
    blob_.Ptr(at + f::layer::kAnimations, anims);
    std::set<uint32_t> animIds;
    for (size_t i = 0; i < l.animations.size(); ++i) {
      const AnimationDesc& a = l.animations[i];
      uint32_t ar = anims + uint32_t(i) * f::animation::kSize;
      uint32_t id = a.id >= 0 ? uint32_t(a.id) : uint32_t(i);
      // Ids are compared within the layer, and indices used as default ids count as well.
      if (!animIds.insert(id).second) Fail("layer \"" + l.name + "\": animation id " + std::to_string(id) + " used twice");
      blob_.Ptr(ar + f::animation::kName, blob_.String(a.name));
      blob_.U32(ar + f::animation::kId, id);
      blob_.U32(ar + f::animation::kMotionCount, uint32_t(a.motions.size()));
      blob_.I32(ar + f::animation::kEndFrame, a.end);
      blob_.U8(ar + f::animation::kLoop, a.loop ? 1 : 0);
      if (a.motions.empty()) continue;
      uint32_t motions = blob_.Alloc(a.motions.size() * f::motion::kSize);
      blob_.Ptr(ar + f::animation::kMotions, motions);
      for (size_t m = 0; m < a.motions.size(); ++m) {
        const MotionDesc& md = a.motions[m];
        auto it = byName.find(md.cast);
        if (it == byName.end()) Fail("animation \"" + a.name + "\": motion for cast \"" + md.cast + "\" not in layer \"" + l.name + "\"");
        uint32_t mr = motions + uint32_t(m) * f::motion::kSize;
        // The id is stored, not the node index. In the example above, d sits at node 2 but its
        // default id is 3, and 3 is written.
        blob_.U16(mr + f::motion::kCastId, uint16_t(ids[it->second]));
        if (md.tracks.size() > 0xFFFF) Fail("too many tracks");
        blob_.U16(mr + f::motion::kTrackCount, uint16_t(md.tracks.size()));
        if (md.tracks.empty()) continue;
        uint32_t tracks = blob_.Alloc(md.tracks.size() * f::track::kSize);
        blob_.Ptr(mr + f::motion::kTracks, tracks);
        for (size_t t = 0; t < md.tracks.size(); ++t) WriteTrack(tracks + uint32_t(t) * f::track::kSize, md.tracks[t], a.name);
      }
    }
  }

  void WriteTrack(uint32_t at, const TrackDesc& t, const std::string& anim) {
    if (t.keys.size() > 0xFFFF) Fail("animation \"" + anim + "\": too many keys");
    // Frames may repeat but not go back. The default frame range below relies on this, taking the
    // first and last key as its ends.
    for (size_t k = 1; k < t.keys.size(); ++k)
      if (t.keys[k].frame < t.keys[k - 1].frame) Fail("animation \"" + anim + "\": keys must be in frame order");
    blob_.U16(at + f::track::kCode, t.code);
    blob_.U16(at + f::track::kKeyCount, uint16_t(t.keys.size()));
    // Bits 0-1 hold the interpolation, bits 4-7 the value type, bit 8 the repeat flag. Hermite (2)
    // with type 1 and repeat gives 0x112.
    blob_.U32(at + f::track::kFlags, (t.interp & 3) | (t.type & 15) << 4 | (t.repeat ? 0x100u : 0u));
    // Separate flags mark an explicit range because frame 0 is a valid bound. Keys at 10 and 40
    // give 10 to 40 by default; a track without keys or bounds gets 0 to 0.
    int32_t first = t.hasFirst ? t.first : (t.keys.empty() ? 0 : t.keys.front().frame);
    int32_t last = t.hasLast ? t.last : (t.keys.empty() ? 0 : t.keys.back().frame);
    blob_.I32(at + f::track::kFirst, first);
    blob_.I32(at + f::track::kLast, last);
    if (t.keys.empty()) return;
    uint32_t ks = KeySize(t);
    uint32_t keys = blob_.Alloc(t.keys.size() * ks);
    blob_.Ptr(at + f::track::kKeys, keys);
    bool pattern = t.code == 17 || t.code == 18;
    bool f64 = t.type == 7 && !pattern;
    for (size_t k = 0; k < t.keys.size(); ++k) {
      const KeyDesc& kd = t.keys[k];
      uint32_t p = keys + uint32_t(k) * ks;
      blob_.I32(p, kd.frame);
      if (pattern) {
        // The declared type does not affect how these values are stored, though it still goes into
        // the track flags.
        blob_.U16(p + 4, uint16_t(kd.value));
      } else {
        switch (t.type) {
          case 1: blob_.F32(p + 4, float(kd.value)); break;
          case 2:
          // The conversion drops the fraction towards zero: 2.9 becomes 2.
          case 4: blob_.I32(p + 4, int32_t(kd.value)); break;
          case 3:
          // One byte is written and the other three of the value field stay zero.
          case 8: blob_.U8(p + 4, kd.value != 0 ? 1 : 0); break;
          case 5:
          // These types come from bits; the key's value field is not read.
          case 6: blob_.U32(p + 4, kd.bits); break;
          case 7: blob_.F64(p + 8, kd.value); break;
          default: Fail("animation \"" + anim + "\": unknown value type " + std::to_string(t.type));
        }
      }
      // The slopes follow the value: at +8 and +12 behind a 4-byte value, at +16 and +20 behind a
      // double. The per-key mode comes right after them.
      uint32_t slopes = f64 ? 16 : 8;
      if ((t.interp & 3) >= 2) {
        blob_.F32(p + slopes, kd.in);
        blob_.F32(p + slopes + 4, kd.out);
      }
      if ((t.interp & 3) == 3) blob_.U32(p + (f64 ? 24 : 16), kd.mode);
    }
  }

  // A reference, so the description must outlive the Writer.
  const ProjectDesc& p_;
  Blob blob_;
  // Texture name to its list index and its index within that list.
  std::map<std::string, std::pair<uint16_t, uint16_t>> textures_;
  std::map<std::string, uint32_t> layerOffsets_;
  // Font name to the offset of its glyph table, filled on demand by WriteFont.
  std::map<std::string, uint32_t> fontTables_;
};

}  // namespace

std::vector<uint8_t> WriteProject(const ProjectDesc& project, std::string* error) {
  std::vector<uint8_t> bytes;
  // Fonts are laid out here unless the caller did it.
  ProjectDesc resolved;
  // Points at the caller's description, or at the local copy when fonts had to be laid out. The
  // copy is declared outside the loop so that it outlives the Writer that refers to it.
  const ProjectDesc* p = &project;
  for (const FontDesc& font : project.fonts) {
    if (font.resolved) continue;
    // The caller's project is const and ResolveFonts adds glyphs and crops, so it works on a copy.
    // One call handles all fonts and leaves resolved ones alone, so the loop stops at the first
    // that needs it.
    resolved = project;
    if (!ResolveFonts(&resolved, error)) return {};
    p = &resolved;
    break;
  }
  try {
    // Only Error is caught here; other exceptions, such as a failed allocation, pass through to
    // the caller.
    bytes = Writer(*p).Write();
  } catch (const Error& e) {
    if (error) *error = e.message;
    return {};
  }
  // What the loader would refuse (names too long, trees too deep, ...) is refused here already.
  std::string refused;
  // Reads the finished bytes back with the runtime's own loader. Nothing is returned unless it
  // accepts them, so a change to the layout here has to match that reader.
  if (!TideWalk::ReadProjectFile(bytes.data(), bytes.size(), &refused)) {
    if (error) *error = "the runtime would refuse this project: " + refused;
    return {};
  }
  return bytes;
}

// Messages from the second step carry no line number, since ProjectDesc does not keep the
// positions of its parts in the text.
std::vector<uint8_t> BuildProjectFromText(const std::string& text, std::string* error) {
  ProjectDesc p;
  if (!ParseProjectText(text, &p, error)) return {};
  return WriteProject(p, error);
}

}  // namespace gumo::uibuild
