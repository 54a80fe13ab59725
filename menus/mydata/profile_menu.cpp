// Player profile (ProfileMenu): menu screen 5, made by the sequencer's screen factory table
// (RegisterMydataScreens) from the my-data top menu.
//
// Rules of this screen:
// - Three tabs: the player icon (0: frame, picture, background), the character (1: favourite
//   character, hometown, league rule) and the decoration (2: stage, piece skin, music, sounds).
//   Each tab is a list of value rows and an OK row. Left and right on the tab bar change the tab
//   with wrap-around; decide or down enters the rows; cancel on the tab bar leaves the menu.
// - In the rows, left and right step the cursor row's value: a fresh press wraps at the ends, a
//   held one stops there until both are let go. Values the tab refuses are skipped. Any step marks
//   the tab changed. Up from the first row, or cancel, leaves the rows: with changes the discard
//   popup asks first (its "yes" drops them: the rows are read again from the save data).
// - The OK row saves through the saving popup, then the saved popup, and the focus goes back to
//   the tab bar; without changes a popup says so and the cursor stays. The decoration tab asks
//   before saving. X in the rows asks to reset the tab; "yes" writes the tab's defaults.
// - The saving popup waits for the save-block writes; a write the file did not take shows the
//   failure popup instead of "saved" (the rows keep the values).
// - The decoration's defaults are written once per user, when the profile is first opened
//   (option-word bit 17); a write the file did not take shows the failure popup. Decide on the
//   music row plays the chosen music (in the voice language; list positions past 44 by their
//   version); entering the decoration rows fades the menu music out, leaving them plays it again.
// - Row values show as picture cells of their panels, the highlighted row's as its lit cell
//   (ProfileRowCell); the icon parts' names are texts (profile_values.h for the values' meaning
//   in the save).
// - Previews: the assembled player icon (its parts' textures in place of the thumbnail's), the
//   favourite character's large picture (read in the background, one archive at a time, into
//   texture slot 20), the decoration's stage and skin cells. Leaving the menu plays "out" on the
//   thumbnail of the tab shown.
//
// States: (the base's 2 fade in, 4 start, 7 input loop, 0 leave)
// Motion waits (profile_menu.h): 0 a tab opened, 1 leaving, 6 / 7 a popup's window in / out,
//   8 a popup button's press, 11 a tab change.
// Motions ("mydata/player/player.narc", scene "player", draw layer 80; popup scenes "window01" and
//   "window02_popup1", draw layer 20):
//   "setteing_panel": "in", "out" (waited, 1), "next_on0".."next_on2" (waited, 0 and 11), "on0".."on2",
//     "off0".."off2", "loop_off0".."loop_off2"
//   "setting_arrow": "in", "loop", "out", "press_r", "press_l"
//   "setting_arrow_right" / "setting_arrow_left": "in", "loop", "press_r" / "press_l"
//   row panels (copies of "long_panel_bg", "long_panel_location", "long_panel_rule",
//     "long_panel_chara", "long_panel_icon", "short_panel_cmn", "short_panel_gumo"): "loop_off",
//     "on", "off"; label panels (copies of "base_pink_panel", "base_pink_panel_icon"): "on", "off"
//   "ok_panel": "in_off", "in", "out", "on", "off", "press"
//   "playertop_panel", "message_window", "index_player", "playericon_thumbnail",
//     "mychara_thumbnail" ("in" set to its end when the tab opens), "mydeco_thumbnail": "in",
//     "out", "loop"
//   "window_popup_bg": "in" (waited, 6), "out" (waited, 7); "button_yes_no" (and its copy),
//     "button_ok": "in", "on", "off", "press" (waited, 8), "out_on", "out_off", "out"
// Leaves to: back (kScreenBack). Writes the game, network and additional save blocks.
#include "menus/mydata/profile_menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "menus/boot/player_icons.h"
#include "menus/frame/footer_click.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/profile_values.h"
#include "menus/mydata/scene_helpers.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/text/font.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/roster.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::mydata {
namespace profile_menu {

constexpr const char* kArchive = "mydata/player/player.narc";
constexpr const char* kMainScene = "player";
constexpr const char* kHiddenAtStart[] = {
    "setteing_panel", "base_pink_panel", "base_pink_panel_icon", "long_panel_bg", "long_panel_location",
    "long_panel_rule", "long_panel_chara", "long_panel_icon", "short_panel_cmn", "short_panel_gumo",
    "setting_arrow", "setting_arrow_right", "setting_arrow_left", "playertop_panel", "mydeco_thumbnail",
    "mychara_thumbnail", "playericon_thumbnail", "message_window", "index_player", "ok_panel"};
constexpr const char* kTabBar = "setteing_panel";
constexpr const char* kTabArrow = "setting_arrow";
constexpr const char* kPopupBg = "window_popup_bg";
// The names of the icon parts (group = row: frames, pictures, backgrounds), localised by the loader.
constexpr const char* kIconPartTable = "vosk/text/mydata/myiconJapanese.mtx";
constexpr const char* kIconPartFont = "vosk/text/mydata/myicon_F0Japanese.narc";
constexpr uint32_t kMessageSaveFailed = 56;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr uint32_t kMenuCue = 1;

// Row templates (kind, min, max, value) and label cells of each tab.
struct TabShape {
    std::vector<ProfileRow> rows;
    std::vector<int32_t> labels;
};
const TabShape& Shape(uint32_t tab) {
    static const TabShape shapes[3] = {
        {{{4, 0, 29, 0}, {4, 0, 155, 0}, {4, 0, 29, 0}}, {0, 1, 2}},
        {{{3, 24, 47, 24}, {1, 0, 182, 0}, {2, 3, 5, 3}}, {3, 5, 4}},
        {{{0, 42, 83, 42}, {6, 0, 15, 0}, {5, 5, 51, 5}, {5, 0, 1, 0}}, {6, 7, 8, 9}},
    };
    return shapes[tab < 3 ? tab : 0];
}
constexpr const char* kPanelLayer[7] = {"long_panel_bg", "long_panel_location", "long_panel_rule", "long_panel_chara",
                                        "long_panel_icon", "short_panel_cmn", "short_panel_gumo"};
bool IsShort(int32_t kind) { return kind >= 5; }
// The cast of a row panel that shows the value's picture cell (kind 4, the icon parts, shows the
// part's name as a text there instead).
constexpr const char* kPictureCast[7] = {"long_panel_txt", "long_panel_txt", "long_panel_txt", "long_panel_txt", "sysfont",
                                         "short_panel_txt", "short_panel_txt"};
constexpr const char* kTabNames[3] = {"icon", "chara", "deco"};
// Description index of each row (group 0), per tab; the OK row last.
constexpr uint32_t kRowDescriptions[3][5] = {{45, 46, 47, 16, 16}, {43, 11, 44, 16, 16}, {48, 49, 50, 51, 16}};
constexpr uint32_t kTabDescriptions[3] = {53, 54, 55};

// Anchor of a row panel in the tab bar layer.
std::string RowAnchor(uint32_t tab, int32_t row, int32_t kind) {
    if (tab == 2) return row == 0 ? "pos_long_panel_deco0" : "pos_short_panel_deco" + std::to_string(row - 1);
    (void)kind;
    return std::string("pos_long_panel_") + kTabNames[tab] + std::to_string(row);
}

using scene_helpers::IsOneOf;
using scene_helpers::Message;
using scene_helpers::PlaceAt;
using scene_helpers::PlayOn;
using scene_helpers::SetCell;
using scene_helpers::ShowCast;

bool WroteAll(std::initializer_list<int> results) {
    for (int r : results)
        if (r == save::kSaveFailed) return false;
    return true;
}

struct Area {
    int32_t id;
    float left, top, right, bottom;
};
constexpr Area kMenuAreas[] = {{0, 0.055f, 0.253f, 0.080f, 0.307f}, {1, 0.457f, 0.250f, 0.482f, 0.303f},
                               {3, 0.088f, 0.253f, 0.450f, 0.307f}, {97, kFooterDecide.left, kFooterDecide.top, kFooterDecide.right, kFooterDecide.bottom},
                               {98, kFooterBack.left, kFooterBack.top, kFooterBack.right, kFooterBack.bottom}};
constexpr Area kTwoButtons[] = {{0, 0.225f, 0.609f, 0.473f, 0.736f}, {1, 0.523f, 0.616f, 0.773f, 0.738f}};
constexpr Area kOkButton[] = {{2, 0.370f, 0.613f, 0.625f, 0.738f}};

template <size_t N>
const Area* Hit(CommonPopupOwnerMenuTask* menu, const Area (&areas)[N]) {
    return scene_helpers::AreaUnderPointer(menu->Input(), areas);
}

// The rows' pointer areas: ids 0..n-1 the rows, n the OK row, 10+ left arrows, 20+ right arrows.
bool RowArea(uint32_t tab, int32_t rows, float fx, float fy, int32_t* id) {
    auto in = [&](float l, float t, float r, float b) { return fx >= l && fx < r && fy >= t && fy < b; };
    if (in(0.048f, 0.780f, 0.493f, 0.868f)) return *id = rows, true;
    for (int32_t r = 0; r < rows; ++r) {
        float top, bottom, l = 0.22f, rt = 0.443f, al0 = 0.184f, al1 = 0.21f, ar0 = 0.447f, ar1 = 0.473f;
        if (tab == 2 && r > 0) {
            top = 0.463f + 0.0843f * static_cast<float>(r - 1);
            bottom = top + 0.0503f;
            l = 0.276f, rt = 0.384f, al0 = 0.231f, al1 = 0.266f, ar0 = 0.394f, ar1 = 0.42f;
        } else {
            top = 0.37f + 0.088f * static_cast<float>(r);
            bottom = top + (tab == 2 ? 0.06f : 0.054f);
        }
        if (in(l, top, rt, bottom)) return *id = r, true;
        if (in(al0, top, al1, bottom)) return *id = 10 + r, true;
        if (in(ar0, top, ar1, bottom)) return *id = 20 + r, true;
    }
    return false;
}

}  // namespace profile_menu

