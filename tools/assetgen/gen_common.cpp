/*
 * Turns the text sources of the assets into message tables and UI archives, and supplies helpers
 * that emit fragments of UI description text. A UI description goes through BuildUiMemberFromText
 * twice, once for the project member and once for its texture pack, and the pair becomes one
 * archive. For archives on the labelled list, JapaneseLabelText derives the Japanese description
 * from the English one, and both are written, the English under an "_en" name. Painted words take
 * their own path: PaintedWords::Load reads them, FillPaintedWords puts them into a description,
 * and Check reports the keys that List could not find. Failed functions return false, null or an
 * empty string, and messages go to ctx.Error.
 */
#include "tools/assetgen/gen_common.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "src/graphic/dds.h"
#include "src/system/core/roster.h"
#include "src/system/core/text.h"
#include "src/system/file/narc.h"
#include "src/system/text/mtx.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::assetgen {

// One parsed source gives one byte image, which is written unchanged to each output path. The
// outputs are written in order, so when a later one fails the earlier ones have already been
// written.
bool GenMessageTable(GenContext& ctx, const std::string& source, const std::vector<std::string>& outputs,
                     const std::vector<size_t>& expected_counts) {
    std::string text, err;
    if (!ctx.ReadSource(source, &text)) return false;
    std::vector<std::vector<std::u16string>> groups;
    if (!message::ParseMessageSource(text, &groups, &err)) {
        ctx.Error(source + ": " + err);
        return false;
    }
    // Only the groups listed in expected_counts are checked; further groups pass without a check.
    // A listed group that the source lacks counts as 0 messages, so it passes only where 0 is
    // expected.
    for (size_t g = 0; g < expected_counts.size(); ++g) {
        const size_t have = g < groups.size() ? groups[g].size() : 0;
        if (have != expected_counts[g]) {
            ctx.Error(source + ": group " + std::to_string(g) + " has " + std::to_string(have) +
                      " messages, expected " + std::to_string(expected_counts[g]));
            return false;
        }
    }
    const std::vector<uint8_t> bytes = message::WriteMtx(groups);
    for (const auto& out : outputs)
        if (!ctx.WriteFile(out, bytes)) return false;
    return true;
}

bool BuildUiMember(GenContext& ctx, const std::string& source, bool pack, std::vector<uint8_t>* out,
                   const NamedImages& images) {
    std::string text;
    return ctx.ReadSource(source, &text) && BuildUiMemberFromText(ctx, text, source, pack, out, images);
}

// The pack flag picks which of an archive's two members comes out: the texture pack when true, the
// project when false. The images argument matters only for the pack.
bool BuildUiMemberFromText(GenContext& ctx, const std::string& text, const std::string& what, bool pack,
                           std::vector<uint8_t>* out, const NamedImages& images) {
    std::string error;
    uibuild::ProjectDesc desc;
    if (!uibuild::ParseProjectText(text, &desc, &error)) {
        ctx.Error(what + ": " + error);
        return false;
    }
    if (pack) {
        std::vector<std::pair<std::string, uibuild::Canvas>> painted;
        // Every texture of the description is painted first, including those the caller supplies.
        // The painted list therefore fixes the names and order in the pack, and a supplied image
        // whose name is not in that list is left out.
        if (!uibuild::PaintTextures(desc, 0, &painted, &error)) {
            ctx.Error(what + ": " + error);
            return false;
        }
        NamedImages files;
        for (auto& [name, image] : painted) {
            // The init capture is needed because C++17 does not let a lambda capture a structured
            // binding directly.
            auto supplied = std::find_if(images.begin(), images.end(),
                                         [&name = name](const auto& t) { return t.first == name; });
            // A supplied image goes in with its bytes as they are; only textures without one are
            // encoded here as RGBA8 DDS.
            if (supplied != images.end()) {
                files.push_back(*supplied);
                continue;
            }
            files.emplace_back(name, WriteDds(uint32_t(image.width), uint32_t(image.height), gpu::Format::RGBA8,
                                              {image.rgba}));
        }
        *out = uibuild::WriteTexturePack(files);
        return true;
    }
    *out = uibuild::WriteProject(desc, &error);
    // An empty result is how a failed WriteProject is recognised, since it returns bytes and not a
    // bool.
    if (out->empty()) {
        ctx.Error(what + ": " + error);
        return false;
    }
    return true;
}

