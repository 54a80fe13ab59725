#include <gtest/gtest.h>

#include "src/game/match/manager.h"
#include "src/game/replay/replay_player.h"
#include "src/system/core/scene.h"
#include "tests/game/replay/synthetic_replay.h"

namespace Gumo::Replay {
namespace {

TEST(ReplayRecord, OperationsEventsAndSeedsPlayBack) {
  const std::vector<u8> img = Testing::MakeSyntheticReplay(3, 2, 1000);
  Player player;
  std::string error;
  ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
  EXPECT_EQ(player.GetRoundCount(), 2);
  player.StartPlayback();
  for (u32 r = 0; r < 2; ++r) {
    player.BeginRound();
    EXPECT_EQ(player.GetRoundSeed(), 0x1000u * (r + 1) + 7);
    ASSERT_TRUE(player.HasRoundEvents());
    ASSERT_EQ(player.GetMoveCount(), 20u);
    u32 previous[4] = {};
    for (u32 n = 0; n < 20; ++n) {
      const u32 f = 50 * n + 49;
      ReplayEvent e;
      const u32 who = player.GetMovePlayer(n);
      ASSERT_TRUE(player.GetMove(n, previous[who], &e));
      previous[who] = e.frame;
      EXPECT_EQ(e, (ReplayEvent{f, f - 16, f % 3, f * 3, 1 + f % 9, f % 31, f % 7})) << "event " << n;
    }
    for (u32 f = 0; f < 1000; ++f)
      for (u8 p = 0; p < 3; ++p) ASSERT_EQ(player.ReadOperation(p), Testing::SyntheticOp(r, p, f)) << r << " " << f;
    EXPECT_FALSE(player.AreAllStreamsFinished());
    for (u8 p = 0; p < 3; ++p) EXPECT_EQ(player.ReadOperation(p), 0);
    EXPECT_TRUE(player.AreAllStreamsFinished());
    EXPECT_EQ(player.ReadOperation(0), 0);
    player.EndRound();
  }
  EXPECT_FALSE(player.HasMoreRounds());
  player.BeginRound();  // past the last round every stream is finished
  EXPECT_TRUE(player.AreAllStreamsFinished());
  EXPECT_EQ(player.GetRoundSeed(), 0u);
}

TEST(ReplayRecord, AFullBodyStopsRecordingAndKeepsAValidImage) {
  InitGameSettingStore();
  SetupVersusMatch(1, 2, 0);
  // Rounds of changing operations fill the chunks; empty rounds fill the round table.
  for (u32 frames : {3000u, 0u}) {
    Record rec;
    rec.WriteHeader();
    u32 begun = 0;
    for (; begun < 1441; ++begun) {
      rec.BeginRound();
      for (u32 f = 0; f < frames; ++f)
        for (u8 p = 0; p < 2; ++p) rec.RecordOperation(p, static_cast<u8>(f % 2 + p));
      rec.EndRound();
      if (rec.IsReplayUnsavable()) break;
    }
    EXPECT_TRUE(rec.IsReplayUnsavable()) << frames;
    EXPECT_LT(rec.GetRoundCount(), 1441);
    EXPECT_GT(rec.GetRoundCount(), 0);
    const u16 kept = rec.GetRoundCount();
    rec.BeginRound();  // nothing more is recorded
    rec.EndRound();
    EXPECT_EQ(rec.GetRoundCount(), kept);
    EXPECT_EQ(rec.GetRoundsPlayed(), begun + 2);
    const std::string cut = rec.DescribeCut();
    EXPECT_NE(cut.find("keeps " + std::to_string(kept) + " of its " + std::to_string(begun + 2) + " rounds"),
              std::string::npos) << cut;
    if (frames == 0) { EXPECT_EQ(cut.find("in part"), std::string::npos) << "empty rounds fill the table, not a round"; }
    rec.FinishRecord();
    std::vector<u8> native;
    std::string error;
    ASSERT_TRUE(LoadReplayImage(rec.GetImage().data(), rec.GetImage().size(), &native, &error)) << error;
    // Complete rounds play back whole.
    Player player;
    ASSERT_TRUE(player.ReadHeader(native.data(), native.size(), &error)) << error;
    player.StartPlayback();
    player.BeginRound();
    for (u32 f = 0; f < frames; ++f) ASSERT_EQ(player.ReadOperation(1), f % 2 + 1);
    EXPECT_EQ(player.ReadOperation(1), 0);
  }
}

// A cut replay shows in playback: a player reading past the end of its stream, the match asking
// for a round the replay does not hold, or its last round ending with the match undecided.
TEST(ReplayPlayer, ACutReplayIsReportedInPlayback) {
  struct Case {
    const char* what;
    bool decidedAtTheEnd, readPastAStream, beginPastTheEnd, cut;
  } cases[] = {
      {"whole", true, false, false, false},
      {"match undecided after the last round", false, false, false, true},
      {"a stream ends before its player stops", true, true, false, true},
      {"a round beyond the last", true, false, true, true},
  };
  for (const Case& c : cases) {
    const std::vector<u8> img = Testing::MakeSyntheticReplay(2, 2, 100);
    Manager manager(1, 2);
    Player player;
    std::string error;
    ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
    player.StartPlayback();
    for (u32 r = 0; r < 2; ++r) {
      player.BeginRound();
      for (u32 f = 0; f < 100; ++f)
        for (u8 p = 0; p < 2; ++p) player.ReadOperation(p);
      if (c.readPastAStream && r == 0) player.ReadOperation(1);
      if (r == 1) manager.SetMatchDecided(c.decidedAtTheEnd);
      EXPECT_FALSE(player.IsCut() && r == 0 && !c.readPastAStream) << c.what;
      player.EndRound();
    }
    if (c.beginPastTheEnd) player.BeginRound();
    EXPECT_EQ(player.IsCut(), c.cut) << c.what;
  }
}

TEST(ReplayPlayer, PuttingBackTheLiveSettingsAfterPlayback) {
  const std::vector<u8> img = Testing::MakeSyntheticReplay(2, 1, 100);
  // The live settings differ from the replay's in every field the replay carries.
  Gumo2ModeSetting live = *GetGumo2ModeSetting();
  live.targetPoints = 33;
  live.marginTime = 11;
  live.eraseCount = 6;
  live.minimumChain = 2;
  live.winsToTakeSet = 7;
  live.boost = 1;
  live.quickDrop = 1;
  SetGumo2ModeSetting(live);
  FeverModeSetting fever = *GetFeverModeSetting();
  fever.targetPoints = 44;
  SetFeverModeSetting(fever);
  PlayerSettingRecord p0 = *GetPlayerSetting(0);
  CopyName(p0.name, u"Live", 0);
  p0.character = 5;
  SetPlayerSetting(0, p0);
  {
    Player player;
    std::string error;
    ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
    EXPECT_NE(GetGumo2ModeSetting()->targetPoints, 33);
    EXPECT_EQ(GetGameSetting()->playKind, 3u);
  }
  EXPECT_EQ(std::memcmp(GetGumo2ModeSetting(), &live, sizeof live), 0);
  EXPECT_EQ(std::memcmp(GetFeverModeSetting(), &fever, sizeof fever), 0);
  EXPECT_EQ(std::memcmp(GetPlayerSetting(0), &p0, sizeof p0), 0);
}

TEST(ReplayPlayer, RefusedImageChangesNothing) {
  std::vector<u8> img = Testing::MakeSyntheticReplay(2, 1, 100);
  img[0] = 'g';
  const Gumo2ModeSetting before = *GetGumo2ModeSetting();
  const u32 kind = GetGameSetting()->playKind;
  Player player;
  std::string error;
  EXPECT_FALSE(player.ReadHeader(img.data(), img.size(), &error));
  EXPECT_NE(error.find("magic"), std::string::npos);
  EXPECT_FALSE(player.IsLoaded());
  EXPECT_EQ(GetGameSetting()->playKind, kind);
  EXPECT_EQ(std::memcmp(GetGumo2ModeSetting(), &before, sizeof before), 0);
}

// Endless, challenge and lesson rounds end by rules a replay does not carry: refused, with the
// store untouched. The other game types play.
TEST(ReplayPlayer, GameTypesPlaybackCannotHoldAreRefused) {
  const std::vector<u8> good = Testing::MakeSyntheticReplay(2, 1, 100);
  for (u8 type = 0; type <= 6; ++type) {
    std::vector<u8> img = good;
    img[Hdr::kGameType] = type;
    const u32 kind = GetGameSetting()->playKind;
    Player player;
    std::string error;
    const bool refused = type == 2 || type == 5 || type == 6;
    EXPECT_EQ(player.ReadHeader(img.data(), img.size(), &error), !refused) << int(type) << ": " << error;
    if (refused) {
      EXPECT_NE(error.find("game type " + std::to_string(type)), std::string::npos) << error;
      EXPECT_EQ(GetGameSetting()->playKind, kind);
    }
  }
}

// The screens that start a playback share one table: playable game types go to scene 15 below
// three players and to 26 from three on, with the rule, the player count, play kind 3 and the two
// flags written; the types the player refuses (2, 5, 6) write nothing and give no scene, so the
// screen says so instead of switching to a scene that cannot play them.
TEST(ReplayPlaybackSetting, OneTableForEveryScreenThatStartsAPlayback) {
  struct Case {
    u8 type, rule, players, list, own;
    u32 scene;
  };
  const Case cases[] = {
      {0, 1, 2, 1, 1, gumo::kSceneBattle2P}, {1, 0, 1, 1, 0, gumo::kSceneBattle2P}, {1, 1, 3, 0, 0, gumo::kSceneBattle8P},
      {3, 0, 2, 0, 0, gumo::kSceneBattle2P}, {4, 1, 4, 1, 0, gumo::kSceneBattle8P},  {2, 1, 2, 1, 1, gumo::kSceneNone},
      {2, 1, 3, 1, 1, gumo::kSceneNone},     {5, 1, 1, 1, 1, gumo::kSceneNone},      {6, 1, 2, 0, 0, gumo::kSceneNone},
  };
  for (const Case& c : cases) {
    InitGameSettingStore();
    GameSettingRecord before = *GetGameSetting();
    u8 header[368] = {};
    header[5] = c.type;
    header[6] = c.rule;
    header[7] = c.players;
    EXPECT_EQ(WriteReplayPlaybackSetting(header, c.list, c.own), c.scene) << int(c.type) << " " << int(c.players);
    EXPECT_EQ(IsPlayableGameType(c.type), c.scene != gumo::kSceneNone) << int(c.type);
    const GameSettingRecord* g = GetGameSetting();
    if (c.scene == gumo::kSceneNone) {
      EXPECT_EQ(std::memcmp(g, &before, sizeof before), 0) << "a refused type leaves the store alone";
      continue;
    }
    EXPECT_EQ(g->rule, c.rule);
    EXPECT_EQ(g->playerCount, c.players);
    EXPECT_EQ(g->playKind, static_cast<u32>(kPlayReplay));
    EXPECT_EQ(g->replayListFlag, c.list);
    EXPECT_EQ(g->ownReplayFlag, c.own);
  }
  InitGameSettingStore();
}

// Every recorded match ran as no challenge; a challenge kind left in the store by an earlier
// challenge would change the rule block (and the colour sequence) of the playback.
TEST(ReplayPlayer, PlaybackRunsAsNoChallengeAndPutsTheKindBack) {
  const std::vector<u8> img = Testing::MakeSyntheticReplay(2, 1, 100);
  GetGameSetting()->challengeKind = 1;
  {
    Player player;
    std::string error;
    ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
    EXPECT_EQ(GetGameSetting()->challengeKind, -1);
  }
  EXPECT_EQ(GetGameSetting()->challengeKind, 1);
  GetGameSetting()->challengeKind = -1;
}

// A round in which no player steers a shape (nothing takes a recorded byte, nothing ends it) is
// cut off kRoundOverrunSteps steps after the last byte was taken.
TEST(ReplayPlayer, NoRoundRunsForEver) {
  const std::vector<u8> img = Testing::MakeSyntheticReplay(2, 2, 100);
  Player player;
  std::string error;
  ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
  player.StartPlayback();
  player.BeginRound();
  u32 step = 0;
  for (; step < 500; ++step) player.AfterStep(step + 1);  // the round's opening
  u16 ops = 0;
  player.OnControlStep(0, &ops);  // a shape steered: the count starts again
  EXPECT_EQ(ops, Testing::SyntheticOp(0, 0, 0));
  for (u32 n = 1; n <= Player::kRoundOverrunSteps; ++n) {
    player.AfterStep(++step);
    ASSERT_FALSE(player.AreAllStreamsFinished()) << n;
  }
  player.AfterStep(++step);
  EXPECT_TRUE(player.AreAllStreamsFinished());
}

// Each control step of a player's shape runs on that player's next recorded byte, whatever the
// player's pads hold; a player past the end of its stream steps with nothing and counts as done.
TEST(ReplayPlayer, ControlStepsTakeTheRecordedBytes) {
  const std::vector<u8> img = Testing::MakeSyntheticReplay(2, 1, 3);
  Player player;
  std::string error;
  ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
  EXPECT_EQ(player.WrapInput(0, nullptr)->Get().held, 0);
  player.StartPlayback();
  player.BeginRound();
  for (u32 f = 0; f < 3; ++f) {
    u16 ops = Input::kLeft | Input::kTurnLeft;  // what the controller read: replaced
    player.OnControlStep(1, &ops);
    EXPECT_EQ(ops, Testing::SyntheticOp(0, 1, f)) << f;
  }
  u16 ops = Input::kRight;
  player.OnControlStep(1, &ops);
  EXPECT_EQ(ops, 0);
  EXPECT_FALSE(player.AreAllStreamsFinished());
}

TEST(ReplayRecord, WhichMatchesAreRecorded) {
  GameSettingRecord g{};
  g.gameType = 1;
  g.challengeKind = -1;
  g.playerCount = 4;
  EXPECT_TRUE(IsRecordedMatch(g));
  GameSettingRecord c = g;
  c.challengeKind = 0;
  EXPECT_FALSE(IsRecordedMatch(c));
  c = g;
  c.gameType = 2;
  EXPECT_FALSE(IsRecordedMatch(c));
  c = g;
  c.playKind = 3;
  EXPECT_FALSE(IsRecordedMatch(c));
  c = g;
  c.playerCount = 5;
  EXPECT_FALSE(IsRecordedMatch(c));
  c = g;
  c.gameType = 4;  // a tournament match, one against one
  c.playerCount = 2;
  EXPECT_TRUE(IsRecordedMatch(c));
}

TEST(ReplayRecord, TournamentSeatsTravelWithTheReplay) {
  InitGameSettingStore();
  Setup8PMatch(1, 6, 4);
  GetGameSetting()->gameType = 4;
  GetGameSetting()->playerCount = 2;
  GetGameSetting8P()->seats[0] = 5;
  GetGameSetting8P()->seats[1] = 2;
  Record rec;
  rec.WriteHeader();
  rec.BeginRound();
  rec.RecordOperation(0, 1);
  rec.EndRound();
  rec.FinishRecord();
  const std::vector<u8>& img = rec.GetImage();
  ASSERT_FALSE(img.empty());
  EXPECT_EQ(img[Hdr::kSummaries + Sum::kSeat], 8 | 5);
  EXPECT_EQ(img[Hdr::kSummaries + Sum::kSize + Sum::kSeat], 8 | 2);
  GetGameSetting8P()->seats[0] = GetGameSetting8P()->seats[1] = 0;
  {
    Player player;
    std::string error;
    ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
    EXPECT_EQ(GetGameSetting8P()->seats[0], 5);
    EXPECT_EQ(GetGameSetting8P()->seats[1], 2);
  }
  EXPECT_EQ(GetGameSetting8P()->seats[0], 0);  // put back after playback
}

TEST(ReplayPlayer, SpeedIndexStaysInRange) {
  Player player;
  EXPECT_EQ(player.GetPlaybackSpeed(), 1.0f);
  EXPECT_EQ(player.GetSpeedDisplayIndex(), 2);
  for (int i = 0; i < 5; ++i) player.ChangeSpeed(-1);
  EXPECT_EQ(player.GetSpeedIndex(), -2);
  EXPECT_EQ(player.GetPlaybackSpeed(), 0.5f);
  for (int i = 0; i < 9; ++i) player.ChangeSpeed(+1);
  EXPECT_EQ(player.GetSpeedIndex(), 4);
  EXPECT_EQ(player.GetPlaybackSpeed(), 3.0f);
  EXPECT_EQ(player.GetSpeedDisplayIndex(), 6);
  player.TogglePause();
  EXPECT_EQ(player.GetPlaybackSpeed(), 0.0f);
  EXPECT_EQ(player.GetSpeedDisplayIndex(), -1);
}

// League matches get the highlight tags of their players' ranks and stake; the table is walked in
// tag order and each mask bit takes its first tag (1-3 share one bit). Conditions worked out by
// hand for each row; a room match (online kind 2) and a local one never get them.
TEST(ReplayRecord, LeagueHighlightTags) {
  struct Case {
    u8 onlineKind;
    u32 stake;
    u32 rank1[2], rank2[2];
    u8 hometown[2];
    u8 tag0, tag1;
  };
  const Case cases[] = {
      {1, 1, {5, 9}, {0, 0}, {0, 0}, 1, 11},         // top ten, promotion match
      {1, 0, {5, 90}, {0, 0}, {0, 0}, 2, 0},         // top hundred
      {1, 2, {500, 900}, {3, 50}, {12, 150}, 3, 0},  // hometown top hundred (either hometown kind)
      {1, 0, {500, 900}, {3, 50}, {12, 0}, 0, 0},    // one player without a hometown
      {1, 0, {0, 5}, {0, 0}, {0, 0}, 0, 0},          // an unranked player
      {1, 0, {5, 9}, {5, 9}, {1, 1}, 1, 0},          // 1 takes the bit of 2 and 3
      {2, 1, {5, 9}, {5, 9}, {1, 1}, 0, 0},          // a room match
      {0, 1, {5, 9}, {5, 9}, {1, 1}, 0, 0},          // a local match
  };
  for (const Case& c : cases) {
    InitGameSettingStore();
    SetupVersusMatch(0, 2, 0);
    for (u32 k = 0; k < 2; ++k) {
      GetPlayerSetting(k)->ranking1 = c.rank1[k];
      GetPlayerSetting(k)->ranking2 = c.rank2[k];
      GetPlayerSetting(k)->hometown = c.hometown[k];
    }
    Record rec;
    rec.WriteHeader(c.onlineKind, c.stake);
    rec.BeginRound();
    rec.RecordOperation(0, 1);
    rec.EndRound();
    rec.FinishRecord();
    const std::vector<u8>& img = rec.GetImage();
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img[Hdr::kTags], c.tag0) << "ranks " << c.rank1[0] << "," << c.rank1[1] << " kind " << int(c.onlineKind);
    EXPECT_EQ(img[Hdr::kTags + 1], c.tag1) << "ranks " << c.rank1[0] << "," << c.rank1[1] << " kind " << int(c.onlineKind);
  }
}

// A match player that only answers what the recorder asks at the end of a match.
class FinishedPlayer final : public IMatchPlayer {
 public:
  FinishedPlayer(u8 index, bool finished) : index_(index), finished_(finished) {}
  void SetSeed(u32) override {}
  void ApplyHandicap(int, bool) override {}
  void InitPlayer() override {}
  void Start() override {}
  bool Step() override { return false; }
  u8 GetIndex() const override { return index_; }
  u8 GetTeam() const override { return index_; }
  u32 GetFrame() const override { return 0; }
  bool IsCpu() const override { return false; }
  bool IsOut() const override { return !finished_; }
  bool IsOutSettled() const override { return !finished_; }
  bool IsFinished() const override { return finished_; }
  bool IsWinSettled() const override { return finished_; }
  bool IsDeathPending() const override { return false; }
  bool IsKnockedOut() const override { return !finished_; }
  bool IsDone() const override { return !finished_; }
  bool IsAttackStarted() const override { return false; }
  void SetWinner() override {}
  void StopField() override {}
  void LoseByAttack() override {}
  void PauseField() override {}
  u32 GetOutFrame() const override { return 0; }
  u32 GetFinishFrame() const override { return 0; }
  bool GetFlag() const override { return false; }
  void SetFlag(bool) override {}
  u32 GetScoreValue() const override { return 0; }

