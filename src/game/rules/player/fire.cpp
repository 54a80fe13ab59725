#include "src/game/rules/player/fire.h"

#include <memory>

#include "src/game/match/feedback.h"
#include "src/game/match/manager.h"
#include "src/game/match/net_play.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Fire {
namespace {
Player::GumoPlayerBase* PlayerAt(u8 index) {
  Manager* m = GetManager();
  return m != nullptr ? static_cast<Player::GumoPlayerBase*>(m->GetPlayer(index)) : nullptr;
}
}  // namespace

Obj::Obj(const Field::LinkRecord& record, u8 attacker, u8 target, u8 gaugeIndex, u32 start, u32 wait,
         bool offsetFlag)
    : record_(record), attacker_(attacker), target_(target), gaugeIndex_(gaugeIndex), wait_(wait), start_(start),
      offsetFlag_(offsetFlag ? 1 : 0) {}

Player::GumoPlayerBase* Obj::Attacker() const { return PlayerAt(attacker_); }
Player::GumoPlayerBase* Obj::Target() const { return PlayerAt(target_); }

bool Obj::SameTeam() const {
  Player::GumoPlayerBase* a = Attacker();
  Player::GumoPlayerBase* t = Target();
  return a != nullptr && t != nullptr && a->GetTeam() == t->GetTeam();
}

namespace {
OjamaGauge::GumoOjamaGaugeBase* TargetGauge(Player::GumoPlayerBase* t, u8 gaugeIndex) {
  const int g = (gaugeIndex != 0 && t->GetCurrentGauge() != 0) ? gaugeIndex : 0;
  return t->GetOjamaGaugeAt(g);
}
}  // namespace

void Obj::Start() {
  Player::GumoPlayerBase* a = Attacker();
  Player::GumoPlayerBase* t = Target();
  if (a == nullptr || t == nullptr) {
    finished_ = true;
    return;
  }
  hitKind_ = 0;
  a->SetAttacked(target_, true);
  if (!SameTeam()) {
    if (OjamaGauge::GumoOjamaGaugeBase* g = TargetGauge(t, gaugeIndex_)) g->AddIncoming(attacker_, record_.attack);
    t->SetSourceHold(attacker_, true);
    // The target holds this garbage until a new notice of the attacker's chain end reaches it.
    a->SetChainEndNoted(target_, false);
    if (!Execute()) finished_ = true;
  } else if (offsetMode_ != 0) {
    record_.attack -= t->OffsetGarbage(record_.attack);
  }
}

bool Obj::Execute() {
  if (finished_) return false;
  Player::GumoPlayerBase* a = Attacker();
  Player::GumoPlayerBase* t = Target();
  if (a == nullptr || t == nullptr) return !(finished_ = true);
  if (arrived_ == 0) {
    // Under net play the attack arrives by the target's frame, as every peer sees it.
    elapsed_ += 1.0f;
    const bool due = IsNetPlayRunning() ? t->GetFrame() >= start_ + wait_ : elapsed_ >= static_cast<float>(wait_);
    if (due) {
      arrived_ = 1;
      PlayHit();
      if (Field::GumoFieldBase* af = a->GetField()) PlayPlayerSe(target_, af->GetAttackSeKind(record_.chain), 0);
      if (!SameTeam() && t->GetField() != nullptr) t->GetField()->ShakeField(record_.chain);
    }
  }
  if (applied_ == 0) {
    if (t->GetFrame() < start_ + wait_ || !CanApply()) return true;
    Apply();
    applied_ = 1;
  }
  if (arrived_ != 0 && applied_ != 0) finished_ = true;
  return !finished_;
}

// An attack within one team (an offset reaching its sender) waits online until no other player
// is behind its landing frame: what it sends on must leave at the same frame on every peer. The
// lock-step of net play keeps the players in index order frame by frame, so the gate passes
// whenever the step that lands the attack runs.
bool Obj::CanApply() const {
  if (!SameTeam() || !IsNetPlayRunning()) return true;
  Field::GumoFieldBase* f = Target()->GetField();
  return f == nullptr || f->WaitFrameLeadEx(start_ + wait_, 0);
}

void Obj::PlayHit() {
  Player::GumoPlayerBase* a = Attacker();
  Effect::Base* e = a != nullptr ? a->GetEffect() : nullptr;
  if (e == nullptr) return;
  u32 colour = 0;
  if (Score::Base* s = a->GetScore()) {
    const u32 mask = s->GetColourMask();
    for (u32 b = 0; b < 5; ++b) {
      if ((mask & (1u << b)) != 0) {
        colour = b + 1;
        break;
      }
    }
  }
  e->PlayFireHit(attacker_, target_, record_.chain, colour, hitKind_);
}

