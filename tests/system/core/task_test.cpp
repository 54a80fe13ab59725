/*
 * Checks the order and lifetime rules of the layered task manager by logging calls from small test
 * tasks and works. The fixture starts the manager and clears the shared log and deletion counter
 * before each test; Frame then runs one Execute pass followed by the deletion of killed tasks.
 * Tests compare the log with an exact sequence, so an extra, missing or reordered call fails.
 * Tasks are created with a bare new and belong to the manager, which deletes them after a kill or
 * in Term.
 */
#include "src/system/core/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gumo {
namespace {

std::vector<std::string> g_log;
// Counts destructor runs, which tells a task that is only marked as killed from one whose memory
// is gone.
int g_deleted = 0;

class LogTask : public TaskBase {
public:
    LogTask(std::string name, uint16_t layer, TaskBase* parent = nullptr)
        : TaskBase(layer, parent), name_(std::move(name)) {}
    ~LogTask() override { ++g_deleted; }
    void Update() override {
        // The entry is written before the callback runs, so whatever the callback creates or kills
        // comes after the task's own entry.
        g_log.push_back("u:" + name_);
        if (onUpdate) onUpdate(this);
    }
    std::string name_;
    // A plain function pointer takes lambdas without captures only; a callback gets its state from
    // the task argument or from a static.
    void (*onUpdate)(LogTask*) = nullptr;
};

class LogWork : public TaskBase::WorkClass {
public:
    LogWork(TaskBase* task, std::string name) : WorkClass(task), name_(std::move(name)) {}
    void Execute() override { g_log.push_back("w:" + name_); }
    std::string name_;
};

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskManager::Init();
        g_log.clear();
        g_deleted = 0;
    }
    void TearDown() override { TaskManager::Term(); }
    // Tests that must look between the two steps, when a task is killed but not yet deleted, call
    // them separately instead.
    static void Frame() {
        TaskManager::Execute();
        TaskManager::DeleteKilled();
    }
};

TEST_F(TaskTest, PassesRunLayersInOrderUpdatesBeforeWorks) {
    auto* b = new LogTask("b", 3);
    auto* a = new LogTask("a", 1);
    auto* c = new LogTask("c", 3);
    new LogWork(a, "a1");
    new LogWork(a, "a2");  // attached at the head: runs first
    new LogWork(c, "c1");
    (void)b;
    Frame();
    // Tasks b and c share layer 3 and keep their creation order, while the works of one task run
    // newest first. No work starts before the last update.
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:a", "u:b", "u:c", "w:a2", "w:a1", "w:c1"}));
}

TEST_F(TaskTest, TaskCreatedDuringUpdateRunsByLayerOrder) {
    auto* t = new LogTask("mid", 5);
    t->onUpdate = [](LogTask* self) {
        if (self->name_ != "mid") return;
        new LogTask("later", 7);
        new LogTask("earlier", 2);
        self->onUpdate = nullptr;
    };
    Frame();
    // The pass is at layer 5 when both tasks appear: layer 7 is still ahead and runs in this
    // frame, layer 2 is already behind and waits for the next.
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:mid", "u:later"}));
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:earlier", "u:mid", "u:later"}));
}

TEST_F(TaskTest, KillMarksSubtreeDeletesAfterTheFrameAndClearsHandles) {
    auto* root = new LogTask("root", 0);
    // The three generations sit in layers 0, 4 and 1, so the kill has to follow the child links
    // and cannot rely on layer order.
    auto* child = new LogTask("child", 4, root);
    auto* grand = new LogTask("grand", 1, child);
    auto* other = new LogTask("other", 0);
    TaskHandle hRoot(root), hGrand(grand), hGrand2(grand);
    new LogWork(child, "cw");

    root->Kill();
    EXPECT_TRUE(root->IsKilled() && child->IsKilled() && grand->IsKilled());
    EXPECT_FALSE(other->IsKilled());
    // Handles empty at the kill itself, while the object still exists, so no holder reaches a task
    // that is waiting for deletion.
    EXPECT_EQ(hRoot.Get(), nullptr);
    EXPECT_EQ(hGrand.Get(), nullptr);
    EXPECT_EQ(hGrand2.Get(), nullptr);
    EXPECT_EQ(root->FirstChild(), nullptr);
    EXPECT_TRUE(root->IsAlive());  // still in memory until the pass collects it

    TaskManager::Execute();
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:other"}));  // no updates, no works of the dead
    EXPECT_EQ(g_deleted, 0);
    TaskManager::DeleteKilled();
    EXPECT_EQ(g_deleted, 3);
    EXPECT_EQ(TaskManager::CountLayer(0), 1);
    EXPECT_EQ(TaskManager::CountLayer(1), 0);
    EXPECT_EQ(TaskManager::CountLayer(4), 0);
}

TEST_F(TaskTest, KillingTwiceAndKillingViaHandle) {
    auto* t = new LogTask("t", 2);
    TaskHandle h(t);
    h.KillTask();
    EXPECT_FALSE(h);
    t->Kill();  // already killed: nothing changes
    EXPECT_TRUE(t->IsKilled());
    TaskHandle late(t);  // a handle to a killed task stays empty
    EXPECT_FALSE(late);
    Frame();
    // Two kill calls and one more through an empty handle still end in a single deletion.
    EXPECT_EQ(g_deleted, 1);
    TaskHandle empty;
    empty.KillTask();  // no effect
}

