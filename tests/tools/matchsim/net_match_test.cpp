// Online matches between two and four game instances in one process, through an in-process store
// hub whose unreliable packets are lost, doubled and reordered: the whole online road (lobby,
// message queue, seed and rule exchange, net play with its packet channels, barriers) keeps every
// instance's players in step, frame by frame, and every instance ends with the same rounds and
// hash.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "network/steam_wrapper.h"
#include "src/game/main/headless.h"
#include "src/game/main/menu_codes.h"
#include "src/game/main/recording.h"
#include "src/game/match/replay_hook.h"
#include "src/game/replay/main_services.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/replay_player.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/operate.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/manager.h"
#include "src/platform/store/inprocess_hub.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/game/main/base.h"
#include "src/game/match/net_play.h"
#include "src/game/rules/player/player.h"
#include "src/system/input/game_input.h"
#include "tools/matchsim/net_match.h"

namespace Gumo::MatchSim {
namespace {

class NetMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/gumo_netmatch_XXXXXX";
    dir_ = std::string(mkdtemp(tmpl)) + "/";
    gumo::TaskManager::Init();
    gumo::SceneSwitcher::Reset();
    gumo::SceneSwitcher::Start(gumo::kSceneBattle2P);
    gumo::SceneSwitcher::SetCurrentScene(gumo::kSceneBattle2P);
    SetMatchAudio(nullptr);
    ResetMatchFeedback();
    SetGameSettingServices({});
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetNetworkSaveRecord(GetNetworkSaveRecord());
  }
  void TearDown() override {
    seats_.clear();
    hub_.reset();
    gumo::net::SetSteamWrapper(nullptr);
    gumo::TaskManager::Term();
    gumo::SceneSwitcher::Reset();
    std::filesystem::remove_all(dir_);
  }
  // Unreliable packets: 20% lost, 20% doubled, and held 1 + up to `reorder` frames, which
  // reorders them.
  void Start(const Options& o, uint32_t faultSeed, uint8_t winsToTakeSet = 0, int reorder = 4, bool queueOnly = false) {
    gumo::store::InProcessFaults faults;
    faults.seed = faultSeed;
    faults.lossPercent = 20;
    faults.duplicatePercent = 20;
    faults.delayTicks = 1;
    faults.reorderTicks = reorder;
    hub_ = std::make_unique<gumo::store::InProcessHub>(faults);
    for (uint32_t seat = 0; seat < CountSeats(o); ++seat) {
      NetOptions n;
      n.match = o;
      n.seat = seat;
      n.winsToTakeSet = winsToTakeSet;
      n.queueOnly = queueOnly;
      n.observer = observer_;
      n.recordReplay = recordReplay_;
      gumo::store::ClientConfig c;
      c.profile = "seat" + std::to_string(seat);
      c.persona = c.profile;
      c.country = "JP";
      seats_.push_back(std::make_unique<NetSeat>(n, hub_->NewClient(c), dir_));
      seats_.back()->RecordDigests(true);
    }
  }
  // Frames of the hub and every seat; false when a seat failed.
  bool Run(uint32_t frames) {
    for (uint32_t f = 0; f < frames; ++f) {
      hub_->Advance();
      bool over = true;
      for (auto& s : seats_) {
        s->Frame();
        if (s->phase() == NetSeat::Phase::kFailed) {
          ADD_FAILURE() << "seat failed: " << s->error();
          return false;
        }
        over = over && s->IsOver();
      }
      if (over) break;
    }
    return true;
  }
  // Every player's field and score, frame by frame, agree between the seats wherever both
  // stepped to the end of the same frame; returns how many frames were compared.
  size_t CompareFrames() {
    size_t compared = 0;
    for (uint32_t p = 0; p < 4; ++p) {
      std::map<uint32_t, uint64_t> first;
      for (const auto& d : seats_[0]->digests(p)) first[d.frame] = d.digest;
      for (size_t s = 1; s < seats_.size(); ++s) {
        for (const auto& d : seats_[s]->digests(p)) {
          auto it = first.find(d.frame);
          if (it == first.end()) continue;
          ++compared;
          if (it->second != d.digest) {
            ADD_FAILURE() << "player " << p << " differs at round " << (d.frame >> 20) << " frame " << (d.frame & 0xFFFFF)
                          << " between seats 0 and " << s;
            return compared;
          }
        }
      }
    }
    return compared;
  }

  // Frames of the hub and every seat until every seat's players are some frames into play.
  bool RunIntoPlay(uint32_t playFrames, uint32_t limit) {
    for (uint32_t f = 0; f < limit; ++f) {
      hub_->Advance();
      bool playing = true;
      for (auto& s : seats_) {
        s->Frame();
        if (s->IsOver()) return false;
        playing = playing && s->phase() == NetSeat::Phase::kMatch && s->PlayerFrame(0) > playFrames;
      }
      if (playing) return true;
    }
    return false;
  }
  // Frames of the hub and seat 0 alone until it is over; the frames it took.
  uint32_t RunFirstSeatToItsEnd(uint32_t limit) {
    uint32_t f = 0;
    for (; f < limit && !seats_[0]->IsOver(); ++f) {
      hub_->Advance();
      seats_[0]->Frame();
    }
    return f;
  }

