/*
 * Runs the displays at the end of a match as state machines, each over one animated scene. The
 * shared base opens the archive, builds the scene player and holds the state, the timers and the
 * decide lock. Start or ShowAtEnd brings a display in, Update and OnDecide take it to its ready
 * state, and StartOut plays the closing motion, whose end reaches OnMotion and sets the finished
 * state. StartOut is not called in here: the owner has to call it once IsShown is true. A display
 * whose archive is missing has no player, but still reports ready and finished to its owner.
 */
#include "src/game/view/point_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/match/manager.h"
#include "src/game/online/league_rules.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/set_counter.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_file.h"

namespace Gumo {
namespace {

constexpr const char* kNormalArchive = "gumo/result/result_02/result_02.narc";
constexpr const char* kSetArchive = "gumo/result/result_03/result_03.narc";
constexpr const char* kLeagueArchive = "gumo/result/result_04/result_04.narc";
constexpr const char* kLeagueTextBase = "vosk/text/win_dialogue/net_result";
constexpr u16 kLeagueCloseFrames = 360;
// Word 3 of the game progress flags: a bit the league display clears when the rank changed.
constexpr std::size_t kProgressWord3 = 12;
constexpr u32 kProgressRankSeen = 0x200;
constexpr u32 kPlayOnlineVersus = 2;
constexpr u32 kSeDecide = 2001;
constexpr u32 kSeCommit = 1021;
// The frame counters are incremented before they are compared, so a limit of 240 ends the wait on
// the 241st counted update, and the other limits work the same way.
constexpr u16 kAutoCloseFrames = 240;
constexpr u16 kCommitFrames = 60;
// CPU mark base cells by position 0-7.
constexpr i32 kCpuBaseCells[8] = {12, 13, 14, 16, 19, 23, 28, 34};
constexpr i32 kVersusCpuPersonCell = 8;
constexpr i32 kVersusCpuTeamlessCell = 12;
constexpr i32 kLocalOnlineCellOffset = 8;

// Stays silent when there is no match audio, so callers need no check of their own.
void PlaySe(u32 id) {
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(id);
}


}  // namespace

// ---- Base

PointGet::PointGet(gumo::TaskBase* owner, u32 kind, bool localWon, u8 layerBase, const char* archive, const char* scene)
    : P2P::PointDisplay(1, owner), kind_(kind), layerBase_(layerBase), localWon_(localWon ? 1 : 0),
      waitsForDecide_(WaitsForDecide()) {
  const u32 id = gumo::file::ArchiveOpen(archive, 0, true);
  // On this path project_ and player_ stay null. The methods that start or close a display test
  // player_ and set the ready or finished state directly.
  if (id == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("point display: missing archive \"%s\"", archive);
    return;
  }
  project_ = std::make_unique<gumo::ResTideWalkProject>(this, id, 0, 1, 3);
  // The id is given back only after the project has been built from it.
  gumo::file::ArchiveRelease(id);
  player_ = std::make_unique<gumo::TideWalkScenePlayerCallbackable>(this, project_.get(), scene);
  // An archive without the scene still leaves a player behind, so the derived constructors test
  // HasScene as well as null before they ask for layers.
  if (!player_->HasScene()) gumo::log::Error("point display: \"%s\" has no scene \"%s\"", archive, scene);
  player_->SetLayer(static_cast<u8>(layerBase + 1));
  // The scene stays hidden until PlayIn or ShowLayers shows it.
  player_->SetVisible(false);
}

// The player was built on a raw pointer to the project, so it must go first. The body has to be in
// this source file because the header only forward-declares the project type, which unique_ptr
// needs in full to delete.
PointGet::~PointGet() {
  player_.reset();
  project_.reset();
}

// False only for game type 1 in play kind 2, where the display closes on a timer. The answer is
// stored at construction, so the game setting must be in place before a display is made.
bool PointGet::WaitsForDecide() {
  const GameSettingRecord* g = GetGameSetting();
  return !(g->gameType == 1 && g->playKind == kPlayOnlineVersus);
}

// On false the state is already the ready one, so callers must not set a state of their own
// afterwards.
bool PointGet::PlayIn(bool atEnd) {
  if (player_ == nullptr) {
    state_ = ReadyState();  // nothing to show: seen at once
    return false;
  }
  player_->SetVisible(true);
  player_->PlayAnimationByName("in", true);
  if (atEnd) player_->SkipAnimationsToEnd(nullptr);
  return true;
}

// ---- Finish and reward

i32 PointGetTypeNormal::PatternOf(u32 finishKind, i32 chain) {
  // Only kind 1 looks at the chain: kind 1 with chain 1 gives 0, and kind 1 with chain 4 gives 1,
  // which also prints the number 4.
  switch (finishKind) {
    case 1: return chain == 1 ? 0 : 1;
    case 2: return 3;
    case 3: return 2;
    case 4: return 5;
    default: return 0;
  }
}

PointGetTypeNormal::PointGetTypeNormal(gumo::TaskBase* owner, u32 kind, bool localWon, u8 layerBase, u32 value)
    : PointGet(owner, kind, localWon, layerBase, kNormalArchive, "result_02"), value_(value) {
  if (player_ == nullptr || !player_->HasScene()) return;
  const bool finish = kind == kFinish;
  layer_ = player_->GetLayer(finish ? "finish" : "reward");
  gumo::TideWalkLayerHandle other = player_->GetLayer(finish ? "reward" : "finish");
  // Both layers live in the same scene, so the one that is not wanted has to be hidden explicitly.
  if (other) other.SetVisible(false);
  if (finish) {
    const Manager* m = GetManager();
    const i32 chain = m != nullptr ? m->GetFinishChain() : 0;
    pattern_ = PatternOf(m != nullptr ? m->GetFinishKind() : 0, chain);
    // The pattern number is used as a frame of the "pattern" animation, so PatternOf and the
    // frames in the scene must agree.
    player_->SampleAnimationAtFrame(layer_, "pattern", static_cast<float>(pattern_));
    if (pattern_ == 1) {
      const u32 language = gumo::file::GetLanguage();
      // Languages 4 and 6 use the flipped cast together with the flipped animation. Both names
      // must be switched together, or the number would be written to a cast that the sampled
      // animation is not meant for.
      const bool flip = language == 4 || language == 6;
      gumo::TideWalkCastHandle number = layer_.GetCast(flip ? "num_info_rensa_flip" : "num_info_rensa");
      char text[16];
      std::snprintf(text, sizeof text, "%d", chain);
      number.SetText(text);
      player_->SampleAnimationStart(layer_, flip ? "info_rensa_flip" : "info_rensa");
    }
  }
  // One callback with id 1 serves both motions; OnMotion tells "in" from "out" by the layer's
  // current animation.
  player_->AddMotionCallback(1, layer_, this, false);
  // The game save record is written when the display is made, before anything is shown, not when
  // the display closes.
  gumo::save::WriteSaveBlock(0, GetGameSaveRecord(), static_cast<uint32_t>(kGameSaveSize), true);
}

void PointGetTypeNormal::Start() {
  if (PlayIn(false)) state_ = 1;
}

// Sets state 2 directly instead of waiting for the end of "in". A later "in" callback does no
// harm, since OnMotion leaves state 1 only.
void PointGetTypeNormal::ShowAtEnd() {
  if (PlayIn(true)) state_ = 2;
}

void PointGetTypeNormal::StartOut() {
  if (player_ == nullptr) {
    state_ = FinishedState();
    return;
  }
  player_->PlayAnimationByName("out", true);
  state_ = 4;
}

// State 2 is the only one that counts: the decide lock and the timer stand still while the scene
// plays in or out.
void PointGetTypeNormal::Update() {
  if (state_ != 2) return;
  const Manager* m = GetManager();
  // With two or more sets to win, the first update in state 2 already makes the display ready,
  // whatever the lock or the timer says.
  if (m != nullptr && m->GetSetsToWin() >= 2) {
    state_ = 3;
    return;
  }
  if (decideLock_ > 0) decideLock_--;
  if (!waitsForDecide_ && ++frames_ > kAutoCloseFrames) state_ = 3;
}

// A press before the shown state only jumps to the final pose and leaves the decide lock at its
// full 30. A second press therefore counts only after 30 updates in state 2.
void PointGetTypeNormal::OnDecide() {
  if (state_ == 0 || state_ == 1) {
    ShowAtEnd();
    return;
  }
  if (state_ != 2 || decideLock_ > 0) return;
  state_ = 3;
  if (IsMatchSoundEnabled()) PlaySe(kSeDecide);
  decided_ = 1;
}

// The end of "in" opens the waiting state and the end of "out" finishes the display. The callback
// is removed at the end of "out", as no further motion is expected.
void PointGetTypeNormal::OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) {
  if (id != 1) return;
  if (layer.GetCurrentAnimationId() == layer.GetAnimationId("in")) {
    if (state_ == 1) state_ = 2;
  } else if (layer.GetCurrentAnimationId() == layer.GetAnimationId("out")) {
    player_->RemoveMotionCallback(layer_, this);
    player_->SetVisible(false);
    state_ = 5;
  }
}

