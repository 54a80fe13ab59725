// The options menu's tabs and popup (rules in option_tabs.h; the screen in options_menu.cpp).
#include "menus/options/option_tabs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/mydata/scene_helpers.h"
#include "menus/options/option_scene.h"
#include "menus/options/options_menu.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/text.h"
#include "src/system/input/game_input.h"
#include "src/system/input/input.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::options {
namespace option_tabs {

using namespace option_scene;  // NOLINT: the menu's shared names

// Sound categories of the audio rows 1-3 (voices, music, effects).
constexpr int kAudioCategory[4] = {-1, 2, 0, 1};
constexpr int kVoiceLine = 22;

// The label pictures of each tab's rows (cells of "base_pink_panel_txt"; the keyboard tab's mode
// row has a picture of its own, 17).
constexpr uint32_t kLabelCells[kTabCount][5] = {
    {0, 1, 2, 3, 16}, {4, 5, 6, 7, 0}, {8, 9, 10, 0, 0}, {11, 0, 0, 0, 0}, {17, 0, 0, 0, 0}, {12, 13, 14, 15, 0},
};

// Cursor link tables: a vertical list of n rows plus OK, and the keyboard grid (mode row, 7 x 3
// cells, OK).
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

bool IsYesNoKind(uint32_t kind) {
    return kind == kPopupDiscardChanges || kind == kPopupConfirmReset || kind == kPopupKeepDisplay;
}
bool IsOkOnlyKind(uint32_t kind) { return kind == kPopupSaved || kind == kPopupNoChanges || kind == kPopupSaveFailed; }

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
        return EncodeUtf8(name);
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

int FavouriteCharacter() {
    const int favourite = static_cast<int>(ReadOptionWord(kOptionWord) & 0xFF);
    return favourite < 24 ? favourite : 0;
}

}  // namespace option_tabs

namespace option_scene {

uint32_t ReadOptionWord(size_t offset) {
    uint32_t v = 0;
    if (uint8_t* rec = Gumo::GetGameSaveRecord()) std::memcpy(&v, rec + offset, sizeof v);
    return v;
}
void WriteOptionWord(size_t offset, uint32_t v) {
    if (uint8_t* rec = Gumo::GetGameSaveRecord()) std::memcpy(rec + offset, &v, sizeof v);
}
bool WriteGameBlock() {
    uint8_t* rec = Gumo::GetGameSaveRecord();
    if (rec == nullptr) return false;
    return save::WriteSaveBlockSync(save::kBlockGame, rec, static_cast<uint32_t>(Gumo::kGameSaveSize), true) ==
           save::kSaveOk;
}

}  // namespace option_scene

using namespace option_tabs;   // NOLINT: the file's own helpers
using namespace option_scene;  // NOLINT

// ---- the tab base ----

OptionTab::OptionTab(OptionsMenu* menu, uint32_t tab)
    : MydataTab(menu), menu_(menu), tab_(tab), rows_(TemplateRows(tab)) {}

const MenuCursorLinkTable* OptionTab::CursorTable() const {
    switch (tab_) {
        case kTabBasic: return &kList5Table;
        case kTabGraphics:
        case kTabAudio: return &kList4Table;
        case kTabInputDevice: return &kList3Table;
        default: return &kList1Table;
    }
}

void OptionTab::Open(uint32_t) {
    ReloadValues();
    OnOpened();
    ShowPanels();
}

void OptionTab::ReloadValues() {
    rows_ = TemplateRows(tab_);
    menu_->dirty = false;
    menu_->step = {};
    LoadValues();
}

void OptionTab::EnterRows() {
    menu_->SetCursorTable(CursorTable());
    menu_->InitCursor(0);
    menu_->step = {};
    menu_->ChangeHintLayout(kHintResetReturnDecision);
}

void OptionTab::LeaveRows() {
    committed_ = false;
    leaveAfterNextPopup_ = false;
    ReloadValues();
    menu_->ChangeHintLayout(kHintReturnDecision);
}

void OptionTab::SaveCursor() { savedCursor_ = menu_->GetCursor(); }

void OptionTab::RestoreCursor() {
    menu_->SetCursorTable(menu_->IsTabBarFocused() ? OptionsMenu::TabBarTable() : CursorTable());
    menu_->InitCursor(savedCursor_);
    if (committed_) {
        committed_ = false;
        leaveAfterNextPopup_ = true;
    } else if (leaveAfterNextPopup_) {
        leaveAfterNextPopup_ = false;
        menu_->RequestLeaveRows();
    }
}

