// The numeric fields: their styles, the texts they write and what they read back, and the
// device code texts of the value field.
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include "framework/NumericEdit.h"
#include "framework/ValueField.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Tests the two numeric controls through the text their windows hold. SetUp creates both under a
// main window, and the parameterised tests inherit them, each running one table row per test.
// Write rows call a setter and compare the resulting text, read rows put a text into the window
// and call the getters, and show rows turn device codes into text on the value field alone. Going
// through the window text keeps writing and reading apart, so an error in one cannot cancel an
// error in the other.
class NumericFieldsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    // The base must run first, since it publishes App as TheApplication before windows are made.
    FrameworkTest::SetUp();
    Main = MakeMainWindow();
    Value = new ValueField(Main, "", 10, 10, 200, 20);
    Edit = new NumericEdit(Main, "", 10, 40, 200, 22, 5);
    // A fatal failure in SetUp skips the test body, so the tests may use both handles unchecked.
    ASSERT_TRUE(Value->Create());
    ASSERT_TRUE(Edit->Create());
  }
  static std::string TextOf(HWND handle) {
    // Zeroed, so an empty window text gives an empty string; texts beyond 63 characters would be
    // cut.
    char text[64] = {};
    GetWindowTextA(handle, text, sizeof text);
    return text;
  }
  // Not freed here: MakeMainWindow stores it in App.MainWindow, which the base TearDown frees.
  ProbeWindow* Main = nullptr;
  ValueField* Value = nullptr;
  NumericEdit* Edit = nullptr;
};

TEST_F(NumericFieldsTest, StylesOfTheTwoKinds) {
  EXPECT_EQ(Value->Attributes.Style, 0x50020002u);
  EXPECT_EQ(Value->Attributes.ExStyle, 0x200u);
  EXPECT_EQ(Value->GetId(), 0) << "a created value field has id 0";
  EXPECT_EQ(Value->TextLimit, 0u);
  EXPECT_EQ(Edit->Attributes.Style, 0x50030002u) << "right-aligned, no horizontal scrolling";
  EXPECT_EQ(Edit->Attributes.ExStyle, 0x200u);
  EXPECT_EQ(Edit->TextLimit, 0u);
  // Built from a parent and a number alone, these fields must carry both flags; they are not
  // created as windows here.
  auto* attachedValue = new ValueField(Main, 30);
  auto* attachedEdit = new NumericEdit(Main, 31);
  EXPECT_TRUE(attachedValue->HasFlag(FromResource | TransferEnabled));
  EXPECT_TRUE(attachedEdit->HasFlag(FromResource | TransferEnabled));
  EXPECT_EQ(attachedEdit->TextLimit, 0u);
}

// What a setter writes, shown by both kinds where both have it.
struct WriteRow {
  // Names the row in test listings instead of dumping its bytes.
  friend void PrintTo(const WriteRow& row, std::ostream* out) { *out << row.name; }
  const char* name;
  std::function<void(ValueField*)> value;  // null where the value field has no such setter
  // Called unconditionally, so each row must supply it.
  std::function<void(NumericEdit*)> edit;
  // Both kinds must show this same text.
  const char* text;
};

class FieldWriteTest : public NumericFieldsTest, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(FieldWriteTest, WritesTheText) {
  const WriteRow& row = GetParam();
  // An empty std::function tests false; calling it would throw.
  if (row.value) {
    row.value(Value);
    EXPECT_EQ(TextOf(Value->Handle), row.text) << row.name << " (value field)";
  }
  row.edit(Edit);
  EXPECT_EQ(TextOf(Edit->Handle), row.text) << row.name << " (edit)";
}

