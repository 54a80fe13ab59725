/*
 * Asks the player a yes/no question and reports the answer through a callback. AskInvitation
 * creates the task, whose constructor builds the text, captures the input and opens the dialog on
 * it. Update then polls until the dialog has closed and passes the choice to Answer, which gives
 * the input back before it calls the callback. The destructor goes through Answer too, so a
 * question that is killed early still replies and releases the input.
 */
#include "menus/boot/invite_question.h"

#include "menus/boot/system_dialog.h"
#include "menus/frame/common_input.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/input/input.h"
#include "src/system/text/mtx.h"

namespace gumo::boot {
namespace {

constexpr const char* kInviteFont = "vosk/text/network/networkpop_F2Japanese.narc";
constexpr const char* kInviteTable = "vosk/text/network/inviteJapanese.mtx";
constexpr uint32_t kInviteQuestionStyle = 1;  // the yes/no window
constexpr size_t kInviterShown = 18;          // 16 characters, the ellipsis and the end

// Set by the constructor and cleared by the destructor; AskInvitation reads it to tell whether a
// question is open.
InviteQuestion* g_inviteQuestion = nullptr;

// The menu buttons of the captured input: only the question reads them while it is open.
class InviteCapturedInput final : public menu::CommonInput {
public:
    // The captured state belongs to player 0; other players read as nothing pressed.
    bool IsHeld(int player, uint32_t mask) override { return player == 0 && (GetCapturedHeld() & mask) != 0; }
    bool IsTriggered(int player, uint32_t mask) override { return player == 0 && (GetCapturedTriggered() & mask) != 0; }
    bool IsRepeated(int player, uint32_t mask) override { return player == 0 && (GetCapturedRepeat() & mask) != 0; }
    uint32_t GetHeld(int player) override { return player == 0 ? GetCapturedHeld() : 0; }
    uint32_t GetTriggered(int player) override { return player == 0 ? GetCapturedTriggered() : 0; }
    uint32_t GetRepeated(int player) override { return player == 0 ? GetCapturedRepeat() : 0; }
    bool TakeMouseClick(bool) override { return false; }
    bool IsKeyTriggered(uint8_t) override { return false; }
    bool IsKeyHeld(uint8_t) override { return false; }
};
InviteCapturedInput g_inviteCapturedInput;

// A message of the table up to its end, with its control units.
std::u16string InviteTableMessage(const message::ResText& table, uint32_t index) {
    std::u16string out;
    const char16_t* m = table.GetMessage(0, index);
    // Ends at a null pointer, a 0 unit or the 0xF8FF end mark; the 1024 limit stops the copy if
    // neither mark turns up.
    for (size_t i = 0; m != nullptr && m[i] != 0 && m[i] != 0xF8FF && i < 1024; ++i) out.push_back(m[i]);
    return out;
}

}  // namespace

std::u16string InviteQuestionText(const std::u16string& message, const std::u16string& inviter,
                                  const std::u16string& unknown, const std::u16string& room) {
    std::u16string clean;
    for (char16_t u : inviter) {
        // Dropped units leave no gap: "A", a line feed and "B" become "AB". Control units must go
        // because the result is laid out as message text, where they would act as commands.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || message::IsControlUnit(u)) continue;
        clean.push_back(u);
    }
    while (!clean.empty() && clean.back() == u' ') clean.pop_back();
    while (!clean.empty() && clean.front() == u' ') clean.erase(clean.begin());
    std::u16string name = unknown;
    // A name made up of blanks or dropped units alone is empty by now and keeps the `unknown`
    // text.
    if (!clean.empty()) {
        char16_t cut[kInviterShown];
        CopyWideWithEllipsis(clean.c_str(), kInviterShown, cut);
        name = cut;
    }
    std::u16string out;
    bool nameDone = false, roomDone = false;
    // Walks the template, not the output, so inserted text is not searched again: with "%1 / %2",
    // the inviter "%2" and the room "7" the result is "%2 / 7". A second %1 or %2 in the template
    // is copied as it stands.
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == u'%' && i + 1 < message.size()) {
            if (message[i + 1] == u'1' && !nameDone) {
                out += name;
                nameDone = true;
                ++i;
                continue;
            }
            if (message[i + 1] == u'2' && !roomDone) {
                out += room;
                roomDone = true;
                ++i;
                continue;
            }
        }
        out.push_back(message[i]);
    }
    return out;
}

InviteQuestion::InviteQuestion(const std::u16string& inviter, const std::u16string& room, std::function<void(bool)> answer)
    : TaskBase(0, nullptr), answer_(std::move(answer)) {
    g_inviteQuestion = this;
    message::ResText table;
    table.LoadFile(kInviteTable);
    // Copied into text_ because the table is local and ends with the constructor.
    text_ = InviteQuestionText(InviteTableMessage(table, 0), inviter, InviteTableMessage(table, 1), room);
    SetInputCaptured(true);
    dialog_ = new SystemDialog(this, kInviteQuestionStyle, kInviteFont, kInviteTable);
    dialog_->SetDrawLayers(kSceneLayer, kTextLayer);
    dialog_->SetInput(&g_inviteCapturedInput);
    dialog_->SetupText(text_, 2);
    dialog_->Open();
}

InviteQuestion::~InviteQuestion() {
    // Does nothing when Update has already answered, since answer_ is empty by then.
    Answer(false);
    if (g_inviteQuestion == this) g_inviteQuestion = nullptr;
}

void InviteQuestion::Answer(bool join) {
    if (!answer_) return;
    SetInputCaptured(false);
    // Moved out and emptied before the call, so an Answer reached from inside the callback, or
    // later from the destructor, returns at once. The explicit nullptr is needed because a
    // moved-from std::function has an unspecified state.
    std::function<void(bool)> answer = std::move(answer_);
    answer_ = nullptr;
    answer(join);
}

void InviteQuestion::Update() {
    if (dialog_ == nullptr || !answer_) return;
    if (!choosing_ && dialog_->GetState() == SystemDialog::kStateChoice) {
        choosing_ = true;
        log::Info("invitation question: waiting for an answer");
    }
    // The cursor is read after the dialog has closed, when the choice can no longer change.
    if (!dialog_->IsClosed()) return;
    const bool join = dialog_->GetCursor() == SystemDialog::kCursorYes;
    log::Info("invitation question: %s", join ? "join" : "decline");
    Answer(join);
    Kill();
}

void AskInvitation(const std::u16string& inviter, const std::u16string& room, std::function<void(bool)> answer) {
    if (g_inviteQuestion != nullptr) {
        // The online layer asks one question at a time; an overlapping one is declined.
        if (answer) answer(false);
        return;
    }
    // The pointer is not kept here: the constructor registers the task in g_inviteQuestion and
    // Update kills it after the answer.
    new InviteQuestion(inviter, room, std::move(answer));
}

InviteQuestion* GetInviteQuestion() { return g_inviteQuestion; }

}  // namespace gumo::boot
