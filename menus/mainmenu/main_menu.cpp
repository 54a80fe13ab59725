// Main menu (MainMenuScreen): menu screen 1, made by the sequencer's screen factory table
// (RegisterMainMenuScreens) when the title opens the menus and whenever the stack returns here.
//
// Rules of this screen:
// - Six slanted panels in two rows of three (the link table below); left and right wrap in a
//   row, up and down swap the rows. A cursor move made with two or more directions held is undone
//   (no sound). The message window under the panels describes the panel under the cursor.
// - Deciding a panel plays its "press"; once that has ended every panel and the message window
//   leave ("next_*", "out") and the sequencer opens the panel's screen. The internet panel is
//   greyed while the store is offline and refused then (sound 2005, nothing else). With fewer
//   than two input devices (the keyboard alone) the local multiplayer panel shows its black
//   variant, its decide sounds 2005 and is refused once "press" has ended. The message window
//   always describes the panel under the cursor (main-menu table 0-5); it takes the new text
//   once the cursor's "on" has given way to its loop.
// - The first decision of the internet panel waits two frames more after its "press" before the
//   panels leave.
// - A frame in which one shoulder button is let go while the other is not held handles no
//   cursor move and no back: both wait for the next frame.
// - Back: every panel and the windows leave ("out_*"); once the panels have ended the sequencer
//   leaves the menus for the title (screen id 0).
// - The first visit in a save file shows a one-time notice popup (online popup 46) once the six
//   panels have entered, and records it in the save data (bit 8 of the u32 at byte 12 of the
//   progress flags); the write's result is not looked at.
// - Pointer: a click on a panel moves the cursor there and decides it; a click on the footer's
//   decide or back hint presses that button in the next frame. While the popup is open the pointer does
//   not act on the panels.
// - The screen listens to the local users: a user taking or leaving a player slot recounts the
//   devices; taking one also hides the frame's controller layers.
// - Hooks run in the update pass; PostUpdate keeps the looks in step (panel loops after "on" /
//   "off", the black variant, the internet panel's colour, the description) without holding input.
//
// States (the base's): 2 fade in -> 4 start (OnInputStart) -> 7 input loop -> 0 leave (the
//   sequencer retires the screen). In 7 the motion waits below hold the input.
// Motions ("menu/main_menu.narc", scene "mainmenu", draw layer 80):
//   panels ("hitoride_panel", "minnade_panel", "lesson_panel", "challenge_panel", "internet_panel",
//     "mydata_panel"): "in_on" / "in_off" (fresh entry) or "back_in_on" / "back_in_off" (return),
//     all waited (kWaitIntro) until each has ended or loops; "on", "off", then "loop_on",
//     "loop_off"; "press" (waited, kWaitPress); "next_on", "next_off" (waited with the message
//     window, kWaitNext); "out_on", "out_off" (waited, kWaitLeave)
//   "minnade_panel" black set: "in_on_black", "in_off_black", "back_in_on_black",
//     "back_in_off_black", "loop_on_black", "loop_off_black", "on_black", "off_black",
//     "next_off_black", "out_on_black", "out_off_black", "out_black"
//   "message_window": "in", then "loop"; "out" (waited, kWaitNext); text cast "sysfont"
//     (main-menu table 0-5, sequencer box A)
//   "index_mainmenu": "out"
//   "internet_panel" casts "internet_panel1", "internet_panel2", "internet_logo", "gumo_00".."gumo_04"
//     take the grey colour
//   popup 0: "menu/window01_popup.narc" (CreateInternetPopup 46)
// Leaves to: screens 2, 3, 9, 15, 12, 4 (the panels), 0 (back: the title). Writes first: the
//   game-setting store (game type -1, challenge kind -1, at construction), the return memory
//   (cursor, kind 0, active), the online menu's entry mode and panel (0, internet panel), the
//   save's first-visit flag.
#include "menus/mainmenu/main_menu.h"

#include <bit>
#include <cstring>
#include <iterator>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/user_notice.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"
#include "src/system/user/user_id.h"