// SetScaled takes decimals, shift and value: the value is divided by ten per shift, and each shift
// adds a decimal. So (2, 1, 25) gives 2.5 shown with three decimals, "2.500". Exact halves round
// away from zero, as 0.125 to "0.13" and -0.125 to "-0.13", whereas 12.345f is stored slightly
// above the half. SetFloat puts a blank where a minus would stand. The smallest integer is written
// as a subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldWriteTest,
    ::testing::Values(
        WriteRow{"IntegerMin", [](ValueField* f) { f->SetInteger(-2147483647 - 1); },
                 [](NumericEdit* f) { f->SetInteger(-2147483647 - 1); }, "-2147483648"},
        WriteRow{"IntegerZero", [](ValueField* f) { f->SetInteger(0); },
                 [](NumericEdit* f) { f->SetInteger(0); }, "0"},
        WriteRow{"FixedJustAboveHalf", [](ValueField* f) { f->SetFixed(2, 12.345f); },
                 [](NumericEdit* f) { f->SetFixed(2, 12.345f); }, "12.35"},
        WriteRow{"FixedHalfUp", [](ValueField* f) { f->SetFixed(2, 0.125f); },
                 [](NumericEdit* f) { f->SetFixed(2, 0.125f); }, "0.13"},
        WriteRow{"FixedHalfDown", [](ValueField* f) { f->SetFixed(2, -0.125f); },
                 [](NumericEdit* f) { f->SetFixed(2, -0.125f); }, "-0.13"},
        WriteRow{"FixedNoPoint", [](ValueField* f) { f->SetFixed(0, 7.0f); },
                 [](NumericEdit* f) { f->SetFixed(0, 7.0f); }, "7"},
        WriteRow{"FixedNegative", [](ValueField* f) { f->SetFixed(1, -3.0f); },
                 [](NumericEdit* f) { f->SetFixed(1, -3.0f); }, "-3.0"},
        WriteRow{"FixedLeadingZero", [](ValueField* f) { f->SetFixed(2, 0.5f); },
                 [](NumericEdit* f) { f->SetFixed(2, 0.5f); }, "0.50"},
        WriteRow{"ScaledCount", [](ValueField* f) { f->SetScaled(0, 2, 1234.0f); },
                 [](NumericEdit* f) { f->SetScaled(0, 2, 1234.0f); }, "12.34"},
        WriteRow{"ScaledNoShift", [](ValueField* f) { f->SetScaled(0, 0, 850.0f); },
                 [](NumericEdit* f) { f->SetScaled(0, 0, 850.0f); }, "850"},
        WriteRow{"ScaledMoreDecimals", [](ValueField* f) { f->SetScaled(2, 1, 25.0f); },
                 [](NumericEdit* f) { f->SetScaled(2, 1, 25.0f); }, "2.500"},
        WriteRow{"ScaledNegative", [](ValueField* f) { f->SetScaled(0, 1, -5.0f); },
                 [](NumericEdit* f) { f->SetScaled(0, 1, -5.0f); }, "-0.5"},
        WriteRow{"FixedInfinity",
                 [](ValueField* f) { f->SetFixed(2, std::numeric_limits<float>::infinity()); },
                 [](NumericEdit* f) { f->SetFixed(2, std::numeric_limits<float>::infinity()); },
                 "+Inf"},
        WriteRow{
            "ScaledNotANumber",
            [](ValueField* f) { f->SetScaled(0, 1, std::numeric_limits<float>::quiet_NaN()); },
            [](NumericEdit* f) { f->SetScaled(0, 1, std::numeric_limits<float>::quiet_NaN()); },
            "Nan"},
        WriteRow{"FloatMinusInfinity", nullptr,
                 [](NumericEdit* f) { f->SetFloat(-std::numeric_limits<float>::infinity()); },
                 "-Inf"},
        WriteRow{"FloatPositive", nullptr, [](NumericEdit* f) { f->SetFloat(1.5f); },
                 " 1.500000000E+00"},
        WriteRow{"FloatNegative", nullptr, [](NumericEdit* f) { f->SetFloat(-2.0f); },
                 "-2.000000000E+00"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the entry field reads back from a text.
struct ReadRow {
  // Names the row in test listings instead of dumping its bytes.
  friend void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.name; }
  const char* name;
  const char* text;
  // 0 when the text is no integer or does not fit 32 bits.
  int32_t integer;
  // Compared exactly, so the literal must be the very float the text reads as.
  float real;
};

class FieldReadTest : public NumericFieldsTest, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(FieldReadTest, ReadsTheText) {
  const ReadRow& row = GetParam();
  // Set directly, bypassing the field's setters, so texts they would not produce can be tried.
  SetWindowTextA(Edit->Handle, row.text);
  EXPECT_EQ(Edit->GetInteger(), row.integer) << row.name;
  EXPECT_EQ(Edit->GetFloat(), row.real) << row.name;
}

// Each text is read both ways, and failing one does not affect the other. "$1F" is 16 + 15 = 31 as
// an integer but no float, while "12,5" is a float with the comma taken as the point.
// "1234567890123456" is cut to 15 digits, still too large for 32 bits, hence 0. In
// "000000000000042x" the cut drops the letter and leaves 42, but the float reading sees the x and
// gives 0.0.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldReadTest,
    ::testing::Values(ReadRow{"Integer", "42", 42, 42.0f},
                      ReadRow{"BlankAndMinus", " -7", -7, -7.0f},
                      ReadRow{"Hexadecimal", "$1F", 31, 0.0f}, ReadRow{"Decimals", "4.2", 0, 4.2f},
                      ReadRow{"Empty", "", 0, 0.0f},
                      ReadRow{"BeyondInt32", "2147483648", 0, 2147483648.0f},
                      ReadRow{"Half", "12.5", 0, 12.5f}, ReadRow{"Comma", "12,5", 0, 12.5f},
                      ReadRow{"Exponent", "1.5E+01", 0, 15.0f},
                      ReadRow{"Scientific", " 1.500000000E+00", 0, 1.5f},
                      // Only the first 15 characters are read as an integer.
                      ReadRow{"SixteenDigits", "1234567890123456", 0, 1234567890123456.0f},
                      ReadRow{"FifteenAndLetter", "000000000000042x", 42, 0.0f},
                      // Beyond the float range a text reads as 0.0, as any non-number does.
                      ReadRow{"BeyondFloat", "1e39", 0, 0.0f},
                      // What the fields show for non-finite values reads back as them.
                      ReadRow{"MinusInfinity", "-Inf", 0, -INFINITY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumericFieldsTest, ScaledReadsMultiplyByTenPerShift) {
  SetWindowTextA(Edit->Handle, "12.34");
  // 12.34 * 10 * 10 may miss 1234 slightly in float arithmetic, so the result is rounded before
  // comparing.
  EXPECT_EQ(static_cast<int>(std::lround(Edit->GetScaled(2))), 1234);
  EXPECT_EQ(Edit->GetScaled(0), 12.34f);
  SetWindowTextA(Edit->Handle, "nonsense");
  EXPECT_EQ(Edit->GetScaled(2), 0.0f);
  SetWindowTextA(Edit->Handle, "3e38");
  // The text itself fits a float, but one shift makes it 3e39, above the limit of about 3.4e38.
  EXPECT_EQ(Edit->GetScaled(1), 0.0f) << "leaving the float range reads as 0.0";
  // The float text is read from its first 31 characters only.
  SetWindowTextA(Edit->Handle, "1.0000000000000000000000000000009");
  EXPECT_EQ(Edit->GetFloat(), 1.0f);
}

struct ShowRow {
  // Names the row in test listings instead of dumping its bytes.
  friend void PrintTo(const ShowRow& row, std::ostream* out) { *out << row.name; }
  const char* name;
  std::function<void(ValueField*)> show;
  // Accented letters are single bytes, as the ANSI text call returns them, not UTF-8 sequences.
  const char* text;
};

class FieldShowTest : public NumericFieldsTest, public ::testing::WithParamInterface<ShowRow> {};

TEST_P(FieldShowTest, ShowsTheCodeText) {
  GetParam().show(Value);
  EXPECT_EQ(TextOf(Value->Handle), GetParam().text) << GetParam().name;
}

// Versions show the high and low byte as hexadecimal digits around a point, with a leading zero
// dropped only before a decimal digit: 0x0109 gives "1.09" but 0x0A05 gives "0A.05". The range
// text is split before its final C because that letter is a hexadecimal digit and would otherwise
// be taken into the \xB0 escape.
INSTANTIATE_TEST_SUITE_P(
    Codes, FieldShowTest,
    ::testing::Values(
        ShowRow{"Version109", [](ValueField* f) { f->ShowVersion(0x0109); }, "1.09"},
        ShowRow{"Version910", [](ValueField* f) { f->ShowVersion(0x0910); }, "9.10"},
        ShowRow{"Version1000", [](ValueField* f) { f->ShowVersion(0x1000); }, "10.00"},
        ShowRow{"Version0A05", [](ValueField* f) { f->ShowVersion(0x0A05); }, "0A.05"},
        ShowRow{"WiringMasked", [](ValueField* f) { f->ShowInputWiring(9); }, "1x 4000 Ohm\xF9"},
        ShowRow{"Wiring7", [](ValueField* f) { f->ShowInputWiring(7); }, "2x 10 V"},
        ShowRow{"OutputMasked", [](ValueField* f) { f->ShowOutputConfig(6); }, "Rel\xE9 2"},
        ShowRow{"Output0", [](ValueField* f) { f->ShowOutputConfig(0); }, "Bez v\xFDstupu"},
        ShowRow{"Range", [](ValueField* f) { f->ShowRange(-200, 850); },
                "-200 a\x9E 850 \xB0"
                "C"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