void Obj::Apply() {
  Player::GumoPlayerBase* t = Target();
  if (!SameTeam()) {
    Land();
    if (t->GetField() != nullptr && t->GetField()->IsKnockedOut()) t->OnGarbageHit();
    return;
  }
  if (offsetMode_ == 0) return;
  if (record_.attack != 0 && t->GetPendingOjama() != 0) record_.attack -= t->OffsetGarbage(record_.attack);
  t->RecalcGauges(-1);
  t->NotifyOffsetSources();
  Field::GumoFieldBase* f = t->GetField();
  if (record_.attack > 0) {
    if (f != nullptr) f->NotifyAttackState(1, -1);
    ReAttack();
  } else if (t->GetPendingOjama() == 0) {
    if (f != nullptr) f->NotifyAttackState(3, 0);
  }
}

void Obj::ReAttack() {
  Player::GumoPlayerBase* a = Attacker();
  if (a == nullptr) return;
  Field::GumoFieldBase* f = a->GetField();
  if (f != nullptr) f->MarkAttackStarted(record_.attack);
  Attack(a, true, record_, start_ + wait_, wait_);
  // What the last link of a chain sends on starts the chain-end exchange, as its attack would.
  if (f != nullptr && a->IsOnlineChainEndRule() && record_.chain == record_.predicted)
    a->SendEndChainAll(f->GetEstimatedChainEnd());
}

void Obj::Land() {
  Player::GumoPlayerBase* a = Attacker();
  Player::GumoPlayerBase* t = Target();
  if (OjamaGauge::GumoOjamaGaugeBase* g = TargetGauge(t, gaugeIndex_)) g->Reserve(attacker_, false);
  AttackRecord r;
  r.attacker = attacker_;
  r.chain = a->GetField() != nullptr ? static_cast<i32>(a->GetField()->GetPredictedChain()) : 0;
  r.amount = record_.attack;
  r.attackByte = offsetFlag_;
  r.feverFlag = a->IsInFever() ? 1 : 0;
  t->PushAttackRecord(r);
  if (!a->IsOnlineChainEndRule()) {
    const bool chainEnded = a->GetField() == nullptr || a->GetField()->GetChainsDone() != record_.chainsDone;
    if (chainEnded || a->IsOut()) t->SetSourceHold(attacker_, false);
  } else if (a->IsChainEndNoted(target_)) {
    // Online the chain-end exchange releases the hold. Garbage that lands after the notice of the
    // attacker's chain end reached the target (what an offset sent on from the chain's last link
    // does when nothing falls after it) is released as it lands, or it would wait for the
    // attacker's next chain.
    t->NoteChainEnd(attacker_, t->GetFrame());
  }
  a->SetAttacked(target_, false);
  if (t->GetField() != nullptr) t->GetField()->RunEndChainTasks();
}

void Create(Player::GumoPlayerBase* attacker, Player::GumoPlayerBase* target, const Field::LinkRecord& record,
            u32 start, u32 wait, u8 gaugeIndex, bool offsetFlag) {
  if (attacker == nullptr || target == nullptr) return;
  auto obj = std::make_unique<Obj>(record, attacker->GetIndex(), target->GetIndex(), gaugeIndex, start, wait, offsetFlag);
  Obj* raw = obj.get();
  target->AddIncomingAttack(std::move(obj));
  raw->Start();
}

void Attack(Player::GumoPlayerBase* attacker, bool repeat, const Field::LinkRecord& record, u32 start, u32 wait) {
  Manager* m = GetManager();
  if (m == nullptr || attacker == nullptr) return;
  for (int i = 0; i < Manager::kMaxPlayers; ++i) {
    auto* p = static_cast<Player::GumoPlayerBase*>(m->GetPlayer(i));
    if (p == nullptr || p->GetTeam() == attacker->GetTeam()) continue;
    Field::GumoFieldBase* af = attacker->GetField();
    // The gauge the target took garbage into when the attacker's chain started attacking.
    Create(attacker, p, record, start, wait, af != nullptr ? af->GetPlayerByte(i) : 0,
           af != nullptr && af->GetOffsetFlag());
    if (Field::GumoFieldBase* f = attacker->GetField()) f->PlayEraseFire(static_cast<u32>(i), record.chain, wait, repeat);
  }
}

void OffsetFire(Player::GumoPlayerBase* player, const Field::LinkRecord& record, u32 start, u32 wait) {
  if (player == nullptr) return;
  Create(player, player, record, start, wait, player->GetCurrentGauge(), true);
  if (Field::GumoFieldBase* f = player->GetField()) f->PlayEraseFire(player->GetIndex(), record.chain, wait, false);
  // The fever gauge shows the offset at once; its count follows once the offset has landed.
  player->AddFeverCount2();
}

}  // namespace Gumo::Fire
