// Entries by wire type: what is sent, what is refused and why, and the allowed ranges in the
// units the user types.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "conversions/DisplayFormat.h"
#include "conversions/EntryLimits.h"
#include "conversions/SensorCatalogue.h"

namespace {

using S = NumberStatus;

TEST(EntryLimits, DisplayCountsAreRefusedBeyondSixteenBitsInsteadOfWrapped) {
  struct Row {
    const char* Text;
    int Format;
    S Status;
    // Stays 0 for a refused text, so the status has to be read before the value.
    int16_t Counts;
  };
  // The text is scaled by ten for each decimal of the format and then rounded: "12.34" with format
  // 2 gives 1234. The range is checked after rounding, so "3276.75" with format 1 becomes 32767.5,
  // rounds to 32768 and is refused.
  const Row rows[] = {
      {"12.34", 2, S::Number, 1234},
      {"12,34", 2, S::Number, 1234},  // a decimal comma
      {"55,5", 1, S::Number, 555},
      {"0.35", 1, S::Number, 4},  // rule C's float32 steps and ties to even
      {"0.25", 1, S::Number, 2},
      {"32767", 0, S::Number, 32767},
      {"-32768", 0, S::Number, -32768},
      {"32768", 0, S::OutOfRange, 0},
      {"40000", 0, S::OutOfRange, 0},  // rule C alone would send -25536
      {"-32769", 0, S::OutOfRange, 0},
      {"327.67", 2, S::Number, 32767},
      {"327.68", 2, S::OutOfRange, 0},
      {"3276.75", 1, S::OutOfRange, 0},  // 32767.5 rounds to the even 32768
      {"-3276.8", 1, S::Number, -32768},
      {"1e38", 2, S::OutOfRange, 0},  // leaves the float32 range while scaled
      {"1e39", 0, S::OutOfRange, 0},
      {"Nan", 1, S::OutOfRange, 0},
      {"+Inf", 0, S::OutOfRange, 0},
      {"", 1, S::Empty, 0},
      {"  ", 1, S::Empty, 0},
      {"abc", 1, S::NotANumber, 0},
      {"1.2.3", 1, S::NotANumber, 0},
  };
  for (const Row& row : rows) {
    const Entry<int16_t> entry = DisplayCountsEntry(row.Text, row.Format);
    EXPECT_EQ(entry.Status, row.Status) << '"' << row.Text << "\", format " << row.Format;
    EXPECT_EQ(entry.Value, row.Counts) << '"' << row.Text << "\", format " << row.Format;
  }
  // Within the range an entry gives exactly what rule C gives.
  for (int format = 0; format <= 2; ++format) {
    // Steps of 7 keep the run short, with 9363 values per format. The last one is 32766; the upper
    // end, 32767, is covered by the table above.
    for (int counts = -32768; counts <= 32767; counts += 7) {
      const std::string text = CountsText(static_cast<int16_t>(counts), format);
      const Entry<int16_t> entry = DisplayCountsEntry(text, format);
      // A fatal check stops at the first bad text instead of reporting thousands.
      ASSERT_TRUE(entry.Accepted()) << text;
      ASSERT_EQ(entry.Value, TextToDisplayCounts(text, format)) << text;
    }
  }
  // These take a number in shown units instead of a text. With format 1, -3276.8 is exactly the
  // lowest count, -32768, while 3276.8 would be 32768, one too many.
  EXPECT_EQ(DisplayCountsFromValue(-3276.8f, 1).Value, -32768);
  EXPECT_EQ(DisplayCountsFromValue(3276.8f, 1).Status, S::OutOfRange);
}

TEST(EntryLimits, IntegersKeepToTheirTypesRange) {
  // One text goes through both parsers, so a row shows where the narrower type gives up: "256"
  // fits 16 bits but not a byte. A leading $ marks hexadecimal, and a fraction is no number here
  // rather than one out of range.
  struct Row {
    const char* Text;
    S U16Status;
    uint16_t U16;
    S ByteStatus;
    uint8_t Byte;
  };
  const Row rows[] = {
      {"0", S::Number, 0, S::Number, 0},
      {"255", S::Number, 255, S::Number, 255},
      {"256", S::Number, 256, S::OutOfRange, 0},
      {"65535", S::Number, 65535, S::OutOfRange, 0},
      {"65536", S::OutOfRange, 0, S::OutOfRange, 0},  // not its low 16 bits, 0
      {"-1", S::OutOfRange, 0, S::OutOfRange, 0},     // not 65535
      {"$FFFF", S::Number, 65535, S::OutOfRange, 0},
      {"$FFFFFFFF", S::OutOfRange, 0, S::OutOfRange, 0},
      {"99999999999999999999", S::OutOfRange, 0, S::OutOfRange, 0},
      {"12.5", S::NotANumber, 0, S::NotANumber, 0},
      {"", S::Empty, 0, S::Empty, 0},
  };
  for (const Row& row : rows) {
    const Entry<uint16_t> u16 = Unsigned16Entry(row.Text);
    EXPECT_EQ(u16.Status, row.U16Status) << '"' << row.Text << '"';
    EXPECT_EQ(u16.Value, row.U16) << '"' << row.Text << '"';
    const Entry<uint8_t> byte = ByteEntry(row.Text);
    EXPECT_EQ(byte.Status, row.ByteStatus) << '"' << row.Text << '"';
    EXPECT_EQ(byte.Value, row.Byte) << '"' << row.Text << '"';
  }
  // A whole number beyond the type is refused as well; its low 16 bits alone would have given
  // 4464.
  EXPECT_EQ(Unsigned16FromValue(70000).Status, S::OutOfRange);
  EXPECT_EQ(ByteFromValue(9).Value, 9);
  EXPECT_EQ(ByteFromValue(-9).Status, S::OutOfRange);
}

TEST(EntryLimits, FloatsTakeTheirWholeRangeAndTheNonFiniteTexts) {
  struct Row {
    const char* Text;
    S Status;
    float Value;
  };
  const float max = std::numeric_limits<float>::max();
  // The largest float is still accepted at both ends, and 3.5e38 is beyond it. The texts for
  // infinity and not-a-number count as numbers for this type, unlike in the display counts.
  const Row rows[] = {
      {"100,25", S::Number, 100.25f},
      {"3.4028235e38", S::Number, max},
      {"-3.4028235e38", S::Number, -max},
      {"3.5e38", S::OutOfRange, 0.0f},
      {"Nan", S::Number, NAN},
      {"-Inf", S::Number, -INFINITY},
      {"x", S::NotANumber, 0.0f},
      {"", S::Empty, 0.0f},
  };
  for (const Row& row : rows) {
    const Entry<float> entry = FloatEntry(row.Text);
    EXPECT_EQ(entry.Status, row.Status) << '"' << row.Text << '"';
    // The bits are compared because a NaN is unequal even to itself, so an ordinary comparison
    // would fail on the "Nan" row.
    EXPECT_EQ(std::bit_cast<uint32_t>(entry.Value), std::bit_cast<uint32_t>(row.Value))
        << '"' << row.Text << '"';
  }
}

TEST(EntryLimits, RangesAreWrittenAsTheUserTypes) {
  struct Row {
    const char* Name;
    // Holds each end twice, as a text for the user and as a number; the loop below checks that the
    // two agree.
    EntryRange Range;
    const char* Low;
    const char* High;
  };
  // The format moves the decimal point of the same two counts: -32768 reads "-3276.8" with format
  // 1 and "-327.68" with format 2.
  const Row rows[] = {
      {"counts, format 0", DisplayCountsRange(0), "-32768", "32767"},
      {"counts, format 1", DisplayCountsRange(1), "-3276.8", "3276.7"},
      {"counts, format 2", DisplayCountsRange(2), "-327.68", "327.67"},
      {"unsigned 16-bit", Unsigned16Range(), "0", "65535"},
      {"byte", ByteRange(), "0", "255"},
      {"float", FloatRange(), "-3.402823466E+38", "3.402823466E+38"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.Range.Low, row.Low) << row.Name;
    EXPECT_EQ(row.Range.High, row.High) << row.Name;
    // The numbers given with the ends are those of their texts, to float32 precision.
    for (auto [value, text] :
         {std::pair{row.Range.LowValue, row.Low}, std::pair{row.Range.HighValue, row.High}}) {
      // The tolerance is a millionth of the end's own size, about 0.033 for 32767. For an end of
      // "0" it is zero, so that number has to match exactly.
      EXPECT_NEAR(value, std::stod(text), std::fabs(std::stod(text)) * 1e-6) << row.Name;
    }
  }
  // Each end is itself accepted.
  EXPECT_TRUE(DisplayCountsEntry(DisplayCountsRange(1).High, 1).Accepted());
  // The ends are rounded to a limited number of digits, so this guards against a shown limit that
  // the matching entry would refuse.
  EXPECT_TRUE(DisplayCountsEntry(DisplayCountsRange(2).Low, 2).Accepted());
  EXPECT_TRUE(FloatEntry(FloatRange().Low).Accepted());
}

TEST(EntryLimits, ADisplayValueIsNoFinerThanTheDisplay) {
  // Decimals are counted on the value, not on the typing. "60.20" needs one because its last zero
  // adds nothing, while "6.025e1" and "6025e-2" are both 60.25 and need two.
  const struct {
    const char* Text;
    int Decimals;
  } rows[] = {
      {"60.25", 2}, {"60,25", 2}, {"60.20", 1}, {"60.", 0},     {"6.025e1", 2},
      {"6025e-2", 2}, {"1e3", 0},  {"-0.5", 1},  {"  12 ", 0}, {"0.000", 0},
  };
  for (const auto& row : rows) EXPECT_EQ(EntryDecimals(row.Text), row.Decimals) << row.Text;
  // Two decimals are needed and the display has one. "60.20" below passes, since the closing zero
  // loses nothing when it is shown with one decimal.
  EXPECT_TRUE(IsFinerThanDisplay("60.25", 1));
  EXPECT_FALSE(IsFinerThanDisplay("60.2", 1));
  EXPECT_FALSE(IsFinerThanDisplay("60.20", 1));
  EXPECT_TRUE(IsFinerThanDisplay("0.5", 0));
  // The resolution is one step of the last digit shown: 1 without decimals, 0.01 with two.
  EXPECT_EQ(DisplayResolutionText(0), "1");
  EXPECT_EQ(DisplayResolutionText(2), "0.01");
}

TEST(EntryLimits, ChoicesTakeTheirNamesInAnyCaseOrTheirCodesAndNothingElse) {
  const struct {
    const char* Text;
    // Points at the shared table of names and codes, so one loop can run through different
    // settings.
    const SettingChoices* Choices;
    S Status;
    int Code;
  } rows[] = {
      {"1A2", &MeasureModeChoices, S::Number, 3},      {"in2", &MeasureModeChoices, S::Number, 2},
      {" 3 ", &MeasureModeChoices, S::Number, 3},      {"4", &MeasureModeChoices, S::OutOfRange, 0},
      {"1A2", &DisplayModeChoices, S::NotANumber, 0},  {"3", &DisplayModeChoices, S::OutOfRange, 0},
      {"00.0", &DisplayFormatChoices, S::Number, 1},   {"9", &DisplayFormatChoices, S::OutOfRange, 0},
      {"Window", &RelayModeChoices, S::Number, 1},     {"77", &RelayModeChoices, S::OutOfRange, 0},
      {"locked", &ParamLockChoices, S::Number, 1},     {"255", &ParamLockChoices, S::OutOfRange, 0},
      {"-1", &ParamLockChoices, S::OutOfRange, 0},     {"", &ParamLockChoices, S::Empty, 0},
  };
  // A number whose code isn't in the table is out of range, as "4" is for the measure mode, while
  // an unknown name is no number at all: "1A2" is known there but not to the display mode. "00.0"
  // is taken as a name, so it gives code 1 and not the number 0.
  for (const auto& row : rows) {
    const Entry<uint8_t> entry = ChoiceEntry(row.Text, *row.Choices);
    EXPECT_EQ(entry.Status, row.Status) << '"' << row.Text << '"';
    EXPECT_EQ(entry.Value, row.Code) << '"' << row.Text << '"';
  }
  // The list shown to the user pairs each name with the code that may be typed in its place.
  EXPECT_EQ(MeasureModeChoices.Listed(), "Dif (0), In1 (1), In2 (2), 1A2 (3)");
  // 9 is the highest degree accepted.
  EXPECT_EQ(LinDegreeEntry("9").Value, 9);
  EXPECT_EQ(LinDegreeEntry("10").Status, S::OutOfRange);
  // These texts pass FloatEntry, but a setting that needs a finite number must refuse them.
  EXPECT_EQ(FiniteFloatEntry("Nan").Status, S::OutOfRange);
  EXPECT_EQ(FiniteFloatEntry("-Inf").Status, S::OutOfRange);
  EXPECT_EQ(FiniteFloatEntry("18,52").Value, 18.52f);
}

TEST(EntryLimits, SensorsByTheirNamesOrShortNames) {
  const SensorCatalogue catalogue;
  const struct {
    const char* Text;
    // Positions count from 1, which leaves 0 free to mean that no model fits.
    int Position;  // 0: none
  } rows[] = {
      {"Pt 100 (3850)", 1}, {"pt100", 1},        {"PT100-3850", 1}, {"ni100-5000", 2},
      {"ni100-6180", 3},    {"pt1000", 4},       {"ni1000-5000", 5}, {"Ni 1000 (6180)", 6},
      {"ni100", 0},         {"pt 100", 0},       {"", 0},
  };
  // The answer must be the catalogue's own entry, compared by address, or null. "ni100" finds none
  // because two models, at 2 and 3, begin that way, and "pt 100" is neither a full name nor a
  // short one.
  for (const auto& row : rows)
    EXPECT_EQ(SensorModelEntry(catalogue, row.Text),
              row.Position == 0 ? nullptr : catalogue.At(row.Position))
        << row.Text;
  // The short name keeps the number after the dash where two models share a base name, as ni1000
  // does at positions 5 and 6; pt1000 stands alone and goes without.
  EXPECT_EQ(SensorShortName(*catalogue.At(6)), "ni1000-6180");
  EXPECT_EQ(SensorShortName(*catalogue.At(4)), "pt1000");
}

}  // namespace