// ---- text manager ----

TextManagerPlayer::TextManagerPlayer(TaskBase* owner, TideWalkScenePlayer* scene, TideWalkScenePlayer* window1,
                                     TideWalkScenePlayer* window2)
    : TextManagerBase(owner, scene) {
    description_box_ = CreateBox(scene != nullptr ? scene->GetLayer("message_window") : TideWalkLayerHandle(),
                                 "sysfont_window", 79);
    popup1_ = CreateBox(window1 != nullptr ? window1->GetLayer(profile_menu::kPopupBg) : TideWalkLayerHandle(), "sysfont1", 19);
    popup2_ = CreateBox(window2 != nullptr ? window2->GetLayer(profile_menu::kPopupBg) : TideWalkLayerHandle(), "sysfont1", 19);
}

TextManagerPlayer::~TextManagerPlayer() {
    description_box_.reset();
    popup1_.reset();
    popup2_.reset();
}

void TextManagerPlayer::ShowTabDescription(uint32_t tab) {
    if (tab >= 3) return;
    description_ = profile_menu::kTabDescriptions[tab];
    ShowMessage(description_box_.get(), description_);
}

void TextManagerPlayer::ShowRowDescription(uint32_t tab, int32_t row) {
    if (tab >= 3 || row < 0 || row > 4) return;
    description_ = profile_menu::kRowDescriptions[tab][row];
    ShowMessage(description_box_.get(), description_);
}

void TextManagerPlayer::ShowPopupMessage(uint32_t kind) {
    if (kind == kProfilePopupSaving) {
        popupIndex_ = 21;
        ShowMessage(popup2_.get(), popupIndex_);
        return;
    }
    switch (kind) {
        case kProfilePopupSaved: popupIndex_ = 17; break;
        case kProfilePopupNoChanges: popupIndex_ = 22; break;
        case kProfilePopupReset: popupIndex_ = 38; break;
        case kProfilePopupAskSave: popupIndex_ = 35; break;
        case kProfilePopupFailed: popupIndex_ = profile_menu::kMessageSaveFailed; break;
        default: popupIndex_ = 20; break;
    }
    ShowMessage(popup1_.get(), popupIndex_);
    if (popup2_) popup2_->SetVisible(false);
}

void TextManagerPlayer::HidePopupTexts() {
    if (popup1_) popup1_->SetVisible(false);
    if (popup2_) popup2_->SetVisible(false);
}

void TextManagerPlayer::FollowPopup(const TideWalkLayerHandle& layer, bool visibleAtEnd, bool popupMode, uint32_t number) {
    popupMode_ = popupMode;
    visibleAtEnd_ = visibleAtEnd;
    popupNumber_ = number;
    FollowLayer(layer);
}

void TextManagerPlayer::Update() {
    if (!following_) return;
    CastTextBox* box = !popupMode_ ? description_box_.get() : popupNumber_ != 0 ? popup2_.get() : popup1_.get();
    Replace(box);
    if (!followed_ || followed_.IsAnimationEnded()) {
        following_ = false;
        if (popupMode_ && box != nullptr) {
            box->SetVisible(visibleAtEnd_);
            Replace(box);
        }
        popupMode_ = false;
    }
}

// ---- the tabs ----

ProfileTab::ProfileTab(ProfileMenu* menu, uint32_t tab) : MydataTab(menu), menu_(menu), tab_(tab) {
    okPanel_ = menu->Layer("ok_panel");
    if (okPanel_) {
        okPanel_.SetVisible(true);
        profile_menu::PlayOn(okPanel_, "in_off");
    }
    arrowRight_ = menu->Layer("setting_arrow_right");
    arrowLeft_ = menu->Layer("setting_arrow_left");
    rows_ = profile_menu::Shape(tab).rows;
    // Up from the first row leaves (the value past the OK row); the OK row has no down.
    const int32_t n = static_cast<int32_t>(rows_.size());
    for (int32_t i = 0; i <= n; ++i) {
        links_.push_back({"none", static_cast<int16_t>(i == 0 ? n + 1 : i - 1), static_cast<int16_t>(i == n ? -1 : i + 1), -1, -1,
                          static_cast<uint8_t>(i == 0 ? 0 : 1), static_cast<uint8_t>(i == n ? 0 : 1), 0, 0, 0});
    }
    linkTable_ = MenuCursorLinkTable{links_.data(), static_cast<int16_t>(links_.size())};
}

ProfileTab::~ProfileTab() {
    valueBoxes_.clear();
    for (auto& p : panels_) p.ReleaseRef();
    for (auto& l : labels_) l.ReleaseRef();
    arrowRight_.ReleaseRef();
    arrowLeft_.ReleaseRef();
    okPanel_.ReleaseRef();
}

void ProfileTab::FillRows() {
    rows_ = profile_menu::Shape(tab_).rows;
    LoadValues();
}

void ProfileTab::SetValue(int32_t row, int32_t value) {
    if (row < 0 || row >= RowCount()) return;
    ProfileRow& r = rows_[static_cast<size_t>(row)];
    r.value = std::clamp(value, r.min, r.max);
}

