/*
 * Collects the drawables of a frame in one singly linked list per layer and draws them layer by
 * layer. Execute pushes an object on the front of its layer's list, threaded through the object
 * itself, and DrawRegisteredLayers later walks the layers and takes each object out as it draws
 * it. The list heads, the layer depths and the screen state are shared file-level variables. A
 * pending_ count above zero marks an object as linked, and unlinking relies on it.
 */
#include "src/graphic/draw_list.h"

#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"

namespace gumo {
namespace {

DrawList::Obj* g_heads[kDrawLayerCount] = {};
float g_depths[kDrawLayerCount] = {};
struct {
  uint8_t dual = 0;
  uint8_t main = 0;
  uint8_t drawing = 0;
  float offset[2] = {0, 0};
} g_screen;

}  // namespace

// Takes the main screen as it is at construction; a later SetMainDrawScreen does not move existing
// objects.
DrawList::Obj::Obj(TaskBase* owner) : TaskBase::WorkClass(owner) {
  screen_ = static_cast<uint8_t>(GetMainDrawScreen());
}

DrawList::Obj::~Obj() { UnlinkDrawObjFromLayer(this); }

void DrawList::Obj::Execute() { LinkDrawObjToLayer(this); }

void DrawList::Obj::Detach() { TaskBase::WorkClass::Detach(); }

void DrawList::Obj::SetVisible(bool visible) {
  if (visible) flags_ &= static_cast<uint8_t>(~1u);
  else flags_ |= 1;
}

void LinkDrawObjToLayer(DrawList::Obj* obj) {
  if (!obj) return;
  // An object linked twice in one frame would make a cycle; take it out first.
  UnlinkDrawObjFromLayer(obj);
  int layer = obj->layer_ & 127;
  obj->nextInLayer_ = g_heads[layer];
  g_heads[layer] = obj;
  obj->pending_ = obj->screen_ == 1 ? 2 : 1;
}

// Searches the list of the current layer_, so the layer has to stay the same while the object is
// linked. Does nothing for an object that is not pending.
void UnlinkDrawObjFromLayer(DrawList::Obj* obj) {
  if (!obj || obj->pending_ < 1) return;
  int layer = obj->layer_ & 127;
  // Walking the address of each link lets the head and an inner object be removed by the same
  // assignment.
  DrawList::Obj** link = &g_heads[layer];
  while (*link) {
    if (*link == obj) {
      *link = obj->nextInLayer_;
      break;
    }
    link = &(*link)->nextInLayer_;
  }
  obj->nextInLayer_ = nullptr;
  obj->pending_ = 0;
}

void ClearDrawLayerLists() {
  for (auto*& h : g_heads) {
    // Objects still linked (for example of the never-drawn second screen) forget their link.
    for (DrawList::Obj* o = h; o;) {
      DrawList::Obj* n = o->nextInLayer_;
      o->nextInLayer_ = nullptr;
      o->pending_ = 0;
      o = n;
    }
    h = nullptr;
  }
}

DrawList::Obj* GetDrawLayerHead(int layer) {
  return layer >= 0 && layer < kDrawLayerCount ? g_heads[layer] : nullptr;
}

void ResetDrawLayerDepths() {
  for (float& d : g_depths) d = 0.0f;
}
void ResetMenuDrawLayerDepths() { ResetDrawLayerDepths(); }

void ResetDrawLayers() {
  ClearDrawLayerLists();
  ResetDrawLayerDepths();
}

// With a base of 100, layers 1-20 get 100, 21-40 get 105, 41-80 get 110, 81-120 get 140 and the
// rest 150.
void SetDefaultDrawLayerDepths(float base) {
  for (int i = 0; i < kDrawLayerCount; ++i) {
    if (i == 0) g_depths[i] = 0.0f;
    else if (i <= 20) g_depths[i] = base;
    else if (i <= 40) g_depths[i] = base + 5.0f;
    else if (i <= 80) g_depths[i] = base + 10.0f;
    else if (i <= 120) g_depths[i] = base + 40.0f;
    else g_depths[i] = base + 50.0f;
  }
}

// The end is exclusive and both bounds are clipped; an empty or reversed range changes nothing.
void SetDrawLayerDepthRange(int first, int end, float depth) {
  if (first < 0) first = 0;
  if (end > kDrawLayerCount) end = kDrawLayerCount;
  for (int i = first; i < end; ++i) g_depths[i] = depth;
}

float GetDrawLayerDepth(int layer) {
  return layer >= 0 && layer < kDrawLayerCount ? g_depths[layer] : 0.0f;
}

void DrawLayerList(int layer, int screen) {
  uint8_t skip = screen == 0 ? 1 : 0;
  // Drawn objects leave the list as they are drawn, so that the list never holds an object that
  // was destroyed after its draw; skipped objects stay linked until the lists are cleared.
  DrawList::Obj* o = g_heads[layer];
  // Address of the link that leads to the current object: the head, or the link of the last object
  // that stayed. Writing next through it closes the gap.
  DrawList::Obj** keep = &g_heads[layer];
  while (o) {
    DrawList::Obj* next = o->nextInLayer_;
    if (o->screen_ != skip) {
      *keep = next;
      o->nextInLayer_ = nullptr;
      if (o->IsVisible()) o->Draw();
      // The object is touched again after Draw, so Draw must not destroy it.
      --o->pending_;
    } else {
      keep = &o->nextInLayer_;
    }
    o = next;
  }
}

void DrawRegisteredLayers(int screen) {
  Graphic* g = GetGraphic();
  if (g) g->BeginScreen(screen, true);
  g_screen.drawing = static_cast<uint8_t>(screen);
  for (int layer = kDrawLayerCount - 1; layer >= 1; --layer) {
    if (!g_heads[layer]) continue;
    if (g) g->SetLayerDepth(g_depths[layer]);
    DrawLayerList(layer, screen);
  }
  DrawScreenBrightnessOfSlot(screen);  // every slot overlays screen 0's level
  // SetLayerDepth is repeated here because the overlay comes after the loop and layer 0 has its
  // own depth.
  if (g) g->SetLayerDepth(g_depths[0]);
  DrawLayerList(0, screen);
  if (g) g->DrawMouseCursor();
}

bool IsDualScreen() { return g_screen.dual != 0; }
int GetMainDrawScreen() { return g_screen.main; }
void SetMainDrawScreen(int index) { g_screen.main = static_cast<uint8_t>(index); }
int GetOtherDrawScreen() { return 1 - g_screen.main; }
int GetTextDrawScreen() { return g_screen.dual ? 1 : g_screen.main; }
bool IsSubDrawScreen(int screen) { return g_screen.dual && screen != g_screen.main; }
bool IsDrawingMainScreen() { return !g_screen.dual || g_screen.drawing == g_screen.main; }
void GetSubScreenOffset(float* x, float* y) {
  *x = g_screen.offset[0];
  *y = g_screen.offset[1];
}
void SetCurrentDrawScreen(int screen) { g_screen.drawing = static_cast<uint8_t>(screen); }
void ResetDrawScreenState() {
  g_screen.dual = 0;
  g_screen.main = 0;
  g_screen.drawing = 0;
  g_screen.offset[0] = g_screen.offset[1] = 0;
}

}  // namespace gumo
