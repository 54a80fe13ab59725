/*
 * Turns the four size archives into one texture per icon image. A request opens archives and
 * leaves their ids in archives_, the per-frame update polls until none is still loading, then
 * fills the empty texture slots and releases the ids. The textures stay in their slots after the
 * archives are gone, until they are released singly or the task dies. Kind and index checks go
 * through PlayerIconMember, so slot lookup and member numbers share the same ranges.
 */
#include "menus/boot/player_icons.h"

#include "src/graphic/res_tex.h"
#include "src/system/file/archive.h"

namespace gumo::boot {
namespace {

constexpr const char* kArchives[kIconSizes] = {
    "common/playericon_LL.narc",
    "common/playericon_M.narc",
    "common/playericon_S.narc",
    "common/playericon_SS.narc",
};
// The ranges abut: backgrounds fill members 0-29, pictures 30-185 (30 + 155) and frames 186-215.
// Raising a count without moving the bases would make one kind read another's images.
constexpr int kPictureBase = 30;
constexpr int kFrameBase = 186;
constexpr uint32_t kTextureFlags = 3;

}  // namespace

const char* PlayerIconArchive(int size) { return size >= 0 && size < kIconSizes ? kArchives[size] : nullptr; }

int PlayerIconMember(int kind, int index) {
    switch (kind) {
        case kIconPicture: return index >= 0 && index < kIconPictureCount ? kPictureBase + index : -1;
        case kIconFrame: return index >= 0 && index < kIconImageCount ? kFrameBase + index : -1;
        case kIconBackground: return index >= 0 && index < kIconImageCount ? index : -1;
        default: return -1;
    }
}

PlayerIconResource::PlayerIconResource(TaskBase* parent) : TaskBase(0, parent) {
    // The array has no initializer of its own; unfilled, it would pass leftover values off as held
    // archives.
    archives_.fill(file::kInvalidArchiveId);
}

PlayerIconResource::~PlayerIconResource() { ReleaseArchives(); }

void PlayerIconResource::RequestIcons(const Gumo::Skin::PlayerIcon* icons, int count, uint32_t sizeMask) {
    hasList_ = icons != nullptr && count > 0;
    // The list is copied, so the caller's array may go away; a later request replaces it, even
    // while archives still load.
    list_.assign(hasList_ ? icons : nullptr, hasList_ ? icons + count : nullptr);
    for (int size = 0; size < kIconSizes; ++size) {
        // A size still held from an earlier request is not opened again, so one release per id is
        // enough. Mask 5 opens LL and S (bits 1 and 4).
        if ((sizeMask & (1u << size)) == 0 || archives_[size] != file::kInvalidArchiveId) continue;
        archives_[size] = file::ArchiveOpenAsync(kArchives[size], 0, false, false);
    }
    loading_ = true;
}

void PlayerIconResource::Update() {
    if (!loading_) return;
    for (uint32_t id : archives_)
        if (id != file::kInvalidArchiveId && file::IsArchiveLoading(id)) return;
    MakeTextures();
    ReleaseArchives();
    loading_ = false;
}

std::unique_ptr<ResTex>* PlayerIconResource::Slot(int kind, int size, int index) {
    if (size < 0 || size >= kIconSizes || PlayerIconMember(kind, index) < 0) return nullptr;
    switch (kind) {
        case kIconPicture: return &pictures_[size][index];
        case kIconFrame: return &frames_[size][index];
        // Only backgrounds get here: PlayerIconMember has already answered -1 for an unknown kind.
        default: return &backgrounds_[size][index];
    }
}

void PlayerIconResource::MakeTexture(int kind, int size, int index) {
    std::unique_ptr<ResTex>* slot = Slot(kind, size, index);
    // A filled slot is kept, so two listed icons that share frame 3 make it once.
    if (slot == nullptr || *slot != nullptr || archives_[size] == file::kInvalidArchiveId) return;
    *slot = ResTex::FromArchive(archives_[size], PlayerIconMember(kind, index), kTextureFlags);
}

void PlayerIconResource::MakeTextures() {
    for (int size = 0; size < kIconSizes; ++size) {
        if (archives_[size] == file::kInvalidArchiveId) continue;
        if (!hasList_) {
            for (int p = 0; p < kIconPictureCount; ++p) MakeTexture(kIconPicture, size, p);
            for (int i = 0; i < kIconImageCount; ++i) {
                MakeTexture(kIconFrame, size, i);
                MakeTexture(kIconBackground, size, i);
            }
            continue;
        }
        for (const Gumo::Skin::PlayerIcon& icon : list_) {
            MakeTexture(kIconPicture, size, icon.picture);
            MakeTexture(kIconFrame, size, icon.frame);
            MakeTexture(kIconBackground, size, icon.background);
        }
    }
}

void PlayerIconResource::ReleaseArchives() {
    for (uint32_t& id : archives_) {
        if (id != file::kInvalidArchiveId) file::ArchiveRelease(id);
        // Clearing the id makes a second call harmless, as when the destructor runs after Update
        // has released.
        id = file::kInvalidArchiveId;
    }
}

ResTex* PlayerIconResource::GetTexture(int kind, int size, int index) const {
    // The cast only lets this const getter reuse Slot; nothing is changed through it.
    auto* self = const_cast<PlayerIconResource*>(this);
    std::unique_ptr<ResTex>* slot = self->Slot(kind, size, index);
    return slot != nullptr ? slot->get() : nullptr;
}

void PlayerIconResource::GetIconTextures(ResTex* out[12], const Gumo::Skin::PlayerIcon& icon) const {
    for (int size = 0; size < kIconSizes; ++size) {
        out[size] = GetTexture(kIconPicture, size, icon.picture);
        // Backgrounds come before frames here, the reverse of their kind numbers.
        out[4 + size] = GetTexture(kIconBackground, size, icon.background);
        out[8 + size] = GetTexture(kIconFrame, size, icon.frame);
    }
}

void PlayerIconResource::ReleaseTexture(int kind, int size, int index) {
    // Pointers handed out earlier for this image dangle afterwards; a later request can make it
    // again.
    if (std::unique_ptr<ResTex>* slot = Slot(kind, size, index)) slot->reset();
}

void PreloadPlayerIconArchives() {
    for (const char* path : kArchives) file::ArchiveOpenAsync(path, 0, true, false);
}

}  // namespace gumo::boot