  std::string dir_;
  std::unique_ptr<gumo::store::InProcessHub> hub_;
  std::vector<std::unique_ptr<NetSeat>> seats_;
  NetSeatObserver* observer_ = nullptr;  // given to the seats Start makes
  bool recordReplay_ = false;
};

// The seats play one match alike, and the same seed plays the same match whatever the packets'
// fortunes: the rounds' seeds and the people's scripts follow the players' own steps, never how
// long a seat waited. Under fault seed 8 a player's copy once took its win a step early, while
// the step's operation was still on its way (the original scored one more point).
TEST_F(NetMatch, TwoPlayersPlayAWholeMatchAlike) {
  std::vector<std::string> lines;
  uint64_t hash = 0;
  for (uint32_t faultSeed : {11u, 8u}) {
    SCOPED_TRACE(faultSeed);
    seats_.clear();
    Options o;
    o.players = 2;
    o.seed = 7;
    Start(o, faultSeed);
    ASSERT_TRUE(Run(40000));
    for (auto& s : seats_) ASSERT_EQ(s->phase(), NetSeat::Phase::kDone) << s->error();
    EXPECT_EQ(seats_[0]->slot(), 0u);
    EXPECT_EQ(seats_[1]->slot(), 1u);
    ASSERT_GE(seats_[0]->result().lines.size(), 2u);
    EXPECT_EQ(seats_[0]->result().lines, seats_[1]->result().lines);
    EXPECT_EQ(seats_[0]->result().hash, seats_[1]->result().hash);
    EXPECT_GT(CompareFrames(), 1000u);
    const auto& faults = hub_->hub().faultCounts();
    EXPECT_GT(faults.lost, 100u);
    EXPECT_GT(faults.duplicated, 100u);
    if (lines.empty()) {
      lines = seats_[0]->result().lines;
      hash = seats_[0]->result().hash;
    } else {
      EXPECT_EQ(seats_[0]->result().lines, lines);
      EXPECT_EQ(seats_[0]->result().hash, hash);
    }
  }
}

// A seat at a quarter of the other's frame rate (45 and 11 frames a second, say): the faster
// seat's players wait for the slower one's instead of piling their steps up on it, so the match
// runs at the slower pace to its end, alike on both, and nobody's connection is declared lost.
// The players keep the order of a local match frame by frame: with each seat's own player
// stepping ahead of the others instead (up to the fields' frame-lead waits), player 0's field
// parts between the two seats in the first round of this match.
TEST_F(NetMatch, SeatsAtUnequalFrameRatesPlayTheWholeMatch) {
  Options o;
  o.players = 2;
  o.seed = 7;
  Start(o, 11);
  uint32_t frame = 0;
  for (; frame < 160000; ++frame) {
    hub_->Advance();
    seats_[0]->Frame();
    if (frame % 4 == 0) seats_[1]->Frame();
    ASSERT_NE(seats_[0]->phase(), NetSeat::Phase::kFailed) << seats_[0]->error();
    ASSERT_NE(seats_[1]->phase(), NetSeat::Phase::kFailed) << seats_[1]->error();
    if (seats_[0]->IsOver() && seats_[1]->IsOver()) break;
  }
  for (auto& s : seats_) ASSERT_EQ(s->phase(), NetSeat::Phase::kDone) << s->error();
  ASSERT_GE(seats_[0]->result().lines.size(), 2u);
  EXPECT_EQ(seats_[0]->result().lines, seats_[1]->result().lines);
  EXPECT_EQ(seats_[0]->result().hash, seats_[1]->result().hash);
  EXPECT_GT(CompareFrames(), 0u);
}

// Three seats at three frame rates (45, 10 and 30 frames a second, say): after the match's last
// round every seat waits in a barrier for the slowest, whose own wait before it (the 223 frames of
// the match's end) takes it four times as long. The fast seats keep hearing each other every frame
// while they wait; only the frames of the seat still on its way may run down their time-out. The
// seats that are through leave the room at once; the slow one ends its match too.
// Under seed 12 the slowest seat's player stays in to the end. Under seed 11 it goes out first:
// the others no longer wait for that seat's steps and play the round on, and it plays the rest of
// the round (about a thousand frames) long after them, further behind than the time-out; the fast
// seats wait for it at the round's end for as long as it is heard moving on.
TEST_F(NetMatch, ThreeSeatsAtUnequalFrameRatesAllReachTheEndOfTheMatch) {
  for (const uint32_t seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    seats_.clear();
    Options o;
    o.players = 3;
    o.seed = seed;
    Start(o, 31, 1);
    ASSERT_EQ(seats_.size(), 3u);
    for (uint32_t frame = 0; frame < 200000; ++frame) {
      hub_->Advance();
      seats_[0]->Frame();
      if (frame % 4 == 0) seats_[1]->Frame();
      if (frame % 3 != 0) seats_[2]->Frame();
      bool over = true;
      for (auto& s : seats_) {
        ASSERT_NE(s->phase(), NetSeat::Phase::kFailed) << "seat " << (&s - &seats_[0]) << ": " << s->error();
        over = over && s->IsOver();
      }
      if (over) break;
    }
    for (auto& s : seats_) ASSERT_EQ(s->phase(), NetSeat::Phase::kDone) << s->error();
    ASSERT_FALSE(seats_[0]->result().lines.empty());
    for (size_t s = 1; s < seats_.size(); ++s) {
      EXPECT_EQ(seats_[0]->result().lines, seats_[s]->result().lines);
      EXPECT_EQ(seats_[0]->result().hash, seats_[s]->result().hash);
    }
  }
}

