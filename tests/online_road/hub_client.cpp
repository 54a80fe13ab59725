/*
 * Plays one member of an online room or league lobby without the game's menus, over a store
 * client, a wrapper and a network session of its own. A request such as making or joining a lobby
 * is taken only in kIdle; it begins an operation in the matching object and sets the state that
 * Step then watches until the operation ends. Nothing moves unless Frame is called, directly or
 * through RunUntil. Inside a lobby, the callbacks and the public requests mostly leave flags,
 * which StepRoom turns into messages once the matching is not busy. Free functions at the end help
 * a test pair such a client with another session.
 */
#include "tests/online_road/hub_client.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>

#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/network_result.h"
#include "network/steam_wrapper.h"
#include "src/game/online/room_info.h"
#include "src/platform/store/tcp_link.h"

namespace gumo::test {
namespace hub_client {


// As the room waiting room: a probe every 10 frames, a countdown of 61 frames from the lobby's
// closing, room message kinds 0 (greeting) and 1 (latency probe).
constexpr uint32_t kProbeFrames = 10;
constexpr uint32_t kCountdownFrames = 61;
constexpr uint32_t kKindGreeting = 0, kKindProbe = 1;
// Size of the per-member latency rings as the code uses them: handlers drop a member index of 4 or
// more before indexing rings_.
constexpr uint32_t kPlaces = 4;
// At 16 ms a frame, the probe interval of 10 frames is 160 ms and the countdown of 61 frames is
// 976 ms.
constexpr std::chrono::milliseconds kFrameTime{16};

// The names stand in the numeric order of the barrier's states, so 2 gives "counting"; a number
// past the table gives "?" instead of reading beyond it.
const char* BarrierName(uint32_t s) {
    static const char* names[] = {"idle", "collecting", "counting", "complete"};
    return s < 4 ? names[s] : "?";
}

}  // namespace hub_client

HubClient::HubClient(std::unique_ptr<store::Client> client, const std::string& saveFolder, const std::string& name)
    : name_(name), client_(std::move(client)) {
    // The wrapper gets a bare pointer to the client, and the session's factory one to the wrapper,
    // so they are built in this order and torn down in the reverse one.
    wrapper_ = std::make_unique<net::SteamWrapper>(client_.get(), saveFolder);
    wrapper_->Init();
    // The session is made now and started once the hub answers: a network manager made later
    // would become the process's current one (GetNetworkManager) in place of a game's own.
    session_ = std::make_unique<net::NetworkManager>(std::make_unique<net::NetworkModuleFactory>(wrapper_.get()));
}

// Returns before any sign-in: the caller has to run frames until the state is kIdle. The persona
// doubles as the client's name, which prefixes its event lines and becomes the title of rooms it
// makes.
std::unique_ptr<HubClient> HubClient::ConnectTcp(const std::string& hub, const std::string& profile, const std::string& persona,
                                                 const std::string& saveFolder) {
    store::ClientConfig config;
    config.profile = profile;
    config.persona = persona;
    config.country = "JP";
    config.hub = hub;
    return std::make_unique<HubClient>(std::make_unique<store::Client>(config, store::MakeTcpLink(hub)), saveFolder, persona);
}

HubClient::~HubClient() {
    // The callbacks carry this object as their context, so they are taken away before the session
    // stops; a late member event or message would otherwise reach an object being destroyed.
    if (net::MatchingInet_Win* m = matching()) {
        m->SetSecondCallback(nullptr, nullptr);
        m->SetReceiveCallback(nullptr, nullptr);
    }
    // The session goes before the wrapper it was built on, and the client last, as a member.
    if (session_) session_->StopAndWait();
    session_.reset();
    wrapper_.reset();
}

// Null until the session is active, and also when its matching is of another type, so callers test
// the result. It is looked up on each call because it can come and go with the session.
net::MatchingInet_Win* HubClient::matching() const {
    if (!session_ || !session_->IsActive()) return nullptr;
    return dynamic_cast<net::MatchingInet_Win*>(session_->GetMatching());
}

// These readers give 0 or false without a matching object. An ownIndex() of 0 therefore does not
// tell the member in place 0 from a client that is in no lobby.
uint64_t HubClient::lobbyId() const { return matching() != nullptr ? matching()->GetLobbyId() : 0; }
uint32_t HubClient::ownIndex() const { return matching() != nullptr ? matching()->GetOwnIndex() : 0; }
uint32_t HubClient::memberCount() const { return matching() != nullptr ? matching()->GetMemberCount() : 0; }
bool HubClient::isOwner() const { return matching() != nullptr && matching()->IsLobbyOwner(); }
uint32_t HubClient::barrierState() const { return matching() != nullptr ? matching()->syncManager().state() : 0; }
bool HubClient::isQueueStarted() const { return matching() != nullptr && matching()->IsQueueStarted(); }

const char* HubClient::StateName(State s) {
    switch (s) {
        case State::kSigningIn: return "signing in";
        case State::kIdle: return "idle";
        case State::kMaking: return "making a room";
        case State::kJoining: return "joining";
        case State::kWaiting: return "waiting";
        case State::kStarting: return "starting";
        case State::kQueueRunning: return "queue running";
        case State::kMatch: return "match";
        case State::kLeft: return "left";
        case State::kFailed: return "failed";
    }
    return "?";
}

// Each line bears the client's name, so the texts of several clients can be joined in one failure
// message.
std::string HubClient::EventText() const {
    std::string text;
    for (const std::string& e : events_) text += name_ + ": " + e + "\n";
    return text;
}

void HubClient::Note(const std::string& line) { events_.push_back(line); }

// Step's switch has no work for kFailed, and requests that need kIdle are refused from then on.
void HubClient::Fail(const std::string& why) {
    error_ = why;
    Note("failed: " + why);
    state_ = State::kFailed;
}

// Says that no matching operation is under way, which is not State::kIdle: it can be true while
// waiting in a room.
bool HubClient::Idle() const { return matching() != nullptr && !matching()->IsBusy(); }

// Steps this client alone; other clients or sessions that must answer it have to be stepped
// elsewhere, for instance inside done. A condition that already holds returns true without running
// a frame.
bool HubClient::RunUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto next = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        Frame();
        // The schedule is absolute, so late frames are caught up: after a first frame of 40 ms the
        // wake-up times 16 and 32 ms are already past, and sleeping resumes with the one at 48 ms.
        next += hub_client::kFrameTime;
        std::this_thread::sleep_until(next);
    }
    return true;
}

