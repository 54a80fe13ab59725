/*
 * Runs one player's field: a walled grid of cells, a piece list per column, and two cycles that
 * take turns, the pair's turn (StepTurn) and the resolve cycle (StepResolve) of falls, erasing
 * links, all clear and garbage. Update drives one step: resolve cycle, work items, turn cycle,
 * life state, then RebuildColumns, which updates the pieces and sets moving_ and erasing_, the
 * flags the next step's phases wait on. An erasing link queues a ChainEffectTask that sends the
 * attack and releases the erase hold. A step that has to wait for other players is held and run
 * again.
 */
#include "src/game/rules/field/field.h"

#include <algorithm>
#include <cmath>

#include "src/game/rules/field/tuning.h"
#include "src/system/core/random.h"

namespace Gumo::Field {
namespace {

// Fall speeds in 1/256 cell per step; SetFallSpeedLevel divides by 256 to get fallStep_. The
// values do not rise steadily, so a higher level can be slower: level 8 has 16, level 10 has 10.
constexpr float kFallTable[50] = {
    8,   9,   10,  12,   16,   10,  11,  12,   14,   32,  16,  32,  52,   64,   96,   32,   48,
    64,  96,  128, 64,   96,   128, 144, 160,  96,   128, 160, 192, 224,  128,  160,  192, 224,
    256, 160, 192, 224,  256,  1024, 192, 224, 256,  1024, 1536, 512, 1024, 1536, 2048, 3072};

// Registered value of "numOjamaForFieldDamage" when the registry has none (or a useless one).
constexpr int32_t kDefaultDamagePieces = 30;
// Registered value of "OjamaFallPowerRatio"; the damage test divides by it.
constexpr float kDefaultFallPowerRatio = 0.13f;

// The result is at least 1 whatever the registry holds, because GetFallPower divides by it. A
// missing, zero or negative entry gives the default of 30.
int32_t DamagePieces() {
    int32_t n = kDefaultDamagePieces;
    if (!TuningInt("numOjamaForFieldDamage", &n) || n <= 0) n = kDefaultDamagePieces;
    return n;
}

// A non-positive speed would make the step waits infinite (or undefined once converted to an
// integer); such waits count at speed 1.
float SafeSpeed(float s) { return s > 0.0f && std::isfinite(s) ? s : 1.0f; }

}  // namespace

// Two levels share one entry and everything above 99 takes the last: levels 0 and 1 give 8, levels
// 18 and 19 give 32, level 98 and up gives 3072. The clamp keeps the index inside the 50 entries.
float FallTableValue(uint32_t level) { return kFallTable[(level > 99 ? 99 : level) / 2]; }

uint8_t LockDelayFor(float v) {
    if (v <= 512.0f) return 32;
    return static_cast<uint8_t>((280.0f - (3072.0f - v) * 28.0f / 256.0f) / 10.0f + 32.0f);
}

// A full turn is 0x10000, and the table has 4096 steps, so the low four bits of the angle are
// dropped: 0x4000 reads entry 1024, a quarter turn, and gives 1. Higher bits are masked off, so
// angles wrap. The first call fills the table.
float TableSin(uint32_t angle) {
    static float table[4096];
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i < 4096; ++i) {
            table[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / 4096.0));
        }
        ready = true;
    }
    return table[(angle & 0xFFFFu) >> 4];
}

// A count of 0 returns 0 without drawing a number. The count is narrowed to 16 bits, so n has to
// stay at or below 65535.
uint32_t FieldOwner::GlobalRand(uint32_t n) { return n == 0 ? 0 : gumo::SysRand(static_cast<uint16_t>(n)); }

// ===================================================================== construction

GumoFieldBase::GumoFieldBase(FieldOwner* owner, uint32_t columns, uint32_t rows, uint32_t option)
    : owner_(owner),
      columns_(columns < 1 ? 1 : columns),
      rows_(rows < 1 ? 1 : rows),
      width_(columns_ + 2),
      height_(rows_ + 4),
      option_(option) {
    // With 6 columns and 12 rows the grid is 8 by 16: columns 0 and 7 and row 15 are walls, rows 3
    // to 14 are the field on display, rows 0 to 2 lie above it. A piece's y is its row minus 3, so
    // the top row on display is y 0 and the floor's top is y 12.
    displayCenter_ = {static_cast<float>(columns_) * 0.5f, static_cast<float>(rows_)};
    displayHeight_ = static_cast<float>(rows_);
    // Indexed by Cell::index and shared by CheckErase and MarkErasePreview, which each clear it
    // before searching for groups. A search puts a cell into groupQueue_ at most once, so the
    // space reserved there, one entry per cell, is enough.
    visited_.assign(std::max<size_t>(320, static_cast<size_t>(width_) * height_), 0);
    LoadObjectTuning();
    groupQueue_.reserve(static_cast<size_t>(width_) * height_);
    listeners_.reserve(5);
    UpdateSpeed();

    // Allocate.
    SetFallSpeedLevel(speedLevel_);
    loseFallSpeed_.assign(columns_, 0.0f);
    garbageOrder_.resize(columns_);
    // Garbage visits the columns in this order, one block of six after another: entry 7 on a
    // 12-column field is 3 + 6 = 9.
    static const uint8_t kOrder[6] = {0, 3, 2, 5, 1, 4};
    for (uint32_t i = 0; i < columns_; ++i) {
        garbageOrder_[i] = static_cast<uint8_t>(kOrder[i % 6] + 6 * (i / 6));
    }
    // Fewer than 6 columns would name columns that do not exist; keep the order a permutation.
    if (columns_ % 6 != 0) {
        // Eight columns show the repair: the loop above gives 0 3 2 5 1 4 6 9, column 9 is dropped
        // as it does not exist, and the missing 7 is added at the end. DropGarbagePieces indexes
        // other arrays with these entries, so a number outside the field must not stay in.
        std::vector<uint8_t> fixed;
        for (uint8_t c : garbageOrder_) if (c < columns_) fixed.push_back(c);
        for (uint32_t c = 0; c < columns_ && fixed.size() < columns_; ++c) {
            if (std::find(fixed.begin(), fixed.end(), c) == fixed.end()) fixed.push_back(static_cast<uint8_t>(c));
        }
        garbageOrder_ = fixed;
    }
    shufflePool_.assign(columns_, 0);
    droppedCount_.assign(columns_, 0);
    // Five rows of one kind per column. DropGarbagePieces reads row k % 5 for the piece number k
    // (from 0) of a column, so the size has to stay 5 * columns_.
    garbagePattern_.assign(5 * columns_, kGarbage);
    deathColumn_.assign(width_, 0);
    SetupDeathColumns();
    cells_.resize(static_cast<size_t>(width_) * height_);
    columnWobble_.assign(columns_, WobbleRecord{0, 0x1000, 0, 0, 0.0f});
    rowValues_.assign(rows_ + 2, 0.0f);
    columnOffset_.assign(columns_, 0.0f);
    lists_.assign(width_, ColumnList{});
    columnHeight_.assign(width_, 0);
    drawLists_.assign(width_, {});
    for (auto& d : drawLists_) d.reserve(height_);  // refilled every step: no growth then
    ResetStatistics();
    // Comes last because it places the walls through CreateObject, which needs the cells, and
    // because the cell coordinates are filled in here.
    ResetGrid();
}

GumoFieldBase::~GumoFieldBase() {
    // Runs over a copy, so that a listener may take itself off the list inside the call without
    // upsetting the loop.
    for (GumoFieldListener* l : std::vector<GumoFieldListener*>(listeners_)) l->OnFieldDestroyed();
    // The work items go before the pieces: a ChainEffectTask keeps a pointer to this field.
    chainTasks_.clear();
    attackWork_.clear();
    endChainTasks_.clear();
    work_.clear();
    DeleteAllObjects();
}

// Empties the cells without deleting what they point to, so old pieces have to be gone already;
// ClearField calls DeleteAllObjects first for that reason. It then writes each cell's own
// coordinates and index and puts the walls back.
void GumoFieldBase::ResetGrid() {
    for (uint32_t y = 0; y < height_; ++y) {
        for (uint32_t x = 0; x < width_; ++x) {
            Cell& c = cells_[y * width_ + x];
            c.kind = 0;
            c.piece = nullptr;
            c.x = static_cast<uint8_t>(x);
            c.y = static_cast<uint8_t>(y);
            c.index = static_cast<uint16_t>(y * width_ + x);
        }
    }
    // Walls end up as a bare cell kind with no piece, since CreateObject makes pieces for playing
    // cells only. Falls and group searches therefore stop at the field's edge without extra range
    // tests.
    for (uint32_t y = 0; y < height_; ++y) {
        CreateObject(0, static_cast<int>(y), kWall, 0);
        CreateObject(static_cast<int>(width_ - 1), static_cast<int>(y), kWall, 0);
    }
    for (uint32_t x = 0; x < width_; ++x) CreateObject(static_cast<int>(x), static_cast<int>(height_ - 1), kWall, 0);
}

// A marked column ends the player's life when its cell in row 3, the top row on display, is
// occupied at a turn check (IsDead). Column 3 is marked by default, and column 4 joins it under
// kRuleCharacterTables.
void GumoFieldBase::SetupDeathColumns() {
    std::fill(deathColumn_.begin(), deathColumn_.end(), 0);
    if (width_ > 3) deathColumn_[3] = 1;
    if (Rule().Has(kRuleCharacterTables) && width_ > 4) deathColumn_[4] = 1;
}

void GumoFieldBase::ResetStatistics() {
    totalErased_ = 0;
    for (auto& v : chainStats_) v = 0;
    allClearStat_ = 0;
    allClearCount_ = 0;
    for (auto& v : colourStats_) v = 0;
    minChainReached_ = 0;
    for (auto& v : continuation_) v = 0;
    quickDrops_ = 0;
}

void GumoFieldBase::AddListener(GumoFieldListener* l) { listeners_.push_back(l); }

// Removes one entry per call: a listener that was added twice is called twice and needs two
// removals. An unknown listener is ignored.
void GumoFieldBase::RemoveListener(GumoFieldListener* l) {
    auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it != listeners_.end()) listeners_.erase(it);
}

void GumoFieldBase::SetEraseCallback(void (*fn)(Cell*, void*), void* context) {
    eraseCallback_ = fn;
    eraseCallbackContext_ = context;
}

void GumoFieldBase::SetLandCallback(void (*fn)(int, int, void*), void* context) {
    landCallback_ = fn;
    landCallbackContext_ = context;
}

void GumoFieldBase::NotifyPieceLanded(int column, int row) {
    if (landCallback_ != nullptr) landCallback_(column, row, landCallbackContext_);
}

// ===================================================================== cells

bool GumoFieldBase::IsCellEmpty(int x, int y) const {
    const Cell* c = GetCell(x, y);
    return c != nullptr && c->kind == 0;
}

bool GumoFieldBase::IsDeathColumn(int x) const {
    return x >= 0 && x < static_cast<int>(width_) && deathColumn_[x] != 0;
}

uint32_t GumoFieldBase::GetColumnHeight(int x) const {
    return x >= 0 && x < static_cast<int>(width_) ? columnHeight_[x] : 0;
}

// Columns count from 1 here, as in the grid, while the array starts at 0. The walls and anything
// outside read as 0, and SetColumnOffset ignores them.
float GumoFieldBase::GetColumnOffset(int x) const {
    return x >= 1 && x <= static_cast<int>(columns_) ? columnOffset_[x - 1] : 0.0f;
}

void GumoFieldBase::SetColumnOffset(int x, float v) {
    if (x >= 1 && x <= static_cast<int>(columns_)) columnOffset_[x - 1] = v;
}

float GumoFieldBase::GetRowValue(int y) const {
    return y >= 1 && y <= static_cast<int>(rowValues_.size()) ? rowValues_[y - 1] : 0.0f;
}

void GumoFieldBase::SetRowValue(int y, float v) {
    if (y >= 1 && y <= static_cast<int>(rowValues_.size())) rowValues_[y - 1] = v;
}

float GumoFieldBase::GetRowEffectValue(int row) const { return GetRowValue(row); }

// ===================================================================== speed and level

void GumoFieldBase::SetFallSpeedLevel(uint32_t level) {
    // A level above 99 counts as one more sub-level at level 99. Past 99 the sub-level goes back
    // to 90, so further calls keep cycling through 90 to 99.
    if (level > 99) {
        uint32_t s = subLevel_ + 1u;
        if (s > 99) s = 90;
        subLevel_ = static_cast<uint8_t>(s);
        level = 99;
    }
    speedLevel_ = static_cast<uint8_t>(level);
    float v = FallTableValue(level);
    // Taken from the table speed before the scaling below, so a tall field gets the same lock
    // delay as a 12-row one.
    lockDelay_ = LockDelayFor(v);
    const uint32_t visibleRows = height_ - 3 - 1;
    // At speeds above 512 a field of more than 12 rows falls faster in proportion, so the drop
    // takes about as long: 24 rows at 1024 become 2048, which is 8 cells per step.
    if (v > 512.0f && visibleRows > 12) v = v * static_cast<float>(visibleRows) / 12.0f;
    fallStep_ = v / 256.0f;
    SetSubLevel(subLevel_);
    levelUpCounter_ = 0;
}

// Under kRuleSubLevelSpeedUp each sub-level adds 8/256 to the speed: 50 gives 256 + 400 = 656, a
// factor of about 2.56, and from 96 on it stays at the limit of 1024, four times normal speed.
// Without the rule only the number is stored.
void GumoFieldBase::SetSubLevel(uint32_t value) {
    subLevel_ = static_cast<uint8_t>(value > 99 ? 99 : value);
    if (Rule().Has(kRuleSubLevelSpeedUp)) {
        speedUp_ = std::min(256.0f + 8.0f * subLevel_, 1024.0f);
        UpdateSpeed();
    }
}

// speedUp_ is in 1/256, so 256 leaves the base speed as it is. Whoever changes baseSpeed_ or
// speedUp_ has to call this, since the waits read speedFactor_.
void GumoFieldBase::UpdateSpeed() { speedFactor_ = baseSpeed_ * speedUp_ / 256.0f; }

void GumoFieldBase::SetLevel(uint32_t value) {
    const uint32_t v = value > 99 ? 99 : value;
    level_ = static_cast<uint8_t>(v);
    speedLevel_ = static_cast<uint8_t>(v);
    SetFallSpeedLevel(v);
}

void GumoFieldBase::LevelUp() {
    if (speedLevel_ < 99) ++speedLevel_;
    // The sound belongs to the step onto a multiple of ten, for example 9 to 10, so it is tested
    // before level_ goes up.
    if (level_ < 99 && (level_ + 1) % 10 == 0) PlayFieldSe(26);
    if (level_ < 99) ++level_;
    SetFallSpeedLevel(level_);
}

// Adds the erased count of the link's score until the threshold is reached. One call raises the
// level by one at most, and a surplus is lost, because LevelUp clears the counter through
// SetFallSpeedLevel. The sum stops at 255 to fit the byte.
void GumoFieldBase::CountForLevelUp() {
    if (owner_->IsCpu() || !Rule().Has(kRuleLevelUpByErase)) return;
    Score::Base* score = owner_->GetScore();
    const uint32_t n = levelUpCounter_ + (score ? score->GetErased() : 0);
    levelUpCounter_ = static_cast<uint8_t>(n > 255 ? 255 : n);
    if (levelUpCounter_ >= levelUpThreshold_) LevelUp();
}

// Also drops any sub-level speed-up back to normal; it returns with the next SetSubLevel call
// under its rule.
void GumoFieldBase::SetBaseSpeed(float f) {
    baseSpeed_ = f;
    speedUp_ = 256.0f;
    UpdateSpeed();
}

