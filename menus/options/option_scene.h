// The names and numbers the options menu and its tabs share: the scene's layers, the sounds, the
// hint layouts and the option words of the "GAME" record.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo::menu::options::option_scene {

inline constexpr const char* kArchive = "mydata/option/option.narc";
inline constexpr const char* kScene = "option";
inline constexpr uint8_t kDrawLayer = 80;
inline constexpr uint8_t kPopupDrawLayer = 20;
inline constexpr uint32_t kHintReturnDecision = 1;
inline constexpr uint32_t kHintResetReturnDecision = 2;
inline constexpr int32_t kSeDecide = 2001;
inline constexpr int32_t kSeBack = 2002;
inline constexpr int32_t kSeCursor = 2004;
inline constexpr int32_t kSeRefused = 2005;
inline constexpr uint8_t kKeyReturn = 28;

inline constexpr const char* kTabLayer = "setteing_panel";
inline constexpr const char* kArrowLayer = "setting_arrow";
inline constexpr const char* kOkLayer = "ok_panel";
inline constexpr const char* kPopupLayer = "window_popup_bg";
inline constexpr const char* kGridLayer = "keygrid";
inline constexpr const char* kRowLayers[5] = {"row0", "row1", "row2", "row3", "row4"};
inline constexpr const char* kFadeLayers[] = {"optiontop_panel", "message_window", "index_option"};

// Byte offsets of the option words in the "GAME" record and their bits.
inline constexpr size_t kOptionWord = 72;
inline constexpr size_t kOptionWord2 = 76;
inline constexpr uint32_t kToggleBit0 = 9;    // bits 9-12: vibration, falling guide, cut-ins, pause style
inline constexpr uint32_t kPresetShift = 13;  // bits 13-16: pad layout preset 0-8
inline constexpr uint32_t kEnglishVoiceBit = 30;

// The option words of the "GAME" record (0 without a save record); the "GAME" block written.
uint32_t ReadOptionWord(size_t offset);
void WriteOptionWord(size_t offset, uint32_t v);
bool WriteGameBlock();

}  // namespace gumo::menu::options::option_scene
