// Cut-ins: the match's cut-in sink. A character cut-in when a chain of some size fires or a
// counter-attack happens, the fever cut-in when a player enters fever, the finish cut-in at the
// end of a game and the offsetting cut-in while two players' garbage cancels out. Every cut-in is
// a scene of a UI project played by a scene player whose placeholder textures show the player's
// character pictures.
//
// Projects (archive members 0 project, 1 texture pack):
// - "cutin/cutin_2p/cutin_2p.narc" (or cutin_4p): scenes "kime1", "kime2", "kime3" (chains of
//   3-5, 6-8, 9 or more links), "hangeki" (counter-attack) and "fever"; layers "chara_bg",
//   "alpha_1", "ef" take the player's colour and slot poses; scene "layouts" places each player's
//   cut-in (casts "1p".."4p").
// - the scene archive's scene project (members 23/24): scene "finish" with "in", "loop" (played
//   twice) and "out".
// - "gumo/sousai_2p/sousai_2p.narc" (or sousai_4p): scene "sousai_2p" whose gauge layer of the
//   same name shows the balance of the offsetting garbage ("length" sampled at 0-100), "loop",
//   "in", "out_win_1p"/"out_win_2p" and "out_draw" ("sousai_4p": gauge layers "sousai_1p".."4p",
//   "out_win"/"out_lose").
//
// Rules: the cut-in object is a task of layer 5 under the scene root (it dies with the root); a player's
// character cut-in is not replaced while it plays; while an offsetting cut-in runs, the chain and
// counter-attack cut-ins of PlayCharacterCutIn are suppressed. Per-player arrays cover players
// 0-3; other player numbers show nothing. Scene players advance at the play speed.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/rules/field/events.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::P2P {

class cGumo2P;

// 0-3 for display slots 0-3, 0 for any other (the stencil shift of a cut-in).
uint32_t GetSideIndex(int displaySlot);

class CutIn2P final : public CutIn::Base, public gumo::TaskBase {
 public:
  static constexpr int kPlayers = 4;
  static constexpr int kTaskLayer = 5;

  explicit CutIn2P(cGumo2P* owner);
  ~CutIn2P() override;

  void Update() override;

  // ---- The rules engine's cut-in sink.
  void ClearAll() override;
  void PrepareAll() override {}
  void ReleaseAll() override;
  void PlayCharacterCutIn(uint8_t player, uint8_t kind, uint32_t, uint32_t) override;
  void PlayFeverCutIn(uint8_t player) override;
  // The finish cut-in of a decided game.
  void PlayStartCutIn() override { PlayFinishCutIn(); }
  void PlayOffsetCutIn(uint8_t player, uint32_t amount) override { StartOffsetCutIn(player, amount); }
  bool IsCutInPlaying(uint8_t) override { return false; }

  void PlayFinishCutIn();
  // Refused (false) in fever, below an accumulated attack of 12 or an amount of 18, or while the
  // same player's offsetting cut-in runs; true otherwise (also with cut-ins turned off).
  bool StartOffsetCutIn(uint8_t player, uint32_t amount);
  // Ends the finish cut-in early ("out").
  void PlayFinishCutInOut();
  void ReleasePlayerCutIn(uint8_t player);
  // The character cut-in of a kind for a player, without the offsetting check (draw layer 0:
  // the kind's own).
  void ShowCharacterCutIn(uint8_t player, uint32_t kind, uint8_t drawLayer = 0);

  gumo::TideWalkScenePlayer* GetCharacterCutIn(uint8_t player) const;
  gumo::TideWalkScenePlayer* GetFeverCutIn(uint8_t player) const;
  gumo::TaskBase* GetFinishTask() const { return finishTask_.Get(); }
  gumo::TaskBase* GetOffsetTask(int entry) const;
  // The cut-in and offsetting projects the scene root keeps.
  gumo::ResTideWalkProject* GetProject() const;
  gumo::ResTideWalkProject* GetOffsetProject() const;

 private:
  int OffsetEntry(uint8_t player) const;

  cGumo2P* owner_;
  gumo::TaskHandle finishTask_;
  gumo::TaskHandle offsetTasks_[kPlayers];
  std::unique_ptr<gumo::TideWalkScenePlayer> characterPlayers_[kPlayers];
  std::unique_ptr<gumo::TideWalkScenePlayer> feverPlayers_[kPlayers];
};

