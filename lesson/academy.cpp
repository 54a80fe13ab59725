#include "lesson/academy.h"

#include <algorithm>
#include <cstdio>

#include "lesson/guide_overlays.h"
#include "lesson/ingame_archive.h"
#include "lesson/lesson_match.h"
#include "lesson/script/script_manager.h"
#include "src/game/main/tutorial.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/game/view/score_panel.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/core/text.h"
#include "src/system/file/archive.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Lesson {
namespace {

GumoAcademy* g_academy = nullptr;

gumo::TaskBase* MakeLessonMatch(gumo::TaskBase* owner) { return new cGumoTutorial(owner); }
GumoAcademy::MatchFactory g_matchFactory = &MakeLessonMatch;

constexpr const char* kLessonScene = "lesson";
constexpr const char* kDrillScene = "lesson_try";
constexpr const char* kArrowScene = "lesson_arrow";
constexpr const char* kLessonTable = "vosk/text/lesson/lesson_gumoJapanese.mtx";
constexpr const char* kLessonFont = "vosk/text/lesson/lesson_gumo_F0Japanese.narc";
constexpr const char* kDrillTable = "vosk/text/lesson/lesson_tryJapanese.mtx";
constexpr const char* kDrillFont = "vosk/text/lesson/lesson_try_F0Japanese.narc";
constexpr std::uint32_t kMessageCapacity = 512;
constexpr std::uint32_t kTitleCapacity = 256;
constexpr float kTitleScale = 1.3f;
constexpr std::int32_t kSeConfirm = 2000;
constexpr std::int32_t kSeReveal = 2006;
constexpr std::uint32_t kButtonDecide = 1;
constexpr std::uint32_t kButtonGuide = 256;
constexpr std::uint32_t kButtonAuto = 2048;
constexpr std::uint8_t kKeyAuto = 30;    // the A key
constexpr std::uint8_t kKeyDecide = 0x1C;  // Return
constexpr std::uint8_t kKeyGuide = 67;     // F9: the keyboard's guide button in drills
constexpr std::uint32_t kRevealFramesPerCharacter = 2;
constexpr std::uint32_t kPaperTextColour = 0x202838FFu;

// The lesson colour table the message box's colour code picks from: the default palette's colours
// in shades that read on the lesson's paper and on the drill's dark window (index 0 the paper's
// ink; white stays for the drill window).
constexpr std::uint32_t kLessonPalette[16] = {
    0x202838FFu,  // 0 ink
    0x6A6A6AFFu,  // 1 grey
    0x9A9A9AFFu,  // 2 silver
    0xFFFFFFFFu,  // 3 white
    0xE03030FFu,  // 4 red
    0xD8A800FFu,  // 5 yellow
    0x28A040FFu,  // 6 green
    0x1898B8FFu,  // 7 cyan
    0x3060E0FFu,  // 8 blue
    0xC040C0FFu,  // 9 magenta
    0x902020FFu,  // 10 maroon
    0x7A7A10FFu,  // 11 olive
    0x106830FFu,  // 12 dark green
    0x107070FFu,  // 13 teal
    0x1C2C80FFu,  // 14 navy
    0x8030A0FFu,  // 15 purple
};

// The arrow's animation by direction (up, down, right, left).
constexpr const char* kArrowMotions[4] = {"loop_up", "loop_down", "loop_right", "loop_left"};

// The on-screen pad's animation by button kind; each has an "_off" twin.
constexpr const char* kPadMotions[10] = {"button_00_up_on", "button_00_down_on", "button_00_left_on",
                                         "button_00_right_on", "button_01_on", "button_02_on",
                                         "button_04_on", "button_03_on", "button_05_on", "button_06_on"};


// The field of the lesson's player (the guides compare it), or null.
// The guide text box's top left in the field panel's drawing space.
constexpr float kGuideTextX = -58, kGuideTextY = 717;

Field::GumoFieldBase* GuideField() {
  Manager* m = GetManager();
  auto* p = m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(0)) : nullptr;
  return p != nullptr ? p->GetField() : nullptr;
}

// The message window shows this while a broken lesson winds down.
std::u16string ErrorText(const std::string& message) {
  return gumo::Utf8ToUtf16("This lesson cannot be played.") + char16_t{0xF8FD} + gumo::Utf8ToUtf16(message);
}

}  // namespace

