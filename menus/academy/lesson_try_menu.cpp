// Drill menu (LessonTryMenu): menu screen 10, opened from the academy menu's drills panel, and the
// root of scene 12 on its own. The player picks one of 200 drills (pages 0-5) or, once every normal
// drill has been cleared, of 50 hard drills (pages 6-7); the info panel shows the drill's name,
// conditions, level and whether it was cleared with the guide's help.
//
// Rules of this screen:
// - Focus: tab mode (left/right turn the pages with wrap-around; decide, down, up or a click on a
//   cell enter the list) and list mode (the cursor moves over the page's cells by its cursor links,
//   drill_tables.h; cancel, pushing the cursor off the top or bottom row, or pointing at the tabs go
//   back to tab mode; decide starts the drill).
// - Starting a drill stores the lesson selection (category 3, the drill's script number, its state
//   before the attempt) and leaves the menus for the lesson scene (exit 11).
// - Coming back from a drill (the return memory's restore flag, its value the script number): the
//   page of that drill opens in list mode with the cursor on it, showing the state before the
//   attempt; once the opening motion has ended the new results of the page are revealed with their
//   stamps (result stage 0), the drill states saved, and when every normal drill is cleared and the
//   hard drills were never announced, a white flash announces them (stages 1 and 2): the hard pages
//   open, page 6 is shown and the announcement is saved in the game block.
// - Leaving backwards sets the restore flag with the value 3, so the academy menu puts its cursor on
//   the drills panel.
// - Pointer: the cells (a click decides the cell), the page arrows (ids 50 and 51 turn the pages),
//   the tab bar (id 52, back to tab mode), answered after the buttons are read; the decide that
//   the input layer reports for such a click is not taken as decide of the old cursor. A click on
//   the footer's decide or back hint presses that button in the next frame.
//
// States (the base's): 2 fade in -> 4 start -> 7 input loop -> 0 leave.
// Motions ("lesson/lesson_try.narc", scene "lesson_try", draw layer 80):
//   "index_try", "info_panel", "sub_index_panel0", "try_panel": "in" (waited, kWaitOpen), "out"
//   (waited, kWaitClose); "try_panel": "next_on"+p, "loop_off"+p, "on"+p, "off"+p per page p;
//   "info_panel": "normal", "hard"; "sub_index_panel0": "pos_asia_normal", "pos_asia_hard",
//   "pos_en_normal", "pos_en_hard"; "try_arrow": "in", "loop", "press_r" (kWaitRight), "press_l"
//   (kWaitLeft), "out"; "white": "in" (kWaitFlashIn), "out" (kWaitFlashOut)
//   cells: the layer "try_list" and 34 copies ("loop_off", "loop_on", "on", "off", "press" waited
//   with kWaitPress; casts "null_all", "try_list_on", "try_list_flame", "try_list_shadow0",
//   "try_list_shadow1", "try_list_num"); stamps: "stamp" and 34 copies ("OK_in", "OK_loop",
//   "NG_in", "NG_loop", "NG2OK_in", "guide2OK_in" waited with kWaitStamp; casts "pos", "img_guide")
// Texts: "vosk/text/lesson/lesson_tryJapanese.mtx" (group 0 names, group 2 conditions, by drill
//   index) in "vosk/text/lesson/lesson_try_F0Japanese.narc"; a failed save (the drill results, the
//   hard drills' announcement, the result of the drill just played) is told in place of the
//   conditions until the cursor leaves that drill, from "vosk/text/lesson/lessonJapanese.mtx"
//   group 0 (8, 9, 11).
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "menus/academy/academy_menus.h"
#include "menus/academy/drill_tables.h"
#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/frame/text_placement.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/file.h"
#include "src/system/file/localize.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/rich_presence.h"

