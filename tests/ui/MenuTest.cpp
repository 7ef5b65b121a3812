// Menus: a menu bar on a top-level window with the client area under it, drop-downs opened and
// steered by the mouse and the keyboard, WM_INITMENUPOPUP before each opens and WM_COMMAND for a
// choice, grey items refused, check marks, accelerators, and the classic look at scale 1 and 2.
#include <algorithm>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/ui/Menus.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

constexpr std::uint32_t Face = 0xC0C0C0;
constexpr std::uint32_t Highlight = 0x000080;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Grey = 0x808080;
constexpr int Bar = 19;

enum Command : UINT { Save = 101, Load = 102, Quit = 103, Trend = 201, Grid = 202, About = 301 };

class Menus : public UiTest {
 protected:
  // "&Soubor": Save, Load (grey), a separator, Quit; "&Zobrazit": Trend, Grid (checked);
  // "&Nápověda": About.
  void SetUp() override {
    UiTest::SetUp();
    bar = CreateMenu();
    file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, Save, "&Ulo\x9Eit\tCtrl+S");
    AppendMenuA(file, MF_STRING | MF_GRAYED, Load, "&Na\xE8\xEDst");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, Quit, "&Konec");
    view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING, Trend, "&Pr\xF9" "b\xECh");
    AppendMenuA(view, MF_STRING | MF_CHECKED, Grid, "&\xD8\xE1" "dek");
    help = CreatePopupMenu();
    AppendMenuA(help, MF_STRING, About, "&O programu");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Soubor");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&Zobrazit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&N\xE1pov\xEC" "da");
    top = CreateWindowExA(0, RecordingClass, "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 320,
                          220, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    platform::PumpPending();
    Log().clear();
  }

  RECT Title(int index) {
    std::vector<RECT> titles = platform::BarTitleRects(top);
    return index < static_cast<int>(titles.size()) ? titles[static_cast<std::size_t>(index)]
                                                   : RECT{};
  }
  // A click on a title, in the window's client coordinates (the bar lies above y = 0).
  void ClickTitle(int index) {
    RECT t = Title(index);
    platform::ClickAt(top, (t.left + t.right) / 2, -Bar / 2);
  }
  HWND Popup() { return platform::MenuTracking().Popup; }
  RECT Row(int index) {
    const platform::MenuRecord* menu = platform::FindMenu(platform::MenuTracking().PopupMenu);
    if (!menu || !Popup()) return RECT{};
    return platform::LayOutPopup(Popup(), *menu).Rows[static_cast<std::size_t>(index)];
  }
  // A click on a row of the open drop-down, through the window under it as a person clicks.
  void ClickRow(int index) {
    RECT row = Row(index);
    RECT popup;
    GetWindowRect(Popup(), &popup);
    POINT at{popup.left + (row.left + row.right) / 2, popup.top + (row.top + row.bottom) / 2};
    ScreenToClient(top, &at);
    platform::ClickAt(top, at.x, at.y);
  }
  std::vector<WPARAM> Commands() {
    std::vector<WPARAM> commands;
    for (const LoggedMessage& m : Only(WM_COMMAND, top)) commands.push_back(m.WParam);
    return commands;
  }

  HMENU bar = nullptr, file = nullptr, view = nullptr, help = nullptr;
  HWND top = nullptr;
};

