// Generation step "toko": the UI archives of the endless mode and the challenges.
// - "toko/toko.narc": 0/1 the endless banners ("Best_score", "Score", "Opener"), 2 the white
//   flash texture, 3/4 "newrecord", 5/6 "toko_gumo" (a solo play without a challenge kind);
// - "challenge/challenge.narc": 0/1 the heads-up displays ("official_challenge",
//   "score_challenge", "time_challenge"), 2/3 the finish ("challenge_finish", poses "timeup" and
//   "clear"), 4/5 the ranking result's rule line ("challenge_ranking"), 6/7 the result window's
//   figures, 8/9 its background with the character picture, 10/11 the new-record badge;
// - "challenge/challenge_list.narc": the ranking list (ten rows, the name cursor).
// Every text is a text cast of one ASCII font drawn from the installed font; panels are nine-slice
// boxes in the colours of each mode (endless red-orange, challenge green, time blue).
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
      << (name.rfind("null_", 0) == 0 ? " size 8 8" : "") << "\n";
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

// extraChars: the Japanese texts' characters (the rule line and the title come from the
// challenge message table).
std::string ChallengeRankingRule(const std::string& extraChars) {
  Ui u("challenge_ranking", extraChars);
  // The player's character picture takes the place of this texture.
  u.Texture("texture dummy_chr_ranking size 256 256\ncrop 0 0 1 1\n");
  // A clock and a target, the marks of a time limit and of a score target.
  u.Texture("texture rule_icons size 128 64\n"
            "paint ring 32 32 28 5 e0ffe0ff\npaint rect 30 12 4 22 e0ffe0ff\npaint rect 30 30 16 4 e0ffe0ff\n"
            "paint ring 96 32 28 5 ffe0a0ff\npaint ring 96 32 16 5 ffe0a0ff\npaint disc 96 32 6 ffe0a0ff\n"
            "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n");
  u.Scene("challenge_ranking");
  // Top left, clear of the title and of the list below it.
  u.Layer("chara", "in").Plain("all", 140, 130);
  u.Panel("frame", "all", 0, 0, 220, 220, "0f3020e8");
  u.Raw("    cast chr image parent all size 200 200 cell dummy_chr_ranking 0");
  u.Motions("all");
  u.Layer("index", "in").Plain("all", 960, 70);
  u.Panel("panel", "all", 0, 0, 900, 90, "1f6b3cf0");
  u.Text("logo2", "all", 0, 0, 860, 64, "CHALLENGE RANKING", 1.3f);
  u.Motions("all");
  // The rule line: "time" (a clock before the time limit) or "score" (a target before the score
  // target) brings it in; the language poses "pos_jp" ... "pos_sc" set its spacing.
  u.Layer("rule", "time").Plain("all", 960, 150);
  u.Raw("    cast icon_time image parent all pos -420 0 size 44 44 cell rule_icons 0");
  u.Raw("    cast icon_score image parent all pos -420 0 size 44 44 cell rule_icons 1");
  u.Text("rule_text", "all", -170, 0, 560, 50, "", 0.8f, "e0ffe0ff");
  u.Text("lv", "all", 270, 0, 320, 50, "", 0.8f, "ffe0a0ff");
  for (const bool time : {true, false}) {
    u.A(time ? "time" : "score", 12).Cast("all").Track("color_a", {{0, 0}, {12, 1}}).Track("pos_y", {{0, 130}, {12, 150}})
        .Cast("icon_time").Set("display", time ? 1 : 0).Cast("icon_score").Set("display", time ? 0 : 1);
  }
  u.A("out", 10).Cast("all").Track("color_a", {{0, 1}, {10, 0}});
  const char* const poses[8] = {"pos_jp", "pos_en", "pos_tc", "pos_kr", "pos_fr", "pos_de", "pos_es", "pos_sc"};
  for (int language = 0; language < 8; ++language) {
    const bool asian = RankingAsianPose(language);
    u.A(poses[language], 1).Cast("icon_time").Set("pos_x", asian ? -300 : -420).Cast("icon_score").Set("pos_x", asian ? -300 : -420)
        .Cast("rule_text").Set("pos_x", asian ? -110 : -170).Cast("lv").Set("pos_x", asian ? 210 : 270);
  }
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

std::string RankingList() {
  Ui u("challenge_ranking_list");
  // Medal cells (first, second, third, others) and 24 character colour chips.
  u.Texture(
      "texture medals size 256 64\n"
      "paint disc 32 32 28 f0c030ff\npaint disc 96 32 28 c8d0dcff\npaint disc 160 32 28 d08040ff\n"
      "paint disc 224 32 28 3a4a60ff\n"
      "crop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\ncrop_px 192 0 256 64\n");
  std::ostringstream chips;
  chips << "texture chips size 768 32\n";
  for (int i = 0; i < 24; ++i) {
    const gumo::assetgen::art::Rgba c = gumo::assetgen::art::Hsv(static_cast<float>(i) / 24.0f, 0.65f, 0.95f);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x%02x%02xff", static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
                  static_cast<int>(c.b * 255));
    chips << "paint disc " << (32 * i + 16) << " 16 14 " << hex << "\n";
  }
  for (int i = 0; i < 24; ++i) chips << "crop_px " << 32 * i << " 0 " << 32 * i + 32 << " 32\n";
  chips << "texture arrows size 64 64\npaint tri 32 4 60 30 4 30 ffe060ff\npaint tri 4 34 60 34 32 60 ffe060ff\n"
        << "crop_px 0 0 64 32\ncrop_px 0 32 64 64\n";
  u.Texture(chips.str());
  u.Scene("challenge_ranking_list");
  u.Layer("list_pos", "in").Plain("all", 960, 230);
  u.Text("h_rank", "all", -560, 0, 140, 50, "RANK", 0.8f, "a0e0c0ff", "right");
  u.Text("h_name", "all", -328, 0, 200, 50, "NAME", 0.8f, "a0e0c0ff");
  // The value column's title: a score, or (the time challenge's) a time.
  u.Text("menu_title2", "all", 150, 0, 400, 50, "SCORE", 0.8f, "a0e0c0ff", "right");
  u.Text("result_title2", "all", 150, 0, 400, 50, "SCORE", 0.8f, "a0e0c0ff", "right");
  u.Text("menu_title2_time", "all", 150, 0, 400, 50, "TIME", 0.8f, "a0e0c0ff", "right");
  u.Text("result_title2_time", "all", 150, 0, 400, 50, "TIME", 0.8f, "a0e0c0ff", "right");
  u.Text("h_chain", "all", 470, 0, 160, 50, "CHAIN", 0.8f, "a0e0c0ff", "right");
  u.Motions("all");
  for (int i = 0; i < 10; ++i) {
    const float y = 300.0f + 66.0f * i;
    u.Layer("row" + std::to_string(i), "in").Plain("all", 960, y);
    u.Panel("panel", "all", 0, 0, 1400, 58, i % 2 == 0 ? "1a2c40e8" : "14243ae8");
    u.Raw("    cast rank_base image parent all pos -640 0 size 48 48 cell medals 0 cell medals 1 cell medals 2 cell medals 3");
    u.Text("rank_num", "all", -560, 0, 100, 46, "", 0.8f, "ffffffff", "right");
    u.Text("rank_out", "all", -560, 0, 100, 46, "OUT", 0.7f, "ff8080ff", "right");
    std::ostringstream chara;
    chara << "    cast chara image parent all pos -460 0 size 40 40";
    for (int k = 0; k < 24; ++k) chara << " cell chips " << k;
    u.Raw(chara.str());
    // Where the row's player icon (64 pixels in the smallest size) is drawn, three quarters big.
    u.Raw("    cast null_playericon image parent all pos -460 0 size 64 64 scale 0.75 0.75 hidden");
    for (int k = 0; k < 3; ++k) {
      const float x = -380.0f + 52.0f * k;
      u.Raw("    cast pos_name" + std::to_string(k + 1) + " parent all pos " + std::to_string(static_cast<int>(x)) + " 0");
      u.Text("name" + std::to_string(k + 1), "all", x, 0, 50, 50, "-", 0.95f);
    }
    u.Raw("    cast pos_end parent all pos -200 0");
    u.Text("icon_you", "all", -190, 0, 130, 44, "YOU", 0.6f, "ffe060ff");
    u.Text("scoretime_num", "all", 150, 0, 400, 50, "", 0.95f, "ffffffff", "right");
    u.Text("chain_num", "all", 470, 0, 120, 50, "", 0.9f, "c0e0ffff", "right");
    u.Text("icon_qd", "all", 620, 0, 80, 44, "QD", 0.6f, "80ffc0ff");
    const float delay = 2.0f * i;
    u.A("in", static_cast<int>(12 + delay)).Cast("all").Track("color_a", {{0, 0}, {static_cast<int>(delay), 0}, {static_cast<int>(12 + delay), 1}})
        .Track("pos_x", {{0, 1060}, {static_cast<int>(delay), 1060}, {static_cast<int>(12 + delay), 960}});
    u.A("out", 10).Cast("all").Track("color_a", {{0, 1}, {10, 0}});
    u.A("select", 20).Cast("panel").Track("scale_y", {{0, 1.25f}, {20, 1}}).Cast("all").Track("color_a", {{0, 1}});
  }
  u.Layer("name_cursor", "loop").Plain("all", 0, 0);
  u.Panel("box", "all", 0, 0, 56, 60, "ffe060ff", true);
  u.Raw("    cast arrow_up image parent all pos 0 -46 size 30 16 cell arrows 0");
  u.Raw("    cast arrow_down image parent all pos 0 46 size 30 16 cell arrows 1");
  u.A("loop", 30, true).Cast("box").Track("color_a", {{0, 1}, {15, 0.5f}, {30, 1}});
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

// extraChars: the Japanese texts' characters and those of the rank range ("位", "〜").
std::string RankingMenu(const std::string& extraChars) {
  Ui u("challenge_ranking_menu", extraChars);
  u.Scene("challenge_ranking_menu");
  u.Layer("setteing_panel", "in").Plain("all", 960, 110);
  u.Panel("tab", "all", 0, -40, 900, 70, "1f6b3cff");
  u.Panel("focus_tab", "all", 0, -40, 912, 82, "ffe060ff", true);
  u.Text("tab_text", "all", 0, -40, 760, 60, "", 1.1f);
  u.Panel("lv", "all", -330, 45, 560, 60, "22344eff");
  u.Panel("focus_lv", "all", -330, 45, 572, 72, "ffe060ff", true);
  u.Text("lv_text", "all", -330, 45, 520, 50, "", 0.85f);
  u.Panel("rule", "all", 330, 45, 560, 60, "22344eff");
  u.Panel("focus_rule", "all", 330, 45, 572, 72, "ffe060ff", true);
  u.Text("rule_text", "all", 330, 45, 520, 50, "", 0.85f);
  // Where the focused row's arrows stand (rows 1 and 2).
  u.Plain("pos_setting_arrow_left1", -585, 45, "all").Plain("pos_setting_arrow_right1", -75, 45, "all");
  u.Plain("pos_setting_arrow_left2", 75, 45, "all").Plain("pos_setting_arrow_right2", 585, 45, "all");
  u.Text("lock", "all", 0, 45, 120, 40, "", 0.6f, "a0a0a0ff");  // the screen writes "fixed"
  // The page box under the list, right of the rank range; the language poses order its parts.
  u.Panel("page_box", "all", 700, 860, 440, 64, "10203ae8");
  u.Text("page_label", "all", 570, 860, 130, 50, "", 0.7f, "c0e0ffff");  // the screen writes the page word
  u.Text("page_prev", "all", 640, 860, 40, 50, "<", 0.9f, "ffe060ff");
  u.Text("page_num1", "all", 695, 860, 80, 50, "1", 0.9f, "ffffffff", "right");
  u.Text("page_slash", "all", 745, 860, 30, 50, "/", 0.9f);
  u.Text("page_num2", "all", 795, 860, 80, 50, "1", 0.9f, "ffffffff", "left");
  u.Text("page_next", "all", 860, 860, 40, 50, ">", 0.9f, "ffe060ff");
  u.Motions("all");
  for (int language = 0; language < 8; ++language) {
    const bool asian = RankingAsianPose(language);
    const std::vector<std::pair<const char*, float>> at =
        asian ? std::vector<std::pair<const char*, float>>{{"page_prev", 530}, {"page_num1", 585}, {"page_slash", 635},
                                                           {"page_num2", 685}, {"page_next", 750}, {"page_label", 840}}
              : std::vector<std::pair<const char*, float>>{{"page_label", 570}, {"page_prev", 640}, {"page_num1", 695},
                                                           {"page_slash", 745}, {"page_num2", 795}, {"page_next", 860}};
    Anim a = u.A(kRankingLanguagePoses[language], 1);
    for (const auto& [cast, x] : at) a.Cast(cast).Set("pos_x", x);
  }
  // The tab strip's arrows.
  u.Layer("setting_arrow", "in").Plain("all", 960, 70);
  u.Text("tab_arrow_left", "all", -400, 0, 60, 60, "<", 1.2f, "ffe060ff");
  u.Text("tab_arrow_right", "all", 400, 0, 60, 60, ">", 1.2f, "ffe060ff");
  ArrowMotions(u, "tab_arrow_left", "tab_arrow_right", 400, 0);
  // The focused row's arrows (the screen places their roots on the row's anchors).
  for (const bool right : {true, false}) {
    const std::string root = right ? "null_arrow_R" : "null_arrow_L";
    // The root is not drawn (display 0); the arrow keeps its own display.
    u.Layer(right ? "setting_arrow_right" : "setting_arrow_left", "loop").Raw("    cast " + root + " image pos 0 0 size 8 8 display 0");
    u.Raw("    cast arrow image parent " + root + " pos 0 0 size 50 60 scale 1.2 1.2 color ffe060ff inherit color");
    u.Raw(std::string("      text txt align_h center align_v center\n      string ") + (right ? ">" : "<"));
    // The arrow itself stands at the root; its motions move it a little to its side.
    ArrowMotions(u, right ? "" : "arrow", right ? "arrow" : "", 0, 0);
  }
  // Under the list: the rank range of the page and the hint of the device in use (the screen
  // writes both hints; the poses "typ_keyboard" and "typ_gamepad" show one).
  u.Layer("change_panel", "in").Plain("all", 900, 970);
  u.Panel("panel", "all", 0, 0, 960, 64, "10203ae8");
  u.Text("change_num", "all", -190, 0, 480, 50, "", 0.9f, "ffffffff", "left");
  u.Text("hint_keyboard", "all", 200, 0, 860, 44, "", 0.55f, "c0d0e0ff", "right");
  u.Text("hint_gamepad", "all", 200, 0, 860, 44, "", 0.55f, "f0d8a0ff", "right");
  u.Motions("all");
  u.A("typ_keyboard", 1).Cast("hint_keyboard").Set("display", 1).Cast("hint_gamepad").Set("display", 0);
  u.A("typ_gamepad", 1).Cast("hint_keyboard").Set("display", 0).Cast("hint_gamepad").Set("display", 1);
  for (int language = 0; language < 8; ++language) {
    const bool asian = RankingAsianPose(language);
    u.A(kRankingLanguagePoses[language], 1).Cast("change_num").Set("pos_x", asian ? -200 : -190)
        .Set("scale_x", asian ? 1.0f : 0.85f).Set("scale_y", asian ? 1.0f : 0.85f);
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

gumo::assetgen::GenStepRegistrar reg("toko", 320, [](GenContext& ctx) {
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
  if (!WriteArchive(ctx, "challenge/challenge.narc",
                    {{0, ChallengeHud()},
                     {2, ChallengeFinish()},
                     {4, ChallengeRankingRule(challengeChars)},
                     {6, ChallengeResultFigures()},
                     {8, ChallengeResultBackground()},
                     {10, ChallengeBadge()}},
                    {}))
    return false;
  if (!WriteArchive(ctx, "challenge/challenge_menu.narc", {{0, ChallengeMenu()}}, {})) return false;
  // Members 4 and 5: the clear question's dialog (scene "window02_popup"), a task of its own.
  // The dialog's labels are painted words: the archive is written in Japanese under its own name
  // and in English under "_en".
  std::vector<std::vector<uint8_t>> ranking(6), rankingEnglish(6);
  const std::string& rankingChars = challengeChars;
  // "Yes" (button 0) on the right, "no" on the left, where the screen's pointer boxes lie.
  const std::vector<std::pair<std::string, std::string>> places = {
      {"cast window image pos 960 520 size 1040 406", "cast window image pos 960 560 size 1040 480"},
      {"cast pos_window02__button2 pos 760 650", "cast pos_window02__button2 pos 1244 731"},
      {"cast pos_window02__button1 pos 1160 650", "cast pos_window02__button1 pos 670 730"}};
  if (!gumo::assetgen::BuildYesNoDialogMembers(ctx, places, false, &ranking[4], &ranking[5]) ||
      !gumo::assetgen::BuildYesNoDialogMembers(ctx, places, true, &rankingEnglish[4], &rankingEnglish[5]))
    return false;
  const std::string rankingMenu = RankingMenu(rankingChars + "\u4F4D\u301C");
  if (!WriteArchive(ctx, "challenge/challenge_ranking_menu.narc", {{0, rankingMenu}}, ranking) ||
      !WriteArchive(ctx, "challenge/challenge_ranking_menu_en.narc", {{0, rankingMenu}}, rankingEnglish))
    return false;
  return WriteArchive(ctx, "challenge/challenge_list.narc", {{0, RankingList()}}, {});
});

}  // namespace
