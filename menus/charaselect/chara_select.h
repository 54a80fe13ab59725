// Character select (scene 8): the screen on which the players of the coming match choose their
// characters, pad button layouts and teams. What it does, frame by frame, is written at the top
// of chara_select.cpp; the player steps are in chara_steps.cpp, the scene, hints and pointer in
// chara_scene.cpp and the online lock-step in chara_online.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "menus/charaselect/chara_controls.h"
#include "menus/charaselect/chara_grid.h"
#include "menus/charaselect/chara_layout.h"
#include "menus/charaselect/chara_sync.h"
#include "menus/frame/common_input.h"
#include "src/game/match/game_setting.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
class TideWalkScenePlayer;
}

namespace gumo::menu {

class BackgroundHolder;
class MenuFrame;

class CharacterSelect final : public TaskBase {
public:
    // The screen stages (5 is not used).
    enum Stage : uint32_t {
        kStageLoad = 0,            // load the archives and build the scene
        kStageOpen = 1,            // title and info panel in
        kStageSetUpCharacters = 2,
        kStageFadeIn = 3,          // fade in, then the character stage starts
        kStageCharacters = 4,
        kStageCharactersDone = 6,  // settle 20 frames, then the teams or the leave
        kStageStartTeams = 7,
        kStageTeams = 8,
        kStageTeamsDone = 9,       // settle 20 frames once the calls have ended
        kStageLeave = 10,          // fade out, write the records, go on
        kStageCancel = 11,         // fade out, back to the screen before
        kStageGone = 12,           // nothing (the scene switch removes the task)
    };
    // A player's own stage (2 is never entered).
    enum PlayerStage : int32_t {
        kPlayerNone = 0,
        kPlayerCharacter = 1,
        kPlayerPadLayout = 3,
        kPlayerCharacterOk = 4,
        kPlayerTeam = 5,
        kPlayerTeamOk = 6,
    };
    // Bits of a player's choice flags (the flags travel online).
    enum ChoiceFlag : uint8_t {
        kChoiceLocal = 1,         // the local player of the machine that sent it
        kChoiceSpecial = 2,       // the character's special flag
        kChoiceStyle = 4,
        kChoiceDecided = 8,       // character decided by the player's own buttons
        kChoiceConfirmed = 16,
        kChoicePadLayout = 32,
        kChoiceTeamDecided = 64,
    };
    enum Layout : uint8_t { kLayout1P = 0, kLayout2P = 1, kLayout4P = 2, kLayout8P = 3 };

    struct PlayerChoice {
        int8_t cell = 0;
        int8_t team = 0;
        uint8_t flags = 0;
    };

    static constexpr uint32_t kSettleFrames = 20;
    static constexpr uint16_t kFadeFrames = 16;
    // Waiting for the other members (the screen dark, or before the first sync point): the
    // connection is lost after kHoldLimit frames of the lock-step queue (which runs at the
    // slowest member's pace), or after kStallLimit frames of this screen in which the queue did
    // not move at all (a member gone or frozen).
    static constexpr uint32_t kHoldLimit = 600;
    static constexpr uint32_t kStallLimit = 1800;
    static constexpr int32_t kRandomLockFrames = 60;

    // input: the screen's input source (null: the input facade); link: the lobby's queue (null:
    // offline).
    explicit CharacterSelect(TaskBase* parent, CommonInput* input = nullptr,
                             charasel::CharaSelectLink* link = charasel::GetCharaSelectLink());
    ~CharacterSelect() override;
    void Update() override;

    // Selecting players: the record count, in the tournament its people only.
    int GetPlayerCount() const;

