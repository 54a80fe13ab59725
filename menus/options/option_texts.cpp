/*
 * Turns the state of the options menu into text: a tab, row or popup kind is mapped to a message
 * index, and the message is then looked up, wrapped to its box or scrolled, and drawn. The index
 * functions and the wrapping keep no state, while TextManagerOption holds the boxes, the marquees
 * and the last description index, which is fed back in when a row has no description. The Show
 * methods for the graphics and audio tabs are made to be called once a frame, since each call
 * moves a marquee on by one step. Popup texts also depend on FollowLayer and Update, which set
 * their visibility when the followed motion ends.
 */
#include "menus/options/option_texts.h"

#include <algorithm>
#include <vector>

#include "menus/mydata/text_manager.h"
#include "menus/options/option_text_controls.h"
#include "menus/options/options_menu.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/text.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::options {
namespace option_texts {

// Gives an empty string when the table or the message is missing. The buffer is sized from the
// units between the message and the table's end, at most 1024, so a damaged or very long message
// cannot ask for more. The result ends at the first zero unit in the buffer.
std::u16string Plain(uint32_t group, uint32_t index) {
    const message::ResText* table = mydata::TextManagerBase::SharedTable();
    const char16_t* m = table != nullptr ? table->GetMessage(group, index) : nullptr;
    if (m == nullptr) return {};
    std::vector<char16_t> buf(std::min<size_t>(table->UnitsToEnd(m) + 1, 1024));
    if (buf.size() < 2) return {};
    message::CopyMessagePlain(buf.data(), buf.size(), m);
    return buf.data();
}

std::u16string Cut(const std::u16string& s) {
    return s.size() > TextManagerOption::kMaxShown ? s.substr(0, TextManagerOption::kMaxShown) : s;
}

}  // namespace option_texts

uint32_t TabDescriptionIndex(uint32_t tab) {
    constexpr uint32_t kTabs[kTabCount] = {39, 58, 66, 40, 70, 76};
    return tab < kTabCount ? kTabs[tab] : kTabs[0];
}

// A negative row, or a row without an entry, returns the caller's previous index, so the
// description on screen stays as it was.
uint32_t DescriptionIndex(uint32_t tab, int32_t row, int32_t rowCount, const DescriptionState& s, uint32_t previous) {
    if (row < 0) return previous;
    if (tab == kTabKeyboard) {
        // Row 0 the layout, cells 1-21, then OK (22).
        if (row == 22) return kMessageOk;
        // Keeps 71 + keyMode within 71 to 74, one message for each of the four layouts.
        if (s.keyMode > 3) return previous;
        if (row == 0) return 71 + s.keyMode;
        // A cell of the custom layout tells how to bind a key; a fixed layout's cells name it.
        return s.keyMode == 3 ? static_cast<uint32_t>(kMessageKeyCells) : 71 + s.keyMode;
    }
    // Tested before the tab tables, so the OK row wins even if a table has an entry at that
    // number. The keyboard tab has returned by now and uses its fixed row 22 instead.
    if (row == rowCount) return kMessageOk;
    switch (tab) {
        case kTabBasic: {
            constexpr uint32_t kRows[5] = {15, 13, 14, 52, 81};
            return row < 5 ? kRows[row] : previous;
        }
        case kTabGraphics:
            if (row == 0) return 59;
            // Borderless counts only together with full screen; a window gives 61 whatever the
            // borderless flag holds.
            if (row == 1) return !s.fullScreen ? 61 : s.borderless ? 62 : 60;
            if (row == 2) return 63;
            if (row == 3) return 64;
            return previous;
        case kTabInputDevice:
            return row < 3 ? 67 + static_cast<uint32_t>(row) : previous;
        case kTabPadLayout:
            // Presets 9 to 17 give messages 26 to 34, for example preset 12 gives 29. A value
            // outside that range keeps the previous message.
            return row == 0 && s.padPreset >= 9 && s.padPreset <= 17 ? static_cast<uint32_t>(s.padPreset + 17) : previous;
        case kTabAudio:
            return row < 4 ? 77 + static_cast<uint32_t>(row) : previous;
        default:
            return previous;
    }
}

uint32_t PopupIndex(uint32_t kind) {
    switch (kind) {
        case kPopupSaving: return 21;
        case kPopupSaved: return 17;
        case kPopupNoChanges: return 22;
        case kPopupConfirmReset: return 38;
        case kPopupKeepDisplay: return kMessageKeepDisplay;
        case kPopupCaptureKey: return 75;
        case kPopupSaveFailed: return kMessageSaveFailed;
        default: return 20;
    }
}