// ---- requests ----

bool HubClient::MakeRoom(uint32_t limit, uint32_t ruleType, uint32_t tag) {
    net::MatchingInet_Win* m = matching();
    if (state_ != State::kIdle || m == nullptr || m->IsBusy()) return false;
    Gumo::Online::RoomInfo room{};
    // The title keeps at most 17 characters of the name; the rest of the zeroed array stays zero.
    const std::string title = name_.substr(0, 17);
    for (size_t i = 0; i < title.size(); ++i) room.title[i] = static_cast<char16_t>(title[i]);
    // The limit is clamped before it is narrowed: 0 becomes 2, 9 becomes 4, and 258 becomes 4
    // where a bare cast to eight bits would make it 2.
    Gumo::Online::InitRoomRule(&room, static_cast<uint8_t>(ruleType), static_cast<uint8_t>(std::clamp<uint32_t>(limit, 2, 4)));
    room.roomTag = static_cast<uint8_t>(tag);
    session_->SetRoomMode();
    // A refusal leaves the state at kIdle, so the caller may ask again. The second argument is 0
    // for a room and 1 for a league lobby.
    if (!m->CreateLobby(room, 0)) return false;
    state_ = State::kMaking;
    return true;
}

bool HubClient::MakeLeagueLobby(uint32_t ruleType) {
    net::MatchingInet_Win* m = matching();
    if (state_ != State::kIdle || m == nullptr || m->IsBusy()) return false;
    Gumo::Online::RoomInfo room{};
    const std::string title = name_.substr(0, 17);
    for (size_t i = 0; i < title.size(); ++i) room.title[i] = static_cast<char16_t>(title[i]);
    Gumo::Online::InitRoomRule(&room, static_cast<uint8_t>(ruleType), 2);
    Gumo::Online::SwapRoomInfoValues(&room, 1);
    session_->SetLeagueMode();
    if (!m->CreateLobby(room, 1)) return false;
    // The owner of a league lobby counts as ready from the start; EnterRoom raises readyPending_,
    // so this is announced on the first waiting frame that is not busy.
    ownReady_ = true;
    state_ = State::kMaking;
    return true;
}

// Sent at once instead of through a pending flag. The sender stays in kWaiting; it is the guest
// that starts its queue and acknowledges.
bool HubClient::SendLeagueStart() {
    if (state_ != State::kWaiting || !leagueLobby_ || !isOwner() || memberCount() < 2) return false;
    menu::online::RoomMessage start;
    start.a = 1;
    start.count = menu::online::kStartCommand;
    SendToAll(start);
    Note("league start command sent");
    return true;
}

