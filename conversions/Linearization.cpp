// Horner evaluation of a linearization table and recognition of the catalogue's tables.
#include "conversions/Linearization.h"

float EvaluateLinearization(const LinearizationTable& table, uint8_t degree, float x) {
  int d = degree > MaxLinDegree ? MaxLinDegree : degree;
  double acc = table.K[d];
  const long double lx = x;
  while (d > 0) {
    --d;
    // Product and sum in extended precision, the step's result kept as a double.
    const long double product = lx * static_cast<long double>(acc);
    acc = static_cast<double>(product + static_cast<long double>(table.K[d]));
  }
  return static_cast<float>(acc);
}

namespace {

bool SameCoefficients(const LinearizationTable& a, const LinearizationTable& b) {
  for (int i = 0; i < 10; ++i) {
    if (!(a.K[i] == b.K[i])) return false;
  }
  return true;
}

}  // namespace

const SensorModel* MatchSensorModel(const SensorCatalogue& catalogue,
                                    const LinearizationTable& table, uint8_t degree) {
  return catalogue.FirstThat([&](const SensorModel& model) {
    return model.Degree == static_cast<int32_t>(degree) && model.Coefficients != nullptr &&
           SameCoefficients(table, *model.Coefficients);
  });
}