namespace gumo::menu {
namespace {

using Gumo::Lesson::LessonProgress;
namespace dt = drill;

constexpr const char* kArchive = "lesson/lesson_try.narc";
constexpr const char* kScene = "lesson_try";
constexpr uint8_t kDrawLayer = 80;
constexpr uint8_t kTextDrawLayer = 20;
constexpr const char* kFont = "vosk/text/lesson/lesson_try_F0Japanese.narc";
constexpr const char* kTable = "vosk/text/lesson/lesson_tryJapanese.mtx";
constexpr const char* kNoticeFont = "vosk/text/lesson/lesson_F0Japanese.narc";
constexpr const char* kNoticeTable = "vosk/text/lesson/lessonJapanese.mtx";
constexpr uint32_t kMessageResultsNotSaved = 8;
constexpr uint32_t kMessageAnnouncementNotSaved = 9;
constexpr uint32_t kMessageDrillNotSaved = 11;
constexpr const char* kPanel = "try_panel";
constexpr const char* kInfo = "info_panel";
constexpr const char* kSubIndex = "sub_index_panel0";
constexpr const char* kArrow = "try_arrow";
constexpr const char* kWhite = "white";
constexpr const char* kIndex = "index_try";
constexpr const char* kCellCasts[] = {"try_list_on", "try_list_flame", "try_list_shadow0", "try_list_shadow1"};
constexpr const char* kHardTabs[] = {"tab_off_panel7r", "tab_off_panel6r", "tab_off_panel6l", "tab_label_7"};
constexpr const char* kStampMotions[] = {"OK_in", "OK_loop", "NG_in", "NG_loop", "NG2OK_in", "guide2OK_in"};
constexpr uint32_t kHintReturnDecision = 1;
constexpr int kSeSet = 2;
constexpr uint32_t kBgmCue = 1;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeCursor = 2004;
constexpr uint32_t kReturnToDrillsPanel = 3;

enum WaitId : uint32_t {
    kWaitOpen = 0,
    kWaitClose = 1,
    kWaitRight = 4,
    kWaitLeft = 5,
    kWaitStamp = 6,
    kWaitFlashIn = 7,
    kWaitFlashOut = 8,
    kWaitPress = 9,
};

enum ResultStage : uint32_t { kStageReveal = 0, kStageCheckHard = 1, kStageAnnounce = 2, kStageIdle = 3 };

// Pointer regions (fractions of the screen, strict interior).
struct Region {
    uint32_t id;
    float left, top, right, bottom;
};
constexpr Region kTabRegions[] = {
    {50, 0.037f, 0.251f, 0.064f, 0.294f},
    {51, 0.470f, 0.250f, 0.499f, 0.296f},
    {52, 0.073f, 0.224f, 0.460f, 0.302f},
};
// The footer's decide and back hints, answered through HitTestPointer.
constexpr FooterArea kDrillFooterHints[] = {kFooterDecide, kFooterBack};
constexpr float kCellColumns[dt::kColumns][2] = {{0.069f, 0.111f}, {0.129f, 0.169f}, {0.188f, 0.229f}, {0.247f, 0.288f},
                                                 {0.307f, 0.348f}, {0.366f, 0.407f}, {0.426f, 0.467f}};
constexpr float kCellRows[5][2] = {{0.334f, 0.408f}, {0.436f, 0.511f}, {0.540f, 0.616f}, {0.644f, 0.720f},
                                   {0.749f, 0.824f}};

bool Inside(float x, float y, float l, float t, float r, float b) { return x > l && x < r && y > t && y < b; }

// The cell region under a point (fractions), or -1.
int32_t CellRegionAt(float x, float y) {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < static_cast<int>(dt::kColumns); ++c)
            if (Inside(x, y, kCellColumns[c][0], kCellRows[r][0], kCellColumns[c][1], kCellRows[r][1]))
                return r * static_cast<int>(dt::kColumns) + c;
    return -1;
}

// Japanese, traditional Chinese, Korean and simplified Chinese take the Asian poses of the page
// number panel.
bool IsAsianLanguage() {
    const uint32_t l = file::GetLanguage();
    return l == 0 || l == 2 || l == 3 || l == 7;
}

class LessonTryMenu final : public CommonMenuTWTask {
public:
    explicit LessonTryMenu(TaskBase* parent) : CommonMenuTWTask(parent) {
        MenuReturnMemory& m = GetMenuReturnMemory();
        uint32_t returnValue = 0;
        if (m.soloFlag != 0) {
            m.soloFlag = 0;
            returning_ = true;
            returnValue = m.cursor;
        }
        if (m.kind == 5) {  // the way back from a drill ends here
            m.active = 1;
            m.kind = 0;
            m.cursor = 2;
        }
        if (ResTideWalkProject* project = LoadMenuProjectFile(this, kArchive)) {
            SetProject(project);
            auto* player = new TideWalkScenePlayerWithObserver(this, project, kScene, this);
            player->SetLayer(kDrawLayer);
            SetScenePlayer(player);
            player->PlayAnimationByName(kMotionIn, true);
        }
        SetHintLayout(kHintReturnDecision);
        whiteBox = true;
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) {
            frame->SetHintLayout(kHintReturnDecision);
            frame->ResetControllerMasks();
            frame->UpdateControllerIcons(false);
        }
        hardAvailable_ = progress_.IsHardDrillsAnnounced() || AllNormalCleared();
        if (returning_) {
            const uint32_t drill = dt::DrillFromNumber(returnValue);
            if (drill != dt::kNoDrill && (drill < dt::kNormalDrillCount || hardAvailable_)) {
                current_ = drill;
            } else {
                returning_ = false;  // a value no drill has: open as usual
            }
        }
        page_ = dt::FindPageOfDrill(current_);
        InitCursor(static_cast<int32_t>(current_ - dt::kPageStarts[page_]));
        BuildCells();
        SetHardTabsVisible(hardAvailable_);
        ShowPage(page_);
        if (returning_) {
            tabMode_ = false;
            if (TideWalk::Layer* a = FindLayer(GetScenePlayer(), kArrow); a != nullptr && a->SetAnimationByName(kMotionIn))
                a->SetFrame(a->GetEndFrame());
            EnterList(GetCursor());
        }
        name_ = MakeBox();
        conditions_ = MakeBox();
        notice_ = new MessageManager(this, 1, 0);
        notice_->SetFontByName(kNoticeFont, 0);
        notice_->LoadMessageTable(kNoticeTable, 0);
        notice_->SetDrawLayer(kTextDrawLayer);
        notice_->SetVisible(false);
        if (LessonProgress::TakeUnsavedResult(LessonProgress::kUnsavedDrill)) TellSaveFailure(kMessageDrillNotSaved);
        PlayScreenMotion(true);
        LoadSeBanksForSet(kSeSet);
        PlayBgm(0, kBgmCue);
        StartBgm(0);
        refresh_ = true;
    }

