// The fixed catalogue of six models.
#include "conversions/SensorCatalogue.h"

#include <utility>

SensorCatalogue::SensorCatalogue() {
  Insert(std::make_unique<Pt100Sensor>());
  Insert(std::make_unique<Ni100Sensor5000>());
  Insert(std::make_unique<Ni100Sensor6180>());
  Insert(std::make_unique<Pt1000Sensor>());
  Insert(std::make_unique<Ni1000Sensor5000>());
  Insert(std::make_unique<Ni1000Sensor6180>());
}

SensorCatalogue::~SensorCatalogue() = default;

void SensorCatalogue::Insert(Slot model) {
  // The list has fixed room and no growth; the constructor never inserts more than it holds.
  if (Used < Capacity) Items[Used++] = std::move(model);
}

const SensorModel* SensorCatalogue::At(int position) const {
  if (position < 1 || position > Used) return nullptr;
  return Items[position - 1].get();
}
