// Generation step "toko": the UI archives of the endless mode and the challenges.
// - "toko/toko.narc": 0/1 the endless banners ("Best_score", "Score", "Opener"), 2 the white
//   flash texture, 3/4 "newrecord", 5/6 "toko_gumo" (a solo play without a challenge kind);
// - "challenge/challenge.narc": 0/1 the heads-up displays ("official_challenge",
//   "score_challenge", "time_challenge"), 2/3 the finish ("challenge_finish", poses "timeup" and
//   "clear"), 4/5 the ranking result ("challenge_ranking": the title's logo cells, the rule line's
//   time limit, score target and handicap level cells), 6/7 the result window's figures, 8/9 its
//   background with the character picture, 10/11 the new-record badge;
// - "challenge/challenge_list.narc": the ranking list (the row templates "list_menu" and
//   "list_result", the letter, end-mark and name-cursor templates, the display rows' anchors);
// - "challenge/challenge_ranking_menu.narc": 0/1 the ranking menu ("challenge_ranking_menu": the
//   tab strip, the rows' panel templates and arrows, the page box; "challenge_ranking_notice"),
//   2/3 the panel under it ("challenge_ranking_panel"), 4/5 the clear question's dialog.
// Texts are text casts of one font drawn from the installed font (labels from the UI label
// tables); words painted into pictures (titles, tabs, settings, levels, marks) come from the
// painted-word tables, so the archives whose pictures carry words are painted per language
// (Japanese under the plain name, English under "_en"). Panels are nine-slice boxes in the
// colours of each mode (endless red-orange, challenge green, time blue).
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/system/core/roster.h"
#include "src/system/file/narc.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"
#include "tools/assetgen/match_art.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;

// The printable ASCII characters but '#', which starts a comment of a description.
std::string AsciiChars() {
  std::string s;
  for (char c = '!'; c <= '~'; ++c)
    if (c != '#') s += c;
  return s;
}

// A description under construction.
class Ui {
 public:
  // extraChars: characters beyond ASCII that the screen writes into its text casts (UTF-8).
  explicit Ui(const std::string& defaultScene, const std::string& extraChars = "") {
    s << "project default_scene " << defaultScene << "\n";
    s << "texture box size 64 64\npaint rrect 0 0 64 64 20 ffffffff\n" << NineCrops(22);
    s << "texture edge size 64 64\npaint frame 2 2 60 60 20 4 ffffffff\n" << NineCrops(22);
    s << "texture glyphs size 1024 " << (extraChars.empty() ? 512 : 1024) << "\nfont txt texture glyphs size 48\nchars "
      << AsciiChars() << "\n";
    if (!extraChars.empty()) s << "chars " << extraChars << "\n";
    s << "texture clear size 8 8\ncrop 0 0 1 1\n";  // nothing to draw: the cell of hit and anchor boxes
  }
  std::ostringstream s;

  Ui& Texture(const std::string& text) {
    s << text;
    return *this;
  }
  Ui& Scene(const std::string& name) {
    s << "\nscene " << name << " size 1920 1080\n";
    return *this;
  }
  Ui& Layer(const std::string& name, const std::string& initial = "") {
    s << "  layer " << name << (initial.empty() ? "" : " initial " + initial) << "\n";
    return *this;
  }
  Ui& Plain(const std::string& name, float x, float y, const std::string& parent = "") {
    s << "    cast " << name << (parent.empty() ? "" : " parent " + parent) << " pos " << x << " " << y
      << (name.rfind("null_", 0) == 0 ? " size 8 8 cell clear 0" : "") << "\n";
    return *this;
  }
  Ui& Panel(const std::string& name, const std::string& parent, float x, float y, float w, float h, const std::string& color,
            bool edge = false) {
    s << "    cast " << name << " slice 3 3 parent " << parent << " pos " << x << " " << y << " size " << w << " " << h
      << " color " << color << SliceCells(edge ? "edge" : "box", 22);
    return *this;
  }
  Ui& Text(const std::string& name, const std::string& parent, float x, float y, float w, float h, const std::string& str,
           float scale = 1.0f, const std::string& color = "ffffffff", const std::string& align = "center") {
    s << "    cast " << name << " image parent " << parent << " pos " << x << " " << y << " size " << w << " " << h
      << " scale " << scale << " " << scale << " color " << color << "\n";
    s << "      text txt align_h " << align << " align_v center\n";
    if (!str.empty()) s << "      string " << str << "\n";
    return *this;
  }
  Ui& Raw(const std::string& line) {
    s << line << "\n";
    return *this;
  }
  Anim A(const std::string& name, int end, bool loop = false) { return Anim(s, name, end, loop); }

  // The usual motions of a layer whose root cast is `root`: "in" (fade and grow), "loop" (a gentle
  // pulse when asked), "out" (fade and shrink).
  Ui& Motions(const std::string& root, bool pulse = false, int in = 12, int out = 10) {
    A("in", in).Cast(root).Track("color_a", {{0, 0}, {in, 1}}).Track("scale_x", {{0, 0.8f}, {in, 1}}).Track("scale_y", {{0, 0.8f}, {in, 1}});
    if (pulse) {
      A("loop", 60, true).Cast(root).Track("color_a", {{0, 1}}).Track("scale_x", {{0, 1}, {30, 1.04f}, {60, 1}}).Track("scale_y", {{0, 1}, {30, 1.04f}, {60, 1}});
    } else {
      A("loop", 60, true).Cast(root).Track("color_a", {{0, 1}}).Track("scale_x", {{0, 1}}).Track("scale_y", {{0, 1}});
    }
    A("out", out).Cast(root).Track("color_a", {{0, 1}, {out, 0}}).Track("scale_x", {{0, 1}, {out, 0.9f}}).Track("scale_y", {{0, 1}, {out, 0.9f}});
    return *this;
  }
  std::string Str() const { return s.str(); }
};

// A texture of painted word cells (w x h texels each, eight to a row), one crop per word in order.
std::string WordCells(const std::string& name, int w, int h, const std::vector<std::string>& words, const std::string& colour,
                      int textH) {
  const int columns = std::max(1, std::min(static_cast<int>(words.size()), 2048 / w));
  const int rows = (static_cast<int>(words.size()) + columns - 1) / columns;
  std::ostringstream s;
  s << "texture " << name << " size " << columns * w << " " << rows * h << "\n";
  for (size_t i = 0; i < words.size(); ++i) {
    const int x = static_cast<int>(i) % columns * w, y = static_cast<int>(i) / columns * h;
    s << "paint text " << x + w / 2 << " " << y + h / 2 << " " << textH << " " << colour << " " << words[i] << "\n";
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const int x = static_cast<int>(i) % columns * w, y = static_cast<int>(i) / columns * h;
    s << "crop_px " << x << " " << y << " " << x + w << " " << y + h << "\n";
  }
  return s.str();
}

std::string CellList(const std::string& texture, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
  return s;
}

// ---- toko/toko.narc

