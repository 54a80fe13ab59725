// FieldOwner: everything a field asks of its player, the player's controllers and the match.
//
// Rules:
// - The player implements this interface; the field keeps a pointer to it for its whole life.
// - Every operation except the score-owner ones has a default that stands for "a local, offline
//   match with no CPU, no simulator, no replay, no lesson and no sound", so a test or a tool only
//   overrides what it needs.
// - All calls come from the main thread inside the game step.
#pragma once

#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/game/rules/field/score.h"

namespace Gumo::Obj {
class GumoObjBase;
}

namespace Gumo::Field {

class GumoFieldBase;

// What a chain link hands to the attack (SendAttack) and the chain effect task.
struct LinkRecord {
    uint32_t attack = 0;
    uint32_t chain = 0;
    uint32_t predicted = 0;
    uint8_t chainsDone = 0;
};

// Replay event of the field (28 bytes as recorded).
struct ChainEventRecord {
    uint32_t frame = 0;
    uint32_t shapeFrame = 0;
    uint32_t player = 0;
    uint32_t value = 0;
    uint32_t chain = 0;
    uint32_t colourMask = 0;
    uint32_t kind = 0;  // 0 first link, 1 chain end, 2 offset fire, 3 attack state 1,
                        // 4 garbage dropped, 7 classic all clear
};

class FieldOwner : public Score::Owner {
public:
    // --- identity and rules ---
    virtual uint8_t GetIndex() const { return 0; }
    virtual uint32_t GetFrame() const = 0;               // the player's frame counter
    virtual Score::Base* GetScore() = 0;
    virtual uint32_t Rand(uint32_t n) = 0;               // the player's own generator
    virtual uint32_t GlobalRand(uint32_t n);             // the process-wide generator
    virtual bool IsCpu() const { return false; }
    virtual bool HasCharacter() const { return true; }
    virtual uint32_t GetGameType() const { return 0; }  // 6 = lesson, 2 = endless
    virtual uint32_t GetRuleKind() const { return 1; }  // 0 fever, 1 classic
    virtual uint32_t GetPlayerCount() const { return 2; }
    virtual bool IsLocalPlayerSlot() const { return true; }
    virtual bool IsDisplaySlotEven() const { return (GetIndex() & 1) == 0; }

    // --- player state ---
    virtual bool IsRunning() const { return true; }      // run flag set, hold flag clear
    virtual uint32_t GetPlayerStateValue() const { return 0; }
    virtual bool IsFinished() const { return false; }
    virtual void OnStepHeld() {}
    virtual bool GetGarbageHold() const { return garbageHold_; }
    virtual void SetGarbageHold(bool on) { garbageHold_ = on; }
    virtual void RecordEndFrame() {}
    virtual void MarkFinishFrame() {}
    virtual void OnChainEnd(uint32_t /*chain*/) {}
    virtual void Vibrate(uint32_t /*frames*/) {}
    virtual void VibrateEx(uint32_t /*motor*/, uint32_t /*frames*/, uint8_t /*level*/) {}
    // The player writes into its field's per-player bytes the gauge each player of the match now
    // takes garbage into; the field asks as its chain starts attacking.
    virtual void RefreshPlayerBytes() {}

    // --- garbage ---
    virtual uint32_t GetPendingGarbage() const { return 0; }
    virtual uint32_t GarbageDueNow() { return 0; }
    // Takes up to `limit` pieces from the gauges; writes each attacker's amount into perSource[4].
    virtual uint32_t TakeGarbage(uint32_t /*limit*/, uint8_t* /*perSource*/) { return 0; }
    // Online: the player's next garbage-drop event from net play, its count from each attacker
    // (one byte per player index); false while none has arrived.
    virtual bool ReceiveGarbageEvent(uint8_t /*perSource*/[4]) { return false; }
    // Removes each attacker's count from the gauges (a drop another peer described); the total.
    virtual uint32_t RemoveGarbage(const uint8_t* /*perSource*/) { return 0; }
    // The player's first garbage gauge drops everything it holds.
    virtual void ClearFirstGarbageGauge() {}
    // The player's reaction to a garbage drop of `count` pieces (its character's voice).
    virtual void ReactToGarbage(uint32_t /*count*/) {}
    virtual void LaunchOffsetFire(const LinkRecord& /*record*/, uint32_t /*frame*/,
                                  uint32_t /*travel*/) {}
    virtual void LaunchAttackFire(const LinkRecord& /*record*/, uint32_t /*frame*/,
                                  uint32_t /*travel*/) {}
    virtual void CreateEndChainTasks(uint32_t /*frame*/) {}

