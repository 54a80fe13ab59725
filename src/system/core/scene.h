// Scene switch: every screen is a scene, a root task made by a factory from a table of 31.
//
// Rules of this system:
// - Scene ids 0-30 index the scene table; kSceneNone (31) means "no scene". The subsystem that
//   owns a screen registers its factory (RegisterSceneFactory) at start-up. A request (or Back)
//   for a scene without a factory is refused in every build: an error is logged and the running
//   scene stays, so that no road ends on an empty screen. Screens that lead to a scene ask
//   HasSceneFactory first and say "not yet available" instead. Should the first scene (Start)
//   have no factory, the error is logged and no scene runs until the next request.
// - SceneSwitcher::Step runs once a frame before the task passes. A request kills the running
//   root task at once; the killed tasks are collected by that frame's passes and the new scene's
//   factory runs in the fourth step after the request (states 4 -> 5 -> 0 -> 2 -> 3), with the
//   heap group tag set to the new scene id + 1. Every scene entered is logged at info level as
//   "scene <id> (<name>)" just before its factory runs.
// - A 16-entry history lets screens go back: push the scene to return to, request the next one;
//   Back requests the top entry and pops it. Requesting a scene that stands in the history cuts
//   the history back to just below it.
// - Requesting the scene a pending switch already goes to changes nothing but the history cut;
//   a request for another id replaces the pending target.
// - Main thread only.
#pragma once
#include <cstdint>

namespace gumo {

class TaskBase;

enum SceneId : uint32_t {
    kSceneLogo = 0,
    kSceneAttention = 1,
    kSceneAutoSaveCheck = 2,
    kSceneTitle = 3,
    kSceneDemoPlay = 4,
    kSceneMainMenu = 5,
    kSceneEndlessPractice = 6,
    kSceneEndlessPractice2 = 7,
    kSceneCharacterSelect = 8,
    kScenePreGameSetting = 9,
    kSceneAcademy = 10,
    kSceneLessonCategories = 11,
    kSceneLessonTry = 12,
    kSceneChallengeMenu = 13,
    kSceneChallengeRanking = 14,
    kSceneBattle2P = 15,
    kSceneStaffRoll = 16,
    kSceneNetworkTop = 17,
    kSceneMenuScreen27 = 18,
    kSceneMenuScreen28 = 19,
    kSceneMenuScreen31 = 20,
    kSceneBroadcastBrowser = 21,
    kSceneClubRoomList = 22,
    kSceneNetworkError = 23,
    kSceneClubWaitingRoom = 24,
    kSceneInternetMenu = 25,
    kSceneBattle8P = 26,  // 26 to 29 share one factory
    kSceneBattle8PLast = 29,
    kSceneTournament = 30,
    kSceneCount = 31,
    kSceneNone = 31,
};

// Makes a scene's root task (parent is always null here); may return null.
using SceneFactory = TaskBase* (*)(TaskBase* parent);

// Registers (or with null, removes) the factory of a scene id; false for an id out of range.
bool RegisterSceneFactory(uint32_t sceneId, SceneFactory factory);
// The registered factory, or null.
SceneFactory GetSceneFactory(uint32_t sceneId);
// Whether a request for the scene would be kept (a factory is registered); false out of range.
bool HasSceneFactory(uint32_t sceneId);
// A short name of the scene for logs ("title", "battle 2P", ...); "none" for 31, "?" beyond.
const char* SceneName(uint32_t sceneId);

// The scene a reset of the game would start again from (kSceneNone until a screen names one):
// the title and the tournament name the attention screen. Nothing on this platform asks for such
// a reset, so nothing reads it yet.
void SetResetTargetScene(uint32_t sceneId);
uint32_t GetResetTargetScene();

class SceneSwitcher {
public:
    enum State : uint32_t { kSetUp = 0, kCreate = 2, kRunning = 3, kRequested = 4, kChanging = 5 };
    static constexpr int kHistorySize = 16;
    static constexpr int kReturnSlots = 4;

    // Starts switching with the first scene: history filled with it, top 0, enabled.
    static void Start(uint32_t sceneId);
    // Disables the switch and forgets everything (shutdown and tests); the root is not killed.
    static void Reset();
    // Switches to the scene (see the rules above); ids out of range and scenes without a factory
    // are logged and refused.
    static void Request(uint32_t sceneId);
    // Requests the scene on top of the history and pops it (the top stays at 0); refused like
    // Request when that scene has no factory (the history is then left as it is).
    static void Back();
    // Pushes a scene to come back to; ignored when the history is full or the id out of range.
    static void PushHistory(uint32_t sceneId);
    // Once a frame, before the task passes; nothing while not started.
    static void Step();

    static uint32_t GetCurrentScene();
    static uint32_t GetPreviousScene();
    static uint32_t GetRequestedScene();
    // Overwrites the current id without any switch.
    static void SetCurrentScene(uint32_t sceneId);
    static uint32_t GetState();
    static bool IsEnabled();
    // The running scene's root task, or null (also null once it has been killed).
    static TaskBase* GetRootTask();
    static int GetHistoryTop();
    static uint32_t GetHistory(int index);

    // Return-scene slots (the system uses slot 0): the scene to go back to after a match.
    static uint32_t SetReturnScene(uint32_t sceneId, uint32_t slot);
    static uint32_t GetReturnScene(uint32_t slot);
    static void ClearReturnScene(uint32_t slot);
};

}  // namespace gumo