void OptionTab::Saved(bool written) {
    if (written) {
        menu_->dirty = false;
        committed_ = true;
    }
    menu_->OpenSaving(written);
}

void OptionTab::Update() {
    CommonInput& in = menu_->Input();
    if (menu_->GetCursor() == 0 && in.IsTriggered(0, kButtonUp)) {
        menu_->AskLeaveRows();
        return;
    }
    if (UpdateRows()) return;
    const int dir = StepDirection(in.IsHeld(0, kButtonRight), in.IsHeld(0, kButtonLeft),
                                  in.IsRepeated(0, kButtonRight), in.IsRepeated(0, kButtonLeft), menu_->step);
    if (dir != 0) StepValue(dir);
}

void OptionTab::StepValue(int dir) {
    const int32_t cursor = menu_->GetCursor();
    if (cursor < 0 || static_cast<size_t>(cursor) >= rows_.size()) return;
    const uint32_t row = static_cast<uint32_t>(cursor);
    // A row that does not step still marks the tab changed.
    if (!IsStepAllowed(row)) {
        menu_->dirty = true;
        return;
    }
    // Run-time text rows (adapter, resolution, audio device) step their setting; their value has
    // no meaning.
    const bool textual = rows_[row].textual;
    const bool changed = textual ? true : StepRow(rows_[row], dir, menu_->step);
    if (textual) menu_->step.wrapAllowed = false;
    menu_->dirty = true;
    if (ApplyStep(row, dir > 0, changed) && changed) PlaySe(kSeCursor);
}

void OptionTab::SetSliderPosition(uint32_t row, int32_t position) {
    if (row >= rows_.size() || rows_[row].kind != kRowSlider) return;
    const bool changed = rows_[row].value != position;
    rows_[row].value = position;
    menu_->dirty = true;
    if (ApplyStep(row, false, changed) && changed) PlaySe(kSeCursor);
}

void OptionTab::OnAction(uint32_t action) {
    const int32_t cursor = menu_->ActionCursor();
    if (action == CommonMenuTWTask::kActionDecide) {
        if (cursor != OkRow()) {
            OnDecideRow(cursor);
            return;
        }
        menu_->PlayLayerMotion(kOkLayer, kMotionPress);
        if (!menu_->dirty) {
            menu_->RequestPopup(kPopupNoChanges);
            PlaySe(kSeDecide);
            return;
        }
        if (ConfirmChanges()) PlaySe(kSeDecide);
    } else if (action == CommonMenuTWTask::kActionCancel) {
        menu_->AskLeaveRows();
    } else if (action == CommonMenuTWTask::kActionX) {
        menu_->RequestPopup(kPopupConfirmReset);
    }
}

bool OptionTab::OnCursorMoved(int32_t) {
    menu_->step.hitEnd = false;
    menu_->step.wrapAllowed = true;
    PlaySe(kSeCursor);
    return true;
}

void OptionTab::ResetToDefaults() {
    const bool ok = WriteDefaults();
    if (ok) ReloadValues();
    Saved(ok);
}

void OptionTab::ShowPanels() {
    const bool grid = tab_ == kTabKeyboard;
    const uint32_t listRows = grid ? 1 : static_cast<uint32_t>(rows_.size());
    for (uint32_t r = 0; r < 5; ++r) {
        menu_->SetLayerShown(kRowLayers[r], r < listRows);
        if (r < listRows) menu_->PlayLayerMotion(kRowLayers[r], kMotionIn);
    }
    menu_->SetLayerShown(kGridLayer, grid);
    if (grid) menu_->PlayLayerMotion(kGridLayer, kMotionIn);
    if (TideWalkScenePlayer* scene = menu_->GetScenePlayer())
        for (uint32_t r = 0; r < listRows && r < 5; ++r)
            if (TideWalkCastHandle c = scene->GetLayer(kRowLayers[r]).GetCast("base_pink_panel_txt"))
                c.SetImageCell(static_cast<int32_t>(kLabelCells[tab_][r]));
    // The run-time names of the graphics and audio tabs go onto their rows' panels.
    TextManagerOption* texts = menu_->Texts();
    texts->HideLongPanels(kTabGraphics);
    texts->HideLongPanels(kTabAudio);
    if (menu_->GetScenePlayer() == nullptr) return;
    AttachTextPanels();
    texts->ShowLongPanels(tab_);
}

