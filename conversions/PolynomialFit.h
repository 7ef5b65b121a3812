// Fitting the converter's polynomial: ten float32 coefficients in the raw input quantity, chosen
// for the table as the converter will hold and evaluate it. The work is done on the input
// scaled to [-1, 1] in the Chebyshev basis (least squares by an orthogonal factorisation, the
// minimax by an exchange on the samples); each coefficient is then rounded to float32 from the
// highest down, the lower ones fitted again after each rounding so that they take up its error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conversions/LinearizationTable.h"

// What the table must reproduce: x as the converter measures it (float32, rising), y exact.
struct FitSamples {
  std::vector<float> X;
  std::vector<long double> Y;
};

enum class FitNorm { Minimax, LeastSquares };

// The table of the given degree (1 to 9) nearest to the samples in the norm. None, with the
// reason in `error`, when a coefficient is beyond what float32 carries or the samples cannot
// determine the degree.
std::optional<LinearizationTable> FitTable(const FitSamples& samples, int degree, FitNorm norm,
                                           std::string& error);

// The table's polynomial and its slope in extended precision (the coefficients as stored).
long double PolynomialAt(const LinearizationTable& table, int degree, long double x);
long double PolynomialSlopeAt(const LinearizationTable& table, int degree, long double x);
