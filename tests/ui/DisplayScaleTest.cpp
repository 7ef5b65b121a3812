// High-density screens: the scale factor chosen from the settings and the server's density,
// windows drawn at that factor with their layout unchanged, and pointer positions in device
// pixels reaching the unit under them.
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/ui/DisplayScale.h"
#include "platform/x11/X11Resources.h"
#include "tests/gdi/SurfaceFixture.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// Checks display scaling from two sides: plain calls that turn settings, server resources and
// pixel positions into numbers, and real windows on a headless display. The first group runs
// tables of cases through functions without making a window. The second builds windows through a
// fixture, restarts the headless display at another factor and compares surfaces, rectangles and
// mouse messages. Window rectangles and message coordinates stay in units, while surfaces and
// injected pointer positions are in device pixels, so expected values differ by the factor.
struct ScaleCase {
  const char* Name;
  const char* ZavixScale;
  const char* GdkScale;
  double XftDpi;
  int Expected;
};

TEST(DisplayScaleChoice, OwnSettingThenDesktopSettingThenDensity) {
  // The sources are asked in turn, and a setting that is not a whole number from 1 to 4 passes the
  // question on, as "5" does to "2" below. The density results agree with dpi / 96 rounded to the
  // nearest, halves up, and held between 1 and 3: 143.9 / 96 is 1.499 and gives 1, 144 / 96 is 1.5
  // and gives 2, 400 / 96 is over 4 and gives 3. A dpi of 0 stands for unknown and gives 1.
  const ScaleCase cases[] = {
      {"nothing set", nullptr, nullptr, 0, 1},
      {"an ordinary screen", nullptr, nullptr, 96, 1},
      {"just below double density", nullptr, nullptr, 143.9, 1},
      {"double density", nullptr, nullptr, 144, 2},
      {"192 dpi", nullptr, nullptr, 192, 2},
      {"just below triple density", nullptr, nullptr, 239, 2},
      {"triple density", nullptr, nullptr, 240, 3},
      {"beyond triple density", nullptr, nullptr, 400, 3},
      {"the desktop's factor over the density", nullptr, "2", 96, 2},
      {"the desktop's factor 1 over a dense screen", nullptr, "1", 192, 1},
      {"the program's factor over the desktop's", "3", "2", 96, 3},
      {"the program's factor 1 over a dense screen", "1", nullptr, 192, 1},
      {"the largest factor", "4", nullptr, 0, 4},
      {"empty says nothing", "", "", 192, 2},
      {"zero says nothing", "0", nullptr, 192, 2},
      {"too large says nothing", "5", "2", 0, 2},
      {"a fraction says nothing", "1.5", nullptr, 0, 1},
      {"a trailing word says nothing", "2x", nullptr, 0, 1},
      {"a leading blank says nothing", " 2", nullptr, 0, 1},
      {"a sign says nothing", "-2", "3", 0, 3},
      {"a word says nothing", "auto", "auto", 240, 3},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(platform::ChooseDisplayScale(c.ZavixScale, c.GdkScale, c.XftDpi), c.Expected)
        << c.Name;
  }
}

// A desktop's factor is lowered until the program's largest window fits the work area; the
// program's own setting is kept. The console's window is 725 x 574 units with its status bar.
TEST(DisplayScaleChoice, TheDesktopsFactorIsTheLargestAtWhichTheWindowFits) {
  struct FitCase {
    const char* Name;
    const char* ZavixScale;
    const char* GdkScale;
    double XftDpi;
    platform::ScreenSize WorkArea;
    int Expected;
  };
  // At factor 2 this window needs 1450 x 1148 pixels and at factor 3 it needs 2175 x 1722. So 1920
  // x 1080 is too low for 2, and 2560 x 1440 takes 2 but not 3. The result is 1 even where 725 x
  // 574 itself does not fit, as on 640 x 480.
  const platform::ScreenSize window{725, 574};
  const FitCase cases[] = {
      {"144 dpi on a 1920 x 1080 screen", nullptr, nullptr, 144, {1920, 1080}, 1},
      {"144 dpi on a 1920 x 1200 screen", nullptr, nullptr, 144, {1920, 1200}, 2},
      {"exactly the window's size", nullptr, nullptr, 192, {1450, 1148}, 2},
      {"a pixel too narrow", nullptr, nullptr, 192, {1449, 1148}, 1},
      {"a pixel too low", nullptr, nullptr, 192, {1450, 1147}, 1},
      {"240 dpi with room for two", nullptr, nullptr, 240, {2560, 1440}, 2},
      {"240 dpi with room for three", nullptr, nullptr, 240, {3840, 2160}, 3},
      {"the desktop's factor fitted too", nullptr, "3", 96, {2560, 1440}, 2},
      {"never below one", nullptr, "2", 96, {640, 480}, 1},
      {"the program's own factor kept", "2", nullptr, 96, {1920, 1080}, 2},
      {"no work area known asks no fit", nullptr, nullptr, 192, {0, 0}, 2},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(platform::ChooseDisplayScale(c.ZavixScale, c.GdkScale, c.XftDpi, window, c.WorkArea),
              c.Expected)
        << c.Name;
  }
  // The empty braces make a size of 0 x 0. Together with the 0 x 0 work area in the table this
  // pins down that either missing size leaves the chosen factor as it is, here 2 for 192 dpi.
  EXPECT_EQ(platform::ChooseDisplayScale(nullptr, nullptr, 192, {}, {1920, 1080}), 2)
      << "no window size asks no fit";
}

