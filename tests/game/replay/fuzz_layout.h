// Compact form of a replay for the fuzzer, whose inputs stay below 64 KiB while a replay image is
// 92785 bytes: [order byte][header and entries, 624 bytes][u16 head length H][H bytes: the start
// of the body][the rest: the end of the body]. The unnamed middle of the body is zero.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/replay/replay_format.h"

namespace Gumo::Replay::Testing {

inline std::vector<uint8_t> ExpandFuzzInput(const uint8_t* data, std::size_t size) {
  if (size < 1 + kBodyOffset + 2) return {};
  std::vector<uint8_t> img(kImageWithOrderSize, 0);
  img[kImageSize] = data[0];
  std::memcpy(img.data(), data + 1, kBodyOffset);
  std::size_t pos = 1 + kBodyOffset;
  std::size_t head = static_cast<std::size_t>(data[pos] | (data[pos + 1] << 8));
  pos += 2;
  if (head > size - pos) head = size - pos;
  if (head > kBodySize) head = kBodySize;
  std::memcpy(img.data() + kBodyOffset, data + pos, head);
  pos += head;
  std::size_t tail = size - pos;
  if (tail > kBodySize - head) tail = kBodySize - head;
  std::memcpy(img.data() + kImageSize - tail, data + size - tail, tail);
  return img;
}

// The compact form of an image with its order byte; the body's start up to head and its end from
// tailFrom are kept.
inline std::vector<uint8_t> CompactReplay(const std::vector<uint8_t>& img, uint32_t head, uint32_t tailFrom) {
  std::vector<uint8_t> out;
  out.push_back(img[kImageSize]);
  out.insert(out.end(), img.begin(), img.begin() + kBodyOffset);
  out.push_back(static_cast<uint8_t>(head));
  out.push_back(static_cast<uint8_t>(head >> 8));
  out.insert(out.end(), img.begin() + kBodyOffset, img.begin() + kBodyOffset + head);
  out.insert(out.end(), img.begin() + kBodyOffset + tailFrom, img.begin() + kImageSize);
  return out;
}

}  // namespace Gumo::Replay::Testing
