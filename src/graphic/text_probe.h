// The text-draw probe: every text object that draws reports the characters it shows, once per
// draw, to an observer that a test installs (the check that every shown text comes from a message
// table). Without an observer a draw pays one pointer test.
//
// Paths: message boxes (TextWriter: the characters of its buffer, commands left out), text casts
// of UI scenes (their shown string in the text-cast encoding, see src/graphic/tidewalk/text.h,
// handed over as its bytes widened one to a unit) and the system text overlay (SystemTextDraw).
// Header only, so that every drawing library can report without a link dependency.
// Main thread only.
#pragma once
#include <string>
#include <vector>

namespace gumo {

enum class TextDrawPath { kMessageBox, kTextCast, kSystemText };

using TextDrawObserver = void (*)(TextDrawPath path, const std::u16string& text, void* user);

// Where a drawn text's glyphs landed, in the coordinates the draw used (the 1920 x 1080 target of
// the menus and scenes): the union of the glyph quads that are not fully transparent. `owner` tells
// texts of one scene player apart (the scene's project placed them; null for message boxes and the
// system text, which code places).
struct TextDrawGlyph {
    char16_t code = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
};
struct TextDrawBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    const void* owner = nullptr;
    // Text casts and message boxes: the alpha of the most opaque drawn glyph, 0..1 (a text fading
    // in or out draws below 1); the system text reports 1.
    float alpha = 1.0f;
    // Message boxes: each drawn glyph's quad, in the order drawn.
    std::vector<TextDrawGlyph> glyphs;
    // Text casts: the characters of the shown string the cast's font has no glyph for (each drawn
    // as a blank box), in the text-cast encoding's codes.
    std::vector<uint32_t> missingGlyphs;
    bool Empty() const { return right <= left || bottom <= top; }
};
using TextBoxObserver = void (*)(TextDrawPath path, const std::u16string& text, const TextDrawBox& box, void* user);

struct TextDrawProbe {
    TextDrawObserver observer = nullptr;
    void* user = nullptr;
    TextBoxObserver boxObserver = nullptr;
    void* boxUser = nullptr;
    bool Active() const { return observer != nullptr || boxObserver != nullptr; }
};

inline TextDrawProbe& GetTextDrawProbe() {
    static TextDrawProbe probe;
    return probe;
}

// Test seam: the observer of the drawn texts (null stops it).
inline void SetTextDrawObserver(TextDrawObserver observer, void* user) {
    GetTextDrawProbe().observer = observer;
    GetTextDrawProbe().user = user;
}

// Test seam: a second observer, of the texts with their glyph boxes (the overlap checks of the
// screen walk).
inline void SetTextBoxObserver(TextBoxObserver observer, void* user) {
    GetTextDrawProbe().boxObserver = observer;
    GetTextDrawProbe().boxUser = user;
}

inline void ReportDrawnText(TextDrawPath path, const std::u16string& text) {
    const TextDrawProbe& p = GetTextDrawProbe();
    if (p.observer != nullptr && !text.empty()) p.observer(path, text, p.user);
}

inline void ReportDrawnText(TextDrawPath path, const std::u16string& text, const TextDrawBox& box) {
    ReportDrawnText(path, text);
    const TextDrawProbe& p = GetTextDrawProbe();
    if (p.boxObserver != nullptr && !text.empty()) p.boxObserver(path, text, box, p.boxUser);
}

}  // namespace gumo
