/*
 * Runs a modal message window as a state machine, advanced one step per update. The owner fixes
 * the message and buttons, then opens the dialog; from there the update waits for the window's
 * motions, takes the choice and closes. The cursor doubles as the index of the button layer it
 * stands on, so input, motions, sounds and the final answer all work from that one value. A
 * missing project, window or button layer is tolerated: it counts as an ended motion, so the
 * states still advance.
 */
#include "menus/boot/system_dialog.h"

#include <cstring>

#include "menus/frame/common_input.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::boot {
namespace {

using namespace gumo::menu;

// What differs between the two window scenes; the rest of the code is common and reads these names
// through style_.
struct Style {
    const char* archive;
    const char* scene;
    // Indexed by button layer: the cast in the window scene whose position that button takes. An
    // empty name leaves the button where its own scene puts it, as for the single button, layer 2.
    const char* anchors[3];  // "" none
    const char* buttonLayer;
    const char* labelOn;
    const char* labelOff;
    const char* hitCast;
};

constexpr Style kStyles[2] = {
    {"menu/window01_popup.narc", "window01_popup", {"", "", ""}, "ok_button", "ok_button_logo", "ok_button_logo",
     "ok_button_shadow"},
    {"menu/window02_popup.narc", "window02_popup", {"pos_window02__button2", "pos_window02__button1", ""},
     "window02__button", "window02_button_logo_on", "window02_button_logo_off", "window02_button_shadow"},
};

constexpr const char* kWindowLayer = "window_popup_bg";
constexpr const char* kTextCast = "sysfont1";
constexpr const char* kMotionLoop = "loop";
constexpr uint16_t kFadeFrames = 16;
// Red 31, green 7, blue 0: the orange the display shows around the window.
constexpr uint16_t kBackdrop555 = 255;
constexpr int kPlayers = 4;
constexpr uint32_t kMaskSideways = kButtonRight | kButtonLeft;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;

// Compares the names by text, not by address. A missing layer, or one with no current animation,
// is on no motion.
bool IsMotion(const TideWalk::Layer* layer, const char* motion) {
    const char* current = layer != nullptr ? layer->GetCurrentAnimationName() : nullptr;
    return current != nullptr && std::strcmp(current, motion) == 0;
}

// A layer the scene lacks counts as ended.
bool Ended(const TideWalk::Layer* layer) { return layer == nullptr || layer->IsAnimationEnded(); }

void Play(TideWalk::Layer* layer, const char* motion) {
    if (layer != nullptr) layer->SetAnimationByName(motion);
}

TideWalkCastHandle CastOf(TideWalk::Layer* layer, const char* name) {
    return layer != nullptr ? TideWalkCastHandle(layer->FindCast(name)) : TideWalkCastHandle();
}

// Shared by the dialogs that were given no input of their own; SetInput(nullptr) returns to it.
CommonInput g_facadeInput;

}  // namespace

// An unknown style falls back to 0. If the project does not load, player_ and the button layers
// stay null, and the text is still set up.
SystemDialog::SystemDialog(TaskBase* owner, uint32_t style, const char* fontArchive, const char* messageTable)
    : TaskBase(0, owner), style_(style < 2 ? style : 0), input_(&g_facadeInput) {
    const Style& s = kStyles[style_];
    project_ = LoadMenuProjectFile(this, s.archive);
    if (project_ != nullptr) {
        player_ = new TideWalkScenePlayer(this, project_, s.scene);
        player_->SetLayer(kDrawLayer);
        player_->SetVisible(false);
        if (const TideWalk::SceneRef& scene = player_->GetScene()) {
            TideWalk::LayerRef source = scene->FindLayer(s.buttonLayer);
            if (source) {
                // Plain pointers: the references go out of scope here, and the copies live on
                // through the scene they are appended to. They must not be used once player_ is
                // deleted.
                buttonLayers_[0] = source.get();
                for (int i = 1; i < 3; ++i) {
                    TideWalk::LayerRef copy = TideWalk::Layer::Clone(source);
                    scene->AppendLayer(copy);
                    buttonLayers_[i] = copy.get();
                }
            }
        }
    }
    text_ = new MessageManager(this, 0);
    text_->SetDrawLayer(kTextLayer);
    text_->ClearShadow();
    text_->SetSpeed(0);
    text_->SetFontByName(fontArchive, 0);
    text_->LoadMessageTable(messageTable, 0);
    LoadSeBanksForSet(2);
    // The display's backdrop while the dialog is up.
    SetClearColor555(0, kBackdrop555);
}

// The player was built from the project, so it goes first.
SystemDialog::~SystemDialog() {
    StopAllSeImmediately();
    delete player_;
    delete project_;
}

void SystemDialog::SetInput(CommonInput* input) { input_ = input != nullptr ? input : &g_facadeInput; }

TideWalk::Layer* SystemDialog::Window() const { return FindLayer(player_, kWindowLayer); }

