#include "src/game/skin/gumo_skin.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "src/graphic/res_tex.h"
#include "src/system/core/log.h"
#include "src/system/file/add_on.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/resdat.h"

namespace Gumo::Skin {
namespace {

const char* const kWords[kBuiltInSkinCount] = {
    "standard", "jelly", "gem", "marble", "block", "candy", "pastel", "stone",
    "anime",    "neon",  "bar", "button", "retro", "tile",  "night",
};

// One face-offset entry (four quarter turns of dx, dy in units of 4 texels): the face sits on
// the second piece of the body, slightly raised, whichever way the body turns.
constexpr int8_t kFaceEntry[8] = {-8, -23, 7, -8, -8, 8, -23, -8};

// Every generated sheet draws its faces in the same place on every body, size and colour, so
// the fifteen blocks hold the same entry throughout.
std::array<std::array<int8_t, kSkinParamBytes>, kBuiltInSkinCount> BuildParams() {
  std::array<std::array<int8_t, kSkinParamBytes>, kBuiltInSkinCount> all{};
  for (auto& block : all)
    for (size_t i = 0; i < block.size(); ++i) block[i] = kFaceEntry[i % 8];
  return all;
}

const auto& Params() {
  static const auto params = BuildParams();
  return params;
}

struct SkinState {
  int id = 0;
  gumo::file::ResDat* data = nullptr;  // one reference while held
  std::array<int8_t, kSkinParamBytes> params{};
  std::string addOnFolder;
} g_state;

void Hold(gumo::file::ResDat* record) {
  if (record != nullptr) record->AddRef();
  if (g_state.data != nullptr) g_state.data->Release();
  g_state.data = record;
}

void LoadBuiltIn(int id, bool asynchronous) {
  const std::string path = BuiltInSkinPath(id);
  gumo::file::ResDat* record = asynchronous ? gumo::file::LoadResDatFileAsync(path.c_str())
                                            : gumo::file::LoadResDatFile(path.c_str(), 0);
  if (record == nullptr || (!asynchronous && record->data() == nullptr))
    gumo::log::Warn("skin: cannot read \"%s\"", path.c_str());
  Hold(record);
  std::memcpy(g_state.params.data(), BuiltInSkinParams(id), kSkinParamBytes);
}

// Add-on skin n: its face file and sheet in the add-on's data folder; false when either the
// folder or a whole parameter block is missing.
bool LoadAddOn(int n) {
  if (g_state.addOnFolder.empty()) return false;
  const std::string facePath = gumo::file::AddOnFile(
      g_state.addOnFolder, gumo::file::AddOnFileName("dlc_skin_face_p", n - 1, ".dat"), gumo::file::kAddOnSkinMaxBytes);
  std::vector<uint8_t> face;
  std::string error;
  if (facePath.empty() || !gumo::file::ReadWholeFile(facePath.c_str(), 2, &face, &error) ||
      face.size() < kSkinParamBytes) {
    return false;
  }
  std::memcpy(g_state.params.data(), face.data(), kSkinParamBytes);
  const std::string sheet = gumo::file::AddOnFileName("dlc_skin_p", n - 1, ".dat");
  const std::string sheetPath = gumo::file::AddOnFile(g_state.addOnFolder, sheet, gumo::file::kAddOnSkinMaxBytes);
  gumo::file::ResDat* record = sheetPath.empty() ? nullptr : gumo::file::LoadResDatFile(sheetPath.c_str(), 2);
  if (record == nullptr || record->data() == nullptr)
    gumo::log::Warn("skin: cannot read add-on sheet \"%s\"", sheet.c_str());
  Hold(record);
  return true;
}

}  // namespace

const char* BuiltInSkinWord(int id) { return id >= 0 && id < kBuiltInSkinCount ? kWords[id] : ""; }

std::string BuiltInSkinPath(int id) {
  if (id < 0 || id >= kBuiltInSkinCount) return "";
  return std::string("gumo/gumo2P/gumo_") + kWords[id] + ".dat";
}

const int8_t* BuiltInSkinParams(int id) {
  return id >= 0 && id < kBuiltInSkinCount ? Params()[static_cast<size_t>(id)].data() : nullptr;
}

void SetSkinAddOnFolder(const std::string& folder) { g_state.addOnFolder = folder; }

bool IsAddOnSkinPresent(int id) {
  if (id < kFirstAddOnSkin || id > kLastAddOnSkin) return false;
  const int n = id - kFirstAddOnSkin;
  const auto present = [&](const char* prefix, uint64_t limit) {
    return !gumo::file::AddOnFile(g_state.addOnFolder, gumo::file::AddOnFileName(prefix, n, ".dat"), limit).empty();
  };
  return present("dlc_skin_face_p", gumo::file::kAddOnSkinMaxBytes) && present("dlc_skin_p", gumo::file::kAddOnSkinMaxBytes);
}

void LoadGumoSkin(int id, bool asynchronous) {
  g_state.id = id;
  if (id >= 0 && id < kBuiltInSkinCount) {
    LoadBuiltIn(id, asynchronous);
  } else if (id >= kFirstAddOnSkin && id <= kLastAddOnSkin) {
    if (!LoadAddOn(id - kFirstAddOnSkin + 1)) {
      LoadBuiltIn(0, asynchronous);
      g_state.id = 0;
    }
  }
}

int GetCurrentGumoSkinId() { return g_state.id; }

bool IsGumoSkinLoading() { return g_state.data != nullptr && !g_state.data->IsReady(); }

void GetGumoSkinParams(int8_t out[kSkinParamBytes]) { std::memcpy(out, g_state.params.data(), kSkinParamBytes); }

std::unique_ptr<gumo::ResTex> CreateGumoSkinTexture() {
  gumo::file::ResDat* record = g_state.data;
  if (record != nullptr && !record->IsReady()) gumo::file::WaitForFileRequest(record->id());
  // Built at once even during a match set-up's deferred building, so the texture keeps no copy.
  const bool deferred = gumo::SetResTexDeferredBuild(false);
  std::unique_ptr<gumo::ResTex> tex = gumo::ResTex::FromData(gumo::ShareCachedResDat(record), 1);
  gumo::SetResTexDeferredBuild(deferred);
  return tex;
}

void ReleaseGumoSkinData() { Hold(nullptr); }

}  // namespace Gumo::Skin