// Reads the list line by line and collects members until the next archive line or the end of the
// list, at which point the collected archive is written. An error stops the run, but archives
// completed before that line have already been written.
bool WriteListedArchives(GenContext& ctx, const std::string& listSource, const MemberBuilder& build) {
    std::string list;
    if (!ctx.ReadSource(listSource, &list)) return false;
    std::istringstream in(list);
    std::string line, archive;
    bool languages = false;
    std::vector<std::vector<uint8_t>> members, english;
    // Writes the archive collected so far, plus its English twin when the line asked for
    // languages. Before the first archive line the path is empty and this succeeds without
    // writing.
    auto write = [&] {
        return archive.empty() || (ctx.WriteFile(archive, file::narc::Write(members, false)) &&
                                   (!languages || ctx.WriteFile(EnglishArchivePath(archive), file::narc::Write(english, false))));
    };
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A "#" starts a comment anywhere in a line, so neither a path nor a member name in the
        // list can contain one.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind)) continue;
        const std::string where = listSource + " line " + std::to_string(number) + ": ";
        if (kind == "archive") {
            // This must come before the resets below: write() still needs the path, members and
            // languages flag of the previous archive.
            if (!write()) return false;
            members.clear();
            english.clear();
            std::string word;
            size_t count = 0;
            languages = false;
            bool ok = static_cast<bool>(ls >> archive);
            // Both options may be left out, but "members N" must come before "languages". After N
            // the next word is read ahead, so the check for "languages" below sees the same
            // variable with or without a count. Any other word is left in it and raises the error.
            if (ok && (ls >> word) && word == "members") {
                ok = (ls >> count) && count <= 1024;
                if (!(ls >> word)) word.clear();
            }
            if (word == "languages") {
                languages = true;
                word.clear();
            }
            if (!ok || !word.empty()) {
                ctx.Error(where + "expected \"archive PATH [members N] [languages]\"");
                return false;
            }
            // N is a minimum, not a limit: the archive has at least N members, and those no line
            // fills stay empty. Higher indexes enlarge it further down.
            members.resize(count);
            english.resize(count);
            continue;
        }
        size_t index = 0;
        std::string name;
        // The bound of 1024 keeps a mistyped index from growing the member list without limit.
        if (archive.empty() || !(ls >> index >> name) || index >= 1024) {
            ctx.Error(where + "expected \"KIND N NAME\" (N below 1024) after an archive line");
            return false;
        }
        std::vector<uint8_t> bytes, englishBytes;
        bool known = true;
        // The English version is built only for an archive with languages. The line number is
        // reported here only when the builder cleared known; for other failures this function adds
        // no message.
        if (!build(kind, name, false, &bytes, &known) || (languages && !build(kind, name, true, &englishBytes, &known))) {
            if (!known) ctx.Error(where + "unknown member kind " + kind);
            return false;
        }
        // Members may be listed in any order. With "members 4" and lines for 0 and 5, the list
        // grows to 6 and members 1 to 4 stay empty. A repeated index replaces the earlier member.
        if (members.size() <= index) members.resize(index + 1);
        if (english.size() <= index) english.resize(index + 1);
        members[index] = std::move(bytes);
        english[index] = std::move(englishBytes);
    }
    // No archive line follows the last archive, so it is written here.
    return write();
}

