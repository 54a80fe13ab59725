/*
 * Builds the winner window from cached results or from the archives, then steps it through a
 * StateSwitch. Two things move the states on by themselves: Update, which runs the current state's
 * update function, and OnMotion, which receives the font layer's motion callbacks. Open, Skip and
 * Close force a state from outside, and the entry functions play the matching animation. The flag
 * skipped_ links these paths: it makes OnMotion ignore the end of "in" and makes EnterShown jump
 * to the end pose.
 */
#include "src/game/view/win_dialogue.h"

#include <cstdio>
#include <cstring>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/view/match_root.h"
#include "src/game/view/name_display.h"
#include "src/game/view/result_window.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::P2P {
namespace {

constexpr int kTaskLayer = 1;
constexpr uint32_t kDecideSound = 2001;
constexpr const char* kScene = "result_01";
constexpr const char* kFontLayer = "Systemfont";
constexpr const char* kFontCast = "Ms_Systemfont";
// Textures of the project replaced for the winner: the picture, then the icon's frame,
// background and character.
constexpr const char* kTextureNames[4] = {"dummy_chr_result", "dummy_playericon_frame_m", "dummy_playericon_bg_m",
                                          "dummy_playericon_chara_m"};

// A null name, as CurrentAnimation returns for an empty layer handle, matches nothing. Just the
// beginning is compared, so a motion named "in_a" would count as "in".
bool StartsWith(const char* name, const char* prefix) {
  return name != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

const char* CurrentAnimation(const gumo::TideWalkLayerHandle& layer) {
  return layer.Get() != nullptr ? layer.Get()->GetCurrentAnimationName() : nullptr;
}

}  // namespace

WinDialogue::WinDialogue(gumo::TaskBase* owner, int32_t winnerCharacter, uint8_t drawLayer)
    : gumo::TaskBase(kTaskLayer, owner), character_(winnerCharacter) {
  ResultRecord* projectRecord = GetResultResource(ResultKind::kWinProject, 0, 0);
  ResultRecord* texturesRecord = GetResultResource(ResultKind::kWinTextures, 0, 0);
  RefreshResultRecordState(projectRecord);
  RefreshResultRecordState(texturesRecord);
  // Both records must be ready, since the project is built from its data and its textures
  // together; if one is not, the archive is read instead.
  if (projectRecord != nullptr && texturesRecord != nullptr && projectRecord->state == 2 && texturesRecord->state == 2) {
    gumo::file::ResDat* project = TakeResultRecordData(projectRecord);
    gumo::file::ResDat* textures = TakeResultRecordData(texturesRecord);
    project_ = gumo::ResTideWalkProject::FromData(this, project, textures, 3);
    if (project != nullptr) project->Release();
    if (textures != nullptr) textures->Release();
  } else {
    const uint32_t archive = gumo::file::ArchiveOpen(kResultWinArchive, 0, true);
    if (archive == gumo::file::kInvalidArchiveId) {
      gumo::log::Error("match: missing archive \"%s\"", kResultWinArchive);
    } else {
      project_ = std::make_unique<gumo::ResTideWalkProject>(this, archive, 0, 1, 3);
      gumo::file::ArchiveRelease(archive);
    }
  }
  if (project_ != nullptr && project_->HasProject()) {
    player_ = new gumo::TideWalkScenePlayerCallbackable(this, project_.get(), kScene);
    player_->SetLayer(drawLayer);
    // Hidden until EnterIn, EnterShown or EnterOut clears the flag, so the scene does not show
    // between construction and Open.
    player_->SetFlags(static_cast<uint16_t>(player_->GetFlags() | gumo::TideWalkPlayerObjBase::kHidden));
    player_->SetVisible(false);
    systemFont_ = player_->GetLayer(kFontLayer);
    for (int i = 0; i < 4; ++i) textures_[i] = project_->FindTextureIndex(kTextureNames[i]);
  } else {
    gumo::log::Error("match: no win dialogue scene in \"%s\"", kResultWinArchive);
  }
  // The winner's picture.
  ResultRecord* pictureRecord = GetResultResource(ResultKind::kCharacterPicture, character_, 0);
  RefreshResultRecordState(pictureRecord);
  if (pictureRecord != nullptr && pictureRecord->state == 2) {
    picture_ = gumo::ResTex::FromRecord(TakeResultRecordData(pictureRecord), 0, true);
  } else if (const int member = ResultPictureMember(character_); member >= 0) {
    const uint32_t archive = gumo::file::ArchiveOpen(kResultCharaTexArchive, 0, false);
    if (archive != gumo::file::kInvalidArchiveId) {
      picture_ = gumo::ResTex::FromArchive(archive, member, 0);
      gumo::file::ArchiveRelease(archive);
    } else {
      gumo::log::Error("match: missing archive \"%s\"", kResultCharaTexArchive);
    }
  }
  if (player_ != nullptr && picture_ != nullptr) player_->ReplaceTexture(textures_[0], picture_.get(), false);
  if (player_ != nullptr && systemFont_) {
    player_->AddMotionCallback(kMotionEventId, systemFont_, this, false);
  }
  states_ = std::make_unique<gumo::StateSwitch<WinDialogue>>(this, kStateCount);
  states_->AddState(kIdle, nullptr, nullptr, nullptr, 0);
  states_->AddState(kIn, nullptr, &WinDialogue::EnterIn, nullptr, 0);
  states_->AddState(kInEnded, &WinDialogue::StartLoop, nullptr, nullptr, 0);
  states_->AddState(kWaiting, &WinDialogue::CountWait, nullptr, &WinDialogue::ResetWait, 0);
  states_->AddState(kShown, nullptr, &WinDialogue::EnterShown, nullptr, 0);
  states_->AddState(kOut, nullptr, &WinDialogue::EnterOut, nullptr, 0);
  states_->AddState(kClosed, nullptr, nullptr, nullptr, 0);
  states_->Change(kIdle);
}

WinDialogue::~WinDialogue() { ReleaseResources(); }

void WinDialogue::ReleaseResources() {
  // The callback goes first, then the player, then the project and picture it was given pointers
  // to. With states_ gone, GetState reports kClosed, and Open, Close and Skip do nothing.
  if (player_ != nullptr) {
    if (systemFont_) player_->RemoveMotionCallback(systemFont_, this);
    delete player_;
    player_ = nullptr;
  }
  systemFont_.ReleaseRef();
  name_.Clear();
  project_.reset();
  picture_.reset();
  states_.reset();
}

void WinDialogue::Update() {
  name_.Update();
  if (states_ != nullptr) states_->Update();
}

void WinDialogue::Open() {
  if (states_ != nullptr) states_->Change(kIn);
}

void WinDialogue::Close() {
  if (states_ != nullptr) states_->Change(kOut);
}

// Narrower than Skip, which accepts every state before kShown, kIdle and kIn included; a caller
// that wants the slide-in to play out has to ask here first.
bool WinDialogue::IsSkippable() const { return GetState() == kInEnded || GetState() == kWaiting; }

void WinDialogue::Skip() {
  if (states_ == nullptr || GetState() >= kShown) return;
  // Set before the change, because EnterShown reads it to tell a skip from a finished wait.
  skipped_ = 1;
  states_->Change(kShown);
  if (IsMatchSoundEnabled()) gumo::PlaySe(kDecideSound);
}

void WinDialogue::OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) {
  if (id != kMotionEventId || states_ == nullptr) return;
  const char* name = CurrentAnimation(layer);
  if (StartsWith(name, "in")) {
    // After a skip, EnterShown plays "in" once more and runs it to its end. Without the test on
    // skipped_ that end would send the dialogue back from kShown to kInEnded.
    if (layer.IsAnimationEnded() && skipped_ == 0) states_->Change(kInEnded);
  } else if (StartsWith(name, "out") && layer.IsAnimationEnded()) {
    if (player_ != nullptr) player_->RemoveMotionCallback(layer, this);
    states_->Change(kClosed);
  }
}

