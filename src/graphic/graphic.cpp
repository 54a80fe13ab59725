// Graphic: frame, immediate-mode drawing, states and batching on the graphics device.
#include "src/graphic/graphic.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "src/graphic/res_tex.h"
#include "src/graphic/window_mapping.h"
#include "src/platform/common/math.h"
#include "src/system/core/log.h"

namespace gumo {

namespace {

constexpr float kAspect = 1.7777778f;
// Gathered vertices are handed to the device at this size even without a state change.
constexpr uint32_t kBatchVertexLimit = 65536;

void Identity(float* m) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Every fifth element (0, 5, 10, 15) is the diagonal. The comparison is exact, so a matrix that is
// only nearly identity takes the ordinary transform path in Flush.
bool IsIdentity(const float* m) {
  for (int i = 0; i < 16; ++i) {
    float want = (i % 5 == 0) ? 1.0f : 0.0f;
    if (m[i] != want) return false;
  }
  return true;
}

// r = a x b (row-major).
void Mul(const float* a, const float* b, float* r) {
  // The product is built in a temporary because r may be one of the inputs; MulLeft passes
  // current_ as both b and r.
  float t[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      t[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] +
                     a[i * 4 + 2] * b[2 * 4 + j] + a[i * 4 + 3] * b[3 * 4 + j];
    }
  }
  std::memcpy(r, t, sizeof t);
}

// The row-vector matrix handed to the device: the programs compute clip = (x,y,z,1) x m.
// GL reads the row-major array column-major, which is the transpose that turns its
// matrix-times-column product into exactly this row-vector product.
void ToDevice(const float* m, float* out) { std::memcpy(out, m, 16 * sizeof(float)); }

// Values above 1 wrap instead of saturating: 1.0 gives 255, but 1.5 gives 382, whose low byte is
// 126. The negated range test also catches NaN, and returning 0 there avoids a float-to-int
// conversion that C++ leaves undefined.
uint8_t ChannelByte(float f) {
  // Times 255, truncated toward zero, low 8 bits.
  float v = f * 255.0f;
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(v) & 0xFF);
}

// Module state.
void* g_window = nullptr;
// Owns the device. Graphic and the textures' callers work with the bare pointer, so this must be
// filled before CreateGraphic and released only after DestroyGraphic.
std::unique_ptr<gpu::Device> g_device;
Graphic* g_graphic = nullptr;
int g_headlessW = 0, g_headlessH = 0;  // fixed headless frame size (0: 1920x1080)
uint8_t g_clear[3] = {0, 0, 0};
uint32_t g_frameCounter = 0;

// Frame pacer: 60 frames per second with 1 ms sleeps on a millisecond clock, periods in
// 1/4096 ms.
struct Pacer {
  bool first = true;
  // Integer division gives 68266, or about 16.67 ms in these units.
  uint64_t period = 4096000 / 60;
  uint64_t last = 0;
  uint64_t history[32] = {};
  uint32_t count = 0;
  uint32_t pendingSkips = 0;
};
Pacer g_pacer;

