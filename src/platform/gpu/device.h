// Graphics device: the small interface the renderer needs of a GPU, in our own names.
//
// Rules of this layer:
// - The renderer (src/graphic) knows nothing of OpenGL; every GL call sits in this folder.
// - Two backends: OpenGL 3.3 core (on an SDL window, or headless through EGL surfaceless) and a
//   recording device that logs every call for tests.
// - Rectangles (viewport, scissor) are in pixels with the origin at the top-left row of the target.
//   Offscreen targets keep row 0 at the top in memory, like the textures loaded from files, so a
//   texture coordinate (0, 0) is always the top-left texel.
// - Depth runs 0 (near the viewer is not implied: the comparison decides) to 1; clip-space z in
//   0..w maps to depth 0..1. Identical vertex data through the same program gives identical depth,
//   which the depth-EQUAL clipping of the match view relies on.
// - Every call is made on the thread that owns the context (MakeCurrent / ReleaseCurrent hand it
//   over between threads).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gumo::gpu {

// One vertex as every program reads it (36 bytes).
struct Vertex {
  float x, y, z;
  uint8_t color0[4];  // r, g, b, a
  uint8_t color1[4];
  float tex[4];       // u0, v0, u1, v1
};
static_assert(sizeof(Vertex) == 36, "vertex layout is 36 bytes");

enum class Format : uint8_t {
  RGBA8,   // bytes r, g, b, a
  BGRA8,   // bytes b, g, r, a
  BGRX8,   // bytes b, g, r, x (alpha reads as 1)
  A8,      // alpha only (colour reads as 0)
  R8,      // one channel in red
  BC1,     // 4x4 blocks of 8 bytes
  BC2,     // 4x4 blocks of 16 bytes
  BC3,     // 4x4 blocks of 16 bytes
  // The further formats a DDS file can carry. Channels are named in memory order from the lowest
  // byte (or bit, for the packed formats); missing channels read as 0, a missing alpha as 1.
  RGBA8_SRGB, BGRA8_SRGB, BGRX8_SRGB, RGBA8_SNORM, RGBA8_UINT, RGBA8_SINT,
  RG8, RG8_SNORM, RG8_UINT, RG8_SINT, R8_SNORM, R8_UINT, R8_SINT,
  R16, R16_SNORM, R16_UINT, R16_SINT, R16F,
  RG16, RG16_SNORM, RG16_UINT, RG16_SINT, RG16F,
  RGBA16, RGBA16_SNORM, RGBA16_UINT, RGBA16_SINT, RGBA16F,
  R32F, R32_UINT, R32_SINT, RG32F, RG32_UINT, RG32_SINT,
  RGB32F, RGB32_UINT, RGB32_SINT, RGBA32F, RGBA32_UINT, RGBA32_SINT,
  RGB10A2, RGB10A2_UINT, RG11B10F, RGB9E5,  // packed 32-bit words
  B5G6R5, B5G5R5A1, B4G4R4A4,                // packed 16-bit words, blue in the low bits
  BC1_SRGB, BC2_SRGB, BC3_SRGB, BC4, BC4_SNORM, BC5, BC5_SNORM, BC6H_UF16, BC6H_SF16, BC7,
  BC7_SRGB,
};
constexpr int kFormatCount = static_cast<int>(Format::BC7_SRGB) + 1;

// Bytes per 4x4 block for BC formats, else bytes per pixel.
bool IsBlockCompressed(Format f);
uint32_t FormatUnitBytes(Format f);
// Bytes of one mip level of w x h texels (64-bit, no overflow for any u32 sizes).
uint64_t LevelBytes(Format f, uint32_t w, uint32_t h);
uint64_t RowBytes(Format f, uint32_t w);
// Short name for logs ("BC7", "RGBA16F").
const char* FormatName(Format f);

using TextureId = uint32_t;  // 0 = none
using TargetId = uint32_t;   // 0 = the back buffer (the window, or its headless stand-in)

struct MipData {
  const void* data = nullptr;  // tightly packed rows of the level
  size_t size = 0;
};

