// Invalidation and paint delivery: paints come when the queue is empty, parents before
// children, backgrounds from the class brush, child edges drawn by the window manager, and
// every drawing clipped to the window and its ancestors.
#include <cstdio>

#include "platform/gdi/Surface.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

class Painting : public UiTest {};

// Coordinates count from the client corner of the top-level window. The fallback has its top byte
// set, so it equals none of the 0x00RRGGBB colours expected in these tests.
std::uint32_t PixelOf(HWND top, int x, int y) {
  Surface* surface = platform::WindowSurface(top);
  return surface ? surface->At(x, y) : 0xFFFFFFFFu;
}

// A COLORREF keeps red in its lowest byte, the surface keeps it in the third. RGB(10, 20, 30) is
// 0x001E140A as a COLORREF and becomes 0x000A141E here.
std::uint32_t SurfacePixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Serves as a WM_PAINT handler: BeginPaint and EndPaint must stay paired around the drawing, and
// the 0 returned is the handler's answer to the message.
LRESULT FillClient(HWND window, COLORREF colour) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // Drawn well beyond the client area: the context clips it.
  InflateRect(&client, 40, 40);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
  return 0;
}

TEST_F(Painting, PaintsComeWhenTheQueueIsEmptyParentsFirst) {
  HWND top = MakeTopLevel(0, 0, 300, 200);
  HWND child = MakeChild(top, 1, 10, 10, 50, 50);
  HWND grandchild = MakeChild(child, 2, 5, 5, 10, 10);
  // Uses up the paints left from creating the windows, so the order recorded below comes from the
  // invalidation alone.
  platform::PaintAll();
  // Invalidated before the message is posted, yet the posted message is expected first: a paint
  // waits for the queue to empty.
  InvalidateRect(top, nullptr, TRUE);
  PostMessageA(top, WM_USER + 1, 0, 0);
  Log().clear();
  std::vector<std::pair<HWND, UINT>> order;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    order.emplace_back(message.hwnd, message.message);
    DispatchMessageA(&message);
  }
  std::vector<std::pair<HWND, UINT>> expected{
      {top, WM_USER + 1}, {top, WM_PAINT}, {child, WM_PAINT}, {grandchild, WM_PAINT}};
  EXPECT_EQ(order, expected);
  // Each window erased its background inside its paint.
  EXPECT_EQ(Only(WM_ERASEBKGND).size(), 3u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "all valid again";

  // A small invalid part of the parent repaints only the children lying under it.
  RECT corner{200, 100, 220, 120};
  // The corner starts at 200, 100, while the child ends at 60, 60, so neither the child nor the
  // grandchild is touched.
  InvalidateRect(top, &corner, TRUE);
  Log().clear();
  platform::PaintAll();
  ASSERT_EQ(Only(WM_PAINT).size(), 1u);
  EXPECT_EQ(Only(WM_PAINT)[0].Window, top);

  // UpdateWindow paints at once, without the loop, and only what waits inside the window.
  InvalidateRect(child, nullptr, FALSE);
  // This corner lies outside the child, so updating the child must leave it waiting; the peek at
  // the end finds it.
  InvalidateRect(top, &corner, FALSE);
  Log().clear();
  UpdateWindow(child);
  std::vector<HWND> painted;
  for (const LoggedMessage& m : Only(WM_PAINT)) painted.push_back(m.Window);
  EXPECT_EQ(painted, (std::vector<HWND>{child, grandchild}));
  EXPECT_TRUE(Only(WM_ERASEBKGND, child).empty()) << "invalidated without erasing";
  EXPECT_EQ(Only(WM_ERASEBKGND, grandchild).size(), 1u) << "covered by its parent's paint";
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.hwnd, top) << "the top-level's corner still waits";
}

TEST_F(Painting, APaintHandlerThatDoesNotPaintIsNotAskedAgain) {
  HWND top = MakeTopLevel(0, 0, 200, 100);
  OnMessage(top, WM_PAINT, [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; });
  Log().clear();
  MSG message;
  int paints = 0;
  // The limit of 10 ends the loop if the same paint keeps coming back, so the test fails with a
  // count and does not hang.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && paints < 10) {
    if (message.message == WM_PAINT) ++paints;
    DispatchMessageA(&message);
  }
  EXPECT_EQ(paints, 1);
}

