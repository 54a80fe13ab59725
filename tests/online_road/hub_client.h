// A headless member of an online room, for tests: it signs in to a store hub (the real
// gumo-storehub over TCP, or the in-process hub), runs a network session of the game's own
// network manager and matching module, makes or joins a room lobby and then behaves as a player
// sitting in the room waiting room who presses nothing unless the test says so. Nothing is drawn.
//
// What it does in the room, as the waiting room does it, through the same modules and messages:
// - on entering: the room's sync barrier starts collecting and the lock-step queue is suspended;
// - every member arrival sends the own ready flag again (the barrier forgets flags it has not
//   seen); SetReady, SendGreeting and Start (the owner's word) go out when the module is idle;
// - room messages: a latency probe is answered with its time and the answer flag, an answer to
//   its own probes fills the member's latency ring, a greeting is noted; every message is read
//   with the game's own reader (exactly 16 bytes) from a checked member place;
// - the start: once the barrier leaves collecting the lobby closes (owner) and a countdown of 61
//   frames runs; when the barrier completes the queue starts; a barrier that falls back (a member
//   left) stops the queue, reports the start as not counted, reopens the lobby and waits again;
//   a countdown that runs out with the barrier still agreed is the match (state kMatch), where
//   the client stays, in the lobby with its queue running, until the test lets it go;
// - in a league lobby (joined by id) as the second member: the owner's start command starts the
//   queue and is acknowledged (start ack), as the league waiting room's guest does;
// - in a league lobby it made (MakeLeagueLobby) as the owner: it sends its ready mark to every
//   newcomer and the start command when the test says so (SendLeagueStart), but never starts a
//   queue of its own, so that a guest's queue never meets it.
//
// Frames are stepped by the test (Frame), or in real time against a real hub (RunFor/RunUntil).
// Main thread only; every client of one process has its own store client, wrapper and session.
// A network manager becomes the process's current one when it is made: the client makes its own
// in its constructor, so a test that also runs a game session makes its clients first.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menus/online/standby_rules.h"
#include "src/game/online/room_info.h"
#include "src/platform/store/client.h"

namespace gumo::net {
class MatchingInet_Win;
class NetworkManager;
class SteamWrapper;
}  // namespace gumo::net

namespace gumo::test {

class HubClient {
public:
    enum class State {
        kSigningIn,    // waiting for the hub and the session's modules
        kIdle,         // signed in, in no lobby
        kMaking,       // a room lobby is being made
        kJoining,      // a lobby is being joined
        kWaiting,      // in the room waiting room, no start under way
        kStarting,     // the barrier left collecting: lobby closing, countdown running
        kQueueRunning, // the barrier completed and the queue runs; the countdown still runs
        kMatch,        // the countdown ran out with everybody agreed: the match would begin
        kLeft,         // left the lobby
        kFailed,       // a request failed or the session reported an error (see error())
    };
    struct Greeting {
        uint32_t member;
        uint32_t number;
    };

    // A client on its own store client (made by the caller: TCP link or in-process hub); the save
    // folder ends in '/'.
    HubClient(std::unique_ptr<store::Client> client, const std::string& saveFolder, const std::string& name);
    // A client of the real hub at "host:port", signing in with its own identity made in memory.
    static std::unique_ptr<HubClient> ConnectTcp(const std::string& hub, const std::string& profile,
                                                 const std::string& persona, const std::string& saveFolder);
    ~HubClient();
    HubClient(const HubClient&) = delete;
    HubClient& operator=(const HubClient&) = delete;

    // One frame of the store client, the session and the room member.
    void Frame();
    // Frames in real time (one every 16 ms) until done() or the time is up; true when done.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    void RunFor(double seconds) { RunUntil([] { return false; }, seconds); }

    // --- requests (false when the client is not in a state to make them) ---
    // A room lobby for limit members (2-4) with the given rule type and tag; the client owns it.
    bool MakeRoom(uint32_t limit, uint32_t ruleType = 0, uint32_t tag = 0);
    // A league lobby for two of the given rule type (0 classic, 1 fever) at the rate of this
    // process's league record, found by the league search of any player near that rate; the
    // client owns it and is ready.
    bool MakeLeagueLobby(uint32_t ruleType = 0);
    // The owner's start command of the league waiting room to every member (false when the client
    // is not the owner of a league lobby with a guest). Its own queue is not started.
    bool SendLeagueStart();
    // The room of the given number (the low 32 bits of its lobby id, as the room list shows it)
    // and rule type.
    bool JoinRoomNumber(uint64_t number, uint32_t rule = 0);
    bool JoinLobby(uint64_t lobby);
    void SetReady(bool ready);
    // A greeting 0-14 to every member.
    void SendGreeting(uint32_t number);
    // The owner's start (allowed with at least two members).
    bool Start();
    void Leave();
    // The owner's kick of the member at a place 1-3 (false when not the owner or no such member).
    bool Kick(uint32_t member);

