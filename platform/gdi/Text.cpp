// Text in Windows-1250 drawn and measured with the context's font: TextOutA, DrawTextA with
// alignment, word breaks and '&' prefixes, and the text extent and metrics.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "text/CodePage1250.h"
#include "platform/gdi/DeviceContext.h"

using codepage::UnicodeFromCp1250;

using namespace platform;

namespace {

// Without a font (none installed) text still takes room, so layouts stay sound.
constexpr int kFallbackAdvance = 6;
constexpr FontMetrics kFallbackMetrics{11, 2, 13};

bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

int AdvanceOf(FontFace* face, unsigned char byte) {
  char32_t c = UnicodeFromCp1250(byte);
  if (IsControl(c)) return 0;
  if (!face) return kFallbackAdvance;
  const Glyph* glyph = FontFaceGlyph(face, c);
  return glyph ? glyph->Advance : 0;
}

FontMetrics MetricsOf(FontFace* face) {
  return face ? FontFaceMetrics(face) : kFallbackMetrics;
}

// The average width of the letters A to Z and a to z, as dialog units are measured.
int AverageWidth(FontFace* face) {
  int letters = 0;
  for (int c = 'A'; c <= 'Z'; ++c) letters += AdvanceOf(face, static_cast<unsigned char>(c));
  for (int c = 'a'; c <= 'z'; ++c) letters += AdvanceOf(face, static_cast<unsigned char>(c));
  return (letters + 26) / 52;
}

// How far one character moves the pen that stands `offset` pixels into the line. With tab
// stops (every `tabStop` pixels) a tab moves to the next one; without, it takes no room.
int StepOf(FontFace* face, unsigned char byte, int offset, int tabStop) {
  if (byte == '\t' && tabStop > 0) return (offset / tabStop + 1) * tabStop - offset;
  return AdvanceOf(face, byte);
}

int WidthOf(FontFace* face, const char* text, std::size_t length, int tabStop = 0) {
  int width = 0;
  for (std::size_t i = 0; i < length; ++i) {
    width += StepOf(face, static_cast<unsigned char>(text[i]), width, tabStop);
  }
  return width;
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
    unsigned mixed = (a * (255 - coverage) + b * coverage + 127) / 255;
    result |= mixed << shift;
  }
  return result;
}

// The device rectangle a piece of text may cover: the drawable area, narrowed to `limit`
// (context coordinates).
RECT Narrowed(HDC dc, const RECT* limit) {
  RECT area = DrawableArea(dc);
  if (!limit) return area;
  RECT deviceLimit = DeviceRect(dc, *limit);
  RECT both;
  if (!IntersectRect(&both, &area, &deviceLimit)) SetRectEmpty(&both);
  return both;
}

// A glyph with its pen position and baseline given in device pixels.
void DrawGlyph(HDC dc, const Glyph& glyph, int penX, int baseline, const RECT& area,
               std::uint32_t colour) {
  for (int row = 0; row < glyph.Rows; ++row) {
    int sy = baseline - glyph.Top + row;
    if (sy < area.top || sy >= area.bottom) continue;
    for (int col = 0; col < glyph.Width; ++col) {
      int sx = penX + glyph.Left + col;
      if (sx < area.left || sx >= area.right) continue;
      unsigned coverage = glyph.Coverage[static_cast<std::size_t>(row) * glyph.Width + col];
      if (coverage == 0) continue;
      std::uint32_t& p = dc->Target->Pixels[static_cast<std::size_t>(sy) * dc->Target->Width + sx];
      p = Blend(p, colour, coverage);
    }
  }
}

// One line of text with its top-left at (x, y) in context coordinates. `underline` marks the
// characters drawn with a line under them (the '&' prefixes); it may be empty. `area` is in
// device pixels.
//
// The line is laid out with the font at its own size, whatever the surface's scale, so that
// every measurement the controls make holds on any screen; on a scaled surface each glyph is
// then drawn by the same face at the scaled size, its pen placed at the scaled layout position,
// so the letters are sharp and stand exactly where the layout put them.
void DrawRun(HDC dc, int x, int y, const char* text, std::size_t length,
             const std::vector<bool>& underline, const RECT& area, int tabStop = 0) {
  FontFace* face = FaceOf(dc);
  const int scale = ScaleOf(dc);
  FontFace* drawing = FontFaceAtScale(face, scale);
  FontMetrics metrics = MetricsOf(face);
  if (dc->BackgroundMode == OPAQUE) {
    RECT cell{x, y, x + WidthOf(face, text, length, tabStop), y + metrics.Height};
    FillSurfaceRectWithin(dc, cell, SurfacePixelFromColour(dc->Background), area);
  }
  std::uint32_t colour = SurfacePixelFromColour(dc->Text);
  int penX = x;
  const int baseline = y + metrics.Ascent;
  const int deviceBaseline = (baseline + dc->Origin.y) * scale;
  for (std::size_t i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    int advance = StepOf(face, byte, penX - x, tabStop);
    char32_t c = UnicodeFromCp1250(byte);
    if (drawing && !IsControl(c)) {
      if (const Glyph* glyph = FontFaceGlyph(drawing, c))
        DrawGlyph(dc, *glyph, (penX + dc->Origin.x) * scale, deviceBaseline, area, colour);
    }
    if (i < underline.size() && underline[i]) {
      RECT line{penX, baseline + 1, penX + advance, baseline + 2};
      FillSurfaceRectWithin(dc, line, colour, area);
    }
    penX += advance;
  }
}