void ProfileTab::BuildPanels() {
    if (built_) return;
    built_ = true;
    TideWalkScenePlayer* scene = menu_->MainScene();
    if (scene == nullptr) return;
    for (size_t r = 0; r < rows_.size(); ++r) {
        TideWalkLayerHandle source = scene->GetLayer(profile_menu::kPanelLayer[rows_[r].kind]);
        TideWalkLayerHandle copy = source ? scene->InsertLayerCopy(source) : TideWalkLayerHandle();
        profile_menu::PlayOn(copy, "loop_off");
        panels_.push_back(copy);
        // The icon parts' names are texts; every other value is a picture cell of its panel.
        const bool text = rows_[r].kind == 4 && menu_->Texts() != nullptr;
        valueBoxes_.push_back(text ? menu_->Texts()->CreateBox(copy, "sysfont", 79) : nullptr);
    }
    const std::vector<int32_t>& cells = profile_menu::Shape(tab_).labels;
    for (int32_t cell : cells) {
        TideWalkLayerHandle source = scene->GetLayer(tab_ == 0 ? "base_pink_panel_icon" : "base_pink_panel");
        TideWalkLayerHandle copy = source ? scene->InsertLayerCopy(source) : TideWalkLayerHandle();
        profile_menu::SetCell(copy, "base_pink_panel_txt", cell);
        profile_menu::PlayOn(copy, "off");
        labels_.push_back(copy);
    }
    for (TideWalkLayerHandle* a : {&arrowRight_, &arrowLeft_}) {
        profile_menu::PlayOn(*a, "loop");
        if (*a) a->SetSceneOrder(100);
    }
}

void ProfileTab::Open(uint32_t) {
    menu_->Play(profile_menu::kTabBar, ("next_on" + std::to_string(tab_)).c_str());
    menu_->WaitMotionByName(menu_->MainScene(), profile_menu::kTabBar, kProfileWaitOpen);
    ShowPreview();
    FillRows();
    BuildPanels();
    PlacePanels();
    SetPanelsVisible(true);
}

void ProfileTab::Hide() {
    HidePreview();
    SetPanelsVisible(false);
    for (TideWalkLayerHandle* a : {&arrowRight_, &arrowLeft_})
        if (*a) a->SetVisible(false);
}

void ProfileTab::SetPanelsVisible(bool visible) {
    for (auto& p : panels_)
        if (p) p.SetVisible(visible);
    for (auto& l : labels_)
        if (l) l.SetVisible(visible);
    for (auto& b : valueBoxes_)
        if (b) b->SetVisible(visible);
}

void ProfileTab::PlacePanels() {
    const TideWalkLayerHandle bar = menu_->Layer(profile_menu::kTabBar);
    const int32_t cursor = menu_->GetCursor();
    for (size_t r = 0; r < panels_.size(); ++r) {
        const int32_t kind = rows_[r].kind;
        profile_menu::PlaceAt(panels_[r], profile_menu::IsShort(kind) ? "short_panel" : "long_panel", bar,
                              profile_menu::RowAnchor(tab_, static_cast<int32_t>(r), kind));
        const bool lit = rowsEntered_ && !menu_->tabBarFocus && cursor == static_cast<int32_t>(r);
        if (lit && !profile_menu::IsOneOf(panels_[r], {"on"})) profile_menu::PlayOn(panels_[r], "on");
        if (!lit && profile_menu::IsOneOf(panels_[r], {"on"})) profile_menu::PlayOn(panels_[r], "off");
        profile_menu::SetCell(panels_[r], profile_menu::kPictureCast[kind], ProfileRowCell(kind, rows_[r].value, lit));
        if (CastTextBox* box = r < valueBoxes_.size() ? valueBoxes_[r].get() : nullptr) {
            RowMessageRef ref;
            if (RowMessage(static_cast<int32_t>(r), &ref) && ref.table != nullptr) {
                if (MessageManager* m = box->Manager(); m != nullptr && m->GetMessageTable() != ref.table) {
                    if (ref.font != nullptr) m->SetFont(ref.font, 0);
                    m->SetMessageTable(ref.table);
                }
                box->SetMessage(ref.group, ref.index);
            }
            if (panels_[r].IsVisible()) box->SetVisible(true);
            TextManagerBase::Replace(box);
        }
    }
    for (size_t l = 0; l < labels_.size(); ++l) {
        profile_menu::PlaceAt(labels_[l], "null_base_pink_panel", bar,
                              std::string("pos_base_pink_panel_") + profile_menu::kTabNames[tab_] + std::to_string(l));
        const bool lit = rowsEntered_ && !menu_->tabBarFocus && cursor == static_cast<int32_t>(l);
        if (lit != profile_menu::IsOneOf(labels_[l], {"on"})) profile_menu::PlayOn(labels_[l], lit ? "on" : "off");
    }
}

void ProfileTab::UpdateArrows() {
    const int32_t cursor = menu_->GetCursor();
    const bool shown = rowsEntered_ && !menu_->tabBarFocus && !menu_->popupOpen && cursor >= 0 && cursor < RowCount();
    const TideWalkLayerHandle bar = menu_->Layer(profile_menu::kTabBar);
    for (bool right : {true, false}) {
        TideWalkLayerHandle& a = right ? arrowRight_ : arrowLeft_;
        if (!a) continue;
        a.SetVisible(shown);
        if (!shown) continue;
        const std::string anchor = std::string(right ? "pos_arrow_right_" : "pos_arrow_left_") + profile_menu::kTabNames[tab_] +
                                   std::to_string(cursor);
        profile_menu::PlaceAt(a, right ? "null_arrow_R" : "null_arrow_L", bar, anchor);
        if (a.IsAnimationEnded() && profile_menu::IsOneOf(a, {"in", "press_r", "press_l"})) profile_menu::PlayOn(a, "loop");
    }
    const bool onOk = rowsEntered_ && !menu_->tabBarFocus && cursor == RowCount();
    if (onOk && !profile_menu::IsOneOf(okPanel_, {"on", "press"})) profile_menu::PlayOn(okPanel_, "on");
    if (!onOk && profile_menu::IsOneOf(okPanel_, {"on"})) profile_menu::PlayOn(okPanel_, "off");
}

void ProfileTab::Update() {
    UpdatePointer();
    PlacePanels();
    UpdateArrows();
    UpdatePreview();
    if (TextManagerPlayer* t = menu_->Texts()) {
        if (menu_->tabBarFocus && menu_->ready) {
            t->ShowTabDescription(tab_);
        } else if (rowsEntered_) {
            t->ShowRowDescription(tab_, std::min(menu_->GetCursor(), RowCount()) == RowCount() ? 4 : menu_->GetCursor());
        }
    }
    if (!menu_->IsWaitPending()) StepRows();
}

void ProfileTab::StepRows() {
    CommonInput& in = menu_->Input();
    const bool rightHeld = in.IsHeld(0, kButtonRight), leftHeld = in.IsHeld(0, kButtonLeft);
    if (rightHeld && leftHeld) return;
    if (!rightHeld && !leftHeld) {
        menu_->wrapAllowed = true;
        menu_->stepHitEnd = false;
        return;
    }
    const int32_t row = menu_->GetCursor();
    if (menu_->stepHitEnd || menu_->tabBarFocus || menu_->popupOpen || row < 0 || row >= RowCount()) return;
    for (bool up : {true, false}) {
        if (!in.IsRepeated(0, up ? kButtonRight : kButtonLeft)) continue;
        const int32_t before = rows_[static_cast<size_t>(row)].value;
        const int32_t after = Step(row, up);
        profile_menu::PlayOn(up ? arrowRight_ : arrowLeft_, up ? "press_r" : "press_l");
        if (after != before) PlaySe(profile_menu::kSeCursor);
        menu_->dirty = true;
        rows_[static_cast<size_t>(row)].value = after;
        menu_->wrapAllowed = false;
        break;
    }
}

