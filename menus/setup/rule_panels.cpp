/*
 * Runs the shared part of a rule selection: two panels with logos, a message window and a help
 * window drawn by one scene player. The derived screen calls EnterPanels and StartPanels to bring
 * the panels in, then passes cursor moves, help requests and leaving to the other methods. Motions
 * are only started here; texts and loops catch up later through dirty and pending flags, which
 * StepPanelsFrame and UpdatePanelTexts work off frame by frame. The saved cursor holds the panel
 * while the cursor stands on an item outside the two panels, so it must be written before the
 * cursor is moved away.
 */
#include "menus/setup/rule_panels.h"

#include <bit>
#include <iterator>

#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/user_notice.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

// The panels' pointer areas in 1920 x 1080 pixels, clockwise from the top left.
constexpr float kPanelPoints[2][8] = {
    {71 / 1920.f, 240 / 1080.f, 845 / 1920.f, 184 / 1080.f, 1008 / 1920.f, 750 / 1080.f, 92 / 1920.f, 807 / 1080.f},
    {879 / 1920.f, 193 / 1080.f, 1806 / 1920.f, 129 / 1080.f, 1814 / 1920.f, 682 / 1080.f, 1036 / 1920.f, 738 / 1080.f},
};
// The first number is the id that HitTest reports, one above the panel's index: id 2 is panel 1.
// The second is the corner count, so each panel has 4 corners in 8 floats.
constexpr PointerArea kPanelAreas[2] = {{1, 4, kPanelPoints[0]}, {2, 4, kPanelPoints[1]}};
constexpr PointerAreaTable kPanelAreaTable = {0, 2, kPanelAreas};

constexpr const char* kHintPoses[2] = {"typ_gumotwo", "typ_fever"};
constexpr const char* kIndexOff = "sab_index_off";
constexpr const char* kMessageCast = "sysfont0";
constexpr const char* kHintCast = "sysfont1";
// Main-menu table, group 0: the message window and the help of each rule.
constexpr uint32_t kMessageTexts[2] = {45, 47};
// Both text tables are indexed by panel, classic first, and not by the rule number of RuleOfPanel,
// which runs the other way round.
constexpr uint32_t kHintTexts[2] = {46, 48};
constexpr uint8_t kTextDrawLayer = 40;
constexpr uint8_t kKeyHelp = 0x23;  // H
constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeCursor = 2004;

// The position is read from the cast at the moment of the call, so a text follows a moving window
// only if this is called again in each frame.
void PutText(MessageManager* box, TideWalkScenePlayer* player, const char* layer, const char* cast, uint32_t message) {
    if (player != nullptr)
        ShowMessageAtCast(box, ReadCastTextValues(player->GetLayer(layer).GetCast(cast)), 0, message, kTextDrawLayer);
}

// A layer that has ended its motion or loops: a text that follows it may stay where it is.
bool IsSettled(const TideWalkScenePlayer* player, const char* name) {
    // A missing layer counts as settled; otherwise the dirty flag that waits for it would never
    // clear.
    const TideWalk::Layer* layer = FindLayer(player, name);
    return layer == nullptr || layer->IsAnimationEnded() || layer->IsLooping();
}

}  // namespace

RulePanelsScreen::RulePanelsScreen(TaskBase* parent, MessageManager* messagesA, MessageManager* messagesB,
                                   const Setup& setup)
    : CommonMenuTWTask(parent), setup_(setup) {
    panelAreas_.SetAreas(&kPanelAreaTable);
    messagesA_ = messagesA;
    messagesB_ = messagesB;
    if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
        SetProject(project);
        auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
        player->SetLayer(setup.drawLayer);
        SetScenePlayer(player);
        // The help window starts closed.
        if (TideWalk::Layer* hint = FindLayer(player, kHintLayer); hint != nullptr && hint->SetAnimationByName(kMotionOut))
            hint->SetFrame(hint->GetEndFrame());
        player->SampleAnimationStartOfLayer(kIndexLayer, setup.indexPose);
        player->SampleAnimationStartOfLayer(kIndexLayer, kIndexOff);
    }
    PlayLayerMotion(kIndexLayer, kMotionIn);
    PlayLayerMotion(kMessageLayer, kMotionIn);
    for (const char* logo : kLogoLayers) PlayLayerMotion(logo, kMotionIn);
    LoadSeBanksForSet(kSeSet);
    PlayBgm(0, kBgmCue);
    StartBgm(0);
}

