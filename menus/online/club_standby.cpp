// Room waiting room (InternetClubStandByTask): menu screen 26, opened by the room matching screen
// (24) once the player is in a room's lobby. One panel per member place (two places: the
// two-member scene; three or four: the four-member scene) with name, rank step, hometown, rate,
// character, league-top badge, latency icon, greeting balloon and ready mark; buttons greeting,
// ready and, for the lobby owner, start.
//
// Rules of this screen:
// - The start is decided by the room's sync barrier: every expected member ready, or the owner's
//   start (allowed only while every present panel has settled and at least two members are
//   there). Once the barrier leaves collecting, the lobby closes, a 61-frame countdown runs, the
//   queue starts when the barrier completes, and every member leaves for character select on its
//   own. A member leaving meanwhile makes the barrier fall back: the queue stops (the start is
//   reported as not counted), the lobby reopens and everybody is back to waiting, none ready.
//   An open member list (or question or notice) closes once the start is under way.
// - A member's card that leaves (the member went, or moved to another place) keeps its texts
//   until its leaving motion has ended.
// - Member events that meet a moving panel are held back (one entry per member index) and
//   replayed once the panels are still. Member indexes from the network are checked against the
//   four places before they index anything; a room message must be exactly 16 bytes.
// - Latency: every 10 frames a probe goes to each other place; answers fill a ring of ten samples
//   per member; a panel shows the signal level of the ring's average.
// - Cancel with the own ready flag up lowers it; with it down and no countdown it leaves the room,
//   the lobby owner only once she has answered yes to the leave question (online popup 36): her
//   leaving passes the room on to the others, or closes it.
// - The room passes to the member the hub names when its owner leaves (here, or while this player
//   was still on a match's end menu): that member is told once the room waits (online popup 47)
//   and gets the start button.
// - Member lists (popups 1 and 2, the online popups 3 and 42): P, the pad's Y button or the footer
//   icon opens the list of members for their profiles; K, the left shoulder or its icon opens
//   the kick list (the lobby owner only; the hub refuses anyone else's kick). F, the pad's X
//   button or the invite icon opens the store's invite dialog for the room (our hub stands in:
//   an invitation it delivers reaches the invited player's invitation follower).
//
// States: 0 before input, 1 hide buttons, 2 set up (matching idle), 4 waiting, 5 the owner's start,
//   6 lobby closing and countdown, 7/8 barrier counting and complete, 9 queue running, 10 picker
//   closing, 11 report an interrupted start, 12 reopen the lobby, 13 back to waiting, 14 out-motions
//   for the match, 15 set up the match, 16/17 a member left, 18 out-motions for leaving, 19 leave,
//   20 done.
// Motions ("internet/standby_club_2p.narc" / "internet/standby_club_4p.narc", scenes
//   "standby_club_2p" / "standby_club_4p", draw layer 80): "pos_button_2"/"pos_button_3" "in"
//   (waited, 0), "out" (waited, 1 or 7); "index_room", "vs_panel", "mark_ok", "time", "3p_vs"
//   "in"/"out"; "button" x3 "on" (waited, 2), "off", "press" (waited, 3), "loop_on", "loop_off",
//   "loop_black"; per place: "machiuke_Np" or "machiuke_chara_Np", "machiuke_panel_Np",
//   "machiuke_info_Np" "in"/"out"; "greeting_Np" "in"/"out"; "league_comp_Np" "in", "loop",
//   "out", poses "typ_icon1".."typ_icon6"; "sankauketuke" copies "in", "out", "loop";
//   "mark_ok" copies "in", "loop", "out"; "latency_icon" copies "in", "out", poses "typ_Np".
// Leaves to: screen 13 (classic) or 14 (fever), the character select, kept below; or back.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/online/greeting_picker.h"
#include "menus/online/standby_link.h"
#include "menus/online/standby_panels.h"
#include "menus/online/standby_rules.h"
#include "menus/online/standby_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/online_records.h"
#include "src/game/online/room_info.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu::online {
namespace club_standby {

namespace On = Gumo::Online;

constexpr const char* kPopTable = "vosk/text/network/networkpopJapanese.mtx";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = standby_panels::kTextDrawLayer;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004, kSeGreeting = 1030, kSeArrive = 4000;
constexpr int32_t kGreetingFrames = 300;
constexpr uint32_t kProbeFrames = 10;
constexpr int32_t kCountdownTick = 60;
constexpr uint32_t kPlaces = 4;
// Popup 0 is the owner's leave question (online popup 36: "yes" leaves as cancel does), 1 and 2
// the member lists, 3 the greeting picker, 4 the notice that the room came to this player.
constexpr int32_t kPopupLeaveQuestion = 0;
// These are slots in this screen's popup table (ReservePopups, OpenPopup, GetPopup). The kPopupId
// values further down are the numbers CreateInternetPopup builds from; the two must not be mixed
// up.
constexpr int32_t kPopupProfiles = 1, kPopupKicks = 2;
constexpr int32_t kPopupPicker = 3;
constexpr int32_t kPopupOwnerLeft = 4;
constexpr uint32_t kPopupIdLeaveQuestion = 36, kPopupIdProfiles = 3, kPopupIdKicks = 42, kPopupIdOwnerLeft = 47;
constexpr uint32_t kLeaveYes = 1;
constexpr uint8_t kKeyK = 0x25, kKeyP = 0x19, kKeyF = 0x21;
// Bits handed to Input().KeepPointerDevice by the K and P keys and by the footer icons. The lists
// themselves open in one place, OnAction, so the checks for ownership and a running start are made
// there for keys, icons and pad alike.
constexpr uint32_t kAddKickList = 0x200, kAddProfileList = 0x800;
constexpr int32_t kPresenceRoomClassic = 11, kPresenceRoomFever = 12;
// Values of RoomMessage::a. For a greeting, b is the greeting index plus one; for a probe, b is
// the sender's clock in microseconds.
constexpr uint32_t kKindGreeting = 0, kKindProbe = 1;

// The order of the numbers is used: OnAction compares with kRoomComplete and the start button with
// kRoomOwnerStart. A new state has to be placed with both tests in mind, and GoState has to know
// whether it is one the room can come back to.
enum State : int32_t {
    kRoomNone = 0,
    kRoomHideButtons = 1,
    kRoomSetUp = 2,
    kRoomWaiting = 4,
    kRoomOwnerStart = 5,
    kRoomClosing = 6,
    kRoomCounting = 7,
    kRoomComplete = 8,
    kRoomQueueRunning = 9,
    kRoomPickerClosing = 10,
    kRoomReportInterrupted = 11,
    kRoomReopen = 12,
    kRoomBackToWaiting = 13,
    kRoomOutForMatch = 14,
    kRoomSetUpMatch = 15,
    kRoomMemberLeft = 16,
    kRoomMemberLeftReplay = 17,
    kRoomOutForLeaving = 18,
    kRoomLeave = 19,
    kRoomDone = 20,
};
// Ids given to WaitMotion and handed back to OnWaitMotionEnd, where the next step is chosen. They
// also let IsWaitMotionDone and LayoutButtons recognise which wait is pending.
enum Command : uint32_t {
    kCmdIn = 0,
    kCmdOut = 1,
    kCmdCursor = 2,
    kCmdPressed = 3,
    kCmdRowGone = 7,
    kCmdRowBack = 9,
};
// The values serve as column_, as indexes of buttons_, as area ids in the pointer tables and as
// image cells of the button logo. Renumbering one use means renumbering them all.
enum Button : int32_t { kButtonGreeting = 0, kButtonReady = 1, kButtonStart = 2 };

constexpr MenuCursorLink kLinks[] = {
    {"none", 1, 2, 3, 4, 1, 1, 1, 1, 0},     {"none", -1, 0, -1, -1, 0, 0, 0, 0, 0}, {"none", 0, -1, -1, -1, 0, 0, 0, 0, 0},
    {"none", -1, -1, -1, 0, 0, 0, 0, 0, 0},  {"none", -1, -1, 0, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
// The numbers of the left and right targets in the first kLinks entry, as OnCursorMove receives
// them. The links give a direction only; which button is chosen is kept in column_.
enum Direction : int32_t { kDirLeft = 3, kDirRight = 4 };

// Edges are fractions of a 1920 by 1080 screen; left and top belong to the area, right and bottom
// do not. Ids below 10 are buttons, 96 is the kick list, 97 the profile list, 98 cancel, 99 decide
// and 100 the invite dialog.
struct Area {
    int32_t id;
    float l, t, r, b;
};
// The owner's layout with three buttons. A pointer at (960, 850) becomes (0.5, 0.787) and falls in
// area 1, the ready button; with the two-button table below, the same point lies in the gap
// between 0.490 and 0.508 and hits nothing.
constexpr Area kAreas3[] = {{0, 0.189f, 0.777f, 0.386f, 0.859f}, {1, 0.399f, 0.746f, 0.596f, 0.835f},
                            {2, 0.612f, 0.724f, 0.807f, 0.808f}, {96, 0.417f, 0.884f, 0.438f, 0.928f},
                            {97, 0.505f, 0.893f, 0.526f, 0.930f}, {100, 0.591f, 0.893f, 0.612f, 0.933f},
                            {98, 0.732f, 0.893f, 0.768f, 0.936f}, {99, 0.827f, 0.893f, 0.864f, 0.928f}};
// The layout with two buttons has no area 96, since the kick list belongs to the owner.
constexpr Area kAreas2[] = {{0, 0.297f, 0.759f, 0.490f, 0.849f}, {1, 0.508f, 0.731f, 0.704f, 0.821f},
                            {97, 0.483f, 0.893f, 0.506f, 0.930f}, {100, 0.603f, 0.893f, 0.625f, 0.933f},
                            {98, 0.732f, 0.893f, 0.768f, 0.936f}, {99, 0.827f, 0.893f, 0.864f, 0.928f}};

using standby_panels::Ended;
using standby_panels::IsMotion;
using standby_panels::Play;
using standby_panels::SetToEnd;

// One member place.
struct Panel {
    // What the place holds, as opposed to phase_, which tells how far its motions have come. A
    // place can already be kEmpty here while its card is still moving out in phase 3.
    enum PanelState : int32_t { kNew = 0, kPresent = 1, kGreeting = 2, kEmpty = 3 };
    // Stays false for places beyond the room's limit, which have no layers or texts bound.
    // SetPanelState, UpdatePanel and IsBusy test it, so such a place is left alone and never
    // counts as busy.
    bool setUp = false;
    // True while the texts below belong to a member whose card is shown or still leaving;
    // FillTexts draws nothing without it.
    bool hasInfo = false;
    int32_t state = kNew;
    int32_t greeting = -1;
    int32_t greetingTimer = 0;
    bool readyShown = false;
    // The league-top badge: wanted from the member's card, shown once it has come in; its phase
    // 0 settling, 1 to come in after the card, 2 settled.
    bool topWanted = false, topShown = false;
    uint32_t topPhase = 0;
    uint8_t topKind = 0;
    // Starts at -1, which no signal level equals, so the first UpdatePanel takes the change branch
    // and sets the icon's visibility even for level 0.
    int32_t level = -1;
    char16_t name[18] = {};
    uint32_t rankStep = 0, hometown = 0, rate = 0, character = 0;
    // panel and info are bound in the two-member scene only; with four places they stay empty
    // handles and main carries the whole card. TextLayer picks the layer that holds the text
    // boxes.
    TideWalkLayerHandle main, greetingLayer, sign, mark, top, latency, panel, info;
    MessageManager* nameText = nullptr;
    MessageManager* fields[3] = {};
    // Asks UpdatePanel to lay the texts out again on its next pass. Set it after changing a name,
    // a state or the visibility of texts, or the old text stays up while the card is still.
    bool textsDirty = true;
};

// The member lists read the room through the waiting room's link.
class MemberList final : public MemberListLink {
public:
    explicit MemberList(StandbyLink* link) : link_(link) {}
    uint32_t GetMemberLimit() override { return link_ != nullptr ? link_->GetMemberLimit() : 0; }
    // Answers false without a link, for an index outside the four places or the current member
    // count, and when the link has no card. A member whose name is empty is listed as "-", so the
    // row does not look vacant.
    bool GetMemberName(uint32_t index, std::u16string* name) override {
        On::MemberInfo info{};
        if (link_ == nullptr || index >= kPlaces || index >= link_->GetMemberCount() || !link_->GetMemberInfo(index, &info)) return false;
        name->clear();
        for (size_t i = 0; i < std::size(info.name) && info.name[i] != 0; ++i) name->push_back(info.name[i]);
        if (name->empty()) name->push_back(u'-');
        return true;
    }
    void KickMember(uint32_t slot) override {
        if (link_ != nullptr && link_->IsLobbyOwner()) link_->KickMember(slot);
    }
    void ShowMemberProfile(uint32_t member) override {
        if (link_ != nullptr) link_->ShowMemberProfile(member);
    }
    // -1 stands for no place: there is no link or no matching to take the index from.
    int32_t GetOwnPlace() override {
        return link_ != nullptr && link_->HasMatching() ? static_cast<int32_t>(link_->GetOwnIndex()) : -1;
    }

private:
    StandbyLink* link_;
};

// The screen runs as a state machine (StepState) beside per-place motion phases (UpdatePanel).
// Link callbacks change the room's picture or are held back, pressed buttons take effect when
// their motion ends, and sends wait as pending flags until the link is idle. Every use of link_
// must allow for a null link.
class ClubStandbyScreen final : public CommonPopupOwnerMenuTask {
public:
    ClubStandbyScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : CommonPopupOwnerMenuTask(sequencer), link_(GetStandbyLink()) {
        messagesA_ = a;
        messagesB_ = b;
        SetInputAccepted(false);
        // Setting the handler and starting the barrier may already deliver events, while no panel
        // is bound yet. With defer_ up, arrivals and departures are only stored, and the Clear
        // below drops them: kRoomSetUp reads the whole room from the link later.
        defer_ = true;
        if (link_ != nullptr) {
            link_->SetMemberHandler(&ClubStandbyScreen::MemberThunk, this);
            link_->StartBarrier();
        }
        defer_ = false;
        deferred_.Clear();
        SetCursorTable(&kLinkTable);
        // One greeting number is split into the first number of its group of three and the column
        // within it: 4 gives page 3 and column 1. The sum of the two is what gets stored again on
        // the way out.
        const uint32_t c = On::GetClubGreetingCursor() % kGreetingCount;
        greetingColumn_ = static_cast<int32_t>(c % 3);
        greetingPage_ = static_cast<int32_t>(c - c % 3);
        if (link_ != nullptr) {
            link_->GetRoomInfo(&room_);
            // panels_, rings_ and phase_ have four entries and the scenes offer two to four
            // places, so the limit and the own index from the link are brought into range before
            // they are used as loop bounds or indexes.
            maxMembers_ = std::clamp<uint32_t>(link_->GetMemberLimit(), 2, kPlaces);
            ownIndex_ = std::min<uint32_t>(link_->GetOwnIndex(), kPlaces - 1);
        }
        four_ = maxMembers_ > 2;
        const char* scene = four_ ? "standby_club_4p" : "standby_club_2p";
        // If the project does not load there is no scene player. Layer() then returns empty
        // handles and the screen goes on without its pictures, which is why code here tests
        // GetScenePlayer() before calling it directly.
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, four_ ? "internet/standby_club_4p.narc" : "internet/standby_club_2p.narc")) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, scene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
        }
        lists_.AddList(GetScenePlayer(), "button", 3);
        // One copy for each place of this room, indexed by place. The lists must be filled before
        // BindPanels, which takes its sign, mark and latency layers from them.
        lists_.AddList(GetScenePlayer(), "sankauketuke", static_cast<int32_t>(maxMembers_));
        lists_.AddList(GetScenePlayer(), "mark_ok", static_cast<int32_t>(maxMembers_));
        lists_.AddList(GetScenePlayer(), "latency_icon", static_cast<int32_t>(maxMembers_));
        // The buttons stay hidden until the room lays them out: drawn before, they stood for a
        // frame where the template puts them.
        for (int i = 0; i < 3; ++i) {
            buttons_[i] = lists_.GetLayer("button", i);
            buttons_[i].SetVisible(false);
        }
        for (const char* l : {"greeting_tmb1", "greeting_tmb2", "greeting_tmb3", "greeting_tmb_arrow"}) Layer(l).SetVisible(false);
        for (const char* c2 : {"pw", "pw_box", "sysfont"}) Layer("index_room").GetCast(c2).SetVisible(false);
        BindPanels();
        Layer("time").SetVisible(false);
        Play(Layer("time"), kMotionOut);
        Layer("index_room").GetCast("sab_index_logo").SetImageCell(room_.ruleType == 1 ? 1 : 0);
        if (four_) Layer("3p_vs").SetVisible(maxMembers_ == 3);
        SetHintLayout(20);
        whiteBox = true;
        ReservePopups(5);
        RegisterPopup(kPopupLeaveQuestion, CreateInternetPopup(kPopupIdLeaveQuestion, this));
        RegisterPopup(kPopupOwnerLeft, CreateInternetPopup(kPopupIdOwnerLeft, this));
        // The member list popups read the room through this link, so it is set before they are
        // created.
        SetMemberListLink(&memberList_);
        RegisterPopup(kPopupProfiles, CreateInternetPopup(kPopupIdProfiles, this));
        RegisterPopup(kPopupKicks, CreateInternetPopup(kPopupIdKicks, this));
        RegisterPopup(kPopupPicker, GreetingPicker::Create(this, true));
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
        log::Info("online: room waiting room for lobby %" PRIu64 " (%u places) as member %u",
                  link_ != nullptr ? link_->GetLobbyId() : 0, maxMembers_, ownIndex_);
    }
    // The order counts. Handlers go first, so no callback reaches a screen being torn down; the
    // popups go before the member list link is cleared, as they may still read through
    // memberList_, which lives in this object.
    ~ClubStandbyScreen() override {
        ClearHandlers();
        if (link_ != nullptr) link_->ResetBarrier();
        DestroyPopups();
        SetMemberListLink(nullptr);
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        for (auto& b : buttons_) b.ReleaseRef();
        for (Panel& p : panels_)
            for (auto* l : {&p.main, &p.greetingLayer, &p.sign, &p.mark, &p.top, &p.latency, &p.panel, &p.info}) l->ReleaseRef();
    }

