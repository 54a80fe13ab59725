// The overlays of a replay while it plays: the button guide with the replay's version line
// (InfoButtonDisp) and the players' profile panels (InfoDispTask with one LayerControlReplayInfo
// per player), which the viewer shows and hides with the P key or pad button 0x800.
//
// The match scene root makes both when it plays a replay; each registers itself (Get) while it
// lives.
//
// Rules of these overlays:
// - Guide textures are members of the scene archive "gumo/gumo2P/gumo2P.narc", by input device:
//   pad 49 (pause), 57 (speed), 53 (player info), 46 (version plate), 54 (battle history);
//   keyboard 47, 48, 51, 46, 58 (the history on the keyboard is slot 5).
// - The guide's alpha (0-31) is 31 while the match manager is idle between phases and falls by one
//   a frame otherwise; the pause guide shows only in matches of at most four players.
// - Panels come from "gumo/replay/replay_info.narc" (projects 2/3 for one or two players, 4/5 for
//   more), scene "replay_2p" or "replay_4p", layer "info"; texts in
//   "vosk/text/network/networkpop_F3Japanese.narc" with "networkpopJapanese.mtx".
// - A panel hides its values ("---") when the match had five to eight players, the player has no
//   league record (summary byte 44 is 0), or, in a match of at most two players, the player is a
//   CPU; ranks below 1 also show "---", and the regional rank only shows with a hometown.
// - The panels cannot be shown in a five-to-eight-player replay, and they go when the replay
//   has ended.
// - Main thread only.
#pragma once
#include <array>
#include <memory>

#include "src/game/main/services.h"
#include "src/game/view/replay_cells.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/task.h"

namespace gumo {
class CastTextBox;
class MessageManager;
class ResTex;
class ResTideWalkProject;
class Sprite;
}  // namespace gumo

namespace Gumo::Replay {

class InfoButtonDisp final : public gumo::TaskBase {
 public:
  enum Slot { kPause = 0, kSpeed = 1, kInfo = 2, kVersionPlate = 3, kHistoryPad = 4, kHistoryKeyboard = 5 };
  static constexpr int kSlots = 6;
  static constexpr u8 kDrawLayer = 9;
  // A guide's size on the screen and in its texture.
  static constexpr float kGuideW = P2P::ReplayGuideArt::kWidth, kGuideH = P2P::ReplayGuideArt::kHeight;

  // header: the replay's image (its header fields); keyboard: the viewer plays on the keyboard.
  InfoButtonDisp(gumo::TaskBase* owner, u32 sceneArchive, const u8* header, bool keyboard);
  ~InfoButtonDisp() override;
  void Update() override;

  u8 GetGuideAlpha() const { return guideAlpha_; }
  u32 GetVersionClass() const { return versionClass_; }
  bool ShowsPauseGuide() const { return showPauseGuide_; }
  // The member of the scene archive a slot uses with this device.
  static int GetSlotMember(int slot, bool keyboard);
  const gumo::Sprite* GetGuide(int position) const { return position >= 0 && position < 3 ? guides_[position] : nullptr; }
  const gumo::Sprite* GetVersionPlate() const { return plate_; }
  const gumo::Sprite* GetHistoryGuide() const { return history_; }
  gumo::MessageManager* GetVersionText() const;
  // Whether the guides are the keyboard's version (else the pad's).
  bool IsKeyboardVersion() const { return keyboard_; }

  static InfoButtonDisp* Get();

 private:
  bool keyboard_;
  bool showPauseGuide_ = true;
  u8 guideAlpha_ = 31;
  u32 versionClass_ = 0;
  std::array<std::unique_ptr<gumo::ResTex>, kSlots> textures_;
  gumo::Sprite* guides_[3] = {};
  gumo::Sprite* plate_ = nullptr;
  gumo::Sprite* history_ = nullptr;
  gumo::TaskHandle versionText_;
};

class InfoDispTask;

// One player's panel.
class LayerControlReplayInfo final : public gumo::TaskBase {
 public:
  enum Item { kRankStep = 0, kRate, kHometown, kAffiliation, kRegionalRank, kNationalRank, kItems };
  enum State : u32 { kHidden = 0, kShowing = 1, kShown = 2, kHiding = 3 };
  static constexpr u8 kTextLayer = 9;

  LayerControlReplayInfo(InfoDispTask* owner, gumo::TideWalkScenePlayer* player, u32 index, float x, float y);
  ~LayerControlReplayInfo() override;
  void Update() override;

  // value < 0: "---"; else a message number (items 0, 2, 3) or a number shown as text.
  void SetItemValue(int item, i32 value);
  void SetHideValues(bool hide) { hideValues_ = hide; }
  bool AreValuesHidden() const { return hideValues_; }
  void Show();
  void Hide();
  u32 GetState() const { return state_; }
  u32 GetIndex() const { return index_; }
  const gumo::TideWalkLayerHandle& GetLayer() const { return layer_; }
  // Item's mode (0 message number, 1 text), message number and text.
  u32 GetItemMode(int item) const { return Valid(item) ? modes_[item] : 0; }
  u16 GetItemMessage(int item) const { return Valid(item) ? messages_[item] : 0; }
  const char16_t* GetItemText(int item) const { return Valid(item) ? texts_[item] : u""; }
  gumo::CastTextBox* GetTextBox(int item) const { return Valid(item) ? boxes_[item].get() : nullptr; }

 private:
  static bool Valid(int item) { return item >= 0 && item < kItems; }
  void ApplyItem(int item);
  void ShowTexts(bool shown);

  gumo::TideWalkScenePlayer* player_;
  gumo::TideWalkLayerHandle layer_;
  bool hideValues_ = false;
  u32 state_ = kHidden;
  u32 index_;
  std::array<std::unique_ptr<gumo::CastTextBox>, kItems> boxes_;
  u16 messages_[kItems] = {};
  char16_t texts_[kItems][16] = {};
  u32 modes_[kItems] = {0, 1, 0, 0, 1, 1};
  float x_, y_;
};

class InfoDispTask final : public gumo::TaskBase {
 public:
  static constexpr int kMaxPanels = 4;
  static constexpr u8 kPanelLayer = 9;

  // header: the replay's image; input: the viewer's keys and pads (not owned).
  InfoDispTask(gumo::TaskBase* owner, const u8* header, const Main::IMatchInput* input);
  ~InfoDispTask() override;
  void Update() override;

  void SetShown(bool shown);
  void Toggle() { SetShown(!shown_); }
  bool IsShown() const { return shown_; }
  bool IsEnabled() const { return enabled_; }
  u32 GetPanelCount() const { return panelCount_; }
  LayerControlReplayInfo* GetPanel(u32 n) const;

  static InfoDispTask* Get();

 private:
  void Fill(const u8* header);

  const Main::IMatchInput* input_;
  bool shown_ = false;
  bool enabled_ = false;
  u32 panelCount_ = 0;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> players_[kMaxPanels];
  gumo::TaskHandle panels_[kMaxPanels];
};

}  // namespace Gumo::Replay
