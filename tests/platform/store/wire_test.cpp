// The frame layout written out byte by byte, and the reader's refusals.
#include "src/platform/store/wire.h"

#include <gtest/gtest.h>

#include "src/platform/store/client.h"
#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"

namespace gumo::store::wire {
namespace {

TEST(Wire, AFrameIsLengthTypeAndLittleEndianFields) {
  // JoinLobby {call 0x0102, lobby 0x0110000000000005}
  const std::vector<uint8_t> expected = {17, 0, 0, 0, 3, 0x02, 0x01, 0, 0, 0, 0, 0, 0,
                                         0x05, 0, 0, 0, 0, 0, 0x10, 0x01};
  // The length 17 counts the type byte and the two 8-byte fields, 1 + 8 + 8, but not its own four
  // bytes. The lobby's lowest byte, 0x05, comes first and its top bytes 0x10, 0x01 come last.
  EXPECT_EQ(Encode(JoinLobby{0x0102, 0x0110000000000005ull}), expected);
  // SetLobbyData {lobby 1, "ab", "xyz"}: texts are u16 length + bytes.
  const std::vector<uint8_t> data = {18, 0, 0, 0, 6, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 'a', 'b', 3, 0, 'x', 'y', 'z'};
  // Here the length is 1 for the type, 8 for the lobby, 2 + 2 for the key and 2 + 3 for the value,
  // 18 in all.
  EXPECT_EQ(Encode(SetLobbyData{1, "ab", "xyz"}), data);
  SetLobbyData back;
  // Decode starts at the type byte, so a caller holding an encoded frame skips its four length
  // bytes. The hub test passes frames to Receive the same way.
  ASSERT_TRUE(Decode(data.data() + 4, data.size() - 4, &back));
  EXPECT_EQ(back.key, "ab");
  EXPECT_EQ(back.value, "xyz");
}

TEST(Wire, TheReaderSplitsAStreamFedInPieces) {
  std::vector<uint8_t> stream = Encode(LeaveLobby{7});
  std::vector<uint8_t> second = Encode(CountPlayers{9});
  stream.insert(stream.end(), second.begin(), second.end());
  FrameReader r;
  std::vector<uint8_t> body;
  std::vector<std::vector<uint8_t>> got;
  // One byte at a time is the hardest split: even the length prefix arrives in parts. Next is
  // drained after each byte, so it must hold back until a frame's last byte is in and must leave
  // nothing behind once both are out.
  for (uint8_t b : stream) {
    r.Feed(&b, 1);
    while (r.Next(&body) == FrameReader::kFrame) got.push_back(body);
  }
  ASSERT_EQ(got.size(), 2u);
  CountPlayers c;
  // Next hands out the body without its length prefix, hence no + 4 here.
  ASSERT_TRUE(Decode(got[1].data(), got[1].size(), &c));
  EXPECT_EQ(c.call, 9u);
  EXPECT_EQ(r.Buffered(), 0u);
}

TEST(Wire, BadLengthsAndBadFieldsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
  } lengths[] = {
      {"length 0", {0, 0, 0, 0, 4}},
      {"length above the limit", {0x01, 0x00, 0x11, 0x00, 4}},
      {"length of 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  // The second length is 0x00110001 = 1114113. The third case has no byte after its prefix, so the
  // reader must refuse on the length alone instead of waiting for a body.
  for (const Case& c : lengths) {
    FrameReader r;
    r.Feed(c.frame.data(), c.frame.size());
    std::vector<uint8_t> body;
    EXPECT_EQ(r.Next(&body), FrameReader::kError) << c.what;
    EXPECT_EQ(r.Next(&body), FrameReader::kError) << c.what << ": the reader stays refused";
  }
  struct Body {
    const char* what;
    std::vector<uint8_t> body;
  } bodies[] = {
      {"field cut short", {4, 1, 2, 3}},
      {"trailing byte", {4, 1, 0, 0, 0, 0, 0, 0, 0, 9}},
      {"another type", {5, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"text longer than the frame", {6, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 'a'}},
      {"text over the limit", {6, 1, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x20}},
  };
  for (const Body& b : bodies) {
    // The type 5 body goes into a LeaveLobby on purpose: its field has the right size and only the
    // type byte is wrong.
    if (b.body[0] == 4 || b.body[0] == 5) {
      LeaveLobby m;
      EXPECT_FALSE(Decode(b.body.data(), b.body.size(), &m)) << b.what;
    } else {
      SetLobbyData m;
      EXPECT_FALSE(Decode(b.body.data(), b.body.size(), &m)) << b.what;
    }
  }
  // A list count that cannot fit the bytes left is a lie, refused before anything is reserved.
  const std::vector<uint8_t> lie = {15, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  DownloadForUsers d;
  // The count reads 0x7FFFFFFF = 2147483647 and not one byte follows it.
  EXPECT_FALSE(Decode(lie.data(), lie.size(), &d));
}

// Keeps the frames the hub sends, so that a test can read the challenge out of them.
class NullSink : public HubSink {
 public:
  void Send(std::vector<uint8_t> frame) override { frames.push_back(std::move(frame)); }
  std::vector<std::vector<uint8_t>> frames;
};

TEST(Wire, TheHubRefusesFramesBeforeHelloAndUnknownTypes) {
  HubDatabase db;
  ASSERT_TRUE(db.Open(":memory:"));
  Hub hub(&db);
  NullSink sink;
  Hub::SessionId s = hub.Connect(&sink);
  std::vector<uint8_t> count = Encode(CountPlayers{1});
  EXPECT_FALSE(hub.Receive(s, count.data() + 4, count.size() - 4)) << "nothing before hello";
  Hub::SessionId t = hub.Connect(&sink);
  Identity id = NewIdentity();
  Hello hello;
  hello.user = UserIdForKey(id.publicKey);
  hello.key.assign(id.publicKey.begin(), id.publicKey.end());
  std::vector<uint8_t> h = Encode(hello);
  ASSERT_TRUE(hub.Receive(t, h.data() + 4, h.size() - 4));
  EXPECT_FALSE(hub.Receive(t, h.data() + 4, h.size() - 4)) << "a second hello";
  EXPECT_FALSE(hub.Receive(t, count.data() + 4, count.size() - 4)) << "nothing before the proof";
  t = hub.Connect(&sink);
  // Earlier hellos went to the same sink; clearing it makes frames[0] the challenge for this
  // session.
  sink.frames.clear();
  ASSERT_TRUE(hub.Receive(t, h.data() + 4, h.size() - 4));
  Challenge challenge;
  ASSERT_EQ(sink.frames.size(), 1u);
  ASSERT_TRUE(Decode(sink.frames[0].data() + 4, sink.frames[0].size() - 4, &challenge));
  // The signature covers the nonce and the user id, so the challenge has to be decoded before the
  // proof can be built.
  std::vector<uint8_t> proof = Encode(Prove{Sign(id, SignInMessage(challenge.nonce, hello.user))});
  ASSERT_TRUE(hub.Receive(t, proof.data() + 4, proof.size() - 4));
  EXPECT_FALSE(hub.Receive(t, proof.data() + 4, proof.size() - 4)) << "a second proof";
  const uint8_t unknown[] = {63, 0};
  EXPECT_FALSE(hub.Receive(t, unknown, sizeof(unknown)));
  const uint8_t answerType[] = {uint8_t(Type::kWelcome), 1, 0, 0, 0};
  EXPECT_FALSE(hub.Receive(t, answerType, sizeof(answerType))) << "a hub-to-client message";
  // The three refusals just above leave the session signed in: the same CountPlayers bytes that
  // were refused before the proof now pass.
  EXPECT_TRUE(hub.Receive(t, count.data() + 4, count.size() - 4));
}

}  // namespace
}  // namespace gumo::store::wire
