// The geometry and drawing of the edit field.
#include "platform/controls/EditView.h"

#include <algorithm>

#include "platform/controls/ControlSupport.h"

namespace controls {

// Measures, scrolls, hit-tests and paints an entry field from the text and view state in its
// EditState. ScrollToCaret, PositionAt and PaintEdit each split the text into lines again, take
// the layout for the field's font and turn text positions into pixels with PrefixWidth. ScrollX
// and TopLine tie them together: ScrollToCaret sets both and the other two read them, so it has to
// run after a caret move and before the repaint for the caret to be in view.
bool IsMultiLine(HWND window) {
  return (StyleOf(window) & ES_MULTILINE) != 0;
}
bool IsReadOnly(HWND window) {
  return (StyleOf(window) & ES_READONLY) != 0;
}

// There is at least one line even for empty text, so callers may index the result without a check.
// "ab\r\nc" gives {0,2} and {4,5}; text that ends in a line break gives an empty last line.
std::vector<Line> SplitLines(const std::string& text, bool multiLine) {
  std::vector<Line> lines;
  int length = static_cast<int>(text.size());
  if (!multiLine) {
    lines.push_back(Line{0, length});
    return lines;
  }
  int start = 0;
  for (int i = 0; i < length; ++i) {
    if (text[static_cast<std::size_t>(i)] != '\n') continue;
    // Testing i > start keeps the look back for a CR inside the current line, and off index -1
    // when the text begins with LF.
    int end = (i > start && text[static_cast<std::size_t>(i) - 1] == '\r') ? i - 1 : i;
    lines.push_back(Line{start, end});
    start = i + 1;
  }
  lines.push_back(Line{start, length});
  return lines;
}

int LineOf(const std::vector<Line>& lines, int position) {
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
    if (position >= lines[static_cast<std::size_t>(i)].Start) return i;
  }
  return 0;
}

Layout LayoutOf(HWND window, HDC dc) {
  Layout layout;
  RECT client;
  GetClientRect(window, &client);
  int edge = SelfDrawnEdge(window);
  layout.LineHeight = LineHeight(dc);
  layout.Text = client;
  InflateRect(&layout.Text, -(edge + 1), -edge);
  if (!IsMultiLine(window)) {
    int room = layout.Text.bottom - layout.Text.top;
    // A single line is centred in the height: 20 pixels of room and a line height of 13 put it 3
    // down. When the field is too low for the line, the line stays at the top edge.
    int top = layout.Text.top + std::max(0, (room - layout.LineHeight) / 2);
    layout.Text.top = top;
    layout.Text.bottom = top + layout.LineHeight;
  } else {
    layout.Text.top += 1;
  }
  return layout;
}

int PrefixWidth(HDC dc, const std::string& text, const Line& line, int position) {
  // Positions outside the line measure as its nearer end, so a position within the line break gets
  // the full line width.
  int count = std::clamp(position, line.Start, line.End) - line.Start;
  return TextWidth(dc, text.data() + line.Start, count);
}

int LineOrigin(HWND window, EditState* state, HDC dc, const Layout& layout, const Line& line) {
  const std::string& text = state->Buffer.Text();
  int width = layout.Text.right - layout.Text.left;
  int lineWidth = TextWidth(dc, text.data() + line.Start, line.End - line.Start);
  int offset = 0;
  if (lineWidth < width) {
    DWORD align = StyleOf(window) & (ES_CENTER | ES_RIGHT);
    // The pixel left free at the right holds the caret bar when the caret stands after the last
    // character.
    if (align == ES_RIGHT) offset = width - lineWidth - 1;
    if (align == ES_CENTER) offset = (width - lineWidth) / 2;
  }
  return layout.Text.left + offset - state->ScrollX;
}

void ScrollToCaret(HWND window, EditState* state) {
  FontUse font(window, state->Font);
  Layout layout = LayoutOf(window, font.Dc);
  const std::string& text = state->Buffer.Text();
  bool multiLine = IsMultiLine(window);
  std::vector<Line> lines = SplitLines(text, multiLine);
  int caret = state->Buffer.Caret();
  const Line& line = lines[static_cast<std::size_t>(LineOf(lines, caret))];
  int width = layout.Text.right - layout.Text.left;
  bool scrolls = multiLine || (StyleOf(window) & ES_AUTOHSCROLL) != 0;
  if (!scrolls) {
    state->ScrollX = 0;
  } else {
    int caretX = PrefixWidth(font.Dc, text, line, caret);
    int lineWidth = TextWidth(font.Dc, text.data() + line.Start, line.End - line.Start);
    // This is the same test LineOrigin uses for alignment, so an aligned caret line is never
    // scrolled as well. ScrollX serves all lines but follows the line with the caret.
    if (lineWidth < width) {
      state->ScrollX = 0;
    } else if (caretX - state->ScrollX > width - 1) {
      // Scrolling goes a quarter of the width further than needed, so that the next few characters
      // don't scroll again. With width 100 and the caret at 150, ScrollX goes from 0 to 76.
      state->ScrollX = caretX - width + 1 + width / 4;
    } else if (caretX < state->ScrollX) {
      state->ScrollX = std::max(0, caretX - width / 4);
    }
    // The limit lets the line's end and the one-pixel caret just fit: a line of 150 in a width of
    // 100 cuts 76 down to 51. It also pulls the view back when the line has become shorter.
    state->ScrollX = std::clamp(state->ScrollX, 0, std::max(0, lineWidth - width + 1));
  }
  if (multiLine) {
    int visible = std::max(1, (layout.Text.bottom - layout.Text.top) / layout.LineHeight);
    int caretLine = LineOf(lines, caret);
    if (caretLine < state->TopLine) state->TopLine = caretLine;
    if (caretLine >= state->TopLine + visible) state->TopLine = caretLine - visible + 1;
  } else {
    state->TopLine = 0;
  }
}

