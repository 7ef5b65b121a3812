// The one wrapper around FreeType and fontconfig: a face found by family name at a pixel size,
// its line metrics and its rendered glyphs, cached per character. Every resource has a
// create/free pair; nothing here draws.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// An anti-aliased glyph: coverage 0..255, Width x Rows, placed Left pixels right of the pen and
// Top pixels above the baseline; the pen then moves Advance pixels.
struct Glyph {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Rows = 0;
  int Advance = 0;
  std::vector<std::uint8_t> Coverage;
};

struct FontMetrics {
  int Ascent = 0;
  int Descent = 0;
  int Height = 0;  // Ascent + Descent: one line of text
};

struct FontFace;

// Null when fontconfig finds no face or FreeType cannot open it.
FontFace* FontFaceCreate(const char* family, int pixelSize);
void FontFaceFree(FontFace* face);

// The same face at `scale` times its pixel size, for drawing on a scaled surface: made on first
// use, owned by `face` and freed with it. `face` itself for a scale of 1 (or less); `face` too
// when the larger size cannot be made, so text still shows.
FontFace* FontFaceAtScale(FontFace* face, int scale);

FontMetrics FontFaceMetrics(const FontFace* face);
// The glyph for a character; a character the face lacks gives the face's missing-glyph box.
// Null only when FreeType fails on it. The glyph lives as long as the face.
const Glyph* FontFaceGlyph(FontFace* face, char32_t character);

}  // namespace platform