    ~LessonTryMenu() override {
        StopAllSeImmediately();
        StopVoicesAndUnloadVoiceBanks();
    }

    // ---- the base's hooks

    // The footer's hints press decide and back (on a click; hovering them moves nothing). The base
    // takes the click before it reads the buttons, which also report the click as decide; the
    // other regions answer in PostUpdate.
    uint32_t HitTestPointer(int, int) override {
        const FooterArea* hint = FindFooterArea(Input(), kDrillFooterHints, std::size(kDrillFooterHints));
        if (hint == nullptr) return kHitNone;
        return hint->button == kButtonB ? kHitCancel : kHitDecide;
    }

    bool OnCursorMove(int32_t index) override {
        refresh_ = true;
        if (tabMode_) return false;
        if (index >= dt::kLeaveGrid) {
            leaveRequest_ = true;
            SetCursor(0);
            return true;
        }
        if (!SelectItem(index)) return false;
        PlaySe(kSeCursor);
        current_ = dt::kPageStarts[page_] + static_cast<uint32_t>(index);
        return true;
    }

    void OnAction(uint32_t action, int32_t param) override {
        // The input layer also reports a click as decide: a click on a cell, an arrow or the tab
        // bar is answered in PostUpdate, not as decide of the cursor it has not moved yet, and a
        // click on none of the menu's regions does nothing.
        if (action == kActionDecide && Input().TakeMouseClick(false)) return;
        if (action == kActionDecide) {
            if (tabMode_) {
                tabMode_ = false;
                EnterList(param);
                refresh_ = true;
            } else {
                PlayCell(GetCursor(), kMotionPress);
                WaitMotion(cells_[GetCursor()].Get(), kWaitPress);
            }
            if (IsDecidePressed()) {
                PlaySe(kSeDecide);
            } else if (Input().IsTriggered(0, kButtonDown | kButtonUp)) {
                PlaySe(kSeCursor);
            }
        } else if (action == kActionCancel) {
            if (tabMode_) {
                PlayScreenMotion(false);
                PlayLayerMotion(kArrow, kMotionOut);
                MenuReturnMemory& m = GetMenuReturnMemory();
                m.soloFlag = 1;
                m.cursor = kReturnToDrillsPanel;
            } else {
                refresh_ = true;
                tabMode_ = true;
                InitCursor(0);
                current_ = dt::kPageStarts[page_];
                LeaveList();
            }
            if (Input().IsTriggered(0, kButtonB)) {
                PlaySe(kSeBack);
            } else if (Input().IsTriggered(0, kButtonDown | kButtonUp)) {
                PlaySe(kSeCursor);
            }
        }
    }

