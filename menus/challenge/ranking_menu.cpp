// Challenge ranking menu (scene 14): the local ranking lists, ten ranks a page.
//
// Rules of this screen:
// - Three rows take the focus: the tab strip (the challenge kind), the level row (the handicap
//   group) and the setting row (time limit or score target). Up and down move the focus (not on
//   the official tab, whose level and setting stay those it opened with); left and right change
//   the focused value with wrap-around; each tab keeps its own level and setting.
// - L and R (or the keys Z and X, or a click on the page box's arrows) turn the page, wrapping
//   over the list's pages; a change of tab, level or setting shows the first page of the new list.
// - Holding L, R, X and Y (or F6) for more than 1200 frames asks whether to clear the shown list;
//   "yes" empties exactly that list and writes the additional save block.
// - Back on the tab strip leaves (once the list has settled) to the previous scene; back on a row
//   returns the focus to the tab strip.
// - Pointer: the mouse over the tab strip, or over a row's label or value, moves the focus there
//   (not on the official tab); a click on the tab strip's arrows changes the tab, on the focused
//   row's arrows its value; clicks on the footer's decide and back hints press those buttons. In
//   the clear dialog the pointer over an answer chooses it and a click on it decides.
// - A cleared list whose write failed is told in a notice ("save_notice", system texts 1 and 22)
//   once the dialog has gone; decide, back or a click on its button close it.
// States: 0 coming in, 1 active, 2 leave, 3 leaving (fade and list out), 4 clear asked, 5 the
//   dialog is open, 6 gone back, 7 the notice of a failed write. Refresh machine: 0 idle, 1 list
//   going out, 2 list coming in.
// Motions ("challenge/challenge_ranking_menu.narc": scene "challenge_ranking_menu" of projects
// 0/1, advanced by the screen; scene "challenge_ranking_panel" of projects 2/3; layer 39):
//   "setteing_panel": "in" (waited in state 0), "out" (waited in state 3); per kind k the rest
//     pose "loop_off"k, the change "next_on"k, focused "on"k and unfocused "off"k; the language
//     pose ("pos_ja", "pos_en", ... by language 0-7) once
//   "change_panel" (second scene): "in", "loop", "out"; the language pose once; the pose
//     "typ_keyboard" or "typ_gamepad" shows the hint of the device in use
//   "setting_arrow" (the tab strip's arrows): "in", then "loop"; "press_r" / "press_l" on a change
//     of kind, then "loop" again; "out" when the screen leaves
//   the level row: "base_pink_panel_icon" and "long_panel_icon", the setting row: copies of both
//     (label cell 0 level, 1 time limit, 2 target; the value's text at "sysfont"): "loop_off",
//     "on" (focused), "off", "off_official" (the official tab's fixed rows)
//   "setting_arrow_right" / "setting_arrow_left" (the focused row's arrows, their roots
//     "null_arrow_R" / "null_arrow_L" on the row's anchors "pos_setting_arrow_right" /
//     "pos_setting_arrow_left"): "out" and "loop" at first, hidden; "in", then "loop";
//     "press_r" / "press_l" on a step of that side
// Pointer casts: 0 "tab_off_panel1r", 1 "col1", 2 "col0" (of "setteing_panel"); 3
//   "base_pink_panel_txt", 4 "sysfont", 5 "arrow_L", 6 "arrow_R" (the level row); 7-10 the same
//   of the setting row. 0, 3, 4, 7 and 8 count under a mouse in use, the others on a click.
// The clear question is a dialog task of its own (ranking_dialog.h, system text 116), drawn in
// front of the list.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "menus/challenge/challenge_screens.h"
#include "menus/challenge/ranking_dialog.h"
#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/ranking_list.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/user/user_id.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/tidewalk/text.h"
#include "src/system/core/log.h"
#include "src/system/core/notice.h"
#include "src/system/core/scene.h"
#include "src/system/core/screen.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/text/mtx.h"
#include "src/system/text/system_text.h"

