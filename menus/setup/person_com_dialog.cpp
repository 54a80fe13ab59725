// Person/CPU dialog (PersonComDialog): a small window with two number selectors and an OK
// button, made as a child task by the solo selection (how many computer opponents, the total
// shown) and the local multiplayer selection (players and computers of a tournament).
//
// Rules of this dialog:
// - Selector 0 holds the players in total, selector 1 the computer players; each may be shown
//   disabled and has its own range. Open sets both to the minimum of their new ranges and puts
//   the focus on the first enabled selector.
// - Input (state 3), in this order: up / down move the focus over the enabled selectors and OK
//   (wrapping; sound 2004 on every press, down wins over up); on a selector the auto-repeat of
//   left steps it down and then that of right steps it up, wrapping only on a fresh press;
//   decide on a selector moves the focus to OK, on OK it presses OK (result 0); otherwise back
//   cancels (result 1). The change callback runs once in a frame whose input changed a value,
//   after the input step.
// - Pointer (only while the mouse is in use): hovering an arrow, a selector or OK takes the
//   focus; a click presses, in the next frame, left or right (arrows) or decide (OK). The frame's
//   click is always taken.
// - The value texts appear once the window's "in" has ended; the focus text names what the
//   focused selector sets (none on OK).
// - Sounds: 2001 decide, 2002 back, 2004 focus or value change.
//
// States:
//   0 kStateClosed    hidden; Open -> 1
//   1 kStateOpening   the window's "in" ends -> 2
//   2 kStateOpened    focus text placed -> 3
//   3 kStateActive    the input step; OK -> 4, back -> 6
//   4 kStateOkPressed the button's current motion is "press" and has ended -> 6
//   6 kStateClosing   the window's "out" ends -> 0 (hidden)
// Motions ("arcade_select/person_com_select/person_com_select.narc", scene "person_com_select"):
//   "window_mode_select" "in" (waited), "out" (waited); anchors "null_selector1/2",
//     "null_arrow1/2"; focus text on "sysfont2" (main-menu table 49/50 or 52/53)
//   "selector" (two copies) "style_not", "style_exist_off", "style_exist_on" (restarted each
//     frame); cast "set_name" shows cell = index; value text on "sysfont" (table
//     "person_com_select": value, or 9 + value)
//   "arrow" (two copies) "in", "loop", "press_l", "press_r", "out"
//   "window02_button" "in_on", "in_off", "on", "off", "loop_on", "loop_off", "press" (waited),
//     "out_on", "out_off"
// Leaves to: nothing (the owner reads the result and the values).
#include "menus/setup/person_com_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "menus/frame/common_input.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

constexpr const char* kMenuFont = "vosk/text/menu/mainmenu_F0Japanese.narc";
constexpr const char* kMenuTable = "vosk/text/menu/mainmenuJapanese.mtx";
constexpr const char* kValueFont = "vosk/text/menu/person_com_select_F0Japanese.narc";
constexpr const char* kValueTable = "vosk/text/menu/person_com_selectJapanese.mtx";
constexpr const char* kFocusTextCast = "sysfont2";
constexpr const char* kValueTextCast = "sysfont";
// Focus texts by variant and selector (main-menu table, group 0).
constexpr uint32_t kFocusMessages[2][2] = {{49, 50}, {52, 53}};
// The first value text of each selector (person/CPU table, group 0).
constexpr uint32_t kValueTextBase[2] = {0, 9};

constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;

enum ArrowHit : int32_t { kHitNothing = -1, kHitBody = 0, kHitLeft = 1, kHitRight = 2 };

MessageManager* MakeText(TaskBase* owner, uint8_t drawLayer, const char* font, const char* table) {
    auto* box = new MessageManager(owner, 1);
    box->SetFontByName(font, 0);
    box->LoadMessageTable(table, 0);
    box->SetDrawLayer(drawLayer);
    box->ClearShadow();
    box->SetVisible(false);
    return box;
}

