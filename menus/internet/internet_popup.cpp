// The online popups made by CreateInternetPopup, registered by their owner screen in its popup
// table and opened from there: the bases with one button (InternetMenuPopupWithSingleButton, its
// own button "online_02_button") and two buttons (InternetMenuPopupWithYesOrNo, its own layout
// "online_01_button", internet_popup.h); the check popup (kinds 4, 5 over
// "internet/internet_window01_popup.narc", 7, 8 over "menu/window01_popup.narc") on the first,
// described first; then the busy and alert popups, the confirm popup (kinds 9, 10) on the second,
// the waiting logo and the member list.
//
// Rules of the check popup:
// - Opening: the window plays "in" and the button "in"; once the window is in, the message shows
//   at the window's text cast and the window and button loop. The answer is taken once per
//   opening: decide presses OK (sound 2001) and the popup closes when "press" has ended; back
//   (sound 2002) closes at once. Cursor moves are refused.
// - A left click inside the button's area counts as decide (pressed in the next frame).
// - The message is placed at the cast "sysfont1" of "window_popup_bg", with the cast's anchor 4
//   offset, and follows the window while it moves.
//
// States (of the popup base): closed -> opening (kMotionOpen) -> open -> answered (kWaitPress)
// -> closing (kMotionClose) -> closed.
// Motions ("menu/window01_popup.narc", its first scene, draw layer 19):
//   "window_popup_bg" "in" (waited), "loop", "out" (waited)
//   "ok_button" "in", "loop", "press" (waited), "out"; the label cast "ok_button_logo" shows cell 2
// Leaves to: nothing (the owner hears the close).
#include "menus/internet/internet_popup.h"

#include "menus/internet/layer_list.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "menus/frame/common_input.h"
#include "menus/frame/footer_click.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/text_placement.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

constexpr const char* kTable = "vosk/text/network/networkpopJapanese.mtx";
constexpr const char* kTextCast = "sysfont1";
constexpr const char* kButtonLayer = "ok_button";
constexpr const char* kButtonLabel = "ok_button_logo";
constexpr int32_t kLabelOk = 2;
constexpr uint32_t kTextCapacity = 512;
constexpr uint8_t kTextDrawLayer = 1;
constexpr int kTextKindPopup = 2;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeRefused = 2005;
// The single-button area (fractions of the screen): a click there decides.
constexpr FooterArea kButtonArea{kButtonA, 0.373f, 0.61f, 0.626f, 0.738f};

constexpr MenuCursorLink kSingleLinks[] = {{"dummy", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f}};
constexpr MenuCursorLinkTable kSingleTable = MakeLinkTable(kSingleLinks);

// Popup ids 0..47: kind and message key (47: the room came to this player, its owner left).
constexpr InternetPopupKind kPopupIds[] = {
    {3, 3},   {4, 5},   {9, 12},  {11, 0},  {1, 2},   {4, 9},   {4, 10},  {3, 2},   {9, 38},  {2, 0},
    {0, 0},   {5, 39},  {4, 40},  {4, 41},  {4, 42},  {4, 43},  {4, 44},  {4, 45},  {4, 46},  {5, 47},
    {5, 48},  {5, 49},  {5, 50},  {8, 51},  {5, 52},  {7, 53},  {5, 54},  {9, 55},  {4, 56},  {4, 57},
    {4, 58},  {5, 59},  {5, 60},  {5, 61},  {10, 64}, {5, 31},  {9, 32},  {9, 65},  {5, 66},  {5, 67},
    {9, 68},  {4, 69},  {11, 1},  {9, 71},  {4, 70},  {5, 72},  {7, 73},  {4, 74},
};

// Message keys beyond 0..11 (which are (1, key)).
constexpr struct {
    uint32_t key, group, number;
} kKeyMessages[] = {
    {12, 1, 13}, {13, 1, 14}, {67, 1, 14}, {14, 1, 15}, {32, 1, 15}, {15, 1, 16}, {16, 1, 17},
    {17, 1, 18}, {40, 1, 21}, {41, 1, 22}, {42, 1, 23}, {43, 1, 24}, {70, 1, 24}, {71, 1, 24},
    {44, 1, 25}, {45, 1, 26}, {46, 1, 27}, {47, 1, 28}, {48, 1, 29}, {49, 1, 30}, {50, 1, 31},
    {51, 1, 32}, {52, 1, 33}, {55, 0, 19}, {56, 1, 41}, {57, 1, 42}, {58, 1, 43}, {64, 1, 37},
    {66, 1, 38}, {72, 1, 48}, {73, 1, 49}, {74, 1, 16},
};

