#include "src/game/online/end_menu_notice.h"

#include "src/game/replay/save_flow.h"
#include "src/system/core/log.h"

namespace Gumo::Online {

namespace {
// A member of the match is no longer in the lobby (the lobby's members are never more than the
// match's: it stays closed until someone goes back to the room).
bool MemberGone(const EndMenuNotice::Room& room) { return room.members < room.players; }
}  // namespace

uint16_t EndMenuNotice::GoneMessage(const Room& room) {
  if (room.ownTimeRanOut) return kMessageTimeRanOut;
  if (room.league && room.timedOut != 0) return kMessageOpponentTimeRanOut;
  return room.league ? kMessageOpponentLeft : kMessagePlayerLeft;
}

void EndMenuNotice::LogGone(const Room& room) {
  if (room.ownTimeRanOut) {
    gumo::log::Info("match: the time to choose ran out; this player's menu left the lobby (%u of %u players there)",
                    room.members, room.players);
  } else if (room.timedOut != 0) {
    gumo::log::Info("match: the time to choose ran out for a member of the match, who left the lobby (%u of %u "
                    "players there)",
                    room.members, room.players);
  } else {
    gumo::log::Info("match: a member of the match has left the lobby (%u of %u players there)", room.members,
                    room.players);
  }
}

void EndMenuNotice::Show(Replay::ISaveDialog* dialog, uint16_t message, uint32_t kind, int32_t toldAfter) {
  if (dialog == nullptr || shown_ == message || !dialog->IsClosed()) return;
  dialog->SetDialogMessage(0, message, kind, nullptr);
  dialog->Open(0);
  shown_ = message;
  if (toldAfter >= 0) {
    gumo::log::Info("match: end menu notice %u (told %d frames after it was known)", message, toldAfter);
  } else {
    gumo::log::Info("match: end menu notice %u", message);
  }
}

EndMenuNotice::Result EndMenuNotice::Step(Replay::ISaveDialog* dialog, const Room& room, uint32_t* item) {
  if (MemberGone(room) && !gone_) {
    gone_ = true;
    LogGone(room);
  }
  if (leftNotice_) ++leftFrames_;
  if (!leftNotice_) {
    if (room.expectedMembers != room.members) {
      Show(dialog, WaitingMessage(room), kKindWaiting, -1);
      if (++missingFrames_ >= kMissingFrames) {
        missingFrames_ = 0;
        return kConnectionLost;
      }
      return kWait;
    }
    missingFrames_ = 0;
    // Play again waits for everybody's choice, under the waiting notice; nobody who left is
    // waited for.
    if (*item == kItemPlayAgain && !MemberGone(room) && room.declined == 0 && room.playAgain < room.members &&
        choiceFrames_ < kMissingFrames) {
      Show(dialog, WaitingMessage(room), kKindWaiting, -1);
      if (++choiceFrames_ < kMissingFrames) return kWait;
    }
    choiceFrames_ = 0;
    if (shown_ == WaitingMessage(room)) {
      if (dialog != nullptr && !dialog->IsClosed()) dialog->Close();
      shown_ = 0;
    }
  }
  if (*item == kItemPlayAgain && (MemberGone(room) || room.declined != 0 || room.playAgain != room.players)) {
    // Not everybody plays again: back to the room, or out of a league lobby.
    *item = room.league ? kItemLeave : kItemBackToRoom;
    if (!leftNotice_) {
      countdown_ = kLeftFrames;
      leftNotice_ = true;
      leftFrames_ = 0;
      leftMessage_ = LeftMessage(room);
    }
  }
  if (!leftNotice_) return kGoOn;
  const uint16_t left = leftMessage_;
  if (dialog != nullptr && shown_ != left) {
    if (shown_ != 0) {
      // The notice before it (the waiting notice, or the watch's news of a departure) goes first:
      // it is closed once, and the left notice opens once the dialog has closed.
      if (!dialog->IsClosed()) dialog->Close();
      shown_ = 0;
      return kWait;
    }
    Show(dialog, left, kKindProgress, static_cast<int32_t>(leftFrames_));
    return kWait;
  }
  if (dialog != nullptr && !dialog->IsDialogOpen()) return kWait;
  if (countdown_ > 0 && --countdown_ > 0) return kWait;
  if (dialog != nullptr) dialog->Close();
  shown_ = 0;
  leftNotice_ = false;
  return kGoOn;
}

bool EndMenuNotice::Watch(Replay::ISaveDialog* dialog, const Room& room) {
  if (!gone_) {
    if (!MemberGone(room)) return false;
    gone_ = true;
    goneFrames_ = 0;
    LogGone(room);
  }
  if (!told_) {
    // Told as soon as the dialog is free (without one there is nobody to tell).
    if (dialog == nullptr || dialog->IsClosed()) {
      goneMessage_ = GoneMessage(room);
      Show(dialog, goneMessage_, kKindProgress, static_cast<int32_t>(goneFrames_));
      watchCountdown_ = kLeftFrames;
      told_ = true;
    }
  } else if (dialog != nullptr && shown_ == goneMessage_ && dialog->IsDialogOpen() && watchCountdown_ > 0 &&
             --watchCountdown_ == 0) {
    dialog->Close();
    shown_ = 0;
  }
  ++goneFrames_;
  return true;
}

void EndMenuNotice::Dismiss(Replay::ISaveDialog* dialog) {
  if (shown_ != 0 && dialog != nullptr && !dialog->IsClosed()) dialog->Close();
  shown_ = 0;
  leftNotice_ = false;
}

void EndMenuNotice::Reset() {
  missingFrames_ = choiceFrames_ = countdown_ = watchCountdown_ = goneFrames_ = leftFrames_ = 0;
  leftNotice_ = gone_ = told_ = false;
  shown_ = leftMessage_ = goneMessage_ = 0;
}

}  // namespace Gumo::Online