void GumoFieldBase::LoadTuning() {
    // Read again only when the registry may have changed: the same values would be read.
    const TuningStamp stamp = CurrentTuningStamp();
    // Entries that are missing, negative or not finite leave the earlier value in place, so the
    // waits stay usable when the registry is empty.
    if (stamp.Unchanged(tuningStamp_)) return;
    tuningStamp_ = stamp;
    int32_t v = 0;
    if (TuningInt("SeWaitFrame", &v) && v >= 0) seWait_ = static_cast<uint32_t>(v);
    if (TuningInt("FireWaitFrame", &v) && v >= 0) fireWait_ = static_cast<uint32_t>(v);
    if (TuningInt("EffectWaitFrame", &v) && v >= 0) effectWait_ = static_cast<uint32_t>(v);
    if (TuningInt("ControllWaitFrame", &v) && v >= 0) controlWait_ = static_cast<uint32_t>(v);
    float f = 0.0f;
    if (TuningFloat("OjamaFallPowerRatio", &f) && std::isfinite(f)) fallPowerRatio_ = f;
}

// ===================================================================== one step

bool GumoFieldBase::Update() {
    // Kept so that HoldFrame can undo the countdowns of this step.
    savedStepWait_ = wait_;
    savedTurnDelay_ = turnDelay_;
    ++stepCounter_;
    framesConsumed_ = 0;
    stepActive_ = true;

    UpdateBlink();
    // Turn step 2 is the one in which the player moves the pair. Online it may go on only when the
    // owner allows it; otherwise the step is held before anything has moved.
    const bool gated = IsPlaying() && controllerMode_ && !paused_ && turnDelay_ == 0 && turnStep_ == 2;
    if (gated && !owner_->CanStepOnline()) HoldFrame();

    // The resolve cycle runs before the turn cycle, so a cycle that ends here and calls
    // StartTurn(true) begins its turn delay in the same step.
    if (stepActive_ && resolveMode_ && state_ != kResetting && !paused_) StepResolve();
    RunWorkTasks();
    LoadTuning();

    if (stepActive_ && IsPlaying()) {
        if (owner_->IsFinished()) {
            // The request turns a playing field to kFinishPending, and the test further down can
            // complete it in this same step.
            RequestFinish();
            controllerMode_ = false;
            resolveMode_ = false;
        } else if (controllerMode_ && !paused_) {
            StepTurn();
        }
    }

    // A held step runs again next frame: a death or finish taken in it would come a step early on
    // the copy of a player run by another peer (before that step's operation arrived).
    if (stepActive_) {
        if (state_ == kDeathPending) {
            if (!owner_->IsOnline() || owner_->SendFieldStep(1)) Die();
            else HoldFrame();
        } else if (state_ == kFinishPending) {
            if (!owner_->IsOnline() || owner_->ConfirmFinish()) Finish();
            else HoldFrame();
        } else if (state_ == kKnockedOut) {
            if (owner_->GetGameType() == 2 && owner_->MayBeDecided()) LoseByAttack();
        }
    }

    if (stepActive_) {
        // The pieces are updated after both cycles, so the phases see moving_ and erasing_ as the
        // previous step left them, plus what they set themselves. The preview has to follow,
        // because the rebuild clears the marks of the pieces in the column lists.
        RebuildColumns();
        MarkErasePreview();
        switch (state_) {
            case kResetting:
            case kBlownOut: UpdateSpin(); break;
            case kLosing: UpdateLoseFall(); break;
            case kWon:
            case kDone: break;
            default: UpdateWobble(); break;
        }
    }
    // True from the step in which the field is done; the caller can use it to stop stepping.
    return state_ == kDone;
}

// Takes the current step back so that it runs again next frame. Only the step counter, the wait
// and the turn delay are restored, so a phase should ask to hold before it makes changes that must
// not happen twice. Further calls in the same step do nothing, which keeps the counter from
// dropping twice.
void GumoFieldBase::HoldFrame() {
    if (!stepActive_) return;
    owner_->OnStepHeld();
    stepActive_ = false;
    if (stepCounter_ > 0) --stepCounter_;
    wait_ = savedStepWait_;
    turnDelay_ = savedTurnDelay_;
}

void GumoFieldBase::SetWait(float w) {
    wait_ = w;
    initialWait_ = w;
    savedWait_ = static_cast<float>(framesConsumed_) * speedFactor_ + w;
}

// True while the wait still runs. At speed 1 a wait of 3 returns true twice and false on the third
// call; at speed 2 it is over on the second. A negative speed counts back up toward initialWait_
// and holds until that start is reached.
bool GumoFieldBase::ConsumeWait() {
    ++framesConsumed_;
    if (speedFactor_ < 0.0f) {
        if (wait_ < initialWait_) {
            wait_ -= speedFactor_;
            if (wait_ < initialWait_) return true;
            wait_ = 0.0f;  // reached its start: the wait is over
        }
        return false;
    }
    if (wait_ > 0.0f) {
        wait_ -= speedFactor_;
        if (wait_ > 0.0f) return true;
        wait_ = 0.0f;
    }
    return false;
}

// ===================================================================== resolve cycle

void GumoFieldBase::StepResolve() {
    // The cases stand in running order, not by number: 1, 0, 2, 4, 6, 8, 9, 10. Each falls through
    // when its phase has moved on as expected, so phases with nothing to wait for share a step.
    // Phase 1 leads back to 0, which repeats fall and check for each link of a chain.
    if (ConsumeWait()) return;
    switch (phase_) {
        case 1:
            ResolveWaitErase();
            if (!IsResolvePhase(0)) break;
            [[fallthrough]];
        case 0:
            ResolveFall();
            if (!IsResolvePhase(2)) break;
            [[fallthrough]];
        case 2:
            ResolveCheck();
            if (!IsResolvePhase(4)) break;
            [[fallthrough]];
        case 4:
            ResolveAllClear();
            // ResolveAllClear moves to phase 8, so the step ends here and the garbage phase starts
            // in the next one.
            if (!IsResolvePhase(6)) break;
            [[fallthrough]];
        case 6:
            // Two rule hooks, empty in these fields.
            if (IsResolvePhase(6) || IsResolvePhase(7)) break;
            if (!IsResolvePhase(8)) break;
            [[fallthrough]];
        case 8:
            ResolveDropGarbage();
            if (!IsResolvePhase(9)) break;
            [[fallthrough]];
        case 9:
            phase_ = 10;  // ResolveAfterDrop
            [[fallthrough]];
        case 10:
            ResolveSettle();
            break;
        case 5:
            ResolveWaitSeed();
            break;
        default:
            break;
    }
}

void GumoFieldBase::ResolveWaitErase() {
    // StartChainEffect sets the hold, and the link's ChainEffectTask releases it once the attack
    // is out and the fire wait has passed. Until then the pieces above the gap do not start to
    // fall.
    if (eraseHold_ == 0) phase_ = 0;
}

void GumoFieldBase::ResolveFall() {
    // Falls start only after all erasing pieces are gone and nothing moves; earlier, pieces would
    // be dropped onto cells that are still being cleared.
    if (erasing_ || moving_) return;
    StartFalls(false);
    if (Score::Base* s = owner_->GetScore()) s->MakeScoreDigits();
    phase_ = 2;
}

uint32_t GumoFieldBase::EraseCountRule() const { return Rule().eraseCount; }

void GumoFieldBase::ResolveCheck() {
    if (moving_) return;
    // Online, only a link about to erase (and so to attack) waits until the others have caught
    // up; a field that finds nothing goes on at once.
    const bool erases = !owner_->IsOnline() || CheckErase(true);
    // The probe marks nothing, so when the step is held here the field is unchanged and the next
    // frame can test again. Offline the wait is asked for without a probe.
    if (erases && !owner_->WaitFrameLead(0)) {
        HoldFrame();
        return;
    }
    // Garbage merges into big blocks before the real check, so blocks exist by the time
    // neighbouring groups erase.
    MergeBigGarbage();
    if (!CheckErase(false)) {
        phase_ = 4;
        EndChain();
        return;
    }
    erasedThisTurn_ = true;
    // CheckErase has already raised chainCount_, which the score uses, and the attack worked out
    // in StartChainEffect reads the score. The three calls have to stay in this order.
    ScoreLink();
    StartChainEffect();
    const RuleBlock& r = Rule();
    // Once the chain reaches minChain, the player's pending garbage is held back for this cycle:
    // ResolveDropGarbage skips the drop, and TurnSpawn lifts the hold with the next pair.
    if (r.Has(kRuleMinChainAttack) && !r.Has(kRuleNoGarbageHold) && chainCount_ >= r.minChain) {
        owner_->SetGarbageHold(true);
        ++minChainReached_;
    }
    // A lesson's script hears of every erasing link ("chain start") and of the chain's end
    // (EndChain).
    owner_->LessonChainHook(false);
    phase_ = 1;
}

void GumoFieldBase::ResolveAllClear() {
    // The field has to be empty because of an erase in this cycle; an empty field alone does not
    // count. Any other result also withdraws a pending all clear.
    if (erasedThisTurn_ && IsAllClear()) {
        CountAllClear();
        OnAllClear();
    } else {
        allClearPending_ = false;
    }
    phase_ = 8;
    erasedThisTurn_ = false;
}

bool GumoFieldBase::WaitDropLead() { return owner_->WaitFrameLead(owner_->IsOnline() ? 23u : 0u); }

void GumoFieldBase::ResolveDropGarbage() {
    // The wait comes before all changes, so a held step does not shift droppedThisTurn_ into
    // droppedLastTurn_ twice.
    if (!WaitDropLead()) {
        HoldFrame();
        return;
    }
    droppedLastTurn_ = droppedThisTurn_;
    droppedThisTurn_ = false;
    const uint32_t n = owner_->GarbageDueNow();
    for (auto& a : sourceAmounts_) a = 0;
    // With garbage on hold the due amount stays with the owner, and the phase goes on without a
    // drop.
    if (!owner_->GetGarbageHold() && n != 0) {
        DropGarbage(garbageKind_, dropLimit_);
        droppedThisTurn_ = true;
    }
    phase_ = 9;
}

void GumoFieldBase::ResolveSettle() {
    // Waits for the garbage to land and for the column and damage shakes to end, so the next pair
    // does not appear over a moving stack.
    if (moving_ || !IsShakeIdle()) return;
    if (DropChainSeed()) {
        // A stored pattern was dropped: phase 5 waits for its pieces to land before the turn
        // starts. Without a pattern the cycle ends at once.
        phase_ = 5;
        return;
    }
    EndResolve();
}

void GumoFieldBase::ResolveWaitSeed() {
    if (!erasing_ && !moving_) EndResolve();
}

void GumoFieldBase::EndResolve() {
    // Garbage that has just landed gets merged here, before the player's next turn.
    MergeBigGarbage();
    StartTurn(true);
}

bool GumoFieldBase::DropChainSeed() {
    if (state_ >= kFinished || !owner_->HasChainSeed()) return false;
    if (!owner_->DropChainSeed()) return false;
    owner_->OnCpuGarbageFell();
    owner_->RefreshEntertainment();
    return true;
}

// ===================================================================== turn cycle

void GumoFieldBase::StartTurn(bool controller) {
    // Hands control to the turn cycle (true) or the resolve cycle (false). Each branch sets both
    // mode flags, so the two cycles are not active together. A state past kFinishPending stops
    // both, which keeps a finished or lost field from starting another turn.
    phase_ = 0;
    turnStep_ = 6;
    if (state_ > kFinishPending) {
        controllerMode_ = false;
        resolveMode_ = false;
    } else if (controller) {
        controllerMode_ = true;
        resolveMode_ = false;
        turnDelay_ = controlWait_;
    } else {
        resolveMode_ = true;
        controllerMode_ = false;
    }
}

void GumoFieldBase::StepTurn() {
    // A delay of n skips n calls of the turn cycle; HoldFrame gives the count back when the step
    // is held.
    if (turnDelay_ > 0) {
        --turnDelay_;
        return;
    }
    switch (turnStep_) {
        case 6:
            // holdTurn_ keeps the turn parked at step 6 until ReleaseHeldTurn moves it to step 0.
            if (!holdTurn_) turnStep_ = 0;
            if (turnStep_ != 0) break;
            owner_->SetPlayerState(0);
            [[fallthrough]];
        case 0:
            TurnCheckDeath();
            if (turnStep_ != 1) break;
            owner_->SetPlayerState(1);
            [[fallthrough]];
        case 1:
            TurnSpawn();
            // TurnSpawn leaves the step at 1 while something is not ready, and the next step asks
            // again.
            if (turnStep_ == 1) break;
            shapeFrame_ = owner_->GetFrame();
            [[fallthrough]];
        case 2:
            // StepPair returns false while the pair is still in play. Once it is true, the
            // remaining steps run in the same call unless TurnSettle has to wait.
            if (!owner_->StepPair()) break;
            turnStep_ = 3;
            [[fallthrough]];
        case 3:
            owner_->OnCpuAfterLanding();
            owner_->RefreshEntertainment();
            // The prediction is made once the pair has landed and before any link erases.
            // SendAttack and the chain cut-in compare the running chain with it to recognise the
            // last link.
            SimulateChain();
            turnStep_ = 4;
            owner_->SetPlayerState(0);
            [[fallthrough]];
        case 4:
            turnStep_ = 5;
            if (owner_->HasEntertainmentSimulator() && predictedChain_ != 0) {
                for (GumoFieldListener* l : listeners_) l->OnHintReset();
            }
            [[fallthrough]];
        case 5:
            TurnSettle();
            // TurnSettle succeeds by calling StartTurn, which sets the step to 6; a step still at
            // 5 means that pieces are moving.
            if (turnStep_ == 5) break;
            owner_->SetPlayerState(2);
            owner_->ResetInputDelay();
            break;
        default:
            break;
    }
}

void GumoFieldBase::TurnCheckDeath() {
    if (!IsDead()) {
        owner_->OnCpuNewTurn();
        owner_->RefreshEntertainment();
        owner_->OnTurnBegin();
        turnStep_ = 1;
        return;
    }
    deathSeen_ = 1;
    // A blocked top ends the life only after erasing, movement and shakes are over. Until then the
    // step stays at 0 and the test repeats. Online the event has to be sent before KnockOut runs,
    // or the step is held.
    if (erasing_ || moving_ || !IsShakeIdle()) return;
    if (owner_->IsOnline() && !owner_->SendFieldStep(0)) {
        HoldFrame();
        return;
    }
    KnockOut();
}

void GumoFieldBase::TurnSpawn() {
    owner_->BufferPairInput();
    // All tests come before the first change, so waiting for the next pair's display or for the
    // computer player leaves nothing half done.
    if (owner_->IsNextBusy()) return;
    if (owner_->IsCpu() && !owner_->IsThinkerReady()) return;
    if (owner_->HasEntertainmentSimulator()) {
        const void* hints = owner_->GetHintRecord();
        for (GumoFieldListener* l : listeners_) l->OnPairSpawned(hints);
    }
    owner_->SpawnPair();
    owner_->SetGarbageHold(false);
    offsetFlag_ = false;
    owner_->NotifyTutorialPhase(3);
    turnStep_ = 2;
}

void GumoFieldBase::TurnSettle() {
    if (erasing_ || moving_) return;
    owner_->NotifyTutorialPhase(4);
    StartTurn(false);
    // Set after StartTurn so that the resolve cycle begins with a short wait, and with
    // initialWait_ matching it.
    SetWait(1.0f);
}

// Row 3 of the marked columns decides while the field is in play. Resetting, finishing, finished
// and won fields are not dead even with a piece there; states after kWon count as dead without
// looking at the cells.
bool GumoFieldBase::IsDead() const {
    if (state_ == kResetting || state_ == kFinishPending || (state_ >= kFinished && state_ <= kWon)) return false;
    if (state_ > kWon) return true;
    for (uint32_t x = 1; x <= columns_; ++x) {
        if (deathColumn_[x] && GetCell(static_cast<int>(x), 3)->kind != 0) return true;
    }
    return false;
}

bool GumoFieldBase::DeathCellHasGarbage() const {
    for (uint32_t x = 1; x <= columns_; ++x) {
        if (deathColumn_[x] && GetCell(static_cast<int>(x), 3)->kind == kGarbage) return true;
    }
    return false;
}

