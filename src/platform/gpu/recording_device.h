// Recording device: a graphics device that draws nothing and logs every call (unless told not to), for tests.
#pragma once
#include <string>
#include <vector>

#include "src/platform/gpu/device.h"

namespace gumo::gpu {

struct RecordedDraw {
  Program program = Program::Basic;
  BasicConstants basic{};
  TideWalkConstants tw{};
  BlendState blend;
  DepthStencilState ds;
  Rect viewport, scissor;
  TextureId tex[2] = {0, 0};
  SamplerState samp[2];
  TargetId target = 0;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};

class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(int backWidth = 1920, int backHeight = 1080);

  const char* Name() const override { return "recording"; }
  TextureId CreateTexture(const TextureDesc& desc, const MipData* mips) override;
  const char* CannotCreate(const TextureDesc& desc) const override { return TextureUnsupported(desc, caps); }
  // A new record of the first element's levels (see Device::CreateView2D).
  TextureId CreateView2D(TextureId tex) override;
  void UpdateTexture(TextureId tex, uint32_t mip, const void* data, size_t size) override;
  void DestroyTexture(TextureId tex) override;
  TargetId CreateRenderTarget(uint32_t width, uint32_t height) override;
  TextureId ColorTexture(TargetId target) const override;
  void DestroyRenderTarget(TargetId target) override;
  void SetRenderTarget(TargetId target) override;
  void BackBufferSize(int* w, int* h) const override;
  void ResizeBackBuffer(int w, int h) override;
  void Clear(uint8_t flags, const float rgba[4], float depth, uint8_t stencil) override;
  void SetViewport(const Rect& r) override;
  void SetScissor(const Rect& r) override;
  void SetBlend(const BlendState& s) override;
  void SetDepthStencil(const DepthStencilState& s) override;
  void SetTexture(int slot, TextureId tex, const SamplerState& sampler) override;
  void SetProgram(Program p) override;
  void SetBasicConstants(Program p, const BasicConstants& c) override;
  void SetTideWalkConstants(const TideWalkConstants& c) override;
  void Draw(Topology topo, const Vertex* vertices, uint32_t vertexCount, const uint32_t* indices,
            uint32_t indexCount) override;
  void Present(int syncInterval) override;
  bool ReadPixels(const Rect& r, std::vector<uint8_t>* rgba) override;
  void MakeCurrent() override {}
  void ReleaseCurrent() override {}

  // One line per call, e.g. "SetBlend", "Draw 6", "Present 1".
  std::vector<std::string> calls;
  // Every draw with the state in force.
  std::vector<RecordedDraw> draws;
  // What the device holds: every format and kind TextureUnsupported allows, as the OpenGL device
  // on a driver with every extension it uses.
  TextureCaps caps;
  // Live textures with their descriptions.
  struct TextureRecord {
    TextureDesc desc;
    // Per element and level, as CreateTexture takes them; one empty level each when texels are
    // not kept.
    std::vector<std::vector<uint8_t>> mips;
  };
  // Whether textures keep a copy of their texels (what tests that read pictures back compare).
  // Screens' tests that never read texels turn it off: copying every texture they load
  // was a large part of their time.
  bool keepTexels = true;
  // Whether calls and draws are logged. Screens' tests that never read them turn it off: a test
  // of many frames logged every draw it made, each with its vertices, and never dropped them.
  bool keepLog = true;
  std::vector<std::pair<TextureId, TextureRecord>> textures;
  int presents = 0;

  // Count of calls whose line starts with `prefix`.
  int Count(const std::string& prefix) const;
  void ClearLog();

 private:
  RecordedDraw state_;
  Program program_ = Program::Basic;
  BasicConstants basicByProgram_[3]{};
  uint32_t nextId_ = 1;
  int backW_, backH_;
  std::vector<std::pair<TargetId, TextureId>> targets_;
};

}  // namespace gumo::gpu
