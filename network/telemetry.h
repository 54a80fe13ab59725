// Session telemetry: a session-open event when the store has started and a session-close event
// when it shuts down, each a small JSON document posted once to "<endpoint>/event".
//
// Rules:
// - The endpoint is the setting GUMO_TELEMETRY_URL (an http:// or https:// address). Empty, the
//   default, sends nothing and reads nothing of the machine. Every post has a connect and a total
//   time-out (2 s and 4 s), so start-up and exit never wait longer on the network; the answer is
//   not read and a failed post changes nothing in the game.
// - The close event goes out only after an open event, to the same endpoint, with the same
//   session id.
// - Machine values come from files of the running system (os-release, /proc, the DMI folder,
//   machine-id): at most 512 bytes each, the first line, else the text "Registry Error", which
//   also enters the hardware fingerprint (FNV-1a 64 over the processor, board product and
//   version, BIOS version and date, product id and name, and the memory text).
// - JSON text: "{\n", one "\t\"name\": \"value\"," line per field (the last without the comma),
//   "}\n"; values are JSON strings with the escapes JSON requires (invalid UTF-8 becomes '?').
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace gumo::net {

struct TelemetryOpenEvent {
    std::string eventID = "1.21.01";
    std::string eventName = "Game Session-Open";
    std::string eventTimeStampClient, customerGuid, steamID, crc, hwid, gamecode, sessionID, system_os,
        system_processor, system_memory, system_display, system_display_memory, voice_language;
    std::string ToJson() const;
};

struct TelemetryCloseEvent {
    std::string eventID = "1.22.01";
    std::string eventName = "Game Session-Close";
    std::string eventTimeStampClient, steamID, gamecode, sessionID;
    std::string ToJson() const;
};

struct SessionGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
};

// A new random (version 4) session id.
SessionGuid NewSessionGuid();
// 32 lowercase hex digits: data1, data2, data3 and the 8 bytes of data4.
std::string FormatSessionId(const SessionGuid& guid);
// "%Y-%m-%dT%H:%M:%SZ" of the time in UTC.
std::string FormatUtcTimestamp(std::time_t time);
uint64_t Fnv1a64(std::string_view bytes);
// The text as a JSON string's contents.
std::string JsonEscape(std::string_view text);

constexpr const char* kMissingValue = "Registry Error";

struct MachineInfo {
    std::string productName, buildNumber, processor, memory, boardProduct, boardVersion, biosVersion, biosDate,
        productId;
};
// The machine's values under root ("/" for the running system; tests give a folder of their own).
MachineInfo ReadMachineInfo(const std::string& root = "/");
// The decimal FNV-1a 64 of the fingerprint's values.
std::string HardwareId(const MachineInfo& machine);

TelemetryOpenEvent BuildOpenEvent(uint64_t gameCode, uint64_t userId, const SessionGuid& guid, std::time_t now,
                                  const MachineInfo& machine, bool japaneseVoices);
TelemetryCloseEvent BuildCloseEvent(uint64_t gameCode, uint64_t userId, const SessionGuid& guid, std::time_t now);

// The endpoint setting ("" when off or not an http(s) address).
std::string TelemetryEndpoint();
// Posts the open event (once per run) when the endpoint is set.
void SendSessionOpen(uint64_t gameCode, uint64_t userId);
// Posts the close event when an open event was sent.
void SendSessionClose();

}  // namespace gumo::net
