// Character select: the players' own steps. Each selecting player has a stage of his own
// (PlayerStage) and the screen calls the step of that stage once a frame with the device player
// whose buttons it reads (RunPlayerSteps). A local player reads buttons; a remote one (online,
// not this machine's slot) follows the choice his machine sent.
//
// Buttons (device bits): 1 decide, 2 back, 8 decide for everyone, 16/32/64/128 right/left/up/
// down, 0x200 left shoulder (held with decide: the strongest computer), 0x800 random, 0x2000 held
// (the pointer button): the cursor does not move. Keys: F2 toggles the strongest computer.
// Sounds: 2001 a sub-choice opens or a team is decided, 2002 back, 2004 a cursor or selector
// moved, 1034 strongest computer; a character's call when its character is decided.
#include "menus/charaselect/chara_select.h"
#include "menus/frame/notice.h"

#include "src/game/match/match_setup.h"
#include "src/system/core/frame_clock.h"
#include "src/system/core/log.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

using namespace charasel;

constexpr uint32_t kDecide = kButtonA;
constexpr uint32_t kBack = kButtonB;
constexpr uint32_t kDecideAll = kButtonStart;
constexpr uint32_t kRandom = kButtonY;
constexpr uint32_t kStrongHold = kButtonLeftShoulder;
// A player who holds this button is steering with the pointer, so the direction buttons are
// skipped for that frame in the grid, the pad layout selector and the team row alike.
constexpr uint32_t kMoveSuppress = kButtonPointer;
constexpr uint8_t kKeyF2 = 0x3C;

constexpr int32_t kSeOpen = 2001;
constexpr int32_t kSeBack = 2002;
constexpr int32_t kSeMove = 2004;
constexpr int32_t kSeStrong = 1034;
constexpr uint32_t kCallVolume = 152;  // voice gain 1.2 over the effects' 1.0, times 127

// Name calls by cell.
constexpr int32_t kCalls[kGridCells] = {10003, 10002, 10015, 10007, 10021, 10018, 10019, 10012,
                                        10005, 10008, 10016, 10013, 10022, 10001, 10011, 10014,
                                        10006, 10023, 10009, 10020, 10004, 10017, 10010, 10000};

// The strongest-computer bit of the computer-option word, and the character's computer type.
constexpr uint16_t kStrongest = 1;
// Bits 2 to 5 of the strength word, four bits wide, so a type from 0 to 15 fits. Type 5 shifted
// left by 2 is 20 (0x14); bit 0, the strongest computer, stays outside the mask.
constexpr uint16_t kCpuTypeMask = 0x3C;
constexpr int kCpuTypeShift = 2;

// Notices of the strongest-computer toggle.
constexpr uint32_t kNoticeStrongOn = 7;
constexpr uint32_t kNoticeStrongOff = 11;
constexpr uint32_t kNoticeStrongHeld = 1;

}  // namespace

// Decides where a step gets its input. Offline every player reads buttons here; in a session only
// this machine's slot does, and the other players are driven by the cell, team and flags in their
// choices_ entry.
bool CharacterSelect::IsLocalControl(int player) const {
    return !IsSessionActive() || player == Gumo::GetLocalPlayerSlot();
}

// Runs at most one step per call. When a step changes the player's stage, the new stage is first
// handled by the next call, so the press that decided a character is not read a second time by
// ControlStep in the same call. kPlayerNone does nothing.
void CharacterSelect::Step(int player, int inputPlayer) {
    switch (players_[player].stage) {
        case kPlayerCharacter: CharacterStep(player, inputPlayer); break;
        case kPlayerPadLayout: ControlStep(player, inputPlayer); break;
        case kPlayerCharacterOk: CharacterOkStep(player, inputPlayer); break;
        case kPlayerTeam: TeamStep(player, inputPlayer); break;
        case kPlayerTeamOk: TeamOkStep(player, inputPlayer); break;
        default: break;
    }
}