DescriptionState OptionTab::BaseDescriptionState(int32_t cursor) const {
    DescriptionState s;
    if (const KeyboardTab* keys = menu_->Keyboard()) {
        s.keyMode = keys->KeyMode();
        s.pauseCell = tab_ == kTabKeyboard && cursor >= 1 && cursor <= 21 && !IsEditableCell(static_cast<uint32_t>(cursor));
        s.keysIncomplete = tab_ == kTabKeyboard && keys->OkRefused();
    }
    if (const GraphicsTab* graphics = menu_->Graphics()) {
        s.fullScreen = graphics->Edited().FullScreen != 0;
        s.borderless = graphics->Edited().Borderless != 0;
    }
    s.padPreset = tab_ == kTabPadLayout && !rows_.empty() ? rows_[0].value : 9;
    return s;
}

void OptionTab::ShowDescriptions(int32_t cursor) {
    if (menu_->IsTabBarFocused()) {
        menu_->Texts()->ShowTabDescription(tab_);
        return;
    }
    menu_->Texts()->ShowRowDescription(tab_, cursor, static_cast<int32_t>(rows_.size()), BaseDescriptionState(cursor));
}

void OptionTab::ShowRowValues(int32_t cursor) {
    const bool grid = tab_ == kTabKeyboard;
    const uint32_t listRows = grid ? 1 : static_cast<uint32_t>(rows_.size());
    TideWalkScenePlayer* scene = menu_->GetScenePlayer();
    for (uint32_t r = 0; r < listRows; ++r) {
        const char* layer = kRowLayers[r];
        const OptionRow& row = rows_[r];
        const bool slider = row.kind == kRowSlider;
        const bool lit = static_cast<int32_t>(r) == cursor;
        // The value picture of the row's kind (a graphics or audio name is instead an outlined
        // text of the text manager on the row).
        const char* valueCast = row.kind == kRowShortToggle ? "short_panel_txt" : slider ? "seekbar_txt" : "long_panel_txt";
        for (const char* cast : {"short_panel_txt", "long_panel_txt", "seekbar_txt"})
            menu_->SetCastShown(layer, cast, std::strcmp(cast, valueCast) == 0 && !row.textual);
        if (scene != nullptr && !row.textual)
            if (TideWalkCastHandle c = scene->GetLayer(layer).GetCast(valueCast)) c.SetImageCell(ValueCell(row.kind, row.value, lit));
        menu_->SetCastShown(layer, "glow", lit);
        menu_->SetCastShown(layer, "label_glow", HighlightedLabel(tab_, cursor) == static_cast<int32_t>(r));
        // The value arrows of the cursor row; a row that does not step shows none.
        const bool locked = !IsStepAllowed(r);
        menu_->SetCastShown(layer, "arrow_l", lit && !slider && !locked);
        menu_->SetCastShown(layer, "arrow_r", lit && !slider && !locked);
    }
    ShowCells(cursor);
    // OK: lit with the cursor on it, greyed while the keys are incomplete.
    const bool okLit = cursor == OkRow();
    const char* okMotion = OkRefused() ? "not_sel" : okLit ? kMotionOn : kMotionOff;
    if (!menu_->IsLayerMotion(kOkLayer, kMotionPress) || menu_->IsLayerMotionEnded(kOkLayer))
        menu_->PlayLayerMotion(kOkLayer, okMotion, false);
    ShowDescriptions(cursor);
}

// ---- basic settings ----

void BasicSettingsTab::LoadValues() {
    const uint32_t w = ReadOptionWord(kOptionWord), w2 = ReadOptionWord(kOptionWord2);
    for (uint32_t i = 0; i < 4; ++i) rows_[i].value = (w >> (kToggleBit0 + i)) & 1 ? 0 : 1;
    rows_[4].value = (w2 >> kEnglishVoiceBit) & 1 ? 5 : 4;
}

std::string BasicSettingsTab::ValueText(uint32_t row) const {
    if (row >= rows_.size()) return "";
    const int32_t v = rows_[row].value;
    if (row == 4) return TextManagerOption::Word(v == 5 ? kWordEnglish : kWordJapanese);
    return TextManagerOption::Word(v == 0 ? kWordOn : kWordOff);
}

