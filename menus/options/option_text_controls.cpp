/*
 * Puts strings on scene casts in two levels. The single control reads the cast's parameter, lays
 * its overrides on top and passes the result to the drawable, keeping the last one passed in used_
 * so that unchanged frames cost no call. The outlined text drives nine such controls as one: the
 * first measures how much fits, and the rest repeat that same part. Setters only record values, so
 * a new colour or alignment shows after the next Update or text call.
 */
#include "menus/options/option_text_controls.h"

#include <algorithm>
#include <vector>

#include "src/graphic/text/shared_font.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::options {

// ---- OptionSystemTextControl ----

TextCastParameter OptionSystemTextControl::Overridden(TextCastParameter p) const {
    // The flags are separate from the values because 0 is itself a valid colour or alignment.
    if (colorSet_) p.color = color_;
    if (alignHSet_) p.alignH = alignH_;
    if (alignVSet_) p.alignV = alignV_;
    return p;
}

// The drawable gets the parameter with the overrides now (after a new text or a new override).
void OptionSystemTextControl::Hand() {
    if (!IsActive()) return;
    used_ = Overridden(Read());
    if (SystemTextDraw* d = Drawable()) d->SetParameter(used_);
}

void OptionSystemTextControl::Update() {
    if (!IsActive()) return;
    const TextCastParameter fresh = Overridden(Read());
    if (fresh.SameAs(used_)) return;
    SystemTextDraw* d = Drawable();
    if (d == nullptr) return;
    // Stored only once a drawable exists; with none, the difference remains and the next Update
    // tries again.
    used_ = fresh;
    d->SetParameter(fresh);
}

void OptionSystemTextControl::SetColor(uint32_t rgba) {
    color_ = rgba;
    colorSet_ = true;
}

void OptionSystemTextControl::SetAlignH(uint32_t align) {
    alignH_ = align;
    alignHSet_ = true;
}

void OptionSystemTextControl::SetAlignV(uint32_t align) {
    alignV_ = align;
    alignVSet_ = true;
}

// Text already shown keeps its size: the glyph size is read when a text is set, the width only by
// SetTextFitted.
void OptionSystemTextControl::SetBox(float width, float glyphSize) {
    boxWidth_ = width;
    glyphSize_ = glyphSize;
}

void OptionSystemTextControl::SetBoxFromCast(const TideWalkCastHandle& cast) {
    if (cast.IsEmpty()) return;
    float size[2] = {0, 0};
    cast.GetImageSize(size);
    SetBox(size[0], size[1]);
}

void OptionSystemTextControl::SetTextInBox(TaskBase* owner, const char16_t* text, float, bool) {
    SetText(owner, text != nullptr ? text : u"", 0, glyphSize_, 1.0f, true);
    Hand();
}

// With width 100 and advances 40, 40, 30 the rest runs 60, 20, -10, so the count is 2; with 40,
// 40, 20 it ends at 0 and all three fit.
int32_t OptionSystemTextControl::SetTextFitted(TaskBase* owner, const char16_t* text, float alpha, bool fullAlpha) {
    const std::u16string whole = text != nullptr ? text : u"";
    // The whole text first: its glyphs are cached, so the font can measure them.
    SetTextInBox(owner, whole.c_str(), alpha, fullAlpha);
    float rest = boxWidth_;
    size_t count = 0;
    for (; count < whole.size(); ++count) {
        rest -= GetSharedGlyphAdvance(&ResSharedFont::GetInstance(), whole[count], glyphSize_, 1.0f, 1.0f);
        if (rest < 0) break;
    }
    // The cap also cuts a text that fits: 70 narrow characters inside the width still give 63.
    count = std::min(count, kMaxFitted);
    if (count == whole.size()) return static_cast<int32_t>(count);
    const std::u16string part = whole.substr(0, count);
    Clear();
    SetTextInBox(owner, part.c_str(), alpha, fullAlpha);
    return static_cast<int32_t>(count);
}

std::u16string OptionSystemTextControl::ShownText() const {
    const SystemTextDraw* d = Drawable();
    return d != nullptr && d->HasText() ? std::u16string(d->Text()) : std::u16string();
}

// ---- OptionOutlinedText ----

OptionOutlinedText::OptionOutlinedText(TaskBase* owner, uint8_t screen, const TideWalkLayerHandle& layer,
                                       const char* castName)
    : owner_(owner) {
    TideWalkCastHandle cast = layer ? layer.GetCast(castName) : TideWalkCastHandle();
    if (!cast.IsEmpty()) {
        float size[2] = {0, 0};
        cast.GetImageSize(size);
        width_ = size[0];
        height_ = size[1];
    }
    // All nine get the main colour first; the loop below recolours 0 to 7, so only control 8 keeps
    // it. Without a cast the box becomes 0 x 0, not the default 100 x 100.
    for (OptionSystemTextControl& c : controls_) {
        if (layer) c.Attach(layer, castName, screen);
        c.SetDrawLayer(kDrawLayer);
        c.SetColor(kMainColor);
        c.SetBox(width_, height_);
    }
    // This is the length of the diagonal (3, 3), so all eight copies lie equally far from the main
    // text.
    constexpr float kSide = 4.2426407f;  // 3 x the square root of 2
    constexpr float kOffsets[8][2] = {{-kSide, 0}, {kSide, 0}, {0, -kSide}, {0, kSide},
                                      {-3, -3},    {-3, 3},    {3, -3},     {3, 3}};
    for (size_t i = 0; i < 8; ++i) {
        controls_[i].SetColor(kOutlineColor);
        controls_[i].SetOffset(kOffsets[i][0], kOffsets[i][1]);
    }
    cast.ReleaseRef();
}

int32_t OptionOutlinedText::SetText(const std::u16string& text) {
    // At most 99 characters, as the format buffer of 100 holds them.
    const std::u16string shown = text.substr(0, std::min<size_t>(text.size(), 99));
    const int32_t fitted = controls_[0].SetTextFitted(owner_, shown.c_str(), 1.0f, true);
    // The clamp keeps a negative count from turning into a huge size_t.
    const std::u16string part = shown.substr(0, static_cast<size_t>(std::max(fitted, 0)));
    for (size_t i = 1; i < controls_.size(); ++i) controls_[i].SetTextInBox(owner_, part.c_str(), 1.0f, true);
    return fitted;
}

// A missing table or message returns before SetText, so the earlier text stays.
int32_t OptionOutlinedText::SetMessage(const message::ResText* table, uint32_t index) {
    const char16_t* m = table != nullptr ? table->GetMessage(0, index) : nullptr;
    if (m == nullptr) return 0;
    std::vector<char16_t> buf(1024);
    message::CopyMessagePlain(buf.data(), buf.size(), m);
    return SetText(buf.data());
}

// The boxes keep the size of the constructor's cast, so later texts are still fitted to that
// width.
void OptionOutlinedText::Attach(const TideWalkLayerHandle& layer, const char* castName, uint8_t screen) {
    for (OptionSystemTextControl& c : controls_) c.Attach(layer, castName, screen);
}

void OptionOutlinedText::Update() {
    for (OptionSystemTextControl& c : controls_) c.Update();
}

void OptionOutlinedText::SetVisible(bool visible) {
    for (OptionSystemTextControl& c : controls_) c.SetVisible(visible);
}

}  // namespace gumo::menu::options