// One frame of choosing a character. It first gathers requests, then carries out just one, in the
// order decide, back, decide for everyone, random, move. pending starts as the cursor's cell and
// is the cell a local decision takes, so a hovered icon can be decided before the cursor has moved
// to it.
void CharacterSelect::CharacterStep(int player, int inputPlayer) {
    SelectingPlayer& sp = players_[player];
    PlayerChoice& choice = choices_[player];
    InjectHintClicks(inputPlayer);
    int8_t pending = cursors_[player].slot;
    // Pointer: hovering an icon moves there, a click decides in the next frame.
    if (input_->IsKeyboardPlayer(inputPlayer)) {
        float x = 0, y = 0;
        input_->GetPointerPosition(&x, &y);
        // Icon hits are 7 + cell, so 7 is cell 0 and 30 is cell 23, which leaves 0 free for no
        // hit. A click is taken here only while the pointer is over an icon.
        const int32_t hit = HitTestPointer(0, x, y);
        if (hit != 0) {
            if (input_->IsMouseInUse()) pending = static_cast<int8_t>(hit - 7);
            if (input_->TakeMouseClick(true)) input_->KeepPointerDevice(kDecide);
        }
    }
    const bool local = IsLocalControl(player);
    bool decide = false, back = false, random = false, decideAll = false;
    // Only a random pick whose lock has run down to 0 goes to the else branch. While the lock
    // still runs the buttons are read as usual, but the block after this one drops the result.
    if (!sp.rolling || sp.lockFrames != 0) {
        if (inputActive_) {
            if (!IsSessionActive()) {
                decide = input_->IsTriggered(inputPlayer, kDecide);
                back = input_->IsTriggered(inputPlayer, kBack);
                random = input_->IsTriggered(inputPlayer, kRandom);
                // Deciding for everyone is offered offline only, with a single human among
                // computers or in the one-player layout. The press just sets characterTimeUp_; the
                // decisions themselves come from later calls of the steps, which find the flag
                // set.
                if ((hasCpu_ && !multiHuman_) || layout_ == kLayout1P) {
                    decideAll = input_->IsTriggered(inputPlayer, kDecideAll);
                    if (characterTimeUp_) decide = true;
                }
            } else if (local) {
                decide = input_->IsTriggered(inputPlayer, kDecide);
                back = IsLobbyOwner() && input_->IsTriggered(inputPlayer, kBack);
                random = input_->IsTriggered(inputPlayer, kRandom);
                if ((ownerFlags_ & kOwnerCharacterTimeUp) != 0) decide = true;
            } else {
                // A remote player decides when his own machine says so: his entry must carry both
                // the local bit and the decided bit.
                decide = (choice.flags & kChoiceLocal) != 0 && (choice.flags & kChoiceDecided) != 0;
            }
        }
    } else {
        // The random pick's time is over: it decides on the cell it stopped at.
        sp.rolling = false;
        decide = local;
    }
    // Nothing can be decided, cancelled or restarted while a random pick runs. With 60 lock frames
    // the 60 calls after the press only roll; the call after them finds the lock at 0 and decides.
    if (sp.lockFrames != 0) {
        --sp.lockFrames;
        decide = back = random = decideAll = false;
    }
    if (input_->IsKeyTriggered(kKeyF2)) ToggleStrongComputer(player);

    if (decide) {
        DecideCharacter(player, pending, local);
    } else if (back) {
        BackInCharacterStep(player);
    } else if (decideAll) {
        characterTimeUp_ = true;
    } else if (random) {
        // The tournament gets a lock of one frame: one roll in the next call and the decision in
        // the call after it. Clearing rollDelay makes the first roll come at once.
        sp.lockFrames = tournament_ ? 1 : kRandomLockFrames;
        sp.rolling = true;
        sp.rollDelay = 0;
    } else if (local) {
        // The neighbours of a cell depend on the cells visited before, so the links are chosen
        // anew from the history in each frame before a direction is applied.
        const GridLinks links = ChooseGridLinks(sp.history);
        if (!sp.rolling) {
            if (inputActive_ && !input_->IsHeld(inputPlayer, kMoveSuppress)) {
                if (input_->IsRepeated(inputPlayer, kButtonLeft)) {
                    pending = GridNeighbour(links, pending, GridMove::kLeft);
                } else if (input_->IsRepeated(inputPlayer, kButtonRight)) {
                    pending = GridNeighbour(links, pending, GridMove::kRight);
                } else if (input_->IsRepeated(inputPlayer, kButtonUp)) {
                    pending = GridNeighbour(links, pending, GridMove::kUp);
                } else if (input_->IsRepeated(inputPlayer, kButtonDown)) {
                    pending = GridNeighbour(links, pending, GridMove::kDown);
                }
            }
        } else if (sp.rollDelay == 0) {
            // A new random cell every third frame, never one of the last five.
            sp.rollDelay = 2;
            // recentRolls is a ring of the last rolls, with recentIndex at the oldest entry, the
            // next to be overwritten. The entries start at -1, which is no cell, so the first pick
            // has nothing to exclude. With 60 lock frames the rolls fall on calls 1, 4, 7 and so
            // on up to 58, 20 in all.
            pending = PickRandomCell(sp.recentRolls);
            sp.recentRolls[sp.recentIndex] = pending;
            sp.recentIndex = static_cast<uint8_t>((sp.recentIndex + 1) % kRecentRolls);
        } else {
            --sp.rollDelay;
        }
        // The style belongs to the cell it was chosen on, so moving to another cell clears both
        // the flag and its mark on the panel. The mark and kChoiceStyle must change together,
        // because FollowRemoteCursor compares the two.
        if (pending != cursors_[player].slot) {
            SetCursorCell(player, pending, true);
            info_.SetVoiceMark(static_cast<uint8_t>(player), false);
            choice.flags = static_cast<uint8_t>(choice.flags & ~kChoiceStyle);
            PlaySe(kSeMove);
        }
        choice.cell = pending;
    } else {
        FollowRemoteCursor(player);
    }
}

