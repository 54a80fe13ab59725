// League matching wait (InternetMatchingTask): menu screen 23, after the league entry's search. A
// window with a turning icon names the rule searched with while the matching module joins a lobby
// of a near-rated player or makes one and waits there; once in a league lobby the screen makes way
// for the league waiting room (screen 25).
//
// Rules of this screen:
// - The rule named is the first allowed one (classic, else fever; none allowed: classic) and the
//   search uses the allowed-rule mask of the online menu state.
// - A search that ends without a lobby is started again at once; frames with a search running do
//   not count towards the time-out. After 3000 counted frames a notice opens once, and closing it
//   goes back. The screen has no cursor and no cancel of its own; network failures leave it
//   through the error scene.
// - The waiting sound stops on every way out.
// - The lobby reached is logged ("online: in league lobby N as owner|guest").
//
// States: 0 idle (before the entry motion ended, after the time-out), 1 set league mode, 2 search,
//   3 searching, 4 leave (icon hidden), 5 the exit motion runs.
// Motions ("internet/matching.narc", scene "matching", draw layer 80): "window_bg" (text cast
//   "sysfont1"), "matching_icon", "index_matching" "in" (waited on "index_matching", id 0) and
//   "out" (id 1); "matching_icon" "loop".
// Leaves to: screen 25 in this screen's place, or back (time-out).
#include <cinttypes>
#include <cstdio>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "menus/internet/internet_popup.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace {

namespace On = Gumo::Online;

constexpr const char* kArchive = "internet/matching.narc";
constexpr const char* kScene = "matching";
constexpr const char* kFont = "vosk/text/network/network_Matchingclub_F1Japanese.narc";
constexpr const char* kTable = "vosk/text/network/network_MatchingclubJapanese.mtx";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 20;
constexpr int32_t kSeWaiting = 9005;
constexpr int32_t kTimeout = 3000;
constexpr MenuCursorLink kLinks[] = {{"none", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
constexpr uint32_t kPopupIds[6] = {13, 24, 39, 30, 12, 44};

enum WaitId : uint32_t { kWaitIn = 0, kWaitOut = 1 };

void Play(TideWalkLayerHandle layer, const char* motion) {
    if (layer) layer.PlayAnimation(layer.GetAnimationId(motion), true);
}

class MatchingScreen final : public CommonPopupOwnerMenuTask {
public:
    MatchingScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b)
        : CommonPopupOwnerMenuTask(sequencer), link_(GetOnlineMenuLink()) {
        messagesA_ = a;
        messagesB_ = b;
        SetCursorTable(&kLinkTable);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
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
    ~MatchingScreen() override {
        StopWaitingSound();
        DestroyPopups();
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
    }

    void OnInputStart() override { shownRule_ = ChooseRule(); }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        if (id == kWaitIn) {
            Play(Layer("matching_icon"), "loop");
            ShowWaitText();
            AttachToMenuFrame(3);
            waitSe_ = PlaySe(kSeWaiting);
            state_ = 1;
            log::Info("online: looking for a league opponent (rule %d, mask %u)", shownRule_, On::GetAllowedRuleMask());
        } else if (id == kWaitOut) {
            StopWaitingSound();
            if (leaveResult_ == 0) {
                GoToMenu(kScreenLeagueStandby, false);
            } else {
                BackMenu();
            }
        }
        return false;
    }

    void OnPopupClosed(int32_t index, uint32_t) override {
        if (index != 0) return;
        StopWaitingSound();
        BackMenu();
    }

    void Update() override {
        const bool busy = link_ != nullptr && link_->IsMatchingBusy();
        switch (state_) {
            case 1:
                if (!busy) {
                    if (link_ != nullptr) link_->SetLeagueMode();
                    state_ = 2;
                }
                TickTimeout();
                break;
            case 2:
                if (!busy) {
                    Search();
                    state_ = 3;
                }
                TickTimeout();
                break;
            case 3:
                if (busy) break;
                if (link_ != nullptr && link_->IsMatchingSucceeded() && link_->IsInLobby()) {
                    log::Info("online: in league lobby %" PRIu64 " as %s", link_->GetLobbyId(),
                              link_->IsLobbyOwner() ? "owner" : "guest");
                    state_ = 4;
                    break;
                }
                Search();
                TickTimeout();
                break;
            case 4:
                Layer("matching_icon").SetVisible(false);
                state_ = 5;
                leaveResult_ = 0;
                ShowWindow(false);
                break;
            default:
                break;
        }
        CommonPopupOwnerMenuTask::Update();
    }

    int32_t state() const { return static_cast<int32_t>(state_); }

private:
    TideWalkLayerHandle Layer(const char* name) const {
        return GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(name) : TideWalkLayerHandle();
    }
    void ShowWindow(bool in) {
        if (!in) text_->Clear();
        WaitMotionByName(GetScenePlayer(), "index_matching", in ? kWaitIn : kWaitOut);
        for (const char* l : {"window_bg", "matching_icon", "index_matching"}) Play(Layer(l), in ? kMotionIn : kMotionOut);
    }
    void ShowWaitText() {
        PutMessageInCastBox(text_, ReadCastTextValues(Layer("window_bg").GetCast("sysfont1")), 0,
                            shownRule_ == 0 ? 1 : 2, 0, kTextDrawLayer);
        text_->SetVisible(true);
    }
    static int32_t ChooseRule() {
        if (On::IsRuleAllowed(0)) return 0;
        if (On::IsRuleAllowed(1)) return 1;
        return 0;
    }
    void Search() {
        if (link_ != nullptr) link_->SearchLeagueLobby(static_cast<uint8_t>(On::GetAllowedRuleMask()));
        shownRule_ = ChooseRule();
    }
    void TickTimeout() {
        if (timeout_ < 0) return;
        if (++timeout_ > kTimeout) {
            timeout_ = -1;
            log::Warn("online: no league opponent within %d counted frames", kTimeout);
            OpenPopup(0);
            state_ = 0;
        }
    }
    void StopWaitingSound() {
        if (waitSe_ != -1) StopSe(waitSe_, 0);
        waitSe_ = -1;
    }

    OnlineMenuLink* link_;
    MessageManager* text_ = nullptr;
    int32_t waitSe_ = -1;
    int32_t leaveResult_ = 0;
    int32_t shownRule_ = 0;
    uint32_t state_ = 0;
    int32_t timeout_ = 0;
};

}  // namespace

MainMenuBaseTask* CreateMatchingScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new MatchingScreen(sequencer, a, b);
}


}  // namespace gumo::menu::online
