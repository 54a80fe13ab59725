/*
 * Keeps tasks in per-layer lists and runs them on each Execute: first the updates of all layers,
 * then the works attached to the tasks. Removal takes three steps: Kill flags a task and its
 * killable children and empties their handles, Execute later moves flagged tasks to the killed
 * chain and marks them dead, and DeleteKilled frees them. A task can therefore be killed during a
 * walk without breaking the layer list. Lists, pause counters and the killed chain share one
 * global without a lock, so all calls belong on one thread.
 */
#include "src/system/core/task.h"

#include "src/system/core/log.h"

namespace gumo {
namespace {

// Mixed into every live task's integrity word. XOR with a task's address gives 0xFFFFFFFF only
// for the address 0xA5C3691E, which no (8-byte aligned) task can have.
constexpr uint64_t kLiveness = 0x5A3C96E1u;
constexpr uint64_t kDead = 0xFFFFFFFFu;

struct LayerList {
    TaskBase* head = nullptr;
    TaskBase* tail = nullptr;
};

struct ManagerState {
    LayerList layers[kTaskLayerCount];
    // Counts of pauses in force, not flags: with two pauses on a layer, it runs again only after
    // both are gone. Eight bits hold up to 255 per layer.
    uint8_t updatePause[kTaskLayerCount] = {};
    uint8_t workPause[kTaskLayerCount] = {};
    TaskBase* killed = nullptr;  // the frame's killed chain (through next-in-layer)
};

ManagerState g;

uint64_t LiveWord(const TaskBase* t) { return reinterpret_cast<uintptr_t>(t) ^ kLiveness; }

}  // namespace

// ---- TaskBase ----------------------------------------------------------------------------------

TaskBase::TaskBase(uint16_t layer, TaskBase* parent) {
    if (layer >= kTaskLayerCount) {
        log::Error("task: layer %u out of range, using layer %d", layer, kTaskLayerCount - 1);
        layer = kTaskLayerCount - 1;
    }
    layer_ = layer;
    // Appending at the tail makes the tasks of a layer update in creation order.
    LayerList& l = g.layers[layer];
    prevInLayer_ = l.tail;
    nextInLayer_ = nullptr;
    if (l.tail) l.tail->nextInLayer_ = this;
    else l.head = this;
    l.tail = this;
    inLayer_ = true;
    // A dead or killed parent is ignored and the task starts without one, because Kill may already
    // have walked that parent's children.
    if (parent && parent->IsAlive() && !parent->IsKilled()) {
        nextSibling_ = parent->firstChild_;
        if (nextSibling_) nextSibling_->backLink_ = this;
        parent->firstChild_ = this;
        backLink_ = parent;
    }
    integrity_ = LiveWord(this);
}

// Each deleted work unlinks itself from works_, which moves the first loop on. Tasks collected by
// Execute or Term skip the middle part: their integrity word is dead and Kill has already detached
// them.
TaskBase::~TaskBase() {
    while (works_) delete works_;
    if (IsAlive()) {
        // Deleted while live (not through Kill): leave no dangling link behind.
        while (firstChild_) firstChild_->DetachFromParent();
        DetachFromParent();
        ClearHandles();
    }
    if (inLayer_) UnlinkFromLayer();
    integrity_ = kDead;
}

// A killed task still counts as alive until Execute or Term collects it, so Assign and the
// constructor test IsKilled as well.
bool TaskBase::IsAlive() const { return integrity_ == LiveWord(this); }

// Example: P gets child A, then B, so its list is B, A. From A the back link is B, whose first
// child is not A, so the walk moves to B; B's back link P has B as first child, and P is returned.
TaskBase* TaskBase::Parent() const {
    const TaskBase* t = this;
    // Walk back over previous siblings to the first child, whose back link is the parent.
    while (t->backLink_ && t->backLink_->firstChild_ != t) t = t->backLink_;
    return t->backLink_;
}

void TaskBase::DetachFromParent() {
    if (backLink_) {
        if (backLink_->firstChild_ == this) backLink_->firstChild_ = nextSibling_;
        else backLink_->nextSibling_ = nextSibling_;
    }
    if (nextSibling_) nextSibling_->backLink_ = backLink_;
    backLink_ = nullptr;
    nextSibling_ = nullptr;
}

void TaskBase::ClearHandles() {
    TaskHandle* h = handles_;
    while (h) {
        TaskHandle* n = h->next_;
        h->task_ = nullptr;
        h->next_ = nullptr;
        h->previous_ = nullptr;
        h = n;
    }
    handles_ = nullptr;
}

void TaskBase::UnlinkFromLayer() {
    LayerList& l = g.layers[layer_];
    // Without a neighbour, head or tail moves only if it points to this task, so a lone task whose
    // list Init emptied leaves the new list untouched.
    if (prevInLayer_) prevInLayer_->nextInLayer_ = nextInLayer_;
    else if (l.head == this) l.head = nextInLayer_;
    if (nextInLayer_) nextInLayer_->prevInLayer_ = prevInLayer_;
    else if (l.tail == this) l.tail = prevInLayer_;
    prevInLayer_ = nullptr;
    nextInLayer_ = nullptr;
    inLayer_ = false;
}

// The flag is set before the children are visited, so a repeated call returns at once. The task
// stays in its layer list, and its memory stays valid, until it is collected and deleted.
void TaskBase::Kill() {
    if (!IsAlive() || (flags_ & (kFlagKilled | kFlagNotKillable))) return;
    flags_ |= kFlagKilled;
    while (TaskBase* c = firstChild_) {
        c->Kill();
        // A child that ignores the kill stays alive on its own; it must leave the list so the
        // loop moves on.
        if (firstChild_ == c) c->DetachFromParent();
    }
    DetachFromParent();
    ClearHandles();
}

// The next work is read first, so a work may delete itself while executing. New works go to the
// front, so one attached to this task during the run waits for the next one.
void TaskBase::RunWorks() {
    for (Work* w = works_; w;) {
        Work* n = w->NextWork();
        w->Execute();
        w = n;
    }
}

// ---- Work --------------------------------------------------------------------------------------

TaskBase::Work::~Work() { Detach(); }

void TaskBase::Work::Detach() {
    if (!head_) return;
    if (previous) previous->next = next;
    else *head_ = static_cast<Work*>(next);
    if (next) next->previous = previous;
    previous = nullptr;
    next = nullptr;
    head_ = nullptr;
}

// Moves the work if it was attached elsewhere; a null task just leaves it detached. The task's
// destructor deletes attached works, so they must be created with new.
void TaskBase::Work::AttachTo(TaskBase* task) {
    Detach();
    if (!task) return;
    head_ = &task->works_;
    next = task->works_;
    previous = nullptr;
    if (next) next->previous = this;
    task->works_ = this;
}

// ---- TaskManager -------------------------------------------------------------------------------

TaskManager::Pause::Pause(TaskBase* owner, uint16_t layerMask, int32_t group)
    : WorkClass(owner), mask_(layerMask), group_(group) {
    // Mask 0x5, for example, raises the counters of layers 0 and 2.
    uint8_t* counters = group_ == 0 ? g.updatePause : g.workPause;
    for (int i = 0; i < kTaskLayerCount; ++i)
        if (mask_ & (1u << i)) ++counters[i];
}

TaskManager::Pause::~Pause() {
    uint8_t* counters = group_ == 0 ? g.updatePause : g.workPause;
    // The counter may already be 0 if Init or Term reset it while this pause existed.
    for (int i = 0; i < kTaskLayerCount; ++i)
        if ((mask_ & (1u << i)) && counters[i] > 0) --counters[i];
}

void TaskManager::Init() {
    DeleteKilled();
    // Forgets the listed tasks without deleting them; Term is the call that frees them.
    for (auto& l : g.layers) l = {};
    for (int i = 0; i < kTaskLayerCount; ++i) g.updatePause[i] = g.workPause[i] = 0;
    g.killed = nullptr;
}

void TaskManager::Execute() {
    TaskBase* chain = g.killed;  // keep whatever DeleteKilled has not collected yet
    for (int layer = 0; layer < kTaskLayerCount; ++layer) {
        // Read once per layer: a pause created by an update takes effect at once for later layers,
        // but for this layer only on the next Execute.
        const uint8_t paused = g.updatePause[layer];
        for (TaskBase* t = g.layers[layer].head; t;) {
            TaskBase* next = t->nextInLayer_;
            if (t->flags_ & TaskBase::kFlagKilled) {
                t->UnlinkFromLayer();
                // Must follow UnlinkFromLayer, which clears this link; the chain reuses it.
                t->nextInLayer_ = chain;
                chain = t;
                t->integrity_ = kDead;
            } else if (paused == 0 && !(t->flags_ & TaskBase::kFlagSkipUpdate)) {
                t->Update();
            }
            t = next;
        }
    }
    // Tasks that cannot be killed run no works either.
    constexpr uint16_t kNoWork = TaskBase::kFlagKilled | TaskBase::kFlagNotKillable | TaskBase::kFlagSkipWork;
    for (int layer = 0; layer < kTaskLayerCount; ++layer) {
        const uint8_t paused = g.workPause[layer];
        if (paused) continue;
        for (TaskBase* t = g.layers[layer].head; t;) {
            TaskBase* next = t->nextInLayer_;
            if (!(t->flags_ & kNoWork)) t->RunWorks();
            t = next;
        }
    }
    // The chain was local until here, so DeleteKilled must be called between Execute calls, not
    // from an update or a work.
    g.killed = chain;
}

void TaskManager::DeleteKilled() {
    while (TaskBase* t = g.killed) {
        g.killed = t->nextInLayer_;
        t->nextInLayer_ = nullptr;
        delete t;
    }
}

void TaskManager::Term() {
    // Destructors may kill or even create tasks; repeat until every layer is empty.
    for (int round = 0; round < 64; ++round) {
        bool any = false;
        for (int layer = 0; layer < kTaskLayerCount; ++layer) {
            while (TaskBase* t = g.layers[layer].head) {
                any = true;
                // Without this, Kill would return early and leave the children attached and the
                // handles pointing at a deleted task.
                t->flags_ &= static_cast<uint16_t>(~TaskBase::kFlagNotKillable);
                t->Kill();
                t->UnlinkFromLayer();
                t->nextInLayer_ = g.killed;
                g.killed = t;
                t->integrity_ = kDead;
            }
        }
        DeleteKilled();
        if (!any) break;
    }
    for (int i = 0; i < kTaskLayerCount; ++i) g.updatePause[i] = g.workPause[i] = 0;
}

void TaskManager::KillLayer(uint16_t layer) {
    if (layer >= kTaskLayerCount) return;
    for (TaskBase* t = g.layers[layer].head; t;) {
        TaskBase* next = t->nextInLayer_;
        t->Kill();
        t = next;
    }
}

TaskManager::Pause* TaskManager::CreatePause(TaskBase* owner, uint16_t layerMask, int32_t group) {
    if (group != 0 && group != 1) {
        log::Error("task: pause group %d is neither 0 (update) nor 1 (work)", group);
        return nullptr;
    }
    // Keeps layer bits 0 to 11: 0xF003 becomes 0x0003.
    return new Pause(owner, static_cast<uint16_t>(layerMask & 0x0FFF), group);
}

int TaskManager::PauseCount(uint16_t layer, int32_t group) {
    if (layer >= kTaskLayerCount) return 0;
    return group == 0 ? g.updatePause[layer] : g.workPause[layer];
}

// Includes killed tasks that Execute has not collected yet.
int TaskManager::CountLayer(uint16_t layer) {
    if (layer >= kTaskLayerCount) return 0;
    int n = 0;
    for (TaskBase* t = g.layers[layer].head; t; t = t->nextInLayer_) ++n;
    return n;
}

// ---- TaskHandle --------------------------------------------------------------------------------

void TaskHandle::Detach() {
    if (!task_) return;
    // The head's previous_ points to the last handle, while the last one's next_ is null. With A
    // and B, removing A makes B the head with previous_ pointing to itself, as for any single
    // handle.
    TaskHandle*& head = task_->handles_;
    if (head == this) {
        head = next_;
        if (next_) next_->previous_ = previous_;  // the new head takes over the last handle
    } else {
        previous_->next_ = next_;
        if (next_) next_->previous_ = previous_;
        else head->previous_ = previous_;  // this was the last handle
    }
    task_ = nullptr;
    next_ = nullptr;
    previous_ = nullptr;
}

TaskHandle& TaskHandle::Assign(TaskBase* task) {
    Detach();
    // A handle to a killed task would outlive the task's deletion: leave it empty instead.
    if (!task || !task->IsAlive() || task->IsKilled()) return *this;
    task_ = task;
    next_ = nullptr;
    TaskHandle*& head = task->handles_;
    if (!head) {
        head = this;
        previous_ = this;
    } else {
        TaskHandle* last = head->previous_;
        last->next_ = this;
        previous_ = last;
        head->previous_ = this;
    }
    return *this;
}

void TaskHandle::Reset() { Detach(); }

void TaskHandle::KillTask() {
    // A successful kill empties this handle too, through ClearHandles; a task that refuses the
    // kill stays attached.
    if (task_) task_->Kill();
}

}  // namespace gumo
