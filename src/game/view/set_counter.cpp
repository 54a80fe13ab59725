/*
 * Counts the sets won at each display position and shows them as plates and pulsing marks. New
 * counts go into points_ and reach the plates once CommitShown copies them to shown_, which the
 * plate drawer compares with the value it last wrote. The mark drawer asks the match manager
 * instead, for which the counter registers itself as match-point source. Both drawers are child
 * tasks of the counter and hide their sprites while the background they sit on is down.
 */
#include "src/game/view/set_counter.h"

#include <algorithm>
#include <cmath>

#include "src/game/match/game_setting.h"
#include "src/game/match/set_counter_state.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/stage_bg.h"
#include "src/game/view/view8p_cells.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/platform/common/math.h"
#include "src/system/core/log.h"
#include "src/system/text/mtx.h"

namespace Gumo {
namespace {

SetCounter* g_counter = nullptr;
WideBackgroundTextureSource g_wideSource = nullptr;

constexpr const char* kFont = "vosk/text/ingame/ingame_F1Japanese.narc";
constexpr const char* kTable = "vosk/text/ingame/ingameJapanese.mtx";
constexpr int kPlateMember = 41;
constexpr int kMarkMember = 34;
constexpr int kWideMarkMember = 1;
constexpr u32 kTextColor = 0x808080FFu;
constexpr float kNarrowPlate[2][2] = {{867, 942}, {1053, 942}};
constexpr float kNarrowMark[2] = {960, 846};
constexpr float kNarrowPlateRect[4] = {0, 0, 106, 36};
const P2P::SkinCellRect kWidePlate = P8P::SetCounterPlate();
const float kWidePlateRect[4] = {kWidePlate.u, kWidePlate.v, kWidePlate.w, kWidePlate.h};

P8P::Point WidePlatePosition(int n) { return P8P::Add(P8P::kPanelOrigins8P[n], P8P::kLayout8P.setPlateOffset); }
P8P::Point WideMarkPosition(int n) { return P8P::Add(P8P::kPanelOrigins8P[n], P8P::kLayout8P.setMarkOffset); }

// Whether the background a layout draws on is up: the stage background (narrow) or the
// three-to-eight-player match's background (wide), gone while it is being killed.
bool NarrowBackgroundUp() {
  const P2P::Bg2P* bg = P2P::Bg2P::Get();
  return bg != nullptr && !bg->IsKilled();
}
gumo::ResTex* WideBackgroundTexture() { return g_wideSource != nullptr ? g_wideSource() : nullptr; }

// The number format with the first "%d" replaced by the value (the format is table data, never a
// printf format); any other character stays as written.
std::u16string FormatCount(const char16_t* format, u32 value) {
  std::u16string out;
  const std::string digits = std::to_string(value);
  bool used = false;
  for (const char16_t* p = format; *p != 0; ++p) {
    // Looking at p[1] stays inside the string, since after the last character it reads the
    // terminator. With value 12, "%d-%d" becomes "12-%d".
    if (!used && p[0] == u'%' && p[1] == u'd') {
      out.append(digits.begin(), digits.end());
      used = true;
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// The last two cell values are half the width and height, 53 and 18 for the narrow plate. The
// sprite starts hidden and stays so until its drawer's Update finds the background up.
gumo::Sprite* MakeSprite(gumo::TaskBase* owner, gumo::ResTex* texture, const float rect[4], u8 layer) {
  auto* s = new gumo::Sprite(owner, texture);
  const float cell[6] = {rect[0], rect[1], rect[2], rect[3], rect[2] / 2, rect[3] / 2};
  s->SetCell(cell);
  s->SetLayer(layer);
  s->SetVisible(false);
  return s;
}

}  // namespace

// ---- The counter

SetCounter* SetCounter::Get() { return g_counter; }

void SetWideBackgroundTextureSource(WideBackgroundTextureSource source) { g_wideSource = source; }

SetCounter::SetCounter(gumo::TaskBase* owner, u32 sceneArchive, u32 setsToWin)
    : gumo::TaskBase(0, owner), setsToWin_(setsToWin) {
  // Registration comes before the test on the sets to win, so a counter without drawers still
  // answers Get and the match-point queries.
  g_counter = this;
  SetMatchPointSource(this);
  if (setsToWin >= 2) {
    const u32 players = GetPlayerCount();
    plates_.Assign(new SetCounterDrawer(this, sceneArchive, players));
    marks_.Assign(new MatchPointDrawer(this, sceneArchive, players));
  }
}

SetCounter::~SetCounter() {
  // If a newer counter has already taken over, the older one must leave both registrations alone,
  // or the newer one would be cut off.
  if (g_counter == this) {
    g_counter = nullptr;
    SetMatchPointSource(nullptr);
  }
}

const SetCounterDrawer* SetCounter::GetPlateDrawer() const { return plates_.As<SetCounterDrawer>(); }
const MatchPointDrawer* SetCounter::GetMarkDrawer() const { return marks_.As<MatchPointDrawer>(); }

void SetCounter::SetPoints(u32 n, u32 value) {
  if (n < kPositions) points_[n] = static_cast<u16>(std::min<u32>(value, kMaxPoints));
}

// The player number is turned into a display slot first; without a manager it serves as the
// position itself. The sum is capped before it is narrowed to 16 bits: 98 + 5 is stored as 100.
void SetCounter::AddTeamPoints(u32 player, u32 value) {
  const Manager* m = GetManager();
  const u32 position = m != nullptr ? m->GetDisplaySlot(static_cast<int>(player)) : player;
  if (position < kPositions) points_[position] = static_cast<u16>(std::min<u32>(points_[position] + value, kMaxPoints));
}

void SetCounter::CommitShown() { std::copy(points_, points_ + kPositions, shown_); }

// The saved copy is cleared too, so a RestoreSavedState after this brings back zeros and not the
// counts of an earlier match.
void SetCounter::ResetAll() {
  std::fill(points_, points_ + kPositions, 0);
  std::fill(shown_, shown_ + kPositions, 0);
  ClearSavedSetCounterState();
  if (Manager* m = GetManager()) m->ClearBoostLevels();
}

// The shown copy is not saved; RestoreSavedState rebuilds it from the points, so after a restore
// both copies agree.
void SetCounter::SaveState() {
  SavedSetCounterState& s = GetSavedSetCounterState();
  std::copy(points_, points_ + kPositions, s.points);
  if (const Manager* m = GetManager()) m->GetPendingBoosts(s.boosts);
}

void SetCounter::RestoreSavedState() {
  const SavedSetCounterState& s = GetSavedSetCounterState();
  std::copy(s.points, s.points + kPositions, points_);
  CommitShown();
  if (Manager* m = GetManager()) m->ApplyBoostLevels(s.boosts);
}

// Repeating an offline call with the same value changes nothing, while each online call adds
// again, so online it must run once per result.
void SetCounter::StoreSetsWon(u32 player, u32 sets, bool online) {
  if (online) {
    AddTeamPoints(player, sets);
  } else {
    SetPoints(player, sets);
  }
}

// Works in three passes: count the sides, gather the players into one record per side, then test
// each member's points. Players 0 and 1 in team 1 with players 2 and 3 on no team give the keys 1,
// 1, 18, 19, which makes three sides.
bool SetCounter::CheckSharedMatchPoint(u8* flags, u32 count) const {
  struct Team {
    i32 id = -1;
    u32 members[3] = {};
    u32 count = 0;
  };
  const u32 players = std::min<u32>(GetPlayerCount(), kPositions);
  // A player without a team id (0) plays on a side of its own, as in the match itself; the ids
  // 1-4 gather their members.
  auto teamKey = [](u32 p) {
    const PlayerSettingRecord* r = GetPlayerSetting(p);
    const i32 id = r != nullptr ? static_cast<i32>((r->flags & kFlagTeamMask) >> kFlagTeamShift) : 0;
    // The offset of 16 keeps a lone player's key clear of the team ids: player 2 gets 18.
    return id != 0 ? id : 16 + static_cast<i32>(p);
  };
  bool used[5] = {};
  u32 sides = 0;
  for (u32 p = 0; p < players; ++p) {
    const i32 key = teamKey(p);
    if (key >= 16) {
      sides++;
    } else if (key <= 4 && !used[key]) {
      used[key] = true;
      sides++;
    }
  }
  const u32 teams = std::clamp<u32>(sides, 2, kPositions);
  Team records[kPositions];
  for (u32 p = 0; p < players; ++p) {
    const i32 id = teamKey(p);
    Team* team = nullptr;
    // Existing records are searched before a free one is claimed; otherwise a team's second member
    // could open another record and the team would count as two sides.
    for (u32 t = 0; t < teams && team == nullptr; ++t)
      if (records[t].id == id) team = &records[t];
    for (u32 t = 0; t < teams && team == nullptr; ++t)
      if (records[t].id == -1) {
        records[t].id = id;
        team = &records[t];
      }
    // A record has room for three members; a further one is left out and keeps the flag 0.
    if (team == nullptr || team->count >= 3) continue;
    team->members[team->count++] = p;
  }
  u8 atPoint[kPositions] = {};
  u32 teamsAtPoint = 0;
  for (u32 t = 0; t < teams; ++t) {
    bool any = false;
    for (u32 k = 0; k < records[t].count; ++k) {
      const u32 p = records[t].members[k];
      const u32 points = p < kPositions ? points_[p] : 0;
      // The first test guards the unsigned subtraction, since 0 - 1 would wrap to a huge number.
      // With three sets to win the mark is reached at 2 points; with one set to win, 0 points are
      // enough.
      if (setsToWin_ >= 1 && setsToWin_ - 1 <= points) {
        atPoint[p] = 1;
        any = true;
      }
    }
    if (any) teamsAtPoint++;
  }
  // On false the caller's flags stay untouched, so they hold a result only after true.
  if (teamsAtPoint < 2) return false;
  if (flags != nullptr && count > 0) std::copy(atPoint, atPoint + std::min<u32>(count, kPositions), flags);
  return true;
}

// ---- Plates

SetCounterDrawer::SetCounterDrawer(SetCounter* counter, u32 sceneArchive, u32 playerCount)
    : gumo::TaskBase(1, counter), counter_(counter), wide_(playerCount > 2), players_(std::min<u32>(playerCount, 4)) {
  // The narrow layout owns its plate texture. The wide one borrows the background's, so its plates
  // start with a null texture until Update supplies it.
  if (!wide_) {
    plateTexture_ = gumo::ResTex::FromArchive(sceneArchive, kPlateMember, 3);
    plateTexture_->Build(0);
  }
  for (int n = 0; n < SetCounter::kPositions; ++n) {
    plates_[n] = MakeSprite(this, plateTexture_.get(), wide_ ? kWidePlateRect : kNarrowPlateRect, kPlateLayer);
    auto* text = new gumo::MessageManager(this, 1, 16);
    text->SetFontByName(kFont, 0);
    text->LoadMessageTable(kTable, 0);
    text->SetDrawLayer(kTextLayer);
    text->SetColor(kTextColor);
    text->SetScale(wide_ ? 0.45f : 0.8f, wide_ ? 0.45f : 0.8f);
    text->SetVisible(false);
    texts_[n].Assign(text);
  }
  // Sprites and texts exist for all four positions, but only those in play are placed and given a
  // count. The position must be set before WriteCount, which puts the text where the plate is.
  for (u32 n = 0; n < players_; ++n) {
    if (!wide_ && n >= 2) break;
    const float x = wide_ ? WidePlatePosition(static_cast<int>(n)).x : kNarrowPlate[n][0];
    const float y = wide_ ? WidePlatePosition(static_cast<int>(n)).y : kNarrowPlate[n][1];
    plates_[n]->SetPosition({x, y});
    WriteCount(static_cast<int>(n));
  }
}

SetCounterDrawer::~SetCounterDrawer() {
  for (gumo::TaskHandle& t : texts_) t.KillTask();
}

gumo::MessageManager* SetCounterDrawer::GetText(int n) const {
  return n >= 0 && n < SetCounter::kPositions ? texts_[n].As<gumo::MessageManager>() : nullptr;
}

void SetCounterDrawer::Hide() {
  for (int n = 0; n < SetCounter::kPositions; ++n) {
    plates_[n]->SetVisible(false);
    if (gumo::MessageManager* t = GetText(n)) t->SetVisible(false);
  }
}

void SetCounterDrawer::WriteCount(int n) {
  gumo::MessageManager* text = GetText(n);
  if (text == nullptr) return;
  const i32 value = static_cast<i32>(counter_->GetShownPoints(static_cast<u32>(n)));
  // written_ starts at -1 and a count is never negative, so the first call on a position writes
  // even a 0.
  if (value == written_[n] && written_[n] != -1) return;
  written_[n] = value;
  char16_t format[16] = {};
  const gumo::message::ResText* table = text->GetMessageTable();
  const char16_t* message = table != nullptr ? table->GetMessage(0, 0) : nullptr;
  // A missing or empty table entry is logged and replaced by a plain "%d", so the count still
  // appears.
  if (message == nullptr || gumo::message::CopyMessagePlain(format, 16, message) == 0) {
    gumo::log::Error("result (set_counter): no number format in %s", kTable);
    format[0] = u'%';
    format[1] = u'd';
    format[2] = 0;
  }
  const std::u16string s = FormatCount(format, static_cast<u32>(value));
  const gumo::Float2 at = plates_[n]->GetPosition();
  text->Clear();  // the writer keeps what it placed until cleared: the old count would stay under the new
  text->SetText(s.c_str());
  text->SetPosition(at.x, at.y);
  text->CenterText(true, true);
}

void SetCounterDrawer::Update() {
  if (wide_) {
    gumo::ResTex* texture = WideBackgroundTexture();
    if (texture == nullptr) {
      // Forgetting the borrowed pointer makes the next background's texture go onto the plates
      // when one appears; otherwise they would keep pointing at the old one.
      wideTexture_ = nullptr;
      Hide();
      return;
    }
    if (wideTexture_ == nullptr) {
      wideTexture_ = texture;
      for (gumo::Sprite* p : plates_) p->SetTexture(texture);
    }
  } else if (!NarrowBackgroundUp()) {
    // Returning here also skips WriteCount, so a count committed in the meantime is written on the
    // first update after the background is back.
    Hide();
    return;
  }
  for (u32 n = 0; n < players_; ++n) {
    if (!wide_ && n >= 2) break;
    WriteCount(static_cast<int>(n));
    plates_[n]->SetVisible(true);
    if (gumo::MessageManager* t = GetText(static_cast<int>(n))) t->SetVisible(true);
  }
}

// ---- Match-point marks

MatchPointDrawer::MatchPointDrawer(SetCounter* counter, u32 sceneArchive, u32 playerCount)
    : gumo::TaskBase(1, counter), wide_(playerCount > 2), markCount_(wide_ ? static_cast<i32>(std::min<u32>(playerCount, 4)) : 1) {
  texture_ = gumo::ResTex::FromArchive(sceneArchive, wide_ ? kWideMarkMember : kMarkMember, wide_ ? 2 : 3);
  texture_->Build(0);
  const float rect[4] = {0, 0, static_cast<float>(texture_->Width()), static_cast<float>(texture_->Height())};
  for (i32 n = 0; n < markCount_; ++n) {
    marks_[n] = MakeSprite(this, texture_.get(), rect, kMarkLayer);
    const float x = wide_ ? WideMarkPosition(n).x : kNarrowMark[0];
    const float y = wide_ ? WideMarkPosition(n).y : kNarrowMark[1];
    marks_[n]->SetPosition({x, y});
  }
}

MatchPointDrawer::~MatchPointDrawer() = default;

void MatchPointDrawer::Update() {
  const bool up = wide_ ? WideBackgroundTexture() != nullptr : NarrowBackgroundUp();
  if (!up) {
    for (i32 n = 0; n < markCount_; ++n) marks_[n]->SetVisible(false);
    return;
  }
  // The angle moves only while the background is up, 10 degrees per update, so a pulse takes 36
  // updates.
  angle_ += 10.0f;
  // Degrees become a 16-bit turn index: 90 gives 16384, and 360 gives 65536, which the mask wraps
  // to 0.
  const u32 binary = static_cast<u32>(static_cast<i64>(angle_ * 65536.0f / 360.0f)) & 0xFFFF;
  scale_ = 1.0f + 0.05f * gumo::FxSinIdx(binary);
  const Manager* m = GetManager();
  for (i32 n = 0; n < markCount_; ++n) {
    // Wide marks follow their own position's match point; the single narrow mark needs it to be
    // shared. Without a manager they stay hidden.
    const bool shown = m != nullptr && (wide_ ? m->IsAtMatchPoint(n) : m->IsMatchPointShared());
    marks_[n]->SetVisible(shown);
    marks_[n]->SetScale({scale_, scale_});
  }
}

}  // namespace Gumo
