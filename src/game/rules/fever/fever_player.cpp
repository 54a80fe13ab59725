/*
 * Adds fever to the base player by overriding its steps and handing gauge changes to timed work
 * items on the field. An offset queues a count in NotifyOffsetSources and bonus time for the other
 * side in OnGarbageOffset, and both land when a frame counter reaches its target. SetInFever
 * switches the chain power table and the gauge's countdown together. The gauge, field, mode and
 * manager can be absent, so the methods test for them before use.
 */
#include "src/game/rules/fever/fever_player.h"

#include <algorithm>
#include <cmath>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/fire.h"
#include "src/game/rules/player/operate.h"

namespace Gumo::Player {
namespace {

constexpr uint32_t kGaugeAddSe = 17;
constexpr float kAdditionDelay = 32.0f;

// Steps of a delay that must not divide by a stopped or broken speed.
float SafeSpeed(float s) { return s > 0.0f && std::isfinite(s) ? s : 1.0f; }

// Null when the player runs under a mode of another class; callers then skip the presentation.
GameMode::FeverMode* FeverModeOf(GameMode::Base* mode) { return dynamic_cast<GameMode::FeverMode*>(mode); }

// The fever gauge's count rises once the player's frame reaches the target.
class FeverGaugeAddTask : public Field::FieldWork {
public:
    FeverGaugeAddTask(FeverPlayer* player, u32 delay) : player_(player), target_(player->GetFrame() + delay) {}
    bool Execute() override {
        if (player_->GetFrame() < target_) return true;
        player_->PlayPlayerSe(kGaugeAddSe);
        if (Fever::FeverGauge* g = player_->GetFeverGauge()) g->AddCount();
        return false;
    }

private:
    FeverPlayer* player_;
    u32 target_;
};

// The receiver's fever time rises (60 frames) once its frame reaches the source's frame + delay.
class FeverTimeAddTask : public Field::FieldWork {
public:
    FeverTimeAddTask(const GumoPlayerBase* source, FeverPlayer* receiver, float delay)
        : receiver_(receiver), target_(static_cast<float>(source->GetFrame()) + delay) {
        // A receiver already at the target gets its time at once; done_ then makes Execute return
        // false without adding it twice.
        done_ = Fire();
    }
    bool Execute() override { return !done_ && !(done_ = Fire()); }

private:
    bool Fire() {
        // The target comes from the source's counter but is compared with the receiver's: a source
        // at frame 100 with a delay of 32 fires at the receiver's frame 132, however far apart the
        // two are.
        if (static_cast<float>(receiver_->GetFrame()) < target_) return false;
        if (Fever::FeverGauge* g = receiver_->GetFeverGauge()) g->AddBonusTime();
        return true;
    }
    FeverPlayer* receiver_;
    float target_;
    bool done_ = false;
};

}  // namespace

class FeverPlayer::GaugeLink : public Fever::IGaugeOwner {
public:
    explicit GaugeLink(FeverPlayer* p) : p_(p) {}
    uint32_t GetFrame() const override { return p_->GetFrame(); }
    uint8_t GetIndex() const override { return p_->GetIndex(); }
    bool IsStatePlaying() const override { return p_->GetState() == 1; }
    void PlayPlayerSe(uint32_t kind) override { p_->PlayPlayerSe(kind); }
    void PlayFeverTimeAdd(uint8_t index, uint32_t frames) override {
        if (GameMode::FeverMode* m = FeverModeOf(p_->GetMode())) m->PlayFeverTimeAdd(index, frames);
    }

private:
    FeverPlayer* p_;
};

// The link is made here because the mode asks for GetGaugeOwner while it is still assembling the
// player. rule_ keeps the setting as it was at this moment.
FeverPlayer::FeverPlayer(GameMode::Base* mode, int index, int teamNumber, i32 character)
    : GumoPlayer(mode, index, teamNumber, character),
      gaugeLink_(std::make_unique<GaugeLink>(this)),
      rule_(GetGameSetting()->rule) {}

FeverPlayer::~FeverPlayer() {
    // The field's work items and the CPU point at this player's parts: they go first, in the
    // order the base player frees them.
    incoming_.clear();
    // Members of this class are destroyed before inherited ones, so without these resets the field
    // would outlive the gauge its work items use.
    think_.reset();
    hints_.reset();
    operate_.reset();
    field_.reset();
}

Fever::IGaugeOwner* FeverPlayer::GetGaugeOwner() { return gaugeLink_.get(); }

Field::FeverField* FeverPlayer::GetFeverField() const { return dynamic_cast<Field::FeverField*>(field_.get()); }

void FeverPlayer::SetInFever(bool on) {
    inFever_ = on;
    if (gauge_ != nullptr) gauge_->SetCounting(on);
}

void FeverPlayer::AddFeverCount2() {
    if (gaugeEnabled_ && gauge_ != nullptr) gauge_->AddShownCount();
}

// ===================================================================== tables and handicap

void FeverPlayer::InitPlayer() {
    GumoPlayerBase::InitPlayer();
    const bool perCharacter = rules_.Has(kRuleCharacterTables);
    // Without per-character tables everyone uses the row of character 0. The entries are refilled
    // unscaled here, so a power percent has to be applied afterwards.
    const u16* table = GetCharacterFeverChainPowerTable(perCharacter ? character_ : 0);
    for (int i = 0; i < 24; ++i) feverPower_[i] = static_cast<u32>(table[i]) * 32;
}

uint32_t FeverPlayer::GetChainPower(uint32_t chain) const {
    if (!inFever_) return GetChainPowerOf(chain);
    const u32 extra = chain > 23 ? chain - 23 : 0;
    // Entry 23 is the last; beyond it each chain step adds a fixed amount, so chain 25 gives entry
    // 23 plus 2 x chainPowerStep_ x 32.
    return feverPower_[std::min<u32>(chain, 23)] + static_cast<u32>(chainPowerStep_) * extra * 32;
}

void FeverPlayer::ApplyPowerPercent(u32 percent) {
    GumoPlayerBase::ApplyPowerPercent(percent);
    // Under the fever rule the two percentages multiply: 150 and 50 give 75. The result is written
    // back, so a second call scales the already scaled table.
    const u32 q = rule_ == 0 ? GetFeverModeSetting()->feverPowerPercent * percent / 100 : percent;
    for (u32& e : feverPower_) e = e * q / 100;
}

void FeverPlayer::ApplyHandicap(int row, bool apply) {
    const u32 type = GetGameSetting()->gameType;
    // Type 3 starts at 6, one below the gauge's maximum of 7, so a gain of 1 fills it. Type 2
    // leaves the initial count alone.
    if (type != 2 && gauge_ != nullptr && mode_ != nullptr)
        gauge_->SetInitialCount(type == 3 ? 6 : mode_->GetHandicapRow(row).feverCount);
    GumoPlayerBase::ApplyHandicap(row, apply);
}

// ===================================================================== steps

void FeverPlayer::UpdateFrame() {
    if (Field::FeverField* f = GetFeverField()) f->UpdatePulse();
}

float FeverPlayer::RushCurrentSpeed() const {
    Manager* m = GetManager();
    return m != nullptr ? m->GetCurrentSpeed() : 1.0f;
}

float FeverPlayer::RushStepSpeed() const {
    Manager* m = GetManager();
    return m != nullptr ? m->GetSpeed() : 1.0f;
}

// ===================================================================== offsets

void FeverPlayer::NotifyOffsetSources() {
    if (rule_ == 0 && gauge_ != nullptr && field_ != nullptr) {
        // Counts still in flight are not included, so more tasks than needed can be queued;
        // AddCount caps the result.
        if (gaugeEnabled_ && gauge_->GetCount() < gauge_->GetMaxCount()) {
            // At speed 2 the delay is 16 frames. The presentation gets the same number, so its
            // effect can end as the count rises.
            const u32 d = static_cast<u32>(kAdditionDelay / SafeSpeed(field_->GetSpeed()));
            field_->AddWork(std::make_unique<FeverGaugeAddTask>(this, d));
            if (GameMode::FeverMode* m = FeverModeOf(mode_)) m->PlayFeverGaugeAdd(index_, d);
        }
    }
    GumoPlayerBase::NotifyOffsetSources();
}

void FeverPlayer::OnGarbageOffset(GumoPlayerBase* offsetting) {
    if (rule_ != 0 || gauge_ == nullptr || !gaugeEnabled_ || inFever_ || field_ == nullptr) return;
    if (gauge_->GetTime() >= gauge_->GetMaxTime() || offsetting == nullptr || offsetting == this) return;
    const float d = kAdditionDelay / SafeSpeed(field_->GetSpeed());
    field_->AddWork(std::make_unique<FeverTimeAddTask>(offsetting, this, d));
    if (GameMode::FeverMode* m = FeverModeOf(mode_)) m->PlayFeverGaugeCharge(offsetting->GetIndex(), index_, d);
}

// ===================================================================== music, reaction, danger

u32 FeverPlayer::GetBgmVariant() const {
    // Once the field is out the base chooses the music, even if fever is still on.
    if (inFever_ && field_ != nullptr && !field_->IsOut()) return 1;
    return GumoPlayerBase::GetBgmVariant();
}

void FeverPlayer::UpdateReaction() {
    GumoPlayerBase::UpdateReaction();
    Manager* m = GetManager();
    if (m == nullptr || !m->IsPlaying() || field_ == nullptr) return;
    // The base has just chosen a reaction; a 3 is softened to 2 and the others become 1.
    if (field_->GetPhase() == 12 || inFever_) reaction_ = reaction_ == 3 ? 2 : 1;
}

bool FeverPlayer::IsInDanger() {
    if (field_ != nullptr && field_->GetPhase() == 12) {
        // The stored flags are cleared too, so nothing from before this phase lingers.
        dangerBySpace_ = 0;
        dangerByGarbage_ = 0;
        inDanger_ = 0;
        return false;
    }
    return GumoPlayerBase::IsInDanger();
}

void FeverPlayer::UpdateDangerBySpace() {
    if (inFever_) {
        dangerBySpace_ = 0;
        return;
    }
    GumoPlayerBase::UpdateDangerBySpace();
}

// ===================================================================== chain seed

void FeverPlayer::SelectFeverPattern(uint32_t size) {
    // Capped before the cast, since 256 would otherwise turn into 0.
    if (seed_ != nullptr) seed_->SelectPattern(static_cast<uint8_t>(std::min<uint32_t>(size, 255)), -1);
}

void FeverPlayer::SetFeverTimeDisplay(float frames) {
    if (GameMode::FeverMode* m = FeverModeOf(mode_)) m->SetFeverTimeDisplay(index_, frames);
}

bool FeverPlayer::IsVoiceBusy() const { return IsPlayerVoiceBusy(index_); }

bool FeverPlayer::IsMatchPlaying() const {
    Manager* m = GetManager();
    return m != nullptr && m->IsPlaying();
}

void FeverPlayer::OnFeverEnded() {
    // The field has changed under the CPU: unless its shape is already in place, it thinks again.
    Think::IBase* t = GetThink();
    if (t != nullptr && !t->IsInPosition()) {
        t->Cancel();
        t->Begin(0);
    }
}

}  // namespace Gumo::Player
