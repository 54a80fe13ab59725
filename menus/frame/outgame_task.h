// The base of every screen outside a running match (title, menus, error screens), and the menu
// screen with its two ways out of a screen.
//
// Rules of this base:
// - A screen is a task on task layer 1 with one state word. The base gives a fixed meaning to a
//   few states (State below); every change goes through SetState, which tells OnStateChanged.
//   Free numbers do nothing in the base.
// - The input loop (state 7) runs once a frame in this order: pointer step; move countdown - 1;
//   stop when the input is locked; a pointer click acts (decide, cancel, the Y action, or decide
//   on an item); a pointer hover that moved the cursor ends the step; decide beats cancel, cancel
//   beats X, X beats Y; else the cursor moves over the link table, where a horizontal move beats
//   a vertical one of the same frame.
// - Cursor links: a fresh press of a direction moves to the row's neighbour for it; the
//   auto-repeat of a held direction moves only when the row's repeat flag for it is 1. A negative
//   neighbour, a negative cursor or a cursor outside the table does not move.
// - Move countdown: the first cursor change of the screen's life remembers the cursor it left
//   (first-move cursor) and starts a countdown of 20 input-loop frames; every later change
//   reloads it while it runs; a decide or cancel stops it at 0, after which nothing reloads it.
// - Pointer: HitTestPointer (target pixels) answers 0 nothing, 1 decide, 2 cancel, 3 the Y
//   action, or 10 + item (and sets the cursor to that item). A click is a press and a release of
//   the pointer button over the same code; moving off in between cancels it. A mouse click over
//   an area (hover code 1 or more) is taken from the frame and its button (decide for 1 and for
//   items, B for 2, Y for 3) is pressed in the next frame through the pointer device; pointer
//   handling then rests for 10 frames; a click while it rests is dropped. A click over no area
//   has no effect (the input layer's decide for it is taken away). The pointer state is shared by
//   all menu screens.
// - Time is frames; fades take 16 frames of the screen brightness.
// - While the loading screen is up, a screen gives back its hold on it (the loads it waited for are
//   done) and the display's origin returns to (0, 0).
// - While an accepted lobby invitation waits to be handed over, every screen freezes.
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "menus/frame/common_input.h"
#include "src/system/core/task.h"

namespace TideWalk {
class Layer;
}

namespace gumo {
class ResTideWalkProject;
class TideWalkScenePlayer;
}

namespace gumo::menu {

// One row of a screen's cursor link table.
struct MenuCursorLink {
    const char* layer;  // the item's layer ("dummy" when it has none); the pointer tests use it
    int16_t up, down, left, right;  // neighbour rows; negative: no move
    uint8_t upRepeat, downRepeat, leftRepeat, rightRepeat;  // 1: a held direction repeats the move
    uint32_t sceneWord;  // the screen's own value; the base never reads it
};

struct MenuCursorLinkTable {
    const MenuCursorLink* rows;
    int16_t count;
};

template <size_t N>
constexpr MenuCursorLinkTable MakeLinkTable(const MenuCursorLink (&rows)[N]) {
    return MenuCursorLinkTable{rows, static_cast<int16_t>(N)};
}

// Codes of HitTestPointer.
enum HitCode : uint32_t {
    kHitNone = 0,
    kHitDecide = 1,
    kHitCancel = 2,
    kHitExtra = 3,  // the Y (2048) action
    kHitItem = 10,  // + item index
};

// The motion names every screen shares.
inline constexpr const char* kMotionIn = "in";
inline constexpr const char* kMotionOut = "out";
inline constexpr const char* kMotionInOn = "in_on";
inline constexpr const char* kMotionInOff = "in_off";
inline constexpr const char* kMotionOn = "on";
inline constexpr const char* kMotionOff = "off";
inline constexpr const char* kMotionLoopOn = "loop_on";
inline constexpr const char* kMotionLoopOff = "loop_off";
inline constexpr const char* kMotionPress = "press";
inline constexpr const char* kMotionOutOn = "out_on";
inline constexpr const char* kMotionOutOff = "out_off";
inline constexpr const char* kMotionNextOn = "next_on";
inline constexpr const char* kMotionNextOff = "next_off";
inline constexpr const char* kMotionBackInOn = "back_in_on";
inline constexpr const char* kMotionBackInOff = "back_in_off";

// What the menus ask of the online services; empty members answer "no".
struct MenuNetworkQueries {
    std::function<bool()> isActive;         // a network session runs (starting, running or stopping)
    std::function<bool()> isInternetMode;   // ... and it was started in internet mode
    std::function<bool()> isInvitePending;  // an accepted lobby invitation waits for the hand-over
    std::function<bool()> leaveLobbyIfJoined;  // true when done
    std::function<void()> beginJoin;        // the waiting invitation goes on to its join
    std::function<bool()> isOnline;         // the store platform answers (online menus allowed)
    std::function<bool()> hasError;         // the network manager exists and its error stack holds an entry
};
void SetMenuNetworkQueries(MenuNetworkQueries queries);
const MenuNetworkQueries& GetMenuNetworkQueries();
bool IsMenuInvitePending();

// The pointer state all menu screens share (tests reset it between cases).
void ResetMenuPointerState();

class OutgameTask : public TaskBase {
public:
    enum State : uint32_t {
        kStateLeave = 0,          // finished: leave to the next scene (or the sequencer retires the screen)
        kStateFadeIn = 2,         // fade to normal brightness, then kStateStart
        kStateFadeInToInput = 3,  // fade to normal brightness, then kStateInputLoop
        kStateStart = 4,          // the screen builds itself; the base goes on to kStateLeaving
        kStateInputLoop = 7,
        kStateDecided = 8,
        kStateLeaving = 11,       // start leaving: stop the music when asked, then fade out
        kStateFadeOutBlack = 13,  // fade to black, then kStateLeave
        kStateFadeOutWhite = 14,  // fade to white, then kStateLeave
    };
    static constexpr uint16_t kFadeFrames = 16;
    static constexpr int8_t kMoveCountdownFrames = 20;
    static constexpr int32_t kPointerRestFrames = 10;
    static constexpr uint32_t kSceneBack = 31;  // next scene: a step back in the scene history

