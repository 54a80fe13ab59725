// Blur trails, reflections and text casts.
#include <gtest/gtest.h>

#include <cstring>

#include "src/graphic/tidewalk/effect.h"
#include "src/graphic/tidewalk/format.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/text.h"
#include "src/graphic/text_probe.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace {

using namespace TideWalk;
using tidewalk_test::CellRecorder;
using tidewalk_test::LoadText;
namespace f = TideWalk::format;

constexpr float kFrame = 1.0f / 60.0f;

// ---- Blur ----

// A cast moving 10 pixels a frame to the right; the blur of N copies snapshots every update.
const char* kMoving =
    "scene s\nlayer l\ncast c image pos 0 0 size 10 10 vcolor ffffffff ffffffff ffffffff ffffffff\n"
    "blur 3 0 tint ff8000ff\n"
    "animation a end 10\nmotion c\ntrack pos_x linear\nkey 0 0\nkey 10 100\n";

struct Drawn {
  float left;       // x of the top-left vertex
  uint32_t alpha;   // of the top-left vertex
  uint32_t colour;  // of the top-left vertex
};

std::vector<Drawn> DrawScene(const SceneRef& s) {
  CellRecorder r;
  s->Draw(&r);
  std::vector<Drawn> out;
  for (const auto& b : r.batches)
    for (const Cell& c : b) out.push_back({c.pos[0][0], c.vertexColors[0] >> 24, c.vertexColors[0] & 0xFFFFFF});
  return out;
}

TEST(Blur, CopiesFadeWithTheirAge) {
  ProjectRef p = LoadText(kMoving);
  SceneRef s = p->Scenes()[0];
  s->Update(kFrame);
  auto d = DrawScene(s);
  ASSERT_EQ(d.size(), 1u) << "one snapshot: no copy yet";
  s->Update(kFrame);
  d = DrawScene(s);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(d[0].left, 5, 1e-4);  // copy 1: one snapshot ago
  EXPECT_EQ(d[0].alpha, 127u);  // 1 - 2 x 1/4
  EXPECT_NEAR(d[1].left, 15, 1e-4);  // the cast itself, last
  s->Update(kFrame);
  d = DrawScene(s);
  ASSERT_EQ(d.size(), 3u);
  // Oldest first: copy 2 at a quarter, copy 1 at a half, then the cast.
  EXPECT_NEAR(d[0].left, 5, 1e-4);
  EXPECT_EQ(d[0].alpha, 63u);
  EXPECT_NEAR(d[1].left, 15, 1e-4);
  EXPECT_EQ(d[1].alpha, 127u);
  EXPECT_NEAR(d[2].left, 25, 1e-4);
  EXPECT_EQ(d[2].alpha, 255u);
  // Copies are tinted.
  EXPECT_EQ(d[1].colour, MakeColor(255, 128, 0, 0));
  // The cast stops at 95 on frame 10. Its resting place moves down the history and each copy
  // keeps what it last showed, so the trail draws in onto the cast and stays there under it.
  for (int i = 0; i < 7; ++i) s->Update(kFrame);  // frame 10: copies one and two snapshots behind
  d = DrawScene(s);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_NEAR(d[0].left, 75, 1e-4);
  EXPECT_NEAR(d[1].left, 85, 1e-4);
  EXPECT_NEAR(d[2].left, 95, 1e-4);
  s->Update(kFrame);  // standing still: copy 1 reaches the cast, copy 2 follows one behind
  d = DrawScene(s);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_NEAR(d[0].left, 85, 1e-4);
  EXPECT_NEAR(d[1].left, 95, 1e-4);
  for (int i = 0; i < 5; ++i) s->Update(kFrame);
  d = DrawScene(s);
  ASSERT_EQ(d.size(), 3u) << "the copies stay drawn under the resting cast";
  for (const Drawn& c : d) EXPECT_NEAR(c.left, 95, 1e-4);
  EXPECT_EQ(d[0].alpha, 63u);
  EXPECT_EQ(d[1].alpha, 127u);
  EXPECT_EQ(d[2].alpha, 255u);
}

