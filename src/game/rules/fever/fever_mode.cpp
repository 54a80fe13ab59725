/*
 * Sets up a match under the fever rule and picks the mode for a rule number. The constructor lends
 * its colour buffers to the manager as raw pointers, so the destructor has to take them back.
 * CreatePlayer assembles a player from parts that point back at it. The rule number is copied once
 * at construction and gates the building, export and import of the fever settings.
 */
#include "src/game/rules/fever/fever_mode.h"

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/fever/fever_player.h"

namespace Gumo::GameMode {

FeverMode::FeverMode() : rule_(GetGameSetting()->rule), seeds_(0) {
    Manager* m = GetManager();
    const GameSettingRecord* g = GetGameSetting();
    if (m != nullptr) {
        colours_[0] = std::make_unique<ColorBuf::Base>(m->GetRandom(), m->GetRuleBlockPtr());
        colours_[0]->SetColourCount(3);
        m->SetColorBuf(0, colours_[0].get());
        // Only game type 2 gets a second colour sequence; otherwise colours_[1] stays null, which
        // the destructor checks for.
        if (g->gameType == 2) {
            colours_[1] = std::make_unique<ColorBuf::Base>(m->GetRandom(), m->GetRuleBlockPtr());
            colours_[1]->SetColourCount(3);
            m->SetColorBuf(1, colours_[1].get());
        }
        const u32 t = g->gameType;
        // Type 3 takes the wins per set but not the number of sets, and type 2 takes neither.
        if (t == 0 || t == 1 || t == 3 || t == 4) m->SetWinsToTakeSet(GetFeverModeSetting()->winsToTakeSet);
        if (t == 0 || t == 1 || t == 4) m->SetSetsToWin(GetFeverModeSetting()->setsToWin);
    }
}

FeverMode::~FeverMode() {
    if (Manager* m = GetManager()) {
        // Another buffer may have been registered since, so a slot is cleared only while it still
        // holds this mode's buffer.
        if (m->GetColorBuf(0) == colours_[0].get()) m->SetColorBuf(0, nullptr);
        if (colours_[1] != nullptr && m->GetColorBuf(1) == colours_[1].get()) m->SetColorBuf(1, nullptr);
    }
}

void FeverMode::BuildRuleBlock(RuleBlock& block, bool apply) {
    // A fever mode made while the setting names another rule leaves the block alone.
    if (rule_ != 0) return;
    BuildFeverRuleBlock(block, apply);
}

IMatchPlayer* FeverMode::CreatePlayer(int index) {
    const PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(index));
    if (rec == nullptr) return nullptr;
    // Character ids from set-up records may come from files or peers: outside 0..23 they read 0.
    const i32 character = rec->character < 0 ? rec->character : ClampCharacterId(rec->character);
    auto* p = new Player::FeverPlayer(this, index, rec->Team(), character);
    p->SetField(std::make_unique<Field::FeverField>(p, p, 6, 12));

    CreateNext(p, index);
    const u32 boost = static_cast<u32>(rec->BoostLevel());
    p->SetOjamaGauge(0, std::make_unique<OjamaGauge::GumoOjamaGaugeBase>(p, boost, false));
    p->SetOjamaGauge(1, std::make_unique<OjamaGauge::GumoOjamaGaugeBase>(p, boost, false));
    auto score = std::make_unique<Score::Base>(p);
    score->SetBoostLevel(boost);
    p->SetScore(std::move(score));
    CreateChainSimulate(p);
    p->SetChainSeed(std::make_unique<ChainSeed::GumoChainSeedBase>(p));
    // The gauge reports through the link that the player's constructor made, so the player must
    // exist first.
    p->SetFeverGauge(std::make_unique<Fever::FeverGauge>(p->GetGaugeOwner()));
    CreateControllers(p);
    SetupCpu(p);
    return p;
}

bool FeverMode::ExportSettings(u8 descriptor[12]) {
    if (rule_ == 0) ExportFeverSettings(descriptor);
    return true;
}

bool FeverMode::ImportSettings(const u8 descriptor[12]) {
    if (rule_ == 0) ImportFeverSettings(descriptor);
    return true;
}

std::unique_ptr<Base> CreateGameMode(u32 rule) {
    if (rule == 0) return std::make_unique<FeverMode>();
    return std::make_unique<Gumo2Mode>();
}

}  // namespace Gumo::GameMode