TEST(DisplayScaleChoice, DensityIsReadFromTheServersResources) {
  struct DpiCase {
    const char* Name;
    const char* Resources;
    double Expected;
  };
  // The whole entry name has to match, so Xft.dpiscale does not pass for Xft.dpi. The result 0
  // means no usable density, the same 0 that ChooseDisplayScale takes for unknown.
  const DpiCase cases[] = {
      {"as xrdb writes it", "Xft.dpi:\t192\n", 192},
      {"among other entries", "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"a fraction", "Xft.dpi: 96.5\n", 96.5},
      {"a loose binding", "*dpi:\t120\n", 120},
      {"another program's entry", "XTerm*dpi:\t200\n", 0},
      {"another class of entry", "Xft.dpiscale:\t2\n", 0},
      {"not a number", "Xft.dpi:\tlarge\n", 0},
      {"negative", "Xft.dpi:\t-192\n", 0},
      {"empty database", "", 0},
  };
  for (const DpiCase& c : cases) {
    EXPECT_EQ(platform::XftDpiFromResources(c.Resources), c.Expected) << c.Name;
  }
  EXPECT_EQ(platform::XftDpiFromResources(nullptr), 0) << "a server without resources";
}

TEST(DisplayScaleChoice, DevicePixelsMapToTheUnitTheyLieIn) {
  struct PixelCase {
    int Pixel, Scale, Unit;
  };
  // The quotient has to be rounded down, where C++ integer division rounds toward zero. Pixel -3
  // at scale 2 lies in unit -2, though -3 / 2 is -1 in C++. Pixel -1 must give -1, or the first
  // pixels left of a window would count as its unit 0.
  const PixelCase cases[] = {{0, 2, 0},   {1, 2, 0},   {2, 2, 1},   {5, 3, 1},   {-1, 2, -1},
                             {-2, 2, -1}, {-3, 2, -2}, {-1, 3, -1}, {-4, 3, -2}, {-7, 1, -7}};
  for (const PixelCase& c : cases) {
    EXPECT_EQ(platform::UnitFromPixel(c.Pixel, c.Scale), c.Unit)
        << "pixel " << c.Pixel << " at scale " << c.Scale;
  }
}

class ScaledWindows : public UiTest {
 protected:
  // A window with controls of every kind, edges drawn by the window manager, and no text,
  // so that its picture depends on geometry alone.
  HWND MakeScene() {
    // The position matters as well as the size: ChildRects reads screen coordinates, so two scenes
    // compare equal only if their top-levels stand at the same place.
    HWND top = MakeTopLevel(30, 20, 260, 180);
    auto add = [&](const char* cls, DWORD style, int x, int y, int w, int h, int id,
                   DWORD exStyle = 0) {
      // For a child window the menu argument carries the control id, so the integer is widened to
      // pointer size before the cast.
      return CreateWindowExA(exStyle, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, top,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    HWND check = add("Button", BS_AUTOCHECKBOX, 10, 10, 16, 16, 1);
    // The marks are set before the painting below, so that the check mark and the radio dot are
    // part of the compared picture.
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    HWND radio = add("Button", BS_AUTORADIOBUTTON | WS_GROUP, 40, 10, 16, 16, 2);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    add("Button", BS_GROUPBOX, 8, 34, 120, 60, 3);
    add("Button", BS_PUSHBUTTON, 20, 50, 60, 24, 4);
    add("Edit", WS_BORDER, 140, 10, 100, 20, 5, WS_EX_CLIENTEDGE);
    add("Combobox", CBS_DROPDOWNLIST, 140, 40, 100, 100, 6);
    add("Listbox", WS_BORDER, 140, 80, 100, 60, 7);
    MakeChild(top, 8, 20, 110, 40, 30, WS_VISIBLE | WS_BORDER, WS_EX_STATICEDGE);
    // Painting here lets the caller read the surface straight after the call.
    platform::PaintAll();
    return top;
  }
};

std::vector<RECT> ChildRects(HWND top) {
  std::vector<RECT> rects;
  // The walk follows the sibling order, so two lists line up entry by entry as long as both scenes
  // create their children in the same order.
  for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    rects.push_back(r);
  }
  return rects;
}

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  // The sizes are compared first, as the loop indexes b by the length of a.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
        a[i].bottom != b[i].bottom) {
      return false;
    }
  }
  return true;
}

