// Character select: the root task of scene 8 (CreateCharacterSelect, the scene factory), made
// after a menu, a waiting room or the solo menu has written the coming match into the
// game-setting store. One to eight players choose a character on the 24-cell grid; on a local
// versus or in the tournament a pad button layout; with three or four players a team. Then the
// choices go into the player records and the screen asks for the next scene.
//
// Rules of this screen:
// - Its layout follows the store: the tournament (game type 4) shows eight panels and only its
//   people select; otherwise one, two or four panels for one, two, or three and four players.
// - Who steers which cursor: with several people and no computer players each person his own;
//   one person with computer players picks his own character, then one for each computer in
//   player order (the picker); in the tournament the main player picks for everybody; online
//   every machine steers its own player and shows the others as the lobby's queue tells.
// - Each frame, in this order: the online guards (chara_online.cpp), the other members' entries,
//   every control's Update (chara_controls.h), the leave sync and the owner's flags, the stage
//   step, the players' steps (from the character stage on), the footer hints, this machine's
//   entry, the frame's key or pad glyphs.
// - Leaving writes handicap 2 into all eight records and, for the selecting players, the
//   character, team bits (four-player layout only) and style bit.
// - Time is frames, the online countdown too (30 seconds are 1800 frames).
// - Records read at start-up are checked: a character id outside the roster is character 0.
//
// States (stage_):
//   0  kStageLoad             archives, scenes, controls -> 1
//   1  kStageOpen             title and info panel play "in" -> 2
//   2  kStageSetUpCharacters  every panel shows its player's cell -> 3
//   3  kStageFadeIn           waits for the fade to normal and the end of the title's and the
//                             panels' motions -> 4
//   4  kStageCharacters       the players' steps; once all decided (online: the owner says so)
//                             -> 6, or -> 11 (cancel)
//   6  kStageCharactersDone   20 frames; four-player layout -> 7, else once no call plays -> 10
//   7  kStageStartTeams       team cursors on their teams -> 8
//   8  kStageTeams            once all decided -> 9; online the owner may send everybody -> 3
//   9  kStageTeamsDone        20 frames once no call plays; everyone on one team: each on his
//                             own -> 10
//   10 kStageLeave            waits for sync 51, fades to black, writes the records -> 12
//   11 kStageCancel           waits for sync 51, fades to black, back to the scene before -> 12
//   12 kStageGone             nothing
// Motions (icon scene "charaselect_icon" on draw layer 89, layout scene "charaselect_Np" on 90):
//   title "index_charaselect_Np" "in" (waited in stage 3), "out"; "chara_info" "in" (waited in
//   stage 3), "out", "pos_1p"/"pos_2p"/"pos_4p"; "chara_icon" "pos_1_2p"/"pos_4p", "in", "loop",
//   "out"; "pos_chara_cursor" "pos_1_2p"/"pos_4p"; "chara_cursor" the stack labels ("1p",
//   "1_2p", ..."5_6_7_8p"); "chara_cursor_p" "1p".."8p", "loop_on", "loop_off"; "mark_ok" "in",
//   "out"; "control_select" "in", "out", "press_r", "press_l"; "message_window" "in", "out";
//   "teamselecct_bg" "in", "out"; "team_cursor_icon" "1p".."8p", "loop_on", "loop_off", "press";
//   "arrow" "loop"; "time" "pos_chara", "pos_team", "in", "out". The controls wait for the ends
//   of "in"/"out" where chara_controls.h says so; a missing motion counts as ended.
// Leaves to: scene 9 (pre-game settings); online with a running session straight to the match
//   (15, 26 for three or four players, 6 for the endless mode); on cancel SceneSwitcher::Back.
//   Writes the player records first (and for a tournament or the endless mode the player count).
#include "menus/charaselect/chara_select.h"

#include <algorithm>

