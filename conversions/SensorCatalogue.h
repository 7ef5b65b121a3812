// The console's fixed list of resistance-thermometer models, in the order the sensor box shows
// them.
#pragma once

#include <array>
#include <memory>

#include "conversions/SensorModel.h"

// Owns its models; built with room for Capacity entries and never grows. The constructor inserts
// the six models (Pt 100, Ni 100 5000, Ni 100 6180, Pt 1000, Ni 1000 5000, Ni 1000 6180) and the
// destructor releases them.
class SensorCatalogue {
  using Slot = std::unique_ptr<SensorModel>;

 public:
  static constexpr int Capacity = 10;

  SensorCatalogue();
  ~SensorCatalogue();
  SensorCatalogue(const SensorCatalogue&) = delete;
  SensorCatalogue& operator=(const SensorCatalogue&) = delete;

  int Count() const { return Used; }
  // position 1..Count(); null for any other position.
  const SensorModel* At(int position) const;

  // Iteration in catalogue order: for (const SensorModel* model : catalogue).
  class Iterator {
   public:
    explicit Iterator(const Slot* at) : At(at) {}
    const SensorModel* operator*() const { return At->get(); }
    Iterator& operator++() {
      ++At;
      return *this;
    }
    bool operator==(const Iterator& other) const { return At == other.At; }
    bool operator!=(const Iterator& other) const { return At != other.At; }

   private:
    const Slot* At;
  };
  Iterator begin() const { return Iterator(Items.data()); }
  Iterator end() const { return Iterator(Items.data() + Used); }

  // The first model, in catalogue order, for which predicate(const SensorModel&) is true; null
  // when none is. The models after the first match are not looked at.
  template <class Predicate>
  const SensorModel* FirstThat(Predicate&& predicate) const {
    for (const SensorModel* model : *this) {
      if (predicate(*model)) return model;
    }
    return nullptr;
  }

 private:
  void Insert(Slot model);

  std::array<Slot, Capacity> Items{};
  int Used = 0;
};
