// The rules of the online screens that are pure tables and arithmetic: the network error screen's
// table by error kind, the hometown picker's areas and stepping, the league rule popup's saved bits,
// and the rate ranking's tabs, paging and digits. The screens use these; tests check them against
// hand-worked cases.
//
// Rules:
// - Values that come from saved data or other machines (hometown ids, counts, rows) are bounded
//   here before they index anything.
// - Pure functions and small value types; no state of their own.
#pragma once
#include <array>
#include <cstdint>

namespace gumo::menu::online {

// ---- network error screen ----

enum class ErrorPath : uint8_t {
    kShutDown,    // stop the session, then the main menu
    kLeaveLobby,  // leave the lobby after 60 frames, then the network top menu
    kBack,        // the network top menu (or the room list for a removed player)
};
struct ErrorKindRow {
    uint32_t message;   // message of group 0 of the error table
    bool okAtFirst;     // the OK button takes input once the message shows
    ErrorPath path;
    uint32_t backScene;  // the scene the back and leave-lobby paths close to
};
constexpr uint32_t kErrorKinds = 13;
// Kinds above 12 read as kind 2 (a generic failure).
ErrorKindRow GetErrorKindRow(uint32_t kind);
// Messages of the error screen besides the kinds' own.
constexpr uint32_t kErrorMessageBusy = 21;        // while the session works
constexpr uint32_t kErrorMessageLeaving = 3;      // after OK on the leave-lobby path
constexpr uint32_t kErrorMessageStopping = 5;     // the session shuts down
constexpr uint32_t kErrorMessageStopped = 6;      // it has: OK leads to the main menu
constexpr uint32_t kErrorMessageGeneric = 2;

// ---- hometown picker ----

constexpr uint32_t kPickEnd = 191;  // ends a pick list
constexpr int kAreas = 9;
struct HometownArea {
    uint32_t id;          // the area logo's image cell
    uint32_t first, last;  // its picks as a range ...
    uint32_t extra;        // ... or, when not kPickEnd, a second pick after `first` (area 3)
};
// The area of an area id (0..7, 190), or null.
const HometownArea* FindHometownArea(uint32_t areaId);
// The area ids in the order a text language group shows them (1 Japanese, 2 English, 3 French,
// German, Spanish, 4 Chinese and Korean).
std::array<uint32_t, kAreas> HometownAreaOrder(int languageGroup);
uint32_t HometownPickToId(uint32_t pick);
// Number of picks of an area, and the pick at an index (kPickEnd past the end).
int HometownPickCount(const HometownArea& area);
uint32_t HometownPickAt(const HometownArea& area, int index);

// The picker's position and the bits of the cursor table it rewrites.
struct HometownPicker {
    int languageGroup = 1;
    int areaIndex = 0;
    uint32_t areaId = 0;
    int hometownIndex = 0;
    uint32_t pick = 0;
    // Held-repeat bytes of the area and hometown rows (left, right).
    uint8_t areaRepeatLeft = 1, areaRepeatRight = 1, subRepeatLeft = 1, subRepeatRight = 1;
    // "AREA" down and "SUBMIT" up neighbours (1: through the hometown row, 2/0: skipping it).
    int16_t areaDown = 2, submitUp = 0;

