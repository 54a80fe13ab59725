// The network pair controller: steers every player of an online match, run here or elsewhere, in
// lock-step.
//
// Rules:
// - A player run here takes its action bits from its CPU opponent (when it has one) or from its
//   input, as the other controllers do, and sends their low byte as its operation of the step.
// - A player run elsewhere steps only with its next received operation; while none has arrived
//   the field holds the step, and after 1800 steps in a row without one the connection is
//   declared lost. The operation 240 means "no step" (its peer's CPU was still deciding).
#pragma once
#include "src/game/rules/player/operate.h"

namespace Gumo::Operate {

class Network : public GumoOperateBase {
 public:
  using GumoOperateBase::GumoOperateBase;
  void BufferInput() override;
  void Spawn() override;
  bool Step() override;
  uint32_t GetWaitSteps() const { return waitSteps_; }

 protected:
  void ReadInput() override;

 private:
  uint32_t waitSteps_ = 0;
  uint8_t receivedOperation_ = 0;
};

}  // namespace Gumo::Operate
