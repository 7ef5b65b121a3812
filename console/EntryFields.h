// Reading the user's entries for a write. A field whose text cannot be sent as its wire type
// (empty, not a number, beyond the type's range) is refused rather than sent as 0 or wrapped: a
// message box owned by the window says which value is wrong and why, the focus goes to that
// field with its text selected, and the caller writes nothing of that action.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Windows.h"

class NumericEdit;
class ComboBox;

// Each answers true with the value, or refuses the field as above and answers false. name is the
// value's Czech name in Windows-1250 ("Relé 1, hodnota sepnutí"), shown in the message.
bool ReadCountsField(HWND owner, NumericEdit* field, const char* name, int format, int16_t& value);
bool ReadUnsigned16Field(HWND owner, NumericEdit* field, const char* name, uint16_t& value);
bool ReadFloatField(HWND owner, NumericEdit* field, const char* name, float& value);
// A whole number that is no wire value of its own (the temperature dialog's degrees): refused when
// empty or not an integer; a value beyond the 64-bit range comes back as the nearest end, which
// the caller's own range check then refuses.
bool ReadWholeNumberField(HWND owner, NumericEdit* field, const char* name, int64_t& value);
// A list with no item chosen is refused like an empty field.
bool ReadSelection(HWND owner, ComboBox* box, const char* name, int& index);

// The message texts, with the value's name in front (Windows-1250).
std::string MissingValueMessage(const char* name);
std::string NotANumberMessage(const char* name, bool wholeNumber);
std::string OutOfRangeMessage(const char* name, const std::string& low, const std::string& high);
