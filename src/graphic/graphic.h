// Renderer core: the one `Graphic` object, its displays and the frame.
//
// Rules of this system:
// - One `Graphic`, created by CreateGraphic after CreateGraphicDevice and reached through
//   GetGraphic(); everything the game draws goes into an offscreen target, which EndFrame scales
//   into the window with black bars (letterbox/pillarbox) and presents. With a window the target
//   has the size of the window's picture area (the 16:9 part of the back buffer inside the bars),
//   so a small window costs a small frame; without one it stays 1920x1080 (tests and tools read it)
//   unless SetHeadlessFrameSize chose another size before CreateGraphicDevice.
//   The game's coordinates stay 1920x1080 whatever the target: the projection scales, and the
//   viewport and scissor rectangles, given in game pixels, are scaled to the target when drawn.
// - Drawing space: x 0..1920 to the right, y upward with the top edge at 0 and the bottom at
//   -1080, z -1000..1000 onto depth 0..1. Rectangle shortcuts take screen rows and negate y.
// - Immediate mode: Begin, Vertex/TexCoord, End. Primitives are gathered into draw batches keyed by
//   state (program, constants, textures, blend, depth-stencil, scissor); a batch goes to the device
//   when the state changes or the frame ends, so equal-state primitives cost one draw call.
// - Matrices are row-major, row-vector convention (v x M); a new matrix multiplies on the left.
// - Use from the drawing thread only; Lock/Unlock serialise run-time texture creation with frames.
//
// Start-up, frame and shutdown as the host drives them:
//   SetMainWindowHandle(window->NativeHandle());   // SDL_Window* made with SDL_WINDOW_OPENGL, or null
//   CreateGraphicDevice(clientWidth, clientHeight); // false: no device, do not show the window
//   CreateGraphic();                                // applies the stored graphics settings
//   per frame: g->BeginFrame(); g->SelectScreen(0, true); ...draw...; g->EndFrame(frameState);
//   Alt+Enter: ToggleFullScreenSetting() (window_mapping.h); a settings change: ApplyGraphicsConfig.
//   shutdown: DestroyGraphic(); ReleaseGraphicDevice();
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "src/platform/gpu/device.h"

namespace gumo {

class ResTex;
class Graphic;

// ---- Display: the logical screen and its perspective parameters.
class Display_if {
 public:
  virtual ~Display_if() = default;
};

class Display : public Display_if {
 public:
  Display(uint32_t index, int ignored, uint32_t width, uint32_t height);

  // Stores the size and lays the display out against the reference size (0 = the stored one).
  void SetSize(uint32_t width, uint32_t height, uint32_t refWidth, uint32_t refHeight);
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  float GetFieldOfView() const { return fov_; }
  float GetAspect() const { return aspect_; }
  float GetNearPlane() const { return near_; }
  float GetFarPlane() const { return far_; }
  float GetCameraDistance() const { return distance_; }
  void SetX(int x) { x_ = x; }
  void SetY(int y) { y_ = y; }
  void ClearFlag() { flag_ = 0; }
  // Module-wide clear colour, channels 0..1 (stored as bytes).
  void SetClearColor(float r, float g, float b);
  void GetClearColor(float* r, float* g, float* b) const;
  uint32_t* GetUserField0() { return &user_[0]; }
  uint32_t* GetUserField1() { return &user_[1]; }
  uint32_t* GetUserField2() { return &user_[2]; }
  // Scroll position of the screen; drawing that follows the screen translates by its negative.
  void SetScreenOrigin(const float* xy) { origin_[0] = xy[0]; origin_[1] = xy[1]; }
  const float* GetScreenOrigin() const { return origin_; }
  void SetUserValue(uint32_t v) { userValue_ = v; }
  uint32_t GetUserValue() const { return userValue_; }