#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_tw_task.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/set_counter_state.h"
#include "src/game/online/room_info.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/frame_clock.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu {
namespace {

using namespace charasel;

// Cells of players whose record names no character.
constexpr int8_t kStartCells[kMaxPlayers] = {0, 4, 15, 16, 6, 8, 11, 13};
// Ready marks by layout: the panels the layout has.
constexpr int kPanelCount[4] = {0, 2, 4, 8};
constexpr uint16_t kHandicapNormal = 2;
constexpr float kDarkLimit = 8.0f;

bool IsBright(float b) { return b >= -kDarkLimit && b <= kDarkLimit; }

}  // namespace

CharacterSelect::CharacterSelect(TaskBase* parent, CommonInput* input, CharaSelectLink* link)
    : TaskBase(1, parent),
      input_(input != nullptr ? input : &ownInput_),
      link_(link),
      requestedScene_(kSceneNone) {
    soundHandles_.fill(kSoundFail);
    if (IsSessionActive()) link_->SetQueueHold(false);
    const Gumo::GameSettingRecord& setting = *Gumo::GetGameSetting();
    const int count = GetPlayerCount();
    if (setting.gameType == Gumo::kGameEightPlayers) {
        tournament_ = true;
        layout_ = kLayout8P;
    } else {
        layout_ = count == 2 ? kLayout2P : (count == 3 || count == 4 ? kLayout4P : kLayout1P);
    }
    // A person whom replay playback ran as a computer becomes a person again.
    for (int p = 0; p < count; ++p) {
        Gumo::PlayerSettingRecord r = GetPlayerRecord(p);
        if ((r.layout & Gumo::kLayoutSubstitute) == 0) continue;
        r.layout = static_cast<uint8_t>(r.layout & ~Gumo::kLayoutSubstitute);
        r.flags = static_cast<uint16_t>(r.flags & ~Gumo::kFlagCpuMask);
        StorePlayerRecord(p, r);
    }
    // Online matches have no computer players.
    for (int p = 0; p < count && !hasCpu_; ++p) {
        Gumo::PlayerSettingRecord r = GetPlayerRecord(p);
        if (!r.IsCpu()) continue;
        if (!IsSessionActive()) {
            hasCpu_ = true;
        } else {
            r.flags = static_cast<uint16_t>(r.flags & ~Gumo::kFlagCpuMask);
            StorePlayerRecord(p, r);
        }
    }
    if (hasCpu_) {
        int people = 0;
        for (int p = 0; p < count; ++p) people += IsComputer(p) ? 0 : 1;
        multiHuman_ = people > 1;
    }
    InitPlayerCells();
    if (IsSessionActive()) {
        link_->ClearLocalEntry();
        sync50Passed_ = sync51Passed_ = !link_->IsQueueStarted();
    }
    ResetDrawLayerDepths();
    StopAllSe(false);
    // Set points kept over a rematch do not reach a match whose players are chosen again.
    Gumo::ClearSavedSetCounterState();
}

CharacterSelect::~CharacterSelect() {
    StopVoicesAndUnloadVoiceBanks();
    if (IsSessionActive()) link_->SetQueueHold(false);
    delete iconScene_;
    delete layoutScene_;
    delete iconProject_;
    delete layoutProject_;
    background_.reset();
    menuFrame_.reset();
}

int CharacterSelect::GetPlayerCount() const {
    if (tournament_ || Gumo::GetGameSetting()->gameType == Gumo::kGameEightPlayers) {
        const Gumo::GameSetting8PRecord& t = *Gumo::GetGameSetting8P();
        const int people = static_cast<int>(t.playerCount) - static_cast<int>(t.cpuCount);
        return std::clamp(people, 0, kMaxPlayers);
    }
    return std::min<int>(Gumo::GetGameSetting()->playerCount, kMaxPlayers);
}

