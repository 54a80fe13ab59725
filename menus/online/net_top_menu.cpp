// Network top menu (InternetMenuTask): menu screen 12, the first screen of online play. It signs
// the player in (connecting popup), asks a first-time player for a hometown, and shows five panels:
// league, club rooms, friends, my data and the broadcast station.
//
// Rules of this screen:
// - Entered without a session, the connecting popup starts one (internet mode), signs in, checks
//   the league entry and syncs the profile. Failure (or a local session) returns to the main menu;
//   no success within 3600 frames shows notice 12, whose closing stops the session and returns.
// - After connecting: the hometown picker for a player without a league entry and without a chosen
//   hometown; then the first-visit notice (once per save, recorded at once) or the notice of an
//   interrupted league match's penalty.
// - Panels: decide plays "press"; league, my data and the broadcast station hide the panels and open
//   their screen above this one; club rooms and friends pass the online check first. Back stops the
//   session and returns to the main menu.
// - The store going offline at any frame raises the offline error (the error scene takes over).
// - Entry mode (session state) picks the panels' motions: 0 "in_*", 1 "out_*", 2 "next_*",
//   3 "back_in_*" (back from a screen above).
//
// States: the base's 2 fade in -> 4 start (OnInputStart) -> 7 input loop -> 0 leave.
// Motions ("menu/nettop.narc", scene "nettop", draw layer 80):
//   panels "puzzleleague_panel", "club_panel", "kakunin_panel", "mydata_panel", "gumogumobs_panel":
//     "in_on"/"in_off", "out_on"/"out_off", "next_on"/"next_off", "back_in_on"/"back_in_off"
//     (waited on "gumogumobs_panel" id 0 shown, "puzzleleague_panel" id 1 hidden), "on" (id 3),
//     "off", "loop_on", "loop_off", "press" (id 2)
//   "message_window" "in"/"out" (text cast "sysfont0", table networkJapanese), "index_nettop" "in"/"out"
//   popups: connecting ("internet/loading_logo.narc", layer "loading_logo" "in", "loop", "out"),
//   hometown picker (scene "hometown_popup"), the disconnect question (scene "online_01_popup", the
//   two-button base's own layout "online_01_button"; registered, never opened here), notices 19,
//   12, 8, 45 (CreateInternetPopup)
// The friends panel's picture: the project texture "dummy_nettop_kakunin" is replaced by the
//   archive's texture file 2 for as long as the screen lives.
// Leaves to: screens 18, 21, 4, 30 (kept below), or back to the main menu.
#include <cstring>
#include <iterator>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "menus/online/online_tables.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace {

namespace On = Gumo::Online;

constexpr const char* kArchive = "menu/nettop.narc";
constexpr const char* kScene = "nettop";
constexpr const char* kLogoArchive = "internet/loading_logo.narc";
constexpr const char* kLogoLayer = "loading_logo";
constexpr const char* kHometownScene = "hometown_popup";
constexpr const char* kDisconnectScene = "online_01_popup";
constexpr const char* kFriendsTexture = "dummy_nettop_kakunin";
constexpr int kFriendsTextureFile = 2;
constexpr const char* kMessageLayer = "message_window";
constexpr const char* kMessageCast = "sysfont0";
constexpr const char* kIndexLayer = "index_nettop";
constexpr const char* kFont = "vosk/text/network/network_F0Japanese.narc";
constexpr const char* kTable = "vosk/text/network/networkJapanese.mtx";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 20;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
constexpr int32_t kSeWaiting = 9005;
constexpr uint32_t kBgmCue = 4;
// The limit is tested with a count that has just been raised, so 3600 counted frames still pass
// and the 3601st ends the wait. Frames of the popup's own opening and closing motion are not
// counted.
constexpr int32_t kConnectTimeout = 3600;
constexpr int32_t kOnlineCheckIdleLimit = 300;

// The order is shared: the layer names, message numbers, cursor links and target screens are all
// arrays indexed by these values, so a panel that is moved or added has to change in each of them
// together. kPanels is the count that sizes them.
enum Panel : int32_t { kLeague = 0, kClub = 1, kFriends = 2, kMydata = 3, kStation = 4, kPanels = 5 };
constexpr const char* kPanelLayers[kPanels] = {"puzzleleague_panel", "club_panel", "kakunin_panel", "mydata_panel",
                                              "gumogumobs_panel"};
constexpr uint32_t kPanelMessages[kPanels] = {1, 2, 5, 6, 3};

