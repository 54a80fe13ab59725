// Text managers of the my-data menus: message boxes bound to text casts of a menu's UI scenes,
// all drawing the shared my-data font and message table.
//
// Rules:
// - One font archive ("vosk/text/mydata/mydata_F0Japanese.narc") and one message table
//   ("vosk/text/mydata/mydataJapanese.mtx", localised by the loader) serve every my-data menu.
//   A menu task calls LoadSharedResources in its constructor, before it makes its manager, and
//   ReleaseSharedResources in its destructor, after it deleted the manager. Only one my-data menu
//   exists at a time, so the shared resources live exactly as long as that menu. Loading twice
//   keeps what is loaded.
// - Messages are addressed by (group, index). Group 0 holds the menu texts (descriptions and
//   popup messages); the records pages add their groups.
// - A box made by CreateBox is a CastTextBox on screen 0 without typewriter, bound to its cast
//   (reading the cast's font type, place and alignment), given the shared font and table and the
//   cast's colour. A cast missing from its layer leaves the box unbound: it draws nothing. A
//   message index outside the table shows no text.
// - Following: while a followed layer's motion runs, Update re-places the boxes that sit on it
//   every frame (a popup sliding in carries its text); a follow whose motion has no length ends at
//   once. The viewing menu uses it to make a popup's text appear only once the popup has slid in.
// - Main thread only; the shared resources are plain globals.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class ResArchiveFont;
class TaskBase;
class TideWalkScenePlayer;
namespace message {
class ResText;
}
}  // namespace gumo

namespace gumo::menu::mydata {

inline constexpr const char* kMydataFont = "vosk/text/mydata/mydata_F0Japanese.narc";
inline constexpr const char* kMydataTable = "vosk/text/mydata/mydataJapanese.mtx";
inline constexpr uint32_t kMenuTextGroup = 0;

class TextManagerBase {
public:
    TextManagerBase(TaskBase* owner, TideWalkScenePlayer* scene) : owner_(owner), scene_(scene) {}
    virtual ~TextManagerBase();
    TextManagerBase(const TextManagerBase&) = delete;
    TextManagerBase& operator=(const TextManagerBase&) = delete;

    // Once a frame, from the owning menu or page: re-places the followed boxes.
    virtual void Update() {}

    // Loads the font archive, then the message table, each unless it is loaded already.
    static void LoadSharedResources();
    static void ReleaseSharedResources();
    // Null until loaded.
    static ResArchiveFont* SharedFont();
    static message::ResText* SharedTable();

    // Follows the layer while its current motion runs (a motion with a zero end frame is not
    // followed: following is cleared).
    void FollowLayer(const TideWalkLayerHandle& layer);
    bool IsFollowing() const { return following_; }

    // A box on the cast of the layer (see the rules above); draw layer of the menu's texts.
    std::unique_ptr<CastTextBox> CreateBox(const TideWalkLayerHandle& layer, const char* cast, uint8_t drawLayer);
    // Shows message (group 0, index) on the box: visible, re-read position, applied.
    static void ShowMessage(CastTextBox* box, uint32_t index);
    static void Replace(CastTextBox* box);

    TaskBase* Owner() const { return owner_; }
    TideWalkScenePlayer* Scene() const { return scene_; }

protected:
    TaskBase* owner_;
    TideWalkScenePlayer* scene_;
    TideWalkLayerHandle followed_;
    bool following_ = false;
};

// The viewing menu's popup texts: boxes A to F on the "sysfont1" casts of the popups'
// "window_popup_bg" layers (A on popup 1, B and C on popup 2, D on popup 3, E and F on popup 4).
class TextManagerKansyou final : public TextManagerBase {
public:
    enum Box : uint32_t { kBoxA = 0, kBoxB, kBoxD, kBoxC, kBoxE, kBoxF, kBoxCount };
    static constexpr uint8_t kDrawLayer = 19;

    // popups[0..3]: popup scenes 1 to 4 (a null scene leaves its boxes unbound).
    TextManagerKansyou(TaskBase* owner, TideWalkScenePlayer* scene, const std::array<TideWalkScenePlayer*, 4>& popups);
    ~TextManagerKansyou() override;

    void Update() override;

    // Replay menu by its button: 0 (delete) 6, 1 (open) 5, 2 (close) 7, other 6.
    void ShowReplayMenuText(int32_t button);
    void ShowDeleteConfirmText();     // B, 8
    void ShowDeleteAllConfirmText();  // C, 104
    void ShowWaitText();              // D, 10
    void ShowFavouriteLimitText();    // E, 25
    void ShowFavouriteNoticeText();   // F, 24
    // Box F with any message of group 0 (the notices this game adds: a failed delete, a replay
    // that cannot be played).
    void ShowNoticeText(uint32_t index);
    void HidePopupTexts();
    // Follows the popup's layer; box's visibility becomes visibleAtEnd when its motion ends.
    void FollowLayer(const TideWalkLayerHandle& layer, bool visibleAtEnd, uint32_t box);

    CastTextBox* GetBox(uint32_t box) const { return box < kBoxCount ? boxes_[box].get() : nullptr; }

private:
    std::array<std::unique_ptr<CastTextBox>, kBoxCount> boxes_;
    bool popupFollow_ = false;
    bool visibleAtEnd_ = false;
    uint32_t followedBox_ = 0;
};

}  // namespace gumo::menu::mydata
