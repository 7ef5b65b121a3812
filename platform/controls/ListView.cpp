// The rows and the scroll bar of list boxes and drop-down lists.
#include "platform/controls/ListView.h"

#include <algorithm>
#include <string>

#include "platform/controls/ControlSupport.h"

namespace controls {

namespace {

// Measures, hit-tests and paints a list while keeping no state of its own. MeasureList turns the
// area, row height, item count and top row into a ListGeometry, and ItemAtPoint, HitScrollBar and
// PaintList work from that, so clicks and drawing agree when the same values went in. ScrollTop
// and TopShowing only compute a new top row, which the caller must store. Text with tab stops is
// drawn piece by piece in DrawColumns, with NextTabStop choosing where the next piece begins.
int NextTabStop(const std::vector<int>& stops, int x) {
  for (int stop : stops)
    if (stop > x) return stop;
  // Past the last stop its multiples go on, always strictly beyond x: with a last stop of 40, both
  // 80 and 95 lead to 120.
  const int step = std::max(1, stops.back());
  return (x / step + 1) * step;
}

// The text in columns: each part after a tab starts at the next stop beyond the text before it.
void DrawColumns(HDC dc, const std::string& text, RECT area, const std::vector<int>& stops) {
  constexpr UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  int x = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t tab = text.find('\t', from);
    // Without a further tab the length is npos, which takes the rest of the text.
    const std::string part = text.substr(from, tab == std::string::npos ? tab : tab - from);
    RECT partRect{area.left + x, area.top, area.right, area.bottom};
    // A part that would start beyond the right edge is not drawn.
    if (partRect.left < partRect.right)
      DrawTextA(dc, part.c_str(), static_cast<int>(part.size()), &partRect, format);
    if (tab == std::string::npos) return;
    SIZE size{};
    // Measures with the font selected in the DC, so the caller must have selected the same font it
    // wants drawn.
    GetTextExtentPoint32A(dc, part.c_str(), static_cast<int>(part.size()), &size);
    x = NextTabStop(stops, x + size.cx);
    from = tab + 1;
  }
}

}  // namespace

// The largest top row that still fills the view: 10 items with 4 visible rows give 6, and 0 when
// all items fit.
int MaxTop(int count, int visible) {
  return std::max(0, count - visible);
}

ListGeometry MeasureList(RECT area, int itemHeight, int count, int top, bool mayScroll) {
  ListGeometry geometry;
  geometry.Area = area;
  geometry.Rows = area;
  // Kept at 1 or more because the height is divided by it here and in ItemAtPoint.
  geometry.ItemHeight = std::max(1, itemHeight);
  int height = std::max(0, static_cast<int>(area.bottom - area.top));
  // Only whole rows count: a height of 50 with rows of 13 gives 3. A box lower than one row still
  // counts as 1, so that scrolling can reach every item.
  geometry.Visible = std::max(1, height / geometry.ItemHeight);
  // The bar also needs an area wider than itself, or no width would be left for the rows.
  geometry.Scrolls =
      mayScroll && count > geometry.Visible && area.right - area.left > kScrollBarWidth;
  if (!geometry.Scrolls) return geometry;
  geometry.Rows.right = area.right - kScrollBarWidth;
  ScrollBarLayout& bar = geometry.Bar;
  bar.Bar = RECT{geometry.Rows.right, area.top, area.right, area.bottom};
  // In a low box each arrow takes half the height, so that the two do not overlap.
  int arrow = std::min(kScrollBarWidth, height / 2);
  bar.Up = RECT{bar.Bar.left, area.top, area.right, area.top + arrow};
  bar.Down = RECT{bar.Bar.left, area.bottom - arrow, area.right, area.bottom};
  bar.Track = RECT{bar.Bar.left, bar.Up.bottom, area.right, bar.Down.top};
  int track = std::max(0, static_cast<int>(bar.Track.bottom - bar.Track.top));
  // The thumb's share of the track is the visible share of the items: 4 of 10 rows on a track of
  // 100 give 40. It is at least 8 pixels long, but the next line cuts it to the track.
  int thumb = std::max(8, track * geometry.Visible / std::max(1, count));
  thumb = std::min(thumb, track);
  int range = MaxTop(count, geometry.Visible);
  // Spreads the top row over the free part of the track: with a track of 100, a thumb of 40 and a
  // range of 6, top 3 gives offset 30. DragThumb in the list box does the reverse.
  int offset = range == 0 ? 0 : (track - thumb) * std::clamp(top, 0, range) / range;
  bar.Thumb =
      RECT{bar.Bar.left, bar.Track.top + offset, area.right, bar.Track.top + offset + thumb};
  return geometry;
}

int ItemAtPoint(const ListGeometry& geometry, int top, int count, POINT point) {
  if (!PtInRect(&geometry.Rows, point)) return -1;
  int index = top + (point.y - geometry.Rows.top) / geometry.ItemHeight;
  // A partly visible row at the bottom counts as hit; the empty space after the last item does
  // not.
  return index < count ? index : -1;
}

