// The converter's linearization polynomial: evaluating a coefficient table, and recognising a
// converter's table as one of the catalogue's models.
#pragma once

#include <cstdint>

#include "conversions/LinearizationTable.h"
#include "conversions/SensorCatalogue.h"

// The highest degree a table has coefficients for.
inline constexpr uint8_t MaxLinDegree = 9;

// P(x) = k[0] + k[1]x + ... + k[degree]x^degree by Horner's scheme: each step formed in extended
// precision and stored back as a double, the result rounded to float32. Degree 0 gives k[0]. A
// degree above 9 evaluates as 9: the table holds no higher coefficient, so the whole table is used
// and nothing beyond k[9] is ever read.
float EvaluateLinearization(const LinearizationTable& table, uint8_t degree, float x);

// The first model, in catalogue order, whose Degree equals degree and whose ten coefficients all
// equal the table's as numbers (0 equals -0, a NaN equals nothing); null when none matches.
const SensorModel* MatchSensorModel(const SensorCatalogue& catalogue,
                                    const LinearizationTable& table, uint8_t degree);
