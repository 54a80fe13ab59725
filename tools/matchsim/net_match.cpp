/*
 * Runs one seat of a networked match as a state machine. Each call of Frame makes the seat's
 * objects current, pumps the store client, wrapper and session, then lets the current phase look
 * at the lobby and move on when its condition holds. Once the message queue has started,
 * SetUpMatch builds the match scene, and from then on Frame steps that scene. The scene calls back
 * into the seat as rounds begin and end, which fills the result lines and the hash. Game settings
 * and the current manager, mode and net play are shared by the seats of a process, so MakeCurrent
 * must run before they are used.
 */
#include "tools/matchsim/net_match.h"

#include <cstdio>

#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "network/online_match.h"
#include "network/steam_wrapper.h"
#include "src/game/cpu/com.h"
#include "src/game/main/headless.h"
#include "src/game/main/recording.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/net_play.h"
#include "src/game/match/replay_hook.h"
#include "src/game/replay/main_services.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/player.h"
#include "src/platform/store/client.h"
#include "src/system/core/random.h"

namespace Gumo::MatchSim {
namespace {

// Frames a seat lets pass between two searches for its room.
constexpr uint32_t kSearchInterval = 60;
// The match is held only above this value: 120 unacknowledged still plays, 121 holds.
constexpr uint32_t kAheadLimit = 120;

// A player past the end of the list gets -1, which means a person, so an empty list makes every
// player a person.
int CpuLevel(const Options& o, uint32_t n) { return n < o.cpuLevels.size() ? o.cpuLevels[n] : -1; }

// Folds the upper half of the hash into the lower one, so both halves count in the 32-bit word.
// The number of rounds played goes in, which gives each round its own word from one seed.
uint32_t SeedWord(uint32_t seed, uint32_t rounds) {
  Fnv h;
  h.U32(seed);
  h.U32(rounds);
  return static_cast<uint32_t>(h.h ^ (h.h >> 32));
}

// At most 6 + 1 + 10 characters: within a room title's 17.
std::u16string RoomTitle(uint32_t seed, const std::string& name) {
  // With seed 42 the name "abc" gives "abc-42" and an empty name gives "sim42". Every seat builds
  // the title from the same options, and the joining seats compare it whole.
  const std::string t = (name.empty() ? std::string("sim") : name + "-") + std::to_string(seed);
  return std::u16string(t.begin(), t.end());
}

}  // namespace

uint32_t CountSeats(const Options& o) {
  uint32_t seats = 0;
  // Four players with levels {-1, 3} make three seats: player 0 by its negative level, players 2
  // and 3 because they have none.
  for (int n = 0; n < o.players; ++n)
    if (CpuLevel(o, static_cast<uint32_t>(n)) < 0) ++seats;
  return seats;
}

// The match scene of a seat: notes every round's result for the seat.
class SeatMatch final : public Main::HeadlessMatch {
 public:
  SeatMatch(const Main::Services& s, ModeFactory f, void* context, NetSeat* seat)
      : HeadlessMatch(nullptr, s, f, context), seat_(seat) {}
  void OnStateChanged(u32 from, u32 to) override;

 private:
  // Not owned. The seat owns this scene through its Impl and destroys it first.
  NetSeat* seat_;
};

// The order of the members matters: the wrapper holds the client's raw pointer and the session is
// built on the wrapper, so reverse destruction releases users before what they use. The scene gets
// pointers to the presentation, system and pads, which therefore live here too.
struct NetSeat::Impl {
  std::unique_ptr<gumo::store::Client> client;
  std::unique_ptr<gumo::net::SteamWrapper> wrapper;
  std::unique_ptr<gumo::net::NetworkManager> session;
  Main::RecordingPresentation presentation;
  Main::RecordingSystem system;
  Main::ScriptedPads pads;
  std::unique_ptr<gumo::net::OnlineMatch> online;
  std::unique_ptr<Replay::Record> record;
  std::unique_ptr<Replay::MainRecorder> recorder;
  std::vector<uint8_t> replay;
  std::unique_ptr<SeatMatch> match;
  std::vector<std::vector<uint8_t>> scripts;
  // Borrowed: the mode belongs to whoever took it from MakeMode. It is kept so that MakeCurrent
  // can reach it.
  GameMode::Base* mode = nullptr;
  uint32_t ruleType = 0;
  uint32_t tag = 1;
  // Rounds decided so far. It feeds the seed word and the upper bits of the digest key, so it must
  // grow in step on every seat.
  uint32_t rounds = 0;
  Fnv hash;
  // Key of the last digests recorded; a new one must be greater.
  uint32_t lastKey = 0;
  uint32_t seat = 0;
  // The place the lobby gave this seat, known from SetUpMatch on; seat above is the number from
  // the options.
  uint32_t slot = 0;
  NetSeatObserver* observer = nullptr;

