#include "src/system/config/config.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/save/save_io.h"

namespace gumo::config {
namespace {

constexpr const char* kFileName = "config.ini";
constexpr uint64_t kMaxFileSize = 1 << 20;
constexpr size_t kMaxTextUnits = 255;

const uint8_t kDefaultKeys[kActionCount][3] = {
    {0xCB, 0x4B, 254},  // Left: left arrow, numeric pad 4
    {0xCD, 0x4D, 255},  // Right: right arrow, numeric pad 6
    {0x39, 0, 251},     // HardDrop: space
    {0xD0, 0x2F, 248},  // SoftDrop: down arrow, V
    {0x2D, 0xC8, 252},  // RotateRight: X, up arrow
    {0x2C, 0x1D, 0},    // RotateLeft: Z, left control
    {0x2E, 0x2A, 253},  // Hold: C, left shift
    {0x01, 0x3B, 0},    // Pause: escape, F1
};
const char* const kActionNames[kActionCount] = {"Left",        "Right",      "HardDrop", "SoftDrop",
                                                "RotateRight", "RotateLeft", "Hold",     "Pause"};

struct State {
    bool loaded = false;
    GraphicsConfig graphics;
    AudioConfig audio;
    InputConfig input;
    GraphicsConfig* edit_target = nullptr;
    int32_t desk_x = 0, desk_y = 0, desk_w = 1920, desk_h = 1080;
};
State g;

// Valid ranges. Window sizes are bounded so that the renderer and window code never see a
// zero, negative or absurd size; positions stay within a generous virtual desktop.
constexpr int32_t kMinW = 320, kMaxW = 16384, kMinH = 180, kMaxH = 16384, kMaxPos = 32768;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
float ClampUnit(float v, float fallback) {
    if (std::isnan(v)) return fallback;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

void ClampGraphics(GraphicsConfig& c) {
    c.X = Clamp(c.X, -kMaxPos, kMaxPos);
    c.Y = Clamp(c.Y, -kMaxPos, kMaxPos);
    c.Width = Clamp(c.Width, kMinW, kMaxW);
    c.Height = Clamp(c.Height, kMinH, kMaxH);
    c.FullScreenWidth = Clamp(c.FullScreenWidth, kMinW, kMaxW);
    c.FullScreenHeight = Clamp(c.FullScreenHeight, kMinH, kMaxH);
    c.FullScreen = c.FullScreen ? 1 : 0;
    c.Borderless = c.Borderless ? 1 : 0;
    c.VSync = c.VSync ? 1 : 0;
    if (c.Description.size() > kMaxTextUnits) c.Description.resize(kMaxTextUnits);
}

void ClampAudio(AudioConfig& c) {
    c.BGMVolume = ClampUnit(c.BGMVolume, 1.0f);
    c.SFXVolume = ClampUnit(c.SFXVolume, 1.0f);
    c.VOVolume = ClampUnit(c.VOVolume, 1.0f);
    c.JPAudio = c.JPAudio ? 1 : 0;
    if (c.DeviceID.size() > kMaxTextUnits) c.DeviceID.resize(kMaxTextUnits);
    if (c.Description.size() > kMaxTextUnits) c.Description.resize(kMaxTextUnits);
}

void ClampInput(InputConfig& c) {
    if (c.Mode >= kKeyLayoutCount) c.Mode = kKeyLayoutCount - 1;
    for (auto& d : c.D)
        if (d > 3) d = 3;
    c.Sensitivity = ClampUnit(c.Sensitivity, 0.5f);
    c.Wheel = ClampUnit(c.Wheel, 0.5f);
    c.Hold = ClampUnit(c.Hold, 0.5f);
}

void GraphicsDefaults(GraphicsConfig& c) {
    c = GraphicsConfig{};
    c.X = g.desk_x;
    c.Y = g.desk_y;
    c.FullScreenWidth = g.desk_w;
    c.FullScreenHeight = g.desk_h;
    // The 16:9 size fitted to half the desktop width, keeping the width.
    c.Width = g.desk_w / 2;
    c.Height = c.Width * 9 / 16;
    c.Description = u"Default";
    c.FullScreen = 1;
    c.Borderless = 0;
    c.VSync = 1;
    ClampGraphics(c);
}

void AudioDefaults(AudioConfig& c) {
    c = AudioConfig{};
    c.DeviceID = u"Default";
    c.Description = u"Default";
}

void KeyDefaults(InputConfig& c) {
    c.Mode = 0;
    for (int a = 0; a < kActionCount; ++a)
        for (int k = 0; k < 3; ++k) c.Keys[a][k] = kDefaultKeys[a][k];
}

void InputDefaults(InputConfig& c) {
    c = InputConfig{};
    KeyDefaults(c);
}

std::u16string FromUtf8(const char* s) {
    if (!s) return {};
    std::u16string w = Utf8ToUtf16(std::string(s));
    if (w.size() > kMaxTextUnits) w.resize(kMaxTextUnits);
    return w;
}

void ReadText(const tinyxml2::XMLElement* parent, const char* name, std::u16string* out) {
    const tinyxml2::XMLElement* e = parent->FirstChildElement(name);
    if (e && e->GetText()) *out = FromUtf8(e->GetText());
}

void ReadFile(const tinyxml2::XMLDocument& doc) {
    using tinyxml2::XML_SUCCESS;
    if (const auto* e = doc.FirstChildElement("GraphicsConfig")) {
        auto& c = g.graphics;
        int x, y, w, h, v;
        if (e->QueryIntAttribute("X", &x) == XML_SUCCESS && e->QueryIntAttribute("Y", &y) == XML_SUCCESS &&
            e->QueryIntAttribute("Width", &w) == XML_SUCCESS && e->QueryIntAttribute("Height", &h) == XML_SUCCESS) {
            c.X = x;
            c.Y = y;
            c.Width = w;
            c.Height = h;
        }
        if (e->QueryIntAttribute("FullScreenWidth", &w) == XML_SUCCESS &&
            e->QueryIntAttribute("FullScreenHeight", &h) == XML_SUCCESS) {
            c.FullScreenWidth = w;
            c.FullScreenHeight = h;
        }
        if (e->QueryIntAttribute("FullScreen", &v) == XML_SUCCESS) c.FullScreen = v != 0;
        if (e->QueryIntAttribute("Borderless", &v) == XML_SUCCESS) c.Borderless = v != 0;
        if (e->QueryIntAttribute("VSync", &v) == XML_SUCCESS) c.VSync = v != 0;
        ReadText(e, "Description", &c.Description);
        ClampGraphics(c);
    }
    if (const auto* e = doc.FirstChildElement("AudioConfig")) {
        auto& c = g.audio;
        ReadText(e, "DeviceID", &c.DeviceID);
        ReadText(e, "Description", &c.Description);
        e->QueryFloatAttribute("BGMVolume", &c.BGMVolume);
        e->QueryFloatAttribute("SFXVolume", &c.SFXVolume);
        e->QueryFloatAttribute("VOVolume", &c.VOVolume);
        int v;
        if (e->QueryIntAttribute("JPAudio", &v) == XML_SUCCESS) c.JPAudio = v > 0;
        ClampAudio(c);
    }
    if (const auto* e = doc.FirstChildElement("InputConfig")) {
        auto& c = g.input;
        int64_t mode;
        if (e->QueryInt64Attribute("Mode", &mode) == XML_SUCCESS)
            c.Mode = static_cast<uint32_t>(mode < 0 ? 0 : mode >= kKeyLayoutCount ? kKeyLayoutCount - 1 : mode);
        for (int a = 0; a < kActionCount; ++a) {
            const auto* k = e->FirstChildElement(kActionNames[a]);
            if (!k) continue;
            const char* names[3] = {"B0", "B1", "B2"};
            for (int b = 0; b < 3; ++b) {
                int v;
                if (k->QueryIntAttribute(names[b], &v) == XML_SUCCESS) c.Keys[a][b] = static_cast<uint8_t>(v);
            }
        }
        c.Keys[kPause][0] = 0x01;
        if (const auto* d = e->FirstChildElement("Devices")) {
            const char* names[4] = {"D0", "D1", "D2", "D3"};
            for (int i = 0; i < 4; ++i) {
                int64_t v;
                if (d->QueryInt64Attribute(names[i], &v) == XML_SUCCESS) c.D[i] = static_cast<uint32_t>(v < 0 ? 0 : v > 3 ? 3 : v);
            }
        }
        if (const auto* m = e->FirstChildElement("Mouse")) {
            m->QueryFloatAttribute("Sensitivity", &c.Sensitivity);
            m->QueryFloatAttribute("Wheel", &c.Wheel);
            m->QueryFloatAttribute("Hold", &c.Hold);
        }
        ClampInput(c);
    }
}

void EnsureSettingsLoaded() {
    if (!g.loaded) LoadSettingsFile();
}

std::string Utf8(const std::u16string& s) { return Utf16ToUtf8(s); }

void SetFloat(tinyxml2::XMLElement* e, const char* name, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.8g", static_cast<double>(v));
    e->SetAttribute(name, buf);
}

}  // namespace

void SetDesktopRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    g.desk_x = x;
    g.desk_y = y;
    g.desk_w = width > 0 ? width : 1920;
    g.desk_h = height > 0 ? height : 1080;
}

std::string SettingsFilePath() {
    return save::SavePath(kFileName);
}

bool LoadSettingsFile() {
    g.loaded = true;
    GraphicsDefaults(g.graphics);
    AudioDefaults(g.audio);
    InputDefaults(g.input);
    bool ok = false;
    const int64_t size = save::SaveFileSize(kFileName);
    if (size >= 0) {
        tinyxml2::XMLDocument doc;
        if (size <= static_cast<int64_t>(kMaxFileSize) && doc.LoadFile(SettingsFilePath().c_str()) == tinyxml2::XML_SUCCESS) {
            ReadFile(doc);
            ok = true;
        } else {
            log::Warn("settings file %s cannot be read; using defaults", SettingsFilePath().c_str());
            save::KeepBrokenCopy(kFileName);
        }
    }
    SaveSettingsFile();
    return ok;
}

bool ApplySettingsText(const char* text, size_t size) {
    g.loaded = true;
    GraphicsDefaults(g.graphics);
    AudioDefaults(g.audio);
    InputDefaults(g.input);
    tinyxml2::XMLDocument doc;
    if (!text || doc.Parse(text, size) != tinyxml2::XML_SUCCESS) return false;
    ReadFile(doc);
    return true;
}

void PeekSettings(GraphicsConfig* graphics, AudioConfig* audio, InputConfig* input) {
    if (graphics) *graphics = g.graphics;
    if (audio) *audio = g.audio;
    if (input) *input = g.input;
}

std::string DefaultSettingsText() {
    const State keep = g;
    GraphicsDefaults(g.graphics);
    AudioDefaults(g.audio);
    InputDefaults(g.input);
    std::string text = SettingsText();
    g = keep;
    return text;
}

bool SaveSettingsFile() {
    const std::string text = SettingsText();
    if (!save::WriteFileAtomically(kFileName, text.data(), text.size())) {
        log::Warn("settings file %s could not be written", SettingsFilePath().c_str());
        return false;
    }
    return true;
}

std::string SettingsText() {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    {
        const auto& c = g.graphics;
        auto* e = doc.NewElement("GraphicsConfig");
        e->SetAttribute("X", c.X);
        e->SetAttribute("Y", c.Y);
        e->SetAttribute("Width", c.Width);
        e->SetAttribute("Height", c.Height);
        e->SetAttribute("FullScreen", c.FullScreen ? 1 : 0);
        e->SetAttribute("Borderless", c.Borderless ? 1 : 0);
        e->SetAttribute("FullScreenWidth", c.FullScreenWidth);
        e->SetAttribute("FullScreenHeight", c.FullScreenHeight);
        e->SetAttribute("VSync", c.VSync ? 1 : 0);
        e->InsertNewChildElement("Description")->SetText(Utf8(c.Description).c_str());
        doc.InsertEndChild(e);
    }
    {
        const auto& c = g.audio;
        auto* e = doc.NewElement("AudioConfig");
        e->InsertNewChildElement("DeviceID")->SetText(Utf8(c.DeviceID).c_str());
        e->InsertNewChildElement("Description")->SetText(Utf8(c.Description).c_str());
        SetFloat(e, "BGMVolume", c.BGMVolume);
        SetFloat(e, "SFXVolume", c.SFXVolume);
        SetFloat(e, "VOVolume", c.VOVolume);
        e->SetAttribute("JPAudio", c.JPAudio ? 1 : 0);
        doc.InsertEndChild(e);
    }
    {
        const auto& c = g.input;
        auto* e = doc.NewElement("InputConfig");
        e->SetAttribute("Mode", c.Mode);
        for (int a = 0; a < kActionCount; ++a) {
            auto* k = e->InsertNewChildElement(kActionNames[a]);
            k->SetAttribute("B0", c.Keys[a][0]);
            k->SetAttribute("B1", c.Keys[a][1]);
            k->SetAttribute("B2", c.Keys[a][2]);
        }
        auto* d = e->InsertNewChildElement("Devices");
        d->SetAttribute("D0", c.D[0]);
        d->SetAttribute("D1", c.D[1]);
        d->SetAttribute("D2", c.D[2]);
        d->SetAttribute("D3", c.D[3]);
        auto* m = e->InsertNewChildElement("Mouse");
        SetFloat(m, "Sensitivity", c.Sensitivity);
        SetFloat(m, "Wheel", c.Wheel);
        SetFloat(m, "Hold", c.Hold);
        doc.InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    const size_t len = printer.CStrSize() > 0 ? static_cast<size_t>(printer.CStrSize() - 1) : 0;
    return std::string(printer.CStr(), len);
}

void GetGraphicsConfig(GraphicsConfig* out) {
    EnsureSettingsLoaded();
    *out = g.graphics;
}
void GetAudioConfig(AudioConfig* out) {
    EnsureSettingsLoaded();
    *out = g.audio;
}
void GetInputConfig(InputConfig* out) {
    EnsureSettingsLoaded();
    *out = g.input;
}

void SetGraphicsConfig(const GraphicsConfig& config) {
    EnsureSettingsLoaded();
    g.graphics = config;
    ClampGraphics(g.graphics);
    SaveSettingsFile();
}
void SetAudioConfig(const AudioConfig& config) {
    EnsureSettingsLoaded();
    g.audio = config;
    ClampAudio(g.audio);
    SaveSettingsFile();
}
void SetInputConfig(const InputConfig& config) {
    EnsureSettingsLoaded();
    g.input = config;
    ClampInput(g.input);
    SaveSettingsFile();
}

void ResetGraphicsConfig() {
    EnsureSettingsLoaded();
    GraphicsDefaults(g.graphics);
    SaveSettingsFile();
}
void ResetAudioConfig() {
    EnsureSettingsLoaded();
    AudioDefaults(g.audio);
    SaveSettingsFile();
}
void ResetInputConfig() {
    EnsureSettingsLoaded();
    KeyDefaults(g.input);
    SaveSettingsFile();
}
void ResetMouseConfig() {
    EnsureSettingsLoaded();
    g.input.Sensitivity = g.input.Wheel = g.input.Hold = 0.5f;
    SaveSettingsFile();
}

void SetGraphicsConfigEditTarget(GraphicsConfig* target) { g.edit_target = target; }
GraphicsConfig* GetGraphicsConfigEditTarget() { return g.edit_target; }

void GetDefaultKeyBindings(uint8_t out[24], uint32_t /*layout*/) {
    for (int a = 0; a < kActionCount; ++a)
        for (int k = 0; k < 3; ++k) out[a * 3 + k] = kDefaultKeys[a][k];
}

void ResetSettingsForTest() {
    const State keep = g;
    g = State{};
    g.desk_x = keep.desk_x;
    g.desk_y = keep.desk_y;
    g.desk_w = keep.desk_w;
    g.desk_h = keep.desk_h;
}

}  // namespace gumo::config