std::string LessonScriptPath(std::uint32_t category, std::uint32_t number) {
  char path[48];
  if (category < kDrillCategory) {
    std::snprintf(path, sizeof path, "script/lesson/gumo%02u.pss", category);
    return path;
  }
  if (category != kDrillCategory) return "";
  const bool hard = number >= kHardDrillBase;
  if (hard ? number - kHardDrillBase >= kHardDrills : number >= kNormalDrills) return "";
  std::snprintf(path, sizeof path, "script/lesson/try/try%05u.pss", number);
  return path;
}

// ---- life

GumoAcademy::GumoAcademy() { g_academy = this; }

GumoAcademy::~GumoAcademy() {
  ReleaseResources();
  if (g_academy == this) g_academy = nullptr;
}

GumoAcademy* GumoAcademy::Create() {
  if (g_academy == nullptr) new GumoAcademy();
  return g_academy;
}

void GumoAcademy::Destroy() { delete g_academy; }

GumoAcademy* GumoAcademy::Get() { return g_academy; }

void GumoAcademy::SetMatchFactory(MatchFactory factory) { g_matchFactory = factory != nullptr ? factory : &MakeLessonMatch; }

void GumoAcademy::ReleaseResources() {
  if (Tutorial* hook = GetTutorial(); hook != nullptr && hook->GetScriptManager() == scripts_.get())
    hook->SetScriptManager(nullptr);
  scripts_.reset();
  ClearArrows();
  // The scene player, the message boxes and the project are tasks and work items of the owner,
  // which deletes them with itself; here they are only forgotten or killed.
  if (messages_ != nullptr) messages_->Kill();
  if (title_ != nullptr) title_->Kill();
  messages_ = title_ = nullptr;
  baseWindow_ = buttonControl_ = messageArrow_ = lipSync_ = stockLayer_ = gumo::TideWalkLayerHandle();
  stockDigits_.Attach(stockLayer_);
  delete player_;
  player_ = nullptr;
  delete project_;
  project_ = nullptr;
  marks_.reset();
  frame_.reset();
  guideText_.reset();
  if (archive_ != 0xFFFFFFFFu) gumo::file::ArchiveRelease(archive_);
  archive_ = 0xFFFFFFFFu;
}

gumo::TideWalkLayerHandle GumoAcademy::Layer(const char* name) const {
  return player_ != nullptr ? player_->GetLayer(name) : gumo::TideWalkLayerHandle();
}

// ---- set-up

