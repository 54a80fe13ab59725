// The end menu's check of an online room's "play again" and "back to the room" items, with its
// notices in the match's message dialog (the replay popup, Replay::ISaveDialog).
//
// Rules:
// - A member missing from the room (the expected member count differs from the room's): the
//   dialog says so (message 20, no button, low on the screen) and the menu waits; after 3600
//   frames of waiting the connection counts as lost. When the counts agree again the notice goes.
// - "Play again" waits, under the waiting notice, until every member of the room has made a
//   choice (announced through the lobby's ready list). When someone chose otherwise, when the
//   members who play again differ from the match's players, or when the choices have not all come
//   within 3600 frames, it turns into "back to the room", after the dialog has said a player left
//   (message 21, a progress message) for 120 frames.
// - The dialog is used only while it is free: a message of someone else is never replaced or
//   closed, the notice waits for it (and so does the menu).
// - Main thread only.
#pragma once
#include <cstdint>

namespace Gumo::Replay {
class ISaveDialog;
}

namespace Gumo::Online {

class EndMenuNotice {
 public:
  static constexpr uint32_t kMissingFrames = 3600;
  static constexpr uint32_t kLeftFrames = 120;
  static constexpr uint16_t kMessageMembersMissing = 20;
  static constexpr uint16_t kMessageMemberLeft = 21;
  static constexpr uint32_t kKindWaiting = 4;
  static constexpr uint32_t kKindProgress = 0;
  static constexpr uint32_t kItemPlayAgain = 1;    // the menu's "continue"
  static constexpr uint32_t kItemBackToRoom = 17;  // the menu's "stay in the room's lobby"

  struct Room {
    uint32_t expectedMembers;  // members when the match started
    uint32_t members;          // members in the room now
    uint32_t playAgain;        // members who announced that they play again
    uint32_t declined;         // members who announced another choice
    uint32_t players;          // the match's players
  };
  enum Result { kWait, kGoOn, kConnectionLost };

  // One frame of the check of *item (play again or back to the room); may turn play again into
  // back to the room. dialog: the match's message dialog (null: the notices are only timed).
  Result Step(Replay::ISaveDialog* dialog, const Room& room, uint32_t* item);

 private:
  // Opens the dialog with a notice unless it shows it already or holds another message.
  void Show(Replay::ISaveDialog* dialog, uint16_t message, uint32_t kind);

  uint32_t missingFrames_ = 0;
  uint32_t choiceFrames_ = 0;  // frames "play again" has waited for the others' choices
  uint32_t countdown_ = 0;
  bool leftNotice_ = false;
  uint16_t shown_ = 0;  // the notice this object put up in the dialog (0: none)
};

}  // namespace Gumo::Online
