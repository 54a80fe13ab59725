// The online lock-step of the pre-game settings: the entry each lobby member writes into the
// lobby's per-frame message queue, what the screen needs of that queue, and how a received entry
// is taken.
//
// Entry (64 bytes, the member's slot of one queue frame; other bytes are not written):
//   0      sync id, written by the queue's sync points (2 before reading, 3 before leaving)
//   1      sender kind: 0 the lobby owner, 1 another member
//   2      the sender's handicap level (0-4)
//   3      flags: 1 ready, 2 leaving (owner only)
//   4..23  the owner's ten rule values, i16 little-endian, in value order (owner only)
//
// Rules:
// - Entries come from other machines. An entry counts as the lobby owner's only when the member
//   that plays the slot is the lobby owner, whatever its sender kind claims; a claimed owner
//   entry from anyone else is taken as a plain member's (handicap and ready mark only) and
//   counted as refused. A sender kind above 1 or unknown flag bits refuse the whole entry.
// - An entry with nothing written after the sync byte (a member that has not sent yet, or has
//   stopped sending while it leaves) changes nothing: neither a handicap nor the owner's values
//   are taken from it.
// - The handicap is clamped into 0-4, the owner's rule values to the rule item table, so no value
//   outside an item's range reaches a rule record.
// - The host wires a link to the lobby's queue (SetPreGameLink); without one the screen is offline.
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menus/pregame/rule_items.h"

namespace gumo::menu::pregame {

inline constexpr uint32_t kSyncFirst = 2;
inline constexpr uint32_t kSyncFinal = 3;
inline constexpr uint32_t kHoldLimitFrames = 600;

enum EntryFlag : uint8_t { kEntryReady = 1, kEntryLeaving = 2 };

struct MemberEntry {
    static constexpr size_t kSize = 64;
    uint8_t senderKind = 1;
    uint8_t handicap = 0;
    uint8_t flags = 0;
    int16_t values[kRuleValueCount] = {};

    // Writes bytes 1..23 (byte 0 belongs to the sync points).
    void Write(uint8_t out[kSize]) const;
    // False for an entry that is refused as a whole.
    static bool Read(const uint8_t in[kSize], MemberEntry* out);
};

// What the pre-game settings need of the lobby's lock-step queue.
class PreGameLink {
public:
    virtual ~PreGameLink() = default;
    // A network session runs.
    virtual bool IsActive() = 0;
    virtual bool IsLobbyOwner() = 0;
    virtual void SetQueueHold(bool hold) = 0;
    // False when the queue did not advance this frame.
    virtual bool IsQueueRunning() = 0;
    // Asks for a sync point; true once every member has reached it.
    virtual bool SyncPoint(uint32_t id) = 0;
    // The local entry of this frame (MemberEntry::kSize bytes), or null.
    virtual uint8_t* GetLocalEntry() = 0;
    virtual void ClearLocalEntry() = 0;
    // The entry of the member that plays a slot this frame, or null.
    virtual const uint8_t* GetSlotEntry(uint32_t slot) = 0;
    // The slot's member is the lobby owner; the slot's member is still in the lobby.
    virtual bool IsSlotOwner(uint32_t slot) = 0;
    virtual bool IsSlotPresent(uint32_t slot) = 0;
    // The session is declared lost (the network error screen follows).
    virtual void HandleConnectionLost() = 0;
};

void SetPreGameLink(PreGameLink* link);
PreGameLink* GetPreGameLink();

// What a received entry changes on this machine.
struct TakenEntry {
    bool valid = false;        // the handicap and the ready mark are the member's
    bool refused = false;      // the whole entry, or its owner part, was refused
    bool fromOwner = false;    // the owner's part (values, leaving) is taken
    uint8_t handicap = 0;
    bool ready = false;
    bool leaving = false;
    int16_t values[kRuleValueCount] = {};
};
// Reads the entry of a slot's member for a screen of the given mode.
TakenEntry TakeEntry(const uint8_t bytes[MemberEntry::kSize], bool slotIsOwner, int mode);

}  // namespace gumo::menu::pregame
