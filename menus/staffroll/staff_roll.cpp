// Staff roll (scene 16, AdventureStaffRoll; made by the scene factory of scene 16, or by the my-data
// viewing menu under its own task): the game's credits over 13 match backgrounds.
//
// Rules of this screen:
// - Task layer 2. One UI scene, "str_chara" of "adventure/staffroll/tideplank/staffroll_sb.narc"
//   (project member 0, textures member 1), on draw layer 80; the current background's scene on
//   draw layer 120 behind it; the credits (staff_roll_names.h) in text boxes on draw layer 20.
// - Start reads everything at once (behind the loading screen): the scene, the credits table and
//   all background and character data (staff_roll_loader.h). The show then follows the timetable
//   of staff_roll_schedule.h on its own clock, 13620 frames, with music cue 31.
// - Each segment reveals its background, slides the right-hand character in ("in_R"), later the
//   left-hand one ("in_L", which takes texture 0 of the scene over), covers the picture and
//   drops the background. The next background and characters are built one request per frame
//   ahead of time; one that is not ready when the timetable needs it pauses the show (music
//   paused, scene players hidden, clock and credits stopped) until it is.
// - Decide (A or Start) or B skips the show, from the staff roll's first frame; in the end hold
//   only decide does.
// - Inside scene 16 an accepted lobby invitation ends it: pending loads finish without building,
//   the screen fades to black (16 frames) and the destruction begins the join, setting the menus'
//   return memory to the main menu's cursor 3.
// - Only one staff roll exists: making one kills the one before.
//
// States:
//   0 kStateIdle       made, not started
//   1 kStateFirstLoad  builds the first background and right character -> 2 when ready;
//                      decide/B -> 3
//   2 kStateShow       the timetable; decide/B -> 3; at 13620 -> 4
//   3 kStateSkipFade   music fades out (8 frames), screen 1 fades to black (16) -> 5
//   4 kStateEndHold    holds 91 frames, then black -> 5; decide -> 3
//   5 kStateFinish     pending loads (without building) and save block 0's write finish -> 6
//   6 kStateEnd        brightness back to normal, killed; in scene 16 a step back in the history
// Motions ("str_chara"): "Fade_Layer" "on", "out" (reveal), "in" (cover); "Chara_Layer" "in_R",
//   "in_L"; "Plate_Layer" "in"; "Title_Layer" "anim"; "Thank_Layer" "anim". None is waited for:
//   their lengths make the timetable ("Title_Layer" "anim", "Plate_Layer" "in", "Chara_Layer"
//   "in_L", "Fade_Layer" "in" and "out"). Casts "KOVA_logo" and "Thank_you" serve image credits.
// Leaves to: the scene before (SceneSwitcher::Back) in scene 16; else it only ends.
#include "menus/staffroll/staff_roll.h"

#include "menus/frame/common_input.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "menus/staffroll/staff_roll_loader.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::staffroll {
namespace {

constexpr const char* kLayerNames[] = {"Fade_Layer", "Chara_Layer", "Plate_Layer",
                                       "Title_Layer", "KOVA_Layer", "Thank_Layer"};
constexpr const char* kMotionOn = "on";
constexpr const char* kMotionIn = "in";
constexpr const char* kMotionOut = "out";
constexpr const char* kMotionRightIn = "in_R";
constexpr const char* kMotionLeftIn = "in_L";
constexpr const char* kMotionAnim = "anim";
constexpr uint32_t kTexturePool = 3;
constexpr uint32_t kMusicFull = 127;
constexpr uint16_t kBlack555 = 0;
constexpr float kBlack = -16.0f;
constexpr uint32_t kReturnCursor = 3;

AdventureStaffRoll* g_current = nullptr;
menu::CommonInput g_facadeInput;

bool IsChara(int32_t entry) { return entry >= 0 && entry < static_cast<int32_t>(kCharaTextures); }

}  // namespace

AdventureStaffRoll::AdventureStaffRoll(TaskBase* parent) : TaskBase(2, parent), input_(&g_facadeInput) {
    SetClearColor555(1, kBlack555);
    SetScreenBrightness(1, 0.0f);
    if (g_current == nullptr) g_current = this;
}

AdventureStaffRoll::~AdventureStaffRoll() {
    // The scene player draws textures the loader holds: it goes first.
    delete main_;
    main_ = nullptr;
    delete background_;
    background_ = nullptr;
    project_.reset();
    states_.reset();
    loader_.reset();
    names_.reset();
    if (IsBgmPlaying(0)) StopBgm(0, false);
    StopAllSe(false);
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
    if (invitationLeave_ && menu::IsMenuInvitePending()) {
        menu::MenuReturnMemory& memory = menu::GetMenuReturnMemory();
        memory.active = 0;
        memory.soloFlag = 0;
        memory.kind = 0;
        memory.cursor = kReturnCursor;
        if (const auto& join = menu::GetMenuNetworkQueries().beginJoin) join();
    }
    if (g_current == this) g_current = nullptr;
}