  // Null before the session exists. Frame leaves kSession only once this is non-null, and the
  // later phases rely on that.
  gumo::net::MatchingInet_Win* matching() const {
    return session ? dynamic_cast<gumo::net::MatchingInet_Win*>(session->GetMatching()) : nullptr;
  }
};

namespace {

// Tells the observer of every step of its player before the step reads its actions.
class ObservedInput final : public Input::IActionInput {
 public:
  ObservedInput(std::unique_ptr<Input::IActionInput> inner, NetSeat::Impl* impl, int index)
      : inner_(std::move(inner)), impl_(impl), index_(index) {}
  void Update() override;
  Input::ActionState Get() const override { return inner_->Get(); }

 private:
  std::unique_ptr<Input::IActionInput> inner_;
  NetSeat::Impl* impl_;
  int index_;
};

void ObservedInput::Update() {
  // The observer needs no check, since MakeInput wraps an input in this class only when one is
  // set.
  if (Manager* m = GetManager()) impl_->observer->OnStep(impl_->seat, *m, index_);
  inner_->Update();
}

// A person's script gives one byte per step of its player, whatever the frames it waited. As in
// the game, where every player of a net-play match reads this machine's pads, a player another
// seat runs reads this seat's script (what it does comes from that seat's operation bytes).
std::unique_ptr<Input::IActionInput> MakeInput(int index, void* context) {
  auto* impl = static_cast<NetSeat::Impl*>(context);
  const NetPlay* np = GetNetPlay();
  // On the seat with slot 1, player 0 is remote and reads script 1, while player 1 reads script 1
  // as its own.
  const size_t i = static_cast<size_t>(np != nullptr && np->IsRemotelyControlled(static_cast<uint32_t>(index)) ? impl->slot : index);
  // Looks the player up at each call instead of keeping a pointer, and captures the index by value
  // because the input outlives this function. It asks the current manager, so the seat must be
  // current when the input is read. Without a player the count is 0.
  auto stepsTaken = [index]() -> u32 {
    const Manager* m = GetManager();
    const IMatchPlayer* p = m != nullptr ? m->GetPlayer(index) : nullptr;
    return p != nullptr ? p->GetFrame() : 0;
  };
  std::unique_ptr<Input::IActionInput> in =
      std::make_unique<Input::ScriptedInput>(i < impl->scripts.size() ? impl->scripts[i] : std::vector<uint8_t>{}, stepsTaken);
  if (impl->observer != nullptr) in = std::make_unique<ObservedInput>(std::move(in), impl, index);
  return in;
}

std::unique_ptr<IGameMode> MakeMode(void* context) {
  auto* impl = static_cast<NetSeat::Impl*>(context);
  std::unique_ptr<GameMode::Base> mode = GameMode::CreateGameMode(GetGameSetting()->rule == 0 ? 0u : 1u);
  mode->SetInputFactory(&MakeInput, impl);
  mode->SetCpuFactory(&Think::SetupCpu, nullptr, &Think::HandOverToCpu);
  // Noted before ownership goes to the caller.
  impl->mode = mode.get();
  return mode;
}

}  // namespace

// The order of the hashed values is part of the digest: seats and playbacks can only be compared
// if they hash the same things in the same order. A player that is not a GumoPlayerBase is
// digested by frame, score and out state alone.
uint64_t PlayerDigest(const IMatchPlayer& p) {
  Fnv h;
  h.U32(p.GetFrame());
  h.U32(p.GetScoreValue());
  h.U32(p.IsOut() ? 1 : 0);
  if (const auto* gp = dynamic_cast<const Player::GumoPlayerBase*>(&p)) {
    h.U32(gp->GetPendingOjama());
    if (const Field::GumoFieldBase* f = gp->GetField()) {
      h.U32(f->GetState());
      for (int x = 0; x < static_cast<int>(f->GetColumnCount()); ++x)
        for (int y = 0; y < static_cast<int>(f->GetRowCount()); ++y)
          if (const Field::Cell* c = f->GetCell(x, y)) h.U32(c->kind);
    }
  }
  return h.h;
}

void SeatMatch::OnStateChanged(u32 from, u32 to) {
  // The base handles the change first, so the seat reads the scene after it.
  HeadlessMatch::OnStateChanged(from, to);
  if (to == kStateMatchEnd || to == kStateBetweenRounds) seat_->NoteRound();
  // Only the change from the game-start state counts as a round's beginning; play entered from
  // another state is not reported.
  if (to == kStatePlay && from == kStateGameStart) seat_->NotePlayBegins();
}

NetSeat::NetSeat(const NetOptions& options, std::unique_ptr<gumo::store::Client> client, const std::string& folder)
    : options_(options), impl_(std::make_unique<Impl>()) {
  const Options& o = options_.match;
  impl_->client = std::move(client);
  impl_->wrapper = std::make_unique<gumo::net::SteamWrapper>(impl_->client.get(), folder);
  impl_->wrapper->Init();
  // The two numberings run opposite ways: rule 0 in the options becomes room type 1, and any other
  // rule becomes 0.
  impl_->ruleType = o.rule == 0 ? 1u : 0u;  // a room's rule type: 0 classic, 1 fever
  impl_->seat = options_.seat;
  impl_->observer = options_.observer;
  // Between 1 and 200, so it fits the room's one-byte tag: seed 437 gives 38. Seeds 200 apart
  // share a tag, and the title then tells their rooms apart.
  impl_->tag = 1 + o.seed % 200;
  for (int i = 0; i < o.players; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A missing or empty script is replaced by one made from the player's index and the seed, so
    // all seats get the same one.
    impl_->scripts.push_back(k < o.scripts.size() && !o.scripts[k].empty() ? o.scripts[k] : BuiltInScript(i, o.seed, 100000));
  }
}

NetSeat::~NetSeat() {
  // Another seat may have been stepped last, so this one's objects are made current before they
  // are torn down.
  MakeCurrent();
  // The scene goes before the online match it points to, and that goes before the session it was
  // built on.
  impl_->match.reset();
  impl_->online.reset();
  if (impl_->session) impl_->session->StopAndWait();
  impl_->session.reset();
  // The wrapper dies with the Impl right after this, so the global pointer must not keep it.
  if (gumo::net::GetSteamWrapper() == impl_->wrapper.get()) gumo::net::SetSteamWrapper(nullptr);
}

void NetSeat::MakeCurrent() {
  gumo::net::SetSteamWrapper(impl_->wrapper.get());
  // Before the match only the wrapper is needed. Once the scene exists the online match does too,
  // as SetUpMatch makes it first.
  if (impl_->match == nullptr) return;
  impl_->match->MakeCurrent();
  if (Manager* m = impl_->match->GetMatchManager()) m->MakeCurrent();
  if (impl_->mode != nullptr) impl_->mode->MakeCurrent();
  if (NetPlay* np = impl_->online->GetNetPlay()) np->MakeCurrent();
  impl_->online->MakeCurrent();
  // Seats in one process each record their own match.
  if (impl_->record != nullptr) SetReplayHook(impl_->record.get());
  // The settings are one record for the whole process, so each seat puts its own slot back in.
  GetGameSetting()->localSlot = static_cast<u8>(slot_);
}

uint32_t NetSeat::PlayerFrame(uint32_t player) const {
  Manager* m = impl_->match ? impl_->match->GetMatchManager() : nullptr;
  IMatchPlayer* p = m != nullptr ? m->GetPlayer(static_cast<int>(player)) : nullptr;
  return p != nullptr ? p->GetFrame() : 0;
}

Main::Base* NetSeat::match() const { return impl_->match.get(); }

NetPlay* NetSeat::netPlay() const { return impl_->online != nullptr ? impl_->online->GetNetPlay() : nullptr; }

void NetSeat::Fail(const std::string& error) {
  error_ = error;
  phase_ = Phase::kFailed;
}

void NetSeat::Frame() {
  // A seat that is done or has failed is no longer pumped, so its result and error stay as they
  // are.
  if (IsOver()) return;
  MakeCurrent();
  ++frames_;
  ++phaseFrames_;
  // Assumed until a phase change or a step of the match shows otherwise.
  waiting_ = true;
  Impl& s = *impl_;
  // Callbacks, wrapper and session are pumped before the phases look at them, so a phase sees this
  // frame's state.
  s.client->RunCallbacks();
  s.wrapper->Update();
  if (s.session && s.session->IsActive()) s.session->Update();
  gumo::net::MatchingInet_Win* m = s.matching();
  const Phase before = phase_;
  const uint32_t seats = CountSeats(options_.match);
  switch (phase_) {
    case Phase::kSignIn:
      if (s.wrapper->IsOnline() && s.wrapper->RetryCount() == 0) {
        s.session = std::make_unique<gumo::net::NetworkManager>(std::make_unique<gumo::net::NetworkModuleFactory>(s.wrapper.get()));
        s.session->Start(gumo::net::NetworkManager::Mode::Internet);
        phase_ = Phase::kSession;
      }
      break;
    case Phase::kSession:
      if (s.session->GetState() != gumo::net::NetworkManager::State::Running || m == nullptr) break;
      if (options_.seat == 0) {
        Online::RoomInfo room{};
        const std::u16string title = RoomTitle(options_.match.seed, options_.matchName);
        for (size_t i = 0; i < title.size() && i < 17; ++i) room.title[i] = title[i];
        // The room is made for at least two, but kGathering waits for the true number of seats, so
        // a match with one person starts alone.
        Online::InitRoomRule(&room, static_cast<u8>(s.ruleType), static_cast<u8>(std::max<uint32_t>(seats, 2)));
        room.roomTag = static_cast<u8>(s.tag);
        if (!m->CreateLobby(room, 0)) return Fail("the store refused to make the room");
        phase_ = Phase::kCreating;
      } else {
        phase_ = Phase::kSearching;
        phaseFrames_ = kSearchInterval;
      }
      break;
    case Phase::kCreating:
      if (m->IsBusy()) break;
      if (!m->IsSucceeded()) return Fail("the room could not be made");
      phase_ = Phase::kGathering;
      break;
    case Phase::kSearching:
      if (m->IsBusy()) break;
      if (m->GetLobbyListCount() > 0) {
        for (uint32_t i = 0; i < m->GetLobbyListCount(); ++i) {
          Online::RoomInfo room{};
          if (!m->ReadLobbyRoomInfo(static_cast<int32_t>(i), &room)) continue;
          // The member count makes the seats join in order: seat 2 passes over the room while it
          // has one member and takes it at two. That is how its place in the lobby comes to match
          // its seat number.
          if (std::u16string(room.title) != RoomTitle(options_.match.seed, options_.matchName) || room.memberCount != options_.seat) continue;
          m->JoinLobbyAt(i);
          phase_ = Phase::kJoining;
          break;
        }
      }
      // The loop above may have just moved on to kJoining, hence the test of the phase. A search
      // filters by rule type and tag only; the title is compared when its results are read in a
      // later frame.
      if (phase_ == Phase::kSearching && phaseFrames_ >= kSearchInterval) {
        phaseFrames_ = 0;
        m->SearchFreeLobbies(s.ruleType, s.tag);
      }
      break;
    case Phase::kJoining:
      if (m->IsBusy()) break;
      // A failed join, such as when the room has gone, leads back to searching and is no failure
      // of the seat.
      phase_ = m->IsSucceeded() ? Phase::kGathering : Phase::kSearching;
      break;
    case Phase::kGathering:
      // Waits until all seats are members, the table lists as many as the lobby counts, and
      // nothing is under way.
      if (m->GetMemberCount() != std::max<uint32_t>(seats, 1) || m->tableSize() != m->GetMemberCount() || m->IsBusy()) break;
      s.session->SetRoomMode();
      m->StartQueue(0, 0);
      phase_ = Phase::kQueue;
      break;
    case Phase::kQueue:
      if (m->IsBusy() || !m->IsQueueStarted()) break;
      // The scene must exist before the phase becomes kMatch, whose code uses it without a check.
      SetUpMatch();
      phase_ = Phase::kMatch;
      break;
    case Phase::kMatch: {
      Manager* mm = s.match->GetMatchManager();
      const uint32_t stateBefore = s.match->GetState();
      uint32_t progress = stateBefore;
      // State and player steps are summed, so during play the sum changes as soon as any one
      // player takes a step.
      for (int n = 0; mm != nullptr && n < 4; ++n)
        if (IMatchPlayer* p = mm->GetPlayer(n)) progress += p->GetFrame();
      // Frames run faster than the game's 60 a second: a seat that has gone half a channel window
      // ahead of another seat (whose players all went out, so it waits for nobody) holds its match
      // until that seat caught up, as the other machine's pace would hold it in real time.
      NetPlay* np = s.online->GetNetPlay();
      if (np != nullptr && np->channels().MaxUnacknowledged() > kAheadLimit) {
        s.online->Execute();  // its resends still go out
        waiting_ = true;      // and the seat sleeps as any waiting seat does (it would spin sending alive packets)
        break;
      }
      // The game draws every round's seed and a CPU player's seed from the program's generator,
      // which it seeds from the clock and which cosmetic draws move on as often as the timing
      // makes them. A seat stands in a word of its own for it, made anew every frame from the
      // seed and the rounds played, so that the same seed plays the same match.
      gumo::SysRandSetState(SeedWord(options_.match.seed, s.rounds));
      s.match->Update();
      // Fetched again, as the update may have made or dropped the manager.
      mm = s.match->GetMatchManager();
      uint32_t after = s.match->GetState();
      // Players interact: their states are compared only where every player has taken the same
      // number of steps (the state a local match has between two steps), from the start of play
      // through the decided round's settling until its result is ready.
      bool aligned = true;
      uint32_t frame = 0;
      for (int n = 0; mm != nullptr && n < 4; ++n) {
        IMatchPlayer* p = mm->GetPlayer(n);
        if (p == nullptr) continue;
        after += p->GetFrame();
        if (frame == 0) frame = p->GetFrame();
        aligned = aligned && p->GetFrame() == frame;
      }
      // The round sits above bit 20 and the step below it: round count 2 at step 300 gives
      // 2097452. Later rounds thus always sort after earlier ones, as long as a round stays under
      // 1048576 steps.
      const uint32_t key = (s.rounds << 20) | frame;
      // Requiring a greater key records a step once, even when several frames pass without anyone
      // moving.
      if (recordDigests_ && mm != nullptr && mm->GetPhase() >= 1 && mm->GetPhase() <= 3 && aligned && key > s.lastKey) {
        for (int n = 0; n < 4; ++n)
          if (IMatchPlayer* p = mm->GetPlayer(n)) digests_[n].push_back({key, PlayerDigest(*p)});
        s.lastKey = key;
      }
      // Outside play the sequence waits for the other seats whatever the players do meanwhile.
      waiting_ = s.match->GetState() != Main::Base::kStatePlay ? s.match->GetState() == stateBefore : after == progress;
      if (s.session->HasError()) {
        const gumo::net::NetworkResult* e = s.session->GetErrorStack();
        return Fail("network error " + std::to_string(e->entry(e->top()).code) + " in the match");
      }
      if (s.match->GetState() == Main::Base::kStopped) Finish();
      break;
    }
    default:
      break;
  }
  // Entering a new phase counts as movement, so the caller does not pause after it.
  if (phase_ != before) {
    phaseFrames_ = 0;
    waiting_ = false;
  }
  if (s.session && s.session->IsActive()) s.session->PostUpdate();
  // Counts all frames since the start, not those of one phase, so a seat that keeps going back to
  // searching also ends.
  if (phase_ != Phase::kMatch && !IsOver() && frames_ > options_.maxSetupFrames)
    Fail("the seats did not meet in time");
}

void NetSeat::SetUpMatch() {
  const Options& o = options_.match;
  Impl& s = *impl_;
  gumo::net::MatchingInet_Win* m = s.matching();
  slot_ = m->GetOwnIndex();
  s.slot = slot_;
  SetupOnlineMatch(kPlayRoom, static_cast<u8>(o.players), static_cast<u8>(slot_));
  // The record is changed as a copy and written back whole, which keeps what the online setup has
  // just put in the other fields.
  GameSettingRecord g = *GetGameSetting();
  g.rule = o.rule == 0 ? 0 : 1;
  SetGameSetting(g);
  for (uint32_t n = 0; n < static_cast<uint32_t>(o.players); ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    // Clears the old handicap and CPU bits and leaves the other flags alone; a person's CPU bits
    // stay zero.
    r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask & ~kFlagCpuMask) | kNormalHandicap);
    const int level = CpuLevel(o, n);
    if (level >= 0) {
      // The player number is stored plus one, so player 0 as a CPU still differs from zero.
      r->flags = static_cast<u16>(r->flags | ((n + 1) << kFlagCpuShift));
      // Levels are capped at 9 and stored two bits up: level 12 becomes 9 and is written as 36.
      r->strength = static_cast<u16>((level > 9 ? 9 : level) << 2);
    }
  }
  // These settings outlive a match, so they are reset before the option is applied. The number of
  // wins goes to both modes, whichever one the rule picks.
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
  if (options_.winsToTakeSet != 0) {
    GetGumo2ModeSetting()->winsToTakeSet = options_.winsToTakeSet;
    GetFeverModeSetting()->winsToTakeSet = options_.winsToTakeSet;
  }
  m->WriteMemberProfiles();
  s.online = std::make_unique<gumo::net::OnlineMatch>(s.session.get());
  s.online->SetQueueOnly(options_.queueOnly);
  Main::Services services;
  services.presentation = &s.presentation;
  services.system = &s.system;
  services.input = &s.pads;
  services.online = s.online.get();
  if (options_.recordReplay) {
    *GetGameSaveOptions() &= ~kOptionReplaySaveOffer;  // the record is taken, not saved
    s.record = std::make_unique<Replay::Record>();
    s.recorder = std::make_unique<Replay::MainRecorder>(s.record.get());
    services.recorder = s.recorder.get();
  }
  s.presentation.menu.PlanItem(Main::kItemLeave);
  // Made last, because it takes pointers to everything set up above.
  s.match = std::make_unique<SeatMatch>(services, &MakeMode, impl_.get(), this);
}

