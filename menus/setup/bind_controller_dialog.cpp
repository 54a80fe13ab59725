// Controller binding dialog (BindControllerDialog): the popup in which the local multiplayer
// selection seats 1P-4P on the keyboard, pads and computers before a versus match. A child task
// of that screen (made once with it, over the minnade project); the screen opens it and polls
// IsBusy, then reads the result and, when decided, the counts of players and people.
//
// Rules of this dialog:
// - The seats follow BindSlots (bind_controller_dialog.h). The device check runs every frame;
//   while the dialog is open, fewer than two devices cancel it (result 1, sound 2002). A closed
//   dialog does not react (it would close and sound again on every frame of the loss).
// - Input (state 4), one action a frame, in this order: decide (only on OK: "press", then the
//   seats are committed), back (cancel), up / down (cursor over 1P-4P and OK, wrapping), right /
//   left (step the cursor's row). The pointer, while the mouse is in use, moves the cursor to the
//   row or button under it, and a click adds decide (OK) or right / left (an arrow).
// - Commit hands the counts to the owner and maps the input: the keyboard row's player reads the
//   keyboard, the others the connected pads in port order.
// - The dialog has no texts: every row shows its state by poses sampled on the window layer.
// - Sounds: 2001 decide, 2002 back or cancel, 2004 cursor or value change.
//
// States:
//   0 kStateClosed        hidden; Open -> 1
//   1 kStateOpenRequested plays the in-motions -> 2
//   2 kStateOpening       the window's "in" ends -> 4
//   4 kStateInput         the input step; OK -> 5, back or device loss -> 3
//   5 kStateOkPressed     the button's "press" ends -> 3
//   3 kStateClosing       the window's "out" ends -> 0 (hidden, cursor on OK)
// Motions (scene "style_select02_popup", draw layer 39):
//   "window_mode_bind" "in" (waited), "out" (waited); poses sampled: "PAD1_On".."PAD4_On",
//     "KB1_On".."KB4_On", "P3_OFF", "P3_CPU", "P4_OFF", "P4_CPU", "P1_Select".."P4_Select",
//     "P1_Deselect".."P4_Deselect", "P1ArrowsOn".."P4ArrowsOn", "P1ArrowsOff".."P4ArrowsOff",
//     "2PAvail", "3PAvail", "4PAvail"
//   "window02_button" "in_on" / "in_off", "out_on" / "out_off", "on", "off", "press" (waited);
//     pose "on" / "off" sampled
// Leaves to: nothing (the owner reads the result). Writes: the input's player-to-device map.
#include "menus/setup/bind_controller_dialog.h"

#include <algorithm>

#include "menus/frame/common_input.h"
#include "menus/frame/outgame_task.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/input/input_pf.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;

// Poses of the rows by value (kOff .. kKeyboard, then the OK item's value 4); null: none.
struct RowPoses {
    const char* byValue[5];
    const char* selected;
    const char* arrowsOn;
    const char* deselected;
    const char* arrowsOff;
};
constexpr RowPoses kPoses[BindSlots::kRows + 1] = {
    {{nullptr, nullptr, "PAD1_On", "KB1_On", nullptr}, "P1_Select", "P1ArrowsOn", "P1_Deselect", "P1ArrowsOff"},
    {{nullptr, nullptr, "PAD2_On", "KB2_On", nullptr}, "P2_Select", "P2ArrowsOn", "P2_Deselect", "P2ArrowsOff"},
    {{"P3_OFF", "P3_CPU", "PAD3_On", "KB3_On", nullptr}, "P3_Select", "P3ArrowsOn", "P3_Deselect", "P3ArrowsOff"},
    {{"P4_OFF", "P4_CPU", "PAD4_On", "KB4_On", nullptr}, "P4_Select", "P4ArrowsOn", "P4_Deselect", "P4ArrowsOff"},
    {{"off", nullptr, nullptr, nullptr, "on"}, "on", nullptr, "off", nullptr},
};

