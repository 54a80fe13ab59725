// A replay save dialog for tests of the save flow: it records every message and answers each
// question with the next planned button (yes when none is planned) on the next Tick.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "src/game/replay/save_flow.h"

namespace Gumo::Replay::Testing {

class FakeSaveDialog final : public ISaveDialog {
 public:
  struct Shown {
    u16 number;
    u32 kind;
    std::u16string extra;
  };

  FakeSaveDialog() { SetSaveDialog(this); }
  ~FakeSaveDialog() override { SetSaveDialog(nullptr); }

  void PlanAnswer(u32 button) { answers_.push_back(button); }
  // One frame of the dialog: an open question is answered and closes.
  void Tick() {
    if (!open_ || kind_ == 0 || kind_ == 4) return;
    cursor_ = kind_ == 1 ? 2u : 0u;
    if (!answers_.empty()) {
      cursor_ = answers_.front();
      answers_.pop_front();
    }
    open_ = false;
    closed_ = true;
  }

  void SetDialogMessage(u16, u16 number, u32 kind, const char16_t* extra) override {
    kind_ = kind;
    shown.push_back({number, kind, extra != nullptr ? std::u16string(extra) : std::u16string()});
  }
  void Open(u32 inputPlayer) override {
    open_ = true;
    closed_ = false;
    this->inputPlayer = inputPlayer;
  }
  void Close() override {
    open_ = false;
    closed_ = true;
  }
  bool IsDialogOpen() const override { return open_; }
  bool IsClosed() const override { return closed_; }
  u32 GetCursor() const override { return cursor_; }

  std::vector<Shown> shown;
  u32 inputPlayer = 0;

 private:
  std::deque<u32> answers_;
  u32 kind_ = 0;
  u32 cursor_ = 0;
  bool open_ = false;
  bool closed_ = true;
};

}  // namespace Gumo::Replay::Testing
