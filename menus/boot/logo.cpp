// Logo screen (scene 0, clLogo; made by the scene factory of scene 0): the maker's logo with its
// jingle, between the attention screen and the auto-save notice or the title.
//
// Rules of this screen:
// - The picture is member 0 of "logo/Logo.narc" (1920 x 1080), drawn twice on draw layer 120:
//   whole, and its left 400 columns. The screen starts black (the brightness left by the
//   attention screen or the boot) and waits 1000 ms of the boot clock before the cut to the logo.
// - The jingle (sound 11000, sound set 20) starts in the frame the picture becomes visible.
// - The two waits of 1000 ms go by the wall clock, so a slow first frame does not stretch the
//   black or white; everything else counts frames. No input is read.
// - It warms the player-icon archives up for the menus.
// - The first logo of a run leads to the auto-save notice (it sets the notice-shown bit of the
//   attract state), every later one to the title.
// - Destruction stops every sound effect at once.
//
// States:
//   0 kStateWaitBlack  waits until 1000 ms have passed since construction
//   1 kStateShow       normal brightness at once, jingle, hold counter 120 -> 2
//   2 kStateHold       counts down; below 1 -> 3
//   3 kStateFadeWhite  fades to white (30 frames), stamps the clock -> 4
//   4 kStateWaitWhite  waits 1000 ms -> 5
//   5 kStateLeave      requests scene 2 (first logo of the run) or 3
// Motions: none (sprites only).
// Leaves to: scene 2 or 3; writes the attract state's flags first.
#include "menus/boot/boot.h"
#include "menus/boot/boot_screens.h"
#include "menus/boot/player_icons.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::boot {
namespace {

constexpr const char* kArchive = "logo/Logo.narc";
constexpr uint8_t kDrawLayer = 120;
constexpr int32_t kSeJingle = 11000;
constexpr int kSeSetLogo = 20;
constexpr uint8_t kNoticeShownBit = 1;
constexpr float kLeftStrip[4] = {0, 0, 400, 1080};
constexpr float kFullPicture[4] = {0, 0, 1920, 1080};

}  // namespace

clLogo::clLogo(TaskBase* parent) : TaskBase(1, parent), stamp_(BootNowMs()) {
    const uint32_t archive = file::ArchiveOpen(kArchive, 0, true);
    const float* sources[2] = {kLeftStrip, kFullPicture};
    for (int i = 0; i < 2; ++i) {
        textures_[i] = ResTex::FromArchive(archive, 0, 3);
        sprites_[i] = new Sprite(this, textures_[i].get());
        sprites_[i]->SetSourceRect(sources[i]);
        sprites_[i]->SetLayer(kDrawLayer);
        sprites_[i]->alpha = 255;
    }
    if (archive != file::kInvalidArchiveId) file::ArchiveRelease(archive);
    PreloadPlayerIconArchives();
    LoadSeBanksForSet(kSeSetLogo);
}

clLogo::~clLogo() { StopAllSeImmediately(); }

void clLogo::Update() {
    switch (state_) {
        case kStateWaitBlack:
            if (BootNowMs() - stamp_ >= kWaitMs) state_ = kStateShow;
            break;
        case kStateShow:
            SetScreenBrightness(0, 0.0f);
            PlaySe(kSeJingle);
            counter_ = kHoldFrames;
            state_ = kStateHold;
            break;
        case kStateHold:
            if (--counter_ < 1) state_ = kStateFadeWhite;
            break;
        case kStateFadeWhite:
            if (!BrightnessFadeToWhite(0, kWhiteFadeFrames)) break;
            stamp_ = BootNowMs();
            state_ = kStateWaitWhite;
            break;
        case kStateWaitWhite:
            if (BootNowMs() - stamp_ >= kWaitMs) state_ = kStateLeave;
            break;
        case kStateLeave: {
            // The request kills this task at once, so the choice is made exactly once.
            Gumo::AttractState attract = *Gumo::GetAttractState();
            if ((attract.flags & kNoticeShownBit) == 0) {
                attract.flags |= kNoticeShownBit;
                Gumo::SetAttractState(attract);
                SceneSwitcher::Request(kSceneAutoSaveCheck);
            } else {
                SceneSwitcher::Request(kSceneTitle);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace gumo::boot
