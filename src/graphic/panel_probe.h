// The panel-draw probe: every quad a UI scene's image or slice cast draws reports where it landed,
// once per draw, to an observer that a test installs (the screen walk's check that no text is
// covered by another scene's panel). Without an observer a draw pays one pointer test.
//
// Boxes are in the coordinates the draw used (the 1920 x 1080 target of the menus and scenes),
// the same as the text probe's (text_probe.h), and reported in drawing order, so that an observer
// of both probes sees texts and panels in the order they were painted. Quads whose four vertex
// alphas are 0 are not drawn and not reported.
// Header only, so that every drawing library can report without a link dependency.
// Main thread only.
#pragma once
#include <cstdint>

namespace gumo {

struct PanelDrawBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    // The scene the cast belongs to (the same pointer as a text box's owner).
    const void* owner = nullptr;
    // The most opaque vertex's alpha, 0..1.
    float alpha = 1.0f;
    // The quad's blend mode (0 alpha, 1 additive, 2 subtractive, 3 multiply): only an alpha-blended
    // quad paints over what is below it.
    uint32_t blend = 0;
    // Whether the quad draws a texture (one without draws its vertex colours).
    bool textured = false;
    bool Empty() const { return right <= left || bottom <= top; }
};

using PanelBoxObserver = void (*)(const PanelDrawBox& box, void* user);

struct PanelDrawProbe {
    PanelBoxObserver observer = nullptr;
    void* user = nullptr;
};

inline PanelDrawProbe& GetPanelDrawProbe() {
    static PanelDrawProbe probe;
    return probe;
}

inline bool PanelProbeActive() { return GetPanelDrawProbe().observer != nullptr; }

// Test seam: the observer of the drawn panels (null stops it).
inline void SetPanelBoxObserver(PanelBoxObserver observer, void* user) {
    GetPanelDrawProbe().observer = observer;
    GetPanelDrawProbe().user = user;
}

// Where the scene player being drawn puts its scene: casts lay their quads out in the scene's own
// coordinates; the player scales them about its origin, moves them to its position and fades them
// by its alpha. The player sets this around its draw, and both probes map their boxes with it (a
// player's turn is not applied: no UI scene player is turned).
struct ProbePlacement {
    float scaleX = 1, scaleY = 1, originX = 0, originY = 0, x = 0, y = 0, alpha = 1;
};

inline ProbePlacement& CurrentProbePlacement() {
    static ProbePlacement placement;
    return placement;
}

// A box in scene coordinates mapped to the target's.
inline void PlaceProbeBox(float* left, float* top, float* right, float* bottom) {
    const ProbePlacement& p = CurrentProbePlacement();
    const float l = (*left - p.originX) * p.scaleX + p.x, r = (*right - p.originX) * p.scaleX + p.x;
    const float t = (*top - p.originY) * p.scaleY + p.y, b = (*bottom - p.originY) * p.scaleY + p.y;
    *left = l < r ? l : r, *right = l < r ? r : l;
    *top = t < b ? t : b, *bottom = t < b ? b : t;
}

inline void ReportDrawnPanel(const PanelDrawBox& box) {
    const PanelDrawProbe& p = GetPanelDrawProbe();
    if (p.observer != nullptr) p.observer(box, p.user);
}

}  // namespace gumo
