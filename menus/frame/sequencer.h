// The menu sequencer: the root task of the menus, its stack of screens and its ways out.
//
// Rules of the sequencer:
// - The scene factories of the main-menu sequence (scenes 5, 11, 13, 17-22, 24) create one
//   MainMenuSeq with a start screen. It owns what every menu screen shares: the menu background,
//   the menu frame (footer hints, controller icons, name panel) and two message managers.
// - It keeps a stack of at most 16 screen ids. Exactly one screen task is current; a screen asks
//   for another by id (RequestScreen; kScreenBack pops), the sequencer retires the current screen
//   (killed once it reports finished) and creates the new top's task in the next update, so a
//   request takes two updates. A push past 16 entries is refused with a logged error and the
//   screen on top opens again.
// - When the top is an exit id, or the stack runs empty, the sequencer fades to black over 16
//   frames and leaves the menus for the exit's scene (LeaveToScene).
// - Screens are made by the screen factory table: each screen's own library registers its
//   factory (RegisterMenuScreen); an id whose screen is not built yet opens the placeholder
//   screen, which says so and offers "back". The sequencer knows ids and the base class only.
//   Every screen it creates, the start screen included, is owned by it: GoToMenu and BackMenu
//   of such a screen go through the stack, and its state 0 switches no scene.
// - MenuReturnMemory is the record through which screens tell the next sequencer where to resume
//   after a match; the sequencer reads it at construction.
// - A start at the network top menu or at the main menu (also the fallback of a start screen
//   without a stack of its own) sets the entry modes of the network top menu and of the room
//   rule-type screen to 0.
// - While an accepted lobby invitation waits, the sequencer fades out, leaves the lobby and kills
//   itself; its destructor hands over to the invitation's join.
// - Main thread only; one sequencer at a time (reached by the static operations).
#pragma once
#include <cstdint>
#include <memory>

#include "menus/frame/outgame_task.h"
#include "src/game/match/game_setting.h"

namespace gumo {
class MessageManager;
}

namespace gumo::menu {

class MenuFrame;
class BackgroundHolder;
class MainMenuSeq;

enum MenuScreenId : uint32_t {
    kScreenExitToTitle = 0,
    kScreenMainMenu = 1,
    kScreenSoloSelect = 2,
    kScreenLocalSelect = 3,
    kScreenMydataMenu = 4,
    kScreenMydataPlayer = 5,
    kScreenMydataRecords = 6,
    kScreenMydataOptions = 7,
    kScreenMydataViewing = 8,
    kScreenAcademyMenu = 9,
    kScreenLessonTry = 10,
    kScreenExitToLessons = 11,
    kScreenInternetMenu = 12,
    kScreenExitToCharaSelectOnline = 13,
    kScreenExitToCharaSelectOnline2 = 14,
    kScreenChallengeMenu = 15,
    kScreenExitToCharaSelect = 16,
    kScreenExitToChallengeRanking = 17,
    kScreenLeague = 18,
    kScreenClubSelect = 19,
    kScreenClubEntry = 20,
    kScreenClubPrev = 21,
    kScreenRoomMaking = 22,
    kScreenInternetMatching = 23,
    kScreenClubMatching = 24,
    kScreenLeagueStandby = 25,
    kScreenClubStandby = 26,
    kStartLeagueMatching = 27,  // start argument only
    kStartClubMatching = 28,    // start argument only
    kScreenBroadcast = 30,
    kScreenReplayPost = 31,
    kScreenRateRanking = 32,
    kScreenReplayPost2 = 35,
    kScreenBack = 37,
    kScreenStackSize = 16,
};

// A short name of a screen id for logs and the placeholder ("main menu", "league entry", ...);
// "none" for ids that create nothing.
const char* MenuScreenName(uint32_t id);
// The id creates a screen task (as opposed to an exit, a start argument or nothing).
bool IsMenuScreenTask(uint32_t id);
// The id leaves the menus (0, 11, 13, 14, 16, 17).
bool IsMenuExit(uint32_t id);

// The record lives in the game-setting store, where the match writes it too.
using MenuReturnMemory = Gumo::MenuReturnMemory;
MenuReturnMemory& GetMenuReturnMemory();
// active, the three flags, cursor and kind := 0.
void ClearMenuReturnMemory();

// A menu screen: stands on the menu frame and may be owned by the sequencer.
class CommonMenuTask : public OutgameTask {
public:
    explicit CommonMenuTask(TaskBase* parent);

    // Owned by the sequencer: leave this screen for the screen id, stacked on it (keep) or in its
    // place. Not owned: fade out and leave to scene 1.
    void GoToMenu(uint32_t screenId, bool keep);
    // Owned: back to the screen below on the stack. Not owned: as GoToMenu.
    void BackMenu();
    bool IsOwnedBySequencer() const { return ownedBySequencer_; }
    void SetOwnedBySequencer(bool owned) { ownedBySequencer_ = owned; }

protected:
    // An owned screen does not switch scenes in state 0: the sequencer retires it.
    void Leave() override;

private:
    bool ownedBySequencer_ = false;
};

// Every screen task the sequencer creates.
class MainMenuBaseTask : public CommonMenuTask {
public:
    MainMenuBaseTask(TaskBase* parent, MessageManager* messagesA = nullptr, MessageManager* messagesB = nullptr);
    ~MainMenuBaseTask() override;