TEST_F(Menus, TheClientAreaStartsUnderTheBarAndEverythingInItStaysClientRelative) {
  HWND plain = MakeTopLevel(100, 80, 320, 220);
  HWND child = MakeChild(top, 1, 10, 20, 50, 30);
  platform::PumpPending();
  RECT withBar, without, outerWith, outerWithout;
  GetClientRect(top, &withBar);
  GetClientRect(plain, &without);
  GetWindowRect(top, &outerWith);
  GetWindowRect(plain, &outerWithout);
  EXPECT_EQ(outerWith.bottom - outerWith.top, outerWithout.bottom - outerWithout.top)
      << "SetMenu keeps the outer size";
  EXPECT_EQ(withBar.bottom, without.bottom - Bar);
  EXPECT_EQ(withBar.right, without.right);
  POINT a{0, 0}, b{0, 0};
  ClientToScreen(top, &a);
  ClientToScreen(plain, &b);
  EXPECT_EQ(a.y, b.y + Bar);
  RECT childOnScreen;
  GetWindowRect(child, &childOnScreen);
  EXPECT_EQ(childOnScreen.top, a.y + 20);

  // The surface shows the bar and then the client area.
  Surface* surface = platform::WindowSurface(top);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Height, withBar.bottom + Bar);
  EXPECT_EQ(surface->Width, withBar.right);

  // A child paints at its client place, under the bar on the surface.
  OnMessage(child, WM_PAINT, [](HWND w, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(w, &paint);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &paint.rcPaint, red);
    DeleteObject(red);
    EndPaint(w, &paint);
    return LRESULT{0};
  });
  InvalidateRect(child, nullptr, TRUE);
  platform::PaintAll();
  EXPECT_EQ(surface->At(10, Bar + 20), 0xFF0000u);
  EXPECT_NE(surface->At(10, 20), 0xFF0000u);

  // The mouse reaches the client point, whether given in units or as a surface pixel.
  Log().clear();
  platform::ClickAt(top, 200, 5);
  platform::ClickAtPixel(top, 201, Bar + 6);
  std::vector<LoggedMessage> downs = Only(WM_LBUTTONDOWN, top);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].LParam, MAKELPARAM(200, 5));
  EXPECT_EQ(downs[1].LParam, MAKELPARAM(201, 6));

  // Taking the bar away gives the client area back, with WM_SIZE.
  Log().clear();
  ASSERT_TRUE(SetMenu(top, nullptr));
  GetClientRect(top, &withBar);
  EXPECT_EQ(withBar.bottom, without.bottom);
  ASSERT_FALSE(Only(WM_SIZE, top).empty());
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(Only(WM_SIZE, top).back().LParam)), without.bottom);
  EXPECT_EQ(GetMenu(top), nullptr);
  EXPECT_TRUE(IsMenu(bar)) << "a menu taken off a window lives on";
  DestroyMenu(bar);
}

TEST_F(Menus, AdjustWindowRectCountsTheBarOfOneRow) {
  const struct {
    const char* Name;
    DWORD Style;
    BOOL Menu;
    RECT Expected;
  } rows[] = {
      {"caption and frame", WS_OVERLAPPEDWINDOW, FALSE, {-3, -22, 303, 203}},
      {"with a menu bar", WS_OVERLAPPEDWINDOW, TRUE, {-3, -41, 303, 203}},
      {"a child has no bar", WS_CHILD | WS_BORDER, TRUE, {-1, -1, 301, 201}},
  };
  for (const auto& row : rows) {
    RECT r{0, 0, 300, 200};
    ASSERT_TRUE(AdjustWindowRectEx(&r, row.Style, row.Menu, 0));
    EXPECT_TRUE(r.left == row.Expected.left && r.top == row.Expected.top &&
                r.right == row.Expected.right && r.bottom == row.Expected.bottom)
        << row.Name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // A window made that size with the bar has exactly the client area asked for.
  RECT r{0, 0, 300, 200};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, TRUE, 0);
  HMENU other = CreateMenu();
  AppendMenuA(other, MF_STRING, 1, "&A");
  HWND sized = CreateWindowExA(0, RecordingClass, "", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                               r.bottom - r.top, nullptr, other, nullptr, nullptr);
  RECT client;
  GetClientRect(sized, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
}

TEST_F(Menus, ItemsAndTheirStatesByCommandAndByPosition) {
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(GetSubMenu(bar, 1), view);
  EXPECT_EQ(GetSubMenu(file, 0), nullptr);
  EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(Quit));
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu) << "a drop-down has no id";
  char text[32];
  GetMenuStringA(bar, Save, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Ulo\x9Eit\tCtrl+S") << "found inside the drop-downs";

  const struct {
    const char* Name;
    UINT Item, By, Set;
    bool Check;  // CheckMenuItem, else EnableMenuItem
    long long Answer;
    UINT StateAfter;
  } rows[] = {
      {"grey an enabled item", Save, MF_BYCOMMAND, MF_GRAYED, false, MF_ENABLED, MF_GRAYED},
      {"enable a grey item", Load, MF_BYCOMMAND, MF_ENABLED, false, MF_GRAYED, MF_ENABLED},
      {"check by position", 0, MF_BYPOSITION, MF_CHECKED, true, MF_UNCHECKED, MF_CHECKED},
      {"uncheck by command", Grid, MF_BYCOMMAND, MF_UNCHECKED, true, MF_CHECKED, MF_UNCHECKED},
  };
  for (const auto& row : rows) {
    HMENU in = row.By == MF_BYPOSITION ? view : bar;
    long long answer = row.Check ? static_cast<long long>(CheckMenuItem(in, row.Item, row.By | row.Set))
                                 : EnableMenuItem(in, row.Item, row.By | row.Set);
    EXPECT_EQ(answer, row.Answer) << row.Name;
    EXPECT_EQ(GetMenuState(in, row.Item, row.By) & (MF_GRAYED | MF_CHECKED), row.StateAfter)
        << row.Name;
  }
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1) << "no such command";
  EXPECT_EQ(CheckMenuItem(file, 9, MF_BYPOSITION | MF_CHECKED), 0xFFFFFFFFu) << "past the end";
  EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "self"));

  // The window takes its menus with it.
  DestroyWindow(top);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(view));
}

