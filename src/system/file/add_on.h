// Add-on content: stage backgrounds, piece skins and music a player adds to the game by putting
// files into the add-on folder (the game's is "addon/" in the save folder; README names its
// layout). Add-on n (0..99) of a kind is numbered n + 1 in its file names, at least two digits:
//   data/bg_NN.narc                       background 44 + n (UI project 0, its textures 1)
//   data/gamesetting_bg_icon_NN.narc      its picture on the pre-game options page (a DDS, member 0)
//   data/dlc_skin_face_pNN.dat            skin 15 + n: its 240-byte parameter block first
//   data/dlc_skin_pNN.dat                 its sheet (a DDS image)
//   data/gamesetting_skin_gm_icon_NN.narc its sample on the pre-game options page
//   data/bgm_NN.narc                      music 47 + n (a sound bank; member 0 plays)
//
// Rules:
// - The folder is outside input. A file is only ever reached through AddOnFile: a plain name
//   (letters, digits, '_', '-', '.'; not starting with '.'; 1-64 characters) in the folder's
//   "data/" folder, a regular file whose real path (links resolved) lies inside the real "data/"
//   folder, at most the caller's byte limit long. Anything else is as if the file were missing.
// - Empty folder (the default): no add-on content at all.
// - Main thread only (the folder is set once at start-up).
#pragma once
#include <cstdint>
#include <string>

namespace gumo::file {

inline constexpr int kAddOnSlots = 100;          // add-ons 0..99 of each kind
inline constexpr size_t kAddOnFolderMaxLength = 1024;
inline constexpr size_t kAddOnNameMaxLength = 64;

// The largest files read from the add-on folder.
inline constexpr uint64_t kAddOnArchiveMaxBytes = 64ull << 20;
inline constexpr uint64_t kAddOnIconMaxBytes = 4ull << 20;
inline constexpr uint64_t kAddOnSkinMaxBytes = 16ull << 20;

// Where the add-on content lies (empty: none). A folder longer than kAddOnFolderMaxLength is
// refused (none).
void SetAddOnFolder(const std::string& folder);
const std::string& GetAddOnFolder();

// "<folder>/data/<name>" when the file may be read (see the rules), else empty.
std::string AddOnFile(const std::string& folder, const std::string& name, uint64_t maxBytes);
// The name of add-on n's file: prefix, n + 1 in at least two digits, suffix
// (AddOnFileName("bg_", 0, ".narc") is "bg_01.narc"); empty outside 0..kAddOnSlots-1.
std::string AddOnFileName(const char* prefix, int n, const char* suffix);

}  // namespace gumo::file
