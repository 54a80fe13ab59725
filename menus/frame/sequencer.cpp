/*
 * Drives the menus from one root task that turns screen ids into screen tasks. Registration fills
 * two tables beforehand: the factories by screen id and the scene factories that start a sequencer
 * on a given screen. The constructor builds the shared background, frame and message boxes, lets
 * the return memory replace the start screen, and fills the stack. From then on screens only leave
 * a request through the static operations, which find the sequencer by a global pointer, and
 * Update serves it over two passes: retire, then open. An exit id on top or an empty stack
 * switches to the fade and then to another scene.
 */
#include "menus/frame/sequencer.h"

#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/placeholder_screen.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

// One more than the highest id, kScreenBack (37), so that an id can index the tables below
// directly.
constexpr uint32_t kScreenIdCount = 38;
constexpr const char* kMenuFont = "vosk/text/menu/mainmenu_F0Japanese.narc";
constexpr const char* kMenuTable = "vosk/text/menu/mainmenuJapanese.mtx";
// Five bits for each of the three colour channels, all set: 31 + 31 * 32 + 31 * 1024 = 32767.
constexpr uint16_t kWhite555 = 32767;

struct ScreenInfo {
    const char* name;
    bool task;  // the id creates a screen task
};

// The position of a row is its screen id, so a row may not be moved or left out in the middle. The
// flag decides whether a factory can be registered for the id and whether CreateScreen makes
// anything for it.
constexpr ScreenInfo kScreens[kScreenIdCount] = {
    {"exit to the title", false},        // 0
    {"main menu", true},                 // 1
    {"solo selection", true},            // 2
    {"local multiplayer selection", true},  // 3
    {"my data", true},                   // 4
    {"player data", true},               // 5
    {"records", true},                   // 6
    {"options", true},                   // 7
    {"replay viewing", true},            // 8
    {"academy", true},                   // 9
    {"lesson try", true},                // 10
    {"exit to the lessons", false},      // 11
    {"network menu", true},              // 12
    {"exit to character select", false}, // 13
    {"exit to character select", false}, // 14
    {"challenge", true},                 // 15
    {"exit to character select", false}, // 16
    {"exit to the challenge ranking", false},  // 17
    {"league entry", true},              // 18
    {"room list", true},                 // 19
    {"room entry", true},                // 20
    {"recent rooms", true},              // 21
    {"room making", true},               // 22
    {"league matching", true},           // 23
    {"room matching", true},             // 24
    {"league waiting room", true},       // 25
    {"room waiting room", true},         // 26
    {"none", false},                     // 27: start argument only
    {"none", false},                     // 28: start argument only
    {"none", false},                     // 29
    {"broadcast station", true},         // 30
    {"replay posting", true},            // 31
    {"rating ranking", true},            // 32
    {"none", false},                     // 33
    {"none", false},                     // 34
    {"replay posting", true},            // 35
    {"none", false},                     // 36
    {"back", false},                     // 37
};

// Indexed by screen id. A null entry is valid and makes CreateScreen open the placeholder.
MenuScreenFactory g_factories[kScreenIdCount] = {};
// Set by the constructor and cleared by the destructor. The static operations test it, so calls
// outside the life of a sequencer do nothing or answer null or false.
MainMenuSeq* g_sequencer = nullptr;
MydataStateHooks g_mydataHooks;

// The scene-table entries of the main-menu sequence and their start screens.
struct SequenceScene {
    uint32_t scene;
    uint32_t start;
};
// A start value needs its own case in SequenceFactory as well. Values 27 and 28 name no screen of
// their own: CreateStartScreen turns them into stacks whose tops are 23 and 24.
constexpr SequenceScene kSequenceScenes[] = {
    {kSceneMainMenu, kScreenMainMenu},       {kSceneLessonCategories, kScreenAcademyMenu},
    {kSceneChallengeMenu, kScreenChallengeMenu}, {kSceneNetworkTop, kScreenInternetMenu},
    {kSceneMenuScreen27, kStartLeagueMatching},  {kSceneMenuScreen28, kStartClubMatching},
    {kSceneMenuScreen31, kScreenReplayPost},     {kSceneBroadcastBrowser, kScreenBroadcast},
    {kSceneClubRoomList, kScreenClubSelect},     {kSceneClubWaitingRoom, kScreenClubStandby},
};