Gumo::PlayerSettingRecord CharacterSelect::GetPlayerRecord(int player) const {
    const uint32_t n = static_cast<uint32_t>(player);
    if (!tournament_ && n < 4) return *Gumo::GetPlayerSetting(n);
    return *Gumo::GetPlayerSetting8P(n);
}

void CharacterSelect::StorePlayerRecord(int player, const Gumo::PlayerSettingRecord& record) const {
    const uint32_t n = static_cast<uint32_t>(player);
    if (!tournament_ && n < 4) {
        Gumo::SetPlayerSetting(n, record);
    } else {
        Gumo::SetPlayerSetting8P(n, record);
    }
}

void CharacterSelect::SetStorePlayerCount(uint8_t count) const {
    if (tournament_) {
        Gumo::GameSetting8PRecord t = *Gumo::GetGameSetting8P();
        t.playerCount = count;
        Gumo::SetGameSetting8P(t);
    } else {
        Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
        g.playerCount = count;
        Gumo::SetGameSetting(g);
    }
}

bool CharacterSelect::IsComputer(int player) const { return GetPlayerRecord(player).IsCpu(); }

void CharacterSelect::InitPlayerCells() {
    voiceHint_ = false;
    for (int p = 0; p < GetPlayerCount(); ++p) {
        const int32_t stored = GetPlayerRecord(p).character;
        int8_t cell = kStartCells[p];
        if (stored >= 0) {
            if (stored >= kGridCells) log::Warn("charaselect: player %d names character %d, shown as character 0", p, stored);
            cell = static_cast<int8_t>(GetGridSlotOfCharacter(static_cast<uint32_t>(CheckedCharacter(stored))));
        }
        PlayerChoice& c = choices_[p];
        c.cell = cell;
        c.flags = static_cast<uint8_t>(specialFlags_[cell] == 1 ? c.flags | kChoiceSpecial : c.flags & ~kChoiceSpecial);
        if (layout_ == kLayout4P) c.team = static_cast<int8_t>(p);
    }
}

void CharacterSelect::SetStage(uint32_t stage) {
    const uint32_t from = stage_;
    stage_ = stage;
    if (observer_) observer_(from, stage);
}

void CharacterSelect::Update() {
    if (!RunOnlineGuards()) return;
    if (IsSessionActive() && !sync51Passed_) MergeMemberEntries();
    if (stage_ >= kStageOpen) UpdateControls();
    if (!PassLeaveSync()) return;
    RefreshOwnerFlags();
    switch (stage_) {
        case kStageLoad:
            LoadResources();
            BuildScene();
            SetStage(kStageOpen);
            break;
        case kStageOpen:
            OpenTitleAndInfo();
            SetStage(kStageSetUpCharacters);
            break;
        case kStageSetUpCharacters:
            SetUpCharacterStage();
            SetStage(kStageFadeIn);
            break;
        case kStageFadeIn:
            FadeIn();
            break;
        case kStageCharacters:
            UpdateCharacterStage();
            break;
        case kStageCharactersDone:
            SettleCharacters();
            break;
        case kStageStartTeams:
            StartTeamStage();
            inputActive_ = true;
            SetStage(kStageTeams);
            break;
        case kStageTeams:
            UpdateTeamStage();
            break;
        case kStageTeamsDone:
            SettleTeams();
            break;
        case kStageLeave:
            FadeOutAndLeave(false);
            break;
        case kStageCancel:
            FadeOutAndLeave(true);
            break;
        default:
            break;
    }
    if (stage_ >= kStageCharacters) RunPlayerSteps();
    UpdateHints();
    if (IsSessionActive()) WriteOwnEntry();
    holdFrames_ = stallFrames_ = 0;
    if (menuFrame_) menuFrame_->UpdateDeviceHintType(input_->IsKeyboardInUse());
}

void CharacterSelect::UpdateControls() {
    for (int p = 0; p < kMaxPlayers; ++p) {
        cursors_[p].Update();
        controlSelects_[p].Update();
        okMarks_[p].Update();
        teamCursors_[p].Update();
    }
    title_.Update();
    icons_.Update();
    info_.Update();
    text_.Update();
    teamBg_.Update();
    timer_.Update();
}

