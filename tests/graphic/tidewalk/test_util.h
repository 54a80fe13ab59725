// Builds a project from a text description for the tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/graphic/tidewalk/draw.h"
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

// Keeps a copy of every cell the library hands to its drawing, one batch per call.
struct CellRecorder : TideWalk::DrawInterface {
  std::vector<std::vector<TideWalk::Cell>> batches;
  std::vector<std::vector<float>> fades;
  void DrawCells2D(const TideWalk::Cell* c, uint32_t n, const std::vector<TideWalk::TextureList>*) override {
    batches.emplace_back(c, c + n);
  }
  void DrawCells3D(const TideWalk::Cell* c, uint32_t n, const std::vector<TideWalk::TextureList>*) override {
    batches.emplace_back(c, c + n);
  }
  void SetReflectionFade(const float* f) override { fades.emplace_back(f, f + 8); }
  size_t CellCount() const {
    size_t n = 0;
    for (const auto& b : batches) n += b.size();
    return n;
  }
};

}  // namespace tidewalk_test
