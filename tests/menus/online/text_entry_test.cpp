// The text-entry keyboard: its open/run/close sequence over a control, the caption and text
// rules, and this platform's control typing from text events, key presses and the pad.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menus/frame/common_input.h"
#include "menus/online/text_entry.h"
#include "src/platform/input/text_input.h"
#include "src/system/core/task.h"

namespace gumo::menu::online {
namespace text_entry_test {

// A control that ends every entry on its first update without text, as a platform without a text
// input does.
class SilentControl : public TextEntryControl {
public:
    // A test sets showOk and failed before handing the control over; shows and closes count the
    // calls the keyboard makes on it.
    bool showOk = true, failed = false;
    int shows = 0, closes = 0;
    bool Show(uint32_t, int32_t, const char16_t*) override {
        ++shows;
        return showOk;
    }
    bool Update() override {
        done_ = true;
        return true;
    }
    bool IsDone() const override { return done_; }
    bool IsAccepted() const override { return false; }
    bool IsCancelled() const override { return false; }
    bool IsFailed() const override { return failed; }
    bool Close() override {
        ++closes;
        return true;
    }
    // Writes nothing to the buffer, so any zeros a test finds there were put in by the keyboard.
    int32_t GetText(char16_t*, int32_t) const override { return 0; }
    const std::u16string& Editing() const override { return empty_; }

private:
    bool done_ = false;
    std::u16string empty_;
};

// Buttons and keys of one frame.
class Keys : public CommonInput {
public:
    // A bit mask that stays set from one update to the next, until the test or ClearAll resets it.
    uint32_t buttons = 0;
    uint8_t key = 0;
    // Only pad 0 answers, and a set bit counts as both a trigger and a repeat.
    bool IsTriggered(int p, uint32_t m) override { return p == 0 && (buttons & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return p == 0 && (buttons & m) != 0; }
    // Zero stands for no key, so the first check keeps a query for code 0 from matching.
    bool IsKeyTriggered(uint8_t code) override { return key != 0 && code == key; }
    void ClearAll() override { buttons = 0; }
};

class TextEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskManager::Init();
        // The text queue outlives a single test; taking and dropping its content keeps leftover
        // characters out of the next entry.
        input::TakeTextInput();
    }
    void TearDown() override { TaskManager::Term(); }
};

TEST_F(TextEntryTest, SilentEntryEndsNeitherAcceptedNorCancelled) {
    auto control = std::make_unique<SilentControl>();
    // The keyboard takes ownership of the control, so this plain pointer is valid only as long as
    // k lives.
    SilentControl* c = control.get();
    TextEntryKeyboard k(nullptr, std::move(control));
    ASSERT_TRUE(k.Open(kTextDigits, 14, u"Room number"));
    EXPECT_FALSE(k.Open(kTextDigits, 14, nullptr));  // one entry at a time
    int updates = 0;
    // The limit of 10 turns an entry that never ends into a failed count instead of a hang.
    while (k.IsBusy() && updates < 10) {
        k.Update();
        ++updates;
    }
    // One update opens, one runs the control, which is then done, and one closes.
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(k.IsAccepted());
    EXPECT_FALSE(k.IsCancelled());
    EXPECT_EQ(c->shows, 1);
    EXPECT_EQ(c->closes, 1);
    char16_t text[8];
    // Filling with a non-zero character first proves that the whole buffer gets cleared, not just
    // its first element.
    for (char16_t& ch : text) ch = u'x';
    EXPECT_EQ(k.GetText(text, 8), 0);
    for (char16_t ch : text) EXPECT_EQ(ch, 0);
}

TEST_F(TextEntryTest, ControlThatCannotShowEndsAtOnce) {
    auto control = std::make_unique<SilentControl>();
    control->showOk = false;
    // A failed Show ends the entry within one update and reads as cancelled, unlike the silent
    // entry above, which is neither.
    control->failed = true;
    TextEntryKeyboard k(nullptr, std::move(control));
    ASSERT_TRUE(k.Open(kTextAscii, 8, nullptr));
    k.Update();
    EXPECT_FALSE(k.IsBusy());
    EXPECT_TRUE(k.IsCancelled());
}

TEST_F(TextEntryTest, CaptionKeepsThirtyOneCharacters) {
    TextEntryKeyboard k(nullptr, std::make_unique<SilentControl>());
    std::u16string caption(40, u'c');
    ASSERT_TRUE(k.Open(kTextAscii, 8, caption.c_str()));
    EXPECT_EQ(k.Caption().size(), 31u);
}

TEST(TextEntryBuffer, DigitsAndPad) {
    TextEntryBuffer b;
    b.kind = kTextDigits;
    b.maxLength = 3;
    struct Op {
        char what;  // i insert, t turn up, d turn down, a append, b backspace
        char32_t c;
        const char16_t* text;
    } ops[] = {
        {'i', U'a', u""},  {'i', U'1', u"1"}, {'t', 0, u"2"},    {'d', 0, u"1"},   {'d', 0, u"0"},
        {'d', 0, u"9"},    {'a', 0, u"90"},   {'i', U'5', u"905"}, {'i', U'6', u"905"}, {'b', 0, u"90"},
        {'b', 0, u"9"},    {'b', 0, u""},     {'b', 0, u""},     {'t', 0, u"0"},
    };
    // All steps share one buffer, so each expected text builds on the one before. Turning changes
    // the last digit and wraps, 0 down to 9; Append adds a 0; "905" is full at three, so the 6 is
    // refused. On empty text Backspace does nothing and Turn up gives "0".
    for (const Op& o : ops) {
        switch (o.what) {
            case 'i': b.Insert(o.c); break;
            case 't': b.Turn(true); break;
            case 'd': b.Turn(false); break;
            case 'a': b.Append(); break;
            default: b.Backspace(); break;
        }
        EXPECT_EQ(b.text, o.text) << o.what;
    }
}

TEST_F(TextEntryTest, TypedTextFromEventsKeysAndPad) {
    Keys keys;
    // The lambda holds keys by reference, so keys is declared before the keyboard and outlives it.
    auto control = std::make_unique<TypedTextControl>([&keys] { return &keys; });
    TextEntryKeyboard k(nullptr, std::move(control));
    ASSERT_TRUE(k.Open(kTextDigits, 6, nullptr));
    k.Update();  // opening
    input::PushTextInput("4x2");  // the platform's text: letters are refused in a number
    k.Update();
    EXPECT_EQ(k.Editing(), u"42");
    keys.key = 0x04;  // the key "3" (no text event this frame)
    k.Update();
    // Left set, the key would count as pressed again in the next update.
    keys.key = 0;
    EXPECT_EQ(k.Editing(), u"423");
    // Right appends a 0, giving "4230", and Up in the next update turns it into "4231".
    keys.buttons = kButtonRight;  // the pad adds a digit and turns it
    k.Update();
    keys.buttons = kButtonUp;
    k.Update();
    keys.buttons = 0;
    EXPECT_EQ(k.Editing(), u"4231");
    keys.buttons = kButtonA;
    k.Update();
    k.Update();  // closing
    EXPECT_FALSE(k.IsBusy());
    EXPECT_TRUE(k.IsAccepted());
    char16_t text[16];
    EXPECT_EQ(k.GetText(text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"4231");
}

TEST_F(TextEntryTest, EmptyTextIsNotAcceptedAndCancelEnds) {
    Keys keys;
    TextEntryKeyboard k(nullptr, std::make_unique<TypedTextControl>([&keys] { return &keys; }));
    ASSERT_TRUE(k.Open(kTextDigits, 6, nullptr));
    k.Update();
    // Accept on empty text leaves the entry open, so the same entry can still be cancelled below.
    keys.buttons = kButtonA;
    k.Update();
    EXPECT_TRUE(k.IsBusy());
    keys.buttons = kButtonB;
    k.Update();
    k.Update();
    EXPECT_FALSE(k.IsBusy());
    EXPECT_TRUE(k.IsCancelled());
    EXPECT_FALSE(k.IsAccepted());
}

TEST(TextInput, QueueTakesUtf8AndBoundsItself) {
    input::TakeTextInput();
    // C3 A9 decodes to U+00E9 and E3 81 82 to U+3042; the stray FF is not valid UTF-8 and is
    // dropped, while the "!" after it still arrives.
    input::PushTextInput("a\xC3\xA9\xE3\x81\x82\xFF!");
    EXPECT_EQ(input::TakeTextInput(), U"a\u00e9\u3042!");
    // Ten characters over the limit: the queue holds exactly kTextInputMaxChars, and taking them
    // leaves it empty.
    std::string many(input::kTextInputMaxChars + 10, '7');
    input::PushTextInput(many.c_str());
    EXPECT_EQ(input::TakeTextInput().size(), input::kTextInputMaxChars);
    EXPECT_TRUE(input::TakeTextInput().empty());
}

}  // namespace text_entry_test
}  // namespace gumo::menu::online
