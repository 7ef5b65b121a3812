// What the trend window holds: a ring of timed readings of the four live values (input 1,
// input 2, value 1, value 2), each value's word kept as read or missing, and the rules that make
// a plotted point of a word. No drawing here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr int TrendValueCount = 4;

// Five minutes: the time a sensor takes to settle after a change in its surroundings, and at
// one reading a second the points still lie a pixel or two apart across the plot.
inline constexpr std::chrono::seconds TrendSpan{300};

// Two readings further apart than this are not joined by a line: readings were missed between
// them (the port was lost for a while, or live reading was off).
inline constexpr std::chrono::seconds TrendJoinLimit{3};

struct TrendSample {
  std::chrono::system_clock::time_point When;
  std::string Port;
  // The words in request order; none for a value whose read failed.
  std::optional<std::uint32_t> Words[TrendValueCount];
  std::uint8_t Format = 0;  // the display format the computed values are on
  bool FormatKnown = true;  // false: the computed values cannot be scaled
  bool Lost = false;        // the port went away here; the words are all missing
};

// The value a sample plots, or none for a gap: a failed read, a fault or invalid marker, an
// over-range computed value (marked as a fault in the window too), one of an unknown format, or
// a word that is no finite number.
std::optional<double> PlottedValue(const TrendSample& sample, int value);

class TrendSamples {
 public:
  // Room for ten minutes at one reading a second: more than the span ever shows.
  static constexpr std::size_t Capacity = 600;

  // The sample joins at the end; samples older than the span before it, or beyond the capacity,
  // leave from the front. A sample older than the last one (the clock was set back) or from
  // another port starts the ring anew: the ring runs forward in time, and one converter's line
  // is never drawn on into another's.
  void Add(const TrendSample& sample);
  void Clear();
  std::size_t Count() const { return Size; }
  // Oldest first.
  const TrendSample& At(std::size_t index) const;
  const TrendSample* Latest() const { return Size == 0 ? nullptr : &At(Size - 1); }

 private:
  std::vector<TrendSample> Ring = std::vector<TrendSample>(Capacity);
  std::size_t First = 0;
  std::size_t Size = 0;
};
