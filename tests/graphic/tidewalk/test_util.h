// Builds a project from a text description for the tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/graphic/tidewalk/project.h"
#include "tools/uibuild/uibuild.h"

namespace tidewalk_test {

inline std::vector<uint8_t> BuildBytes(const std::string& text) {
  std::string error;
  std::vector<uint8_t> bytes = gumo::uibuild::BuildProjectFromText(text, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

inline TideWalk::ProjectRef LoadText(const std::string& text) {
  std::vector<uint8_t> bytes = BuildBytes(text);
  std::string error;
  TideWalk::ProjectRef p = TideWalk::LoadProjectFromMemory(bytes.data(), bytes.size(), false, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

}  // namespace tidewalk_test
