// League waiting room (InternetStandbyPuzzleLeagueTask): menu screen 25, opened by the matching
// screen (23) in its place once the player is in a league lobby. Two member panels (name, rank
// step, rate, league, hometown, area and national positions, character, league-top badge, latency
// icon, greeting balloon, ready mark), a greeting button and a ready button. When both are ready
// the lobby owner starts: the lock-step queue starts, a promotion or demotion notice shows where
// the match can change a rank, a short locked countdown runs and both leave for character select.
//
// Rules of this screen:
// - Members and messages come from the matching module (StandbyLink). Member events before the
//   network side runs (state 1) are held back, the last one only, and replayed once.
// - Every member index from the network is checked against the two panels before it indexes
//   anything; a room message must be exactly 16 bytes. The owner's start command is taken only
//   from member 0 by the guest, the guest's start acknowledgement only from member 1 by the owner.
// - Waiting: once two members are there a 30-step countdown runs (a step every 61 frames), after
//   which a player who is not ready is made ready. Both ready: the owner starts (state 5) and
//   sends the start command; the guest follows on the command (state 3 -> 5). Where a rank can
//   change the owner waits for the guest's acknowledgement within a 5-step countdown and goes
//   back to waiting (the start reported as not counted) without it.
// - In states 2 and 5 the own mark and league-top mark are sent again every 60 frames, and in
//   state 5 the owner's start command too (a guest that missed it follows the next one).
// - Cancel with the own mark up lowers it; with it down (and no countdown) it leaves the lobby.
// - The greeting cursor of the online-menu state is given back on both ways out.
// - The owner leaving: both cards go out with the first two greeting thumbnails; once the guest's
//   card is out, this player's comes in at place 0 and the thumbnails come back in its colour.
//
// States: 0 before input, 1 start (matching idle), 2 waiting (sub-states 0 wait for two members,
//   1 start the 30-step countdown, 2 countdown running, 3 countdown over), 3 guest starting,
//   5 starting, 6 leaving for the match, 7 set up the match, 8 leaving the room, 9 done.
// Motions ("internet/standby_puzzleleague.narc", scene "standby_puzzleleague", draw layer 80):
//   "index_machiuke", "vs_panel" "in"/"out" (both ended: command 0 in, 1 out), "loop";
//   "machiuke_info_Np", "machiuke_chara_Np", "machiuke_panel_Np" "in"/"out" (N = 1, 2);
//   "sankauketuke" "in", "out", "loop"; "greeting_Np" "in", "out"; "league_comp_Np" "in", "loop",
//   "out", poses "typ_icon1".."typ_icon6"; "syoukaku_koukaku_Np" "in_syoukaku", "out_syoukaku",
//   "in_koukaku", "out_koukaku"; "time" "in", "out"; "pos_button_2" "in", "out", "back" (waited,
//   13), "next" (waited, 10); "button" x2 "on", "off", "press" (waited, 2), "loop_on",
//   "loop_off", "loop_black"; "mark_ok" x2 "in", "loop", "out"; "latency_icon" x2 "in", "out",
//   poses "typ_1p", "typ_2p"; "greeting_tmb1".."greeting_tmb3" "in_on"/"in_off",
//   "out_on"/"out_off"; "greeting_tmb_arrow" "in", "out".
// Leaves to: screen 13 (classic) or 14 (fever), the character select, kept below; or back; or
//   the network error scene through error -11 when the opponent is gone at set-up.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/internet/layer_list.h"
#include "menus/online/greeting_picker.h"
#include "menus/online/online_screens.h"
#include "menus/online/standby_link.h"
#include "menus/online/standby_panels.h"
#include "menus/online/standby_rules.h"
#include "menus/online/standby_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/online_records.h"
#include "src/game/rules/player/rule_block.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace league_standby {

namespace On = Gumo::Online;

constexpr const char* kArchive = "internet/standby_puzzleleague.narc";
constexpr const char* kScene = "standby_puzzleleague";
constexpr const char* kPopTable = "vosk/text/network/networkpopJapanese.mtx";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = standby_panels::kTextDrawLayer;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004, kSeGreeting = 1030, kSeArrive = 4000;
constexpr int32_t kSePromotion = 9000, kSeDemotion = 9001;
constexpr int32_t kGreetingFrames = 300;
constexpr int32_t kResendFrames = 60;
constexpr int32_t kCountdownTick = 60;  // a step once the tick exceeds this: every 61 frames
constexpr int32_t kWaitCountdown = 30;
// These numbers index the popup list reserved in the constructor. GetCurrentPopup() is compared
// with them and with -1, which here means that no popup is open.
constexpr int32_t kPopupProfile = 0, kPopupPicker = 1;
using standby_panels::kMemberColours;

// The order of the values matters as well as their names: TakePickerResult compares with
// kLeagueLeavingForMatch, and a state below it still gets its side panel and input back after the
// picker closes. A new waiting or starting state must therefore stay below 6.
enum State : int32_t {
    kLeagueNone = 0,
    kLeagueStart = 1,
    kLeagueWaiting = 2,
    kLeagueGuestStarting = 3,
    kLeagueStarting = 5,
    kLeagueLeavingForMatch = 6,
    kLeagueSetUpMatch = 7,
    kLeagueLeavingRoom = 8,
    kLeagueDone = 9,
};
// OnAction tests kSubStartCountdown to kSubCountdownOver as a range to refuse Cancel, so the three
// must stay adjacent. The sub-state is stepped in StepWaiting alone and keeps its last value while
// the match start runs.
enum SubState : int32_t { kSubWaitTwo = 0, kSubStartCountdown = 1, kSubCounting = 2, kSubCountdownOver = 3 };
// Ids handed to OnWaitMotionEnd. kCmdIn and kCmdOut are held in pendingCommand_ and delivered by
// Update, because they depend on two layers ending; the others are passed with a wait on one
// layer.
enum Command : int32_t {
    kCmdNone = -1,
    kCmdIn = 0,
    kCmdOut = 1,
    kCmdButtonPressed = 2,
    kCmdSidePanelGone = 10,
    kCmdSidePanelBack = 13,
    kCmdGuestPanelGone = 15,
};