 private:
  void Layout(uint32_t refW, uint32_t refH);
  uint32_t index_;
  int x_ = 0, y_ = 0;
  uint32_t width_, height_;
  uint32_t user_[3] = {0, 0, 0};
  float fov_ = 0, aspect_ = 0, near_ = 0, far_ = 0, distance_ = 0;
  float origin_[2] = {0, 0};
  uint8_t flag_ = 0;
  uint32_t userValue_ = 1;
};

// ---- Graphic_if: the ordered renderer interface.
class Graphic_if {
 public:
  virtual ~Graphic_if() = default;
  virtual int WaitFrame(int frameState, int flag) = 0;
  virtual void BeginFrame() = 0;
  virtual void SelectScreen(int screen, bool clear) = 0;
  virtual void SetRenderDisplay(Display* display) = 0;
  virtual void EndFrame(int frameState) = 0;
  virtual uint32_t GetInterfaceValue() const { return interfaceValue_; }
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void Clear(uint32_t flags) = 0;
  virtual int GetScreenMode() const = 0;
  virtual Display* GetDisplay(int index) const = 0;
  virtual Display* GetCurrentDisplay() const = 0;
  virtual Display* GetSecondaryDisplay() const { return nullptr; }
  virtual void SetTexture(ResTex* tex) = 0;
  virtual void InitShaders() = 0;
  virtual void ReleaseShaders() = 0;
  virtual void RestoreBlendMode(bool keep) = 0;
  virtual bool HasBlendMode() const = 0;
  virtual void SetBlendMode(int mode) = 0;
  virtual int GetBlendMode() const = 0;
  virtual void SetAlphaTest(bool enable, uint8_t reference) = 0;
  virtual void SetDepthState(bool enable, bool write, int comparison) = 0;
  virtual void SetStencilEnable(bool enable) = 0;
  virtual bool GetStencilEnable() const = 0;
  virtual void SetStencilFunc(int comparison, uint8_t reference, uint8_t readMask,
                              uint8_t writeMask, int failOp, int depthFailOp, int passOp) = 0;
  virtual void SetColorWrite(bool r, bool g, bool b, bool a) = 0;
  virtual void SetTextureMode(int mode) = 0;
  virtual void SetScreenOffset(float x, float y) = 0;
  virtual void ResetMatrices() = 0;
  virtual void LoadIdentity() = 0;
  virtual void LoadMatrix(const float* m) = 0;
  virtual void StoreMatrix(int index) = 0;
  virtual void RecallMatrix(int index) = 0;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix(int count) = 0;
  virtual void MultMatrix(const float* m) = 0;
  virtual void Scale(float x, float y, float z) = 0;
  virtual void Translate(float x, float y, float z) = 0;
  virtual void RotateX(float radians) = 0;
  virtual void RotateY(float radians) = 0;
  virtual void RotateZ(float radians) = 0;
  virtual void Begin(int kind) = 0;
  virtual void End() = 0;
  virtual void SetAlpha(float a) = 0;
  virtual void SetColor(float r, float g, float b) = 0;
  virtual void Vertex(float x, float y, float z) = 0;
  virtual void TexCoord(float u, float v) = 0;
  virtual void TexCoordNormalized(float u, float v) = 0;
  virtual void DrawRect(float x, float y, float z, float w, float h) = 0;
  virtual void DrawTexRect(float x, float y, float z, float u, float v, float w, float h) = 0;
  virtual void DrawTexRectStretched(float x0, float y0, float x1, float y1, float z, float u,
                                    float v, float w, float h) = 0;
  virtual void DrawTexRectStretchedNormalized(float x0, float y0, float x1, float y1, float z,
                                              float u, float v, float w, float h) = 0;
  virtual void SetLayerDepth(float) {}
  virtual float GetLayerDepth() const { return 0.0f; }
  virtual void SetScissor(int x, int y, int w, int h) = 0;
  virtual void ResetScissor() = 0;
  virtual void CopyBytes(const void* src, void* dst, size_t size, int flag) = 0;
  virtual void MarkTextureWritten() = 0;
  virtual void ClearStateResetFlag() = 0;
  virtual void SetChangeFlags(uint32_t bits) = 0;
  virtual void ResetRenderState() = 0;
  virtual void BeginScreen(int screen, bool clear) = 0;

