/*
 * Turns the draws captured by a recording device into stable text, then compares that text with a
 * stored golden file. Lines() walks the batches in recorded order and splits each one's index list
 * into primitives, asking TextureName() for a readable texture name. Labels therefore have to be
 * set before Lines() is called. MatchesGoldenText() works on plain lines and knows nothing of the
 * device.
 */
#include "tests/game/view/draw_list_golden.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "src/graphic/res_tex.h"

namespace Gumo::P2P::Testing {
namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is cut at 255 characters, the buffer less its terminator.
std::string Format(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// -0.0 prints as 0.0.
float Clean(float v) { return v == 0.0f ? 0.0f : v; }

}  // namespace

void DrawListText::Label(const gumo::ResTex* texture, const std::string& name) {
  // Labels are keyed by device texture id, so labelling the same texture again replaces its
  // earlier name.
  if (texture != nullptr && texture->DeviceTexture() != 0) labels_[texture->DeviceTexture()] = name;
}

// A label wins over the size, and an id that is neither labelled nor among the device's textures
// becomes "target".
std::string DrawListText::TextureName(uint32_t id) const {
  if (id == 0) return "none";
  if (auto it = labels_.find(id); it != labels_.end()) return it->second;
  for (const auto& [tid, record] : device_->textures) {
    if (tid == id) return Format("tex%ux%u", record.desc.width, record.desc.height);
  }
  return "target";
}

std::vector<std::string> DrawListText::Lines() const {
  std::vector<std::string> out;
  for (const gumo::gpu::RecordedDraw& d : device_->draws) {
    // With no matching texture record the size stays 1 by 1, so the uv values print unscaled.
    float texW = 1, texH = 1;
    for (const auto& [tid, record] : device_->textures) {
      if (tid == d.tex[0]) {
        texW = static_cast<float>(record.desc.width);
        texH = static_cast<float>(record.desc.height);
      }
    }
    out.push_back(Format("draw program=%d tex=%s blend=%d:%d:%d depth=%d:%d:%d", static_cast<int>(d.program),
                         TextureName(d.tex[0]).c_str(), d.blend.enable ? 1 : 0, static_cast<int>(d.blend.src),
                         static_cast<int>(d.blend.dst), d.ds.depthTest ? 1 : 0, d.ds.depthWrite ? 1 : 0,
                         static_cast<int>(d.ds.depthFunc)));
    size_t t = 0;
    while (t + 2 < d.indices.size()) {
      // One primitive: triangles until one starts past every index seen in it.
      uint32_t lo = d.indices[t], hi = d.indices[t];
      size_t u = t;
      for (; u + 2 < d.indices.size(); u += 3) {
        // Indices 0,1,2, 2,1,3, 4,5,6 split before the 4: the first two triangles raise hi to 3,
        // and 4 lies past it. The u > t test lets the first triangle through, so each pass
        // consumes at least one.
        if (u > t && d.indices[u] > hi) break;
        for (int k = 0; k < 3; ++k) {
          lo = std::min(lo, d.indices[u + k]);
          hi = std::max(hi, d.indices[u + k]);
        }
      }
      if (d.vertices.empty()) break;
      hi = std::min<uint32_t>(hi, static_cast<uint32_t>(d.vertices.size() - 1));
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (uint32_t i = lo; i <= hi; ++i) {
        const gumo::gpu::Vertex& v = d.vertices[i];
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        // The sign is flipped before taking min and max, so y0 remains the smaller value.
        y0 = std::min(y0, -v.y);
        y1 = std::max(y1, -v.y);
      }
      const gumo::gpu::Vertex& first = d.vertices[lo];
      const gumo::gpu::Vertex& last = d.vertices[hi];
      // The texels of the first and the last vertex (a quad's top-left and bottom-right corners,
      // so a mirrored picture shows as u running backwards).
      const float u0 = first.tex[0] * texW, v0 = first.tex[1] * texH, u1 = last.tex[0] * texW, v1 = last.tex[1] * texH;
      // n is the width of the index range, so a quad on indices 0 to 3 gives 4 although its
      // triangles use six indices.
      std::string line = Format("  n=%u xy=%.1f,%.1f-%.1f,%.1f", hi - lo + 1, Clean(x0), Clean(y0), Clean(x1), Clean(y1));
      if (d.tex[0] != 0) line += Format(" uv=%.1f,%.1f-%.1f,%.1f", Clean(u0), Clean(v0), Clean(u1), Clean(v1));
      line += Format(" z=%.1f rgba=%02x%02x%02x%02x", Clean(first.z), first.color0[0], first.color0[1], first.color0[2],
                     first.color0[3]);
      out.push_back(line);
      // Resumes at the triangle that opened the next primitive.
      t = u;
    }
  }
  return out;
}

::testing::AssertionResult MatchesGoldenText(const std::vector<std::string>& lines, const std::string& name) {
  const std::string path = std::string(GUMO_GOLDEN_DIR) + "/" + name + ".txt";
  // In update mode nothing is compared and the result is a success.
  if (std::getenv("GUMO_UPDATE_GOLDENS") != nullptr) {
    std::ofstream f(path);
    for (const std::string& l : lines) f << l << '\n';
    return ::testing::AssertionSuccess() << "written " << path;
  }
  std::ifstream f(path);
  if (!f) return ::testing::AssertionFailure() << "no golden " << path;
  std::vector<std::string> golden;
  for (std::string l; std::getline(f, l);) golden.push_back(l);
  // Order, line count and exact text all have to agree.
  if (golden == lines) return ::testing::AssertionSuccess();
  {
    std::ofstream a(name + ".actual.txt");
    for (const std::string& l : lines) a << l << '\n';
  }
  auto r = ::testing::AssertionFailure();
  r << name << ": " << lines.size() << " lines, the golden has " << golden.size() << " (actual in " << name
    << ".actual.txt)";
  int shown = 0;
  // Runs to the longer list's end, so surplus lines on either side show against "(none)"; it stops
  // after five differences.
  for (size_t i = 0; i < std::max(lines.size(), golden.size()) && shown < 5; ++i) {
    const std::string a = i < lines.size() ? lines[i] : "(none)", g = i < golden.size() ? golden[i] : "(none)";
    if (a == g) continue;
    r << "\n line " << i + 1 << ": got  " << a << "\n          want " << g;
    ++shown;
  }
  return r;
}

}  // namespace Gumo::P2P::Testing
