// A real gumo-storehub over TLS, with certificates made for the test: clients that trust its
// CA play through it; a client with another CA, one without TLS, or a certificate for another
// address gets nowhere; and a TLS client never falls back to a plain hub.
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

class HubTls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTlsFiles(dir_.path(), "hub", "127.0.0.1", &hubFiles_));
    ASSERT_TRUE(MakeTlsFiles(dir_.path(), "other", "127.0.0.1", &otherFiles_));
  }
  std::unique_ptr<HubProcess> StartHub(const TlsFiles* tls) {
    std::vector<std::string> args;
    if (tls) args = {"--tls-cert", tls->cert, "--tls-key", tls->key};
    auto hub = std::make_unique<HubProcess>(dir_.path() + "/data", args);
    EXPECT_TRUE(hub->ok());
    return hub;
  }
  // True when a client of that CA (empty: plain) signs in to address. A refusal comes at the
  // first handshake, so a second of waiting (the client's retry time) is enough to call it one.
  static bool SignsIn(const std::string& address, const std::string& ca, bool expected = false) {
    World world(MakeServiceBackendAt(address, ca));
    Client* c = world.Add("stranger");
    if (expected) return world.Until([c] { return c->IsConnected(); });
    for (int i = 0; i < 1500 && !c->IsConnected(); ++i) world.Pump(1);
    return c->IsConnected();
  }
  TempDir dir_;
  TlsFiles hubFiles_, otherFiles_;
};

TEST_F(HubTls, ClientsThatTrustTheHubsCaPlayThroughIt) {
  auto hub = StartHub(&hubFiles_);
  World world(MakeServiceBackendAt(hub->address(), hubFiles_.ca));
  Client* a = world.Add("alice");
  Client* b = world.Add("bob");
  ASSERT_TRUE(world.Until([&] { return a->IsConnected() && b->IsConnected(); }));
  ASSERT_TRUE(b->AcceptP2PSessionWithUser(a->GetSteamID()));
  ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), "turn", 4, kSendReliable));
  uint32_t size = 0;
  ASSERT_TRUE(world.Until([&] { return b->IsP2PPacketAvailable(&size); }));
  char buf[8] = {};
  UserId from = 0;
  ASSERT_TRUE(b->ReadP2PPacket(buf, sizeof(buf), &size, &from));
  EXPECT_EQ(std::string(buf, size), "turn");
  EXPECT_EQ(from, a->GetSteamID());
  CallResult<RemoteStorageFileWriteAsyncComplete> write;
  int32_t result = 0;
  write.Set(a, a->FileWriteAsync("save.dat", "data", 4),
            [&](const RemoteStorageFileWriteAsyncComplete& r, bool) { result = r.result; });
  ASSERT_TRUE(world.Until([&] { return result != 0; }));
  EXPECT_EQ(result, kResultOk);
}

TEST_F(HubTls, NoSignInWithoutTheRightCaCertificateOrTls) {
  auto hub = StartHub(&hubFiles_);
  EXPECT_FALSE(SignsIn(hub->address(), otherFiles_.ca)) << "a certificate from a CA the client does not trust";
  EXPECT_FALSE(SignsIn(hub->address(), "")) << "a plain client at a TLS hub";
  EXPECT_FALSE(SignsIn(hub->address(), dir_.path() + "/missing-ca.pem")) << "a CA file that is not there";
  hub.reset();
  // The right CA, but the certificate names another address than the one connected to.
  TlsFiles elsewhere;
  ASSERT_TRUE(MakeTlsServerFiles(hubFiles_, dir_.path(), "elsewhere", "192.0.2.7", &elsewhere));
  hub = StartHub(&elsewhere);
  EXPECT_FALSE(SignsIn(hub->address(), hubFiles_.ca)) << "a certificate for another address";
  hub.reset();
  hub = StartHub(nullptr);
  EXPECT_FALSE(SignsIn(hub->address(), hubFiles_.ca)) << "a TLS client never falls back to plain TCP";
  EXPECT_TRUE(SignsIn(hub->address(), "", true)) << "plain clients still reach a plain hub";
}

TEST_F(HubTls, TheHubRefusesToStartWithABrokenCertificateOrKey) {
  // A key that is not the certificate's, and one of the two files alone.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tls-cert", hubFiles_.cert, "--tls-key", otherFiles_.key},
        std::vector<std::string>{"--tls-cert", hubFiles_.cert},
        std::vector<std::string>{"--tls-cert", dir_.path() + "/none.pem", "--tls-key", hubFiles_.key}}) {
    HubProcess hub(dir_.path() + "/data", args);
    EXPECT_FALSE(hub.ok()) << args[1];
  }
}

}  // namespace
}  // namespace gumo::store::test
