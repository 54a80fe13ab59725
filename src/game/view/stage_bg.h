// Stage background: the task that chooses the stage picture of a match and has it built.
//
// The backgrounds themselves (a UI scene per background id, built by the menu framework's
// background holder) lie above the match view; the layer that builds them installs its factory
// with SetStageBackgroundFactory. Without a factory no stage picture is built and the match
// shows its fields on the cleared screen.
#pragma once
#include <functional>
#include <memory>

#include "src/game/match/decoration_list.h"
#include "src/system/core/task.h"

namespace Gumo::P2P {

// A built background (owned by the stage background task while it shows).
class StageBackground {
 public:
  virtual ~StageBackground() = default;
};

// Builds background `id` (wide: the layout for more than two players) under `owner`, or null.
using StageBackgroundFactory = std::function<std::unique_ptr<StageBackground>(gumo::TaskBase* owner, int id, bool wide)>;
void SetStageBackgroundFactory(StageBackgroundFactory factory);
// The installed factory (empty when none).
const StageBackgroundFactory& GetStageBackgroundFactory();

// A background drawn at random from the list's first (count - 5) ids (the last five are never
// drawn), or -1 when the list holds five or fewer.
int PickRandomBackground(const DecorationItemList& list);

class Bg2P : public gumo::TaskBase {
 public:
  static constexpr int kDefaultBackground = 3;

  explicit Bg2P(gumo::TaskBase* parent);
  ~Bg2P() override;

  virtual void Setup();
  virtual void Release();
  virtual void CreateBackground(uint32_t stageArchive);
  // The background id of this game (see the rules of SelectBackground in the .cpp); a match of
  // its own kind may choose its own.
  virtual int SelectBackground();
  static int GetDefaultBackgroundId() { return kDefaultBackground; }
  int GetBuiltId() const { return builtId_; }
  bool HasBackground() const { return current_ != nullptr; }

  // The live stage background task, or null.
  static Bg2P* Get();

 private:
  std::unique_ptr<StageBackground> current_;
  std::unique_ptr<StageBackground> pending_;
  DecorationItemList decorations_;
  int builtId_ = -1;
};

}  // namespace Gumo::P2P
