/*
 * Keeps the graphics, audio and input settings in one global state and mirrors them in an XML
 * settings file. Loading fills the state with defaults, lays the file's values over them, sets
 * aside a file it has to correct or cannot read, and writes the result back. Getters and setters
 * load on first use, and each setter or reset saves at once. Desktop size and default rules must
 * be set before the first load if its defaults are to follow them. Nothing here locks, so calls
 * from several threads need outside ordering.
 */
#include "src/system/config/config.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/save/save_io.h"

namespace gumo::config {
namespace {

// The content is XML in spite of the extension.
constexpr const char* kFileName = "config.ini";
// The file the game writes is about 1.5 KB; anything beyond this is not a settings file.
constexpr uint64_t kMaxFileSize = 64 << 10;
// Counted in UTF-16 units, so a character written as a surrogate pair takes two.
constexpr size_t kMaxTextUnits = 255;

// Rows follow the action index, as in kActionNames, and columns are B0 to B2 in the file. A 0
// marks an empty slot.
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
// These are also the element names in the file: after a rename, bindings in existing files are no
// longer found and the defaults apply.
const char* const kActionNames[kActionCount] = {"Left",        "Right",      "HardDrop", "SoftDrop",
                                                "RotateRight", "RotateLeft", "Hold",     "Pause"};

struct State {
    bool loaded = false;
    bool writable = true;  // false: the file on disk could not be kept, so it is never replaced
    GraphicsConfig graphics;
    AudioConfig audio;
    InputConfig input;
    // Stands in for the desktop until SetDesktopRect is called; GraphicsDefaults derives the
    // window and full-screen sizes from it.
    int32_t desk_x = 0, desk_y = 0, desk_w = 1920, desk_h = 1080;
};
State g;
GraphicsDefaultRules g_rules;  // outlives ResetSettingsForTest

// Valid ranges. Window sizes are bounded so that the renderer and window code never see a
// zero, negative or absurd size; positions stay within a generous virtual desktop.
constexpr int32_t kMinW = 320, kMaxW = 16384, kMinH = 180, kMaxH = 16384, kMaxPos = 32768;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
float ClampUnit(float v, float fallback) {
    // NaN fails both comparisons below and would pass through unchanged. Infinities need no such
    // test, they clamp to 0 or 1.
    if (std::isnan(v)) return fallback;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Keeps at most kMaxTextUnits units, never splitting a surrogate pair.
void LimitText(std::u16string& w) {
    if (w.size() <= kMaxTextUnits) return;
    size_t n = kMaxTextUnits;
    // A high surrogate in the last kept place would lose its partner. With 300 units and a high
    // surrogate at index 254, 254 units are kept instead of 255.
    if (w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
    w.resize(n);
}

// Corrects without a warning. Values from the file have been checked and reported by FileReader
// before they get here; for values from a setter this is the one check.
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
    LimitText(c.Description);
}

void ClampAudio(AudioConfig& c) {
    c.BGMVolume = ClampUnit(c.BGMVolume, 1.0f);
    c.SFXVolume = ClampUnit(c.SFXVolume, 1.0f);
    c.VOVolume = ClampUnit(c.VOVolume, 1.0f);
    c.JPAudio = c.JPAudio ? 1 : 0;
    LimitText(c.DeviceID);
    LimitText(c.Description);
}

void ClampInput(InputConfig& c) {
    // A layout past the end becomes the last one, not the default.
    if (c.Mode >= kKeyLayoutCount) c.Mode = kKeyLayoutCount - 1;
    for (auto& d : c.D)
        if (d > 3) d = 3;
    c.Sensitivity = ClampUnit(c.Sensitivity, 0.5f);
    c.Wheel = ClampUnit(c.Wheel, 0.5f);
    c.Hold = ClampUnit(c.Hold, 0.5f);
}

// A 2560 x 1080 desktop gives a 1280 x 720 window when no fitWindow rule is set: half the width,
// then 9/16 of that. A rule gets the halved width and height to adjust. The clamp at the end
// matters for tiny desktops, where half of 600 is raised to 320.
void GraphicsDefaults(GraphicsConfig& c) {
    c = GraphicsConfig{};
    c.X = g.desk_x;
    c.Y = g.desk_y;
    c.FullScreenWidth = g.desk_w;
    c.FullScreenHeight = g.desk_h;
    // The 16:9 size fitted to half the desktop width, keeping the width.
    c.Width = g.desk_w / 2;
    c.Height = g.desk_h / 2;
    if (g_rules.fitWindow) {
        g_rules.fitWindow(&c.Width, &c.Height, true);
    } else {
        c.Height = c.Width * 9 / 16;
    }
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

// Resets the layout and the keys alone, so that ResetInputConfig can leave devices and mouse
// values as the player set them.
void KeyDefaults(InputConfig& c) {
    c.Mode = 0;
    for (int a = 0; a < kActionCount; ++a)
        for (int k = 0; k < 3; ++k) c.Keys[a][k] = kDefaultKeys[a][k];
}

void InputDefaults(InputConfig& c) {
    c = InputConfig{};
    KeyDefaults(c);
}

// Reads the file's values into the records (which hold the defaults). A value that does not
// parse, or lies outside its valid range, is clamped or left at its default, with a warning that
// names the element and the attribute; `changed` then tells that the file will be written back
// with other values than it holds.
class FileReader {
public:
    bool changed = false;

    void Read(const tinyxml2::XMLDocument& doc) {
        if (const auto* e = doc.FirstChildElement("GraphicsConfig")) ReadGraphics(e);
        if (const auto* e = doc.FirstChildElement("AudioConfig")) ReadAudio(e);
        if (const auto* e = doc.FirstChildElement("InputConfig")) ReadInput(e);
    }

private:
    // The element named in warnings; a reading method sets it before it reads that element's
    // attributes.
    const char* element_ = "";

    // Every warning also marks the file as changed, which makes LoadSettingsFile keep a copy
    // before it writes. A correction that should not cause a copy must not go through here.
    void Warn(const char* attr, const char* text, const std::string& what) {
        log::Warn("config.ini: %s %s=\"%.40s\" %s", element_, attr, text ? text : "", what.c_str());
        changed = true;
    }
    // A whole number (decimal, or hexadecimal after 0x); false without a warning when missing.
    bool Int(const tinyxml2::XMLElement* e, const char* attr, int64_t* out) {
        const char* t = e->Attribute(attr);
        if (!t) return false;
        const char* p = t;
        while (*p == ' ') ++p;
        // The base is chosen here and not left to strtoll, which would take a leading 0 as octal:
        // "010" is ten, "0x10" is sixteen.
        const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good value.
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, hex ? 16 : 10);
        while (end && *end == ' ') ++end;
        // Spaces around the number are accepted, anything else after it is not: "12 " reads as 12,
        // while "12px", "0x" and an empty value keep the default.
        if (end == p || !end || *end != '\0' || errno == ERANGE) {
            Warn(attr, t, "is not a whole number; the default stays");
            return false;
        }
        *out = v;
        return true;
    }
    bool Float(const tinyxml2::XMLElement* e, const char* attr, float* out) {
        const char* t = e->Attribute(attr);
        if (!t) return false;
        float v;
        // The text "nan" can parse as a float, and it would slip through the range test in Unit.
        if (e->QueryFloatAttribute(attr, &v) != tinyxml2::XML_SUCCESS || std::isnan(v)) {
            Warn(attr, t, "is not a number; the default stays");
            return false;
        }
        *out = v;
        return true;
    }
    // Width="100" gives 320, with a warning. Working in 64 bits lets callers narrow the result
    // afterwards without losing an oversized or negative value first.
    int64_t Clamp(const tinyxml2::XMLElement* e, const char* attr, int64_t v, int64_t lo, int64_t hi) {
        if (v >= lo && v <= hi) return v;
        const int64_t c = v < lo ? lo : hi;
        Warn(attr, e->Attribute(attr), "is outside " + std::to_string(lo) + "-" + std::to_string(hi) + "; " +
                                           std::to_string(c) + " is used");
        return c;
    }
    void Flag(const tinyxml2::XMLElement* e, const char* attr, uint8_t* out) {
        int64_t v;
        // Any nonzero number counts as on, without a warning; the file then gets 1 when it is
        // saved.
        if (Int(e, attr, &v)) *out = v != 0 ? 1 : 0;
    }
    void Unit(const tinyxml2::XMLElement* e, const char* attr, float* out) {
        float v;
        if (!Float(e, attr, &v)) return;
        // Infinities end here too and become 0 or 1.
        if (v < 0.0f || v > 1.0f) {
            const float c = v < 0.0f ? 0.0f : 1.0f;
            Warn(attr, e->Attribute(attr), "is outside 0-1; " + std::to_string(static_cast<int>(c)) + " is used");
            v = c;
        }
        *out = v;
    }
    // Child text of any UTF-8; text that is not UTF-8 leaves the default.
    void Text(const tinyxml2::XMLElement* parent, const char* name, std::u16string* out) {
        const tinyxml2::XMLElement* e = parent->FirstChildElement(name);
        // A missing or empty element leaves the default in place without a warning.
        if (!e || !e->GetText()) return;
        std::u16string w;
        if (!DecodeUtf8(e->GetText(), &w)) {
            Warn(name, e->GetText(), "is not UTF-8 text; the default stays");
            return;
        }
        if (w.size() > kMaxTextUnits) Warn(name, e->GetText(), "is longer than 255 characters; it is cut");
        LimitText(w);
        *out = std::move(w);
    }

    void ReadGraphics(const tinyxml2::XMLElement* e) {
        element_ = "GraphicsConfig";
        auto& c = g.graphics;
        int64_t x, y, w, h;
        // All four are read before any is used, so each value that does not parse gets its own
        // warning even when the set is then dropped.
        const bool hx = Int(e, "X", &x), hy = Int(e, "Y", &y), hw = Int(e, "Width", &w), hh = Int(e, "Height", &h);
        // The four replace the defaults only together.
        if (hx && hy && hw && hh) {
            c.X = static_cast<int32_t>(Clamp(e, "X", x, -kMaxPos, kMaxPos));
            c.Y = static_cast<int32_t>(Clamp(e, "Y", y, -kMaxPos, kMaxPos));
            c.Width = static_cast<int32_t>(Clamp(e, "Width", w, kMinW, kMaxW));
            c.Height = static_cast<int32_t>(Clamp(e, "Height", h, kMinH, kMaxH));
        }
        const bool fw = Int(e, "FullScreenWidth", &w), fh = Int(e, "FullScreenHeight", &h);
        // w and h are reused from the window size, so they count only when both reads succeeded.
        if (fw && fh) {
            // Any size a display could have is kept: the display picks its nearest mode when full
            // screen is entered. A size no display has gets the desktop's.
            if (w >= kMinW && w <= kMaxW && h >= kMinH && h <= kMaxH) {
                c.FullScreenWidth = static_cast<int32_t>(w);
                c.FullScreenHeight = static_cast<int32_t>(h);
            } else {
                // One bad side discards both, since a mixed pair might fit no display. Nothing is
                // assigned: the records still hold the desktop size from GraphicsDefaults.
                Warn("FullScreenWidth", e->Attribute("FullScreenWidth"),
                     "x " + std::string(e->Attribute("FullScreenHeight")) + " is no screen size; " +
                         std::to_string(g.desk_w) + " x " + std::to_string(g.desk_h) + " is used");
            }
        }
        Flag(e, "FullScreen", &c.FullScreen);
        Flag(e, "Borderless", &c.Borderless);
        Flag(e, "VSync", &c.VSync);
        Text(e, "Description", &c.Description);
        ClampGraphics(c);
    }

    void ReadAudio(const tinyxml2::XMLElement* e) {
        element_ = "AudioConfig";
        auto& c = g.audio;
        Text(e, "DeviceID", &c.DeviceID);
        Text(e, "Description", &c.Description);
        Unit(e, "BGMVolume", &c.BGMVolume);
        Unit(e, "SFXVolume", &c.SFXVolume);
        Unit(e, "VOVolume", &c.VOVolume);
        int64_t v;
        // Here a negative number means off, unlike in Flag, where it means on.
        if (Int(e, "JPAudio", &v)) c.JPAudio = v > 0;
        ClampAudio(c);
    }

    void ReadInput(const tinyxml2::XMLElement* e) {
        element_ = "InputConfig";
        auto& c = g.input;
        int64_t v;
        // Clamped before the cast, as -1 would otherwise turn into a huge unsigned layout number.
        if (Int(e, "Mode", &v)) c.Mode = static_cast<uint32_t>(Clamp(e, "Mode", v, 0, kKeyLayoutCount - 1));
        const char* const columns[3] = {"B0", "B1", "B2"};
        for (int a = 0; a < kActionCount; ++a) {
            const auto* k = e->FirstChildElement(kActionNames[a]);
            // An action without an element keeps its default keys, and so does a column without an
            // attribute below.
            if (!k) continue;
            element_ = kActionNames[a];
            for (int b = 0; b < 3; ++b) {
                if (!Int(k, columns[b], &v)) continue;
                // 0 is accepted and clears the slot, so a file can remove a default key.
                if (v >= 0 && v <= 255) {
                    c.Keys[a][b] = static_cast<uint8_t>(v);
                    continue;
                }
                // Not a key code: the default key, unless another action already has it.
                const uint8_t fallback = IsBound(c, kDefaultKeys[a][b], a, b) ? 0 : kDefaultKeys[a][b];
                Warn(columns[b], k->Attribute(columns[b]), "is not a key code (0-255); " + std::to_string(fallback) +
                                                               " is used");
                c.Keys[a][b] = fallback;
            }
        }
        // Escape is put back as the first Pause key on each read, whatever the file says and
        // without a warning.
        c.Keys[kPause][0] = 0x01;
        if (const auto* d = e->FirstChildElement("Devices")) {
            element_ = "Devices";
            const char* names[4] = {"D0", "D1", "D2", "D3"};
            for (int i = 0; i < 4; ++i)
                if (Int(d, names[i], &v)) c.D[i] = static_cast<uint32_t>(Clamp(d, names[i], v, 0, 3));
        }
        if (const auto* m = e->FirstChildElement("Mouse")) {
            element_ = "Mouse";
            Unit(m, "Sensitivity", &c.Sensitivity);
            Unit(m, "Wheel", &c.Wheel);
            Unit(m, "Hold", &c.Hold);
        }
        ClampInput(c);
    }

    // Tells whether another slot holds the code. If the file binds Left B0 to 57 (0x39) and gives
    // HardDrop B0 as 300, HardDrop's default 0x39 is found under Left and the slot gets 0. Actions
    // not read yet are compared by their default keys.
    static bool IsBound(const InputConfig& c, uint8_t code, int action, int column) {
        // Empty slots all hold 0, so sharing it is no conflict.
        if (code == 0) return false;
        for (int a = 0; a < kActionCount; ++a)
            for (int b = 0; b < 3; ++b)
                if ((a != action || b != column) && c.Keys[a][b] == code) return true;
        return false;
    }
};

// Reads the file's text; false when it is not a well-formed document.
bool ReadText(const char* text, size_t size, bool* changed) {
    tinyxml2::XMLDocument doc;
    // Returns before anything is stored, so the caller's defaults stay whole. An empty file fails
    // to parse and counts as damaged.
    if (!text || doc.Parse(text, size) != tinyxml2::XML_SUCCESS) return false;
    FileReader reader;
    reader.Read(doc);
    if (changed) *changed = reader.changed;
    return true;
}

void EnsureSettingsLoaded() {
    if (!g.loaded) LoadSettingsFile();
}

std::string Utf8(const std::u16string& s) { return EncodeUtf8(s); }

void SetFloat(tinyxml2::XMLElement* e, const char* name, float v) {
    char buf[32];
    // Eight significant digits keep the text short: 0.1f is written as 0.1, not 0.100000001.
    std::snprintf(buf, sizeof buf, "%.8g", static_cast<double>(v));
    e->SetAttribute(name, buf);
}

}  // namespace

// The rules take effect the next time defaults are computed; settings already loaded do not
// change. Either rule may be empty.
void SetGraphicsDefaultRules(GraphicsDefaultRules rules) { g_rules = std::move(rules); }

void SetDesktopRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    g.desk_x = x;
    g.desk_y = y;
    // Width and height fall back separately when not positive. Loaded settings stay as they are;
    // later defaults use the new size.
    g.desk_w = width > 0 ? width : 1920;
    g.desk_h = height > 0 ? height : 1080;
}

std::string SettingsFilePath() {
    return save::SavePath(kFileName);
}

// Answers true when an existing file was read and, if it needed correcting, a copy was kept. First
// use answers false although the defaults are then in force and a save was tried.
bool LoadSettingsFile() {
    // Set before the work, so a failed load is not repeated by each getter and setter.
    g.loaded = true;
    g.writable = true;
    GraphicsDefaults(g.graphics);
    AudioDefaults(g.audio);
    InputDefaults(g.input);
    const std::string path = SettingsFilePath();
    const int64_t size = save::SaveFileSize(kFileName);
    // A negative size alone does not prove the file absent. One that exists but cannot be measured
    // goes on as unreadable and is set aside, not overwritten.
    if (size < 0 && !save::SaveFileExists(kFileName)) {
        SaveSettingsFile();  // first use: the defaults become the file
        return false;
    }
    // Only a regular file of a sane size is read at all.
    std::vector<uint8_t> text;
    const bool readable = size >= 0 && static_cast<uint64_t>(size) <= kMaxFileSize &&
                          save::SaveFileReadAll(kFileName, kMaxFileSize, &text);
    bool changed = false;
    const bool parsed = readable && ReadText(reinterpret_cast<const char*>(text.data()), text.size(), &changed);
    if (!parsed) {
        log::Warn("settings file %s cannot be read (%lld bytes); using defaults", path.c_str(), static_cast<long long>(size));
        GraphicsDefaults(g.graphics);
        AudioDefaults(g.audio);
        InputDefaults(g.input);
    }
    // A correction that writes back exactly what the file holds loses nothing: the warning
    // stays, but the file is not damaged and no copy is kept.
    if (parsed && changed && SettingsText() == std::string(text.begin(), text.end())) changed = false;
    if (!parsed || changed) {
        // What the file held is kept before anything replaces it: a copy when it could be read,
        // otherwise the file itself is moved aside.
        const save::DamagedCopy copy = save::KeepDamagedCopy(kFileName, save::kMaxDamagedCopies * kMaxFileSize, !readable);
        // Without a copy the original must survive, so saving is blocked until the next load. The
        // values in memory stay usable, including corrected ones from a file that did parse.
        if (copy.name.empty()) {
            log::Error("settings file %s cannot be kept; it stays as it is and settings are not saved this session",
                       path.c_str());
            g.writable = false;
            return false;
        }
    }
    // Runs after a clean read as well, which adds elements and attributes the file lacked.
    SaveSettingsFile();
    return parsed;
}

// Loads settings from memory and leaves the file alone, though the next setter will save the
// result. Bad values are corrected with warnings as for a file; malformed text answers false and
// leaves the defaults in force.
bool ApplySettingsText(const char* text, size_t size) {
    g.loaded = true;
    GraphicsDefaults(g.graphics);
    AudioDefaults(g.audio);
    InputDefaults(g.input);
    return ReadText(text, size, nullptr);
}

// Does not trigger a load, so before one it gives the initial values of the state. Null pointers
// are skipped.
void PeekSettings(GraphicsConfig* graphics, AudioConfig* audio, InputConfig* input) {
    if (graphics) *graphics = g.graphics;
    if (audio) *audio = g.audio;
    if (input) *input = g.input;
}

std::string DefaultSettingsText() {
    // SettingsText reads the global state, so the defaults are swapped in for the call and the
    // whole state, flags included, is put back afterwards.
    const State keep = g;
    GraphicsDefaults(g.graphics);
    AudioDefaults(g.audio);
    InputDefaults(g.input);
    std::string text = SettingsText();
    g = keep;
    return text;
}

bool SaveSettingsFile() {
    // Silent, because the load that blocked saving has already logged an error. Setters ignore the
    // answer, so their change holds in memory even when it does not reach the disk.
    if (!g.writable) return false;
    const std::string text = SettingsText();
    if (!save::WriteFileAtomically(kFileName, text.data(), text.size())) {
        log::Warn("settings file %s could not be written", SettingsFilePath().c_str());
        return false;
    }
    return true;
}

// Element and attribute names must match those FileReader looks up, or a saved value comes back as
// its default. The load also compares this text with the file byte for byte, to see whether a
// correction altered anything.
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
            // Key codes are written in decimal, so 0xCB becomes 203; the reader takes either form.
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
    // false asks for the indented form, with line breaks, not the compact one.
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    // CStrSize counts the terminating null, which must not end up in the string.
    const size_t len = printer.CStrSize() > 0 ? static_cast<size_t>(printer.CStrSize() - 1) : 0;
    return std::string(printer.CStr(), len);
}

