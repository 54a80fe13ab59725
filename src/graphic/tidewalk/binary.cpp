/*
 * Turns the bytes of a UI project file into a tree of records, checking offsets, links and indices
 * on the way. ReadProjectFile copies the bytes and runs one Reader over them. The Reader takes the
 * relocation block first, because following a pointer needs it, then the texture and project
 * chunks, and settles cell and layer references last, when their targets are known. A failed check
 * throws BadFile, which ReadProjectFile turns into a null result and a message. Track keys and
 * user data values point into the copied bytes, so they last only as long as those bytes.
 */
#include "src/graphic/tidewalk/binary.h"

#include <cstring>
#include <unordered_set>

#include "src/graphic/tidewalk/format.h"

namespace TideWalk {

namespace f = format;

// Gives the bytes one key takes. The low two flag bits choose the interpolation and a 7 in bits 4
// to 7 chooses the 64-bit sizes: flags 0x72 give 24 bytes, 0x02 give 16. Codes 17 and 18 ignore
// those type bits, and interpolation 1 takes 8 bytes either way. ReadTrack steps through the
// stored keys by this size.
uint32_t KeySize(const TrackRecord& t) {
  uint32_t interp = t.flags & 3;
  bool f64 = ((t.flags >> 4) & 15) == 7;
  if (t.code == 17 || t.code == 18) {
    static const uint32_t kPattern[4] = {8, 8, 16, 20};
    return kPattern[interp];
  }
  switch (interp) {
    case 0: return f64 ? 16 : 8;
    case 1: return 8;
    case 2: return f64 ? 24 : 16;
    default: return f64 ? 32 : 20;
  }
}

// Copying the bytes allows an unaligned offset; a field that lies only partly inside the block
// reads as 0.
uint32_t EffectData::U32(uint32_t off) const {
  uint32_t v = 0;
  if (off + 4 <= sizeof bytes) memcpy(&v, bytes + off, 4);
  return v;
}

float EffectData::F32(uint32_t off) const {
  float v = 0;
  if (off + 4 <= sizeof bytes) memcpy(&v, bytes + off, 4);
  return v;
}

namespace {

constexpr size_t kMaxName = 256;
constexpr int kMaxDepth = 64;

// Thrown by Fail and caught only in ReadProjectFile, so a check deep in the record tree can stop
// the whole read without passing errors up.
struct BadFile {
  std::string message;
};

[[noreturn]] void Fail(std::string msg) { throw BadFile{std::move(msg)}; }

std::string Hex(uint64_t v) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

// Serves one file and one call of Read: the sets and lists below fill up while the records are
// read, and the later checks rely on them being complete.
class Reader {
 public:
  // A file of 4000 bytes allows 4000 / 4 + 64 = 1064 records.
  Reader(BinaryData& out) : out_(out), b_(out.bytes.data()), size_(out.bytes.size()) {
    budget_ = size_ / 4 + 64;
  }

  // Compares in two steps because off + len could wrap around, and size_ - off is taken only once
  // off is known not to exceed size_. In a file of 100 bytes, 4 bytes at 96 pass and 4 bytes at 97
  // fail.
  void Need(uint64_t off, uint64_t len, const char* what) const {
    if (off > size_ || len > size_ - off)
      Fail(std::string(what) + " at " + Hex(off) + " (" + std::to_string(len) +
           " bytes) lies outside the file of " + std::to_string(size_) + " bytes");
  }
  // Each record read counts against a budget proportional to the file size, so records that
  // share storage (offsets pointing at the same bytes) cannot blow up the work.
  void Spend(uint64_t n, const char* what) {
    if (n > budget_) Fail(std::string("too many records (") + what + ") for the file size");
    budget_ -= n;
  }
  uint8_t U8(uint64_t off) const { Need(off, 1, "field"); return b_[off]; }
  uint16_t U16(uint64_t off) const { Need(off, 2, "field"); return uint16_t(b_[off] | b_[off + 1] << 8); }
  uint32_t U32(uint64_t off) const {
    Need(off, 4, "field");
    uint32_t v;
    memcpy(&v, b_ + off, 4);
    return v;
  }
  int32_t I32(uint64_t off) const { return int32_t(U32(off)); }
  float F32(uint64_t off) const {
    uint32_t v = U32(off);
    float r;
    memcpy(&r, &v, 4);
    return r;
  }
  uint64_t U64(uint64_t off) const {
    Need(off, 8, "field");
    uint64_t v;
    memcpy(&v, b_ + off, 8);
    return v;
  }