enum WaitKind : uint32_t { kWaitPress = PopupController::kMotionOwn + 1 };
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeWaiting = 9005;
constexpr uint32_t kWaitingLimit = 3600;

void Play(TideWalkLayerHandle& layer, const char* motion, bool restart) {
    if (layer) layer.PlayAnimation(layer.GetAnimationId(motion), restart);
}

// The popup's message box: a task under the owner on the popups' text layer, with the popup
// table and the font of the text cast's own font type.
MessageManager* MakePopupText(OutgameTask* owner, TideWalkScenePlayer* player, TideWalkLayerHandle* window) {
    auto* text = new MessageManager(owner, 1, kTextCapacity);
    text->SetDrawLayer(kTextDrawLayer);
    text->ClearShadow();
    text->SetVisible(false);
    text->SetSpeed(0);
    if (player != nullptr) *window = player->GetLayer(kPopupWindowLayer);
    uint32_t fontType = 0;
    window->GetCast(kTextCast).GetUserDataInt("font_type", &fontType);
    text->SetFontByName(TextFontArchive(kTextKindPopup, static_cast<int>(fontType)), 0);
    text->LoadMessageTable(kTable, 0);
    return text;
}



// The message (group, number) of a message key (0, 0 for a key without one).
std::pair<uint32_t, uint32_t> MessageOf(uint32_t key) {
    uint32_t group = 0, number = 0;
    GetInternetPopupMessage(key, &group, &number);
    return {group, number};
}

// The base of the popups with one button (InternetMenuPopupWithSingleButton): the button layer
// and its shadow cast are its layout ("online_02_button" / "online_02_button_shadow" unless a
// subclass binds its own). Opening: the button's "in"; opened: the window and the button loop and
// the message shows; closing: the button's "out". Decide plays "press", back closes; cursor moves
// are refused. A click in the single-button area is decide.
class InternetMenuPopupWithSingleButton : public PopupController {
public:
    static constexpr const char* kOwnButtonLayer = "online_02_button";
    static constexpr const char* kOwnButtonShadow = "online_02_button_shadow";

    InternetMenuPopupWithSingleButton(TideWalkScenePlayer* player, OutgameTask* owner, uint32_t group, uint32_t number,
                                      const char* buttonLayer = kOwnButtonLayer,
                                      const char* buttonShadow = kOwnButtonShadow)
        : PopupController(player, &kSingleTable, true), owner_(owner), group_(group), number_(number) {
        text_ = MakePopupText(owner, player, &window_);
        if (player != nullptr) {
            button_ = player->GetLayer(buttonLayer);
            shadow_ = button_.GetCast(buttonShadow);
        }
    }
    ~InternetMenuPopupWithSingleButton() override {
        window_.ReleaseRef();
        button_.ReleaseRef();
        shadow_.ReleaseRef();
    }

    void OnOpen() override {
        Play(button_, "in", false);
        text_->SetVisible(false);
    }
    void OnOpened() override {
        Play(window_, "loop", true);
        Play(button_, "loop", false);
        text_->SetVisible(true);
        PlaceText();
    }
    void OnClose() override {
        Play(button_, "out", true);
        text_->SetVisible(false);
        text_->Clear();
    }
    bool OnCursorMove(int32_t) override { return false; }
    void OnAction(uint32_t action, int32_t) override {
        if (action == CommonMenuTWTask::kActionDecide) {
            Play(button_, "press", false);
        } else if (action == CommonMenuTWTask::kActionCancel) {
            Close();
        }
    }
    void Update() override {
        if (IsOpen() && TakesClicks() && InButtonArea() && owner_->Input().TakeMouseClick(true))
            owner_->Input().KeepPointerDevice(kButtonA);
        PopupController::Update();
        if (IsOpen() && text_->IsVisible()) PlaceText();
    }

protected:
    // False once the popup has answered (a click then stays with the screen).
    virtual bool TakesClicks() const { return true; }
    TideWalkLayerHandle& button() { return button_; }

private:
    bool InButtonArea() const { return FindFooterArea(owner_->Input(), &kButtonArea, 1) != nullptr; }
    void PlaceText() {
        const CastTextValues cast = ReadCastTextValues(window_.GetCast(kTextCast));
        const Offset2 offset = GetCastAnchorOffset(cast.imageWidth, cast.imageHeight, 4);
        PutMessageAtCast(text_, cast, 0, group_, number_, &offset);
    }

