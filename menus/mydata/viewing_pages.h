// The pages and the popup of the viewing menu (viewing_menu.h): the replay page (pages 0 and 1),
// the music and staff-roll page (pages 2 and 3) and the popup shown over the replay pages.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "menus/mydata/mydata_tab.h"
#include "menus/mydata/replay_list.h"
#include "menus/mydata/viewing_state.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
}

namespace gumo::menu::mydata {

class SavedReplayStore;
class ViewingMenu;

// Both replay lists share this one page object: page_ tells own replays (0) from everyone's (1),
// and the row accessors pick their layers and texts by it. Data work (dataState_) and the opening
// of a replay (openState_) are tracked in two separate state values, so a change to one has to
// allow for whatever the other is doing.
class ReplayPage final : public MydataTab {
public:
    // The numbers matter: IsDeleting tests the range 8 to 11, so the four delete states must stay
    // together there and no other state may be put between them. A replay load, 12 or 13, lies
    // outside that range.
    enum DataState : uint32_t {
        kDataIdle = 1,
        kDataRequestHeaders = 2,
        kDataWaitHeaders = 3,
        kDataDeleteOne = 8,
        kDataDeleteSelection = 9,
        kDataWaitDeleteOne = 10,
        kDataWaitDeleteSelection = 11,
        kDataLoadReplay = 12,
        kDataWaitReplay = 13,
    };
    // Some values coincide with those of DataState: 3 is kOpenLoad here and kDataWaitHeaders
    // there. The raw number from GetOpenState therefore means nothing without knowing which enum
    // it came from.
    enum OpenState : uint32_t {
        kOpenNone = 0,
        kOpenStart = 1,
        kOpenLoad = 3,
        kOpenWaitLoad = 5,
        kOpenWriteMarks = 6,
        kOpenFade = 7,
        kOpenSwitch = 8,
    };
    // The value targetScene_ starts with, so GetTargetScene answers 31 as long as no target has
    // been set.
    static constexpr uint32_t kNoScene = 31;
    static constexpr int32_t kSeFavouriteOn = 1032;
    static constexpr int32_t kSeFavouriteOff = 1033;

    explicit ReplayPage(ViewingMenu* menu);
    ~ReplayPage() override;

    void Open(uint32_t page) override;
    void Update() override;
    void Hide() override;
    void EnterRows() override;
    void LeaveRows() override;
    void SaveCursor() override;
    void RestoreCursor() override;
    void SetPanelsVisible(bool visible) override;
    void PlayInOut(bool in, uint32_t) override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t direction) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;

    void RestoreListPosition();
    void SetListChromeVisible(bool visible);
    void StepData();
    bool IsDataBusy() const;
    void RequestOpenReplay();
    void RequestDeleteReplay();
    void RequestDeleteNonFavourites();
    int32_t GetOwnReplayCount() const { return static_cast<int32_t>(lists_.own.size()); }
    int32_t GetOthersReplayCount() const { return static_cast<int32_t>(lists_.others.size()); }
    bool IsSelectedFavourite() const;
    bool IsSelectedDamaged() const;
    bool IsDeleting() const { return dataState_ >= kDataDeleteOne && dataState_ <= kDataWaitDeleteSelection; }
    bool MoveCursorBy(int32_t delta);