void GetGraphicsConfig(GraphicsConfig* out) {
    // The first call may read, correct and write the settings file.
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
    // Clamped after the copy, so the caller's record keeps its own values and may differ from what
    // a getter then returns.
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
    // Applied on this explicit reset and not to the defaults made during a load. The rule may
    // change any field, hence the second clamp.
    if (g_rules.snapToDisplayMode) {
        g_rules.snapToDisplayMode(g.graphics);
        ClampGraphics(g.graphics);
    }
    SaveSettingsFile();
}
void ResetAudioConfig() {
    EnsureSettingsLoaded();
    AudioDefaults(g.audio);
    SaveSettingsFile();
}
void ResetInputConfig() {
    EnsureSettingsLoaded();
    // KeyDefaults and not InputDefaults, which would also reset the devices and mouse values.
    KeyDefaults(g.input);
    SaveSettingsFile();
}
void ResetMouseConfig() {
    EnsureSettingsLoaded();
    g.input.Sensitivity = g.input.Wheel = g.input.Hold = 0.5f;
    SaveSettingsFile();
}

// Flattens the table by action, three codes each: Right is action 1, so its second key 0x4D lands
// in out[4]. The layout argument is ignored.
void GetDefaultKeyBindings(uint8_t out[24], uint32_t /*layout*/) {
    for (int a = 0; a < kActionCount; ++a)
        for (int k = 0; k < 3; ++k) out[a * 3 + k] = kDefaultKeys[a][k];
}

void ResetSettingsForTest() {
    const State keep = g;
    // Clears loaded and writable along with the values, so the next getter reads the file again.
    // The desktop rectangle is carried over because the load does not set it.
    g = State{};
    g.desk_x = keep.desk_x;
    g.desk_y = keep.desk_y;
    g.desk_w = keep.desk_w;
    g.desk_h = keep.desk_h;
}

}  // namespace gumo::config