TEST_F(ScaledWindows, TheWholeWindowIsDrawnAtTheScaleWithItsLayoutUnchanged) {
  HWND top = MakeScene();
  // A copy, since this window is destroyed before Enlarged uses its picture.
  Surface one = *platform::WindowSurface(top);
  std::vector<RECT> layout = ChildRects(top);
  RECT client;
  GetClientRect(top, &client);
  DestroyWindow(top);
  for (int scale : {2, 3}) {
    // The display is restarted before the scene is built, so the new windows are made and painted
    // at the new factor from the start.
    platform::StartHeadless(scale);
    HWND scaled = MakeScene();
    const Surface* surface = platform::WindowSurface(scaled);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Scale, scale);
    // GetClientRect puts left and top at 0, so right and bottom are the width and height in units,
    // taken from the window at scale one.
    EXPECT_EQ(surface->Width, client.right * scale);
    EXPECT_EQ(surface->Height, client.bottom * scale);
    EXPECT_TRUE(SameRects(ChildRects(scaled), layout)) << "scale " << scale;
    Surface expected = Enlarged(one, scale);
    // Counted rather than expected pixel by pixel, so a mismatch gives one message with a number
    // instead of thousands of messages.
    int differing = 0;
    for (std::size_t i = 0; i < expected.Pixels.size(); ++i)
      differing += expected.Pixels[i] != surface->Pixels[i];
    EXPECT_EQ(differing, 0) << "device pixels unlike the enlarged picture at scale " << scale;
    DestroyWindow(scaled);
  }
}

TEST_F(ScaledWindows, AWindowMadeBeforeTheDisplayTakesItsScale) {
  HWND top = MakeTopLevel(0, 0, 100, 80);
  platform::PaintAll();
  platform::StartHeadless(2);
  platform::PaintAll();
  // Fetched after the second painting, because the surface of the first belongs to the old scale.
  const Surface* surface = platform::WindowSurface(top);
  RECT client;
  GetClientRect(top, &client);
  ASSERT_EQ(surface->Width, 2 * client.right);
  ASSERT_EQ(surface->Height, 2 * client.bottom);
  EXPECT_EQ(surface->Scale, 2);
  const std::uint32_t face = 0x00C0C0C0;
  // The far corner tells whether the larger surface was painted to its end: a picture still drawn
  // at scale one would reach only the upper left quarter.
  EXPECT_EQ(surface->At(surface->Width - 1, surface->Height - 1), face) << "painted again";
}