// Pointer rectangles (fractions of the screen), the first hit counts. Arrow ids: bit 31, the row
// in bits 16-23, 0 left / 1 right in bits 0-7; other ids are items.
constexpr uint32_t kArrowBit = 0x80000000u;
constexpr Input::HitRect kHitRects[] = {
    {0x80000000u, 0.455f, 0.21f, 0.481f, 0.266f},  {0x80000001u, 0.569f, 0.207f, 0.595f, 0.26f},
    {0x80010000u, 0.454f, 0.36f, 0.481f, 0.411f},  {0x80010001u, 0.569f, 0.353f, 0.598f, 0.409f},
    {0x80020000u, 0.451f, 0.505f, 0.482f, 0.564f}, {0x80020001u, 0.571f, 0.497f, 0.599f, 0.556f},
    {0x80030000u, 0.452f, 0.647f, 0.482f, 0.71f},  {0x80030001u, 0.569f, 0.644f, 0.597f, 0.706f},
    {0, 0.381f, 0.169f, 0.613f, 0.31f},            {1, 0.38f, 0.312f, 0.615f, 0.45f},
    {2, 0.38f, 0.465f, 0.614f, 0.603f},            {3, 0.381f, 0.615f, 0.614f, 0.749f},
    {4, 0.402f, 0.78f, 0.581f, 0.906f},
};

int32_t ClampDevices(int32_t n) { return std::clamp(n, 0, BindSlots::kMaxDevices); }

}  // namespace

// ---- BindSlots ----

BindSlots::BindSlots() {
    for (Slot& s : slots) s = {kPad, kKeyboard, kPad, 0};
    slots[0].value = kKeyboard;
    slots[2].minimum = slots[3].minimum = kOff;
    for (int32_t r = deviceCount; r < kRows; ++r) slots[r].maximum = slots[r].value = kComputer;
    slots[kOkItem] = {kOkItem, kOkItem, kOkItem, 1};
}

int32_t BindSlots::CountPadRows(int32_t except) const {
    int32_t n = 0;
    for (int32_t r = 0; r < kRows; ++r)
        if (r != except && slots[r].value == kPad) ++n;
    return n;
}

int32_t BindSlots::KeyboardRow() const {
    for (int32_t r = 0; r < kRows; ++r)
        if (slots[r].value == kKeyboard) return r;
    return -1;
}

bool BindSlots::RefreshDevices(int32_t inputDevices, int32_t pads) {
    const int32_t oldDevices = deviceCount, oldPads = padCount;
    deviceCount = ClampDevices(inputDevices);
    padCount = std::clamp(pads, 0, 4);
    if (deviceCount > oldDevices) {
        for (int32_t r = 0; r < deviceCount; ++r) slots[r].maximum = kKeyboard;
        posesDirty = true;
    } else if (deviceCount < oldDevices) {
        // 1P and 2P keep their people: the dialog closes below two devices anyway, and a row
        // that dropped to a computer there would be counted as a person by Commit.
        for (int32_t r = std::max(deviceCount, 2); r < kRows; ++r) {
            slots[r].minimum = kOff;
            slots[r].maximum = kComputer;
        }
        for (int32_t r = 0; r < kRows; ++r) {
            if (slots[r].value > slots[r].maximum) {
                slots[r].value = slots[r].maximum;
                posesDirty = true;
            }
        }
    }
    if (deviceCount < 2) return false;
    if (padCount < oldPads) {
        posesDirty = true;
        const int32_t r = deviceCount - 1;
        if (slots[r].value == kPad && CountPadRows(r) >= padCount) {
            slots[r].value = kKeyboard;
            ResolveSlot(r);
        }
    }
    return true;
}

void BindSlots::ResolveSlot(int32_t i) {
    if (i < 0 || i >= kRows) return;
    if (slots[i].value == kKeyboard) {
        for (int32_t r = 0; r < kRows; ++r) {
            if (r != i && slots[r].value == kKeyboard) {
                slots[r].value = kPad;
                break;
            }
        }
    } else if (slots[i].value == kPad && CountPadRows(-1) > padCount) {
        const int32_t r = (i != 0 && i >= padCount - 1) ? 0 : padCount;
        if (r < kRows) slots[r].value = kKeyboard;
    }
    Slot& third = slots[2];
    Slot& fourth = slots[3];
    if (i == 2) {
        if (third.value == kOff) {
            fourth.maximum = kComputer;
            fourth.value = kOff;
        } else if (third.value == kComputer) {
            fourth.maximum = kComputer;
            if (fourth.value >= kPad) fourth.value = kComputer;
        } else {
            fourth.maximum = padCount > 2 ? kKeyboard : kComputer;
        }
    } else if (i == 3 && third.value <= kComputer) {
        fourth.maximum = kComputer;
        if (fourth.value >= kPad) fourth.value = kComputer;
    }
}

