// Title screen (scene 3, TitleTask; made by the scene factory of scene 3): the game's title over a
// match background with five items, the quit prompt and the idle timer of the attract demo.
//
// Rules of this screen:
// - Items (the link table's rows): "mainmenu" opens the menus (scene 5); "gumo2" and "gumofever"
//   start a quick two-player match against the computer with the classic or the fever rule
//   (scene 15); "challenge" starts a score challenge (scene 7); while scene 7 is not built (no
//   factory) it is refused with sound 2005 and the line "Not available yet" under the item for
//   kNotYetFrames or until the cursor moves; "game_quit" (reached by the pointer only) opens the
//   quit prompt.
//   Escape and B open the quit prompt too.
// - Decisions count only once "mainmenu" has ended its intro "in_on" (menu active); until then
//   the cursor stays on "mainmenu" and a decision is dropped. A decided item leaves once its
//   "press" has ended and its decide sound (4001) has played out.
// - The middle row is "gumo2", "mainmenu", "gumofever" (wrapping); "challenge" lies above and
//   below "mainmenu". Leaving the middle row sideways and coming back returns to the item one
//   came from: a move from "challenge" or "mainmenu" rewrites the right link of "gumo2" and the
//   left link of "gumofever" to it, for the rest of the run.
// - The quit prompt is a sub-state: while it is open only its own step runs (no base update, no
//   idle count) and the idle counter stays 0. "Yes" ends the program; "No" closes the prompt.
//   Left and right choose; so does the pointer over an answer while the mouse is in use.
// - Without a decision the attract demo starts once the idle counter passes 1109 in the input
//   loop (about 1110 frames after the title was built); the title stays on the scene history.
// - Input step of state 7, in this order: quit key; the intro gate; a pending cursor motion's
//   "loop_on"; else a cursor move (sound 2004, link rewrite, item motions).
// - Hooks run in the update pass. The device poses of "press_start" and "game_quit" are sampled
//   whenever the device in use changes; they animate only hint casts that no other motion touches.
//
// States (the base's, with the title's own step after the base's update):
//   3 kStateFadeInToInput  base and title both fade to normal: 8 frames -> 7
//   7 kStateInputLoop      the input step (above); the idle timer may go to 11
//   8 kStateDecided        menu not active: back to 7; else once the item's "press" has ended:
//                          "game_quit" opens the quit prompt -> 7, any other item -> 11
//   11 kStateLeaving       (base) music stops when asked -> 13
//   13 kStateFadeOutBlack  (base) 16 frames -> 0
//   0 kStateLeave          (base) once the decide sound has stopped: leaves to the next scene
// Motions ("title/title.narc" members 1 and 2, scene "title"; draw layer 80):
//   "mainmenu" "in_on" (gate, waited by polling), then "loop_on" or "off"
//   "gumo2", "gumofever", "challenge", "game_quit": "in_off" at start
//   any item: "on" when the cursor comes, "off" / "in_off" when it leaves, "loop_on" after "on"
//   the decided item: "press" (waited by polling)
//   "press_start": "ShowExit" (waited), "YesOn", "NoOn", "HideExit" (waited), "loop"
//   "press_start", "game_quit": poses "typ_keyboard" / "typ_gamepad" (sampled)
//   Background: "ingame_bg/bg_0001.narc" (background row 0), draw layer 127.
// Leaves to: scene 5 (menus), 15 (quick match; return slot 0 := 3), 7 (challenge; return slot
//   0 := 3), 4 (attract demo; history += 3). Writes first: the game-setting store (reset at
//   construction; the quick matches' and the challenge's set-up), the rule records, the return
//   memory (cleared at construction), the my-data top menu's remembered button (the first again).
#include <cstring>

