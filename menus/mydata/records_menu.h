// The records menu (menu screen 6) and its pages: the records page (page 0: the league and the
// free-room panels with their figures) and the four achievement collections (pages 1-4: a grid of
// icons with the name, condition and progress or unlock date of the one under the cursor).
// records_menu.cpp states the screen's rules, states and motions.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "menus/frame/menu_tw_task.h"
#include "menus/mydata/mydata_tab.h"
#include "menus/mydata/records_data.h"
#include "menus/mydata/text_manager.h"

namespace gumo {
class MessageManager;
}

namespace gumo::menu::mydata {

class RecordsMenu;

// Motion wait ids of the records menu and its pages.
enum RecordsWait : uint32_t {
    kRecordsWaitOpening = 0,  // "index_seiseki" in
    kRecordsWaitClosing = 1,  // "index_seiseki" out
    kRecordsWaitRight = 6,    // "setting_arrow" press_r (a page change)
    kRecordsWaitLeft = 7,     // "setting_arrow" press_l
};

// The league and free-room figures on the info panel.
class TextManagerSeiseki final : public TextManagerBase {
public:
    static constexpr uint8_t kDrawLayer = 20;
    TextManagerSeiseki(TaskBase* owner, TideWalkScenePlayer* scene);
    ~TextManagerSeiseki() override;
    void Update() override;
    void ShowLeaguePage();
    void ShowKigaruPage();
    // Boxes 0..last visible, the others hidden.
    void ShowTexts(int32_t last);
    // The text each box shows (for the tests), "" when hidden.
    std::u16string ShownText(int32_t box) const;

private:
    void Bind(int32_t box, const char* cast);
    std::array<std::unique_ptr<CastTextBox>, 12> boxes_;
    std::array<std::u16string, 12> texts_;
    TideWalkLayerHandle info_;
    int32_t last_ = -1;
};

// The name, condition and detail of an achievement on the info panel.
class TextManagerTrophy final : public TextManagerBase {
public:
    static constexpr uint8_t kDrawLayer = 20;
    TextManagerTrophy(TaskBase* owner, TideWalkScenePlayer* scene, int collection);
    ~TextManagerTrophy() override;
    void Update() override;
    void ShowTrophyName(int row);
    void ShowTrophyDetail(int row);
    const std::u16string& NameText() const { return name_; }
    const std::u16string& ConditionText() const { return condition_; }
    // "" while the detail is hidden.
    const std::u16string& DetailText() const { return detail_; }

private:
    int collection_;
    TideWalkLayerHandle info_;
    std::unique_ptr<CastTextBox> nameBox_, conditionBox_, detailBox_;
    std::u16string name_, condition_, detail_;
};

// Page 0.
class RecordsPage final : public MydataTab {
public:
    explicit RecordsPage(RecordsMenu* menu);
    ~RecordsPage() override;
    void Activate() override;
    void Update() override;
    void Hide() override;
    void EnterRows() override;
    void LeaveRows() override;
    void SetPanelsVisible(bool visible) override;
    void PlayInOut(bool in, uint32_t argument) override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;
    void LayOutPanels();
    TextManagerSeiseki* Texts() const { return texts_.get(); }

private:
    void ShowInfo(int32_t cursor);
    void UpdatePointer();
    RecordsMenu* menu_;
    std::unique_ptr<TextManagerSeiseki> texts_;
    std::array<TideWalkLayerHandle, 2> panels_;
};

// Pages 1-4: achievement collections 0-3.
class TrophyPage final : public MydataTab {
public:
    TrophyPage(RecordsMenu* menu, int collection);
    ~TrophyPage() override;
    void Activate() override;
    void Update() override;
    void Hide() override;
    void EnterRows() override;
    void LeaveRows() override;
    void SetPanelsVisible(bool visible) override;
    void PlayInOut(bool in, uint32_t argument) override;
    void OnAction(uint32_t action) override;
    bool OnCursorMoved(int32_t cursor) override;
    bool OnMotionEnd(const char* layer, uint32_t id) override;
    // Each icon shows its picture when unlocked, the locked picture otherwise.
    void RefreshIcons();
    TextManagerTrophy* Texts() const { return texts_.get(); }
    int Collection() const { return collection_; }
    // The image cell an icon shows (-1 without the icon).
    int32_t IconCell(int row) const;

private:
    void ShowDetail(int32_t cursor);
    void LayOutIcons();
    void UpdatePointer();
    RecordsMenu* menu_;
    int collection_;
    bool rowsEntered_ = false;
    std::unique_ptr<TextManagerTrophy> texts_;
    std::array<TideWalkLayerHandle, kCollectionRows> icons_;
    std::array<int32_t, kCollectionRows> cells_ = {};
};

class RecordsMenu final : public CommonPopupOwnerMenuTask {
public:
    static constexpr uint8_t kDrawLayer = 80;
    static constexpr uint32_t kPageCount = 5;

    RecordsMenu(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
    ~RecordsMenu() override;

    void Update() override;
    bool OnCursorMove(int32_t cursor) override;
    void OnAction(uint32_t action, int32_t cursor) override;
    bool OnWaitMotionEnd(const char* layer, uint32_t id) override;
    uint32_t HitTestPointer(int, int) override { return kHitNone; }

    // Takes the achievement system's unlocked flags by collection; false while it gives none.
    bool LoadAchievementFlags();
    bool FlagsLoaded() const { return flagsLoaded_; }
    bool IsUnlocked(int collection, int row) const;

    // For the pages.
    void RequestTabBarFocus() { tabBarRequest_ = true; }
    // A click on a page's title (over the page tabs).
    void ClickOnPageTitle();
    void DoAction(uint32_t action, bool fromButton);
    void Play(const char* layer, const char* motion, bool restart = true);
    TideWalkLayerHandle Layer(const char* name) const;
    TideWalkScenePlayer* MainScene() const { return GetScenePlayer(); }
    bool decideFromButton = false;

    uint32_t Page() const { return page_; }
    bool TabBarFocus() const { return tabBarFocus_; }
    bool Ready() const { return ready_; }
    MydataTab* CurrentPage() const { return current_; }
    RecordsPage* GetRecordsPage() const { return records_.get(); }
    TrophyPage* GetTrophyPage(int collection) const;

private:
    void CreateScene();
    void ChangePage(bool right);
    void UpdatePointer();
    void UpdateSettingPanel();

    bool flagsLoaded_ = false;
    uint32_t page_ = 0;
    MydataTab* current_ = nullptr;
    bool tabBarFocus_ = true;
    bool ready_ = false;
    bool tabBarRequest_ = false;
    std::unique_ptr<RecordsPage> records_;
    std::array<std::unique_ptr<TrophyPage>, kCollections> trophies_;
    std::array<std::array<uint8_t, kCollectionRows>, kCollections> flags_ = {};
};

MainMenuBaseTask* CreateRecordsMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);

}  // namespace gumo::menu::mydata
