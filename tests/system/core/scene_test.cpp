/*
 * Drives the scene switch frame by frame and checks when the old root task goes, when the next
 * factory runs and how the history changes. The factories note each call in g_made and the
 * destructor of SceneRoot counts in g_deleted, so a test can follow building and removal from
 * outside. A request kills the old root at once, but the new scene appears only some frames later,
 * so a test has to run frames before it looks for it. The switch, the task manager, the factory
 * table and the log sink are shared, and the fixture resets them around each test.
 */
#include "src/system/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/core/task.h"

namespace gumo {
namespace {

struct Made {
    uint32_t scene;
    uint16_t tag;
};
std::vector<Made> g_made;
int g_deleted = 0;

class SceneRoot : public TaskBase {
public:
    SceneRoot() : TaskBase(0, nullptr) {}
    ~SceneRoot() override { ++g_deleted; }
};

// A factory is a plain function pointer, so one instance per scene id is what lets the record tell
// which scene was built. The tag is read inside the call to catch the group that is set while the
// scene is being made.
template <uint32_t Id>
TaskBase* Factory(TaskBase*) {
    g_made.push_back({Id, SysMemGetGroupTag()});
    auto* root = new SceneRoot();
    new SceneRoot();  // an unrelated task, to show only the root is killed
    return root;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskManager::Init();
        SceneSwitcher::Reset();
        // The table is emptied first so that only 1, 3, 5 and 8 can be entered; the refusal tests
        // rely on the other ids having no factory.
        for (uint32_t i = 0; i < kSceneCount; ++i) RegisterSceneFactory(i, nullptr);
        RegisterSceneFactory(1, &Factory<1>);
        RegisterSceneFactory(3, &Factory<3>);
        RegisterSceneFactory(5, &Factory<5>);
        RegisterSceneFactory(8, &Factory<8>);
        g_made.clear();
        g_deleted = 0;
        oldTag_ = SysMemSetGroupTag(0);
    }
    void TearDown() override {
        // The switch is reset while the task manager still exists, since it may refer to a root
        // task. The sink is removed because those set by the tests write to a vector local to the
        // test body.
        SceneSwitcher::Reset();
        TaskManager::Term();
        log::SetSink(nullptr);
        SysMemSetGroupTag(oldTag_);
    }
    // Deletion comes last, so a root killed by a request between two frames stays allocated until
    // the end of the next one.
    static void Frame() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        TaskManager::DeleteKilled();
    }
    static void RunUntilRunning() {
        // Start takes two frames and a request four, so eight are enough, and the bound ends the
        // loop if the switch gets stuck. When the switch is already running, no frame is run.
        for (int i = 0; i < 8 && SceneSwitcher::GetState() != SceneSwitcher::kRunning; ++i) Frame();
    }
    uint16_t oldTag_ = 0;
};

TEST_F(SceneTest, DisabledUntilStarted) {
    Frame();
    EXPECT_TRUE(g_made.empty());
    EXPECT_FALSE(SceneSwitcher::IsEnabled());
}

TEST_F(SceneTest, RequestRunsTheFactoryInTheFourthStepWithTheGroupTag) {
    SceneSwitcher::Start(1);
    Frame();  // 0 -> 2
    EXPECT_TRUE(g_made.empty());
    Frame();  // 2 -> 3: the attention screen
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0].tag, 2);
    TaskBase* attention = SceneSwitcher::GetRootTask();
    ASSERT_NE(attention, nullptr);

    SceneSwitcher::Request(3);
    EXPECT_TRUE(attention->IsKilled());  // killed at once
    EXPECT_EQ(SceneSwitcher::GetRootTask(), nullptr);
    EXPECT_EQ(SceneSwitcher::GetHistoryTop(), 0);
    EXPECT_EQ(SceneSwitcher::GetHistory(0), 1u);
    const uint32_t states[] = {SceneSwitcher::kChanging, SceneSwitcher::kSetUp, SceneSwitcher::kCreate,
                               SceneSwitcher::kRunning};
    for (int step = 0; step < 4; ++step) {
        Frame();
        EXPECT_EQ(SceneSwitcher::GetState(), states[step]) << step;
        EXPECT_EQ(g_made.size(), step < 3 ? 1u : 2u) << step;
    }
    // The extra task made by the factory is a SceneRoot too, so a count of 2 would mean that more
    // than the root had been killed.
    EXPECT_EQ(g_deleted, 1);  // the old root, collected while the switch waited
    EXPECT_EQ(g_made[1].scene, 3u);
    EXPECT_EQ(g_made[1].tag, 4);
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), 3u);
    EXPECT_EQ(SceneSwitcher::GetPreviousScene(), 1u);
}

TEST_F(SceneTest, HistoryPushRequestBack) {
    SceneSwitcher::Start(1);
    RunUntilRunning();
    SceneSwitcher::PushHistory(5);
    SceneSwitcher::Request(8);
    RunUntilRunning();
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), 8u);
    // Back requests the top entry, 5, and lowers the top from 1 to 0.
    SceneSwitcher::Back();
    EXPECT_EQ(SceneSwitcher::GetHistoryTop(), 0);
    RunUntilRunning();
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), 5u);
    EXPECT_EQ(g_made.back().scene, 5u);
    // Back with top 0 requests entry 0 and stays at 0.
    SceneSwitcher::Back();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), 1u);
    EXPECT_EQ(SceneSwitcher::GetHistoryTop(), 0);
}

