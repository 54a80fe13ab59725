// Challenge menu (menu screen 15): four panels side by side, the official, score and time
// challenges and the ranking.
//
// Rules of this screen:
// - Left and right move over the panels and wrap; up and down do nothing. The panel under the
//   cursor shows its logo; the message window describes it (menu table, group 0, 56-59).
// - Decide on a challenge sets up a one-player challenge of its kind on the classic rule and
//   leaves for character select (exit 16), keeping this screen in the return memory (kind 9)
//   so that the menus come back to it after the challenge; decide on the ranking opens the
//   ranking menu (exit 17) on its first tab.
// - Back: to the title when the title is the scene to return to, else to the screen below.
// - Pointer: each panel has a four-cornered area; the pointer over one moves the cursor there (a
//   click decides it), and a click on the footer's decide or back hint presses that button.
//
// States: (the base's 2 fade in, 4 start, 7 input loop, 11 leaving, 0 leave)
// Motions ("challenge/challenge_menu.narc", scene "challenge_menu", draw layer 80):
//   panels "official_panel", "score_panel", "time_panel", "ranking_panel": "in_on"/"in_off" or
//     "back_in_on"/"back_in_off" on start, "on"/"off" on a move, "loop_on", "press" on decide
//     (waited, kWaitPress), "next_on"/"next_off" when leaving for a challenge, "out_on"/"out_off"
//     when backing out
//   "message_window" "in" (waited, kWaitOpen), "loop", "out" (waited, kWaitLeave / kWaitBack)
//   logos "slogo_official", "slogo_score", "slogo_time", "slogo_ranking": "in", "out"
//   "index_challenge_manu" (the title): "in", "out"
// Leaves to: exit 16 (character select), exit 17 (ranking), the title or BackMenu.
#include "menus/setup/setup_screens.h"
#include "menus/challenge/challenge_screens.h"

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/user_notice.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu {
namespace {

constexpr const char* kArchive = "challenge/challenge_menu.narc";
constexpr const char* kScene = "challenge_menu";
constexpr const char* kWindow = "message_window";
constexpr const char* kTitle = "index_challenge_manu";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 40;
constexpr uint32_t kDescriptionBase = 56;
constexpr uint32_t kMemoryKindChallenge = 9;
constexpr uint32_t kHintReturnDecision = 1;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
constexpr int32_t kPresenceChallenge = 14;  // playing a challenge

enum Panel : int32_t { kOfficial = 0, kScore = 1, kTime = 2, kRanking = 3 };

constexpr MenuCursorLink kLinks[] = {
    {"official_panel", 0, 0, 3, 1, 0, 0, 0, 0, 0},
    {"score_panel", 1, 1, 0, 2, 0, 0, 0, 0, 0},
    {"time_panel", 2, 2, 1, 3, 0, 0, 0, 0, 0},
    {"ranking_panel", 3, 3, 2, 0, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
constexpr const char* kLogos[] = {"slogo_official", "slogo_score", "slogo_time", "slogo_ranking"};

// The panels' pointer areas (window fractions, corners in order), id = panel + 1.
constexpr float kPanelPoints[4][8] = {
    {0.0479f, 0.2389f, 0.2984f, 0.2065f, 0.2125f, 0.7269f, 0.0479f, 0.7472f},
    {0.3198f, 0.2056f, 0.4453f, 0.1861f, 0.5271f, 0.6898f, 0.2349f, 0.7222f},
    {0.4667f, 0.1852f, 0.7589f, 0.1500f, 0.6755f, 0.6694f, 0.5500f, 0.6815f},
    {0.7818f, 0.1472f, 0.9453f, 0.1259f, 0.9453f, 0.6343f, 0.6958f, 0.6620f},
};
constexpr PointerArea kPanelAreas[4] = {
    {1, 4, kPanelPoints[0]}, {2, 4, kPanelPoints[1]}, {3, 4, kPanelPoints[2]}, {4, 4, kPanelPoints[3]}};
constexpr PointerAreaTable kPanelAreaTable = {0, 4, kPanelAreas};
constexpr FooterArea kFooterAreas[] = {kFooterDecide, kFooterBack};

enum WaitId : uint32_t { kWaitOpen = 1, kWaitPress = 2, kWaitLeave = 3, kWaitBack = 4 };

class ChallengeMenuScreen final : public CommonMenuTWTask {
public:
    ChallengeMenuScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) : CommonMenuTWTask(sequencer) {
        messagesA_ = a;
        messagesB_ = b;
        panelAreas_.SetAreas(&kPanelAreaTable);
        SetCursorTable(&kLinkTable);
        SetHintLayout(kHintReturnDecision);
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) {
            frame->SetHintLayout(kHintReturnDecision);
            frame->ResetControllerMasks();
            frame->UpdateControllerIcons(false);
        }
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
        }
        MenuReturnMemory& memory = GetMenuReturnMemory();
        // A return memory with any tag reopens the menu on its panel (the challenge menu writes 9).
        back_ = memory.active != 0 && memory.kind != 0;
        if (back_) {
            memory.active = 0;
            InitCursor(static_cast<int32_t>(memory.cursor <= 3 ? memory.cursor : 0));
        } else {
            InitCursor(kOfficial);
        }
        ShowLogo(GetCursor());
        PlayBgm(0, 1);
        LoadSeBanksForSet(2);
    }

    // The decide sound and any voice end with the screen.
    ~ChallengeMenuScreen() override {
        if (messagesA_ != nullptr) messagesA_->SetVisible(false);
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
    }

    void OnInputStart() override {
        for (int32_t p = 0; p < 4; ++p) {
            const bool on = p == GetCursor();
            PlayLayerMotion(kLinks[p].layer, back_ ? (on ? kMotionBackInOn : kMotionBackInOff) : (on ? kMotionInOn : kMotionInOff));
        }
        PlayLayerMotion(kWindow, kMotionIn);
        PlayLayerMotion(kTitle, kMotionIn);
        PlayLayerMotion(kLogos[GetCursor()], kMotionIn);
        WaitMotionByName(GetScenePlayer(), kWindow, kWaitOpen);
    }

    uint32_t HitTestPointer(int x, int y) override {
        if (leaving_) return kHitNone;
        // The footer's hints press decide and back (on a click; hovering them does nothing).
        const float fx = static_cast<float>(x) / 1920.0f, fy = static_cast<float>(y) / 1080.0f;
        for (const FooterArea& a : kFooterAreas) {
            if (fx > a.left && fx < a.right && fy > a.top && fy < a.bottom) return a.button == kButtonB ? kHitCancel : kHitDecide;
        }
        const int32_t id = panelAreas_.HitTest(static_cast<float>(x), static_cast<float>(y), 1920, 1080);
        if (id < 1 || id > 4) return kHitNone;
        SetCursor(id - 1);
        return kHitItem + static_cast<uint32_t>(id - 1);
    }

    bool OnCursorMove(int32_t cursor) override {
        const int32_t previous = GetPreviousCursor();
        PlaySe(kSeCursor);
        if (cursor != previous) {
            PlayLayerMotion(kLinks[previous].layer, kMotionOff);
            PlayLayerMotion(kLinks[cursor].layer, kMotionOn);
            ShowLogo(cursor);
            PlayLayerMotion(kLogos[cursor], kMotionIn);
        }
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        if (leaving_) return;
        if (action == kActionDecide) {
            PlaySe(kSeDecide);
            PlayLayerMotion(kLinks[cursor].layer, kMotionPress);
            WaitMotionByName(GetScenePlayer(), kLinks[cursor].layer, kWaitPress);
        } else if (action == kActionCancel) {
            PlaySe(kSeBack);
            leaving_ = true;
            for (int32_t p = 0; p < 4; ++p) PlayLayerMotion(kLinks[p].layer, p == cursor ? kMotionOutOn : kMotionOutOff);
            PlayOut();
            WaitMotionByName(GetScenePlayer(), kWindow, kWaitBack);
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitOpen:
                PlayLayerMotion(kWindow, kMotionLoop);
                PlayLayerMotion(kLinks[GetCursor()].layer, kMotionLoopOn);
                return false;
            case kWaitPress:
                leaving_ = true;
                for (int32_t p = 0; p < 4; ++p) PlayLayerMotion(kLinks[p].layer, p == GetCursor() ? kMotionNextOn : kMotionNextOff);
                PlayOut();
                WaitMotionByName(GetScenePlayer(), kWindow, kWaitLeave);
                return true;
            case kWaitLeave:
                Choose(GetCursor());
                return false;
            case kWaitBack:
                Back();
                return false;
            default:
                return false;
        }
    }

    void PostUpdate() override {
        if (GetState() != kStateInputLoop || leaving_ || GetScenePlayer() == nullptr || messagesA_ == nullptr) return;
        ShowMessageAtCast(messagesA_, ReadCastTextValues(GetScenePlayer()->GetLayer(kWindow).GetCast("sysfont")), 0,
                          kDescriptionBase + static_cast<uint32_t>(GetCursor()), kTextDrawLayer);
        if (IsLayerMotion(kLinks[GetCursor()].layer, kMotionOn) && IsLayerMotionEnded(kLinks[GetCursor()].layer)) {
            PlayLayerMotion(kLinks[GetCursor()].layer, kMotionLoopOn);
        }
    }

private:
    PointerHitAreas panelAreas_;  // the four panels, in target pixels
    static constexpr const char* kMotionLoop = "loop";

    void ShowLogo(int32_t cursor) {
        TideWalkScenePlayer* player = GetScenePlayer();
        if (player == nullptr) return;
        for (int32_t p = 0; p < 4; ++p) player->GetLayer(kLogos[p]).SetVisible(p == cursor);
    }

    void PlayOut() {
        if (messagesA_ != nullptr) messagesA_->SetVisible(false);
        PlayLayerMotion(kWindow, kMotionOut);
        PlayLayerMotion(kTitle, kMotionOut);
        for (const char* logo : kLogos) PlayLayerMotion(logo, kMotionOut);
    }

    void Choose(int32_t cursor) {
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.active = 1;
        memory.cursor = static_cast<uint32_t>(cursor);
        memory.kind = kMemoryKindChallenge;
        if (cursor == kRanking) {
            SetRankingMenuTab(0);
            MainMenuSeq::RequestScreen(kScreenExitToChallengeRanking);
        } else {
            SceneSwitcher::SetReturnScene(SceneSwitcher::GetCurrentScene(), 0);
            Gumo::SetupChallengeMatch(1, static_cast<uint32_t>(cursor));
            SetRichPresenceKind(&presence_, kPresenceChallenge);
            UpdateRichPresence(&presence_);
            ResetRulesOnEntry() = 1;  // the pre-game settings open as a new entry
            log::Info("challenge menu: challenge %d set up", cursor);
            MainMenuSeq::RequestScreen(kScreenExitToCharaSelect);
        }
        SetState(kStateLeaving);
    }

    void Back() {
        if (SceneSwitcher::GetReturnScene(0) == kSceneTitle) {
            MainMenuSeq::RequestScreen(kScreenExitToTitle);
            SetState(kStateLeaving);
            return;
        }
        MenuReturnMemory& memory = GetMenuReturnMemory();
        memory.active = 1;
        memory.cursor = 3;
        memory.kind = 0;
        BackMenu();
    }

    RichPresenceState presence_;
    bool back_ = false;
    bool leaving_ = false;
};

}  // namespace

MainMenuBaseTask* CreateChallengeMenuScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b) {
    return new ChallengeMenuScreen(sequencer, a, b);
}

}  // namespace gumo::menu
