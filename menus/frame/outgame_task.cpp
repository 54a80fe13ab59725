/*
 * Runs a menu screen as a state machine: fade in, an input loop, fade out, then a request for the
 * next scene. Each input step reads the pointer first, then the buttons, then the directions along
 * a table of cursor links, and leaves its result in flags and the cursor or hands it to virtual
 * hooks. Pointer memory and the network queries are shared by the screens, while the cursor and
 * the locks belong to the task. The rest starts layer motions and tests points against casts;
 * CollectSceneLayers has to fill the layer table before FindLayerAtPoint can find anything.
 */
#include "menus/frame/outgame_task.h"

#include <algorithm>
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

MenuNetworkQueries g_network;

// Shared by every menu screen: only one is in its input loop at a time.
struct PointerState {
    bool seen = false;  // a position has been read since the start
    int32_t lastX = -1;
    int32_t lastY = -1;
    // Hit code found at the last hovering move or click; it stays between frames, so a still
    // pointer is not tested again.
    uint32_t hover = 0;
    // Frames left in which the pointer is ignored after a click over an area.
    int32_t rest = 0;
} g_pointer;

// An unset query counts as "no"; calling an empty std::function would throw.
bool Ask(const std::function<bool()>& f) { return f && f(); }

// The button a click over a hover code presses in the next frame.
uint32_t ButtonOfHitCode(uint32_t code) {
    // Mirrors the codes in RunInputLoop, where cancel, extra and the rest act as B, Y and decide,
    // so a mouse click and a pointer press on the same area agree.
    switch (code) {
        case kHitCancel: return kButtonB;
        case kHitExtra: return kButtonY;
        default: return kButtonA;
    }
}

}  // namespace

void SetMenuNetworkQueries(MenuNetworkQueries queries) { g_network = std::move(queries); }
const MenuNetworkQueries& GetMenuNetworkQueries() { return g_network; }
bool IsMenuInvitePending() { return Ask(g_network.isInvitePending); }
// Also ends a running rest. The next position read counts as the first one and starts no hover.
void ResetMenuPointerState() { g_pointer = PointerState{}; }

OutgameTask::OutgameTask(TaskBase* parent)
    : TaskBase(1, parent), nextScene(SceneSwitcher::GetPreviousScene()) {
    SetDefaultDrawLayerDepths(0.0f);
}

OutgameTask::~OutgameTask() {
    delete player_;
    delete project_;
    // Update releases the token too, but a task can be destroyed before its first update.
    ReleaseNowloading(&nowloadingToken);
}

// An override may move the cursor to the item it finds; RunInputLoop notices that by comparing the
// cursor before and after the pointer step.
uint32_t OutgameTask::HitTestPointer(int, int) { return kHitNone; }
void OutgameTask::OnDecide(int32_t) {}
bool OutgameTask::IsDecidePressed() { return input_->IsTriggered(0, decideMask); }
void OutgameTask::OnStateChanged(uint32_t, uint32_t) {}

// Outside internet mode an active network is enough. In internet mode one of the two lowest
// session flags must be set as well: flags of 2 give true, flags of 4 give false, and so do
// missing flags.
bool OutgameTask::IsNetworkActive() {
    if (!Ask(g_network.isActive)) return false;
    if (!Ask(g_network.isInternetMode)) return true;
    const uint32_t* flags = Gumo::GetOnlineSessionFlags();
    return flags != nullptr && (*flags & 3u) != 0;
}

void OutgameTask::SetState(uint32_t state) {
    const uint32_t from = state_;
    // Stored before the hook runs, so a hook that calls SetState again has the last word. Setting
    // the current state again also calls the hook.
    state_ = state;
    OnStateChanged(from, state);
}

// Places the cursor without reporting a move: both values become the same and the moved flag is
// cleared.
void OutgameTask::InitCursor(int32_t index) {
    cursor_ = previousCursor_ = index;
    cursorMoved = false;
}

