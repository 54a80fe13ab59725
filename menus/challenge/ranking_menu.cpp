// Challenge ranking menu (scene 14): the local ranking lists, ten ranks a page.
//
// Rules of this screen:
// - Three rows take the focus: the tab strip (the challenge kind), the level row (the handicap
//   group) and the setting row (time limit or score target). Up and down move the focus (not on
//   the official tab, whose level and setting stay those it opened with); left and right change
//   the focused value with wrap-around; each tab keeps its own level and setting.
// - L and R (or the keys Z and X) turn the page, wrapping over the list's pages; a change of
//   tab, level or setting shows the first page of the new list.
// - Holding L, R, X and Y (or F6) for more than 1200 frames asks whether to clear the shown list;
//   "yes" empties exactly that list and writes the additional save block.
// - Back on the tab strip leaves (once the list has settled) to the previous scene.
// - Pointer: the pointer over the tab strip, the level row or the setting row moves the focus
//   there (not on the official tab); a click on an arrow of the tab strip or of the focused row
//   steps its value; a click on a page arrow turns the page; clicks on the footer's decide and
//   back hints press those buttons. In the clear dialog the pointer over an answer chooses it and
//   a click on it decides.
//
// - A cleared list whose write failed is told in a notice ("save_notice", system texts 1 and 22)
//   once the dialog has gone; decide, back or a click on its button close it.
// States: 0 coming in, 1 active, 2 leave, 3 leaving (fade and list out), 4 clear asked, 5 the
//   dialog is open, 7 the notice of a failed write. Refresh machine: 0 idle, 1 list going out, 2 list coming in.
// Motions ("challenge/challenge_ranking_menu.narc", scene "challenge_ranking_menu", layer 39):
//   "setteing_panel" and "change_panel": "in" (waited in state 0), "out" (waited in state 3);
//     both take the pose of the text language ("pos_ja", "pos_en", ... by language 0-7) once
//   "change_panel": the pose "typ_keyboard" or "typ_gamepad" shows the hint of the device in use
//   "setting_arrow" (the tab strip's arrows, shown while the tab strip has the focus) and
//     "setting_arrow_right" / "setting_arrow_left" (the focused row's arrows, their roots
//     "null_arrow_R" / "null_arrow_L" put on the row's anchors "pos_setting_arrow_right1" ...):
//     "in", then "loop"; "press_r" / "press_l" on a step to the right or left, then "loop"
//     again; the tab strip's arrows play "out" when the screen leaves
// The clear question is a dialog task of its own (ranking_dialog.h, system text 116), drawn in
// front of the list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "menus/challenge/challenge_screens.h"
#include "menus/challenge/ranking_dialog.h"
#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "src/game/match/game_setting.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/ranking_list.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/notice.h"
#include "src/system/core/scene.h"
#include "src/system/core/screen.h"
#include "src/system/core/task.h"
#include "src/game/main/services.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/text/mtx.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/graphic/tidewalk/text.h"
#include "src/system/save/save_file.h"
#include "src/system/text/system_text.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

namespace toko = Gumo::Toko;

constexpr const char* kArchive = "challenge/challenge_ranking_menu.narc";
constexpr uint8_t kDrawLayer = 39;
constexpr uint8_t kListLayer = 38;
constexpr uint8_t kNoticeLayer = 37;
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

// The footer's hints (window fractions) and the buttons a click on them presses.
struct FooterBox {
  uint32_t button;
  float left, top, right, bottom;
};
constexpr FooterBox kFooterBoxes[] = {{kDecide, 0.83f, 0.889f, 0.869f, 0.935f}, {kCancel, 0.73f, 0.889f, 0.769f, 0.935f}};