RulePanelsScreen::~RulePanelsScreen() {
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

void RulePanelsScreen::WriteSelectionStore(uint32_t gameType) {
    // Works on a copy of the whole record, so fields not assigned below keep their values when it
    // is written back.
    Gumo::GameSettingRecord setting = *Gumo::GetGameSetting();
    setting.gameType = gameType;
    setting.playKind = Gumo::kPlayLocal;
    setting.rule = 1;
    setting.localSlot = 0;
    setting.playerCount = 2;
    setting.replayListFlag = 1;  // the set-up byte: set up by a selection screen
    Gumo::SetGameSetting(setting);
}

void RulePanelsScreen::RefreshFrame(TaskBase* owner) {
    if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) {
        frame->ResetControllerMasks();
        frame->UpdateControllerIcons(false);
        frame->UpdateUserNamePanel(owner);
    }
}

void RulePanelsScreen::StartPanels(uint32_t waitId) {
    // Waits for the classic panel alone; a screen that needs both panels checks ArePanelsSettled
    // when this wait ends, as the solo selection does.
    WaitMotionByName(GetScenePlayer(), kPanelLayers[kPanelClassic], waitId);
}

void RulePanelsScreen::LeavePanels(int32_t cursor, const char* onCursor, const char* others) {
    PlayPanels(cursor, onCursor, others);
    for (const char* logo : kLogoLayers) PlayLayerMotion(logo, kMotionOut);
    PlayLayerMotion(kMessageLayer, kMotionOut);
    PlayLayerMotion(kIndexLayer, kMotionOut);
    // The message window is moving again, so its text has to be placed anew until the window comes
    // to rest.
    messageDirty_ = true;
}

void RulePanelsScreen::BackToMainMenu() {
    if (MainMenuSeq::IsPreviousScreen(kScreenMainMenu)) {
        BackMenu();
    } else {
        GoToMenu(kScreenMainMenu, true);
    }
}

void RulePanelsScreen::EnterPanels(int32_t cursor, bool back) {
    // A remembered cursor may be an item other than a panel: a value of 4, for example, fails
    // IsPanel and the classic panel is taken.
    InitCursor(IsPanel(cursor) ? cursor : kPanelClassic);
    PlayPanels(GetCursor(), back ? kMotionBackInOn : kMotionInOn, back ? kMotionBackInOff : kMotionInOff);
    ShowRuleLogo(GetCursor());
}

void RulePanelsScreen::PlayPanels(int32_t cursor, const char* onCursor, const char* others) {
    for (int32_t p = 0; p < 2; ++p) PlayLayerMotion(kPanelLayers[p], p == cursor ? onCursor : others);
}

void RulePanelsScreen::ShowRuleLogo(int32_t panel) {
    for (int32_t p = 0; p < 2; ++p) {
        if (GetScenePlayer() != nullptr) GetScenePlayer()->GetLayer(kLogoLayers[p]).SetVisible(p == panel);
        if (p == panel) PlayLayerMotion(kLogoLayers[p], kMotionIn);
    }
}

// One held direction gives a count of 1 and passes, left and up together give 2 and fail. With
// none held the count is 0, so a move made without the direction buttons also passes.
bool RulePanelsScreen::IsSingleDirection() { return std::popcount(Input().GetHeld(0) & kButtonDirections) < 2; }

void RulePanelsScreen::MovePanelCursor() {
    PlaySe(kSeCursor);
    const int32_t previous = GetPreviousCursor();
    // The previous cursor may be an item outside the panels, so it is checked before it indexes
    // the two layer names.
    if (IsPanel(previous)) PlayLayerMotion(kPanelLayers[previous], kMotionOff);
    PlayLayerMotion(kPanelLayers[GetCursor()], kMotionOn);
    panelMotionPending_ = true;
    messageDirty_ = true;
    ShowRuleLogo(GetCursor());
}

void RulePanelsScreen::OpenRuleHint(int32_t panel) {
    // The panel indexes the pose table and selects the image cells below, so other items are
    // turned away before anything changes.
    if (!IsPanel(panel)) return;
    PlaySe(kSeDecide);
    if (TideWalkScenePlayer* player = GetScenePlayer()) {
        TideWalkLayerHandle hint = player->GetLayer(kHintLayer);
        hint.SetVisible(true);
        player->SampleAnimationStart(hint, kHintPoses[panel]);
        hint.GetCast("hint_logo").SetImageCell(panel);
        hint.GetCast("hint_picter").SetImageCell(panel);
    }
    PlayLayerMotion(kHintLayer, kMotionIn);
    // Must come before SetCursor, which replaces the panel with the help item. UpdatePanelTexts
    // reads the saved panel while the help is open, and CloseRuleHint returns to it.
    SetSavedCursor(panel, GetPreviousCursor());
    SetCursor(setup_.hintItem);
    hintShown_ = true;
    messageDirty_ = hintDirty_ = true;
    cursorMoved = pressedX = pressedY = false;
}