TEST_F(Painting, BackgroundComesFromTheClassBrushAndDrawingIsClipped) {
  WNDCLASSA painted;
  painted.lpfnWndProc = RecordingProc;
  painted.hbrBackground = CreateSolidBrush(RGB(10, 20, 30));
  painted.lpszClassName = "UiPainted";
  ASSERT_NE(RegisterClassA(&painted), 0);
  // The frame and caption take 6 pixels of the width and 25 of the height, which leaves the 200 by
  // 100 surface checked below.
  HWND top = CreateWindowExA(0, "UiPainted", "P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 206, 125,
                             nullptr, nullptr, nullptr, nullptr);
  HWND panel = MakeChild(top, 1, 20, 20, 100, 60);
  // The panel covers 20 to 119 across and 20 to 79 down. This child starts at 100, 60 and would
  // reach 149, 109, so only its part up to 119, 79 may show. The probes at 125, 70 and 110, 85 lie
  // just past those two edges.
  HWND overhanging = MakeChild(panel, 2, 80, 40, 50, 50);  // reaches beyond the panel
  OnMessage(overhanging, WM_PAINT,
            [](HWND w, WPARAM, LPARAM) { return FillClient(w, RGB(255, 0, 0)); });
  platform::PaintAll();
  Surface* surface = platform::WindowSurface(top);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Width, 200);
  EXPECT_EQ(surface->Height, 100);
  EXPECT_EQ(PixelOf(top, 5, 5), 0x000A141Eu) << "class brush of the top-level";
  EXPECT_EQ(PixelOf(top, 21, 21), 0x00C0C0C0u) << "the panel's button-face brush";
  EXPECT_EQ(PixelOf(top, 110, 70), 0x00FF0000u) << "the overhanging child inside the panel";
  EXPECT_EQ(PixelOf(top, 125, 70), 0x000A141Eu) << "clipped at the panel's edge";
  EXPECT_EQ(PixelOf(top, 110, 85), 0x000A141Eu) << "clipped at the panel's bottom";
  // The order matters: a class cannot be unregistered while a window of it exists, and the brush
  // is deleted last because the class refers to it.
  DestroyWindow(top);
  UnregisterClassA("UiPainted", nullptr);
  DeleteObject(painted.hbrBackground);
}

TEST_F(Painting, ChildEdgesAreDrawnBeforeTheChildPaints) {
  HWND top = MakeTopLevel(0, 0, 206, 125);
  // The field covers 10 to 69 across and 10 to 29 down, edges included, so 69, 29 is its last
  // pixel. The framed child likewise ends at 159, 29.
  HWND field = MakeChild(top, 1, 10, 10, 60, 20, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
  HWND framed = MakeChild(top, 2, 100, 10, 60, 20, WS_CHILD | WS_VISIBLE | WS_BORDER);
  // FillClient fills 40 pixels past the client on each side, so the edges survive only if drawing
  // is clipped to the client area.
  OnMessage(field, WM_PAINT,
            [](HWND w, WPARAM, LPARAM) { return FillClient(w, RGB(255, 255, 255)); });
  OnMessage(framed, WM_PAINT, [](HWND w, WPARAM, LPARAM) { return FillClient(w, RGB(0, 0, 255)); });
  platform::PaintAll();
  // The sunken edge: a shadow line outside, a dark line inside, light lines bottom right.
  EXPECT_EQ(PixelOf(top, 10, 10), SurfacePixel(GetSysColor(COLOR_3DSHADOW)));
  // Only required to differ from the white fill; the exact shade is left open.
  EXPECT_NE(PixelOf(top, 11, 11), 0x00FFFFFFu) << "the inner edge line";
  EXPECT_EQ(PixelOf(top, 12, 12), 0x00FFFFFFu) << "the client starts 2 px in";
  EXPECT_EQ(PixelOf(top, 69, 29), 0x00FFFFFFu) << "the light outer line at the bottom right";
  EXPECT_EQ(PixelOf(top, 100, 10), 0x00000000u) << "the 1 px frame";
  EXPECT_EQ(PixelOf(top, 101, 11), 0x000000FFu);
  EXPECT_EQ(PixelOf(top, 159, 29), 0x00000000u);
}

TEST_F(Painting, HidingMovingAndTextRepaintWhatTheyUncover) {
  HWND top = MakeTopLevel(0, 0, 206, 125);
  HWND child = MakeChild(top, 1, 10, 10, 40, 40);
  OnMessage(child, WM_PAINT, [](HWND w, WPARAM, LPARAM) { return FillClient(w, RGB(0, 255, 0)); });
  platform::PaintAll();
  EXPECT_EQ(PixelOf(top, 20, 20), 0x0000FF00u);
  ShowWindow(child, SW_HIDE);
  platform::PaintAll();
  EXPECT_EQ(PixelOf(top, 20, 20), 0x00C0C0C0u) << "the parent repaints where the child was";
  ShowWindow(child, SW_SHOW);
  // Shown and moved with no paint in between, so the single pass below must leave the old place
  // grey and draw the child at 100 to 139.
  MoveWindow(child, 100, 10, 40, 40, TRUE);
  platform::PaintAll();
  EXPECT_EQ(PixelOf(top, 20, 20), 0x00C0C0C0u);
  EXPECT_EQ(PixelOf(top, 110, 20), 0x0000FF00u);
  // A screenshot writes what the surface holds.
  std::string path = ::testing::TempDir() + "ui_painting.png";
  EXPECT_TRUE(platform::SaveScreenshot(top, path.c_str()));
  // The same path is reused because this call should be refused; the file removed below comes from
  // the first call.
  EXPECT_FALSE(platform::SaveScreenshot(child, path.c_str())) << "only top-levels have surfaces";
  std::remove(path.c_str());
}

}  // namespace
