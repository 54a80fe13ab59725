/*
 * Chooses the stage background of a match and has the installed factory build it. Setup leads to
 * CreateBackground, which asks SelectBackground for an id, falls back to the default where needed
 * and passes the final id to the replay record. The live object is reached through Get.
 */
#include "src/game/view/stage_bg.h"

#include "src/game/match/game_setting.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/replay_player.h"
#include "src/game/replay/replay_record.h"
#include "src/system/core/random.h"

namespace Gumo::P2P {
namespace {

constexpr int kTaskLayer = 2;
constexpr uint8_t kRandomBackgroundFlag = 0x01;
constexpr size_t kNeverRandom = 5;  // the list's last five ids are never drawn at random

StageBackgroundFactory& Factory() {
  static StageBackgroundFactory f;
  return f;
}

Bg2P* g_live = nullptr;

}  // namespace

void SetStageBackgroundFactory(StageBackgroundFactory factory) { Factory() = std::move(factory); }
const StageBackgroundFactory& GetStageBackgroundFactory() { return Factory(); }

// With 12 ids the draw covers the first 7; with five or fewer it gives -1, which SelectBackground
// turns into the default.
int PickRandomBackground(const DecorationItemList& list) {
  if (list.backgrounds.size() <= kNeverRandom) return -1;
  const size_t n = list.backgrounds.size() - kNeverRandom;
  return list.backgrounds[gumo::SysRand(static_cast<uint16_t>(n))];
}

Bg2P::Bg2P(gumo::TaskBase* parent) : gumo::TaskBase(kTaskLayer, parent), decorations_(BuildDecorationItemList()) {
  g_live = this;
}

Bg2P::~Bg2P() {
  Release();
  if (g_live == this) g_live = nullptr;
}

Bg2P* Bg2P::Get() { return g_live; }

void Bg2P::Setup() { CreateBackground(0); }

void Bg2P::Release() {
  // The move destroys the current background and the reset below then destroys the pending one, so
  // neither outlives Release.
  if (pending_ != nullptr) current_ = std::move(pending_);
  current_.reset();
  builtId_ = -1;
}

int Bg2P::SelectBackground() {
  const GameSettingRecord* g = GetGameSetting();
  if (g->challengeKind == 0 || g->gameType == 4) return kDefaultBackground;
  if (g->playKind == 3) {
    const Replay::Player* replay = Replay::GetReplayPlayer();
    const u8* image = replay != nullptr ? replay->GetImage() : nullptr;
    return image != nullptr ? image[Replay::Hdr::kBackground] : kDefaultBackground;
  }
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  if (style == nullptr) return kDefaultBackground;
  int id = style->background;
  if ((style->randomFlags & kRandomBackgroundFlag) != 0) {
    // A random id chosen beforehand is used once and then cleared, so the next selection draws
    // afresh.
    if (style->randomBackground >= 0) {
      id = style->randomBackground;
      style->randomBackground = -1;
    } else {
      id = PickRandomBackground(decorations_);
    }
  }
  return id < 0 ? kDefaultBackground : id;
}

void Bg2P::CreateBackground(uint32_t) {
  const bool wide = GetPlayerCount() > 2;
  const StageBackgroundFactory& make = GetStageBackgroundFactory();
  int id = SelectBackground();
  if (make) {
    current_ = make(this, id, wide);
    if (current_ == nullptr) {
      id = kDefaultBackground;
      current_ = make(this, id, wide);
    }
    if (GetGameSetting()->gameType == 3) {
      // The first background is destroyed before the default is made, so the two never exist
      // together.
      current_.reset();
      id = kDefaultBackground;
      current_ = make(this, id, wide);
    }
  }
  builtId_ = current_ != nullptr ? id : -1;
  // This records the id after the fallbacks, even when nothing was built and builtId_ is -1.
  if (Replay::Record* record = Replay::GetReplayRecord()) record->SetBackgroundId(static_cast<uint8_t>(id));
}

}  // namespace Gumo::P2P