namespace {

// Archives of the menu frame and the menus whose text casts show labels of the UI label table: every default string
// of their descriptions must be a message of that table (so that what a player sees comes from a
// message table and is translated with it). Each is written in Japanese under its own name (the
// name every language falls back to) and in English under "_en".
constexpr const char* kLabelSource = "text/ui_labels.txt";
constexpr const char* kLabelSourceJa = "text/ui_labels_ja.txt";
// The entries are compared as path prefixes: one ending in a slash covers all paths below that
// folder, the others name a single archive.
constexpr const char* kLabelledArchives[] = {"common/button.narc",     "menu/main_menu.narc",    "menu/ruleselect.narc",
                                             "menu/nettop.narc",       "arcade_select/",         "mydata/",
                                             "challenge/", "internet/puzzleleague.narc",
                                             "internet/rateranking.narc", "internet/gumogumoBS.narc",
                                             "internet/gumogumoBS_panel.narc", "internet/toukou.narc",
                                             "common/internet_error.narc"};

// A label table's messages as descriptions write strings (a line break as "\n"), in table order.
bool ReadUiLabelSource(GenContext& ctx, const char* source, std::vector<std::string>* out) {
    std::string src, error;
    std::vector<std::vector<std::u16string>> groups;
    if (!ctx.ReadSource(source, &src) || !message::ParseMessageSource(src, &groups, &error)) {
        ctx.Error(std::string(source) + ": " + error);
        return false;
    }
    // One buffer is reused for all messages; the loop below reads it up to the terminating zero.
    std::vector<char16_t> plain(2048);
    for (const auto& group : groups)
        for (const std::u16string& m : group) {
            // The end code is appended because CopyMessagePlain is handed a bare pointer and no
            // length for the message.
            std::u16string withEnd = m;
            withEnd.push_back(message::kCodeEnd);
            message::CopyMessagePlain(plain.data(), plain.size(), withEnd.c_str());
            std::string utf8;
            for (const char16_t* c = plain.data(); *c != 0; ++c) {
                const uint32_t u = *c;
                if (u == '\n') {
                    // Written as the two characters backslash and n, because a description holds
                    // one statement per line and a real line break would cut the string in two.
                    utf8 += "\\n";
                } else if (u < 0x80) {
                    utf8.push_back(static_cast<char>(u));
                } else if (u < 0x800) {
                    utf8.push_back(static_cast<char>(0xC0 | (u >> 6)));
                    utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
                } else {
                    // Three-byte UTF-8. For example U+3042 gives E3 81 82: the top four bits go
                    // into the first byte and six bits into each of the next two.
                    utf8.push_back(static_cast<char>(0xE0 | (u >> 12)));
                    utf8.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
                    utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
                }
            }
            out->push_back(std::move(utf8));
        }
    return true;
}

// The English labels, each with the Japanese label of its line (the first line of a label that
// stands twice); loaded once. Null (after ctx.Error) when a table cannot be read or the two
// tables differ in length.
const std::map<std::string, std::string>* UiLabels(GenContext& ctx) {
    static std::map<std::string, std::string> labels;
    static bool loaded = false;
    // The flag is set only after both tables were read and matched, so a failed call leaves the
    // map empty and the next call tries again. The returned pointer stays valid for the whole run.
    if (loaded) return &labels;
    std::vector<std::string> english, japanese;
    if (!ReadUiLabelSource(ctx, kLabelSource, &english) || !ReadUiLabelSource(ctx, kLabelSourceJa, &japanese))
        return nullptr;
    // The tables are paired purely by position, so a missing line in one would shift every label
    // after it onto the wrong translation.
    if (english.size() != japanese.size()) {
        ctx.Error(std::string(kLabelSourceJa) + ": " + std::to_string(japanese.size()) + " labels, " + kLabelSource +
                  " has " + std::to_string(english.size()));
        return nullptr;
    }
    // emplace keeps the entry already there, which is why the first line wins for a label that
    // occurs twice.
    for (size_t i = 0; i < english.size(); ++i) labels.emplace(english[i], japanese[i]);
    loaded = true;
    return &labels;
}

}  // namespace

// An empty result can mean either that the tables failed to load or that the label is unknown;
// only the first case goes through ctx.Error.
std::string JapaneseUiLabel(GenContext& ctx, const std::string& english) {
    const std::map<std::string, std::string>* labels = UiLabels(ctx);
    if (labels == nullptr) return {};
    const auto it = labels->find(english);
    return it == labels->end() ? std::string() : it->second;
}

