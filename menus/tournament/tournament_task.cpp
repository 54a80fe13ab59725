// Tournament screen (scene 30, TournamentTask; made by the scene factory of scene 30): the bracket
// of a local knock-out tournament and the road through it, one match at a time.
//
// Rules of this screen:
// - Pre-game fills the five-to-eight-player set-up (entrant count, CPU count, third-place choice,
//   one player record per entrant) and asks for scene 30. A fresh start shows the bracket, lets
//   player 0 place the people into the first-round slots (left/right choose, A places, B takes
//   back and with nothing placed leaves to pre-game, X one random slot, Start all of them at
//   random), draws the CPUs' characters and places them, and asks to confirm the bracket.
// - Each match is announced. A match with a person waits until every person has claimed a
//   controller (a pad's A, or Enter / a left click for keyboard and mouse; a pad cannot claim
//   twice; the claimer's B, or Escape / a right click for the keyboard, takes the last claim
//   back), then is played in the match scene (scene 15): the two player records, game type 4 with
//   two players, the resume block in the set-up record and scene 30 in return slot 0. A match of
//   two CPUs asks whether to watch it or let a weighted draw decide it.
// - The match scene comes back to scene 30; the new task reads the resume block (checked: a
//   block that is refused starts a fresh tournament from the set-up and says so on screen, and
//   nothing else is touched), reads the result from player records 0 and 1 and goes on. A CPU
//   match left before its end is finished by the draw. A match with a person that ended without
//   a winner counts as won by its first position.
// - After the final (and the third-place match when chosen and possible) the champion is shown;
//   then the screen leaves to the main-menu sequence (scene 5).
// - The pause menu (Start or Escape in the states 7-11 and 18-20) offers continue and quit; quit
//   leaves to scene 5 without writing the resume block.
// - Time is frames; the states 7 and 21 go on by themselves after 80 frames, the others wait for
//   the view to be idle or for input. The proceed input is A of players 0-3, Enter or a click.
//
// States (step_; the base's menu state runs beside it: 3 fade in, 7 for the whole stay, 14 fade
// to white before the match and pre-game, 11/13 fade to black before the menus, 0 leave):
//   0 fresh start: bracket in, entry arrows, slot panels, hint           -> 2
//   1 back from a match: bracket loop                                    -> 18, or 20 (third place)
//   2 entry screen (placement)                                           -> 3, or 26 (back to pre-game)
//   3 CPUs placed, placement animation started                           -> 4 (5 without CPUs)
//   4 placement animation (proceed skips)                                -> 5 when idle
//   5 confirm dialog opens (message 3)                                   -> 6
//   6 answer: yes seals the bracket -> 7; no takes back CPUs and the last person -> 2
//   7 wait 80 frames or proceed                                          -> 8, 18 (bye), 10 (third place)
//   8 incoming lines                                                     -> 9
//   9, 11 wait for the view (proceed skips)                              -> 12
//   10 third-place players set up                                        -> 11
//   12 announcement                                                      -> 13 (a person plays), 15 (CPUs)
//   13 controller claims                                                 -> 14
//   14 wait for the view, then the match starts                          -> 26 (or 18 without a record)
//   15 CPU-match dialog opens (message 5)                                -> 16
//   16 answer: yes draws the match -> 17; no watches it -> 26
//   17 drawn result on the bracket                                       -> 19, or 20 (third place)
//   18 result or bye of the match at the position                        -> 19
//   19 wait for the view (proceed skips), then the next match            -> 7, or 21 after the final
//   20 third-place result                                                -> 19
//   21 wait 80 frames or proceed                                         -> 22
//   22 champion shown                                                    -> 23
//   23 wait for proceed                                                  -> 24
//   24 wait for the view                                                 -> 25
//   25 wait for proceed, then leave                                      -> 26
//   26 finished (the base leaves once its fade has ended)
// Motions: those of the bracket view (bracket_view.h); the confirm and CPU-match questions are
//   the system dialog's (menus/boot/system_dialog.h) with the tournament's message table.
//   Background: "ingame_bg/bg_0001.narc" (background row 0).
// Leaves to: scene 15 (a match; return slot 0 := 30; writes the player records 0 and 1, the game
//   setting and the resume block first), 9 (pre-game; resume block written), 5 (the menus).
#include "menus/tournament/tournament_task.h"

#include <algorithm>
#include <cstring>

#include "menus/boot/system_dialog.h"
#include "menus/charaselect/chara_grid.h"
#include "menus/frame/background.h"
#include "menus/frame/footer_click.h"
#include "menus/frame/menu_frame.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/core/text.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/system/sound/audio_manager.h"
#include "src/graphic/tidewalk/text.h"
#include "src/system/text/mtx.h"

