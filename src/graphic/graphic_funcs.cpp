/*
 * Forwards plain function calls to the renderer object, converting packed colours and integer
 * angles to floats on the way, and runs a brightness overlay. Each wrapper fetches the renderer
 * anew on every call, so none holds a pointer across its destruction. The brightness functions
 * share one stored level: setters and fades change only that number, and nothing shows until
 * DrawScreenBrightness paints it as a translucent rectangle. That draw has to come after the
 * picture it should dim or whiten.
 */
#include "src/graphic/graphic_funcs.h"

#include <cfloat>
#include <cmath>

#include "src/graphic/graphic.h"

namespace gumo {
namespace {

// A level per screen. Every setter and fade changes screen 0's (the program draws no other
// screen); a read gives the asked screen's, so the others stay at the start value 0.
constexpr int kBrightnessScreens = 2;
float g_levels[kBrightnessScreens] = {0.0f, 0.0f};
// An alias of element 0, so writes through it are what LevelOf(0) reads.
float& g_brightness = g_levels[0];
const uint8_t kOverlayScreens[2] = {0, 0};

// An out-of-range screen reads as 0, which DrawScreenBrightness treats as nothing to draw.
float LevelOf(int screen) {
  return screen >= 0 && screen < kBrightnessScreens ? g_levels[screen] : 0.0f;
}

Graphic* G() { return GetGraphic(); }

}  // namespace

void GraphicBegin(int kind, int) { if (Graphic* g = G()) g->Begin(kind); }
void GraphicEnd() { if (Graphic* g = G()) g->End(); }
void GraphicVertex(float x, float y, float z) { if (Graphic* g = G()) g->Vertex(x, y, z); }
void GraphicVertex2D(float x, float y) { if (Graphic* g = G()) g->Vertex(x, y, 0.0f); }
void GraphicTexCoord(float u, float v) { if (Graphic* g = G()) g->TexCoord(u, v); }
void GraphicSetTexture(ResTex* tex) { if (Graphic* g = G()) g->SetTexture(tex); }
void GraphicLoadIdentity() { if (Graphic* g = G()) g->LoadIdentity(); }
void GraphicPushMatrix() { if (Graphic* g = G()) g->PushMatrix(); }
void GraphicPopMatrix(int count) { if (Graphic* g = G()) g->PopMatrix(count); }
void GraphicTranslate(float x, float y, float z) { if (Graphic* g = G()) g->Translate(x, y, z); }
void GraphicTranslate2D(float x, float y) { if (Graphic* g = G()) g->Translate(x, y, 0.0f); }
void GraphicScale(float x, float y, float z) { if (Graphic* g = G()) g->Scale(x, y, z); }
void GraphicScale2D(float x, float y) { if (Graphic* g = G()) g->Scale(x, y, 1.0f); }

void GraphicRotateZ(uint16_t angle) {
  // The first factor is 1/32768, so 32768 is half a turn and 16384 becomes pi/2. A full turn is
  // 65536, so wrapping of the 16-bit angle is seamless.
  if (Graphic* g = G()) g->RotateZ(static_cast<float>(angle) * 3.0517578e-05f * 3.14159265f);
}

void GraphicColor555(uint16_t c) {
  const float k = 0.032258064f;
  if (Graphic* g = G()) {
    // Red sits in the low five bits: 0x001F gives full red, 0x7C00 full blue. Bit 15 is ignored.
    g->SetColor(static_cast<float>(c & 31) * k, static_cast<float>((c >> 5) & 31) * k,
                static_cast<float>((c >> 10) & 31) * k);
  }
}

void GraphicColor888(uint32_t c) {
  const float k = 0.003921569f;
  if (Graphic* g = G()) {
    // Red is the low byte, so 0x0000FF is red; the top byte is ignored.
    g->SetColor(static_cast<float>(c & 255) * k, static_cast<float>((c >> 8) & 255) * k,
                static_cast<float>((c >> 16) & 255) * k);
  }
}

void GraphicAlpha5(uint8_t a) {
  // The value is not masked: 31 gives 1.0, and a larger one gives an alpha above 1.
  if (Graphic* g = G()) g->SetAlpha(static_cast<float>(a) * (1.0f / 31.0f));
}

uint8_t GraphicAlpha8(uint8_t a) {
  if (Graphic* g = G()) g->SetAlpha(static_cast<float>(a) * (1.0f / 255.0f));
  // Computed outside the renderer check, so callers get it even without a renderer; 255 gives 31,
  // and values below 8 give 0.
  return static_cast<uint8_t>(a >> 3);
}

void GraphicDrawTexRect(float x, float y, float z, const float* r) {
  if (Graphic* g = G()) g->DrawTexRect(x, y, z, r[0], r[1], r[2], r[3]);
}

void GraphicDrawTexRectUV(float x, float y, float z, float u, float v, float w, float h) {
  if (Graphic* g = G()) g->DrawTexRect(x, y, z, u, v, w, h);
}

void GraphicDrawTexRectStretched(float x0, float y0, float x1, float y1, float z, const float* r) {
  if (Graphic* g = G()) g->DrawTexRectStretched(x0, y0, x1, y1, z, r[0], r[1], r[2], r[3]);
}

void GraphicDrawTexRectStretchedUV(float x0, float y0, float x1, float y1, float z, float u,
                                   float v, float w, float h) {
  if (Graphic* g = G()) g->DrawTexRectStretched(x0, y0, x1, y1, z, u, v, w, h);
}

void SetClearColor555(int, uint16_t c) {
  if (Graphic* g = G()) {
    g->GetDisplay(0)->SetClearColor(static_cast<float>(c & 31) / 31.0f,
                                    static_cast<float>((c >> 5) & 31) / 31.0f,
                                    static_cast<float>((c >> 10) & 31) / 31.0f);
  }
}

void SetScreenBrightness(int, float level) { g_brightness = level; }
float GetScreenBrightness(int screen) { return LevelOf(screen); }

bool BrightnessFadeToBlack(int, uint16_t frames) {
  if (frames == 0) {
    g_brightness = -16.0f;
    return true;
  }
  // The step covers 16 levels, not the distance left. With 4 frames, level 0 goes -4, -8, -12, -16
  // and the fourth call returns true; from +16 it takes eight calls. Pass the same count on each
  // call for an even fade.
  float step = -16.0f / static_cast<float>(frames);
  float next = g_brightness + step;
  if (next <= -16.0f) {
    g_brightness = -16.0f;
    return true;
  }
  g_brightness = next;
  return false;
}

bool BrightnessFadeToWhite(int, uint16_t frames) {
  if (frames == 0) {
    g_brightness = 16.0f;
    return true;
  }
  float step = 16.0f / static_cast<float>(frames);
  float next = g_brightness + step;
  // Clamping ends the fade exactly at 16 even when the steps don't add up evenly.
  if (next >= 16.0f) {
    g_brightness = 16.0f;
    return true;
  }
  g_brightness = next;
  return false;
}

bool BrightnessFadeToNormal(int, uint16_t frames) {
  if (frames == 0) {
    g_brightness = 0.0f;
  } else {
    float step = 16.0f / static_cast<float>(frames);
    if (g_brightness < 0.0f) {
      float next = g_brightness + step;
      // Stops at 0 rather than crossing to the other sign: -3 with a step of 2 goes to -1, then 0.
      g_brightness = next > 0.0f ? 0.0f : next;
    } else if (g_brightness > 0.0f) {
      float next = g_brightness - step;
      g_brightness = next < 0.0f ? 0.0f : next;
    }
  }
  return std::fabs(g_brightness) <= FLT_EPSILON;
}

void DrawScreenBrightness(int screen) {
  Graphic* g = G();
  float l = LevelOf(screen);
  if (!g || std::fabs(l) <= FLT_EPSILON) return;
  if (l < 0.0f) {
    // Level -8 gives alpha 0.5, half-covering black.
    g->SetAlpha(-l * 0.0625f);
    g->SetColor(0, 0, 0);
  } else {
    g->SetAlpha(l * 0.0625f);
    g->SetColor(1, 1, 1);
  }
  // Only the matrix is put back afterwards; colour, alpha, blend mode and the null texture stay
  // set for later draws.
  g->PushMatrix();
  g->SetBlendMode(1);
  g->LoadIdentity();
  g->SetTexture(nullptr);
  const float* origin = g->GetDisplay(g->GetScreenMode())->GetScreenOrigin();
  // Offset by the negated scroll origin, and 960 wider than the 1920 screen on both sides.
  g->DrawRect(-origin[0] - 960.0f, -origin[1], 0.0f, 3840.0f, 1080.0f);
  g->PopMatrix(1);
}

void DrawScreenBrightnessOfSlot(int index) {
  // A bad index falls back to slot 0 instead of reading past the table.
  if (index < 0 || index >= 2) index = 0;
  DrawScreenBrightness(kOverlayScreens[index]);
}

}  // namespace gumo
