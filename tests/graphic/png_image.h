// Small RGBA8 PNG reading and writing for golden-image tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace gumo::test {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

bool WritePng(const std::string& path, const Image& img);
bool ReadPng(const std::string& path, Image* img);

// Compares with a golden PNG under a tolerance: a pixel differs when any channel is off by more
// than `channelTolerance`; at most `maxDifferentFraction` of the pixels may differ. With the
// environment variable GUMO_UPDATE_GOLDENS set the golden is (re)written instead. On a mismatch
// the actual picture is written next to the test binary as <name>.actual.png.
::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name,
                                         int channelTolerance = 4,
                                         double maxDifferentFraction = 0.005);

}  // namespace gumo::test