bool BasicSettingsTab::ApplyStep(uint32_t row, bool, bool changed) {
    // Vibration turned on: the pad vibrates once.
    if (changed && row == 0 && rows_[0].value == 0)
        if (Input::InputPf* in = GetInputPf()) in->Vibrate(0, 8);
    return true;
}

bool BasicSettingsTab::Commit() {
    const uint32_t oldWord = ReadOptionWord(kOptionWord), oldWord2 = ReadOptionWord(kOptionWord2);
    uint32_t w = oldWord, w2 = oldWord2;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t bit = 1u << (kToggleBit0 + i);
        w = rows_[i].value == 0 ? (w | bit) : (w & ~bit);
    }
    w2 = rows_[4].value == 5 ? (w2 | (1u << kEnglishVoiceBit)) : (w2 & ~(1u << kEnglishVoiceBit));
    WriteOptionWord(kOptionWord, w);
    WriteOptionWord(kOptionWord2, w2);
    if (!WriteGameBlock()) {
        WriteOptionWord(kOptionWord, oldWord);
        WriteOptionWord(kOptionWord2, oldWord2);
        return false;
    }
    config::AudioConfig audio;
    config::GetAudioConfig(&audio);
    audio.JPAudio = rows_[4].value == 4 ? 1 : 0;
    config::SetAudioConfig(audio);
    SyncVoiceLanguageFromConfig();
    return config::SaveSettingsFile();
}

bool BasicSettingsTab::ConfirmChanges() {
    Saved(Commit());
    return true;
}

bool BasicSettingsTab::WriteDefaults() {
    rows_ = TemplateRows(tab_);
    return Commit();
}

// ---- pad layout ----

void PadLayoutTab::LoadValues() {
    const uint32_t preset = (ReadOptionWord(kOptionWord) >> kPresetShift) & 0xF;
    rows_[0].value = 9 + static_cast<int32_t>(preset <= 8 ? preset : 0);
}

std::string PadLayoutTab::ValueText(uint32_t row) const {
    if (row >= rows_.size()) return "";
    const int32_t v = rows_[row].value;
    return TextManagerOption::Word(kWordPadLayouts + static_cast<uint32_t>(v >= 9 && v <= 17 ? v - 9 : 0));
}

// An unchanged preset writes nothing.
bool PadLayoutTab::Commit() {
    const uint32_t preset = static_cast<uint32_t>(rows_[0].value - 9);
    const uint32_t old = ReadOptionWord(kOptionWord);
    if (((old >> kPresetShift) & 0xF) == preset) return true;
    WriteOptionWord(kOptionWord, (old & ~(0xFu << kPresetShift)) | (preset << kPresetShift));
    if (!WriteGameBlock()) {
        WriteOptionWord(kOptionWord, old);
        return false;
    }
    return true;
}

bool PadLayoutTab::ConfirmChanges() {
    Saved(Commit());
    return true;
}

bool PadLayoutTab::WriteDefaults() {
    rows_ = TemplateRows(tab_);
    return Commit();
}

// ---- graphics ----

void GraphicsTab::LoadValues() {
    graphics_ = GetGraphicsConfig();
    seenStored_ = graphics_;
    rows_[2].value = graphics_.VSync ? 0 : 1;
    rows_[3].value = !graphics_.FullScreen ? 21 : graphics_.Borderless ? 23 : 22;
}

std::string GraphicsTab::ValueText(uint32_t row) const {
    char buf[64];
    switch (row) {
        case 0: return EncodeUtf8(TextManagerOption::AdapterName(graphics_.Description));
        case 1:
            std::snprintf(buf, sizeof buf, "%u x %u", graphics_.FullScreenWidth, graphics_.FullScreenHeight);
            return buf;
        case 2: return TextManagerOption::Word(graphics_.VSync ? kWordOn : kWordOff);
        case 3:
            return TextManagerOption::Word(kWordScreenModes + (!graphics_.FullScreen ? 0 : graphics_.Borderless ? 2 : 1));
        default: return "";
    }
}

