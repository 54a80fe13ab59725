// Two game instances meet through a real gumo-storehub: A opens a room, B finds it by its
// filters and joins, they trade 10,000 packets each way on the reliable channel, and A kicks B.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "src/platform/store/link.h"
#include "src/platform/store/tcp_link.h"
#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

// Each step starts a request and then waits in world.Until, which steps the backend and runs both
// clients' callbacks. The results reach the test through captured locals that start at a value no
// success gives, such as lobby 0.
TEST(StoreDemo, TwoClientsMeetTradeTenThousandPacketsAndKick) {
  TempDir dir;
  World world(MakeServiceBackend(dir.path()));
  ASSERT_TRUE(world.backend().ok());
  Client* a = world.Add("demo_a");
  Client* b = world.Add("demo_b");
  ASSERT_TRUE(world.Until([&] { return a->IsConnected() && b->IsConnected(); }));

  // A creates a room lobby and publishes its data.
  LobbyId lobby = 0;
  CallResult<LobbyCreated> created;
  // A failed assertion in here leaves only the lambda. The lobby then stays 0, and the wait below
  // gives up and ends the test.
  created.Set(a, a->CreateLobby(kLobbyPublic, 2), [&](const LobbyCreated& c, bool io) {
    ASSERT_FALSE(io);
    lobby = c.lobby;
    a->SetLobbyData(lobby, "PuzzleLeague", "FALSE");
    a->SetLobbyData(lobby, "rule", "1");
    a->SetLobbyData(lobby, "roominfo", "ZGVtbyByb29t");
  });
  ASSERT_TRUE(world.Until([&] { return lobby != 0; }));
  bool echoed = false;
  // An update about the room's own data carries the lobby's id as its member. Waiting for it keeps
  // B from searching before the filter values are published.
  Callback<LobbyDataUpdate> onData(a, [&](const LobbyDataUpdate& u) { echoed = u.member == lobby && a->GetLobbyData(lobby, "roominfo") != ""; });
  ASSERT_TRUE(world.Until([&] { return echoed; }));

  // B finds it by rule and joins.
  b->AddRequestLobbyListStringFilter("PuzzleLeague", "FALSE", kCompareEqual);
  b->AddRequestLobbyListStringFilter("rule", "1", kCompareEqual);
  b->AddRequestLobbyListDistanceFilter(kDistanceWorldwide);
  LobbyId found = 0;
  CallResult<LobbyMatchList> list;
  // Exactly one room may match both string filters. With any other count found stays 0 and the
  // wait below fails.
  list.Set(b, b->RequestLobbyList(), [&](const LobbyMatchList& m, bool) {
    ASSERT_EQ(m.count, 1u);
    found = b->GetLobbyByIndex(0);
    EXPECT_EQ(b->GetLobbyData(found, "roominfo"), "ZGVtbyByb29t");
  });
  ASSERT_TRUE(world.Until([&] { return found != 0; }));
  ASSERT_EQ(found, lobby);
  uint32_t response = 0;
  CallResult<LobbyEnter> joined;
  joined.Set(b, b->JoinLobby(found), [&](const LobbyEnter& e, bool) { response = e.response; });
  // Once true it stays true, so a later change of another kind or by another member can't undo it
  // while the wait goes on for B's own response.
  bool aSawB = false;
  Callback<LobbyChatUpdate> onJoin(a, [&](const LobbyChatUpdate& u) { aSawB = aSawB || (u.changed == b->GetSteamID() && u.stateChange == kMemberEntered); });
  ASSERT_TRUE(world.Until([&] { return response != 0 && aSawB; }));
  ASSERT_EQ(response, kEnterSuccess);
  EXPECT_EQ(b->GetLobbyOwner(lobby), a->GetSteamID());

  // 10,000 reliable packets each way, sent in bursts while both read.
  constexpr uint32_t kCount = 10000;
  // Each side has to accept the other's session request, since both of them send.
  Callback<P2PSessionRequest> acceptA(a, [&](const P2PSessionRequest& r) { a->AcceptP2PSessionWithUser(r.remote); });
  Callback<P2PSessionRequest> acceptB(b, [&](const P2PSessionRequest& r) { b->AcceptP2PSessionWithUser(r.remote); });
  uint32_t sent = 0, gotA = 0, gotB = 0;
  bool inOrder = true;
  // Empties one client's queue. The number in a packet must equal the count read so far: after
  // packets 0 to 4, got is 5 and the next must carry 5. A lost, repeated or swapped packet
  // therefore turns inOrder false, and it stays false.
  auto drain = [&](Client* c, UserId peer, uint32_t* got) {
    uint8_t buf[64];
    uint32_t size = 0;
    UserId from = 0;
    while (c->ReadP2PPacket(buf, sizeof(buf), &size, &from)) {
      uint32_t seq;
      std::memcpy(&seq, buf, 4);
      inOrder = inOrder && from == peer && size == 32 && seq == *got;
      ++*got;
    }
  };
  ASSERT_TRUE(world.Until([&] {
    // Sending sits inside the wait's condition, so the backend steps and callbacks run between
    // bursts. At 200 packets a round, the 10,000 are sent within 50 rounds, and the later rounds
    // only read.
    for (int burst = 0; burst < 200 && sent < kCount; ++burst, ++sent) {
      uint8_t msg[32] = {};
      std::memcpy(msg, &sent, 4);
      EXPECT_TRUE(a->SendP2PPacket(b->GetSteamID(), msg, sizeof(msg), kSendReliable));
      EXPECT_TRUE(b->SendP2PPacket(a->GetSteamID(), msg, sizeof(msg), kSendReliable));
    }
    drain(a, b->GetSteamID(), &gotA);
    drain(b, a->GetSteamID(), &gotB);
    return gotA == kCount && gotB == kCount;
  })) << "a got " << gotA << ", b got " << gotB;
  EXPECT_TRUE(inOrder);

  // A kicks B: B reads the owner's message and leaves; A sees B go.
  bool kicked = false;
  Callback<LobbyChatMsg> onChat(b, [&](const LobbyChatMsg& m) {
    char text[255] = {};
    UserId sender = 0;
    uint8_t type = 0;
    int n = b->GetLobbyChatEntry(m.lobby, m.chatId, &sender, text, sizeof(text), &type);
    // The length 6 is the five letters of KICK1 and the ending zero, which A sends along. The
    // sender must own the lobby, so the same text from another member would not make B leave.
    if (n == 6 && sender == b->GetLobbyOwner(m.lobby) && std::strcmp(text, "KICK1") == 0) {
      kicked = true;
      b->LeaveLobby(m.lobby);
    }
  });
  bool bLeft = false;
  Callback<LobbyChatUpdate> onLeave(a, [&](const LobbyChatUpdate& u) { bLeft = bLeft || (u.changed == b->GetSteamID() && (u.stateChange & kMemberLeft)); });
  ASSERT_TRUE(a->SendLobbyChatMsg(lobby, "KICK1", 6));
  ASSERT_TRUE(world.Until([&] { return kicked && bLeft; }));
  EXPECT_EQ(a->GetNumLobbyMembers(lobby), 1);
  EXPECT_EQ(b->GetNumLobbyMembers(lobby), 0);
}

