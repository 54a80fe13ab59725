// Player icons on the online screens: a background, a character and a frame drawn over each
// other, each picked by a small part id of the player's profile.
//
// Rules:
// - Sizes 0-3 are "LL", "M", "S", "SS": archive "common/playericon_<size>.narc". In every size
//   archive background b is file b (0-29), character c file 30 + c (0-155), frame f file 186 + f
//   (0-29). An id out of range shows part 0.
// - A screen describes its slots once (SetIconSlots); each slot has a size, three dummy texture
//   ids of the screen's scene and either a listener (the screen puts each loaded texture into its
//   own scene in place of the dummy) or none (the slot draws itself with three sprites on draw
//   layer 79 that follow a cast of the screen).
// - Setting a slot's parts loads only the parts whose id changed since the last load; a part
//   that did not load (archive not open, texture refused) keeps its old id and is tried again by
//   the next call. The listener hears each loaded texture once; the texture stays the slot's.
// - Every size archive the slots need is opened once and released once, when the task dies.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class Sprite;
}  // namespace gumo

namespace gumo::menu {

enum MyIconPart : int { kMyIconBackground = 0, kMyIconCharacter = 1, kMyIconFrame = 2 };
constexpr int kMyIconSizes = 4;

// "common/playericon_LL.narc" ... "_SS.narc" for size 0-3; null beyond.
const char* MyIconArchive(uint32_t size);
// The archive file of a part's id (an id out of range counts as 0); -1 for an unknown part.
int MyIconFile(int part, uint32_t id);

class InternetMyIconListener {
public:
    virtual ~InternetMyIconListener() = default;
    // A part's texture of a slot was loaded; it stays owned by the slot.
    virtual void OnMyIconLoaded(uint32_t slot, int part, ResTex* texture) = 0;
};

struct MyIconSlotDesc {
    uint32_t size = 1;
    InternetMyIconListener* listener = nullptr;
    std::array<uint32_t, 3> dummyTextures = {0, 0, 0};  // background, character, frame
};

class InternetMyIconTask final : public TaskBase {
public:
    explicit InternetMyIconTask(TaskBase* parent);
    ~InternetMyIconTask() override;
    void Update() override;

    void SetIconSlots(const MyIconSlotDesc* descs, uint32_t count);
    void AddIconSlot(uint32_t size, uint32_t dummyBackground, uint32_t dummyCharacter, uint32_t dummyFrame,
                     InternetMyIconListener* listener);
    void SetMainIcon(uint32_t character, uint32_t background, uint32_t frame);
    // The slot's parts; its sprites (a slot without a listener) follow the cast (empty: none).
    void SetIcon(const TideWalkCastHandle& cast, uint32_t slot, uint32_t character, uint32_t background,
                 uint32_t frame);
    void SetIconVisible(uint32_t slot, bool visible);
    std::array<uint32_t, 3> GetDummyTextureIds(uint32_t slot) const;

    uint32_t GetSlotCount() const { return static_cast<uint32_t>(slots_.size()); }
    // Tests: the loaded id of a part (255: none), the slot's texture of a part.
    uint8_t GetLoadedPart(uint32_t slot, int part) const;
    ResTex* GetPartTexture(uint32_t slot, int part) const;
    const Sprite* GetPartSprite(uint32_t slot, int part) const;
    // Tests: how many size archives are open.
    int OpenArchiveCount() const;

private:
    struct Slot;
    void OpenArchives();
    void ReleaseArchives();
    void SetParts(Slot& slot, uint32_t character, uint32_t background, uint32_t frame);

    std::vector<std::unique_ptr<Slot>> slots_;
    std::array<uint32_t, kMyIconSizes> archives_;
};

}  // namespace gumo::menu