// With the defaults, the 60th call moves the offset to 1 and every 20th call after that moves it
// one further. For a ring of 26 the offset reaches 26, then the next step makes 27, which returns
// to 0 and waits 60 calls. Offset 26 is the start of the ring's second copy, so it looks the same
// as offset 0.
size_t Marquee::Advance(size_t ringSize) {
    if (--wait < 1) {
        wait = interval;
        offset += step;
        if (offset > static_cast<int32_t>(ringSize)) {
            offset = 0;
            wait = restartWait;
        }
    }
    // The ring may have become shorter since the last call, when another text is shown with the
    // same marquee. Clamping keeps the returned offset usable as a start in the doubled ring.
    return static_cast<size_t>(std::clamp<int32_t>(offset, 0, static_cast<int32_t>(ringSize)));
}

// A text that fits returns before Advance, so its marquee stands still. Otherwise a window of
// `fit` characters is cut from the ring written twice, which lets it run over the seam: "ABCDE"
// with two spaces and fit 3 shows "E  " from offset 4 and " AB" from offset 6.
std::u16string Marquee::Show(const std::u16string& whole, size_t fit, const std::u16string& separator) {
    const std::u16string text = option_texts::Cut(whole);
    if (text.size() <= fit) return text;
    const std::u16string ring = text + separator;
    const size_t from = Advance(ring.size());
    const std::u16string doubled = ring + ring;
    return doubled.substr(from, fit);
}

// Fills lines greedily, piece by piece, and starts a new line when the next piece would pass the
// width. With one unit per character and width 5, "ab cd ef" becomes "ab cd", then "ef", because
// "ab cd ef" would measure 8.
std::u16string WrapToWidth(const std::u16string& wide, float width,
                           const std::function<float(const std::u16string&)>& measure) {
    static const std::u16string kClosing = u"、。）」？！…：";
    std::u16string out, line;
    size_t i = 0;
    // The bound includes the size itself: that extra pass writes out the last line, which has no
    // line break after it.
    while (i <= wide.size()) {
        if (i == wide.size() || wide[i] == u'\n') {
            out += line;
            if (i < wide.size()) out.push_back(u'\n');
            line.clear();
            ++i;
            continue;
        }
        // One space is consumed per pass and remembered as a possible gap. In a run of spaces the
        // piece comes out empty, but the consumed space has already moved i on, so the loop still
        // ends.
        const bool space = wide[i] == u' ';
        if (space) ++i;
        // A space just before a line break or the end of the text is dropped; the next pass then
        // writes out the line.
        if (i == wide.size() || wide[i] == u'\n') continue;
        // The next piece: a word of ASCII, or one character past ASCII with its closing marks.
        size_t end = i;
        if (wide[i] < 0x80) {
            while (end < wide.size() && wide[end] < 0x80 && wide[end] != u' ' && wide[end] != u'\n') ++end;
        } else {
            ++end;
        }
        while (end < wide.size() && kClosing.find(wide[end]) != std::u16string::npos) ++end;
        const std::u16string piece = wide.substr(i, end - i);
        const std::u16string gap = space && !line.empty() ? u" " : u"";
        // The test for an empty line keeps a piece wider than the whole width from leaving a blank
        // line before it. On a break the gap is dropped, so the new line does not begin with a
        // space.
        if (!line.empty() && measure(line + gap + piece) > width) {
            out += line;
            out.push_back(u'\n');
            line.clear();
        } else {
            line += gap;
        }
        line += piece;
        i = end;
    }
    return out;
}

// Text that is not valid UTF-8 comes back unwrapped. The pieces measured never contain a line
// break, so the column count needs no case for one.
std::string WrapText(const std::string& text, size_t columns) {
    std::u16string wide;
    if (!DecodeUtf8(text, &wide)) return text;
    const auto columnsOf = [](const std::u16string& run) {
        float n = 0;
        for (char16_t c : run) n += c < 0x80 ? 1.0f : 2.0f;
        return n;
    };
    return EncodeUtf8(WrapToWidth(wide, static_cast<float>(columns), columnsOf));
}

std::string TextManagerOption::Message(uint32_t index) { return EncodeUtf8(option_texts::Plain(0, index)); }