void AdventureStaffRoll::SetInput(menu::CommonInput* input) { input_ = input != nullptr ? input : &g_facadeInput; }

void AdventureStaffRoll::Start() {
    LoadScene();
    BindLayers();
    ReadAnimationLengths();
    schedule_ = BuildSchedule(lengths_);
    Play(kFade, kMotionOn);
    if (main_ != nullptr) main_->SetVisible(false);
    names_ = std::make_unique<StaffRollNameManager>(this, schedule_.namesDuration);
    names_->Build(LoadCreditsTable(), this, file::GetLanguageGroup());
    loader_ = std::make_unique<StaffRollLoader>(this);
    loader_->SetTextureReleasedHook([this](ResTex* texture) { OnTextureReleased(texture); });
    BuildStates();
    skipAllowed_ = true;
    states_->Change(kStateFirstLoad);
}

void AdventureStaffRoll::LoadScene() {
    const uint32_t archive = file::ArchiveOpen(kStaffRollArchive, 0, true);
    if (archive == file::kInvalidArchiveId) {
        log::Error("staff roll: \"%s\" does not open", kStaffRollArchive);
        return;
    }
    project_ = std::make_unique<ResTideWalkProject>(this, archive, 0, 1, kTexturePool);
    file::ArchiveRelease(archive);
    if (!project_->HasProject()) {
        log::Error("staff roll: \"%s\" holds no project", kStaffRollArchive);
        return;
    }
    main_ = new TideWalkScenePlayer(this, project_.get(), kStaffRollScene);
    main_->SetLayer(kMainDrawLayer);
}

void AdventureStaffRoll::BindLayers() {
    if (main_ == nullptr) return;
    for (int i = 0; i < kLayerCount; ++i) {
        layers_[i] = main_->GetLayer(kLayerNames[i]);
        layers_[i].SetVisible(false);
    }
    logoCast_ = layers_[kLogo].GetCast("KOVA_logo");
    thankCast_ = layers_[kThank].GetCast("Thank_you");
}

void AdventureStaffRoll::ReadAnimationLengths() {
    const auto length = [this](LayerIndex index, const char* motion) -> uint16_t {
        TideWalk::Layer* layer = layers_[index].Get();
        if (layer == nullptr) return 0;
        const uint32_t current = layer->GetCurrentAnimationId();
        if (!layer->SetAnimationByName(motion)) return 0;
        const float end = layer->GetEndFrame();
        layer->SetAnimationById(current);
        return end <= 0 ? 0 : end >= 65535.0f ? 65535 : static_cast<uint16_t>(end);
    };
    lengths_.title = length(kTitle, kMotionAnim);
    lengths_.plateIn = length(kPlate, kMotionIn);
    lengths_.leftIn = length(kChara, kMotionLeftIn);
    lengths_.fadeIn = length(kFade, kMotionIn);
    lengths_.fadeOut = length(kFade, kMotionOut);
}

void AdventureStaffRoll::BuildStates() {
    states_ = std::make_unique<StateSwitch<AdventureStaffRoll>>(this, kStateCount);
    using S = AdventureStaffRoll;
    states_->AddState(kStateIdle, nullptr, nullptr, nullptr, 0);
    states_->AddState(kStateFirstLoad, &S::UpdateFirstLoad, &S::EnterFirstLoad, nullptr, 0);
    states_->AddState(kStateShow, &S::UpdateShow, &S::EnterShow, nullptr, 0);
    states_->AddState(kStateSkipFade, &S::UpdateSkipFade, &S::EnterSkipFade, nullptr, 0);
    states_->AddState(kStateEndHold, &S::UpdateEndHold, &S::EnterEndHold, nullptr, 0);
    states_->AddState(kStateFinish, &S::UpdateFinish, &S::EnterFinish, nullptr, 0);
    states_->AddState(kStateEnd, nullptr, &S::EnterEnd, nullptr, 0);
    states_->Change(kStateIdle);
}

TideWalkLayerHandle AdventureStaffRoll::GetLogoLayer(uint32_t image) {
    return image == 1 ? layers_[kLogo] : image == 2 ? layers_[kThank] : TideWalkLayerHandle();
}