void GumoAcademy::SetupLesson(gumo::TaskBase* owner, std::uint32_t category, std::uint32_t number) {
  owner_ = owner;
  category_ = category;
  number_ = number;
  hard_ = category == kDrillCategory && number >= kHardDrillBase ? 1 : 0;
  const std::uint32_t drillIndex = hard_ != 0 ? kNormalDrills + (number - kHardDrillBase) : number;
  guideDrill_ = category == kDrillCategory && LessonProgress::GetDrillLevel(drillIndex) >= 2 ? 1 : 0;
  guideTextEnabled_ = guideDrill_ != 0 ? 0 : 1;
  if (LessonScriptPath(category, number).empty()) {
    error_ = "lesson " + std::to_string(category) + ":" + std::to_string(number) + " does not exist";
  }

  archive_ = gumo::file::ArchiveOpen(kIngameArchive, 0, true);
  if (archive_ == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("lesson: missing archive \"%s\"", kIngameArchive);
    archive_ = 0xFFFFFFFFu;
  }
  SetupLessonMatch();
  match_.Assign(g_matchFactory(owner));
  if (archive_ != 0xFFFFFFFFu) {
    project_ = new gumo::ResTideWalkProject(owner, archive_, kIngameProjectMember, kIngamePackMember, 3);
    if (!project_->HasProject()) {
      gumo::log::Error("lesson: \"%s\" has no UI project in members %d/%d", kIngameArchive, kIngameProjectMember,
                       kIngamePackMember);
    }
  }
  if (project_ != nullptr && project_->HasProject()) {
    player_ = new gumo::TideWalkScenePlayer(owner, project_, IsDrill() ? kDrillScene : kLessonScene);
    baseWindow_ = Layer("base_window");
    stockLayer_ = Layer("stock");
    stockDigits_.Attach(stockLayer_);
    if (IsDrill()) {
      if (hard_ != 0) player_->SampleAnimationStart(baseWindow_, "hard");
      const bool guide = guideDrill_ != 0 && hard_ == 0;
      for (const char* cast : {"guide_window", "guide_button", "guide", "guide_pad"}) baseWindow_.GetCast(cast).SetVisible(guide);
      // The key line and the guide's key follow the device in use, the keyboard's at first.
      player_->SampleAnimationStart(baseWindow_, "typ_keyboard");
      keyboardHint_ = 1;
      char digits[8];
      std::snprintf(digits, sizeof digits, "%03u", (hard_ != 0 ? number - kHardDrillBase : number) + 1);
      baseWindow_.GetCast(hard_ != 0 ? "try_num_hard" : "try_num_normal").SetText(digits);
      baseWindow_.GetCast(hard_ != 0 ? "try_num_normal" : "try_num_hard").SetVisible(false);
      // The heading is the drill's label and number: the lesson badge and the lesson category
      // (which would read "Lesson" and "Beginner" over them) are left out.
      for (const char* cast : {"school_category_font", "level_category_font"}) baseWindow_.GetCast(cast).SetVisible(false);
    } else {
      buttonControl_ = Layer("button_control");
      messageArrow_ = Layer("message_arrow");
      lipSync_ = Layer("lip_sync");
      baseWindow_.GetCast("button_base_03").GetPositionAndScale(autoButtonHome_, nullptr);
      messageArrow_.SetVisible(false);
    }
    player_->PlayAnimationByName("in", true);
    player_->SetLayer(kDrawLayer);
    if (!IsDrill()) {
      baseWindow_.PlayAnimation(baseWindow_.GetAnimationId("typ_keyboard"), true);
      buttonControl_.PlayAnimation(buttonControl_.GetAnimationId("typ_keyboard"), true);
      keyboardHint_ = 1;
      baseWindow_.GetCast("school_category_font").SetImageCell(0);
      baseWindow_.GetCast("level_category_font").SetImageCell(static_cast<std::int32_t>(category));
    }
    stockLayer_.SetVisible(false);
  }
  gumo::TaskBase* textOwner = match_.Get() != nullptr ? match_.Get() : owner;
  messages_ = new gumo::MessageManager(textOwner, 2, kMessageCapacity);
  messages_->SetFontByName(IsDrill() ? kDrillFont : kLessonFont, 0);
  messages_->LoadMessageTable(IsDrill() ? kDrillTable : kLessonTable, 0);
  messages_->SetDrawLayer(kTextDrawLayer);
  messages_->SetCharacterSound(kSeReveal);
  messages_->SetColor(IsDrill() ? 0xFFFFFFFFu : kPaperTextColour);
  messages_->SetPalette(kLessonPalette);
  // A drill's heading: its name (group 0 of the drill table). A lesson's window names its category
  // with the category casts only.
  const std::uint32_t index = hard_ != 0 ? number - kHardDrillBase + kNormalDrills : number;
  if (IsDrill()) {
    title_ = new gumo::MessageManager(textOwner, 2, kTitleCapacity);
    title_->SetFontByName(kDrillFont, 0);
    title_->LoadMessageTable(kDrillTable, 0);
    title_->SetDrawLayer(kTextDrawLayer);
  }
  if (error_.empty() && title_ != nullptr) {
    float topLeft[2] = {980, 80}, size[2] = {0, 0};
    if (baseWindow_) baseWindow_.GetCast("sysfont_title").GetWorldRect(topLeft, size);
    title_->SetSpeed(0);
    // The heading's size, made smaller where the text would run past its anchor (and the window).
    title_->SetScale(kTitleScale, kTitleScale);
    const float titleWidth = title_->GetMessageWidth(0, index);
    if (size[0] > 0 && titleWidth > size[0]) {
      const float fitted = kTitleScale * size[0] / titleWidth;
      title_->SetScale(fitted, fitted);
    }
    title_->SetMessageAt(0, index, 0, topLeft[0], topLeft[1], 0xFFFFFFFFu);
    title_->UpdateReveal();
    SetText(1, static_cast<std::int32_t>(index));
  }
  if (!error_.empty()) ShowError(error_);
}

