/*
 * Keeps one player's falling shape in lock-step with the other peers. Step obtains the operation
 * of a remotely controlled player before the base step may run; ReadInput then uses that
 * operation, while a locally controlled player's bits are sent out as they are read.
 */
#include "src/game/rules/player/operate_network.h"

#include "src/game/match/net_play.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Operate {

void Network::BufferInput() {
  if (player_->GetThink() == nullptr) GumoOperateBase::BufferInput();
}

void Network::Spawn() {
  NetPlay* np = GetNetPlay();
  if (np != nullptr && np->IsRemotelyControlled(player_->GetIndex())) ops_ = 0;
  GumoOperateBase::Spawn();
}

bool Network::Step() {
  NetPlay* np = GetNetPlay();
  const u32 index = player_->GetIndex();
  if (np != nullptr && np->IsRemotelyControlled(index)) {
    if (!np->ReceiveOperation(index, &receivedOperation_)) {
      if (Field::GumoFieldBase* f = player_->GetField()) f->HoldFrame();
      // The equality test declares the loss once per wait, on the step that reaches the limit; a
      // received operation sets the count back to 0.
      if (++waitSteps_ == np->GetOperationTimeout()) np->DeclareConnectionLost();
      return false;
    }
    waitSteps_ = 0;
  }
  if (receivedOperation_ == NetPlay::kOperationEnd) return false;
  return GumoOperateBase::Step();
}

void Network::ReadInput() {
  Think::IBase* think = player_->GetThink();
  if (think != nullptr) {
    ops_ = think->GetOperation(this);
  } else {
    GumoOperateBase::ReadInput();
  }
  NetPlay* np = GetNetPlay();
  if (np == nullptr) return;
  const u32 index = player_->GetIndex();
  if (np->IsLocallyControlled(index)) {
    np->SendOperation(index, static_cast<u8>(ops_));
  } else if (np->IsRemotelyControlled(index)) {
    ops_ = receivedOperation_;
  }
}

}  // namespace Gumo::Operate
