// The interface part of a CPU opponent, as the player, its field and its pair controller see it.
// The CPU opponent itself lives in src/game/cpu; a player holds one only when a CPU runs it here.
#pragma once
#include <cstdint>

namespace Gumo::Operate {
class GumoOperateBase;
}
namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::Think {

// What happened in the player's field; the CPU decides whether its search is still good.
enum class FieldEvent : uint8_t {
  kNewTurn,     // a turn begins: start a search unless one is running or ready
  kLanded,      // the shape landed (or a chain was predicted for the landed field)
  kGarbage,     // garbage or a chain pattern fell into the field
  kChainEnded,  // a chain of the field ended; value = its length
};

class IBase {
 public:
  virtual ~IBase() = default;
  // Starts a search for the current shape (only when idle). Mode 1: the committed placement is
  // first applied to the loaded field; mode 2: the simulator keeps its grid.
  virtual void Begin(int mode) = 0;
  virtual void Cancel() = 0;
  virtual bool IsBusy() const = 0;
  virtual bool IsReady() const = 0;
  virtual bool IsInPosition() const = 0;
  // Takes a decision for the shape about to spawn; false (and a search started when idle) while
  // no search result is ready.
  virtual bool Commit() = 0;
  // Advances the search by one game step's budget.
  virtual void Think() = 0;
  // Action bits of this step for the controller steering the committed shape.
  virtual uint16_t GetOperation(Operate::GumoOperateBase* controller) = 0;
  virtual uint32_t Rand(uint32_t n) = 0;
  // A cell whose group sets off a stored chain (column, row of the grid, chain length).
  virtual void SetTarget(int column, int row, int chain) = 0;
  virtual void AddReactionWait(uint32_t kind) = 0;
  virtual bool IsFastDrop() const { return false; }
  virtual void OnFieldEvent(FieldEvent event, uint32_t value) = 0;
};

// The chain hint of a person's field: a search, a few groups per step, for the groups whose
// completion would set off the longest chain.
class IHintSearch {
 public:
  virtual ~IHintSearch() = default;
  // Starts a search on the field as it stands (nothing while one runs).
  virtual void StartHintSearch(Field::GumoFieldBase* field) = 0;
  virtual void StepHintSearch() = 0;
  virtual bool IsHintSearchIdle() const = 0;
  virtual void ResetHints() = 0;
  // One byte per grid cell index: 1 = the cell belongs to a group of the best chain found.
  virtual const uint8_t* GetMarks() const = 0;
  virtual uint8_t GetBestChain() const = 0;
};

}  // namespace Gumo::Think
