#include "src/game/online/end_menu_notice.h"

#include "src/game/replay/save_flow.h"
#include "src/system/core/log.h"

namespace Gumo::Online {

void EndMenuNotice::Show(Replay::ISaveDialog* dialog, uint16_t message, uint32_t kind) {
  if (dialog == nullptr || shown_ == message || !dialog->IsClosed()) return;
  dialog->SetDialogMessage(0, message, kind, nullptr);
  dialog->Open(0);
  shown_ = message;
  gumo::log::Info("match: end menu notice %u", message);
}

EndMenuNotice::Result EndMenuNotice::Step(Replay::ISaveDialog* dialog, const Room& room, uint32_t* item) {
  if (!leftNotice_) {
    if (room.expectedMembers != room.members) {
      Show(dialog, kMessageMembersMissing, kKindWaiting);
      if (++missingFrames_ >= kMissingFrames) {
        missingFrames_ = 0;
        return kConnectionLost;
      }
      return kWait;
    }
    missingFrames_ = 0;
    // Play again waits for everybody's choice, under the same waiting notice.
    if (*item == kItemPlayAgain && room.declined == 0 && room.playAgain < room.members &&
        choiceFrames_ < kMissingFrames) {
      Show(dialog, kMessageMembersMissing, kKindWaiting);
      if (++choiceFrames_ < kMissingFrames) return kWait;
    }
    choiceFrames_ = 0;
    if (shown_ == kMessageMembersMissing) {
      if (dialog != nullptr && !dialog->IsClosed()) dialog->Close();
      shown_ = 0;
    }
  }
  if (*item == kItemPlayAgain && (room.declined != 0 || room.playAgain != room.players)) {
    *item = kItemBackToRoom;  // not everybody plays again
    if (!leftNotice_) {
      countdown_ = kLeftFrames;
      leftNotice_ = true;
    }
  }
  if (!leftNotice_) return kGoOn;
  if (dialog != nullptr && shown_ != kMessageMemberLeft) {
    if (shown_ != 0 && !dialog->IsClosed()) {
      dialog->Close();  // the waiting notice goes first
      return kWait;
    }
    shown_ = 0;
    Show(dialog, kMessageMemberLeft, kKindProgress);
    return kWait;
  }
  if (dialog != nullptr && !dialog->IsDialogOpen()) return kWait;
  if (countdown_ > 0 && --countdown_ > 0) return kWait;
  if (dialog != nullptr) dialog->Close();
  shown_ = 0;
  leftNotice_ = false;
  return kGoOn;
}

}  // namespace Gumo::Online
