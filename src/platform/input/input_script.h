// Scripted key presses: the test instrument GUMO_INPUT_SCRIPT.
//
// Script format (text, one event a line; blank lines and lines starting with '#' are skipped):
//     <frame> <key> down|up
//     wait <text>
// - frame: 0 .. 4294967295, the frame counted from the first frame of the frame loop (0).
// - key: a key name as the keyboard names it ("Return", "Escape", "Left", "Right", "Up", "Down",
//   "Space", "A", "Keypad 4", ...; letters' case does not matter), or a DirectInput key code
//   written as 0x01..0xFF or 1..255.
// - down: from that frame on the key reads as held; up: from that frame on it no longer does
//   (keys held on the real keyboard are not affected). Events of one frame apply in file order;
//   a key pressed and released on the same frame reads as held on that frame only (a tap).
// - wait: the events after this line (up to the next wait) wait for a line of the program's log
//   that contains <text> (the rest of the line, 1..200 characters, blanks at its ends dropped);
//   their frames count from the frame on which that line was written. The log is watched from the
//   moment the events before the wait started counting, so a road waits on what the program does
//   (a screen opened, a reply arrived) instead of guessing how many frames it takes.
// Lines may come in any frame order between two waits. A script longer than 1 MiB, with more than
// 100000 events or 1000 waits, or with any malformed line is refused as a whole, with the line
// number in the message.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/input/input_backend.h"

namespace gumo::input {

struct ScriptedKeyEvent {
    uint32_t frame;  // counted from the start of its part of the script
    uint8_t code;    // DirectInput key code
    bool down;
    uint16_t part = 0;  // 0 before the first wait, n after the n-th
};

constexpr size_t kInputScriptMaxBytes = 1u << 20;
constexpr size_t kInputScriptMaxEvents = 100000;
constexpr size_t kInputScriptMaxWaits = 1000;
constexpr size_t kInputScriptMaxWaitText = 200;

// The events in (part, frame) order (stable) and the wait texts (waits[n] starts part n + 1);
// false and a message for a bad script.
bool ParseInputScript(std::string_view text, std::vector<ScriptedKeyEvent>* out, std::vector<std::string>* waits,
                      std::string* error);
// The same for a script without wait lines (a wait line is an error here).
bool ParseInputScript(std::string_view text, std::vector<ScriptedKeyEvent>* out, std::string* error);
// The DirectInput code of a key name or number (see the format); 0 when there is none.
uint8_t KeyCodeFromName(std::string_view name);

// A backend whose keyboard is another backend's keyboard plus the script's held keys. The frame
// count starts with Begin: the first keyboard read after it is frame 0, each read one frame. With
// wait texts it watches the log (log::SetWatcher, for as long as it lives) for the text the next
// part waits on.
class ScriptedInputBackend final : public InputBackend {
public:
    ScriptedInputBackend(std::unique_ptr<InputBackend> inner, std::vector<ScriptedKeyEvent> events,
                         std::vector<std::string> waits = {});
    ~ScriptedInputBackend() override;
    ScriptedInputBackend(const ScriptedInputBackend&) = delete;
    ScriptedInputBackend& operator=(const ScriptedInputBackend&) = delete;
    void Begin();
    // The frame the next keyboard read plays (0 before Begin).
    uint64_t NextFrame() const { return frame_; }
    bool Finished() const;
    // A line of the log (the watcher calls it; any thread).
    void Notice(std::string_view line);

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
    std::vector<std::string> waits_;
    std::vector<size_t> next_;         // per part: its next event in events_
    std::vector<size_t> end_;          // per part: one past its last event
    std::vector<uint64_t> partStart_;  // per started part: the frame it counts from
    uint64_t frame_ = 0;
    bool begun_ = false;
    bool held_[256] = {};
    // The watcher's side (log lines come from any thread): the index of the wait being watched
    // and whether its text was seen.
    mutable std::mutex watchMutex_;
    size_t watching_ = 0;
    bool seen_ = false;
};

}  // namespace gumo::input