std::string TextManagerOption::Word(uint32_t index) {
    return EncodeUtf8(option_texts::Plain(kOptionWordGroup, index));
}

// Replaces the first circle only, without padding; a message without a circle is returned
// unchanged. The digits are plain ASCII, so widening them one by one gives correct UTF-16.
std::string TextManagerOption::NumberMessage(uint32_t group, uint32_t index, int value) {
    std::u16string m = option_texts::Plain(group, index);
    const size_t at = m.find(u'\u25CB');
    if (at != std::u16string::npos) {
        const std::string n = std::to_string(value);
        m.replace(at, 1, std::u16string(n.begin(), n.end()));
    }
    return EncodeUtf8(m);
}

namespace option_texts {

constexpr const char* kTextMessageWindow = "message_window";
constexpr const char* kTextDescriptionCast = "sysfont_window";
constexpr const char* kTextLineCast = "sysfont_line";
constexpr const char* kTextPopupLayer = "window_popup_bg";
constexpr const char* kTextPopupCast = "sysfont1";
constexpr const char* kTextLongPanel = "long_panel";
constexpr const char* kTextPanelCast = "sysfont";
constexpr char16_t kTextLineSeparator[] = u"      ";
constexpr char16_t kTextPanelSeparator[] = u"   ";

// Without a scene the handle is empty, which the callers test or pass on.
TideWalkLayerHandle LayerOf(TideWalkScenePlayer* scene, const char* name) {
    return scene != nullptr ? scene->GetLayer(name) : TideWalkLayerHandle();
}

std::u16string Decoded(const std::string& s) {
    std::u16string wide;
    return DecodeUtf8(s, &wide) ? wide : std::u16string();
}

}  // namespace option_texts

std::u16string TextManagerOption::AdapterName(const std::string& description) {
    // The settings' own name of the system's adapter ("Default") is the table's word.
    if (description.empty() || description == "Default") return option_texts::Plain(0, kMessageDefaultDevice);
    std::u16string wide;
    // A name that cannot be decoded falls back to the default word rather than showing broken
    // text.
    if (!DecodeUtf8(description, &wide)) return option_texts::Plain(0, kMessageDefaultDevice);
    return wide;
}

// ShowAudioDescription compares the result with its argument to tell a table word from a real
// device name, so real names must pass through unchanged.
std::u16string TextManagerOption::AudioDeviceName(const std::u16string& description) {
    if (description.empty() || description == u"Default") return option_texts::Plain(0, kMessageDefaultDevice);
    if (description == u"No Audio") return option_texts::Plain(0, kMessageNoAudio);
    return description;
}

TextManagerOption::TextManagerOption(TaskBase* owner, TideWalkScenePlayer* scene, TideWalkScenePlayer* window1,
                                     TideWalkScenePlayer* window2)
    : TextManagerBase(owner, scene) {
    using namespace option_texts;
    const TideWalkLayerHandle window = LayerOf(scene, kTextMessageWindow);
    description_ = CreateBox(window, kTextDescriptionCast, kDescriptionDrawLayer);
    description_->SetAlignH(0);
    description_->SetLineGap(1);
    // The width is read once, as image width times horizontal scale: 600 at 1.5 gives 900. Without
    // the layer it stays 0, and ShowDescription then shows the message without wrapping it.
    if (window) {
        float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
        const TideWalkCastHandle cast = window.GetCast(kTextDescriptionCast);
        cast.GetWorldPositionAndScale(pos, scale);
        cast.GetImageSize(size);
        descriptionWidth_ = size[0] * scale[0];
    }
    popup1_ = CreateBox(LayerOf(window1, kTextPopupLayer), kTextPopupCast, kPopupDrawLayer);
    popup2_ = CreateBox(LayerOf(window2, kTextPopupLayer), kTextPopupCast, kPopupDrawLayer);
    // Made even when the layer is missing, because the Show methods and ResetMarquees use line_
    // without a null test.
    line_ = std::make_unique<OptionSystemTextControl>();
    if (window) {
        line_->Attach(window, kTextLineCast, 0);
        line_->SetBoxFromCast(line_->Cast());
        line_->Clear();
    }
    line_->SetDrawLayer(kDescriptionDrawLayer);
    const TideWalkLayerHandle panel = LayerOf(scene, kTextLongPanel);
    adapter_ = std::make_unique<OptionOutlinedText>(owner, 0, panel, kTextPanelCast);
    resolution_ = std::make_unique<OptionOutlinedText>(owner, 0, panel, kTextPanelCast);
    device_ = std::make_unique<OptionOutlinedText>(owner, 0, panel, kTextPanelCast);
    // All three start on the same cast, so they stay hidden until ShowLongPanels shows those of
    // the open tab.
    for (OptionOutlinedText* t : {adapter_.get(), resolution_.get(), device_.get()}) t->SetVisible(false);
}

