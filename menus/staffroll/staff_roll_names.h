// The credits scroller of the staff roll: the credit strip (staff_roll_credits.h) moved up the
// screen at a constant speed, so that its last entry has passed the top edge after exactly the
// names duration in steps.
//
// Rules:
// - Made by the staff roll with the names duration; Build makes the 24 text boxes (task layer 1,
//   children of the staff roll, draw layer 20, font "vosk/text/adventure/staff_roll_character",
//   line gap 2, updated only by their slot, whole lines at once, hidden) and the strip. The line
//   height is the first box's line step in whole pixels.
// - Step is one frame of scrolling; the staff roll calls it on the frames its clock runs while
//   the credits run. After n steps the strip position is length x n / duration (computed afresh
//   each step, so no rounding piles up and the last entry leaves on the duration's step).
// - Only steps whose whole-pixel position changed do anything: at most one entry (the next in
//   the strip) starts when the position has reached its start, taking the next of the 24 slots
//   in turn (an entry still on screen in that slot vanishes); then every active slot is laid out.
// - A text slot draws its line at y = 1080 - (position - start) (its top enters at the bottom
//   edge) and is dropped once the position reaches its end. Columns: names left-aligned at 1090,
//   headings at 1030; centred ones on 1386; right-set ones end at 1742. Names white with a dark
//   shadow, headings gold with a brown shadow.
// - An image slot moves its cast in the scene's centred coordinates (y up): y = 540 - (1080 -
//   (position - start)). The last entry, when it is image 2, stops at the middle of the screen and
//   stays shown; otherwise the image is hidden again at its end.
// - Done once the slot of the last entry has finished; then nothing more is laid out. An empty
//   strip is done at once.
// - Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "menus/staffroll/staff_roll_credits.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class MessageManager;
}

namespace gumo::staffroll {

inline constexpr const char* kCreditsFont = "vosk/text/adventure/staff_roll_characterJapanese.narc";

// The layers and casts of the credit images (1 our logo, 2 "Thank you"); empty handles for others.
class CreditImages {
public:
    virtual ~CreditImages() = default;
    virtual TideWalkLayerHandle GetLogoLayer(uint32_t image) = 0;
    virtual TideWalkCastHandle GetLogoCast(uint32_t image) = 0;
};

class StaffRollNameManager {
public:
    static constexpr int kSlots = 24;
    static constexpr uint32_t kBoxCapacity = 512;
    static constexpr uint8_t kDrawLayer = 20;
    static constexpr float kLineGap = 2.0f;
    static constexpr float kImageX = 20.0f;

    // [style 0 name / 1 heading][column 0 left / 1 centre / 2 right].
    static constexpr float kColumnX[2][3] = {{1090, 1386, 1742}, {1030, 1386, 1742}};
    static constexpr uint32_t kTextColor[2] = {0xFFFFFFFFu, 0xFFDD33FFu};
    static constexpr uint32_t kShadowColor[2] = {0x000000CCu, 0x993300CCu};

    StaffRollNameManager(TaskBase* owner, uint32_t namesDuration);
    ~StaffRollNameManager();
    StaffRollNameManager(const StaffRollNameManager&) = delete;
    StaffRollNameManager& operator=(const StaffRollNameManager&) = delete;

    // Makes the text boxes and the strip of the table's lines for the text language group.
    void Build(const std::vector<std::u16string>& lines, CreditImages* images, int32_t languageGroup);
    void Step();

    bool IsDone() const { return done_; }
    uint32_t GetLineHeight() const { return lineHeight_; }
    float GetSpeed() const { return speed_; }
    const CreditStrip& GetStrip() const { return strip_; }
    int32_t GetPosition() const { return position_; }
    uint32_t GetStepCount() const { return steps_; }
    // The box of slot k (tests and the golden frames).
    MessageManager* GetBox(int slot) const;
    // Index of the entry slot k shows, or -1 when the slot is idle.
    int32_t GetSlotEntry(int slot) const { return slots_[slot].active ? static_cast<int32_t>(slots_[slot].entry) : -1; }

private:
    struct Slot {
        bool active = false;
        bool last = false;
        size_t entry = 0;
        float stopY = kNoStop;
        TideWalkLayerHandle layer;
        TideWalkCastHandle cast;
    };
    void StartEntry();
    void UpdateSlot(int k);
    void FinishSlot(Slot& slot);

    TaskBase* owner_;
    uint32_t duration_;
    std::array<TaskHandle, kSlots> boxes_;  // child tasks of the owner
    std::array<Slot, kSlots> slots_{};
    std::vector<std::u16string> texts_;  // per entry (empty for images)
    std::vector<TideWalkLayerHandle> layers_;  // per entry (images only)
    std::vector<TideWalkCastHandle> casts_;
    CreditStrip strip_;
    size_t cursor_ = 0;
    int nextSlot_ = 0;
    bool done_ = false;
    uint32_t lineHeight_ = 0;
    float speed_ = 0;
    uint32_t steps_ = 0;
    int32_t position_ = 0;
    int32_t lastPosition_ = 0;
};

}  // namespace gumo::staffroll
