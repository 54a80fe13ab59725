// A graphics device that accepts everything and draws nothing, for benchmarks of the CPU side of
// the draw pass.
#pragma once
#include <benchmark/benchmark.h>

#include "src/platform/gpu/device.h"

namespace gumo::bench {

// Stands in for a real device so that a benchmark times only the caller's work: state changes,
// uploads and presents return at once and keep nothing. The one piece of state is a counter from
// which both textures and render targets take their ids, starting at 1.
class NullDevice final : public gpu::Device {
 public:
  const char* Name() const override { return "null"; }
  gpu::TextureId CreateTexture(const gpu::TextureDesc&, const gpu::MipData*) override { return ++id_; }
  void UpdateTexture(gpu::TextureId, uint32_t, const void*, size_t) override {}
  void DestroyTexture(gpu::TextureId) override {}
  gpu::TargetId CreateRenderTarget(uint32_t, uint32_t) override { return ++id_; }
  // A target's own id serves as its colour texture's id; the shared counter keeps it from matching
  // one that CreateTexture gave out.
  gpu::TextureId ColorTexture(gpu::TargetId t) const override { return t; }
  void DestroyRenderTarget(gpu::TargetId) override {}
  void SetRenderTarget(gpu::TargetId) override {}
  // Fixed at 1920x1080, whatever size ResizeBackBuffer was given.
  void BackBufferSize(int* w, int* h) const override { *w = 1920, *h = 1080; }
  void ResizeBackBuffer(int, int) override {}
  void Clear(uint8_t, const float*, float, uint8_t) override {}
  void SetViewport(const gpu::Rect&) override {}
  void SetScissor(const gpu::Rect&) override {}
  void SetBlend(const gpu::BlendState&) override {}
  void SetDepthStencil(const gpu::DepthStencilState&) override {}
  void SetTexture(int, gpu::TextureId, const gpu::SamplerState&) override {}
  void SetProgram(gpu::Program) override {}
  void SetBasicConstants(gpu::Program, const gpu::BasicConstants&) override {}
  void SetTideWalkConstants(const gpu::TideWalkConstants&) override {}
  void Draw(gpu::Topology, const gpu::Vertex*, uint32_t n, const uint32_t*, uint32_t) override {
    // Makes the compiler treat the vertex count as used, although nothing is drawn.
    benchmark::DoNotOptimize(n);
  }
  void Present(int) override {}
  // Reports failure and leaves the caller's vector as it was, as there is no picture to read.
  bool ReadPixels(const gpu::Rect&, std::vector<uint8_t>*) override { return false; }
  void MakeCurrent() override {}
  void ReleaseCurrent() override {}

 private:
  uint32_t id_ = 0;
};

}  // namespace gumo::bench