// Must be defined here and not in the header, where the control and outlined text classes are only
// declared and a unique_ptr could not delete them. The base class is destroyed after all these
// texts are gone.
TextManagerOption::~TextManagerOption() {
    adapter_.reset();
    resolution_.reset();
    device_.reset();
    line_.reset();
    description_.reset();
    popup1_.reset();
    popup2_.reset();
}

// While a layer is followed, the box that moves with it is placed again on each call: the
// description, or in popup mode the box chosen by popupNumber_.
void TextManagerOption::Update() {
    if (!following_) return;
    CastTextBox* box = !popupMode_ ? description_.get() : popupNumber_ != 0 ? popup2_.get() : popup1_.get();
    Replace(box);
    // An empty handle counts as an ended motion, so following cannot go on for ever without a
    // layer.
    if (!followed_ || followed_.IsAnimationEnded()) {
        following_ = false;
        followed_.ReleaseRef();
        if (popupMode_ && box != nullptr) {
            box->SetVisible(visibleAtEnd_);
            Replace(box);
        }
        popupMode_ = false;
    }
}

// The description fills its box: the message's lines broken again where they reach the box's
// width (at spaces in English, between characters in Japanese), its own line breaks kept.
void TextManagerOption::ShowDescription(uint32_t index) {
    // Stored before anything can return early, since ShowRowDescription passes it as the previous
    // index on the next call.
    descriptionIndex_ = index;
    CastTextBox* box = description_.get();
    const MessageManager* m = box != nullptr ? box->Manager() : nullptr;
    // Without a box, a font to measure with or a known width, the message is shown with its own
    // line breaks.
    if (m == nullptr || descriptionWidth_ <= 0) {
        ShowMessage(box, index);
        return;
    }
    std::u16string lines = WrapToWidth(option_texts::Plain(0, index), descriptionWidth_,
                                       [m](const std::u16string& run) { return m->GetTextWidth(run.c_str()); });
    // Plain and WrapToWidth use '\n', while the box takes text with message codes, so both kept
    // and added breaks are turned back into the line break code.
    for (char16_t& c : lines)
        if (c == u'\n') c = message::kCodeLineBreak;
    box->SetTextString(lines.c_str());
    box->SetVisible(true);
    Replace(box);
}

void TextManagerOption::ShowTabDescription(uint32_t tab) { ShowDescription(TabDescriptionIndex(tab)); }

void TextManagerOption::ShowRowDescription(uint32_t tab, int32_t row, int32_t rowCount, const DescriptionState& state) {
    // The namespace is needed: inside the class, the plain name means the member
    // DescriptionIndex(), which hides the free function.
    ShowDescription(options::DescriptionIndex(tab, row, rowCount, state, descriptionIndex_));
}

// The first fitting both shows the text and tells how many characters had room. If some were left
// over, the text is fitted again from the marquee's offset. Writing the ring twice leaves at least
// one whole ring after any offset: 20 characters and 6 spaces make a ring of 26, and offset 20
// starts with the spaces followed by the text again.
void TextManagerOption::ShowScrolled(OptionSystemTextControl& control, const std::u16string& text,
                                     const std::u16string& separator, Marquee& marquee) {
    const int32_t fitted = control.SetTextFitted(owner_, text.c_str(), 1.0f, true);
    if (fitted < 0 || static_cast<size_t>(fitted) >= text.size()) return;
    const std::u16string ring = text + separator;
    const size_t from = marquee.Advance(ring.size());
    const std::u16string doubled = ring + ring;
    control.SetTextFitted(owner_, doubled.c_str() + from, 1.0f, true);
}

// The same scrolling for a panel text, with its own marquee so that its offset does not depend on
// that of the description line.
void TextManagerOption::ShowScrolled(OptionOutlinedText& text, const std::u16string& name, Marquee& marquee) {
    const int32_t fitted = text.SetText(name);
    if (fitted < 0 || static_cast<size_t>(fitted) >= name.size()) return;
    const std::u16string ring = name + option_texts::kTextPanelSeparator;
    const size_t from = marquee.Advance(ring.size());
    text.SetText((ring + ring).substr(from));
}

