// Local multiplayer selection (LocalSelectScreen): menu screen 3, made by the sequencer's screen
// factory table when the main menu's "minnade_panel" is chosen, or when the menus resume after a
// local match.
//
// Rules of this screen:
// - First a rule panel (classic or fever, rule_panels.h); deciding one opens the mode popup
//   (ModeSelectDialog): a versus match of two to four players ("window_vs") or the local
//   tournament of three to eight entrants ("window_tournament"); left and right wrap between them.
// - Versus continues in the controller binding dialog (seats 1P-4P on the keyboard, pads and
//   computers); the tournament in the person/CPU dialog (players max(3, devices)..8, computers
//   0..players - devices, or exactly players - 1 with the keyboard alone). A cancel at either step
//   brings back the panels with the chosen panel under the cursor.
// - Starting: the panels leave; once the message window has left the store is written as
//   SetupVersusMatch (rule, players, players - people) or Setup8PMatch (rule, entrants,
//   computers) write it, the rich presence becomes kind 5 / 6 (versus, classic / fever) or 7 / 8
//   (tournament) with the player count, and the menus leave for character select (exit 16).
// - Fewer than two input devices send the screen back to the main menu, which then puts its
//   cursor on this panel. Back on the panels leaves for the main menu too.
// - While a network session runs the lobby owner's cursor and actions are mirrored to the other
//   members (menu_mirror.h): guests replay them in place of their own input. While the screen is
//   faded for more than 600 frames in a session, the connection counts as lost.
// - The screen holds the device-loss guard while the panels are active (not while a mode or a
//   sub-dialog is open).
// - Hooks run in the update pass; Update runs the mirror's gate before the base's input step.
//
// States (the base's): 2 fade in -> 4 start (OnInputStart) -> 7 input loop -> 11 leaving (fade out)
//   -> 0; going back: 7 -> 0 through BackMenu / GoToMenu. Phases inside 7: 0 panels, 1 help,
//   4 mode popup, 5 binding or person/CPU dialog.
// Motions ("menu/ruleselect.narc", scene "ruleselect", draw layer 40):
//   "gumotwo_panel", "fever_panel": "in_on" / "in_off" (waited, kWaitPanelsIn), "on", "off",
//     "loop_on", "loop_off", "press" (waited, kWaitPanelPress), "next_on" / "next_off",
//     "out_on" / "out_off" ("fever_panel" waited, kWaitBack)
//   "message_window" "in", "out" (waited, kWaitStart; text "sysfont0"); "index" poses
//   "typ_minnade", "sab_index_off", "in", "out"; "slogo_gumotwo", "slogo_fever" "in", "out";
//   "window_hint" poses "typ_gumotwo" / "typ_fever", "in", "out" (text "sysfont1")
//   mode popup ("arcade_select/minnade/minnade.narc", scene "style_select01_popup", draw layer 39):
//   "window_mode_select" "in" (waited by the popup), "out" (waited by the popup), text "sysfont2";
//   "window_vs", "window_tournament": "in_on" / "in_off", "on", "off" (sampled and played),
//   "press" (waited by the popup), "out_on" / "out_off"
//   binding dialog: scene "style_select02_popup" of the same project (bind_controller_dialog.cpp)
//   person/CPU dialog: person_com_dialog.cpp, draw layer 39
// Leaves to: 16 (character select), after setting return slot 0 of the scene switch; back: 37
//   (or 1 when the main menu is not below). Writes first: the game-setting store (game type 1,
//   play kind 0, classic, two players, set-up byte 1, player record 1 not an endless opponent, at
//   construction; the match's set-up on starting), the return memory (panel, kind 3; on a device
//   loss cursor 1 and the main menu's flag), the rule reset of the pre-game settings, the input's
//   player-to-device map (binding dialog).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "menus/setup/bind_controller_dialog.h"
#include "menus/setup/menu_mirror.h"
#include "menus/setup/person_com_dialog.h"
#include "menus/setup/rule_panels.h"
#include "menus/setup/setup_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"
#include "src/system/user/user_id.h"

