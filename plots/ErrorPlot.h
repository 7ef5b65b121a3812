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

// Round tick positions covering [low, high]: steps of 1, 2 or 5 times a power of ten, about
// `count` of them.
std::vector<double> RoundTicks(double low, double high, int count);

// Writes the plot to `path` as SVG, PNG or PDF by its extension. Answers empty, or the reason
// it could not be written.
std::string WriteErrorPlot(const ErrorPlot& plot, const std::string& path);
