// Painting of generated texture images: an RGBA8 canvas (y down) and a small set of statements,
// shared by the texture generator and the UI textures.
//
// Statements (colours RRGGBBAA, coordinates and sizes in texels):
//   fill C                      every texel becomes C
//   rect X Y W H C              a rectangle becomes C
//   tri X0 Y0 X1 Y1 X2 Y2 C     a triangle becomes C
//   disc CX CY R C              a disc becomes C
//   vgrad C1 C2 / hgrad C1 C2   a vertical (top to bottom) / horizontal (left to right) gradient
//   rrect X Y W H R C           a rounded rectangle with radius R, smooth edges, laid over
//   frame X Y W H R T C         the border of such a rectangle, T texels wide, laid over
//   ring CX CY R T C            a circle's border, T texels wide, laid over
//   soft CX CY R C              a disc fading from C at its centre to nothing at R, laid over
//   text CX CY H C WORDS...     the rest of the line (UTF-8) in the installed UI font, cells H
//                               texels high, centred on (CX, CY), laid over
// The first six replace texels; the others blend over what is there (by coverage and alpha).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::uibuild {

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first

  Canvas() = default;
  Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
};

// Runs one statement; false with a message when it is malformed.
bool Paint(Canvas* canvas, const std::string& statement, std::string* error);

// A line of text in the installed UI font ("MS PGothic" through fontconfig) at a cell height:
// its ink as an alpha raster of width x cellHeight texels. False when no font is installed.
bool RasterizeText(const std::u16string& text, int cellHeight, int* width, std::vector<uint8_t>* alpha);

}  // namespace gumo::uibuild
