/*
 * Keeps the chosen text and voice languages in unlocked globals and turns a base asset path into
 * the path of a variant that exists on disk. ChooseLanguage sets the current language first and
 * the fallback order second, because setting the language wipes that order. The lookups split the
 * path, build one candidate name per language and probe each with FileExists, so one lookup may
 * probe the disk up to eight times. When nothing matches they hand back the path they were given,
 * and a null path gives an empty string.
 */
#include "src/system/file/localize.h"

#include <cstring>

#include "src/system/file/file.h"

namespace gumo::file {
namespace {

struct Language {
    const char* suffix;
    const char* stem;
    int32_t group;
};
// Indexed by language number, so the rows must stay in that order. The empty suffix makes the
// unsuffixed file the Japanese variant.
const Language kLanguages[kLanguageCount] = {
    {"", "Japanese", 1},    {"_en", "English", 2}, {"_tc", "TradChinese", 4},
    {"_kr", "Korean", 4},   {"_fr", "French", 3},  {"_de", "German", 3},
    {"_es", "Spanish", 3},  {"_sc", "SimpChinese", 4},
};

const char* const kStoreNames[] = {"japanese", "english", "tchinese", "koreana", "french",
                                   "german",   "spanish", "latam",    "schinese"};
// Runs parallel to kStoreNames: entry i is the language of name i, so both arrays must change
// together. "latam" shares language 6 with "spanish", which is why "schinese" at position 8 maps
// to 7.
const uint32_t kStoreLanguage[] = {0, 1, 2, 3, 4, 5, 6, 6, 7};

// Matched from the first character and case-sensitively. A prefix may stop inside a file name:
// "ingame_bg/bg_0031" also covers "ingame_bg/bg_0031_a.png", while bg_0035 is not listed and is
// still localised.
const char* const kNeutralPrefixes[] = {
    "adventure/staffroll/chara_texture/", "common/chara_", "common/info_", "common/menu_",
    "common/playericon_", "common/window_", "cutin/cutin_2p/cutin_chara_",
    "cutin/cutin_4p/cutin_chara_", "ingame_bg/bg_000", "ingame_bg/bg_001", "ingame_bg/bg_002",
    "ingame_bg/bg_0031", "ingame_bg/bg_0032", "ingame_bg/bg_0033", "ingame_bg/bg_0034",
    "ingame_bg/bg_0036", "ingame_bg/bg_0037", "ingame_bg/bg_0038", "ingame_bg/bg_0039",
    "ingame_bg/bg_0040", "ingame_bg/bg_0041", "ingame_bg/bg_0043", "ingame_bg/bg_0044",
    "ingame_bg/bg_0045", "internet/clubp", "internet/loading_", "internet/gumot", "logo/",
    "menu/pregame_ch", "gumo/field_bg2p/", "gumo/result/result_01_chara_tex/", "gumo/sousai_2p/",
    "gumo/sousai_4p/", "sound/bgm/", "sound/se/snd_m", "sound/se/snd_n", "sound/se/snd_s",
    "test_mode/",
};

uint32_t g_language = 0;
uint32_t g_fallback[kLanguageCount] = {0, 8, 8, 8, 8, 8, 8, 8};
uint32_t g_voice = 0;
int32_t g_group = 0;

// Splits a path into stem (without the dot) and extension (after the file name's first dot).
void SplitName(const std::string& path, std::string* stem, std::string* ext) {
    const size_t slash = path.find_last_of("/\\");
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    // Searching only after the last slash keeps a dot in a folder name from splitting the path:
    // "a.b/title.tex.png" gives the stem "a.b/title" and the extension "tex.png".
    const size_t dot = path.find('.', name);
    if (dot == std::string::npos) {
        *stem = path;
        ext->clear();
    } else {
        *stem = path.substr(0, dot);
        *ext = path.substr(dot + 1);
    }
}

std::string Variant(const std::string& stem, const char* suffix, const std::string& ext) {
    std::string v = stem + suffix;
    if (!ext.empty()) v += "." + ext;
    return v;
}

// Position 0 stays with the current language and the other seven fill positions 1 to 7. For
// English (1) those positions become 0, 2, 3, 4, 5, 6, 7.
void FillFallbacks() {
    uint32_t pos = 1;
    for (uint32_t l = 0; l < kLanguageCount && pos < kLanguageCount; ++l)
        if (l != g_language) SetLanguageFallback(pos++, l);
}

// Tries the current language and then the fallback order; returns the first existing variant.
template <typename MakeVariant>
bool TryLanguages(MakeVariant make, int mode, std::string* out) {
    std::string v = make(g_language);
    if (FileExists(v.c_str(), mode)) {
        *out = v;
        return true;
    }
    for (uint32_t i = 1; i < kLanguageCount; ++i) {
        const uint32_t l = g_fallback[i];
        // kLanguageNone ends the search even if later positions are filled. The current language
        // was tried above, so an order that names it again costs no second probe.
        if (l >= kLanguageNone) break;
        if (l == g_language) continue;
        v = make(l);
        if (FileExists(v.c_str(), mode)) {
            *out = v;
            return true;
        }
    }
    return false;
}

}  // namespace

void ChooseLanguage(const char* store_language) {
    // A name that matches no entry keeps this value, so an unknown store language also means
    // English.
    uint32_t lang = 1;
    if (store_language && *store_language) {
        for (size_t i = 0; i < sizeof kStoreNames / sizeof kStoreNames[0]; ++i) {
            if (std::strcmp(store_language, kStoreNames[i]) == 0) {
                lang = kStoreLanguage[i];
                break;
            }
        }
        SetLanguage(lang);
        FillFallbacks();
        // Stored only when a name was given; with a null or empty name g_group keeps its earlier
        // value.
        g_group = GetLanguageGroup();
        return;
    }
    SetLanguage(1);
    FillFallbacks();
}

uint32_t GetLanguage() { return g_language; }

void SetLanguage(uint32_t language) {
    // Keeps g_language a valid index, which GetLanguageGroup and the lookups rely on when they
    // index kLanguages without a check.
    if (language >= kLanguageCount) language = 1;
    g_language = language;
    g_fallback[0] = language;
    for (uint32_t i = 1; i < kLanguageCount; ++i) g_fallback[i] = kLanguageNone;
}

void SetLanguageFallback(uint32_t position, uint32_t language) {
    // kLanguageNone is accepted as a value so that a caller can cut the order short; larger values
    // and bad positions are ignored.
    if (position < kLanguageCount && language <= kLanguageNone) g_fallback[position] = language;
}

uint32_t GetLanguageFallback(uint32_t position) {
    return position < kLanguageCount ? g_fallback[position] : kLanguageNone;
}

void SetVoiceLanguage(uint32_t voice) { g_voice = voice ? 1 : 0; }
uint32_t GetVoiceLanguage() { return g_voice; }
int32_t GetLanguageGroup() { return kLanguages[g_language].group; }
int32_t GetStoredLanguageGroup() { return g_group; }

const char* LanguageSuffix(uint32_t language) {
    return language < kLanguageCount ? kLanguages[language].suffix : "";
}
const char* LanguageStemName(uint32_t language) {
    return language < kLanguageCount ? kLanguages[language].stem : "";
}

bool IsLanguageNeutralPath(const char* path) {
    for (const char* prefix : kNeutralPrefixes)
        if (std::strncmp(path, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

std::string LocalizeAssetPath(const char* path, int mode) {
    if (!path) return {};
    if (std::strstr(path, "/text/") || IsLanguageNeutralPath(path)) return path;
    std::string stem, ext, out;
    SplitName(path, &stem, &ext);
    // With the order ChooseLanguage builds for English, "menu/title.png" is probed as
    // "menu/title_en.png", then as the plain "menu/title.png" for Japanese, then as
    // "menu/title_tc.png" and so on.
    if (TryLanguages([&](uint32_t l) { return Variant(stem, kLanguages[l].suffix, ext); }, mode, &out))
        return out;
    return path;
}

std::string LocalizeVoicePath(const char* path, int mode) {
    if (!path) return {};
    if (!std::strstr(path, "/voice/") && !std::strstr(path, "chara_sel")) return path;
    std::string stem, ext;
    SplitName(path, &stem, &ext);
    // Voices do not use the fallback order: one variant is probed, and if it is missing the
    // original path is used.
    const std::string v = Variant(stem, g_voice ? "_e" : "", ext);
    return FileExists(v.c_str(), mode) ? v : std::string(path);
}

std::string LocalizeLanguageNamedPath(const char* path, int mode) {
    if (!path) return {};
    if (IsLanguageNeutralPath(path)) return path;
    std::string stem, ext, out;
    SplitName(path, &stem, &ext);
    static const std::string kDefault = "Japanese";
    // The length test comes first because the subtraction would wrap on a shorter stem.
    // "msg/GameJapanese.mtx" leaves the base "msg/Game", from which "msg/GameEnglish.mtx" is
    // built.
    if (stem.size() < kDefault.size() || stem.compare(stem.size() - kDefault.size(), kDefault.size(), kDefault) != 0)
        return path;
    const std::string base = stem.substr(0, stem.size() - kDefault.size());
    if (TryLanguages([&](uint32_t l) { return Variant(base + kLanguages[l].stem, "", ext); }, mode, &out))
        return out;
    return path;
}

}  // namespace gumo::file
