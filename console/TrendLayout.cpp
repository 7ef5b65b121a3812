// The trend window's layout and colours.
#include "console/TrendLayout.h"

namespace {

constexpr int PlotLeft = 64;
constexpr int PlotRight = TrendClientWidth - 112;
constexpr int StripTop = 10;
constexpr int StripPitch = 98;
constexpr int StripHeight = 90;  // the sunken edge included
constexpr int EdgeWidth = 2;

const char* const ValueNames[TrendValueCount] = {"Vstup 1", "Vstup 2", "Hodnota 1", "Hodnota 2"};
// Dark enough to stand out on the white plot and on the grey around it, and far apart in hue.
constexpr COLORREF ValueColours[TrendValueCount] = {RGB(0, 0, 200), RGB(200, 0, 0), RGB(0, 128, 0),
                                                    RGB(160, 0, 160)};

bool Known(int value) {
  return value >= 0 && value < TrendValueCount;
}

}  // namespace

RECT TrendPlotRect(int value) {
  const int top = StripTop + value * StripPitch;
  return RECT{PlotLeft + EdgeWidth, top + EdgeWidth, PlotRight - EdgeWidth,
              top + StripHeight - EdgeWidth};
}

RECT TrendLegendRect(int value) {
  const int top = StripTop + value * StripPitch;
  return RECT{PlotRight + 8, top, TrendClientWidth - 6, top + StripHeight};
}

int TrendAxisTop() {
  return StripTop + (TrendValueCount - 1) * StripPitch + StripHeight + 3;
}

int TrendLabelsRight() {
  return PlotLeft - 4;
}

const char* TrendValueName(int value) {
  return Known(value) ? ValueNames[value] : "";
}

COLORREF TrendColour(int value) {
  return Known(value) ? ValueColours[value] : RGB(0, 0, 0);
}
