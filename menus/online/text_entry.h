// The text-entry keyboard of the online screens (InternetKeyboard): a screen opens it with an input
// kind, a maximum length and a caption, polls it each frame until it is idle again, then reads
// whether the entry was accepted or cancelled and the text typed.
//
// Rules:
// - The keyboard drives a TextEntryControl through a fixed sequence: opening (Show), running
//   (Update until done), closing (Close), idle. An entry takes at least three updates.
// - A second Open while an entry runs is refused. A control that cannot show ends the entry at once
//   (cancelled when it reports a failure). GetText clears the caller's buffer first.
// - The caption keeps at most 31 characters.
// - TypedTextControl is this platform's control: characters come from the platform's text input
//   (SDL text events) and, on frames that delivered none, from digit and letter key presses (so
//   scripted keys type too); Backspace deletes; the pad types too: up and down turn the last
//   character through the allowed set, right adds a character, left deletes one. Decide accepts
//   (an empty text is not accepted: it plays the refuse sound), cancel cancels.
// - Input kinds: kTextDigits takes 0-9 only; kTextAscii printable ASCII.
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/system/core/task.h"

namespace gumo::menu {
class CommonInput;
}

namespace gumo::menu::online {

enum TextEntryKind : uint32_t { kTextAscii = 0, kTextDigits = 1 };

// The text being typed: insertion, deletion and the pad's turning of the last character.
struct TextEntryBuffer {
    uint32_t kind = kTextAscii;
    int32_t maxLength = 0;
    std::u16string text;

    bool Accepts(char32_t c) const;
    bool Insert(char32_t c);
    bool Backspace();
    // Pad: turn the last character to the next (or previous) allowed one; an empty text gets its
    // first character.
    bool Turn(bool up);
    // Pad: add a character (the first allowed one) at the end.
    bool Append();
};

class TextEntryControl {
public:
    virtual ~TextEntryControl() = default;
    virtual bool Show(uint32_t kind, int32_t maxLength, const char16_t* caption) = 0;
    // true while it runs (and done is not yet set).
    virtual bool Update() = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsAccepted() const = 0;
    virtual bool IsCancelled() const = 0;
    virtual bool IsFailed() const { return false; }
    virtual bool Close() = 0;
    virtual int32_t GetText(char16_t* buffer, int32_t length) const = 0;
    // The text as typed so far (shown while the entry runs).
    virtual const std::u16string& Editing() const = 0;
};

class TypedTextControl final : public TextEntryControl {
public:
    // The input source is asked each frame (a screen's source may be replaced after it is built).
    explicit TypedTextControl(std::function<CommonInput*()> input) : input_(std::move(input)) {}
    bool Show(uint32_t kind, int32_t maxLength, const char16_t* caption) override;
    bool Update() override;
    bool IsDone() const override { return done_; }
    bool IsAccepted() const override { return accepted_; }
    bool IsCancelled() const override { return cancelled_; }
    bool Close() override;
    int32_t GetText(char16_t* buffer, int32_t length) const override;
    const std::u16string& Editing() const override { return buffer_.text; }

private:
    std::function<CommonInput*()> input_;
    TextEntryBuffer buffer_;
    bool done_ = false, accepted_ = false, cancelled_ = false, open_ = false;
};

class TextEntryKeyboard final : public TaskBase {
public:
    enum State : uint32_t { kIdle = 0, kOpening = 1, kRunning = 2, kClosing = 3 };
    static constexpr int32_t kCaptionMax = 31;

    TextEntryKeyboard(TaskBase* parent, std::unique_ptr<TextEntryControl> control);
    void Update() override;
    bool Open(uint32_t kind, int32_t maxLength, const char16_t* caption);
    bool IsBusy() const { return state_ != kIdle; }
    bool IsAccepted() const { return accepted_; }
    bool IsCancelled() const { return cancelled_; }
    int32_t GetText(char16_t* buffer, int32_t length) const;
    const std::u16string& Caption() const { return caption_; }
    const std::u16string& Editing() const { return control_->Editing(); }
    uint32_t state() const { return state_; }

private:
    std::unique_ptr<TextEntryControl> control_;
    uint32_t kind_ = 0;
    int32_t maxLength_ = -1;
    std::u16string caption_;
    uint32_t state_ = kIdle;
    bool accepted_ = false, cancelled_ = false;
};

}  // namespace gumo::menu::online
