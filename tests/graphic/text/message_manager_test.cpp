// The message box: reveal pace, control codes, measuring, alignment, placeholders and the
// capacity cut.
#include "src/graphic/text/message_manager.h"

#include <gtest/gtest.h>

#include "tests/graphic/text/text_fixture.h"

namespace gumo {
namespace {

using test::Written;

constexpr char16_t kBr = 0xF8FD;

class MessageManagerTest : public test::TextFileTest {
 protected:
  void SetUp() override {
    test::TextFileTest::SetUp();
    Put("f/measure.narc", test::FontArchive(test::MeasuringGlyphs()));
  }
  MessageManager* Box(uint32_t capacity = 0) {
    auto* m = new MessageManager(nullptr, 1, capacity);
    m->SetFontByName("f/measure.narc", 0);
    m->SetLineGap(3);
    return m;
  }
  static size_t Shown(const MessageManager* m) { return Written(*m->Writer()).size(); }
  // Characters shown after each of `frames` updates.
  static std::vector<size_t> Reveal(MessageManager* m, int frames) {
    std::vector<size_t> out;
    for (int f = 0; f < frames; ++f) {
      m->Update();
      out.push_back(Shown(m));
    }
    return out;
  }
};

TEST_F(MessageManagerTest, RevealPace) {
  struct Case {
    float speed, factor;
    std::vector<size_t> shown;
  };
  const Case cases[] = {
      {2, 1, {1, 1, 2, 2, 3, 3}},     // one character every second frame
      {1, 2, {1, 1, 2, 2, 3, 3}},     // the factor scales the speed
      {1, 1, {1, 2, 3, 4, 5, 6}},
      {0.5f, 1, {2, 4, 6, 8, 8, 8}},  // two characters a frame
      {0, 1, {8, 8, 8, 8, 8, 8}},     // all at once
  };
  for (const Case& c : cases) {
    MessageManager* m = Box();
    m->SetSpeed(c.speed);
    m->SetSpeedFactor(c.factor);
    m->SetText(u"ABCDABCD");
    EXPECT_EQ(Reveal(m, 6), c.shown) << c.speed << " x " << c.factor;
    delete m;
  }
}

TEST_F(MessageManagerTest, PauseWaitsItsFramesTimesTheFactor) {
  const char16_t text[] = {u'A', 0xF881, 30, u'B', 0xF8FF, 0};
  for (float factor : {1.0f, 2.0f}) {
    MessageManager* m = Box();
    m->SetSpeed(1);
    m->SetSpeedFactor(factor);
    m->SetText(text);
    const int wait = int(30 * factor);
    // Frame 1 shows A; the pause is read when A's frame is over; B comes `wait` frames later.
    const int frames = 1 + int(factor) + wait + 2;
    const auto shown = Reveal(m, frames);
    const int bFrame = int(std::find(shown.begin(), shown.end(), 2u) - shown.begin()) + 1;
    const int pauseFrame = 1 + int(factor);  // speed 1 x factor frames per character
    EXPECT_EQ(bFrame - pauseFrame, wait) << factor;
    delete m;
  }
}

TEST_F(MessageManagerTest, UnitsThatStopTheReveal) {
  struct Case {
    const char* what;
    std::u16string text;
    size_t shown;
  };
  const Case cases[] = {
      {"raw line feed", u"AB\nCD", 2},
      {"stop code", std::u16string(u"AB") + char16_t(0xF813) + u"CD", 2},
      {"unknown code", std::u16string(u"AB") + char16_t(0xF8AA) + u"CD", 2},
      {"end code", std::u16string(u"AB") + char16_t(0xF8FF) + u"CD", 2},
      {"nothing code", std::u16string(u"AB") + char16_t(0xF8FE) + u"CD", 4},
      {"skip codes", std::u16string(u"AB") + char16_t(0xF882) + u"Z" + char16_t(0xF883) + u"ZCD", 4},
      {"code cut off at the end", std::u16string(u"AB") + char16_t(0xF800), 2},
  };
  for (const Case& c : cases) {
    MessageManager* m = Box();
    m->SetText(c.text.c_str());
    Reveal(m, 5);
    EXPECT_EQ(Shown(m), c.shown) << c.what;
    delete m;
  }
}

TEST_F(MessageManagerTest, ANewTextRevealsAfterAStop) {
  MessageManager* m = Box();
  const char16_t stopped[] = {u'A', 0xF813, u'B', 0};
  m->SetText(stopped);
  Reveal(m, 3);
  EXPECT_EQ(Shown(m), 1u);
  m->Clear();
  m->SetText(u"CD");
  Reveal(m, 1);
  EXPECT_EQ(Shown(m), 2u);
  delete m;
}

TEST_F(MessageManagerTest, ColourCodesAndPalette) {
  const char16_t codes[] = {u'A', 0xF800, 4, u'B', 0xF800, 99, u'C', 0xF801, u'D', 0xF800, 0, u'A'};
  Put("t/c.mtx", test::Table({{std::u16string(codes, sizeof codes / sizeof codes[0])}}));
  MessageManager* m = Box();
  m->LoadMessageTable("t/c.mtx", 0);
  m->SetColor(0x10203040);
  m->SetMessage(0, 0);
  m->Update();
  const auto w = Written(*m->Writer());
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0].color, 0x10203040u);
  EXPECT_EQ(w[1].color, 0xFF0000FFu);  // palette 4: red
  EXPECT_EQ(w[2].color, 0xFF0000FFu);  // index 99 has no colour: ignored
  EXPECT_EQ(w[3].color, 0x10203040u);  // the default colour
  EXPECT_EQ(w[4].color, 0x000000FFu);  // palette 0: black, and the message goes on after it
  delete m;
}