TEST_F(ScaledWindows, APointerAtADevicePixelReachesTheUnitUnderIt) {
  platform::StartHeadless(2);
  HWND top = MakeTopLevel(0, 0, 200, 150);
  // In units the two children share the edge at x = 40. In device pixels this one covers 20 to 79
  // across and 40 to 69 down.
  HWND left = MakeChild(top, 1, 10, 20, 30, 15);
  HWND right = MakeChild(top, 2, 40, 20, 30, 15);
  platform::PaintAll();
  struct PixelCase {
    int X, Y;
    HWND Expected;
    int LocalX, LocalY;
  };
  // Device pixel 79 is unit 39, which is 29 within the window that starts at 10; pixel 80 is unit
  // 40 and so 0 within its neighbour. Local positions count from the window that gets the message,
  // so the parent's cases keep 9 and 70.
  const PixelCase cases[] = {
      {20, 40, left, 0, 0},     // the first device pixel of the left window
      {79, 69, left, 29, 14},   // its last one
      {80, 69, right, 0, 14},   // the next one belongs to its neighbour
      {19, 40, top, 9, 20},     // left of it: the parent
      {139, 40, right, 29, 0},  // the last device pixel of the right window
      {140, 40, top, 70, 20},
  };
  for (const PixelCase& c : cases) {
    // With the log emptied before the click, the count of one below also shows that no second
    // window got the press.
    Log().clear();
    platform::ClickAtPixel(top, c.X, c.Y);
    auto downs = Only(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u) << "device pixel " << c.X << ", " << c.Y;
    EXPECT_EQ(downs[0].Window, c.Expected) << "device pixel " << c.X << ", " << c.Y;
    EXPECT_EQ(GET_X_LPARAM(downs[0].LParam), c.LocalX) << "device pixel " << c.X;
    EXPECT_EQ(GET_Y_LPARAM(downs[0].LParam), c.LocalY) << "device pixel " << c.Y;
  }

  // A pointer held by a window reports places outside it too: a device pixel left of the
  // top-level lies left of it, never on its first unit.
  HWND corner = MakeChild(top, 3, 0, 0, 20, 20);
  // The child sits at the origin of the top-level, so the expected positions need no offset.
  // Without the capture, a press outside the window would not reach it.
  SetCapture(corner);
  Log().clear();
  platform::InjectMouseButtonAtPixel(top, -1, -3, 0, true);
  platform::InjectMouseMoveAtPixel(top, -2, 5);
  // Pumped while the capture still holds, so that the press and the move go to the corner window.
  // The button is released afterwards so that it does not stay down.
  platform::PumpPending();
  ReleaseCapture();
  platform::InjectMouseButtonAtPixel(top, -1, -3, 0, false);
  platform::PumpPending();
  auto downs = Only(WM_LBUTTONDOWN, corner);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].LParam), -1);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].LParam), -2);
  auto moves = Only(WM_MOUSEMOVE, corner);
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(GET_X_LPARAM(moves.back().LParam), -1);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().LParam), 2);
}

TEST_F(ScaledWindows, AControlClickedAtScaledPixelsActsAsAtScaleOne) {
  platform::StartHeadless(2);
  HWND top = MakeTopLevel(0, 0, 200, 150);
  HWND check = CreateWindowExA(0, "Button", "Kontrola", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 30,
                               40, 100, 16, top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  platform::PaintAll();
  // A copy taken before either click, since the later surface is read through a reference and the
  // two are compared pixel by pixel.
  const Surface before = *platform::WindowSurface(top);
  // Pixel 59 is in unit 29, one short of the control's left edge at 30; pixel 72 in the second
  // click is in unit 36, inside. Row 96 is unit 48, halfway down the control.
  platform::ClickAtPixel(top, 2 * 30 - 1, 2 * 48);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "just left of the box";
  platform::ClickAtPixel(top, 2 * 30 + 12, 2 * 48);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The check mark shows inside the box's scaled square, nowhere outside the control.
  const Surface& after = *platform::WindowSurface(top);
  // Starts inside out, with left at the full width and right at 0, so the first differing pixel
  // sets all four edges. If nothing differs, left stays greater than right and the last check
  // fails.
  RECT changed{after.Width, after.Height, 0, 0};
  for (int y = 0; y < after.Height; ++y)
    for (int x = 0; x < after.Width; ++x)
      if (after.At(x, y) != before.At(x, y)) {
        changed.left = std::min<LONG>(changed.left, x);
        changed.top = std::min<LONG>(changed.top, y);
        // Right and bottom are one past the last changed pixel, so they may equal the control's
        // far edges in the checks below.
        changed.right = std::max<LONG>(changed.right, x + 1);
        changed.bottom = std::max<LONG>(changed.bottom, y + 1);
      }
  // The control covers units 30 to 130 by 40 to 56, so its device pixels run from 60 up to 260 and
  // from 80 up to 112.
  EXPECT_GE(changed.left, 2 * 30);
  EXPECT_GE(changed.top, 2 * 40);
  EXPECT_LE(changed.right, 2 * 130);
  EXPECT_LE(changed.bottom, 2 * 56);
  EXPECT_LT(changed.left, changed.right) << "the check mark was drawn";
}

}  // namespace