// The live cut-in object (null when none).
CutIn2P* GetCutInObject();

// The finish of a game: "in", "loop" twice, "out".
class CutinFinishTask : public gumo::TaskBase {
 public:
  static constexpr uint8_t kDrawLayer = 17;
  CutinFinishTask(gumo::TaskBase* parent, gumo::ResTideWalkProject* project, const char* scene = "finish");
  ~CutinFinishTask() override;
  void Update() override;
  void PlayOut();
  int32_t GetStage() const { return stage_; }
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return player_.get(); }

 protected:
  std::unique_ptr<gumo::TideWalkScenePlayer> player_;
  float speedFactor_ = 1;
  int32_t stage_ = 0;
  int32_t loopCount_ = 0;
};

// The finish of a challenge: "timeup" or "clear", with its sound.
class CutinChallengeFinishTask final : public CutinFinishTask {
 public:
  CutinChallengeFinishTask(gumo::TaskBase* parent, gumo::ResTideWalkProject* project, const char* pose);
};

// The offsetting cut-in: a gauge that shows how the cancelling garbage stands between the
// players, watching the offsetting player's field.
class CutinSousaiTask : public gumo::TaskBase, public Field::GumoFieldListener {
 public:
  struct Setup {
    gumo::ResTideWalkProject* project = nullptr;
    gumo::ResTex* characters[4] = {};
    gumo::ResTex* backgrounds[4] = {};
    uint8_t drawLayer = 79;
  };

  CutinSousaiTask(CutIn2P* owner, uint8_t player, uint32_t amount);
  ~CutinSousaiTask() override;
  void Update() override;
  void Start(const Setup& setup);

  void OnAttackStateChanged(uint32_t state) override;
  void OnFieldKnockedOut() override { EndOffset(false); }
  void OnFieldFinished() override { EndOffset(true); }
  void OnFieldDestroyed() override;

  uint8_t GetPlayer() const { return player_; }
  int32_t GetStage() const { return stage_; }
  float GetLength() const { return length_; }
  float GetTarget() const { return target_; }
  // The gauge value shown this frame (length with its wobble, kept in 0..1).
  float GetShown() const { return shown_; }
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return scene_.get(); }

 protected:
  virtual const char* SceneName() const = 0;
  virtual const char* GaugeLayerName() const = 0;
  virtual const char* WinAnimation() const = 0;
  virtual const char* LoseAnimation() const = 0;
  virtual float GetProgress() const = 0;
  virtual float EndTarget(bool won) const = 0;
  // Called once the gauge layer is known (the 4p variant removes the other players' layers).
  virtual void PrepareLayers() {}
  void EndOffset(bool won);
  void Approach(float s);
  void AdvanceLoop(float s);
  void SampleGauge(float value);
  int DisplaySlot() const;

  CutIn2P* owner_;
  Field::GumoFieldBase* field_ = nullptr;
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
  gumo::TideWalkLayerHandle gauge_;
  uint8_t player_;
  int32_t pending_ = 0;
  int32_t largest_;
  float length_ = 0.5f;
  float target_ = 0.5f;
  float shown_ = 0.5f;
  float loopFrame_ = 0;
  float loopLength_ = 0;
  float phase1_ = 0, phase2_ = 0;
  int32_t attackState_ = 0;
  int32_t stage_ = 0;
};

class CutinSousaiTask2p final : public CutinSousaiTask {
 public:
  using CutinSousaiTask::CutinSousaiTask;

 protected:
  const char* SceneName() const override { return "sousai_2p"; }
  const char* GaugeLayerName() const override { return "sousai_2p"; }
  const char* WinAnimation() const override { return "out_win_1p"; }
  const char* LoseAnimation() const override { return "out_win_2p"; }
  float GetProgress() const override;
  float EndTarget(bool won) const override;
};

class CutinSousaiTask4p final : public CutinSousaiTask {
 public:
  using CutinSousaiTask::CutinSousaiTask;

 protected:
  const char* SceneName() const override { return "sousai_4p"; }
  const char* GaugeLayerName() const override;
  const char* WinAnimation() const override { return "out_win"; }
  const char* LoseAnimation() const override { return "out_lose"; }
  float GetProgress() const override;
  float EndTarget(bool won) const override { return won ? 1.0f : 0.0f; }
  void PrepareLayers() override;
};

}  // namespace Gumo::P2P