TEST_F(Menus, AClickOnATitleOpensItsDropDownAndAClickOnAnItemChoosesIt) {
  ClickTitle(1);
  ASSERT_NE(Popup(), nullptr);
  std::vector<LoggedMessage> init = Only(WM_INITMENUPOPUP, top);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].WParam, reinterpret_cast<WPARAM>(view));
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(init[0].LParam)), 1);
  EXPECT_EQ(Only(WM_INITMENU, top).size(), 1u);
  EXPECT_TRUE(Only(WM_LBUTTONDOWN, top).empty()) << "the bar's click is the menu's";
  // The drop-down lies under its title.
  RECT popup;
  GetWindowRect(Popup(), &popup);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  EXPECT_EQ(popup.top, client.y);
  EXPECT_EQ(popup.left, client.x + Title(1).left);
  EXPECT_EQ(GetActiveWindow(), top) << "a drop-down never takes the activation";

  ClickRow(0);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(Trend, 0)}));
  EXPECT_EQ(Only(WM_COMMAND, top)[0].LParam, 0);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(platform::MenuTracking().Owner, nullptr);

  // Moving over the bar with a drop-down open takes the drop-down along; the open title's
  // click closes it.
  ClickTitle(0);
  RECT t = Title(2);
  platform::InjectMouseMove(top, t.left + 2, -5);
  platform::PumpPending();
  EXPECT_EQ(platform::MenuTracking().PopupMenu, help);
  ClickTitle(2);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(platform::MenuTracking().Owner, nullptr);
  // Right of the last title there is nothing to open.
  platform::ClickAt(top, Title(2).right + 20, -5);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(Menus, GreyItemsAndSeparatorsAreRefusedAndAClickOutsideClosesWithoutACommand) {
  ClickTitle(0);
  ASSERT_NE(Popup(), nullptr);
  ClickRow(1);  // grey
  ClickRow(2);  // the separator
  EXPECT_TRUE(Commands().empty());
  ASSERT_NE(Popup(), nullptr) << "a refused choice leaves the drop-down open";

  Log().clear();
  platform::ClickAt(top, 250, 150);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(platform::MenuTracking().Owner, nullptr);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(Only(WM_LBUTTONDOWN, top).empty()) << "the closing click does nothing else";
  EXPECT_TRUE(Only(WM_LBUTTONUP, top).empty());
  platform::ClickAt(top, 250, 150);
  EXPECT_EQ(Only(WM_LBUTTONDOWN, top).size(), 1u) << "the next click is the window's again";

  // The window greys what does not apply when the drop-down is about to open.
  OnMessage(top, WM_INITMENUPOPUP, [this](HWND, WPARAM menu, LPARAM) {
    if (reinterpret_cast<HMENU>(menu) == file) EnableMenuItem(file, Quit, MF_GRAYED);
    return LRESULT{0};
  });
  ClickTitle(0);
  ClickRow(3);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(GetMenuState(file, Quit, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(Menus, TheKeyboardOpensSteersAndClosesTheMenu) {
  OnMessage(top, WM_KEYDOWN, [](HWND, WPARAM, LPARAM) { return LRESULT{0}; });
  const struct {
    const char* Name;
    std::vector<std::vector<int>> Keys;  // each a chord: modifiers first
    std::vector<WPARAM> Commands;
  } rows[] = {
      {"F10, Right, Down, Enter", {{VK_F10}, {VK_RIGHT}, {VK_DOWN}, {VK_RETURN}},
       {MAKEWPARAM(Trend, 0)}},
      {"a lone Alt, then the title's letter, then the item's",
       {{VK_MENU}, {'Z'}, {VK_DOWN}, {VK_RETURN}}, {MAKEWPARAM(Grid, 0)}},
      {"Alt+letter opens with the first item lit", {{VK_MENU, 'N'}, {VK_RETURN}},
       {MAKEWPARAM(About, 0)}},
      {"Down skips the grey item and the separator", {{VK_MENU, 'S'}, {VK_DOWN}, {VK_RETURN}},
       {MAKEWPARAM(Quit, 0)}},
      {"Up goes round the end", {{VK_F10}, {VK_DOWN}, {VK_UP}, {VK_UP}, {VK_RETURN}},
       {MAKEWPARAM(Save, 0)}},
      {"Left goes round to the last title", {{VK_MENU, 'S'}, {VK_LEFT}, {VK_RETURN}},
       {MAKEWPARAM(About, 0)}},
      {"an item's letter chooses it", {{VK_MENU, 'S'}, {'K'}}, {MAKEWPARAM(Quit, 0)}},
      {"a grey item's letter does nothing", {{VK_MENU, 'S'}, {'N'}, {VK_ESCAPE}, {VK_ESCAPE}},
       {}},
      {"Esc closes the drop-down, then the bar", {{VK_F10}, {VK_DOWN}, {VK_ESCAPE}, {VK_DOWN},
       {VK_ESCAPE}, {VK_ESCAPE}, {VK_RETURN}}, {}},
      {"F10 again leaves the bar", {{VK_F10}, {VK_F10}, {VK_RETURN}}, {}},
  };
  for (const auto& row : rows) {
    Log().clear();
    for (const std::vector<int>& chord : row.Keys) {
      if (chord.size() == 2) {
        platform::PressKeyWith(chord[0], chord[1]);
      } else {
        platform::PressKey(chord[0]);
      }
    }
    EXPECT_EQ(Commands(), row.Commands) << row.Name;
    EXPECT_EQ(platform::MenuTracking().Owner, nullptr) << row.Name << ": the menu is closed";
    EXPECT_EQ(Popup(), nullptr) << row.Name;
  }
  // In menu mode the keys are the menu's; once it is closed they reach the window again.
  Log().clear();
  platform::PressKey(VK_F10);
  platform::PressKey(VK_DOWN);
  EXPECT_TRUE(Only(WM_KEYDOWN, top).empty());
  EXPECT_TRUE(Only(WM_SYSKEYDOWN, top).empty());
  EXPECT_EQ(Only(WM_INITMENUPOPUP, top).size(), 1u);
  platform::PressKey(VK_ESCAPE);
  platform::PressKey(VK_ESCAPE);
  platform::PressKey(VK_DOWN);
  EXPECT_EQ(Only(WM_KEYDOWN, top).size(), 1u);
}

TEST_F(Menus, AMnemonicWithADiacriticMatchesEitherCase) {
  platform::PressKeyWith(VK_MENU, 'Z');
  ASSERT_EQ(platform::MenuTracking().PopupMenu, view);
  platform::InjectKey(VK_PACKET, true, "\xF8");  // ř, the small letter of "&Řádek"
  platform::InjectKey(VK_PACKET, false);
  platform::PumpPending();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(Grid, 0)}));
}

