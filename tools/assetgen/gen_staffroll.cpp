// Generation steps of the staff roll, from the sources in assets/staffroll/:
// - "staffroll_text" (before the fonts, which then hold every character of the credits): the
//   credits tables "vosk/text/adventure/staff_rollJapanese.mtx" from credits_ja.txt and
//   ".../staff_rollEnglish.mtx" from credits.txt;
// - "staffroll_ui": the staff roll's scene "adventure/staffroll/tideplank/staffroll_sb.narc"
//   from str_chara.txt with its title, logo and thank-you painted here, and the 24 character
//   pictures "adventure/staffroll/chara_texture/staffroll_chara_tex.narc" (the roster's
//   portraits, one member per character).
#include "menus/staffroll/staff_roll.h"
#include "menus/staffroll/staff_roll_credits.h"
#include "menus/staffroll/staff_roll_loader.h"
#include "src/system/file/narc.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/chara_art.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::GenContext;
using namespace gumo::assetgen::art;

constexpr uint32_t kNavy = 0x16213E;
constexpr uint32_t kGold = 0xF0C860;
constexpr uint32_t kPieceColours[5] = {0xE84A5F, 0x3CB371, 0x3C8CE8, 0xF0C030, 0xA15CE0};

// A round piece with a highlight.
void Piece(Canvas& c, float cx, float cy, float r, uint32_t colour) {
    const Rgba body = Hex(colour);
    c.Fill(Grow(Circle(cx, cy, r), r * 0.1f), Hex(kNavy), cx - r * 1.2f, cy - r * 1.2f, cx + r * 1.2f, cy + r * 1.2f);
    c.Fill(Circle(cx, cy, r), [&](float, float y) { return Mix(Shade(body, 1.35f), Shade(body, 0.7f), (y - cy + r) / (2 * r)); },
           cx - r, cy - r, cx + r, cy + r);
    c.Fill(Ellipse(cx - r * 0.35f, cy - r * 0.45f, r * 0.3f, r * 0.17f), Rgba{1, 1, 1, 0.55f}, cx - r, cy - r, cx, cy);
}

// The game's name between two rows of pieces.
std::vector<uint8_t> PaintTitle() {
    Canvas c(1600, 320);
    for (int i = 0; i < 5; ++i) {
        Piece(c, 800 - 2 * 70 + i * 70.0f, 52, 26, kPieceColours[i]);
        Piece(c, 800 - 2 * 70 + i * 70.0f, 268, 26, kPieceColours[4 - i]);
    }
    FontText(c, "Gumo Gumo Tarvexium", 800, 160, 132, Hex(0xFFFFFF), 1, 8, Hex(kNavy));
    return ToDds(c, Encoding::kBc3);
}

// Our logo: a stack of pieces beside the team's name.
std::vector<uint8_t> PaintLogo() {
    Canvas c(768, 256);
    c.Fill(RoundRect(8, 8, 760, 248, 40), [](float, float y) { return Mix(Hex(0x24305E), Hex(kNavy), y / 256.0f); }, 0, 0,
           768, 256);
    c.Fill(Ring(RoundRect(8, 8, 760, 248, 40), 4), Hex(kGold), 0, 0, 768, 256);
    Piece(c, 92, 170, 38, kPieceColours[0]);
    Piece(c, 172, 170, 38, kPieceColours[2]);
    Piece(c, 132, 96, 38, kPieceColours[1]);
    FontText(c, "Gumo Gumo", 480, 96, 84, Hex(0xFFFFFF), 1, 4, Hex(kNavy));
    FontText(c, "Tarvexium team", 480, 180, 64, Hex(kGold), 1, 4, Hex(kNavy));
    return ToDds(c, Encoding::kBc3);
}

// The closing thanks (painted word "staffroll.thanks"), as large as fits the picture.
std::vector<uint8_t> PaintThanks(const std::string& thanks) {
    Canvas c(1280, 256);
    float height = 120;
    const float width = FontTextWidth(thanks, height);
    if (width > 1200) height *= 1200 / width;
    FontText(c, thanks, 640, 112, height, Hex(0xFFFFFF), 1, 8, Hex(kNavy));
    for (int i = 0; i < 5; ++i) Piece(c, 640 - 2 * 56 + i * 56.0f, 218, 20, kPieceColours[i]);
    return ToDds(c, Encoding::kBc3);
}

// A character's picture: the roster's portrait on a transparent square.
std::vector<uint8_t> PaintCharacter(int character) {
    Canvas c(512, 512);
    gumo::assetgen::chara::PaintPortrait(c, character, 16, 16, 480);
    return ToDds(c, Encoding::kBc3);
}

// A credits source written as the credits table at path.
bool WriteCredits(GenContext& ctx, const char* source, const std::string& path) {
    std::string text;
    if (!ctx.ReadSource(source, &text)) return false;
    std::vector<std::u16string> lines;
    std::string error;
    if (!gumo::staffroll::ParseCreditsSource(text, &lines, &error)) {
        ctx.Error(std::string(source) + ": " + error);
        return false;
    }
    return ctx.WriteFile(path, gumo::staffroll::WriteCreditsTable(lines));
}

gumo::assetgen::GenStepRegistrar textStep("staffroll_text", 130, [](GenContext& ctx) {
    return WriteCredits(ctx, "staffroll/credits_ja.txt", gumo::staffroll::kCreditsTablePath) &&
           WriteCredits(ctx, "staffroll/credits.txt", gumo::staffroll::CreditsTablePath(1));
});

gumo::assetgen::GenStepRegistrar uiStep("staffroll_ui", 340, [](GenContext& ctx) {
    std::string text;
    if (!ctx.ReadSource("staffroll/str_chara.txt", &text)) return false;
    // The thanks carries words: the archive is written in Japanese under its own name and in
    // English under "_en".
    const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
    if (words == nullptr) return false;
    std::vector<uint8_t> title = PaintTitle(), logo = PaintLogo();
    const gumo::assetgen::NamedImages japanese = {{"title", title}, {"logo", logo}, {"thanks", PaintThanks(words->Word(false, "staffroll.thanks"))}};
    const gumo::assetgen::NamedImages english = {{"title", title}, {"logo", logo}, {"thanks", PaintThanks(words->Word(true, "staffroll.thanks"))}};
    if (!words->Check(ctx) ||
        !gumo::assetgen::WriteUiArchiveInLanguages(ctx, gumo::staffroll::kStaffRollArchive, text, japanese, text, english))
        return false;
    std::vector<std::vector<uint8_t>> characters;
    for (uint32_t i = 0; i < gumo::staffroll::kCharaTextures; ++i) characters.push_back(PaintCharacter(static_cast<int>(i)));
    return ctx.WriteFile(gumo::staffroll::kCharaTextureArchive, gumo::file::narc::Write(characters, false));
});

}  // namespace
