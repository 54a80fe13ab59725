// Task system: everything that lives longer than one call is a task.
//
// Rules of this system:
// - A TaskBase sits in one of 12 layers (0-11) and in a parent/child tree. Once a frame
//   TaskManager::Execute runs two passes over the layers in order 0..11, each layer head to tail:
//   the update pass calls Update of every task, the work pass calls Execute of every work item
//   attached to a task. A task created during the update pass in a later layer (or later in the
//   same layer) is updated in the same frame.
// - Kill marks a task and its whole subtree, detaches it from the tree and clears every
//   TaskHandle to it at once. The objects stay in memory until the update pass has moved them to
//   the frame's killed chain; TaskManager::DeleteKilled (after the frame's draw) deletes them.
//   Never delete a live task yourself: Kill it.
// - A task that is "not killable" ignores Kill. When its parent is killed it is detached and
//   left alive on its own (so the parent's kill always ends).
// - Work items (TaskBase::Work) are lighter objects on a task's work list; they die with their
//   task, or earlier when deleted. TaskBase::WorkClass attaches itself at construction.
// - TaskManager::CreatePause stops the update pass (group 0) or the work pass (group 1) of the
//   masked layers for as long as the returned pause item lives (at the latest, its owner task).
// - TaskHandle is a weak reference: it reads null as soon as its task is killed.
// - Main thread only, no locks. All lists are intrusive: no allocation beyond the objects.
#pragma once
#include <cstdint>

namespace gumo {

class TaskHandle;

constexpr int kTaskLayerCount = 12;

// Two links to the neighbouring ListObj parts; the first base of every work item.
struct ListObj {
    ListObj* previous = nullptr;
    ListObj* next = nullptr;
};

class TaskBase {
public:
    enum Flag : uint16_t {
        kFlagSkipUpdate = 1 << 0,
        kFlagKilled = 1 << 1,
        kFlagNotKillable = 1 << 2,
        kFlagSkipWork = 1 << 3,
    };

    class Work;
    class WorkClass;

    // Creates a live task at the tail of the layer (0-11; larger values are logged and clamped)
    // and at the head of the parent's children (parent may be null).
    TaskBase(uint16_t layer, TaskBase* parent);
    // Deletes the attached work items. A task deleted while still live is also taken out of its
    // layer and tree, its children are left parentless and its handles cleared.
    virtual ~TaskBase();
    TaskBase(const TaskBase&) = delete;
    TaskBase& operator=(const TaskBase&) = delete;

    // The per-frame update of the update pass.
    virtual void Update() {}

    // True while the task is live (constructed and not yet taken out for deletion).
    bool IsAlive() const;
    // Kills the task and its subtree (no effect on a dead, killed or not-killable task).
    void Kill();
    // Calls Execute of every attached work item in list order.
    void RunWorks();

    bool IsKilled() const { return (flags_ & kFlagKilled) != 0; }
    uint16_t Flags() const { return flags_; }
    uint16_t Layer() const { return layer_; }
    void SetUpdateEnabled(bool on) { SetFlag(kFlagSkipUpdate, !on); }
    void SetWorkEnabled(bool on) { SetFlag(kFlagSkipWork, !on); }
    void SetKillable(bool on) { SetFlag(kFlagNotKillable, !on); }

    TaskBase* Parent() const;
    TaskBase* FirstChild() const { return firstChild_; }
    TaskBase* NextSibling() const { return nextSibling_; }
    Work* FirstWork() const { return works_; }

private:
    friend class TaskManager;
    friend class TaskHandle;
    friend class Work;
    void SetFlag(uint16_t f, bool on) { flags_ = on ? static_cast<uint16_t>(flags_ | f) : static_cast<uint16_t>(flags_ & ~f); }
    void DetachFromParent();
    void ClearHandles();
    void UnlinkFromLayer();

    uint64_t integrity_ = 0xFFFFFFFFu;
    uint16_t flags_ = 0;
    uint16_t layer_ = 0;
    TaskBase* prevInLayer_ = nullptr;
    TaskBase* nextInLayer_ = nullptr;  // also the link of the killed chain
    TaskBase* backLink_ = nullptr;     // previous sibling, or the parent for the first child
    TaskBase* firstChild_ = nullptr;
    TaskBase* nextSibling_ = nullptr;
    Work* works_ = nullptr;
    TaskHandle* handles_ = nullptr;
    bool inLayer_ = false;
};

// A work item on a task's work list, executed by the work pass.
class TaskBase::Work : public ListObj {
public:
    Work() = default;
    // Detaches from the task's work list.
    virtual ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    // The work of the work pass.
    virtual void Execute() {}
    // Unlinks the item from its task's work list (no effect when unattached).
    virtual void Detach();
    // Attaches the item at the head of the task's work list (detaching it first); null detaches.
    void AttachTo(TaskBase* task);
    bool IsAttached() const { return head_ != nullptr; }
    Work* NextWork() const { return static_cast<Work*>(next); }

private:
    Work** head_ = nullptr;  // address of the owning task's work-list head
};

// A work item that attaches itself to the task given at construction (or none).
class TaskBase::WorkClass : public TaskBase::Work {
public:
    explicit WorkClass(TaskBase* task) { AttachTo(task); }
};

class TaskManager {
public:
    // A pause of the masked layers in one group (0 update pass, 1 work pass) while it lives.
    class Pause : public TaskBase::WorkClass {
    public:
        Pause(TaskBase* owner, uint16_t layerMask, int32_t group);
        ~Pause() override;

    private:
        uint16_t mask_;
        int32_t group_;
    };

    // Starts empty: deletes the pending killed chain, clears layer lists, pause counters.
    // Tasks still in the lists are forgotten, so call Term first when tasks may exist.
    static void Init();
    // The update pass and the work pass (once a frame).
    static void Execute();
    // Deletes the tasks the frame's update pass collected (once a frame, after the draw).
    static void DeleteKilled();
    // Kills and deletes every task.
    static void Term();
    // Kills every task of the layer as TaskBase::Kill does.
    static void KillLayer(uint16_t layer);
    // A pause item on the owner's work list (owner may be null: then it lives until deleted).
    // Group 0 pauses updates, group 1 work items; any other group is refused (null).
    static Pause* CreatePause(TaskBase* owner, uint16_t layerMask, int32_t group);
    // Pause counter of a layer in a group (0 update, 1 work).
    static int PauseCount(uint16_t layer, int32_t group);
    // Number of tasks linked in a layer (tests and diagnostics).
    static int CountLayer(uint16_t layer);
};

// A weak reference to a task; reads null once the task is killed.
class TaskHandle {
public:
    explicit TaskHandle(TaskBase* task = nullptr) { Assign(task); }
    TaskHandle(const TaskHandle& other) { Assign(other.task_); }
    TaskHandle& operator=(const TaskHandle& other) {
        if (this != &other) Assign(other.task_);
        return *this;
    }
    ~TaskHandle() { Reset(); }

    // Refers to task (null, killed or dead tasks leave the handle empty); returns *this.
    TaskHandle& Assign(TaskBase* task);
    // Detaches and clears.
    void Reset();
    // Kills the referenced task when the handle is set.
    void KillTask();
    TaskBase* Get() const { return task_; }
    template <class T>
    T* As() const {
        return static_cast<T*>(task_);
    }
    explicit operator bool() const { return task_ != nullptr; }

private:
    friend class TaskBase;
    void Detach();
    TaskBase* task_ = nullptr;
    TaskHandle* next_ = nullptr;
    TaskHandle* previous_ = nullptr;
};

}  // namespace gumo