TEST(Blur, CopyCountsBelowTwoNeverDraw) {
  for (const char* blur : {"blur 0 0", "blur 1 0"}) {
    std::string text = std::string(kMoving);
    text.replace(text.find("blur 3 0"), 8, blur);
    ProjectRef p = LoadText(text);
    SceneRef s = p->Scenes()[0];
    for (int i = 0; i < 5; ++i) s->Update(kFrame);
    EXPECT_EQ(DrawScene(s).size(), 1u) << blur;
  }
}

TEST(Blur, HiddenOwnersRestartTheirTrail) {
  ProjectRef p = LoadText(kMoving);
  SceneRef s = p->Scenes()[0];
  CastRef c = s->FindCast("c");
  for (int i = 0; i < 3; ++i) s->Update(kFrame);
  ASSERT_EQ(DrawScene(s).size(), 3u);
  c->SetDisplayFlag(false);
  s->Update(kFrame);
  EXPECT_TRUE(DrawScene(s).empty());
  c->SetDisplayFlag(true);
  s->Update(kFrame);
  EXPECT_EQ(DrawScene(s).size(), 1u) << "the trail starts again";
  // A paused layer freezes its trail.
  s->Update(kFrame);
  s->Update(kFrame);
  ASSERT_EQ(DrawScene(s).size(), 3u);
  s->Layers()[0]->SetPaused(true);
  for (int i = 0; i < 5; ++i) s->Update(kFrame);
  EXPECT_EQ(DrawScene(s).size(), 3u);
}

// The blur's snapshot rule, fed by hand: a snapshot counts when the first vertex moved by at least
// the square root of 0.001 since the last one.
TEST(Blur, MovementThreshold) {
  ProjectRef p = LoadText(kMoving);
  CastRef owner = p->Scenes()[0]->FindCast("c");
  struct Case {
    float step;
    bool snapshot;
  } cases[] = {{0.03f, false}, {0.032f, true}, {-0.032f, true}, {0.0f, false}};
  for (const Case& c : cases) {
    EffectData data;
    const uint32_t n = 3;
    memcpy(data.bytes + f::blur::kCount, &n, 4);
    std::shared_ptr<Blur> blur = Blur::Create(data, owner.get());
    ASSERT_TRUE(blur);
    Cell cell;
    auto feed = [&](float x) {
      cell.SetPosition(0, {x, 0, 0});
      blur->Update(&cell, kFrame, true);
    };
    feed(100);
    EXPECT_FALSE(blur->DrawCopy(1)) << "a trail's first snapshot has no copy yet";
    feed(100 + c.step);
    feed(500);
    ASSERT_TRUE(blur->DrawCopy(2));
    EXPECT_FLOAT_EQ(blur->DrawCopy(2)->pos[0][0], 100) << "the first snapshot";
    // Without a snapshot copy 1 keeps what it showed (the first position).
    ASSERT_TRUE(blur->DrawCopy(1));
    EXPECT_FLOAT_EQ(blur->DrawCopy(1)->pos[0][0], c.snapshot ? 100 + c.step : 100) << c.step;
  }
}

TEST(Blur, BlendModeOfTheCopies) {
  ProjectRef p = LoadText(kMoving);
  CastRef owner = p->Scenes()[0]->FindCast("c");
  struct Case {
    uint32_t flags, blend;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}, {15, 0}, {0x1001, 99}};
  for (const Case& c : cases) {
    EffectData data;
    const uint32_t n = 2;
    memcpy(data.bytes + f::blur::kCount, &n, 4);
    memcpy(data.bytes + f::blur::kFlags, &c.flags, 4);
    std::shared_ptr<Blur> blur = Blur::Create(data, owner.get());
    Cell cell;
    cell.SetVertexColor(0, 0xFFFFFFFF);
    cell.flags = 2;
    cell.SetPosition(0, {1, 0, 0});
    blur->Update(&cell, kFrame, true);
    cell.SetPosition(0, {9, 0, 0});
    blur->Update(&cell, kFrame, true);
    const Cell* copy = blur->DrawCopy(1);
    if (c.blend == 99) {
      EXPECT_FALSE(copy) << "bit 12 turns the blur off";
      continue;
    }
    ASSERT_TRUE(copy) << c.flags;
    EXPECT_EQ(copy->flags & 15, c.blend) << c.flags;
  }
  // More than 9 cells, or an absurd history: no blur.
  ProjectRef big = LoadText("scene s\nlayer l\ncast g slice 4 3 size 40 30\n");
  EffectData data;
  const uint32_t n = 3;
  memcpy(data.bytes + f::blur::kCount, &n, 4);
  EXPECT_FALSE(Blur::Create(data, big->Scenes()[0]->FindCast("g").get()));
  const uint32_t huge = 1u << 30;
  memcpy(data.bytes + f::blur::kCount, &huge, 4);
  EXPECT_FALSE(Blur::Create(data, owner.get()));
}

