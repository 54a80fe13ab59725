// The network error stack: every failure of the online layer that the player must see.
//
// A failure is (code, level). Level 1 is soft: only the registered handler hears of it. Levels 2
// to 4 end what the player is doing: the entry's code becomes an error kind for the network error
// scene (scene 23), which shows the message, tears the session down as the kind asks and pops the
// entry, letting the next one take its turn.
//
// Rules:
// - At most one entry per severity: a failure that is not strictly more severe than the top
//   entry is dropped, so at most four of the six slots are ever used.
// - The first failure of level 2 or more on an empty stack stops all sound at once (through the
//   sound stop the game installs at start-up; the headless tools have no sound to stop).
// - While the error scene has not yet opened for a coded error (its pending value is not 0), a
//   more severe failure replaces the top entry instead of stacking on it.
// - One stack per network session (the manager creates and deletes it); main thread only.
//
// Error kinds of the error scene: level 2: -22 -> 12, -20 -> 11, any other code 1. Levels 3 and
// 4: -20..-12 -> 11..3, -11..-1 -> 0, any other code 2 with the code as the value to print.
#pragma once
#include <cstdint>

namespace gumo::net {

// Codes the online layer pushes.
constexpr int32_t kErrorOffline = -1;          // level 4: no internet; level 3: an invitation failed
constexpr int32_t kErrorConnectionLost = -11;  // level 2
constexpr int32_t kErrorKicked = -20;          // level 4: removed from the room by its owner

// What stops all sound on a serious failure: the game installs its sound system's StopAllSound
// (fade = false is asked); null, the default, stops nothing.
using SoundStop = void (*)(bool fade);
void SetErrorSoundStop(SoundStop stop);

struct NetworkErrorEntry {
    int32_t code;
    int32_t level;
};

class NetworkResult {
public:
    using Handler = void (*)(int32_t code, int32_t level, uint8_t one, void* context);
    static constexpr int kEntries = 6;

    explicit NetworkResult(int32_t defaultCode = 0, uint32_t mode = 2);
    virtual ~NetworkResult() = default;

    // Replaces the level-1 handler; (null, null) removes it.
    void SetHandler(Handler handler, void* context);
    void Push(int32_t code, int32_t level);
    bool HasError() const { return top_ >= 0; }
    // The error scene's acknowledgement of the entry it showed.
    void PopError();

    uint32_t mode() const { return mode_; }
    int top() const { return top_; }
    int current() const { return current_; }
    const NetworkErrorEntry& entry(int i) const { return entries_[i]; }

private:
    void Dispatch();

    Handler handler_ = nullptr;
    void* handlerContext_ = nullptr;
    int32_t defaultCode_;
    uint32_t mode_;
    NetworkErrorEntry entries_[kEntries] = {};
    int current_ = 0;
    int top_ = -1;
};

// The hand-over to the network error scene: the kind (0..12) and a code to print (or 0).
void SetPendingError(uint32_t kind, int32_t value);
int32_t GetPendingErrorValue();
uint32_t GetPendingErrorKind();
// The error scene takes both and resets them to 0.
void TakePendingError(uint32_t* kind, int32_t* value);
// The error kind of a (code, level) of 2..4, and the value to print with it.
uint32_t ErrorKindOf(int32_t code, int32_t level, int32_t* value);

constexpr uint32_t kNetworkErrorScene = 23;

}  // namespace gumo::net
