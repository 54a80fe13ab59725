#include "src/game/view/adv_ranking.h"

#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/input/input.h"

namespace Gumo::P2P {

AdvRanking::AdvRanking(gumo::TaskBase* root, bool) : gumo::TaskBase(6, root) {
  gumo::SetMouseControlMode(0);
  const uint32_t archive = gumo::file::ArchiveOpen(kArchive, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("match: missing archive \"%s\"", kArchive);
    return;
  }
  project_ = std::make_unique<gumo::ResTideWalkProject>(this, archive, 0, 1, 3);
  gumo::file::ArchiveRelease(archive);
  if (!project_->HasProject()) return;
  player_ = std::make_unique<gumo::TideWalkScenePlayer>(this, project_.get(), "Advertisedemo");
  player_->SetScreen(0);
  player_->SetLayer(1);
  for (const char* name : {"Base", "Rank1", "Rank2", "Rank3", "Rank4", "Ranking_panel", "Ranking_panel2", "Fade"}) {
    player_->GetLayer(name).SetVisible(false);
  }
  gumo::TideWalkLayerHandle button = player_->GetLayer("Start_Button");
  button.PlayAnimation(button.GetAnimationId("loop"), true);
}

AdvRanking::~AdvRanking() = default;

void AdvRanking::Update() {
  gumo::SetMouseControlMode(0);
  if (gumo::TakeMouseClick(true) || gumo::IsKeyTriggered(kReturnKey)) gumo::KeepPointerDevice(1);
  if (player_ == nullptr) return;
  player_->SampleAnimationStartOfLayer("Start_Button",
                                       gumo::IsKeyboardAndMouseInUse() ? "typ_keyboard" : "typ_gamepad");
}

}  // namespace Gumo::P2P
