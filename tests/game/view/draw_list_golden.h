// Golden draw lists: a frame drawn on the recording device written as text, one line per batch
// (its texture, blend and depth state) and one line per primitive (vertex count, bounding box in
// target pixels, texels of its first and last vertex, depth and colour of its first vertex). Primitives
// are recovered from a batch's triangles: a triangle whose first index lies past every index of
// the primitive before starts a new one. Textures are named by the caller's labels, else by their
// size.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/platform/gpu/recording_device.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P2P::Testing {

class DrawListText {
 public:
  explicit DrawListText(const gumo::gpu::RecordingDevice* device) : device_(device) {}
  // Names a texture in the listing (nothing for null or a texture without a device texture).
  void Label(const gumo::ResTex* texture, const std::string& name);
  // The recorded draws as text.
  std::vector<std::string> Lines() const;

 private:
  std::string TextureName(uint32_t id) const;
  const gumo::gpu::RecordingDevice* device_;
  std::map<uint32_t, std::string> labels_;
};

// Compares lines with the golden text file tests/game/view/golden/<name>.txt (rewritten instead
// when GUMO_UPDATE_GOLDENS is set); on a mismatch the actual lines are written next to the test
// binary as <name>.actual.txt and the first differences are reported.
::testing::AssertionResult MatchesGoldenText(const std::vector<std::string>& lines, const std::string& name);

}  // namespace Gumo::P2P::Testing
