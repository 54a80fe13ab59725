// Academy menu (AcademyMenuScreen): menu screen 9, the way into the lessons, made by the
// sequencer's screen factory table when the main menu's lesson panel is chosen and whenever the
// menus come back from a lesson.
//
// Rules of this screen:
// - Four panels in a ring (left/right and up/down step round it): the three lesson categories
//   (beginner, advanced, expert) and the drills. The message window describes the panel under the
//   cursor. A cleared category shows its check mark: a category cleared since the last visit
//   (state 1) plays the mark's appearance once, becomes state 2 and the game block is saved at
//   once (again when the screen leaves if that failed; never as the screen is destroyed, which
//   also happens after the save service has stopped); categories in state 2 show the mark at once.
// - A failed save is told in the message window until the cursor moves: the check marks, or the
//   result of the lesson just played (the lesson scene notes it).
// - Deciding a lesson panel stores the lesson selection (category, number 0) and leaves the menus
//   for the lesson scene (exit 11); deciding the drills panel opens the drill menu (screen 10).
//   Both wait for the panel's "press", then every panel leaves ("next_*").
// - Back: the panels leave ("out_*") and the sequencer goes back to the main menu.
// - Coming back from a lesson or the drill menu (the return memory's restore flag, with the item
//   0-3 as the cursor): the cursor starts on that panel and the panels play "back_in_*".
// - Pointer: a click on a panel moves the cursor there and decides it; a click on the footer's
//   decide or back hint presses that button in the next frame.
//
// States (the base's): 2 fade in -> 4 start (OnInputStart) -> 7 input loop -> 0 leave.
// Motions ("lesson/lesson_menu.narc", scene "lesson", draw layer 80):
//   panels "beginner_panel", "advanced_panel", "expert_panel", "try_panel": "in_on" / "in_off" or
//     "back_in_on" / "back_in_off"; "on", "off", "loop_on", "loop_off"; "press" (waited,
//     kWaitPress); "next_on" / "next_off", "out_on" / "out_off" (waited with the window, kWaitLeave)
//   "message_window": "in" (waited, kWaitResults), "loop", "out"; text cast "sysfont0"
//   "index_lesson": "in", "out"
//   "check" (and three copies): "loop_on", "in" (the appearance); casts "check", "check_shadow"
//     follow the panels' anchors "pos_check_beginner", "pos_check_advanced", "pos_check_expert",
//     "pos_check_try"
// Texts: "vosk/text/lesson/lessonJapanese.mtx" group 0 (3 drills, 4-6 the lesson categories, 7 and
//   10 the failed saves) in
//   "vosk/text/lesson/lesson_F0Japanese.narc".
// Leaves to: exit 11 (the lesson scene), screen 10 (drills), back (37). Writes first: the lesson
//   selection, the return memory (active, restore flag cleared), the game block (check marks shown).
#include "menus/academy/academy_menus.h"

#include <iterator>