void TextManagerOption::ShowLine(const std::u16string& text) {
    line_->SetTextInBox(owner_, text.c_str(), 1.0f, true);
}

// A negative row means no row is under the cursor: both panel texts are white, the description is
// left alone, and the panels are still refreshed.
void TextManagerOption::ShowGraphicDescription(int32_t row) {
    // Cleared on each call, so the adapter name disappears from the line as soon as the cursor
    // leaves row 0.
    line_->Clear();
    adapter_->SetMainColor(row == 0 ? kYellow : kWhite);
    resolution_->SetMainColor(row == 1 ? kYellow : kWhite);
    const GraphicsConfig* target = GetGraphicsConfigEditTarget();
    if (target == nullptr) {
        if (row >= 0) ShowRowDescription(kTabGraphics, row, static_cast<int32_t>(TabRowCount(kTabGraphics)), {});
        return;
    }
    const GraphicsConfig& edited = *target;
    const std::u16string adapter = AdapterName(edited.Description);
    if (row >= 0) {
        DescriptionState s;
        s.fullScreen = edited.FullScreen != 0;
        s.borderless = edited.Borderless != 0;
        if (row == 0) {
            ShowScrolled(*line_, adapter, option_texts::kTextLineSeparator, lineMarquee_);
            line_->Update();
        }
        ShowRowDescription(kTabGraphics, row, static_cast<int32_t>(TabRowCount(kTabGraphics)), s);
    }
    ShowScrolled(*adapter_, adapter, adapterMarquee_);
    adapter_->Update();
    if (edited.FullScreen != 0) {
        uint32_t w = edited.FullScreenWidth, h = edited.FullScreenHeight;
        // A borderless picture takes the desktop size of its output, not the stored full screen
        // size. If the output is not in the list, the stored size remains.
        if (edited.Borderless != 0) {
            const int output = FindOutputByDescription(edited);
            const std::vector<OutputEntry>& outputs = GetOutputList();
            if (output >= 0 && static_cast<size_t>(output) < outputs.size()) {
                // A negative size becomes 0 here, because the cast to unsigned would turn it into
                // a huge number.
                w = static_cast<uint32_t>(std::max(outputs[static_cast<size_t>(output)].desktop.w, 0));
                h = static_cast<uint32_t>(std::max(outputs[static_cast<size_t>(output)].desktop.h, 0));
            }
        }
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        resolution_->SetText(std::u16string(size.begin(), size.end()));
    } else {
        resolution_->SetMessage(SharedTable(), kMessageWindowSize);
    }
    resolution_->Update();
}

void TextManagerOption::ShowAudioDescription(int32_t row, const std::u16string& device, bool tabBarFocus) {
    line_->Clear();
    const std::u16string name = AudioDeviceName(device);
    // True when the table's word replaced the name. Such a word is set directly, and only a real
    // device name goes through a marquee.
    const bool systemName = name != device;
    if (tabBarFocus) {
        device_->SetMainColor(kWhite);
    } else {
        device_->SetMainColor(row == 0 ? kYellow : kWhite);
        if (row == 0) {
            if (systemName) {
                ShowLine(name);
            } else {
                ShowScrolled(*line_, name, option_texts::kTextLineSeparator, lineMarquee_);
            }
            line_->Update();
        }
    }
    if (systemName) {
        device_->SetText(name);
    } else {
        ShowScrolled(*device_, name, deviceMarquee_);
    }
    device_->Update();
    // With the tab bar focused the box is only shown and placed again; its text was set by
    // ShowLongPanels when the tab's panels were shown.
    if (tabBarFocus) {
        if (description_) {
            description_->SetVisible(true);
            Replace(description_.get());
        }
        return;
    }
    ShowRowDescription(kTabAudio, row, static_cast<int32_t>(TabRowCount(kTabAudio)), DescriptionState{});
}

// Saving returns early and leaves box 1 as it is. Every other kind hides box 2, so a saving
// message does not stay beside the result.
void TextManagerOption::ShowPopupMessage(uint32_t kind) {
    if (kind == kPopupSaving) {
        popupIndex_ = PopupIndex(kind);
        ShowMessage(popup2_.get(), popupIndex_);
        return;
    }
    if (kind == kPopupKeepDisplay) {
        // ShowPopupNumberMessage sets the text but not the visibility, so the box is shown here.
        if (popup1_) popup1_->SetVisible(true);
        ShowPopupNumberMessage(kMessageKeepDisplay, u'\u25CB', static_cast<int>(RevertCountdown::kSeconds));
    } else {
        popupIndex_ = PopupIndex(kind);
        ShowMessage(popup1_.get(), popupIndex_);
    }
    if (popup2_) popup2_->SetVisible(false);
}

