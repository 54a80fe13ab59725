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

namespace gumo {

enum class TextDrawPath { kMessageBox, kTextCast, kSystemText };

using TextDrawObserver = void (*)(TextDrawPath path, const std::u16string& text, void* user);

struct TextDrawProbe {
    TextDrawObserver observer = nullptr;
    void* user = nullptr;
};

inline TextDrawProbe& GetTextDrawProbe() {
    static TextDrawProbe probe;
    return probe;
}

inline void SetTextDrawObserver(TextDrawObserver observer, void* user) {
    GetTextDrawProbe() = {observer, user};
}

inline void ReportDrawnText(TextDrawPath path, const std::u16string& text) {
    const TextDrawProbe& p = GetTextDrawProbe();
    if (p.observer != nullptr && !text.empty()) p.observer(path, text, p.user);
}

}  // namespace gumo