// Shows a remote player's cell and style as his entry gives them. SetCursorCell is told not to
// touch the special flag, since the flags of a remote player come with his entry and must not be
// worked out again here.
void CharacterSelect::FollowRemoteCursor(int player) {
    const PlayerChoice& choice = choices_[player];
    SetCursorCell(player, choice.cell, false);
    const bool style = (choice.flags & kChoiceStyle) != 0;
    if (style != info_.IsVoiceMarkSet(static_cast<uint8_t>(player))) info_.SetVoiceMark(static_cast<uint8_t>(player), style);
}

// Flips the strongest bit in one computer's record and does nothing for a human. strongCpuToggle_
// is a single value for the whole screen: while it is on, DecideCharacter leaves the strongest bit
// of the records as it is, so a bit set here outlives the decision.
void CharacterSelect::ToggleStrongComputer(int player) {
    Gumo::PlayerSettingRecord r = GetPlayerRecord(player);
    if (!r.IsCpu()) return;
    r.strength = static_cast<uint16_t>(r.strength ^ kStrongest);
    StorePlayerRecord(player, r);
    strongCpuToggle_ = (r.strength & kStrongest) != 0;
    log::Info("charaselect: strongest computer for player %d %s (notice %u)", player, strongCpuToggle_ ? "on" : "off",
              strongCpuToggle_ ? kNoticeStrongOn : kNoticeStrongOff);
    ShowNotice(strongCpuToggle_ ? kNoticeStrongOn : kNoticeStrongOff);
    PlaySe(kSeStrong);
}

// Writes the decision into the player's record and moves him on, either to the pad layout selector
// or straight to the OK stage. It serves local and remote players and forced decisions alike, so
// the record is written the same way on each path.
void CharacterSelect::DecideCharacter(int player, int8_t pending, bool local) {
    PlayerChoice& choice = choices_[player];
    Gumo::PlayerSettingRecord r = GetPlayerRecord(player);
    if (!strongCpuToggle_) {
        // Decide with the left shoulder held: the strongest computer.
        const bool held = (input_->GetHeld(0) & kStrongHold) != 0 && !characterTimeUp_;
        if (held && r.IsCpu()) {
            r.strength = static_cast<uint16_t>(r.strength | kStrongest);
            log::Info("charaselect: strongest computer for player %d (notice %u)", player, kNoticeStrongHeld);
            ShowNotice(kNoticeStrongHeld);
        } else if (!held) {
            r.strength = static_cast<uint16_t>(r.strength & ~kStrongest);
        }
        StorePlayerRecord(player, r);
    }
    cursors_[player].Decide();
    // A remote player's choice already holds the cell and flags of his machine. pending is only
    // the cell his cursor shows here, which can lag behind the entry when he moves and decides at
    // once, so it must not overwrite the choice; CharacterOkStep brings the cursor up to date
    // afterwards.
    if (local) {
        choice.cell = pending;
        choice.flags |= kChoiceDecided;
    }
    const int32_t character = GetCharacterAtGridSlot(static_cast<uint8_t>(choice.cell));
    const bool style = (choice.flags & kChoiceStyle) != 0;
    r.character = character;
    r.boost = static_cast<uint16_t>((r.boost & ~1u) | (style ? 1 : 0));
    choice.flags = static_cast<uint8_t>((choice.flags & ~kChoiceSpecial) | kChoiceConfirmed);
    // Only the type bits are replaced, which keeps the strongest bit settled above. Type 3 with
    // that bit set gives 12 + 1 = 13.
    r.strength = static_cast<uint16_t>((r.strength & ~kCpuTypeMask) |
                                       ((Gumo::CharacterCpuStrength(CheckedCharacter(character)) << kCpuTypeShift) & kCpuTypeMask));
    StorePlayerRecord(player, r);

    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    // The pad layout is asked for in the tournament, in local versus and with eight players.
    // Computers and players mapped to the keyboard have no pad to lay out and go straight to the
    // OK stage.
    const bool padLayouts = tournament_ || (g.gameType == Gumo::kGameVersus && g.playKind == Gumo::kPlayLocal) ||
                            g.gameType == Gumo::kGameEightPlayers;
    if (!padLayouts || r.IsCpu() || input_->IsPlayerMappedToKeyboard(player)) {
        okMarks_[player].Open();
        players_[player].stage = kPlayerCharacterOk;
        // Without a layout step the player is finished here, so the picker moves on and the
        // character's call is played now. With one, DecideControl does both once the layout is
        // decided.
        if (tournament_ || player == picker_) AdvancePicker(true);
        if ((r.strength & kStrongest) != 0 && !strongCpuToggle_) PlaySe(kSeStrong);
        PlayCharacterCall(player, character);
    } else {
        OpenControlSelect(player);
        players_[player].stage = kPlayerPadLayout;
        PlaySe(kSeOpen);
    }
}