// Uses the steady clock, so changes to the system time cannot stretch or shorten a frame.
uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Sleeps at least 1 ms, then waits out what is left of the period. After 10 ms, e is 40960, the
// rest is 27306, and shifting by 12 leaves 6 whole milliseconds to wait. Returns 1 when it had
// time to wait for and 2 when the frame was already late.
int DefaultPacer() {
  Pacer& p = g_pacer;
  if (p.first) {
    p.first = false;
    p.period = 4096000 / 60;
    p.last = NowMs();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  uint64_t n = static_cast<uint64_t>(std::max(1, GetFramesPerUpdate()));
  uint64_t now = NowMs();
  uint64_t e = (now - p.last) * 4096;
  uint64_t wait = 0;
  int result = 2;
  if (e < p.period) {
    wait = n * (p.pendingSkips + 1) * p.period - e;
    uint64_t until = now + (wait >> 12);
    while (NowMs() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    result = 1;
  }
  // The next period starts from the actual end of this one, so a late frame is not made up for by
  // shorter ones afterwards.
  p.last = NowMs();
  p.history[p.count % 32] = e + wait;
  p.pendingSkips = 0;
  p.count = p.count + 1 > 64 ? 32 : p.count + 1;
  return result;
}

// When set, it replaces the default pacer entirely, including its sleeps.
std::function<int()> g_pacerHook;

}  // namespace

// ---- Batches: primitives with equal state are gathered into one draw call.
struct Graphic::Batch {
  // Everything that must be equal for two primitives to share a draw call. The defaulted
  // comparison covers all members, so a new piece of device state has to be added here; otherwise
  // primitives that differ in it would be merged and drawn with the first one's value.
  struct Key {
    gpu::Program program = gpu::Program::Basic;
    gpu::BasicConstants basic{};
    gpu::TideWalkConstants tw{};
    gpu::BlendState blend;
    gpu::DepthStencilState ds;
    gpu::Rect scissor, viewport;
    gpu::TextureId tex[2] = {0, 0};
    gpu::SamplerState samp[2];
    gpu::TargetId target = 0;
    bool operator==(const Key&) const = default;
  };
  // True from the moment Flush stores a key until SubmitPending sends or drops the batch.
  bool open = false;
  Key key;
  std::vector<gpu::Vertex> verts;
  std::vector<uint32_t> idx;
  // What the device holds now, so that only changes are sent.
  bool appliedValid = false;
  Key applied;
};

// ---- Display.

Display::Display(uint32_t index, int, uint32_t width, uint32_t height)
    : index_(index), width_(width), height_(height) {}

// The size is given in real pixels and the reference says what shape it stands for; a zero
// reference side falls back to the size itself. Layout then replaces the stored width and height
// with the fitted ones.
void Display::SetSize(uint32_t width, uint32_t height, uint32_t refWidth, uint32_t refHeight) {
  width_ = width;
  height_ = height;
  Layout(refWidth ? refWidth : width, refHeight ? refHeight : height);
}

// Finds the largest 16:9 rectangle centred in the reference and scales it to the display. With
// size and reference both 1920x1200 the result is 1920x1080 at y 60. A zero reference leaves the
// display unchanged.
void Display::Layout(uint32_t refW, uint32_t refH) {
  // Copies are needed because width_ and height_ are overwritten below while the full size is
  // still in use.
  uint32_t W = width_, H = height_;
  if (refW == 0 || refH == 0) return;
  uint32_t fitW, fitH, offX, offY;
  if (static_cast<float>(refH) < static_cast<float>(refW) * 9.0f * 0.0625f) {
    fitW = static_cast<uint32_t>(static_cast<float>(refH) * 16.0f / 9.0f);
    offX = (refW - fitW) >> 1;
    offY = 0;
    fitH = refH;
  } else {
    fitH = static_cast<uint32_t>(static_cast<float>(refW) * 9.0f * 0.0625f);
    offY = (refH - fitH) >> 1;
    offX = 0;
    fitW = refW;
  }
  // The products are formed in 64 bits, since two large 32-bit sides could overflow before the
  // division.
  x_ = static_cast<int>(uint64_t{W} * offX / refW);
  width_ = static_cast<uint32_t>(uint64_t{W} * fitW / refW);
  y_ = static_cast<int>(uint64_t{H} * offY / refH);
  height_ = static_cast<uint32_t>(uint64_t{H} * fitH / refH);
  // 30 degrees (21.333334 in 256ths of a turn) is half of the horizontal view.
  const float kHalf = 21.333334f;
  // Distance at which half the width spans 30 degrees: for width 1920 it is 960 x 1.732, about
  // 1663.
  distance_ = (static_cast<float>(width_) / 2.0f) * CosF(kHalf) / SinF(kHalf);
  // The factor is 2 pi / 256, which turns 256ths of a turn into radians. At 1920x1080 the full
  // vertical angle is about 0.628.
  fov_ = 2.0f * Atan2F(static_cast<float>(height_) / 2.0f, distance_) * 0.024543693f;
  aspect_ = height_ ? static_cast<float>(width_) / static_cast<float>(height_) : 0.0f;
  near_ = 10.0f;
  far_ = 1000.0f;
}

// The colour lives in file-level bytes, so all displays share it. Components are expected in 0..1,
// as there is no clamping here.
void Display::SetClearColor(float r, float g, float b) {
  g_clear[0] = static_cast<uint8_t>(r * 255.0f);
  g_clear[1] = static_cast<uint8_t>(g * 255.0f);
  g_clear[2] = static_cast<uint8_t>(b * 255.0f);
}

void Display::GetClearColor(float* r, float* g, float* b) const {
  *r = g_clear[0] / 255.0f;
  *g = g_clear[1] / 255.0f;
  *b = g_clear[2] / 255.0f;
}

// ---- Graphic.

Graphic::Graphic() : batch_(std::make_unique<Batch>()) {
  // The pointer is taken once, so a device created later is never seen. It may be null: the object
  // then still keeps its state, and drawing is discarded in SubmitPending.
  device_ = g_device.get();
  Identity(current_);
  Identity(view_);
  for (auto& m : stack_) Identity(m);
  // 16:9 projection: x 0..1920 -> -1..1, y 0..-1080 -> 1..-1, z -1000..1000 -> 0..1.
  std::memset(projection_, 0, sizeof projection_);
  projection_[0] = 2.0f / 1920.0f;
  projection_[5] = 2.0f / 1080.0f;
  projection_[10] = 0.0005f;
  projection_[12] = -1.0f;
  projection_[13] = 1.0f;
  projection_[14] = 0.5f;
  projection_[15] = 1.0f;
  std::memcpy(projection2_, projection_, sizeof projection_);
  std::memcpy(projectionInUse_, projection_, sizeof projection_);
  staging_.reserve(4096);
  InitShaders();
  // Called directly because SetBlendMode returns early when the mode number already matches.
  ApplyBlendTable(0);
  blendMode_ = 0;
  // Headless with a chosen frame size: the back buffer has that size and the target follows it.
  followWindow_ = g_window != nullptr || g_headlessW > 0;
  if (device_) {
    // Ownership moves to a raw pointer that the destructor deletes.
    targetTex_ = ResTex::Target().release();
    targetTex_->SetFilter(1);
    targetTex_->SetAddressMode(0, 0);
    FitTargetToWindow();
  }
  boundTarget_ = target_;
  int bw = kWidth, bh = kHeight;
  if (device_) device_->BackBufferSize(&bw, &bh);
  mainDisplay_ = std::make_unique<Display>(0, 0, static_cast<uint32_t>(bw),
                                           static_cast<uint32_t>(bh));
  // The back buffer size is measured against a 1920x1080 reference, which is already 16:9, so the
  // display covers all of it.
  mainDisplay_->SetSize(static_cast<uint32_t>(bw), static_cast<uint32_t>(bh), kWidth, kHeight);
  currentDisplay_ = mainDisplay_.get();
  viewport_ = {currentDisplay_->GetX(), currentDisplay_->GetY(),
               static_cast<int>(currentDisplay_->GetWidth()),
               static_cast<int>(currentDisplay_->GetHeight())};
  scissor_ = viewport_;
  if (device_) device_->Present(syncInterval_);
}

Graphic::~Graphic() {
  if (device_) {
    // A waiting batch may still draw to the target, so it has to go out before the target is
    // destroyed.
    SubmitPending();
    if (target_) device_->DestroyRenderTarget(target_);
  }
  delete cursorTex_;
  delete targetTex_;
}

void Graphic::OnBackBufferResized() {
  // The display stays in 1920x1080 game pixels whatever the window measures; GameToTarget converts
  // rectangles when a primitive is flushed.
  mainDisplay_->SetSize(kWidth, kHeight, kWidth, kHeight);
  if (currentDisplay_ == mainDisplay_.get()) {
    viewport_ = {0, 0, kWidth, kHeight};
    scissor_ = viewport_;
  }
  // During a frame the target already holds part of the picture, so replacing it is left to the
  // next BeginFrame.
  if (!frameBegun_) FitTargetToWindow();
}

void Graphic::SetTargetFollowsWindow(bool follow) {
  followWindow_ = follow;
  if (!frameBegun_) FitTargetToWindow();
}

// Makes the target the size of the picture area (or 1920x1080) when it is not already.
void Graphic::FitTargetToWindow() {
  if (!device_ || !targetTex_) return;
  int w = kWidth, h = kHeight;
  if (followWindow_) {
    int bw = 0, bh = 0;
    device_->BackBufferSize(&bw, &bh);
    if (bw > 0 && bh > 0) {
      Letterbox lb = ComputeLetterbox(static_cast<float>(bw), static_cast<float>(bh));
      // Only the picture area counts, not the bars: a 2560x1600 window gives a 2560x1440 target.
      // The lower clamp keeps an extremely flat window from asking for a zero side.
      w = std::clamp(static_cast<int>(std::lround(lb.right - lb.left)), 1, 16384);
      h = std::clamp(static_cast<int>(std::lround(lb.bottom - lb.top)), 1, 16384);
    }
  }
  if (target_ && w == targetW_ && h == targetH_) return;
  // Anything gathered so far names the old target and must be drawn before that target goes away.
  SubmitPending();
  if (target_) device_->DestroyRenderTarget(target_);
  target_ = device_->CreateRenderTarget(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  targetW_ = w;
  targetH_ = h;
  targetTex_->AdoptView(device_->ColorTexture(target_), static_cast<uint16_t>(w),
                        static_cast<uint16_t>(h));
  // The texture object is the same, its view is not: the next bind must not be skipped.
  ForgetTexture(targetTex_);
  boundTarget_ = target_;
  // Makes the next batch send its complete state instead of trusting what was recorded for the old
  // target.
  batch_->appliedValid = false;
}

// Rounds both edges and takes the difference, rather than rounding the width, so neighbouring
// rectangles still meet. On a 1280x720 target, x 100 with width 101 becomes 67 to 134, and a
// neighbour starting at 201 also begins at 134.
gpu::Rect Graphic::GameToTarget(const gpu::Rect& r) const {
  if (targetW_ == kWidth && targetH_ == kHeight) return r;
  auto sx = [&](int v) {
    return static_cast<int>(std::lround(static_cast<double>(v) * targetW_ / kWidth));
  };
  auto sy = [&](int v) {
    return static_cast<int>(std::lround(static_cast<double>(v) * targetH_ / kHeight));
  };
  const int x0 = sx(r.x), y0 = sy(r.y);
  return {x0, y0, sx(r.x + r.w) - x0, sy(r.y + r.h) - y0};
}

// Gives the constants of each program a known start; basic_ is indexed by program number. The
// TideWalk matrix starts as identity and stays so until SetTideWalkTransform.
void Graphic::InitShaders() {
  for (int p = 0; p < 3; ++p) {
    gpu::BasicConstants& c = basic_[p];
    std::memset(&c, 0, sizeof c);
    ToDevice(projectionInUse_, c.wvp);
    for (float& f : c.addColor) f = 1.0f;
  }
  std::memset(&tw_, 0, sizeof tw_);
  Identity(tw_.wvp);
  for (float& f : tw_.globalColor) f = 1.0f;
  currentProgram_ = 0;
}

void Graphic::ReleaseShaders() {}

// ---- Frame.

void Graphic::BeginFrame() {
  // A window resized since the last frame gets its new target before anything is drawn.
  if (!frameBegun_) FitTargetToWindow();
  // From here until EndFrame the target may not be replaced; the resize paths test this flag.
  frameBegun_ = true;
  slotTex_[0] = 0;
  boundTarget_ = target_;
  Clear(7);
}

// Screens other than 0 are ignored, leaving the current display and projection as they were.
void Graphic::SelectScreen(int screen, bool clear) {
  if (screen != 0) return;
  screenMode_ = 0;
  currentDisplay_ = mainDisplay_.get();
  std::memcpy(projectionInUse_, projection_, sizeof projection_);
  BeginScreen(0, clear);
}

// Null goes back to the main display. Passing 2 to BeginScreen moves the viewport and scissor
// without clearing or resetting render state, so drawing can continue over what is there.
void Graphic::SetRenderDisplay(Display* display) {
  currentDisplay_ = display ? display : mainDisplay_.get();
  screenMode_ = 2;
  BeginScreen(2, false);
}

// Points viewport and scissor at the current display and drops the view matrix. Only screen 0 also
// clears and resets the render state, so currentDisplay_ must be set before the call.
void Graphic::BeginScreen(int screen, bool clear) {
  ResetScissor();
  viewport_ = {currentDisplay_->GetX(), currentDisplay_->GetY(),
               static_cast<int>(currentDisplay_->GetWidth()),
               static_cast<int>(currentDisplay_->GetHeight())};
  Identity(view_);
  if (screen == 0) {
    if (clear) Clear(7);
    ResetRenderState();
  }
}

void Graphic::Clear(uint32_t flags) {
  if (!device_) return;
  // Earlier primitives may still be waiting; sent after the clear they would appear on top of it
  // instead of being erased.
  SubmitPending();
  if (!batch_->appliedValid || batch_->applied.target != boundTarget_) {
    device_->SetRenderTarget(boundTarget_);
    batch_->applied.target = boundTarget_;
    // The device places rectangles by the target's height: the next draw sets them again.
    batch_->applied.viewport = batch_->applied.scissor = gpu::Rect{0, 0, -1, -1};
  }
  float rgba[4] = {g_clear[0] / 255.0f, g_clear[1] / 255.0f, g_clear[2] / 255.0f, 1.0f};
  device_->Clear(static_cast<uint8_t>(flags & 7), rgba, 1.0f, 0);
}

// Largest centred picture of the fixed aspect. A 1920x1200 window gets top 60 and bottom 1140; a
// 2560x1080 window gets left 320 and right 2240.
Graphic::Letterbox Graphic::ComputeLetterbox(float W, float H) {
  Letterbox l;
  if (H <= W / kAspect) {
    l.top = 0;
    l.bottom = H;
    l.left = (W - H * kAspect) / 2.0f;
    l.right = W - l.left;
  } else {
    l.left = 0;
    l.right = W;
    l.top = (H - W / kAspect) / 2.0f;
    l.bottom = l.top + W / kAspect;
  }
  return l;
}

// Copies the frame's target to the back buffer, presents it and paces the frame. Batches still
// waiting are submitted before the back buffer is cleared, since they belong in the target that is
// about to be read. Without a matching BeginFrame it does nothing.
void Graphic::EndFrame(int frameState) {
  if (!frameBegun_) return;
  int W = kWidth, H = kHeight;
  if (device_) device_->BackBufferSize(&W, &H);
  boundTarget_ = 0;
  scissor_ = {0, 0, W, H};
  viewport_ = {0, 0, W, H};
  PushMatrix();
  LoadIdentity();
  Letterbox lb = ComputeLetterbox(static_cast<float>(W), static_cast<float>(H));
  // The projection expects 1920x1080 units, while the letterbox is in back buffer pixels. At
  // 1920x1200, sy is 0.9 and the top bar edge of 60 becomes 54.
  float sx = 1920.0f / static_cast<float>(W), sy = 1080.0f / static_cast<float>(H);
  SetTexture(targetTex_);
  {
    // Clear the whole back buffer to opaque black for the bars.
    SubmitPending();
    if (device_) {
      device_->SetRenderTarget(0);
      batch_->applied.target = 0;
      batch_->applied.viewport = batch_->applied.scissor = gpu::Rect{0, 0, -1, -1};
      const float black[4] = {0, 0, 0, 1};
      device_->Clear(gpu::kClearColor | gpu::kClearDepth | gpu::kClearStencil, black, 1.0f, 0);
    }
  }
  RestoreBlendMode(false);
  SetAlpha(1.0f);
  SetColor(1, 1, 1);
  // The picture is copied whatever state the frame left: plain blending with all channels, no
  // depth or stencil test (the back buffer has none to test against), no screen offset.
  gpu::BlendState savedBlend = blend_;
  gpu::DepthStencilState savedDs = ds_;
  blend_ = gpu::BlendState{};
  ds_ = gpu::DepthStencilState{};
  ds_.depthTest = false;
  ds_.depthWrite = false;
  float savedOffset[2] = {basic_[2].screenOffset[0], basic_[2].screenOffset[1]};
  basic_[2].screenOffset[0] = basic_[2].screenOffset[1] = 0;
  Begin(0);
  Vertex(lb.left * sx, -(lb.top * sy), -1.0f);
  TexCoordNormalized(0, 0);
  Vertex(lb.right * sx, -(lb.top * sy), -1.0f);
  TexCoordNormalized(1, 0);
  Vertex(lb.left * sx, -(lb.bottom * sy), -1.0f);
  TexCoordNormalized(0, 1);
  Vertex(lb.right * sx, -(lb.bottom * sy), -1.0f);
  TexCoordNormalized(1, 1);
  Flush(gpu::Program::Blit);
  // Without this the picture would still sit in the open batch when Present runs.
  SubmitPending();
  blend_ = savedBlend;
  ds_ = savedDs;
  basic_[2].screenOffset[0] = savedOffset[0];
  basic_[2].screenOffset[1] = savedOffset[1];
  SetTexture(nullptr);
  RestoreBlendMode(false);
  SetAlpha(1.0f);
  SetColor(0, 0, 0);
  PopMatrix(1);
  ResetScissor();
  viewport_ = {currentDisplay_->GetX(), currentDisplay_->GetY(),
               static_cast<int>(currentDisplay_->GetWidth()),
               static_cast<int>(currentDisplay_->GetHeight())};
  if (device_) device_->Present(syncInterval_);
  WaitFrame(frameState, 1);
  frameBegun_ = false;
  // Finished counts stay readable through the next frame while new ones start at zero; the copy
  // above is included in them.
  lastStats_ = stats_;
  stats_ = FrameStats{};
  // Drawing between frames goes to the target again, not to the back buffer.
  boundTarget_ = target_;
}

int Graphic::WaitFrame(int, int) {
  if (g_pacerHook) return g_pacerHook();
  return DefaultPacer();
}

// ---- Textures.

void Graphic::SetTexture(ResTex* tex) {
  // Null means untextured drawing. The work is skipped only if all four pieces of state already
  // say so, because other calls can change any of them separately.
  if (!tex) {
    if (boundTex_ || boundInvalid_ || textureMode_ != 3 || textureBound_) {
      SetTextureMode(3);
      textureBound_ = false;
      boundTex_ = nullptr;
      boundInvalid_ = false;
    }
    return;
  }
  // Rebinding the same texture is skipped unless its sampler changed or ForgetTexture marked the
  // binding as stale. The inverse sizes let TexCoord take texels, so the texture must be set
  // before its coordinates are given; a zero size yields 0 instead of a division by zero.
  if (tex != boundTex_ || boundInvalid_ || tex->SamplerDirty()) {
    invW_ = tex->Width() ? 1.0f / tex->Width() : 0.0f;
    invH_ = tex->Height() ? 1.0f / tex->Height() : 0.0f;
    tex->Bind(&slotTex_[0], &slotSampler_[0]);
    SetTextureMode((tex->Format() == 0 || tex->Format() == 65) ? 4 : 0);
    textureBound_ = true;
    boundTex_ = tex;
    boundInvalid_ = false;
  }
}

// Call it when a texture's contents or view change behind the same pointer. The separate invalid
// mark is needed because a null boundTex_ alone would read as nothing bound, and
// SetTexture(nullptr) could then skip its reset.
void Graphic::ForgetTexture(const ResTex* tex) {
  if (tex == nullptr || tex != boundTex_) return;
  boundTex_ = nullptr;
  boundInvalid_ = true;
}

void Graphic::SetTextureBoundFlag(bool flag) { textureBound_ = flag; }

// Overrides the texel scale until a texture is bound again; a zero side gives a scale of 0.
void Graphic::SetTextureInverseSize(float width, float height) {
  invW_ = width ? 1.0f / width : 0.0f;
  invH_ = height ? 1.0f / height : 0.0f;
}

// ---- States.

void Graphic::ApplyBlendTable(int mode) {
  using F = gpu::BlendFactor;
  using O = gpu::BlendOp;
  // Starts from the bound state, so a mode number without a case changes none of its factors or
  // masks.
  gpu::BlendState s = blend_;
  s.opAlpha = O::Add;
  auto set = [&](bool en, F src, F dst, O op, F sa, F da, uint8_t mask) {
    s.enable = en;
    s.src = src;
    s.dst = dst;
    s.op = op;
    s.srcAlpha = sa;
    s.dstAlpha = da;
    s.writeMask = mask;
  };
  // Modes 0, 1 and 9 are ordinary alpha blending: at source alpha 0.5 the result is half source,
  // half target. Modes 2 and 10 add the weighted source, 3 and 11 subtract it from the target.
  // Mode 4 weights by the alpha already in the target, and mode 5 blends like 0 but leaves that
  // alpha alone. Mode 6 overwrites, 7 squares the source, 8 squares the target, and 12 multiplies
  // the two.
  switch (mode) {
    case 0: case 1: case 9:
      set(true, F::SrcAlpha, F::InvSrcAlpha, O::Add, F::One, F::Zero, gpu::kMaskAll); break;
    case 2: case 10:
      set(true, F::SrcAlpha, F::One, O::Add, F::One, F::Zero, gpu::kMaskAll); break;
    case 3: case 11:
      set(true, F::SrcAlpha, F::One, O::RevSubtract, F::One, F::Zero, gpu::kMaskAll); break;
    case 4:
      set(true, F::DestAlpha, F::InvDestAlpha, O::Add, F::One, F::Zero, gpu::kMaskAll); break;
    case 5:
      set(true, F::SrcAlpha, F::InvSrcAlpha, O::Add, F::One, F::Zero,
          gpu::kMaskR | gpu::kMaskG | gpu::kMaskB);
      break;
    case 6: set(true, F::One, F::Zero, O::Add, F::One, F::Zero, gpu::kMaskAll); break;
    case 7: set(true, F::SrcColor, F::Zero, O::Add, F::Zero, F::DestAlpha, gpu::kMaskAll); break;
    case 8: set(true, F::Zero, F::DestColor, O::Add, F::SrcAlpha, F::Zero, gpu::kMaskAll); break;
    case 12: set(true, F::Zero, F::SrcColor, O::Add, F::One, F::Zero, gpu::kMaskAll); break;
    // Writes no channel at all, so such a draw can only affect depth and stencil.
    case 13: set(false, F::One, F::Zero, O::Add, F::One, F::Zero, 0); break;
    default: break;  // the bound description unchanged
  }
  blend_ = s;
}

// A mode requested while colour writes are masked is dropped, not remembered: unmasking brings
// back the mode from before. Set the mode after SetColorWrite has turned all channels on.
void Graphic::SetBlendMode(int mode) {
  if (mode == blendMode_ || colorMasked_) return;
  blendMode_ = mode;
  ApplyBlendTable(mode);
}

void Graphic::RestoreBlendMode(bool keep) {
  if (!keep) SetBlendMode(0);
}

// The channels act together: a single false argument stops writes to all four. blendMode_ is left
// alone so that the other branch can rebuild the state from it.
void Graphic::SetColorWrite(bool r, bool g, bool b, bool a) {
  if (!r || !g || !b || !a) {
    colorMasked_ = true;
    blend_.enable = false;
    blend_.src = gpu::BlendFactor::One;
    blend_.dst = gpu::BlendFactor::Zero;
    blend_.op = gpu::BlendOp::Add;
    blend_.srcAlpha = gpu::BlendFactor::One;
    blend_.dstAlpha = gpu::BlendFactor::Zero;
    blend_.opAlpha = gpu::BlendOp::Add;
    blend_.writeMask = 0;
  } else {
    colorMasked_ = false;
    ApplyBlendTable(blendMode_);
  }
}

// The threshold lies one step above the reference: 127 gives 128/255, about 0.502, and 255 gives a
// value above 1. Disabling stores 0. Programs 0 and 2 receive it through their constants.
void Graphic::SetAlphaTest(bool enable, uint8_t reference) {
  alphaThreshold_ = enable ? (static_cast<float>(reference) + 1.0f) / 255.0f : 0.0f;
  basic_[0].alphaRef = basic_[2].alphaRef = alphaThreshold_;
}

// Depth comparison numbers go through this table, whereas SetStencilFunc casts its number to
// gpu::Compare directly, so the two numberings need not agree. The mask keeps the index inside the
// table.
void Graphic::SetDepthState(bool enable, bool write, int comparison) {
  static const gpu::Compare kDepth[8] = {
      gpu::Compare::Never, gpu::Compare::Always,  gpu::Compare::Equal,   gpu::Compare::NotEqual,
      gpu::Compare::Less,  gpu::Compare::LessEqual, gpu::Compare::Greater,
      gpu::Compare::GreaterEqual};
  ds_.depthTest = enable;
  ds_.depthWrite = write;
  ds_.depthFunc = kDepth[comparison & 7];
}

void Graphic::SetStencilEnable(bool enable) {
  stencilEnabled_ = enable;
  ds_.stencil = enable;
}

// Changes only the stored state, which reaches the device with the next batch that carries it.
// Turning the test on is left to SetStencilEnable.
void Graphic::SetStencilFunc(int comparison, uint8_t reference, uint8_t readMask,
                             uint8_t writeMask, int failOp, int depthFailOp, int passOp) {
  ds_.readMask = readMask;
  ds_.writeMask = writeMask;
  ds_.stencilFunc = static_cast<gpu::Compare>(comparison & 7);
  ds_.fail = static_cast<gpu::StencilOp>(failOp & 7);
  ds_.depthFail = static_cast<gpu::StencilOp>(depthFailOp & 7);
  ds_.pass = static_cast<gpu::StencilOp>(passOp & 7);
  ds_.ref = reference;
}

void Graphic::SetBasicAddColor(float r, float g, float b, float a) {
  // Index 1 is left out because a TideWalk draw takes its constants from tw_ instead.
  for (int p : {0, 2}) {
    basic_[p].addColor[0] = r;
    basic_[p].addColor[1] = g;
    basic_[p].addColor[2] = b;
    basic_[p].addColor[3] = a;
  }
}

void Graphic::SetTextureMode(int mode) {
  // After a draw with another program the mode is only marked as 14, a value none of the shown
  // calls request, so the next request under program 0 is not mistaken for a repeat.
  if (currentProgram_ != 0) {
    textureMode_ = 14;
    return;
  }
  if (mode == textureMode_) return;
  // Modes 0 and 3 clear the added colour and mode 1 sets it to one; other modes keep whatever was
  // there.
  if (mode == 0 || mode == 3) SetBasicAddColor(0, 0, 0, 0);
  else if (mode == 1) SetBasicAddColor(1, 1, 1, 1);
  textureMode_ = mode;
}

// Converts pixels to clip units, where the whole width is 2: 96 pixels on a 1920-wide display
// become 0.1. A missing or zero-sized display counts as 1920x1080.
void Graphic::SetScreenOffset(float x, float y) {
  if (x == screenOffset_[0] && y == screenOffset_[1]) return;
  screenOffset_[0] = x;
  screenOffset_[1] = y;
  Display* d = GetDisplay(GetScreenMode());
  float w = d && d->GetWidth() ? static_cast<float>(d->GetWidth()) : 1920.0f;
  float h = d && d->GetHeight() ? static_cast<float>(d->GetHeight()) : 1080.0f;
  float ox = 2.0f * x / w, oy = 2.0f * y / h;
  for (int p : {0, 2}) {
    basic_[p].screenOffset[0] = ox;
    basic_[p].screenOffset[1] = oy;
  }
  tw_.screenOffset[0] = ox;
  tw_.screenOffset[1] = oy;
}

void Graphic::SetScissor(int x, int y, int w, int h) { scissor_ = {x, y, w, h}; }

void Graphic::ResetScissor() {
  scissor_ = {currentDisplay_->GetX(), currentDisplay_->GetY(),
              static_cast<int>(currentDisplay_->GetWidth()),
              static_cast<int>(currentDisplay_->GetHeight())};
}

void Graphic::ResetRenderState() {
  // Both assignments come before SetTextureMode: the 14 prevents an early return for a repeated
  // mode, and program 0 lets the mode really be applied.
  textureMode_ = 14;
  currentProgram_ = 0;
  SetTextureMode(3);
  stateReset_ = 1;
  changeFlags_ = 4 | 16;
  // Forces SetTexture(nullptr) through its reset even if no texture seems to be bound. Blend,
  // depth and stencil settings are not touched by this method.
  boundInvalid_ = true;
  SetTexture(nullptr);
  strip_ = true;
  kind_ = 0;
  ResetMatrices();
  SetScreenOffset(0, 0);
  color_[0] = color_[1] = color_[2] = color_[3] = 255;
}

void Graphic::CopyBytes(const void* src, void* dst, size_t size, int) {
  // Overlapping ranges are allowed. The size test lets a zero-length copy come with null pointers.
  if (size) std::memmove(dst, src, size);
}

// ---- Matrices.

void Graphic::ResetMatrices() {
  depth_ = 0;
  Identity(current_);
  for (auto& m : stack_) Identity(m);
  changeFlags_ |= 16;
}

void Graphic::LoadIdentity() {
  Identity(current_);
  changeFlags_ |= 16;
}

void Graphic::LoadMatrix(const float* m) {
  std::memcpy(current_, m, sizeof current_);
  changeFlags_ |= 16;
}

// The numbered slots are the same array PushMatrix fills from index 0 upwards, so storing into a
// slot below the current depth replaces a matrix that a later PopMatrix will restore.
void Graphic::StoreMatrix(int index) {
  if (index < 0 || index >= kMatrixStackSize) {
    log::Warn("graphic: matrix slot %d out of range", index);
    return;
  }
  std::memcpy(stack_[index], current_, sizeof current_);
}

void Graphic::RecallMatrix(int index) {
  if (index < 0 || index >= kMatrixStackSize) {
    log::Warn("graphic: matrix slot %d out of range", index);
    return;
  }
  std::memcpy(current_, stack_[index], sizeof current_);
  changeFlags_ |= 16;
}

void Graphic::PushMatrix() {
  // A full stack keeps its depth: the push is refused rather than written past the end.
  if (depth_ >= kMatrixStackSize) {
    log::Warn("graphic: matrix stack full");
    return;
  }
  std::memcpy(stack_[depth_], current_, sizeof current_);
  ++depth_;
  changeFlags_ |= 16;
}

// Restores the matrix saved by the count-th last push: after three pushes, PopMatrix(2) brings
// back the second. Popping more than was pushed logs a warning and ends at depth 0 with slot 0.
void Graphic::PopMatrix(int count) {
  int d = depth_ - count;
  if (d < 0 || count < 0) {
    log::Warn("graphic: matrix stack underflow");
    d = d < 0 ? 0 : std::min(d, depth_);
  }
  depth_ = d;
  std::memcpy(current_, stack_[depth_ < kMatrixStackSize ? depth_ : 0], sizeof current_);
  changeFlags_ |= 16;
}

// With row vectors the left factor acts first, so the newest transform is applied to a vertex
// before the older ones. Translate by 10 followed by Scale by 2 takes x 1 to 2 and then to 12.
void Graphic::MulLeft(const float* m) {
  Mul(m, current_, current_);
  changeFlags_ |= 16;
}

void Graphic::MultMatrix(const float* m) { MulLeft(m); }

void Graphic::Scale(float x, float y, float z) {
  float s[16];
  Identity(s);
  s[0] = x;
  s[5] = y;
  s[10] = z;
  MulLeft(s);
}

void Graphic::Translate(float x, float y, float z) {
  float t[16];
  Identity(t);
  // Row vectors keep the translation in the last row, elements 12 to 14.
  t[12] = x;
  t[13] = y;
  t[14] = z;
  MulLeft(t);
}

void Graphic::RotateX(float a) {
  float c = std::cos(a), s = std::sin(a), r[16];
  Identity(r);
  r[5] = c; r[6] = s; r[9] = -s; r[10] = c;
  MulLeft(r);
}

void Graphic::RotateY(float a) {
  float c = std::cos(a), s = std::sin(a), r[16];
  Identity(r);
  r[0] = c; r[2] = -s; r[8] = s; r[10] = c;
  MulLeft(r);
}

// Angles are in radians, and a quarter turn takes (1, 0) to (0, 1). Since game y is negated before
// it reaches the matrix, a positive angle looks counter-clockwise on screen.
void Graphic::RotateZ(float a) {
  float c = std::cos(a), s = std::sin(a), r[16];
  Identity(r);
  r[0] = c; r[1] = s; r[4] = -s; r[5] = c;
  MulLeft(r);
}

// ---- Immediate mode.

void Graphic::SetTopology(bool strip) {
  if (strip != strip_) changeFlags_ |= 4;
  strip_ = strip;
}

// Kind 2 collects separate triangles and any other kind a strip. Only the cursors go back to zero;
// old entries in staging_ survive, so a vertex given no texture coordinate keeps an earlier one.
void Graphic::Begin(int kind) {
  SetTopology(kind != 2);
  kind_ = kind;
  posCursor_ = texCursor_ = 0;
  pending_ = 0;
}

void Graphic::BeginQuads() {
  SetTopology(false);
  kind_ = 2;
  posCursor_ = texCursor_ = 0;
  pending_ = 0;
}

// Growing the buffer can move it, so a returned reference is good only until the next call that
// may grow it.
gpu::Vertex& Graphic::Staged(uint32_t index) {
  if (index >= staging_.size()) staging_.resize(index + 1, gpu::Vertex{});
  pending_ = std::max(pending_, index + 1);
  return staging_[index];
}

// The colour is captured here, so SetColor and SetAlpha must come before the vertex. Texture
// coordinates are left alone because they have their own cursor and may be staged earlier or
// later.
void Graphic::StageVertex(uint32_t index, float x, float y, float z) {
  gpu::Vertex& v = Staged(index);
  v.x = x;
  v.y = y;
  v.z = z;
  std::memcpy(v.color0, color_, 4);
}

void Graphic::SetAlpha(float a) { color_[3] = ChannelByte(a); }

void Graphic::SetColor(float r, float g, float b) {
  color_[0] = ChannelByte(r);
  color_[1] = ChannelByte(g);
  color_[2] = ChannelByte(b);
}

void Graphic::Vertex(float x, float y, float z) { StageVertex(posCursor_++, x, y, z); }

void Graphic::TexCoord(float u, float v) {
  gpu::Vertex& t = Staged(texCursor_++);
  t.tex[0] = u * invW_;
  t.tex[1] = v * invH_;
}

void Graphic::TexCoordNormalized(float u, float v) {
  gpu::Vertex& t = Staged(texCursor_++);
  t.tex[0] = u;
  t.tex[1] = v;
}

// Turns four corners into two triangles. The first three calls store and remember corners 0, 1, 2;
// the fourth writes 1, 2 and the new corner 3, moving the cursor from 3 to 6. Corners therefore
// come in strip order: top left, top right, bottom left, bottom right.
void Graphic::QuadVertex(float x, float y, float z) {
  uint32_t k = posCursor_ % 6;
  if (k == 3) {
    // Growing once up front keeps the two references below valid.
    Staged(posCursor_ + 2);  // reserve three entries
    gpu::Vertex& a = Staged(posCursor_);
    gpu::Vertex& b = Staged(posCursor_ + 1);
    float ta[4], tb[4];
    // The remembered corners carry whole vertices, so texture coordinates already staged for these
    // entries are set aside and put back after the copy.
    std::memcpy(ta, a.tex, sizeof ta);
    std::memcpy(tb, b.tex, sizeof tb);
    a = savedPos_[1];
    b = savedPos_[2];
    std::memcpy(a.tex, ta, sizeof ta);
    std::memcpy(b.tex, tb, sizeof tb);
    StageVertex(posCursor_ + 2, x, y, z);
    posCursor_ += 3;
  } else {
    StageVertex(posCursor_, x, y, z);
    savedPos_[k] = staging_[posCursor_];
    ++posCursor_;
  }
}

void Graphic::QuadTexCoord(float u, float v) { QuadTexCoordNormalized(u * invW_, v * invH_); }

void Graphic::QuadTexCoordNormalized(float u, float v) {
  // Same corner scheme as QuadVertex but on its own cursor, so positions and coordinates may be
  // given alternately or one group after the other.
  uint32_t k = texCursor_ % 6;
  if (k == 3) {
    gpu::Vertex& a = Staged(texCursor_);
    gpu::Vertex& b = Staged(texCursor_ + 1);
    gpu::Vertex& c = Staged(texCursor_ + 2);
    a.tex[0] = savedTex_[1].tex[0];
    a.tex[1] = savedTex_[1].tex[1];
    b.tex[0] = savedTex_[2].tex[0];
    b.tex[1] = savedTex_[2].tex[1];
    c.tex[0] = u;
    c.tex[1] = v;
    texCursor_ += 3;
  } else {
    gpu::Vertex& t = Staged(texCursor_);
    t.tex[0] = u;
    t.tex[1] = v;
    savedTex_[k].tex[0] = u;
    savedTex_[k].tex[1] = v;
    ++texCursor_;
  }
}

void Graphic::End() { Flush(gpu::Program::Basic); }

// Game y grows downward while the projection covers 0 to -1080, hence the negation: y 100 with
// height 50 gives -100 and -150. No texture coordinates are set here.
void Graphic::DrawRect(float x, float y, float z, float w, float h) {
  SetTopology(true);
  kind_ = 0;
  posCursor_ = texCursor_ = 0;
  pending_ = 0;
  Vertex(x, -y, z);
  Vertex(x + w, -y, z);
  Vertex(x, -y - h, z);
  Vertex(x + w, -y - h, z);
  Flush(gpu::Program::Basic);
}

void Graphic::DrawTexRect(float x, float y, float z, float u, float v, float w, float h) {
  DrawTexRectStretched(x, y, x + w, y + h, z, u, v, w, h);
}

// The source rectangle is in texels of the bound texture: on a 256-wide one, u 64 with w 64 covers
// 0.25 to 0.5.
void Graphic::DrawTexRectStretched(float x0, float y0, float x1, float y1, float z, float u,
                                   float v, float w, float h) {
  DrawQuadUV(x0, y0, x1, y1, z, u * invW_, v * invH_, (u + w) * invW_, (v + h) * invH_);
}

void Graphic::DrawTexRectStretchedNormalized(float x0, float y0, float x1, float y1, float z,
                                             float u, float v, float w, float h) {
  DrawQuadUV(x0, y0, x1, y1, z, u, v, u + w, v + h);
}

void Graphic::DrawQuadUV(float x0, float y0, float x1, float y1, float z, float u0, float v0,
                         float u1, float v1) {
  SetTopology(true);
  kind_ = 0;
  posCursor_ = texCursor_ = 0;
  pending_ = 0;
  Vertex(x0, -y0, z);
  Vertex(x1, -y0, z);
  Vertex(x0, -y1, z);
  Vertex(x1, -y1, z);
  TexCoordNormalized(u0, v0);
  TexCoordNormalized(u1, v0);
  TexCoordNormalized(u0, v1);
  TexCoordNormalized(u1, v1);
  Flush(gpu::Program::Basic);
}

// ---- Batching.

void Graphic::Flush(gpu::Program program) {
  // Packs the current state into a key and appends the staged primitive to the open batch,
  // submitting that batch first if it does not fit. The cursors are not reset here, so each new
  // primitive has to start with Begin or one of the draw helpers.
  if (posCursor_ == 0) return;
  uint32_t n = posCursor_;
  if (n > staging_.size()) n = static_cast<uint32_t>(staging_.size());
  currentProgram_ = static_cast<int>(program);
  Batch::Key key;
  key.program = program;
  key.blend = blend_;
  key.ds = ds_;
  // Rectangles are kept in game pixels; on the frame's target they become target pixels (the
  // back buffer of the final copy is addressed in its own pixels).
  const bool onTarget = boundTarget_ != 0 && boundTarget_ == target_;
  key.scissor = onTarget ? GameToTarget(scissor_) : scissor_;
  key.viewport = onTarget ? GameToTarget(viewport_) : viewport_;
  key.target = boundTarget_;
  // Texture-less draws leave the slot as it is on the device; in the key it reads as none.
  if (textureBound_ || program == gpu::Program::Blit) {
    key.tex[0] = slotTex_[0];
    key.samp[0] = slotSampler_[0];
  }
  float world[16];
  Mul(current_, view_, world);
  bool identity = IsIdentity(world);
  // A last column of 0, 0, 0, 1 means w stays 1 and no perspective is involved. Such matrices are
  // applied to the vertices here, so sprites with different positions still have equal constants
  // and share one draw call. Any other matrix goes into the constants and splits the batch.
  bool affine = world[3] == 0.0f && world[7] == 0.0f && world[11] == 0.0f && world[15] == 1.0f;
  bool cpuTransform = !identity && affine;
  if (program == gpu::Program::TideWalk) {
    key.tw = tw_;
    key.tex[1] = slotTex_[1];
    key.samp[1] = slotSampler_[1];
    key.tex[0] = slotTex_[0];
    key.samp[0] = slotSampler_[0];
    // SetTideWalkTransform has already put the full matrix in tw_, so transforming the vertices
    // here as well would apply it twice.
    cpuTransform = false;
  } else {
    gpu::BasicConstants& c = basic_[static_cast<int>(program)];
    c.textured = textureBound_ || program == gpu::Program::Blit ? 1 : 0;
    if (identity || cpuTransform) {
      ToDevice(projectionInUse_, c.wvp);
    } else {
      float wvp[16];
      Mul(world, projectionInUse_, wvp);
      ToDevice(wvp, c.wvp);
    }
    key.basic = c;
  }
  // A primitive above the vertex limit still goes through; it simply begins a batch of its own.
  if (!batch_->open || !(batch_->key == key) ||
      batch_->verts.size() + n > kBatchVertexLimit) {
    SubmitPending();
    batch_->open = true;
    batch_->key = key;
  }
  // Indices count from the start of the batch, so each primitive's are shifted by the vertices
  // already there.
  uint32_t base = static_cast<uint32_t>(batch_->verts.size());
  for (uint32_t i = 0; i < n; ++i) {
    gpu::Vertex v = staging_[i];
    if (cpuTransform) {
      float x = v.x, y = v.y, z = v.z;
      v.x = x * world[0] + y * world[4] + z * world[8] + world[12];
      v.y = x * world[1] + y * world[5] + z * world[9] + world[13];
      v.z = x * world[2] + y * world[6] + z * world[10] + world[14];
    }
    batch_->verts.push_back(v);
  }
  if (strip_) {
    // Strips are unrolled into lists so that unrelated ones can share a batch: four vertices give
    // 0,1,2 and 1,2,3. Fewer than three give no triangle.
    for (uint32_t i = 0; i + 2 < n; ++i) {
      batch_->idx.push_back(base + i);
      batch_->idx.push_back(base + i + 1);
      batch_->idx.push_back(base + i + 2);
    }
  } else {
    // One or two vertices left over at the end form no triangle and get no indices.
    for (uint32_t i = 0; i + 2 < n; i += 3) {
      batch_->idx.push_back(base + i);
      batch_->idx.push_back(base + i + 1);
      batch_->idx.push_back(base + i + 2);
    }
  }
  pending_ = 0;
  stats_.primitives++;
  stats_.vertices += n;
}

// Sends the open batch, setting only the state that differs from what the device already has. Any
// code that talks to the device directly must call this first to keep the drawing order.
void Graphic::SubmitPending() {
  Batch& b = *batch_;
  if (!b.open) return;
  b.open = false;
  // Without a device, or with nothing to index, the gathered data is dropped so that it cannot
  // pile up.
  if (!device_ || b.idx.empty()) {
    b.verts.clear();
    b.idx.clear();
    return;
  }
  const Batch::Key& k = b.key;
  Batch::Key& a = b.applied;
  bool all = !b.appliedValid;
  // Rectangles are sent again after a target change: the device places them by the height of
  // the target they are set on.
  const bool newTarget = all || a.target != k.target;
  if (newTarget) device_->SetRenderTarget(k.target);
  if (newTarget || !(a.viewport == k.viewport)) device_->SetViewport(k.viewport);
  if (newTarget || !(a.scissor == k.scissor)) device_->SetScissor(k.scissor);
  if (all || !(a.blend == k.blend)) device_->SetBlend(k.blend);
  if (all || !(a.ds == k.ds)) device_->SetDepthStencil(k.ds);
  int slots = k.program == gpu::Program::TideWalk ? 2 : 1;
  for (int s = 0; s < slots; ++s) {
    if (all || a.tex[s] != k.tex[s] || !(a.samp[s] == k.samp[s])) {
      // An empty second slot is recorded but not sent; the first slot is sent even when empty.
      if (k.tex[s] || s == 0) device_->SetTexture(s, k.tex[s], k.samp[s]);
      a.tex[s] = k.tex[s];
      a.samp[s] = k.samp[s];
    }
  }
  if (all || a.program != k.program) device_->SetProgram(k.program);
  if (k.program == gpu::Program::TideWalk) {
    if (all || a.program != k.program || !(a.tw == k.tw)) device_->SetTideWalkConstants(k.tw);
  } else if (all || a.program != k.program || !(a.basic == k.basic)) {
    device_->SetBasicConstants(k.program, k.basic);
  }
  // A one-texture draw never touches slot 1, but its key has an empty entry there. Copying the
  // whole key would overwrite the record of what slot 1 was last given, so the texture records are
  // kept aside.
  gpu::TextureId t0 = a.tex[0], t1 = a.tex[1];
  gpu::SamplerState s0 = a.samp[0], s1 = a.samp[1];
  a = k;
  a.tex[0] = t0;
  a.tex[1] = t1;
  a.samp[0] = s0;
  a.samp[1] = s1;
  b.appliedValid = true;
  device_->Draw(gpu::Topology::TriangleList, b.verts.data(), static_cast<uint32_t>(b.verts.size()),
                b.idx.data(), static_cast<uint32_t>(b.idx.size()));
  stats_.drawCalls++;
  // Clearing keeps the capacity, so later batches seldom need to allocate.
  b.verts.clear();
  b.idx.clear();
}

void Graphic::FlushBatches() { SubmitPending(); }

// ---- UI program path.

void Graphic::SetTideWalkTransform(const float* controlLayer, const float* projection,
                                   const float* extra) {
  // Takes a snapshot of current x view x extra x projection; Flush does not recompute it, so call
  // this again after any matrix change. A null projection means the one in use, and a null extra
  // is left out.
  currentProgram_ = 1;
  for (int i = 0; i < 1; ++i) tw_.controlLayer = controlLayer ? controlLayer[0] : 0.0f;
  float m[16];
  Mul(current_, view_, m);
  if (extra) Mul(m, extra, m);
  Mul(m, projection ? projection : projectionInUse_, m);
  ToDevice(m, tw_.wvp);
}

// The four vertices are used exactly as given, in strip order, with their own colours and
// coordinates. Staged does not move posCursor_, which Flush reads as the vertex count, so it is
// set by hand.
void Graphic::DrawTideWalkCell(const float* controlCell, const gpu::Vertex* four) {
  tw_.controlCell = controlCell ? controlCell[0] : 0.0f;
  SetTopology(true);
  kind_ = 0;
  posCursor_ = texCursor_ = 0;
  pending_ = 0;
  for (uint32_t i = 0; i < 4; ++i) Staged(i) = four[i];
  posCursor_ = 4;
  Flush(gpu::Program::TideWalk);
}

void Graphic::BindTextureSlot(int slot, ResTex* tex) {
  if (tex) {
    tex->Bind(&slotTex_[slot], &slotSampler_[slot]);
  } else {
    slotTex_[slot] = 0;
  }
}

void Graphic::SetTideWalkTexture(ResTex* tex) {
  // Shares boundTex_ with SetTexture, so both see the same first slot. textureBound_ is not set:
  // Flush puts slot 0 into the key of a TideWalk draw regardless of that flag.
  if (!tex && !boundTex_ && !boundInvalid_) return;
  if (tex != boundTex_ || !tex || boundInvalid_ || tex->SamplerDirty()) {
    if (tex) {
      invW_ = tex->Width() ? 1.0f / tex->Width() : 0.0f;
      invH_ = tex->Height() ? 1.0f / tex->Height() : 0.0f;
    }
    BindTextureSlot(0, tex);
    SetTextureMode(5);
    changeFlags_ |= 1;
    boundTex_ = tex;
    boundInvalid_ = false;
  }
}

void Graphic::SetTideWalkTexture1(ResTex* tex) { BindTextureSlot(1, tex); }

void Graphic::SetTideWalkBlendMultiply(bool flag) { tw_.blendMultiply = flag ? 1 : 0; }

void Graphic::SetTideWalkGlobalAlpha(float alpha) {
  tw_.globalColor[0] = tw_.globalColor[1] = tw_.globalColor[2] = 1.0f;
  tw_.globalColor[3] = alpha;
}

// Always scaled by 1920x1080, unlike SetScreenOffset, which follows the display: x 960 gives 1.0.
void Graphic::SetTideWalkPostOffset(float x, float y) {
  tw_.postOffset[0] = 2.0f * x / 1920.0f;
  tw_.postOffset[1] = 2.0f * y / 1080.0f;
  tw_.postOffset[2] = tw_.postOffset[3] = 0.0f;
}

// ---- Mouse.

void Graphic::UpdateMousePosition(int screenX, int screenY) {
  int cx = screenX, cy = screenY, cw = 0, ch = 0;
  ScreenToClient(g_window, &cx, &cy);
  ClientSize(g_window, &cw, &ch);
  // An empty client area keeps the last position and avoids dividing by zero below.
  if (cw <= 0 || ch <= 0) return;
  // Through the letterbox: the bars are outside the 0..1 range.
  Letterbox lb = ComputeLetterbox(static_cast<float>(cw), static_cast<float>(ch));
  // In a 1920x1200 client area the picture starts at y 60, so y 600 gives 540 / 1080 = 0.5, while
  // y 30 comes out negative.
  mouseX_ = (static_cast<float>(cx) - lb.left) / (lb.right - lb.left);
  mouseY_ = (static_cast<float>(cy) - lb.top) / (lb.bottom - lb.top);
}

void Graphic::GetMousePositionPixels(int* x, int* y) const {
  *x = static_cast<int>(mouseX_ * 1920.0f);
  *y = static_cast<int>(mouseY_ * 1080.0f);
}

bool Graphic::IsMouseInWindow() const {
  return mouseX_ > 0 && mouseX_ < 1 && mouseY_ > 0 && mouseY_ < 1;
}

void Graphic::DrawMouseCursor() {
  // Moves one tenth per call, so a full fade takes ten frames in either direction.
  if (cursorShown_) cursorOpacity_ = std::min(1.0f, cursorOpacity_ + 0.1f);
  else cursorOpacity_ = std::max(0.0f, cursorOpacity_ - 0.1f);
  // Ten steps of 0.1 in floats leave a trace above 0 or below 1: snap it.
  if (cursorOpacity_ < 1e-4f) cursorOpacity_ = 0.0f;
  if (cursorOpacity_ > 1.0f - 1e-4f) cursorOpacity_ = 1.0f;
  if (cursorOpacity_ <= 0.0f) return;
  // Loaded at the first visible draw and kept until the destructor deletes it.
  if (!cursorTex_) cursorTex_ = ResTex::FromFile("mouse.dds", 3).release();
  SetAlpha(cursorOpacity_);
  SetColor(1, 1, 1);
  SetTexture(cursorTex_);
  float x = mouseX_ * 1920.0f, y = mouseY_ * 1080.0f;
  DrawTexRectStretched(x, y, x + cursorSize_, y + cursorSize_, 0, 0, 0, 256, 256);
}

// ---- Module functions.

void SetMainWindowHandle(void* window) { g_window = window; }
void* GetMainWindowHandle() { return g_window; }

// A side outside 1 to 16384 resets both values to 0, which selects the default size again.
void SetHeadlessFrameSize(int width, int height) {
  const bool valid = width > 0 && height > 0 && width <= 16384 && height <= 16384;
  g_headlessW = valid ? width : 0;
  g_headlessH = valid ? height : 0;
}

bool HeadlessFrameSize(int* width, int* height) {
  if (g_window != nullptr || g_headlessW <= 0) return false;
  *width = g_headlessW;
  *height = g_headlessH;
  return true;
}

bool CreateGraphicDevice(int width, int height) {
  if (g_device) return true;
  // Runs before the clamp so that the output is chosen by the requested size; only negative values
  // are raised to 0.
  ChooseConfiguredOutput(static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)));
  // A back buffer of at least 32 x 32 and at most the largest texture size.
  width = std::clamp(width, 32, 16384);
  height = std::clamp(height, 32, 16384);
  // Applied after the clamp, so a headless frame may be smaller than 32 pixels;
  // SetHeadlessFrameSize has already limited its range.
  if (g_window == nullptr && g_headlessW > 0) width = g_headlessW, height = g_headlessH;
  g_device = gpu::CreateGlDevice(g_window, width, height);
  if (!g_device) {
    log::Error("graphic: no graphics device");
    return false;
  }
  return true;
}

