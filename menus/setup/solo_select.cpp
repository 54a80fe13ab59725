// Solo selection (SoloSelectScreen): menu screen 2, made by the sequencer's screen factory table
// when the main menu's "hitoride_panel" is chosen, or when the menus resume after a solo match.
//
// Rules of this screen:
// - First a rule panel (classic or fever, rule_panels.h); deciding one opens the play-kind
//   popup: a match against one to three computers ("window_one_play") or the endless mode
//   ("window_kachnuki"). Left and right swap the popup's two items. While the endless mode's
//   match scene (6) is not built, its item's description says it is not available yet and its
//   decide is refused (sound 2005).
// - The match against computers continues in the person/CPU dialog (selector 0, players in
//   total, shown disabled 2..4 and kept at computers + 1; selector 1, computers, 1..3). Its
//   cancel brings back the panels with the earlier panel under the cursor.
// - Starting: every panel leaves ("next_*"); once "fever_panel" has ended the store is written
//   as SetupVersusCpuMatch (rule, 2 + computers - 1) or SetupEndlessMatch (rule) write it, the
//   rich presence becomes kind 1 / 2 (against computers, classic / fever) or 3 / 4 (endless),
//   and the sequencer leaves for character select through exit 13 (classic) or 14 (fever).
// - Back on the panels: they leave ("out_*") and the screen goes back to the main menu once
//   "fever_panel" has ended. Back in the popup returns to the panels; back in the help closes it.
// - Help (Y, the footer's help hint or the H key) opens the rule help of the panel under the
//   cursor; help or back closes it. Decide on the help window is refused (sound 2005).
// - Pointer: the panels (on the panels), the popup's two items (in the popup); the footer's help,
//   decide and back hints.
// - Hooks run in the update pass; PostUpdate places the texts and polls the dialog.
//
// States (the base's): 2 fade in -> 4 start (OnInputStart) -> 7 input loop -> 11 leaving (fade out)
//   -> 0 (the sequencer retires the screen); going back: 7 -> 0 through BackMenu / GoToMenu.
//   Phases inside 7: 0 panels, 1 popup, 2 person/CPU dialog, 3 help, 4 starting.
// Motions ("menu/ruleselect.narc", scene "ruleselect", draw layer 80):
//   "gumotwo_panel", "fever_panel": "in_on" / "in_off" or "back_in_on" / "back_in_off" (waited,
//     kWaitPanelsIn); "on", "off", "loop_on", "loop_off"; "press" (waited, kWaitPanelPress);
//     "next_on" / "next_off" ("fever_panel" waited, kWaitStart); "out_on" / "out_off"
//     ("fever_panel" waited, kWaitBack)
//   "slogo_gumotwo", "slogo_fever": "in", "out"; "message_window": "in", "out" (text "sysfont0");
//   "index": poses "typ_hitoride", "sab_index_off", "in", "out"; "window_hint": poses
//   "typ_gumotwo" / "typ_fever", "in", "out" (text "sysfont1", casts "hint_logo", "hint_picter")
//   popup ("arcade_select/hitoride/hitoride.narc", scene "style_select01_popup", draw layer 39):
//   "window_mode_select" "in" (waited, kWaitPopupIn), "out" (waited, kWaitPopupOut; text
//   "sysfont2"); "window_one_play", "window_kachnuki": "in_on", "in_off", "on", "off", "press"
//   (waited, kWaitItemPress), "out_off"
//   the person/CPU dialog (person_com_dialog.cpp), draw layer 38
// Leaves to: 13 (classic) or 14 (fever), i.e. character select; back: 37 (or 1 when the main menu
//   is not below). Writes first: the game-setting store (game type 0, play kind 0, classic, local
//   slot 0, two players, set-up byte 1; player record 1 a computer, at construction; the match's
//   set-up on starting), return slot 0 of the scene switch, the return memory (panel, kind 1,
//   computers - 1), the rule reset of the pre-game settings.
#include <algorithm>
#include <iterator>