std::string TokoBanners() {
  Ui u("Best_score");
  // The stored best at the start of a run.
  u.Scene("Best_score").Layer("bestscore_anime", "loop").Plain("all", 960, 760);
  u.Panel("panel", "all", 0, 0, 500, 170, "8a2a14ff").Panel("rim", "all", 0, 0, 500, 170, "ffc060ff", true);
  u.Text("label", "all", 0, -42, 460, 56, "BEST RECORD", 0.9f, "ffd890ff");
  u.Text("num_bestscore", "all", -70, 28, 200, 70, "000", 1.6f);
  u.Text("unit", "all", 150, 34, 200, 56, "wins", 0.9f, "ffd890ff", "left");
  u.A("loop", 60, true).Cast("all").Track("color_a", {{0, 1}}).Track("pos_y", {{0, 760}});
  u.A("out", 14).Cast("all").Track("color_a", {{0, 1}, {14, 0}}).Track("pos_y", {{0, 760}, {14, 710}});
  // The count defeated at the end of a run.
  u.Scene("Score").Layer("score_anime", "in").Plain("all", 960, 470);
  u.Panel("panel", "all", 0, 0, 980, 380, "2a1410ff").Panel("rim", "all", 0, 0, 980, 380, "ff9050ff", true);
  u.Text("label", "all", 0, -120, 900, 60, "OPPONENTS DEFEATED", 1.1f, "ffc080ff");
  u.Text("num_score", "all", 0, 10, 400, 100, "000", 3.0f);
  u.Text("hint", "all", 0, 130, 900, 50, "Press Enter to continue", 0.8f, "d0d0d0ff");
  u.Motions("all", false, 16);
  // The running count after each defeated opponent.
  u.Scene("Opener").Layer("opener_anime", "in").Plain("all", 960, 330);
  u.Panel("panel", "all", 0, 0, 520, 150, "c03818f0").Panel("rim", "all", 0, 0, 520, 150, "ffe0a0ff", true);
  u.Text("num_opener", "all", -80, 0, 200, 90, "000", 2.0f);
  u.Text("unit", "all", 120, 6, 220, 60, "WINS!", 1.1f, "fff0c0ff");
  u.A("in", 14).Cast("all").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 1.6f}, {14, 1}}).Track("scale_y", {{0, 1.6f}, {14, 1}});
  u.A("out", 30).Cast("all").Track("color_a", {{0, 1}, {20, 1}, {30, 0}}).Track("pos_y", {{0, 330}, {30, 260}});
  u.A("lose", 20).Cast("all").Track("color_a", {{0, 1}, {20, 0}}).Track("pos_y", {{0, 330}, {20, 400}});
  return u.Str();
}

std::string TokoNewRecord() {
  Ui u("newrecord");
  u.Scene("newrecord").Layer("newrecord", "in").Plain("all", 960, 250);
  u.Panel("panel", "all", 0, 0, 860, 160, "b08010f0").Panel("rim", "all", 0, 0, 860, 160, "fff4b0ff", true);
  u.Text("label", "all", 0, 0, 820, 90, "NEW RECORD!", 2.0f, "fffbe0ff");
  u.A("in", 20).Cast("all").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_x", {{0, 2.0f}, {20, 1}}).Track("scale_y", {{0, 2.0f}, {20, 1}});
  u.A("loop", 40, true).Cast("all").Track("color_a", {{0, 1}}).Track("scale_x", {{0, 1}, {20, 1.06f}, {40, 1}}).Track("scale_y", {{0, 1}, {20, 1.06f}, {40, 1}});
  return u.Str();
}

std::string TokoSolo() {
  Ui u("toko_gumo");
  u.Scene("toko_gumo").Layer("toko_gumo", "loop").Plain("all", 1500, 420);
  u.Panel("panel", "all", 0, 0, 600, 640, "1c2a44e8");
  const char* rows[][2] = {{"score_num", "SCORE"}, {"chain_num", "BEST CHAIN"}, {"ae_num", "ALL CLEARS"},
                           {"erase_num", "ERASED"}, {"level_num", "TIME"}, {"chain_bonus_num", "CHAIN BONUS"},
                           {"ae_bonus_num", "CLEAR BONUS"}};
  for (int i = 0; i < 7; ++i) {
    const float y = -260.0f + 86.0f * i;
    u.Text(std::string("label_") + rows[i][0], "all", -140, y, 280, 50, rows[i][1], 0.7f, "a0c0ffff", "left");
    u.Text(rows[i][0], "all", 140, y, 280, 60, "0", 1.0f, "ffffffff", "right");
  }
  u.A("loop", 60, true).Cast("all").Track("color_a", {{0, 1}});
  u.A("result", 20).Cast("all").Track("color_a", {{0, 1}}).Track("pos_x", {{0, 1500}, {20, 960}});
  return u.Str();
}

std::vector<uint8_t> FlashTexture() {
  namespace art = gumo::assetgen::art;
  art::Canvas canvas(16, 16);
  canvas.FillRect(0, 0, 16, 16, art::Hex(0xffffff));
  return art::ToDds(canvas, art::Encoding::kRgba);
}

// ---- challenge/challenge.narc

// A value row of a heads-up display: a box with a label and its value casts.
void HudRow(Ui& u, const std::string& layer, float x, float y, const std::string& label, const std::vector<std::string>& casts,
            const std::string& colour) {
  u.Layer(layer, "loop").Plain("all", x, y);
  u.Panel("panel", "all", 0, 0, 520, 104, colour);
  u.Text("label", "all", 0, -26, 480, 40, label, 0.65f, "d8f0ffff", "left");
  float off = 0;
  for (const std::string& c : casts) {
    u.Text(c, "all", off, 16, 480, 56, "0", 1.05f, "ffffffff", "right");
    off += 2;
  }
  u.A("loop", 60, true).Cast("all").Track("color_a", {{0, 1}}).Track("scale_x", {{0, 1}}).Track("scale_y", {{0, 1}});
  u.A("flash", 12).Cast("all").Track("scale_x", {{0, 1.08f}, {12, 1}}).Track("scale_y", {{0, 1.08f}, {12, 1}});
  // The time challenge's warning: the row pulses while the target comes near.
  u.A("count_loop", 30, true).Cast("all").Track("scale_x", {{0, 1.05f}, {15, 1}, {30, 1.05f}}).Track("scale_y", {{0, 1.05f}, {15, 1}, {30, 1.05f}});
  u.Raw("    animation in end 10\n      motion all\n        track color_a\n          key 0 0\n          key 10 1");
}

// The countdown (or the score gauge's reading) and the gauge: "count" and "bar_*".
void HudCount(Ui& u, bool time, const std::string& colour) {
  u.Layer("count", "loop").Plain("all", 1480, 190);
  u.Panel("panel", "all", 0, 0, 620, 150, colour);
  u.Text("label", "all", 0, -44, 560, 40, time ? "SCORE" : "TIME LEFT", 0.7f, "ffffd0ff", "left");
  if (time) {
    u.Text("score_num_count02", "all", 4, 24, 580, 80, "", 1.7f, "000000ff");
    u.Text("score_num_count01", "all", 2, 22, 580, 80, "", 1.7f, "000000ff");
    u.Text("score_num", "all", 0, 20, 580, 80, "", 1.7f);
  } else {
    u.Text("num_count02", "all", 4, 24, 580, 80, "", 1.9f, "000000ff");
    u.Text("num_count01", "all", 2, 22, 580, 80, "", 1.9f, "000000ff");
    u.Text("num", "all", 0, 20, 580, 80, "", 1.9f);
  }
  for (const char* name : {"loop", "count_loop"}) u.A(name, 60, true).Cast("all").Track("scale_x", {{0, 1}}).Track("scale_y", {{0, 1}});
  u.A("count", 30, true).Cast("all").Track("scale_x", {{0, 1.08f}, {15, 1}, {30, 1.08f}}).Track("scale_y", {{0, 1.08f}, {15, 1}, {30, 1.08f}});
  u.A("count_in", 12).Cast("all").Track("scale_x", {{0, 1.2f}, {12, 1}}).Track("scale_y", {{0, 1.2f}, {12, 1}});
  u.A("end", 20).Cast("all").Track("scale_x", {{0, 1.2f}, {20, 1}}).Track("scale_y", {{0, 1.2f}, {20, 1}});
  u.A("flash", 12).Cast("all").Track("scale_x", {{0, 1.1f}, {12, 1}}).Track("scale_y", {{0, 1.1f}, {12, 1}});
  u.A("in", 10).Cast("all").Track("color_a", {{0, 0}, {10, 1}});
  // The gauge: a bar that fills over the animation "gauge" (frames 0-100).
  u.Layer("bar_mask", "gauge").Plain("all", 1200, 300);
  u.Panel("track", "all", 280, 0, 560, 28, "00000080");
  u.Raw("    cast fill slice 3 3 parent all pos 0 0 size 560 20 pivot 3 color " + colour.substr(0, 6) + "ff" + SliceCells("box", 22));
  u.A("gauge", 100).Cast("fill").Track("scale_x", {{0, 0}, {100, 1}});
  u.Layer("bar_01", "loop").Plain("all", 1200, 336);
  for (int i = 1; i <= 7; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "num_%02d", i);
    const int count = time ? 6 : 7;
    if (i > count) break;
    const float x = 560.0f * static_cast<float>(i - 1) / static_cast<float>(count - 1);
    u.Text(name, "all", x, 0, 120, 36, "", 0.5f, "e0e0e0ff");
  }
  for (const char* name : {"loop", "count"}) u.A(name, 60, true).Cast("all").Track("color_a", {{0, 1}});
  for (const char* bar : {"bar_02", "bar_03"}) {
    u.Layer(bar, "loop").Plain("all", 1480, 300);
    for (const char* name : {"loop", "count"}) u.A(name, 60, true).Cast("all").Track("color_a", {{0, 1}});
  }
}

