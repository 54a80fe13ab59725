/*
 * Shows the moves of a replayed round on a timeline over the dimmed game and lets the viewer pick
 * a column and jump the replay to it. The task reads pad and keyboard and passes wishes to the
 * draw object, whose Draw runs the states of opening, resting, scrolling and closing. Show and
 * Decide only leave a request, which a later Draw takes up in the idle state, and a chosen seek is
 * sent when the closing animation is over. The navigation decides which items are set up, and a
 * fixed set of layer copies and texts is reused for them at each step.
 */
#include "src/game/view/battle_history.h"

#include <algorithm>
#include <cstdio>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_player.h"
#include "src/game/replay/main_services.h"
#include "src/game/replay/replay_player.h"
#include "src/game/view/pause_menu.h"
#include "src/graphic/text/font.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/text/mtx.h"

namespace Gumo::P2P {
namespace {

constexpr const char* kArchive = "gumo/replay/replay_info.narc";
constexpr const char* kScene = "battle_history";
constexpr const char* kFont = "vosk/text/Replay/replayhistory_F0Japanese.narc";
constexpr const char* kTable = "vosk/text/Replay/replayhistoryJapanese.mtx";
constexpr const char* kRowCasts[View::BattleHistoryModel::kMaxPlayers] = {"null_1p", "null_2p", "null_3p", "null_4p"};
constexpr const char* kTitleIcons[6] = {"pattern_icon_title_1", "pattern_icon_title_2", "pattern_icon_title_3",
                                        "pattern_icon_title_4", "pattern_icon_title_5", "pattern_icon_title_6"};
constexpr const char* kGarbageIcons[6] = {"pattern_icon_ojyama_2", "pattern_icon_ojyama_3", "pattern_icon_ojyama_4",
                                          "pattern_icon_ojyama_5", "pattern_icon_ojyama_6", "pattern_icon_ojyama_7"};
constexpr u32 kSeDecide = 2001, kSeCursor = 2004;
// Marks the place in a title message where SetTexts writes the chain count.
constexpr char16_t kChainMarker = 0x25CB;
constexpr u32 kTitleCapacity = 100;
constexpr u32 kGameTournament = 4;
constexpr u32 kClassicRule = 1;
// Keys of the history: arrows step, A and G page, Return decides.
constexpr u32 kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyA = 0x1E, kKeyG = 0x22, kKeyReturn = 0x1C;

void PlaySe(u32 id) {
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(id);
}

// Packs red, green and blue from the top byte down, with full alpha in the lowest: 255, 128, 0
// gives 0xFF8000FF. The result is white if the cast fills nothing in.
u32 CastColour(const gumo::TideWalkCastHandle& cast) {
  u8 r = 255, g = 255, b = 255;
  cast.GetColorRGB(&r, &g, &b);
  return (u32(r) << 24) | (u32(g) << 16) | (u32(b) << 8) | 0xFF;
}

// Shows one frame of another animation of a layer (values stay until that animation's casts are
// driven again), leaving the layer's own animation and frame as they were.
void SampleLayer(const gumo::TideWalkLayerHandle& layer, const char* animation, float frame) {
  TideWalk::Layer* l = layer.Get();
  // An empty handle, a hidden layer or an unknown animation name leaves everything as it was.
  if (l == nullptr || l->IsHidden()) return;
  const u32 id = l->GetAnimationIdByName(animation);
  if (id == TideWalk::kNoAnimation) return;
  const u32 savedId = l->GetCurrentAnimationId();
  const float savedFrame = l->GetFrame();
  l->SetAnimationById(id);
  l->SetFrame(frame);
  // The update has to come while the sampled animation and frame are set; after the two are put
  // back it would apply the layer's own pose instead.
  l->Update(0.0f);
  if (savedId != TideWalk::kNoAnimation) l->SetAnimationById(savedId);
  l->SetFrame(savedFrame);
}

void PlayLayer(gumo::TideWalkLayerHandle layer, const char* animation, bool restart) {
  layer.PlayAnimation(layer.GetAnimationId(animation), restart);
}

std::array<float, 2> WorldPosition(const gumo::TideWalkCastHandle& cast) {
  float pos[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
  cast.GetWorldPositionAndScale(pos, scale);
  return {pos[0], pos[1]};
}

// The player-icon cell of player p.
u32 IconCellOf(u32 player, u32 players) {
  const PlayerSettingRecord* r = GetPlayerSetting(player);
  const u32 computer = r != nullptr ? static_cast<u32>(r->CpuNumber()) : 0;
  if (GetGameSetting()->gameType == kGameTournament) {
    return View::TournamentIconCell(player < 8 ? GetGameSetting8P()->seats[player] : 0, computer);
  }
  // Counts the humans in the match. A player without a record is not counted, and a match of
  // computers alone is passed on as having one human.
  u32 people = 0;
  for (u32 n = 0; n < players; ++n) {
    const PlayerSettingRecord* s = GetPlayerSetting(n);
    if (s != nullptr && !s->IsCpu()) ++people;
  }
  return View::PlayerIconCell(player, std::max<u32>(people, 1));
}

}  // namespace

// ---- Dimming filter

ToneDownFilter::ToneDownFilter(gumo::TaskBase* owner, gumo::ResTideWalkProject* pauseProject) {
  // Without the pause menu's project the filter stays empty, and Show then does nothing.
  if (pauseProject == nullptr || !pauseProject->HasProject()) return;
  player_ = std::make_unique<gumo::TideWalkScenePlayer>(owner, pauseProject, "pause_menu");
  player_->SetLayer(kDrawLayer);
  layer_ = player_->GetLayer("pause_index_2");
  // The scene player brings the whole pause menu scene, so the layers of its other pages and
  // panels are taken out; otherwise they would appear together with the mask.
  for (const char* name : {"pause_index_3", "pause_index_4", "pause_index_5", "pause_index_6", "pause_index_4_replay",
                           "pause_panel", "replay_panel"}) {
    gumo::TideWalkLayerHandle other = player_->GetLayer(name);
    if (other) player_->RemoveLayer(other);
  }
  // Only the mask stays: every other cast of the index layer (logos, marks, the window) hides.
  if (TideWalk::Layer* l = layer_.Get()) {
    for (u32 i = 0; i < l->GetCastCount(); ++i) {
      const TideWalk::CastRef& c = l->GetCast(i);
      if (c && c->GetName() != "tone_down_mask") gumo::TideWalkCastHandle(c).SetVisible(false);
    }
  }
  if (!layer_) {
    gumo::log::Error("battle history: the pause menu's scene has no layer \"pause_index_2\"");
    player_.reset();
    return;
  }
  player_->SetVisible(false);
}

ToneDownFilter::~ToneDownFilter() {
  // The handle refers to a layer of the player's scene, so it is let go before the player is
  // destroyed.
  layer_.ReleaseRef();
  player_.reset();
}

void ToneDownFilter::Show(bool shown) {
  if (player_ != nullptr) player_->SetVisible(shown);
}

void ToneDownFilter::Play(const char* motion) { PlayLayer(layer_, motion, true); }

// ---- Draw object

ReplayBattleHistoryDrawObj::ReplayBattleHistoryDrawObj(ReplayBattleHistoryTask* owner)
    : gumo::DrawList::Obj(owner), task_(owner) {
  SetLayer(kDrawLayer);
  // The clamp keeps the count within the tables that hold one entry per player, such as kRowCasts.
  players_ = std::clamp<u32>(GetPlayerCount(), 1, View::BattleHistoryModel::kMaxPlayers);
  // An empty model gives the navigation something to work on until Reload brings the moves of a
  // round.
  model_.Build({}, players_);
  nav_.Attach(&model_, players_);
  const u32 archive = gumo::file::ArchiveOpen(kArchive, 0, false);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("battle history: missing archive \"%s\"", kArchive);
  } else {
    project_ = std::make_unique<gumo::ResTideWalkProject>(owner, archive, 0, 1, 3);
    gumo::file::ArchiveRelease(archive);
    if (!project_->HasProject()) gumo::log::Error("battle history: \"%s\" holds no UI project in member 0", kArchive);
  }
  font_ = std::make_unique<gumo::ResArchiveFont>(owner);
  if (!font_->Load(kFont, 0)) gumo::log::Error("battle history: missing font \"%s\"", kFont);
  table_ = std::make_unique<gumo::message::ResText>();
  table_->LoadFile(kTable, 0);
  // Each slot has two texts, the time at 2k and the title at 2k + 1. They are made once and
  // refilled for each new item.
  for (auto& t : texts_) t.Assign(MakeText());
}

ReplayBattleHistoryDrawObj::~ReplayBattleHistoryDrawObj() { Teardown(); }

// Runs twice, from the task's destructor and then from this object's own, so every step must cope
// with members already given up. Users go before what they use: the layer handles and scene before
// the project, the texts before the font.
void ReplayBattleHistoryDrawObj::Teardown() {
  Reset();
  filter_.reset();
  for (auto& t : texts_) t.KillTask();
  project_.reset();
  font_.reset();
}

gumo::MessageManager* ReplayBattleHistoryDrawObj::MakeText() {
  auto* m = new gumo::MessageManager(task_, 1);
  m->SetFont(font_.get(), 0);
  m->SetMessageTable(table_.get());
  m->SetDrawLayer(kTextLayer);
  m->SetVisible(false);
  return m;
}

// Drops an open history at once, with no closing animation, and forgets a pending seek. Reset
// attaches the navigation to the old contents of the model, so it is attached again after the
// build.
void ReplayBattleHistoryDrawObj::Reload() {
  Reset();
  const Replay::Player* player = Replay::GetReplayPlayer();
  model_.Build(player != nullptr ? View::ReadRoundMoves(*player) : std::vector<View::HistoryMove>{}, players_);
  nav_.Attach(&model_, players_);
}

// Gives up the items and layer handles before the scene they belong to and cancels any request.
// The model, the texts and the filter stay, so the history can be opened again without loading
// anything.
void ReplayBattleHistoryDrawObj::Reset() {
  ReleaseItems();
  for (ItemSlot& s : slots_) s.layer.ReleaseRef();
  frame_.ReleaseRef();
  scroll_.ReleaseRef();
  itemTemplate_.ReleaseRef();
  scene_.reset();
  nav_.Attach(&model_, players_);
  state_ = requested_ = kIdle;
  shown_ = open_ = seek_ = false;
}

// shown_ follows the wish and open_ the screen: closing clears shown_ at once, while open_ stays
// set until the closing animation has ended. Reset must come before BuildScene, as it would throw
// the new scene away.
void ReplayBattleHistoryDrawObj::Show(bool open) {
  if (open) {
    if (shown_) return;
    Reset();
    const Manager* m = GetManager();
    const IMatchPlayer* local = m != nullptr ? m->GetPlayer(GetLocalPlayerSlot()) : nullptr;
    // Starts at the column nearest to the frame the local player has reached, or nearest to frame
    // 0 when there is no such player.
    nav_.Open(model_.FindNearestColumn(local != nullptr ? local->GetFrame() : 0));
    BuildScene();
    open_ = true;
    PlaySe(kSeDecide);
    requested_ = kOpening;
    shown_ = true;
  } else if (shown_) {
    requested_ = kClosing;
    shown_ = false;
  }
}

// Ignored unless the history is open, at rest and has a current column. The wish to seek waits in
// seek_ until Draw has finished closing; shown_ stays set meanwhile and is cleared by Reset.
void ReplayBattleHistoryDrawObj::Decide() {
  if (!open_ || state_ != kIdle || nav_.Current() < 0) return;
  PlaySe(kSeDecide);
  seek_ = true;
  requested_ = kClosing;
}

void ReplayBattleHistoryDrawObj::BuildScene() {
  // With no project or scene the layer handles stay empty, and Draw treats a missing frame layer
  // as an animation that has already ended.
  if (project_ == nullptr || !project_->HasProject()) return;
  scene_ = std::make_unique<gumo::TideWalkScenePlayer>(task_, project_.get(), kScene);
  if (!scene_->HasScene()) {
    gumo::log::Error("battle history: \"%s\" has no scene \"%s\"", kArchive, kScene);
    scene_.reset();
    return;
  }
  scene_->SetLayer(kSceneLayer);
  frame_ = scene_->GetLayer("battle_history");
  scroll_ = scene_->GetLayer("scroll");
  itemTemplate_ = scene_->GetLayer("ref_btn");
  PlayLayer(frame_, players_ < 3 ? "typ_play_2p" : "typ_play_4p", true);
  // Poses the frame layer for this number of players now, because SetUpVisibleItems reads the row
  // positions from its casts below.
  frame_.ApplyCurrentFrame();
  const gumo::TideWalkCastHandle title = itemTemplate_.GetCast("sysfont_title");
  const gumo::TideWalkCastHandle time = itemTemplate_.GetCast("sysfont_time");
  alignH_ = alignV_ = 0;
  title.GetUserDataInt("font_align_h", &alignH_);
  title.GetUserDataInt("font_align_v", &alignV_);
  titleColour_ = CastColour(title);
  timeColour_ = CastColour(time);
  float titleSize[2] = {0, 0}, timeSize[2] = {0, 0};
  title.GetImageSize(titleSize);
  time.GetImageSize(timeSize);
  // Both texts use the same font, so the time is scaled by the ratio of the two casts' heights: 24
  // against 32 gives 0.75. If either height is missing, the scale stays 1.
  timeScale_ = titleSize[1] > 0 && timeSize[1] > 0 ? timeSize[1] / titleSize[1] : 1.0f;
  // The template is only a source for copies. Each copy stays hidden until SetUpItem gives it an
  // item.
  for (ItemSlot& s : slots_) {
    s.layer = scene_->AddLayerCopy(itemTemplate_);
    s.layer.SetVisible(false);
  }
  itemTemplate_.SetVisible(false);
  SetUpVisibleItems();
  scene_->SetVisible(false);
}

// Adds items from slotsUsed_ on, so the old ones must have been released first; otherwise the new
// ones would stand beside them or find no free slot.
void ReplayBattleHistoryDrawObj::SetUpVisibleItems() {
  for (u32 p = 0; p < players_; ++p) rows_[p] = WorldPosition(frame_.GetCast(kRowCasts[p]));
  // The navigation chose the columns and at most kMaxSetUpItems of their items.
  for (u32 item : nav_.SetUpItems()) SetUpItem(item);
}

void ReplayBattleHistoryDrawObj::SetUpItem(u32 item) {
  // Items that find no free slot are left out, which keeps the index inside slots_.
  if (slotsUsed_ >= kMaxSetUpItems) return;
  ItemSlot& slot = slots_[slotsUsed_++];
  slot.item = static_cast<i32>(item);
  gumo::TideWalkLayerHandle& layer = slot.layer;
  layer.SetVisible(true);
  // An item that is set up but off screen gets its layer and icons without texts; its text
  // pointers stay null, which the later steps test for.
  if (nav_.View(item).onScreen) SetTexts(slot, item);
  const View::HistoryMove& move = model_.MoveOf(model_.Items()[item]);
  const u32 player = std::min<u32>(move.player, View::BattleHistoryModel::kMaxPlayers - 1);
  layer.GetCast("pattern_usericon").SetImageCell(static_cast<i32>(IconCellOf(player, players_)));
  const float* row = rows_[player].data();
  layer.GetCast("null_all").SetPositionAndScale(row, nullptr);
  // Title icons: the kind's own icon for damage, fever and all clears, else the five flags.
  const bool kindIcon = move.kind == 4 || move.kind == 5 || move.kind == 7;
  for (int i = 0; i < 5; ++i) {
    gumo::TideWalkCastHandle icon = layer.GetCast(kTitleIcons[i]);
    icon.SetVisible(!kindIcon);
    // Bit i of the detail belongs to icon i + 1: a set bit picks cell 0, a clear one cell 1. A
    // detail of 5 gives cell 0 to icons 1 and 3.
    icon.SetImageCell((move.detail >> i) & 1 ? 0 : 1);
  }
  gumo::TideWalkCastHandle kindCast = layer.GetCast(kTitleIcons[5]);
  kindCast.SetVisible(kindIcon);
  // Kind 4 takes cell 1 and kind 5 cell 2. Cell 0 is left for kind 7, as the icon is hidden for
  // the remaining kinds.
  kindCast.SetImageCell(move.kind == 4 ? 1 : move.kind == 5 ? 2 : 0);
  const auto units = View::SplitGarbageIcons(move.amount, GetGameSetting()->rule == kClassicRule);
  for (int i = 0; i < 6; ++i) {
    gumo::TideWalkCastHandle icon = layer.GetCast(kGarbageIcons[i]);
    icon.SetVisible(units[i] != 0);
    // The cells run against the units: a unit of 1 picks cell 6, a unit of 6 picks cell 1. A zero
    // has no cell, so its icon is hidden above.
    if (units[i] != 0) icon.SetImageCell(6 - (units[i] - 1));
  }
  SampleLayer(layer, View::ItemMotion(move, model_.Items()[item].inFever), 0);
}

void ReplayBattleHistoryDrawObj::SetTexts(ItemSlot& slot, u32 item) {
  // The index comes from the slot's address, so the slot must be an element of slots_ and not a
  // copy.
  const u32 k = static_cast<u32>(&slot - slots_.data());
  slot.time = texts_[2 * k].As<gumo::MessageManager>();
  slot.title = texts_[2 * k + 1].As<gumo::MessageManager>();
  if (slot.time == nullptr || slot.title == nullptr) return;
  const View::HistoryMove& move = model_.MoveOf(model_.Items()[item]);
  slot.timeText = View::HistoryTimeText(move.frame);
  slot.time->SetScale(timeScale_, timeScale_);
  slot.time->SetColor(timeColour_);
  char16_t title[kTitleCapacity + 1] = {};
  const char16_t* message = table_->GetMessage(0, View::ItemTitleMessage(move));
  if (message != nullptr) gumo::message::CopyMessagePlain(title, kTitleCapacity + 1, message);
  slot.titleText = title;
  if (move.kind == 0 || move.kind == 1) {
    // The chain count is written over the message from its marker on.
    char digits[8];
    // Capped at two digits. A count of 12 replaces the marker and the character after it with 1
    // and 2, while a count of 5 replaces the marker alone. A message without the marker stays
    // unchanged, and digits past the end of the text are dropped.
    std::snprintf(digits, sizeof digits, "%u", std::min<u32>(move.count, 99));
    const size_t at = slot.titleText.find(kChainMarker);
    for (size_t i = 0; at != std::u16string::npos && digits[i] != 0 && at + i < slot.titleText.size(); ++i)
      slot.titleText[at + i] = static_cast<char16_t>(digits[i]);
  }
  slot.title->SetScale(1, 1);
  slot.title->SetColor(titleColour_);
}

// Lays a text out at once, aligned on a point.
void ReplayBattleHistoryDrawObj::PlaceText(gumo::MessageManager* text, const std::u16string& string,
                                          const std::array<float, 2>& at) {
  text->SetText(string.c_str());
  text->AlignX(at[0], alignH_);
  text->AlignY(at[1], alignV_);
  text->UpdateReveal();
  text->SetVisible(true);
}

// Hides the layers and empties the texts without destroying them, so the next set-up can use them
// again. Only used slots are walked, so slotsUsed_ goes back to 0 after the loop.
void ReplayBattleHistoryDrawObj::ReleaseItems() {
  for (u32 k = 0; k < slotsUsed_; ++k) {
    ItemSlot& s = slots_[k];
    s.layer.SetVisible(false);
    for (gumo::MessageManager* m : {s.time, s.title}) {
      if (m == nullptr) continue;
      m->Clear();
      m->SetVisible(false);
    }
    s.time = s.title = nullptr;
    s.timeText.clear();
    s.titleText.clear();
    s.item = -1;
  }
  slotsUsed_ = 0;
}

void ReplayBattleHistoryDrawObj::ShowTexts(bool shown) {
  for (u32 k = 0; k < slotsUsed_; ++k) {
    if (slots_[k].time != nullptr) slots_[k].time->SetVisible(shown);
    if (slots_[k].title != nullptr) slots_[k].title->SetVisible(shown);
  }
}

void ReplayBattleHistoryDrawObj::UpdateItems() {
  for (u32 k = 0; k < slotsUsed_; ++k) {
    ItemSlot& s = slots_[k];
    if (!s.layer.IsVisible()) continue;
    const u32 item = static_cast<u32>(s.item);
    const i32 position = nav_.TimelinePosition(item);
    // Frames 0 to 100 of this animation stand for 0 to 1920 pixels: position 960 samples frame 50.
    // The group line below uses the same measure for its length.
    SampleLayer(s.layer, "length_timeline", static_cast<float>(position) * 100.0f / 1920.0f);
    if (nav_.TakesPart(item)) {
      const i32 length = nav_.GroupLineLength(item, position);
      SampleLayer(s.layer, "length_groupline", static_cast<float>(length) * 100.0f / 1920.0f);
    }
    if (!nav_.View(item).onScreen) continue;
    // The cast positions are read after the sampling above, so the texts go where the layer has
    // just been posed.
    if (s.time != nullptr) PlaceText(s.time, s.timeText, WorldPosition(s.layer.GetCast("sysfont_time")));
    if (s.title != nullptr) PlaceText(s.title, s.titleText, WorldPosition(s.layer.GetCast("sysfont_title")));
  }
  UpdateScrollBar();
}

void ReplayBattleHistoryDrawObj::UpdateScrollBar() {
  const auto [length, position] = nav_.ScrollBarFrames();
  SampleLayer(scroll_, "length", length);
  SampleLayer(scroll_, "position", position);
}

// Items in the current column play the phase's "_on" animation and the others "_off", so "loop"
// becomes "loop_on" or "loop_off". Items that take no part are skipped.
void ReplayBattleHistoryDrawObj::PlayColumnAnimations(const char* phase, bool restart) {
  const i32 current = nav_.Current();
  for (u32 k = 0; k < slotsUsed_; ++k) {
    const u32 item = static_cast<u32>(slots_[k].item);
    if (!nav_.TakesPart(item)) continue;
    const std::string name = std::string(phase) + (model_.Items()[item].column == current ? "_on" : "_off");
    PlayLayer(slots_[k].layer, name.c_str(), restart);
  }
}

void ReplayBattleHistoryDrawObj::PlayPauseAnimations() {
  const i32 current = nav_.Current();
  for (u32 k = 0; k < slotsUsed_; ++k) {
    const u32 item = static_cast<u32>(slots_[k].item);
    if (!nav_.TakesPart(item)) continue;
    SampleLayer(slots_[k].layer, model_.Items()[item].column == current ? "on_pause" : "off_pause", 0);
  }
}

// The set of items can change with each step, so they are released and chosen again after the
// navigation has moved. The pause pose is sampled before the loop starts, as the loop is what goes
// on driving the layers.
void ReplayBattleHistoryDrawObj::ScrollStep() {
  nav_.ScrollStep();
  ReleaseItems();
  SetUpVisibleItems();
  PlayPauseAnimations();
  UpdateItems();
  PlayColumnAnimations("loop", true);
}

void ReplayBattleHistoryDrawObj::MoveToColumn(i32 column, bool animated) {
  // Refused while anything moves or a request is waiting, so a scroll does not overlap an opening
  // or a closing.
  if (nav_.Current() < 0 || state_ != kIdle || requested_ != kIdle || column == nav_.Current()) return;
  if (!nav_.MoveTo(column, animated)) return;
  // The navigation has taken the first step; the set-up items follow it.
  ReleaseItems();
  SetUpVisibleItems();
  PlayPauseAnimations();
  UpdateItems();
  PlayColumnAnimations("loop", true);
  // An animated move leaves its remaining steps to Draw; a jump is complete with this one pass.
  if (animated) state_ = kScrolling;
  PlaySe(kSeCursor);
}

void ReplayBattleHistoryDrawObj::SeekToCurrent() {
  if (nav_.Current() < 0) return;
  const u32 frame = nav_.SeekFrame(static_cast<u32>(nav_.Current()));
  lastSeek_ = frame;
  if (Replay::Player* player = Replay::GetReplayPlayer()) {
    // The replay player must stop reporting the history as shown: once Reset has cleared both
    // flags, Update would otherwise open it again.
    player->HideHistory();
    player->RequestSeek(frame, 0);
  }
}

void ReplayBattleHistoryDrawObj::Draw() {
  switch (state_) {
    case kIdle:
      // Requests are looked at only here, so one made during another state waits, and the state
      // taken up runs from the next call on.
      state_ = requested_;
      break;
    case kOpening: {
      // Made at the first opening, from the pause menu's project if that menu exists by then, and
      // kept until Teardown.
      if (filter_ == nullptr) {
        const PauseMenu* menu = PauseMenu::Get();
        filter_ = std::make_unique<ToneDownFilter>(task_, menu != nullptr ? menu->GetProject() : nullptr);
      }
      filter_->Show(true);
      filter_->Play("in");
      if (scene_ != nullptr) scene_->SetVisible(true);
      const bool items = !model_.Items().empty() && nav_.Current() >= 0;
      if (items) {
        // Tells the task where the cursor starts, so that its column agrees with the navigation's
        // before the first input.
        task_->OnOpened(nav_.Current());
        nav_.SetPrevious(nav_.Current());
      }
      PlayLayer(frame_, "in", true);
      PlayLayer(scroll_, "in", true);
      PlayColumnAnimations("in", false);
      PlayPauseAnimations();
      // The step sets the items up again and puts them in their loop: they stand still while the
      // frame and the bar come in.
      if (!items) {
        scroll_.SetVisible(false);
      } else {
        ScrollStep();
      }
      state_ = kOpened;
      break;
    }
    case kOpened:
      if (!frame_ || frame_.IsAnimationEnded()) {
        PlayLayer(frame_, "loop", true);
        PlayLayer(scroll_, "loop", true);
        PlayColumnAnimations("loop", false);
        // The request must be cleared along with the state: left at kOpening, it would be taken up
        // again by the idle state and the opening would repeat.
        state_ = requested_ = kIdle;
      }
      break;
    case kClosing:
      if (filter_ != nullptr) filter_->Play("out");
      PlayLayer(frame_, "out", true);
      PlayLayer(scroll_, "out", true);
      PlayColumnAnimations("out", false);
      state_ = kClosed;
      break;
    case kClosed:
      if (frame_ && !frame_.IsAnimationEnded()) {
        // The texts go while the closing animation is still below frame 2, whereas the scene is
        // hidden only at its end.
        if (frame_.Get()->GetFrame() < 2) ShowTexts(false);
        break;
      }
      ShowTexts(false);
      if (filter_ != nullptr) filter_->Show(false);
      if (scene_ != nullptr) scene_->SetVisible(false);
      open_ = false;
      state_ = requested_ = kIdle;
      if (seek_) {
        seek_ = false;
        // Must come before Reset, because the target frame is read from the navigation's current
        // column and Reset attaches the navigation anew.
        SeekToCurrent();
      }
      Reset();
      break;
    case kScrolling:
      // One step for each Draw until none remains; only then does the idle state accept input and
      // requests again.
      ScrollStep();
      if (nav_.Remaining() == 0) {
        nav_.SetPrevious(nav_.Current());
        state_ = kIdle;
      }
      break;
    default:
      state_ = kIdle;
      break;
  }
  // The replay player reads it before this frame's task updates.
  task_->ReportIdle();
}

// ---- Task

ReplayBattleHistoryTask::ReplayBattleHistoryTask(gumo::TaskBase* owner, const Main::IMatchInput* input,
                                                 Replay::MainPlayer* service)
    : gumo::TaskBase(3, owner), input_(input), service_(service) {
  draw_ = new ReplayBattleHistoryDrawObj(this);
}

// The scene players, texts and resources are work items of this task: they go before it does.
ReplayBattleHistoryTask::~ReplayBattleHistoryTask() { draw_->Teardown(); }

void ReplayBattleHistoryTask::OnOpened(i32 column) {
  cursor_.Reset(column, static_cast<i32>(draw_->GetModel().Columns().size()));
}

// Turns the keys into the pad's own bits, so the cursor code below handles both devices in the
// same way.
u32 ReplayBattleHistoryTask::HeldKeyBits() const {
  u32 bits = 0;
  if (input_->IsKeyHeld(kKeyLeft)) bits |= View::HistoryPad::kLeft;
  if (input_->IsKeyHeld(kKeyRight)) bits |= View::HistoryPad::kRight;
  if (input_->IsKeyHeld(kKeyA)) bits |= View::HistoryPad::kPageDown;
  if (input_->IsKeyHeld(kKeyG)) bits |= View::HistoryPad::kPageUp;
  return bits;
}

void ReplayBattleHistoryTask::ApplyCursorInput(u32 fired, u32 held, bool repeat) {
  const i32 step = View::CursorStep(fired, held);
  const i32 moved = cursor_.Move(step);
  if (moved == 0) return;
  // A wrap (a move against the step) jumps, as does a repeated one.
  const bool wrapped = (moved > 0) != (step > 0);
  // Stepping by +1 from the last of ten columns to the first moves by -9, against the step, so it
  // counts as a wrap and is not animated.
  draw_->MoveToColumn(cursor_.current, !repeat && !wrapped);
  // From now on ReadInput also accepts the repeats of a held pad button, until the history has
  // closed.
  moved_ = true;
}

// Fires on the first frame held, again when the counter reaches kKeyRepeatFirst, then every
// kKeyRepeatEnd - kKeyRepeatFirst frames, since it returns to kKeyRepeatFirst and not to 0. The
// four keys share one counter, so changing keys without letting go does not start it afresh. The
// repeat flag is written only when something fires.
u32 ReplayBattleHistoryTask::CountHeldKeys(bool* repeat) {
  const u32 keys = HeldKeyBits();
  if (keys == 0) {
    keyRepeat_ = 0;
    return 0;
  }
  // The match's key layout hides these keys from the device tracking: they mark the keyboard here.
  input_->SetKeyboardInUse();
  u32 fired = 0;
  if (keyRepeat_ == 0) {
    fired = keys;
    *repeat = false;
  } else if (keyRepeat_ == kKeyRepeatFirst) {
    fired = keys;
    *repeat = true;
  }
  if (++keyRepeat_ >= kKeyRepeatEnd) keyRepeat_ = kKeyRepeatFirst;
  return fired;
}

void ReplayBattleHistoryTask::ReadInput(u32 firedKeys, bool keyRepeat) {
  const u32 pad = input_->GetMainPad();
  const u32 triggered = input_->GetTriggered(pad);
  // Until the cursor has moved once since the opening, only fresh presses count, so a button
  // already held when the history opens does not set the cursor running.
  u32 fired = moved_ ? input_->GetRepeat(pad) : triggered;
  bool repeat = (fired & triggered) == 0;
  // A firing key adds its bits to the pad's, and its own repeat state replaces the one worked out
  // for the pad.
  if (firedKeys != 0) {
    fired |= firedKeys;
    repeat = keyRepeat;
  }
  if (draw_->IsOpen()) {
    const u32 held = input_->GetHeld(pad) | HeldKeyBits();
    if ((fired & View::HistoryPad::kMoves) != 0) {
      ApplyCursorInput(fired, held, repeat);
    } else {
      cursor_.ReleaseEnds(held);
    }
  } else {
    moved_ = false;
  }
}

void ReplayBattleHistoryTask::Update() {
  Replay::Player* player = Replay::GetReplayPlayer();
  const Manager* m = GetManager();
  // A new round (or a round begun again by a seek) brings its own moves.
  if (player != nullptr && player->GetRoundStarts() != roundStarts_) {
    roundStarts_ = player->GetRoundStarts();
    draw_->Reload();
  }
  const PauseMenu* menu = PauseMenu::Get();
  const bool menuOpen = menu != nullptr && menu->IsOpen();
  if (input_ != nullptr && !menuOpen && m != nullptr && m->IsPlaying()) {
    // Held keys are counted in every state, so a key let go during a scroll fires afresh when
    // pressed again; they move the cursor only while nothing moves.
    bool keyRepeat = false;
    const u32 firedKeys = CountHeldKeys(&keyRepeat);
    if (draw_->GetState() == ReplayBattleHistoryDrawObj::kIdle) ReadInput(firedKeys, keyRepeat);
    const u32 pad = input_->GetMainPad();
    if (draw_->IsIdle() && ((input_->GetTriggered(pad) & View::HistoryPad::kDecide) != 0 || input_->IsKeyTriggered(kKeyReturn)))
      draw_->Decide();
  }
  // The replay player opens and closes the history; it may close it only while nothing moves.
  if (player != nullptr) {
    // Both flags must be down, so a history that is still closing is not opened again before its
    // animation has ended.
    if (player->IsHistoryShown() && !draw_->IsShown() && !draw_->IsOpen()) draw_->Show(true);
    if (!player->IsHistoryShown() && draw_->IsShown()) draw_->Show(false);
  }
  ReportIdle();
}

// Called at the end of Draw as well as of Update, so the service gets the state left by whichever
// ran last.
void ReplayBattleHistoryTask::ReportIdle() {
  if (service_ != nullptr) service_->SetHistoryAsksToClose(draw_->IsIdle());
}

}  // namespace Gumo::P2P
