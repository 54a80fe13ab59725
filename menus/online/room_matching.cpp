// Room matching wait: menu screen 24. The room list has started joining a room (or the room number
// entry a room by its number), or room making has started creating one, and has opened this screen
// on top of itself. The screen waits for that request of the matching module; on success it moves
// on to the room waiting room (26) in its own place, on failure it shows a notice, leaves the lobby
// and returns to the screen that opened it.
//
// Rules of this screen:
// - It starts no request of its own and never retries. The waiting text names the chosen rule type.
// - A failed join or creation (the module idle without success, or successful without a lobby)
//   opens the failure notice (popup 1); closing it leaves the lobby (once the module is idle) and
//   goes back. A room that vanished between the list and the join ends here too, never in a hang.
// - Time-out: 3000 counted frames (frames with the module busy, and the failure frame) open the
//   time-out notice (popup 0) and stop counting; closing it leads back the same way.
// - Popup 1 closing while the failure is not shown changes nothing.
//
// States: 0 nothing (before the entry motion ended; after a time-out), 1 waiting for the module,
//   2 matched: the exit motion starts, 3 the failure notice is open, 4 leave the lobby when the
//   module is idle, 5 go back when the module is idle.
// Motions ("internet/matching.narc", scene "matching"): "window_bg", "matching_icon",
//   "index_matching" "in" (waited kWaitIn) and "out" (waited kWaitOut); "matching_icon" "loop";
//   "index_matching" casts "index_matching_logo" and "index_matching_logo_shadow" show cell 1.
// Leaves to: screen 26 in this screen's place, or back.
#include <cinttypes>

#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/online/online_link.h"
#include "menus/online/room_link.h"
#include "menus/online/room_screens.h"
#include "menus/online/room_ui.h"
#include "src/game/online/online_menu_state.h"
#include "src/game/online/room_info.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/core/log.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace room_matching {

namespace On = Gumo::Online;

constexpr const char* kFont = "vosk/text/network/network_Matchingclub_F1Japanese.narc";
constexpr const char* kTable = "vosk/text/network/network_MatchingclubJapanese.mtx";
constexpr uint8_t kTextDrawLayer = 20;
constexpr int32_t kSeWaiting = 9005;
constexpr int32_t kTimeout = 3000;
constexpr MenuCursorLink kLinks[] = {{"none", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
// Popup 0 the time-out notice, 1..5 the failure notices by the module's last soft error.
constexpr uint32_t kPopupIds[6] = {13, 24, 39, 30, 12, 44};

enum WaitId : uint32_t { kWaitIn = 0, kWaitOut = 1 };
enum State : uint32_t { kIdle = 0, kWaiting = 1, kMatched = 2, kFailed = 3, kLeave = 4, kBack = 5 };

class RoomMatchingScreen final : public RoomScreenBase {
public:
    RoomMatchingScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) : RoomScreenBase(sequencer) {
        messagesA_ = a;
        messagesB_ = b;
        SetCursorTable(&kLinkTable);
        LoadScene("internet/matching.narc", "matching");
        if (TideWalkLayerHandle l = Layer("index_matching")) {
            for (const char* c : {"index_matching_logo", "index_matching_logo_shadow"})
                if (TideWalkCastHandle cast = l.GetCast(c)) cast.SetImageCell(1);
        }
        text_ = new MessageManager(this, 1);
        text_->SetFontByName(kFont, 0);
        text_->LoadMessageTable(kTable, 0);
        text_->SetDrawLayer(kTextDrawLayer);
        text_->ClearShadow();
        text_->SetSpeed(0);
        ReservePopups(6);
        for (int32_t i = 0; i < 6; ++i) RegisterPopup(i, CreateInternetPopup(kPopupIds[i], this));
        ShowWindow(true);
        SetHintLayout(27);
        whiteBox = true;
        LoadSeBanksForSet(2);
        LoadSeBanksForSet(19);
        PlayBgm(0, 4);
        StartBgm(0);
    }
    ~RoomMatchingScreen() override { StopWaitingSound(); }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        if (id == kWaitIn) {
            Play("matching_icon", "loop");
            // The rule type of the rooms chosen: 0 classic, 1 fever (none chosen reads as classic).
            const uint32_t rule = On::RoomRuleTypeFromChoice(On::GetClubRuleTypeChoice()) == 1 ? 1 : 0;
            PutMessageInCastBox(text_, ReadCastTextValues(Layer("window_bg").GetCast("sysfont1")), 0, rule + 1, 0,
                                kTextDrawLayer);
            text_->SetVisible(true);
            AttachToMenuFrame(3);
            waitSe_ = PlaySe(kSeWaiting);
            state_ = kWaiting;
        } else if (id == kWaitOut) {
            StopWaitingSound();
            if (leaveResult_ == 0) {
                log::Info("online: on to the room waiting room");
                GoToMenu(kScreenClubStandby, false);
            } else {
                BackMenu();
            }
        }
        return false;
    }

    void OnPopupClosed(int32_t index, uint32_t) override {
        if (index == 0 || index >= 2 || (index == 1 && state_ == kFailed)) state_ = kLeave;
    }

    void Update() override {
        const bool busy = link_ != nullptr && link_->IsMatchingBusy();
        switch (state_) {
            case kWaiting:
                if (busy) {
                    TickTimeout();
                    break;
                }
                if (link_ != nullptr && link_->IsMatchingSucceeded() && link_->IsInLobby()) {
                    log::Info("online: in room %" PRIu64 " as %s", link_->GetLobbyId(),
                              link_->IsLobbyOwner() ? "owner" : "guest");
                    state_ = kMatched;
                    break;
                }
                log::Warn("online: the room could not be entered");
                state_ = kFailed;
                OpenPopup(1);
                TickTimeout();
                break;
            case kMatched:
                leaveResult_ = 0;
                ShowWindow(false);
                state_ = kIdle;
                break;
            case kLeave:
                if (!busy) {
                    if (rooms_ != nullptr) rooms_->LeaveLobby();
                    state_ = kBack;
                }
                break;
            case kBack:
                if (!busy) {
                    leaveResult_ = -1;
                    ShowWindow(false);
                    state_ = kIdle;
                }
                break;
            default:
                break;
        }
        CommonPopupOwnerMenuTask::Update();
    }

private:
    void ShowWindow(bool in) {
        if (!in) text_->Clear();
        WaitMotionByName(GetScenePlayer(), "index_matching", in ? kWaitIn : kWaitOut);
        for (const char* l : {"window_bg", "matching_icon", "index_matching"}) Play(l, in ? kMotionIn : kMotionOut);
    }
    void TickTimeout() {
        if (timeout_ < 0) return;
        if (++timeout_ > kTimeout) {
            timeout_ = -1;
            log::Warn("online: no room entered within %d counted frames", kTimeout);
            OpenPopup(0);
            state_ = kIdle;
        }
    }
    void StopWaitingSound() {
        if (waitSe_ != -1) StopSe(waitSe_, 0);
        waitSe_ = -1;
    }

    MessageManager* text_ = nullptr;
    int32_t waitSe_ = -1;
    int32_t leaveResult_ = 0;
    uint32_t state_ = kIdle;
    int32_t timeout_ = 0;
};

}  // namespace room_matching

MainMenuBaseTask* CreateRoomMatchingScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new room_matching::RoomMatchingScreen(sequencer, a, b);
}

}  // namespace gumo::menu::online
