/*
 * Loads the three part textures of each icon slot from the size archives and shows them through a
 * listener or with the slot's own sprites. SetIconSlots builds the slots and opens their archives,
 * so it has to run before SetIcon or SetMainIcon, which do nothing for a slot that does not exist.
 * Both end in SetParts, which loads changed parts at once, while Update only carries the cast's
 * pose and the visibility to the sprites. The slot list is the state they share; opened archives
 * stay open until the task dies.
 */
#include "menus/internet/my_icon.h"

#include "menus/boot/player_icons.h"

#include <cmath>

#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/system/file/archive.h"

namespace gumo::menu {

namespace my_icon {
// Indexed by MyIconPart, so the order has to match that enum. SetParts repeats the same limits as
// literals, and both places must change together.
constexpr uint32_t kPartCounts[3] = {30, 156, 30};  // background, character, frame
// The icon archives' kinds of each part (the archives' layout lives with the boot's icon loader).
constexpr int kArchiveKinds[3] = {boot::kIconBackground, boot::kIconPicture, boot::kIconFrame};
// Lies above every valid part id (the highest is 155), so a fresh slot's first request always
// differs from what is loaded.
constexpr uint8_t kNone = 255;
constexpr uint8_t kSpriteLayer = 79;
constexpr float kPi = 3.14159265358979f;
}  // namespace my_icon

const char* MyIconArchive(uint32_t size) {
    return size < kMyIconSizes ? boot::PlayerIconArchive(static_cast<int>(size)) : nullptr;
}

int MyIconFile(int part, uint32_t id) {
    if (part < 0 || part > 2) return -1;
    return boot::PlayerIconMember(my_icon::kArchiveKinds[part], static_cast<int>(id < my_icon::kPartCounts[part] ? id : 0));
}

struct InternetMyIconTask::Slot {
    MyIconSlotDesc desc;
    TideWalkCastHandle cast;
    std::array<Sprite*, 3> sprites = {nullptr, nullptr, nullptr};  // owned by the task
    // The ids last asked for, already limited to their range; they can differ from the loaded ids
    // after a failed load.
    std::array<uint8_t, 3> current = {my_icon::kNone, my_icon::kNone, my_icon::kNone};
    // The ids whose textures the slot really holds, written only after a successful load.
    std::array<uint8_t, 3> loaded = {my_icon::kNone, my_icon::kNone, my_icon::kNone};
    std::array<std::unique_ptr<ResTex>, 3> textures;
    float x = 0, y = 0, scaleX = 1.0f, scaleY = 1.0f;
    uint16_t rotation = 0;
    uint8_t alpha = 255;
    bool visible = false;
};

InternetMyIconTask::InternetMyIconTask(TaskBase* parent) : TaskBase(1, parent) {
    archives_.fill(file::kInvalidArchiveId);
}

InternetMyIconTask::~InternetMyIconTask() {
    ReleaseArchives();
    slots_.clear();
}

void InternetMyIconTask::SetIconSlots(const MyIconSlotDesc* descs, uint32_t count) {
    // The old slots' sprites stay attached to the task until it dies; they are hidden for good.
    for (auto& old : slots_)
        for (Sprite* s : old->sprites)
            if (s != nullptr) {
                // The sprites outlive their slot but the textures do not: detaching them here
                // keeps a sprite from pointing at a texture that the clear below destroys.
                s->SetTexture(nullptr);
                s->SetVisible(false);
            }
    slots_.clear();
    for (uint32_t i = 0; i < count && descs != nullptr; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->desc = descs[i];
        if (slot->desc.listener == nullptr)
            for (Sprite*& s : slot->sprites) {
                s = new Sprite(this, nullptr);
                s->SetLayer(my_icon::kSpriteLayer);
                s->SetVisible(false);
            }
        slots_.push_back(std::move(slot));
    }
    // Runs last because it reads the sizes from the new slots. Archives opened for an earlier set
    // stay open and are used again.
    OpenArchives();
}

// Replaces the whole set with this single slot, which is then slot 0, the one SetMainIcon works
// on.
void InternetMyIconTask::AddIconSlot(uint32_t size, uint32_t dummyBackground, uint32_t dummyCharacter,
                                     uint32_t dummyFrame, InternetMyIconListener* listener) {
    MyIconSlotDesc d;
    d.size = size;
    d.listener = listener;
    d.dummyTextures = {dummyBackground, dummyCharacter, dummyFrame};
    SetIconSlots(&d, 1);
}

void InternetMyIconTask::OpenArchives() {
    for (const auto& slot : slots_) {
        const uint32_t size = slot->desc.size;
        // Slots of one size share an archive: sizes 1, 1 and 3 open two archives.
        if (size >= kMyIconSizes || archives_[size] != file::kInvalidArchiveId) continue;
        archives_[size] = file::ArchiveOpen(MyIconArchive(size), 0, false);
    }
}

void InternetMyIconTask::ReleaseArchives() {
    for (uint32_t& id : archives_) {
        if (id != file::kInvalidArchiveId) file::ArchiveRelease(id);
        id = file::kInvalidArchiveId;
    }
}

void InternetMyIconTask::SetMainIcon(uint32_t character, uint32_t background, uint32_t frame) {
    if (!slots_.empty()) SetParts(*slots_[0], character, background, frame);
}

void InternetMyIconTask::SetIcon(const TideWalkCastHandle& cast, uint32_t slot, uint32_t character,
                                 uint32_t background, uint32_t frame) {
    if (slot >= slots_.size()) return;
    slots_[slot]->cast.Assign(cast);
    SetParts(*slots_[slot], character, background, frame);
}

void InternetMyIconTask::SetParts(Slot& slot, uint32_t character, uint32_t background, uint32_t frame) {
    slot.current[kMyIconBackground] = static_cast<uint8_t>(background < 30 ? background : 0);
    slot.current[kMyIconCharacter] = static_cast<uint8_t>(character < 156 ? character : 0);
    slot.current[kMyIconFrame] = static_cast<uint8_t>(frame < 30 ? frame : 0);
    const uint32_t size = slot.desc.size;
    // The wanted ids are already stored, but the loaded ones stay as they were, so a later call
    // still sees the difference.
    if (size >= kMyIconSizes || archives_[size] == file::kInvalidArchiveId) return;
    uint32_t slotIndex = 0;
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].get() == &slot) slotIndex = i;
    for (int part : {kMyIconBackground, kMyIconCharacter, kMyIconFrame}) {
        if (slot.current[part] == slot.loaded[part]) continue;
        std::unique_ptr<ResTex> texture =
            ResTex::FromArchive(archives_[size], MyIconFile(part, slot.current[part]));
        if (texture == nullptr || texture->Width() == 0) continue;  // refused: tried again next time
        // The slot still holds the part's previous texture during this call and destroys it a few
        // lines below, so the listener has to swap its reference before returning. It must not
        // call SetIconSlots from here, as that would destroy the slot in use.
        if (slot.desc.listener != nullptr) slot.desc.listener->OnMyIconLoaded(slotIndex, part, texture.get());
        if (Sprite* s = slot.sprites[part]) {
            const float w = texture->Width(), h = texture->Height();
            s->SetTexture(texture.get());
            const float rect[4] = {0, 0, w, h};
            s->SetSourceRect(rect);
            // The pivot is the middle of the texture: 128 by 128 gives (64, 64).
            s->SetPivot({w / 2.0f, h / 2.0f});
        }
        // Frees the previous texture, which is why the sprite was given the new one first.
        slot.textures[part] = std::move(texture);
        slot.loaded[part] = slot.current[part];
    }
}