int32_t ProfileTab::Step(int32_t row, bool up) {
    const ProfileRow& r = rows_.at(static_cast<size_t>(row));
    int32_t v = r.value + (up ? 1 : -1);
    if (v > r.max) {
        if (menu_->wrapAllowed) {
            v = r.min;
        } else {
            menu_->stepHitEnd = true;
            v = r.max;
        }
    } else if (v < r.min) {
        if (menu_->wrapAllowed) {
            v = r.max;
        } else {
            menu_->stepHitEnd = true;
            v = r.min;
        }
    }
    for (int guard = 0; guard <= r.max - r.min && !IsValueAllowed(row, v); ++guard) {
        v += up ? 1 : -1;
        if (v > r.max) v = r.min;
        if (v < r.min) v = r.max;
    }
    return v;
}

void ProfileTab::EnterRows() {
    menu_->SetCursorTable(&linkTable_);
    menu_->InitCursor(0);
    menu_->Play(profile_menu::kTabBar, ("off" + std::to_string(tab_)).c_str());
    menu_->SetHint(2);
    rowsEntered_ = true;
    if (TextManagerPlayer* t = menu_->Texts()) t->ShowRowDescription(tab_, 0);
}

void ProfileTab::LeaveRows() {
    menu_->InitCursor(0);
    menu_->dirty = false;
    FillRows();  // unsaved edits are dropped
    menu_->Play(profile_menu::kTabBar, ("on" + std::to_string(tab_)).c_str());
    menu_->SetHint(1);
    rowsEntered_ = false;
}

void ProfileTab::SaveCursor() { savedCursor_ = menu_->GetCursor() > RowCount() ? 0 : menu_->GetCursor(); }

void ProfileTab::RestoreCursor() {
    menu_->SetCursorTable(&linkTable_);
    if (afterCommit_) {
        afterCommit_ = false;
        leaveAfterPopup_ = true;
    } else if (leaveAfterPopup_) {
        leaveAfterPopup_ = false;
        menu_->RequestLeaveRows();
    }
    menu_->InitCursor(savedCursor_);
}

void ProfileTab::PlayInOut(bool in, uint32_t) {
    if (!in) menu_->WaitMotionByName(menu_->MainScene(), profile_menu::kTabBar, kProfileWaitClose);
    for (const char* l : {profile_menu::kTabBar, "playertop_panel", "message_window", "index_player", "ok_panel"}) {
        menu_->Play(l, in ? kMotionIn : kMotionOut);
        if (TideWalkLayerHandle h = menu_->Layer(l)) h.SetVisible(true);
    }
    // The icon's thumbnail comes and goes with them under every tab; the icon tab shows or hides
    // only the assembled icon's casts on it.
    menu_->Play("playericon_thumbnail", in ? kMotionIn : kMotionOut);
    if (TideWalkLayerHandle h = menu_->Layer("playericon_thumbnail")) h.SetVisible(true);
    if (TextManagerPlayer* t = menu_->Texts()) {
        t->HidePopupTexts();
        t->FollowPopup(menu_->Layer("ok_panel"), true, false, 0);
        if (menu_->MainScene() != nullptr) menu_->MainScene()->UpdateAnimation();
        t->Update();
    }
}

void ProfileTab::OnAction(uint32_t action) {
    if (action == 0) {
        const int32_t cursor = menu_->GetCursor();
        if (cursor == RowCount()) {
            menu_->RequestPopup(!menu_->dirty ? kProfilePopupNoChanges : tab_ == 2 ? kProfilePopupAskSave : kProfilePopupSaving);
            profile_menu::PlayOn(okPanel_, "press");
            PlaySe(profile_menu::kSeDecide);
        } else {
            OnDecideRow(cursor);
        }
    } else if (action == 2) {
        // Reset: the templates' values are saved.
        rows_ = profile_menu::Shape(tab_).rows;
        Commit();
        menu_->RequestPopup(kProfilePopupSaving);
    }
}

bool ProfileTab::Commit() {
    menu_->dirty = false;
    afterCommit_ = true;
    return SaveValues();
}

bool ProfileTab::OnCursorMoved(int32_t cursor) {
    if (cursor > RowCount()) {
        if (menu_->dirty) {
            menu_->RequestPopup(kProfilePopupDiscard);
            menu_->InitCursor(0);
        } else {
            menu_->tabBarFocus = true;
            LeaveRows();
            PlaySe(profile_menu::kSeCursor);
        }
        return true;
    }
    if (cursor < 0) return false;
    menu_->stepHitEnd = false;
    menu_->wrapAllowed = true;
    if (TextManagerPlayer* t = menu_->Texts()) t->ShowRowDescription(tab_, cursor == RowCount() ? 4 : cursor);
    PlaySe(profile_menu::kSeCursor);
    return true;
}

bool ProfileTab::OnMotionEnd(const char* layer, uint32_t id) {
    if (id == kProfileWaitOpen && layer != nullptr && std::strcmp(layer, profile_menu::kTabBar) == 0)
        menu_->Play(profile_menu::kTabBar, ("on" + std::to_string(tab_)).c_str());
    return false;
}

void ProfileTab::UpdatePointer() {
    if (menu_->IsWaitPending() || menu_->popupOpen || menu_->GetState() != OutgameTask::kStateInputLoop) return;
    CommonInput& in = menu_->Input();
    float x = -1, y = -1;
    in.GetPointerPosition(&x, &y);
    int32_t id = -1;
    const bool over = profile_menu::RowArea(tab_, RowCount(), x / 1920.0f, y / 1080.0f, &id);
    if (over && id <= RowCount() && in.IsMouseInUse()) {
        const bool fromBar = menu_->tabBarFocus;
        if (fromBar) menu_->DoAction(CommonMenuTWTask::kActionDecide, false);
        if (fromBar || id != menu_->GetCursor()) {
            menu_->InitCursor(id);
            menu_->OnCursorMove(id);
        }
    }
    if (over && !menu_->tabBarFocus && in.TakeMouseClick(true)) {
        const int32_t cursor = menu_->GetCursor();
        if (id == 10 + cursor) in.KeepPointerDevice(kButtonLeft);
        if (id == 20 + cursor) in.KeepPointerDevice(kButtonRight);
        if (id == RowCount()) in.KeepPointerDevice(kButtonA);
    }
    // The footer's reset hint and the R key (scan code 19) ask for the reset like X does.
    const bool overReset = x >= 0.639f * 1920 && x < 0.664f * 1920 && y >= 0.893f * 1080 && y < 0.933f * 1080;
    if ((overReset && !menu_->tabBarFocus && in.TakeMouseClick(true)) || in.IsKeyTriggered(19))
        in.KeepPointerDevice(kButtonX);
}

