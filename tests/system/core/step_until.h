// Frames stepped until a condition holds. Tests wait for what they draw or read, never for a fixed
// number of frames: a faster build, or a background thread that is slower this time, outruns the
// count and the test captures a picture whose part has not arrived yet.
#pragma once
#include <gtest/gtest.h>

#include <string_view>

namespace gumo::test {

// Runs step() until done() holds; a failure naming what was awaited once maxFrames steps have run
// without it. Give a generous bound: it only decides how long a broken build hangs.
template <class Step, class Done>
::testing::AssertionResult StepUntil(Step&& step, Done&& done, int maxFrames, std::string_view what) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return ::testing::AssertionSuccess();
        step();
    }
    if (done()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": not there after " << maxFrames << " frames";
}

}  // namespace gumo::test