void WinDialogue::EnterIn() {
  // A value left from an earlier skip would make OnMotion ignore the end of this "in" and hold the
  // dialogue in kIn.
  skipped_ = 0;
  if (player_ == nullptr) return;
  player_->PlayAnimationByName("in", true);
  player_->SetFlags(static_cast<uint16_t>(player_->GetFlags() & ~gumo::TideWalkPlayerObjBase::kHidden));
  player_->SetVisible(true);
  SetupWinner();
}

void WinDialogue::SetupWinner() {
  const Manager* m = GetManager();
  const cGumo2P* root = cGumo2P::Get();
  winner_ = -1;
  if (m == nullptr || player_ == nullptr) return;
  for (int n = 0; n < m->GetPlayerCount(); ++n) {
    const IMatchPlayer* p = m->GetPlayer(n);
    if (p != nullptr && p->IsFinished()) {
      winner_ = n;
      break;
    }
  }
  const PlayerSettingRecord* record = winner_ >= 0 ? GetPlayerSetting(static_cast<u32>(winner_)) : nullptr;
  if (record == nullptr) return;
  char16_t name[kNameLength] = {};
  // Copies at most kNameLength - 1 characters into the zero-filled buffer, so the copy ends with a
  // 0 even when the record's name fills its whole length.
  for (int i = 0; i < kNameLength - 1 && record->name[i] != 0; ++i) name[i] = record->name[i];
  float size[2] = {0, 0};
  systemFont_.GetCast(kFontCast).GetImageSize(size);
  name_.Attach(systemFont_, kFontCast, 0);
  name_.SetDrawLayer(1);
  name_.SetText(this, name, 0, size[1], 1, true);
  if (root != nullptr) {
    const cGumo2P::IconPart parts[3] = {cGumo2P::IconPart::kBackground, cGumo2P::IconPart::kPicture,
                                        cGumo2P::IconPart::kFrame};
    // textures_ is ordered picture, frame, background, character, so the three parts listed above
    // map to entries 2, 3 and 1. A missing icon leaves the texture already there in place.
    const int textureOf[3] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
      if (gumo::ResTex* t = root->GetMediumIcon(static_cast<u32>(winner_), parts[i])) {
        player_->ReplaceTexture(textures_[textureOf[i]], t, false);
      }
    }
  }
  char pose[8];
  // Rows count from 0 but poses from 1: row 0 gives "typ_1p". The 8 bytes hold a pose number of up
  // to two digits and the terminating 0.
  std::snprintf(pose, sizeof pose, "typ_%up", NameRowOf(static_cast<uint32_t>(winner_)) + 1);
  player_->SampleAnimationStartOfLayer("bg", pose);
  player_->SampleAnimationStartOfLayer("username", pose);
}

