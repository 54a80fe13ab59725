/*
 * Shows the connection quality as a pictogram cut from one texture strip. The constructor builds
 * the texture and sprite through Setup, so Update can use them untested; it polls the installed
 * source and moves the sprite's source rectangle to the cell of that level.
 */
#include "src/game/view/link_level.h"

#include "src/game/view/scene_cells.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/system/core/log.h"

namespace Gumo::P2P {
namespace {
constexpr int kTaskLayer = 8;
std::function<uint32_t()> g_source;
}  // namespace

void SetLinkLevelSource(std::function<uint32_t()> source) { g_source = std::move(source); }
uint32_t CurrentLinkLevel() { return g_source ? g_source() : 0; }

// Cells are 24 wide at a distance of 26, so index 2 starts at x = 52. A level past the last one
// shows the last cell.
void LinkLevel2P::SourceRect(uint32_t level, float out[4]) {
  out[0] = 26.0f * static_cast<float>(level < kLinkLevels ? level : kLinkLevels - 1);
  out[1] = 0;
  out[2] = 24;
  out[3] = 20;
}

LinkLevel2P::LinkLevel2P(gumo::TaskBase* parent, uint32_t sceneArchive, uint32_t playKind)
    : gumo::TaskBase(kTaskLayer, parent) {
  Setup(sceneArchive, playKind);
}

LinkLevel2P::~LinkLevel2P() = default;

void LinkLevel2P::Setup(uint32_t sceneArchive, uint32_t playKind) {
  texture_ = gumo::ResTex::FromArchive(sceneArchive,
                                       playKind == 2 ? SceneMember::kLinkLevelLeague : SceneMember::kLinkLevelRoom, 0);
  texture_->Build(0);
  sprite_ = new gumo::Sprite(this, texture_.get());
  sprite_->SetScreen(static_cast<uint8_t>(gumo::GetMainDrawScreen()));
  sprite_->SetLayer(1);
  float sx = 0, sy = 0;
  gumo::GetSubScreenOffset(&sx, &sy);
  sprite_->SetPosition({948 + sx, 0 + sy});
  float rect[4];
  SourceRect(0, rect);
  sprite_->SetSourceRect(rect);
}

// shown_ serves to log changes; the rectangle is set again on every update.
void LinkLevel2P::Update() {
  const uint32_t level = CurrentLinkLevel();
  if (level != shown_) gumo::log::Info("match: link level %u", level);
  shown_ = level;
  float rect[4];
  SourceRect(level, rect);
  sprite_->SetSourceRect(rect);
}

}  // namespace Gumo::P2P