    // What the tests look at.
    const ReplayLists& Lists() const { return lists_; }
    const std::vector<ReplayEntry>& CurrentList() const;
    const ListWindow& Window() const { return window_; }
    // The information panel's player panel p (0-3).
    const TideWalkLayerHandle& PlayerPanel(int32_t p) const { return players_[static_cast<size_t>(p)]; }
    // The shown row r of the current page (0-4).
    const TideWalkLayerHandle& RowLayer(int32_t r) const { return page_ == 1 ? othersRows_[static_cast<size_t>(r)] : ownRows_[static_cast<size_t>(r)]; }
    uint32_t GetDataState() const { return dataState_; }
    uint32_t GetOpenState() const { return openState_; }
    uint32_t GetTargetScene() const { return targetScene_; }
    uint32_t GetPage() const { return page_; }
    // The date text of the shown row r (0-4), and the posting date and time and the version of the panel.
    const MessageManager* RowDateText(int32_t r) const {
        // rowTexts_ changes its meaning with the page: it holds the dates on the own page but the
        // poster names on everyone's page, where the dates move to rowTexts2_. Taking a date from
        // rowTexts_ without testing page_ would return a name on page 1.
        return page_ == 1 ? rowTexts2_[static_cast<size_t>(r)] : rowTexts_[static_cast<size_t>(r)];
    }
    // The poster's name on everyone's row r (0-4) and on the panel.
    const MessageManager* RowNameText(int32_t r) const { return rowTexts_[static_cast<size_t>(r)]; }
    const MessageManager* PosterText() const { return posterText_; }
    const MessageManager* PostedDateText() const { return postedDateText_; }
    const MessageManager* PostedTimeText() const { return postedTimeText_; }
    const MessageManager* VersionText() const { return versionText_; }

private:
    std::vector<ReplayEntry>& List();
    ReplayEntry* Entry(int32_t position);
    const ReplayEntry* Entry(int32_t position) const;
    void BuildLists();
    void RefreshCounts();
    bool MoveCursor(int32_t delta, bool highlight);
    void UpdateRows();
    void ShowReplayInfo(const ReplayEntry* e);
    void ShowPosterInfo();
    void ShowTotals();
    void ShowNumber(const char* prefix, int32_t n);
    void UpdateScrollArrows();
    void UpdateFavouriteButton();
    void ToggleFavourite(int32_t position);
    void ShowFavouriteStars();
    bool SetEntryNew(int32_t position, bool isNew);
    void StepFlagWrite();
    void RemoveCursorEntry();
    void RemoveSelection();
    void SetUpOpenReplay();
    void StepOpen();
    void UpdatePointer();
    void PlaceListLayers();
    void ClearTexts();
    void ShowInfoPanels();
    void HideInfoPanels();
    void SetSettingArrowsVisible(bool visible);
    TideWalkLayerHandle& Row(int32_t r);

    // A plain pointer back to the owner. The menu holds this page in a unique_ptr, so the page
    // goes with the menu and must not delete it.
    ViewingMenu* menu_;
    SavedReplayStore* store_ = nullptr;
    bool ownsStore_ = false;
    uint32_t page_ = 0;
    // Indexed by the row on screen, not by the position in the list. RowLayer does no range check,
    // so its r must stay within 0 to 4.
    std::array<TideWalkLayerHandle, 5> ownRows_, othersRows_, newMarks_, stars_;
    std::array<TideWalkLayerHandle, 4> players_;
    std::array<MessageManager*, 5> rowTexts_ = {};     // date or name of each row (tasks of the menu)
    std::array<MessageManager*, 5> rowTexts2_ = {};    // the posted date of everyone's rows
    std::array<MessageManager*, 4> nameTexts_ = {};
    MessageManager* posterText_ = nullptr;
    MessageManager* postedDateText_ = nullptr;  // the panel's posting date and time (everyone's page)
    MessageManager* postedTimeText_ = nullptr;
    MessageManager* versionText_ = nullptr;
    std::array<bool, 5> rowLit_ = {};
    // Program-wide: they outlive the page while a replay plays.
    ReplayLists& lists_ = KeptReplayLists();
    // Belongs to this page object, unlike lists_, so it is gone once the page is destroyed. That
    // is why ReplayPageReturnState carries top and cursor over to the page built after a replay.
    ListWindow window_;
    int32_t savedMenuCursor_ = 0;
    uint32_t dataState_ = kDataIdle;
    uint32_t openState_ = kOpenNone;
    bool panelShownOnce_ = false;
    bool opening_ = false;
    bool fadeAllowed_ = false;
    uint32_t targetScene_ = kNoScene;
    bool firstLoadDone_ = false;
    bool flagsDirty_ = false;
    uint32_t flagWriteState_ = 0;
    bool flagWriteStarted_ = false;
    // Fixed at kListCapacity slots and zero-filled at construction. A slot holding 0 does not show
    // by itself whether it is in use, which is why selectionCount_ is kept beside it.
    std::array<int32_t, kListCapacity> selection_ = {};
    int32_t selectionCount_ = 0;
    bool panelRefresh_ = false;
};