// Without computers or a tournament, back leaves the whole screen, and only player 0 offline or
// the lobby owner outside league play may do so; others return without a sound. Otherwise players
// pick in turn, so back first returns to the previous picker and leaves the screen only from
// player 0 while he is the picker.
void CharacterSelect::BackInCharacterStep(int player) {
    if (!hasCpu_ && !tournament_) {
        if (!IsSessionActive()) {
            if (player != 0) return;
        } else {
            if (!IsLobbyOwner() || Gumo::GetGameSetting()->playKind == Gumo::kPlayLeague) return;
            ownerFlags_ |= kOwnerCancel;
        }
        Cancel();
        PlaySe(kSeBack);
        return;
    }
    cursors_[player].Deactivate();
    if (picker_ == 0) {
        if (player == 0) {
            Cancel();
        } else {
            cursors_[player].Activate(false);
        }
    } else if (player == picker_) {
        // The computer list covers all player slots, but IsComputer is asked only for players in
        // the match; the entries past the player count are false.
        bool computer[kMaxPlayers];
        for (int p = 0; p < kMaxPlayers; ++p) computer[p] = p < GetPlayerCount() && IsComputer(p);
        picker_ = PreviousPicker(picker_, tournament_, computer);
        ReopenCharacter(picker_);
    } else {
        ReopenCharacter(player);
    }
    PlaySe(kSeBack);
}

// Puts a player back on the grid at the cell he had chosen. DecideCharacter cleared the special
// flag, so SetCursorCell is called with updateFlag set to work it out again from that cell.
void CharacterSelect::ReopenCharacter(int player) {
    cursors_[player].Activate(true);
    okMarks_[player].Close();
    SetCursorCell(player, choices_[player].cell, true);
    info_.SetPanelDimmed(static_cast<uint8_t>(player), false);
    players_[player].stage = kPlayerCharacter;
}

// Does nothing when the players choose side by side, and stops when NextPicker gives back the same
// player, which means there is nobody left to hand over to. The team stage passes false, because
// StartTeamStage has already activated the team cursors and the character cursor must stay as it
// is.
void CharacterSelect::AdvancePicker(bool activateCursor) {
    if (!tournament_ && !hasCpu_) return;
    bool computer[kMaxPlayers];
    for (int p = 0; p < kMaxPlayers; ++p) computer[p] = p < GetPlayerCount() && IsComputer(p);
    const int next = NextPicker(picker_, GetPlayerCount(), tournament_, computer);
    if (next == picker_) return;
    picker_ = next;
    if (!activateCursor) return;
    cursors_[picker_].Activate(true);
    SetCursorCell(picker_, choices_[picker_].cell, true);
}

void CharacterSelect::OpenControlSelect(int player) {
    CharaSelect::LayerControlControlSelect& selector = controlSelects_[player];
    uint32_t value = 0;
    // A layout chosen earlier on this screen wins over the saved default, so going back and
    // deciding again does not lose it. Players other than the first start at 0.
    if (selector.IsChosen()) {
        value = selector.GetValue();
    } else if (player == 0) {
        // The user's default pad layout (bits 13-16 of the option word); a value the selector
        // does not have reads as 0.
        const uint32_t* options = Gumo::GetGameSaveOptions();
        // The four bits from bit 13 are the value: an option word of 0x6000 gives 0x6000 >> 13 =
        // 3. Missing options also give 0.
        value = options != nullptr ? (*options >> 13) & 0xF : 0;
        if (value >= CharaSelect::LayerControlControlSelect::kValues) value = 0;
    }
    selector.SetValue(value);
    info_.SetPanelDimmed(static_cast<uint8_t>(player), true);
    selector.SetHidden(false);
    selector.Open();
    selector.SetPosition(info_.GetControlSelectPosition(static_cast<uint8_t>(player)));
}

