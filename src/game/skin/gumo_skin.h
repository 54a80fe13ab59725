// Piece skins: the one skin loaded for the whole process, its parameter block and its texture.
//
// Rules of this system:
// - Skins 0-14 are built in: one sheet file each, "gumo/gumo2P/gumo_<word>.dat" (a DDS image in
//   the layout of skin_sheet.h), and a 240-byte parameter block (signed bytes: the face offsets
//   of the piece drawing, 2 sizes x 3 bodies x 5 colours x 4 quarter turns x (dx, dy)).
// - Skins 15-59 are add-on skins n = id - 14: "dlc_skin_face_p%02d.dat" (its first 240 bytes are
//   the block) and "dlc_skin_p%02d.dat" (the sheet) in the add-on folder's "data/" folder, read
//   only as the add-on rules allow (src/system/file/add_on.h). A missing folder or face file
//   loads built-in skin 0 instead and makes 0 the current id. A face file shorter than 240 bytes
//   counts as missing.
// - Ids 60 and above only become the current id.
// - The loaded sheet is a counted file resource held by the skin state until the next load or
//   ReleaseGumoSkinData; textures made from it hold nothing of it once built.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace gumo {
class ResTex;
}

namespace Gumo::Skin {

inline constexpr int kBuiltInSkinCount = 15;
inline constexpr int kSkinParamBytes = 240;
inline constexpr int kFirstAddOnSkin = 15;
inline constexpr int kLastAddOnSkin = 59;

// The word that names a built-in skin's file ("" outside 0-14), and the file's path.
const char* BuiltInSkinWord(int id);
std::string BuiltInSkinPath(int id);
// The parameter block of a built-in skin (null outside 0-14).
const int8_t* BuiltInSkinParams(int id);

// The folder whose "data/" holds the add-on skins; empty (the default): no add-on skins. The
// host installs the game's add-on folder.
void SetSkinAddOnFolder(const std::string& folder);
// Whether add-on skin id (15..59) has both its face file and its sheet.
bool IsAddOnSkinPresent(int id);

// Loads a skin into the skin state (see the rules); asynchronous queues the read of a built-in
// sheet, which is then complete once IsGumoSkinLoading is false.
void LoadGumoSkin(int id, bool asynchronous);
int GetCurrentGumoSkinId();
bool IsGumoSkinLoading();
// The parameter block of the loaded skin (zeros before the first load).
void GetGumoSkinParams(int8_t out[kSkinParamBytes]);
// A texture built at once from the loaded sheet; an empty texture when none is loaded.
std::unique_ptr<gumo::ResTex> CreateGumoSkinTexture();
// Drops the skin state's hold on the sheet.
void ReleaseGumoSkinData();

}  // namespace Gumo::Skin
