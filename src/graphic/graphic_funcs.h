// Global draw functions and the screen brightness.
//
// Rules of this system:
// - Short free functions for the immediate-mode operations on the `Graphic` singleton, and colour
//   setters taking the game's packed formats (RGB555, RGB888, 5-bit and 8-bit alpha). Each does
//   nothing while no `Graphic` exists.
// - Screen brightness: -16 black through 0 normal to +16 white, one level per screen (only
//   screen 0 is drawn; every function changes screen 0's level). Fades step by 16 / frames in
//   32-bit floats, once per call; callers call them once a frame until they return true.
#pragma once
#include <cstdint>

namespace gumo {

class ResTex;

void GraphicBegin(int kind, int ignored = 0);
void GraphicEnd();
void GraphicVertex(float x, float y, float z);
void GraphicVertex2D(float x, float y);
void GraphicTexCoord(float u, float v);
void GraphicSetTexture(ResTex* tex);
void GraphicLoadIdentity();
void GraphicPushMatrix();
void GraphicPopMatrix(int count);
void GraphicTranslate(float x, float y, float z);
void GraphicTranslate2D(float x, float y);
void GraphicScale(float x, float y, float z);
void GraphicScale2D(float x, float y);
void GraphicRotateZ(uint16_t angle);
void GraphicColor555(uint16_t rgb555);
void GraphicColor888(uint32_t rgb888);
void GraphicAlpha5(uint8_t alpha);
// Returns the 5-bit equivalent (alpha >> 3).
uint8_t GraphicAlpha8(uint8_t alpha);
void GraphicDrawTexRect(float x, float y, float z, const float* uvwh);
void GraphicDrawTexRectUV(float x, float y, float z, float u, float v, float w, float h);
void GraphicDrawTexRectStretched(float x0, float y0, float x1, float y1, float z,
                                 const float* uvwh);
void GraphicDrawTexRectStretchedUV(float x0, float y0, float x1, float y1, float z, float u,
                                   float v, float w, float h);

void SetClearColor555(int screen, uint16_t rgb555);

// Brightness levels, -16 (black) .. 0 .. +16 (white), one per screen. Every setter and fade
// changes screen 0's level whatever screen it is given; GetScreenBrightness reads the given
// screen's (0 for every screen but 0).
void SetScreenBrightness(int screen, float level);
float GetScreenBrightness(int screen);
bool BrightnessFadeToBlack(int screen, uint16_t frames);
bool BrightnessFadeToWhite(int screen, uint16_t frames);
bool BrightnessFadeToNormal(int screen, uint16_t frames);
// Draws the full-screen overlay of the screen's level (nothing at level 0).
void DrawScreenBrightness(int screen);
void DrawScreenBrightnessOfSlot(int index);

}  // namespace gumo
