// The trend window's ring of readings.
#include "console/TrendSamples.h"

#include <bit>
#include <cmath>

#include "conversions/DisplayFormat.h"
#include "link/ConverterReading.h"

// The raw word is tested before its bits are read as a float, and a computed value is tested again
// after scaling, so a caller gets a finite number or none.
std::optional<double> PlottedValue(const TrendSample& sample, int value) {
  if (value < 0 || value >= TrendValueCount) return std::nullopt;
  const std::optional<std::uint32_t>& word = sample.Words[value];
  if (!word || *word == FaultMarker) return std::nullopt;
  const float v = std::bit_cast<float>(*word);
  if (!std::isfinite(v)) return std::nullopt;
  if (value < 2) return v;
  if (!sample.FormatKnown || IsOverRange(v)) return std::nullopt;
  const float shown = ComputedToShownValue(v, sample.Format);
  if (!std::isfinite(shown)) return std::nullopt;
  return shown;
}

void TrendSamples::Add(const TrendSample& sample) {
  if (Size > 0 && (sample.When < At(Size - 1).When || sample.Port != At(Size - 1).Port)) Clear();
  // At capacity, the oldest sample must leave first, or the write below would land on it; First
  // 599 steps to 0. A sample exactly 300 s old stays.
  while (Size > 0 && (Size == Capacity || At(0).When < sample.When - TrendSpan)) {
    First = (First + 1) % Capacity;
    --Size;
  }
  Ring[(First + Size) % Capacity] = sample;
  ++Size;
}

void TrendSamples::Clear() {
  First = 0;
  Size = 0;
}

// The index must be below Count(): beyond it a stale or blank slot comes back.
const TrendSample& TrendSamples::At(std::size_t index) const {
  return Ring[(First + index) % Capacity];
}