// A box given its own colour table takes the 0xF800 colours from it; null brings the default
// palette back.
TEST_F(MessageManagerTest, AnOwnPaletteReplacesTheDefaultOne) {
  const char16_t codes[] = {u'A', 0xF800, 4, u'B', 0xF800, 15, u'C'};
  Put("t/p.mtx", test::Table({{std::u16string(codes, sizeof codes / sizeof codes[0])}}));
  uint32_t own[16];
  for (uint32_t i = 0; i < 16; ++i) own[i] = 0x01010100u * (i + 1) | 0xFFu;
  MessageManager* m = Box();
  m->LoadMessageTable("t/p.mtx", 0);
  m->SetPalette(own);
  m->SetMessage(0, 0);
  m->Update();
  auto w = Written(*m->Writer());
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[1].color, 0x050505FFu);  // own entry 4
  EXPECT_EQ(w[2].color, 0x101010FFu);  // own entry 15
  m->SetPalette(nullptr);
  m->Clear();
  m->SetMessage(0, 0);
  m->Update();
  w = Written(*m->Writer());
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[1].color, 0xFF0000FFu);  // default entry 4: red
  EXPECT_EQ(w[2].color, 0x800080FFu);  // default entry 15: purple
  delete m;
}

TEST_F(MessageManagerTest, SpeedCodeLockAndEnd) {
  MessageManager* m = Box();
  m->SetDefaultSpeed(0);
  m->SetSpeed(1);
  const char16_t text[] = {u'A', 0xF880, 3, u'B', u'C', 0xF8FF, 0};
  m->SetText(text);
  m->Update();
  EXPECT_EQ(m->GetSpeed(), 1.0f);
  m->Update();  // the speed code, then B
  EXPECT_EQ(m->GetSpeed(), 3.0f);
  Reveal(m, 6);
  EXPECT_FALSE(m->HasText());
  EXPECT_EQ(m->GetSpeed(), 0.0f);  // back to the default at the end
  m->SetSpeedLock(true);
  m->SetSpeed(1);
  m->SetText(text);
  Reveal(m, 3);
  EXPECT_EQ(m->GetSpeed(), 1.0f);  // locked: the code changes nothing
  delete m;
}

