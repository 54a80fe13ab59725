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
// States: the base's (2 fade in, 4 start, 7 input loop, 0 leave). Everything of the tabs and
//   popups happens in the input loop (7).
// Motions ("mydata/option/option.narc", scene "option", draw layer 80):
//   "optiontop_panel", "message_window", "index_option", "row0".."row4", "keygrid": "in", "loop",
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
#include "menus/options/option_text_controls.h"
#include "menus/frame/sequencer.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/tidewalk/text.h"
#include "src/system/core/text.h"
#include "src/system/input/game_input.h"
#include "src/system/input/input.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::options {
namespace options_menu {

constexpr const char* kArchive = "mydata/option/option.narc";
constexpr const char* kScene = "option";
constexpr uint8_t kDrawLayer = 80;
constexpr uint32_t kHintReturnDecision = 1;
constexpr uint32_t kHintResetReturnDecision = 2;
constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeRefused = 2005;
constexpr uint8_t kKeyReturn = 28;
constexpr uint8_t kPopupDrawLayer = 20;

constexpr const char* kTabLayer = "setteing_panel";
constexpr const char* kArrowLayer = "setting_arrow";
constexpr const char* kOkLayer = "ok_panel";
constexpr const char* kPopupLayer = "window_popup_bg";
constexpr const char* kPopupScenes[2] = {"window01", "window02_popup1"};  // Saving has the second
constexpr const char* kGridLayer = "keygrid";
constexpr const char* kRowLayers[5] = {"row0", "row1", "row2", "row3", "row4"};
constexpr const char* kFadeLayers[] = {"optiontop_panel", "message_window", "index_option"};

enum WaitId : uint32_t {
    kWaitLeave = 1,  // "setteing_panel" out: back to the previous screen
};

// Byte offsets of the option words in the "GAME" record and their bits.
constexpr size_t kOptionWord = 72;
constexpr size_t kOptionWord2 = 76;
constexpr uint32_t kToggleBit0 = 9;     // bits 9-12: vibration, falling guide, cut-ins, pause style
constexpr uint32_t kPresetShift = 13;   // bits 13-16: pad layout preset 0-8
constexpr uint32_t kEnglishVoiceBit = 30;

// Sound categories of the audio rows 1-3 (voices, music, effects).
constexpr int kAudioCategory[4] = {-1, 2, 0, 1};
constexpr int kVoiceLine = 22;

// Cursor link tables: the tab bar (no moves: left/right change tabs), a vertical list of n rows
// plus OK, and the keyboard grid (mode row, 7 x 3 cells, OK).
constexpr MenuCursorLink kTabBarLinks[] = {{"dummy", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kTabBarTable = MakeLinkTable(kTabBarLinks);

template <int N>
struct ListLinks {
    MenuCursorLink rows[N + 1];
    constexpr ListLinks() : rows{} {
        for (int i = 0; i <= N; ++i) {
            rows[i] = {"dummy", static_cast<int16_t>(i - 1), static_cast<int16_t>(i < N ? i + 1 : -1), -1, -1,
                       static_cast<uint8_t>(i > 0), static_cast<uint8_t>(i < N), 0, 0, 0};
        }
    }
};
constexpr ListLinks<5> kList5;
constexpr ListLinks<4> kList4;
constexpr ListLinks<3> kList3;
constexpr ListLinks<1> kList1;
constexpr MenuCursorLinkTable kList5Table{kList5.rows, 6};
constexpr MenuCursorLinkTable kList4Table{kList4.rows, 5};
constexpr MenuCursorLinkTable kList3Table{kList3.rows, 4};
constexpr MenuCursorLinkTable kList1Table{kList1.rows, 2};

struct GridLinks {
    MenuCursorLink rows[23];
    constexpr GridLinks() : rows{} {
        rows[0] = {"dummy", -1, 1, -1, -1, 0, 1, 0, 0, 0};
        for (int cell = 1; cell <= 21; ++cell) {
            const int r = (cell - 1) / 3, c = (cell - 1) % 3;
            const int16_t up = static_cast<int16_t>(r == 0 ? 0 : cell - 3);
            const int16_t down = static_cast<int16_t>(r == 6 ? 22 : cell + 3);
            const int16_t left = static_cast<int16_t>(c == 0 ? -1 : cell - 1);
            const int16_t right = static_cast<int16_t>(c == 2 ? -1 : cell + 1);
            rows[cell] = {"dummy", up, down, left, right, 1, 1, static_cast<uint8_t>(c > 0), static_cast<uint8_t>(c < 2), 0};
        }
        rows[22] = {"dummy", 19, -1, -1, -1, 1, 0, 0, 0, 0};
    }
};
constexpr GridLinks kGrid;
constexpr MenuCursorLinkTable kGridTable{kGrid.rows, 23};

// Popup buttons: no (0) and yes (1) side by side, OK (2) alone.
constexpr MenuCursorLink kPopupLinks[] = {
    {"button_no", -1, -1, 1, 1, 0, 0, 0, 0, 0},
    {"button_yes", -1, -1, 0, 0, 0, 0, 0, 0, 0},
    {"button_ok", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kPopupTable = MakeLinkTable(kPopupLinks);

// The first word of each tab's row labels (group 7 of the my-data table).
constexpr uint32_t kRowLabelWords[kTabCount] = {7, 12, 16, 19, 20, 21};

bool IsYesNo(uint32_t kind) {
    return kind == kPopupDiscardChanges || kind == kPopupConfirmReset || kind == kPopupKeepDisplay;
}
bool IsOkOnly(uint32_t kind) { return kind == kPopupSaved || kind == kPopupNoChanges || kind == kPopupSaveFailed; }

uint32_t ReadWord(size_t offset) {
    uint32_t v = 0;
    if (uint8_t* rec = Gumo::GetGameSaveRecord()) std::memcpy(&v, rec + offset, sizeof v);
    return v;
}
void WriteWord(size_t offset, uint32_t v) {
    if (uint8_t* rec = Gumo::GetGameSaveRecord()) std::memcpy(rec + offset, &v, sizeof v);
}
bool WriteGameBlock() {
    uint8_t* rec = Gumo::GetGameSaveRecord();
    if (rec == nullptr) return false;
    return save::WriteSaveBlockSync(save::kBlockGame, rec, static_cast<uint32_t>(Gumo::kGameSaveSize), true) ==
           save::kSaveOk;
}

std::string Utf8(const std::u16string& s) { return EncodeUtf8(s); }

// The display flag carries over to the cast's children (a button and its plate and text).
void ShowPopupCast(const TideWalkLayerHandle& layer, const char* cast, bool shown) {
    if (!layer) return;
    TideWalkCastHandle c = layer.GetCast(cast);
    if (!c) return;
    c.SetVisible(shown);
    c.SetDisplayFlag(shown);
}

std::string KeyText(uint8_t code) {
    if (code == 0) return "-";
    if (const int32_t order = KeyPictureOrder(code); order >= 0)
        return TextManagerOption::Word(kWordKeyPictures + static_cast<uint32_t>(order));
    std::u16string name;
    if (Input::InputPf* in = GetInputPf(); in != nullptr && in->GetKeyName(code, &name) && !name.empty())
        return Utf8(name);
    return TextManagerOption::NumberMessage(kOptionWordGroup, kWordKeyCode, code);
}

// The input system's fixed layouts and the player's own from the settings.
void FillKeyTables(KeyTables& keys, const config::InputConfig& input) {
    for (uint32_t layout = 0; layout < kCustomLayout; ++layout) {
        uint8_t flat[24];
        config::GetDefaultKeyBindings(flat, layout);
        if (Input::InputPf* in = GetInputPf()) {
            uint8_t table[8][3];
            in->GetLayoutKeys(layout, table);
            std::memcpy(flat, table, sizeof flat);
        }
        for (uint32_t a = 0; a < kKeyActions; ++a)
            for (uint32_t c = 0; c < kKeyColumns; ++c) keys.Layout(layout)[a][c] = flat[a * 3 + c];
    }
    for (uint32_t a = 0; a < kKeyActions; ++a)
        for (uint32_t c = 0; c < kKeyColumns; ++c) keys.Layout(kCustomLayout)[a][c] = input.Keys[a][c];
    // Escape and F1 always pause.
    keys.Layout(kCustomLayout)[7][0] = 0x01;
    keys.Layout(kCustomLayout)[7][1] = 0x3B;
}

}  // namespace options_menu

using namespace options_menu;  // NOLINT: the file's own constants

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
    config::GetAudioConfig(&storedAudio_);
    LoadValues();
    for (const char* layer : kFadeLayers) PlayLayerMotion(layer, kMotionIn);
    PlayLayerMotion(kTabLayer, kMotionIn);
    PlayLayerMotion(kArrowLayer, kMotionIn);
    PlayLayerMotion(kOkLayer, kMotionInOff);
    ShowRowLayers();
    Refresh();
    LoadSeBanksForSet(kSeSet);
    PlayBgm(0, kBgmCue);
}

OptionsMenu::~OptionsMenu() {
    // A display on trial goes back to the stored one; unsaved audio goes back too.
    if (trialActive_) ApplyGraphicsConfig(nullptr);
    if (tab_ == kTabAudio && !tabBarFocus_) RestoreLiveAudio();
    texts_.reset();
    for (TideWalkScenePlayer*& w : windows_) {
        delete w;
        w = nullptr;
    }
    mydata::TextManagerBase::ReleaseSharedResources();
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

const MenuCursorLinkTable* OptionsMenu::TabTable() const {
    switch (tab_) {
        case kTabBasic: return &kList5Table;
        case kTabGraphics:
        case kTabAudio: return &kList4Table;
        case kTabInputDevice: return &kList3Table;
        case kTabPadLayout: return &kList1Table;
        case kTabKeyboard: return &kGridTable;
        default: return &kTabBarTable;
    }
}

// ---- values ----

void OptionsMenu::LoadValues() {
    rows_ = TemplateRows(tab_);
    dirty_ = false;
    step_ = {};
    switch (tab_) {
        case kTabBasic: {
            const uint32_t w = ReadWord(kOptionWord), w2 = ReadWord(kOptionWord2);
            for (uint32_t i = 0; i < 4; ++i) rows_[i].value = (w >> (kToggleBit0 + i)) & 1 ? 0 : 1;
            rows_[4].value = (w2 >> kEnglishVoiceBit) & 1 ? 5 : 4;
            break;
        }
        case kTabGraphics:
            graphics_ = GetGraphicsConfig();
            seenStored_ = graphics_;
            rows_[2].value = graphics_.VSync ? 0 : 1;
            rows_[3].value = !graphics_.FullScreen ? 21 : graphics_.Borderless ? 23 : 22;
            break;
        case kTabInputDevice:
            config::GetInputConfig(&input_);
            rows_[0].value = SliderFromValue(input_.Sensitivity);
            rows_[1].value = SliderFromValue(input_.Hold);
            rows_[2].value = SliderFromValue(input_.Wheel);
            break;
        case kTabPadLayout: {
            const uint32_t preset = (ReadWord(kOptionWord) >> kPresetShift) & 0xF;
            rows_[0].value = 9 + static_cast<int32_t>(preset <= 8 ? preset : 0);
            break;
        }
        case kTabKeyboard:
            config::GetInputConfig(&input_);
            keyMode_ = KeyTables::ClampLayout(input_.Mode);
            FillKeyTables(keys_, input_);
            rows_[0].value = 28 + static_cast<int32_t>(keyMode_);
            break;
        case kTabAudio:
            config::GetAudioConfig(&audio_);
            storedAudio_ = audio_;
            rows_[1].value = SliderFromValue(audio_.VOVolume);
            rows_[2].value = SliderFromValue(audio_.BGMVolume);
            rows_[3].value = SliderFromValue(audio_.SFXVolume);
            break;
        default:
            break;
    }
}

void OptionsMenu::RestoreLiveAudio() {
    AudioDeviceInfo info;
    info.id = storedAudio_.DeviceID;
    info.displayName = storedAudio_.Description;
    info.index = FindAudioDeviceIndex(info);
    if (info.index >= -1) SelectAudioDevice(&info);
    SetSoundCategoryVolume(2, static_cast<uint32_t>(storedAudio_.VOVolume * 127));
    SetSoundCategoryVolume(0, static_cast<uint32_t>(storedAudio_.BGMVolume * 127));
    SetSoundCategoryVolume(1, static_cast<uint32_t>(storedAudio_.SFXVolume * 127));
}

void OptionsMenu::ApplyVolume(uint32_t row, bool preview) {
    const float v = ValueFromSlider(rows_[row].value);
    if (row == 1) audio_.VOVolume = v;
    if (row == 2) audio_.BGMVolume = v;
    if (row == 3) audio_.SFXVolume = v;
    SetSoundCategoryVolume(kAudioCategory[row], static_cast<uint32_t>(std::trunc(v * 127)));
    if (preview && row == 1) {
        const int favourite = static_cast<int>(ReadWord(kOptionWord) & 0xFF);
        StopVoiceChannel(0, false);
        PlayCharacterVoice(0, favourite < 24 ? favourite : 0, kVoiceLine, false);
    }
}

bool OptionsMenu::BindingsComplete() const { return keys_.BindingsComplete(keyMode_); }

// ---- focus and tabs ----

void OptionsMenu::ChangeTab(bool right) {
    PlayLayerMotion(kArrowLayer, right ? "press_r" : "press_l");
    tab_ = right ? (tab_ + 1) % kTabCount : (tab_ + kTabCount - 1) % kTabCount;
    if (texts_ != nullptr) texts_->ResetMarquees();
    InitCursor(0);
    LoadValues();
    if (tab_ == kTabAudio) {
        const int favourite = static_cast<int>(ReadWord(kOptionWord) & 0xFF);
        LoadVoiceBank(0, favourite < 24 ? favourite : 0, false);
    }
    ShowRowLayers();
    PlaySe(kSeCursor);
}

void OptionsMenu::EnterRows() {
    tabBarFocus_ = false;
    SetCursorTable(TabTable());
    InitCursor(0);
    step_ = {};
    ChangeHintLayout(kHintResetReturnDecision);
}

void OptionsMenu::LeaveRows() {
    if (tab_ == kTabAudio) RestoreLiveAudio();
    tabBarFocus_ = true;
    SetCursorTable(&kTabBarTable);
    InitCursor(0);
    LoadValues();
    ChangeHintLayout(kHintReturnDecision);
}

void OptionsMenu::RequestLeaveRows() {
    if (dirty_) {
        pendingPopup_ = kPopupDiscardChanges;
        return;
    }
    LeaveRows();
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

// The screen mode switched outside the menu (Alt+Enter) while the graphics tab is shown: the edited
// settings take the new mode and output, snapped to a mode of that output.
void OptionsMenu::FollowStoredScreenMode() {
    if (tab_ != kTabGraphics || trialActive_) return;
    const GraphicsConfig stored = GetGraphicsConfig();
    if (stored.FullScreen == seenStored_.FullScreen && stored.Borderless == seenStored_.Borderless) return;
    seenStored_ = stored;
    graphics_.Description = stored.Description;
    graphics_.FullScreen = stored.FullScreen;
    graphics_.Borderless = stored.Borderless;
    SnapGraphicsConfigToDisplayMode(graphics_);
    rows_[3].value = !graphics_.FullScreen ? 21 : graphics_.Borderless ? 23 : 22;
}

void OptionsMenu::UpdateRows() {
    CommonInput& in = Input();
    const int32_t cursor = GetCursor();
    if (cursor == 0 && in.IsTriggered(0, kButtonUp)) {
        RequestLeaveRows();
        return;
    }
    if (tab_ == kTabKeyboard && keyMode_ == kCustomLayout && in.IsKeyTriggered(kKeyReturn) && cursor >= 1 &&
        IsEditableCell(static_cast<uint32_t>(cursor))) {
        StartCapture(static_cast<uint32_t>(cursor));
        return;
    }
    const int dir = StepDirection(in.IsHeld(0, kButtonRight), in.IsHeld(0, kButtonLeft),
                                  in.IsRepeated(0, kButtonRight), in.IsRepeated(0, kButtonLeft), step_);
    if (dir != 0) StepCursorRow(dir);
}

void OptionsMenu::StepCursorRow(int dir) {
    const int32_t cursor = GetCursor();
    if (cursor < 0 || static_cast<size_t>(cursor) >= rows_.size()) return;
    const uint32_t row = static_cast<uint32_t>(cursor);
    // The full-screen size only changes in full-screen mode; a step still marks the tab changed.
    if (tab_ == kTabGraphics && row == 1 && !(graphics_.FullScreen && !graphics_.Borderless)) {
        dirty_ = true;
        return;
    }
    // Audio device and graphics text rows step their setting; their value has no meaning.
    const bool textual = rows_[row].textual;
    const bool changed = textual ? true : StepRow(rows_[row], dir, step_);
    if (textual) step_.wrapAllowed = false;
    dirty_ = true;
    ApplyRowStep(row, dir, changed);
}

void OptionsMenu::ApplyRowStep(uint32_t row, int dir, bool changed) {
    const bool up = dir > 0;
    const int32_t v = rows_[row].value;
    switch (tab_) {
        case kTabBasic:
            if (changed && row == 0 && v == 0)
                if (Input::InputPf* in = GetInputPf()) in->Vibrate(0, 8);
            break;
        case kTabGraphics:
            if (row == 0) CycleDisplayOutput(graphics_, up);
            if (row == 1) CycleFullScreenMode(graphics_, up);
            if (row == 2 && changed) graphics_.VSync = v == 0 ? 1 : 0;
            if (row == 3 && changed) {
                graphics_.FullScreen = v != 21;
                graphics_.Borderless = v == 23;
            }
            break;
        case kTabInputDevice: {
            const float f = ValueFromSlider(v);
            if (row == 0) input_.Sensitivity = f;
            if (row == 1) input_.Hold = f;
            if (row == 2) input_.Wheel = f;
            break;
        }
        case kTabKeyboard:
            if (row == 0) keyMode_ = static_cast<uint32_t>(v - 28);
            break;
        case kTabAudio:
            if (row == 0) {
                AudioDeviceInfo info;
                info.id = audio_.DeviceID;
                info.displayName = audio_.Description;
                StepAudioDeviceSelection(up, &info);
                audio_.DeviceID = info.id;
                audio_.Description = info.displayName;
                return;  // the row value stays: no step sound
            }
            if (changed) ApplyVolume(row, true);
            break;
        default:
            break;
    }
    if (changed) PlaySe(kSeCursor);
}

void OptionsMenu::StartCapture(uint32_t cell) {
    captureCell_ = cell;
    const uint32_t action = kKeyRowActions[CellActionRow(cell)];
    if (Input::InputPf* in = GetInputPf()) in->BeginKeyCapture(action, CellColumn(cell));
    dirty_ = true;
    pendingPopup_ = kPopupCaptureKey;
}

bool OptionsMenu::CommitBasic() {
    const uint32_t oldWord = ReadWord(kOptionWord), oldWord2 = ReadWord(kOptionWord2);
    uint32_t w = oldWord, w2 = oldWord2;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t bit = 1u << (kToggleBit0 + i);
        w = rows_[i].value == 0 ? (w | bit) : (w & ~bit);
    }
    w2 = rows_[4].value == 5 ? (w2 | (1u << kEnglishVoiceBit)) : (w2 & ~(1u << kEnglishVoiceBit));
    WriteWord(kOptionWord, w);
    WriteWord(kOptionWord2, w2);
    if (!WriteGameBlock()) {
        WriteWord(kOptionWord, oldWord);
        WriteWord(kOptionWord2, oldWord2);
        return false;
    }
    config::AudioConfig audio;
    config::GetAudioConfig(&audio);
    audio.JPAudio = rows_[4].value == 4 ? 1 : 0;
    config::SetAudioConfig(audio);
    SyncVoiceLanguageFromConfig();
    return config::SaveSettingsFile();
}

bool OptionsMenu::CommitPad() {
    const uint32_t preset = static_cast<uint32_t>(rows_[0].value - 9);
    const uint32_t old = ReadWord(kOptionWord);
    if (((old >> kPresetShift) & 0xF) == preset) return true;
    WriteWord(kOptionWord, (old & ~(0xFu << kPresetShift)) | (preset << kPresetShift));
    if (!WriteGameBlock()) {
        WriteWord(kOptionWord, old);
        return false;
    }
    return true;
}

void OptionsMenu::Confirm() {
    PlayLayerMotion(kOkLayer, kMotionPress);
    if (!dirty_) {
        pendingPopup_ = kPopupNoChanges;
        PlaySe(kSeDecide);
        return;
    }
    switch (tab_) {
        case kTabBasic:
            OpenSaving(CommitBasic());
            break;
        case kTabPadLayout:
            OpenSaving(CommitPad());
            break;
        case kTabGraphics:
            ApplyGraphicsConfig(&graphics_);
            trialActive_ = true;
            pendingPopup_ = kPopupKeepDisplay;
            break;
        case kTabInputDevice: {
            config::SetInputConfig(input_);
            const bool ok = config::SaveSettingsFile();
            if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
            OpenSaving(ok);
            break;
        }
        case kTabKeyboard: {
            if (!BindingsComplete()) {
                PlaySe(kSeBack);
                return;
            }
            config::InputConfig stored;
            config::GetInputConfig(&stored);
            stored.Mode = keyMode_;
            for (uint32_t a = 0; a < kKeyActions; ++a)
                for (uint32_t c = 0; c < kKeyColumns; ++c) stored.Keys[a][c] = keys_.Layout(kCustomLayout)[a][c];
            config::SetInputConfig(stored);
            const bool ok = config::SaveSettingsFile();
            if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
            OpenSaving(ok);
            break;
        }
        case kTabAudio: {
            config::SetAudioConfig(audio_);
            const bool ok = config::SaveSettingsFile();
            if (ok) storedAudio_ = audio_;
            OpenSaving(ok);
            break;
        }
        default:
            break;
    }
    PlaySe(kSeDecide);
}

void OptionsMenu::ResetToDefaults() {
    bool ok = true;
    switch (tab_) {
        case kTabBasic:
        case kTabPadLayout:
            rows_ = TemplateRows(tab_);
            ok = tab_ == kTabBasic ? CommitBasic() : CommitPad();
            break;
        case kTabGraphics:
            config::ResetGraphicsConfig();
            ok = config::SaveSettingsFile();
            ApplyGraphicsConfig(nullptr);
            break;
        case kTabInputDevice:
            config::ResetMouseConfig();
            ok = config::SaveSettingsFile();
            if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
            break;
        case kTabKeyboard:
            config::ResetInputConfig();
            ok = config::SaveSettingsFile();
            if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
            break;
        case kTabAudio: {
            config::ResetAudioConfig();
            ok = config::SaveSettingsFile();
            config::GetAudioConfig(&storedAudio_);
            RestoreLiveAudio();
            break;
        }
        default:
            break;
    }
    if (ok) LoadValues();
    OpenSaving(ok);
}

// ---- popups ----

void OptionsMenu::OpenSaving(bool written) {
    savingWritten_ = written;
    pendingPopup_ = kPopupSaving;
}

void OptionsMenu::OpenPopup(uint32_t kind) {
    if (popup_ == kPopupNone) rowCursor_ = GetCursor();
    popup_ = kind;
    popupFrames_ = 0;
    SetCursorTable(&kPopupTable);
    InitCursor(IsYesNo(kind) ? kPopupNo : kPopupOk);
    if (kind == kPopupKeepDisplay) countdown_.Start();
    shownCount_ = RevertCountdown::kSeconds;
    // The message appears once the popup has slid in.
    texts_->ShowPopupMessage(kind);
    texts_->HidePopupTexts();
    popupScene_ = windows_[kind == kPopupSaving ? 1 : 0];
    TideWalkLayerHandle layer = mydata::scene_helpers::SceneLayer(popupScene_, kPopupLayer);
    if (layer) {
        layer.SetVisible(true);
        mydata::scene_helpers::PlayOn(layer, kMotionIn);
    }
    texts_->FollowLayer(layer, true, true, kind == kPopupSaving ? 1 : 0);
}

void OptionsMenu::ClosePopup(int32_t answer) {
    const uint32_t kind = popup_;
    popup_ = kPopupNone;
    countdown_.Stop();
    mydata::scene_helpers::PlayOn(mydata::scene_helpers::SceneLayer(popupScene_, kPopupLayer), kMotionOut);
    texts_->HidePopupTexts();
    SetCursorTable(tabBarFocus_ ? &kTabBarTable : TabTable());
    InitCursor(rowCursor_);
    switch (kind) {
        case kPopupDiscardChanges:
            if (answer == kPopupYes) {
                LeaveRows();
                PlaySe(kSeBack);
            }
            break;
        case kPopupConfirmReset:
            if (answer == kPopupYes) ResetToDefaults();
            break;
        case kPopupKeepDisplay:
            trialActive_ = false;
            if (answer == kPopupYes) {
                // Stored, then applied again from the store: a window event during the trial
                // may have put the stored display back meanwhile.
                SetGraphicsConfig(graphics_);
                ApplyGraphicsConfig(nullptr);
                OpenSaving(config::SaveSettingsFile());
            } else {
                ApplyGraphicsConfig(nullptr);
            }
            break;
        case kPopupSaving:
            pendingPopup_ = savingWritten_ ? kPopupSaved : kPopupSaveFailed;
            break;
        case kPopupSaved:
            LeaveRows();
            break;
        default:
            break;
    }
}

void OptionsMenu::PollCapture() {
    Input::InputPf* in = GetInputPf();
    if (in == nullptr) {
        ClosePopup(kPopupOk);
        return;
    }
    const uint8_t code = in->CaptureKey();
    uint8_t assign = 0;
    if (code == 0 || !AcceptCapturedKey(code, &assign)) return;
    keys_.AssignKey(kCustomLayout, kKeyRowActions[CellActionRow(captureCell_)], CellColumn(captureCell_), assign);
    ClosePopup(kPopupOk);
}

void OptionsMenu::UpdatePopup() {
    ++popupFrames_;
    switch (popup_) {
        case kPopupCaptureKey:
            PollCapture();
            break;
        case kPopupSaving:
            if (popupFrames_ >= kSavingMinFrames && save::PollSaveBlockWrites() != save::kSaveBusy)
                ClosePopup(kPopupOk);
            break;
        case kPopupKeepDisplay:
            if (countdown_.Tick()) {
                ClosePopup(kPopupNo);
            } else if (countdown_.Count() != shownCount_) {
                shownCount_ = countdown_.Count();
                texts_->ShowPopupNumberMessage(kMessageKeepDisplay, u'\u25CB', static_cast<int>(shownCount_));
            }
            break;
        default:
            break;
    }
}

// ---- the base's hooks ----

void OptionsMenu::Update() {
    CommonPopupOwnerMenuTask::Update();
    if (GetState() == kStateInputLoop && !leaving_) {
        FollowStoredScreenMode();
        if (popup_ != kPopupNone) {
            UpdatePopup();
        } else if (pendingPopup_ != kPopupNone) {
            const uint32_t kind = pendingPopup_;
            pendingPopup_ = kPopupNone;
            OpenPopup(kind);
        } else if (tabBarFocus_) {
            UpdateTabBar();
        } else {
            UpdateRows();
        }
    }
    // Before the popup's finished opening motion gives way to its loop (the text follows it).
    texts_->Update();
    Refresh();
}

bool OptionsMenu::OnCursorMove(int32_t cursor) {
    if (popup_ != kPopupNone) {
        if (!IsYesNo(popup_)) return false;
        PlaySe(kSeCursor);
        return true;
    }
    if (tabBarFocus_) return false;
    const int32_t ok = static_cast<int32_t>(rows_.size());
    if (tab_ == kTabKeyboard && cursor == ok && !BindingsComplete()) return false;
    step_.hitEnd = false;
    step_.wrapAllowed = true;
    PlaySe(kSeCursor);
    return true;
}

void OptionsMenu::OnAction(uint32_t action, int32_t cursor) {
    if (leaving_) return;
    if (popup_ != kPopupNone) {
        if (popup_ == kPopupSaving || popup_ == kPopupCaptureKey) return;
        if (action == kActionDecide) {
            PlaySe(kSeDecide);
            ClosePopup(cursor);
        } else if (action == kActionCancel) {
            PlaySe(kSeBack);
            ClosePopup(IsOkOnly(popup_) ? kPopupOk : kPopupNo);
        }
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
    if (action == kActionDecide) {
        if (cursor == static_cast<int32_t>(rows_.size())) {
            Confirm();
        } else if (tab_ == kTabKeyboard && keyMode_ == kCustomLayout && cursor >= 1 &&
                   IsEditableCell(static_cast<uint32_t>(cursor))) {
            PlaySe(kSeDecide);
            StartCapture(static_cast<uint32_t>(cursor));
        } else if (tab_ == kTabKeyboard && cursor >= 1) {
            PlaySe(kSeRefused);
        }
    } else if (action == kActionCancel) {
        RequestLeaveRows();
    } else if (action == kActionX) {
        pendingPopup_ = kPopupConfirmReset;
    }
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
    if (popup_ != kPopupNone) {
        struct Button {
            int32_t cursor;
            Box box;
        };
        const Button buttons[] = {{kPopupYes, {540, 590, 860, 690}}, {kPopupNo, {1060, 590, 1380, 690}},
                                  {kPopupOk, {800, 590, 1120, 690}}};
        for (const Button& b : buttons) {
            const bool shown = b.cursor == kPopupOk ? IsOkOnly(popup_) : IsYesNo(popup_);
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
    const int32_t cur = GetCursor();
    const bool listRow = cur >= 0 && cur < static_cast<int32_t>(rows_.size()) && (tab_ != kTabKeyboard || cur == 0);
    if (listRow) {
        const int cy = 372 + 96 * cur;
        if (rows_[static_cast<size_t>(cur)].kind == kRowSlider) {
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
    const int32_t okRow = static_cast<int32_t>(rows_.size());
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
    if (cur < 0 || static_cast<size_t>(cur) >= rows_.size()) return false;
    if (act == kPointStep) {
        step_.wrapAllowed = true;
        step_.hitEnd = false;
        StepCursorRow(pointValue_);
        return true;
    }
    if (act == kPointSlider && rows_[static_cast<size_t>(cur)].kind == kRowSlider) {
        const bool changed = rows_[static_cast<size_t>(cur)].value != pointValue_;
        rows_[static_cast<size_t>(cur)].value = pointValue_;
        dirty_ = true;
        ApplyRowStep(static_cast<uint32_t>(cur), 0, changed);
        return true;
    }
    return false;
}

// ---- drawing ----

std::string OptionsMenu::ValueText(uint32_t row) const {
    if (row >= rows_.size()) return "";
    const int32_t v = rows_[row].value;
    char buf[64];
    switch (tab_) {
        case kTabBasic:
            if (row == 4) return TextManagerOption::Word(v == 5 ? kWordEnglish : kWordJapanese);
            return TextManagerOption::Word(v == 0 ? kWordOn : kWordOff);
        case kTabGraphics:
            if (row == 0) return EncodeUtf8(TextManagerOption::AdapterName(graphics_.Description));
            if (row == 1) {
                std::snprintf(buf, sizeof buf, "%u x %u", graphics_.FullScreenWidth, graphics_.FullScreenHeight);
                return buf;
            }
            if (row == 2) return TextManagerOption::Word(graphics_.VSync ? kWordOn : kWordOff);
            return TextManagerOption::Word(kWordScreenModes + (!graphics_.FullScreen ? 0 : graphics_.Borderless ? 2 : 1));
        case kTabInputDevice:
        case kTabAudio:
            if (tab_ == kTabAudio && row == 0)
                return EncodeUtf8(TextManagerOption::AudioDeviceName(audio_.Description));
            std::snprintf(buf, sizeof buf, "%d", v - 9);
            return buf;
        case kTabPadLayout:
            return TextManagerOption::Word(kWordPadLayouts + static_cast<uint32_t>(v >= 9 && v <= 17 ? v - 9 : 0));
        case kTabKeyboard:
            if (row == 0) return TextManagerOption::Word(kWordKeyLayouts + (keyMode_ < 4 ? keyMode_ : 0));
            return KeyText(keys_.Layout(keyMode_)[kKeyRowActions[CellActionRow(row)]][CellColumn(row)]);
        default:
            return "";
    }
}

std::string OptionsMenu::PopupText() const {
    if (popup_ == kPopupNone) return "";
    if (popup_ == kPopupKeepDisplay)
        return TextManagerOption::NumberMessage(0, kMessageKeepDisplay, static_cast<int>(countdown_.Count()));
    return TextManagerOption::Message(PopupIndex(popup_));
}

std::string OptionsMenu::DescriptionText() const {
    return texts_ != nullptr ? TextManagerOption::Message(texts_->DescriptionIndex()) : std::string();
}

DescriptionState OptionsMenu::CurrentDescriptionState(int32_t cursor) const {
    DescriptionState s;
    s.keyMode = keyMode_;
    s.fullScreen = graphics_.FullScreen != 0;
    s.borderless = graphics_.Borderless != 0;
    s.padPreset = tab_ == kTabPadLayout && !rows_.empty() ? rows_[0].value : 9;
    s.pauseCell = tab_ == kTabKeyboard && cursor >= 1 && cursor <= 21 && !IsEditableCell(static_cast<uint32_t>(cursor));
    s.keysIncomplete = tab_ == kTabKeyboard && !BindingsComplete();
    return s;
}

// The description box, the description line and the long-panel texts of this frame.
void OptionsMenu::ShowDescriptions(int32_t cursor) {
    if (tabBarFocus_) {
        texts_->ShowTabDescription(tab_);
        if (tab_ == kTabGraphics) texts_->ShowGraphicDescription(-1, graphics_);
        if (tab_ == kTabAudio) texts_->ShowAudioDescription(-1, audio_.Description, true);
        return;
    }
    switch (tab_) {
        case kTabGraphics:
            texts_->ShowGraphicDescription(cursor, graphics_);
            break;
        case kTabAudio:
            texts_->ShowAudioDescription(cursor, audio_.Description, false);
            break;
        default: {
            const int32_t rowCount = tab_ == kTabKeyboard ? 22 : static_cast<int32_t>(rows_.size());
            texts_->ShowRowDescription(tab_, cursor, rowCount, CurrentDescriptionState(cursor));
            break;
        }
    }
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

void OptionsMenu::ShowRowLayers() {
    const bool grid = tab_ == kTabKeyboard;
    const uint32_t listRows = grid ? 1 : static_cast<uint32_t>(rows_.size());
    for (uint32_t r = 0; r < 5; ++r) {
        SetLayerShown(kRowLayers[r], r < listRows);
        if (r < listRows) PlayLayerMotion(kRowLayers[r], kMotionIn);
    }
    SetLayerShown(kGridLayer, grid);
    if (grid) PlayLayerMotion(kGridLayer, kMotionIn);
    if (grid)
        for (uint32_t r = 0; r < 7; ++r)
            SetCastText(kGridLayer, ("key_label" + std::to_string(r)).c_str(), TextManagerOption::Word(kWordKeyActions + r));
    for (uint32_t r = 0; r < listRows; ++r) SetCastText(kRowLayers[r], "label", TextManagerOption::Word(kRowLabelWords[tab_] + r));
    // The run-time names of the graphics and audio tabs go onto their rows' panels.
    texts_->HideLongPanels(kTabGraphics);
    texts_->HideLongPanels(kTabAudio);
    if (GetScenePlayer() == nullptr) return;
    if (tab_ == kTabGraphics) {
        texts_->AttachAdapterPanel(GetScenePlayer()->GetLayer(kRowLayers[0]));
        texts_->AttachResolutionPanel(GetScenePlayer()->GetLayer(kRowLayers[1]));
    } else if (tab_ == kTabAudio) {
        texts_->AttachAudioDevicePanel(GetScenePlayer()->GetLayer(kRowLayers[0]));
    }
    texts_->ShowLongPanels(tab_);
}

void OptionsMenu::Refresh() {
    if (GetScenePlayer() == nullptr) return;
    if (!leaving_) {
        const std::string tabMotion = (tabBarFocus_ ? "on" : "off") + std::to_string(tab_);
        if (!IsLayerMotion(kTabLayer, kMotionIn) || IsLayerMotionEnded(kTabLayer))
            PlayLayerMotion(kTabLayer, tabMotion.c_str(), false);
    }
    SetCastShown(kTabLayer, "tab_lit", true);
    const int32_t cursor = tabBarFocus_ ? -1 : (popup_ != kPopupNone ? rowCursor_ : GetCursor());
    const bool grid = tab_ == kTabKeyboard;
    const uint32_t listRows = grid ? 1 : static_cast<uint32_t>(rows_.size());
    for (uint32_t r = 0; r < listRows; ++r) {
        const char* layer = kRowLayers[r];
        const bool slider = rows_[r].kind == kRowSlider;
        const bool lit = static_cast<int32_t>(r) == cursor;
        // A graphics or audio name is an outlined text of the text manager on the row.
        const bool textual = rows_[r].textual;
        SetCastText(layer, "value", slider || textual ? "" : ValueText(r));
        SetCastShown(layer, "glow", lit);
        const bool locked = tab_ == kTabGraphics && r == 1 && !(graphics_.FullScreen && !graphics_.Borderless);
        SetCastShown(layer, "arrow_l", lit && !slider && !locked);
        SetCastShown(layer, "arrow_r", lit && !slider && !locked);
        for (int k = 0; k < 10; ++k) {
            const std::string seg = "seg" + std::to_string(k);
            SetCastShown(layer, seg.c_str(), slider);
            if (slider && GetScenePlayer() != nullptr) {
                TideWalkCastHandle c = GetScenePlayer()->GetLayer(layer).GetCast(seg.c_str());
                if (c) {
                    const bool on = k <= rows_[r].value - 10;
                    c.SetColorRGB(on ? 255 : 70, on ? 216 : 90, on ? 74 : 130);  // lit blocks gold
                }
            }
        }
    }
    if (grid) {
        for (uint32_t cell = 1; cell <= 21; ++cell) {
            const std::string n = "cell" + std::to_string(cell);
            SetCastText(kGridLayer, (n + "_txt").c_str(), ValueText(cell));
            SetCastShown(kGridLayer, (n + "_glow").c_str(), static_cast<int32_t>(cell) == cursor);
        }
    }
    // OK: lit with the cursor on it, greyed while the keys are incomplete.
    const bool okLit = cursor == static_cast<int32_t>(rows_.size());
    const char* okMotion = grid && !BindingsComplete() ? "not_sel" : okLit ? kMotionOn : kMotionOff;
    if (!IsLayerMotion(kOkLayer, kMotionPress) || IsLayerMotionEnded(kOkLayer)) PlayLayerMotion(kOkLayer, okMotion, false);
    ShowDescriptions(cursor);
    SetLayerShown(kArrowLayer, tabBarFocus_);
    if (IsLayerMotionEnded(kArrowLayer) && !IsLayerMotion(kArrowLayer, kMotionOut)) PlayLayerMotion(kArrowLayer, "loop");
    for (const char* layer : kFadeLayers)
        if (IsLayerMotion(layer, kMotionIn) && IsLayerMotionEnded(layer)) PlayLayerMotion(layer, "loop");
    // The popup (its message is the text manager's).
    TideWalkLayerHandle popup = mydata::scene_helpers::SceneLayer(popupScene_, kPopupLayer);
    if (popup_ != kPopupNone && popup) {
        const bool yesNo = IsYesNo(popup_), ok = IsOkOnly(popup_);
        ShowPopupCast(popup, "button_yes", yesNo);
        ShowPopupCast(popup, "button_no", yesNo);
        ShowPopupCast(popup, "button_ok", ok);
        ShowPopupCast(popup, "button_yes_glow", yesNo && GetCursor() == kPopupYes);
        ShowPopupCast(popup, "button_no_glow", yesNo && GetCursor() == kPopupNo);
        ShowPopupCast(popup, "button_ok_glow", ok);
        if (mydata::scene_helpers::IsOneOf(popup, {kMotionIn}) && popup.IsAnimationEnded())
            mydata::scene_helpers::PlayOn(popup, "loop");
    } else if (popup && mydata::scene_helpers::IsOneOf(popup, {kMotionOut}) && popup.IsAnimationEnded()) {
        popup.SetVisible(false);
    }
}

MainMenuBaseTask* CreateOptionsMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new OptionsMenu(sequencer, messagesA, messagesB);
}

void RegisterOptionsScreen() { RegisterMenuScreen(kScreenMydataOptions, CreateOptionsMenuScreen); }

}  // namespace gumo::menu::options
