// The machine settings file "config.ini" in the save folder: window and display, audio device
// and volumes, keyboard bindings, controller order and mouse. An XML document (tinyxml2):
//   <GraphicsConfig X Y Width Height FullScreen Borderless FullScreenWidth FullScreenHeight VSync>
//     <Description>…</Description></GraphicsConfig>
//   <AudioConfig BGMVolume SFXVolume VOVolume JPAudio><DeviceID/><Description/></AudioConfig>
//   <InputConfig Mode><Left B0 B1 B2/> … <Pause …/><Devices D0 D1 D2 D3/>
//     <Mouse Sensitivity Wheel Hold/></InputConfig>
//
// Rules: the file is read on the first use of any record (defaults first, so missing items keep
// them), written back at once, and written again after every change (atomically: a temporary
// file replaces it). Pause's first key is always escape. Main thread only.
// Outside input: only a regular file of at most 64 KiB is read. Every value is checked: one that
// does not parse or lies outside its valid range is clamped or left at its default, with a warning
// naming the element and attribute (key codes 0-255, a bad one giving the action's default key
// unless another action has it; window and full-screen sizes 320 x 180 to 16384 x 16384, a
// full-screen size outside that giving the desktop's; volumes and mouse values 0-1; text of any
// UTF-8, at most 255 UTF-16 units). What the display reports is no test of the file: it may list
// no modes, or not yet, when the game starts, so the display's nearest mode is taken where full
// screen is entered and the window is fitted to the desktop where it opens, not when the file
// is read.
// The file is never replaced without keeping what it held: before the defaults or corrected
// values are written, a copy is kept beside it ("config.ini.broken", ...; see KeepDamagedCopy),
// or, when it cannot be read or is too large, the file itself is moved there. A file whose
// corrected text is the text it holds keeps its warnings but is not copied. When neither works,
// the file stays and settings are not saved for the session.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gumo::config {

struct GraphicsConfig {
    int32_t X = 0, Y = 0;
    int32_t Width = 0, Height = 0;
    std::u16string Description;
    uint8_t FullScreen = 1, Borderless = 0;
    int32_t FullScreenWidth = 0, FullScreenHeight = 0;
    uint8_t VSync = 1;
};

struct AudioConfig {
    std::u16string DeviceID;
    std::u16string Description;
    float BGMVolume = 1.0f, SFXVolume = 1.0f, VOVolume = 1.0f;
    uint8_t JPAudio = 0;
};

enum InputAction { kLeft, kRight, kHardDrop, kSoftDrop, kRotateRight, kRotateLeft, kHold, kPause, kActionCount };
constexpr uint32_t kKeyLayoutCount = 4;  // Mode selects one of these

struct InputConfig {
    uint32_t Mode = 0;
    uint8_t Keys[kActionCount][3] = {};  // B0, B1, B2: DirectInput key codes, 242-255 mouse
    uint32_t D[4] = {0, 1, 2, 3};         // controller order
    float Sensitivity = 0.5f, Wheel = 0.5f, Hold = 0.5f;
};

// The desktop's position and size, which the graphics defaults derive from (window code sets it
// before the first use; 0,0,1920,1080 otherwise).
void SetDesktopRect(int32_t x, int32_t y, int32_t width, int32_t height);

// The display's rules that the graphics defaults follow (the renderer has them; the host hands
// them in before the first use). fitWindow turns a size into the 16:9 window size of the standard
// sizes, keeping the width or the height; snapToDisplayMode names the configured output (the first
// when none matches) and takes its display mode nearest to the full-screen size. Without them the
// window is half the desktop's width at 16:9 and a reset keeps the desktop's size.
struct GraphicsDefaultRules {
    std::function<void(int32_t* width, int32_t* height, bool keepWidth)> fitWindow;
    std::function<void(GraphicsConfig& config)> snapToDisplayMode;
};
void SetGraphicsDefaultRules(GraphicsDefaultRules rules);

void GetGraphicsConfig(GraphicsConfig* out);
void GetAudioConfig(AudioConfig* out);
void GetInputConfig(InputConfig* out);
void SetGraphicsConfig(const GraphicsConfig& config);
void SetAudioConfig(const AudioConfig& config);
void SetInputConfig(const InputConfig& config);
void ResetGraphicsConfig();  // the defaults snapped to a display mode, then saved
void ResetAudioConfig();
void ResetInputConfig();  // Mode 0 and the default keys; devices and mouse stay
void ResetMouseConfig();
// The default key layout (24 bytes, action-major, B0-B2).
void GetDefaultKeyBindings(uint8_t out[24], uint32_t layout = 0);

// Reads the file (defaults first) and writes it back; false when the file was missing or
// unreadable (the defaults are then in force), or could not be kept. The path is
// "<save folder>config.ini".
bool LoadSettingsFile();
// Writes the records; false when the file could not be written (or may not be: see above).
bool SaveSettingsFile();
// Forgets everything loaded, so that the next use reads the file again (tests, folder changes).
void ResetSettingsForTest();
// Applies settings text as if it were the file (defaults first, then clamping); writes nothing.
// False when the text is not a well-formed document (the defaults stay).
bool ApplySettingsText(const char* text, size_t size);
// The records as they are, without loading the file.
void PeekSettings(GraphicsConfig* graphics, AudioConfig* audio, InputConfig* input);
// The file's text for the records in memory, and for the defaults.
std::string SettingsText();
std::string DefaultSettingsText();
std::string SettingsFilePath();

}  // namespace gumo::config
