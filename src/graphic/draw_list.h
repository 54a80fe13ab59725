// Draw layers and draw screens.
//
// Rules of this system:
// - Every drawable is a DrawList::Obj work item of its owner task. Each frame the work pass links
//   every drawable (hidden ones too) into one of 128 draw layers; the frame end draws the layers
//   from 127 (back) down to 1, then the brightness overlay, then layer 0 (front, not faded), then
//   the mouse cursor, and empties the lists.
// - Inside a layer the object linked last is drawn first (so the earliest linked ends on top).
// - Only screen 0 exists. An object's screen byte still decides: 1 (the absent second screen) is
//   never drawn; 0 and 2 are.
// - A drawable destroyed between linking and drawing unlinks itself and is not drawn.
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/system/core/task.h"

namespace gumo {

class DrawList {
 public:
  class Obj : public TaskBase::WorkClass {
   public:
    // Visible, on draw layer 1 and the main draw screen.
    explicit Obj(TaskBase* owner);
    ~Obj() override;
    // Work pass: links the object into its layer for this frame.
    void Execute() override;
    void Detach() override;
    virtual void SetVisible(bool visible);
    virtual void Draw() {}

    bool IsVisible() const { return (flags_ & 1) == 0; }
    uint8_t Layer() const { return layer_; }
    // Layers above 127 are clamped to 127.
    void SetLayer(uint8_t layer) { layer_ = layer > 127 ? 127 : layer; }
    uint8_t Screen() const { return screen_; }
    void SetScreen(uint8_t screen) { screen_ = screen; }
    int8_t PendingDraws() const { return pending_; }
    // The next object linked in the same layer this frame (tests).
    Obj* NextInLayer() const { return nextInLayer_; }

   private:
    friend void LinkDrawObjToLayer(Obj* obj);
    friend void UnlinkDrawObjFromLayer(Obj* obj);
    friend void DrawLayerList(int layer, int screen);
    friend void ClearDrawLayerLists();
    uint8_t flags_ = 0;
    uint8_t layer_ = 1;
    uint8_t screen_ = 0;
    int8_t pending_ = 0;
    Obj* nextInLayer_ = nullptr;
  };
};

constexpr int kDrawLayerCount = 128;

void LinkDrawObjToLayer(DrawList::Obj* obj);
void UnlinkDrawObjFromLayer(DrawList::Obj* obj);
void ClearDrawLayerLists();
void ResetDrawLayerDepths();
void ResetMenuDrawLayerDepths();
void ResetDrawLayers();
void SetDefaultDrawLayerDepths(float base);
void SetDrawLayerDepthRange(int first, int end, float depth);
float GetDrawLayerDepth(int layer);
// First object linked in a layer this frame (tests).
DrawList::Obj* GetDrawLayerHead(int layer);

// Draws one screen: layers 127..1, brightness overlay, layer 0, cursor. (While the loading
// screen holds, the frame loop draws it instead of the layers.)
void DrawRegisteredLayers(int screen);
void DrawLayerList(int layer, int screen);

bool IsDualScreen();
int GetMainDrawScreen();
void SetMainDrawScreen(int index);
int GetOtherDrawScreen();
int GetTextDrawScreen();
bool IsSubDrawScreen(int screen);
bool IsDrawingMainScreen();
void GetSubScreenOffset(float* x, float* y);
void SetCurrentDrawScreen(int screen);
void ResetDrawScreenState();

}  // namespace gumo
