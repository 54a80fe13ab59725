#include "menus/options/option_texts.h"

#include <algorithm>
#include <vector>

#include "menus/mydata/text_manager.h"
#include "menus/options/options_menu.h"
#include "src/system/core/text.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::options {
namespace option_texts {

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

uint32_t DescriptionIndex(uint32_t tab, int32_t row, int32_t rowCount, const DescriptionState& s, uint32_t previous) {
    if (row < 0) return previous;
    if (tab == kTabKeyboard) {
        // Row 0 the layout, cells 1-21, then OK (22).
        if (row == 22) return s.keysIncomplete ? kMessageKeysIncomplete : kMessageOk;
        if (s.keyMode > 3) return previous;
        if (row == 0) return 71 + s.keyMode;
        if (s.keyMode == 3) return s.pauseCell ? static_cast<uint32_t>(kMessagePauseCells) : 85u;
        return 71 + s.keyMode;
    }
    if (row == rowCount) return kMessageOk;
    switch (tab) {
        case kTabBasic: {
            constexpr uint32_t kRows[5] = {15, 13, 14, 52, 81};
            return row < 5 ? kRows[row] : previous;
        }
        case kTabGraphics:
            if (row == 0) return 59;
            if (row == 1) return !s.fullScreen ? 61 : s.borderless ? 62 : 60;
            if (row == 2) return 63;
            if (row == 3) return 64;
            return previous;
        case kTabInputDevice:
            return row < 3 ? 67 + static_cast<uint32_t>(row) : previous;
        case kTabPadLayout:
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

std::u16string Marquee::Show(const std::u16string& whole, size_t fit, const std::u16string& separator) {
    const std::u16string text = option_texts::Cut(whole);
    if (text.size() <= fit) return text;
    const std::u16string ring = text + separator;
    if (--wait < 1) {
        wait = interval;
        offset += step;
        if (offset > static_cast<int32_t>(ring.size())) {
            offset = 0;
            wait = restartWait;
        }
    }
    const std::u16string doubled = ring + ring;
    const size_t from = static_cast<size_t>(std::clamp<int32_t>(offset, 0, static_cast<int32_t>(ring.size())));
    return doubled.substr(from, fit);
}

TextManagerOption::TextManagerOption() { mydata::TextManagerBase::LoadSharedResources(); }

TextManagerOption::~TextManagerOption() { mydata::TextManagerBase::ReleaseSharedResources(); }

std::string WrapText(const std::string& text, size_t columns) {
    std::u16string wide;
    if (!DecodeUtf8(text, &wide)) return text;
    static const std::u16string kClosing = u"、。）」？！…：";
    std::u16string out, line;
    size_t lineColumns = 0;
    size_t i = 0;
    while (i <= wide.size()) {
        if (i == wide.size() || wide[i] == u'\n') {
            out += line;
            if (i < wide.size()) out.push_back(u'\n');
            line.clear();
            lineColumns = 0;
            ++i;
            continue;
        }
        const bool space = wide[i] == u' ';
        if (space) ++i;
        if (i == wide.size() || wide[i] == u'\n') continue;
        // The next piece: a word of ASCII, or one character past ASCII with its closing marks.
        size_t end = i, pieceColumns = 0;
        if (wide[i] < 0x80) {
            while (end < wide.size() && wide[end] < 0x80 && wide[end] != u' ' && wide[end] != u'\n') ++end, ++pieceColumns;
        } else {
            ++end;
            pieceColumns = 2;
        }
        while (end < wide.size() && kClosing.find(wide[end]) != std::u16string::npos) ++end, pieceColumns += 2;
        const size_t gap = space && !line.empty() ? 1 : 0;
        if (!line.empty() && lineColumns + gap + pieceColumns > columns) {
            out += line;
            out.push_back(u'\n');
            line.clear();
            lineColumns = 0;
        } else if (gap != 0) {
            line.push_back(u' ');
            lineColumns += 1;
        }
        line.append(wide, i, end - i);
        lineColumns += pieceColumns;
        i = end;
    }
    return EncodeUtf8(out);
}

std::string TextManagerOption::Message(uint32_t index) { return EncodeUtf8(option_texts::Plain(0, index)); }

std::string TextManagerOption::Word(uint32_t index) {
    return EncodeUtf8(option_texts::Plain(kOptionWordGroup, index));
}

std::string TextManagerOption::NumberMessage(uint32_t group, uint32_t index, int value) {
    std::u16string m = option_texts::Plain(group, index);
    const size_t at = m.find(u'\u25CB');
    if (at != std::u16string::npos) {
        const std::string n = std::to_string(value);
        m.replace(at, 1, std::u16string(n.begin(), n.end()));
    }
    return EncodeUtf8(m);
}

std::string TextManagerOption::AdapterText(const std::string& name, size_t fit) {
    // The settings' own name of the system's adapter ("Default") is the table's word.
    if (name.empty() || name == "Default") return Message(kMessageDefaultDevice);
    std::u16string wide;
    if (!DecodeUtf8(name, &wide)) return Message(kMessageDefaultDevice);
    return EncodeUtf8(adapter_.Show(wide, fit, u"   "));
}

std::string TextManagerOption::AudioDeviceText(const std::u16string& name, size_t fit) {
    if (name.empty() || name == u"Default") return Message(kMessageDefaultDevice);
    if (name == u"No Audio") return Message(kMessageNoAudio);
    return EncodeUtf8(device_.Show(name, fit, u"   "));
}

void TextManagerOption::ResetMarquees() { adapter_ = device_ = Marquee{}; }

}  // namespace gumo::menu::options
