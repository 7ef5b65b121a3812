// What every predefined control shares: its per-window record, the messages all of them answer
// alike, the paint set-up, notifications to the parent, the colour request, the client edge,
// text arguments and measuring, and the classic drawing pieces.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Windows.h"

namespace controls {

// The state of each control window, found from the handle alone: the framework subclasses the
// controls and calls the class procedure through CallWindowProcA, so nothing but the handle
// reaches it. A record lives from the first creation message until WM_NCDESTROY (or WM_DESTROY
// when that is the last message the window gets).
template <typename State>
class WindowStates {
 public:
  State* Find(HWND window) {
    auto found = states_.find(window);
    return found == states_.end() ? nullptr : found->second.get();
  }
  State* Create(HWND window) {
    auto& slot = states_[window];
    if (!slot) slot = std::make_unique<State>();
    return slot.get();
  }
  void Remove(HWND window) { states_.erase(window); }
  // The record a class procedure works on for `message`: made at the first creation message.
  // Null while the window has none (before WM_NCCREATE, after its destruction): the message
  // then gets plain default processing.
  State* ForMessage(HWND window, UINT message) {
    State* state = Find(window);
    if (state == nullptr && (message == WM_NCCREATE || message == WM_CREATE)) {
      state = Create(window);
    }
    return state;
  }

 private:
  std::unordered_map<HWND, std::unique_ptr<State>> states_;
};

// The whole window is drawn again at the next paint.
void Repaint(HWND window);
// WM_SETTEXT for the classes whose text is the window text: stored by the default procedure,
// then shown.
LRESULT SetTextAndRepaint(HWND window, WPARAM wParam, LPARAM lParam);
// WM_SETFONT for the classes that only draw with the font: kept, and shown when asked.
template <typename State>
LRESULT SetFont(HWND window, State* state, WPARAM font, LPARAM redraw) {
  state->Font = reinterpret_cast<HFONT>(font);
  if (redraw) Repaint(window);
  return 0;
}

// The messages every control answers the same way. A class procedure hands over those it has
// nothing of its own to do for:
//   WM_NCDESTROY, WM_DESTROY  the record goes (the last message may be either), then the
//                             default processing;
//   WM_ERASEBKGND             nothing is erased: the paint fills every pixel the control owns;
//   WM_ENABLE, WM_SIZE        drawn again, greyed or not, at the new size;
//   WM_SETTEXT                the window text, stored and shown;
//   WM_SETFONT, WM_GETFONT    the font the control draws with.
// Any other message gets the default processing.
template <typename State>
LRESULT CommonMessage(WindowStates<State>& states, HWND window, State* state, UINT message,
                      WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCDESTROY:
    case WM_DESTROY:
      states.Remove(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
    case WM_SIZE:
      Repaint(window);
      return 0;
    case WM_SETTEXT:
      return SetTextAndRepaint(window, wParam, lParam);
    case WM_SETFONT:
      return SetFont(window, state, wParam, lParam);
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->Font);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The set-up every control's WM_PAINT starts with: the context of BeginPaint with the control's
// font selected (the context's default when it has none), and the client rectangle. EndPaint
// when the scope ends. Dc is null when there is nothing to paint on.
class ControlPaint {
 public:
  ControlPaint(HWND window, HFONT font);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;

  HDC Dc = nullptr;
  RECT Client{};

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

DWORD StyleOf(HWND window);
DWORD ExStyleOf(HWND window);

// WM_COMMAND to the parent: the id in the low word, the code in the high word, the control's
// handle in LPARAM.
void NotifyParent(HWND control, WORD code);

// Sends a WM_CTLCOLOR* request to the parent and answers the brush to fill with. The context
// carries the default colours of the request before it goes out; a parent that answers no brush
// gets the defaults back. The text is drawn transparently over the brush.
HBRUSH RequestColours(HWND control, HDC dc, UINT message);
// The same request sent on behalf of `control` to an explicit parent (the drop-down list
// answers for its combo box).
HBRUSH RequestColoursFrom(HWND parent, HWND control, HDC dc, UINT message);

// The sunken edge of WS_EX_CLIENTEDGE (and of WS_BORDER, shown the same way on the classic 3-D
// desktop). The control draws it inside its own rectangle when the window manager gives the
// control no frame of its own (client rectangle = window rectangle); the result is its width.
int SelfDrawnEdge(HWND window);
void DrawSunkenEdge(HDC dc, RECT rect);
// The client rectangle less the self-drawn edge: where the control's own content goes.
RECT InsideEdge(HWND window);
// The self-drawn edge round `client`, when the control has one.
void DrawSelfDrawnEdge(HWND window, HDC dc, RECT client);

// A raised square in the push-button manner: white and light grey at the top-left, black and
// dark grey at the bottom-right, face filled.
void DrawRaisedFrame(HDC dc, RECT rect);
// The pushed-in look of the same square: a dark grey line inside a black one, face filled.
void DrawPushedFrame(HDC dc, RECT rect);
void FillSolid(HDC dc, RECT rect, COLORREF colour);

// Text measured with the control's font (or the context's default when none was set).
struct FontUse {
  HDC Dc = nullptr;
  HWND Window = nullptr;
  HGDIOBJ Previous = nullptr;
  FontUse(HWND window, HFONT font);
  ~FontUse();
  FontUse(const FontUse&) = delete;
  FontUse& operator=(const FontUse&) = delete;
};
int TextWidth(HDC dc, const char* text, int length);
int LineHeight(HDC dc);

// Text in the disabled manner: a white copy one pixel down and right under a grey one.
void DrawGreyedText(HDC dc, const char* text, int length, RECT rect, UINT format);
// A control's text as it shows, in the context's colour when enabled, greyed when not.
void DrawControlText(HDC dc, const std::string& text, RECT rect, UINT format, bool enabled);

// The window text as the window manager holds it.
std::string WindowText(HWND window);

// A text argument of a message (WM_SETTEXT, EM_REPLACESEL, LB_ADDSTRING, ...); null is empty.
std::string TextArgument(LPARAM text);
// An index argument of a message: the WPARAM read as the signed number it carries (−1 too).
int IndexArgument(WPARAM index);
// WM_GETTEXT's answer from a control's own text: at most size − 1 bytes and the terminating
// zero into the buffer; the number of bytes copied.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer);

// Case-insensitive comparison of Windows-1250 text, as list searches and sorting use it.
unsigned char FoldCase(unsigned char c);
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EqualsNoCase(const std::string& a, const std::string& b);

bool KeyIsDown(int virtualKey);

}  // namespace controls
