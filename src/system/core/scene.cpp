/*
 * Runs scene changes as a state machine that Step advances by one state per call. Request and Back
 * kill the running root and record a target; Step later makes that target current, and the kCreate
 * state calls its registered factory and keeps the new root in a weak handle. One state record is
 * shared by all of this, and Step does nothing until Start has enabled it.
 */
#include "src/system/core/scene.h"

#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/core/task.h"

namespace gumo {
namespace {

SceneFactory g_factories[kSceneCount] = {};

struct SwitchState {
    uint32_t current = kSceneNone;
    uint32_t requested = kSceneNone;
    uint32_t previous = kSceneNone;
    uint32_t state = SceneSwitcher::kSetUp;
    int16_t top = 0;
    bool enabled = false;
    uint32_t history[SceneSwitcher::kHistorySize] = {};
    uint32_t returnScene[SceneSwitcher::kReturnSlots] = {kSceneNone, kSceneNone, kSceneNone, kSceneNone};
};

SwitchState s;
// Being function-local, the handle is constructed on first use, whatever order the statics of
// other files start in.
TaskHandle& Root() {
    static TaskHandle root;  // weak: reads null once the root task is killed by anyone
    return root;
}

// Indexed by scene id: a new id needs its name at the same position, since a short list would
// leave null entries at the end that reach %s in the logs.
constexpr const char* kNames[kSceneCount] = {
    "logo",           "attention",        "auto-save notice",  "title",           "attract demo",
    "main menu",      "endless practice", "endless practice 2", "character select", "pre-game settings",
    "academy",        "lesson categories", "lesson drill menu", "challenge menu",  "challenge ranking",
    "battle 2P",      "staff roll",       "network top menu",  "menu screen 27",  "menu screen 28",
    "menu screen 31", "broadcast browser", "club room list",   "network error",   "club waiting room",
    "network menu",   "battle 8P",        "battle 8P",         "battle 8P",       "battle 8P",
    "tournament",
};

bool ValidId(uint32_t id, const char* what) {
    if (id < kSceneCount) return true;
    log::Error("scene switch: %s with scene id %u, which is not in the scene table (0-30)", what, id);
    return false;
}

// A scene without a factory would leave the screen empty and deaf to every key: the request is
// refused and the running scene stays.
bool RefusedForNoFactory(uint32_t id, const char* what) {
    // The index is not checked here, so the id must be valid already. Request calls ValidId first,
    // and Back relies on the history holding valid ids only.
    if (g_factories[id] != nullptr) return false;
    log::Error("scene switch: %s of scene %u (%s) refused: the scene has no factory; scene %u (%s) stays", what, id,
               SceneName(id), s.current, SceneName(s.current));
    return true;
}

void KillRoot() {
    Root().KillTask();
    Root().Reset();
}

void SetTarget(uint32_t id) {
    // Without this, a repeat arriving in kChanging would put the state back to kRequested and
    // delay the switch by a step. In kRunning the same id does start a switch, so a scene can
    // restart itself.
    if ((s.state == SceneSwitcher::kRequested || s.state == SceneSwitcher::kChanging) && s.requested == id) return;
    s.requested = id;
    s.state = SceneSwitcher::kRequested;
}

}  // namespace

bool RegisterSceneFactory(uint32_t sceneId, SceneFactory factory) {
    if (!ValidId(sceneId, "factory registration")) return false;
    g_factories[sceneId] = factory;
    return true;
}

SceneFactory GetSceneFactory(uint32_t sceneId) { return sceneId < kSceneCount ? g_factories[sceneId] : nullptr; }

bool HasSceneFactory(uint32_t sceneId) { return GetSceneFactory(sceneId) != nullptr; }

namespace {
uint32_t g_resetTargetScene = kSceneNone;
}  // namespace

void SetResetTargetScene(uint32_t sceneId) { g_resetTargetScene = sceneId; }
uint32_t GetResetTargetScene() { return g_resetTargetScene; }

const char* SceneName(uint32_t sceneId) {
    if (sceneId < kSceneCount) return kNames[sceneId];
    return sceneId == kSceneNone ? "none" : "?";
}

void SceneSwitcher::Start(uint32_t sceneId) {
    if (!ValidId(sceneId, "start")) return;
    s.current = s.requested = sceneId;
    s.previous = kSceneNone;
    s.state = kSetUp;
    Root().Reset();
    // Pushes write from index 1 up, so entry 0 keeps the first scene and Back has a target even at
    // the bottom.
    for (uint32_t& h : s.history) h = sceneId;
    s.top = 0;
    for (uint32_t& r : s.returnScene) r = kSceneNone;
    s.enabled = true;
}

void SceneSwitcher::Reset() {
    Root().Reset();
    s = SwitchState{};
}

void SceneSwitcher::Request(uint32_t sceneId) {
    if (!ValidId(sceneId, "request") || RefusedForNoFactory(sceneId, "request")) return;
    KillRoot();
    SetTarget(sceneId);
    // The scan runs from the bottom, so the lowest match decides the cut. With history 3, 5, 8 and
    // top 2, requesting 8 leaves top 1 and requesting 5 leaves top 0.
    for (int i = 0; i <= s.top; ++i)
        if (s.history[i] == sceneId) {
            s.top = static_cast<int16_t>(i == 0 ? 0 : i - 1);
            break;
        }
}

void SceneSwitcher::Back() {
    const uint32_t id = s.history[s.top];
    // Checked before the kill and the pop, so a refusal leaves both the running scene and the
    // history untouched.
    if (RefusedForNoFactory(id, "back")) return;
    KillRoot();
    SetTarget(id);
    if (s.top >= 1) --s.top;
}

void SceneSwitcher::PushHistory(uint32_t sceneId) {
    if (!ValidId(sceneId, "history push")) return;
    // The top stops at 15, so 15 pushes fit above the first scene.
    if (s.top < kHistorySize - 1) s.history[++s.top] = sceneId;
}

void SceneSwitcher::Step() {
    if (!s.enabled) return;
    switch (s.state) {
        case kSetUp:
            // Set one step ahead of the factory call, so the tag is in place when the root is
            // made; scene 3 gets tag 4.
            SysMemSetGroupTag(static_cast<uint16_t>(s.current + 1));
            s.state = kCreate;
            break;
        case kCreate: {
            // Leaves kCreate before the factory is looked up, so a missing factory is logged once
            // and not again on every frame.
            s.state = kRunning;
            SceneFactory f = s.current < kSceneCount ? g_factories[s.current] : nullptr;
            if (!f) {
                log::Error("scene switch: scene %u (%s) has no factory; no scene runs until the next request",
                           s.current, SceneName(s.current));
                break;
            }
            log::Info("scene %u (%s)", s.current, SceneName(s.current));
            TaskBase* root = f(nullptr);
            if (!root) log::Warn("scene switch: the factory of scene %u (%s) made no task", s.current, SceneName(s.current));
            Root().Assign(root);
            break;
        }
        case kRunning: break;
        // Spends one step on nothing else, which leaves a task pass for collecting the killed
        // tasks before the switch goes on.
        case kRequested: s.state = kChanging; break;
        case kChanging:
            s.previous = s.current;
            // Until this step GetCurrentScene still gives the old scene, although its root was
            // killed at the request.
            s.current = s.requested;
            Root().Reset();
            s.state = kSetUp;
            break;
        default: s.state = kRunning; break;
    }
}

uint32_t SceneSwitcher::GetCurrentScene() { return s.current; }
uint32_t SceneSwitcher::GetPreviousScene() { return s.previous; }
uint32_t SceneSwitcher::GetRequestedScene() { return s.requested; }
void SceneSwitcher::SetCurrentScene(uint32_t sceneId) {
    // The kCreate state picks its factory by this id, so a call made while a switch is in kSetUp
    // or kCreate also changes which scene is built.
    if (ValidId(sceneId, "set current")) s.current = sceneId;
}
uint32_t SceneSwitcher::GetState() { return s.state; }
bool SceneSwitcher::IsEnabled() { return s.enabled; }
TaskBase* SceneSwitcher::GetRootTask() { return Root().Get(); }
int SceneSwitcher::GetHistoryTop() { return s.top; }
uint32_t SceneSwitcher::GetHistory(int index) {
    return index >= 0 && index < kHistorySize ? s.history[index] : kSceneNone;
}

uint32_t SceneSwitcher::SetReturnScene(uint32_t sceneId, uint32_t slot) {
    if (slot < kReturnSlots && (sceneId < kSceneCount || sceneId == kSceneNone)) s.returnScene[slot] = sceneId;
    // The slot is returned even when the value was not stored, so the result does not tell whether
    // it was accepted.
    return slot;
}
uint32_t SceneSwitcher::GetReturnScene(uint32_t slot) { return slot < kReturnSlots ? s.returnScene[slot] : kSceneNone; }
void SceneSwitcher::ClearReturnScene(uint32_t slot) {
    if (slot < kReturnSlots) s.returnScene[slot] = kSceneNone;
}

}  // namespace gumo