// The screen mode switched outside the menu (Alt+Enter) while the tab is shown: the edited
// settings take the new mode and output, snapped to a mode of that output.
void GraphicsTab::EveryFrame() {
    if (menu_->TrialActive()) return;
    const GraphicsConfig stored = GetGraphicsConfig();
    if (stored.FullScreen == seenStored_.FullScreen && stored.Borderless == seenStored_.Borderless) return;
    seenStored_ = stored;
    graphics_.Description = stored.Description;
    graphics_.FullScreen = stored.FullScreen;
    graphics_.Borderless = stored.Borderless;
    SnapGraphicsConfigToDisplayMode(graphics_);
    rows_[3].value = !graphics_.FullScreen ? 21 : graphics_.Borderless ? 23 : 22;
}

// The full-screen size only changes in full-screen mode.
bool GraphicsTab::IsStepAllowed(uint32_t row) const { return row != 1 || ResolutionSteps(); }

bool GraphicsTab::ApplyStep(uint32_t row, bool up, bool changed) {
    const int32_t v = rows_[row].value;
    if (row == 0) CycleDisplayOutput(graphics_, up);
    if (row == 1) CycleFullScreenMode(graphics_, up);
    if (row == 2 && changed) graphics_.VSync = v == 0 ? 1 : 0;
    if (row == 3 && changed) {
        graphics_.FullScreen = v != 21;
        graphics_.Borderless = v == 23;
    }
    return true;
}

void GraphicsTab::AttachTextPanels() {
    menu_->Texts()->AttachAdapterPanel(menu_->GetScenePlayer()->GetLayer(kRowLayers[0]));
    menu_->Texts()->AttachResolutionPanel(menu_->GetScenePlayer()->GetLayer(kRowLayers[1]));
}

void GraphicsTab::ShowDescriptions(int32_t cursor) {
    if (menu_->IsTabBarFocused()) {
        menu_->Texts()->ShowTabDescription(tab_);
        menu_->Texts()->ShowGraphicDescription(-1, graphics_);
        return;
    }
    menu_->Texts()->ShowGraphicDescription(cursor, graphics_);
}

// The edited display is tried; the KeepDisplay popup keeps or drops it.
bool GraphicsTab::ConfirmChanges() {
    menu_->TryGraphicsConfig(graphics_);
    menu_->RequestPopup(kPopupKeepDisplay);
    return true;
}

// Stored, then applied again from the store: a window event during the trial may have put the
// stored display back meanwhile.
void GraphicsTab::KeepTrial() {
    SetGraphicsConfig(graphics_);
    ApplyGraphicsConfig(nullptr);
    Saved(config::SaveSettingsFile());
}

bool GraphicsTab::WriteDefaults() {
    config::ResetGraphicsConfig();
    const bool ok = config::SaveSettingsFile();
    ApplyGraphicsConfig(nullptr);
    return ok;
}

// ---- input device (mouse) ----

void InputDeviceTab::LoadValues() {
    config::GetInputConfig(&input_);
    rows_[0].value = SliderFromValue(input_.Sensitivity);
    rows_[1].value = SliderFromValue(input_.Hold);
    rows_[2].value = SliderFromValue(input_.Wheel);
}

std::string InputDeviceTab::ValueText(uint32_t row) const {
    if (row >= rows_.size()) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", rows_[row].value - 9);
    return buf;
}

bool InputDeviceTab::ApplyStep(uint32_t row, bool, bool) {
    const float f = ValueFromSlider(rows_[row].value);
    if (row == 0) input_.Sensitivity = f;
    if (row == 1) input_.Hold = f;
    if (row == 2) input_.Wheel = f;
    return true;
}

bool InputDeviceTab::ConfirmChanges() {
    config::SetInputConfig(input_);
    const bool ok = config::SaveSettingsFile();
    if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
    Saved(ok);
    return true;
}

bool InputDeviceTab::WriteDefaults() {
    config::ResetMouseConfig();
    const bool ok = config::SaveSettingsFile();
    if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
    return ok;
}

// ---- keyboard keys ----

const MenuCursorLinkTable* KeyboardTab::CursorTable() const { return &kGridTable; }

void KeyboardTab::LoadValues() {
    config::GetInputConfig(&input_);
    keyMode_ = KeyTables::ClampLayout(input_.Mode);
    FillKeyTables(keys_, input_);
    rows_[0].value = 28 + static_cast<int32_t>(keyMode_);
}

