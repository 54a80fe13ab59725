/*
 * Runs one text entry at a time as a state machine that drives a control, and supplies a control
 * that builds the text from text input, key presses and the pad. TextEntryKeyboard::Open only
 * records the request; later calls to Update take it through the control's Show, Update and Close.
 * Added characters go through TextEntryBuffer::Insert, which enforces the allowed set and the
 * length. The outcome flags are copied before Close and the text stays in the control's buffer
 * until its next Show, so a caller can read both once the keyboard is idle.
 */
#include "menus/online/text_entry.h"

#include <algorithm>

#include "menus/frame/common_input.h"
#include "src/platform/input/text_input.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {
namespace text_entry {

constexpr char16_t kFirstAscii = u' ', kLastAscii = u'~';
constexpr int32_t kSeMove = 2004, kSeRefuse = 2005;

// Key codes of the keyboard's digit row and keypad, and of the letters, by the character they type.
struct KeyChar {
    uint8_t code;
    char16_t c;
};
constexpr KeyChar kKeyChars[] = {
    {0x02, u'1'}, {0x03, u'2'}, {0x04, u'3'}, {0x05, u'4'}, {0x06, u'5'}, {0x07, u'6'}, {0x08, u'7'},
    {0x09, u'8'}, {0x0A, u'9'}, {0x0B, u'0'}, {0x4F, u'1'}, {0x50, u'2'}, {0x51, u'3'}, {0x4B, u'4'},
    {0x4C, u'5'}, {0x4D, u'6'}, {0x47, u'7'}, {0x48, u'8'}, {0x49, u'9'}, {0x52, u'0'},
};
constexpr uint8_t kKeyBackspace = 0x0E;

// ASCII entry starts at A, not at the space that opens the allowed range, so a character added
// with the pad can be seen.
char16_t FirstChar(uint32_t kind) { return kind == kTextDigits ? u'0' : u'A'; }

}  // namespace text_entry

bool TextEntryBuffer::Accepts(char32_t c) const {
    if (kind == kTextDigits) return c >= U'0' && c <= U'9';
    return c >= text_entry::kFirstAscii && c <= text_entry::kLastAscii;
}

// A negative maxLength means no limit; 0 refuses every character. The narrowing cast loses nothing
// because Accepts has already limited c to ASCII.
bool TextEntryBuffer::Insert(char32_t c) {
    if (!Accepts(c) || (maxLength >= 0 && static_cast<int32_t>(text.size()) >= maxLength)) return false;
    text.push_back(static_cast<char16_t>(c));
    return true;
}

bool TextEntryBuffer::Backspace() {
    if (text.empty()) return false;
    text.pop_back();
    return true;
}

// Wraps at both ends: with digits, up from 9 gives 0 and down from 0 gives 9. An empty text goes
// through Append, so the turn fails when maxLength is 0.
bool TextEntryBuffer::Turn(bool up) {
    if (text.empty()) return Append();
    char16_t& c = text.back();
    const char16_t lo = kind == kTextDigits ? u'0' : text_entry::kFirstAscii;
    const char16_t hi = kind == kTextDigits ? u'9' : text_entry::kLastAscii;
    if (c < lo || c > hi) c = lo;
    if (up) {
        c = c == hi ? lo : static_cast<char16_t>(c + 1);
    } else {
        c = c == lo ? hi : static_cast<char16_t>(c - 1);
    }
    return true;
}

bool TextEntryBuffer::Append() { return Insert(text_entry::FirstChar(kind)); }

// Drops the text and flags of the previous entry. The caption is not used by this control.
bool TypedTextControl::Show(uint32_t kind, int32_t maxLength, const char16_t*) {
    accepted_ = cancelled_ = false;
    buffer_.kind = kind;
    buffer_.maxLength = maxLength;
    buffer_.text.clear();
    open_ = true;
    done_ = false;
    input::BeginTextInput();
    return true;
}

