// The six sensor models: their upload tables to the bit, their catalogue entries, and their
// resistance equations.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "conversions/Linearization.h"
#include "conversions/SensorCatalogue.h"
#include "conversions/SensorModel.h"

namespace {

// Checks the six catalogue models from the stored numbers up to their use. Coefficient tables are
// compared bit for bit, then catalogue positions, limits, class relations and searching, then the
// resistance equations against fixed figures and a double-precision formula. The last test joins
// both halves by turning a temperature into ohms and back through the model's own table. Each test
// builds its own catalogue, so they share only constant data and may run in any order. Positions
// count from 1, and a 1000-ohm model sits three places after its 100-ohm counterpart.
uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// Each coefficient is written down twice, as raw bits and as a decimal, so a slip in either column
// makes the two disagree in the test.
struct TableRow {
  const char* Name;
  int Position;
  uint32_t Bits[6];   // k[0] .. k[5]; k[6] .. k[9] are +0
  float Decimals[6];  // the shortest decimals of the same coefficients
};

const TableRow TableRows[] = {
    {"Pt 100 (3850)",
     1,
     {0xC372CA74, 0x40112AEB, 0x3B031A90, 0xB6B295B2, 0x3265096B, 0xAD3082CB},
     {-242.79083f, 2.2682445f, 0.0020004846f, -5.32224e-06f, 1.3331696e-08f, -1.0033484e-11f}},
    {"Ni 100 (5000)",
     2,
     {0xC39803EB, 0x40811F8C, 0xBC4A220E, 0x37DD7A42, 0xB2D84C7E, 0x00000000},
     {-304.0306f, 4.035101f, -0.012337221f, 2.6402184e-05f, -2.5180494e-08f, 0.0f}},
    {"Ni 100 (6180)",
     3,
     {0xC3750477, 0x4057B3BB, 0xBC5663D2, 0x384DF821, 0xB3F437BE, 0x2EF1E321},
     {-245.01744f, 3.3703449f, -0.013085322f, 4.9106897e-05f, -1.1372275e-07f, 1.09997574e-10f}},
    {"Pt 1000 (3850)",
     4,
     {0xC372CA74, 0x3E6844AB, 0x37A7D014, 0xB1B6DEEC, 0x2BBBA07F, 0xA4E75B3B},
     {-242.79083f, 0.22682445f, 2.0004845e-05f, -5.3222404e-09f, 1.3331696e-12f, -1.0033483e-16f}},
    {"Ni 1000 (5000)",
     5,
     {0xC39803EB, 0x3ECE98E0, 0xB9015D7A, 0x32E2CB04, 0xAC313125, 0x00000000},
     {-304.0306f, 0.4035101f, -0.00012337221f, 2.6402184e-08f, -2.5180494e-12f, 0.0f}},
    {"Ni 1000 (6180)",
     6,
     {0xC3750477, 0x3EAC8FC9, 0xB90935A5, 0x3352E99B, 0xAD48102C, 0x269E85F1},
     {-245.01744f, 0.3370345f, -0.00013085322f, 4.9106898e-08f, -1.1372275e-11f, 1.0999757e-15f}},
};

TEST(SensorTables, EveryCoefficientHasItsBitPattern) {
  SensorCatalogue catalogue;
  for (const TableRow& row : TableRows) {
    const SensorModel* model = catalogue.At(row.Position);
    // Both assertions are fatal: a null model must not be dereferenced, and a model of another
    // name would be compared with the wrong row.
    ASSERT_NE(model, nullptr) << row.Name;
    ASSERT_STREQ(model->ModelName, row.Name);
    const LinearizationTable& table = *model->Coefficients;
    for (int k = 0; k < 10; ++k) {
      // The row holds six patterns, so the index is guarded. Comparing bits also demands +0 in the
      // unused places; -0 equals 0 as a float but has its sign bit set and would fail.
      const uint32_t expected = k < 6 ? row.Bits[k] : 0u;
      EXPECT_EQ(Bits(table.K[k]), expected) << row.Name << " k[" << k << "]";
      if (k < 6) {
        EXPECT_EQ(Bits(table.K[k]), Bits(row.Decimals[k])) << row.Name << " k[" << k << "]";
      }
    }
  }
}

TEST(SensorTables, TablesAreSharedConstants) {
  SensorCatalogue catalogue;
  // Addresses are compared, not contents: a model holding its own copy with equal coefficients
  // would fail.
  const LinearizationTable* expected[] = {&Pt100Table,  &Ni100Table5000,  &Ni100Table6180,
                                          &Pt1000Table, &Ni1000Table5000, &Ni1000Table6180};
  for (int position = 1; position <= 6; ++position) {
    EXPECT_EQ(catalogue.At(position)->Coefficients, expected[position - 1]) << position;
  }
}

TEST(SensorCatalogue, HoldsTheSixModelsInOrder) {
  struct Row {
    const char* Name;
    int32_t Degree, Min, Max;
    double R0;
  };
  const Row rows[] = {
      {"Pt 100 (3850)", 5, -200, 850, 100.0},  {"Ni 100 (5000)", 4, -60, 250, 100.0},
      {"Ni 100 (6180)", 5, -60, 250, 100.0},   {"Pt 1000 (3850)", 5, -200, 850, 1000.0},
      {"Ni 1000 (5000)", 4, -60, 250, 1000.0}, {"Ni 1000 (6180)", 5, -60, 250, 1000.0},
  };
  SensorCatalogue catalogue;
  // Fatal, because the loop below takes one entry of rows for each model it meets.
  ASSERT_EQ(catalogue.Count(), 6);
  int position = 0;
  for (const SensorModel* model : catalogue) {
    // The increment turns the zero-based row index into the one-based catalogue position: the
    // first pass reads rows[0] and then compares with At(1).
    const Row& row = rows[position++];
    ASSERT_EQ(model, catalogue.At(position));
    EXPECT_STREQ(model->ModelName, row.Name);
    EXPECT_EQ(model->Degree, row.Degree) << row.Name;
    EXPECT_EQ(model->MinTemperature, row.Min) << row.Name;
    EXPECT_EQ(model->MaxTemperature, row.Max) << row.Name;
    EXPECT_EQ(model->NominalResistance, row.R0) << row.Name;
  }
  EXPECT_EQ(position, 6);
  // Positions just outside 1 to 6, and negative ones, give null.
  EXPECT_EQ(catalogue.At(0), nullptr);
  EXPECT_EQ(catalogue.At(7), nullptr);
  EXPECT_EQ(catalogue.At(-1), nullptr);
}

TEST(SensorCatalogue, KindsDeriveAsTheThousandOhmModelsInheritTheirParents) {
  SensorCatalogue catalogue;
  EXPECT_NE(dynamic_cast<const Pt100Sensor*>(catalogue.At(1)), nullptr);
  EXPECT_NE(dynamic_cast<const Ni100Sensor5000*>(catalogue.At(2)), nullptr);
  EXPECT_NE(dynamic_cast<const Ni100Sensor6180*>(catalogue.At(3)), nullptr);
  EXPECT_NE(dynamic_cast<const Pt1000Sensor*>(catalogue.At(4)), nullptr);
  EXPECT_NE(dynamic_cast<const Pt100Sensor*>(catalogue.At(4)), nullptr);
  EXPECT_NE(dynamic_cast<const Ni1000Sensor5000*>(catalogue.At(5)), nullptr);
  EXPECT_NE(dynamic_cast<const Ni100Sensor5000*>(catalogue.At(5)), nullptr);
  EXPECT_NE(dynamic_cast<const Ni1000Sensor6180*>(catalogue.At(6)), nullptr);
  EXPECT_NE(dynamic_cast<const Ni100Sensor6180*>(catalogue.At(6)), nullptr);
  // The relation runs one way only: a 100-ohm model is not a 1000-ohm one, and the two nickel
  // kinds are unrelated.
  EXPECT_EQ(dynamic_cast<const Pt1000Sensor*>(catalogue.At(1)), nullptr);
  EXPECT_EQ(dynamic_cast<const Ni100Sensor6180*>(catalogue.At(2)), nullptr);
}

TEST(SensorCatalogue, FirstThatStopsAtTheFirstMatch) {
  SensorCatalogue catalogue;
  int asked = 0;
  const SensorModel* found = catalogue.FirstThat([&](const SensorModel& model) {
    ++asked;
    return model.Degree == 5;
  });
  // Four models have degree 5, but the first already matches, so the predicate runs once.
  EXPECT_EQ(found, catalogue.At(1));
  EXPECT_EQ(asked, 1);

  asked = 0;
  found = catalogue.FirstThat([&](const SensorModel& model) {
    ++asked;
    return model.NominalResistance == 1000.0;
  });
  // The three 100-ohm models are asked and turned down before position 4 matches.
  EXPECT_EQ(found, catalogue.At(4));
  EXPECT_EQ(asked, 4);

  asked = 0;
  found = catalogue.FirstThat([&](const SensorModel&) {
    ++asked;
    return false;
  });
  // Without a match all six are asked and the result is null.
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(asked, 6);
}

TEST(SensorResistance, EdgeCasesToFourDecimals) {
  struct Row {
    int Position;
    float T;
    double Ohms;
  };
  const Row rows[] = {
      {1, -200, 18.5201}, {1, 100, 138.5055}, {1, 850, 390.4811},
      {2, -60, 75.1793},  {2, 100, 150.0005}, {2, 250, 251.7266},
      {3, -60, 69.5203},  {3, 100, 161.7785}, {3, 250, 289.1562},
  };
  SensorCatalogue catalogue;
  for (const Row& row : rows) {
    const SensorModel* model = catalogue.At(row.Position);
    // Half a unit of the fourth decimal, the precision to which the figures are given.
    EXPECT_NEAR(model->ResistanceAt(row.T), row.Ohms, 0.00005)
        << model->ModelName << " at " << row.T;
    // The 1000-ohm model of the same kind gives ten times as much, to float32 precision.
    const SensorModel* thousand = catalogue.At(row.Position + 3);
    const float big = thousand->ResistanceAt(row.T);
    // The gap to the next float32 above. For 1385.055 it is 2^-13, about 0.00012.
    const double ulp = std::nextafter(big, INFINITY) - big;
    // Two gaps are allowed because the 100-ohm result is rounded too, and multiplying by ten
    // enlarges that error: half of 2^-16 at 138.5 ohm becomes about 0.00008.
    EXPECT_NEAR(big, 10.0 * model->ResistanceAt(row.T), 2 * ulp)
        << thousand->ModelName << " at " << row.T;
    EXPECT_NEAR(big, 10.0 * row.Ohms, 0.0005 + ulp) << thousand->ModelName << " at " << row.T;
  }
}

TEST(SensorResistance, ZeroDegreesIsExactlyTheNominalResistance) {
  SensorCatalogue catalogue;
  for (const SensorModel* model : catalogue) {
    // No tolerance: at zero every term containing the temperature vanishes and leaves the nominal
    // resistance.
    EXPECT_EQ(static_cast<double>(model->ResistanceAt(0.0f)), model->NominalResistance)
        << model->ModelName;
    // Negative zero does not compare below zero, so it must give the same exact value.
    EXPECT_EQ(static_cast<double>(model->ResistanceAt(-0.0f)), model->NominalResistance)
        << model->ModelName;
  }
}

// The platinum cubic term C(T-100)T^3 joins only below 0 degrees. It is below float32 resolution
// for the first few degrees (at -0.5 it is 5e-9 ohm), so the rows compare with a plain
// double-precision reference, with and without the term, where the difference shows.
TEST(SensorResistance, PlatinumCubicTermOnlyBelowZero) {
  struct Row {
    float T;
    bool Cubic;
  };
  const Row rows[] = {{-200, true}, {-50, true},   {-10, true}, {-5, true},  {-0.5f, true},
                      {0, false},   {0.5f, false}, {5, false},  {10, false}, {850, false}};
  SensorCatalogue catalogue;
  // The two platinum models.
  for (int position : {1, 4}) {
    const SensorModel* model = catalogue.At(position);
    const double r0 = model->NominalResistance;
    for (const Row& row : rows) {
      const double t = row.T;
      const double quadratic = r0 * (1 + 0.0039083 * t + -5.775e-07 * t * t);
      // At -200 degrees and 100 ohm this is -100 * 4.183e-12 * 2.4e9, about -1.004 ohm.
      const double cubic = r0 * -4.183e-12 * (t - 100) * t * t * t;
      const double withTerm = quadratic + cubic;
      const double expected = row.Cubic ? withTerm : quadratic;
      const double other = row.Cubic ? quadratic : withTerm;
      const float ohms = model->ResistanceAt(row.T);
      const double ulp = std::nextafter(ohms, INFINITY) - ohms;
      EXPECT_NEAR(ohms, expected, ulp) << model->ModelName << " at " << row.T;
      // Only where the term exceeds four gaps can the wrong formula be told apart: a result within
      // one gap of the right one is then at least three from the other. For 100 ohm the check runs
      // at -10 (4.6e-5 against 3.1e-5 ohm) but is skipped at -5 (5.5e-6 ohm).
      if (std::fabs(cubic) > 4 * ulp) {
        EXPECT_GT(std::fabs(ohms - other), 2 * ulp) << model->ModelName << " at " << row.T;
      }
    }
  }
}

TEST(SensorResistance, NotANumberTakesThePlatinumUpperBranch) {
  SensorCatalogue catalogue;
  // NaN differs even from itself, so the result is tested with isnan rather than for equality.
  EXPECT_TRUE(std::isnan(catalogue.At(1)->ResistanceAt(NAN)));
}

TEST(SensorResistance, OwnTableGivesTheTemperatureBackOverTheWholeRange) {
  SensorCatalogue catalogue;
  for (const SensorModel* model : catalogue) {
    double worst = 0;
    int worstAt = 0;
    // Whole degrees, with both ends of the model's range included.
    for (int t = model->MinTemperature; t <= model->MaxTemperature; ++t) {
      const float ohms = model->ResistanceAt(static_cast<float>(t));
      const float back =
          EvaluateLinearization(*model->Coefficients, static_cast<uint8_t>(model->Degree), ohms);
      const double error = std::fabs(static_cast<double>(back) - t);
      if (!(error <= worst)) {
        worst = error;
        worstAt = t;
      }
    }
    // The bound sits just above the Pt 100 table's own worst error, about 0.185 degrees over -200
    // to 850.
    EXPECT_LE(worst, 0.2) << model->ModelName << " worst at " << worstAt << " degrees";
  }
}

}  // namespace