enum class TextureKind : uint8_t { Tex1D, Tex2D, Tex3D, Cube };

// A texture: width x height (x depth for a volume), mip levels and an array of elements. A cube
// map's elements are its faces (+x, -x, +y, -y, +z, -z, then the next cube's), so its array
// size is a multiple of 6. One-dimensional textures have height 1.
struct TextureDesc {
  uint32_t width = 0, height = 0;
  uint32_t mips = 1;
  Format format = Format::RGBA8;
  TextureKind kind = TextureKind::Tex2D;
  uint32_t depth = 1;      // volume textures only
  uint32_t arraySize = 1;  // elements (faces of a cube map)
};

// What a device can hold beyond plain two-dimensional textures of the first eight formats.
struct TextureCaps {
  bool bptc = true;  // BC6H and BC7
  bool cubeArrays = true;
  uint32_t maxSize = 16384, maxVolumeSize = 2048, maxCubeSize = 16384, maxLayers = 2048;
};

// Why a texture of this description cannot be created with these capabilities, or null when it
// can (sizes, mip and element counts, and the formats each kind of texture takes).
const char* TextureUnsupported(const TextureDesc& desc, const TextureCaps& caps);

enum class BlendFactor : uint8_t {
  Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha, DestColor,
  InvDestColor
};
enum class BlendOp : uint8_t { Add, Subtract, RevSubtract, Min, Max };

enum ColorMask : uint8_t { kMaskR = 1, kMaskG = 2, kMaskB = 4, kMaskA = 8, kMaskAll = 15 };

struct BlendState {
  bool enable = true;
  BlendFactor src = BlendFactor::SrcAlpha, dst = BlendFactor::InvSrcAlpha;
  BlendOp op = BlendOp::Add;
  BlendFactor srcAlpha = BlendFactor::One, dstAlpha = BlendFactor::Zero;
  BlendOp opAlpha = BlendOp::Add;
  uint8_t writeMask = kMaskAll;
  bool operator==(const BlendState&) const = default;
};

enum class Compare : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp : uint8_t { Keep, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };

struct DepthStencilState {
  bool depthTest = true;
  bool depthWrite = true;
  Compare depthFunc = Compare::Always;
  bool stencil = false;
  uint8_t readMask = 0, writeMask = 0;
  Compare stencilFunc = Compare::Never;
  StencilOp fail = StencilOp::Keep, depthFail = StencilOp::Keep, pass = StencilOp::Keep;
  uint8_t ref = 0;
  bool operator==(const DepthStencilState&) const = default;
};

enum class Filter : uint8_t { Point, Linear, Anisotropic };
enum class Address : uint8_t { Clamp, Wrap, Mirror };

struct SamplerState {
  Filter filter = Filter::Anisotropic;
  Address u = Address::Clamp, v = Address::Clamp;
  bool operator==(const SamplerState&) const = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The three programs.
enum class Program : uint8_t { Basic = 0, TideWalk = 1, Blit = 2 };

// Constant data of the basic and blit programs.
struct BasicConstants {
  float wvp[16];          // row-vector convention: clip = (x, y, z, 1) x wvp
  float addColor[4];
  float screenOffset[2];  // added to clip x, y
  float alphaRef;         // discard when the final alpha is below
  int32_t textured;       // sample the texture in slot 0 when non-zero
  bool operator==(const BasicConstants&) const = default;
};

// Constant data of the UI program.
struct TideWalkConstants {
  float wvp[16];
  float globalColor[4];
  float screenOffset[2];
  float postOffset[4];
  float controlLayer;     // non-zero: mask drawing
  float controlCell;      // combine mode of the two textures
  int32_t blendMultiply;
  bool operator==(const TideWalkConstants&) const = default;
};

enum class Topology : uint8_t { TriangleList, TriangleStrip };

enum ClearFlags : uint8_t { kClearColor = 1, kClearDepth = 2, kClearStencil = 4 };

struct OutputMode {
  int width = 0, height = 0;
  int refreshNum = 0, refreshDen = 1;
};

class Device {
 public:
  virtual ~Device() = default;