void CharacterSelect::ControlStep(int player, int inputPlayer) {
    CharaSelect::LayerControlControlSelect& selector = controlSelects_[player];
    InjectHintClicks(inputPlayer);
    if (input_->IsKeyboardPlayer(inputPlayer)) {
        float x = 0, y = 0;
        input_->GetPointerPosition(&x, &y);
        const int32_t hit = HitTestPointer(2, x, y);
        if (input_->TakeMouseClick(true)) {
            CharaSelect::LayerControlControlSelect& clicked = controlSelects_[tournament_ ? picker_ : 0];
            // Hit 11 steps left and 12 steps right. A click anywhere else, on the selector or
            // beside it, decides the layout and ends the step, as the player's stage has changed.
            if (hit == 11 || hit == 12) {
                clicked.Step(hit == 12);
                PlaySe(kSeMove);
            } else {
                DecideControl(player, true);
                return;
            }
        }
    }
    if (!inputActive_ || selector.GetState() != 2) return;
    bool decide = input_->IsTriggered(inputPlayer, kDecide);
    const bool back = input_->IsTriggered(inputPlayer, kBack);
    bool decideAll = false;
    if ((hasCpu_ && !multiHuman_) || layout_ == kLayout1P) {
        decideAll = input_->IsTriggered(inputPlayer, kDecideAll);
        if (characterTimeUp_) decide = true;
    }
    if (decide) {
        DecideControl(player, false);
    } else if (back) {
        cursors_[player].Activate(true);
        okMarks_[player].Close();
        choices_[player].flags = static_cast<uint8_t>(choices_[player].flags & ~kChoiceDecided);
        info_.SetPanelDimmed(static_cast<uint8_t>(player), false);
        selector.Close();
        SetCursorCell(player, choices_[player].cell, true);
        players_[player].stage = kPlayerCharacter;
        PlaySe(kSeBack);
    } else if (decideAll) {
        characterTimeUp_ = true;
    } else if (!input_->IsHeld(inputPlayer, kMoveSuppress)) {
        // Triggered, not repeated as on the grid: one press is one step, and holding the button
        // does not run through the layouts. Right wins when both are pressed.
        const bool right = input_->IsTriggered(inputPlayer, kButtonRight);
        if (right || input_->IsTriggered(inputPlayer, kButtonLeft)) {
            selector.Step(right);
            PlaySe(kSeMove);
        }
    }
}

// Completes the choice begun in DecideCharacter: it stores the layout, closes the selector, plays
// the character's call and hands over to the next picker. kChoicePadLayout is set only for a
// decision by button or time-up, not for one by click.
void CharacterSelect::DecideControl(int player, bool byClick) {
    CharaSelect::LayerControlControlSelect& selector = controlSelects_[player];
    const uint32_t value = selector.GetValue();
    selector.MarkChosen();
    info_.SetControlLabel(static_cast<uint8_t>(player), static_cast<uint8_t>(value));
    okMarks_[player].Open();
    if (!byClick) choices_[player].flags |= kChoicePadLayout;
    Gumo::PlayerSettingRecord r = GetPlayerRecord(player);
    // The layout takes the low seven bits of the byte; the substitute bit is carried over from the
    // old record, so choosing a layout does not change it.
    r.layout = static_cast<uint8_t>((r.layout & Gumo::kLayoutSubstitute) | (value & 0x7F));
    StorePlayerRecord(player, r);
    info_.SetPanelDimmed(static_cast<uint8_t>(player), false);
    selector.Close();
    PlayCharacterCall(player, GetCharacterAtGridSlot(static_cast<uint8_t>(choices_[player].cell)));
    players_[player].stage = kPlayerCharacterOk;
    if (tournament_ || player == picker_) AdvancePicker(true);
}

