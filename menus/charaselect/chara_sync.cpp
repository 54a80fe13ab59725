/*
 * Packs a member's choice into the fixed byte layout of a queue entry, unpacks it again, and keeps
 * the one link pointer the screen works through. Read checks only the kind byte, so IsInRange has
 * to pass before cell or team serves as an index.
 */
#include "menus/charaselect/chara_sync.h"

#include "menus/charaselect/chara_grid.h"
#include "src/system/core/bytes.h"

namespace gumo::menu::charasel {
namespace {

CharaSelectLink* g_link = nullptr;

}  // namespace

void SelectEntry::Write(uint8_t out[kSize]) const {
    out[0] = kind;
    out[1] = ownerFlags;
    bytes::PutLe32(out + 4, static_cast<uint32_t>(seconds));
    out[8] = static_cast<uint8_t>(cell);
    out[9] = static_cast<uint8_t>(team);
    out[10] = flags;
}

bool SelectEntry::Read(const uint8_t in[kSize], SelectEntry* out) {
    if (in == nullptr || in[0] != kEntryKind) return false;
    out->kind = in[0];
    out->ownerFlags = in[1];
    out->seconds = static_cast<int32_t>(bytes::Le32(in + 4));
    // The cast keeps the sign: a byte of 200 becomes -56, which IsInRange refuses by its lower
    // bound.
    out->cell = static_cast<int8_t>(in[8]);
    out->team = static_cast<int8_t>(in[9]);
    out->flags = in[10];
    return true;
}

bool SelectEntry::IsInRange() const { return cell >= 0 && cell < kGridCells && team >= 0 && team < kTeams && flags < 128; }

void SetCharaSelectLink(CharaSelectLink* link) { g_link = link; }
CharaSelectLink* GetCharaSelectLink() { return g_link; }

}  // namespace gumo::menu::charasel