// The icon tab: frame, picture and background of the player icon, previewed as the assembled
// icon: the textures of the icon archives (size LL) take the place of the thumbnail's project
// textures once they are loaded; a change is requested again when the last request has loaded.
class ProfileIconTab final : public ProfileTab {
public:
    explicit ProfileIconTab(ProfileMenu* menu) : ProfileTab(menu, 0) {
        partNames_.LoadFile(profile_menu::kIconPartTable);
        partFont_.Load(profile_menu::kIconPartFont, 0);
        icons_ = new boot::PlayerIconResource(menu);
        const Gumo::Skin::PlayerIcon first{0, 0, 0};
        icons_->RequestIcons(&first, 1, 1);
        Thumbnail(false);
    }
    // The panels show a message of the icon parts' table in its font: group = row, index = the part.
    bool RowMessage(int32_t row, RowMessageRef* out) const override {
        if (row < 0 || row > 2) return false;
        out->table = const_cast<message::ResText*>(&partNames_);
        out->font = const_cast<ResArchiveFont*>(&partFont_);
        out->group = static_cast<uint32_t>(row);
        out->index = static_cast<uint32_t>(Value(row));
        return true;
    }

protected:
    void LoadValues() override {
        const IconRows r = LoadIconRows(Gumo::GetGameSaveRecord());
        SetValue(0, r.frame);
        SetValue(1, r.picture);
        SetValue(2, r.background);
    }
    bool SaveValues() override {
        SaveIconRows(Gumo::GetGameSaveRecord(), {Value(0), Value(1), Value(2)});
        return profile_menu::WroteAll({save::WriteSaveBlockSync(save::kBlockGame, Gumo::GetGameSaveRecord(), Gumo::kGameSaveSize, true)});
    }
    // The assembled icon shows once a picture is installed; the thumbnail's other casts stay.
    void ShowPreview() override { Thumbnail(installed_[1] >= 0); }
    void HidePreview() override { Thumbnail(false); }
    void UpdatePreview() override {
        // Rows: 0 frame, 1 picture, 2 background.
        const int32_t want[3] = {Value(0), Value(1), Value(2)};
        const bool changed = want[0] != requested_[0] || want[1] != requested_[1] || want[2] != requested_[2];
        if (changed && !icons_->IsLoading()) {
            const Gumo::Skin::PlayerIcon icon{static_cast<uint8_t>(want[1]), static_cast<uint8_t>(want[2]),
                                              static_cast<uint8_t>(want[0])};
            icons_->RequestIcons(&icon, 1, 1);
            std::copy(std::begin(want), std::end(want), std::begin(requested_));
        }
        struct Part {
            int row, kind;
            const char* texture;
        };
        const Part parts[3] = {{0, boot::kIconFrame, "dummy_playericon_frame_ll"},
                               {1, boot::kIconPicture, "dummy_playericon_chara_ll"},
                               {2, boot::kIconBackground, "dummy_playericon_bg_ll"}};
        ResTideWalkProject* project = menu_->GetProject();
        for (const Part& p : parts) {
            if (installed_[p.row] == want[p.row] || project == nullptr || menu_->MainScene() == nullptr) continue;
            ResTex* tex = icons_->GetTexture(p.kind, 0, want[p.row]);
            if (tex == nullptr) continue;
            menu_->MainScene()->ReplaceTexture(project->FindTextureIndex(p.texture), tex, false);
            if (installed_[p.row] >= 0) icons_->ReleaseTexture(p.kind, 0, installed_[p.row]);
            installed_[p.row] = want[p.row];
            Thumbnail(true);
        }
    }

private:
    void Thumbnail(bool shown) {
        const TideWalkLayerHandle l = menu_->Layer("playericon_thumbnail");
        if (!l) return;
        for (const char* c : {"dummy_playericon_frame_ll", "dummy_playericon_chara_ll", "dummy_playericon_bg_ll"})
            if (TideWalkCastHandle cast = l.GetCast(c)) cast.SetVisible(shown);
    }
    boot::PlayerIconResource* icons_ = nullptr;  // a child task of the menu
    message::ResText partNames_;                 // the names of the frames, pictures and backgrounds
    ResArchiveFont partFont_{nullptr};           // their font
    int32_t requested_[3] = {0, 0, 0};
    int32_t installed_[3] = {-1, -1, -1};
};

// The character tab: favourite character, hometown and league rule. Its preview is the
// favourite character's large picture ("common/chara_tex_L_<code>.narc", file 0), read in the
// background one archive at a time and put into texture slot 20 of the main scene, which the
// thumbnail's cast "dummy_chara_tex_l" shows.
class ProfileCharaTab final : public ProfileTab {
public:
    static constexpr int32_t kPictureSlot = 20;
    explicit ProfileCharaTab(ProfileMenu* menu) : ProfileTab(menu, 1) {}
    ~ProfileCharaTab() override {
        if (loading_ != file::kInvalidArchiveId) file::ArchiveRelease(loading_);
        if (menu_->MainScene() != nullptr && picture_ != nullptr) menu_->MainScene()->ReplaceTexture(kPictureSlot, nullptr, false);
        picture_.reset();
        if (installed_ != file::kInvalidArchiveId) file::ArchiveRelease(installed_);
    }
    int32_t Step(int32_t row, bool up) override {
        if (row != 1) return ProfileTab::Step(row, up);
        bool hit = false;
        const int32_t v = StepHometown(Value(1), up, file::GetLanguageGroup(), menu_->wrapAllowed, &hit);
        if (hit) menu_->stepHitEnd = true;
        return v;
    }
    void PlayInOut(bool in, uint32_t argument) override {
        ProfileTab::PlayInOut(in, argument);
        if (!in) profile_menu::PlayOn(menu_->Layer("mychara_thumbnail"), kMotionOut);
    }
    int32_t InstalledCharacter() const { return installedCharacter_; }

protected:
    void LoadValues() override;
    bool SaveValues() override {
        SaveCharaRows(ActiveProfileRecords(), {Value(0), Value(1), Value(2)});
        return profile_menu::WroteAll(
            {save::WriteSaveBlockSync(save::kBlockGame, Gumo::GetGameSaveRecord(), Gumo::kGameSaveSize, false),
             save::WriteSaveBlockSync(save::kBlockNetwork, Gumo::GetNetworkSaveRecord(), Gumo::kNetworkSaveSize, true)});
    }
    // The thumbnail stands at the end of its "in"; the picture shows once one is installed.
    void ShowPreview() override {
        TideWalkLayerHandle l = menu_->Layer("mychara_thumbnail");
        if (!l) return;
        profile_menu::PlayOn(l, kMotionIn);
        l.Get()->SetFrame(l.Get()->GetEndFrame());
        l.SetVisible(true);
        profile_menu::ShowCast(l, "dummy_chara_tex_l", picture_ != nullptr);
    }
    void HidePreview() override {
        if (TideWalkLayerHandle l = menu_->Layer("mychara_thumbnail")) l.SetVisible(false);
    }
    void UpdatePreview() override {
        if (loading_ != file::kInvalidArchiveId) {
            if (file::IsArchiveLoading(loading_)) return;
            // The load has finished: its picture takes the place of the one installed.
            if (menu_->MainScene() != nullptr) menu_->MainScene()->ReplaceTexture(kPictureSlot, nullptr, false);
            picture_.reset();
            if (installed_ != file::kInvalidArchiveId) file::ArchiveRelease(installed_);
            installed_ = loading_;
            installedCharacter_ = loadingCharacter_;
            loading_ = file::kInvalidArchiveId;
            picture_ = ResTex::FromArchive(installed_, 0);
            if (picture_ == nullptr) {
                log::Error("profile: the picture of character %d did not load", installedCharacter_);
            } else {
                log::Info("profile: the picture of character %d shown", installedCharacter_);
            }
            if (menu_->MainScene() != nullptr && picture_ != nullptr)
                menu_->MainScene()->ReplaceTexture(kPictureSlot, picture_.get(), false);
            profile_menu::ShowCast(menu_->Layer("mychara_thumbnail"), "dummy_chara_tex_l", picture_ != nullptr);
        }
        const int32_t character = Value(0) - 24;
        if (character == installedCharacter_ || character < 0 || character >= static_cast<int32_t>(kCharacterCount)) return;
        std::string code = CharacterCode(static_cast<uint32_t>(character));
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string path = "common/chara_tex_L_" + code + ".narc";
        loading_ = file::ArchiveOpenAsync(path.c_str(), 0, false, false);
        loadingCharacter_ = character;
        if (loading_ == file::kInvalidArchiveId) {
            // Nothing to wait for: the character counts as shown (no picture) until the row changes.
            log::Error("profile: missing archive \"%s\"", path.c_str());
            installedCharacter_ = character;
        }
    }

private:
    uint32_t installed_ = file::kInvalidArchiveId;  // the archive of the picture shown
    int32_t installedCharacter_ = -1;
    uint32_t loading_ = file::kInvalidArchiveId;    // the archive being read
    int32_t loadingCharacter_ = -1;
    std::unique_ptr<ResTex> picture_;
};

