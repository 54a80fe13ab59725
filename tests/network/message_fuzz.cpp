// Feeds arbitrary packets to the matching module as if a member of its lobby sent them: the frame
// parser, the queue messages, ready states, sync messages, member profiles and game data. The
// module sits in a real lobby of an in-process store hub with two other members.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "network/matching_inet.h"
#include "network/network_result.h"
#include "network/steam_wrapper.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/room_info.h"
#include "src/platform/store/inprocess_hub.h"

namespace {

using namespace gumo;

// One player at the hub. The module is handed a raw pointer to the wrapper and one to the error
// stack, and the wrapper one to the client, so the members stand in the order they are built and
// are destroyed in reverse.
struct Peer {
    std::unique_ptr<store::Client> client;
    std::unique_ptr<net::SteamWrapper> wrapper;
    net::NetworkResult errors{0, 1};
    std::unique_ptr<net::MatchingInet_Win> module;
};

struct World {
    store::InProcessHub hub;
    Peer peers[3];
    // The hub moves first, then each peer takes its callbacks before its wrapper and module step,
    // so a step sees what this tick delivered.
    void Frame() {
        hub.Advance();
        for (Peer& p : peers) {
            p.client->RunCallbacks();
            p.wrapper->Update();
            p.module->Update();
        }
    }
    World() {
        Gumo::InitGameSettingStore();
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        for (int i = 0; i < 3; ++i) {
            store::ClientConfig c;
            c.profile = "fuzz" + std::to_string(i);
            peers[i].client = hub.NewClient(c);
            peers[i].wrapper = std::make_unique<net::SteamWrapper>(peers[i].client.get(), "./");
            peers[i].wrapper->Init();
            peers[i].module = std::make_unique<net::MatchingInet_Win>(peers[i].wrapper.get());
            peers[i].module->SetErrorStack(&peers[i].errors);
        }
        for (int f = 0; f < 50; ++f) Frame();
        Gumo::Online::RoomInfo room{};
        Gumo::Online::InitRoomRule(&room, 0, 3);
        peers[0].module->CreateLobby(room, 0);
        for (int f = 0; f < 20; ++f) Frame();
        for (int i = 1; i < 3; ++i) {
            peers[i].module->JoinLobby(peers[0].module->GetLobbyId());
            for (int f = 0; f < 20; ++f) Frame();
        }
        for (Peer& p : peers) p.module->StartQueue(0, 0);
        for (int f = 0; f < 200; ++f) Frame();
        peers[0].module->syncManager().Start();
        peers[0].module->SetReceiveCallback([](void*, uint32_t, const uint8_t*, uint16_t) {}, nullptr);
    }
};

World& TheWorld() {
    // Built by the first input and kept for the whole run, as setting up the lobby takes some 300
    // frames. What one input leaves in the modules is still there for the next, so a failure can
    // depend on the inputs before it.
    static World* w = new World();
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    // Without a first byte there is no sender, and size - 1 below would wrap to a huge length.
    if (size < 1) return 0;
    net::MatchingInet_Win& m = *w.peers[0].module;
    const uint32_t member = data[0] % 4;  // 3 is outside the table
    m.ParseMessages(member, data + 1, static_cast<uint32_t>(size - 1));
    Gumo::Online::MemberInfo info{};
    for (uint32_t i = 0; i < m.tableSize(); ++i) {
        if (!m.GetMemberInfo(i, &info)) continue;
        // Whatever was parsed, a readable profile has a zero at name[17], a rank of 1 to 15 and a
        // rate up to 50000; the trap turns a breach into a crash that the fuzzer records.
        if (info.name[17] != 0 || info.leagueRank < 1 || info.leagueRank > 15 || info.rate > 50000) __builtin_trap();
    }
    if (m.CountReadyMembers() > 4 || m.syncManager().memberCount() > 4) __builtin_trap();
    w.Frame();
    return 0;
}