void CharacterSelect::OpenTitleAndInfo() {
    picker_ = 0;
    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    title_.SetHidden(false);
    title_.SetSubTitleLogo(static_cast<int8_t>(g.rule), static_cast<uint8_t>(g.challengeKind & 0xFF));
    title_.PlayIn();
    info_.SetHidden(false);
    info_.PlayIn();
    for (int p = 0; p < kPanelCount[layout_]; ++p) okMarks_[p].SetHidden(false);
    for (auto& t : teamCursors_) t.SetHidden(true);
}

void CharacterSelect::SetUpCharacterStage() {
    picker_ = 0;
    characterTimeUp_ = teamTimeUp_ = false;
    if (IsOnlineMatch()) {
        timerStartMs_ = GetFrameStartTimeMs();
        timerRunning_ = true;
    }
    timerSeconds_ = kCountdownSeconds;
    title_.SetHidden(false);
    title_.SetMainMenuLogo(0);
    layers_[kLayerTeamBg].SetVisible(false);
    for (auto& t : teamCursors_) t.SetHidden(true);
    icons_.SetHidden(false);
    icons_.RequestIn();
    if (layout_ == kLayout1P) {
        text_.SetHidden(false);
        text_.Open();
    }
    for (int p = 0; p < kMaxPlayers; ++p) {
        layers_[kLayerMarkOk + p].SetVisible(false);
        cursors_[p].SetHidden(true);
        ShowPlayerInfo(p, choices_[p].cell);
        SetTeamCursor(p, -1);
        players_[p].stage = kPlayerNone;
        info_.SetVoiceMark(static_cast<uint8_t>(p), false);
    }
    if (IsOnlineMatch()) timer_.SetPlace(0);
}

void CharacterSelect::FadeIn() {
    if (screenDark_ && IsBright(GetScreenBrightness(0))) screenDark_ = false;
    if (!BrightnessFadeToNormal(0, kFadeFrames) || !title_.IsLayerAnimationEnded() || !info_.IsLayerAnimationEnded())
        return;
    StartCharacterStage();
    inputActive_ = true;
    screenDark_ = false;
    SetStage(kStageCharacters);
}

void CharacterSelect::StartCharacterStage() {
    const int count = GetPlayerCount();
    const uint8_t localSlot = Gumo::GetLocalPlayerSlot();
    uint8_t counter = 1;
    for (int p = 0; p < kMaxPlayers; ++p) {
        CharaSelect::LayerControlCharaCursor& cursor = cursors_[p];
        if (p >= count) {
            cursor.SetHidden(true);
            continue;
        }
        const bool computer = IsComputer(p);
        cursor.SetHidden(false);
        if (tournament_ ? (p == 0 && !computer) : !computer) {
            cursor.Activate(false);
        } else {
            cursor.Deactivate();
        }
        if (layout_ == kLayout1P || (p == localSlot && hasCpu_ && !multiHuman_)) {
            cursor.ResetCursorVariant();
        } else if (computer) {
            cursor.SetCursorVariant(layout_ == kLayout2P ? 0 : counter);
            ++counter;
        }
        SetCursorCell(p, choices_[p].cell, true);
        if (p < kPanelCount[layout_]) {
            okMarks_[p].SetHidden(false);
            okMarks_[p].SetPosition(info_.GetMarkOkPosition(static_cast<uint8_t>(p)));
            okMarks_[p].SetHidden(true);
        }
        players_[p].stage = kPlayerCharacter;
    }
    if (localSlot < kMaxPlayers) choices_[localSlot].flags |= kChoiceLocal;
    if (IsOnlineMatch()) {
        timer_.SetHidden(false);
        timer_.RequestIn();
    }
}