// Returns four lines: texts 84 and 85 of the first source, then the same two of the "_ja" source.
// If either source fails, the whole result is empty, including what was already collected.
std::string SystemNameFormats(GenContext& ctx) {
    std::string out;
    for (const char* source : {"system/system_text.txt", "system/system_text_ja.txt"}) {
        std::string text, error;
        std::vector<std::vector<std::u16string>> groups;
        // Group 0 needs at least 86 messages, since index 85 is read below.
        if (!ctx.ReadSource(source, &text) || !message::ParseMessageSource(text, &groups, &error) || groups.empty() ||
            groups[0].size() <= 85) {
            ctx.Error(std::string(source) + ": no name formats (texts 84 and 85) " + error);
            return {};
        }
        for (size_t id : {84, 85}) out += EncodeUtf8(groups[0][id]) + "\n";
    }
    return out;
}

bool IsLabelledUiArchive(const std::string& path) {
    for (const char* prefix : kLabelledArchives)
        if (path.rfind(prefix, 0) == 0) return true;
    return false;
}

namespace {

// A description line's statement and the rest of it ("  string Abc" -> "string", "Abc").
bool SplitStatement(const std::string& line, std::string* word, std::string* rest) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos) return false;
    const size_t space = line.find(' ', at);
    *word = line.substr(at, space == std::string::npos ? std::string::npos : space - at);
    *rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    return true;
}

// The Japanese description of a labelled archive: every default string replaced by its Japanese
// label, the characters of those labels added to the fonts that show them and each such font's
// texture made tall enough for its glyphs. False (after ctx.Error naming each) when a default
// string is not a label.
}  // namespace

