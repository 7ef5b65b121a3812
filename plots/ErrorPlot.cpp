// Error plots drawn with cairo onto an SVG, PNG or PDF surface.
#include "plots/ErrorPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "conversions/ScaleTicks.h"
#include "plots/CairoLibrary.h"

// Inside this namespace cairo's names are the loaded library's functions.
namespace loaded_cairo {
namespace {

// Checks an error curve, binds cairo on demand and paints the curve in one fixed 800 by 480
// layout. WriteErrorPlot refuses unusable input, calls LoadCairo and only then Write, because the
// cairo functions used here are pointers that stay null until loading succeeds. Write picks a
// surface by extension, lets Draw paint it and turns cairo's status into the answer. Draw is the
// same for all three formats.
constexpr double Width = 800, Height = 480;
constexpr double Left = 90, Right = 30, Top = 50, Bottom = 60;

// The cast matters: std::tolower is undefined for negative values, which bytes above 127 have
// where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first so that the unsigned subtraction cannot wrap on a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string TickText(double v, double step) {
  // Decimals follow the step: 0.02 gives ceil(1.699) = 2, and 50 gives a negative count raised to
  // 0. The 1e-9 keeps a rounding error in log10 from adding a decimal to a step like 0.01.
  const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  char text[32];
  // A value this close to zero is rounding residue; printing 0.0 instead avoids a label such as
  // "-0.00".
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v) < step / 1e6 ? 0.0 : v);
  return text;
}

void Draw(cairo_t* cr, const ErrorPlot& plot) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double t1 = plot.Temperature.front(), t2 = plot.Temperature.back();
  // Both ends start at 0, so the zero line stays inside the frame: errors from 0.01 to 0.03 give
  // the range 0 to 0.03.
  double e1 = 0, e2 = 0;
  for (double e : plot.Error) {
    e1 = std::min(e1, e);
    e2 = std::max(e2, e);
  }
  // A curve of zeros has no height, and py would divide by zero without this tiny range.
  if (e2 - e1 <= 0) e2 = e1 + 1e-6;
  const std::vector<double> xTicks = RoundTicks(t1, t2, 8);
  std::vector<double> yTicks = RoundTicks(e1, e2, 6);
  // The range is widened to the outer ticks, so the error ticks need no range test like the one
  // for temperatures.
  const double y1 = std::min(e1, yTicks.front()), y2 = std::max(e2, yTicks.back());
  const double pw = Width - Left - Right, ph = Height - Top - Bottom;
  auto px = [&](double t) { return Left + (t - t1) / (t2 - t1) * pw; };
  // Cairo's y grows downwards, so y2 lands at Top = 50 and y1 at 420.
  auto py = [&](double e) { return Top + (y2 - e) / (y2 - y1) * ph; };

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_text_extents_t ext;
  // Grid and tick labels.
  cairo_set_line_width(cr, 1);
  const double xStep = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : 1;
  const double yStep = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1;
  for (double t : xTicks) {
    if (t < t1 - 1e-9 || t > t2 + 1e-9) continue;
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, px(t), Top);
    cairo_line_to(cr, px(t), Top + ph);
    cairo_stroke(cr);
    const std::string text = TickText(t, xStep);
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, px(t) - ext.width / 2, Top + ph + 18);
    cairo_show_text(cr, text.c_str());
  }
  for (double e : yTicks) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, Left, py(e));
    cairo_line_to(cr, Left + pw, py(e));
    cairo_stroke(cr);
    const std::string text = TickText(e, yStep);
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, Left - 8 - ext.width, py(e) + ext.height / 2);
    cairo_show_text(cr, text.c_str());
  }
  // Frame and the zero line.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, Left, Top, pw, ph);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, Left, py(0));
  cairo_line_to(cr, Left + pw, py(0));
  cairo_stroke(cr);
  // The error curve, and its worst point.
  cairo_save(cr);
  // The clip keeps the thick line inside the frame; the restore lifts it again, so the marker's
  // circle may cross the edge.
  cairo_rectangle(cr, Left, Top, pw, ph);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
  cairo_set_line_width(cr, 1.5);
  std::size_t worst = 0;
  for (std::size_t i = 0; i < plot.Error.size(); ++i) {
    // The strict comparison keeps the first of several equally bad points.
    if (std::fabs(plot.Error[i]) > std::fabs(plot.Error[worst])) worst = i;
    const double x = px(plot.Temperature[i]), y = py(plot.Error[i]);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.1, 0.2, 0.8);
  const double wx = px(plot.Temperature[worst]), wy = py(plot.Error[worst]);
  cairo_arc(cr, wx, wy, 5, 0, 2 * M_PI);
  cairo_stroke(cr);
  char label[96];
  // The literals are split before "C" because a hex escape would swallow it as one more digit.
  std::snprintf(label, sizeof label,
                "worst %+.5f \xC2\xB0"
                "C at %.2f \xC2\xB0"
                "C",
                plot.Error[worst], plot.Temperature[worst]);
  cairo_text_extents(cr, label, &ext);
  // Keeps the label 4 pixels inside the frame at both sides; a point less than 20 pixels below the
  // top gets its label underneath.
  const double lx = std::clamp(wx + 10, Left + 4, Left + pw - ext.width - 4);
  const double ly = wy < Top + 20 ? wy + 20 : wy - 10;
  cairo_move_to(cr, lx, ly);
  cairo_show_text(cr, label);
  // Axis names and the title.
  cairo_set_source_rgb(cr, 0, 0, 0);
  const char* xName =
      "temperature (\xC2\xB0"
      "C)";
  cairo_text_extents(cr, xName, &ext);
  cairo_move_to(cr, Left + pw / 2 - ext.width / 2, Height - 16);
  cairo_show_text(cr, xName);
  const char* yName =
      "error: shown \xE2\x88\x92 true (\xC2\xB0"
      "C)";
  cairo_text_extents(cr, yName, &ext);
  cairo_save(cr);
  // The start point is set before the rotation, half the text's width below the middle, so the
  // text runs upwards and ends up centred.
  cairo_move_to(cr, 22, Top + ph / 2 + ext.width / 2);
  cairo_rotate(cr, -M_PI / 2);
  cairo_show_text(cr, yName);
  cairo_restore(cr);
  cairo_set_font_size(cr, 15);
  cairo_move_to(cr, Left, 30);
  cairo_show_text(cr, plot.Title.c_str());
}