// A decided player can still take his choice back. Clearing kChoiceDecided is also what tells the
// other machines: there this same step sees the bit gone and reopens the player.
void CharacterSelect::CharacterOkStep(int player, int inputPlayer) {
    InjectHintClicks(inputPlayer);
    const PlayerChoice& choice = choices_[player];
    bool back = false;
    if (inputActive_) {
        if (!IsLocalControl(player)) {
            // After the owner's time-up a local player may no longer go back, since CharacterStep
            // would decide for him again as long as the flag stands.
            back = (choice.flags & kChoiceDecided) == 0;
        } else if (!IsSessionActive() || (ownerFlags_ & kOwnerCharacterTimeUp) == 0) {
            back = input_->IsTriggered(inputPlayer, kBack);
        }
    }
    if (back) {
        cursors_[player].Activate(true);
        okMarks_[player].Close();
        choices_[player].flags = static_cast<uint8_t>(choice.flags & ~(kChoiceDecided | kChoiceConfirmed | kChoicePadLayout));
        info_.SetPanelDimmed(static_cast<uint8_t>(player), false);
        players_[player].stage = kPlayerCharacter;
        PlaySe(kSeBack);
    } else if (!IsLocalControl(player)) {
        FollowRemoteCursor(player);
    }
}

// One frame of choosing a team, built like CharacterStep, but here decide for everyone comes
// before the rest. forced marks a decision made by the time-up, not by the player, and lets it
// pass the refusal check below.
void CharacterSelect::TeamStep(int player, int inputPlayer) {
    CharaSelect::LayerControlTeamCursor& cursor = teamCursors_[player];
    PlayerChoice& choice = choices_[player];
    InjectHintClicksTeam(inputPlayer);
    const bool local = IsLocalControl(player);
    bool decide = false, back = false, decideAll = false, forced = false;
    if (inputActive_) {
        if (!IsSessionActive()) {
            decide = input_->IsTriggered(inputPlayer, kDecide);
            back = input_->IsTriggered(inputPlayer, kBack);
            if (hasCpu_ && !multiHuman_) {
                decideAll = input_->IsTriggered(inputPlayer, kDecideAll);
                if (teamTimeUp_) decide = forced = true;
            }
        } else if (local) {
            decide = input_->IsTriggered(inputPlayer, kDecide);
            back = IsLobbyOwner() && Gumo::GetGameSetting()->playKind != Gumo::kPlayLeague &&
                   input_->IsTriggered(inputPlayer, kBack);
            if ((ownerFlags_ & kOwnerTeamTimeUp) != 0) decide = forced = true;
        } else {
            decide = (choice.flags & kChoiceTeamDecided) != 0;
        }
    }
    int8_t team = cursor.team;
    // Suit hits are 7 + team. Hovering is ignored in a frame with decide or back, so the decision
    // falls on the team the cursor already shows.
    if (local && !decide && !back && input_->IsKeyboardPlayer(inputPlayer) && input_->IsMouseInUse()) {
        float x = 0, y = 0;
        input_->GetPointerPosition(&x, &y);
        const int32_t hit = HitTestPointer(3, x, y);
        if (hit != 0) team = static_cast<int8_t>(hit - 7);
    }
    if (decideAll) {
        teamTimeUp_ = true;
    } else if (!decide && !back) {
        if (local) {
            if (inputActive_ && !input_->IsHeld(inputPlayer, kMoveSuppress)) {
                if (input_->IsRepeated(inputPlayer, kButtonLeft)) {
                    team = static_cast<int8_t>(team == 0 ? kTeams - 1 : team - 1);
                } else if (input_->IsRepeated(inputPlayer, kButtonRight)) {
                    team = static_cast<int8_t>(team == kTeams - 1 ? 0 : team + 1);
                }
            }
            if (team != cursor.team) {
                SetTeamCursor(player, team);
                PlaySe(kSeMove);
            }
            choice.team = team;
        } else if (choice.team != cursor.team) {
            SetTeamCursor(player, choice.team);
        }
    } else if (back) {
        BackInTeamStep(player);
    } else {
        // The team kept with the cursor, not one hovered in this frame.
        if (!local && choice.team != cursor.team) SetTeamCursor(player, choice.team);
        const int8_t kept = cursor.team;
        // Only a local player's own press can be refused, and then he stays in this stage without
        // a sound. A time-up must go through or the stage could not end, and a remote decision was
        // already settled on its own machine.
        if (local && !forced) {
            int32_t stages[kMaxPlayers];
            int8_t teams[kMaxPlayers];
            for (int p = 0; p < kMaxPlayers; ++p) {
                stages[p] = players_[p].stage;
                teams[p] = choices_[p].team;
            }
            if (IsTeamDecisionRefused(player, GetPlayerCount(), stages, teams, kept)) return;
        }
        cursor.Decide();
        okMarks_[player].Open();
        if (local) {
            choice.team = kept;
            choice.flags |= kChoiceTeamDecided;
        }
        Gumo::PlayerSettingRecord r = GetPlayerRecord(player);
        // The team is stored one higher than its index, so team 0 is written as 1 and team 2 as 3.
        // The other flag bits are kept.
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagTeamMask) | ((choice.team + 1) << Gumo::kFlagTeamShift));
        StorePlayerRecord(player, r);
        players_[player].stage = kPlayerTeamOk;
        if (hasCpu_ && player == picker_) AdvancePicker(false);
        PlaySe(kSeOpen);
    }
}