// The start screen is part of the function's type, which gives a plain function pointer for each
// start without any stored argument.
template <uint32_t Start>
TaskBase* MakeSequencer(TaskBase* parent) {
    return new MainMenuSeq(parent, Start);
}

// One factory per start screen (scene factories take no argument).
SceneFactory SequenceFactory(uint32_t start) {
    // A template argument must be a compile-time constant, so the runtime value from the table has
    // to be mapped case by case. A start without a case yields null, and that null is what would
    // be registered for its scene.
    switch (start) {
        case kScreenMainMenu: return MakeSequencer<kScreenMainMenu>;
        case kScreenAcademyMenu: return MakeSequencer<kScreenAcademyMenu>;
        case kScreenChallengeMenu: return MakeSequencer<kScreenChallengeMenu>;
        case kScreenInternetMenu: return MakeSequencer<kScreenInternetMenu>;
        case kStartLeagueMatching: return MakeSequencer<kStartLeagueMatching>;
        case kStartClubMatching: return MakeSequencer<kStartClubMatching>;
        case kScreenReplayPost: return MakeSequencer<kScreenReplayPost>;
        case kScreenBroadcast: return MakeSequencer<kScreenBroadcast>;
        case kScreenClubSelect: return MakeSequencer<kScreenClubSelect>;
        case kScreenClubStandby: return MakeSequencer<kScreenClubStandby>;
        default: return nullptr;
    }
}

// An unset query counts as "no". Calling an empty std::function would throw, hence the test first.
bool AskNetwork(const std::function<bool()>& f) { return f && f(); }

// A message box of the sequencer (a task under it) with the main-menu font and table.
MessageManager* MakeMenuMessages(TaskBase* owner, uint8_t drawLayer) {
    auto* box = new MessageManager(owner, 1, 0);
    box->SetDrawLayer(drawLayer);
    box->SetScale(1.8f, 1.8f);
    box->SetFontByName(kMenuFont, 0);
    box->LoadMessageTable(kMenuTable, 0);
    return box;
}

}  // namespace

// The range test comes before the table access, so an id of 38 or more gives "none" instead of
// reading past the end.
const char* MenuScreenName(uint32_t id) { return id < kScreenIdCount ? kScreens[id].name : "none"; }
bool IsMenuScreenTask(uint32_t id) { return id < kScreenIdCount && kScreens[id].task; }
bool IsMenuExit(uint32_t id) {
    return id == kScreenExitToTitle || id == kScreenExitToLessons || id == kScreenExitToCharaSelectOnline ||
           id == kScreenExitToCharaSelectOnline2 || id == kScreenExitToCharaSelect ||
           id == kScreenExitToChallengeRanking;
}

MenuReturnMemory& GetMenuReturnMemory() { return *Gumo::GetMenuReturnMemory(); }

void ClearMenuReturnMemory() {
    MenuReturnMemory& m = GetMenuReturnMemory();
    m.active = 0;
    m.soloFlag = m.flag2 = m.flag3 = 0;
    m.cursor = 0;
    m.kind = 0;
}

// A second registration replaces the first, and null brings the placeholder back. A screen that is
// already open is not affected, as the table is read only when a screen is created.
bool RegisterMenuScreen(uint32_t id, MenuScreenFactory factory) {
    if (!IsMenuScreenTask(id)) return false;
    g_factories[id] = factory;
    return true;
}

MenuScreenFactory GetMenuScreenFactory(uint32_t id) { return IsMenuScreenTask(id) ? g_factories[id] : nullptr; }

void SetMydataStateHooks(MydataStateHooks hooks) { g_mydataHooks = hooks; }
const MydataStateHooks& GetMydataStateHooks() { return g_mydataHooks; }

void RegisterMenuSequenceScenes() {
    for (const SequenceScene& s : kSequenceScenes) RegisterSceneFactory(s.scene, SequenceFactory(s.start));
}

// ---- CommonMenuTask, MainMenuBaseTask ----