bool HubClient::JoinRoomNumber(uint64_t number, uint32_t rule) {
    // As the game's number entry joins: the hub finds the room by its number and rule type.
    net::MatchingInet_Win* m = matching();
    // The number comes in 64 bits but is passed on in 32: 4294967296 is refused here, where the
    // cast below would turn it into 0.
    if (state_ != State::kIdle || m == nullptr || m->IsBusy() || number == 0 || number > 0xFFFFFFFFull) return false;
    session_->SetRoomMode();
    if (!m->JoinLobbyByNumber(static_cast<uint32_t>(number), rule)) return false;
    Note("joining room number " + std::to_string(number));
    state_ = State::kJoining;
    return true;
}

uint64_t HubClient::userId() const { return client_ != nullptr ? client_->GetSteamID() : 0; }

bool HubClient::JoinLobby(uint64_t lobby) {
    net::MatchingInet_Win* m = matching();
    if (state_ != State::kIdle || m == nullptr || m->IsBusy()) return false;
    // The kind of lobby is not known yet, so room mode is set for now; EnterRoom changes to league
    // mode if the lobby turns out to be one.
    session_->SetRoomMode();
    if (!m->JoinLobby(lobby)) return false;
    Note("joining lobby " + std::to_string(lobby));
    state_ = State::kJoining;
    return true;
}

// Only records the wish. Two calls before the next free waiting frame give one message with the
// later value.
void HubClient::SetReady(bool ready) {
    ownReady_ = ready;
    readyPending_ = true;
}

void HubClient::SendGreeting(uint32_t number) {
    // A number out of range is ignored without a sign. There is one slot, so a second greeting
    // before the first is sent replaces it; -1 marks the slot empty.
    if (number < menu::online::kGreetingCount) greetingPending_ = static_cast<int32_t>(number);
}

// True means the request was taken, not that the start went through. The flag is read only in
// StepRoom's part for rooms; a league lobby is started with SendLeagueStart.
bool HubClient::Start() {
    if (state_ != State::kWaiting || !isOwner() || memberCount() < 2) return false;
    forcePending_ = true;
    return true;
}

void HubClient::Leave() {
    net::MatchingInet_Win* m = matching();
    if (m == nullptr || m->GetLobbyId() == 0) return;
    // Cleared before leaving, so that the departure itself brings no more member events or
    // messages into this client.
    m->SetSecondCallback(nullptr, nullptr);
    m->SetReceiveCallback(nullptr, nullptr);
    session_->LeaveLobby(1);
    Note("left the lobby");
    state_ = State::kLeft;
}

bool HubClient::Kick(uint32_t member) {
    net::MatchingInet_Win* m = matching();
    // Place 0 cannot be kicked: with three members in the lobby, 1 and 2 are accepted.
    if (m == nullptr || !m->IsLobbyOwner() || member < 1 || member >= m->GetMemberCount()) return false;
    m->KickMember(member);
    Note("kicked member " + std::to_string(member));
    return true;
}

// ---- handlers ----

void HubClient::OnMemberThunk(void* context, uint32_t kind, uint32_t index, const Gumo::Online::MemberInfo*) {
    static_cast<HubClient*>(context)->OnMember(kind, index);
}

void HubClient::OnMessageThunk(void* context, uint32_t member, const uint8_t* payload, uint16_t length) {
    static_cast<HubClient*>(context)->OnMessage(member, payload, length);
}

void HubClient::OnMember(uint32_t kind, uint32_t index) {
    if (index >= hub_client::kPlaces) return;
    // The latency samples belonged to whoever held the place before, so they are dropped on a join
    // as well as on a leave.
    rings_[index].Clear();
    if (kind == net::BaseMatching::kMemberJoined) {
        // A newcomer's barrier has not seen the own flag yet.
        readyPending_ = true;
        Note("member " + std::to_string(index) + " placed");
    } else if (kind == net::BaseMatching::kMemberLeft) {
        Note("member " + std::to_string(index) + " left");
    }
}

