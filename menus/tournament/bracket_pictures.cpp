/*
 * Maps a character's grid slot to the picture archive or member that shows it, and an entrant with
 * its CPU number to a label cell.
 */
#include "menus/tournament/bracket_pictures.h"

#include "menus/charaselect/chara_grid.h"
#include "src/system/core/roster.h"

namespace gumo::tournament {
namespace {

constexpr uint8_t kPictureSlots = 24;

}  // namespace

std::string AnnouncePictureArchive(uint8_t gridSlot, uint8_t position) {
    const uint8_t slot = gridSlot < kPictureSlots ? gridSlot : 0;
    const int32_t id = menu::charasel::GetCharacterAtGridSlot(slot);
    const std::string code = CharacterCode(static_cast<uint32_t>(id < 0 ? 0 : id));
    const bool alternate = position == 1 && (slot == 2 || slot == 6);
    return "common/chara_tex_LL_" + code + (alternate ? "_2p" : "") + ".narc";
}

int ChampionPictureMember(uint8_t gridSlot) {
    static constexpr int kMembers[kPictureSlots] = {3,  2, 15, 7,  23, 19, 20, 12, 5, 8,  17, 13,
                                                    24, 1, 11, 14, 6, 25, 9,  22, 4, 18, 10, 0};
    return kMembers[gridSlot < kPictureSlots ? gridSlot : 0];
}

int AnnounceLabelCell(uint8_t entrant, uint8_t cpuNumber) {
    const int e = entrant & 7;
    if (cpuNumber == 0) return e;
    if (cpuNumber == e + 1) return 36 + e;
    if (cpuNumber > e) return e;  // no CPU number past e + 1 exists; the entrant's own cell
    // Entrant 3 with CPU number 2 gets 8 + 3 + 2 - 1 = 12. Entrant 7 with number 7 gets 8 + 21 + 7
    // - 1 = 35, the last cell before the row that starts at 36.
    return 8 + e * (e - 1) / 2 + cpuNumber - 1;
}

}  // namespace gumo::tournament