uint8_t KeyboardTab::CellCode(uint32_t cell) const {
    if (cell < 1 || cell > 21) return 0;
    return keys_.Layout(keyMode_)[kKeyRowActions[CellActionRow(cell)]][CellColumn(cell)];
}

std::string KeyboardTab::ValueText(uint32_t row) const {
    if (row >= rows_.size()) return "";
    if (row == 0) return TextManagerOption::Word(kWordKeyLayouts + (keyMode_ < 4 ? keyMode_ : 0));
    return KeyText(CellCode(row));
}

// The key cells: the key's picture, a plain key cap with the key's name over it.
void KeyboardTab::ShowCells(int32_t cursor) {
    TideWalkScenePlayer* scene = menu_->GetScenePlayer();
    for (uint32_t cell = 1; cell <= 21; ++cell) {
        const std::string n = "cell" + std::to_string(cell);
        const uint8_t code = CellCode(cell);
        const uint32_t picture = KeyPicture(code);
        if (scene != nullptr)
            if (TideWalkCastHandle c = scene->GetLayer(kGridLayer).GetCast((n + "_pic").c_str()))
                c.SetImageCell(static_cast<int32_t>(picture));
        menu_->SetCastText(kGridLayer, (n + "_txt").c_str(), code != 0 && picture == 9 ? ValueText(cell) : "");
        menu_->SetCastShown(kGridLayer, (n + "_glow").c_str(), static_cast<int32_t>(cell) == cursor);
    }
    // The label of the cursor's action row.
    for (int32_t r = 0; r < 7; ++r)
        menu_->SetCastShown(kGridLayer, ("key_glow" + std::to_string(r)).c_str(), HighlightedLabel(tab_, cursor) == r + 1);
}

bool KeyboardTab::ApplyStep(uint32_t row, bool, bool) {
    if (row == 0) keyMode_ = static_cast<uint32_t>(rows_[0].value - 28);
    return true;
}

// OK cannot take the cursor while the bindings are incomplete.
bool KeyboardTab::OnCursorMoved(int32_t cursor) {
    if (cursor == OkRow() && OkRefused()) return false;
    return OptionTab::OnCursorMoved(cursor);
}

bool KeyboardTab::UpdateRows() {
    if (keyMode_ == kCustomLayout && menu_->Input().IsKeyTriggered(kKeyReturn) && CanCapture(menu_->GetCursor())) {
        StartCapture(static_cast<uint32_t>(menu_->GetCursor()));
        return true;
    }
    return false;
}

void KeyboardTab::OnDecideRow(int32_t cursor) {
    if (CanCapture(cursor)) {
        PlaySe(kSeDecide);
        StartCapture(static_cast<uint32_t>(cursor));
    } else if (cursor >= 1) {
        PlaySe(kSeRefused);
    }
}

void KeyboardTab::StartCapture(uint32_t cell) {
    captureCell_ = cell;
    const uint32_t action = kKeyRowActions[CellActionRow(cell)];
    if (Input::InputPf* in = GetInputPf()) in->BeginKeyCapture(action, CellColumn(cell));
    menu_->dirty = true;
    menu_->RequestPopup(kPopupCaptureKey);
}

void KeyboardTab::AssignCapturedKey(uint8_t code) {
    keys_.AssignKey(kCustomLayout, kKeyRowActions[CellActionRow(captureCell_)], CellColumn(captureCell_), code);
}

bool KeyboardTab::ConfirmChanges() {
    if (OkRefused()) {
        PlaySe(kSeBack);
        return false;
    }
    config::InputConfig stored;
    config::GetInputConfig(&stored);
    stored.Mode = keyMode_;
    for (uint32_t a = 0; a < kKeyActions; ++a)
        for (uint32_t c = 0; c < kKeyColumns; ++c) stored.Keys[a][c] = keys_.Layout(kCustomLayout)[a][c];
    config::SetInputConfig(stored);
    const bool ok = config::SaveSettingsFile();
    if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
    Saved(ok);
    return true;
}

bool KeyboardTab::WriteDefaults() {
    config::ResetInputConfig();
    const bool ok = config::SaveSettingsFile();
    if (Input::InputPf* in = GetInputPf()) in->LoadKeyBindings();
    return ok;
}

// ---- audio ----