namespace gumo::menu {
namespace {

namespace toko = Gumo::Toko;

constexpr const char* kArchive = "challenge/challenge_ranking_menu.narc";
constexpr uint8_t kDrawLayer = 39;
constexpr uint8_t kListLayer = 38;
constexpr uint8_t kNoticeLayer = 37;
constexpr uint8_t kRowTextLayer = 38;  // with the list, in front of the menu's scene
constexpr uint32_t kDecide = 1, kCancel = 2, kRight = 16, kLeft = 32, kUp = 64, kDown = 128;
constexpr uint32_t kR = 256, kL = 512, kClearButtons = 256 | 512 | 1024 | 2048;
constexpr uint8_t kKeyZ = 44, kKeyX = 45, kKeyF6 = 64;
constexpr int kClearFrames = 1200;
constexpr uint32_t kSystemTextSavingFailed = 1, kSystemTextOk = 22;
constexpr int32_t kSeDecide = 2001, kSeBack = 2002, kSeCursor = 2004;
constexpr uint32_t kHintLayout = 15;
constexpr const char* kSystemFont = "vosk/text/system/system_text_F0Japanese.narc";
constexpr const char* kSystemTable = "vosk/text/system/system_textJapanese.mtx";
constexpr uint16_t kClearQuestion = 116;
constexpr const char* kLanguagePoses[8] = {"pos_ja", "pos_en", "pos_tc", "pos_kr", "pos_fr", "pos_de", "pos_es", "pos_sc"};

uint32_t g_rankingTab = 0;

// The pointer in the 1920 x 1080 picture (the window may show it at another size or place).
void PicturePointer(float* point) {
  float x = 0, y = 0;
  GetPointerPosition(&x, &y);
  point[0] = NormalizeScreenX(x) * 1920.0f;
  point[1] = NormalizeScreenY(y) * 1080.0f;
}

// Boxes in window fractions, and the button a click in them presses: the page box's arrows
// (L: the page before, R: the page after) and the footer's decide and back hints.
struct ClickBox {
  uint32_t button;
  float left, top, right, bottom;
};
constexpr ClickBox kClickBoxes[] = {{kL, 0.27f, 0.747f, 0.287f, 0.775f},
                                    {kR, 0.297f, 0.744f, 0.313f, 0.767f},
                                    {kDecide, 0.83f, 0.889f, 0.869f, 0.935f},
                                    {kCancel, 0.73f, 0.889f, 0.769f, 0.935f}};

// The challenge message table (group 0): 0-2 the level names, 3-7 the time limits, 8-14 the score
// targets, 18 and 19 the keyboard's and a pad's hint, 20 the page word; its font.
constexpr const char* kChallengeTable = "vosk/text/challenge/challengeJapanese.mtx";
constexpr const char* kChallengeFont = "vosk/text/challenge/challengeJapanese.narc";
constexpr uint32_t kTextLevel = 0, kTextTime = 3, kTextScore = 8, kTextKeyboardHint = 18, kTextPadHint = 19,
                   kTextPage = 20;

bool MotionIs(const TideWalkLayerHandle& layer, const char* motion) {
  const char* current = layer ? layer.Get()->GetCurrentAnimationName() : nullptr;
  return current != nullptr && std::strcmp(current, motion) == 0;
}

void PlayMotion(const TideWalkLayerHandle& layer, const char* motion, bool restart = true) {
  if (!layer || (!restart && MotionIs(layer, motion))) return;
  TideWalkLayerHandle(layer).PlayAnimation(layer.GetAnimationId(motion), true);
}

// The motions of a pair of arrows: state 0 plays "in" and goes to 1; 1 plays "loop" on an arrow
// whose motion has ended (a second arrow takes the first one's frame, so that the two move
// together); 2 plays "out"; 3 and 4 play "press_r" on the right arrow or "press_l" on the left one
// and go back to 1. One layer may hold both arrows (the tab strip's): it is then both arrows.
class RankingArrowPair {
 public:
  enum State { kIn = 0, kLoop = 1, kOut = 2, kPressRight = 3, kPressLeft = 4 };
  void Bind(TideWalkLayerHandle right, TideWalkLayerHandle left) {
    right_ = std::move(right);
    left_ = std::move(left);
  }
  void SetState(int state) { state_ = state; }
  int GetState() const { return state_; }
  void Update() {
    switch (state_) {
      case kIn:
        PlayMotion(right_, "in");
        if (!(left_ == right_)) PlayMotion(left_, "in");
        state_ = kLoop;
        break;
      case kLoop:
        Loop(right_, left_);
        if (!(left_ == right_)) Loop(left_, right_);
        break;
      case kOut:
        PlayMotion(right_, "out", false);
        if (!(left_ == right_)) PlayMotion(left_, "out", false);
        break;
      case kPressRight:
        PlayMotion(right_, "press_r");
        state_ = kLoop;
        break;
      case kPressLeft:
        PlayMotion(left_, "press_l");
        state_ = kLoop;
        break;
      default:
        break;
    }
  }