// True when no hold was set or the parked turn has been released. False means that the field has
// not yet reached the waiting point, so the caller has to ask again.
bool GumoFieldBase::ReleaseHeldTurn() {
    if (!holdTurn_) return true;
    if (!IsWaitingTurn()) return false;
    turnStep_ = 0;
    return true;
}

// ===================================================================== life

void GumoFieldBase::Start() {
    if (state_ == kCreated) state_ = kPlaying;
}

// Blows the pieces off and lets the field spin back to play. A field that is not playing only gets
// its phase set to 10 and keeps its pieces.
void GumoFieldBase::Reset() {
    if (state_ != kPlaying) {
        phase_ = 10;
        return;
    }
    for (uint32_t x = 1; x <= columns_; ++x) {
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext()) p->SetState(Obj::kBlow);
    }
    owner_->SetGarbageHold(false);
    StartTurn(false);
    spinCountdown_ = 0;
    std::fill(loseFallSpeed_.begin(), loseFallSpeed_.end(), 0.0f);
    spinSpeed_ = 0;
    // StartTurn left the phase at 0. The resolve cycle rests while the state is kResetting; after
    // UpdateSpin returns it to kPlaying, phase 10 goes straight to settling and from there to a
    // new turn.
    phase_ = 10;
    state_ = kResetting;
}

// A request does not act at once: the life part of Update turns it into Die, online only after the
// step has been sent. Losing and later states ignore it.
void GumoFieldBase::RequestDeath() {
    if (state_ < kLosing) state_ = kDeathPending;
}

void GumoFieldBase::RequestFinish() {
    if (state_ == kPlaying) state_ = kFinishPending;
}

void GumoFieldBase::Finish() {
    if (state_ == kPlaying || state_ == kFinishPending) {
        // During the player's turn the prediction is cleared; a chain that is still resolving
        // keeps its prediction and its count.
        if (controllerMode_) ResetChainState();
        state_ = kFinished;
        owner_->MarkFinishFrame();
        owner_->SetPlayerState(2);
    }
    for (GumoFieldListener* l : listeners_) l->OnFieldFinished();
}

void GumoFieldBase::SetWon() {
    if (state_ == kFinished) {
        state_ = kWon;
        spinCountdown_ = 0;
    }
}

void GumoFieldBase::Win() {
    if (Effect::Base* e = owner_->GetEffect()) e->PlayWinFont(owner_->GetIndex());
    if (CutIn::Base* c = owner_->GetCutIn()) c->PlayCharacterCutIn(owner_->GetIndex(), 1, 5, 30);
    state_ = kWon;
    spinCountdown_ = 0;
}

void GumoFieldBase::PlayLose() {
    if (owner_->GetGameType() == 6) return;
    if (owner_->GetGameType() == 2 && !owner_->IsLocalPlayerSlot()) return;
    if (Effect::Base* e = owner_->GetEffect()) e->PlayLoseFont(owner_->GetIndex());
    if (CutIn::Base* c = owner_->GetCutIn()) c->PlayCharacterCutIn(owner_->GetIndex(), 0, 5, 30);
}

// Ends the player's play after a blocked top. When the round may already be decided the field
// loses at once; otherwise it waits in kKnockedOut, which Update resolves later in game type 2.
// The guard makes a second call harmless.
void GumoFieldBase::KnockOut() {
    if (state_ >= kLosing) return;
    owner_->RecordEndFrame();
    // Zeroed before ResetChainState, which copies the count to lastChain_; a knocked-out player
    // therefore reports a last chain of 0.
    chainCount_ = 0;
    ResetChainState();
    owner_->SetGarbageHold(false);
    if (Score::Base* s = owner_->GetScore()) s->MakeScoreDigits();
    owner_->SetPlayerState(2);
    if (owner_->MayBeDecided()) {
        Lose();
    } else {
        owner_->SetPlayerReaction(6);
        state_ = kKnockedOut;
    }
    for (GumoFieldListener* l : listeners_) l->OnFieldKnockedOut();
}

void GumoFieldBase::Die() {
    owner_->RecordEndFrame();
    chainCount_ = 0;
    ResetChainState();
    owner_->SetGarbageHold(false);
    if (Score::Base* s = owner_->GetScore()) s->MakeScoreDigits();
    owner_->SetPlayerState(2);
    Lose();
}

void GumoFieldBase::NotifyHintReset() {
    owner_->ResetEntertainment();
    for (GumoFieldListener* l : listeners_) l->OnHintReset();
}

void GumoFieldBase::Lose() {
    if (state_ == kLosing || state_ == kBlownOut || state_ == kDone) return;
    controllerMode_ = false;
    resolveMode_ = false;
    if (owner_->GetGameType() == 6) {
        state_ = kDone;
        return;
    }
    owner_->SetPlayerReaction(7);
    StopShakes();
    RefreshBigGarbage();
    // Gives every column a different start delay as a negative speed. Six columns give s = 2 and a
    // pool of 0, -2, -4, -6, -8, -10, dealt out in random order; UpdateLoseFall adds 1 per step
    // until the value is no longer negative. Twelve columns give s = 1, and fewer than six also
    // use 1 instead of dividing by zero.
    int step = static_cast<int>(columns_ / 6u);
    float s = step > 0 ? 2.0f / static_cast<float>(step) : 1.0f;
    if (s <= 0.0f) s = 1.0f;
    std::vector<float> pool(columns_);
    for (uint32_t i = 0; i < columns_; ++i) pool[i] = -s * static_cast<float>(i);
    for (uint32_t i = 0; i < columns_; ++i) {
        const uint32_t k = owner_->GlobalRand(static_cast<uint32_t>(pool.size()));
        // Guards the index should the owner return a number outside the range; erasing the entry
        // makes sure that each delay is used once.
        const uint32_t idx = k < pool.size() ? k : static_cast<uint32_t>(pool.size() - 1);
        loseFallSpeed_[i] = pool[idx];
        pool.erase(pool.begin() + idx);
    }
    if (!owner_->IsCpu()) owner_->Vibrate(18);
    state_ = kLosing;
    fieldDrop_ = 0.0f;
    dropSpeed_ = 0.0f;
    spinSpeed_ = 0;
    NotifyHintReset();
    owner_->RequestPlayerEvent();
}

void GumoFieldBase::LoseByAttack() {
    if (state_ == kLosing || state_ == kBlownOut || state_ == kDone) return;
    // Being blown out needs exactly two players and an opponent whose last chain was longer than
    // 1; every other case is an ordinary loss.
    if (owner_->GetPlayerCount() != 2 || owner_->OpponentLastChain() <= 1) {
        Lose();
        return;
    }
    controllerMode_ = false;
    resolveMode_ = false;
    if (owner_->GetGameType() == 6) {
        state_ = kDone;
        return;
    }
    owner_->SetPlayerReaction(7);
    StopShakes();
    RefreshBigGarbage();
    for (uint32_t x = 1; x <= columns_; ++x) {
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext()) {
            if (p->IsPiece()) p->SetState(Obj::kBlow);
        }
    }
    state_ = kBlownOut;
    blownOut_ = true;
    // Added to a 16-bit angle, 0xEB00 is the same as taking off 0x1500, a backward turn of about
    // 29.5 degrees per step. UpdateSpin starts to change the speed when the countdown of 60 has
    // come down to 30.
    spinSpeed_ = 0xEB00;
    spinCountdown_ = 60;
    NotifyHintReset();
    owner_->RequestPlayerEvent();
    if (Effect::Base* e = owner_->GetEffect()) e->PlayLoseByAttack(owner_->GetIndex(), 60.0f);
}

void GumoFieldBase::Terminate() {
    state_ = kDone;
    visible_ = false;
}

// ===================================================================== work items

