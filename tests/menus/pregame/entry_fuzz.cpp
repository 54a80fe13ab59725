// Fuzz target: a lobby member's pre-game entry (the first byte picks the screen's mode and
// whether the slot's member is the lobby owner, the next 64 bytes are the entry) is taken
// without crashing, and what it changes stays inside the rule item table: a handicap of 0-4,
// every rule value within its item's range, and nothing but the handicap and the ready mark
// from anyone but the owner; an entry with nothing written after its sync byte changes nothing
// and is not counted as refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "menus/pregame/pregame_sync.h"

using namespace gumo::menu::pregame;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int mode = (data[0] & 7) - 1;  // -1 .. 6
    const bool owner = (data[0] & 8) != 0;
    uint8_t entry[MemberEntry::kSize] = {};
    std::memcpy(entry, data + 1, size - 1 < sizeof entry ? size - 1 : sizeof entry);
    const TakenEntry t = TakeEntry(entry, owner, mode);
    if (t.handicap > 4) std::abort();
    bool empty = true;
    for (size_t i = 1; i < 4 + 2 * kRuleValueCount; ++i) empty = empty && entry[i] == 0;
    if (!t.valid && (t.ready || t.fromOwner || t.refused == empty)) std::abort();
    if (empty && t.valid) std::abort();
    if (t.fromOwner && !owner) std::abort();
    if (!t.fromOwner && t.leaving) std::abort();
    for (int i = 0; i < kRuleValueCount; ++i) {
        if (t.fromOwner && ClampRuleValue(mode, i, t.values[i]) != t.values[i]) std::abort();
        if (!t.fromOwner && t.values[i] != 0) std::abort();
    }
    return 0;
}