 private:
  static void Loop(const TideWalkLayerHandle& layer, const TideWalkLayerHandle& other) {
    if (!layer || !layer.IsAnimationEnded()) return;
    PlayMotion(layer, "loop");
    if (other && !(other == layer) && MotionIs(other, "loop")) layer.Get()->SetFrame(other.Get()->GetFrame());
  }
  TideWalkLayerHandle right_, left_;
  int state_ = kIn;
};

// A row of the settings (1 the level, 2 the setting): its label panel and value panel (the
// template layers for the level row, copies of them for the setting row) placed on the tab
// strip's anchor "pos_lv" or "pos_rule", the value's text of the challenge table centred on the
// value panel's "sysfont", and the shared arrows, run while this row has them.
class RankingMenuLayerControl {
 public:
  RankingMenuLayerControl(TaskBase* owner, TideWalkScenePlayer* scene, int row) : row_(row) {
    if (scene == nullptr) return;
    TideWalkLayerHandle label = scene->GetLayer("base_pink_panel_icon");
    TideWalkLayerHandle value = scene->GetLayer("long_panel_icon");
    label_ = row == 1 ? label : scene->InsertLayerCopy(label);
    value_ = row == 1 ? value : scene->InsertLayerCopy(value);
    panel_ = scene->GetLayer("setteing_panel");
    arrowRight_ = scene->GetLayer("setting_arrow_right");
    arrowLeft_ = scene->GetLayer("setting_arrow_left");
    arrows_.Bind(arrowRight_, arrowLeft_);
    for (const char* name : {"setting_arrow_right", "setting_arrow_left"}) {
      TideWalkLayerHandle arrow = scene->GetLayer(name);
      if (row == 1) arrow.SetSceneOrder(0xFFFFFFFFu);  // drawn over both rows
      PlayMotion(arrow, "out");
      PlayMotion(arrow, "loop");
      arrow.SetVisible(false);
    }
    PlayMotion(label_, "loop_off");
    PlayMotion(value_, "loop_off");
    text_ = new MessageManager(owner, 1);
    text_->SetDrawLayer(kRowTextLayer);
    text_->ClearShadow();
    text_->SetSpeed(0);
    text_->SetFontByName(kChallengeFont, 0);
    text_->LoadMessageTable(kChallengeTable, 0);
  }

  // The label's cell and the message of the value.
  void SetTitle(int labelCell, uint32_t message) {
    label_.GetCast("base_pink_panel_txt").SetImageCell(labelCell);
    if (message == message_) return;
    message_ = message;
    WriteText();
  }

  void SetVisible(bool visible) {
    label_.SetVisible(visible);
    value_.SetVisible(visible);
    if (text_ != nullptr) text_->SetVisible(visible);
  }

  // The panels' motion, not restarted when it plays already.
  void Play(const char* motion) {
    PlayMotion(label_, motion, false);
    PlayMotion(value_, motion, false);
  }
  bool IsPlaying(const char* motion) const { return MotionIs(value_, motion); }

  // The arrows are this row's: they come in.
  void TakeArrows() { arrows_.SetState(RankingArrowPair::kIn); }
  void PressArrow(bool right) { arrows_.SetState(right ? RankingArrowPair::kPressRight : RankingArrowPair::kPressLeft); }

  // Panels on the anchor, the text centred on "sysfont" (as bright as the value's plate), the
  // arrows on this row's anchors and stepped while they are shown for it.
  void Update(bool hasArrows) {
    float at[2] = {0, 0};
    TideWalkCastHandle anchor = panel_.GetCast(row_ == 1 ? "pos_lv" : "pos_rule");
    if (anchor) anchor.GetWorldPositionAndScale(at, nullptr);
    for (TideWalkCastHandle root : {label_.GetCast("null_base_pink_panel"), value_.GetCast("long_panel")})
      root.SetPositionAndScale(at, nullptr);
    if (text_ != nullptr && text_->HasText()) {
      // The text is written in its colour: a change of the plate's alpha writes it again.
      const TideWalkCastHandle plate = value_.GetCast("value");
      const uint8_t alpha = plate ? plate.GetGlobalAlpha() : 255;
      if (alpha != alpha_) {
        alpha_ = alpha;
        WriteText();
      }
      float pos[2] = {0, 0};
      value_.GetCast("sysfont").GetWorldPositionAndScale(pos, nullptr);
      text_->AlignX(pos[0], 1);
      text_->AlignY(pos[1], 1);
    }
    if (!hasArrows) return;
    for (const bool right : {true, false}) {
      float p[2] = {0, 0};
      value_.GetCast(right ? "pos_setting_arrow_right" : "pos_setting_arrow_left").GetWorldPositionAndScale(p, nullptr);
      (right ? arrowRight_ : arrowLeft_).GetCast(right ? "null_arrow_R" : "null_arrow_L").SetPositionAndScale(p, nullptr);
    }
    arrows_.Update();
  }

  TideWalkCastHandle Label() const { return label_.GetCast("base_pink_panel_txt"); }
  TideWalkCastHandle Text() const { return value_.GetCast("sysfont"); }
  TideWalkCastHandle LeftArrow() const { return value_.GetCast("arrow_L"); }
  TideWalkCastHandle RightArrow() const { return value_.GetCast("arrow_R"); }
  int ArrowState() const { return arrows_.GetState(); }
  const MessageManager* TextBox() const { return text_; }

 private:
  void WriteText() {
    if (text_ == nullptr || message_ == 0xFFFFFFFFu) return;
    text_->Clear();
    text_->SetColor(0xFFFFFF00u | alpha_);
    text_->SetMessage(0, message_);
  }

