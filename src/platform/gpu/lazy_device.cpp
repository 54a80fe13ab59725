#include "src/platform/gpu/lazy_device.h"

#include <array>
#include <cstdint>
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
  const char* CannotCreate(const TextureDesc& desc) const override { return d_->CannotCreate(desc); }
  TextureId CreateView2D(TextureId tex) override { return d_->CreateView2D(tex); }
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
    if ((flags & all) == all) DropDeadDrawing(target_);
    Record(ClearCmd{flags, {rgba[0], rgba[1], rgba[2], rgba[3]}, depth, stencil});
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
    recordedBytes_ += c.vertices.size() * sizeof(Vertex) + c.indices.size() * sizeof(uint32_t);
    Record(std::move(c));
  }

  // A headless frame is seen only through a read-back: presenting it makes nothing. A recording
  // that outgrows kFlushBytes (drawing that no later clear wipes) is made at the present, so its
  // memory, and the work a read-back may find waiting, stay bounded.
  void Present(int syncInterval) override {
    if (recordedBytes_ > kFlushBytes) Flush();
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
  static constexpr int kSlots = 2;  // the texture slots a draw samples

  template <typename C>
  void Record(C&& c) {
    if (direct_) {
      Make(Cmd(std::forward<C>(c)), true);
      return;
    }
    cmds_.emplace_back(std::forward<C>(c));
    recordedBytes_ += sizeof(Cmd);
  }

  // Makes every recorded call on the wrapped device.
  void Flush() {
    for (const Cmd& c : cmds_) Make(c, true);
    cmds_.clear();
    recordedBytes_ = 0;
    usedTextures_.clear();
  }

  // `cleared` is about to be cleared whole: drops the recorded clears and draws whose result can no
  // longer be seen. Walking back from the end, a target is dead from its last full clear back (and
  // `cleared` from the end); a clear or draw into a dead target is dropped; a kept draw brings the
  // targets whose pictures it samples back to life. The back buffer is seen only through a
  // read-back, which makes the whole recording first. States and target changes are always kept.
  void DropDeadDrawing(TargetId cleared) {
    if (cmds_.empty()) return;
    // The target and sampled textures of every call, following the recording from the device's
    // own state.
    std::vector<TargetId>& targetAt = targetAt_;
    std::vector<std::array<TextureId, kSlots>>& texAt = texAt_;
    std::vector<size_t>& drawIndex = drawIndex_;
    targetAt.resize(cmds_.size());
    drawIndex.resize(cmds_.size());
    texAt.clear();
    TargetId t = madeTarget_;
    std::array<TextureId, kSlots> tex = madeTex_;
    for (size_t i = 0; i < cmds_.size(); ++i) {
      const Cmd& c = cmds_[i];
      if (const auto* tc = std::get_if<TargetCmd>(&c)) t = tc->target;
      if (const auto* xc = std::get_if<TextureCmd>(&c); xc && xc->slot >= 0 && xc->slot < kSlots) tex[xc->slot] = xc->tex;
      targetAt[i] = t;
      drawIndex[i] = SIZE_MAX;
      if (std::holds_alternative<DrawCmd>(c)) {
        drawIndex[i] = texAt.size();
        texAt.push_back(tex);
      }
    }
    std::vector<std::pair<TargetId, TextureId>> dead;  // a dead target and its picture
    auto markDead = [&](TargetId target) {
      for (const auto& d : dead)
        if (d.first == target) return;
      dead.emplace_back(target, target == 0 ? TextureId{0} : d_->ColorTexture(target));
    };
    auto isDead = [&](TargetId target) {
      for (const auto& d : dead)
        if (d.first == target) return true;
      return false;
    };
    markDead(cleared);
    std::vector<uint8_t>& drop = drop_;
    drop.assign(cmds_.size(), 0);
    bool any = false;
    const uint8_t all = kClearColor | kClearDepth | kClearStencil;
    for (size_t i = cmds_.size(); i-- > 0;) {
      const Cmd& c = cmds_[i];
      if (const auto* cc = std::get_if<ClearCmd>(&c)) {
        if (isDead(targetAt[i])) {
          drop[i] = 1;
          any = true;
        } else if ((cc->flags & all) == all) {
          markDead(targetAt[i]);
        }
      } else if (std::holds_alternative<DrawCmd>(c)) {
        if (isDead(targetAt[i])) {
          drop[i] = 1;
          any = true;
        } else {
          for (TextureId sampled : texAt[drawIndex[i]])
            if (sampled != 0)
              std::erase_if(dead, [&](const auto& d) { return d.second == sampled; });
        }
      }
    }
    if (!any) return;
    // The states before the first clear or draw kept are made now (nothing made in between could
    // see the difference), so that a run of frames nobody reads leaves no growing recording.
    size_t first = 0;
    while (first < cmds_.size() &&
           (drop[first] || !(std::holds_alternative<ClearCmd>(cmds_[first]) || std::holds_alternative<DrawCmd>(cmds_[first]))))
      ++first;
    for (size_t i = 0; i < first; ++i)
      if (!drop[i]) Make(cmds_[i], false);
    size_t kept = 0;
    recordedBytes_ = 0;
    usedTextures_.clear();
    for (TextureId bound : madeTex_)  // what the first kept draws may sample
      if (bound != 0) usedTextures_.insert(bound);
    for (size_t i = first; i < cmds_.size(); ++i) {
      if (drop[i]) continue;
      if (const auto* tc = std::get_if<TextureCmd>(&cmds_[i])) usedTextures_.insert(tc->tex);
      if (const auto* dc = std::get_if<DrawCmd>(&cmds_[i]))
        recordedBytes_ += dc->vertices.size() * sizeof(Vertex) + dc->indices.size() * sizeof(uint32_t);
      recordedBytes_ += sizeof(Cmd);
      if (kept != i) cmds_[kept] = std::move(cmds_[i]);
      ++kept;
    }
    cmds_.resize(kept);
  }

  void Make(const Cmd& cmd, bool draw) {
    if (const auto* t = std::get_if<TargetCmd>(&cmd)) madeTarget_ = t->target;
    if (const auto* x = std::get_if<TextureCmd>(&cmd); x && x->slot >= 0 && x->slot < kSlots) madeTex_[x->slot] = x->tex;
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
  static constexpr size_t kFlushBytes = 8u << 20;
  std::vector<Cmd> cmds_;
  size_t recordedBytes_ = 0;  // what cmds_ holds, their vertices and indices included
  std::set<TextureId> usedTextures_;
  TargetId target_ = 0;      // the target of the calls being recorded
  TargetId madeTarget_ = 0;  // the wrapped device's target and textures
  std::array<TextureId, kSlots> madeTex_{};
  // DropDeadDrawing's working lists, kept to spare their allocation every frame.
  std::vector<TargetId> targetAt_;
  std::vector<std::array<TextureId, kSlots>> texAt_;
  std::vector<size_t> drawIndex_;
  std::vector<uint8_t> drop_;
  bool direct_ = false;  // a sample count is running: calls go straight through
};

}  // namespace

std::unique_ptr<Device> WrapLazyFrames(std::unique_ptr<Device> device) {
  if (!device) return device;
  return std::make_unique<LazyFrameDevice>(std::move(device));
}

}  // namespace gumo::gpu
