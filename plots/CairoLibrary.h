// cairo and fontconfig, loaded when the first picture is drawn: a program that never draws one
// never maps them, nor the twenty libraries they bring (the window system's among them). Each
// function keeps cairo's own name, as a pointer in this namespace, so that drawing code written
// inside the namespace reads as plain cairo and calls the loaded library.
#pragma once

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <string>

#define ZAVIX_CAIRO_FUNCTIONS(X)                                                                  \
  X(cairo_arc)                                                                                    \
  X(cairo_clip)                                                                                   \
  X(cairo_create)                                                                                 \
  X(cairo_debug_reset_static_data)                                                                \
  X(cairo_destroy)                                                                                \
  X(cairo_image_surface_create)                                                                   \
  X(cairo_line_to)                                                                                \
  X(cairo_move_to)                                                                                \
  X(cairo_paint)                                                                                  \
  X(cairo_pdf_surface_create)                                                                     \
  X(cairo_rectangle)                                                                              \
  X(cairo_restore)                                                                                \
  X(cairo_rotate)                                                                                 \
  X(cairo_save)                                                                                   \
  X(cairo_select_font_face)                                                                       \
  X(cairo_set_font_size)                                                                          \
  X(cairo_set_line_width)                                                                         \
  X(cairo_set_source_rgb)                                                                         \
  X(cairo_show_text)                                                                              \
  X(cairo_status_to_string)                                                                       \
  X(cairo_stroke)                                                                                 \
  X(cairo_surface_destroy)                                                                        \
  X(cairo_surface_finish)                                                                         \
  X(cairo_surface_status)                                                                         \
  X(cairo_surface_write_to_png)                                                                   \
  X(cairo_svg_surface_create)                                                                     \
  X(cairo_text_extents)

namespace loaded_cairo {

#define ZAVIX_CAIRO_POINTER(name) inline decltype(&::name) name = nullptr;
ZAVIX_CAIRO_FUNCTIONS(ZAVIX_CAIRO_POINTER)
#undef ZAVIX_CAIRO_POINTER

// Loads cairo (once; later calls answer as the first did). Empty when every function above is
// bound, else why not: the pointers then stay null.
std::string LoadCairo();

// Releases what cairo's text loaded, its caches and fontconfig's; nothing when cairo was never
// loaded. For a program's end, when nothing else in it uses fontconfig any more.
void ReleaseCairoFonts();

}  // namespace loaded_cairo