  int row_;
  uint8_t alpha_ = 255;
  TideWalkLayerHandle label_, value_, panel_, arrowRight_, arrowLeft_;
  RankingArrowPair arrows_;
  MessageManager* text_ = nullptr;  // a child task of the owner
  uint32_t message_ = 0xFFFFFFFFu;
};

// The rank range of a page in the picture's text encoding: "1位〜10位" in Japanese and simplified
// Chinese, "RANK1〜RANK10" (RANG in French and German, RANGO in Spanish) in the others.
std::string RankRangeText(uint32_t language, uint32_t first, uint32_t last) {
  std::u16string text;
  auto number = [&text](uint32_t n) {
    for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
  };
  if (language == 0 || language == 7) {
    number(first);
    text += u"\u4F4D\u301C";
    number(last);
    text += u"\u4F4D";
  } else {
    const char16_t* word = language >= 1 && language <= 3 ? u"RANK" : language <= 5 ? u"RANG" : u"RANGO";
    text += word;
    number(first);
    text += u"\u301C";
    text += word;
    number(last);
  }
  return TideWalk::EncodeTextCastString(text);
}

class ChallengeRankingMenuTask final : public TaskBase {
 public:
  // The pointer casts.
  enum PointerCast { kCastTab = 0, kCastTabLeft = 1, kCastTabRight = 2, kCastRowLabel = 3, kCastRowText = 4,
                     kCastRowLeft = 5, kCastRowRight = 6, kCastCount = 11 };

  explicit ChallengeRankingMenuTask(TaskBase* parent) : TaskBase(1, parent) {
    HoldDeviceLossGuard();  // an open menu: a pad lost meanwhile does not end a match
    background_ = CreateMenuBackground(this);
    frame_ = std::make_unique<MenuFrame>(this, true);
    frame_->SetHintLayout(kHintLayout);
    const uint32_t id = file::ArchiveOpen(kArchive, 0, true);
    if (id == file::kInvalidArchiveId) {
      log::Error("ranking menu: missing archive \"%s\"", kArchive);
    } else {
      project_ = std::make_unique<ResTideWalkProject>(this, id, 0, 1, 3);
      panelProject_ = std::make_unique<ResTideWalkProject>(this, id, 2, 3, 3);
      file::ArchiveRelease(id);
      scene_ = std::make_unique<TideWalkScenePlayer>(this, project_.get(), "challenge_ranking_menu");
      scene_->SetLayer(kDrawLayer);
      scene_->SetFlags(static_cast<uint16_t>(scene_->GetFlags() | TideWalkPlayerObjBase::kNoAutoUpdate));
      panel_ = std::make_unique<TideWalkScenePlayer>(this, panelProject_.get(), "challenge_ranking_panel");
      panel_->SetLayer(kDrawLayer);
      notice_ = std::make_unique<TideWalkScenePlayer>(this, project_.get(), "challenge_ranking_notice");
      notice_->SetLayer(kNoticeLayer);
      notice_->GetLayer("save_notice").SetVisible(false);
      tab_ = scene_->GetLayer("setteing_panel");
      change_ = panel_->GetLayer("change_panel");
      tabArrows_.Bind(scene_->GetLayer("setting_arrow"), scene_->GetLayer("setting_arrow"));
      rows_[0] = std::make_unique<RankingMenuLayerControl>(this, scene_.get(), 1);
      rows_[1] = std::make_unique<RankingMenuLayerControl>(this, scene_.get(), 2);
    }
    list_ = std::make_unique<toko::ChallengeRankingList>(this, toko::ChallengeRankingList::kMenu, kListLayer);
    list_->SetVisible(true);
    list_->SetMode(0);
    popup_ = new ChalDlg::ChallengeMenuPopup(this, 0, kSystemFont, kSystemTable);
    popup_->SetDrawLayers(1, 0);
    texts_.LoadFile(kChallengeTable, 0);
    if (scene_ != nullptr) {
      // The eleven pointer casts.
      casts_[kCastTab] = tab_.GetCast("tab_off_panel1r");
      casts_[kCastTabLeft] = tab_.GetCast("col1");
      casts_[kCastTabRight] = tab_.GetCast("col0");
      for (int r = 0; r < 2; ++r) {
        const int at = 3 + 4 * r;
        casts_[at] = rows_[r]->Label();
        casts_[at + 1] = rows_[r]->Text();
        casts_[at + 2] = rows_[r]->LeftArrow();
        casts_[at + 3] = rows_[r]->RightArrow();
      }
      // The layout of the text language; the panels come in.
      const uint32_t language = file::GetLanguage();
      scene_->SampleAnimationStart(tab_, kLanguagePoses[language < 8 ? language : 1]);
      panel_->SampleAnimationStart(change_, kLanguagePoses[language < 8 ? language : 1]);
      PlayMotion(change_, "in");
      change_.GetCast("hint_keyboard").SetText(ChallengeText(kTextKeyboardHint).c_str());
      change_.GetCast("hint_gamepad").SetText(ChallengeText(kTextPadHint).c_str());
      tab_.GetCast("page_label").SetText(ChallengeText(kTextPage).c_str());
    }
    saved_[0] = {1, toko::GetOfficialChallengeTimeIndex()};
    saved_[1] = {1, 0};
    saved_[2] = {1, 0};
    kind_ = static_cast<int32_t>(std::min<uint32_t>(g_rankingTab, 2));
    group_ = saved_[kind_].group;
    index_ = saved_[kind_].index;
    if (scene_ != nullptr) {
      // The tab's rest pose, then "in" from its first frame.
      scene_->SampleAnimationStart(tab_, TabMotion("loop_off").c_str());
      PlayMotion(tab_, "in");
    }
    ShowTitles();
    ShowPage();
    LoadSeBanksForSet(2);
    PlayBgm(1, 0);  // cue 1 in slot 0
  }