TEST_F(NetMatch, TwoPlayersStayInStepForTenThousandFrames) {
  Options o;
  o.players = 2;
  o.seed = 3;
  Start(o, 5, 9);
  ASSERT_TRUE(Run(10000));
  EXPECT_GT(seats_[0]->result().lines.size(), 1u) << "several rounds: several epochs of the channels";
  const size_t rounds = std::min(seats_[0]->result().lines.size(), seats_[1]->result().lines.size());
  for (size_t r = 0; r < rounds; ++r) EXPECT_EQ(seats_[0]->result().lines[r], seats_[1]->result().lines[r]);
  EXPECT_GT(CompareFrames(), 4000u);
}

TEST_F(NetMatch, FourPlayersStayInStepForTenThousandFrames) {
  Options o;
  o.players = 4;
  o.seed = 1;
  o.cpuLevels = {-1, -1, -1, 3};  // three people, and a CPU run by the first of them
  Start(o, 17, 9, 2);
  ASSERT_EQ(seats_.size(), 3u);
  ASSERT_TRUE(Run(10000));
  // A round was played out and the next one is under way (on new channel epochs).
  ASSERT_FALSE(seats_[0]->digests(0).empty());
  EXPECT_GE(seats_[0]->digests(0).back().frame >> 20, 1u);
  for (size_t s = 1; s < seats_.size(); ++s) {
    const size_t rounds = std::min(seats_[0]->result().lines.size(), seats_[s]->result().lines.size());
    for (size_t r = 0; r < rounds; ++r) EXPECT_EQ(seats_[0]->result().lines[r], seats_[s]->result().lines[r]);
  }
  EXPECT_GT(CompareFrames(), 4000u);
}

// A CPU thinks only on the machine that runs it; elsewhere it has no thinker and is no CPU, so its
// next shape comes into play at once and stands still, its controller taking the "no step" byte
// its machine sends for each step its CPU still decides. From the step the CPU acts on both
// machines move the shape alike, and the matches end the same.
TEST_F(NetMatch, ACpuRunElsewhereShowsItsNextShapeAtOnceAndItStandsUntilTheCpuActs) {
  Options o;
  o.players = 3;
  o.seed = 7;
  o.cpuLevels = {-1, -1, 3};  // two people, and a CPU run by one of them
  Start(o, 13, 1);
  ASSERT_EQ(seats_.size(), 2u);
  struct Step {
    bool active;  // the shape is in play after the step
    int column, row;
    float y;
    u32 rotation;
  };
  std::map<uint32_t, Step> steps[2];  // per seat, keyed by round and the CPU player's frame
  uint32_t round[2] = {}, lastFrame[2] = {};
  int thinkers[2] = {-1, -1};  // per seat: 1 when the CPU thinks there, 0 when not
  for (uint32_t f = 0; f < 40000; ++f) {
    hub_->Advance();
    bool over = true;
    for (size_t s = 0; s < 2; ++s) {
      seats_[s]->Frame();
      ASSERT_NE(seats_[s]->phase(), NetSeat::Phase::kFailed) << seats_[s]->error();
      over = over && seats_[s]->IsOver();
      const Manager* mm = seats_[s]->match() != nullptr && !seats_[s]->IsOver() ? GetManager() : nullptr;
      const auto* p = mm != nullptr ? dynamic_cast<const Player::GumoPlayerBase*>(mm->GetPlayer(2)) : nullptr;
      if (p == nullptr || p->GetOperate() == nullptr || p->GetFrame() == 0) continue;
      const int thinks = p->GetThink() != nullptr ? 1 : 0;
      if (thinkers[s] < 0) thinkers[s] = thinks;
      ASSERT_EQ(thinks, thinkers[s]);
      ASSERT_EQ(p->IsCpu(), thinks == 1) << "a CPU exactly when it thinks here";
      if (p->GetFrame() < lastFrame[s]) ++round[s];
      lastFrame[s] = p->GetFrame();
      const Operate::GumoOperateBase* op = p->GetOperate();
      steps[s].emplace((round[s] << 20) | p->GetFrame(),
                       Step{op->IsActive(), op->GetColumn(), op->GetRow(), op->GetY(), op->GetRotation()});
    }
    if (over) break;
  }
  for (auto& s : seats_) ASSERT_EQ(s->phase(), NetSeat::Phase::kDone) << s->error();
  ASSERT_EQ(thinkers[0] + thinkers[1], 1) << "the CPU thinks on one machine only";
  const int owner = thinkers[0] == 1 ? 0 : 1, other = 1 - owner;
  size_t both = 0, early = 0;
  const Step* standing = nullptr;  // the other machine's shape at the first step it stood early
  for (const auto& [key, mine] : steps[owner]) {
    auto it = steps[other].find(key);
    if (it == steps[other].end()) continue;
    const Step& there = it->second;
    if (mine.active) {
      ++both;
      ASSERT_TRUE(there.active) << "step " << (key & 0xFFFFF);
      EXPECT_EQ(there.column, mine.column);
      EXPECT_EQ(there.row, mine.row);
      EXPECT_EQ(there.y, mine.y);
      EXPECT_EQ(there.rotation, mine.rotation);
      standing = nullptr;
    } else if (there.active) {
      ++early;
      if (standing == nullptr) standing = &there;
      EXPECT_EQ(there.column, standing->column) << "the shape stands while the CPU decides";
      EXPECT_EQ(there.y, standing->y);
      EXPECT_EQ(there.rotation, standing->rotation);
    }
  }
  EXPECT_GT(both, 500u);
  EXPECT_GT(early, 0u) << "the shape never came into play before the CPU acted";
  EXPECT_EQ(seats_[0]->result().lines, seats_[1]->result().lines);
  EXPECT_EQ(seats_[0]->result().hash, seats_[1]->result().hash);
}