bool GumoAcademy::LoadScript() {
  if (Tutorial* hook = GetTutorial(); hook != nullptr && hook->GetScriptManager() == scripts_.get())
    hook->SetScriptManager(nullptr);
  scripts_.reset();
  const std::string path = LessonScriptPath(category_, number_);
  if (path.empty() || match_.Get() == nullptr) return false;
  scripts_ = std::make_unique<Script::TScriptManager>(match_.Get(), path, Script::ScriptHost{&world_, this});
  if (!scripts_->HasScript() && !scripts_->HasFailed()) {
    ShowError("the lesson file " + path + " cannot be read");
    return false;
  }
  if (Tutorial* hook = GetTutorial()) hook->SetScriptManager(scripts_.get());
  return true;
}

// ---- the frame

void GumoAcademy::Update() {
  if (error_.empty()) {
    if (scripts_ != nullptr && scripts_->HasFailed()) {
      ShowError(scripts_->GetError());
    } else if (!world_.GetAbortMessage().empty()) {
      ShowError(world_.GetAbortMessage());
    }
  }
  if (player_ != nullptr) {
    const bool keyboard = gumo::IsKeyboardAndMouseInUse();
    if (keyboard != (keyboardHint_ != 0)) {
      const char* pose = keyboard ? "typ_keyboard" : "typ_gamepad";
      if (IsDrill()) {
        // The drill window plays its entrance: the pose only sets what its key line shows.
        player_->SampleAnimationStart(baseWindow_, pose);
      } else {
        baseWindow_.PlayAnimation(baseWindow_.GetAnimationId(pose), true);
        buttonControl_.PlayAnimation(buttonControl_.GetAnimationId(pose), true);
      }
      keyboardHint_ = keyboard ? 1 : 0;
    }
  }
  if (fadeMode_ == 1 && gumo::BrightnessFadeToNormal(0, fadeFrames_)) fadeMode_ = 0;
  if (fadeMode_ == 2 && gumo::BrightnessFadeToBlack(0, fadeFrames_)) fadeMode_ = 0;
  UpdateText();
  PlaceGuides();
  LogNewPair();
  if (IsDrill()) {
    auto* match = dynamic_cast<Main::Base*>(match_.Get());
    if (guideDrill_ != 0 && hard_ == 0 && guideRequested_ == 0 && match != nullptr && match->IsPlaying()) {
      const gumo::Input::InputPf* pf = gumo::GetInputPf();
      if (gumo::IsButtonHeld(gumo::GetMainPlayer(), kButtonGuide) || (pf != nullptr && pf->IsKeyHeld(kKeyGuide))) {
        if (++guideHold_ >= kGuideHoldFrames) {
          guideRequested_ = 1;
          guideHold_ = 0;
          RestartLessonMatch(match);
        }
      } else {
        guideHold_ = 0;
      }
    }
    return;
  }
  if (baseWindow_ && baseWindow_.GetCurrentAnimationId() == baseWindow_.GetAnimationId("in") &&
      baseWindow_.IsAnimationEnded())
    baseWindow_.PlayAnimation(baseWindow_.GetAnimationId("loop"), true);
}

// Each pair of the local player that comes into play is logged with its number in the round
// ("lesson: pair 2 in play"): the moment a person starts to move it, which a key script (a test
// instrument) waits for, since loading, the start call and the chains before it take varying frames.
void GumoAcademy::LogNewPair() {
  Manager* m = GetManager();
  auto* p = m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(GetLocalPlayerSlot())) : nullptr;
  const bool inPlay = p != nullptr && p->HasPairInPlay();
  if (inPlay && pairInPlay_ == 0) gumo::log::Info("lesson: pair %u in play", ++pairsInPlay_);
  pairInPlay_ = inPlay ? 1 : 0;
}