// The decoration tab: stage, piece skin, music, sounds.
class ProfileDecorateTab final : public ProfileTab {
public:
    explicit ProfileDecorateTab(ProfileMenu* menu) : ProfileTab(menu, 2) {
        uint32_t* word = Gumo::GetGameSaveOptions();
        if ((*word & kOptionDefaultDecoration) == 0) {
            WriteDefaultDecoration(ActiveProfileRecords(), menu->Decorations());
            *word |= kOptionDefaultDecoration;
            // A write the file did not take is told (the failure popup once the menu is up); the
            // defaults stay in memory and go with the next write of the blocks.
            if (!profile_menu::WroteAll(
                    {save::WriteSaveBlockSync(save::kBlockGame, Gumo::GetGameSaveRecord(), Gumo::kGameSaveSize, true),
                     save::WriteSaveBlockSync(save::kBlockAdditional, Gumo::GetAdditionalSaveRecord(),
                                              Gumo::kAdditionalSaveSize, true)})) {
                log::Error("profile: the default decoration could not be saved");
                menu->RequestPopup(kProfilePopupFailed);
            }
        }
    }
    void EnterRows() override {
        ProfileTab::EnterRows();
        StopAllBgm(true);
    }
    void LeaveRows() override {
        ProfileTab::LeaveRows();
        StopBgm(0, false);
        LoadBgm(0, profile_menu::kMenuCue, false);
        StartBgm(0);
    }
    void OnAction(uint32_t action) override {
        ProfileTab::OnAction(action);
        if (action == 2) resetToDefaults_ = true;
    }

protected:
    void LoadValues() override;
    bool SaveValues() override {
        if (resetToDefaults_) {
            resetToDefaults_ = false;
            WriteDefaultDecoration(ActiveProfileRecords(), menu_->Decorations());
        } else {
            SaveDecorationRows(ActiveProfileRecords(), {Value(0), Value(1), Value(2), Value(3)}, menu_->Decorations());
        }
        return profile_menu::WroteAll(
            {save::WriteSaveBlockSync(save::kBlockGame, Gumo::GetGameSaveRecord(), Gumo::kGameSaveSize, true),
             save::WriteSaveBlockSync(save::kBlockAdditional, Gumo::GetAdditionalSaveRecord(), Gumo::kAdditionalSaveSize, true)});
    }
    bool IsValueAllowed(int32_t row, int32_t value) const override {
        return IsDecorationValueAllowed(row, value, menu_->Decorations());
    }
    // Decide on the music row plays the chosen music in the voice language; the music list's
    // entries past position 44 are loaded by their version.
    void OnDecideRow(int32_t row) override {
        if (row != 2) return;
        StopBgm(0, false);
        UpdateVoiceLanguage();
        const int64_t music = MusicOfRow(Value(2), menu_->Decorations());
        if (music < 0) return;
        const int32_t position = Value(2) - 4;
        if (position > 44) {
            LoadBgmVersion(0, static_cast<uint32_t>(music), false);
        } else {
            LoadBgm(0, static_cast<uint32_t>(music), false);
        }
        StartBgm(0);
    }
    void PlayInOut(bool in, uint32_t argument) override {
        ProfileTab::PlayInOut(in, argument);
        if (!in) profile_menu::PlayOn(menu_->Layer("mydeco_thumbnail"), kMotionOut);
    }
    void ShowPreview() override {
        if (TideWalkLayerHandle l = menu_->Layer("mydeco_thumbnail")) {
            l.SetVisible(true);
            profile_menu::PlayOn(l, "loop", false);
        }
    }
    void HidePreview() override {
        if (TideWalkLayerHandle l = menu_->Layer("mydeco_thumbnail")) l.SetVisible(false);
    }
    void UpdatePreview() override {
        const TideWalkLayerHandle l = menu_->Layer("mydeco_thumbnail");
        profile_menu::SetCell(l, "pattern_bg", Value(0) - 42);
        profile_menu::SetCell(l, "pattern_gumo", Value(1));
    }

private:
    bool resetToDefaults_ = false;
};

void ProfileCharaTab::LoadValues() {
    const CharaRows r = LoadCharaRows(ActiveProfileRecords());
    SetValue(0, r.character);
    SetValue(1, r.hometown);
    SetValue(2, r.rule);
}

void ProfileDecorateTab::LoadValues() {
    const DecorationRows r = LoadDecorationRows(*reinterpret_cast<const Gumo::StyleOptionRecord*>(
                                                    Gumo::GetGameSaveRecord() + Gumo::kGameStyleThirdOffset),
                                                menu_->Decorations());
    SetValue(0, r.background);
    SetValue(1, r.skin);
    SetValue(2, r.music);
    SetValue(3, r.sounds);
}

// ---- the popup ----

ProfilePopup::ProfilePopup(ProfileMenu* menu) : MydataTab(menu), menu_(menu) {
    // Button 1 (yes, confirms) is the window's own yes/no button, button 0 (no) a copy of it.
    if (TideWalkScenePlayer* w = menu->Window(0)) {
        buttons_[1] = w->GetLayer("button_yes_no");
        if (buttons_[1]) buttons_[0] = w->InsertLayerCopy(buttons_[1]);
        buttons_[2] = w->GetLayer("button_ok");
        profile_menu::SetCell(buttons_[0], "ok_button_logo_off", 1);
        profile_menu::SetCell(buttons_[0], "ok_button_logo_on", 1);
        profile_menu::SetCell(buttons_[1], "ok_button_logo_off", 0);
        profile_menu::SetCell(buttons_[1], "ok_button_logo_on", 0);
    }
    for (auto& b : buttons_)
        if (b) b.SetVisible(false);
}

ProfilePopup::~ProfilePopup() {
    for (auto& b : buttons_) b.ReleaseRef();
}