// The service keeps boards and shared content across a restart, and a client that sends
// garbage is dropped without harming anyone else.
TEST(StoreService, DataSurvivesARestartAndBadClientsAreDropped) {
  // The folder and the content handle live outside the block because both lives of the service
  // need them. At the block's end the first service is stopped and waited for, so the second one
  // opens the folder after it has gone.
  TempDir dir;
  UgcHandle ugc = 0;
  {
    World world(MakeServiceBackend(dir.path()));
    ASSERT_TRUE(world.backend().ok());
    Client* a = world.Add("keeper");
    ASSERT_TRUE(world.Until([&] { return a->IsConnected(); }));
    ASSERT_TRUE(a->FileWrite("kept.dat", "kept", 4));
    CallResult<RemoteStorageFileShareResult> shared;
    shared.Set(a, a->FileShare("kept.dat"), [&](const RemoteStorageFileShareResult& r, bool) { ugc = r.ugc; });
    ASSERT_TRUE(world.Until([&] { return ugc != 0; }));
  }
  HubProcess hub(dir.path());
  ASSERT_TRUE(hub.ok());
  ClientConfig config;
  // The content is read under another profile than the one that stored it.
  config.profile = "reader";
  config.hub = hub.address();
  Client reader(config, MakeTcpLink(config.hub));
  // A link whose very first frame is garbage: the hub drops it and goes on.
  auto bad = MakeTcpLink(hub.address());
  bad->Start({0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  int32_t size = -1;
  CallResult<RemoteStorageDownloadUGCResult> got;
  // There is no World here, so the loop runs the callbacks itself, for at least five seconds if
  // nothing arrives. The download is asked for once the reader is connected, and IsActive keeps a
  // second request from starting while one is pending.
  for (int i = 0; i < 5000 && size < 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    reader.RunCallbacks();
    if (reader.IsConnected() && !got.IsActive()) {
      got.Set(&reader, reader.UGCDownload(ugc, 0), [&](const RemoteStorageDownloadUGCResult& r, bool) { size = r.size; });
    }
  }
  ASSERT_EQ(size, 4);
  // There is no room for an ending zero, so the comparison below builds its string with an
  // explicit length.
  char text[4];
  EXPECT_EQ(reader.UGCRead(ugc, text, 4, 0, 2), 4);
  EXPECT_EQ(std::string(text, 4), "kept");
  std::vector<Link::Event> events;
  // The drop may be noticed later than the download finishes, so the link is polled for a while
  // longer.
  for (int i = 0; i < 2000; ++i) {
    bad->Poll(&events);
    if (std::any_of(events.begin(), events.end(), [](const Link::Event& e) { return e.kind == Link::Event::kDown; })) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const Link::Event& e) { return e.kind == Link::Event::kDown; }));
  // Stop gives -1 for a process killed by a signal, so 0 means that the service caught SIGTERM and
  // exited by itself.
  EXPECT_EQ(hub.Stop(), 0) << "SIGTERM ends the service cleanly";
}

}  // namespace
}  // namespace gumo::store::test