TEST_F(MessageManagerTest, NewPageClearsAndReturnsToTheBase) {
  MessageManager* m = Box();
  m->SetPosition(100, 200);
  const char16_t text[] = {u'A', u'B', 0xF812, u'C', 0};
  m->SetText(text);
  m->Update();
  const auto w = Written(*m->Writer());
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].code, u'C');
  EXPECT_FLOAT_EQ(w[0].x, 100);
  EXPECT_FLOAT_EQ(w[0].y, 200);
  delete m;
}

TEST_F(MessageManagerTest, LineBreaksAndWrapsMoveThePen) {
  MessageManager* m = Box();
  m->SetPosition(100, 200);
  const char16_t text[] = {u'A', u'B', kBr, u'C', 0};
  m->SetText(text);
  m->Update();
  auto w = Written(*m->Writer());
  ASSERT_EQ(w.size(), 3u);
  EXPECT_FLOAT_EQ(w[1].x, 110);
  EXPECT_FLOAT_EQ(w[2].x, 100);
  EXPECT_FLOAT_EQ(w[2].y, 200 + 20 + 3);  // line height (box 20) + gap
  // Wrap width 25: "AAAA" (10 each) puts the third A on the next line.
  m->Clear();
  m->SetWrapWidth(25);
  m->SetPosition(0, 0);
  m->SetText(u"AAAA");
  m->Update();
  w = Written(*m->Writer());
  ASSERT_EQ(w.size(), 4u);
  EXPECT_FLOAT_EQ(w[2].x, 0);
  EXPECT_FLOAT_EQ(w[2].y, 23);
  EXPECT_FLOAT_EQ(w[3].x, 10);
  delete m;
}

TEST_F(MessageManagerTest, Measuring) {
  MessageManager* m = Box();
  struct Case {
    std::u16string text;
    float wrap, width, height;
  };
  const std::u16string br(1, kBr);
  const Case cases[] = {
      {u"", 0, 0, 0},
      {u"AB", 0, 30, 23},
      {u"A" + br + u"BC", 0, 50, 46},         // the widest line
      {u"A" + br, 0, 10, 46},                 // the end code after a break still opens a line
      {br + u"A", 0, 10, 23},                 // lines count from the first character
      {u"AxA", 0, 20, 23},                    // negative advances do not count
      {u"A" + std::u16string(1, 0xF800) + u"\x0003" + u"B", 0, 30, 23},  // code and operand
      {u"AAA", 25, 25, 46},                   // wrapped: at most the wrap width, two lines
  };
  for (const Case& c : cases) {
    m->SetWrapWidth(c.wrap);
    EXPECT_FLOAT_EQ(m->GetTextWidth(c.text.c_str()), c.width) << int(c.text.size());
    EXPECT_FLOAT_EQ(m->GetTextHeight(c.text.c_str()), c.height) << int(c.text.size());
  }
  m->SetWrapWidth(0);
  EXPECT_FLOAT_EQ(m->GetTextWidth(nullptr), 0);
  EXPECT_FLOAT_EQ(m->GetLineWidth((u"A" + br + u"CC").c_str(), false), 10);
  EXPECT_FLOAT_EQ(m->GetLineWidth((br + u"CC").c_str(), true), 60);
  EXPECT_FLOAT_EQ(m->GetLineStep(), 23);
  delete m;
}