TEST_F(Menus, ADisabledWindowOpensNoMenu) {
  EnableWindow(top, FALSE);
  ClickTitle(0);
  platform::PressKey(VK_F10);
  EXPECT_EQ(platform::MenuTracking().Owner, nullptr);
  EXPECT_TRUE(Only(WM_INITMENUPOPUP).empty());
  EnableWindow(top, TRUE);
  // A menu open when its window goes closes with it.
  ClickTitle(0);
  HWND popup = Popup();
  ASSERT_NE(popup, nullptr);
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(platform::MenuTracking().Owner, nullptr);
}

class Accelerators : public Menus {
 protected:
  // The program's loop: accelerators first, then translation and dispatch.
  void Run(HACCEL table) {
    platform::PumpPending([&](MSG& message) {
      return TranslateAcceleratorA(top, table, &message) != 0;
    });
  }
  void Chord(std::vector<int> keys, HACCEL table) {
    for (int key : keys) platform::InjectKey(key, true);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) platform::InjectKey(*key, false);
    Run(table);
  }
};

TEST_F(Accelerators, ACtrlKeySendsItsCommandWithOneInTheHighWord) {
  ACCEL entries[] = {{FCONTROL | FVIRTKEY, 'S', Save}, {FVIRTKEY, VK_F1, About},
                     {FCONTROL | FSHIFT | FVIRTKEY, 'O', Load}};
  HACCEL table = CreateAcceleratorTableA(entries, 3);
  ASSERT_NE(table, nullptr);
  EnableMenuItem(file, Load, MF_ENABLED);
  const struct {
    const char* Name;
    std::vector<int> Keys;
    std::vector<WPARAM> Commands;
    size_t KeyDowns;  // reaching the window
  } rows[] = {
      {"Ctrl+S", {VK_CONTROL, 'S'}, {MAKEWPARAM(Save, 1)}, 1},  // Ctrl's own key down
      {"S alone is a letter", {'S'}, {}, 1},
      {"Ctrl+Shift+S is not Ctrl+S", {VK_CONTROL, VK_SHIFT, 'S'}, {}, 3},
      {"F1 with no modifier", {VK_F1}, {MAKEWPARAM(About, 1)}, 0},
      {"Ctrl+Shift+O", {VK_CONTROL, VK_SHIFT, 'O'}, {MAKEWPARAM(Load, 1)}, 2},
  };
  for (const auto& row : rows) {
    Log().clear();
    Chord(row.Keys, table);
    EXPECT_EQ(Commands(), row.Commands) << row.Name;
    EXPECT_EQ(Only(WM_KEYDOWN, top).size(), row.KeyDowns) << row.Name;
  }
  // A command the window greys as its drop-down would open sends nothing and eats the key.
  OnMessage(top, WM_INITMENUPOPUP, [this](HWND, WPARAM menu, LPARAM) {
    if (reinterpret_cast<HMENU>(menu) == file) EnableMenuItem(file, Save, MF_GRAYED);
    return LRESULT{0};
  });
  Log().clear();
  Chord({VK_CONTROL, 'S'}, table);
  EXPECT_TRUE(Commands().empty());
  ASSERT_EQ(Only(WM_INITMENUPOPUP, top).size(), 1u);
  EXPECT_EQ(Only(WM_INITMENUPOPUP, top)[0].WParam, reinterpret_cast<WPARAM>(file));
  EXPECT_EQ(Only(WM_KEYDOWN, top).size(), 1u) << "only Ctrl reached the window";

  ASSERT_TRUE(DestroyAcceleratorTable(table));
  MSG message{top, WM_KEYDOWN, VK_F1, 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(top, table, &message), 0) << "a destroyed table";
  EXPECT_EQ(CreateAcceleratorTableA(entries, 0), nullptr);
}