namespace gumo::menu {
namespace {

constexpr const char* kArchive = "menu/main_menu.narc";
constexpr const char* kScene = "mainmenu";
constexpr uint8_t kDrawLayer = 80;

enum Item : int32_t {
    kItemSolo = 0,       // "hitoride_panel"
    kItemLocal = 1,      // "minnade_panel"
    kItemLesson = 2,     // "lesson_panel"
    kItemChallenge = 3,  // "challenge_panel"
    kItemInternet = 4,   // "internet_panel"
    kItemMydata = 5,     // "mydata_panel"
    kItemCount = 6,
};

// Top row 0 1 2, bottom row 3 4 5: left and right wrap in the row, up and down change rows.
constexpr MenuCursorLink kLinks[kItemCount] = {
    {"hitoride_panel", 3, 3, 2, 1, 0, 0, 0, 0, 0},
    {"minnade_panel", 4, 4, 0, 2, 0, 0, 0, 0, 0},
    {"lesson_panel", 5, 5, 1, 0, 0, 0, 0, 0, 0},
    {"challenge_panel", 0, 0, 5, 4, 0, 0, 0, 0, 0},
    {"internet_panel", 1, 1, 3, 5, 0, 0, 0, 0, 0},
    {"mydata_panel", 2, 2, 4, 3, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

// The screen each panel opens.
constexpr uint32_t kItemScreens[kItemCount] = {kScreenSoloSelect,   kScreenLocalSelect,  kScreenAcademyMenu,
                                               kScreenChallengeMenu, kScreenInternetMenu, kScreenMydataMenu};

// The panels' pointer areas (window fractions, clockwise from the top left), id = item + 1.
constexpr float kPanelPoints[kItemCount][8] = {
    {0.0469f, 0.2315f, 0.3729f, 0.1954f, 0.3208f, 0.4963f, 0.0469f, 0.5287f},
    {0.3922f, 0.1889f, 0.6974f, 0.1556f, 0.6443f, 0.4583f, 0.3438f, 0.4944f},
    {0.7177f, 0.1519f, 0.9453f, 0.1241f, 0.9453f, 0.3009f, 0.6865f, 0.3333f},
    {0.0469f, 0.5704f, 0.2656f, 0.5444f, 0.2094f, 0.8741f, 0.0469f, 0.8935f},
    {0.2896f, 0.5398f, 0.638f, 0.4972f, 0.6062f, 0.675f, 0.2583f, 0.7176f},
    {0.6802f, 0.3704f, 0.9443f, 0.337f, 0.9443f, 0.6315f, 0.6286f, 0.6704f},
};
constexpr PointerArea kPanelAreas[kItemCount] = {
    {1, 4, kPanelPoints[0]}, {2, 4, kPanelPoints[1]}, {3, 4, kPanelPoints[2]},
    {4, 4, kPanelPoints[3]}, {5, 4, kPanelPoints[4]}, {6, 4, kPanelPoints[5]},
};
constexpr PointerAreaTable kPanelAreaTable = {0, kItemCount, kPanelAreas};
constexpr FooterArea kFooterAreas[] = {kFooterDecide, kFooterBack};

constexpr const char* kMessageLayer = "message_window";
constexpr const char* kMessageCast = "sysfont";
constexpr const char* kIndexLayer = "index_mainmenu";
constexpr const char* kInternetLayer = "internet_panel";
constexpr const char* kInternetCasts[] = {"internet_panel1", "internet_panel2", "internet_logo", "gumo_00",
                                          "gumo_01",         "gumo_02",         "gumo_03",       "gumo_04"};
constexpr uint8_t kOnlineShade = 255;
constexpr uint8_t kOfflineShade = 100;
constexpr const char* kMotionLoop = "loop";
constexpr uint8_t kDescriptionDrawLayer = 40;

constexpr uint32_t kHintReturnDecision = 1;
constexpr uint32_t kFirstVisitPopup = 0;
constexpr uint32_t kFirstVisitPopupId = 46;
constexpr size_t kFirstVisitWord = 12;  // byte offset in the progress flags
constexpr uint32_t kFirstVisitBit = 1u << 8;
constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeRefuse = 2005;
constexpr int32_t kPresenceMenus = 0;

enum WaitId : uint32_t {
    kWaitIntro = 1,  // the six panels enter
    kWaitPress = 2,  // the decided panel's "press"
    kWaitNext = 3,   // the panels' "next_*" and the message window's "out", then the item's screen
    kWaitLeave = 4,  // the panels' "out_*", then the title
};

// The motion a panel plays for a role, in its black variant when it has one.
struct PanelMotion {
    const char* normal;
    const char* black;
};
constexpr PanelMotion kIntroOn{kMotionInOn, "in_on_black"}, kIntroOff{kMotionInOff, "in_off_black"};
constexpr PanelMotion kBackOn{kMotionBackInOn, "back_in_on_black"}, kBackOff{kMotionBackInOff, "back_in_off_black"};
constexpr PanelMotion kOn{kMotionOn, "on_black"}, kOff{kMotionOff, "off_black"};
constexpr PanelMotion kLoopOn{kMotionLoopOn, "loop_on_black"}, kLoopOff{kMotionLoopOff, "loop_off_black"};
constexpr PanelMotion kNextOn{kMotionNextOn, kMotionNextOn}, kNextOff{kMotionNextOff, "next_off_black"};
constexpr PanelMotion kOutOn{kMotionOutOn, "out_on_black"}, kOutOff{kMotionOutOff, "out_off_black"};

class MainMenuScreen final : public CommonPopupOwnerMenuTask, public UserInfoEventListener {
public:
    MainMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
        : CommonPopupOwnerMenuTask(sequencer) {
        messagesA_ = messagesA;
        messagesB_ = messagesB;
        Input().SetPlayerDeviceMap(false, -1);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
        }
        if (UserIdManager* users = UserIdManager::GetInstance()) users->AddListener(this);
        deviceCount_ = Input().CountInputDevices();
        SetHintLayout(kHintReturnDecision);
        PlayLayerMotion(kMessageLayer, kMotionIn);
        PlayIntro();
        ReservePopups(1);
        RegisterPopup(kFirstVisitPopup, CreateInternetPopup(kFirstVisitPopupId, this));
        SetCursorTable(&kLinkTable);
        panelAreas_.SetAreas(&kPanelAreaTable);
        HoldDeviceLossGuard();
        Gumo::GameSettingRecord setting = *Gumo::GetGameSetting();
        setting.gameType = 0xFFFFFFFFu;
        setting.challengeKind = -1;
        Gumo::SetGameSetting(setting);
        LoadSeBanksForSet(kSeSet);
        PlayBgm(0, kBgmCue);
        StartBgm(0);
        SetRichPresenceKind(&presence_, kPresenceMenus);
        UpdateRichPresence(&presence_);
    }

    ~MainMenuScreen() override {
        if (messagesA_ != nullptr) messagesA_->Clear();
        DestroyPopups();
        ReleaseDeviceLossGuard();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        if (UserIdManager* users = UserIdManager::GetInstance()) users->RemoveListener(this);
    }

    // The device count follows the users taking and leaving player slots. A decided panel waits
    // while the primary user's taking a slot is being handled (the flag drops at the start of the
    // next update, as no platform request holds it).
    void OnUserInfoEvent(const UserInfoEvent& event, uintptr_t) override {
        if (event.kind != kUserSlotGained && event.kind != kUserSlotLost) return;
        if (event.kind == kUserSlotGained) {
            UserIdManager* users = UserIdManager::GetInstance();
            UserIdManagerBase* backend = users != nullptr ? users->Backend() : nullptr;
            if (backend != nullptr && event.record != nullptr && backend->GetPrimaryUserId() == event.record->userId)
                userChanged_ = true;
        }
        deviceCount_ = Input().CountInputDevices();
        if (event.kind == kUserSlotGained)
            if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->SetControllerLayersVisible(false);
    }

    // The devices are those of the input the screen reads.
    void SetInput(CommonInput* input) override {
        CommonPopupOwnerMenuTask::SetInput(input);
        deviceCount_ = Input().CountInputDevices();
    }

    void Update() override {
        // Nothing keeps a platform request running here, so the flag lasts until the next frame.
        userChanged_ = false;
        const uint32_t held = Input().GetHeld(0);
        released_ = heldBefore_ & ~held;
        heldBefore_ = held;
        CommonPopupOwnerMenuTask::Update();
    }

    void OnInputStart() override {
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) {
            frame->SetControllerLayersVisible(false);
            frame->UpdateUserNamePanel(this);
        }
        WaitMotionByName(GetScenePlayer(), kLinks[GetCursor()].layer, kWaitIntro);
    }

    uint32_t HitTestPointer(int x, int y) override {
        if (GetCurrentPopup() != -1) return kHitNone;
        // The footer's hints press decide and back (on a click; hovering them moves nothing).
        if (const FooterArea* hint = FindFooterArea(Input(), kFooterAreas, std::size(kFooterAreas)))
            return hint->button == kButtonB ? kHitCancel : kHitDecide;
        const int32_t id = panelAreas_.HitTest(static_cast<float>(x), static_cast<float>(y), 1920, 1080);
        if (id < 1 || id > kItemCount) return kHitNone;
        SetCursor(id - 1);
        return kHitItem + static_cast<uint32_t>(id - 1);
    }

    bool OnCursorMove(int32_t) override {
        if (std::popcount(Input().GetHeld(0) & kButtonDirections) >= 2) return false;
        moved_ = true;
        if (!ShoulderLetGo()) ShowCursorMoved();
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        switch (action) {
            case kActionDecide:
                Decide(cursor);
                break;
            case kActionCancel:
                cancelled_ = true;
                if (!ShoulderLetGo()) BeginLeave();
                break;
            default:
                break;
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitIntro:
                if (!ArePanelsSettled()) return true;
                OnPanelsReady();
                return false;
            case kWaitPress:
                if (detour_ > 0) {
                    --detour_;
                    return true;
                }
                if (userChanged_) return true;
                if (GetCursor() == kItemInternet && !internetPassed_) {
                    // The first internet decision goes round once more before the panels leave.
                    internetPassed_ = true;
                    detour_ = 1;
                    return true;
                }
                return OnPressEnded();
            case kWaitNext:
                if (!ArePanelsEnded()) return true;
                SelectItem(GetCursor());
                return false;
            case kWaitLeave:
                if (!ArePanelsEnded() || ShoulderLetGo()) return true;
                GetMenuReturnMemory().kind = 0;
                GoToMenu(kScreenExitToTitle, true);
                return false;
            default:
                return false;
        }
    }

    void PostUpdate() override {
        if (GetState() == kStateLeave) return;
        ShadeInternetPanel();
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->UpdateNameText();
        if (IsLayerMotion(kMessageLayer, kMotionIn) && IsLayerMotionEnded(kMessageLayer))
            PlayLayerMotion(kMessageLayer, kMotionLoop, true, IsInputLocked());
        if (GetState() != kStateInputLoop) return;
        Describe();
        if (!leaving_ && IsIdle()) FollowPanelLoops();
        // A move or a back held over from a frame in which a shoulder button was let go.
        if (ShoulderLetGo() || !IsIdle()) return;
        if (moved_) ShowCursorMoved();
        if (cancelled_) BeginLeave();
    }

private:
    PointerHitAreas panelAreas_;  // the six panels, in target pixels
    bool IsOnline() const {
        const auto& online = GetMenuNetworkQueries().isOnline;
        return online && online();
    }
    bool Black() const { return blackShown_; }

    // This frame one shoulder button was let go while the other is not held.
    bool ShoulderLetGo() {
        const uint32_t held = Input().GetHeld(0);
        return ((released_ & kButtonRightShoulder) != 0 && (held & kButtonLeftShoulder) == 0) ||
               ((released_ & kButtonLeftShoulder) != 0 && (held & kButtonRightShoulder) == 0);
    }

    // The cursor's move: its sound, the panels' "on" and "off"; the loops follow (FollowPanelLoops).
    void ShowCursorMoved() {
        moved_ = false;
        PlaySe(kSeCursor);
        const int32_t previous = GetPreviousCursor();
        if (previous != GetCursor()) {
            PlayPanel(previous, kOff);
            PlayPanel(GetCursor(), kOn);
        }
        loopPending_ = true;
    }

    void PlayPanel(int32_t item, const PanelMotion& m, bool restart = true) {
        if (item < 0 || item >= kItemCount) return;
        PlayLayerMotion(kLinks[item].layer, item == kItemLocal && Black() ? m.black : m.normal, restart,
                        IsInputLocked());
    }

    // Fresh entry or return from a screen; the local panel takes its black variant with fewer
    // than two devices.
    void PlayIntro() {
        MenuReturnMemory& memory = GetMenuReturnMemory();
        const bool back = memory.active != 0;
        if (back) {
            InitCursor(static_cast<int32_t>(memory.cursor));
        } else if (memory.flag2 != 0) {
            memory.flag2 = 0;
            InitCursor(static_cast<int32_t>(memory.cursor));
        }
        if (GetCursor() < 0 || GetCursor() >= kItemCount) InitCursor(kItemSolo);
        blackShown_ = deviceCount_ < 2;
        for (int32_t i = 0; i < kItemCount; ++i) {
            const bool on = i == GetCursor();
            PlayPanel(i, back ? (on ? kBackOn : kBackOff) : (on ? kIntroOn : kIntroOff));
        }
    }

    bool ArePanelsSettled() const {
        for (const MenuCursorLink& l : kLinks) {
            TideWalk::Layer* layer = FindLayer(GetScenePlayer(), l.layer);
            if (layer != nullptr && !layer->IsAnimationEnded() && !layer->IsLooping()) return false;
        }
        return true;
    }
    bool ArePanelsEnded() const {
        for (const MenuCursorLink& l : kLinks)
            if (!IsLayerMotionEnded(l.layer)) return false;
        return true;
    }

    void OnPanelsReady() {
        uint8_t* flags = Gumo::GetGameProgressFlags();
        if (flags == nullptr) return;
        uint32_t word = 0;
        std::memcpy(&word, flags + kFirstVisitWord, sizeof word);
        if ((word & kFirstVisitBit) != 0 || GetPopup(kFirstVisitPopup) == nullptr) return;
        OpenPopup(kFirstVisitPopup);
        word |= kFirstVisitBit;
        std::memcpy(flags + kFirstVisitWord, &word, sizeof word);
        save::WriteSaveBlock(0, Gumo::GetGameSaveRecord(), static_cast<uint32_t>(Gumo::kGameSaveSize), true);
    }

    void Decide(int32_t cursor) {
        if (cursor < 0 || cursor >= kItemCount) return;
        if (cursor == kItemInternet && !IsOnline()) {
            PlaySe(kSeRefuse);
            return;
        }
        loopPending_ = false;
        PlayLayerMotion(kLinks[cursor].layer, kMotionPress);
        if (messagesA_ != nullptr) messagesA_->SetVisible(true);
        PlaySe(cursor == kItemLocal && Black() ? kSeRefuse : kSeDecide);
        WaitMotionByName(GetScenePlayer(), kLinks[cursor].layer, kWaitPress);
    }

    // True: a further wait was armed.
    bool OnPressEnded() {
        const int32_t cursor = GetCursor();
        if (cursor == kItemLocal && Black()) {
            PlayPanel(cursor, kLoopOn);
            return false;
        }
        for (int32_t i = 0; i < kItemCount; ++i) PlayPanel(i, i == cursor ? kNextOn : kNextOff);
        PlayLayerMotion(kMessageLayer, kMotionOut);
        PlayLayerMotion(kIndexLayer, kMotionOut);
        describe_ = true;
        WaitMotionByName(GetScenePlayer(), kMessageLayer, kWaitNext);
        return true;
    }

    void SelectItem(int32_t item) {
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.cursor = static_cast<uint32_t>(item);
        if (item == kItemInternet) {
            Gumo::Online::SetNetTopMenuEntryMode(0);
            Gumo::Online::SetNetTopMenuPanel(0);
        }
        memory.kind = 0;
        memory.active = 1;
        GoToMenu(kItemScreens[item], true);
    }

    void BeginLeave() {
        cancelled_ = false;
        if (leaving_) return;
        PlaySe(kSeBack);
        leaving_ = true;
        loopPending_ = false;
        for (int32_t i = 0; i < kItemCount; ++i) PlayPanel(i, i == GetCursor() ? kOutOn : kOutOff);
        if (Black()) PlayLayerMotion(kLinks[kItemLocal].layer, "out_black");
        PlayLayerMotion(kMessageLayer, kMotionOut);
        PlayLayerMotion(kIndexLayer, kMotionOut, true, true);
        describe_ = true;
        WaitMotionByName(GetScenePlayer(), kLinks[kItemSolo].layer, kWaitLeave);
    }

    void ShadeInternetPanel() {
        if (GetScenePlayer() == nullptr) return;
        const uint8_t v = IsOnline() ? kOnlineShade : kOfflineShade;
        const TideWalkLayerHandle panel = GetScenePlayer()->GetLayer(kInternetLayer);
        for (const char* cast : kInternetCasts) panel.GetCast(cast).SetColorRGB(v, v, v);
    }

    // The description follows the window while it moves and changes with the cursor.
    void Describe() {
        if (!describe_ || messagesA_ == nullptr || GetScenePlayer() == nullptr) return;
        const TideWalk::Layer* window = FindLayer(GetScenePlayer(), kMessageLayer);
        if (window == nullptr || window->IsAnimationEnded() || window->IsLooping()) describe_ = false;
        const int32_t cursor = GetCursor();
        const uint32_t index = cursor >= 0 && cursor < kItemCount ? static_cast<uint32_t>(cursor) : 0;
        ShowMessageAtCast(messagesA_, ReadCastTextValues(GetScenePlayer()->GetLayer(kMessageLayer).GetCast(kMessageCast)),
                          0, index, kDescriptionDrawLayer);
    }

    // Not a wait: the loops follow "on" / "off" while input goes on.
    void FollowPanelLoops() {
        const bool black = deviceCount_ < 2;
        if (!loopPending_) {
            if (black != blackShown_) {
                blackShown_ = black;
                PlayPanel(kItemLocal, GetCursor() == kItemLocal ? kLoopOn : kLoopOff);
            }
            return;
        }
        const int32_t previous = GetPreviousCursor();
        if (previous >= 0 && previous < kItemCount && !IsLayerMotionEnded(kLinks[previous].layer)) return;
        if (previous != GetCursor()) PlayPanel(previous, kLoopOff);
        PlayPanel(GetCursor(), kLoopOn);
        loopPending_ = false;
        describe_ = true;
    }

    RichPresenceState presence_;
    int32_t deviceCount_ = 1;
    bool blackShown_ = false;
    bool loopPending_ = true;
    bool describe_ = true;
    bool leaving_ = false;
    bool userChanged_ = false;  // the primary user took a slot this frame
    bool internetPassed_ = false;  // the internet panel's first decision went round
    int detour_ = 0;               // frames the decided panel still waits after its "press"
    bool moved_ = false;           // a cursor move not yet shown (sound, "on" / "off")
    bool cancelled_ = false;       // a back not yet acted on
    uint32_t heldBefore_ = 0;      // the buttons held in the previous update
    uint32_t released_ = 0;        // let go since the previous update
};

}  // namespace

MainMenuBaseTask* CreateMainMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new MainMenuScreen(sequencer, messagesA, messagesB);
}

void RegisterMainMenuScreens() { RegisterMenuScreen(kScreenMainMenu, CreateMainMenuScreen); }

}  // namespace gumo::menu