AudioTab::AudioTab(OptionsMenu* menu) : OptionTab(menu, kTabAudio) { config::GetAudioConfig(&storedAudio_); }

void AudioTab::LoadValues() {
    config::GetAudioConfig(&audio_);
    storedAudio_ = audio_;
    rows_[1].value = SliderFromValue(audio_.VOVolume);
    rows_[2].value = SliderFromValue(audio_.BGMVolume);
    rows_[3].value = SliderFromValue(audio_.SFXVolume);
}

void AudioTab::OnOpened() { LoadVoiceBank(0, FavouriteCharacter(), false); }

std::string AudioTab::ValueText(uint32_t row) const {
    if (row >= rows_.size()) return "";
    if (row == 0) return EncodeUtf8(TextManagerOption::AudioDeviceName(audio_.Description));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", rows_[row].value - 9);
    return buf;
}

void AudioTab::RestoreLiveAudio() {
    AudioDeviceInfo info;
    info.id = storedAudio_.DeviceID;
    info.displayName = storedAudio_.Description;
    info.index = FindAudioDeviceIndex(info);
    if (info.index >= -1) SelectAudioDevice(&info);
    SetSoundCategoryVolume(2, static_cast<uint32_t>(storedAudio_.VOVolume * 127));
    SetSoundCategoryVolume(0, static_cast<uint32_t>(storedAudio_.BGMVolume * 127));
    SetSoundCategoryVolume(1, static_cast<uint32_t>(storedAudio_.SFXVolume * 127));
}

void AudioTab::LeaveRows() {
    RestoreLiveAudio();
    OptionTab::LeaveRows();
}

void AudioTab::ApplyVolume(uint32_t row, bool preview) {
    const float v = ValueFromSlider(rows_[row].value);
    if (row == 1) audio_.VOVolume = v;
    if (row == 2) audio_.BGMVolume = v;
    if (row == 3) audio_.SFXVolume = v;
    SetSoundCategoryVolume(kAudioCategory[row], static_cast<uint32_t>(std::trunc(v * 127)));
    if (preview && row == 1) {
        StopVoiceChannel(0, false);
        PlayCharacterVoice(0, FavouriteCharacter(), kVoiceLine, false);
    }
}

bool AudioTab::ApplyStep(uint32_t row, bool up, bool changed) {
    if (row == 0) {
        AudioDeviceInfo info;
        info.id = audio_.DeviceID;
        info.displayName = audio_.Description;
        StepAudioDeviceSelection(up, &info);
        audio_.DeviceID = info.id;
        audio_.Description = info.displayName;
        return false;  // the row value stays: no step sound
    }
    if (changed) ApplyVolume(row, true);
    return true;
}

void AudioTab::AttachTextPanels() { menu_->Texts()->AttachAudioDevicePanel(menu_->GetScenePlayer()->GetLayer(kRowLayers[0])); }

void AudioTab::ShowDescriptions(int32_t cursor) {
    if (menu_->IsTabBarFocused()) {
        menu_->Texts()->ShowTabDescription(tab_);
        menu_->Texts()->ShowAudioDescription(-1, audio_.Description, true);
        return;
    }
    menu_->Texts()->ShowAudioDescription(cursor, audio_.Description, false);
}

bool AudioTab::ConfirmChanges() {
    config::SetAudioConfig(audio_);
    const bool ok = config::SaveSettingsFile();
    if (ok) storedAudio_ = audio_;
    Saved(ok);
    return true;
}

bool AudioTab::WriteDefaults() {
    config::ResetAudioConfig();
    const bool ok = config::SaveSettingsFile();
    config::GetAudioConfig(&storedAudio_);
    RestoreLiveAudio();
    return ok;
}

// ---- the popup ----

OptionPopup::OptionPopup(OptionsMenu* menu) : MydataTab(menu), menu_(menu) {}

bool OptionPopup::HasYesNo() const { return IsYesNoKind(kind_); }
bool OptionPopup::HasOk() const { return IsOkOnlyKind(kind_); }

