/*
 * Chooses where a CPU player's falling shape goes and turns the choice into input bits. Beginning
 * a search stores the field in base_; Think then drops the shape into the simulator at one column
 * and rotation after another, may follow it with the next shape, and files the rated results in
 * decision_ by chain length. Commit picks an entry once the search is ready, and GetOperation
 * steers toward it. The trials share one simulator, so each restores a saved grid first. Field
 * events restart a search whose assumptions no longer hold.
 */
#include "src/game/cpu/think.h"

#include "src/game/cpu/popcount.h"

#include <algorithm>
#include <cstring>

#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/field/score.h"
#include "src/game/rules/player/input.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/shape_layout.h"
#include "src/system/core/random.h"

namespace Gumo::Think {
namespace {

using ChainSimulate::SimCell;

// Shape offsets and bottom-first order, as the pair controller places the pieces.
constexpr const auto& kOffsets = Operate::kShapeOffsets;
constexpr const auto& kBottomFirst = Operate::kShapeBottomFirst;

// Character 0's template; higher values mark where the character likes its pieces.
constexpr int8_t kTemplate0[84] = {
    1,  0,  0,  0,  0,  1,   //
    2,  0,  0,  0,  0,  2,   //
    6,  1,  0,  0,  1,  6,   //
    7,  3,  0,  0,  3,  7,   //
    10, 6,  2,  2,  6,  10,  //
    13, 8,  7,  7,  8,  13,  //
    14, 10, 7,  7,  10, 14,  //
    16, 11, 10, 10, 11, 16,  //
    17, 13, 11, 11, 13, 17,  //
    18, 14, 13, 13, 14, 18,  //
    20, 16, 14, 14, 16, 20,  //
    22, 18, 16, 16, 18, 22,  //
    25, 22, 18, 18, 22, 25,  //
    28, 25, 22, 22, 25, 28,  //
};

// A template that prefers the outer columns and keeps the middle low: a wide "U" built from the
// sides in.
constexpr int8_t kTemplateSides[84] = {
    2,  1,  0,  0,  1,  2,   //
    3,  1,  0,  0,  1,  3,   //
    8,  3,  0,  0,  3,  8,   //
    10, 5,  1,  1,  5,  10,  //
    12, 7,  3,  3,  7,  12,  //
    14, 9,  5,  5,  9,  14,  //
    16, 11, 7,  7,  11, 16,  //
    17, 12, 9,  9,  12, 17,  //
    18, 14, 11, 11, 14, 18,  //
    19, 15, 12, 12, 15, 19,  //
    21, 17, 14, 14, 17, 21,  //
    23, 19, 16, 16, 19, 23,  //
    26, 23, 19, 19, 23, 26,  //
    28, 26, 23, 23, 26, 28,  //
};

// A template that builds from the left wall toward the right.
constexpr int8_t kTemplateLeft[84] = {
    2,  1,  0,  0,  0,  0,   //
    3,  2,  0,  0,  0,  0,   //
    8,  6,  1,  0,  0,  1,   //
    10, 8,  3,  1,  1,  2,   //
    12, 10, 6,  3,  2,  4,   //
    14, 12, 9,  6,  5,  6,   //
    16, 14, 11, 9,  8,  9,   //
    18, 16, 13, 11, 10, 11,  //
    19, 17, 15, 13, 12, 13,  //
    20, 18, 16, 15, 14, 15,  //
    22, 20, 18, 17, 16, 17,  //
    24, 22, 20, 19, 18, 19,  //
    26, 24, 22, 21, 20, 21,  //
    28, 26, 24, 23, 22, 23,  //
};

// The fixed template: rows 0-1 all 0, rows 2-4 all 3, rows 5-7 all 8, rows 8-10 all 13, row 11 all
// 18, rows 12-13 all 22.
constexpr int8_t kFixedTemplate[84] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  3,  3,  3,  3,  3,  3,  3,  3,  3,
    3,  3,  3,  3,  3,  3,  3,  3,  3,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    8,  8,  8,  8,  8,  8,  13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 18, 18, 18, 18, 18, 18, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
};

// Template of each character index 0-23 (the one table of them).
constexpr const int8_t* kCharacterTemplates[24] = {
    kTemplate0,     kTemplateSides, kTemplate0, kTemplateLeft,  kTemplate0, kTemplateSides,
    kTemplate0,     kTemplateLeft,  kTemplate0, kTemplateSides, kTemplate0, kTemplateLeft,
    kTemplate0,     kTemplateSides, kTemplate0, kTemplateLeft,  kTemplate0, kTemplateSides,
    kTemplate0,     kTemplateLeft,  kTemplate0, kTemplateSides, kTemplate0, kTemplateLeft,
};

constexpr uint16_t kLeft = Input::kLeft, kRight = Input::kRight, kQuickDrop = Input::kQuickDrop,
                   kSoftDrop = Input::kSoftDrop, kTurnLeft = Input::kTurnLeft, kTurnRight = Input::kTurnRight;

bool IsColourKind(uint8_t k) { return k >= 1 && k <= 5; }

// Scores are summed in 64 bits and saturate here, so a large penalty cannot wrap round into a high
// score.
int32_t ClampScore(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Scores like a classic player for CPUs without a player.
struct StandaloneScoreOwner final : Score::Owner {
    explicit StandaloneScoreOwner(const RuleBlock& r) : rule(r) {}
    const RuleBlock& GetRuleBlock() const override { return rule; }
    uint32_t GetChainPower(uint32_t i) const override { return ChainPowerFromTable(kClassicChainPower, i); }
    // A rule block with no target points falls back to 70.
    uint32_t GetTargetPoints() const override { return rule.targetPoints != 0 ? rule.targetPoints : 70; }
    uint32_t GetFieldSpeedLevel() const override { return 0; }
    // Held by value, so the owner does not depend on how long the caller's rule block lives.
    RuleBlock rule;
};

const int8_t* CharacterTemplate(int character) {
    // An index outside 0-23 gets the template of character 0.
    return kCharacterTemplates[character >= 0 && character < 24 ? character : 0];
}
const int8_t* FixedTemplate() { return kFixedTemplate; }

// ===================================================================== construction

Base::Base(Player::GumoPlayerBase* player, const Params& params, uint32_t seed) : player_(player), random_(seed) {
    Field::GumoFieldBase* field = player->GetField();
    rule_ = player->GetRuleBlock();
    playerIndex_ = player->GetIndex();
    playerCount_ = static_cast<int>(player->GetPlayerCount());
    classicRule_ = player->GetRuleKind() == 1 ? 1 : 0;
    if (field != nullptr) {
        sim_.Init(field);
        spawnColumn_ = static_cast<int>(field->GetSpawnColumn());
    } else {
        // The border takes one cell on each side, so 8 by 16 leaves 6 columns and 14 rows, the
        // size of the template tables.
        sim_.Init(8, 16, 2, rule_.eraseCount, nullptr);
    }
    // This has to come before SetTemplate: it sizes the template grids and stores params_, in
    // which SetTemplate then rewrites a flag bit.
    Construct(params);
    const int8_t* t = (params.flags & 0x2000) != 0 ? FixedTemplate() : CharacterTemplate(player->GetCharacterId());
    SetTemplate(t);
}

Base::Base(const Params& params, uint32_t seed, const RuleBlock& rule, int playerCount) : random_(seed) {
    rule_ = rule;
    playerCount_ = playerCount;
    auto owner = std::make_unique<StandaloneScoreOwner>(rule);
    sim_.Init(8, 16, 2, rule.eraseCount, std::make_unique<Score::Base>(owner.get()));
    // The score object was given a plain pointer to the owner, so the owner is kept here. Moving
    // the unique_ptr does not move the object it points to.
    ownScoreOwner_ = std::move(owner);
    Construct(params);
    SetTemplate((params.flags & 0x2000) != 0 ? FixedTemplate() : CharacterTemplate(0));
}

Base::~Base() = default;

void Base::Construct(const Params& params) {
    width_ = sim_.GetWidth();
    height_ = sim_.GetHeight();
    params_ = params;
    const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    templateA_.assign(cells, 0);
    templateB_.assign(cells, 0);
    // Gives base_ a valid grid from the start; Begin restores it when there is no field to load
    // from.
    sim_.SaveState(&base_);
    lookaheadAllowed_ = (params.flags & 0x8000) != 0 && playerCount_ < 3 ? 1 : 0;
    ClearDecisions();
}

// A search already begun keeps its lookahead setting, because BeginCommon copies lookaheadAllowed_
// into lookaheadEnabled_ once per search.
void Base::SetParams(const Params& p) {
    params_ = p;
    lookaheadAllowed_ = (p.flags & 0x8000) != 0 && playerCount_ < 3 ? 1 : 0;
}

// Stretches a table of 14 rows by 6 columns over the playing area by taking the nearest earlier
// table cell. With 8 playing columns the step is 0.75, so columns 1 to 8 read table columns 0, 0,
// 1, 2, 3, 3, 4, 5.
void Base::SetTemplate(const int8_t* rows) {
    std::fill(templateA_.begin(), templateA_.end(), 0);
    std::fill(templateB_.begin(), templateB_.end(), 0);
    // Bit 0x800 records whether the template has any negative cell, so it is cleared here and set
    // again when one is found. The tables in this file have none and leave it clear.
    params_.flags = static_cast<uint16_t>(params_.flags & ~0x800);
    const float stepY = 14.0f / static_cast<float>(height_ - 2);
    const float stepX = 6.0f / static_cast<float>(width_ - 2);
    float ty = 0.0f;
    for (int r = 1; r <= height_ - 2; ++r, ty += stepY) {
        const int tr = std::min(13, static_cast<int>(ty));
        float tx = 0.0f;
        for (int c = 1; c <= width_ - 2; ++c, tx += stepX) {
            const int tc = std::min(5, static_cast<int>(tx));
            const int v = rows[tr * 6 + tc];
            const size_t i = static_cast<size_t>(r * width_ + c);
            // The size of the value goes to templateA_ for rating, and a negative one also marks a
            // fixed target in templateB_: -7 stores 7 in both, while 7 stores 7 and 0.
            templateA_[i] = static_cast<uint8_t>(v < 0 ? -v : v);
            if (v < 0) {
                templateB_[i] = static_cast<uint8_t>(-v);
                params_.flags = static_cast<uint16_t>(params_.flags | 0x800);
            }
        }
    }
}

void Base::ClearDecisions() {
    for (Entry& e : decision_) e = Entry{};
}

// ===================================================================== generator

// Every range drawn here (the noise range, the field's pools and heights) fits in 16 bits.
uint32_t Base::Rand(uint32_t n) { return gumo::SysRandWithState(&random_, static_cast<uint16_t>(n)); }

// ===================================================================== begin

void Base::GatherSituation() {
    if (player_ == nullptr) {
        current_ = standalone_.current;
        next_ = standalone_.next;
        return;
    }
    const Next::Normal* q = player_->GetNext();
    // Pair 0 is the shape to place and pair 1 the one after it. A missing queue or pair becomes a
    // default record instead of keeping the last search's shape.
    const Next::PairRecord* a = q != nullptr ? q->GetPair(0) : nullptr;
    const Next::PairRecord* b = q != nullptr ? q->GetPair(1) : nullptr;
    current_ = a != nullptr ? *a : Next::PairRecord{};
    next_ = b != nullptr ? *b : Next::PairRecord{};
}

void Base::Begin(int mode) {
    // A running search is not disturbed; a caller that wants a new one has to cancel first, as
    // Restart does.
    if (state_ != 0) return;
    if (player_ != nullptr) rule_ = player_->GetRuleBlock();
    GatherSituation();
    // Mode 2 searches on whatever grid the simulator already holds.
    if (mode != 2) {
        Field::GumoFieldBase* field = player_ != nullptr ? player_->GetField() : nullptr;
        if (field != nullptr)
            sim_.LoadFromField(field);
        else
            sim_.RestoreState(base_);
    }
    BeginCommon(mode, true);
}

// Starts a search on a given grid. The situation matters only without a player, since otherwise
// the shapes, colour count and garbage are read from the player.
void Base::BeginOn(const Situation& s, const uint32_t* kinds78) {
    if (state_ != 0) return;
    standalone_ = s;
    GatherSituation();
    sim_.LoadKinds(kinds78);
    BeginCommon(0, true);
}

void Base::BeginCommon(int mode, bool) {
    ++thinkCount_;
    inPosition_ = 0;
    if (mode == 1 && hasDecision_) {
        // The committed placement of the shape now under control, as it will land.
        const int pieces = std::clamp<int>((chosenShape_.kind >> 8) & 0xFF, 2, 4);
        // Four pieces with the low four bits of the kind clear make the big block, which turns
        // through colours instead of rotations: kind 0x400 gives 4 pieces and a big block.
        const bool big = pieces == 4 && (chosenShape_.kind & 0xF) == 0;
        const int column = chosen_.cell % width_;
        const int marker = chosen_.Marker();
        // The marker is one more than the rotation, so 3 means rotation 2. For the big block it is
        // one more than the colour, and the rotation stays 0.
        const int rot = big ? 0 : (marker - 1) & 3;
        for (int j = 0; j < 4; ++j) {
            const int i = kBottomFirst[rot][j];
            if (i >= pieces) continue;
            const uint32_t colour = big ? static_cast<uint32_t>(marker - 1) : chosenShape_.colour[i];
            sim_.DropPiece(column + kOffsets[rot][i].dx, 2, static_cast<uint8_t>(colour));
        }
    }
    // Saved after the committed shape has been dropped, so the search for the next shape sees the
    // field as it is expected to be by then.
    sim_.SaveState(&base_);
    if (player_ != nullptr) {
        const Next::Normal* q = player_->GetNext();
        colourCount_ = q != nullptr ? q->GetColourCount() : 4;
        readyGarbage_ = player_->GetReadyTotal();
        pendingGarbage_ = player_->GetPendingOjama();
    } else {
        colourCount_ = standalone_.colourCount;
        readyGarbage_ = standalone_.readyGarbage;
        pendingGarbage_ = standalone_.pendingGarbage;
    }
    // NextColourOf divides by this count, so it must not be zero.
    if (colourCount_ < 1) colourCount_ = 1;
    ClearDecisions();
    // The counts must be fresh before UpdateAttackMode and the budget below, which read the empty
    // cells, the danger space and the occupied cells.
    CountCells(base_.grid);
    waitCounter_ = 0;
    stepsSinceAction_ = 0;
    stallCooldown_ = 0;
    state_ = 1;
    ready_ = 0;
    UpdateAttackMode();
    // Without flag 0x8 the wait left from earlier events halves with each new search, for example
    // 9, 4, 2, 1, 0.
    if ((params_.flags & 0x8) == 0) reactionWait_ = static_cast<uint16_t>(reactionWait_ / 2);
    lookaheadEnabled_ = lookaheadAllowed_;
    opponentsDoomed_ = (params_.flags & 0x1000) != 0 && AreOpponentsDoomed() ? 1 : 0;
    if (playerCount_ > 2 || opponentsDoomed_) lookaheadEnabled_ = 0;
    // The budget is the number of candidates per Think call. Searches with lookahead have far more
    // to try, so they get 12, or 24 once 12 or more cells are occupied; the others take one at a
    // time.
    budgetReload_ = lookaheadEnabled_ ? (occupiedCells_ > 11 ? 24 : 12) : 1;
    lookaheadActive_ = 0;
    level_ = 0;
}

// Counts from row 3 down, leaving out the two rows above it. EvaluatePlacement's lookahead also
// runs this on its own grid, so the totals describe whichever grid is being searched.
void Base::CountCells(const SimCell* grid) {
    colourCells_ = 0;
    emptyCells_ = 0;
    occupiedCells_ = 0;
    for (int y = 3; y <= height_ - 2; ++y)
        for (int x = 1; x <= width_ - 2; ++x) {
            const uint8_t k = grid[y * width_ + x].kind;
            if (k == 0) {
                ++emptyCells_;
            } else {
                ++occupiedCells_;
                if (IsColourKind(k)) ++colourCells_;
            }
        }
    // Room left beside the death columns: the empty cells of the column to the left of each, the
    // fewest of them.
    dangerSpace_ = height_;
    // Starts at 2 because the column to the left is read and must lie inside the playing area.
    for (int c = 2; c <= width_ - 3; ++c) {
        if (!IsDeathColumn(c)) continue;
        int free = 0;
        for (int y = 3; y <= height_ - 2; ++y)
            if (grid[y * width_ + c - 1].kind == 0) ++free;
        dangerSpace_ = std::min(dangerSpace_, free);
    }
}

// Stops the search only. The committed placement stays, so GetOperation goes on steering the
// current shape.
void Base::Cancel() {
    state_ = 0;
    ready_ = 0;
}

void Base::Restart() {
    Cancel();
    Begin(0);
}

// Compares cell kinds with the grid the search started from; having no field counts as a match.
// The simulator's contents are overwritten, but base_ is not.
bool Base::SimMatchesField() {
    Field::GumoFieldBase* field = player_ != nullptr ? player_->GetField() : nullptr;
    if (field == nullptr) return true;
    // The simulator is free between steps: every placement trial loads its source grid first.
    sim_.LoadFromField(field);
    const SimCell* g = sim_.GetKinds();
    for (int y = 1; y <= height_ - 2; ++y)
        for (int x = 1; x <= width_ - 2; ++x)
            if (g[y * width_ + x].kind != base_.grid[y * width_ + x].kind) return false;
    return true;
}

void Base::OnFieldEvent(FieldEvent event, uint32_t value) {
    switch (event) {
        case FieldEvent::kNewTurn:
            if (!IsBusy()) Begin(0);
            break;
        case FieldEvent::kLanded:
            // The search for the next shape assumed the committed placement; a shape that landed
            // elsewhere makes it stale.
            if (!IsBusy()) {
                // With no search under way there is nothing to compare, so a new one starts from
                // the field as it now is.
                Restart();
            } else if (hasDecision_ && !landingCounted_) {
                // The flag is cleared by Commit, so a decision is counted as landed once even if
                // more than one landing is reported.
                landingCounted_ = 1;
                ++landings_;
                if (!SimMatchesField()) {
                    ++misplaced_;
                    Restart();
                }
            } else if (!SimMatchesField()) {
                Restart();
            }
            break;
        case FieldEvent::kGarbage:
            // Garbage has changed the field, so ratings made on the old grid no longer apply.
            Restart();
            break;
        case FieldEvent::kChainEnded:
            AddReactionWait(value);
            // A value of 0 changes nothing: it adds no wait and lets the current search go on.
            if (value > 0) Restart();
            break;
    }
}

// ===================================================================== search state machine

void Base::Think() {
    // State 1 prepares the search, 2 sets up a level, 3 fetches and drops a candidate, and 4 rates
    // it and goes back to 3. The loop runs until the budget is used up or the search ends with
    // ready_ set. State 4 does not outlast a call, so no half-rated placement is left in the
    // simulator between steps.
    for (;;) {
        switch (state_) {
            case 0:
                return;
            case 1:
                BeginSearch();
                state_ = 2;
                break;
            case 2:
                BeginLevel(level_);
                state_ = 3;
                break;
            case 3:
                if (!ConsumeBudget()) return;
                ++placementsTried_;
                // A template target ends the whole search at once; the remaining columns are not
                // tried.
                if (TryTemplatePlacement()) {
                    ready_ = 1;
                    state_ = 0;
                    return;
                }
                // True means that this column has no more rotations. Past the last column, level 0
                // is finished, while level 1 returns to the first shape's candidate and goes on
                // from there.
                if (NextRotation()) {
                    ++column_;
                    rotationIndex_ = 0;
                    if (column_ > lastColumn_) {
                        if (level_ == 0) {
                            ready_ = 1;
                            state_ = 0;
                            return;
                        }
                        EndLookahead();
                    }
                    break;
                }
                if (TryPlacement()) {
                    // Cleared for each candidate, so that a rating or rejection of the last one
                    // cannot be filed under this one.
                    for (Entry& w : work_) w = Entry{};
                    reject_ = 0;
                    state_ = 4;
                }
                break;
            case 4:
                state_ = 3;
                EvaluatePlacement();
                break;
            default:
                state_ = 0;
                return;
        }
    }
}

// Runs the search to its end within maxSteps Think calls. It returns false if the limit is reached
// or if no search was begun.
bool Base::ThinkUntilReady(int maxSteps) {
    for (int i = 0; i < maxSteps && !ready_; ++i) {
        if (state_ == 0) return false;
        Think();
    }
    return ready_ != 0;
}

void Base::BeginSearch() {
    budget_ = budgetReload_;
    level_ = 0;
}

void Base::BeginLevel(int level) {
    level_ = level;
    SetSearchShape(level);
    column_ = 1;
    // NextRotation counts up before it tests, so the first candidate has index 1.
    rotationIndex_ = 0;
}

// With a reload of 12, twelve calls succeed and the thirteenth fails, which ends the Think call
// and refills the budget for the next one.
bool Base::ConsumeBudget() {
    if (budget_ > 0) {
        --budget_;
        return true;
    }
    budget_ = budgetReload_;
    return false;
}

void Base::SetSearchShape(int k) {
    searchShape_ = k == 0 ? current_ : next_;
    // The second byte of the kind is the piece count, held to 2-4; an empty record therefore acts
    // as a pair.
    searchPieces_ = std::clamp<int>((searchShape_.kind >> 8) & 0xFF, 2, 4);
    searchBigBlock_ = searchPieces_ == 4 && (searchShape_.kind & 0xF) == 0;
    const bool single = (params_.flags & 0x1) != 0;
    if (searchPieces_ == 2) {
        rotationCount_ = single ? 1 : 4;
        // A pair may be centred on the last playing column, while larger shapes stop one short of
        // it: with a width of 8, columns 6 and 5.
        lastColumn_ = width_ - 2;
    } else if (searchPieces_ == 3) {
        rotationCount_ = single ? 1 : 4;
        lastColumn_ = width_ - 3;
    } else {
        lastColumn_ = width_ - 3;
        // The big block has one candidate per colour and keeps them even under flag 0x1, which
        // limits other shapes to a single rotation.
        rotationCount_ = searchBigBlock_ ? static_cast<int>(colourCount_) : (single ? 1 : 4);
    }
}

// Moves to the next rotation worth trying and returns true when the column has none left. The
// index is one-based, so index 1 is rotation 0.
bool Base::NextRotation() {
    ++rotationIndex_;
    if (rotationIndex_ > rotationCount_) return true;
    const uint32_t* c = searchShape_.colour;
    if (searchPieces_ == 2) {
        if (column_ == 1 && rotationIndex_ == 4) return true;
        if (column_ == lastColumn_ && rotationIndex_ == 2) return true;
        // Two equal colours need only indices 1 and 2.
        if (c[0] == c[1] && rotationIndex_ > 2) return true;
    } else if (searchPieces_ == 3) {
        // Three equal colours try indices 1 and 3. With only the first two equal it is 1, 2 and 4,
        // and with the first two different 1, 2 and 3.
        if (c[0] == c[1]) {
            if (c[2] == c[0]) {
                if (rotationIndex_ == 2) rotationIndex_ = 3;
                if (rotationIndex_ == 4) return true;
            } else if (rotationIndex_ == 3) {
                rotationIndex_ = 4;
            }
        } else if (rotationIndex_ == 4) {
            return true;
        }
        if (rotationIndex_ > rotationCount_) return true;
    }
    return false;
}

uint32_t Base::NextColourOf(uint32_t c) const {
    const Next::Normal* q = player_ != nullptr ? player_->GetNext() : nullptr;
    const ColorBuf::Base* buf = q != nullptr ? q->GetColorBuf() : nullptr;
    const uint8_t n = static_cast<uint8_t>(colourCount_);
    if (buf != nullptr) return buf->NextColour(n, c);
    // Without a colour buffer the colours run in a ring: with 4 colours, 2 is followed by 3 and 4
    // by 1.
    return c % colourCount_ + 1;
}

bool Base::IsDeathColumn(int column) const {
    // Rule bit 0x1000 makes the column to the right of the spawn column deadly as well.
    return column == spawnColumn_ || (rule_.Has(0x1000) && column == spawnColumn_ + 1);
}

bool Base::OccupiedIn(const SimCell* grid, int column, int row) const {
    // Anything outside the grid counts as filled, so tests for support can look past the edge.
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return true;
    return grid[row * width_ + column].kind != 0;
}

// Walks from the spawn column to the wanted one and fails at the first column that blocks the way.
// With spawn 3 and target 5 it checks columns 3, 4 and 5. Row 2 must be empty in all of them.
bool Base::IsPathClear(const SimCell* grid, int column) const {
    const int step = column >= spawnColumn_ ? 1 : -1;
    for (int c = spawnColumn_;; c += step) {
        if (c < 1 || c > width_ - 2) return false;
        if (OccupiedIn(grid, c, 2)) return false;
        if (OccupiedIn(grid, c, 3)) {
            // Climbing over a full column needs a step on the spawn side of it.
            if (searchPieces_ >= 4 || c == spawnColumn_) return false;
            // With spawn column 3, a column 4 filled up to row 3 can be crossed only if column 3
            // is filled at row 4.
            if (!OccupiedIn(grid, c - step, 4)) return false;
        }
        if (c == column) return true;
    }
}

// Drops the candidate into the simulator and notes where its first piece lands. After a false
// return the grid may hold part of the shape, which is harmless because the next trial restores
// its source grid.
bool Base::TryPlacement() {
    const ChainSimulate::SimState& src = level_ == 0 ? base_ : lookahead_;
    if (!IsPathClear(src.grid, column_)) return false;
    int rot = (rotationIndex_ - 1) & 3;
    uint32_t colours[4] = {searchShape_.colour[0], searchShape_.colour[1], searchShape_.colour[2],
                           searchShape_.colour[3]};
    if (searchBigBlock_) {
        // Each rotation index of the big block stands for a colour, counted from its own.
        uint32_t c = searchShape_.colour[0];
        // Index 1 keeps the block's own colour. In a plain ring of 4 colours, index 3 of a block
        // with colour 2 gives 4.
        for (int i = 1; i < rotationIndex_; ++i) c = NextColourOf(c);
        bigColour_ = c;
        for (uint32_t& k : colours) k = c;
        rot = 0;
    }
    sim_.RestoreState(src);
    const SimCell* g = sim_.GetKinds();
    const bool wholeCell = rule_.Has(kRuleWholeCell);
    for (int j = 0; j < 4; ++j) {
        const int i = kBottomFirst[rot][j];
        // The order table has four slots for every shape, so those past the piece count are
        // skipped.
        if (i >= searchPieces_) continue;
        const int col = column_ + kOffsets[rot][i].dx;
        if (col < 1 || col > width_ - 2) return false;
        const int row = sim_.DropPiece(col, 2, static_cast<uint8_t>(colours[i] > 255 ? 0 : colours[i]));
        if (row < 0) return false;
        // A piece that comes to rest above row 3 needs a filled cell beside it, one row lower, on
        // the spawn side. With spawn column 3, a piece at column 5, row 2 needs column 4 filled at
        // row 3. Shapes of four pieces may not rest there at all.
        if (row < 3) {
            if (searchPieces_ == 4) return false;
            const int side = col > spawnColumn_ ? col - 1 : col + 1;
            if (!OccupiedIn(g, side, row + 1)) return false;
        }
        // Piece 0 stands for the whole shape: its cell is what the decision stores and what
        // steering aims at.
        if (i == 0) {
            if (wholeCell && row < 2) return false;
            landingColumn_ = col;
            landingRow_ = row;
        }
    }
    return true;
}

// Rejects a placement that leaves a death column filled at row 3. It has to run after the chains,
// so that pieces they clear do not count.
void Base::CheckDeath() {
    reject_ = 0;
    const SimCell* g = sim_.GetKinds();
    for (int c = 1; c <= width_ - 2; ++c)
        if (IsDeathColumn(c) && OccupiedIn(g, c, 3)) reject_ = 1;
}

void Base::EvaluatePlacement() {
    uint32_t garbage = 0;
    // Runs on the grid TryPlacement left. From here on the simulator holds the settled field,
    // which the checks and ratings below depend on.
    chain_ = sim_.RunChains(0, &garbage, nullptr);
    if (allClearBonus_ && chain_ > 0) garbage += 30;
    allClearResult_ = 0;
    if (opponentsDoomed_) {
        Entry& e = work_[0];
        e.flags = Entry::kValid;
        e.triggerChain = 0;
        // Against doomed opponents depth counts for most, since rows are numbered downward: a
        // chain of 2 landing at row 10 scores (2 + 200) * 500 = 101000. Clearing chain_ afterwards
        // files the result under entry 0.
        e.score = ClampScore(static_cast<int64_t>(chain_ + landingRow_ * 20) * 500);
        chain_ = 0;
        RecordCandidate(false);
        return;
    }
    if (chain_ == 0) {
        CheckDeath();
        if (!reject_) {
            if (level_ == 0 && lookaheadEnabled_) {
                // The placement itself is not recorded. Its follow-ups are stored under its
                // position instead, so it is judged by the best of them.
                BeginLookahead();  // rated through its follow-ups
                return;
            }
            work_[0].flags = Entry::kValid;
            ScoreResult(work_[0]);
        }
        RecordCandidate(false);
        return;
    }
    CheckDeath();
    if ((params_.flags & 0x200) != 0) allClearResult_ = sim_.IsEmpty() ? 1 : 0;
    if (!reject_) {
        // RecordCandidate reads the same slots: 1 for a chain of the shape itself, 2 for one that
        // needs the next shape as well.
        Entry& e = work_[level_ == 0 ? 1 : 2];
        e.flags = Entry::kValid;
        e.garbage = garbage;
        ScoreResult(e);
    }
    RecordCandidate(false);
}

// Sets the first shape's position aside, because searching the second overwrites the same column,
// rotation, landing and colour fields. StoreCandidate uses the saved ones.
void Base::BeginLookahead() {
    savedColumn_ = column_;
    savedRotation_ = rotationIndex_;
    savedLandingColumn_ = landingColumn_;
    savedLandingRow_ = landingRow_;
    savedBigColour_ = bigColour_;
    lookaheadActive_ = 1;
    sim_.SaveState(&lookahead_);
    // ScoreShapeBody reads the number of colour cells, which has to match the grid with the first
    // shape on it.
    CountCells(lookahead_.grid);
    BeginLevel(1);
}

// Puts back the counts, the shape limits and the position of the first shape. The next
// NextRotation call then moves on from the candidate that was followed up.
void Base::EndLookahead() {
    lookaheadActive_ = 0;
    CountCells(base_.grid);
    level_ = 0;
    SetSearchShape(0);
    column_ = savedColumn_;
    rotationIndex_ = savedRotation_;
}

// ===================================================================== evaluation

void Base::ScoreResult(Entry& entry) {
    const SimCell* g = sim_.GetKinds();
    int64_t p = 0;
    int firstDeath = width_ - 1;
    for (int c = 1; c <= width_ - 2; ++c) {
        if (!IsDeathColumn(c)) continue;
        firstDeath = std::min(firstDeath, c);
        // Rows count downward, so a piece at row 4 leaves one free cell below row 2 in a death
        // column.
        if (OccupiedIn(g, c, 4)) p -= 1000000;
    }
    // A full column the shape cannot climb over cuts the field in two.
    for (int c = 1; c < firstDeath; ++c) {
        if (!OccupiedIn(g, c, 3)) continue;
        p -= 10000;
        if (!OccupiedIn(g, c + 1, 4)) {
            // Charged once per side, hence the break. With spawn column 3, column 1 filled at row
            // 3 and column 2 empty at row 4 cost 10000 + 5000000 together.
            p -= 5000000;
            break;
        }
    }
    for (int c = firstDeath + 1; c <= width_ - 2; ++c) {
        if (IsDeathColumn(c) || !OccupiedIn(g, c, 3)) continue;
        p -= 10000;
        if (!OccupiedIn(g, c - 1, 4)) {
            p -= 5000000;
            break;
        }
    }
    entry.score = ClampScore(p + ScoreShape());
    // Adds to the score just set, so it has to follow it. It may also move the target cell that is
    // measured next.
    AddTriggerPotential(entry);
    if (targetSet_) {
        const int n = MeasureTargetGroup();
        // Growth of the target group pays by its square: 3 pieces add 45000 and 4 add 80000. A
        // lost or unreachable target costs 1000000.
        entry.score = ClampScore(static_cast<int64_t>(entry.score) + (n == 0 ? -1000000 : static_cast<int64_t>(n) * n * 5000));
    }
}

int32_t Base::ScoreShape() { return Cpu::UsePopcountInstruction() ? ScoreShapePopcnt() : ScoreShapeBase(); }

// Starts from a fixed 10000000, adds for promising pairs of equal colours and subtracts for each
// group. The grid is handled as bit sets, in which bit row * width + column stands for a cell.
GUMO_ALWAYS_INLINE int32_t Base::ScoreShapeBody() {
    using ChainSimulate::CellBits;
    using Sim = ChainSimulate::GumoChainSimulateBase;
    int64_t s = 10000000;
    int unit = builtChain_ < 4 ? 512 : 256;
    // The bonus falls as the built chain grows: 512 below 4, 256 for 4 and 5, and 128 from 6 on.
    if (builtChain_ > 5) unit /= 2;
    const bool flag20 = (params_.flags & 0x20) != 0;
    // With flag 0x20 the pairs count until the built chain reaches 6; without it, only while the
    // field has at most 17 colour cells.
    const bool diag = (flag20 && builtChain_ < 6) || (!flag20 && colourCells_ <= 17);
    const ChainSimulate::SimState& st = sim_.GetState();
    const CellBits linked = sim_.LinkedCells();
    // Masks out the first width_ bits, which are row 0.
    const CellBits belowRow0 = ~((CellBits{1} << width_) - 1);
    CellBits colours = 0;
    for (int k = 0; k < 5; ++k) {
        const CellBits same = st.kindSet[k];
        colours |= same;
        if (!diag) continue;
        // Same colours one column aside and one to three rows lower: the makings of a stair or a
        // fold that a later piece links into a chain. Half for a piece that is linked already.
        const CellBits pieces = same & belowRow0;
        for (const int rows : {1, 2, 3}) {
            const int down = rows * width_;
            for (const int offset : {down + 1, down - 1}) {
                // Shifting right by the offset lines up each cell with the one it is compared to.
                // With a width of 8 and offset 9, cell 20 (column 4, row 2) is a hit if cell 29
                // (column 5, row 3) has the same colour.
                const CellBits hits = pieces & (same >> offset);
                s += static_cast<int64_t>(unit / 2) * Sim::Count(hits & linked) + static_cast<int64_t>(unit) * Sim::Count(hits & ~linked);
            }
        }
    }
    // Every group, by its first cell: the further it lies from where the template wants pieces,
    // and the larger it is, the worse.
    colours &= belowRow0;
    for (CellBits todo = colours; todo != 0;) {
        const int start = Sim::LowestCell(todo);
        const CellBits group = (linked & Sim::LowestCellBit(todo)) != 0 ? sim_.GroupCells(start) : Sim::LowestCellBit(todo);
        const int64_t n = Sim::Count(group);
        const int64_t c = 50 - templateA_[static_cast<size_t>(start)];
        // At a template value of 20, c is 30: a single piece costs 1920 + 7680 = 9600 and a group
        // of three 17280 + 7680 = 24960.
        s -= c * 64 * n * n + c * 256;
        // Removing the whole group keeps its other cells from being counted again and lets the
        // loop end.
        todo &= ~group;
    }
    return ClampScore(s);
}

GUMO_TARGET_POPCNT int32_t Base::ScoreShapePopcnt() { return ScoreShapeBody(); }

int32_t Base::ScoreShapeBase() { return ScoreShapeBody(); }

// Rates the best chain that could still be set off on this grid. Without flag 0x20 this is skipped
// and triggerChain stays as it was.
void Base::AddTriggerPotential(Entry& entry) {
    if ((params_.flags & 0x20) == 0) return;
    ChainSimulate::TriggerRecord rec{};
    sim_.FindBestTrigger(2, &rec);
    entry.score = ClampScore(static_cast<int64_t>(entry.score) + ScoreTrigger(rec));
    entry.triggerChain = rec.chain;
    // Chains of 3 or less do not become the target, and a target already set gives way only to a
    // longer chain.
    if (rec.chain > 3 && (!targetSet_ || rec.chain > targetChain_)) {
        targetColumn_ = static_cast<uint8_t>(rec.cell % width_);
        targetRow_ = static_cast<uint8_t>(rec.cell / width_);
        targetChain_ = rec.chain;
    }
}

int32_t Base::ScoreTrigger(const ChainSimulate::TriggerRecord& r) const {
    const int64_t g = r.garbage, k = r.stacked, c = r.chain;
    const int64_t built = builtChain_;
    int64_t v;
    if (attackMode_ > 1 && ((wantedGarbage_ != 0 && r.garbage >= wantedGarbage_) || c > built)) {
        // Under pressure the number of stacked pieces and the garbage decide. With 4 stacked and
        // 30 garbage this is (1016 * 100 + 30) * 100 = 10163000.
        v = (((k * k + 1000) * 100 + g) * 2) * 50;
        if (r.empty) v += 50000;
    } else {
        // Otherwise length counts by its square and falling behind the built chain is punished.
        // With 4 built, a chain of 5 gives 1300000, while a chain of 2 gives 250000 - 400000 =
        // -150000.
        v = 50000 + c * c * 50000;
        if (c > 5) v += k * k * 2000;
        if (r.empty) v += 50000;
        if (c < built) v -= (built - c) * (built - c) * 100000;
    }
    return ClampScore(v);
}

// Returns the size of the group at the target cell, or 0 if the cell holds no colour or no cell of
// the group can be reached.
int Base::MeasureTargetGroup() {
    const SimCell* g = sim_.GetKinds();
    const int start = targetRow_ * width_ + targetColumn_;
    if (start <= 0 || start >= width_ * height_ || !IsColourKind(g[start].kind)) return 0;
    const ChainSimulate::CellBits group = sim_.GroupCells(start);
    bool reachable = false;
    // Subtracting one and masking drops the lowest set bit, so each pass tests another cell until
    // one is reachable.
    for (ChainSimulate::CellBits todo = group; todo != 0 && !reachable; todo &= todo - 1)
        reachable = sim_.IsReachable(ChainSimulate::GumoChainSimulateBase::LowestCell(todo), 3) == 1;
    return reachable ? ChainSimulate::GumoChainSimulateBase::Count(group) : 0;
}

bool Base::IsOverGarbageCap(uint32_t garbage) const {
    // A cap of 0 means no cap, and garbage equal to the cap already counts as over it.
    return params_.garbageCap != 0 && garbage >= params_.garbageCap;
}

void Base::RecordCandidate(bool force) {
    // A placement rejected during evaluation is dropped here. A rejection set further down is
    // different: the entry is still stored, but without its valid flag.
    if (reject_) {
        reject_ = 0;
        return;
    }
    int dest;
    Entry* src;
    if (chain_ > 0 && level_ == 0) {
        // Entry 0 holds placements without a chain, 1 short chains that empty the field, 2 chains
        // by way of the next shape, and 4 upward direct chains, so a chain of 1 goes to 4 and one
        // of 3 to 6. The longest share the last entry.
        dest = chain_ < 6 && allClearResult_ ? 1 : std::min(chain_ + 3, kDecisionEntries - 1);
        src = &work_[1];
        if (IsOverGarbageCap(src->garbage)) reject_ = 1;
        if ((params_.flags & 0x10) != 0) reject_ = 1;
    } else if (chain_ > 0) {
        src = &work_[2];
        dest = chain_ < 6 && allClearResult_ ? 1 : 2;
    } else {
        src = &work_[0];
        dest = 0;
        // Noise makes the CPU misjudge quiet placements, but only in attack mode 0, so choices
        // under pressure stay exact.
        if (attackMode_ == 0 && (params_.flags & 0x40) != 0 && params_.noiseRange != 0)
            src->score = ClampScore(static_cast<int64_t>(src->score) - static_cast<int64_t>(Rand(params_.noiseRange)) * 100);
    }
    if (force) {
        dest = 1;
        reject_ = 0;
    }
    Entry& d = decision_[dest];
    // Quiet placements compete by score; chains compete by garbage first and score second. A
    // number is drawn only on an exact tie, so changing these comparisons also changes the
    // sequence of later random numbers.
    bool replace;
    if (src == &work_[0]) {
        replace = src->score > d.score || !d.Valid() || (src->score == d.score && (Rand(0) & 1) != 0);
    } else {
        replace = src->garbage > d.garbage || !d.Valid() ||
                  (src->garbage == d.garbage &&
                   (src->score > d.score || (src->score == d.score && (Rand(0) & 1) != 0)));
    }
    if (replace) StoreCandidate(d, *src);
}

void Base::StoreCandidate(Entry& dest, const Entry& source) {
    // At level 1 the entry stands for the first shape's placement, kept when the lookahead began.
    const bool first = level_ == 0;
    const bool big = ((current_.kind >> 8) & 0xFF) == 4 && (current_.kind & 0xF) == 0;
    // Both forms are one above the value they stand for, so a real placement has a marker other
    // than 0. Rotation index 3 means rotation 2, and big block colour 3 is stored as 4.
    const int marker = big ? static_cast<int>((first ? bigColour_ : savedBigColour_) + 1) : (first ? rotationIndex_ : savedRotation_);
    const int lc = first ? landingColumn_ : savedLandingColumn_;
    const int lr = first ? landingRow_ : savedLandingRow_;
    dest.score = source.score;
    dest.garbage = source.garbage;
    dest.triggerChain = source.triggerChain;
    // The marker takes the upper five bits above three flag bits: marker 3 adds 24.
    dest.flags = static_cast<uint8_t>((reject_ ? 0 : Entry::kValid) | (allClearResult_ ? Entry::kEmpties : 0) |
                                      ((marker & 0x1F) << 3));
    // Row and column share one number: row 14, column 3 with a width of 8 is 115, and steering
    // takes it apart with / and %.
    dest.cell = static_cast<uint16_t>(lr * width_ + lc);
    dest.chain = static_cast<uint8_t>(std::min(chain_, 255));
}

// ===================================================================== template targets

bool Base::TryTemplatePlacement() {
    // Fixed targets are followed only if the template has some, for the first shape, and while the
    // attack mode is at most 1.
    if ((params_.flags & 0x800) == 0 || lookaheadActive_ || attackMode_ > 1) return false;
    const int column = FindTemplateTarget();
    if (column < 1) return false;
    const int savedColumn = column_, savedRotation = rotationIndex_;
    column_ = column;
    // Only the first rotation, or the big block's own colour, is used for a template target.
    rotationIndex_ = 1;
    if (!TryPlacement()) {
        // Not placeable after all: the ordinary search goes on where it was.
        column_ = savedColumn;
        rotationIndex_ = savedRotation;
        return false;
    }
    targetSet_ = 0;
    uint32_t garbage = 0;
    const int chain = sim_.RunChains(0, &garbage, nullptr);
    if (allClearBonus_ && chain > 0) garbage += 30;
    // Written straight over entry 0 without a comparison. The urgent flag makes GetOperation skip
    // its waits and allow dropping.
    Entry& e = decision_[0];
    e.score = static_cast<int32_t>(std::min<uint32_t>(garbage, INT32_MAX));
    e.garbage = garbage;
    const int marker = searchBigBlock_ ? static_cast<int>(bigColour_ + 1) : rotationIndex_;
    e.flags = static_cast<uint8_t>(Entry::kValid | Entry::kUrgent | ((marker & 0x1F) << 3));
    e.cell = static_cast<uint16_t>(landingRow_ * width_ + landingColumn_);
    e.chain = static_cast<uint8_t>(chain);
    e.triggerChain = 0;
    return true;
}

// Picks the column of a target cell that is still open, or -1. The search below depends on whether
// the template has targets as high as row 3, where filled columns could cut off the rest.
int Base::FindTemplateTarget() {
    const SimCell* g = base_.grid;
    const auto target = [&](int c, int r) { return templateB_[static_cast<size_t>(r * width_ + c)] != 0; };
    const auto acceptable = [&](int c) {
        if (!IsPathClear(g, c)) return false;
        for (int r = 3; r <= height_ - 2; ++r)
            if (target(c, r) && !OccupiedIn(g, c, r)) return true;
        return false;
    };
    bool rowThree = false;
    for (int c = 1; c <= width_ - 2; ++c) rowThree = rowThree || target(c, 3);
    if (rowThree) {
        // The side up to the spawn column comes first, from the wall inward.
        for (int c = 1; c <= spawnColumn_; ++c)
            if (acceptable(c)) return c;
        if (!target(width_ - 2, 3)) {
            // Shapes wider than a pair are placed one column further left.
            for (int c = spawnColumn_ + 1; c <= width_ - 2; ++c)
                if (acceptable(c)) return searchPieces_ > 2 ? c - 1 : c;
        } else {
            for (int c = width_ - 2; c > spawnColumn_; --c) {
                if (!acceptable(c) || IsDeathColumn(c)) continue;
                // Next to a death column the place is refused if the shape would have to pass over
                // a column that is already too full.
                if (IsDeathColumn(c - 1)) {
                    if (OccupiedIn(g, c - 1, 3)) continue;
                    if (searchPieces_ >= 3 && OccupiedIn(g, c - 1, 4)) continue;
                }
                return c;
            }
        }
        return -1;
    }
    // Without high targets the field is filled from the bottom row up and from left to right. The
    // way there is not tested here; TryPlacement does that and may turn the column down.
    for (int r = height_ - 2; r >= 3; --r)
        for (int c = 1; c <= width_ - 2; ++c)
            if (target(c, r) && !OccupiedIn(g, c, r)) return c;
    return -1;
}

// ===================================================================== decision

void Base::UpdateModeFromSpace() {
    const int w = width_ - 2;
    // A chain that has reached the firing length is not hurried by lack of room.
    if (builtChain_ >= params_.fireChain) return;
    // With 6 playing columns, 30 or fewer empty cells give mode 1 and 18 or fewer mode 2.
    if (emptyCells_ <= w * 5) attackMode_ = 1;
    if (emptyCells_ <= w * 3) attackMode_ = 2;
}

void Base::UpdateModeFromDanger() {
    for (int c = 1; c <= width_ - 2; ++c)
        if (IsDeathColumn(c) && OccupiedIn(base_.grid, c, 4)) attackMode_ = 2;
}

void Base::UpdateAttackMode() {
    // The mode is rebuilt from zero on each call, as the search, the choice and the steering all
    // ask for it while garbage keeps changing. Later tests overwrite earlier ones, so their order
    // sets which mode wins.
    attackMode_ = 0;
    UpdateModeFromSpace();
    UpdateModeFromDanger();
    if ((params_.flags & 0x8) != 0) return;
    if (player_ != nullptr) {
        readyGarbage_ = player_->GetReadyTotal();
        pendingGarbage_ = player_->GetPendingOjama();
    }
    wantedGarbage_ = 0;
    const uint32_t w = static_cast<uint32_t>(width_ - 2);
    const uint32_t ready = readyGarbage_;
    if (!rule_.Has(0x2)) {
        if (pendingGarbage_ != 0 && attackMode_ == 0) attackMode_ = 1;
        // With 6 columns, 18 ready garbage gives mode 3, but 4 or more beside a nearly full death
        // column makes it 2, since that test comes last.
        if (ready >= w * 3) {
            attackMode_ = 3;
            wantedGarbage_ = ready;
        }
        if (ready >= 4 && dangerSpace_ <= 2) {
            wantedGarbage_ = ready;
            attackMode_ = 2;
        }
    } else {
        if (pendingGarbage_ != 0 && attackMode_ == 0) attackMode_ = 1;
        if (ready > 0) {
            if (ready > w) {
                attackMode_ = 3;
                wantedGarbage_ = ready;
            }
            if (dangerSpace_ < 3) {
                attackMode_ = 2;
                wantedGarbage_ = ready;
            }
            if (emptyCells_ <= static_cast<int>(w) * 5) {
                attackMode_ = 2;
                wantedGarbage_ = ready;
            }
            // Fires when the full rows of ready garbage would use up the danger space: with 6
            // columns, 24 garbage is 4 rows, enough for a space of 4.
            if (!(ready / w < static_cast<uint32_t>(dangerSpace_))) {
                wantedGarbage_ = ready;
                attackMode_ = 2;
            }
        }
    }
    if (attackMode_ <= 1) wantedGarbage_ = std::max<uint32_t>(wantedGarbage_, params_.minWantedGarbage);
    // Asking for more than 40 would let few chains count as sufficient, so the demand stops there.
    wantedGarbage_ = std::min<uint32_t>(wantedGarbage_, 40);
}

int Base::GetFireThreshold() const { return Think::GetFireThreshold(params_, emptyCells_, width_ - 2); }

int Base::FindRichestEntry(int threshold) const {
    // Direct chains are filed at their length plus 3, so a threshold of 5 starts at entry 8. Flag
    // 0x4 can lower the start to the chain floor.
    int start = std::min(threshold + 3, kDecisionEntries - 1);
    if ((params_.flags & 0x4) != 0 && params_.fireChainFloor + 3 < start) start = params_.fireChainFloor + 3;
    int best = 0;
    // Equal garbage keeps the earlier entry, so the shorter chain is preferred. A result of 0
    // means that nothing is worth firing.
    for (int i = start; i < kDecisionEntries; ++i)
        if (decision_[i].Valid() && (best == 0 || decision_[i].garbage > decision_[best].garbage)) best = i;
    return best;
}

// Decides between firing and building on. Entry 0, the best quiet placement, is the answer when no
// rule below calls for a chain.
int Base::ChooseEntry() {
    if (rule_.Has(kRuleAllClear) && decision_[1].Valid()) return 1;
    UpdateAttackMode();
    bool feverOffset = false;
    if (player_ != nullptr) {
        const FeverModeSetting* f = GetFeverModeSetting();
        feverOffset = player_->GetRuleKind() == 0 && f->feverGain != 0 && f->feverPowerPercent > 50 && rule_.Has(0x1);
    }
    int best = FindRichestEntry(GetFireThreshold());
    if (!rule_.Has(0x1)) {
        // Without rule bit 0x1, the shortest chain whose garbage would fill a whole field
        // overrides the richest one.
        for (int i = 4; i < kDecisionEntries; ++i)
            if (decision_[i].Valid() && static_cast<int64_t>(decision_[i].garbage) >= GetFieldCapacity()) {
                best = i;
                break;
            }
    }
    if (best != 0) return best;
    const auto highestFrom = [&](int from) {
        for (int i = kDecisionEntries - 1; i >= from; --i)
            if (decision_[i].Valid()) return i;
        return 0;
    };
    // If no quiet placement exists, a chain is fired even if it is below the threshold.
    if (!decision_[0].HasPlacement()) {
        int richest = 0;
        for (int i = 4; i < kDecisionEntries; ++i)
            if (decision_[i].Valid() && (richest == 0 || decision_[i].garbage > decision_[richest].garbage)) richest = i;
        return richest;
    }
    if (feverOffset && pendingGarbage_ != 0) {
        const int h = highestFrom(4);
        if (h != 0) return h;
    }
    if (rule_.Has(0x1)) {
        // Mode 1 with garbage pending answers with the longest chain of at least 2, and mode 2 and
        // above with any direct chain.
        if (attackMode_ == 1 && pendingGarbage_ != 0) {
            int from = 5;
            if ((params_.flags & 0x4) != 0 && params_.fireChainFloor + 3 < from) from = params_.fireChainFloor + 3;
            return highestFrom(from);
        }
        if (attackMode_ >= 2) return highestFrom(4);
    }
    return 0;
}

// Turns a finished search into the placement to steer to. If none is ready it returns false,
// starting a search when idle, so the caller has to ask again later.
bool Base::Commit() {
    if (!ready_) {
        if (state_ == 0) Begin(0);
        return false;
    }
    int index = ChooseEntry();
    // As a last resort the highest entry with a placement is taken, even if it was stored without
    // its valid flag.
    if (!decision_[index].HasPlacement()) {
        index = -1;
        for (int i = kDecisionEntries - 1; i >= 0; --i)
            if (decision_[i].HasPlacement()) {
                index = i;
                break;
            }
    }
    // Kept apart from current_, which the next search overwrites while this shape is still
    // falling.
    chosenShape_ = current_;
    if (index >= 0) {
        chosen_ = decision_[index];
    } else {
        // Nothing placeable: straight down at the spawn column in the spawn rotation.
        const bool big = ((current_.kind >> 8) & 0xFF) == 4 && (current_.kind & 0xF) == 0;
        const int marker = big ? static_cast<int>(current_.colour[0] + 1) : 1;
        chosen_ = Entry{};
        chosen_.cell = static_cast<uint16_t>((height_ - 2) * width_ + spawnColumn_);
        chosen_.flags = static_cast<uint8_t>(Entry::kValid | ((marker & 0x1F) << 3));
    }
    hasDecision_ = 1;
    landingCounted_ = 0;
    if (chosen_.chain == 0) {
        lastScore_ = chosen_.score;
        // The chain now standing in the field becomes the measure for the next ratings, and a
        // target that has shrunk is given up.
        builtChain_ = chosen_.triggerChain;
        if (targetSet_ && chosen_.triggerChain < targetChain_) targetSet_ = 0;
    } else {
        // Under the classic rule, emptying the field earns 30 extra garbage for the next chain,
        // which the following searches add.
        if (classicRule_) allClearBonus_ = chosen_.Empties() ? 1 : 0;
        lastScore_ = kNoScore;
        builtChain_ = 0;
        targetSet_ = 0;
    }
    if (reactionWait_ > 0) --reactionWait_;
    // A result can be committed once; the next needs a new search.
    ready_ = 0;
    return true;
}

// A reaction wait of 10 and a drop wait of 4 give 9 steps; an attack percentage of 50 cuts that to
// 4.
int Base::GetDropWait() const {
    const int base = reactionWait_ / 2 + params_.dropWait;
    return attackMode_ > 0 ? base * params_.attackPercent / 100 : base;
}

// From an interval of 8, the extra delay gives 13 and both delays 23, while slow moves alone give
// a flat 30.
int Base::GetMoveInterval() const {
    int v = params_.moveInterval;
    if (attackMode_ > 0) v = v * params_.attackPercent / 100;
    if (extraMoveDelay_) v += 5;
    if (slowMoves_) v = extraMoveDelay_ ? v + 10 : 30;
    return v;
}

// Kind 1 adds to the wait and saturates at 65535, whereas a higher kind replaces it: an event wait
// of 10 with 5 extra gives 25.
void Base::AddReactionWait(uint32_t kind) {
    if (kind == 0) return;
    if (kind == 1) {
        reactionWait_ = static_cast<uint16_t>(std::min<uint32_t>(reactionWait_ + params_.eventWaitExtra, 0xFFFF));
    } else {
        reactionWait_ = static_cast<uint16_t>(params_.eventWait * 2 + params_.eventWaitExtra);
    }
}

void Base::SetTarget(int column, int row, int chain) {
    targetColumn_ = static_cast<uint8_t>(std::clamp(column, 0, width_ - 1));
    targetRow_ = static_cast<uint8_t>(std::clamp(row, 0, height_ - 1));
    targetChain_ = static_cast<uint8_t>(std::clamp(chain, 0, 255));
    // Without flag 0x400 the cell is stored, but the ratings do not use it.
    targetSet_ = (params_.flags & 0x400) != 0 ? 1 : 0;
}

bool Base::AreOpponentsDoomed() const {
    if (rule_.Has(0x1) || player_ == nullptr) return false;
    Manager* m = GetManager();
    if (m == nullptr) return false;
    const int w = width_ - 2;
    bool any = false;
    for (int n = 0; n < m->GetPlayerCount(); ++n) {
        auto* p = static_cast<Player::GumoPlayerBase*>(m->GetPlayer(n));
        // Team mates and players already out do not matter.
        if (p == nullptr || p == player_ || p->GetTeam() == player_->GetTeam() || p->IsOut()) continue;
        const Field::GumoFieldBase* f = p->GetField();
        if (f == nullptr) return false;
        // Rounds up to whole rows: with 6 columns, 13 garbage is 3 rows. Two rows or fewer are not
        // counted as doom.
        const int rows = static_cast<int>((p->GetPendingOjama() + static_cast<uint32_t>(w) - 1) / static_cast<uint32_t>(w));
        if (rows <= 2) return false;
        bool buried = false;
        for (int c = 1; c <= w; ++c) {
            if (!f->IsDeathColumn(c)) continue;
            // With 16 rows and a column height of 10, 2 cells are free, so 3 rows of garbage bury
            // the column.
            const int free = static_cast<int>(f->GetRowCount()) - 4 - static_cast<int>(f->GetColumnHeight(c));
            if (free <= rows) buried = true;
        }
        if (!buried) return false;
        any = true;
    }
    // Every live opponent must be buried, and there must be at least one.
    return any;
}

// ===================================================================== steering

uint16_t Base::GetOperation(Operate::GumoOperateBase* ctl) {
    // Called once per step; the counters below advance with each call. The result is 0 until a
    // first decision has been committed.
    if (!hasDecision_ || ctl == nullptr) return 0;
    const int targetRow = chosen_.cell / width_;
    int targetColumn = chosen_.cell % width_;
    const int targetRotation = chosen_.Marker() - 1;
    uint16_t ops = 0;
    if (stallCooldown_ > 0) --stallCooldown_;
    UpdateAttackMode();
    bool dropAllowed = (params_.flags & 0x2) == 0;
    int dropWait = GetDropWait();
    int interval = GetMoveInterval();
    if (chosen_.Urgent()) {
        dropAllowed = true;
        interval = 0;
        dropWait = 0;
    }
    const int pieces = ctl->GetPieceCount();
    const Next::PairRecord& pair = ctl->GetPairRecord();
    const bool big = pieces == 4 && (pair.kind & 0xF) == 0;
    if (opponentsDoomed_) {
        // The shape is not dropped while the opponents go under; instead a shape that is resting
        // is turned once the cooldown has run out.
        dropWait = 65535;
        if (!big && !ctl->CanMove(0, 1) && stallCooldown_ == 0) {
            ops = kTurnRight;
            stallCooldown_ = 9;
        }
    }
    if (waitCounter_ < dropWait) ++waitCounter_;
    if (stepsSinceAction_ < 0xFFFF) ++stepsSinceAction_;
    // Between actions the CPU idles, unless the target lies high in the field or the death column
    // is nearly closed off, when waiting could lose the game.
    if (stepsSinceAction_ < interval && targetRow >= (height_ - 4) / 2 && dangerSpace_ >= 4) return ops;
    const int row = ctl->GetRow();
    const int column = ctl->GetColumn();
    const int rotation = static_cast<int>(ctl->GetRotation() & 3);
    const bool wholeCell = rule_.Has(kRuleWholeCell);
    if (row > targetRow + 1 && targetRow > 4 && dropAllowed) ops |= kSoftDrop;
    if (pieces >= 3) {
        // The target is moved off the wall when the shape's other pieces would not fit between it
        // and the aim.
        if (targetColumn == 1 && pieces == 3 && (targetRotation == 2 || targetRotation == 3)) targetColumn = 2;
        if (targetColumn == width_ - 2 && (pieces == 4 || targetRotation == 0 || targetRotation == 1))
            targetColumn = width_ - 3;
    }
    const bool climb = pieces <= 3 && (params_.flags & 0x1) == 0;
    if (targetColumn > column) {
        ops |= kRight;
        // A shape that is blocked sideways while resting pushes and turns at once to climb the
        // step. While it can still fall, the push is just left out.
        if (climb && !ctl->CanMove(1, 0)) {
            ops = static_cast<uint16_t>(ops & ~kRight);
            if (rotation != 1 && !ctl->CanMove(0, 1)) {
                ops |= kRight | kTurnLeft;
                if (wholeCell && rotation == 3 && row < 3) ops = static_cast<uint16_t>((ops & ~kTurnLeft) | kTurnRight);
            }
        }
    } else if (targetColumn < column) {
        ops |= kLeft;
        if (climb && !ctl->CanMove(-1, 0)) {
            ops = static_cast<uint16_t>(ops & ~kLeft);
            if (rotation != 3 && !ctl->CanMove(0, 1)) {
                ops |= kLeft | kTurnRight;
                if (wholeCell && rotation == 1 && row < 3) ops = static_cast<uint16_t>((ops & ~kTurnRight) | kTurnLeft);
            }
        }
    }
    if (opponentsDoomed_ || stallCooldown_ > 0) return ops;
    if (big) {
        const int colour = static_cast<int>(pair.colour[0]);
        const int target = targetRotation;
        if (colour != target) {
            const int n = static_cast<int>(colourCount_);
            // Takes the shorter way round the colours: of 4, going from 4 to 1 is one step right,
            // while 1 to 4 is three steps and so goes left.
            const int d = target > colour ? target - colour : n - colour + target;
            ops |= d > n / 2 ? kTurnLeft : kTurnRight;
            stallCooldown_ = 2;
            stepsSinceAction_ = 0;
            return ops;
        }
    } else if (rotation != targetRotation) {
        // Turning waits until no sideways move is being made, so the two do not disturb each
        // other; the climb above is the exception.
        if ((ops & (kLeft | kRight)) == 0) {
            int turn = ChooseTurn(rotation, targetRotation);
            // Near the top under the whole-cell rule the turn goes the other way round from
            // rotations 1 and 3.
            if (wholeCell && row < 3) {
                if (turn == 1 && rotation == 1) {
                    turn = 2;
                } else if (turn == 2 && rotation == 3) {
                    turn = 1;
                }
            }
            if (turn == 1) ops |= kTurnRight;
            if (turn == 2) ops |= kTurnLeft;
        }
        stepsSinceAction_ = 0;
        return ops;
    }
    if (column != targetColumn) {
        stepsSinceAction_ = 0;
        return ops;
    }
    // Reached only with column and rotation both right; the drop then still has to wait out the
    // remaining steps.
    inPosition_ = 1;
    if (waitCounter_ >= dropWait && dropAllowed) {
        ops |= (params_.flags & 0x4000) != 0 && rule_.Has(kRuleQuickDrop) ? kQuickDrop : kSoftDrop;
    }
    return ops;
}

// Rates a grid on its own, outside a search. It overwrites the simulator and the cell counts, and
// the built chain, target and attack mode of the moment still influence the score.
int32_t Base::RateGrid(const uint32_t* kinds78) {
    sim_.LoadKinds(kinds78);
    CountCells(sim_.GetKinds());
    Entry e;
    ScoreResult(e);
    return e.score;
}

}  // namespace Gumo::Think
