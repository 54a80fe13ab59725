/*
 * Keeps textures, targets and state as plain data, so that the calls made on a graphics device can
 * be inspected afterwards. The setters overwrite one running state, and Draw copies it together
 * with the geometry, so a recorded draw reflects the calls made before it. Textures, views and
 * render targets take their ids from one shared counter and stay in lists until destroyed. Turning
 * the log off stops the call and draw lists growing, while resources and state are still tracked.
 */
#include "src/platform/gpu/recording_device.h"

#include <cstring>

namespace gumo::gpu {

RecordingDevice::RecordingDevice(int w, int h) : backW_(w), backH_(h) {}

TextureId RecordingDevice::CreateTexture(const TextureDesc& d, const MipData* mips) {
  // A refused description gives 0, which no texture is given here because the counter starts at 1.
  if (CannotCreate(d)) return 0;
  TextureRecord r;
  r.desc = d;
  // Levels are stored element by element, each with its whole mip chain: with 3 mips, level 1 of
  // element 2 is entry 2 * 3 + 1 = 7.
  for (uint32_t e = 0; e < d.arraySize; ++e) {
    uint32_t w = d.width, h = d.height, dep = d.depth;
    for (uint32_t m = 0; m < d.mips; ++m) {
      const uint64_t need = LevelBytes(d.format, w, h) * dep;
      const MipData* md = mips ? &mips[size_t{e} * d.mips + m] : nullptr;
      // Data that is too short fails the whole creation before an id is taken or a record stored.
      // The check runs even when texels are not kept, so keepTexels does not change which calls
      // succeed.
      if (md && md->data && md->size < need) return 0;
      if (!keepTexels) {
        // The empty entry keeps the level count right, which CreateView2D and UpdateTexture rely
        // on.
        r.mips.emplace_back();
      } else if (md && md->data) {
        const uint8_t* p = static_cast<const uint8_t*>(md->data);
        r.mips.emplace_back(p, p + need);
      } else {
        r.mips.emplace_back(need, 0);
      }
      // Sizes halve rounding down and stop at 1: 5x2 becomes 2x1, then 1x1.
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
      dep = dep > 1 ? dep / 2 : 1;
    }
  }
  TextureId id = nextId_++;
  textures.emplace_back(id, std::move(r));
  if (keepLog) calls.push_back("CreateTexture " + std::to_string(d.width) + "x" + std::to_string(d.height));
  return id;
}

// The view owns a copy of the levels, so a later update of the source texture does not reach it,
// and either can be destroyed without the other.
TextureId RecordingDevice::CreateView2D(TextureId tex) {
  for (const auto& [id, r] : textures) {
    if (id != tex) continue;
    if (r.desc.kind == TextureKind::Tex1D || r.desc.kind == TextureKind::Tex3D) return 0;
    TextureRecord v;
    v.desc = r.desc;
    v.desc.kind = TextureKind::Tex2D;
    v.desc.arraySize = 1;
    // Element 0 is stored first, so its levels are the first desc.mips entries: 0 to 2 of 18 for
    // six elements of 3 mips.
    v.mips.assign(r.mips.begin(), r.mips.begin() + r.desc.mips);
    TextureId vid = nextId_++;
    // Growing the list can move its records and leave r dangling, so everything needed from r is
    // copied before this and the loop ends right after.
    textures.emplace_back(vid, std::move(v));
    if (keepLog) calls.push_back("CreateView2D " + std::to_string(tex));
    return vid;
  }
  return 0;
}

void RecordingDevice::UpdateTexture(TextureId tex, uint32_t mip, const void* data, size_t size) {
  for (auto& [id, r] : textures) {
    if (id == tex && mip < r.mips.size() && data) {
      // The copy is cut to the level's size: 20 bytes for a 16-byte level store 16, and a shorter
      // update leaves the rest as it was. With texels not kept the level is empty and nothing is
      // copied.
      size_t n = std::min(size, r.mips[mip].size());
      if (n) std::memcpy(r.mips[mip].data(), data, n);
    }
  }
  if (keepLog) calls.push_back("UpdateTexture " + std::to_string(tex));
}

void RecordingDevice::DestroyTexture(TextureId tex) {
  for (size_t i = 0; i < textures.size(); ++i) {
    if (textures[i].first == tex) {
      textures.erase(textures.begin() + static_cast<long>(i));
      break;
    }
  }
  if (keepLog) calls.push_back("DestroyTexture " + std::to_string(tex));
}

TargetId RecordingDevice::CreateRenderTarget(uint32_t w, uint32_t h) {
  // The picture is an ordinary texture and takes its id first: on a new device it gets 1 and the
  // target 2, and the log shows CreateTexture before CreateRenderTarget.
  TextureId color = CreateTexture({w, h, 1, Format::RGBA8}, nullptr);
  TargetId id = nextId_++;
  targets_.emplace_back(id, color);
  if (keepLog) calls.push_back("CreateRenderTarget " + std::to_string(w) + "x" + std::to_string(h));
  return id;
}

TextureId RecordingDevice::ColorTexture(TargetId target) const {
  for (auto& [id, c] : targets_) {
    if (id == target) return c;
  }
  // Target 0, the back buffer, is not in the list and so has no picture.
  return 0;
}

void RecordingDevice::DestroyRenderTarget(TargetId target) {
  for (size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].first == target) {
      // The target owns its picture, so both go together, and the log shows DestroyTexture first.
      DestroyTexture(targets_[i].second);
      targets_.erase(targets_.begin() + static_cast<long>(i));
      break;
    }
  }
  if (keepLog) calls.push_back("DestroyRenderTarget " + std::to_string(target));
}

