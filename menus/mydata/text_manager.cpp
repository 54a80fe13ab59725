/*
 * Shows texts of a message table in boxes bound to casts of popup layers, with one font and one
 * table shared by the managers. LoadSharedResources has to run before a manager is built, because
 * CreateBox hands each box the font and table that exist at that moment. Showing a text sets its
 * message and places the box once. FollowLayer and a per-frame Update then keep one box on its
 * cast while the popup's motion runs and set its visibility when it ends.
 */
#include "menus/mydata/text_manager.h"

#include "src/graphic/text/font.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::mydata {
namespace {

ResArchiveFont* g_font = nullptr;
message::ResText* g_table = nullptr;

// The popups share these layer and cast names, so the player passed in alone decides which popup a
// box belongs to.
constexpr const char* kPopupLayer = "window_popup_bg";
constexpr const char* kPopupCast = "sysfont1";

TideWalkLayerHandle PopupLayer(TideWalkScenePlayer* popup) {
    return popup != nullptr ? popup->GetLayer(kPopupLayer) : TideWalkLayerHandle();
}

}  // namespace

TextManagerBase::~TextManagerBase() {
    scene_ = nullptr;
    followed_.ReleaseRef();
}

// Creates only what is not there yet, so repeated calls do not load again.
void TextManagerBase::LoadSharedResources() {
    if (g_font == nullptr) {
        g_font = new ResArchiveFont(nullptr);
        g_font->Load(kMydataFont, 0);
    }
    if (g_table == nullptr) {
        g_table = new message::ResText();
        g_table->LoadFile(kMydataTable, 0);
    }
}

// No users are counted: a single call frees both for every manager, and the getters return null
// until the next load.
void TextManagerBase::ReleaseSharedResources() {
    delete g_font;
    g_font = nullptr;
    delete g_table;
    g_table = nullptr;
}

ResArchiveFont* TextManagerBase::SharedFont() { return g_font; }
message::ResText* TextManagerBase::SharedTable() { return g_table; }

void TextManagerBase::FollowLayer(const TideWalkLayerHandle& layer) {
    following_ = layer && !layer.IsAnimationEnded();
    if (following_) {
        followed_.Assign(layer);
    } else {
        followed_.ReleaseRef();
    }
}

// The box comes back hidden until a text is shown in it. Without the layer or cast it is still
// created but not bound, a case Replace tests for.
std::unique_ptr<CastTextBox> TextManagerBase::CreateBox(const TideWalkLayerHandle& layer, const char* cast,
                                                         uint8_t drawLayer) {
    auto box = std::make_unique<CastTextBox>(owner_, 0, drawLayer, false);
    TideWalkCastHandle handle = layer ? layer.GetCast(cast) : TideWalkCastHandle();
    if (handle) {
        box->BindCast(handle, true);
        box->ReadCastColor();
    }
    if (MessageManager* m = box->Manager()) {
        if (g_font != nullptr) m->SetFont(g_font, 0);
        m->SetMessageTable(g_table);
    }
    box->SetVisible(false);
    return box;
}

void TextManagerBase::ShowMessage(CastTextBox* box, uint32_t index) {
    if (box == nullptr) return;
    box->SetMessage(kMenuTextGroup, index);
    box->SetVisible(true);
    Replace(box);
}

// Reads the cast's position again each time, because a running motion can have moved the cast
// since the last call.
void TextManagerBase::Replace(CastTextBox* box) {
    if (box == nullptr || !box->IsBound()) return;
    box->ReadCastPosition();
    box->Apply();
}

// ---- the viewing menu ----

TextManagerKansyou::TextManagerKansyou(TaskBase* owner, TideWalkScenePlayer* scene,
                                       const std::array<TideWalkScenePlayer*, 4>& popups)
    : TextManagerBase(owner, scene) {
    // Popup of each box, in box order A, B, D, C, E, F.
    constexpr int kPopupOf[kBoxCount] = {0, 1, 2, 1, 3, 3};
    // B and C share popup 1, and E and F share popup 3, so each pair sits on the same cast.
    // Showing one does not hide the other; HidePopupTexts does that.
    for (uint32_t b = 0; b < kBoxCount; ++b)
        boxes_[b] = CreateBox(PopupLayer(popups[kPopupOf[b]]), kPopupCast, kDrawLayer);
}

TextManagerKansyou::~TextManagerKansyou() {
    for (auto& b : boxes_) b.reset();
}

void TextManagerKansyou::Update() {
    if (!following_) return;
    if (popupFollow_) {
        CastTextBox* box = GetBox(followedBox_);
        // Placed before the end test, so the box also takes the cast's position in the frame where
        // the motion is found to have ended.
        Replace(box);
        if (!followed_ || followed_.IsAnimationEnded()) {
            if (box != nullptr) box->SetVisible(visibleAtEnd_);
            popupFollow_ = false;
        }
    }
    // Also ends a following that has no popup box, such as one left over after FollowLayer was
    // given a layer already at rest.
    if (!popupFollow_) {
        following_ = false;
        followed_.ReleaseRef();
    }
}

void TextManagerKansyou::ShowReplayMenuText(int32_t button) {
    // Button 1 gives message 5 and button 2 gives 7; any other value, such as 0 or -1, gives 6.
    const uint32_t index = button == 1 ? 5 : button == 2 ? 7 : 6;
    ShowMessage(GetBox(kBoxA), index);
}
void TextManagerKansyou::ShowDeleteConfirmText() { ShowMessage(GetBox(kBoxB), 8); }
void TextManagerKansyou::ShowDeleteAllConfirmText() { ShowMessage(GetBox(kBoxC), 104); }
void TextManagerKansyou::ShowWaitText() { ShowMessage(GetBox(kBoxD), 10); }
void TextManagerKansyou::ShowFavouriteLimitText() { ShowMessage(GetBox(kBoxE), 25); }
void TextManagerKansyou::ShowFavouriteNoticeText() { ShowMessage(GetBox(kBoxF), 24); }
void TextManagerKansyou::ShowNoticeText(uint32_t index) { ShowMessage(GetBox(kBoxF), index); }

void TextManagerKansyou::HidePopupTexts() {
    for (auto& b : boxes_)
        if (b) b->SetVisible(false);
}

// Follows one box at a time: a new call replaces the box followed before, which keeps the
// visibility it had. A layer that is empty or already at rest has no end to wait for, so the box
// gets its final visibility at once.
void TextManagerKansyou::FollowLayer(const TideWalkLayerHandle& layer, bool visibleAtEnd, uint32_t box) {
    if (layer && !layer.IsAnimationEnded()) {
        popupFollow_ = true;
        visibleAtEnd_ = visibleAtEnd;
        followedBox_ = box;
        following_ = true;
        followed_.Assign(layer);
    } else {
        popupFollow_ = false;
        if (CastTextBox* b = GetBox(box)) b->SetVisible(visibleAtEnd);
    }
}

}  // namespace gumo::menu::mydata
