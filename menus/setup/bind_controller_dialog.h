// The controller binding dialog of the local multiplayer selection: four seats (1P-4P) and OK.
//
// Rules of the seats (BindSlots, pure; the dialog below shows them):
// - A seat holds 0 nobody, 1 a computer, 2 a person with a pad or 3 the person on the keyboard,
//   stepping with wrap-around between its minimum and maximum. 1P and 2P always hold people
//   (2..3); 3P and 4P range over 0..1 until enough devices are present.
// - Devices are the keyboard plus the connected pads, at most 4 counted. Rows from the device
//   count on can hold no person; at most one row holds the keyboard and no more rows hold pads
//   than pads are connected (ResolveSlot keeps this after every change).
// - 4P follows 3P: with 3P off, 4P is off and locked; with 3P a computer, 4P is at most a
//   computer; with 3P a person, 4P may hold a person only while more than 2 pads are connected.
// - Commit counts players (seats not off) and people; 1P and 2P always count as people.
#pragma once
#include <array>
#include <cstdint>

#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
class TideWalkScenePlayer;
}

namespace gumo::menu {

class CommonInput;
class OutgameTask;

struct BindSlots {
    enum Value : int32_t { kOff = 0, kComputer = 1, kPad = 2, kKeyboard = 3 };
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kOkItem = 4;
    static constexpr int32_t kMaxDevices = 4;

    struct Slot {
        int32_t minimum, maximum, value, layer;
    };

    // 1P keyboard, 2P pad, 3P and 4P computers (the rows for two devices).
    BindSlots();
    // Takes the device count (keyboard + pads, capped at 4) and the connected pad count. False
    // when fewer than two devices remain. Sets posesDirty when the rows' looks must change.
    bool RefreshDevices(int32_t inputDevices, int32_t pads);
    // After row i changed: one keyboard row at most, no more pad rows than pads, 4P after 3P.
    void ResolveSlot(int32_t i);
    // Steps a row by +1 / -1 with wrap-around; false when the row cannot step (OK, 4P while 3P
    // is off, a row outside 0..3).
    bool StepSlot(int32_t row, int32_t step);
    // Seats taken and seats held by people (both 2..4).
    void Count(int32_t* players, int32_t* people) const;
    // The first row on the keyboard, or -1.
    int32_t KeyboardRow() const;
    int32_t CountPadRows(int32_t except) const;

    std::array<Slot, kRows + 1> slots;
    int32_t deviceCount = 2;
    int32_t padCount = 1;
    bool posesDirty = false;
};

// The dialog over the minnade project's scene "style_select02_popup": a child task of the screen,
// opened by it and polled with IsBusy; the result and the counts are read once it is not busy.
class BindControllerDialog final : public TaskBase {
public:
    enum Result : uint32_t { kResultDecided = 0, kResultCancelled = 1 };
    enum State : uint32_t {
        kStateClosed = 0,
        kStateOpenRequested = 1,
        kStateOpening = 2,   // until the window's "in" has ended
        kStateClosing = 3,   // until the window's "out" has ended
        kStateInput = 4,
        kStateOkPressed = 5,  // until the OK button's "press" has ended
    };
    static constexpr uint8_t kDrawLayer = 39;
    static constexpr const char* kScene = "style_select02_popup";
    static constexpr const char* kWindowLayer = "window_mode_bind";
    static constexpr const char* kButtonLayer = "window02_button";

    // The owner's input source gives the buttons, the pointer and the devices, and takes the map.
    BindControllerDialog(OutgameTask* owner, ResTideWalkProject* project);
    ~BindControllerDialog() override;
    void Update() override;

    void Open();
    bool IsBusy() const { return (flags_ & kFlagBusy) != 0; }
    uint32_t GetResult() const { return result_; }
    int32_t GetPlayers() const { return players_; }
    int32_t GetPeople() const { return people_; }
    uint32_t GetState() const { return state_; }
    int32_t GetCursor() const { return cursor_; }
    const BindSlots& GetSlots() const { return slots_; }
    TideWalkScenePlayer* GetScenePlayer() const { return player_; }

private:
    enum Flag : uint32_t {
        kFlagBusy = 1,
        kFlagRowPoses = 2,
        kFlagCursorPoses = 4,
        kFlagKeepButtonMotion = 8,
    };
    void HandleInput();
    uint32_t PointerStep(bool* decide);
    void Commit();
    void Close();
    void PlayLayerIn();
    void UpdateSlotLooks();
    void UpdateCursorLooks();
    void SetCursor(int32_t cursor);
    bool IsLayerEnded(const TideWalkLayerHandle& layer) const;

    TideWalkScenePlayer* player_ = nullptr;
    TideWalkLayerHandle window_;
    TideWalkLayerHandle button_;
    CommonInput& In();

    OutgameTask* owner_;
    int32_t cursor_ = BindSlots::kOkItem;
    uint32_t state_ = kStateClosed;
    uint32_t result_ = kResultDecided;
    int32_t people_ = 2;
    int32_t players_ = 2;
    BindSlots slots_;
    uint32_t flags_ = 0;
};

}  // namespace gumo::menu
