/*
 * Files a challenge result in the saved record list, shows it in the ranking rows, takes a
 * three-letter name for it and saves. The constructor loads the scene and settles kind_, group_
 * and index_, which later find the same record list again. Start files the result and keeps its
 * place in rank_; Update then moves state_ from 1 to 5: fade, rows coming in, name entry, saving
 * and leaving, finished. step_ counts stages inside a state and is 0 on entering states 1 to 4.
 * The list moves its own rows, while this task sets its mode and waits for IsDone.
 */
#include "src/game/toko/ranking_result.h"

#include <cstdio>

#include "src/game/main/base.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/field/score.h"
#include "src/game/rules/player/player.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/challenge_result.h"
#include "src/game/toko/ranking_list.h"
#include "src/game/toko/save_notice.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/system/core/roster.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/screen.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/input/input.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Toko {
namespace {

constexpr u32 kAdditionalBlock = 3;
constexpr u32 kUp = 64, kDown = 128, kRight = 16, kLeft = 32, kDecide = 1;

void Sound(int id) {
  if (IsMatchSoundEnabled()) gumo::PlaySe(id);
}

// Null when there is no match manager or the slot's player is not a GumoPlayerBase, so callers
// must test it.
Player::GumoPlayerBase* LocalPlayer() {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(GetLocalPlayerSlot())) : nullptr;
}

const Main::IMatchInput* Input() {
  Main::Base* task = Main::GetMatchTask();
  return task != nullptr ? task->GetServices().input : nullptr;
}

}  // namespace

ChallengeRankingResultTask::ChallengeRankingResultTask(gumo::TaskBase* parent) : TaskBase(1, parent) {
  kind_ = GetGameSetting()->challengeKind;
  const u32 id = gumo::file::ArchiveOpen("challenge/challenge.narc", 0, true);
  if (id != gumo::file::kInvalidArchiveId) {
    project_ = std::make_unique<gumo::ResTideWalkProject>(this, id, 4, 5, 3);
    gumo::file::ArchiveRelease(id);
    scene_ = std::make_unique<gumo::TideWalkScenePlayer>(this, project_.get(), "challenge_ranking");
    scene_->SetLayer(5);
  }
  // The player's character picture (file 0 of the character's own archive).
  const int character = GetPlayerSetting(0)->character;
  // The range is tested before the cast to unsigned, so a negative character never reaches
  // CharacterCode.
  if (character >= 0 && character < static_cast<int>(gumo::kCharacterCount)) {
    const std::string path = std::string("challenge/chara/ranking_chr_") +
                             gumo::CharacterCode(static_cast<uint32_t>(character)) + ".narc";
    const u32 tex = gumo::file::ArchiveOpen(path.c_str(), 0, true);
    if (tex != gumo::file::kInvalidArchiveId) {
      picture_ = gumo::ResTex::FromArchive(tex, 0);
      gumo::file::ArchiveRelease(tex);
    }
  }
  if (scene_ != nullptr && picture_ != nullptr && project_ != nullptr) {
    const int32_t slot = project_->FindTextureIndex("dummy_chr_ranking");
    if (slot >= 0) scene_->ReplaceTexture(slot, picture_.get(), false);
  }
  list_ = std::make_unique<ChallengeRankingList>(this, ChallengeRankingList::kResult, 4);
  list_->SetVisible(false);
  group_ = GetChallengeRecordGroup(static_cast<u16>(GetPlayerSetting(0)->HandicapLevel()));
  const Gumo2ModeSetting& rules = *GetGumo2ModeSetting();
  // A record list is chosen by the rule that is fixed for the challenge, not by what is measured:
  // the time kind, which records frames, goes by its score target, and the other kinds, which
  // record a score, by their time limit.
  index_ = kind_ == kChallengeTime ? FindChallengeScoreIndex(rules.challengeTargetScore)
                                   : FindChallengeTimeIndex(rules.challengeTimeLimit);
  if (scene_ != nullptr) {
    // The rule line: the time limit's or the score target's cell, laid out for the text language,
    // and the handicap level's cell; the title's cell by the kind.
    gumo::TideWalkLayerHandle rule = scene_->GetLayer("rule");
    static const char* const kPoses[8] = {"pos_jp", "pos_en", "pos_tc", "pos_kr", "pos_fr", "pos_de", "pos_es", "pos_sc"};
    const u32 language = gumo::file::GetLanguage();
    if (kind_ == kChallengeTime) {
      rule.GetCast("score_num").SetImageCell(FindChallengeScoreIndex(rules.challengeTargetScore));
    } else {
      rule.GetCast("time_num").SetImageCell(FindChallengeTimeIndex(rules.challengeTimeLimit));
    }
    // A language number past the table falls back to entry 1, "pos_en".
    scene_->SampleAnimationStart(rule, kPoses[language < 8 ? language : 1]);
    rule.PlayAnimation(rule.GetAnimationId(kind_ == kChallengeTime ? "score" : "time"), true);
    const int level = GetPlayerSetting(0)->HandicapLevel();
    rule.GetCast("lv").SetImageCell(level < 0 ? 0 : level > 4 ? 4 : level);
    // Indexed by kind: 0 shows cell 2, 1 shows cell 0 and 2 shows cell 1. A kind outside 0-2 uses
    // entry 1, so cell 0.
    static const int32_t kLogoCells[3] = {2, 0, 1};
    scene_->GetLayer("index").GetCast("logo2").SetImageCell(kLogoCells[kind_ >= 0 && kind_ <= 2 ? kind_ : 1]);
  }
  list_->SetKind(kind_);
  list_->SetGroup(group_);
  list_->SetListIndex(index_);
  if (scene_ != nullptr) scene_->SetVisible(false);  // until the result comes in
  ShowNameHint(false);
}

