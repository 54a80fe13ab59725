// Online matches between two and four game instances in one process, through an in-process store
// hub whose unreliable packets are lost, doubled and reordered: the whole online road (lobby,
// message queue, seed and rule exchange, net play with its packet channels, barriers) keeps every
// instance's players in step, frame by frame, and every instance ends with the same rounds and
// hash.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "network/steam_wrapper.h"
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
}

// Three seats at three frame rates (45, 10 and 30 frames a second, say): after the match's last
// round every seat waits in a barrier for the slowest, whose own wait before it (the 223 frames of
// the match's end) takes it four times as long. The fast seats keep hearing each other every frame
// while they wait; only the frames of the seat still on its way may run down their time-out. The
// seats that are through leave the room at once; the slow one ends its match too.
TEST_F(NetMatch, ThreeSeatsAtUnequalFrameRatesAllReachTheEndOfTheMatch) {
  Options o;
  o.players = 3;
  o.seed = 11;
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

// Without net play (the wireless way) the message queue alone carries the steps and the
// persons' input: each person's script is its own machine's local input (moves, turns and soft
// drops nearly every step) and reaches the other machine through the entries, one byte a step,
// three steps late on both. Every byte must arrive once and in order: each player applies the
// same action byte at each of its steps on both machines, no byte is dropped, and the players'
// fields after each of their steps and the match's end agree.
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
    std::map<uint32_t, std::pair<uint16_t, uint64_t>> steps[2][2];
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
          steps[s][n].emplace((round[s][n] << 20) | p->GetFrame(), std::make_pair(p->GetInput()->Get().held, h));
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
      size_t compared = 0, pressed = 0;
      uint16_t kinds = 0;
      for (const auto& [key, step] : steps[0][n]) {
        auto it = steps[1][n].find(key);
        if (it == steps[1][n].end()) continue;
        ++compared;
        pressed += step.first != 0 ? 1 : 0;
        kinds = static_cast<uint16_t>(kinds | step.first);
        ASSERT_EQ(step.first, it->second.first) << "player " << n << " applied other actions at its step " << (key & 0xFFFFF);
        ASSERT_EQ(step.second, it->second.second) << "player " << n << " differs after its step " << (key & 0xFFFFF);
      }
      EXPECT_GT(compared, 1000u) << "player " << n;
      EXPECT_GT(pressed, compared / 4) << "player " << n;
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

}  // namespace
}  // namespace Gumo::MatchSim
