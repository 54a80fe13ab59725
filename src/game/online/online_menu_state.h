// The online-menu session state: what the online screens keep between visits while the program
// runs (list positions, the chosen panels, the rules accepted in league matching, the room making
// settings). None of it is saved; every item starts from its initial value at program start and
// nothing resets the state as a whole. Leaving the online menus, or a network session ending,
// keeps it.
//
// Rules: getters answer what was stored (the two entry-mode getters answer 0 for a stored value
// of 4 or more); setters store their argument unchanged, except SetRuleAllowed, which keeps the
// allowed-rule flags and mask in step. Main thread only.
#pragma once
#include <cstdint>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Online {

constexpr int kSavedRuleWords = 63;

// Rule 0 classic, 1 fever; both allowed at start (mask 3). Other rules are ignored.
u8 IsRuleAllowed(u32 rule);
void SetRuleAllowed(u32 rule, u8 allowed);
u32 GetAllowedRuleMask();
// 0, 2, 3 or 4 (the league rule popup's search setting); 0 at start.
u32 GetLeagueSearchFilter();
void SetLeagueSearchFilter(u32 value);

// 0 none, 1 classic, 2 fever.
u32 GetClubRuleTypeChoice();
void SetClubRuleTypeChoice(u32 choice);
u32 GetClubPrevCursor();
void SetClubPrevCursor(u32 mode);
u32 GetNetTopMenuEntryMode();
void SetNetTopMenuEntryMode(u32 mode);
u32 GetNetTopMenuPanel();
void SetNetTopMenuPanel(u32 panel);

u8 HasSavedRoomSettings();
void SetRoomSettingsSaved(u8 saved);
u32 GetSavedRoomMakingCursor();
void SetSavedRoomMakingCursor(u32 page);
u32 GetSavedPeopleIndex();
void SetSavedPeopleIndex(u32 index);
u32 GetSavedRoomTag();
void SetSavedRoomTag(u32 tag);
// The room making screen's rule page (63 words) and its rule type.
void StoreSavedRuleBlock(const u32* words, u32 ruleType);
u32 LoadSavedRuleBlock(u32* words);

u32 GetPostingListTop();
void SetPostingListTop(u32 top);
u32 GetPostingListCursor();
void SetPostingListCursor(u32 cursor);
u32 GetStationListTop();
void SetStationListTop(u32 top);
u32 GetStationListCursor();
void SetStationListCursor(u32 cursor);
u32 GetClubGreetingCursor();
void SetClubGreetingCursor(u32 cursor);
u32 GetLeagueGreetingCursor();
void SetLeagueGreetingCursor(u32 cursor);
void SetRoomNumberEntered(u8 entered);
void SetEnteredRoomNumber(std::uint64_t number);

// The waiting rooms' 16-byte message: when byte 12 is not 1 the u32 at 0 and at 4 are byte-reversed
// and byte 12 becomes 1; a message is converted at most once.
void ByteSwapRoomMessage(u8 message[16]);

}  // namespace Gumo::Online
