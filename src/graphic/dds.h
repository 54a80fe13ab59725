// DDS texture files: the loader (file image in memory -> device texture) and the writer.
//
// Rules of this system:
// - The file image is outside input: every size, count and offset is checked before use, sizes are
//   computed in 64 bits, and pixel data shorter than the layout is refused (ERROR_HANDLE_EOF).
// - Results are HRESULT-style codes (kDds* below); nothing is handed out on failure.
// - The checks and the subresource layout are pure (ParseDds); only LoadDdsTexture touches the
//   device. It creates one-dimensional, two-dimensional, cube map, array and volume textures in
//   every format the checks let through and the device holds (gpu::Format); what the device
//   cannot hold (a video format, a typeless or depth format, BC7 on a driver without it, ...) is
//   refused with ERROR_NOT_SUPPORTED and a log line that says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/platform/gpu/device.h"

namespace gumo {

constexpr int32_t kDdsOk = 0;
constexpr int32_t kDdsInvalidArg = static_cast<int32_t>(0x80070057);
constexpr int32_t kDdsFail = static_cast<int32_t>(0x80004005);
constexpr int32_t kDdsPointer = static_cast<int32_t>(0x80004003);
constexpr int32_t kDdsOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kDdsInvalidData = static_cast<int32_t>(0x8007000D);
constexpr int32_t kDdsNotSupported = static_cast<int32_t>(0x80070032);
constexpr int32_t kDdsHandleEof = static_cast<int32_t>(0x80070026);

enum class DdsDimension : uint8_t { Texture1D = 2, Texture2D = 3, Texture3D = 4 };

struct DdsSubresource {
  size_t offset = 0;      // from the start of the file image
  uint64_t rowBytes = 0;
  uint64_t surfaceBytes = 0;  // one depth slice
};

struct DdsInfo {
  uint32_t width = 0, height = 0, depth = 1;  // of the first used level
  uint32_t mipCount = 1;                      // header mip count minus the skipped levels
  uint32_t headerMipCount = 1;
  uint32_t arraySize = 1;
  uint32_t format = 0;  // DXGI number
  DdsDimension dimension = DdsDimension::Texture2D;
  bool isCube = false;
  uint32_t alphaMode = 0;
  uint32_t skippedMips = 0;
  std::vector<DdsSubresource> subresources;  // all used mips of element 0, then element 1, ...
};

// Header checks, format choice and the subresource layout. maxSize 0 keeps every level.
int32_t ParseDds(const uint8_t* data, size_t size, uint32_t maxSize, DdsInfo* info);

uint32_t DdsPixelFormatToDxgi(const uint8_t* pixelFormat32);
uint32_t DxgiBitsPerPixel(uint32_t format);
// Size of one surface; false for an unknown format.
bool DdsGetSurfaceInfo(uint32_t width, uint32_t height, uint32_t format, uint64_t* bytes,
                       uint64_t* rowBytes);
// Alpha mode from the header (the 124 bytes after the magic, plus the extension when present).
uint32_t DdsGetAlphaMode(const uint8_t* data, size_t size);
// The device format of a DXGI number; false when the device has no such format.
bool DxgiToDeviceFormat(uint32_t dxgi, gpu::Format* out);
uint32_t DeviceFormatToDxgi(gpu::Format f);

// Loads a DDS file image into a device texture. On success *texture and (when asked) *info hold
// the result; a texture whose first creation fails is retried once with a size limit of 8192.
// A missing device, image or texture output is kDdsInvalidArg before the file is looked at.
int32_t LoadDdsTexture(gpu::Device* device, const uint8_t* data, size_t size,
                       gpu::TextureId* texture, uint32_t maxSize, uint32_t* alphaMode,
                       DdsInfo* info = nullptr);

// Writes a two-dimensional DDS file: legacy header for RGBA8, BGRA8, BGRX8, A8, R8, BC1 (DXT1),
// BC2 (DXT3) and BC3 (DXT5). `mips` holds each level's tightly packed data, largest first.
std::vector<uint8_t> WriteDds(uint32_t width, uint32_t height, gpu::Format format,
                              const std::vector<std::vector<uint8_t>>& mips);

}  // namespace gumo