bool BindSlots::StepSlot(int32_t row, int32_t step) {
    if (row < 0 || row >= kRows) return false;
    if (row == 3 && slots[2].value == kOff) return false;
    Slot& s = slots[row];
    s.value += step;
    if (s.value < s.minimum) s.value = s.maximum;
    if (s.value > s.maximum) s.value = s.minimum;
    posesDirty = true;
    ResolveSlot(row);
    return true;
}

void BindSlots::Count(int32_t* players, int32_t* people) const {
    *players = *people = 2;
    for (int32_t r = 2; r < kRows; ++r) {
        if (slots[r].value != kOff) ++*players;
        if (slots[r].value >= kPad) ++*people;
    }
}

// ---- BindControllerDialog ----

BindControllerDialog::BindControllerDialog(OutgameTask* owner, ResTideWalkProject* project)
    : TaskBase(1, owner), owner_(owner) {
    if (project != nullptr) {
        player_ = new TideWalkScenePlayer(this, project, kScene);
        player_->SetLayer(kDrawLayer);
        player_->SetVisible(false);
        window_ = player_->GetLayer(kWindowLayer);
        button_ = player_->GetLayer(kButtonLayer);
    }
    slots_.RefreshDevices(In().CountInputDevices(), In().CountPads());
}

BindControllerDialog::~BindControllerDialog() {
    window_.ReleaseRef();
    button_.ReleaseRef();
    delete player_;
}

CommonInput& BindControllerDialog::In() { return owner_->Input(); }

void BindControllerDialog::Open() {
    flags_ |= kFlagBusy | kFlagRowPoses | kFlagCursorPoses | kFlagKeepButtonMotion;
    if (player_ != nullptr) player_->SetVisible(true);
    state_ = kStateOpenRequested;
}

bool BindControllerDialog::IsLayerEnded(const TideWalkLayerHandle& layer) const {
    return layer.IsEmpty() || layer.IsAnimationEnded();
}

void BindControllerDialog::Update() {
    if (!slots_.RefreshDevices(In().CountInputDevices(), In().CountPads()) && state_ != kStateClosed &&
        state_ != kStateClosing) {
        result_ = kResultCancelled;
        Close();
        PlaySe(kSeBack);
    }
    switch (state_) {
        case kStateOpenRequested:
            PlayLayerIn();
            state_ = kStateOpening;
            break;
        case kStateOpening:
            if (IsLayerEnded(window_)) state_ = kStateInput;
            break;
        case kStateInput:
            HandleInput();
            break;
        case kStateOkPressed:
            if (IsLayerEnded(button_)) Close();
            break;
        case kStateClosing:
            if (IsLayerEnded(window_)) {
                if (player_ != nullptr) player_->SetVisible(false);
                flags_ = 0;
                cursor_ = BindSlots::kOkItem;
                state_ = kStateClosed;
            }
            break;
        default:
            break;
    }
    if (slots_.posesDirty) flags_ |= kFlagRowPoses;
    slots_.posesDirty = false;
    if ((flags_ & kFlagRowPoses) != 0) UpdateSlotLooks();
    if ((flags_ & kFlagCursorPoses) != 0) UpdateCursorLooks();
}

void BindControllerDialog::PlayLayerIn() {
    const bool onOk = cursor_ == BindSlots::kOkItem;
    if (window_) window_.PlayAnimation(window_.GetAnimationId("in"), true);
    if (button_) button_.PlayAnimation(button_.GetAnimationId(onOk ? "in_on" : "in_off"), true);
}

void BindControllerDialog::Close() {
    const bool onOk = cursor_ == BindSlots::kOkItem;
    if (window_) window_.PlayAnimation(window_.GetAnimationId("out"), true);
    if (button_) button_.PlayAnimation(button_.GetAnimationId(onOk ? "out_on" : "out_off"), true);
    state_ = kStateClosing;
}

void BindControllerDialog::SetCursor(int32_t cursor) {
    cursor_ = cursor;
    flags_ |= kFlagCursorPoses;
    flags_ &= ~static_cast<uint32_t>(kFlagKeepButtonMotion);
}

