// The resistance thermometer standard's tolerance classes: how far a probe of each class may read
// from the standard curve, as a function of the temperature.
#pragma once

#include <cmath>

enum class ToleranceClass { AA, A, B, C };

inline constexpr ToleranceClass ToleranceClasses[] = {ToleranceClass::AA, ToleranceClass::A,
                                                      ToleranceClass::B, ToleranceClass::C};

inline const char* ToleranceClassName(ToleranceClass c) {
  switch (c) {
    case ToleranceClass::AA:
      return "AA";
    case ToleranceClass::A:
      return "A";
    case ToleranceClass::B:
      return "B";
    case ToleranceClass::C:
      return "C";
  }
  return "?";
}

// +-(a + b|t|) degrees C.
inline double ToleranceAt(ToleranceClass c, double t) {
  const double m = std::fabs(t);
  switch (c) {
    case ToleranceClass::AA:
      return 0.10 + 0.0017 * m;
    case ToleranceClass::A:
      return 0.15 + 0.002 * m;
    case ToleranceClass::B:
      return 0.30 + 0.005 * m;
    case ToleranceClass::C:
      return 0.60 + 0.01 * m;
  }
  return 0;
}