std::string ChallengeHud() {
  Ui u("score_challenge");
  const std::string green = "1f6b3cf0", blue = "1c3f7af0", gold = "7a5a10f0";
  // The official challenge: the time left and the challenge score.
  u.Scene("official_challenge");
  HudCount(u, false, gold);
  HudRow(u, "list_01", 1480, 420, "OFFICIAL CHALLENGE", {}, "3a2a08f0");
  HudRow(u, "list_02", 1480, 540, "CHALLENGE SCORE", {"num"}, gold);
  // The score challenge: the time left, the best, the figures and the score.
  u.Scene("score_challenge");
  HudCount(u, false, green);
  HudRow(u, "list_01", 1480, 420, "BEST", {"num"}, "2a3a30f0");
  HudRow(u, "list_05", 1480, 530, "BEST CHAIN", {"num"}, green);
  HudRow(u, "list_04", 1480, 640, "ALL CLEARS", {"num"}, green);
  HudRow(u, "list_03", 1480, 750, "ERASED", {"num"}, green);
  HudRow(u, "list_06", 1480, 860, "SCORE", {"num"}, green);
  HudRow(u, "list_07", 1480, 970, "CHALLENGE SCORE", {"num"}, "0f4020f0");
  // The time challenge: the score towards the target, the clock, the target and the best time.
  u.Scene("time_challenge");
  HudCount(u, true, blue);
  HudRow(u, "list_03", 1480, 420, "TIME", {"num"}, blue);
  HudRow(u, "list_02", 1480, 530, "TARGET", {"num"}, blue);
  HudRow(u, "list_01", 1480, 640, "BEST TIME", {"num"}, "1a2840f0");
  return u.Str();
}

std::string ChallengeFinish() {
  Ui u("challenge_finish");
  u.Scene("challenge_finish").Layer("challenge_finish", "in").Plain("all", 960, 480);
  u.Panel("panel", "all", 0, 0, 900, 200, "101828e8").Panel("rim", "all", 0, 0, 900, 200, "ffffffff", true);
  u.Text("text_timeup", "all", 0, 0, 860, 120, "TIME UP!", 2.4f, "ffd040ff");
  u.Text("text_clear", "all", 0, 0, 860, 120, "CLEAR!", 2.4f, "60ff90ff");
  u.A("timeup", 1).Cast("text_timeup").Track("display", {{0, 1}}).Cast("text_clear").Track("display", {{0, 0}});
  u.A("clear", 1).Cast("text_timeup").Track("display", {{0, 0}}).Cast("text_clear").Track("display", {{0, 1}});
  u.A("in", 20).Cast("all").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_x", {{0, 1.8f}, {20, 1}}).Track("scale_y", {{0, 1.8f}, {20, 1}});
  u.A("loop", 40).Cast("all").Track("color_a", {{0, 1}});
  u.A("out", 14).Cast("all").Track("color_a", {{0, 1}, {14, 0}});
  return u.Str();
}

// The language poses of the ranking menu's panels (the ranking result's are named "pos_jp" ... ), languages 0-7 in order; the Japanese, Chinese
// and Korean layouts put the page word after the numbers and show the rank range larger.
const char* const kRankingLanguagePoses[8] = {"pos_ja", "pos_en", "pos_tc", "pos_kr", "pos_fr", "pos_de", "pos_es", "pos_sc"};
bool RankingAsianPose(int language) { return language == 0 || language == 2 || language == 3 || language == 7; }

// The ranking result's scene: the character picture, the title (the logo cell of the kind) and
// the rule line (the time limit's or score target's cell and the handicap level's cell), painted
// in the archive's language.
std::string ChallengeRankingRule(const gumo::assetgen::PaintedWords& words, bool english) {
  Ui u("challenge_ranking");
  // The player's character picture takes the place of this texture.
  u.Texture("texture dummy_chr_ranking size 256 256\ncrop 0 0 1 1\n");
  // A clock and a target, the marks of a time limit and of a score target.
  u.Texture("texture rule_icons size 128 64\n"
            "paint ring 32 32 28 5 e0ffe0ff\npaint rect 30 12 4 22 e0ffe0ff\npaint rect 30 30 16 4 e0ffe0ff\n"
            "paint ring 96 32 28 5 ffe0a0ff\npaint ring 96 32 16 5 ffe0a0ff\npaint disc 96 32 6 ffe0a0ff\n"
            "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n");
  u.Texture(WordCells("logos", 768, 80, words.List(english, "ranking.logos", 3), "ffffffff", 52));
  u.Texture(WordCells("times", 512, 56, words.List(english, "ranking.time_limits", 5), "e0ffe0ff", 44));
  u.Texture(WordCells("targets", 512, 56, words.List(english, "ranking.score_targets", 7), "e0ffe0ff", 44));
  u.Texture(WordCells("levels", 512, 56, words.List(english, "ranking.levels", 5), "ffe0a0ff", 44));
  u.Scene("challenge_ranking");
  // Top left, clear of the title and of the list below it.
  u.Layer("chara", "in").Plain("all", 140, 130);
  u.Panel("frame", "all", 0, 0, 220, 220, "0f3020e8");
  u.Raw("    cast chr image parent all size 200 200 cell dummy_chr_ranking 0");
  u.Motions("all");
  // The title: cell 0 the score challenge, 1 the time challenge, 2 the official challenge.
  u.Layer("index", "in").Plain("all", 960, 70);
  u.Panel("panel", "all", 0, 0, 900, 90, "1f6b3cf0");
  u.Raw("    cast logo2 image parent all size 720 75" + CellList("logos", 3));
  u.Motions("all");
  // The rule line: "time" (a clock before the time limit's cell of "time_num") or "score" (a
  // target before the score target's cell of "score_num") brings it in; "lv" shows the handicap
  // level's cell (0-4); the language poses "pos_jp" ... "pos_sc" set its spacing.
  u.Layer("rule", "time").Plain("all", 960, 150);
  u.Raw("    cast icon_time image parent all pos -420 0 size 44 44 cell rule_icons 0");
  u.Raw("    cast icon_score image parent all pos -420 0 size 44 44 cell rule_icons 1");
  u.Raw("    cast time_num image parent all pos -170 0 size 400 44" + CellList("times", 5));
  u.Raw("    cast score_num image parent all pos -170 0 size 400 44" + CellList("targets", 7));
  u.Raw("    cast lv image parent all pos 250 0 size 400 44" + CellList("levels", 5));
  for (const bool time : {true, false}) {
    u.A(time ? "time" : "score", 12).Cast("all").Track("color_a", {{0, 0}, {12, 1}}).Track("pos_y", {{0, 130}, {12, 150}})
        .Cast("icon_time").Set("display", time ? 1 : 0).Cast("icon_score").Set("display", time ? 0 : 1)
        .Cast("time_num").Set("display", time ? 1 : 0).Cast("score_num").Set("display", time ? 0 : 1);
  }
  u.A("out", 10).Cast("all").Track("color_a", {{0, 1}, {10, 0}});
  const char* const poses[8] = {"pos_jp", "pos_en", "pos_tc", "pos_kr", "pos_fr", "pos_de", "pos_es", "pos_sc"};
  for (int language = 0; language < 8; ++language) {
    const bool asian = RankingAsianPose(language);
    u.A(poses[language], 1).Cast("icon_time").Set("pos_x", asian ? -330 : -420).Cast("icon_score").Set("pos_x", asian ? -330 : -420)
        .Cast("time_num").Set("pos_x", asian ? -110 : -170).Cast("score_num").Set("pos_x", asian ? -110 : -170)
        .Cast("lv").Set("pos_x", asian ? 230 : 250);
  }
  // The name entry's key line at the foot of the screen, one for each device ("typ_keyboard" and
  // "typ_gamepad" show one); the screen shows the one of the device in use while the name is
  // entered.
  u.Layer("name_hint").Plain("all", 960, 1035);
  u.Text("hint_keyboard", "all", 0, 0, 1700, 56, "Up / Down: letter   Left / Right: move   Enter: next", 0.8f, "e8f0ffff");
  u.Text("hint_gamepad", "all", 0, 0, 1700, 56, "Up / Down: letter   Left / Right: move   A: next", 0.8f, "e8f0ffff");
  u.Motions("all");
  u.A("typ_keyboard", 1).Cast("hint_keyboard").Set("display", 1).Cast("hint_gamepad").Set("display", 0);
  u.A("typ_gamepad", 1).Cast("hint_keyboard").Set("display", 0).Cast("hint_gamepad").Set("display", 1);
  return u.Str();
}

