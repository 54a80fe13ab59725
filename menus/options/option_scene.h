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
inline constexpr uint8_t kKeyReturn = 28;
inline constexpr uint8_t kKeyReset = 19;  // R: restore the defaults, as button X

inline constexpr const char* kTabLayer = "setteing_panel";
inline constexpr const char* kArrowLayer = "setting_arrow";
// The value arrows of the cursor row (moved onto the row's anchors in "setteing_panel").
inline constexpr const char* kValueArrowLayers[2] = {"setting_arrow_right", "setting_arrow_left"};
inline constexpr const char* kValueArrowCasts[2] = {"null_arrow_R", "null_arrow_L"};
inline constexpr const char* kOkLayer = "ok_panel";
inline constexpr const char* kPopupLayer = "window_popup_bg";
// The templates a tab copies for its rows (by row kind) and labels; the copies are placed on the
// anchors of "setteing_panel" every frame.
inline constexpr const char* kLongPanelLayer = "long_panel";
inline constexpr const char* kShortPanelLayer = "short_panel";
inline constexpr const char* kSeekbarLayer = "seekbar";
inline constexpr const char* kKeyPanelLayer = "very_short_panel";
inline constexpr const char* kLabelLayer = "base_pink_panel";
inline constexpr const char* kKeyLabelLayer = "base_pink_panel_keycustom";
inline constexpr const char* kLabelRootCast = "null_base_pink_panel";
inline constexpr const char* kLabelPictureCast = "base_pink_panel_txt";
// The key-name text's place on a key cell.
inline constexpr const char* kKeyTextCast = "sysfont";
inline constexpr const char* kFadeLayers[] = {"optiontop_panel", "message_window", "index_option"};
// The side art, shown on every tab but the pad layout tab (whose pad diagram takes its place).
inline constexpr const char* kSideArtLayer = "gumo";
// The pad layout tab's diagram: the pad with the preset's buttons lit, and the list of what each
// button does; the four casts of the pad fade in together.
inline constexpr const char* kPadLayer = "control";
inline constexpr const char* kPadListLayer = "control_list";
inline constexpr const char* kPadCasts[4] = {"contorol_pic", "btn_l", "btn_LR", "btn_r"};
// The menu's motion waits on "setteing_panel", each holding the input until it ends: a tab's
// opening transition (its first end makes the menu ready), the out before the menu leaves, and a
// tab change's transition (nothing follows it).
inline constexpr uint32_t kWaitTabOpened = 0;
inline constexpr uint32_t kWaitLeave = 1;
inline constexpr uint32_t kWaitTabChanged = 11;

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
