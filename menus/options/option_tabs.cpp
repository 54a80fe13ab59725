// The options menu's tabs and popup (rules in option_tabs.h; the screen in options_menu.cpp).
#include "menus/options/option_tabs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "menus/frame/menu_scene.h"
#include "menus/mydata/scene_helpers.h"
#include "menus/mydata/text_manager.h"
#include "menus/options/option_scene.h"
#include "menus/options/option_text_controls.h"
#include "menus/options/options_menu.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/text.h"
#include "src/system/core/window_geometry.h"
#include "src/system/input/game_input.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::options {
namespace option_tabs {

using namespace option_scene;  // NOLINT: the menu's shared names

// Sound categories of the audio rows 1-3 (voices, music, effects).
constexpr int kAudioCategory[4] = {-1, 2, 0, 1};
constexpr int kVoiceLine = 22;

// Cursor link tables: a vertical list of n rows plus OK, and the keyboard grid (mode row, 7 x 3
// cells, OK). Up from the first entry goes one past the table, which the tab reads as leaving the
// rows (OnCursorMoved).
template <int N>
struct ListLinks {
    MenuCursorLink rows[N + 1];
    constexpr ListLinks() : rows{} {
        for (int i = 0; i <= N; ++i) {
            rows[i] = {"dummy", static_cast<int16_t>(i > 0 ? i - 1 : N + 1), static_cast<int16_t>(i < N ? i + 1 : -1), -1, -1,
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
        rows[0] = {"dummy", 23, 1, -1, -1, 0, 1, 0, 0, 0};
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

// A key's name over its key cap: the table's message for the key, else the keyboard's own name as
// the game's language writes it (the keyboard device names its keys in English only).
std::u16string KeyName(uint8_t code) {
    if (!KeyHasName(code)) return {};
    const message::ResText* table = mydata::TextManagerBase::SharedTable();
    uint32_t index = 0;
    if (KeyNameMessage(code, &index)) {
        std::u16string name = KeyNameFromMessage(table != nullptr ? table->GetMessage(0, index) : nullptr);
        if (!name.empty()) return name;
    }
    if (table != nullptr && code < table->MessageCount(kKeyNameGroup)) {
        std::u16string name = KeyNameFromMessage(table->GetMessage(kKeyNameGroup, code));
        if (!name.empty()) return name;
    }
    std::u16string name;
    if (Input::InputPf* in = GetInputPf(); in != nullptr && in->GetKeyName(code, &name)) return name.substr(0, 256);
    return {};
}

// The text a key cell stands for (tests and descriptions): its name, or the name of its picture.
std::string KeyText(uint8_t code) {
    if (const int32_t order = KeyPictureOrder(code); order >= 0)
        return TextManagerOption::Word(kWordKeyPictures + static_cast<uint32_t>(order));
    return EncodeUtf8(KeyName(code));
}

// The pointer areas the tabs share: OK and the footer's reset hint.
constexpr TabArea kOkArea{0, 0.048f, 0.780f, 0.493f, 0.868f};
constexpr TabArea kResetHint{kResetArea, 0.639f, 0.893f, 0.664f, 0.933f};
// Rows of a tab: the row's area and its two value arrows (left, right; none for sliders).
struct RowAreas {
    TabArea row, left, right;
};
constexpr TabArea kNoArea{0, 0, 0, 0, 0};
constexpr RowAreas kBasicAreas[5] = {
    {{0, 0.275f, 0.344f, 0.386f, 0.400f}, {0, 0.241f, 0.352f, 0.265f, 0.407f}, {0, 0.396f, 0.346f, 0.426f, 0.401f}},
    {{1, 0.275f, 0.434f, 0.386f, 0.490f}, {0, 0.241f, 0.432f, 0.265f, 0.484f}, {0, 0.396f, 0.432f, 0.426f, 0.484f}},
    {{2, 0.275f, 0.518f, 0.386f, 0.573f}, {0, 0.241f, 0.516f, 0.265f, 0.571f}, {0, 0.396f, 0.516f, 0.426f, 0.574f}},
    {{3, 0.275f, 0.602f, 0.386f, 0.650f}, {0, 0.241f, 0.600f, 0.268f, 0.656f}, {0, 0.397f, 0.599f, 0.425f, 0.652f}},
    {{4, 0.275f, 0.692f, 0.386f, 0.740f}, {0, 0.241f, 0.690f, 0.268f, 0.745f}, {0, 0.397f, 0.690f, 0.425f, 0.745f}},
};
constexpr RowAreas kLongRow0{{0, 0.222f, 0.344f, 0.435f, 0.400f}, {0, 0.188f, 0.352f, 0.214f, 0.407f},
                             {0, 0.449f, 0.346f, 0.477f, 0.401f}};
constexpr RowAreas kGraphicsAreas[4] = {
    kLongRow0,
    {{1, 0.224f, 0.434f, 0.438f, 0.490f}, {0, 0.186f, 0.432f, 0.214f, 0.484f}, {0, 0.448f, 0.432f, 0.477f, 0.484f}},
    {{2, 0.275f, 0.518f, 0.387f, 0.573f}, {0, 0.241f, 0.516f, 0.265f, 0.571f}, {0, 0.396f, 0.516f, 0.426f, 0.574f}},
    {{3, 0.224f, 0.602f, 0.438f, 0.650f}, {0, 0.188f, 0.600f, 0.214f, 0.656f}, {0, 0.449f, 0.599f, 0.477f, 0.652f}},
};
constexpr RowAreas kAudioAreas[4] = {
    kLongRow0,
    {{1, 0.200f, 0.434f, 0.465f, 0.490f}, kNoArea, kNoArea},
    {{2, 0.200f, 0.528f, 0.465f, 0.568f}, kNoArea, kNoArea},
    {{3, 0.200f, 0.613f, 0.465f, 0.656f}, kNoArea, kNoArea},
};
constexpr RowAreas kMouseAreas[3] = {
    {{0, 0.210f, 0.341f, 0.450f, 0.393f}, kNoArea, kNoArea},
    {{1, 0.210f, 0.424f, 0.450f, 0.479f}, kNoArea, kNoArea},
    {{2, 0.210f, 0.507f, 0.450f, 0.562f}, kNoArea, kNoArea},
};

template <size_t N>
std::vector<TabArea> ListAreas(const RowAreas (&rows)[N]) {
    std::vector<TabArea> areas;
    for (uint32_t r = 0; r < N; ++r) {
        areas.push_back(rows[r].row);
        areas.back().id = r;
        if (rows[r].left.right <= 0) continue;
        areas.push_back(rows[r].left);
        areas.back().id = ArrowArea(r, false);
        areas.push_back(rows[r].right);
        areas.back().id = ArrowArea(r, true);
    }
    areas.push_back(kOkArea);
    areas.back().id = N;
    areas.push_back(kResetHint);
    return areas;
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

TideWalkLayerHandle OptionLayer(const OptionsMenu* menu, const char* name) {
    return mydata::scene_helpers::SceneLayer(menu->GetScenePlayer(), name);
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

std::vector<TabArea> TabPointerAreas(uint32_t tab) {
    switch (tab) {
        case kTabBasic: return ListAreas(kBasicAreas);
        case kTabGraphics: return ListAreas(kGraphicsAreas);
        case kTabInputDevice: return ListAreas(kMouseAreas);
        case kTabAudio: return ListAreas(kAudioAreas);
        case kTabPadLayout: {
            const RowAreas rows[1] = {kLongRow0};
            return ListAreas(rows);
        }
        case kTabKeyboard: {
            const RowAreas rows[1] = {kLongRow0};
            std::vector<TabArea> areas = ListAreas(rows);
            areas[areas.size() - 2].id = 22;  // OK follows the 21 key cells
            Input::HitRect grid[22] = {};
            Input::BuildGridHitRects(grid, 22, 1, 21, 0.24f, 0.42f, 0.465f, 0.74f, 3, 7, 0.015f, 0.015f, true);
            for (uint32_t cell = 1; cell <= 21; ++cell)
                areas.push_back({cell, grid[cell].left, grid[cell].top, grid[cell].right, grid[cell].bottom});
            return areas;
        }
        default: return {};
    }
}

// ---- the tab base ----

OptionTab::OptionTab(OptionsMenu* menu, uint32_t tab)
    : MydataTab(menu), menu_(menu), tab_(tab), rows_(TemplateRows(tab)) {
    BuildPanels();
}

OptionTab::~OptionTab() {
    for (TideWalkLayerHandle& p : panels_) p.ReleaseRef();
    for (TideWalkLayerHandle& l : labels_) l.ReleaseRef();
}

// A label panel for each label (the keyboard tab's action rows: the key label panel) and a row
// panel of its kind for each row, appended to the scene.
void OptionTab::BuildPanels() {
    TideWalkScenePlayer* scene = menu_->GetScenePlayer();
    if (scene == nullptr) return;
    const std::vector<uint32_t> cells = TabLabelCells(tab_);
    for (size_t l = 0; l < cells.size(); ++l) {
        const char* source = tab_ == kTabKeyboard && l > 0 ? kKeyLabelLayer : kLabelLayer;
        TideWalkLayerHandle copy = scene->AddLayerCopy(OptionLayer(menu_, source));
        mydata::scene_helpers::SetCell(copy, kLabelPictureCast, static_cast<int32_t>(cells[l]));
        mydata::scene_helpers::PlayOn(copy, kMotionOff);
        labels_.push_back(copy);
    }
    for (const OptionRow& row : rows_) {
        TideWalkLayerHandle copy = scene->AddLayerCopy(OptionLayer(menu_, RowTemplateLayer(row.kind)));
        mydata::scene_helpers::PlayOn(copy, kMotionLoopOff);
        panels_.push_back(copy);
    }
    SetPanelsVisible(false);
}

void OptionTab::SetPanelsVisible(bool visible) {
    for (TideWalkLayerHandle& p : panels_)
        if (p) p.SetVisible(visible);
    for (TideWalkLayerHandle& l : labels_)
        if (l) l.SetVisible(visible);
}

void OptionTab::PlacePanels() {
    const TideWalkLayerHandle bar = OptionLayer(menu_, kTabLayer);
    if (!bar) return;
    for (size_t l = 0; l < labels_.size(); ++l)
        mydata::scene_helpers::PlaceAt(labels_[l], kLabelRootCast, bar, LabelAnchor(tab_, static_cast<uint32_t>(l)));
    const TideWalkLayerHandle keyLabel = OptionLayer(menu_, kKeyLabelLayer);
    for (size_t r = 0; r < panels_.size() && r < rows_.size(); ++r) {
        const OptionRow& row = rows_[r];
        if (row.kind != kRowKeyCell) {
            mydata::scene_helpers::PlaceAt(panels_[r], RowRootCast(row.kind), bar, row.anchor);
            continue;
        }
        // A key cell: its action row's label anchor plus its column's place in the key label panel.
        const uint32_t cell = static_cast<uint32_t>(r);
        TideWalkCastHandle anchor = bar.GetCast(LabelAnchor(tab_, 1 + CellActionRow(cell)).c_str());
        TideWalkCastHandle column = keyLabel ? keyLabel.GetCast(row.anchor) : TideWalkCastHandle();
        TideWalkCastHandle root = panels_[r] ? panels_[r].GetCast(RowRootCast(row.kind)) : TideWalkCastHandle();
        if (!anchor || !column || !root) continue;
        float at[3] = {}, scale[3] = {1, 1, 1}, local[3] = {}, localScale[3] = {1, 1, 1};
        anchor.GetWorldPositionAndScale(at, scale);
        column.GetPositionAndScale(local, localScale);
        for (int i = 0; i < 3; ++i) at[i] += local[i];
        root.SetPositionAndScale(at, nullptr);
    }
}

void OptionTab::HighlightLabels(int32_t cursor) {
    const int32_t lit = HighlightedLabel(tab_, cursor);
    for (size_t l = 0; l < labels_.size(); ++l)
        mydata::scene_helpers::PlayOn(labels_[l], static_cast<int32_t>(l) == lit ? kMotionOn : kMotionOff, false);
}

void OptionTab::UpdatePointer() {
    CommonInput& in = menu_->Input();
    float x = -1, y = -1;
    in.GetPointerPosition(&x, &y);
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    const std::vector<TabArea> areas = TabPointerAreas(tab_);
    const TabArea* hit = nullptr;
    for (const TabArea& a : areas)
        if (fx >= a.left && fx < a.right && fy >= a.top && fy < a.bottom) {
            hit = &a;
            break;
        }
    const uint32_t okRow = static_cast<uint32_t>(OkRow());
    if (hit != nullptr && hit->id <= okRow && in.IsMouseInUse() && HoverAllowed(hit->id)) {
        if (menu_->IsTabBarFocused()) {
            PlaySe(kSeCursor);
            menu_->EnterRowsByPointer();
        }
        const int32_t previous = menu_->GetCursor();
        if (static_cast<int32_t>(hit->id) != previous) {
            menu_->MoveCursor(static_cast<int32_t>(hit->id), previous);
            if (!OnCursorMoved(static_cast<int32_t>(hit->id))) menu_->SetCursor(previous);
        }
    }
    if (hit != nullptr && menu_->FrameClick() && !menu_->IsTabBarFocused()) {
        const uint32_t cursor = static_cast<uint32_t>(std::max(menu_->GetCursor(), 0));
        if (hit->id == ArrowArea(cursor, false) && cursor < okRow) {
            in.KeepPointerDevice(kButtonLeft);
        } else if (hit->id == ArrowArea(cursor, true) && cursor < okRow) {
            in.KeepPointerDevice(kButtonRight);
        } else if (hit->id == okRow) {
            in.KeepPointerDevice(kButtonA);
        } else if (hit->id == kResetArea) {
            in.KeepPointerDevice(kButtonX);
        } else if (hit->id < okRow) {
            OnRowClicked(hit->id, fx);
        }
    }
    // The R key asks for the reset as the hint does.
    if (in.IsKeyTriggered(kKeyReset)) in.KeepPointerDevice(kButtonX);
}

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
    // The tab bar's transition onto this tab; the menu holds the input until it ends.
    menu_->PlayLayerMotion(kTabLayer, ("next_on" + std::to_string(tab_)).c_str());
    menu_->WaitMotionByName(menu_->GetScenePlayer(), kTabLayer, kWaitTabOpened);
    OnOpened();
    ReloadValues();
    PlacePanels();
    // The run-time names of the graphics and audio tabs go onto their rows' panels.
    TextManagerOption* texts = menu_->Texts();
    texts->HideLongPanels(kTabGraphics);
    texts->HideLongPanels(kTabAudio);
    if (menu_->GetScenePlayer() != nullptr) {
        AttachTextPanels();
        texts->ShowLongPanels(tab_);
    }
    SetPanelsVisible(true);
}

void OptionTab::Hide() {
    OnHidden();
    SetPanelsVisible(false);
}

void OptionTab::PlayExit() {
    OnExit();
    // Without a restart: a side art that has already gone (the pad layout tab) stays gone.
    mydata::scene_helpers::PlayOn(OptionLayer(menu_, kSideArtLayer), kMotionOut, false);
}

void OptionTab::PlayInOut(bool in, uint32_t) {
    for (const char* layer : {kTabLayer, kFadeLayers[0], kFadeLayers[1], kFadeLayers[2], kOkLayer}) {
        menu_->PlayLayerMotion(layer, in ? kMotionIn : kMotionOut);
        menu_->SetLayerShown(layer, true);
    }
    if (!in) menu_->WaitMotionByName(menu_->GetScenePlayer(), kTabLayer, kWaitLeave);
    TextManagerOption* texts = menu_->Texts();
    if (texts == nullptr) return;
    texts->HidePopupTexts();
    texts->FollowLayer(OptionLayer(menu_, kOkLayer), false, false, 0);
    texts->Update();
}

void OptionTab::UpdateSideArt() {
    TideWalkLayerHandle art = OptionLayer(menu_, kSideArtLayer);
    if (!art) return;
    art.SetVisible(true);
    if (const char* next = SideArtNextMotion(art.Get()->GetCurrentAnimationName(), art.IsAnimationEnded()))
        mydata::scene_helpers::PlayOn(art, next);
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
    if (UpdateRows()) return;
    const int dir = StepDirection(in.IsHeld(0, kButtonRight), in.IsHeld(0, kButtonLeft),
                                  in.IsRepeated(0, kButtonRight), in.IsRepeated(0, kButtonLeft), menu_->step);
    if (dir != 0) StepValue(dir);
}

void OptionTab::StepValue(int dir) {
    const int32_t cursor = menu_->GetCursor();
    if (cursor < 0 || static_cast<size_t>(cursor) >= rows_.size()) return;
    const uint32_t row = static_cast<uint32_t>(cursor);
    mydata::scene_helpers::PlayOn(OptionLayer(menu_, kValueArrowLayers[dir > 0 ? 0 : 1]), dir > 0 ? "press_r" : "press_l");
    // A row that does not step still marks the tab changed.
    if (!IsStepAllowed(row)) {
        menu_->dirty = true;
        return;
    }
    // The audio device row steps its device only; every other row steps its value, and the step
    // sound follows the value (a held step that stops at the end is silent).
    const bool keeps = KeepsRowValue(row);
    const bool changed = keeps ? true : StepRow(rows_[row], dir, menu_->step);
    if (keeps) menu_->step.wrapAllowed = false;
    menu_->dirty = true;
    if (ApplyStep(row, dir > 0, changed) && changed) PlaySe(kSeCursor);
}

void OptionTab::PlaceArrows(int32_t cursor) {
    const bool onRow = cursor >= 0 && static_cast<size_t>(cursor) < rows_.size();
    const OptionRow* row = onRow ? &rows_[static_cast<size_t>(cursor)] : nullptr;
    const bool shown = row != nullptr && !menu_->IsTabBarFocused() && !menu_->LeaveRowsRequested() &&
                       IsStepAllowed(static_cast<uint32_t>(cursor)) && row->kind != kRowSlider &&
                       row->kind != kRowKeyCell;
    const TideWalkLayerHandle panel = OptionLayer(menu_, kTabLayer);
    for (int side = 0; side < 2; ++side) {
        TideWalkLayerHandle arrow = OptionLayer(menu_, kValueArrowLayers[side]);
        if (!arrow) continue;
        arrow.SetVisible(shown);
        if (shown)
            mydata::scene_helpers::PlaceAt(arrow, kValueArrowCasts[side], panel,
                                           ValueArrowAnchor(row->kind, static_cast<uint32_t>(cursor), side == 0));
    }
}

void OptionTab::UpdateArrowMotions() {
    TideWalkLayerHandle right = OptionLayer(menu_, kValueArrowLayers[0]), left = OptionLayer(menu_, kValueArrowLayers[1]);
    if (!right || !left) return;
    for (TideWalkLayerHandle* arrow : {&right, &left})
        if (mydata::scene_helpers::IsOneOf(*arrow, {kMotionIn}) && arrow->IsAnimationEnded())
            mydata::scene_helpers::PlayOn(*arrow, "loop");
    // A finished press joins the loop where the other arrow is.
    if (mydata::scene_helpers::IsOneOf(right, {"press_r"}) && right.IsAnimationEnded()) {
        mydata::scene_helpers::PlayOn(right, "loop");
        right.Get()->SetFrame(left.Get()->GetFrame());
    }
    if (mydata::scene_helpers::IsOneOf(left, {"press_l"}) && left.IsAnimationEnded()) {
        mydata::scene_helpers::PlayOn(left, "loop");
        left.Get()->SetFrame(right.Get()->GetFrame());
    }
}

void OptionTab::OnAction(uint32_t action) {
    const int32_t cursor = menu_->ActionCursor();
    if (action == CommonMenuTWTask::kActionDecide) {
        // Decide acts on OK only (a key cell takes a key by a click or the Return key).
        if (cursor != OkRow()) return;
        menu_->PlayLayerMotion(kOkLayer, kMotionPress);
        if (!menu_->dirty) {
            menu_->RequestPopup(kPopupNoChanges);
            PlaySe(kSeDecide);
            return;
        }
        if (ConfirmChanges()) PlaySe(kSeDecide);
    } else if (action == CommonMenuTWTask::kActionCancel) {
        menu_->AskLeaveRows(kSeBack);
    } else if (action == CommonMenuTWTask::kActionX) {
        menu_->RequestPopup(kPopupConfirmReset);
    }
}

bool OptionTab::OnCursorMoved(int32_t cursor) {
    // Up from the first row: back to the tab bar, or DiscardChanges first with the cursor on the
    // first row again.
    if (cursor >= CursorTable()->count) {
        if (menu_->dirty) menu_->InitCursor(0);
        menu_->AskLeaveRows(kSeCursor);
        return true;
    }
    menu_->step.hitEnd = false;
    menu_->step.wrapAllowed = true;
    PlaySe(kSeCursor);
    return true;
}

void OptionTab::ResetToDefaults() {
    const bool ok = WriteDefaults();
    if (ok) ReloadValues();
    Saved(ok);
    // The tabs whose settings live outside the rows (the voice bank, the mouse, the key names)
    // are shown afresh: hidden, then opened again with their transition.
    if (tab_ == kTabAudio || tab_ == kTabInputDevice || tab_ == kTabKeyboard) {
        Hide();
        Open(tab_);
    }
}

DescriptionState OptionTab::BaseDescriptionState() const {
    DescriptionState s;
    if (const KeyboardTab* keys = menu_->Keyboard()) s.keyMode = keys->KeyMode();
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
    menu_->Texts()->ShowRowDescription(tab_, cursor, static_cast<int32_t>(rows_.size()), BaseDescriptionState());
}

void OptionTab::ShowRowValues(int32_t cursor) {
    ShowCells(cursor);
    HighlightLabels(cursor);
    // The value picture of each row (a graphics or audio name is instead an outlined text of the
    // text manager on the row), lit on the cursor row.
    for (size_t r = 0; r < panels_.size() && r < rows_.size(); ++r) {
        const OptionRow& row = rows_[r];
        const bool lit = static_cast<int32_t>(r) == cursor;
        if (TideWalkCastHandle value = panels_[r] ? panels_[r].GetCast(RowValueCast(row.kind)) : TideWalkCastHandle()) {
            value.SetVisible(!row.textual);
            if (!row.textual) value.SetImageCell(ValueCell(row.kind, row.value, lit));
        }
        mydata::scene_helpers::PlayOn(panels_[r], lit ? kMotionOn : kMotionOff, false);
    }
    PlacePanels();
    PlaceArrows(cursor);
    UpdateArrowMotions();
    // OK: lit with the cursor on it, greyed while the keys are incomplete.
    const bool okLit = cursor == OkRow();
    const char* okMotion = OkRefused() ? "not_sel" : okLit ? kMotionOn : kMotionOff;
    // A press or the panel's coming in plays to its end; its going out is never replaced.
    const bool okBusy = menu_->IsLayerMotion(kOkLayer, kMotionOut) ||
                        ((menu_->IsLayerMotion(kOkLayer, kMotionPress) || menu_->IsLayerMotion(kOkLayer, kMotionIn) ||
                          menu_->IsLayerMotion(kOkLayer, kMotionInOff)) &&
                         !menu_->IsLayerMotionEnded(kOkLayer));
    if (!okBusy) menu_->PlayLayerMotion(kOkLayer, okMotion, false);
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

BasicSettingsTab::BasicSettingsTab(OptionsMenu* menu) : OptionTab(menu, kTabBasic) {
    vibrationSeen_ = (ReadOptionWord(kOptionWord) >> kToggleBit0) & 1;
}

// While the tab is shown and no popup covers it.
void BasicSettingsTab::EveryFrame() {
    if (menu_->PopupKind() != kPopupNone || rows_.empty()) return;
    const bool on = rows_[0].value == 0;
    if (on == vibrationSeen_) return;
    vibrationSeen_ = on;
    if (on)
        if (Input::InputPf* in = GetInputPf()) in->Vibrate(0, 8);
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

PadLayoutTab::PadLayoutTab(OptionsMenu* menu) : OptionTab(menu, kTabPadLayout) {
    ReloadValues();
    ShowPreset();
}

void PadLayoutTab::ShowPreset() {
    const char* motion = PadPresetMotion(rows_.empty() ? 0 : rows_[0].value);
    for (const char* name : {kPadLayer, kPadListLayer}) {
        TideWalkLayerHandle layer = OptionLayer(menu_, name);
        mydata::scene_helpers::PlayOn(layer, motion);
        layer.ApplyCurrentFrame();
    }
}

// The side art leaves at once and the diagram takes its place: the pad's casts transparent until
// it fades in, the list in the preset's pose until its "next" starts.
void PadLayoutTab::OnOpened() {
    if (TideWalkLayerHandle art = OptionLayer(menu_, kSideArtLayer)) {
        mydata::scene_helpers::PlayOn(art, kMotionIn);
        art.Get()->SetFrame(art.Get()->GetEndFrame());
        art.ApplyCurrentFrame();
        mydata::scene_helpers::PlayOn(art, kMotionOut);
    }
    menu_->SetLayerShown(kPadLayer, true);
    menu_->SetLayerShown(kPadListLayer, true);
    ShowPreset();
    const TideWalkLayerHandle pad = OptionLayer(menu_, kPadLayer);
    for (const char* cast : kPadCasts)
        if (TideWalkCastHandle c = pad.GetCast(cast)) c.SetAlphaRecursive(0);
    fade_ = 1;
}

void PadLayoutTab::UpdateSideArt() {
    if (exiting_) return;
    TideWalkLayerHandle pad = OptionLayer(menu_, kPadLayer), list = OptionLayer(menu_, kPadListLayer);
    switch (fade_) {
        case 1:
            fade_ = 2;
            break;
        case 2:
            mydata::scene_helpers::PlayOn(pad, kMotionIn);
            mydata::scene_helpers::PlayOn(list, "next");
            for (const char* cast : kPadCasts)
                if (TideWalkCastHandle c = pad.GetCast(cast)) c.SetAlphaRecursive(255);
            fade_ = 3;
            break;
        case 3:
            if (pad.IsAnimationEnded() && list.IsAnimationEnded()) fade_ = 4;
            break;
        case 4: {
            const char* motion = PadPresetMotion(rows_.empty() ? 0 : rows_[0].value);
            mydata::scene_helpers::PlayOn(pad, motion, false);
            mydata::scene_helpers::PlayOn(list, motion, false);
            break;
        }
        default:
            break;
    }
}

// Leaving mid-fade turns "in" round from the mirrored frame, so the pad does not jump.
void PadLayoutTab::OnHidden() {
    if (TideWalkLayerHandle pad = OptionLayer(menu_, kPadLayer)) {
        TideWalk::Layer* l = pad.Get();
        const bool fadingIn = mydata::scene_helpers::IsOneOf(pad, {kMotionIn}) && !pad.IsAnimationEnded();
        const float inFrame = l->GetFrame(), inEnd = l->GetEndFrame();
        mydata::scene_helpers::PlayOn(pad, kMotionOut);
        if (fadingIn) l->SetFrame(MirroredOutFrame(inFrame, inEnd, l->GetEndFrame()));
    }
    menu_->SetLayerShown(kPadListLayer, false);
    mydata::scene_helpers::PlayOn(OptionLayer(menu_, kSideArtLayer), kMotionIn);
}

void PadLayoutTab::OnExit() {
    mydata::scene_helpers::PlayOn(OptionLayer(menu_, kPadLayer), kMotionOut);
    mydata::scene_helpers::PlayOn(OptionLayer(menu_, kPadListLayer), kMotionOut);
    menu_->SetLayerShown(kPadListLayer, true);
    exiting_ = true;
}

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

GraphicsTab::~GraphicsTab() {
    if (GetGraphicsConfigEditTarget() == &graphics_) SetGraphicsConfigEditTarget(nullptr);
}

// The stored settings become the edited copy, registered as the record the texts show.
void GraphicsTab::LoadValues() {
    graphics_ = GetGraphicsConfig();
    SetGraphicsConfigEditTarget(&graphics_);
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

// The window changed outside the menu while the tab is shown (Alt+Enter, or the player moved,
// sized or maximised it): the edited settings take the stored screen mode and output, snapped to
// a mode of that output.
void GraphicsTab::EveryFrame() {
    if (!IsGeometryChanged()) return;
    const GraphicsConfig stored = GetGraphicsConfig();
    graphics_.Description = stored.Description;
    graphics_.FullScreen = stored.FullScreen;
    graphics_.Borderless = stored.Borderless;
    SnapGraphicsConfigToDisplayMode(graphics_);
    rows_[3].value = !graphics_.FullScreen ? 21 : graphics_.Borderless ? 23 : 22;
}

// The full-screen size only changes in full-screen mode.
bool GraphicsTab::IsStepAllowed(uint32_t row) const { return row != 1 || ResolutionSteps(); }

// Every step moves the setting, also one that the row's range held at its end: a held right
// on the adapter or resolution row steps until the row's value (21..23) has reached 23, once more
// there, and then stops; a held right on vertical sync toggles it once more at the end.
bool GraphicsTab::ApplyStep(uint32_t row, bool up, bool) {
    const int32_t v = rows_[row].value;
    if (row == 0) CycleDisplayOutput(graphics_, up);
    if (row == 1) CycleFullScreenMode(graphics_, up);
    if (row == 2) {
        graphics_.VSync = graphics_.VSync ? 0 : 1;
        rows_[2].value = graphics_.VSync ? 0 : 1;
    }
    if (row == 3) {
        graphics_.FullScreen = v != 21;
        graphics_.Borderless = v == 23;
    }
    return true;
}

void GraphicsTab::AttachTextPanels() {
    menu_->Texts()->AttachAdapterPanel(panels_[0]);
    menu_->Texts()->AttachResolutionPanel(panels_[1]);
}

void GraphicsTab::ShowDescriptions(int32_t cursor) {
    if (menu_->IsTabBarFocused()) {
        menu_->Texts()->ShowTabDescription(tab_);
        menu_->Texts()->ShowGraphicDescription(-1);
        return;
    }
    menu_->Texts()->ShowGraphicDescription(cursor);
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

// A click on a slider: the mouse value where it lands.
void InputDeviceTab::OnRowClicked(uint32_t row, float x) {
    if (row >= rows_.size() || rows_[row].kind != kRowSlider) return;
    const float v = ValueFromTrackClick(x, kTrackLeft, kTrackWidth);
    rows_[row].value = SliderFromValue(v);
    if (row == 0) input_.Sensitivity = v;
    if (row == 1) input_.Hold = v;
    if (row == 2) input_.Wheel = v;
    menu_->dirty = true;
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

KeyboardTab::KeyboardTab(OptionsMenu* menu) : OptionTab(menu, kTabKeyboard) {}

KeyboardTab::~KeyboardTab() = default;

const MenuCursorLinkTable* KeyboardTab::CursorTable() const { return &kGridTable; }

// The names over the key caps are texts of the cells' panels while the tab is shown.
void KeyboardTab::Open(uint32_t tab) {
    OptionTab::Open(tab);
    keyTexts_.clear();
    for (uint32_t cell = 1; cell <= 21 && cell < panels_.size(); ++cell) {
        auto text = std::make_unique<OptionSystemTextControl>();
        if (panels_[cell]) {
            text->Attach(panels_[cell], kKeyTextCast, 0);
            float size[2] = {};
            text->Cast().GetImageSize(size);
            text->SetBox(size[0], size[1] * 0.6f);
        }
        text->SetDrawLayer(TextManagerOption::kDescriptionDrawLayer);
        text->SetColor(TextManagerOption::kWhite);
        text->SetAlignH(1);
        text->SetAlignV(1);
        keyTexts_.push_back(std::move(text));
    }
    RefreshKeyTexts();
}

void KeyboardTab::Hide() {
    keyTexts_.clear();
    OptionTab::Hide();
    menu_->PlayLayerMotion(kOkLayer, kMotionOff);
}

void KeyboardTab::LoadValues() {
    config::GetInputConfig(&input_);
    keyMode_ = KeyTables::ClampLayout(input_.Mode);
    FillKeyTables(keys_, input_);
    rows_[0].value = 28 + static_cast<int32_t>(keyMode_);
    RefreshKeyTexts();
}

uint8_t KeyboardTab::CellCode(uint32_t cell) const {
    if (cell < 1 || cell > 21) return 0;
    return keys_.Layout(keyMode_)[kKeyRowActions[CellActionRow(cell)]][CellColumn(cell)];
}

std::u16string KeyboardTab::CellName(uint32_t cell) const { return KeyName(CellCode(cell)); }

const OptionSystemTextControl* KeyboardTab::CellText(uint32_t cell) const {
    return cell >= 1 && cell <= keyTexts_.size() ? keyTexts_[cell - 1].get() : nullptr;
}

std::string KeyboardTab::ValueText(uint32_t row) const {
    if (row >= rows_.size()) return "";
    if (row == 0) return TextManagerOption::Word(kWordKeyLayouts + (keyMode_ < 4 ? keyMode_ : 0));
    return KeyText(CellCode(row));
}

void KeyboardTab::RefreshKeyTexts() {
    for (uint32_t cell = 1; cell <= keyTexts_.size(); ++cell) {
        OptionSystemTextControl& text = *keyTexts_[cell - 1];
        const std::u16string name = KeyPicture(CellCode(cell)) == 9 ? CellName(cell) : std::u16string();
        if (name.empty()) {
            text.Clear();
        } else {
            text.SetTextFitted(menu_, name.c_str(), 1.0f, true);
        }
    }
}

// Each cell shows the picture of its key; the names follow their cells.
void KeyboardTab::ShowCells(int32_t) {
    for (uint32_t cell = 1; cell <= 21 && cell < rows_.size(); ++cell)
        rows_[cell].value = static_cast<int32_t>(KeyPicture(CellCode(cell)));
    for (std::unique_ptr<OptionSystemTextControl>& text : keyTexts_) text->Update();
}

bool KeyboardTab::ApplyStep(uint32_t row, bool, bool) {
    if (row == 0) {
        keyMode_ = static_cast<uint32_t>(rows_[0].value - 28);
        RefreshKeyTexts();
    }
    return true;
}

// OK cannot take the cursor while the bindings are incomplete.
bool KeyboardTab::OnCursorMoved(int32_t cursor) {
    if (cursor == OkRow() && OkRefused()) return false;
    return OptionTab::OnCursorMoved(cursor);
}

// The pointer moves the cursor onto the mode row, OK and, in the custom layout, the cells that
// take a key.
bool KeyboardTab::HoverAllowed(uint32_t row) const {
    return row == 0 || static_cast<int32_t>(row) == OkRow() || CanCapture(static_cast<int32_t>(row));
}

void KeyboardTab::OnRowClicked(uint32_t row, float) {
    if (CanCapture(static_cast<int32_t>(row))) StartCapture(row);
}

// Return on a key cell of the custom layout starts a capture, silently.
bool KeyboardTab::UpdateRows() {
    if (keyMode_ == kCustomLayout && menu_->Input().IsKeyTriggered(kKeyReturn) && CanCapture(menu_->GetCursor())) {
        StartCapture(static_cast<uint32_t>(menu_->GetCursor()));
        return true;
    }
    return false;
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
    RefreshKeyTexts();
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

// The voice preview belongs to this tab: another tab silences it and frees its bank.
void AudioTab::OnHidden() { StopVoicesAndUnloadVoiceBanks(); }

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

bool AudioTab::ApplyStep(uint32_t row, bool up, bool) {
    if (row == 0) {
        AudioDeviceInfo info;
        info.id = audio_.DeviceID;
        info.displayName = audio_.Description;
        StepAudioDeviceSelection(up, &info);
        audio_.DeviceID = info.id;
        audio_.Description = info.displayName;
        return false;  // the row value stays: no step sound
    }
    // A step that met the end still applies the volume and plays its preview.
    ApplyVolume(row, true);
    return true;
}

// A click on a volume slider: the volume where it lands, heard at once.
void AudioTab::OnRowClicked(uint32_t row, float x) {
    if (row >= rows_.size() || rows_[row].kind != kRowSlider) return;
    PlaySe(kSeCursor);
    const float v = ValueFromTrackClick(x, kTrackLeft, kTrackWidth);
    rows_[row].value = SliderFromValue(v);
    ApplyVolume(row, true);
    menu_->dirty = true;
}

void AudioTab::AttachTextPanels() { menu_->Texts()->AttachAudioDevicePanel(panels_[0]); }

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

namespace {
constexpr const char* kButtonAnchors[3] = {"pos_button_yes", "pos_button_no", "pos_button_ok"};
constexpr const char* kButtonRoot = "null_ok_button";
}  // namespace

// Button 1 (yes, the answer that acts) is the window's own yes/no button, button 0 (no) a copy of
// it beside it; button 2 is the OK button.
OptionPopup::OptionPopup(OptionsMenu* menu) : MydataTab(menu), menu_(menu) {
    using mydata::scene_helpers::SetCell;
    if (TideWalkScenePlayer* w = menu->PopupScene(0)) {
        buttons_[1] = w->GetLayer("button_yes_no");
        if (buttons_[1]) buttons_[0] = w->InsertLayerCopy(buttons_[1]);
        buttons_[2] = w->GetLayer("button_ok");
        for (const char* cast : {"ok_button_logo_off", "ok_button_logo_on"}) {
            SetCell(buttons_[0], cast, 1);
            SetCell(buttons_[1], cast, 0);
        }
        SetCell(buttons_[2], "ok_button_logo_on", 0);
    }
    for (TideWalkLayerHandle& b : buttons_)
        if (b) b.SetVisible(false);
}

OptionPopup::~OptionPopup() {
    for (TideWalkLayerHandle& b : buttons_) b.ReleaseRef();
}

bool OptionPopup::HasYesNo() const { return IsYesNoKind(kind_); }
bool OptionPopup::HasOk() const { return IsOkOnlyKind(kind_); }

void OptionPopup::LayoutButtons() {
    const TideWalkLayerHandle bg = mydata::scene_helpers::SceneLayer(menu_->PopupScene(0), kPopupLayer);
    for (size_t b = 0; b < 3; ++b) mydata::scene_helpers::PlaceAt(buttons_[b], kButtonRoot, bg, kButtonAnchors[b]);
}

void OptionPopup::Open(uint32_t kind) {
    using mydata::scene_helpers::PlayOn;
    kind_ = kind;
    frames_ = 0;
    closeRequested_ = closing_ = false;
    menu_->SetCursorTable(&kPopupTable);
    if (kind == kPopupKeepDisplay) countdown_.Start();
    shownCount_ = RevertCountdown::kSeconds;
    scene_ = menu_->PopupScene(kind == kPopupSaving ? 1 : 0);
    TideWalkLayerHandle layer = mydata::scene_helpers::SceneLayer(scene_, kPopupLayer);
    if (layer) {
        layer.SetVisible(true);
        PlayOn(layer, kMotionIn);
    }
    for (TideWalkLayerHandle& b : buttons_)
        if (b) b.SetVisible(false);
    if (HasYesNo()) {
        for (size_t b = 0; b < 2; ++b)
            if (buttons_[b]) buttons_[b].SetVisible(true);
        PlayOn(buttons_[1], "off");
        PlayOn(buttons_[0], "on");
        menu_->InitCursor(kPopupNo);
    } else if (HasOk()) {
        if (buttons_[2]) buttons_[2].SetVisible(true);
        PlayOn(buttons_[2], kMotionIn);
        menu_->InitCursor(kPopupOk);
    } else {
        menu_->InitCursor(kPopupOk);  // no button: the cursor stands nowhere to move from
    }
    LayoutButtons();
    // The input waits for the window; its message appears once the window has slid in.
    if (scene_ != nullptr) menu_->WaitMotionByName(scene_, kPopupLayer, kWaitIn);
    TextManagerOption* texts = menu_->Texts();
    texts->ShowPopupMessage(kind);
    texts->HidePopupTexts();
    texts->FollowLayer(layer, true, true, kind == kPopupSaving ? 1 : 0);
}

void OptionPopup::Close() {
    using mydata::scene_helpers::IsOneOf;
    using mydata::scene_helpers::PlayOn;
    closing_ = true;
    countdown_.Stop();
    PlayOn(mydata::scene_helpers::SceneLayer(scene_, kPopupLayer), kMotionOut);
    if (HasOk()) PlayOn(buttons_[2], kMotionOut);
    if (HasYesNo()) {
        const int32_t cursor = menu_->GetCursor();
        for (int32_t b = 0; b < 2; ++b) {
            const TideWalkLayerHandle& l = buttons_[static_cast<size_t>(b)];
            // Cancelled: each button leaves as it stands.
            const bool lit = cursor < 0 ? IsOneOf(l, {"on", "loop_on", "in_on"}) : cursor == b;
            PlayOn(l, lit ? "out_on" : "out_off");
        }
    }
    menu_->Texts()->HidePopupTexts();
    if (scene_ != nullptr) {
        menu_->WaitMotionByName(scene_, kPopupLayer, kWaitOut);
    } else {
        Finish();  // no window to wait for
    }
}

void OptionPopup::PollCapture() {
    Input::InputPf* in = GetInputPf();
    if (in == nullptr) {
        Close();
        return;
    }
    const uint8_t code = in->CaptureKey();
    uint8_t assign = 0;
    if (code == 0 || !AcceptCapturedKey(code, &assign)) return;
    if (KeyboardTab* keys = menu_->Keyboard()) keys->AssignCapturedKey(assign);
    Close();
}

// The popup's buttons under the pointer: hover (mouse in use) moves the cursor onto a button, a
// click on a yes/no button decides it, a click on OK decides and closes at once.
void OptionPopup::UpdatePointer() {
    static constexpr TabArea kYesNo[] = {{kPopupNo, 0.225f, 0.609f, 0.473f, 0.736f},
                                         {kPopupYes, 0.523f, 0.616f, 0.773f, 0.738f}};
    // The OK button's area carries id 0: the pointer's first arrival on it (the cursor opened on 2)
    // sounds the cursor once, later hovers stay silent.
    static constexpr TabArea kOk[] = {{kPopupNo, 0.370f, 0.613f, 0.625f, 0.738f}};
    if (!HasYesNo() && !HasOk()) return;
    CommonInput& in = menu_->Input();
    float x = -1, y = -1;
    in.GetPointerPosition(&x, &y);
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    const TabArea* hit = nullptr;
    for (const TabArea& a : HasYesNo() ? std::span<const TabArea>(kYesNo) : std::span<const TabArea>(kOk))
        if (fx >= a.left && fx < a.right && fy >= a.top && fy < a.bottom) hit = &a;
    if (hit == nullptr) return;
    const int32_t button = static_cast<int32_t>(hit->id);
    if (in.IsMouseInUse() && button != menu_->GetCursor()) {
        if (HasYesNo()) {
            OnCursorMoved(button);
        } else {
            menu_->InitCursor(button);
        }
        PlaySe(kSeCursor);
    }
    if (!menu_->FrameClick()) return;
    if (HasYesNo()) {
        in.KeepPointerDevice(kButtonA);
    } else {
        OnAction(CommonMenuTWTask::kActionDecide);
        closeRequested_ = true;
    }
}

void OptionPopup::Update() {
    if (kind_ == kPopupNone) return;
    if (kind_ == kPopupCaptureKey) {
        if (!closing_) PollCapture();
        return;
    }
    if (closing_) return;
    if (!menu_->IsWaitPending()) UpdatePointer();
    LayoutButtons();
    ++frames_;
    switch (kind_) {
        case kPopupSaving:
            if (frames_ >= kSavingMinFrames && save::PollSaveBlockWrites() != save::kSaveBusy) closeRequested_ = true;
            break;
        case kPopupKeepDisplay:
            if (countdown_.Tick()) {
                menu_->InitCursor(kPopupNo);  // the time ran out: as "no"
                closeRequested_ = true;
            } else if (countdown_.Count() != shownCount_) {
                shownCount_ = countdown_.Count();
                menu_->Texts()->ShowPopupNumberMessage(kMessageKeepDisplay, u'\u25CB', static_cast<int>(shownCount_));
            }
            break;
        default:
            break;
    }
    if (closeRequested_) {
        closeRequested_ = false;
        Close();
    }
}

// Decide: the chosen button's press plays out before the popup closes; cancel closes at once.
void OptionPopup::OnAction(uint32_t action) {
    if (kind_ == kPopupSaving || kind_ == kPopupCaptureKey || kind_ == kPopupNone || closing_) return;
    if (action == CommonMenuTWTask::kActionDecide) {
        // An OK popup has the OK button alone, whatever the cursor.
        const int32_t cursor = HasOk() ? kPopupOk : std::clamp(menu_->GetCursor(), 0, 2);
        const TideWalkLayerHandle& button = buttons_[static_cast<size_t>(cursor)];
        mydata::scene_helpers::PlayOn(button, "press");
        if (button) {
            menu_->WaitMotion(button.Get(), kWaitButton);
        } else {
            closeRequested_ = true;
        }
        PlaySe(kSeDecide);
    } else if (action == CommonMenuTWTask::kActionCancel) {
        menu_->InitCursor(-1);
        closeRequested_ = true;
        PlaySe(kSeBack);
    }
}

bool OptionPopup::OnCursorMoved(int32_t cursor) {
    using mydata::scene_helpers::IsOneOf;
    using mydata::scene_helpers::PlayOn;
    if (kind_ == kPopupCaptureKey || !HasYesNo() || cursor < 0 || cursor > 1) return false;
    menu_->InitCursor(cursor);
    for (int32_t b = 0; b < 3; ++b) {
        const TideWalkLayerHandle& l = buttons_[static_cast<size_t>(b)];
        if (b == cursor) {
            PlayOn(l, "on");
        } else if (IsOneOf(l, {"on", "loop_on", "in_on", "press"})) {
            PlayOn(l, "off");
        }
    }
    return true;
}

bool OptionPopup::OnMotionEnd(const char*, uint32_t id) {
    if (kind_ == kPopupNone) return false;
    if (id == kWaitButton) {
        closeRequested_ = true;
    } else if (id == kWaitOut && closing_) {
        Finish();
    }
    return false;
}

// The closing motion has ended: the popup is hidden and its answer acted on, "yes" only with the
// cursor on button 1 (a cancel left it at -1).
void OptionPopup::Finish() {
    const int32_t cursor = menu_->GetCursor();
    for (TideWalkLayerHandle& b : buttons_)
        if (b) b.SetVisible(false);
    if (TideWalkLayerHandle bg = mydata::scene_helpers::SceneLayer(scene_, kPopupLayer)) bg.SetVisible(false);
    const uint32_t kind = kind_;
    kind_ = kPopupNone;
    closing_ = false;
    menu_->ClosePopup(kind, cursor == kPopupYes ? kPopupYes : IsOkOnlyKind(kind) ? kPopupOk : kPopupNo);
}

std::string OptionPopup::Text() const {
    if (kind_ == kPopupNone) return "";
    if (kind_ == kPopupKeepDisplay)
        return TextManagerOption::NumberMessage(0, kMessageKeepDisplay, static_cast<int>(countdown_.Count()));
    return TextManagerOption::Message(PopupIndex(kind_));
}

void OptionPopup::Draw() {
    TideWalkLayerHandle popup = mydata::scene_helpers::SceneLayer(scene_, kPopupLayer);
    if (kind_ == kPopupNone || !popup) return;
    LayoutButtons();
    if (mydata::scene_helpers::IsOneOf(popup, {kMotionIn}) && popup.IsAnimationEnded())
        mydata::scene_helpers::PlayOn(popup, "loop");
}

}  // namespace gumo::menu::options
