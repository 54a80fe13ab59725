/*
 * Keeps one block of small values for the whole run of the program and offers free functions to
 * read and write them, so a screen can store a cursor or choice and find it again on its next
 * visit. The accessors reach the block through S(). Values are checked in two places:
 * SetRuleAllowed rejects unknown rules, and two getters limit what they answer. The room message
 * conversion at the end works on the caller's buffer and touches no stored state.
 */
#include "src/game/online/online_menu_state.h"

#include <cstring>

#include "src/system/core/bytes.h"

namespace Gumo::Online {
namespace {

struct SessionState {
  u8 ruleAllowed[2] = {1, 1};
  // Must agree with ruleAllowed: bit r is set while ruleAllowed[r] is non-zero, so two allowed
  // rules give 1 + 2 = 3.
  u32 ruleMask = 3;
  u32 searchFilter = 0;
  u32 clubRuleTypeChoice = 0;
  u32 clubPrevCursor = 0;
  u32 topEntryMode = 0;
  u32 topPanel = 0;
  u8 roomSettingsSaved = 0;
  u32 roomMakingCursor = 0;
  u32 peopleIndex = 0;
  u32 roomTag = 0;
  u32 ruleWords[kSavedRuleWords] = {};
  u32 ruleType = 0;
  u32 postingTop = 0, postingCursor = 0;
  u32 stationTop = 0, stationCursor = 0;
  u32 clubGreeting = 0, leagueGreeting = 0;
  u8 roomNumberEntered = 0;
  std::uint64_t roomNumber = 0;
};
// The state is built on the first call and every later call returns the same object.
SessionState& S() {
  static SessionState s;
  return s;
}

}  // namespace

u8 IsRuleAllowed(u32 rule) { return rule < 2 ? S().ruleAllowed[rule] : 0; }
void SetRuleAllowed(u32 rule, u8 allowed) {
  if (rule >= 2) return;
  S().ruleAllowed[rule] = allowed;
  if (allowed != 0) {
    S().ruleMask |= 1u << rule;
  } else {
    // Clears this rule's bit alone: with mask 3, refusing rule 1 leaves 3 & ~2 = 1.
    S().ruleMask &= ~(1u << rule);
  }
}
u32 GetAllowedRuleMask() { return S().ruleMask; }
u32 GetLeagueSearchFilter() { return S().searchFilter; }
void SetLeagueSearchFilter(u32 value) { S().searchFilter = value; }

u32 GetClubRuleTypeChoice() { return S().clubRuleTypeChoice; }
void SetClubRuleTypeChoice(u32 choice) { S().clubRuleTypeChoice = choice; }
// The limit applies to the answer; the stored value stays as it was set.
u32 GetClubPrevCursor() { return S().clubPrevCursor >= 4 ? 0 : S().clubPrevCursor; }
void SetClubPrevCursor(u32 mode) { S().clubPrevCursor = mode; }
u32 GetNetTopMenuEntryMode() { return S().topEntryMode >= 4 ? 0 : S().topEntryMode; }
void SetNetTopMenuEntryMode(u32 mode) { S().topEntryMode = mode; }
u32 GetNetTopMenuPanel() { return S().topPanel; }
void SetNetTopMenuPanel(u32 panel) { S().topPanel = panel; }

u8 HasSavedRoomSettings() { return S().roomSettingsSaved; }
void SetRoomSettingsSaved(u8 saved) { S().roomSettingsSaved = saved; }
u32 GetSavedRoomMakingCursor() { return S().roomMakingCursor; }
void SetSavedRoomMakingCursor(u32 page) { S().roomMakingCursor = page; }
u32 GetSavedPeopleIndex() { return S().peopleIndex; }
void SetSavedPeopleIndex(u32 index) { S().peopleIndex = index; }
u32 GetSavedRoomTag() { return S().roomTag; }
void SetSavedRoomTag(u32 tag) { S().roomTag = tag; }
// words must point to 63 readable values (252 bytes). The saved flag is separate and changes
// through SetRoomSettingsSaved.
void StoreSavedRuleBlock(const u32* words, u32 ruleType) {
  std::memcpy(S().ruleWords, words, sizeof S().ruleWords);
  S().ruleType = ruleType;
}
// Before the first store this fills words with zeros and returns 0.
u32 LoadSavedRuleBlock(u32* words) {
  std::memcpy(words, S().ruleWords, sizeof S().ruleWords);
  return S().ruleType;
}

u32 GetPostingListTop() { return S().postingTop; }
void SetPostingListTop(u32 top) { S().postingTop = top; }
u32 GetPostingListCursor() { return S().postingCursor; }
void SetPostingListCursor(u32 cursor) { S().postingCursor = cursor; }
u32 GetStationListTop() { return S().stationTop; }
void SetStationListTop(u32 top) { S().stationTop = top; }
u32 GetStationListCursor() { return S().stationCursor; }
void SetStationListCursor(u32 cursor) { S().stationCursor = cursor; }
u32 GetClubGreetingCursor() { return S().clubGreeting; }
void SetClubGreetingCursor(u32 cursor) { S().clubGreeting = cursor; }
u32 GetLeagueGreetingCursor() { return S().leagueGreeting; }
void SetLeagueGreetingCursor(u32 cursor) { S().leagueGreeting = cursor; }
void SetRoomNumberEntered(u8 entered) { S().roomNumberEntered = entered; }
void SetEnteredRoomNumber(std::uint64_t number) { S().roomNumber = number; }

void ByteSwapRoomMessage(u8 message[16]) {
  if (message[12] == 1) return;
  // Reads and writes with the same byte order, so the four bytes are reversed in place: 01 02 03
  // 04 becomes 04 03 02 01.
  for (int at : {0, 4}) gumo::bytes::PutLe32(message + at, gumo::bytes::Swap32(gumo::bytes::Le32(message + at)));
  message[12] = 1;
}

}  // namespace Gumo::Online