TEST_F(TaskTest, TaskKilledAfterItsPlaceIsCollectedNextFrame) {
    auto* victim = new LogTask("victim", 1);
    auto* killer = new LogTask("killer", 6);
    // Static because the callback cannot capture the local pointer.
    static LogTask* s_victim;
    s_victim = victim;
    killer->onUpdate = [](LogTask*) { s_victim->Kill(); };
    new LogWork(victim, "vw");
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:victim", "u:killer"}));  // work pass skips it
    // Frame has already called DeleteKilled here, yet the victim remains: it was killed from layer
    // 6, after the pass had gone by its place in layer 1.
    EXPECT_EQ(g_deleted, 0);
    killer->onUpdate = nullptr;
    Frame();
    EXPECT_EQ(g_deleted, 1);
}

// Bit n of the mask pauses layer n: 0x004 is layer 2, 0x005 is layers 0 and 2. Group 0 holds back
// updates and group 1 works, so mask 0x004 in group 0 drops only "u:l2".
TEST_F(TaskTest, PauseMasks) {
    struct Case {
        uint16_t mask;
        int32_t group;
        std::vector<std::string> want;
    } cases[] = {
        {0x004, 0, {"u:l0", "w:l0", "w:l2"}},
        {0x004, 1, {"u:l0", "u:l2", "w:l0"}},
        {0x005, 0, {"w:l0", "w:l2"}},
        {0x000, 0, {"u:l0", "u:l2", "w:l0", "w:l2"}},
    };
    for (const Case& c : cases) {
        // This comes on top of the fixture's Init, and the Term below precedes the one in
        // TearDown, so both calls must bear repeating.
        TaskManager::Init();
        auto* l0 = new LogTask("l0", 0);
        auto* l2 = new LogTask("l2", 2);
        new LogWork(l0, "l0");
        new LogWork(l2, "l2");
        auto* owner = new LogTask("owner", 11);
        // With its update off the owner logs nothing, and the expected lists need to name only l0
        // and l2.
        owner->SetUpdateEnabled(false);
        TaskManager::CreatePause(owner, c.mask, c.group);
        g_log.clear();
        Frame();
        EXPECT_EQ(g_log, c.want) << "mask " << c.mask << " group " << c.group;
        owner->Kill();  // the pause dies with its owner
        Frame();
        EXPECT_EQ(TaskManager::PauseCount(2, c.group), 0);
        TaskManager::Term();
    }
}

TEST_F(TaskTest, TwoPausesNeedBothDeleted) {
    new LogTask("l2", 2);
    auto* p1 = TaskManager::CreatePause(nullptr, 0x004, 0);
    auto* p2 = TaskManager::CreatePause(nullptr, 0x004, 0);
    // Groups are 0 and 1; another value gives null and leaves the counts as they were.
    EXPECT_EQ(TaskManager::CreatePause(nullptr, 0x004, 2), nullptr);
    EXPECT_EQ(TaskManager::PauseCount(2, 0), 2);
    delete p1;
    Frame();
    EXPECT_TRUE(g_log.empty());
    delete p2;
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:l2"}));
}

TEST_F(TaskTest, NotKillableChildDoesNotHangItsParentsKill) {
    auto* parent = new LogTask("parent", 0);
    auto* stubborn = new LogTask("stubborn", 0, parent);
    auto* normal = new LogTask("normal", 0, parent);
    stubborn->SetKillable(false);
    parent->Kill();
    EXPECT_TRUE(normal->IsKilled());
    EXPECT_FALSE(stubborn->IsKilled());
    // The surviving child is cut loose, since its parent is about to be deleted and the link would
    // dangle.
    EXPECT_EQ(stubborn->Parent(), nullptr);
    Frame();
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:stubborn"}));
}

TEST_F(TaskTest, TreeLinksAndDetachedHandles) {
    auto* p = new LogTask("p", 0);
    auto* c1 = new LogTask("c1", 0, p);
    auto* c2 = new LogTask("c2", 0, p);
    auto* c3 = new LogTask("c3", 0, p);
    EXPECT_EQ(p->FirstChild(), c3);  // new children go to the head
    EXPECT_EQ(c1->Parent(), p);
    c2->Kill();  // the middle child leaves the list
    EXPECT_EQ(c3->NextSibling(), c1);
    EXPECT_EQ(c1->Parent(), p);

    // Handles: detach the head, a middle one and the last one in turn; the rest still clear on kill.
    TaskHandle h[4];
    for (auto& x : h) x.Assign(c1);
    h[0].Reset();
    h[2].Reset();
    // Assigning a handle that is already attached must first unlink it from c1, or the kill of c1
    // below would empty it too.
    h[3].Assign(c3);
    EXPECT_EQ(h[1].Get(), c1);
    TaskHandle copy(h[1]);
    c1->Kill();
    EXPECT_FALSE(h[1]);
    EXPECT_FALSE(copy);
    EXPECT_EQ(h[3].Get(), c3);
}

TEST_F(TaskTest, DeletingWorkDuringItsExecuteIsSafe) {
    struct SelfDelete : TaskBase::WorkClass {
        using WorkClass::WorkClass;
        void Execute() override {
            g_log.push_back("self");
            // The work pass may not touch this object once Execute returns, so it needs the next
            // work in hand beforehand; "after" running in the same frame shows that.
            delete this;
        }
    };
    auto* t = new LogTask("t", 0);
    new LogWork(t, "after");
    new SelfDelete(t);
    Frame();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"u:t", "self", "w:after", "u:t", "w:after"}));
}

TEST_F(TaskTest, TermDeletesEverything) {
    auto* p = new LogTask("p", 3);
    new LogTask("c", 9, p);
    new LogTask("x", 11);
    new LogWork(p, "w");
    // Nothing was killed here: Term deletes live tasks too, parent and child once each.
    TaskManager::Term();
    EXPECT_EQ(g_deleted, 3);
    for (uint16_t l = 0; l < kTaskLayerCount; ++l) EXPECT_EQ(TaskManager::CountLayer(l), 0);
}

}  // namespace
}  // namespace gumo