#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/user_notice.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu {
namespace {

using Gumo::Lesson::LessonProgress;

constexpr const char* kArchive = "lesson/lesson_menu.narc";
constexpr const char* kScene = "lesson";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 20;
constexpr const char* kFont = "vosk/text/lesson/lesson_F0Japanese.narc";
constexpr const char* kTable = "vosk/text/lesson/lessonJapanese.mtx";
constexpr const char* kMessageLayer = "message_window";
constexpr const char* kMessageCast = "sysfont0";
constexpr const char* kIndexLayer = "index_lesson";
constexpr const char* kCheckLayer = "check";
constexpr int32_t kPanels = 4;
constexpr int32_t kDrillPanel = 3;

constexpr MenuCursorLink kLinks[kPanels] = {
    {"beginner_panel", 3, 1, 3, 1, 0, 0, 0, 0, 0},
    {"advanced_panel", 0, 2, 0, 2, 0, 0, 0, 0, 0},
    {"expert_panel", 1, 3, 1, 3, 0, 0, 0, 0, 0},
    {"try_panel", 2, 0, 2, 0, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kLinkTable = MakeLinkTable(kLinks);
constexpr const char* kCheckAnchors[kPanels] = {"pos_check_beginner", "pos_check_advanced", "pos_check_expert",
                                                "pos_check_try"};
constexpr uint32_t kDescriptions[kPanels] = {4, 5, 6, 3};
constexpr uint32_t kMessageMarksNotSaved = 7;
constexpr uint32_t kMessageLessonNotSaved = 10;  // the last lesson's result
constexpr int32_t kDescribedSaveFailure = 100;  // described_ while that message shows

// The panels' pointer areas (fractions of the screen), as the generated scene lays them out.
constexpr float kPanelPoints[kPanels][8] = {
    {0.052f, 0.213f, 0.250f, 0.213f, 0.250f, 0.694f, 0.052f, 0.694f},
    {0.286f, 0.213f, 0.484f, 0.213f, 0.484f, 0.694f, 0.286f, 0.694f},
    {0.520f, 0.213f, 0.718f, 0.213f, 0.718f, 0.694f, 0.520f, 0.694f},
    {0.754f, 0.213f, 0.952f, 0.213f, 0.952f, 0.694f, 0.754f, 0.694f},
};
constexpr PointerArea kPanelAreas[kPanels] = {
    {1, 4, kPanelPoints[0]}, {2, 4, kPanelPoints[1]}, {3, 4, kPanelPoints[2]}, {4, 4, kPanelPoints[3]}};
constexpr PointerAreaTable kPanelAreaTable = {0, kPanels, kPanelAreas};
constexpr FooterArea kFooterAreas[] = {kFooterDecide, kFooterBack};

constexpr uint32_t kHintReturnDecision = 1;
constexpr int kSeSet = 1;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kPresenceAcademy = 15;

enum WaitId : uint32_t {
    kWaitResults = 1,  // the message window's "in": then the new check marks appear
    kWaitLeave = 2,    // the panels leave: then the pending screen
    kWaitPress = 3,    // the decided panel's "press": then the panels leave
    kWaitMove = 4,     // the new cursor panel's "on": then the loops
};

class AcademyMenuScreen final : public CommonMenuTWTask {
public:
    AcademyMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB)
        : CommonMenuTWTask(sequencer) {
        messagesA_ = messagesA;
        messagesB_ = messagesB;
        description_ = new MessageManager(this, 1, 0);
        description_->SetFontByName(kFont, 0);
        description_->LoadMessageTable(kTable, 0);
        description_->SetDrawLayer(kTextDrawLayer);
        description_->SetVisible(false);
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            checks_[0] = player->GetLayer(kCheckLayer);
            for (int32_t i = 1; i < kPanels; ++i)
                if (checks_[0]) checks_[i] = player->InsertLayerCopy(checks_[0]);
        }
        panelAreas_.SetAreas(&kPanelAreaTable);
        SetCursorTable(&kLinkTable);
        SetHintLayout(kHintReturnDecision);
        RestoreCursor();
        for (int32_t c = 0; c < kPanels; ++c) {
            const uint32_t state = progress_.GetLessonStateAt(LessonProgress::GetBitIndex(static_cast<uint32_t>(c), 0));
            PlayCheck(c, kMotionLoopOn);
            if (checks_[c]) checks_[c].SetVisible(state == 2);
            if (state == 2) shownMask_ |= 1u << c;
        }
        const bool back = pending_ != kScreenAcademyMenu || GetCursor() == kDrillPanel;
        for (int32_t i = 0; i < kPanels; ++i) {
            const bool on = i == GetCursor();
            PlayLayerMotion(kLinks[i].layer, back ? (on ? kMotionBackInOn : kMotionBackInOff) : (on ? kMotionInOn : kMotionInOff));
        }
        PlayLayerMotion(kMessageLayer, kMotionIn);
        PlayLayerMotion(kIndexLayer, kMotionIn);
        pending_ = kScreenAcademyMenu;
        LoadSeBanksForSet(kSeSet);
        PlayBgm(0, kBgmCue);
        StartBgm(0);
        SetRichPresenceKind(&presence_, kPresenceAcademy);
        UpdateRichPresence(&presence_);
        if (LessonProgress::TakeUnsavedResult(LessonProgress::kUnsavedLesson)) TellSaveFailure(kMessageLessonNotSaved);
    }

    // The check marks were written when they were shown (or when the screen left): nothing is
    // written here, since the screen also goes when the game closes, after the save service.
    ~AcademyMenuScreen() override { StopVoicesAndUnloadVoiceBanks(); }

    void OnInputStart() override { WaitMotionByName(GetScenePlayer(), kMessageLayer, kWaitResults); }

    uint32_t HitTestPointer(int x, int y) override {
        // A click on the footer's decide and back hints only keeps the mouse as the device in use:
        // like a click on nothing it chooses no panel and leaves nothing (the keys still do).
        if (FindFooterArea(Input(), kFooterAreas, std::size(kFooterAreas))) return kHitNone;
        const int32_t id = panelAreas_.HitTest(static_cast<float>(x), static_cast<float>(y), 1920, 1080);
        if (id < 1 || id > kPanels) return kHitNone;
        SetCursor(id - 1);
        return kHitItem + static_cast<uint32_t>(id - 1);
    }

    bool OnCursorMove(int32_t cursor) override {
        if (cursor < 0 || cursor >= kPanels) return false;
        PlaySe(kSeCursor);
        PlayLayerMotion(kLinks[cursor].layer, kMotionOn);
        for (int32_t i = 0; i < kPanels; ++i) {
            if (i == cursor) continue;
            const char* l = kLinks[i].layer;
            if (IsLayerMotion(l, kMotionLoopOn) || IsLayerMotion(l, kMotionInOn) || IsLayerMotion(l, kMotionOutOn) ||
                IsLayerMotion(l, kMotionOn) || IsLayerMotion(l, kMotionBackInOn))
                PlayLayerMotion(l, kMotionOff);
        }
        WaitMotionByName(GetScenePlayer(), kLinks[cursor].layer, kWaitMove);
        return true;
    }

    void OnAction(uint32_t action, int32_t cursor) override {
        if (action == kActionDecide && cursor >= 0 && cursor < kPanels) {
            PlaySe(kSeDecide);
            PlayLayerMotion(kLinks[cursor].layer, kMotionPress);
            WaitMotionByName(GetScenePlayer(), kLinks[cursor].layer, kWaitPress);
            if (cursor == kDrillPanel) {
                pending_ = kScreenLessonTry;
            } else {
                Gumo::LessonSelection s = *Gumo::GetLessonSelection();
                s.category = static_cast<uint32_t>(cursor);
                s.number = 0;
                s.stateBefore = 0;
                Gumo::SetLessonSelection(s);
                pending_ = kScreenExitToLessons;
            }
        } else if (action == kActionCancel) {
            PlaySe(kSeBack);
            pending_ = kScreenBack;
            PlayLeaveMotions(false);
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitResults:
                ShowResults();
                return false;
            case kWaitLeave:
                if (!ArePanelsEnded()) return true;
                GoToPending();
                return false;
            case kWaitPress:
                PlayLeaveMotions(true);
                return true;
            case kWaitMove:
                for (int32_t i = 0; i < kPanels; ++i)
                    PlayLayerMotion(kLinks[i].layer, i == GetCursor() ? kMotionLoopOn : kMotionLoopOff);
                return false;
            default:
                return false;
        }
    }

    void PostUpdate() override {
        if (GetState() == kStateLeave) return;
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) frame->UpdateNameText();
        FollowAnchors();
        // The window loops once it has entered and the results it waits for have been shown (the
        // screen's own fade-in may outlast the window's entrance).
        if (resultsShown_ && IsLayerMotion(kMessageLayer, kMotionIn) && IsLayerMotionEnded(kMessageLayer))
            PlayLayerMotion(kMessageLayer, "loop", true, IsInputLocked());
        Describe();
    }