    bool OnWaitMotionEnd(const char*, uint32_t id) override {
        switch (id) {
            case kWaitOpen:
                if (returning_) {
                    PlayCell(GetCursor(), kMotionOn);
                    stage_ = kStageReveal;
                } else {
                    PlayLayerMotion(kPanel, PageMotion(kMotionOn).c_str());
                }
                PlayLayerMotion(kArrow, "loop");
                returning_ = false;
                opened_ = true;
                return false;
            case kWaitClose:
                BackMenu();
                return false;
            case kWaitRight:
            case kWaitLeft:
                PlayLayerMotion(kArrow, "loop");
                return false;
            case kWaitStamp:
                for (uint32_t i = 0; i < dt::kCellsPerPage; ++i) {
                    stamps_[i].SetVisible(false);
                    cells_[i].SetVisible(i < dt::CellCount(page_));
                }
                PlayCell(GetCursor(), kMotionOn);
                stage_ = kStageCheckHard;
                return false;
            case kWaitFlashIn:
                stage_ = kStageAnnounce;
                return false;
            case kWaitFlashOut:
                SetLayerVisible(kWhite, false);
                if (name_ != nullptr) name_->SetVisible(true);
                if (conditions_ != nullptr) conditions_->SetVisible(true);
                refresh_ = true;  // the conditions or a failed save's notice
                return false;
            case kWaitPress:
                StartDrill();
                return false;
            default:
                return false;
        }
    }

    void PostUpdate() override {
        if (GetState() == kStateLeave) return;
        if (GetState() == kStateInputLoop && !IsWaitPending()) {
            PointerOnTabs();
            TabModeKeys();
            PointerOnCells();
        }
        PlaceCells();
        UpdateNumber();
        UpdateInfo();
        StepResults();
        if (leaveRequest_) {
            OnAction(kActionCancel, 0);
            leaveRequest_ = false;
        }
        if (MenuFrame* frame = MainMenuSeq::GetMenuFrame()) {
            frame->UpdateDeviceHintType(Input().IsKeyboardInUse());
            frame->UpdateNameText();
        }
    }

    void Read(DrillMenuView* out) const {
        out->drill = current_;
        out->page = page_;
        out->cursor = GetCursor();
        out->tabMode = tabMode_;
        out->hardAvailable = hardAvailable_;
        out->resultStage = stage_;
        out->saveFailure = failureMessage_;
    }

private:
    // ---- pages and cells

    std::string PageMotion(const char* motion) const { return std::string(motion) + std::to_string(page_); }
    uint32_t ReachablePages() const { return hardAvailable_ ? dt::kPages : dt::kNormalPages; }

    bool AllNormalCleared() const {
        for (uint32_t n = 0; n < dt::kNormalDrillCount; ++n)
            if (progress_.GetDrillState(n, false) < 3) return false;
        return true;
    }

    uint32_t DrillState(uint32_t drill) const {
        return drill < dt::kNormalDrillCount ? progress_.GetDrillState(drill, false)
                                             : progress_.GetDrillState(drill - dt::kNormalDrillCount, true);
    }

    // One set of 35 cells and stamps serves every page: the scene's "try_list" and "stamp" layers
    // and 34 copies of each, inserted beside them.
    void BuildCells() {
        TideWalkScenePlayer* player = GetScenePlayer();
        if (player == nullptr) return;
        cells_[0] = player->GetLayer("try_list");
        stamps_[0] = player->GetLayer("stamp");
        for (uint32_t i = 1; i < dt::kCellsPerPage; ++i) {
            if (cells_[0]) cells_[i] = player->InsertLayerCopy(cells_[0]);
            if (stamps_[0]) stamps_[i] = player->InsertLayerCopy(stamps_[0]);
        }
        float p0[2] = {0, 0}, p1[2] = {0, 0}, p2[2] = {0, 0};
        const TideWalkLayerHandle panel = player->GetLayer(kPanel);
        panel.GetCast("pos_try_list0").GetPositionAndScale(p0, nullptr);
        panel.GetCast("pos_try_list1").GetPositionAndScale(p1, nullptr);
        panel.GetCast("pos_try_list2").GetPositionAndScale(p2, nullptr);
        step_[0] = p1[0] - p0[0];
        step_[1] = p2[1] - p0[1];
        for (uint32_t i = 0; i < dt::kCellsPerPage; ++i) stamps_[i].SetVisible(false);
    }

