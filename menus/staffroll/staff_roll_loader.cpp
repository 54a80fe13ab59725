/*
 * Holds the file records of the show's pictures and builds from them, on request, one background
 * project and one character texture per side. The constructor does the reading and deals the
 * characters; after it RequestBackground and Request only fill slots, and repeated Step calls
 * carry them to Finish, which builds. The records stay referenced until destruction, so a picture
 * can be built again without reading an archive.
 */
#include "menus/staffroll/staff_roll_loader.h"

#include <algorithm>
#include <utility>

#include "menus/frame/background.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"

namespace gumo::staffroll {
namespace {

constexpr uint32_t kTexturePool = 3;
uint8_t g_nowloadingToken = 0;

int SlotOfKind(uint8_t kind) {
    switch (kind) {
        case StaffRollLoader::kBackgroundProject: return 0;
        case StaffRollLoader::kBackgroundTexture: return 1;
        case StaffRollLoader::kRightChara: return 2;
        case StaffRollLoader::kLeftChara: return 3;
        default: return -1;
    }
}

// A record of the cache, held by the loader until it goes.
file::ResDat* Hold(file::ResDat* data) {
    // The loader's own reference keeps the record alive after its archive is released.
    if (data != nullptr) data->AddRef();
    return data;
}

void Drop(file::ResDat*& data) {
    if (data != nullptr) data->Release();
    data = nullptr;
}

}  // namespace

StaffRollLoader::StaffRollLoader(TaskBase* owner) : owner_(owner) {
    AcquireNowloading(&g_nowloadingToken, 2);
    const uint32_t archive = file::ArchiveOpen(kCharaTextureArchive, 0, true);
    if (archive == file::kInvalidArchiveId) log::Error("staff roll: \"%s\" does not open", kCharaTextureArchive);
    std::array<int32_t, kCharaTextures> a{};
    for (uint32_t i = 0; i < kCharaTextures; ++i) a[i] = static_cast<int32_t>(i);
    // Swapping keeps the array a permutation of 0 to 23, so each texture is dealt once and no
    // character appears on both sides.
    for (uint32_t i = kCharaTextures - 1; i >= 2; --i) std::swap(a[i], a[SysRand(static_cast<uint16_t>(i - 1))]);
    for (uint32_t i = 0; i < kCharasPerSide; ++i) {
        orderRight_[i] = a[i];
        orderLeft_[i] = a[kCharasPerSide + i];
    }
    orderRight_[kCharasPerSide] = orderLeft_[kCharasPerSide] = kNoChara;
    if (archive != file::kInvalidArchiveId) {
        for (uint32_t i = 0; i < kCharasPerSide; ++i) leftData_[i] = Hold(file::LoadResDat(archive, static_cast<uint32_t>(orderLeft_[i])));
        for (uint32_t i = 0; i < kCharasPerSide; ++i)
            rightData_[i] = Hold(file::LoadResDat(archive, static_cast<uint32_t>(orderRight_[i])));
        file::ArchiveRelease(archive);
    }
    for (uint32_t i = 0; i < kSegments; ++i) {
        const menu::BackgroundRow* row = menu::GetBackgroundRow(kStaffRollBackgrounds[i]);
        const uint32_t bg = file::ArchiveOpen(row->archive, 0, true);
        if (bg == file::kInvalidArchiveId) {
            log::Error("staff roll: background \"%s\" does not open", row->archive);
            continue;
        }
        projectData_[i] = Hold(file::LoadResDat(bg, row->projectEntry));
        // A negative entry means there is no texture pack to load; the record stays null and is
        // passed on as null when the project is built.
        if (row->textureEntry >= 0) textureData_[i] = Hold(file::LoadResDat(bg, static_cast<uint32_t>(row->textureEntry)));
        file::ArchiveRelease(bg);
    }
    ReleaseNowloading(&g_nowloadingToken);
}

StaffRollLoader::~StaffRollLoader() {
    // The built objects go before the records they were built from.
    project_.reset();
    right_.reset();
    left_.reset();
    for (auto* list : {&rightData_, &leftData_})
        for (file::ResDat*& data : *list) Drop(data);
    for (auto* list : {&projectData_, &textureData_})
        for (file::ResDat*& data : *list) Drop(data);
}

bool StaffRollLoader::AnyBusy() const {
    // Inside the class the method Request hides the struct of the same name, so the type has to be
    // written with the word struct.
    return std::any_of(slots_.begin(), slots_.end(), [](const struct Request& r) { return r.busy; });
}

void StaffRollLoader::RequestBackground(uint32_t backgroundId, bool create) {
    const menu::BackgroundRow* row = menu::GetBackgroundRow(backgroundId);
    // Overwrites whatever the two slots held, finished or not. Both carry the background id, but
    // building reads only that of slot 1.
    slots_[0] = {kBackgroundProject, row != nullptr ? row->projectEntry : 0, backgroundId, create, false, true};
    slots_[1] = {kBackgroundTexture, row != nullptr ? static_cast<uint32_t>(row->textureEntry) : 0, backgroundId, create,
                 false, true};
    pending_ = true;
}

void StaffRollLoader::Request(uint32_t entry, uint8_t kind, bool create) {
    const int slot = SlotOfKind(kind);
    if (slot < 0) return;
    // The slot's background id is kept, since CreateBackgroundProject looks it up in slot 1.
    slots_[slot] = {kind, entry, slots_[slot].background, create, false, true};
    pending_ = true;
}

void StaffRollLoader::ClearCreateFlags() {
    for (struct Request& r : slots_) r.create = false;
}

void StaffRollLoader::Step() {
    if (!pending_) return;
    for (int i = 0; i < 4; ++i) {
        struct Request& r = slots_[i];
        if (!r.busy) continue;
        // Returning after a mark spreads the work. With slots 0, 1 and 2 requested together, the
        // first Step marks 0, the second finishes 0 and marks 1, the third finishes 1 (building
        // the project) and marks 2, and the fourth finishes 2.
        if (!r.seen) {
            r.seen = true;
            return;
        }
        Finish(i);
    }
}

void StaffRollLoader::Finish(int slot) {
    struct Request& r = slots_[slot];
    // Cleared before AnyBusy runs, or this slot would keep pending_ true.
    r.busy = false;
    pending_ = AnyBusy();
    if (!r.create) return;
    switch (slot) {
        case 1: CreateBackgroundProject(); break;
        case 2: BuildTexture(&right_, orderRight_, rightData_, r.entry); break;
        case 3: BuildTexture(&left_, orderLeft_, leftData_, r.entry); break;
        default: break;
    }
}

void StaffRollLoader::BuildTexture(std::unique_ptr<ResTex>* texture, const Order& order,
                                   const std::array<file::ResDat*, kCharasPerSide>& data, uint32_t entry) {
    // The hook has to run while the texture still exists. The old texture goes even when the entry
    // is not found: the search covers indices 0 to 11, so kNoChara, which sits at index 12,
    // matches nothing and leaves the side empty.
    if (*texture != nullptr && onReleased_) onReleased_(texture->get());
    texture->reset();
    for (uint32_t i = 0; i < kCharasPerSide; ++i) {
        if (order[i] != static_cast<int32_t>(entry)) continue;
        if (data[i] != nullptr) *texture = ResTex::FromRecord(data[i], kTexturePool);
        return;
    }
}

void StaffRollLoader::CreateBackgroundProject() {
    project_.reset();
    const auto* found = std::find(kStaffRollBackgrounds.begin(), kStaffRollBackgrounds.end(), slots_[1].background);
    // An id outside the list falls back to the last segment's background. The old project is
    // already gone here, so a null record leaves no project at all.
    const size_t i = found != kStaffRollBackgrounds.end() ? static_cast<size_t>(found - kStaffRollBackgrounds.begin())
                                                          : kSegments - 1;
    if (projectData_[i] == nullptr) return;
    project_ = ResTideWalkProject::FromData(owner_, projectData_[i], textureData_[i], kTexturePool);
}

void StaffRollLoader::ReleaseBackgroundProject() { project_.reset(); }

}  // namespace gumo::staffroll