// The guide casts follow the field panel (it may move while the round starts).
void GumoAcademy::PlaceGuides() {
  P2P::cGumo2P* root = dynamic_cast<P2P::cGumo2P*>(match_.Get());
  // While the pause menu is open the guides draw nothing.
  const bool paused = root != nullptr && root->IsPauseMenuActive();
  if (marks_ != nullptr) marks_->SetPaused(paused);
  if (frame_ != nullptr) frame_->SetPaused(paused);
  if (guideText_ != nullptr) guideText_->SetPaused(paused);
  // The frame hears the local field's landings, also on a field made for a new round.
  if (frame_ != nullptr) GuideFrame::AttachToField(GuideField());
  P2P::GumoField2P* panel = root != nullptr ? root->GetFieldPanel(GetLocalPlayerSlot()) : nullptr;
  if (panel == nullptr) return;
  if (guideText_ != nullptr) {
    // The guide text stands in the score's place under the field while it shows.
    const Vec2 at = panel->GetPosition();
    const Vec2 offset = panel->GetDrawOffset(), scale = panel->GetDrawScale();
    guideText_->PlaceAt(at.x + offset.x + scale.x * kGuideTextX, at.y + offset.y + scale.y * kGuideTextY);
    const bool shown = guideText_->IsVisible() && guideText_->GetShownCount() > 0;
    if (P2P::Score2P* score = panel->GetScore()) score->SetVisible(!shown);
  }
  if (player_ == nullptr || (marks_ == nullptr && frame_ == nullptr)) return;
  float centres[kGuideCells][2];
  for (int i = 0; i < kGuideCells; ++i) {
    const Vec2 at = panel->CellToScreen({static_cast<float>(i % 6) + 0.5f, static_cast<float>(i / 6) + 0.5f});
    centres[i][0] = at.x;
    centres[i][1] = at.y;
  }
  PlaceGuideCasts(player_, centres);
}

void GumoAcademy::ShowError(const std::string& message) {
  if (errorShown_ != 0) return;
  errorShown_ = 1;
  error_ = message;
  gumo::log::Error("lesson: %s", message.c_str());
  world_.EndPlay();
  ClearArrows();
  cleared_ = 0;
  if (messages_ != nullptr) {
    messages_->Clear();
    const std::u16string text = ErrorText(message);
    messages_->SetSpeed(0);
    messages_->SetTextAt(text.c_str(), 0, 0, 0, IsDrill() ? 0xFFFFFFFFu : kPaperTextColour);
    PlaceMessage();
    messages_->SetVisible(true);
  }
  textShown_ = 1;
  shownMessage_ = {-1, -1};
}

// Puts the message box at the text cast of the window (its rectangle's top left, wrapped to it);
// without the cast, at a fixed place right of the field.
void GumoAcademy::PlaceMessage() {
  float topLeft[2] = {1000, 700}, size[2] = {820, 0};
  if (baseWindow_) {
    gumo::TideWalkCastHandle cast = baseWindow_.GetCast("sysfont_message");
    if (cast) cast.GetWorldRect(topLeft, size);
  }
  messages_->SetWrapWidth(size[0]);
  messages_->SetPosition(topLeft[0], topLeft[1]);
}

void GumoAcademy::SetText(std::int32_t group, std::int32_t index) {
  if (messages_ == nullptr || errorShown_ != 0) return;
  messages_->Clear();
  messages_->SetMessage(static_cast<std::uint32_t>(group), static_cast<std::uint32_t>(index));
  const float speed = IsDrill() ? 0.0f : static_cast<float>(kRevealFramesPerCharacter);
  messages_->SetDefaultSpeed(speed);
  messages_->SetSpeed(speed);
  PlaceMessage();
  messages_->SetVisible(true);
  textShown_ = 1;
  autoCounter_ = 0;
  shownMessage_ = {group, index};
  if (lipSync_) lipSync_.PlayAnimation(lipSync_.GetAnimationId("loop"), true);
}

void GumoAcademy::UpdateText() {
  if (IsDrill() && errorShown_ == 0) return;
  if (messages_ == nullptr || textShown_ == 0) return;
  if (messageArrow_ && messageArrow_.GetCurrentAnimationId() == messageArrow_.GetAnimationId("out")) return;
  // In play the keyboard drives the pieces, so its decide key is read as a key.
  const bool decide =
      gumo::IsButtonTriggered(gumo::GetMainPlayer(), kButtonDecide) || gumo::IsKeyTriggered(kKeyDecide);
  if (messages_->HasText()) {
    if (decide) {  // the rest of the message at once: the lock keeps its speed codes from slowing it again
      messages_->Hurry();
    }
    return;
  }
  if (messageArrow_ && !messageArrow_.IsVisible()) {
    messageArrow_.SetVisible(true);
    messageArrow_.PlayAnimation(messageArrow_.GetAnimationId(autoAdvance_ != 0 ? "loop_auto" : "loop"), true);
  }
  if (autoAdvance_ != 0) autoCounter_++;
  if (decide || (autoAdvance_ != 0 && autoCounter_ >= kAutoAdvanceFrames)) {
    // Automatic advance closes without the confirm sound, also when decide comes first.
    if (autoAdvance_ == 0) gumo::PlaySe(kSeConfirm);
    CloseText();
    autoCounter_ = 0;
  }
  // The speaker stops talking once the whole message shows.
  if (lipSync_ && lipSync_.GetCurrentAnimationId() == lipSync_.GetAnimationId("loop"))
    lipSync_.PlayAnimation(lipSync_.GetAnimationId("end"), true);
}

