// The staff roll (scene 16): the game's credits over the match backgrounds, with the roster's
// characters sliding in and the credits scrolling up the right half of the screen.
//
// Made by the scene factory of scene 16 (CreateStaffRollTask), and by the my-data viewing menu,
// which makes it under its own task and starts it with StartStaffRoll. Its own file
// (staff_roll.cpp) states its rules, states and motions.
#pragma once
#include <cstdint>
#include <memory>

#include "menus/staffroll/staff_roll_names.h"
#include "menus/staffroll/staff_roll_schedule.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/state_switch.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::menu {
class CommonInput;
}

namespace gumo::staffroll {

class StaffRollLoader;

inline constexpr const char* kStaffRollArchive = "adventure/staffroll/tideplank/staffroll_sb.narc";
inline constexpr const char* kStaffRollScene = "str_chara";

class AdventureStaffRoll final : public TaskBase, private CreditImages {
public:
    enum State : int32_t {
        kStateIdle = 0,      // made, not started
        kStateFirstLoad = 1, // the first background and right character are built
        kStateShow = 2,      // the timetable runs
        kStateSkipFade = 3,  // skipped (or the show ended): fade to black
        kStateEndHold = 4,   // the last picture holds
        kStateFinish = 5,    // pending loads and save writes finish
        kStateEnd = 6,       // ended: killed, back to the scene before
        kStateCount = 7,
    };
    // The phases of a background segment (0: no segment work).
    enum Phase : uint32_t {
        kPhaseNone = 0,
        kPhaseRightIn = 1,
        kPhaseLeftIn = 2,
        kPhaseCover = 3,
        kPhaseDropBackground = 4,
        kPhaseNextBackground = 5,
        kPhaseBackgroundPlayer = 6,
        kPhaseRequestNext = 7,
        kPhaseRightTexture = 8,
        kPhaseReveal = 9,
        kPhaseLastHold = 10,
    };
    static constexpr uint32_t kBgmCue = 31;
    static constexpr uint8_t kMainDrawLayer = 80;
    static constexpr uint8_t kBackgroundDrawLayer = 120;
    static constexpr uint16_t kSkipFadeFrames = 16;
    static constexpr uint32_t kSkipMusicFadeFrames = 8;
    static constexpr uint32_t kEndHoldFrames = 90;

    explicit AdventureStaffRoll(TaskBase* parent);
    ~AdventureStaffRoll() override;
    void Update() override;

    // Loads the scene and all data, builds the timetable and the credits, and begins the show
    // (state 1). Before it the staff roll stays idle.
    void Start();
    // Tests replace the input source (null: the input facade).
    void SetInput(menu::CommonInput* input);

    int32_t GetState() const { return states_ != nullptr ? states_->GetState() : -1; }
    uint32_t GetClock() const { return clock_; }
    uint32_t GetSegment() const { return segment_; }
    uint32_t GetPhase() const { return phase_; }
    bool IsPaused() const { return paused_; }
    bool IsNamesRunning() const { return namesRunning_; }
    bool IsSkipping() const { return skipping_; }
    const Schedule& GetSchedule() const { return schedule_; }
    const AnimationLengths& GetAnimationLengths() const { return lengths_; }
    StaffRollNameManager* GetNameManager() const { return names_.get(); }
    StaffRollLoader* GetLoader() const { return loader_.get(); }
    TideWalkScenePlayer* GetScenePlayer() const { return main_; }
    TideWalkScenePlayer* GetBackgroundPlayer() const { return background_; }
    // Test seam: moves the clock (tests that look at a late moment of the show).
    void SetClock(uint32_t t) { clock_ = t; }

private:
    enum LayerIndex { kFade, kChara, kPlate, kTitle, kLogo, kThank, kLayerCount };

    TideWalkLayerHandle GetLogoLayer(uint32_t image) override;
    TideWalkCastHandle GetLogoCast(uint32_t image) override;

    void LoadScene();
    void BindLayers();
    void ReadAnimationLengths();
    void BuildStates();
    bool CheckInvitation();
    void Play(LayerIndex layer, const char* motion);
    void ShowLayer(LayerIndex layer, bool visible);
    void CreateBackgroundPlayer();
    void ApplyTexture(ResTex* texture);
    void OnTextureReleased(ResTex* texture);
    void ShowCharacter(const char* motion, int32_t entry);
    bool StepSegment();
    // Decide or B: skipping, and the skip fade begins. True when it did.
    bool CheckSkip();
    void SetPaused(bool paused);
    void RunOnceAt(uint32_t t, bool* done, void (AdventureStaffRoll::*action)());

    // State operations.
    void EnterFirstLoad();
    void UpdateFirstLoad();
    void EnterShow();
    void UpdateShow();
    void EnterSkipFade();
    void UpdateSkipFade();
    void EnterEndHold();
    void UpdateEndHold();
    void EnterFinish();
    void UpdateFinish();
    void EnterEnd();

    // Timetable events.
    void ShowTitle();
    void RevealFirst();
    void ShowPlate();
    void StartNames();
    void ShowThankYou();

    std::unique_ptr<StateSwitch<AdventureStaffRoll>> states_;
    uint32_t phase_ = kPhaseNone;
    TideWalkScenePlayer* main_ = nullptr;        // work item of this task
    std::unique_ptr<ResTideWalkProject> project_;
    TideWalkScenePlayer* background_ = nullptr;  // work item of this task, or null
    TideWalkLayerHandle layers_[kLayerCount];
    TideWalkCastHandle logoCast_, thankCast_;
    std::unique_ptr<StaffRollLoader> loader_;
    uint32_t segment_ = 0;
    std::unique_ptr<StaffRollNameManager> names_;
    uint32_t clock_ = 0;
    AnimationLengths lengths_;
    Schedule schedule_;
    ResTex* appliedTexture_ = nullptr;  // texture 0 of the main player, held by the loader
    bool namesRunning_ = false, skipAllowed_ = false, skipping_ = false, paused_ = false;
    bool musicStarted_ = false, musicFadeInDone_ = false, musicFadeOutStarted_ = false, musicFadeOutDone_ = false;
    bool titleShown_ = false, plateShown_ = false, namesStarted_ = false, thankYouShown_ = false;
    bool firstRevealDone_ = false, finalFadeDone_ = false, invitationLeave_ = false;
    uint32_t finalFadeCounter_ = 0;
    uint32_t endHoldCounter_ = 0;
    menu::CommonInput* input_;
};

// The factory of scene 16 (also for the viewing menu): kills a staff roll that still exists,
// stops the music, makes the staff roll under the parent and, inside scene 16, starts it.
TaskBase* CreateStaffRollTask(TaskBase* parent);
// Starts a staff roll made outside scene 16.
void StartStaffRoll(AdventureStaffRoll* roll);
// The staff roll that exists, or null.
AdventureStaffRoll* GetStaffRoll();
void RegisterStaffRollScene();

}  // namespace gumo::staffroll