ChallengeRankingResultTask::~ChallengeRankingResultTask() = default;

// Builds the record from the local player's final state and returns its rank index, where Update
// treats 300 as not ranked. This changes only the save record in memory; state 4 of Update writes
// it to the save file.
int ChallengeRankingResultTask::InsertRecord() {
  u8* list = ChallengeList(GetAdditionalSaveRecord(), kind_, group_, index_);
  Player::GumoPlayerBase* p = LocalPlayer();
  const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  Score::Base* s = p != nullptr ? p->GetScore() : nullptr;
  u32 value = 0;
  if (kind_ == kChallengeTime) {
    // The frame of finishing comes first, then the frame of going out; the running frame count
    // serves only when neither has happened.
    if (p != nullptr) value = p->IsFinished() ? p->GetFinishFrame() : p->IsOut() ? p->GetOutFrame() : p->GetFrame();
  } else {
    // Without a player or field the missing parts count as 0. The last argument is bits 1 and 2 of
    // the flags as a number 0-3: flags of 6 give 3.
    value = ChallengeScore(s != nullptr ? s->GetScore() : 0, f != nullptr ? f->GetMaxChain() : 0,
                           f != nullptr ? f->GetAllClearCount() : 0, (GetPlayerSetting(0)->flags >> 1) & 3);
  }
  const int character = GetPlayerSetting(0)->character;
  // A character outside 0-23 is filed as 0, which also keeps the value within int8_t.
  return InsertChallengeRecord(list, kind_, value, static_cast<std::int8_t>(character >= 0 && character <= 23 ? character : 0),
                               static_cast<u8>(f != nullptr ? f->GetMaxChain() : 0), GetGumo2ModeSetting()->quickDrop != 0);
}

// Needs rank_ from Start, and kind_, group_ and index_ unchanged since then, or the name would go
// to a different record.
void ChallengeRankingResultTask::WriteRecordName() {
  WriteChallengeRecordName(ChallengeList(GetAdditionalSaveRecord(), kind_, group_, index_), rank_, list_->GetLetters());
  list_->RememberName();
}

