// The replay save flow: after a recorded match (and at the end of a played replay) it checks the
// replay against the saved ones, picks the slot, asks the player through the save dialog and
// drives the save-data utility. The recorder and the player each own one (ReplayBase) and step
// it once a frame; the match sequence starts it (StartSave) and waits while it is busy.
//
// Rules of this flow:
// - Replays live in the save file's slots 1-100 (slot 0 is reserved): at most 50 recorded on this
//   machine ("own", origin byte 0) and at most 50 received. A replay already saved (same match)
//   is not saved again.
// - A new replay goes into the first free slot. When its kind already has 50, the player is asked
//   whether the oldest unprotected replay of that kind (list flags bit 1 clear; oldest by the
//   date of the match) may be overwritten; the new replay is then written into that slot in one
//   journaled write, so a failed write keeps the old replay. When every one of the 50 is
//   protected, nothing is overwritten and the player is told.
// - A write the utility does not report done is told to the player as failed; the replay then
//   counts as not saved. Declining any question ends the flow without saving.
// - Main thread only.
//
// States (GetState; 0 idle):
//   1 a truncated recording asks first (message 1) -> 2; else -> 3
//   2 the answer: yes -> 3, else end
//   3 waits for the header list; already saved (message 0) -> 14; kind full: overwrite the oldest?
//     (message 3) -> 8, or none may be overwritten (message 9) -> 14; else with ask: save?
//     (message 2) -> 7; without: saving (message 4) -> 10
//   7 the answer: yes -> saving (message 4) -> 10, else end
//   8 the answer: yes -> saving into the chosen slot (message 4) -> 10, else end
//  10 waits for the write and the open progress message, closes it -> 11 (written) or 12
//  11 when closed: saved; without ask the flow ends, with it: saved (message 6 own, 7 received,
//     with "NN/50") -> 14
//  12 when closed: the write failed (message 8, or 0 when the utility found it saved) -> 14
//  14 when closed: end
//  15 (set by the match sequence at the end of a played replay) message 22 -> 16
//  16 when closed: end, and the ended flag is set
#pragma once
#include <string>
#include <vector>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Replay {

// The popup through which the flow talks to the player: a message of the replay popup table
// (group, number), a kind, and an extra text under it. Kinds: 0 and 4 progress (no button),
// 1 one answer (button 2), 2 and 3 yes (button 0) or no (button 1) with the first cursor on yes
// (2) or no (3). Open clears the closed flag at once; the flag is set again once the popup has
// closed, and the cursor then names the answer.
class ISaveDialog {
 public:
  virtual ~ISaveDialog() = default;
  virtual void SetDialogMessage(u16 group, u16 number, u32 kind, const char16_t* extra) = 0;
  virtual void Open(u32 inputPlayer) = 0;
  virtual void Close() = 0;
  // Shown, past its opening (its buttons or progress are up).
  virtual bool IsDialogOpen() const = 0;
  virtual bool IsClosed() const = 0;
  virtual u32 GetCursor() const = 0;
};

// The match's dialog (null: none; the flow then ends at once without saving).
void SetSaveDialog(ISaveDialog* dialog);
ISaveDialog* GetSaveDialog();

// Messages of the replay popup table (group 0).
enum SaveMessage : u16 {
  kMessageAlreadySaved = 0,
  kMessageIncomplete = 1,
  kMessageAskSave = 2,
  kMessageAskOverwrite = 3,
  kMessageSaving = 4,
  kMessageDeleting = 5,
  kMessageSavedOwn = 6,
  kMessageSavedReceived = 7,
  kMessageSaveFailed = 8,
  kMessageNoneToOverwrite = 9,
  kMessagePlaybackEnd = 22,
  kMessageVersion = 24,
};

class SaveFlow {
 public:
  static constexpr u32 kKindLimit = 50;
  static constexpr u32 kButtonYes = 0;
  static constexpr u32 kButtonOk = 2;

  SaveFlow();
  ~SaveFlow();

  // Starts the flow for a native replay image (kImageSize bytes). truncated: the recording was
  // cut short. False (nothing started) while the flow is busy.
  bool Start(const u8* image, bool ask, bool truncated, u32 inputPlayer);
  // Once a frame.
  void Run();
  // 15: the end of a played replay (ignored while the flow is busy).
  void SetState(u32 state);
  u32 GetState() const { return state_; }
  bool IsBusy() const { return busy_; }
  bool IsSaved() const { return saved_; }
  bool IsEnded() const { return ended_; }
  // The slot the replay went into (0 while it is not saved).
  u32 GetSavedSlot() const { return savedSlot_; }

 private:
  void Show(u16 number, u32 kind, const std::u16string& extra = {});
  void CheckSavedReplays();
  void RequestSave(u32 slot);
  u32 FindOldest() const;
  void End();

  u32 state_ = 0;
  bool busy_ = false;
  bool ask_ = false;
  bool truncated_ = false;
  bool own_ = true;
  bool saved_ = false;
  bool ended_ = false;
  bool headersRequested_ = false;
  u32 inputPlayer_ = 0;
  u32 count_ = 0;          // replays of this kind saved before this one
  u32 overwriteSlot_ = 0;  // 0: the first free slot
  u32 savedSlot_ = 0;
  u16 failure_ = kMessageSaveFailed;
  std::vector<u8> image_;
  std::vector<u8> headers_;
};

}  // namespace Gumo::Replay
