// What every predefined control shares: its per-window record, notifications to the parent,
// the colour request, the client edge, text measuring, and the classic drawing pieces.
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

// The window text as the window manager holds it.
std::string WindowText(HWND window);

// Case-insensitive comparison of Windows-1250 text, as list searches and sorting use it.
unsigned char FoldCase(unsigned char c);
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EqualsNoCase(const std::string& a, const std::string& b);

bool KeyIsDown(int virtualKey);

}  // namespace controls