// Takes ownership. If a device already exists, the one passed in is destroyed on return and the
// result is still true; a null argument with no device gives false.
bool CreateGraphicDeviceWith(std::unique_ptr<gpu::Device> device) {
  if (g_device) return true;
  g_device = std::move(device);
  return g_device != nullptr;
}

void CreateGraphic() {
  if (g_graphic) return;
  if (!VramSystemReady()) VramSystemInit(256);
  g_graphic = new Graphic();
  // Comes after g_graphic is set, because calls such as ApplySyncInterval have no effect without
  // it.
  ApplyGraphicsConfigEx(true, nullptr);
}

void DestroyGraphic() {
  if (!g_graphic) return;
  delete g_graphic;
  g_graphic = nullptr;
  // Shut down last, since the Graphic destructor still deletes its textures.
  if (VramSystemReady()) VramSystemShutdown();
}

// Call it after DestroyGraphic, whose destructor still uses the device through its own pointer.
void ReleaseGraphicDevice() {
  if (g_window) LeaveFullScreen(g_window);
  g_device.reset();
}

Graphic* GetGraphic() { return g_graphic; }
gpu::Device* GetGraphicDevice() { return g_device.get(); }

// An empty function brings the default pacer back.
void SetFramePacer(std::function<int()> pacer) { g_pacerHook = std::move(pacer); }
int GetFramesPerUpdate() { return 1; }
void AdvanceFrameCounter() { ++g_frameCounter; }
uint32_t IsHalfRateSkipFrame() { return 0; }

// Has no effect and is not remembered before CreateGraphic.
void ApplySyncInterval(int interval) {
  if (g_graphic) g_graphic->syncInterval_ = interval;
}

}  // namespace gumo