    // For tests: the categories whose check mark shows.
    uint32_t GetShownMask() const { return shownMask_; }
    // For tests: the message window tells that the check marks could not be saved.
    uint32_t GetSaveFailureShown() const { return described_ == kDescribedSaveFailure ? failureMessage_ : 0; }

private:
    PointerHitAreas panelAreas_;  // the four panels, in target pixels
    // Back from a lesson or the drill menu: the restore flag names the panel.
    void RestoreCursor() {
        MenuReturnMemory& m = GetMenuReturnMemory();
        InitCursor(0);
        if (m.soloFlag != 0 && m.cursor < static_cast<uint32_t>(kPanels)) {
            m.soloFlag = 0;
            InitCursor(static_cast<int32_t>(m.cursor));
            pending_ = m.cursor == static_cast<uint32_t>(kDrillPanel) ? kScreenLessonTry : kScreenExitToLessons;
            m.cursor = 2;  // the main menu's lesson panel, where the main menu opens again
        }
        // The way back to the main menu is over: the next sequence starts at its own screen.
        if (m.kind == 4 || m.kind == 5) {
            m.active = 1;
            m.kind = 0;
            m.cursor = 2;  // the main menu's lesson panel
        }
    }

    void PlayCheck(int32_t c, const char* motion) {
        if (checks_[c]) checks_[c].PlayAnimation(checks_[c].GetAnimationId(motion), true);
    }

