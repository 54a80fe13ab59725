// Generation step "textures": paints the renderer's textures from assets/texture/textures.txt
// and writes them as DDS files (the writer lives next to the loader in src/graphic/dds.h).
#include <cmath>
#include <sstream>

#include "src/graphic/dds.h"
#include "tools/assetgen/gen_common.h"
#include "tools/uibuild/paint.h"

namespace {

// One texture block of the description, held from its "texture" line until the next such line or
// the end of the input.
struct Canvas {
  std::string path;
  gumo::gpu::Format format = gumo::gpu::Format::BGRA8;
  // Counts the full-size level too, so 1 means no smaller levels.
  int mips = 1;
  gumo::uibuild::Canvas image;
};

// Converts the RGBA canvas (and its box-filtered mips) to the file's format.
std::vector<uint8_t> Encode(const Canvas& c) {
  std::vector<std::vector<uint8_t>> levels;
  std::vector<uint8_t> cur = c.image.rgba;
  int w = c.image.width, h = c.image.height;
  // Each pass encodes the current level, then halves the RGBA pixels for the next, so filtering
  // never works on converted bytes. An 8x2 image with 4 mips gives 8x2, 4x1, 2x1 and 1x1.
  for (int m = 0; m < c.mips; ++m) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < cur.size(); i += 4) {
      switch (c.format) {
        case gumo::gpu::Format::RGBA8: out.insert(out.end(), {cur[i], cur[i + 1], cur[i + 2], cur[i + 3]}); break;
        case gumo::gpu::Format::BGRA8: out.insert(out.end(), {cur[i + 2], cur[i + 1], cur[i], cur[i + 3]}); break;
        case gumo::gpu::Format::BGRX8: out.insert(out.end(), {cur[i + 2], cur[i + 1], cur[i], 255}); break;
        default: out.push_back(cur[i + 3]); break;  // A8
      }
    }
    levels.push_back(std::move(out));
    int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    std::vector<uint8_t> next(size_t(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
      for (int x = 0; x < nw; ++x) {
        for (int k = 0; k < 4; ++k) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              // The clamp matters once a side is 1: in a 4x1 level both dy values read row 0, so
              // there are still four samples to divide by.
              int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
              sum += cur[(size_t(sy) * w + sx) * 4 + k];
            }
          }
          // Adding 2 rounds to nearest: a sum of 10 gives 3, and the largest, 1020, gives 255.
          next[(size_t(y) * nw + x) * 4 + k] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    cur = std::move(next);
    w = nw;
    h = nh;
  }
  // The header needs the original size, as w and h have shrunk in the loop.
  return gumo::WriteDds(static_cast<uint32_t>(c.image.width), static_cast<uint32_t>(c.image.height), c.format,
                        levels);
}

bool Run(gumo::assetgen::GenContext& ctx) {
  std::string src;
  if (!ctx.ReadSource("texture/textures.txt", &src)) return false;
  std::istringstream in(src);
  std::string line;
  int lineNo = 0;
  Canvas canvas;
  bool open = false;
  // Does nothing while no texture is open, so the first "texture" line passes through.
  auto finish = [&]() {
    if (open && !ctx.WriteFile(canvas.path, Encode(canvas))) return false;
    open = false;
    return true;
  };
  auto fail = [&](const std::string& what) {
    ctx.Error("textures.txt:" + std::to_string(lineNo) + ": " + what);
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string cmd;
    if (!(ls >> cmd) || cmd[0] == '#') continue;
    if (cmd == "texture") {
      // The previous texture must be written before canvas is reset below.
      if (!finish()) return false;
      std::string fmt;
      canvas = Canvas{};
      int w = 0, h = 0;
      if (!(ls >> canvas.path >> w >> h >> fmt) || w < 1 || h < 1 || w > 4096 || h > 4096) {
        return fail("bad texture line");
      }
      if (fmt == "RGBA8") canvas.format = gumo::gpu::Format::RGBA8;
      else if (fmt == "BGRA8") canvas.format = gumo::gpu::Format::BGRA8;
      else if (fmt == "BGRX8") canvas.format = gumo::gpu::Format::BGRX8;
      else if (fmt == "A8") canvas.format = gumo::gpu::Format::A8;
      else return fail("unknown format " + fmt);
      // A missing or non-numeric count becomes 1.
      if (!(ls >> canvas.mips)) canvas.mips = 1;
      // 13 is the full chain of the largest side: 4096 halved 12 times reaches 1.
      if (canvas.mips < 1 || canvas.mips > 13) return fail("bad mip count");
      canvas.image = gumo::uibuild::Canvas(w, h);
      open = true;
      continue;
    }
    if (!open) return fail("paint command before a texture line");
    std::string error;
    if (!gumo::uibuild::Paint(&canvas.image, line, &error)) return fail(error);
  }
  // No "texture" line follows the last block, so it is written here.
  return finish();
}

gumo::assetgen::GenStepRegistrar reg("textures", 200, Run);

}  // namespace