 protected:
  uint32_t interfaceValue14_ = 14;
  uint32_t interfaceValue_ = 256;
};

// Draw statistics of the last finished frame (for benchmarks and tests).
struct FrameStats {
  uint32_t primitives = 0;
  uint32_t vertices = 0;
  uint32_t drawCalls = 0;
};

class Graphic : public Graphic_if {
 public:
  Graphic();
  ~Graphic() override;

  int WaitFrame(int frameState, int flag) override;
  void BeginFrame() override;
  void SelectScreen(int screen, bool clear) override;
  void SetRenderDisplay(Display* display) override;
  void EndFrame(int frameState) override;
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }
  void Clear(uint32_t flags) override;
  int GetScreenMode() const override { return screenMode_; }
  Display* GetDisplay(int) const override { return mainDisplay_.get(); }
  Display* GetCurrentDisplay() const override { return currentDisplay_; }
  void SetTexture(ResTex* tex) override;
  void InitShaders() override;
  void ReleaseShaders() override;
  void RestoreBlendMode(bool keep) override;
  bool HasBlendMode() const override { return blendMode_ != 0; }
  void SetBlendMode(int mode) override;
  int GetBlendMode() const override { return blendMode_; }
  void SetAlphaTest(bool enable, uint8_t reference) override;
  void SetDepthState(bool enable, bool write, int comparison) override;
  void SetStencilEnable(bool enable) override;
  bool GetStencilEnable() const override { return stencilEnabled_; }
  void SetStencilFunc(int comparison, uint8_t reference, uint8_t readMask, uint8_t writeMask,
                      int failOp, int depthFailOp, int passOp) override;
  void SetColorWrite(bool r, bool g, bool b, bool a) override;
  void SetTextureMode(int mode) override;
  void SetScreenOffset(float x, float y) override;
  void ResetMatrices() override;
  void LoadIdentity() override;
  void LoadMatrix(const float* m) override;
  void StoreMatrix(int index) override;
  void RecallMatrix(int index) override;
  void PushMatrix() override;
  void PopMatrix(int count) override;
  void MultMatrix(const float* m) override;
  void Scale(float x, float y, float z) override;
  void Translate(float x, float y, float z) override;
  void RotateX(float radians) override;
  void RotateY(float radians) override;
  void RotateZ(float radians) override;
  void Begin(int kind) override;
  void End() override;
  void SetAlpha(float a) override;
  void SetColor(float r, float g, float b) override;
  void Vertex(float x, float y, float z) override;
  void TexCoord(float u, float v) override;
  void TexCoordNormalized(float u, float v) override;
  void DrawRect(float x, float y, float z, float w, float h) override;
  void DrawTexRect(float x, float y, float z, float u, float v, float w, float h) override;
  void DrawTexRectStretched(float x0, float y0, float x1, float y1, float z, float u, float v,
                            float w, float h) override;
  void DrawTexRectStretchedNormalized(float x0, float y0, float x1, float y1, float z, float u,
                                      float v, float w, float h) override;
  void SetScissor(int x, int y, int w, int h) override;
  void ResetScissor() override;
  void CopyBytes(const void* src, void* dst, size_t size, int flag) override;
  void MarkTextureWritten() override { textureWritten_ = 1; }
  void ClearStateResetFlag() override { stateReset_ = 0; }
  void SetChangeFlags(uint32_t bits) override { changeFlags_ |= bits; }
  void ResetRenderState() override;
  void BeginScreen(int screen, bool clear) override;

  // Operations `Graphic` adds.
  void DrawMouseCursor();
  void BeginQuads();
  void EndQuads() { End(); }
  void QuadVertex(float x, float y, float z);
  void QuadTexCoord(float u, float v);
  void QuadTexCoordNormalized(float u, float v);

