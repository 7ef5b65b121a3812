// The simulator's own sensor equations and tables, checked against the known resistances and
// against the console's catalogue: the two are written independently, so a slip in either shows.
#include <gtest/gtest.h>

#include <bit>

#include "conversions/SensorCatalogue.h"
#include "simulator/ConverterState.h"

namespace {

struct ResistanceCase {
  sim::SensorKind Kind;
  double Temperature;
  double Ohms;
};

TEST(SimulatorSensors, ResistancesAtKnownTemperatures) {
  using K = sim::SensorKind;
  const ResistanceCase cases[] = {
      {K::Pt100, -200, 18.5201},      {K::Pt100, 0, 100.0},           {K::Pt100, 100, 138.5055},
      {K::Pt100, 850, 390.4811},      {K::Pt1000, 100, 1385.055},     {K::Ni100_5000, -60, 75.1793},
      {K::Ni100_5000, 100, 150.0005}, {K::Ni100_5000, 250, 251.7266}, {K::Ni100_6180, -60, 69.5203},
      {K::Ni100_6180, 100, 161.7785}, {K::Ni100_6180, 250, 289.1562}, {K::Ni1000_6180, 0, 1000.0},
  };
  for (const ResistanceCase& c : cases)
    // The known values are given to four decimals (three for the 1000-ohm sensor).
    EXPECT_NEAR(sim::SensorResistance(c.Kind, c.Temperature), c.Ohms, c.Ohms > 1000 ? 5e-4 : 5e-5)
        << "sensor " << int(c.Kind) << " at " << c.Temperature;
}

TEST(SimulatorSensors, TablesAndEquationsAgreeWithTheConsoleCatalogue) {
  const SensorCatalogue catalogue;
  ASSERT_EQ(catalogue.Count(), 6);
  for (int position = 1; position <= 6; ++position) {
    const auto kind = static_cast<sim::SensorKind>(position - 1);
    const SensorModel* model = catalogue.At(position);
    ASSERT_NE(model, nullptr);
    const LinearizationTable table = sim::SensorTable(kind);
    for (int k = 0; k < 10; ++k)
      EXPECT_EQ(std::bit_cast<uint32_t>(table.K[k]),
                std::bit_cast<uint32_t>(model->Coefficients->K[k]))
          << model->ModelName << " k[" << k << "]";
    EXPECT_EQ(sim::SensorDegree(kind), model->Degree) << model->ModelName;
    for (int t = model->MinTemperature; t <= model->MaxTemperature; t += 50)
      EXPECT_EQ(static_cast<float>(sim::SensorResistance(kind, t)),
                model->ResistanceAt(static_cast<float>(t)))
          << model->ModelName << " at " << t;
  }
}

}  // namespace
