/*
 * Collects a few facts about the machine and the session, turns them into JSON and posts them when
 * a session opens and closes. The reading, formatting and event-building functions take their
 * inputs as arguments, so they work without the session state. Only the two send functions and the
 * post helper use the one global session, which holds the id and endpoint that tie the close event
 * to its open event. Opening starts the HTTP layer and fills that session; closing posts, stops
 * the layer and empties it.
 */
#include "network/telemetry.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "src/platform/http/http.h"
#include "src/platform/os/env.h"
#include "src/system/config/config.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"

namespace gumo::net {
namespace {

// A longer value is replaced by the missing-value text, not cut.
constexpr size_t kMaxValueBytes = 512;

struct Session {
    bool openSent = false;
    uint64_t gameCode = 0;
    uint64_t userId = 0;
    SessionGuid guid;
    std::string endpoint;
};
Session g_session;

// The list holds pointers to the strings, so the event must outlive the call. Names are written
// unescaped and must need no escaping.
std::string Json(const std::vector<std::pair<const char*, const std::string*>>& fields) {
    std::string out = "{\n";
    for (size_t i = 0; i < fields.size(); ++i) {
        out += "\t\"";
        out += fields[i].first;
        out += "\": \"";
        out += JsonEscape(*fields[i].second);
        out += i + 1 < fields.size() ? "\",\n" : "\"\n";
    }
    out += "}\n";
    return out;
}

// The first line of a small file, or the missing-value text.
std::string ReadValue(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kMissingValue;
    // One byte more than the limit is requested, so a file of exactly 512 bytes can be told from a
    // longer one. The limit covers the whole file: 600 bytes with a short first line still count
    // as missing.
    std::string text(kMaxValueBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.empty() || text.size() > kMaxValueBytes) return kMissingValue;
    // A file that starts with a line break gives an empty text, not the missing-value text.
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    return text;
}

// The value of "key: value" or key=value lines of a small text file (the first match).
std::string ReadKeyedValue(const std::string& path, const std::string& key, char separator) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kMissingValue;
    std::string line;
    size_t seen = 0;
    // The limit is tested before each line, so reading stops at the first line that would start at
    // or past 64 KiB.
    while (seen < (64u << 10) && std::getline(in, line)) {
        seen += line.size() + 1;
        // Only the first separator splits the line, so the value may contain more of them.
        const size_t at = line.find(separator);
        if (at == std::string::npos) continue;
        std::string name = line.substr(0, at);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (name != key) continue;
        std::string value = line.substr(at + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(value.begin());
        // One surrounding pair of quotes goes, as in PRETTY_NAME="Some Linux"; quotes or
        // backslashes inside stay.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The first matching key decides: if its value is empty or too long, later lines are not
        // tried.
        return value.empty() || value.size() > kMaxValueBytes ? kMissingValue : value;
    }
    return kMissingValue;
}

// Takes the address from the session, so the endpoint must be stored there before the first call.
void Post(const std::string& json) {
    const http::PostResult r =
        http::Post(g_session.endpoint + "/event", json, {"Content-Type: application/json"}, http::PostOptions{});
    if (!r.sent) log::Info("telemetry: not sent (%s)", r.error.c_str());
}

}  // namespace

// The order here is the order in the document. Fields that BuildOpenEvent leaves unset, such as
// crc and system_display, are still written, as empty strings.
std::string TelemetryOpenEvent::ToJson() const {
    return Json({{"eventID", &eventID},
                 {"eventName", &eventName},
                 {"eventTimeStampClient", &eventTimeStampClient},
                 {"customerGuid", &customerGuid},
                 {"steamID", &steamID},
                 {"crc", &crc},
                 {"hwid", &hwid},
                 {"gamecode", &gamecode},
                 {"sessionID", &sessionID},
                 {"system_os", &system_os},
                 {"system_processor", &system_processor},
                 {"system_memory", &system_memory},
                 {"system_display", &system_display},
                 {"system_display_memory", &system_display_memory},
                 {"voice_language", &voice_language}});
}

std::string TelemetryCloseEvent::ToJson() const {
    return Json({{"eventID", &eventID},
                 {"eventName", &eventName},
                 {"eventTimeStampClient", &eventTimeStampClient},
                 {"steamID", &steamID},
                 {"gamecode", &gamecode},
                 {"sessionID", &sessionID}});
}

SessionGuid NewSessionGuid() {
    std::random_device device;
    uint32_t w[4];
    for (uint32_t& v : w) v = device();
    SessionGuid g;
    g.data1 = w[0];
    g.data2 = static_cast<uint16_t>(w[1]);
    // The top four bits become the version, 4: an upper half of 0xABCD gives 0x4BCD.
    g.data3 = static_cast<uint16_t>(((w[1] >> 16) & 0x0FFF) | 0x4000);
    // Bytes 0 to 3 come from the third random word and 4 to 7 from the fourth, lowest byte first.
    for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<uint8_t>(w[2 + i / 4] >> (8 * (i % 4)));
    // The top two bits become binary 10, the variant mark: 0xFF turns into 0xBF.
    g.data4[0] = static_cast<uint8_t>((g.data4[0] & 0x3F) | 0x80);
    return g;
}

std::string FormatSessionId(const SessionGuid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08" PRIx32 "%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

// A time that cannot be converted gives an empty string.
std::string FormatUtcTimestamp(std::time_t time) {
    std::tm tm{};
    if (gmtime_r(&time, &tm) == nullptr) return "";
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(text, n);
}

uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned bytes matter: a signed char of 0x80 or above would be sign-extended and change the
    // upper bits of the hash. The multiplication wraps modulo 2^64.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string JsonEscape(std::string_view text) {
    std::u16string unused;
    const bool valid = DecodeUtf8(std::string(text), &unused);
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char u[8];
                std::snprintf(u, sizeof u, "\\u%04x", c);
                out += u;
            } else if (c >= 0x80 && !valid) {
                out += '?';
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

MachineInfo ReadMachineInfo(const std::string& root) {
    // All paths below are joined without a leading slash, so the root must end in one; an empty
    // root becomes "/".
    std::string base = root;
    if (base.empty() || base.back() != '/') base += '/';
    MachineInfo m;
    m.productName = ReadKeyedValue(base + "etc/os-release", "PRETTY_NAME", '=');
    m.buildNumber = ReadValue(base + "proc/sys/kernel/osrelease");
    m.processor = ReadKeyedValue(base + "proc/cpuinfo", "model name", ':');
    const std::string kb = ReadKeyedValue(base + "proc/meminfo", "MemTotal", ':');
    unsigned long long total = 0;
    // The number is read up to the unit and converted from KiB to bytes: "16384 kB" becomes
    // "16777216".
    if (kb != kMissingValue && std::sscanf(kb.c_str(), "%llu", &total) == 1) {
        m.memory = std::to_string(total * 1024ull);
    } else {
        m.memory = kMissingValue;
    }
    const std::string dmi = base + "sys/class/dmi/id/";
    m.boardProduct = ReadValue(dmi + "board_name");
    m.boardVersion = ReadValue(dmi + "board_version");
    m.biosVersion = ReadValue(dmi + "bios_version");
    m.biosDate = ReadValue(dmi + "bios_date");
    m.productId = ReadValue(base + "etc/machine-id");
    return m;
}

// The values are joined without separators, so their order is part of the result and a reordering
// would change the ids. The kernel release is left out, so a new kernel alone keeps the id, while
// a new system name or memory size changes it.
std::string HardwareId(const MachineInfo& m) {
    const std::string all = m.processor + m.boardProduct + m.boardVersion + m.biosVersion + m.biosDate + m.productId +
                            m.productName + m.memory;
    return std::to_string(Fnv1a64(all));
}

// The time and machine values are passed in, so equal arguments give an equal event.
TelemetryOpenEvent BuildOpenEvent(uint64_t gameCode, uint64_t userId, const SessionGuid& guid, std::time_t now,
                                  const MachineInfo& machine, bool japaneseVoices) {
    TelemetryOpenEvent e;
    e.steamID = std::to_string(userId);
    e.gamecode = std::to_string(gameCode);
    e.sessionID = FormatSessionId(guid);
    e.eventTimeStampClient = FormatUtcTimestamp(now);
    e.system_processor = machine.processor;
    e.system_memory = machine.memory;
    e.system_os = machine.productName + " (" + machine.buildNumber + ")";
    e.hwid = HardwareId(machine);
    e.voice_language = japaneseVoices ? "jp" : "en";
    return e;
}

TelemetryCloseEvent BuildCloseEvent(uint64_t gameCode, uint64_t userId, const SessionGuid& guid, std::time_t now) {
    TelemetryCloseEvent e;
    e.steamID = std::to_string(userId);
    e.gamecode = std::to_string(gameCode);
    e.sessionID = FormatSessionId(guid);
    e.eventTimeStampClient = FormatUtcTimestamp(now);
    return e;
}

// Trailing slashes are removed because Post appends "/event" itself.
std::string TelemetryEndpoint() {
    std::string url;
    if (!os::GetEnv("GUMO_TELEMETRY_URL", &url)) return "";
    if (!http::IsHttpUrl(url)) {
        log::Warn("telemetry: GUMO_TELEMETRY_URL is not an http or https address; nothing is sent");
        return "";
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

void SendSessionOpen(uint64_t gameCode, uint64_t userId) {
    if (g_session.openSent) return;
    const std::string endpoint = TelemetryEndpoint();
    // Leaving here keeps the HTTP layer unstarted and the machine files unread when no endpoint is
    // set.
    if (endpoint.empty()) return;
    if (!http::Init()) {
        log::Warn("telemetry: the HTTP layer did not start; nothing is sent");
        return;
    }
    // Marked before posting, so a failed post is not repeated and the close event is still sent
    // later.
    g_session.openSent = true;
    g_session.gameCode = gameCode;
    g_session.userId = userId;
    g_session.guid = NewSessionGuid();
    g_session.endpoint = endpoint;
    config::AudioConfig audio;
    config::GetAudioConfig(&audio);
    Post(BuildOpenEvent(gameCode, userId, g_session.guid, std::time(nullptr), ReadMachineInfo(), audio.JPAudio == 1)
             .ToJson());
}

void SendSessionClose() {
    if (!g_session.openSent) return;
    Post(BuildCloseEvent(g_session.gameCode, g_session.userId, g_session.guid, std::time(nullptr)).ToJson());
    // Matches the Init in SendSessionOpen and must follow the last post.
    http::Cleanup();
    // Clearing the flag makes a second close do nothing and lets a later open begin a session with
    // a new id.
    g_session = Session{};
}

}  // namespace gumo::net
