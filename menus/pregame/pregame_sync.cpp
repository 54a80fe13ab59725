/*
 * Packs a member's settings into its queue slot and turns a received slot back into checked
 * changes. The sender fills a MemberEntry and calls Write; the receiver calls TakeEntry, which
 * skips unwritten slots, lets Read check the form, then limits the numbers.
 */
#include "menus/pregame/pregame_sync.h"

#include <algorithm>

#include "src/game/rules/player/rule_block.h"
#include "src/system/core/bytes.h"

namespace gumo::menu::pregame {
namespace {
PreGameLink* g_link = nullptr;
constexpr size_t kValuesOffset = 4;
}  // namespace

void MemberEntry::Write(uint8_t out[kSize]) const {
    out[1] = senderKind;
    out[2] = handicap;
    out[3] = flags;
    // Value i fills bytes 4 + 2i and 5 + 2i, so the tenth ends at byte 23; -1 travels as FF FF and
    // Read's cast restores it.
    for (int i = 0; i < kRuleValueCount; ++i)
        bytes::PutLe16(out + kValuesOffset + 2 * i, static_cast<uint16_t>(values[i]));
}

bool MemberEntry::Read(const uint8_t in[kSize], MemberEntry* out) {
    // Tested before out is touched, so a refused entry leaves it unchanged.
    if (in[1] > 1 || (in[3] & ~(kEntryReady | kEntryLeaving)) != 0) return false;
    out->senderKind = in[1];
    out->handicap = in[2];
    out->flags = in[3];
    for (int i = 0; i < kRuleValueCount; ++i)
        out->values[i] = static_cast<int16_t>(bytes::Le16(in + kValuesOffset + 2 * i));
    return true;
}

// Stores just the pointer, so the link must outlive the screens using it.
void SetPreGameLink(PreGameLink* link) { g_link = link; }
PreGameLink* GetPreGameLink() { return g_link; }

TakenEntry TakeEntry(const uint8_t bytes[MemberEntry::kSize], bool slotIsOwner, int mode) {
    TakenEntry t;
    // Nothing written: the member has not sent yet (the first barrier's frame) or has stopped
    // (it is leaving). Such an entry changes nothing.
    if (std::all_of(bytes + 1, bytes + kValuesOffset + 2 * kRuleValueCount, [](uint8_t b) { return b == 0; })) return t;
    MemberEntry e;
    if (!MemberEntry::Read(bytes, &e)) {
        t.refused = true;
        return t;
    }
    t.valid = true;
    // Read passes any handicap byte, so the limit is applied here.
    t.handicap = static_cast<uint8_t>(Gumo::ClampHandicapLevel(e.handicap));
    t.ready = (e.flags & kEntryReady) != 0;
    if (e.senderKind != 0) {
        // A member never sends the leaving mark.
        t.refused = (e.flags & kEntryLeaving) != 0;
        return t;
    }
    if (!slotIsOwner) {
        t.refused = true;
        return t;
    }
    t.fromOwner = true;
    t.leaving = (e.flags & kEntryLeaving) != 0;
    // Ranges depend on item and mode.
    for (int i = 0; i < kRuleValueCount; ++i) t.values[i] = ClampRuleValue(mode, i, e.values[i]);
    return t;
}

}  // namespace gumo::menu::pregame
