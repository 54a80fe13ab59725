/*
 * Builds the scenes drawn for menu backgrounds and the menu frame, and hands each one out as a
 * holder that owns its project and player. An id is looked up in a fixed table of archives first;
 * one beyond the table is tried as an add-on file, in the folder a registered callback reports.
 * Every creator ends in HolderFromArchive, which opens the archive, loads the project and releases
 * the archive again. A null holder means nothing was loaded, so callers have to check for it.
 */
#include "menus/frame/background.h"

#include <cstdio>

#include "menus/frame/menu_scene.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/core/log.h"
#include "src/system/file/add_on.h"
#include "src/system/file/archive.h"

namespace gumo::menu {
namespace {

constexpr const char* kMenuBackgroundArchive = "common/menu_bg.narc";
// All three five-bit channels at 31: 31 + 31 * 32 + 31 * 1024 = 32767.
constexpr uint16_t kWhite555 = 32767;

// Rows 4-43 take the in-match backgrounds 2-12, 15-18, 20, 21, 23-45 in this order.
constexpr BackgroundRow kRows[kBackgroundCount] = {
    {0, "ingame_bg/bg_0001.narc", 0, 1}, {1, "ingame_bg/bg_0001.narc", 0, 1},
    {0, "common/button.narc", 0, 1},     {0, "ingame_bg/bg_0001.narc", 0, 1},
    {0, "ingame_bg/bg_0002.narc", 0, 1}, {0, "ingame_bg/bg_0003.narc", 0, 1},
    {0, "ingame_bg/bg_0004.narc", 0, 1}, {0, "ingame_bg/bg_0005.narc", 0, 1},
    {0, "ingame_bg/bg_0006.narc", 0, 1}, {0, "ingame_bg/bg_0007.narc", 0, 1},
    {0, "ingame_bg/bg_0008.narc", 0, 1}, {0, "ingame_bg/bg_0009.narc", 0, 1},
    {0, "ingame_bg/bg_0010.narc", 0, 1}, {0, "ingame_bg/bg_0011.narc", 0, 1},
    {0, "ingame_bg/bg_0012.narc", 0, 1}, {0, "ingame_bg/bg_0015.narc", 0, 1},
    {0, "ingame_bg/bg_0016.narc", 0, 1}, {0, "ingame_bg/bg_0017.narc", 0, 1},
    {0, "ingame_bg/bg_0018.narc", 0, 1}, {0, "ingame_bg/bg_0020.narc", 0, 1},
    {0, "ingame_bg/bg_0021.narc", 0, 1}, {0, "ingame_bg/bg_0023.narc", 0, 1},
    {0, "ingame_bg/bg_0024.narc", 0, 1}, {0, "ingame_bg/bg_0025.narc", 0, 1},
    {0, "ingame_bg/bg_0026.narc", 0, 1}, {0, "ingame_bg/bg_0027.narc", 0, 1},
    {0, "ingame_bg/bg_0028.narc", 0, 1}, {0, "ingame_bg/bg_0029.narc", 0, 1},
    {0, "ingame_bg/bg_0030.narc", 0, 1}, {0, "ingame_bg/bg_0031.narc", 0, 1},
    {0, "ingame_bg/bg_0032.narc", 0, 1}, {0, "ingame_bg/bg_0033.narc", 0, 1},
    {0, "ingame_bg/bg_0034.narc", 0, 1}, {0, "ingame_bg/bg_0035.narc", 0, 1},
    {0, "ingame_bg/bg_0036.narc", 0, -1}, {0, "ingame_bg/bg_0037.narc", 0, -1},
    {0, "ingame_bg/bg_0038.narc", 0, -1}, {0, "ingame_bg/bg_0039.narc", 0, -1},
    {0, "ingame_bg/bg_0040.narc", 0, -1}, {0, "ingame_bg/bg_0041.narc", 0, 1},
    {0, "ingame_bg/bg_0042.narc", 0, 1}, {0, "ingame_bg/bg_0043.narc", 0, 1},
    {0, "ingame_bg/bg_0044.narc", 0, 1}, {0, "ingame_bg/bg_0045.narc", 0, 1},
};

std::function<std::string()> g_addOnFolder;

std::unique_ptr<BackgroundHolder> HolderFromArchive(TaskBase* owner, const char* path, int mode, uint32_t projectEntry,
                                                    uint32_t layerKind) {
    const uint32_t archive = file::ArchiveOpen(path, mode, true);
    if (archive == file::kInvalidArchiveId) {
        log::Error("menu: background archive \"%s\" does not open", path);
        return nullptr;
    }
    // The entry number is cut to 16 bits, so 65536 would load entry 0; table values have to stay
    // below that.
    ResTideWalkProject* project = LoadMenuProject(owner, archive, static_cast<uint16_t>(projectEntry));
    // Released before the null check, so a failed load gives the archive back too.
    file::ArchiveRelease(archive);
    if (project == nullptr) return nullptr;
    return std::make_unique<BackgroundHolder>(owner, project, layerKind);
}

}  // namespace

// The id is unsigned, so one comparison covers both ends; null tells CreateBackground to try the
// add-ons.
const BackgroundRow* GetBackgroundRow(uint32_t id) { return id < kBackgroundCount ? &kRows[id] : nullptr; }

std::string AddOnBackgroundPath(const std::string& addOnFolder, uint32_t id) {
    if (addOnFolder.empty() || id < kFirstAddOnBackground || id > kLastAddOnBackground) return {};
    char name[32];
    // Numbers start at 1: the first add-on id gives bg_01. Even a ten-digit number needs only 25
    // bytes with the terminator, so name holds it.
    std::snprintf(name, sizeof name, "/data/bg_%02u.narc", id - (kFirstAddOnBackground - 1));
    return addOnFolder + name;
}

void SetAddOnFolderQuery(std::function<std::string()> query) { g_addOnFolder = std::move(query); }

// Asks the callback on every call, so a changed folder counts at once; with no callback set the
// folder is empty.
std::string QueryAddOnFolder() { return g_addOnFolder ? g_addOnFolder() : std::string(); }

// The add-on background's archive as the add-on rules allow it, else empty.
static std::string ReadableAddOnBackground(uint32_t id) {
    // Checked before the subtraction below, which would wrap to a huge number for a smaller id.
    if (id < kFirstAddOnBackground || id > kLastAddOnBackground) return {};
    return file::AddOnFile(QueryAddOnFolder(),
                           file::AddOnFileName("bg_", static_cast<int>(id - kFirstAddOnBackground), ".narc"),
                           file::kAddOnArchiveMaxBytes);
}

// Goes through the same lookup as CreateBackground, but doesn't open the archive, so creation can
// still return null after a true here.
bool IsAddOnBackgroundPresent(uint32_t id) { return !ReadableAddOnBackground(id).empty(); }

// Takes over the project, which the destructor deletes; the caller must not free it. Any kind but
// kLayerKindFrame lands on the background draw layer.
BackgroundHolder::BackgroundHolder(TaskBase* owner, ResTideWalkProject* project, uint32_t layerKind)
    : project_(project) {
    player_ = new TideWalkScenePlayer(owner, project, nullptr);
    player_->SetLayer(layerKind == kLayerKindFrame ? kFrameDrawLayer : kBackgroundDrawLayer);
    player_->SetScreen(0);
}

BackgroundHolder::~BackgroundHolder() {
    // The player was built on the project, so it goes first.
    delete player_;
    delete project_;
}

void BackgroundHolder::SetVisible(bool visible) {
    if (player_ != nullptr) player_->SetVisible(visible);
}

void BackgroundHolder::SetLayerVisible(const char* layer, bool visible) {
    // The layer stores the opposite sense, hence the negation; a name that finds no layer is
    // ignored.
    if (TideWalk::Layer* l = FindLayer(player_, layer)) l->SetHidden(!visible);
}

std::unique_ptr<BackgroundHolder> CreateBackground(TaskBase* owner, uint32_t id, bool) {
    if (const BackgroundRow* row = GetBackgroundRow(id)) {
        // Set before the archive is opened, so the white clear color stays even if loading fails.
        // Other ids leave the clear color as it was.
        if (id == kMenuFrameBackground) SetClearColor555(0, kWhite555);
        return HolderFromArchive(owner, row->archive, 0, row->projectEntry, 0);
    }
    const std::string path = ReadableAddOnBackground(id);
    if (path.empty()) return nullptr;
    return HolderFromArchive(owner, path.c_str(), 2, 0, 0);
}

std::unique_ptr<BackgroundHolder> CreateMenuBackground(TaskBase* owner) {
    return HolderFromArchive(owner, kMenuBackgroundArchive, 0, 0, 0);
}

std::unique_ptr<BackgroundHolder> CreateFrameHolder(TaskBase* owner) {
    // Shares the archive of the kMenuFrameBackground row but takes project entry 0 whatever the
    // row says, and leaves the clear color alone.
    return HolderFromArchive(owner, kRows[kMenuFrameBackground].archive, 0, 0, kLayerKindFrame);
}

}  // namespace gumo::menu