#include "menus/boot/boot.h"
#include "menus/boot/boot_screens.h"
#include "menus/frame/background.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"
#include "menus/frame/text_placement.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::boot {
namespace {

using namespace gumo::menu;

constexpr uint32_t kSceneWord = 31;

// The cursor link table (up, down, left, right; repeat flags up, down, left, right). Rows 1 and 2
// are rewritten at run time (see the rules); kTitleLinksAsBuilt restores them.
constexpr MenuCursorLink kTitleLinksAsBuilt[] = {
    {"mainmenu", 3, 3, 1, 2, 0, 0, 1, 1, kSceneWord},
    {"gumo2", 3, 3, 2, 0, 0, 0, 0, 1, kSceneWord},
    {"gumofever", 3, 3, 0, 1, 0, 0, 1, 0, kSceneWord},
    {"challenge", 0, 0, 1, 2, 0, 0, 1, 0, kSceneWord},
    {"game_quit", 2, 2, 2, 2, 0, 0, 0, 0, kSceneWord},
};
constexpr int32_t kItemCount = 5;
MenuCursorLink g_links[kItemCount] = {
    kTitleLinksAsBuilt[0], kTitleLinksAsBuilt[1], kTitleLinksAsBuilt[2], kTitleLinksAsBuilt[3], kTitleLinksAsBuilt[4],
};
const MenuCursorLinkTable kLinkTable = MakeLinkTable(g_links);

constexpr const char* kArchive = "title/title.narc";
constexpr uint16_t kProjectEntry = 1;
constexpr int32_t kTextureEntry = 2;
constexpr const char* kScene = "title";
constexpr uint8_t kDrawLayer = 80;
constexpr uint32_t kBackground = 0;  // "ingame_bg/bg_0001.narc"

constexpr const char* kPromptLayer = "press_start";
constexpr const char* kPromptTextCast = "sysfont";
constexpr const char* kShowExit = "ShowExit";
constexpr const char* kYesOn = "YesOn";
constexpr const char* kNoOn = "NoOn";
constexpr const char* kHideExit = "HideExit";
constexpr const char* kPromptIdle = "loop";
constexpr const char* kPoseKeyboard = "typ_keyboard";
constexpr const char* kPoseGamepad = "typ_gamepad";

constexpr const char* kFont = "vosk/text/system/system_text_F0Japanese.narc";
constexpr const char* kTable = "vosk/text/system/system_textJapanese.mtx";
constexpr uint32_t kQuitQuestion = 115;  // system text: the quit question

// The line under an item that is not available yet: main-menu font (Latin letters), under
// "challenge" (centre 960, 870, 150 high), drawn in front of everything.
constexpr const char* kNotYetFont = "vosk/text/menu/mainmenu_F0Japanese.narc";
constexpr const char* kNotYetTable = "vosk/text/menu/mainmenuJapanese.mtx";
constexpr uint32_t kNotYetText = 61;  // "not available yet", group 0 of the menus' table
constexpr float kNotYetX = 960, kNotYetY = 975;
constexpr uint32_t kNotYetColor = 0xFFFFFFFFu;
constexpr uint32_t kNotYetShadow = 0x000000FFu;
constexpr int32_t kNotYetFrames = 180;

// Pointer areas of the quit prompt, in fractions of the screen: "No" and "Yes".
struct Area {
    float left, top, right, bottom;
};
constexpr Area kQuitAreas[2] = {{0.22f, 0.636f, 0.48f, 0.749f}, {0.51f, 0.636f, 0.78f, 0.749f}};

constexpr uint8_t kEscapeKey = 1;
constexpr uint8_t kReturnKey = 28;
constexpr float kInOnSwitchFrame = 50;  // an "in_on" still before this frame turns into "in_off"
constexpr uint32_t kChallengeTimeLimit = 120;  // the third of the challenge time limits (seconds)
constexpr uint16_t kNormalHandicap = 2;

constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeRefuse = 2005;
constexpr int32_t kSeStart = 4001;
constexpr uint32_t kNoSound = 0xFFFFFFFFu;

// Rich-presence kinds of the title and its matches.
constexpr int32_t kPresenceTitle = 0;
constexpr int32_t kPresenceClassic = 1;
constexpr int32_t kPresenceFever = 2;
constexpr int32_t kPresenceChallenge = 14;

}  // namespace

void ResetTitleCursorLinks() {
    for (int32_t i = 0; i < kItemCount; ++i) g_links[i] = kTitleLinksAsBuilt[i];
}