// ---- pixels ---------------------------------------------------------------------------------

struct Picture {
  const Surface* Pixels;
  int Scale;
  std::uint32_t At(int x, int y) const { return Pixels->At(x * Scale, y * Scale); }
  // Device pixels of a colour in a rectangle of units.
  int Count(RECT r, std::uint32_t colour) const {
    int n = 0;
    for (int y = r.top * Scale; y < r.bottom * Scale; ++y) {
      for (int x = r.left * Scale; x < r.right * Scale; ++x) n += Pixels->At(x, y) == colour;
    }
    return n;
  }
};

class MenuPixels : public Menus, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    Menus::SetUp();
    // The window made at scale 1 takes the new display's scale.
    platform::StartHeadless(GetParam());
  }
};

TEST_P(MenuPixels, TheBarAndTheDropDownInTheClassicLook) {
  const int scale = GetParam();
  platform::PaintAll();
  Picture window{platform::WindowSurface(top), scale};
  ASSERT_NE(window.Pixels, nullptr);
  ASSERT_EQ(window.Pixels->Scale, scale);
  RECT title0 = Title(0);
  // The bar in the face colour, its titles' texts in black, nothing lit.
  EXPECT_EQ(window.At(Title(2).right + 10, 3), Face);
  EXPECT_GT(window.Count(title0, 0x000000), 0);
  EXPECT_EQ(window.Count(RECT{0, 0, 320, Bar}, Highlight), 0);
  // The mnemonic is underlined: a run of black one unit high under the letter "S".
  RECT under{title0.left + 6, 12, title0.left + 12, Bar - 1};
  bool underline = false;
  for (int y = under.top; y < under.bottom; ++y) {
    underline = underline || window.Count(RECT{under.left, y, under.right, y + 1}, 0) >=
                                 4 * scale * scale;
  }
  EXPECT_TRUE(underline);

  // F10 lights the first title: the highlight colour over its rectangle, white text on it.
  platform::PressKey(VK_F10);
  platform::PaintAll();
  EXPECT_EQ(window.At(title0.left + 1, Bar / 2), Highlight);
  EXPECT_EQ(window.At(title0.right - 1, Bar / 2), Highlight);
  EXPECT_NE(window.At(title0.right + 1, Bar / 2), Highlight);
  EXPECT_GT(window.Count(title0, White), 0);
  EXPECT_EQ(window.Count(title0, 0x000000), 0);

  platform::PressKey(VK_DOWN);  // "Soubor" opens with its first item lit
  platform::PaintAll();
  ASSERT_NE(Popup(), nullptr);
  Picture popup{platform::WindowSurface(Popup()), scale};
  ASSERT_NE(popup.Pixels, nullptr);
  RECT outer;
  GetWindowRect(Popup(), &outer);
  ASSERT_EQ(popup.Pixels->Width, (outer.right - outer.left) * scale);
  // The raised edge: white at the top-left, dark at the bottom-right.
  EXPECT_EQ(popup.At(1, 1), White);
  EXPECT_EQ(popup.At(outer.right - outer.left - 1, outer.bottom - outer.top - 1), 0x000000u);
  RECT lit = Row(0), greyRow = Row(1), separator = Row(2), plain = Row(3);
  EXPECT_EQ(popup.At(lit.left, lit.top), Highlight);
  EXPECT_EQ(popup.At(lit.right - 1, lit.bottom - 1), Highlight);
  EXPECT_GT(popup.Count(lit, White), 0) << "white text on the highlight";
  EXPECT_EQ(popup.At(plain.left, plain.top), Face);
  EXPECT_GT(popup.Count(plain, 0x000000), 0);
  // A grey item: grey text with its white emboss, no black.
  EXPECT_GT(popup.Count(greyRow, Grey), 0);
  EXPECT_GT(popup.Count(greyRow, White), 0);
  EXPECT_EQ(popup.Count(greyRow, 0x000000), 0);
  // The separator: an etched line, dark over white, across the row.
  const int middle = (separator.top + separator.bottom) / 2 - 1;
  EXPECT_EQ(popup.At(separator.left + 5, middle), Grey);
  EXPECT_EQ(popup.At(separator.left + 5, middle + 1), White);
  EXPECT_EQ(popup.At(separator.left + 5, separator.top), Face);
  // The accelerator's text at the right of the lit row, beyond the label's column.
  RECT right{lit.right - 17 - 30, lit.top, lit.right - 17, lit.bottom};
  EXPECT_GT(popup.Count(right, White), 0) << "Ctrl+S";

  // A check mark in the check column of a checked item, none beside an unchecked one.
  platform::PressKey(VK_RIGHT);
  platform::PaintAll();
  ASSERT_EQ(platform::MenuTracking().PopupMenu, view);
  Picture viewPopup{platform::WindowSurface(Popup()), scale};
  RECT unchecked = Row(0), checked = Row(1);
  EXPECT_EQ(viewPopup.Count(RECT{checked.left, checked.top, checked.left + 17, checked.bottom},
                            0x000000),
            viewPopup.Count(RECT{checked.left + 5, checked.top + 4, checked.left + 12,
                                 checked.bottom - 3},
                            0x000000))
      << "the tick lies in the middle of its column";
  EXPECT_GE(viewPopup.Count(RECT{checked.left, checked.top, checked.left + 17, checked.bottom},
                            0x000000),
            15 * scale * scale);
  EXPECT_EQ(viewPopup.Count(RECT{unchecked.left, unchecked.top, unchecked.left + 17,
                                 unchecked.bottom},
                            Highlight),
            17 * (unchecked.bottom - unchecked.top) * scale * scale)
      << "the lit unchecked row's column holds only the highlight";
  platform::PressKey(VK_ESCAPE);
  platform::PressKey(VK_ESCAPE);
}

INSTANTIATE_TEST_SUITE_P(Scales, MenuPixels, ::testing::Values(1, 2));

}  // namespace