TideWalkCastHandle AdventureStaffRoll::GetLogoCast(uint32_t image) {
    return image == 1 ? logoCast_ : image == 2 ? thankCast_ : TideWalkCastHandle();
}

void AdventureStaffRoll::Play(LayerIndex layer, const char* motion) {
    layers_[layer].PlayAnimation(layers_[layer].GetAnimationId(motion), true);
}

void AdventureStaffRoll::ShowLayer(LayerIndex layer, bool visible) { layers_[layer].SetVisible(visible); }

void AdventureStaffRoll::CreateBackgroundPlayer() {
    delete background_;
    background_ = nullptr;
    ResTideWalkProject* project = loader_->GetBackgroundProject();
    if (project == nullptr || !project->HasProject()) return;
    background_ = new TideWalkScenePlayer(this, project, nullptr);
    background_->SetLayer(kBackgroundDrawLayer);
    background_->SetVisible(false);
}

void AdventureStaffRoll::ApplyTexture(ResTex* texture) {
    if (texture == nullptr || main_ == nullptr) return;
    main_->ReplaceTexture(0, texture, false);
    appliedTexture_ = texture;
}

void AdventureStaffRoll::OnTextureReleased(ResTex* texture) {
    if (texture != appliedTexture_ || main_ == nullptr) return;
    main_->ReplaceTexture(0, nullptr, false);
    appliedTexture_ = nullptr;
}

// "Chara_Layer" shows the side's character sliding in, or hides when the side has none.
void AdventureStaffRoll::ShowCharacter(const char* motion, int32_t entry) {
    if (entry == kNoChara) {
        ShowLayer(kChara, false);
        return;
    }
    ShowLayer(kChara, true);
    Play(kChara, motion);
}

void AdventureStaffRoll::SetPaused(bool paused) {
    PauseBgm(0, paused);
    paused_ = paused;
    for (TideWalkScenePlayer* player : {main_, background_}) {
        if (player == nullptr) continue;
        const uint16_t flags = player->GetFlags();
        player->SetFlags(paused ? static_cast<uint16_t>(flags | TideWalkPlayerObjBase::kHidden)
                                : static_cast<uint16_t>(flags & ~TideWalkPlayerObjBase::kHidden));
    }
}

bool AdventureStaffRoll::CheckInvitation() {
    if (SceneSwitcher::GetCurrentScene() != kSceneStaffRoll || !menu::IsMenuInvitePending()) return false;
    if (loader_ != nullptr && loader_->AnyBusy()) {
        loader_->ClearCreateFlags();
        return false;
    }
    invitationLeave_ = true;
    if (!BrightnessFadeToBlack(1, kSkipFadeFrames)) return false;
    Kill();
    return true;
}

void AdventureStaffRoll::Update() {
    if (CheckInvitation()) return;
    if (states_ != nullptr) states_->Update();
}

// ---- States ----

void AdventureStaffRoll::EnterFirstLoad() {
    loader_->RequestBackground(kStaffRollBackgrounds[segment_], true);
    const int32_t right = loader_->GetRightOrder()[segment_];
    if (IsChara(right)) loader_->Request(static_cast<uint32_t>(right), StaffRollLoader::kRightChara, true);
}

void AdventureStaffRoll::UpdateFirstLoad() {
    // The player may leave from the first frame on, before anything is shown.
    if (CheckSkip()) return;
    loader_->Step();
    if (!loader_->IsBusy(0) && !loader_->IsBusy(1) && !loader_->IsBusy(2)) states_->Change(kStateShow);
}

bool AdventureStaffRoll::CheckSkip() {
    if (!skipAllowed_ || !(input_->IsTriggered(0, menu::kButtonDecide) || input_->IsTriggered(0, menu::kButtonB)))
        return false;
    skipping_ = true;
    states_->Change(kStateSkipFade);
    return true;
}

void AdventureStaffRoll::EnterShow() {
    log::Info("staff roll: the show begins");
    CreateBackgroundPlayer();
    ApplyTexture(loader_->GetRightTexture());
    if (segment_ + 1 < kSegments) loader_->RequestBackground(kStaffRollBackgrounds[segment_ + 1], false);
    const int32_t left = loader_->GetLeftOrder()[segment_];
    if (IsChara(left)) loader_->Request(static_cast<uint32_t>(left), StaffRollLoader::kLeftChara, true);
    LoadBgm(0, kBgmCue, false);
    phase_ = kPhaseRightIn;
    Play(kFade, kMotionOn);
    Play(kPlate, kMotionIn);
}

void AdventureStaffRoll::RunOnceAt(uint32_t t, bool* done, void (AdventureStaffRoll::*action)()) {
    if (*done || clock_ < t) return;
    *done = true;
    (this->*action)();
}

