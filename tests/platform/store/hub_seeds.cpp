// Writes the hub fuzz target's seed corpus with the shared encoder: each file is the
// sign-in choice byte, then whole frames.
#include <cstdio>
#include <string>

#include "src/platform/store/identity.h"
#include "src/platform/store/wire.h"

using namespace gumo::store::wire;

static std::string g_dir;
static void Put(const char* name, std::vector<uint8_t> bytes, bool hello) {
  std::string p = g_dir + "/" + name;
  FILE* f = fopen(p.c_str(), "wb");
  if (!f) return;
  uint8_t first = hello ? 1 : 0;
  fwrite(&first, 1, 1, f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}
template <class... M> std::vector<uint8_t> Cat(const M&... m) {
  std::vector<uint8_t> out;
  (([&] { auto b = Encode(m); out.insert(out.end(), b.begin(), b.end()); })(), ...);
  return out;
}
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  g_dir = argv[1];
  Hello h; h.user = 0x0110000100000042ull; h.persona = "seed"; h.country = "JP";
  Put("hello", Cat(h), false);
  Put("lobby", Cat(CreateLobby{1, 2, 4}, SetLobbyData{0x0180000000000001ull, "rule", "0"}, SetMemberData{0x0180000000000001ull, "userdata", "QUJD"},
                   SendChat{0x0180000000000001ull, {'K','I','C','K','1',0}}, JoinLobby{2, 0x0180000000000001ull}, LeaveLobby{0x0180000000000001ull}), true);
  RequestLobbyList l; l.call = 3; l.strings = {{"PuzzleLeague", "TRUE", 0}}; l.near = {{"PuzzleLeagueRate", 2000}}; l.distance = 3; l.maxResults = 3;
  Put("search", Cat(l), true);
  // The fuzz target's signed-in peer (its key is grown from this text).
  const uint64_t peer = gumo::store::UserIdForKey(gumo::store::IdentityFromText("gumo fuzz peer").publicKey);
  Put("p2p", Cat(SendP2P{peer, 0, {1,2,3}}, SendP2P{peer, 1, {4,5}}), true);
  // Rooms by number and kicks: lobby ids are drawn at random, so these reach the refusals (no such
  // number, not the owner, no such lobby) and the own lobby's owner checks.
  JoinLobbyByNumber byNumber; byNumber.call = 15; byNumber.number = 1; byNumber.filters = {{"rule", "0", 0}};
  JoinLobbyByNumber anyNumber; anyNumber.call = 16; anyNumber.number = 0xFFFFFFFFu;
  Put("rooms", Cat(CreateLobby{1, 2, 4}, byNumber, anyNumber, KickMember{0x0180000000000001ull, peer},
                   KickMember{0, 0x0110000100000042ull}, LeaveLobby{0x0180000000000001ull}), true);
  Put("board", Cat(FindBoard{4, "Replay_0", 2, 1}, UploadScore{5, 1, 2, 77, {1,2,3}}, DownloadEntries{6, 1, 0, 0, 50}, DownloadEntries{7, 1, 1, -2, 2},
                   DownloadForUsers{8, 1, {0x0110000100000042ull}}, AttachUgc{9, 1, 1}, CountPlayers{10}), true);
  Put("files", Cat(FileWrite{14, "1_replay.dat", {9,9,9}}, FileShare{11, "1_replay.dat"}, FileDelete{"1_replay.dat"}, UgcDownload{12, 1},
                   StoreStats{13, {{"NUM_PLAY_MATCH", 3}}, {"ID_01"}}), true);
}