    // Until this call state_ is kRoomNone, for which StepState does nothing, so the room is not
    // shown before the screen may take input.
    void OnInputStart() override { GoState(kRoomHideButtons); }

    uint32_t HitTestPointer(int x, int y) override {
        const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
        // The picker takes the whole pointer test while it is open, so the buttons behind it
        // cannot be hit.
        if (GetCurrentPopup() == kPopupPicker) {
            return static_cast<GreetingPicker*>(GetPopup(kPopupPicker))->HitTestPointer(x, y);
        }
        if (GetCurrentPopup() != -1 || !IsIdle()) return kHitNone;
        const Area* areas = buttonCount_ == 3 ? kAreas3 : kAreas2;
        const size_t n = buttonCount_ == 3 ? std::size(kAreas3) : std::size(kAreas2);
        for (size_t i = 0; i < n; ++i) {
            const Area& a = areas[i];
            if (fx < a.l || fx >= a.r || fy < a.t || fy >= a.b) continue;
            if (a.id < 10) {
                // A start button that may not be pressed is no target at all: hovering does not
                // move the cursor to it either.
                if (a.id == kButtonStart && !StartAllowed()) return kHitNone;
                if (Input().IsMouseInUse() && column_ != a.id && introDone_ && !countdownRunning_) {
                    // The cursor is moved by way of OnCursorMove so that look and sound match a
                    // key press. That call steps one to the left, so column_ is first set one too
                    // high: for the start button, 3 and then 2.
                    column_ = a.id + 1;
                    OnCursorMove(kDirLeft);
                }
                // Decide is reported only once the cursor is on this button, because OnAction acts
                // on column_ and not on the pointer's position.
                return column_ == a.id ? kHitDecide : kHitNone;
            }
            if (a.id == 98) return kHitCancel;
            if (a.id == 99) return kHitDecide;
            // The footer icons act here and then answer kHitNone, so a click on them is not also
            // taken as decide or cancel.
            if (Input().TakeMouseClick(true)) {
                if (a.id == 96) Input().KeepPointerDevice(kAddKickList);
                if (a.id == 97) Input().KeepPointerDevice(kAddProfileList);
                if (a.id == 100) OpenInviteOverlay();
            }
            return kHitNone;
        }
        return kHitNone;
    }

