// Viewing menu (ViewingMenu): menu screen 8, made by the sequencer's screen factory table
// (RegisterMydataScreens) from the my-data top menu, and by the return memory (kind 6 or 7) when a
// watched replay or the staff roll gives the menus back.
//
// Rules of this screen:
// - Four pages behind tabs at the top: own replays (0), everyone's replays (1), the staff roll (2),
//   the music player (3). One replay page object serves pages 0 and 1, one music page object pages
//   2 and 3 (viewing_pages.h). The page shown lives in a program-wide value, so the menu reopens on
//   the page it was left on (the top menu resets it to 0).
// - Focus: the page tabs hold it first. Left and right (or the tab arrows) change the page with
//   wrap-around; decide or down gives it to the page's rows (EnterRows); a page with nothing to
//   choose gives it straight back. Cancel or up on the rows gives it back to the tabs; cancel on
//   the tabs leaves the menu (the page plays the closing motions, then BackMenu).
// - Input goes to one handler: the current page, or the popup while one is open. A page asks for a
//   popup (RequestPopup); it opens once no popup is open. While a page writes its marks (input
//   lock) cancel on the tabs and page changes are ignored.
// - Popups of the replay pages: 0 the replay menu (delete, watch, close; delete cannot be reached
//   for a favourite), 1 confirm deleting the replay, 2 wait, 3 confirm deleting every replay of the
//   page that is not a favourite, 4 favourites full, 5 the first favourite's notice; and the
//   notices this game adds: 7 a delete the save file did not take, 8 a replay that cannot be
//   played, 9 marks that were not written. A popup's text shows once its window has slid in.
// - The staff roll (from page 2) replaces the menu: the scenes, background and frame are hidden
//   and the staff roll runs under this task; when it has ended the menu sequence starts again
//   (scene 5) from the return memory, which reopens this menu on page 2.
// - Pointer: the tab arrows change the page, the tab strip gives the focus back to the tabs, the
//   footer's icons press decide and back. While a popup is open the popup's areas alone act.
//
// States: (the base's 2 fade in, 4 start, 7 input loop, 0 leave)
// Motion waits (ids, viewing_menu.h): 0 opening, 1 closing, 2 a row's press, 4 / 5 a popup's window
//   in / out, 6 a popup button's press, 11 a page change.
// Motions ("mydata/kansyou/kansyou.narc"; main scene "kansyou", draw layer 80; popup scenes
//   "replay_menu01_popup" .. "replay_menu04_popup", draw layer 20):
//   "setting_panel": "in" (waited, 0), "out" (waited, 1), "loop_off0".."loop_off3",
//     "next_on0".."next_on3" (waited, 11), "on0".."on3", "off0".."off3"
//   "setting_arrow_right" / "setting_arrow_left": "in", "out", "loop", "press_r" / "press_l"
//   "index_kansyou", "info_panel", "total_panel": "in", "out"
//   "gumo" (mascot): "in", "loop", "out"; "onpu_effect" (notes): "in", "loop", "in_short", "out"
//   popups: "window_popup_bg" "in" (waited, 4), "out" (waited, 5); buttons "window03_button",
//     "window03_button2": "in_on", "in_off", "on", "off", "loop_on", "loop_off", "press" (waited,
//     6), "out_on", "out_off"
// Leaves to: back (kScreenBack); scene 5 after the staff roll; the replay pages leave for the
//   match scene of a replay (replay_page.cpp).
#include "menus/mydata/viewing_menu.h"

#include <cstring>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_scene.h"
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/scene_helpers.h"
#include "menus/mydata/viewing_pages.h"
#include "menus/mydata/viewing_state.h"
#include "menus/staffroll/staff_roll.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::mydata {
namespace {

constexpr const char* kArchive = "mydata/kansyou/kansyou.narc";
constexpr const char* kMainScene = "kansyou";
constexpr const char* kPopupScenes[4] = {"replay_menu01_popup", "replay_menu02_popup", "replay_menu03_popup",
                                         "replay_menu04_popup"};
constexpr const char* kHiddenAtStart[] = {"setting_panel", "arrow_up", "arrow_down", "replay", "thumbnail",
                                          "playerinfo", "onpu_effect"};
constexpr const char* kSettingPanel = "setting_panel";
constexpr const char* kArrowRight = "setting_arrow_right";
constexpr const char* kArrowLeft = "setting_arrow_left";
constexpr const char* kNoteLayer = "onpu_effect";
constexpr const char* kMascotLayer = "gumo";
constexpr uint32_t kHintReturnDecision = 1;
constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;

// Pointer areas of the main scene, in fractions of the screen.
struct Area {
    uint32_t id;
    float left, top, right, bottom;
};
enum AreaId : uint32_t { kAreaArrowLeft = 0, kAreaArrowRight = 1, kAreaTabs = 2, kAreaDecide = 97, kAreaBack = 98 };
constexpr Area kAreas[] = {
    {kAreaArrowLeft, 0.04f, 0.253f, 0.07f, 0.307f},   {kAreaArrowRight, 0.464f, 0.25f, 0.494f, 0.303f},
    {kAreaTabs, 0.077f, 0.25f, 0.464f, 0.303f},       {kAreaDecide, kFooterDecide.left, kFooterDecide.top, kFooterDecide.right, kFooterDecide.bottom},
    {kAreaBack, kFooterBack.left, kFooterBack.top, kFooterBack.right, kFooterBack.bottom},
};

std::string Numbered(const char* base, uint32_t n) { return std::string(base) + std::to_string(n); }

}  // namespace

