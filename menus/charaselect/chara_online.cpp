// Character select online: every lobby member runs the screen, steers its own player (the
// store's local slot) and shows the others from the entries they write into the lobby's
// lock-step queue once a frame (chara_sync.h). The lobby owner decides when the screen moves
// on: its entry carries the stage flags and the countdown; the members meet at sync point 50
// before the first stage step and at 51 once cancel or done is raised, after which nothing is
// exchanged and each screen fades out on its own.
//
// Rules:
// - Only the owner's entry moves the screen (cancel, done, the stages, time-ups) or sets the
//   countdown (an owner entry that already names the leave meeting still carries its cancel or
//   done); flags in anyone else's entry are refused. A player's choice comes only from the
//   member the lobby's member order gives that player's slot, found by member id. Entries out of
//   range are refused whole; a player whose entry is missing or refused keeps his last choice.
// - While the screen is dark (before the fade-in is half done, and from the fade-out on) the
//   queue is held; such frames end early while it does not flow. The wait is counted in the
//   queue's frames, which run at the slowest member's pace: after 600 of them in a row, or after
//   1800 screen frames in a row without a queue frame, the connection is declared lost.
// - The countdown runs on the owner: 30 seconds of clock time (the frame start times) from the
//   stage's start, so frames that run late do not lengthen it; at 0
//   the owner raises the stage's time-up and every member decides at once. A member keeps the
//   countdown and flags of the owner's last entry through frames whose entry has not come yet
//   (a slower owner), so its timer does not drop to 0 and a time-up is not lost.
#include "menus/charaselect/chara_select.h"

#include <algorithm>

#include "src/system/core/frame_clock.h"
#include "src/system/core/log.h"