// The first four numbers are the neighbours up, down, left and right as Panel values. The links
// are not symmetric: down from the station leads to my data (3), while up from my data leads to
// club rooms (1), not back to the station.
constexpr MenuCursorLink kLinks[kPanels] = {
    {"puzzleleague_panel", 2, 2, 4, 1, 0, 0, 0, 0, 0x1f}, {"club_panel", 3, 3, 0, 4, 0, 0, 0, 0, 0x1f},
    {"kakunin_panel", 0, 0, 4, 3, 0, 0, 0, 0, 0x1f},      {"mydata_panel", 1, 1, 2, 4, 0, 0, 0, 0, 0x1f},
    {"gumogumobs_panel", 1, 3, 1, 0, 0, 0, 0, 0, 0x1f},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

// A pointer rectangle as left, top, right and bottom in fractions of a 1920 by 1080 screen. The
// left edge of panel 0, for example, is 0.036 * 1920, about pixel 69. The right and bottom edges
// do not belong to the area.
struct Area {
    int32_t id;
    float l, t, r, b;
};
// Ids below kPanels are panels; 97 and 98 are not cursor entries but stand for decide and cancel,
// and HitTestPointer sorts them out before it sets the cursor.
constexpr Area kAreas[] = {
    {0, 0.036f, 0.214f, 0.368f, 0.496f}, {1, 0.41f, 0.187f, 0.733f, 0.447f},  {4, 0.772f, 0.156f, 0.953f, 0.648f},
    {3, 0.271f, 0.53f, 0.705f, 0.679f},  {2, 0.044f, 0.558f, 0.234f, 0.845f}, {97, 0.826f, 0.892f, 0.863f, 0.935f},
    {98, 0.73f, 0.889f, 0.769f, 0.935f},
};

enum PopupIndex : int32_t {
    kPopupConnect = 0,
    kPopupHometown = 1,
    kPopupDisconnect = 2,
    kPopupFirstVisit = 3,
    kPopupTimeout = 4,
    kPopupConfirm = 5,
    kPopupPenalty = 6,
    kPopupCount = 7,
};

enum WaitId : uint32_t { kWaitShown = 0, kWaitHidden = 1, kWaitPress = 2, kWaitCursor = 3 };

// This is a byte offset into the flags, three words of four bytes, and not a word index.
// AfterConnecting adds it to a byte pointer.
constexpr size_t kFirstVisitWord = 12;  // fourth 32-bit word of the progress flags
constexpr uint32_t kFirstVisitBit = 1u << 4;
constexpr uint32_t kHometownChosenBit = 0x100;

void Play(TideWalkLayerHandle layer, const char* motion, bool restart = true) {
    if (layer) layer.PlayAnimation(layer.GetAnimationId(motion), restart);
}
// A layer the scene lacks counts as ended, so a wait on it cannot hang the screen.
bool Ended(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    return l == nullptr || l->IsAnimationEnded();
}
// Gives an empty name instead of null when there is no layer or no motion, because IsOneOf hands
// the result straight to strcmp.
const char* CurrentMotion(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    const char* name = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
    return name != nullptr ? name : "";
}
bool IsOneOf(const char* motion, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (std::strcmp(motion, n) == 0) return true;
    return false;
}

// ---- the connecting popup ----

class ConnectPopup final : public PopupController {
public:
    // Puts the logo into its out motion at frame 1 and applies that at once with UpdateAnimation,
    // so the layer already has a defined pose before PlayOpenClose first runs. The link may be
    // null; the first step then turns to the failure path.
    ConnectPopup(TideWalkScenePlayer* player, OnlineMenuLink* link)
        : PopupController(player, &kSingleCursorLinks, false), link_(link) {
        if (player != nullptr) {
            logo_ = player->GetLayer(kLogoLayer);
            if (TideWalk::Layer* l = logo_.Get()) {
                l->SetAnimationByName(kMotionOut);
                l->SetFrame(1.0f);
            }
            player->UpdateAnimation();
        }
    }
    ~ConnectPopup() override {
        logo_.ReleaseRef();
        StopWaitingSound();
    }
    void PlayOpenClose(bool open) override {
        Play(logo_, open ? kMotionIn : kMotionOut);
        WaitForMotion(logo_.Get(), open ? kMotionOpen : kMotionClose);
    }
    void OnOpen() override { state_ = 0; }
    void OnOpened() override {
        Play(logo_, "loop");
        sound_ = PlaySe(kSeWaiting);
        // A session that is already active but local cannot carry online play, so the popup goes
        // straight to reporting failure. In the other cases, a null link included, it begins at
        // state 1.
        state_ = link_ != nullptr && link_->IsSessionActive() && link_->IsSessionLocal() ? -1 : 1;
    }
    void OnClose() override { StopWaitingSound(); }
    void OnAction(uint32_t, int32_t) override {}
    bool OnCursorMove(int32_t) override { return false; }

    void Update() override {
        PopupController::Update();
        // Sign-in work and the time-out both stand still until the opening motion is over, and
        // again once the popup is closing.
        if (!IsOpen() || IsInMotion()) return;
        Step();
        // States 7 and 8 are left out of the count: there the sign-in has already failed and the
        // session is being stopped, which ends in result -1 and not in the time-out notice. State
        // 0 after Finish keeps the time-out from being reported again.
        if ((state_ == -1 || (state_ >= 1 && state_ <= 6)) && ++frames_ > kConnectTimeout) {
            log::Warn("online: signing in did not finish within %d frames", kConnectTimeout);
            Finish(2);
            state_ = 0;
        }
    }
    int32_t state() const { return state_; }

private:
    // Takes at most one transition per frame. A successful run goes 1, 2, 3, 4, 5, 6; a refused
    // sign-in goes 1, 2, 3, 7, 8, -1, 6. The link is tested for null in state 1 alone, because the
    // later states that use it can be reached only from there with a link present.
    void Step() {
        OnlineMenuLink* l = link_;
        switch (state_) {
            case -1:
                state_ = 6;
                // The owner compares with the same cast of -1 in OnPopupClosed and leaves the
                // screen without stopping the session a second time.
                Finish(static_cast<uint32_t>(-1));
                break;
            case 1:
                if (l == nullptr) {
                    state_ = -1;
                } else if (!l->IsSessionActive()) {
                    l->StartInternetSession();
                    state_ = 2;
                }
                break;
            case 2:
                if (l->IsSessionBusy()) break;
                // Once the session has settled, a missing sign-in object means that starting it
                // failed, so the attempt goes to the stopping states and not on to StartSignIn.
                if (!l->HasSignIn()) {
                    state_ = 7;
                    break;
                }
                l->StartSignIn();
                state_ = 3;
                break;
            case 3:
                if (l->IsSessionBusy()) break;
                state_ = l->IsSignInSucceeded() ? 4 : 7;
                log::Info("online: sign-in %s", state_ == 4 ? "succeeded" : "failed");
                break;
            case 4: {
                const uint32_t* options = Gumo::GetGameSaveOptions();
                // Missing save options count as no hometown chosen, so an unregistered player is
                // then asked for one.
                const bool chosen = options != nullptr && (*options & kHometownChosenBit) != 0;
                if (l->IsUnregistered() && !chosen) {
                    log::Info("online: connected (no league entry yet)");
                    // The result is set by hand because this path closes through CloseToPopup
                    // instead of Finish. The owner still receives result 1, but AfterConnecting
                    // sees the pending picker and holds its notices back until the picker has
                    // closed. The profile sync is skipped here; the picker starts it after the
                    // choice.
                    SetResult(1);
                    state_ = 6;
                    CloseToPopup(kPopupHometown);
                } else {
                    l->StartProfileSync();
                    state_ = 5;
                }
                break;
            }
            case 5:
                if (l->IsSignInBusy()) break;
                if (l->IsSignInSucceeded()) {
                    log::Info("online: connected");
                    state_ = 6;
                    Finish(1);
                } else {
                    state_ = 7;
                }
                break;
            case 7:
                // StopSession waits until the session is idle, and state 8 then waits for the stop
                // itself, so the failure is reported to the owner only when nothing is running any
                // more.
                if (l->IsSessionBusy()) break;
                log::Warn("online: signing in failed; the session stops");
                l->StopSession();
                state_ = 8;
                break;
            case 8:
                if (!l->IsSessionBusy()) state_ = -1;
                break;
            default:
                break;
        }
    }
    void Finish(uint32_t result) {
        SetResult(result);
        Close();
    }
    // Runs from OnClose and again from the destructor. The handle goes back to -1 after the first
    // stop, which makes the second call do nothing.
    void StopWaitingSound() {
        if (sound_ != -1) StopSe(sound_, 0);
        sound_ = -1;
    }

public:
    // One entry whose four neighbours are -1, so the cursor has nowhere to go while the popup
    // signs in; OnCursorMove refuses moves as well.
    static constexpr MenuCursorLink kSingleLinks[] = {{"dummy", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f}};
    static constexpr MenuCursorLinkTable kSingleCursorLinks = MakeLinkTable(kSingleLinks);
private:
    TideWalkLayerHandle logo_;
    OnlineMenuLink* link_;
    int32_t sound_ = -1;
    // 0 idle, 1 start the session, 2 wait for it, 3 wait for the sign-in, 4 choose between picker
    // and profile sync, 5 wait for the sync, 6 closing, 7 sign-in failed, 8 wait for the stop, -1
    // report failure.
    int32_t state_ = 0;
    uint32_t frames_ = 0;
};

// ---- the hometown picker ----

// The picker's cursor table; the popup rewrites the neighbours between the rows and the held
// repeat of the two picker rows.
MenuCursorLink g_homeLinks[7] = {
    {"AREA", -1, 2, 4, 3, 0, 0, 1, 1, 0x1f},          {"SUB_AREA", 0, 2, 6, 5, 0, 0, 1, 1, 0x1f},
    {"SUBMIT", 0, -1, -1, -1, 0, 0, 0, 0, 0x1f},       {"AREA_RIGHT", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},
    {"AREA_LEFT", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},   {"SUB_AREA_RIGHT", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},
    {"SUB_AREA_LEFT", -1, -1, -1, -1, 0, 0, 0, 0, 0x1f},
};
// Points at the writable array above, so a neighbour or repeat flag changed there is seen through
// this table without setting the table again.
const MenuCursorLinkTable kHomeLinkTable{g_homeLinks, 7};

// Ids 0 to 2 are the rows. An arrow has bit 30 set, its row in bits 16 to 23 and its direction in
// bit 0: 0x40010001 is row 1, right. Pointer takes them apart in the same way.
constexpr Area kHomeAreas[] = {
    {0, 0.52f, 0.333f, 0.785f, 0.428f},     {1, 0.523f, 0.466f, 0.789f, 0.566f},
    {2, 0.373f, 0.607f, 0.628f, 0.738f},    {0x40000000, 0.483f, 0.344f, 0.511f, 0.407f},
    {0x40000001, 0.795f, 0.351f, 0.822f, 0.408f}, {0x40010000, 0.484f, 0.475f, 0.511f, 0.541f},
    {0x40010001, 0.796f, 0.48f, 0.822f, 0.542f},
};

// Scales the pointer to fractions of the screen and returns the id of the first area that holds
// it, or -1. A pointer at (960, 720) becomes (0.5, 0.667), which among the picker's areas falls
// into id 2, the OK button.
int32_t HitArea(const Area* areas, size_t n, CommonInput& input) {
    float x = 0, y = 0;
    input.GetPointerPosition(&x, &y);
    x /= 1920.0f;
    y /= 1080.0f;
    for (size_t i = 0; i < n; ++i)
        if (x >= areas[i].l && x < areas[i].r && y >= areas[i].t && y < areas[i].b) return areas[i].id;
    return -1;
}

// Lets the player step through areas and hometowns and stores the choice. Arrow moves arrive as
// cursor moves to entries 3 to 6 and change picker_, which in turn drives the logos, the arrows
// and the link table. OK closes the popup after its press motion; the choice is registered only
// once the popup is closed, and the owner then drives the rest through UpdateInBackground until
// the sync is over and the save is written.
class HometownPopup final : public PopupController {
public:
    // The values lie above kMotionOwn to stay apart from the open and close kinds of the base.
    // Inside this class the name kWaitPress hides the screen's constant of the same name.
    enum Kind : uint32_t { kWaitPress = kMotionOwn + 1, kWaitArrow = kMotionOwn + 3 };

    HometownPopup(TideWalkScenePlayer* player, CommonPopupOwnerMenuTask* owner, OnlineMenuLink* link)
        : PopupController(player, &kHomeLinkTable, true), owner_(owner), link_(link) {
        picker_.languageGroup = file::GetLanguageGroup();
        // Each layer is registered with two copies before a copy is fetched: index 0 serves the
        // area row and index 1 the hometown row. The same index is used throughout for right_,
        // left_ and pickers_.
        lists_.AddList(player, "right_arrow_button", 2);
        lists_.AddList(player, "left_arrow_button", 2);
        lists_.AddList(player, "hometown_button", 2);
        for (int i = 0; i < 2; ++i) {
            right_[i] = lists_.GetLayer("right_arrow_button", i);
            left_[i] = lists_.GetLayer("left_arrow_button", i);
            pickers_[i] = lists_.GetLayer("hometown_button", i);
        }
        if (player != nullptr) {
            window_ = player->GetLayer(kPopupWindowLayer);
            ok_ = player->GetLayer("hometown_ok_button");
        }
        LayoutButtons();
        // The link table outlives the popup, so neighbours rewritten by an earlier picker are put
        // back here: down from the area row leads to OK and up from OK leads to the area row,
        // passing over the hometown row.
        g_homeLinks[0].down = 2;
        g_homeLinks[2].up = 0;
        static constexpr uint32_t kItems[] = {1};
        SetItemIds(kItems, 1);
    }
    ~HometownPopup() override {
        for (int i = 0; i < 2; ++i) {
            right_[i].ReleaseRef();
            left_[i].ReleaseRef();
            pickers_[i].ReleaseRef();
        }
        window_.ReleaseRef();
        ok_.ReleaseRef();
    }

    void OnOpen() override {
        state_ = 1;
        submitted_ = false;
        for (int i = 0; i < 3; ++i) Play(Button(i), i == GetCursor() ? kMotionInOn : kMotionInOff);
        // The arrows stand at once: "in_on", then straight to the end of "loop".
        for (int i = 0; i < 2; ++i) {
            for (TideWalkLayerHandle* arrow : {&right_[i], &left_[i]}) {
                Play(*arrow, kMotionInOn);
                Play(*arrow, "loop");
                if (TideWalk::Layer* l = arrow->Get()) l->SetFrame(l->GetEndFrame());
            }
        }
        UpdateLogos();
        // From here until OnOpened the buttons are placed again at each scene player update,
        // because the anchors they sit on belong to the window, which is moving. The logos stay
        // hidden for that time.
        layout_ = true;
        window_.GetCast("tiiki_logo").SetVisible(false);
        window_.GetCast("syusin_logo").SetVisible(false);
        if (GetScenePlayer() != nullptr) GetScenePlayer()->UpdateAnimation();
        UpdateArrows(GetCursor());
    }
    void OnOpened() override {
        Play(window_, "loop");
        UpdateWhiteBox();
        layout_ = false;
        // One last placement after the following has been switched off, so that the buttons rest
        // on the anchors' final positions.
        LayoutButtons();
        window_.GetCast("tiiki_logo").SetVisible(true);
        window_.GetCast("syusin_logo").SetVisible(true);
        // Three cursors have to agree on row 0: row_, set by OnCursorMove, the owner's cursor and
        // the popup's own. Later arrow steps go by row_, while decide goes by the cursor passed to
        // OnAction.
        OnCursorMove(0);
        owner_->InitCursor(0);
        SetCursor(0);
        for (int i = 0; i < 2; ++i) {
            Play(right_[i], "loop", false);
            Play(left_[i], "loop", false);
        }
        state_ = 2;
    }
    void OnClose() override {
        state_ = 4;
        for (int i = 0; i < 3; ++i) Play(Button(i), i == row_ ? kMotionOutOn : kMotionOutOff);
        window_.GetCast("tiiki_logo").SetVisible(false);
        window_.GetCast("syusin_logo").SetVisible(false);
        UpdateLogos();
        layout_ = true;
    }
    void OnClosed() override { layout_ = false; }
    void OnScenePlayerUpdate(TideWalkScenePlayer*) override {
        if (layout_) LayoutButtons();
        UpdateLogos();
    }

    // Entries 0 to 2 are rows the cursor can rest on, and the move is accepted. Entries 3 to 6 are
    // the arrows: the step is carried out and false is returned, so the cursor stays on its row.
    // Target 5, for example, is the right arrow of the hometown row and calls StepHometown(true).
    // Other targets do nothing.
    bool OnCursorMove(int32_t target) override {
        if (target >= 0 && target <= 2) {
            UpdateArrows(target);
            row_ = target;
            PlaySe(kSeCursor);
            for (int i = 0; i < 3; ++i) Play(Button(i), i == target ? kMotionOn : kMotionLoopOff);
            UpdateLogos();
            UpdateWhiteBox();
            return true;
        }
        if (target < 3 || target > 6) return false;
        const bool areaRow = target <= 4;
        const bool right = target == 3 || target == 5;
        TideWalkLayerHandle& arrow = right ? right_[areaRow ? 0 : 1] : left_[areaRow ? 0 : 1];
        Play(arrow, kMotionOn);
        const bool changed = areaRow ? picker_.StepArea(right) : picker_.StepHometown(right);
        // A step can change which rows are reachable and whether a held direction repeats, so the
        // picker's answers are copied into the link table after each step, also after one that
        // changed nothing.
        g_homeLinks[0].leftRepeat = picker_.areaRepeatLeft;
        g_homeLinks[0].rightRepeat = picker_.areaRepeatRight;
        g_homeLinks[1].leftRepeat = picker_.subRepeatLeft;
        g_homeLinks[1].rightRepeat = picker_.subRepeatRight;
        g_homeLinks[0].down = picker_.areaDown;
        g_homeLinks[2].up = picker_.submitUp;
        // At the end of a list the arrow still lights up, but without a change there is no press
        // motion and no sound.
        if (changed) {
            Play(arrow, right ? "press_r" : "press_l");
            WaitForMotion(arrow.Get(), kWaitArrow);
            PlaySe(kSeCursor);
        }
        // Has to follow the step: the new area may offer a different number of hometowns, which
        // decides whether the hometown row has arrows.
        UpdateArrows(row_);
        UpdateLogos();
        UpdateWhiteBox();
        return false;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        // The top menu's picker can only be left by choosing: back and decide on a picker row do
        // nothing but the row's press.
        if (action != CommonMenuTWTask::kActionDecide) return;
        if (cursor == 0 || cursor == 1) {
            Play(right_[cursor], kMotionPress);
            Play(left_[cursor], kMotionPress);
        }
        if (cursor < 0 || cursor > 2) return;
        // Only marks the choice as made. Closing waits for OnMotionEnd, so that the press motion
        // of the OK button is seen to its end.
        if (cursor == 2) submitted_ = true;
        Play(Button(cursor), kMotionPress);
        WaitForMotion(Button(cursor).Get(), kWaitPress);
        UpdateLogos();
        PlaySe(kSeDecide);
    }
    void OnMotionEnd(uint32_t kind) override {
        if (kind == kWaitPress) {
            for (int i = 0; i < 3; ++i) {
                const char* m = CurrentMotion(Button(i));
                // Buttons in one of the off motions return to the off loop, all others to the on
                // loop; the button just pressed is in "press" and so comes out highlighted.
                // Passing false leaves a loop that is already running where it is.
                Play(Button(i), IsOneOf(m, {kMotionOff, kMotionInOff, kMotionLoopOff}) ? kMotionLoopOff : kMotionLoopOn,
                     false);
            }
            UpdateLogos();
            if (submitted_) Close();
        } else if (kind == kWaitArrow) {
            for (int i = 0; i < 2; ++i) {
                Play(right_[i], "loop", false);
                Play(left_[i], "loop", false);
            }
        }
    }

    void Update() override {
        if (state_ == 1) state_ = 2;
        if (state_ == 2 && IsOpen() && !IsInMotion()) Pointer();
        // Registration is tried before and after the base update. The second test catches a
        // closing motion that ends inside that update, so the choice is registered in the same
        // frame and UpdateInBackground can finish the work from state 5.
        if (state_ == 4 && !IsOpen()) Register();
        if (state_ == 5) FinishRegistration();
        PopupController::Update();
        if (state_ == 4 && !IsOpen()) Register();
    }
    // The owner calls this every frame: the registration finishes after the popup has closed.
    void UpdateInBackground() {
        if (state_ == 5) FinishRegistration();
    }
    uint32_t state() const { return state_; }
    const HometownPicker& picker() const { return picker_; }

private:
    // Maps a row number to its button: 0 and 1 are the two pickers, 2 is OK.
    TideWalkLayerHandle& Button(int i) { return i < 2 ? pickers_[i] : ok_; }

    void Pointer() {
        CommonInput& in = owner_->Input();
        const int32_t hit = HitArea(kHomeAreas, std::size(kHomeAreas), in);
        if (hit < 0) return;
        // Hovering moves the cursor to a row, but not to the hometown row while the area index is
        // 0, the condition under which UpdateWhiteBox shows the box. The owner's cursor, the
        // popup's cursor and row_ are then moved together, as in OnOpened.
        if (in.IsMouseInUse() && hit <= 2 && hit != row_ && (hit != 1 || picker_.areaIndex != 0)) {
            owner_->MoveCursor(hit, owner_->GetCursor());
            SetCursor(hit);
            OnCursorMove(hit);
        }
        if (!in.TakeMouseClick(true)) return;
        if (hit == 2) {
            in.KeepPointerDevice(kButtonA);
        } else if (hit >= 0x40000000) {
            // For id 0x40010001 the shift gives 0x4001 and the mask leaves row 1; bit 0 is set, so
            // the button is right. A click on an arrow of a row the cursor is not on is ignored.
            const int row = (hit >> 16) & 0xff;
            if (row == row_) in.KeepPointerDevice((hit & 1) != 0 ? kButtonRight : kButtonLeft);
        }
    }
    // Writes the hometown into the league record before the profile sync starts, so the sync finds
    // it there. State 5 then waits for the sync; without a link there is nothing to wait for.
    void Register() {
        const uint32_t id = picker_.HometownId();
        if (Gumo::LeagueRecord* record = Gumo::GetLeagueRecord()) Gumo::Online::SetRecordHometown(record, id);
        log::Info("online: hometown %u chosen", id);
        if (link_ != nullptr) link_->StartProfileSync();
        state_ = 5;
    }
    void FinishRegistration() {
        if (link_ != nullptr && link_->IsSignInBusy()) return;
        // The record gets the hometown a second time, so that the choice stands in the saved block
        // whatever the sync did to the record. State 6 makes the write happen once, although both
        // Update and UpdateInBackground come here.
        if (Gumo::LeagueRecord* record = Gumo::GetLeagueRecord()) Gumo::Online::SetRecordHometown(record, picker_.HometownId());
        save::WriteSaveBlock(1, Gumo::GetNetworkSaveRecord(), static_cast<uint32_t>(Gumo::kNetworkSaveSize), true);
        state_ = 6;
    }
    // Moves the six button layers onto their anchors in the window. The scale is read along with
    // the position but null is passed on for it, so only the position is applied.
    void LayoutButtons() {
        static constexpr const char* kAnchors[3][2] = {{"pos_right_arrow1", "pos_right_arrow2"},
                                                        {"pos_left_arrow1", "pos_left_arrow2"},
                                                        {"pos_hometwon_button1", "pos_hometwon_button2"}};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 2; ++i) {
                TideWalkLayerHandle& layer = k == 0 ? right_[i] : k == 1 ? left_[i] : pickers_[i];
                const char* cast = k < 2 ? "null_arrow_button" : "hometown_button";
                float pos[2] = {}, scale[2] = {};
                window_.GetCast(kAnchors[k][i]).GetWorldPositionAndScale(pos, scale);
                layer.GetCast(cast).SetPositionAndScale(pos, nullptr);
            }
    }
    void UpdateLogos() {
        // The on and off pictures of a button are separate casts, and both get the cell so that
        // the logo stays the same when the button changes between highlighted and not. The area
        // button shows areaId, the hometown button shows pick.
        for (const char* cast : {"hometown_button_logo_on", "hometown_button_logo_off"}) {
            pickers_[0].GetCast(cast).SetImageCell(static_cast<int32_t>(picker_.areaId));
            pickers_[1].GetCast(cast).SetImageCell(static_cast<int32_t>(picker_.pick));
        }
    }
    // Arrows appear only on the row that is passed in, so OK (row 2) shows none. The hometown row
    // also needs a known area with more than one pick: with a single hometown there is nothing to
    // step through.
    void UpdateArrows(int32_t row) {
        const HometownArea* area = FindHometownArea(picker_.areaId);
        const bool hometownArrows = row == 1 && area != nullptr && HometownPickCount(*area) > 1;
        for (TideWalkLayerHandle* l : {&right_[0], &left_[0]}) l->SetVisible(row == 0);
        for (TideWalkLayerHandle* l : {&right_[1], &left_[1]}) l->SetVisible(hometownArrows);
    }
    void UpdateWhiteBox() { window_.GetCast("white_box_01_black").SetVisible(picker_.areaIndex == 0); }

    CommonPopupOwnerMenuTask* owner_;
    OnlineMenuLink* link_;
    InternetTideWalkExt lists_{3};
    TideWalkLayerHandle right_[2], left_[2], pickers_[2], window_, ok_;
    HometownPicker picker_;
    // 0 not opened yet, 1 just opened, 2 choosing, 4 closing, 5 registered and waiting for the
    // sync, 6 saved.
    uint32_t state_ = 0;
    int32_t row_ = 0;
    bool layout_ = false;
    bool submitted_ = false;
};