#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "menus/setup/person_com_dialog.h"
#include "menus/setup/rule_panels.h"
#include "menus/setup/setup_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/user_notice.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu {
namespace {

enum Item : int32_t {
    kItemClassic = 0,    // "gumotwo_panel"
    kItemFever = 1,      // "fever_panel"
    kItemVersusCpu = 2,  // "window_one_play" (popup)
    kItemEndless = 3,    // "window_kachnuki" (popup)
    kItemHelp = 4,       // "window_hint"
};

constexpr uint32_t kSceneWord = 0;
constexpr MenuCursorLink kLinks[] = {
    {"gumotwo_panel", 0, 0, 1, 1, 0, 0, 0, 0, kSceneWord},
    {"fever_panel", 1, 1, 0, 0, 0, 0, 0, 0, kSceneWord},
    {"window_one_play", 2, 2, 3, 3, 0, 0, 0, 0, kSceneWord},
    {"window_kachnuki", 3, 3, 2, 2, 0, 0, 0, 0, kSceneWord},
    {"window_hint", 4, 4, 4, 4, 0, 0, 0, 0, kSceneWord},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

enum Phase : uint32_t {
    kPhasePanels = 0,
    kPhasePopup = 1,
    kPhaseDialog = 2,
    kPhaseHelp = 3,
    kPhaseStarting = 4,
};

enum WaitId : uint32_t {
    kWaitPanelsIn = 1,    // both panels enter
    kWaitPanelPress = 2,  // the decided panel's "press", then the popup opens
    kWaitPopupIn = 3,     // the popup window's "in"
    kWaitItemPress = 4,   // the decided popup item's "press", then the popup closes
    kWaitPopupOut = 5,    // the popup window's "out", then the person/CPU dialog opens
    kWaitStart = 6,       // "fever_panel" leaves, then the match is set up
    kWaitBack = 7,        // "fever_panel" leaves, then back to the main menu
};

constexpr const char* kPopupArchive = "arcade_select/hitoride/hitoride.narc";
constexpr const char* kPopupScene = "style_select01_popup";
constexpr const char* kPopupWindow = "window_mode_select";
constexpr const char* kPopupTextCast = "sysfont2";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kPopupDrawLayer = 39;
constexpr uint8_t kDialogDrawLayer = 38;
constexpr uint8_t kPopupTextDrawLayer = 1;
constexpr uint32_t kHintHelpReturnDecision = 0;
// Main-menu table, group 0: the popup's two items.
constexpr uint32_t kPopupTexts[2] = {18, 19};
constexpr uint32_t kEndlessNotYet = 60;  // the endless mode is not available

// The popup items' pointer areas in pixels: (435, 386)-(919, 527) and (1000, 385)-(1488, 528).
constexpr float kPopupPoints[2][8] = {
    {435 / 1920.f, 386 / 1080.f, 919 / 1920.f, 386 / 1080.f, 919 / 1920.f, 527 / 1080.f, 435 / 1920.f, 527 / 1080.f},
    {1000 / 1920.f, 385 / 1080.f, 1488 / 1920.f, 385 / 1080.f, 1488 / 1920.f, 528 / 1080.f, 1000 / 1920.f, 528 / 1080.f},
};
constexpr PointerArea kPopupAreas[2] = {{1, 4, kPopupPoints[0]}, {2, 4, kPopupPoints[1]}};
constexpr PointerAreaTable kPopupAreaTable = {0, 2, kPopupAreas};

// The person/CPU dialog: total players shown but fixed at computers + 1, computers 1..3.
constexpr PersonComDialog::SelectorParams kTotalPlayers{false, 2, 4};
constexpr PersonComDialog::SelectorParams kComputers{true, 1, 3};

// Rich-presence kinds by rule panel.
constexpr int32_t kPresenceVersusCpu[2] = {1, 2};
constexpr int32_t kPresenceEndless[2] = {3, 4};
constexpr uint32_t kExitScreens[2] = {kScreenExitToCharaSelectOnline, kScreenExitToCharaSelectOnline2};
constexpr uint32_t kMemoryKindSolo = 1;

constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeRefuse = 2005;

class SoloSelectScreen final : public RulePanelsScreen {
public:
    SoloSelectScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
        : RulePanelsScreen(sequencer, messagesA, messagesB,
                           {kDrawLayer, "typ_hitoride", kItemHelp, kFooterHelp}) {
        WriteStore();
        popupAreas_.SetAreas(&kPopupAreaTable);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kPopupArchive)) {
            popup_ = new TideWalkScenePlayer(this, project, kPopupScene);
            popup_->SetLayer(kPopupDrawLayer);
            if (TideWalk::Layer* w = FindLayer(popup_, kPopupWindow); w != nullptr && w->SetAnimationByName(kMotionOut))
                w->SetFrame(w->GetEndFrame());
            for (int32_t item : {kItemVersusCpu, kItemEndless}) popup_->GetLayer(kLinks[item].layer).SetVisible(false);
        }
        dialog_ = new PersonComDialog(this, kDialogDrawLayer,
                                      [](PersonComDialog& d) { d.SetTotalValue(d.GetCpuValue() + 1); });
        SetHintLayout(kHintHelpReturnDecision);
        RefreshFrame(this);
        MenuReturnMemory& memory = GetMenuReturnMemory();
        const bool back = memory.active != 0 && memory.kind != 0;
        if (back) {
            cpuChoice_ = static_cast<int32_t>(std::min<uint32_t>(memory.soloValue, 2));
            memory.active = 0;
        }
        EnterPanels(back ? static_cast<int32_t>(memory.cursor) : kItemClassic, back);
        SetCursorTable(&kLinkTable);
        ResetRulesOnEntry() = 1;
    }