    explicit OutgameTask(TaskBase* parent);
    ~OutgameTask() override;
    void Update() override;

    // Hooks, all run in the update pass.
    // Pointer hit test in target pixels: a HitCode; an item hit also sets the cursor.
    virtual uint32_t HitTestPointer(int x, int y);
    virtual bool CanExit() { return true; }
    virtual void SetCursorTable(const MenuCursorLinkTable* table) { links_ = table; }
    // The input loop decided on the cursor (state is already kStateDecided).
    virtual void OnDecide(int32_t cursor);
    virtual bool IsDecidePressed();
    // State 0 leaves only once this answers true.
    virtual bool IsFinished() { return true; }
    virtual void SetInput(CommonInput* input) { input_ = input != nullptr ? input : &ownInput_; }
    // A network session that matters to this screen: a local session, or an internet session
    // whose online flags say a room or match is set up.
    virtual bool IsNetworkActive();
    // After every change of state.
    virtual void OnStateChanged(uint32_t from, uint32_t to);

    uint32_t GetState() const { return state_; }
    void SetState(uint32_t state);
    int32_t GetCursor() const { return cursor_; }
    int32_t GetPreviousCursor() const { return previousCursor_; }
    int32_t GetFirstMoveCursor() const { return firstMoveCursor_; }
    int8_t GetMoveCountdown() const { return moveCountdown_; }
    // cursor = previous = index; the moved flag is cleared.
    void InitCursor(int32_t index);
    // Sets both and raises the moved flag.
    void MoveCursor(int32_t cursor, int32_t previous);
    // The cursor alone (no flag).
    void SetCursor(int32_t cursor) { cursor_ = cursor; }
    void SetInputLock(bool lock) { inputLock_ = lock; }
    bool IsInputLocked() const { return inputLock_; }
    void SetPointerLock(bool lock) { pointerLock_ = lock; }
    CommonInput& Input() { return *input_; }
    const MenuCursorLinkTable* GetCursorTable() const { return links_; }

    // Action flags: the base sets them, screens read and clear them.
    bool decided = false;
    bool cancelled = false;
    bool pressedX = false;
    bool pressedY = false;
    bool cursorMoved = false;
    // The last cursor move was the auto-repeat of a held left or right.
    bool horizontalRepeatMove = false;