void GumoAcademy::CloseText() {
  if (messageArrow_) {
    messageArrow_.SetVisible(true);
    messageArrow_.PlayAnimation(messageArrow_.GetAnimationId("out"), true);
  } else {
    textShown_ = 0;
  }
  if (errorShown_ != 0) exit_ = 1;
}

bool GumoAcademy::IsTextClosed() {
  if (textShown_ == 0) return true;
  // Drills show their messages without asking for a confirmation.
  if (!messageArrow_) return errorShown_ == 0;
  if (messageArrow_.GetCurrentAnimationId() != messageArrow_.GetAnimationId("out") || !messageArrow_.IsAnimationEnded())
    return false;
  messageArrow_.PlayAnimation(messageArrow_.GetAnimationId(autoAdvance_ != 0 ? "loop_auto" : "loop"), true);
  messageArrow_.SetVisible(false);
  textShown_ = 0;
  return true;
}

void GumoAcademy::ClearText() {
  if (errorShown_ != 0) return;
  if (messages_ != nullptr) messages_->Clear();
  if (title_ != nullptr) title_->Clear();
  shownMessage_ = {-1, -1};
}

void GumoAcademy::UpdateAutoButton() {
  if (IsDrill()) return;
  bool toggle = gumo::IsKeyTriggered(kKeyAuto) || gumo::IsButtonTriggered(gumo::GetMainPlayer(), kButtonAuto);
  if (!toggle && baseWindow_ && gumo::TakeMouseClick(false)) {
    float x = 0, y = 0;
    gumo::GetPointerPosition(&x, &y);
    const float point[2] = {x, y};
    if (baseWindow_.GetCast("button_base_03").HitTest(point, false)) {
      gumo::TakeMouseClick(true);
      toggle = true;
    }
  }
  if (!toggle) return;
  autoAdvance_ = autoAdvance_ != 0 ? 0 : 1;
  autoCounter_ = 0;
  if (messageArrow_ && messageArrow_.IsVisible() &&
      messageArrow_.GetCurrentAnimationId() != messageArrow_.GetAnimationId("out"))
    messageArrow_.PlayAnimation(messageArrow_.GetAnimationId(autoAdvance_ != 0 ? "loop_auto" : "loop"), true);
  if (baseWindow_) {
    float at[2] = {autoButtonHome_[0], autoButtonHome_[1]};
    if (autoAdvance_ != 0) baseWindow_.GetCast("button_base_03_auto").GetPositionAndScale(at, nullptr);
    baseWindow_.GetCast("button_base_03").SetPositionAndScale(at, nullptr);
    baseWindow_.GetCast("txt_auto").SetImageCell(autoAdvance_ != 0 ? 1 : 0);
  }
}

void GumoAcademy::StartFadeIn(std::int32_t frames) {
  fadeMode_ = 1;
  fadeFrames_ = static_cast<std::uint16_t>(std::clamp(frames, 0, 65535));
}

void GumoAcademy::StartFadeOut(std::int32_t frames) {
  fadeMode_ = 2;
  fadeFrames_ = static_cast<std::uint16_t>(std::clamp(frames, 0, 65535));
}

// ---- rounds

