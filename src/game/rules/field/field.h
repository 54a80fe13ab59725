// The playing field of one player: the grid of cells, the per-column piece lists, the field's
// timing and speed, its chain and garbage state, and the turn and resolve cycles.
//
// Rules:
// - A field of C columns and R rows is a (C + 2) x (R + 4) grid, y growing downwards; columns 0
//   and C + 1 and row R + 3 are walls, rows 3..R + 2 are visible, rows 0..2 lie above them.
//   Every game mode builds 6 x 12 fields.
// - The player calls Update once per game step. The field runs its turn cycle (the player's pair
//   controller moves a shape) and its resolve cycle (falls, erasure, chains, garbage) and reports
//   every event only through FieldOwner, the effect and cut-in interfaces and its listeners.
// - Runs on the main thread, takes no locks, allocates only when pieces are created. Every random
//   draw goes through the owner (player generator) or its global generator, in a fixed order.
// - Waits are in game steps at speed 1 and shrink by the speed factor per step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/game/rules/field/events.h"
#include "src/game/rules/field/field_object.h"
#include "src/game/rules/field/field_owner.h"
#include "src/game/rules/field/rule_block.h"
#include "src/game/rules/field/tuning.h"

namespace Gumo::Field {

// Piece kind codes.
enum Kind : uint32_t {
    kEmpty = 0,
    kColour1 = 1,
    kColour5 = 5,
    kGarbage = 6,
    kHardGarbage = 7,
    kSpecial = 8,
    kHardColour1 = 9,
    kHardColour5 = 13,
    kWall = 20,
    kBigGarbage = 22,
};

// Field states.
enum FieldState : uint32_t {
    kCreated = 0, kPlaying = 1, kResetting = 2, kDeathPending = 3, kFinishPending = 4,
    kFinished = 5, kWon = 8, kLosing = 9, kBlownOut = 10, kKnockedOut = 11, kDone = 12,
};

struct Cell {
    uint32_t kind = 0;
    Obj::GumoObjBase* piece = nullptr;
    uint8_t x = 0;
    uint8_t y = 0;
    uint16_t index = 0;
};

struct WobbleRecord {
    uint16_t angle = 0;
    uint16_t speed = 0x1000;
    uint16_t amplitude = 0;
    uint16_t startAmplitude = 0;
    float time = 0.0f;
};

// Fall table value (cells per frame x 256) of a speed level 0..99.
float FallTableValue(uint32_t level);
// Lock delay of a fall table value.
uint8_t LockDelayFor(float v);
// Table sine of a 16-bit angle (4096 entries, no interpolation).
float TableSin(uint32_t angle);

class ChainEffectTask;
class EndChainTask;

// A work item run once per field step in the field's work pass, after the chain tasks; Execute
// returns false when the item is finished. Items die with their field.
class FieldWork {
public:
    virtual ~FieldWork() = default;
    virtual bool Execute() = 0;
};

class GumoFieldBase {
public:
    GumoFieldBase(FieldOwner* owner, uint32_t columns = 6, uint32_t rows = 12, uint32_t option = 0);
    virtual ~GumoFieldBase();
    GumoFieldBase(const GumoFieldBase&) = delete;
    GumoFieldBase& operator=(const GumoFieldBase&) = delete;

    // ----- one game step -----
    bool Update();  // true when the field state is 12 (done)

    // ----- life -----
    void Start();
    void StartTurn(bool controller);
    virtual void Reset();
    void RequestDeath();
    void RequestFinish();
    void Finish();
    void SetWon();
    void Win();
    void PlayLose();
    void KnockOut();
    void Die();
    void Lose();
    void LoseByAttack();
    void Terminate();
    bool ReleaseHeldTurn();
    bool IsWaitingTurn() const { return controllerMode_ && turnStep_ == 6; }
    bool DeathCellHasGarbage() const;
    bool IsDead() const;
    void SetWait(float w);
    void SetTurnDelay(uint32_t n) { turnDelay_ = n; }
    bool IsResolvePhase(uint32_t p) const { return resolveMode_ && wait_ <= 0.0f && phase_ == p; }
    bool IsTurnStep(uint32_t s) const { return controllerMode_ && turnStep_ == s; }
    void HoldFrame();

