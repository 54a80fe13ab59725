/*
 * Lets people choose a handicap level from 0 to 4, with the first player choosing for the CPUs
 * too, and agrees on the result with online peers. Step builds the panels and a selector per
 * player once both textures are set. Selectors then read the pads, light labels on their panel and
 * report changes through the menu's queue. Update takes remote records, sends from the queue and
 * moves through phases 1 to 3 until finished. ApplySelection then writes the levels to the player
 * settings and starts the panels' fade, whose end IsBusy reports.
 */
#include "src/game/view/handicap_menu.h"

#include <algorithm>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_player.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/menu_link.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/platform/common/math.h"
#include "src/system/core/log.h"

namespace Gumo {
namespace {

HandiMenu* g_menu = nullptr;

// Pad buttons.
constexpr u32 kDecideMask = 0x09;
// Also a bit of the decide mask, so InputStep tests it for the decide-for-all prompt first;
// otherwise the press would decide only the presser's own selector.
constexpr u32 kPauseButton = 0x08;
constexpr u32 kCancelButton = 0x02;
constexpr u32 kUp = 0x40;
constexpr u32 kDown = 0x80;
constexpr u32 kBoostButton = 0x200;
// Sounds.
constexpr u32 kSeDecide = 2001;
constexpr u32 kSeCancel = 2002;
constexpr u32 kSeCursor = 2004;

constexpr u32 kBlinkFrames = 16;
constexpr u32 kOnlineCancelFrames = 840;
// SendStep counts down before it tests, so two plain level changes go out at least four calls
// apart.
constexpr u32 kResendCooldown = 4;
constexpr u8 kSpriteLayer = 9;
constexpr float kPromptX = 960, kPromptY = 1035;
// Click area of the prompt as left, top, width and height in picture units; 928 + 32 puts its
// middle on kPromptX.
constexpr float kAllRect[4] = {928, 1024, 64, 32};
constexpr float kPictureWidth = 1920, kPictureHeight = 1080;
// Sprite offsets of the four players sharing a panel's level label.
constexpr float kSelectorOffset[4][2] = {{-40, -14}, {40, -14}, {-40, 14}, {40, 14}};

// Top of level label k inside a panel (labels are 80 x 40, x from -40).
float LabelTop(int level) { return static_cast<float>(level * 28 - 56 - 20); }

gumo::Sprite* MakeSprite(gumo::TaskBase* owner, gumo::ResTex* texture, HandicapRect r, u8 layer) {
  auto* s = new gumo::Sprite(owner, texture);
  const float cell[6] = {r.u, r.v, r.w, r.h, r.w / 2, r.h / 2};
  s->SetCell(cell);
  s->SetLayer(layer);
  s->SetVisible(false);
  return s;
}

void DrawRect(float x, float y, HandicapRect r) { gumo::GraphicDrawTexRectUV(x, y, 0, r.u, r.v, r.w, r.h); }

}  // namespace

// ---- Panels

HandiDrawerTex::HandiDrawerTex(gumo::TaskBase* owner, u32 slot, gumo::ResTex* texture, u32 levelStep)
    : gumo::DrawList::Obj(owner),
      texture_(texture),
      levelStep_(levelStep),
      x_(64.0f + 202.0f * static_cast<float>(slot & 1)),
      y_(115.0f) {
  SetLayer(kDrawLayer);
}

// Requests and lit labels last for one step, so selectors must ask again each frame or the panel
// shrinks back to two thirds and its labels go dark. A full fade takes 8 steps of 1/8; growing
// from 2/3 to 1 takes 6 steps of 1/16.
void HandiDrawerTex::Step() {
  alpha_ = hiddenRequest_ != 0 ? std::max(0.0f, alpha_ - 0.125f) : std::min(1.0f, alpha_ + 0.125f);
  scale_ = activeRequest_ != 0 ? std::min(1.0f, scale_ + 0.0625f) : std::max(2.0f / 3.0f, scale_ - 0.0625f);
  activeRequest_ = 0;
  std::fill(lit_, lit_ + 5, 0);
}

// Stored as player + 1 so that 0 can mean nobody. Step does not clear it, so the last player shown
// stays on the panel, and when several selectors share a panel the last caller wins.
void HandiDrawerTex::ShowPlayer(u32 player, bool cpu, bool local, bool active) {
  shown_ = player + 1;
  shownCpu_ = cpu;
  shownLocal_ = local;
  if (active) activeRequest_ = 1;
}

void HandiDrawerTex::Light(int level) {
  if (level >= 0 && level < 5) lit_[level] = 1;
}

// Labels are 40 high but only 28 apart, so neighbours overlap by 12 when the step is 1: level 0
// covers -76 to -36 and level 1 starts at -48. The search runs upwards from 0, so a point in the
// overlap picks the lower level. Returns -1 outside the labels or when the panel has faded out.
int HandiDrawerTex::LevelAt(float x, float y) const {
  if (alpha_ <= 0.0f) return -1;
  const float s = scale_ * alpha_;
  for (int level = 0; level < 5; level += static_cast<int>(levelStep_)) {
    const float left = x_ - 40 * s, top = y_ + LabelTop(level) * s;
    if (x >= left && x < left + 80 * s && y >= top && y < top + 40 * s) return level;
  }
  return -1;
}

void HandiDrawerTex::Draw() {
  if (alpha_ <= 0.0f || texture_ == nullptr) return;
  // Alpha acts as a second scale factor here, while the colour alpha stays at 255: the fade is a
  // shrink towards the panel's position. LevelAt and PlaceSprites use the same product, so clicks
  // and sprites stay on the labels.
  const float s = scale_ * alpha_;
  gumo::GraphicSetTexture(texture_);
  gumo::GraphicColor888(0xFFFFFF);
  gumo::GraphicAlpha8(255);
  gumo::GraphicPushMatrix();
  gumo::GraphicTranslate(x_, -y_, 0);  // rectangles are drawn with y negated (y up)
  gumo::GraphicScale(s, s, 1);
  // The box: from the first label down to the player's frame under the last one.
  constexpr float kLeft = -48, kRight = 48, kTop = -84, kBottom = 130;
  const HandicapRect* b = kHandicapBorder;
  DrawRect(kLeft, kTop, b[0]);
  DrawRect(kRight - 10, kTop, b[2]);
  DrawRect(kLeft, kBottom - 10, b[5]);
  DrawRect(kRight - 10, kBottom - 10, b[7]);
  gumo::GraphicDrawTexRectStretchedUV(kLeft + 10, kTop, kRight - 10, kTop + 10, 0, b[1].u, b[1].v, b[1].w, b[1].h);
  gumo::GraphicDrawTexRectStretchedUV(kLeft + 10, kBottom - 10, kRight - 10, kBottom, 0, b[6].u, b[6].v, b[6].w, b[6].h);
  gumo::GraphicDrawTexRectStretchedUV(kLeft, kTop + 10, kLeft + 10, kBottom - 10, 0, b[3].u, b[3].v, b[3].w, b[3].h);
  gumo::GraphicDrawTexRectStretchedUV(kRight - 10, kTop + 10, kRight, kBottom - 10, 0, b[4].u, b[4].v, b[4].w, b[4].h);
  if (shown_ != 0) {
    const u32 player = shown_ - 1;
    const HandicapRect frame = shownCpu_ ? kHandicapCpuFrame : kHandicapPersonFrame;
    DrawRect(-frame.w / 2, 84, frame);
    const int base = shownCpu_ ? 21 : shownLocal_ ? 13 : 5;
    DrawRect(-10, 94, HandicapPlayerMarkRect(base + static_cast<int>(player)));
  }
  for (int level = 0; level < 5; level += static_cast<int>(levelStep_)) {
    gumo::GraphicColor888(lit_[level] != 0 ? 0xFFFFFF : 0x808080);
    DrawRect(-40, LabelTop(level), HandicapLevelLabelRect(level));
  }
  gumo::GraphicColor888(0xFFFFFF);
  gumo::GraphicPopMatrix(1);
}

// ---- Selectors

HandiSelector::HandiSelector(HandiMenu* menu, u32 player, bool cpu, i32 pad, int level, HandiDrawerTex* drawer)
    : gumo::TaskBase(4, menu), menu_(menu), drawer_(drawer), player_(player), cpu_(cpu), pad_(pad), level_(level) {
  // A CPU's selector sleeps until HandOnFrom or HandBackFrom gives it control; people can choose
  // at once.
  active_ = cpu ? 0 : 1;
  gumo::ResTex* texture = menu->GetSelectorTexture();
  cursor_ = MakeSprite(this, texture, HandicapCursorRect(static_cast<int>(player)), kSpriteLayer);
  // The menu registers this selector only after the constructor returns, so IsLocal cannot yet
  // tell that the player is a CPU. That is why cpu is tested first.
  const int base = cpu ? 21 : menu->IsLocal(player) ? 13 : 5;
  mark_ = MakeSprite(this, texture, HandicapPlayerMarkRect(base + static_cast<int>(player)), kSpriteLayer);
}

// Each player has its own corner around the label's middle, so up to four selectors on one panel
// do not cover each other. Player 1 on level 3 at full size gets y = 115 + (8 + 20 - 14) = 129.
void HandiSelector::PlaceSprites(bool visible) {
  if (drawer_ == nullptr) {
    cursor_->SetVisible(false);
    mark_->SetVisible(false);
    return;
  }
  const float s = drawer_->GetScale() * drawer_->GetAlpha();
  const float* off = kSelectorOffset[player_ & 3];
  const u32 frames = menu_->GetMenuFrames();
  // The cursor bobs sideways while choosing, faster on higher levels.
  const float bob = state_ == kChoosing
                        ? 3.0f * gumo::FxSinIdx(player_ * 8192u + frames * (static_cast<u32>(level_) * 768u + 1024u))
                        : 0.0f;
  const float x = drawer_->GetX() + off[0] * s + bob;
  const float y = drawer_->GetY() + (LabelTop(level_) + 20 + off[1]) * s;
  cursor_->SetPosition({x, y});
  mark_->SetPosition({x - 10, y - 10});
  cursor_->SetVisible(visible);
  mark_->SetVisible(visible);
}

// The one fixed frame makes the next Update show the player on the panel without reading the pad.
void HandiSelector::TakeControl() {
  active_ = 1;
  decided_ = 0;
  state_ = kChoosing;
  fixedFrames_ = 1;
}

// Leaves decided_ and state_ alone, so an undecided selector still holds back AllDecided while it
// waits for control to return.
void HandiSelector::LoseControl() {
  active_ = 0;
  PlaceSprites(false);
}

void HandiSelector::Reopen() {
  decided_ = 0;
  state_ = kChoosing;
}

// Skips the blink and the hand-on to the next CPU that a normal decision goes through, since
// DecideAll settles all of this machine's selectors in one pass. A second call does nothing.
void HandiSelector::MarkDecided() {
  if (decided_ != 0) return;
  decided_ = 1;
  state_ = kWaiting;
  active_ = 0;
  PlaceSprites(false);
}

// A cancel wins over a decision in the same record. A decision for a selector that is already
// decided does not blink again, though its level and boost are still taken over.
void HandiSelector::ApplyRemote(int level, bool boost, bool decided, bool cancelled) {
  level_ = level;
  boost_ = boost ? 1 : 0;
  if (cancelled) {
    Reopen();
  } else if (decided && decided_ == 0) {
    blink_ = 0;
    state_ = kBlinking;
  }
}

// The record is queued and the level applied at once, but decided_ is set only when the blink
// ends, so AllDecided stays false for those frames.
void HandiSelector::Decide(bool boost) {
  boost_ = boost ? 1 : 0;
  blink_ = 0;
  state_ = kBlinking;
  menu_->PlaySe(kSeDecide);
  menu_->Queue(player_, static_cast<u8>(level_ | HandiMenu::kDecided | (boost ? HandiMenu::kBoost : 0) | HandiMenu::kReliable));
  if (Manager* m = GetManager())
    if (IMatchPlayer* p = m->GetPlayer(static_cast<int>(player_))) {
      p->ApplyHandicap(level_, false);
      p->SetAutoPlay(boost);
    }
}

void HandiSelector::InputStep() {
  const Main::IMatchInput* input = menu_->GetInput();
  if (input == nullptr || !menu_->IsLocal(player_)) return;
  const u32 pad = menu_->PadOf(pad_);
  const u32 triggered = input->GetTriggered(pad);
  const u32 repeat = input->GetRepeat(pad);
  const int step = static_cast<int>(menu_->GetLevelStep());
  const int last = 4;
  const int before = level_;
  // Decide for all: the first player, while the prompt shows.
  const HandiAllRetDisp* prompt = menu_->GetPrompt();
  if (prompt != nullptr && prompt->IsShown() && player_ == 0 && !cpu_) {
    bool all = (triggered & kPauseButton) != 0;
    // The click is taken with true only on a hit, so one that misses the prompt can still pick a
    // label on the panel further down.
    if (!all && input->IsKeyboardPlayer(pad) && input->TakeClick(false)) {
      float x = 0, y = 0;
      input->GetPointer(&x, &y);
      // The pointer is scaled to the 1920 x 1080 picture: 0.5 and 0.96 become 960 and 1036.8,
      // which is inside the prompt's area.
      x *= kPictureWidth;
      y *= kPictureHeight;
      all = x >= kAllRect[0] && x < kAllRect[0] + kAllRect[2] && y >= kAllRect[1] && y < kAllRect[1] + kAllRect[3];
      if (all) input->TakeClick(true);
    }
    if (all) {
      menu_->DecideAll();
      return;
    }
  }
  if ((triggered & kDecideMask) != 0) {
    Decide(!menu_->IsLeagueMatch() && (input->GetHeld(pad) & kBoostButton) != 0);
    return;
  }
  if ((repeat & kUp) != 0) {
    level_ -= step;
    // Only a fresh press wraps around; a held button stops at the end. With a step of 2, Up from
    // level 0 gives -2, which becomes 4 on a press and 0 on a repeat.
    if (level_ < 0) level_ = (triggered & kUp) != 0 ? last : 0;
  } else if ((repeat & kDown) != 0) {
    level_ += step;
    if (level_ > last) level_ = (triggered & kDown) != 0 ? 0 : last;
  } else if (drawer_ != nullptr && input->IsKeyboardPlayer(pad) && input->TakeClick(false)) {
    float x = 0, y = 0;
    input->GetPointer(&x, &y);
    const int at = drawer_->LevelAt(x * kPictureWidth, y * kPictureHeight);
    if (at >= 0) {
      input->TakeClick(true);
      level_ = at;
    }
  }
  // A plain record may be dropped on the way, which does no lasting harm because the decision
  // record carries the level again.
  if (level_ != before) {
    menu_->PlaySe(kSeCursor);
    menu_->Queue(player_, static_cast<u8>(level_));
    if (Manager* m = GetManager())
      if (IMatchPlayer* p = m->GetPlayer(static_cast<int>(player_))) p->ApplyHandicap(level_, false);
  }
}

void HandiSelector::Update() {
  // Blinking goes on even for an inactive selector: a remote decision can start the blink on a
  // CPU's selector that has not been given control here.
  if (active_ == 0 && state_ != kBlinking) {
    PlaceSprites(false);
    return;
  }
  const bool local = menu_->IsLocal(player_);
  if (fixedFrames_ != 0) {
    fixedFrames_--;
    if (drawer_ != nullptr) drawer_->ShowPlayer(player_, cpu_, local && !cpu_, true);
    return;
  }
  // Online, the local selector waits while its records cannot be queued.
  if (local && GetMatchMenuLink().HasNetPlay() && menu_->IsQueueFull()) return;
  switch (state_) {
    case kChoosing:
      PlaceSprites(true);
      InputStep();
      break;
    case kBlinking:
      // Shown for two frames and hidden for two, which makes four flashes in the 16 frames.
      PlaceSprites(((blink_ >> 1) & 1) == 0);
      if (++blink_ >= kBlinkFrames) {
        PlaceSprites(false);
        decided_ = 1;
        state_ = kWaiting;
        // The first player's pad moves on to the next CPU's level.
        if (pad_ <= 0) {
          // Reached by the first player (pad 0) and by CPUs (pad -1); other people keep active_
          // set after deciding. Remote selectors pass here too, so control also moves along on the
          // receiving machine.
          active_ = 0;
          menu_->HandOnFrom(player_);
        }
      }
      break;
    default:
      break;
  }
  // Asked for again every frame because the panel's Step clears both requests. A blinking selector
  // keeps its label lit but no longer holds the panel at full size.
  if (state_ < kWaiting && drawer_ != nullptr) {
    drawer_->ShowPlayer(player_, cpu_, local && !cpu_, state_ == kChoosing);
    drawer_->Light(level_);
  }
}

// ---- Decide-for-all prompt

HandiAllRetDisp::HandiAllRetDisp(HandiMenu* menu, gumo::ResTex* texture) : gumo::TaskBase(4, menu), menu_(menu) {
  top_ = MakeSprite(this, texture, kHandicapPromptTop, 9);
  bottom_ = MakeSprite(this, texture, kHandicapPromptBottom, 8);
}

// Only the first player and the CPUs count: other people still choosing do not keep the prompt up.
bool HandiAllRetDisp::IsShown() const {
  for (u32 n = 0; n < HandiMenu::kMaxPlayers; ++n) {
    const HandiSelector* s = menu_->GetSelector(n);
    if (s != nullptr && (n == 0 || s->IsCpu()) && !s->IsDecided()) return true;
  }
  return false;
}

void HandiAllRetDisp::Update() {
  const bool shown = IsShown();
  const Manager* m = GetManager();
  const u32 frames = m != nullptr ? m->GetPlayFrames() : menu_->GetMenuFrames();
  top_->SetPosition({kPromptX, kPromptY});
  bottom_->SetPosition({kPromptX, kPromptY + 27 + 2.0f * gumo::FxSinIdx(frames * 896u)});
  top_->SetVisible(shown);
  bottom_->SetVisible(shown);
}

// ---- The menu

HandiMenu* HandiMenu::Get() { return g_menu; }

HandiMenu::HandiMenu(gumo::TaskBase* owner, Main::IMatchInput* input) : gumo::TaskBase(3, owner), input_(input) {
  g_menu = this;
  if (GetGameSetting()->gameType == kGameEndless) levelCount_ = 3;
}

HandiMenu::~HandiMenu() {
  // Cleared only if it still points here, so a menu created later stays registered when an older
  // one is destroyed.
  if (g_menu == this) g_menu = nullptr;
}

void HandiMenu::SetTextures(gumo::ResTex* selector, gumo::ResTex* prompt) {
  selectorTexture_ = selector;
  promptTexture_ = prompt;
}

u32 HandiMenu::GetDrawerCount() const {
  u32 n = 0;
  for (const HandiDrawerTex* d : drawers_) n += d != nullptr ? 1 : 0;
  return n;
}

HandiSelector* HandiMenu::GetSelector(u32 player) const {
  return player < kMaxPlayers ? selectors_[player].As<HandiSelector>() : nullptr;
}

const HandiAllRetDisp* HandiMenu::GetPrompt() const { return prompt_.As<HandiAllRetDisp>(); }

u32 HandiMenu::PadOf(i32 pad) const {
  // Each person on its own pad only in a local versus match; else the main pad drives the menu.
  const GameSettingRecord* g = GetGameSetting();
  // A CPU's pad of -1 becomes pad 0, which is how the first player drives the CPU selectors in a
  // local match.
  if (g->playKind == kPlayLocal && g->gameType == kGameVersus) return pad < 0 ? 0 : static_cast<u32>(pad);
  return input_ != nullptr ? input_->GetMainPad() : 0;
}

bool HandiMenu::IsLocal(u32 player) const {
  const MatchMenuLink& link = GetMatchMenuLink();
  if (!link.IsActive()) return true;
  const HandiSelector* s = GetSelector(player);
  // CPUs are picked by the first player, on the machine that controls it.
  if (s != nullptr && s->IsCpu()) return link.IsLocallyControlled(0) && GetLocalPlayerSlot() == 0;
  return player == GetLocalPlayerSlot();
}

bool HandiMenu::IsLeagueMatch() const { return GetGameSetting()->playKind == kPlayLeague; }

bool HandiMenu::CanCancel() const {
  // Once everyone has decided nobody can take a decision back here. A league match also closes
  // cancelling after 840 updates, so one side cannot hold up the other by reopening again and
  // again.
  if (phase_ != 1 || AllDecided()) return false;
  return !(IsLeagueMatch() && frames_ >= kOnlineCancelFrames);
}

void HandiMenu::PlaySe(u32 id) const {
  if (IMatchAudio* a = GetMatchAudio()) a->PlaySe(id);
}

void HandiMenu::Queue(u32 player, u8 state) {
  if (player >= kMaxPlayers) return;
  // A plain level change is dropped while the queue is full; a reliable one replaces the last.
  if (queued_ >= kQueueSize) {
    if ((state & kReliable) == 0) return;
    queued_ = kQueueSize - 1;
  }
  u8* r = records_[queued_++];
  r[0] = kRecordMarker;
  r[1] = state;
  r[2] = static_cast<u8>(player);
  // The phase travels with every record, and the receiver raises its view of this peer from it.
  r[3] = static_cast<u8>(phase_);
}

// Gives control to the next undecided CPU in player order, so CPUs are set one after another. When
// none is left nothing happens and the menu waits for AllDecided.
void HandiMenu::HandOnFrom(u32 player) {
  for (u32 n = player + 1; n < kMaxPlayers; ++n) {
    HandiSelector* s = GetSelector(n);
    if (s != nullptr && s->IsCpu() && !s->IsDecided()) {
      s->TakeControl();
      return;
    }
  }
}

void HandiMenu::HandBackFrom(u32 player) {
  HandiSelector* from = GetSelector(player);
  if (from == nullptr) return;
  // Visits the players below the given one in falling order, for player 3 that is 2, 1, 0, and
  // stops at the first CPU or at player 0. Other people in between are passed over, as their
  // selectors belong to their own pads.
  for (u32 n = player; n-- > 0;) {
    HandiSelector* s = GetSelector(n);
    if (s != nullptr && (s->IsCpu() || n == 0)) {
      from->LoseControl();
      s->TakeControl();
      Queue(n, static_cast<u8>(s->GetLevel() | kCancelled | kReliable));
      return;
    }
  }
}

// Offline every selector counts as local, so this also decides for the other people at the
// machine. The kDecideAll bit makes the receiver skip the blink as well.
void HandiMenu::DecideAll() {
  PlaySe(kSeDecide);
  for (u32 n = 0; n < kMaxPlayers; ++n) {
    HandiSelector* s = GetSelector(n);
    if (s == nullptr || !IsLocal(n) || s->IsDecided()) continue;
    s->MarkDecided();
    Queue(n, static_cast<u8>(s->GetLevel() | kDecided | kDecideAll | kReliable));
    if (Manager* m = GetManager())
      if (IMatchPlayer* p = m->GetPlayer(static_cast<int>(n))) p->ApplyHandicap(s->GetLevel(), false);
  }
}

// Safe to call every frame: it builds once, when both textures are there, and finished_ keeps it
// from building again after IsBusy has cleared active_.
void HandiMenu::Step() {
  if (active_ != 0 || finished_ != 0) return;
  if (selectorTexture_ == nullptr || promptTexture_ == nullptr) return;
  Build();
  phase_ = 1;
}

void HandiMenu::Build() {
  active_ = 1;
  const Manager* m = GetManager();
  const u32 players = std::min<u32>(GetPlayerCount(), kMaxPlayers);
  // A three-level menu puts all players on one panel; otherwise there is one per side, two at
  // most.
  const u32 drawers = levelCount_ == 3 ? 1 : std::min<u32>(players, 2);
  for (u32 n = 0; n < drawers; ++n) drawers_[n] = new HandiDrawerTex(this, n, selectorTexture_, GetLevelStep());
  for (u32 n = 0; n < players; ++n) {
    // An empty slot gets no selector, so users of GetSelector must expect null between valid
    // players.
    if (m != nullptr && m->GetPlayer(static_cast<int>(n)) == nullptr) continue;
    const PlayerSettingRecord* rec = GetPlayerSetting(n);
    const bool cpu = rec->IsCpu();
    anyCpu_ |= cpu ? 1 : 0;
    // The record holds the handicap 1-5 (0: none chosen, shown as the middle level).
    const int handicap = rec->HandicapLevel();
    int level = handicap == 0 ? 2 : ClampHandicapLevel(handicap - 1);
    // Levels in steps of two must be even or no label would match: a record value of 4 gives level
    // 3, which becomes 2.
    if (GetLevelStep() == 2) level &= ~1;
    const auto* player = m != nullptr ? dynamic_cast<const Player::GumoPlayerBase*>(m->GetPlayer(static_cast<int>(n))) : nullptr;
    const u32 side = player != nullptr ? player->GetSide() : n;
    HandiDrawerTex* drawer = drawers_[drawers == 1 ? 0 : side & 1];
    selectors_[n].Assign(new HandiSelector(this, n, cpu, cpu ? -1 : static_cast<i32>(n), level, drawer));
    state_[n] = static_cast<u8>(level);
    // Starting from the level already shown keeps SendStep from sending a plain change that ends
    // where it began.
    lastSentLevel_[n] = static_cast<u32>(level);
  }
  if (GetLocalPlayerSlot() == 0 && anyCpu_ != 0) prompt_.Assign(new HandiAllRetDisp(this, promptTexture_));
  // The keyboard answers as in menus (decide, cancel, start) while the menu takes input.
  if (input_ != nullptr) input_->SetMouseControlMode(0);
}

// False when there are no selectors at all, so an empty menu does not count as decided.
bool HandiMenu::AllDecided() const {
  bool any = false;
  for (u32 n = 0; n < kMaxPlayers; ++n) {
    const HandiSelector* s = GetSelector(n);
    if (s == nullptr) continue;
    any = true;
    if (!s->IsDecided()) return false;
  }
  return any;
}

// Skips CPUs and the local player, since only other people's machines report a phase. Without net
// play there is nobody to wait for.
bool HandiMenu::PeersReached(u8 phase) const {
  const MatchMenuLink& link = GetMatchMenuLink();
  if (!link.HasNetPlay()) return true;
  for (u32 n = 0; n < kMaxPlayers; ++n) {
    const HandiSelector* s = GetSelector(n);
    if (s == nullptr || s->IsCpu() || n == GetLocalPlayerSlot()) continue;
    if (peerPhase_[n] < phase) return false;
  }
  return true;
}

void HandiMenu::TakeRemoteRecords() {
  MatchMenuLink& link = GetMatchMenuLink();
  if (!link.IsActive()) return;
  for (u32 n = 0; n < kMaxPlayers; ++n) {
    HandiSelector* s = GetSelector(n);
    if (s == nullptr || IsLocal(n)) continue;
    u8 r[4] = {};
    if (link.HasNetPlay()) {
      const u8 phase = link.GetHandicapPhase(n);
      if (phase > 3) {
        gumo::log::Warn("handicap menu: player %u's peer sent phase %u", n, phase);
      } else {
        // The highest phase seen is kept, so a late or repeated message cannot move a peer
        // backwards.
        peerPhase_[n] = std::max(peerPhase_[n], phase);
      }
      u32 record = 0;
      if (!link.TakeHandicapChoice(n, &record)) continue;
      for (int k = 0; k < 4; ++k) r[k] = static_cast<u8>(record >> (8 * k));
    } else {
      const u8* entry = link.GetMemberEntry(n);
      if (entry == nullptr || entry[0] != kRecordMarker) continue;
      std::copy(entry, entry + 4, r);
      // An entry is read in place rather than taken, so the same record may be there again next
      // frame. It is ignored once received, or it would restart the blink each time.
      if (r[1] == state_[n] && received_[n] != 0) continue;
    }
    // The record must name the player whose slot it came from, so one peer's data cannot move
    // another player's selector.
    if (r[0] != kRecordMarker || r[2] != n) {
      gumo::log::Warn("handicap menu: dropped a record for player %u (marker %u, player %u)", n, r[0], r[2]);
      continue;
    }
    if (r[3] > 3) {
      gumo::log::Warn("handicap menu: dropped a record of player %u with phase %u", n, r[3]);
      continue;
    }
    int level = r[1] & kLevelMask;
    if (level > 4) {
      gumo::log::Warn("handicap menu: player %u's level %d clamped to 4", n, level);
      level = 4;
    }
    if (GetLevelStep() == 2) level &= ~1;
    s->ApplyRemote(level, (r[1] & kBoost) != 0, (r[1] & kDecided) != 0, (r[1] & kCancelled) != 0);
    // Must follow ApplyRemote, which starts the blink that this cuts short.
    if ((r[1] & kDecideAll) != 0) s->MarkDecided();
    state_[n] = static_cast<u8>((r[1] & ~kLevelMask) | level);
    received_[n] = 1;
    peerPhase_[n] = std::max(peerPhase_[n], r[3]);
  }
}

// Handles the record at the front of the queue, one per call. A plain change that meets a queue
// that is not ready, or repeats the last level sent, is removed without being sent.
void HandiMenu::SendStep() {
  if (cooldown_ > 0) cooldown_--;
  if (queued_ == 0) return;
  MatchMenuLink& link = GetMatchMenuLink();
  u8* r = records_[0];
  const u32 player = r[2];
  const bool reliable = (r[1] & kReliable) != 0;
  if (link.HasNetPlay()) {
    const u32 level = r[1] & kLevelMask;
    // A plain level change waits for the cooldown and goes only when the matching module is
    // ready and the level differs from the last one sent; decisions always go.
    if (!reliable && cooldown_ > 0) return;
    if (reliable || (link.IsQueueReady() && level != lastSentLevel_[player])) {
      // Lowest byte first, matching the unpacking in TakeRemoteRecords: state 0x03 of player 1 in
      // phase 1 gives 0x010103 above the marker byte.
      const u32 record = r[0] | (u32{r[1]} << 8) | (u32{r[2]} << 16) | (u32{r[3]} << 24);
      // A failed send leaves the record at the front, so it is tried again on the next call and
      // the order is kept.
      if (!link.SendHandicapChoice(player, record, packetFrame_++)) return;
      lastSentLevel_[player] = level;
      if (!reliable) cooldown_ = kResendCooldown;
    }
  } else if (link.IsActive()) {
    if (u8* entry = link.GetLocalEntry()) std::copy(r, r + 4, entry);
  }
  state_[player] = static_cast<u8>(r[1] & ~kReliable);
  for (u32 k = 1; k < queued_; ++k) std::copy(records_[k], records_[k] + 4, records_[k - 1]);
  queued_--;
}

void HandiMenu::Update() {
  if (active_ == 0) return;
  frames_++;
  // Runs before the finished_ test because the panels must go on shrinking after the menu has
  // ended.
  for (HandiDrawerTex* d : drawers_)
    if (d != nullptr) d->Step();
  if (finished_ != 0) return;
  MatchMenuLink& link = GetMatchMenuLink();
  if (phaseSent_ != phase_ && link.HasNetPlay()) {
    // phaseSent_ changes only when the send succeeds, so a refused phase is offered again next
    // frame.
    if (link.SendHandicapDecision(GetLocalPlayerSlot(), static_cast<u8>(phase_))) phaseSent_ = static_cast<u8>(phase_);
  }
  TakeRemoteRecords();
  SendStep();
  if (CanCancel() && input_ != nullptr) CancelStep();
  switch (phase_) {
    case 1:
      if (AllDecided()) phase_ = 2;
      break;
    case 2:
      // Falls back to 1 while a peer has not reported yet, then returns to 2 on the next frame if
      // everyone is still decided. Offline the steps take three updates: 2, then 3, then finished.
      phase_ = PeersReached(1) ? 3 : 1;
      // A remote cancel taken earlier in this update may have reopened a selector, which overrides
      // the advance to 3.
      if (!AllDecided()) phase_ = 1;
      break;
    case 3:
      // The queue must be empty because no record is sent once finished_ is set; the last decision
      // would otherwise stay behind.
      if (PeersReached(2) && queued_ == 0) finished_ = 1;
      break;
    default:
      break;
  }
}

void HandiMenu::CancelStep() {
  // The first player's pad: a choosing CPU selector gives control back; else its own decided
  // selector reopens. Every other person's pad reopens that person's decided selector.
  const bool firstCancels = IsLocal(0) && (input_->GetTriggered(PadOf(0)) & kCancelButton) != 0;
  if (firstCancels) {
    // CPUs come before the first player's own selector, so repeated presses walk back through the
    // CPUs one at a time until player 0 has control again.
    for (u32 n = 1; n < kMaxPlayers; ++n) {
      const HandiSelector* s = GetSelector(n);
      if (s != nullptr && s->IsCpu() && IsLocal(n) && s->IsActive() && s->GetState() == HandiSelector::kChoosing) {
        PlaySe(kSeCancel);
        HandBackFrom(n);
        return;
      }
    }
  }
  for (u32 n = 0; n < kMaxPlayers; ++n) {
    HandiSelector* s = GetSelector(n);
    if (s == nullptr || s->IsCpu() || !IsLocal(n) || !s->IsDecided()) continue;
    const bool pressed = n == 0 ? firstCancels : (input_->GetTriggered(PadOf(static_cast<i32>(n))) & kCancelButton) != 0;
    if (!pressed) continue;
    PlaySe(kSeCancel);
    s->TakeControl();
    Queue(n, static_cast<u8>(s->GetLevel() | kCancelled | kReliable));
    return;
  }
}

void HandiMenu::ApplySelection() {
  for (HandiDrawerTex* d : drawers_)
    if (d != nullptr) d->RequestHidden(true);
  for (u32 n = 0; n < kMaxPlayers; ++n) {
    const HandiSelector* s = GetSelector(n);
    if (s == nullptr) continue;
    PlayerSettingRecord rec = *GetPlayerSetting(n);
    // Undoes the subtraction in Build: level 2 is stored as 3, and 0 keeps its meaning of none
    // chosen.
    rec.flags = static_cast<u16>((rec.flags & ~kFlagHandicapMask) | static_cast<u16>(s->GetLevel() + 1));
    SetPlayerSetting(n, rec);
  }
  GetMatchMenuLink().ClearHandicapRings();
  if (input_ != nullptr) {
    input_->ClearPads();
    // Ends the menu-style keyboard mode that Build switched on.
    input_->SetMouseControlMode(1);
  }
}

// Polling this also closes the menu: the first call after all panels have shrunk away clears
// active_, which stops Update. Update must keep running until then, or the alpha would not fall.
bool HandiMenu::IsBusy() {
  if (active_ == 0) return false;
  for (const HandiDrawerTex* d : drawers_)
    if (d != nullptr && d->GetAlpha() > 0.0f) return true;
  active_ = 0;
  return false;
}

}  // namespace Gumo