// The challenge message table (group 0): 0-2 the level names, 3-7 the time limits, 8-14 the score
// targets, 15-17 the tab titles, 18 and 19 the keyboard's and a pad's hint, 20 the page word, 21
// the official tab's note that its level and setting are fixed.
constexpr const char* kChallengeTable = "vosk/text/challenge/challengeJapanese.mtx";
constexpr uint32_t kTextLevel = 0, kTextTime = 3, kTextScore = 8, kTextTab = 15, kTextKeyboardHint = 18,
                   kTextPadHint = 19, kTextPage = 20, kTextFixed = 21;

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
        Play(right_, "in");
        if (!(left_ == right_)) Play(left_, "in");
        state_ = kLoop;
        break;
      case kLoop:
        Loop(right_, left_);
        if (!(left_ == right_)) Loop(left_, right_);
        break;
      case kOut:
        if (!Playing(right_, "out")) Play(right_, "out");
        if (!(left_ == right_) && !Playing(left_, "out")) Play(left_, "out");
        break;
      case kPressRight:
        Play(right_, "press_r");
        state_ = kLoop;
        break;
      case kPressLeft:
        Play(left_, "press_l");
        state_ = kLoop;
        break;
      default:
        break;
    }
  }

 private:
  static void Play(TideWalkLayerHandle layer, const char* motion) {
    if (layer) layer.PlayAnimation(layer.GetAnimationId(motion), true);
  }
  static bool Playing(const TideWalkLayerHandle& layer, const char* motion) {
    const char* current = layer ? layer.Get()->GetCurrentAnimationName() : nullptr;
    return current != nullptr && std::strcmp(current, motion) == 0;
  }
  static void Loop(const TideWalkLayerHandle& layer, const TideWalkLayerHandle& other) {
    if (!layer || !layer.IsAnimationEnded()) return;
    Play(layer, "loop");
    if (other && !(other == layer) && Playing(other, "loop")) layer.Get()->SetFrame(other.Get()->GetFrame());
  }
  TideWalkLayerHandle right_, left_;
  int state_ = kIn;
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
  explicit ChallengeRankingMenuTask(TaskBase* parent) : TaskBase(1, parent) {
    background_ = CreateMenuBackground(this);
    frame_ = std::make_unique<MenuFrame>(this, true);
    frame_->SetHintLayout(kHintLayout);
    const uint32_t id = file::ArchiveOpen(kArchive, 0, true);
    if (id == file::kInvalidArchiveId) {
      log::Error("ranking menu: missing archive \"%s\"", kArchive);
    } else {
      project_ = std::make_unique<ResTideWalkProject>(this, id, 0, 1, 3);
      file::ArchiveRelease(id);
      scene_ = std::make_unique<TideWalkScenePlayer>(this, project_.get(), "challenge_ranking_menu");
      scene_->SetLayer(kDrawLayer);
      notice_ = std::make_unique<TideWalkScenePlayer>(this, project_.get(), "challenge_ranking_notice");
      notice_->SetLayer(kNoticeLayer);
      notice_->GetLayer("save_notice").SetVisible(false);
      // The layout of the text language, then the panels come in.
      const uint32_t language = file::GetLanguage();
      for (const char* layer : {"setteing_panel", "change_panel"}) {
        scene_->SampleAnimationStart(scene_->GetLayer(layer), kLanguagePoses[language < 8 ? language : 1]);
      }
      scene_->PlayAnimationByName("in", true);
      tabArrows_.Bind(scene_->GetLayer("setting_arrow"), scene_->GetLayer("setting_arrow"));
      rowArrows_.Bind(scene_->GetLayer("setting_arrow_right"), scene_->GetLayer("setting_arrow_left"));
      for (const char* layer : {"setting_arrow_right", "setting_arrow_left"}) {
        TideWalkLayerHandle arrow = scene_->GetLayer(layer);
        arrow.PlayAnimation(arrow.GetAnimationId("loop"), true);
        arrow.SetVisible(false);
      }
    }
    list_ = std::make_unique<toko::ChallengeRankingList>(this, toko::ChallengeRankingList::kMenu, kListLayer);
    texts_.LoadFile(kChallengeTable, 0);
    if (scene_ != nullptr) {
      TideWalkLayerHandle change = scene_->GetLayer("change_panel");
      change.GetCast("hint_keyboard").SetText(ChallengeText(kTextKeyboardHint).c_str());
      change.GetCast("hint_gamepad").SetText(ChallengeText(kTextPadHint).c_str());
      TideWalkLayerHandle panel = scene_->GetLayer("setteing_panel");
      panel.GetCast("page_label").SetText(ChallengeText(kTextPage).c_str());
      panel.GetCast("lock").SetText(ChallengeText(kTextFixed).c_str());
    }
    popup_ = new ChalDlg::ChallengeMenuPopup(this, 0, kSystemFont, kSystemTable);
    popup_->SetDrawLayers(1, 0);
    saved_[0] = {1, toko::GetOfficialChallengeTimeIndex()};
    saved_[1] = {1, 0};
    saved_[2] = {1, 0};
    kind_ = static_cast<int32_t>(std::min<uint32_t>(g_rankingTab, 2));
    group_ = saved_[kind_].group;
    index_ = saved_[kind_].index;
    ShowPage();
    list_->SetMode(0);
    LoadSeBanksForSet(2);
    PlayBgm(1, 0);  // cue 1 in slot 0
  }

  TideWalkScenePlayer* GetScene() const { return scene_.get(); }

  ~ChallengeRankingMenuTask() override {
    list_.reset();
    scene_.reset();
    project_.reset();
    frame_.reset();
    background_.reset();
  }

  void Update() override {
    switch (state_) {
      case 0:
        if (BrightnessFadeToNormal(0, 16) && LayerEnded("setteing_panel")) {
          if (scene_ != nullptr) {
            TideWalkLayerHandle change = scene_->GetLayer("change_panel");
            change.PlayAnimation(change.GetAnimationId("loop"), true);
          }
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
        PointerStep();
        Input();
        break;
      case 2:
        if (scene_ != nullptr) {
          for (const char* layer : {"setteing_panel", "change_panel"}) {
            TideWalkLayerHandle panel = scene_->GetLayer(layer);
            panel.PlayAnimation(panel.GetAnimationId("out"), true);
          }
        }
        tabArrows_.SetState(RankingArrowPair::kOut);
        list_->SetMode(3);
        state_ = 3;
        break;
      case 3:
        if (BrightnessFadeToBlack(0, 16) && LayerEnded("setteing_panel") && list_->IsDone()) {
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
    if (state_ == 1) ClearCounter();
    ShowDeviceHint();
    ShowFocus();
    tabArrows_.Update();
    if (RowArrowsShown()) rowArrows_.Update();
    list_->Update();
  }

 private:
  struct Saved {
    uint8_t group;
    uint16_t index;
  };

  bool LayerEnded(const char* layer) const {
    return scene_ == nullptr || scene_->GetLayer(layer).IsEmpty() || scene_->GetLayer(layer).IsAnimationEnded();
  }

  int SettingCount() const { return kind_ == toko::kChallengeTime ? toko::kScoreTargets : toko::kTimeLimits; }

  // This frame's pointer over a cast of the settings panel.
  bool PointerOver(const char* cast) const {
    if (scene_ == nullptr) return false;
    float point[2] = {0, 0};
    PicturePointer(point);
    return scene_->GetLayer("setteing_panel").GetCast(cast).HitTest(point, false);
  }

  // The pointer of the active screen: the button a click stands for (taken from this frame's
  // input and pressed through the pointer device in the next frame), and the focus under a
  // hovering mouse.
  void PointerStep() {
    float point[2] = {0, 0};
    PicturePointer(point);
    const float fx = point[0] / 1920.0f, fy = point[1] / 1080.0f;
    uint32_t button = 0;
    for (const FooterBox& b : kFooterBoxes) {
      if (fx > b.left && fx < b.right && fy > b.top && fy < b.bottom) button = b.button;
    }
    if (button == 0) {
      if (PointerOver("page_prev")) button = kL;
      if (PointerOver("page_next")) button = kR;
    }
    // The arrows of the focused control (the tab strip's on the official tab).
    if (button == 0 && scene_ != nullptr) {
      const bool tab = focus_ == 0 || kind_ == toko::kChallengeOfficial;
      TideWalkCastHandle left = tab ? scene_->GetLayer("setting_arrow").GetCast("tab_arrow_left")
                                    : scene_->GetLayer("setting_arrow_left").GetCast("arrow");
      TideWalkCastHandle right = tab ? scene_->GetLayer("setting_arrow").GetCast("tab_arrow_right")
                                     : scene_->GetLayer("setting_arrow_right").GetCast("arrow");
      if (left.HitTest(point, false)) button = kLeft;
      if (right.HitTest(point, false)) button = kRight;
    }
    if (button != 0 && TakeMouseClick(true)) {
      KeepPointerDevice(button);
      return;
    }
    if (!IsMouseInUse() || kind_ == toko::kChallengeOfficial) return;
    if (PointerOver("tab_text")) {
      SetFocus(0);
    } else if (PointerOver("lv_text")) {
      SetFocus(1);
    } else if (PointerOver("rule_text")) {
      SetFocus(2);
    }
  }

  void Input() {
    const int pad = GetMainPlayer();
    const uint32_t trig = GetTriggeredButtons(pad);
    if (trig & kUp) {
      if (kind_ != toko::kChallengeOfficial) SetFocus((focus_ + 2) % 3);
    } else if (trig & kDown) {
      if (kind_ != toko::kChallengeOfficial) SetFocus((focus_ + 1) % 3);
    } else if ((trig & kR) || IsKeyTriggered(kKeyX)) {
      TurnPage(1);
    } else if ((trig & kL) || IsKeyTriggered(kKeyZ)) {
      TurnPage(-1);
    } else if (trig & kCancel) {
      if (focus_ != 0) {
        SetFocus(0);
      } else if (refresh_ == 0) {
        PlaySe(kSeBack);
        state_ = 2;
      }
    } else if (trig & (kDecide | 8)) {
      if (kind_ != toko::kChallengeOfficial && focus_ == 0) SetFocus(1);
    } else if (trig & (kLeft | kRight)) {
      const int step = (trig & kRight) ? 1 : -1;
      const int press = step > 0 ? RankingArrowPair::kPressRight : RankingArrowPair::kPressLeft;
      if (focus_ == 0) {
        saved_[kind_] = {group_, index_};
        kind_ = (kind_ + 3 + step) % 3;
        group_ = saved_[kind_].group;
        index_ = saved_[kind_].index;
        if (kind_ == toko::kChallengeOfficial) focus_ = 0;
        tabArrows_.SetState(press);
      } else if (focus_ == 1) {
        group_ = static_cast<uint8_t>((group_ + 3 + step) % 3);
        rowArrows_.SetState(press);
      } else {
        index_ = static_cast<uint16_t>((index_ + SettingCount() + step) % SettingCount());
        rowArrows_.SetState(press);
      }
      PlaySe(kSeCursor);
      resetPage_ = true;
      refreshRequest_ = true;
      ShowTitles();
    }
  }

  void SetFocus(int focus) {
    if (focus == focus_) return;
    focus_ = focus;
    // The arrows come in where the focus went.
    if (focus_ == 0) {
      tabArrows_.SetState(RankingArrowPair::kIn);
    } else {
      rowArrows_.SetState(RankingArrowPair::kIn);
    }
    PlaySe(kSeCursor);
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

  void ShowTitles() {
    if (scene_ == nullptr) return;
    TideWalkLayerHandle panel = scene_->GetLayer("setteing_panel");
    panel.GetCast("tab_text").SetText(ChallengeText(kTextTab + static_cast<uint32_t>(kind_)).c_str());
    panel.GetCast("lv_text").SetText(ChallengeText(kTextLevel + group_ % 3u).c_str());
    const uint32_t setting = kind_ == toko::kChallengeTime ? kTextScore + index_ : kTextTime + index_;
    panel.GetCast("rule_text").SetText(ChallengeText(setting).c_str());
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
    if (scene_ != nullptr) scene_->SampleAnimationStart(scene_->GetLayer("change_panel"), keyboard ? "typ_keyboard" : "typ_gamepad");
  }

  bool RowArrowsShown() const {
    return scene_ != nullptr && scene_->GetLayer("setting_arrow_right").IsVisible() &&
           scene_->GetLayer("setting_arrow_left").IsVisible();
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
    ShowTitles();
    log::Info("ranking menu: challenge %d, group %u, setting %u, page %u of %u (%u records)", kind_, group_, index_,
              page_ + 1, lastPage_ + 1, records);
    if (scene_ == nullptr) return;
    char buf[48];
    TideWalkLayerHandle panel = scene_->GetLayer("setteing_panel");
    std::snprintf(buf, sizeof buf, "%u", page_ + 1);
    panel.GetCast("page_num1").SetText(buf);
    std::snprintf(buf, sizeof buf, "%u", lastPage_ + 1);
    panel.GetCast("page_num2").SetText(buf);
    scene_->GetLayer("change_panel")
        .GetCast("change_num")
        .SetText(RankRangeText(file::GetLanguage(), page_ * 10 + 1, page_ * 10 + 10).c_str());
  }

  void ShowFocus() {
    if (scene_ == nullptr) return;
    TideWalkLayerHandle panel = scene_->GetLayer("setteing_panel");
    panel.GetCast("focus_tab").SetVisible(focus_ == 0);
    panel.GetCast("focus_lv").SetVisible(focus_ == 1);
    panel.GetCast("focus_rule").SetVisible(focus_ == 2);
    panel.GetCast("lock").SetVisible(kind_ == toko::kChallengeOfficial);
    // The tab strip's arrows while it has the focus, else the focused row's at its anchors.
    scene_->GetLayer("setting_arrow").SetVisible(focus_ == 0);
    for (const bool right : {true, false}) {
      TideWalkLayerHandle arrow = scene_->GetLayer(right ? "setting_arrow_right" : "setting_arrow_left");
      arrow.SetVisible(focus_ != 0);
      if (focus_ == 0) continue;
      char anchor[40];
      std::snprintf(anchor, sizeof anchor, "pos_setting_arrow_%s%d", right ? "right" : "left", focus_);
      float pos[2] = {0, 0};
      panel.GetCast(anchor).GetWorldPositionAndScale(pos, nullptr);
      arrow.GetCast(right ? "null_arrow_R" : "null_arrow_L").SetPositionAndScale(pos, nullptr);
    }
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
  }

  bool saveFailed_ = false;  // the clear was not written: the notice follows the dialog
  bool noticeOpen_ = false;
  std::unique_ptr<BackgroundHolder> background_;
  std::unique_ptr<MenuFrame> frame_;
  std::unique_ptr<ResTideWalkProject> project_;
  std::unique_ptr<TideWalkScenePlayer> scene_;
  std::unique_ptr<TideWalkScenePlayer> notice_;  // over the list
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
  RankingArrowPair tabArrows_, rowArrows_;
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

void RegisterChallengeScreens() {
  RegisterMenuScreen(kScreenChallengeMenu, CreateChallengeMenuScreen);
  RegisterSceneFactory(kSceneChallengeRanking, &RankingSceneFactory);
  RegisterRankingIcons();
}

}  // namespace gumo::menu