  TideWalkScenePlayer* GetScene() const { return scene_.get(); }
  TideWalkScenePlayer* GetPanelScene() const { return panel_.get(); }
  toko::ChallengeRankingList* GetList() const { return list_.get(); }
  int GetFocus() const { return focus_; }
  int GetState() const { return state_; }
  const MessageManager* GetRowText(int row) const { return row >= 1 && row <= 2 && rows_[row - 1] ? rows_[row - 1]->TextBox() : nullptr; }
  TideWalkCastHandle GetPointerCast(int index) const { return index >= 0 && index < kCastCount ? casts_[index] : TideWalkCastHandle(); }

  ~ChallengeRankingMenuTask() override {
    frame_.reset();
    background_.reset();
    list_.reset();
    rows_[0].reset();
    rows_[1].reset();
    notice_.reset();
    panel_.reset();
    scene_.reset();
    panelProject_.reset();
    project_.reset();
    ReleaseDeviceLossGuard();
  }

  void Update() override {
    ClickBoxesAndKeys();
    switch (state_) {
      case 0:
        if (BrightnessFadeToNormal(0, 16) && LayerEnded(tab_)) {
          PlayMotion(change_, "loop");
          PlayMotion(tab_, TabMotion("on").c_str());
          state_ = 1;
        }
        break;
      case 1:
        // A lobby invitation waiting to take over: the screen leaves as on cancel, once the list
        // has settled.
        if (Gumo::Main::IsInvitePending()) {
          if (refresh_ == 0) {
            log::Info("ranking menu: leaving for a lobby invitation");
            PlaySe(kSeBack);
            state_ = 2;
          }
          break;
        }
        Input();
        break;
      case 2:
        PlayMotion(tab_, "out");
        PlayMotion(change_, "out");
        tabArrows_.SetState(RankingArrowPair::kOut);
        list_->SetMode(3);
        state_ = 3;
        break;
      case 3:
        if (BrightnessFadeToBlack(0, 16) && LayerEnded(tab_) && list_->IsDone()) {
          state_ = 6;
          log::Info("ranking menu: back to the previous scene");
          SceneSwitcher::Back();
        }
        break;
      case 4:  // the clear question, answered by player 0 only ("no" first)
        clearCounter_ = 0;
        popup_->SetAllPlayersInput(false);
        popup_->SetPlayerInput(0, true);
        popup_->Setup(0, kClearQuestion, 2);
        popup_->Open();
        gumo::ShowNotice(4);  // the shared notice of clearing records
        state_ = 5;
        break;
      case 5:
        if (popup_->GetState() == ChalDlg::ChallengeMenuPopup::kClosed && !popup_->IsOpen()) {
          if (popup_->GetAnswer() == ChalDlg::ChallengeMenuPopup::kYes) ClearShownList();
          state_ = 1;
          if (saveFailed_) OpenNotice();
        }
        break;
      case 7:
        Notice();
        break;
      default:
        break;
    }
    Refresh();
    ShowDeviceHint();
    if (state_ == 1) ClearCounter();
    if (scene_ != nullptr) scene_->UpdateAnimation();
    tabArrows_.Update();
    for (int r = 0; r < 2; ++r)
      if (rows_[r]) rows_[r]->Update(focus_ == r + 1);
    list_->Update();
  }

 private:
  struct Saved {
    uint8_t group;
    uint16_t index;
  };

  static bool LayerEnded(const TideWalkLayerHandle& layer) { return !layer || layer.IsAnimationEnded(); }

  int SettingCount() const { return kind_ == toko::kChallengeTime ? toko::kScoreTargets : toko::kTimeLimits; }
  std::string TabMotion(const char* motion) const { return motion + std::to_string(kind_); }

  // This frame's pointer over a pointer cast.
  bool PointerOver(int index) const {
    float point[2] = {0, 0};
    PicturePointer(point);
    return casts_[index].HitTest(point, false);
  }

  // The L and R boxes and the footer's hints press their buttons in the next frame; the keys Z
  // and X stand for L and R.
  void ClickBoxesAndKeys() {
    if (state_ != 1) return;
    float point[2] = {0, 0};
    PicturePointer(point);
    const float fx = point[0] / 1920.0f, fy = point[1] / 1080.0f;
    for (const ClickBox& b : kClickBoxes) {
      if (fx >= b.left && fx < b.right && fy >= b.top && fy < b.bottom && TakeMouseClick(true)) {
        KeepPointerDevice(b.button);
        break;
      }
    }
    if (IsKeyTriggered(kKeyZ)) KeepPointerDevice(kL);
    if (IsKeyTriggered(kKeyX)) KeepPointerDevice(kR);
  }

