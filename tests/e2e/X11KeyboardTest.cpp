// Key symbols to virtual keys and Windows-1250 text, for the keys the controls use and the
// letters a Czech keyboard (or xdotool's remapping) sends.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/WinUser.h"
#include "platform/x11/X11Keyboard.h"

namespace {

// Checks the two steps that turn an X key press into Windows-style input. One table runs each key
// symbol through VirtualKeyFromKeysym for the key code and through KeyText for the Windows-1250
// bytes, since a key can have a code, text, both or neither. A second table feeds accent keys and
// base letters to ComposeDeadKey, which answers in Unicode code points. The tables share no state,
// so a row can be added on its own.
struct KeyCase {
  const char* Name;
  unsigned long Keysym;
  // An empty string stands for a key that gave no characters; KeyText must then work from the key
  // symbol alone.
  std::string LookedUp;  // what XLookupString gave
  // Zero means the key has no virtual key and can only act through its text.
  int VirtualKey;
  std::string Text;
};

TEST(X11Keyboard, KeysymsBecomeVirtualKeysAndWindows1250Text) {
  const KeyCase cases[] = {
      {"letter", XK_a, "a", 'A', "a"},
      {"shifted letter", XK_A, "A", 'A', "A"},
      {"digit", XK_7, "7", '7', "7"},
      {"Tab", XK_Tab, "\t", VK_TAB, "\t"},
      {"Shift+Tab", XK_ISO_Left_Tab, "", VK_TAB, ""},
      {"Return", XK_Return, "\r", VK_RETURN, "\r"},
      {"Escape", XK_Escape, "\x1B", VK_ESCAPE, "\x1B"},
      {"Backspace", XK_BackSpace, "\b", VK_BACK, "\b"},
      {"Delete types nothing", XK_Delete, "\x7F", VK_DELETE, ""},
      {"Down", XK_Down, "", VK_DOWN, ""},
      {"keypad Home", XK_KP_Home, "", VK_HOME, ""},
      {"Page Down", XK_Next, "", VK_NEXT, ""},
      {"F4", XK_F4, "", VK_F4, ""},
      {"space", XK_space, " ", VK_SPACE, " "},
      {"period", XK_period, ".", VK_OEM_PERIOD, "."},
      {"minus", XK_minus, "-", VK_OEM_MINUS, "-"},
      {"Control+C", XK_c, "\x03", 'C', "\x03"},
      {"Shift", XK_Shift_L, "", VK_SHIFT, ""},
      {"Control", XK_Control_R, "", VK_CONTROL, ""},
      {"Alt", XK_Alt_L, "", VK_MENU, ""},
      {"e caron, Latin-2 symbol", XK_ecaron, "", 0, "\xEC"},
      {"e caron, Unicode symbol", 0x100011B, "", 0, "\xEC"},
      {"S caron, Latin-2 symbol", XK_Scaron, "", 0, "\x8A"},
      {"z caron, Latin-2 symbol", XK_zcaron, "", 0, "\x9E"},
      {"t caron, Latin-2 symbol", XK_tcaron, "", 0, "\x9D"},
      {"u ring, Latin-2 symbol", XK_uring, "", 0, "\xF9"},
      {"R caron, Latin-2 symbol", XK_Rcaron, "", 0, "\xD8"},
      {"a acute, Latin-1 symbol", XK_aacute, "\xE1", 0, "\xE1"},
      {"degree", XK_degree, "\xB0", 0, "\xB0"},
      {"euro", XK_EuroSign, "", 0, "\x80"},
      {"keypad digit", XK_KP_4, "4", 0, "4"},
      {"Cyrillic: not in the code page", XK_Cyrillic_zhe, "", 0, ""},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(platform::VirtualKeyFromKeysym(c.Keysym), c.VirtualKey) << c.Name;
    // The looked-up text is not simply passed on: Delete arrives as 0x7F but must give no text,
    // while e caron arrives empty and must give the byte 0xEC.
    EXPECT_EQ(platform::KeyText(c.Keysym, c.LookedUp), c.Text) << c.Name;
  }
}

TEST(X11Keyboard, AccentKeysComposeTheCzechLetters) {
  struct Case {
    unsigned long Dead;
    char32_t Base;
    char32_t Letter;
  };
  // A Letter of 0 marks a pair that must not compose, such as caron with 'a'; caron with 'd' gives
  // U+010F.
  const Case cases[] = {
      {XK_dead_caron, 'd', 0x010F},     {XK_dead_caron, 'T', 0x0164}, {XK_dead_caron, 'n', 0x0148},
      {XK_dead_caron, 'e', 0x011B},     {XK_dead_acute, 'y', 0x00FD}, {XK_dead_acute, 'E', 0x00C9},
      {XK_dead_abovering, 'u', 0x016F}, {XK_dead_caron, 'a', 0},      {XK_dead_abovering, 'e', 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(platform::IsDeadKey(c.Dead));
    EXPECT_EQ(platform::ComposeDeadKey(c.Dead, c.Base), c.Letter)
        << static_cast<char>(c.Base) << " after " << std::hex << c.Dead;
  }
  // A plain letter must not count as an accent key.
  EXPECT_FALSE(platform::IsDeadKey(XK_e));
}

}  // namespace