// ---- Reflection ----

TEST(Reflect, MirrorsTintsAndFades) {
  struct Case {
    const char* lines;
    float x, y;  // the reflected top-left vertex
    uint32_t colour;
    float fade[8];
  } cases[] = {
      {"cast c image pos 130 0 size 10 10 pivot 0\nreflect x 100 40 0.5 0", 70, 0, MakeColor(255, 255, 255, 255),
       {100, 100, 140, 140, 0.5f, 1, 0, 1}},
      {"cast c image pos 0 5 size 10 10 pivot 0\nreflect y 10 20 0.25 0.75 tint 80ff00ff", 0, -25,
       MakeColor(128, 255, 0, 255), {10, 10, 30, 30, 1, 0.25f, 1, 0.75f}},
      {"cast c image pos 0 5 size 10 10 pivot 0\nreflect y 10 20 1 1 tint ffffff00", 0, -25, MakeColor(255, 255, 255, 0),
       {10, 10, 30, 30, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    ProjectRef p = LoadText(std::string("scene s\nlayer l\n") + c.lines + "\n");
    SceneRef s = p->Scenes()[0];
    s->Update(kFrame);
    CellRecorder r;
    s->Draw(&r);
    ASSERT_EQ(r.batches.size(), 2u) << c.lines;
    const Cell& m = r.batches[0][0];
    EXPECT_EQ(m.pos[0][0], c.x) << c.lines;
    EXPECT_EQ(m.pos[0][1], c.y) << c.lines;
    EXPECT_EQ(m.vertexColors[0], c.colour) << c.lines;
    EXPECT_EQ(m.alphaMask, (c.colour >> 24) ? 15u : 0u);
    ASSERT_EQ(r.fades.size(), 1u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.fades[0][size_t(i)], c.fade[i]) << c.lines << " fade " << i;
  }
}

TEST(Reflect, ClonesKeepTheirOwnEffects) {
  ProjectRef p = LoadText("scene s\nlayer l\ncast c image pos 130 0 size 10 10 pivot 0\nreflect x 100 40 1 1\nblur 2 0\n");
  CastRef c = p->Scenes()[0]->FindCast("c");
  EXPECT_TRUE(c->GetBlur()) << "the last effect statement wins: a blur";
  EXPECT_FALSE(c->GetReflect());
  CastRef clone = Cast::Clone(c);
  ASSERT_TRUE(clone->GetBlur());
  EXPECT_NE(clone->GetBlur(), c->GetBlur());
  EXPECT_EQ(clone->GetBlur()->CopyCount(), 2u);
}

// ---- Text ----

// A font of fixed 8 x 16 glyphs ("A", "B", space, and the Japanese "a" U+3042) on a 64 x 64 texture.
const char* kFont =
    "texture glyphs size 64 64\nfont f texture glyphs size 16 fixed\nchars AB\xE3\x81\x82\n";

std::string TextCast(const std::string& attributes, const std::string& string, const char* size = "20 40") {
  return std::string(kFont) + "scene s\nlayer l\ncast t image pos 0 0 size " + size +
         " pivot 0\ntext f " + attributes + "\nstring " + string + "\n";
}

struct TextCastRef {
  ProjectRef project;
  LayerRef layer;
  CastRef cast;
  Text* text;
};

TextCastRef MakeText(const std::string& desc) {
  TextCastRef t;
  t.project = LoadText(desc);
  t.layer = t.project->Scenes()[0]->Layers()[0];
  t.cast = t.layer->FindCast("t");
  t.text = t.cast->AsImage()->GetText();
  EXPECT_TRUE(t.text);
  return t;
}

std::vector<Cell> DrawnGlyphs(const TextCastRef& t) {
  t.layer->Update(kFrame);
  CellRecorder r;
  t.project->Scenes()[0]->Draw(&r);
  return r.batches.empty() ? std::vector<Cell>{} : r.batches[0];
}

TEST(Text, CharacterCodes) {
  struct Case {
    const char* bytes;
    std::vector<uint32_t> codes;
    int breaks;
  } cases[] = {
      {"AB", {'A', 'B'}, 0},
      {"\x82\xA0" "A", {0x82A0, 'A'}, 0},
      {"\xE0\x40\xF5\xFF\xF6" "A", {0xE040, 0xF5FF, 0xF6, 'A'}, 0},
      {"\xA1\xDF", {0xA1, 0xDF}, 0},  // single-byte katakana
      {"A\r\nB", {'A', 10, 'B'}, 1},
      {"A\nB\rC", {'A', 10, 'B', 13, 'C'}, 0},
      {"\x82", {0x82}, 0},  // a lead byte at the end stands alone
  };
  for (const Case& c : cases) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(c.bytes);
    std::vector<uint32_t> codes;
    int breaks = 0;
    bool lineBreak;
    while (uint32_t code = NextTextChar(&p, &lineBreak)) {
      codes.push_back(code);
      breaks += lineBreak;
    }
    EXPECT_EQ(codes, c.codes) << c.bytes;
    EXPECT_EQ(breaks, c.breaks) << c.bytes;
  }
  EXPECT_EQ(EncodeTextCastString(u"\u3042A"), "\x82\xA0" "A");
  EXPECT_EQ(EncodeTextCastString(u"x\ny"), "x\r\ny");
  EXPECT_EQ(EncodeTextCastString(u"\uFF71"), "\xB1") << "half-width katakana is one byte";
  EXPECT_EQ(EncodeTextCastString(u"\u263A"), "?") << "no code";
}

TEST(Text, LayoutTable) {
  struct Case {
    const char* attributes;
    const char* string;
    uint32_t glyphs;
    float lastX, lastY;  // top-left of the last glyph drawn
  } cases[] = {
      // Glyphs are 8 x 16; the box is 20 x 40: two glyphs fit a line.
      {"", "AAA", 2, 8, 0},
      {"wrap", "AAA", 3, 0, 16},
      {"wrap spacing 2", "AAA", 3, 0, 16},
      {"", "A\\nB", 2, 0, 16},
      {"align_h right", "A", 1, 12, 0},
      {"align_h center", "AB", 2, 10, 0},
      {"align_v bottom", "A", 1, 0, 24},
      // Centre: (available height - total height) / 2, whatever the top margin.
      {"align_v center margin 0 0 10 0", "A", 1, 0, 7},
      {"margin 3 0 5 0", "A", 1, 3, 5},
      {"scale 2 2", "AB", 1, 0, 0},
      {"wrap line 20", "AAA", 3, 0, 20},
      // A glyph wider than the box stands alone on its line (no endless wrapping).
      {"wrap scale 3 1", "AAA", 3, 0, 32},
      // Lines as tall as their tallest glyph: the line's height (16 x 2, scaled already) is
      // scaled once more for the step to the next line: 32 x 2.
      {"wrap tallest scale 1 2", "AAA", 3, 0, 64},
      {"wrap tallest", "AAA", 3, 0, 16},
  };
  for (const Case& c : cases) {
    TextCastRef t = MakeText(TextCast(c.attributes, c.string));
    EXPECT_EQ(t.text->GetGlyphCount(), c.glyphs) << c.attributes << " " << c.string;
    std::vector<Cell> g = DrawnGlyphs(t);
    ASSERT_EQ(g.size(), c.glyphs) << c.attributes << " " << c.string;
    EXPECT_NEAR(g.back().pos[0][0], c.lastX, 1e-4) << c.attributes << " " << c.string;
    EXPECT_NEAR(g.back().pos[0][1], c.lastY, 1e-4) << c.attributes << " " << c.string;
  }
}

TEST(Text, LineFeedAloneIsACharacter) {
  TextCastRef t = MakeText(TextCast("wrap", "A", "100 40"));
  ASSERT_TRUE(t.text->SetString("A\nB"));
  std::vector<Cell> g = DrawnGlyphs(t);
  ASSERT_EQ(g.size(), 3u) << "one line of three characters";
  EXPECT_EQ(g[1].layers[0].texture, 0xFFFF) << "code 10 is not in the font: drawn without texture";
  EXPECT_NEAR(g[1].pos[2][0] - g[1].pos[0][0], 8, 1e-4) << "a missing glyph takes the first glyph's size (the space)";
  EXPECT_EQ(g[2].pos[0][1], 0.0f);
  ASSERT_TRUE(t.text->SetString("A\r\nB"));
  g = DrawnGlyphs(t);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].pos[0][1], 16.0f);
}