    bool OnCursorMove(int32_t direction) override {
        if (!introDone_ || countdownRunning_ || row_ != 0) return false;
        if (direction != kDirLeft && direction != kDirRight) return false;
        // column_ may leave the valid range here, to -1 or one past the last button; RefreshCursor
        // wraps it before it is used as an index.
        column_ += direction == kDirLeft ? -1 : 1;
        RefreshCursor(false);
        PlaySe(kSeCursor);
        return false;
    }

    void OnAction(uint32_t action, int32_t) override {
        if (!introDone_) return;
        switch (state_) {
            case kRoomQueueRunning: case kRoomPickerClosing: case kRoomOutForMatch: case kRoomSetUpMatch:
            case kRoomOutForLeaving: case kRoomLeave: case kRoomDone:
                return;
            default:
                break;
        }
        if (action == kActionDecide) {
            // The switch above has already turned away the leaving and queue states. What this
            // still stops is a press during the way back to waiting or after a member has left (11
            // to 13, 16, 17), unless the countdown is running.
            if (state_ > kRoomComplete && !countdownRunning_) return;
            if (row_ == 0 && column_ == kButtonStart && !StartAllowed()) return;
            if (column_ < 0 || column_ >= buttonCount_) return;
            Play(buttons_[column_], kMotionPress);
            // Nothing is toggled or started yet: the press takes effect in OnWaitMotionEnd under
            // kCmdPressed. column_ must still name the same button then.
            WaitMotion(buttons_[column_].Get(), kCmdPressed);
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            // A raised ready flag swallows cancel. It is lowered, or, during the countdown, left
            // as it is with just the sound; leaving takes another press with the flag down.
            if (ownReady_) {
                if (!countdownRunning_) ToggleReady();
                PlaySe(kSeBack);
                return;
            }
            if (countdownRunning_) return;
            // The answer "yes" sets leaveConfirmed_ and calls this action again, which then passes
            // this test. If the question popup could not be created, the owner leaves without
            // being asked.
            if (!leaveConfirmed_ && link_ != nullptr && link_->IsLobbyOwner() && GetPopup(kPopupLeaveQuestion) != nullptr) {
                OpenPopup(kPopupLeaveQuestion);
                PlaySe(kSeBack);
                log::Info("online: room waiting room asks the owner before leaving");
                return;
            }
            // Leaving is spread over several steps: the out-motion ends in kCmdOut, which leaves
            // the lobby, and kRoomLeave waits for the session before going back. leaveKind_ must
            // be set now because kCmdOut reads it, and it also makes FillTexts leave the cards
            // blank.
            leaveKind_ = 1;
            SetInputAccepted(false);
            PlayScreenMotions(false);
            GoState(kRoomOutForLeaving);
            PlaySe(kSeBack);
            ClearHandlers();
            log::Info("online: leaving the room waiting room");
        } else if (action == kActionX) {
            if (startPhase_ == 2 || link_ == nullptr) return;
            PlaySe(kSeDecide);  // the sign-in module's invite hook does nothing more
        } else if (action == kActionY || action == kActionLeftShoulder) {
            const bool kick = action == kActionLeftShoulder;
            // startPhase_ 2 means the lobby has been closed for the start, so neither list may be
            // opened over it any more.
            if (startPhase_ == 2 || link_ == nullptr || !link_->HasMatching()) return;
            if (kick && !link_->IsLobbyOwner()) return;
            const int32_t popup = kick ? kPopupKicks : kPopupProfiles;
            if (GetPopup(popup) == nullptr) return;
            OpenPopup(popup);
            log::Info("online: room member list open (%s)", kick ? "kicks" : "profiles");
            // The flag is needed besides hiding the texts: a panel that is refilled while the list
            // is open would otherwise show its name again, as FillTexts sets the visibility from
            // namesHidden_.
            namesHidden_ = true;
            for (uint32_t i = 0; i < maxMembers_; ++i)
                if (panels_[i].nameText != nullptr) panels_[i].nameText->SetVisible(false);
            PlaySe(kSeDecide);
        }
    }

    // Popups report back here with their result. The greeting picker is not handled here;
    // TakePickerResult polls it instead.
    void OnPopupClosed(int32_t index, uint32_t result) override {
        if (index == kPopupLeaveQuestion) {
            log::Info("online: room waiting room leave question answered %s", result == kLeaveYes ? "yes" : "no");
            if (result != kLeaveYes) return;
            leaveConfirmed_ = true;
            // Runs the cancel branch a second time, now with leaveConfirmed_ up. Had the own ready
            // flag been raised meanwhile, that branch would lower it instead of leaving.
            OnAction(kActionCancel, 0);
            return;
        }
        if (index == kPopupOwnerLeft) return;
        if (index != kPopupProfiles && index != kPopupKicks) return;
        log::Info("online: room member list closed");
        namesHidden_ = false;
        // The names are not shown here directly; the next UpdatePanel lays them out with
        // namesHidden_ down.
        for (uint32_t i = 0; i < maxMembers_; ++i) panels_[i].textsDirty = true;
    }

    // A look played over the cursor button's "on" (a member arriving relays the buttons, the start
    // button shows whether it may be pressed) ends the cursor's wait: the looping look never ends,
    // and the screen would take no input again.
    bool IsWaitMotionDone() override {
        if (GetWaitMotionId() == kCmdCursor && column_ >= 0 && column_ < buttonCount_ &&
            !IsMotion(buttons_[column_], kMotionOn))
            return true;
        return CommonPopupOwnerMenuTask::IsWaitMotionDone();
    }

    // Each finished wait picks the next step by its id. The result is true only where a further
    // wait has been started, after the greeting button's press; the other ids end the waiting.
    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kCmdIn:
                // The anchors have come to rest, so PlaceButtons need not follow them any longer.
                // introDone_ opens cursor, actions and the notice of inherited ownership.
                relayout_ = false;
                introDone_ = true;
                Play(Layer("vs_panel"), "loop");
                AttachToMenuFrame(3);
                log::Info("online: room waiting room ready");
                return false;
            case kCmdOut:
                relayout_ = false;
                // leaveKind_ decides where the shared out-motion leads: 2 goes on to the match
                // with the lobby kept, anything else leaves the lobby first.
                if (leaveKind_ == 2) {
                    GoState(kRoomSetUpMatch);
                } else {
                    if (link_ != nullptr) link_->LeaveLobby();
                    GoState(kRoomLeave);
                }
                return false;
            case kCmdCursor:
                // "on" and "off" are short transitions and have to be followed by a looping look.
                // Buttons showing something else, such as the black look, are left untouched.
                for (int i = 0; i < buttonCount_; ++i) {
                    if (IsMotion(buttons_[i], kMotionOn)) Play(buttons_[i], kMotionLoopOn);
                    else if (IsMotion(buttons_[i], kMotionOff)) Play(buttons_[i], LoopLook(i, false));
                }
                return false;
            case kCmdPressed:
                Play(buttons_[column_], kMotionLoopOn);
                if (column_ == kButtonGreeting) {
                    // The greeting button sends the whole button row out before the picker opens.
                    // row_ 1 records that; TakePickerResult brings the row back and sets row_ to
                    // 0.
                    row_ = 1;
                    Play(ButtonAnchorLayer(), kMotionOut);
                    relayout_ = true;
                    WaitMotion(ButtonAnchorLayer().Get(), kCmdRowGone);
                    return true;
                }
                if (column_ == kButtonReady) ToggleReady();
                // The state may have moved on while the press motion ran, for instance because
                // everybody became ready. A start is begun only from the states before
                // kRoomOwnerStart, so one already under way is not restarted.
                if (column_ == kButtonStart && state_ < kRoomOwnerStart) GoState(kRoomOwnerStart);
                return false;
            case kCmdRowGone:
                relayout_ = false;
                // The picker is a popup: it takes this screen's input while it is open.
                OpenPopup(kPopupPicker);
                pickerOpen_ = true;
                return false;
            case kCmdRowBack:
                relayout_ = false;
                return false;
            default:
                return false;
        }
    }

    void Update() override {
        Keys();
        ++frame_;
        // The base update comes before the room's own steps, and the panels and buttons come last,
        // so phases and anchors changed by a state or a closed picker show in the same frame.
        CommonPopupOwnerMenuTask::Update();
        TakePickerResult();
        StepState();
        StepCountdown();
        for (uint32_t i = 0; i < maxMembers_; ++i) UpdatePanel(i);
        PlaceButtons();
    }

    int32_t roomState() const { return state_; }
    bool memberListOpen() const { return GetCurrentPopup() == kPopupProfiles || GetCurrentPopup() == kPopupKicks; }

