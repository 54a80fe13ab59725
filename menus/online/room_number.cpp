// Room number entry: menu screen 20, opened from the room list. The player types a room number (up
// to 14 digits) on the text-entry keyboard (typed keys, or the pad); the screen asks the hub to join
// that room. When the join succeeds it stores the number in the online menu state and goes on to
// the room matching wait (24), which hands over to the room waiting room; otherwise a notice says
// no room has that number and the screen goes back.
//
// Rules of this screen:
// - The number and its flag are cleared when the screen is built and stored only on success.
// - The text is read as the decimal value of its first 14 characters; a text that is not accepted
//   (cancelled) leads straight back.
// - After one text entry the screen ignores decide and cancel; it leaves after the notice. On the
//   notice decide only sounds; back closes it.
// - Offline, the offline error is raised every frame and nothing else happens.
//
// States: 1 typing (or idle), 2 text taken, 3 joining, 4 the notice is open, 5 leaving.
// Motions ("internet/clubentry.narc", scene "clubentry"): "entry_window" "in" (waited kWaitIn) and
//   "out" (waited kWaitOut), casts "caption_txt", "entry_txt", "help_txt"; "window_popup_bg" "in",
//   "out" (the notice, cast "sysfont1"; popup 0).
// Leaves to: 24 on success (this screen stays below), or back.
#include <cinttypes>
#include <string>

#include "menus/frame/popup.h"
#include "menus/online/online_link.h"
#include "menus/online/room_link.h"
#include "menus/online/room_record.h"
#include "menus/online/room_screens.h"
#include "menus/online/room_ui.h"
#include "menus/online/text_entry.h"
#include "src/game/online/online_menu_state.h"
#include "src/system/core/log.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace room_number {

namespace On = Gumo::Online;

constexpr int32_t kDigits = 14;
constexpr MenuCursorLink kLinks[] = {{"none", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);

enum WaitId : uint32_t { kWaitIn = 0, kWaitOut = 1 };
enum State : uint32_t { kTyping = 1, kTaken = 2, kJoining = 3, kNotice = 4, kLeaving = 5 };

}  // namespace room_number

namespace room_number {

// The notice: a window with one message; back closes it, decide only sounds.
class NumberNotice final : public PopupController {
public:
    NumberNotice(TideWalkScenePlayer* player, const MenuCursorLinkTable* links) : PopupController(player, links, true) {}
    void OnAction(uint32_t action, int32_t) override {
        if (action == 0) {
            PlaySe(kRoomSeDecide);
        } else if (action == 1) {
            PlaySe(kRoomSeMove);
            Close();
        }
    }
};

class RoomNumberScreen final : public RoomScreenBase {
public:
    explicit RoomNumberScreen(MainMenuSeq* sequencer) : RoomScreenBase(sequencer) {
        SetCursorTable(&kLinkTable);
        SetInputLock(true);
        LoadScene("internet/clubentry.narc", "clubentry");
        ReservePopups(1);
        popupTexts_.LoadTable();  // the notice's button word comes from the table too
        if (GetProject() != nullptr) {
            auto* popupPlayer = new TideWalkScenePlayerWithObserver(this, GetProject(), "clubentry_popup", this);
            popupPlayer->SetLayer(kPopupDrawLayer);
            popupPlayer_ = popupPlayer;
            RegisterPopup(0, std::make_unique<NumberNotice>(popupPlayer, &kLinkTable));
        }
        keyboard_ = new TextEntryKeyboard(this, std::make_unique<TypedTextControl>([this] { return &Input(); }));
        On::SetRoomNumberEntered(0);
        On::SetEnteredRoomNumber(0);
        ShowMessage("entry_window", "caption_txt", kRoomTextLabels, kLabelRoomNumber);
        ShowMessage("entry_window", "help_txt", kRoomTextLabels, kLabelNumberKeys);
        Play("entry_window", kMotionIn);
        WaitMotionByName(GetScenePlayer(), "entry_window", kWaitIn);
        SetHintLayout(17);
        whiteBox = true;
        LoadSeBanksForSet(2);
        PlayBgm(0, 4);
        StartBgm(0);
    }

