// Attention screen (scene 1, clAttention; made by the scene factory of scene 1): still pages of
// notices shown before the logo when the text language is Japanese.
//
// Rules of this screen:
// - Only with Japanese text (language group 1) are pages shown: two full-screen pictures of
//   "logo/Attention.narc" (members 0 and 1) on draw layer 120. Any other language leaves for the
//   logo in the first frame, on a black screen.
// - A page fades in (16 frames), holds at least 120 and at most 300 frames (from 120 on a fresh
//   decide or pointer press of player 0 ends it) and fades out to black (16 frames).
// - While an accepted lobby invitation waits to be handed over, the screen fades to black and
//   kills itself; its destruction begins the join.
// - Brightness: black (-16) at construction; the clear colour is black.
//
// States:
//   0 kStateLoadPage  loads the next page (Japanese) and goes to 1, else to 4
//   1 kStateFadeIn    fades to normal, then 2
//   2 kStateHold      counts hold frames; ends the page by input (>= 120) or time (300) -> 3
//   3 kStateFadeOut   fades to black, then 0 (fewer than 2 pages shown) or 4
//   4 kStateLeave     requests scene 0 (the logo), which kills this task
// Motions: none (sprites only).
// Leaves to: scene 0.
#include "menus/boot/boot_screens.h"

#include "menus/frame/common_input.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"

namespace gumo::boot {
namespace {

constexpr const char* kArchive = "logo/Attention.narc";
constexpr uint16_t kPageTable[clAttention::kPages] = {0, 1};
constexpr uint8_t kDrawLayer = 120;
constexpr uint16_t kFadeFrames = 16;
constexpr float kBlack = -16.0f;
constexpr int32_t kJapaneseGroup = 1;
constexpr uint32_t kEndPageMask = menu::kButtonPointer | menu::kButtonDecide;
constexpr float kFullPage[4] = {0, 0, 1920, 1080};
constexpr float kLeftStrip[4] = {0, 0, 400, 1080};

menu::CommonInput g_facadeInput;

}  // namespace

clAttention::clAttention(TaskBase* parent) : TaskBase(1, parent), input_(&g_facadeInput) {
    SetClearColor555(0, 0);
    SetScreenBrightness(0, kBlack);
}

clAttention::~clAttention() {
    if (menu::IsMenuInvitePending()) {
        if (const auto& join = menu::GetMenuNetworkQueries().beginJoin) join();
    }
}

void clAttention::SetInput(menu::CommonInput* input) { input_ = input != nullptr ? input : &g_facadeInput; }

void clAttention::LoadPage() {
    const uint32_t archive = file::ArchiveOpen(kArchive, 0, true);
    for (const float* source : {kFullPage, kLeftStrip}) {
        textures_.push_back(ResTex::FromArchive(archive, kPageTable[page_], 3));
        auto* sprite = new Sprite(this, textures_.back().get());
        sprite->SetSourceRect(source);
        sprite->SetLayer(kDrawLayer);
        pageSprites_.push_back(sprite);
    }
    if (archive != file::kInvalidArchiveId) file::ArchiveRelease(archive);
    ++page_;
}

void clAttention::Update() {
    if (menu::IsMenuInvitePending()) {
        if (BrightnessFadeToBlack(0, kFadeFrames)) Kill();
        return;
    }
    switch (state_) {
        case kStateLoadPage:
            if (file::GetLanguageGroup() != kJapaneseGroup) {
                state_ = kStateLeave;  // no pages: leave in this same frame
                break;
            }
            LoadPage();
            state_ = kStateFadeIn;
            SetScreenBrightness(0, kBlack);
            break;
        case kStateFadeIn:
            if (!BrightnessFadeToNormal(0, kFadeFrames)) break;
            state_ = kStateHold;
            hold_ = 0;
            break;
        case kStateHold:
            ++hold_;
            if ((hold_ >= kMinimumHold && input_->IsTriggered(0, kEndPageMask)) || hold_ >= kMaximumHold)
                state_ = kStateFadeOut;
            break;
        case kStateFadeOut:
            if (!BrightnessFadeToBlack(0, kFadeFrames)) break;
            // The next page's sprites would draw under these (the first linked is on top).
            for (Sprite* sprite : pageSprites_) sprite->SetVisible(false);
            state_ = page_ < kPages ? kStateLoadPage : kStateLeave;
            break;
        default:
            break;
    }
    // The request kills this task at once: nothing of it runs after.
    if (state_ == kStateLeave) SceneSwitcher::Request(kSceneLogo);
}

}  // namespace gumo::boot
