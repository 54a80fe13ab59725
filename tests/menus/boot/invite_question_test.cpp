// The invitation question over the generated asset folder and the real input facade: its text,
// its answers, and that it alone reads the keys while it is open.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "menus/boot/invite_question.h"
#include "menus/boot/system_dialog.h"
#include "src/platform/input/input_backend.h"
#include "src/system/input/input.h"
#include "tests/menus/boot/boot_fixture.h"

namespace gumo::boot::testing {
namespace {

TEST(InviteQuestionText, NamesTheInviterAndTheRoomOnce) {
    const std::u16string ask = u"%1 invites you to room %2.";
    struct Case {
        std::u16string inviter, expected;
    } cases[] = {
        {u"bob", u"bob invites you to room 00-0000-0000-0042."},
        {u"", u"A friend invites you to room 00-0000-0000-0042."},
        {u"  ", u"A friend invites you to room 00-0000-0000-0042."},
        // Control characters and the tables' control units (a colour, a page break) are dropped.
        {u"ev\nil\u0007\uF8FD\uF8FF", u"evil invites you to room 00-0000-0000-0042."},
        // A name holding a placeholder stays as it is.
        {u"%2%1", u"%2%1 invites you to room 00-0000-0000-0042."},
        {u"\u3042\u3057\u305f", u"\u3042\u3057\u305f invites you to room 00-0000-0000-0042."},
        // Sixteen characters and an ellipsis.
        {u"abcdefghijklmnopqrstuvwxyz", u"abcdefghijklmnop\u2026 invites you to room 00-0000-0000-0042."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InviteQuestionText(ask, c.inviter, u"A friend", u"00-0000-0000-0042"), c.expected);
}

class InviteQuestionTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        auto backend = std::make_unique<input::FakeInputBackend>();
        keys = backend.get();
        CreateInput(std::move(backend));
    }
    void TearDown() override {
        BootFixture::TearDown();
        DestroyInput();
    }
    // One frame with the keys as they are set: the input is read first, as in the frame loop.
    void Step() {
        UpdateInput();
        Frame();
    }
    void Ask() {
        AskInvitation(u"bob", u"00-0000-0000-0042", [this](bool join) {
            ++answers;
            answer = join;
        });
        for (int i = 0; i < 100 && !Choosing(); ++i) Step();
        ASSERT_TRUE(Choosing());
    }
    bool Choosing() const {
        return GetInviteQuestion() != nullptr && GetInviteQuestion()->GetDialog()->GetState() == SystemDialog::kStateChoice;
    }
    // A key's press and release.
    void Tap(uint8_t code) {
        keys->keys[code] = 0x80;
        Step();
        keys->keys[code] = 0;
        Step();
    }
    input::FakeInputBackend* keys = nullptr;
    int answers = 0;
    std::optional<bool> answer;
};

TEST_F(InviteQuestionTest, RightAndEnterJoinAndTheKeysReachNothingElse) {
    Ask();
    EXPECT_EQ(GetInviteQuestion()->GetText(),
              u"bob invites you to room 00-0000-0000-0042.\uF8FDJoin the room?\uF8FDLeft/Right: choose   Enter: answer");
    EXPECT_EQ(GetInviteQuestion()->GetDialog()->GetCursor(), SystemDialog::kCursorNo) << "opens on no";
    EXPECT_TRUE(IsInputCaptured());
    keys->keys[0xCD] = 0x80;  // right arrow: yes
    Step();
    EXPECT_EQ(GetTriggeredButtons(0) | GetHeldButtons(0), 0u) << "the screen under the question reads nothing";
    EXPECT_EQ(GetInviteQuestion()->GetDialog()->GetCursor(), SystemDialog::kCursorYes);
    keys->keys[0xCD] = 0;
    Step();
    keys->keys[kReturn] = 0x80;
    for (int i = 0; i < 120 && GetInviteQuestion() != nullptr; ++i) Step();  // Enter held down
    EXPECT_EQ(GetInviteQuestion(), nullptr);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_FALSE(IsInputCaptured());
    Step();
    EXPECT_FALSE(IsButtonTriggered(0, menu::kButtonA)) << "the Enter that answered does not reach the screen";
    keys->keys[kReturn] = 0;
    Step();
    Tap(kReturn);
    keys->keys[kReturn] = 0x80;
    Step();
    EXPECT_TRUE(IsButtonTriggered(0, menu::kButtonA)) << "a new press does";
    keys->keys[kReturn] = 0;
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(InviteQuestionTest, EnterAtOnceDeclines) {
    Ask();
    Tap(kReturn);
    for (int i = 0; i < 120 && GetInviteQuestion() != nullptr; ++i) Step();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_FALSE(IsInputCaptured());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// A second question while one is open is declined at once; the open one is not disturbed.
TEST_F(InviteQuestionTest, ASecondQuestionIsDeclined) {
    Ask();
    InviteQuestion* first = GetInviteQuestion();
    std::optional<bool> second;
    AskInvitation(u"carol", u"00-0000-0000-0043", [&](bool join) { second = join; });
    EXPECT_EQ(second, std::optional<bool>(false));
    EXPECT_EQ(GetInviteQuestion(), first);
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace gumo::boot::testing