    // Leaving: the scene requested by state 0 (kSceneBack: back in the history) and the scene
    // pushed on the history before the switch (kSceneBack: none).
    uint32_t nextScene;
    uint32_t returnScene = kSceneBack;
    bool stopMusicOnLeave = false;
    uint32_t decideMask = kButtonDecide;
    // Set while the screen holds the loading screen (AcquireNowloading); released in state
    // updates once it is up, and at the latest by the destructor.
    uint8_t nowloadingToken = 0;

    // Scene operations on the screen's scene player (nothing without one; a missing layer is no
    // error). Playing sets the pointer and input locks to lock.
    void PlayLayerMotion(const char* layer, const char* motion, bool restart = true, bool lock = false);
    float GetLayerFrame(const char* layer) const;
    // Pointer tests on the layers of items. CollectSceneLayers takes the layers of a scene (by
    // name, the first scene for null) of the screen's project, or of the given one when useGiven
    // is set or the screen has none; an empty table when neither has the scene.
    void CollectSceneLayers(bool useGiven, const char* sceneName, ResTideWalkProject* project);
    // From the last entry to the first: the entry whose layer name is one of the first n layers
    // of the table and whose casts in the player hold the point (target pixels); -1 for none.
    int32_t FindLayerAtPoint(int x, int y, TideWalkScenePlayer* player, uint32_t n, const MenuCursorLink* entries,
                             int32_t count) const;
    // Any cast of the layer's tree, looked up by name in the second scene player (else the
    // screen's), holds the point; hidden casts do not hit.
    bool IsPointOnLayer(const TideWalk::Layer* layer, const float* point) const;
    // The same in the given player, by the casts' quads.
    bool IsPointOnCastTree(TideWalkScenePlayer* player, const TideWalk::Layer* layer, const float* point) const;
    void SetSecondScenePlayer(TideWalkScenePlayer* player) { secondPlayer_ = player; }
    const std::vector<TideWalk::Layer*>& GetLayerTable() const { return layerTable_; }
    bool IsLayerMotion(const char* layer, const char* motion) const;
    bool IsLayerMotionEnded(const char* layer) const;
    // The screen's project and scene player (owned; the player is deleted first).
    TideWalkScenePlayer* GetScenePlayer() const { return player_; }
    void SetScenePlayer(TideWalkScenePlayer* player) { player_ = player; }
    ResTideWalkProject* GetProject() const { return project_; }
    void SetProject(ResTideWalkProject* project) { project_ = project; }

protected:
    // The state-0 step: leave to the next scene.
    virtual void Leave();
    void RunInputLoop();
    // This frame's left click, for a screen that reads its buttons before it runs the input loop
    // (the input layer also reports a left click as decide). The click is always taken: over an
    // area of HitTestPointer its button is pressed in the next frame and the answer is true; over
    // no area, or while the pointer step would not take it (resting, locked, outside the input
    // loop), it is dropped (false). Once taken, the click is done with for this update: the input
    // layer reports it to every reader of the frame, and the input loop's pointer step, run later
    // in the same update, does not hit-test it again (an area's own effect would happen twice).
    // The update ends with EndClickUpdate.
    bool TakeClickOverArea();
    void EndClickUpdate() { clickTaken_ = false; }
    // A running move countdown stops at 0.
    void StopMoveCountdown();
    // The play music helper of the title and tournament screens: loads the cue on the channel
    // unless it already holds it.
    void PlayBgm(int channel, uint32_t cue);

private:
    bool PointerStep(uint32_t* code);
    void MoveOverLinks(int32_t from);
    void OnCursorChanged(int32_t from);

    uint32_t state_ = kStateLeave;
    int32_t cursor_ = 0;
    int32_t previousCursor_ = 0;
    int32_t firstMoveCursor_ = 0;
    int8_t moveCountdown_ = -1;
    uint32_t pointerPressed_ = 0;
    uint32_t pointerCurrent_ = 0;
    bool inputLock_ = false;
    bool pointerLock_ = false;
    bool clickTaken_ = false;  // TakeClickOverArea took this update's click
    const MenuCursorLinkTable* links_ = nullptr;
    TideWalkScenePlayer* player_ = nullptr;
    ResTideWalkProject* project_ = nullptr;
    TideWalkScenePlayer* secondPlayer_ = nullptr;  // not owned
    std::vector<TideWalk::Layer*> layerTable_;
    CommonInput ownInput_;
    CommonInput* input_ = &ownInput_;
};

}  // namespace gumo::menu
