// Run-time texts of the options menu that are not messages of the table: the names the system
// gives (display adapters, audio devices) and the full-screen size, drawn with the shared run-time
// glyph font (src/graphic/text/system_text.h) on a cast of the menu's scene.
//
// Rules:
// - OptionSystemTextControl is a SystemTextControl with its own box (width and glyph size in
//   pixels, 100 x 100 until set) and optional overrides of the cast's colour ((red << 24) |
//   (green << 16) | (blue << 8) | alpha) and of its horizontal (0 left, 1 centre, 2 right) and
//   vertical (0 top, 1 middle, 2 bottom) alignment. Overrides take effect at the next Update or
//   text operation. Update (while the control has a text) follows the cast and tells the drawable
//   only when position, rotation, scale, size, colour, font type or an alignment changed.
// - SetTextFitted shows as much of the text as fits the box width: the characters are counted
//   from the start while their advances (at the glyph size, as the shared font measures them)
//   leave the width not negative (a text that fills the width exactly fits), at most 63; the
//   count is returned and, when it is shorter than the text, only that part is shown.
// - OptionOutlinedText draws one text nine times on the same cast: eight outline copies in purple
//   (0x5800B0FF) offset by 3 x sqrt(2) pixels left, right, up, down and by 3 pixels on the four
//   diagonals, and the main text (control 8, black until the menu colours it) on top, all on draw
//   layer 79 with the cast's image size as box. Text is never read as a format: a name with "%"
//   shows its "%".
// - Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "src/graphic/text/system_text.h"

namespace gumo::message {
class ResText;
}

namespace gumo::menu::options {

class OptionSystemTextControl : public SystemTextControl {
public:
    static constexpr size_t kMaxFitted = 63;

    OptionSystemTextControl() = default;
    ~OptionSystemTextControl() override = default;

    void Update() override;

    void SetColor(uint32_t rgba);
    void SetAlignH(uint32_t align);
    void SetAlignV(uint32_t align);
    void SetBox(float width, float glyphSize);
    // Width and glyph size = the cast's image width and height.
    void SetBoxFromCast(const TideWalkCastHandle& cast);

    // The text at the control's glyph size (alpha and full alpha are kept for the callers' sake:
    // the shared font draws with the cast's colour).
    void SetTextInBox(TaskBase* owner, const char16_t* text, float alpha, bool fullAlpha);
    int32_t SetTextFitted(TaskBase* owner, const char16_t* text, float alpha, bool fullAlpha);

    float BoxWidth() const { return boxWidth_; }
    float GlyphSize() const { return glyphSize_; }
    // What the drawable shows (empty without one).
    std::u16string ShownText() const;
    // The parameter handed to the drawable last (with the overrides).
    const TextCastParameter& UsedParameter() const { return used_; }

private:
    TextCastParameter Overridden(TextCastParameter p) const;
    void Hand();

    float boxWidth_ = 100.0f;
    float glyphSize_ = 100.0f;
    uint32_t color_ = 0;
    uint32_t alignH_ = 0;
    uint32_t alignV_ = 0;
    bool colorSet_ = false;
    bool alignHSet_ = false;
    bool alignVSet_ = false;
    TextCastParameter used_;
};

class OptionOutlinedText {
public:
    static constexpr uint8_t kDrawLayer = 79;
    static constexpr uint32_t kOutlineColor = 0x5800B0FFu;
    static constexpr uint32_t kMainColor = 0x000000FFu;
    static constexpr size_t kMain = 8;

    OptionOutlinedText(TaskBase* owner, uint8_t screen, const TideWalkLayerHandle& layer, const char* castName);
    OptionOutlinedText(const OptionOutlinedText&) = delete;
    OptionOutlinedText& operator=(const OptionOutlinedText&) = delete;

    // The text (never read as a format) fitted on control 0, the fitted part on the others;
    // returns the fitted count.
    int32_t SetText(const std::u16string& text);
    // Message (group 0, index) of the table without its control codes; 0 when it is missing.
    int32_t SetMessage(const message::ResText* table, uint32_t index);
    // Moves the nine controls to the named cast of another layer.
    void Attach(const TideWalkLayerHandle& layer, const char* castName, uint8_t screen);
    void Update();
    void SetVisible(bool visible);
    void SetMainColor(uint32_t rgba) { controls_[kMain].SetColor(rgba); }

    OptionSystemTextControl& Control(size_t i) { return controls_[i]; }
    float Width() const { return width_; }
    float Height() const { return height_; }

private:
    TaskBase* owner_;
    std::array<OptionSystemTextControl, 9> controls_;
    float width_ = 0, height_ = 0;
};

}  // namespace gumo::menu::options
