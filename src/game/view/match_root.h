// The match scene root of scene 15 (one or two players): the task that owns the whole
// presentation of a match. It derives from the match task, whose sequence drives it; it
// answers with the archives, textures and UI projects of the match, the manager and game mode,
// and the per-player displays.
//
// Rules of this system:
// - Built by the scene factory of scene 15 (RegisterMatchScenes) from the game-setting store:
//   game type, play kind, rule, player count and the player records.
// - It gives the match sequence its services: the presentation (fades, round-start effect,
//   cut-ins, pause and after-match menu), the system services (statistics, presence, save,
//   user-left query), the pads and keys through the input facade, and the replay recorder or
//   player. Sounds reach the audio manager through the match's sound sink, which the host binds.
// - The effects (effect_dispatch.h), cut-ins (cut_in.h) and, under the fever rule, the fever
//   display (fever_display.h) are made by Init; so are the pause and after-match menu
//   (pause_menu.h) and the set counter (set_counter.h), tasks under the root; the fields, pieces
//   and panels are drawn here.
// - Main thread only.
#pragma once
#include <array>
#include <memory>

#include "src/game/main/base.h"
#include "src/game/main/match_end_reports.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_services.h"
#include "src/game/view/scene_cells.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
}
namespace Gumo {
class Manager;
namespace GameMode {
class Base;
}
namespace Replay {
class Record;
class Player;
class AudioPlaybackSound;
class MainRecorder;
class MainPlayer;
}  // namespace Replay
}  // namespace Gumo

namespace Gumo::P2P {

class Bg2P;
class Effect2P;
class BoostIconBase;
class IconDisp2P;
class LinkLevel2P;
class ReplayBattleHistoryTask;
class ReplayPlaySpeed;
class ReplayTimecount;
class ResultWindowManager;

// The services the root hands its base, made before the base is.
struct RootServices {
  RootServices();
  ~RootServices();
  MatchPresentation presentation;
  GameMatchSystem system;
  std::unique_ptr<Main::IMatchInput> input;
  std::unique_ptr<Replay::Record> record;
  std::unique_ptr<Replay::MainRecorder> recorder;
  // The sound a playback's seek turns down while it runs fast (declared before the player, which
  // leaves it unmuted when it goes).
  std::unique_ptr<Replay::AudioPlaybackSound> playbackSound;
  std::unique_ptr<Replay::Player> replay;
  std::unique_ptr<Replay::MainPlayer> replayService;
  // The online steps while a network session runs (the online layer's factory), else null.
  std::unique_ptr<Main::IOnlineSteps> online;
  Main::Services Make();
};

class cGumo2P : private RootServices, public Main::Base {
 public:
  static constexpr int kPlayers = 4;
  static constexpr u32 kNoArchive = 0xFFFFFFFFu;

  // flag: false from the scene factory (true from the three-to-eight-player root).
  cGumo2P(gumo::TaskBase* parent, bool flag);
  ~cGumo2P() override;

  void Update() override;
  void ResetPlayerFlags() override;
  void Init() override;
  void BeginRound() override;
  void EndRound() override;
  void PrepareRound() override;
  void PlayStartCutIn() override;
  bool OpenResultWindow(u32 kind) override;
  bool ReleaseResultParts() override;
  bool IsResultWindowOpen() override;
  bool CloseResultWindow() override;
  void FadeOutMatchEnd() override;
  void FadeInMatchEnd() override;
  void ReleaseMatchEndFade() override;
  void CreatePlayerIcons() override;
  void ReleasePlayerPanels() override;
  void CreatePlayerPanels() override;
  void CreateIconDisplay() override;
  void FillPlayerColors(PlayerSettingRecord& record) override;

