/*
 * Runs a two-button popup whose cursor index is also its result. Opening resets the choice and
 * plays the entry motions. Moves and decisions then arrive either through the OnCursorMove and
 * OnAction callbacks or from Pointer, which feeds the same two methods. SetButtonStates turns the
 * current selection into motions for the window and both buttons, and Place keeps the separately
 * drawn buttons on the window's anchors while it moves. Once answered_ is set, further moves and
 * actions are ignored until the next opening.
 */
#include "menus/station/post_popup.h"

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/layer_list.h"
#include "menus/online/pointer_areas.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::station {
namespace post_popup {

constexpr const char* kArchive = "internet/toukou.narc";
constexpr const char* kScene = "window03_popup";
constexpr const char* kButtonLayer = "window03_button";
constexpr const char* kTable = "vosk/text/network/networkpopJapanese.mtx";
constexpr uint8_t kTextDrawLayer = 1;  // over the popup window (draw layer 19)
constexpr uint32_t kMessagePost = 5, kMessageWatch = 6;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
enum Phase : int { kPhaseIn = 0, kPhaseLoop = 1, kPhaseSelect = 2, kPhaseOut = 3 };
// These kinds are numbered from the base's kMotionOwn and come back through OnMotionEnd, which
// tells a finished press from a finished selection.
enum WaitKind : uint32_t { kWaitPress = PopupController::kMotionOwn + 1, kWaitSelect = PopupController::kMotionOwn + 2 };

constexpr MenuCursorLink kLinks[] = {
    {"toukou", -1, -1, 1, 1, 0, 0, 0, 0, 0},
    {"miru", -1, -1, 0, 0, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
// The area ids equal the cursor indices, so Pointer can pass a hit straight to OnCursorMove.
constexpr online::PointerArea kAreas[] = {{0, 0.263f, 0.316f, 0.44f, 0.56f}, {1, 0.555f, 0.324f, 0.729f, 0.563f}};

// An empty handle plays nothing; window_ and buttons_ stay empty when the constructor gets no
// player.
void Play(const TideWalkLayerHandle& layer, const char* motion, bool restart) {
    if (layer) const_cast<TideWalkLayerHandle&>(layer).PlayAnimation(layer.GetAnimationId(motion), restart);
}

class PostPopup final : public PopupController {
public:
    PostPopup(TideWalkScenePlayer* player, CommonPopupOwnerMenuTask* owner)
        : PopupController(player, &kLinkTable, true), owner_(owner) {
        text_ = new MessageManager(owner, 1, 512);
        text_->SetDrawLayer(kTextDrawLayer);
        text_->ClearShadow();
        text_->SetSpeed(0);
        text_->SetVisible(false);
        text_->SetFontByName(TextFontArchive(2, 0), 0);
        text_->LoadMessageTable(kTable, 0);
        if (player != nullptr) {
            window_ = player->GetLayer(kPopupWindowLayer);
            lists_.AddList(player, kButtonLayer, 2);
            for (int i = 0; i < 2; ++i) {
                buttons_[i] = lists_.GetLayer(kButtonLayer, i);
                // Both copies come from the same layer, so the image cell, set on the lit and the
                // unlit logo alike, is what gives each button its own picture.
                for (const char* c : {"window03_button_logo_on", "window03_button_logo_off"}) buttons_[i].GetCast(c).SetImageCell(i);
                // Hidden until Place has moved the button to its anchor; otherwise it could show
                // at the layer's own position first.
                buttons_[i].SetVisible(false);
            }
        }
        static constexpr uint32_t kItems[] = {0, 1};
        SetItemIds(kItems, 2);
    }
    ~PostPopup() override {
        window_.ReleaseRef();
        for (auto& b : buttons_) b.ReleaseRef();
    }

    bool KeepsCursor() override { return false; }
    // selected_ must be set before SetButtonStates, which reads it to choose the lit button.
    // Without clearing answered_, a popup opened a second time would ignore input.
    void OnOpen() override {
        selected_ = 0;
        answered_ = false;
        SetCursor(0);
        SetButtonStates(kPhaseIn);
    }
    void OnOpened() override {
        SetButtonStates(kPhaseLoop);
        ShowDescription();
    }
    void OnClose() override {
        SetButtonStates(kPhaseOut);
        text_->Clear();
        text_->SetVisible(false);
    }
    void OnMotionEnd(uint32_t kind) override {
        if (kind == kWaitPress) Close();
        if (kind == kWaitSelect) SetButtonStates(kPhaseLoop);
    }
    // Returning false refuses the move and leaves motions, text and sound untouched. This covers a
    // cursor outside 0 to 1, the button already selected, and a popup that has been answered.
    bool OnCursorMove(int32_t cursor) override {
        if (answered_ || cursor < 0 || cursor > 1 || cursor == selected_) return false;
        selected_ = cursor;
        SetButtonStates(kPhaseSelect);
        ShowDescription();
        PlaySe(kSeCursor);
        return true;
    }
    // Decide and cancel finish differently. Decide stores the result now but leaves closing to
    // OnMotionEnd, once "press" has ended; cancel closes at once. Setting answered_ first keeps a
    // second press from changing the result in between.
    void OnAction(uint32_t action, int32_t cursor) override {
        if (answered_) return;
        if (action == CommonMenuTWTask::kActionDecide && (cursor == 0 || cursor == 1)) {
            answered_ = true;
            selected_ = cursor;
            Play(buttons_[cursor], "press", true);
            WaitForMotion(buttons_[cursor].Get(), kWaitPress);
            SetResult(static_cast<uint32_t>(cursor));
            PlaySe(kSeDecide);
        } else if (action == CommonMenuTWTask::kActionCancel) {
            answered_ = true;
            // As an unsigned value this is 0xFFFFFFFF, which matches neither 0 nor 1 in the
            // posting screen's OnPopupClosed, so that screen stays idle.
            SetResult(static_cast<uint32_t>(-1));
            Close();
            PlaySe(kSeBack);
        }
    }
    void Update() override {
        if (IsOpen() && !IsInMotion() && !answered_) Pointer();
        PopupController::Update();
        if (layoutPending_) Place();
    }

private:
    // The phase indexes the motion tables. With selected_ 1, kPhaseOut plays "out_off" on button 0
    // and "out_on" on button 1. The empty names at index 2 are not reached, because kPhaseSelect
    // takes the other branch.
    void SetButtonStates(int phase) {
        static constexpr const char* kBackground[4] = {"in", "loop", "blank", "out"};
        Play(window_, kBackground[phase], phase != kPhaseLoop);
        for (int i = 0; i < 2; ++i) {
            const bool sel = i == selected_;
            if (phase == kPhaseSelect) {
                if (sel) {
                    Play(buttons_[i], "on", true);
                    // Only the newly selected button is waited for; its end brings the window and
                    // both buttons back to their loops.
                    WaitForMotion(buttons_[i].Get(), kWaitSelect);
                } else {
                    Play(buttons_[i], "off", true);
                }
            } else {
                static constexpr const char* kOn[4] = {"in_on", "loop_on", "", "out_on"};
                static constexpr const char* kOff[4] = {"in_off", "loop_off", "", "out_off"};
                Play(buttons_[i], sel ? kOn[phase] : kOff[phase], phase != kPhaseLoop);
            }
            buttons_[i].GetCast("window03_button_panel").SetImageCell(sel ? 0 : 1);
        }
        // Entry and exit ask for the buttons to be repositioned in each Update until the window's
        // motion is over.
        if (phase == kPhaseIn || phase == kPhaseOut) layoutPending_ = true;
    }
    // Copies the anchors' world positions to the buttons and discards the scale. The anchor
    // numbers run opposite to the button indices: button 0 takes "pos_window03_button_2".
    void Place() {
        static constexpr const char* kAnchors[2] = {"pos_window03_button_2", "pos_window03_button_1"};
        for (int i = 0; i < 2; ++i) {
            float pos[2] = {}, scale[2] = {};
            window_.GetCast(kAnchors[i]).GetWorldPositionAndScale(pos, scale);
            buttons_[i].GetCast("window03_button_shadow").SetPositionAndScale(pos, nullptr);
            buttons_[i].SetVisible(true);
        }
        // Tested after the copy, so the final pose of the window is still applied. A missing or
        // looping window also ends the request.
        const TideWalk::Layer* l = window_.Get();
        if (l == nullptr || l->IsAnimationEnded() || l->IsLooping()) layoutPending_ = false;
    }
    // Hovering a button selects it (the owner's cursor follows); a click over either button decides
    // the selected one. A click elsewhere is left to the owner, which drops it.
    void Pointer() {
        CommonInput& in = owner_->Input();
        const int32_t hit = online::HitPointerArea(in, kAreas);
        if (hit < 0) return;
        // OnCursorMove updates the selection, motions, text and sound; the cursors of the popup
        // and the owner are then set to match, so that a later button press starts from the
        // hovered item.
        if (in.IsMouseInUse() && hit != selected_ && OnCursorMove(hit)) {
            SetCursor(hit);
            owner_->SetCursor(hit);
        }
        // Reached only with a hit, so a click outside both areas is not taken here.
        if (in.TakeMouseClick(true)) OnAction(CommonMenuTWTask::kActionDecide, selected_);
    }
    void ShowDescription() {
        PutMessageInCastBox(text_, ReadCastTextValues(window_.GetCast("sysfont1")), 0, selected_ == 0 ? kMessagePost : kMessageWatch, 0,
                            kTextDrawLayer);
        text_->SetVisible(true);
    }

    CommonPopupOwnerMenuTask* owner_;
    InternetTideWalkExt lists_{1};
    TideWalkLayerHandle window_;
    TideWalkLayerHandle buttons_[2];
    MessageManager* text_ = nullptr;
    int32_t selected_ = 0;
    bool answered_ = false;
    bool layoutPending_ = false;
};

}  // namespace post_popup

// Returns null when the archive cannot be loaded, so callers must allow for a missing popup. The
// scene player is created under the owner, and the popup receives it as a plain pointer.
std::unique_ptr<PopupController> CreatePostPopup(CommonPopupOwnerMenuTask* owner) {
    ResTideWalkProject* project = LoadMenuProjectFile(owner, post_popup::kArchive);
    if (project == nullptr) return nullptr;
    auto* player = new TideWalkScenePlayer(owner, project, post_popup::kScene);
    SetPopupDrawOrder(player);
    return std::make_unique<post_popup::PostPopup>(player, owner);
}

}  // namespace gumo::menu::station