void HubClient::OnMessage(uint32_t member, const uint8_t* payload, uint16_t length) {
    if (member >= hub_client::kPlaces || member == ownIndex()) return;
    menu::online::RoomMessage msg;
    if (!menu::online::ReadRoomMessage(payload, length, &msg)) return;
    // In a league lobby the field a carries the ready flag instead of a message kind, so these
    // messages are sorted by LeagueMessageKindOf and never reach the room rules below.
    if (leagueLobby_) {
        switch (menu::online::LeagueMessageKindOf(msg)) {
            case menu::online::LeagueMessageKind::kGreeting:
                if (msg.b - 1 < menu::online::kGreetingCount) greetings_.push_back({member, msg.b - 1});
                break;
            case menu::online::LeagueMessageKind::kCount:
                // Taken only from member 0, by member 1, while waiting. The flag puts the answer
                // off to StepRoom, which starts the queue outside this callback and when the
                // matching is free.
                if (msg.count == menu::online::kStartCommand && member == 0 && ownIndex() == 1 && state_ == State::kWaiting)
                    leagueStartPending_ = true;
                break;
            default:
                break;
        }
        return;
    }
    if (msg.a != hub_client::kKindProbe) {
        // Greetings travel as their number plus one: b = 3 is greeting 2, and b = 0 means the
        // message holds none.
        if (msg.b != 0 && msg.b - 1 < menu::online::kGreetingCount) {
            greetings_.push_back({member, msg.b - 1});
            Note("greeting " + std::to_string(msg.b - 1) + " from member " + std::to_string(member));
        }
        return;
    }
    // A probe without the reply mark is a question. Its b goes back unchanged, so the asker can
    // compare it with its own clock and the two machines' clocks need not agree.
    if (msg.reply != 1) {
        menu::online::RoomMessage answer;
        answer.a = hub_client::kKindProbe;
        answer.b = msg.b;
        answer.reply = 1;
        SendTo(member, answer);
        ++probesAnswered_;
    } else {
        // Both values come from this client's clock: a probe sent at 5000 whose answer arrives at
        // 25000 took 20000 for the round trip.
        rings_[member].Add(menu::online::LocalMicroseconds(), msg.b);
    }
}

void HubClient::SendTo(uint32_t member, const menu::online::RoomMessage& m) {
    uint8_t bytes[menu::online::kRoomMessageSize];
    menu::online::WriteRoomMessage(m, bytes);
    // A member index no longer in the lobby is dropped quietly, since a member can leave between
    // the decision to send and the sending.
    if (net::MatchingInet_Win* mm = matching(); mm != nullptr && member < mm->GetMemberCount())
        mm->SendToMember(member, bytes, menu::online::kRoomMessageSize);
}

void HubClient::SendToAll(const menu::online::RoomMessage& m) {
    uint8_t bytes[menu::online::kRoomMessageSize];
    menu::online::WriteRoomMessage(m, bytes);
    if (net::MatchingInet_Win* mm = matching()) mm->SendToAll(bytes, menu::online::kRoomMessageSize);
}

// ---- the frame ----

void HubClient::Frame() {
    // Parts of the session reach the store through the process-wide wrapper: this client's own
    // while its frame runs, whatever another session of the process uses.
    net::SteamWrapper* const before = net::GetSteamWrapper();
    net::SetSteamWrapper(wrapper_.get());
    Step();
    // Putting the former wrapper back lets several clients and a game's session take turns in one
    // process.
    net::SetSteamWrapper(before);
}

void HubClient::Step() {
    ++frame_;
    // Callbacks, wrapper and session run before the state is looked at, so the switch below sees
    // what arrived in this frame; PostUpdate comes last, after the frame's sends.
    client_->RunCallbacks();
    wrapper_->Update();
    if (session_ && session_->IsActive()) session_->Update();
    net::MatchingInet_Win* m = matching();
    switch (state_) {
        case State::kSigningIn:
            // Signing in takes two stages: the session is started once the store is online and
            // connected, and a later frame finds it running with an idle matching object.
            if (!session_->IsActive()) {
                if (wrapper_->IsOnline() && wrapper_->RetryCount() == 0 && client_->IsConnected())
                    session_->Start(net::NetworkManager::Mode::Internet);
            } else if (session_->GetState() == net::NetworkManager::State::Running && m != nullptr && !m->IsBusy()) {
                state_ = State::kIdle;
                Note("signed in");
            }
            break;
        case State::kMaking:
        case State::kJoining:
            if (m == nullptr || m->IsBusy()) break;
            // An operation that has ended is not yet a success: the result must be good and the
            // lobby really entered.
            if (!m->IsSucceeded() || !m->IsInLobby()) {
                Fail(state_ == State::kMaking ? "the room could not be made" : "the lobby could not be joined");
                break;
            }
            EnterRoom();
            break;
        case State::kWaiting:
        case State::kStarting:
        case State::kQueueRunning:
        case State::kMatch:
            StepRoom();
            break;
        default:
            break;
    }
    // Looked at after the switch, so an error overrides whatever state this frame reached.
    // Skipping kFailed keeps the first reason and notes it once, not on each frame.
    if (session_ && session_->HasError() && state_ != State::kFailed) {
        const net::NetworkResult* e = session_->GetErrorStack();
        Fail("network error " + std::to_string(e->entry(e->top()).code));
    }
    if (session_ && session_->IsActive()) session_->PostUpdate();
}

