/*
 * Runs a match as its root task: it gathers the services, loads the art and owns the manager, game
 * mode, effect and menus. The constructor opens the shared archives, and Init builds the match
 * objects and connects them. CreatePlayerIcons opens the players' archives and CreatePlayerPanels
 * makes textures from them, while BeginRound, PrepareRound and EndRound handle what changes with a
 * round. Update runs Sequence before it steps the manager. Archive ids hold kNone while nothing is
 * open, and code that loads from them relies on that.
 */
#include "src/game/view/match_root.h"

#include <algorithm>
#include <string>

#include "src/game/cpu/com.h"
#include "src/game/main/facade_input.h"
#include "src/game/main/tutorial.h"
#include "src/game/match/feedback.h"
#include "src/game/match/decoration_list.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/replay/main_services.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/playback_sound.h"
#include "src/game/replay/replay_player.h"
#include "src/game/replay/replay_record.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/player.h"
#include "src/game/skin/gumo_skin.h"
#include "src/game/skin/player_icon.h"
#include "src/game/view/adv_ranking.h"
#include "src/game/view/boost_icon.h"
#include "src/game/view/cut_in.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/fever_display.h"
#include "src/game/view/field_bg.h"
#include "src/game/view/icon_display.h"
#include "src/game/view/link_level.h"
#include "src/game/view/match_audio.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/name_display.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/point_display.h"
#include "src/game/view/battle_history.h"
#include "src/game/view/replay_info.h"
#include "src/game/view/replay_play_speed.h"
#include "src/game/view/replay_timecount.h"
#include "src/game/view/replay_save_dialog.h"
#include "src/game/view/result_window.h"
#include "src/game/view/set_counter.h"
#include "src/game/view/stage_bg.h"
#include "src/game/view/win_counter.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/core/frame_parity.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/trophy.h"
#include "src/system/user/user_id.h"
#include "src/platform/os/time.h"

