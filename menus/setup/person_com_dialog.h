// The person/CPU dialog: two number selectors (0: players in total, 1: computer players) and OK.
// A child task of the solo and local multiplayer selections; the screen opens it, polls IsBusy
// and then reads the result and the two values (rules and states in person_com_dialog.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class MessageManager;
class TideWalkScenePlayer;
}

namespace gumo::menu {

class CommonInput;
class OutgameTask;

class PersonComDialog final : public TaskBase {
public:
    enum Result : uint32_t { kResultDecided = 0, kResultCancelled = 1 };
    enum State : uint32_t {
        kStateClosed = 0,
        kStateOpening = 1,  // until the window's "in" has ended
        kStateOpened = 2,   // places the focus text
        kStateActive = 3,
        kStateOkPressed = 4,  // until the button's "press" has ended
        kStateClosing = 6,    // until the window's "out" has ended
    };
    enum Focus : uint8_t { kFocusTotal = 0, kFocusCpu = 1, kFocusOk = 2 };
    static constexpr const char* kArchive = "arcade_select/person_com_select/person_com_select.narc";
    static constexpr const char* kScene = "person_com_select";
    static constexpr const char* kWindowLayer = "window_mode_select";
    static constexpr const char* kButtonLayer = "window02_button";

    struct SelectorParams {
        bool enabled;
        int8_t minimum, maximum;
    };
    // Called when the dialog opens and in every frame in which the input changed a value.
    using ChangeCallback = std::function<void(PersonComDialog&)>;

    // Input comes from the owner's input source.
    PersonComDialog(OutgameTask* owner, uint8_t drawLayer, ChangeCallback callback);
    ~PersonComDialog() override;
    void Update() override;

    // variant 0: the solo texts (messages 49, 50), 1: the local multiplayer texts (52, 53).
    void Open(SelectorParams total, SelectorParams cpu, uint32_t variant);
    bool IsBusy() const { return state_ != kStateClosed && state_ != 5; }
    // An open dialog closes as cancelled (its owner leaves); a closed or closing one stays so.
    void Cancel();
    uint32_t GetResult() const { return result_; }
    int32_t GetTotalValue() const { return selectors_[0].value; }
    int32_t GetCpuValue() const { return selectors_[1].value; }
    // Clamped into the selector's range.
    void SetTotalValue(int32_t v) { SetValue(selectors_[0], v); }
    void SetCpuValue(int32_t v) { SetValue(selectors_[1], v); }
    void SetCpuRange(int32_t minimum, int32_t maximum);
    uint32_t GetState() const { return state_; }
    uint8_t GetFocus() const { return focus_; }
    bool IsSelectorEnabled(int i) const { return i >= 0 && i < 2 && selectors_[i].enabled; }
    TideWalkScenePlayer* GetScenePlayer() const { return player_; }

private:
    struct Selector {
        int32_t index = 0;
        TideWalkLayerHandle body;    // a copy of "selector"
        TideWalkLayerHandle arrows;  // a copy of "arrow"
        MessageManager* text = nullptr;  // a task under the dialog
        int32_t minimum = 0, maximum = 0, value = 0;
        bool enabled = true;
        bool focused = false;
        bool textDirty = false;
    };

    void SetValue(Selector& s, int32_t v);
    // -1 / +1; wrap only on a fresh press.
    void StepSelector(Selector& s, int32_t step, bool wrap);
    void SetFocus(uint8_t focus);
    void PlaceFocusText();
    void InputStep();
    void PointerStep();
    void StepSelectorLooks(Selector& s);
    void StepButtonLoop();
    void Close();
    void PlayButton(const char* motion);
    bool IsLayerEnded(const TideWalkLayerHandle& layer) const;
    bool IsLayerMotion(const TideWalkLayerHandle& layer, const char* motion) const;

    CommonInput& In();

    ChangeCallback callback_;
    OutgameTask* owner_;
    TideWalkScenePlayer* player_ = nullptr;
    TideWalkLayerHandle window_;
    TideWalkLayerHandle button_;
    bool buttonOn_ = false;
    bool buttonActive_ = false;
    std::array<Selector, 2> selectors_;
    MessageManager* message_ = nullptr;  // a task under the dialog
    uint32_t variant_ = 0;
    uint32_t state_ = kStateClosed;
    uint8_t focus_ = kFocusTotal;
    uint32_t result_ = kResultCancelled;
};

}  // namespace gumo::menu
