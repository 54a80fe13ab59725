#include "src/platform/gpu/lazy_device.h"

#include <set>
#include <variant>

namespace gumo::gpu {
namespace {

struct TargetCmd { TargetId target; };
struct ClearCmd { uint8_t flags; float rgba[4]; float depth; uint8_t stencil; };
struct ViewportCmd { Rect r; };
struct ScissorCmd { Rect r; };
struct BlendCmd { BlendState s; };
struct DepthStencilCmd { DepthStencilState s; };
struct TextureCmd { int slot; TextureId tex; SamplerState sampler; };
struct ProgramCmd { Program p; };
struct BasicCmd { Program p; BasicConstants c; };
struct TideWalkCmd { TideWalkConstants c; };
struct DrawCmd {
  Topology topo;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  uint32_t vertexCount, indexCount;
};

using Cmd = std::variant<TargetCmd, ClearCmd, ViewportCmd, ScissorCmd, BlendCmd, DepthStencilCmd, TextureCmd,
                         ProgramCmd, BasicCmd, TideWalkCmd, DrawCmd>;

class LazyFrameDevice final : public Device {
 public:
  explicit LazyFrameDevice(std::unique_ptr<Device> d) : d_(std::move(d)) {}

  const char* Name() const override { return d_->Name(); }

  TextureId CreateTexture(const TextureDesc& desc, const MipData* mips) override {
    return d_->CreateTexture(desc, mips);
  }
  void UpdateTexture(TextureId tex, uint32_t mip, const void* data, size_t size) override {
    if (usedTextures_.count(tex)) Flush();
    d_->UpdateTexture(tex, mip, data, size);
  }
  void DestroyTexture(TextureId tex) override {
    if (usedTextures_.count(tex)) Flush();
    d_->DestroyTexture(tex);
  }

  TargetId CreateRenderTarget(uint32_t width, uint32_t height) override {
    return d_->CreateRenderTarget(width, height);
  }
  TextureId ColorTexture(TargetId target) const override { return d_->ColorTexture(target); }
  void DestroyRenderTarget(TargetId target) override {
    Flush();
    d_->DestroyRenderTarget(target);
  }

  void SetRenderTarget(TargetId target) override {
    target_ = target;
    Record(TargetCmd{target});
  }
  void BackBufferSize(int* w, int* h) const override { d_->BackBufferSize(w, h); }
  void ResizeBackBuffer(int w, int h) override {
    Flush();
    d_->ResizeBackBuffer(w, h);
  }

  void Clear(uint8_t flags, const float rgba[4], float depth, uint8_t stencil) override {
    if (direct_) return d_->Clear(flags, rgba, depth, stencil);
    const uint8_t all = kClearColor | kClearDepth | kClearStencil;
    if ((flags & all) == all && drawnTargets_.size() <= 1 &&
        (drawnTargets_.empty() || *drawnTargets_.begin() == target_))
      Replay(false);
    ClearCmd c{flags, {rgba[0], rgba[1], rgba[2], rgba[3]}, depth, stencil};
    cmds_.emplace_back(c);
    drawnTargets_.insert(target_);
  }
  void SetViewport(const Rect& r) override { Record(ViewportCmd{r}); }
  void SetScissor(const Rect& r) override { Record(ScissorCmd{r}); }
  void SetBlend(const BlendState& s) override { Record(BlendCmd{s}); }
  void SetDepthStencil(const DepthStencilState& s) override { Record(DepthStencilCmd{s}); }
  void SetTexture(int slot, TextureId tex, const SamplerState& sampler) override {
    if (!direct_) usedTextures_.insert(tex);
    Record(TextureCmd{slot, tex, sampler});
  }
  void SetProgram(Program p) override { Record(ProgramCmd{p}); }
  void SetBasicConstants(Program p, const BasicConstants& c) override { Record(BasicCmd{p, c}); }
  void SetTideWalkConstants(const TideWalkConstants& c) override { Record(TideWalkCmd{c}); }

  void Draw(Topology topo, const Vertex* vertices, uint32_t vertexCount, const uint32_t* indices,
            uint32_t indexCount) override {
    if (direct_) return d_->Draw(topo, vertices, vertexCount, indices, indexCount);
    DrawCmd c{topo, {}, {}, vertexCount, indexCount};
    if (vertices) c.vertices.assign(vertices, vertices + vertexCount);
    if (indices) c.indices.assign(indices, indices + indexCount);
    cmds_.emplace_back(std::move(c));
    drawnTargets_.insert(target_);
  }

  void Present(int syncInterval) override {
    Flush();
    d_->Present(syncInterval);
  }
  bool ReadPixels(const Rect& r, std::vector<uint8_t>* rgba) override {
    Flush();
    return d_->ReadPixels(r, rgba);
  }
  bool BeginSampleCount() override {
    Flush();
    direct_ = true;
    return d_->BeginSampleCount();
  }
  bool EndSampleCount(uint64_t* samples) override {
    direct_ = false;
    return d_->EndSampleCount(samples);
  }

  void MakeCurrent() override { d_->MakeCurrent(); }
  void ReleaseCurrent() override {
    Flush();
    d_->ReleaseCurrent();
  }

 private:
  template <typename C>
  void Record(C&& c) {
    if (direct_) {
      Make(Cmd(std::forward<C>(c)), true);
      return;
    }
    cmds_.emplace_back(std::forward<C>(c));
  }

  void Flush() { Replay(true); }

  // Makes the recorded calls on the wrapped device, the clears and draws too when `draw`.
  void Replay(bool draw) {
    for (const Cmd& c : cmds_) Make(c, draw);
    cmds_.clear();
    usedTextures_.clear();
    drawnTargets_.clear();
  }

  void Make(const Cmd& cmd, bool draw) {
    struct Visitor {
      Device* d;
      bool draw;
      void operator()(const TargetCmd& c) { d->SetRenderTarget(c.target); }
      void operator()(const ClearCmd& c) {
        if (draw) d->Clear(c.flags, c.rgba, c.depth, c.stencil);
      }
      void operator()(const ViewportCmd& c) { d->SetViewport(c.r); }
      void operator()(const ScissorCmd& c) { d->SetScissor(c.r); }
      void operator()(const BlendCmd& c) { d->SetBlend(c.s); }
      void operator()(const DepthStencilCmd& c) { d->SetDepthStencil(c.s); }
      void operator()(const TextureCmd& c) { d->SetTexture(c.slot, c.tex, c.sampler); }
      void operator()(const ProgramCmd& c) { d->SetProgram(c.p); }
      void operator()(const BasicCmd& c) { d->SetBasicConstants(c.p, c.c); }
      void operator()(const TideWalkCmd& c) { d->SetTideWalkConstants(c.c); }
      void operator()(const DrawCmd& c) {
        if (!draw) return;
        d->Draw(c.topo, c.vertices.empty() ? nullptr : c.vertices.data(), c.vertexCount,
                c.indices.empty() ? nullptr : c.indices.data(), c.indexCount);
      }
    };
    std::visit(Visitor{d_.get(), draw}, cmd);
  }

  std::unique_ptr<Device> d_;
  std::vector<Cmd> cmds_;
  std::set<TextureId> usedTextures_;
  std::set<TargetId> drawnTargets_;
  TargetId target_ = 0;
  bool direct_ = false;  // a sample count is running: calls go straight through
};

}  // namespace

std::unique_ptr<Device> WrapLazyFrames(std::unique_ptr<Device> device) {
  if (!device) return device;
  return std::make_unique<LazyFrameDevice>(std::move(device));
}

}  // namespace gumo::gpu