    void ShowResults() {
        resultsShown_ = true;
        for (int32_t c = 0; c < kPanels; ++c) {
            const uint32_t state = progress_.GetLessonState(static_cast<uint32_t>(c));
            if (state == 1) {
                PlayCheck(c, kMotionIn);
                progress_.AcknowledgeLesson(static_cast<uint32_t>(c), 0);
                changed_ = true;
            } else {
                PlayCheck(c, kMotionLoopOn);
            }
            if (checks_[c]) checks_[c].SetVisible(state != 0);
            if (state != 0) shownMask_ |= 1u << c;
        }
        SaveCheckMarks();
    }

    // Writes the acknowledged check marks while the save service runs. A failed write is told in
    // the message window until the cursor moves and tried again when the screen leaves; a mark
    // never written shows its appearance again at the next visit.
    void TellSaveFailure(uint32_t message) {
        failureMessage_ = message;
        failureCursor_ = -1;
        described_ = -1;
    }

    void SaveCheckMarks() {
        if (!changed_) return;
        if (LessonProgress::SaveLessonStates() == 0) {
            changed_ = false;
            return;
        }
        log::Error("academy: the lesson check marks could not be saved");
        TellSaveFailure(kMessageMarksNotSaved);
    }

    // The check marks follow their panels' anchors (the panels move while they enter and leave).
    void FollowAnchors() {
        TideWalkScenePlayer* player = GetScenePlayer();
        if (player == nullptr) return;
        for (int32_t c = 0; c < kPanels; ++c) {
            if (!checks_[c]) continue;
            TideWalkCastHandle anchor = player->GetLayer(kLinks[c].layer).GetCast(kCheckAnchors[c]);
            if (!anchor) continue;
            float pos[2] = {0, 0}, scale[2] = {1, 1};
            anchor.GetWorldPositionAndScale(pos, scale);
            for (const char* cast : {"check", "check_shadow"}) checks_[c].GetCast(cast).SetPositionAndScale(pos, nullptr);
            checks_[c].ApplyCurrentFrame();
        }
    }