TEST(Text, TwoByteCodesFindTheirGlyph) {
  TextCastRef t = MakeText(TextCast("", "\xE3\x81\x82"));
  ASSERT_TRUE(t.text->SetString("\x82\xA0"));
  std::vector<Cell> g = DrawnGlyphs(t);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_NE(g[0].layers[0].texture, 0xFFFF);
  EXPECT_NEAR(g[0].pos[2][0] - g[0].pos[0][0], 16, 1e-4) << "a full-width glyph";
}

TEST(Text, ShorterStringsKeepTheCells) {
  TextCastRef t = MakeText(TextCast("wrap", "A", "100 40"));
  ASSERT_TRUE(t.text->SetString("ABABAB"));
  EXPECT_EQ(t.text->GetCellCapacity(), 6u);
  ASSERT_TRUE(t.text->SetString("B"));
  EXPECT_EQ(t.text->GetCellCapacity(), 6u);
  EXPECT_EQ(DrawnGlyphs(t).size(), 1u);
  ASSERT_TRUE(t.text->SetString(""));
  EXPECT_TRUE(DrawnGlyphs(t).empty()) << "an empty string draws nothing";
  // Through the handle-level operation of the image cast.
  EXPECT_EQ(t.cast->AsImage()->SetText("AB"), 1);
  EXPECT_EQ(DrawnGlyphs(t).size(), 2u);
}