namespace gumo::menu {
namespace {

using namespace charasel;

}  // namespace

bool CharacterSelect::IsSessionActive() const { return link_ != nullptr && link_->IsActive(); }

bool CharacterSelect::IsLobbyOwner() const { return IsSessionActive() && link_->IsLobbyOwner(); }

bool CharacterSelect::IsOnlineMatch() const {
    return Gumo::GetGameSetting()->playKind == Gumo::kPlayLeague && IsSessionActive();
}

bool CharacterSelect::RunOnlineGuards() {
    if (!IsSessionActive()) return true;
    if (!link_->IsOnline()) {
        link_->RaiseOfflineError();
        return false;
    }
    if (screenDark_) {
        link_->SetQueueHold(true);
        if (!CountWaitFrame()) return false;
        if (!link_->IsQueueFlowing()) return false;
    } else {
        link_->SetQueueHold(false);
    }
    if (!sync50Passed_) {
        if (!link_->SyncPoint(kSyncSelect)) return false;
        sync50Passed_ = true;
        log::Info("charaselect: every member is here (queue frame %u)", link_->GetQueueFrame());
    }
    return true;
}

bool CharacterSelect::CountWaitFrame() {
    // Counted in the queue's frames: a member that runs slower than this one (or is still in its
    // waiting room's countdown) is waited for while its queue runs.
    const uint32_t frame = link_->GetQueueFrame();
    if (frame != lastQueueFrame_) {
        lastQueueFrame_ = frame;
        stallFrames_ = 0;
        ++holdFrames_;
    } else {
        ++stallFrames_;
    }
    if (holdFrames_ > kHoldLimit || stallFrames_ > kStallLimit) {
        log::Warn("charaselect: the other members did not come (%u queue frames, %u frames without one; stage %u, "
                  "meeting %s)",
                  holdFrames_, stallFrames_, stage_, !sync50Passed_ ? "at the start" : sync51Passed_ ? "passed" : "at the leave");
        holdFrames_ = stallFrames_ = 0;
        link_->HandleConnectionLost();
        return false;
    }
    return true;
}

void CharacterSelect::MergeMemberEntries() {
    const bool owner = IsLobbyOwner();
    const uint32_t members = link_->GetMemberCount();
    // The member that plays a slot, found by id (-1: none).
    auto memberOf = [&](uint64_t id) -> int32_t {
        if (id == 0) return -1;
        for (uint32_t m = 0; m < members; ++m)
            if (link_->GetMemberId(m) == id) return static_cast<int32_t>(m);
        return -1;
    };
    const int32_t ownerMember = memberOf(link_->GetOwnerId());
    const int localSlot = Gumo::GetLocalPlayerSlot();
    // A frame whose owner entry has not come keeps the last one's countdown and flags.
    int32_t seconds = timerSeconds_;
    uint8_t seenFlags = lastOwnerFlags_;
    for (int p = 0; p < GetPlayerCount(); ++p) {
        if (p == localSlot) continue;
        const int32_t member = memberOf(link_->GetPlayerMemberId(static_cast<uint32_t>(p)));
        const uint8_t* raw = member >= 0 ? link_->GetMemberEntry(static_cast<uint32_t>(member)) : nullptr;
        // An owner that ran two frames in one of the queue's may already name the leave meeting in
        // the entry that was to say "done" (the meeting writes only the kind byte): its cancel or
        // done still counts, or the members would never come to the meeting.
        if (member >= 0 && member == ownerMember && raw != nullptr && raw[0] == kSyncLeave) {
            seenFlags = static_cast<uint8_t>(seenFlags | (raw[1] & (kOwnerCancel | kOwnerDone)));
            continue;
        }
        SelectEntry entry;
        if (member < 0 || !SelectEntry::Read(raw, &entry)) continue;
        if (!entry.IsInRange()) {
            ++refusedEntries_;
            log::Warn("charaselect: refused the entry of player %d (cell %d, team %d, flags 0x%02x)", p, entry.cell,
                      entry.team, entry.flags);
            continue;
        }
        if (member == ownerMember) {
            seenFlags = entry.ownerFlags & kOwnerFlagMask;
            seconds = std::clamp(entry.seconds, 0, kCountdownSeconds);
        } else if (entry.ownerFlags != 0 || entry.seconds != 0) {
            ++refusedEntries_;
            log::Warn("charaselect: player %d sent owner flags 0x%02x but is not the lobby owner", p, entry.ownerFlags);
        }
        AcceptMemberEntry(p, entry);
    }
    if (owner) return;
    lastOwnerFlags_ = seenFlags;
    ownerFlags_ = static_cast<uint8_t>((ownerFlags_ & (kOwnerCancel | kOwnerDone)) | seenFlags);
    timerSeconds_ = seconds;
}

void CharacterSelect::AcceptMemberEntry(int player, const SelectEntry& entry) {
    if ((entry.flags & kChoiceLocal) == 0) return;
    PlayerChoice& c = choices_[player];
    if (c.cell == entry.cell && c.team == entry.team && c.flags == entry.flags) return;
    c.cell = entry.cell;
    c.team = entry.team;
    c.flags = entry.flags;
    const auto p = static_cast<uint8_t>(player);
    ShowPlayerInfo(player, c.cell);
    if (layout_ == kLayout4P && stage_ >= kStageStartTeams) info_.SetTeam(p, c.team);
    info_.SetVoiceMark(p, (c.flags & kChoiceStyle) != 0);
}

bool CharacterSelect::PassLeaveSync() {
    if (sync51Passed_ || (ownerFlags_ & (kOwnerCancel | kOwnerDone)) == 0) return true;
    if (!link_->SyncPoint(kSyncLeave)) {
        CountWaitFrame();  // a member that never comes to it is a lost connection, not a screen at 00
        return false;
    }
    sync51Passed_ = true;
    log::Info("charaselect: every member leaves (queue frame %u)", link_->GetQueueFrame());
    return true;
}

void CharacterSelect::RefreshOwnerFlags() {
    if (!IsLobbyOwner()) return;
    ownerFlags_ = static_cast<uint8_t>((ownerFlags_ & (kOwnerCancel | kOwnerDone)) |
                                       (characterTimeUp_ ? kOwnerCharacterTimeUp : 0) |
                                       (teamTimeUp_ ? kOwnerTeamTimeUp : 0));
}

void CharacterSelect::UpdateCountdown(bool teamStage) {
    const bool owner = IsLobbyOwner();
    int32_t seconds = timerSeconds_;
    if (owner) {
        // Seconds of clock time: frames that run late do not make the countdown longer.
        seconds = !timerRunning_ ? 0
                                 : kCountdownSeconds - static_cast<int32_t>(std::clamp<int64_t>(
                                                           GetSecondsSinceFrameStart(static_cast<int64_t>(timerStartMs_)), 0,
                                                           kCountdownSeconds));
    }
    if (seconds <= 0) {
        seconds = 0;
        if (owner) (teamStage ? teamTimeUp_ : characterTimeUp_) = true;
    }
    if (owner) timerSeconds_ = seconds;
    timer_.SetSeconds(seconds);
}

void CharacterSelect::WriteOwnEntry() {
    if (stage_ >= kStageGone || sync51Passed_) return;
    uint8_t* out = link_->GetLocalEntry();
    if (out == nullptr) return;
    const int local = Gumo::GetLocalPlayerSlot();
    SelectEntry entry;
    if (local < kMaxPlayers) {
        entry.cell = choices_[local].cell;
        entry.team = choices_[local].team;
        entry.flags = choices_[local].flags;
    }
    if (IsLobbyOwner()) {
        entry.ownerFlags = ownerFlags_;
        entry.seconds = timerSeconds_;
    }
    entry.Write(out);
}

}  // namespace gumo::menu