void WinDialogue::StartLoop() {
  if (player_ != nullptr) player_->PlayAnimationByName("loop", false);
  states_->Change(kWaiting);
}

void WinDialogue::CountWait() {
  if (++counter_ > kWaitUpdates) states_->Change(kShown);
}

void WinDialogue::ResetWait() { counter_ = 0; }

void WinDialogue::EnterShown() {
  // A wait that ran out has "loop" playing already and needs nothing more. A skip may come from
  // any earlier state, so the scene is made visible, "in" is started and the animations are
  // brought to their end.
  if (skipped_ == 0 || player_ == nullptr) return;
  player_->PlayAnimationByName("in", true);
  player_->SetFlags(static_cast<uint16_t>(player_->GetFlags() & ~gumo::TideWalkPlayerObjBase::kHidden));
  player_->SetVisible(true);
  player_->SkipAnimationsToEnd("loop");
  player_->UpdateAnimation();
}

void WinDialogue::EnterOut() {
  if (player_ == nullptr) return;
  // Close does not test the state, so the scene may still be hidden here if it was never opened.
  player_->SetFlags(static_cast<uint16_t>(player_->GetFlags() & ~gumo::TideWalkPlayerObjBase::kHidden));
  player_->SetVisible(true);
  player_->PlayAnimationByName("out", true);
  player_->UpdateAnimation();
}

}  // namespace Gumo::P2P