TEST(Text, ColoursFollowTheCast) {
  TextCastRef t = MakeText(TextCast("", "AB"));
  uint32_t red = MakeColor(255, 0, 0, 128), sub = MakeColor(0, 0, 40, 255);
  t.cast->SetColor(&red);
  t.cast->SetSubColor(&sub);
  std::vector<Cell> g = DrawnGlyphs(t);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].vertexColors[3], red);
  EXPECT_EQ(g[1].subColor, sub);
}

// The text probe hears the alpha the cast's glyphs are drawn with (a cast fading in or out draws
// below 1).
TEST(Text, ProbeReportsTheGlyphsAlpha) {
  TextCastRef t = MakeText(TextCast("", "AB"));
  float seen = -1;
  gumo::SetTextBoxObserver(
      [](gumo::TextDrawPath, const std::u16string&, const gumo::TextDrawBox& box, void* user) {
        *static_cast<float*>(user) = box.alpha;
      },
      &seen);
  for (const uint8_t alpha : {uint8_t(255), uint8_t(128), uint8_t(51)}) {
    uint32_t colour = MakeColor(255, 255, 255, alpha);
    t.cast->SetColor(&colour);
    seen = -1;
    DrawnGlyphs(t);
    EXPECT_NEAR(seen, alpha / 255.0f, 1e-4f) << int(alpha);
  }
  gumo::SetTextBoxObserver(nullptr, nullptr);
}

// An allocator that refuses everything after a number of allocations.
struct FailingAllocator : MemoryAllocator {
  int left = 0;
  void* AllocateAligned(size_t size, size_t) override { return Allocate(size); }
  void* Allocate(size_t size) override { return left-- > 0 ? malloc(size) : nullptr; }
  void Free(void* p) override { free(p); }
};

TEST(Text, AFailedCopyShowsTheDefaultString) {
  TextCastRef t = MakeText(TextCast("wrap", "AB", "100 40"));
  FailingAllocator failing;
  MemoryAllocator* previous = SetAllocator(&failing);
  EXPECT_FALSE(t.text->SetString("ABABAB"));
  SetAllocator(previous);
  EXPECT_STREQ(t.text->ShownString(), "AB");
  EXPECT_EQ(t.text->GetGlyphCount(), 2u) << "laid out again for the shown string";
  EXPECT_EQ(DrawnGlyphs(t).size(), 2u);
  EXPECT_EQ(SetAllocator(nullptr), previous) << "null changes nothing";
}

}  // namespace
