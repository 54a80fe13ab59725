// The local tournament screen (scene 30): the bracket of a knock-out tournament of two to eight
// entrants, people and CPU players, whose matches are played one against one in the match scene.
// Made by the scene factory of scene 30 (CreateTournamentTask), which pre-game asks for in the
// local tournament mode; its own file (tournament_task.cpp) states its rules, states and motions.
#pragma once
#include <cstdint>
#include <memory>

#include "menus/frame/outgame_task.h"
#include "menus/tournament/bracket.h"
#include "menus/tournament/bracket_view.h"

namespace gumo::boot {
class SystemDialog;
}

namespace gumo::menu {
class BackgroundHolder;
}

namespace gumo::tournament {

inline constexpr const char* kTournamentFont = "vosk/text/tournament/tournament_F0Japanese.narc";
inline constexpr const char* kTournamentTable = "vosk/text/tournament/tournamentJapanese.mtx";
// The characters' table: group 1 holds each character's name, by character id.
inline constexpr const char* kCharacterTable = "vosk/text/charatext/charatextJapanese.mtx";
inline constexpr uint32_t kCharacterNameGroup = 1;

class TournamentTask final : public menu::OutgameTask {
public:
    // Tournament states (the menu states of the base run beside them).
    enum Step : uint16_t {
        kStepFreshStart = 0,
        kStepBackFromMatch = 1,
        kStepEntry = 2,
        kStepPlaceCpus = 3,
        kStepCpuPlacement = 4,
        kStepConfirmOpen = 5,
        kStepConfirmAnswer = 6,
        kStepNextMatch = 7,
        kStepIncomingLines = 8,
        kStepWaitLines = 9,
        kStepThirdPlaceSetUp = 10,
        kStepWaitThirdLines = 11,
        kStepAnnounce = 12,
        kStepClaims = 13,
        kStepWaitClaims = 14,
        kStepCpuMatchOpen = 15,
        kStepCpuMatchAnswer = 16,
        kStepDrawnResult = 17,
        kStepResult = 18,
        kStepWaitResult = 19,
        kStepThirdPlaceResult = 20,
        kStepBeforeChampion = 21,
        kStepChampion = 22,
        kStepChampionShown = 23,
        kStepChampionClosing = 24,
        kStepEnd = 25,
        kStepFinished = 26,
    };
    static constexpr uint32_t kAutoProceedFrames = 80;
    static constexpr uint32_t kKeyboardDevice = 99;

    explicit TournamentTask(TaskBase* parent);
    ~TournamentTask() override;
    void Update() override;
    uint32_t HitTestPointer(int x, int y) override;
    void OnDecide(int32_t cursor) override;
    bool IsFinished() override { return step_ == kStepFinished; }
    // Tests replace the input source of the screen and of its dialog (null: the input facade).
    void SetInput(menu::CommonInput* input) override;

    uint16_t GetStep() const { return step_; }
    TournamentBracket& Bracket() { return bracket_; }
    TournamentBracketView& View() { return view_; }
    boot::SystemDialog* Dialog() const { return dialog_; }
    // The resume block was refused at construction (a fresh tournament began).
    bool WasResumeRefused() const { return resumeRefused_; }

private:
    void SetStep(uint16_t step);
    // On: players 0-3 are the connected pads in order and none is the keyboard; off: the default.
    void SetPlayerDeviceMap(bool on);
    void Step();
    bool Proceed();
    void EntryStep();
    void UpdateEntryPointer();
    void PlaceCpus();
    void ConfirmAnswer();
    void NextMatch();
    void ThirdPlaceSetUp();
    void Announce();
    void ClaimStep();
    void CpuMatchAnswer();
    void DrawnResult();
    void ShowResult();
    void ThirdPlaceResult();
    void WaitResult();
    void ShowChampionStep();
    void StartMatch();
    void LeaveToPreGameSettings();
    void CheckPauseRequest();
    void UpdatePauseMenu();
    void UpdatePausePointer();
    void InitFromGameSetting();
    void RestoreAfterMatch();
    void ReadMatchResult();
    void SaveResumeBlock();
    void ShowEntrantMark(uint8_t slot, uint8_t entrant);
    void ComputeWeights(uint32_t weights[kMaxEntrants]) const;
    MatchTarget Target() const;
    void LoadTexts();
    uint8_t EntrantOfSlot(uint8_t slot) const;

    uint32_t framesInStep_ = 0;
    uint16_t step_ = kStepFreshStart;
    TournamentBracket bracket_;
    TournamentBracketView view_;
    boot::SystemDialog* dialog_ = nullptr;  // a child task
    std::unique_ptr<menu::BackgroundHolder> background_;
    uint8_t claimIndex_ = 0;
    uint8_t claimers_[2] = {};
    uint8_t matchCpu_[2] = {};
    bool resumeRefused_ = false;
    bool replayMatch_ = false;
};

// The factory of scene 30; null when the task cannot be made.
TaskBase* CreateTournamentTask(TaskBase* parent);
// Registers the factory of scene 30.
void RegisterTournamentScene();

}  // namespace gumo::tournament
