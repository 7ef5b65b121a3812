// Where the trend window draws, in client units, and in which colours: four strips one above
// the other, each a plot with its scale's labels left of it and the value's name and latest
// text right of it, the clock times below the last one.
#pragma once

#include "console/TrendSamples.h"
#include "platform/WinTypes.h"

// The client area; the outer size adds the frame and the caption.
inline constexpr int TrendClientWidth = 620;
inline constexpr int TrendClientHeight = 460;

// The inside of a value's plot (its sunken edge left out): the lines are drawn only here.
RECT TrendPlotRect(int value);
// Right of the plot: the value's name and its latest text.
RECT TrendLegendRect(int value);
// The top of the clock times under the last strip.
int TrendAxisTop();
// Left of the plots: the scale's labels end here.
int TrendLabelsRight();
const char* TrendValueName(int value);
COLORREF TrendColour(int value);