TEST_F(SceneTest, HistoryCutAndFullHistory) {
    // After Start and the pushes the history reads 1, 5, 8, 3 with top 3. A request for a scene
    // already in it cuts back to the entry before that scene, so a later Back does not lead to the
    // same scene again; entry 0 has none before it and stays.
    struct Case {
        std::vector<uint32_t> pushes;
        uint32_t request;
        int wantTop;
    } cases[] = {
        {{5, 8, 3}, 8, 1},   // found at index 2: top 1
        {{5, 8, 3}, 1, 0},   // found at index 0: top 0
        {{5, 8, 3}, 12, 3},  // not in the history: unchanged
    };
    for (const Case& c : cases) {
        SceneSwitcher::Start(1);
        for (uint32_t id : c.pushes) SceneSwitcher::PushHistory(id);
        SceneSwitcher::Request(c.request);
        EXPECT_EQ(SceneSwitcher::GetHistoryTop(), c.wantTop) << c.request;
    }
    SceneSwitcher::Start(1);
    for (int i = 0; i < 20; ++i) SceneSwitcher::PushHistory(static_cast<uint32_t>(i % 30));
    EXPECT_EQ(SceneSwitcher::GetHistoryTop(), 15);
    EXPECT_EQ(SceneSwitcher::GetHistory(15), 14u);  // entries 1-15 took pushes 0-14; the rest are ignored
}

TEST_F(SceneTest, RepeatedRequestDoesNotRestartAndAnotherReplacesTheTarget) {
    SceneSwitcher::Start(1);
    RunUntilRunning();
    SceneSwitcher::Request(8);
    Frame();  // now changing over
    SceneSwitcher::Request(8);
    EXPECT_EQ(SceneSwitcher::GetState(), SceneSwitcher::kChanging);
    SceneSwitcher::Request(5);  // another id replaces the pending one and restarts the wait
    EXPECT_EQ(SceneSwitcher::GetState(), SceneSwitcher::kRequested);
    RunUntilRunning();
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), 5u);
    EXPECT_EQ(g_made.back().scene, 5u);
}

TEST_F(SceneTest, RequestForASceneWithoutFactoryIsRefusedAndTheSceneStays) {
    std::vector<std::string> errors;
    log::SetSink([&](log::Level l, const std::string& m) {
        if (l == log::Level::Error) errors.push_back(m);
    });
    SceneSwitcher::Start(1);
    RunUntilRunning();
    TaskBase* attention = SceneSwitcher::GetRootTask();
    ASSERT_NE(attention, nullptr);
    EXPECT_FALSE(HasSceneFactory(kSceneTournament));
    EXPECT_TRUE(HasSceneFactory(1));
    EXPECT_FALSE(HasSceneFactory(kSceneNone));
    SceneSwitcher::PushHistory(12);  // a way back into a scene that has no factory either
    SceneSwitcher::Request(kSceneTournament);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tournament"), std::string::npos);
    EXPECT_NE(errors[0].find("no factory"), std::string::npos);
    SceneSwitcher::Back();
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(SceneSwitcher::GetHistoryTop(), 1);  // the refused way back is kept
    RunUntilRunning();
    EXPECT_EQ(SceneSwitcher::GetState(), SceneSwitcher::kRunning);
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), 1u);
    EXPECT_EQ(SceneSwitcher::GetRootTask(), attention);  // still alive, nothing was made
    EXPECT_EQ(g_made.size(), 1u);
    SceneSwitcher::Request(kSceneNone);  // out of the table: refused
    SceneSwitcher::Request(1000);
    EXPECT_EQ(errors.size(), 4u);
    SceneSwitcher::Request(3);  // the next request works normally
    RunUntilRunning();
    EXPECT_EQ(g_made.back().scene, 3u);
    EXPECT_FALSE(RegisterSceneFactory(31, &Factory<3>));
}

TEST_F(SceneTest, FirstSceneWithoutFactoryIsALoggedErrorNotACrash) {
    std::vector<std::string> errors;
    log::SetSink([&](log::Level l, const std::string& m) {
        if (l == log::Level::Error) errors.push_back(m);
    });
    // There is no running scene to fall back on here, so the root stays null. Exactly one error is
    // expected over all the frames run, and the later request must still work from this state.
    SceneSwitcher::Start(kSceneTournament);
    RunUntilRunning();
    EXPECT_EQ(SceneSwitcher::GetRootTask(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tournament"), std::string::npos);
    SceneSwitcher::Request(3);
    RunUntilRunning();
    EXPECT_EQ(g_made.back().scene, 3u);
}

TEST_F(SceneTest, RootKilledElsewhereIsNotTouchedAgain) {
    SceneSwitcher::Start(1);
    RunUntilRunning();
    SceneSwitcher::GetRootTask()->Kill();
    Frame();  // the root is deleted now
    // The switch has to notice that its root is gone although it did not kill it itself; a kept
    // pointer would be stale when the next request kills the old root.
    EXPECT_EQ(SceneSwitcher::GetRootTask(), nullptr);
    SceneSwitcher::Request(3);  // must not touch the deleted root
    RunUntilRunning();
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), 3u);
}

TEST_F(SceneTest, ReturnScene) {
    SceneSwitcher::Start(1);
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), static_cast<uint32_t>(kSceneNone));
    EXPECT_EQ(SceneSwitcher::SetReturnScene(8, 0), 0u);
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), 8u);
    SceneSwitcher::ClearReturnScene(0);
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), static_cast<uint32_t>(kSceneNone));
    // Slot 99 is out of range and reads the same as an empty slot.
    EXPECT_EQ(SceneSwitcher::GetReturnScene(99), static_cast<uint32_t>(kSceneNone));
    EXPECT_STREQ(SceneName(kSceneBattle8PLast), "battle 8P");
}

}  // namespace
}  // namespace gumo
