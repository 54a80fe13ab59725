// The system services a real match hands its sequence: the statistics reports reach the
// statistics service, and the save icon is asked through its sub-thread display.
#include "src/game/view/match_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/system/core/subthread.h"
#include "src/system/user/stats.h"

namespace Gumo::P2P {
namespace {

// Holds only a borrowed pointer to the test's vector: the session takes the recorder itself
// through a unique_ptr, so the test reads the calls from the vector after the session has ended.
struct RecordingStats final : gumo::IStats {
  explicit RecordingStats(std::vector<std::string>* calls) : calls_(calls) {}
  bool ReportElapsed(int kind) override {
    calls_->push_back("elapsed " + std::to_string(kind));
    return false;
  }
  bool ReportPlayTime() override {
    calls_->push_back("play time");
    return false;
  }
  std::vector<std::string>* calls_;
};

// Each report appends one line, so comparing the whole vector checks the order and the kind passed
// on, and that the call after the session's end added no fourth entry.
TEST(GameMatchSystem, ElapsedAndPlayTimeReachTheStatisticsService) {
  std::vector<std::string> calls;
  gumo::StartStatsSessionWith(std::make_unique<RecordingStats>(&calls));
  GameMatchSystem system;
  system.ReportElapsed(0);
  system.ReportElapsed(1);
  system.ReportPlayTime();
  gumo::EndStatsSession();
  system.ReportPlayTime();  // no session: nothing, no crash
  EXPECT_EQ(calls, (std::vector<std::string>{"elapsed 0", "elapsed 1", "play time"}));
}

// At namespace scope so that the display's lambda can read it without a capture.
bool g_iconShows = false;

TEST(GameMatchSystem, TheSaveIconIsShowingWhileItsDisplaySaysSo) {
  GameMatchSystem system;
  EXPECT_FALSE(system.IsSaveIconShowing());  // no display registered
  gumo::SubThreadDisplay display;
  display.isShowing = [] { return g_iconShows; };
  gumo::SetSubThreadDisplay(gumo::SubThreadDisplaySlot::kSaveIcon, display);
  EXPECT_FALSE(system.IsSaveIconShowing());
  // Only the flag changes here, with no new registration, so the next check passes only if the
  // callback is asked again.
  g_iconShows = true;
  EXPECT_TRUE(system.IsSaveIconShowing());
  gumo::SubThreadDisplay loading;
  loading.isShowing = [] { return true; };
  gumo::SetSubThreadDisplay(gumo::SubThreadDisplaySlot::kLoadingScreen, loading);
  // The two displays now disagree, so an answer taken from the wrong slot would be true.
  g_iconShows = false;
  EXPECT_FALSE(system.IsSaveIconShowing()) << "the loading screen is not the save icon";
  // Empty displays replace both lambdas so that they do not stay registered for later tests.
  gumo::SetSubThreadDisplay(gumo::SubThreadDisplaySlot::kSaveIcon, {});
  gumo::SetSubThreadDisplay(gumo::SubThreadDisplaySlot::kLoadingScreen, {});
}

}  // namespace
}  // namespace Gumo::P2P
