// The six resistance-thermometer kinds: their equations, constants and upload tables.
#include "conversions/SensorModel.h"

#include <bit>
#include <cstdint>

#include "conversions/SensorConstants.h"

namespace {

// Takes the bit pattern of a float32, not its value: F(0x3F800000) is 1.0f, where a numeric
// conversion would give about 1.07e9.
constexpr float F(uint32_t bits) {
  return std::bit_cast<float>(bits);
}
// The equations run in extended precision on the shared double constants.
constexpr long double PlatinumA = sensorconstants::PlatinumA;
constexpr long double PlatinumB = sensorconstants::PlatinumB;
constexpr long double PlatinumC = sensorconstants::PlatinumC;
constexpr long double Nickel5000A = sensorconstants::Nickel5000A;
constexpr long double Nickel5000B = sensorconstants::Nickel5000B;
constexpr long double Nickel5000C = sensorconstants::Nickel5000C;
constexpr long double Nickel6180A = sensorconstants::Nickel6180A;
constexpr long double Nickel6180B = sensorconstants::Nickel6180B;
constexpr long double Nickel6180D = sensorconstants::Nickel6180D;
constexpr long double Nickel6180F = sensorconstants::Nickel6180F;

}  // namespace

// Six entries are set and the rest are zero, which matches the Degree of 5 in Pt100Sensor; a table
// of another degree needs that field changed with it.
const LinearizationTable Pt100Table = {{F(0xC372CA74), F(0x40112AEB), F(0x3B031A90), F(0xB6B295B2),
                                        F(0x3265096B), F(0xAD3082CB), 0, 0, 0, 0}};
const LinearizationTable Ni100Table5000 = {
    {F(0xC39803EB), F(0x40811F8C), F(0xBC4A220E), F(0x37DD7A42), F(0xB2D84C7E), 0, 0, 0, 0, 0}};
const LinearizationTable Ni100Table6180 = {{F(0xC3750477), F(0x4057B3BB), F(0xBC5663D2),
                                            F(0x384DF821), F(0xB3F437BE), F(0x2EF1E321), 0, 0, 0,
                                            0}};
const LinearizationTable Pt1000Table = {{F(0xC372CA74), F(0x3E6844AB), F(0x37A7D014), F(0xB1B6DEEC),
                                         F(0x2BBBA07F), F(0xA4E75B3B), 0, 0, 0, 0}};
const LinearizationTable Ni1000Table5000 = {
    {F(0xC39803EB), F(0x3ECE98E0), F(0xB9015D7A), F(0x32E2CB04), F(0xAC313125), 0, 0, 0, 0, 0}};
const LinearizationTable Ni1000Table6180 = {{F(0xC3750477), F(0x3EAC8FC9), F(0xB90935A5),
                                             F(0x3352E99B), F(0xAD48102C), F(0x269E85F1), 0, 0, 0,
                                             0}};

// The terms are summed in exactly the order written: it fixes the last bit of the float32
// result. Only the final product is rounded (once) to float32.

Pt100Sensor::Pt100Sensor() {
  ModelName = "Pt 100 (3850)";
  Coefficients = &Pt100Table;
  Degree = 5;
  MinTemperature = -200;
  MaxTemperature = 850;
  NominalResistance = 100.0;
}

float Pt100Sensor::ResistanceAt(float t) const {
  const long double x = t;
  const long double r0 = NominalResistance;
  // At 100 degrees this is 1.39083 - 0.005775 = 1.385055, so a nominal 100 ohms becomes 138.5055.
  const long double quadratic = (PlatinumB * x) * x + (PlatinumA * x + 1);
  // Below 0 the cubic term joins; 0 itself and a NaN take the upper branch.
  if (x < 0) {
    // The term is zero at x = 0, so the two branches meet there without a jump. At -100 it is
    // -0.0008366, which takes the quadratic's 0.603395 down to 0.6025584, or 60.25584 ohms for a
    // nominal 100.
    const long double cubic = ((((x - 100) * PlatinumC) * x) * x) * x;
    return static_cast<float>(r0 * (cubic + quadratic));
  }
  return static_cast<float>(r0 * quadratic);
}

// The Pt100Sensor constructor has already run, so Degree and the temperature limits stay as it set
// them and only the fields that differ are replaced. The inherited ResistanceAt reads
// NominalResistance at each call and so gives ten times the ohms; the table must change along with
// it, since it takes those larger resistances as input.
Pt1000Sensor::Pt1000Sensor() {
  ModelName = "Pt 1000 (3850)";
  Coefficients = &Pt1000Table;
  NominalResistance = 1000.0;
}

Ni100Sensor5000::Ni100Sensor5000() {
  ModelName = "Ni 100 (5000)";
  Coefficients = &Ni100Table5000;
  Degree = 4;
  MinTemperature = -60;
  MaxTemperature = 250;
  NominalResistance = 100.0;
}

// One cubic serves both sides of 0, with no branch as for platinum. At 100 degrees the sum is
// 1.4427 + 0.05172 + 0.005585 = 1.500005, or 150.0005 ohms for a nominal 100.
float Ni100Sensor5000::ResistanceAt(float t) const {
  const long double x = t;
  const long double r0 = NominalResistance;
  const long double sum =
      (((Nickel5000B * x) * x) + (Nickel5000A * x + 1)) + (((Nickel5000C * x) * x) * x);
  return static_cast<float>(r0 * sum);
}

// Degree 4 and the limits of -60 to 250 come from the base constructor.
Ni1000Sensor5000::Ni1000Sensor5000() {
  ModelName = "Ni 1000 (5000)";
  Coefficients = &Ni1000Table5000;
  NominalResistance = 1000.0;
}

Ni100Sensor6180::Ni100Sensor6180() {
  ModelName = "Ni 100 (6180)";
  Coefficients = &Ni100Table6180;
  Degree = 5;
  MinTemperature = -60;
  MaxTemperature = 250;
  NominalResistance = 100.0;
}

float Ni100Sensor6180::ResistanceAt(float t) const {
  const long double x = t;
  const long double r0 = NominalResistance;
  // There are no cubic or fifth-power terms in this equation. At 100 degrees the sixth-power term
  // is -0.00002 and the fourth-power one 0.002805; with 1.5485 + 0.0665 they make 1.617785.
  const long double sixth = (((((Nickel6180F * x) * x) * x) * x) * x) * x;
  const long double fourth = (((Nickel6180D * x) * x) * x) * x;
  const long double sum = sixth + (fourth + (((Nickel6180B * x) * x) + (Nickel6180A * x + 1)));
  return static_cast<float>(r0 * sum);
}

// Equation, degree and limits are inherited; at 100 degrees this model gives about 1617.785 ohms.
Ni1000Sensor6180::Ni1000Sensor6180() {
  ModelName = "Ni 1000 (6180)";
  Coefficients = &Ni1000Table6180;
  NominalResistance = 1000.0;
}