class MusicPage final : public MydataTab {
public:
    static constexpr int16_t kMusicCount = 47;
    static constexpr int16_t kSeCount = 60;
    static constexpr int16_t kVoiceCharacters = 24;
    static constexpr int16_t kVoiceNumbers = 37;
    // The values run from 0 to 4 and rows_ has five entries to match, so a further row needs both
    // enlarged.
    enum Row : int32_t { kRowMusic = 0, kRowSe = 1, kRowVoiceCharacter = 2, kRowVoiceNumber = 3, kRowStaffRoll = 4 };

    explicit MusicPage(ViewingMenu* menu);
    ~MusicPage() override;

    void Open(uint32_t page) override;
    void Update() override;
    void Hide() override { SetPanelsVisible(false); }
    void EnterRows() override;
    void LeaveRows() override;
    void SaveCursor() override;
    void RestoreCursor() override;
    void SetPanelsVisible(bool visible) override;
    void PlayInOut(bool in, uint32_t) override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t row) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;
    void ResumeAfterStaffRoll();
    // One step of the values with the main player's repeat buttons (16 right, 32 left).
    void StepValue(uint32_t buttons);

    int16_t MusicIndex() const { return music_; }
    int16_t SeIndex() const { return se_; }
    int16_t VoiceCharacter() const { return voiceCharacter_; }
    int16_t VoiceNumber() const { return voiceNumber_; }
    uint32_t GetPage() const { return page_; }
    bool IsFading() const { return fading_; }
    static int32_t SoundEffectId(int32_t index);

private:
    void BuildPanels();
    void PlacePanels();
    void UpdateRowDisplays();
    void ShowNumber(TideWalkLayerHandle& panel, int32_t n, int32_t variant);
    void PlaceSettingArrows();
    void UpdateLabelPanels();
    void PlaySelectedSe();
    void UpdatePointer();

    ViewingMenu* menu_;
    // Starts as 3, the value of kPageMusic. The same class also serves the staff roll,
    // kPageStaffRoll (2), so page_ is what tells the two apart.
    uint32_t page_ = 3;
    bool voiceBankDirty_ = false;
    bool fading_ = false;
    int32_t savedMenuCursor_ = 0;
    uint32_t seHandle_ = 0;
    int16_t music_ = 0, se_ = 0, voiceCharacter_ = 0, voiceNumber_ = 0;
    std::array<TideWalkLayerHandle, 5> rows_;
    std::array<TideWalkLayerHandle, 3> labels_;
};

// Implements the same MydataTab interface as the pages, so actions, cursor moves and motion ends
// can reach it through the same kind of pointer as they reach a page.
class ViewingPopup final : public MydataTab {
public:
    explicit ViewingPopup(ViewingMenu* menu);
    ~ViewingPopup() override;

    // The argument is a PopupKind here, not a page number as in the page classes, although the
    // signature is the same.
    void Open(uint32_t kind) override;
    void Update() override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;
    void Close();
    uint32_t Kind() const { return kind_; }
    // Button b (0-5) of the popups (tests read it).
    const TideWalkLayerHandle& Button(size_t b) const { return buttons_[b]; }

private:
    void LayoutButtons();
    void ShowText();
    TideWalkLayerHandle Background(uint32_t kind) const;
    void UpdatePointer();

    ViewingMenu* menu_;
    // Button() indexes this array unchecked, so b must be 0 to 5.
    std::array<TideWalkLayerHandle, 6> buttons_;
    bool closeRequest_ = false;
    bool closing_ = false;
    // Zero is kPopupReplayMenu, not kPopupNone (6), so Kind() before the first Open cannot be read
    // as "no popup".
    uint32_t kind_ = 0;
};

}  // namespace gumo::menu::mydata