void CharacterSelect::UpdateCharacterStage() {
    if (IsOnlineMatch()) UpdateCountdown(false);
    bool all = true;
    for (int p = 0; p < GetPlayerCount(); ++p) all = all && players_[p].stage == kPlayerCharacterOk;
    bool done = all;
    if (IsSessionActive()) {
        if (IsLobbyOwner()) {
            if (all) ownerFlags_ |= layout_ == kLayout4P ? kOwnerTeamStage : kOwnerDone;
            ownerFlags_ |= kOwnerCharacterStage;
        } else if ((ownerFlags_ & kOwnerCancel) != 0) {
            SetStage(kStageCancel);
            CloseCharacterWidgets();
            CloseTitleAndInfo();
            return;
        } else {
            done = (ownerFlags_ & (kOwnerDone | kOwnerTeamStage)) != 0;
        }
    }
    UpdateCursorStacks();
    if (!done) return;
    SetStage(kStageCharactersDone);
    stageFrames_ = 0;
    inputActive_ = false;
}

void CharacterSelect::SettleCharacters() {
    inputActive_ = false;
    if (++stageFrames_ <= kSettleFrames) return;
    stageFrames_ = kSettleFrames;
    if (layout_ == kLayout4P) {
        CloseCharacterWidgets();
        SetStage(kStageStartTeams);
    } else if (!IsAnyCallPlaying()) {
        CloseTitleAndInfo();
        CloseCharacterWidgets();
        SetStage(kStageLeave);
    }
}

void CharacterSelect::UpdateTeamStage() {
    if (IsOnlineMatch()) UpdateCountdown(true);
    bool all = true;
    for (int p = 0; p < GetPlayerCount(); ++p) all = all && players_[p].stage == kPlayerTeamOk;
    bool done = all;
    if (IsSessionActive()) {
        if (IsLobbyOwner()) {
            if (all) ownerFlags_ |= kOwnerDone;
            ownerFlags_ |= kOwnerTeamStage;
        } else if ((ownerFlags_ & (kOwnerCancel | kOwnerCharacterStage)) != 0) {
            BackToCharacterStage();
            return;
        } else {
            done = (ownerFlags_ & kOwnerDone) != 0;
        }
    }
    if (!done) return;
    SetStage(kStageTeamsDone);
    stageFrames_ = 0;
    inputActive_ = false;
}

void CharacterSelect::SettleTeams() {
    inputActive_ = false;
    if (IsSessionActive() && IsLobbyOwner()) ownerFlags_ |= kOwnerDone;
    if (IsAnyCallPlaying()) return;
    if (++stageFrames_ <= kSettleFrames) return;
    stageFrames_ = kSettleFrames;
    const int count = GetPlayerCount();
    bool oneTeam = count > 0;
    for (int p = 1; p < count; ++p) oneTeam = oneTeam && choices_[p].team == choices_[0].team;
    if (oneTeam) {
        for (int p = 0; p < count; ++p) choices_[p].team = static_cast<int8_t>(p);
    }
    CloseTeamWidgets();
    CloseTitleAndInfo();
    SetStage(kStageLeave);
}

void CharacterSelect::FadeOutAndLeave(bool cancel) {
    inputActive_ = false;
    if (IsSessionActive() && IsLobbyOwner()) ownerFlags_ |= cancel ? kOwnerCancel : kOwnerDone;
    if (!sync51Passed_) return;
    if (!IsBright(GetScreenBrightness(0))) screenDark_ = true;
    if (!BrightnessFadeToBlack(0, kFadeFrames)) return;
    screenDark_ = true;
    if (cancel) {
        wentBack_ = true;
        SceneSwitcher::Back();
    } else {
        WriteRecords();
        GoToNextScene();
    }
    SetStage(kStageGone);
}

