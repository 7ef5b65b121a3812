// The geometry and drawing of an edit field: its lines, where each character sits with the
// field's font and alignment, scrolling to the caret, and painting text, selection and caret.
#pragma once

#include <string>
#include <vector>

#include "platform/Windows.h"
#include "platform/controls/EditBuffer.h"

namespace controls {

struct EditState {
  EditBuffer Buffer;
  int ScrollX = 0;  // pixels of the text scrolled out at the left
  int TopLine = 0;  // first line shown (multi-line)
  bool Focused = false;
  bool Tracking = false;
  HFONT Font = nullptr;
  HWND Combo = nullptr;  // the combo box this is the edit field of
};

struct Line {
  int Start = 0;
  int End = 0;  // before the line break
};

// The rectangle text may occupy and the line height, measured with the field's font.
struct Layout {
  RECT Text;
  int LineHeight = 13;
};

bool IsMultiLine(HWND window);
bool IsReadOnly(HWND window);
// Lines end at CR LF (the form the field hands out) or at a lone LF.
std::vector<Line> SplitLines(const std::string& text, bool multiLine);
int LineOf(const std::vector<Line>& lines, int position);
Layout LayoutOf(HWND window, HDC dc);
int PrefixWidth(HDC dc, const std::string& text, const Line& line, int position);
// Where the line's first character is drawn: aligned when the line fits, scrolled otherwise.
int LineOrigin(HWND window, EditState* state, HDC dc, const Layout& layout, const Line& line);
// Keeps the caret inside the visible text, scrolling sideways (and down for multi-line).
void ScrollToCaret(HWND window, EditState* state);
// The text position nearest to a point of the client area.
int PositionAt(HWND window, EditState* state, POINT point);
void PaintEdit(HWND window, EditState* state);

}  // namespace controls
