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
//   display (fever_display.h) are made by Init; the pause and after-match menus (issue 18) are a
//   stand-in that ends at once (stand_ins.h); the fields, pieces and panels are drawn here.
// - Main thread only.
#pragma once
#include <array>
#include <memory>

#include "src/game/main/base.h"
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
class MainRecorder;
class MainPlayer;
}  // namespace Replay
}  // namespace Gumo

namespace Gumo::P2P {

class Bg2P;
class BoostIcon2P;
class IconDisp2P;
class LinkLevel2P;

// The services the root hands its base, made before the base is.
struct RootServices {
  RootServices();
  ~RootServices();
  MatchPresentation presentation;
  GameMatchSystem system;
  std::unique_ptr<Main::IMatchInput> input;
  std::unique_ptr<Replay::Record> record;
  std::unique_ptr<Replay::MainRecorder> recorder;
  std::unique_ptr<Replay::Player> replay;
  std::unique_ptr<Replay::MainPlayer> replayService;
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
  void CreatePlayerIcons() override;
  void ReleasePlayerPanels() override;
  void CreatePlayerPanels() override;
  void CreateIconDisplay() override;
  void FillPlayerColors(PlayerSettingRecord& record) override;

  // The root's own operations.
  virtual void CreatePlayerPanel(u32 player);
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
  bool IsPauseMenuActive() const;
  bool IsPlayBlocked(u32 kind) const;
  void FillPlayerIcon(PlayerSettingRecord& record) const;
  void DrawDepthReset(bool always);

  // Queries of the parts.
  GumoField2P* GetFieldPanel(u32 player) const;
  gumo::ResTex* GetGumoSkinTexture() const { return skinTextures_[0].get(); }
  gumo::ResTex* GetNumberTexture() const { return numberTexture_.get(); }
  const SkinCellRect* GetNumberCellTable() const { return numberCells_; }
  gumo::ResTex* GetPlateTexture() const { return sceneTex62_.get(); }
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
  Main::IPauseMenu* GetPauseMenu() const { return pauseMenu_.get(); }
  // The players' pictures the cut-ins dress their scenes with (CharacterTextureReplacement):
  // one per player, null where a player has none.
  enum class PlayerPicture { kChainKind2, kChainKind3, kChainKind4, kChainKind5, kFever, kPortrait, kOffset,
                             kOffsetBackground };
  void GetPlayerPictures(PlayerPicture which, gumo::ResTex* out[kPlayers]) const;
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

  // The live root of scene 15, or null.
  static cGumo2P* Get();

 private:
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

  void LoadSceneTexture(std::unique_ptr<gumo::ResTex>* out, int member, u32 pool);
  void MakeIconTextures(u32 archive, u32 player, std::unique_ptr<gumo::ResTex>* out);
  void ReleaseArchiveId(u32* id);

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
  std::unique_ptr<gumo::ResTex> sceneTex62_, sceneTex43_, sceneTex11_;
  std::unique_ptr<gumo::ResTex> chainHintCell_, badgeTexture_;
  std::array<PlayerArt, kPlayers> players_;
  std::unique_ptr<gumo::ResTideWalkProject> cutInProject_, offsetCutInProject_, sceneProject_, challengeProject_;
  std::array<std::unique_ptr<gumo::ResTideWalkProject>, kEffectProjects> effectProjects_;
  std::unique_ptr<Manager> manager_;
  std::unique_ptr<GameMode::Base> mode_;
  std::unique_ptr<Effect::Base> effect_;
  gumo::TaskHandle cutIn_;
  CutIn::Base* cutInObject_ = nullptr;
  std::unique_ptr<Main::IPauseMenu> pauseMenu_;
  std::unique_ptr<BoostIcon2P> boostIcon_;
  gumo::TaskHandle background_;
  gumo::TaskHandle iconDisplay_;
  gumo::TaskHandle linkLevel_;
  i32 bgmSlot2Cue_ = -1;
  bool previousDeferred_ = false;
  u8 depthResetPending_ = 0;
  u32 setsWonSnapshot_[kPlayers] = {};
  bool resultWindowOpen_ = false;
};

// Registers the scene factory of scene 15.
void RegisterMatchScenes();

}  // namespace Gumo::P2P