std::string ResultRow(Ui& u, const std::string& layer, float y, const std::string& label, bool second) {
  u.Layer(layer, "in").Plain("all", 1060, y);
  u.Panel("panel", "all", 0, 0, 900, 84, "0f3020e8");
  u.Text("label", "all", -160, 0, 520, 50, label, 0.8f, "c0ffd0ff", "left");
  u.Text("num", "all", second ? -10 : 220, 0, second ? 200 : 420, 56, "", 1.1f, "ffffffff", "right");
  if (second) u.Text("score_num", "all", 300, 0, 260, 56, "", 1.1f, "ffe080ff", "right");
  u.Motions("all", false, 14, 10);
  return "";
}

std::string ChallengeResultFigures() {
  Ui u("score_challenge");
  u.Scene("score_challenge");
  ResultRow(u, "list_05", 250, "SCORE", false);
  ResultRow(u, "list_01", 350, "TIME LIMIT (s)", false);
  ResultRow(u, "list_02", 450, "ERASED", false);
  ResultRow(u, "list_03", 550, "ALL CLEARS", true);
  ResultRow(u, "list_04", 650, "BEST CHAIN", true);
  ResultRow(u, "list_06", 790, "CHALLENGE SCORE", false);
  u.Scene("time_challenge");
  ResultRow(u, "list_01", 350, "TARGET SCORE", false);
  ResultRow(u, "list_02", 500, "TIME", false);
  return u.Str();
}

std::string ChallengeResultBackground() {
  Ui u("challenge_result_bg");
  u.Texture("texture dummy_chr_result size 64 64\npaint disc 32 32 30 c0c0c0ff\ncrop_px 0 0 64 64\n");
  u.Scene("challenge_result_bg");
  u.Layer("bg", "in").Plain("all", 960, 540);
  u.Panel("panel", "all", 0, 0, 1840, 980, "0a1a12f0").Panel("rim", "all", 0, 0, 1840, 980, "40c070ff", true);
  u.Text("title", "all", 0, -420, 1200, 80, "CHALLENGE RESULT", 1.5f, "a0ffc0ff");
  u.Motions("all", false, 16, 12);
  u.Layer("Charactor", "in").Plain("null_cha", 330, 560);
  u.Raw("    cast picture image parent null_cha size 420 420 cell dummy_chr_result 0");
  u.Motions("null_cha", false, 16, 12);
  return u.Str();
}

std::string ChallengeBadge() {
  Ui u("newrecord");
  u.Scene("newrecord");
  for (const char* layer : {"icon_mask", "icon", "icon_flash"}) {
    u.Layer(layer, "score").Plain("null_all", 1460, 900);
    u.A("time", 1).Cast("null_all").Track("pos_x", {{0, 1460}});
    u.A("score", 1).Cast("null_all").Track("pos_x", {{0, 1460}});
  }
  u.Layer("icon_parts", "in").Plain("null_all", 1460, 900);
  u.Panel("panel", "null_all", 0, 0, 560, 110, "b07810f0").Panel("rim", "null_all", 0, 0, 560, 110, "fff0a0ff", true);
  u.Text("label", "null_all", 0, 0, 520, 80, "NEW RECORD!", 1.6f, "fffbe0ff");
  u.A("in", 16).Cast("null_all").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 2}, {16, 1}}).Track("scale_y", {{0, 2}, {16, 1}});
  u.A("loop", 40, true).Cast("null_all").Track("scale_x", {{0, 1}, {20, 1.05f}, {40, 1}}).Track("scale_y", {{0, 1}, {20, 1.05f}, {40, 1}});
  u.A("out", 10).Cast("null_all").Track("color_a", {{0, 1}, {10, 0}});
  u.Layer("icon_flash_parts", "flash").Plain("null_all", 1460, 900);
  u.Panel("glow", "null_all", 0, 0, 600, 150, "ffffffff");
  u.A("flash", 20).Cast("glow").Track("color_a", {{0, 0.8f}, {20, 0}});
  return u.Str();
}

// ---- challenge/challenge_list.narc

// The list's display rows: anchors "pos01"-"pos10" of "list_pos" (y downwards). The top three
// stand a little apart; the slide vectors of the new entry are "pos02" - "pos01" (rows 0, 1),
// "pos04" - "pos03" (row 2) and "pos06" - "pos05" (rows 3-9).
constexpr float kRankingRowY[10] = {250, 322, 394, 462, 526, 590, 654, 718, 782, 846};
// Where the list stands in the ranking menu (right of the settings) and in the ranking result.
constexpr float kRankingListXMenu = 1250, kRankingListXResult = 960;

// A row template ("list_menu" or "list_result"): the root "all" (placed by the screen on a display
// row, its alpha the row's), a body that the row's motions move, and the casts the list fills.
void RankingRowLayer(Ui& u, const std::string& layer, bool result) {
  u.Layer(layer).Raw("    cast all pos 0 0");
  u.Raw("    cast body parent all pos 0 0");
  u.Panel("panel", "body", 0, 0, 1200, 56, result ? "0c2a1cf4" : "132640f4");
  u.Raw("    cast rank_base image parent body pos -545 0 size 48 48" + CellList("medals", 4));
  u.Text("rank_num", "body", -540, 0, 120, 46, "", 0.8f);
  u.Raw("    cast rank_th image parent body pos -497 0 size 44 44 cell rank_mark 0");
  if (result) u.Text("rank_out", "body", -545, 0, 110, 46, "OUT", 0.7f, "ff8080ff");
  // The player icon: drawn by the screen at "null_playericon"; the stand-ins stay hidden.
  u.Raw("    cast null_playericon image parent body pos -430 0 size 64 64 scale 0.75 0.75 cell clear 0 hidden");
  for (const char* dummy : {"dummy_playericon_bg_m", "dummy_playericon_chara_m", "dummy_playericon_frame_m"})
    u.Raw(std::string("    cast ") + dummy + " image parent body pos -430 0 size 48 48 cell icon_standin 0");
  const float nameX[3] = {-350, -306, -262};
  for (int k = 0; k < 3; ++k)
    u.Raw("    cast pos_name" + std::to_string(k + 1) + " parent body pos " + std::to_string(static_cast<int>(nameX[k])) + " 0");
  u.Raw("    cast pos_end parent body pos -200 0");
  if (result) u.Text("icon_you", "body", -95, 0, 220, 44, "YOU", 0.6f, "ffe060ff");
  u.Text("scoretime_num", "body", 190, 0, 360, 50, "", 0.95f, "ffffffff", "right");
  u.Text("chain_num", "body", 400, 0, 120, 50, "", 0.9f, "c0e0ffff", "right");
  u.Text("icon_qd", "body", 530, 0, 80, 44, "QD", 0.6f, "80ffc0ff");
  // The body slides in from the right and fades; out fades it to the left. The root is the
  // screen's (its place and alpha), so no motion moves it.
  u.A("in", 10).Cast("body").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 60}, {10, 0}});
  u.A("out", 8).Cast("body").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 0}, {8, -40}});
  // The value's place for a score or a time, and the rank mark before the number (the English
  // "#4") or after it (the Japanese "4位"); the medal or the number's disc stays under the number.
  u.A("pos_scorenum", 1).Cast("scoretime_num").Set("pos_x", 190);
  u.A("pos_timenum", 1).Cast("scoretime_num").Set("pos_x", 150);
  for (int language = 0; language < 8; ++language) {
    const bool after = language == 0 || language == 2 || language == 3 || language == 7;
    u.A(std::string(kRankingLanguagePoses[language]), 1).Cast("rank_th").Set("pos_x", after ? -490 : -578)
        .Cast("rank_num").Set("pos_x", after ? -552 : -532).Cast("rank_base").Set("pos_x", after ? -552 : -532);
  }
}