void CopyAnchor(const TideWalkCastHandle& from, TideWalkCastHandle to) {
    if (!from || !to) return;
    float pos[2], scale[2];
    uint8_t r = 0, g = 0, b = 0, a = 0;
    from.GetWorldPositionAndScale(pos, scale);
    from.GetGlobalColor(&r, &g, &b, &a);
    to.SetPositionAndScale(pos, scale);
    to.SetColorRGB(r, g, b);
    to.SetAlphaRecursive(a);
}

}  // namespace

PersonComDialog::PersonComDialog(OutgameTask* owner, uint8_t drawLayer, ChangeCallback callback)
    : TaskBase(1, owner), callback_(std::move(callback)), owner_(owner) {
    const uint8_t textLayer = drawLayer > 0 ? drawLayer - 1 : 0;
    if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
        player_ = new TideWalkScenePlayer(this, project, kScene);
        player_->SetLayer(drawLayer);
        player_->SetVisible(false);
        window_ = player_->GetLayer(kWindowLayer);
        button_ = player_->GetLayer(kButtonLayer);
        TideWalkLayerHandle selector = player_->GetLayer("selector");
        TideWalkLayerHandle arrow = player_->GetLayer("arrow");
        for (int32_t i = 0; i < 2; ++i) {
            Selector& s = selectors_[i];
            s.index = i;
            s.body = player_->AddLayerCopy(selector);
            s.body.GetCast("set_name").SetImageCell(i);
            s.arrows = player_->AddLayerCopy(arrow);
            s.arrows.SetVisible(false);
        }
        selector.SetVisible(false);
        arrow.SetVisible(false);
    }
    for (int32_t i = 0; i < 2; ++i) {
        selectors_[i].index = i;
        selectors_[i].text = MakeText(this, textLayer, kValueFont, kValueTable);
    }
    message_ = MakeText(this, textLayer, kMenuFont, kMenuTable);
}

PersonComDialog::~PersonComDialog() {
    for (Selector& s : selectors_) {
        s.body.ReleaseRef();
        s.arrows.ReleaseRef();
    }
    window_.ReleaseRef();
    button_.ReleaseRef();
    delete player_;
}

CommonInput& PersonComDialog::In() { return owner_->Input(); }

void PersonComDialog::SetValue(Selector& s, int32_t v) {
    const int32_t clamped = std::clamp(v, s.minimum, std::max(s.minimum, s.maximum));
    if (clamped != s.value) s.textDirty = true;
    s.value = clamped;
}

void PersonComDialog::SetCpuRange(int32_t minimum, int32_t maximum) {
    selectors_[1].minimum = minimum;
    selectors_[1].maximum = maximum;
    SetValue(selectors_[1], selectors_[1].value);
}

void PersonComDialog::Open(SelectorParams total, SelectorParams cpu, uint32_t variant) {
    variant_ = variant < 2 ? variant : 0;
    if (player_ != nullptr) player_->SetVisible(true);
    const SelectorParams params[2] = {total, cpu};
    for (int32_t i = 0; i < 2; ++i) {
        Selector& s = selectors_[i];
        s.enabled = params[i].enabled;
        s.minimum = params[i].minimum;
        s.maximum = params[i].maximum;
        SetValue(s, s.value);
    }
    for (Selector& s : selectors_) SetValue(s, s.minimum);
    if (selectors_[0].enabled) {
        SetFocus(kFocusTotal);
    } else if (selectors_[1].enabled) {
        SetFocus(kFocusCpu);
    }
    if (window_) window_.PlayAnimation(window_.GetAnimationId("in"), true);
    PlayButton(buttonOn_ ? "in_on" : "in_off");
    buttonActive_ = true;
    for (Selector& s : selectors_) {
        if (s.arrows) s.arrows.PlayAnimation(s.arrows.GetAnimationId("in"), true);
        s.textDirty = true;
    }
    if (callback_) callback_(*this);
    state_ = kStateOpening;
}

void PersonComDialog::SetFocus(uint8_t focus) {
    const bool on = focus == kFocusOk;
    if (buttonOn_ != on) {
        buttonOn_ = on;
        if (buttonActive_) PlayButton(on ? "on" : "off");
    }
    for (Selector& s : selectors_) {
        s.focused = s.index == focus;
        s.arrows.SetVisible(s.focused);
    }
    focus_ = focus;
}