// Unlike Plain, this copies the message with its control codes, since the box interprets them. A
// missing message gives an empty text, and the index is recorded even when there is no box.
void TextManagerOption::ShowPopupNumberMessage(uint32_t index, char16_t marker, int value) {
    popupIndex_ = index;
    CastTextBox* box = popup1_.get();
    if (box == nullptr) return;
    const message::ResText* table = SharedTable();
    const char16_t* m = table != nullptr ? table->GetMessage(0, index) : nullptr;
    std::u16string copy;
    if (m != nullptr) {
        // The message with its codes, up to its end (at most 511 units kept).
        const size_t limit = std::min<size_t>(table->UnitsToEnd(m), 511);
        // The limit is tested before the unit is read, so the scan cannot run past the table. With
        // the end code added, the copy holds at most 512 units.
        for (size_t i = 0; i < limit && m[i] != 0 && m[i] != message::kCodeEnd; ++i) copy.push_back(m[i]);
        copy.push_back(message::kCodeEnd);
    }
    box->SetTextString(copy.c_str());
    // Old replacements are removed first, so repeated calls during a countdown do not pile up. The
    // format pads to two places: 9 is written as " 9", as wide in characters as 10.
    box->ClearReplacements();
    box->AddReplacementAtChar(marker, "%2d", value);
    Replace(box);
}

void TextManagerOption::HidePopupTexts() {
    if (popup1_) popup1_->SetVisible(false);
    if (popup2_) popup2_->SetVisible(false);
}

void TextManagerOption::ShowLongPanels(uint32_t tab) {
    if (tab == kTabGraphics) {
        adapter_->SetVisible(true);
        resolution_->SetVisible(true);
    } else if (tab == kTabAudio) {
        device_->SetVisible(true);
        // SetMessage bypasses ShowDescription, so the index is set by hand to stay in step with
        // the box.
        descriptionIndex_ = 76;
        if (description_) description_->SetMessage(mydata::kMenuTextGroup, 76);
    }
}

void TextManagerOption::HideLongPanels(uint32_t tab) {
    if (tab == kTabGraphics) {
        adapter_->SetVisible(false);
        resolution_->SetVisible(false);
    } else if (tab == kTabAudio) {
        device_->SetVisible(false);
    }
}

// An empty handle leaves the text on the layer it already has; the two methods below do the same.
void TextManagerOption::AttachAdapterPanel(const TideWalkLayerHandle& layer) {
    if (layer) adapter_->Attach(layer, option_texts::kTextPanelCast, 0);
}
void TextManagerOption::AttachResolutionPanel(const TideWalkLayerHandle& layer) {
    if (layer) resolution_->Attach(layer, option_texts::kTextPanelCast, 0);
}
void TextManagerOption::AttachAudioDevicePanel(const TideWalkLayerHandle& layer) {
    if (layer) device_->Attach(layer, option_texts::kTextPanelCast, 0);
}

// The flags are set first, as Update reads them when the motion ends.
void TextManagerOption::FollowLayer(const TideWalkLayerHandle& layer, bool visibleAtEnd, bool popupMode,
                                    uint32_t popupNumber) {
    popupMode_ = popupMode;
    visibleAtEnd_ = visibleAtEnd;
    popupNumber_ = popupNumber;
    TextManagerBase::FollowLayer(layer);
    // A motion that cannot be followed (none, or ended already) shows the popup's text at once.
    if (!following_ && popupMode_) {
        CastTextBox* box = popupNumber_ != 0 ? popup2_.get() : popup1_.get();
        if (box != nullptr) {
            box->SetVisible(visibleAtEnd_);
            Replace(box);
        }
        popupMode_ = false;
    }
}

void TextManagerOption::ResetMarquees() {
    // A fresh Marquee has offset 0 and the full 60-call wait, so a text on the new tab does not
    // begin in the middle of the old one's scroll.
    lineMarquee_ = adapterMarquee_ = deviceMarquee_ = Marquee{};
    line_->Clear();
}

}  // namespace gumo::menu::options