void AdventureStaffRoll::ShowTitle() {
    if (main_ != nullptr) main_->SetVisible(true);
    if (layers_[kTitle].IsEmpty()) return;
    ShowLayer(kTitle, true);
    Play(kTitle, kMotionAnim);
}

void AdventureStaffRoll::RevealFirst() {
    if (background_ != nullptr) background_->SetVisible(true);
    ShowLayer(kFade, true);
    Play(kFade, kMotionOut);
}

void AdventureStaffRoll::ShowPlate() {
    ShowLayer(kPlate, true);
    Play(kPlate, kMotionIn);
    if (main_ != nullptr) main_->SetVisible(true);
}

void AdventureStaffRoll::StartNames() { namesRunning_ = true; }

void AdventureStaffRoll::ShowThankYou() {
    ShowLayer(kThank, true);
    Play(kThank, kMotionAnim);
}

void AdventureStaffRoll::UpdateShow() {
    CheckSkip();
    if (!skipping_ && clock_ >= Schedule::kEnd) {
        states_->Change(kStateEndHold);
        return;
    }
    if (phase_ != kPhaseNone) loader_->Step();
    if (!musicFadeInDone_ && clock_ >= Schedule::kMusicStart) {
        if (!musicStarted_) {
            musicStarted_ = true;
            StartBgm(0);
            FadeBgmVolume(0, 0, 0);
            FadeBgmVolume(0, kMusicFull, Schedule::kMusicFadeInFrames);
        }
        musicFadeInDone_ = clock_ - Schedule::kMusicStart >= Schedule::kMusicFadeInFrames;
    }
    RunOnceAt(Schedule::kTitle, &titleShown_, &AdventureStaffRoll::ShowTitle);
    RunOnceAt(schedule_.firstReveal, &firstRevealDone_, &AdventureStaffRoll::RevealFirst);
    RunOnceAt(schedule_.plate, &plateShown_, &AdventureStaffRoll::ShowPlate);
    RunOnceAt(schedule_.namesStart, &namesStarted_, &AdventureStaffRoll::StartNames);
    RunOnceAt(schedule_.thankYou, &thankYouShown_, &AdventureStaffRoll::ShowThankYou);
    if (!musicFadeOutDone_ && clock_ >= Schedule::kMusicFadeOut) {
        if (!musicFadeOutStarted_) {
            musicFadeOutStarted_ = true;
            FadeBgmVolume(0, 0, Schedule::kMusicFadeOutFrames);
        }
        musicFadeOutDone_ = clock_ - Schedule::kMusicFadeOut >= Schedule::kMusicFadeOutFrames;
    }
    if (!finalFadeDone_ && clock_ >= Schedule::kFinalFade) {
        SetScreenBrightness(0, static_cast<float>(finalFadeCounter_) / Schedule::kFinalFadeFrames * kBlack);
        finalFadeDone_ = finalFadeCounter_ >= Schedule::kFinalFadeFrames;
        ++finalFadeCounter_;
    }
    if (!StepSegment()) {
        if (!paused_) SetPaused(true);
        return;
    }
    if (paused_) SetPaused(false);
    if (namesRunning_) {
        names_->Step();
        if (names_->IsDone()) namesRunning_ = false;
    }
    ++clock_;
}