    OutgameTask* owner_;
    MessageManager* text_;  // a task under the owner
    TideWalkLayerHandle window_;
    TideWalkLayerHandle button_;
    TideWalkCastHandle shadow_;
    uint32_t group_, number_;
};

// The check popup (kinds 4, 5, 7, 8): the single-button base on the layer "ok_button" (its label
// "OK"), answered once per opening.
class CheckPopup final : public InternetMenuPopupWithSingleButton {
public:
    CheckPopup(TideWalkScenePlayer* player, OutgameTask* owner, uint32_t key)
        : InternetMenuPopupWithSingleButton(player, owner, MessageOf(key).first, MessageOf(key).second, kButtonLayer,
                                            "ok_button_shadow") {
        button().GetCast(kButtonLabel).SetImageCell(kLabelOk);
    }

    void OnOpened() override {
        answered_ = false;
        InternetMenuPopupWithSingleButton::OnOpened();
    }
    void OnAction(uint32_t action, int32_t) override {
        if (answered_) return;
        if (action == CommonMenuTWTask::kActionDecide) {
            answered_ = true;
            Play(button(), "press", true);
            PlaySe(kSeDecide);
            WaitForMotion(button().Get(), kWaitPress);
        } else if (action == CommonMenuTWTask::kActionCancel) {
            // The button only loops after opening, so a wait on it would never end: back closes.
            answered_ = true;
            PlaySe(kSeBack);
            Close();
        }
    }
    void OnMotionEnd(uint32_t kind) override {
        if (kind == kWaitPress) Close();
    }

protected:
    bool TakesClicks() const override { return !answered_; }

private:
    bool answered_ = false;
};

// Busy and alert popups: a window with a message and no buttons (input does nothing). The busy
// popup fills the text cast's box; the alert places the message at the cast's anchor 4.
class TextViewPopup final : public PopupController {
public:
    TextViewPopup(TideWalkScenePlayer* player, OutgameTask* owner, uint32_t key, bool busy)
        : PopupController(player, &kSingleTable, true), busy_(busy) {
        GetInternetPopupMessage(key, &group_, &number_);
        text_ = MakePopupText(owner, player, &window_);
    }
    ~TextViewPopup() override { window_.ReleaseRef(); }
    void OnOpened() override {
        Play(window_, "loop", busy_);
        PlaceText();
    }
    void OnClose() override { text_->Clear(); }
    void OnClosed() override { text_->Clear(); }
    void OnAction(uint32_t, int32_t) override {}
    bool OnCursorMove(int32_t) override { return false; }
    void Update() override {
        PopupController::Update();
        if (IsOpen() && !IsInMotion()) PlaceText();
    }

private:
    void PlaceText() {
        const CastTextValues cast = ReadCastTextValues(window_.GetCast(kTextCast));
        if (busy_) {
            PutMessageInCastBox(text_, cast, group_, number_, 0, kTextDrawLayer);
        } else {
            const Offset2 offset = GetCastAnchorOffset(cast.imageWidth, cast.imageHeight, 4);
            PutMessageAtCast(text_, cast, 0, group_, number_, &offset);
        }
        text_->SetVisible(true);
    }
    MessageManager* text_;
    TideWalkLayerHandle window_;
    uint32_t group_ = 0, number_ = 0;
    bool busy_;
};

// Confirm popup (kinds 9, 10): a question on the two-button base with the confirm windows' layout
// ("window02__button", its logos fixed: button 0 "No", button 1 "Yes"); decide answers 1 on the
// second button and 0 on the first, back answers -1. Each opening starts on the first button.
constexpr InternetMenuPopupWithYesOrNo::Layout kConfirmLayout{
    "window02__button", "window02_button_shadow", "window02_button_logo_on", "window02_button_logo_off",
    "window02_button_panel", {"pos_window02__button1", "pos_window02__button2"}, true};

class ConfirmPopup final : public InternetMenuPopupWithYesOrNo {
public:
    ConfirmPopup(TideWalkScenePlayer* player, OutgameTask* owner, uint32_t key)
        : InternetMenuPopupWithYesOrNo(player, owner, kConfirmLayout, MessageOf(key).first, MessageOf(key).second) {
        static constexpr uint32_t kItems[] = {0, 1};
        SetItemIds(kItems, 2);
    }
};

