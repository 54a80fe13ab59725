// Feeds arbitrary bytes to the room screens' reading of a room record another player published:
// the record check, the row and panel texts, the rule summary and the match rules made from it.
// Every result must lie in its range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "menus/online/room_record.h"
#include "src/game/online/room_info.h"
#include "src/game/rules/player/rule_block.h"

namespace room_record_fuzz {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace room_record_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace On = Gumo::Online;
    using room_record_fuzz::Check;
    using namespace gumo::menu::online;
    On::RoomInfo r{};
    const bool parsed = ParseRoomRecord(data, size, &r);
    Check(parsed == (size == sizeof(On::RoomInfo)));
    if (!parsed) {
        // Any record-sized window of the input: the check alone.
        std::memcpy(&r, data, std::min(size, sizeof r));
        CheckRoomRecord(&r);
    }
    Check(r.title[17] == 0 && r.ruleType <= 1 && r.memberLimit >= 2 && r.memberLimit <= 4);
    Check(r.memberCount <= r.memberLimit && r.roomTag <= kRoomTags && (r.latencyFilter & ~0x30) == 0);
    Check(r.isPrivate <= 1 && r.iconCharacter < kRoomIconCharacters && r.iconFrame < kRoomIconParts);
    Check(r.iconBackground < kRoomIconParts && r.distanceClass <= 2 && RoomLatencyLevel(r) <= 3);
    Check(RoomTitleText(r, 19).size() <= 18);
    const std::u16string title = RoomTitle(r, 19);
    Check(title.size() <= 18);
    for (char16_t c : title) Check(c >= 0x20 && (c < 0xD800 || c > 0xDFFF));
    Check(RoomPeopleText(r.memberCount, r.memberLimit).size() <= 3);
    const std::vector<RuleLine> lines = RoomRuleSummary(r, false);
    Check(lines.size() == (r.ruleType == 1 ? 8u : 7u));
    for (const RuleLine& l : lines) Check(!l.label.empty() && !l.value.empty() && l.value.size() <= 4);
    for (const RuleLine& l : lines) Check(l.word >= kRuleWordNumber && l.word <= kRuleWordNone);
    On::SetClubRoomInfo(r);
    On::ApplyClubRuleToGame();
    if (r.ruleType == 0) {
        const Gumo::Gumo2ModeSetting& s = *Gumo::GetGumo2ModeSetting();
        Check(s.eraseCount >= 2 && s.eraseCount <= 6 && s.winsToTakeSet >= 1 && s.winsToTakeSet <= 100);
        Check(s.setsToWin >= 1 && s.setsToWin <= 99 && s.targetPoints >= 10 && s.targetPoints <= 990);
    }
    return 0;
}
