// Reader of the UI project text description (FORMAT.md).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "src/graphic/tidewalk/text.h"
#include "src/system/core/text.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::uibuild {

namespace {

// Carries a message from any depth of the parser to ParseProjectText, which adds the line number
// and returns false.
struct Error {
  std::string message;
};
// Being noreturn, it lets lookups such as Blend and Address end without a return value after a
// failed match.
[[noreturn]] void Fail(std::string m) { throw Error{std::move(m)}; }

// A property name as written on a track line, with the code stored for it and the defaults that
// the rest of that line may override.
struct Property {
  const char* name;
  uint16_t code;
  uint32_t type;    // default value type
  uint32_t interp;  // default interpolation
};

// The last two numbers index kTypes and kInterps: "pos_x" is f32 and linear, "display" is bool and
// step. "rot" and "rot_z" are two names for code 5. Key treats codes 3 to 5 as rotations, so a new
// rotation property outside that range would not have its degrees converted.
const Property kProperties[] = {
    {"pos_x", 0, 1, 1}, {"pos_y", 1, 1, 1}, {"pos_z", 2, 1, 1}, {"rot_x", 3, 4, 1}, {"rot_y", 4, 4, 1},
    {"rot", 5, 4, 1}, {"rot_z", 5, 4, 1}, {"scale_x", 6, 1, 1}, {"scale_y", 7, 1, 1}, {"scale_z", 8, 1, 1},
    {"color", 9, 5, 1}, {"display", 10, 3, 0}, {"width", 11, 1, 1}, {"height", 12, 1, 1},
    {"vcolor_tl", 13, 5, 1}, {"vcolor_tr", 14, 5, 1}, {"vcolor_bl", 15, 5, 1}, {"vcolor_br", 16, 5, 1},
    {"cell", 17, 2, 0}, {"cell2", 18, 2, 0}, {"subcolor", 20, 5, 1},
    {"color_r", 21, 1, 1}, {"color_g", 22, 1, 1}, {"color_b", 23, 1, 1}, {"color_a", 24, 1, 1},
    {"subcolor_r", 41, 1, 1}, {"subcolor_g", 42, 1, 1}, {"subcolor_b", 43, 1, 1}, {"subcolor_a", 44, 1, 1},
};

// The position in this list is the stored type value, so the order is fixed. Entry 0 is a
// placeholder that lets Track use 0 for "no match".
const char* const kTypes[] = {"", "f32", "i32step", "bool", "i32", "color", "u32", "f64", "flag"};
// Also stored by position. A track may use all four, but the mode of a single key accepts only the
// first three.
const char* const kInterps[] = {"step", "linear", "hermite", "perkey"};

// Fills the project statement by statement. There is no explicit nesting: a statement attaches to
// the most recently declared scene, layer, cast, animation, motion or track, so the order of lines
// decides ownership. A handler reads its words from left to right through Word, Num, Int and
// Color, which share the cursor pos_ and throw on bad input.
class Parser {
 public:
  explicit Parser(ProjectDesc* out) : p_(out) {}

  // Needs at least one token, since t[0] is the command. Only a pointer to the tokens is kept, so
  // they must outlive the call; the cursor starts at 1, just past the command.
  void Line(const std::vector<std::string>& t) {
    tok_ = &t;
    pos_ = 1;
    const std::string& cmd = t[0];
    if (cmd == "project") Project();
    else if (cmd == "camera") CameraLine();
    else if (cmd == "texture") Texture();
    else if (cmd == "crop" || cmd == "crop_px") Crop(cmd == "crop_px");
    else if (cmd == "scene") Scene();
    else if (cmd == "layer") Layer();
    else if (cmd == "cast") Cast();
    else if (cmd == "user") User();
    else if (cmd == "animation") Animation();
    else if (cmd == "motion") Motion();
    else if (cmd == "track") Track();
    else if (cmd == "key") Key();
    else if (cmd == "columns" || cmd == "rows") SliceSizes(cmd == "columns");
    else if (cmd == "slice_cells") SliceCells();
    else if (cmd == "slice_turn") SliceTurn();
    else if (cmd == "blur") BlurLine();
    else if (cmd == "reflect") ReflectLine();
    else if (cmd == "text") TextLine();
    else if (cmd == "font") FontLine();
    else Fail("unknown statement \"" + cmd + "\"");
  }

