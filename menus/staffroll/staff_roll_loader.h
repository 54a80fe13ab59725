// The staff roll's resource loader: all the data of the show's pictures is read when the staff roll
// starts; this loader turns it into the current background project and the two character
// textures, one request at a time over frames, so that no frame does much work.
//
// Rules:
// - Construction (behind the loading screen) reads the 24 character textures of
//   "adventure/staffroll/chara_texture/staffroll_chara_tex.narc" and the project and texture pack
//   of the 13 segment backgrounds, and deals the characters: a := 0..23; for i = 23 down to 2,
//   swap a[i] with a[SysRand(i - 1)]; the right-hand order is a[0..11], the left-hand order
//   a[12..23], each ended by -1 (segment 12 shows no character).
// - Four request slots: 0 background project data, 1 background texture data, 2 right
//   character, 3 left character. A request is marked on one Step and finished on a later one;
//   each Step marks at most one request (slots in order) and finishes those already marked
//   before it. Finishing with create builds: slot 1 the background project (slot 0 builds
//   nothing), slots 2 and 3 the character texture of an entry of their order (another entry
//   leaves the side without a texture).
// - Only one background project and one texture per side exist at a time. Before a texture is
//   deleted the owner hears of it (OnTextureReleased), so a scene player never draws a freed one.
// - Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "menus/staffroll/staff_roll_schedule.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
class TaskBase;
namespace file {
class ResDat;
}
}  // namespace gumo

namespace gumo::staffroll {

inline constexpr const char* kCharaTextureArchive = "adventure/staffroll/chara_texture/staffroll_chara_tex.narc";
inline constexpr uint32_t kCharaTextures = 24;
inline constexpr uint32_t kCharasPerSide = 12;
inline constexpr int32_t kNoChara = -1;

class StaffRollLoader {
public:
    enum Kind : uint8_t { kBackgroundProject = 1, kBackgroundTexture = 2, kRightChara = 4, kLeftChara = 8 };
    struct Request {
        uint8_t kind = 0;
        uint32_t entry = 0;
        uint32_t background = 0;
        bool create = false;
        bool seen = false;
        bool busy = false;
    };
    using Order = std::array<int32_t, kCharasPerSide + 1>;

    // Reads everything (see the rules); owner owns the built project and textures.
    explicit StaffRollLoader(TaskBase* owner);
    ~StaffRollLoader();
    StaffRollLoader(const StaffRollLoader&) = delete;
    StaffRollLoader& operator=(const StaffRollLoader&) = delete;

    void RequestBackground(uint32_t backgroundId, bool create);
    // kind is one of Kind; the slot of that kind takes the request.
    void Request(uint32_t entry, uint8_t kind, bool create);
    void Step();
    void CreateBackgroundProject();
    void ReleaseBackgroundProject();
    // The requests finish without building anything.
    void ClearCreateFlags();

    bool IsPending() const { return pending_; }
    bool IsBusy(int slot) const { return slots_[slot].busy; }
    bool AnyBusy() const;
    const struct Request& GetSlot(int slot) const { return slots_[slot]; }
    ResTex* GetRightTexture() const { return right_.get(); }
    ResTex* GetLeftTexture() const { return left_.get(); }
    ResTideWalkProject* GetBackgroundProject() const { return project_.get(); }
    const Order& GetRightOrder() const { return orderRight_; }
    const Order& GetLeftOrder() const { return orderLeft_; }
    // The owner hears of a texture just before the loader deletes it.
    void SetTextureReleasedHook(std::function<void(ResTex*)> hook) { onReleased_ = std::move(hook); }

private:
    void Finish(int slot);
    void BuildTexture(std::unique_ptr<ResTex>* texture, const Order& order,
                      const std::array<file::ResDat*, kCharasPerSide>& data, uint32_t entry);

    TaskBase* owner_;
    std::array<struct Request, 4> slots_{};
    bool pending_ = true;
    Order orderRight_{};
    Order orderLeft_{};
    std::unique_ptr<ResTex> right_, left_;
    std::array<file::ResDat*, kCharasPerSide> rightData_{}, leftData_{};
    std::array<file::ResDat*, kSegments> projectData_{}, textureData_{};
    std::unique_ptr<ResTideWalkProject> project_;
    std::function<void(ResTex*)> onReleased_;
};

}  // namespace gumo::staffroll