// Follows the same turns as BackInCharacterStep, but the last step back leads to the character
// stage, not out of the screen. The lobby owner raises kOwnerCharacterStage before going back
// himself.
void CharacterSelect::BackInTeamStep(int player) {
    if (!hasCpu_) {
        if (!IsSessionActive()) {
            if (player != 0) return;
        } else {
            if (!IsLobbyOwner()) return;
            ownerFlags_ |= kOwnerCharacterStage;
        }
        BackToCharacterStage();
    } else if (picker_ == 0 && player == 0) {
        BackToCharacterStage();
    } else if (player == picker_) {
        bool computer[kMaxPlayers];
        for (int p = 0; p < kMaxPlayers; ++p) computer[p] = p < GetPlayerCount() && IsComputer(p);
        picker_ = PreviousPicker(picker_, tournament_, computer);
        ReopenTeam(picker_);
    } else {
        ReopenTeam(player);
    }
    PlaySe(kSeBack);
}

// Setting the cursor to the team it already holds looks idle but refreshes its position, its
// arrows and the team on the info panel.
void CharacterSelect::ReopenTeam(int player) {
    teamCursors_[player].Activate();
    okMarks_[player].Close();
    SetTeamCursor(player, teamCursors_[player].team);
    players_[player].stage = kPlayerTeam;
}

void CharacterSelect::TeamOkStep(int player, int inputPlayer) {
    InjectHintClicksTeam(inputPlayer);
    PlayerChoice& choice = choices_[player];
    bool back = false;
    if (inputActive_) {
        // For a remote player the withdrawn team bit is the back press. A local player loses the
        // right to go back once the owner's team time is up, as TeamStep would force the decision
        // again.
        if (!IsLocalControl(player)) {
            back = (choice.flags & kChoiceTeamDecided) == 0;
        } else if (!IsSessionActive() || (ownerFlags_ & kOwnerTeamTimeUp) == 0) {
            back = input_->IsTriggered(inputPlayer, kBack);
        }
    }
    if (back) {
        teamCursors_[player].Activate();
        okMarks_[player].Close();
        SetTeamCursor(player, teamCursors_[player].team);
        choice.flags = static_cast<uint8_t>(choice.flags & ~kChoiceTeamDecided);
        players_[player].stage = kPlayerTeam;
        PlaySe(kSeBack);
    } else if (!IsLocalControl(player) && choice.team != teamCursors_[player].team) {
        SetTeamCursor(player, choice.team);
    }
}

// The one place that moves a character cursor, so position, slot, history and info panel stay in
// step. A negative cell leaves the cursor where it is drawn but is still stored as its slot and in
// the history, and the panel is not refreshed.
void CharacterSelect::SetCursorCell(int player, int8_t cell, bool updateFlag) {
    CharaSelect::LayerControlCharaCursor& cursor = cursors_[player];
    if (cell >= 0) cursor.SetPosition(GetCellPosition(cell));
    cursor.slot = cell;
    if (updateFlag && cell >= 0 && cell < kGridCells) {
        PlayerChoice& c = choices_[player];
        c.flags = static_cast<uint8_t>(specialFlags_[cell] > 0 ? c.flags | kChoiceSpecial : c.flags & ~kChoiceSpecial);
    }
    SelectingPlayer& sp = players_[player];
    // The history runs from newest to oldest: the entries shift from the back so that none is
    // overwritten before it is copied, and the oldest drops out.
    for (int i = kCellHistory - 1; i > 0; --i) sp.history[i] = sp.history[i - 1];
    sp.history[0] = cell;
    if (player < GetPlayerCount()) ShowPlayerInfo(player, cell);
}

