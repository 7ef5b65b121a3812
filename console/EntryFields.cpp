// The entry checks of the console's writes and the messages that refuse an entry.
#include "console/EntryFields.h"

#include <limits>

#include "conversions/EntryLimits.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "text/Cp1250Literal.h"

namespace {

// The whole text: an entry is judged on everything the user typed, not on a cut part of it.
std::string EntryText(HWND field) {
  // The length leaves out the terminating zero, so the buffer gets one byte more: 5 for "12.5". An
  // empty field or a failed call still gives a buffer of one byte.
  const int length = GetWindowTextLengthA(field);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  const int copied = GetWindowTextA(field, text.data(), static_cast<int>(text.size()));
  // Windows may report a longer length than the text has; cutting to the copied count removes the
  // rest and the terminator.
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

// GetWindowText gives a window's title just as it gives a field's text, so the message box can
// carry its owner's caption.
std::string CaptionOf(HWND owner) {
  return EntryText(owner);
}

// The message box gives the focus back to whatever had it; the user corrects the field next.
void Tell(HWND owner, HWND field, const std::string& message) {
  MessageBoxA(owner, message.c_str(), CaptionOf(owner).c_str(), MB_OK | MB_ICONERROR);
  SetFocus(field);
}

// Selecting everything (0 to -1) lets the next typing replace the refused entry. ReadSelection
// calls Tell directly, because EM_SETSEL is meant for edit controls.
void Refuse(HWND owner, HWND field, const std::string& message) {
  Tell(owner, field, message);
  SendMessageA(field, EM_SETSEL, 0, -1);
}

// The common end of the field readers. value is written only for a Number; after a refusal it is
// as it was, so the caller must look at the answer first. range and wholeNumber only shape the
// messages: the entry was judged before it came here.
template <typename T>
bool Judge(HWND owner, HWND field, const char* name, const Entry<T>& entry, const EntryRange& range,
           bool wholeNumber, T& value) {
  switch (entry.Status) {
    case NumberStatus::Number:
      value = entry.Value;
      return true;
    case NumberStatus::Empty:
      Refuse(owner, field, MissingValueMessage(name));
      return false;
    case NumberStatus::NotANumber:
      Refuse(owner, field, NotANumberMessage(name, wholeNumber));
      return false;
    case NumberStatus::OutOfRange:
      break;
  }
  Refuse(owner, field, OutOfRangeMessage(name, range.Low, range.High));
  return false;
}

}  // namespace

std::string MissingValueMessage(const char* name) {
  return std::string(name) + ": chybí hodnota!"_cp1250;
}

std::string NotANumberMessage(const char* name, bool wholeNumber) {
  return std::string(name) +
         (wholeNumber ? ": hodnota není celé číslo!"_cp1250 : ": hodnota není číslo!"_cp1250);
}

std::string OutOfRangeMessage(const char* name, const std::string& low, const std::string& high) {
  return std::string(name) + ": hodnota je mimo rozsah " + low + " až "_cp1250 + high + "!";
}

// The same format goes to the conversion and to the range, so the limits in the message belong to
// the format the entry was read under.
bool ReadCountsField(HWND owner, NumericEdit* field, const char* name, int format, int16_t& value) {
  return Judge(owner, field->Handle, name, DisplayCountsEntry(EntryText(field->Handle), format),
               DisplayCountsRange(format), false, value);
}

bool ReadUnsigned16Field(HWND owner, NumericEdit* field, const char* name, uint16_t& value) {
  return Judge(owner, field->Handle, name, Unsigned16Entry(EntryText(field->Handle)),
               Unsigned16Range(), true, value);
}

bool ReadFloatField(HWND owner, NumericEdit* field, const char* name, float& value) {
  return Judge(owner, field->Handle, name, FloatEntry(EntryText(field->Handle)), FloatRange(),
               false, value);
}

bool ReadWholeNumberField(HWND owner, NumericEdit* field, const char* name, int64_t& value) {
  IntegerReading reading = ReadInteger(EntryText(field->Handle));
  if (reading.Status == NumberStatus::OutOfRange) {
    // Only a decimal number can be that large; its sign is its text's first one.
    const std::string text = EntryText(field->Handle);
    // "99999999999999999999" becomes the highest int64_t, and the same digits after a '-' the
    // lowest.
    const bool negative = text.find('-') != std::string::npos;
    reading = {NumberStatus::Number, negative ? std::numeric_limits<int64_t>::min()
                                              : std::numeric_limits<int64_t>::max()};
  }
  // OutOfRange was replaced above, so Judge does not use the range here and an empty one will do.
  const Entry<int64_t> entry{reading.Status, reading.Value};
  return Judge(owner, field->Handle, name, entry, EntryRange{}, true, value);
}

bool ReadSelection(HWND owner, ComboBox* box, const char* name, int& index) {
  // With nothing chosen the index is negative (CB_ERR is -1); index is then left untouched.
  const LRESULT selected = box->GetSelIndex();
  if (selected < 0) {
    Tell(owner, box->Handle, MissingValueMessage(name));
    return false;
  }
  index = static_cast<int>(selected);
  return true;
}