// Does not check the index and does not touch the move countdown; a caller that wants the
// countdown armed calls OnCursorChanged afterwards.
void OutgameTask::MoveCursor(int32_t cursor, int32_t previous) {
    cursor_ = cursor;
    previousCursor_ = previous;
    cursorMoved = true;
}

void OutgameTask::Update() {
    if (IsNowloadingActive()) {
        static constexpr float kOrigin[2] = {0, 0};
        if (Graphic* g = GetGraphic(); g != nullptr && g->GetDisplay(0) != nullptr) g->GetDisplay(0)->SetScreenOrigin(kOrigin);
        ReleaseNowloading(&nowloadingToken);
    }
    // A pending invite holds every state, fades included, but the loading screen above has already
    // been released by then.
    if (IsMenuInvitePending()) return;
    switch (state_) {
        case kStateLeave:
            if (IsFinished()) Leave();
            break;
        case kStateFadeIn:
            if (BrightnessFadeToNormal(0, kFadeFrames)) SetState(kStateStart);
            break;
        case kStateFadeInToInput:
            if (BrightnessFadeToNormal(0, kFadeFrames)) SetState(kStateInputLoop);
            break;
        case kStateStart:
            // A screen with an input loop has to set its own state here; left alone, the start
            // leads straight to leaving.
            SetState(kStateLeaving);
            break;
        case kStateInputLoop:
            RunInputLoop();
            break;
        case kStateLeaving:
            SetState(kStateFadeOutBlack);
            if (stopMusicOnLeave) StopAllBgm(true);
            break;
        case kStateFadeOutBlack:
            if (BrightnessFadeToBlack(0, kFadeFrames)) SetState(kStateLeave);
            break;
        case kStateFadeOutWhite:
            if (BrightnessFadeToWhite(0, kFadeFrames)) SetState(kStateLeave);
            break;
        default:
            break;
    }
}

void OutgameTask::Leave() {
    if (nextScene == kSceneBack) {
        SceneSwitcher::Back();
        return;
    }
    // The return scene goes onto the history before the request; kSceneBack means that there is
    // none to push.
    if (returnScene != kSceneBack) SceneSwitcher::PushHistory(returnScene);
    SceneSwitcher::Request(nextScene);
}

void OutgameTask::RunInputLoop() {
    // Taken before the pointer step, whose hit test may change the cursor.
    const int32_t from = cursor_;
    uint32_t code = kHitNone;
    const bool clicked = PointerStep(&code);
    // Counts on while the input is locked, because the lock is only tested after it.
    if (moveCountdown_ > 0) --moveCountdown_;
    if (inputLock_) return;

    bool decide = false, cancel = false;
    if (clicked) {
        switch (code) {
            case kHitNone: break;
            case kHitDecide: decide = true; break;
            case kHitCancel: cancel = true; break;
            case kHitExtra: pressedY = true; break;
            // Other codes, such as those of single items, count as decide.
            default: decide = true; break;
        }
    } else if (cursor_ != from) {
        // The hover hit test put the cursor on an item.
        previousCursor_ = from;
        cursorMoved = true;
        OnCursorChanged(from);
        // A hover move uses up the step: a button pressed in the same frame is not read here.
        return;
    } else if (IsDecidePressed()) {
        decide = true;
    } else if (input_->IsTriggered(0, kButtonB)) {
        cancel = true;
    } else if (input_->IsTriggered(0, kButtonX)) {
        pressedX = true;
    } else if (input_->IsTriggered(0, kButtonY)) {
        pressedY = true;
    } else {
        MoveOverLinks(from);
        return;
    }
    if (decide) {
        decided = true;
        // The state changes before OnDecide, so OnDecide can choose another state and that one
        // stands. Cancel, X and Y only set flags and stay in the current state.
        SetState(kStateDecided);
        OnDecide(cursor_);
        StopMoveCountdown();
    } else if (cancel) {
        cancelled = true;
        StopMoveCountdown();
    }
}

