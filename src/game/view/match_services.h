// The services the match scene root hands the match sequence: its presentation (fades, the
// round-start effect, cut-ins, the pause and after-match menu, the loading screen) and the
// system services of a real match (statistics, rich presence, save writes, the user registry).
#pragma once
#include "src/game/main/services.h"
#include "src/system/core/task.h"
#include "src/system/user/rich_presence.h"

namespace Gumo::P2P {

class cGumo2P;

class MatchPresentation final : public Main::IMatchPresentation {
 public:
  ~MatchPresentation() override;
  void SetRoot(cGumo2P* root) { root_ = root; }
  // Takes a hold on the loading screen (kind 2).
  void AcquireLoadingScreen();
  bool HoldsLoadingScreen() const { return loadingToken_ != 0; }

  // Screen 0's brightness, one step a call.
  bool FadeToBlack(u16 frames) override;
  bool FadeToNormal(u16 frames) override;
  // Forwarded to the root's effect and cut-in objects.
  void PlayGameStart() override;
  bool IsGameStartDone() override;
  void PlayStartCutIn() override;
  void ReleaseCutIns() override;
  // The process's loading screen (inactive when it was never created, e.g. headless).
  bool IsNowLoadingActive() override;
  void CloseNowLoading() override;
  bool IsNowLoadingClosed() override;
  void ReleaseLoadingToken() override;
  // Shows or hides a played replay's player panels (replay_info.h).
  void ToggleReplayInfo() override;
  Main::IPauseMenu* GetPauseMenu() override;
  Main::ISetCounter* GetSetCounter() override;
  // The handicap menu under the root, with its two textures (handicap_menu.h).
  Main::IHandicapMenu* OpenHandicapMenu() override;
  void CloseHandicapMenu() override;
  // One line of text over the top of the match until the scene ends.
  void ShowReplayCut(bool recorded) override;

 private:
  cGumo2P* root_ = nullptr;
  gumo::TaskHandle handicapMenu_;
  bool replayCutShown_ = false;
  uint8_t loadingToken_ = 0;
};

class GameMatchSystem final : public Main::IMatchSystem {
 public:
  void StartStatsMatch() override;
  void BeginStatsMatch() override;
  void EndStatsMatch() override;
  // To the statistics service (stats.h).
  void ReportElapsed(u32 kind) override;
  void ReportPlayTime() override;
  void SetRichPresence(u32 kind) override;
  void PauseSeAndVoices() override;
  // The overlay that stands in for the store's (the invitation question) has the input.
  bool IsStoreOverlayOpen() const override;
  bool IsSaveWritePending() const override;
  // The save icon's sub-thread display says it shows.
  bool IsSaveIconShowing() const override;
  void WriteGameSave() override;
  MenuReturnMemory* ReturnMemory() override;
  bool IsMatchUserLeft() const override;

 private:
  gumo::RichPresenceState presence_;
};

}  // namespace Gumo::P2P