// Works in passes over the lines: translate the strings and note the characters each font gains,
// add those characters to the fonts, count the glyphs per font, then enlarge the textures. The
// order matters, because each pass uses what the one before it produced. The output is assigned
// only at the end, so it is untouched on failure.
bool JapaneseLabelText(GenContext& ctx, const std::string& path, const std::string& text, std::string* out) {
    const std::map<std::string, std::string>* labels = UiLabels(ctx);
    if (labels == nullptr) return false;
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }
    // The strings, and the characters each font gains.
    bool ok = true;
    // The font named by the latest "text" line. A "string" line is credited to it, so that
    // statement has to come first.
    std::string font;
    std::map<std::string, std::string> gained;
    for (std::string& line : lines) {
        std::string word, rest;
        if (!SplitStatement(line, &word, &rest)) continue;
        if (word == "text") {
            std::istringstream r(rest);
            r >> font;
        } else if (word == "string") {
            const auto it = labels->find(rest);
            if (it == labels->end()) {
                ctx.Error(path + ": the string \"" + rest + "\" is not a message of " + kLabelSource);
                // The loop goes on after an unknown string so that one run reports all of them.
                ok = false;
                continue;
            }
            // The rest is the tail of the line, so cutting off its length keeps indentation and
            // keyword: "  string Abc" keeps "  string " and gets the Japanese label after it.
            line = line.substr(0, line.size() - rest.size()) + it->second;
            // Goes byte by byte but still collects whole UTF-8 characters, because no byte of a
            // multibyte character equals a backslash. The pair backslash and n is skipped as a
            // unit: it is a line break and needs no glyph.
            for (size_t i = 0; i < it->second.size(); ++i)
                if (it->second[i] != '\\' || i + 1 >= it->second.size() || it->second[i + 1] != 'n') {
                    gained[font].push_back(it->second[i]);
                } else {
                    ++i;
                }
        }
    }
    if (!ok) return false;
    // Fonts: their glyph counts and sizes, to size their textures.
    struct FontUse {
        std::string texture;
        int size = 0;
        size_t glyphs = 0;
    };
    std::map<std::string, FontUse> fonts;
    std::string current;
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        std::string word, rest;
        result.push_back(line);
        if (!SplitStatement(line, &word, &rest)) continue;
        if (word == "font") {
            std::istringstream r(rest);
            r >> current;
            FontUse use;
            std::string key;
            // Reads the words after the font name one at a time. Only "texture" and "size" take a
            // value; the other words are passed over.
            while (r >> key) {
                if (key == "texture") r >> use.texture;
                if (key == "size") r >> use.size;
            }
            fonts[current] = use;
            if (gained.count(current) != 0 && gained[current].size() > 0) {
                // The gained characters on a chars line of their own (a font may have several).
                result.push_back("chars " + gained[current]);
            }
        }
    }
    // Counts from result and not from lines, so that the chars lines just inserted are included.
    for (auto& [name, use] : fonts) {
        // Every character of the font, counted once (a space is always there).
        std::string all = " ";
        std::string word, rest, last;
        for (const std::string& line : result) {
            if (!SplitStatement(line, &word, &rest)) continue;
            if (word == "font") {
                // A chars line belongs to the nearest font line above it.
                std::istringstream r(rest);
                r >> last;
            } else if (word == "chars" && last == name) {
                all += rest;
            }
        }
        std::u16string wide;
        // The set counts a character once even if both the original chars line and the added one
        // contain it.
        std::set<char16_t> unique;
        if (DecodeUtf8(all, &wide)) unique.insert(wide.begin(), wide.end());
        use.glyphs = unique.size();
    }
    for (std::string& line : result) {
        std::string word, rest;
        if (!SplitStatement(line, &word, &rest) || word != "texture") continue;
        std::istringstream r(rest);
        std::string name, key;
        int width = 0, height = 0;
        r >> name >> key >> width >> height;
        // Positive sizes are required by the doubling below, which would never end from a height
        // of 0.
        if (key != "size" || width <= 0 || height <= 0) continue;
        for (const auto& [fontName, use] : fonts) {
            // Only textures of fonts that gained characters are looked at; the rest keep their
            // declared size.
            if (use.texture != name || use.size <= 0 || gained.count(fontName) == 0) continue;
            // Every glyph at most a cell wide, two texels apart (the generous bound of the layout).
            const int perRow = std::max(1, (width - 2) / (use.size + 2));
            // Rounds up to whole rows. With width 256, size 30 and 100 glyphs, a cell takes 32
            // texels, 7 fit in a row (254 / 32), 15 rows are needed, and the height must be at
            // least 2 + 15 * 32 = 482.
            const int rows = static_cast<int>((use.glyphs + static_cast<size_t>(perRow) - 1) / static_cast<size_t>(perRow));
            const int needed = 2 + rows * (use.size + 2);
            // The height grows by doubling, so a power of two stays one: for the 482 texels above,
            // 256 becomes 512.
            int grown = height;
            while (grown < needed) grown *= 2;
            if (grown == height) continue;
            const std::string from = "size " + std::to_string(width) + " " + std::to_string(height);
            const size_t at = line.find(from);
            if (at != std::string::npos)
                line.replace(at, from.size(), "size " + std::to_string(width) + " " + std::to_string(grown));
            // Keeps height equal to what the line now says. Another font on the same texture then
            // starts from the grown height and finds the current size text to replace.
            height = grown;
        }
    }
    out->clear();
    for (const std::string& line : result) *out += line + "\n";
    return true;
}

// Puts "_en" before the first dot of the file name: "menu/main_menu.narc" becomes
// "menu/main_menu_en.narc". The search starts after the last slash, so a dot in a folder name is
// not taken for the extension. Without a dot the suffix goes at the end.
std::string EnglishArchivePath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? path + "_en" : path.substr(0, dot) + "_en" + path.substr(dot);
}

namespace {

bool WriteOneUiArchive(GenContext& ctx, const std::string& path, const std::string& text, const NamedImages& images) {
    // Member 0 is the project and member 1 its texture pack, both from the same text. The archive
    // is written only when both were built.
    std::vector<std::vector<uint8_t>> members(2);
    if (!BuildUiMemberFromText(ctx, text, path, false, &members[0], images) ||
        !BuildUiMemberFromText(ctx, text, path, true, &members[1], images))
        return false;
    return ctx.WriteFile(path, file::narc::Write(members, false));
}

}  // namespace

