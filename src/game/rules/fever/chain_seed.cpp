/*
 * Reads the pattern files of a set and turns a selected pattern into pieces in a player's field.
 * Selecting stores the chain, variant and key cell and raises a pending mark; a later drop or
 * placement reads the cells from the file again and lowers the mark, so one selection is used at
 * most once. The file is looked up anew at each step through the owner's colour count, so both
 * steps see the same patterns only while that count and the manager's files stay as they are.
 */
#include "src/game/rules/fever/chain_seed.h"

#include <algorithm>
#include <vector>

#include "src/game/rules/field/field.h"
#include "src/system/core/log.h"
#include "src/system/file/file.h"

namespace Gumo::ChainSeed {
namespace {

constexpr const char* kSetPaths[kPatternSets][3] = {
    {"chain_seed/drop3.dat", "chain_seed/drop4.dat", "chain_seed/drop5.dat"},
    {"chain_seed/sdrop3.dat", "chain_seed/sdrop4.dat", "chain_seed/sdrop5.dat"},
    {"chain_seed/drop3f.dat", "chain_seed/drop4f.dat", "chain_seed/drop5f.dat"},
    {"chain_seed/simulator/normal3.dat", "chain_seed/simulator/normal4.dat", "chain_seed/simulator/normal5.dat"},
};

// Patterns placed as they stand hold piece kinds, which fit in a cell's four bits.
constexpr uint8_t kMaxKindCell = 15;

Manager* g_current = nullptr;
// GetFile returns a reference, so an index outside 0..2 needs this lasting empty file to refer to.
const PatternFile kNoFile;

// A failed read or check puts an empty file in place, so patterns loaded there earlier do not stay
// in use.
bool LoadInto(PatternFile* file, const char* path, uint8_t maxCell) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!gumo::file::ReadWholeFile(path, 0, &bytes, &error) || !file->Load(std::move(bytes), maxCell, &error)) {
        *file = PatternFile();
        gumo::log::Warn("chain patterns: %s: %s", path, error.c_str());
        return false;
    }
    return true;
}

}  // namespace

const char* PatternSetPath(int set, int colourIndex) {
    if (set < 0 || set >= kPatternSets || colourIndex < 0 || colourIndex > 2) return nullptr;
    return kSetPaths[set][colourIndex];
}

Manager* GetCurrentManager() { return g_current; }

Manager::Manager(int set) {
    // Registers only while no manager is current. When the current one is destroyed, a second
    // manager that already exists does not move up.
    if (g_current == nullptr) g_current = this;
    LoadSet(set);
}

Manager::~Manager() {
    if (g_current == this) g_current = nullptr;
}

bool Manager::LoadSet(int set) {
    custom_ = false;
    if (set < 0 || set >= kPatternSets) {
        ReleaseFiles();
        return false;
    }
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        // The drop sets hold colour indices 1..n; the simulator set holds piece kinds.
        const uint8_t maxCell = set == 3 ? kMaxKindCell : uint8_t(3 + i);
        // The load stands left of &&, so the remaining files are still tried after one has failed.
        // In a colour set, file 0 accepts cells up to 3 and file 2 up to 5.
        all = LoadInto(&files_[i], kSetPaths[set][i], maxCell) && all;
    }
    return all;
}

bool Manager::LoadCustom(const std::string& path) {
    ReleaseFiles();
    // Stays set when the load fails: GetFile then gives the empty files_[0] for every colour
    // count, not a leftover of the old set.
    custom_ = true;
    return LoadInto(&files_[0], path.c_str(), kMaxKindCell);
}

void Manager::ReleaseFiles() {
    for (PatternFile& f : files_) f = PatternFile();
}

const PatternFile& Manager::GetFile(int colourIndex) const {
    if (custom_) return files_[0];
    return colourIndex >= 0 && colourIndex <= 2 ? files_[colourIndex] : kNoFile;
}

void Manager::SetFile(int colourIndex, PatternFile file) {
    if (colourIndex >= 0 && colourIndex <= 2) files_[colourIndex] = std::move(file);
}

// ===================================================================== chain seed

uint8_t GumoChainSeedBase::Colours() const { return std::clamp<uint8_t>(owner_->SeedColourCount(), 3, 5); }

const PatternFile* GumoChainSeedBase::File() const {
    const Manager* m = manager_ != nullptr ? manager_ : GetCurrentManager();
    if (m == nullptr) return nullptr;
    // Colours() is clamped to 3..5, so the index stays within 0..2.
    const PatternFile& f = m->GetFile(Colours() - 3);
    return f.IsLoaded() ? &f : nullptr;
}