    bool IsFinished() override { return GetState() == kStateLeave; }
    // False while the screen must not be left for a lobby invitation.
    virtual bool AcceptsInvitation() { return true; }
    // The footer layout of this screen (with its white-box setting) on the sequencer's frame.
    void ChangeHintLayout(uint32_t layout);
    uint32_t GetHintLayout() const { return hintLayout_; }
    void SetHintLayout(uint32_t layout) { hintLayout_ = layout; }
    bool whiteBox = false;

protected:
    MessageManager* messagesA_;
    MessageManager* messagesB_;
    // Frame and background of a screen that runs outside the sequencer.
    std::unique_ptr<MenuFrame> ownFrame_;
    std::unique_ptr<BackgroundHolder> ownBackground_;

private:
    uint32_t hintLayout_ = 0;
};

// Makes the task of a screen id under the sequencer (its parent).
using MenuScreenFactory = MainMenuBaseTask* (*)(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b);
// Registers (or with null removes) a screen's factory; false for an id that is no screen task.
bool RegisterMenuScreen(uint32_t id, MenuScreenFactory factory);
MenuScreenFactory GetMenuScreenFactory(uint32_t id);
// The scene factories of the main-menu sequence (scenes 5, 11, 13, 17-22, 24).
void RegisterMenuSequenceScenes();

// What the my-data screens keep across their visits (the top menu's remembered button, the
// saved-replay store it made, the viewing menu's page), reached from below them: the my-data
// library installs these with its screens (RegisterMydataScreens). Unset members do nothing.
// - release (force): with force, or when a network error is on the stack, drops that state.
//   The sequencer calls it with force when it leaves the menus (to a scene of its exits, for an
//   invitation, or when the return memory cannot reopen the viewing menu online), and without
//   force when it is removed any other way (a network error's scene, a replay that returns).
// - resetCursor: the remembered button becomes the first (the title does it).
struct MydataStateHooks {
    bool (*release)(bool force) = nullptr;
    void (*resetCursor)() = nullptr;
};
void SetMydataStateHooks(MydataStateHooks hooks);
const MydataStateHooks& GetMydataStateHooks();

class MainMenuSeq final : public TaskBase {
public:
    enum State : uint32_t {
        kStateSettle = 0,  // wait until the fade-in brightness stops changing
        kStateRun = 1,
        kStateLeave = 2,   // fade to black, then leave to the exit's scene
    };
    static constexpr uint32_t kMenuBackgroundLayer = 127;

    MainMenuSeq(TaskBase* parent, uint32_t startScreen);
    ~MainMenuSeq() override;
    void Update() override;

    // The one sequencer, or null.
    static MainMenuSeq* Get();
    // The request is served in the next update (kScreenBack pops the stack).
    static void RequestScreen(uint32_t id);
    // count - 1 at once; at 0 the sequencer leaves.
    static void DropTopScreen();
    static bool IsScreenInStack(uint32_t id);
    // The entry below the top equals id; with fewer than 2 entries, id is kScreenBack.
    static bool IsPreviousScreen(uint32_t id);
    static MenuFrame* GetMenuFrame();
    static void SetFrameHintAndWhiteBox(uint32_t layout, bool whiteBox);
    // The background, the frame's scene players and its button delegate follow visible.
    static void SetMenuSceneVisible(bool visible);

    uint32_t GetState() const { return state_; }
    uint32_t GetStackCount() const { return count_; }
    uint32_t GetStackEntry(uint32_t i) const { return i < kScreenStackSize ? stack_[i] : 0; }
    MainMenuBaseTask* GetCurrentScreen() const { return current_.As<MainMenuBaseTask>(); }
    MessageManager* GetMessagesA() const { return messagesA_; }
    MessageManager* GetMessagesB() const { return messagesB_; }
    BackgroundHolder* GetBackground() const { return background_.get(); }

private:
    void Push(uint32_t id);
    void OpenScreen(uint32_t id, bool direct);
    void CreateScreen(uint32_t id);
    void LeaveToScene();
    uint32_t ApplyReturnMemory(uint32_t start);
    void CreateStartScreen(uint32_t start);

    uint32_t state_ = kStateSettle;
    std::unique_ptr<BackgroundHolder> background_;
    std::unique_ptr<MenuFrame> frame_;
    MessageManager* messagesA_ = nullptr;  // tasks under the sequencer
    MessageManager* messagesB_ = nullptr;
    TaskHandle current_;
    TaskHandle closing_;
    uint32_t stack_[kScreenStackSize] = {};
    uint32_t count_ = 0;
    bool requestPending_ = false;
    uint32_t requested_ = kScreenBack;
    float lastBrightness_ = -32.0f;
    bool stopSoundOnDestroy_ = true;
    bool invitationLeave_ = false;
    bool leftMenus_ = false;  // the sequencer left to a scene of its own exits
};

}  // namespace gumo::menu