    void Describe() {
        if (GetScenePlayer() == nullptr) return;
        const TideWalk::Layer* window = FindLayer(GetScenePlayer(), kMessageLayer);
        const bool moving = window != nullptr && !window->IsAnimationEnded() && !window->IsLooping();
        const int32_t cursor = GetCursor();
        if (failureMessage_ != 0) {
            if (failureCursor_ < 0) failureCursor_ = cursor;
            if (cursor == failureCursor_) {
                if (described_ == kDescribedSaveFailure && !moving) return;
                described_ = kDescribedSaveFailure;
                ShowDescription(failureMessage_);
                return;
            }
            failureMessage_ = 0;
            failureCursor_ = -1;
        }
        if (cursor == described_ && !moving) return;
        described_ = cursor;
        if (cursor < 0 || cursor >= kPanels) return;
        ShowDescription(kDescriptions[cursor]);
    }

    // A message of group 0 on the window's text cast, as large as the cast sets it; a line wider
    // than the cast's box (its image size at its scale) is drawn smaller, both ways alike, until
    // it fits the box's width.
    void ShowDescription(uint32_t index) {
        CastTextValues cast = ReadCastTextValues(GetScenePlayer()->GetLayer(kMessageLayer).GetCast(kMessageCast));
        ShowMessageAtCast(description_, cast, 0, index, kTextDrawLayer);
        const float room = cast.imageWidth * cast.scaleX, width = description_->GetMessageWidth(0, index);
        if (room <= 0 || width <= room) return;
        const float fit = room / width;
        cast.scaleX *= fit;
        cast.scaleY *= fit;
        ShowMessageAtCast(description_, cast, 0, index, kTextDrawLayer);
    }

    void PlayLeaveMotions(bool forward) {
        for (int32_t i = 0; i < kPanels; ++i) {
            const bool on = i == GetCursor();
            PlayLayerMotion(kLinks[i].layer,
                            forward ? (on ? kMotionNextOn : kMotionNextOff) : (on ? kMotionOutOn : kMotionOutOff));
        }
        PlayLayerMotion(kMessageLayer, kMotionOut);
        PlayLayerMotion(kIndexLayer, kMotionOut);
        if (description_ != nullptr) description_->SetVisible(false);
        WaitMotionByName(GetScenePlayer(), kMessageLayer, kWaitLeave);
    }

    bool ArePanelsEnded() const {
        for (const MenuCursorLink& l : kLinks)
            if (!IsLayerMotionEnded(l.layer)) return false;
        return true;
    }

    void GoToPending() {
        SaveCheckMarks();
        if (pending_ == kScreenBack) {
            BackMenu();
            return;
        }
        if (pending_ == kScreenExitToLessons) {
            SetRichPresenceValues(&presence_, 0, -1, -1);
            UpdateRichPresence(&presence_);
        }
        GoToMenu(pending_, true);
    }

    MessageManager* description_ = nullptr;  // a task under this screen
    TideWalkLayerHandle checks_[kPanels];
    LessonProgress progress_;
    RichPresenceState presence_;
    uint32_t pending_ = kScreenAcademyMenu;
    uint32_t shownMask_ = 0;
    int32_t described_ = -1;
    int32_t failureCursor_ = -1;  // the cursor while the failed save is told
    uint32_t failureMessage_ = 0;  // the failed save the message window tells (0: none)
    bool changed_ = false;        // check marks acknowledged and not yet written
    bool resultsShown_ = false;
};

}  // namespace

uint32_t ReadAcademySaveFailure(const void* task) {
    const auto* menu = dynamic_cast<const AcademyMenuScreen*>(static_cast<const TaskBase*>(task));
    return menu != nullptr ? menu->GetSaveFailureShown() : 0;
}

MainMenuBaseTask* CreateAcademyMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB) {
    return new AcademyMenuScreen(sequencer, messagesA, messagesB);
}

}  // namespace gumo::menu