std::string RankingList(const gumo::assetgen::PaintedWords& words, bool english) {
  Ui u("challenge_ranking_list");
  // Medals with their ranks (first, second, third) and the plate of the others.
  u.Texture(
      "texture medals size 256 64\n"
      "paint disc 32 32 28 f0c030ff\npaint ring 32 32 28 3 fff2b0ff\npaint text 32 33 36 5a3a00ff 1\n"
      "paint disc 96 32 28 c8d0dcff\npaint ring 96 32 28 3 f4f8ffff\npaint text 96 33 36 303a4aff 2\n"
      "paint disc 160 32 28 d08040ff\npaint ring 160 32 28 3 ffd0a0ff\npaint text 160 33 36 4a2000ff 3\n"
      "paint disc 224 32 24 2a3a50ff\n"
      "crop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\ncrop_px 192 0 256 64\n");
  u.Texture("texture icon_standin size 16 16\npaint fill 808080ff\ncrop 0 0 1 1\n");
  u.Texture(WordCells("rank_mark", 64, 64, {words.Word(english, "ranking.rank_mark")}, "d0e0f0ff", 54));
  u.Texture(WordCells("value_titles", 256, 64, words.List(english, "ranking.value_titles", 2), "a0e0c0ff", 46));
  u.Texture(WordCells("end_word", 128, 64, {words.Word(english, "ranking.name_end")}, "ffffffff", 34));
  u.Texture("texture arrows size 64 64\npaint tri 32 4 60 30 4 30 ffe060ff\npaint tri 4 34 60 34 32 60 ffe060ff\n"
            "crop_px 0 0 64 32\ncrop_px 0 32 64 64\n");
  u.Scene("challenge_ranking_list");
  // The display rows' anchors and the column titles; "menu" and "result" place the list and show
  // the value title of the owner ("menu_title2" or "result_title2": cell 0 a score, 1 a time).
  u.Layer("list_pos", "in").Raw("    cast all pos 1250 0");
  for (int i = 0; i < 10; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "pos%02d", i + 1);
    u.Raw(std::string("    cast ") + name + " parent all pos 0 " + std::to_string(static_cast<int>(kRankingRowY[i])));
  }
  u.Raw("    cast head parent all pos 0 196");
  u.Text("h_rank", "head", -545, 0, 140, 50, "RANK", 0.8f, "a0e0c0ff");
  u.Text("h_name", "head", -306, 0, 200, 50, "NAME", 0.8f, "a0e0c0ff");
  u.Raw("    cast menu_title2 image parent head pos 190 0 size 220 55" + CellList("value_titles", 2));
  u.Raw("    cast result_title2 image parent head pos 190 0 size 220 55" + CellList("value_titles", 2));
  u.Text("h_chain", "head", 400, 0, 160, 50, "CHAIN", 0.8f, "a0e0c0ff", "right");
  u.A("menu", 1).Cast("all").Set("pos_x", kRankingListXMenu).Cast("menu_title2").Set("display", 1).Cast("result_title2").Set("display", 0);
  u.A("result", 1).Cast("all").Set("pos_x", kRankingListXResult).Cast("menu_title2").Set("display", 0).Cast("result_title2").Set("display", 1);
  u.A("in", 10).Cast("head").Track("color_a", {{0, 0}, {10, 1}});
  u.A("out", 8).Cast("head").Track("color_a", {{0, 1}, {8, 0}});
  RankingRowLayer(u, "list_menu", false);
  RankingRowLayer(u, "list_result", true);
  // A name letter (its alphabet string in "name", and lit in "name_y"): "normal" or "select".
  u.Layer("list_name", "normal").Raw("    cast null_all image pos 0 0 size 44 52 cell clear 0");
  u.Panel("lit", "null_all", 0, 0, 44, 54, "ffe060ff");
  u.Text("name", "null_all", 0, 0, 44, 52, "-", 0.95f);
  u.Text("name_y", "null_all", 0, 0, 44, 52, "-", 0.95f, "ffe060ff");
  u.A("normal", 1).Cast("name_y").Set("display", 0).Cast("lit").Set("display", 0);
  u.A("select", 30, true).Cast("name_y").Set("display", 1).Cast("lit").Set("display", 1)
      .Track("color_a", {{0, 0.3f}, {15, 0.12f}, {30, 0.3f}});
  // The end mark of the player's row: deciding on it stores the name.
  u.Layer("list_result_end", "normal").Raw("    cast null_all image pos 0 0 size 80 44 cell clear 0");
  u.Panel("plate", "null_all", 0, 0, 80, 40, "3a5a80ff");
  u.Raw("    cast name_end image parent null_all size 72 36 cell end_word 0");
  u.A("normal", 1).Cast("plate").Set("color_r", 0.23f).Set("color_g", 0.35f).Set("color_b", 0.5f).Cast("null_all").Set("scale_x", 1).Set("scale_y", 1);
  u.A("select", 30, true).Cast("plate").Set("color_r", 0.85f).Set("color_g", 0.6f).Set("color_b", 0.15f).Cast("null_all")
      .Track("scale_x", {{0, 1}, {15, 1.08f}, {30, 1}}).Track("scale_y", {{0, 1}, {15, 1.08f}, {30, 1}});
  // The name cursor: a frame on the chosen slot with the letter arrows above and below it.
  u.Layer("list_result_cursor", "loop").Raw("    cast null_all image pos 0 0 size 56 62 cell clear 0");
  u.Panel("frame", "null_all", 0, 0, 56, 62, "ffe060ff", true);
  u.Raw("    cast tab_arrow_right0 image parent null_all pos 0 -46 size 30 16 cell arrows 0");
  u.Raw("    cast tab_arrow_left_shadow1 image parent null_all pos 0 46 size 30 16 cell arrows 1");
  u.A("in", 8).Cast("null_all").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 1.4f}, {8, 1}}).Track("scale_y", {{0, 1.4f}, {8, 1}});
  u.A("loop", 30, true).Cast("null_all").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1).Cast("frame").Track("color_a", {{0, 1}, {15, 0.5f}, {30, 1}});
  u.A("out", 8).Cast("null_all").Track("color_a", {{0, 1}, {8, 0}});
  u.A("press_top", 8).Cast("null_all").Set("color_a", 1).Cast("tab_arrow_right0").Track("pos_y", {{0, -56}, {8, -46}});
  u.A("press_under", 8).Cast("null_all").Set("color_a", 1).Cast("tab_arrow_left_shadow1").Track("pos_y", {{0, 56}, {8, 46}});
  return u.Str();
}

// ---- challenge/challenge_menu.narc and challenge/challenge_ranking_menu.narc

// The motions of a challenge-menu panel: "on" panels stand larger with their rim lit.
void PanelMotions(Ui& u) {
  auto pose = [&u](const std::string& name, int end, float fromA, float toA, float fromS, float toS, float rimA,
                   bool loop = false) {
    u.A(name, end, loop).Cast("all").Track("color_a", {{0, fromA}, {end, toA}}).Track("scale_x", {{0, fromS}, {end, toS}})
        .Track("scale_y", {{0, fromS}, {end, toS}}).Cast("rim").Track("color_a", {{0, rimA}});
  };
  pose("in_on", 12, 0, 1, 0.8f, 1.06f, 1);
  pose("in_off", 12, 0, 1, 0.8f, 0.96f, 0);
  pose("back_in_on", 12, 0, 1, 1.06f, 1.06f, 1);
  pose("back_in_off", 12, 0, 1, 0.96f, 0.96f, 0);
  pose("on", 6, 1, 1, 0.96f, 1.06f, 1);
  pose("off", 6, 1, 1, 1.06f, 0.96f, 0);
  pose("loop_on", 60, 1, 1, 1.06f, 1.06f, 1, true);
  pose("loop_off", 60, 1, 1, 0.96f, 0.96f, 0, true);
  pose("press", 8, 1, 1, 1.0f, 1.06f, 1);
  pose("next_on", 14, 1, 0, 1.06f, 1.2f, 1);
  pose("next_off", 10, 1, 0, 0.96f, 0.9f, 0);
  pose("out_on", 10, 1, 0, 1.06f, 0.9f, 1);
  pose("out_off", 10, 1, 0, 0.96f, 0.9f, 0);
}

