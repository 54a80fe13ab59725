// The invitation question: the game's stand-in for the store overlay where a player accepts or
// declines a friend's invitation to a room. It names who invites and to which room, and answers
// yes (join) or no.
//
// Rules:
// - One question at a time, over every scene: a parentless task on task layer 0 (it survives
//   scene changes and runs before the scenes), drawing a yes/no system dialog (style 1) on the
//   front draw layers. It opens on "no", so that a stray press never takes the player away.
// - While it is open it takes the input (SetInputCaptured): the screen or match under it reads
//   nothing pressed, and a key still held when it closes does not reach them. Left/right choose,
//   decide (Enter, A, or a click) answers.
// - Texts: group 0 of "vosk/text/network/invite<Language>.mtx": 0 the question (%1 the inviter,
//   %2 the room's number), 1 the inviter's name when the store does not know it.
// - The inviter's name is outside input: control characters and the tables' control units are
//   dropped and it is cut to 16 characters with an ellipsis.
// - The answer is called once, when the dialog has closed; a question taken down before that
//   (the program ends) answers no.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "src/system/core/task.h"

namespace gumo::boot {

class SystemDialog;

class InviteQuestion final : public TaskBase {
public:
    static constexpr uint8_t kSceneLayer = 3;
    static constexpr uint8_t kTextLayer = 2;

    InviteQuestion(const std::u16string& inviter, const std::u16string& room, std::function<void(bool join)> answer);
    ~InviteQuestion() override;
    void Update() override;

    SystemDialog* GetDialog() const { return dialog_; }
    const std::u16string& GetText() const { return text_; }

private:
    void Answer(bool join);

    SystemDialog* dialog_ = nullptr;  // a child task
    std::u16string text_;
    std::function<void(bool)> answer_;
    bool choosing_ = false;  // the dialog has reached its choice (logged once)
};

// Opens the question (the host's answer to a friend's invitation).
void AskInvitation(const std::u16string& inviter, const std::u16string& room, std::function<void(bool join)> answer);
// The open question, or null.
InviteQuestion* GetInviteQuestion();
// The question's text: the template with %1 replaced by the inviter's name (cleaned as above,
// `unknown` when that leaves nothing) and %2 by the room; each placeholder is replaced once.
std::u16string InviteQuestionText(const std::u16string& message, const std::u16string& inviter,
                                  const std::u16string& unknown, const std::u16string& room);

}  // namespace gumo::boot