  // Collects the file offsets of the 8-byte pointer fields and checks the value in each. Ptr can
  // then hand out a target offset after a mere lookup, and a listed field is never null.
  void ReadRelocations(uint32_t blockOffset) {
    Need(blockOffset, f::kRelocEntries, "relocation block");
    uint32_t count = U32(blockOffset + f::kRelocCount);
    uint32_t applied = U32(blockOffset + f::kRelocApplied);
    if (applied == 1) Fail("relocation block is marked as already applied (not a stored file)");
    Need(blockOffset + f::kRelocEntries, uint64_t(count) * 4, "relocation entries");
    // Comes after the check that the entries lie in the file, so a false count cannot ask for more
    // memory than the file size warrants.
    listed_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      int32_t at = I32(blockOffset + f::kRelocEntries + uint64_t(i) * 4);
      if (at < 0) Fail("relocation entry " + std::to_string(i) + " is negative");
      Need(uint64_t(at), 8, "relocated pointer field");
      if (!listed_.insert(uint32_t(at)).second)
        Fail("relocation entry " + std::to_string(i) + " lists field " + Hex(at) + " twice");
      uint64_t v = U64(uint64_t(at));
      if (v == 0) Fail("relocation entry " + std::to_string(i) + " lists a null pointer at " + Hex(at));
      if (v >= size_) Fail("pointer at " + Hex(at) + " points outside the file (" + Hex(v) + ")");
    }
  }

  // A pointer field: 0 for none, else a checked file offset of a listed (relocated) field.
  uint32_t Ptr(uint64_t field, const char* what) const {
    // A null field needs no listing. Any other must be listed, since the stored value was
    // range-checked only there.
    uint64_t v = U64(field);
    if (v == 0) return 0;
    if (!listed_.count(uint32_t(field)))
      Fail(std::string(what) + " pointer at " + Hex(field) + " is not in the relocation block");
    return uint32_t(v);  // in range: checked with the relocation block
  }
  // A pointer to count records of recordSize bytes; 0 only when count is 0 or the pointer is
  // allowed to be null.
  uint32_t Array(uint64_t field, uint64_t count, uint64_t recordSize, const char* what) {
    // Callers may index the whole array from the returned offset, and they resize their vectors
    // only after this call, so a count too large for the file fails before memory is taken. With a
    // count of 0 the pointer is returned as it is, possibly 0.
    uint32_t p = Ptr(field, what);
    if (count == 0) return p;
    if (p == 0) Fail(std::string(what) + ": " + std::to_string(count) + " records but a null pointer at " + Hex(field));
    Need(p, count * recordSize, what);
    Spend(count, what);
    return p;
  }
  // Returns false for a null pointer, which keeps a missing name apart from an empty one.
  bool Name(uint64_t field, std::string* out, const char* what) {
    uint32_t p = Ptr(field, what);
    if (p == 0) {
      out->clear();
      return false;
    }
    // The search ends at the file's end or after 257 bytes, whichever comes first: 10 bytes before
    // the end it looks at 10 bytes.
    const void* end = memchr(b_ + p, 0, std::min<size_t>(size_ - p, kMaxName + 1));
    if (!end) Fail(std::string(what) + " at " + Hex(p) + " is not terminated within " + std::to_string(kMaxName) + " bytes");
    out->assign(reinterpret_cast<const char*>(b_ + p), static_cast<const uint8_t*>(end) - (b_ + p));
    return true;
  }

  void ReadCamera(uint64_t at, CameraRecord* c) {
    Need(at, f::camera::kSize, "camera record");
    c->hasName = Name(at + f::camera::kName, &c->name, "camera name");
    c->id = U32(at + f::camera::kId);
    for (int i = 0; i < 3; ++i) {
      c->eye[i] = F32(at + f::camera::kEye + 4 * i);
      c->target[i] = F32(at + f::camera::kTarget + 4 * i);
    }
    c->fov = I32(at + f::camera::kFov);
    c->nearZ = F32(at + f::camera::kNear);
    c->farZ = F32(at + f::camera::kFar);
    c->carried = U32(at + f::camera::kCarried);
    c->carried2 = U64(at + f::camera::kCarried2);
  }