// Waiting logo: the turning logo with the waiting sound; closes by itself after 3600 frames with
// result 2, closed earlier by its owner it answers 1.
class WaitingLogoPopup final : public PopupController {
public:
    WaitingLogoPopup(TideWalkScenePlayer* player) : PopupController(player, &kSingleTable, false) {
        SetResult(1);
        TakeResult();
        if (player != nullptr) {
            logo_ = player->GetLayer("loading_logo");
            if (TideWalk::Layer* l = logo_.Get()) {
                l->SetAnimationByName("out");
                l->SetFrame(1.0f);
            }
            player->UpdateAnimation();
        }
    }
    ~WaitingLogoPopup() override {
        StopSound();
        logo_.ReleaseRef();
    }
    void PlayOpenClose(bool open) override {
        Play(logo_, open ? "in" : "out", true);
        WaitForMotion(logo_.Get(), open ? kMotionOpen : kMotionClose);
    }
    void OnOpen() override {
        frames_ = 0;
        SetResult(1);
    }
    void OnOpened() override {
        Play(logo_, "loop", true);
        sound_ = PlaySe(kSeWaiting);
    }
    void OnClose() override {
        frames_ = 0;
        StopSound();
    }
    bool OnCursorMove(int32_t) override { return false; }
    void OnAction(uint32_t, int32_t) override {}
    void Update() override {
        PopupController::Update();
        if (!IsOpen()) return;
        if (++frames_ >= kWaitingLimit) {
            frames_ = 0;
            SetResult(2);
            Close();
        }
    }

private:
    void StopSound() {
        if (sound_ != -1) StopSe(sound_, 0);
        sound_ = -1;
    }
    TideWalkLayerHandle logo_;
    int32_t sound_ = -1;
    uint32_t frames_ = 0;
};

// ---- the member list (kind 11) ----

MemberListLink* g_memberListLink = nullptr;

constexpr MenuCursorLink kProfileLinks[] = {{"profile_button_1", -1, 1, -1, -1, 0, 0, 0, 0, 0x1f},
                                            {"profile_button_2", 0, 2, -1, -1, 0, 0, 0, 0, 0x1f},
                                            {"profile_button_3", 1, 3, -1, -1, 0, 0, 0, 0, 0x1f},
                                            {"profile_button_4", 2, -1, -1, -1, 0, 0, 0, 0, 0x1f}};
constexpr FooterArea kProfileRows2[] = {{kButtonA, 0.308f, 0.374f, 0.766f, 0.458f}, {kButtonA, 0.308f, 0.558f, 0.772f, 0.637f}};
constexpr FooterArea kProfileRows4[] = {{kButtonA, 0.309f, 0.287f, 0.768f, 0.368f}, {kButtonA, 0.309f, 0.415f, 0.768f, 0.494f},
                                        {kButtonA, 0.309f, 0.53f, 0.768f, 0.61f}, {kButtonA, 0.309f, 0.654f, 0.768f, 0.733f}};
constexpr int32_t kProfileRows = 4;

// The member list: one row per member place, in kick mode or profile mode.
class ProfilePopup final : public PopupController {
public:
    ProfilePopup(TideWalkScenePlayer* player, OutgameTask* owner, bool kick)
        : PopupController(player, &rowLinks_, true), owner_(owner), kick_(kick) {
        for (int32_t i = 0; i < kProfileRows; ++i) linkRows_[i] = kProfileLinks[i];
        if (player != nullptr) window_ = player->GetLayer(kPopupWindowLayer);
        lists_.AddList(player, "profile_button", kProfileRows);
        for (int32_t i = 0; i < kProfileRows; ++i) {
            rows_[i] = lists_.GetLayer("profile_button", i);
            rows_[i].SetVisible(false);
            names_[i] = new MessageManager(owner, 1, 64);
            names_[i]->SetFontByName(TextFontArchive(kTextKindPopup, 3), 0);
            names_[i]->SetDrawLayer(kTextDrawLayer);
            names_[i]->ClearShadow();
            names_[i]->SetSpeed(0);
            names_[i]->SetVisible(false);
            char panel[32];
            std::snprintf(panel, sizeof panel, "pos_profile_button_%02d", i + 1);
            if (player != nullptr) panels_[i] = player->GetLayer(panel);
            panels_[i].SetVisible(false);
        }
        static constexpr uint32_t kItems[] = {0, 1};
        SetItemIds(kItems, 2);
    }
    ~ProfilePopup() override {
        window_.ReleaseRef();
        for (auto& r : rows_) r.ReleaseRef();
        for (auto& p : panels_) p.ReleaseRef();
    }
    void RequestNames() { namesRefresh_ = true; }
    bool KeepsCursor() override { return false; }