// One step of the segment phases; false while the show must wait for a resource.
bool AdventureStaffRoll::StepSegment() {
    const uint32_t s = segment_;
    const uint32_t t = clock_;
    const auto& right = loader_->GetRightOrder();
    const auto& left = loader_->GetLeftOrder();
    switch (phase_) {
        case kPhaseRightIn:
            if (t < schedule_.rightIn[s]) break;
            if (main_ != nullptr) main_->SetVisible(true);
            ShowCharacter(kMotionRightIn, right[s]);
            phase_ = kPhaseLeftIn;
            break;
        case kPhaseLeftIn:
            if (t < schedule_.leftIn[s]) break;
            if (loader_->IsBusy(3)) return false;
            if (loader_->GetLeftTexture() != nullptr) {
                ShowLayer(kChara, true);
                ApplyTexture(loader_->GetLeftTexture());
            }
            ShowCharacter(kMotionLeftIn, left[s]);
            if (s + 1 < kSegments && IsChara(right[s + 1]))
                loader_->Request(static_cast<uint32_t>(right[s + 1]), StaffRollLoader::kRightChara, true);
            phase_ = s == kSegments - 1 ? kPhaseLastHold : kPhaseCover;
            break;
        case kPhaseCover:
            if (t < schedule_.cover[s]) break;
            ShowLayer(kFade, true);
            Play(kFade, kMotionIn);
            phase_ = kPhaseDropBackground;
            break;
        case kPhaseDropBackground:
            if (t < schedule_.end[s]) break;
            delete background_;
            background_ = nullptr;
            loader_->ReleaseBackgroundProject();
            phase_ = kPhaseNextBackground;
            break;
        case kPhaseNextBackground:
            if (loader_->IsBusy(0) || loader_->IsBusy(1)) return false;
            segment_ = s + 1;
            loader_->CreateBackgroundProject();
            if (kStaffRollBackgrounds[segment_] == kThankYouBackground) ShowLayer(kPlate, false);
            phase_ = kPhaseBackgroundPlayer;
            break;
        case kPhaseBackgroundPlayer:
            CreateBackgroundPlayer();
            phase_ = kPhaseRequestNext;
            break;
        case kPhaseRequestNext:
            if (s + 1 < kSegments) loader_->RequestBackground(kStaffRollBackgrounds[s + 1], false);
            phase_ = kPhaseRightTexture;
            break;
        case kPhaseRightTexture:
            if (loader_->IsBusy(2)) return t + 1 < schedule_.reveal[s];
            ApplyTexture(loader_->GetRightTexture());
            phase_ = kPhaseReveal;
            break;
        case kPhaseReveal:
            if (t < schedule_.reveal[s]) break;
            if (background_ != nullptr) background_->SetVisible(true);
            ShowLayer(kFade, true);
            Play(kFade, kMotionOut);
            phase_ = kPhaseRightIn;
            if (t == schedule_.reveal[s]) {
                if (main_ != nullptr) main_->SetVisible(true);
                ShowCharacter(kMotionRightIn, right[s]);
                phase_ = kPhaseLeftIn;
            }
            if (IsChara(left[s])) loader_->Request(static_cast<uint32_t>(left[s]), StaffRollLoader::kLeftChara, true);
            break;
        case kPhaseLastHold:
            if (t >= schedule_.cover[s]) phase_ = kPhaseNone;
            break;
        default:
            break;
    }
    return true;
}

void AdventureStaffRoll::EnterSkipFade() { FadeBgmVolume(0, 0, kSkipMusicFadeFrames); }

void AdventureStaffRoll::UpdateSkipFade() {
    if (namesRunning_) {
        names_->Step();
        if (names_->IsDone()) namesRunning_ = false;
    }
    if (!BrightnessFadeToBlack(1, kSkipFadeFrames)) return;
    if (skipping_) {
        states_->Change(kStateFinish);
    } else {
        clock_ = 0;
        states_->Change(kStateEndHold);
    }
}

void AdventureStaffRoll::EnterEndHold() { endHoldCounter_ = 0; }

void AdventureStaffRoll::UpdateEndHold() {
    if (skipAllowed_ && input_->IsTriggered(0, menu::kButtonDecide)) {
        skipping_ = true;
        states_->Change(kStateSkipFade);
    } else if (endHoldCounter_ > kEndHoldFrames) {
        BrightnessFadeToBlack(1, 0);
        states_->Change(kStateFinish);
    }
    ++endHoldCounter_;
}

void AdventureStaffRoll::EnterFinish() {
    if (loader_ != nullptr && loader_->AnyBusy()) loader_->ClearCreateFlags();
}

void AdventureStaffRoll::UpdateFinish() {
    if (save::CompleteSaveBlockWrite(0) == save::kSaveBusy) return;
    if (loader_ == nullptr || !loader_->AnyBusy()) {
        states_->Change(kStateEnd);
        return;
    }
    loader_->Step();
}

void AdventureStaffRoll::EnterEnd() {
    SetScreenBrightness(1, 0.0f);
    Kill();
    if (SceneSwitcher::GetCurrentScene() == kSceneStaffRoll) SceneSwitcher::Back();
}

// ---- Making it ----

TaskBase* CreateStaffRollTask(TaskBase* parent) {
    if (g_current != nullptr) {
        g_current->Kill();
        g_current = nullptr;
    }
    StopAllBgmAndRelease();
    auto* roll = new AdventureStaffRoll(parent);
    if (SceneSwitcher::GetCurrentScene() == kSceneStaffRoll) StartStaffRoll(roll);
    return roll;
}

void StartStaffRoll(AdventureStaffRoll* roll) {
    if (roll == nullptr) return;
    roll->Start();
}

AdventureStaffRoll* GetStaffRoll() { return g_current; }

void RegisterStaffRollScene() { RegisterSceneFactory(kSceneStaffRoll, CreateStaffRollTask); }

}  // namespace gumo::staffroll
