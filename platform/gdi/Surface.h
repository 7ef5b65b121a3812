// A 32-bit software surface, the device contexts that draw onto it, and its PNG form. Headless,
// each top-level window keeps one with its whole picture, which tests read back; where the X
// server keeps the picture, a surface is a short-lived buffer of what one turn painted.
//
// On a high-density screen a surface holds `Scale` device pixels for every unit of the window's
// coordinates, in both directions: the window manager and the controls keep working in units,
// and every drawing call multiplies, so a one-unit line is `Scale` device pixels thick and text
// is drawn by the font at `Scale` times its size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

struct Surface {
  int Width = 0;  // in device pixels
  int Height = 0;
  int Scale = 1;                      // device pixels per unit, 1 or more
  std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB, row after row from the top

  void Resize(int width, int height, std::uint32_t fill = 0x00C0C0C0);
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// A device context on a surface. `origin` is where the client point (0, 0) of the window being
// drawn lands on the surface; everything drawn is clipped to `clip`. Both are in units (device
// pixels divided by the surface's scale), as are all coordinates given to the context; the
// window manager sets the clip to the window's visible client part (or the part being painted).
// The context starts with the default state: white background, black text, opaque mode, the
// dialog font, the white brush selected.
HDC CreateSurfaceDC(Surface* surface, POINT origin, RECT clip);
void DeleteSurfaceDC(HDC dc);

bool WriteSurfacePng(const Surface& surface, const char* path);
