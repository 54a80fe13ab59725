// The numbers the match task and its pause and end menus exchange: menu kinds (rows of the menu's
// layout table), the item codes a menu reports, and the decisions items turn into. The values
// are fixed: the menu's layout table, replays and peers use the same numbers.
#pragma once
#include "src/game/rules/player/rule_block.h"

namespace Gumo::Main {

// Menu kinds the match task opens, by the match it opens them for. "From title": a versus-CPU
// match entered from the title screen. Set open / set over: the set match goes on / is decided.
enum MenuKind : u32 {
  kPauseOther = 1,               // pause: any other game type
  kPauseLeague = 4,              // pause: versus of online play kind 2 (never granted)
  kPauseEndless = 5,             // pause: endless
  kPauseDemoOrLesson = 6,        // pause: attract demo, lesson
  kPauseEightWithPeople = 9,     // pause: five to eight players, some of them people
  kPauseEightCpusOnly = 10,      // pause: five to eight CPU players
  kEndOther = 11,                // after: versus of another play kind, set over; any other game type
  kEndSpare12 = 12,              // chosen for no match; offers the replay save
  kEndSpare13 = 13,              // chosen for no match; offers the replay save
  kEndSpare15 = 15,              // chosen for no match; offers the replay save
  kEndLesson = 16,               // after: lesson
  kEndEightSetOver = 20,         // after: five to eight players, set over
  kPauseVersusCpuFromTitle = 22, // pause: versus CPU from title
  kEndVersusCpuFromTitle = 23,   // after: versus CPU from title
  kPauseVersusCpu = 24,          // pause: versus CPU
  kEndVersusCpuSetOver = 25,     // after: versus CPU, set over
  kEndEndless = 26,              // after: endless
  kPauseVersus = 27,             // pause: local versus, online room
  kEndVersusSetOver = 28,        // after: local versus or online room, set over
  kEndRoomGuest = 29,            // after: online room, this peer not the lobby owner
  kEndSpare31 = 31,              // chosen for no match; offers the replay save
  kEndSpare32 = 32,              // chosen for no match; offers the replay save
  kEndSpare33 = 33,              // chosen for no match; offers the replay save
  kEndSpare34 = 34,              // chosen for no match; offers the replay save
  kPauseReplay = 35,             // pause: replay playback
  kEndReplay = 36,               // after: replay playback
  kEndReplayFromList = 37,       // after: replay playback started from the replay list
  kEndLeagueUncounted = 38,      // after: league match with the league flag clear
  kEndLeagueSetOver = 39,        // after: league match, set over
  kEndLeagueSetOpen = 40,        // after: league match, set open
  kEndSetOpen = 42,              // after: versus CPU, local versus or online room, set open
  kEndEightSetOpen = 43,         // after: five to eight players, set open
  kPauseChallenge = 44,          // pause: challenge
  kEndChallenge = 45,            // after: challenge
  kEndChallengeFromTitle = 46,   // after: challenge entered from the title
};

// Item codes a menu reports (0 while nothing is chosen), by what the match task does with them.
enum MenuItem : u32 {
  kItemContinue = 1,             // resume play; after a match: play on (a new set match once it is over)
  kItemMainMenu = 2,             // decision main menu
  kItemCharacterSelect = 3,      // decision character select
  kItemReturn = 4,               // decision return
  kItemQuit = 5,                 // decision quit
  kItemLeave = 7,                // decision leave
  kItemRestart = 8,              // the match again from its start (replay history hidden, counter reset)
  kItemRetry = 9,                // the match again from its start
  kItemReplayInfo = 10,          // shows or hides the replay information overlay
  kItemReplayLeave = 11,         // decision leave
  kItemResume = 12,              // resume play; in an internet room a rematch staying in the lobby
  kItemReplayRestart = 13,       // as kItemRestart
  kItemLeagueMenu = 14,          // decision menu screen 27
  kItemCpuLeave = 15,            // decision leave
  kItemLeaveLobby = 16,          // decision menu screen 28, leaving the lobby
  kItemRoomRematch = 17,         // decision menu screen 28 staying in an internet room's lobby, else resume
  kItemEightLeave = 18,          // decision leave
  kItemEightMainMenu = 19,       // decision main menu
  kItemChallengeMenu = 20,       // decision challenge menu
  kItemTitleOrLeave = 21,        // from the title: decision title; else decision leave
  kItemChallengeContinue = 22,   // as kItemContinue
  kItemSaveReplay = 23,          // the replay save flow; the menu opens again afterwards
};

// Decisions handed from the menus to OnMenuDecision, by the scene the match task leaves for.
enum Decision : u32 {
  kDecisionContinue = 0,         // no scene: another round, or the match again after a restart
  kDecisionMainMenu = 1,         // main menu
  kDecisionCharacterSelect = 2,  // character select
  kDecisionReturn = 3,           // back where the match came from (online: its own screens)
  kDecisionQuit = 4,             // no scene of its own: leaves with the follow-up scene unchanged
  kDecisionReturnAlt = 5,        // as kDecisionReturn
  kDecisionLeave = 6,            // as kDecisionReturn
  kDecisionMenuScreen27 = 7,     // menu screen 27
  kDecisionRematch = 8,          // the current scene again
  kDecisionMenuScreen28 = 9,     // menu screen 28
  kDecisionTitle = 10,           // title
  kDecisionChallengeMenu = 11,   // challenge menu
};

}  // namespace Gumo::Main
