// Scripted key presses: the test instrument GUMO_INPUT_SCRIPT.
//
// Script format (text, one event a line; blank lines and lines starting with '#' are skipped):
//     <frame> <key> down|up
// - frame: 0 .. 4294967295, the frame counted from the first frame of the frame loop (0).
// - key: a key name as the keyboard names it ("Return", "Escape", "Left", "Right", "Up", "Down",
//   "Space", "A", "Keypad 4", ...; letters' case does not matter), or a DirectInput key code
//   written as 0x01..0xFF or 1..255.
// - down: from that frame on the key reads as held; up: from that frame on it no longer does
//   (keys held on the real keyboard are not affected). Events of one frame apply in file order;
//   a key pressed and released on the same frame reads as held on that frame only (a tap).
// Lines may come in any frame order. A script longer than 1 MiB, with more than 100000 events,
// or with any malformed line is refused as a whole, with the line number in the message.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/input/input_backend.h"

namespace gumo::input {

struct ScriptedKeyEvent {
    uint32_t frame;
    uint8_t code;  // DirectInput key code
    bool down;
};

constexpr size_t kInputScriptMaxBytes = 1u << 20;
constexpr size_t kInputScriptMaxEvents = 100000;

// The events in frame order (stable); false and a message for a bad script.
bool ParseInputScript(std::string_view text, std::vector<ScriptedKeyEvent>* out, std::string* error);
// The DirectInput code of a key name or number (see the format); 0 when there is none.
uint8_t KeyCodeFromName(std::string_view name);

// A backend whose keyboard is another backend's keyboard plus the script's held keys. The frame
// count starts with Begin: the first keyboard read after it is frame 0, each read one frame.
class ScriptedInputBackend final : public InputBackend {
public:
    ScriptedInputBackend(std::unique_ptr<InputBackend> inner, std::vector<ScriptedKeyEvent> events);
    void Begin();
    // The frame the next keyboard read plays (0 before Begin).
    uint64_t NextFrame() const { return frame_; }
    bool Finished() const { return next_ >= events_.size(); }

    bool ProbePad(int pad) override { return inner_->ProbePad(pad); }
    bool ReadPad(int pad, PadState* out) override { return inner_->ReadPad(pad, out); }
    void SetPadMotors(int pad, uint16_t low, uint16_t high) override { inner_->SetPadMotors(pad, low, high); }
    bool ReadKeyboard(uint8_t state[256]) override;
    bool ReadMouse(MouseState* out) override { return inner_->ReadMouse(out); }
    int TakeWheelDelta() override { return inner_->TakeWheelDelta(); }
    void SetRelativeMouse(bool on) override { inner_->SetRelativeMouse(on); }
    bool GetKeyName(uint8_t code, std::string* name) override { return inner_->GetKeyName(code, name); }

private:
    std::unique_ptr<InputBackend> inner_;
    std::vector<ScriptedKeyEvent> events_;
    size_t next_ = 0;
    uint64_t frame_ = 0;
    bool begun_ = false;
    bool held_[256] = {};
};

}  // namespace gumo::input