TitleTask::TitleTask(TaskBase* parent) : OutgameTask(parent), archive_(file::kInvalidArchiveId) {
    StopAllSeImmediately();
    SetResetTargetScene(kSceneAttention);
    Gumo::GameSettingRecord setting = *Gumo::GetGameSetting();
    setting.gameType = 0xFFFFFFFFu;  // none
    setting.playKind = 0;
    setting.rule = 1;
    setting.localSlot = 0;
    setting.playerCount = 2;
    setting.replayListFlag = 2;  // the set-up byte: set up by the title
    Gumo::SetGameSetting(setting);
    ClearMenuReturnMemory();
    if (const auto reset = GetMydataStateHooks().resetCursor) reset();

    archive_ = file::ArchiveOpen(kArchive, 0, true);
    if (archive_ != file::kInvalidArchiveId) {
        if (ResTideWalkProject* project = LoadMenuProject(this, archive_, kProjectEntry, kTextureEntry)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayer(this, project, kScene);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            CollectSceneLayers(false, kScene, nullptr);
        }
    }
    text_ = new MessageManager(this, 1);
    text_->SetDrawLayer(0);
    text_->ClearShadow();
    text_->SetSpeed(0);
    text_->SetFontByName(kFont, 0);
    text_->LoadMessageTable(kTable, 0);
    notYet_ = new MessageManager(this, 1);
    notYet_->SetDrawLayer(0);
    notYet_->SetSpeed(0);
    notYet_->SetShadowColor(kNotYetShadow);
    notYet_->SetFontByName(kNotYetFont, 0);
    notYet_->LoadMessageTable(kNotYetTable, 0);
    notYet_->SetVisible(false);

    InitCursor(kItemMainMenu);
    PlayLayerMotion(g_links[kItemMainMenu].layer, kMotionInOn);
    for (int32_t i = kItemGumo2; i < kItemCount; ++i) PlayLayerMotion(g_links[i].layer, kMotionInOff);
    PlayLayerMotion(kPromptLayer, kPromptIdle);

    PlayBgm(0, 0);
    StartBgm(0);
    LoadSeBanksForSet(1);
    LoadSeBanksForSet(16);
    SetCursorTable(&kLinkTable);
    SetState(kStateFadeInToInput);
    SetRichPresenceKind(&presence_, kPresenceTitle);
    UpdateRichPresence(&presence_);
    background_ = CreateBackground(this, kBackground);
}

TitleTask::~TitleTask() {
    if (archive_ != file::kInvalidArchiveId) file::ArchiveRelease(archive_);
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
    StopAllBgm(false);
    background_.reset();
}

bool TitleTask::IsFinished() { return decideSound_ == kNoSound || !IsSePlaying(decideSound_); }

bool TitleTask::IsItemEnabled(int32_t item) const {
    return item != kItemChallenge || GetSceneFactory(kSceneEndlessPractice2) != nullptr;
}

void TitleTask::Update() {
    if (quitPromptOpen_) {
        QuitPromptStep();
        return;
    }
    OutgameTask::Update();
    switch (GetState()) {
        case kStateFadeInToInput:
            if (BrightnessFadeToNormal(0, kFadeFrames)) SetState(kStateInputLoop);
            break;
        case kStateInputLoop:
            InputStep();
            break;
        case kStateDecided:
            DecidedStep();
            break;
        default:
            break;
    }
    ShowDeviceHints();
    if (notYetFrames_ > 0 && --notYetFrames_ == 0) HideNotYet();
    if (GetState() == kStateInputLoop && idle_ >= kIdleFrames) {
        nextScene = kSceneDemoPlay;
        returnScene = SceneSwitcher::GetCurrentScene();
        stopMusicOnLeave = true;
        SetState(kStateLeaving);
    }
    ++idle_;
}

void TitleTask::InputStep() {
    if (Input().IsKeyTriggered(kEscapeKey) || Input().IsTriggered(0, kButtonB)) {
        PlaySe(kSeDecide);
        OpenQuitPrompt();
        return;
    }
    const char* mainmenu = g_links[kItemMainMenu].layer;
    if (IsLayerMotion(mainmenu, kMotionInOn)) {
        if (!IsLayerMotionEnded(mainmenu)) {
            // The intro runs: the cursor stays on "mainmenu" and moves are dropped.
            SetCursor(kItemMainMenu);
            cursorMoved = false;
            return;
        }
        PlayLayerMotion(mainmenu, GetCursor() == kItemMainMenu ? kMotionLoopOn : kMotionOff, false);
        menuActive_ = true;
    }
    const char* current = g_links[GetCursor()].layer;
    if (cursorMotionPending_ && IsLayerMotionEnded(current)) {
        PlayLayerMotion(current, kMotionLoopOn);
        cursorMotionPending_ = false;
    } else if (cursorMoved) {
        cursorMoved = false;
        OnCursorMoved();
    }
}