namespace profile_menu {
constexpr MenuCursorLink kPopupLinks[3] = {
    {"button0", -1, -1, 1, 1, 0, 0, 0, 0, 0},
    {"button1", -1, -1, 0, 0, 0, 0, 0, 0, 0},
    {"button2", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kPopupTable = MakeLinkTable(kPopupLinks);
constexpr const char* kButtonAnchors[3] = {"pos_button_yes", "pos_button_no", "pos_button_ok"};
}  // namespace profile_menu

void ProfilePopup::PlaceButtons() {
    if (window_ == nullptr) return;
    const TideWalkLayerHandle bg = menu_->Window(0) != nullptr ? menu_->Window(0)->GetLayer(profile_menu::kPopupBg) : TideWalkLayerHandle();
    for (size_t b = 0; b < 3; ++b) profile_menu::PlaceAt(buttons_[b], "null_ok_button", bg, profile_menu::kButtonAnchors[b]);
}

void ProfilePopup::Open(uint32_t kind) {
    kind_ = kind;
    frames_ = 0;
    closeRequest_ = closing_ = false;
    window_ = menu_->Window(kind == kProfilePopupSaving ? 1 : 0);
    if (kind == kProfilePopupSaving) {
        ProfileTab* tab = menu_->CurrentTab();
        saveFailed_ = tab != nullptr && !tab->Commit();
    }
    menu_->SetCursorTable(&profile_menu::kPopupTable);
    TideWalkLayerHandle bg = window_ != nullptr ? window_->GetLayer(profile_menu::kPopupBg) : TideWalkLayerHandle();
    if (bg) {
        bg.SetVisible(true);
        profile_menu::PlayOn(bg, "in");
    }
    for (auto& b : buttons_)
        if (b) b.SetVisible(false);
    if (kind == kProfilePopupSaving) {
        // no buttons
    } else if (kind == kProfilePopupSaved || kind == kProfilePopupNoChanges || kind == kProfilePopupFailed) {
        if (buttons_[2]) {
            buttons_[2].SetVisible(true);
            profile_menu::PlayOn(buttons_[2], "in");
        }
        menu_->InitCursor(2);
    } else {
        for (size_t b = 0; b < 2; ++b)
            if (buttons_[b]) buttons_[b].SetVisible(true);
        profile_menu::PlayOn(buttons_[1], "off");
        profile_menu::PlayOn(buttons_[0], "on");
        menu_->InitCursor(0);
    }
    PlaceButtons();
    if (window_ != nullptr) menu_->WaitMotionByName(window_, profile_menu::kPopupBg, kProfileWaitPopupIn);
    if (TextManagerPlayer* t = menu_->Texts()) {
        t->ShowPopupMessage(kind);
        t->FollowPopup(bg, true, true, kind == kProfilePopupSaving ? 1 : 0);
        if (window_ != nullptr) window_->UpdateAnimation();
        t->Update();
        t->HidePopupTexts();
    }
}

void ProfilePopup::RequestClose() { closeRequest_ = true; }

void ProfilePopup::Update() {
    if (!closing_) {
        CommonInput& in = menu_->Input();
        const bool one = kind_ == kProfilePopupSaved || kind_ == kProfilePopupNoChanges || kind_ == kProfilePopupFailed;
        const profile_menu::Area* hit = nullptr;
        if (kind_ != kProfilePopupSaving)
            hit = one ? profile_menu::Hit(menu_, profile_menu::kOkButton) : profile_menu::Hit(menu_, profile_menu::kTwoButtons);
        if (hit != nullptr && in.IsMouseInUse() && hit->id != menu_->GetCursor()) {
            PlaySe(profile_menu::kSeCursor);
            OnCursorMoved(hit->id);
        }
        if (hit != nullptr && in.TakeMouseClick(true)) {
            if (one) {
                OnAction(0);
                RequestClose();
            } else {
                in.KeepPointerDevice(kButtonA);
            }
        }
    }
    PlaceButtons();
    if (kind_ == kProfilePopupSaving) {
        // The writes were started by the commit; the popup stays at least half a second.
        const int poll = save::PollSaveBlockWrites();
        if (poll == save::kSaveFailed) saveFailed_ = true;
        if (++frames_ > 30 && poll != save::kSaveBusy) RequestClose();
    }
    if (closeRequest_ && !closing_) {
        closing_ = true;
        TideWalkLayerHandle bg = window_ != nullptr ? window_->GetLayer(profile_menu::kPopupBg) : TideWalkLayerHandle();
        profile_menu::PlayOn(bg, "out");
        profile_menu::PlayOn(buttons_[2], "out");
        const int32_t cursor = menu_->GetCursor();
        for (int32_t b = 0; b < 2; ++b) {
            const bool lit = cursor < 0 ? profile_menu::IsOneOf(buttons_[static_cast<size_t>(b)], {"on", "loop_on", "in_on"}) : cursor == b;
            profile_menu::PlayOn(buttons_[static_cast<size_t>(b)], lit ? "out_on" : "out_off");
        }
        if (window_ != nullptr) menu_->WaitMotionByName(window_, profile_menu::kPopupBg, kProfileWaitPopupOut);
        if (TextManagerPlayer* t = menu_->Texts()) t->HidePopupTexts();
        menu_->SetState(OutgameTask::kStateStart);
    }
}

void ProfilePopup::OnAction(uint32_t action) {
    if (kind_ == kProfilePopupSaving || closing_) return;
    if (action == 0) {
        const int32_t cursor = std::clamp(menu_->GetCursor(), 0, 2);
        profile_menu::PlayOn(buttons_[static_cast<size_t>(cursor)], "press");
        if (window_ != nullptr && buttons_[static_cast<size_t>(cursor)])
            menu_->WaitMotion(buttons_[static_cast<size_t>(cursor)].Get(), kProfileWaitButton);
        PlaySe(profile_menu::kSeDecide);
    } else if (action == 1) {
        menu_->InitCursor(-1);
        RequestClose();
        PlaySe(profile_menu::kSeBack);
    }
}

bool ProfilePopup::OnCursorMoved(int32_t cursor) {
    if (cursor < 0 || cursor > 2) return false;
    menu_->InitCursor(cursor);
    for (int32_t b = 0; b < 3; ++b) {
        const TideWalkLayerHandle& l = buttons_[static_cast<size_t>(b)];
        if (b == cursor) {
            profile_menu::PlayOn(l, "on");
        } else if (profile_menu::IsOneOf(l, {"on", "loop_on", "in_on", "press"})) {
            profile_menu::PlayOn(l, "off");
        }
    }
    return true;
}

bool ProfilePopup::OnMotionEnd(const char*, uint32_t id) {
    if (id == kProfileWaitButton) {
        RequestClose();
    } else if (id == kProfileWaitPopupOut) {
        const bool yes = menu_->GetCursor() == 1;
        const uint32_t kind = kind_;
        for (auto& b : buttons_)
            if (b) b.SetVisible(false);
        if (window_ != nullptr)
            if (TideWalkLayerHandle bg = window_->GetLayer(profile_menu::kPopupBg)) bg.SetVisible(false);
        kind_ = kProfilePopupNone;
        switch (kind) {
            case kProfilePopupDiscard:
                if (yes) {
                    menu_->RequestLeaveRows();
                    PlaySe(profile_menu::kSeBack);
                }
                break;
            case kProfilePopupSaving:
                menu_->RequestPopup(saveFailed_ ? kProfilePopupFailed : kProfilePopupSaved);
                break;
            case kProfilePopupReset:
                if (yes) menu_->resetAfterPopup = true;
                break;
            case kProfilePopupAskSave:
                if (yes) menu_->RequestPopup(kProfilePopupSaving);
                break;
            default:
                break;
        }
        menu_->ClosePopup();
    }
    return false;
}

// ---- the menu ----

ProfileMenu::ProfileMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
    : CommonPopupOwnerMenuTask(sequencer) {
    messagesA_ = messagesA;
    messagesB_ = messagesB;
    TextManagerBase::LoadSharedResources();
    BuildDecorationItemList(&decorations_);
    CreateScenes();
    texts_ = std::make_unique<TextManagerPlayer>(this, GetScenePlayer(), window1_, window2_);
    tabs_[0] = std::make_unique<ProfileIconTab>(this);
    tabs_[1] = std::make_unique<ProfileCharaTab>(this);
    tabs_[2] = std::make_unique<ProfileDecorateTab>(this);
    popup_ = std::make_unique<ProfilePopup>(this);
    for (auto& t : tabs_) {
        t->Open(0);
        t->Hide();
    }
    handler_ = tabs_[0].get();
    handler_->Open(0);
    if (TideWalkLayerHandle bar = Layer(profile_menu::kTabBar)) {
        bar.SetVisible(true);
        Play(profile_menu::kTabBar, "loop_off0");
    }
    if (GetScenePlayer() != nullptr) GetScenePlayer()->UpdateAnimation();
    Play(profile_menu::kTabArrow, "in");
    SetHintLayout(1);
    whiteBox = true;
    handler_->PlayInOut(true, 0);
    LoadSeBanksForSet(2);
    PlayBgm(0, profile_menu::kMenuCue);
}

ProfileMenu::~ProfileMenu() {
    handler_ = nullptr;
    popup_.reset();
    for (auto& t : tabs_) t.reset();
    ReleaseMydataState(false);
    texts_.reset();
    delete window1_;
    delete window2_;
    window1_ = window2_ = nullptr;
    FreeDecorationItemList(&decorations_);
    TextManagerBase::ReleaseSharedResources();
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

MainMenuBaseTask* CreateProfileMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new ProfileMenu(sequencer, messagesA, messagesB);
}

void ProfileMenu::CreateScenes() {
    scene_helpers::CreateMainScene(this, profile_menu::kArchive, profile_menu::kMainScene, kDrawLayer,
                                   profile_menu::kHiddenAtStart);
    ResTideWalkProject* project = GetProject();
    if (project == nullptr) return;
    for (auto [scene, out] : {std::pair{"window01", &window1_}, std::pair{"window02_popup1", &window2_}}) {
        auto* p = new TideWalkScenePlayer(this, project, scene);
        if (!p->HasScene()) {
            delete p;
            continue;
        }
        p->SetLayer(kPopupDrawLayer);
        for (const char* name : {"window_popup_bg", "button_ok", "button_yes_no"})
            if (TideWalkLayerHandle l = p->GetLayer(name)) l.SetVisible(false);
        *out = p;
    }
}

TideWalkLayerHandle ProfileMenu::Layer(const char* name) const { return scene_helpers::SceneLayer(GetScenePlayer(), name); }

void ProfileMenu::Play(const char* layer, const char* motion, bool restart) {
    scene_helpers::PlaySceneMotion(GetScenePlayer(), layer, motion, restart);
}

void ProfileMenu::SetHint(uint32_t layout) {
    SetHintLayout(layout);
    whiteBox = true;
    if (MainMenuSeq::GetMenuFrame() != nullptr) ChangeHintLayout(layout);
}

void ProfileMenu::Update() {
    UpdatePointer();
    CommonPopupOwnerMenuTask::Update();
    if (GetState() == kStateLeave) return;
    if (handler_ != nullptr) handler_->Update();
    if (leaveMenuRequest_) {
        leaveMenuRequest_ = false;
        CurrentTab()->PlayInOut(false, 0);
        Play(profile_menu::kTabArrow, "out");
        PlaySe(profile_menu::kSeBack);
    }
    if (leaveRowsRequest_) {
        leaveRowsRequest_ = false;
        tabBarFocus = true;
        CurrentTab()->LeaveRows();
    }
    if (!popupOpen && pendingPopup_ != kProfilePopupNone) {
        const uint32_t kind = pendingPopup_;
        pendingPopup_ = kProfilePopupNone;
        OpenPopup(kind);
    }
    if (TideWalkLayerHandle a = Layer(profile_menu::kTabArrow)) {
        if (a.IsAnimationEnded() && !profile_menu::IsOneOf(a, {"out", "loop"})) Play(profile_menu::kTabArrow, "loop");
        a.SetVisible(tabBarFocus);
    }
    const bool live = GetState() == kStateInputLoop && !IsWaitPending() && IsInputAccepted();
    if (live && tabBarFocus && !popupOpen) {
        if (Input().IsTriggered(0, kButtonRight)) {
            ChangeTab(true);
        } else if (Input().IsTriggered(0, kButtonLeft)) {
            ChangeTab(false);
        } else if (Input().IsTriggered(0, kButtonDown)) {
            DoAction(kActionDecide, false);
            PlaySe(profile_menu::kSeCursor);
        }
    }
    if (texts_) texts_->Update();
}

void ProfileMenu::UpdatePointer() {
    if (GetState() != kStateInputLoop || popupOpen || IsWaitPending()) return;
    // The click is taken wherever it lands (the tab's rows still see it): one on no area does
    // nothing, where the input layer's decide press of it would act on the tab bar or the rows.
    const bool click = Input().TakeMouseClick(true);
    const profile_menu::Area* hit = profile_menu::Hit(this, profile_menu::kMenuAreas);
    if (hit == nullptr) return;
    if (hit->id < 10 && Input().IsMouseInUse() && !tabBarFocus) {
        DoAction(kActionCancel, false);
        PlaySe(profile_menu::kSeCursor);
    }
    if (!click) return;
    switch (hit->id) {
        case 0: if (tabBarFocus) Input().KeepPointerDevice(kButtonLeft); break;
        case 1: if (tabBarFocus) Input().KeepPointerDevice(kButtonRight); break;
        case 97: Input().KeepPointerDevice(kButtonA); break;
        case 98: Input().KeepPointerDevice(kButtonB); break;
        default: break;
    }
}

bool ProfileMenu::OnCursorMove(int32_t cursor) {
    if (handler_ == nullptr) return true;
    if (popupOpen) {
        if (handler_->OnCursorMoved(cursor)) PlaySe(profile_menu::kSeCursor);
    } else if (!tabBarFocus) {
        handler_->OnCursorMoved(cursor);
    }
    return true;
}

void ProfileMenu::OnAction(uint32_t action, int32_t) {
    if (action == kActionDecide) {
        DoAction(action, Input().IsTriggered(0, kButtonDecide));
    } else if (action == kActionCancel) {
        DoAction(action, Input().IsTriggered(0, kButtonB));
    } else if (action == kActionX && !tabBarFocus && !popupOpen) {
        OpenPopup(kProfilePopupReset);
    }
}

void ProfileMenu::DoAction(uint32_t action, bool fromButton) {
    if (handler_ == nullptr) return;
    if (action == kActionDecide) {
        if (popupOpen || !tabBarFocus) {
            handler_->OnAction(0);
            return;
        }
        if (fromButton) PlaySe(profile_menu::kSeDecide);
        tabBarFocus = false;
        CurrentTab()->EnterRows();
    } else if (action == kActionCancel) {
        if (popupOpen) {
            handler_->OnAction(1);
        } else if (tabBarFocus) {
            leaveMenuRequest_ = true;
        } else if (dirty) {
            pendingPopup_ = kProfilePopupDiscard;
        } else {
            tabBarFocus = true;
            leaveRowsRequest_ = false;
            CurrentTab()->LeaveRows();
            // Back or up makes its sound; the pointer's callers make their own.
            if (fromButton) {
                PlaySe(profile_menu::kSeBack);
            } else if (Input().IsTriggered(0, kButtonUp)) {
                PlaySe(profile_menu::kSeCursor);
            }
        }
    }
}

bool ProfileMenu::OnWaitMotionEnd(const char* layer, uint32_t id) {
    const bool keep = handler_ != nullptr && handler_->OnMotionEnd(layer, id);
    if (id == kProfileWaitOpen) ready = true;
    if (id == kProfileWaitClose) BackMenu();
    return keep;
}

void ProfileMenu::OpenPopup(uint32_t kind) {
    CurrentTab()->SaveCursor();
    handler_ = popup_.get();
    popupOpen = true;
    popup_->Open(kind);
}

void ProfileMenu::ClosePopup() {
    handler_ = CurrentTab();
    popupOpen = false;
    CurrentTab()->RestoreCursor();
    if (resetAfterPopup) {
        resetAfterPopup = false;
        CurrentTab()->OnAction(2);
    }
}

void ProfileMenu::ChangeTab(bool right) {
    InitCursor(0);
    Play(profile_menu::kTabArrow, right ? "press_r" : "press_l");
    CurrentTab()->Hide();
    tab_ = (tab_ + (right ? 1 : kTabCount - 1)) % kTabCount;
    handler_ = CurrentTab();
    handler_->Open(tab_);
    WaitMotionByName(GetScenePlayer(), profile_menu::kTabBar, kProfileWaitTab);
    if (ready) PlaySe(profile_menu::kSeCursor);
}

}  // namespace gumo::menu::mydata