  // Mouse (fractions of the 1920x1080 screen, through the letterbox).
  void UpdateMousePosition(int screenX, int screenY);
  void GetMousePosition(float* x, float* y) const { *x = mouseX_; *y = mouseY_; }
  void GetMousePositionPixels(int* x, int* y) const;
  bool IsMouseInWindow() const;
  void SetMouseCursorVisible(bool shown) { cursorShown_ = shown; }
  float GetCursorOpacity() const { return cursorOpacity_; }

  // UI program path.
  void SetTideWalkTransform(const float* controlLayer, const float* projection, const float* extra);
  void DrawTideWalkCell(const float* controlCell, const gpu::Vertex* fourVertices);
  void SetTideWalkTexture(ResTex* tex);
  void SetTideWalkTexture1(ResTex* tex);  // second texture of the combine modes
  void SetTideWalkBlendMultiply(bool flag);
  void SetTideWalkGlobalAlpha(float alpha);
  void SetTideWalkPostOffset(float x, float y);

  // Direct texture binding for run-time glyph pages that bind their own device textures.
  void SetTextureBoundFlag(bool flag);
  void SetTextureInverseSize(float width, float height);

  // Matrices and state, read back (tests, callers that save and restore).
  const float* GetCurrentMatrix() const { return current_; }
  const float* GetProjection() const { return projection_; }
  int GetMatrixDepth() const { return depth_; }
  uint32_t GetChangeFlags() const { return changeFlags_; }
  int GetTextureMode() const { return textureMode_; }
  const uint8_t* GetCurrentColor() const { return color_; }
  ResTex* GetBoundTexture() const { return boundTex_; }
  // A texture being deleted: when it is the bound one, the binding is forgotten (the next
  // SetTexture binds again), so no later texture is mistaken for it.
  void ForgetTexture(const ResTex* tex);

  // Submits every gathered batch to the device now (before reading pixels, for example).
  void FlushBatches();
  const FrameStats& LastFrameStats() const { return lastStats_; }
  const FrameStats& CurrentFrameStats() const { return stats_; }

  // The offscreen target (colour texture) and the device, for the platform glue and tests.
  gpu::Device* Device() const { return device_; }
  gpu::TargetId OffscreenTarget() const { return target_; }

  // Called when the back buffer changed size: rebuilds the main display for the 1920x1080 game
  // coordinates and fits the target to the new picture area.
  void OnBackBufferResized();

  // Whether the target takes the size of the window's picture area (the default with a window)
  // or stays 1920x1080 (the default without one). Takes effect at once, between frames.
  // Test seam: the game keeps the default; benches and tests choose.
  void SetTargetFollowsWindow(bool follow);
  bool TargetFollowsWindow() const { return followWindow_; }
  int TargetWidth() const { return targetW_; }
  int TargetHeight() const { return targetH_; }
  // A rectangle in game pixels (1920x1080) in pixels of the target: edges rounded to the nearest
  // target pixel, so that abutting rectangles stay abutting.
  gpu::Rect GameToTarget(const gpu::Rect& r) const;

  // Letterbox of the 1920x1080 picture in a W x H back buffer (floats, as the blit uses them).
  struct Letterbox { float left, top, right, bottom; };
  static Letterbox ComputeLetterbox(float w, float h);

  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;
  static constexpr int kMatrixStackSize = 32;

 private:
  struct Batch;
  void Flush(gpu::Program program);
  void DrawQuadUV(float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1,
                  float v1);
  void StageVertex(uint32_t index, float x, float y, float z);
  gpu::Vertex& Staged(uint32_t index);
  void ApplyBlendTable(int mode);
  void UpdateDeviceDepthStencil();
  void SetTopology(bool strip);
  void MulLeft(const float* m);
  void SetBasicAddColor(float r, float g, float b, float a);
  void SubmitPending();
  void BindTextureSlot(int slot, ResTex* tex);
  void FitTargetToWindow();

