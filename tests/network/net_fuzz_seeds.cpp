// Writes the seed inputs of the online layer's fuzz targets, each built with the code's own
// writers: framed member messages, queue messages, member profiles, Base64 texts of the lobby
// records, channel packets and net-play packets.
//   gumo_net_fuzz_seeds OUTPUT_DIR   (makes OUTPUT_DIR/<target>/<seed>)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "network/base64.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/league_rules.h"
#include "src/game/online/room_info.h"
#include "src/system/core/bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
std::string g_root;

// The target directory is made when absent, and a seed of the same name is overwritten, so the
// program can run again into the same place.
void Write(const std::string& target, const std::string& name, const Bytes& b) {
    std::filesystem::create_directories(g_root + "/" + target);
    std::ofstream(g_root + "/" + target + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The length field counts the payload without the 4-byte header and has 16 bits. Frame(1, {7, 1})
// gives 1, 0, 2, 0, 7, 1.
Bytes Frame(uint16_t type, const Bytes& payload) {
    Bytes m(4);
    gumo::bytes::PutLe16(m.data(), type);
    gumo::bytes::PutLe16(m.data() + 2, static_cast<uint16_t>(payload.size()));
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

// The marker is byte 0, bytes 1 to 3 stay zero and the record follows from byte 4 as it lies in
// memory; the argument changes nothing but byte 0.
Bytes Profile(uint8_t marker) {
    Gumo::Online::MemberInfo info{};
    Gumo::Online::MakeOwnMemberInfo(&info, u"Seed");
    Bytes p(4 + sizeof info, 0);
    p[0] = marker;
    std::memcpy(p.data() + 4, &info, sizeof info);
    return p;
}

// Packs type into bits 0 to 3, slot into bits 4 to 7 and frame from bit 8 on, so type and slot
// must stay below 16. Type 9, slot 1, frame 50 is 9 + 16 + 12800 = 0x3219, stored as 0x19, 0x32,
// 0, 0.
Bytes GamePacket(uint32_t type, uint32_t slot, uint32_t frame, const Bytes& body) {
    Bytes p(4);
    gumo::bytes::PutLe32(p.data(), type | (slot << 4) | (frame << 8));
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gumo_net_fuzz_seeds OUTPUT_DIR\n");
        return 2;
    }
    g_root = argv[1];
    Gumo::InitGameSettingStore();
    Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());

    // Member messages: the first byte picks the sending member.
    Bytes ready(20, 0);
    ready[4] = 1;
    ready[12] = 1;
    ready[14] = 1;
    const std::vector<std::pair<std::string, Bytes>> messages = {
        {"game", Frame(0, {1, 2, 3, 4})},
        {"handshake", Frame(1, {7, 1})},
        {"frames", Frame(2, Bytes(15, 9))},
        {"equal", Frame(3, {4, 0, 0, 5})},
        {"unchanged", Frame(4, {})},
        {"ready", Frame(5, ready)},
        {"sync", Frame(6, {1, 1, 0, 0})},
        {"profile", Frame(7, Profile(1))},
    };
    // One sender byte for the whole run of frames, since the message target takes its first byte
    // as the member and parses the rest in one call.
    Bytes both = {1};
    for (const auto& [name, m] : messages) {
        Bytes seed = {1};
        seed.insert(seed.end(), m.begin(), m.end());
        Write("message", name, seed);
        both.insert(both.end(), m.begin(), m.end());
    }
    Write("message", "all", both);

    // Queue messages: member, type - 1, u16 length (9 bits), payload.
    Write("queue", "frames", {1, 1, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The seed above is one message of type 2 with a length of 10 and ten payload bytes. This one
    // has member 2 with payload 15, 1, then member 3 with payload 1, 2, 1, and three bytes over,
    // too few for another member, type and length.
    Write("queue", "mixed", {2, 0, 2, 0, 15, 1, 3, 2, 3, 0, 1, 2, 1, 3, 0, 0});

    Write("profile", "native", Profile(1));
    Write("profile", "swapped", Profile(2));

    Gumo::Online::MemberInfo info{};
    Gumo::Online::MakeOwnMemberInfo(&info, u"Seed");
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 0, 4);
    Bytes order(40, 0);
    order[0] = 2;
    order[8] = 1;
    order[16] = 2;
    for (const auto& [name, b] : std::vector<std::pair<std::string, Bytes>>{
             {"userdata", Bytes(reinterpret_cast<uint8_t*>(&info), reinterpret_cast<uint8_t*>(&info) + sizeof info)},
             {"roominfo", Bytes(reinterpret_cast<uint8_t*>(&room), reinterpret_cast<uint8_t*>(&room) + sizeof room)},
             {"memberorder", order}}) {
        const std::string text = gumo::net::EncodeBase64(b.data(), b.size());
        Write("base64", name, Bytes(text.begin(), text.end()));
    }

    // Channel packets: sender mask, length, packet.
    Write("channel", "elements", {0x02, 16, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x01, 5, 6, 7, 0});
    Write("channel", "ack", {0x04, 12, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x02});

    // Net-play packets: member (bit 7: a length above 255), length, packet.
    const std::vector<std::pair<std::string, std::pair<uint8_t, Bytes>>> packets = {
        {"barrier", {1, {0, 0, 0, 0, 1, 0, 0, 0}}},
        {"seed", {1, GamePacket(1, 0, 0, {1, 2, 3, 4})}},
        {"rules", {1, GamePacket(2, 0, 0, {1, 4, 6, 0, 2, 1, 70, 0, 96, 0, 0, 0})}},
        {"fieldstep", {1, GamePacket(9, 1, 50, {0, 1, 0, 0})}},
        {"finished", {2, GamePacket(9, 2, 60, {1, 0, 0, 0})}},
        {"handicap", {1, GamePacket(10, 1, 5, {1, 0x80, 0, 0})}},
        {"pause", {2, GamePacket(11, 2, 5, {1, 1, 0, 0})}},
        {"agreement", {1, GamePacket(12, 1, 5, {2, 0, 0, 0, 6, 0, 0, 0})}},
        {"channel", {1, GamePacket(14, 1, 5, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x01, 9, 0, 0, 0})}},
    };
    Bytes all;
    for (const auto& [name, mp] : packets) {
        // Bit 7 of the first byte stays clear and one length byte is enough, as the longest packet
        // here is 4 + 16 = 20 bytes.
        Bytes seed = {mp.first, static_cast<uint8_t>(mp.second.size())};
        seed.insert(seed.end(), mp.second.begin(), mp.second.end());
        Write("netplay", name, seed);
        // Unlike the framed messages, each packet brings its own member byte, so whole seeds can
        // be strung together.
        all.insert(all.end(), seed.begin(), seed.end());
    }
    Write("netplay", "all", all);
    return 0;
}
