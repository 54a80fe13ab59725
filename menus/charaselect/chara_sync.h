// The online lock-step of character select: what each lobby member writes into the lobby's
// message queue once a frame, and what the screen needs of that queue.
//
// Entry (64 bytes, the member's slot of one queue frame; other bytes are not written):
//   0      kind: 0x31 for a character-select entry; a sync point writes its id (50 or 51) here
//   1      owner flags (OwnerFlag); 0 from every member but the lobby owner
//   4..7   seconds left on the countdown, i32 little-endian; 0 from every member but the owner
//   8      cell of the sender's own player (0-23)
//   9      team of the sender's own player (0-3)
//   10     choice flags of the sender's own player (bits 0-6; bit 7 is never set)
//
// Rules:
// - Entries come from other machines: an entry counts only as the entry of the player whose
//   member id the lobby's member order gives that player's slot, and its owner flags and
//   seconds only when that member is the lobby owner. An entry whose cell, team or flags are out
//   of range is refused as a whole (the player keeps his last choice).
// - The host wires a link to the matching module (SetCharaSelectLink); without one, or while the
//   link reports no session, the screen is offline.
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo::menu::charasel {

inline constexpr uint8_t kEntryKind = 0x31;
inline constexpr uint32_t kSyncSelect = 50;  // before the screen's first stage step
inline constexpr uint32_t kSyncLeave = 51;   // once cancel or done is raised
inline constexpr int32_t kCountdownSeconds = 30;

enum OwnerFlag : uint8_t {
    kOwnerCancel = 1,             // back to the previous scene
    kOwnerDone = 2,               // everyone decided: leave for the match
    kOwnerCharacterStage = 4,     // in the character stage (team stage: back to it)
    kOwnerTeamStage = 8,          // four players: go to the teams; in the team stage: there
    kOwnerCharacterTimeUp = 16,   // every member decides his character at once
    kOwnerTeamTimeUp = 32,        // every member decides his team at once
    kOwnerFlagMask = 63,
};

struct SelectEntry {
    static constexpr size_t kSize = 64;
    uint8_t kind = kEntryKind;
    uint8_t ownerFlags = 0;
    int32_t seconds = 0;
    int8_t cell = 0;
    int8_t team = 0;
    uint8_t flags = 0;

    // Writes the entry's fields into a queue entry (the bytes between stay as they are).
    void Write(uint8_t out[kSize]) const;
    // Reads a queue entry; false for an entry of another kind (a sync point's id, or nothing).
    static bool Read(const uint8_t in[kSize], SelectEntry* out);
    // Cell 0-23, team 0-3, flags below 128.
    bool IsInRange() const;
};

// What character select needs of the lobby's lock-step queue.
class CharaSelectLink {
public:
    virtual ~CharaSelectLink() = default;
    // A network session runs (starting, running or stopping).
    virtual bool IsActive() = 0;
    // The store platform answers; RaiseOfflineError hands over to the network error screen.
    virtual bool IsOnline() = 0;
    virtual void RaiseOfflineError() = 0;
    virtual bool IsLobbyOwner() = 0;
    virtual bool IsInLobby() = 0;
    virtual bool IsQueueStarted() = 0;
    virtual bool IsQueueFlowing() = 0;
    // The local member's frame counter of the lock-step queue (it advances at the pace of the
    // slowest member); a link without one answers 0.
    virtual uint32_t GetQueueFrame() { return 0; }
    virtual void SetQueueHold(bool hold) = 0;
    // Asks for a sync point; true once every member has reached it.
    virtual bool SyncPoint(uint32_t id) = 0;
    // The local entry of this frame (SelectEntry::kSize bytes), or null.
    virtual uint8_t* GetLocalEntry() = 0;
    virtual void ClearLocalEntry() = 0;
    // The members of the lobby, their ids, and each one's entry of the current queue frame.
    virtual uint32_t GetMemberCount() = 0;
    virtual uint64_t GetMemberId(uint32_t member) = 0;
    virtual const uint8_t* GetMemberEntry(uint32_t member) = 0;
    // The lobby owner's id, and the id of the member that plays a player slot (0: none).
    virtual uint64_t GetOwnerId() = 0;
    virtual uint64_t GetPlayerMemberId(uint32_t slot) = 0;
    // The session is declared lost (the network error screen follows).
    virtual void HandleConnectionLost() = 0;
    // The matching module's match mode (nonzero: a room whose rule settings apply).
    virtual uint32_t GetMatchMode() = 0;
};

// The process-wide link the screen uses (null: always offline).
void SetCharaSelectLink(CharaSelectLink* link);
CharaSelectLink* GetCharaSelectLink();

}  // namespace gumo::menu::charasel