    void OnOpen() override {
        const uint32_t limit = g_memberListLink != nullptr ? g_memberListLink->GetMemberLimit() : 0;
        rowCount_ = limit >= 1 && limit <= 4 ? static_cast<int32_t>(limit) : kProfileRows;
        // The owner cannot remove herself: in kick mode her own row is passed over by the cursor,
        // which opens on the first row of another place.
        ownRow_ = kick_ && g_memberListLink != nullptr ? g_memberListLink->GetOwnPlace() : -1;
        for (int32_t i = 0; i < kProfileRows; ++i) {
            linkRows_[i] = kProfileLinks[i];
            linkRows_[i].up = static_cast<int16_t>(NextRow(i, -1));
            linkRows_[i].down = static_cast<int16_t>(NextRow(i, 1));
        }
        highlighted_ = 0;
        if (IsOwnRow(0) && rowCount_ > 1) highlighted_ = 1;
        SetCursor(highlighted_);
        if (TideWalk::Layer* l = window_.Get()) {
            l->SetAnimationByName(kick_ ? "typ_kick" : "typ_profile");
            l->SetFrame(0.0f);
        }
        PlayRowMotions("in");
        relayout_ = true;
    }
    void OnOpened() override {
        Play(window_, "loop", false);
        PlayRowMotions("loop");
        namesEnabled_ = true;
        RefreshNames();
        relayout_ = false;
    }
    void OnClose() override {
        PlayRowMotions("out");
        namesEnabled_ = false;
        for (auto* n : names_) {
            n->Clear();
            n->SetVisible(false);
        }
        relayout_ = true;
    }
    void OnClosed() override {
        relayout_ = false;
        for (int32_t i = 0; i < kProfileRows; ++i) {
            rows_[i].SetVisible(false);
            panels_[i].SetVisible(false);
        }
    }
    bool OnCursorMove(int32_t row) override {
        if ((g_memberListLink != nullptr && g_memberListLink->IsSignInBusy()) || row < 0 || row >= rowCount_ ||
            IsOwnRow(row))
            return false;
        for (int32_t i = 0; i < rowCount_; ++i) {
            if (i == row) {
                Play(rows_[i], IsRow(i, "on") ? "loop_on" : "on", true);
            } else {
                const bool lit = IsRow(i, "on") || IsRow(i, "press") || IsRow(i, "loop_on") || IsRow(i, "in_on");
                Play(rows_[i], lit ? "off" : "loop_off", true);
            }
        }
        highlighted_ = row;
        PlaySe(kSeCursor);
        return true;
    }
    void OnAction(uint32_t action, int32_t cursor) override {
        if (g_memberListLink != nullptr && g_memberListLink->IsSignInBusy()) return;
        if (action == CommonMenuTWTask::kActionCancel) {
            PlaySe(kSeBack);
            Close();
            return;
        }
        if (action != CommonMenuTWTask::kActionDecide || cursor < 0 || cursor >= rowCount_) return;
        if (IsOwnRow(cursor)) {
            PlaySe(kSeRefused);
            return;
        }
        // An empty place has nobody to kick or show: the row does not take the decide.
        std::u16string name;
        if (g_memberListLink == nullptr || !g_memberListLink->GetMemberName(static_cast<uint32_t>(cursor), &name) ||
            name.empty())
            return;
        Play(rows_[cursor], "press", true);
        PlaySe(kSeDecide);
        if (kick_) {
            // The kicked member's row empties: the list closes rather than stay on a lit empty row.
            g_memberListLink->KickMember(static_cast<uint32_t>(cursor));
            Close();
            return;
        }
        g_memberListLink->ShowMemberProfile(static_cast<uint32_t>(cursor));
    }
    void Update() override {
        if (IsOpen() && !IsInMotion()) Pointer();
        PopupController::Update();
        if (namesRefresh_) {
            namesRefresh_ = false;
            RefreshNames();
        }
        // The rows follow their anchors (always: the anchors of a row count only move with its motions).
        if (relayout_ || IsOpen()) LayoutRows();
        if (namesEnabled_) PlaceNames();
    }

private:
    bool IsOwnRow(int32_t row) const { return row >= 0 && row == ownRow_; }
    // The row a step up (-1) or down (1) from row reaches: the own row of the kick list is passed
    // over; -1 past the ends.
    int32_t NextRow(int32_t row, int32_t step) const {
        for (int32_t r = row + step; r >= 0 && r < rowCount_; r += step)
            if (!IsOwnRow(r)) return r;
        return -1;
    }
    bool IsRow(int32_t i, const char* motion) {
        const uint32_t id = rows_[i].GetAnimationId(motion);
        return rows_[i] && id != 0xFFFFFFFFu && id == rows_[i].GetCurrentAnimationId();
    }
    void PlayRowMotions(const char* mode) {
        const bool restart = std::strcmp(mode, "loop") != 0;
        for (int32_t i = 0; i < kProfileRows; ++i) {
            const bool chosen = i + 1 == rowCount_;
            panels_[i].SetVisible(chosen);
            if (chosen) Play(panels_[i], mode, restart);
        }
        for (int32_t i = 0; i < kProfileRows; ++i) {
            rows_[i].SetVisible(i < rowCount_);
            if (i >= rowCount_) continue;
            const std::string motion = std::string(mode) + (i == highlighted_ ? "_on" : "_off");
            Play(rows_[i], motion.c_str(), restart);
        }
    }
    void LayoutRows() {
        TideWalkLayerHandle& panel = panels_[rowCount_ - 1];
        for (int32_t i = 0; i < rowCount_; ++i) {
            char anchor[32];
            std::snprintf(anchor, sizeof anchor, "pos_profile_button_%02d", i + 1);
            float pos[2] = {}, scale[2] = {};
            panel.GetCast(anchor).GetWorldPositionAndScale(pos, scale);
            rows_[i].GetCast("profile_button_shadow").SetPositionAndScale(pos, nullptr);
        }
    }
    void RefreshNames() {
        if (!namesEnabled_) return;
        for (int32_t i = 0; i < kProfileRows; ++i) {
            rowNames_[i].clear();
            if (i < rowCount_ && g_memberListLink != nullptr) g_memberListLink->GetMemberName(static_cast<uint32_t>(i), &rowNames_[i]);
            if (rowNames_[i].empty()) {
                names_[i]->Clear();
                names_[i]->SetVisible(false);
            }
        }
    }
    void PlaceNames() {
        for (int32_t i = 0; i < rowCount_; ++i) {
            if (rowNames_[i].empty()) continue;
            const CastTextValues cast = ReadCastTextValues(rows_[i].GetCast("profile_button_panel_sysfont"));
            PutStringInCastBox(names_[i], cast, rowNames_[i].c_str(), 0, kTextDrawLayer);
            names_[i]->SetVisible(true);
        }
    }
    void Pointer() {
        CommonInput& in = owner_->Input();
        const FooterArea* areas = rowCount_ == 2 ? kProfileRows2 : kProfileRows4;
        const size_t n = rowCount_ == 2 ? std::size(kProfileRows2) : std::size(kProfileRows4);
        const FooterArea* hit = FindFooterArea(in, areas, n);
        if (hit == nullptr) return;
        const int32_t row = static_cast<int32_t>(hit - areas);
        if (row >= rowCount_) return;
        if (in.IsMouseInUse() && row != GetCursor() && OnCursorMove(row)) {
            SetCursor(row);
            owner_->SetCursor(row);
        }
        if (row == GetCursor() && in.TakeMouseClick(true)) OnAction(CommonMenuTWTask::kActionDecide, row);
    }