  // The root's own operations.
  virtual void CreatePlayerPanel(u32 player);
  // The player's two frame textures of display side `variant` (0 left, 1 right), in place of
  // the ones the player had.
  void LoadPanelTextures(u32 player, u32 variant);
  virtual void CreateFieldPanel(u32 player, i32 extra);
  void KillFieldPanel(u32 player);
  virtual void CreatePlayerIcon(u32 player, bool asynchronous);
  virtual void ReleasePlayerIcon(u32 player);
  virtual void CreateBackground();
  virtual void StartBgm();
  virtual void LoadSoundEffects();
  virtual void LoadPlayerVoices();
  virtual void SetupGumoSkin();
  virtual void LoadSceneTextures();
  void ReleaseSceneArchive();
  virtual int SelectGumoSkin();
  // Returns whether music is on; writes the three cues.
  virtual bool SelectStageAndBgm(i32* mainCue, i32* secondCue, i32* thirdCue);
  // The opponents defeated in the endless mode's run, which the result windows hand to the
  // point display in that mode (0 here).
  virtual u32 GetEndlessWinCount() const { return 0; }
  // The colour of the player's panel (its frame, next window and cut-ins) and of its offsetting
  // cut-in background: in a tournament match the entrant's seat (0-7), so that an entrant keeps
  // one colour through the whole bracket; elsewhere -1 (the colour of the display side).
  i32 GetPlayerColourKey(u32 player) const;
  bool IsPauseMenuActive() const;
  bool IsPlayBlocked(u32 kind) const;
  void FillPlayerIcon(PlayerSettingRecord& record) const;
  void DrawDepthReset(bool always);

  // Queries of the parts.
  GumoField2P* GetFieldPanel(u32 player) const;
  gumo::ResTex* GetGumoSkinTexture() const { return skinTextures_[0].get(); }
  gumo::ResTex* GetNumberTexture() const { return numberTexture_.get(); }
  // The number cells the panels draw their digits from (the fever timer, the "+time" effect):
  // rows of 16, GetNumberCellCount() entries in all.
  const SkinCellRect* GetNumberCellTable() const { return numberCells_; }
  int GetNumberCellCount() const { return numberCellCount_; }
  gumo::ResTex* GetPlateTexture() const { return sceneTex62_.get(); }
  // The stage texture (scene member 43): the team badges.
  gumo::ResTex* GetStageTexture() const { return sceneTex43_.get(); }
  // The player's medium icon textures (null where there is none).
  enum class IconPart { kBackground, kPicture, kFrame };
  gumo::ResTex* GetMediumIcon(u32 player, IconPart part) const;
  // The league result kind of the result windows: 0 outside online league play, 1 in league
  // play without a network manager, 2 when its league flag is clear, else 0.
  u32 GetLeagueResultKind() const;
  gumo::ResTex* GetChainHintCellTexture() const { return chainHintCell_.get(); }
  gumo::ResTex* GetChainHintBadgeTexture() const { return badgeTexture_.get(); }
  gumo::ResTex* GetFieldBgTexture(u32 player) const;
  gumo::ResTex* GetFrameTexture(u32 player, int which) const;
  u32 GetSceneArchive() const { return sceneArchive_; }
  u32 GetFieldBgArchiveId(u32 player) const;
  int GetScaledFrameCount() const { return static_cast<int>(GetScaledTime()); }
  Manager* GetMatchManager() const { return manager_.get(); }
  Effect::Base* GetEffect() const { return effect_.get(); }
  // The cut-in object: a task under the root (it dies with the root, which only kills it).
  CutIn::Base* GetCutIn() const { return cutIn_ ? cutInObject_ : nullptr; }
  Main::IPauseMenu* GetPauseMenu() const;
  // The play-speed overlay of a replay playback (null otherwise).
  ReplayPlaySpeed* GetPlaySpeed() const { return playSpeed_; }
  ReplayTimecount* GetTimecount() const { return timecount_; }
  // The battle history of a replay's playback (null otherwise).
  ReplayBattleHistoryTask* GetBattleHistory() const;
  Main::ISetCounter* GetSetCounter() const;
  // The players' pictures the cut-ins dress their scenes with (CharacterTextureReplacement):
  // one per player, null where a player has none.
  enum class PlayerPicture { kChainKind2, kChainKind3, kChainKind4, kChainKind5, kFever, kPortrait, kOffset,
                             kOffsetBackground };
  void GetPlayerPictures(PlayerPicture which, gumo::ResTex* out[kPlayers]) const;
  // test seam: the archive a player's offsetting picture is read from (kNoArchive when none).
  u32 GetOffsetPictureArchive(u32 player) const { return player < kPlayers ? players_[player].offsetArchive : kNoArchive; }
  // The UI projects the root keeps for the cut-ins, effects and heads-up displays (null when the
  // match does not load one).
  gumo::ResTideWalkProject* GetCutInProject() const { return cutInProject_.get(); }
  gumo::ResTideWalkProject* GetOffsetCutInProject() const { return offsetCutInProject_.get(); }
  gumo::ResTideWalkProject* GetSceneProject() const { return sceneProject_.get(); }
  gumo::ResTideWalkProject* GetChallengeProject() const { return challengeProject_.get(); }
  static constexpr int kEffectProjects = 4;
  enum class EffectProject { kAttack, kBigChain, kDamageOjama, kDamageField };
  // Scene-archive members 13-20; called by the effect dispatcher's set-up (issue 17) and Init.
  void LoadEffectProjects();
  gumo::ResTideWalkProject* GetEffectProject(EffectProject which) const;
  bool ShowsPlayerInfoPanel() const;
  void SnapshotSetsWon();
  u32 GetSetsWonSnapshot(u32 player) const { return player < kPlayers ? setsWonSnapshot_[player] : 0; }