    void Update() override {
        if (!CheckOnline()) return;
        CommonPopupOwnerMenuTask::Update();
        texts_->Update();
        popupTexts_.Update();
        if (keyboardPending_) {
            std::string shown;
            for (char16_t c : keyboard_->Editing()) shown.push_back(static_cast<char>(c));
            if (static_cast<int32_t>(shown.size()) < kDigits) shown += "_";
            SetText("entry_window", "entry_txt", shown);
            if (!keyboard_->IsBusy()) TakeResult();
        }
        const bool busy = link_ != nullptr && link_->IsMatchingBusy();
        switch (state_) {
            case kTaken:
                if (busy) break;
                log::Info("online: joining room number %" PRIu64, roomNumber_);
                if (rooms_ == nullptr || !rooms_->JoinLobbyByNumber(roomNumber_)) {
                    Notice(kLabelNoSuchRoom);
                    break;
                }
                state_ = kJoining;
                break;
            case kJoining:
                if (busy) break;
                if (link_ != nullptr && link_->IsMatchingSucceeded() && link_->IsInLobby()) {
                    On::SetRoomNumberEntered(1);
                    On::SetEnteredRoomNumber(roomNumber_);
                    GoToMenu(kScreenClubMatching, true);
                    state_ = kLeaving;
                } else {
                    Notice(kLabelNoSuchOrFullRoom);
                }
                break;
            default:
                break;
        }
    }

    void OnAction(uint32_t action, int32_t) override {
        if (resultTaken_ || keyboardPending_) return;
        if (action == kActionDecide) {
            PlaySe(kRoomSeDecide);
            OpenKeyboard();
        } else if (action == kActionCancel) {
            PlaySe(kRoomSeBack);
            LeaveScreen();
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        if (id == kWaitIn) {
            AttachToMenuFrame(3);
            OpenKeyboard();
        } else if (id == kWaitOut) {
            BackMenu();
        }
        return false;
    }

    void OnPopupClosed(int32_t, uint32_t) override { LeaveScreen(); }

    uint64_t roomNumber() const { return roomNumber_; }
    uint32_t state() const { return state_; }

private:
    void OpenKeyboard() {
        const std::u16string caption = Message(kRoomTextLabels, kLabelRoomNumber);
        if (keyboard_->Open(kTextDigits, kDigits, caption.c_str())) {
            keyboardPending_ = true;
            SetInputLock(true);
        }
    }
    void TakeResult() {
        keyboardPending_ = false;
        resultTaken_ = true;
        if (keyboard_->IsAccepted()) {
            char16_t text[200];
            keyboard_->GetText(text, 200);
            roomNumber_ = RoomNumberFromText(text);
            SetText("entry_window", "entry_txt", RoomNumberText(roomNumber_));
            state_ = kTaken;
        } else {
            LeaveScreen();
        }
    }
    void Notice(uint32_t label) {
        state_ = kNotice;
        log::Info("online: room number %" PRIu64 " not joined; notice %u", roomNumber_, label);
        if (GetPopup(0) == nullptr) {
            LeaveScreen();
            return;
        }
        popupTexts_.Set(popupPlayer_, "window_popup_bg", "sysfont1", Message(kRoomTextLabels, label));
        popupTexts_.SetMessage(popupPlayer_, "window_popup_bg", "ok_txt", kRoomTextLabels, kLabelNoticeBack);
        SetInputLock(false);
        OpenPopup(0);
    }
    void LeaveScreen() {
        if (state_ == kLeaving) return;
        state_ = kLeaving;
        SetInputLock(true);
        Play("entry_window", kMotionOut);
        WaitMotionByName(GetScenePlayer(), "entry_window", kWaitOut);
    }

    TextEntryKeyboard* keyboard_ = nullptr;
    TideWalkScenePlayer* popupPlayer_ = nullptr;  // the notice's (owned by its popup)
    RoomTexts popupTexts_{this, kPopupDrawLayer - 1};  // in front of the notice's window
    uint32_t state_ = kTyping;
    uint64_t roomNumber_ = 0;
    bool resultTaken_ = false;
    bool keyboardPending_ = false;
};

}  // namespace room_number

MainMenuBaseTask* CreateRoomNumberScreen(MainMenuSeq* sequencer, MessageManager*, MessageManager*) {
    return new room_number::RoomNumberScreen(sequencer);
}

}  // namespace gumo::menu::online