void PersonComDialog::PlaceFocusText() {
    if (focus_ == kFocusOk) {
        message_->Clear();
        return;
    }
    PutMessageInCastBox(message_, ReadCastTextValues(window_.GetCast(kFocusTextCast)), 0,
                        kFocusMessages[variant_][focus_], 0, message_->GetDrawLayer());
}

void PersonComDialog::PlayButton(const char* motion) {
    if (button_) button_.PlayAnimation(button_.GetAnimationId(motion), true);
}

bool PersonComDialog::IsLayerEnded(const TideWalkLayerHandle& layer) const {
    return layer.IsEmpty() || layer.IsAnimationEnded();
}

bool PersonComDialog::IsLayerMotion(const TideWalkLayerHandle& layer, const char* motion) const {
    if (!layer) return false;
    const char* current = layer.Get()->GetCurrentAnimationName();
    return current != nullptr && std::strcmp(current, motion) == 0;
}

void PersonComDialog::Update() {
    switch (state_) {
        case kStateOpening:
            if (IsLayerEnded(window_)) state_ = kStateOpened;
            break;
        case kStateOpened:
            PlaceFocusText();
            message_->SetVisible(true);
            state_ = kStateActive;
            break;
        case kStateActive: {
            const int32_t total = selectors_[0].value, cpu = selectors_[1].value;
            PointerStep();
            InputStep();
            if (state_ == kStateActive && callback_ && (total != selectors_[0].value || cpu != selectors_[1].value))
                callback_(*this);
            break;
        }
        case kStateOkPressed:
            // A missing button layer cannot hold the dialog open.
            if (!button_ || (IsLayerMotion(button_, "press") && button_.IsAnimationEnded())) Close();
            break;
        case kStateClosing:
            if (IsLayerEnded(window_)) {
                if (player_ != nullptr) player_->SetVisible(false);
                state_ = kStateClosed;
            }
            break;
        default:
            break;
    }
    for (Selector& s : selectors_) StepSelectorLooks(s);
    StepButtonLoop();
}

void PersonComDialog::InputStep() {
    auto enabled = [&](int32_t f) { return f >= kFocusOk || selectors_[f].enabled; };
    int32_t focus = focus_;
    bool moved = false;
    if (In().IsTriggered(0, kButtonUp)) {
        moved = true;
        do {
            focus = focus - 1 < 0 ? kFocusOk : focus - 1;
        } while (!enabled(focus));
        if (In().IsTriggered(0, kButtonDown)) focus = focus_;
    }
    if (In().IsTriggered(0, kButtonDown)) {
        moved = true;
        do {
            focus = focus + 1 > kFocusOk ? 0 : focus + 1;
        } while (!enabled(focus));
    }
    if (moved) {
        PlaySe(kSeCursor);
        if (focus != focus_) {
            SetFocus(static_cast<uint8_t>(focus));
            PlaceFocusText();
        }
    }
    if (focus_ < kFocusOk) {
        Selector& s = selectors_[focus_];
        if (In().IsRepeated(0, kButtonLeft)) StepSelector(s, -1, In().IsTriggered(0, kButtonLeft));
        if (In().IsRepeated(0, kButtonRight)) StepSelector(s, 1, In().IsTriggered(0, kButtonRight));
    }
    if (In().IsTriggered(0, kButtonDecide)) {
        PlaySe(kSeDecide);
        if (focus_ == kFocusOk) {
            result_ = kResultDecided;
            PlayButton("press");
            state_ = kStateOkPressed;
        } else {
            SetFocus(kFocusOk);
            PlaceFocusText();
        }
    } else if (In().IsTriggered(0, kButtonB)) {
        result_ = kResultCancelled;
        PlaySe(kSeBack);
        Close();
    }
}

void PersonComDialog::StepSelector(Selector& s, int32_t step, bool wrap) {
    int32_t v = s.value + step;
    if (v < s.minimum) v = wrap ? s.maximum : s.minimum;
    if (v > s.maximum) v = wrap ? s.minimum : s.maximum;
    if (v == s.value) return;
    s.value = v;
    if (s.arrows) s.arrows.PlayAnimation(s.arrows.GetAnimationId(step < 0 ? "press_l" : "press_r"), true);
    PlaySe(kSeCursor);
    s.textDirty = true;
}

