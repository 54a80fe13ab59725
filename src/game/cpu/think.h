// CPU opponent: the brain of a CPU player.
//
// Rules of this system:
// - For every shape it tries each column and rotation (or colour, for the big block) in a chain
//   simulator, optionally one shape further ahead, rates every resulting field and keeps the best
//   placement per outcome in a decision table: entry 0 the best placement without a chain, 1 a
//   chain that empties the field, 2 a first placement whose follow-up chains, 3+k a chain of k.
// - The search is spread over game steps: Think tries a fixed number of placements per step (1,
//   or 12/24 with lookahead). Commit picks an entry when the field takes the next shape;
//   GetOperation steers the shape there one action byte per step.
// - Deterministic: the CPU draws only from its own generator (seeded at construction) and reads
//   only the match state, so identical seeds and inputs give identical play.
// - Every grid and table is allocated at construction; searching allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/game/cpu/chain_simulate.h"
#include "src/game/cpu/think_params.h"
#include "src/game/rules/field/rule_block.h"
#include "src/game/rules/player/color_buf.h"
#include "src/game/rules/player/think.h"

namespace Gumo::Player {
class GumoPlayerBase;
}

namespace Gumo::Think {

struct StandaloneScoreOwner;

constexpr int32_t kNoScore = -100000000;

// One rated placement (work and decision entries).
struct Entry {
    int32_t score = kNoScore;
    uint32_t garbage = 0;
    uint8_t flags = 0;  // bit 0 valid, bit 1 urgent, bit 2 empties the field, bits 3-7 marker
    uint16_t cell = 0;  // resting cell of the axis piece; 0 = no placement
    uint8_t chain = 0;
    uint8_t triggerChain = 0;

    static constexpr uint8_t kValid = 0x1, kUrgent = 0x2, kEmpties = 0x4;
    bool Valid() const { return (flags & kValid) != 0; }
    bool Urgent() const { return (flags & kUrgent) != 0; }
    bool Empties() const { return (flags & kEmpties) != 0; }
    // Rotation index 1-4, or colour + 1 for the big block.
    int Marker() const { return flags >> 3; }
    bool HasPlacement() const { return cell != 0; }
};

constexpr int kDecisionEntries = 27;

// What a search needs of the player besides its field: the two shapes, colours and garbage.
struct Situation {
    Next::PairRecord current;
    Next::PairRecord next;
    uint32_t colourCount = 4;
    uint32_t readyGarbage = 0;
    uint32_t pendingGarbage = 0;
    int playerCount = 2;
};

// The character's shape template (14 rows of 6, top row first), by character index 0-23.
const int8_t* CharacterTemplate(int character);
// The fixed template used with params flag 0x2000.
const int8_t* FixedTemplate();

class Base : public IBase {
public:
    // The CPU of a player of a match; seed is the generator's starting state.
    Base(Player::GumoPlayerBase* player, const Params& params, uint32_t seed);
    // A CPU without a player (tools, tests, benchmarks): an 8 x 16 grid under the given rule
    // block, scored like a classic player; searches start with BeginOn.
    Base(const Params& params, uint32_t seed, const RuleBlock& rule, int playerCount = 2);
    ~Base() override;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // ----- IBase -----
    void Begin(int mode) override;
    void Cancel() override;
    bool IsBusy() const override { return ready_ != 0 || state_ != 0; }
    bool IsReady() const override { return ready_ != 0; }
    bool IsInPosition() const override { return inPosition_ != 0; }
    bool Commit() override;
    void Think() override;
    uint16_t GetOperation(Operate::GumoOperateBase* controller) override;
    uint32_t Rand(uint32_t n) override;
    void SetTarget(int column, int row, int chain) override;
    void AddReactionWait(uint32_t kind) override;
    void OnFieldEvent(FieldEvent event, uint32_t value) override;

    // ----- Base -----
    const Params& GetParams() const { return params_; }
    void SetParams(const Params& p);
    void SetSlowMoves(bool on) { slowMoves_ = on ? 1 : 0; }
    void SetExtraMoveDelay(bool on) { extraMoveDelay_ = on ? 1 : 0; }
    // Replaces the shape template (14 rows of 6, top row first); negative cells are targets.
    void SetTemplate(const int8_t* rows14x6);

    // Starts a search (as Begin(0)) on a hand-made field: 78 field kind codes, rows 2..14 of
    // the grid top to bottom, which settle first.
    void BeginOn(const Situation& s, const uint32_t* kinds78);
    // Runs Think until the search is ready (at most maxSteps steps); false when it never was.
    bool ThinkUntilReady(int maxSteps = 100000);

    int GetFireThreshold() const;
    int ChooseEntry();
    int GetMoveInterval() const;
    int GetDropWait() const;
    void UpdateAttackMode();