// Both axes start from the same row, and the horizontal one is tested last, so it wins when both
// have a target: with up leading to 2 and right to 5, pressing both moves to 5.
void OutgameTask::MoveOverLinks(int32_t from) {
    if (links_ == nullptr || links_->rows == nullptr || from < 0 || from >= links_->count) return;
    const MenuCursorLink& row = links_->rows[from];
    int32_t to = from;
    // One axis: the first of its two directions that is pressed or repeating is tested.
    auto axis = [&](uint32_t maskA, int16_t nextA, uint8_t repeatA, uint32_t maskB, int16_t nextB, uint8_t repeatB,
                    bool* repeatOnly) {
        uint32_t mask = 0;
        int16_t next = -1;
        uint8_t repeat = 0;
        // The first direction wins even when it has no link: with up and down both held, a missing
        // up link means no vertical move.
        if (input_->IsTriggered(0, maskA) || input_->IsRepeated(0, maskA)) {
            mask = maskA, next = nextA, repeat = repeatA;
        } else if (input_->IsTriggered(0, maskB) || input_->IsRepeated(0, maskB)) {
            mask = maskB, next = nextB, repeat = repeatB;
        } else {
            return;
        }
        const bool triggered = input_->IsTriggered(0, mask);
        if (repeatOnly != nullptr) *repeatOnly = !triggered;
        // A fresh press follows any link, a repeat only one marked with 1. With a repeat of 0,
        // holding the direction moves once and then stops at that link.
        if (next >= 0 && (triggered || repeat == 1)) to = next;
    };
    bool repeatOnly = false;
    axis(kButtonUp, row.up, row.upRepeat, kButtonDown, row.down, row.downRepeat, nullptr);
    axis(kButtonLeft, row.left, row.leftRepeat, kButtonRight, row.right, row.rightRepeat, &repeatOnly);
    if (to == from) return;
    MoveCursor(to, from);
    horizontalRepeatMove = repeatOnly;
    OnCursorChanged(from);
}

// A negative countdown means no move yet: the first move stores the cursor it came from and starts
// the count. Later moves restart it while it runs. At 0 it has run out or been stopped, and moves
// no longer start it.
void OutgameTask::OnCursorChanged(int32_t from) {
    if (moveCountdown_ < 0) {
        firstMoveCursor_ = from;
        moveCountdown_ = kMoveCountdownFrames;
    } else if (moveCountdown_ > 0) {
        moveCountdown_ = kMoveCountdownFrames;
    }
}

void OutgameTask::StopMoveCountdown() {
    // A negative value is left alone, so a countdown that has not begun can still be started by
    // the first move.
    if (moveCountdown_ > 0) moveCountdown_ = 0;
}

