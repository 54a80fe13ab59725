// Stored chain patterns dropped into a field: the pattern manager (the three files of a pattern
// set, one per colour count) and each player's chain seed, which selects a pattern and a variant
// and later drops it into the field with its colours rotated.
//
// Rules:
// - Pattern files are checked when loaded (PatternFile); a file that is missing or does not hold
//   together leaves its place empty, and a selection or drop that needs it is ignored.
// - A chain seed draws from its owner's generator exactly as the rules fix it: one draw for a
//   variant chosen at random, one draw (the colour rotation) per drop, none otherwise.
// - Cell values above the colour count (possible only in custom or piece-kind files) are not
//   dropped, so no colour outside 1..n reaches the field.
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "src/game/rules/fever/pattern_file.h"

namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::ChainSeed {

constexpr int kPatternSets = 4;
// File names of pattern set s for 3, 4 and 5 colours.
const char* PatternSetPath(int set, int colourIndex);

class Manager {
public:
    // Loads pattern set `set`; the first manager made while none is registered becomes current.
    explicit Manager(int set = 0);
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Loads the three files of a set (0..3); false when any of them could not be loaded.
    bool LoadSet(int set);
    // One file used for every colour count; cells may be piece kinds (up to 15).
    bool LoadCustom(const std::string& path);
    void ReleaseFiles();
    bool IsCustom() const { return custom_; }
    // The file for colour index 0..2 (3..5 colours); the custom file when one is loaded.
    const PatternFile& GetFile(int colourIndex) const;
    // Test seam: installs files directly, index 0..2.
    void SetFile(int colourIndex, PatternFile file);

private:
    bool custom_ = false;
    PatternFile files_[3];
};

// The manager registered as current, or null.
Manager* GetCurrentManager();

// What a chain seed needs of its player.
class ISeedOwner {
public:
    virtual uint32_t SeedRand(uint32_t n) = 0;            // the player's own generator
    virtual uint8_t SeedColourCount() const = 0;          // colours of the next queue, 3..5
    virtual Field::GumoFieldBase* SeedField() = 0;
    virtual uint32_t SeedRule() const = 0;                // 0 fever, 1 classic
    // Piece kind of colour index c (1..n) under the classic rule: the round's colour order.
    virtual uint32_t SeedClassicColour(uint32_t c) const { return c; }
    virtual bool SeedIsCpu() const { return false; }
    // The CPU's target: the trigger cell (field column and row) and the chain it sets off.
    virtual void SeedSetCpuTarget(uint32_t /*column*/, uint32_t /*row*/, uint32_t /*chain*/) {}

protected:
    ~ISeedOwner() = default;
};

struct KeyCell {
    uint8_t column = 0;
    uint8_t row = 0;
};

class GumoChainSeedBase {
public:
    // manager null: the current manager at each use.
    explicit GumoChainSeedBase(ISeedOwner* owner, Manager* manager = nullptr) : owner_(owner), manager_(manager) {}

    // Selects pattern `chain` and a variant (< 0: drawn from the owner's generator; above the last:
    // the last). Returns the key cell, column in the low byte and row in the high byte; 0 and
    // nothing pending when no pattern file is there.
    uint16_t SelectPattern(uint8_t chain, int32_t variant);
    void CancelPattern() { pending_ = false; }
    // Drops the selected pattern into the field, bottom row first, each row 4 frames after the one
    // below, colours rotated. False when nothing is pending.
    bool DropSeed();
    // Places the selected pattern as resting pieces of the kinds it holds. False when nothing is pending.
    bool PlaceSeed();
    const KeyCell& GetKeyCell() const { return key_; }
    // The colour index the key cell takes at the next drop (0: random rotation).
    void SetColourBase(uint32_t c) { colourBase_ = c; }
    uint16_t GetDropCount() const { return dropCount_; }
    uint8_t GetVariantCount(uint8_t chain) const;

    bool IsPending() const { return pending_; }
    uint8_t GetChain() const { return chain_; }
    uint8_t GetVariant() const { return variant_; }

private:
    const PatternFile* File() const;
    uint8_t Colours() const;

    ISeedOwner* owner_;
    uint8_t variant_ = 255;
    bool pending_ = false;
    Manager* manager_;
    uint8_t chain_ = 0;
    uint16_t dropCount_ = 0;
    KeyCell key_{};
    uint32_t colourBase_ = 0;
};

}  // namespace Gumo::ChainSeed