// The text passed in is the English description. For a labelled archive the Japanese one is
// derived first, so an unknown string stops the call before either file is written.
bool WriteUiArchive(GenContext& ctx, const std::string& path, const std::string& text, const NamedImages& images) {
    if (!IsLabelledUiArchive(path)) return WriteOneUiArchive(ctx, path, text, images);
    std::string japanese;
    return JapaneseLabelText(ctx, path, text, &japanese) && WriteOneUiArchive(ctx, path, japanese, images) &&
           WriteOneUiArchive(ctx, EnglishArchivePath(path), text, images);
}

// For callers whose two languages differ in more than labels; both archives are written whether
// the path is labelled or not. In a labelled archive japaneseText must still carry the English
// labels as its default strings, because they are the lookup keys.
bool WriteUiArchiveInLanguages(GenContext& ctx, const std::string& path, const std::string& japaneseText,
                               const NamedImages& japaneseImages, const std::string& englishText,
                               const NamedImages& englishImages) {
    std::string japanese = japaneseText;
    if (IsLabelledUiArchive(path) && !JapaneseLabelText(ctx, path, japaneseText, &japanese)) return false;
    return WriteOneUiArchive(ctx, path, japanese, japaneseImages) &&
           WriteOneUiArchive(ctx, EnglishArchivePath(path), englishText, englishImages);
}

// Cuts a 64 by 64 texture into nine crops, row by row from the top left. With c = 16 the edges are
// 0, 16, 48 and 64, and the first row is "0 0 16 16", "16 0 48 16", "48 0 64 16". The middle crop
// has an area only when c is below 32.
std::string NineCrops(int c) {
    std::ostringstream s;
    const int at[4] = {0, c, 64 - c, 64};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            s << "crop_px " << at[k] << " " << at[r] << " " << at[k + 1] << " " << at[r + 1] << "\n";
    return s.str();
}

// Refers to cells 0 to 8 of the texture, the number and order in which NineCrops emits them.
std::string SliceCells(const std::string& texture, int corner) {
    std::ostringstream s;
    for (int i = 0; i < 9; ++i) s << " cell " << texture << " " << i;
    s << "\n      columns " << corner << " * " << corner << "\n      rows " << corner << " * " << corner << "\n";
    return s.str();
}

// Lays the cells out eight to a row, with as many rows as needed. Ten cells of 32 by 16 need (10 +
// 7) / 8 = 2 rows, so the texture is 256 by 32 and cell 9 is the crop "32 16 64 32". The width is
// always eight cells, even when there are fewer.
std::string CellSheetDecl(const std::string& name, int count, int w, int h) {
    const int rows = (count + 7) / 8;
    std::ostringstream s;
    s << "texture " << name << " size " << w * 8 << " " << h * rows << "\n";
    for (int i = 0; i < count; ++i)
        s << "crop_px " << (i % 8) * w << " " << (i / 8) * h << " " << (i % 8 + 1) * w << " " << (i / 8 + 1) * h << "\n";
    return s.str();
}

// "%g" drops trailing zeros and keeps six significant digits: 2.0 gives "2" and 0.5 gives "0.5".
std::string F(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

}  // namespace gumo::assetgen

