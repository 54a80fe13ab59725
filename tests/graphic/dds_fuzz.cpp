// Fuzz target of the DDS loader: any byte string must give a result code, never a bad read.
#include <cstddef>
#include <cstdint>

#include "src/graphic/dds.h"
#include "src/platform/gpu/bc_decode.h"
#include "src/platform/gpu/recording_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t maxSize = size > 0 ? (data[size - 1] & 1 ? 0u : 4u) : 0u;
  gumo::DdsInfo info;
  if (gumo::ParseDds(data, size, maxSize, &info) == gumo::kDdsOk) {
    // Every subresource lies inside the image.
    for (const auto& s : info.subresources) {
      if (s.offset > size || s.surfaceBytes > size - s.offset) __builtin_trap();
    }
  }
  gumo::gpu::RecordingDevice dev;
  gumo::gpu::TextureId tex = 0;
  gumo::DdsInfo loaded;
  if (gumo::LoadDdsTexture(&dev, data, size, &tex, 0, nullptr, &loaded) == gumo::kDdsOk &&
      !dev.textures.empty()) {
    const auto& rec = dev.textures[0].second;
    std::vector<uint8_t> rgba;
    if (rec.desc.width <= 256 && rec.desc.height <= 256) {
      gumo::gpu::ConvertToRgba8(rec.desc.format, rec.desc.width, rec.desc.height,
                                rec.mips[0].data(), rec.mips[0].size(), &rgba);
    }
  }
  return 0;
}