    OutgameTask* owner_;
    bool kick_;
    // The rows' cursor links, remade at every opening (the kick list passes over the own row).
    MenuCursorLink linkRows_[kProfileRows] = {};
    MenuCursorLinkTable rowLinks_{linkRows_, kProfileRows};
    int32_t ownRow_ = -1;
    TideWalkLayerHandle window_;
    InternetTideWalkExt lists_{1};
    TideWalkLayerHandle rows_[kProfileRows];
    TideWalkLayerHandle panels_[kProfileRows];
    MessageManager* names_[kProfileRows] = {};
    std::u16string rowNames_[kProfileRows];
    int32_t rowCount_ = kProfileRows;
    int32_t highlighted_ = 0;
    bool relayout_ = false;
    bool namesRefresh_ = false;
    bool namesEnabled_ = false;
};

const char* ArchiveOfKind(uint32_t kind) {
    switch (kind) {
        case 1: return "internet/loading_popup.narc";
        case 2: return "internet/loading_logo.narc";
        case 3: return "internet/internet_window00_popup.narc";
        case 4:
        case 5: return "internet/internet_window01_popup.narc";
        case 7:
        case 8: return "menu/window01_popup.narc";
        case 9: return "internet/internet_window02_popup.narc";
        case 10: return "menu/window02_popup.narc";
        case 11: return "internet/profile_popup.narc";
        default: return nullptr;
    }
}

}  // namespace

// ---- the two-button base ----

const InternetMenuPopupWithYesOrNo::Layout InternetMenuPopupWithYesOrNo::kOwnLayout{
    "online_01_button", "online_01_button_button", "online_01_button_logo", nullptr, "online_01_button_panel",
    {"pos_online_01_button2", "pos_online_01_button1"}, false};

