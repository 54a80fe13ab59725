// Generation step "textures": paints the renderer's textures from assets/texture/textures.txt
// and writes them as DDS files (the writer lives next to the loader in src/graphic/dds.h).
#include <cmath>
#include <sstream>

#include "src/graphic/dds.h"
#include "tools/assetgen/gen_common.h"

namespace {

struct Canvas {
  std::string path;
  int w = 0, h = 0;
  gumo::gpu::Format format = gumo::gpu::Format::BGRA8;
  int mips = 1;
  std::vector<uint8_t> rgba;
  void Put(int x, int y, const uint8_t c[4]) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    for (int k = 0; k < 4; ++k) rgba[(size_t(y) * w + x) * 4 + k] = c[k];
  }
};

bool ParseColor(const std::string& s, uint8_t c[4]) {
  if (s.size() != 8) return false;
  for (int k = 0; k < 4; ++k) {
    char* end = nullptr;
    std::string part = s.substr(size_t(k) * 2, 2);
    long v = std::strtol(part.c_str(), &end, 16);
    if (*end) return false;
    c[k] = static_cast<uint8_t>(v);
  }
  return true;
}

float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Converts the RGBA canvas (and its box-filtered mips) to the file's format.
std::vector<uint8_t> Encode(const Canvas& c) {
  std::vector<std::vector<uint8_t>> levels;
  std::vector<uint8_t> cur = c.rgba;
  int w = c.w, h = c.h;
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
              int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
              sum += cur[(size_t(sy) * w + sx) * 4 + k];
            }
          }
          next[(size_t(y) * nw + x) * 4 + k] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    cur = std::move(next);
    w = nw;
    h = nh;
  }
  return gumo::WriteDds(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), c.format, levels);
}

bool Run(gumo::assetgen::GenContext& ctx) {
  std::string src;
  if (!ctx.ReadSource("texture/textures.txt", &src)) return false;
  std::istringstream in(src);
  std::string line;
  int lineNo = 0;
  Canvas canvas;
  bool open = false;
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
      if (!finish()) return false;
      std::string fmt;
      canvas = Canvas{};
      if (!(ls >> canvas.path >> canvas.w >> canvas.h >> fmt) || canvas.w < 1 || canvas.h < 1 ||
          canvas.w > 4096 || canvas.h > 4096) {
        return fail("bad texture line");
      }
      if (fmt == "RGBA8") canvas.format = gumo::gpu::Format::RGBA8;
      else if (fmt == "BGRA8") canvas.format = gumo::gpu::Format::BGRA8;
      else if (fmt == "BGRX8") canvas.format = gumo::gpu::Format::BGRX8;
      else if (fmt == "A8") canvas.format = gumo::gpu::Format::A8;
      else return fail("unknown format " + fmt);
      if (!(ls >> canvas.mips)) canvas.mips = 1;
      if (canvas.mips < 1 || canvas.mips > 13) return fail("bad mip count");
      canvas.rgba.assign(size_t(canvas.w) * canvas.h * 4, 0);
      open = true;
      continue;
    }
    if (!open) return fail("paint command before a texture line");
    std::vector<std::string> args;
    for (std::string a; ls >> a;) args.push_back(a);
    uint8_t c[4], c2[4];
    if (args.empty() || !ParseColor(args.back(), c)) {
      if (cmd != "vgrad") return fail("missing colour");
    }
    auto num = [&](size_t i) { return std::stof(args.at(i)); };
    try {
      if (cmd == "fill" && args.size() == 1) {
        for (int y = 0; y < canvas.h; ++y) for (int x = 0; x < canvas.w; ++x) canvas.Put(x, y, c);
      } else if (cmd == "rect" && args.size() == 5) {
        int x0 = int(num(0)), y0 = int(num(1)), w = int(num(2)), h = int(num(3));
        for (int y = y0; y < y0 + h; ++y) for (int x = x0; x < x0 + w; ++x) canvas.Put(x, y, c);
      } else if (cmd == "tri" && args.size() == 7) {
        float p[6];
        for (int i = 0; i < 6; ++i) p[i] = num(size_t(i));
        float area = Edge(p[0], p[1], p[2], p[3], p[4], p[5]);
        for (int y = 0; y < canvas.h; ++y) {
          for (int x = 0; x < canvas.w; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float e0 = Edge(p[0], p[1], p[2], p[3], px, py);
            float e1 = Edge(p[2], p[3], p[4], p[5], px, py);
            float e2 = Edge(p[4], p[5], p[0], p[1], px, py);
            bool inside = area >= 0 ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0);
            if (inside) canvas.Put(x, y, c);
          }
        }
      } else if (cmd == "disc" && args.size() == 4) {
        float cx = num(0), cy = num(1), r = num(2);
        for (int y = 0; y < canvas.h; ++y) {
          for (int x = 0; x < canvas.w; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) canvas.Put(x, y, c);
          }
        }
      } else if (cmd == "vgrad" && args.size() == 2 && ParseColor(args[0], c) && ParseColor(args[1], c2)) {
        for (int y = 0; y < canvas.h; ++y) {
          float t = canvas.h > 1 ? float(y) / float(canvas.h - 1) : 0.0f;
          uint8_t m[4];
          for (int k = 0; k < 4; ++k) m[k] = static_cast<uint8_t>(std::lround(c[k] + (c2[k] - c[k]) * t));
          for (int x = 0; x < canvas.w; ++x) canvas.Put(x, y, m);
        }
      } else {
        return fail("bad command: " + line);
      }
    } catch (const std::exception&) {
      return fail("bad number: " + line);
    }
  }
  return finish();
}

gumo::assetgen::GenStepRegistrar reg("textures", 200, Run);

}  // namespace
