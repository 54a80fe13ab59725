/*
 * Checks the session open and close messages from their parts to the wire. Hashes, ids, times and
 * escaping come first, then the complete JSON text built from a made-up machine, and last real
 * posts to a loopback server that records what arrives. The endpoint is taken from an environment
 * variable, so the posting tests set it before a session opens and clear it afterwards. Opening
 * and closing share one session id held between the two calls.
 */
#include "network/telemetry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "src/platform/http/http.h"
#include "src/platform/http/sink.h"
#include "src/system/config/config.h"

namespace gumo::net {
namespace {

const SessionGuid kGuid = {0x0123ABCDu, 0x4567, 0x89AB, {0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};

// Lays out the system files that ReadMachineInfo looks for under a temporary root, so the expected
// text does not depend on the computer running the test. There is no board_version file on
// purpose: one value has to come out as missing.
class MachineTree : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_machine_XXXXXX";
        root_ = mkdtemp(tmpl);
        Write("etc/os-release", "NAME=Test\nPRETTY_NAME=\"Test \\\"OS\\\" 1\"\n");
        Write("proc/sys/kernel/osrelease", "6.1.0-test\n");
        Write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU @ 3.0GHz\nflags\t: x\n");
        Write("proc/meminfo", "MemTotal:       16384 kB\nMemFree: 1 kB\n");
        Write("sys/class/dmi/id/board_name", "Board\n");
        Write("sys/class/dmi/id/bios_version", "1.0\n");
        Write("sys/class/dmi/id/bios_date", "01/02/2020\n");
        Write("etc/machine-id", "abc\n");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    // Creates the parent folders each time, so a test may write again after it has removed the
    // whole tree.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(root_ + "/" + path).parent_path());
        std::ofstream(root_ + "/" + path, std::ios::binary) << text;
    }
    std::string root_;
};

TEST(Telemetry, HashIdsAndTimes) {
    EXPECT_EQ(Fnv1a64(""), 14695981039346656037ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
    // The parts are joined without hyphens, each number with its highest digit first and padded to
    // its full width.
    EXPECT_EQ(FormatSessionId(kGuid), "0123abcd456789abcdef0123456789ab");
    const std::string id = FormatSessionId(NewSessionGuid());
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Digit 12 opens the third group, after 8 + 4 digits, and that is where a GUID keeps its
    // version.
    EXPECT_EQ(id[12], '4') << "a random (version 4) id";
    EXPECT_EQ(FormatUtcTimestamp(1700000000), "2023-11-14T22:13:20Z");
    EXPECT_EQ(FormatUtcTimestamp(0), "1970-01-01T00:00:00Z");
}

// Valid UTF-8 passes through unchanged, but a lead byte without its continuation becomes a
// question mark, since it would make the JSON text invalid.
TEST(Telemetry, JsonStringsAreEscaped) {
    EXPECT_EQ(JsonEscape("a\"b\\c"), "a\\\"b\\\\c");
    EXPECT_EQ(JsonEscape("tab\tnl\n\x01"), "tab\\tnl\\n\\u0001");
    EXPECT_EQ(JsonEscape("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(JsonEscape("bad\xC3"), "bad?");
}

TEST_F(MachineTree, OpenEventGolden) {
    const MachineInfo m = ReadMachineInfo(root_);
    EXPECT_EQ(m.boardVersion, kMissingValue);
    // The file gives 16384 kB, reported in bytes: 16384 * 1024 = 16777216.
    EXPECT_EQ(m.memory, "16777216");
    // Id, time and machine are all fixed, so the text can be compared whole. The OS name loses its
    // outer quotes but keeps the backslashes of the file, and JSON escaping then doubles each
    // backslash and escapes the quote after it. The final true selects "jp" as the voice language.
    const TelemetryOpenEvent e = BuildOpenEvent(2271070, 72057598332895233ull, kGuid, 1700000000, m, true);
    EXPECT_EQ(e.ToJson(),
              "{\n"
              "\t\"eventID\": \"1.21.01\",\n"
              "\t\"eventName\": \"Game Session-Open\",\n"
              "\t\"eventTimeStampClient\": \"2023-11-14T22:13:20Z\",\n"
              "\t\"customerGuid\": \"\",\n"
              "\t\"steamID\": \"72057598332895233\",\n"
              "\t\"crc\": \"\",\n"
              "\t\"hwid\": \"13996022565361000112\",\n"
              "\t\"gamecode\": \"2271070\",\n"
              "\t\"sessionID\": \"0123abcd456789abcdef0123456789ab\",\n"
              "\t\"system_os\": \"Test \\\\\\\"OS\\\\\\\" 1 (6.1.0-test)\",\n"
              "\t\"system_processor\": \"Test CPU @ 3.0GHz\",\n"
              "\t\"system_memory\": \"16777216\",\n"
              "\t\"system_display\": \"\",\n"
              "\t\"system_display_memory\": \"\",\n"
              "\t\"voice_language\": \"jp\"\n"
              "}\n");
}

// The fingerprint is the FNV-1a hash of eight values joined without separators, written in
// decimal. With every file gone, each of the eight is the error text, so the id still exists but
// is the same for all such machines.
TEST_F(MachineTree, MissingValuesEnterTheFingerprintAsTheErrorText) {
    std::filesystem::remove_all(root_);
    const MachineInfo m = ReadMachineInfo(root_);
    EXPECT_EQ(m.processor, kMissingValue);
    EXPECT_EQ(m.memory, kMissingValue);
    std::string all;
    for (int i = 0; i < 8; ++i) all += kMissingValue;
    EXPECT_EQ(HardwareId(m), std::to_string(Fnv1a64(all)));
    Write("sys/class/dmi/id/board_name", std::string(600, 'x'));  // too long to be a value
    EXPECT_EQ(ReadMachineInfo(root_).boardProduct, kMissingValue);
}

// The close message is a shorter one: it repeats the session id but carries nothing about the
// machine, which is why no MachineInfo is passed.
TEST(Telemetry, CloseEventGolden) {
    EXPECT_EQ(BuildCloseEvent(2271070, 42, kGuid, 0).ToJson(),
              "{\n"
              "\t\"eventID\": \"1.22.01\",\n"
              "\t\"eventName\": \"Game Session-Close\",\n"
              "\t\"eventTimeStampClient\": \"1970-01-01T00:00:00Z\",\n"
              "\t\"steamID\": \"42\",\n"
              "\t\"gamecode\": \"2271070\",\n"
              "\t\"sessionID\": \"0123abcd456789abcdef0123456789ab\"\n"
              "}\n");
}

class TelemetryPost : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_telemetry_XXXXXX";
        dir_ = mkdtemp(tmpl);
        // The data folder is redirected before the settings are reset, so that they are read anew
        // from an empty folder and not from the user's own.
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        config::ResetSettingsForTest();
    }
    void TearDown() override {
        unsetenv("GUMO_TELEMETRY_URL");
        config::ResetSettingsForTest();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(TelemetryPost, OpenAndCloseArePostedToTheEndpoint) {
    http::LoopbackSink sink;
    ASSERT_TRUE(sink.ok());
    // The slash at the end must not be doubled: the path that arrives is "/event".
    setenv("GUMO_TELEMETRY_URL", (sink.address() + "/").c_str(), 1);
    SendSessionOpen(2271070, 42);
    SendSessionClose();
    SendSessionClose();  // only once per open
    const auto requests = sink.WaitForRequests(2, 5000);
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/event");
        EXPECT_NE(std::find(r.headers.begin(), r.headers.end(), "Content-Type: application/json"), r.headers.end());
    }
    EXPECT_NE(requests[0].body.find("\t\"eventName\": \"Game Session-Open\",\n"), std::string::npos);
    EXPECT_NE(requests[0].body.find("\t\"voice_language\": \"en\"\n}\n"), std::string::npos);
    EXPECT_NE(requests[1].body.find("\t\"eventName\": \"Game Session-Close\",\n"), std::string::npos);
    // The search text is 14 characters long, so the 32 digits of the id begin right behind it. A
    // body without the field gives an empty string, which the size check below catches before two
    // empty results could count as equal.
    const auto sessionOf = [](const std::string& body) {
        const size_t at = body.find("\"sessionID\": \"");
        return at == std::string::npos ? std::string() : body.substr(at + 14, 32);
    };
    EXPECT_EQ(sessionOf(requests[0].body).size(), 32u);
    EXPECT_EQ(sessionOf(requests[0].body), sessionOf(requests[1].body));
}

TEST_F(TelemetryPost, NoEndpointSendsNothing) {
    http::LoopbackSink sink;
    // An address with another scheme, or with none, counts as no endpoint at all, and both session
    // calls then do nothing.
    for (const char* url : {"", "ftp://127.0.0.1/", "127.0.0.1:80"}) {
        if (*url != 0) setenv("GUMO_TELEMETRY_URL", url, 1);
        EXPECT_EQ(TelemetryEndpoint(), "");
        SendSessionOpen(2271070, 42);
        SendSessionClose();
    }
    // Nothing is expected, so this wait runs its full 100 ms before it returns the empty list.
    EXPECT_TRUE(sink.WaitForRequests(1, 100).empty());
}

// The silent server gives no answer, so the post can end only through its time limit, here 400 ms
// in total, and has to report an error. Posting works only between Init and Cleanup, and addresses
// of the file scheme are refused even then.
TEST(Http, EveryPostIsTimeLimited) {
    ASSERT_TRUE(http::Init());
    http::LoopbackSink silent(http::LoopbackSink::Mode::kSilent);
    http::PostOptions quick;
    quick.connectTimeoutMs = 300;
    quick.totalTimeoutMs = 400;
    const http::PostResult r = http::Post(silent.address() + "/event", "{}", {}, quick);
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(http::Post("file:///etc/passwd", "{}", {}, quick).sent);
    http::Cleanup();
    EXPECT_FALSE(http::Post("http://127.0.0.1:9/", "{}", {}, quick).sent) << "not initialised";
}

}  // namespace
}  // namespace gumo::net
