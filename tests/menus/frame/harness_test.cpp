// Headless harness: the real scene switch starts the main-menu sequence on the generated menu
// background and frame; a screen of a project with scripted motion lengths runs its whole life
// (fade in, intro wait, a popup round trip, out motion, leave) on keys pressed through the input
// facade, drawn into a recording draw interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "menus/frame/menu_tw_task.h"
#include "src/platform/input/input_backend.h"
#include "src/system/core/screen.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "src/system/input/input.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {
namespace {

constexpr const char* kScreenText = R"(
scene harness size 1920 1080
  layer panel initial in
    cast panel_box image size 600 300 pos 960 540
    animation in end 6
    animation out end 4
)";

constexpr const char* kPopupText = R"(
scene popup size 1920 1080
  layer window_popup_bg
    cast popup_window image size 400 300 pos 960 540
    animation in end 5
    animation out end 3
)";

constexpr MenuCursorLink kScreenLinks[] = {{"panel", -1, -1, -1, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kScreenTable = MakeLinkTable(kScreenLinks);
constexpr MenuCursorLink kChoiceLinks[] = {{"window_popup_bg", -1, -1, -1, 1, 0, 0, 0, 0, 0},
                                           {"window_popup_bg", -1, -1, 0, -1, 0, 0, 0, 0, 0}};
constexpr MenuCursorLinkTable kChoiceTable = MakeLinkTable(kChoiceLinks);

std::vector<std::string>* g_calls = nullptr;
void Call(const std::string& s) { g_calls->push_back(s); }

class ChoicePopup : public PopupController {
public:
    ChoicePopup(TaskBase* owner, ResTideWalkProject* project)
        : PopupController(new TideWalkScenePlayer(owner, project, "popup"), &kChoiceTable, true) {
        SetPopupDrawOrder(GetScenePlayer());
    }
    void OnAction(uint32_t action, int32_t cursor) override {
        if (action != 0 && action != 1) return;
        SetResult(action == 0 ? static_cast<uint32_t>(10 + cursor) : kResultCancelled);
        Close();
    }
};

std::unique_ptr<ResTideWalkProject> g_screenProject, g_popupProject;

// The screen under test: intro, a popup asking for a choice, out, leave for character select.
class HarnessScreen final : public CommonPopupOwnerMenuTask {
public:
    enum WaitId : uint32_t { kWaitIn = 1, kWaitOut = 2 };

    explicit HarnessScreen(MainMenuSeq* seq) : CommonPopupOwnerMenuTask(seq) {
        SetCursorTable(&kScreenTable);
        SetHintLayout(1);
        auto* player = new TideWalkScenePlayerWithObserver(this, g_screenProject.get(), "harness", this);
        player->SetLayer(80);
        SetScenePlayer(player);
        ReservePopups(1);
        RegisterPopup(0, std::make_unique<ChoicePopup>(this, g_popupProject.get()));
    }
    void OnStateChanged(uint32_t, uint32_t to) override { Call("state " + std::to_string(to)); }
    void OnInputStart() override { Play(kMotionIn, kWaitIn); }
    void OnAction(uint32_t action, int32_t) override {
        Call("action " + std::to_string(action));
        if (action == kActionDecide) OpenPopup(0);
    }
    void OnPopupOpened(int32_t index) override { Call("popup opened " + std::to_string(index)); }
    void OnPopupResult(int32_t index, uint32_t result) override {
        Call("popup result " + std::to_string(index) + " " + std::to_string(result));
        if (result == 11) Play(kMotionOut, kWaitOut);
    }
    void OnPopupClosed(int32_t index, uint32_t) override { Call("popup closed " + std::to_string(index)); }
    bool OnWaitMotionEnd(const char* layer, uint32_t id) override {
        Call(std::string("end ") + layer + " " + std::to_string(id));
        if (id == kWaitOut) GoToMenu(kScreenExitToCharaSelect, true);
        return false;
    }

private:
    void Play(const char* motion, WaitId id) {
        Call(std::string("play panel ") + motion);
        PlayLayerMotion("panel", motion);
        WaitMotionByName(GetScenePlayer(), "panel", id);
    }
};

MainMenuBaseTask* MakeHarnessScreen(MainMenuSeq* seq, MessageManager*, MessageManager*) {
    return new HarnessScreen(seq);
}

class HarnessTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        file::FileSystemInit();
        file::ResDatInit();
        SetScreenMapping(0, 0, 1920, 1080);
        auto backend = std::make_unique<input::FakeInputBackend>();
        keys = backend.get();
        CreateInput(std::move(backend));
        g_calls = &calls;
        g_screenProject = BuildProject(kScreenText);
        g_popupProject = BuildProject(kPopupText);
        RegisterMenuSequenceScenes();
        RegisterMenuScreen(kScreenSoloSelect, MakeHarnessScreen);
    }
    void TearDown() override {
        MenuFixture::TearDown();
        RegisterMenuScreen(kScreenSoloSelect, nullptr);
        for (uint32_t scene = 0; scene < kSceneCount; ++scene) RegisterSceneFactory(scene, nullptr);
        DestroyInput();
        file::ResDatTerm();
        file::FileSystemTerm();
        g_calls = nullptr;
        g_screenProject.reset();
        g_popupProject.reset();
    }
    void Step() {
        UpdateInput();
        Frame();
    }
    // Runs frames until the condition holds (at most limit); the frames it took.
    template <class F>
    int RunUntil(F done, int limit = 200) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Step();
        }
        ADD_FAILURE() << "the condition did not come true in " << limit << " frames";
        return limit;
    }
    // The drawables that draw in the next frame, by draw layer from the back (the work pass
    // links them; hidden ones are skipped).
    std::vector<std::pair<int, const DrawList::Obj*>> DrawnLayers() {
        UpdateInput();
        SceneSwitcher::Step();
        TaskManager::Execute();
        std::vector<std::pair<int, const DrawList::Obj*>> drawn;
        for (int layer = kDrawLayerCount - 1; layer >= 0; --layer) {
            for (DrawList::Obj* o = GetDrawLayerHead(layer); o != nullptr; o = o->NextInLayer())
                if (o->IsVisible() && dynamic_cast<TideWalkScenePlayer*>(o) != nullptr) drawn.emplace_back(layer, o);
        }
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
        return drawn;
    }
    // A key pressed for one frame and released in the next.
    void Tap(uint8_t code) {
        keys->keys[code] = 0x80;
        Step();
        keys->keys[code] = 0;
        Step();
    }
    HarnessScreen* Screen() const {
        MainMenuSeq* seq = MainMenuSeq::Get();
        return seq != nullptr ? dynamic_cast<HarnessScreen*>(seq->GetCurrentScreen()) : nullptr;
    }

    input::FakeInputBackend* keys = nullptr;
    std::vector<std::string> calls;
};

