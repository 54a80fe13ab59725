// What the in-match menus (the pause and after-match menu, the handicap menu) use of the online
// layer: the network manager with its matching module, and the match's net play with its pause
// and handicap packets.
//
// Rules:
// - The online layer installs one link for an online match (SetMatchMenuLink) and removes it
//   afterwards; without one the menus run offline. The base class answers as offline does, so a
//   link overrides only what it has.
// - Every value a link hands over came from another machine (packets, the lobby's shared member
//   entries): the menus range-check each one before use and drop what does not fit.
// - Main thread only.
#pragma once
#include "src/game/rules/player/rule_block.h"

namespace Gumo {

class MatchMenuLink {
 public:
  virtual ~MatchMenuLink() = default;

  // The network manager is starting, running or stopping; its mode (local or internet).
  virtual bool IsActive() const { return false; }
  virtual bool IsLocalMode() const { return false; }
  virtual bool IsInternetMode() const { return false; }
  // The matching module: its message queue is not held; lobby membership and ownership.
  virtual bool IsQueueReady() const { return true; }
  virtual bool IsLobbyOwner() const { return true; }
  virtual bool IsInLobby() const { return false; }
  virtual void LeaveLobby() {}
  // 0 league, 1 rooms.
  virtual u32 GetMatchModeWord() const { return 0; }
  // The stake of this league match, taken when the matching module started its message queue:
  // 0 nothing, 1 a promotion match, 2 a demotion match.
  virtual u32 GetLeagueStake() const { return 0; }
  // This peer's continue choice after a room match (continue: item 1; not: item 17).
  virtual void SendContinueChoice(bool /*continuing*/) {}
  // The 64-byte member entries shared with the lobby's peers (null while there is none).
  virtual u8* GetLocalEntry() { return nullptr; }
  virtual const u8* GetMemberEntry(u32 /*player*/) const { return nullptr; }

  // Net play (online matches only).
  virtual bool HasNetPlay() const { return false; }
  virtual bool IsLocallyControlled(u32 /*player*/) const { return true; }
  // Agreement on who paused: a request (requester + 1, the frame it was made at); the agreed
  // requester + 1 once every person has sent one (0 until then).
  virtual bool SendPauseRequest(u32 /*sender*/, u32 /*requesterPlusOne*/, u32 /*frame*/) { return true; }
  virtual u32 TakeAgreedPauseRequester() { return 0; }
  // The menu's state mirrored to the peers: a cursor or item value, the decided flag; the latest
  // received one with the owner flag of its sender (false when none arrived).
  virtual bool SendPauseState(u32 /*requester*/, u8 /*value*/, bool /*decided*/, u32 /*frame*/) { return true; }
  virtual bool TakePauseState(u32* /*value*/, u8* /*decided*/, u8* /*ownerFlag*/) { return false; }
  virtual void ClearPauseRing() {}
  // Handicap records {u8 marker 20, u8 state, u8 player, u8 phase} and phase decisions.
  virtual bool SendHandicapChoice(u32 /*player*/, u32 /*record*/, u32 /*frame*/) { return true; }
  virtual bool SendHandicapDecision(u32 /*player*/, u8 /*phase*/) { return true; }
  virtual bool TakeHandicapChoice(u32 /*player*/, u32* /*record*/) { return false; }
  virtual u8 GetHandicapPhase(u32 /*player*/) const { return 0; }
  virtual void ClearHandicapRings() {}
};

// The installed link, or an offline one (never null).
MatchMenuLink& GetMatchMenuLink();
// Installs a link (null: offline again). The link must outlive its installation.
void SetMatchMenuLink(MatchMenuLink* link);

}  // namespace Gumo
