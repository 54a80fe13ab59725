/*
 * Runs a pop-up message window with no button, one button or a yes/no pair, as a state machine
 * advanced once per Update: opening, in, choice, press, out, closing, closed. Setup picks the
 * message and layout and Open then starts the sequence, so Setup has to come first. Pad and
 * pointer input both end up in answer_, which is the highlighted button during the choice and the
 * result afterwards. The window, buttons and text are separate objects, so the buttons are moved
 * onto the window's anchors again and again while it animates.
 */
#include "menus/challenge/ranking_dialog.h"

#include <cstring>

#include "menus/frame/common_input.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/text_placement.h"
#include "src/game/main/services.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/file/archive.h"
#include "src/system/core/log.h"
#include "src/system/sound/audio_manager.h"

namespace ChalDlg {
namespace {

using namespace gumo;
using namespace gumo::menu;

constexpr const char* kDialogArchive = "challenge/challenge_ranking_menu.narc";
constexpr uint16_t kDialogProject = 4;
constexpr int32_t kDialogTextures = 5;
constexpr const char* kDialogScene = "window02_popup";
constexpr const char* kDialogWindow = "window_popup_bg";
constexpr const char* kDialogText = "sysfont1";
constexpr const char* kDialogButton = "window02__button";
constexpr const char* kDialogLogoOn = "window02_button_logo_on";
constexpr const char* kDialogLogoOff = "window02_button_logo_off";
constexpr const char* kDialogHit = "window02_button_shadow";
// Indexed by button, not by the number in the cast name: button 0 (yes) sits on "button2" and
// button 1 (no) on "button1". Button 2 has no anchor and keeps the position it has in its layer.
constexpr const char* kDialogAnchors[2] = {"pos_window02__button2", "pos_window02__button1"};
constexpr uint8_t kDialogSceneLayer = 80, kDialogTextLayer = 20;
constexpr int kDialogPlayers = 4;
constexpr int32_t kDialogSeCursor = 2004, kDialogSeDecide = 2001, kDialogSeBack = 2002;

// The pointer boxes of "yes" (button 0, right) and "no" (button 1, left), window fractions.
struct DialogBox {
  float left, top, right, bottom;
};
// Times 1920 by 1080, the yes box spans about x 1004-1484 and y 665-797. The two boxes leave a gap
// between x 0.473 and 0.523, so a point is never in both.
constexpr DialogBox kDialogBoxes[2] = {{0.523f, 0.616f, 0.773f, 0.738f}, {0.225f, 0.609f, 0.473f, 0.736f}};

bool DialogMotionIs(const TideWalk::Layer* layer, const char* motion) {
  const char* current = layer != nullptr ? layer->GetCurrentAnimationName() : nullptr;
  return current != nullptr && std::strcmp(current, motion) == 0;
}

// A missing layer counts as ended, so the states that wait for a motion still move on when the
// scene could not be loaded.
bool DialogEnded(const TideWalk::Layer* layer) { return layer == nullptr || layer->IsAnimationEnded(); }

void DialogPlay(TideWalk::Layer* layer, const char* motion) {
  if (layer != nullptr) layer->SetAnimationByName(motion);
}

TideWalkCastHandle DialogCast(TideWalk::Layer* layer, const char* name) {
  return layer != nullptr ? TideWalkCastHandle(layer->FindCast(name)) : TideWalkCastHandle();
}

CommonInput g_dialogFacadeInput;

}  // namespace

// A missing archive or project leaves the dialog without a scene, but it still runs through its
// states; that is why the scene, window and buttons are tested for null elsewhere. text_ is
// created in either case and is used without a test.
ChallengeMenuPopup::ChallengeMenuPopup(TaskBase* owner, uint32_t /*style: 0 is the only one*/, const char* fontArchive,
                                       const char* messageTable)
    : TaskBase(0, owner), input_(&g_dialogFacadeInput) {
  const uint32_t id = file::ArchiveOpen(kDialogArchive, 0, true);
  if (id == file::kInvalidArchiveId) {
    log::Error("ranking dialog: missing archive \"%s\"", kDialogArchive);
  } else {
    project_ = LoadMenuProject(this, id, kDialogProject, kDialogTextures);
    file::ArchiveRelease(id);
  }
  if (project_ != nullptr) {
    player_ = new TideWalkScenePlayer(this, project_, kDialogScene);
    player_->SetLayer(kDialogSceneLayer);
    player_->SetVisible(false);
    if (const TideWalk::SceneRef& scene = player_->GetScene()) {
      TideWalk::LayerRef source = scene->FindLayer(kDialogButton);
      if (source) {
        // The scene has one button layer; the other two are clones appended to it. buttons_ holds
        // plain pointers, so it relies on the scene keeping the layers alive.
        buttons_[0] = source.get();
        for (int i = 1; i < 3; ++i) {
          TideWalk::LayerRef copy = TideWalk::Layer::Clone(source);
          scene->AppendLayer(copy);
          buttons_[i] = copy.get();
        }
      }
    }
  }
  text_ = new MessageManager(this, 1);
  text_->SetDrawLayer(kDialogTextLayer);
  text_->ClearShadow();
  text_->SetSpeed(0);
  text_->SetFontByName(fontArchive, 0);
  text_->LoadMessageTable(messageTable, 0);
}

ChallengeMenuPopup::~ChallengeMenuPopup() {
  // The player was built on the project, so it goes first.
  delete player_;
  delete project_;
}

// Null goes back to the shared input, so input_ is never null and the readers below don't test it.
void ChallengeMenuPopup::SetInput(CommonInput* input) { input_ = input != nullptr ? input : &g_dialogFacadeInput; }

TideWalk::Layer* ChallengeMenuPopup::Window() const { return FindLayer(player_, kDialogWindow); }

bool ChallengeMenuPopup::Shown(int button) const {
  return (layout_ == 1 && button == 2) || (layout_ == 2 && button < 2);
}

// A layout above 3 becomes 0. Layouts 0 and 3 both show no button and differ only when an invite
// arrives (see Choice). Image cell i gives each copy of the button its own caption. The yes/no
// layout starts on no, so an immediate decide declines.
void ChallengeMenuPopup::Setup(uint16_t group, uint16_t index, uint32_t layout) {
  group_ = group;
  index_ = index;
  layout_ = layout <= 3 ? layout : 0;
  for (int i = 0; i < 3; ++i) {
    DialogCast(buttons_[i], kDialogLogoOn).SetImageCell(i);
    DialogCast(buttons_[i], kDialogLogoOff).SetImageCell(i);
    if (buttons_[i] != nullptr) buttons_[i]->SetHidden(!Shown(i));
  }
  if (layout_ == 1) {
    answer_ = kSingle;
    DialogPlay(buttons_[2], kMotionOn);
  } else if (layout_ == 2) {
    answer_ = kNo;
    DialogPlay(buttons_[0], kMotionOff);
    DialogPlay(buttons_[1], kMotionOn);
    PlaceButtons();
  } else {
    answer_ = kNone;
  }
}

// Only requests the opening: open_ turns true in a later Update, once an earlier closing has
// finished. Clearing the pair drops a pointer press left over from the last use.
void ChallengeMenuPopup::Open() {
  state_ = kOpening;
  pressed_ = touched_ = -1;
}

void ChallengeMenuPopup::SetDrawLayers(uint8_t sceneLayer, uint8_t textLayer) {
  if (player_ != nullptr) player_->SetLayer(sceneLayer);
  text_->SetDrawLayer(textLayer);
}

void ChallengeMenuPopup::SetPlayerInput(int player, bool on) {
  // Shifting a 32-bit value by 32 or more is undefined, hence the range test. AnyPressed reads
  // players 0 to 3 only, and bit 0 also gates the pointer in PressAndRelease.
  if (player < 0 || player >= 32) return;
  const uint32_t bit = 1u << player;
  inputMask_ = on ? inputMask_ | bit : inputMask_ & ~bit;
}

void ChallengeMenuPopup::SetAllPlayersInput(bool on) { inputMask_ = on ? 0xFFFFFFFFu : 0; }

void ChallengeMenuPopup::PlayOnButtons(const char* motion) {
  for (int i = 0; i < 3; ++i)
    if (buttons_[i] != nullptr && Shown(i)) buttons_[i]->SetAnimationByName(motion);
}

void ChallengeMenuPopup::Update() {
  // Before the switch, so that a hover changes answer_ in time for Choice in the same frame.
  if (state_ == kChoice) PointerBoxes();
  TideWalk::Layer* window = Window();
  switch (state_) {
    case kOpening:
      // Still closing from an earlier use (the scene at rest holds "out" without playing it).
      if (sceneShown_ && DialogMotionIs(window, kMotionOut) && !DialogEnded(window)) break;
      open_ = true;
      // Asked again each frame until the fade reports it is done; open_ is already true while
      // waiting.
      if (!BrightnessFadeToNormal(0, 16)) break;
      if (player_ != nullptr) player_->SetVisible(true);
      sceneShown_ = true;
      PlayOnButtons(kMotionIn);
      DialogPlay(window, kMotionIn);
      if (window != nullptr) window->SetHidden(false);
      if (player_ != nullptr) player_->UpdateAnimation();
      PlaceButtons();
      state_ = kIn;
      break;
    case kIn:
      PlaceButtons();
      if (!DialogEnded(window)) break;
      DialogPlay(window, "loop");
      if (layout_ == 1) DialogPlay(buttons_[2], kMotionOn);
      // Placed once, after "in" has ended, so a Setup call during the choice does not change the
      // text on screen.
      PlaceText();
      state_ = kChoice;
      break;
    case kChoice:
      Choice();
      break;
    case kPress:
      if (DialogEnded(answer_ < 3 ? buttons_[answer_] : nullptr)) state_ = kOut;
      break;
    case kOut:
      DialogPlay(window, kMotionOut);
      PlayOnButtons(kMotionOut);
      text_->Clear();
      state_ = kClosing;
      break;
    case kClosing:
      PlaceButtons();
      if (!DialogEnded(window)) break;
      if (player_ != nullptr) {
        player_->UpdateAnimation();
        player_->SetVisible(false);
      }
      sceneShown_ = false;
      state_ = kClosed;
      break;
    case kClosed:
      if (player_ != nullptr) player_->SetVisible(false);
      // Reached one Update after the window is hidden, so open_ outlasts the picture by a frame.
      open_ = false;
      break;
    default:
      break;
  }
}

bool ChallengeMenuPopup::AnyPressed(uint32_t mask) {
  for (int p = 0; p < kDialogPlayers; ++p)
    if ((inputMask_ & (1u << p)) != 0 && input_->IsTriggered(p, mask)) return true;
  return false;
}

// The window boxes of the two answers: hovering chooses (mouse in use, yes/no layout, an answer
// of yes or no), a click counts as decide in the next frame.
void ChallengeMenuPopup::PointerBoxes() {
  float x = 0, y = 0;
  input_->GetPointerPosition(&x, &y);
  // For example, a pointer at (1200, 750) gives (0.625, 0.694), inside the first box, so the
  // answer becomes yes.
  const float fx = x / 1920.0f, fy = y / 1080.0f;
  for (int b = 0; b < 2; ++b) {
    const DialogBox& box = kDialogBoxes[b];
    if (fx < box.left || fx > box.right || fy < box.top || fy > box.bottom) continue;
    if (input_->IsMouseInUse() && layout_ == 2 && answer_ < 2) answer_ = static_cast<uint32_t>(b);
    if (input_->TakeMouseClick(true)) input_->KeepPointerDevice(kButtonA);
    return;
  }
}

int ChallengeMenuPopup::ButtonUnderPointer() {
  if (layout_ != 1 && layout_ != 2) return -1;
  float point[2] = {0, 0};  // picture pixels, as the casts' hit test takes them
  input_->GetPointerPosition(&point[0], &point[1]);
  for (int i = 0; i < 3; ++i) {
    if (!Shown(i)) continue;
    if (DialogCast(buttons_[i], kDialogHit).HitTest(point, false)) return i;
  }
  return -1;
}

// The pointer button (bit 8192) pressed on a button and released on the same one decides.
bool ChallengeMenuPopup::PressAndRelease() {
  if ((inputMask_ & 1u) == 0) return false;
  if (input_->IsTriggered(0, kButtonPointer)) {
    const int b = ButtonUnderPointer();
    pressed_ = touched_ = b;
    if (b >= 0) answer_ = static_cast<uint32_t>(b);
    return false;
  }
  if (input_->IsHeld(0, kButtonPointer)) {
    const int b = ButtonUnderPointer();
    if (b >= 0) {
      answer_ = static_cast<uint32_t>(b);
      touched_ = b;
      if (b != pressed_) pressed_ = -1;
    }
    return false;
  }
  const bool decide = pressed_ >= 0 && pressed_ == touched_;
  pressed_ = touched_ = -1;
  return decide;
}

void ChallengeMenuPopup::Choice() {
  // A pending invite answers no in every layout but 0, even with a single button, and skips the
  // press motion.
  if (layout_ != 0 && Gumo::Main::IsInvitePending()) {
    PlaySe(kDialogSeBack);
    answer_ = kNo;
    state_ = kOut;
    return;
  }
  if (layout_ == 2) {
    // With two answers, left and right are the same toggle. Several players pressing in one frame
    // still toggle once.
    if (AnyPressed(kButtonRight | kButtonLeft)) answer_ = answer_ == kYes ? kNo : kYes;
    TideWalk::Layer* chosen = buttons_[answer_ == kYes ? 0 : 1];
    TideWalk::Layer* other = buttons_[answer_ == kYes ? 1 : 0];
    // Comparing with the motion being played catches a change from pad, hover or press alike, and
    // sounds it once. It also takes the buttons out of "in" on the first choice frame.
    if (!DialogMotionIs(chosen, kMotionOn)) {
      PlaySe(kDialogSeCursor);
      DialogPlay(chosen, kMotionOn);
    }
    if (!DialogMotionIs(other, kMotionOff)) DialogPlay(other, kMotionOff);
  }
  PlaceButtons();
  // Called on its own line because || would skip it when a pad decides, and it may still change
  // answer_, which Decide reads.
  const bool released = PressAndRelease();
  if (AnyPressed(kButtonDecide) || released) Decide();
}

void ChallengeMenuPopup::Decide() {
  if (answer_ < 3) {
    TideWalk::Layer* b = buttons_[answer_];
    if (b != nullptr) b->SetAnimationByName(kMotionPress);
  }
  PlaySe(answer_ == kNo ? kDialogSeBack : kDialogSeDecide);
  // Layouts without buttons have no press motion to wait for and close directly.
  state_ = layout_ != 0 && layout_ != 3 ? kPress : kOut;
}

void ChallengeMenuPopup::PlaceButtons() {
  TideWalk::Layer* window = Window();
  for (int i = 0; i < 3; ++i) {
    TideWalk::Layer* b = buttons_[i];
    if (b == nullptr) continue;
    b->SetHidden(!Shown(i));
    if (i > 1) continue;
    TideWalkCastHandle anchor = DialogCast(window, kDialogAnchors[i]);
    TideWalkCastHandle hit = DialogCast(b, kDialogHit);
    if (anchor.IsEmpty() || hit.IsEmpty()) continue;
    float pos[2] = {0, 0};
    anchor.GetWorldPositionAndScale(pos, nullptr);
    // Moves the button's hit cast, not its layer, to the anchor's world position. It has to be
    // repeated while the window moves, or the buttons would stay behind.
    hit.SetPositionAndScale(pos, nullptr);
  }
}

// The message in the window's text cast (its rectangle, rotation, scale, colour and alignment).
void ChallengeMenuPopup::PlaceText() {
  CastTextValues cast = ReadCastTextValues(DialogCast(Window(), kDialogText));
  // Draws the text at full opacity whatever alpha the cast has at that moment.
  cast.globalAlpha = 255;
  PutMessageInCastBox(text_, cast, group_, index_, 0, text_->GetDrawLayer());
}

}  // namespace ChalDlg