  // The input of the active screen: the focus, the page, back and decide, the pointer's focus,
  // then the focused control's change, and the highlight.
  void Input() {
    const int pad = GetMainPlayer();
    const uint32_t trig = GetTriggeredButtons(pad);
    const bool official = kind_ == toko::kChallengeOfficial;
    if ((trig & (kUp | kDown)) != 0) {
      if (!official) SetFocus((trig & kUp) != 0 ? (focus_ + 2) % 3 : (focus_ + 1) % 3);
    } else if ((trig & kR) != 0) {
      TurnPage(1);
    } else if ((trig & kL) != 0) {
      TurnPage(-1);
    } else if ((trig & kCancel) != 0) {
      if (focus_ != 0) {
        SetFocus(0);
        PlaySe(kSeBack);
      } else if (refresh_ == 0) {
        PlaySe(kSeBack);
        state_ = 2;
        return;
      }
    } else if ((trig & (kDecide | 8)) != 0) {
      if (!official && focus_ == 0 && !PointerOver(kCastTab) && !PointerOver(kCastTabLeft) && !PointerOver(kCastTabRight)) {
        SetFocus(1);
        PlaySe(kSeDecide);
      }
    }
    // The mouse over the tab strip or a row's label or value takes the focus there.
    if (!official && IsMouseInUse()) {
      if (PointerOver(kCastTab)) {
        SetFocus(0);
      } else if (PointerOver(kCastRowLabel) || PointerOver(kCastRowText)) {
        SetFocus(1);
      } else if (PointerOver(kCastRowLabel + 4) || PointerOver(kCastRowText + 4)) {
        SetFocus(2);
      }
    }
    ControlInput(trig);
    Highlight();
  }

  // The focused control: a click on one of its arrows (casts 1/2, 5/6, 9/10) stands for left or
  // right.
  void ControlInput(uint32_t trig) {
    int step = (trig & kRight) != 0 ? 1 : (trig & kLeft) != 0 ? -1 : 0;
    if (step == 0) {
      const int left = focus_ == 0 ? kCastTabLeft : focus_ == 1 ? kCastRowLeft : kCastRowLeft + 4;
      const int right = focus_ == 0 ? kCastTabRight : focus_ == 1 ? kCastRowRight : kCastRowRight + 4;
      if (PointerOver(right) && TakeMouseClick(true)) {
        step = 1;
      } else if (PointerOver(left) && TakeMouseClick(true)) {
        step = -1;
      }
    }
    if (step == 0) return;
    if (focus_ == 0) {
      saved_[kind_] = {group_, index_};
      kind_ = (kind_ + 3 + step) % 3;
      group_ = saved_[kind_].group;
      index_ = saved_[kind_].index;
      if (kind_ == toko::kChallengeOfficial) focus_ = 0;
      tabArrows_.SetState(step > 0 ? RankingArrowPair::kPressRight : RankingArrowPair::kPressLeft);
      PlayMotion(tab_, TabMotion("next_on").c_str());
    } else {
      if (focus_ == 1) {
        group_ = static_cast<uint8_t>((group_ + 3 + step) % 3);
      } else {
        index_ = static_cast<uint16_t>((index_ + SettingCount() + step) % SettingCount());
      }
      rows_[focus_ - 1]->PressArrow(step > 0);
    }
    PlaySe(kSeCursor);
    resetPage_ = true;
    refreshRequest_ = true;
    ShowTitles();
  }

  void SetFocus(int focus) {
    if (focus == focus_) return;
    focus_ = focus;
    if (focus_ == 0) {
      tabArrows_.SetState(RankingArrowPair::kIn);
    } else {
      rows_[focus_ - 1]->TakeArrows();
    }
    PlaySe(kSeCursor);
  }

  // The tab strip's arrows with the focus on it, else the focused row's; the tab's focused or
  // unfocused motion once a change of kind has played; the focused row lit, the other dimmed
  // (unless it rests), both resting (or fixed, on the official tab) with the focus on the strip.
  void Highlight() {
    if (scene_ == nullptr) return;
    for (const char* cast : {"tab_arrow_right_shadow0", "tab_arrow_right0", "tab_arrow_left_shadow0", "tab_arrow_left_shadow1"})
      tab_.GetCast(cast).SetVisible(focus_ == 0);
    scene_->GetLayer("setting_arrow").SetVisible(focus_ == 0);
    for (const char* layer : {"setting_arrow_right", "setting_arrow_left"}) scene_->GetLayer(layer).SetVisible(focus_ != 0);
    const bool changing = MotionIs(tab_, TabMotion("next_on").c_str()) && !tab_.IsAnimationEnded();
    if (!changing) PlayMotion(tab_, TabMotion(focus_ == 0 ? "on" : "off").c_str(), false);
    for (int r = 0; r < 2; ++r) {
      RankingMenuLayerControl& row = *rows_[r];
      if (focus_ == 0) {
        row.Play(kind_ == toko::kChallengeOfficial ? "off_official" : "loop_off");
      } else if (focus_ == r + 1) {
        row.Play("on");
      } else if (!row.IsPlaying("loop_off")) {
        row.Play("off");
      }
    }
  }