void SystemDialog::SetupText(const std::u16string& text, uint32_t buttons) {
    Setup(0, 0, buttons);
    // Has to follow Setup, which clears ownText_. An empty text makes PlaceMessage fall back to
    // message 0 of group 0.
    ownText_ = text;
}

// Leaves state_ alone, so nothing appears until Open. Counts above 2 become 2, and style 0 then
// lowers 2 to 1: a request for 5 buttons gives two in style 1 and one in style 0.
void SystemDialog::Setup(uint16_t group, uint16_t index, uint32_t buttons) {
    ownText_.clear();
    buttons_ = buttons > 2 ? 2 : buttons;
    if (style_ == 0 && buttons_ == 2) buttons_ = 1;
    const Style& s = kStyles[style_];
    for (int i = 0; i < 3; ++i) {
        CastOf(buttonLayers_[i], s.labelOn).SetImageCell(i);
        CastOf(buttonLayers_[i], s.labelOff).SetImageCell(i);
    }
    for (int i = 0; i < 3; ++i) {
        const bool shown = (buttons_ == 1 && i == 2) || (buttons_ == 2 && i < 2);
        if (buttonLayers_[i] != nullptr) buttonLayers_[i]->SetHidden(!shown);
    }
    switch (buttons_) {
        // kCursorNone is 3, one past the last button layer, which is why uses of cursor_ as an
        // index check for < 3.
        case 0: cursor_ = kCursorNone; break;
        case 1:
            cursor_ = kCursorSingle;
            Play(buttonLayers_[2], kMotionOn);
            break;
        default:
            cursor_ = kCursorNo;
            Play(buttonLayers_[0], kMotionOff);
            Play(buttonLayers_[1], kMotionOn);
            LayOutButtons();
            break;
    }
    group_ = group;
    index_ = index;
}

// Only sets the state; the next Update does the work.
void SystemDialog::Open() { state_ = kStateOpening; }

void SystemDialog::SetDrawLayers(uint8_t sceneLayer, uint8_t textLayer) {
    if (player_ != nullptr) player_->SetLayer(sceneLayer);
    text_->SetDrawLayer(textLayer);
}

void SystemDialog::SetPlayerInput(int player, bool enabled) {
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so such players
    // are ignored. Example: from the initial mask 1, enabling player 2 gives 1 | 4 = 5.
    if (player < 0 || player >= 32) return;
    const uint32_t bit = 1u << player;
    inputMask_ = enabled ? inputMask_ | bit : inputMask_ & ~bit;
}

void SystemDialog::SetAllPlayersInput(bool enabled) { inputMask_ = enabled ? 0xFFFFFFFFu : 0; }

void SystemDialog::PlayOnButtons(const char* motion) {
    for (TideWalk::Layer* b : buttonLayers_)
        if (b != nullptr && !b->IsHidden()) b->SetAnimationByName(motion);
}

void SystemDialog::Update() {
    TideWalk::Layer* window = Window();
    switch (state_) {
        case kStateOpening:
            // When Open comes while the dialog is still closing, shown_ is still set, and the
            // running "out" is allowed to finish before "in" replaces it.
            if (shown_ && IsMotion(window, kMotionOut) && !Ended(window)) break;
            shown_ = true;
            // Called again each frame until the fade reports its end, so the steps below run once
            // per opening.
            if (!BrightnessFadeToNormal(0, kFadeFrames)) break;
            if (player_ != nullptr) player_->SetVisible(true);
            PlayOnButtons(kMotionIn);
            Play(window, kMotionIn);
            if (window != nullptr) window->SetHidden(false);
            // Applies the just started "in" before LayOutButtons reads the anchors' positions from
            // the window.
            if (player_ != nullptr) player_->UpdateAnimation();
            LayOutButtons();
            state_ = kStateIn;
            break;
        case kStateIn:
            LayOutButtons();
            // The buttons are laid out before this wait, on each frame of "in", so they follow
            // anchors that the window's motion moves.
            if (!Ended(window)) break;
            Play(window, kMotionLoop);
            if (window != nullptr) window->SetHidden(false);
            PlaceMessage();
            state_ = kStateChoice;
            break;
        case kStateChoice:
            ChoiceStep();
            break;
        case kStatePress: {
            // The cursor no longer changes after the decision, so this is the layer ChoiceStep set
            // to "press".
            TideWalk::Layer* pressed = cursor_ < 3 ? buttonLayers_[cursor_] : nullptr;
            if (Ended(pressed)) state_ = kStateOut;
            break;
        }
        case kStateOut:
            Play(window, kMotionOut);
            if (window != nullptr) window->SetHidden(false);
            PlayOnButtons(kMotionOut);
            text_->Clear();
            state_ = kStateClosing;
            break;
        case kStateClosing:
            LayOutButtons();
            if (!Ended(window)) break;
            if (player_ != nullptr) {
                player_->UpdateAnimation();
                player_->SetVisible(false);
            }
            state_ = kStateClosed;
            break;
        case kStateClosed:
            if (player_ != nullptr) player_->SetVisible(false);
            shown_ = false;
            break;
        default:
            break;
    }
}