// ---- League

PointGetTypeLeague::PointGetTypeLeague(gumo::TaskBase* owner, bool localWon, u8 layerBase)
    : PointGet(owner, kLeague, localWon, layerBase, kLeagueArchive, "result_04") {
  if (player_ == nullptr || !player_->HasScene()) return;
  static const char* const kLayerNames[kLayers] = {"Status01", "Status02", "Status03",  "Status04",  "Status05",
                                                   "SubStatus", "SystemFont", "Arrow_up", "Arrow_down"};
  // All layers start paused and hidden; ShowLayers wakes just the ones this result needs. A layer
  // missing from the scene leaves an empty handle, which is why later uses test the handle first.
  for (int i = 0; i < kLayers; ++i) {
    layers_[i] = player_->GetLayer(kLayerNames[i]);
    if (!layers_[i]) continue;
    layers_[i].SetPaused(true);
    layers_[i].SetVisible(false);
  }
  char name[16];
  for (int i = 0; i < kTexts; ++i) {
    texts_[i] = std::make_unique<gumo::CastTextBox>(this, 0, layerBase, false);
    // Box 0 binds to "SystemFont01" and box 3 to "SystemFont04", so the order of the Text enum
    // must follow the numbering of the casts.
    std::snprintf(name, sizeof name, "SystemFont%02d", i + 1);
    gumo::TideWalkCastHandle cast = layers_[kSystemFont] ? layers_[kSystemFont].GetCast(name) : gumo::TideWalkCastHandle();
    texts_[i]->BindCast(cast, true);
    texts_[i]->ReadCastColor();
    // Only the rank name is a message: its box also loads the table.
    texts_[i]->LoadFontAndText(kLeagueTextBase, "Japanese.narc", i == kRankName, nullptr);
    texts_[i]->SetVisible(false);
  }

  const LeagueRecord* record = GetLeagueRecord();
  const u32 stake = GetMatchMenuLink().GetLeagueStake();
  // Stakes 0, 1 and 2 map straight onto RankEvent. A larger value is logged and treated as no
  // event, so the plain win or loss status is shown.
  rankEvent_ = stake <= kDemotionMatch ? stake : kNoEvent;
  if (stake > kDemotionMatch) gumo::log::Warn("league display: stake %u out of range", stake);
  const bool won = localWon_ != 0;
  const gumo::TideWalkLayerHandle& first = layers_[kStatus1];
  if (first) {
    for (const char* cast : {"Status01_Win", "Status01_WinShadow"}) first.GetCast(cast).SetVisible(won);
    for (const char* cast : {"Status01_Lose", "Status01_LoseShadow"}) first.GetCast(cast).SetVisible(!won);
  }
  arrow_ = won ? kArrowUp : kArrowDown;
  // Ranks count from 1 and image cells from 0. The clamp keeps a bad rank inside the image, and
  // without a record rank 1 gives cell 0.
  const i32 rankCell = std::clamp<i32>(record != nullptr ? record->rank : 1, 1, kMaxRank) - 1;
  auto showRank = [&](int layer, const char* cast) {
    if (layers_[layer]) layers_[layer].GetCast(cast).SetImageCell(rankCell);
    // Runs only when the rank changed, that is, for a promotion match won or a demotion match
    // lost. The word is copied out and back with memcpy because the flags are a byte array with no
    // promise of u32 alignment, and the other bits of the word are kept.
    if (u8* flags = GetGameProgressFlags()) {
      u32 word = 0;
      std::memcpy(&word, flags + kProgressWord3, sizeof word);
      word &= ~kProgressRankSeen;
      std::memcpy(flags + kProgressWord3, &word, sizeof word);
    }
  };
  // Promotion won shows Status02 and lost Status05; demotion won shows Status04 and lost Status03.
  // Only Status02 and Status03 carry a new rank image, because in the other two cases the rank is
  // kept.
  if (rankEvent_ == kPromotionMatch) {
    status_ = won ? kStatus2 : kStatus5;
    if (won) showRank(kStatus2, "Status02_League");
  } else if (rankEvent_ == kDemotionMatch) {
    status_ = won ? kStatus4 : kStatus3;
    if (!won) showRank(kStatus3, "Status03_League");
  } else {
    status_ = kStatus1;
  }

  rate_ = record != nullptr ? record->rate : 0;
  if (record != nullptr) {
    texts_[kWins]->SetTextNumber(record->rankWins);
    texts_[kLosses]->SetTextNumber(record->rankLosses);
  }
  texts_[kRate]->SetTextNumber(rate_);
  // The message index is one less than the step that RateToDanni returns. Without a record the
  // rate is 0, and the name for that rate is shown.
  texts_[kRankName]->SetMessage(1, Online::RateToDanni(static_cast<u16>(rate_)) - 1);
  if (layers_[status_]) player_->AddMotionCallback(1, layers_[status_], this, true);
}