// ---- the screen ----

// ---- the disconnect question ----

// Asks whether to leave the online menus (message 9 of group 0). "Yes" (the second button) signs
// out, stops the session and closes once the session is idle (result 1); "No" or back closes
// (result 0). Stages: 0 asking, 1 answered, 2 signing out, 3 stopping, 4 waiting for the stop, 5 done.
class DisconnectPopup final : public InternetMenuPopupWithYesOrNo {
public:
    DisconnectPopup(TideWalkScenePlayer* player, OutgameTask* owner, OnlineMenuLink* link)
        : InternetMenuPopupWithYesOrNo(player, owner, kOwnLayout, 0, 9), link_(link) {
        static constexpr uint32_t kItems[] = {0, 1};
        SetItemIds(kItems, 2);
    }
    uint32_t stage() const { return stage_; }

    void OnOpen() override {
        stage_ = 0;
        InternetMenuPopupWithYesOrNo::OnOpen();
    }
    bool OnCursorMove(int32_t cursor) override {
        // Once an answer is given the cursor is frozen, so the highlighted button cannot change
        // while the press motion or the stop runs.
        return stage_ == 0 && InternetMenuPopupWithYesOrNo::OnCursorMove(cursor);
    }
    void Update() override {
        InternetMenuPopupWithYesOrNo::Update();
        switch (stage_) {
            case 2:  // the sign-out request has no effect on this platform
                stage_ = 3;
                break;
            case 3:
                // Stopping starts only when the session is idle, and stage 4 waits for idle again
                // before it closes. The owner can therefore leave on result 1 without stopping
                // anything itself.
                if (link_ == nullptr || !link_->IsSessionBusy()) {
                    if (link_ != nullptr) link_->StopSession();
                    stage_ = 4;
                }
                break;
            case 4:
                if (link_ == nullptr || !link_->IsSessionBusy()) {
                    stage_ = 5;
                    Close();
                }
                break;
            default:
                break;
        }
    }

protected:
    void Answer(int32_t cursor) override {
        if (stage_ != 0) return;
        stage_ = 1;
        SetResult(cursor == 1 ? 1u : 0u);
        // Back has no button whose press motion could end, so it closes at once with result 0. For
        // the two buttons OnMotionEnd goes on: with the stopping stages for "Yes", with closing
        // for "No".
        if (cursor < 0) Close();
    }
    void OnMotionEnd(uint32_t kind) override {
        if (kind != kWaitPress) return;
        if (GetResult() == 1) {
            stage_ = 2;
        } else {
            Close();
        }
    }

private:
    OnlineMenuLink* link_;
    uint32_t stage_ = 0;
};

