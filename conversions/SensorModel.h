// The resistance-thermometer models: each knows its resistance at a temperature and carries the
// polynomial table that turns its resistance back into degrees Celsius.
#pragma once

#include <cstdint>

#include "conversions/LinearizationTable.h"

// A model is built by its constructor (the fields start cleared, then the kind fills them) and
// released by its virtual destructor; the models own nothing, so no separate Done/Free is needed.
class SensorModel {
 public:
  virtual ~SensorModel() = default;

  // The sensor's resistance in ohms at t degrees Celsius: the kind's equation evaluated in
  // extended precision with its double constants, times NominalResistance, rounded once to
  // float32.
  virtual float ResistanceAt(float t) const = 0;

  const char* ModelName = nullptr;
  const LinearizationTable* Coefficients = nullptr;
  int32_t Degree = 0;
  int32_t MinTemperature = 0;
  int32_t MaxTemperature = 0;
  double NominalResistance = 0.0;

 protected:
  SensorModel() = default;
  SensorModel(const SensorModel&) = default;
  SensorModel& operator=(const SensorModel&) = default;
};

// Platinum, alpha 0.00385 (the cubic term below 0 degrees).
class Pt100Sensor : public SensorModel {
 public:
  Pt100Sensor();
  float ResistanceAt(float t) const override;
};

class Pt1000Sensor : public Pt100Sensor {
 public:
  Pt1000Sensor();
};

class Ni100Sensor5000 : public SensorModel {
 public:
  Ni100Sensor5000();
  float ResistanceAt(float t) const override;
};

class Ni1000Sensor5000 : public Ni100Sensor5000 {
 public:
  Ni1000Sensor5000();
};

class Ni100Sensor6180 : public SensorModel {
 public:
  Ni100Sensor6180();
  float ResistanceAt(float t) const override;
};

class Ni1000Sensor6180 : public Ni100Sensor6180 {
 public:
  Ni1000Sensor6180();
};

// The six upload tables, shared by every model of a kind (bit-exact float32 values).
extern const LinearizationTable Pt100Table;
extern const LinearizationTable Ni100Table5000;
extern const LinearizationTable Ni100Table6180;
extern const LinearizationTable Pt1000Table;
extern const LinearizationTable Ni1000Table5000;
extern const LinearizationTable Ni1000Table6180;
