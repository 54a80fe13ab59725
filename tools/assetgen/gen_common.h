// Shared helpers of the generation steps.
#pragma once
#include <cstdint>
#include <sstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/assetgen.h"

namespace gumo::assetgen {

// Parses a message source (see ParseMessageSource in src/system/text/mtx.h) and writes the
// ".mtx" table to every output path. expected_counts[g], when given, is the exact message count
// that group g must have.
bool GenMessageTable(GenContext& ctx, const std::string& source, const std::vector<std::string>& outputs,
                     const std::vector<size_t>& expected_counts = {});

// Images (name, DDS file) that take the place of painted textures of a pack.
using NamedImages = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Builds a UI project member from a description under assets/ (FORMAT.md of tools/uibuild):
// the project file, or (pack) the texture pack of its first texture list, every texture painted
// by its paint statements (transparent where nothing is painted) unless `images` supplies it.
bool BuildUiMember(GenContext& ctx, const std::string& source, bool pack, std::vector<uint8_t>* out,
                   const NamedImages& images = {});

// Builds one listed member (in English or Japanese: see "languages" below): false (after
// ctx.Error) on failure; *known = false for a kind it does not build.
using MemberBuilder = std::function<bool(const std::string& kind, const std::string& name, bool english,
                                         std::vector<uint8_t>* out, bool* known)>;
// Reads an archive list under assets/ and writes its NARC archives. Lines ('#' starts a comment):
//   archive PATH [members N] [languages]   starts an archive of at least N members (unlisted ones
//                              stay empty); with "languages" its members carry painted words and
//                              it is built twice: in Japanese under PATH, in English under
//                              EnglishArchivePath(PATH)
//   KIND N NAME                member N (0-1023) built by `build`
bool WriteListedArchives(GenContext& ctx, const std::string& listSource, const MemberBuilder& build);
// The same from a description already in memory (generated); `what` names it in errors.
// The yes/no dialog's project and texture pack (style 2 of the system dialog), for an archive of
// its own screen, its labels in English or Japanese; each edit replaces the first occurrence of a
// text of the description.
bool BuildYesNoDialogMembers(GenContext& ctx, const std::vector<std::pair<std::string, std::string>>& edits, bool english,
                             std::vector<uint8_t>* project, std::vector<uint8_t>* pack);
bool BuildUiMemberFromText(GenContext& ctx, const std::string& text, const std::string& what, bool pack,
                           std::vector<uint8_t>* out, const NamedImages& images = {});
// A UI archive at path: member 0 the project of the description, member 1 its texture pack
// (images, as for BuildUiMember, replace painted textures).
bool WriteUiArchive(GenContext& ctx, const std::string& path, const std::string& text, const NamedImages& images = {});
// A UI archive whose pictures carry words (PaintedWords): the Japanese description and images under
// the archive's own name, the English ones under EnglishArchivePath. A labelled archive's Japanese
// description has its default strings turned Japanese as WriteUiArchive does.
bool WriteUiArchiveInLanguages(GenContext& ctx, const std::string& path, const std::string& japaneseText,
                               const NamedImages& japaneseImages, const std::string& englishText,
                               const NamedImages& englishImages);

// Labelled archives: the menus' archives whose text casts show labels of the UI label tables
// (assets/text/ui_labels.txt in English, ui_labels_ja.txt in Japanese, line for line). Such an
// archive is written in Japanese under its own name (the name every language falls back to) and in
// English under EnglishArchivePath (WriteUiArchive does both).
bool IsLabelledUiArchive(const std::string& path);
// The Japanese description of a labelled archive's description: every default string replaced by
// the Japanese label of its line, the fonts that show them given their characters and textures
// tall enough. False (after ctx.Error naming each) when a default string is not a label.
bool JapaneseLabelText(GenContext& ctx, const std::string& path, const std::string& text, std::string* out);
// The Japanese label of an English label of the UI label tables; empty when it has none (or a table
// cannot be read, after ctx.Error).
std::string JapaneseUiLabel(GenContext& ctx, const std::string& english);

// The formats of the names the game gives computers and numbered people (system texts 84 and 85),
// in every language, as UTF-8 lines: the fonts of text casts that show entrants' names hold
// their characters. Empty (after ctx.Error) when a table cannot be read.
std::string SystemNameFormats(GenContext& ctx);
// "dir/name.narc" -> "dir/name_en.narc" (the suffix before the first '.' of the file name).
std::string EnglishArchivePath(const std::string& path);

// Description helpers: the nine crop_px lines of a 64 x 64 texture cut for a nine-slice cast with
// corners of c texels, and the cells, columns and rows of a slice cast over such a texture.
std::string NineCrops(int c);
std::string SliceCells(const std::string& texture, int corner);
// A texture of count word cells of w x h texels, eight to a row: its declaration and one crop_px
// line per cell, in order.
std::string CellSheetDecl(const std::string& name, int count, int w, int h);

// A number as a description writes it ("%g").
std::string F(float v);

using Keys = std::vector<std::pair<int, float>>;

// An animation of a description under construction: motion blocks per cast, each with its
// tracks of (frame, value) keys.
class Anim {
public:
    Anim(std::ostringstream& s, const std::string& name, int end, bool loop = false) : s_(s) {
        s_ << "    animation " << name << " end " << end << (loop ? " loop" : "") << "\n";
    }
    Anim& Cast(const std::string& cast) {
        s_ << "      motion " << cast << "\n";
        return *this;
    }
    Anim& Track(const std::string& property, const Keys& keys) {
        s_ << "        track " << property << "\n";
        for (const auto& [frame, value] : keys) s_ << "          key " << frame << " " << F(value) << "\n";
        return *this;
    }
    Anim& Set(const std::string& property, float value) { return Track(property, {{0, value}}); }

private:
    std::ostringstream& s_;
};

}  // namespace gumo::assetgen

