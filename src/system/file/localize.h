// Language choice and the localised lookup of asset paths.
//
// Eight text languages (0 Japanese, 1 English, 2 Traditional Chinese, 3 Korean, 4 French,
// 5 German, 6 Spanish, 7 Simplified Chinese) and two voice languages (0 Japanese, 1 English).
// A path is localised by putting the language's suffix before the first "." of its file name and
// taking the first variant that exists, trying the current language and then the fallback order;
// paths that contain "/text/" or begin with a language-neutral prefix are never localised.
// Message tables name their language in the stem instead ("...Japanese.mtx").
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

namespace gumo::file {

constexpr uint32_t kLanguageCount = 8;
constexpr uint32_t kLanguageNone = 8;  // ends a fallback order

// Picks the language from the store platform's language name (empty: English) and fills the
// fallback order with the other languages in index order.
void ChooseLanguage(const char* store_language);
uint32_t GetLanguage();
void SetLanguage(uint32_t language);  // resets the fallback order to this language alone
void SetLanguageFallback(uint32_t position, uint32_t language);
uint32_t GetLanguageFallback(uint32_t position);
void SetVoiceLanguage(uint32_t voice);  // 0 Japanese, 1 English
uint32_t GetVoiceLanguage();
int32_t GetLanguageGroup();        // group of the current language (1-4)
int32_t GetStoredLanguageGroup();  // the group stored by ChooseLanguage (0 until then)

const char* LanguageSuffix(uint32_t language);    // "" for Japanese, "_en", ...
const char* LanguageStemName(uint32_t language);  // "Japanese", "English", ...

// True when the path begins with one of the language-neutral prefixes.
bool IsLanguageNeutralPath(const char* path);

// The path to open for an asset (the first existing variant, else the path itself).
std::string LocalizeAssetPath(const char* path, int mode);
// Voice files ("/voice/" or "chara_sel" in the path) take the voice language's suffix.
std::string LocalizeVoicePath(const char* path, int mode);
// Language-named files: a stem ending in "Japanese" gets the current language's name, then the
// fallbacks'; the first that exists wins, else the path itself.
std::string LocalizeLanguageNamedPath(const char* path, int mode);

}  // namespace gumo::file