// Returns true when a press is released over the area where it began, with that area in code.
// Mouse clicks take another way: they become a kept button and leave the result unchanged. The
// early returns do not write code, so the caller has to preset it.
bool OutgameTask::PointerStep(uint32_t* code) {
    if (g_pointer.rest > 0) {
        --g_pointer.rest;
        // A click while the pointer rests is dropped, not passed on as decide.
        if (!inputLock_ && state_ == kStateInputLoop) input_->TakeMouseClick(true);
        return false;
    }
    // The position is not recorded while locked, so a move made during a lock is seen as a move
    // once the lock ends.
    if (inputLock_ || pointerLock_ || state_ != kStateInputLoop) return false;
    const int x = input_->GetPointerX(), y = input_->GetPointerY();
    if (!g_pointer.seen || x != g_pointer.lastX || y != g_pointer.lastY) {
        // Only a move of the player's hovers: not the first reading (a screen that opens under
        // the pointer), nor the cursor the platform placed while the keyboard is in use.
        const bool hover = g_pointer.seen && input_->IsMouseInUse();
        g_pointer.seen = true;
        g_pointer.lastX = x;
        g_pointer.lastY = y;
        if (hover) g_pointer.hover = HitTestPointer(x, y);
    }
    bool clicked = false;
    if (input_->IsTriggered(0, kButtonPointer)) pointerPressed_ = pointerCurrent_ = HitTestPointer(x, y);
    if (input_->IsHeld(0, kButtonPointer)) {
        pointerCurrent_ = HitTestPointer(x, y);
        // Sliding off cancels the press for good: pressed on 3 and dragged to 5, it becomes none,
        // and returning to 3 before the release gives no click.
        if (pointerCurrent_ != pointerPressed_) pointerPressed_ = kHitNone;
        *code = pointerCurrent_;
    } else {
        clicked = pointerPressed_ != kHitNone && pointerPressed_ == pointerCurrent_;
        *code = pointerCurrent_;
        pointerPressed_ = pointerCurrent_ = kHitNone;
    }
    // The order matters: once TakeClickOverArea has taken a click, the input layer is not asked
    // for another one here.
    const bool mouseClick = !clickTaken_ && input_->TakeMouseClick(true);
    // A click is the player's own act: it counts over whatever lies under a resting pointer too.
    if (mouseClick) g_pointer.hover = HitTestPointer(x, y);
    if (g_pointer.hover >= 1 && mouseClick) {
        input_->KeepPointerDevice(ButtonOfHitCode(g_pointer.hover));
        g_pointer.hover = kHitNone;
        g_pointer.rest = kPointerRestFrames;
    }
    return clicked;
}

// True only when a click hit an area. False covers both no click and a dropped one, so the caller
// cannot tell them apart.
bool OutgameTask::TakeClickOverArea() {
    if (clickTaken_ || !input_->TakeMouseClick(true)) return false;
    clickTaken_ = true;
    // Taken in every case: a click that no area answers has no effect (the input layer reports it
    // as decide, which would otherwise act on whatever the cursor is on).
    if (g_pointer.rest > 0 || inputLock_ || pointerLock_ || state_ != kStateInputLoop) return false;
    const uint32_t hit = HitTestPointer(input_->GetPointerX(), input_->GetPointerY());
    if (hit == kHitNone) return false;
    input_->KeepPointerDevice(ButtonOfHitCode(hit));
    // The press this click ends is answered by the kept button, not again on its release.
    pointerPressed_ = pointerCurrent_ = kHitNone;
    g_pointer.hover = kHitNone;
    g_pointer.rest = kPointerRestFrames;
    return true;
}

void OutgameTask::PlayLayerMotion(const char* layer, const char* motion, bool restart, bool lock) {
    if (player_ == nullptr) return;
    // Both locks are set before the layer is looked up, so they change even when the layer or
    // motion is missing. Passing false also lifts a lock set by an earlier call.
    pointerLock_ = lock;
    inputLock_ = lock;
    TideWalk::Layer* l = FindLayer(player_, layer);
    if (l == nullptr || motion == nullptr) return;
    const char* current = l->GetCurrentAnimationName();
    // Without restart, a motion that is already current keeps its frame instead of beginning
    // again.
    if (!restart && current != nullptr && std::strcmp(current, motion) == 0) return;
    l->SetAnimationByName(motion);
}

float OutgameTask::GetLayerFrame(const char* layer) const {
    TideWalk::Layer* l = FindLayer(player_, layer);
    return l != nullptr ? l->GetFrame() : 0.0f;
}

bool OutgameTask::IsLayerMotion(const char* layer, const char* motion) const {
    TideWalk::Layer* l = FindLayer(player_, layer);
    const char* current = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
    return current != nullptr && motion != nullptr && std::strcmp(current, motion) == 0;
}

bool OutgameTask::IsLayerMotionEnded(const char* layer) const {
    TideWalk::Layer* l = FindLayer(player_, layer);
    // A missing layer counts as ended, so code waiting for it does not wait forever.
    return l == nullptr || l->IsAnimationEnded();
}