// Runs the panels as a chain of motion waits: a decision plays the press, its end starts the
// hiding motion or the online check, and the end of the hiding motion changes the screen in
// Hidden. Leaving goes through Leave, which sets back_ so that the same chain ends in the main
// menu. The entry mode in the shared online state picks the motions, so it has to be set before
// PlayPanelMotions is called.
class InternetMenuScreen final : public CommonPopupOwnerMenuTask {
public:
    InternetMenuScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : CommonPopupOwnerMenuTask(sequencer), link_(GetOnlineMenuLink()) {
        messagesA_ = a;
        messagesB_ = b;
        On::SetRoomSettingsSaved(0);
        SetCursorTable(&kLinkTable);
        // The archive stays open while the screen lives (the friends panel's picture comes from it).
        archive_ = file::ArchiveOpen(kArchive, 0, true);
        if (ResTideWalkProject* project =
                archive_ != file::kInvalidArchiveId ? LoadMenuProject(this, archive_) : nullptr) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            friends_ = ResTex::FromArchive(archive_, kFriendsTextureFile);
            player->ReplaceTexture(project->FindTextureIndex(kFriendsTexture), friends_.get(), false);
            for (int i = 0; i < kPanels; ++i) panels_[i] = player->GetLayer(kPanelLayers[i]);
            window_ = player->GetLayer(kMessageLayer);
        }
        ReservePopups(kPopupCount);
        connectProject_ = LoadMenuProjectFile(this, kLogoArchive);
        if (connectProject_ != nullptr) {
            auto* player = new TideWalkScenePlayer(this, connectProject_, nullptr);
            SetPopupDrawOrder(player);
            auto popup = std::make_unique<ConnectPopup>(player, link_);
            connect_ = popup.get();
            RegisterPopup(kPopupConnect, std::move(popup));
        }
        // The picker and the disconnect question each get their own scene player on the screen's
        // project. Without the project they are not registered and hometown_ stays null, which
        // Update tests.
        if (GetProject() != nullptr) {
            auto* player = new TideWalkScenePlayerWithObserver(this, GetProject(), kHometownScene, this);
            SetPopupDrawOrder(player);
            auto popup = std::make_unique<HometownPopup>(player, this, link_);
            hometown_ = popup.get();
            RegisterPopup(kPopupHometown, std::move(popup));
            auto* question = new TideWalkScenePlayerWithObserver(this, GetProject(), kDisconnectScene, this);
            SetPopupDrawOrder(question);
            RegisterPopup(kPopupDisconnect, std::make_unique<DisconnectPopup>(question, this, link_));
        }
        RegisterPopup(kPopupFirstVisit, CreateInternetPopup(19, this));
        RegisterPopup(kPopupTimeout, CreateInternetPopup(12, this));
        RegisterPopup(kPopupConfirm, CreateInternetPopup(8, this));
        RegisterPopup(kPopupPenalty, CreateInternetPopup(45, this));
        // Has to exist before PlayPanelMotions below, which places the panel's message through it.
        text_ = new MessageManager(this, 1);
        text_->SetFontByName(kFont, 0);
        text_->LoadMessageTable(kTable, 0);
        text_->SetDrawLayer(kTextDrawLayer);
        text_->ClearShadow();
        text_->SetSpeed(0);
        chosen_ = static_cast<int32_t>(On::GetNetTopMenuPanel());
        // The stored panel indexes the message table and the cursor links, so a value outside 0 to
        // 4 falls back to the league panel.
        if (chosen_ < 0 || chosen_ >= kPanels) chosen_ = 0;
        InitCursor(chosen_);
        PlayPanelMotions(true, chosen_);
        SetHintLayout(1);
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, kBgmCue);
        StartBgm(0);
    }

    ~InternetMenuScreen() override {
        // The order matters: the connecting popup's player uses connectProject_, so the popups go
        // before it is deleted. The replaced texture is taken out of the scene player before
        // friends_ is freed, and the archive is released after that.
        DestroyPopups();
        delete connectProject_;
        if (GetScenePlayer() != nullptr) GetScenePlayer()->ReplaceTexture(FriendsTextureIndex(), nullptr, false);
        friends_.reset();
        if (archive_ != file::kInvalidArchiveId) file::ArchiveRelease(archive_);
        for (auto& p : panels_) p.ReleaseRef();
        window_.ReleaseRef();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
    }

    // An accepted lobby invitation waits while the session is connecting or stopping: the menus
    // are left for it only once the network manager is idle again.
    bool AcceptsInvitation() override { return link_ == nullptr || !link_->IsSessionBusy(); }

    void OnInputStart() override {
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->UpdateUserNamePanel(this);
        // A missing link opens the popup as well: it fails in its first steps, and its result -1
        // brings the player back to the main menu.
        if (link_ == nullptr || !link_->HasMatching()) {
            log::Info("online: connecting");
            OpenPopup(kPopupConnect);
        }
    }

    // Answers only with no popup open and the menu idle. A pointer at (960, 324) becomes (0.5,
    // 0.3), which lies in area 1, so the cursor goes to the club panel and kHitItem + 1 is
    // returned.
    uint32_t HitTestPointer(int x, int y) override {
        if (GetCurrentPopup() != -1 || !IsIdle()) return kHitNone;
        const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
        for (const Area& a : kAreas) {
            if (fx < a.l || fx >= a.r || fy < a.t || fy >= a.b) continue;
            if (a.id == 97) return kHitDecide;
            if (a.id == 98) return kHitCancel;
            SetCursor(a.id);
            return kHitItem + static_cast<uint32_t>(a.id);
        }
        return kHitNone;
    }

    bool OnCursorMove(int32_t cursor) override {
        if (cursor < 0 || cursor >= kPanels) return false;
        Play(panels_[cursor], kMotionOn);
        for (int i = 0; i < kPanels; ++i) {
            if (i == cursor) continue;
            // Only a panel that is lit or lighting up gets "off". The others already rest in an
            // off motion and would visibly play it again.
            if (IsOneOf(CurrentMotion(panels_[i]), {kMotionOn, kMotionLoopOn, kMotionInOn, kMotionBackInOn, kMotionPress}))
                Play(panels_[i], kMotionOff);
        }
        PlaySe(kSeCursor);
        WaitMotionByName(GetScenePlayer(), kPanelLayers[cursor], kWaitCursor);
        return true;
    }

    bool UpdateMotionWait() override {
        // The cursor's wait never holds input: the player may keep moving while a panel plays "on".
        if (IsWaitPending() && GetWaitMotionId() == kWaitCursor) {
            // The base still has to run, since it is what notices the end of the motion and leads
            // to OnWaitMotionEnd; only its answer is dropped.
            CommonPopupOwnerMenuTask::UpdateMotionWait();
            return false;
        }
        return CommonPopupOwnerMenuTask::UpdateMotionWait();
    }
    // Looks at all five panels, whichever layer the wait was started on. Looping panels count as
    // done: a loop has no end, and during a press the other four are sent to their off loop.
    bool IsWaitMotionDone() override {
        for (const auto& p : panels_)
            if (!Ended(p) && !(p.Get() != nullptr && p.Get()->IsLooping())) return false;
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        if (action == kActionDecide) {
            if (cursor < 0 || cursor >= kPanels) return;
            Play(panels_[cursor], kMotionPress);
            for (int i = 0; i < kPanels; ++i)
                if (i != cursor) Play(panels_[i], kMotionLoopOff);
            WaitMotionByName(GetScenePlayer(), kPanelLayers[cursor], kWaitPress);
            chosen_ = cursor;
            back_ = false;
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            back_ = true;
            chosen_ = cursor;
            // chosen_ is set before this call because Leave plays the out motions with that panel
            // as the highlighted one.
            Leave(true);
            PlaySe(kSeBack);
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitShown:
            case kWaitCursor:
                // Only the end of the entry motion releases the input lock; the end of a cursor
                // motion shares the rest of the work but leaves the lock alone.
                if (id == kWaitShown) SetInputLock(false);
                for (int i = 0; i < kPanels; ++i) {
                    if (IsOneOf(CurrentMotion(panels_[i]), {kMotionOn, kMotionInOn, kMotionBackInOn})) {
                        Play(panels_[i], kMotionLoopOn, false);
                        highlighted_ = i;
                    } else {
                        Play(panels_[i], kMotionLoopOff, false);
                    }
                }
                ShowMessage(kPanelMessages[highlighted_]);
                AttachToMenuFrame(3);
                return false;
            case kWaitPress:
                // The lock holds from the end of the press until the screen changes, or until the
                // online check opens the friends overlay or is refused.
                SetInputLock(true);
                if (chosen_ == kClub || chosen_ == kFriends) {
                    StartOnlineCheck();
                    return false;
                }
                On::SetNetTopMenuEntryMode(2);
                PlayPanelMotions(false, chosen_);
                return true;
            case kWaitHidden:
                Hidden();
                return false;
            default:
                return false;
        }
    }

    void OnPopupOpened(int32_t) override {}

    // The results of the connecting popup are -1 for failure, 2 for the time-out and 1 for
    // success. Leave gets false in each case here, because the session has by then been stopped by
    // the popup or by StopSessionAndWait, or was not one this screen stops. The other notices need
    // no action when they close.
    void OnPopupClosed(int32_t index, uint32_t result) override {
        switch (index) {
            case kPopupConnect:
                if (result == static_cast<uint32_t>(-1)) {
                    Leave(false);
                } else if (result == 2) {
                    SetInputLock(false);
                    OpenPopup(kPopupTimeout);
                } else if (result == 1) {
                    AttachToMenuFrame(3);
                    SetInputLock(false);
                    AfterConnecting(GetPopup(index));
                }
                break;
            case kPopupHometown:
                AfterConnecting(GetPopup(index));
                break;
            case kPopupDisconnect:
                if (result == 1) Leave(false);
                break;
            case kPopupTimeout:
                if (link_ != nullptr) link_->StopSessionAndWait();
                Leave(false);
                break;
            default:
                break;
        }
    }

    void Update() override {
        // Checked only in the input loop. The second branch is a fallback for a screen without a
        // link: it leaves as soon as no popup is open, and leaving_ keeps it from trying again.
        if (GetState() == kStateInputLoop && link_ != nullptr && !link_->IsStoreOnline()) {
            link_->RaiseOfflineError();
        } else if (link_ == nullptr && GetState() == kStateInputLoop && !leaving_ && GetCurrentPopup() == -1) {
            Leave(false);
        }
        // The text box is read from the window's cast, which moves with the window, so the message
        // is placed again each frame until the window's motion has ended.
        if (messagePending_) {
            PlaceMessage();
            if (Ended(window_)) messagePending_ = false;
        }
        if (hometown_ != nullptr) hometown_->UpdateInBackground();
        StepOnlineCheck();
        CommonPopupOwnerMenuTask::Update();
    }