// Defined here because the header only forward-declares CastTextBox. The boxes are released before
// the base destructor drops the player whose casts they are bound to.
PointGetTypeLeague::~PointGetTypeLeague() {
  for (auto& t : texts_) t.reset();
}

// Starts the chosen status, the sub status and the text layer together. The arrow is left out on
// purpose: it appears only once "in" has ended or been skipped.
void PointGetTypeLeague::ShowLayers() {
  player_->SetVisible(true);
  for (int layer : {status_, static_cast<int>(kSubStatus), static_cast<int>(kSystemFont)}) {
    gumo::TideWalkLayerHandle& l = layers_[layer];
    if (!l) continue;
    l.SetVisible(true);
    l.SetPaused(false);
    l.PlayAnimation(l.GetAnimationId("in"), true);
  }
  for (int i = 0; i < kTexts; ++i) {
    // A promotion or demotion match shows its outcome in place of the rank's wins and losses.
    texts_[i]->SetVisible(!(rankEvent_ != kNoEvent && (i == kWins || i == kLosses)));
  }
}

void PointGetTypeLeague::PlayRankSound() const {
  const bool won = localWon_ != 0;
  // 9003 is the sound for a rank that was kept: a promotion match lost or a demotion match won.
  // Without a rank event nothing plays.
  if (rankEvent_ == kPromotionMatch) PlaySe(won ? 9002 : 9003);
  if (rankEvent_ == kDemotionMatch) PlaySe(won ? 9003 : 9004);
}