std::string ChallengeMenu() {
  Ui u("challenge_menu");
  u.Scene("challenge_menu");
  struct PanelSpec {
    const char* layer;
    float x;
    const char* title;
    const char* sub;
    const char* colour;
  };
  const PanelSpec panels[] = {{"official_panel", 330, "OFFICIAL", "fixed rules", "b08a20ff"},
                              {"score_panel", 730, "SCORE", "score in time", "2f9a55ff"},
                              {"time_panel", 1150, "TIME", "race to a target", "2f62b0ff"},
                              {"ranking_panel", 1570, "RANKING", "best results", "8a4ab8ff"}};
  for (const PanelSpec& p : panels) {
    u.Layer(p.layer, "in_off").Plain("all", p.x, 470);
    u.Panel("panel", "all", 0, 0, 380, 520, p.colour).Panel("rim", "all", 0, 0, 392, 532, "fff4c0ff", true);
    u.Text("title", "all", 0, -150, 360, 80, p.title, 1.3f);
    u.Text("sub", "all", 0, -80, 360, 50, p.sub, 0.8f, "f0f0f0ff");
    PanelMotions(u);
  }
  const char* logos[][2] = {{"slogo_official", "The official challenge"}, {"slogo_score", "Score challenge"},
                            {"slogo_time", "Time challenge"}, {"slogo_ranking", "Challenge ranking"}};
  for (const auto& l : logos) {
    u.Layer(l[0], "in").Plain("all", 960, 790);
    u.Text("name", "all", 0, 0, 1200, 70, l[1], 1.2f, "fff0a0ff");
    u.Motions("all");
  }
  u.Layer("message_window", "in").Plain("all", 960, 920);
  u.Panel("panel", "all", 0, 0, 1300, 150, "10203ae8").Panel("rim", "all", 0, 0, 1300, 150, "8fb0e0ff", true);
  u.Raw("    cast sysfont image parent all pos -610 -55 size 1220 110 pivot 0 scale 1.25 1.25 hidden\n      user font_align_h 0\n      user font_align_v 0");
  u.Motions("all");
  u.Layer("index_challenge_manu", "in").Plain("all", 330, 90);
  u.Panel("panel", "all", 0, 0, 460, 80, "3a6fd6ff");
  u.Text("title", "all", 0, 0, 420, 64, "Challenge", 1.2f);
  u.Motions("all");
  return u.Str();
}

// The characters beyond ASCII of a message source (its comment lines skipped), each once.
std::string NonAsciiChars(const std::string& source) {
  std::string out;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '#') continue;
    for (size_t i = 0; i < line.size();) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const std::string ch = line.substr(i, n);
      if (n > 1 && out.find(ch) == std::string::npos) out += ch;
      i += n;
    }
  }
  return out;
}

// The motions of an arrow pair (casts `left` and `right` at x = -dx and +dx of their layer, or one
// of them when the other is empty): "in" slides them in from the middle, "loop" nudges them
// outwards, "out" fades them, "press_r" / "press_l" kick the right or left one outwards.
void ArrowMotions(Ui& u, const std::string& left, const std::string& right, float dx, float y) {
  auto each = [&](Anim a, const std::function<void(Anim&, const std::string&, float)>& f) {
    if (!left.empty()) f(a.Cast(left), left, -1.0f);
    if (!right.empty()) f(a.Cast(right), right, 1.0f);
  };
  each(u.A("in", 12), [&](Anim& a, const std::string&, float side) {
    a.Track("color_a", {{0, 0}, {12, 1}}).Track("pos_x", {{0, side * (dx - 30)}, {12, side * dx}}).Set("pos_y", y)
        .Set("scale_x", 1).Set("scale_y", 1);
  });
  each(u.A("loop", 40, true), [&](Anim& a, const std::string&, float side) {
    a.Set("color_a", 1).Track("pos_x", {{0, side * dx}, {20, side * (dx + 8)}, {40, side * dx}}).Set("pos_y", y)
        .Set("scale_x", 1).Set("scale_y", 1);
  });
  each(u.A("out", 10), [&](Anim& a, const std::string&, float side) {
    a.Track("color_a", {{0, 1}, {10, 0}}).Set("pos_x", side * dx).Set("pos_y", y);
  });
  for (const float pressed : {1.0f, -1.0f}) {
    each(u.A(pressed > 0 ? "press_r" : "press_l", 10), [&](Anim& a, const std::string&, float side) {
      a.Set("color_a", 1).Set("pos_y", y);
      if (side == pressed) {
        a.Track("pos_x", {{0, side * (dx + 24)}, {10, side * dx}}).Track("scale_x", {{0, 1.4f}, {10, 1}})
            .Track("scale_y", {{0, 1.4f}, {10, 1}});
      } else {
        a.Set("pos_x", side * dx).Set("scale_x", 1).Set("scale_y", 1);
      }
    });
  }
}