  ResultWindowManager* GetResultWindow() const { return resultWindows_.get(); }
  // The character the win dialogue shows: in local versus the first finished player's, else the
  // set-up character of the first finished player (or of the first player there is); -1 when
  // there is none.
  i32 WinnerCharacter() const;

  // The live root of scene 15 (or of scenes 26-29), or null.
  static cGumo2P* Get();

 protected:
  void SetNumberCellTable(const SkinCellRect* table, int count) {
    numberCells_ = table;
    numberCellCount_ = count;
  }
  // The parts Init makes that the four-column view makes its own way.
  virtual std::unique_ptr<GameMode::Base> CreateGameMode(u32 rule);
  // The effect sink of the match (its textures are loaded by Init).
  virtual std::unique_ptr<Effect2P> CreateEffect();
  // The pause and after-match menu (none in game type 3).
  virtual gumo::TaskBase* CreatePauseMenu();
  // The win counter and the boost icon it shows (not in endless, challenge or lesson matches).
  virtual void CreateWinCounter();
  // Round wins that take a set: the replay's when one plays, else the manager's.
  i32 GetWinsToTakeSet() const;
  // The players' names (when the match shows player information).
  virtual void CreateNameDisplay();
  // The online link level (online rooms).
  virtual bool ShowsLinkLevel() const;
  // Display slots on the right: their characters' second field backgrounds and cut-ins.
  virtual bool IsRightSide(u32 displaySlot) const { return (displaySlot & 1) != 0; }
  // The archive of the small player icons.
  virtual const char* GetSmallIconArchive() const { return kSmallIconArchive; }
  void SetChainHintBadgeTexture(std::unique_ptr<gumo::ResTex> texture);
  void SetBoostIcon(std::unique_ptr<BoostIconBase> icon);
  // The players' small icon textures (null where there is none), as the icon displays take them.
  using SmallIconSet = gumo::ResTex* [kPlayers][3];
  void GetSmallIcons(SmallIconSet& out) const;
  BoostIconBase* GetBoostIcon() const { return boostIcon_.get(); }
  // The music cue that PrepareRound loads into BGM slot 2 (-1: none); StartBgm sets it.
  void SetExtraBgmCue(i32 cue) { bgmSlot2Cue_ = cue; }