TEST_F(MessageManagerTest, AlignAndCentre) {
  const char16_t twoLines[] = {u'A', kBr, u'B', u'C', 0};
  struct Case {
    uint32_t lineAlign, mode;
    float firstX, secondX;
  };
  const Case cases[] = {
      {0, 0, 960, 960},
      {0, 1, 935, 935},  // centred by the widest line (50)
      {0, 2, 910, 910},
      {1, 1, 955, 935},  // each line centred on 960
  };
  for (const Case& c : cases) {
    MessageManager* m = Box();
    m->SetLineAlign(c.lineAlign);
    m->SetText(twoLines);
    m->AlignX(960, c.mode);
    m->AlignY(540, 1);
    m->Update();
    const auto w = Written(*m->Writer());
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w[0].x, c.firstX) << c.lineAlign << "/" << c.mode;
    EXPECT_FLOAT_EQ(w[1].x, c.secondX) << c.lineAlign << "/" << c.mode;
    EXPECT_FLOAT_EQ(w[0].y, 540 - 23);  // two lines of 23, centred
    delete m;
  }
  MessageManager* m = Box();
  m->SetText(u"BC");
  m->SetPosition(500, 100);
  m->CenterText(true, true);
  EXPECT_FLOAT_EQ(m->PenX(), 475);
  EXPECT_FLOAT_EQ(m->BaseX(), 475);
  EXPECT_FLOAT_EQ(m->PenY(), 100 - 11.5f);
  delete m;
}

TEST_F(MessageManagerTest, MessagesFromATableAndPlaceholdersStayInTheBox) {
  Put("t/t.mtx", test::Table({{u"Day \u25CB", u"B"}, {u"CC"}}));
  message::ResText shared;
  shared.LoadFile("t/t.mtx", 0);
  ASSERT_FALSE(shared.Empty());
  MessageManager* a = Box();
  MessageManager* b = Box();
  a->SetMessageTable(&shared);
  b->SetMessageTable(&shared);
  a->SetMessage(0, 0);
  EXPECT_EQ(a->FindText(u"\u25CB", 1), 4);
  EXPECT_EQ(a->FindText(u"ay", 2), 1);
  EXPECT_EQ(a->FindText(u"aX", 2), -1);
  EXPECT_TRUE(a->OverwriteAtChar(u'\u25CB', u"12"));
  a->Update();
  std::u16string shown;
  for (const auto& c : Written(*a->Writer())) shown += c.code;
  EXPECT_EQ(shown, u"Day 1");  // the message had room for one unit
  // The table itself is untouched: another box shows the marker.
  b->SetMessage(0, 0);
  b->Update();
  EXPECT_EQ(Written(*b->Writer()).back().code, u'\u25CB');
  // Past the message's end nothing is written.
  a->SetMessage(1, 0);
  EXPECT_FALSE(a->OverwriteAtIndex(2, u"X"));
  EXPECT_FALSE(a->OverwriteAtIndex(-1, u"X"));
  EXPECT_TRUE(a->OverwriteAtIndex(1, u"DDDD"));
  EXPECT_FALSE(a->OverwriteAtChar(u'Q', u"X"));
  a->SetMessage(5, 0);
  EXPECT_FALSE(a->HasText());
  EXPECT_FLOAT_EQ(a->GetMessageWidth(1, 0), 60);
  delete a;
  delete b;
}

TEST_F(MessageManagerTest, AMessageCutOffInsideACodeEndsThere) {
  // The table's last message loses its end code: it now ends with a colour code whose operand
  // would lie past the file image.
  std::vector<uint8_t> image = test::Table({{u"AB"}});
  ASSERT_EQ(image[image.size() - 2] | (image.back() << 8), 0xF8FF);
  image[image.size() - 2] = 0x00;  // 0xF800
  message::ResText table;
  ASSERT_TRUE(table.Relocate(image));
  MessageManager* m = Box();
  m->SetMessageTable(&table);
  m->SetMessage(0, 0);
  Reveal(m, 3);
  EXPECT_EQ(Shown(m), 2u);
  EXPECT_FALSE(m->HasText());
  EXPECT_FLOAT_EQ(m->GetMessageWidth(0, 0), 30);
  delete m;
}

TEST_F(MessageManagerTest, ALongMessageIsCutAtTheCapacity) {
  MessageManager* m = Box(8);
  std::u16string text(300, u'A');
  m->SetText(text.c_str());
  m->Update();
  EXPECT_EQ(Shown(m), 8u);
  EXPECT_LE(m->Writer()->UnitsUsed(), m->Writer()->UnitsCapacity());
  EXPECT_FALSE(m->HasText());  // the reveal still reached the end
  delete m;
}

}  // namespace
}  // namespace gumo
