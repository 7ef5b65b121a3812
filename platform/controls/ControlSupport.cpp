// Shared pieces of the predefined controls: the paint set-up, notifications, colour requests,
// edges, text.
#include "platform/controls/ControlSupport.h"

#include <algorithm>
#include <vector>

namespace controls {

// Gives the controls their shared painting, measuring, text and parent-message helpers.
// ControlPaint and FontUse borrow a device context for the length of a scope, the first for
// WM_PAINT and the second for measuring, and return it in their destructors. SelfDrawnEdge decides
// whether a control draws its own border, and InsideEdge and DrawSelfDrawnEdge both follow it, so
// the room left free matches the edge drawn. Text comparisons rest on FoldCase, byte by byte.
// Repaint only marks the window, and the drawing comes with a later WM_PAINT.
void Repaint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT SetTextAndRepaint(HWND window, WPARAM wParam, LPARAM lParam) {
  // The default procedure is called directly, so a control can use this as its own WM_SETTEXT
  // answer without calling itself again.
  LRESULT result = DefWindowProcA(window, WM_SETTEXT, wParam, lParam);
  Repaint(window);
  return result;
}

ControlPaint::ControlPaint(HWND window, HFONT font) : window_(window) {
  Dc = BeginPaint(window, &paint_);
  // Without a context, Client is not read from the window, so callers test Dc before they draw.
  if (Dc == nullptr) return;
  if (font != nullptr) SelectObject(Dc, font);
  GetClientRect(window, &Client);
}

// A paint that got no context is not ended either.
ControlPaint::~ControlPaint() {
  if (Dc != nullptr) EndPaint(window_, &paint_);
}

DWORD StyleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

DWORD ExStyleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
}

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  WORD id = static_cast<WORD>(GetDlgCtrlID(control));
  // Sent and not posted: the parent's handler has finished when this returns and may have
  // destroyed the control, so callers check before they touch it again.
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

namespace {

// The colours a request starts with: edits and lists are black on white, everything else black
// on the grey face.
void SetDefaultColours(HDC dc, UINT message) {
  bool onWhite = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(onWhite ? COLOR_WINDOW : COLOR_BTNFACE));
}

HBRUSH DefaultBrush(UINT message) {
  bool onWhite = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  return GetSysColorBrush(onWhite ? COLOR_WINDOW : COLOR_BTNFACE);
}

}  // namespace

HBRUSH RequestColoursFrom(HWND parent, HWND control, HDC dc, UINT message) {
  // The defaults are set before the parent is asked, so a handler that changes only the text
  // colour keeps a fitting background.
  SetDefaultColours(dc, message);
  HBRUSH brush = nullptr;
  if (parent != nullptr) {
    brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(control)));
  }
  if (brush == nullptr) {
    // A parent that returns no brush may still have changed the colours, so they are set again to
    // match the default brush.
    SetDefaultColours(dc, message);
    brush = DefaultBrush(message);
  }
  SetBkMode(dc, TRANSPARENT);
  // The caller must not delete this brush: it is either the parent's own or a shared system brush.
  return brush;
}

HBRUSH RequestColours(HWND control, HDC dc, UINT message) {
  return RequestColoursFrom(GetParent(control), control, dc, message);
}

int SelfDrawnEdge(HWND window) {
  bool edged = (ExStyleOf(window) & WS_EX_CLIENTEDGE) != 0 || (StyleOf(window) & WS_BORDER) != 0;
  if (!edged) return 0;
  RECT outer;
  RECT client;
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return 0;
  // Equal window and client sizes mean that the window manager drew no frame, so the control draws
  // the 2 pixels itself. A window of 100 by 21 with a client area of 100 by 21 gives 2; with a
  // client area of 96 by 17 it gives 0, or the border would appear twice.
  bool managerFramed = (outer.right - outer.left) != (client.right - client.left) ||
                       (outer.bottom - outer.top) != (client.bottom - client.top);
  return managerFramed ? 0 : 2;
}

RECT InsideEdge(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  int edge = SelfDrawnEdge(window);
  // Negative amounts shrink the rectangle: 100 by 21 with an edge of 2 becomes 2, 2, 98, 19.
  InflateRect(&client, -edge, -edge);
  return client;
}

void DrawSelfDrawnEdge(HWND window, HDC dc, RECT client) {
  if (SelfDrawnEdge(window) > 0) DrawSunkenEdge(dc, client);
}

void FillSolid(HDC dc, RECT rect, COLORREF colour) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  // This brush was created here, unlike the system brushes used elsewhere, and would leak on each
  // call if it were kept.
  DeleteObject(brush);
}