    void ShowPage(uint32_t page) {
        page_ = page;
        dt::BuildCursorLinks(dt::CellCount(page_), links_);
        linkTable_ = MenuCursorLinkTable{links_, static_cast<int16_t>(dt::kCellsPerPage)};
        SetCursorTable(&linkTable_);
        SetLayerVisible(kWhite, false);
        PlayLayerMotion(kPanel, PageMotion(returning_ ? kMotionLoopOff : kMotionNextOn).c_str());
        const uint32_t count = dt::CellCount(page_);
        for (uint32_t i = 0; i < dt::kCellsPerPage; ++i) {
            cells_[i].SetVisible(i < count);
            stamps_[i].SetVisible(false);
            if (i < count) PlayCell(static_cast<int32_t>(i), kMotionLoopOff);
        }
        SelectItem(GetCursor());
        const bool hard = page_ >= dt::kNormalPages;
        PlayLayerMotion(kInfo, hard ? "hard" : "normal");
        PlayLayerMotion(kSubIndex, (std::string(IsAsianLanguage() ? "pos_asia_" : "pos_en_") + (hard ? "hard" : "normal")).c_str());
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t drill = dt::kPageStarts[page_] + i;
            const bool before = returning_ && static_cast<int32_t>(i) == GetCursor();
            SetCellImage(i, before ? Gumo::GetLessonSelection()->stateBefore : DrillState(drill));
            char digits[8];
            std::snprintf(digits, sizeof digits, "%u", (hard ? drill - dt::kNormalDrillCount : drill) + 1);
            cells_[i].GetCast("try_list_num").SetText(digits);
        }
        PlaceCells();
        refresh_ = true;
    }

    void SetCellImage(uint32_t i, uint32_t state) {
        for (const char* cast : kCellCasts) cells_[i].GetCast(cast).SetImageCell(dt::CellImage(state));
    }

    void PlayCell(int32_t i, const char* motion) {
        if (i < 0 || i >= static_cast<int32_t>(dt::kCellsPerPage) || !cells_[i]) return;
        cells_[i].PlayAnimation(cells_[i].GetAnimationId(motion), true);
    }

    bool CellMotionIs(uint32_t i, const char* motion) const {
        return cells_[i] && cells_[i].GetCurrentAnimationId() == cells_[i].GetAnimationId(motion);
    }

    bool SelectItem(int32_t index) {
        if (index < 0 || index >= static_cast<int32_t>(dt::CellCount(page_))) return false;
        SetCursor(index);
        for (uint32_t i = 0; i < dt::CellCount(page_); ++i) {
            if (static_cast<int32_t>(i) == index) {
                if (cells_[i] && cells_[i].IsAnimationEnded()) PlayCell(index, kMotionOn);
            } else if (CellMotionIs(i, kMotionOn) || CellMotionIs(i, kMotionLoopOn) || CellMotionIs(i, kMotionPress)) {
                PlayCell(static_cast<int32_t>(i), kMotionOff);
            }
        }
        return true;
    }

    void EnterList(int32_t cursor) {
        SelectItem(cursor);
        current_ = dt::kPageStarts[page_] + static_cast<uint32_t>(std::max(cursor, 0));
        PlayLayerMotion(kPanel, PageMotion(kMotionOff).c_str());
        SetLayerVisible(kArrow, false);
    }

    void LeaveList() {
        SelectItem(0);
        PlayCell(0, kMotionLoopOff);
        PlayLayerMotion(kPanel, PageMotion(kMotionOn).c_str());
        SetLayerVisible(kArrow, true);
    }

    void TurnPage(bool right) {
        InitCursor(0);
        PlayLayerMotion(kArrow, right ? "press_r" : "press_l");
        WaitMotionByName(GetScenePlayer(), kArrow, right ? kWaitRight : kWaitLeft);
        const uint32_t pages = ReachablePages();
        const uint32_t next = right ? (page_ + 1 >= pages ? 0 : page_ + 1) : (page_ == 0 ? pages - 1 : page_ - 1);
        current_ = dt::kPageStarts[next];
        ShowPage(next);
        if (opened_) PlaySe(kSeCursor);
    }

    void SetHardTabsVisible(bool visible) {
        if (GetScenePlayer() == nullptr) return;
        const TideWalkLayerHandle panel = GetScenePlayer()->GetLayer(kPanel);
        for (const char* cast : kHardTabs) panel.GetCast(cast).SetVisible(visible);
    }

    void SetLayerVisible(const char* layer, bool visible) {
        if (GetScenePlayer() != nullptr) GetScenePlayer()->GetLayer(layer).SetVisible(visible);
    }

    void PlayScreenMotion(bool in) {
        WaitMotionByName(GetScenePlayer(), kIndex, in ? kWaitOpen : kWaitClose);
        for (const char* layer : {kIndex, kPanel, kInfo, kSubIndex}) {
            PlayLayerMotion(layer, in ? kMotionIn : kMotionOut);
            SetLayerVisible(layer, true);
        }
    }

    // The cells follow "try_panel"'s first anchor (it moves while the panel enters and leaves).
    void PlaceCells() {
        if (GetScenePlayer() == nullptr) return;
        float origin[2] = {0, 0}, scale[2] = {1, 1};
        GetScenePlayer()->GetLayer(kPanel).GetCast("pos_try_list0").GetWorldPositionAndScale(origin, scale);
        for (uint32_t i = 0; i < dt::CellCount(page_); ++i) {
            const float at[2] = {origin[0] + static_cast<float>(i % dt::kColumns) * step_[0],
                                 origin[1] + static_cast<float>(i / dt::kColumns) * step_[1]};
            cells_[i].GetCast("null_all").SetPositionAndScale(at, nullptr);
            stamps_[i].GetCast("pos").SetPositionAndScale(at, nullptr);
        }
    }

    void UpdateNumber() {
        if (GetScenePlayer() == nullptr || GetCursor() < 0 || GetCursor() >= static_cast<int32_t>(dt::CellCount(page_)))
            return;
        const bool hard = page_ >= dt::kNormalPages;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03u", (hard ? current_ - dt::kNormalDrillCount : current_) + 1);
        const TideWalkLayerHandle index = GetScenePlayer()->GetLayer(kSubIndex);
        index.GetCast(hard ? "sub_index_txt_num_hard" : "sub_index_txt_num_normal").SetText(digits);
        index.GetCast("sub_index_txt_num_hard").SetVisible(hard);
        index.GetCast("sub_index_txt_num_normal").SetVisible(!hard);
    }

    // ---- info panel

    MessageManager* MakeBox() {
        auto* box = new MessageManager(this, 1, 0);
        box->SetFontByName(kFont, 0);
        box->LoadMessageTable(kTable, 0);
        box->SetDrawLayer(kTextDrawLayer);
        return box;
    }

    void UpdateInfo() {
        if (GetScenePlayer() == nullptr) return;
        TideWalkLayerHandle info = GetScenePlayer()->GetLayer(kInfo);
        if (IsLayerMotion(kInfo, kMotionIn)) {
            if (IsLayerMotionEnded(kInfo)) {
                PlayLayerMotion(kInfo, page_ >= dt::kNormalPages ? "hard" : "normal");
            } else {
                refresh_ = true;
            }
        } else if (IsLayerMotion(kInfo, kMotionOut)) {
            refresh_ = true;
        }
        if (!refresh_) return;
        refresh_ = false;
        if (failureMessage_ != 0 && current_ != failureDrill_) failureMessage_ = 0;  // the cursor moved on
        if (stage_ != kStageAnnounce && !flashShown_) {
            PutMessageInCastBox(name_, ReadCastTextValues(info.GetCast("sysfont_try_name")), 0, current_, 0, kTextDrawLayer);
            const CastTextValues box = ReadCastTextValues(info.GetCast("sysfont_try_conditions"));
            if (failureMessage_ != 0) {
                PutMessageInCastBox(notice_, box, 0, failureMessage_, 0, kTextDrawLayer);
            } else {
                PutMessageInCastBox(conditions_, box, 2, current_, 0, kTextDrawLayer);
            }
            conditions_->SetVisible(failureMessage_ == 0 && name_->IsVisible());
            notice_->SetVisible(failureMessage_ != 0 && name_->IsVisible());
        }
        const uint32_t level = LessonProgress::GetDrillLevel(current_);
        static constexpr const char* kLevels[] = {"level01", "level02", "level03"};
        for (uint32_t i = 0; i < 3; ++i) info.GetCast(kLevels[i]).SetImageCell(i <= level ? 1 : 0);
        const uint32_t state = DrillState(current_);
        info.GetCast("bookmark_guide").SetVisible(state == 3 || state == 4);
        float at[2] = {0, 0};
        info.GetCast("pos_try_icon").GetWorldPositionAndScale(at, nullptr);
        TideWalkCastHandle icon = GetScenePlayer()->GetLayer("info_try_icon").GetCast("try_list_icon");
        icon.SetImageCell(dt::CellImage(state));
        icon.SetPositionAndScale(at, nullptr);
    }

    // ---- results

    // A failed save is told in the info panel in place of the drill's conditions until the cursor
    // leaves the drill it showed on.
    void TellSaveFailure(uint32_t message) {
        failureMessage_ = message;
        failureDrill_ = current_;
        refresh_ = true;
    }

    void StepResults() {
        switch (stage_) {
            case kStageReveal: {
                // The hard drills' announcement follows a revealed stamp (its end moves the stage
                // on); with nothing revealed the stage rests.
                stage_ = kStageIdle;
                if (!RevealNewResults()) return;
                for (uint32_t i = 0; i < dt::CellCount(page_); ++i) {
                    if (!stamps_[i].IsVisible()) continue;
                    for (const char* m : kStampMotions) {
                        if (stamps_[i].GetCurrentAnimationId() == stamps_[i].GetAnimationId(m)) {
                            WaitMotion(stamps_[i].Get(), kWaitStamp);
                            return;
                        }
                    }
                }
                break;
            }
            case kStageCheckHard:
                stage_ = kStageIdle;
                if (!progress_.IsHardDrillsAnnounced() && AllNormalCleared()) {
                    if (name_ != nullptr) name_->SetVisible(false);
                    if (conditions_ != nullptr) conditions_->SetVisible(false);
                    if (notice_ != nullptr) notice_->SetVisible(false);
                    flashShown_ = true;
                    SetLayerVisible(kWhite, true);
                    PlayLayerMotion(kWhite, kMotionIn);
                    WaitMotionByName(GetScenePlayer(), kWhite, kWaitFlashIn);
                }
                break;
            case kStageAnnounce:
                stage_ = kStageIdle;
                AnnounceHardDrills();
                if (progress_.SetHardDrillsAnnounced() != 0) {
                    log::Error("drills: the hard drills' announcement was not saved");
                    TellSaveFailure(kMessageAnnouncementNotSaved);
                }
                SetLayerVisible(kWhite, true);
                PlayLayerMotion(kWhite, kMotionOut);
                WaitMotionByName(GetScenePlayer(), kWhite, kWaitFlashOut);
                flashShown_ = false;
                break;
            default:
                break;
        }
    }

    // The page's results not yet shown become shown, each with its stamp; the drill states are
    // saved when any was.
    bool RevealNewResults() {
        bool any = false;
        const uint32_t before = Gumo::GetLessonSelection()->stateBefore;
        for (uint32_t i = 0; i < dt::CellCount(page_); ++i) {
            const uint32_t drill = dt::kPageStarts[page_] + i;
            const bool hard = drill >= dt::kNormalDrillCount;
            const uint32_t number = hard ? drill - dt::kNormalDrillCount : drill;
            const uint32_t state = DrillState(drill);
            if (state != 1 && state != 3 && state != 5) continue;
            progress_.MarkResultShown(number, hard);
            const dt::Stamp stamp = dt::StampFor(state, before);
            if (stamp.motion != nullptr && stamps_[i]) {
                stamps_[i].SetVisible(true);
                cells_[i].SetVisible(false);
                stamps_[i].GetCast("img_guide").SetVisible(stamp.guideShown);
                stamps_[i].PlayAnimation(stamps_[i].GetAnimationId(stamp.motion), true);
                stamps_[i].ApplyCurrentFrame();
            }
            PlaySe(dt::RevealSound(state, before));
            SetCellImage(i, DrillState(drill));
            lastStamp_ = stamp.motion != nullptr ? stamp.motion : "";
            any = true;
        }
        if (any && LessonProgress::SaveDrillStates() != 0) {
            log::Error("drills: the drill results were not saved");
            TellSaveFailure(kMessageResultsNotSaved);
        }
        return any;
    }

    void AnnounceHardDrills() {
        hardAvailable_ = true;
        tabMode_ = true;
        refresh_ = true;
        SetHardTabsVisible(true);
        current_ = dt::kNormalDrillCount;
        InitCursor(0);
        LeaveList();
        ShowPage(6);
    }

    // ---- input beside the base's

    void TabModeKeys() {
        if (!tabMode_ || IsWaitPending()) return;
        const uint32_t pressed = Input().GetTriggered(0);
        if ((pressed & kButtonRight) != 0) {
            TurnPage(true);
        } else if ((pressed & kButtonLeft) != 0) {
            TurnPage(false);
        } else if ((pressed & kButtonDown) != 0) {
            current_ = dt::kPageStarts[page_];
            InitCursor(0);
            OnAction(kActionDecide, 0);
        } else if ((pressed & kButtonUp) != 0) {
            const int32_t cursor = static_cast<int32_t>(dt::kColumns * ((dt::CellCount(page_) - 1) / dt::kColumns));
            InitCursor(cursor);
            current_ = dt::kPageStarts[page_] + static_cast<uint32_t>(cursor);
            OnAction(kActionDecide, cursor);
        }
    }

    void PointerOnTabs() {
        float x = 0, y = 0;
        Input().GetPointerPosition(&x, &y);
        x /= 1920.0f;
        y /= 1080.0f;
        const bool click = Input().TakeMouseClick(true);
        for (const Region& r : kTabRegions) {
            if (!Inside(x, y, r.left, r.top, r.right, r.bottom)) continue;
            if (r.id <= 52 && Input().IsMouseInUse() && !tabMode_) {
                OnAction(kActionCancel, 0);
                PlaySe(kSeCursor);
            }
            if (click) {
                if (r.id == 50) TurnPage(false);
                if (r.id == 51) TurnPage(true);
            }
            return;
        }
        clickPending_ = click;
    }

    void PointerOnCells() {
        float x = 0, y = 0;
        Input().GetPointerPosition(&x, &y);
        const int32_t id = CellRegionAt(x / 1920.0f, y / 1080.0f);
        const bool click = clickPending_;
        clickPending_ = false;
        // Any of the 35 cell slots answers, also one a short page leaves empty: in tab mode it
        // enters the list; the cursor goes only to a slot that holds a drill.
        if (id < 0 || !Input().IsMouseInUse()) return;
        if (tabMode_) {
            OnAction(kActionDecide, 0);
            PlaySe(kSeCursor);
        }
        if (id != GetCursor()) OnCursorMove(id);
        if (click && id == GetCursor()) Input().KeepPointerDevice(kButtonA);
    }

    void StartDrill() {
        Gumo::LessonSelection s = *Gumo::GetLessonSelection();
        s.category = Gumo::Lesson::kDrillCategory;
        s.number = static_cast<uint16_t>(dt::ScriptNumber(current_));
        s.stateBefore = static_cast<uint8_t>(DrillState(current_));
        Gumo::SetLessonSelection(s);
        SetRichPresenceValues(&presence_, current_ >= dt::kNormalDrillCount ? 1 : 0, -1, -1);
        UpdateRichPresence(&presence_);
        GoToMenu(kScreenExitToLessons, true);
    }

    LessonProgress progress_;
    RichPresenceState presence_;
    TideWalkLayerHandle cells_[dt::kCellsPerPage];
    TideWalkLayerHandle stamps_[dt::kCellsPerPage];
    MenuCursorLink links_[dt::kCellsPerPage] = {};
    MenuCursorLinkTable linkTable_{links_, 0};
    float step_[2] = {114, 112};
    MessageManager* name_ = nullptr;  // tasks under this screen
    MessageManager* conditions_ = nullptr;
    MessageManager* notice_ = nullptr;  // a failed save, from the academy's table
    uint32_t failureMessage_ = 0;       // that text (0: none)
    uint32_t failureDrill_ = 0;         // the drill under the cursor when it was told
    uint32_t current_ = 0;
    uint32_t page_ = 0;
    uint32_t stage_ = kStageIdle;
    std::string lastStamp_;
    bool tabMode_ = true;
    bool opened_ = false;
    bool leaveRequest_ = false;
    bool hardAvailable_ = false;
    bool returning_ = false;
    bool refresh_ = true;
    bool flashShown_ = false;
    bool clickPending_ = false;
};

MainMenuBaseTask* CreateLessonTryScreen(MainMenuSeq* sequencer, MessageManager*, MessageManager*) {
    return new LessonTryMenu(sequencer);
}

// Scene 12: the drill menu on its own (its own frame and background).
TaskBase* LessonTrySceneFactory(TaskBase* parent) { return new LessonTryMenu(parent); }

}  // namespace

bool ReadDrillMenu(const void* task, DrillMenuView* out) {
    const auto* menu = dynamic_cast<const LessonTryMenu*>(static_cast<const TaskBase*>(task));
    if (menu == nullptr) return false;
    menu->Read(out);
    return true;
}

void RegisterLessonTryScreen() {
    RegisterMenuScreen(kScreenLessonTry, CreateLessonTryScreen);
    RegisterSceneFactory(kSceneLessonTry, &LessonTrySceneFactory);
}

}  // namespace gumo::menu