void TitleTask::OnCursorMoved() {
    PlaySe(kSeCursor);
    HideNotYet();
    const int32_t previous = GetPreviousCursor();
    if (previous == kItemChallenge || previous == kItemMainMenu) {
        g_links[kItemGumo2].right = static_cast<int16_t>(previous);
        g_links[kItemGumoFever].left = static_cast<int16_t>(previous);
    }
    for (int32_t i = 0; i < kItemCount; ++i) {
        const char* layer = g_links[i].layer;
        if (i == GetCursor()) {
            PlayLayerMotion(layer, kMotionOn);
        } else if (IsLayerMotion(layer, kMotionOff) || IsLayerMotion(layer, kMotionInOff)) {
            continue;
        } else if (IsLayerMotion(layer, kMotionInOn) && GetLayerFrame(layer) < kInOnSwitchFrame) {
            PlayLayerMotion(layer, kMotionInOff);
        } else {
            PlayLayerMotion(layer, kMotionOff);
        }
    }
    cursorMotionPending_ = true;
}

void TitleTask::DecidedStep() {
    if (!menuActive_) {
        SetState(kStateInputLoop);  // decided before the intro ended: dropped
        return;
    }
    if (!IsLayerMotionEnded(g_links[GetCursor()].layer)) return;
    if (GetCursor() == kItemQuit) {
        OpenQuitPrompt();
        SetState(kStateInputLoop);
        return;
    }
    SetState(kStateLeaving);
}

void TitleTask::OnDecide(int32_t cursor) {
    if (!menuActive_) return;
    if (!IsItemEnabled(cursor)) {
        PlaySe(kSeRefuse);
        ShowNotYet();
        SetState(kStateInputLoop);
        return;
    }
    const uint32_t here = SceneSwitcher::GetCurrentScene();
    switch (cursor) {
        case kItemMainMenu:
            nextScene = kSceneMainMenu;
            break;
        case kItemGumo2:
        case kItemGumoFever: {
            const bool classic = cursor == kItemGumo2;
            if (classic) {
                Gumo::ResetGumo2ModeSetting();
            } else {
                Gumo::ResetFeverModeSetting();
            }
            Gumo::SetupVersusCpuMatch(classic ? 1 : 0, 2);
            SetRichPresenceKind(&presence_, classic ? kPresenceClassic : kPresenceFever);
            SceneSwitcher::SetReturnScene(here, 0);
            nextScene = kSceneBattle2P;
            break;
        }
        case kItemChallenge: {
            Gumo::ResetGumo2ModeSetting();
            Gumo::Gumo2ModeSetting rules = *Gumo::GetGumo2ModeSetting();
            rules.challengeTimeLimit = kChallengeTimeLimit;
            Gumo::SetGumo2ModeSetting(rules);
            Gumo::SetupChallengeMatch(1, 0);
            SetRichPresenceKind(&presence_, kPresenceChallenge);
            SceneSwitcher::SetReturnScene(here, 0);
            nextScene = kSceneEndlessPractice2;
            break;
        }
        default:
            break;
    }
    if (cursor != kItemMainMenu) UpdateRichPresence(&presence_);
    if (cursor >= kItemGumo2 && cursor <= kItemChallenge) {
        Gumo::PlayerSettingRecord first = *Gumo::GetPlayerSetting(0);
        first.flags = static_cast<uint16_t>((first.flags & ~Gumo::kFlagHandicapMask) | kNormalHandicap);
        Gumo::SetPlayerSetting(0, first);
    }
    if (cursor != kItemMainMenu) {
        // The second player: a computer (field 1) at the normal handicap, in the slot.
        constexpr uint16_t kBit7 = 1u << 7, kBit8 = 1u << 8, kNoPlayer = 1u << 9;
        Gumo::PlayerSettingRecord second = *Gumo::GetPlayerSetting(1);
        uint16_t flags = static_cast<uint16_t>(second.flags & ~(Gumo::kFlagHandicapMask | Gumo::kFlagCpuMask | kBit7 | kNoPlayer));
        flags = static_cast<uint16_t>(flags | kNormalHandicap | (1u << Gumo::kFlagCpuShift) | kBit8);
        second.flags = flags;
        Gumo::SetPlayerSetting(1, second);
    }
    PlayLayerMotion(g_links[cursor].layer, kMotionPress);
    Gumo::GameSettingRecord setting = *Gumo::GetGameSetting();
    setting.titleDecided = 1;
    Gumo::SetGameSetting(setting);
    if (cursor == kItemQuit) {
        PlaySe(kSeDecide);
    } else {
        decideSound_ = PlaySe(kSeStart);
    }
}