private:
    // ---- set-up of the places ----

    void BindPanels() {
        for (uint32_t i = 0; i < kPlaces; ++i) {
            const std::string p = std::to_string(i + 1) + "p";
            Panel& panel = panels_[i];
            // Places the room does not have are hidden and left with setUp false.
            if (i >= maxMembers_) {
                for (const std::string& l : {"machiuke_" + p, "greeting_" + p, "league_comp_" + p}) Layer(l.c_str()).SetVisible(false);
                continue;
            }
            panel.sign = lists_.GetLayer("sankauketuke", static_cast<int32_t>(i));
            panel.mark = lists_.GetLayer("mark_ok", static_cast<int32_t>(i));
            panel.latency = lists_.GetLayer("latency_icon", static_cast<int32_t>(i));
            panel.top = Layer(("league_comp_" + p).c_str());
            panel.greetingLayer = Layer(("greeting_" + p).c_str());
            Play(panel.sign, kMotionOut);
            // Playing "out" and jumping to its end gives the resting hidden pose at once, so no
            // leaving motion is seen while the screen opens.
            SetToEnd(panel.sign);
            // Parked at x 2000 until UpdatePanel puts the mark on its anchor.
            const float away[2] = {2000.0f, 0.0f};
            panel.mark.GetCast("mark_ok").SetPositionAndScale(away, nullptr);
            if (GetScenePlayer() != nullptr) GetScenePlayer()->SampleAnimationStart(panel.latency, ("typ_" + p).c_str());
            Play(panel.latency, kMotionOut);
            SetToEnd(panel.latency);
            panel.latency.SetVisible(false);
            if (four_) {
                panel.main = Layer(("machiuke_" + p).c_str());
                panel.sign.GetCast("mark_club").SetPositionAndScale(away, nullptr);
                // The sign of place i sits at its anchor (place 0 is never empty).
                float pos[2] = {}, scale[2] = {};
                // Places 0 and 1 both read the anchor "2p", place 2 reads "3p" and place 3 "4p".
                // Place 0 needs a valid name only, since its sign is hidden further down.
                Layer("pos_sankauketuke").GetCast(("pos_sankauketuke_" + std::to_string(std::max<uint32_t>(i, 1) + 1) + "p").c_str())
                    .GetWorldPositionAndScale(pos, scale);
                panel.sign.GetCast("wait_root").SetPositionAndScale(pos, nullptr);
            } else {
                panel.main = Layer(("machiuke_chara_" + p).c_str());
                panel.panel = Layer(("machiuke_panel_" + p).c_str());
                panel.info = Layer(("machiuke_info_" + p).c_str());
            }
            panel.top.SetVisible(false);
            if (i == 0) panel.sign.SetVisible(false);
            panel.nameText = standby_panels::MakePanelText(this, nullptr);
            panel.fields[0] = standby_panels::MakePanelText(this, kPopTable);  // rank step
            panel.fields[1] = standby_panels::MakePanelText(this, kPopTable);  // hometown
            panel.fields[2] = standby_panels::MakePanelText(this, nullptr);    // rate
            // Must come before SetPanelState below, which returns at once for a place that is not
            // set up.
            panel.setUp = true;
            main(i).GetCast((p + "_logo").c_str()).SetImageCell(i == ownIndex_ ? 0 : 1);
            SetPanelState(i, Panel::kEmpty, true);
        }
    }
    TideWalkLayerHandle main(uint32_t i) const { return panels_[i].main; }
    TideWalkLayerHandle TextLayer(uint32_t i) const { return four_ ? panels_[i].main : panels_[i].info; }

    // ---- handlers ----

    static void MemberThunk(void* context, uint32_t kind, uint32_t index, const On::MemberInfo* info) {
        static_cast<ClubStandbyScreen*>(context)->OnMemberEvent(kind, index, info);
    }
    static void MessageThunk(void* context, uint32_t member, const uint8_t* payload, uint16_t length) {
        static_cast<ClubStandbyScreen*>(context)->OnRoomMessage(member, payload, length);
    }
    // Both callbacks carry this object as a plain pointer, so they have to be taken back before it
    // is destroyed and as soon as the screen starts leaving for good.
    void ClearHandlers() {
        if (link_ == nullptr) return;
        link_->SetMemberHandler(nullptr, nullptr);
        link_->SetMessageHandler(nullptr, nullptr);
    }

    void OnMemberEvent(uint32_t kind, uint32_t index, const On::MemberInfo* info) {
        if (index >= kPlaces) return;
        // The samples belong to whoever held this place before the event; keeping them would mix
        // two members' delays in one average.
        rings_[index].Clear();
        const uint32_t oldCount = memberCount_;
        memberCount_ = link_ != nullptr ? link_->GetMemberCount() : 0;
        // A held-back kMemberInfo is stored and still handled at once, while arrivals and
        // departures wait for the replay.
        if (defer_) {
            deferred_.Store(kind, index, info);
            if (kind != StandbyLink::kMemberInfo) return;
        }
        // A place in motion cannot take a new member or lose one without cutting its motion short,
        // so the event waits until StepWaiting or kRoomMemberLeft finds the places still.
        if (index < maxMembers_ && IsBusy(index)) {
            deferred_.Store(kind, index, info);
            if (kind != StandbyLink::kMemberInfo) return;
        }
        // Once the screen is on its way out, the cards are leaving too and must not be brought
        // back by a late event.
        if (leaveKind_ != 0) return;
        if (kind == StandbyLink::kMemberPlaced) {
            if (index == 0) ownerPlaced_ = true;
            memberChange_ = true;
            // The newcomer has not seen the own ready flag, so it is sent again although it has
            // not changed.
            readySendPending_ = true;
            if (index != ownIndex_) log::Info("online: room member %u arrived", index);
            if (index < maxMembers_) {
                SetPanelState(index, Panel::kPresent, false);
                On::MemberInfo copy{};
                CopyMemberInfo(info, &copy);
                FillPanel(index, copy);
            }
        } else if (kind == StandbyLink::kMemberLeaving) {
            firstChanged_ = std::min<uint32_t>(firstChanged_, index);
            // Members above the one who left may take lower places, so these cards go out
            // together: if member 1 of four leaves, places 1, 2 and 3 empty and place 0 stays.
            // RefreshMembers later fills them again, starting at firstChanged_.
            for (uint32_t i = index; i < maxMembers_; ++i) SetPanelState(i, Panel::kEmpty, false);
            // The start may no longer be allowed, so the cursor steps back to the ready button,
            // which both layouts have.
            if (row_ == 0 && column_ == kButtonStart) {
                column_ = kButtonReady;
                RefreshCursor(false);
            }
            memberChange_ = true;
            memberLeft_ = true;
            ownerPlaced_ = false;
            log::Info("online: room member %u left", index);
            // The way back is the last state the room settled in (GoState): a member leaving while
            // the picker closes for the start goes back to the running queue, which sees the barrier
            // fall back.
            state_ = kRoomMemberLeft;
        } else if (kind == StandbyLink::kMemberInfo) {
            // New card data or a new owner: the room is read again as a whole and the buttons are
            // laid out anew, since two buttons may have become three or the other way round.
            RefreshMembers(true);
        }
        RefreshMemberListNames(GetPopup(kPopupProfiles));
        RefreshMemberListNames(GetPopup(kPopupKicks));
        // Compares the counts rather than the kind of event, so an event that leaves the number of
        // members as it was makes no arrival sound.
        if (memberCount_ > oldCount) PlaySe(kSeArrive);
    }

    // The entries are copied out first because OnMemberEvent may store an event again if its place
    // is still moving; walking the live store would mix old and new entries.
    void ReplayDeferred() {
        defer_ = false;
        MemberEventEntry copy[DeferredMemberEvents::kCapacity];
        const uint32_t n = deferred_.TakeAll(copy);
        for (uint32_t i = 0; i < n; ++i) OnMemberEvent(copy[i].kind, copy[i].index, &copy[i].info);
    }

    void OnRoomMessage(uint32_t member, const uint8_t* payload, uint16_t length) {
        if (length == 0 || member >= kPlaces || member == ownIndex_) return;
        RoomMessage msg;
        if (!ReadRoomMessage(payload, length, &msg)) return;
        if (leaveKind_ != 0 || msg.a != kKindProbe) {
            // b is the greeting index plus one: 0 means none, 1 is greeting 0. The upper bound
            // keeps a number from the network inside the greeting table.
            if (msg.b != 0 && msg.b - 1 < kGreetingCount) ShowGreeting(member, static_cast<int32_t>(msg.b - 1));
            return;
        }
        // A probe without the reply flag is sent back with its b unchanged. On return the sender
        // sets its own clock against its own earlier value, so the two machines' clocks need not
        // agree.
        if (msg.reply != 1) {
            RoomMessage answer;
            answer.a = kKindProbe;
            answer.b = msg.b;
            answer.reply = 1;
            SendTo(member, answer);
        } else {
            rings_[member].Add(LocalMicroseconds(), msg.b);
        }
    }

    // ---- the state step ----

    void GoState(int32_t state) {
        state_ = state;
        switch (state) {
            // These states pass on by themselves and are no place to come back to, so returnState_
            // keeps the last settled one. A member leaving during kRoomCounting thus leads back to
            // kRoomCounting, which then checks the barrier again.
            case kRoomOwnerStart: case kRoomOutForMatch: case kRoomSetUpMatch: case kRoomMemberLeft:
            case kRoomMemberLeftReplay: case kRoomOutForLeaving: case kRoomLeave: case kRoomDone:
            case kRoomPickerClosing:
                break;
            default:
                returnState_ = state;
                break;
        }
    }
    // The link works on requests over several frames; most states wait for this before they read
    // the barrier or send the next request. Without a link there is nothing to wait for.
    bool Idle() const { return link_ == nullptr || !link_->IsMatchingBusy(); }
    // The room's own popups (the member lists, the leave question, the notice that the room came to
    // this player) close once a start is under way; the greeting picker closes its own way.
    void CloseRoomPopups() {
        const int32_t current = GetCurrentPopup();
        if (current != -1 && current != kPopupPicker) OpenPopup(-1);
    }
    // Compared by order in the states below: above collecting means a start is under way, below
    // counting means it fell back.
    uint32_t Barrier() const { return link_ != nullptr ? link_->GetBarrierState() : 0; }

    // Runs one state per frame. A GoState inside a case takes effect on the next call, so the
    // link's busy flag is looked at again between two requests.
    void StepState() {
        switch (state_) {
            case kRoomHideButtons:
                for (auto& b : buttons_) b.SetVisible(false);
                GoState(kRoomSetUp);
                break;
            case kRoomSetUp:
                if (!Idle()) break;
                if (link_ != nullptr) {
                    // Set only now, not in the constructor, so greetings and probes are not
                    // handled before the room is being laid out.
                    link_->SetMessageHandler(&ClubStandbyScreen::MessageThunk, this);
                    link_->SuspendQueue();
                }
                for (uint32_t i = 0; i < maxMembers_; ++i) {
                    panels_[i].state = Panel::kEmpty;
                }
                RefreshMembers(true);
                PlayScreenMotions(true);
                // Blocks cursor and actions until kCmdIn reports the end of the in-motion started
                // just above.
                introDone_ = false;
                GoState(kRoomWaiting);
                SetInputAccepted(true);
                break;
            case kRoomWaiting:
                StepWaiting();
                break;
            case kRoomOwnerStart:
                if (link_ != nullptr) link_->SendForce();
                // 1 asks kRoomClosing to close the lobby and start the countdown. A start by
                // everyone being ready sets the same value in StepWaiting, so both ways meet
                // there.
                startPhase_ = 1;
                log::Info("online: the room owner starts the match");
                GoState(kRoomClosing);
                break;
            case kRoomClosing:
                if (!Idle()) break;
                // The start was lost before the lobby was closed, so this goes straight back to
                // waiting and skips kRoomReopen.
                if (Barrier() < StandbyLink::kBarrierCounting) {
                    GoState(kRoomBackToWaiting);
                    SetInputAccepted(true);
                    break;
                }
                // A member list open at rest closes first; the start goes on once it is on its way out.
                if ((GetCurrentPopup() == kPopupProfiles || GetCurrentPopup() == kPopupKicks) && IsPopupSettled()) {
                    CloseRoomPopups();
                    break;
                }
                if (startPhase_ == 1) {
                    // From 1 to 2 happens once per start, so the lobby is closed and the clock
                    // reset a single time. Value 2 also blocks the invite dialog and the member
                    // lists.
                    startPhase_ = 2;
                    if (link_ != nullptr) link_->CloseLobby();
                    if (!countdownRunning_) Play(Layer("time"), kMotionIn);
                    // Has to be up before the button looks are chosen below: LoopLook answers the
                    // black look for the ready button only while the countdown runs.
                    countdownRunning_ = true;
                    tick_ = 0;
                    countdown_ = 1;
                    if (row_ == 0) {
                        // During the countdown greeting is the button left to use, so the cursor
                        // is put there directly, without the "on" motion and its wait.
                        column_ = kButtonGreeting;
                        for (int i = 0; i < buttonCount_; ++i) Play(buttons_[i], i == 0 ? kMotionLoopOn : LoopLook(i, false));
                    }
                    log::Info("online: room start under way; lobby closed");
                }
                CloseRoomPopups();
                GoState(kRoomCounting);
                break;
            case kRoomCounting:
                if (!Idle()) break;
                // Anything above collecting moves on, and kRoomComplete looks closer. Falling back
                // from here needs the lobby opened again, as it was closed one state earlier.
                if (Barrier() > StandbyLink::kBarrierCollecting) {
                    GoState(kRoomComplete);
                } else {
                    GoState(kRoomReopen);
                    SetInputAccepted(true);
                }
                break;
            case kRoomComplete:
                if (!Idle()) break;
                // Three outcomes: complete starts the queue, below counting undoes the start, and
                // a barrier still counting leaves the state as it is for another look next frame.
                if (Barrier() == StandbyLink::kBarrierComplete) {
                    if (link_ != nullptr) link_->StartQueue(false);
                    CloseRoomPopups();
                    log::Info("online: every room member agrees; the queue starts");
                    GoState(kRoomQueueRunning);
                } else if (Barrier() < StandbyLink::kBarrierCounting) {
                    GoState(kRoomReopen);
                    SetInputAccepted(true);
                }
                break;
            case kRoomQueueRunning:
                if (!Idle()) break;
                SendPendingGreeting();
                if (Barrier() > StandbyLink::kBarrierCollecting) {
                    // The queue may be running well before the clock is done; the screen moves on
                    // only after StepCountdown has ended the countdown. Greetings are still sent
                    // meanwhile.
                    if (!countdownRunning_) {
                        state_ = kRoomPickerClosing;
                        SetInputAccepted(false);
                    }
                } else {
                    // The way back runs through three more states, reporting the interrupted
                    // start, opening the lobby and resetting the screen, each waiting for the link
                    // to be idle.
                    if (link_ != nullptr) link_->StopQueue();
                    log::Warn("online: a room member left during the start; back to waiting");
                    GoState(kRoomReportInterrupted);
                    SetInputAccepted(true);
                }
                break;
            case kRoomPickerClosing:
                if (pickerOpen_) {
                    // Asked again each frame until TakePickerResult has seen the picker closed and
                    // dropped pickerOpen_; only then may the out-motions start.
                    static_cast<GreetingPicker*>(GetPopup(kPopupPicker))->RequestClose();
                    break;
                }
                state_ = kRoomOutForMatch;
                // Must be set before the out-motion ends, as kCmdOut reads it to go to the match
                // instead of leaving the lobby.
                leaveKind_ = 2;
                PlayScreenMotions(false);
                break;
            case kRoomReportInterrupted:
                if (!Idle()) break;
                if (link_ != nullptr) link_->ReportInterruptedStart();
                GoState(kRoomReopen);
                break;
            case kRoomReopen:
                if (!Idle()) break;
                if (link_ != nullptr) link_->OpenLobby();
                GoState(kRoomBackToWaiting);
                break;
            case kRoomBackToWaiting:
                if (!Idle()) break;
                if (countdownRunning_) Play(Layer("time"), kMotionOut);
                countdownRunning_ = false;
                startPhase_ = 0;
                // Every button is first set to the "on" loop, so RefreshCursor below can send the
                // unselected ones through "off" and from there to their proper look. It leaves a
                // black button alone, so without this step the ready button would stay black.
                for (int i = 0; i < buttonCount_; ++i) Play(buttons_[i], kMotionLoopOn, false);
                // The barrier that fell back cleared every member's ready flag, this one's too: the
                // ready button shows what the others now see.
                if (ownReady_ && (link_ == nullptr || !link_->IsMemberReady(ownIndex_))) ToggleReady();
                RefreshMembers(false);
                RefreshCursor(false);
                log::Info("online: the room is waiting again");
                GoState(kRoomWaiting);
                break;
            case kRoomSetUpMatch:
                // The match is set up from the member count and own index, so a session still at
                // work is waited for first.
                if (link_ != nullptr && link_->IsSessionBusy()) break;
                SetUpMatch();
                state_ = kRoomDone;
                break;
            case kRoomMemberLeft:
                // Nothing is refilled while a card is still going out, or the leaving member's
                // motion would be cut off.
                if (AnyBusy()) break;
                // ownerPlaced_ is lowered by a departure and raised by an arrival at place 0, so
                // here it means the room was placed anew afterwards. The held-back events are then
                // replayed before the refill; otherwise reading the link is enough.
                if (memberLeft_ && ownerPlaced_) {
                    ReplayDeferred();
                    state_ = kRoomMemberLeftReplay;
                } else {
                    RefreshMembers(false);
                    state_ = returnState_;
                }
                break;
            case kRoomMemberLeftReplay:
                // A firstChanged_ of 0xFFFFFFFF means no place is marked, and the loop then starts
                // at place 0.
                for (uint32_t i = firstChanged_ >= kPlaces ? 0 : firstChanged_; i < maxMembers_; ++i)
                    panels_[i].state = Panel::kEmpty;
                RefreshMembers(false);
                state_ = returnState_;
                break;
            case kRoomLeave:
                // LeaveLobby was called when the out-motion ended; going back waits until the
                // session has finished with it.
                if (link_ != nullptr && link_->IsSessionBusy()) break;
                On::SetClubGreetingCursor(static_cast<uint32_t>(greetingPage_ + greetingColumn_));
                BackMenu();
                state_ = kRoomDone;
                break;
            default:
                break;
        }
    }

    // The idle work of the room, in this order: held-back events, the notice of ownership, sends,
    // the start button's look and the marks, and last the check whether a start has begun.
    void StepWaiting() {
        if (!AnyBusy() && deferred_.count() > 0) ReplayDeferred();
        // The room came to this player because its owner left: told once the room is up and free.
        if (introDone_ && row_ == 0 && GetCurrentPopup() == -1 && IsIdle() && link_ != nullptr &&
            GetPopup(kPopupOwnerLeft) != nullptr && link_->TakeInheritedOwnership()) {
            OpenPopup(kPopupOwnerLeft);
            log::Info("online: the room's owner left; this player owns the room now");
        }
        if (Idle()) {
            SendPendingGreeting();
            // The flag gathers changes: raising and lowering ready between two idle moments sends
            // one message with the latest value.
            if (readySendPending_) {
                readySendPending_ = false;
                if (link_ != nullptr) link_->SendReady(ownReady_);
            }
            SendProbes();
        }
        // With the picker open the button row is away, so looks and marks are left until it is
        // back.
        if (row_ == 0) {
            if (!AreMembersSettled(false)) {
                // startLookPending_ makes this happen once per unsettled spell. It is taken down
                // in the branch below, where the start button gets its proper look again.
                if (!startLookPending_) {
                    if (column_ == kButtonStart) {
                        column_ = kButtonReady;
                        RefreshCursor(false);
                    }
                    if (buttonCount_ == 3) Play(buttons_[kButtonStart], "loop_black", false);
                    startLookPending_ = true;
                }
            } else {
                // Marks follow the link's flags and only while the cards are settled, so a mark
                // never comes in on a card that is still moving.
                for (uint32_t i = 0; i < maxMembers_; ++i)
                    SetReadyMark(i, link_ != nullptr && link_->IsMemberReady(i));
                if (memberChange_ || startLookPending_) {
                    // After a change of members the cursor does not stay on start, so a press
                    // meant for the earlier group does not start the match with another.
                    if (column_ == kButtonStart && memberChange_) {
                        column_ = kButtonReady;
                        RefreshCursor(false);
                    }
                    if (buttonCount_ == 3) Play(buttons_[kButtonStart], StartAllowed() ? kMotionLoopOff : "loop_black", false);
                    memberChange_ = startLookPending_ = false;
                }
            }
        }
        // The barrier can leave collecting without this player's doing: all members are ready, or
        // the owner started. The start then follows the same path as the owner's own.
        if (Barrier() > StandbyLink::kBarrierCollecting) {
            startPhase_ = 1;
            GoState(kRoomClosing);
            SetInputAccepted(true);
        }
    }

    // K, P and F (newly pressed), and the pad's X button for the invite dialog; only while no popup
    // is open and the screen is idle.
    void Keys() {
        if (GetCurrentPopup() != -1 || !IsIdle()) return;
        if (Input().IsKeyTriggered(kKeyK)) Input().KeepPointerDevice(kAddKickList);
        if (Input().IsKeyTriggered(kKeyP)) Input().KeepPointerDevice(kAddProfileList);
        if (Input().IsKeyTriggered(kKeyF) || Input().IsTriggered(0, kButtonX)) OpenInviteOverlay();
    }

    void OpenInviteOverlay() {
        if (link_ == nullptr || startPhase_ == 2) return;
        log::Info("online: invite dialog for lobby %" PRIu64, link_->GetLobbyId());
        link_->OpenInviteDialog();
    }

    // Hands the room over to the match: the link's online data, the room's rule, the presence text
    // and the greeting cursor are stored before the screen is left, since the next screen no
    // longer has this object.
    void SetUpMatch() {
        const uint32_t members = link_ != nullptr ? link_->GetMemberCount() : 0;
        if (link_ != nullptr) link_->SetUpOnlineMatch(members, ownIndex_);
        // The rule comes back from the stored room record. Value 1 is classic and picks rule 1,
        // the classic presence and the first exit; any other value is treated as fever.
        const uint32_t ruleType = On::SetClubRoomInfo(room_);
        const uint32_t exit = ruleType == 1 ? kScreenExitToCharaSelectOnline : kScreenExitToCharaSelectOnline2;
        ClearHandlers();
        // Copied, changed in one field and written back, so the other settings stay as they were.
        Gumo::GameSettingRecord setting = *Gumo::GetGameSetting();
        setting.rule = ruleType == 1 ? 1 : 0;
        Gumo::SetGameSetting(setting);
        SetRichPresenceKind(&presence_, ruleType == 1 ? kPresenceRoomClassic : kPresenceRoomFever);
        SetRichPresenceValues(&presence_, static_cast<int32_t>(members), kPresenceUnset, kPresenceUnset);
        UpdateRichPresence(&presence_);
        On::SetClubGreetingCursor(static_cast<uint32_t>(greetingPage_ + greetingColumn_));
        log::Info("online: room match set up (%s rule, %u members, member %u)", ruleType == 1 ? "classic" : "fever",
                  members, ownIndex_);
        GoToMenu(exit, true);
    }

    // ---- members ----

    // A hidden balloon plays no motion (hidden layers are not advanced, so one set to its end frame
    // never reports its end): only a shown balloon can keep its place busy. Counted while hidden,
    // every place stayed busy for good and member events held back were never replayed.
    bool IsBusy(uint32_t i) const {
        const Panel& p = panels_[i];
        const bool balloonMoving = p.greetingLayer.IsVisible() && !Ended(p.greetingLayer);
        // phase_ alone is not enough: a balloon coming in already has phase 0, and it still keeps
        // the place busy until its motion has ended.
        return p.setUp && (phase_[i] != 0 || !Ended(p.main) || balloonMoving);
    }
    bool AnyBusy() const {
        for (uint32_t i = 0; i < maxMembers_; ++i)
            if (IsBusy(i)) return true;
        return false;
    }
    // Counts the places at rest with a member and compares them with the link's count. With three
    // members and one card still arriving (phase 5), two against three answers false. One member
    // alone is settled, but with needTwo the answer is false, so nobody can start an empty room.
    bool AreMembersSettled(bool needTwo) const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < maxMembers_; ++i) {
            const Panel& p = panels_[i];
            if (p.setUp && phase_[i] < 3 && p.state != Panel::kEmpty && Ended(p.main)) ++n;
        }
        const uint32_t count = link_ != nullptr ? link_->GetMemberCount() : 0;
        if (n != count) return false;
        return !needTwo || n >= 2;
    }
    bool StartAllowed() const { return AreMembersSettled(true); }

    // Takes the link's current members as the truth and redraws from there, so it can be called
    // after any mix of events. A place in use shows its card at once, without waiting for the
    // waiting sign to go; an unused one lets its card leave.
    void RefreshMembers(bool relayoutButtons) {
        for (auto& r : rings_) r.Clear();
        memberCount_ = link_ != nullptr ? link_->GetMemberCount() : 0;
        ownIndex_ = link_ != nullptr ? std::min<uint32_t>(link_->GetOwnIndex(), kPlaces - 1) : 0;
        const bool owner = link_ == nullptr || link_->IsLobbyOwner();
        // Besides a requested layout, this catches the moment the player becomes owner while two
        // buttons are showing. With the picker open (row_ 1) it is skipped; TakePickerResult lays
        // the buttons out afterwards.
        if (row_ == 0 && (relayoutButtons || (owner && buttonCount_ == 2))) LayoutButtons();
        // Limits the redraw to the places from the lowest changed one up, so members below a
        // departure keep their cards still.
        const uint32_t from = firstChanged_ >= kPlaces ? 0 : firstChanged_;
        for (uint32_t i = from; i < maxMembers_; ++i) {
            On::MemberInfo info{};
            if (link_ != nullptr && link_->GetMemberInfo(i, &info)) {
                SetPanelState(i, Panel::kPresent, true);
                CopyMemberInfo(&info, &info);
                FillPanel(i, info);
            } else {
                SetPanelState(i, Panel::kEmpty, false);
            }
        }
        firstChanged_ = 0xFFFFFFFFu;
    }

    // Call this after SetPanelState has made the place present. That call clears the badge's
    // wanted flag, and SetTopMarkWanted ignores an empty place, so the other order would lose the
    // badge.
    void FillPanel(uint32_t i, const On::MemberInfo& info) {
        Panel& p = panels_[i];
        p.hasInfo = true;
        std::memcpy(p.name, info.name, sizeof p.name);
        // The name comes from another player's machine; the forced terminator keeps the text
        // routines inside the array.
        p.name[17] = 0;
        p.rankStep = info.rankStep;
        // Zero means no hometown in the first field, and the second is shown instead.
        p.hometown = info.hometown != 0 ? info.hometown : info.otherHometown;
        p.rate = info.rate;
        // Clamped because it is used as an image cell number below.
        p.character = static_cast<uint32_t>(Gumo::ClampCharacterId(info.character));
        p.textsDirty = true;
        const std::string n = std::to_string(i + 1) + "p";
        main(i).GetCast((n + "_chara").c_str()).SetImageCell(static_cast<int32_t>(p.character));
        main(i).GetCast((n + "_logo").c_str()).SetImageCell(i == ownIndex_ ? 0 : 1);
        p.topKind = info.bestClass;
        SetTopMarkWanted(i, info.master != 0);
    }

    // The badge comes in once the member's card has arrived (UpdatePanel); off, it goes out now.
    void SetTopMarkWanted(uint32_t i, bool on) {
        Panel& p = panels_[i];
        if (p.state == Panel::kEmpty || p.topWanted == on) return;
        p.topWanted = on;
        if (on) {
            // Phase 1 leaves the motion to UpdatePanel, which plays it once the card's own "in"
            // has ended; played now, the badge would come in ahead of its card.
            p.topPhase = 1;
        } else if (!IsMotion(p.top, kMotionOut)) {
            Play(p.top, kMotionOut);
        }
    }

    // Phases: 0 idle, 1 balloon in, 3 leaving, 5 arriving.
    void SetPanelState(uint32_t i, int32_t state, bool immediate) {
        Panel& p = panels_[i];
        if (!p.setUp) return;
        // Taken before p.state is overwritten at the end, as it decides whether an arriving member
        // needs the full entrance.
        const bool wasEmpty = p.state == Panel::kEmpty || p.state == Panel::kNew;
        if (state == Panel::kEmpty) {
            for (auto* l : {&p.mark, &p.top, &p.main, &p.greetingLayer, &p.latency, &p.panel, &p.info}) Play(*l, kMotionOut, false);
            p.greeting = -1;
            p.greetingTimer = 0;
            p.readyShown = p.topWanted = p.topShown = false;
            // Immediate means no leaving motion: texts go and the layers jump to their end,
            // leaving just the sign to wait for (phase 4). Otherwise phase 3 keeps the texts on
            // the card until it has gone.
            if (immediate) {
                p.hasInfo = false;
                ClearTexts(i);
                for (auto* l : {&p.main, &p.panel, &p.info, &p.greetingLayer}) SetToEnd(*l);
                if (i > 0 && !IsMotion(p.sign, kMotionIn) && !IsMotion(p.sign, "loop")) Play(p.sign, kMotionIn);
                phase_[i] = 4;
            } else {
                phase_[i] = 3;
            }
        } else if (state == Panel::kPresent) {
            if (i > 0 && !IsMotion(p.sign, kMotionOut)) Play(p.sign, kMotionOut, false);
            Play(p.mark, kMotionOut, false);
            Play(p.top, kMotionOut, false);
            SetToEnd(p.top);
            p.readyShown = p.topWanted = p.topShown = false;
            p.greeting = -1;
            // Immediate skips the wait for the sign and plays the card at once (phase 6). A place
            // that was empty goes through phase 5, which lets the sign leave first. If a member
            // was already there, neither applies and the card stays while its contents change.
            if (immediate) {
                SetToEnd(p.sign);
                Play(p.greetingLayer, kMotionOut);
                SetToEnd(p.greetingLayer);
                for (auto* l : {&p.main, &p.panel, &p.info}) {
                    l->SetVisible(true);
                    Play(*l, kMotionIn, false);
                }
                phase_[i] = 6;
            } else if (wasEmpty) {
                phase_[i] = 5;
            }
            p.latency.SetVisible(false);
        }
        p.state = state;
        p.textsDirty = true;
    }

    void SetReadyMark(uint32_t i, bool on) {
        Panel& p = panels_[i];
        // Does nothing if the mark already shows this value, so StepWaiting can call it every
        // frame without restarting the motion.
        if (p.state == Panel::kEmpty || p.readyShown == on) return;
        p.readyShown = on;
        p.mark.SetVisible(true);
        Play(p.mark, on ? kMotionIn : kMotionOut, false);
    }

    void ShowGreeting(uint32_t i, int32_t greeting) {
        if (i >= maxMembers_) return;
        Panel& p = panels_[i];
        p.greeting = greeting;
        // The index picks this place's own copy of the balloon texture, so several members can
        // show different greetings at once.
        standby_panels::ReplaceSceneTexture(GetProject(), GetScenePlayer(), "greeting_01_bc3", static_cast<int>(i),
                                            table_.GetPicturePath(static_cast<uint32_t>(greeting)));
        // Only a place at rest starts a balloon. During an arrival or departure the picture is
        // exchanged but the phase is left alone, so the card's motion is not broken off.
        if (p.setUp && phase_[i] == 0) {
            if (p.state != Panel::kEmpty) PlaySe(kSeGreeting);
            if (p.state != Panel::kEmpty) phase_[i] = 1;
            p.state = Panel::kGreeting;
        }
        log::Info("online: greeting %d from member %u", greeting, i);
    }

    // ---- panel update (every frame) ----

    void UpdatePanel(uint32_t i) {
        Panel& p = panels_[i];
        if (!p.setUp) return;
        const std::string n = std::to_string(i + 1) + "p";
        // Marks follow their anchors.
        float pos[2] = {}, scale[2] = {};
        (four_ ? p.main : p.main).GetCast(("pos_kettei_" + n).c_str()).GetWorldPositionAndScale(pos, scale);
        // Repeated every frame because the anchor moves along with the card.
        p.mark.GetCast("mark_ok").SetPositionAndScale(pos, nullptr);
        TextLayer(i).GetCast("pos_latency_icon").GetWorldPositionAndScale(pos, scale);
        p.latency.GetCast("pos").SetPositionAndScale(pos, nullptr);
        if (four_ && i > 0) {
            Layer("pos_sankauketuke").GetCast(("pos_sankauketuke_" + n).c_str()).GetWorldPositionAndScale(pos, scale);
            p.sign.GetCast("mark_club").SetPositionAndScale(pos, nullptr);
        }
        // Latency.
        const uint32_t level = p.state == Panel::kEmpty || i == ownIndex_ ? 0 : On::LatencyToSignalLevel(rings_[i].Average());
        if (static_cast<int32_t>(level) != p.level) {
            p.level = static_cast<int32_t>(level);
            // Levels 1 to 4 show image cells 0 to 3, so level 3 uses cell 2. Level 0, which is
            // also forced for the own place and an empty one, hides the icon.
            p.latency.SetVisible(level >= 1 && level <= 4);
            if (level >= 1 && level <= 4) {
                p.latency.GetCast("latency_icon").SetImageCell(static_cast<int32_t>(level) - 1);
                Play(p.latency, kMotionIn, false);
            }
        }
        if (p.readyShown && IsMotion(p.mark, kMotionIn) && p.mark.IsAnimationEnded()) Play(p.mark, "loop");
        if (p.topWanted != p.topShown) {
            // The badge takes two steps: phase 1 waits for the card's entrance and plays the
            // badge's "in", then phase 0 waits for that to end and changes to the loop. topShown
            // becoming equal to topWanted stops this block.
            if (p.topPhase == 0 && IsMotion(p.top, kMotionIn) && p.top.IsAnimationEnded()) {
                Play(p.top, "loop");
                p.topShown = p.topWanted;
                p.topPhase = 2;
            } else if (p.topPhase == 1 && p.state != Panel::kEmpty && IsMotion(p.main, kMotionIn) &&
                       p.main.IsAnimationEnded()) {
                standby_panels::PlayTopBadge(GetScenePlayer(), p.top, true, p.topKind);
                p.topPhase = 0;
            }
        }
        // An arrival runs 5, 6, 0; a departure 3, 4, 0; a greeting 1, 0 and, when its timer runs
        // out, 2, 0. AreMembersSettled counts phases below 3 as settled, so a balloon does not
        // block the start but a moving card does.
        switch (phase_[i]) {
            case 1:
                if (!Ended(p.main)) break;
                p.greetingLayer.SetVisible(true);
                standby_panels::ColourGreetingBalloon(p.greetingLayer, i);
                Play(p.greetingLayer, kMotionIn);
                p.greetingTimer = kGreetingFrames;
                // In the four-member scene the balloon covers part of the card, so FillTexts is
                // run again to draw the name alone.
                if (four_) p.textsDirty = true;
                phase_[i] = 0;
                break;
            case 2:
                if (!Ended(p.greetingLayer)) break;
                phase_[i] = 0;
                p.greetingTimer = 0;
                p.textsDirty = true;
                break;
            case 3:
                if (!Ended(p.main)) break;
                // The card has gone with its member's texts; the place is empty now.
                p.hasInfo = false;
                ClearTexts(i);
                if (i > 0 && !IsMotion(p.sign, kMotionIn) && !IsMotion(p.sign, "loop")) Play(p.sign, kMotionIn);
                phase_[i] = 4;
                break;
            case 4:
                if (i == 0) {
                    // Place 0 has no visible sign to wait for.
                    phase_[i] = 0;
                } else if (!p.sign || (IsMotion(p.sign, kMotionIn) && p.sign.IsAnimationEnded()) || IsMotion(p.sign, "loop")) {
                    if (!IsMotion(p.sign, "loop")) Play(p.sign, "loop");
                    phase_[i] = 0;
                }
                break;
            case 5:
                // The card waits until the waiting sign has left its place.
                if (i != 0 && !Ended(p.sign)) break;
                for (auto* l : {&p.main, &p.panel, &p.info}) {
                    l->SetVisible(true);
                    Play(*l, kMotionIn);
                }
                phase_[i] = 6;
                break;
            case 6:
                if (!Ended(four_ ? p.main : p.info)) break;
                phase_[i] = 0;
                p.textsDirty = true;
                break;
            default:
                break;
        }
        // The timer is set in phase 1 above and counted down from the same frame on. At zero the
        // balloon goes out, and phase 2 brings the card's other texts back after it.
        if (p.greetingTimer > 0 && --p.greetingTimer == 0) {
            if (!IsMotion(p.greetingLayer, kMotionOut)) Play(p.greetingLayer, kMotionOut);
            phase_[i] = 2;
            p.greeting = -1;
        }
        const bool moving = !Ended(TextLayer(i));
        // While the layer moves, the texts are laid out again each frame, because their boxes move
        // with it; at rest this happens only on request.
        if (p.textsDirty || moving) {
            p.textsDirty = false;
            FillTexts(i, moving);
        }
    }

    void ClearTexts(uint32_t i) {
        Panel& p = panels_[i];
        if (p.nameText != nullptr) p.nameText->Clear();
        for (auto* f : p.fields)
            if (f != nullptr) f->Clear();
    }

    void FillTexts(uint32_t i, bool) {
        Panel& p = panels_[i];
        // Cleared before the early returns, so a place that should show nothing is blank and not
        // left with old text.
        ClearTexts(i);
        const bool hidden = four_ && p.greetingTimer > 0;
        // A leaving card keeps its texts until it has gone.
        if ((p.state == Panel::kEmpty && phase_[i] != 3) || !p.hasInfo || leaveKind_ != 0) return;
        const std::string n = std::to_string(i + 1) + "p";
        TideWalkLayerHandle layer = TextLayer(i);
        PutStringInCastBox(p.nameText, ReadCastTextValues(layer.GetCast(("machiuke_" + n + "_sysfont1").c_str())), p.name, 0,
                           kTextDrawLayer);
        p.nameText->SetVisible(!namesHidden_);
        // While the balloon is up on a four-member card, the name is the only text drawn; the
        // cleared fields stay empty.
        if (hidden) return;
        standby_panels::PutRankStep(p.fields[0], layer.GetCast(("machiuke_" + n + "_sysfont2").c_str()), p.rankStep);
        PutMessageInCastBox(p.fields[1], ReadCastTextValues(layer.GetCast(("machiuke_" + n + "_sysfont3").c_str())), 0,
                            On::HometownTextId(static_cast<int32_t>(p.hometown)), 0, kTextDrawLayer);
        const std::u16string rate = Utf8ToUtf16(std::to_string(p.rate));
        PutStringInCastBox(p.fields[2], ReadCastTextValues(layer.GetCast(("machiuke_" + n + "_sysfont4").c_str())), rate.c_str(), 0,
                           kTextDrawLayer);
        for (auto* f : p.fields) f->SetVisible(true);
    }

    // ---- buttons ----

    TideWalkLayerHandle ButtonAnchorLayer() const { return Layer(buttonCount_ == 3 ? "pos_button_3" : "pos_button_2"); }
    // Gives the look a button rests in. The black looks apply only while the button row is in use
    // (row_ 0): start when it is not allowed, ready during the countdown. They win over selected,
    // so callers need not test for them.
    const char* LoopLook(int button, bool selected) const {
        if (row_ == 0) {
            if (button == kButtonStart && !StartAllowed()) return "loop_black";
            if (button == kButtonReady && countdownRunning_) return "loop_black";
        }
        return selected ? kMotionLoopOn : kMotionLoopOff;
    }
    // Rebuilds the button row for the current owner state. It sets resting looks, not transitions,
    // so it may be called at any time, also when the room passes to this player.
    void LayoutButtons() {
        const bool owner = link_ == nullptr || link_->IsLobbyOwner();
        buttonCount_ = owner ? 3 : 2;
        // The owner's footer names the kick key K too; once the screen is up the frame must be
        // told at once (a stored layout is only read when the screen is built).
        if (IsIdle() || IsPopupOpen()) ChangeHintLayout(buttonCount_ == 3 ? 22 : 20);
        else SetHintLayout(buttonCount_ == 3 ? 22 : 20);
        // The buttons take their loop looks below: a press still waited for would never end.
        if (IsWaitPending() && GetWaitMotionId() == kCmdPressed) DropMotionWait();
        for (int i = 0; i < 3; ++i) {
            if (i >= buttonCount_) {
                buttons_[i].SetVisible(false);
                continue;
            }
            buttons_[i].SetVisible(true);
            // Cell 3 is the ready button's logo while the flag is up, so a new layout does not
            // lose it.
            const int32_t cell = i == kButtonReady && ownReady_ ? 3 : i;
            for (const char* c : {"button_logo_on", "button_logo_off"}) buttons_[i].GetCast(c).SetImageCell(cell);
            Play(buttons_[i], LoopLook(i, i == column_), false);
        }
        // The anchor layer may have changed between the two-button and three-button row, so the
        // positions are taken again even if no anchor is moving.
        relayout_ = true;
        placeOnce_ = true;
    }
    void RefreshCursor(bool sound) {
        // A start button that may not be pressed drops out of the wrap. An owner alone in the room
        // has two choices: right from ready gives 2 and wraps to 0, left from greeting gives -1
        // and wraps to 1.
        const int32_t choosable = buttonCount_ == 3 && !StartAllowed() ? 2 : buttonCount_;
        if (column_ >= choosable) column_ = 0;
        if (column_ < 0) column_ = choosable - 1;
        for (int i = 0; i < buttonCount_; ++i) {
            if (i == column_) {
                Play(buttons_[i], kMotionOn);
            } else if (IsMotion(buttons_[i], kMotionOn) || IsMotion(buttons_[i], kMotionLoopOn)) {
                Play(buttons_[i], kMotionOff);
            }
        }
        // When this motion ends, kCmdCursor turns the transitions into loops.
        WaitMotion(buttons_[column_].Get(), kCmdCursor);
        if (sound) PlaySe(kSeCursor);
    }
    // Changes the flag and its look at once and leaves the sending to StepWaiting, which does it
    // when the link is idle.
    void ToggleReady() {
        ownReady_ = !ownReady_;
        for (const char* c : {"button_logo_on", "button_logo_off"}) buttons_[kButtonReady].GetCast(c).SetImageCell(ownReady_ ? 3 : 1);
        SetReadyMark(ownIndex_, ownReady_);
        readySendPending_ = true;
        log::Info("online: room ready %s", ownReady_ ? "on" : "off");
    }
    void PlaceButtons() {
        // Positions are copied only while something moves or a layout asked for it once.
        if (!relayout_ && !placeOnce_ && Ended(ButtonAnchorLayer())) return;
        placeOnce_ = false;
        const bool two = !four_;
        for (int i = 0; i < buttonCount_; ++i) {
            char anchor[32];
            if (two) {
                // The two-member scene names its anchors by the number of buttons, such as
                // "pos_button3_1" for ready in the owner's row; the four-member scene uses
                // "pos_button_1" in either row.
                std::snprintf(anchor, sizeof anchor, buttonCount_ == 3 ? "pos_button3_%d" : "pos_button2_%d", i);
            } else {
                std::snprintf(anchor, sizeof anchor, "pos_button_%d", i);
            }
            float pos[2] = {}, scale[2] = {};
            ButtonAnchorLayer().GetCast(anchor).GetWorldPositionAndScale(pos, scale);
            buttons_[i].GetCast("button_panel_shadow").SetPositionAndScale(pos, nullptr);
        }
    }

    void PlayScreenMotions(bool in) {
        Play(ButtonAnchorLayer(), in ? kMotionIn : kMotionOut);
        relayout_ = true;
        // One layer, the button anchor, stands for the whole screen: its end is what kCmdIn and
        // kCmdOut report, and the other motions run beside it unwatched.
        WaitMotion(ButtonAnchorLayer().Get(), in ? kCmdIn : kCmdOut);
        if (!in) {
            for (uint32_t i = 0; i < maxMembers_; ++i) {
                Panel& p = panels_[i];
                if (!p.setUp) continue;
                p.greeting = -1;
                // Marks and badges not on show are skipped, since playing "out" on them would make
                // them appear for a moment.
                if (IsMotion(p.mark, kMotionIn) || IsMotion(p.mark, "loop")) Play(p.mark, kMotionOut);
                if (IsMotion(p.top, kMotionIn) || IsMotion(p.top, "loop")) Play(p.top, kMotionOut);
                if (p.state == Panel::kEmpty && i > 0) Play(p.sign, kMotionOut, false);
                if (p.greetingTimer > 0) Play(p.greetingLayer, kMotionOut, false);
                for (auto* l : {&p.latency, &p.main, &p.panel, &p.info}) Play(*l, kMotionOut, false);
                ClearTexts(i);
            }
        }
        for (const char* l : {"index_room", "vs_panel"}) Play(Layer(l), in ? kMotionIn : kMotionOut);
        if (!in && maxMembers_ == 3) Play(Layer("3p_vs"), kMotionOut, false);
    }

    void TakePickerResult() {
        if (!pickerOpen_) return;
        auto* picker = static_cast<GreetingPicker*>(GetPopup(kPopupPicker));
        // Besides the closed picker, the own place must be still: ShowGreeting starts a balloon
        // only in phase 0, and the chosen greeting would otherwise not be seen here.
        if (picker == nullptr || picker->IsOpen() || IsBusy(ownIndex_)) return;
        pickerOpen_ = false;
        if (picker->GetPickerResult() == GreetingPicker::kChosen && picker->GetChosenGreeting() >= 0) {
            ownGreeting_ = picker->GetChosenGreeting();
            greetingPage_ = ownGreeting_ - ownGreeting_ % 3;
            greetingColumn_ = ownGreeting_ % 3;
            ShowGreeting(ownIndex_, ownGreeting_);
            // Shown at once on this side, sent to the others as soon as the link is idle.
            greetingSendPending_ = true;
        }
        SetInputAccepted(true);
        if (row_ == 1) {
            row_ = 0;
            panels_[ownIndex_].textsDirty = true;
            // Called with row_ already back at 0, because LoopLook gives the black looks only
            // then. It also catches a change of owner that was skipped while the picker was open.
            LayoutButtons();
            Play(ButtonAnchorLayer(), kMotionIn);
            relayout_ = true;
            WaitMotion(ButtonAnchorLayer().Get(), kCmdRowBack);
        }
    }

    // ---- network sends ----

    void SendTo(uint32_t member, const RoomMessage& msg) {
        if (link_ == nullptr) return;
        uint8_t bytes[kRoomMessageSize];
        WriteRoomMessage(msg, bytes);
        link_->SendToMember(member, bytes, kRoomMessageSize);
    }
    void SendPendingGreeting() {
        if (!greetingSendPending_ || link_ == nullptr) return;
        greetingSendPending_ = false;
        RoomMessage msg;
        msg.a = kKindGreeting;
        // Plus one, so that 0 can mean no greeting to the receiver.
        msg.b = static_cast<uint32_t>(ownGreeting_) + 1;
        uint8_t bytes[kRoomMessageSize];
        WriteRoomMessage(msg, bytes);
        link_->SendToAll(bytes, kRoomMessageSize);
    }
    void SendProbes() {
        if (frame_ % kProbeFrames != 0) return;
        RoomMessage msg;
        msg.a = kKindProbe;
        // The time of sending travels with the probe and comes back in the answer, so no table of
        // open probes is needed.
        msg.b = LocalMicroseconds();
        for (uint32_t i = 0; i < kPlaces; ++i)
            if (i != ownIndex_) SendTo(i, msg);
    }

    // ---- countdown ----

    void StepCountdown() {
        if (!countdownRunning_) return;
        // The comparison is "greater than", so a step takes 61 frames the first time. The start
        // sets countdown_ to 1 and tick_ to 0: the 61st call takes countdown_ to 0 and ends the
        // clock.
        if (++tick_ > kCountdownTick) {
            countdown_ = std::max(countdown_ - 1, 0);
            tick_ -= kCountdownTick;
        }
        if (countdown_ < 1) {
            SetInputAccepted(false);
            Play(Layer("time"), kMotionOut);
            // kRoomQueueRunning waits for this flag to fall before it leaves for the match. Input
            // is refused from here on; a start that falls back accepts it again.
            countdownRunning_ = false;
            return;
        }
        // Shows the steps left after the current one in two digits: 24 would show 23, and the 1
        // used by the start shows 00.
        Layer("time").GetCast("time_number0").SetImageCell(((countdown_ - 1) / 10) % 10);
        Layer("time").GetCast("time_number1").SetImageCell((countdown_ - 1) % 10);
    }

    // Safe for callers without a scene in that it returns an empty handle, which lets the set-up
    // code run unchanged.
    TideWalkLayerHandle Layer(const char* name) const {
        return GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(name) : TideWalkLayerHandle();
    }

    StandbyLink* link_;
    // Its initialiser reads link_, so link_ has to stay declared above it.
    MemberList memberList_{link_};
    RichPresenceState presence_;
    bool namesHidden_ = false;
    GreetingTable table_;
    InternetTideWalkExt lists_{4};
    TideWalkLayerHandle buttons_[3];
    Panel panels_[kPlaces];
    // The motion phase of each place, 0 at rest; SetPanelState and ShowGreeting start a sequence
    // and UpdatePanel carries it on. The steps are listed in its switch.
    int32_t phase_[kPlaces] = {};
    LatencyRing rings_[kPlaces];
    DeferredMemberEvents deferred_;
    On::RoomInfo room_{};
    uint32_t maxMembers_ = 2;
    uint32_t ownIndex_ = 0;
    uint32_t memberCount_ = 1;
    bool four_ = false;
    int32_t state_ = kRoomNone;
    // Written by GoState alone. Code that assigns state_ directly leaves it untouched, which is
    // how an interrupted step finds its way back.
    int32_t returnState_ = kRoomNone;
    bool introDone_ = false;
    bool startLookPending_ = false;
    bool memberChange_ = false;
    bool memberLeft_ = false;
    bool ownerPlaced_ = false;
    // The lowest place touched by departures since the last RefreshMembers, which sets it to
    // 0xFFFFFFFF for "none". Any value from kPlaces up makes the next refresh start at place 0.
    uint32_t firstChanged_ = 0;
    bool greetingSendPending_ = false;
    bool readySendPending_ = false;
    int32_t ownGreeting_ = -1;
    bool ownReady_ = false;
    // 0 no start, 1 start wanted, 2 lobby closed and start under way. kRoomBackToWaiting returns
    // it to 0.
    uint8_t startPhase_ = 0;
    // 0 staying, 1 leaving the room, 2 leaving for the match. Once it is not 0, member events are
    // ignored and the card texts stay blank.
    uint32_t leaveKind_ = 0;
    bool countdownRunning_ = false;
    int32_t countdown_ = 60;
    int32_t tick_ = 0;
    int32_t buttonCount_ = 2;
    // 0 while the button row is in use, 1 while it is away for the greeting picker.
    int32_t row_ = 0;
    int32_t column_ = kButtonReady;
    int32_t greetingPage_ = 0;
    int32_t greetingColumn_ = 0;
    uint32_t frame_ = 0;
    bool defer_ = false;
    bool pickerOpen_ = false;
    bool leaveConfirmed_ = false;  // the owner answered yes to the leave question
    // While true, PlaceButtons follows the anchors every frame; placeOnce_ asks for a single pass.
    bool relayout_ = true;
    bool placeOnce_ = true;
};

}  // namespace club_standby

// Returns a newly allocated task; nothing here keeps a pointer to it.
MainMenuBaseTask* CreateClubStandbyScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new club_standby::ClubStandbyScreen(sequencer, a, b);
}

}  // namespace gumo::menu::online