uint32_t BindControllerDialog::PointerStep(bool* decide) {
    if (!In().IsMouseInUse()) return 0;
    float x = 0, y = 0;
    In().GetPointerPosition(&x, &y);
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    const Input::HitRect* hit = nullptr;
    for (const Input::HitRect& r : kHitRects) {
        if (fx > r.left && fx < r.right && fy > r.top && fy < r.bottom) {
            hit = &r;
            break;
        }
    }
    if (hit == nullptr) return 0;
    const bool arrow = (hit->id & kArrowBit) != 0;
    const int32_t target = arrow ? static_cast<int32_t>((hit->id >> 16) & 0xFFu) : static_cast<int32_t>(hit->id);
    uint32_t buttons = 0;
    if (In().TakeMouseClick(true)) {
        if (!arrow && target == BindSlots::kOkItem) *decide = true;
        if (arrow) buttons |= (hit->id & 0xFFu) != 0 ? kButtonRight : kButtonLeft;
    }
    if (target != cursor_) {
        SetCursor(target);
        PlaySe(kSeCursor);
    }
    return buttons;
}

void BindControllerDialog::HandleInput() {
    bool decide = false;
    uint32_t buttons = PointerStep(&decide);
    static constexpr uint32_t kOrder[] = {kButtonB, kButtonUp, kButtonDown, kButtonRight, kButtonLeft};
    if (In().IsTriggered(0, kButtonDecide)) {
        decide = true;
    } else {
        for (uint32_t mask : kOrder) {
            if (In().IsTriggered(0, mask)) {
                buttons |= mask;
                break;
            }
        }
    }
    if (decide) {
        if (cursor_ != BindSlots::kOkItem) return;
        result_ = kResultDecided;
        if (button_) button_.PlayAnimation(button_.GetAnimationId("press"), true);
        state_ = kStateOkPressed;
        PlaySe(kSeDecide);
        Commit();
    } else if ((buttons & kButtonB) != 0) {
        result_ = kResultCancelled;
        Close();
        PlaySe(kSeBack);
    } else if ((buttons & (kButtonUp | kButtonDown)) != 0) {
        const int32_t step = (buttons & kButtonUp) != 0 ? -1 : 1;
        SetCursor((cursor_ + step + BindSlots::kOkItem + 1) % (BindSlots::kOkItem + 1));
        PlaySe(kSeCursor);
    } else if ((buttons & (kButtonRight | kButtonLeft)) != 0) {
        // A new value changes the row's poses only; the cursor and the OK button stay as they are.
        if (slots_.StepSlot(cursor_, (buttons & kButtonRight) != 0 ? 1 : -1)) {
            flags_ |= kFlagRowPoses;
            PlaySe(kSeCursor);
        }
    }
}

void BindControllerDialog::Commit() {
    slots_.Count(&players_, &people_);
    In().SetPlayerDeviceMap(true, slots_.KeyboardRow());
}

void BindControllerDialog::UpdateSlotLooks() {
    if (player_ != nullptr) {
        for (int32_t r = 0; r <= BindSlots::kRows; ++r) {
            const BindSlots::Slot& s = slots_.slots[r];
            const char* pose = s.value >= 0 && s.value <= 4 ? kPoses[r].byValue[s.value] : nullptr;
            if (pose != nullptr) player_->SampleAnimationStart(s.layer == 0 ? window_ : button_, pose);
        }
        const char* avail = slots_.padCount < 2 ? "2PAvail" : slots_.padCount == 2 ? "3PAvail" : "4PAvail";
        player_->SampleAnimationStart(window_, avail);
    }
    flags_ &= ~static_cast<uint32_t>(kFlagRowPoses);
}

void BindControllerDialog::UpdateCursorLooks() {
    if (player_ != nullptr) {
        for (int32_t r = 0; r < BindSlots::kRows; ++r) {
            const bool here = r == cursor_;
            const bool locked = r == 3 && slots_.slots[2].value == BindSlots::kOff;
            player_->SampleAnimationStart(window_, here ? kPoses[r].selected : kPoses[r].deselected);
            player_->SampleAnimationStart(window_, here && !locked ? kPoses[r].arrowsOn : kPoses[r].arrowsOff);
        }
        if ((flags_ & kFlagKeepButtonMotion) == 0 && button_)
            button_.PlayAnimation(button_.GetAnimationId(cursor_ == BindSlots::kOkItem ? "on" : "off"), true);
    }
    flags_ &= ~static_cast<uint32_t>(kFlagCursorPoses);
}

}  // namespace gumo::menu