// The ranking menu's left column (scene "challenge_ranking_menu"): the tab strip of the three
// kinds, the level row and the setting row (each a label panel and a value panel, placed by the
// screen on the anchors "pos_lv" and "pos_rule"), the rows' shared arrows, and the page box whose
// arrows lie in the screen's L and R boxes. extraChars: the challenge table's characters, which
// the rows' texts and the page word use.
constexpr float kRankingTabX[3] = {173, 320, 467};
std::string RankingMenu(const gumo::assetgen::PaintedWords& words, bool english, const std::string& extraChars) {
  Ui u("challenge_ranking_menu", extraChars);
  u.Texture(WordCells("tab_words", 192, 56, words.List(english, "ranking.tabs", 3), "ffffffff", 34));
  u.Texture("texture glow_disc size 64 64\npaint soft 32 32 30 3a5a9aff\ncrop_px 0 0 64 64\n");
  u.Texture(WordCells("row_labels", 256, 56, words.List(english, "ranking.row_labels", 3), "ffffffff", 32));
  // Marks: 0 a left arrow, 1 a right arrow, 2 a lock, 3 an arrow's shadow (pointing left).
  u.Texture("texture marks size 256 64\n"
            "paint tri 44 6 44 58 8 32 ffe060ff\npaint tri 84 6 84 58 120 32 ffe060ff\n"
            "paint rrect 140 26 40 32 6 c0c8d8ff\npaint ring 160 24 12 5 c0c8d8ff\npaint disc 160 42 4 3a4a60ff\n"
            "paint tri 236 6 236 58 200 32 00000070\n"
            "crop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\ncrop_px 192 0 256 64\n");
  u.Scene("challenge_ranking_menu");
  u.Layer("setteing_panel", "loop_off0").Raw("    cast all pos 0 0");
  u.Raw("    cast body parent all pos 0 0");
  u.Panel("column", "body", 320, 560, 600, 780, "0c1830d0");
  u.Text("title", "body", 320, 215, 560, 56, "Challenge ranking", 0.95f, "c0e0ffff");
  // The tab strip: the strip (pointer cast 0), the three tabs, the lit one, and the arrows (their
  // hit casts "col1" to the left, "col0" to the right, pointer casts 1 and 2).
  u.Raw("    cast tab_off_panel1r image parent body pos 320 300 size 456 74 cell clear 0");
  u.Panel("strip", "tab_off_panel1r", 0, 0, 456, 74, "1a2a44ff");
  u.Plain("tab_on", kRankingTabX[0], 300, "body");
  u.Panel("tab_on_plate", "tab_on", 0, 0, 150, 62, "1f8a4cff");
  u.Panel("tab_on_rim", "tab_on", 0, 0, 158, 70, "ffe060ff", true);
  for (int k = 0; k < 3; ++k)
    u.Raw("    cast tab_label" + std::to_string(k) + " image parent body pos " + std::to_string(static_cast<int>(kRankingTabX[k])) +
          " 300 size 140 41 cell tab_words " + std::to_string(k));
  u.Raw("    cast col1 image parent body pos 55 300 size 60 74 cell clear 0");
  u.Raw("    cast col0 image parent body pos 585 300 size 60 74 cell clear 0");
  // Under the strip's arrows (layer "setting_arrow"): their shadows and a plate each.
  u.Raw("    cast tab_arrow_left_shadow1 image parent col1 pos 0 0 size 56 70 cell glow_disc 0");
  u.Raw("    cast tab_arrow_left_shadow0 image parent col1 pos 4 5 size 40 56 cell marks 3");
  u.Raw("    cast tab_arrow_right0 image parent col0 pos 0 0 size 56 70 cell glow_disc 0");
  u.Raw("    cast tab_arrow_right_shadow0 image parent col0 pos 4 5 size 40 56 cell marks 3 flip h");
  // Where the level row and the setting row stand.
  u.Plain("pos_lv", 320, 420, "body").Plain("pos_rule", 320, 510, "body");
  // The page box: "PAGE 3 / 30" and the arrows of the L and R boxes.
  u.Panel("page_box", "body", 330, 821, 560, 64, "10203ae8");
  u.Text("page_label", "body", 140, 821, 150, 50, "", 0.7f, "c0e0ffff");  // the screen writes the page word
  u.Text("page_num1", "body", 275, 821, 90, 50, "1", 0.9f, "ffffffff", "right");
  u.Text("page_slash", "body", 345, 821, 30, 50, "/", 0.9f);
  u.Text("page_num2", "body", 415, 821, 90, 50, "1", 0.9f, "ffffffff", "left");
  u.Panel("page_prev", "body", 534, 821, 32, 32, "3a6ab8ff");
  u.Raw("    cast page_prev_mark image parent page_prev size 22 28 cell marks 0");
  u.Panel("page_next", "body", 586, 817, 32, 32, "3a6ab8ff");
  u.Raw("    cast page_next_mark image parent page_next size 22 28 cell marks 1");
  // In and out, and the tab poses: the lit tab rests ("loop_off" k), moves over on a change
  // ("next_on" k), and is bright while the strip has the focus ("on" k) or dimmed ("off" k).
  u.A("in", 12).Cast("body").Track("color_a", {{0, 0}, {12, 1}}).Track("pos_x", {{0, -60}, {12, 0}});
  u.A("out", 10).Cast("body").Track("color_a", {{0, 1}, {10, 0}}).Track("pos_x", {{0, 0}, {10, -60}});
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k);
    const float x = kRankingTabX[k];
    u.A("loop_off" + n, 60, true).Cast("body").Set("color_a", 1).Set("pos_x", 0).Cast("tab_on").Set("pos_x", x).Set("color_a", 0.8f)
        .Cast("tab_on_rim").Set("color_a", 0);
    u.A("next_on" + n, 8).Cast("body").Set("color_a", 1).Set("pos_x", 0).Cast("tab_on").Track("pos_x", {{0, x}, {8, x}})
        .Track("scale_x", {{0, 0.6f}, {8, 1}}).Set("color_a", 1).Cast("tab_on_rim").Track("color_a", {{0, 0}, {8, 1}});
    u.A("on" + n, 40, true).Cast("body").Set("color_a", 1).Set("pos_x", 0).Cast("tab_on").Set("pos_x", x).Set("scale_x", 1).Set("color_a", 1)
        .Cast("tab_on_rim").Track("color_a", {{0, 1}, {20, 0.55f}, {40, 1}});
    u.A("off" + n, 6).Cast("body").Set("color_a", 1).Set("pos_x", 0).Cast("tab_on").Set("pos_x", x).Set("scale_x", 1)
        .Track("color_a", {{0, 1}, {6, 0.55f}}).Cast("tab_on_rim").Track("color_a", {{0, 1}, {6, 0}});
  }
  for (int language = 0; language < 8; ++language) {
    const bool asian = RankingAsianPose(language);
    // The page word before the numbers, or after them in the Japanese and Chinese layouts.
    u.A(kRankingLanguagePoses[language], 1).Cast("page_label").Set("pos_x", asian ? 470 : 140)
        .Cast("page_num1").Set("pos_x", asian ? 200 : 275).Cast("page_slash").Set("pos_x", asian ? 270 : 345)
        .Cast("page_num2").Set("pos_x", asian ? 340 : 415);
  }
  // The tab strip's arrows: "in", "loop", "out", and a kick on a change ("press_r", "press_l").
  u.Layer("setting_arrow", "in").Raw("    cast all pos 320 300");
  u.Raw("    cast arrow_l image parent all pos -270 0 size 40 56 cell marks 0");
  u.Raw("    cast arrow_r image parent all pos 270 0 size 40 56 cell marks 1");
  ArrowMotions(u, "arrow_l", "arrow_r", 265, 0);
  // A row: the label panel (its cell 0 level, 1 time limit, 2 target) and the value panel (the
  // text's place "sysfont", the arrow hit casts and the arrows' anchors); "loop_off" at rest,
  // "on" focused, "off" unfocused, "off_official" fixed (the official tab, with a lock).
  struct RowPose {
    const char* name;
    int end;
    bool loop;
    float rim, value, lock;
  };
  const RowPose rowPoses[] = {{"loop_off", 60, true, 0, 1, 0}, {"on", 6, false, 1, 1, 0}, {"off", 6, false, 0, 0.85f, 0},
                              {"off_official", 6, false, 0, 0.6f, 1}};
  u.Layer("base_pink_panel_icon", "loop_off").Raw("    cast null_base_pink_panel image pos 0 0 size 8 8 cell clear 0");
  u.Panel("pink", "null_base_pink_panel", -195, 0, 170, 62, "c0407cff");
  u.Raw("    cast base_pink_panel_txt image parent null_base_pink_panel pos -195 0 size 160 46" + CellList("row_labels", 3));
  for (const RowPose& r : rowPoses) u.A(r.name, r.end, r.loop).Cast("pink").Set("color_a", r.value);
  u.Layer("long_panel_icon", "loop_off").Raw("    cast long_panel image pos 0 0 size 8 8 cell clear 0");
  u.Panel("value", "long_panel", 110, 0, 320, 62, "22344eff");
  u.Panel("value_rim", "long_panel", 110, 0, 332, 74, "ffe060ff", true);
  u.Raw("    cast sysfont image parent long_panel pos 110 0 size 290 50 cell clear 0");
  u.Raw("    cast arrow_L image parent long_panel pos -80 0 size 40 62 cell clear 0");
  u.Raw("    cast arrow_R image parent long_panel pos 300 0 size 40 62 cell clear 0");
  u.Raw("    cast pos_setting_arrow_left parent long_panel pos -80 0");
  u.Raw("    cast pos_setting_arrow_right parent long_panel pos 300 0");
  u.Raw("    cast lock image parent long_panel pos 245 0 size 30 30 cell marks 2");
  for (const RowPose& r : rowPoses)
    u.A(r.name, r.end, r.loop).Cast("value_rim").Set("color_a", r.rim).Cast("value").Set("color_a", r.value).Cast("lock").Set("display", r.lock);
  // The focused row's arrows (the screen puts their roots on the row's anchors).
  for (const bool right : {true, false}) {
    const std::string root = right ? "null_arrow_R" : "null_arrow_L";
    u.Layer(right ? "setting_arrow_right" : "setting_arrow_left", "loop").Raw("    cast " + root + " image pos 0 0 size 8 8 cell clear 0");
    u.Raw("    cast arrow image parent " + root + " pos 0 0 size 34 48 cell marks " + (right ? "1" : "0"));
    ArrowMotions(u, right ? "" : "arrow", right ? "arrow" : "", 0, 0);
  }
  // The notice of a cleared list that could not be written (the screen fills in the texts), a
  // scene of its own so that it is drawn over the list.
  u.Scene("challenge_ranking_notice").Layer("save_notice", "in").Plain("all", 960, 540);
  u.Panel("panel", "all", 0, 0, 900, 280, "1c2a44ff").Panel("rim", "all", 0, 0, 900, 280, "e07070ff", true);
  u.Text("sysfont", "all", 0, -50, 820, 120, "", 1.0f);
  u.Panel("ok", "all", 0, 70, 260, 80, "3a4a60ff").Panel("ok_on", "all", 0, 70, 272, 92, "ffe060ff", true);
  u.Text("ok_text", "all", 0, 70, 240, 60, "", 1.0f);
  u.Motions("all");
  return u.Str();
}