 private:
  u8 index_;
  bool finished_;
};

class WinnerMode final : public IGameMode {
 public:
  explicit WinnerMode(int winner) : winner_(winner) {}
  void BuildRuleBlock(RuleBlock&, bool) override {}
  IMatchPlayer* CreatePlayer(int index) override { return new FinishedPlayer(static_cast<u8>(index), index == winner_); }

 private:
  int winner_;
};

// Tag 5 of a league match: the winner (the first finished player) ranks at least 1000 places
// below a player it beat. The summaries mark the winner alone: without teams in the records each
// player is its own team (its index), as the rules player makes it.
TEST(ReplayRecord, LeagueUpsetTagAndWinnerMarks) {
  struct Case {
    int winner;
    u32 rank1[2];
    u8 tag0;
  };
  const Case cases[] = {
      {0, {2200, 1200}, 5},  // exactly 1000 below
      {0, {2199, 1200}, 0},
      {1, {2200, 1200}, 0},  // the better-ranked player won
      {1, {100, 1100}, 5},
  };
  for (const Case& c : cases) {
    InitGameSettingStore();
    SetupVersusMatch(1, 2, 0);
    GetPlayerSetting(0)->ranking1 = c.rank1[0];
    GetPlayerSetting(1)->ranking1 = c.rank1[1];
    WinnerMode mode(c.winner);
    Manager manager(1, 2);
    manager.SetGameMode(&mode);
    manager.ResetRound();
    Record rec;
    rec.WriteHeader(1, 0);
    rec.BeginRound();
    rec.RecordOperation(0, 1);
    rec.EndRound();
    rec.FinishRecord();
    const std::vector<u8>& img = rec.GetImage();
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img[Hdr::kTags], c.tag0) << "winner " << c.winner << " ranks " << c.rank1[0] << "," << c.rank1[1];
    EXPECT_EQ(img[Hdr::kSummaries + c.winner * Sum::kSize + Sum::kWinner], 1) << "winner " << c.winner;
    EXPECT_EQ(img[Hdr::kSummaries + (1 - c.winner) * Sum::kSize + Sum::kWinner], 0) << "winner " << c.winner;
  }
}

}  // namespace
}  // namespace Gumo::Replay