  void TurnPage(int delta) {
    const uint32_t next = toko::StepRankingPage(page_, delta, lastPage_);
    if (next == page_) return;
    page_ = next;
    resetPage_ = false;
    refreshRequest_ = true;
    PlaySe(kSeCursor);
  }

  void Refresh() {
    switch (refresh_) {
      case 0:
        if (refreshRequest_) {
          refreshRequest_ = false;
          list_->SetMode(3);
          refresh_ = 1;
        }
        break;
      case 1:
        if (list_->IsDone()) {
          if (resetPage_) page_ = 0;
          resetPage_ = true;
          ShowPage();
          list_->SetMode(0);
          refresh_ = 2;
        }
        break;
      case 2:
        if (list_->IsDone()) refresh_ = 0;
        break;
      default:
        break;
    }
  }

  // A text of the challenge table, encoded for a text cast.
  std::string ChallengeText(uint32_t index) const {
    char16_t plain[256];
    plain[0] = 0;
    message::CopyMessagePlain(plain, 256, texts_.GetMessage(0, index));
    return TideWalk::EncodeTextCastString(plain);
  }

  // The list's value title, the rows' labels and texts; on the strip both rows rest (or stand
  // fixed on the official tab).
  void ShowTitles() {
    list_->SetKind(kind_);
    if (!rows_[0]) return;
    const bool time = kind_ == toko::kChallengeTime;
    rows_[0]->SetTitle(0, kTextLevel + group_ % 3u);
    rows_[1]->SetTitle(time ? 2 : 1, time ? kTextScore + index_ : kTextTime + index_);
    if (focus_ == 0) {
      for (auto& row : rows_) row->Play(kind_ == toko::kChallengeOfficial ? "off_official" : "loop_off");
    }
  }

  // The hint of the device in use: the keyboard's keys, or a pad's buttons (the pose
  // "typ_keyboard" or "typ_gamepad" of the panel under the list, taken when the device changes).
  void ShowDeviceHint() {
    const bool keyboard = IsKeyboardAndMouseInUse();
    if (frame_ != nullptr) frame_->UpdateDeviceHintType(keyboard);
    if (keyboard == hintKeyboard_ && hintShown_) return;
    hintKeyboard_ = keyboard;
    hintShown_ = true;
    log::Info("ranking menu: the hint of the %s", keyboard ? "keyboard" : "pad");
    if (panel_ != nullptr) panel_->SampleAnimationStart(change_, keyboard ? "typ_keyboard" : "typ_gamepad");
  }

  // The list, the page numbers and the rank range of the page.
  void ShowPage() {
    list_->SetKind(kind_);
    list_->SetGroup(group_);
    list_->SetListIndex(index_);
    const uint32_t records = list_->CountRecords();
    lastPage_ = toko::LastRankingPage(records);
    page_ = std::min(page_, lastPage_);
    list_->SetFirstIndex(static_cast<int32_t>(page_ * 10));
    list_->RefreshRows();
    log::Info("ranking menu: challenge %d, group %u, setting %u, page %u of %u (%u records)", kind_, group_, index_,
              page_ + 1, lastPage_ + 1, records);
    if (scene_ == nullptr) return;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%u", page_ + 1);
    tab_.GetCast("page_num1").SetText(buf);
    std::snprintf(buf, sizeof buf, "%u", lastPage_ + 1);
    tab_.GetCast("page_num2").SetText(buf);
    change_.GetCast("change_num").SetText(RankRangeText(file::GetLanguage(), page_ * 10 + 1, page_ * 10 + 10).c_str());
  }

  void ClearCounter() {
    const int pad = GetMainPlayer();
    const Input::InputPf* in = GetInputPf();
    if (IsButtonHeld(pad, kClearButtons) || (in != nullptr && in->IsKeyHeld(kKeyF6))) {
      if (++clearCounter_ > kClearFrames) state_ = 4;
    } else {
      clearCounter_ = 0;
    }
  }