namespace {
constexpr MenuCursorLink kConfirmLinks[] = {{"dummy", -1, -1, 1, 1, 0, 0, 0, 0, 0x1f},
                                            {"dummy", -1, -1, 0, 0, 0, 0, 0, 0, 0x1f}};
constexpr MenuCursorLinkTable kConfirmTable = MakeLinkTable(kConfirmLinks);
// Half the size of a button's hit area around its place, in target pixels.
constexpr float kButtonHalfWidth = 150.0f, kButtonHalfHeight = 54.0f;
}  // namespace

InternetMenuPopupWithYesOrNo::InternetMenuPopupWithYesOrNo(TideWalkScenePlayer* player, OutgameTask* owner,
                                                           const Layout& layout, uint32_t group, uint32_t number)
    : PopupController(player, &kConfirmTable, true), owner_(owner), layout_(layout), group_(group), number_(number) {
    text_ = MakePopupText(owner, player, &window_);
    lists_.AddList(player, layout_.buttonLayer, 2);
    for (int i = 0; i < 2; ++i) buttons_[i] = lists_.GetLayer(layout_.buttonLayer, i);
    UpdateButtonLogos(0);
}

InternetMenuPopupWithYesOrNo::~InternetMenuPopupWithYesOrNo() {
    window_.ReleaseRef();
    for (auto& b : buttons_) b.ReleaseRef();
}

void InternetMenuPopupWithYesOrNo::UpdateButtonLogos(int32_t cursor) {
    for (int i = 0; i < 2; ++i) {
        const int32_t cell = layout_.fixedLogos ? (i == 0 ? 1 : 0) : (i == 0 ? (cursor == 0 ? 2 : 3) : (cursor == 1 ? 0 : 1));
        for (const char* logo : {layout_.logoCast, layout_.secondLogoCast})
            if (logo != nullptr)
                if (TideWalkCastHandle c = buttons_[i].GetCast(logo)) c.SetImageCell(cell);
    }
}

void InternetMenuPopupWithYesOrNo::OnOpen() {
    SetCursor(0);
    hovered_ = 0;
    answered_ = false;
    for (int i = 0; i < 2; ++i) Play(buttons_[i], i == 0 ? "in_on" : "in_off", true);
    UpdateButtonLogos(0);
    placing_ = true;
    Place();
    text_->SetVisible(false);
}

void InternetMenuPopupWithYesOrNo::OnOpened() {
    Play(window_, "loop", true);
    for (auto& b : buttons_)
        if (TideWalk::Layer* l = b.Get()) l->SetFrame(l->GetEndFrame());
    Place();
    UpdateButtonLogos(hovered_);
    placing_ = false;
    PlaceText();
    answered_ = false;
}

void InternetMenuPopupWithYesOrNo::OnClose() {
    for (int i = 0; i < 2; ++i) Play(buttons_[i], i == hovered_ ? "out_on" : "out_off", true);
    UpdateButtonLogos(hovered_);
    text_->SetVisible(false);
    text_->Clear();
    placing_ = true;
}

void InternetMenuPopupWithYesOrNo::OnClosed() {
    placing_ = false;
    text_->Clear();
}

bool InternetMenuPopupWithYesOrNo::OnCursorMove(int32_t cursor) {
    if (answered_ || cursor < 0 || cursor > 1) return false;
    for (int i = 0; i < 2; ++i) Play(buttons_[i], i == cursor ? "on" : "off", true);
    UpdateButtonLogos(cursor);
    PlaySe(kSeCursor);
    hovered_ = cursor;
    return true;
}

void InternetMenuPopupWithYesOrNo::OnAction(uint32_t action, int32_t cursor) {
    if (answered_) return;
    if (action == CommonMenuTWTask::kActionCancel) {
        answered_ = true;
        PlaySe(kSeBack);
        Answer(-1);
    } else if (action == CommonMenuTWTask::kActionDecide && (cursor == 0 || cursor == 1)) {
        answered_ = true;
        PlaySe(kSeDecide);
        Play(buttons_[cursor], "press", true);
        WaitForMotion(buttons_[cursor].Get(), kWaitPress);
        UpdateButtonLogos(cursor);
        Answer(cursor);
    }
}

void InternetMenuPopupWithYesOrNo::Answer(int32_t cursor) {
    SetResult(cursor < 0 ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(cursor));
    if (cursor < 0) Close();
}