void OptionPopup::Open(uint32_t kind) {
    kind_ = kind;
    frames_ = 0;
    menu_->SetCursorTable(&kPopupTable);
    menu_->InitCursor(HasYesNo() ? kPopupNo : kPopupOk);
    if (kind == kPopupKeepDisplay) countdown_.Start();
    shownCount_ = RevertCountdown::kSeconds;
    // The message appears once the popup has slid in.
    TextManagerOption* texts = menu_->Texts();
    texts->ShowPopupMessage(kind);
    texts->HidePopupTexts();
    scene_ = menu_->PopupScene(kind == kPopupSaving ? 1 : 0);
    TideWalkLayerHandle layer = mydata::scene_helpers::SceneLayer(scene_, kPopupLayer);
    if (layer) {
        layer.SetVisible(true);
        mydata::scene_helpers::PlayOn(layer, kMotionIn);
    }
    texts->FollowLayer(layer, true, true, kind == kPopupSaving ? 1 : 0);
}

void OptionPopup::Close() {
    kind_ = kPopupNone;
    countdown_.Stop();
    mydata::scene_helpers::PlayOn(mydata::scene_helpers::SceneLayer(scene_, kPopupLayer), kMotionOut);
    menu_->Texts()->HidePopupTexts();
}

void OptionPopup::PollCapture() {
    Input::InputPf* in = GetInputPf();
    if (in == nullptr) {
        menu_->ClosePopup(kPopupOk);
        return;
    }
    const uint8_t code = in->CaptureKey();
    uint8_t assign = 0;
    if (code == 0 || !AcceptCapturedKey(code, &assign)) return;
    if (KeyboardTab* keys = menu_->Keyboard()) keys->AssignCapturedKey(assign);
    menu_->ClosePopup(kPopupOk);
}

void OptionPopup::Update() {
    ++frames_;
    switch (kind_) {
        case kPopupCaptureKey:
            PollCapture();
            break;
        case kPopupSaving:
            if (frames_ >= kSavingMinFrames && save::PollSaveBlockWrites() != save::kSaveBusy) menu_->ClosePopup(kPopupOk);
            break;
        case kPopupKeepDisplay:
            if (countdown_.Tick()) {
                menu_->ClosePopup(kPopupNo);
            } else if (countdown_.Count() != shownCount_) {
                shownCount_ = countdown_.Count();
                menu_->Texts()->ShowPopupNumberMessage(kMessageKeepDisplay, u'\u25CB', static_cast<int>(shownCount_));
            }
            break;
        default:
            break;
    }
}

void OptionPopup::OnAction(uint32_t action) {
    if (kind_ == kPopupSaving || kind_ == kPopupCaptureKey) return;
    if (action == CommonMenuTWTask::kActionDecide) {
        PlaySe(kSeDecide);
        menu_->ClosePopup(menu_->ActionCursor());
    } else if (action == CommonMenuTWTask::kActionCancel) {
        PlaySe(kSeBack);
        menu_->ClosePopup(HasOk() ? kPopupOk : kPopupNo);
    }
}

bool OptionPopup::OnCursorMoved(int32_t) {
    if (!HasYesNo()) return false;
    PlaySe(kSeCursor);
    return true;
}

std::string OptionPopup::Text() const {
    if (kind_ == kPopupNone) return "";
    if (kind_ == kPopupKeepDisplay)
        return TextManagerOption::NumberMessage(0, kMessageKeepDisplay, static_cast<int>(countdown_.Count()));
    return TextManagerOption::Message(PopupIndex(kind_));
}

void OptionPopup::Draw() {
    TideWalkLayerHandle popup = mydata::scene_helpers::SceneLayer(scene_, kPopupLayer);
    if (kind_ != kPopupNone && popup) {
        const bool yesNo = HasYesNo(), ok = HasOk();
        ShowPopupCast(popup, "button_yes", yesNo);
        ShowPopupCast(popup, "button_no", yesNo);
        ShowPopupCast(popup, "button_ok", ok);
        ShowPopupCast(popup, "button_yes_glow", yesNo && menu_->GetCursor() == kPopupYes);
        ShowPopupCast(popup, "button_no_glow", yesNo && menu_->GetCursor() == kPopupNo);
        ShowPopupCast(popup, "button_ok_glow", ok);
        if (mydata::scene_helpers::IsOneOf(popup, {kMotionIn}) && popup.IsAnimationEnded())
            mydata::scene_helpers::PlayOn(popup, "loop");
    } else if (popup && mydata::scene_helpers::IsOneOf(popup, {kMotionOut}) && popup.IsAnimationEnded()) {
        popup.SetVisible(false);
    }
}

}  // namespace gumo::menu::options