  float current_[16];
  float stack_[kMatrixStackSize][16];
  float view_[16];
  int depth_ = 0;
  std::unique_ptr<Display> mainDisplay_;
  Display* currentDisplay_ = nullptr;
  int screenMode_ = 0;
  uint32_t changeFlags_ = 0;
  ResTex* boundTex_ = nullptr;
  bool boundInvalid_ = false;
  float invW_ = 1, invH_ = 1;
  uint8_t color_[4] = {255, 255, 255, 255};
  int kind_ = 0;
  bool strip_ = true;
  int blendMode_ = 0;
  float projection_[16];
  float projection2_[16];
  float projectionInUse_[16];
  uint8_t stateReset_ = 0;
  int textureMode_ = 14;
  bool frameBegun_ = false;
  uint8_t textureWritten_ = 0;
  std::recursive_mutex lock_;
  float mouseX_ = 0.5f, mouseY_ = 0.5f;
  float cursorSize_ = 80.0f, cursorOpacity_ = 0.0f;
  bool cursorShown_ = false;
  ResTex* cursorTex_ = nullptr;
  bool stencilEnabled_ = false;
  bool colorMasked_ = false;
  bool textureBound_ = false;

  // Immediate-mode staging.
  std::vector<gpu::Vertex> staging_;
  uint32_t posCursor_ = 0, texCursor_ = 0, pending_ = 0;
  gpu::Vertex savedPos_[3]{}, savedTex_[3]{};

  // Device state as the renderer wants it for the next draw.
  gpu::BlendState blend_;
  gpu::BlendState blendBeforeMask_;
  gpu::DepthStencilState ds_;
  gpu::Rect scissor_, viewport_;
  gpu::BasicConstants basic_[3];  // per program: 0 basic, 2 blit (1 unused)
  gpu::TideWalkConstants tw_;
  int currentProgram_ = 0;
  float screenOffset_[2] = {0, 0};
  float alphaThreshold_ = 0;
  gpu::TextureId slotTex_[2] = {0, 0};
  gpu::SamplerState slotSampler_[2];

  // Batches gathered for the device.
  std::unique_ptr<Batch> batch_;
  FrameStats stats_, lastStats_;

  gpu::Device* device_ = nullptr;
  gpu::TargetId target_ = 0;
  gpu::TargetId boundTarget_ = 0;
  ResTex* targetTex_ = nullptr;
  int targetW_ = kWidth, targetH_ = kHeight;
  bool followWindow_ = false;
  int syncInterval_ = 1;

  friend void ApplySyncInterval(int);
};

// ---- Device and renderer life cycle (called by the host's start-up and shutdown).

// Window the device draws into: an SDL_Window* created with the OpenGL flag, or null (headless).
void SetMainWindowHandle(void* window);
void* GetMainWindowHandle();

// Without a window: draw every frame at width x height (16:9 sizes keep the picture whole) instead
// of 1920x1080, whatever the graphics settings say. A run that only needs the game's behaviour
// (the tests' game instances) spends its time on the game rather than on filling pixels. Call
// before CreateGraphicDevice; 0 x 0 goes back to 1920x1080.
void SetHeadlessFrameSize(int width, int height);
bool HeadlessFrameSize(int* width, int* height);

// Creates the device for the main window (or headless with a back buffer of width x height),
// after choosing the stored display output (ChooseConfiguredOutput, window_mapping.h) with the
// window's client size. True when a device exists or was made.
bool CreateGraphicDevice(int width, int height);
// The same with a device made elsewhere (the recording device of the tests).
bool CreateGraphicDeviceWith(std::unique_ptr<gpu::Device> device);
// Creates the `Graphic` (once) and applies the stored graphics settings.
void CreateGraphic();
void DestroyGraphic();
void ReleaseGraphicDevice();
Graphic* GetGraphic();
gpu::Device* GetGraphicDevice();

// Frame pacing hook: EndFrame calls it after presenting; it returns 1 (on time) or 2 (late).
// The default paces to 60 frames per second; tests and benchmarks install one that returns 1.
void SetFramePacer(std::function<int()> pacer);
int GetFramesPerUpdate();
void AdvanceFrameCounter();
uint32_t IsHalfRateSkipFrame();

}  // namespace gumo