namespace gumo::menu {
namespace {

enum Item : int32_t {
    kItemClassic = 0,  // "gumotwo_panel"
    kItemFever = 1,    // "fever_panel"
    kItemHelp = 2,     // "window_hint"
    kItemCount = 3,    // rows 3-6 of the table are never selected here
};

constexpr uint32_t kSceneWord = 0;
constexpr MenuCursorLink kLinks[] = {
    {"gumotwo_panel", 0, 0, 1, 1, 0, 0, 0, 0, kSceneWord},
    {"fever_panel", 1, 1, 0, 0, 0, 0, 0, 0, kSceneWord},
    {"window_hint", 2, 2, 2, 2, 0, 0, 0, 0, kSceneWord},
    {"controller_conect_popup_bg", 3, 3, 3, 3, 0, 0, 0, 0, kSceneWord},
    {"hai_panel", 4, 4, 4, 4, 0, 0, 0, 0, kSceneWord},
    {"iie_panel", 5, 5, 5, 5, 0, 0, 0, 0, kSceneWord},
    {"style_select01_popup", 6, 6, 6, 6, 0, 0, 0, 0, kSceneWord},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

enum Phase : uint32_t {
    kPhasePanels = 0,
    kPhaseHelp = 1,
    kPhaseModePopup = 4,
    kPhaseSubDialog = 5,
};

enum Mode : int32_t {
    kModeVersus = 0,      // "window_vs": the binding dialog
    kModeTournament = 1,  // "window_tournament": the person/CPU dialog
};

enum WaitId : uint32_t {
    kWaitPanelsIn = 1,    // both panels enter
    kWaitPanelPress = 2,  // the decided panel's "press", then the mode popup opens
    kWaitStart = 3,       // the message window leaves, then the match is set up
    kWaitBack = 4,        // "fever_panel" leaves, then back to the main menu
};

constexpr const char* kProjectArchive = "arcade_select/minnade/minnade.narc";
constexpr uint8_t kDrawLayer = 40;
constexpr uint8_t kPopupDrawLayer = 39;
constexpr uint32_t kHintHelpReturnDecision = 0;
constexpr uint32_t kMemoryKindLocal = 3;
constexpr uint32_t kFadedFramesLimit = 600;
constexpr float kFadedBrightness = 8.0f;

constexpr FooterArea kModeAreas[2] = {{kButtonLeft, 0.22f, 0.34f, 0.48f, 0.48f}, {kButtonRight, 0.51f, 0.34f, 0.78f, 0.48f}};

constexpr int32_t kPresenceVersus[2] = {5, 6};
constexpr int32_t kPresenceTournament[2] = {7, 8};

constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeRefuse = 2005;

// The mode popup (ModeSelectDialog): a child task over the scene "style_select01_popup".
// States: 0 closed; Open -> 1 opening (window "in") -> 3 active; decide -> 4 pressed (the item's
// "press") -> 2 closing (window "out") -> 0; back -> 2 -> 0. Result 0 decided, 1 cancelled.
class ModeSelectDialog final : public TaskBase {
public:
    enum State : uint32_t { kClosed = 0, kOpening = 1, kClosing = 2, kActive = 3, kPressed = 4 };
    enum Result : uint32_t { kDecided = 0, kCancelled = 1 };

    ModeSelectDialog(OutgameTask* owner, ResTideWalkProject* project, MessageManager* text)
        : TaskBase(1, owner), owner_(owner), text_(text) {
        if (project == nullptr) return;
        player_ = new TideWalkScenePlayer(this, project, "style_select01_popup");
        player_->SetLayer(kPopupDrawLayer);
        player_->SetVisible(false);
        for (size_t i = 0; i < std::size(kLayers); ++i) layers_[i] = player_->GetLayer(kLayers[i].name);
    }
    ~ModeSelectDialog() override {
        for (TideWalkLayerHandle& l : layers_) l.ReleaseRef();
        delete player_;
    }

    void Open() {
        if (text_ != nullptr) savedDrawLayer_ = text_->GetDrawLayer();
        if (player_ != nullptr) player_->SetVisible(true);
        for (size_t i = 0; i < std::size(kLayers); ++i) Play(i, Chosen(i) ? kLayers[i].inChosen : kLayers[i].inOther);
        SampleOnOff();
        state_ = kOpening;
    }
    bool IsOpen() const { return state_ != kClosed; }
    uint32_t GetResult() const { return result_; }
    int32_t GetCursor() const { return cursor_; }
    uint32_t GetState() const { return state_; }
    // An open popup closes as cancelled (the screen leaves); a closed or closing one stays so.
    void Cancel() {
        if (state_ == kClosed || state_ == kClosing) return;
        result_ = kCancelled;
        Close();
    }

    void Update() override {
        CommonInput& in = owner_->Input();
        switch (state_) {
            case kOpening:
                if (Ended(0)) {
                    PlaceText();
                    state_ = kActive;
                }
                break;
            case kActive:
                if (in.IsTriggered(0, kButtonDecide)) {
                    result_ = kDecided;
                    Press();
                    PlaySe(kSeDecide);
                    state_ = kPressed;
                } else if (in.IsTriggered(0, kButtonB)) {
                    result_ = kCancelled;
                    Close();
                    PlaySe(kSeBack);
                } else if (in.IsTriggered(0, kButtonLeft) || in.IsTriggered(0, kButtonRight)) {
                    cursor_ = (cursor_ + 1) % 2;
                    for (size_t i = 1; i < std::size(kLayers); ++i) Play(i, Chosen(i) ? kMotionOn : kMotionOff);
                    PlaceText();
                    PlaySe(kSeCursor);
                }
                break;
            case kPressed:
                if (Ended(static_cast<size_t>(cursor_) + 1)) Close();
                break;
            case kClosing:
                if (Ended(0)) {
                    if (player_ != nullptr) player_->SetVisible(false);
                    state_ = kClosed;
                }
                break;
            default:
                break;
        }
    }

private:
    struct LayerMotions {
        const char* name;
        const char* inChosen;
        const char* inOther;
        const char* outChosen;
        const char* outOther;
    };
    // Row 0 is the window (always its chosen columns), rows 1 and 2 the modes.
    static constexpr LayerMotions kLayers[] = {
        {"window_mode_select", kMotionIn, kMotionIn, kMotionOut, kMotionOut},
        {"window_vs", kMotionInOn, kMotionInOff, kMotionOutOn, kMotionOutOff},
        {"window_tournament", kMotionInOn, kMotionInOff, kMotionOutOn, kMotionOutOff},
    };
    static constexpr uint32_t kModeTexts[2] = {51, 55};  // main-menu table, group 0
    static constexpr uint8_t kTextDrawLayer = 1;

    bool Chosen(size_t row) const { return row == 0 || static_cast<int32_t>(row) - 1 == cursor_; }
    void Play(size_t row, const char* motion) {
        if (layers_[row]) layers_[row].PlayAnimation(layers_[row].GetAnimationId(motion), true);
    }
    bool Ended(size_t row) const { return layers_[row].IsEmpty() || layers_[row].IsAnimationEnded(); }
    bool IsPlaying(size_t row, const char* motion) const {
        const char* current = layers_[row] ? layers_[row].Get()->GetCurrentAnimationName() : nullptr;
        return current != nullptr && std::strcmp(current, motion) == 0;
    }
    void SampleOnOff() {
        if (player_ == nullptr) return;
        for (size_t i = 1; i < std::size(kLayers); ++i)
            player_->SampleAnimationStart(layers_[i], Chosen(i) ? kMotionOn : kMotionOff);
    }
    void Press() {
        const size_t chosen = static_cast<size_t>(cursor_) + 1;
        Play(chosen, kMotionOn);
        if (player_ != nullptr) player_->UpdateAnimation();
        Play(chosen, kMotionPress);
        for (size_t i = 1; i < std::size(kLayers); ++i) {
            if (i == chosen || !(IsPlaying(i, kMotionOn) || IsPlaying(i, kMotionInOn))) continue;
            Play(i, kMotionOff);
            PlaySe(kSeCursor);
        }
    }
    void Close() {
        for (size_t i = 0; i < std::size(kLayers); ++i) Play(i, Chosen(i) ? kLayers[i].outChosen : kLayers[i].outOther);
        if (text_ != nullptr) {
            text_->Clear();
            text_->SetDrawLayer(savedDrawLayer_);
        }
        state_ = kClosing;
    }
    void PlaceText() {
        ShowMessageAtCast(text_, ReadCastTextValues(layers_[0].GetCast("sysfont2")), 0, kModeTexts[cursor_],
                          kTextDrawLayer);
    }

    OutgameTask* owner_;
    MessageManager* text_;  // the sequencer's second message box
    TideWalkScenePlayer* player_ = nullptr;
    TideWalkLayerHandle layers_[std::size(kLayers)];
    int32_t cursor_ = 0;
    uint32_t state_ = kClosed;
    uint32_t result_ = kCancelled;
    uint8_t savedDrawLayer_ = 0;
};

class LocalSelectScreen final : public RulePanelsScreen, public UserInfoEventListener {
public:
    LocalSelectScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
        : RulePanelsScreen(sequencer, messagesA, messagesB,
                           {kDrawLayer, "typ_minnade", kItemHelp, kFooterHelp}),
          mirror_(kItemCount) {
        Input().SetPlayerDeviceMap(false, -1);
        mirror_.SetLink(GetMenuMirrorLink());
        if (mirror_.IsActive()) {
            mirror_.GetLink()->SetQueueHold(true);
            mirror_.GetLink()->ClearLocalEntry();
        }
        WriteStore();
        ResTideWalkProject* project = LoadMenuProjectFile(this, kProjectArchive);
        mode_ = new ModeSelectDialog(this, project, messagesB_);
        personCom_ = new PersonComDialog(this, kPopupDrawLayer, [this](PersonComDialog& d) { SyncCpuRange(d); });
        bind_ = new BindControllerDialog(this, project);
        if (UserIdManager* users = UserIdManager::GetInstance()) users->AddListener(this);
        inputDevices_ = Input().CountInputDevices();
        SetHintLayout(kHintHelpReturnDecision);
        RefreshFrame(this);
        MenuReturnMemory& memory = GetMenuReturnMemory();
        const int32_t cursor = memory.active != 0 && memory.kind != 0 ? static_cast<int32_t>(memory.cursor) : 0;
        memory.active = 0;
        EnterPanels(cursor, false);
        SetCursorTable(&kLinkTable);
        TakeGuard();
        ResetRulesOnEntry() = 1;
    }

    ~LocalSelectScreen() override {
        if (mirror_.IsActive()) {
            mirror_.GetLink()->SetQueueHold(false);
            mirror_.GetLink()->ClearLocalEntry();
        }
        if (guardHeld_) ReleaseDeviceLossGuard();
        if (messagesB_ != nullptr) messagesB_->Clear();
        if (UserIdManager* users = UserIdManager::GetInstance()) users->RemoveListener(this);
    }

    // A user taking or leaving a player slot recounts the devices; one leaving with fewer than two
    // devices left sends the screen back to the main menu at once, whatever is open.
    void OnUserInfoEvent(const UserInfoEvent& event, uintptr_t) override {
        if (event.kind != kUserSlotGained && event.kind != kUserSlotLost) return;
        inputDevices_ = Input().CountInputDevices();
        if (event.kind == kUserSlotLost) LeaveForMissingDevice();
    }

    // Tests give the screen its own link.
    void SetMirrorLink(MenuMirrorLink* link) {
        mirror_.SetLink(link);
        mirror_.Reset();
    }

    void OnInputStart() override { StartPanels(kWaitPanelsIn); }

    void Update() override {
        WatchFade();
        const bool takesInput = MirrorGate();
        SetInputAccepted(takesInput && !guest_ && phase_ != kPhaseModePopup && phase_ != kPhaseSubDialog && !leaving_);
        if (takesInput && guest_) TakeOwnerRecord();
        RulePanelsScreen::Update();
    }

    uint32_t HitTestItems(int x, int y) override {
        return phase_ == kPhasePanels ? RulePanelsScreen::HitTestItems(x, y) : kHitNone;
    }

    bool OnCursorMove(int32_t cursor) override {
        if (!IsSingleDirection()) return false;
        if (IsPanel(cursor)) MovePanelCursor();
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        switch (action) {
            case kActionDecide:
                actions_ |= MirrorRecord::kDecided;
                Decide(cursor);
                break;
            case kActionCancel:
                actions_ |= MirrorRecord::kCancelled;
                Cancel(cursor);
                break;
            case kActionX:
                actions_ |= MirrorRecord::kButtonX;
                break;
            case kActionY:
                actions_ |= MirrorRecord::kHelp;
                Help(cursor);
                break;
            default:
                break;
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitPanelsIn:
                return !ArePanelsSettled();
            case kWaitPanelPress:
                OpenModePopup();
                return false;
            case kWaitStart:
                StartMatch();
                return false;
            case kWaitBack:
                BackToMainMenu();
                return false;
            default:
                return false;
        }
    }

    void PostUpdate() override {
        if (GetState() == kStateLeave) return;
        const bool help = StepPanelsFrame(phase_ == kPhasePanels);
        ModePopupPointer();
        if (GetState() != kStateInputLoop) return;
        UpdatePanelTexts();
        WatchDevices();
        if (phase_ == kPhaseModePopup && !mode_->IsOpen()) {
            if (mode_->GetResult() == ModeSelectDialog::kDecided) {
                OpenSubDialog();
            } else {
                ReturnToPanels();
            }
        } else if (phase_ == kPhaseSubDialog) {
            PollSubDialog();
        } else if (help && IsIdle() && !guest_) {
            OnAction(kActionY, GetCursor());
        }
        if (!guest_) mirror_.EndOwnerFrame(GetCursor(), actions_);
        actions_ = 0;
    }

private:
    // Player record 1 is no endless opponent.
    static void WriteStore() {
        WriteSelectionStore(Gumo::kGameVersus);
        Gumo::PlayerSettingRecord second = *Gumo::GetPlayerSetting(1);
        second.flags = static_cast<uint16_t>(second.flags & ~Gumo::kFlagEndlessOpponent);
        Gumo::SetPlayerSetting(1, second);
    }

    void TakeGuard() {
        if (guardHeld_) return;
        HoldDeviceLossGuard();
        guardHeld_ = true;
    }
    void GiveGuard() {
        if (!guardHeld_) return;
        ReleaseDeviceLossGuard();
        guardHeld_ = false;
    }

    // The mirror's gate; false when the screen takes no input this frame. Sets guest_.
    bool MirrorGate() {
        guest_ = mirror_.IsActive() && !mirror_.IsOwner();
        return mirror_.BeginFrame();
    }

    // A guest takes the owner's record of every frame; one that moves the cursor or acts waits
    // until the screen takes input (the records after it wait in the ring meanwhile).
    void TakeOwnerRecord() {
        if (!ownerRecordPending_) {
            ownerRecord_ = mirror_.TakeRecord();
            ownerRecordPending_ =
                ownerRecord_.actions != 0 || (ownerRecord_.cursor >= 0 && ownerRecord_.cursor != GetCursor());
        }
        if (!ownerRecordPending_ || !IsIdle()) return;
        ownerRecordPending_ = false;
        ReplayOwnerRecord(ownerRecord_);
    }

    // A guest plays the owner's cursor and actions.
    void ReplayOwnerRecord(const MirrorRecord& r) {
        const int32_t previous = GetCursor();
        const bool help = (r.actions & MirrorRecord::kHelp) != 0;
        const bool cancel = (r.actions & MirrorRecord::kCancelled) != 0;
        if (previous == kItemHelp && (help || cancel)) {
            Cancel(kItemHelp);
            return;
        }
        if (help && r.cursor == kItemHelp) {
            Help(previous);
            return;
        }
        if (r.cursor >= 0 && r.cursor != previous && IsPanel(r.cursor) && IsPanel(previous)) {
            MoveCursor(r.cursor, previous);
            MovePanelCursor();
            cursorMoved = false;
        }
        if (cancel) {
            Cancel(GetCursor());
        } else if ((r.actions & MirrorRecord::kDecided) != 0) {
            Decide(GetCursor());
        }
    }

    void WatchFade() {
        if (!mirror_.IsActive()) return;
        const float b = GetScreenBrightness(0);
        if (b < -kFadedBrightness || b > kFadedBrightness) {
            if (++fadedFrames_ > kFadedFramesLimit) mirror_.GetLink()->HandleConnectionLost();
        } else {
            fadedFrames_ = 0;
        }
    }

    // Fewer than two devices: back to the main menu, which puts its cursor on this panel.
    void WatchDevices() {
        inputDevices_ = Input().CountInputDevices();
        LeaveForMissingDevice();
    }
    void LeaveForMissingDevice() {
        if (inputDevices_ >= 2 || leaving_ || GetState() != kStateInputLoop) return;
        // What is open closes with the screen and decides nothing more.
        if (phase_ == kPhaseHelp) CloseRuleHint();
        if (phase_ == kPhaseModePopup) mode_->Cancel();
        if (phase_ == kPhaseSubDialog && mode_->GetCursor() != kModeVersus) personCom_->Cancel();
        // (The binding dialog closes itself as cancelled once only the keyboard is left.)
        phase_ = kPhasePanels;
        LeaveBack();
        GetMenuReturnMemory().flag2 = 1;
    }

    void ModePopupPointer() {
        if (phase_ != kPhaseModePopup || mode_->GetState() != ModeSelectDialog::kActive) return;
        CommonInput& in = Input();
        const FooterArea* area = FindFooterArea(in, kModeAreas, std::size(kModeAreas));
        const bool click = in.TakeMouseClick(true);
        if (area == nullptr) return;
        const int32_t mode = area == &kModeAreas[0] ? kModeVersus : kModeTournament;
        uint32_t press = 0;
        if (in.IsMouseInUse() && mode_->GetCursor() != mode) press |= area->button;
        if (click) press |= kButtonA;
        if (press != 0) in.KeepPointerDevice(press);
    }

    void Decide(int32_t cursor) {
        if (IsPanel(cursor)) {
            PlayLayerMotion(kLinks[cursor].layer, kMotionPress);
            PlaySe(kSeDecide);
            MenuReturnMemory& memory = GetMenuReturnMemory();
            memory.active = 1;
            memory.kind = kMemoryKindLocal;
            memory.cursor = static_cast<uint32_t>(cursor);
            WaitMotionByName(RulePlayer(), kLinks[cursor].layer, kWaitPanelPress);
        } else if (cursor == kItemHelp) {
            PlaySe(kSeRefuse);
        }
    }

    void Cancel(int32_t cursor) {
        if (IsPanel(cursor)) {
            LeaveBack();
            PlaySe(kSeBack);
        } else if (cursor == kItemHelp) {
            CloseRuleHint();
            phase_ = kPhasePanels;
            PlaySe(kSeBack);
        }
    }

    void Help(int32_t cursor) {
        if (phase_ == kPhasePanels && IsPanel(cursor)) {
            OpenRuleHint(cursor);
            phase_ = kPhaseHelp;
        } else if (phase_ == kPhaseHelp) {
            Cancel(kItemHelp);
        }
    }

    void LeaveBack() {
        leaving_ = true;
        LeavePanels(GetCursor(), kMotionOutOn, kMotionOutOff);
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.active = 1;
        memory.cursor = 1;
        memory.kind = 0;
        mirror_.RequestWait();
        WaitMotionByName(RulePlayer(), kLinks[kItemFever].layer, kWaitBack);
    }

    void OpenModePopup() {
        chosenRule_ = GetCursor();
        GiveGuard();
        mode_->Open();
        phase_ = kPhaseModePopup;
        decided = false;
    }

    void OpenSubDialog() {
        const int32_t devices = inputDevices_;
        if (mode_->GetCursor() == kModeVersus) {
            bind_->Open();
        } else {
            const PersonComDialog::SelectorParams total{true, static_cast<int8_t>(std::max(3, devices)), 8};
            const PersonComDialog::SelectorParams cpu{true, static_cast<int8_t>(devices > 1 ? 0 : 7),
                                                      static_cast<int8_t>(devices > 1 ? 8 - devices : 7)};
            personCom_->Open(total, cpu, 1);
        }
        phase_ = kPhaseSubDialog;
    }

    void SyncCpuRange(PersonComDialog& d) {
        const int32_t t = d.GetTotalValue();
        const int32_t devices = inputDevices_;
        if (mode_->GetCursor() == kModeTournament) {
            if (devices > 1) {
                d.SetCpuRange(0, std::max(0, t - devices));
            } else {
                d.SetCpuRange(t - 1, t - 1);
            }
        } else {
            const int32_t cpus = devices > 1 ? t - devices : t - 1;
            d.SetCpuRange(cpus, cpus);
        }
    }

    void PollSubDialog() {
        bool started = false;
        if (mode_->GetCursor() == kModeVersus) {
            if (bind_->IsBusy()) return;
            started = bind_->GetResult() == BindControllerDialog::kResultDecided;
            if (started) {
                playerCount_ = bind_->GetPlayers();
                people_ = bind_->GetPeople();
            }
        } else {
            if (personCom_->IsBusy()) return;
            started = personCom_->GetResult() == PersonComDialog::kResultDecided;
            if (started) playerCount_ = personCom_->GetTotalValue();
        }
        if (started) {
            BeginStart();
        } else {
            ReturnToPanels();
        }
    }

    void ReturnToPanels() {
        phase_ = kPhasePanels;
        cancelled = false;
        SetPanelMotionPending(true);
        if (messagesB_ != nullptr) messagesB_->Clear();
        InitCursor(chosenRule_);
        TakeGuard();
    }

    // The panels leave; once the message window has left the match is set up.
    void BeginStart() {
        phase_ = kPhasePanels;
        LeavePanels(chosenRule_, kMotionNextOn, kMotionNextOff);
        decided = false;
        leaving_ = true;
        WaitMotionByName(RulePlayer(), kMessageLayer, kWaitStart);
    }

    void StartMatch() {
        const int32_t panel = IsPanel(chosenRule_) ? chosenRule_ : kItemClassic;
        const uint32_t rule = RuleOfPanel(panel);
        int32_t kind = 0;
        if (mode_->GetCursor() == kModeVersus) {
            Gumo::SetupVersusMatch(rule, static_cast<Gumo::u8>(playerCount_),
                                   static_cast<uint32_t>(std::max(playerCount_ - people_, 0)));
            kind = kPresenceVersus[panel];
        } else {
            Gumo::Setup8PMatch(rule, static_cast<Gumo::u8>(playerCount_),
                               static_cast<Gumo::u8>(std::max(personCom_->GetCpuValue(), 0)));
            kind = kPresenceTournament[panel];
        }
        SetRichPresenceKind(&presence_, kind);
        SetRichPresenceValues(&presence_, playerCount_, kPresenceUnset, kPresenceUnset);
        UpdateRichPresence(&presence_);
        SceneSwitcher::SetReturnScene(SceneSwitcher::GetCurrentScene(), 0);
        MainMenuSeq::RequestScreen(kScreenExitToCharaSelect);
        SetState(kStateLeaving);
    }

    MenuMirror mirror_;
    MirrorRecord ownerRecord_;
    bool ownerRecordPending_ = false;
    ModeSelectDialog* mode_ = nullptr;      // child tasks
    PersonComDialog* personCom_ = nullptr;
    BindControllerDialog* bind_ = nullptr;
    RichPresenceState presence_;
    uint32_t phase_ = kPhasePanels;
    int32_t chosenRule_ = kItemClassic;
    int32_t inputDevices_ = 2;
    int32_t playerCount_ = 2;
    int32_t people_ = 2;
    uint32_t fadedFrames_ = 0;
    uint16_t actions_ = 0;
    bool guest_ = false;
    bool guardHeld_ = false;
    bool leaving_ = false;
};

}  // namespace

MainMenuBaseTask* CreateLocalSelectScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new LocalSelectScreen(sequencer, messagesA, messagesB);
}

// Set at start-up: the first pre-game settings of a session open with the rules' defaults, however
// the player came there.
uint8_t& ResetRulesOnEntry() {
    static uint8_t reset = 1;
    return reset;
}

void RegisterSetupScreens() {
    RegisterMenuScreen(kScreenSoloSelect, CreateSoloSelectScreen);
    RegisterMenuScreen(kScreenLocalSelect, CreateLocalSelectScreen);
}

}  // namespace gumo::menu