    uint32_t GetState() const { return state_; }
    void SetState(uint32_t s) { state_ = s; }
    uint32_t GetPhase() const { return phase_; }
    void SetPhase(uint32_t p) { phase_ = p; }
    uint32_t GetTurnStep() const { return turnStep_; }
    bool IsOut() const { return state_ >= 9; }
    bool IsKnockedOut() const { return state_ == kKnockedOut; }
    bool IsDone() const { return state_ == kDone; }
    bool IsDeathPending() const { return state_ == kDeathPending; }
    bool IsResetting() const { return state_ == kResetting; }
    bool IsFinishing() const { return state_ >= 5 && state_ <= 8; }
    bool IsWon() const { return state_ == kWon; }
    bool IsPlaying() const { return state_ == 1 || state_ == 3 || state_ == 4; }
    // Set once the death test has hit at the start of a turn (the field's end has begun).
    uint8_t GetEndFlag() const { return deathSeen_; }
    // The opponent's chain blew this field out (its spin ends in state 1 with no cycle running).
    bool WasBlownOut() const { return blownOut_; }
    void SetPaused(bool p) { paused_ = p; }
    bool IsPaused() const { return paused_; }
    void SetTurnHold(bool h) { holdTurn_ = h; }
    bool IsControllerMode() const { return controllerMode_; }
    bool IsResolveMode() const { return resolveMode_; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    float GetWait() const { return wait_; }
    uint32_t GetStepCount() const { return stepCounter_; }
    uint32_t GetTurnDelay() const { return turnDelay_; }

    // ----- geometry and cells -----
    FieldOwner* GetPlayer() const { return owner_; }
    const RuleBlock& Rule() const { return owner_->GetRuleBlock(); }
    uint32_t GetColumnCount() const { return width_; }   // grid width (C + 2)
    uint32_t GetRowCount() const { return height_; }     // grid height (R + 4)
    uint32_t GetPlayColumns() const { return columns_; }
    uint32_t GetSpawnColumn() const { return 3; }
    uint32_t GetSpawnRow() const { return 3; }
    uint32_t CellIndex(int x, int y) const { return static_cast<uint32_t>(y) * width_ + x; }
    // Null outside the grid. Inline: the pieces ask for cells every step.
    Cell* GetCell(int x, int y) {
        if (x < 0 || y < 0 || x >= static_cast<int>(width_) || y >= static_cast<int>(height_)) return nullptr;
        return &cells_[static_cast<size_t>(y) * width_ + x];
    }
    const Cell* GetCell(int x, int y) const {
        if (x < 0 || y < 0 || x >= static_cast<int>(width_) || y >= static_cast<int>(height_)) return nullptr;
        return &cells_[static_cast<size_t>(y) * width_ + x];
    }
    Cell* CellAtIndex(uint32_t index) { return index < cells_.size() ? &cells_[index] : nullptr; }
    bool IsCellEmpty(int x, int y) const;
    bool IsDeathColumn(int x) const;
    uint32_t GetColumnHeight(int x) const;
    Vec2 GetDisplayCenter() const { return displayCenter_; }
    Vec2 GetDisplayScale() const { return displayScale_; }
    float GetFallAcceleration() const { return pairFallAcceleration_; }
    float GetFallStartVelocity() const { return pairFallStartVelocity_; }
    float GetPieceFallStart() const { return fallStartSpeed_; }
    float GetPieceFallAcceleration() const { return fallAccel_; }
    virtual uint32_t GetShapeKind() const { return 0; }
    // Pieces that come to rest above this row are removed as they land (the classic field keeps
    // its colour pieces in row 1).
    virtual int GetLandTopRow() const { return 2; }
    int GetGarbageTopRow() const { return 2; }
    // The highest row the chain simulators let fall (the rush and fever fields let row 1 fall too).
    virtual int GetGravityTopRow() const { return 2; }
    virtual float GetRowEffectValue(int row) const;
    float GetShakeOffset() const { return shakeOffset_; }
    float GetColumnOffset(int x) const;
    void SetColumnOffset(int x, float v);
    float GetRowValue(int y) const;
    void SetRowValue(int y, float v);
    uint16_t GetFieldAngle() const { return fieldAngle_; }
    float GetDisplayHeight() const { return displayHeight_; }
    float GetFieldDrop() const { return fieldDrop_; }
    const WobbleRecord& GetColumnWobble(int x) const { return columnWobble_[x - 1]; }
    const WobbleRecord& GetFieldShake() const { return fieldShake_; }
    const WobbleRecord& GetDamageShake() const { return damageShake_; }
    uint16_t GetSpinSpeed() const { return spinSpeed_; }
    int32_t GetSpinCountdown() const { return spinCountdown_; }
    float GetLoseFallSpeed(int x) const { return loseFallSpeed_[x - 1]; }

    // ----- listeners and hooks -----
    void AddListener(GumoFieldListener* l);
    void RemoveListener(GumoFieldListener* l);
    // Tells the listeners that the field's play (and with it the chain hint) ended; the field
    // does so itself when its player loses, and the match view asks when the result shows.
    void NotifyHintReset();
    // A function called with each cell whose piece starts to erase in a link (its garbage
    // neighbours are not reported); null by default.
    void SetEraseCallback(void (*fn)(Cell*, void*), void* context);
    // A function called with the column and row of each piece that comes to rest in the field
    // (every landing: a piece that falls again and lands again is heard again; a piece removed as
    // it lands above the top is not); null by default. A drill's frame listens here.
    void SetLandCallback(void (*fn)(int column, int row, void*), void* context);
    void NotifyPieceLanded(int column, int row);

    // ----- speed and level -----
    void SetFallSpeedLevel(uint32_t level);
    void SetSubLevel(uint32_t value);
    void UpdateSpeed();
    void SetLevel(uint32_t value);
    void LevelUp();
    void CountForLevelUp();
    void ApplyHandicapLevel(uint8_t levelByte) { SetFallSpeedLevel(levelByte); }
    void SetBaseSpeed(float f);
    uint32_t GetLevel() const { return level_; }
    uint32_t GetSpeedLevel() const { return speedLevel_; }
    uint32_t GetSubLevel() const { return subLevel_; }
    float GetFallStep() const { return fallStep_; }
    void SetFallStep(float v) { fallStep_ = v; }
    uint32_t GetLockDelay() const { return lockDelay_; }
    float GetSpeed() const { return speedFactor_; }
    float GetAnimSpeed() const { return speedFactor_; }
    float GetSpeedUp() const { return speedUp_; }

    // ----- chain -----
    uint32_t GetChainCount() const { return chainCount_; }
    uint32_t GetLastChain() const { return lastChain_; }
    uint32_t GetLastFinishedChain() const { return lastFinishedChain_; }
    uint32_t GetMaxChain() const { return maxChain_; }
    void SetMaxChain(uint32_t v) { maxChain_ = static_cast<uint8_t>(v); }
    uint32_t GetPredictedChain() const { return predictedChain_; }
    // The garbage the predicted chain would make (kept beside it, cleared with it).
    uint32_t GetPredictedAttack() const { return predictedAttack_; }
    uint32_t GetChainsDone() const { return chainsDone_; }
    uint32_t GetAllClearCount() const { return allClearCount_; }
    void SetAllClearCount(uint32_t v) { allClearCount_ = static_cast<uint16_t>(v > 999 ? 999 : v); }
    uint32_t GetAllClearStat() const { return allClearStat_; }
    bool GetErasedThisTurn() const { return erasedThisTurn_; }
    uint32_t GetMostInOneLink() const { return mostInOneLink_; }
    uint32_t GetErasedInLink() const { return erasedInLink_; }
    uint32_t GetTotalErased() const { return totalErased_; }
    bool IsAttackStarted() const { return attackStarted_; }
    void ClearAttackStarted() { attackStarted_ = false; }
    void SetChainCountMode(uint32_t m) { chainCountMode_ = m; }
    uint32_t GetEstimatedChainEnd() const { return estimatedChainEnd_; }
    // An attack of this turn offset the player's own garbage (cleared as a shape spawns).
    bool GetOffsetFlag() const { return offsetFlag_; }
    uint32_t GetAccumulatedAttack() const { return accumulatedAttack_; }
    uint32_t GetTotalAttack() const { return totalAttack_; }  // every link's attack, ever
    Vec2 GetErasePosition(uint32_t colour) const { return erasePosition_[colour < 6 ? colour : 0]; }
    Vec2 GetLatestErasePosition() const { return latestErasePosition_; }
    uint8_t GetLinkColourFlags(uint32_t colour) const { return colour >= 1 && colour <= 5 ? linkColours_[colour - 1] : 0; }
    uint32_t GetFirstLinkColourMask() const;
    uint32_t GetLinkColourMask() const;
    bool GetEraseHold() const { return eraseHold_ != 0; }
    void ReleaseEraseHold() { eraseHold_ = 0; }
    const uint32_t* GetChainStats() const { return chainStats_; }       // 3, 4, 5, 6, 7+
    const uint32_t* GetColourEraseStats() const { return colourStats_; } // 2, 3, 4 colours
    uint32_t GetMinChainReached() const { return minChainReached_; }
    const uint32_t* GetContinuationStats() const { return continuation_; }
    // Shapes the pair controller quick-dropped into this field.
    uint32_t GetQuickDropCount() const { return quickDrops_; }
    void CountQuickDrop() { ++quickDrops_; }
    uint32_t GetChainEffectTaskCount() const;

    void Connect(Obj::GumoObjBase* piece);
    void Disconnect(Obj::GumoObjBase* piece);
    void ConnectAll();
    void DisconnectAll();
    uint32_t GroupSize(Cell* cell);
    bool CheckErase(bool probe);
    void MarkGroupErase(Cell* cell, uint32_t n);
    void EraseCell(Cell* cell, uint32_t delay);
    void EraseNeighbourGarbage(Cell* cell);
    void SetChainCount(uint32_t n);
    void ResetChainState();
    virtual void ScoreLink();
    virtual void StartChainEffect();
    uint32_t ComputeAttack();
    void MarkAttackStarted(uint32_t attack);
    void SnapshotPending();
    void SendAttack(const LinkRecord& record, uint32_t travel);
    uint32_t EstimateChainEndFrame();
    void PlayChainCount(Vec2 position, uint32_t chain);
    void PlayChainCutIn(uint32_t chain, uint32_t predicted);
    void PlayCounterCutIn();
    void PlayEraseFire(uint32_t a, uint32_t b, uint32_t value, bool direct);
    void EndChain();
    // Marks, for a person's falling shape, the pieces that would erase were it to drop straight
    // down now (the shape's own pieces included); the marks last until the next column rebuild.
    void MarkErasePreview();
    void ClearEraseMarks();
    void SimulateChain();
    void NotifyAttackState(uint32_t state, int32_t value);
    void FillChainRecord(ChainEventRecord& record, uint32_t kind, uint32_t value) const;
    // The group queue of the last GroupSize (cell indices in visit order).
    const std::vector<uint16_t>& GetGroupQueue() const { return groupQueue_; }

    // ----- garbage and all clear -----
    void SetGarbageKind(uint32_t kind) { garbageKind_ = kind; }
    uint32_t GetGarbageKind() const { return garbageKind_; }
    void SetDropLimit(uint32_t n) { dropLimit_ = static_cast<uint16_t>(n); }
    bool GetAllClearPending() const { return allClearPending_; }
    // A test seam: the field sets and clears this flag itself as it counts and resolves all
    // clears; tests use it to start from a pending all clear.
    void SetAllClearPending(bool v) { allClearPending_ = v; }
    void SetNoAllClearSeed(bool v) { noAllClearSeed_ = v; }
    void SetAllClearBonus(uint32_t f) { allClearBonus_ = f; }
    uint32_t GetAllClearBonus() const { return allClearBonus_; }
    bool GarbageDroppedThisTurn() const { return droppedThisTurn_; }
    bool GarbageDroppedLastTurn() const { return droppedLastTurn_; }
    const uint8_t* GetGarbageOrder() const { return garbageOrder_.data(); }
    uint32_t GetGarbageCursor() const { return garbageCursor_; }
    const uint8_t* GetSourceAmounts() const { return sourceAmounts_; }
    void DropGarbage(uint32_t kind, uint32_t limit);
    // The drop another peer described for this player: false while its event has not arrived.
    bool DropGarbageOnline(uint32_t kind);
    void DropGarbagePieces(uint32_t kind, uint32_t count);
    void ShuffleGarbageOrder(uint32_t columns);
    virtual Obj::GumoObjBase* SpawnGarbage(int column, uint32_t kind, uint32_t effectKind,
                                           uint32_t power, uint32_t stackIndex);
    uint32_t GetFallPower(uint32_t kind, uint32_t count) const;
    void MergeBigGarbage();
    void RefreshBigGarbage();
    void OnGarbageImpact(uint32_t impact);
    void StartFieldShake(uint32_t power);
    void CheckFieldDamage(uint32_t impact);
    bool IsAllClear() const;
    void CountAllClear();
    virtual void OnAllClear();
    virtual bool DropChainSeed();
    void CountGarbage() { ++garbageInPlay_; }
    uint32_t GetGarbageInPlay() const { return garbageInPlay_; }

    // ----- pieces, falls and landing -----
    virtual Obj::GumoObjBase* CreatePiece(int x, int y, uint32_t kind);
    Obj::GumoObjBase* CreateAndPlace(int x, int y, uint32_t kind, uint32_t state);
    Obj::GumoObjBase* CreateObject(int x, int y, uint32_t kind, uint32_t state);
    Obj::GumoObjBase* DropPiece(int x, uint32_t kind, float delay);
    virtual Obj::GumoObjBase* CreateFallingObject(Obj::GumoObjBase* shapePiece);
    void InsertIntoColumn(int x, Obj::GumoObjBase* piece);
    void RemoveFromColumn(int x, Obj::GumoObjBase* piece);
    void RebuildColumns();
    Obj::GumoObjBase* GetColumnObjects(int x) const;  // the lowest piece of the list
    uint32_t GetColumnObjectCount(int x) const {
        return x >= 0 && x < static_cast<int>(width_) ? lists_[x].count : 0;
    }
    const std::vector<Obj::GumoObjBase*>& GetDrawList(int x) const { return drawLists_[x]; }
    const std::vector<Obj::GumoObjBase*>& GetBlowList() const { return blowList_; }
    void AddToColumnObjects(Obj::GumoObjBase* piece);
    void ReleaseCell(Obj::GumoObjBase* piece);
    void DetachFromColumn(Obj::GumoObjBase* piece);
    void RemoveObject(Obj::GumoObjBase* piece);
    void DeleteAllObjects();
    void ClearField();
    void EraseAllGarbage();
    // Every garbage piece but the special kinds (24 to 43) is marked and erases, and the player's
    // first garbage gauge drops what it holds.
    void ClearAllGarbage();
    bool StartFalls(bool probe);
    bool HasUnsupported();
    virtual bool HasLanded(Obj::GumoObjBase* piece);
    void TrackFall(Obj::GumoObjBase* piece);
    void TrackRise(Obj::GumoObjBase* piece);
    virtual void InsertLanding(Obj::GumoObjBase* piece, bool place);
    void InsertLandingSimple(Obj::GumoObjBase* piece, bool place);
    void PlaceObject(Obj::GumoObjBase* piece);
    virtual float GetFallStagger() const { return 1.0f; }
    virtual int GetSecondRowBound() const { return 2; }
    // Fills rows 2..14 of columns 1..6 from 78 kinds (row by row), then starts a resolve cycle.
    void LoadPattern(const uint32_t* kinds78);
    void DropPattern(const uint32_t* kinds, int columns, int rows);
    uint32_t CountKind(uint32_t kind) const;
    // For a chain simulator's grid (4-byte cells: kind, link byte, u16; GetColumnCount cells a
    // row, GetRowCount rows): the pieces of each column still above the field (row 0 or above)
    // are written, the lowest first, into the cells above the column's highest occupied one, up
    // to row 1; each colour cell written adds its u16 to `out`, and `count` grows.
    void ExportHiddenRows(uint8_t* cells, uint16_t* out, uint32_t* count) const;
    // Falling-shape tests for the pair controller. Pieces of the shape (not IsPiece) are ignored.
    bool IsSpanBlocked(const Obj::GumoObjBase* piece, int dx, float y) const;
    bool IsCellBlocked(const Obj::GumoObjBase* piece, int dx, int dy, float* outY) const;
    bool SnapToNeighbour(const Obj::GumoObjBase* piece, float* y) const;
    // Gives every piece of the shape the y at which it would come to rest (SetLandingGuide).
    void ComputeLandingGuide(Obj::GumoObjBase* const* pieces, uint32_t count);
    bool IsMoving() const { return moving_; }
    bool IsErasing() const { return erasing_; }
    void SetMoving() { moving_ = true; }
    uint32_t GetPieceCount() const { return pieceCount_; }
    uint32_t GetBlinkFrame() const { return blinkFrame_; }
    // Per-player bytes, one per player index: the gauge each player took garbage into when this
    // field's chain started attacking (the player refreshes them); an attack goes to that gauge.
    static constexpr int kPlayerBytes = 8;
    uint8_t GetPlayerByte(int player) const {
        return player >= 0 && player < kPlayerBytes ? playerBytes_[player] : 0;
    }
    void SetPlayerByte(int player, uint8_t v) {
        if (player >= 0 && player < kPlayerBytes) playerBytes_[player] = v;
    }

    // ----- motion effects and sound -----
    void UpdateBlink();
    void UpdateWobble();
    void UpdateSpin();
    void UpdateLoseFall();
    void ResetSpin();
    void StartColumnShake(int column, uint32_t power);
    void ShakeField(uint32_t level);
    void StopShakes();
    bool IsShakeIdle() const;
    void PropagateBounce(int x, int y, float strength);
    void PropagateImpact(int x, int y, float strength);
    virtual void PlayLandEffect(int x, int y, float strength, uint32_t effectKind);
    // The falling shape tried a turn (left: counter-clockwise). No field rule reacts to it.
    virtual void NotifyTurn(bool /*left*/) {}
    void SetStackSquash(Obj::GumoObjBase* piece);
    void PlayPop(Obj::GumoObjBase* piece);
    uint32_t PlayFieldSe(uint32_t row) { return owner_->PlayFieldSe(row); }
    virtual uint32_t GetAttackSeKind(uint32_t chain) const;
    uint32_t Rand(uint32_t n) { return owner_->Rand(n); }

    // ----- tuning values (looked at every step, read again when the registry changed) -----
    void LoadTuning();
    uint32_t GetSeWait() const { return seWait_; }
    uint32_t GetFireWait() const { return fireWait_; }
    uint32_t GetEffectWait() const { return effectWait_; }
    uint32_t GetControlWait() const { return controlWait_; }
    float GetFallPowerRatio() const { return fallPowerRatio_; }
    // The pieces' three tunables, read once per step for every piece of the field. A name that is
    // not registered leaves the piece's own value (reported as false).
    struct ObjectTuning {
        float eraseSpeedRatio = 1.03f;
        float garbageEraseSpeedRatio = 1.65f;
        float groundAnimSpeedRatio = 1.0f;
        bool hasErase = false;
        bool hasGarbageErase = false;
        bool hasGround = false;
    };
    const ObjectTuning& GetObjectTuning() const { return objectTuning_; }
    // Moves each time the values above are read again: a piece that took them under the same
    // number has them already (nothing else writes a piece's copies).
    uint32_t GetObjectTuningSerial() const { return objectTuningSerial_; }
    void LoadObjectTuning();

    // ----- work items (chain effect tasks, end-of-chain tasks) -----
    void RunWorkTasks();
    void AddEndChainTask(std::unique_ptr<EndChainTask> task);
    // Runs the end-of-chain tasks alone (a landing attack runs them at once).
    void RunEndChainTasks();
    // The online lock-step gate of an attack within a team: holds the step and answers false
    // while another player is behind min(own frame, cap) by more than frames.
    bool WaitFrameLeadEx(uint32_t cap, uint32_t frames);
    // Runs from the next work pass on.
    void AddWork(std::unique_ptr<FieldWork> work);
    // Attacks on this field run in its work pass, after the chain effects and before the notices
    // of ended chains.
    void AddAttackWork(std::unique_ptr<FieldWork> attack);
    bool HasAttackWork() const { return !attackWork_.empty(); }
    size_t GetWorkCount() const { return work_.size(); }

protected:
    // Resolve phases and turn steps; the classic, rush and fever fields replace a few.
    virtual void StepResolve();
    bool ConsumeWait();
    void ResolveWaitErase();
    void ResolveFall();
    void ResolveCheck();
    virtual void ResolveAllClear();
    void ResolveDropGarbage();
    // The online frame lead the turn's garbage drop waits for (false: the step is held).
    virtual bool WaitDropLead();
    virtual void ResolveSettle();
    virtual void ResolveWaitSeed();
    void EndResolve();
    void StepTurn();
    void TurnCheckDeath();
    void TurnSpawn();
    void TurnSettle();
    void ResetGrid();
    void SetupDeathColumns();
    void ResetStatistics();
    void PlaceGarbage(int column, uint32_t kind, uint32_t effectKind, uint32_t power, uint32_t k);
    uint32_t EraseCountRule() const;
    bool IsLinkable(const Obj::GumoObjBase* piece) const;

    FieldOwner* owner_;
    uint32_t columns_;
    uint32_t rows_;
    uint32_t width_;
    uint32_t height_;
    uint32_t option_;
    std::vector<Cell> cells_;

    // A column's objects, lowest first, and how many there are (kept by InsertIntoColumn and
    // RemoveFromColumn, the only writers of the links; a player counts them every step).
    struct ColumnList {
        Obj::GumoObjBase* first = nullptr;
        Obj::GumoObjBase* last = nullptr;
        uint32_t count = 0;
    };
    std::vector<ColumnList> lists_;
    std::vector<uint8_t> columnHeight_;
    std::vector<uint8_t> deathColumn_;
    std::vector<std::vector<Obj::GumoObjBase*>> drawLists_;
    std::vector<Obj::GumoObjBase*> blowList_;
    std::vector<uint8_t> garbageOrder_;
    std::vector<uint8_t> shufflePool_;
    std::vector<uint8_t> droppedCount_;
    std::vector<uint32_t> garbagePattern_;
    std::vector<float> loseFallSpeed_;
    std::vector<float> columnOffset_;
    std::vector<WobbleRecord> columnWobble_;
    std::vector<float> rowValues_;

    // speed
    uint8_t speedLevel_ = 5;
    float fallStep_ = 10.0f / 256.0f;
    float fallStartSpeed_ = 0.0075f;
    float fallAccel_ = 1.0f / 75.0f;
    uint8_t lockDelay_ = 32;
    uint8_t level_ = 0;
    uint8_t levelUpThreshold_ = 15;
    uint8_t levelUpCounter_ = 0;
    uint8_t subLevel_ = 0;
    float speedUp_ = 256.0f;
    float baseSpeed_ = 1.0f;
    float speedFactor_ = 1.0f;

    // life
    uint32_t state_ = 0;
    uint32_t phase_ = 8;
    uint32_t turnStep_ = 0;
    uint32_t turnDelay_ = 0;
    uint32_t savedTurnDelay_ = 0;
    bool resolveMode_ = false;
    bool controllerMode_ = false;
    bool stepActive_ = false;
    bool paused_ = false;
    bool holdTurn_ = false;
    uint8_t deathSeen_ = 0;
    bool blownOut_ = false;
    bool visible_ = true;
    float wait_ = 0.0f;
    float initialWait_ = 0.0f;
    float savedWait_ = 0.0f;
    float savedStepWait_ = 0.0f;
    uint32_t framesConsumed_ = 0;
    uint32_t stepCounter_ = 0;
    uint32_t shapeFrame_ = 0;

    // chain
    uint8_t chainCount_ = 0;
    uint8_t lastChain_ = 0;
    uint8_t lastFinishedChain_ = 0;
    uint8_t predictedChain_ = 0;
    uint32_t predictedAttack_ = 0;
    uint8_t maxChain_ = 0;
    uint8_t chainsDone_ = 0;
    bool erasedThisTurn_ = false;
    uint8_t eraseHold_ = 0;
    uint32_t erasedInLink_ = 0;
    uint32_t mostInOneLink_ = 0;
    uint8_t linkColours_[5] = {};
    uint8_t firstLinkColours_[5] = {};
    Vec2 erasePosition_[6] = {};
    Vec2 latestErasePosition_{};
    uint32_t accumulatedAttack_ = 0;
    uint32_t totalAttack_ = 0;
    bool attackStarted_ = false;
    bool offsetFlag_ = false;
    uint32_t estimatedChainEnd_ = 0;
    uint32_t peakPending_ = 0;
    uint32_t chainCountMode_ = 0;

    // garbage
    uint32_t garbageKind_ = kGarbage;
    uint16_t dropLimit_ = 30;
    uint8_t garbageCursor_ = 0;
    bool allClearPending_ = false;
    uint32_t allClearBonus_ = 30;
    bool noAllClearSeed_ = false;
    bool droppedThisTurn_ = false;
    bool droppedLastTurn_ = false;
    uint8_t sourceAmounts_[4] = {};
    uint32_t garbageInPlay_ = 0;

    // statistics
    uint32_t totalErased_ = 0;
    uint32_t chainStats_[5] = {};
    uint32_t allClearStat_ = 0;
    uint16_t allClearCount_ = 0;
    uint32_t colourStats_[3] = {};
    uint32_t minChainReached_ = 0;
    uint32_t continuation_[5] = {};
    uint32_t quickDrops_ = 0;

    // presentation values
    uint16_t blinkFrame_ = 160;
    uint8_t blinkCounter_ = 0;
    WobbleRecord fieldShake_{0, 0x2000, 0, 0, 0.0f};
    WobbleRecord damageShake_{0, 0x1000, 0, 0, 0.0f};
    float shakeOffset_ = 0.0f;
    uint16_t fieldAngle_ = 0;
    uint16_t spinSpeed_ = 0;
    int32_t spinCountdown_ = 0;
    float fieldDrop_ = 0.0f;
    float dropSpeed_ = 0.0f;
    float displayHeight_ = 12.0f;
    Vec2 displayCenter_{};
    Vec2 displayScale_{1.0f, 1.0f};
    float pairFallAcceleration_ = 0.5f;
    float pairFallStartVelocity_ = 0.5f;

    // work area
    std::vector<uint8_t> visited_;
    std::vector<uint16_t> groupQueue_;
    bool moving_ = false;
    bool erasing_ = false;
    uint32_t pieceCount_ = 0;
    uint8_t playerBytes_[kPlayerBytes] = {};
    // The falling shape's pieces while the erase preview has them in the grid: they link as
    // settled colour pieces would.
    Obj::GumoObjBase* previewPieces_[4] = {};
    uint32_t previewCount_ = 0;

    // tuning
    uint32_t seWait_ = 22;
    uint32_t fireWait_ = 30;
    uint32_t effectWait_ = 24;
    uint32_t controlWait_ = 1;
    float fallPowerRatio_ = 0.0f;
    ObjectTuning objectTuning_{};
    uint32_t objectTuningSerial_ = 0;  // counts the reads of objectTuning_
    TuningStamp tuningStamp_{};        // what LoadTuning last read under
    TuningStamp objectTuningStamp_{};  // and LoadObjectTuning

    std::vector<GumoFieldListener*> listeners_;
    void (*eraseCallback_)(Cell*, void*) = nullptr;
    void* eraseCallbackContext_ = nullptr;
    void (*landCallback_)(int, int, void*) = nullptr;
    void* landCallbackContext_ = nullptr;
    std::vector<std::unique_ptr<ChainEffectTask>> chainTasks_;
    std::vector<std::unique_ptr<EndChainTask>> endChainTasks_;
    std::vector<std::unique_ptr<FieldWork>> attackWork_;
    std::vector<std::unique_ptr<FieldWork>> work_;

    friend class ChainEffectTask;
};

// The classic rule's field: classic piece classes, no stagger, no bounce, per-column garbage
// acceleration, and a score bonus for an all clear.
class GumoFieldClassic : public GumoFieldBase {
public:
    GumoFieldClassic(FieldOwner* owner, uint32_t columns = 6, uint32_t rows = 12);

