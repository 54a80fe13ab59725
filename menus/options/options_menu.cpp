// Options menu (OptionsMenu): menu screen 7, made by the sequencer's screen factory table
// (RegisterOptionsScreen) when the my-data top menu's options button is decided.
//
// Rules of this screen:
// - Six tabs in a tab bar: 0 basic settings, 1 graphics, 2 mouse, 3 pad layout, 4 keyboard keys,
//   5 audio. It opens on tab 0 with the tab bar focused. Tab bar: left/right change tabs (with
//   wrap), down or decide enter the tab's rows, cancel leaves the menu.
// - Rows (option_rows.h): up/down move the cursor, right/left step the cursor row's value (a
//   fresh press wraps, held repeats stop at the end until both are released). Up from the first
//   row or cancel go back to the tab bar; with changes the DiscardChanges popup asks first.
//   Button X (1024) asks ConfirmReset and then writes the tab's defaults.
// - OK row: without changes NoChanges. With changes: basic and pad layout write the "GAME" save
//   block (option words at bytes 72 and 76), audio, mouse and keyboard write config.ini, graphics
//   first applies the edited display as a trial and asks KeepDisplayMode with a 20-second
//   countdown (only "yes" writes it; "no", cancel or the countdown's end put the stored display
//   back and keep the edits). Then Saving (at least 31 frames, until the save block writes are
//   idle), then Saved and back to the tab bar; a write that failed shows SaveFailed instead and
//   keeps the rows and edits, and the in-memory records go back to what the disk holds.
// - Audio changes are heard at once (device and volumes); leaving the rows without saving puts
//   the stored ones back. Mouse values and keys take effect when saved.
// - Keyboard tab: the mode row picks a fixed layout (0-2) or the custom one (3). In the custom
//   mode decide on a cell (except the first two Pause cells) opens CaptureKey: the next accepted
//   key (Escape: no key) goes into the cell and leaves every other cell that held it empty. OK is
//   greyed and refused while Left, Right or both rotations have no key.
// - A layout number from config.ini outside 0-3 shows layout 0. The trial display is held by this
//   menu only (the renderer takes a copy when it is applied); leaving with a trial running puts
//   the stored display back.
//
// Handlers: each tab is an object of its own (option_tabs.h: loads, writes and resets its values,
//   adds its own per-frame work); the menu routes input to the shown tab or, while it is open, to
//   the popup.
// States: the base's (2 fade in, 4 start, 7 input loop, 0 leave). Everything of the tabs and
//   popups happens in the input loop (7).
// Motions ("mydata/option/option.narc", scene "option", draw layer 80):
//   "optiontop_panel", "message_window", "index_option": "in", "loop", "out";
//   "setteing_panel": "in", "on<t>", "off<t>", "out" (waited, id 1: the menu leaves); its casts
//   "pos_*" are the anchors the tabs' panels are placed on;
//   row panels (copies of "long_panel", "short_panel", "seekbar", "very_short_panel") and label
//   panels (copies of "base_pink_panel", "base_pink_panel_keycustom"): "loop_off", "on", "off";
//   "setting_arrow": "in", "loop", "press_r", "press_l", "out"; "setting_arrow_right" /
//   "setting_arrow_left": "in", "loop", "press_r" / "press_l", "out"; "ok_panel": "in_off",
//   "in", "on", "off", "not_sel", "press", "out"; "window_popup_bg": "in", "loop", "out"; "gumo"
//   (the side art, every tab but the pad layout tab): "in", "loop", "out"; "control" and
//   "control_list" (the pad layout tab's diagram): "in", "next", "out" and one motion per preset.
// Pointer: the menu's areas (tab arrows, tab strip, footer) while no popup is open; the shown
//   tab's areas (option_tabs.h); the popup's buttons.
// Leaving: the tab's panels go out (the tab's PlayInOut), then its own leaving and the side art
//   (PlayExit); the menu goes back once "setteing_panel" has ended "out".
// Leaves to: back (the my-data top menu). Writes first: config.ini and the "GAME" save block as
//   above.
#include "menus/options/options_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_scene.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/scene_helpers.h"
#include "menus/options/option_scene.h"
#include "menus/options/option_text_controls.h"
#include "menus/frame/sequencer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/tidewalk/text.h"
#include "src/system/core/text.h"
#include "src/system/input/game_input.h"
#include "src/system/input/input.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::options {
namespace options_menu {

using namespace option_scene;  // NOLINT: the menu's shared names

constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr const char* kPopupScenes[2] = {"window01", "window02_popup1"};  // Saving has the second

// The tab bar's cursor link table (no moves: left/right change tabs).
constexpr MenuCursorLink kTabBarLinks[] = {{"dummy", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kTabBarTable = MakeLinkTable(kTabBarLinks);

// Hidden until the tabs show them: the templates the tabs copy, the side art and the pad diagram.
constexpr const char* kHiddenAtStart[] = {"base_pink_panel", "long_panel", "short_panel", "base_pink_panel_keycustom",
                                          "very_short_panel", "seekbar", "gumo", "control", "control_list"};

// The menu's pointer areas (fractions of the screen): the tab bar's arrows and strip, and the
// footer's decide and back hints as the frame draws them.
struct MenuArea {
    uint32_t id;
    float left, top, right, bottom;
};
enum MenuAreaId : uint32_t { kAreaTabLeft = 0, kAreaTabRight = 1, kAreaTabStrip = 3, kAreaDecide = 97, kAreaBack = 98 };
constexpr MenuArea kMenuAreas[] = {
    {kAreaTabLeft, 0.066f, 0.253f, 0.088f, 0.307f},
    {kAreaTabRight, 0.450f, 0.250f, 0.472f, 0.303f},
    {kAreaTabStrip, 0.088f, 0.253f, 0.450f, 0.307f},
    {kAreaDecide, kFooterDecide.left, kFooterDecide.top, kFooterDecide.right, kFooterDecide.bottom},
    {kAreaBack, kFooterBack.left, kFooterBack.top, kFooterBack.right, kFooterBack.bottom},
};

}  // namespace options_menu

using namespace options_menu;  // NOLINT: the file's own constants
using namespace option_scene;  // NOLINT

const MenuCursorLinkTable* OptionsMenu::TabBarTable() { return &kTabBarTable; }

OptionsMenu::OptionsMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
    : CommonPopupOwnerMenuTask(sequencer) {
    messagesA_ = messagesA;
    messagesB_ = messagesB;
    SetCursorTable(&kTabBarTable);
    InitCursor(0);
    SetHintLayout(kHintReturnDecision);
    mydata::TextManagerBase::LoadSharedResources();
    if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
        SetProject(project);
        auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
        player->SetLayer(kDrawLayer);
        SetScenePlayer(player);
        for (size_t i = 0; i < 2; ++i) {
            auto* popup = new TideWalkScenePlayer(this, project, kPopupScenes[i]);
            if (!popup->HasScene()) {
                delete popup;
                continue;
            }
            popup->SetLayer(kPopupDrawLayer);
            if (TideWalkLayerHandle l = popup->GetLayer(kPopupLayer)) l.SetVisible(false);
            windows_[i] = popup;
        }
    }
    texts_ = std::make_unique<TextManagerOption>(this, GetScenePlayer(), windows_[0], windows_[1]);
    tabs_[kTabBasic] = std::make_unique<BasicSettingsTab>(this);
    tabs_[kTabPadLayout] = std::make_unique<PadLayoutTab>(this);
    tabs_[kTabGraphics] = std::make_unique<GraphicsTab>(this);
    tabs_[kTabInputDevice] = std::make_unique<InputDeviceTab>(this);
    tabs_[kTabKeyboard] = std::make_unique<KeyboardTab>(this);
    tabs_[kTabAudio] = std::make_unique<AudioTab>(this);
    popup_ = std::make_unique<OptionPopup>(this);
    handler_ = tabs_[tab_].get();
    for (const char* layer : kHiddenAtStart) SetLayerShown(layer, false);
    PlayLayerMotion(kArrowLayer, kMotionIn);
    // The value arrows: already in, looping, drawn over the rows; shown on a row's anchors.
    for (const char* name : kValueArrowLayers) {
        TideWalkLayerHandle arrow = GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(name) : TideWalkLayerHandle();
        if (!arrow) continue;
        arrow.SetVisible(true);
        mydata::scene_helpers::PlayOn(arrow, kMotionIn);
        arrow.Get()->SetFrame(arrow.Get()->GetEndFrame());
        arrow.ApplyCurrentFrame();
        mydata::scene_helpers::PlayOn(arrow, "loop");
        arrow.SetSceneOrder(100);
        arrow.SetVisible(false);
    }
    PlayLayerMotion(kOkLayer, kMotionInOff);
    CurrentTabObject()->Open(tab_);
    CurrentTabObject()->PlayInOut(true);
    Refresh();
    LoadSeBanksForSet(kSeSet);
    PlayBgm(0, kBgmCue);
}

OptionsMenu::~OptionsMenu() {
    mydata::ReleaseMydataState(false);
    // A display on trial goes back to the stored one; unsaved audio goes back too.
    if (trialActive_) ApplyGraphicsConfig(nullptr);
    if (tab_ == kTabAudio && !tabBarFocus_) Audio()->RestoreLiveAudio();
    handler_ = nullptr;
    popup_.reset();
    for (std::unique_ptr<OptionTab>& tab : tabs_) tab.reset();
    texts_.reset();
    for (TideWalkScenePlayer*& w : windows_) {
        delete w;
        w = nullptr;
    }
    mydata::TextManagerBase::ReleaseSharedResources();
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

GraphicsTab* OptionsMenu::Graphics() const { return static_cast<GraphicsTab*>(tabs_[kTabGraphics].get()); }
KeyboardTab* OptionsMenu::Keyboard() const { return static_cast<KeyboardTab*>(tabs_[kTabKeyboard].get()); }
AudioTab* OptionsMenu::Audio() const { return static_cast<AudioTab*>(tabs_[kTabAudio].get()); }
const KeyTables& OptionsMenu::Keys() const { return Keyboard()->Keys(); }
uint32_t OptionsMenu::KeyMode() const { return Keyboard()->KeyMode(); }
const config::AudioConfig& OptionsMenu::WorkingAudio() const { return Audio()->Working(); }
const GraphicsConfig& OptionsMenu::WorkingGraphics() const { return Graphics()->Edited(); }

// ---- focus and tabs ----

void OptionsMenu::ChangeTab(bool right) {
    PlayLayerMotion(kArrowLayer, right ? "press_r" : "press_l");
    CurrentTabObject()->Hide();
    tab_ = right ? (tab_ + 1) % kTabCount : (tab_ + kTabCount - 1) % kTabCount;
    handler_ = CurrentTabObject();
    if (texts_ != nullptr) texts_->ResetMarquees();
    InitCursor(0);
    CurrentTabObject()->Open(tab_);
    WaitMotionByName(GetScenePlayer(), kTabLayer, kWaitTabChanged);
    if (ready_) PlaySe(kSeCursor);
}

void OptionsMenu::EnterRows() {
    tabBarFocus_ = false;
    CurrentTabObject()->EnterRows();
}

void OptionsMenu::EnterRowsByPointer() {
    if (tabBarFocus_ && handler_ != popup_.get()) EnterRows();
}

void OptionsMenu::ReturnToTabBar() {
    tabBarFocus_ = true;
    SetCursorTable(&kTabBarTable);
    InitCursor(0);
    CurrentTabObject()->LeaveRows();
}

void OptionsMenu::AskLeaveRows(int32_t se) {
    if (dirty) {
        pendingPopup_ = kPopupDiscardChanges;
        return;
    }
    ReturnToTabBar();
    if (se != 0) PlaySe(se);
}

void OptionsMenu::UpdateTabBar() {
    CommonInput& in = Input();
    if (in.IsRepeated(0, kButtonRight)) {
        ChangeTab(true);
    } else if (in.IsRepeated(0, kButtonLeft)) {
        ChangeTab(false);
    } else if (in.IsTriggered(0, kButtonDown)) {
        EnterRows();
        PlaySe(kSeCursor);
    }
}

void OptionsMenu::TryGraphicsConfig(const GraphicsConfig& trial) {
    ApplyGraphicsConfig(&trial);
    trialActive_ = true;
}

// ---- popups ----

void OptionsMenu::OpenSaving(bool written) {
    savingWritten_ = written;
    pendingPopup_ = kPopupSaving;
}

void OptionsMenu::OpenPopup(uint32_t kind) {
    if (handler_ != popup_.get()) CurrentTabObject()->SaveCursor();
    handler_ = popup_.get();
    popup_->Open(kind);
}

void OptionsMenu::ClosePopup(uint32_t kind, int32_t answer) {
    handler_ = CurrentTabObject();
    CurrentTabObject()->RestoreCursor();
    switch (kind) {
        case kPopupDiscardChanges:
            if (answer == kPopupYes) {
                RequestLeaveRows();
                PlaySe(kSeBack);
            }
            break;
        case kPopupConfirmReset:
            if (answer == kPopupYes) CurrentTabObject()->ResetToDefaults();
            break;
        case kPopupKeepDisplay:
            trialActive_ = false;
            if (answer == kPopupYes) {
                Graphics()->KeepTrial();
            } else {
                ApplyGraphicsConfig(nullptr);
            }
            break;
        case kPopupSaving:
            pendingPopup_ = savingWritten_ ? kPopupSaved : kPopupSaveFailed;
            break;
        default:
            break;
    }
}

// ---- the base's hooks ----

void OptionsMenu::UpdatePointer() {
    // The click is the menu's to hand out: its decide does not act by itself.
    frameClick_ = Input().TakeMouseClick(true);
    if (GetState() != kStateInputLoop || leaving_ || IsWaitPending() || handler_ == popup_.get() ||
        pendingPopup_ != kPopupNone)
        return;
    const MenuArea* hit = mydata::scene_helpers::AreaUnderPointer(Input(), kMenuAreas);
    if (hit == nullptr) return;
    // Over the tab bar the rows give the focus back (DiscardChanges first when changed).
    if (hit->id <= kAreaTabStrip && Input().IsMouseInUse() && !tabBarFocus_) {
        AskLeaveRows(0);
        PlaySe(kSeCursor);
    }
    if (!frameClick_) return;
    switch (hit->id) {
        case kAreaTabLeft:
            if (tabBarFocus_) Input().KeepPointerDevice(kButtonLeft);
            break;
        case kAreaTabRight:
            if (tabBarFocus_) Input().KeepPointerDevice(kButtonRight);
            break;
        case kAreaDecide: Input().KeepPointerDevice(kButtonA); break;
        case kAreaBack: Input().KeepPointerDevice(kButtonB); break;
        default: break;
    }
}

void OptionsMenu::Update() {
    UpdatePointer();
    CommonPopupOwnerMenuTask::Update();
    if (leaveRowsRequest_) {
        leaveRowsRequest_ = false;
        ReturnToTabBar();
    }
    // Once the menu is leaving, the side art and the pad diagram keep their out motions.
    if (!leaving_ && handler_ != popup_.get()) CurrentTabObject()->UpdateSideArt();
    if (GetState() == kStateInputLoop && !leaving_) {
        CurrentTabObject()->EveryFrame();
        if (handler_ != popup_.get() && pendingPopup_ == kPopupNone && !IsWaitPending()) CurrentTabObject()->UpdatePointer();
        if (handler_ == popup_.get()) {
            popup_->Update();
        } else if (pendingPopup_ != kPopupNone) {
            const uint32_t kind = pendingPopup_;
            pendingPopup_ = kPopupNone;
            OpenPopup(kind);
        } else if (IsWaitPending()) {
            // A tab's transition holds the tab bar and the rows.
        } else if (tabBarFocus_) {
            UpdateTabBar();
        } else {
            handler_->Update();
        }
        if (leaveRowsRequest_) {
            leaveRowsRequest_ = false;
            ReturnToTabBar();
        }
    }
    // Before the popup's finished opening motion gives way to its loop (the text follows it).
    texts_->Update();
    Refresh();
}

bool OptionsMenu::OnCursorMove(int32_t cursor) {
    if (handler_ == popup_.get()) {
        const bool moved = popup_->OnCursorMoved(cursor);
        if (moved) PlaySe(kSeCursor);
        return moved;
    }
    if (tabBarFocus_) return false;
    return CurrentTabObject()->OnCursorMoved(cursor);
}

void OptionsMenu::OnAction(uint32_t action, int32_t cursor) {
    if (leaving_) return;
    actionCursor_ = cursor;
    if (handler_ == popup_.get()) {
        popup_->OnAction(action);
        return;
    }
    if (pendingPopup_ != kPopupNone) return;
    if (tabBarFocus_) {
        if (action == kActionDecide) {
            EnterRows();
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            leaving_ = true;
            CurrentTabObject()->PlayInOut(false);
            CurrentTabObject()->PlayExit();
            PlayLayerMotion(kArrowLayer, kMotionOut);
            for (const char* layer : kValueArrowLayers) PlayLayerMotion(layer, kMotionOut);
            PlaySe(kSeBack);
        }
        return;
    }
    handler_->OnAction(action);
}

bool OptionsMenu::OnWaitMotionEnd(const char* layer, uint32_t id) {
    if (handler_ == popup_.get()) popup_->OnMotionEnd(layer, id);
    if (id == kWaitTabOpened) ready_ = true;
    if (id == kWaitLeave) BackMenu();
    return false;
}

// ---- drawing ----

std::string OptionsMenu::DescriptionText() const {
    return texts_ != nullptr ? TextManagerOption::Message(texts_->DescriptionIndex()) : std::string();
}

void OptionsMenu::SetCastShown(const char* layer, const char* cast, bool shown) {
    if (GetScenePlayer() == nullptr) return;
    TideWalkCastHandle c = GetScenePlayer()->GetLayer(layer).GetCast(cast);
    if (!c) return;
    // The display flag carries over to the cast's children (a button and its plate and text).
    c.SetVisible(shown);
    c.SetDisplayFlag(shown);
}

void OptionsMenu::SetLayerShown(const char* layer, bool shown) {
    if (GetScenePlayer() == nullptr) return;
    TideWalkLayerHandle l = GetScenePlayer()->GetLayer(layer);
    if (l) l.SetVisible(shown);
}

void OptionsMenu::Refresh() {
    if (GetScenePlayer() == nullptr) return;
    if (!leaving_) {
        // The opening "in" and a tab's "next_on" transition run to their end; then the tab stands
        // lit with the tab-bar focus, dimmed with the rows'.
        const std::string tabMotion = (tabBarFocus_ ? "on" : "off") + std::to_string(tab_);
        const std::string transition = "next_on" + std::to_string(tab_);
        const bool moving = IsLayerMotion(kTabLayer, kMotionIn) || IsLayerMotion(kTabLayer, transition.c_str());
        if (!moving || IsLayerMotionEnded(kTabLayer))
            PlayLayerMotion(kTabLayer, tabMotion.c_str(), false);
    }
    SetCastShown(kTabLayer, "tab_lit", true);
    OptionTab* tab = CurrentTabObject();
    const int32_t cursor = tabBarFocus_ ? -1 : (handler_ == popup_.get() ? tab->SavedCursor() : GetCursor());
    tab->ShowRowValues(cursor);
    SetLayerShown(kArrowLayer, tabBarFocus_);
    if (IsLayerMotionEnded(kArrowLayer) && !IsLayerMotion(kArrowLayer, kMotionOut)) PlayLayerMotion(kArrowLayer, "loop");
    for (const char* layer : kFadeLayers)
        if (IsLayerMotion(layer, kMotionIn) && IsLayerMotionEnded(layer)) PlayLayerMotion(layer, "loop");
    // The popup (its message is the text manager's).
    popup_->Draw();
}

MainMenuBaseTask* CreateOptionsMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new OptionsMenu(sequencer, messagesA, messagesB);
}

void RegisterOptionsScreen() { RegisterMenuScreen(kScreenMydataOptions, CreateOptionsMenuScreen); }

}  // namespace gumo::menu::options
