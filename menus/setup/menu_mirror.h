// Mirrored operation of the local multiplayer selection: while a lobby session runs, the lobby
// owner's cursor and actions travel through the lobby's lock-step queue and every other member's
// screen replays them.
//
// Rules:
// - A record is 8 bytes, little-endian: byte 0 = kind (low 4 bits, always 2) | repeat count
//   (bits 4-6: the record stands for 1 + that many equal records) | bit 7 (a second record follows
//   in the entry); byte 1 = cursor + 1 (0 = none); bytes 2-3 = actions (bit 0 decided, bit 1
//   cancelled, bit 10 help, bit 11 the X button); bytes 4-7 = two words (0 in everything sent).
// - The owner appends a record each frame in which something changed (or while its ring is
//   empty) and sends at most two records a frame in its queue entry, each standing for up to 8
//   equal records. Guests expand what the owner's entry holds into their ring and take one record
//   a frame in place of their own input.
// - Guests read the entry of the member the link names as lobby owner and accept only records of
//   kind 2 whose cursor is one the screen has (records from anyone else, or out of range, are
//   dropped and logged); a ring holds 64 records and never overwrites one not taken yet.
// - Waiting: once the screen has asked to go back, the owner drops new actions and guests take no
//   new entries until the ring is empty (the wait has then ended).
// - Main thread only.
#pragma once
#include <array>
#include <cstdint>

namespace gumo::menu {

// What the mirror needs of the lobby's lock-step queue (the host wires it to the network layer).
class MenuMirrorLink {
public:
    static constexpr uint32_t kEntrySize = 64;
    virtual ~MenuMirrorLink() = default;
    // A network session runs: the screen mirrors.
    virtual bool IsActive() = 0;
    virtual bool IsLobbyOwner() = 0;
    // The lobby owner's member index, or -1 while it is not known.
    virtual int32_t GetOwnerMember() = 0;
    // Asks for a sync point; true once every member has reached it.
    virtual bool SyncPoint(uint32_t id) = 0;
    virtual bool IsQueueFlowing() = 0;
    // The member's entry of the current frame (kEntrySize bytes), or null.
    virtual const uint8_t* GetMemberEntry(uint32_t member) = 0;
    // The local entry being filled this frame, or null.
    virtual uint8_t* GetLocalEntry() = 0;
    virtual void ClearLocalEntry() = 0;
    virtual void SetQueueHold(bool hold) = 0;
    virtual void HandleConnectionLost() = 0;
};

// The process-wide link (null: never mirrored); the host sets it.
void SetMenuMirrorLink(MenuMirrorLink* link);
MenuMirrorLink* GetMenuMirrorLink();

struct MirrorRecord {
    enum Action : uint16_t {
        kDecided = 1u << 0,
        kCancelled = 1u << 1,
        kHelp = 1u << 10,
        kButtonX = 1u << 11,
    };
    static constexpr uint8_t kKind = 2;
    static constexpr uint32_t kSize = 8;

    uint8_t kind = kKind;
    uint8_t repeat = 0;   // 0..7
    bool second = false;  // another record follows in the entry
    int32_t cursor = -1;  // -1: none
    uint16_t actions = 0;
    uint16_t words[2] = {0, 0};

    void Write(uint8_t out[kSize]) const;
    // False for a record of another kind (the fields are then undefined).
    static bool Read(const uint8_t in[kSize], MirrorRecord* out);
    // Equal apart from repeat and second.
    bool SameAs(const MirrorRecord& o) const {
        return kind == o.kind && cursor == o.cursor && actions == o.actions && words[0] == o.words[0] &&
               words[1] == o.words[1];
    }
};

class MenuMirror {
public:
    static constexpr uint32_t kRingSize = 64;
    static constexpr uint32_t kSyncPoint = 3;
    static constexpr uint32_t kMaxRepeat = 7;

    // cursorCount: the screen's cursor values are 0..cursorCount-1.
    explicit MenuMirror(int32_t cursorCount) : cursorCount_(cursorCount) {}

    void SetLink(MenuMirrorLink* link) { link_ = link; }
    MenuMirrorLink* GetLink() const { return link_; }
    bool IsActive() const { return link_ != nullptr && link_->IsActive(); }
    bool IsOwner() const { return link_ != nullptr && link_->IsLobbyOwner(); }

    // The frame's gate and receive step (the steps before the input): false when the screen takes
    // no input this frame (not yet synchronised, or the ring cannot move on).
    bool BeginFrame();
    // A guest's record of this frame (an empty ring gives a record without actions or cursor).
    MirrorRecord TakeRecord();
    // The owner's frame: its cursor and the actions it took; then the entry is sent. Nothing
    // before the members have met (the entry is the meeting's); actions are dropped while waiting.
    void EndOwnerFrame(int32_t cursor, uint16_t actions);
    // The screen asked to go back: raise the wait while records are left.
    void RequestWait();
    bool IsWaiting() const { return waiting_; }
    bool HasWaitEnded() const { return waitEnded_; }
    bool IsSynchronised() const { return synchronised_; }
    void Reset();

    // The ring (tests and the owner's send).
    bool Push(const MirrorRecord& r);
    bool Pop(MirrorRecord* r);
    uint32_t Count() const { return count_; }
    uint32_t DroppedRecords() const { return dropped_; }

private:
    void Receive();
    void Send();
    bool Accept(const MirrorRecord& r);

    MenuMirrorLink* link_ = nullptr;
    int32_t cursorCount_;
    std::array<MirrorRecord, kRingSize> ring_{};
    uint32_t head_ = 0, count_ = 0;
    bool synchronised_ = false;
    bool waiting_ = false;
    bool waitRequested_ = false;
    bool waitEnded_ = false;
    int32_t rememberedCursor_ = -2;
    uint32_t dropped_ = 0;
};

}  // namespace gumo::menu
