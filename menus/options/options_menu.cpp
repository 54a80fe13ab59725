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
//   "optiontop_panel", "message_window", "index_option", "row0".."row4" (label and value pictures),
//   "keygrid" (action label and key pictures): "in", "loop",
//   "out"; "setteing_panel": "in", "on<t>", "off<t>", "out" (waited, id 1: the menu leaves);
//   "setting_arrow": "in", "loop", "press_r", "press_l", "out"; "ok_panel": "in_off", "on",
//   "off", "not_sel", "press", "out"; "window_popup_bg": "in", "loop", "out".
// Leaves to: back (the my-data top menu). Writes first: config.ini and the "GAME" save block as
//   above.
#include "menus/options/options_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "menus/frame/menu_scene.h"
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

enum WaitId : uint32_t {
    kWaitLeave = 1,  // "setteing_panel" out: back to the previous screen
};

// The tab bar's cursor link table (no moves: left/right change tabs).
constexpr MenuCursorLink kTabBarLinks[] = {{"dummy", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kTabBarTable = MakeLinkTable(kTabBarLinks);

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
    for (const char* layer : kFadeLayers) PlayLayerMotion(layer, kMotionIn);
    PlayLayerMotion(kTabLayer, kMotionIn);
    PlayLayerMotion(kArrowLayer, kMotionIn);
    PlayLayerMotion(kOkLayer, kMotionInOff);
    CurrentTabObject()->Open(tab_);
    Refresh();
    LoadSeBanksForSet(kSeSet);
    PlayBgm(0, kBgmCue);
}

OptionsMenu::~OptionsMenu() {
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
    PlaySe(kSeCursor);
}

void OptionsMenu::EnterRows() {
    tabBarFocus_ = false;
    CurrentTabObject()->EnterRows();
}

void OptionsMenu::ReturnToTabBar() {
    tabBarFocus_ = true;
    SetCursorTable(&kTabBarTable);
    InitCursor(0);
    CurrentTabObject()->LeaveRows();
}

void OptionsMenu::AskLeaveRows() {
    if (dirty) {
        pendingPopup_ = kPopupDiscardChanges;
        return;
    }
    ReturnToTabBar();
    PlaySe(kSeBack);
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

void OptionsMenu::ClosePopup(int32_t answer) {
    const uint32_t kind = popup_->Kind();
    popup_->Close();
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

void OptionsMenu::Update() {
    CommonPopupOwnerMenuTask::Update();
    if (leaveRowsRequest_) {
        leaveRowsRequest_ = false;
        ReturnToTabBar();
    }
    if (GetState() == kStateInputLoop && !leaving_) {
        CurrentTabObject()->EveryFrame();
        if (handler_ == popup_.get()) {
            popup_->Update();
        } else if (pendingPopup_ != kPopupNone) {
            const uint32_t kind = pendingPopup_;
            pendingPopup_ = kPopupNone;
            OpenPopup(kind);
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
    if (handler_ == popup_.get()) return popup_->OnCursorMoved(cursor);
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
    if (action == kActionDecide && DoPointerAct()) return;
    if (tabBarFocus_) {
        if (action == kActionDecide) {
            EnterRows();
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            leaving_ = true;
            for (const char* layer : kFadeLayers) PlayLayerMotion(layer, kMotionOut);
            PlayLayerMotion(kArrowLayer, kMotionOut);
            PlayLayerMotion(kOkLayer, kMotionOut);
            for (const char* layer : kRowLayers) PlayLayerMotion(layer, kMotionOut);
            PlayLayerMotion(kGridLayer, kMotionOut);
            PlayLayerMotion(kTabLayer, kMotionOut);
            WaitMotionByName(GetScenePlayer(), kTabLayer, kWaitLeave);
            PlaySe(kSeBack);
        }
        return;
    }
    handler_->OnAction(action);
}

bool OptionsMenu::OnWaitMotionEnd(const char*, uint32_t id) {
    if (id == kWaitLeave) BackMenu();
    return false;
}

// ---- pointer ----

uint32_t OptionsMenu::HitTestPointer(int x, int y) {
    struct Box {
        int left, top, right, bottom;
        bool Has(int px, int py) const { return px >= left && px < right && py >= top && py < bottom; }
    };
    // Footer icons (fractions of the screen as the menu frame draws them).
    if (Box{1594, 960, 1668, 1010}.Has(x, y)) return kHitDecide;
    if (Box{1402, 960, 1476, 1010}.Has(x, y)) return kHitCancel;
    if (leaving_ || pendingPopup_ != kPopupNone) return kHitNone;
    if (popup_->Kind() != kPopupNone) {
        struct Button {
            int32_t cursor;
            Box box;
        };
        const Button buttons[] = {{kPopupYes, {540, 590, 860, 690}}, {kPopupNo, {1060, 590, 1380, 690}},
                                  {kPopupOk, {800, 590, 1120, 690}}};
        for (const Button& b : buttons) {
            const bool shown = b.cursor == kPopupOk ? popup_->HasOk() : popup_->HasYesNo();
            if (!shown || !b.box.Has(x, y)) continue;
            if (GetCursor() != b.cursor) {
                SetCursor(b.cursor);
                PlaySe(kSeCursor);
            }
            return kHitItem + static_cast<uint32_t>(b.cursor);
        }
        return kHitNone;
    }
    pointAct_ = kPointNone;
    if (tabBarFocus_) {
        for (uint32_t t = 0; t < kTabCount; ++t) {
            const int cx = 330 + 252 * static_cast<int>(t);
            if (!Box{cx - 118, 200, cx + 118, 264}.Has(x, y)) continue;
            pointAct_ = kPointTab;
            pointValue_ = static_cast<int32_t>(t);
            return kHitItem;
        }
        return kHitNone;
    }
    // The value arrows and the slider blocks of the cursor row.
    const std::vector<OptionRow>& rows = Rows();
    const int32_t cur = GetCursor();
    const bool listRow = cur >= 0 && cur < static_cast<int32_t>(rows.size()) && (tab_ != kTabKeyboard || cur == 0);
    if (listRow) {
        const int cy = 372 + 96 * cur;
        if (rows[static_cast<size_t>(cur)].kind == kRowSlider) {
            if (Box{600, cy - 30, 1000, cy + 30}.Has(x, y)) {
                pointAct_ = kPointSlider;
                pointValue_ = 10 + std::clamp((x - 600) / 40, 0, 9);
                return kHitItem + static_cast<uint32_t>(cur);
            }
        } else if (Box{524, cy - 30, 572, cy + 30}.Has(x, y) || Box{1028, cy - 30, 1076, cy + 30}.Has(x, y)) {
            pointAct_ = kPointStep;
            pointValue_ = x > 800 ? 1 : -1;
            return kHitItem + static_cast<uint32_t>(cur);
        }
    }
    // Rows, key cells and OK.
    int32_t row = -1;
    const int32_t okRow = static_cast<int32_t>(rows.size());
    if (Box{350, 856, 1050, 944}.Has(x, y)) {
        row = okRow;
    } else if (tab_ == kTabKeyboard) {
        if (Box{170, 334, 1020, 410}.Has(x, y)) row = 0;
        for (int32_t cell = 1; cell <= 21 && row < 0; ++cell) {
            const int cx = 650 + 210 * static_cast<int>(CellColumn(cell)), cy = 456 + 58 * static_cast<int>(CellActionRow(cell));
            if (Box{cx - 100, cy - 26, cx + 100, cy + 26}.Has(x, y)) row = cell;
        }
    } else {
        for (int32_t r = 0; r < okRow && row < 0; ++r)
            if (Box{170, 334 + 96 * r, 1070, 410 + 96 * r}.Has(x, y)) row = r;
    }
    if (row < 0) return kHitNone;
    if (row != GetCursor()) {
        if (!OnCursorMove(row)) return kHitNone;
        SetCursor(row);
    }
    return kHitItem + static_cast<uint32_t>(row);
}

// A decide that a click gave acts on what lay under the pointer: a tab plate opens that tab, a
// value arrow steps the row, a slider takes the clicked position. Keys never get here.
bool OptionsMenu::DoPointerAct() {
    const uint32_t act = pointAct_;
    pointAct_ = kPointNone;
    if (act == kPointNone || !Input().IsMouseInUse()) return false;
    if (act == kPointTab && tabBarFocus_) {
        if (static_cast<uint32_t>(pointValue_) == tab_) return false;  // the shown tab: enter its rows
        while (tab_ != static_cast<uint32_t>(pointValue_)) ChangeTab(static_cast<uint32_t>(pointValue_) > tab_);
        return true;
    }
    if (tabBarFocus_) return false;
    const int32_t cur = GetCursor();
    if (cur < 0 || static_cast<size_t>(cur) >= Rows().size()) return false;
    if (act == kPointStep) {
        step.wrapAllowed = true;
        step.hitEnd = false;
        CurrentTabObject()->StepValue(pointValue_);
        return true;
    }
    if (act == kPointSlider && Rows()[static_cast<size_t>(cur)].kind == kRowSlider) {
        CurrentTabObject()->SetSliderPosition(static_cast<uint32_t>(cur), pointValue_);
        return true;
    }
    return false;
}

// ---- drawing ----

std::string OptionsMenu::DescriptionText() const {
    return texts_ != nullptr ? TextManagerOption::Message(texts_->DescriptionIndex()) : std::string();
}

void OptionsMenu::SetCastText(const char* layer, const char* cast, const std::string& text) {
    if (GetScenePlayer() == nullptr) return;
    TideWalkCastHandle c = GetScenePlayer()->GetLayer(layer).GetCast(cast);
    if (!c) return;
    // Text casts hold their own encoding (line breaks, two-byte characters); a text that is not
    // UTF-8 shows nothing.
    std::u16string wide;
    if (!DecodeUtf8(text, &wide)) wide.clear();
    c.SetText(TideWalk::EncodeTextCastString(wide).c_str());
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
        const std::string tabMotion = (tabBarFocus_ ? "on" : "off") + std::to_string(tab_);
        if (!IsLayerMotion(kTabLayer, kMotionIn) || IsLayerMotionEnded(kTabLayer))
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