void GumoAcademy::BeginRound() {
  fadeMode_ = 0;
  pairsInPlay_ = 0;
  pairInPlay_ = 0;
  cleared_ = 1;
  exit_ = errorShown_ != 0 ? exit_ : 0;
  recorded_ = 0;
  if (IsDrill()) {
    if (guideDrill_ != 0 && guideRequested_ != 0) {
      guideTextEnabled_ = 1;
      for (const char* cast : {"guide_window", "guide_button", "guide", "guide_pad"}) baseWindow_.GetCast(cast).SetVisible(false);
    }
    if (marks_ != nullptr) marks_->SetVisible(false);
    if (frame_ != nullptr) frame_->SetVisible(false);
    // The drill plays without big garbage blocks, and its next pairs come from its pattern list
    // (9 the pair of the normal sequence, which goes on once the list is used up).
    Manager* m = GetManager();
    auto* p = m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(GetLocalPlayerSlot())) : nullptr;
    if (p != nullptr) {
      RuleBlock rules = p->GetRuleBlock();
      rules.flags &= ~static_cast<u32>(kRuleBigGarbage);
      p->SetRuleBlock(rules);
      if (auto* next = dynamic_cast<Next::NormalLesson*>(p->GetNext())) next->SetLessonFlag(1);
    }
  } else if (buttonControl_) {
    buttonControl_.PlayAnimation(buttonControl_.GetAnimationId("loop"), true);
  }
}

void GumoAcademy::EndRound() {
  if (scripts_ != nullptr) scripts_->Restart();
  ClearArrows();
  if (!IsDrill()) ClearText();
  ClearGuideText();
}

// ---- arrows

namespace {

// One arrow over the field: a scene player of "lesson_arrow" that loops its direction's motion.
class ArrowTask final : public gumo::TaskBase {
 public:
  ArrowTask(gumo::TaskBase* parent, gumo::ResTideWalkProject* project, float x, float y, std::uint32_t direction)
      : TaskBase(3, parent) {
    player_ = new gumo::TideWalkScenePlayer(this, project, kArrowScene);
    player_->PlayAnimationByName(kArrowMotions[direction & 3], true);
    const float at[2] = {x, y};
    player_->GetLayer("arrow").GetCast("pos_arrow").SetPositionAndScale(at, nullptr);
    player_->SetLayer(40);
    player_->SetVisible(true);
  }

 private:
  gumo::TideWalkScenePlayer* player_;  // a work item of this task
};

}  // namespace

bool GumoAcademy::SetArrowAtCell(std::int32_t column, std::int32_t row, std::int32_t direction) {
  if (column < 1 || column > 6 || row < 1 || row > 12) return false;
  P2P::cGumo2P* root = dynamic_cast<P2P::cGumo2P*>(match_.Get());
  P2P::GumoField2P* panel = root != nullptr ? root->GetFieldPanel(GetLocalPlayerSlot()) : nullptr;
  if (panel == nullptr) return arrows_.size() < kMaxArrows;
  const Vec2 at = panel->CellToScreen({static_cast<float>(column - 1) + 0.5f, static_cast<float>(row - 1) + 0.5f});
  return AddArrow(static_cast<std::int32_t>(at.x) + 1, static_cast<std::int32_t>(at.y), direction);
}

bool GumoAcademy::AddArrow(std::int32_t x, std::int32_t y, std::int32_t direction) {
  if (arrows_.size() >= kMaxArrows || direction < 0 || direction > 3) return false;
  if (project_ == nullptr || !project_->HasProject() || match_.Get() == nullptr) {
    arrows_.emplace_back(nullptr);
    return true;
  }
  arrows_.emplace_back(new ArrowTask(match_.Get(), project_, static_cast<float>(x), static_cast<float>(y),
                                     static_cast<std::uint32_t>(direction)));
  return true;
}

void GumoAcademy::ClearArrows() {
  for (gumo::TaskHandle& a : arrows_) a.KillTask();
  arrows_.clear();
}

// ---- guides

void GumoAcademy::SetGuideText() {
  Manager* m = GetManager();
  auto* p = m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(0)) : nullptr;
  if (p == nullptr || p->GetNext() == nullptr) return;
  if (guideText_ == nullptr) guideText_ = std::make_unique<GuideText>(player_);
  const Next::PairRecord& pair = *p->GetNext()->GetCurrentPair();
  guideText_->SetPair(pair, pair.kind == GuideText::kBigPiece ? NextBigGumoColor() : 0);
  guideText_->SetVisible(guideTextEnabled_ != 0);
}

void GumoAcademy::ClearGuideText() {
  if (guideText_ != nullptr) guideText_->Clear();
}

void GumoAcademy::SetBigGumoColors(int count, const std::uint32_t* colours) {
  bigColours_.assign(colours, colours + std::max(count, 0));
  bigColourIndex_ = 0;
}

std::uint32_t GumoAcademy::NextBigGumoColor() {
  return bigColourIndex_ < bigColours_.size() ? bigColours_[bigColourIndex_++] : 0;
}

