// Attract-demo panel: during the attract demo (game type 3) the demo overlay scene shows over the
// CPU match, with a looping start-button prompt that looks like the input device in use (the
// keyboard and mouse, or a game pad), and the league's top list that the player's game last
// downloaded, five lines a page.
//
// Scene "Advertisedemo" of "title/Advertisedemo.narc" (project 0, texture pack 1), on screen 0,
// draw layer 1. "Start_Button" loops "loop" and takes the first frame of "typ_keyboard" or
// "typ_gamepad" every frame; "Update" shows as authored; "Base" and "Fade" stay hidden.
// A task of layer 6 under the match scene root. A left click (consumed) or the Return key marks
// keyboard and mouse as the device in use.
//
// The ranking: the network save block keeps two top lists (national at byte 8, hometown at byte
// 760; 20 rows: names, rates, positions, and the row count). With bit 8 of the option word (a
// hometown is set) the demos take the two lists in turn (a global selector: the hometown list when
// it is set, then clear; else the national list, then set; an empty list taken sets it); without
// it the national list. A taken list with rows activates the panel: "Ranking_panel" (national) or
// "Ranking_panel2" (hometown) shows with its title, and the pages of five rows ("Rank1".."Rank4"
// for pages 0-3) count down to the top: the last page with rows first, every 300 frames the page
// before it ("out" on the old page's layer, "in" on the new one), after page 0 the last again.
// Texts: the first list (position and name of each row) and the second (the rate) are 20
// SystemTextControls each on the page layers' casts "sysfont_name0".."4" and "sysfont_rate0".."4";
// the title is one more on the panel's "sysfont_title". Words come from
// "vosk/text/ingame/advrankingJapanese.mtx" (group 0: 0 the national title, 1 the hometown title,
// 2 the position format with one "%d").
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/text/system_text.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo
namespace gumo::message {
class ResText;
}

namespace Gumo::P2P {

class AdvRanking final : public gumo::TaskBase {
 public:
  static constexpr const char* kArchive = "title/Advertisedemo.narc";
  static constexpr const char* kTextTable = "vosk/text/ingame/advrankingJapanese.mtx";
  static constexpr uint8_t kReturnKey = 28;  // DirectInput key code
  static constexpr int kRows = 20;
  static constexpr int kRowsPerPage = 5;
  static constexpr uint16_t kPageFrames = 300;
  static constexpr uint32_t kOptionHometownSet = 1u << 8;
  // The two top lists of the network save block (752 bytes each).
  static constexpr uint32_t kNationalList = 8, kHometownList = 760;
  static constexpr uint32_t kListRates = 680, kListPositions = 720, kListRowCount = 748;

  // shown: the root's flag (it changes nothing).
  AdvRanking(gumo::TaskBase* root, bool shown);
  ~AdvRanking() override;
  void Update() override;

  gumo::TideWalkScenePlayer* GetScenePlayer() const { return player_.get(); }
  bool IsActive() const { return active_ != 0; }
  // 0 the national list, 1 the hometown list.
  int GetSource() const { return source_; }
  uint16_t GetPage() const { return page_; }
  uint16_t GetPageTimer() const { return pageTimer_; }
  int GetRowCount() const { return rowCount_; }
  const gumo::SystemTextControl& GetNameText(int line) const { return names_[line]; }
  const gumo::SystemTextControl& GetRateText(int line) const { return rates_[line]; }
  const gumo::SystemTextControl& GetTitleText() const { return title_; }
  // The selector the next demo reads (true: it takes the hometown list when bit 8 is set).
  static bool GetSourceSelector();
  // test seam: the selector as at start-up.
  static void ResetSourceSelector();

 private:
  void Activate(const uint8_t* list);
  void ShowPage(uint16_t page);
  uint16_t LastPage() const;

  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> player_;
  uint16_t pageTimer_ = kPageFrames;
  uint16_t page_ = 3;
  uint8_t active_ = 0;
  gumo::SystemTextControl names_[kRows];
  gumo::SystemTextControl rates_[kRows];
  gumo::SystemTextControl title_;
  int source_ = 0;
  int rowCount_ = 0;
};

}  // namespace Gumo::P2P