// The text boxes do not follow their casts by themselves. This has to run whenever the casts move,
// which is why OnMotion calls it during both "in" and "out".
void PointGetTypeLeague::UpdateTexts() {
  for (auto& t : texts_) {
    t->ReadCastPosition();
    t->Apply();
  }
}

void PointGetTypeLeague::Start() {
  if (player_ == nullptr) {
    state_ = ReadyState();  // nothing to show: seen at once
    return;
  }
  ShowLayers();
  UpdateTexts();
  state_ = 1;
  PlayRankSound();
}

void PointGetTypeLeague::ShowAtEnd() {
  if (player_ == nullptr) {
    state_ = ReadyState();
    return;
  }
  ShowLayers();
  // The skip comes before the arrow is started, so that the arrow's loop is not skipped too. The
  // transform is applied before UpdateTexts, which reads the cast positions of the final pose.
  player_->SkipAnimationsToEnd(nullptr);
  player_->ApplyTransform();
  gumo::TideWalkLayerHandle& arrow = layers_[arrow_];
  if (rankEvent_ == kNoEvent && arrow) {
    arrow.SetVisible(true);
    arrow.SetPaused(false);
    arrow.PlayAnimation(arrow.GetAnimationId("loop"), true);
  }
  UpdateTexts();
  state_ = 2;
  PlayRankSound();
}

