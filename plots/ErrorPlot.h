// The error of a linearization against temperature, as a picture: labelled axes with units,
// ticks at round numbers, the zero line, the error curve and its worst point marked.
#pragma once

#include <string>
#include <vector>

struct ErrorPlot {
  std::string Title;
  std::vector<double> Temperature;  // degrees C, rising
  std::vector<double> Error;        // degrees C
};

// Writes the plot to `path` as SVG, PNG or PDF by its extension. Answers empty, or the reason
// it could not be written.
std::string WriteErrorPlot(const ErrorPlot& plot, const std::string& path);

// Releases the fonts cairo's text has loaded (its caches and fontconfig's). For a program's end,
// when nothing else in it uses fontconfig any more.
void ReleasePlotFonts();