ViewingMenu::ViewingMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
    : CommonPopupOwnerMenuTask(sequencer) {
    messagesA_ = messagesA;
    messagesB_ = messagesB;
    TextManagerBase::LoadSharedResources();
    CreateScenes();
    texts_ = std::make_unique<TextManagerKansyou>(this, GetScenePlayer(), popups_);
    SetHintLayout(kHintReturnDecision);
    whiteBox = true;

    musicPage_ = std::make_unique<MusicPage>(this);
    replayPage_ = std::make_unique<ReplayPage>(this);
    popup_ = std::make_unique<ViewingPopup>(this);
    musicPage_->SetPanelsVisible(false);
    replayPage_->SetListChromeVisible(false);

    const uint32_t page = CurrentPage();
    handler_ = PageHandler(page);
    handler_->Open(page);
    musicPage_->ResumeAfterStaffRoll();
    replayPage_->RestoreListPosition();

    if (TideWalkLayerHandle panel = Layer(kSettingPanel)) {
        panel.SetVisible(true);
        Play(kSettingPanel, Numbered("loop_off", page).c_str());
    }
    if (GetScenePlayer() != nullptr) GetScenePlayer()->UpdateAnimation();
    PlayInOut(true, 0);
    LoadSeBanksForSet(kSeSet);
    PlayBgm(0, kBgmCue);
}

