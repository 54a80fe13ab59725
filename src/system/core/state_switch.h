// StateSwitch: a small state machine owned by a screen or task. Each state has an optional update,
// enter and exit operation (member functions of the owner) and an optional delay.
//
// Rules of this helper:
// - States are indices 0 .. count - 1 (count at most kMaxStates). A state has a record once
//   AddState gave it one; Change to an index without a record (or out of range) is refused and
//   changes nothing.
// - Change(s) with s the current state runs neither exit nor enter. Otherwise the current state's
//   exit runs, the new state becomes current, and its enter runs at once, or, with a delay of d
//   frames, on the d-th Update after the change.
// - Update runs the current state's update operation, unless the state has none; a state without
//   an update operation therefore never counts its delay down (its enter never runs).
// - The owner must outlive the state machine; operations run on the caller's thread.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

namespace gumo {

template <class Owner>
class StateSwitch {
 public:
  using Op = void (Owner::*)();
  static constexpr int32_t kMaxStates = 48;

  StateSwitch(Owner* owner, int32_t stateCount)
      : owner_(owner), count_(stateCount < 0 ? 0 : stateCount > kMaxStates ? kMaxStates : stateCount) {}

  // Replaces the record of the index (ignored outside 0 .. count - 1).
  void AddState(int32_t index, Op update, Op enter, Op exit, uint32_t delay) {
    if (index < 0 || index >= count_) return;
    records_[static_cast<size_t>(index)] = std::make_unique<Record>(Record{update, enter, exit, delay});
    // The current state keeps the update operation it took on entry; its exit is the new one.
    if (index == current_) record_ = records_[static_cast<size_t>(index)].get();
  }

  // Returns the current state after the change.
  int32_t Change(int32_t state) {
    if (state == current_ || state < 0 || state >= count_ || records_[static_cast<size_t>(state)] == nullptr) {
      return current_;
    }
    if (record_ != nullptr && record_->exit != nullptr) (owner_->*record_->exit)();
    previous_ = current_;
    current_ = state;
    record_ = records_[static_cast<size_t>(state)].get();
    update_ = record_->update;
    waiting_ = false;
    if (record_->delay != 0) {
      waiting_ = true;
      countdown_ = record_->delay;
    } else if (record_->enter != nullptr) {
      (owner_->*record_->enter)();
    }
    return current_;
  }

  void Update() {
    if (update_ == nullptr) return;
    if (waiting_) {
      if (--countdown_ == 0) {
        waiting_ = false;
        if (record_->enter != nullptr) (owner_->*record_->enter)();
      }
      return;
    }
    (owner_->*update_)();
  }

  int32_t GetState() const { return current_; }
  int32_t GetPreviousState() const { return previous_; }
  bool IsWaiting() const { return waiting_; }

 private:
  struct Record {
    Op update, enter, exit;
    uint32_t delay;
  };

  Owner* owner_;
  int32_t count_;
  int32_t current_ = -1;
  int32_t previous_ = -1;
  Op update_ = nullptr;
  const Record* record_ = nullptr;
  bool waiting_ = false;
  uint32_t countdown_ = 0;
  std::array<std::unique_ptr<Record>, kMaxStates> records_{};
};

}  // namespace gumo