// The ranking menu's second scene ("challenge_ranking_panel"): under the page box, the rank
// range of the page and the hint of the device in use (the screen writes both hints; the poses
// "typ_keyboard" and "typ_gamepad" show one).
std::string RankingPanel(const std::string& extraChars) {
  Ui u("challenge_ranking_panel", extraChars);
  u.Scene("challenge_ranking_panel");
  u.Layer("change_panel", "in").Plain("all", 330, 905);
  u.Panel("panel", "all", 0, 0, 600, 92, "10203ae8");
  u.Text("change_num", "all", 0, -20, 560, 44, "", 0.8f);
  u.Text("hint_keyboard", "all", 0, 20, 580, 40, "", 0.5f, "c0d0e0ff");
  u.Text("hint_gamepad", "all", 0, 20, 580, 40, "", 0.5f, "f0d8a0ff");
  u.Motions("all");
  u.A("typ_keyboard", 1).Cast("hint_keyboard").Set("display", 1).Cast("hint_gamepad").Set("display", 0);
  u.A("typ_gamepad", 1).Cast("hint_keyboard").Set("display", 0).Cast("hint_gamepad").Set("display", 1);
  for (int language = 0; language < 8; ++language) {
    const bool asian = RankingAsianPose(language);
    u.A(kRankingLanguagePoses[language], 1).Cast("change_num").Set("scale_x", asian ? 0.95f : 0.8f).Set("scale_y", asian ? 0.95f : 0.8f);
  }
  return u.Str();
}

bool WriteOneTokoArchive(GenContext& ctx, const std::string& path, const std::vector<std::pair<int, std::string>>& projects,
                         std::vector<std::vector<uint8_t>> members) {
  for (const auto& [at, text] : projects) {
    if (members.size() < static_cast<size_t>(at + 2)) members.resize(static_cast<size_t>(at + 2));
    if (!gumo::assetgen::BuildUiMemberFromText(ctx, text, path, false, &members[static_cast<size_t>(at)]) ||
        !gumo::assetgen::BuildUiMemberFromText(ctx, text, path, true, &members[static_cast<size_t>(at + 1)]))
      return false;
  }
  return ctx.WriteFile(path, gumo::file::narc::Write(members, false));
}

// A labelled archive (its strings from the UI label tables) is written in Japanese under its name
// and in English under "_en".
bool WriteArchive(GenContext& ctx, const std::string& path, const std::vector<std::pair<int, std::string>>& projects,
                  std::vector<std::vector<uint8_t>> members) {
  if (!gumo::assetgen::IsLabelledUiArchive(path)) return WriteOneTokoArchive(ctx, path, projects, members);
  std::vector<std::pair<int, std::string>> japanese = projects;
  for (auto& [at, text] : japanese) {
    std::string translated;
    if (!gumo::assetgen::JapaneseLabelText(ctx, path, text, &translated)) return false;
    text = std::move(translated);
  }
  return WriteOneTokoArchive(ctx, path, japanese, members) &&
         WriteOneTokoArchive(ctx, gumo::assetgen::EnglishArchivePath(path), projects, members);
}

// A labelled archive whose pictures carry painted words: the Japanese projects (their strings
// turned Japanese) and members under its name, the English ones under "_en".
bool WriteArchiveInLanguages(GenContext& ctx, const std::string& path, std::vector<std::pair<int, std::string>> japanese,
                             const std::vector<std::vector<uint8_t>>& japaneseMembers,
                             const std::vector<std::pair<int, std::string>>& english,
                             const std::vector<std::vector<uint8_t>>& englishMembers) {
  for (auto& [at, text] : japanese) {
    std::string translated;
    if (!gumo::assetgen::JapaneseLabelText(ctx, path, text, &translated)) return false;
    text = std::move(translated);
  }
  return WriteOneTokoArchive(ctx, path, japanese, japaneseMembers) &&
         WriteOneTokoArchive(ctx, gumo::assetgen::EnglishArchivePath(path), english, englishMembers);
}

gumo::assetgen::GenStepRegistrar reg("toko", 320, [](GenContext& ctx) {
  const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
  if (words == nullptr) return false;
  std::vector<std::vector<uint8_t>> toko(7);
  toko[2] = FlashTexture();
  if (!WriteArchive(ctx, "toko/toko.narc", {{0, TokoBanners()}, {3, TokoNewRecord()}, {5, TokoSolo()}}, toko)) return false;
  std::string japanese;
  if (!ctx.ReadSource("text/challenge_ja.txt", &japanese)) return false;
  const std::string challengeChars = NonAsciiChars(japanese);
  // The ranking result's character pictures, one archive per character (file 0).
  for (uint32_t c = 0; c < gumo::kCharacterCount; ++c) {
    const std::string path = std::string("challenge/chara/ranking_chr_") + gumo::CharacterCode(c) + ".narc";
    if (!ctx.WriteFile(path, gumo::file::narc::Write({gumo::assetgen::match::PaintResultPicture(static_cast<int>(c))}, false)))
      return false;
  }
  auto challenge = [&](bool english) {
    return std::vector<std::pair<int, std::string>>{{0, ChallengeHud()},
                                                    {2, ChallengeFinish()},
                                                    {4, ChallengeRankingRule(*words, english)},
                                                    {6, ChallengeResultFigures()},
                                                    {8, ChallengeResultBackground()},
                                                    {10, ChallengeBadge()}};
  };
  if (!WriteArchiveInLanguages(ctx, "challenge/challenge.narc", challenge(false), {}, challenge(true), {})) return false;
  if (!WriteArchive(ctx, "challenge/challenge_menu.narc", {{0, ChallengeMenu()}}, {})) return false;
  // Members 0/1 the menu's scene, 2/3 the panel under it, 4/5 the clear question's dialog (scene
  // "window02_popup"), a task of its own. The dialog's labels and the tabs are painted words.
  std::vector<std::vector<uint8_t>> ranking(6), rankingEnglish(6);
  // "Yes" (button 0) on the right, "no" on the left, where the screen's pointer boxes lie.
  const std::vector<std::pair<std::string, std::string>> places = {
      {"cast window image pos 960 520 size 1040 406", "cast window image pos 960 560 size 1040 480"},
      {"cast pos_window02__button2 pos 760 650", "cast pos_window02__button2 pos 1244 731"},
      {"cast pos_window02__button1 pos 1160 650", "cast pos_window02__button1 pos 670 730"}};
  if (!gumo::assetgen::BuildYesNoDialogMembers(ctx, places, false, &ranking[4], &ranking[5]) ||
      !gumo::assetgen::BuildYesNoDialogMembers(ctx, places, true, &rankingEnglish[4], &rankingEnglish[5]))
    return false;
  const std::string rankingChars = challengeChars + "\u4F4D\u301C";
  const std::string panel = RankingPanel(rankingChars);
  if (!WriteArchiveInLanguages(ctx, "challenge/challenge_ranking_menu.narc",
                               {{0, RankingMenu(*words, false, rankingChars)}, {2, panel}}, ranking,
                               {{0, RankingMenu(*words, true, rankingChars)}, {2, panel}}, rankingEnglish))
    return false;
  return WriteArchiveInLanguages(ctx, "challenge/challenge_list.narc", {{0, RankingList(*words, false)}}, {},
                                 {{0, RankingList(*words, true)}}, {}) &&
         words->Check(ctx);
});

}  // namespace
