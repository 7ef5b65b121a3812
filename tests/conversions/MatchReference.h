// An independent reference for the sensor matching tests: the resistance equations written out
// again from their published constants and solved for the temperature in 50-digit arithmetic.
#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>

namespace reference {

using Real = boost::multiprecision::cpp_bin_float_50;

// The published IEC 60751 constants and the nickel equations' own, as decimals.
struct Equation {
  Real R0;
  bool Platinum = true;
  bool Nickel6180 = false;
};

inline Real Resistance(const Equation& e, const Real& t) {
  if (e.Platinum) {
    const Real a("3.9083e-3"), b("-5.775e-7"), c("-4.183e-12");
    Real r = 1 + a * t + b * t * t;
    if (t < 0) r += c * (t - 100) * t * t * t;
    return e.R0 * r;
  }
  if (e.Nickel6180) {
    const Real a("0.005485"), b("6.65e-6"), d("2.805e-11"), f("-2e-17");
    return e.R0 * (1 + a * t + b * t * t + d * t * t * t * t + f * t * t * t * t * t * t);
  }
  const Real a("0.004427"), b("5.172e-6"), c("5.585e-9");
  return e.R0 * (1 + a * t + b * t * t + c * t * t * t);
}

// The temperature with resistance r, by bisection to far below a nanokelvin.
inline Real Temperature(const Equation& e, const Real& r, Real lo = -250, Real hi = 900) {
  while (hi - lo > Real("1e-12")) {
    const Real mid = (lo + hi) / 2;
    (Resistance(e, mid) < r ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace reference