CommonMenuTask::CommonMenuTask(TaskBase* parent) : OutgameTask(parent) { SetClearColor555(0, kWhite555); }

void CommonMenuTask::GoToMenu(uint32_t screenId, bool keep) {
    // Outside the sequencer there is no stack to work on: both arguments are ignored and the
    // screen leaves for the fixed scene.
    if (!ownedBySequencer_) {
        nextScene = kSceneAttention;
        SetState(kStateLeaving);
        return;
    }
    SetState(kStateLeave);
    MainMenuSeq::RequestScreen(screenId);
    // The request is only noted, so the drop takes effect before the new id is pushed. From {0, 1,
    // 12, 21}, going to 19 without keep leaves {0, 1, 12} and then gives {0, 1, 12, 19}. If this
    // screen was the only entry, the stack runs empty and the sequencer leaves the menus instead
    // of serving the request.
    if (!keep) MainMenuSeq::DropTopScreen();
}

void CommonMenuTask::BackMenu() {
    if (!ownedBySequencer_) {
        GoToMenu(kScreenBack, false);
        return;
    }
    SetState(kStateLeave);
    // No DropTopScreen here: OpenScreen itself pops one entry for kScreenBack, and a second drop
    // would skip a screen.
    MainMenuSeq::RequestScreen(kScreenBack);
}

void CommonMenuTask::Leave() {
    if (!ownedBySequencer_) OutgameTask::Leave();
}

MainMenuBaseTask::MainMenuBaseTask(TaskBase* parent, MessageManager* messagesA, MessageManager* messagesB)
    : CommonMenuTask(parent), messagesA_(messagesA), messagesB_(messagesB) {
    SetState(kStateStart);
}

MainMenuBaseTask::~MainMenuBaseTask() = default;

void MainMenuBaseTask::ChangeHintLayout(uint32_t layout) {
    hintLayout_ = layout;
    // whiteBox is sent along with the layout, so a screen sets it before this call. A screen not
    // owned by the sequencer only remembers the layout.
    if (IsOwnedBySequencer()) MainMenuSeq::SetFrameHintAndWhiteBox(layout, whiteBox);
}

// ---- MainMenuSeq ----

MainMenuSeq::MainMenuSeq(TaskBase* parent, uint32_t startScreen) : TaskBase(1, parent) {
    // Comes first because the start screen is created at the end of this constructor and may
    // already use the static operations, for example to reach the frame.
    g_sequencer = this;
    StopAllSound(false);
    background_ = CreateMenuBackground(this);
    // The controller panel stays hidden until a screen asks for it: built shown, its plates and
    // the name bar would stand on the first frame before the first screen hides them.
    frame_ = std::make_unique<MenuFrame>(this, true);
    frame_->SetHintLayout(kHintLayoutHidden);
    // The two message boxes screens 1, 2, 3 and 15 write into: A on layer 40 with a slight
    // slant, B on layer 20.
    messagesA_ = MakeMenuMessages(this, 40);
    messagesA_->SetRotation(720);
    messagesB_ = MakeMenuMessages(this, 20);
    // Last, since the screen factory is handed both message boxes. ApplyReturnMemory runs before
    // CreateStartScreen and may already push the lower part of the stack.
    CreateStartScreen(ApplyReturnMemory(startScreen));
}

MainMenuSeq::~MainMenuSeq() {
    // Still true unless Update has entered the leave state, so sound plays on through a regular
    // exit but stops when the sequencer is removed in another way.
    if (stopSoundOnDestroy_) StopAllSound(false);
    // Leaving the menus drops what the my-data screens kept; a removal that may come back (a
    // replay, the staff roll) keeps it unless a network error took the player out.
    if (const auto release = g_mydataHooks.release) release(leftMenus_ || (invitationLeave_ && IsMenuInvitePending()));
    // The test keeps the pointer of a newer sequencer that has registered itself meanwhile.
    // Clearing comes before the resets, so GetMenuFrame no longer hands out a frame that is being
    // destroyed.
    if (g_sequencer == this) g_sequencer = nullptr;
    frame_.reset();
    background_.reset();
    // The invitation is asked for again, as it may have gone since Update called Kill. The memory
    // is made inactive so that the next sequencer does not resume an old place, and the join comes
    // last, after the frame and background are gone.
    if (invitationLeave_ && IsMenuInvitePending()) {
        MenuReturnMemory& m = GetMenuReturnMemory();
        m.active = 0;
        m.soloFlag = 0;
        m.kind = 0;
        m.cursor = 3;
        if (const auto& join = GetMenuNetworkQueries().beginJoin) join();
    }
}

