// Player icons on the menu side: the textures of the icon archives in four sizes, loaded in the
// background for a list of icons (or for every image), and the warm-up the logo screen starts.
//
// Rules:
// - A player icon is three indices (Gumo::Skin::PlayerIcon): a picture 0-155, a background
//   ("second group") 0-29 and a frame ("first group") 0-29.
// - Sizes in order LL, M, S, SS (size bits 1, 2, 4, 8): "common/playericon_<size>.narc". In every
//   size archive picture p is member 30 + p, frame i member 186 + i, background j member j.
// - Texture kinds: 0 pictures (156 a size), 1 frames (30), 2 backgrounds (30). An index beyond
//   a kind's range, or another kind, gives no texture.
// - RequestIcons opens the archives of the size mask in the background; Update waits until none
//   of them still loads, then makes each texture not made yet (all of them without a list, else
//   the listed icons' three images) and releases the archives.
// - Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/game/skin/player_icon.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
}

namespace gumo::boot {

constexpr int kIconSizes = 4;
constexpr int kIconPictureCount = 156;
constexpr int kIconImageCount = 30;
enum IconKind : int { kIconPicture = 0, kIconFrame = 1, kIconBackground = 2 };

// "common/playericon_LL.narc" ... "_SS.narc" for size 0-3; null beyond.
const char* PlayerIconArchive(int size);
// The archive member of an image of a kind, or -1 outside the kind's range.
int PlayerIconMember(int kind, int index);

class PlayerIconResource final : public TaskBase {
public:
    explicit PlayerIconResource(TaskBase* parent);
    ~PlayerIconResource() override;
    void Update() override;

    void RequestIcons(const Gumo::Skin::PlayerIcon* icons, int count, uint32_t sizeMask);
    bool IsLoading() const { return loading_; }
    ResTex* GetTexture(int kind, int size, int index) const;
    // out 0-3 the picture in sizes LL..SS, 4-7 the background, 8-11 the frame.
    void GetIconTextures(ResTex* out[12], const Gumo::Skin::PlayerIcon& icon) const;
    void ReleaseTexture(int kind, int size, int index);

private:
    std::unique_ptr<ResTex>* Slot(int kind, int size, int index);
    void MakeTexture(int kind, int size, int index);
    void MakeTextures();
    void ReleaseArchives();

    std::vector<Gumo::Skin::PlayerIcon> list_;
    bool hasList_ = false;
    std::array<std::array<std::unique_ptr<ResTex>, kIconPictureCount>, kIconSizes> pictures_;
    std::array<std::array<std::unique_ptr<ResTex>, kIconImageCount>, kIconSizes> frames_;
    std::array<std::array<std::unique_ptr<ResTex>, kIconImageCount>, kIconSizes> backgrounds_;
    std::array<uint32_t, kIconSizes> archives_;
    bool loading_ = false;
};

// Queues the reads of the four size archives without keeping a reference (a warm-up).
void PreloadPlayerIconArchives();

}  // namespace gumo::boot