void PointGetTypeLeague::StartOut() {
  if (player_ == nullptr) {
    state_ = FinishedState();
    return;
  }
  gumo::TideWalkLayerHandle& arrow = layers_[arrow_];
  if (arrow) {
    arrow.SetVisible(false);
    arrow.SetPaused(true);
  }
  for (int layer : {status_, static_cast<int>(kSystemFont)})
    if (layers_[layer]) layers_[layer].SetPaused(false);
  player_->SetVisible(true);
  player_->PlayAnimationByName("out", true);
  // The "in" callback may still be registered if a press cut the motion short, so it is removed
  // before id 2 is added for "out". Without a status layer no callback could report the end, so
  // the display finishes at once.
  if (layers_[status_]) {
    player_->RemoveMotionCallback(layers_[status_], this);
    player_->AddMotionCallback(2, layers_[status_], this, true);
  } else {
    state_ = FinishedState();
    return;
  }
  state_ = 4;
}

// Unlike the other displays, this one does not look at waitsForDecide_: its timer runs in every
// mode.
void PointGetTypeLeague::Update() {
  if (state_ != 2) return;
  if (decideLock_ > 0) decideLock_--;
  if (++frames_ > kLeagueCloseFrames) {
    state_ = 3;
    frames_ = 0;
  }
}

void PointGetTypeLeague::OnDecide() {
  if (state_ == 0 || state_ == 1) {
    ShowAtEnd();
    return;
  }
  if (state_ != 2 || decideLock_ > 0) return;
  state_ = 3;
  PlaySe(kSeDecide);
}

// The calls for ids 1 and 2 can come before the motion has ended. Those calls only move the texts
// along; the state changes once IsAnimationEnded is true.
void PointGetTypeLeague::OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) {
  if (id == 1 && layer.GetCurrentAnimationId() == layer.GetAnimationId("in")) {
    UpdateTexts();
    if (!layer.IsAnimationEnded()) return;
    player_->RemoveMotionCallback(layer, this);
    gumo::TideWalkLayerHandle& first = layers_[kStatus1];
    if (first) first.PlayAnimation(first.GetAnimationId("loop"), true);
    gumo::TideWalkLayerHandle& arrow = layers_[arrow_];
    if (rankEvent_ == kNoEvent && arrow) {
      arrow.SetVisible(true);
      arrow.SetPaused(false);
      arrow.PlayAnimation(arrow.GetAnimationId("loop"), true);
    }
    // After ShowAtEnd the state is already 2 or later, and it must not be set back here.
    if (state_ == 1) state_ = 2;
  } else if (id == 2 && !layer.IsPaused() && layer.GetCurrentAnimationId() == layer.GetAnimationId("out")) {
    UpdateTexts();
    if (!layer.IsAnimationEnded()) return;
    player_->RemoveMotionCallback(layer, this);
    for (auto& t : texts_) t->SetVisible(false);
    state_ = 5;
  }
}

// ---- Set match

