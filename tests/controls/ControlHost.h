// A top-level window on the headless display that holds controls under test, records the
// notifications they send, answers their colour requests, and acts as a person at the
// controls: clicks, drags, keys and typing, with the pixels of its surface to look at.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Windows.h"

struct Notice {
  int Id = 0;
  WORD Code = 0;
  HWND From = nullptr;
};

class ControlHost {
 public:
  ControlHost(int clientWidth = 400, int clientHeight = 300);
  ~ControlHost();
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  HWND Handle() const { return window_; }
  HWND Add(const char* className, const char* text, DWORD style, int x, int y, int width,
           int height, int id, DWORD exStyle = 0);

  // Input at the host's client coordinates. Clicks are spaced on the test clock so that two
  // clicks never pair up into a double click.
  void Click(int x, int y);
  void ClickCentre(HWND control);
  void Press(int x, int y);
  void MoveTo(int x, int y);
  void Release(int x, int y);
  void Key(int virtualKey);
  // The modifier is held while the key goes down and up, as a person's fingers do.
  void Chord(int modifier, int virtualKey);
  void Type(std::string_view text);
  // Where a window lies in the host's client coordinates (any window, also a popup).
  RECT RectInHost(HWND window) const;

  const std::vector<Notice>& Notices() const { return notices_; }
  std::vector<WORD> CodesFrom(HWND control) const;
  int Count(HWND control, WORD code) const;
  void ClearNotices() { notices_.clear(); }

  // The colour answer for one control's requests: a solid brush and the text colour.
  void AnswerColours(HWND control, COLORREF text, COLORREF background);
  // The WM_CTLCOLOR* requests each control has sent, in order.
  std::vector<UINT> ColourRequestsOf(HWND control) const;
  void ClearColourRequests() { colourRequests_.clear(); }

  // 0x00RRGGBB at a host client point, after every pending paint.
  std::uint32_t Pixel(int x, int y);
  // How many pixels of the rectangle (host client coordinates) have the colour.
  int CountPixels(RECT rect, std::uint32_t colour);
  // How many pixels lie within `tolerance` of the colour in every channel: glyphs are smoothed,
  // so text is counted by its nearly full-coloured pixels.
  int CountNear(RECT rect, std::uint32_t colour, int tolerance = 48);
  // The smallest rectangle holding the pixels of the colour, empty when there are none.
  RECT Bounds(RECT rect, std::uint32_t colour);

  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Answer {
    HBRUSH Brush = nullptr;
    COLORREF Text = 0;
    COLORREF Background = 0;
  };
  LRESULT OnColour(UINT message, HDC dc, HWND control);

  HWND window_ = nullptr;
  std::vector<Notice> notices_;
  std::map<HWND, Answer> answers_;
  std::vector<std::pair<HWND, UINT>> colourRequests_;
};

std::string TextOf(HWND window);
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}