void PersonComDialog::PointerStep() {
    const bool click = In().TakeMouseClick(true);
    if (!In().IsMouseInUse()) return;
    float point[2] = {0, 0};
    In().GetPointerPosition(&point[0], &point[1]);
    uint32_t press = 0;
    bool hit = false;
    auto takeFocus = [&](uint8_t f) {
        hit = true;
        if (focus_ == f) return;
        SetFocus(f);
        PlaceFocusText();
        PlaySe(kSeCursor);
    };
    for (Selector& s : selectors_) {
        if (!s.enabled) continue;
        int32_t where = kHitNothing;
        if (s.arrows.IsVisible() && s.arrows.GetCast("tab_arrow_left_shadow0").HitTest(point, false)) {
            where = kHitLeft;
        } else if (s.arrows.IsVisible() && s.arrows.GetCast("tab_arrow_right_shadow0").HitTest(point, false)) {
            where = kHitRight;
        } else if (s.body.GetCast("set_bg").HitTest(point, false)) {
            where = kHitBody;
        }
        if (where == kHitNothing) continue;
        takeFocus(static_cast<uint8_t>(s.index));
        press = where == kHitLeft ? uint32_t{kButtonLeft} : where == kHitRight ? uint32_t{kButtonRight} : 0u;
        break;
    }
    if (!hit && button_.GetCast("window02_button_outline").HitTest(point, false)) {
        takeFocus(kFocusOk);
        press = kButtonA;
    }
    if (click && hit) In().KeepPointerDevice(press);
}

void PersonComDialog::StepSelectorLooks(Selector& s) {
    if (!s.body) return;
    const char* style = !s.enabled ? "style_not" : s.focused ? "style_exist_on" : "style_exist_off";
    s.body.PlayAnimation(s.body.GetAnimationId(style), true);
    if ((IsLayerMotion(s.arrows, "in") || IsLayerMotion(s.arrows, "press_l") || IsLayerMotion(s.arrows, "press_r")) &&
        s.arrows.IsAnimationEnded())
        s.arrows.PlayAnimation(s.arrows.GetAnimationId("loop"), true);
    char name[32];
    std::snprintf(name, sizeof name, "null_selector%d", s.index + 1);
    CopyAnchor(window_.GetCast(name), s.body.GetCast("null_set"));
    std::snprintf(name, sizeof name, "null_arrow%d", s.index + 1);
    CopyAnchor(window_.GetCast(name), s.arrows.GetCast("null_all"));
    if (s.textDirty && IsLayerMotion(window_, "in") && window_.IsAnimationEnded()) {
        PutMessageInCastBox(s.text, ReadCastTextValues(s.body.GetCast(kValueTextCast)), 0,
                            kValueTextBase[s.index] + static_cast<uint32_t>(std::max(s.value, 0)), 0,
                            s.text->GetDrawLayer());
        s.text->SetVisible(true);
        s.textDirty = false;
    }
}

void PersonComDialog::StepButtonLoop() {
    if (!buttonActive_ || !button_ || !button_.IsAnimationEnded()) return;
    if (IsLayerMotion(button_, "in_on") || IsLayerMotion(button_, "on") || IsLayerMotion(button_, "in_off") ||
        IsLayerMotion(button_, "off"))
        PlayButton(buttonOn_ ? "loop_on" : "loop_off");
}

void PersonComDialog::Cancel() {
    if (state_ == kStateClosed || state_ == kStateClosing || state_ == 5) return;
    result_ = kResultCancelled;
    Close();
}

void PersonComDialog::Close() {
    if (window_) window_.PlayAnimation(window_.GetAnimationId("out"), true);
    PlayButton(buttonOn_ ? "out_on" : "out_off");
    buttonActive_ = false;
    for (Selector& s : selectors_) {
        if (s.arrows) s.arrows.PlayAnimation(s.arrows.GetAnimationId("out"), true);
        s.text->SetVisible(false);
    }
    message_->SetVisible(false);
    state_ = kStateClosing;
}

}  // namespace gumo::menu