  // Backend name for logs ("gl", "gl-headless", "recording").
  virtual const char* Name() const = 0;

  // Textures. Create returns 0 on failure (bad size, missing data). `mips` holds one entry per
  // element and level, all levels of element 0 first; a volume level holds its depth slices one
  // after the other. Null mips make a texture of undefined texels.
  virtual TextureId CreateTexture(const TextureDesc& desc, const MipData* mips) = 0;
  // Why the device cannot create such a texture (null: it can). The default takes every
  // description TextureUnsupported allows with all capabilities.
  virtual const char* CannotCreate(const TextureDesc& desc) const {
    return TextureUnsupported(desc, TextureCaps{});
  }
  // A two-dimensional texture showing the first element of a texture array or cube map (face
  // +x), all its levels, in the same format; released with DestroyTexture. A plain
  // two-dimensional texture is its own view. 0 for one-dimensional and volume textures.
  virtual TextureId CreateView2D(TextureId tex) {
    (void)tex;
    return 0;
  }
  // Replaces one mip level of a texture with tightly packed data of its size.
  virtual void UpdateTexture(TextureId tex, uint32_t mip, const void* data, size_t size) = 0;
  virtual void DestroyTexture(TextureId tex) = 0;

  // An offscreen RGBA8 colour target with its own 24-bit depth and 8-bit stencil. Its colour
  // can be sampled through ColorTexture.
  virtual TargetId CreateRenderTarget(uint32_t width, uint32_t height) = 0;
  virtual TextureId ColorTexture(TargetId target) const = 0;
  virtual void DestroyRenderTarget(TargetId target) = 0;

  virtual void SetRenderTarget(TargetId target) = 0;
  // Size of the back buffer (the window's drawable, or the headless stand-in).
  virtual void BackBufferSize(int* w, int* h) const = 0;
  // Resizes the headless back buffer; a window's back buffer follows the window by itself.
  virtual void ResizeBackBuffer(int w, int h) = 0;

  virtual void Clear(uint8_t flags, const float rgba[4], float depth, uint8_t stencil) = 0;
  virtual void SetViewport(const Rect& r) = 0;
  virtual void SetScissor(const Rect& r) = 0;
  virtual void SetBlend(const BlendState& s) = 0;
  virtual void SetDepthStencil(const DepthStencilState& s) = 0;
  virtual void SetTexture(int slot, TextureId tex, const SamplerState& sampler) = 0;
  virtual void SetProgram(Program p) = 0;
  virtual void SetBasicConstants(Program p, const BasicConstants& c) = 0;
  virtual void SetTideWalkConstants(const TideWalkConstants& c) = 0;

  // Streams vertices and indices through the backend's dynamic buffers and draws them.
  virtual void Draw(Topology topo, const Vertex* vertices, uint32_t vertexCount,
                    const uint32_t* indices, uint32_t indexCount) = 0;

  // Shows the back buffer (swap interval 0 or 1). Headless: finishes the frame.
  virtual void Present(int syncInterval) = 0;

  // Reads a rectangle of the bound target as RGBA8 rows, top row first. For tests and captures.
  virtual bool ReadPixels(const Rect& r, std::vector<uint8_t>* rgba) = 0;

  // Counts the samples drawn between the two calls (those that pass the depth and stencil tests,
  // blended or not), where the device can. End waits for the drawing to finish. False: the
  // device does not count (the default).
  virtual bool BeginSampleCount() { return false; }
  virtual bool EndSampleCount(uint64_t* samples) {
    (void)samples;
    return false;
  }

  // Hands the context to the calling thread / lets go of it (the loading-screen thread draws).
  virtual void MakeCurrent() = 0;
  virtual void ReleaseCurrent() = 0;
};

// Creates the OpenGL device. `sdlWindow` is an SDL_Window* made with the OpenGL flag, or null for
// a headless device (EGL surfaceless) with a back buffer of width x height. A window that has no
// OpenGL context available falls back to headless with a warning. Returns null on failure.
std::unique_ptr<Device> CreateGlDevice(void* sdlWindow, int width, int height);

}  // namespace gumo::gpu