void CharacterSelect::ShowPlayerInfo(int player, int8_t cell) {
    if (player >= GetPlayerCount() || cell < 0) return;
    const int32_t character = GetCharacterAtGridSlot(static_cast<uint8_t>(cell));
    if (character < 0) return;
    const auto p = static_cast<uint8_t>(player);
    info_.ShowCharacter(p, static_cast<int8_t>(character));
    info_.ShowSpec(p, cell, Gumo::GetGameSetting()->rule == 0);
    // The team cursor carries the chosen character's icon, so it is kept current here, long before
    // the team stage shows it.
    teamCursors_[player].SetTeamIcon(cell);
    if (layout_ == kLayout1P && player == 0) text_.ShowCharacterText(static_cast<uint8_t>(cell));
}

void CharacterSelect::SetTeamCursor(int player, int8_t team) {
    CharaSelect::LayerControlTeamCursor& cursor = teamCursors_[player];
    if (team >= 0) {
        char name[24];
        // The positions are numbered from 1 in blocks of kTeams per player: player 0 with team 0
        // is pos_cursor1, and player 1 with team 0 is kTeams + 1.
        std::snprintf(name, sizeof name, "pos_cursor%d", player * kTeams + team + 1);
        float pos[2] = {0, 0};
        layers_[kLayerTeamPositions].GetCast(name).GetPositionAndScale(pos, nullptr);
        cursor.SetPosition({pos[0], pos[1]});
        cursor.team = team;
        cursor.SetLeftArrowVisible(team != 0);
        cursor.SetRightArrowVisible(team != kTeams - 1);
    }
    info_.SetTeam(static_cast<uint8_t>(player), team);
}

// Both call columns of the built-in table are alike, so the style bit picks the same call.
void CharacterSelect::PlayCharacterCall(int player, int32_t character) {
    if (character < 0 || character >= kGridCells) return;
    uint32_t& handle = soundHandles_[player];
    if (handle != kSoundFail && IsSePlaying(handle)) StopSe(handle, false);
    // The call table is ordered by cell, not by character, so the character is turned back into
    // its grid slot first.
    handle = PlaySe(kCalls[GetGridSlotOfCharacter(static_cast<uint32_t>(character))]);
    if (handle != kSoundFail) FadeSeVolume(handle, kCallVolume, 0);
}

bool CharacterSelect::IsAnyCallPlaying() const {
    for (uint32_t h : soundHandles_)
        if (h != kSoundFail && IsSePlaying(h)) return true;
    return false;
}

// Takes back the decisions but keeps the local and special bits and the chosen cell. In the
// four-player layout each player's team also returns to his own index.
void CharacterSelect::ResetChoiceFlags() {
    for (int p = 0; p < kMaxPlayers; ++p) {
        choices_[p].flags = static_cast<uint8_t>(choices_[p].flags & ~(kChoiceStyle | kChoiceDecided | kChoiceConfirmed |
                                                                       kChoicePadLayout | kChoiceTeamDecided));
        if (layout_ == kLayout4P) choices_[p].team = static_cast<int8_t>(p);
    }
}

// Moves everybody from the character stage to the team stage at once. The countdown clock starts
// only in an online match, though the seconds shown are reset either way.
void CharacterSelect::StartTeamStage() {
    picker_ = 0;
    teamTimeUp_ = false;
    if (IsOnlineMatch()) {
        timerStartMs_ = GetFrameStartTimeMs();
        timerRunning_ = true;
    }
    timerSeconds_ = kCountdownSeconds;
    title_.SetMainMenuLogo(1);
    teamBg_.SetHidden(false);
    teamBg_.Open();
    const uint8_t localSlot = Gumo::GetLocalPlayerSlot();
    uint8_t counter = 1;
    for (int p = 0; p < GetPlayerCount(); ++p) {
        CharaSelect::LayerControlTeamCursor& cursor = teamCursors_[p];
        cursor.SetHidden(false);
        cursor.Activate();
        cursor.SetTeamIcon(cursors_[p].slot);
        if ((p == localSlot && hasCpu_ && !multiHuman_) || layout_ == kLayout1P) {
            cursor.ResetCursorVariant();
        } else if (IsComputer(p)) {
            // Computers are numbered in player order from 1, counting only those that reach this
            // branch: with computers in slots 1 and 3, they get variants 1 and 2.
            cursor.SetCursorVariant(counter++);
        }
        SetTeamCursor(p, static_cast<int8_t>(p));
        players_[p].stage = kPlayerTeam;
    }
    if (IsOnlineMatch()) timer_.SetPlace(1);
    hintBits_ = static_cast<uint8_t>((IsOnlineMatch() ? kHintDecide : kHintDecide | kHintReturn) |
                                     (!multiHuman_ && (hasCpu_ || layout_ == kLayout1P) ? kHintDecideAll : 0));
}

}  // namespace gumo::menu