void NetSeat::NoteRound() {
  Impl& s = *impl_;
  Manager* m = s.match->GetMatchManager();
  if (m == nullptr) return;
  ++s.rounds;
  int winner = -1;
  // A negative winner team skips the loop and leaves -1. For a team win the lowest player index of
  // that team stands for it.
  for (int n = 0; n < options_.match.players && m->GetWinnerTeam() >= 0; ++n) {
    IMatchPlayer* p = m->GetPlayer(n);
    if (p != nullptr && p->GetTeam() == m->GetWinnerTeam()) {
      winner = n;
      break;
    }
  }
  char line[96];
  std::snprintf(line, sizeof line, "round %u winner %d steps %u", s.rounds, winner, m->GetRoundEndFrame());
  result_.lines.push_back(line);
  // The same text goes to the result and into the hash. Scores and round wins are hashed as well,
  // so two seats with equal lines can still differ in the hash.
  s.hash.Str(line);
  for (int n = 0; n < options_.match.players; ++n) {
    IMatchPlayer* p = m->GetPlayer(n);
    // An absent player adds a zero, which keeps the order of the hashed values fixed.
    s.hash.U32(p != nullptr ? p->GetScoreValue() : 0);
    s.hash.U32(m->GetRoundWins(n));
  }
}

void NetSeat::NotePlayBegins() {
  Impl& s = *impl_;
  Manager* m = s.match->GetMatchManager();
  if (s.observer != nullptr && m != nullptr) s.observer->OnPlayBegins(s.seat, *m);
}

const std::vector<uint8_t>& NetSeat::replay() const { return impl_->replay; }

void NetSeat::Finish() {
  Impl& s = *impl_;
  if (Manager* m = s.match->GetMatchManager()) {
    // The sets won go into the hash last, so it must be read only after this loop.
    for (int n = 0; n < options_.match.players; ++n) s.hash.U32(m->GetSetsWon(n));
  }
  result_.hash = s.hash.h;
  // Copied out of the record, so the replay no longer depends on it.
  if (s.record != nullptr) s.replay = s.record->GetImage();
  if (gumo::net::MatchingInet_Win* m = s.matching()) m->LeaveLobby(0);
  phase_ = Phase::kDone;
}

}  // namespace Gumo::MatchSim