void GumoFieldBase::RunWorkTasks() {
    // Items added while running (none today) run from the next step on.
    const size_t n = chainTasks_.size();
    // Finished tasks are removed by closing the gaps in place, which keeps the order of the rest.
    // Tasks appended meanwhile lie at or past n: they are moved along but not run.
    size_t write = 0;
    for (size_t i = 0; i < chainTasks_.size(); ++i) {
        if (i < n && !chainTasks_[i]->Execute()) {
            chainTasks_[i].reset();
            continue;
        }
        if (write != i) chainTasks_[write] = std::move(chainTasks_[i]);
        ++write;
    }
    chainTasks_.resize(write);
    // An attack that lands may send another on; that one runs from the next step on.
    const size_t attacks = attackWork_.size();
    // Erasing moves the next item to position i, so i goes on only when an item stays, and seen
    // counts the items that were there at the start. With three items of which the first ends, i
    // stays 0 and the other two still run once each.
    for (size_t i = 0, seen = 0; seen < attacks; ++seen) {
        if (!attackWork_[i]->Execute()) {
            attackWork_.erase(attackWork_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    RunEndChainTasks();
    // Items added while running (a work item may add another) run from the next step on.
    size_t left = work_.size();
    for (size_t i = 0; left > 0; --left) {
        if (!work_[i]->Execute()) {
            work_.erase(work_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void GumoFieldBase::AddWork(std::unique_ptr<FieldWork> work) {
    if (work) work_.push_back(std::move(work));
}

void GumoFieldBase::AddAttackWork(std::unique_ptr<FieldWork> attack) {
    if (attack) attackWork_.push_back(std::move(attack));
}

void GumoFieldBase::AddEndChainTask(std::unique_ptr<EndChainTask> task) {
    // Runs the task once at once; one that is already over is not stored, and a null task is
    // ignored.
    if (task && task->Execute()) endChainTasks_.push_back(std::move(task));
}

void GumoFieldBase::RunEndChainTasks() {
    for (size_t i = 0; i < endChainTasks_.size();) {
        if (!endChainTasks_[i]->Execute()) {
            endChainTasks_.erase(endChainTasks_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool GumoFieldBase::WaitFrameLeadEx(uint32_t cap, uint32_t frames) {
    if (owner_->WaitFrameLeadEx(cap, frames)) return true;
    HoldFrame();
    return false;
}

uint32_t GumoFieldBase::GetChainEffectTaskCount() const { return static_cast<uint32_t>(chainTasks_.size()); }

// Carries one erasing link from sound to attack. Start frame, speed and waits are copied when the
// link erases, so a later change of speed or tuning does not move its times; link values such as
// the chain number come from the record, because the field may be further on by then.
ChainEffectTask::ChainEffectTask(GumoFieldBase* field, Vec2 position, const LinkRecord& record,
                                 uint32_t seWait, uint32_t effectWait, uint32_t fireWait, bool counter)
    : field_(field),
      record_(record),
      position_(position),
      counter_(counter),
      startFrame_(field->GetPlayer()->GetFrame()),
      speed_(field->GetSpeed()),
      seWait_(seWait),
      effectWait_(effectWait),
      fireWait_(fireWait) {}

// The waits shrink as the speed grows: a link started at frame 100 with a wait of 24 is due at
// frame 112 at speed 2.
float ChainEffectTask::Due(uint32_t wait) const {
    return static_cast<float>(startFrame_) + static_cast<float>(wait) / SafeSpeed(speed_);
}

bool ChainEffectTask::Execute() {
    FieldOwner* owner = field_->GetPlayer();
    // Keeps the task without any progress while the owner is not running; leaving play, tested
    // next, drops it.
    if (!owner->IsRunning()) return true;
    if (owner->GetPlayerStateValue() > 3 || field_->IsOut()) return false;
    const float frame = static_cast<float>(owner->GetFrame());
    if (step_ == 0) step_ = 1;
    if (step_ == 1 && frame >= Due(seWait_)) {
        if (record_.chain >= 1) owner->PlayPlayerSe(std::min<uint32_t>(record_.chain - 1, 6));
        if (!counter_) field_->PlayChainCutIn(record_.chain, record_.predicted);
        step_ = 2;
    }
    // Also leaves step 1, so when the effect wait is shorter than the sound wait the link goes on
    // without its sound and cut-in.
    if ((step_ == 1 || step_ == 2) && frame >= Due(effectWait_)) step_ = 3;
    if (step_ == 3) {
        // The test comes before the effects, so a held step shows nothing twice. The task stays at
        // step 3 and tries again next frame.
        if (!owner->WaitFrameLead(0)) {
            field_->HoldFrame();
            return true;
        }
        field_->CountForLevelUp();
        if (counter_) field_->PlayCounterCutIn();
        field_->PlayChainCount(position_, record_.chain);
        step_ = 4;
    }
    if (step_ == 4) {
        // Flight time of the attack in frames: 24 at speed 1, 12 at speed 2, and never less than
        // 4, so a speed of 8 gives 4 instead of 3.
        const float t = 24.0f / SafeSpeed(speed_);
        const uint32_t travel = t >= 4.0f ? static_cast<uint32_t>(std::min(t, 65535.0f)) : 4u;
        field_->SendAttack(record_, travel);
        step_ = 5;
    }
    // The hold ends at the sum of both waits, counted from the start of the link. Releasing it
    // lets phase 1 go on to the next fall.
    if (step_ == 5 && frame >= Due(fireWait_ + effectWait_)) {
        field_->ReleaseEraseHold();
        return false;
    }
    return true;
}

EndChainTask::EndChainTask(std::unique_ptr<Link> link, uint32_t frame) : link_(std::move(link)), frame_(frame) {}

bool EndChainTask::Execute() {
    uint32_t frame = 0;
    // A missing receiver ends the task, as does a notification already sent. The task that has
    // just notified returns true once more and is removed on its next run.
    if (done_ || !link_ || !link_->ReceiverFrame(&frame)) return false;
    if (frame >= frame_) {
        link_->Notify(frame_);
        done_ = true;
    }
    return true;
}

// ===================================================================== chains

bool GumoFieldBase::IsLinkable(const Obj::GumoObjBase* piece) const {
    // The falling pair is not connectable by itself; while MarkErasePreview has it placed, its
    // pieces are listed in previewPieces_ and link as if they had landed.
    if (piece->IsConnectable()) return true;
    for (uint32_t i = 0; i < previewCount_; ++i)
        if (previewPieces_[i] == piece) return true;
    return false;
}

// Links a piece with its neighbours of the same cell kind and sets the bit on both sides, so links
// stay mutual; GroupSize follows them from either piece. Rows above 3 do not link, which keeps
// pieces above the display out of the groups.
void GumoFieldBase::Connect(Obj::GumoObjBase* piece) {
    if (!piece || !IsLinkable(piece) || piece->GetRow() < 3) return;
    piece->ClearLinks();
    const int x = piece->GetColumn();
    const int y = piece->GetRow();
    struct N { int dx, dy; uint8_t mine, theirs; };
    static const N kN[4] = {{0, -1, Obj::kLinkUp, Obj::kLinkDown},
                            {0, 1, Obj::kLinkDown, Obj::kLinkUp},
                            {-1, 0, Obj::kLinkLeft, Obj::kLinkRight},
                            {1, 0, Obj::kLinkRight, Obj::kLinkLeft}};
    for (const N& n : kN) {
        Cell* c = GetCell(x + n.dx, y + n.dy);
        if (!c || c->kind != piece->GetKind() || !c->piece || !IsLinkable(c->piece)) continue;
        // A neighbour above that is still more than half a cell over the top of the display does
        // not link yet.
        if (n.dy < 0 && c->piece->GetPosition().y < -0.5f) continue;
        piece->AddLinks(n.mine);
        c->piece->AddLinks(n.theirs);
    }
}

// Takes the matching bit off each linked neighbour first. Clearing this piece alone would leave
// its neighbours pointing at a cell that may be empty or hold another piece.
void GumoFieldBase::Disconnect(Obj::GumoObjBase* piece) {
    if (!piece || piece->GetRow() < 1) return;
    const int x = piece->GetColumn();
    const int y = piece->GetRow();
    struct N { uint8_t bit; int dx, dy; uint8_t reverse; };
    static const N kN[4] = {{Obj::kLinkDown, 0, 1, Obj::kLinkUp},
                            {Obj::kLinkUp, 0, -1, Obj::kLinkDown},
                            {Obj::kLinkRight, 1, 0, Obj::kLinkLeft},
                            {Obj::kLinkLeft, -1, 0, Obj::kLinkRight}};
    for (const N& n : kN) {
        if (!piece->HasLinks(n.bit)) continue;
        Cell* c = GetCell(x + n.dx, y + n.dy);
        if (c && c->piece) c->piece->RemoveLinks(n.reverse);
    }
    piece->ClearLinks();
}

void GumoFieldBase::ConnectAll() {
    for (uint32_t y = 3; y <= rows_ + 2; ++y)
        for (uint32_t x = 1; x <= columns_; ++x) Connect(GetCell(static_cast<int>(x), static_cast<int>(y))->piece);
}

void GumoFieldBase::DisconnectAll() {
    for (uint32_t y = 3; y <= rows_ + 2; ++y)
        for (uint32_t x = 1; x <= columns_; ++x) Disconnect(GetCell(static_cast<int>(x), static_cast<int>(y))->piece);
}

// Counts the pieces linked to this cell by a breadth-first walk in which groupQueue_ is both the
// work queue and the result. MarkGroupErase and MarkErasePreview read the queue afterwards, so it
// has to be used before the next call. The caller clears visited_; cells visited earlier are not
// counted again.
uint32_t GumoFieldBase::GroupSize(Cell* cell) {
    groupQueue_.clear();
    if (!cell) return 0;
    groupQueue_.push_back(cell->index);
    visited_[cell->index] = 1;
    uint32_t n = 1;
    for (size_t i = 0; i < groupQueue_.size(); ++i) {
        Cell& c = cells_[groupQueue_[i]];
        if (!c.piece) continue;
        const uint8_t links = c.piece->GetLinks();
        const int dirs[4][3] = {{Obj::kLinkDown, 0, 1}, {Obj::kLinkUp, 0, -1}, {Obj::kLinkRight, 1, 0}, {Obj::kLinkLeft, -1, 0}};
        for (const auto& d : dirs) {
            if (!(links & d[0])) continue;
            // An upward link from above row 3 is not followed, so the walk does not climb out
            // through the hidden rows.
            if (d[0] == Obj::kLinkUp && c.y < 3) continue;
            Cell* nb = GetCell(c.x + d[1], c.y + d[2]);
            if (!nb || visited_[nb->index] || nb->kind != c.kind) continue;
            visited_[nb->index] = 1;
            groupQueue_.push_back(nb->index);
            ++n;
        }
    }
    return n;
}

// Looks at each group once, from the top row down, and marks those with at least eraseCount
// pieces. All groups found in one call form one link and raise the chain by one, however many
// there are. A probe stops at the first group and changes no piece.
bool GumoFieldBase::CheckErase(bool probe) {
    if (IsOut()) return false;
    std::fill(visited_.begin(), visited_.end(), 0);
    const uint32_t eraseCount = EraseCountRule();
    Score::Base* score = owner_->GetScore();
    // A probe starts the link's counts afresh too; only the marking below is left out.
    if (score) score->BeginStep();
    erasedInLink_ = 0;
    for (auto& c : linkColours_) c = 0;
    bool result = false;
    for (uint32_t y = 3; y <= rows_ + 2; ++y) {
        for (uint32_t x = 1; x <= columns_; ++x) {
            Cell* cell = GetCell(static_cast<int>(x), static_cast<int>(y));
            Obj::GumoObjBase* p = cell->piece;
            if (!p || visited_[cell->index] || !p->IsConnectable() || p->GetLinks() == 0) continue;
            const uint32_t n = GroupSize(cell);
            if (n < eraseCount) continue;
            result = true;
            if (probe) return true;
            // Kinds 1 to 5 are the colours, so kind 3 sets entry 2; entries are flags and two
            // groups of one colour count as one.
            if (cell->kind >= 1 && cell->kind <= 5) linkColours_[cell->kind - 1] = 1;
            MarkGroupErase(cell, n);
            // Makes later phases wait already in this step; the flag is worked out again when
            // RebuildColumns runs.
            moving_ = true;
        }
    }
    if (result) {
        if (score) score->EndErase();
        SetChainCount(chainCount_ + 1u);
        mostInOneLink_ = std::max(mostInOneLink_, erasedInLink_);
        totalErased_ += erasedInLink_;
        uint32_t colours = 0;
        for (uint8_t c : linkColours_) colours += c;
        // Three counters, for links with two, three and four colours; a link of one or of five
        // colours is not counted.
        if (colours >= 2 && colours <= 4) ++colourStats_[colours - 2];
        if (chainCount_ == 1) {
            // Copied before the record is filled, because a record of kind 0 takes its colour mask
            // from firstLinkColours_.
            for (int i = 0; i < 5; ++i) firstLinkColours_[i] = linkColours_[i];
            ChainEventRecord r;
            FillChainRecord(r, 0, 0);
            owner_->RecordChainEvent(r);
        } else if (chainCount_ == 2) {
            // Reaching the second link credits the colours that began the chain, not those of the
            // link itself.
            for (int i = 0; i < 5; ++i) if (firstLinkColours_[i]) ++continuation_[i];
        }
    }
    return result;
}

void GumoFieldBase::MarkGroupErase(Cell* cell, uint32_t n) {
    if (Score::Base* s = owner_->GetScore()) s->AddErased(cell->kind, static_cast<int32_t>(n));
    const uint32_t c = cell->kind >= 1 && cell->kind <= 5 ? cell->kind : 0;
    const Vec2 p = cell->piece->GetPosition();
    // Half a cell is added to get the middle of the piece. Slot 0 takes groups that are not of
    // kinds 1 to 5; PlayEraseFire reads slots 1 to 5, and the chain effect uses the latest
    // position.
    erasePosition_[c] = {p.x + 0.5f, p.y + 0.5f};
    latestErasePosition_ = erasePosition_[c];
    // EraseCell may reach garbage only; the queue itself stays as GroupSize left it.
    const std::vector<uint16_t> queue(groupQueue_.begin(), groupQueue_.begin() + std::min<size_t>(n, groupQueue_.size()));
    // The pieces start in waves of five: a group of six gets delays of 0, 2, 4, 6, 8 and again 0.
    for (size_t i = 0; i < queue.size(); ++i) EraseCell(&cells_[queue[i]], 2u * static_cast<uint32_t>(i % 5));
}

void GumoFieldBase::EraseCell(Cell* cell, uint32_t delay) {
    // Only the four direct neighbours are reached, and a garbage neighbour does not pass the erase
    // on.
    EraseNeighbourGarbage(GetCell(cell->x, cell->y - 1));
    EraseNeighbourGarbage(GetCell(cell->x, cell->y + 1));
    EraseNeighbourGarbage(GetCell(cell->x - 1, cell->y));
    EraseNeighbourGarbage(GetCell(cell->x + 1, cell->y));
    if (cell->piece) {
        cell->piece->SetDelay(static_cast<float>(delay));
        cell->piece->SetState(Obj::kErase);
    }
    ++erasedInLink_;
    if (eraseCallback_) eraseCallback_(cell, eraseCallbackContext_);
}

void GumoFieldBase::EraseNeighbourGarbage(Cell* cell) {
    if (!cell || !cell->piece || !cell->piece->IsGarbage()) return;
    // The pieces report themselves to the score as they start to erase (only garbage that was
    // hard garbage counts).
    cell->piece->SetState(Obj::kErase);
    ++erasedInLink_;
}

// The old count is used up before it changes: the computer player's hook, maxChain_ and, through
// ResetChainState, lastChain_ all see it. A chain of 3 therefore enters maxChain_ with the call
// that sets the count back to 0, not with the one that sets 3.
void GumoFieldBase::SetChainCount(uint32_t n) {
    if (owner_->IsCpu() && n == 0) owner_->OnCpuChainEnded(chainCount_);
    maxChain_ = std::max(maxChain_, chainCount_);
    if (n == 0) ResetChainState();
    chainCount_ = static_cast<uint8_t>(n > 99 ? 99 : n);
}

void GumoFieldBase::ResetChainState() {
    lastChain_ = chainCount_;
    predictedChain_ = 0;
    predictedAttack_ = 0;
    attackStarted_ = false;
}

void GumoFieldBase::ScoreLink() {
    if (Score::Base* s = owner_->GetScore()) {
        s->ComputeScore(chainCount_);
        s->MakeStepDigits();
    }
}

uint32_t GumoFieldBase::ComputeAttack() {
    Score::Base* s = owner_->GetScore();
    return s ? s->ComputeGarbage(chainCount_, false) : 0;
}

void GumoFieldBase::StartChainEffect() {
    const uint32_t attack = ComputeAttack();
    // Added in 64 bits and limited to 0x7FFFFFFF, so a long chain cannot wrap the total to a small
    // or negative amount.
    accumulatedAttack_ = std::min<uint64_t>(static_cast<uint64_t>(accumulatedAttack_) + attack, 0x7FFFFFFFu);
    totalAttack_ = std::min<uint64_t>(static_cast<uint64_t>(totalAttack_) + attack, 0x7FFFFFFFu);
    MarkAttackStarted(attack);
    bool counter = false;
    if (chainCount_ > 2) {
        const uint32_t pending = owner_->GetPendingGarbage();
        peakPending_ = std::max(peakPending_, pending);
        // A counter attack needs a third link or later, a peak of more than 5 pending pieces and
        // an attack larger than what is still pending: peak 12, pending 4, attack 10 qualifies.
        // Clearing the peak keeps the next link from counting again on the old threat.
        if (Rule().Has(kRuleOffset) && peakPending_ > 5 && pending < attack) {
            counter = true;
            peakPending_ = 0;
        }
    }
    LinkRecord record;
    record.attack = attack;
    record.chain = chainCount_;
    record.predicted = predictedChain_;
    record.chainsDone = chainsDone_;
    chainTasks_.push_back(std::make_unique<ChainEffectTask>(this, latestErasePosition_, record, seWait_,
                                                            effectWait_, fireWait_, counter));
    // Stops phase 1 until the task just queued has released it.
    eraseHold_ = 1;
}

// Marks the point at which the chain starts to attack. Rule kind 0 takes the first link; other
// kinds wait for a link with an attack and, under the offset rule, for the pending garbage to be
// gone. The pending amount is recorded on the first change only.
void GumoFieldBase::MarkAttackStarted(uint32_t attack) {
    const bool was = attackStarted_;
    if (owner_->GetRuleKind() == 0) {
        attackStarted_ = true;
    } else if (attack != 0 && (owner_->GetPendingGarbage() == 0 || !Rule().Has(kRuleOffset))) {
        attackStarted_ = true;
    }
    if (!was && attackStarted_) SnapshotPending();
}

void GumoFieldBase::SnapshotPending() {
    peakPending_ = owner_->GetPendingGarbage();
    owner_->RefreshPlayerBytes();
}

void GumoFieldBase::SendAttack(const LinkRecord& record, uint32_t travel) {
    const uint32_t pending = owner_->GetPendingGarbage();
    // Compared with the prediction made at landing; the end estimate is made at this link, when
    // the rest of the fall is known.
    const bool last = record.chain == record.predicted;
    if (last) estimatedChainEnd_ = EstimateChainEndFrame();
    const RuleBlock& r = Rule();
    if (r.Has(kRuleOffset) && pending != 0) {
        LinkRecord rec = record;
        if (rec.attack == 0) {
            // A link worth nothing usually cancels nothing. Under kRuleMinChainAttack a chain that
            // has reached minChain still offsets, with an attack of 1.
            if (!(chainCount_ >= r.minChain && r.Has(kRuleMinChainAttack))) return;
            rec.attack = 1;
        }
        const bool was = offsetFlag_;
        offsetFlag_ = true;
        owner_->SetPlayerReaction(2);
        owner_->LaunchOffsetFire(rec, owner_->GetFrame(), travel);
        if (CutIn::Base* c = owner_->GetCutIn()) c->PlayOffsetCutIn(owner_->GetIndex(), pending);
        // Only the first offset after a pair has spawned is recorded; TurnSpawn clears the flag.
        if (!was) {
            ChainEventRecord e;
            FillChainRecord(e, 2, accumulatedAttack_);
            owner_->RecordChainEvent(e);
        }
        // While garbage is pending, the link goes out as offset fire alone and launches no attack
        // fire.
        return;
    }
    if (record.attack == 0) return;
    owner_->SetPlayerReaction(3);
    owner_->LaunchAttackFire(record, owner_->GetFrame(), travel);
    if (owner_->IsOnlineChainEndRule() && last) owner_->CreateEndChainTasks(estimatedChainEnd_);
}

// Predicts the frame in which the last piece lands after this link. In each column it takes the
// highest piece that remains, works out how far it drops and how long it waits behind those below,
// and keeps the longest fall of all columns. The erase time still left, or the fire wait if that
// is longer, comes on top.
uint32_t GumoFieldBase::EstimateChainEndFrame() {
    static const uint32_t kB[12] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 8, 10, 9};
    uint32_t eraseRemainder = 0;
    uint32_t best = 0;
    uint32_t bestLand = 0;
    for (uint32_t x = 1; x <= columns_; ++x) {
        float s = 0.0f;
        uint32_t k = 0;
        uint32_t below = 0;
        Obj::GumoObjBase* top = nullptr;
        float topS = 0.0f;
        uint32_t topK = 0;
        uint32_t topBelow = 0;
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext()) {
            if (!p->IsPiece()) continue;
            if (p->IsErasing()) {
                // A gap left by an erasing piece restarts the stagger, as the pieces above it fall
                // as a new stack; the wide gap tested below does the same.
                s = 0.0f;
                k = 0;
                const uint32_t f = p->GetEraseFrames();
                if (f > 0) eraseRemainder = std::max(eraseRemainder, f - 1);
            } else if (p->GetState() == Obj::kRest || p->IsFalling() || p->GetState() == Obj::kLand) {
                ++k;
                s += GetFallStagger();
                top = p;
                topS = s;
                topK = k;
                topBelow = below;
                ++below;
            }
            Obj::GumoObjBase* next = p->GetListNext();
            if (next && p->GetPosition().y - next->GetPosition().y >= 1.5f) {
                s = 0.0f;
                k = 0;
            }
        }
        if (!top) continue;
        // Distance to the resting row: with 12 rows the lowest row is 14, so a piece in row 9 with
        // two remaining below it ends in row 12 and falls 3 cells.
        const int d = static_cast<int>(height_ - 2) - static_cast<int>(topBelow) - top->GetRow();
        if (d <= 0) continue;
        uint32_t t = top->EstimateFallFrames(static_cast<float>(d), topS);
        if (!Rule().Has(kRuleWholeCell)) t += kB[std::min<uint32_t>(topK, 11)];
        if (t > best) {
            best = t;
            bestLand = top->GetLandFrames();
        }
    }
    return owner_->GetFrame() + 1 + std::max(eraseRemainder, fireWait_) + best + bestLand;
}

void GumoFieldBase::PlayChainCount(Vec2 position, uint32_t chain) {
    Effect::Base* e = owner_->GetEffect();
    if (!e) return;
    uint32_t value = chain;
    uint32_t kind = 0;
    uint32_t cap = 99;
    Score::Base* s = owner_->GetScore();
    // The number shown depends on the mode: the chain, the colours of the link (mode 1) or the
    // erased pieces (mode 2). Only the erased count may go up to 255; the others stop at 99.
    if (chainCountMode_ == 1) {
        value = s ? s->GetColourCount() : 0;
        kind = 3;
    } else if (chainCountMode_ == 2) {
        value = s ? s->GetErased() : 0;
        kind = 2;
        cap = 255;
    }
    e->PlayChainCount(owner_->GetIndex(), position, std::min(value, cap), kind, 0);
}

void GumoFieldBase::PlayChainCutIn(uint32_t chain, uint32_t predicted) {
    if (!owner_->HasCharacter()) return;
    const CutIn::ChainCutInChoice c = CutIn::SelectChainCutIn(chain, predicted);
    if (c.cutIn) {
        if (CutIn::Base* ci = owner_->GetCutIn()) ci->PlayCharacterCutIn(owner_->GetIndex(), c.kind, 5, 30);
        owner_->RegisterDelayedVoice(c.voice, c.repeats, 8);
    } else {
        owner_->PlayPlayerVoice(c.voice);
    }
}

void GumoFieldBase::PlayCounterCutIn() {
    if (CutIn::Base* ci = owner_->GetCutIn()) ci->PlayCharacterCutIn(owner_->GetIndex(), 5, 5, 30);
    owner_->PlayPlayerVoice(36);
    owner_->CancelPendingVoice();
}

void GumoFieldBase::PlayEraseFire(uint32_t a, uint32_t b, uint32_t value, bool direct) {
    Effect::Base* e = owner_->GetEffect();
    if (!e) return;
    if (direct) {
        e->PlayEraseFireDirect(owner_->GetIndex(), a, value, b, 0);
        return;
    }
    Score::Base* s = owner_->GetScore();
    const uint32_t mask = s ? s->GetColourMask() : 0;
    // Bit c - 1 of the mask stands for colour c, and its fire starts where MarkGroupErase stored
    // that colour's group. With several groups of one colour the last one stored gives the place.
    for (uint32_t c = 1; c <= 5; ++c) {
        if (!(mask & (1u << (c - 1)))) continue;
        e->PlayEraseEffect(owner_->GetIndex(), erasePosition_[c], b);
        e->PlayEraseFire(owner_->GetIndex(), a, erasePosition_[c], value, b, c);
    }
}

void GumoFieldBase::EndChain() {
    // Kept for OnAllClear, which runs after the count is back at 0.
    lastFinishedChain_ = chainCount_;
    if (chainCount_ != 0) {
        ChainEventRecord r;
        // Filled before the count and the attack sum are cleared, as the record holds both.
        FillChainRecord(r, 1, accumulatedAttack_);
        owner_->RecordChainEvent(r);
        if (chainsDone_ < 255) ++chainsDone_;
        if (!owner_->IsOnlineChainEndRule()) owner_->OnChainEnd(chainCount_);
        owner_->LessonChainHook(true);
    }
    // Counts every length reached from 3 to 7: a chain of 5 raises the entries for 3, 4 and 5, a
    // chain of 9 raises all five.
    for (uint32_t k = 3; k <= 7 && k <= chainCount_; ++k) ++chainStats_[k - 3];
    SetChainCount(0);
    accumulatedAttack_ = 0;
}

void GumoFieldBase::MarkErasePreview() {
    Obj::GumoObjBase* shape[4] = {};
    const uint32_t count = std::min<uint32_t>(owner_->GetShapePieces(shape), 4);
    // The shape's pieces live outside the column lists, so the rebuild does not clear their marks.
    for (uint32_t i = 0; i < count; ++i)
        if (shape[i] != nullptr) shape[i]->SetMarked(false);
    // The marks are for the player who steers on this machine: the computer player and online
    // copies of other players get none.
    if (count == 0 || owner_->IsCpu() || (owner_->IsOnline() && !owner_->IsLocalPlayerSlot())) return;

    // The shape stands in the grid where it falls: take it out, then drop each piece, lowest first,
    // onto what is below it, linked with its neighbours as if it had landed.
    struct Held {
        Cell* cell = nullptr;
        Cell saved;
    };
    Held own[4];
    for (uint32_t i = 0; i < count; ++i) {
        Obj::GumoObjBase* p = shape[i];
        Cell* c = p != nullptr ? GetCell(p->GetColumn(), p->GetRow()) : nullptr;
        if (c == nullptr || c->piece != p) continue;
        // Stores the whole cell and empties it only when it really holds the shape's piece; a
        // piece outside the grid or hidden behind another has nothing to restore.
        own[i] = {c, *c};
        c->kind = 0;
        c->piece = nullptr;
    }
    struct Placed {
        Obj::GumoObjBase* piece;
        Cell* cell;
        Cell saved;
        int row;
        Vec2 position;
        uint8_t links;
        Obj::GumoObjBase* neighbours[4];
        uint8_t neighbourLinks[4];
    };
    Placed placed[4];
    uint32_t placedCount = 0;
    std::fill(visited_.begin(), visited_.end(), 0);
    for (uint32_t i = 0; i < count; ++i) {
        Obj::GumoObjBase* p = shape[i];
        const int x = p != nullptr ? p->GetColumn() : 0;
        if (p == nullptr || p->GetRow() < 0 || x < 1 || x > static_cast<int>(columns_)) continue;
        // Goes down from the piece's own row to the first occupied cell; the floor ends the search
        // at the latest. The landing row is the one above, and a piece already placed here
        // supports the next one.
        int below = p->GetRow();
        while (below < static_cast<int>(height_) - 1 && GetCell(x, below)->kind == 0) ++below;
        const int row = below - 1;
        if (row < 0) continue;
        Placed& e = placed[placedCount];
        e.piece = p;
        e.cell = GetCell(x, row);
        e.saved = *e.cell;
        e.row = p->GetRow();
        e.position = p->GetPosition();
        e.links = p->GetLinks();
        const int around[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        // Connect may add links to these neighbours, so their links are saved before it runs.
        for (int k = 0; k < 4; ++k) {
            const Cell* n = GetCell(x + around[k][0], row + around[k][1]);
            e.neighbours[k] = n != nullptr ? n->piece : nullptr;
            e.neighbourLinks[k] = e.neighbours[k] != nullptr ? e.neighbours[k]->GetLinks() : 0;
        }
        e.cell->kind = p->GetKind();
        e.cell->piece = p;
        p->SetRow(row);
        p->SetPosition({e.position.x, static_cast<float>(row - 3)});
        // Makes IsLinkable accept the piece from here on. The count is at most 4 and goes back to
        // 0 at the end; otherwise ordinary Connect calls would go on linking a falling pair.
        previewPieces_[previewCount_++] = p;
        ++placedCount;
        Connect(p);
    }
    const uint32_t eraseCount = EraseCountRule();
    for (uint32_t i = 0; i < placedCount; ++i) {
        Cell* c = placed[i].cell;
        if (visited_[c->index] != 0 || placed[i].piece->GetLinks() == 0) continue;
        // A group is marked as a whole, field pieces included, since GroupSize leaves all its
        // cells in groupQueue_.
        if (GroupSize(c) < eraseCount) continue;
        for (uint16_t index : groupQueue_)
            if (cells_[index].piece != nullptr) cells_[index].piece->SetMarked(true);
    }
    // Everything back as it was, the latest placement first: cells, rows, positions and links.
    for (uint32_t i = placedCount; i-- > 0;) {
        // The reverse order matters when two shape pieces touch: the later one saved its
        // neighbour's links after the earlier one had been placed, so it has to be undone first to
        // end with the original links.
        Placed& e = placed[i];
        for (int k = 0; k < 4; ++k)
            if (e.neighbours[k] != nullptr) {
                e.neighbours[k]->ClearLinks();
                e.neighbours[k]->AddLinks(e.neighbourLinks[k]);
            }
        e.piece->ClearLinks();
        e.piece->AddLinks(e.links);
        *e.cell = e.saved;
        e.piece->SetRow(e.row);
        e.piece->SetPosition(e.position);
    }
    previewCount_ = 0;
    for (uint32_t i = count; i-- > 0;)
        if (own[i].cell != nullptr) *own[i].cell = own[i].saved;
}

void GumoFieldBase::ClearEraseMarks() {
    for (uint32_t y = 3; y <= rows_ + 2; ++y)
        for (uint32_t x = 1; x <= columns_; ++x) {
            Cell* c = GetCell(static_cast<int>(x), static_cast<int>(y));
            if (c->piece) c->piece->SetMarked(false);
        }
}

void GumoFieldBase::SimulateChain() {
    uint32_t attack = 0;
    const uint32_t p = owner_->SimulateChain(*this, chainCount_, &attack);
    // Stored in a byte and cut at 255. A prediction of 0 means that no link follows, and the
    // attack is then set to 0 as well.
    predictedChain_ = static_cast<uint8_t>(p > 255 ? 255 : p);
    predictedAttack_ = p != 0 ? attack : 0;
    if (p != 0) {
        owner_->OnCpuAfterLanding();
        owner_->RefreshEntertainment();
    }
}

// A negative value stands for the attack gathered so far. All states reach the listeners, but only
// states 1 and 2 are also recorded, as event kinds 3 and 4.
void GumoFieldBase::NotifyAttackState(uint32_t state, int32_t value) {
    const uint32_t v = value < 0 ? accumulatedAttack_ : static_cast<uint32_t>(value);
    for (GumoFieldListener* l : listeners_) l->OnAttackStateChanged(state);
    if (state == 1 || state == 2) {
        ChainEventRecord r;
        FillChainRecord(r, state == 1 ? 3 : 4, v);
        owner_->RecordChainEvent(r);
    }
}

uint32_t GumoFieldBase::GetFirstLinkColourMask() const {
    uint32_t m = 0;
    for (int i = 0; i < 5; ++i) if (firstLinkColours_[i]) m |= 1u << i;
    return m;
}

uint32_t GumoFieldBase::GetLinkColourMask() const {
    uint32_t m = 0;
    for (int i = 0; i < 5; ++i) if (linkColours_[i]) m |= 1u << i;
    return m;
}

void GumoFieldBase::FillChainRecord(ChainEventRecord& r, uint32_t kind, uint32_t value) const {
    r.frame = owner_->GetFrame();
    r.shapeFrame = shapeFrame_;
    r.player = owner_->GetIndex();
    r.value = value;
    r.chain = chainCount_;
    // Kinds 2 and 3 describe the current link and carry its colours; the others carry the colours
    // the chain began with.
    r.colourMask = (kind == 2 || kind == 3) ? GetLinkColourMask() : GetFirstLinkColourMask();
    r.kind = kind;
}

// ===================================================================== garbage and all clear

bool GumoFieldBase::IsAllClear() const {
    if (!Rule().Has(kRuleAllClear)) return false;
    for (uint32_t x = 1; x <= columns_; ++x) {
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext()) {
            // Pieces still falling and those above row 2 do not spoil an all clear, so garbage
            // waiting over the field does not prevent it.
            if (p->IsPiece() && !p->IsFalling() && p->GetRow() >= 2) return false;
        }
    }
    return true;
}

void GumoFieldBase::CountAllClear() {
    if (allClearCount_ < 999) ++allClearCount_;
    allClearPending_ = true;
}

void GumoFieldBase::OnAllClear() {
    PlayFieldSe(18);
    if (lastFinishedChain_ <= 2) owner_->PlayPlayerVoice(27);
    if (Effect::Base* e = owner_->GetEffect()) e->PlayAllClear(owner_->GetIndex());
    ++allClearStat_;
    // The reward pattern is only requested here; DropChainSeed drops it later in the cycle, when
    // the field has settled.
    if (!noAllClearSeed_ && owner_->HasChainSeed()) owner_->RequestAllClearSeed();
}

void GumoFieldBase::DropGarbage(uint32_t kind, uint32_t limit) {
    const uint32_t count = owner_->TakeGarbage(limit, sourceAmounts_);
    owner_->SetPlayerReaction(1);
    owner_->ReactToGarbage(count);
    DropGarbagePieces(kind, count);
    NotifyAttackState(2, static_cast<int32_t>(std::min<uint32_t>(count, 0x7FFFFFFF)));
}

// False when no garbage event has arrived, so the caller has to try again. An event that leaves
// nothing to drop still returns true.
bool GumoFieldBase::DropGarbageOnline(uint32_t kind) {
    uint8_t perSource[4] = {};
    if (!owner_->ReceiveGarbageEvent(perSource)) return false;
    const uint32_t count = owner_->RemoveGarbage(perSource);
    if (count != 0) {
        owner_->SetPlayerReaction(1);
        owner_->ReactToGarbage(count);
        DropGarbagePieces(kind, count);
    }
    return true;
}

// Grows with the amount up to 255: with 30 pieces as the full count, 15 give 127 and 30 or more
// give 255.
uint32_t GumoFieldBase::GetFallPower(uint32_t /*kind*/, uint32_t count) const {
    const float n = static_cast<float>(DamagePieces());
    const float r = std::min(static_cast<float>(count) / n, 1.0f);
    return static_cast<uint32_t>(r * 255.0f);
}

void GumoFieldBase::ShuffleGarbageOrder(uint32_t columns) {
    // Without the rule the fixed order from the constructor stays.
    if (!Rule().Has(kRuleShuffleGarbage)) return;
    const uint32_t c = std::min<uint32_t>(columns, columns_);
    std::vector<uint8_t> pool(c);
    for (uint32_t i = 0; i < c; ++i) pool[i] = static_cast<uint8_t>(i);
    // Draws one column after another out of the pool, so the order stays a permutation and each
    // shuffle takes the same number of random values for a given width.
    for (uint32_t i = 0; i < c; ++i) {
        uint32_t k = owner_->Rand(static_cast<uint32_t>(pool.size()));
        if (k >= pool.size()) k = static_cast<uint32_t>(pool.size() - 1);
        garbageOrder_[i] = pool[k];
        pool.erase(pool.begin() + k);
    }
}

void GumoFieldBase::DropGarbagePieces(uint32_t kind, uint32_t count) {
    std::fill(garbagePattern_.begin(), garbagePattern_.end(), kind);
    const uint32_t power = GetFallPower(kind, count);
    ShuffleGarbageOrder(columns_);
    std::fill(droppedCount_.begin(), droppedCount_.end(), 0);
    bool placed = false;
    const uint32_t full = rows_ + 2;
    for (uint32_t i = 0; i < count; ++i) {
        bool room = false;
        for (uint32_t c = 1; c <= columns_; ++c) room = room || columnHeight_[c] < full;
        if (!room) {
            // Every column is full: the rest is lost; only the cursor still moves on.
            garbageCursor_ = static_cast<uint8_t>((garbageCursor_ + (count - i)) % columns_);
            break;
        }
        const uint32_t col = garbageOrder_[garbageCursor_ % columns_];
        const uint32_t k = droppedCount_[col];
        const uint32_t pk = garbagePattern_[(k % 5) * columns_ + col];
        // A piece due in a full column is lost, while the loop and the cursor go on to the next
        // column.
        if (columnHeight_[col + 1] < full) {
            // A drop of at least a full row uses effect kind 11, a smaller one 10. Only the first
            // piece of each column carries the fall power, so a column shakes the field once.
            Obj::GumoObjBase* p = SpawnGarbage(static_cast<int>(col + 1), pk, count >= columns_ ? 11 : 10,
                                               k == 0 ? power : 0, k);
            if (p) {
                // RebuildColumns recounts the heights only at the end of the step, so the loop has
                // to count its own pieces or it would overfill a column.
                ++columnHeight_[col + 1];
                moving_ = true;
                ++droppedCount_[col];
                placed = true;
            }
        }
        // Kept between drops: two drops of 3 on 6 columns fill one row together when the order is
        // not shuffled.
        garbageCursor_ = static_cast<uint8_t>((garbageCursor_ + 1) % columns_);
    }
    // When nothing could be placed, no piece will land to shake the field, so the shake starts
    // here.
    if (!placed) StartFieldShake(power);
    if (owner_->IsCpu()) owner_->OnCpuGarbageFell();
    owner_->RefreshEntertainment();
}

Obj::GumoObjBase* GumoFieldBase::SpawnGarbage(int column, uint32_t kind, uint32_t effectKind, uint32_t power,
                                              uint32_t stackIndex) {
    Obj::GumoObjBase* p = DropPiece(column, kind, 0.0f);
    if (!p) return nullptr;
    const float impact = static_cast<float>(power) * fallPowerRatio_;
    // Turns the power into the impact on landing: power 255 at a ratio of 0.13 gives 33. Values
    // that are not finite or not positive become 0 and large ones stop at 65535, so the conversion
    // stays defined.
    p->SetFallPower(impact > 0.0f && std::isfinite(impact) ? static_cast<uint32_t>(std::min(impact, 65535.0f)) : 0);
    p->SetEffectKind(effectKind);
    p->SetFallVelocity(0.125f);
    p->SetFallAcceleration(0.01f);
    p->SetDropIndex(stackIndex);
    return p;
}

void GumoFieldBase::MergeBigGarbage() {
    if (!Rule().Has(kRuleBigGarbage) || state_ == kResetting || IsOut()) return;
    // Scans upward from the lowest row and left to right for 2 by 2 squares of plain garbage.
    // Changing the four cell kinds keeps a cell from being used twice: in a patch three wide and
    // two high the left two columns merge and the third stays plain. The smallest y is 4, so the
    // upper half lies in row 3 or below.
    for (int y = static_cast<int>(rows_ + 2); y >= 4; --y) {
        for (int x = 1; x <= static_cast<int>(columns_); ++x) {
            Cell* a = GetCell(x, y);
            Cell* b = GetCell(x + 1, y);
            Cell* c = GetCell(x, y - 1);
            Cell* d = GetCell(x + 1, y - 1);
            if (!a || !b || !c || !d) continue;
            if (a->kind != kGarbage || b->kind != kGarbage || c->kind != kGarbage || d->kind != kGarbage) continue;
            if (!a->piece || !b->piece || !c->piece || !d->piece) continue;
            a->kind = b->kind = c->kind = d->kind = kBigGarbage;
            // The parts count from the top left: 1 and 2 form the upper row, 3 and 4 the lower.
            c->piece->SetBigPart(1);
            d->piece->SetBigPart(2);
            a->piece->SetBigPart(3);
            b->piece->SetBigPart(4);
        }
    }
}

void GumoFieldBase::RefreshBigGarbage() {
    if (!Rule().Has(kRuleBigGarbage)) return;
    for (uint32_t y = 4; y <= rows_ + 2; ++y)
        for (uint32_t x = 1; x <= columns_; ++x) {
            Cell* c = GetCell(static_cast<int>(x), static_cast<int>(y));
            if (c->kind == kBigGarbage && c->piece && c->piece->GetBigPart() != 0) {
                c->piece->SetBigPart(c->piece->GetBigPart());
            }
        }
}

void GumoFieldBase::OnGarbageImpact(uint32_t impact) {
    PlayFieldSe(11);
    // The old shakes are stopped first, so the new impact sets the amplitude whatever was running;
    // StartFieldShake instead leaves a running damage shake alone.
    StopShakes();
    if (impact > 0) {
        const uint16_t a = static_cast<uint16_t>(std::min<uint32_t>(impact, 0xFFFF));
        damageShake_ = WobbleRecord{0, damageShake_.speed, a, a, 0.0f};
    }
    CheckFieldDamage(impact);
}

void GumoFieldBase::StartFieldShake(uint32_t power) {
    if (damageShake_.amplitude != 0) return;
    const uint16_t a = static_cast<uint16_t>(std::min<uint32_t>(power, 0xFFFF));
    damageShake_ = WobbleRecord{0, damageShake_.speed, a, a, 0.0f};
    CheckFieldDamage(power);
}

// Undoes the ratio to get back to a number of pieces. With 30 pieces and 0.13, impact 33 gives
// about 29.9, cut to 29, and 30 <= 1 + 29 plays the effect; impact 31, from 29 pieces, gives 28
// and does not. The limit keeps the conversion in range for huge impacts.
void GumoFieldBase::CheckFieldDamage(uint32_t impact) {
    const int32_t n = DamagePieces();
    float r = 0.0f;
    // An unregistered or non-positive ratio would divide by zero: use the registered default.
    if (!TuningFloat("OjamaFallPowerRatio", &r) || !(r > 0.0f) || !std::isfinite(r)) r = kDefaultFallPowerRatio;
    const float x = (static_cast<float>(impact) / r) * static_cast<float>(n) / -255.0f;
    const double t = std::trunc(std::max(static_cast<double>(x), -2.0e9));
    if (static_cast<double>(n) <= 1.0 - t) {
        if (Effect::Base* e = owner_->GetEffect()) e->PlayFieldDamage(owner_->GetIndex());
    }
}

// ===================================================================== pieces

Obj::GumoObjBase* GumoFieldBase::CreatePiece(int x, int y, uint32_t kind) {
    // Kinds that match none of these have no piece class and give null; CreateObject then stores
    // just the kind in the cell.
    if (kind >= 1 && kind <= 5) return new Obj::ColorGumo(this, x, y, kind);
    if (kind == kGarbage) return new Obj::OjamaGumo(this, x, y);
    if (kind == kHardGarbage) return new Obj::HardOjama(this, x, y);
    if (kind >= kHardColour1 && kind <= kHardColour5) return new Obj::GumoHardColor(this, x, y, kind);
    if (kind == kWall) return new Obj::Wall(this, x, y);
    return nullptr;
}

Obj::GumoObjBase* GumoFieldBase::CreateAndPlace(int x, int y, uint32_t kind, uint32_t state) {
    // A kind without a piece class is not placed at all.
    Obj::GumoObjBase* p = CreatePiece(x, y, kind);
    if (!p) return nullptr;
    // The state has to be set first, since TrackFall treats falling and resting pieces
    // differently, and Connect needs the cell that TrackFall has filled. The column list comes
    // last, so InsertLanding does not yet compare the piece with the one below it.
    p->SetState(state);
    TrackFall(p);
    if (state == Obj::kRest) Connect(p);
    InsertIntoColumn(x, p);
    return p;
}

Obj::GumoObjBase* GumoFieldBase::CreateObject(int x, int y, uint32_t kind, uint32_t state) {
    Cell* c = GetCell(x, y);
    if (!c) return nullptr;
    // The old piece is unlinked from its neighbours and deleted before the cell is reused, so
    // pointers to it must not be kept across this call.
    if (Obj::GumoObjBase* old = c->piece) {
        if (old->GetLinks()) Disconnect(old);
        RemoveObject(old);
    }
    c->kind = 0;
    c->piece = nullptr;
    // The side columns and the bottom row get a bare kind without a piece, as do kinds without a
    // class; kind 0 simply leaves the cell empty.
    const bool playing = x >= 1 && x <= static_cast<int>(columns_) && y < static_cast<int>(height_ - 1);
    Obj::GumoObjBase* p = playing ? CreateAndPlace(x, y, kind, state) : nullptr;
    if (!p) {
        c->kind = kind;
        c->piece = nullptr;
    }
    return p;
}

Obj::GumoObjBase* GumoFieldBase::DropPiece(int x, uint32_t kind, float delay) {
    // Row -1 lies above the grid, so the piece occupies no cell until it has fallen into one.
    // Because of its row it goes to the top end of the column list.
    Obj::GumoObjBase* p = CreateAndPlace(x, -1, kind, Obj::kFall);
    if (!p) return nullptr;
    p->SetDelay(delay);
    moving_ = true;
    return p;
}

Obj::GumoObjBase* GumoFieldBase::CreateFallingObject(Obj::GumoObjBase* shape) {
    if (!shape) return nullptr;
    const float sy = shape->GetPosition().y;
    // Position to row: y 5.5 lies in row 8. The piece takes the place of the shape's piece at the
    // same height, so the change from pair to field shows no jump.
    const int row = 3 + static_cast<int>(sy);
    const int x = shape->GetColumn();
    if (x < 1 || x > static_cast<int>(columns_)) return nullptr;
    Obj::GumoObjBase* p = CreatePiece(x, row, shape->GetKind());
    if (!p) return nullptr;
    p->SetPosition({p->GetPosition().x, sy});
    p->SetFallOrigin(sy);
    p->SetState(Obj::kFall);
    p->SetFallVelocity(fallStartSpeed_);
    p->SetFallAcceleration(fallAccel_);
    TrackFall(p);
    InsertIntoColumn(x, p);
    p->SaveStartRow();
    // Entered by hand, since the draw lists are otherwise filled by the next rebuild.
    drawLists_[x].push_back(p);
    moving_ = true;
    if (HasLanded(p)) {
        if (p->GetRow() < GetSecondRowBound()) return nullptr;
        p->SetState(Obj::kLand);
    }
    return p;
}

// Keeps each list sorted from the lowest piece to the highest, with the newest of equal rows last.
// StartFalls, the landing test against the piece below and EstimateChainEndFrame rely on that
// order. A settled piece in row 1 is the exception: newcomers go in before it.
void GumoFieldBase::InsertIntoColumn(int x, Obj::GumoObjBase* piece) {
    if (x < 0 || x >= static_cast<int>(width_)) return;
    piece->SetListTag(1);
    piece->SetColumn(x);
    ColumnList& l = lists_[x];
    piece->SetListNext(nullptr);
    piece->SetListPrev(nullptr);
    ++l.count;
    if (!l.first) {
        l.first = l.last = piece;
        return;
    }
    for (Obj::GumoObjBase* p = l.first; p; p = p->GetListNext()) {
        if (p->GetRow() < piece->GetRow() || (p->IsSettled() && p->GetRow() == 1)) {
            Obj::GumoObjBase* prev = p->GetListPrev();
            piece->SetListPrev(prev);
            piece->SetListNext(p);
            p->SetListPrev(piece);
            if (prev) prev->SetListNext(piece);
            else l.first = piece;
            return;
        }
    }
    piece->SetListPrev(l.last);
    l.last->SetListNext(piece);
    l.last = piece;
}

void GumoFieldBase::RemoveFromColumn(int x, Obj::GumoObjBase* piece) {
    // The tag tells whether the piece is in a list at all; a second removal does nothing instead
    // of damaging the links of others.
    if (x < 0 || x >= static_cast<int>(width_) || piece->GetListTag() == 0) return;
    ColumnList& l = lists_[x];
    Obj::GumoObjBase* prev = piece->GetListPrev();
    Obj::GumoObjBase* next = piece->GetListNext();
    if (prev) prev->SetListNext(next);
    else if (l.first == piece) l.first = next;
    if (next) next->SetListPrev(prev);
    else if (l.last == piece) l.last = prev;
    if (l.count > 0) --l.count;
    piece->SetListNext(nullptr);
    piece->SetListPrev(nullptr);
    piece->SetListTag(0);
}

Obj::GumoObjBase* GumoFieldBase::GetColumnObjects(int x) const {
    return x >= 0 && x < static_cast<int>(width_) ? lists_[x].first : nullptr;
}

void GumoFieldBase::AddToColumnObjects(Obj::GumoObjBase* piece) {
    const int x = piece->GetColumn();
    if (x >= 0 && x < static_cast<int>(width_) && piece->IsVisible() && piece->GetRow() >= 2) drawLists_[x].push_back(piece);
}

void GumoFieldBase::LoadObjectTuning() {
    const TuningStamp stamp = CurrentTuningStamp();
    if (stamp.Unchanged(objectTuningStamp_)) return;
    objectTuningStamp_ = stamp;
    ObjectTuning& t = objectTuning_;
    t.hasErase = TuningFloat("GumoEraseSpeedRatio", &t.eraseSpeedRatio);
    t.hasGarbageErase = TuningFloat("OjamaGumoEraseSpeedRatio", &t.garbageEraseSpeedRatio);
    t.hasGround = TuningFloat("GroundAnimSpeedRatio", &t.groundAnimSpeedRatio);
    ++objectTuningSerial_;
}

// Updates every piece once and rebuilds what depends on them: the draw lists, heights, counts and
// the moving_ and erasing_ flags. Only pieces whose Update returns true are counted.
void GumoFieldBase::RebuildColumns() {
    LoadObjectTuning();
    moving_ = false;
    erasing_ = false;
    pieceCount_ = 0;
    garbageInPlay_ = 0;
    blowList_.clear();
    for (uint32_t x = 1; x <= columns_; ++x) {
        drawLists_[x].clear();
        columnHeight_[x] = 0;
        Obj::GumoObjBase* p = lists_[x].first;
        while (p) {
            // Read before Update, so the walk goes on even when the piece leaves its list there.
            Obj::GumoObjBase* next = p->GetListNext();
            p->SetMarked(false);
            if (!p->IsPiece()) {
                if (p->IsVisible() && p->GetRow() >= 2) drawLists_[x].push_back(p);
            } else if (p->Update()) {
                ++pieceCount_;
                ++columnHeight_[x];
                if (p->IsBusy()) moving_ = true;
                if (p->IsErasing()) erasing_ = true;
                if (p->IsVisible() && p->GetRow() >= 2) {
                    // Pieces being blown away go to a list of their own and so are not drawn with
                    // their column.
                    if (p->GetState() == Obj::kBlow) blowList_.push_back(p);
                    else drawLists_[x].push_back(p);
                }
            }
            p = next;
        }
    }
}

void GumoFieldBase::ReleaseCell(Obj::GumoObjBase* piece) {
    Cell* c = GetCell(piece->GetColumn(), piece->GetRow());
    // The cell is cleared only if it still names this piece; another one may have taken it over
    // already.
    if (c && c->piece == piece) {
        c->piece = nullptr;
        c->kind = 0;
    }
}

namespace {
// Where a piece below makes another rest: its top, or its cell's top while it erases.
float RestingTop(const Obj::GumoObjBase* p) {
    return p->IsErasing() ? static_cast<float>(p->GetRow() - 3) : p->GetPosition().y;
}
}  // namespace

void GumoFieldBase::DetachFromColumn(Obj::GumoObjBase* piece) {
    // It leaves resting on the piece below it, never inside it.
    if (const Obj::GumoObjBase* below = piece->GetListTag() != 0 ? piece->GetListPrev() : nullptr;
        below != nullptr && below->IsPiece()) {
        Vec2 pos = piece->GetPosition();
        // Over a piece whose top is at y 7, a piece of height 1 is moved up to y 6 at least; one
        // already higher stays where it is.
        pos.y = std::min(pos.y, RestingTop(below) - piece->GetScale().y);
        piece->SetPosition(pos);
    }
    ReleaseCell(piece);
    RemoveFromColumn(piece->GetColumn(), piece);
    piece->SaveStartRow();
}

// Takes the piece out of the grid, its column, all draw lists and the blow list before deleting
// it, since a pointer left in one of them would be read later. Links of neighbours are not
// touched, so Disconnect comes first for a linked piece. Externally owned pieces are only taken
// out.
void GumoFieldBase::RemoveObject(Obj::GumoObjBase* piece) {
    ReleaseCell(piece);
    RemoveFromColumn(piece->GetColumn(), piece);
    for (auto& d : drawLists_) d.erase(std::remove(d.begin(), d.end(), piece), d.end());
    blowList_.erase(std::remove(blowList_.begin(), blowList_.end(), piece), blowList_.end());
    if (!piece->IsExternallyOwned()) delete piece;
}

void GumoFieldBase::DeleteAllObjects() {
    moving_ = false;
    erasing_ = false;
    pieceCount_ = 0;
    blowList_.clear();
    for (auto& d : drawLists_) d.clear();
    for (uint32_t x = 0; x < width_ && x < lists_.size(); ++x) {
        Obj::GumoObjBase* p = lists_[x].first;
        while (p) {
            // Read before the delete; the piece's own pointer is gone afterwards.
            Obj::GumoObjBase* next = p->GetListNext();
            Cell* c = GetCell(p->GetColumn(), p->GetRow());
            if (c && c->piece == p) {
                c->piece = nullptr;
                c->kind = 0;
            }
            p->SetListNext(nullptr);
            p->SetListPrev(nullptr);
            p->SetListTag(0);
            if (!p->IsExternallyOwned()) delete p;
            p = next;
        }
        lists_[x] = ColumnList{};
    }
}

void GumoFieldBase::ClearField() {
    DeleteAllObjects();
    ResetGrid();
}

void GumoFieldBase::EraseAllGarbage() {
    RefreshBigGarbage();
    for (uint32_t x = 1; x <= columns_; ++x)
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext())
            if (p->IsGarbage()) p->SetState(Obj::kErase);
}

void GumoFieldBase::ClearAllGarbage() {
    RefreshBigGarbage();
    for (uint32_t x = 1; x <= columns_; ++x) {
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext()) {
            // Kinds 24 to 43 stay, even when they count as garbage.
            if (!p->IsGarbage() || (p->GetKind() >= 24 && p->GetKind() <= 43)) continue;
            p->SetMarked(true);
            p->SetState(Obj::kErase);
        }
    }
    owner_->ClearFirstGarbageGauge();
}

// Sets every unsupported piece falling, or with probe only reports whether there is one. The walk
// from the bottom up matters: a piece set to fall no longer supports the one above, so the whole
// stack over a gap starts. Each start in a column waits one stagger longer: 0, then one, then two.
bool GumoFieldBase::StartFalls(bool probe) {
    bool result = false;
    for (uint32_t x = 1; x <= columns_; ++x) {
        float delay = 0.0f;
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext()) {
            if (!p->IsPiece() || p->IsFalling() || p->GetRow() < 2) continue;
            if (HasLanded(p)) continue;
            result = true;
            if (probe) continue;
            p->SetState(Obj::kFall);
            p->SetDelay(delay);
            moving_ = true;
            delay += GetFallStagger();
        }
    }
    return result;
}

bool GumoFieldBase::HasUnsupported() {
    for (uint32_t x = 1; x <= columns_; ++x)
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext())
            if (p->IsPiece() && p->GetRow() >= 2 && p->GetRow() <= static_cast<int>(rows_ + 2) && !HasLanded(p)) return true;
    return false;
}

bool GumoFieldBase::HasLanded(Obj::GumoObjBase* piece) {
    const int row = piece->GetRow();
    if (row < 0) return false;
    const int below = std::min(row + 1, static_cast<int>(height_ - 1));
    const Cell* c = GetCell(piece->GetColumn(), below);
    if (!c || c->kind == 0) return false;
    // Compares heights, not rows, with a tolerance of 0.1: over a floor at y 12, a piece of height
    // 1 at y 10.95 ends at 11.95 and counts as landed. A falling piece below gives no support; an
    // erasing one supports at its cell's top.
    float top = static_cast<float>(below - 3);
    if (c->piece && c->piece != piece) {
        if (c->piece->IsFalling()) return false;
        if (!c->piece->IsErasing()) top = c->piece->GetPosition().y;
    }
    // The piece's bottom is its y plus its height (scale y).
    return top - (piece->GetPosition().y + piece->GetScale().y) < 0.1f;
}

void GumoFieldBase::TrackFall(Obj::GumoObjBase* piece) {
    if (!piece->IsFalling()) {
        Cell* c = GetCell(piece->GetColumn(), piece->GetRow());
        if (c && piece->GetRow() >= 0) {
            c->piece = piece;
            c->kind = piece->GetKind();
        }
        return;
    }
    InsertLanding(piece, true);
}

// For pieces moving upward: the cell is claimed from the position alone, with no search for a free
// one.
void GumoFieldBase::TrackRise(Obj::GumoObjBase* piece) {
    piece->SetRow(3 + static_cast<int>(piece->GetPosition().y));
    Cell* c = GetCell(piece->GetColumn(), piece->GetRow());
    if (c) {
        c->piece = piece;
        c->kind = piece->GetKind();
    }
    piece->SaveStartRow();
}

void GumoFieldBase::InsertLanding(Obj::GumoObjBase* piece, bool place) {
    // The piece below in the column list keeps a falling piece from overlapping it. Above the
    // field no cell does that, so pieces dropped there one after another (a stored pattern) would
    // otherwise pass each other and land out of order.
    if (piece->GetListTag() != 0 && piece->IsPiece()) {
        const Obj::GumoObjBase* below = piece->GetListPrev();
        const float height = piece->GetScale().y;
        if (below != nullptr && below->IsPiece() && !below->IsErasing() &&
            piece->GetPosition().y > below->GetPosition().y - height) {
            Vec2 pos = piece->GetPosition();
            pos.y = below->GetPosition().y - height;
            piece->SetPosition(pos);
        }
    }
    // Then the cells decide, the same way as the classic field.
    InsertLandingSimple(piece, place);
}

// Finds the cell for a falling piece and keeps it from sinking into what is below. A piece at y
// 5.2 starts in row 8; if a piece at y 5 holds that cell, it moves to row 7 and at most y 4. Rows
// are tried upward until one is free or already its own.
void GumoFieldBase::InsertLandingSimple(Obj::GumoObjBase* piece, bool place) {
    Vec2 pos = piece->GetPosition();
    int row = 3 + static_cast<int>(pos.y);
    if (row > static_cast<int>(rows_ + 2)) row = static_cast<int>(rows_ + 2);
    // Row -1 means above the grid, without a cell; the search also ends there when the column is
    // full.
    if (row < 0) row = -1;
    const int x = piece->GetColumn();
    // The piece rests on what is below by its own height.
    const float height = piece->GetScale().y;
    while (row >= 0) {
        Cell* c = GetCell(x, row);
        if (c->kind == 0 || c->piece == piece) break;
        const float top = static_cast<float>(row - 3);
        if (c->piece && !c->piece->IsErasing()) pos.y = std::min(pos.y, c->piece->GetPosition().y - height);
        else pos.y = std::min(pos.y, top - height);
        --row;
    }
    if (row >= 0) {
        // Rest on what stands below the chosen cell.
        const Cell* b = GetCell(x, row + 1);
        if (b && b->kind != 0) {
            float top = static_cast<float>(row + 1 - 3);
            if (b->piece && b->piece != piece && !b->piece->IsErasing() && !b->piece->IsFalling()) top = b->piece->GetPosition().y;
            // A falling piece below sets no limit here, since it will be lower by the time this
            // one arrives.
            if (!(b->piece && b->piece->IsFalling())) pos.y = std::min(pos.y, top - height);
        }
    }
    piece->SetPosition(pos);
    piece->SetRow(row);
    // Without place only the position and row are worked out and the grid stays as it was.
    if (place && row >= 0) {
        Cell* c = GetCell(x, row);
        c->piece = piece;
        c->kind = piece->GetKind();
    }
}

void GumoFieldBase::LoadPattern(const uint32_t* kinds) {
    ClearField();
    // The array has 13 rows of 6 kinds, starting at row 2, so row 3, column 1 is entry 6. Narrower
    // or lower fields take the part that fits, but the caller still has to pass all 78 entries.
    for (uint32_t row = 2; row <= 14 && row <= rows_ + 2; ++row)
        for (uint32_t c = 1; c <= 6 && c <= columns_; ++c)
            CreateObject(static_cast<int>(c), static_cast<int>(row), kinds[(row - 2) * 6 + c - 1], Obj::kRest);
    // Starts the resolve cycle, so groups that are already complete in the loaded grid erase at
    // once.
    StartTurn(false);
    owner_->StopPair();
}

void GumoFieldBase::DropPattern(const uint32_t* kinds, int columns, int rows) {
    if (columns <= 0) columns = static_cast<int>(columns_);
    if (rows <= 0) rows = static_cast<int>(rows_);
    for (int c = 0; c < columns && c < static_cast<int>(columns_); ++c) {
        uint32_t k = 0;
        // From the bottom row up, so the lowest piece drops first and the others follow 4 apart;
        // empty cells and kinds without a class add no delay. The pattern is stored row by row
        // from the top.
        for (int r = rows - 1; r >= 0; --r) {
            const uint32_t kind = kinds[r * columns + c];
            if (kind == 0) continue;
            if (DropPiece(c + 1, kind, 4.0f * static_cast<float>(k))) ++k;
        }
    }
    StartTurn(false);
}

uint32_t GumoFieldBase::CountKind(uint32_t kind) const {
    uint32_t n = 0;
    for (uint32_t y = 1; y <= rows_ + 2; ++y)
        for (uint32_t x = 1; x <= columns_; ++x)
            if (GetCell(static_cast<int>(x), static_cast<int>(y))->kind == kind) ++n;
    return n;
}

void GumoFieldBase::ExportHiddenRows(uint8_t* cells, uint16_t* out, uint32_t* count) const {
    const uint32_t w = width_;
    for (uint32_t x = 1; x <= columns_; ++x) {
        // Each cell takes 4 bytes: kind, flags, then a 16-bit value. The pieces above the grid are
        // stacked onto the highest occupied cell: if that is row 4, they go to rows 3, 2 and 1,
        // and further ones are left out.
        uint32_t top = 1;
        while (top < height_ && cells[(top * w + x) * 4] == 0) ++top;
        uint32_t y = top;
        for (Obj::GumoObjBase* p = lists_[x].first; p; p = p->GetListNext()) {
            if (!p->IsPiece() || p->GetRow() > 0) continue;
            if (y <= 1) break;  // row 0 is never written
            --y;
            uint8_t* c = cells + (y * w + x) * 4;
            c[0] = static_cast<uint8_t>(p->GetKind());
            c[1] = static_cast<uint8_t>(c[1] & 0xF0);
            // For kinds below 6 the cell's 16-bit value is added to the caller's list, low byte
            // first; count goes on from the value passed in, so the list needs room for the new
            // entries.
            if (p->GetKind() < 6) out[(*count)++] = static_cast<uint16_t>(c[2] | (c[3] << 8));
        }
    }
}

namespace {
// Span of what occupies a cell: bare kinds, walls and erasing pieces fill the cell; another
// piece spans its position and height.
bool CellSpan(const Cell* c, const Obj::GumoObjBase* self, float* top, float* height) {
    if (!c || c->kind == 0) return false;
    if (c->piece && (c->piece == self || !c->piece->IsPiece())) return false;
    if (!c->piece || c->piece->IsErasing()) {
        *top = static_cast<float>(c->y) - 3.0f;
        *height = 1.0f;
    } else {
        *top = c->piece->GetPosition().y;
        *height = c->piece->GetScale().y;
    }
    return true;
}

// How far the spans [a, a + ah] and [b, b + bh] overlap (negative when apart).
float SpanOverlap(float a, float ah, float b, float bh) { return std::min(a + ah, b + bh) - std::max(a, b); }
}  // namespace

bool GumoFieldBase::IsSpanBlocked(const Obj::GumoObjBase* piece, int dx, float y) const {
    const int x = piece->GetColumn() + dx;
    if (x < 1 || x > static_cast<int>(columns_)) return true;
    const float height = piece->GetScale().y;
    // Looks at the whole column, as pieces may stand between rows. An overlap of up to 0.25 is
    // allowed: height 1 at y 4.2 reaches 0.2 into a block at y 5 and passes, y 4.8 reaches 0.8 and
    // is blocked.
    for (int row = static_cast<int>(height_ - 1); row > 0; --row) {
        float top = 0.0f, span = 0.0f;
        if (!CellSpan(GetCell(x, row), piece, &top, &span)) continue;
        if (SpanOverlap(top, span, y, height) > 0.25f) return true;
    }
    return false;
}

// Tests by cell instead of by height. Beyond the side walls is blocked, above the grid is free. On
// a block, outY receives the y at which the piece would rest on that cell; otherwise it is not
// written.
bool GumoFieldBase::IsCellBlocked(const Obj::GumoObjBase* piece, int dx, int dy, float* outY) const {
    const int x = piece->GetColumn() + dx;
    if (x < 1 || x > static_cast<int>(columns_)) return true;
    const int row = piece->GetRow() + dy;
    if (row < 0) return false;
    const Cell* c = GetCell(x, std::min(row, static_cast<int>(height_ - 1)));
    if (!c || c->kind == 0 || (c->piece && !c->piece->IsPiece())) return false;
    if (outY) *outY = static_cast<float>(c->y) - 3.0f - piece->GetScale().y;
    return true;
}

bool GumoFieldBase::SnapToNeighbour(const Obj::GumoObjBase* piece, float* y) const {
    const int x = piece->GetColumn();
    int row = piece->GetRow();
    if (x < 1 || x > static_cast<int>(columns_) || row < 0) return false;
    row = std::min(row, static_cast<int>(rows_ + 2));
    const float height = piece->GetScale().y;
    bool moved = false;
    // Checks the rows just above, at and below the piece and moves *y clear of each overlap of
    // 0.25 or more: up when it lies higher than the obstacle, down otherwise. Later rows see the
    // corrected y.
    for (int r = row - 1; r <= row + 1; ++r) {
        float top = 0.0f, span = 0.0f;
        if (!CellSpan(GetCell(x, r), piece, &top, &span)) continue;
        if (SpanOverlap(top, span, *y, height) < 0.25f) continue;
        if (*y < top) *y = top - height;
        else *y = top + span;
        moved = true;
    }
    return moved;
}

void GumoFieldBase::ComputeLandingGuide(Obj::GumoObjBase* const* pieces, uint32_t count) {
    // Drop each piece of the shape, lowest first, onto what stands in its column, counting the
    // shape's pieces already dropped below it.
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return pieces[a]->GetPosition().y > pieces[b]->GetPosition().y;
    });
    // Pieces of the shape already given a place per column: over three stacked pieces in rows 14
    // to 12, the lower half of an upright pair gets row 11 and the upper one row 10. Objects in
    // the grid that are not field pieces do not count as obstacles.
    std::vector<int> extra(width_, 0);
    for (uint32_t i : order) {
        Obj::GumoObjBase* p = pieces[i];
        const int x = p->GetColumn();
        if (x < 1 || x > static_cast<int>(columns_)) continue;
        int row = static_cast<int>(rows_ + 2);
        while (row >= 0 && GetCell(x, row)->kind != 0 && !(GetCell(x, row)->piece && !GetCell(x, row)->piece->IsPiece())) --row;
        row -= extra[x];
        ++extra[x];
        p->SetLandingGuide(static_cast<float>(row - 3));
    }
}

// ===================================================================== motion effects

void GumoFieldBase::UpdateBlink() {
    // Frame 160 is the resting one. After the pause each step starts a blink with a chance of 1 in
    // 120; the frames 161, 162, 162, 161 follow, changing every fourth count, then 160 and a new
    // pause of 120 steps.
    if (blinkFrame_ == 160) {
        if (blinkCounter_ > 0) {
            --blinkCounter_;
        } else if (owner_->GlobalRand(120) == 0) {
            blinkFrame_ = 161;
        }
        return;
    }
    ++blinkCounter_;
    static const uint8_t kB[5] = {1, 2, 2, 1, 0};
    const uint32_t i = std::min<uint32_t>(blinkCounter_ / 4u, 4u);
    blinkFrame_ = static_cast<uint16_t>(160 + kB[i]);
    if (blinkFrame_ == 160) blinkCounter_ = 120;
}

namespace {
void StepWobble(WobbleRecord& w) {
    if (w.amplitude == 0) return;
    w.time += 1.0f;
    // Worked out from the start value each time, so rounding does not add up. Below 8 the shake
    // ends; a start of 255 takes 68 steps.
    const float a = static_cast<float>(w.startAmplitude) * std::pow(0.95f, w.time);
    w.amplitude = a < 8.0f ? 0 : static_cast<uint16_t>(a);
    w.angle = static_cast<uint16_t>(w.angle + w.speed);
}
void Restart(WobbleRecord& w, uint32_t power) {
    const uint16_t p = static_cast<uint16_t>(std::min<uint32_t>(power, 0xFFFF));
    w.amplitude = p;
    w.startAmplitude = p;
    w.time = 0.0f;
    w.angle = 0;
}
}  // namespace

void GumoFieldBase::UpdateWobble() {
    for (uint32_t i = 0; i < columns_; ++i) {
        WobbleRecord& w = columnWobble_[i];
        StepWobble(w);
        // 256 is one cell, so a wobble of 128 moves the column by half a cell at most.
        columnOffset_[i] = w.amplitude ? static_cast<float>(w.amplitude) * TableSin(w.angle) / 256.0f : 0.0f;
    }
    StepWobble(fieldShake_);
    shakeOffset_ = static_cast<float>(fieldShake_.amplitude) * TableSin(fieldShake_.angle) * 0.5f / 256.0f;
    StepWobble(damageShake_);
    const float v = static_cast<float>(damageShake_.amplitude) * TableSin(damageShake_.angle) * 0.5f / 256.0f;
    int32_t a = static_cast<int32_t>(std::lround(v * 4096.0f));
    // The tilt is mirrored on even display slots.
    if (owner_->IsDisplaySlotEven()) a = -a;
    fieldAngle_ = static_cast<uint16_t>(a);
}

// Shakes the column at full power and its neighbours at half: 200 gives 200 and 100. A stronger
// shake already running is left alone, so a light landing does not cut a heavy one short.
void GumoFieldBase::StartColumnShake(int column, uint32_t power) {
    if (column < 1 || column > static_cast<int>(columns_)) return;
    if (columnWobble_[column - 1].amplitude < power) Restart(columnWobble_[column - 1], power);
    const uint32_t half = power / 2;
    for (int c : {column - 1, column + 1}) {
        if (c >= 1 && c <= static_cast<int>(columns_) && columnWobble_[c - 1].amplitude < half) Restart(columnWobble_[c - 1], half);
    }
}

void GumoFieldBase::ShakeField(uint32_t level) {
    const uint32_t power = std::min<uint32_t>(level, 7) * 32;
    if (fieldShake_.amplitude < power) Restart(fieldShake_, power);
}

void GumoFieldBase::StopShakes() {
    for (auto& w : columnWobble_) w.amplitude = 0;
    fieldShake_.amplitude = 0;
    damageShake_.amplitude = 0;
}

// The shake from ShakeField is not asked for, so it does not hold up the turn; column and damage
// shakes do.
bool GumoFieldBase::IsShakeIdle() const {
    for (const auto& w : columnWobble_) if (w.amplitude) return false;
    return damageShake_.amplitude == 0;
}

void GumoFieldBase::UpdateSpin() {
    const uint16_t prev = fieldAngle_;
    fieldAngle_ = static_cast<uint16_t>(fieldAngle_ + spinSpeed_);
    if (spinCountdown_ > 0) --spinCountdown_;
    // From 30 steps before the end the speed loses a tenth whenever the angle is in its upper
    // half, down to 0x180. The values are 16-bit turns, so a high number counts as turning
    // backward.
    if (spinCountdown_ <= 30 && spinSpeed_ != 0 && fieldAngle_ >= 0x8000) {
        spinSpeed_ = static_cast<uint16_t>(std::max<uint32_t>(spinSpeed_ * 90u / 100u, 0x180));
    }
    // After the countdown the spin ends when the angle is 0 or passes from the upper to the lower
    // half: 0xFF00 + 0x180 wraps to 0x0080. It is then set to exactly 0.
    if (spinCountdown_ == 0 && (fieldAngle_ == 0 || (prev > 0x8000 && fieldAngle_ < 0x8000))) {
        // A reset spin hands the field back to play; a field blown out by an attack has lost and
        // ends settled, so the round can be decided (back in play it would never end).
        state_ = state_ == kBlownOut ? kDone : kPlaying;
        fieldAngle_ = 0;
        spinSpeed_ = 0;
        displayHeight_ = static_cast<float>(rows_);
    } else {
        displayHeight_ = static_cast<float>(rows_) / 2.0f;
    }
}

void GumoFieldBase::UpdateLoseFall() {
    for (uint32_t i = 0; i < columns_; ++i) {
        float& s = loseFallSpeed_[i];
        // Negative values are the start delays dealt by Lose: -4 keeps a column in place for 4
        // steps. It then falls, 0.04 faster each step up to 0.5 cells.
        if (s < 0.0f) {
            s += 1.0f;
            continue;
        }
        columnOffset_[i] += s;
        s = std::min(s + 0.04f, 0.5f);
    }
    fieldAngle_ = static_cast<uint16_t>(std::min<uint32_t>(fieldAngle_ + 0x40u, 0x1000u));
    fieldDrop_ += dropSpeed_;
    dropSpeed_ += 0.02f;
    displayHeight_ = static_cast<float>(rows_) / 2.0f;
    // Four times the height without the top row count: 60 for a 16-row grid, reached after about
    // 78 steps, as the drop speeds up by 0.02 a step. The field then becomes invisible and its
    // pieces are deleted.
    const float end = static_cast<float>(height_ - 1) * 4.0f;
    if (fieldDrop_ > end) {
        fieldDrop_ = end;
        state_ = kDone;
        visible_ = false;
        ClearField();
    }
}

void GumoFieldBase::ResetSpin() {
    spinCountdown_ = 0;
    dropSpeed_ = 0.0f;
    spinSpeed_ = 0;
    displayHeight_ = static_cast<float>(rows_);
}

// Sends a landing's squash down the column, each piece getting 0.68 of the one above, and sideways
// along links at 0.48. It stops below 0.05, which also limits the recursion: strength 1 gives 1,
// 0.68, 0.46 downward and 0.48 to the sides.
void GumoFieldBase::PropagateBounce(int x, int y, float strength) {
    for (int row = y + 1; row < static_cast<int>(height_ - 1) && strength >= 0.05f; ++row) {
        Cell* c = GetCell(x, row);
        if (!c || !c->piece || !c->piece->IsPiece() || c->piece->IsErasing()) break;
        Obj::GumoObjBase* p = c->piece;
        p->Squash(strength);
        const float side = strength * 0.48f;
        if (p->IsSettled() && side >= 0.05f) {
            if (p->HasLinks(Obj::kLinkLeft)) {
                Cell* l = GetCell(x - 1, row);
                if (l && l->piece) {
                    // The link back is taken off during the call, otherwise the neighbour would
                    // send the bounce straight back here; it is restored afterwards.
                    l->piece->RemoveLinks(Obj::kLinkRight);
                    PropagateBounce(x - 1, row - 1, side);
                    l->piece->AddLinks(Obj::kLinkRight);
                }
            }
            if (p->HasLinks(Obj::kLinkRight)) {
                Cell* r = GetCell(x + 1, row);
                if (r && r->piece) {
                    r->piece->RemoveLinks(Obj::kLinkLeft);
                    PropagateBounce(x + 1, row - 1, side);
                    r->piece->AddLinks(Obj::kLinkLeft);
                }
            }
        }
        strength *= 0.68f;
    }
}

void GumoFieldBase::PropagateImpact(int x, int y, float strength) {
    const Cell* below = GetCell(x, y + 1);
    if (!below || below->kind < 1 || below->kind > 19) return;
    // The impact runs down from the cell below and, with the full strength again, up from the
    // landing cell, losing 0.4 of itself per piece until it is under 1/512 or a gap comes.
    float s = strength;
    for (int row = y + 1; row < 15 && s >= 1.0f / 512.0f; ++row) {
        Cell* c = GetCell(x, row);
        if (!c || !c->piece || !c->piece->IsPiece()) break;
        c->piece->Wobble(s);
        s *= 0.6f;
    }
    s = strength;
    for (int row = y; row >= 4 && s >= 1.0f / 512.0f; --row) {
        Cell* c = GetCell(x, row);
        if (!c || !c->piece || !c->piece->IsPiece()) break;
        c->piece->Wobble(s);
        s *= 0.6f;
    }
}

void GumoFieldBase::PlayLandEffect(int x, int y, float strength, uint32_t effectKind) {
    PropagateBounce(x, y, strength);
    PlayFieldSe(effectKind);
}

void GumoFieldBase::SetStackSquash(Obj::GumoObjBase* piece) {
    if (!piece->IsSettled() || piece->GetRow() < 3) return;
    // Counts up to three resting pieces stacked above. None gives 1.10, three or more give 0.98,
    // and the drawn squash moves there by 0.01 per call, so a change in the stack shows gradually.
    uint32_t count = 0;
    for (int row = piece->GetRow() - 1; row >= 0 && count < 3; --row) {
        const Cell* c = GetCell(piece->GetColumn(), row);
        if (!c || c->kind == 0 || c->kind == kWall || !c->piece || c->piece->IsFalling()) break;
        ++count;
    }
    static const float kS[4] = {1.10f, 1.06f, 1.02f, 0.98f};
    const float target = kS[count];
    float d = piece->GetDrawSquash();
    if (d < target) d = std::min(d + 0.01f, target);
    else if (d > target) d = std::max(d - 0.01f, target);
    piece->SetDrawSquash(d);
    // Both halves of a big block's top row squash alike: its top-right part evens the pair out
    // at the smaller squash.
    if (piece->GetKind() == kBigGarbage && piece->GetBigPart() == 2) {
        const Cell* l = GetCell(piece->GetColumn() - 1, piece->GetRow());
        if (l && l->piece) {
            const float m = std::min(d, l->piece->GetDrawSquash());
            piece->SetDrawSquash(m);
            l->piece->SetDrawSquash(m);
        }
    }
}

void GumoFieldBase::PlayPop(Obj::GumoObjBase* piece) {
    if (Effect::Base* e = owner_->GetEffect()) e->PlayPop(owner_->GetIndex(), piece->GetPosition(), piece->GetKind());
}

uint32_t GumoFieldBase::GetAttackSeKind(uint32_t chain) const {
    // Chains up to 3 share sound 16; 4, 5 and 6 give 12, 13 and 14, and 7 or more give 15. The
    // classic field starts the rising sounds at chain 2.
    return chain <= 3 ? 16 : 12 + std::min<uint32_t>(chain - 4, 3);
}

// ===================================================================== classic field

GumoFieldClassic::GumoFieldClassic(FieldOwner* owner, uint32_t columns, uint32_t rows)
    : GumoFieldBase(owner, columns, rows, 0) {
    // Set after the base constructor, which took fallStep_ from the level; a later
    // SetFallSpeedLevel replaces it again.
    fallStep_ = 1.0f / 32.0f;
    fallStartSpeed_ = 1.0f / 16.0f;
    fallAccel_ = 3.0f / 256.0f;
    // The walls were made by the base constructor; the piece classes below apply from now on.
}

bool GumoFieldClassic::HasLanded(Obj::GumoObjBase* piece) {
    // The falling shape never lands from row 0. A field piece (dropped garbage) that falls onto a
    // column filled up to row 1 does come to rest there, and landing above the top removes it;
    // otherwise it would stay falling for ever and the field would never settle.
    if (piece->GetRow() < 0 || (piece->GetRow() == 0 && !piece->IsPiece())) return false;
    return GumoFieldBase::HasLanded(piece);
}

Obj::GumoObjBase* GumoFieldClassic::CreateFallingObject(Obj::GumoObjBase* shapePiece) {
    Obj::GumoObjBase* p = GumoFieldBase::CreateFallingObject(shapePiece);
    if (p == nullptr || p->GetState() != Obj::kLand) return p;
    auto* piece = dynamic_cast<Obj::ColorGumoClassic*>(p);
    if (piece == nullptr) return p;
    // The pair's flash goes on where it was; a flash that had ended starts again from its start.
    const auto* pair = dynamic_cast<const Obj::PairObj*>(shapePiece);
    const uint32_t frame = pair != nullptr && !pair->IsAnimationEnded() ? pair->GetAnimationFrame() : 0;
    piece->SetLandAnimation(Obj::kPairFlashAnimation);
    piece->SetAnimationFrame(static_cast<float>(frame));
    return p;
}

void GumoFieldClassic::InsertLanding(Obj::GumoObjBase* piece, bool place) {
    // Garbage and the falling shape's pieces land by the cells only. Pattern pieces dropped one
    // above another over the field would otherwise pass each other and land out of order.
    if (piece->KeepsColumnOrder()) {
        GumoFieldBase::InsertLanding(piece, place);
    } else {
        InsertLandingSimple(piece, place);
    }
}

void GumoFieldClassic::PlayLandEffect(int /*x*/, int /*y*/, float /*strength*/, uint32_t effectKind) {
    PlayFieldSe(effectKind);
}

uint32_t GumoFieldClassic::GetAttackSeKind(uint32_t chain) const {
    return chain <= 1 ? 16 : 12 + std::min<uint32_t>(chain - 2, 3);
}

Obj::GumoObjBase* GumoFieldClassic::CreatePiece(int x, int y, uint32_t kind) {
    if (kind >= 1 && kind <= 5) return new Obj::ColorGumoClassic(this, x, y, kind);
    if (kind == kGarbage) return new Obj::OjamaGumoClassic(this, x, y);
    return GumoFieldBase::CreatePiece(x, y, kind);
}

void GumoFieldClassic::ScoreLink() {
    GumoFieldBase::ScoreLink();
    // An all clear stays pending until the next erasing link, as ResolveAllClear of this class
    // does not withdraw it.
    allClearPending_ = false;
}

Obj::GumoObjBase* GumoFieldClassic::SpawnGarbage(int column, uint32_t kind, uint32_t effectKind, uint32_t power,
                                                 uint32_t stackIndex) {
    Obj::GumoObjBase* p = GumoFieldBase::SpawnGarbage(column, kind, effectKind, power, stackIndex);
    if (!p) return nullptr;
    // One acceleration per column, repeating after six, so a row of garbage comes down unevenly:
    // column 4 falls fastest with 84/8192, column 3 slowest with 64/8192. The start speed set by
    // the base class is replaced with 0.
    static const float kT[6] = {72, 76, 64, 84, 68, 80};
    p->SetFallVelocity(0.0f);
    p->SetFallAcceleration(kT[(column - 1) % 6] / 8192.0f);
    return p;
}

void GumoFieldClassic::ResolveAllClear() {
    // Asks only whether the field is empty, without the base class's test for an erase in this
    // cycle.
    if (IsAllClear()) {
        CountAllClear();
        OnAllClear();
    }
    phase_ = 8;
}

void GumoFieldClassic::OnAllClear() {
    PlayFieldSe(18);
    if (lastFinishedChain_ <= 2) owner_->PlayPlayerVoice(27);
    if (Effect::Base* e = owner_->GetEffect()) e->PlayAllClearClassic(owner_->GetIndex());
    if (Score::Base* s = owner_->GetScore()) {
        // Multiplied in 64 bits and limited to 99999999 before it goes to the score; the digits
        // are rebuilt so that the bonus shows.
        const uint64_t points = static_cast<uint64_t>(allClearBonus_) * Rule().targetPoints;
        s->AddScore(static_cast<uint32_t>(std::min<uint64_t>(points, 99999999u)), true);
        s->MakeScoreDigits();
    }
    ++allClearStat_;
    ChainEventRecord r;
    FillChainRecord(r, 7, accumulatedAttack_);
    owner_->RecordChainEvent(r);
}

// ===================================================================== grid text

bool ParseFieldLine(std::string_view line, uint32_t kinds[78], std::string* error) {
    // One character per cell, 13 rows of 6 from the top, the layout LoadPattern takes. On an
    // unknown character the entries before it are already written, so kinds is usable only after
    // true. Positions in messages count from 1.
    if (line.size() != 78) {
        if (error) *error = "a field line needs 78 characters, got " + std::to_string(line.size());
        return false;
    }
    for (size_t i = 0; i < 78; ++i) {
        uint32_t k = 0;
        switch (line[i]) {
            case '.': k = 0; break;
            case 'R': k = 1; break;
            case 'G': k = 2; break;
            case 'B': k = 3; break;
            case 'Y': k = 4; break;
            case 'P': k = 5; break;
            case 'O': k = 6; break;
            default:
                if (error) *error = "unknown cell character at position " + std::to_string(i + 1);
                return false;
        }
        kinds[i] = k;
    }
    return true;
}

bool RunUntilResolved(GumoFieldBase& field, void (*step)(void*), void* context, uint32_t maxSteps) {
    // Tests before each step and once more after the last, so a field already waiting for the
    // player takes no step, and reaching that point on the final step still counts. False means
    // that maxSteps was not enough.
    for (uint32_t i = 0; i < maxSteps; ++i) {
        if (field.IsControllerMode() || field.IsOut()) return true;
        step(context);
    }
    return field.IsControllerMode() || field.IsOut();
}

}  // namespace Gumo::Field