MainMenuSeq* MainMenuSeq::Get() { return g_sequencer; }

uint32_t MainMenuSeq::ApplyReturnMemory(uint32_t start) {
    MenuReturnMemory& m = GetMenuReturnMemory();
    // An inactive record or a kind of 10 and above leaves the start of the scene untouched.
    if (m.active == 0 || m.kind >= 10) return start;
    switch (m.kind) {
        case 0: m.active = 0; return start;
        case 1: m.soloFlag = 0; return kScreenSoloSelect;
        case 3: return kScreenLocalSelect;
        case 4: return kScreenAcademyMenu;
        case 5: return kScreenLessonTry;
        case 9: return kScreenChallengeMenu;
        case 6:
            // Only the lower part is pushed here; CreateStartScreen adds {4, 8} for the viewing
            // screen. The result is {0, 1, 4, 8}, or {0, 1, 12, 4, 8} for kind 7 in internet mode.
            Push(kScreenExitToTitle);
            Push(kScreenMainMenu);
            return kScreenMydataViewing;
        case 7: {
            const MenuNetworkQueries& net = GetMenuNetworkQueries();
            Push(kScreenExitToTitle);
            m.active = 0;
            if (AskNetwork(net.isInternetMode)) {
                Push(kScreenMainMenu);
                Push(kScreenInternetMenu);
                return kScreenMydataViewing;
            }
            Push(kScreenMainMenu);
            if (const auto release = g_mydataHooks.release) release(true);
            return kScreenMainMenu;
        }
        default: return start;  // 2 and 8 keep the start and the memory
    }
}

void MainMenuSeq::CreateStartScreen(uint32_t start) {
    // The stack each start screen stands on (the main menu's is just itself).
    static constexpr struct {
        uint32_t start;
        uint32_t stack[6];
        // Needed because 0 is itself a valid id, so the zero filling of a short row cannot mark
        // its end.
        uint32_t count;
    } kStarts[] = {
        {kScreenSoloSelect, {0, 1, 2}, 3},
        {kScreenLocalSelect, {0, 1, 3}, 3},
        {kScreenMydataViewing, {4, 8}, 2},  // on top of what the return memory pushed
        {kScreenAcademyMenu, {0, 1, 9}, 3},
        {kScreenLessonTry, {0, 1, 9, 10}, 4},
        {kScreenInternetMenu, {0, 1, 12}, 3},
        {kScreenChallengeMenu, {0, 1, 15}, 3},
        {kScreenClubSelect, {0, 1, 12, 21, 19}, 5},
        {kScreenClubStandby, {0, 1, 12, 26}, 4},
        {kStartLeagueMatching, {0, 1, 12, 18, 23}, 5},
        {kStartClubMatching, {0, 1, 12, 21, 19, 24}, 6},
        {kScreenBroadcast, {0, 1, 12, 30}, 4},
        {kScreenReplayPost, {0, 1, 12, 30, 31}, 5},
    };
    // A start at the network top menu or at the main menu is a fresh entry to the online menus: the
    // top menu and the room rule-type screen drop the entry modes of an earlier visit (a network
    // error or a failed invitation may have ended that visit half way), so their panels come in
    // afresh instead of with their "coming back" motions.
    const auto resetOnlineEntryModes = [] {
        Gumo::Online::SetClubPrevCursor(0);
        Gumo::Online::SetNetTopMenuEntryMode(0);
    };
    for (const auto& s : kStarts) {
        if (s.start != start) continue;
        if (start == kScreenInternetMenu) resetOnlineEntryModes();
        for (uint32_t i = 0; i < s.count; ++i) Push(s.stack[i]);
        // Only the top becomes a task. The entries below are plain ids, whose screens are created
        // when the player backs out to them.
        CreateScreen(stack_[count_ - 1]);
        return;
    }
    // Any other start, the main menu included.
    resetOnlineEntryModes();
    // Without the title exit below it, backing out of this screen empties the stack and leaves
    // through SceneSwitcher::Back. The stacks starting with 0 reach the title exit instead.
    Push(kScreenMainMenu);
    CreateScreen(kScreenMainMenu);
}