    // --- turn cycle: pair controller, next queue, CPU, simulators ---
    virtual void BufferPairInput() {}
    virtual bool IsNextBusy() const { return false; }
    virtual bool IsThinkerReady() { return true; }
    virtual void SpawnPair() {}
    // Steps the falling shape; true once it has landed (locked into the field).
    virtual bool StepPair() { return true; }
    virtual bool HasPairInPlay() const { return false; }
    // The pieces of the falling shape, in the order they come to rest (the lowest first); the
    // count, 0 while no shape is in play.
    virtual uint32_t GetShapePieces(Obj::GumoObjBase* /*pieces*/[4]) const { return 0; }
    virtual void StopPair() {}
    virtual void OnTurnBegin() {}                            // next queue's turn notice
    virtual void OnCpuNewTurn() {}
    virtual void OnCpuAfterLanding() {}
    virtual void OnCpuChainEnded(uint32_t /*chain*/) {}
    virtual void OnCpuGarbageFell() {}
    // The chain the landed field will produce, counted on from `chain` (0: no simulator or no
    // chain), and in *attack the garbage that chain would make.
    virtual uint32_t SimulateChain(GumoFieldBase& /*field*/, uint32_t /*chain*/, uint32_t* attack) {
        *attack = 0;
        return 0;
    }
    virtual bool HasEntertainmentSimulator() const { return false; }
    virtual void RefreshEntertainment() {}
    virtual void ResetEntertainment() {}
    // The chain hint marks handed to the listeners as a shape spawns (null: none ready).
    virtual const void* GetHintRecord() const { return nullptr; }
    virtual bool DropChainSeed() { return false; }
    virtual void RequestAllClearSeed() {}
    virtual bool HasChainSeed() const { return false; }

    // --- match manager ---
    virtual void SetPlayerState(uint32_t /*state*/) {}
    // The turn has ended: input carried between machines drops what its delay holds back.
    virtual void ResetInputDelay() {}
    virtual void SetPlayerReaction(uint32_t /*reaction*/) {}
    virtual bool MayBeDecided() const { return true; }
    virtual void RequestPlayerEvent() {}
    // The last chain of the other player's field in a two-player match.
    virtual uint32_t OpponentLastChain() const { return 0; }

    // --- online lock-step gates (true outside online play) ---
    virtual bool IsOnline() const { return false; }
    virtual bool IsOnlineChainEndRule() const { return false; }  // online match or online replay
    virtual bool CanStepOnline() const { return true; }
    virtual bool WaitFrameLead(uint32_t /*n*/) { return true; }
    // As WaitFrameLead, measured against min(own frame, cap).
    virtual bool WaitFrameLeadEx(uint32_t /*cap*/, uint32_t /*frames*/) { return true; }
    virtual bool SendFieldStep(uint32_t /*kind*/) { return true; }
    virtual bool ConfirmFinish() { return true; }

    // --- presentation, sound, replay, lesson ---
    virtual Effect::Base* GetEffect() { return nullptr; }
    virtual CutIn::Base* GetCutIn() { return nullptr; }
    // A row of the match sound table for the field; the play handle, ~0 when nothing plays.
    virtual uint32_t PlayFieldSe(uint32_t /*row*/) { return ~0u; }
    virtual void PlayPlayerSe(uint32_t /*kind*/) {}
    virtual void PlayPlayerVoice(uint32_t /*voice*/) {}
    virtual void RegisterDelayedVoice(uint32_t /*voice*/, uint32_t /*repeats*/,
                                      uint32_t /*interval*/) {}
    virtual void CancelPendingVoice() {}
    virtual void RecordChainEvent(const ChainEventRecord& /*record*/) {}
    // Lesson phases of the field (3 a pair comes into play, 4 it has settled, 7, 8 and 11 the
    // fever field's); the player hands them to the lesson hook.
    virtual void NotifyTutorialPhase(uint32_t /*phase*/) {}
    // An erasing link of a chain (every link, the first included) or the chain's end: the lesson
    // phase of each, for this player.
    virtual void LessonChainHook(bool /*chainEnd*/) {}

protected:
    ~FieldOwner() = default;

private:
    bool garbageHold_ = false;
};

}  // namespace Gumo::Field