  // Statements whose argument is the rest of the line as written.
  void Raw(const std::string& cmd, const std::string& rest) {
    // The statement is only stored here; its syntax is not checked at this point.
    if (cmd == "paint") {
      if (!lastTexture_) Fail("paint before any texture");
      lastTexture_->paint.push_back(rest);
    } else if (cmd == "string") {
      TextDesc& t = CurCast().text;
      // A text line resets the cast's TextDesc, so it has to come first; a string given before it
      // would be wiped.
      if (!t.present) Fail("string before the cast's text line");
      std::string utf8;
      for (size_t i = 0; i < rest.size(); ++i) {
        // Only the two characters \n are turned into a line break; a backslash before anything
        // else stays as written.
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
          utf8 += '\n';
          ++i;
        } else {
          utf8 += rest[i];
        }
      }
      // A second string line replaces the first, whereas chars lines below add to the font's set.
      t.string = TideWalk::EncodeTextCastString(Utf8ToUtf16(utf8));
    } else if (cmd == "chars") {
      if (p_->fonts.empty()) Fail("chars before any font");
      p_->fonts.back().chars += rest;
    }
  }

 private:
  bool More() const { return pos_ < tok_->size(); }
  // Takes the next word and moves the cursor. The result refers into the caller's token list, so
  // it is valid while that line is being handled; what names the missing item in the message.
  const std::string& Word(const char* what) {
    if (!More()) Fail(std::string("missing ") + what);
    return (*tok_)[pos_++];
  }
  // The whole word must be a number. Range errors reported by strtod are refused, as are "inf" and
  // "nan".
  double Num(const char* what) {
    const std::string& s = Word(what);
    char* end = nullptr;
    errno = 0;
    double v = strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != 0 || errno != 0 || !std::isfinite(v)) Fail(std::string("bad number \"") + s + "\" for " + what);
    return v;
  }
  // Both bounds are inclusive. Base 0 means a prefix picks the radix: "0x10" is 16 and "010" is 8.
  // The 64-bit result leaves room for unsigned limits such as 0xFFFFFFFF.
  int64_t Int(const char* what, int64_t lo, int64_t hi) {
    const std::string& s = Word(what);
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(s.c_str(), &end, 0);
    if (end == s.c_str() || *end != 0 || errno != 0) Fail(std::string("bad integer \"") + s + "\" for " + what);
    if (v < lo || v > hi) Fail(std::string(what) + " " + s + " out of range");
    return v;
  }
  uint32_t Color(const char* what) {
    const std::string& s = Word(what);
    if (s.size() != 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Fail(std::string("colour \"") + s + "\" for " + what + " must be 8 hex digits RRGGBBAA");
    // Eight hex digits fit 32 bits exactly. "FF804020" is read as 0xFF804020 and returned as
    // 0x204080FF.
    uint32_t v = uint32_t(strtoul(s.c_str(), nullptr, 16));
    // RRGGBBAA as written; stored with red in the low byte.
    return (v >> 24 & 255) | (v >> 16 & 255) << 8 | (v >> 8 & 255) << 16 | (v & 255) << 24;
  }
  float Angle(const char* what) { return float(Num(what)); }

  // The Cur functions chain from here down, each asking its parent for the newest child. A new
  // layer therefore starts without a current cast, and a line that needs one fails instead of
  // reaching back to the previous layer. The references point into vectors, so don't hold one
  // across a push to that vector.
  SceneDesc& CurScene() {
    if (p_->scenes.empty()) Fail("no scene declared yet");
    return p_->scenes.back();
  }
  LayerDesc& CurLayer() {
    SceneDesc& s = CurScene();
    if (s.layers.empty()) Fail("no layer declared yet");
    return s.layers.back();
  }
  CastDesc& CurCast() {
    LayerDesc& l = CurLayer();
    if (l.casts.empty()) Fail("no cast declared yet");
    return l.casts.back();
  }
  // Animations hang off the layer, not the cast; casts and animations of a layer can be declared
  // in any order.
  AnimationDesc& CurAnimation() {
    LayerDesc& l = CurLayer();
    if (l.animations.empty()) Fail("no animation declared yet");
    return l.animations.back();
  }
  MotionDesc& CurMotion() {
    AnimationDesc& a = CurAnimation();
    if (a.motions.empty()) Fail("no motion declared yet");
    return a.motions.back();
  }
  TrackDesc& CurTrack() {
    MotionDesc& m = CurMotion();
    if (m.tracks.empty()) Fail("no track declared yet");
    return m.tracks.back();
  }

  // The result goes into the low four bits of a flags word, which callers clear first.
  static uint32_t Blend(const std::string& s) {
    if (s == "alpha") return 0;
    if (s == "add") return 1;
    if (s == "sub") return 2;
    if (s == "mul") return 3;
    Fail("blend mode \"" + s + "\" must be alpha, add, sub or mul");
  }

  CastDesc& CurSlice() {
    CastDesc& c = CurCast();
    if (c.kind != CastKind::Slice) Fail("cast \"" + c.name + "\" is not a slice cast");
    return c;
  }

  void SliceSizes(bool columns) {
    CastDesc& c = CurSlice();
    // The line replaces earlier sizes. A "*" is stored as -1, which is why written negative
    // numbers are refused; zero is accepted.
    std::vector<float>& v = columns ? c.columnWidths : c.rowHeights;
    v.clear();
    while (More()) {
      if ((*tok_)[pos_] == "*") {
        ++pos_;
        v.push_back(-1);
      } else {
        double n = Num("size");
        if (n < 0) Fail("slice sizes are positive or *");
        v.push_back(float(n));
      }
    }
    // The counts come from the "slice" attribute of the cast line: after "slice 3 2", a columns
    // line needs three entries and a rows line two.
    if (v.size() != (columns ? c.columns : c.rows)) Fail(std::string(columns ? "columns" : "rows") + " needs one size per slice column or row");
  }

  void SliceCells() {
    CastDesc& c = CurSlice();
    c.sliceCells.clear();
    while (More()) {
      // A "-" leaves the slice without a cell and is stored as -1, outside the accepted range of
      // indexes.
      if ((*tok_)[pos_] == "-") {
        ++pos_;
        c.sliceCells.push_back(-1);
      } else {
        c.sliceCells.push_back(int32_t(Int("cell index", 0, 65534)));
      }
    }
    if (c.sliceCells.size() != size_t(c.columns) * c.rows) Fail("slice_cells needs one entry per slice");
  }

  // slice_turn INDEX FLAGS...: flip h / v and quarter turns of one slice's crop.
  void SliceTurn() {
    CastDesc& c = CurSlice();
    size_t n = size_t(c.columns) * c.rows;
    // The flags array is created on first use with one zero entry per slice, so slices without a
    // slice_turn line keep 0.
    if (c.sliceFlags.size() != n) c.sliceFlags.assign(n, 0);
    size_t i = size_t(Int("slice index", 0, int64_t(n) - 1));
    uint32_t f = 0;
    while (More()) {
      const std::string& w = Word("slice flag");
      // Flips add up, while a later turn replaces an earlier one in bits 6 and 7. The digit at
      // w[4] is the number of quarter turns: "flip_h turn2" gives 0x10 | 0x80 = 0x90.
      if (w == "flip_h") f |= 0x10;
      else if (w == "flip_v") f |= 0x20;
      else if (w == "turn1" || w == "turn2" || w == "turn3") f = (f & ~0xC0u) | uint32_t(w[4] - '0') << 6;
      else Fail("slice flag \"" + w + "\" must be flip_h, flip_v, turn1, turn2 or turn3");
    }
    // Assigned, not merged: a second line for the same slice discards the flags of the first.
    c.sliceFlags[i] = f;
  }

  // A cast has a single effect, shared by blur and reflect. Both reset it before filling it in, so
  // the last such line wins.
  CastDesc& CurEffectOwner() {
    CastDesc& c = CurCast();
    if (c.kind != CastKind::Image && c.kind != CastKind::Slice) Fail("effects belong to image and slice casts");
    return c;
  }

  // Reads the optional tail of both effect lines, after their fixed arguments. "off" only sets bit
  // 12; the other parameters are still stored.
  void EffectOptions(EffectDesc& e) {
    while (More()) {
      const std::string& k = Word("effect attribute");
      if (k == "blend") e.flags = (e.flags & ~15u) | Blend(Word("blend mode"));
      else if (k == "tint") e.tint = Color("tint");
      else if (k == "off") e.flags |= 1u << 12;
      else Fail("unknown effect attribute \"" + k + "\"");
    }
  }

  // blur COPIES INTERVAL [blend M] [tint C] [off]
  void BlurLine() {
    EffectDesc& e = CurEffectOwner().effect;
    e = EffectDesc{};
    e.kind = 1;
    e.copies = uint32_t(Int("copies", 0, 256));
    e.interval = uint32_t(Int("interval", 0, 0xFFFF));
    EffectOptions(e);
  }

  // reflect x|y LINE FADE_LENGTH FADE1 FADE2 [blend M] [tint C] [off]
  void ReflectLine() {
    EffectDesc& e = CurEffectOwner().effect;
    e = EffectDesc{};
    e.kind = 2;
    const std::string& dir = Word("direction");
    if (dir != "x" && dir != "y") Fail("reflection direction must be x (across x = LINE) or y (across y = -LINE)");
    // Bit 4 selects the y direction; x leaves it clear.
    if (dir == "y") e.flags |= 0x10;
    e.line = float(Num("mirror line"));
    e.fadeLength = float(Num("fade length"));
    e.fade[0] = float(Num("fade value"));
    e.fade[1] = float(Num("fade value"));
    EffectOptions(e);
  }

  // text FONT [wrap] [tallest] [align_h left|center|right] [align_v top|center|bottom]
  //      [scale X Y] [margin L R T B] [spacing N] [line N]
  void TextLine() {
    CastDesc& c = CurCast();
    if (c.kind != CastKind::Image) Fail("text belongs to an image cast");
    TextDesc& t = c.text;
    // Starting afresh means a repeated text line also drops the string and options set before it.
    t = TextDesc{};
    t.present = true;
    t.font = Word("font name");
    // Besides the TextDesc, the cast's own type flags record in bit 8 that it carries text.
    c.typeFlags |= 1u << 8;
    while (More()) {
      const std::string& k = Word("text attribute");
      if (k == "wrap") t.flags |= 1;
      else if (k == "tallest") t.flags |= 2;
      else if (k == "align_h" || k == "align_v") {
        const std::string& a = Word("alignment");
        // 0, 1 and 2 are the stored alignments and 3 marks an unknown word. Horizontal goes to
        // bits 2-3 and vertical to bits 4-5: center with bottom gives 4 + 32 = 36.
        uint32_t v = (a == "center") ? 1 : (a == "right" || a == "bottom") ? 2 : (a == "left" || a == "top") ? 0 : 3;
        if (v == 3) Fail("alignment \"" + a + "\" must be left, center, right (top, center, bottom)");
        t.flags |= v << (k == "align_h" ? 2 : 4);
      } else if (k == "scale") {
        t.scale[0] = float(Num("scale x"));
        t.scale[1] = float(Num("scale y"));
      } else if (k == "margin") {
        for (int16_t& m : t.margin) m = int16_t(Int("margin", -32768, 32767));
      } else if (k == "spacing") t.spacing = int16_t(Int("spacing", -32768, 32767));
      else if (k == "line") t.lineHeight = int16_t(Int("line height", 0, 32767));
      else Fail("unknown text attribute \"" + k + "\"");
    }
  }

  // font NAME texture TEX size PX [line N] [fixed]; its characters follow on "chars" lines.
  void FontLine() {
    // Built locally and added only after the checks below, so a refused line leaves no half-filled
    // font for chars lines to extend.
    FontDesc font;
    font.name = Word("font name");
    while (More()) {
      const std::string& k = Word("font attribute");
      if (k == "texture") font.texture = Word("texture name");
      else if (k == "size") font.pixelSize = int(Int("pixel size", 4, 512));
      else if (k == "line") font.lineHeight = int(Int("line height", 1, 1024));
      else if (k == "fixed") font.fixed = true;
      else Fail("unknown font attribute \"" + k + "\"");
    }
    if (font.texture.empty()) Fail("font \"" + font.name + "\" needs a texture");
    // Names are unique across the whole project, because fonts are kept in one list rather than
    // per scene.
    for (const FontDesc& f : p_->fonts)
      if (f.name == font.name) Fail("font \"" + font.name + "\" declared twice");
    p_->fonts.push_back(std::move(font));
  }

  void Project() {
    while (More()) {
      const std::string& k = Word("attribute");
      if (k == "default_scene") p_->defaultScene = Word("scene name");
      else if (k == "frame_rate") p_->frameRate = float(Num("frame rate"));
      else Fail("unknown project attribute \"" + k + "\"");
    }
  }

  void CameraLine() {
    CameraDesc c;
    while (More()) {
      const std::string& k = Word("attribute");
      if (k == "name") c.name = Word("camera name");
      else if (k == "id") c.id = uint32_t(Int("camera id", 0, 0xFFFFFFFF));
      else if (k == "eye") for (float& v : c.eye) v = float(Num("eye"));
      else if (k == "target") for (float& v : c.target) v = float(Num("target"));
      else if (k == "fov") c.fov = DegreesToAngle(Num("fov"));
      else if (k == "near") c.nearZ = float(Num("near"));
      else if (k == "far") c.farZ = float(Num("far"));
      else Fail("unknown camera attribute \"" + k + "\"");
    }
    // Position in the file decides the owner: before the first scene the line sets the project's
    // camera, replacing any earlier one; afterwards it adds a camera to the current scene.
    if (p_->scenes.empty()) p_->camera = c;
    else CurScene().cameras.push_back(c);
  }

  static uint32_t Address(const std::string& s) {
    if (s == "wrap") return 0;
    if (s == "clamp") return 1;
    if (s == "mirror") return 2;
    Fail("address mode \"" + s + "\" must be wrap, clamp or mirror");
  }

  void Texture() {
    TextureDesc t;
    t.name = Word("texture name");
    size_t list = 0;
    while (More()) {
      const std::string& k = Word("attribute");
      if (k == "list") list = size_t(Int("texture list", 0, 255));
      else if (k == "size") {
        t.width = uint16_t(Int("width", 0, 65535));
        t.height = uint16_t(Int("height", 0, 65535));
      } else if (k == "address") {
        // The u mode occupies bits 4-7 and the v mode bits 8-11. Both are cleared first, so a
        // repeated address replaces the old pair: "mirror clamp" gives 0x20 | 0x100 = 0x120.
        t.flags = (t.flags & ~0xFF0u) | Address(Word("u address")) << 4;
        t.flags |= Address(Word("v address")) << 8;
      } else Fail("unknown texture attribute \"" + k + "\"");
    }
    // Lists must be opened in sequence. With one list present, index 0 adds to it, 1 opens the
    // next, and 2 is refused.
    if (list > p_->textureLists.size()) Fail("texture list " + std::to_string(list) + " skips a list");
    if (list == p_->textureLists.size()) p_->textureLists.emplace_back();
    p_->textureLists[list].push_back(t);
    // Taken after the push, since growing either vector can move the textures. Crop and paint
    // lines that follow use this pointer.
    lastTexture_ = &p_->textureLists[list].back();
  }

  void Crop(bool pixels) {
    if (!lastTexture_) Fail("crop before any texture");
    std::array<float, 4> r;
    for (float& v : r) v = float(Num("crop edge"));
    if (pixels) {
      // The size is optional on a texture line, but pixel edges are divided by it, so a zero here
      // would spoil the crop.
      if (!lastTexture_->width || !lastTexture_->height) Fail("crop_px needs the texture size");
      // Edges alternate x, y, x, y, stored as fractions of the texture. On a 256 x 128 texture,
      // "64 32 128 64" becomes 0.25 0.25 0.5 0.5.
      r[0] /= lastTexture_->width;
      r[2] /= lastTexture_->width;
      r[1] /= lastTexture_->height;
      r[3] /= lastTexture_->height;
    }
    lastTexture_->crops.push_back(r);
  }

  void Scene() {
    // Ends the current texture: crop and paint lines after a scene fail until another texture line
    // appears.
    lastTexture_ = nullptr;
    SceneDesc s;
    s.name = Word("scene name");
    while (More()) {
      // "flags" assigns the whole word while "skip" only adds bit 0, so order matters: "flags 2
      // skip" gives 3, but "skip flags 2" gives 2.
      const std::string& k = Word("attribute");
      if (k == "id") s.id = Int("scene id", 0, 0xFFFFFFFF);
      else if (k == "size") {
        s.width = float(Num("width"));
        s.height = float(Num("height"));
      } else if (k == "flags") s.flags = uint32_t(Int("flags", 0, 0xFFFFFFFF));
      else if (k == "skip") s.flags |= 1;
      else if (k == "camera") s.cameraIndex = uint16_t(Int("camera index", 0, 65535));
      else Fail("unknown scene attribute \"" + k + "\"");
    }
    p_->scenes.push_back(std::move(s));
  }

  void Layer() {
    LayerDesc l;
    l.name = Word("layer name");
    while (More()) {
      // Here "flags" adds bits, so "3d" and "hidden" survive it in either order. Bit 0 makes the
      // layer 3D however it was set, and Cast reads it to decide how many coordinates to expect.
      const std::string& k = Word("attribute");
      if (k == "id") l.id = Int("layer id", 0, 0xFFFFFFFF);
      else if (k == "3d") l.flags |= 1;
      else if (k == "hidden") l.flags |= 0x100;
      else if (k == "flags") l.flags |= uint32_t(Int("flags", 0, 0xFFFFFFFF));
      else if (k == "initial") l.initial = Word("animation name");
      else Fail("unknown layer attribute \"" + k + "\"");
    }
    CurScene().layers.push_back(std::move(l));
  }

  static bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

  void Cast() {
    LayerDesc& layer = CurLayer();
    // Fixes how many numbers pos, rot and scale consume. In a flat layer "pos 1 2 3" takes two,
    // and the "3" is then refused as an unknown attribute.
    bool is3D = layer.flags & 1;
    CastDesc c;
    c.name = Word("cast name");
    // Naming conventions: "null_*" casts are hit boxes (image casts without cells), "pos_*"
    // casts are anchors (plain casts); a kind word overrides.
    if (StartsWith(c.name, "null_")) c.kind = CastKind::Image;
    // Attributes apply from left to right, so the last kind word wins. That is why the checks on
    // name and kind wait until after the loop.
    while (More()) {
      const std::string& k = Word("attribute");
      if (k == "plain" || k == "anchor") c.kind = CastKind::Plain;
      else if (k == "image" || k == "hitbox") c.kind = CastKind::Image;
      else if (k == "slice") {
        c.kind = CastKind::Slice;
        c.columns = uint16_t(Int("columns", 1, 255));
        c.rows = uint16_t(Int("rows", 1, 255));
      } else if (k == "reference") {
        c.kind = CastKind::Reference;
        c.referenceLayer = Word("referenced layer");
      } else if (k == "parent") c.parent = Word("parent name");
      else if (k == "id") c.id = Int("cast id", 0, 65535);
      else if (k == "pos") {
        c.pos[0] = float(Num("x"));
        c.pos[1] = float(Num("y"));
        if (is3D) c.pos[2] = float(Num("z"));
      } else if (k == "rot") {
        // A 3D layer takes three angles; a flat one takes a single angle, stored as the rotation
        // about z.
        if (is3D) for (int32_t& r : c.rot) r = DegreesToAngle(Num("rotation"));
        else c.rot[2] = DegreesToAngle(Num("rotation"));
      } else if (k == "scale") {
        c.scale[0] = float(Num("scale x"));
        c.scale[1] = float(Num("scale y"));
        if (is3D) c.scale[2] = float(Num("scale z"));
      } else if (k == "color") c.color = Color("color");
      else if (k == "subcolor") c.subColor = Color("subcolor");
      else if (k == "display") c.display = uint8_t(Int("display", 0, 1));
      else if (k == "hidden") c.flags |= 1u << 12;
      else if (k == "inherit") {
        // The list states the complete set. All three bits are cleared first, so "inherit color"
        // also turns off display and subcolor, and "none" leaves them all off.
        c.flags &= ~((1u << 5) | (1u << 6) | (1u << 7));
        // Parts are separated by commas without blanks, because a blank would already have ended
        // the word.
        std::stringstream ss(Word("inherit list"));
        std::string part;
        while (std::getline(ss, part, ',')) {
          if (part == "color") c.flags |= 1u << 5;
          else if (part == "display") c.flags |= 1u << 6;
          else if (part == "subcolor") c.flags |= 1u << 7;
          else if (part != "none") Fail("inherit \"" + part + "\" must be color, display, subcolor or none");
        }
      } else if (k == "follow") c.flags = (c.flags & ~(7u << 16)) | uint32_t(Int("follow mode", 0, 7)) << 16;
      else if (k == "anchor_slice") c.flags = (c.flags & ~(15u << 19)) | uint32_t(Int("slice", 1, 15)) << 19;
      else if (k == "flags") c.flags |= uint32_t(Int("flags", 0, 0xFFFFFFFF)) & ~0xFu;
      else if (k == "fit_pos") c.fitPos = uint16_t(Int("position fit", 0, 65535));
      else if (k == "fit_scale") c.fitScale = uint16_t(Int("scale fit", 0, 65535));
      else if (k == "size") {
        c.width = float(Num("width"));
        c.height = float(Num("height"));
      } else if (k == "pivot") c.typeFlags = (c.typeFlags & ~(15u << 19)) | uint32_t(Int("pivot", 0, 8)) << 19;
      else if (k == "pivot_at") {
        // Pivot value 9 marks an explicit position. The "pivot" attribute stops at 8, so it cannot
        // select 9 without coordinates.
        c.typeFlags = (c.typeFlags & ~(15u << 19)) | 9u << 19;
        c.pivot[0] = float(Num("pivot x"));
        c.pivot[1] = float(Num("pivot y"));
      } else if (k == "blend") c.typeFlags = (c.typeFlags & ~15u) | Blend(Word("blend mode"));
      else if (k == "flip") {
        const std::string& w = Word("flip");
        if (w != "h" && w != "v" && w != "hv") Fail("flip \"" + w + "\" must be h, v or hv");
        if (w.find('h') != std::string::npos) c.typeFlags |= 0x10;
        if (w.find('v') != std::string::npos) c.typeFlags |= 0x20;
      } else if (k == "turn") c.typeFlags = (c.typeFlags & ~0xC0u) | uint32_t(Int("quarter turns", 0, 3)) << 6;
      else if (k == "combine") {
        uint32_t m = uint32_t(Int("combine mode", 0, 4));
        // Modes 0 to 3 sit in bits 11-12, but mode 4 has its own bit 29. Both places are cleared
        // so that two modes never mix: 3 gives 0x1800, 4 gives 0x20000000.
        c.typeFlags &= ~(0x1800u | (1u << 29));
        c.typeFlags |= m == 4 ? 1u << 29 : m << 11;
      } else if (k == "linear") c.typeFlags |= 1u << 13;
      else if (k == "cell_index") c.initialCells[0] = uint16_t(Int("cell index", 0, 65534));
      else if (k == "cell2_index") c.initialCells[1] = uint16_t(Int("cell index", 0, 65534));
      else if (k == "cell" || k == "cell2") {
        CellDesc cell;
        cell.texture = Word("texture name");
        // "none" makes an empty cell and takes no crop number, so the next word is read as an
        // attribute.
        if (cell.texture == "none") cell.texture.clear();
        else cell.crop = uint32_t(Int("crop", 0, 65534));
        // Each use appends, so the order on the line becomes the cell index; "cell" and "cell2"
        // fill separate lists.
        c.cells[k == "cell" ? 0 : 1].push_back(cell);
      } else if (k == "vcolor") {
        // Written row by row but stored column by column: top-left, bottom-left, top-right,
        // bottom-right. The separate variables keep the reading order apart from the storing
        // order.
        uint32_t tl = Color("top-left"), tr = Color("top-right"), bl = Color("bottom-left"), br = Color("bottom-right");
        c.vertexColors[0] = tl;
        c.vertexColors[1] = bl;
        c.vertexColors[2] = tr;
        c.vertexColors[3] = br;
      } else Fail("unknown cast attribute \"" + k + "\"");
    }
    // Tested after all attributes, as the size or a kind word may stand anywhere on the line. A
    // hit box needs both sides above zero.
    if (StartsWith(c.name, "null_") && (c.kind != CastKind::Image || c.width <= 0 || c.height <= 0))
      Fail("hit box \"" + c.name + "\" needs to be an image cast with a size");
    if (StartsWith(c.name, "pos_") && c.kind != CastKind::Plain) Fail("anchor \"" + c.name + "\" must be a plain cast");
    layer.casts.push_back(std::move(c));
  }

  void User() {
    std::string key = Word("user-data key");
    // Signed and unsigned values are both accepted and kept as 32 bits, so -1 and 0xFFFFFFFF store
    // the same. Repeated keys are appended, not replaced.
    uint32_t v = uint32_t(Int("user-data value", INT32_MIN, 0xFFFFFFFF));
    CurCast().userData.emplace_back(key, v);
  }

  void Animation() {
    AnimationDesc a;
    a.name = Word("animation name");
    // Frame 0 is a valid end, so a separate flag records whether one was given.
    bool hasEnd = false;
    while (More()) {
      const std::string& k = Word("attribute");
      if (k == "id") a.id = Int("animation id", 0, 0xFFFFFFFF);
      else if (k == "end") {
        a.end = int32_t(Int("end frame", 0, INT32_MAX));
        hasEnd = true;
      } else if (k == "loop") a.loop = true;
      else Fail("unknown animation attribute \"" + k + "\"");
    }
    if (!hasEnd) Fail("animation \"" + a.name + "\" needs an end frame");
    CurLayer().animations.push_back(std::move(a));
  }

  void Motion() {
    MotionDesc m;
    // Kept as a name and not looked up here, so this line does not require the cast to be declared
    // already.
    m.cast = Word("cast name");
    if (More()) Fail("motion takes only a cast name");
    CurAnimation().motions.push_back(std::move(m));
  }

  void Track() {
    TrackDesc t;
    const std::string& prop = Word("property");
    bool found = false;
    for (const Property& p : kProperties) {
      if (prop == p.name) {
        t.code = p.code;
        t.type = p.type;
        t.interp = p.interp;
        found = true;
      }
    }
    // An unlisted property can be given by number, for instance "19" or "0x13". It gets no table
    // defaults, so type and interpolation stay as TrackDesc sets them unless the line names them.
    if (!found) {
      char* end = nullptr;
      long v = strtol(prop.c_str(), &end, 0);
      if (end == prop.c_str() || *end != 0 || v < 0 || v > 65535) Fail("unknown property \"" + prop + "\"");
      t.code = uint16_t(v);
    }
    while (More()) {
      const std::string& k = Word("attribute");
      bool done = false;
      for (uint32_t i = 0; i < 4; ++i)
        if (k == kInterps[i]) {
          t.interp = i;
          done = true;
        }
      // The word was an interpolation name and is used up; without this it would fall through and
      // be refused as an unknown attribute.
      if (done) continue;
      if (k == "type") {
        const std::string& ty = Word("value type");
        uint32_t v = 0;
        for (uint32_t i = 1; i <= 8; ++i)
          if (ty == kTypes[i]) v = i;
        if (!v) Fail("value type \"" + ty + "\" must be f32, i32step, bool, i32, color, u32, f64 or flag");
        t.type = v;
      } else if (k == "repeat") {
        // "repeat" takes both frames itself and marks both as given; "first" and "last" set one
        // end each.
        t.repeat = true;
        t.hasFirst = t.hasLast = true;
        t.first = int32_t(Int("first frame", INT32_MIN, INT32_MAX));
        t.last = int32_t(Int("last frame", INT32_MIN, INT32_MAX));
      } else if (k == "first") {
        t.hasFirst = true;
        t.first = int32_t(Int("first frame", INT32_MIN, INT32_MAX));
      } else if (k == "last") {
        t.hasLast = true;
        t.last = int32_t(Int("last frame", INT32_MIN, INT32_MAX));
      } else Fail("unknown track attribute \"" + k + "\"");
    }
    CurMotion().tracks.push_back(std::move(t));
  }

  void Key() {
    TrackDesc& t = CurTrack();
    KeyDesc k;
    k.frame = int32_t(Int("frame", INT32_MIN, INT32_MAX));
    // Decided by code rather than by name, so a track declared by number as 3, 4 or 5 is converted
    // as well.
    bool rotation = t.code >= 3 && t.code <= 5;
    // The track's type decides how the value is read and where it goes. Colours and u32 are kept
    // as raw bits, bool and flag must be 0 or 1, and the rest are read as a double. The type must
    // therefore be settled on the track line before its first key.
    if (t.type == 5) k.bits = Color("key colour");
    else if (t.type == 6) k.bits = uint32_t(Int("key value", 0, 0xFFFFFFFF));
    else if (t.type == 3 || t.type == 8) k.value = double(Int("key value", 0, 1));
    else k.value = Num("key value");
    // Rotation values are written in degrees. Types 5 and 6 are skipped because their value lies
    // in bits, not in value.
    if (rotation && t.type != 5 && t.type != 6) k.value = DegreesToAngle(k.value);
    while (More()) {
      const std::string& a = Word("attribute");
      if (a == "in") k.in = float(Num("in slope"));
      else if (a == "out") k.out = float(Num("out slope"));
      else if (a == "mode") {
        const std::string& m = Word("key mode");
        if (m == "step") k.mode = 0;
        else if (m == "linear") k.mode = 1;
        else if (m == "hermite") k.mode = 2;
        else Fail("key mode \"" + m + "\" must be step, linear or hermite");
      } else Fail("unknown key attribute \"" + a + "\"");
    }
    if (rotation) {  // slopes of rotation tracks are given in degrees per frame
      // A full turn is 65536 units, so a slope of 90 degrees per frame becomes 16384.
      k.in = float(k.in * 65536.0 / 360.0);
      k.out = float(k.out * 65536.0 / 360.0);
    }
    // Frames may repeat but not go backwards: 0, 10, 10 is accepted and 0, 10, 5 is not.
    if (!t.keys.empty() && k.frame < t.keys.back().frame) Fail("keys must be given in frame order");
    t.keys.push_back(k);
  }

  // The caller's project; the parser writes into it directly and does not own it.
  ProjectDesc* p_;
  const std::vector<std::string>* tok_ = nullptr;
  size_t pos_ = 0;
  // Points into the project's texture lists and is null until a texture line; Scene sets it back
  // to null.
  TextureDesc* lastTexture_ = nullptr;
};

}  // namespace

