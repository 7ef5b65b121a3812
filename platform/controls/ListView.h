// Drawing and hit-testing of an item list, shared by the list box and the combo box's
// drop-down list: the rows with the selected ones highlighted, and the classic vertical
// scroll bar beside them when there are more items than rows.
#pragma once

#include <functional>
#include <vector>

#include "platform/Windows.h"
#include "platform/controls/ItemList.h"

namespace controls {

constexpr int kScrollBarWidth = 16;

// Where the parts of a vertical scroll bar lie.
struct ScrollBarLayout {
  RECT Bar;
  RECT Up;
  RECT Down;
  RECT Track;
  RECT Thumb;
};

enum class ScrollHit { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// How the rows of a list sit in its area: `area` holds the rows and, when `scrolls`, the
// scroll bar at its right.
struct ListGeometry {
  RECT Area;
  RECT Rows;
  int ItemHeight = 13;
  int Visible = 1;  // whole rows that fit
  bool Scrolls = false;
  ScrollBarLayout Bar;
};

ListGeometry MeasureList(RECT area, int itemHeight, int count, int top, bool mayScroll);
// The index of the item under a point of the rows, or −1 (also below the last item).
int ItemAtPoint(const ListGeometry& geometry, int top, int count, POINT point);
ScrollHit HitScrollBar(const ListGeometry& geometry, POINT point);
// The first row's index after a scroll-bar action, kept in range.
int ScrollTop(int top, ScrollHit hit, int count, int visible);
// The first row's index that keeps `index` in sight.
int TopShowing(int top, int index, int count, int visible);
int MaxTop(int count, int visible);

struct ListLook {
  HBRUSH Background = nullptr;  // the colour request's answer
  COLORREF Text = 0;            // the colour request's text colour
  bool Enabled = true;
  int FocusIndex = -1;  // the row with the dotted focus frame, −1 for none
  // A tab in an item's text moves on to the next of these pixel offsets from the text's left
  // (beyond the last, to further multiples of the last); empty: tabs are drawn as they are.
  std::vector<int> TabStops;
};

void PaintList(HDC dc, const ListGeometry& geometry, const ItemList& items, int top,
               const std::function<bool(int)>& isSelected, const ListLook& look);
void PaintScrollBar(HDC dc, const ScrollBarLayout& bar, bool enabled);
// The small black triangle of the arrow buttons, pointing down or up, centred in `rect`.
void DrawArrowTriangle(HDC dc, RECT rect, bool down, COLORREF colour);

}  // namespace controls