ScrollHit HitScrollBar(const ListGeometry& geometry, POINT point) {
  if (!geometry.Scrolls) return ScrollHit::None;
  const ScrollBarLayout& bar = geometry.Bar;
  if (PtInRect(&bar.Up, point)) return ScrollHit::LineUp;
  if (PtInRect(&bar.Down, point)) return ScrollHit::LineDown;
  // The thumb lies inside the track, so it must be tested first; what remains of the track is then
  // above or below it.
  if (PtInRect(&bar.Thumb, point)) return ScrollHit::Thumb;
  if (PtInRect(&bar.Track, point)) {
    return point.y < bar.Thumb.top ? ScrollHit::PageUp : ScrollHit::PageDown;
  }
  return ScrollHit::None;
}

int ScrollTop(int top, ScrollHit hit, int count, int visible) {
  switch (hit) {
    case ScrollHit::LineUp:
      top -= 1;
      break;
    case ScrollHit::LineDown:
      top += 1;
      break;
    case ScrollHit::PageUp:
      top -= std::max(1, visible - 1);
      break;
    case ScrollHit::PageDown:
      top += std::max(1, visible - 1);
      break;
    default:
      break;
  }
  return std::clamp(top, 0, MaxTop(count, visible));
}

int TopShowing(int top, int index, int count, int visible) {
  if (index >= 0) {
    if (index < top) top = index;
    // Scrolls no further than needed, making the item the last whole row: top 3 with 4 visible
    // rows and index 9 gives 6.
    if (index >= top + visible) top = index - visible + 1;
  }
  return std::clamp(top, 0, MaxTop(count, visible));
}

void PaintList(HDC dc, const ListGeometry& geometry, const ItemList& items, int top,
               const std::function<bool(int)>& isSelected, const ListLook& look) {
  RECT rows = geometry.Rows;
  // Fills the whole area first, so the space below the last item gets the background too.
  FillRect(dc, &rows, look.Background);
  SetBkMode(dc, TRANSPARENT);
  int count = items.Count();
  for (int index = std::max(0, top); index < count; ++index) {
    int y = rows.top + (index - top) * geometry.ItemHeight;
    if (y >= rows.bottom) break;
    // The last row is cut at the bottom edge, so its highlight does not run over the border.
    RECT row{rows.left, y, rows.right, std::min<LONG>(y + geometry.ItemHeight, rows.bottom)};
    bool selected = isSelected(index);
    COLORREF colour = look.Text;
    if (!look.Enabled) colour = GetSysColor(COLOR_GRAYTEXT);
    if (selected) {
      FillRect(dc, &row, GetSysColorBrush(look.Enabled ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
      // Replaces the grey of a disabled list as well, since a selected row has a dark bar behind
      // its text.
      colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(dc, colour);
    const std::string& text = items.At(index).Text;
    RECT textRect{row.left + 2, row.top, row.right - 1, row.bottom};
    if (look.TabStops.empty())
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    else
      DrawColumns(dc, text, textRect, look.TabStops);
    // Drawn after the highlight and the text, which would otherwise cover it.
    if (index == look.FocusIndex) DrawFocusRect(dc, &row);
  }
  if (geometry.Scrolls) PaintScrollBar(dc, geometry.Bar, look.Enabled);
}

void DrawArrowTriangle(HDC dc, RECT rect, bool down, COLORREF colour) {
  constexpr int kRows = 4;
  int centreX = (rect.left + rect.right) / 2;
  int topY = (rect.top + rect.bottom - kRows) / 2;
  for (int i = 0; i < kRows; ++i) {
    // Lines of 7, 5, 3 and 1 pixels when pointing down, and the reverse when pointing up.
    int half = down ? kRows - 1 - i : i;
    RECT line{centreX - half - 1, topY + i, centreX + half, topY + i + 1};
    FillSolid(dc, line, colour);
  }
}

// The classic track: white and light grey pixels in a checker pattern.
void PaintTrack(HDC dc, RECT track) {
  FillRect(dc, &track, GetSysColorBrush(COLOR_BTNFACE));
  COLORREF white = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (int y = track.top; y < track.bottom; ++y) {
    // White goes where x + y is even, so the pattern depends on the position in the window and not
    // on where the track begins.
    for (int x = track.left + ((y + track.left) & 1); x < track.right; x += 2) {
      SetPixel(dc, x, y, white);
    }
  }
}

void PaintScrollBar(HDC dc, const ScrollBarLayout& bar, bool enabled) {
  PaintTrack(dc, bar.Track);
  COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  DrawRaisedFrame(dc, bar.Up);
  DrawArrowTriangle(dc, bar.Up, false, ink);
  DrawRaisedFrame(dc, bar.Down);
  DrawArrowTriangle(dc, bar.Down, true, ink);
  // A disabled bar shows no thumb, and neither does one whose track has no height.
  if (enabled && bar.Thumb.bottom > bar.Thumb.top) DrawRaisedFrame(dc, bar.Thumb);
}

}  // namespace controls