void HubClient::EnterRoom() {
    net::MatchingInet_Win* m = matching();
    leagueLobby_ = m->IsLeagueLobby();
    if (leagueLobby_) session_->SetLeagueMode();
    m->SetSecondCallback(&HubClient::OnMemberThunk, this);
    m->SetReceiveCallback(&HubClient::OnMessageThunk, this);
    // Only rooms use the barrier to agree on a start; a league lobby does it with the start
    // command and its acknowledgement.
    if (!leagueLobby_) m->syncManager().Start();
    m->SuspendQueue();
    // Sent even when not ready, so the other members learn this one's flag either way.
    readyPending_ = true;
    // Taken as the starting point, so that StepRoom notes only changes after entry.
    lastBarrier_ = barrierState();
    char line[96];
    std::snprintf(line, sizeof line, "in lobby %" PRIu64 " as member %u of %u%s", m->GetLobbyId(), m->GetOwnIndex(),
                  m->GetMemberCount(), leagueLobby_ ? " (league)" : "");
    Note(line);
    state_ = State::kWaiting;
}

void HubClient::StepRoom() {
    net::MatchingInet_Win* m = matching();
    if (m == nullptr || !m->IsInLobby()) {
        Fail("the lobby is gone");
        return;
    }
    const uint32_t barrier = barrierState();
    if (barrier != lastBarrier_) {
        Note(std::string("barrier ") + hub_client::BarrierName(barrier));
        lastBarrier_ = barrier;
    }
    // Counts frames even while the matching is busy. Set to 61 when the lobby closes, it reaches 0
    // on the 61st frame after that.
    if (countdown_ > 0) --countdown_;
    const bool idle = !m->IsBusy();
    if (leagueLobby_) {
        if (state_ == State::kWaiting && idle) {
            if (greetingPending_ >= 0) {
                menu::online::RoomMessage g;
                g.a = ownReady_ ? 1 : 0;
                g.b = static_cast<uint32_t>(greetingPending_) + 1;
                SendToAll(g);
                greetingPending_ = -1;
            }
            if (readyPending_) {
                menu::online::RoomMessage r;
                r.a = ownReady_ ? 1 : 0;
                // The mark is 2 for ready and 1 for not ready, so both values differ from 0.
                r.mark = static_cast<uint8_t>(ownReady_ ? 2 : 1);
                SendToAll(r);
                readyPending_ = false;
            }
            if (leagueStartPending_) {
                // The guest's side of the league start: the queue, then the acknowledgement.
                leagueStartPending_ = false;
                m->StartQueue(0, 0);
                menu::online::RoomMessage ack;
                ack.a = 1;
                ack.startAck = 1;
                SendToAll(ack);
                ++startAcksSent_;
                Note("league start acknowledged");
                state_ = State::kQueueRunning;
            }
        } else if (state_ == State::kQueueRunning && idle && m->IsQueueStarted()) {
            // The league path has no countdown: the match begins as soon as the queue reports that
            // it has started.
            matchMembers_ = m->GetMemberCount();
            Note("match with " + std::to_string(matchMembers_) + " members");
            state_ = State::kMatch;
        }
        return;
    }
    switch (state_) {
        case State::kWaiting:
            if (idle) {
                if (greetingPending_ >= 0) {
                    menu::online::RoomMessage g;
                    g.a = hub_client::kKindGreeting;
                    g.b = static_cast<uint32_t>(greetingPending_) + 1;
                    SendToAll(g);
                    greetingPending_ = -1;
                }
                // The ready flag goes out before the owner's start, so SetReady(true) followed by
                // Start() reaches the barrier in that order even when both are sent in one frame.
                if (readyPending_) {
                    m->syncManager().SendReady(ownReady_ ? 1 : 0);
                    readyPending_ = false;
                }
                if (forcePending_) {
                    forcePending_ = false;
                    m->syncManager().SendForce();
                    Note("owner's start");
                }
                // If the matching is busy on the tenth frame, that probe is skipped, not sent
                // late.
                if (frame_ % hub_client::kProbeFrames == 0) {
                    menu::online::RoomMessage probe;
                    probe.a = hub_client::kKindProbe;
                    probe.b = menu::online::LocalMicroseconds();
                    for (uint32_t i = 0; i < m->GetMemberCount() && i < hub_client::kPlaces; ++i)
                        if (i != m->GetOwnIndex()) SendTo(i, probe);
                }
            }
            // Any member sees the start this way, not only the owner who asked for it. The barrier
            // was read at the top of the method, before this frame's sends.
            if (barrier > net::NetworkSyncManager::kCollecting) {
                m->CloseLobby();
                countdown_ = hub_client::kCountdownFrames;
                Note("start under way");
                state_ = State::kStarting;
            }
            break;
        case State::kStarting:
            // The closing of the lobby has to finish before the queue is started or the lobby
            // opened again.
            if (!idle) break;
            if (barrier == net::NetworkSyncManager::kComplete) {
                m->StartQueue(0, 0);
                Note("queue started");
                state_ = State::kQueueRunning;
            } else if (barrier < net::NetworkSyncManager::kCounting) {
                // The barrier fell back before it was complete, so the closing of the lobby is
                // undone and the countdown dropped.
                m->OpenLobby();
                countdown_ = 0;
                Note("back to waiting");
                state_ = State::kWaiting;
            }
            break;
        case State::kQueueRunning:
            if (!idle) break;
            if (barrier < net::NetworkSyncManager::kCounting) {
                // A member left during the start: not counted, the lobby open again.
                m->StopQueue();
                // The interrupted start is closed with a report, which may keep the matching busy;
                // that is why the lobby is not opened on the spot.
                session_->ReportMatchResult(0, 0, 1);
                ++interruptedStarts_;
                countdown_ = 0;
                Note("start interrupted; back to waiting");
                state_ = State::kWaiting;
                // The lobby reopens once the report is through (next frames, while waiting).
                reopenPending_ = true;
            } else if (countdown_ == 0) {
                // Kept as the number at the start of the match, since members may leave later.
                matchMembers_ = m->GetMemberCount();
                Note("match with " + std::to_string(matchMembers_) + " members");
                state_ = State::kMatch;
            }
            break;
        default:
            break;
    }
    // Stands outside the switch so that it can act in the same frame as the interruption;
    // otherwise the flag stays up until a waiting frame finds the matching free.
    if (reopenPending_ && state_ == State::kWaiting && !m->IsBusy()) {
        reopenPending_ = false;
        m->OpenLobby();
    }
}

