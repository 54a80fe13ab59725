/*
 * Drives the scene of background row 2 as the footer, controller icons and user name panel in
 * front of the menus. Screens choose a hint layout, which selects a motion of the footer layer,
 * and the device pose is then applied on top of it. Controller bits are collected in masks and
 * reach the scene only through UpdateControllerIcons. Scene access goes through the holder, and a
 * missing holder, player or layer turns most calls into no-ops, so a frame whose scene failed to
 * load can still be used.
 */
#include "menus/frame/menu_frame.h"

#include <string>
#include <string_view>

#include "menus/frame/outgame_task.h"
#include "menus/frame/menu_scene.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/system/user/user_id.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/layer.h"

namespace gumo::menu {
namespace {

// Indexed by hint layout, so the order is part of the interface: screens pass these numbers.
// Layouts 0 and 25 play the same motion.
constexpr const char* kHintMotions[kHintLayoutCount] = {
    "hint_return_decision",                     // 0
    "return_decision",                          // 1
    "reset_return_decision",                    // 2
    "controls_return_decision",                 // 3
    "help_return_decision",                     // 4
    "fav_return_decision",                      // 5
    "decision",                                 // 6
    "chapter_return_decision",                  // 7
    "voice_alldecision_return_decision",        // 8
    "profile_invite",                           // 9
    "skip_autoplay_proceed",                    // 10
    "skip_autoplaycancel_proceed",              // 11
    "alldecision_return_decision",              // 12
    "voice_return_decision",                    // 13
    "voice_decision",                           // 14
    "return_decision_01",                       // 15
    "decision_01",                              // 16
    "return",                                   // 17
    "profile_return_decision",                  // 18
    "roommake_return_decision",                 // 19
    "callfriend_profile_return_decision",       // 20
    "kick_return_decision",                     // 21
    "kick_callfriend_profile_return_decision",  // 22
    "clubmake_clubsearch_return_decision",      // 23
    "submission_profile_return_decision",       // 24
    "hint_return_decision",                     // 25
    "nothing",                                  // 26
    nullptr,                                    // 27: the footer is hidden
    "random_voice_alldecision_return_decision", // 28
    "random_alldecision_return_decision",       // 29
    "random_voice_return_decision",             // 30
    "random_voice_decision",                    // 31
    "random_return_decision_01",                // 32
    "random_decision_01",                       // 33
    "random_tournament_select",                 // 34
    "tournament_result",                        // 35
    "tournament_end",                           // 36
};

constexpr const char* kControllerLayers[4] = {"controller_1p", "controller_2p", "controller_3p", "controller_4p"};
constexpr const char* kUserPanelLayer = "controller_1p";
constexpr const char* kNameCast = "txt_1p_name";
constexpr uint8_t kNameDrawLayer = 81;

// A signed-in user stands behind the menus.
bool HasSignedInUser() {
    // Needs the manager, its backend and a stored record for the primary user; without one of them
    // the name panel gets no text.
    UserIdManager* users = UserIdManager::GetInstance();
    if (users == nullptr || users->Backend() == nullptr) return false;
    UserRecord record;
    return users->GetUserRecord(users->Backend()->GetPrimaryUserId(), &record);
}

}  // namespace

const char* HintLayoutMotion(uint32_t layout) { return layout < kHintLayoutCount ? kHintMotions[layout] : nullptr; }

const char* ControllerLayerName(int player) {
    return player >= 1 && player <= 4 ? kControllerLayers[player - 1] : nullptr;
}

MenuFrame::MenuFrame(TaskBase* owner, bool controllerPanelHidden)
    : holder_(CreateFrameHolder(owner)), nameText_(std::make_unique<SystemTextControl>()) {
    // hintLayout_ starts at kHintLayoutNone (37), so layout 0 counts as a change and its motion is
    // really played.
    SetHintLayout(0);
    controllerPanelHidden_ = !controllerPanelHidden;  // so the call below applies the setting
    SetControllerPanelHidden(controllerPanelHidden);
    for (const char* name : kControllerLayers) {
        TideWalk::Layer* layer = FindLayer(GetScenePlayer(), name);
        if (layer == nullptr) continue;
        layer->SetAnimationByName(kMotionOff);
        // Jumps to the end of "off", so the icons start in their off state instead of visibly
        // playing the change.
        layer->SetFrame(layer->GetEndFrame());
    }
}

// Defined here because the header only forward-declares SystemTextControl, and deleting it needs
// the full type. The text goes before holder_, whose scene it is attached to.
MenuFrame::~MenuFrame() {
    nameOwner_.Reset();
    nameText_.reset();
}

void MenuFrame::SetVisible(bool visible) {
    if (holder_) holder_->SetVisible(visible);
}

void MenuFrame::SetHintLayout(uint32_t layout) {
    // Hiding returns before the device pose is applied. Asking for 27 again does nothing more.
    if (layout == kHintLayoutHidden) {
        if (hintLayout_ != layout && holder_) holder_->SetLayerVisible(kFrameFooterLayer, false);
        hintLayout_ = layout;
        return;
    }
    // A repeated layout does not restart its motion, and a number of 37 or more keeps the current
    // layout. Both still reach the pose update below. Leaving layout 27 passes through here, which
    // is why the layer is made visible each time.
    if (layout != hintLayout_ && layout < kHintLayoutCount) {
        hintLayout_ = layout;
        if (holder_) holder_->SetLayerVisible(kFrameFooterLayer, true);
        if (TideWalk::Layer* footer = FindLayer(GetScenePlayer(), kFrameFooterLayer))
            footer->SetAnimationByName(kHintMotions[layout]);
    }
    // The new motion may have changed the glyph casts, so the last known device is applied again.
    UpdateDeviceHintType(keyboard_);
}

void MenuFrame::UpdateDeviceHintType(bool keyboard) {
    // Remembered so that SetHintLayout can reapply the pose without knowing the device.
    keyboard_ = keyboard;
    if (TideWalkScenePlayer* player = GetScenePlayer())
        player->SampleAnimationStartOfLayer(kFrameFooterLayer, keyboard ? kPoseKeyboard : kPoseGamepad);
}

bool MenuFrame::IsPointOnHint(const char* word, float x, float y) const {
    // A hidden footer, or one that has not been given a layout yet, has no hint to hit.
    if (word == nullptr || hintLayout_ >= kHintLayoutCount || hintLayout_ == kHintLayoutHidden) return false;
    TideWalkScenePlayer* player = GetScenePlayer();
    const TideWalkLayerHandle footer = player != nullptr ? player->GetLayer(kFrameFooterLayer) : TideWalkLayerHandle();
    if (!footer || !footer.IsVisible()) return false;
    const float point[2] = {x, y};
    // The word completes three cast names: "random" gives "key_text_random", "pad_random" and
    // "label_random". Casts that the scene lacks or does not display at the moment are passed
    // over, so a hit needs something drawn under the pointer.
    for (const char* part : {"key_text_", "pad_", "label_"}) {
        const TideWalkCastHandle cast = footer.GetCast((std::string(part) + word).c_str());
        if (cast && cast.Get()->GetGlobalDisplayFlag() && cast.HitTest(point, false)) return true;
    }
    return false;
}

void MenuFrame::SetControllerBit(int player) {
    if (player < 1 || player > 4) return;
    // Player 1 is bit 1 (value 2) and player 4 is bit 4 (value 16); bit 0 stays unused.
    const uint8_t bit = static_cast<uint8_t>(1u << player);
    if (maskPending_) pendingMask_ |= bit;
    else shownMask_ |= bit;
}

void MenuFrame::UpdateControllerIcons(bool force) {
    // While a mask is pending, an unchanged one ends the call unless force is set. Without a
    // pending mask the layers are always checked against the shown mask, whatever force says.
    if (maskPending_) {
        if (pendingMask_ != shownMask_) shownMask_ = pendingMask_;
        else if (!force) return;
    }
    for (int p = 1; p <= 4; ++p) {
        TideWalk::Layer* layer = FindLayer(GetScenePlayer(), kControllerLayers[p - 1]);
        if (layer == nullptr) continue;
        // With players 1 and 3 in the mask (2 + 8 = 10), layers 1 and 3 get "on", layers 2 and 4
        // "off".
        const char* motion = (shownMask_ & (1u << p)) != 0 ? kMotionOn : kMotionOff;
        const char* current = layer->GetCurrentAnimationName();
        // Setting the motion that is already current would start it over, so only a different name
        // is applied. The view compares the text, not the pointers.
        if (current == nullptr || std::string_view(current) != motion) layer->SetAnimationByName(motion);
    }
}

// Clears only the masks; the layers keep their motions until the next UpdateControllerIcons.
void MenuFrame::ResetControllerMasks() {
    maskPending_ = false;
    pendingMask_ = shownMask_ = 0;
}

void MenuFrame::SetControllerPanelHidden(bool hidden) {
    // An unchanged value leaves the layers alone, including visibility set directly through the
    // two calls below.
    if (hidden == controllerPanelHidden_) return;
    SetControllerLayersVisible(!hidden);
    SetUserPanelVisible(!hidden);
    controllerPanelHidden_ = hidden;
}

void MenuFrame::SetControllerLayersVisible(bool visible) {
    if (!holder_) return;
    for (const char* name : kControllerLayers) holder_->SetLayerVisible(name, visible);
}

void MenuFrame::SetUserPanelVisible(bool visible) {
    SetCastVisible(kUserPanelLayer, "blue_panel_name", visible);
    SetCastVisible(kUserPanelLayer, "activeuser", visible);
    // The name is a separate text object, not a cast, so it has to be switched along with its
    // panel.
    nameText_->SetVisible(visible);
}

void MenuFrame::UpdateUserNamePanel(TaskBase* owner) {
    SetUserPanelVisible(true);
    // nameOwner_ doubles as the mark that the name is set. Until a user is signed in, each call
    // tries again.
    if (nameOwner_ || owner == nullptr || !HasSignedInUser()) return;
    TideWalkScenePlayer* player = GetScenePlayer();
    if (player == nullptr) return;
    const TideWalkLayerHandle panel = player->GetLayer(kUserPanelLayer);
    float size[2] = {0, 0};
    // The height of the name cast's image is passed on to SetText below.
    panel.GetCast(kNameCast).GetImageSize(size);
    nameText_->Attach(panel, kNameCast, 0);
    const std::u16string name = Gumo::GetActiveUserName2();
    nameText_->SetText(owner, name.c_str(), 0, size[1], 0, false);
    nameText_->SetDrawLayer(kNameDrawLayer);
    // Assigned last, so a call that returned early is not taken for a finished one.
    nameOwner_.Assign(owner);
}

bool MenuFrame::UpdateNameText() {
    nameText_->Update();
    return false;
}

void MenuFrame::HideChangeButton() { SetCastVisible(kUserPanelLayer, "change_btn", false); }

void MenuFrame::SetWhiteBoxVisible(bool visible) {
    if (holder_) holder_->SetLayerVisible(kFrameWhiteBoxLayer, visible);
}

void MenuFrame::SetGameSetBoxVisible(bool visible) {
    if (holder_) holder_->SetLayerVisible(kFrameGameSetBoxLayer, visible);
    // The box needs both its layer and this cast visible, so the two are switched together.
    SetCastVisible(kFrameGameSetBoxLayer, "pos_white_box_gameset", visible);
}

void MenuFrame::SetButtonSet(int32_t set) {
    buttonSet_ = set;
    // The delegate is a plain pointer to a screen. A screen that goes away passes -1 so that the
    // shared frame does not keep pointing at it.
    if (set == -1) delegate_ = nullptr;
}

void MenuFrame::SetCastVisible(const char* layer, const char* cast, bool visible) {
    TideWalk::Layer* l = FindLayer(GetScenePlayer(), layer);
    if (l == nullptr) return;
    // The scene stores the opposite flag, hidden, hence the negation.
    if (TideWalk::CastRef c = l->FindCast(cast)) c->SetHidden(!visible);
}

}  // namespace gumo::menu
