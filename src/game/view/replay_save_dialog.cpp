/*
 * Runs a popup with a message, an extra line and up to two buttons, stepped one frame at a time.
 * SetDialogMessage chooses the kind, rebuilds the buttons and sets the first cursor; Open and
 * Close only change the state, and Update plays the motions and reads input from there. A caller
 * therefore sets the message before it calls Open, then waits for IsClosed and reads GetCursor.
 * Pads and pointer share that one cursor, and closing does not reset it, so the answer can still
 * be read once the window has gone.
 */
#include "src/game/view/replay_save_dialog.h"

#include "src/game/match/feedback.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/file/archive.h"

namespace Gumo::P2P {
namespace {

constexpr const char* kFontBase = "vosk/text/Replay/replaypop";
constexpr const char* kSuffix = "Japanese.narc";
constexpr const char* kScene = "sys_window02_popup";
constexpr u32 kDecideMask = 0x09;
constexpr u32 kCancelMask = 0x02;
constexpr u32 kLeftRightMask = 0x30;
constexpr u32 kSeYes = 2001;
constexpr u32 kSeNo = 2002;
constexpr u32 kSeCursor = 2004;
constexpr u16 kBrightnessFrames = 16;
// Anchors of buttons 0 (yes), 1 (no) and 2 (OK).
const char* const kAnchors[ReplaySaveDialog::kButtons] = {"pos_window02_button2", "pos_window02_button1",
                                                           "pos_window02_button3"};
// Pointer rectangles (fractions of the picture): OK, then no and yes.
struct Rect {
  float left, top, right, bottom;
};
constexpr Rect kOkRect = {0.37f, 0.607f, 0.622f, 0.743f};
constexpr Rect kNoRect = {0.222f, 0.611f, 0.476f, 0.739f};
constexpr Rect kYesRect = {0.518f, 0.615f, 0.773f, 0.747f};
constexpr float kProgressY = 725;
constexpr u32 kPointerButton = 0x2000;  // held with the first pad's buttons
constexpr const char* kShadowCast = "window02_button_shadow";

bool Inside(const Rect& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

void PlayLayerMotion(gumo::TideWalkLayerHandle layer, const char* name) {
  // An empty handle is passed over, so a motion may be asked of a button or window that has no
  // layer.
  if (layer) layer.PlayAnimation(layer.GetAnimationId(name), true);
}

}  // namespace

ReplaySaveDialog::ReplaySaveDialog(gumo::TaskBase* owner, Main::IMatchInput* input)
    : gumo::TaskBase(0, owner), input_(input) {
  const u32 archive = gumo::file::ArchiveOpen(kArchive, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("replay save dialog: missing archive \"%s\"", kArchive);
  } else {
    project_ = std::make_unique<gumo::ResTideWalkProject>(this, archive, 0, 1, 3);
    gumo::file::ArchiveRelease(archive);
    player_ = std::make_unique<gumo::TideWalkScenePlayer>(this, project_.get(), kScene);
    if (!player_->HasScene()) gumo::log::Error("replay save dialog: \"%s\" has no scene \"%s\"", kArchive, kScene);
    player_->SetVisible(false);
    window_ = player_->GetLayer("window_popup_bg");
    // This layer is only the pattern the buttons are copied from, so it stays hidden;
    // SetDialogMessage makes the copies that are shown.
    gumo::TideWalkLayerHandle(player_->GetLayer("window02__button")).SetVisible(false);
  }
  // The text boxes are made even when the archive did not open, since the methods that use them do
  // not test for null.
  const char* casts[2] = {"sysfont1", "sysfont2"};
  std::unique_ptr<gumo::CastTextBox>* boxes[2] = {&message_, &extraText_};
  for (int i = 0; i < 2; ++i) {
    *boxes[i] = std::make_unique<gumo::CastTextBox>(this, 0, kTextLayer, false);
    gumo::TideWalkCastHandle cast = window_.GetCast(casts[i]);
    (*boxes[i])->BindCast(cast, true);
    (*boxes[i])->ReadCastColor();
    (*boxes[i])->LoadFontAndText(kFontBase, kSuffix, true, nullptr);
    (*boxes[i])->SetVisible(false);
  }
  Replay::SetSaveDialog(this);
}

ReplaySaveDialog::~ReplaySaveDialog() {
  // Cleared only while this dialog is still the installed one, so that a newer dialog is not
  // removed by the end of an older one.
  if (Replay::GetSaveDialog() == this) Replay::SetSaveDialog(nullptr);
  // Taken down from the users to the used: texts bound to the window's casts, button copies,
  // window handle, then the player, and last the project the player was built on.
  message_.reset();
  extraText_.reset();
  for (gumo::TideWalkLayerHandle& b : buttons_)
    if (player_ != nullptr && b) player_->RemoveLayer(b);
  window_.ReleaseRef();
  player_.reset();
  project_.reset();
}

// Drawing, cursor moves, hit tests and the closing motions all ask here, so a new kind needs its
// buttons listed in this switch and its first cursor in SetDialogMessage.
bool ReplaySaveDialog::IsButtonShown(int button) const {
  if (button < 0 || button >= kButtons) return false;
  switch (kind_) {
    case 1: return button == 2;
    case 2:
    case 3: return button == 0 || button == 1;
    default: return false;
  }
}

void ReplaySaveDialog::SetDialogMessage(u16 group, u16 number, u32 kind, const char16_t* extra) {
  // An unknown kind such as 7 becomes 1, which leaves the player an OK button to close the message
  // with.
  kind_ = kind <= 4 ? kind : 1;
  extra_[0] = 0;
  // The size passed is a count of characters, not bytes: 22 / 2 = 11.
  if (extra != nullptr) gumo::WideStrCopy(extra_, sizeof extra_ / sizeof extra_[0], extra);
  if (player_ != nullptr) {
    const gumo::TideWalkLayerHandle source = player_->GetLayer("window02__button");
    for (int b = 0; b < kButtons; ++b) {
      // The copies of the previous message go first, otherwise each new message would add three
      // more layers to the player. Cell b then gives copy b its own label, in both its lit and its
      // unlit picture.
      if (buttons_[b]) player_->RemoveLayer(buttons_[b]);
      buttons_[b] = player_->AddLayerCopy(source);
      buttons_[b].SetVisible(false);
      buttons_[b].GetCast("window02_button_logo_on").SetImageCell(b);
      buttons_[b].GetCast("window02_button_logo_off").SetImageCell(b);
      buttonOn_[b] = false;
    }
  }
  switch (kind_) {
    case 1: cursor_ = 2; break;
    case 2: cursor_ = 0; break;
    case 3: cursor_ = 1; break;
    default: cursor_ = kNoButton; break;
  }
  previousCursor_ = cursor_;
  group_ = group;
  number_ = number;
}

void ReplaySaveDialog::Open(u32 inputPlayer) {
  pressed_ = -1;
  inputPlayer_ = inputPlayer;
  closed_ = 0;
  state_ = kOpening;
  // The pointer's present place is taken as its resting place, so a pointer that happens to lie
  // over a button does not pull the cursor off the kind's first choice.
  if (input_ != nullptr) {
    float x = -1, y = -1;
    input_->GetPointer(&x, &y);
    pointerRest_.Settle(x, y);
  }
}

void ReplaySaveDialog::Close() {
  // A dialog already on its way out finishes its "out": closing it again does not start it over.
  if (state_ == kIdle || state_ == kMade || state_ == kClosing || state_ == kClosingAnswered || state_ == kWaitOut)
    return;
  state_ = kClosing;
}

void ReplaySaveDialog::PlayButton(int button, const char* motion) {
  // The range check also takes in kNoButton (3), so callers may pass the cursor on without testing
  // it first.
  if (button >= 0 && button < kButtons) PlayLayerMotion(buttons_[button], motion);
}

void ReplaySaveDialog::ShowButtons() {
  for (int b = 0; b < kButtons; ++b) {
    const bool shown = IsButtonShown(b);
    buttons_[b].SetVisible(shown);
    buttonOn_[b] = shown && static_cast<u32>(b) == cursor_;
    // Kept apart from buttonOn_, which follows the cursor: the motion out has to match the motion
    // the button came in with, even if the cursor has moved since.
    buttonInOn_[b] = buttonOn_[b];
    if (shown) PlayButton(b, buttonOn_[b] ? "in_on" : "in_off");
  }
}

void ReplaySaveDialog::PlaceButtons() {
  // The anchors belong to the window's own layer, so the buttons are placed again on each frame to
  // travel with its motion. Only the position is handed on; the scale read with it is not used.
  for (int b = 0; b < kButtons; ++b) {
    if (!buttons_[b]) continue;
    float at[2], scale[2];
    window_.GetCast(kAnchors[b]).GetWorldPositionAndScale(at, scale);
    buttons_[b].GetCast("button_root").SetPositionAndScale(at, nullptr);
    buttons_[b].ApplyCurrentFrame();
  }
}

void ReplaySaveDialog::LayOutTexts() {
  // The position is read again before each layout because the cast may have moved with the window.
  message_->ReadCastPosition();
  message_->SetMessage(group_, number_);
  message_->Apply();
  extraText_->ReadCastPosition();
  extraText_->SetTextString(extra_);
  extraText_->Apply();
}

void ReplaySaveDialog::PlaySe(u32 id) const {
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(id);
}

void ReplaySaveDialog::MoveCursor(u32 button) {
  // Asking for the selected button is ignored, so a pointer staying on it does not repeat the
  // motion and sound. The test for shown buttons also keeps the index within the arrays below.
  if (button == cursor_ || !IsButtonShown(static_cast<int>(button))) return;
  previousCursor_ = cursor_;
  cursor_ = button;
  PlayButton(static_cast<int>(cursor_), "on");
  PlayButton(static_cast<int>(previousCursor_), "off");
  buttonOn_[cursor_] = true;
  if (previousCursor_ < kNoButton) buttonOn_[previousCursor_] = false;
  PlaySe(kSeCursor);
}

// Sets the cursor directly, without the "on" motion or cursor sound of MoveCursor. The state
// change stops further input, and Update closes the window once "press" has ended.
void ReplaySaveDialog::Answer(u32 button) {
  cursor_ = button;
  PlayButton(static_cast<int>(button), "press");
  PlaySe(button == 1 ? kSeNo : kSeYes);
  state_ = kPressing;
}

i32 ReplaySaveDialog::ButtonUnderPointer() const {
  if (input_ == nullptr) return -1;
  float x = -1, y = -1;
  input_->GetPointer(&x, &y);
  // The OK rectangle overlaps the other two, so the kind decides which are tested. At (0.5, 0.65)
  // kind 1 gives button 2, while a yes or no message gives -1: x lies between no's right edge
  // 0.476 and yes's left edge 0.518.
  if (kind_ == 1) return Inside(kOkRect, x, y) ? 2 : -1;
  if (Inside(kNoRect, x, y)) return 1;
  if (Inside(kYesRect, x, y)) return 0;
  return -1;
}

i32 ReplaySaveDialog::ButtonAt(float x, float y) const {
  const float point[2] = {x, y};
  for (int b = 0; b < kButtons; ++b)
    if (IsButtonShown(b) && buttons_[b] && buttons_[b].GetCast(kShadowCast).HitTest(point, false)) return b;
  return -1;
}

// A click needs press and release over the same button: pressing on yes and letting go over no
// gives -1. The press is remembered in pressed_ over the frames it is held, and cleared on release
// whatever the result. The caller has already checked input_.
i32 ReplaySaveDialog::StepPointerPress() {
  float x = -1, y = -1;
  input_->GetPointer(&x, &y);
  // ButtonAt wants pixels while the pointer comes as fractions, so (0.5, 0.65) becomes (960, 702).
  const i32 under = ButtonAt(x * 1920.0f, y * 1080.0f);
  if ((input_->GetTriggered(0) & kPointerButton) != 0) {
    pressed_ = under;
    if (under >= 0) MoveCursor(static_cast<u32>(under));
    return -1;
  }
  if ((input_->GetHeld(0) & kPointerButton) != 0) return -1;
  const i32 pressed = pressed_;
  pressed_ = -1;
  if (pressed < 0 || under != pressed) return -1;
  input_->TakeClick(true);  // the press and release made a click: it is used up here
  return pressed;
}

void ReplaySaveDialog::StepInput() {
  if (kind_ == 0 || kind_ == 4) {
    state_ = kProgress;
    return;
  }
  if (input_ == nullptr) return;
  const u32 triggered = input_->GetTriggered(inputPlayer_);
  const i32 hover = ButtonUnderPointer();
  float px = -1, py = -1;
  input_->GetPointer(&px, &py);
  const bool moved = pointerRest_.Moved(px, py);  // a resting pointer leaves the cursor alone
  if (hover >= 0 && moved && input_->IsPointerInUse()) MoveCursor(static_cast<u32>(hover));
  // Tested before the pad, and a finished click returns, so one frame cannot give two answers.
  const i32 released = StepPointerPress();
  if (released >= 0) {
    Answer(static_cast<u32>(released));
    return;
  }
  // With two buttons left and right both mean "the other one". This comes before decide, so
  // pressing both in one frame answers with the newly selected button.
  if ((triggered & kLeftRightMask) != 0 && (kind_ == 2 || kind_ == 3)) MoveCursor(cursor_ == 0 ? 1 : 0);
  if ((triggered & kDecideMask) != 0) {
    Answer(cursor_);
  } else if ((triggered & kCancelMask) != 0) {
    // Cancel does not go through Answer, because OK has to sound as a "no" here, where Answer
    // would give it the "yes" sound.
    const u32 no = IsButtonShown(1) ? 1 : 2;
    PlayButton(0, "loop_off");
    PlayButton(static_cast<int>(no), "press");
    cursor_ = no;
    PlaySe(kSeNo);
    state_ = kPressing;
  }
}

void ReplaySaveDialog::Update() {
  if (player_ == nullptr) {
    // Without its project every message closes at once, answered with its first cursor (no,
    // where the dialog asks whether to overwrite or to save a cut recording).
    if (state_ >= kOpening && state_ != kIdle) {
      state_ = kIdle;
      closed_ = 1;
    }
    return;
  }
  switch (state_) {
    case kMade:
      state_ = kIdle;
      break;
    case kIdle:
      closed_ = 1;
      break;
    case kOpening:
      closed_ = 0;
      // Asked again on each frame until the fade reports normal brightness; until then nothing is
      // shown.
      if (!gumo::BrightnessFadeToNormal(0, kBrightnessFrames)) break;
      player_->SetVisible(true);
      window_.SetVisible(true);
      if (gumo::TideWalkCastHandle root = window_.GetCast("window_root")) {
        const float at[2] = {960, kind_ == 4 ? kProgressY : 580};
        root.SetPositionAndScale(at, nullptr);
      }
      PlayLayerMotion(window_, "in");
      ShowButtons();
      message_->SetVisible(true);
      extraText_->SetVisible(true);
      state_ = kShowing;
      break;
    case kShowing:
      if (!window_.IsAnimationEnded()) break;
      // The window loops in "loop", or in "loop2" where its picture has a second loop.
      PlayLayerMotion(window_, "loop");
      PlayLayerMotion(window_, "loop2");
      state_ = kInput;
      break;
    case kInput:
      StepInput();
      break;
    case kPressing:
      // The fallback to 2 keeps the index inside the array when the cursor is kNoButton.
      if (buttons_[cursor_ < kNoButton ? cursor_ : 2].IsAnimationEnded()) state_ = kClosingAnswered;
      break;
    case kClosing:
    case kClosingAnswered:
      PlayLayerMotion(window_, "out");
      for (int b = 0; b < kButtons; ++b)
        if (IsButtonShown(b)) PlayButton(b, buttonInOn_[b] ? "out_on" : "out_off");
      state_ = kWaitOut;
      break;
    case kWaitOut:
      if (!window_.IsAnimationEnded()) break;
      player_->SetVisible(false);
      message_->SetVisible(false);
      extraText_->SetVisible(false);
      closed_ = 1;
      state_ = kIdle;
      break;
    default:
      break;
  }
  // Runs after the switch, so the frame that shows the window also places its buttons and texts.
  // The frame that ends "out" is already idle here and is left alone.
  if (state_ >= kShowing && state_ != kIdle) {
    PlaceButtons();
    LayOutTexts();
  }
}

}  // namespace Gumo::P2P
