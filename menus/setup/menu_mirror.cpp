/*
 * Carries menu input from the lobby owner to the other members through a ring of records that each
 * side uses differently. On the owner, EndOwnerFrame queues the frame's cursor and actions and
 * Send drains the ring into the local queue entry. On a guest, BeginFrame fills the ring through
 * Receive and TakeRecord empties it one record per call. BeginFrame comes first in a frame: it has
 * to pass the sync point before records move, and it turns a requested wait into an active one.
 */
#include "menus/setup/menu_mirror.h"

#include <cstring>

#include "src/system/core/log.h"

namespace gumo::menu {
namespace {

MenuMirrorLink* g_link = nullptr;

constexpr uint8_t kKindMask = 0x0F;
constexpr uint8_t kRepeatShift = 4;
constexpr uint8_t kRepeatMask = 0x70;
constexpr uint8_t kSecondBit = 0x80;

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

void SetMenuMirrorLink(MenuMirrorLink* link) { g_link = link; }
MenuMirrorLink* GetMenuMirrorLink() { return g_link; }

void MirrorRecord::Write(uint8_t out[kSize]) const {
    // Kind 2 with repeat 3 and a following record gives 0x02 | 0x30 | 0x80 = 0xB2.
    out[0] = static_cast<uint8_t>((kind & kKindMask) | (repeat << kRepeatShift & kRepeatMask) | (second ? kSecondBit : 0));
    out[1] = static_cast<uint8_t>(cursor + 1);
    PutU16(out + 2, actions);
    PutU16(out + 4, words[0]);
    PutU16(out + 6, words[1]);
}

bool MirrorRecord::Read(const uint8_t in[kSize], MirrorRecord* out) {
    out->kind = in[0] & kKindMask;
    out->repeat = static_cast<uint8_t>((in[0] & kRepeatMask) >> kRepeatShift);
    out->second = (in[0] & kSecondBit) != 0;
    out->cursor = static_cast<int32_t>(in[1]) - 1;
    out->actions = GetU16(in + 2);
    out->words[0] = GetU16(in + 4);
    out->words[1] = GetU16(in + 6);
    return out->kind == kKind;
}

void MenuMirror::Reset() {
    head_ = count_ = 0;
    synchronised_ = waiting_ = waitRequested_ = waitEnded_ = false;
    // -2 lies below the "no cursor" value -1, so it matches no cursor a screen reports.
    rememberedCursor_ = -2;
}

bool MenuMirror::Push(const MirrorRecord& r) {
    if (count_ >= kRingSize) return false;
    // The free slot wraps past the end: head 60 with 10 records held writes to slot 70 % 64 = 6.
    ring_[(head_ + count_) % kRingSize] = r;
    ++count_;
    return true;
}

bool MenuMirror::Pop(MirrorRecord* r) {
    if (count_ == 0) return false;
    *r = ring_[head_];
    head_ = (head_ + 1) % kRingSize;
    --count_;
    return true;
}

void MenuMirror::RequestWait() { waitRequested_ = true; }

bool MenuMirror::BeginFrame() {
    if (!IsActive()) return true;
    if (!synchronised_) {
        if (!link_->SyncPoint(kSyncPoint)) return false;
        synchronised_ = true;
    }
    // A wait starts only while records are left, and waitEnded_ keeps it from starting again until
    // Reset.
    if (waitRequested_ && !waiting_ && !waitEnded_ && count_ > 0) waiting_ = true;
    if (link_->IsQueueFlowing()) {
        if (!IsOwner() && !waiting_) Receive();
    } else if (count_ >= kRingSize || (!IsOwner() && count_ == 0)) {
        // With the queue stalled, the owner may go on until its ring is full, and a guest until
        // its ring is empty.
        return false;
    }
    return true;
}

bool MenuMirror::Accept(const MirrorRecord& r) {
    if (r.cursor >= -1 && r.cursor < cursorCount_) return true;
    ++dropped_;
    log::Warn("menu mirror: the owner's record names cursor %d, which this screen does not have; dropped", r.cursor);
    return false;
}

void MenuMirror::Receive() {
    const int32_t owner = link_->GetOwnerMember();
    if (owner < 0) return;
    const uint8_t* entry = link_->GetMemberEntry(static_cast<uint32_t>(owner));
    // The sync point's own frame: the owner's entry carries the sync id, not records.
    if (entry == nullptr || entry[0] == kSyncPoint) return;
    for (uint32_t at = 0; at + MirrorRecord::kSize <= 2 * MirrorRecord::kSize; at += MirrorRecord::kSize) {
        MirrorRecord r;
        if (!MirrorRecord::Read(entry + at, &r)) {
            // An empty entry (kind 0) carries nothing; any other kind is not ours.
            if (r.kind != 0) {
                ++dropped_;
                log::Warn("menu mirror: a record of kind %u in the owner's entry; dropped", r.kind);
            }
            return;
        }
        // Kept before r.second is cleared below; a rejected record still lets the second one be
        // read.
        const bool more = r.second;
        if (Accept(r)) {
            const uint32_t copies = 1u + r.repeat;
            r.repeat = 0;
            r.second = false;
            for (uint32_t i = 0; i < copies && Push(r); ++i) {
            }
        }
        if (!more) return;
    }
}

MirrorRecord MenuMirror::TakeRecord() {
    MirrorRecord r;
    r.cursor = -1;
    // On an empty ring Pop leaves r untouched, so the caller gets no cursor and no actions.
    Pop(&r);
    if (waiting_ && count_ == 0) {
        waiting_ = false;
        waitEnded_ = true;
    }
    return r;
}

void MenuMirror::EndOwnerFrame(int32_t cursor, uint16_t actions) {
    // Until the members have met, the owner's entry is the meeting's (its first byte the id).
    if (!IsActive() || !synchronised_) return;
    if (waiting_) actions = 0;
    MirrorRecord current;
    current.cursor = cursor;
    current.actions = actions;
    // An empty ring counts as a change, so while the queue flows Send has a record for the guests
    // even when nothing moved.
    const bool changed = count_ == 0 || actions != 0 || cursor != rememberedCursor_;
    rememberedCursor_ = cursor;
    if (link_->IsQueueFlowing()) {
        if (changed) Push(current);
        Send();
    } else if (changed && !waiting_) {
        Push(current);
    }
    if (waiting_ && count_ == 0) {
        waiting_ = false;
        waitEnded_ = true;
    }
}

void MenuMirror::Send() {
    uint8_t* entry = link_->GetLocalEntry();
    if (entry == nullptr) return;
    // Zeroing both slots makes an unused one read as kind 0, which Receive takes as empty.
    std::memset(entry, 0, 2 * MirrorRecord::kSize);
    for (uint32_t at = 0; at < 2 * MirrorRecord::kSize && count_ > 0; at += MirrorRecord::kSize) {
        MirrorRecord r;
        Pop(&r);
        uint8_t same = 0;
        // Ten equal records leave as repeat 7 (eight records) in the first slot and repeat 1 (two)
        // in the second.
        while (same < kMaxRepeat && count_ > 0 && ring_[head_].SameAs(r)) {
            MirrorRecord skipped;
            Pop(&skipped);
            ++same;
        }
        r.repeat = same;
        // Set after the merge, so it is true only if a different or surplus record remains for the
        // second slot.
        r.second = at == 0 && count_ > 0;
        r.Write(entry + at);
    }
}

}  // namespace gumo::menu