void RulePanelsScreen::CloseRuleHint() {
    PlayLayerMotion(kHintLayer, kMotionOut);
    hintShown_ = false;
    hintDirty_ = true;
    decided = cancelled = pressedX = pressedY = cursorMoved = false;
    // Needs the pair saved by OpenRuleHint. The move flag is cleared once more afterwards, so that
    // putting the cursor back does not count as a move by the player.
    MoveCursor(savedCursor_, savedPrevious_);
    cursorMoved = false;
    PlayLayerMotion(kPanelLayers[savedCursor_], kMotionLoopOn);
}

uint32_t RulePanelsScreen::HitTestPointer(int x, int y) {
    // On a click; hovering the hints moves nothing.
    if (const FooterArea* hint = FindHint()) {
        if (hint->button == kButtonB) return kHitCancel;
        return hint->button == kButtonA ? kHitDecide : kHitExtra;
    }
    return HitTestItems(x, y);
}

const FooterArea* RulePanelsScreen::FindHint() {
    // The help hint is tested on its own so that the result is the address of the member itself;
    // StepPanelsFrame recognises the help hint by comparing that address.
    if (FindFooterArea(Input(), &setup_.helpArea, 1) != nullptr) return &setup_.helpArea;
    // Static, because a pointer into this array is returned and has to outlive the call.
    static constexpr FooterArea kDecideAndBack[] = {kFooterDecide, kFooterBack};
    return FindFooterArea(Input(), kDecideAndBack, std::size(kDecideAndBack));
}

uint32_t RulePanelsScreen::HitTestItems(int x, int y) {
    const int32_t id = panelAreas_.HitTest(static_cast<float>(x), static_cast<float>(y), 1920, 1080);
    if ((id != 1 && id != 2) || hintShown_) return kHitNone;
    // The hit test also moves the cursor: id 2 puts it on panel 1 and returns kHitItem + 1.
    SetCursor(id - 1);
    return kHitItem + static_cast<uint32_t>(id - 1);
}

bool RulePanelsScreen::StepPanelsFrame(bool panelsActive) {
    bool help = Input().IsKeyTriggered(kKeyHelp);
    // While the screen takes input, its input step has taken a click over a hint already.
    if (const FooterArea* hint = IsInputAccepted() ? nullptr : FindHint(); hint != nullptr && Input().TakeMouseClick(true)) {
        if (hint == &setup_.helpArea) {
            help = true;
        } else {
            Input().KeepPointerDevice(hint->button);
        }
    }
    if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->UpdateNameText();
    // Waits until both panels have ended their "on" and "off" motions, since starting a loop
    // earlier would cut them short.
    if (panelMotionPending_ && panelsActive && IsPanel(GetCursor()) && IsLayerMotionEnded(kPanelLayers[0]) &&
        IsLayerMotionEnded(kPanelLayers[1])) {
        const int32_t previous = GetPreviousCursor();
        if (IsPanel(previous) && previous != GetCursor()) PlayLayerMotion(kPanelLayers[previous], kMotionLoopOff);
        PlayLayerMotion(kPanelLayers[GetCursor()], kMotionLoopOn);
        // Cleared so that the loops are started once per move and not restarted in every frame.
        panelMotionPending_ = false;
        messageDirty_ = true;
    }
    return help;
}

void RulePanelsScreen::UpdatePanelTexts() {
    const int32_t item = hintShown_ ? savedCursor_ : GetCursor();
    // This is an index into the text tables, 1 for fever, and not the match's rule number, which
    // is 0 for fever.
    const int32_t rule = item == kPanelFever ? 1 : 0;
    if (messageDirty_) {
        // The flag is cleared before the text is placed, so the text is still placed one last time
        // in the frame in which the window has settled.
        if (IsSettled(GetScenePlayer(), kMessageLayer)) messageDirty_ = false;
        PutText(messagesA_, GetScenePlayer(), kMessageLayer, kMessageCast, kMessageTexts[rule]);
    }
    if (hintDirty_) {
        if (IsSettled(GetScenePlayer(), kHintLayer)) hintDirty_ = false;
        PutText(messagesB_, GetScenePlayer(), kHintLayer, kHintCast, kHintTexts[rule]);
    }
}

bool RulePanelsScreen::ArePanelsSettled() const {
    for (const char* name : kPanelLayers) {
        TideWalk::Layer* layer = FindLayer(GetScenePlayer(), name);
        // A looping layer is accepted as well, because waiting for the end of a loop could hold
        // the screen back for good.
        if (layer != nullptr && !layer->IsAnimationEnded() && !layer->IsLooping()) return false;
    }
    return true;
}

}  // namespace gumo::menu