PointGetTypeSetMatch::PointGetTypeSetMatch(gumo::TaskBase* owner, bool localWon, u8 layerBase)
    : PointGet(owner, kSetMatch, localWon, layerBase, kSetArchive, "result_03") {
  // Comes before the early return, so that the teams and member cells can be queried even when the
  // scene is missing.
  BuildTeams();
  if (player_ == nullptr || !player_->HasScene()) return;
  main_ = player_->GetLayer("result_03");
  char name[16];
  for (int k = 0; k < kSlots; ++k) {
    std::snprintf(name, sizeof name, "icon_%d", k + 1);
    icons_[k] = player_->GetLayer(name);
    texts_[k] = std::make_unique<gumo::CastTextBox>(this, 0, static_cast<u8>(layerBase - 1), false);
    gumo::CastTextBox* text = texts_[k].get();
    std::snprintf(name, sizeof name, "sysfont_%d", k + 1);
    gumo::TideWalkCastHandle cast = icons_[k] ? icons_[k].GetCast(name) : gumo::TideWalkCastHandle();
    text->BindCast(cast, true);
    text->ReadCastColor();
    text->LoadFontAndText("vosk/text/ingame/ingame", "Japanese.narc", true, nullptr);
    text->SetVisible(false);
  }
  ShowSlots();
  player_->AddMotionCallback(1, main_, this, false);
}

PointGetTypeSetMatch::~PointGetTypeSetMatch() {
  for (auto& t : texts_) t.reset();
}

gumo::CastTextBox* PointGetTypeSetMatch::GetCountText(int slot) const {
  return slot >= 0 && slot < kSlots ? texts_[slot].get() : nullptr;
}

// The seat in the bracket of a tournament's player (0-7).
i32 PointGetTypeSetMatch::EightPlayerIndex(u32 player) {
  // The mask keeps the seat within 0 to 7, which makes it a valid index for the eight-entry
  // tables. A player number of 8 or more falls back to seat 0.
  return player < 8 ? static_cast<i32>(GetGameSetting8P()->seats[player] & 7) : 0;
}

// Counts the distinct teams first, then fills the slots in the order in which teams first appear.
// With team ids 1, 1, 2 and 0 for players 0 to 3, the keys are 1, 1, 2 and 19, which gives three
// slots: players 0 and 1, player 2, and player 3.
void PointGetTypeSetMatch::BuildTeams() {
  const GameSettingRecord* g = GetGameSetting();
  const u32 players = std::min<u32>(GetPlayerCount(), kSlots);
  // A player without a team id is a team of its own, as in the match.
  auto teamKey = [](u32 p) {
    const PlayerSettingRecord* r = GetPlayerSetting(p);
    const i32 id = r != nullptr ? r->Team() : 0;
    return id != 0 ? id : 16 + static_cast<i32>(p);
  };
  // Indexed by team ids up to 4. Keys from 16 up belong to a single player each, so they are
  // counted without a mark.
  bool used[5] = {};
  i32 sides = 0;
  for (u32 p = 0; p < players; ++p) {
    const i32 key = teamKey(p);
    if (key >= 16 || (key <= 4 && !used[key])) {
      if (key <= 4) used[key] = true;
      sides++;
    }
  }
  // ShowSlots picks its size animation with teamCount_ - 2, so the count must stay between 2 and
  // 4. If there is just one team, the second slot remains empty with id -1.
  teamCount_ = std::clamp(sides, 2, kSlots);
  i32 cpuNumber = 0;
  for (u32 p = 0; p < players; ++p) {
    const PlayerSettingRecord* r = GetPlayerSetting(p);
    // In a versus-CPU game player 0 counts as a person even if its record says CPU. Number 0
    // stands for a person from here on; CPUs are numbered from 1 in player order.
    const bool cpu = r != nullptr && r->IsCpu() && !(g->gameType == kGameVersusCpu && p == 0);
    i32 number = cpu ? ++cpuNumber : 0;
    // A tournament's players keep the CPU numbers of their entrants' records.
    if (g->gameType == kGameEightPlayers) number = GetGameSetting8P()->players[EightPlayerIndex(p)].CpuNumber();
    const i32 key = teamKey(p);
    Team* team = nullptr;
    // Looks for the team's existing slot first. Only when there is none does the next loop claim
    // the first free slot; taking a free one too early would split a team.
    for (i32 t = 0; t < teamCount_ && team == nullptr; ++t)
      if (teams_[t].id == key) team = &teams_[t];
    for (i32 t = 0; t < teamCount_ && team == nullptr; ++t)
      if (teams_[t].id == -1) {
        teams_[t].id = key;
        team = &teams_[t];
      }
    // A slot holds three members, matching its three icons; further members of the same team are
    // left out.
    if (team == nullptr || team->count >= 3) continue;
    team->members[team->count] = static_cast<i32>(p);
    team->cpuNumbers[team->count] = number;
    team->count++;
  }
}

