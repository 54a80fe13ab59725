/*
 * Runs a popup over a grid of greeting icons, from its opening to the moment its result is
 * reported. OnOpen loads the saved order and rebuilds the key links from it; the pointer moves the
 * cursor through OnCursorMove, which keeps the cursor and the lit icon together. A decision
 * updates the save at once, but the result and the close wait until the icon's press motion
 * reaches OnMotionEnd. A close request from outside is only a flag, acted on by OnOpened or by a
 * later Update.
 */
#include "menus/online/greeting_picker.h"

#include <cstdio>
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/outgame_task.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace greeting_picker {

constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
enum Wait : uint32_t { kWaitPress = PopupController::kMotionOwn + 1 };

// Icon rectangles (screen fractions: left, top, right, bottom), icons 0..14.
constexpr float kIconAreas[kGreetingCount][4] = {
    {0.189f, 0.211f, 0.32f, 0.387f},  {0.331f, 0.195f, 0.462f, 0.37f},  {0.469f, 0.177f, 0.602f, 0.35f},
    {0.612f, 0.16f, 0.741f, 0.331f},  {0.754f, 0.145f, 0.882f, 0.314f}, {0.158f, 0.409f, 0.291f, 0.582f},
    {0.299f, 0.389f, 0.43f, 0.562f},  {0.438f, 0.369f, 0.572f, 0.546f}, {0.581f, 0.357f, 0.711f, 0.528f},
    {0.718f, 0.338f, 0.85f, 0.51f},   {0.129f, 0.604f, 0.26f, 0.771f},  {0.27f, 0.587f, 0.401f, 0.758f},
    {0.41f, 0.569f, 0.542f, 0.743f},  {0.549f, 0.554f, 0.683f, 0.727f}, {0.691f, 0.532f, 0.82f, 0.707f}};

// The footer's back and decide hints under the picker.
constexpr float kBackArea[4] = {0.733f, 0.892f, 0.769f, 0.935f};
constexpr float kDecideArea[4] = {0.827f, 0.892f, 0.863f, 0.935f};

void Play(TideWalkLayerHandle layer, const char* motion) {
    if (layer) layer.PlayAnimation(layer.GetAnimationId(motion), true);
}

}  // namespace greeting_picker

// A project that did not load gives a null player, yet the popup object is still made, so the
// constructor guards its own layer lookups.
std::unique_ptr<GreetingPicker> GreetingPicker::Create(OutgameTask* owner, bool internet) {
    ResTideWalkProject* project =
        LoadMenuProjectFile(owner, internet ? "internet/standby_greeting.narc" : "menu/multi_standby_greeting.narc");
    auto* player = project != nullptr ? new TideWalkScenePlayer(owner, project, "standby_greeting") : nullptr;
    SetPopupDrawOrder(player);
    return std::make_unique<GreetingPicker>(player, owner);
}

GreetingPicker::GreetingPicker(TideWalkScenePlayer* player, OutgameTask* owner)
    : PopupController(player, &table_, true), owner_(owner) {
    icons_.AddList(player, "greeting_icon", static_cast<int32_t>(kGreetingCount));
    if (player != nullptr) {
        list_ = player->GetLayer("greeting_list_pos");
        player->GetLayer("time").SetVisible(false);
    }
    // table_ refers to links_, so OnOpen can change the key links in place. Until then no icon has
    // a neighbour (-1).
    for (uint32_t i = 0; i < kGreetingCount; ++i) links_[i] = {"greeting_icon", -1, -1, -1, -1, 1, 1, 1, 1, 0};
}

GreetingPicker::~GreetingPicker() { list_.ReleaseRef(); }

void GreetingPicker::OnOpen() {
    const uint8_t* save = Gumo::GetNetworkSaveRecord();
    // Without a save record order_ keeps what it held before, all zeros at the first opening.
    if (save != nullptr) std::memcpy(order_, save + kGreetingOrderOffset, kGreetingCount);
    const auto links = BuildGreetingLinks(CountReachableGreetings(order_));
    for (uint32_t i = 0; i < kGreetingCount; ++i)
        links_[i] = {"greeting_icon", links[i].up, links[i].down, links[i].left, links[i].right, 1, 1, 1, 1, 0};
    chosen_ = -1;
    result_ = kOpen;
    // A request made before this point is dropped; one made during the opening motion is kept for
    // OnOpened.
    closeRequested_ = false;
    // The cursor of the last visit is kept if it lies in 0..14. It must be settled before
    // RefreshIcons, which lights the icon under it, and lastCursor_ is matched to it so that
    // OnCursorMove sounds only for a real change.
    if (GetCursor() < 0 || GetCursor() >= static_cast<int32_t>(kGreetingCount)) SetCursor(0);
    lastCursor_ = GetCursor();
    greeting_picker::Play(list_, "in");
    RefreshIcons();
    PlaceIcons();
}

void GreetingPicker::OnOpened() {
    if (closeRequested_) {
        result_ = kCancelled;
        SetResult(kCancelled);
        Close();
    }
}