constexpr uint8_t kReturn = 0x1C, kRight = 0xCD;

TEST_F(HarnessTest, ScreenLivesFromFadeInToLeaveWithAPopupRoundTrip) {
    GetMenuReturnMemory() = {1, 0, 0, 0, 0, 0, 1};  // resume on the solo selection (screen 2)
    SceneSwitcher::Start(kSceneTitle);
    SceneSwitcher::PushHistory(kSceneTitle);
    SceneSwitcher::Request(kSceneMainMenu);
    SetScreenBrightness(0, -16.0f);
    RunUntil([&] { return Screen() != nullptr; });
    EXPECT_EQ(MainMenuSeq::GetMenuFrame()->GetHintLayout(), kHintLayoutHidden);

    // Fade in (16 frames, the first in the frame the screen was made), start, the intro motion of
    // 6 frames waited for.
    const int toIdle = RunUntil([&] { return Screen()->IsIdle(); });
    EXPECT_EQ(toIdle, 15 + 1 + 6);
    EXPECT_EQ(MainMenuSeq::GetMenuFrame()->GetHintLayout(), 1u);  // the screen's footer
    EXPECT_EQ(MainMenuSeq::Get()->GetState(), MainMenuSeq::kStateRun);

    // Draw layers, back to front: the menu background (127), the frame (110), the screen (80);
    // the popup stays hidden until opened.
    const DrawList::Obj* background = MainMenuSeq::Get()->GetBackground()->GetScenePlayer();
    const DrawList::Obj* frame = MainMenuSeq::GetMenuFrame()->GetScenePlayer();
    const DrawList::Obj* screen = Screen()->GetScenePlayer();
    const DrawList::Obj* popup = Screen()->GetPopup(0)->GetScenePlayer();
    EXPECT_EQ(DrawnLayers(), (std::vector<std::pair<int, const DrawList::Obj*>>{
                                 {127, background}, {110, frame}, {80, screen}}));

    Tap(kReturn);  // opens the popup
    RunUntil([&] { return Screen()->IsPopupSettled() && Screen()->IsPopupOpen(); });
    Step();  // the owner tells it opened
    EXPECT_EQ(DrawnLayers(), (std::vector<std::pair<int, const DrawList::Obj*>>{
                                 {127, background}, {110, frame}, {80, screen}, {19, popup}}));
    Tap(kRight);
    EXPECT_EQ(Screen()->GetPopup(0)->GetCursor(), 1);
    Tap(kReturn);  // decides choice 1: result 11
    RunUntil([&] { return calls.back() == "state 0"; });

    const std::vector<std::string> expected = {
        "state 4", "state 7", "play panel in", "end panel 1", "action 0", "popup opened 0",
        "popup result 0 11", "play panel out", "popup closed 0", "end panel 2", "state 0",
    };
    EXPECT_EQ(calls, expected);

    // The sequencer stacks the exit, fades to black and leaves for character select.
    RunUntil([&] { return SceneSwitcher::GetRequestedScene() == kSceneCharacterSelect; });
    EXPECT_EQ(MainMenuSeq::Get()->GetStackCount(), 4u);
    EXPECT_EQ(MainMenuSeq::Get()->GetStackEntry(3), kScreenExitToCharaSelect);
    EXPECT_EQ(GetScreenBrightness(0), -16.0f);
    EXPECT_EQ(SceneSwitcher::GetHistory(SceneSwitcher::GetHistoryTop()), kSceneMainMenu);
    Step();
    EXPECT_EQ(MainMenuSeq::Get(), nullptr);  // the scene switch took the sequencer down
}

TEST_F(HarnessTest, PlaceholderScreenGoesBackAndTheMenusLeave) {
    SceneSwitcher::Start(kSceneTitle);
    SceneSwitcher::PushHistory(kSceneTitle);
    SceneSwitcher::Request(kSceneMainMenu);  // the main menu is not built: its placeholder opens
    RunUntil([&] { return MainMenuSeq::Get() != nullptr && MainMenuSeq::Get()->GetCurrentScreen() != nullptr; });
    auto* screen = static_cast<CommonMenuTWTask*>(MainMenuSeq::Get()->GetCurrentScreen());
    RunUntil([&] { return screen->IsIdle(); });
    EXPECT_EQ(MainMenuSeq::GetMenuFrame()->GetHintLayout(), 17u);  // "return"
    keys->keys[0x01] = 0x80;  // Escape
    Step();
    keys->keys[0x01] = 0;
    // "out", then back: the stack runs empty, the menus fade out and step back to the title.
    RunUntil([&] { return SceneSwitcher::GetRequestedScene() == kSceneTitle; });
    EXPECT_EQ(MainMenuSeq::Get()->GetStackCount(), 0u);
}

}  // namespace
}  // namespace gumo::menu::testing
