// Field panels of the four-column view (three and four players): each player's field in its own
// column of the screen, in a 380 x 689 panel with 63 x 57 piece cells, its background (the
// player's picture squeezed into the panel under a three-piece frame overlay, mirrored in the
// right-hand two columns; the game mode's fever background while the field is in fever), its
// pieces, and the column parts of column_displays8p.h.
//
// Rules of this file:
// - Field8P is the one-and-two-player field panel (a task of layer 8 under the scene root, made
//   per player and round) with this view's geometry; its Setup makes the parts of the rule.
// - The parts inside the panel draw through BeginPanelTransform8P: the panel's position, shake
//   and fly-off offset, its scale and its turn about its pivot; it refuses while the panel is
//   hidden or the manager has no player for it (an empty column draws nothing).
// - During a pause of a live match the pieces are hidden; in replay playback they stay.
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/game/view/field_bg.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/field_pieces.h"

namespace Gumo::P8P {

class Field8P : public P2P::GumoField2P {
 public:
  static constexpr float kPanelWidth8P = 380, kPanelHeight8P = 689;
  static constexpr Vec2 kCellPitch = {63, 57};

  Field8P(gumo::TaskBase* parent, uint32_t player, uint8_t displaySlot);

  void Setup() override;
  // Pushes the panel's matrix (see the file's rules); false, pushing nothing, when it refuses.
  bool BeginPanelTransform8P(Vec2 extra);
  // The point effects fly to: above the column's win counter.
  static Vec2 EffectAnchor(uint32_t displaySlot);
};

class FieldBg8P : public P2P::FieldBg2P {
 public:
  // The frame overlay's three pieces: source rows of the overlay texture, drawn 380 wide.
  struct OverlayPiece {
    P2P::SkinCellRect cell;
    float y, h;
  };
  static const OverlayPiece kOverlay[3];

  FieldBg8P(Field8P* panel, gumo::ResTex* picture, gumo::ResTex* overlay);

  void Draw() override;
  void DrawBackground();
  void DrawFrameOverlay();

 protected:
  Field8P* panel8p_;
};

// The fever rule's panel background: the game mode's fever background (no frame overlay) while
// the field is in fever, else as FieldBg8P.
class FieldBgFever8P final : public FieldBg8P {
 public:
  using FieldBg8P::FieldBg8P;
  void Draw() override;
};

class FieldGumo8P : public P2P::FieldGumo2P {
 public:
  explicit FieldGumo8P(Field8P* panel);

 protected:
  bool BeginFieldTransform() override;

 private:
  Field8P* panel8p_;
};

}  // namespace Gumo::P8P
