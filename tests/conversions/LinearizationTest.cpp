// Evaluating a converter's polynomial and recognising the catalogue's tables on a converter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "conversions/DisplayFormat.h"
#include "conversions/Linearization.h"
#include "conversions/SensorCatalogue.h"

namespace {

TEST(EvaluateLinearization, DegreeZeroIsTheConstantTerm) {
  const LinearizationTable table = {{-7.25f, 3.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
  for (float x : {0.0f, 1.0f, -50.0f, 1e30f}) {
    EXPECT_EQ(EvaluateLinearization(table, 0, x), -7.25f) << x;
  }
}

TEST(EvaluateLinearization, HornerUsesCoefficientsUpToTheDegreeOnly) {
  // 1 + 2x + 3x^2 + 4x^3 at x = 2, with 100 above the degree that must not count.
  const LinearizationTable table = {{1, 2, 3, 4, 100, 100, 100, 100, 100, 100}};
  struct Row {
    uint8_t Degree;
    float Expected;
  };
  for (const Row& row : {Row{1, 5}, Row{2, 17}, Row{3, 49}}) {
    EXPECT_EQ(EvaluateLinearization(table, row.Degree, 2.0f), row.Expected)
        << "degree " << int(row.Degree);
  }
}

TEST(EvaluateLinearization, AccumulatorIsWiderThanFloat) {
  // x^2 - 1 at x = 1 + 2^-20 is 2^-19 + 2^-40, a float32; a float32 accumulator would lose the
  // 2^-40 in x*x and give 2^-19.
  const LinearizationTable table = {{-1, 0, 1}};
  const float x = 1.0f + std::ldexp(1.0f, -20);
  EXPECT_EQ(EvaluateLinearization(table, 2, x), std::ldexp(1.0f, -19) + std::ldexp(1.0f, -40));
}

TEST(EvaluateLinearization, EachStepIsFormedInExtendedPrecisionAndKeptAsADouble) {
  // -1 + (1 - 2^-23) x + 2^-40 x^2 at x = 1 + 2^-23. The first step's 2^-63 is lost when it is
  // kept as a double; the second step's product carries a 2^-63 of its own that only an
  // extended product keeps; the sum with -1 then leaves it in the float32 result:
  // 2^-40 - 2^-46 + 2^-63. Plain double steps give 2^-40 - 2^-46, an extended accumulator
  // 2^-40 - 2^-46 + 2^-62.
  const LinearizationTable table = {{-1.0f, 1.0f - std::ldexp(1.0f, -23), std::ldexp(1.0f, -40)}};
  const float x = 1.0f + std::ldexp(1.0f, -23);
  EXPECT_EQ(EvaluateLinearization(table, 2, x),
            std::ldexp(1.0f, -40) - std::ldexp(1.0f, -46) + std::ldexp(1.0f, -63));
}

TEST(EvaluateLinearization, DegreeAboveNineEvaluatesTheWholeTable) {
  // On the heap with nothing after it, so a read past k[9] is caught by the address sanitizer.
  auto table = std::make_unique<LinearizationTable>();
  for (int k = 0; k < 10; ++k) table->K[k] = 1.0f / static_cast<float>(k + 1);
  const float nine = EvaluateLinearization(*table, 9, 1.5f);
  for (int degree : {10, 11, 100, 255}) {
    EXPECT_EQ(EvaluateLinearization(*table, static_cast<uint8_t>(degree), 1.5f), nine) << degree;
  }
  EXPECT_NE(nine, EvaluateLinearization(*table, 8, 1.5f));
}

TEST(EvaluateLinearization, Pt100TableAtItsRangeEnds) {
  SensorCatalogue catalogue;
  const LinearizationTable& table = *catalogue.At(1)->Coefficients;
  EXPECT_EQ(RoundToNearestEven(EvaluateLinearization(table, 5, 100.0f)), 0);
  EXPECT_EQ(RoundToNearestEven(EvaluateLinearization(table, 5, 390.4811f)), 850);
}

// How a converter's table is varied from a catalogue table for one match case.
enum class Change { None, Zeros, NonZeroK9, NegativeZeroK6, NaNK0, NaNK9, NudgeK3 };

LinearizationTable Varied(const LinearizationTable& base, Change change) {
  LinearizationTable table = base;
  switch (change) {
    case Change::None:
      break;
    case Change::Zeros:
      table = LinearizationTable{};
      break;
    case Change::NonZeroK9:
      table.K[9] = 1e-30f;
      break;
    case Change::NegativeZeroK6:
      table.K[6] = -0.0f;
      break;
    case Change::NaNK0:
      table.K[0] = NAN;
      break;
    case Change::NaNK9:
      table.K[9] = NAN;
      break;
    case Change::NudgeK3:
      table.K[3] = std::nextafter(table.K[3], 0.0f);
      break;
  }
  return table;
}

TEST(MatchSensorModel, Cases) {
  struct Row {
    const char* Name;
    int From;  // catalogue position whose table is the base
    Change How;
    int Degree;
    int Expected;  // position, or 0 for none
  };
  const Row rows[] = {
      {"Pt 100 as uploaded", 1, Change::None, 5, 1},
      {"Ni 100 5000 as uploaded", 2, Change::None, 4, 2},
      {"Ni 100 6180 as uploaded", 3, Change::None, 5, 3},
      {"Pt 1000 as uploaded", 4, Change::None, 5, 4},
      {"Ni 1000 5000 as uploaded", 5, Change::None, 4, 5},
      {"Ni 1000 6180 as uploaded", 6, Change::None, 5, 6},
      {"Ni 1000 6180 with degree 4", 6, Change::None, 4, 0},
      {"Ni 100 5000 with degree 5", 2, Change::None, 5, 0},
      {"non-zero k[9] with the catalogue degree", 1, Change::NonZeroK9, 5, 0},
      {"-0 equals 0 above the degree", 3, Change::NegativeZeroK6, 5, 3},
      {"NaN equals nothing", 4, Change::NaNK0, 5, 0},
      {"NaN above the degree still compared", 2, Change::NaNK9, 4, 0},
      {"one bit off in k[3]", 5, Change::NudgeK3, 4, 0},
      {"ten zeros with degree 0", 1, Change::Zeros, 0, 0},
      {"ten zeros with degree 5", 1, Change::Zeros, 5, 0},
      {"degree above nine", 1, Change::None, 200, 0},
  };
  SensorCatalogue catalogue;
  for (const Row& row : rows) {
    const LinearizationTable table = Varied(*catalogue.At(row.From)->Coefficients, row.How);
    const SensorModel* found = MatchSensorModel(catalogue, table, static_cast<uint8_t>(row.Degree));
    EXPECT_EQ(found, row.Expected == 0 ? nullptr : catalogue.At(row.Expected)) << row.Name;
  }
}

}  // namespace
