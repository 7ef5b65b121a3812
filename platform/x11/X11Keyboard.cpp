// Key symbol tables: virtual-key codes and the characters of the Latin-1, Latin-2 and Unicode
// key symbols.
#include "platform/x11/X11Keyboard.h"

#include <X11/keysym.h>

#include <array>

#include "platform/WinUser.h"
#include "text/CodePage1250.h"

using codepage::Cp1250FromUnicode;
using codepage::UnicodeFromCp1250;

namespace platform {
namespace {

// Latin-2 key symbols 0x1A1 to 0x1BF: their characters, by the ISO 8859-2 positions the
// symbols are numbered after. 0 marks numbers with no symbol. From 0x1C0 on the positions
// hold the same letters as Windows-1250 does.
constexpr std::array<char16_t, 31> kLatin2Low = {
    0x0104, 0x02D8, 0x0141, 0,      0x013D, 0x015A, 0,      0,      0x0160, 0x015E, 0x0164,
    0x0179, 0,      0x017D, 0x017B, 0,      0x0105, 0x02DB, 0x0142, 0,      0x013E, 0x015B,
    0x02C7, 0,      0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
};

}  // namespace

// Ranges are tested first, then single keys. Letters lose their case, as the code names the key
// and not the character: both XK_a and XK_A give 0x41.
int VirtualKeyFromKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>(keysym);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>(keysym);
  // Both numberings run without gaps, so XK_F5 gives VK_F1 + 4.
  if (keysym >= XK_F1 && keysym <= XK_F12) return VK_F1 + static_cast<int>(keysym - XK_F1);
  switch (keysym) {
    case XK_Tab:
    // With Shift held, Tab commonly arrives as this symbol; without the case, moving backwards by
    // Tab would have no key code.
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_BackSpace:
      return VK_BACK;
    case XK_Delete:
    // The keypad sends these navigation symbols with Num Lock off. Its digit symbols have no case
    // here and give 0; they count only as text, through UnicodeFromKeysym.
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_space:
      return VK_SPACE;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Prior:
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return VK_MENU;
    case XK_comma:
      return VK_OEM_COMMA;
    case XK_minus:
      return VK_OEM_MINUS;
    case XK_period:
      return VK_OEM_PERIOD;
    default:
      return 0;
  }
}

// The ranges do not overlap, and function or modifier keys match none of them, so they end at 0.
char32_t UnicodeFromKeysym(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<char32_t>(keysym);
  }
  // The symbol 0x1A9 reads entry 8, which is 0x0160. Gaps in the table yield 0, the same result as
  // a key that types nothing.
  if (keysym >= 0x1A1 && keysym <= 0x1BF) return kLatin2Low[keysym - 0x1A1];
  // The cast drops the leading 1 and leaves the code page byte: 0x1E8 becomes 0xE8, which is
  // U+010D.
  if (keysym >= 0x1C0 && keysym <= 0x1FF)
    return UnicodeFromCp1250(static_cast<unsigned char>(keysym));
  // Unicode symbols are the code point plus 0x01000000, so 0x0100010D gives U+010D.
  if ((keysym & 0xFF000000u) == 0x01000000u) return static_cast<char32_t>(keysym & 0x00FFFFFF);
  if (keysym == XK_EuroSign) return 0x20AC;
  if (keysym == XK_KP_Space) return ' ';
  // Keypad digits are consecutive like the ASCII ones: XK_KP_7 gives '7'.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    return static_cast<char32_t>('0' + (keysym - XK_KP_0));
  if (keysym == XK_KP_Decimal) return '.';
  if (keysym == XK_KP_Subtract) return '-';
  if (keysym == XK_KP_Add) return '+';
  return 0;
}

// These are the accents that have pairs in ComposeDeadKey. An accent added to only one of the two
// places would either compose nothing or never be held for its letter.
bool IsDeadKey(unsigned long keysym) {
  return keysym == XK_dead_caron || keysym == XK_dead_acute || keysym == XK_dead_abovering;
}

// Looks for an exact match of accent and letter, case included: caron with 'd' gives 0x010F, acute
// with 'd' gives 0.
char32_t ComposeDeadKey(unsigned long deadKeysym, char32_t base) {
  struct Pair {
    unsigned long Dead;
    char Base;
    char32_t Letter;
  };
  // Bases are plain ASCII, so widening them for the comparison is exact whether or not char is
  // signed.
  static constexpr Pair kPairs[] = {
      {XK_dead_caron, 'c', 0x010D},     {XK_dead_caron, 'C', 0x010C},
      {XK_dead_caron, 'd', 0x010F},     {XK_dead_caron, 'D', 0x010E},
      {XK_dead_caron, 'e', 0x011B},     {XK_dead_caron, 'E', 0x011A},
      {XK_dead_caron, 'n', 0x0148},     {XK_dead_caron, 'N', 0x0147},
      {XK_dead_caron, 'r', 0x0159},     {XK_dead_caron, 'R', 0x0158},
      {XK_dead_caron, 's', 0x0161},     {XK_dead_caron, 'S', 0x0160},
      {XK_dead_caron, 't', 0x0165},     {XK_dead_caron, 'T', 0x0164},
      {XK_dead_caron, 'z', 0x017E},     {XK_dead_caron, 'Z', 0x017D},
      {XK_dead_acute, 'a', 0x00E1},     {XK_dead_acute, 'A', 0x00C1},
      {XK_dead_acute, 'e', 0x00E9},     {XK_dead_acute, 'E', 0x00C9},
      {XK_dead_acute, 'i', 0x00ED},     {XK_dead_acute, 'I', 0x00CD},
      {XK_dead_acute, 'o', 0x00F3},     {XK_dead_acute, 'O', 0x00D3},
      {XK_dead_acute, 'u', 0x00FA},     {XK_dead_acute, 'U', 0x00DA},
      {XK_dead_acute, 'y', 0x00FD},     {XK_dead_acute, 'Y', 0x00DD},
      {XK_dead_abovering, 'u', 0x016F}, {XK_dead_abovering, 'U', 0x016E},
  };
  for (const Pair& pair : kPairs) {
    if (pair.Dead == deadKeysym && static_cast<char32_t>(pair.Base) == base) return pair.Letter;
  }
  return 0;
}

std::string KeyText(unsigned long keysym, const std::string& lookedUp) {
  // The Delete key types nothing on the desktop the controls were made for.
  if (keysym == XK_Delete || keysym == XK_KP_Delete) return {};
  // The symbol is preferred to the looked-up text because it gives a character that does not
  // depend on that text's encoding.
  char32_t c = UnicodeFromKeysym(keysym);
  // With Control held the X library gives the control character (Ctrl+C is 0x03).
  bool control = lookedUp.size() == 1 && static_cast<unsigned char>(lookedUp[0]) < 0x20;
  // Ctrl+C has the symbol for 'c' but the text 0x03, so it skips this branch and returns 0x03
  // below. Return has no character here and takes the same path with 0x0D.
  if (c != 0 && !control) {
    auto byte = Cp1250FromUnicode(c);
    // U+010D gives the byte 0xE8. A character outside the code page types nothing, rather than a
    // '?' the user did not press.
    return byte ? std::string(1, static_cast<char>(*byte)) : std::string();
  }
  // Only a single ASCII byte is passed on, since it means the same in Windows-1250; higher bytes
  // or longer strings may be in another encoding.
  if (lookedUp.size() == 1 && static_cast<unsigned char>(lookedUp[0]) < 0x80) return lookedUp;
  return {};
}

}  // namespace platform