uint8_t GumoChainSeedBase::GetVariantCount(uint8_t chain) const {
    const PatternFile* f = File();
    return f != nullptr ? f->VariantCount(chain) : 0;
}

uint16_t GumoChainSeedBase::SelectPattern(uint8_t chain, int32_t variant) {
    const PatternFile* f = File();
    if (f == nullptr) return 0;  // no pattern data: the request is ignored
    const uint8_t count = f->VariantCount(chain);  // at least 1 in a loaded file
    if (variant < 0) variant = int32_t(owner_->SeedRand(count));
    if (variant >= count) variant = count - 1;
    chain_ = chain;
    variant_ = uint8_t(variant);
    pending_ = true;
    f->KeyCell(chain_, variant_, &key_.column, &key_.row);
    // Column 2 and row 5 give 2 | 5 << 8 = 1282. A key cell at column 0, row 0 also gives 0, so
    // IsPending tells a selection from an ignored request.
    return uint16_t(key_.column | key_.row << 8);
}

bool GumoChainSeedBase::DropSeed() {
    if (!pending_) return false;
    const PatternFile* f = File();
    Field::GumoFieldBase* field = owner_->SeedField();
    if (f == nullptr || field == nullptr) {
        // The request is given up, not kept for a later try, and no draw has been made at this
        // point.
        pending_ = false;
        return false;
    }
    if (dropCount_ < 999) ++dropCount_;
    const uint32_t n = Colours();
    // Drawn even when a colour base replaces it below, so the owner's generator advances by one in
    // both cases.
    uint32_t r = owner_->SeedRand(n);
    const int w = f->Width(), h = f->Height();
    if (colourBase_ != 0) {
        const uint32_t key = f->Cell(chain_, variant_, key_.column, key_.row);
        // Picks the rotation that turns the key cell into the wanted colour; adding n keeps the
        // unsigned difference from wrapping. With n = 4, base 1 and key 3, r = (1 + 4 - 3) % 4 =
        // 2, and the key cell becomes (3 - 1 + 2) % 4 + 1 = 1. The base serves one drop only.
        r = (colourBase_ % n + n - key % n) % n;
        colourBase_ = 0;
    }
    const int W = int(field->GetColumnCount()) - 2;
    const int H = int(field->GetRowCount()) - 4;
    const uint32_t rule = owner_->SeedRule();
    for (int k = 0; k < h && k < H; ++k) {
        // k counts up from the pattern's bottom row, so a pattern taller than H loses its top
        // rows. The third row from the bottom (k = 2) gets a delay of 8.
        const int row = h - 1 - k;
        for (int c = w - 1; c >= 0; --c) {
            const uint32_t cell = f->Cell(chain_, variant_, c, row);
            if (c >= W || cell == 0 || cell > n) continue;
            const uint32_t colour = (cell - 1 + r) % n + 1;
            uint32_t kind = 0;
            if (rule == 1) {
                kind = owner_->SeedClassicColour(colour);
            } else if (rule == 0) {
                kind = colour;
            } else {
                continue;
            }
            if (Obj::GumoObjBase* p = field->DropPiece(c + 1, kind, 4.0f * float(k))) p->SetKeepsColumnOrder(true);
        }
    }
    pending_ = false;
    // Converts the key cell to field cells: for a pattern of H rows, the bottom row H - 1 becomes
    // the row count - 2, the row PlaceSeed starts from.
    if (owner_->SeedIsCpu()) owner_->SeedSetCpuTarget(key_.column + 1u, key_.row + 3u, chain_);
    return true;
}

// Unlike DropSeed it makes no draw, rotates nothing and does not count as a drop; cell values go
// in directly as piece kinds. Rows that would land above field row 2 are left out.
bool GumoChainSeedBase::PlaceSeed() {
    if (!pending_) return false;
    const PatternFile* f = File();
    Field::GumoFieldBase* field = owner_->SeedField();
    if (f == nullptr || field == nullptr) {
        pending_ = false;
        return false;
    }
    const int w = f->Width(), h = f->Height();
    const int C = int(field->GetColumnCount());
    int y = int(field->GetRowCount()) - 2;
    for (int row = h - 1; row >= 0 && y >= 2; --row, --y) {
        for (int c = w - 1; c >= 0; --c) {
            const uint32_t cell = f->Cell(chain_, variant_, c, row);
            if (c < C - 2 && cell != 0) field->CreateObject(c + 1, y, cell, Obj::kRest);
        }
    }
    pending_ = false;
    return true;
}

}  // namespace Gumo::ChainSeed