bool TypedTextControl::Update() {
    if (!open_ || done_) return false;
    bool typed = false;
    // Insert stands before the || so that it runs for every character; the other way round, the
    // first success would skip the rest. Refused characters leave typed false, so the key presses
    // below are still tried.
    for (char32_t c : input::TakeTextInput()) typed = buffer_.Insert(c) || typed;
    CommonInput* in = input_ ? input_() : nullptr;
    // Without an input source the entry keeps running on text input alone, and nothing can accept
    // or cancel it.
    if (in == nullptr) return true;
    if (!typed) {
        for (const text_entry::KeyChar& k : text_entry::kKeyChars)
            if (in->IsKeyTriggered(k.code)) typed = buffer_.Insert(k.c) || typed;
        // Letter keys type their capital (ASCII kind); their codes are the keyboard's rows.
        if (buffer_.kind == kTextAscii) {
            constexpr const char* kRows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
            // The code of each row's first letter; the others follow one by one, so T, fifth in
            // its row, is 0x10 + 4 = 0x14.
            constexpr uint8_t kStart[3] = {0x10, 0x1E, 0x2C};
            for (int r = 0; r < 3; ++r)
                for (int i = 0; kRows[r][i] != 0; ++i)
                    if (in->IsKeyTriggered(static_cast<uint8_t>(kStart[r] + i)))
                        typed = buffer_.Insert(kRows[r][i]) || typed;
        }
    }
    if (in->IsKeyTriggered(text_entry::kKeyBackspace)) buffer_.Backspace();
    // The pad (and the arrow keys): turn, add, delete; not on a frame that typed (keypad digits
    // also move the menu cursor).
    if (typed) return true;
    if (in->IsRepeated(0, kButtonUp) && buffer_.Turn(true)) PlaySe(text_entry::kSeMove);
    if (in->IsRepeated(0, kButtonDown) && buffer_.Turn(false)) PlaySe(text_entry::kSeMove);
    if (in->IsRepeated(0, kButtonRight) && buffer_.Append()) PlaySe(text_entry::kSeMove);
    if (in->IsRepeated(0, kButtonLeft) && buffer_.Backspace()) PlaySe(text_entry::kSeMove);
    // Cancel is tested first and wins when both buttons are pressed on one frame.
    if (in->IsTriggered(0, kButtonB)) {
        cancelled_ = true;
        done_ = true;
    } else if (in->IsTriggered(0, kButtonDecide)) {
        if (buffer_.text.empty()) {
            PlaySe(text_entry::kSeRefuse);
        } else {
            accepted_ = true;
            done_ = true;
        }
    }
    if (done_) in->ClearAll();
    return !done_;
}

bool TypedTextControl::Close() {
    open_ = false;
    input::EndTextInput();
    return true;
}

// The length counts the terminator: five typed characters and a length of 4 give three characters,
// a zero and a return of 3.
int32_t TypedTextControl::GetText(char16_t* buffer, int32_t length) const {
    if (buffer == nullptr || length <= 0) return 0;
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(buffer_.text.size()), length - 1);
    std::copy_n(buffer_.text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

TextEntryKeyboard::TextEntryKeyboard(TaskBase* parent, std::unique_ptr<TextEntryControl> control)
    : TaskBase(1, parent), control_(std::move(control)) {}

// Refusing a null control here keeps state_ at kIdle, which is why Update can use control_
// unchecked. The last entry's flags stay until the opening step, so they mean something only when
// IsBusy is false.
bool TextEntryKeyboard::Open(uint32_t kind, int32_t maxLength, const char16_t* caption) {
    if (state_ != kIdle || control_ == nullptr) return false;
    kind_ = kind;
    maxLength_ = maxLength;
    caption_.clear();
    for (int32_t i = 0; caption != nullptr && caption[i] != 0 && i < kCaptionMax; ++i) caption_.push_back(caption[i]);
    state_ = kOpening;
    return true;
}

void TextEntryKeyboard::Update() {
    switch (state_) {
        case kOpening:
            accepted_ = cancelled_ = false;
            if (control_->Show(kind_, maxLength_, caption_.c_str())) {
                state_ = kRunning;
            } else {
                state_ = kIdle;
                cancelled_ = control_->IsFailed();
            }
            break;
        case kRunning:
            // A control whose Update returns false ends the entry even if it never reports done.
            if (control_->Update() && !control_->IsDone()) break;
            accepted_ = control_->IsAccepted();
            cancelled_ = control_->IsCancelled();
            state_ = kClosing;
            break;
        case kClosing:
            control_->Close();
            state_ = kIdle;
            break;
        default:
            break;
    }
}

int32_t TextEntryKeyboard::GetText(char16_t* buffer, int32_t length) const {
    if (buffer == nullptr || length <= 0) return 0;
    std::fill_n(buffer, length, u'\0');
    return control_ != nullptr ? control_->GetText(buffer, length) : 0;
}

}  // namespace gumo::menu::online
