// The framework's demonstration window on a real X server: found by its title, driven by
// clicks and typing as a person would, its answers read from its output and its pixels, and
// closed by the window manager's close message.
#include <gtest/gtest.h>

#include "tests/e2e/XvfbSession.h"

namespace {

using e2e::XvfbSession;

// Dark pixels (glyph strokes) in a rectangle of a captured window.
int DarkPixels(const Surface& pixels, int x, int y, int width, int height) {
  int dark = 0;
  for (int row = y; row < y + height && row < pixels.Height; ++row) {
    for (int column = x; column < x + width && column < pixels.Width; ++column) {
      dark += (pixels.At(column, row) & 0xFF) < 0x60 ? 1 : 0;
    }
  }
  return dark;
}

TEST(FrameworkDemoE2e, EveryControlKindAnswersAPerson) {
  std::string error;
  auto session = XvfbSession::Start(800, 600, &error);
  ASSERT_NE(session, nullptr) << error;
  e2e::ChildProcess* demo = session->Launch({FRAMEWORK_DEMO_PATH});
  ASSERT_NE(demo, nullptr);
  ASSERT_TRUE(demo->WaitForOutput("ready", 10000)) << demo->Output();
  auto found = session->FindWindow("Framework demo");
  ASSERT_TRUE(found);
  const Window window = *found;
  // Painted: the face of the "Count" button is grey.
  ASSERT_TRUE(session->WaitForPixel(window, 60, 190, 0xC0C0C0, 5000));

  // The value field (215, 150, 190 x 22) shows 0; "Count" sits at (10, 185, 90 x 26).
  ASSERT_TRUE(session->Click(window, 55, 198));
  ASSERT_TRUE(demo->WaitForOutput("count 1", 5000)) << demo->Output();
  ASSERT_TRUE(session->Click(window, 55, 198));
  ASSERT_TRUE(demo->WaitForOutput("count 2", 5000)) << demo->Output();

  // A number typed into the entry field (215, 185), an item chosen in the sorted list
  // (first row: "Ni 1000"), then "Copy" at (110, 185).
  ASSERT_TRUE(session->Click(window, 400, 197));
  ASSERT_TRUE(session->Key("End"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(session->Key("BackSpace"));
  ASSERT_TRUE(session->Type("3.5"));
  ASSERT_TRUE(session->Click(window, 260, 18));
  ASSERT_TRUE(session->Click(window, 155, 198));
  ASSERT_TRUE(demo->WaitForOutput("copy 3.50 Ni 1000", 5000)) << demo->Output();

  auto pixels = session->Capture(window);
  ASSERT_TRUE(pixels);
  EXPECT_GT(DarkPixels(*pixels, 217, 152, 186, 18), 10) << "the value field shows its text";
  EXPECT_GT(DarkPixels(*pixels, 12, 127, 186, 16), 10) << "the label shows the chosen item";
  session->Screenshot(window, XvfbSession::ArtifactsDir() + "/framework-demo.png");

  ASSERT_TRUE(session->SendDeleteWindow(window));
  EXPECT_EQ(demo->WaitForExit(10000), std::optional<int>(0)) << "closed, the program ends";
}

}  // namespace