void RecordingDevice::SetRenderTarget(TargetId t) {
  state_.target = t;
  if (keepLog) calls.push_back("SetRenderTarget " + std::to_string(t));
}

void RecordingDevice::BackBufferSize(int* w, int* h) const {
  *w = backW_;
  *h = backH_;
}

void RecordingDevice::ResizeBackBuffer(int w, int h) {
  backW_ = w;
  backH_ = h;
  if (keepLog) calls.push_back("ResizeBackBuffer " + std::to_string(w) + "x" + std::to_string(h));
}

void RecordingDevice::Clear(uint8_t flags, const float*, float, uint8_t) {
  if (keepLog) calls.push_back("Clear " + std::to_string(flags));
}

void RecordingDevice::SetViewport(const Rect& r) {
  state_.viewport = r;
  if (keepLog) calls.push_back("SetViewport");
}

void RecordingDevice::SetScissor(const Rect& r) {
  state_.scissor = r;
  if (keepLog) calls.push_back("SetScissor");
}

void RecordingDevice::SetBlend(const BlendState& s) {
  state_.blend = s;
  if (keepLog) calls.push_back("SetBlend");
}

void RecordingDevice::SetDepthStencil(const DepthStencilState& s) {
  state_.ds = s;
  if (keepLog) calls.push_back("SetDepthStencil");
}

void RecordingDevice::SetTexture(int slot, TextureId tex, const SamplerState& sampler) {
  // A slot outside the two stored ones changes no state and leaves no line in the log.
  if (slot < 0 || slot > 1) return;
  state_.tex[slot] = tex;
  state_.samp[slot] = sampler;
  if (keepLog) calls.push_back("SetTexture " + std::to_string(slot) + " " + std::to_string(tex));
}

void RecordingDevice::SetProgram(Program p) {
  program_ = p;
  if (keepLog) calls.push_back("SetProgram " + std::to_string(static_cast<int>(p)));
}

void RecordingDevice::SetBasicConstants(Program p, const BasicConstants& c) {
  // Constants are kept per program, so switching to another program and back finds the earlier
  // ones again.
  basicByProgram_[static_cast<int>(p)] = c;
  program_ = p;
  if (keepLog) calls.push_back("SetBasicConstants " + std::to_string(static_cast<int>(p)));
}

void RecordingDevice::SetTideWalkConstants(const TideWalkConstants& c) {
  state_.tw = c;
  // Setting these constants also selects their program, so a following Draw needs no SetProgram.
  program_ = Program::TideWalk;
  if (keepLog) calls.push_back("SetTideWalkConstants");
}

void RecordingDevice::Draw(Topology, const Vertex* v, uint32_t nv, const uint32_t* idx,
                           uint32_t ni) {
  if (!keepLog) return;
  RecordedDraw d = state_;
  // The program and its basic constants live outside state_, so they are filled in here, when the
  // draw's program is settled.
  d.program = program_;
  d.basic = basicByProgram_[static_cast<int>(program_)];
  d.vertices.assign(v, v + nv);
  if (idx) d.indices.assign(idx, idx + ni);
  draws.push_back(std::move(d));
  // The line gives the index count, or the vertex count when there are no indices: 4 vertices with
  // 6 indices log "Draw 6".
  calls.push_back("Draw " + std::to_string(ni ? ni : nv));
}

void RecordingDevice::Present(int sync) {
  // Presents are counted even when the log is off.
  ++presents;
  if (keepLog) calls.push_back("Present " + std::to_string(sync));
}

bool RecordingDevice::ReadPixels(const Rect&, std::vector<uint8_t>*) { return false; }

int RecordingDevice::Count(const std::string& prefix) const {
  int n = 0;
  for (const auto& c : calls) {
    // A prefix can match more than one argument: "SetTexture 0 1" also counts "SetTexture 0 12".
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

// Textures, targets, ids and the current state survive, so draws logged afterwards still carry
// state set before the clearing.
void RecordingDevice::ClearLog() {
  calls.clear();
  draws.clear();
  presents = 0;
}

}  // namespace gumo::gpu