// Without net play (the wireless way) the message queue alone carries the steps and the
// persons' input: each person's script is its own machine's local input (moves, turns and soft
// drops nearly every step) and reaches the other machine through the entries, one byte a step,
// three steps late on both. Every byte must arrive once and in order: each player applies the
// same action byte at each of its steps on both machines, no byte is dropped, and the players'
// fields after each of their steps and the match's end agree. (At each turn's end both machines
// drop the three bytes still held back, so a turn starts with three steps of nothing: the share
// of pressed steps is counted over the steps in which the player's shape is controlled.)
// (Without net play the players of one machine are only kept within a window of each other, not
// in lock-step, so garbage may land at different steps on the two machines whatever the input;
// these seeds play their matches without that.)
TEST_F(NetMatch, TwoInstancesWithoutNetPlayStayInStepThroughTheQueue) {
  for (uint32_t seed : {5u, 2u}) {
    SCOPED_TRACE(seed);
    seats_.clear();
    Options o;
    o.players = 2;
    o.seed = seed;
    const uint64_t droppedBefore = Input::Wireless::DroppedBytesTotal();
    Start(o, 23, 1, 4, true);
    // Per seat and player, keyed by round and step: the action byte applied at the step, and
    // the field and score after it.
    struct Step {
      uint16_t held;
      uint64_t hash;
      bool control;  // the player's shape takes input after the step
    };
    std::map<uint32_t, Step> steps[2][2];
    uint32_t round[2][2] = {}, lastFrame[2][2] = {};
    for (uint32_t f = 0; f < 40000; ++f) {
      hub_->Advance();
      bool over = true;
      for (size_t s = 0; s < 2; ++s) {
        seats_[s]->Frame();
        over = over && seats_[s]->IsOver();
        // The seat's frame left its match manager the current one.
        const Manager* mm = seats_[s]->match() != nullptr && !seats_[s]->IsOver() ? GetManager() : nullptr;
        for (int n = 0; mm != nullptr && n < 2; ++n) {
          const auto* p = dynamic_cast<const Player::GumoPlayerBase*>(mm->GetPlayer(n));
          if (p == nullptr || p->GetField() == nullptr || p->GetInput() == nullptr || p->GetFrame() == 0) continue;
          if (p->GetFrame() < lastFrame[s][n]) ++round[s][n];  // a new round's player
          lastFrame[s][n] = p->GetFrame();
          uint64_t h = 1469598103934665603ull;
          auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
          mix(p->GetScoreValue());
          const Field::GumoFieldBase* field = p->GetField();
          for (int x = 0; x < static_cast<int>(field->GetColumnCount()); ++x)
            for (int y = 0; y < static_cast<int>(field->GetRowCount()); ++y)
              if (const Field::Cell* c = field->GetCell(x, y)) mix(c->kind);
          steps[s][n].emplace((round[s][n] << 20) | p->GetFrame(),
                              Step{p->GetInput()->Get().held, h, mm->GetPlayerState(n) == 1});
        }
      }
      if (over) break;
    }
    for (auto& s : seats_) ASSERT_EQ(s->phase(), NetSeat::Phase::kDone) << s->error();
    for (auto& s : seats_) EXPECT_EQ(s->netPlay(), nullptr);
    EXPECT_EQ(Input::Wireless::DroppedBytesTotal(), droppedBefore) << "input bytes were dropped";
    ASSERT_FALSE(seats_[0]->result().lines.empty());
    EXPECT_EQ(seats_[0]->result().lines, seats_[1]->result().lines);
    EXPECT_EQ(seats_[0]->result().hash, seats_[1]->result().hash);
    for (int n = 0; n < 2; ++n) {
      size_t compared = 0, controlled = 0, pressed = 0;
      uint16_t kinds = 0;
      for (const auto& [key, step] : steps[0][n]) {
        auto it = steps[1][n].find(key);
        if (it == steps[1][n].end()) continue;
        ++compared;
        if (step.control) {
          ++controlled;
          pressed += step.held != 0 ? 1 : 0;
        }
        kinds = static_cast<uint16_t>(kinds | step.held);
        ASSERT_EQ(step.held, it->second.held) << "player " << n << " applied other actions at its step " << (key & 0xFFFFF);
        ASSERT_EQ(step.hash, it->second.hash) << "player " << n << " differs after its step " << (key & 0xFFFFF);
      }
      EXPECT_GT(compared, 1000u) << "player " << n;
      EXPECT_GT(pressed, controlled / 2) << "player " << n;
      EXPECT_EQ(kinds, Input::kLeft | Input::kRight | Input::kSoftDrop | Input::kTurnRight) << "player " << n;
    }
  }
}

