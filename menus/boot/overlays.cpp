/*
 * Runs three parentless overlay tasks: a connecting icon, a save icon and a notice line. Global
 * handles hold them; the create functions do nothing while their task lives, and the getters give
 * null without one, which the callers check. The save icon appears by itself when the count of
 * save-file writes changes, while the connecting icon and the notice are started by a Show call.
 * The save icon and the notice also register callbacks with the sub thread, so both can be drawn
 * from there; the release functions take these callbacks back before they kill the tasks.
 */
#include "menus/boot/overlays.h"

#include <string_view>

#include "menus/frame/popup.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/notice.h"
#include "menus/frame/text_placement.h"
#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/system/core/subthread.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_io.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::boot {
namespace {

using namespace gumo::menu;

TaskHandle g_connecting;
TaskHandle g_saveIcon;
TaskHandle g_trick;
// The notice's text is a task of its own, not a child of TrickDisp, so it has its own handle and
// ReleaseTrickDisp must kill it separately.
TaskHandle g_trickText;

constexpr const char* kMotionLoop = "loop";

// ---- connecting icon ----

constexpr const char* kConnectingArchive = "internet/loading_logo.narc";
constexpr const char* kConnectingLayer = "loading_logo";
constexpr int32_t kSeConnecting = 9005;
constexpr uint32_t kNoSound = 0xFFFFFFFFu;

// PopupController takes a cursor link table; this single dummy row fills that place for the
// connecting icon.
constexpr MenuCursorLink kDummyLinks[] = {{"dummy", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kDummyTable = MakeLinkTable(kDummyLinks);

// The popup of the connecting icon: "in" / "out" on its own layer, the loop and its sound while
// open.
class ConnectingIconPopup final : public PopupController {
public:
    explicit ConnectingIconPopup(TideWalkScenePlayer* player)
        : PopupController(player, &kDummyTable, false), layer_(FindLayer(player, kConnectingLayer)) {
        if (layer_ != nullptr) {
            const char* current = layer_->GetCurrentAnimationName();
            // The name is tested for null first because a string_view must not be built from a
            // null pointer.
            if (current == nullptr || std::string_view(current) != kMotionOut) layer_->SetAnimationByName(kMotionOut);
            layer_->SetFrame(1.0f);
            if (player->GetScene()) player->GetScene()->Update(0.0f);
        }
    }
    // Covers an icon destroyed while still open, whose sound OnClosed has not stopped.
    ~ConnectingIconPopup() override { StopSound(); }

    // Starts the motion and has the base class wait for it; OnOpened and OnClosed carry on from
    // there.
    void PlayOpenClose(bool open) override {
        if (layer_ != nullptr) layer_->SetAnimationByName(open ? kMotionIn : kMotionOut);
        WaitForMotion(layer_, open ? kMotionOpen : kMotionClose);
    }
    void OnOpened() override {
        if (layer_ != nullptr) layer_->SetAnimationByName(kMotionLoop);
        // The handle is kept because StopSe needs it to end this very sound.
        sound_ = PlaySe(kSeConnecting);
    }
    void OnClosed() override { StopSound(); }

private:
    void StopSound() {
        if (sound_ != kNoSound) StopSe(sound_, false);
        // Resetting the handle makes a second call harmless: after OnClosed the destructor finds
        // kNoSound and stops nothing.
        sound_ = kNoSound;
    }
    TideWalk::Layer* layer_;
    uint32_t sound_ = kNoSound;
};

// ---- save icon ----

constexpr const char* kSceneArchive = "gumo/gumo2P/gumo2P.narc";
constexpr int32_t kSaveIconTexture = 45;
constexpr float kSaveIconLabel[4] = {128, 0, 384, 127};
constexpr float kSaveIconSource[4] = {0, 0, 127, 127};
constexpr uint8_t kOverlayLayer = 0;
// Half of the 128-pixel icon, used both as its pivot and as the offset of its centre from the base
// point.
constexpr float kHalf = 64.0f;
// At its texture's size in the top-left corner: the label right of the icon's centre, under the
// spinning icon's right half (the label's picture leaves that part empty).
constexpr float kSaveIconBase[2] = {0, 0};

// ---- notice ----

constexpr const char* kTrickArchive = "common/info_command.narc";
constexpr const char* kTrickScene = "info_command";
constexpr const char* kTrickLayer = "info_command";
constexpr const char* kTrickTextCast = "sysfont";

// The sub thread keeps the save icon spinning and draws it, and the notice, while the main
// thread is blocked in a file call (the notice never starts that drawing by itself).
void UpdateSaveIconOnSubThread() {
    if (SaveIcon* icon = GetSaveIcon()) icon->Update();
}
void DrawSaveIconOnSubThread() {
    if (SaveIcon* icon = GetSaveIcon()) icon->DrawSprites();
}
void DrawNoticeOnSubThread() {
    if (TrickDisp* notice = GetTrickDisp()) notice->Draw();
}
void ShowNoticeOverlay(uint32_t messageId) {
    if (TrickDisp* notice = GetTrickDisp()) notice->Show(messageId);
}

}  // namespace

// ---- TNetworkConnectingIcon ----

TNetworkConnectingIcon::TNetworkConnectingIcon() : TaskBase(0, nullptr) {
    ResTideWalkProject* project = LoadMenuProjectFile(this, kConnectingArchive);
    // Without the project popup_ stays null: Show and Update return early and IsHidden remains
    // true.
    if (project == nullptr) return;
    auto* player = new TideWalkScenePlayer(this, project, nullptr);
    SetPopupDrawOrder(player);
    popup_ = new ConnectingIconPopup(player);
}

TNetworkConnectingIcon::~TNetworkConnectingIcon() { delete popup_; }

void TNetworkConnectingIcon::Update() {
    if (popup_ == nullptr || state_ == kStateHidden) return;
    popup_->Update();
    // The popup is still updated while closing, so the out motion can finish before the state
    // becomes hidden.
    if (state_ == kStateClosing && !popup_->IsBusy()) state_ = kStateHidden;
}

void TNetworkConnectingIcon::Show() {
    TNetworkConnectingIcon* icon = GetConnectingIcon();
    if (icon == nullptr || icon->popup_ == nullptr) return;
    icon->popup_->Open();
    icon->state_ = kStateShowing;
}

void TNetworkConnectingIcon::Hide() {
    TNetworkConnectingIcon* icon = GetConnectingIcon();
    // Only a showing icon can be closed; a second Hide during the out motion is ignored and does
    // not restart it.
    if (icon == nullptr || icon->state_ != kStateShowing) return;
    icon->popup_->Close();
    icon->state_ = kStateClosing;
}

// True when no icon exists; false during the closing motion, until Update has seen it end.
bool TNetworkConnectingIcon::IsHidden() {
    const TNetworkConnectingIcon* icon = GetConnectingIcon();
    return icon == nullptr || icon->state_ == kStateHidden;
}

void CreateConnectingIcon() {
    if (g_connecting) return;
    g_connecting.Assign(new TNetworkConnectingIcon());
}

TNetworkConnectingIcon* GetConnectingIcon() { return g_connecting.As<TNetworkConnectingIcon>(); }

// ---- SaveIconBase ----

SaveIconBase::SaveIconBase(TaskBase* parent, const char* archive, int32_t textureEntry, const float labelSource[4],
                           uint8_t screen, uint8_t drawLayer)
    : TaskBase(0, parent), screen_(screen), lastWriteCount_(save::GetSaveFileWriteCount()) {
    const uint32_t id = file::ArchiveOpen(archive, 0, true);
    // Ownership leaves the unique_ptr here; both sprites share this texture and the destructor
    // deletes it.
    texture_ = ResTex::FromArchive(id, textureEntry, 3).release();
    if (id != file::kInvalidArchiveId) file::ArchiveRelease(id);
    icon_ = new Sprite(this, texture_);
    label_ = new Sprite(this, texture_);
    icon_->SetSourceRect(kSaveIconSource);
    label_->SetSourceRect(labelSource);
    base_[0] = kSaveIconBase[0];
    base_[1] = kSaveIconBase[1];
    for (Sprite* s : {icon_, label_}) {
        s->SetScreen(screen);
        s->SetLayer(drawLayer);
        s->SetVisible(false);
    }
}

// The sprites go before the texture they were built on.
SaveIconBase::~SaveIconBase() {
    delete icon_;
    delete label_;
    delete texture_;
}

void SaveIconBase::SetSpritesVisible(bool visible) {
    icon_->SetVisible(visible);
    label_->SetVisible(visible);
}

void SaveIconBase::DrawSprites() {
    // The label is drawn first, so the icon lies over it where the two overlap.
    for (Sprite* s : {label_, icon_})
        if (s->IsVisible()) s->Draw();
}

// With the base at (0, 0) the label sits at (64, 0) and the icon turns about its own centre at
// (64, 64).
void SaveIconBase::PlaceSprites() {
    label_->SetPosition({base_[0] + kHalf, base_[1]});
    icon_->SetPivot({kHalf, kHalf});
    icon_->SetPosition({base_[0] + kHalf, base_[1] + kHalf});
    icon_->SetRotation(angle_);
}

// Hidden, it waits for a reason to show; shown, it spins for at least kMinimumFrames updates and
// hides on the next one. Bit 0 of the show flags brings it up at once and keeps it up while set,
// past the minimum.
void SaveIconBase::Update() {
    const uint32_t writes = save::GetSaveFileWriteCount();
    const bool stateFlag = (showFlags_ & 1u) != 0;  // the save state is always 0 here
    if (!shown_) {
        // The counts are compared for inequality, so several writes between two updates bring the
        // icon up once.
        if (!stateFlag && !((showFlags_ & kShowOnWrite) != 0 && writes != lastWriteCount_)) return;
        shownFrames_ = 0;
        angle_ = 0;
        icon_->SetSourceRect(kSaveIconSource);
        PlaceSprites();
        SetSpritesVisible(true);
        shown_ = true;
        return;
    }
    if (!stateFlag && shownFrames_ >= kMinimumFrames) {
        SetSpritesVisible(false);
        // Writes made while the icon was up count as shown; without this the old difference would
        // bring it straight back.
        lastWriteCount_ = writes;
        shown_ = false;
        return;
    }
    ++shownFrames_;
    // The cast keeps the angle in 16 bits, so it wraps around instead of growing.
    angle_ = static_cast<uint16_t>(angle_ + kSpinStep);
    PlaceSprites();
}

bool SaveIconBase::IsShown() {
    const SaveIcon* icon = GetSaveIcon();
    return icon != nullptr && icon->Shown();
}

void CreateSaveIcon() {
    if (g_saveIcon) return;
    auto* icon = new SaveIcon(nullptr, kSceneArchive, kSaveIconTexture, kSaveIconLabel, 0, kOverlayLayer);
    icon->SetShowFlags(SaveIconBase::kShowOnWrite);
    // Assigned before the display is registered, because the callbacks find the icon through this
    // handle.
    g_saveIcon.Assign(icon);
    SubThreadDisplay display;
    display.isShowing = &SaveIconBase::IsShown;
    display.update = &UpdateSaveIconOnSubThread;
    display.draw = &DrawSaveIconOnSubThread;
    SetSubThreadDisplay(SubThreadDisplaySlot::kSaveIcon, display);
}

// The slot is emptied before the kill; the other way round it would still name the icon's
// callbacks while the icon is being destroyed.
void ReleaseSaveIcon() {
    SetSubThreadDisplay(SubThreadDisplaySlot::kSaveIcon, {});
    g_saveIcon.KillTask();
}

SaveIcon* GetSaveIcon() { return g_saveIcon.As<SaveIcon>(); }

// ---- TrickDisp ----

TrickDisp::TrickDisp(MessageManager* text) : TaskBase(0, nullptr), text_(text) {
    project_ = LoadMenuProjectFile(this, kTrickArchive);
    // Without the project the player and layer stay null; the states still run, and the text is
    // shown without its picture.
    if (project_ == nullptr) return;
    player_ = new TideWalkScenePlayer(this, project_, kTrickScene);
    player_->SetLayer(kOverlayLayer);
    // Automatic updates are off, so the animation moves only through UpdateAnimation at the end of
    // Update.
    player_->SetFlags(player_->GetFlags() | TideWalkScenePlayer::kNoAutoUpdate);
    player_->SetVisible(false);
    layer_ = FindLayer(player_, kTrickLayer);
}

TrickDisp::~TrickDisp() {
    // The player goes before the project it plays from.
    delete player_;
    delete project_;
}

// Goes through a handle because the text is a separate task and may be gone; callers test for
// null.
MessageManager* TrickDisp::Text() const { return text_.As<MessageManager>(); }

// Works from any state: a new message interrupts the current one and replays the in motion. The
// old text is hidden at once, and Update puts the new one up when that motion has ended.
void TrickDisp::Show(uint32_t messageId) {
    message_ = messageId;
    if (player_ != nullptr) player_->SetVisible(true);
    if (layer_ != nullptr) layer_->SetAnimationByName(kMotionIn);
    if (MessageManager* text = Text()) text->SetVisible(false);
    state_ = kStateIn;
}

void TrickDisp::Draw() {
    if (player_ != nullptr && player_->IsVisible()) player_->Draw();
    if (MessageManager* text = Text(); text != nullptr && text->IsVisible()) text->DrawNow();
}

// Draws without updating, so neither overlay's animation or timer moves on here.
void DrawOverlaysOnLoadingScreen() {
    // The sub thread's order: the notice under the save icon.
    if (TrickDisp* notice = GetTrickDisp()) notice->Draw();
    if (SaveIcon* icon = GetSaveIcon()) icon->DrawSprites();
}

void TrickDisp::Update() {
    // Sampled before the switch, so a motion started in this update is not judged until the next
    // one. A missing layer counts as ended, which keeps the states from getting stuck.
    const bool ended = layer_ == nullptr || layer_->IsAnimationEnded();
    switch (state_) {
        case kStateIdle:
            if (message_ == kNone) return;
            if (player_ != nullptr) player_->SetVisible(true);
            // An in motion that is already set is left running, not started over.
            if (layer_ != nullptr && !(layer_->GetCurrentAnimationName() != nullptr &&
                                       std::string_view(layer_->GetCurrentAnimationName()) == kMotionIn))
                layer_->SetAnimationByName(kMotionIn);
            state_ = kStateIn;
            break;
        case kStateIn:
            if (!ended) break;
            if (layer_ != nullptr) layer_->SetAnimationByName(kMotionLoop);
            if (MessageManager* text = Text()) {
                text->SetVisible(true);
                text->Clear();
                text->SetMessage(0, message_);
                TextCastParameter p;
                // The text takes its placement from this cast of the scene; without a layer the
                // default parameters are applied.
                if (layer_ != nullptr) p.ReadFromCast(TideWalkCastHandle(layer_->FindCast(kTrickTextCast)));
                ApplyTextCastParameterToMessage(text, p);
            }
            timer_ = kHoldFrames;
            state_ = kStateShowing;
            break;
        case kStateShowing:
            // Leaves on the update that brings the timer to 0: a hold of 3 would stay for 2 and 1
            // and start the out motion on the third update.
            if (--timer_ >= 1) break;
            if (layer_ != nullptr) layer_->SetAnimationByName(kMotionOut);
            if (MessageManager* text = Text()) text->SetVisible(false);
            state_ = kStateOut;
            break;
        case kStateOut:
            if (!ended) break;
            if (player_ != nullptr) player_->SetVisible(false);
            // Must be cleared before going idle, or kStateIdle would start the same message again.
            message_ = kNone;
            state_ = kStateIdle;
            return;
        default:
            return;
    }
    if (player_ != nullptr) player_->UpdateAnimation();
}

// Must choose the same language as TrickTablePath, so that the font fits the text; codes other
// than 2 and 3 use the Japanese files.
const char* TrickFontPath(uint32_t language) {
    switch (language) {
        case 2: return "vosk/text/system/system_trickTradChinese.narc";
        case 3: return "vosk/text/system/system_trickKorean.narc";
        default: return "vosk/text/system/system_trickJapanese.narc";
    }
}

const char* TrickTablePath(uint32_t language) {
    switch (language) {
        case 2: return "vosk/text/system/system_trickTradChinese.mtx";
        case 3: return "vosk/text/system/system_trickKorean.mtx";
        default: return "vosk/text/system/system_trickJapanese.mtx";
    }
}

void CreateTrickDisp() {
    if (g_trick) return;
    auto* text = new MessageManager(nullptr, 0);
    text->SetDrawLayer(kOverlayLayer);
    text->SetSpeed(0);
    text->SetFontByName(TrickFontPath(file::GetLanguage()), 0);
    text->LoadMessageTable(TrickTablePath(file::GetLanguage()), 0);
    text->SetVisible(false);
    g_trickText.Assign(text);
    g_trick.Assign(new TrickDisp(text));
    SubThreadDisplay display;
    // No update callback is set, so the sub thread draws the notice as it stands without moving it
    // on.
    display.draw = &DrawNoticeOnSubThread;
    SetSubThreadDisplay(SubThreadDisplaySlot::kTrick, display);
    menu::SetNoticeShower(&ShowNoticeOverlay);
}

// The shower and the display slot are withdrawn first, so no new message or drawing is sent to the
// notice while it and its text are killed.
void ReleaseTrickDisp() {
    menu::SetNoticeShower(nullptr);
    SetSubThreadDisplay(SubThreadDisplaySlot::kTrick, {});
    g_trick.KillTask();
    g_trickText.KillTask();
}

TrickDisp* GetTrickDisp() { return g_trick.As<TrickDisp>(); }

}  // namespace gumo::boot