void MainMenuSeq::Push(uint32_t id) {
    if (count_ >= kScreenStackSize) {
        log::Error("menu: the screen stack is full (%u screens); \"%s\" (%u) is not opened", count_, MenuScreenName(id),
                   id);
        return;
    }
    stack_[count_++] = id;
}

void MainMenuSeq::RequestScreen(uint32_t id) {
    if (g_sequencer == nullptr) return;
    // There is a single slot: a later request replaces one that has not been served yet.
    g_sequencer->requestPending_ = true;
    g_sequencer->requested_ = id;
}

void MainMenuSeq::DropTopScreen() {
    if (g_sequencer == nullptr || g_sequencer->count_ == 0) return;
    // The zero test above keeps the unsigned count from wrapping. Once the state is kStateLeave, a
    // pending request is no longer served.
    if (--g_sequencer->count_ == 0) g_sequencer->state_ = kStateLeave;
}

bool MainMenuSeq::IsScreenInStack(uint32_t id) {
    if (g_sequencer == nullptr) return false;
    for (uint32_t entry : g_sequencer->stack_)
        if (entry == id) return true;
    return false;
}

bool MainMenuSeq::IsPreviousScreen(uint32_t id) {
    if (g_sequencer == nullptr) return false;
    if (g_sequencer->count_ < 2) return id == kScreenBack;
    return g_sequencer->stack_[g_sequencer->count_ - 2] == id;
}

MenuFrame* MainMenuSeq::GetMenuFrame() { return g_sequencer != nullptr ? g_sequencer->frame_.get() : nullptr; }

void MainMenuSeq::SetFrameHintAndWhiteBox(uint32_t layout, bool whiteBox) {
    if (MenuFrame* frame = GetMenuFrame()) {
        frame->SetHintLayout(layout);
        frame->SetWhiteBoxVisible(whiteBox);
    }
}

void MainMenuSeq::SetMenuSceneVisible(bool visible) {
    if (g_sequencer == nullptr || !g_sequencer->background_) return;
    g_sequencer->background_->SetVisible(visible);
    g_sequencer->frame_->SetVisible(visible);
    g_sequencer->frame_->SetDelegateEnabled(visible);
}

void MainMenuSeq::Update() {
    MainMenuBaseTask* current = GetCurrentScreen();
    // Checked ahead of the state machine, which stands still while the invitation is handled.
    // Between two screens there is no current one, so the invitation waits for the next screen.
    if (current != nullptr && current->AcceptsInvitation() && IsMenuInvitePending()) {
        const auto& leave = GetMenuNetworkQueries().leaveLobbyIfJoined;
        // Leaving the lobby and fading are both called in each update, not one after the other, so
        // they run side by side. The leave query is therefore called repeatedly until both report
        // done; an unset one counts as left.
        const bool left = !leave || leave();
        const bool faded = BrightnessFadeToBlack(0, OutgameTask::kFadeFrames);
        if (!left || !faded) return;
        // Must be set before the sequencer dies, as the destructor hands over to the join only
        // with this flag.
        invitationLeave_ = true;
        Kill();
        return;
    }
    switch (state_) {
        case kStateSettle: {
            const float b = GetScreenBrightness(0);
            // Ends at brightness 0 or when two updates in a row read the same value. Requests made
            // during the wait stay pending and are served in kStateRun.
            if (b == 0.0f || b == lastBrightness_) state_ = kStateRun;
            lastBrightness_ = b;
            break;
        }
        case kStateRun:
            if (requestPending_) {
                // First pass: the running screen moves to closing_ and the request stays pending.
                // The next update finds no current screen and opens the requested one. A screen
                // still closing from an earlier change is killed here at the latest.
                if (current_) {
                    closing_.KillTask();
                    closing_ = current_;
                    current_.Reset();
                } else {
                    OpenScreen(requested_, false);
                    requestPending_ = false;
                }
            }
            // A screen that went through GoToMenu or BackMenu set kStateLeave, which the base
            // class reports as finished. Opening does not wait for this, so a screen slow to
            // finish can live on beside its successor.
            if (auto* closing = closing_.As<MainMenuBaseTask>(); closing != nullptr && closing->IsFinished())
                closing_.KillTask();
            break;
        case kStateLeave:
            stopSoundOnDestroy_ = false;
            if (BrightnessFadeToBlack(0, OutgameTask::kFadeFrames)) LeaveToScene();
            break;
        default:
            break;
    }
}

