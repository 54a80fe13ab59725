// Player icons: three indices into the icon archives (a picture 0-155, a background 0-29 and a
// frame 0-29), and the default icon of each character.
#pragma once
#include <cstdint>

namespace Gumo::Skin {

struct PlayerIcon {
  uint8_t picture;
  uint8_t background;  // the second image group (entries 0-29 of an icon archive)
  uint8_t frame;       // the first image group (entries 186-215)
};

// The default icon of character 0-23 (an id outside reads as 0).
PlayerIcon GetCharacterDefaultPlayerIcon(int character);

}  // namespace Gumo::Skin