// Text as DrawTextA shows it: the '&' prefixes taken out, with the letter after each marked.
struct ShownText {
  std::string Text;
  std::vector<bool> Underline;
};

ShownText StripPrefixes(const char* text, std::size_t length, bool prefixes) {
  ShownText shown;
  for (std::size_t i = 0; i < length; ++i) {
    bool mark = false;
    if (prefixes && text[i] == '&') {
      if (++i == length) break;  // a lone '&' at the end shows nothing
      mark = text[i] != '&';
    }
    shown.Text += text[i];
    shown.Underline.push_back(mark);
  }
  return shown;
}

struct Line {
  std::size_t Start = 0;
  std::size_t Length = 0;
  int Width = 0;
};

// Lines at the line ends of the text, each broken further between words where it would be
// wider than `width` when word breaks are asked for. A word wider than the whole line stays in
// one piece.
std::vector<Line> BreakLines(FontFace* face, const std::string& text, bool singleLine,
                             bool wordBreak, int width, int tabStop) {
  std::vector<Line> lines;
  auto measure = [&](std::size_t start, std::size_t length) {
    return WidthOf(face, text.data() + start, length, tabStop);
  };
  auto add = [&](std::size_t start, std::size_t end) {
    lines.push_back(Line{start, end - start, measure(start, end - start)});
  };
  std::size_t start = 0;
  while (true) {
    std::size_t end = singleLine ? text.size() : text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t contentEnd = end;
    if (!singleLine && contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
    if (!wordBreak || singleLine) {
      add(start, contentEnd);
    } else {
      std::size_t lineStart = start;
      while (true) {
        // Take words while they fit; the spaces at a break belong to no line.
        std::size_t lineEnd = lineStart, scan = lineStart;
        while (scan < contentEnd) {
          std::size_t wordEnd = scan;
          while (wordEnd < contentEnd && text[wordEnd] == ' ') ++wordEnd;
          while (wordEnd < contentEnd && text[wordEnd] != ' ') ++wordEnd;
          if (lineEnd != lineStart && measure(lineStart, wordEnd - lineStart) > width) break;
          lineEnd = scan = wordEnd;
        }
        add(lineStart, lineEnd);
        lineStart = lineEnd;
        while (lineStart < contentEnd && text[lineStart] == ' ') ++lineStart;
        if (lineStart >= contentEnd) break;
      }
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!IsLiveDC(dc) || length < 0 || (!text && length > 0)) return FALSE;
  if (dc->Target) DrawRun(dc, x, y, text, static_cast<std::size_t>(length), {}, DrawableArea(dc));
  return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!IsLiveDC(dc) || !rect || (!text && length != 0)) return 0;
  std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
  FontFace* face = FaceOf(dc);
  int lineHeight = MetricsOf(face).Height;
  bool singleLine = (format & DT_SINGLELINE) != 0;
  ShownText shown = StripPrefixes(text, size, (format & DT_NOPREFIX) == 0);
  int tabStop = (format & DT_EXPANDTABS) ? 8 * AverageWidth(face) : 0;
  std::vector<Line> lines = BreakLines(face, shown.Text, singleLine, (format & DT_WORDBREAK) != 0,
                                       rect->right - rect->left, tabStop);
  int height = static_cast<int>(lines.size()) * lineHeight;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.Width);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (singleLine && (format & DT_VCENTER)) {
    top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  } else if (singleLine && (format & DT_BOTTOM)) {
    top = rect->bottom - lineHeight;
  }
  if (dc->Target) {
    RECT area = Narrowed(dc, (format & DT_NOCLIP) ? nullptr : rect);
    int y = top;
    for (const Line& line : lines) {
      int x = rect->left;
      if (format & DT_CENTER) {
        x = rect->left + (rect->right - rect->left - line.Width) / 2;
      } else if (format & DT_RIGHT) {
        x = rect->right - line.Width;
      }
      std::vector<bool> underline(
          shown.Underline.begin() + static_cast<std::ptrdiff_t>(line.Start),
          shown.Underline.begin() + static_cast<std::ptrdiff_t>(line.Start + line.Length));
      DrawRun(dc, x, y, shown.Text.data() + line.Start, line.Length, underline, area, tabStop);
      y += lineHeight;
    }
  }
  if (format & (DT_VCENTER | DT_BOTTOM)) return top + height - rect->top;
  return height;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  if (!IsLiveDC(dc) || !size || length < 0 || (!text && length > 0)) return FALSE;
  FontFace* face = FaceOf(dc);
  size->cx = WidthOf(face, text, static_cast<std::size_t>(length));
  size->cy = MetricsOf(face).Height;
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
  if (!IsLiveDC(dc) || !metrics) return FALSE;
  FontFace* face = FaceOf(dc);
  FontMetrics m = MetricsOf(face);
  int widest = 0;
  for (int c = 0x20; c <= 0xFF; ++c)
    widest = std::max(widest, AdvanceOf(face, static_cast<unsigned char>(c)));
  *metrics = TEXTMETRICA{};
  metrics->tmHeight = m.Height;
  metrics->tmAscent = m.Ascent;
  metrics->tmDescent = m.Descent;
  metrics->tmInternalLeading = 0;
  metrics->tmExternalLeading = 0;
  metrics->tmAveCharWidth = AverageWidth(face);
  metrics->tmMaxCharWidth = widest;
  return TRUE;
}
