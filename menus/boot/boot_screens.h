// The screens of the boot road that the scene table names: attention (scene 1), logo (scene 0),
// auto-save notice (scene 2), title (scene 3) and the attract-demo bridge (scene 4). Each screen's
// own file states its rules, states and motions.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "menus/frame/outgame_task.h"
#include "src/system/core/task.h"
#include "src/system/user/rich_presence.h"

namespace gumo {
class MessageManager;
class ResTex;
class ResTideWalkProject;
class Sprite;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::menu {
class BackgroundHolder;
class CommonInput;
}  // namespace gumo::menu

namespace gumo::boot {

// Scene 1 (attention.cpp).
class clAttention final : public TaskBase {
public:
    enum State : uint32_t { kStateLoadPage = 0, kStateFadeIn = 1, kStateHold = 2, kStateFadeOut = 3, kStateLeave = 4 };
    static constexpr uint32_t kPages = 2;
    static constexpr uint32_t kMinimumHold = 120;
    static constexpr uint32_t kMaximumHold = 300;

    explicit clAttention(TaskBase* parent);
    ~clAttention() override;
    void Update() override;
    uint32_t GetState() const { return state_; }
    uint32_t GetPage() const { return page_; }
    // Tests replace the input source (null: the input facade).
    void SetInput(menu::CommonInput* input);

private:
    void LoadPage();

    uint32_t state_ = kStateLoadPage;
    uint32_t hold_ = 0;
    uint32_t page_ = 0;
    std::vector<Sprite*> pageSprites_;  // work items of this task
    std::vector<std::unique_ptr<ResTex>> textures_;
    menu::CommonInput* input_;
};

// Scene 0 (logo.cpp).
class clLogo final : public TaskBase {
public:
    enum State : uint32_t {
        kStateWaitBlack = 0,
        kStateShow = 1,
        kStateHold = 2,
        kStateFadeWhite = 3,
        kStateWaitWhite = 4,
        kStateLeave = 5,
    };
    static constexpr uint64_t kWaitMs = 1000;
    static constexpr uint32_t kHoldFrames = 120;
    static constexpr uint16_t kWhiteFadeFrames = 30;

    explicit clLogo(TaskBase* parent);
    ~clLogo() override;
    void Update() override;
    uint32_t GetState() const { return state_; }

private:
    uint32_t state_ = kStateWaitBlack;
    uint32_t counter_ = 0;
    std::unique_ptr<ResTex> textures_[2];
    Sprite* sprites_[2] = {};
    uint64_t stamp_ = 0;
};

// Scene 2 (auto_save_check.cpp).
class AutoSaveCheck final : public TaskBase {
public:
    enum State : uint32_t {
        kStateFadeIn = 0,
        kStateWaitIn = 2,
        kStateHold = 3,
        kStateOut = 4,
        kStateWaitOut = 5,
        kStateFadeWhite = 6,
        kStateLeave = 7,
        kStateCommandLine = 8,
    };
    static constexpr uint32_t kHoldFrames = 120;  // the text shows while the counter goes 0..120

    explicit AutoSaveCheck(TaskBase* parent);
    ~AutoSaveCheck() override;
    void Update() override;
    uint32_t GetState() const { return state_; }
    // The command-line step: hands an invitation found there to the online layer.
    void ReadConnectLobby();
    MessageManager* GetText() const { return text_; }

private:
    void PlaceNoticeText();

    uint32_t state_ = kStateFadeIn;
    uint32_t hold_ = 0;
    ResTideWalkProject* project_ = nullptr;  // work items of this task
    TideWalkScenePlayer* player_ = nullptr;
    std::unique_ptr<menu::BackgroundHolder> background_;
    MessageManager* text_ = nullptr;  // a child task
    uint32_t nextScene_;
};

// Scene 3 (title.cpp).
class TitleTask final : public menu::OutgameTask {
public:
    // Items are the rows of the title's cursor link table.
    enum Item : int32_t { kItemMainMenu = 0, kItemGumo2 = 1, kItemGumoFever = 2, kItemChallenge = 3, kItemQuit = 4 };
    enum QuitChoice : uint32_t { kChoiceNo = 0, kChoiceYes = 1 };
    static constexpr uint32_t kIdleFrames = 1110;

    explicit TitleTask(TaskBase* parent);
    ~TitleTask() override;
    void Update() override;
    uint32_t HitTestPointer(int x, int y) override;
    void OnDecide(int32_t cursor) override;
    bool IsFinished() override;

    bool IsMenuActive() const { return menuActive_; }
    bool IsQuitPromptOpen() const { return quitPromptOpen_; }
    uint32_t GetQuitChoice() const { return quitChoice_; }
    // The line under an item that is not available yet, while it is shown.
    bool IsNotYetShown() const { return notYetFrames_ > 0; }
    uint32_t GetIdleCounter() const { return idle_; }

private:
    void InputStep();
    void DecidedStep();
    void OnCursorMoved();
    void OpenQuitPrompt();
    void QuitPromptStep();
    int32_t QuitAreaUnderPointer();
    void ShowDeviceHints();
    bool IsItemEnabled(int32_t item) const;
    void ShowNotYet();
    void HideNotYet();

    uint32_t idle_ = 0;
    int32_t notYetFrames_ = 0;
    MessageManager* notYet_ = nullptr;  // a child task
    uint32_t archive_;
    bool cursorMotionPending_ = false;
    uint32_t decideSound_ = 0xFFFFFFFFu;
    bool menuActive_ = false;
    bool quitPromptOpen_ = false;
    uint32_t quitChoice_ = kChoiceYes;
    const char* pose_ = nullptr;  // the device pose last sampled
    MessageManager* text_ = nullptr;  // a child task
    std::unique_ptr<menu::BackgroundHolder> background_;
    RichPresenceState presence_;
};
// The title's cursor links are rewritten by cursor moves and keep the change for the rest of the
// run; tests start each case from the table as built.
void ResetTitleCursorLinks();

// Scene 4 (demo_play.cpp).
class DemoPlay final : public TaskBase {
public:
    explicit DemoPlay(TaskBase* parent);
    void Update() override;

private:
    bool started_ = false;
};

}  // namespace gumo::boot