std::string Write(const ErrorPlot& plot, const std::string& path) {
  const std::string name = Lower(path);
  cairo_surface_t* surface = nullptr;
  const bool png = EndsWith(name, ".png");
  if (EndsWith(name, ".svg"))
    surface = cairo_svg_surface_create(path.c_str(), Width, Height);
  else if (EndsWith(name, ".pdf"))
    surface = cairo_pdf_surface_create(path.c_str(), Width, Height);
  else if (png)
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  else
    return "the plot's file name must end in .svg, .png or .pdf";
  // Cairo hands back a surface object even on failure, with the reason in its status, so this test
  // replaces one for null.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    const std::string why = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return "cannot write " + path + " (" + why + ")";
  }
  cairo_t* cr = cairo_create(surface);
  Draw(cr, plot);
  cairo_destroy(cr);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  // An image surface lives in memory and needs this explicit write, before the finish; SVG and PDF
  // output is completed by cairo_surface_finish, so their status is read after it.
  if (png) status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    return "cannot write " + path + " (" + cairo_status_to_string(status) + ")";
  return {};
}

}  // namespace
}  // namespace loaded_cairo

// Two points are the least that span a temperature range for px to divide by, and Draw reads both
// lists with one index.
std::string WriteErrorPlot(const ErrorPlot& plot, const std::string& path) {
  if (plot.Temperature.size() < 2 || plot.Temperature.size() != plot.Error.size())
    return "no error curve to plot";
  if (std::string why = loaded_cairo::LoadCairo(); !why.empty()) return why;
  return loaded_cairo::Write(plot, path);
}

void ReleasePlotFonts() {
  loaded_cairo::ReleaseCairoFonts();
}
