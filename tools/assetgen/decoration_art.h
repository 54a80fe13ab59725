// Pictures of the match decoration for the menus that preview it: each built-in stage as a small
// view of its in-match background, and each built-in piece skin as a few pieces of that skin.
#pragma once
#include "tools/assetgen/art.h"

namespace gumo::assetgen::decoration {

// Cells of the stage pictures: the built-in stages in the decoration list's order, then the
// random stage (bands of colour under a question mark).
int StagePictureCount();
// The stage pictures, cells of w x h (16:9) in rows of `columns`, the stage's own colours as its
// in-match background paints them: its sky from dark to light with soft shapes over it. The random
// stage's question mark stands at questionAt of the height (a preview that shows pieces over the
// lower part keeps it above them).
art::Canvas PaintStagePictures(int w, int h, int columns, float questionAt = 0.5f);

// A question mark over a picture: the random choice.
void PaintQuestion(art::Canvas& canvas, float cx, float cy, float size);

// Cells of the skin lineups: the built-in skins 0-14, then the random skin.
int SkinLineupCount();
inline constexpr int kLineupW = 384, kLineupH = 180;  // six pieces across, three high
// Cells lie kLineupPitch apart, the rows between them clear, so that a filtered picture does not
// take a line of its neighbour; cell i starts at y kLineupGap + i * kLineupPitch.
inline constexpr int kLineupGap = 4, kLineupPitch = kLineupH + 2 * kLineupGap;
// The skin lineups, one cell of kLineupW x kLineupH a skin in one column: a small heap of pieces
// of the four main colours as the field shows them in that skin (pieces of a colour that touch
// joined); the random skin's cell is the heap of grey pieces, each with a question mark.
art::Canvas PaintSkinLineups();

}  // namespace gumo::assetgen::decoration
