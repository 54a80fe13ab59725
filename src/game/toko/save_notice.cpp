#include "src/game/toko/save_notice.h"

#include "src/game/replay/save_flow.h"

namespace Gumo::Toko {
namespace {

constexpr std::uint32_t kNoticeOneAnswer = 1;
Replay::ISaveDialog* g_noticeDialog = nullptr;  // the dialog a notice was opened in

}  // namespace

bool OpenSaveFailureNotice(std::uint16_t message) {
  Replay::ISaveDialog* dialog = Replay::GetSaveDialog();
  if (dialog == nullptr || !dialog->IsClosed()) return false;
  dialog->SetDialogMessage(0, message, kNoticeOneAnswer, nullptr);
  dialog->Open(0);
  g_noticeDialog = dialog;
  return true;
}

bool IsSaveFailureNoticeOpen() {
  if (g_noticeDialog == nullptr) return false;
  // The dialog went with its scene, or the player closed it.
  if (Replay::GetSaveDialog() != g_noticeDialog || g_noticeDialog->IsClosed()) {
    g_noticeDialog = nullptr;
    return false;
  }
  return true;
}

}  // namespace Gumo::Toko