// Five entries: "home" and the four directions it leads to; every move is refused so the menu
// cursor stays on "home" and the direction reaches OnCursorMove.
constexpr MenuCursorLink kLinks[] = {
    {"home", 1, 2, 3, 4, 1, 1, 1, 1, 0},      {"up", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"down", -1, -1, -1, -1, 0, 0, 0, 0, 0},  {"left", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    {"right", -1, -1, -1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
// The values equal the position of the entry of that name in kLinks, "home" being 0. Reordering
// one without the other would turn left and right into something OnCursorMove refuses.
enum Direction : int32_t { kDirUp = 1, kDirDown = 2, kDirLeft = 3, kDirRight = 4 };

// A rectangle in fractions of a 1920 by 1080 screen, with left and top inside and right and bottom
// outside. Ids 0 and 1 are also button numbers and cursor positions.
struct Area {
    int32_t id;
    float l, t, r, b;
};
// Area 0 spans x 0.296 to 0.492, which is pixel 569 to 944 of 1920. The rectangles do not overlap,
// so their order does not change the result of HitTestPointer. Id 98 answers as Cancel and 99 as
// Decide, while 100 gives no hit.
constexpr Area kAreas[] = {{0, 0.296f, 0.756f, 0.492f, 0.858f},
                           {1, 0.506f, 0.727f, 0.701f, 0.823f},
                           {100, 0.634f, 0.892f, 0.658f, 0.935f},
                           {98, 0.733f, 0.892f, 0.769f, 0.935f},
                           {99, 0.827f, 0.892f, 0.863f, 0.935f}};

const char* const kPanelLayers[2][3] = {{"machiuke_info_1p", "machiuke_chara_1p", "machiuke_panel_1p"},
                                        {"machiuke_info_2p", "machiuke_chara_2p", "machiuke_panel_2p"}};

using standby_panels::Ended;
using standby_panels::IsMotion;
using standby_panels::Play;

// A member's row as the panel shows it.
struct MemberRow {
    // False for an empty place. RefreshPanels then hides the character and logo, and RefreshTexts
    // clears the texts instead of showing the default numbers.
    bool valid = false;
    char16_t name[18] = {};
    uint32_t character = 0, rankStep = 0, rate = 0, leagueRank = 1, hometown = 0, area = 0, national = 0;
};

// Turns the network record into values the display code can use directly: the name is terminated,
// the character is clamped before it becomes an image cell, and a league rank of 0 is read as 1.
MemberRow RowOf(const On::MemberInfo& info) {
    MemberRow r;
    r.valid = true;
    // Copies the full 36 bytes, 18 UTF-16 units, whatever the length of the name, so info.name
    // must be at least that large. The last unit is then overwritten with the terminator, leaving
    // 17 units of text at most.
    std::memcpy(r.name, info.name, sizeof r.name);
    r.name[17] = 0;
    r.character = static_cast<uint32_t>(Gumo::ClampCharacterId(info.character));
    r.rankStep = info.rankStep;
    r.rate = info.rate;
    r.leagueRank = info.leagueRank == 0 ? 1 : info.leagueRank;
    // The second hometown value stands in when the first is 0. If both are 0 the row keeps 0, and
    // FillMemberTexts prints "-" for the area position.
    r.hometown = info.hometown != 0 ? info.hometown : info.otherHometown;
    r.area = info.hometownRankingPosition;
    r.national = info.nationalRankingPosition;
    return r;
}

// Update drives the screen once a frame, while the member and message callbacks change the same
// marks, rows and panels from the network side. Requests that must wait are kept as flags, such as
// sendPending_, reopenPending_ and pendingCommand_, and are carried out by a later step.
class LeagueStandbyScreen final : public CommonPopupOwnerMenuTask {
public:
    // Builds the whole screen and starts its entrance, but leaves state_ at kLeagueNone, so no
    // network step runs until OnInputStart. Player input stays refused until the kLeagueStart step
    // accepts it.
    LeagueStandbyScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : CommonPopupOwnerMenuTask(sequencer), link_(GetStandbyLink()) {
        messagesA_ = a;
        messagesB_ = b;
        SetInputAccepted(false);
        // Member events are held back until the network side runs (state 1).
        deferring_ = true;
        // The handler gets a raw pointer to this screen, so it has to be removed before the screen
        // goes. ClearHandlers does that on the ways out and in the destructor.
        if (link_ != nullptr) link_->SetMemberHandler(&LeagueStandbyScreen::MemberThunk, this);
        // The stored cursor is brought into the range of the greeting table before
        // RefreshThumbnails and the picker page arithmetic use it.
        greetingCursor_ = static_cast<int32_t>(On::GetLeagueGreetingCursor() % kGreetingCount);
        SetCursorTable(&kLinkTable);
        ownIndex_ = link_ != nullptr ? static_cast<int32_t>(link_->GetOwnIndex()) : 0;
        On::RoomInfo room{};
        // Here 1 is fever and 0 is classic, and a failed room query leaves 0. The game setting
        // counts the other way round, so SetUpMatch swaps the value.
        if (link_ != nullptr && link_->GetRoomInfo(&room)) rule_ = room.ruleType == 1 ? 1 : 0;
        // If the archive does not load there is no scene player, and Layer() then hands out empty
        // handles.
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
        }
        lists_.AddList(GetScenePlayer(), "button", 2);
        lists_.AddList(GetScenePlayer(), "mark_ok", 2);
        lists_.AddList(GetScenePlayer(), "latency_icon", 2);
        for (int i = 0; i < 2; ++i) {
            buttons_[i] = lists_.GetLayer("button", i);
            marks_[i] = lists_.GetLayer("mark_ok", i);
            latency_[i] = lists_.GetLayer("latency_icon", i);
            marks_[i].SetVisible(false);
            latency_[i].SetVisible(false);
            balloons_[i] = Layer(i == 0 ? "greeting_1p" : "greeting_2p");
            topMarks_[i] = Layer(i == 0 ? "league_comp_1p" : "league_comp_2p");
            notices_[i] = Layer(i == 0 ? "syoukaku_koukaku_1p" : "syoukaku_koukaku_2p");
            infos_[i] = Layer(kPanelLayers[i][0]);
            charas_[i] = Layer(kPanelLayers[i][1]);
            panels_[i] = Layer(kPanelLayers[i][2]);
            balloons_[i].SetVisible(false);
            topMarks_[i].SetVisible(false);
        }
        // For the ready button, cell 1 is shown while the own mark is down and cell 2 while it is
        // up. The greeting button keeps cell 0.
        SetButtonLogo(0, 0);
        SetButtonLogo(1, 1);
        Play(buttons_[0], kMotionOff);
        Play(buttons_[1], kMotionOn);
        // The cursor starts on the ready button, matching the "on" motion just played for button
        // 1.
        cursor_ = 1;
        ReservePopups(2);
        RegisterPopup(kPopupProfile, CreateInternetPopup(3, this));
        RegisterPopup(kPopupPicker, GreetingPicker::Create(this, true));
        Layer("index_machiuke").GetCast("sab_index_logo").SetImageCell(rule_);
        RefreshThumbnails();
        // This lasts only for the PlayScreenMotions call below: a guest's screen then does not
        // bring in "sankauketuke", because place 1 is its own. SetPanelsPresent clears the flag
        // again right after.
        if (ownIndex_ == 1) present_[1] = true;
        for (int m = 0; m < 2; ++m) {
            name_[m] = standby_panels::MakePanelText(this, nullptr);
            // Fields 0, 2 and 3 (rank step, league, hometown) get the message table; the league
            // and hometown are put in by message number. Rate and the two positions are plain
            // number strings and need no table.
            for (int f = 0; f < 6; ++f) fields_[m][f] = standby_panels::MakePanelText(this, f == 0 || f == 2 || f == 3 ? kPopTable : nullptr);
        }
        PlayScreenMotions(true);
        // Must follow PlayScreenMotions: it clears both present flags and rests the six panel
        // layers on the last frame of "out". RefreshMemberRecords in kLeagueStart then finds each
        // present member newly arrived and plays the panel in.
        SetPanelsPresent(false, false);
        if (!IsMotion(Layer("time"), kMotionIn)) Play(Layer("time"), kMotionIn);
        // The layer is left in its "in" motion but hidden. StartCountdown decides whether it is
        // seen.
        Layer("time").SetVisible(false);
        // The footer names Back and Decide only: this room reads no invite or profile key.
        SetHintLayout(1);
        whiteBox = true;
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
        log::Info("online: league waiting room for lobby %" PRIu64 " as member %d",
                  link_ != nullptr ? link_->GetLobbyId() : 0, ownIndex_);
    }
    // The handlers go first, so that no network callback can reach a screen whose popups and
    // layers are being released.
    ~LeagueStandbyScreen() override {
        ClearHandlers();
        DestroyPopups();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
        for (auto* set : {&buttons_, &marks_, &latency_, &balloons_, &topMarks_, &notices_, &infos_, &charas_, &panels_})
            for (auto& l : *set) l.ReleaseRef();
    }

    // Lets StepState begin; in kLeagueNone it falls through to its default case and does nothing.
    void OnInputStart() override { state_ = kLeagueStart; }

    // An open picker answers for itself and another open popup blocks the pointer. Otherwise the
    // first rectangle that holds the point decides, and hovering over the other button moves the
    // cursor before the result is worked out, so the same call can already return kHitDecide.
    uint32_t HitTestPointer(int x, int y) override {
        const int32_t popup = GetCurrentPopup();
        if (popup == kPopupPicker) {
            return static_cast<GreetingPicker*>(GetPopup(kPopupPicker))->HitTestPointer(x, y);
        }
        if (popup != -1) return kHitNone;
        if (!IsInputAccepted() || !netReady_ || !introDone_) return kHitNone;
        // Turns the position into the fractions used by kAreas. For example x = 960 gives 0.5,
        // which lies in the gap between the buttons (0.492 to 0.506) and hits neither.
        const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
        for (const Area& a : kAreas) {
            if (fx < a.l || fx >= a.r || fy < a.t || fy >= a.b) continue;
            if (a.id == 0 || a.id == 1) {
                // The cursor must not move during a locked countdown or while a motion is waited
                // for: the end of a button press reads cursor_ to know which button was pressed.
                if (Input().IsMouseInUse() && a.id != cursor_ && !inputLock_ && !IsWaitPending()) MoveCursorTo(a.id);
                return a.id == cursor_ ? kHitDecide : kHitNone;
            }
            if (a.id == 98) return kHitCancel;
            if (a.id == 99) return kHitDecide;
            return kHitNone;
        }
        return kHitNone;
    }

    // With two buttons, left and right both mean the other one. The result is false even after a
    // move, since the cursor shown is cursor_ and not the one of the menu's link table.
    bool OnCursorMove(int32_t direction) override {
        if (GetCurrentPopup() != -1) return false;
        if (inputLock_ || !netReady_ || !introDone_) return false;
        if (direction != kDirLeft && direction != kDirRight) return false;
        MoveCursorTo(cursor_ == 0 ? 1 : 0);
        return false;
    }

    // Both netReady_ and introDone_ are required because the network set-up and the entrance
    // motions end independently, in either order.
    void OnAction(uint32_t action, int32_t) override {
        if (!netReady_ || !introDone_) return;
        if (action == kActionDecide) {
            // Decide waits while the lobby is being opened again, while the room is being left,
            // while the cards change places after the owner left, and while an earlier mark change
            // is still unsent. The last keeps two quick toggles from merging before the opponent
            // hears of the first.
            if (reopenPending_ || state_ == kLeagueLeavingRoom || ownerLeft_ || sendPending_) return;
            // While the start counts down the greeting button (the cursor's) still opens the picker.
            if (state_ != kLeagueWaiting && state_ != kLeagueStarting) return;
            // After the countdown StepWaiting raises the mark itself, so the ready button no
            // longer toggles it. The greeting button still works.
            if (sub_ == kSubCountdownOver && cursor_ == 1) return;
            // The logo changes as soon as the button is pressed, to the mark that will result. The
            // mark itself changes when the press motion ends, in OnWaitMotionEnd.
            if (cursor_ == 1) SetButtonLogo(1, ownMark_ ? 1 : 2);
            Play(buttons_[cursor_], kMotionPress);
            WaitMotionByLayer(buttons_[cursor_], kCmdButtonPressed);
            PlaySe(kSeDecide);
        } else if (action == kActionCancel) {
            if (inputLock_ || reopenPending_ || state_ == kLeagueLeavingRoom || ownerLeft_) return;
            // This covers every sub-state except kSubWaitTwo. Once a second member has been
            // counted, Cancel neither lowers the mark nor leaves the room.
            if (sub_ >= kSubStartCountdown && sub_ <= kSubCountdownOver) return;
            if (ownMark_) {
                SetButtonLogo(1, 1);
                SetOwnMark(false);
                // Only a request: StepWaiting sends the mark once the matching module is idle.
                sendPending_ = true;
                PlaySe(kSeBack);
            } else if (state_ == kLeagueWaiting) {
                // Tells the kCmdOut step that this exit leaves the lobby instead of setting up a
                // match. It must be settled before the out motions end.
                goingToMatch_ = false;
                SetInputAccepted(false);
                PlayScreenMotions(false);
                PlaySe(kSeBack);
                log::Info("online: leaving the league waiting room");
            }
        }
    }

    // Reached in two ways: through a wait on a layer's motion, and from Update for kCmdIn and
    // kCmdOut. The case for the greeting button starts a further wait before it returns, so the
    // press leads on to the side panel and then to the picker.
    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (static_cast<int32_t>(id)) {
            case kCmdIn:
                if (!present_[1]) Play(Layer("sankauketuke"), "loop");
                // Asks PlaceLayers for one last pass at the rest position, after which the
                // duplicated layers are no longer moved each frame.
                settle_ = true;
                Play(Layer("vs_panel"), "loop");
                AttachToMenuFrame(3);
                introDone_ = true;
                return false;
            case kCmdOut:
                // The same exit motions serve both ways out. With goingToMatch_ set the match is
                // set up next; otherwise the lobby is left, and kLeagueLeavingRoom waits until the
                // session is idle before it goes back.
                if (goingToMatch_) {
                    state_ = kLeagueSetUpMatch;
                } else if (state_ != kLeagueLeavingRoom) {
                    if (link_ != nullptr) link_->LeaveLobby();
                    // From here on member events and messages would concern a lobby this player
                    // has left.
                    ClearHandlers();
                    state_ = kLeagueLeavingRoom;
                }
                return false;
            case kCmdButtonPressed:
                if (cursor_ == 0) {
                    // The countdown stays in place while it runs. Otherwise the "time" layer goes
                    // out with the side panel, and TakePickerResult brings it back under the same
                    // test.
                    if (!counting_) Play(Layer("time"), kMotionOut);
                    Play(Layer("pos_button_2"), "next");
                    WaitMotionByName(GetScenePlayer(), "pos_button_2", kCmdSidePanelGone);
                    return true;
                }
                // BeginStart has raised both marks and they must stay up until the start is over,
                // so a press that ends during it does not toggle anything.
                if (state_ != kLeagueStarting) {
                    SetOwnMark(!ownMark_);
                    // A press begun before the countdown ran out can end after it. If it lowered
                    // the mark, StepWaiting raises it again and queues the send; if it raised it,
                    // the regular resend in Update carries it.
                    if (sub_ != kSubCountdownOver) sendPending_ = true;
                }
                Play(buttons_[cursor_], kMotionLoopOn);
                return false;
            case kCmdSidePanelGone:
                // The picker is a popup: it takes this screen's input while it is open.
                OpenPopup(kPopupPicker);
                pickerOpen_ = true;
                return false;
            case kCmdSidePanelBack:
                settle_ = true;
                return false;
            case kCmdGuestPanelGone:
                // Place 1 has finished going out, so the member table is read again. This player
                // now being at place 0 differs from the cleared flag there, which makes the panel
                // come in.
                RefreshMemberRecords(true);
                RefreshButtons();
                // The thumbnails that left with the owner come back, framed in this player's
                // colour as the room's first member.
                RefreshThumbnails();
                PlayThumbnails(true, false);
                // Decide and Cancel are accepted again from here; both were refused while the
                // cards changed places.
                ownerLeft_ = false;
                return false;
            default:
                return false;
        }
    }

    // The order within a frame matters: picker results, greeting timers, texts and finished screen
    // motions come first, then the state step, the resends, the countdown and the placing of
    // layers. A countdown started by the state step is thus already counted in the same frame.
    void Update() override {
        CommonPopupOwnerMenuTask::Update();
        TakePickerResult();
        for (int m = 0; m < 2; ++m) {
            // The timer reaches 0 once, which closes the balloon and shows the character again. A
            // timer already at 0 is skipped, so the "out" motion is not restarted each frame.
            if (greetingTimer_[m] > 0 && --greetingTimer_[m] == 0) {
                Play(balloons_[m], kMotionOut);
                charas_[m].GetCast(m == 0 ? "1p_chara" : "2p_chara").SetVisible(true);
                greetingShown_[m] = false;
            }
        }
        RefreshTexts();
        // Both layers must have ended, which is why a wait on a single layer is not used. The
        // command is cleared before it is handled, so it is carried out once.
        if (pendingCommand_ != kCmdNone && Ended(Layer("index_machiuke")) && Ended(Layer("vs_panel"))) {
            const int32_t command = pendingCommand_;
            pendingCommand_ = kCmdNone;
            OnWaitMotionEnd(nullptr, static_cast<uint32_t>(command));
        }
        // Follows a start that was broken off. Until the matching module is idle and the lobby is
        // open again, the return holds back the state step, the resends, the countdown and the
        // placing of layers.
        if (reopenPending_) {
            if (MatchingBusy()) return;
            if (link_ != nullptr) link_->OpenLobby();
            reopenPending_ = false;
        }
        StepState();
        if (state_ == kLeagueWaiting || state_ == kLeagueStarting) {
            // Counts up to 60 and restarts at 0, so the send falls on every 60th counted frame.
            // The countdown compares differently and steps every 61st.
            if (++refreshTick_ >= kResendFrames) {
                refreshTick_ = 0;
                SendMark();
                SendTopMark();
                // A guest that was not listening yet (still setting up, its handler not set)
                // hears the start command again while the owner's start runs.
                if (state_ == kLeagueStarting && ownIndex_ == 0) SendCount(kStartCommand);
            }
        }
        StepCountdown();
        PlaceLayers();
    }

    // For tests: the state, its sub-state and the marks.
    int32_t roomState() const { return state_; }
    int32_t subState() const { return sub_; }

private:
    // ---- network callbacks ----

    static void MemberThunk(void* context, uint32_t kind, uint32_t index, const On::MemberInfo* info) {
        static_cast<LeagueStandbyScreen*>(context)->OnMemberEvent(kind, index, info);
    }
    static void MessageThunk(void* context, uint32_t member, const uint8_t* payload, uint16_t length) {
        static_cast<LeagueStandbyScreen*>(context)->OnRoomMessage(member, payload, length);
    }
    // Takes the raw pointer to this screen out of the link. Repeating the call is harmless, which
    // lets the destructor make it whatever way the screen was left.
    void ClearHandlers() {
        if (link_ == nullptr) return;
        link_->SetMemberHandler(nullptr, nullptr);
        link_->SetMessageHandler(nullptr, nullptr);
    }

    void OnMemberEvent(uint32_t kind, uint32_t index, const On::MemberInfo* info) {
        if (index >= 2) return;  // a league lobby has two places
        // The record is copied because the event is replayed in a later frame. A second early
        // event overwrites the first, which RefreshMemberRecords makes up for by reading both
        // places before the replay.
        if (deferring_) {
            deferred_ = true;
            deferredKind_ = kind;
            deferredIndex_ = index;
            CopyMemberInfo(info, &deferredInfo_);
            return;
        }
        // Once the exit motions run, a changed panel or badge would play against them, so later
        // member events are dropped.
        if (pendingCommand_ == kCmdOut) return;
        const int m = static_cast<int>(index);
        if (kind == StandbyLink::kMemberPlaced || kind == StandbyLink::kMemberInfo) {
            On::MemberInfo copy{};
            CopyMemberInfo(info, &copy);
            // Without a record the row keeps its earlier contents, yet the place still counts as
            // taken and its panel comes in.
            if (info != nullptr) rows_[m] = RowOf(copy);
            SetTopMark(m, copy.master != 0, copy.bestClass);
            present_[m] = true;
            PlayMemberPanel(m, true, false);
            if (m == 1) Play(Layer("sankauketuke"), kMotionOut, false);
            if (kind == StandbyLink::kMemberPlaced) {
                PlaySe(kSeArrive);
                log::Info("online: league member %d arrived", m);
            }
        } else if (kind == StandbyLink::kMemberLeaving) {
            // When the member leaving is this player, the mark, the kept greeting and the button
            // logo go back to their starting values along with the panel.
            if (m == ownIndex_) {
                SetOwnMark(false);
                ownGreeting_ = -1;
                SetButtonLogo(1, 1);
            }
            // Common to both places. OwnerLeft works on the state left by this, so the owner's
            // mark and badge are already down before this player's are moved to place 0.
            SetMemberMark(m, false);
            SetTopMark(m, false, 0);
            ClearGreeting(m);
            if (m == 1) {
                present_[1] = false;
                rows_[1] = MemberRow();
                PlayMemberPanel(1, false, false);
                Play(Layer("sankauketuke"), kMotionIn);
                log::Info("online: league guest left");
            } else {
                OwnerLeft();
            }
        }
        // This player's place can change from 1 to 0 during an event, so the index is read again
        // after each one. The limit of 1 keeps it within the two-element arrays before
        // RefreshPanels compares with it.
        if (link_ != nullptr) ownIndex_ = std::min<int32_t>(static_cast<int32_t>(link_->GetOwnIndex()), 1);
        RefreshPanels();
    }

    // The owner left: this player becomes member 0. Both cards leave (the owner's and this
    // player's own at place 1); this player's card comes back in at place 0 when the matching
    // module tells of the move, or when the member table is read again once the guest panel is out.
    void OwnerLeft() {
        ownerLeft_ = true;
        log::Info("online: league owner left; this player owns the lobby now");
        // The wait set further down for the guest panel takes the place of the one running now.
        // The step that one would have led to, opening the picker, is therefore done here at once;
        // otherwise the side panel would be gone with no picker to bring it back.
        if (IsWaitPending() && GetWaitMotionId() == kCmdSidePanelGone) {
            OpenPopup(kPopupPicker);
            pickerOpen_ = true;
        } else if (IsWaitPending() && GetWaitMotionId() == kCmdButtonPressed && cursor_ == 1) {
            // The pressed ready button's toggle is dropped: its logo shows the mark as it stands.
            SetButtonLogo(1, ownMark_ ? 2 : 1);
        }
        ownIndex_ = 0;
        present_[0] = false;
        ClearGreeting(0);
        PlayMemberPanel(0, false, false);
        // Place 1's mark and badge are moved to place 0 before they are cleared below; the other
        // order would lose them. The mark is copied directly, not through SetMemberMark, so that
        // it appears in its "loop" further down without playing "in" again.
        mark_[0] = mark_[1];
        SetTopMark(0, topMark_[1], topKind_[1]);
        present_[1] = false;
        ClearGreeting(1);
        PlayMemberPanel(1, false, false);
        // The end of this motion brings kCmdGuestPanelGone, which reads the member table, returns
        // the thumbnails and clears ownerLeft_.
        WaitMotionByLayer(infos_[1], kCmdGuestPanelGone);
        Play(Layer("sankauketuke"), kMotionIn);
        mark_[1] = false;
        SetTopMark(1, false, 0);
        marks_[1].SetVisible(false);
        if (mark_[0]) {
            marks_[0].SetVisible(true);
            Play(marks_[0], "loop");
        } else {
            marks_[0].SetVisible(false);
        }
        // Only thumbnails 1 and 2 leave. The arrow and the third stay in, and the later
        // PlayThumbnails(true, false) does not restart them.
        for (int k = 0; k < 2; ++k) PlayThumbnail(k, false, true);
    }

    // Checks the sender and the size before anything is read, and ignores this player's own
    // messages. Each message is then handled as one kind, with its own rule on who may send it and
    // in which state it counts.
    void OnRoomMessage(uint32_t member, const uint8_t* payload, uint16_t length) {
        if (length == 0 || member >= 2 || static_cast<int32_t>(member) == ownIndex_) return;
        RoomMessage msg;
        if (!ReadRoomMessage(payload, length, &msg)) return;
        const int m = static_cast<int>(member);
        switch (LeagueMessageKindOf(msg)) {
            case LeagueMessageKind::kGreeting:
                // Greetings travel plus one, so b = 1 is greeting 0. The upper limit keeps a
                // number beyond the table from being used for the picture lookup.
                if (msg.b - 1 < kGreetingCount) ShowGreeting(m, static_cast<int32_t>(msg.b - 1));
                break;
            case LeagueMessageKind::kMark:
                // A value of 1 lowers the mark, another value raises it. During the start both
                // marks have been put up by BeginStart, and a late message must not lower one.
                if (state_ != kLeagueStarting) SetMemberMark(m, msg.mark != 1);
                break;
            case LeagueMessageKind::kTopMark:
                // 1 means no badge and higher values are the kind plus 2, so 4 shows kind 2. Kinds
                // outside the six poses are turned into 0 by SetTopMark.
                SetTopMark(m, msg.topMark > 1 && pendingCommand_ != kCmdOut, msg.topMark > 1 ? msg.topMark - 2 : 0);
                break;
            case LeagueMessageKind::kStartAck:
                // Lets the owner's kLeagueStarting step go on to the match when the countdown
                // ends, instead of going back to waiting.
                if (ownIndex_ == 0 && member == 1) proceed_ = true;
                break;
            case LeagueMessageKind::kCount:
                if (ownIndex_ != 1 || member != 0) break;
                if (msg.count == kStartCommand) {
                    // The start is taken up from waiting alone. The owner repeats the command
                    // during its start, and the repeats must not begin the guest's start a second
                    // time.
                    if (state_ == kLeagueWaiting) state_ = kLeagueGuestStarting;
                } else if (state_ == kLeagueStarting || sub_ == kSubCounting) {
                    // The owner sends its value plus one: 11 on the wire sets 10 here. This
                    // corrects the guest's number while its own ticks go on.
                    countdown_ = msg.count - 1;
                    SetDigits(countdown_);
                }
                break;
            case LeagueMessageKind::kNone:
                break;
        }
    }

    // ---- states ----

    void StepState() {
        // At most one state is handled per frame, and a state whose network work is still busy
        // simply tries again in the next. Several states are entered from elsewhere: by
        // OnInputStart, by the start command and by the end of the exit motions.
        switch (state_) {
            case kLeagueStart:
                if (MatchingBusy()) break;
                if (link_ != nullptr) {
                    // Room messages are accepted from this point, once matching is idle. A start
                    // command sent earlier is not heard, which the owner's repeats make up for.
                    link_->SetMessageHandler(&LeagueStandbyScreen::MessageThunk, this);
                    link_->SuspendQueue();
                    ownIndex_ = std::min<int32_t>(static_cast<int32_t>(link_->GetOwnIndex()), 1);
                    On::MemberInfo own{};
                    if (link_->GetMemberInfo(static_cast<uint32_t>(ownIndex_), &own)) SetTopMark(ownIndex_, own.master != 0, own.bestClass);
                }
                state_ = kLeagueWaiting;
                sub_ = kSubWaitTwo;
                RefreshMemberRecords(true);
                // Must be cleared before the replay, or OnMemberEvent would only store the event
                // again. The member table has been read by then, so the replayed event is applied
                // on top of the current rows.
                deferring_ = false;
                if (deferred_) {
                    deferred_ = false;
                    OnMemberEvent(deferredKind_, deferredIndex_, &deferredInfo_);
                }
                SetInputAccepted(true);
                netReady_ = true;
                break;
            case kLeagueWaiting:
                StepWaiting();
                break;
            case kLeagueGuestStarting:
                if (ownIndex_ != 1 || MatchingBusy()) break;
                log::Info("online: league start command received");
                // The order counts: BeginStart raises ownMark_, and Send writes that into the
                // acknowledgement's field a. The guest itself waits for no answer, so it sets
                // proceed_ at once.
                BeginStart(false);
                SendAck();
                proceed_ = true;
                break;
            case kLeagueStarting:
                // counting_ is cleared by StepCountdown when the countdown runs out. Only then is
                // it decided whether the match starts or the room goes back to waiting.
                if (counting_ || MatchingBusy()) break;
                if (proceed_) {
                    if (link_ != nullptr) link_->CloseLobby();
                    state_ = kLeagueLeavingForMatch;
                    // Makes the end of the exit motions lead to kLeagueSetUpMatch, and keeps
                    // RefreshTexts from filling the panels again.
                    goingToMatch_ = true;
                    SetInputAccepted(false);
                    PlayScreenMotions(false);
                    for (int m = 0; m < 2; ++m) {
                        if (stake_[m] != StandbyLink::kNoStake)
                            Play(notices_[m], stake_[m] == StandbyLink::kPromotion ? "out_syoukaku" : "out_koukaku");
                    }
                    // A picker still open is asked to close. TakePickerResult then sees a state of
                    // 6 or more and brings back neither the side panel nor the input.
                    if (pickerOpen_) static_cast<GreetingPicker*>(GetPopup(kPopupPicker))->RequestClose();
                    log::Info("online: league match starts (member %d)", ownIndex_);
                } else {
                    log::Warn("online: the guest did not acknowledge the start; waiting again");
                    if (link_ != nullptr) {
                        // Undoes BeginStart step by step: the queue is stopped, the look of the
                        // buttons, both marks and the notices are taken back, and the lobby is
                        // opened again by Update when matching is idle.
                        link_->StopQueue();
                        link_->ReportInterruptedStart();
                    }
                    reopenPending_ = true;
                    state_ = kLeagueWaiting;
                    sub_ = kSubWaitTwo;
                    // Must come before RefreshButtons, which picks the dark look of the ready
                    // button as long as this is set.
                    startLook_ = false;
                    RefreshButtons();
                    SetMemberMark(0, false);
                    SetMemberMark(1, false);
                    // The two calls above changed what is shown; this one also lowers ownMark_,
                    // the value that is sent. The display part finds nothing left to change.
                    SetOwnMark(false);
                    SetButtonLogo(1, 1);
                    for (int m = 0; m < 2; ++m) HideNotice(m);
                }
                break;
            case kLeagueSetUpMatch:
                if (link_ != nullptr && link_->IsSessionBusy()) break;
                SetUpMatch();
                state_ = kLeagueDone;
                break;
            case kLeagueLeavingRoom:
                if (link_ != nullptr && link_->IsSessionBusy()) break;
                On::SetLeagueGreetingCursor(static_cast<uint32_t>(greetingCursor_));
                BackMenu();
                state_ = kLeagueDone;
                break;
            default:
                break;
        }
    }

    void StepWaiting() {
        // The flag stays set while matching is busy, so the change is delayed and not lost. The
        // mark is sent as it stands at the time of sending.
        if (sendPending_ && !MatchingBusy()) {
            SendMark();
            sendPending_ = false;
        }
        // A badge that has finished coming in goes over to its repeating motion.
        for (int m = 0; m < 2; ++m)
            if (topMark_[m] && IsMotion(topMarks_[m], kMotionIn) && topMarks_[m].IsAnimationEnded()) Play(topMarks_[m], "loop");
        // With no link the count is 0, so neither the countdown nor the start can begin.
        const uint32_t members = link_ != nullptr ? link_->GetMemberCount() : 0;
        switch (sub_) {
            case kSubWaitTwo:
                if (members >= 2) sub_ = kSubStartCountdown;
                break;
            case kSubStartCountdown: {
                // The countdown waits for all six panel layers, three for each member, to finish
                // "in". A panel still moving or on its way out holds it back for another frame.
                bool in = true;
                for (int m = 0; m < 2; ++m)
                    for (const auto* l : {&infos_[m], &charas_[m], &panels_[m]}) in = in && IsMotion(*l, kMotionIn) && l->IsAnimationEnded();
                if (in) {
                    // This countdown does not lock the cursor, so the players can still greet and
                    // toggle their marks while it runs.
                    StartCountdown(kWaitCountdown, false, true);
                    sub_ = kSubCounting;
                }
                break;
            }
            case kSubCounting:
                if (!counting_) {
                    // Also sets inputLock_, so the cursor stays where it is until the match starts
                    // or the opponent leaves.
                    HideCountdown();
                    sub_ = kSubCountdownOver;
                }
                break;
            case kSubCountdownOver:
                if (!ownMark_) {
                    SetOwnMark(true);
                    SetButtonLogo(1, 2);
                    sendPending_ = true;
                }
                break;
            default:
                break;
        }
        // Applies in any later sub-state, so an opponent lost during or after the countdown brings
        // the room back to the beginning of the wait.
        if (sub_ != kSubWaitTwo && members < 2) {
            HideCountdown();
            // Left alone, the player waits for a new opponent and may leave: the hidden countdown's
            // lock (meant for the end of a countdown, where the match follows) would keep them here.
            inputLock_ = false;
            sub_ = kSubWaitTwo;
        }
        // The start waits for both marks to finish their motion, for an idle matching module and
        // for a second member still being there. Place 0 alone decides this; the guest follows by
        // message.
        if (ownIndex_ == 0 && mark_[0] && mark_[1] && Ended(marks_[0]) && Ended(marks_[1]) && !MatchingBusy() && members >= 2) {
            log::Info("online: both players ready; starting the league match");
            BeginStart(true);
            SendCount(kStartCommand);
            // anyStake_ was set by BeginStart just above. Without a possible rank change no
            // acknowledgement is needed and the match follows the countdown; with one, proceed_
            // stays false until the guest answers.
            proceed_ = !anyStake_;
        }
    }

    // The common part of the owner's start and the guest's: the queue, the rank notices and the
    // locked countdown.
    void BeginStart(bool owner) {
        // Called before the owner sends the start command and before the guest acknowledges it, so
        // each side has started its queue by the time the other hears from it.
        if (link_ != nullptr) link_->StartQueue(true);
        // Closes the profile popup only. A greeting picker may stay open through the countdown and
        // is closed when the exit begins.
        if (GetCurrentPopup() == kPopupProfile) OpenPopup(-1);
        anyStake_ = ShowRankChanges();
        // With a possible rank change the countdown starts at 5 and is shown, giving time for the
        // notice and the acknowledgement. Otherwise it starts at 3 and runs hidden.
        StartCountdown(anyStake_ ? 5 : 3, true, anyStake_);
        // A mark change still waiting to be sent is dropped, as both marks are raised here
        // whatever it said.
        sendPending_ = false;
        if (!owner) SetMemberMark(0, true);
        SetMemberMark(0, true);
        SetMemberMark(1, true);
        ownMark_ = true;
        state_ = kLeagueStarting;
        startLook_ = true;
        // Puts the cursor on the greeting button, and the lock set by StartCountdown keeps it
        // there. RefreshButtons comes last because it reads both startLook_ and cursor_.
        cursor_ = 0;
        RefreshButtons();
    }

    void SetUpMatch() {
        const uint32_t members = link_ != nullptr ? link_->GetMemberCount() : 0;
        // A missing link also counts 0 members and ends here, so link_ can be used without a test
        // below. The error is queued and no menu change is made.
        if (members < 2) {
            log::Warn("online: the opponent is gone; the league match cannot start");
            if (link_ != nullptr) link_->PushError(-11, 2);
            return;
        }
        link_->SetUpOnlineMatch(members, static_cast<uint32_t>(ownIndex_));
        uint32_t exit = kScreenExitToCharaSelectOnline;
        if (rule_ == 0) {
            Gumo::ResetGumo2ModeSetting();
        } else {
            Gumo::ResetFeverModeSetting();
            exit = kScreenExitToCharaSelectOnline2;
        }
        ClearHandlers();
        // Taken after the mode reset, so the copy holds the reset values and only the rule is
        // changed. Copying earlier would write the old settings back.
        Gumo::GameSettingRecord setting = *Gumo::GetGameSetting();
        // The setting uses the opposite numbering: rule_ 0 (classic) is stored as 1 and rule_ 1
        // (fever) as 0.
        setting.rule = rule_ == 0 ? 1 : 0;
        Gumo::SetGameSetting(setting);
        log::Info("online: league match set up (%s rule, member %d of %u)", rule_ == 0 ? "classic" : "fever", ownIndex_,
                  members);
        GoToMenu(exit, true);
        On::SetLeagueGreetingCursor(static_cast<uint32_t>(greetingCursor_));
    }

    // ---- countdown ----

    void StartCountdown(int32_t value, bool lock, bool visible) {
        // Starting again replaces a countdown in progress: the value, the tick and the lock are
        // all set anew. BeginStart relies on this when the waiting countdown is still running.
        counting_ = true;
        inputLock_ = lock && value > 0;
        tick_ = 0;
        countdown_ = value;
        SetDigits(value);
        TideWalkLayerHandle time = Layer("time");
        // A motion already in place is not restarted, so a countdown that follows another does not
        // make the panel jump.
        if (!IsMotion(time, visible ? kMotionIn : kMotionOut)) Play(time, visible ? kMotionIn : kMotionOut);
        time.SetVisible(visible);
    }
    // Leaves the lock on, unlike the normal end in StepCountdown. A caller after which the player
    // may act again must clear inputLock_ itself, as StepWaiting does when the opponent is gone.
    void HideCountdown() {
        counting_ = false;
        countdown_ = -1;
        inputLock_ = true;
        TideWalkLayerHandle time = Layer("time");
        if (!IsMotion(time, kMotionOut)) Play(time, kMotionOut);
        time.SetVisible(false);
    }
    // A start value of n takes n + 1 steps, since 0 is shown for a full step before the end.
    // Starting at 3 it shows 3, 2, 1, 0 and ends after 4 x 61 = 244 frames.
    void StepCountdown() {
        if (!counting_ || ++tick_ <= kCountdownTick) return;
        tick_ = 0;
        if (countdown_ < 1) {
            counting_ = false;
            inputLock_ = false;
            Play(Layer("time"), kMotionOut);
            Layer("time").SetVisible(false);
            return;
        }
        --countdown_;
        SetDigits(countdown_);
        // Sent after the decrease and plus one, which OnRoomMessage takes off again. Counting down
        // from 30, the first value sent is 30 (for 29) and the last is 3 (for 2); the guest counts
        // the rest alone.
        if (ownIndex_ == 0 && countdown_ > 1) SendCount(static_cast<int8_t>(countdown_ + 1));
    }
    // Shows two digits. A negative value, such as the -1 of a hidden countdown, becomes 00, and a
    // value above 99 keeps its last two digits.
    void SetDigits(int32_t value) {
        const int32_t v = value < 0 ? 0 : value % 100;
        Layer("time").GetCast("time_number0").SetImageCell(v / 10);
        Layer("time").GetCast("time_number1").SetImageCell(v % 10);
    }

    // ---- messages ----

    void Send(RoomMessage msg) {
        // The message is a copy, so the own mark can be added here for each kind of message. With
        // no link nothing is sent and the caller is not told.
        if (link_ == nullptr) return;
        msg.a = ownMark_ ? 1 : 0;
        uint8_t bytes[kRoomMessageSize];
        WriteRoomMessage(msg, bytes);
        link_->SendToAll(bytes, kRoomMessageSize);
    }
    // 2 for up and 1 for down, as OnRoomMessage reads them on the other side.
    void SendMark() {
        RoomMessage m;
        m.mark = static_cast<uint8_t>(ownMark_ ? 2 : 1);
        Send(m);
    }
    // Sends the badge as this screen shows it, not as the member record has it. Kind 3 goes out as
    // 5, and no badge as 1.
    void SendTopMark() {
        RoomMessage m;
        const int own = ownIndex_ == 1 ? 1 : 0;
        m.topMark = static_cast<uint8_t>(topMark_[own] ? topKind_[own] + 2 : 1);
        Send(m);
    }
    // Adds one, which the receiver takes off again.
    void SendGreeting(int32_t greeting) {
        RoomMessage m;
        m.b = static_cast<uint32_t>(greeting) + 1;
        Send(m);
    }
    void SendCount(int8_t count) {
        RoomMessage m;
        m.count = count;
        Send(m);
    }
    // The owner takes this from member 1 alone; it means that the guest has begun its start.
    void SendAck() {
        RoomMessage m;
        m.startAck = 1;
        Send(m);
    }

    // ---- display ----

    TideWalkLayerHandle Layer(const char* name) const {
        // Gives an empty handle when there is no scene player, so callers do not test for a scene
        // that failed to load.
        return GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(name) : TideWalkLayerHandle();
    }
    bool MatchingBusy() const { return link_ != nullptr && link_->IsMatchingBusy(); }
    void WaitMotionByLayer(const TideWalkLayerHandle& layer, int32_t id) { WaitMotion(layer.Get(), static_cast<uint32_t>(id)); }

    // The order of the two motions matters: the old button goes off before cursor_ changes, as the
    // index is read from it both times.
    void MoveCursorTo(int32_t cursor) {
        Play(buttons_[cursor_], kMotionOff);
        cursor_ = cursor;
        Play(buttons_[cursor_], kMotionOn);
        PlaySe(kSeCursor);
    }

    // Both the "on" and the "off" version of the logo get the cell, so the picture stays right
    // when the cursor moves to or from the button.
    void SetButtonLogo(int button, int32_t cell) {
        for (const char* c : {"button_logo_on", "button_logo_off"}) buttons_[button].GetCast(c).SetImageCell(cell);
    }

    // During the start the look is fixed, with the greeting button lit and the ready button dark.
    // Otherwise it follows the cursor. A motion already playing is not restarted.
    void RefreshButtons() {
        for (int i = 0; i < 2; ++i) {
            const char* look = startLook_ ? (i == 0 ? kMotionLoopOn : "loop_black") : (i == cursor_ ? kMotionLoopOn : kMotionLoopOff);
            Play(buttons_[i], look, false);
        }
    }

    // Changes the value and the display but sends nothing. Callers that want the opponent told at
    // once also set sendPending_.
    void SetOwnMark(bool on) {
        ownMark_ = on;
        SetMemberMark(ownIndex_ == 1 ? 1 : 0, on);
    }
    void SetMemberMark(int m, bool on) {
        // The mark arrives again with each resend, about once a second of frames, and without this
        // test its "in" motion would start over each time.
        if (mark_[m] == on) return;
        mark_[m] = on;
        if (on) {
            marks_[m].SetVisible(true);
            Play(marks_[m], kMotionIn);
        } else {
            Play(marks_[m], kMotionOut);
        }
    }
    // Kinds 0 to 5 match the six badge poses and a larger one becomes 0. Nothing is played when
    // neither value changes, so resends do not restart the badge, and during the exit a badge can
    // be taken down but not put up.
    void SetTopMark(int m, bool shown, uint32_t kind) {
        if (pendingCommand_ == kCmdOut) shown = false;
        const uint8_t k = static_cast<uint8_t>(kind < 6 ? kind : 0);
        if (topMark_[m] == shown && topKind_[m] == k) return;
        topMark_[m] = shown;
        topKind_[m] = k;
        standby_panels::PlayTopBadge(GetScenePlayer(), topMarks_[m], shown, k);
    }

    // A new greeting replaces the one shown and starts the 300 frames again. The number is stored
    // first because PlayGreetingBalloon reads it to find the picture.
    void ShowGreeting(int m, int32_t greeting) {
        greetingShown_[m] = true;
        greetingNumber_[m] = greeting;
        greetingTimer_[m] = kGreetingFrames;
        PlayGreetingBalloon(m);
        log::Info("online: greeting %d from member %d", greeting, m);
    }
    // Removes a balloon at once, without waiting for its timer. The character comes back only if
    // the place still has a valid row.
    void ClearGreeting(int m) {
        if (greetingShown_[m]) Play(balloons_[m], kMotionOut);
        greetingShown_[m] = false;
        greetingTimer_[m] = 0;
        balloons_[m].SetVisible(false);
        charas_[m].GetCast(m == 0 ? "1p_chara" : "2p_chara").SetVisible(rows_[m].valid);
    }
    void PlayGreetingBalloon(int m) {
        balloons_[m].SetVisible(true);
        Play(balloons_[m], kMotionIn);
        standby_panels::ColourGreetingBalloon(balloons_[m], static_cast<uint32_t>(m));
        ReplaceSceneTexture("greeting_01_bc3", m, table_.GetPicturePath(static_cast<uint32_t>(greetingNumber_[m])));
        PlaySe(kSeGreeting);
    }
    void ReplaceSceneTexture(const char* first, int offset, const std::string& path) {
        standby_panels::ReplaceSceneTexture(GetProject(), GetScenePlayer(), first, offset, path);
    }
    void RefreshThumbnails() {
        // Three greetings make a page. With cursor 7 the page starts at 7 / 3 * 3 = 6, so
        // greetings 6, 7 and 8 are shown and 7 % 3 = 1 highlights the second.
        const int32_t page = greetingCursor_ / 3 * 3;
        for (int k = 0; k < 3; ++k) {
            const std::string path = table_.GetThumbnailPath(static_cast<uint32_t>(page + k));
            ReplaceSceneTexture("tmb_1", k, path);
            char layer[16];
            std::snprintf(layer, sizeof layer, "greeting_tmb%d", k + 1);
            char cast[32];
            std::snprintf(cast, sizeof cast, "greeting_panel_tmb%d", k + 1);
            // An empty path hides the picture panel; the frame is coloured either way.
            Layer(layer).GetCast(cast).SetVisible(!path.empty());
            std::snprintf(cast, sizeof cast, "greeting_frame_tmb%d", k + 1);
            // The frames take this player's colour by place, so they must be refreshed after a
            // move from place 1 to place 0.
            const int own = ownIndex_ == 1 ? 1 : 0;
            Layer(layer).GetCast(cast).SetColorRGB(kMemberColours[own][0], kMemberColours[own][1], kMemberColours[own][2]);
        }
    }
    // The arrow and the three thumbnails come in or go out; not restarted, one already in that
    // motion goes on with it.
    void PlayThumbnails(bool in, bool restart = true) {
        Play(Layer("greeting_tmb_arrow"), in ? kMotionIn : kMotionOut, restart);
        for (int k = 0; k < 3; ++k) PlayThumbnail(k, in, restart);
    }
    // Thumbnail k's "in" or "out", "_on" when it is the highlighted one.
    void PlayThumbnail(int k, bool in, bool restart) {
        char layer[16];
        std::snprintf(layer, sizeof layer, "greeting_tmb%d", k + 1);
        // The suffix depends on the cursor at the time of the call. The layer must therefore be
        // played again after greetingCursor_ changes.
        const bool on = greetingCursor_ % 3 == k;
        Play(Layer(layer), in ? (on ? kMotionInOn : kMotionInOff) : (on ? kMotionOutOn : kMotionOutOff), restart);
    }

    // Polled each frame, since the picker's closing is noticed only by looking. pickerOpen_ makes
    // the result be taken once.
    void TakePickerResult() {
        if (!pickerOpen_) return;
        auto* picker = static_cast<GreetingPicker*>(GetPopup(kPopupPicker));
        if (picker == nullptr || picker->IsOpen()) return;
        pickerOpen_ = false;
        if (picker->GetPickerResult() == GreetingPicker::kChosen && picker->GetChosenGreeting() >= 0) {
            const int32_t greeting = picker->GetChosenGreeting();
            ownGreeting_ = greeting;
            // The cursor is set before the thumbnails are refreshed and played, because both the
            // page and the highlight come from it.
            greetingCursor_ = greeting;
            ShowGreeting(ownIndex_ == 1 ? 1 : 0, greeting);
            SendGreeting(greeting);
            RefreshThumbnails();
            PlayThumbnails(true);
        }
        // While the room is still in use the side panel returns and the input is accepted again.
        // Once the exit has begun, both would work against it.
        if (state_ < kLeagueLeavingForMatch) {
            if (!counting_) Play(Layer("time"), kMotionIn);
            Play(Layer("pos_button_2"), "back");
            WaitMotionByName(GetScenePlayer(), "pos_button_2", kCmdSidePanelBack);
        }
        SetInputAccepted(state_ < kLeagueLeavingForMatch);
    }

    // Records each member's stake and shows the notices, and its result sets the length of the
    // countdown and whether an acknowledgement is needed. Values other than promotion and demotion
    // are stored as kNoStake, so later code can test for that alone.
    bool ShowRankChanges() {
        bool any = false;
        int changed = 0;
        for (int m = 0; m < 2; ++m) {
            stake_[m] = link_ != nullptr ? link_->GetLeagueMatchStake(static_cast<uint32_t>(m)) : 0;
            if (stake_[m] != StandbyLink::kPromotion && stake_[m] != StandbyLink::kDemotion) {
                stake_[m] = StandbyLink::kNoStake;
                continue;
            }
            any = true;
            ++changed;
            const bool promotion = stake_[m] == StandbyLink::kPromotion;
            notices_[m].SetVisible(true);
            Play(notices_[m], promotion ? "in_syoukaku" : "in_koukaku");
            const int32_t current = NoticeCell(rows_[m].leagueRank);
            // A lower cell is a higher rank number. Rank 5 has cell 10: a promotion shows 9, the
            // cell of rank 6, and a demotion 11, the cell of rank 4. At either end the cell stays
            // within 0 to 14.
            const int32_t target = std::clamp<int32_t>(current + (promotion ? -1 : 1), 0, 14);
            const char* p = m == 0 ? "1p" : "2p";
            char cast[32];
            std::snprintf(cast, sizeof cast, "league_rank1_%s", p);
            notices_[m].GetCast(cast).SetImageCell(current);
            std::snprintf(cast, sizeof cast, "league_rank0_%s", p);
            notices_[m].GetCast(cast).SetImageCell(target);
            // The member's texts are held back under the notice until HideNotice allows them
            // again.
            textsHidden_[m] = true;
            log::Info("online: member %d plays a %s match", m, promotion ? "promotion" : "demotion");
        }
        // One changed member gives the sound of that member's stake. With two, a single sound is
        // played, the one for this player's own stake.
        if (changed == 1) {
            const int m = stake_[0] != StandbyLink::kNoStake ? 0 : 1;
            PlaySe(stake_[m] == StandbyLink::kPromotion ? kSePromotion : kSeDemotion);
        } else if (changed == 2) {
            const int own = ownIndex_ == 1 ? 1 : 0;
            PlaySe(stake_[own] == StandbyLink::kPromotion ? kSePromotion : kSeDemotion);
        }
        return any;
    }
    // Does the display part only for a notice that was shown, so it can be called for both
    // members. The stake is cleared after it has been used to choose the motion.
    void HideNotice(int m) {
        if (stake_[m] != StandbyLink::kNoStake)
            Play(notices_[m], stake_[m] == StandbyLink::kPromotion ? "out_syoukaku" : "out_koukaku");
        stake_[m] = StandbyLink::kNoStake;
        textsHidden_[m] = false;
        namesDirty_ = true;
    }

    void PlayScreenMotions(bool in) {
        // Set before the layers are played. Update delivers it when "index_machiuke" and
        // "vs_panel" have ended, and during an exit other methods read it to leave panels, badges
        // and texts alone.
        pendingCommand_ = in ? kCmdIn : kCmdOut;
        Play(Layer("index_machiuke"), in ? kMotionIn : kMotionOut);
        Play(Layer("vs_panel"), in ? kMotionIn : kMotionOut);
        if (in) {
            PlayMemberPanel(0, present_[0], false);
            PlayMemberPanel(1, present_[1], false);
            if (!present_[1]) Play(Layer("sankauketuke"), kMotionIn);
            // No notice is due at the entrance, so both layers are put into an "out" motion and
            // hidden.
            for (int m = 0; m < 2; ++m) {
                Play(notices_[m], "out_koukaku");
                notices_[m].SetVisible(false);
            }
            PlayThumbnails(true);
        } else {
            for (int m = 0; m < 2; ++m) {
                // An empty place is skipped, as its panel is already out. The kept visibility
                // means that a hidden layer is not made visible just to leave.
                if (present_[m]) PlayMemberPanel(m, false, true);
                if (mark_[m]) Play(marks_[m], kMotionOut);
                if (topMark_[m]) Play(topMarks_[m], kMotionOut);
            }
            if (!present_[1]) Play(Layer("sankauketuke"), kMotionOut);
            PlayThumbnails(false);
        }
        for (int m = 0; m < 2; ++m) {
            if (in && GetScenePlayer() != nullptr) GetScenePlayer()->SampleAnimationStart(latency_[m], m == 0 ? "typ_1p" : "typ_2p");
            Play(latency_[m], in ? kMotionIn : kMotionOut);
        }
        RefreshButtons();
        if (!counting_) Play(Layer("time"), in ? kMotionIn : kMotionOut);
        Play(Layer("pos_button_2"), in ? kMotionIn : kMotionOut);
        if (!in) ClearTexts();
        relayout_ = true;
        namesDirty_ = true;
    }

    // Does not restart a panel that is already in the wanted motion, so the same event told twice
    // has no effect on the display. An open greeting balloon goes in or out with its panel, and
    // the texts and marks are set to follow.
    void PlayMemberPanel(int m, bool in, bool keepVisible) {
        for (const auto* l : {&infos_[m], &charas_[m], &panels_[m]}) {
            Play(*l, in ? kMotionIn : kMotionOut, false);
            if (!(keepVisible && !in)) const_cast<TideWalkLayerHandle*>(l)->SetVisible(true);
        }
        if (!greetingShown_[m]) {
            balloons_[m].SetVisible(false);
        } else {
            balloons_[m].SetVisible(true);
            Play(balloons_[m], in ? kMotionIn : kMotionOut, false);
        }
        relayout_ = true;
        namesDirty_ = true;
    }
    // Both present flags at once, and the six panel layers in or out (without restart they rest
    // on the motion's last frame). The flags matter: the first member refresh moves in the panel of
    // every member present by then, the guest's own panel too.
    void SetPanelsPresent(bool present, bool restart) {
        for (int m = 0; m < 2; ++m) {
            present_[m] = present;
            for (auto* l : {&infos_[m], &charas_[m], &panels_[m]}) {
                Play(*l, present ? kMotionIn : kMotionOut);
                // Jumping to the last frame makes the motion count as finished without being seen.
                if (!restart && l->Get() != nullptr) l->Get()->SetFrame(l->Get()->GetEndFrame());
            }
        }
    }

    // Brings rows, badges and present flags in line with the member table. Panels move only where
    // the table differs from present_, so those flags must describe what is on screen before the
    // call.
    void RefreshMemberRecords(bool withMotion) {
        for (int m = 0; m < 2; ++m) {
            On::MemberInfo info{};
            const bool there = link_ != nullptr && link_->GetMemberInfo(static_cast<uint32_t>(m), &info);
            if (there) {
                CopyMemberInfo(&info, &info);
                rows_[m] = RowOf(info);
                SetTopMark(m, info.master != 0, info.bestClass);
            } else {
                rows_[m] = MemberRow();
            }
            if (withMotion && there != present_[m]) {
                PlayMemberPanel(m, there, false);
                if (m == 1) Play(Layer("sankauketuke"), there ? kMotionOut : kMotionIn);
            }
            present_[m] = there;
        }
        RefreshPanels();
    }

    void RefreshPanels() {
        for (int m = 0; m < 2; ++m) {
            const char* p = m == 0 ? "1p" : "2p";
            char cast[32];
            std::snprintf(cast, sizeof cast, "%s_chara", p);
            charas_[m].GetCast(cast).SetImageCell(static_cast<int32_t>(rows_[m].character));
            // The character gives way to an open greeting, while the logo stays. The timer in
            // Update or ClearGreeting shows the character again.
            charas_[m].GetCast(cast).SetVisible(rows_[m].valid && !greetingShown_[m]);
            std::snprintf(cast, sizeof cast, "%s_logo", p);
            // Cell 0 is for this player and cell 1 for the opponent, whichever place each has.
            charas_[m].GetCast(cast).SetImageCell(m == ownIndex_ ? 0 : 1);
            charas_[m].GetCast(cast).SetVisible(rows_[m].valid);
        }
        namesDirty_ = true;
    }

    void ClearTexts() {
        for (int m = 0; m < 2; ++m) {
            if (name_[m] != nullptr) name_[m]->Clear();
            for (auto* f : fields_[m])
                if (f != nullptr) f->Clear();
        }
    }

    // The texts follow their casts while the panels move and once after a change.
    void RefreshTexts() {
        bool moving = false;
        for (int m = 0; m < 2; ++m) moving = moving || !Ended(infos_[m]);
        if (!namesDirty_ && !moving) return;
        // Keeps the flag up while a panel moves, so that one more pass follows in the first frame
        // at rest. Without it the texts would stay at the position of the last moving frame.
        namesDirty_ = moving;
        // goingToMatch_ is tested too because Update clears pendingCommand_ as soon as the exit
        // motions end, when the screen still exists for some frames.
        if (pendingCommand_ == kCmdOut || goingToMatch_) {
            ClearTexts();
            return;
        }
        for (int m = 0; m < 2; ++m) FillMemberTexts(m, present_[m] && rows_[m].valid && !textsHidden_[m]);
    }

    // Writes a member's seven texts from scratch; with show false it only clears them. The
    // positions are read from the casts each time, which is what lets the texts move with the
    // panel.
    void FillMemberTexts(int m, bool show) {
        if (name_[m] == nullptr) return;
        name_[m]->Clear();
        for (auto* f : fields_[m]) f->Clear();
        if (!show) return;
        const MemberRow& r = rows_[m];
        const char* p = m == 0 ? "1p" : "2p";
        char cast[32];
        std::snprintf(cast, sizeof cast, "machiuke_%s_sysfont1", p);
        PutStringInCastBox(name_[m], ReadCastTextValues(infos_[m].GetCast(cast)), r.name, 0, kTextDrawLayer);
        name_[m]->SetVisible(true);
        char text[16];
        auto place = [&](int field, const char* s) {
            // The name uses cast 1, so field n uses cast n + 2: field 4, the area position, goes
            // to "sysfont6".
            std::snprintf(cast, sizeof cast, "machiuke_%s_sysfont%d", p, field + 2);
            const std::u16string u = Utf8ToUtf16(s);
            PutStringInCastBox(fields_[m][field], ReadCastTextValues(infos_[m].GetCast(cast)), u.c_str(), 0, kTextDrawLayer);
            fields_[m][field]->SetVisible(true);
        };
        auto message = [&](int field, uint32_t number) {
            std::snprintf(cast, sizeof cast, "machiuke_%s_sysfont%d", p, field + 2);
            PutMessageInCastBox(fields_[m][field], ReadCastTextValues(infos_[m].GetCast(cast)), 0, number, 0, kTextDrawLayer);
            fields_[m][field]->SetVisible(true);
        };
        std::snprintf(cast, sizeof cast, "machiuke_%s_sysfont2", p);
        standby_panels::PutRankStep(fields_[m][0], infos_[m].GetCast(cast), r.rankStep);
        fields_[m][0]->SetVisible(true);
        std::snprintf(text, sizeof text, "%u", r.rate);
        place(1, text);
        message(2, On::AffiliationTextId(r.leagueRank));
        message(3, On::HometownTextId(static_cast<int32_t>(r.hometown)));
        // The area position means something only together with a hometown, so both must be set for
        // a number to appear.
        if (r.area != 0 && r.hometown != 0) {
            std::snprintf(text, sizeof text, "%u", r.area);
        } else {
            std::snprintf(text, sizeof text, "-");
        }
        place(4, text);
        if (r.national != 0) {
            std::snprintf(text, sizeof text, "%u", r.national);
        } else {
            std::snprintf(text, sizeof text, "-");
        }
        place(5, text);
    }

    // Duplicated layers follow their anchors while the screen moves.
    void PlaceLayers() {
        // These layers are separate copies and do not move with the panel they belong to, so their
        // positions are taken from anchor casts. At rest, with no new layout asked for, the work
        // is skipped.
        bool moving = !Ended(Layer("pos_button_2"));
        for (int m = 0; m < 2; ++m) moving = moving || !Ended(infos_[m]) || !Ended(charas_[m]);
        if (!relayout_ && !moving) return;
        float pos[2] = {}, scale[2] = {};
        for (int i = 0; i < 2; ++i) {
            Layer("pos_button_2").GetCast(i == 0 ? "pos_button2_0" : "pos_button2_1").GetWorldPositionAndScale(pos, scale);
            buttons_[i].GetCast("button_panel_shadow").SetPositionAndScale(pos, nullptr);
            const char* p = i == 0 ? "1p" : "2p";
            char cast[32];
            std::snprintf(cast, sizeof cast, "pos_kettei_%s", p);
            infos_[i].GetCast(cast).GetWorldPositionAndScale(pos, scale);
            marks_[i].GetCast("mark_ok").SetPositionAndScale(pos, nullptr);
            infos_[i].GetCast("pos_latency_icon").GetWorldPositionAndScale(pos, scale);
            latency_[i].GetCast("pos").SetPositionAndScale(pos, nullptr);
            // This system measures no latency in the league room: the icons stay hidden.
            latency_[i].SetVisible(false);
        }
        // A layout request stays up until an entrance has settled, so the last pass uses the final
        // positions. After that, only movement or a new request brings further passes.
        if (settle_) relayout_ = settle_ = false;
    }

    // The cells run against the ranks: rank 1 is cell 14 and rank 15 is cell 0. A rank outside 1
    // to 15 is clamped first, so 0 gives 14.
    static int32_t NoticeCell(uint32_t leagueRank) {
        const uint32_t rank = std::clamp<uint32_t>(leagueRank, 1, 15);
        return static_cast<int32_t>(15 - rank);
    }

    // Can be null. Calls through it are guarded by a test or, in SetUpMatch, by the member count.
    StandbyLink* link_;
    GreetingTable table_;
    InternetTideWalkExt lists_{3};
    TideWalkLayerHandle buttons_[2], marks_[2], latency_[2], balloons_[2], topMarks_[2], notices_[2], infos_[2], charas_[2],
        panels_[2];
    MessageManager* name_[2] = {};
    MessageManager* fields_[2][6] = {};
    MemberRow rows_[2];
    int32_t state_ = kLeagueNone;
    int32_t sub_ = kSubWaitTwo;
    int32_t ownIndex_ = 0;
    // What the panels show, which can lag behind the member table; RefreshMemberRecords plays the
    // difference.
    bool present_[2] = {};
    // The marks as shown for both places. ownMark_ is this player's own choice and is what the
    // messages carry.
    bool mark_[2] = {};
    bool ownMark_ = false;
    bool sendPending_ = false;
    bool greetingShown_[2] = {};
    int32_t greetingNumber_[2] = {-1, -1};
    int32_t greetingTimer_[2] = {};
    int32_t ownGreeting_ = -1;
    int32_t greetingCursor_ = 0;
    bool topMark_[2] = {};
    uint8_t topKind_[2] = {};
    uint32_t stake_[2] = {};
    bool textsHidden_[2] = {};
    int32_t countdown_ = 99;
    int32_t tick_ = 0;
    bool counting_ = false;
    // Holds the cursor still and blocks Cancel. It does not block Decide, so the greeting button
    // still works during the start.
    bool inputLock_ = false;
    int32_t refreshTick_ = 0;
    // Permission to leave for the match once the countdown ends. The owner sets it when no rank is
    // at stake or the guest has acknowledged; the guest sets it itself.
    bool proceed_ = false;
    bool anyStake_ = false;
    bool goingToMatch_ = false;
    bool ownerLeft_ = false;
    bool reopenPending_ = false;
    bool netReady_ = false;
    bool introDone_ = false;
    bool startLook_ = false;
    bool pickerOpen_ = false;
    // relayout_ asks for passes of PlaceLayers, and settle_ says that the next pass may be the
    // last.
    bool relayout_ = true;
    bool settle_ = false;
    bool namesDirty_ = true;
    int32_t pendingCommand_ = kCmdNone;
    bool deferring_ = false;
    bool deferred_ = false;
    uint32_t deferredKind_ = 0, deferredIndex_ = 0;
    On::MemberInfo deferredInfo_{};
    int32_t rule_ = 0;
    int32_t cursor_ = 1;
};

}  // namespace league_standby

// Construction already has effects: it registers the member handler, loads the scene and sounds
// and starts the entrance. It should therefore be called when the screen is to appear, not in
// advance.
MainMenuBaseTask* CreateLeagueStandbyScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new league_standby::LeagueStandbyScreen(sequencer, a, b);
}

}  // namespace gumo::menu::online