    void OnInputStart() override { StartPanels(kWaitPanelsIn); }

    uint32_t HitTestItems(int x, int y) override {
        switch (phase_) {
            case kPhasePanels:
                return RulePanelsScreen::HitTestItems(x, y);
            case kPhasePopup: {
                const int32_t id = popupAreas_.HitTest(static_cast<float>(x), static_cast<float>(y), 1920, 1080);
                if (id != 1 && id != 2) return kHitNone;
                SetCursor(kItemVersusCpu + id - 1);
                return kHitItem + static_cast<uint32_t>(kItemVersusCpu + id - 1);
            }
            default:
                return kHitNone;
        }
    }

    bool OnCursorMove(int32_t cursor) override {
        if (!IsSingleDirection()) return false;
        if (IsPanel(cursor)) {
            MovePanelCursor();
        } else if (cursor == kItemVersusCpu || cursor == kItemEndless) {
            const int32_t previous = GetPreviousCursor();
            if (previous != cursor) {
                PlaySe(kSeCursor);
                PlayPopup(kLinks[cursor].layer, kMotionOn);
                PlayPopup(kLinks[previous].layer, kMotionOff);
            }
            popupTextDirty_ = true;
        }
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        switch (action) {
            case kActionDecide:
                Decide(cursor);
                break;
            case kActionCancel:
                Cancel(cursor);
                break;
            case kActionY:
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
                OpenPopup();
                WaitMotionByName(popup_, kPopupWindow, kWaitPopupIn);
                return true;
            case kWaitItemPress:
                return OnItemPressed();
            case kWaitPopupOut:
                OpenDialog();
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
        if (GetState() != kStateInputLoop) return;
        UpdatePanelTexts();
        UpdatePopupText();
        if (dialogOpen_) {
            PollDialog();
        } else if (help && IsIdle()) {
            Help(GetCursor());
        }
    }

private:
    PointerHitAreas popupAreas_;  // the popup's two items, in target pixels
    void PlayPopup(const char* layer, const char* motion) {
        if (popup_ == nullptr) return;
        TideWalkLayerHandle l = popup_->GetLayer(layer);
        l.PlayAnimation(l.GetAnimationId(motion), true);
    }

    // Player record 1 becomes computer 1.
    static void WriteStore() {
        WriteSelectionStore(Gumo::kGameVersusCpu);
        Gumo::PlayerSettingRecord second = *Gumo::GetPlayerSetting(1);
        second.flags = static_cast<uint16_t>((second.flags & ~(Gumo::kFlagCpuMask | Gumo::kFlagEndlessOpponent)) |
                                             (1u << Gumo::kFlagCpuShift));
        Gumo::SetPlayerSetting(1, second);
    }

    void RememberPanel(int32_t cursor) {
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.active = 1;
        memory.kind = kMemoryKindSolo;
        memory.cursor = static_cast<uint32_t>(cursor);
    }

    void Decide(int32_t cursor) {
        switch (cursor) {
            case kItemClassic:
            case kItemFever:
                PlaySe(kSeDecide);
                PlayLayerMotion(kLinks[cursor].layer, kMotionPress);
                RememberPanel(cursor);
                WaitMotionByName(RulePlayer(), kLinks[cursor].layer, kWaitPanelPress);
                break;
            case kItemVersusCpu:
            case kItemEndless:
                if (cursor == kItemEndless && !IsEndlessBuilt()) {
                    PlaySe(kSeRefuse);  // its description already says why
                    break;
                }
                PlaySe(kSeDecide);
                versusCpu_ = cursor == kItemVersusCpu;
                PlayPopup(kLinks[cursor].layer, kMotionPress);
                WaitMotionByName(popup_, kLinks[cursor].layer, kWaitItemPress);
                break;
            default:
                PlaySe(kSeRefuse);
                RememberPanel(cursor);
                break;
        }
    }

    void Cancel(int32_t cursor) {
        PlaySe(kSeBack);
        switch (cursor) {
            case kItemClassic:
            case kItemFever:
                LeavePanels(cursor, kMotionOutOn, kMotionOutOff);
                HidePopup();
                WaitMotionByName(RulePlayer(), kLinks[kItemFever].layer, kWaitBack);
                break;
            case kItemVersusCpu:
            case kItemEndless:
                ClosePopup();
                BackToPanels();
                break;
            case kItemHelp:
                CloseRuleHint();
                phase_ = kPhasePanels;
                break;
            default:
                break;
        }
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.active = 1;
        memory.cursor = 0;
        memory.kind = 0;
    }

    void Help(int32_t cursor) {
        if (phase_ == kPhasePanels && IsPanel(cursor)) {
            OpenRuleHint(cursor);
            phase_ = kPhaseHelp;
        } else if (phase_ == kPhaseHelp) {
            PlaySe(kSeBack);
            CloseRuleHint();
            phase_ = kPhasePanels;
        }
    }

    void OpenPopup() {
        SetSavedCursor(GetCursor(), GetPreviousCursor());
        MoveCursor(kItemVersusCpu, kItemEndless);
        cursorMoved = false;
        if (popup_ != nullptr) {
            for (const char* layer : {kPopupWindow, kLinks[kItemVersusCpu].layer, kLinks[kItemEndless].layer})
                popup_->GetLayer(layer).SetVisible(true);
        }
        PlayPopup(kPopupWindow, kMotionIn);
        PlayPopup(kLinks[kItemVersusCpu].layer, kMotionInOn);
        PlayPopup(kLinks[kItemEndless].layer, kMotionInOff);
        PlayLayerMotion(kLinks[GetSavedCursor()].layer, kMotionLoopOn);
        decided = cancelled = false;
        popupShown_ = popupTextDirty_ = true;
        phase_ = kPhasePopup;
    }

    // The items leave and the window goes; the popup's text goes with it.
    void ClosePopup() {
        PlayPopup(kLinks[kItemVersusCpu].layer, kMotionOutOff);
        PlayPopup(kLinks[kItemEndless].layer, kMotionOutOff);
        PlayPopup(kPopupWindow, kMotionOut);
        if (messagesB_ != nullptr) messagesB_->Clear();
        popupShown_ = false;
    }

    void HidePopup() {
        if (popup_ == nullptr) return;
        for (const char* layer : {kPopupWindow, kLinks[kItemVersusCpu].layer, kLinks[kItemEndless].layer})
            popup_->GetLayer(layer).SetVisible(false);
    }

    void BackToPanels() {
        MoveCursor(GetSavedCursor(), GetSavedPrevious());
        cursorMoved = false;
        phase_ = kPhasePanels;
    }

    // True: a further wait was armed.
    bool OnItemPressed() {
        ClosePopup();
        if (GetCursor() == kItemVersusCpu) {
            phase_ = kPhaseDialog;
            WaitMotionByName(popup_, kPopupWindow, kWaitPopupOut);
        } else {
            BeginStart();
        }
        return true;
    }

    void OpenDialog() {
        dialog_->SetCpuValue(cpuChoice_ + 1);
        dialog_->Open(kTotalPlayers, kComputers, 0);
        dialogOpen_ = true;
        SetInputAccepted(false);
    }

    void PollDialog() {
        if (dialog_->IsBusy()) return;
        dialogOpen_ = false;
        SetInputAccepted(true);
        versusCpu_ = true;
        decided = cancelled = pressedX = pressedY = false;
        if (dialog_->GetResult() == PersonComDialog::kResultDecided) {
            cpuChoice_ = std::clamp(dialog_->GetCpuValue() - 1, 0, 2);
            GetMenuReturnMemory().soloValue = static_cast<uint32_t>(cpuChoice_);
            BeginStart();
        } else {
            BackToPanels();
        }
    }

    // The panels leave; once "fever_panel" has ended the match is set up.
    void BeginStart() {
        MoveCursor(GetSavedCursor(), GetSavedPrevious());
        cursorMoved = false;
        LeavePanels(GetCursor(), kMotionNextOn, kMotionNextOff);
        if (popupShown_) ClosePopup();
        phase_ = kPhaseStarting;
        WaitMotionByName(RulePlayer(), kLinks[kItemFever].layer, kWaitStart);
    }

    void StartMatch() {
        const int32_t panel = GetSavedCursor();
        if (!IsPanel(panel)) {
            phase_ = kPhasePanels;
            SetPanelMotionPending(true);
            return;
        }
        SceneSwitcher::SetReturnScene(SceneSwitcher::GetCurrentScene(), 0);
        const uint32_t rule = RuleOfPanel(panel);
        if (versusCpu_) {
            Gumo::SetupVersusCpuMatch(rule, static_cast<Gumo::u8>(2 + cpuChoice_));
            SetRichPresenceKind(&presence_, kPresenceVersusCpu[panel]);
        } else {
            Gumo::SetupEndlessMatch(rule);
            SetRichPresenceKind(&presence_, kPresenceEndless[panel]);
        }
        UpdateRichPresence(&presence_);
        MainMenuSeq::RequestScreen(kExitScreens[panel]);
        SetState(kStateLeaving);
    }

    void UpdatePopupText() {
        if (!popupShown_ || popup_ == nullptr || messagesB_ == nullptr) return;
        if (!(popupTextDirty_ || cursorMoved) || !FindLayer(popup_, kPopupWindow)->IsAnimationEnded()) return;
        popupTextDirty_ = false;
        const int32_t cursor = GetCursor();
        const CastTextValues cast = ReadCastTextValues(popup_->GetLayer(kPopupWindow).GetCast(kPopupTextCast));
        if (cursor == kItemEndless && !IsEndlessBuilt()) {
            ShowMessageAtCast(messagesB_, cast, 0, kEndlessNotYet, kPopupTextDrawLayer);
            return;
        }
        const uint32_t message = cursor == kItemVersusCpu ? kPopupTexts[0] : cursor == kItemEndless ? kPopupTexts[1] : 0;
        ShowMessageAtCast(messagesB_, cast, 0, message, kPopupTextDrawLayer);
    }

    // The endless mode's match scene is built (until then its item only says so).
    static bool IsEndlessBuilt() { return HasSceneFactory(kSceneEndlessPractice); }

    TideWalkScenePlayer* popup_ = nullptr;  // a work item of this screen
    PersonComDialog* dialog_ = nullptr;     // a child task
    RichPresenceState presence_;
    uint32_t phase_ = kPhasePanels;
    int32_t cpuChoice_ = 0;
    bool versusCpu_ = true;
    bool popupShown_ = false;
    bool popupTextDirty_ = false;
    bool dialogOpen_ = false;
};

}  // namespace

MainMenuBaseTask* CreateSoloSelectScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new SoloSelectScreen(sequencer, messagesA, messagesB);
}

}  // namespace gumo::menu
