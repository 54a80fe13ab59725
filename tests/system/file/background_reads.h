// The file part of a test's frame: the background reads requested so far land before the frame
// runs, as the frame loop completes them before its tasks. A test steps its frames far faster than
// the game's 60 a second, and a read takes however long the machine makes it: waiting for the reads
// here (not for a number of frames) gives the same frames, and the same picture, every run.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/system/file/archive.h"

namespace gumo::test {

// Completes every background read, waiting for those still running; a read that has not finished
// after 30 s fails the test (and is left pending).
inline void LandBackgroundReads() {
    const auto start = std::chrono::steady_clock::now();
    file::FileRequestPoll();
    while (file::IsAnyFileRequestPending()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
            ADD_FAILURE() << "a background file read did not finish within 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        file::FileRequestPoll();
    }
}

}  // namespace gumo::test