  // A cleared list that could not be written: the notice (system texts 1 and 22) until decide,
  // back or a click on its button.
  void OpenNotice() {
    saveFailed_ = false;
    if (notice_ == nullptr) return;
    TideWalkLayerHandle notice = notice_->GetLayer("save_notice");
    const char16_t* text = systext::GetSystemTextW(kSystemTextSavingFailed);
    const char16_t* ok = systext::GetSystemTextW(kSystemTextOk);
    notice.GetCast("sysfont").SetText(TideWalk::EncodeTextCastString(text != nullptr ? text : u"").c_str());
    notice.GetCast("ok_text").SetText(TideWalk::EncodeTextCastString(ok != nullptr ? ok : u"").c_str());
    notice.SetVisible(true);
    notice.PlayAnimation(notice.GetAnimationId("in"), true);
    noticeOpen_ = true;
    state_ = 7;
    log::Info("ranking menu: told that the cleared ranking was not saved");
  }

  void Notice() {
    if (notice_ == nullptr) {
      state_ = 1;
      return;
    }
    TideWalkLayerHandle notice = notice_->GetLayer("save_notice");
    if (noticeOpen_) {
      float point[2] = {0, 0};
      PicturePointer(point);
      const bool click = notice.GetCast("ok").HitTest(point, false) && TakeMouseClick(true);
      if (click || (GetTriggeredButtons(GetMainPlayer()) & (kDecide | kCancel | 8)) != 0) {
        PlaySe(kSeDecide);
        noticeOpen_ = false;
        notice.PlayAnimation(notice.GetAnimationId("out"), true);
      }
    } else if (notice.IsAnimationEnded()) {
      notice.SetVisible(false);
      state_ = 1;
    }
  }

  void ClearShownList() {
    uint8_t* block = Gumo::GetAdditionalSaveRecord();
    toko::ClearChallengeList(toko::ChallengeList(block, kind_, group_, index_));
    if (block != nullptr &&
        save::WriteSaveBlock(3, block, static_cast<uint32_t>(Gumo::kAdditionalSaveSize), true) != save::kSaveOk) {
      log::Warn("ranking menu: the cleared ranking could not be saved");
      saveFailed_ = true;
    }
    log::Info("ranking menu: ranking of challenge %d, group %u, setting %u cleared", kind_, group_, index_);
    resetPage_ = true;
    refreshRequest_ = true;
    ShowTitles();
  }

  bool saveFailed_ = false;  // the clear was not written: the notice follows the dialog
  bool noticeOpen_ = false;
  std::unique_ptr<BackgroundHolder> background_;
  std::unique_ptr<MenuFrame> frame_;
  std::unique_ptr<ResTideWalkProject> project_, panelProject_;
  std::unique_ptr<TideWalkScenePlayer> scene_;   // "challenge_ranking_menu", stepped here
  std::unique_ptr<TideWalkScenePlayer> panel_;   // "challenge_ranking_panel"
  std::unique_ptr<TideWalkScenePlayer> notice_;  // over the list
  TideWalkLayerHandle tab_, change_;
  std::array<std::unique_ptr<RankingMenuLayerControl>, 2> rows_;
  std::array<TideWalkCastHandle, kCastCount> casts_;
  std::unique_ptr<toko::ChallengeRankingList> list_;
  Saved saved_[3] = {};
  int32_t kind_ = 0;
  uint8_t group_ = 1;
  uint16_t index_ = 0;
  int focus_ = 0;
  int state_ = 0;
  int refresh_ = 2;
  uint32_t page_ = 0, lastPage_ = 0;
  int clearCounter_ = 0;
  ChalDlg::ChallengeMenuPopup* popup_ = nullptr;  // a child task
  message::ResText texts_;  // the challenge table
  bool hintKeyboard_ = false, hintShown_ = false;
  RankingArrowPair tabArrows_;
  bool resetPage_ = true;
  bool refreshRequest_ = false;
};

TaskBase* RankingSceneFactory(TaskBase* parent) { return new ChallengeRankingMenuTask(parent); }

}  // namespace

void SetRankingMenuTab(uint32_t tab) { g_rankingTab = tab; }
uint32_t GetRankingMenuTab() { return g_rankingTab; }

TideWalkScenePlayer* GetRankingMenuScene(TaskBase* task) {
  const auto* menu = dynamic_cast<ChallengeRankingMenuTask*>(task);
  return menu != nullptr ? menu->GetScene() : nullptr;
}

RankingMenuView GetRankingMenuView(TaskBase* task) {
  RankingMenuView v;
  const auto* menu = dynamic_cast<ChallengeRankingMenuTask*>(task);
  if (menu == nullptr) return v;
  v.scene = menu->GetScene();
  v.panel = menu->GetPanelScene();
  v.list = menu->GetList();
  v.focus = menu->GetFocus();
  v.state = menu->GetState();
  for (int i = 0; i < 11; ++i) v.casts[static_cast<size_t>(i)] = menu->GetPointerCast(i);
  v.levelText = menu->GetRowText(1);
  v.settingText = menu->GetRowText(2);
  return v;
}

void RegisterChallengeScreens() {
  RegisterMenuScreen(kScreenChallengeMenu, CreateChallengeMenuScreen);
  RegisterSceneFactory(kSceneChallengeRanking, &RankingSceneFactory);
  RegisterRankingIcons();
}

}  // namespace gumo::menu