void OutgameTask::CollectSceneLayers(bool useGiven, const char* sceneName, ResTideWalkProject* project) {
    // Cleared first, so each early return below leaves an empty table rather than the layers of an
    // earlier scene.
    layerTable_.clear();
    ResTideWalkProject* from = useGiven || project_ == nullptr ? project : project_;
    if (from == nullptr || !from->HasProject()) return;
    const TideWalk::ProjectRef& p = from->GetProject();
    TideWalk::SceneRef scene = sceneName != nullptr ? p->FindScene(sceneName)
                                                    : (p->Scenes().empty() ? nullptr : p->Scenes().front());
    if (!scene) return;
    // Plain pointers that keep nothing alive: the table must be collected again before use once
    // the project's layers are gone.
    for (const TideWalk::LayerRef& l : scene->Layers()) layerTable_.push_back(l.get());
}

int32_t OutgameTask::FindLayerAtPoint(int x, int y, TideWalkScenePlayer* player, uint32_t n,
                                      const MenuCursorLink* entries, int32_t count) const {
    if (entries == nullptr) return -1;
    const float point[2] = {static_cast<float>(x), static_cast<float>(y)};
    // Caps n at the table's size: 100 asked for with 12 collected tests 12.
    const size_t layers = std::min<size_t>(n, layerTable_.size());
    // Goes from the last entry to the first, so where areas overlap the higher index wins: with
    // entries 0 and 2 both under the point, the answer is 2.
    for (int32_t i = count - 1; i >= 0; --i) {
        for (size_t k = 0; k < layers; ++k) {
            const TideWalk::Layer* layer = layerTable_[k];
            if (entries[i].layer == nullptr || layer->GetName() != entries[i].layer) continue;
            if (IsPointOnCastTree(player, layer, point)) return i;
        }
    }
    return -1;
}

namespace {

// Depth first over a cast and its next siblings.
template <class F>
bool AnyCast(const TideWalk::CastRef& first, const F& hits) {
    // Stops at the first hit. An empty reference ends the walk, so a cast without children or a
    // layer without casts gives false.
    for (TideWalk::CastRef c = first; c; c = c->GetNextSibling())
        if (hits(*c) || AnyCast(c->GetFirstChild(), hits)) return true;
    return false;
}

// The first root cast of a layer.
TideWalk::CastRef FirstRoot(const TideWalk::Layer* layer) {
    auto it = layer->RootCastsBegin();
    return it != layer->RootCastsEnd() ? *it : nullptr;
}

}  // namespace

bool OutgameTask::IsPointOnLayer(const TideWalk::Layer* layer, const float* point) const {
    if (layer == nullptr) return false;
    TideWalkScenePlayer* in = secondPlayer_ != nullptr ? secondPlayer_ : player_;
    if (in == nullptr) return false;
    // The given layer only supplies the names; the casts tested are those of the same names in the
    // player, with the second player preferred when there is one.
    const TideWalkLayerHandle same = in->GetLayer(layer->GetName().c_str());
    return AnyCast(FirstRoot(layer), [&](const TideWalk::Cast& c) {
        return same.GetCast(c.GetName().c_str()).HitTest(point, false);
    });
}

// Differs from IsPointOnLayer in that the caller names the player and each cast is tested with
// HitTestImage.
bool OutgameTask::IsPointOnCastTree(TideWalkScenePlayer* player, const TideWalk::Layer* layer,
                                    const float* point) const {
    if (player == nullptr || layer == nullptr) return false;
    const TideWalkLayerHandle same = player->GetLayer(layer->GetName().c_str());
    return AnyCast(FirstRoot(layer), [&](const TideWalk::Cast& c) {
        return same.GetCast(c.GetName().c_str()).HitTestImage(point);
    });
}

void OutgameTask::PlayBgm(int channel, uint32_t cue) {
    // A cue already in the slot is left alone, so moving between screens that share their music
    // does not load it again.
    if (GetBgmSlotCue(channel) == cue) return;
    SyncVoiceLanguageFromConfig();
    LoadBgm(channel, cue, false);
}

}  // namespace gumo::menu