// Gives -1 for an empty place, which ShowSlots uses to hide the icon.
i32 PointGetTypeSetMatch::GetMemberCell(int slot, int member) const {
  const Team& t = GetTeam(slot);
  if (member < 0 || member >= t.count) return -1;
  const GameSettingRecord* g = GetGameSetting();
  const Manager* m = GetManager();
  const i32 p = t.members[member];
  // A tournament places its entrants by their seats in the bracket, a match by its display slots.
  const bool eight = g->gameType == kGameEightPlayers;
  // Either way the result lies within 0 to 7, as the lookup in kCpuBaseCells requires.
  const i32 s = eight ? EightPlayerIndex(static_cast<u32>(p)) : std::clamp<i32>(m != nullptr ? m->GetDisplaySlot(p) : p, 0, 7);
  if (t.cpuNumbers[member] == 0) {
    if (eight) return s;
    if (g->gameType == kGameVersusCpu) return kVersusCpuPersonCell;
    // The local player in internet mode gets a mark of its own: display slot 2 gives cell 10
    // instead of 2.
    return s + (s == static_cast<i32>(g->localSlot) && GetMatchMenuLink().IsInternetMode() ? kLocalOnlineCellOffset : 0);
  }
  if (g->gameType == kGameVersusCpu && t.id >= 16) return kVersusCpuTeamlessCell;
  // CPU number 2 at position 3 gives 16 + 2 - 1 = 17. Position 4 starts at 19, so position 3 has
  // room for CPU numbers 1 to 3.
  return kCpuBaseCells[s] + t.cpuNumbers[member] - 1;
}

void PointGetTypeSetMatch::ShowSlots() {
  static const char* const kSizes[3] = {"size_2team", "size_3team", "size_4team"};
  static const char* const kPersons[3] = {"person_1", "person_2", "person_3"};
  const char* size = kSizes[teamCount_ - 2];
  player_->SampleAnimationAtFrame(main_, size, 0);
  char name[20];
  for (int k = 0; k < kSlots; ++k) {
    if (!icons_[k]) continue;
    icons_[k].SetVisible(k < teamCount_);
    player_->SampleAnimationAtFrame(icons_[k], size, 0);
    const Team& t = teams_[k];
    // An empty team still needs a valid pose, so a count of 0 is posed like one person.
    player_->SampleAnimationAtFrame(icons_[k], kPersons[std::max(t.count, 1) - 1], 0);
    std::snprintf(name, sizeof name, "pattern_flag_%d", k + 1);
    gumo::TideWalkCastHandle flag = icons_[k].GetCast(name);
    // Flags exist for the real ids 1 to 4 only. Players without a team have keys from 16 up and
    // empty slots have -1; both hide the flag.
    const bool hasId = t.id >= 1 && t.id <= 4;
    if (flag) {
      flag.SetImageCell(hasId ? t.id - 1 : 0);
      flag.SetVisible(hasId);
    }
    for (int j = 0; j < 3; ++j) {
      std::snprintf(name, sizeof name, "pattern_icon_%d", j + 1);
      gumo::TideWalkCastHandle icon = icons_[k].GetCast(name);
      if (!icon) continue;
      const i32 cell = GetMemberCell(k, j);
      icon.SetVisible(cell >= 0);
      if (cell >= 0) icon.SetImageCell(cell);
    }
  }
}

// Runs on each update from state 1 to state 4, so the numbers follow the moving icons and pick up
// the new counts once they are committed.
void PointGetTypeSetMatch::UpdateTexts() {
  const SetCounter* counter = SetCounter::Get();
  for (int k = 0; k < kSlots; ++k) {
    gumo::CastTextBox* text = GetCountText(k);
    if (text == nullptr) continue;
    const Team& t = teams_[k];
    const bool shown = k < teamCount_ && t.count > 0;
    text->SetVisible(shown);
    if (!shown) continue;
    const Manager* m = GetManager();
    const u32 position = m != nullptr ? m->GetDisplaySlot(t.members[0]) : static_cast<u32>(t.members[0]);
    text->ReadCastPosition();
    text->SetTextNumber(counter != nullptr ? counter->GetShownPoints(position) : 0);
    text->Apply();
  }
}

