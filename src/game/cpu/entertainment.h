// Chain hint search for a person's field: a chain simulator that, two groups per game step, tries
// erasing each reachable colour group and marks the groups whose erasure sets off the longest
// chain. Allocates only at construction.
#pragma once

#include <cstdint>
#include <vector>

#include "src/game/cpu/chain_simulate.h"
#include "src/game/rules/player/think.h"

namespace Gumo::ChainSimulate {

class Entertainment : public GumoChainSimulateBase, public Think::IHintSearch {
public:
    static constexpr int kGroupsPerStep = 2;

    Entertainment() = default;
    // Sizes the simulator for the field (as GumoChainSimulateBase::Init) and its hint areas.
    void InitHints(Field::GumoFieldBase* field);
    void InitHints(int width, int height, int topRow, int eraseCount, std::unique_ptr<Score::Base> score);

    void StartHintSearch(Field::GumoFieldBase* field) override;
    // Starts a search on a grid (tests, tools): the grid as LoadKinds leaves it.
    void StartHintSearchOnGrid();
    void StepHintSearch() override;
    bool IsHintSearchIdle() const override { return running_ == 0; }
    void ResetHints() override;
    const uint8_t* GetMarks() const override { return marks_.data(); }
    uint8_t GetBestChain() const override { return bestChain_; }
    bool IsDone() const { return done_ != 0; }

private:
    void SizeHints();
    void BeginScan();

    std::vector<uint8_t> marks_;
    std::vector<uint8_t> hintVisited_;
    std::vector<SimCell> gridCopy_;
    std::vector<uint16_t> members_;
    uint8_t bestChain_ = 0;
    uint8_t done_ = 0;
    int scanColumn_ = 0;
    int scanRow_ = 0;
    int scanCount_ = 0;
    uint8_t running_ = 0;
};

}  // namespace Gumo::ChainSimulate