void MainMenuSeq::OpenScreen(uint32_t id, bool direct) {
    // With direct the running screen is retired within this call; Update passes false because it
    // did so one update before.
    if (direct) {
        closing_.KillTask();
        closing_ = current_;
        current_.Reset();
    }
    // Going back creates the lower screen anew. From {0, 1, 12} the top becomes 1 and the main
    // menu is built again; from {0, 1} it becomes 0, an exit, and the menus are left.
    if (id == kScreenBack) {
        if (count_ > 0) --count_;
        if (count_ == 0) {
            state_ = kStateLeave;
            return;
        }
    } else {
        Push(id);
    }
    // At least one entry is left here. After a refused push this is still the old top, which is
    // then opened again. An exit id stays on the stack, where LeaveToScene reads it to choose the
    // scene.
    const uint32_t top = stack_[count_ - 1];
    if (IsMenuExit(top)) {
        state_ = kStateLeave;
        return;
    }
    CreateScreen(top);
}

void MainMenuSeq::CreateScreen(uint32_t id) {
    if (!IsMenuScreenTask(id)) return;
    MenuScreenFactory factory = g_factories[id];
    MainMenuBaseTask* screen = factory != nullptr ? factory(this, messagesA_, messagesB_)
                                                  : CreatePlaceholderScreen(this, id);
    if (screen == nullptr) return;
    // Set only after construction, so a screen's constructor still sees itself as not owned unless
    // its factory set the flag: ChangeHintLayout called there stores the layout but does not reach
    // the frame.
    screen->SetOwnedBySequencer(true);
    current_.Assign(screen);
}

void MainMenuSeq::LeaveToScene() {
    // Set ahead of the return for an empty stack, so that both ways out make the destructor
    // release the my-data state with force.
    leftMenus_ = true;
    if (count_ == 0) {
        SceneSwitcher::Back();
        return;
    }
    switch (stack_[count_ - 1]) {
        case kScreenExitToTitle:
        case kScreenMainMenu:
            SceneSwitcher::PushHistory(kSceneMainMenu);
            SceneSwitcher::Request(kSceneTitle);
            break;
        case kScreenExitToLessons:
            SceneSwitcher::PushHistory(kSceneMainMenu);
            SceneSwitcher::Request(kSceneAcademy);
            break;
        case kScreenExitToCharaSelectOnline:
        case kScreenExitToCharaSelectOnline2: {
            const MenuNetworkQueries& net = GetMenuNetworkQueries();
            // Both queries have to say yes. An unset one counts as no, and the main menu then goes
            // into the history as for the other exits.
            if (AskNetwork(net.isActive) && AskNetwork(net.isInternetMode)) {
                SceneSwitcher::SetReturnScene(kSceneMainMenu, 0);
            } else {
                SceneSwitcher::PushHistory(kSceneMainMenu);
            }
            SceneSwitcher::Request(kSceneCharacterSelect);
            break;
        }
        case kScreenExitToCharaSelect:
            SceneSwitcher::PushHistory(kSceneMainMenu);
            SceneSwitcher::Request(kSceneCharacterSelect);
            break;
        case kScreenExitToChallengeRanking:
            SceneSwitcher::PushHistory(kSceneMainMenu);
            SceneSwitcher::Request(kSceneChallengeRanking);
            break;
        default:
            break;
    }
}

}  // namespace gumo::menu
