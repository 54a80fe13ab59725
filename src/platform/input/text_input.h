// Typed text: the characters the platform's text input delivers (SDL text input events), queued
// until a text-entry control takes them.
//
// Rules:
// - BeginTextInput and EndTextInput switch the platform's text input on and off (nothing without
//   a video system); the queue keeps at most kTextInputMaxChars characters, later ones are dropped.
// - PushTextInput takes UTF-8 (the event's text, or a test's); malformed bytes are skipped.
// - TakeTextInput hands the queued characters over and empties the queue.
// - Main thread only (the events arrive while the window pumps them).
#pragma once
#include <cstddef>
#include <string>

namespace gumo::input {

constexpr size_t kTextInputMaxChars = 256;

void BeginTextInput();
void EndTextInput();
bool IsTextInputActive();
void PushTextInput(const char* utf8);
std::u32string TakeTextInput();

}  // namespace gumo::input