// Clears the output, then handles the text line by line and stops at the first error. On failure
// the output keeps what earlier lines added, so use it only when the result is true. error may be
// null.
bool ParseProjectText(const std::string& text, ProjectDesc* out, std::string* error) {
  *out = ProjectDesc{};
  // One parser serves the whole text, because the current texture has to persist between lines.
  Parser parser(out);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the line feed, so text with CRLF endings would otherwise keep a
    // carriage return in raw strings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "string", "chars" and "paint" take the rest of the line as written ('#' included).
    size_t first = line.find_first_not_of(" \t");
    size_t end = first == std::string::npos ? first : line.find_first_of(" \t", first);
    std::string word = first == std::string::npos ? "" : line.substr(first, end == std::string::npos ? end : end - first);
    bool raw = word == "string" || word == "chars" || word == "paint";
    if (!raw) {
      // In other statements a '#' starts a comment even in the middle of a word, so names cannot
      // contain one.
      size_t hash = line.find('#');
      if (hash != std::string::npos) line.resize(hash);
    }
    std::istringstream ls(line);
    std::vector<std::string> tokens;
    std::string t;
    while (ls >> t) tokens.push_back(t);
    // Blank and comment-only lines are skipped but still counted, which keeps the reported numbers
    // in step with the text. It also ensures that Line has a command to read.
    if (tokens.empty()) continue;
    try {
      if (raw) {
        // Drops exactly one separator; further blanks belong to the argument, so two spaces after
        // "string" leave one at the start. A bare word gives an empty argument.
        std::string rest = end == std::string::npos ? "" : line.substr(end + 1);
        parser.Raw(word, rest);
      } else {
        parser.Line(tokens);
      }
    } catch (const Error& e) {
      if (error) *error = "line " + std::to_string(number) + ": " + e.message;
      return false;
    }
  }
  return true;
}

}  // namespace gumo::uibuild
