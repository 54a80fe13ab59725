/*
 * Takes one replay image through the dialogs and requests needed to store it, as a state machine
 * that moves on with repeated calls of Run. Start copies the image and requests the headers of the
 * saved replays; when they are there, CheckSavedReplays looks for a duplicate and for room, and
 * decides what to ask the player. RequestSave queues the write, and Run then polls for its result
 * and reports it. Without a dialog the flow ends and nothing more is requested.
 */
#include "src/game/replay/save_flow.h"

#include <cstdio>

#include "src/game/replay/replay_format.h"
#include "src/system/core/log.h"
#include "src/system/save/ext_save.h"

namespace Gumo::Replay {
namespace {

ISaveDialog* g_dialog = nullptr;

constexpr u32 kProtectedFlag = 0x02;

gumo::save::ExtSaveDataUtility* Utility() { return gumo::save::ExtSaveDataUtility::GetInstance(); }

// The date of a replay's match as one comparable number.
u64 DateKey(const u8* header) {
  // Larger units take higher bits, so 31 December of one year sorts below 1 January of the next.
  return (u64{Get16(header + Hdr::kYear)} << 32) | (u64{header[Hdr::kMonth]} << 24) | (u64{header[Hdr::kDay]} << 16) |
         (u64{header[Hdr::kHour]} << 8) | header[Hdr::kMinute];
}

bool InUse(const u8* header) { return header[0] == 'G' && header[1] == 'R' && header[2] == 'E' && header[3] == 'C'; }

}  // namespace

void SetSaveDialog(ISaveDialog* dialog) { g_dialog = dialog; }
ISaveDialog* GetSaveDialog() { return g_dialog; }

SaveFlow::SaveFlow() = default;
SaveFlow::~SaveFlow() = default;

bool SaveFlow::Start(const u8* image, bool ask, bool truncated, u32 inputPlayer) {
  if (busy_ || image == nullptr) return false;
  image_.assign(image, image + kImageSize);
  ask_ = ask;
  truncated_ = truncated;
  inputPlayer_ = inputPlayer;
  ended_ = false;
  overwriteSlot_ = 0;
  failure_ = kMessageSaveFailed;
  busy_ = true;
  state_ = 1;
  headers_.assign(gumo::save::kReplayHeadersSize, 0);
  gumo::save::ExtSaveDataUtility* u = Utility();
  headersRequested_ = u != nullptr && u->RequestReadReplayHeaders(headers_.data());
  if (!headersRequested_) {
    gumo::log::Error("replay save: the saved replays cannot be listed; nothing is saved");
    // Start still returns true in this case; the player learns of the failure from the message
    // that Run shows in state 12.
    state_ = 12;
  }
  return true;
}

// Refused during a save, so that a caller can't break its sequence. Neither Start nor a case of
// Run leads to state 15, but it can be entered here.
void SaveFlow::SetState(u32 state) {
  if (busy_) return;
  state_ = state;
}

// Uses g_dialog without a test, relying on the one at the top of Run.
void SaveFlow::Show(u16 number, u32 kind, const std::u16string& extra) {
  g_dialog->SetDialogMessage(0, number, kind, extra.empty() ? nullptr : extra.c_str());
  g_dialog->Open(inputPlayer_);
}

void SaveFlow::End() {
  state_ = 0;
  busy_ = false;
  headers_.clear();
  headers_.shrink_to_fit();
}

// Compares only unprotected replays of the new one's kind, so own_ must be set and headers_ still
// filled. Returns 0 for none, which can't be mistaken for a result because the search starts at
// slot 1. Equal dates keep the lower slot.
u32 SaveFlow::FindOldest() const {
  u32 oldest = 0;
  u64 oldestKey = 0;
  for (u32 s = 1; s < gumo::save::kReplaySlotCount; ++s) {
    const u8* h = &headers_[s * gumo::save::kReplayHeaderSize];
    if (!InUse(h) || IsOwnReplay(h) != own_ || (Get32(h + Hdr::kListFlags) & kProtectedFlag) != 0) continue;
    const u64 key = DateKey(h);
    if (oldest == 0 || key < oldestKey) {
      oldest = s;
      oldestKey = key;
    }
  }
  return oldest;
}

void SaveFlow::CheckSavedReplays() {
  own_ = IsOwnReplay(image_.data());
  u32 own = 0, received = 0;
  for (u32 s = 1; s < gumo::save::kReplaySlotCount; ++s) {
    const u8* h = &headers_[s * gumo::save::kReplayHeaderSize];
    if (!InUse(h)) continue;
    if (IsSameReplay(h, image_.data())) {
      Show(kMessageAlreadySaved, 1);
      state_ = 14;
      return;
    }
    ++(IsOwnReplay(h) ? own : received);
  }
  count_ = own_ ? own : received;
  // The limit applies separately to own and received replays. At the limit the player is asked
  // about overwriting even when ask_ is false.
  if (count_ >= kKindLimit) {
    overwriteSlot_ = FindOldest();
    if (overwriteSlot_ == 0) {
      gumo::log::Warn("replay save: all %u replays of this kind are protected; nothing is overwritten", count_);
      Show(kMessageNoneToOverwrite, 1);
      state_ = 14;
    } else {
      Show(kMessageAskOverwrite, 3);
      state_ = 8;
    }
  } else if (ask_) {
    Show(kMessageAskSave, 3);
    state_ = 7;
  } else {
    RequestSave(0);
  }
}

void SaveFlow::RequestSave(u32 slot) {
  gumo::save::ExtSaveDataUtility* u = Utility();
  const bool queued = u != nullptr && (slot == 0 ? u->RequestSaveNewReplay(image_.data())
                                                 : u->RequestOverwriteReplay(slot, image_.data()));
  if (!queued) {
    gumo::log::Error("replay save: the save-data utility refused the write");
    failure_ = kMessageSaveFailed;
    state_ = 12;
    return;
  }
  // The success message shows count_ + 1. With 10 replays saved, overwriting lowers the count to 9
  // and shows 10, while a new save would show 11.
  if (slot != 0 && count_ > 0) count_--;  // the overwritten replay goes
  Show(kMessageSaving, 0);
  state_ = 10;
}

void SaveFlow::Run() {
  if (state_ == 0) return;
  if (g_dialog == nullptr) {
    gumo::log::Warn("replay save: no save dialog; nothing is saved");
    End();
    return;
  }
  gumo::save::ExtSaveDataUtility* u = Utility();
  switch (state_) {
    case 1:
      if (truncated_) {
        Show(kMessageIncomplete, 3);
        state_ = 2;
      } else {
        state_ = 3;
      }
      break;
    case 2:
      if (!g_dialog->IsClosed()) break;
      if (g_dialog->GetCursor() == kButtonYes) {
        state_ = 3;
      } else {
        End();
      }
      break;
    case 3:
      // The headers are examined only once the utility is idle, as the request made in Start fills
      // them in the meantime.
      if (u == nullptr || u->IsBusy() || !g_dialog->IsClosed()) break;
      CheckSavedReplays();
      // The chosen slot is kept in overwriteSlot_, so the headers aren't needed after the check.
      headers_.clear();
      break;
    case 7:
    case 8:
      if (!g_dialog->IsClosed()) break;
      if (g_dialog->GetCursor() != kButtonYes) {
        End();
        break;
      }
      RequestSave(state_ == 8 ? overwriteSlot_ : 0);
      break;
    case 10:
      // The write may finish before the saving message has opened, so both are awaited before the
      // message is closed.
      if ((u != nullptr && u->IsBusy()) || !g_dialog->IsDialogOpen()) break;
      g_dialog->Close();
      if (u != nullptr && u->result() == gumo::save::kReplayWritten) {
        savedSlot_ = u->target_slot();
        state_ = 11;
      } else {
        // A duplicate reported by the utility gets the same message as one found by
        // CheckSavedReplays, and only other failures are logged.
        failure_ = u != nullptr && u->result() == gumo::save::kReplayDuplicate ? kMessageAlreadySaved : kMessageSaveFailed;
        if (failure_ == kMessageSaveFailed)
          gumo::log::Error("replay save: the replay was not written (result %u)", u != nullptr ? u->result() : 0);
        state_ = 12;
      }
      break;
    case 11: {
      if (!g_dialog->IsClosed()) break;
      saved_ = true;
      // A save that was not asked for ends without a success message.
      if (!ask_) {
        End();
        break;
      }
      char text[16];
      std::snprintf(text, sizeof text, "%02u/%02u", count_ + 1, kKindLimit);
      Show(own_ ? kMessageSavedOwn : kMessageSavedReceived, 1, std::u16string(text, text + std::char_traits<char>::length(text)));
      state_ = 14;
      break;
    }
    case 12:
      if (!g_dialog->IsClosed()) break;
      Show(failure_, 1);
      state_ = 14;
      break;
    case 14:
      if (g_dialog->IsClosed()) End();
      break;
    case 15:
      if (!g_dialog->IsClosed()) break;
      Show(kMessagePlaybackEnd, 1);
      state_ = 16;
      break;
    case 16:
      if (!g_dialog->IsClosed()) break;
      End();
      ended_ = true;
      break;
    default:
      // A number without a case, for example one given to SetState, returns the flow to idle.
      End();
      break;
  }
}

}  // namespace Gumo::Replay