    // Read by tests and the pre-draw: the screen as it stands.
    uint32_t GetStage() const { return stage_; }
    uint8_t GetLayout() const { return layout_; }
    int32_t GetPlayerStage(int player) const { return players_[player & 7].stage; }
    const PlayerChoice& GetChoice(int player) const { return choices_[player & 7]; }
    int GetPicker() const { return picker_; }
    int8_t GetCursorCell(int player) const { return cursors_[player & 7].slot; }
    uint8_t GetHintBits() const { return hintBits_; }
    uint8_t GetOwnerFlags() const { return ownerFlags_; }
    int32_t GetTimerSeconds() const { return timerSeconds_; }
    bool IsInputActive() const { return inputActive_; }
    bool HasComputers() const { return hasCpu_; }
    // The scene asked for on leaving (kSceneNone before).
    uint32_t GetRequestedScene() const { return requestedScene_; }
    // Left by a step back in the scene history (cancel).
    bool WentBack() const { return wentBack_; }
    // Entries of other members refused this screen's life (out of range, or flags from a member
    // that is not the lobby owner).
    uint32_t GetRefusedEntries() const { return refusedEntries_; }
    const CharaSelect::LayerControlCharaCursor& GetCursor(int player) const { return cursors_[player & 7]; }
    const CharaSelect::LayerControlTeamCursor& GetTeamCursor(int player) const { return teamCursors_[player & 7]; }
    TideWalkScenePlayer* GetIconScene() const { return iconScene_; }
    TideWalkScenePlayer* GetLayoutScene() const { return layoutScene_; }
    MenuFrame* GetMenuFrame() const { return menuFrame_.get(); }
    // Test seam: called after every change of the screen stage.
    void SetStageObserver(std::function<void(uint32_t from, uint32_t to)> observer) { observer_ = std::move(observer); }

    // The pointer's hit code on the screen (x, y in target pixels): kind 0 the icons (7 + cell),
    // 2 the pad layout selector (11 left, 12 right, 13 the selector), 3 the suits (7 + team);
    // 0 for no hit and any other kind.
    int32_t HitTestPointer(uint32_t kind, float x, float y) const;
    // The centre of a grid cell in the scene.
    CharaSelect::Point GetCellPosition(int cell) const;

private:
    struct SelectingPlayer {
        int32_t stage = kPlayerNone;
        int8_t history[charasel::kCellHistory] = {-1, -1, -1, -1, -1, -1};
        int32_t lockFrames = 0;
        int32_t rollDelay = 0;
        bool rolling = false;
        int8_t recentRolls[charasel::kRecentRolls] = {-1, -1, -1, -1, -1};
        uint8_t recentIndex = 0;
    };

    void SetStage(uint32_t stage);

    // chara_select.cpp: set-up, stages, leaving.
    Gumo::PlayerSettingRecord GetPlayerRecord(int player) const;
    void StorePlayerRecord(int player, const Gumo::PlayerSettingRecord& record) const;
    void SetStorePlayerCount(uint8_t count) const;
    bool IsComputer(int player) const;
    void InitPlayerCells();
    void UpdateControls();
    void OpenTitleAndInfo();
    void SetUpCharacterStage();
    void FadeIn();
    void StartCharacterStage();
    void UpdateCharacterStage();
    void SettleCharacters();
    void UpdateTeamStage();
    void SettleTeams();
    void FadeOutAndLeave(bool cancel);
    void CloseCharacterWidgets();
    void CloseTeamWidgets();
    void CloseTitleAndInfo();
    void Cancel();
    void BackToCharacterStage();
    void WriteRecords();
    void GoToNextScene();
    void RunPlayerSteps();

    // chara_steps.cpp: the players' own steps.
    void Step(int player, int inputPlayer);
    void CharacterStep(int player, int inputPlayer);
    void ControlStep(int player, int inputPlayer);
    void CharacterOkStep(int player, int inputPlayer);
    void TeamStep(int player, int inputPlayer);
    void TeamOkStep(int player, int inputPlayer);
    void DecideCharacter(int player, int8_t pending, bool local);
    void DecideControl(int player, bool byClick);
    void BackInCharacterStep(int player);
    void BackInTeamStep(int player);
    void ReopenCharacter(int player);
    void ReopenTeam(int player);
    void AdvancePicker(bool activateCursor);
    void ToggleStrongComputer(int player);
    bool IsLocalControl(int player) const;
    void SetCursorCell(int player, int8_t cell, bool updateFlag);
    void ShowPlayerInfo(int player, int8_t cell);
    void SetTeamCursor(int player, int8_t team);
    void OpenControlSelect(int player);
    void PlayCharacterCall(int player, int32_t character);
    bool IsAnyCallPlaying() const;
    void ResetChoiceFlags();
    void StartTeamStage();
    void FollowRemoteCursor(int player);