namespace gumo::assetgen {

// Words painted into pictures (headings, button labels, titles drawn into textures), per language:
// assets/text/painted_words.txt in English and painted_words_ja.txt in Japanese. Each line is
// "KEY = WORD | WORD | ..." ('#' starts a comment line); both files name the same keys with the same
// number of words. A picture that carries words is painted once per language and written in
// Japanese under its archive's own name (the name every language falls back to) and in English
// under EnglishArchivePath.
class PaintedWords {
public:
    // Both languages' words; null (after ctx.Error) when a source is malformed or the two differ
    // in their keys or word counts. Loaded once.
    static const PaintedWords* Load(GenContext& ctx);
    // The words of a key in a language (english false: Japanese). An unknown key, or one with a
    // count other than `count` (when given), gives that many "?" and is reported by Check.
    const std::vector<std::string>& List(bool english, const std::string& key, size_t count = 0) const;
    const std::string& Word(bool english, const std::string& key) const { return List(english, key, 1)[0]; }
    // False (after ctx.Error naming each) when a key asked for was unknown or had the wrong count.
    bool Check(GenContext& ctx) const;

private:
    std::map<std::string, std::vector<std::string>> words_[2];  // [0] Japanese, [1] English
    mutable std::map<std::string, std::vector<std::string>> missing_;
};

// A description's painted words filled in for a language: "{{KEY}}" is the word of KEY and
// "{{KEY#N}}" word N of KEY; "{{league_names.G#N}}" is message N of group G of the league names
// (text/league_names*.txt). False (after ctx.Error naming `source`) on a token without its closing
// braces, a bad word number or a league name that is not there, or (words.Check) on an unknown key.
bool FillPaintedWords(GenContext& ctx, const std::string& source, const PaintedWords& words, bool english,
                      std::string* text);

// The roster's names in roster order (group 1 of text/charatext.txt, the same in every language);
// false (after ctx.Error) when the source is malformed or does not name every character.
bool ReadCharacterNames(GenContext& ctx, std::vector<std::string>* names);

}  // namespace gumo::assetgen