int PositionAt(HWND window, EditState* state, POINT point) {
  FontUse font(window, state->Font);
  Layout layout = LayoutOf(window, font.Dc);
  const std::string& text = state->Buffer.Text();
  std::vector<Line> lines = SplitLines(text, IsMultiLine(window));
  int row = state->TopLine + (point.y - layout.Text.top) / std::max(1, layout.LineHeight);
  // Integer division rounds towards zero, so a point just above the text would otherwise land on
  // the first line shown instead of the one before it.
  if (point.y < layout.Text.top) row = state->TopLine - 1;
  row = std::clamp(row, 0, static_cast<int>(lines.size()) - 1);
  const Line& line = lines[static_cast<std::size_t>(row)];
  int origin = LineOrigin(window, state, font.Dc, layout, line);
  int best = line.Start;
  int bestDistance = std::abs(point.x - origin);
  for (int position = line.Start + 1; position <= line.End; ++position) {
    int distance = std::abs(point.x - (origin + PrefixWidth(font.Dc, text, line, position)));
    // On a tie the earlier position stays: halfway across a character means before it. Points
    // beyond either side end up at the line's start or end.
    if (distance < bestDistance) {
      best = position;
      bestDistance = distance;
    }
  }
  return best;
}

namespace {

// ---- painting ------------------------------------------------------------------------------

void DrawRun(HDC dc, const std::string& text, int from, int to, int x, int y) {
  if (to > from) TextOutA(dc, x, y, text.data() + from, to - from);
}

void PaintLine(HDC dc, EditState* state, const Line& line, int origin, int y, int lineHeight,
               bool showSelection, COLORREF textColour) {
  const std::string& text = state->Buffer.Text();
  // Clamping gives each line its own share of a selection that spans several lines; a line outside
  // it gets an empty range.
  int selStart = std::clamp(state->Buffer.SelectionStart(), line.Start, line.End);
  int selEnd = std::clamp(state->Buffer.SelectionEnd(), line.Start, line.End);
  // With both ends at the line's end, the first run draws the whole line and the other two are
  // empty.
  if (!showSelection) selStart = selEnd = line.End;
  SetTextColor(dc, textColour);
  DrawRun(dc, text, line.Start, selStart, origin, y);
  if (selEnd > selStart) {
    int left = origin + PrefixWidth(dc, text, line, selStart);
    int right = origin + PrefixWidth(dc, text, line, selEnd);
    RECT band{left, y, right, y + lineHeight};
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawRun(dc, text, selStart, selEnd, left, y);
    SetTextColor(dc, textColour);
  }
  DrawRun(dc, text, selEnd, line.End, origin + PrefixWidth(dc, text, line, selEnd), y);
}

}  // namespace

void PaintEdit(HWND window, EditState* state) {
  ControlPaint paint(window, state->Font);
  HDC dc = paint.Dc;
  if (dc == nullptr) return;
  bool enabled = IsWindowEnabled(window) != FALSE;
  UINT request = (!enabled || IsReadOnly(window)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  // Inside a combo box the colours are asked of the combo box's parent, not of the combo box
  // itself.
  HWND colourParent = state->Combo != nullptr ? GetParent(state->Combo) : GetParent(window);
  HBRUSH brush = RequestColoursFrom(colourParent, window, dc, request);
  RECT inside = InsideEdge(window);
  FillRect(dc, &inside, brush);
  // Read after the colour request, because the parent may set the text colour in the DC while
  // answering, and before PaintLine changes it.
  COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);

  Layout layout = LayoutOf(window, dc);
  const std::string& text = state->Buffer.Text();
  bool multiLine = IsMultiLine(window);
  std::vector<Line> lines = SplitLines(text, multiLine);
  bool showSelection = state->Focused || (StyleOf(window) & ES_NOHIDESEL) != 0;
  int caret = state->Buffer.Caret();
  for (int row = state->TopLine; row < static_cast<int>(lines.size()); ++row) {
    int y = layout.Text.top + (row - state->TopLine) * layout.LineHeight;
    if (y >= inside.bottom) break;
    const Line& line = lines[static_cast<std::size_t>(row)];
    int origin = LineOrigin(window, state, dc, layout, line);
    PaintLine(dc, state, line, origin, y, layout.LineHeight, showSelection, textColour);
    bool caretHere = caret >= line.Start && caret <= line.End;
    if (state->Focused && caretHere && !state->Buffer.HasSelection()) {
      int x = origin + PrefixWidth(dc, text, line, caret);
      RECT bar{x, y, x + 1, y + layout.LineHeight};
      FillSolid(dc, bar, GetSysColor(COLOR_WINDOWTEXT));
    }
  }
  // Text scrolled past the sides is covered again by the margins and the edge.
  RECT leftMargin{inside.left, inside.top, layout.Text.left, inside.bottom};
  RECT rightMargin{layout.Text.right, inside.top, inside.right, inside.bottom};
  FillRect(dc, &leftMargin, brush);
  FillRect(dc, &rightMargin, brush);
  // The edge comes last because the text runs are as long as their lines and may have been drawn
  // across it.
  DrawSelfDrawnEdge(window, dc, paint.Client);
}

}  // namespace controls
