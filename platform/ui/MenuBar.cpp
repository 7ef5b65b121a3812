// How menus look: the titles of a menu bar and the rows of a drop-down, measured with the menu
// font, and both drawn in the classic look (the 3-D face, the highlight colour with white text,
// grey text embossed for grey items, the mnemonic underlined, a check mark, etched separators).
#include <algorithm>

#include "platform/ui/Menus.h"
#include "platform/ui/WindowManager.h"

namespace platform {
namespace {

constexpr int TitlePadding = 6;    // left and right of a bar title's text
constexpr int PopupBorder = 3;     // the raised edge and a line of face inside it
constexpr int CheckColumn = 17;    // left of the items' texts: the check mark's place
constexpr int RightColumn = 17;    // right of the accelerators' texts
constexpr int ShortcutGap = 16;    // between the longest label and the accelerators
constexpr int SeparatorHeight = 9;
constexpr int MinimumItemHeight = 17;
constexpr int MinimumPopupWidth = 80;
constexpr UINT LabelFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
constexpr UINT ShortcutFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;

// Measures and draws text with the menu font selected, putting the old font back after.
class FontSelection {
 public:
  explicit FontSelection(HDC dc) : dc_(dc), old_(SelectObject(dc, MenuFont())) {}
  ~FontSelection() { SelectObject(dc_, old_); }
  FontSelection(const FontSelection&) = delete;
  FontSelection& operator=(const FontSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

int TextWidth(HDC dc, const std::string& text, UINT format) {
  RECT r{0, 0, 10000, 100};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  return r.right - r.left;
}

int ItemHeight(HDC dc) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return std::max(MinimumItemHeight, static_cast<int>(metrics.tmHeight) + 4);
}

// Text drawn transparently in one colour.
void DrawIn(HDC dc, const std::string& text, RECT r, UINT format, COLORREF colour) {
  SetTextColor(dc, colour);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// A grey item's text is etched into the face: white one unit down and right, then grey.
void DrawLabel(HDC dc, const std::string& text, RECT r, UINT format, bool grey, bool lit) {
  if (!grey) {
    DrawIn(dc, text, r, format, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    return;
  }
  if (!lit) {
    RECT shadow = r;
    OffsetRect(&shadow, 1, 1);
    DrawIn(dc, text, shadow, format, GetSysColor(COLOR_3DHILIGHT));
  }
  DrawIn(dc, text, r, format, GetSysColor(COLOR_GRAYTEXT));
}

// The classic tick: a short stroke down to the right and a long one up, three units thick.
void DrawCheckMark(HDC dc, const RECT& column, COLORREF colour) {
  const int x = column.left + (column.right - column.left - 7) / 2;
  const int y = column.top + (column.bottom - column.top - 7) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  for (int k = 0; k < 3; ++k) {
    MoveToEx(dc, x, y + 2 + k, nullptr);
    LineTo(dc, x + 2, y + 4 + k);
    LineTo(dc, x + 7, y - 1 + k);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawSeparator(HDC dc, const RECT& row) {
  const int y = row.top + (row.bottom - row.top) / 2 - 1;
  RECT dark{row.left + 1, y, row.right - 1, y + 1};
  RECT light{row.left + 1, y + 1, row.right - 1, y + 2};
  FillRect(dc, &dark, GetSysColorBrush(COLOR_3DSHADOW));
  FillRect(dc, &light, GetSysColorBrush(COLOR_3DHILIGHT));
}

}  // namespace

HFONT MenuFont() {
  return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::vector<RECT> BarTitleRects(HWND topLevel) {
  std::vector<RECT> titles;
  WindowRecord* window = FindWindowRecord(topLevel);
  MenuRecord* menu = window ? FindMenu(window->Menu) : nullptr;
  if (!menu) return titles;
  HDC dc = GetDC(topLevel);
  if (!dc) return titles;
  {
    FontSelection font(dc);
    int x = 0;
    for (const MenuItemRecord& item : menu->Items) {
      const int width = item.IsSeparator() ? 2 * TitlePadding
                                           : TextWidth(dc, item.Label, LabelFormat) + 2 * TitlePadding;
      titles.push_back(RECT{x, 0, x + width, MenuBarHeight});
      x += width;
    }
  }
  ReleaseDC(topLevel, dc);
  return titles;
}

int BarTitleAt(HWND topLevel, POINT screen) {
  WindowRecord* window = FindWindowRecord(topLevel);
  if (!window) return -1;
  // The surface's (0, 0) on the screen: the bar's top-left corner.
  POINT origin = ClientOriginOnScreen(topLevel);
  POINT local{screen.x - origin.x, screen.y - origin.y + MenuBarHeightOf(*window)};
  std::vector<RECT> titles = BarTitleRects(topLevel);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (PtInRect(&titles[i], local)) return static_cast<int>(i);
  }
  return -1;
}

void PaintMenuBar(HWND topLevel, HDC dc) {
  WindowRecord* window = FindWindowRecord(topLevel);
  MenuRecord* menu = window ? FindMenu(window->Menu) : nullptr;
  if (!menu) return;
  RECT bar = SurfaceRectOf(*window);
  bar.bottom = MenuBarHeightOf(*window);
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  std::vector<RECT> titles = BarTitleRects(topLevel);
  const MenuTrackState& track = MenuTracking();
  FontSelection font(dc);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < titles.size() && i < menu->Items.size(); ++i) {
    const MenuItemRecord& item = menu->Items[i];
    if (item.IsSeparator()) continue;
    const bool lit = track.Owner == topLevel && track.Title == static_cast<int>(i);
    RECT title = titles[i];
    if (lit) {
      RECT fill{title.left, title.top + 1, title.right, title.bottom - 1};
      FillRect(dc, &fill, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    RECT text{title.left + TitlePadding, title.top, title.right - TitlePadding, title.bottom};
    DrawLabel(dc, item.Label, text, LabelFormat, item.IsGrey(), lit);
  }
}

PopupLayout LayOutPopup(HWND measuringWindow, const MenuRecord& menu) {
  PopupLayout layout;
  HDC dc = GetDC(measuringWindow);
  if (!dc) return layout;
  int labelWidth = 0;
  int shortcutWidth = 0;
  int rowHeight = MinimumItemHeight;
  {
    FontSelection font(dc);
    rowHeight = ItemHeight(dc);
    for (const MenuItemRecord& item : menu.Items) {
      if (item.IsSeparator()) continue;
      labelWidth = std::max(labelWidth, TextWidth(dc, item.Label, LabelFormat));
      if (!item.Shortcut.empty()) {
        shortcutWidth = std::max(shortcutWidth, TextWidth(dc, item.Shortcut, ShortcutFormat));
      }
    }
  }
  ReleaseDC(measuringWindow, dc);
  const int inner = CheckColumn + labelWidth + (shortcutWidth ? ShortcutGap + shortcutWidth : 0) +
                    RightColumn;
  layout.Width = std::max(MinimumPopupWidth, inner + 2 * PopupBorder);
  layout.ShortcutLeft = PopupBorder + CheckColumn + labelWidth + ShortcutGap;
  int y = PopupBorder;
  for (const MenuItemRecord& item : menu.Items) {
    const int height = item.IsSeparator() ? SeparatorHeight : rowHeight;
    layout.Rows.push_back(RECT{PopupBorder, y, layout.Width - PopupBorder, y + height});
    y += height;
  }
  layout.Height = y + PopupBorder;
  return layout;
}

void PaintPopupItems(HDC dc, const MenuRecord& menu, const PopupLayout& layout, int highlight) {
  RECT all{0, 0, layout.Width, layout.Height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  RECT edge = all;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  FontSelection font(dc);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < menu.Items.size() && i < layout.Rows.size(); ++i) {
    const MenuItemRecord& item = menu.Items[i];
    const RECT& row = layout.Rows[i];
    if (item.IsSeparator()) {
      DrawSeparator(dc, row);
      continue;
    }
    const bool lit = static_cast<int>(i) == highlight;
    if (lit) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    const COLORREF ink = GetSysColor(lit ? COLOR_HIGHLIGHTTEXT
                                         : item.IsGrey() ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    if (item.Flags & MF_CHECKED) {
      DrawCheckMark(dc, RECT{row.left, row.top, row.left + CheckColumn, row.bottom}, ink);
    }
    RECT label{row.left + CheckColumn, row.top, layout.ShortcutLeft, row.bottom};
    DrawLabel(dc, item.Label, label, LabelFormat, item.IsGrey(), lit);
    if (!item.Shortcut.empty()) {
      RECT shortcut{layout.ShortcutLeft, row.top, row.right - RightColumn, row.bottom};
      DrawLabel(dc, item.Shortcut, shortcut, ShortcutFormat, item.IsGrey(), lit);
    }
  }
}

}  // namespace platform