  std::vector<CellRef> ReadCells(uint64_t field, uint32_t count, const char* what) {
    std::vector<CellRef> cells;
    uint32_t p = Array(field, count, f::image::kCellRefSize, what);
    cells.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t at = p + uint64_t(i) * 6;
      cells[i] = {U16(at), U16(at + 2), U16(at + 4)};
      // Queued for CheckCell, which runs once both chunks are read, so cells do not depend on the
      // chunk order.
      cellsToCheck_.push_back(cells[i]);
    }
    return cells;
  }

  void ReadTrack(uint64_t at, TrackRecord* t, const std::string& where) {
    t->code = U16(at + f::track::kCode);
    t->keyCount = U16(at + f::track::kKeyCount);
    t->flags = U32(at + f::track::kFlags);
    t->firstFrame = I32(at + f::track::kFirst);
    t->lastFrame = I32(at + f::track::kLast);
    uint32_t ks = KeySize(*t);
    uint32_t p = Ptr(at + f::track::kKeys, "track keys");
    if (t->keyCount > 0) {
      if (p == 0) Fail(where + ": track has keys but a null key pointer");
      Need(p, uint64_t(t->keyCount) * ks, "track keys");
      // Points into the file's bytes rather than at a copy, so the bytes must not be resized while
      // the track is in use.
      t->keys = b_ + p;
      int32_t prev = 0;
      for (uint32_t k = 0; k < t->keyCount; ++k) {
        int32_t frame = I32(p + uint64_t(k) * ks);
        // Equal frames pass: 0, 10, 10, 25 is accepted and 0, 10, 5 is refused.
        if (k > 0 && frame < prev) Fail(where + ": track keys are not sorted by frame");
        prev = frame;
      }
    }
  }

  // Walks three levels: an animation holds motions, and each motion names a cast by id and holds
  // its own array of tracks. Both arrays go through Array, so nested counts draw on the same
  // budget.
  void ReadAnimation(uint64_t at, AnimationRecord* a, const std::string& layerName) {
    a->hasName = Name(at + f::animation::kName, &a->name, "animation name");
    a->id = U32(at + f::animation::kId);
    uint32_t motions = U32(at + f::animation::kMotionCount);
    a->endFrame = I32(at + f::animation::kEndFrame);
    a->loop = U8(at + f::animation::kLoop) != 0;
    std::string where = "layer \"" + layerName + "\" animation \"" + a->name + "\"";
    uint32_t mp = Array(at + f::animation::kMotions, motions, f::motion::kSize, "motion records");
    a->motions.resize(motions);
    for (uint32_t m = 0; m < motions; ++m) {
      uint64_t ma = mp + uint64_t(m) * f::motion::kSize;
      MotionRecord& mr = a->motions[m];
      mr.castId = U16(ma + f::motion::kCastId);
      uint16_t tracks = U16(ma + f::motion::kTrackCount);
      uint32_t tp = Array(ma + f::motion::kTracks, tracks, f::track::kSize, "track records");
      mr.tracks.resize(tracks);
      for (uint32_t t = 0; t < tracks; ++t) ReadTrack(tp + uint64_t(t) * f::track::kSize, &mr.tracks[t], where);
    }
  }

  // Copies the block whole; its fields can be read through EffectData's U32 and F32. A null
  // pointer gives false and leaves the output untouched.
  bool ReadEffect(uint64_t field, EffectData* out) {
    uint32_t p = Ptr(field, "effect data");
    if (!p) return false;
    Need(p, f::kEffectDataSize, "effect data");
    memcpy(out->bytes, b_ + p, f::kEffectDataSize);
    return true;
  }