namespace Gumo::P2P {
namespace {

constexpr u32 kNone = cGumo2P::kNoArchive;
constexpr uint8_t kRandomSkinFlag = 0x02;
constexpr uint8_t kRandomBgmFlag = 0x08;
constexpr uint32_t kSetMatchOverSound = 2012;
constexpr uint32_t kSetMatchOverFollowUpSound = 2013;
// Scene archive members of a player's two frame textures, indexed by player and then by bit 0 of
// the display slot. Players 0 and 1 swap with the side: in the first table player 0 takes 40 on
// side 0 and 39 on side 1, player 1 the reverse. Players 2 and 3 use the same member on both
// sides.
constexpr int kFrameA[4][2] = {{40, 39}, {39, 40}, {40, 40}, {40, 40}};
constexpr int kFrameB[4][2] = {{61, 60}, {60, 61}, {61, 61}, {61, 61}};

// The draw-layer depth table of the match: [first, end) layers and their depth.
struct DepthRange {
  int first, end;
  float depth;
};
// The end of a row is exclusive, so {1, 11} covers layers 1 to 10. The last two rows overlap and
// the constructor applies the table from top to bottom, so the order of the rows matters.
constexpr DepthRange kDepthTable[] = {
    {1, 11, -20}, {11, 21, 0},  {21, 31, 15},  {31, 41, 16},   {41, 51, 19},   {51, 53, 24},  {53, 56, 24},
    {56, 61, 0},  {61, 76, 0},  {76, 81, 25},  {81, 91, 27},   {91, 101, 28},  {101, 110, 40}, {111, 128, 60},
    {110, 127, 40},
};

u32 GameType() { return GetGameSetting()->gameType; }
u32 PlayKind() { return GetGameSetting()->playKind; }
i32 ChallengeKind() { return GetGameSetting()->challengeKind; }

AudioManagerMatchAudio g_audio;

// A failed open is logged and its id still returned; it does not stop the match here.
u32 OpenArchive(const std::string& path, bool whole) {
  const u32 id = gumo::file::ArchiveOpen(path.c_str(), 0, whole);
  if (id == gumo::file::kInvalidArchiveId) gumo::log::Error("match: missing archive \"%s\"", path.c_str());
  return id;
}

// A UI project of the match (project member, texture pack member), or null without the archive;
// a missing project is an error of the asset set. The effects, cut-ins and menus that show them
// make scene players of them.
std::unique_ptr<gumo::ResTideWalkProject> LoadProject(gumo::TaskBase* owner, u32 archive, int project, int pack) {
  if (archive == kNone) return nullptr;
  auto p = std::make_unique<gumo::ResTideWalkProject>(owner, archive, static_cast<uint16_t>(project), pack, 3);
  if (!p->HasProject()) {
    gumo::file::ArchiveSlotInfo info;
    gumo::file::GetArchiveSlot(archive, &info);
    gumo::log::Error("match: archive \"%s\" has no UI project in members %d/%d", info.name.c_str(), project, pack);
  }
  // The object is returned even after the error above, so a non-null result does not prove that it
  // holds a project.
  return p;
}

// The code below takes a non-null image as the sign that a replay is being played, and reads the
// recorded settings straight from the image's header.
const u8* ReplayImage() {
  const Replay::Player* p = Replay::GetReplayPlayer();
  return p != nullptr ? p->GetImage() : nullptr;
}

}  // namespace

// The scene runs with deferred texture builds. This switches them off for one load, so that the
// size can be read at once, and then puts back whatever setting it found. For kNone it returns an
// empty texture of the pool, so the caller gets an object rather than null.
std::unique_ptr<gumo::ResTex> LoadBuiltTexture(u32 archive, int member, u32 pool) {
  if (archive == kNone) return gumo::ResTex::Empty(pool);
  const bool deferred = gumo::SetResTexDeferredBuild(false);
  std::unique_ptr<gumo::ResTex> tex = gumo::ResTex::FromArchive(archive, member, pool);
  gumo::SetResTexDeferredBuild(deferred);
  if (tex->DeviceTexture() == 0 && tex->Width() == 0) gumo::log::Error("match: no texture in member %d", member);
  return tex;
}

// ---- Services

RootServices::RootServices() {
  input = std::make_unique<Main::FacadeMatchInput>();
  const GameSettingRecord* g = GetGameSetting();
  // Play kind 3 is a replay. The player gets its sound sink before the load, and the service wraps
  // the player by plain pointer. A failed load is only logged: player and service exist all the
  // same, so their presence does not tell whether the replay was loaded.
  if (g->playKind == 3) {
    replay = std::make_unique<Replay::Player>();
    playbackSound = std::make_unique<Replay::AudioPlaybackSound>();
    replay->SetSound(playbackSound.get());
    std::string error;
    if (!replay->LoadLoadedReplay(&error)) gumo::log::Error("match: the replay cannot be played: %s", error.c_str());
    replayService = std::make_unique<Replay::MainPlayer>(replay.get());
  }
  if (g->gameType == 2) SetPlayerCount(2);
  // Matches are recorded only without a challenge, outside game type 2, with at most four players
  // and while no replay plays. In other matches record and recorder stay null, which is why the
  // users of record test it first.
  if (g->challengeKind == -1 && g->gameType != 2 && GetPlayerCount() <= 4 && replay == nullptr) {
    record = std::make_unique<Replay::Record>();
    recorder = std::make_unique<Replay::MainRecorder>(record.get());
  }
  online = Main::CreateOnlineSteps();
}

RootServices::~RootServices() = default;

// The pointers refer to objects this base class owns, so RootServices has to be constructed before
// Main::Base receives them and must outlive its use of them. Recorder and replay service are null
// in matches that did not create them.
Main::Services RootServices::Make() {
  Main::Services s;
  s.presentation = &presentation;
  s.system = &system;
  s.input = input.get();
  s.recorder = recorder.get();
  s.player = replayService.get();
  s.online = online.get();
  return s;
}

// ---- Construction and teardown

cGumo2P::cGumo2P(gumo::TaskBase* parent, bool flag)
    : RootServices(), Main::Base(parent, RootServices::Make()), flag_(flag ? 1 : 0) {
  presentation.SetRoot(this);
  // The loading screen covers the loads until the first round's start closes it (states 6, 7).
  presentation.AcquireLoadingScreen();
  SetLoadingToken(presentation.HoldsLoadingScreen());
  SetMatchAudio(&g_audio);
  ResetMatchFeedback();
  // The earlier setting is kept for the destructor to put back. LoadBuiltTexture makes its own
  // exception to the deferred mode set here.
  previousDeferred_ = gumo::SetResTexDeferredBuild(true);
  // The match comes in from black when the screen it follows was fading to black, else from
  // white; the match sequence fades it to normal once the loading screen has gone.
  gumo::SetScreenBrightness(1, gumo::GetScreenBrightness(0) < 0 ? -16.0f : 16.0f);
  gumo::SetClearColor555(1, 0);
  if (gumo::Graphic* g = gumo::GetGraphic()) {
    const float origin[2] = {0, 0};
    g->GetDisplay(0)->SetScreenOrigin(origin);
  }
  gumo::SetMainDrawScreen(0);
  if (GetPlayerCount() > 2) gumo::SetFrameParityBoth();
  sceneArchive_ = OpenArchive(kSceneArchive, true);
  boostArchive_ = OpenArchive(kBoostArchive, true);
  // This archive is needed only while the project is made from it, so it is released at once.
  // sceneArchive_ stays open instead, because later rounds load frames and skin textures from it.
  const u32 cutIns = OpenArchive(GetPlayerCount() <= 2 ? kCutInArchive2P : kCutInArchive4P, true);
  cutInProject_ = LoadProject(this, cutIns, 0, 1);
  if (cutIns != kNone) gumo::file::ArchiveRelease(cutIns);
  if (GameType() != 6) {
    sceneProject_ = LoadProject(this, sceneArchive_, SceneMember::kSceneProject, SceneMember::kSceneProject + 1);
  }
  challengeArchive_ = kNone;
  if (ChallengeKind() >= 0 && ChallengeKind() <= 2) {
    challengeArchive_ = OpenArchive("challenge/challenge.narc", true);
    challengeProject_ = LoadProject(this, challengeArchive_, 2, 3);
  }
  stageArchive_ = kNone;
  gumo::SyncVoiceLanguageFromConfig();
  gumo::ResetDrawLayerDepths();
  for (const DepthRange& r : kDepthTable) gumo::SetDrawLayerDepthRange(r.first, r.end, r.depth);
  // With more than two players no badge is loaded here; SetChainHintBadgeTexture can supply one.
  if (GetPlayerCount() <= 2) badgeTexture_ = LoadBuiltTexture(sceneArchive_, SceneMember::kChainHintBadge, 3);
  chainHintCell_ = LoadBuiltTexture(sceneArchive_, SceneMember::kChainHintCell, 3);
  saveDialog_.Assign(new ReplaySaveDialog(this, GetServices().input));
}

cGumo2P::~cGumo2P() {
  gumo::SetFrameParityBoth();
  resultWindows_.reset();
  ReleaseResultResources();
  // The fade task was given the effect, so it ends here, well before effect_ is destroyed further
  // down.
  matchEndFade_.KillTask();
  for (auto& p : effectProjects_) p.reset();
  offsetCutInProject_.reset();
  challengeProject_.reset();
  sceneProject_.reset();
  cutInProject_.reset();
  for (PlayerArt& p : players_) p.fieldPanel.KillTask();
  background_.KillTask();
  ReleaseSceneArchive();
  ReleasePlayerPanels();
  gumo::ResetDrawScreenState();
  ReleaseArchiveId(&challengeArchive_);
  ReleaseArchiveId(&boostArchive_);
  ReleaseArchiveId(&sceneArchive_);
  if (gumo::Graphic* g = gumo::GetGraphic()) {
    const float origin[2] = {0, 0};
    g->GetDisplay(0)->SetScreenOrigin(origin);
  }
  gumo::ClearDrawLayerLists();
  gumo::ResetDrawLayerDepths();
  gumo::StopVoicesAndUnloadVoiceBanks();
  gumo::StopAllSeImmediately();
  gumo::SetResTexDeferredBuild(previousDeferred_);
  Skin::ReleaseGumoSkinData();
  // The pre-game screen's one-shot choices hold for one match, in every style record (the screen
  // may have filled another rule's before the rule changed).
  for (int i = 0; i < kStyleOptionRecords; ++i) {
    StyleOptionRecord* style = GetStyleOptionRecord(i);
    style->randomBackground = -1;
    style->randomSkin = -1;
    style->randomMusic = -1;
  }
  boostIcon_.reset();
  iconDisplay_.KillTask();
  linkLevel_.KillTask();
  battleHistory_.KillTask();  // its dimming filter plays the pause menu's project
  pauseMenu_.KillTask();
  setCounter_.KillTask();
  saveDialog_.KillTask();
  replayButtons_.KillTask();
  replayInfo_.KillTask();
  // The manager holds a pointer to the mode, so that is cleared before the mode is destroyed. The
  // mode was given the effect and the cut-in, so those two go after it.
  if (manager_ != nullptr) manager_->SetGameMode(nullptr);
  mode_.reset();
  manager_.reset();
  cutIn_.KillTask();
  effect_.reset();
  // The sink is removed only if it is still the installed one; a sink that something else has set
  // since then stays in place.
  if (GetMatchAudio() == &g_audio) SetMatchAudio(nullptr);
}

// Answers null when there is no match task or when it is of another class.
cGumo2P* cGumo2P::Get() { return dynamic_cast<cGumo2P*>(Main::GetMatchTask()); }

// Writing kNone back makes a second call do nothing. The release functions below and the
// destructor count on this, since they run over the same ids without knowing which are still open.
void cGumo2P::ReleaseArchiveId(u32* id) {
  if (*id != kNone) gumo::file::ArchiveRelease(*id);
  *id = kNone;
}

// Releases stageArchive_. The id in sceneArchive_ is not touched and stays open until the
// destructor.
void cGumo2P::ReleaseSceneArchive() { ReleaseArchiveId(&stageArchive_); }

// ---- Per frame

void cGumo2P::Update() {
  if (CheckInviteInterrupt()) return;
  // Arms one depth reset for the drawing that follows. DrawDepthReset(false) uses the flag up, so
  // further calls of that kind do nothing until the next update.
  depthResetPending_ = 1;
  Sequence();
  // OpenResultWindow arms this with the tick time when a tournament set ends; the follow-up sound
  // plays once Take answers true.
  if (GameType() == kGameEightPlayers && tournamentResultSound_.Take(gumo::os::GetTickTimeMs())) {
    if (IMatchAudio* audio = GetMatchAudio()) audio->PlaySe(kSetMatchOverFollowUpSound);
  }
  if (auto* effect = dynamic_cast<Effect2P*>(effect_.get())) effect->StepFrame();
  // The test comes after Sequence because that call may have changed the state. manager_ is null
  // until Init has run, while the effect above is stepped without regard to the manager.
  if (manager_ == nullptr || GetState() == kStopped) return;
  manager_->SetPauseOpen(GetState() == 16 || !IsMatchTasksRunning());
  manager_->Update();
  // The online step, the recorder and the replay player run in this order after the manager's
  // update. The replay player also receives a flag that is true in state 16 or while the pause
  // menu is open.
  Online().Execute();
  if (record != nullptr) record->Execute();
  if (Main::IReplayPlayer* player = GetServices().player) {
    player->Execute(GetServices().input, GetState() == 16 || (GetPauseMenu() != nullptr && GetPauseMenu()->IsOpen()));
  }
}

// Covers the display with a quad at depth 200 while depth writing is on, which overwrites the
// depth left by earlier drawing. Colour and alpha are 0, so the quad is there for its depth. With
// always set, the pending flag is neither tested nor cleared.
void cGumo2P::DrawDepthReset(bool always) {
  if (!always) {
    if (depthResetPending_ == 0) return;
    depthResetPending_ = 0;
  }
  gumo::Graphic* g = gumo::GetGraphic();
  if (g == nullptr) return;
  g->PushMatrix();
  g->LoadIdentity();
  const float layerDepth = g->GetLayerDepth();
  g->SetLayerDepth(0);
  g->SetDepthState(true, true, 1);
  // The alpha test has to be off here, as a quad with alpha 0 could otherwise be dropped before it
  // reaches the depth buffer.
  g->SetAlphaTest(false, 0);
  g->SetColor(0, 0, 0);
  g->SetTexture(nullptr);
  g->SetAlpha(0);
  const gumo::Display* d = g->GetDisplay(g->GetScreenMode());
  const float* origin = d->GetScreenOrigin();
  // The screen origin is taken off again and y is negated, since y runs upward here. A 1920 x 1080
  // display at (0, 0) with origin (0, 0) is covered from x 0 to 1920 and from y 0 down to -1080.
  const float x0 = static_cast<float>(d->GetX()) - origin[0];
  const float y0 = -(static_cast<float>(d->GetY()) - origin[1]);
  const float w = static_cast<float>(d->GetWidth()), h = static_cast<float>(d->GetHeight());
  g->Begin(0);
  g->Vertex(x0, y0, 200);
  g->Vertex(x0 + w, y0, 200);
  g->Vertex(x0, y0 - h, 200);
  g->Vertex(x0 + w, y0 - h, 200);
  g->End();
  // Colour, alpha, alpha test, depth state and texture are not returned to the caller's values:
  // the first four get fixed ones and the texture stays null. The layer depth and the matrix are
  // restored.
  g->SetColor(1, 1, 1);
  g->SetAlpha(1);
  g->SetAlphaTest(true, 0);
  g->SetDepthState(false, false, 1);
  g->SetLayerDepth(layerDepth);
  g->PopMatrix(1);
}

// ---- The match

void cGumo2P::Init() {
  LoadSceneTextures();
  std::unique_ptr<Effect2P> effect = CreateEffect();
  effect->LoadTextures();
  effect_ = std::move(effect);
  auto* cutIn = new CutIn2P(this);
  cutIn_.Assign(cutIn);
  cutInObject_ = cutIn;
  const u32 rule = GetGameSetting()->rule;
  // The manager has to exist before the displays further down: CreateWinCounter and
  // ShowsPlayerInfoPanel give up without one, and the set counter asks it for the sets to win.
  manager_ = std::make_unique<Manager>(rule, GetPlayerCount());
  const u32 offsetCutIns = OpenArchive(GetPlayerCount() <= 2 ? kOffsetCutInArchive2P : kOffsetCutInArchive4P, true);
  offsetCutInProject_ = LoadProject(this, offsetCutIns, 0, 1);
  if (offsetCutIns != kNone) gumo::file::ArchiveRelease(offsetCutIns);
  mode_ = CreateGameMode(rule);
  // The mode receives its effect, cut-in and CPU factory before the manager receives the mode. The
  // online step and the replay come after that, so they meet a manager that is already connected.
  mode_->SetEffect(effect_.get());
  mode_->SetCutIn(GetCutIn());
  mode_->SetCpuFactory(&Think::SetupCpu, nullptr, &Think::HandOverToCpu);
  manager_->SetGameMode(mode_.get());
  Online().OnMatchCreated(manager_.get());
  if (Replay::Player* replay = Replay::GetReplayPlayer()) replay->ApplyToManager();
  const u32 type = GameType();
  CreateWinCounter();
  CreateNameDisplay();
  if (type == 3) new AdvRanking(this, true);
  if (gumo::TaskBase* menu = CreatePauseMenu()) pauseMenu_.Assign(menu);
  if (ShowsLinkLevel()) linkLevel_.Assign(new LinkLevel2P(this, sceneArchive_, PlayKind()));
  setCounter_.Assign(new SetCounter(this, sceneArchive_, ReplayImage() != nullptr ? 1u : manager_->GetSetsToWin()));
  if (const u8* image = ReplayImage()) {
    const Main::IMatchInput* in = GetServices().input;
    // The guides come in the version of the device in use as the replay opens, as the controls
    // banner does (a pad viewer's main pad may still be the keyboard player's slot).
    replayButtons_.Assign(new Replay::InfoButtonDisp(this, sceneArchive_, image, in != nullptr && in->IsKeyboardInUse()));
    replayInfo_.Assign(new Replay::InfoDispTask(this, image, in));
    playSpeed_ = new ReplayPlaySpeed(this, in);
    timecount_ = new ReplayTimecount(this, sceneArchive_);
    battleHistory_.Assign(new ReplayBattleHistoryTask(this, in, replayService.get()));
  }
}

ReplayBattleHistoryTask* cGumo2P::GetBattleHistory() const { return battleHistory_.As<ReplayBattleHistoryTask>(); }

Main::IPauseMenu* cGumo2P::GetPauseMenu() const { return pauseMenu_.As<PauseMenu>(); }

std::unique_ptr<Effect2P> cGumo2P::CreateEffect() { return std::make_unique<Effect2P>(this); }

// Gives null for game type 3. Init then leaves pauseMenu_ empty and GetPauseMenu answers null, so
// its callers have to test the result.
gumo::TaskBase* cGumo2P::CreatePauseMenu() {
  return GameType() != 3 ? new PauseMenu(this, 0, GetServices().input) : nullptr;
}

Main::ISetCounter* cGumo2P::GetSetCounter() const { return setCounter_.As<SetCounter>(); }

// Rule 0 gets a mode that is tied to this view; the general factory builds the mode for the other
// rules.
std::unique_ptr<GameMode::Base> cGumo2P::CreateGameMode(u32 rule) {
  if (rule == 0) return std::make_unique<FeverMode2P>(this);
  return GameMode::CreateGameMode(rule);
}

void cGumo2P::CreateWinCounter() {
  const u32 type = GameType();
  // Game types 2, 5 and 6 have no win counter and so get no boost icon here either, since the icon
  // is made as an extension of the counter.
  if (type == 2 || type == 5 || type == 6 || manager_ == nullptr) return;
  auto* counter = new WinBase2P(this, sceneArchive_, GetWinsToTakeSet());
  // A replay counts as one set, whatever number the manager holds; Init does the same for the set
  // counter.
  const u32 sets = ReplayImage() != nullptr ? 1u : manager_->GetSetsToWin();
  SetBoostIcon(std::make_unique<BoostIcon2P>(sceneArchive_, sets));
  counter->AddExtension(boostIcon_.get(), 0);
}

// In a replay the number recorded in the header takes precedence over the manager's. With neither
// a replay nor a manager the answer is 1.
i32 cGumo2P::GetWinsToTakeSet() const {
  const u8* image = ReplayImage();
  if (image != nullptr) return Replay::Get16(image + Replay::Hdr::kWinsToTakeSet);
  return manager_ != nullptr ? manager_->GetWinsToTakeSet() : 1;
}

void cGumo2P::CreateNameDisplay() {
  if (ShowsPlayerInfoPanel()) new NameDisp2P(this, sceneArchive_);
}

// Online rooms: the waiting rooms set their matches up as online matches (play kind 2) and the
// matching module's mode word tells a room from the league.
bool cGumo2P::ShowsLinkLevel() const {
  const MatchMenuLink& link = GetMatchMenuLink();
  return PlayKind() == kPlayRoom ||
         (PlayKind() == kPlayLeague && link.IsInternetMode() && link.GetMatchModeWord() == 1);
}

void cGumo2P::SetChainHintBadgeTexture(std::unique_ptr<gumo::ResTex> texture) { badgeTexture_ = std::move(texture); }

void cGumo2P::SetBoostIcon(std::unique_ptr<BoostIconBase> icon) { boostIcon_ = std::move(icon); }

void cGumo2P::LoadSceneTextures() {
  numberTexture_ = LoadBuiltTexture(sceneArchive_, SceneMember::kNumbers, 2);
  SetNumberCellTable(GetNumberCells(), kNumberCellCount);
}

// Init must have run, because StartBgm uses the manager without a test. The players' field
// archives should be open as well: CreatePlayerPanel turns an archive that is not open into an
// empty texture.
void cGumo2P::BeginRound() {
  Main::Base::BeginRound();
  SetupGumoSkin();
  StartBgm();
  if (WinBase2P* counter = WinBase2P::Get()) counter->ResetWins();
  CreateBackground();
  for (u32 n = 0; n < kPlayers; ++n) CreatePlayerPanel(n);
  const u32 type = GameType();
  if (type != 2 && type != 3 && type != 6 && manager_ != nullptr) {
    for (u32 n = 0; n < static_cast<u32>(manager_->GetPlayerCount()); ++n) {
      // Result art is loaded ahead for the characters present; CloseResultWindow, which EndRound
      // calls, releases it.
      const PlayerSettingRecord* r = GetPlayerSetting(n);
      if (manager_->GetPlayer(static_cast<int>(n)) != nullptr && r != nullptr) PreloadResultResources(r->character);
    }
  }
}

// Drops the field backgrounds, frames and stage background, which BeginRound makes again. Icons,
// portraits and their archives stay for the next round, and the field panels stay until
// CreateFieldPanel replaces them.
void cGumo2P::EndRound() {
  Main::Base::EndRound();
  CloseResultWindow();
  ReleaseMatchEndFade();
  for (PlayerArt& p : players_) {
    p.fieldBg.reset();
    p.frames[0].reset();
    p.frames[1].reset();
  }
  if (Bg2P* bg = background_.As<Bg2P>()) bg->Release();
  background_.KillTask();
}

void cGumo2P::PrepareRound() {
  // StartBgm sets both the cue and the enabled flag read here, so a round with music off does not
  // load slot 2.
  if (bgmSlot2Cue_ >= 0 && manager_ != nullptr && manager_->IsBgmEnabled()) {
    gumo::LoadBgm(2, static_cast<uint32_t>(bgmSlot2Cue_), true);
  }
  for (u32 n = 0; n < kPlayers; ++n) CreateFieldPanel(n, GetPlayerColourKey(n));
}

// Gives the low three bits of the player's seat in the eight-player game type, so a seat value of
// 13 yields 5. Elsewhere the answer is -1, which CreatePlayerPanels replaces with the player's
// number.
i32 cGumo2P::GetPlayerColourKey(u32 player) const {
  if (GameType() != kGameEightPlayers || player >= kPlayers) return -1;
  const GameSetting8PRecord* bracket = GetGameSetting8P();
  return bracket != nullptr ? static_cast<i32>(bracket->seats[player] & 7) : -1;
}

void cGumo2P::PlayStartCutIn() {
  SnapshotSetsWon();
  Main::Base::PlayStartCutIn();
}

// Keeps the low 16 bits of the sets won as they stand when the start cut-in begins. CountRound
// runs even without a manager, so an extra call would count an extra round.
void cGumo2P::SnapshotSetsWon() {
  if (manager_ != nullptr) {
    for (u32 n = 0; n < kPlayers; ++n) setsWonSnapshot_[n] = manager_->GetSetsWon(static_cast<int>(n)) & 0xFFFF;
  }
  CountRound();
}

// With the flag cleared, the next CreatePlayerIcon opens the portrait archive again. While it is
// set the portrait already chosen is kept, even if the character has changed.
void cGumo2P::ResetPlayerFlags() {
  for (PlayerArt& p : players_) p.portraitOpened = 0;
}

// ---- Skin, music and sound

int cGumo2P::SelectGumoSkin() {
  // A replay uses the skin byte of its header. Game type 3, challenge kind 0 and a match with no
  // style record use skin 0. After that the random flag decides between a drawn skin and the fixed
  // one, where a negative id becomes 0.
  if (PlayKind() == 3) {
    const u8* image = ReplayImage();
    return image != nullptr ? image[Replay::Hdr::kSkin] : 0;
  }
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  if (GameType() == 3 || ChallengeKind() == 0 || style == nullptr) return 0;
  if ((style->randomFlags & kRandomSkinFlag) != 0) {
    if (style->randomSkin >= 0) {
      const int id = style->randomSkin;
      // A skin drawn beforehand is used up by this call. If the random flag is still set at the
      // next round, that round draws its own, so calling the method twice in a round can give two
      // different skins.
      style->randomSkin = -1;
      return id;
    }
    return gumo::SysRand(Skin::kBuiltInSkinCount);
  }
  return style->skin < 0 ? 0 : style->skin;
}

void cGumo2P::SetupGumoSkin() {
  skinId_ = SelectGumoSkin();
  // The recorder gets the id in each round, also when the early return below skips the reload.
  if (record != nullptr) record->SetSkinId(static_cast<u8>(skinId_));
  if (skinId_ == loadedSkinId_) return;
  // The textures made from the old skin are dropped before ReleaseGumoSkinData removes its data.
  for (auto& t : skinTextures_) t.reset();
  // loadedSkinId_ holds the id that was asked for, while skinId_ is read back after the load. The
  // test above therefore compares requests: asking for the same id again skips the reload even if
  // the skin module settled on another one.
  loadedSkinId_ = skinId_;
  Skin::ReleaseGumoSkinData();
  Skin::LoadGumoSkin(skinId_, false);
  skinId_ = Skin::GetCurrentGumoSkinId();
  skinTextures_[0] = Skin::CreateGumoSkinTexture();
  SetFieldSkin(skinId_);
  sceneTex62_ = LoadBuiltTexture(sceneArchive_, SceneMember::kPlate, 2);
  sceneTex43_ = LoadBuiltTexture(sceneArchive_, SceneMember::kPanelTexture, 3);
  sceneTex11_ = LoadBuiltTexture(sceneArchive_, SceneMember::kStageTexture, 1);
}

static_assert(kDecorationSkinCount == Skin::kBuiltInSkinCount, "the catalogue offers every built-in skin");

// Fills in three cues and answers whether music is on. The second cue stays -1 and the third 11 on
// every path; the choice concerns the main cue. Like SelectGumoSkin it can use up a value drawn
// beforehand, so one call belongs to one round.
bool cGumo2P::SelectStageAndBgm(i32* mainCue, i32* secondCue, i32* thirdCue) {
  *mainCue = -1;
  *secondCue = -1;
  *thirdCue = 11;
  bool enabled = true;
  const u32 type = GameType();
  // The attract demo (type 3) chooses nothing: it plays the fallback cue below.
  if (type == 4) {
    // The tournament's opening match (bracket round 1, match 0) has music of its own; its replay
    // plays the usual cue.
    const GameSetting8PRecord* bracket = GetGameSetting8P();
    const bool opening = bracket != nullptr && bracket->bracketRound == 1 && bracket->bracketMatch == 0;
    *mainCue = opening && PlayKind() != 3 ? 44 : 6;
    return enabled;
  }
  if (type != 3 && ChallengeKind() != 0) {
    if (PlayKind() == 3) {
      const u8* image = ReplayImage();
      // Selectable indexes run from 0 to 43. With no image the value 44 fails the test below, the
      // cue stays -1 and the fallback at the end makes it 6.
      const u32 index = image != nullptr ? Replay::Get32(image + Replay::Hdr::kMusic) : 44;
      if (index < 44) *mainCue = GetSelectableBgmId(static_cast<i32>(index));
    } else if (StyleOptionRecord* style = GetCurrentStyleOptionRecord()) {
      if ((style->randomFlags & kRandomBgmFlag) != 0) {
        if (style->randomMusic >= 0) {
          *mainCue = style->randomMusic;
          style->randomMusic = -1;
        } else {
          const DecorationItemList list = BuildDecorationItemList();
          // An empty list is skipped, as there is nothing to draw from; the cue then stays
          // negative and becomes 6.
          if (!list.music.empty()) *mainCue = list.music[gumo::SysRand(static_cast<u16>(list.music.size()))];
        }
      } else {
        *mainCue = style->music;
      }
      enabled = style->musicOn != 0;
    }
  }
  // Catches game type 3, challenge kind 0 and any choice above that left the cue negative.
  if (*mainCue < 0) *mainCue = 6;
  return enabled;
}

void cGumo2P::StartBgm() {
  i32 cues[3];
  const bool enabled = SelectStageAndBgm(&cues[0], &cues[1], &cues[2]);
  // The manager keeps the flag because PrepareRound asks for it later. With music off nothing is
  // loaded or recorded, and music already playing in slot 0 is stopped.
  manager_->SetBgmEnabled(enabled);
  if (enabled) {
    if (record != nullptr) record->SetBgmIndex(static_cast<u32>(GetBgmSelectIndex(cues[0])));
    gumo::log::Info("match: music cue %d in slot 0", cues[0]);
    // The three cues go to slots 0, 4 and 1 in that order. A negative cue leaves its slot as it
    // is, which happens to slot 4 with the cues chosen above.
    const int slots[3] = {0, 4, 1};
    for (int i = 0; i < 3; ++i) {
      if (cues[i] >= 0) gumo::LoadBgm(slots[i], static_cast<uint32_t>(cues[i]), i == 2);
    }
  } else if (gumo::IsBgmPlaying(0)) {
    gumo::StopBgm(0, false);
  }
  bgmSlot2Cue_ = 15;
  LoadSoundEffects();
}

void cGumo2P::LoadSoundEffects() {
  gumo::LoadSeBanksForSet(6);
  gumo::LoadSeBanksForSet(GetGameSetting()->rule == 1 ? 6 : 12);
  if (GetMatchMenuLink().IsInternetMode()) {
    gumo::LoadSeBanksForSet(19);
    gumo::log::Info("match: online sound set 19 loaded");
  }
  LoadPlayerVoices();
}

void cGumo2P::LoadPlayerVoices() {
  for (u32 n = 0; n < kPlayers; ++n) {
    const Player::GumoPlayerBase* p =
        manager_ != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(manager_->GetPlayer(static_cast<int>(n))) : nullptr;
    const PlayerSettingRecord* r = GetPlayerSetting(n);
    // An empty seat gives a null player, which the cast passes through, and is skipped here. The
    // voice bank slot is the player's number, not the display slot.
    if (p == nullptr || r == nullptr || r->character < 0) continue;
    gumo::LoadVoiceBank(static_cast<int>(n), r->character, r->AlternateVoice());
  }
}

// ---- Panels, icons and backgrounds

void cGumo2P::CreateBackground() {
  background_.KillTask();
  auto* bg = new Bg2P(this);
  bg->Setup();
  background_.Assign(bg);
}

gumo::ResTex* cGumo2P::GetFieldBgTexture(u32 player) const {
  return player < kPlayers ? players_[player].fieldBg.get() : nullptr;
}

gumo::ResTex* cGumo2P::GetFrameTexture(u32 player, int which) const {
  // Masking keeps the index within the two frames, so 2 gives frame 0.
  return player < kPlayers ? players_[player].frames[which & 1].get() : nullptr;
}

void cGumo2P::LoadEffectProjects() {
  // The order has to follow EffectProject, because GetEffectProject uses the enum value as the
  // index. A project's textures are in the member right after it. Projects already loaded are
  // kept, so a second call loads only those still null.
  const int members[kEffectProjects] = {SceneMember::kEffectAttack, SceneMember::kEffectBigChain,
                                        SceneMember::kEffectDamageOjama, SceneMember::kEffectDamageField};
  for (int i = 0; i < kEffectProjects; ++i) {
    if (effectProjects_[i] == nullptr) effectProjects_[i] = LoadProject(this, sceneArchive_, members[i], members[i] + 1);
  }
}

gumo::ResTideWalkProject* cGumo2P::GetEffectProject(EffectProject which) const {
  return effectProjects_[static_cast<int>(which)].get();
}

void cGumo2P::GetPlayerPictures(PlayerPicture which, gumo::ResTex* out[kPlayers]) const {
  for (u32 n = 0; n < kPlayers; ++n) {
    const PlayerArt& p = players_[n];
    switch (which) {
      case PlayerPicture::kChainKind2:
      case PlayerPicture::kChainKind3:
      case PlayerPicture::kChainKind4:
      case PlayerPicture::kChainKind5:
      // The five values from kChainKind2 to kFever index cutIns directly, so they have to stay 0
      // to 4 in the order in which CreatePlayerPanels fills that array.
      case PlayerPicture::kFever: out[n] = p.cutIns[static_cast<int>(which)].get(); break;
      case PlayerPicture::kPortrait: out[n] = p.portrait.get(); break;
      case PlayerPicture::kOffset: out[n] = p.offsetPicture.get(); break;
      case PlayerPicture::kOffsetBackground: out[n] = p.offsetBackground.get(); break;
    }
  }
}

gumo::ResTex* cGumo2P::GetMediumIcon(u32 player, IconPart part) const {
  return player < kPlayers ? players_[player].mediumIcons[static_cast<int>(part)].get() : nullptr;
}

// Gives 0 outside the league or when the league flag is set, 1 for a league match whose online
// step is not active, and 2 when it is active without the flag.
u32 cGumo2P::GetLeagueResultKind() const {
  if (PlayKind() != kPlayLeague) return 0;
  if (!Online().IsActive()) return 1;
  return Online().IsLeagueFlagSet() ? 0 : 2;
}

u32 cGumo2P::GetFieldBgArchiveId(u32 player) const {
  return player < kPlayers ? players_[player].fieldBgArchive : kNone;
}

GumoField2P* cGumo2P::GetFieldPanel(u32 player) const {
  return player < kPlayers ? players_[player].fieldPanel.As<GumoField2P>() : nullptr;
}

void cGumo2P::CreatePlayerPanel(u32 n) {
  if (n >= kPlayers) return;
  PlayerArt& p = players_[n];
  // The old textures go before the tests, so a seat that is now empty ends with null instead of
  // the previous player's art.
  p.fieldBg.reset();
  p.frames[0].reset();
  p.frames[1].reset();
  const PlayerSettingRecord* r = GetPlayerSetting(n);
  if (manager_ == nullptr || manager_->GetPlayer(static_cast<int>(n)) == nullptr || r == nullptr || r->character < 0) {
    return;
  }
  p.fieldBg = LoadBuiltTexture(p.fieldBgArchive, 0, 2);
  LoadPanelTextures(n, manager_->GetDisplaySlot(static_cast<int>(n)) & 1);
}

void cGumo2P::LoadPanelTextures(u32 n, u32 variant) {
  if (n >= kPlayers) return;
  const u32 side = variant & 1;
  players_[n].frames[0] = LoadBuiltTexture(sceneArchive_, kFrameA[n][side], 2);
  players_[n].frames[1] = LoadBuiltTexture(sceneArchive_, kFrameB[n][side], 2);
}

void cGumo2P::CreateFieldPanel(u32 n, i32 extra) {
  if (n >= kPlayers) return;
  PlayerArt& p = players_[n];
  // The old panel is killed before the tests, so at most one panel exists for a player. For an
  // absent player the handle stays empty and GetFieldPanel answers null.
  p.fieldPanel.KillTask();
  if (manager_ == nullptr || manager_->GetPlayer(static_cast<int>(n)) == nullptr) {
    p.fieldPanel.Reset();
    return;
  }
  auto* panel = new GumoField2P(this, n, manager_->GetDisplaySlot(static_cast<int>(n)), extra);
  panel->Setup();
  p.fieldPanel.Assign(panel);
}

void cGumo2P::KillFieldPanel(u32 n) {
  if (n < kPlayers) players_[n].fieldPanel.KillTask();
}

void cGumo2P::CreatePlayerIcons() {
  for (u32 n = 0; n < kPlayers; ++n) CreatePlayerIcon(n, false);
  // Game type 2 is left out because CreatePlayerIcon makes the medium icon of its opponent, player
  // 1, by itself.
  const bool medium = GameType() != 2;
  const bool small = ShowsPlayerInfoPanel();
  u32 mediumArchive = medium ? OpenArchive(kMediumIconArchive, false) : kNone;
  u32 smallArchive = small ? OpenArchive(GetSmallIconArchive(), false) : kNone;
  for (u32 n = 0; n < static_cast<u32>(GetPlayerCount()) && n < kPlayers; ++n) {
    if (mediumArchive != kNone) MakeIconTextures(mediumArchive, n, players_[n].mediumIcons);
    if (smallArchive != kNone) MakeIconTextures(smallArchive, n, players_[n].smallIcons);
  }
  // Both archives are opened once for all the players and released when the textures are made.
  // ReleaseArchiveId ignores the one that was not wanted.
  ReleaseArchiveId(&mediumArchive);
  ReleaseArchiveId(&smallArchive);
}

void cGumo2P::MakeIconTextures(u32 archive, u32 n, std::unique_ptr<gumo::ResTex>* out) {
  const PlayerSettingRecord* r = GetPlayerSetting(n);
  if (r == nullptr || r->character < 0 || (r->flags & kFlagEndlessOpponent) != 0) return;
  // A number past the end of its list falls back to entry 0. Backgrounds start at member 0, while
  // pictures and frames are counted from their own base members.
  const int background = r->decoration2 < kIconBackgrounds ? r->decoration2 : 0;
  const int picture = r->icon < kIconPictures ? r->icon : 0;
  const int frame = r->decoration1 < kIconFrames ? r->decoration1 : 0;
  // out needs room for three textures, in the order background, picture, frame that IconDisp2P
  // expects.
  out[0] = LoadBuiltTexture(archive, background, 3);
  out[1] = LoadBuiltTexture(archive, kIconPictureBase + picture, 3);
  out[2] = LoadBuiltTexture(archive, kIconFrameBase + frame, 3);
}

// Opens the player's archives; except for the endless opponent's icon, the textures are made later
// by CreatePlayerPanel and CreatePlayerPanels. With asynchronous set, the character archives go
// through ArchiveOpenAsync, while that opponent's icon archive is still opened with OpenArchive.
void cGumo2P::CreatePlayerIcon(u32 n, bool asynchronous) {
  const PlayerSettingRecord* r = GetPlayerSetting(n);
  if (n >= kPlayers || n >= GetPlayerCount() || r == nullptr || r->character < 0) return;
  PlayerArt& p = players_[n];
  const Manager* m = manager_.get();
  const bool right = m != nullptr && IsRightSide(m->GetDisplaySlot(static_cast<int>(n)));
  auto open = [asynchronous](const std::string& path) {
    if (!asynchronous) return OpenArchive(path, true);
    const u32 id = gumo::file::ArchiveOpenAsync(path.c_str(), 0, false, false);
    if (id == gumo::file::kInvalidArchiveId) gumo::log::Error("match: missing archive \"%s\"", path.c_str());
    return id;
  };
  // An old archive is released just before its successor is opened, but textures already made from
  // it remain. CreatePlayerPanels fills only empty places, so ReleasePlayerIcon has to run first
  // if a new character's pictures are to appear.
  ReleaseArchiveId(&p.fieldBgArchive);
  p.fieldBgArchive = open(CharacterArchivePath(CharacterArchive::kFieldBackground, r->character, right));
  if (GameType() == 2 && n == 1) {
    // The endless mode's opponent changes during the run: its icon comes with it (the result
    // window's win dialogue shows it when the opponent wins).
    PlayerSettingRecord opponent = *r;
    FillPlayerIcon(opponent);
    // The changed copy has to be stored before MakeIconTextures runs, because that reads the
    // player's setting again.
    SetPlayerSetting(1, opponent);
    for (auto& t : p.mediumIcons) t.reset();
    u32 icons = OpenArchive(kMediumIconArchive, false);
    if (icons != kNone) MakeIconTextures(icons, n, p.mediumIcons);
    ReleaseArchiveId(&icons);
  }
  ReleaseArchiveId(&p.cutInArchive);
  p.cutInArchive = open(CharacterArchivePath(GetPlayerCount() <= 2 ? CharacterArchive::kCutIn2P : CharacterArchive::kCutIn4P,
                                             r->character, right));
  if (p.portraitOpened == 0) {
    ReleaseArchiveId(&p.portraitArchive);
    // The right side of a one- or two-player match shows characters 2 and 6 in their other costume.
    p.portraitArchive =
        open(CharacterArchivePath(CharacterArchive::kPortrait, r->character, right && GetPlayerCount() <= 2));
    p.portraitOpened = 1;
  }
  ReleaseArchiveId(&p.offsetArchive);
  p.offsetArchive = open(CharacterArchivePath(
      GetPlayerCount() <= 2 ? CharacterArchive::kOffsetCutIn : CharacterArchive::kOffsetCutIn4P, r->character, right));
  if (GetPlayerCount() <= 2) {
    ReleaseArchiveId(&p.offsetBgArchive);
    p.offsetBgArchive = open(kOffsetBackgroundArchive);
  }
}

void cGumo2P::CreatePlayerPanels() {
  for (u32 n = 0; n < kPlayers; ++n) {
    PlayerArt& p = players_[n];
    // A player whose cut-in archive is not open is passed over completely, portrait and offset
    // pictures included.
    if (p.cutInArchive == kNone) continue;
    // Indexed by k, so kind 2 (k = 0) takes member 2 and kind 5 (k = 3) takes member 1. Member 0
    // is the fever picture, which goes to cutIns[4] and is loaded under rule 0 only.
    static const int kCutInMembers[4] = {2, 3, 4, 1};  // cut-in kinds 2-5
    for (int k = 0; k < 4; ++k) {
      if (p.cutIns[k] == nullptr) p.cutIns[k] = LoadBuiltTexture(p.cutInArchive, kCutInMembers[k], 3);
    }
    if (GetGameSetting()->rule == 0 && p.cutIns[4] == nullptr) p.cutIns[4] = LoadBuiltTexture(p.cutInArchive, 0, 3);
    if (p.portrait == nullptr && p.portraitArchive != kNone) p.portrait = LoadBuiltTexture(p.portraitArchive, 0, 3);
    if (p.offsetPicture == nullptr && p.offsetArchive != kNone) {
      p.offsetPicture = LoadBuiltTexture(p.offsetArchive, static_cast<int>(n), 3);
    }
    if (p.offsetBackground == nullptr && p.offsetBgArchive != kNone) {
      const i32 key = GetPlayerColourKey(n);
      // One archive holds the backgrounds of all the colours. Player 1 with colour key 5 takes
      // member 5; without a key player 1 takes member 1.
      p.offsetBackground = LoadBuiltTexture(p.offsetBgArchive, key >= 0 ? key : static_cast<int>(n), 3);
    }
  }
}

// Closes the player's archives and drops the pictures made from them, but not the field background
// texture, the frames or the icons. portraitOpened stays set, so ResetPlayerFlags must run as well
// before CreatePlayerIcon will open the portrait again.
void cGumo2P::ReleasePlayerIcon(u32 n) {
  if (n >= kPlayers) return;
  PlayerArt& p = players_[n];
  ReleaseArchiveId(&p.fieldBgArchive);
  ReleaseArchiveId(&p.cutInArchive);
  ReleaseArchiveId(&p.portraitArchive);
  ReleaseArchiveId(&p.offsetArchive);
  ReleaseArchiveId(&p.offsetBgArchive);
  for (auto& t : p.cutIns) t.reset();
  p.portrait.reset();
  p.offsetPicture.reset();
  p.offsetBackground.reset();
}

void cGumo2P::ReleasePlayerPanels() {
  for (u32 n = 0; n < kPlayers; ++n) {
    ReleasePlayerIcon(n);
    for (auto& t : players_[n].mediumIcons) t.reset();
    for (auto& t : players_[n].smallIcons) t.reset();
  }
  iconDisplay_.KillTask();
}

// Decides about the name display, the small icons and the icon display together. It answers false
// until Init has made the manager.
bool cGumo2P::ShowsPlayerInfoPanel() const {
  return manager_ != nullptr && manager_->ShowsPlayerInfo() && GameType() != 3;
}

void cGumo2P::GetSmallIcons(SmallIconSet& out) const {
  for (u32 n = 0; n < kPlayers; ++n)
    for (int k = 0; k < 3; ++k) out[n][k] = players_[n].smallIcons[k].get();
}

void cGumo2P::CreateIconDisplay() {
  if (!ShowsPlayerInfoPanel()) return;
  // The small icons come from CreatePlayerIcons. Called before that, this passes null textures and
  // the display makes no sprites. A further call replaces the display.
  SmallIconSet textures;
  GetSmallIcons(textures);
  iconDisplay_.KillTask();
  iconDisplay_.Assign(new IconDisp2P(this, textures, GetPlayerCount()));
}

void cGumo2P::FillPlayerColors(PlayerSettingRecord& record) { FillPlayerIcon(record); }

void cGumo2P::FillPlayerIcon(PlayerSettingRecord& record) const {
  const u32 type = GameType();
  const u32 kind = PlayKind();
  // Game type 1 with play kinds 1 to 3 leaves the icon in the record as it is.
  const bool keepOwn = type == 1 && kind >= 1 && kind <= 3;
  if (keepOwn) return;
  // CPU players, game type 4 and game type 1 with play kind 0 show the default icon of their
  // character; so does everyone else when no save account is active.
  const bool useDefault = record.IsCpu() || type == 4 || (type == 1 && kind == 0);
  const Skin::PlayerIcon d = Skin::GetCharacterDefaultPlayerIcon(record.character);
  if (useDefault) {
    record.icon = d.picture;
    record.decoration1 = d.frame;
    record.decoration2 = d.background;
    return;
  }
  // Everyone else shows the active user's own icon (bytes 0-2 of the save's icon fields).
  if (gumo::save::GetCurrentSaveAccount() == nullptr) {
    record.icon = d.picture;
    record.decoration1 = d.frame;
    record.decoration2 = d.background;
    return;
  }
  record.icon = gumo::save::GetPlayerIconCharacter();
  record.decoration1 = gumo::save::GetPlayerIconFrame();
  record.decoration2 = gumo::save::GetPlayerIconBackground();
}

// ---- Menus and results

bool cGumo2P::IsPauseMenuActive() const {
  const PauseMenu* menu = pauseMenu_.As<PauseMenu>();
  return menu != nullptr && menu->IsOpen() && !menu->IsAfterMatchMenu();
}

// An open menu blocks play whatever its sort, the after-match menu included, which
// IsPauseMenuActive leaves out. Otherwise a fade overlay that is not fully clear blocks it, except
// for kind 1, which ignores the overlay.
bool cGumo2P::IsPlayBlocked(u32 kind) const {
  const PauseMenu* menu = pauseMenu_.As<PauseMenu>();
  if (menu != nullptr && menu->IsOpen()) return true;
  const auto* effect = dynamic_cast<const Effect2P*>(effect_.get());
  return kind != 1 && effect != nullptr && effect->GetFadeOverlayAlpha(static_cast<u8>(kind)) != 0;
}

// Answers whether a result window was started. The field panels are told of the result first, even
// in the cases that open no window: replays, challenges, game types 3 and 6, or no manager.
bool cGumo2P::OpenResultWindow(u32 kind) {
  for (u32 n = 0; n < kPlayers; ++n) {
    if (GumoField2P* panel = GetFieldPanel(n)) panel->OnResultShown();
  }
  const u32 type = GameType();
  if (PlayKind() == kPlayReplay || manager_ == nullptr) return false;
  // A challenge opens no window, so its achievements are reported and its save blocks written
  // right here. The writes need a user manager.
  if (type == kGameChallenge) {
    ReportAchievements();
    if (gumo::UserIdManager::GetInstance() != nullptr) {
      gumo::save::WriteSaveBlock(gumo::save::kBlockGame, GetGameSaveRecord(), static_cast<uint32_t>(kGameSaveSize), true);
      gumo::save::WriteSaveBlock(type - 2, GetAdditionalSaveRecord(), static_cast<uint32_t>(kAdditionalSaveSize), true);
    }
    return false;
  }
  if (type == 3 || type == 6) return false;
  // Made on the first call and kept until CloseResultWindow or the destructor. The winner, the
  // count and the local player's state are set only then; a later call starts the same object with
  // them.
  if (resultWindows_ == nullptr) {
    resultWindows_ = std::make_unique<ResultWindowManager>(this);
    resultWindows_->SetGameType(type);
    resultWindows_->SetWinnerCharacter(WinnerCharacter());
    const u32 local = GetGameSetting()->localSlot;
    const IMatchPlayer* localPlayer = manager_->GetPlayer(static_cast<int>(local));
    resultWindows_->SetLocalStays(localPlayer == nullptr || !localPlayer->IsOut());
    if (type == kGameEndless) resultWindows_->SetCount(GetEndlessWinCount());
  }
  if (type == kGameEightPlayers && IsSetMatchOver()) {
    if (IMatchAudio* audio = GetMatchAudio()) audio->PlaySe(kSetMatchOverSound);
    tournamentResultSound_.Arm(gumo::os::GetTickTimeMs());
  }
  ReportAchievements();
  resultWindows_->Start(kind != 0);
  return true;
}

// Collects the facts of the match and its players, then lets ReportMatchAchievements decide which
// events to pass back through the callback. Replays are left out, so watching a match earns
// nothing.
void cGumo2P::ReportAchievements() {
  gumo::TrophySystem* trophies = gumo::GetTrophySystem();
  if (trophies == nullptr || manager_ == nullptr || PlayKind() == kPlayReplay) return;
  const GameSettingRecord* g = GetGameSetting();
  Main::MatchAchievementFacts facts;
  facts.gameType = g->gameType;
  facts.playKind = g->playKind;
  facts.rule = g->rule;
  facts.challengeKind = g->challengeKind;
  facts.clubMatching = GetMatchMenuLink().IsActive() && GetMatchMenuLink().GetMatchModeWord() == 1;
  if (g->playKind == kPlayLeague)
    gumo::log::Info("match: an online %s match is counted", facts.clubMatching ? "room" : "league");
  facts.retired = manager_->IsRetired();
  facts.localSlot = g->localSlot;
  gumo::UserIdManager* users = gumo::UserIdManager::GetInstance();
  if (users != nullptr && users->Backend() != nullptr) facts.mainUser = users->Backend()->GetPrimaryUserId();
  for (u32 n = 0; n < kPlayers; ++n) {
    const IMatchPlayer* p = manager_->GetPlayer(static_cast<int>(n));
    Main::MatchAchievementPlayer& out = facts.players[n];
    out.present = p != nullptr;
    // An absent player gets only its present flag set to false; the other fields keep their
    // initial values.
    if (p == nullptr) continue;
    out.human = !p->IsCpu();
    out.user = users != nullptr ? users->GetUserIdOfSlot(static_cast<int32_t>(n)) : 0;
    // The copy has no bounds check, so out.statistics must be at least as long as the manager's
    // counters.
    if (const PlayerMatchCounters* c = manager_->GetMatchCounters(static_cast<int>(n)))
      std::copy(std::begin(c->v), std::end(c->v), std::begin(out.statistics));
  }
  Main::ReportMatchAchievements(facts, [trophies, users](uint64_t user, int event, i32 value) {
    // Events arrive by user id and are turned into a slot here. Without a user manager they go to
    // slot 0.
    trophies->Progress(users != nullptr ? users->GetSlotOfUser(user) : 0, event, static_cast<uint32_t>(value));
  });
}

// The first finished player in index order is the winner: with players 0 and 1 present and only 1
// finished, it is 1's character. If nobody has finished, versus gives -1 and the other types take
// the first present player with a setting. The manager must exist, which OpenResultWindow has
// tested.
i32 cGumo2P::WinnerCharacter() const {
  const bool versus = GameType() == kGameVersus;
  const int count = manager_->GetPlayerCount();
  for (int n = 0; n < count; ++n) {
    const IMatchPlayer* p = manager_->GetPlayer(n);
    if (p == nullptr || !p->IsFinished()) continue;
    if (versus) return static_cast<i32>(p->GetCharacter());
    const PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
    return r != nullptr ? r->character : -1;
  }
  if (versus) return -1;
  for (int n = 0; n < count; ++n) {
    const PlayerSettingRecord* r = GetPlayerSetting(static_cast<u32>(n));
    if (manager_->GetPlayer(n) != nullptr && r != nullptr) return r->character;
  }
  return -1;
}

// After this GetFieldBgTexture answers null until CreatePlayerPanel loads the backgrounds again.
// The answer says whether the result windows have a point display.
bool cGumo2P::ReleaseResultParts() {
  for (PlayerArt& p : players_) p.fieldBg.reset();
  return resultWindows_ != nullptr && resultWindows_->HasPointDisplay();
}

bool cGumo2P::IsResultWindowOpen() { return resultWindows_ != nullptr && resultWindows_->Poll(); }

bool cGumo2P::CloseResultWindow() {
  ReleaseResultResources();
  const bool had = resultWindows_ != nullptr;
  resultWindows_.reset();
  return had;
}

void cGumo2P::FadeOutMatchEnd() {
  // Whichever fade is asked for first creates the task, and both then work on that same one until
  // EndRound releases it.
  if (!matchEndFade_) matchEndFade_.Assign(new MatchEndFade(this, effect_.get()));
  if (auto* fade = matchEndFade_.As<MatchEndFade>()) fade->FadeOut();
}

void cGumo2P::FadeInMatchEnd() {
  if (!matchEndFade_) matchEndFade_.Assign(new MatchEndFade(this, effect_.get()));
  if (auto* fade = matchEndFade_.As<MatchEndFade>()) fade->FadeIn();
}

void cGumo2P::ReleaseMatchEndFade() { matchEndFade_.KillTask(); }

// ---- Scene 15

namespace {
gumo::TaskBase* BattleSceneFactory2P(gumo::TaskBase* parent) { return new cGumo2P(parent, false); }
}  // namespace

// Has to run before the battle scene is first requested, since the scene's root task comes from
// the factory registered here.
void RegisterMatchScenes() {
  gumo::RegisterSceneFactory(gumo::kSceneBattle2P, &BattleSceneFactory2P);
  InstallPointDisplays();
}

}  // namespace Gumo::P2P
