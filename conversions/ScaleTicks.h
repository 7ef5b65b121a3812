// Round numbers for the scales of plots: ticks at 1, 2 or 5 times a power of ten.
#pragma once

#include <vector>

// Tick positions covering [low, high], about `count` of them, the first at or below low and the
// last at or above high.
std::vector<double> RoundTicks(double low, double high, int count);
// The smallest 1, 2 or 5 times a power of ten at or above value (value > 0).
double RoundStepAbove(double value);