namespace gumo::assetgen {

namespace {

std::string TrimmedWord(const std::string& s) {
    // Carriage returns are trimmed too, so a source with Windows line endings gives the same
    // words.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool ReadPaintedWordSource(GenContext& ctx, const std::string& source,
                           std::map<std::string, std::vector<std::string>>* out) {
    std::string text;
    if (!ctx.ReadSource(source, &text)) return false;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = TrimmedWord(line);
        // A "#" marks a comment only at the start of a line here, so a painted word may contain
        // one.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const size_t eq = trimmed.find('=');
        const std::string key = eq == std::string::npos ? std::string() : TrimmedWord(trimmed.substr(0, eq));
        // A line without "=" gets an empty key and ends here as well, so eq is a real position
        // when the words are cut out below. Only the first "=" divides the line; later ones belong
        // to the words.
        if (key.empty() || key.find(' ') != std::string::npos) {
            ctx.Error(source + " line " + std::to_string(number) + ": expected \"KEY = WORD | WORD ...\"");
            return false;
        }
        std::vector<std::string> words;
        std::string rest = trimmed.substr(eq + 1);
        // "x | y" gives the words "x" and "y". The piece after the last bar is checked like the
        // others, so a trailing bar or nothing after "=" is reported as an empty word.
        for (size_t at = 0;;) {
            const size_t bar = rest.find('|', at);
            words.push_back(TrimmedWord(rest.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
            if (words.back().empty()) {
                ctx.Error(source + " line " + std::to_string(number) + ": an empty word");
                return false;
            }
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        if (!out->emplace(key, std::move(words)).second) {
            ctx.Error(source + " line " + std::to_string(number) + ": the key " + key + " stands twice");
            return false;
        }
    }
    return true;
}

}  // namespace

const PaintedWords* PaintedWords::Load(GenContext& ctx) {
    static PaintedWords words;
    static bool loaded = false;
    if (loaded) return &words;
    // The order sets the indexes of words_: 0 is Japanese and 1 is English, as List expects.
    const char* const sources[2] = {"text/painted_words_ja.txt", "text/painted_words.txt"};
    for (int l = 0; l < 2; ++l)
        if (!ReadPaintedWordSource(ctx, sources[l], &words.words_[l])) return nullptr;
    // Equal table sizes, together with every English key being found in the Japanese table, prove
    // that both have the same keys. A key only in the Japanese table shows up just as a size
    // difference, which is why the general message below exists.
    bool same = words.words_[0].size() == words.words_[1].size();
    for (const auto& [key, list] : words.words_[1]) {
        const auto it = words.words_[0].find(key);
        if (it == words.words_[0].end() || it->second.size() != list.size()) {
            ctx.Error(std::string(sources[0]) + ": the key " + key + " is missing or has another word count than in " +
                      sources[1]);
            same = false;
        }
    }
    if (!same) {
        ctx.Error(std::string(sources[0]) + " and " + sources[1] + " must name the same keys");
        return nullptr;
    }
    loaded = true;
    return &words;
}

// A count of 0 accepts a list of any length; otherwise the length must match exactly. A miss is
// recorded in missing_ and answered with question marks, at least one, so the caller can go on and
// Check can report all misses together. A later miss of the same key overwrites the list behind
// the returned reference.
const std::vector<std::string>& PaintedWords::List(bool english, const std::string& key, size_t count) const {
    const auto& table = words_[english ? 1 : 0];
    const auto it = table.find(key);
    if (it != table.end() && (count == 0 || it->second.size() == count)) return it->second;
    auto& stand_in = missing_[key];
    stand_in.assign(std::max<size_t>(count, 1), "?");
    return stand_in;
}

// Leaves the recorded misses in place, so calling it again reports them again.
bool PaintedWords::Check(GenContext& ctx) const {
    for (const auto& [key, list] : missing_)
        ctx.Error("text/painted_words.txt: no key " + key + " with " + std::to_string(list.size()) + " word(s)");
    return missing_.empty();
}

// The league names of a language (assets/text/league_names.txt, league_names_ja.txt), group by
// group in UTF-8; read once per language. Null (after ctx.Error) when the source is malformed.
static const std::vector<std::vector<std::string>>* LeagueNamesOf(GenContext& ctx, bool english) {
  static std::vector<std::vector<std::string>> names[2];
  static bool loaded[2] = {false, false};
  const int at = english ? 1 : 0;
  if (loaded[at]) return &names[at];
  const std::string source = english ? "text/league_names.txt" : "text/league_names_ja.txt";
  std::string text, error;
  std::vector<std::vector<std::u16string>> groups;
  if (!ctx.ReadSource(source, &text)) return nullptr;
  if (!gumo::message::ParseMessageSource(text, &groups, &error)) {
    ctx.Error(source + ": " + error);
    return nullptr;
  }
  // The names are filled in only after the source has parsed, so a failed call leaves this
  // language empty for another try.
  for (const auto& group : groups) {
    names[at].emplace_back();
    for (const std::u16string& name : group) names[at].back().push_back(gumo::Utf16ToUtf8(name));
  }
  loaded[at] = true;
  return &names[at];
}

// A description's painted words filled in for a language: "{{KEY}}" is the word of KEY and
// "{{KEY#N}}" word N of KEY (assets/text/painted_words*.txt); "{{league_names.G#N}}" is message N
// of group G of the league names. False (after ctx.Error) on a token without its closing braces,
// a bad word number or a league name that is not there; unknown keys are reported by words.Check.
bool FillPaintedWords(GenContext& ctx, const std::string& source, const PaintedWords& words, bool english,
                      std::string* text) {
  std::string out;
  size_t at = 0;
  // The result is built in a separate string and inserted words are not searched for tokens. With
  // K = x | y, "a {{K#1}} b" becomes "a y b".
  while (true) {
    const size_t open = text->find("{{", at);
    if (open == std::string::npos) break;
    const size_t close = text->find("}}", open + 2);
    if (close == std::string::npos) {
      ctx.Error(source + ": a painted word without its closing \"}}\"");
      return false;
    }
    std::string key = text->substr(open + 2, close - open - 2);
    size_t index = 0;
    // Without "#N" the key must have exactly one word, so a list cannot be used by accident
    // without saying which word is meant. With "#N" the count becomes 0 and any length is
    // accepted.
    size_t count = 1;
    if (const size_t hash = key.find('#'); hash != std::string::npos) {
      const std::string number = key.substr(hash + 1);
      key.resize(hash);
      // Three digits at most keep std::stoi within range and free of exceptions.
      if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos) {
        ctx.Error(source + ": bad word number in {{" + key + "#" + number + "}}");
        return false;
      }
      index = static_cast<size_t>(std::stoi(number));
      count = 0;
    }
    constexpr std::string_view kLeague = "league_names.";
    if (key.rfind(kLeague, 0) == 0) {
      const std::string group = key.substr(kLeague.size());
      const std::vector<std::vector<std::string>>* names = LeagueNamesOf(ctx, english);
      if (names == nullptr) return false;
      // A count other than 0 means that "#N" was missing, and a league name needs it. The digit
      // and length checks stand before std::stoi so that short-circuiting keeps it from seeing
      // anything but one or two digits.
      if (count != 0 || group.empty() || group.size() > 2 || group.find_first_not_of("0123456789") != std::string::npos ||
          static_cast<size_t>(std::stoi(group)) >= names->size() ||
          index >= (*names)[static_cast<size_t>(std::stoi(group))].size()) {
        ctx.Error(source + ": no league name {{" + key + "#" + std::to_string(index) + "}}");
        return false;
      }
      out.append(*text, at, open - at);
      out += (*names)[static_cast<size_t>(std::stoi(group))][index];
      at = close + 2;
      continue;
    }
    const std::vector<std::string>& list = words.List(english, key, count);
    // An unknown key gives a single question mark, so index 0 goes on to Check while a higher
    // index fails here.
    if (index >= list.size()) {
      ctx.Error(source + ": no word " + std::to_string(index) + " of " + key);
      return false;
    }
    out.append(*text, at, open - at);
    out += list[index];
    at = close + 2;
  }
  out.append(*text, at, std::string::npos);
  *text = std::move(out);
  // The text has already been replaced at this point. A false result from here leaves question
  // marks in it, while the earlier failures leave it unchanged.
  return words.Check(ctx);
}

bool ReadCharacterNames(GenContext& ctx, std::vector<std::string>* names) {
    std::string text, error;
    std::vector<std::vector<std::u16string>> groups;
    if (!ctx.ReadSource("text/charatext.txt", &text)) return false;
    if (!message::ParseMessageSource(text, &groups, &error)) {
        ctx.Error("text/charatext.txt: " + error);
        return false;
    }
    // The names are used by position in the roster, so a group that is too short or too long is
    // refused as a whole.
    if (groups.size() < 2 || groups[1].size() != kCharacterCount) {
        ctx.Error("text/charatext.txt: group 1 must name every character of the roster");
        return false;
    }
    // Appends to the list without clearing it, so the caller should pass an empty one.
    for (const std::u16string& n : groups[1]) names->push_back(Utf16ToUtf8(n));
    return true;
}

}  // namespace gumo::assetgen