ViewingMenu::~ViewingMenu() {
    popup_.reset();
    replayPage_.reset();
    musicPage_.reset();
    ReleaseMydataState(false);
    texts_.reset();
    for (TideWalkScenePlayer*& p : popups_) {
        delete p;
        p = nullptr;
    }
    TextManagerBase::ReleaseSharedResources();
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

void ViewingMenu::CreateScenes() {
    scene_helpers::CreateMainScene(this, kArchive, kMainScene, kDrawLayer, kHiddenAtStart);
    ResTideWalkProject* project = GetProject();
    if (project == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        auto* p = new TideWalkScenePlayer(this, project, kPopupScenes[i]);
        if (!p->HasScene()) {
            delete p;
            continue;
        }
        p->SetLayer(kPopupDrawLayer);
        for (const char* name : {"window_popup_bg", "window03_button", "window03_button2"})
            if (TideWalkLayerHandle l = p->GetLayer(name)) l.SetVisible(false);
        popups_[static_cast<size_t>(i)] = p;
    }
}

uint32_t ViewingMenu::CurrentPage() const { return GetViewingPage(); }

TideWalkScenePlayer* ViewingMenu::PopupScene(int number) const {
    return number >= 1 && number <= 4 ? popups_[static_cast<size_t>(number - 1)] : nullptr;
}

MydataTab* ViewingMenu::PageHandler(uint32_t page) const {
    return page <= kPageOthersReplays ? static_cast<MydataTab*>(replayPage_.get()) : musicPage_.get();
}

TideWalkLayerHandle ViewingMenu::Layer(const char* name) const { return scene_helpers::SceneLayer(GetScenePlayer(), name); }

void ViewingMenu::Play(const char* layer, const char* motion, bool restart) {
    scene_helpers::PlaySceneMotion(GetScenePlayer(), layer, motion, restart);
}

void ViewingMenu::SetFooter(uint32_t layout) {
    SetHintLayout(layout);
    whiteBox = true;
    if (MainMenuSeq::GetMenuFrame() != nullptr) ChangeHintLayout(layout);
}

void ViewingMenu::Update() {
    if (staffRoll_) {
        if (staffRollHandle_) return;
        staffRoll_ = false;
        leaving_ = true;
    }
    if (leaving_) {
        // The staff roll has ended: the menu sequence starts again and reopens this menu.
        leaving_ = false;
        SceneSwitcher::Request(kSceneMainMenu);
        return;
    }
    UpdatePointer();
    CommonPopupOwnerMenuTask::Update();
    if (staffRoll_ || GetState() == kStateLeave) return;
    if (handler_ != nullptr) handler_->Update();
    if (staffRoll_) return;
    replayPage_->StepData();
    UpdateNoteEffect();
    UpdatePageArrows();
    UpdateSettingPanel();
    UpdateMascot();
    if (!popupOpen && pendingPopup_ != kPopupNone) {
        texts_->HidePopupTexts();
        OpenPopup(pendingPopup_);
        pendingPopup_ = kPopupNone;
    }
    if (!inputLock) {
        const bool live = GetState() == kStateInputLoop && !IsWaitPending() && IsInputAccepted();
        if (live && tabBarFocus && !popupOpen) {
            if (Input().IsTriggered(0, kButtonRight)) {
                ChangePage(true);
            } else if (Input().IsTriggered(0, kButtonLeft)) {
                ChangePage(false);
            } else if (Input().IsTriggered(0, kButtonDown)) {
                DoAction(kActionDecide, false);
            }
        }
        if (tabBarRequest_) {
            DoAction(kActionCancel, false);
            tabBarRequest_ = false;
        }
    }
    texts_->Update();
}

void ViewingMenu::UpdatePointer() {
    if (GetState() != kStateInputLoop || staffRoll_) return;
    // The click is taken wherever it lands (the popup and the page still see it): one on no area
    // does nothing, where the input layer's decide press of it would act on the focused handler.
    const bool click = Input().TakeMouseClick(true);
    if (popupOpen) return;  // the popup tests its own areas
    const bool live = !IsWaitPending() && IsInputAccepted();
    const Area* hit = scene_helpers::AreaUnderPointer(Input(), kAreas);
    if (hit == nullptr || !live) return;
    if (Input().IsMouseInUse() && hit->id <= kAreaTabs && !tabBarFocus && !inputLock) {
        DoAction(kActionCancel, false);
        PlaySe(kSeCursor);
    }
    if (!click) return;
    switch (hit->id) {
        case kAreaArrowLeft:
        case kAreaArrowRight:
            if (tabBarFocus && !inputLock) ChangePage(hit->id == kAreaArrowRight);
            break;
        case kAreaDecide:
            Input().KeepPointerDevice(kButtonA);
            break;
        case kAreaBack:
            DoAction(kActionCancel, true);
            break;
        default:
            break;
    }
}

bool ViewingMenu::OnCursorMove(int32_t cursor) {
    if (IsLeavingForStaffRoll() || handler_ == nullptr) return false;
    if (popupOpen) {
        const bool taken = handler_->OnCursorMoved(cursor);
        if (taken) PlaySe(kSeCursor);
        return taken;
    }
    if (tabBarFocus) return false;
    const bool taken = handler_->OnCursorMoved(cursor);
    if (taken && !tabBarRequest_) PlaySe(kSeCursor);
    return taken;
}

void ViewingMenu::OnAction(uint32_t action, int32_t) {
    if (action == kActionDecide || action == kActionCancel) {
        DoAction(action, action == kActionDecide ? Input().IsTriggered(0, kButtonDecide) : Input().IsTriggered(0, kButtonB));
    } else if (action == kActionY && !tabBarFocus && handler_ != nullptr && !IsLeavingForStaffRoll()) {
        handler_->OnAction(3);
    }
}

void ViewingMenu::DoAction(uint32_t action, bool fromButton) {
    if (IsLeavingForStaffRoll() || handler_ == nullptr) return;
    if (action == kActionDecide) {
        if (popupOpen || !tabBarFocus) {
            handler_->OnAction(0);
            return;
        }
        tabBarFocus = false;
        handler_->EnterRows();
        // The decide button or down makes its sound; the pointer's callers make their own.
        if (!tabBarFocus) {
            if (fromButton) {
                PlaySe(kSeDecide);
            } else if (Input().IsTriggered(0, kButtonDown)) {
                PlaySe(kSeCursor);
            }
        }
    } else if (action == kActionCancel) {
        if (popupOpen) {
            handler_->OnAction(1);
        } else if (tabBarFocus) {
            if (inputLock) return;
            handler_->OnAction(1);
            active = false;
        } else {
            tabBarFocus = true;
            handler_->LeaveRows();
            if (fromButton) {
                PlaySe(kSeBack);
            } else if (Input().IsTriggered(0, kButtonUp)) {
                PlaySe(kSeCursor);
            }
        }
    }
}

bool ViewingMenu::OnWaitMotionEnd(const char* layer, uint32_t id) {
    const bool keep = handler_ != nullptr && handler_->OnMotionEnd(layer, id);
    if (id == kWaitOpening) {
        ready = true;
        Play(kArrowRight, "loop");
        Play(kArrowLeft, "loop");
    }
    return keep;
}

void ViewingMenu::OpenPopup(uint32_t kind) {
    if (handler_ != nullptr) handler_->SaveCursor();
    pageAtPopup_ = CurrentPage();
    handler_ = popup_.get();
    popupOpen = true;
    popup_->Open(kind);
}

void ViewingMenu::ClosePopup() {
    handler_ = PageHandler(pageAtPopup_);
    popupOpen = false;
    handler_->RestoreCursor();
}

void ViewingMenu::ChangePage(bool right) {
    InitCursor(0);
    const uint32_t page = (CurrentPage() + (right ? 1 : kPageCount - 1)) % kPageCount;
    Play(right ? kArrowRight : kArrowLeft, right ? "press_r" : "press_l");
    if (handler_ != nullptr) handler_->Hide();
    SetViewingPage(page);
    handler_ = PageHandler(page);
    handler_->Open(page);
    WaitMotionByName(GetScenePlayer(), kSettingPanel, kWaitPageChange);
    PlaySe(kSeCursor);
}

void ViewingMenu::PlayInOut(bool in, uint32_t argument) {
    if (handler_ != nullptr) handler_->PlayInOut(in, argument);
    if (TideWalkLayerHandle l = Layer(kSettingPanel)) {
        if (in) l.SetVisible(true);
        Play(kSettingPanel, in ? kMotionIn : kMotionOut);
    }
    const uint32_t page = CurrentPage();
    if (!(in && page <= kPageOthersReplays)) {
        if (TideWalkLayerHandle g = Layer(kMascotLayer); g && in) g.SetVisible(true);
        Play(kMascotLayer, in ? kMotionIn : kMotionOut);
    }
}

void ViewingMenu::SetMascotVisible(bool visible) {
    if (TideWalkLayerHandle g = Layer(kMascotLayer)) g.SetVisible(visible);
}

void ViewingMenu::ShowNoteEffect(uint32_t mode) {
    TideWalkLayerHandle l = Layer(kNoteLayer);
    if (!l) return;
    const char* current = FindLayer(GetScenePlayer(), kNoteLayer)->GetCurrentAnimationName();
    const bool is = [&](const char* m) { return current != nullptr && std::strcmp(current, m) == 0; }("in");
    if (mode == 1) {
        if (!is) Play(kNoteLayer, "in");
    } else if (!(l.IsVisible() && current != nullptr &&
                 (std::strcmp(current, "loop") == 0 || std::strcmp(current, "in") == 0))) {
        Play(kNoteLayer, "in_short");
    }
    noteMode_ = mode;
    l.SetVisible(true);
}

void ViewingMenu::HideNoteEffect() { Play(kNoteLayer, kMotionOut); }

void ViewingMenu::UpdateNoteEffect() {
    TideWalkLayerHandle l = Layer(kNoteLayer);
    if (!l || !l.IsAnimationEnded()) return;
    const char* current = FindLayer(GetScenePlayer(), kNoteLayer)->GetCurrentAnimationName();
    if (current != nullptr && std::strcmp(current, "in") == 0) {
        Play(kNoteLayer, "loop");
    } else if (current == nullptr || std::strcmp(current, "loop") != 0) {
        l.SetVisible(false);
    }
}

void ViewingMenu::UpdatePageArrows() {
    // A step the rows hold on (the music player's) keeps its arrow pressed: from frame 5 on the
    // press waits there while its direction is held. Both held, the page tabs focused or a held
    // step stopped at an end count as not held.
    CommonInput& in = Input();
    const bool rightHeld = in.IsHeld(0, kButtonRight), leftHeld = in.IsHeld(0, kButtonLeft);
    const bool counts = !tabBarFocus && !(rightHeld && leftHeld) && !stepEndReached_;
    const char* const layers[2] = {kArrowRight, kArrowLeft};
    const char* const presses[2] = {"press_r", "press_l"};
    const bool held[2] = {counts && rightHeld, counts && leftHeld};
    for (int i = 0; i < 2; ++i) {
        TideWalkLayerHandle l = Layer(layers[i]);
        if (!l || !scene_helpers::IsOneOf(l, {presses[i]})) continue;
        TideWalk::Layer* arrow = l.Get();
        if (held[i] && arrow->GetFrame() >= 5) {
            arrow->SetFrame(5);
        } else if (l.IsAnimationEnded()) {
            // Back to the loop in step with the other arrow.
            Play(layers[i], "loop");
            if (TideWalkLayerHandle other = Layer(layers[1 - i])) arrow->SetFrame(other.Get()->GetFrame());
        }
    }
    // A looping arrow shows its face whole and its shadow at half.
    const char* const faces[2] = {"tab_arrow_right0", "tab_arrow_left_shadow1"};
    const char* const shadows[2] = {"tab_arrow_right_shadow0", "tab_arrow_left_shadow0"};
    for (int i = 0; i < 2; ++i) {
        TideWalkLayerHandle l = Layer(layers[i]);
        if (!l || !scene_helpers::IsOneOf(l, {"loop"})) continue;
        if (TideWalkCastHandle c = l.GetCast(faces[i])) c.SetAlphaRecursive(255);
        if (TideWalkCastHandle c = l.GetCast(shadows[i])) c.SetAlphaRecursive(128);
    }
}

void ViewingMenu::UpdateSettingPanel() {
    TideWalkLayerHandle l = Layer(kSettingPanel);
    if (!l || !l.IsAnimationEnded()) return;
    const char* current = FindLayer(GetScenePlayer(), kSettingPanel)->GetCurrentAnimationName();
    if (current != nullptr && std::strncmp(current, "press", 5) == 0 && current[5] >= '0' && current[5] <= '3')
        Play(kSettingPanel, Numbered("off", static_cast<uint32_t>(current[5] - '0')).c_str());
}

void ViewingMenu::UpdateMascot() {
    if (!active) return;
    TideWalkLayerHandle g = Layer(kMascotLayer);
    if (!g) return;
    const char* current = FindLayer(GetScenePlayer(), kMascotLayer)->GetCurrentAnimationName();
    const bool looping = current != nullptr && std::strcmp(current, "loop") == 0;
    if (current != nullptr && std::strcmp(current, "in") == 0 && g.IsAnimationEnded()) Play(kMascotLayer, "loop");
    const uint32_t page = CurrentPage();
    if (page <= kPageOthersReplays) {
        const int32_t n = page == kPageOwnReplays ? replayPage_->GetOwnReplayCount() : replayPage_->GetOthersReplayCount();
        if (!looping && n == 0 && (g.IsAnimationEnded() || !g.IsVisible()) &&
            !(current != nullptr && std::strcmp(current, "in") == 0 && !g.IsAnimationEnded())) {
            Play(kMascotLayer, "in");
            g.SetVisible(true);
        } else if (looping && n > 0) {
            Play(kMascotLayer, "out");
        }
    } else {
        g.SetVisible(true);
        if (g.IsAnimationEnded() && !looping) Play(kMascotLayer, "in");
    }
}

void ViewingMenu::StartStaffRoll() {
    StopAllBgm(false);
    if (GetScenePlayer() != nullptr) GetScenePlayer()->SetVisible(false);
    for (TideWalkScenePlayer* p : popups_)
        if (p != nullptr) p->SetVisible(false);
    texts_->HidePopupTexts();
    MainMenuSeq::SetMenuSceneVisible(false);
    auto* roll = new staffroll::AdventureStaffRoll(this);
    staffroll::StartStaffRoll(roll);
    staffRollHandle_.Assign(roll);
    staffRoll_ = true;
}

// ---- the popup ----

namespace {
constexpr const char* kPopupBackground = "window_popup_bg";
constexpr const char* kButtonCast = "window03_button_shadow";
// Popup scene number of each kind (kinds 7-9 use the notice popup).
int PopupNumber(uint32_t kind) {
    switch (kind) {
        case kPopupReplayMenu: return 1;
        case kPopupConfirmDelete:
        case kPopupConfirmDeleteAll: return 2;
        case kPopupWait: return 3;
        default: return 4;
    }
}
bool IsNotice(uint32_t kind) { return kind >= kPopupFavouritesFull && kind != kPopupNone; }
// Popup cursor links: left (32) and right (16) between the buttons of a kind.
constexpr MenuCursorLink kPopupLinks[6] = {
    {"button0", -1, -1, 1, 2, 0, 0, 0, 0, 0}, {"button1", -1, -1, 2, 0, 0, 0, 0, 0, 0},
    {"button2", -1, -1, 0, 1, 0, 0, 0, 0, 0}, {"button3", -1, -1, 4, 4, 0, 0, 0, 0, 0},
    {"button4", -1, -1, 3, 3, 0, 0, 0, 0, 0}, {"button5", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kPopupLinkTable = MakeLinkTable(kPopupLinks);
// For a favourite: the delete button (0) cannot be reached.
constexpr MenuCursorLink kFavouriteLinks[6] = {
    {"button0", -1, -1, 1, 2, 0, 0, 0, 0, 0}, {"button1", -1, -1, 2, 2, 0, 0, 0, 0, 0},
    {"button2", -1, -1, 1, 1, 0, 0, 0, 0, 0}, {"button3", -1, -1, 4, 4, 0, 0, 0, 0, 0},
    {"button4", -1, -1, 3, 3, 0, 0, 0, 0, 0}, {"button5", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kFavouriteLinkTable = MakeLinkTable(kFavouriteLinks);
struct PopupArea {
    int32_t button;
    float left, top, right, bottom;
};
constexpr PopupArea kMenuAreas[] = {{1, 0.213f, 0.317f, 0.394f, 0.564f},
                                    {0, 0.41f, 0.317f, 0.589f, 0.564f},
                                    {2, 0.603f, 0.317f, 0.785f, 0.564f}};
constexpr PopupArea kConfirmAreas[] = {{3, 0.221f, 0.608f, 0.481f, 0.743f}, {4, 0.517f, 0.608f, 0.777f, 0.743f}};
constexpr PopupArea kNoticeAreas[] = {{5, 0.368f, 0.608f, 0.62f, 0.743f}};

using scene_helpers::IsOneOf;
using scene_helpers::PlayOn;
}  // namespace

ViewingPopup::ViewingPopup(ViewingMenu* menu) : MydataTab(menu), menu_(menu) {
    // Button 1 is popup 1's own button, 0 and 2 copies of it; 4 popup 2's own, 3 a copy; 5 popup 4's.
    if (TideWalkScenePlayer* p1 = menu->PopupScene(1)) {
        TideWalkLayerHandle b = p1->GetLayer("window03_button");
        buttons_[1] = b;
        if (b) {
            buttons_[0] = p1->InsertLayerCopy(b);
            buttons_[2] = p1->InsertLayerCopy(b);
        }
    }
    if (TideWalkScenePlayer* p2 = menu->PopupScene(2)) {
        TideWalkLayerHandle b = p2->GetLayer("window03_button2");
        buttons_[4] = b;
        if (b) buttons_[3] = p2->InsertLayerCopy(b);
    }
    if (TideWalkScenePlayer* p4 = menu->PopupScene(4)) buttons_[5] = p4->GetLayer("window03_button2");
    constexpr int32_t kCells[6] = {1, 0, 2, 1, 0, 0};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!buttons_[i]) continue;
        for (const char* cast : {"window03_button_logo_off", "window03_button_logo_on"})
            buttons_[i].GetCast(cast).SetImageCell(kCells[i]);
        buttons_[i].SetVisible(false);
    }
}

ViewingPopup::~ViewingPopup() = default;

TideWalkLayerHandle ViewingPopup::Background(uint32_t kind) const {
    TideWalkScenePlayer* p = menu_->PopupScene(PopupNumber(kind));
    return p != nullptr ? p->GetLayer(kPopupBackground) : TideWalkLayerHandle();
}

void ViewingPopup::Open(uint32_t kind) {
    kind_ = kind;
    closeRequest_ = false;
    closing_ = false;
    menu_->SetCursorTable(&kPopupLinkTable);
    for (auto& b : buttons_)
        if (b) b.SetVisible(false);
    TideWalkLayerHandle bg = Background(kind);
    if (!bg) {
        menu_->Texts()->HidePopupTexts();
        LayoutButtons();
        return;
    }
    bg.SetVisible(true);
    PlayOn(bg, kMotionIn);
    auto show = [this](int32_t b, const char* motion) {
        if (!buttons_[static_cast<size_t>(b)]) return;
        buttons_[static_cast<size_t>(b)].SetVisible(true);
        PlayOn(buttons_[static_cast<size_t>(b)], motion);
    };
    switch (kind) {
        case kPopupReplayMenu:
            // A favourite's delete button stays in sight but neither keys nor pointer reach it.
            menu_->InitCursor(1);
            show(0, kMotionInOff);
            show(1, kMotionInOn);
            show(2, kMotionInOff);
            if (menu_->GetReplayPage()->IsSelectedFavourite()) menu_->SetCursorTable(&kFavouriteLinkTable);
            break;
        case kPopupConfirmDelete:
        case kPopupConfirmDeleteAll:
            menu_->InitCursor(3);
            show(3, kMotionInOn);
            show(4, kMotionInOff);
            break;
        case kPopupWait:
            menu_->InitCursor(-1);
            break;
        default:
            menu_->InitCursor(5);
            show(5, kMotionInOn);
            break;
    }
    if (kind != kPopupWait) menu_->WaitMotionByName(menu_->PopupScene(PopupNumber(kind)), kPopupBackground, kWaitPopupIn);
    ShowText();
    static constexpr uint32_t kBoxOfKind[] = {TextManagerKansyou::kBoxA, TextManagerKansyou::kBoxB,
                                              TextManagerKansyou::kBoxD, TextManagerKansyou::kBoxC,
                                              TextManagerKansyou::kBoxE, TextManagerKansyou::kBoxF};
    const uint32_t box = kind < 6 ? kBoxOfKind[kind] : TextManagerKansyou::kBoxF;
    if (TideWalkScenePlayer* p = menu_->PopupScene(PopupNumber(kind))) p->UpdateAnimation();
    menu_->Texts()->HidePopupTexts();
    menu_->Texts()->FollowLayer(bg, true, box);
    LayoutButtons();
}

void ViewingPopup::ShowText() {
    TextManagerKansyou* t = menu_->Texts();
    switch (kind_) {
        case kPopupReplayMenu: t->ShowReplayMenuText(menu_->GetCursor()); break;
        case kPopupConfirmDelete: t->ShowDeleteConfirmText(); break;
        case kPopupWait: t->ShowWaitText(); break;
        case kPopupConfirmDeleteAll: t->ShowDeleteAllConfirmText(); break;
        case kPopupFavouritesFull: t->ShowFavouriteLimitText(); break;
        case kPopupFavouriteNotice: t->ShowFavouriteNoticeText(); break;
        case kPopupDeleteFailed: t->ShowNoticeText(105); break;
        case kPopupDamaged: t->ShowNoticeText(106); break;
        case kPopupMarksFailed: t->ShowNoticeText(107); break;
        default: break;
    }
}

void ViewingPopup::LayoutButtons() {
    auto place = [](TideWalkLayerHandle& button, const TideWalkLayerHandle& bg, const char* anchor) {
        if (!button || !bg) return;
        TideWalkCastHandle a = bg.GetCast(anchor);
        TideWalkCastHandle c = button.GetCast(kButtonCast);
        if (!a || !c) return;
        float pos[3] = {}, scale[3] = {1, 1, 1};
        a.GetWorldPositionAndScale(pos, scale);
        c.SetPositionAndScale(pos, scale);
    };
    switch (kind_) {
        case kPopupReplayMenu: {
            const TideWalkLayerHandle bg = Background(kind_);
            place(buttons_[0], bg, "pos_window03_button_2");
            place(buttons_[1], bg, "pos_window03_button_1");
            place(buttons_[2], bg, "pos_window03_button_3");
            break;
        }
        case kPopupConfirmDelete:
        case kPopupConfirmDeleteAll: {
            const TideWalkLayerHandle bg = Background(kind_);
            place(buttons_[3], bg, "pos_window03_button2_1");
            place(buttons_[4], bg, "pos_window03_button2_2");
            break;
        }
        case kPopupWait: break;
        default: place(buttons_[5], Background(kind_), "pos_window03_button2_1"); break;
    }
}

void ViewingPopup::Update() {
    UpdatePointer();
    LayoutButtons();
    if (kind_ == kPopupWait && !closing_ && !menu_->GetReplayPage()->IsDataBusy()) closeRequest_ = true;
    if (closeRequest_ && !closing_) {
        closeRequest_ = false;
        Close();
    }
}

void ViewingPopup::UpdatePointer() {
    if (menu_->IsWaitPending()) return;
    const PopupArea* areas = nullptr;
    size_t count = 0;
    if (kind_ == kPopupReplayMenu) {
        areas = kMenuAreas;
        count = 3;
    } else if (kind_ == kPopupConfirmDelete || kind_ == kPopupConfirmDeleteAll) {
        areas = kConfirmAreas;
        count = 2;
    } else if (kind_ != kPopupWait) {
        areas = kNoticeAreas;
        count = 1;
    }
    const bool click = menu_->Input().TakeMouseClick(true);
    float x = -1, y = -1;
    menu_->Input().GetPointerPosition(&x, &y);
    const float fx = x / 1920.0f, fy = y / 1080.0f;
    for (size_t i = 0; i < count; ++i) {
        const PopupArea& a = areas[i];
        if (a.button == 0 && menu_->GetReplayPage()->IsSelectedFavourite()) continue;
        if (fx < a.left || fx >= a.right || fy < a.top || fy >= a.bottom || closeRequest_) continue;
        if (menu_->Input().IsMouseInUse() && a.button != menu_->GetCursor()) {
            PlaySe(kSeCursor);
            OnCursorMoved(a.button);
        }
        if (click) OnAction(0);
        return;
    }
}

bool ViewingPopup::OnCursorMoved(int32_t cursor) {
    menu_->SetCursor(cursor);
    for (int32_t b = 0; b < 6; ++b) {
        TideWalkLayerHandle& l = buttons_[static_cast<size_t>(b)];
        if (b == cursor) {
            PlayOn(l, kMotionOn);
        } else if (IsOneOf(l, {kMotionOn, kMotionLoopOn, kMotionInOn, kMotionPress})) {
            PlayOn(l, kMotionOff);
        }
    }
    ShowText();
    return true;
}

void ViewingPopup::OnAction(uint32_t action) {
    if (kind_ == kPopupWait) return;
    if (action == 0) {
        const int32_t c = menu_->GetCursor();
        if (c < 0 || c > 5 || !buttons_[static_cast<size_t>(c)]) {
            closeRequest_ = true;
            return;
        }
        PlayOn(buttons_[static_cast<size_t>(c)], kMotionPress);
        menu_->WaitMotion(buttons_[static_cast<size_t>(c)].Get(), kWaitButtonPress);
        PlaySe(kSeDecide);
    } else if (action == 1) {
        menu_->SetCursor(-1);
        closeRequest_ = true;
        PlaySe(kSeBack);
    }
}

void ViewingPopup::Close() {
    closing_ = true;
    const int32_t c = menu_->GetCursor();
    auto closeButtons = [&](int32_t first, int32_t last) {
        for (int32_t b = first; b <= last; ++b) {
            TideWalkLayerHandle& l = buttons_[static_cast<size_t>(b)];
            if (!l || !l.IsVisible()) continue;
            const bool lit = c >= 0 ? b == c : IsOneOf(l, {kMotionOn, kMotionLoopOn, kMotionInOn});
            PlayOn(l, lit ? kMotionOutOn : kMotionOutOff);
        }
    };
    if (kind_ == kPopupReplayMenu) {
        closeButtons(0, 2);
    } else if (kind_ == kPopupConfirmDelete || kind_ == kPopupConfirmDeleteAll) {
        closeButtons(3, 5);
    } else if (kind_ != kPopupWait) {
        PlayOn(buttons_[5], kMotionOutOff);
    }
    TideWalkLayerHandle bg = Background(kind_);
    if (bg) {
        PlayOn(bg, kMotionOut);
        menu_->WaitMotionByName(menu_->PopupScene(PopupNumber(kind_)), kPopupBackground, kWaitPopupOut);
    }
    menu_->Texts()->HidePopupTexts();
    if (!bg) OnMotionEnd(kPopupBackground, kWaitPopupOut);
}

bool ViewingPopup::OnMotionEnd(const char*, uint32_t id) {
    if (id == kWaitButtonPress) {
        closeRequest_ = true;
        return false;
    }
    if (id != kWaitPopupOut) return false;
    const int32_t c = menu_->GetCursor();
    ReplayPage* page = menu_->GetReplayPage();
    switch (kind_) {
        case kPopupReplayMenu:
            if (c == 0) {
                menu_->RequestPopup(kPopupConfirmDelete);
            } else if (c == 1) {
                if (page->IsSelectedDamaged()) {
                    menu_->RequestPopup(kPopupDamaged);
                } else {
                    page->RequestOpenReplay();
                    menu_->SetActionsEnabled(false);
                }
            }
            break;
        case kPopupConfirmDelete:
        case kPopupConfirmDeleteAll:
            if (c == 4) {
                if (kind_ == kPopupConfirmDelete) {
                    page->RequestDeleteReplay();
                } else {
                    page->RequestDeleteNonFavourites();
                }
                if (page->IsDeleting()) menu_->SetActionsEnabled(false);
            }
            break;
        case kPopupWait:
            menu_->SetActionsEnabled(true);
            break;
        default:
            break;
    }
    for (auto& b : buttons_)
        if (b) b.SetVisible(false);
    if (TideWalkLayerHandle bg = Background(kind_)) bg.SetVisible(false);
    menu_->Texts()->HidePopupTexts();
    menu_->ClosePopup();
    (void)IsNotice;
    return false;
}

}  // namespace gumo::menu::mydata