void GumoAcademy::SetTryGuide(const std::uint8_t* cells72) {
  if (marks_ == nullptr) marks_ = std::make_unique<GuideMarks>(player_);
  marks_->SetMarks(cells72, true);
  marks_->SetVisible(guideDrill_ == 0 || guideRequested_ != 0);
}

void GumoAcademy::SetTryFrame(const std::uint8_t* cells72) {
  if (frame_ == nullptr) frame_ = std::make_unique<GuideFrame>(player_);
  frame_->SetMask(cells72);
  GuideFrame::AttachToField(GuideField());
  frame_->SetVisible(true);
}

std::uint32_t GumoAcademy::CheckGuideMarks() {
  return marks_ != nullptr ? marks_->Check(ReadGuideCells(GuideField())) : 3;
}

bool GumoAcademy::CheckGuideFrame() { return frame_ != nullptr && frame_->IsAllHit(); }

void GumoAcademy::StoreFieldSnapshot() {
  if (marks_ != nullptr) marks_->StoreReference(ReadGuideCells(GuideField()));
}

// ---- stock counter

void StockDigits::Attach(const gumo::TideWalkLayerHandle& layer) {
  for (std::uint32_t i = 0; i < kDigits; ++i) {
    const std::string name = "stock_num" + std::to_string(i);
    casts_[i] = layer ? layer.GetCast(name.c_str()) : gumo::TideWalkCastHandle();
  }
}

void StockDigits::SetDigit(std::uint32_t index, std::uint32_t digit) {
  if (index < kDigits && casts_[index]) casts_[index].SetImageCell(static_cast<std::int32_t>(digit));
}

void StockDigits::SetDigitVisible(std::uint32_t index, bool visible) {
  if (index < kDigits && casts_[index]) casts_[index].SetVisible(visible);
}

// The counter shows the stock on its two digit cells (a negative stock as 0).
void GumoAcademy::UpdateStockText() {
  stockDigits_.SetDigitCounterValue(static_cast<std::uint32_t>(std::max<std::int32_t>(stock_, 0)));
  if (stockLayer_) stockLayer_.SetVisible(stockVisible_);
}

void GumoAcademy::SetStockCount(std::int32_t n) {
  stock_ = n;
  stockVisible_ = true;
  stockDigits_.SetDigitCounterVisible(true);
  UpdateStockText();
}

void GumoAcademy::AddStockCount(std::int32_t n) {
  stock_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{stock_} + n, 0, INT32_MAX));
  UpdateStockText();
}

void GumoAcademy::SetStockVisible(bool on) {
  stockVisible_ = on;
  stockDigits_.SetDigitCounterVisible(on);
  if (stockLayer_) stockLayer_.SetVisible(on);
}

// ---- pad and end

bool GumoAcademy::ShowButtonPress(int kind) {
  if (IsDrill()) return false;
  if (!buttonControl_ || kind < 0 || kind >= 10) return true;
  buttonControl_.PlayAnimation(buttonControl_.GetAnimationId(kPadMotions[kind]), true);
  return true;
}

void GumoAcademy::ExitTutorial() {
  exit_ = 1;
  if (recorded_ != 0 || errorShown_ != 0) return;
  recorded_ = 1;
  LessonSelection selection{category_, static_cast<u16>(number_), 0};
  const bool withGuide = guideDrill_ != 0 && guideRequested_ != 0;
  if (!progress_.RecordResult(selection, cleared_ != 0, withGuide)) {
    gumo::log::Error("lesson: the result of lesson %u:%u was not saved", category_, number_);
    LessonProgress::NoteUnsavedResult(IsDrill() ? LessonProgress::kUnsavedDrill : LessonProgress::kUnsavedLesson);
  }
  if (IsDrill() && cleared_ != 0) {
    if (marks_ != nullptr) marks_->SetVisible(false);
    if (frame_ != nullptr) frame_->SetVisible(false);
  }
}

std::uint32_t GumoAcademy::SetReturnMemory() const {
  MenuReturnMemory& m = *GetMenuReturnMemory();
  m.active = 1;
  m.soloFlag = 1;
  m.kind = IsDrill() ? 5 : 4;
  m.cursor = IsDrill() ? number_ : category_;
  return gumo::kSceneMainMenu;
}

}  // namespace Gumo::Lesson