void InternetMyIconTask::SetIconVisible(uint32_t slot, bool visible) {
    // Only stores the flag; the sprites follow at the next Update. Slots start hidden, so an icon
    // needs this call to appear.
    if (slot < slots_.size()) slots_[slot]->visible = visible;
}

std::array<uint32_t, 3> InternetMyIconTask::GetDummyTextureIds(uint32_t slot) const {
    return slot < slots_.size() ? slots_[slot]->desc.dummyTextures : std::array<uint32_t, 3>{0, 0, 0};
}

void InternetMyIconTask::Update() {
    for (auto& slot : slots_) {
        if (slot->desc.listener != nullptr) continue;
        // Without a cast the slot keeps its last pose and alpha.
        if (slot->cast) {
            float pos[2] = {0, 0}, scale[2] = {1, 1}, rot[3] = {0, 0, 0};
            // Screen pixels, y down: a 3D cast's centred world position is moved to the corner.
            slot->cast.GetScreenPositionAndScale(0, pos, scale);
            slot->cast.GetWorldRotation3D(rot);
            slot->x = pos[0];
            slot->y = pos[1];
            slot->scaleX = scale[0];
            slot->scaleY = scale[1];
            // Radians become a 16-bit angle with 65536 steps per turn: pi / 2 gives 16384, and -pi
            // / 2 gives -16384, which wraps to 49152. The signed step in between matters, since
            // converting a negative float straight to an unsigned type is undefined.
            slot->rotation = static_cast<uint16_t>(static_cast<int32_t>(std::lround(rot[2] * 32768.0f / my_icon::kPi)));
            slot->alpha = slot->cast.GetGlobalAlpha();
        }
        for (int part = 0; part < 3; ++part) {
            Sprite* s = slot->sprites[part];
            if (s == nullptr) continue;
            // A part that has not loaded yet stays hidden even when the slot is visible, while its
            // other parts are drawn.
            if (s->GetTexture() == nullptr) {
                s->SetVisible(false);
                continue;
            }
            s->SetVisible(slot->visible);
            s->SetPosition({slot->x, slot->y});
            s->SetScale({slot->scaleX, slot->scaleY});
            s->SetRotation(slot->rotation);
            s->alpha = slot->alpha;
        }
    }
}

uint8_t InternetMyIconTask::GetLoadedPart(uint32_t slot, int part) const {
    return slot < slots_.size() && part >= 0 && part < 3 ? slots_[slot]->loaded[part] : my_icon::kNone;
}

// The pointer is borrowed: it is valid until the part loads another texture or the slots are
// replaced.
ResTex* InternetMyIconTask::GetPartTexture(uint32_t slot, int part) const {
    return slot < slots_.size() && part >= 0 && part < 3 ? slots_[slot]->textures[part].get() : nullptr;
}

const Sprite* InternetMyIconTask::GetPartSprite(uint32_t slot, int part) const {
    return slot < slots_.size() && part >= 0 && part < 3 ? slots_[slot]->sprites[part] : nullptr;
}

int InternetMyIconTask::OpenArchiveCount() const {
    int n = 0;
    for (uint32_t id : archives_) n += id != file::kInvalidArchiveId ? 1 : 0;
    return n;
}

}  // namespace gumo::menu