void PointGetTypeSetMatch::Start() {
  if (!PlayIn(false)) return;
  ShowSlots();  // playing "in" resets the layers to their first pose
  state_ = 1;
}

void PointGetTypeSetMatch::ShowAtEnd() {
  if (!PlayIn(true)) return;
  ShowSlots();
  state_ = 2;
}

// The numbers are hidden before the closing motion starts. They stay hidden because UpdateTexts,
// which would show them again, no longer runs from state 5 on.
void PointGetTypeSetMatch::StartOut() {
  for (int k = 0; k < kSlots; ++k)
    if (gumo::CastTextBox* t = GetCountText(k)) t->SetVisible(false);
  if (player_ == nullptr) {
    state_ = FinishedState();
    return;
  }
  player_->PlayAnimationByName("out", true);
  state_ = 5;
}

void PointGetTypeSetMatch::Update() {
  // The commit happens once, on the step from 2 to 3. The block below still runs in the same
  // update, so the lock and the timer lose no frame.
  if (state_ == 2 && ++countFrames_ > kCommitFrames) {
    if (SetCounter* c = SetCounter::Get()) c->CommitShown();
    PlaySe(kSeCommit);
    state_ = 3;
  }
  if (state_ == 2 || state_ == 3) {
    if (decideLock_ > 0) decideLock_--;
    if (!waitsForDecide_ && ++frames_ > kAutoCloseFrames) state_ = 4;
  }
  if (state_ != 0 && state_ < 5) UpdateTexts();
}

void PointGetTypeSetMatch::OnDecide() {
  if (state_ == 0 || state_ == 1) {
    ShowAtEnd();
    return;
  }
  if ((state_ != 2 && state_ != 3) || decideLock_ > 0) return;
  // A press in state 2 skips the commit in Update, so the counts are committed here before the
  // display becomes ready.
  if (SetCounter* c = SetCounter::Get()) c->CommitShown();
  state_ = 4;
  PlaySe(kSeDecide);
  decided_ = 1;
}

// The states run one higher than in the other displays because of the extra step after the commit:
// 5 is playing out and 6 is finished.
void PointGetTypeSetMatch::OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) {
  if (id != 1) return;
  if (layer.GetCurrentAnimationId() == layer.GetAnimationId("in")) {
    if (state_ == 1) state_ = 2;
  } else if (layer.GetCurrentAnimationId() == layer.GetAnimationId("out")) {
    player_->RemoveMotionCallback(main_, this);
    state_ = 6;
  }
}

// ---- Factory

void InstallPointDisplays() {
  P2P::SetPointDisplayFactory([](gumo::TaskBase* owner, P2P::PointDisplayKind kind, bool localStays, u8 drawLayer,
                                 u32 count) -> P2P::PointDisplay* {
    if (kind == P2P::PointDisplayKind::kSet) return new PointGetTypeSetMatch(owner, localStays, drawLayer);
    // An online league result: the league display while the online services run league matching;
    // the reward display without the online services.
    const GameSettingRecord* g = GetGameSetting();
    // Only a result in play kind 2 can lead to the league or reward display; other non-set
    // requests get the finish display.
    const bool result = kind == P2P::PointDisplayKind::kForResult && g->playKind == kPlayOnlineVersus;
    const MatchMenuLink& link = GetMatchMenuLink();
    // Needs an active link and mode word 0. With an active link and any other mode word, neither
    // this test nor the reward test below holds, so the finish display is made.
    if (result && link.IsActive() && link.GetMatchModeWord() == 0) {
      gumo::log::Info("match: the league display shows the result");
      return new PointGetTypeLeague(owner, localStays, drawLayer);
    }
    const bool reward = result && !link.IsActive();
    return new PointGetTypeNormal(owner, reward ? PointGet::kReward : PointGet::kFinish, localStays, drawLayer, count);
  });
}

}  // namespace Gumo
