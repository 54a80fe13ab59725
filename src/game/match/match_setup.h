// Match set-up helpers: each kind of match turned into game-setting store data.
//
// Every function writes the store's GameSettingRecord (keeping the bytes it does not own) and
// the player records it sets up, each started from all zero. Counts are limited to the records
// that exist (4, or 8 for the five-to-eight-player set-up).
#pragma once
#include "src/game/match/game_setting.h"

namespace Gumo {

struct DemoEntry {
  i32 rule;
  i32 playerCount;
};

void SetupLessonMatch();
void SetupVersusCpuMatch(u32 rule, u8 count);
void SetupVersusMatch(u32 rule, u8 count, u32 cpuCount);
void SetupChallengeMatch(u32 rule, u32 challengeKind);
void SetupEndlessMatch(u32 rule);
void Setup8PMatch(u32 rule, u8 count, u8 cpuCount);
void SetupDemoMatch(const DemoEntry& entry);
void SetupOnlineMatch(u32 playKind, u8 count, u8 localSlot);

void FillPlayerSettingNames();
void FillPlayerSetting8PNames();
void Set8PDefaultCharacters(int count);
void FillLocalPlayerProfile();

// CPU strength of a character: bits 3-6 of its CPU parameter byte.
u16 CharacterCpuStrength(int character);
// Formats a name from a system text that holds one integer conversion; any other conversion in
// the text is printed as it stands (the text is data, never a format string).
std::u16string FormatNameText(const std::string& format, int value);

}  // namespace Gumo