// Each call files a record, so it belongs once to a result. Filing must come before ShowResult,
// which needs the rank to choose the rows.
void ChallengeRankingResultTask::Start() {
  if (Main::Base* task = Main::GetMatchTask(); task != nullptr && task->GetServices().input != nullptr) {
    task->GetServices().input->SetMouseControlMode(0);
  }
  rank_ = InsertRecord();
  gumo::log::Info("ranking: challenge %d result filed at rank index %d", kind_, rank_);
  list_->SetVisible(false);
  list_->ShowResult(rank_);
  gumo::PlayBgm(5, 0);
  state_ = 1;
  step_ = 0;
}

// The key line of the name entry, for the device in use (its layer plays the scene's motions with
// the others; its texts show while the name is entered).
void ChallengeRankingResultTask::ShowNameHint(bool shown) {
  // NameEntry calls this every frame, so the text switches when the player changes device in the
  // middle of a name.
  if (scene_ == nullptr) return;
  const bool keyboard = gumo::IsKeyboardAndMouseInUse();
  gumo::TideWalkLayerHandle hint = scene_->GetLayer("name_hint");
  hint.GetCast("hint_keyboard").SetVisible(shown && keyboard);
  hint.GetCast("hint_gamepad").SetVisible(shown && !keyboard);
}

// One frame of name entry. slot_ 0-2 are the letters and 3 is the end mark. At most one action is
// taken per frame, tested in the order up, down, pointer, right, left, decide.
void ChallengeRankingResultTask::NameEntry() {
  const Main::IMatchInput* in = Input();
  const u32 pad = in != nullptr ? in->GetMainPad() : 0;
  const u32 repeat = in != nullptr ? in->GetRepeat(pad) : 0;
  const u32 trig = in != nullptr ? in->GetTriggered(pad) : 0;
  ShowNameHint(true);
  // The first frame only shows the cursor and returns, so input from that frame changes nothing.
  if (step_ == 0) {
    list_->SelectNameSlot(slot_);
    list_->SetNameCursorVisible(true);
    step_ = 1;
    return;
  }
  // The pointer: a hovering mouse (or a click) over a letter chooses its slot; a click on the
  // cursor's arrows steps the letter, a click on the end mark stands for decide there.
  float point[2] = {0, 0};
  gumo::GetPointerPosition(&point[0], &point[1]);
  // Window pixels to the 1920 x 1080 picture.
  point[0] = gumo::NormalizeScreenX(point[0]) * 1920.0f;
  // A normalized position of 0.5, 0.5 becomes 960, 540, the units HitNameEntry expects.
  point[1] = gumo::NormalizeScreenY(point[1]) * 1080.0f;
  const int hit = list_->HitNameEntry(point);
  // The click is taken only when the pointer is on a target; the && leaves clicks elsewhere
  // untouched here.
  const bool click = hit >= 0 && gumo::TakeMouseClick(true);
  bool letterByPointer = false;
  // Hits 2-4 map to slots 0-2. letterByPointer is set only if the slot really changes, so a mouse
  // resting on the chosen letter does not block the keys below.
  if (hit >= 2 && hit <= 4 && (click || gumo::IsMouseInUse())) {
    letterByPointer = slot_ != hit - 2;
    slot_ = hit - 2;
  }
  const bool endClick = click && hit == 5;
  const int before = slot_;
  // Letters step on the repeat bits, so holding the key runs through them, while slots and decide
  // use the trigger bits. The end mark has no letter to step.
  if ((repeat & kUp) != 0 || (click && hit == 0)) {
    if (slot_ != 3) {
      list_->ChangeLetter(slot_, -1);
      Sound(2004);
    }
  } else if ((repeat & kDown) != 0 || (click && hit == 1)) {
    if (slot_ != 3) {
      list_->ChangeLetter(slot_, 1);
      Sound(2004);
    }
  } else if (letterByPointer) {
    // The slot the pointer chose stands this frame.
  } else if ((trig & kRight) != 0) {
    slot_ = (slot_ + 1) % 4;
  } else if ((trig & kLeft) != 0) {
    // Adding 3 is one step back modulo 4 without going negative: from slot 0 it gives 3, from slot
    // 2 it gives 1.
    slot_ = (slot_ + 3) % 4;
  } else if ((trig & (kDecide | 8)) != 0 || endClick) {
    Sound(2001);
    // A click on the end mark from a letter only moves there; the name ends on a decide or click
    // made while slot_ is already 3.
    if (endClick && slot_ < 3) {
      slot_ = 3;
    } else if (slot_ < 3) {
      ++slot_;
    } else {
      state_ = 4;
      step_ = 0;
      return;
    }
  }
  // before was read after the pointer had moved slot_, so a pointer change has to be tested
  // separately.
  if (slot_ != before || letterByPointer) {
    list_->SelectNameSlot(slot_);
    Sound(2004);
  }
}

