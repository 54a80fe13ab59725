#include "src/game/replay/main_services.h"

#include "src/system/save/ext_save.h"

namespace Gumo::Replay {
namespace {

// Queues a new-replay save of a native image; false when there is nothing to save or the
// utility cannot take a request now.
bool QueueSave(const u8* image) {
  gumo::save::ExtSaveDataUtility* u = gumo::save::ExtSaveDataUtility::GetInstance();
  if (image == nullptr || u == nullptr || u->IsBusy()) return false;
  return u->RequestSaveNewReplay(image);
}

bool UtilityBusy() {
  gumo::save::ExtSaveDataUtility* u = gumo::save::ExtSaveDataUtility::GetInstance();
  return u != nullptr && u->IsBusy();
}

}  // namespace

void MainRecorder::StartSave(u32) {
  const std::vector<u8>& img = record_->GetImage();
  saving_ = img.size() >= kImageSize && QueueSave(img.data());
}

bool MainRecorder::IsSaveBusy() const { return saving_ && UtilityBusy(); }

void MainPlayer::StartSave(u32) { saving_ = QueueSave(player_->GetImage()); }

bool MainPlayer::IsSaveBusy() const { return saving_ && UtilityBusy(); }

}  // namespace Gumo::Replay
