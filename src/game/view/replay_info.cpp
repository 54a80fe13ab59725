/*
 * Builds two replay overlays from the recording's header and then drives them frame by frame.
 * InfoButtonDisp loads its textures and version line once; its Update then deals three shared
 * sprites out to the guides that are due. InfoDispTask creates a scene player and a
 * LayerControlReplayInfo for each panel, and Fill turns the header's player summaries into item
 * values before a panel can be shown. SetShown passes showing and hiding on to the panels, and
 * each panel runs its own in, loop and out animations from its Update.
 */
#include "src/game/view/replay_info.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "src/game/match/manager.h"
#include "src/game/online/league_rules.h"
#include "src/game/online/online_records.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/replay_player.h"
#include "src/game/view/pause_menu.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/text/mtx.h"

namespace Gumo::Replay {
namespace {

// Not owning: a constructor points it at its object, and the destructor clears it only while it
// still points there.
InfoButtonDisp* g_buttons = nullptr;
InfoDispTask* g_panels = nullptr;

constexpr u32 kGameEightPlayers = 4;
// Indexed by Slot. With the pad the history guide comes from slot 4, so slot 5 merely repeats the
// plate's member.
constexpr int kPadMembers[InfoButtonDisp::kSlots] = {49, 57, 53, 46, 54, 46};
// The keyboard's player-info guide and version plate are members of their own (51, and the pad's
// plate 46), so no guide is shown twice.
constexpr int kKeyboardMembers[InfoButtonDisp::kSlots] = {47, 48, 51, 46, 50, 58};
constexpr float kGuideW = InfoButtonDisp::kGuideW, kGuideH = InfoButtonDisp::kGuideH;
constexpr float kGuideY[3] = {70, 130, 190};
constexpr float kPlateX = 1514, kPlateY = 70, kPlateU = 106, kPlateW = 512;
constexpr const char* kPopupFont = "vosk/text/Replay/replaypop_F0Japanese.narc";
constexpr const char* kPopupTable = "vosk/text/Replay/replaypopJapanese.mtx";
constexpr u16 kVersionMessage = 24;
// The version message holds this character where the number belongs; the constructor replaces each
// occurrence.
constexpr char16_t kVersionMarker = 9675;

constexpr const char* kInfoArchive = "gumo/replay/replay_info.narc";
constexpr const char* kTextBase = "vosk/text/network/networkpop";
constexpr const char* kTextSuffix = "Japanese.narc";
constexpr u32 kKeyP = 0x19;
constexpr u32 kPadToggle = 0x800;
// Compared with >=, so every later save-flow state closes the panels as well.
constexpr u32 kPlaybackEndState = 15;
// One row per Item, in enum order: the cast that places the text, the cast tinted with the item
// colour, and the cast whose image cell is the player's index. A new item needs its row at the
// same place.
const char* const kItemCasts[LayerControlReplayInfo::kItems][3] = {
    {"dani_sysfont", "dani_panel", "dani_logo"},         {"rate_sysfont", "rate_panel", "rate_logo"},
    {"syusshin_sysfont", "syusshin_panel", "syusshin_logo"}, {"league_sysfont", "league_panel", "league_logo"},
    {"tiiki_sysfont", "tiiki_panel", "tiiki_logo"},      {"zenkoku_sysfont", "zenkoku_panel", "zenkoku_logo"},
};
constexpr u8 kPanelColours[4][3] = {{125, 207, 255}, {255, 168, 168}, {138, 249, 138}, {255, 225, 97}};
constexpr u8 kItemColours[4][3] = {{39, 141, 214}, {224, 101, 138}, {84, 178, 71}, {204, 162, 55}};
// Follows the player cells 0 to 3, which Fill picks by player index.
constexpr i32 kCpuLogoCell = 4;
// Panel centres: one or two players, three or four.
constexpr float kPanels2[2][2] = {{474, 772}, {1450, 772}};
constexpr float kPanels4[4][2] = {{334, 751}, {752, 751}, {1172, 751}, {1590, 751}};

// Scales the 0-31 steps to the sprite's 0-255: 31 gives 255, and 16 gives 131.6, which the
// caller's cast cuts to 131.
float AlphaOf(u8 alpha31) { return static_cast<float>(alpha31) * 255.0f / 31.0f; }

// The cell begins at column u of the texture's top row. The texture may be null, as for the three
// guides, which get theirs in Update.
gumo::Sprite* MakeSprite(gumo::TaskBase* owner, gumo::ResTex* texture, float u, float w) {
  auto* s = new gumo::Sprite(owner, texture);
  const float cell[6] = {u, 0, w, kGuideH, 0, 0};
  s->SetCell(cell);
  s->SetLayer(InfoButtonDisp::kDrawLayer);
  s->SetVisible(false);
  return s;
}

}  // namespace

// ---- Button guide

InfoButtonDisp* InfoButtonDisp::Get() { return g_buttons; }

int InfoButtonDisp::GetSlotMember(int slot, bool keyboard) {
  if (slot < 0 || slot >= kSlots) return -1;
  return keyboard ? kKeyboardMembers[slot] : kPadMembers[slot];
}

InfoButtonDisp::InfoButtonDisp(gumo::TaskBase* owner, u32 sceneArchive, const u8* header, bool keyboard)
    : gumo::TaskBase(3, owner), keyboard_(keyboard) {
  // The newest object wins; the destructor's check keeps an older one from clearing this
  // registration.
  g_buttons = this;
  for (int slot = 0; slot < kSlots; ++slot) {
    // A slot that fails to load stays null, and Update tests for that before it makes the sprite
    // visible.
    textures_[slot] = gumo::ResTex::FromArchive(sceneArchive, GetSlotMember(slot, keyboard), 3);
    if (textures_[slot] != nullptr) textures_[slot]->Build(0);
  }
  for (int i = 0; i < 3; ++i) guides_[i] = MakeSprite(this, nullptr, 0, kGuideW);
  plate_ = MakeSprite(this, textures_[kVersionPlate].get(), kPlateU, kPlateW);
  plate_->SetPosition({kPlateX, kPlateY});
  history_ = MakeSprite(this, textures_[keyboard ? kHistoryKeyboard : kHistoryPad].get(), 0, kGuideW);
  history_->SetPosition({0, kGuideY[0]});

  // The version line.
  if (header != nullptr) {
    // Without a header the defaults stand: the pause guide is allowed and the version class is 0.
    showPauseGuide_ = header[Hdr::kGameType] != kGameEightPlayers;
    versionClass_ = GetReplayVersionClass(header[Hdr::kVersion]);
  }
  auto* text = new gumo::MessageManager(this, 1, 64);
  text->SetFontByName(kPopupFont, 0);
  text->LoadMessageTable(kPopupTable, 0);
  text->SetDrawLayer(0);
  text->SetScale(0.8f, 0.8f);
  text->SetColor(0xFFFFFFFFu);
  // Zeroed so that a message that is not found leaves an empty line for the loop below; the text
  // is then simply blank.
  char16_t line[64] = {};
  const gumo::message::ResText* table = text->GetMessageTable();
  const char16_t* message = table != nullptr ? table->GetMessage(0, kVersionMessage) : nullptr;
  if (message == nullptr || gumo::message::CopyMessagePlain(line, 64, message) == 0) {
    gumo::log::Error("replay info: no version line (message %u) in %s", kVersionMessage, kPopupTable);
  }
  char number[8];
  // Padded to two places, so class 5 becomes " 5" and class 12 stays "12".
  std::snprintf(number, sizeof number, "%2u", versionClass_);
  // A growing string, because a marker of one character turns into at least two.
  std::u16string shown;
  for (const char16_t* p = line; *p != 0; ++p) {
    if (*p == kVersionMarker) {
      for (const char* d = number; *d != 0; ++d) shown.push_back(static_cast<char16_t>(*d));
    } else {
      shown.push_back(*p);
    }
  }
  text->SetText(shown.c_str());
  text->SetPosition(1614, 74.5f);
  versionText_.Assign(text);
}

InfoButtonDisp::~InfoButtonDisp() {
  if (g_buttons == this) g_buttons = nullptr;
  versionText_.KillTask();
}

gumo::MessageManager* InfoButtonDisp::GetVersionText() const { return versionText_.As<gumo::MessageManager>(); }

void InfoButtonDisp::Update() {
  const Manager* m = GetManager();
  // Idle restores full alpha at once, without a fade in. Otherwise, also when there is no manager,
  // 31 falls to 0 in 31 frames.
  if (m != nullptr && m->IsPhaseIdle()) {
    guideAlpha_ = 31;
  } else if (guideAlpha_ > 0) {
    guideAlpha_--;
  }
  const Player* replay = GetReplayPlayer();
  const bool history = replay != nullptr && replay->IsHistoryShown();
  // The guides fill the free positions from the top: pause (while it shows), then speed and
  // player info while the alpha lasts. The battle history's own guide, made after them, draws
  // over the top one while the history is shown.
  int position = 0;
  // Takes the next free sprite, so a guide that is left out leaves no gap: without the pause
  // guide, speed moves up to y 70 and player info to y 130. A slot without a texture still uses up
  // its position.
  auto place = [&](int slot) {
    if (position >= 3) return;
    gumo::Sprite* s = guides_[position++];
    // Set on every call, since the same sprite can serve a different slot from one frame to the
    // next.
    s->SetTexture(textures_[slot].get());
    s->SetPosition({0, kGuideY[position - 1]});
    s->alpha = static_cast<u8>(AlphaOf(guideAlpha_));
    s->SetVisible(textures_[slot] != nullptr);
  };
  if (guideAlpha_ >= 1 && showPauseGuide_) place(kPause);
  if (guideAlpha_ > 0) {
    place(kSpeed);
    place(kInfo);
  }
  // Sprites not dealt out in this frame would otherwise keep showing their last guide.
  for (int i = position; i < 3; ++i) guides_[i]->SetVisible(false);
  plate_->SetVisible(textures_[kVersionPlate] != nullptr);
  history_->alpha = 255;
  history_->SetVisible(history && history_->GetTexture() != nullptr);
}

// ---- One player's panel

LayerControlReplayInfo::LayerControlReplayInfo(InfoDispTask* owner, gumo::TideWalkScenePlayer* player, u32 index,
                                               float x, float y)
    : gumo::TaskBase(8, owner), player_(player), index_(index), x_(x), y_(y) {
  // The text boxes below bind to casts of this layer, so it has to be fetched first.
  layer_ = player->GetLayer("info");
  for (int i = 0; i < kItems; ++i) {
    boxes_[i] = std::make_unique<gumo::CastTextBox>(this, 0, kTextLayer, false);
    gumo::TideWalkCastHandle cast = layer_.GetCast(kItemCasts[i][0]);
    boxes_[i]->BindCast(cast, true);
    boxes_[i]->ReadCastColor();
    boxes_[i]->LoadFontAndText(kTextBase, kTextSuffix, true, nullptr);
    boxes_[i]->SetVisible(false);
    // Four characters: the three dashes and the terminator.
    std::copy_n(u"---", 4, texts_[i]);
  }
}

LayerControlReplayInfo::~LayerControlReplayInfo() {
  // The boxes are bound to casts of the layer, so they go before its reference is released.
  for (auto& b : boxes_) b.reset();
  layer_.ReleaseRef();
}

// Stores the value in the form ApplyItem needs. A rate of 1520 becomes the text "1520", while the
// same value for the hometown would select message 1520.
void LayerControlReplayInfo::SetItemValue(int item, i32 value) {
  if (!Valid(item)) return;
  if (value < 0) {
    modes_[item] = 1;
    std::copy_n(u"---", 4, texts_[item]);
  } else if (item == kRankStep || item == kHometown || item == kAffiliation) {
    modes_[item] = 0;
    // Capped so that a large value cannot wrap round to the number of another message.
    messages_[item] = static_cast<u16>(std::min<i32>(value, 0xFFFF));
  } else {
    modes_[item] = 1;
    const std::string digits = std::to_string(value);
    size_t n = 0;
    // Leaves room for the terminator in the 16 characters; an i32 that is not negative has at most
    // 10 digits.
    for (; n < digits.size() && n < 15; ++n) texts_[item][n] = static_cast<char16_t>(digits[n]);
    texts_[item][n] = 0;
  }
  ApplyItem(item);
}

// Pushes an item's stored value and its cast's current position into the text box. Update repeats
// this each frame, so the text keeps up with a cast that the animation moves.
void LayerControlReplayInfo::ApplyItem(int item) {
  gumo::CastTextBox* box = GetTextBox(item);
  if (box == nullptr) return;
  box->ReadCastPosition();
  if (modes_[item] == 0) {
    box->SetMessage(0, messages_[item]);
  } else {
    box->SetTextString(texts_[item]);
  }
  // The text must be set before this point, because the scale depends on its width. A hometown of
  // width 320 keeps 0.8, and one of 321 gets 0.64.
  float scale = 0.8f;
  if (item == kHometown) {
    const gumo::MessageManager* m = box->Manager();
    if (m != nullptr && m->HasText() && m->GetTextWidth(m->CurrentText()) > 320) scale = 0.64f;
  }
  box->SetScale(scale, scale);
  // The same point that the panel's scene player was given as its position.
  box->SetOffset(x_, y_);
  box->Apply();
}

void LayerControlReplayInfo::ShowTexts(bool shown) {
  for (auto& b : boxes_) b->SetVisible(shown);
}

// Works from any state: called during the out animation, it replaces kHiding, so Update no longer
// hides the layer when an animation ends.
void LayerControlReplayInfo::Show() {
  layer_.SetVisible(true);
  ShowTexts(true);
  state_ = kShowing;
  layer_.PlayAnimation(layer_.GetAnimationId("in"), true);
}

// Only starts the out animation. The layer and its texts stay visible until Update sees the
// animation end.
void LayerControlReplayInfo::Hide() {
  if (state_ == kHidden) return;
  state_ = kHiding;
  layer_.PlayAnimation(layer_.GetAnimationId("out"), true);
}

void LayerControlReplayInfo::Update() {
  if (!layer_) return;
  // Runs in every state, so the texts are already in place when Show makes them visible.
  for (int i = 0; i < kItems; ++i) ApplyItem(i);
  switch (state_) {
    case kShowing:
      if (layer_.IsAnimationEnded()) {
        layer_.PlayAnimation(layer_.GetAnimationId("loop"), true);
        state_ = kShown;
      }
      break;
    case kHiding:
      if (layer_.IsAnimationEnded()) {
        layer_.SetVisible(false);
        ShowTexts(false);
        state_ = kHidden;
      }
      break;
    default:
      break;
  }
}

// ---- The panels

InfoDispTask* InfoDispTask::Get() { return g_panels; }

InfoDispTask::InfoDispTask(gumo::TaskBase* owner, const u8* header, const Main::IMatchInput* input)
    : gumo::TaskBase(3, owner), input_(input) {
  g_panels = this;
  // Leaves enabled_ false and the panel count at 0, so Update never reacts to the toggle.
  if (header == nullptr) return;
  // A count of 0 still gives one panel, and a count of 8 gives four.
  panelCount_ = std::clamp<u32>(header[Hdr::kPlayerCount], 1, kMaxPanels);
  const bool wide = panelCount_ >= 3;
  const u32 archive = gumo::file::ArchiveOpen(kInfoArchive, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("replay info: missing archive \"%s\"", kInfoArchive);
    panelCount_ = 0;
    return;
  }
  project_ = std::make_unique<gumo::ResTideWalkProject>(this, archive, wide ? 4 : 2, wide ? 5 : 3, 3);
  gumo::file::ArchiveRelease(archive);
  const char* scene = wide ? "replay_4p" : "replay_2p";
  for (u32 n = 0; n < panelCount_; ++n) {
    players_[n] = std::make_unique<gumo::TideWalkScenePlayer>(this, project_.get(), scene);
    if (!players_[n]->HasScene()) {
      gumo::log::Error("replay info: \"%s\" has no scene \"%s\"", kInfoArchive, scene);
      // Keeps the panels made so far: a failure at n = 1 leaves one panel, which Fill still fills.
      panelCount_ = n;
      players_[n].reset();
      break;
    }
    const float x = wide ? kPanels4[n][0] : kPanels2[n][0];
    const float y = wide ? kPanels4[n][1] : kPanels2[n][1];
    players_[n]->SetPosition(x, y);
    players_[n]->SetLayer(kPanelLayer);
    panels_[n].Assign(new LayerControlReplayInfo(this, players_[n].get(), n, x, y));
  }
  Fill(header);
}

InfoDispTask::~InfoDispTask() {
  if (g_panels == this) g_panels = nullptr;
  // Users go before what they use: the panels hold layers of the scene players, and the scene
  // players were built from the project.
  for (gumo::TaskHandle& p : panels_) p.KillTask();
  for (auto& p : players_) p.reset();
  project_.reset();
}

LayerControlReplayInfo* InfoDispTask::GetPanel(u32 n) const {
  return n < kMaxPanels ? panels_[n].As<LayerControlReplayInfo>() : nullptr;
}

// Sets colours, logos and values for each panel, and decides whether the panels may be shown at
// all.
void InfoDispTask::Fill(const u8* header) {
  const bool eight = header[Hdr::kGameType] == kGameEightPlayers;
  enabled_ = !eight;
  for (u32 n = 0; n < panelCount_; ++n) {
    LayerControlReplayInfo* panel = GetPanel(n);
    if (panel == nullptr) continue;
    gumo::TideWalkLayerHandle layer = panel->GetLayer();
    layer.SetVisible(false);
    // The summaries are records of fixed size in player order, so player 2 starts two record sizes
    // after the first.
    const u8* s = header + Hdr::kSummaries + Sum::kSize * n;
    const bool cpu = s[Sum::kCpu] != 0;
    const bool hide = eight || s[Sum::kLeagueByte] == 0 || (panelCount_ < 3 && cpu);
    panel->SetHideValues(hide);
    const u32 colour = n % 4;
    layer.GetCast("panel_color").SetColorRGB(kPanelColours[colour][0], kPanelColours[colour][1], kPanelColours[colour][2]);
    // A CPU gets the CPU logo only when its values are hidden too. In a match of three, a CPU with
    // a league byte other than 0 keeps its player cell.
    layer.GetCast("player_logo").SetImageCell(cpu && hide ? kCpuLogoCell : static_cast<i32>(n));
    for (int i = 0; i < LayerControlReplayInfo::kItems; ++i) {
      layer.GetCast(kItemCasts[i][1]).SetColorRGB(kItemColours[colour][0], kItemColours[colour][1], kItemColours[colour][2]);
      layer.GetCast(kItemCasts[i][2]).SetImageCell(static_cast<i32>(n));
    }
    if (hide) {
      // All items turn to dashes, and the rest of the summary is not read.
      for (int i = 0; i < LayerControlReplayInfo::kItems; ++i) panel->SetItemValue(i, -1);
      continue;
    }
    const u16 rate = Get16(s + Sum::kLeagueRate);
    const u8 hometown = GetSummaryHometown(s);
    // A stored rank above 0x7FFFFFFF turns negative here and so fails the test for at least 1
    // below.
    const i32 regional = static_cast<i32>(Get32(s + Sum::kRanking2));
    const i32 national = static_cast<i32>(Get32(s + Sum::kRanking1));
    // Two steps: the rate gives the rank step, and the step gives the number of its message.
    panel->SetItemValue(LayerControlReplayInfo::kRankStep, static_cast<i32>(Online::DanniTextId(Online::RateToDanni(rate))));
    panel->SetItemValue(LayerControlReplayInfo::kRate, rate);
    panel->SetItemValue(LayerControlReplayInfo::kHometown, static_cast<i32>(Online::HometownTextId(hometown)));
    panel->SetItemValue(LayerControlReplayInfo::kAffiliation, static_cast<i32>(Online::AffiliationTextId(s[Sum::kLeagueByte])));
    panel->SetItemValue(LayerControlReplayInfo::kRegionalRank, hometown != 0 && regional >= 1 ? regional : -1);
    panel->SetItemValue(LayerControlReplayInfo::kNationalRank, national >= 1 ? national : -1);
  }
}

void InfoDispTask::SetShown(bool shown) {
  // A repeated call must not start the in or out animation again.
  if (shown == shown_) return;
  // Only showing is refused; hiding goes through even when the panels are disabled.
  if (shown && !enabled_) return;
  shown_ = shown;
  for (u32 n = 0; n < panelCount_; ++n) {
    LayerControlReplayInfo* panel = GetPanel(n);
    if (panel == nullptr) continue;
    if (shown) {
      panel->Show();
    } else {
      panel->Hide();
    }
  }
}

void InfoDispTask::Update() {
  // The panels go when the replay has ended: its end message or the after-match menu is up.
  const Player* replay = GetReplayPlayer();
  const PauseMenu* menu = PauseMenu::Get();
  // Tested before the input check, so the panels also close when there is no input object. Panels
  // toggled on after the end start to close at the next Update.
  if (shown_ && ((replay != nullptr && replay->GetSaveFlow().GetState() >= kPlaybackEndState) ||
                 (menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu()))) {
    SetShown(false);
  }
  if (!enabled_ || input_ == nullptr) return;
  const u32 pad = input_->GetMainPad();
  // One condition for both devices, so key and button triggered in the same frame toggle once, not
  // twice.
  if (input_->IsKeyTriggered(kKeyP) || (input_->GetTriggered(pad) & kPadToggle) != 0) Toggle();
}

}  // namespace Gumo::Replay