// A seat lost in the middle of play ends the other seat's match with a lost connection (the
// network error the error scene shows), never a hang: a seat that leaves the room at once; a seat
// that stops answering but stays in the room (a machine that hangs) once the other's players have
// waited 600 steps in a row for it.
TEST_F(NetMatch, ASeatLostInPlayEndsTheOthersMatchWithALostConnection) {
  struct Case {
    const char* what;
    bool leaves;
    uint32_t minFrames, maxFrames;
  };
  const Case cases[] = {
      {"leaves the room", true, 0, 120},
      {"stops answering", false, Player::GumoPlayerBase::kStallSteps, NetPlay::kOperationTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seats_.clear();
    Options o;
    o.players = 2;
    o.seed = 4;
    Start(o, 21);
    ASSERT_TRUE(RunIntoPlay(300, 20000));
    if (c.leaves) seats_[1].reset();  // its session stops: it leaves the lobby
    const uint32_t frames = RunFirstSeatToItsEnd(6000);
    ASSERT_EQ(seats_[0]->phase(), NetSeat::Phase::kFailed) << "still waiting after " << frames << " frames";
    EXPECT_EQ(seats_[0]->error(), "network error -11 in the match");
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LT(frames, c.maxFrames);
  }
}

// The end of a match: the seats pass its last barrier one after another, and a seat that passed
// it leaves the room at once. A seat still waiting in that barrier (its own part sent) sees the
// others' last packets and their departures in one go; their departures come after the match's
// last barrier and are no lost connection: it ends its match like the others.
TEST_F(NetMatch, SeatsLeavingAfterTheLastBarrierDoNotEndTheMatchOfASeatStillInIt) {
  for (const int players : {3, 4}) {
    SCOPED_TRACE(players);
    seats_.clear();
    Options o;
    o.players = players;
    o.seed = 11;
    Start(o, 31, 1);
    NetSeat& last = *seats_.back();
    bool held = false;
    for (uint32_t f = 0; f < 60000 && !seats_[0]->IsOver(); ++f) {
      hub_->Advance();
      if (!held) {
        Main::Base* m = last.match();
        held = m != nullptr && m->GetState() == Main::Base::kStateNextRoundSync && m->IsMatchDecided() &&
               last.netPlay() != nullptr && last.netPlay()->barrierStep() == 4 && last.netPlay()->queuedPackets() == 0;
      }
      for (auto& s : seats_)
        if (!held || s.get() != &last) s->Frame();
    }
    ASSERT_TRUE(held) << "the last seat was never seen waiting in the match's last barrier";
    // The others are through and gone; then the held seat runs on.
    for (size_t s = 0; s + 1 < seats_.size(); ++s) {
      EXPECT_EQ(seats_[s]->phase(), NetSeat::Phase::kDone) << "seat " << s << ": " << seats_[s]->error();
    }
    for (uint32_t f = 0; f < 3000 && !last.IsOver(); ++f) {
      hub_->Advance();
      last.Frame();
    }
    ASSERT_EQ(last.phase(), NetSeat::Phase::kDone) << last.error();
    for (size_t s = 0; s + 1 < seats_.size(); ++s) {
      EXPECT_EQ(seats_[s]->result().lines, last.result().lines);
      EXPECT_EQ(seats_[s]->result().hash, last.result().hash);
    }
  }
}

// ---- The chain-end exchange of online play

// Player 0's field is set up, once its first pair is in play, for a chain of three that the pair's
// lower piece (colour a) sets off in column 3. Columns 1-6, each from the floor (row 14) up:
//   1: a   2: a   3: (the pair lands: a, then b)   4: a c   5: c d d   6: c c e d d [c c]
// Link 1 erases the a's of row 14; column 4's c falls into a row of c's that link 2 erases with
// (6, 13); columns 5 and 6 fall one and two rows and link 3 erases the d's at (5, 13..14) and
// (6, 12..13). c, d and e are the colours that a and b are not. With `fall` two more c stand on
// column 6 and fall two rows after the last link. With `offsetLast` one piece of garbage is
// pending for player 0 as its last link begins: the link offsets it (an attack onto player 0
// itself) and what is left flies on to player 1 from that attack's landing.
// Per seat (and a playback), the end of each step: player 0's chain count, player 1's garbage
// from player 0, and player 1's newest attack record.
class ChainSetUp final : public NetSeatObserver {
 public:
  struct Garbage {
    u32 reserved = 0, confirmed = 0;
    u32 Booked() const { return reserved + confirmed; }
    bool operator==(const Garbage&) const = default;
  };
  struct Trace {
    bool built = false, offsetGiven = false;
    std::map<u32, u32> chain;        // player 0's frame -> chain count after that step
    std::map<u32, Garbage> garbage;  // player 1's frame -> its garbage from player 0 after that step
    u32 estimate = 0;                // player 0's estimated end of its chain
    int attackByte = -1;             // of player 1's newest attack record
    // The step at whose start link 3 erased (0: not yet).
    u32 Link3() const {
      for (const auto& [frame, chain] : this->chain)
        if (chain == 3) return frame;
      return 0;
    }
    u32 LastFrame() const { return garbage.empty() ? 0 : garbage.rbegin()->first; }
  };

  ChainSetUp(bool fall, bool offsetLast) : fall_(fall), offsetLast_(offsetLast) {}

  void OnStep(uint32_t seat, Manager& m, int player) override {
    Trace& t = traces[seat < 3 ? seat : 2];
    auto* p = dynamic_cast<Player::GumoPlayerBase*>(m.GetPlayer(player));
    if (p == nullptr || p->GetField() == nullptr) return;
    const u32 frame = p->GetFrame();
    if (player == 0) {
      if (!t.built && p->HasPairInPlay()) {
        Build(*p);
        t.built = true;
      }
      const u32 chain = p->GetField()->GetChainCount();
      t.chain.emplace(frame, chain);
      t.estimate = p->GetField()->GetEstimatedChainEnd();
      if (offsetLast_ && chain == 3 && !t.offsetGiven) {
        p->GetOjamaGaugeAt(0)->AddConfirmed(1, 1);
        t.offsetGiven = true;
      }
    } else if (player == 1) {
      const OjamaGauge::OjamaSource& s = p->GetOjamaGaugeAt(0)->Source(0);
      t.garbage.emplace(frame, Garbage{s.reserved, s.confirmed});
      if (p->GetAttackRecordCount() > 0) t.attackByte = p->GetAttackRecords()[0].attackByte;
    }
  }

  Trace traces[3];  // seats 0 and 1, then a playback

 private:
  void Build(Player::GumoPlayerBase& p) {
    Field::GumoFieldBase* f = p.GetField();
    const u32 a = p.GetOperate()->GetPiece(0)->GetKind();
    const u32 b = p.GetOperate()->GetPiece(1)->GetKind();
    u32 other[3] = {};
    for (u32 k = 1, n = 0; k <= 5 && n < 3; ++k)
      if (k != a && k != b) other[n++] = k;
    const u32 c = other[0], d = other[1], e = other[2];
    struct Piece {
      int x, y;
      u32 kind;
    };
    std::vector<Piece> pieces = {{1, 14, a}, {2, 14, a}, {4, 14, a}, {4, 13, c}, {5, 14, c}, {5, 13, d},
                                 {5, 12, d}, {6, 14, c}, {6, 13, c}, {6, 12, e}, {6, 11, d}, {6, 10, d}};
    if (fall_) {
      pieces.push_back({6, 9, c});
      pieces.push_back({6, 8, c});
    }
    for (const Piece& q : pieces) f->CreateObject(q.x, q.y, q.kind, Obj::kRest);
    f->ConnectAll();
  }

  bool fall_, offsetLast_;
};

// Player 0 holds soft drop; player 1 does nothing.
std::vector<std::vector<uint8_t>> ChainScripts() {
  return {std::vector<uint8_t>(100000, Input::kSoftDrop), std::vector<uint8_t>(100000, 0)};
}

// In online play a chain's end reaches every player through the exchange: at the last link the
// attacker estimates the frame at which its chain ends, and each player's gauges release the
// attacker's garbage when that player's own frame gets there. The frames below are worked out by
// hand from the rules, counted from the step at which link 3 began to erase (T3):
// - every link's attack leaves 24 steps after its erase began and lands 24 steps after that;
// - the estimated end is the attack's frame + 1 + the larger of the erase that still runs (the
//   link's pieces erase in at most 50 frames, 26 of them left) and the fire wait (30), + the
//   longest fall after the link with its landing: none, or two rows for the c on column 6
//   (15 frames at 1/16 cell a frame, growing by 3/256 each frame, + 23 for the land; the classic
//   rule's whole-cell flag leaves out the term for the pieces stacked under it);
// - an offset sent on leaves when the offsetting attack lands on its sender (T3 + 48) and lands
//   24 steps later; it starts the exchange with the chain's estimate as an attack would.
// Garbage that lands before the estimated end is held until it (online the landing releases
// nothing); what lands after the notice reached its target is released as it lands. Both seats
// see the same at the same frames; the landing's attack record carries the offset flag of the
// attacker's field (1 after an offset in the chain).
TEST_F(NetMatch, GarbageOfAChainIsReleasedAtTheExchangedChainEndOnBothSeats) {
  struct Case {
    const char* what;
    bool fall, offsetLast;
    u32 estimate;  // T3 + this
    u32 landing;   // the last garbage lands at T3 + this
    int attackByte;
  };
  const Case cases[] = {
      {"the last link attacks", false, false, 24 + 1 + 30, 48, 0},
      {"the last link offsets, a fall after it", true, true, 24 + 1 + 30 + 15 + 23, 72, 1},
      {"the last link offsets, nothing falls after it", false, true, 24 + 1 + 30, 72, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seats_.clear();
    ChainSetUp setup(c.fall, c.offsetLast);
    observer_ = &setup;
    Options o;
    o.players = 2;
    o.seed = 7;
    o.scripts = ChainScripts();
    Start(o, 11, 1);
    for (uint32_t f = 0; f < 40000; ++f) {
      hub_->Advance();
      for (auto& s : seats_) {
        s->Frame();
        ASSERT_NE(s->phase(), NetSeat::Phase::kFailed) << s->error();
      }
      const ChainSetUp::Trace* t = setup.traces;
      if (t[0].Link3() != 0 && t[1].Link3() != 0 && t[0].LastFrame() > t[0].Link3() + 110 &&
          t[1].LastFrame() > t[1].Link3() + 110)
        break;
    }
    for (int s = 0; s < 2; ++s) {
      SCOPED_TRACE(s);
      const ChainSetUp::Trace& t = setup.traces[s];
      const u32 t3 = t.Link3();
      ASSERT_GT(t3, 0u) << "no chain of three";
      ASSERT_GT(t.LastFrame(), t3 + 110);
      EXPECT_EQ(t.estimate, t3 + c.estimate);
      const u32 end = t3 + c.estimate, landing = t3 + c.landing;
      EXPECT_GT(t.garbage.at(landing).Booked(), t.garbage.at(landing - 1).Booked()) << "the last garbage lands";
      for (u32 f = 1; f < end; ++f) EXPECT_EQ(t.garbage.at(f).confirmed, 0u) << "released early at " << f - t3;
      EXPECT_GT(t.garbage.at(end).confirmed, 0u);
      for (u32 f = std::max(end, landing); f <= t3 + 110; ++f)
        EXPECT_EQ(t.garbage.at(f).reserved, 0u) << "still held at " << f - t3;
      if (landing < end) {
        EXPECT_EQ(t.garbage.at(end), (ChainSetUp::Garbage{0, t.garbage.at(end - 1).Booked()}));
      } else {
        EXPECT_EQ(t.garbage.at(landing).confirmed, t.garbage.at(landing).Booked()) << "released as it lands";
      }
      EXPECT_EQ(t.attackByte, c.attackByte);
    }
    // Frame by frame alike on both seats.
    for (const auto& [frame, g] : setup.traces[0].garbage) {
      auto it = setup.traces[1].garbage.find(frame);
      if (it != setup.traces[1].garbage.end()) ASSERT_EQ(g, it->second) << "at " << frame;
    }
    EXPECT_GT(CompareFrames(), 100u);
    seats_.clear();
    observer_ = nullptr;
  }
}

// A replay played back through the match sequence as the game plays it, with the chain set-up of
// the match it recorded (as playback index 2): the players' digests after every frame and each
// round's line, as the seats note them.
struct PlaybackRun {
  ChainSetUp* setup = nullptr;
  std::map<uint32_t, uint64_t> digests[2];
  std::vector<std::string> lines;
  uint32_t rounds = 0;
};

// The replay's input of a player, told to the chain set-up at the start of each step.
class PlaybackStep final : public Input::IActionInput {
 public:
  PlaybackStep(PlaybackRun* run, int index, std::unique_ptr<Input::IActionInput> inner)
      : run_(run), index_(index), inner_(std::move(inner)) {}
  void Update() override {
    if (Manager* m = GetManager()) run_->setup->OnStep(2, *m, index_);
    inner_->Update();
  }
  Input::ActionState Get() const override { return inner_->Get(); }

 private:
  PlaybackRun* run_;
  int index_;
  std::unique_ptr<Input::IActionInput> inner_;
};

// The replay player as the match's replay hook, with its inputs watched.
class WatchedReplay final : public IReplayHook {
 public:
  WatchedReplay(Replay::Player* player, PlaybackRun* run) : player_(player), run_(run) {}
  std::unique_ptr<Input::IActionInput> WrapInput(int p, std::unique_ptr<Input::IActionInput> input) override {
    return std::make_unique<PlaybackStep>(run_, p, player_->WrapInput(p, std::move(input)));
  }
  void OnChainEvent(const Field::ChainEventRecord& e) override { player_->OnChainEvent(e); }
  void OnRetire(u32 step) override { player_->OnRetire(step); }
  void AfterStep(u32 step) override { player_->AfterStep(step); }
  void OnControlStep(int p, u16* ops) override { player_->OnControlStep(p, ops); }

 private:
  Replay::Player* player_;
  PlaybackRun* run_;
};

std::unique_ptr<IGameMode> MakePlaybackMode(void*) {
  return GameMode::CreateGameMode(GetGameSetting()->rule == 0 ? 0u : 1u);
}

class PlaybackMatch final : public Main::HeadlessMatch {
 public:
  PlaybackMatch(const Main::Services& s, PlaybackRun* run, Replay::Player* replay)
      : HeadlessMatch(nullptr, s, &MakePlaybackMode, run), run_(run), replay_(replay), watched_(replay, run) {}
  ~PlaybackMatch() override {
    if (GetReplayHook() == &watched_) SetReplayHook(nullptr);
  }
  void Init() override {
    HeadlessMatch::Init();
    replay_->ApplyToManager();
  }
  void OnStateChanged(u32 from, u32 to) override {
    HeadlessMatch::OnStateChanged(from, to);
    // The playback has begun (the player is the hook); the players are made later.
    if (GetReplayHook() == replay_) SetReplayHook(&watched_);
    Manager* m = GetMatchManager();
    if ((to != kStateMatchEnd && to != kStateBetweenRounds) || m == nullptr) return;
    ++run_->rounds;
    int winner = -1;
    for (int n = 0; n < 2 && m->GetWinnerTeam() >= 0; ++n)
      if (m->GetPlayer(n) != nullptr && m->GetPlayer(n)->GetTeam() == m->GetWinnerTeam()) {
        winner = n;
        break;
      }
    char line[96];
    std::snprintf(line, sizeof line, "round %u winner %d steps %u", run_->rounds, winner, m->GetRoundEndFrame());
    run_->lines.push_back(line);
  }

 private:
  PlaybackRun* run_;
  Replay::Player* replay_;
  WatchedReplay watched_;
};

// Each seat records the match's replay. Played back on its own, as the game plays a saved or
// downloaded replay, it is known for the replay of an online match, its players step with the
// operation bytes they stepped with in the match (another seat's player with that seat's bytes,
// which no input here knows), and its chain ends under the online rule: the same fields, scores
// and pending garbage after every frame, garbage held and released at the same frames, and the
// same round, for each seat's replay.
TEST_F(NetMatch, TheReplayOfAnOnlineMatchPlaysBackAsTheMatchWentOnBothSeats) {
  ChainSetUp live(true, true);
  observer_ = &live;
  recordReplay_ = true;
  Options o;
  o.players = 2;
  o.seed = 7;
  o.scripts = ChainScripts();
  Start(o, 11, 1);
  ASSERT_TRUE(Run(40000));
  std::vector<uint8_t> images[2];
  std::vector<NetSeat::FrameDigest> liveDigests[2][2];
  std::vector<std::string> liveLines[2];
  for (size_t s = 0; s < 2; ++s) {
    ASSERT_EQ(seats_[s]->phase(), NetSeat::Phase::kDone) << seats_[s]->error();
    images[s] = seats_[s]->replay();
    ASSERT_FALSE(images[s].empty());
    for (uint32_t n = 0; n < 2; ++n) liveDigests[s][n] = seats_[s]->digests(n);
    liveLines[s] = seats_[s]->result().lines;
  }
  ASSERT_EQ(liveLines[0], liveLines[1]);
  ASSERT_FALSE(liveLines[0].empty());
  const u32 t3 = live.traces[0].Link3();
  ASSERT_GT(t3, 0u);
  seats_.clear();
  gumo::net::SetSteamWrapper(nullptr);

  for (size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(images[s][Replay::Hdr::kOnlineKind], 2) << "a room match";
    Replay::Player player;
    std::string error;
    ASSERT_TRUE(player.ReadHeader(images[s].data(), images[s].size(), &error)) << error;
    EXPECT_TRUE(IsPlayingOnlineReplay());
    Main::RecordingPresentation presentation;
    Main::RecordingSystem system;
    Main::ScriptedPads pads;
    Replay::MainPlayer playback(&player);
    Main::Services services;
    services.presentation = &presentation;
    services.system = &system;
    services.input = &pads;
    services.player = &playback;
    presentation.menu.PlanItem(Main::kItemLeave);
    ChainSetUp played(true, true);
    PlaybackRun run;
    run.setup = &played;
    auto match = std::make_unique<PlaybackMatch>(services, &run, &player);
    for (uint32_t f = 0; f < 40000 && match->GetState() != Main::Base::kStopped; ++f) {
      match->Update();
      pads.EndFrame();
      Manager* m = match->GetMatchManager();
      if (m == nullptr || m->GetPhase() < 1 || m->GetPhase() > 3) continue;
      IMatchPlayer* p0 = m->GetPlayer(0);
      IMatchPlayer* p1 = m->GetPlayer(1);
      if (p0 == nullptr || p1 == nullptr || p0->GetFrame() != p1->GetFrame()) continue;
      const uint32_t key = (run.rounds << 20) | p0->GetFrame();
      run.digests[0].emplace(key, PlayerDigest(*p0));
      run.digests[1].emplace(key, PlayerDigest(*p1));
    }
    EXPECT_EQ(match->GetState(), Main::Base::kStopped);
    match.reset();
    EXPECT_EQ(run.lines, liveLines[s]);
    // The set-up goes in as the first step with the pair in play begins, which a seat waiting
    // for the other seat's player may reach while that step still waits: the frames up to the
    // pair's first steps are left out.
    size_t compared = 0;
    for (uint32_t n = 0; n < 2; ++n)
      for (const NetSeat::FrameDigest& d : liveDigests[s][n]) {
        auto it = run.digests[n].find(d.frame);
        if (it == run.digests[n].end() || d.frame < 20) continue;
        ++compared;
        ASSERT_EQ(it->second, d.digest) << "player " << n << " differs at round " << (d.frame >> 20) << " frame "
                                        << (d.frame & 0xFFFFF);
      }
    EXPECT_GT(compared, 400u);
    // The chain of three and its garbage, frame by frame as in the match.
    const ChainSetUp::Trace& t = played.traces[2];
    EXPECT_EQ(t.Link3(), t3);
    EXPECT_EQ(t.estimate, live.traces[s].estimate);
    size_t steps = 0;
    for (const auto& [frame, g] : live.traces[s].garbage) {
      auto it = t.garbage.find(frame);
      if (it == t.garbage.end()) continue;
      ++steps;
      ASSERT_EQ(it->second, g) << "player 1's garbage differs at " << frame;
    }
    EXPECT_GT(steps, t3 + 100);
  }
  observer_ = nullptr;
  recordReplay_ = false;
}

}  // namespace
}  // namespace Gumo::MatchSim