void TitleTask::ShowNotYet() {
    notYet_->SetMessageAt(0, kNotYetText, 0, kNotYetX, kNotYetY, kNotYetColor);
    notYet_->AlignX(kNotYetX, 1);
    notYet_->AlignY(kNotYetY, 1);
    notYet_->SetVisible(true);
    notYetFrames_ = kNotYetFrames;
}

void TitleTask::HideNotYet() {
    notYetFrames_ = 0;
    notYet_->SetVisible(false);
}

uint32_t TitleTask::HitTestPointer(int x, int y) {
    const uint32_t layers = static_cast<uint32_t>(GetLayerTable().size());
    const int32_t item = FindLayerAtPoint(x, y, GetScenePlayer(), layers, g_links, kItemCount);
    if (item < 0) return kHitNone;
    SetCursor(item);
    return kHitItem + static_cast<uint32_t>(item);
}

void TitleTask::OpenQuitPrompt() {
    quitPromptOpen_ = true;
    quitChoice_ = kChoiceYes;
    PlayLayerMotion(kPromptLayer, kShowExit);
}

int32_t TitleTask::QuitAreaUnderPointer() {
    float x = 0, y = 0;
    Input().GetPointerPosition(&x, &y);
    for (int32_t id = 0; id < 2; ++id) {
        const Area& a = kQuitAreas[id];
        if (x >= a.left * 1920.0f && x <= a.right * 1920.0f && y >= a.top * 1080.0f && y <= a.bottom * 1080.0f)
            return id;
    }
    return -1;
}

void TitleTask::QuitPromptStep() {
    idle_ = 0;
    if (TideWalk::Layer* prompt = FindLayer(GetScenePlayer(), kPromptLayer)) {
        const CastTextValues cast = ReadCastTextValues(TideWalkCastHandle(prompt->FindCast(kPromptTextCast)));
        PutMessageInCastBox(text_, cast, 0, kQuitQuestion, 0, text_->GetDrawLayer());
    }
    if (IsLayerMotion(kPromptLayer, kShowExit)) {
        if (!IsLayerMotionEnded(kPromptLayer)) return;
        PlayLayerMotion(kPromptLayer, kYesOn);
    }
    if (IsLayerMotion(kPromptLayer, kHideExit)) {
        if (!IsLayerMotionEnded(kPromptLayer)) return;
        quitPromptOpen_ = false;
        PlayLayerMotion(kPromptLayer, kPromptIdle);
        text_->Clear();
        return;
    }
    int32_t choice = -1;
    const bool mouse = Input().IsMouseInUse();
    if (mouse) choice = QuitAreaUnderPointer();
    if (Input().IsTriggered(0, kButtonLeft)) choice = kChoiceNo;
    if (Input().IsTriggered(0, kButtonRight)) choice = kChoiceYes;
    if (choice >= 0 && static_cast<uint32_t>(choice) != quitChoice_) {
        PlaySe(kSeCursor);
        PlayLayerMotion(kPromptLayer, choice == kChoiceNo ? kNoOn : kYesOn);
        quitChoice_ = static_cast<uint32_t>(choice);
    }
    // A click is taken whatever it hits: over an answer it presses decide in the next frame; beside
    // the answers it does nothing (the click alone would otherwise decide the highlighted answer).
    if (Input().TakeMouseClick(true) && QuitAreaUnderPointer() >= 0) Input().KeepPointerDevice(kButtonA);
    if (!Input().IsKeyTriggered(kReturnKey) && !Input().IsTriggered(0, kButtonA)) return;
    if (quitChoice_ == kChoiceNo) {
        PlaySe(kSeBack);
        PlayLayerMotion(kPromptLayer, kHideExit);
        if (GetCursor() == kItemQuit) PlayLayerMotion(g_links[kItemQuit].layer, kMotionLoopOn);
        return;
    }
    log::Info("title: quit");
    if (const auto& quit = GetBootServices().requestQuit) quit();
}

void TitleTask::ShowDeviceHints() {
    const char* pose = Input().IsKeyboardInUse() ? kPoseKeyboard : kPoseGamepad;
    TideWalkScenePlayer* player = GetScenePlayer();
    if (pose == pose_ || player == nullptr) return;
    // The poses touch only the hint casts, which no other motion animates: they stay as sampled.
    player->SampleAnimationStartOfLayer(kPromptLayer, pose);
    player->SampleAnimationStartOfLayer(g_links[kItemQuit].layer, pose);
    pose_ = pose;
}

}  // namespace gumo::boot