    // --- what happened ---
    State state() const { return state_; }
    static const char* StateName(State s);
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }
    bool IsSignedIn() const { return state_ != State::kSigningIn && state_ != State::kFailed; }
    uint64_t lobbyId() const;
    // The client's store user id (whom an owner invites).
    uint64_t userId() const;
    uint64_t roomNumber() const { return lobbyId() & 0xFFFFFFFFull; }
    uint32_t ownIndex() const;
    uint32_t memberCount() const;
    bool isOwner() const;
    uint32_t barrierState() const;
    bool isQueueStarted() const;
    bool ownReady() const { return ownReady_; }
    const std::vector<Greeting>& greetings() const { return greetings_; }
    uint32_t probesAnswered() const { return probesAnswered_; }
    // The member's latency average (microseconds; 0 until eight answers came back).
    uint32_t latency(uint32_t member) const { return member < 4 ? rings_[member].Average() : 0; }
    uint32_t interruptedStarts() const { return interruptedStarts_; }
    uint32_t startAcksSent() const { return startAcksSent_; }
    // Members the match was set up with (0 before kMatch).
    uint32_t matchMembers() const { return matchMembers_; }
    // One line per event ("joined lobby 123 as member 1", "barrier complete", ...).
    const std::vector<std::string>& events() const { return events_; }
    std::string EventText() const;

    net::MatchingInet_Win* matching() const;
    net::NetworkManager* session() const { return session_.get(); }

private:
    static void OnMemberThunk(void* context, uint32_t kind, uint32_t index, const Gumo::Online::MemberInfo* info);
    static void OnMessageThunk(void* context, uint32_t member, const uint8_t* payload, uint16_t length);
    void OnMember(uint32_t kind, uint32_t index);
    void OnMessage(uint32_t member, const uint8_t* payload, uint16_t length);
    void Step();
    void EnterRoom();
    void StepRoom();
    void SendTo(uint32_t member, const menu::online::RoomMessage& m);
    void SendToAll(const menu::online::RoomMessage& m);
    void Note(const std::string& line);
    void Fail(const std::string& why);
    bool Idle() const;

    std::string name_;
    std::unique_ptr<store::Client> client_;
    std::unique_ptr<net::SteamWrapper> wrapper_;
    std::unique_ptr<net::NetworkManager> session_;
    State state_ = State::kSigningIn;
    std::string error_;
    std::vector<std::string> events_;
    std::vector<Greeting> greetings_;
    menu::online::LatencyRing rings_[4];
    uint32_t frame_ = 0;
    uint32_t countdown_ = 0;
    bool ownReady_ = false;
    bool readyPending_ = false;
    int32_t greetingPending_ = -1;
    bool forcePending_ = false;
    bool leagueLobby_ = false;
    bool leagueStartPending_ = false;
    bool reopenPending_ = false;
    uint32_t probesAnswered_ = 0;
    uint32_t interruptedStarts_ = 0;
    uint32_t startAcksSent_ = 0;
    uint32_t matchMembers_ = 0;
    uint32_t lastBarrier_ = 0;
};

// A store profile for a session of the tests: name as profile and persona, country JP.
store::ClientConfig TestProfile(const std::string& name);

// The game session's matching module while the network manager runs, else null.
net::MatchingInet_Win* ActiveMatching();

// The owner's league lobby for two, made on the owner's session (the process's game session),
// with the guest in it: the owner invites the guest (a league lobby admits whom its owner invited)
// and the guest joins by the lobby's id. frame() runs one frame of the hub and every session; false
// when the lobby was not made or the guest did not arrive within the frames.
bool PairInLeagueLobby(net::NetworkManager& owner, HubClient& guest, const Gumo::Online::RoomInfo& room,
                       const std::function<void()>& frame, int frames = 400);

}  // namespace gumo::test