    bool HasLanded(Obj::GumoObjBase* piece) override;
    // A locked piece that lands at once finishes the falling pair's flash instead of bouncing.
    Obj::GumoObjBase* CreateFallingObject(Obj::GumoObjBase* shapePiece) override;
    void PlayLandEffect(int x, int y, float strength, uint32_t effectKind) override;
    uint32_t GetAttackSeKind(uint32_t chain) const override;
    int GetSecondRowBound() const override { return 1; }
    int GetLandTopRow() const override { return 1; }
    Obj::GumoObjBase* CreatePiece(int x, int y, uint32_t kind) override;
    void ScoreLink() override;
    Obj::GumoObjBase* SpawnGarbage(int column, uint32_t kind, uint32_t effectKind, uint32_t power,
                                   uint32_t stackIndex) override;
    void OnAllClear() override;
    float GetFallStagger() const override { return 0.0f; }
    // Cells alone decide, except that pieces of a dropped pattern keep their order in the column.
    void InsertLanding(Obj::GumoObjBase* piece, bool place) override;

protected:
    void ResolveAllClear() override;
};

// A timed work item of one chain link: the chain sound and cut-in, the chain counter and the
// attack, and the release of the erase hold. Run once per field step.
class ChainEffectTask {
public:
    ChainEffectTask(GumoFieldBase* field, Vec2 position, const LinkRecord& record, uint32_t seWait,
                    uint32_t effectWait, uint32_t fireWait, bool counter);
    // Returns false when the task is finished and must be deleted.
    bool Execute();
    uint32_t GetStep() const { return step_; }

private:
    float Due(uint32_t wait) const;
    GumoFieldBase* field_;
    LinkRecord record_;
    Vec2 position_;
    bool counter_;
    uint32_t step_ = 0;
    uint32_t startFrame_;
    float speed_;
    uint32_t seWait_;
    uint32_t effectWait_;
    uint32_t fireWait_;
};

// Tells a receiving player's gauges, at a fixed frame, that an attacker's chain has ended.
class EndChainTask {
public:
    struct Link {
        virtual ~Link() = default;
        // The receiver's frame, or false when the receiver or attacker is gone.
        virtual bool ReceiverFrame(uint32_t* frame) = 0;
        // The notices (unless the attacker already noted the receiver).
        virtual void Notify(uint32_t frame) = 0;
    };
    EndChainTask(std::unique_ptr<Link> link, uint32_t frame);
    bool Execute();  // false when done

private:
    std::unique_ptr<Link> link_;
    uint32_t frame_;
    bool done_ = false;
};

// Inline: every settled piece places itself every step. It stands with its bottom on what is
// below it, so a squashed piece (scale y below 1) takes the pieces stacked on it down with it.
inline void GumoFieldBase::PlaceObject(Obj::GumoObjBase* piece) {
    const int x = piece->GetColumn();
    const int row = piece->GetRow();
    const float height = piece->GetScale().y;
    Vec2 pos = piece->GetPosition();
    pos.x = static_cast<float>(x - 1) + 0.5f - piece->GetScale().x / 2.0f;
    Vec2 draw = piece->GetDrawPosition();
    draw.x = pos.x;
    const Cell* b = GetCell(x, row + 1);
    if (row >= 0 && b && b->kind != 0) {
        if (!b->piece || b->piece->IsErasing() || !b->piece->IsPiece()) {
            pos.y = static_cast<float>(row + 1 - 3) - height;
            draw.y = pos.y;
        } else {
            pos.y = b->piece->GetPosition().y - height;
            draw.y = b->piece->GetDrawPosition().y - height;
        }
    } else {
        draw.y = pos.y;
    }
    piece->SetPosition(pos);
    piece->SetDrawPosition(draw);
}

// ----- grid text for the headless chain tool -----
// A field line: 78 characters, 13 rows from hidden row 2 down to the bottom row, 6 columns each;
// '.' empty, R G B Y P colours 1..5, 'O' garbage. Returns false with a message on a bad line.
bool ParseFieldLine(std::string_view line, uint32_t kinds[78], std::string* error);

// Steps `field` (through `step`, which must advance the player's frame and call field.Update())
// until the resolve cycle started by LoadPattern has ended (controller mode again), at most
// maxSteps steps. Returns false when it did not end in time.
bool RunUntilResolved(GumoFieldBase& field, void (*step)(void*), void* context,
                      uint32_t maxSteps = 100000);

}  // namespace Gumo::Field