void InternetMenuPopupWithYesOrNo::OnMotionEnd(uint32_t kind) {
    if (kind == kWaitPress) Close();
}

void InternetMenuPopupWithYesOrNo::Update() {
    if (IsOpen() && !IsInMotion() && !answered_) Pointer();
    PopupController::Update();
    if (placing_) Place();
    if (IsOpen() && !IsInMotion()) PlaceText();
}

void InternetMenuPopupWithYesOrNo::Pointer() {
    CommonInput& in = owner_->Input();
    // Each button answers where it stands: the art of some popups puts button 0 on the right.
    FooterArea areas[2];
    for (int i = 0; i < 2; ++i) {
        float pos[2] = {}, scale[2] = {};
        buttons_[i].GetCast(layout_.buttonCast).GetWorldPositionAndScale(pos, scale);
        areas[i] = {kButtonA, (pos[0] - kButtonHalfWidth) / 1920.0f, (pos[1] - kButtonHalfHeight) / 1080.0f,
                    (pos[0] + kButtonHalfWidth) / 1920.0f, (pos[1] + kButtonHalfHeight) / 1080.0f};
    }
    const FooterArea* hit = FindFooterArea(in, areas, 2);
    if (hit == nullptr) return;
    const int32_t button = hit == &areas[0] ? 0 : 1;
    if (in.IsMouseInUse() && button != hovered_ && OnCursorMove(button)) {
        SetCursor(button);
        owner_->SetCursor(button);
    }
    if (in.TakeMouseClick(true)) OnAction(CommonMenuTWTask::kActionDecide, button);
}

// Each button's cast onto its anchor, at the world scale of "null_popup_position" (when the window
// has it).
void InternetMenuPopupWithYesOrNo::Place() {
    float scale[2] = {1, 1};
    const TideWalkCastHandle frame = window_.GetCast("null_popup_position");
    if (frame) frame.GetWorldScale(scale);
    for (int i = 0; i < 2; ++i) {
        float pos[2] = {};
        window_.GetCast(layout_.anchors[i]).GetWorldPositionAndScale(pos, nullptr);
        buttons_[i].GetCast(layout_.buttonCast).SetPositionAndScale(pos, frame ? scale : nullptr);
    }
}

void InternetMenuPopupWithYesOrNo::PlaceText() {
    const CastTextValues cast = ReadCastTextValues(window_.GetCast(kTextCast));
    const Offset2 offset = GetCastAnchorOffset(cast.imageWidth, cast.imageHeight, 4);
    PutMessageAtCast(text_, cast, 0, group_, number_, &offset);
    text_->SetVisible(true);
}

InternetPopupKind GetInternetPopupKind(uint32_t id) {
    return id < std::size(kPopupIds) ? kPopupIds[id] : InternetPopupKind{0, 0};
}

bool GetInternetPopupMessage(uint32_t key, uint32_t* group, uint32_t* number) {
    if (key <= 11) {
        *group = 1;
        *number = key;
        return true;
    }
    for (const auto& m : kKeyMessages) {
        if (m.key != key) continue;
        *group = m.group;
        *number = m.number;
        return true;
    }
    return false;
}

void SetMemberListLink(MemberListLink* link) { g_memberListLink = link; }

void RefreshMemberListNames(PopupController* popup) {
    if (auto* list = dynamic_cast<ProfilePopup*>(popup)) list->RequestNames();
}

std::unique_ptr<PopupController> CreateInternetPopup(uint32_t id, CommonPopupOwnerMenuTask* owner) {
    const InternetPopupKind k = GetInternetPopupKind(id);
    const char* archive = ArchiveOfKind(k.kind);
    if (archive == nullptr) {
        log::Warn("menu: online popup %u (kind %u) is not built", id, k.kind);
        return nullptr;
    }
    ResTideWalkProject* project = LoadMenuProjectFile(owner, archive);
    if (project == nullptr) return nullptr;
    auto* player = new TideWalkScenePlayer(owner, project, nullptr);
    SetPopupDrawOrder(player);
    switch (k.kind) {
        case 1: return std::make_unique<TextViewPopup>(player, owner, k.key, true);
        case 2: return std::make_unique<WaitingLogoPopup>(player);
        case 3: return std::make_unique<TextViewPopup>(player, owner, k.key, false);
        case 9:
        case 10: return std::make_unique<ConfirmPopup>(player, owner, k.key);
        case 11: return std::make_unique<ProfilePopup>(player, owner, k.key == 1);
        default: return std::make_unique<CheckPopup>(player, owner, k.key);
    }
}

}  // namespace gumo::menu
