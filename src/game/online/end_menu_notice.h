// The end menu's check of an online room's "play again" and "back to the room" items and of a
// counted league match's "play on", with its notices in the match's message dialog (the replay
// popup, Replay::ISaveDialog).
//
// Rules:
// - The members the matching module's table knows differ from the lobby's (a change still on its
//   way): the dialog says it waits (message 20, in the league 17; no button, low on the screen)
//   and the menu waits; after 3600 frames of waiting the connection counts as lost. When the
//   counts agree again the notice goes.
// - "Play again" waits, under the waiting notice, until every member of the room has made a
//   choice (announced through the lobby's ready list). It turns into "back to the room" (in the
//   league: leaving, since a league lobby without the opponent is no room to go back to) after
//   the dialog has said a player left (message 21, in the league 19, a progress message) for 120
//   frames, as soon as one of these holds: a member of the match is no longer in the lobby (it is
//   not waited for), someone chose otherwise, the members who play again differ from the match's
//   players, or the choices have not all come within 3600 frames.
// - While the player has not chosen yet, a member of the match who leaves the lobby is told at
//   once (message 18 in a room, 19 in the league, for 120 frames): the player learns it on the
//   menu, not only once he has chosen.
// - A departure the menu's countdown made is told as the time running out, not as someone
//   leaving: this player's own time (its menu left the lobby; message 27), or in the league the
//   opponent's (it said so as it left; message 28, also in place of 19 after play on).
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
  static constexpr uint16_t kMessageOpponentWaiting = 17;  // league: waiting for the opponent's choice
  static constexpr uint16_t kMessagePlayerLeft = 18;       // room: a player left (not chosen yet)
  static constexpr uint16_t kMessageOpponentLeft = 19;     // league: the opponent left, no rematch
  static constexpr uint16_t kMessageMembersMissing = 20;   // room: waiting for the others
  static constexpr uint16_t kMessageMemberLeft = 21;       // room: a player left, back to the room
  static constexpr uint16_t kMessageTimeRanOut = 27;       // this player's time to choose ran out
  static constexpr uint16_t kMessageOpponentTimeRanOut = 28;  // league: the opponent's time ran out
  static constexpr uint32_t kKindWaiting = 4;
  static constexpr uint32_t kKindProgress = 0;
  static constexpr uint32_t kItemPlayAgain = 1;    // the menu's "continue"
  static constexpr uint32_t kItemLeave = 7;        // the menu's "leave"
  static constexpr uint32_t kItemBackToRoom = 17;  // the menu's "stay in the room's lobby"

  struct Room {
    uint32_t expectedMembers;  // members the matching module's table knows
    uint32_t members;          // members in the lobby now
    uint32_t playAgain;        // members who announced that they play again
    uint32_t declined;         // members who announced another choice
    uint32_t players;          // the match's players
    bool league = false;       // a counted league match's lobby (else a room)
    bool ownTimeRanOut = false;  // this player's time to choose ran out: its menu left the lobby
    uint32_t timedOut = 0;       // members who left the lobby when their time to choose ran out
  };
  enum Result { kWait, kGoOn, kConnectionLost };

  // One frame of the check of *item (play again or back to the room); may turn play again into
  // back to the room (in the league: into leaving). dialog: the match's message dialog (null: the
  // notices are only timed).
  Result Step(Replay::ISaveDialog* dialog, const Room& room, uint32_t* item);
  // One frame of the menu while nothing is chosen yet: tells the player when a member of the
  // match has left the lobby. True from then on.
  bool Watch(Replay::ISaveDialog* dialog, const Room& room);
  // The menu goes on with another item: a notice of this object still up goes.
  void Dismiss(Replay::ISaveDialog* dialog);
  // The choice was taken: the next end menu starts afresh.
  void Reset();

 private:
  // Opens the dialog with a notice unless it shows it already or holds another message; toldAfter
  // (logged when not negative): the frames the notice waited for the dialog since its news was
  // known.
  void Show(Replay::ISaveDialog* dialog, uint16_t message, uint32_t kind, int32_t toldAfter);
  static uint16_t WaitingMessage(const Room& room) {
    return room.league ? kMessageOpponentWaiting : kMessageMembersMissing;
  }
  static uint16_t LeftMessage(const Room& room) {
    if (room.league && room.timedOut != 0) return kMessageOpponentTimeRanOut;
    return room.league ? kMessageOpponentLeft : kMessageMemberLeft;
  }
  // The news of the player who has not chosen yet: the time ran out, or a member left.
  static uint16_t GoneMessage(const Room& room);
  // Logs the first sight of a member of the match gone from the lobby, with what made it go.
  static void LogGone(const Room& room);

  uint32_t missingFrames_ = 0;
  uint32_t choiceFrames_ = 0;  // frames "play again" has waited for the others' choices
  uint32_t countdown_ = 0;
  uint32_t watchCountdown_ = 0;
  uint32_t goneFrames_ = 0;    // frames since a member of the match was seen gone (while choosing)
  uint32_t leftFrames_ = 0;    // frames since play again turned
  bool leftNotice_ = false;
  bool gone_ = false;          // a member of the match has left the lobby
  bool told_ = false;          // ... and the player was told while choosing
  uint16_t shown_ = 0;  // the notice this object put up in the dialog (0: none)
  uint16_t leftMessage_ = 0;   // the left notice of the turned play again
  uint16_t goneMessage_ = 0;   // the watch's news, once told
};

}  // namespace Gumo::Online