int32_t GreetingPicker::HitIcon(float x, float y) const {
    // Pixels become fractions of a 1920 by 1080 target: (480, 320) gives (0.25, 0.296), which lies
    // in the first rectangle, so icon 0 is returned.
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    for (uint32_t i = 0; i < kGreetingCount; ++i) {
        const float* a = greeting_picker::kIconAreas[i];
        if (fx >= a[0] && fx < a[2] && fy >= a[1] && fy < a[3]) return static_cast<int32_t>(i);
    }
    return -1;
}

uint32_t GreetingPicker::HitTestPointer(int x, int y) {
    if (!IsOpen() || IsInMotion()) return kHitNone;
    const int32_t icon = HitIcon(static_cast<float>(x), static_cast<float>(y));
    if (icon >= 0) {
        // The owner's cursor follows only after OnCursorMove has accepted the icon, so the popup's
        // cursor and the owner's stay equal.
        if (owner_->Input().IsMouseInUse() && icon != GetCursor() && OnCursorMove(icon)) owner_->SetCursor(icon);
        return kHitItem + static_cast<uint32_t>(icon);
    }
    const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
    auto in = [fx, fy](const float* a) { return fx > a[0] && fx < a[2] && fy > a[1] && fy < a[3]; };
    if (in(greeting_picker::kBackArea)) return kHitCancel;
    if (in(greeting_picker::kDecideArea)) return kHitDecide;
    return kHitNone;
}

bool GreetingPicker::OnCursorMove(int32_t cursor) {
    if (cursor < 0 || cursor >= static_cast<int32_t>(kGreetingCount)) return false;
    if (cursor != lastCursor_) PlaySe(greeting_picker::kSeCursor);
    lastCursor_ = cursor;
    SetCursor(cursor);
    RefreshIcons();
    return true;
}

void GreetingPicker::OnAction(uint32_t action, int32_t cursor) {
    if (!IsOpen() || IsInMotion()) return;
    if (action == CommonMenuTWTask::kActionDecide) {
        // The cursor is cast to unsigned and used as an icon number below, so -1 has to stop here.
        if (cursor < 0 || cursor >= static_cast<int32_t>(kGreetingCount)) return;
        PlaySe(greeting_picker::kSeDecide);
        chosen_ = cursor;  // set 0, page 1: the id is the icon's number
        // The new order is saved before the press motion ends. chosen_ is already set while
        // result_ is still kOpen, so a caller must wait for kChosen before it uses the id.
        MoveGreetingToFront(order_, static_cast<uint32_t>(cursor));
        if (uint8_t* save = Gumo::GetNetworkSaveRecord()) {
            std::memcpy(save + kGreetingOrderOffset, order_, kGreetingCount);
            save::WriteSaveBlock(save::kBlockNetwork, save, Gumo::kNetworkSaveSize, true);
        }
        TideWalkLayerHandle icon = icons_.GetLayer("greeting_icon", cursor);
        greeting_picker::Play(icon, "press");
        WaitForMotion(icon.Get(), greeting_picker::kWaitPress);
    } else if (action == CommonMenuTWTask::kActionCancel) {
        PlaySe(greeting_picker::kSeBack);
        result_ = kCancelled;
        SetResult(kCancelled);
        greeting_picker::Play(list_, "out");
        Close();
    }
}

void GreetingPicker::OnMotionEnd(uint32_t kind) {
    if (kind != greeting_picker::kWaitPress) return;
    result_ = kChosen;
    SetResult(kChosen);
    greeting_picker::Play(list_, "out");
    log::Info("online: greeting %d chosen", chosen_);
    Close();
}

void GreetingPicker::Update() {
    PopupController::Update();
    // The anchors belong to the list layer and can move with its motions, so the icons are put
    // back on them every frame.
    if (IsOpen()) PlaceIcons();
    // Testing result_ keeps a late request from turning a finished choice into kCancelled.
    if (IsOpen() && !IsInMotion() && closeRequested_ && result_ == kOpen) {
        result_ = kCancelled;
        SetResult(kCancelled);
        Close();
    }
}

void GreetingPicker::RefreshIcons() {
    for (uint32_t i = 0; i < kGreetingCount; ++i) {
        TideWalkLayerHandle icon = icons_.GetLayer("greeting_icon", static_cast<int32_t>(i));
        for (const char* c : {"icon", "icon1"}) icon.GetCast(c).SetImageCell(static_cast<int32_t>(i));
        greeting_picker::Play(icon, static_cast<int32_t>(i) == GetCursor() ? "on" : "off");
    }
}

void GreetingPicker::PlaceIcons() {
    for (uint32_t i = 0; i < kGreetingCount; ++i) {
        char anchor[20];
        // Index 7 gives "pos_greeting07". With indexes up to 14 the name needs 15 bytes including
        // its terminator, so it fits.
        std::snprintf(anchor, sizeof anchor, "pos_greeting%02u", i);
        float pos[2] = {}, scale[2] = {};
        list_.GetCast(anchor).GetWorldPositionAndScale(pos, scale);
        icons_.GetLayer("greeting_icon", static_cast<int32_t>(i)).GetCast("null_greeting_icon").SetPositionAndScale(pos, nullptr);
    }
}

}  // namespace gumo::menu::online