// One name serves as profile and persona, so clients with different names are different users; the
// hub address stays at its default.
store::ClientConfig TestProfile(const std::string& name) {
    store::ClientConfig c;
    c.profile = name;
    c.persona = name;
    c.country = "JP";
    return c;
}

// Reads the process's current network manager, usually that of the game under test, and not the
// session inside a HubClient.
net::MatchingInet_Win* ActiveMatching() {
    net::NetworkManager* m = net::GetNetworkManager();
    return m != nullptr && m->IsActive() ? dynamic_cast<net::MatchingInet_Win*>(m->GetMatching()) : nullptr;
}

// The frame function must step both the owner's session and the guest, as neither is stepped here.
// The frames limit holds for each wait by itself: with 600, making the lobby and joining it may
// take 600 frames each, plus the five between. The guest must already be in kIdle.
bool PairInLeagueLobby(net::NetworkManager& owner, HubClient& guest, const Gumo::Online::RoomInfo& room,
                       const std::function<void()>& frame, int frames) {
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < frames && !done(); ++i) frame();
        return done();
    };
    auto* m = dynamic_cast<net::MatchingInet_Win*>(owner.GetMatching());
    if (!owner.IsActive() || m == nullptr) return false;
    owner.SetLeagueMode();
    if (!m->CreateLobby(room, 1) || !until([m] { return !m->IsBusy(); }) || !m->IsInLobby()) return false;
    if (!m->InviteToLobby(guest.userId())) return false;
    for (int i = 0; i < 5; ++i) frame();  // the invitation reaches the hub before the guest knocks
    if (!guest.JoinLobby(m->GetLobbyId())) return false;
    // Both sides are checked: the guest has entered the lobby, and the owner's table shows two
    // members.
    return until([&] { return guest.state() == HubClient::State::kWaiting && m->tableSize() == 2; });
}

}  // namespace gumo::test