bool SystemDialog::AnyPlayerPressed(uint32_t mask) {
    for (int p = 0; p < kPlayers; ++p)
        if ((inputMask_ & (1u << p)) != 0 && input_->IsTriggered(p, mask)) return true;
    return false;
}

void SystemDialog::ChoiceStep() {
    // Without buttons there is nothing to answer: no update step leaves idle, so the window stays
    // up and IsClosed stays false until the owner acts.
    if (buttons_ == 0) {
        state_ = kStateIdle;
        return;
    }
    if (buttons_ == 2) {
        // The first permitted player with a press flips the cursor and ends the loop. If two
        // players press in the same frame it flips once, not back again.
        for (int p = 0; p < kPlayers; ++p) {
            if ((inputMask_ & (1u << p)) == 0 || !input_->IsTriggered(p, kMaskSideways)) continue;
            cursor_ = cursor_ == kCursorYes ? kCursorNo : kCursorYes;
            break;
        }
        TideWalk::Layer* current = buttonLayers_[cursor_ == kCursorYes ? 0 : 1];
        TideWalk::Layer* other = buttonLayers_[cursor_ == kCursorYes ? 1 : 0];
        // Tests the motion instead of the key press, so a cursor moved by PointerStep in the
        // previous frame sounds too. It must come before the Play below, which would make the test
        // fail.
        if (!IsMotion(current, kMotionOn)) PlaySe(kSeCursor);
        // Held on their motions (a restart every frame would never show them).
        if (!IsMotion(current, kMotionOn)) Play(current, kMotionOn);
        if (!IsMotion(other, kMotionOff)) Play(other, kMotionOff);
    }
    LayOutButtons();
    // The mouse belongs to player 0, so a click needs bit 0 of the input mask.
    const bool click = (inputMask_ & 1u) != 0 && input_->IsMouseInUse() && input_->IsTriggered(0, kButtonPointer);
    if (AnyPlayerPressed(kButtonDecide) || click) {
        TideWalk::Layer* pressed = buttonLayers_[cursor_ < 3 ? cursor_ : 2];
        Play(pressed, kMotionPress);
        PlaySe(cursor_ == kCursorNo ? kSeBack : kSeDecide);
        state_ = kStatePress;
        // Skips PointerStep, so the pointer cannot change the answer after its sound and "press"
        // have been chosen.
        return;
    }
    PointerStep();
}

// Changes only cursor_; the motions and the sound follow in the next ChoiceStep. A pointer beside
// the buttons leaves the cursor as it was.
void SystemDialog::PointerStep() {
    if (!input_->IsMouseInUse()) return;
    float point[2] = {0, 0};
    input_->GetPointerPosition(&point[0], &point[1]);
    const Style& s = kStyles[style_];
    for (uint32_t i = 0; i < 3; ++i) {
        TideWalk::Layer* b = buttonLayers_[i];
        if (b == nullptr || b->IsHidden()) continue;
        if (CastOf(b, s.hitCast).HitTest(point, false)) {
            cursor_ = buttons_ == 1 ? kCursorSingle : i;
            return;
        }
    }
}

// Moves each button's hit cast to its anchor in the window and sets which buttons show: with two
// buttons layers 0 and 1, with one only layer 2. Style 0 has no anchors and keeps what Setup set.
void SystemDialog::LayOutButtons() {
    if (style_ != 1) return;
    const Style& s = kStyles[style_];
    TideWalk::Layer* window = Window();
    for (int i = 0; i < 3; ++i) {
        TideWalk::Layer* b = buttonLayers_[i];
        if (b == nullptr) continue;
        const bool shown = (buttons_ == 1 && i == 2) || (buttons_ == 2 && i < 2);
        b->SetHidden(!shown);
        if (s.anchors[i][0] == '\0') continue;
        TideWalkCastHandle anchor = CastOf(window, s.anchors[i]);
        TideWalkCastHandle hit = CastOf(b, s.hitCast);
        if (anchor.IsEmpty() || hit.IsEmpty()) continue;
        float pos[2] = {0, 0};
        anchor.GetWorldPositionAndScale(pos, nullptr);
        hit.SetPositionAndScale(pos, nullptr);
    }
}

void SystemDialog::PlaceMessage() {
    CastTextValues cast = ReadCastTextValues(CastOf(Window(), kTextCast));
    // The text is drawn at full alpha, whatever value was read from the cast.
    cast.globalAlpha = 255;
    if (!ownText_.empty()) {
        PutStringInCastBox(text_, cast, ownText_.c_str(), 0, text_->GetDrawLayer());
    } else {
        PutMessageInCastBox(text_, cast, group_, index_, 0, text_->GetDrawLayer());
    }
}

}  // namespace gumo::boot