  struct PlayerArt {
    gumo::TaskHandle fieldPanel;
    u32 fieldBgArchive = kNoArchive;
    std::unique_ptr<gumo::ResTex> fieldBg;
    std::unique_ptr<gumo::ResTex> frames[2];
    u32 cutInArchive = kNoArchive;
    u32 portraitArchive = kNoArchive;
    u32 offsetArchive = kNoArchive;
    u32 offsetBgArchive = kNoArchive;
    std::unique_ptr<gumo::ResTex> cutIns[5];  // kinds 2-5, then fever
    std::unique_ptr<gumo::ResTex> portrait;
    std::unique_ptr<gumo::ResTex> offsetPicture;
    std::unique_ptr<gumo::ResTex> offsetBackground;
    std::unique_ptr<gumo::ResTex> mediumIcons[3];  // background, picture, frame
    std::unique_ptr<gumo::ResTex> smallIcons[3];
    u8 portraitOpened = 0;
  };
  std::array<PlayerArt, kPlayers> players_;
  gumo::TaskHandle background_;
  gumo::TaskHandle iconDisplay_;

 private:
  void LoadSceneTexture(std::unique_ptr<gumo::ResTex>* out, int member, u32 pool);
  void MakeIconTextures(u32 archive, u32 player, std::unique_ptr<gumo::ResTex>* out);
  void ReleaseArchiveId(u32* id);
  // The end-of-match achievement reports (nothing without the achievement service).
  void ReportAchievements();

  u8 flag_;
  u32 sceneArchive_;
  u32 boostArchive_;
  u32 challengeArchive_;
  u32 stageArchive_;
  std::array<std::unique_ptr<gumo::ResTex>, 3> skinTextures_;
  i32 skinId_ = 0;
  i32 loadedSkinId_ = -1;
  std::unique_ptr<gumo::ResTex> numberTexture_;
  const SkinCellRect* numberCells_ = nullptr;
  int numberCellCount_ = 0;
  std::unique_ptr<gumo::ResTex> sceneTex62_, sceneTex43_, sceneTex11_;
  std::unique_ptr<gumo::ResTex> chainHintCell_, badgeTexture_;
  std::unique_ptr<gumo::ResTideWalkProject> cutInProject_, offsetCutInProject_, sceneProject_, challengeProject_;
  std::array<std::unique_ptr<gumo::ResTideWalkProject>, kEffectProjects> effectProjects_;
  std::unique_ptr<Manager> manager_;
  std::unique_ptr<GameMode::Base> mode_;
  std::unique_ptr<Effect::Base> effect_;
  gumo::TaskHandle cutIn_;
  CutIn::Base* cutInObject_ = nullptr;
  gumo::TaskHandle pauseMenu_;  // the pause and after-match menu (pause_menu.h)
  gumo::TaskHandle setCounter_; // set_counter.h
  gumo::TaskHandle saveDialog_; // the replay save flow's dialog (replay_save_dialog.h)
  gumo::TaskHandle replayButtons_;  // a played replay's overlays (replay_info.h)
  gumo::TaskHandle replayInfo_;
  ReplayPlaySpeed* playSpeed_ = nullptr;  // drawn until the scene ends (owned by its work list)
  ReplayTimecount* timecount_ = nullptr;
  gumo::TaskHandle battleHistory_;
  std::unique_ptr<BoostIconBase> boostIcon_;
  gumo::TaskHandle linkLevel_;
  std::unique_ptr<ResultWindowManager> resultWindows_;
  gumo::TaskHandle matchEndFade_;
  i32 bgmSlot2Cue_ = -1;
  bool previousDeferred_ = false;
  u8 depthResetPending_ = 0;
  u32 setsWonSnapshot_[kPlayers] = {};
  Main::DelayedSound tournamentResultSound_;  // 2013, after 2012 in a tournament match
};

// A texture of an archive member built at once, its file data dropped, even while the match's
// set-up defers the building of textures (an empty texture without the archive).
std::unique_ptr<gumo::ResTex> LoadBuiltTexture(u32 archive, int member, u32 pool);

// Registers the scene factory of scene 15.
void RegisterMatchScenes();

}  // namespace Gumo::P2P