private:
    // The entry mode indexes kPairs and must be 0 to 3. With mode 3 and panel 1, the club panel
    // plays "back_in_on" and the other four play "back_in_off". The wait started at the end calls
    // back with kWaitShown or kWaitHidden.
    void PlayPanelMotions(bool show, int32_t panel) {
        Play(window_, show ? kMotionIn : kMotionOut);
        if (GetScenePlayer() != nullptr) Play(GetScenePlayer()->GetLayer(kIndexLayer), show ? kMotionIn : kMotionOut);
        static constexpr const char* kPairs[4][2] = {
            {kMotionInOn, kMotionInOff}, {kMotionOutOn, kMotionOutOff}, {kMotionNextOn, kMotionNextOff},
            {kMotionBackInOn, kMotionBackInOff}};
        const uint32_t mode = On::GetNetTopMenuEntryMode();
        for (int i = 0; i < kPanels; ++i) Play(panels_[i], kPairs[mode][i == panel ? 0 : 1]);
        messagePending_ = true;
        if (show) {
            ShowMessage(kPanelMessages[panel >= 0 && panel < kPanels ? panel : 0]);
            WaitMotionByName(GetScenePlayer(), kPanelLayers[kStation], kWaitShown);
        } else {
            text_->Clear();
            WaitMotionByName(GetScenePlayer(), kPanelLayers[kLeague], kWaitHidden);
        }
    }

    void Leave(bool stopSession) {
        // Several paths can ask to leave while the out motion is already running; only the first
        // one stops the session and starts the motions.
        if (leaving_) return;
        leaving_ = true;
        back_ = true;
        if (stopSession && link_ != nullptr) link_->StopSession();
        SetInputLock(true);
        On::SetNetTopMenuEntryMode(1);
        PlayPanelMotions(false, chosen_);
    }

    void Hidden() {
        const int32_t panel = back_ ? -1 : chosen_;
        // Friends has 0 in this table because its panel opens an overlay and not a screen; the
        // test below keeps that entry from being used.
        static constexpr uint32_t kScreens[kPanels] = {kScreenLeague, kScreenClubPrev, 0, kScreenMydataMenu,
                                                       kScreenBroadcast};
        if (panel >= 0 && panel != kFriends) {
            if (panel == kClub) On::SetClubRuleTypeChoice(1);
            // The constructor reads the panel back for the cursor and mode 3 for the motions, so
            // the player returns to the panel that was left. The way back to the main menu resets
            // both to 0 instead.
            On::SetNetTopMenuPanel(static_cast<uint32_t>(panel));
            On::SetNetTopMenuEntryMode(3);
            GoToMenu(kScreens[panel], true);
            return;
        }
        SceneSwitcher::SetReturnScene(kSceneMainMenu, 0);
        On::SetNetTopMenuEntryMode(0);
        On::SetNetTopMenuPanel(0);
        BackMenu();
    }

    void AfterConnecting(PopupController* closed) {
        // The connecting popup is closing on to the hometown picker. A notice opened now would
        // compete with it, so this waits for the call made when the picker closes.
        if (closed != nullptr && closed->IsCloseToPending()) return;
        uint8_t* flags = Gumo::GetGameProgressFlags();
        uint32_t word = 0;
        if (flags != nullptr) std::memcpy(&word, flags + kFirstVisitWord, sizeof word);
        if (flags != nullptr && (word & kFirstVisitBit) == 0) {
            InitCursor(chosen_);
            OpenPopup(kPopupFirstVisit);
            // The bit is saved while the notice is still open, so quitting the game before closing
            // it does not bring it back. The word is copied with memcpy because the flags are
            // plain bytes. On a first visit the penalty notice is not shown, as it sits in the
            // else branch.
            word |= kFirstVisitBit;
            std::memcpy(flags + kFirstVisitWord, &word, sizeof word);
            save::WriteSaveBlock(0, Gumo::GetGameSaveRecord(), static_cast<uint32_t>(Gumo::kGameSaveSize), true);
        } else if (link_ != nullptr && link_->WasPenaltyApplied()) {
            InitCursor(chosen_);
            OpenPopup(kPopupPenalty);
        }
    }

    // The online check: granted at once on this platform; 300 idle frames refuse it.
    void StartOnlineCheck() {
        checkState_ = 2;
        checkFrames_ = 0;
    }
    // Runs once per frame from Update. With the sign-in idle, state 2 becomes 3 and is carried out
    // in the same call; while it is busy the frames are counted, and the 301st refuses. No link
    // refuses at once.
    void StepOnlineCheck() {
        if (checkState_ == 0) return;
        if (checkState_ == 2 && (link_ == nullptr || !link_->IsSignInBusy())) checkState_ = link_ != nullptr ? 3 : 4;
        if (checkState_ == 2 && ++checkFrames_ > kOnlineCheckIdleLimit) checkState_ = 4;
        if (checkState_ == 3) {
            // The friends overlay opens over the screen, so the panels stay and input is released.
            // Club rooms go on with the hiding motions, and Hidden then changes the screen.
            if (chosen_ == kFriends) {
                if (link_ != nullptr) link_->OpenFriendsOverlay();
                SetInputLock(false);
            } else {
                On::SetNetTopMenuEntryMode(2);
                PlayPanelMotions(false, chosen_);
            }
            checkState_ = 0;
        } else if (checkState_ == 4) {
            SetInputLock(false);
            checkState_ = 0;
        }
    }

    void ShowMessage(uint32_t number) {
        message_ = number;
        PlaceMessage();
    }
    // Kept apart from ShowMessage so that Update can put the current message again while the
    // window moves. A negative number means that no message has been chosen yet.
    void PlaceMessage() {
        if (message_ < 0) return;
        const CastTextValues cast = ReadCastTextValues(window_.GetCast(kMessageCast));
        PutMessageInCastBox(text_, cast, 0, static_cast<uint32_t>(message_), 0, kTextDrawLayer);
        text_->SetVisible(true);
    }

    int32_t FriendsTextureIndex() const {
        return GetProject() != nullptr ? GetProject()->FindTextureIndex(kFriendsTexture) : -1;
    }

    OnlineMenuLink* link_;
    uint32_t archive_ = file::kInvalidArchiveId;
    std::unique_ptr<ResTex> friends_;  // the friends panel's picture (texture file 2)
    TideWalkLayerHandle panels_[kPanels];
    TideWalkLayerHandle window_;
    MessageManager* text_ = nullptr;
    ResTideWalkProject* connectProject_ = nullptr;
    ConnectPopup* connect_ = nullptr;
    HometownPopup* hometown_ = nullptr;
    int32_t chosen_ = 0;
    // The panel whose message is on show, found from the motions when a wait ends. It can differ
    // from chosen_, which changes only on decide or cancel.
    int32_t highlighted_ = 0;
    int32_t message_ = -1;
    bool messagePending_ = false;
    bool back_ = false;
    bool leaving_ = false;
    // 0 no check running, 2 waiting for the sign-in to be idle, 3 granted, 4 refused.
    uint32_t checkState_ = 0;
    uint32_t checkFrames_ = 0;
};

}  // namespace

MainMenuBaseTask* CreateInternetMenuScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new InternetMenuScreen(sequencer, a, b);
}

// Starts a whole menu sequence with this screen as its first one, whereas the function above makes
// just the screen for a sequence that already exists.
TaskBase* CreateInternetMenuTask(TaskBase* parent) { return new MainMenuSeq(parent, kScreenInternetMenu); }

}  // namespace gumo::menu::online