    const Entry& GetDecision(int i) const { return decision_[i < 0 ? 0 : i >= kDecisionEntries ? kDecisionEntries - 1 : i]; }
    const Entry& GetChosen() const { return chosen_; }
    int GetAttackMode() const { return attackMode_; }
    uint32_t GetWantedGarbage() const { return wantedGarbage_; }
    uint8_t GetBuiltChain() const { return builtChain_; }
    uint32_t GetRandomState() const { return random_; }
    uint32_t GetThinkCount() const { return thinkCount_; }
    int GetBudgetReload() const { return budgetReload_; }
    bool IsLookaheadEnabled() const { return lookaheadEnabled_ != 0; }
    int GetEmptyCells() const { return emptyCells_; }
    int GetDangerSpace() const { return dangerSpace_; }
    uint16_t GetReactionWait() const { return reactionWait_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // Shapes that landed while a decision was committed, and those of them that did not land
    // where the search had placed them (the search then starts over).
    uint32_t GetLandings() const { return landings_; }
    uint32_t GetMisplacedLandings() const { return misplaced_; }
    // Placements tried since construction (each try uses one unit of budget).
    uint64_t GetPlacementsTried() const { return placementsTried_; }
    // Rates a field as the search would rate a placement without a chain that produced it
    // (the simulator's current grid); for tests of the evaluation.
    int32_t RateGrid(const uint32_t* kinds78);

private:
    void Construct(const Params& params);
    void BeginCommon(int mode, bool loaded);
    void GatherSituation();
    void CountCells(const ChainSimulate::SimCell* grid);
    void BeginSearch();
    void BeginLevel(int level);
    bool ConsumeBudget();
    bool TryTemplatePlacement();
    int FindTemplateTarget();
    void EvaluatePlacement();
    void CheckDeath();
    bool IsPathClear(const ChainSimulate::SimCell* grid, int column) const;
    bool TryPlacement();
    void SetSearchShape(int k);
    bool NextRotation();
    bool IsOverGarbageCap(uint32_t garbage) const;
    void RecordCandidate(bool force);
    void StoreCandidate(Entry& dest, const Entry& source);
    int32_t ScoreShape();
    // ScoreShape compiled with and without the population-count instruction (popcount.h).
    int32_t ScoreShapePopcnt();
    int32_t ScoreShapeBase();
    int32_t ScoreShapeBody();
    void ScoreResult(Entry& entry);
    void AddTriggerPotential(Entry& entry);
    int32_t ScoreTrigger(const ChainSimulate::TriggerRecord& r) const;
    int MeasureTargetGroup();
    void UpdateModeFromSpace();
    void UpdateModeFromDanger();
    int FindRichestEntry(int threshold) const;
    bool AreOpponentsDoomed() const;
    int GetFieldCapacity() const { return (height_ - 4) * (width_ - 2); }
    void BeginLookahead();
    void EndLookahead();
    void ClearDecisions();
    uint32_t NextColourOf(uint32_t c) const;
    bool IsDeathColumn(int column) const;
    bool OccupiedIn(const ChainSimulate::SimCell* grid, int column, int row) const;
    bool SimMatchesField();
    void Restart();

    Player::GumoPlayerBase* player_ = nullptr;
    ChainSimulate::GumoChainSimulateBase sim_;
    std::unique_ptr<StandaloneScoreOwner> ownScoreOwner_;  // standalone CPUs only
    RuleBlock rule_{};
    uint32_t playerIndex_ = 0;
    int playerCount_ = 2;
    Params params_{};
    std::vector<uint8_t> templateA_;
    std::vector<uint8_t> templateB_;
    ChainSimulate::SimState base_{};       // the field the search starts from
    ChainSimulate::SimState lookahead_{};  // the field after the first shape, during lookahead
    Entry work_[3];
    Entry decision_[kDecisionEntries];
    Entry chosen_;
    Next::PairRecord current_{};
    Next::PairRecord next_{};
    Next::PairRecord searchShape_{};
    int searchPieces_ = 2;
    bool searchBigBlock_ = false;
    uint32_t bigColour_ = 1;
    Next::PairRecord chosenShape_{};
    uint32_t state_ = 0;
    uint32_t thinkCount_ = 0;
    uint8_t ready_ = 0;
    int width_ = 8;
    int height_ = 16;
    int level_ = 0;
    int column_ = 1;
    int lastColumn_ = 6;
    int landingColumn_ = 0;
    int landingRow_ = 0;
    int rotationIndex_ = 0;
    int rotationCount_ = 4;
    int savedColumn_ = 0;
    int savedRotation_ = 0;
    int savedLandingColumn_ = 0;
    int savedLandingRow_ = 0;
    uint32_t savedBigColour_ = 1;
    int budget_ = 0;
    int budgetReload_ = 1;
    uint32_t colourCount_ = 4;
    uint8_t builtChain_ = 0;
    uint8_t allClearResult_ = 0;
    uint8_t reject_ = 0;
    int chain_ = 0;  // chain of the placement under test
    uint32_t readyGarbage_ = 0;
    uint32_t pendingGarbage_ = 0;
    uint32_t wantedGarbage_ = 0;
    int spawnColumn_ = 3;
    int attackMode_ = 0;
    int colourCells_ = 0;
    int emptyCells_ = 0;
    int occupiedCells_ = 0;
    int dangerSpace_ = 0;
    uint8_t opponentsDoomed_ = 0;
    uint8_t lookaheadEnabled_ = 0;
    uint8_t lookaheadActive_ = 0;
    uint8_t lookaheadAllowed_ = 0;  // flag 0x8000 and fewer than 3 players
    uint32_t random_ = 0;
    uint8_t targetSet_ = 0;
    uint8_t targetColumn_ = 0;
    uint8_t targetRow_ = 0;
    uint8_t targetChain_ = 0;
    uint8_t classicRule_ = 1;
    uint8_t allClearBonus_ = 0;
    uint8_t slowMoves_ = 0;
    uint8_t extraMoveDelay_ = 0;
    int32_t lastScore_ = kNoScore;
    uint16_t waitCounter_ = 0;
    uint16_t stepsSinceAction_ = 0;
    uint16_t stallCooldown_ = 0;
    uint16_t reactionWait_ = 0;
    uint8_t inPosition_ = 0;
    uint8_t hasDecision_ = 0;  // chosen_ holds a committed placement
    uint64_t placementsTried_ = 0;
    uint32_t landings_ = 0;
    uint32_t misplaced_ = 0;
    uint8_t landingCounted_ = 0;
    Situation standalone_{};
};

}  // namespace Gumo::Think