namespace {

// One-pixel lines of a bevel: `topLeft` along the top and left, `bottomRight` along the bottom
// and right, the bottom-right pair drawn last so it owns the two far corners.
void Bevel(HDC dc, RECT r, int topLeft, int bottomRight) {
  // A bevel needs a pixel for each side, so smaller rectangles are left undrawn. This also turns
  // away the inverted ones that Inset can produce.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  HBRUSH light = GetSysColorBrush(topLeft);
  HBRUSH dark = GetSysColorBrush(bottomRight);
  RECT top{r.left, r.top, r.right - 1, r.top + 1};
  RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
  FillRect(dc, &top, light);
  FillRect(dc, &left, light);
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  RECT right{r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &bottom, dark);
  FillRect(dc, &right, dark);
}

// Does not check the size: a rectangle 3 wide inset by 2 runs from 2 to 1. Callers filling the
// result test it first.
RECT Inset(RECT r, int by) {
  return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

// Two bevels of one pixel, one inside the other, make up the 2 pixels that SelfDrawnEdge reports.
void DrawSunkenEdge(HDC dc, RECT rect) {
  Bevel(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  Bevel(dc, Inset(rect, 1), COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

void DrawRaisedFrame(HDC dc, RECT rect) {
  // The face starts inside the two frame lines, and is skipped when the rectangle is too small to
  // have one.
  RECT face = Inset(rect, 2);
  if (face.right > face.left && face.bottom > face.top) {
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
  }
  Bevel(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
  Bevel(dc, Inset(rect, 1), COLOR_3DLIGHT, COLOR_BTNSHADOW);
}

void DrawPushedFrame(HDC dc, RECT rect) {
  RECT face = Inset(rect, 2);
  if (face.right > face.left && face.bottom > face.top) {
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
  }
  // The pressed look uses the same dark colour on all four sides, without the light edge that
  // makes the raised frame stand out.
  FrameRect(dc, &rect, GetSysColorBrush(COLOR_3DDKSHADOW));
  RECT inner = Inset(rect, 1);
  FrameRect(dc, &inner, GetSysColorBrush(COLOR_BTNSHADOW));
}

FontUse::FontUse(HWND window, HFONT font) : Window(window) {
  Dc = GetDC(window);
  if (Dc != nullptr && font != nullptr) Previous = SelectObject(Dc, font);
}

FontUse::~FontUse() {
  if (Dc == nullptr) return;
  // The earlier font goes back before the context is released, so the control's font is not left
  // selected in it and can be deleted by its owner.
  if (Previous != nullptr) SelectObject(Dc, Previous);
  ReleaseDC(Window, Dc);
}

// Without a context (no surface behind the window yet) the measures fall back to the classic
// dialog font's average cell, so the logic still has sizes to work with.
int TextWidth(HDC dc, const char* text, int length) {
  if (length <= 0) return 0;
  SIZE size;
  if (dc != nullptr && GetTextExtentPoint32A(dc, text, length, &size)) return size.cx;
  // Six pixels a character: a text of 6 characters measures 36.
  return 6 * length;
}

int LineHeight(HDC dc) {
  TEXTMETRICA metrics;
  if (dc != nullptr && GetTextMetricsA(dc, &metrics) && metrics.tmHeight > 0) {
    return metrics.tmHeight;
  }
  return 13;
}

void DrawGreyedText(HDC dc, const char* text, int length, RECT rect, UINT format) {
  COLORREF before = GetTextColor(dc);
  int mode = SetBkMode(dc, TRANSPARENT);
  RECT shadow = rect;
  // The light copy goes first, one pixel lower right, so the grey text drawn next lies on top of
  // it.
  OffsetRect(&shadow, 1, 1);
  SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawTextA(dc, text, length, &shadow, format);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(dc, text, length, &rect, format);
  // The colour and background mode are put back, so the caller can go on drawing with its own
  // settings.
  SetTextColor(dc, before);
  SetBkMode(dc, mode);
}

void DrawControlText(HDC dc, const std::string& text, RECT rect, UINT format, bool enabled) {
  if (text.empty()) return;
  int length = static_cast<int>(text.size());
  if (enabled) {
    DrawTextA(dc, text.c_str(), length, &rect, format);
  } else {
    DrawGreyedText(dc, text.c_str(), length, rect, format);
  }
}

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(window, buffer.data(), length + 1);
  // Uses the number of characters really copied, which can be lower than the length asked for
  // beforehand; a failed copy gives an empty string.
  return std::string(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)));
}

std::string TextArgument(LPARAM text) {
  const char* value = reinterpret_cast<const char*>(text);
  return value != nullptr ? std::string(value) : std::string();
}

int IndexArgument(WPARAM index) {
  // Goes through the signed type, so a -1 passed in a WPARAM comes back as -1 and not as a large
  // positive index.
  return static_cast<int>(static_cast<LONG_PTR>(index));
}

LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (out == nullptr || size == 0) return 0;
  // The size includes the closing zero: "Hello" into a buffer of 4 gives "Hel" and returns 3. A
  // size of 0 has to be turned away above, because size - 1 would wrap to a huge count.
  std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.data(), count, out);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

// Maps one byte to one byte by fixed rules, so the result does not depend on the system's language
// settings. Bytes without a rule come back unchanged.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A:  // S caron
    case 0x8C:  // S acute
    case 0x8D:  // T caron
    case 0x8E:  // Z caron
    case 0x8F:  // Z acute
      return static_cast<unsigned char>(c + 0x10);
    case 0xA3:  // L stroke
      return 0xB3;
    case 0xA5:  // A ogonek
      return 0xB9;
    case 0xAA:  // S cedilla
      return 0xBA;
    case 0xAF:  // Z dot
      return 0xBF;
    case 0xBC:  // L caron
      return 0xBE;
    default:
      break;
  }
  // Capitals in this range lie 0x20 below their small letters, so 0xC0 becomes 0xE0; 0xD7 is left
  // as it is.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  return c;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned values, so bytes from 0x80 up sort after the ASCII letters instead of
    // before them. The order is that of the folded byte values and not a dictionary's.
    unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one text begins with the other, the shorter comes first: "Ab" against "abc" gives -1.
  return a.size() < b.size() ? -1 : 1;
}

// An empty prefix matches every text, including an empty one.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(text[i])) !=
        FoldCase(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  // With equal lengths, a matching prefix is the whole text.
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool KeyIsDown(int virtualKey) {
  // The high bit tells whether the key is down; the low bit, the toggle state of keys such as Caps
  // Lock, is masked out. GetKeyState answers for the moment of the message being handled, not for
  // the keyboard right now.
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace controls