namespace gumo::tournament {
namespace {

using namespace gumo::menu;

static_assert(kResumeBlockSize == Gumo::kTournamentResumeSize);

constexpr uint32_t kTournamentBgm = 45;
constexpr uint32_t kChampionBgm = 36;
constexpr uint32_t kBackground = 0;  // "ingame_bg/bg_0001.narc"
constexpr uint8_t kDialogSceneLayer = 90;
constexpr uint8_t kDialogTextLayer = 85;
constexpr uint16_t kMessageConfirm = 3;
constexpr uint16_t kMessageCpuMatch = 5;

constexpr uint32_t kMaskProceed = kButtonA | kButtonPointer;
constexpr uint32_t kMaskX = kButtonX;
constexpr uint8_t kKeyEscape = 1;
constexpr uint8_t kKeyR = 19;
constexpr uint8_t kKeyReturn = 28;
constexpr uint8_t kKeySpace = 57;

// Sounds by the tournament's sound index.
constexpr int32_t kSeCursor = 2004;
constexpr int32_t kSeDecide = 2001;
constexpr int32_t kSeCancel = 2002;
constexpr int32_t kSeMenuOpen = 2003;

// Footer areas of the entry screen, in screen fractions: {id, left, top, right, bottom}.
struct EntryFooterArea {
    uint32_t id;
    float left, top, right, bottom;
};
constexpr EntryFooterArea kFooterAreas[] = {
    {50, 0.64f, 0.89f, 0.66f, 0.935f},
    {51, 0.5f, 0.89f, 0.55f, 0.935f},
    {97, 0.835f, 0.89f, 0.875f, 0.935f},
    {98, 0.745f, 0.89f, 0.785f, 0.935f},
};

bool IsMatchScene(uint32_t scene) {
    return scene == kSceneBattle2P || (scene >= kSceneBattle8P && scene <= kSceneBattle8PLast);
}

uint8_t Cut8(uint32_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

}  // namespace

TournamentTask::TournamentTask(TaskBase* parent) : OutgameTask(parent), view_(this) {
    StopAllSeImmediately();
    SetResetTargetScene(kSceneAttention);
    background_ = CreateBackground(this, kBackground);
    dialog_ = new boot::SystemDialog(this, 1, kTournamentFont, kTournamentTable);
    dialog_->SetDrawLayers(kDialogSceneLayer, kDialogTextLayer);
    bracket_.SetDisplay(&view_);
    LoadTexts();
    if (IsMatchScene(SceneSwitcher::GetPreviousScene())) {
        RestoreAfterMatch();
    } else {
        InitFromGameSetting();
        SetStep(kStepFreshStart);
    }
    for (uint8_t e = 0; e < kMaxEntrants; ++e) {
        const Gumo::PlayerSettingRecord* r = Gumo::GetPlayerSetting8P(e);
        if (r != nullptr && bracket_.entrants[e].cpuNumber == 0) view_.SetEntrantName(e, Gumo::NameOf(r->name));
    }
    PlayBgm(0, kTournamentBgm);
    StartBgm(0);
    LoadSeBanksForSet(1);
    SetPlayerDeviceMap(false);
    SetState(kStateFadeInToInput);
}

TournamentTask::~TournamentTask() {
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
    StopAllBgm(false);
    background_.reset();
}

void TournamentTask::SetPlayerDeviceMap(bool on) { Input().SetPlayerDeviceMap(on, 4); }

void TournamentTask::LoadTexts() {
    // A CPU goes by its character's name (the character table).
    message::ResText characters;
    characters.LoadFile(kCharacterTable);
    for (uint32_t id = 0; id < kCharacterSlots; ++id) {
        char16_t name[64];
        if (message::CopyMessagePlain(name, 64, characters.GetMessage(kCharacterNameGroup, id)) > 0)
            view_.SetCharacterName(id, name);
    }
    message::ResText table;
    table.LoadFile(kTournamentTable);
    for (uint32_t i = 0; i < TournamentBracketView::kMessageCount; ++i) {
        char16_t plain[128];
        if (message::CopyMessagePlain(plain, 128, table.GetMessage(0, i)) == 0 && plain[0] == 0) continue;
        view_.SetMessage(i, std::u16string(plain));
    }
}

void TournamentTask::SetStep(uint16_t step) {
    step_ = step;
    framesInStep_ = 0;
}

uint32_t TournamentTask::HitTestPointer(int, int) { return kHitNone; }

void TournamentTask::SetInput(CommonInput* input) {
    OutgameTask::SetInput(input);
    if (dialog_ != nullptr) dialog_->SetInput(input);
}

void TournamentTask::OnDecide(int32_t) {
    decided = false;
    SetState(kStateInputLoop);
}

void TournamentTask::Update() {
    OutgameTask::Update();
    if (view_.IsLoaded()) {
        if (view_.IsPauseMenuOpen()) {
            UpdatePauseMenu();
        } else {
            Step();
        }
    }
    if (!view_.IsPauseMenuOpen()) view_.Update();
    ++framesInStep_;
}

bool TournamentTask::Proceed() {
    for (int p = 0; p < 4; ++p)
        if (Input().IsTriggered(p, kMaskProceed)) return true;
    return Input().IsKeyTriggered(kKeyReturn) || Input().TakeMouseClick(false);
}

void TournamentTask::Step() {
    // The pause is asked for after the handlers of the match road's states (the state this frame
    // began in), whatever state the handler went on to.
    const uint32_t handled = step_;
    switch (step_) {
        case kStepFreshStart: {
            bracket_.ShowAllResults(Target());
            view_.PlayBracketIn();
            view_.ShowEntryArrow();
            for (uint8_t s = 0; s < kSlotCount; ++s) view_.SetSlotPanel(s, bracket_.slots[s].empty);
            view_.ShowEntryHint();
            SetStep(kStepEntry);
            break;
        }
        case kStepBackFromMatch:
            view_.PlayBracketLoop();
            SetStep(bracket_.thirdPlaceNow ? kStepThirdPlaceResult : kStepResult);
            break;
        case kStepEntry:
            EntryStep();
            break;
        case kStepPlaceCpus:
            PlaceCpus();
            break;
        case kStepCpuPlacement:
            if (Proceed()) view_.SkipWait();
            if (view_.IsIdle()) SetStep(kStepConfirmOpen);
            break;
        case kStepConfirmOpen:
            dialog_->Setup(0, kMessageConfirm, 2);
            dialog_->Open();
            dialog_->SetAllPlayersInput(false);
            dialog_->SetPlayerInput(0, true);
            SetStep(kStepConfirmAnswer);
            break;
        case kStepConfirmAnswer:
            ConfirmAnswer();
            break;
        case kStepNextMatch:
            if (framesInStep_ >= kAutoProceedFrames || Proceed()) NextMatch();
            break;
        case kStepIncomingLines:
            view_.AnimateMatchLines(bracket_.round, bracket_.match, bracket_.matchSlots);
            SetStep(kStepWaitLines);
            break;
        case kStepWaitLines:
        case kStepWaitThirdLines:
            if (Proceed()) view_.SkipWait();
            if (view_.IsIdle()) SetStep(kStepAnnounce);
            break;
        case kStepThirdPlaceSetUp:
            ThirdPlaceSetUp();
            break;
        case kStepAnnounce:
            Announce();
            break;
        case kStepClaims:
            ClaimStep();
            break;
        case kStepWaitClaims:
            if (view_.IsIdle()) StartMatch();
            break;
        case kStepCpuMatchOpen:
            if (!view_.IsIdle()) break;
            dialog_->Setup(0, kMessageCpuMatch, 2);
            dialog_->Open();
            dialog_->SetAllPlayersInput(true);
            SetStep(kStepCpuMatchAnswer);
            break;
        case kStepCpuMatchAnswer:
            CpuMatchAnswer();
            break;
        case kStepDrawnResult:
            if (view_.IsIdle()) DrawnResult();
            break;
        case kStepResult:
            ShowResult();
            break;
        case kStepWaitResult:
            WaitResult();
            break;
        case kStepThirdPlaceResult:
            ThirdPlaceResult();
            break;
        case kStepBeforeChampion:
            if (framesInStep_ >= kAutoProceedFrames || Proceed()) SetStep(kStepChampion);
            break;
        case kStepChampion:
            if (view_.IsIconLoadDone()) ShowChampionStep();
            break;
        case kStepChampionShown:
            if (!Proceed()) break;
            view_.CloseChampion();
            view_.HideHint();
            PlaySe(kSeDecide);
            SetStep(kStepChampionClosing);
            break;
        case kStepChampionClosing:
            if (!view_.IsIdle()) break;
            view_.ShowEndHint();
            SetStep(kStepEnd);
            break;
        case kStepEnd:
            if (!Proceed()) break;
            view_.HideHint();
            PlaySe(kSeDecide);
            nextScene = kSceneMainMenu;
            SetState(kStateLeaving);
            stopMusicOnLeave = true;
            SetStep(kStepFinished);
            break;
        default:
            break;
    }
    switch (handled) {
        case kStepNextMatch:
        case kStepIncomingLines:
        case kStepWaitLines:
        case kStepThirdPlaceSetUp:
        case kStepWaitThirdLines:
        case kStepResult:
        case kStepWaitResult:
        case kStepThirdPlaceResult:
            CheckPauseRequest();
            break;
        default:
            break;
    }
}

// ---- Set-up of the bracket

void TournamentTask::InitFromGameSetting() {
    const Gumo::GameSetting8PRecord& s = *Gumo::GetGameSetting8P();
    uint8_t characters[kMaxEntrants] = {};
    for (uint8_t e = 0; e < kMaxEntrants; ++e) {
        const int32_t id = menu::charasel::CheckedCharacter(s.players[e].character);
        const uint32_t slot = menu::charasel::GetGridSlotOfCharacter(static_cast<uint32_t>(id));
        characters[e] = static_cast<uint8_t>(slot < kCharacterSlots ? slot : 0);
    }
    bracket_.InitFresh(s.playerCount, s.cpuCount, s.tournamentFlag != 0, characters);
}

void TournamentTask::ShowEntrantMark(uint8_t slot, uint8_t entrant) {
    if (entrant >= kMaxEntrants) return;
    const TournamentEntrant& e = bracket_.entrants[entrant];
    view_.SetMark(slot, entrant, e.cpuNumber, e.character);
    view_.ShowMark(slot, true);
}

void TournamentTask::EntryStep() {
    const uint8_t people = static_cast<uint8_t>(bracket_.entrantCount - bracket_.cpuCount);
    if (!view_.IsIdle()) {
        if (bracket_.placedCount < people) ShowEntrantMark(bracket_.cursor, bracket_.placedCount);
        view_.PlaceEntryCursor(bracket_.cursor, false, false);
        return;
    }
    UpdateEntryPointer();
    bool randomAll = false;
    while (bracket_.placedCount < people && bracket_.placedCount < kMaxEntrants) {
        if (randomAll) {
            bracket_.cursor = bracket_.PickRandomFreeSlot();
            bracket_.PlaceEntrant();
            continue;
        }
        if (Input().IsTriggered(0, kButtonA)) {
            PlaySe(kSeDecide);
            bracket_.PlaceEntrant();
        } else if (Input().IsTriggered(0, kButtonB)) {
            PlaySe(kSeCancel);
            if (!bracket_.UndoPlacement()) {
                LeaveToPreGameSettings();
                return;
            }
        } else if (Input().IsTriggered(0, kMaskX) || Input().IsTriggered(0, kButtonStart)) {
            PlaySe(kSeDecide);
            if (bracket_.cursor < kSlotCount) view_.ShowMark(bracket_.cursor, false);
            bracket_.cursor = bracket_.PickRandomFreeSlot();
            bracket_.PlaceEntrant();
            randomAll = Input().IsTriggered(0, kButtonStart);
            if (randomAll) continue;
        } else if (Input().IsTriggered(0, kButtonLeft) || Input().IsTriggered(0, kButtonRight)) {
            if (bracket_.cursor < kSlotCount) view_.ShowMark(bracket_.cursor, false);
            bracket_.MoveCursor(Input().IsTriggered(0, kButtonLeft) ? -1 : +1);
            PlaySe(kSeCursor);
        }
        break;
    }
    if (bracket_.placedCount >= people) {
        view_.HideEntryArrow();
        view_.HideHint();
        SetStep(kStepPlaceCpus);
        return;
    }
    ShowEntrantMark(bracket_.cursor, bracket_.placedCount);
    view_.PlaceEntryCursor(bracket_.cursor, bracket_.cursor != 0, bracket_.cursor + 1 < bracket_.entrantCount);
}

void TournamentTask::UpdateEntryPointer() {
    float x = 0, y = 0;
    Input().GetPointerPosition(&x, &y);
    const uint16_t slot = view_.HitTestEntrySlot(x, y);
    if (Input().IsMouseInUse() && slot < kSlotCount && bracket_.IsSlotFree(static_cast<uint8_t>(slot)) &&
        slot != bracket_.cursor) {
        if (bracket_.cursor < kSlotCount) view_.ShowMark(bracket_.cursor, false);
        bracket_.cursor = static_cast<uint8_t>(slot);
        PlaySe(kSeCursor);
    }
    uint32_t area = 0;
    for (const EntryFooterArea& a : kFooterAreas)
        if (x > a.left * 1920 && x < a.right * 1920 && y > a.top * 1080 && y < a.bottom * 1080) area = a.id;
    // The random hint answers over all of its glyph and label, wherever the footer draws it.
    if (menu::IsPointerOnFooterHint(Input(), view_.GetMenuFrame(), menu::kFooterHintRandom)) area = 50;
    uint32_t press = 0;
    if (Input().TakeMouseClick(true)) {
        if (slot == bracket_.cursor) press = kButtonA;
        else if (area == 50) press = kMaskX;
        else if (area == 51) press = kButtonStart;
        else if (area == 97) press = kButtonA;
        else if (area == 98) press = kButtonB;
    }
    if (Input().IsKeyTriggered(kKeySpace)) press |= kButtonStart;
    if (Input().IsKeyTriggered(kKeyR)) press |= kMaskX;
    if (press != 0) Input().KeepPointerDevice(press);
}

void TournamentTask::PlaceCpus() {
    if (bracket_.cpuCount == 0) {
        SetStep(kStepConfirmOpen);
        return;
    }
    uint8_t landed[kSlotCount] = {};
    uint8_t n = 0;
    for (uint8_t i = 0; i < bracket_.cpuCount; ++i) {
        const uint8_t e = static_cast<uint8_t>(bracket_.entrantCount - bracket_.cpuCount + i);
        if (e >= kMaxEntrants) break;
        bracket_.entrants[e].character = bracket_.PickCpuCharacter(e);
        bracket_.cursor = bracket_.LowestFreeSlot();
        if (bracket_.cursor >= kSlotCount) break;
        landed[n++] = bracket_.cursor;
        bracket_.PlaceEntrant();
    }
    view_.AnimateCpuPlacement(n, landed);
    SetStep(kStepCpuPlacement);
}

void TournamentTask::ConfirmAnswer() {
    if (!dialog_->IsClosed()) return;
    if (dialog_->GetCursor() == boot::SystemDialog::kCursorYes) {
        bracket_.SealLeaves();
        SetStep(kStepNextMatch);
        return;
    }
    const uint8_t people = static_cast<uint8_t>(bracket_.entrantCount - bracket_.cpuCount);
    while (bracket_.placedCount > 0 && bracket_.placedCount >= people) {
        if (!bracket_.UndoPlacement()) {
            LeaveToPreGameSettings();
            return;
        }
    }
    view_.ShowEntryArrow();
    view_.ShowEntryHint();
    SetStep(kStepEntry);
}

// ---- Matches

void TournamentTask::NextMatch() {
    if (bracket_.thirdPlaceNow) {
        SetStep(kStepThirdPlaceSetUp);
        return;
    }
    bracket_.matchCount = bracket_.CollectParticipants(bracket_.Find(bracket_.round, bracket_.match), bracket_.matchSlots);
    SetStep(bracket_.matchCount >= 2 ? kStepIncomingLines : kStepResult);
}

void TournamentTask::ThirdPlaceSetUp() {
    bracket_.matchSlots[0] = bracket_.thirdPlace.child[0];
    bracket_.matchSlots[1] = bracket_.thirdPlace.child[1];
    bracket_.matchCount = 2;
    for (uint8_t i = 0; i < 2; ++i) {
        const uint8_t e = EntrantOfSlot(bracket_.matchSlots[i]);
        const TournamentEntrant& t = bracket_.entrants[e];
        view_.SetMark(static_cast<uint8_t>(8 + i), e, t.cpuNumber, t.character);
        view_.ShowMark(static_cast<uint8_t>(8 + i), true);
        view_.SetIcon(static_cast<uint8_t>(kThirdPlacePosition + i), e, t.cpuNumber, t.character);
        view_.ShowIcon(static_cast<uint8_t>(kThirdPlacePosition + i), true);
    }
    view_.AnimateThirdPlaceLines();
    SetStep(kStepWaitThirdLines);
}

uint8_t TournamentTask::EntrantOfSlot(uint8_t slot) const {
    const uint8_t e = slot < kSlotCount ? bracket_.slots[slot].entrant : 0;
    return e < kMaxEntrants ? e : 0;
}

void TournamentTask::Announce() {
    claimIndex_ = 0;
    uint8_t people = 0;
    for (uint8_t i = 0; i < 2; ++i) {
        const uint8_t e = EntrantOfSlot(bracket_.matchSlots[i]);
        matchCpu_[i] = bracket_.entrants[e].cpuNumber;
        claimers_[i] = 0;
        view_.LoadMatchPlayer(i, bracket_.entrants[e].character, e, matchCpu_[i]);
        if (matchCpu_[i] == 0) ++people;
    }
    if (bracket_.thirdPlaceNow) {
        view_.AnnounceThirdPlaceMatch();
    } else {
        view_.AnnounceMatch(bracket_.round, bracket_.match, bracket_.CountRemainingMatches() < 2);
    }
    if (people > 0) {
        SetPlayerDeviceMap(true);
        SetStep(kStepClaims);
    } else {
        SetStep(kStepCpuMatchOpen);
    }
}

void TournamentTask::ClaimStep() {
    if (!view_.IsIdle()) return;
    while (claimIndex_ < bracket_.matchCount && matchCpu_[claimIndex_] != 0) {
        view_.ShowClaimPrompt(false);
        ++claimIndex_;
    }
    if (claimIndex_ >= bracket_.matchCount) {
        view_.CloseAnnouncement();
        SetStep(kStepWaitClaims);
        return;
    }
    if (!view_.IsClaimWaiting(claimIndex_) && !view_.IsClaimUnmarking(claimIndex_)) {
        view_.PlayClaimWait(claimIndex_);
        view_.ShowClaimPrompt(true);
        view_.SetClaimPromptNumber(EntrantOfSlot(bracket_.matchSlots[claimIndex_]) + 1u);
    }
    // A claim: the first pad whose A was pressed, else Enter or a left click for keyboard and mouse.
    uint32_t device = 0xFF;
    for (uint32_t p = 0; p < 4 && device == 0xFF; ++p)
        if (Input().IsTriggered(static_cast<int>(p), kButtonA)) device = p;
    if (device == 0xFF && (Input().IsKeyTriggered(kKeyReturn) || Input().TakeMouseClick(true))) device = kKeyboardDevice;
    if (device != 0xFF) {
        for (uint8_t i = 0; i < claimIndex_; ++i)
            if (matchCpu_[i] == 0 && claimers_[i] == device) device = 0xFF;  // one device, one person
    }
    if (device != 0xFF) {
        view_.SetClaimDevice(claimIndex_, device == kKeyboardDevice, device);
        PlaySe(kSeDecide);
        claimers_[claimIndex_] = static_cast<uint8_t>(device);
        view_.PlayClaimEntry(claimIndex_);
        view_.PlayClaimMark(claimIndex_);
        ++claimIndex_;
        return;
    }
    // A take-back: the last earlier person's own device cancels.
    uint32_t cancel = 0xFF;
    for (uint32_t p = 0; p < 4 && cancel == 0xFF; ++p)
        if (Input().IsTriggered(static_cast<int>(p), kButtonB)) cancel = p;
    if (cancel == 0xFF && (Input().IsKeyTriggered(kKeyEscape) || Input().TakeRightClick(true))) cancel = kKeyboardDevice;
    if (cancel == 0xFF) return;
    for (int i = claimIndex_ - 1; i >= 0; --i) {
        if (matchCpu_[i] != 0) continue;
        if (claimers_[i] != cancel) break;
        PlaySe(kSeCancel);
        view_.PlayClaimEntry(claimIndex_);
        claimIndex_ = static_cast<uint8_t>(i);
        view_.PlayClaimUnmark(claimIndex_);
        break;
    }
}

void TournamentTask::StartMatch() {
    MatchRecord* x = bracket_.CurrentRecord();
    if (x == nullptr) {
        SetStep(kStepResult);
        return;
    }
    Gumo::SetupVersusMatch(Gumo::GetGameSetting()->rule, 2, 0);
    uint8_t people = 0;
    int keyboardPlayer = -1;
    for (uint32_t i = 0; i < kPlayersPerMatch; ++i) {
        const uint8_t e = EntrantOfSlot(bracket_.matchSlots[i]);
        const Gumo::PlayerSettingRecord& source = *Gumo::GetPlayerSetting8P(e);
        Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(i);
        Gumo::CopyName(r.name, source.name, Gumo::kNameLength);
        Gumo::CopyName(r.name2, source.name2, Gumo::kNameLength);
        const uint8_t cpu = bracket_.entrants[e].cpuNumber;
        r.flags = static_cast<Gumo::u16>((r.flags & ~(Gumo::kFlagCpuMask | Gumo::kFlagHandicapMask)) |
                                         ((cpu << Gumo::kFlagCpuShift) & Gumo::kFlagCpuMask) |
                                         (source.flags & Gumo::kFlagHandicapMask));
        const int32_t character = menu::charasel::GetCharacterAtGridSlot(bracket_.entrants[e].character);
        const Gumo::u16 type = Gumo::CharacterCpuStrength(character < 0 ? 0 : character);
        r.strength = static_cast<Gumo::u16>((r.strength & 3) | ((type & 0xF) << 2));
        r.character = character < 0 ? 0 : character;
        r.pad = cpu != 0 ? 0 : claimers_[i];
        r.layout = static_cast<Gumo::u8>((r.layout & 0x80) | (source.layout & 0x7F));
        Gumo::SetPlayerSetting(i, r);
        if (cpu == 0) {
            ++people;
            if (claimers_[i] >= 4) keyboardPlayer = static_cast<int>(i);
        }
    }
    if (people == 0) {
        SetPlayerDeviceMap(false);
    } else if (keyboardPlayer >= 0) {
        SetPlayerDeviceMap(true);
        // The keyboard plays as the lowest input player 1-3 that neither match player uses.
        for (uint8_t n = 1; n <= 3; ++n) {
            if (Gumo::GetPlayerSetting(0)->pad == n || Gumo::GetPlayerSetting(1)->pad == n) continue;
            if (Input::InputPf* pf = GetInputPf()) pf->SetPlayerToKeyboard(n);
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(static_cast<uint32_t>(keyboardPlayer));
            r.pad = n;
            Gumo::SetPlayerSetting(static_cast<uint32_t>(keyboardPlayer), r);
            break;
        }
    }
    SaveResumeBlock();
    SceneSwitcher::SetReturnScene(SceneSwitcher::GetCurrentScene(), 0);
    nextScene = kSceneBattle2P;
    SetState(kStateFadeOutWhite);
    StopAllBgm(true);
    log::Info("tournament: round %u match %u%s starts", bracket_.round, bracket_.match,
              bracket_.thirdPlaceNow ? " (third place)" : "");
    SetStep(kStepFinished);
}

void TournamentTask::CpuMatchAnswer() {
    if (!dialog_->IsClosed()) return;
    if (dialog_->GetCursor() == boot::SystemDialog::kCursorYes) {
        uint32_t weights[kMaxEntrants];
        ComputeWeights(weights);
        bracket_.SimulateCpuMatch(bracket_.CurrentRecord(), bracket_.matchCount, bracket_.matchSlots, weights, Target());
        view_.CloseAnnouncement();
        view_.SkipWait();
        SetStep(kStepDrawnResult);
        return;
    }
    StartMatch();
    view_.CloseAnnouncement();
    view_.SkipWait();
}

void TournamentTask::DrawnResult() {
    if (bracket_.thirdPlaceNow) {
        view_.CloseThirdPlaceVersus();
        SetStep(kStepThirdPlaceResult);
        return;
    }
    MatchRecord* x = bracket_.Find(bracket_.round, bracket_.match);
    bracket_.matchCount = bracket_.CollectParticipants(x, bracket_.matchSlots);
    view_.CloseVersus(bracket_.round, bracket_.match);
    if (x != nullptr && x->winner <= 1) {
        bracket_.ShowWinnerIcon(bracket_.round, bracket_.match, EntrantOfSlot(bracket_.matchSlots[x->winner]));
        view_.AnimateResultLines(bracket_.round, bracket_.match, bracket_.matchSlots, x->winner);
        const uint8_t p = BracketPosition(bracket_.round, bracket_.match);
        view_.SetScoreText(p, x->shown[0], x->shown[1], Target().SetsMode());
    }
    SetStep(kStepWaitResult);
}

void TournamentTask::ShowResult() {
    MatchRecord* x = bracket_.Find(bracket_.round, bracket_.match);
    bracket_.matchCount = bracket_.CollectParticipants(x, bracket_.matchSlots);
    if (x == nullptr) {
        SetStep(kStepWaitResult);
        return;
    }
    if (bracket_.matchCount < 2) {
        const int slot = bracket_.SettleBye(x);
        if (slot >= 0) {
            bracket_.ShowWinnerIcon(bracket_.round, bracket_.match, EntrantOfSlot(static_cast<uint8_t>(slot)));
            view_.AnimateByeLine(bracket_.round, bracket_.match, static_cast<uint8_t>(slot));
        }
    } else {
        const uint8_t w = x->winner <= 1 ? x->winner : 0;
        bracket_.ShowWinnerIcon(bracket_.round, bracket_.match, EntrantOfSlot(bracket_.matchSlots[w]));
        view_.CloseVersus(bracket_.round, bracket_.match);
        view_.AnimateResultLines(bracket_.round, bracket_.match, bracket_.matchSlots, w);
        view_.SetScoreText(BracketPosition(bracket_.round, bracket_.match), x->shown[0], x->shown[1],
                           Target().SetsMode());
    }
    SetStep(kStepWaitResult);
}

void TournamentTask::ThirdPlaceResult() {
    const MatchRecord& t = bracket_.thirdPlace;
    const uint8_t w = t.winner <= 1 ? t.winner : 0;
    view_.CloseThirdPlaceVersus();
    const uint8_t p = static_cast<uint8_t>(kThirdPlacePosition + w);
    view_.SetScoreText(p, t.shown[0], t.shown[1], Target().SetsMode());
    view_.ShowScoreText(p, true);
    view_.SetMarkLost(static_cast<uint8_t>(8 + w), false);
    view_.SetMarkLost(static_cast<uint8_t>(8 + (1 - w)), true);
    SetStep(kStepWaitResult);
}

void TournamentTask::WaitResult() {
    if (Proceed()) view_.SkipWait();
    if (!view_.IsIdle()) return;
    if (bracket_.AdvanceToNextMatch()) {
        SetStep(kStepNextMatch);
        return;
    }
    const int champion = bracket_.ChampionSlot();
    if (champion >= 0) {
        view_.LoadChampion(bracket_.entrants[EntrantOfSlot(static_cast<uint8_t>(champion))].character);
        LoadBgm(1, kChampionBgm, false);
        StopAllBgm(true);
    }
    log::Info("tournament: over, champion slot %d", champion);
    SetStep(kStepBeforeChampion);
}

void TournamentTask::ShowChampionStep() {
    const int champion = bracket_.ChampionSlot();
    if (champion >= 0) {
        const uint8_t e = EntrantOfSlot(static_cast<uint8_t>(champion));
        const Gumo::PlayerSettingRecord* r = Gumo::GetPlayerSetting8P(e);
        const uint8_t cpu = bracket_.entrants[e].cpuNumber;
        view_.SetChampionCpu(cpu);
        if (cpu == 0 && r != nullptr) view_.SetChampionName(Gumo::NameOf(r->name));
        view_.ShowChampion(e, bracket_.entrants[e].character);
        view_.ShowChampionHint();
    }
    SetStep(kStepChampionShown);
}

void TournamentTask::LeaveToPreGameSettings() {
    SaveResumeBlock();
    nextScene = kScenePreGameSetting;
    SetState(kStateFadeOutWhite);
    StopAllBgm(true);
    SetStep(kStepFinished);
}

// ---- Pause menu

void TournamentTask::CheckPauseRequest() {
    bool start = false;
    for (int p = 0; p < 4; ++p) start = start || Input().IsTriggered(p, kButtonStart);
    if (!start && !Input().IsKeyTriggered(kKeyEscape)) return;
    PlaySe(kSeMenuOpen);
    view_.OpenPauseMenu();
}

void TournamentTask::UpdatePauseMenu() {
    view_.UpdatePauseMenuAnimation();
    UpdatePausePointer();
    if (!view_.IsPauseDecided()) {
        int move = 0;
        for (int p = 0; p < 4; ++p) {
            if (Input().IsTriggered(p, kButtonUp)) --move;
            if (Input().IsTriggered(p, kButtonDown)) ++move;
        }
        if (move != 0) {
            int cursor = view_.GetPauseCursor() + (move < 0 ? -1 : 1);
            if (cursor < 0) cursor = 1;
            if (cursor > 1) cursor = 0;
            view_.SetPauseCursor(cursor);
            PlaySe(kSeCursor);
            return;
        }
        bool decide = Input().IsKeyTriggered(kKeyReturn) || Input().TakeMouseClick(false);
        bool start = false;
        for (int p = 0; p < 4; ++p) {
            decide = decide || Input().IsTriggered(p, kButtonA);
            start = start || Input().IsTriggered(p, kButtonStart);
        }
        if (start) view_.SetPauseCursor(0);
        if (decide || start) {
            view_.PressPauseItem();
            PlaySe(kSeDecide);
        }
        return;
    }
    if (!view_.IsPausePressDone()) return;
    const int item = view_.GetPauseCursor();
    view_.ClosePauseMenu();
    if (item == 1) {
        nextScene = kSceneMainMenu;
        stopMusicOnLeave = true;
        SetState(kStateLeaving);
        SetStep(kStepFinished);
    }
}

void TournamentTask::UpdatePausePointer() {
    if (!Input().IsMouseInUse()) return;
    float x = 0, y = 0;
    Input().GetPointerPosition(&x, &y);
    const int item = view_.HitTestPauseItem(x, y);
    if (item >= 0 && item != view_.GetPauseCursor() && !view_.IsPauseDecided()) {
        view_.SetPauseCursor(item);
        PlaySe(kSeCursor);
    }
    if (item >= 0 && item == view_.GetPauseCursor() && Input().TakeMouseClick(true)) Input().KeepPointerDevice(kButtonA);
}

// ---- Resume block and results

MatchTarget TournamentTask::Target() const {
    MatchTarget t;
    const uint32_t rule = Gumo::GetGameSetting()->rule;
    if (rule == 0) {
        const Gumo::FeverModeSetting& f = *Gumo::GetFeverModeSetting();
        t.points = f.winsToTakeSet;
        t.sets = f.setsToWin;
    } else if (rule == 1) {
        const Gumo::Gumo2ModeSetting& c = *Gumo::GetGumo2ModeSetting();
        t.points = c.winsToTakeSet;
        t.sets = c.setsToWin;
    }
    if (t.points < 1) t.points = 1;
    if (t.sets < 1) t.sets = 1;
    return t;
}

void TournamentTask::ComputeWeights(uint32_t weights[kMaxEntrants]) const {
    for (uint8_t e = 0; e < kMaxEntrants; ++e) {
        const int32_t character = menu::charasel::GetCharacterAtGridSlot(bracket_.entrants[e].character);
        const Gumo::PlayerSettingRecord* r = Gumo::GetPlayerSetting8P(e);
        const uint32_t level = r != nullptr ? static_cast<uint32_t>(r->HandicapLevel()) : 2u;
        weights[e] = EntrantWeight(Gumo::CharacterCpuStrength(character < 0 ? 0 : character), level);
    }
}

void TournamentTask::SaveResumeBlock() {
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.gameType = Gumo::kGameEightPlayers;
    g.playKind = Gumo::kPlayLocal;
    g.playerCount = 2;
    Gumo::SetGameSetting(g);
    Gumo::GameSetting8PRecord s = *Gumo::GetGameSetting8P();
    bracket_.WriteResumeBlock(s.tournamentResume);
    s.bracketRound = bracket_.round;
    s.bracketMatch = bracket_.match;
    for (int i = 0; i < kPlayersPerMatch; ++i) s.seats[i] = EntrantOfSlot(bracket_.matchSlots[i]);
    Gumo::SetGameSetting8P(s);
}

void TournamentTask::RestoreAfterMatch() {
    const Gumo::GameSetting8PRecord& s = *Gumo::GetGameSetting8P();
    const ResumeError error = bracket_.ReadResumeBlock(s.tournamentResume, sizeof s.tournamentResume);
    if (error != ResumeError::kNone) {
        log::Warn("tournament: the stored tournament is refused (%s); a new tournament begins", ResumeErrorName(error));
        resumeRefused_ = true;
        InitFromGameSetting();
        view_.ShowNotice(view_.GetMessage(6));
        SetStep(kStepFreshStart);
        return;
    }
    bracket_.ShowAllResults(Target());
    bracket_.ShowEntrantProgress();
    ReadMatchResult();
    for (uint8_t slot = 0; slot < kSlotCount; ++slot) {
        view_.SetSlotPanel(slot, bracket_.slots[slot].empty);
        if (bracket_.slots[slot].empty) continue;
        const uint8_t e = EntrantOfSlot(slot);
        view_.SetIcon(slot, e, bracket_.entrants[e].cpuNumber, bracket_.entrants[e].character);
        view_.ShowIcon(slot, true);
    }
    SetStep(kStepBackFromMatch);
}

void TournamentTask::ReadMatchResult() {
    MatchRecord* x = bracket_.CurrentRecord();
    if (x == nullptr) return;
    const MatchTarget target = Target();
    uint8_t winner = kNoWinner;
    uint8_t rounds[2], sets[2], shown[2];
    bool bothCpu = true;
    for (uint32_t i = 0; i < 2; ++i) {
        const Gumo::PlayerSettingRecord& r = *Gumo::GetPlayerSetting(i);
        if ((r.flags & Gumo::kFlagSetWon) != 0 && winner == kNoWinner) winner = static_cast<uint8_t>(i);
        rounds[i] = Cut8(r.roundWins);
        sets[i] = Cut8(r.setsWon);
        shown[i] = target.SetsMode() ? sets[i] : rounds[i];
        bothCpu = bothCpu && r.IsCpu();
    }
    TournamentBracket::StoreResult(x, winner == kNoWinner ? 0 : winner, rounds, sets, shown);
    const uint8_t goal = target.Shown();
    if (bothCpu && shown[0] < goal && shown[1] < goal) {
        uint32_t weights[kMaxEntrants];
        ComputeWeights(weights);
        bracket_.SimulateCpuMatch(x, 2, bracket_.matchSlots, weights, target);
        return;
    }
    if (winner == kNoWinner) {
        log::Warn("tournament: round %u match %u ended without a winner; it counts as won by position 0",
                  bracket_.round, bracket_.match);
    }
}

TaskBase* CreateTournamentTask(TaskBase* parent) { return new TournamentTask(parent); }

void RegisterTournamentScene() { RegisterSceneFactory(kSceneTournament, CreateTournamentTask); }

}  // namespace gumo::tournament