    // chara_scene.cpp: scene, hints, pointer.
    void LoadResources();
    void BuildScene();
    void SetHintStage(int32_t stage);
    void UpdateHints();
    void ApplyHintBits();
    void InjectHintClicks(int inputPlayer);
    void InjectHintClicksTeam(int inputPlayer);
    // Space, R and a right click of the keyboard player, pressed in the next frame.
    void AddHintKeys(uint32_t* buttons);
    void UpdateCursorStacks();

    // chara_online.cpp: the lock-step with the other lobby members.
    bool IsSessionActive() const;
    bool IsLobbyOwner() const;
    bool IsOnlineMatch() const;
    bool RunOnlineGuards();
    // One frame of waiting for the other members; false once the wait ran out (the connection
    // was declared lost).
    bool CountWaitFrame();
    void MergeMemberEntries();
    bool PassLeaveSync();
    void RefreshOwnerFlags();
    void UpdateCountdown(bool teamStage);
    void WriteOwnEntry();
    void AcceptMemberEntry(int player, const charasel::SelectEntry& entry);

    uint32_t stage_ = kStageLoad;
    uint8_t layout_ = kLayout1P;
    uint32_t stageFrames_ = 0;
    bool hasCpu_ = false;
    bool voiceHint_ = false;
    bool multiHuman_ = false;
    bool tournament_ = false;
    uint8_t specialFlags_[charasel::kGridCells] = {};
    std::array<SelectingPlayer, charasel::kMaxPlayers> players_;
    int picker_ = 0;
    int32_t hintStage_ = 0;
    std::array<uint32_t, charasel::kMaxPlayers> soundHandles_;

    ResTideWalkProject* iconProject_ = nullptr;
    ResTideWalkProject* layoutProject_ = nullptr;
    TideWalkScenePlayer* iconScene_ = nullptr;
    TideWalkScenePlayer* layoutScene_ = nullptr;
    std::unique_ptr<MenuFrame> menuFrame_;
    std::unique_ptr<BackgroundHolder> background_;
    std::array<TideWalkLayerHandle, charasel::kLayerCount> layers_;

    CharaSelect::LayerControlMenuTitle title_;
    std::array<CharaSelect::LayerControlCharaCursor, charasel::kMaxPlayers> cursors_;
    CharaSelect::LayerControlCharaIcon icons_;
    CharaSelect::LayerControlCharaInfo info_;
    CharaSelect::LayerControlCharaText text_;
    std::array<CharaSelect::LayerControlCharaOk, charasel::kMaxPlayers> okMarks_;
    std::array<CharaSelect::LayerControlControlSelect, charasel::kMaxPlayers> controlSelects_;
    CharaSelect::LayerControlTeamBg teamBg_;
    std::array<CharaSelect::LayerControlTeamCursor, charasel::kMaxPlayers> teamCursors_;
    CharaSelect::LayerControlTimer timer_;

    uint8_t hintBits_ = 0;
    bool sync50Passed_ = true;
    bool sync51Passed_ = true;
    bool characterTimeUp_ = false;
    bool teamTimeUp_ = false;
    uint8_t ownerFlags_ = 0;
    int32_t timerSeconds_ = charasel::kCountdownSeconds;
    uint8_t lastOwnerFlags_ = 0;     // a member: the owner flags of the owner's last entry
    std::array<PlayerChoice, charasel::kMaxPlayers> choices_;
    bool inputActive_ = false;
    uint32_t holdFrames_ = 0;   // queue frames waited
    uint32_t stallFrames_ = 0;  // screen frames in a row the queue did not move
    uint32_t lastQueueFrame_ = 0;
    bool screenDark_ = true;
    uint64_t timerStartMs_ = 0;      // the frame start time at the countdown's start
    bool timerRunning_ = false;
    bool strongCpuToggle_ = false;

    CommonInput ownInput_;
    CommonInput* input_;
    charasel::CharaSelectLink* link_;
    uint32_t requestedScene_;
    bool wentBack_ = false;
    uint32_t refusedEntries_ = 0;
    std::function<void(uint32_t, uint32_t)> observer_;
};

// The scene-table factory of scene 8.
TaskBase* CreateCharacterSelect(TaskBase* parent);
// Registers scene 8 (character select).
void RegisterCharacterSelectScene();

}  // namespace gumo::menu