  // Reads an image cast's text. hasString and hasFont tell a null pointer from an empty string or
  // a table of no glyphs.
  std::shared_ptr<const TextData> ReadText(uint64_t at, const std::string& where) {
    Need(at, f::image::kTextSize, "text data");
    Spend(1, "text data");
    auto t = std::make_shared<TextData>();
    t->flags = U32(at + f::text::kFlags);
    uint32_t str = Ptr(at + f::text::kString, "text string");
    if (str) {
      const void* end = memchr(b_ + str, 0, std::min<size_t>(size_ - str, f::text::kMaxString + 1));
      if (!end) Fail(where + ": text string not terminated within " + std::to_string(f::text::kMaxString) + " bytes");
      t->string.assign(reinterpret_cast<const char*>(b_ + str), static_cast<const uint8_t*>(end) - (b_ + str));
      t->hasString = true;
    }
    t->scale[0] = F32(at + f::text::kScaleX);
    t->scale[1] = F32(at + f::text::kScaleY);
    // Stored as signed 16-bit numbers: 0xFFFE reads as -2.
    for (int i = 0; i < 4; ++i) t->margin[i] = int16_t(U16(at + f::text::kMargins + 2 * i));
    t->spacing = int16_t(U16(at + f::text::kSpacing));
    t->lineHeight = int16_t(U16(at + f::text::kLineHeight));
    uint32_t font = Ptr(at + f::text::kFont, "font table");
    if (font) {
      Need(font, f::font::kSize, "font table");
      uint32_t count = U32(font + f::font::kCount);
      uint32_t gp = Array(font + f::font::kGlyphs, count, f::font::kGlyphSize, "font glyphs");
      t->glyphs.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        uint64_t g = gp + uint64_t(i) * f::font::kGlyphSize;
        GlyphRef& r = t->glyphs[i];
        r = {U16(g), U16(g + 2), U16(g + 4), U16(g + 6)};
        // A glyph's picture is a cell like any other, so it goes through the same later check.
        cellsToCheck_.push_back({r.list, r.texture, r.crop});
      }
      t->hasFont = true;
    }
    return t;
  }

  // Fills one cast. Image and slice data go to the layer's own lists and the node keeps the index
  // there. The layer's name must already be read, as the messages use it.
  void ReadNode(uint64_t at, CastNodeRecord* n, LayerRecord* layer, uint32_t index) {
    n->hasName = Name(at + f::node::kName, &n->name, "cast name");
    n->id = U32(at + f::node::kId);
    n->flags = U32(at + f::node::kFlags);
    n->firstChild = U16(at + f::node::kFirstChild);
    n->nextSibling = U16(at + f::node::kNextSibling);
    std::string where = "layer \"" + layer->name + "\" cast " + std::to_string(index);
    uint32_t td = Ptr(at + f::node::kTypeData, "cast type data");
    n->typeDataOffset = td;
    uint32_t type = n->Type();
    if ((type == kCastImage || type == kCastSlice || type == kCastReference) && td == 0)
      Fail(where + ": image, slice or reference cast without type data");
    if (type == kCastImage) {
      Need(td, f::image::kSize, "image type data");
      Spend(1, "image type data");
      ImageTypeData im;
      im.flags = U32(td + f::image::kFlags);
      im.width = F32(td + f::image::kWidth);
      im.height = F32(td + f::image::kHeight);
      im.pivot[0] = F32(td + f::image::kPivot);
      im.pivot[1] = F32(td + f::image::kPivot + 4);
      for (int i = 0; i < 4; ++i) im.vertexColors[i] = U32(td + f::image::kVertexColors + 4 * i);
      for (int i = 0; i < 2; ++i) {
        im.initialCells[i] = U16(td + f::image::kInitialCells + 2 * i);
        uint16_t count = U16(td + f::image::kCellCounts + 2 * i);
        im.cells[i] = ReadCells(td + f::image::kCellTables + 8 * i, count, "image cell table");
        // With 3 cells the initial index may be 0 to 2; an empty table leaves the index unchecked,
        // so a user of it must look at the table's size first.
        if (count > 0 && im.initialCells[i] >= count) Fail(where + ": initial cell outside the cell table");
      }
      uint32_t text = Ptr(td + f::image::kText, "text data");
      if (text) im.text = ReadText(text, where);
      im.effectKind = U32(td + f::image::kEffectKind);
      im.hasEffect = ReadEffect(td + f::image::kEffect, &im.effect);
      n->image = int32_t(layer->images.size());
      layer->images.push_back(std::move(im));
    } else if (type == kCastSlice) {
      Need(td, f::slice::kHeaderSize, "slice type data");
      Spend(1, "slice type data");
      SliceTypeData sl;
      sl.flags = U32(td + f::slice::kFlags);
      sl.width = F32(td + f::slice::kWidth);
      sl.height = F32(td + f::slice::kHeight);
      sl.pivot[0] = F32(td + f::slice::kPivot);
      sl.pivot[1] = F32(td + f::slice::kPivot + 4);
      for (int i = 0; i < 4; ++i) sl.vertexColors[i] = U32(td + f::slice::kVertexColors + 4 * i);
      sl.fixedWidthTotal = F32(td + f::slice::kFixedWidthTotal);
      sl.fixedHeightTotal = F32(td + f::slice::kFixedHeightTotal);
      sl.columns = U16(td + f::slice::kColumns);
      sl.rows = U16(td + f::slice::kRows);
      sl.fixedColumns = U16(td + f::slice::kFixedColumns);
      sl.fixedRows = U16(td + f::slice::kFixedRows);
      if (sl.fixedColumns > sl.columns || sl.fixedRows > sl.rows)
        Fail(where + ": more fixed columns or rows than the slice cast has");
      // Widened first because two 16-bit counts multiply as int and could overflow it: 65535 x
      // 65535 is above 2147483647.
      uint64_t slices = uint64_t(sl.columns) * sl.rows;
      if (slices == 0) Fail(where + ": slice cast without columns or rows");
      // The slice records follow the header directly, without a pointer, so their range is checked
      // here and not by Array.
      uint64_t records = td + f::slice::kHeaderSize;
      Need(records, slices * f::slice::kRecordSize, "slice records");
      Spend(slices, "slice records");
      sl.cells = ReadCells(td + f::slice::kCellTable, U16(td + f::slice::kCellTableCount), "slice cell table");
      sl.records.resize(slices);
      for (uint64_t i = 0; i < slices; ++i) {
        uint64_t r = records + i * f::slice::kRecordSize;
        SliceRecord& rec = sl.records[i];
        rec.flags = U32(r + f::slicerecord::kFlags);
        rec.width = F32(r + f::slicerecord::kFixedWidth);
        rec.height = F32(r + f::slicerecord::kFixedHeight);
        rec.color = U32(r + f::slicerecord::kColor);
        rec.subColor = U32(r + f::slicerecord::kSubColor);
        for (int k = 0; k < 4; ++k) rec.vertexColors[k] = U32(r + f::slicerecord::kVertexColors + 4 * k);
        rec.cell = U16(r + f::slicerecord::kCell);
        // 0xFFFF marks a slice without a cell and is the one value allowed beyond the table.
        if (rec.cell != 0xFFFF && rec.cell >= sl.cells.size()) Fail(where + ": slice cell index outside the cell table");
      }
      sl.effectKind = U32(td + f::slice::kEffectKind);
      sl.hasEffect = ReadEffect(td + f::slice::kEffect, &sl.effect);
      n->slice = int32_t(layer->slices.size());
      layer->slices.push_back(std::move(sl));
    } else if (type == kCastReference) {
      Need(td, f::reference::kSize, "reference data");
      // Kept as a file offset. The layer may be read later than this cast, so whether the offset
      // starts a layer is decided at the end of Read.
      n->referenceLayer = Ptr(td + f::reference::kLayer, "referenced layer");
      if (n->referenceLayer) referencesToCheck_.push_back({n->referenceLayer, where});
    }
    uint32_t ud = Ptr(at + f::node::kUserData, "user data table");
    if (ud) {
      Need(ud, f::userdata::kTableSize, "user data table");
      uint32_t count = U32(ud + f::userdata::kCount);
      uint32_t ep = Array(ud + f::userdata::kEntries, count, f::userdata::kEntrySize, "user data entries");
      n->userData.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        uint64_t ea = ep + uint64_t(i) * f::userdata::kEntrySize;
        Name(ea + f::userdata::kKey, &n->userData[i].key, "user data key");
        uint32_t v = Ptr(ea + f::userdata::kValue, "user data value");
        if (v) {
          // Only four bytes from the start of the value are checked here, and the value stays a
          // pointer into the file's bytes.
          Need(v, 4, "user data value");
          n->userData[i].value = b_ + v;
        }
      }
    }
  }

  // Node indices must form one tree reached from node 0: each node exactly once, no cycles,
  // depth bounded (the runtime walks children recursively).
  void CheckTree(const LayerRecord& layer) {
    // Each stack item is the first cast of a sibling chain with its depth. The inner loop follows
    // the chain and pushes each first child as a chain of its own. Since a cast seen before fails,
    // a loop in the links ends the walk instead of running forever.
    size_t n = layer.nodes.size();
    if (n == 0) return;
    std::vector<uint8_t> seen(n, 0);
    struct Item {
      uint16_t node;
      int depth;
    };
    std::vector<Item> stack{{0, 1}};
    size_t visited = 0;
    while (!stack.empty()) {
      Item it = stack.back();
      stack.pop_back();
      for (uint32_t i = it.node; i != 0xFFFF; i = layer.nodes[i].nextSibling) {
        if (i >= n) Fail("layer \"" + layer.name + "\": cast link " + std::to_string(i) + " outside its " + std::to_string(n) + " casts");
        if (seen[i]) Fail("layer \"" + layer.name + "\": cast " + std::to_string(i) + " is linked twice (the cast links are not a tree)");
        seen[i] = 1;
        ++visited;
        uint16_t child = layer.nodes[i].firstChild;
        if (child != 0xFFFF) {
          // Node 0 and its siblings have depth 1, so casts at depth 64 may exist but may not have
          // children.
          if (it.depth >= kMaxDepth) Fail("layer \"" + layer.name + "\": cast tree deeper than " + std::to_string(kMaxDepth));
          stack.push_back({child, it.depth + 1});
        }
      }
    }
    // With 3 casts where 0 links only to 1, two are visited and the third is reported as outside
    // the tree.
    if (visited != n) Fail("layer \"" + layer.name + "\": " + std::to_string(n - visited) + " casts are not in the cast tree");
  }

  // Casts and their cast data are parallel arrays: entry i of one belongs to entry i of the other.
  // The data record's size differs between 2D and 3D layers, so it is chosen before that array is
  // checked.
  void ReadLayer(uint64_t at, LayerRecord* l) {
    l->offset = uint32_t(at);
    layerOffsets_.insert(l->offset);
    l->hasName = Name(at + f::layer::kName, &l->name, "layer name");
    l->id = U32(at + f::layer::kId);
    l->flags = U32(at + f::layer::kFlags);
    uint32_t casts = U32(at + f::layer::kCastCount);
    // Links are 16-bit indices with 0xFFFF as the end mark, so the highest usable index is 65534.
    if (casts > 0xFFFF) Fail("layer \"" + l->name + "\" has more than 65535 casts");
    uint32_t np = Array(at + f::layer::kNodes, casts, f::node::kSize, "cast node records");
    uint32_t dataSize = l->Is3D() ? f::castdata::kSize3D : f::castdata::kSize2D;
    uint32_t dp = Array(at + f::layer::kCastData, casts, dataSize, "cast data records");
    l->nodes.resize(casts);
    l->castData.resize(casts);
    for (uint32_t i = 0; i < casts; ++i) {
      ReadNode(np + uint64_t(i) * f::node::kSize, &l->nodes[i], l, i);
      uint64_t d = dp + uint64_t(i) * dataSize;
      CastData& c = l->castData[i];
      c.color = U32(d + f::castdata::kColor);
      c.subColor = U32(d + f::castdata::kSubColor);
      c.display = U8(d + f::castdata::kDisplay);
      if (l->Is3D()) {
        for (int k = 0; k < 3; ++k) {
          c.pos[k] = F32(d + f::castdata::kPos + 4 * k);
          c.rot[k] = I32(d + f::castdata::kRot3D + 4 * k);
          c.scale[k] = F32(d + f::castdata::kScale3D + 4 * k);
        }
      } else {
        // A 2D record sets x, y and the z rotation; the remaining components keep the defaults of
        // CastData.
        c.pos[0] = F32(d + f::castdata::kPos);
        c.pos[1] = F32(d + f::castdata::kPos + 4);
        c.rot[2] = I32(d + f::castdata::kRot2D);
        c.scale[0] = F32(d + f::castdata::kScale2D);
        c.scale[1] = F32(d + f::castdata::kScale2D + 4);
        c.fitPos = U16(d + f::castdata::kFitPos);
        c.fitScale = U16(d + f::castdata::kFitScale);
      }
    }
    // Runs once all nodes are in place, as links may point forward.
    CheckTree(*l);
    uint32_t anims = U32(at + f::layer::kAnimationCount);
    uint32_t ap = Array(at + f::layer::kAnimations, anims, f::animation::kSize, "animation records");
    l->animations.resize(anims);
    for (uint32_t i = 0; i < anims; ++i) ReadAnimation(ap + uint64_t(i) * f::animation::kSize, &l->animations[i], l->name);
    l->initialAnimation = U32(at + f::layer::kInitialAnimation);
    // A layer without animations passes with any stored index, so the index counts only when the
    // list is not empty.
    if (anims > 0 && l->initialAnimation >= anims)
      Fail("layer \"" + l->name + "\": initial animation " + std::to_string(l->initialAnimation) + " of " + std::to_string(anims));
  }

  void ReadScene(uint64_t at, SceneRecord* s) {
    s->hasName = Name(at + f::scene::kName, &s->name, "scene name");
    s->id = U32(at + f::scene::kId);
    s->flags = U32(at + f::scene::kFlags);
    uint32_t layers = U32(at + f::scene::kLayerCount);
    uint32_t lp = Array(at + f::scene::kLayers, layers, f::layer::kSize, "layer records");
    uint16_t cameras = U16(at + f::scene::kCameraCount);
    s->cameraIndex = U16(at + f::scene::kCameraIndex);
    // A null camera pointer is accepted whatever the count says: the scene then has no cameras,
    // and its camera index is not checked.
    uint32_t cp = Ptr(at + f::scene::kCameras, "scene cameras");
    if (cp) {
      if (s->cameraIndex >= cameras)
        Fail("scene \"" + s->name + "\": camera index " + std::to_string(s->cameraIndex) + " outside its " + std::to_string(cameras) + " cameras");
      Need(cp, uint64_t(cameras) * f::camera::kSize, "camera records");
      Spend(cameras, "camera records");
      s->cameras.resize(cameras);
      for (uint32_t i = 0; i < cameras; ++i) ReadCamera(cp + uint64_t(i) * f::camera::kSize, &s->cameras[i]);
    }
    s->carried = U32(at + f::scene::kCarried);
    s->width = F32(at + f::scene::kWidth);
    s->height = F32(at + f::scene::kHeight);
    s->carried2 = U64(at + f::scene::kCarried2);
    s->layers.resize(layers);
    for (uint32_t i = 0; i < layers; ++i) ReadLayer(lp + uint64_t(i) * f::layer::kSize, &s->layers[i]);
  }

  void ReadProject(uint64_t chunk) {
    Need(chunk, f::kChunkPayload, "project chunk");
    uint64_t at = chunk + U32(chunk + f::kChunkDataOffset);
    Need(at, f::project::kSize, "project record");
    ProjectRecord& p = out_.project;
    uint16_t scenes = U16(at + f::project::kSceneCount);
    p.defaultScene = U16(at + f::project::kDefaultScene);
    p.textureListCount = U16(at + f::project::kTextureListCount);
    uint32_t sp = Array(at + f::project::kScenes, scenes, f::scene::kSize, "scene records");
    ReadCamera(at + f::project::kCamera, &p.camera);
    p.frameRate = F32(at + f::project::kFrameRate);
    p.scenes.resize(scenes);
    for (uint32_t i = 0; i < scenes; ++i) ReadScene(sp + uint64_t(i) * f::scene::kSize, &p.scenes[i]);
    out_.hasProject = true;
  }

  void ReadTextures(uint64_t chunk) {
    Need(chunk, f::kChunkPayload, "texture chunk");
    uint64_t at = chunk + U32(chunk + f::kChunkDataOffset);
    uint32_t lists = U32(chunk + f::kChunkDataCount);
    Need(at, uint64_t(lists) * f::texlist::kSize, "texture-list records");
    Spend(lists, "texture lists");
    out_.textureLists.resize(lists);
    // Runs parallel to out_.textureLists, so CheckCell can use a cell's list and texture numbers
    // on both.
    cropsAt_.assign(lists, {});
    for (uint32_t i = 0; i < lists; ++i) {
      uint64_t la = at + uint64_t(i) * f::texlist::kSize;
      uint32_t count = U32(la + f::texlist::kCount);
      uint32_t tp = Array(la + f::texlist::kTextures, count, f::texture::kSize, "texture records");
      auto& textures = out_.textureLists[i].textures;
      textures.resize(count);
      for (uint32_t t = 0; t < count; ++t) {
        uint64_t ta = tp + uint64_t(t) * f::texture::kSize;
        TextureRecord& tr = textures[t];
        if (!Name(ta + f::texture::kName, &tr.name, "texture name")) Fail("texture without a name");
        tr.width = U16(ta + f::texture::kWidth);
        tr.height = U16(ta + f::texture::kHeight);
        tr.flags = U32(ta + f::texture::kFlags);
        // The record does not say how many crop rectangles there are: those the cells use are
        // read once every cell is known (CheckCell), each where the file holds it.
        cropsAt_[i].push_back(Ptr(ta + f::texture::kCrops, "crop rectangles"));
      }
    }
  }

  // Order matters: relocations before any pointer is followed, both chunks before the queued
  // checks. A file without a project chunk is still accepted, with hasProject left as it was.
  void Read() {
    if (size_ < f::kHeaderSize) Fail("file of " + std::to_string(size_) + " bytes is too short for a UI project header");
    if (U32(0) != f::kTagFile) Fail("not a UI project file (no \"TKIF\" tag)");
    ReadRelocations(U32(f::kHeaderRelocOffset));
    uint32_t chunks = U32(f::kHeaderChunkCount);
    uint64_t at = 0;
    uint64_t texturesAt = 0, projectAt = 0;
    for (uint32_t i = 0; i < chunks; ++i) {
      Need(at, f::kChunkHead, "chunk head");
      // Steps over the current chunk (its head plus the length stored in it) and then looks at the
      // next one. The walk starts at offset 0, so the first step passes over the file's own
      // header.
      at += f::kChunkHead + uint64_t(U32(at + 4));
      Need(at, f::kChunkHead, "chunk head");
      uint32_t tag = U32(at);
      // The first chunk of each tag counts. 0 can stand for not found, since the walk is past the
      // first head by now.
      if (tag == f::kTagTextures && !texturesAt) texturesAt = at;
      if (tag == f::kTagProject && !projectAt) projectAt = at;
    }
    if (texturesAt) ReadTextures(texturesAt);
    if (projectAt) ReadProject(projectAt);
    for (const CellRef& c : cellsToCheck_) CheckCell(c);
    for (const auto& r : referencesToCheck_)
      if (!layerOffsets_.count(r.first)) Fail(r.second + ": referenced layer " + Hex(r.first) + " is not a layer record");
  }

  // An index of 0xFFFF in any of the three places means there is nothing to look up. Otherwise the
  // texture's crop list grows to the highest crop the cells use: with 3 crops read, a cell naming
  // crop 5 reads crops 3 to 5 and spends 3 from the budget; a later cell naming crop 2 returns at
  // once.
  void CheckCell(const CellRef& c) {
    if (c.list == 0xFFFF || c.texture == 0xFFFF || c.crop == 0xFFFF) return;
    if (c.list >= out_.textureLists.size()) Fail("cell refers to texture list " + std::to_string(c.list) + " of " + std::to_string(out_.textureLists.size()));
    const auto& tex = out_.textureLists[c.list].textures;
    if (c.texture >= tex.size()) Fail("cell refers to texture " + std::to_string(c.texture) + " of " + std::to_string(tex.size()));
    // Crops 0 .. c.crop must lie in the file; the ones not yet read are read now.
    TextureRecord& t = out_.textureLists[c.list].textures[c.texture];
    if (c.crop < t.crops.size()) return;
    const uint64_t at = cropsAt_[c.list][c.texture];
    const uint64_t end = at + (uint64_t(c.crop) + 1) * f::texture::kCropSize;
    if (at == 0 || end > size_)
      Fail("cell refers to crop " + std::to_string(c.crop) + " of texture \"" + t.name + "\", which lies outside the file");
    const size_t from = t.crops.size();
    Spend(c.crop + 1 - from, "crop rectangles");
    t.crops.resize(size_t(c.crop) + 1);
    for (size_t k = from; k <= c.crop; ++k) {
      const uint64_t ca = at + k * f::texture::kCropSize;
      t.crops[k] = {F32(ca), F32(ca + 4), F32(ca + 8), F32(ca + 12)};
    }
  }

 private:
  BinaryData& out_;
  // Points into out_.bytes, which must keep its size while the Reader works.
  const uint8_t* b_;
  size_t size_;
  uint64_t budget_;
  std::unordered_set<uint32_t> listed_;
  std::unordered_set<uint32_t> layerOffsets_;
  std::vector<CellRef> cellsToCheck_;
  std::vector<std::vector<uint32_t>> cropsAt_;  // per texture list and texture: crop rectangles (0 none)
  std::vector<std::pair<uint32_t, std::string>> referencesToCheck_;
};

}  // namespace

// Gives null on failure with the reason in error, which may be null when the caller does not want
// it.
std::shared_ptr<BinaryData> ReadProjectFile(const uint8_t* data, size_t size, std::string* error) {
  auto out = std::make_shared<BinaryData>();
  // Keeps offsets within int32_t, the type of the relocation entries, and makes narrowing them to
  // uint32_t lossless.
  if (size > 0x7FFFFFFF) {
    if (error) *error = "UI project file too large";
    return nullptr;
  }
  out->bytes.assign(data, data + size);
  try {
    // Only BadFile is caught; an exception such as a failed allocation passes on to the caller.
    Reader(*out).Read();
  } catch (const BadFile& e) {
    if (error) *error = e.message;
    return nullptr;
  }
  return out;
}

}  // namespace TideWalk