    bool StepArea(bool forward);
    bool StepHometown(bool forward);
    // The hometown row is reachable (the area offers a choice).
    bool HasHometownRow() const { return areaId != 0; }
    uint32_t HometownId() const { return HometownPickToId(pick); }
};

// ---- league rule popup (bits 19-20 and 21-23 of the save's option word) ----

uint32_t RuleValueOfOptions(uint32_t options);    // 0 both, 1 classic, 2 fever, 3 none
uint32_t FilterValueOfOptions(uint32_t options);  // 0, 2, 3, 4 (5 and above read as 0)
uint32_t FilterIndexOfValue(uint32_t value);      // 0 -> 0, 1 -> 0, 2 -> 1, 3 -> 2, 4 -> 3
uint32_t FilterValueOfIndex(uint32_t index);      // 0, 2, 3, 4
uint32_t WriteRuleOptions(uint32_t options, uint32_t ruleValue, uint32_t filterValue);
// Allowed flags of rule 0 (classic) and rule 1 (fever) for a rule value.
std::array<uint8_t, 2> AllowedRulesOfValue(uint32_t ruleValue);
// Image cells of the rule row's logo (rule 0, 1, 2 -> 0, 1, 6; 3 shows as "none", cell 7).
uint32_t RuleValueCell(uint32_t ruleValue);
// Left lowers with wrap, right raises with wrap: rule over 0..2, filter index over 0..3. A saved
// rule value of 3 steps to 0 (right) or 2 (left).
uint32_t StepRuleValue(uint32_t value, bool right);
uint32_t StepFilterIndex(uint32_t index, bool right);

// ---- rate ranking ----

constexpr int kVisibleRows = 5;
struct TabPaging {
    int rows = 0;     // rows of the tab's list
    int visible = 0;  // min(rows, 5)
    int top = 0;
    int cursor = 0;
};
// Tabs 1 and 3 start with the player's own row third from the top; ownIndex -1 when absent.
TabPaging ComputePaging(int tab, int rows, int ownIndex);
// Moves the cursor by delta; false (paging unchanged) when the new cursor leaves the list. A step
// below the top scrolls up to it; a step past the last visible row scrolls down by one.
bool MoveCursor(TabPaging* paging, int delta);
// The list arrows: rows above the window, rows below it.
bool HasRowsAbove(const TabPaging& p);
bool HasRowsBelow(const TabPaging& p);
// Tabs: 4 with a valid hometown (1..182), else 2; left and right wrap.
int LastTab(uint32_t hometown);
int StepTab(int tab, int lastTab, bool right);
// The tab bar's text cell.
uint32_t TabTextCell(int tab, bool focused);
// The image cell of a hometown's area on the tab bar.
uint32_t AreaCellOfHometown(uint32_t hometown);
// Six digits of a registration count capped at 999999; -1 for a hidden leading digit (the units
// digit always shows).
std::array<int, 6> RegistrationDigits(uint32_t count);

// ---- room screens' pointer areas (window units 0..1; the first area that holds the point wins) ----

// The room list: rows 0..4, and the areas below.
enum RoomListArea : int32_t {
    kRoomAreaNone = -1,
    kRoomAreaDecide = 97,
    kRoomAreaBack = 98,
    kRoomAreaTabLeft = 100,
    kRoomAreaTabRight = 101,
    kRoomAreaTabRow = 104,  // the tab row and the refresh button share it: a click refreshes
    kRoomAreaMake = 105,
};
int32_t RoomListPointerArea(float x, float y);

// Room making: rows 0..4 (kMakeAreaRow + r), the left and right value arrows of rule row r, and
// the areas below. Pages 0 and 2 are rule pages, 1 people, 3 tags.
enum RoomMakingArea : int32_t {
    kMakeAreaNone = -1,
    kMakeAreaRow = 0,
    kMakeAreaArrowLeft = 10,
    kMakeAreaArrowRight = 20,
    kMakeAreaOk = 30,
    kMakeAreaPageLeft = 50,
    kMakeAreaPageRight = 51,
    kMakeAreaHeader = 80,
    kMakeAreaBack = 98,
    kMakeAreaDecide = 99,
};
int32_t RoomMakingPointerArea(int32_t page, float x, float y);

// The room option popup: option rows 0 and 1, OK 2, the arrows of option r (left 10 + r, right 20 + r).
enum RoomOptionArea : int32_t {
    kOptionAreaNone = -1,
    kOptionAreaOk = 2,
    kOptionAreaArrowLeft = 10,
    kOptionAreaArrowRight = 20,
};
int32_t RoomOptionPointerArea(float x, float y);

}  // namespace gumo::menu::online