void CharacterSelect::CloseCharacterWidgets() {
    icons_.SetHidden(false);
    icons_.RequestOut();
    if (layout_ == kLayout1P) {
        text_.SetHidden(false);
        text_.Close();
    }
    for (int p = 0; p < kMaxPlayers; ++p) {
        layers_[kLayerMarkOk + p].SetVisible(false);
        cursors_[p].SetHidden(true);
    }
}

void CharacterSelect::CloseTeamWidgets() {
    teamBg_.Close();
    for (int p = 0; p < kMaxPlayers; ++p) {
        info_.SetTeam(static_cast<uint8_t>(p), -1);
        teamCursors_[p].SetHidden(true);
        okMarks_[p].Close();
    }
}

void CharacterSelect::CloseTitleAndInfo() {
    title_.PlayOut();
    info_.PlayOut();
    if (IsOnlineMatch()) timer_.RequestOut();
    inputActive_ = false;
    StopAllBgm(true);
}

void CharacterSelect::Cancel() {
    SetStage(kStageCancel);
    CloseCharacterWidgets();
    CloseTitleAndInfo();
}

void CharacterSelect::BackToCharacterStage() {
    SetStage(kStageFadeIn);
    CloseTeamWidgets();
    SetUpCharacterStage();
    ResetChoiceFlags();
    inputActive_ = false;
}

void CharacterSelect::WriteRecords() {
    const int count = GetPlayerCount();
    for (int p = 0; p < kMaxPlayers; ++p) {
        Gumo::PlayerSettingRecord r = GetPlayerRecord(p);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | kHandicapNormal);
        if (p < count) {
            const PlayerChoice& c = choices_[p];
            r.character = GetCharacterAtGridSlot(static_cast<uint8_t>(c.cell));
            const uint16_t team = layout_ == kLayout4P ? static_cast<uint16_t>(c.team + 1) : 0;
            r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagTeamMask) | (team << Gumo::kFlagTeamShift));
            r.boost = static_cast<uint16_t>((r.boost & ~1u) | ((c.flags & kChoiceStyle) != 0 ? 1 : 0));
        }
        StorePlayerRecord(p, r);
    }
    if (IsOnlineMatch() && link_->GetMatchMode() != 0) Gumo::Online::ApplyClubRuleToGame();
}

void CharacterSelect::GoToNextScene() {
    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    uint32_t matchScene = kSceneBattle2P;
    if (GetPlayerCount() >= 3) {
        matchScene = kSceneBattle8P;
    } else if (g.gameType == Gumo::kGameEndless) {
        SetStorePlayerCount(2);
        matchScene = kSceneEndlessPractice;
    }
    uint32_t target = kScenePreGameSetting;
    if (g.playKind == Gumo::kPlayLeague && IsSessionActive()) target = matchScene;
    if (tournament_) {
        Gumo::GameSettingRecord r = *Gumo::GetGameSetting();
        r.playerCount = 2;
        Gumo::SetGameSetting(r);
        target = kScenePreGameSetting;
    }
    requestedScene_ = target;
    SceneSwitcher::Request(target);
}

void CharacterSelect::RunPlayerSteps() {
    const int count = GetPlayerCount();
    const int main = input_->GetMainPlayer();
    if (IsSessionActive()) {
        for (int p = 0; p < count; ++p) Step(p, main);
    } else if (tournament_ || (hasCpu_ && !multiHuman_)) {
        if (picker_ < count) Step(picker_, main);
    } else if (!hasCpu_) {
        for (int p = 0; p < count; ++p) Step(p, p);
    } else {
        if (picker_ < count) Step(picker_, main);
        for (int p = 1; p < count; ++p)
            if (p != picker_ && !IsComputer(p)) Step(p, p);
    }
}

// ---- The scene table ----

TaskBase* CreateCharacterSelect(TaskBase* parent) { return new CharacterSelect(parent); }

void RegisterCharacterSelectScene() { RegisterSceneFactory(kSceneCharacterSelect, &CreateCharacterSelect); }

}  // namespace gumo::menu