void ChallengeRankingResultTask::Update() {
  switch (state_) {
    case 1:
      if (step_ == 0) {
        // The first stage fades to black and the second back to normal. The rows are set up only
        // after that, and running_ starts the list's updates in the same call.
        if (gumo::BrightnessFadeToBlack(0, 16)) step_ = 1;
      } else if (gumo::BrightnessFadeToNormal(0, 16)) {
        state_ = 2;
        step_ = 0;
        running_ = true;
      }
      break;
    case 2:
      if (step_ == 0) {
        list_->RefreshRows();
        list_->SetVisible(true);
        if (scene_ != nullptr) {
          scene_->SetVisible(true);
          scene_->PlayAnimationByName("in", true);
        }
        list_->SetPlayerRowVisible(false);
        list_->SetNameCursorVisible(false);
        if (scene_ != nullptr && kind_ == kChallengeOfficial) scene_->GetLayer("rule").GetCast("lv").SetVisible(false);
        // With rank 300 the player's row is already among the rows in mode 1, so name entry
        // follows directly. A rank such as 12 plays mode 0, then mode 2 to slide the new entry in.
        list_->SetMode(rank_ == 300 ? 1 : 0);
        Sound(2011);
        step_ = 1;
      } else if (step_ == 1) {
        if ((scene_ == nullptr || scene_->IsAnimationFinished()) && list_->IsDone()) {
          if (rank_ < 300) {
            list_->SetMode(2);
            step_ = 2;
          } else {
            state_ = 3;
            step_ = 0;
          }
        }
      } else if (list_->IsDone()) {
        state_ = 3;
        step_ = 0;
      }
      break;
    case 3:
      NameEntry();
      break;
    case 4:
      if (step_ == 0) {
        ShowNameHint(false);
        // The name must be in the record before WriteSaveBlock below, since that writes the same
        // memory block; the other way round the file would hold the entry without its name.
        WriteRecordName();
        list_->EndNameEntry();
        gumo::log::Info("ranking: name %s%s%s stored at rank index %d", ChallengeLetter(list_->GetLetter(0)),
                        ChallengeLetter(list_->GetLetter(1)), ChallengeLetter(list_->GetLetter(2)), rank_);
        // Without a save record nothing is written, and the screen still plays out as usual.
        if (u8* block = GetAdditionalSaveRecord()) {
          if (gumo::save::WriteSaveBlock(kAdditionalBlock, block, static_cast<u32>(kAdditionalSaveSize), true) != gumo::save::kSaveOk) {
            gumo::log::Warn("ranking: the records could not be saved");
            OpenSaveFailureNotice(kNoticeRankingNotSaved);
          }
        }
        frames_ = 0;
        step_ = 1;
      } else if (step_ == 1) {
        // A failed write is read (the notice closed) before the 120 frames count.
        if (!IsSaveFailureNoticeOpen() && ++frames_ >= 120) {
          list_->SetMode(3);
          if (scene_ != nullptr) scene_->PlayAnimationByName("out", true);
          step_ = 2;
        }
      } else if ((scene_ == nullptr || scene_->IsAnimationFinished()) && list_->IsDone()) {
        state_ = 5;
      }
      break;
    default:
      break;
  }
  // Runs after the state step, so a mode set above starts in the same frame, and the IsDone tests
  // above see the result of the previous frame's update.
  if (running_) list_->Update();
}

}  // namespace Gumo::Toko
