// The open dialog as its own program on a private Xvfb at scale 1 and 2, worked with xdotool as
// a person would: typed folder and file names, the "Nahoru" button clicked at its scaled place,
// a missing file refused with a message box, and the chosen path reported. Screenshots of the
// dialog go to <build>/e2e-artifacts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/XvfbSession.h"

namespace {

using e2e::XvfbSession;

constexpr const char* Title = "Otevřít";  // UTF-8, as the X window's name
constexpr const char* BoxTitle = Title;   // the message box takes the dialog's

// Places in the dialog's client area in units, as its layout has them.
constexpr int UpButtonX = 368, UpButtonY = 21;
constexpr int ListBottomX = 30, ListBottomY = 250;

class FileDialogE2E : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zavix-e2e-filedialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    std::filesystem::create_directory(Root + "/sub");
    for (const char* file : {"a.json", "sub/inner.json", "notes.txt"}) {
      std::ofstream(Root + "/" + file) << "{}";
    }
    std::string error;
    // The dialogs without an owner are centred on 1024 x 768 units: room for that at scale 2.
    Session = XvfbSession::Start(2048, 1536, &error);
    ASSERT_NE(Session, nullptr) << error;
  }
  void TearDown() override {
    Session.reset();
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  std::string Root;
  std::unique_ptr<XvfbSession> Session;
};

TEST_P(FileDialogE2E, TypedNamesAndAClickedButtonReachTheChosenFile) {
  const int scale = GetParam();
  e2e::ChildProcess* program = Session->Launch({E2E_FILE_DIALOG_PATH, "open", Root},
                                               {{"ZAVIX_SCALE", std::to_string(scale)}});
  ASSERT_NE(program, nullptr);
  auto found = Session->FindWindow(Title);
  ASSERT_TRUE(found) << "no dialog titled Otevřít; output: " << program->Output();
  Window dialog = *found;
  auto geometry = Session->Geometry(dialog);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->Width, 480 * scale) << "the dialog is laid out in units, scaled";
  // Drawn once the empty part of the list shows white.
  ASSERT_TRUE(
      Session->WaitForPixel(dialog, ListBottomX * scale, ListBottomY * scale, 0xFFFFFF, 10000));
  EXPECT_TRUE(Session->Screenshot(dialog, XvfbSession::ArtifactsDir() + "/file-dialog-open-scale" +
                                              std::to_string(scale) + ".png"));

  // Into the sub-folder by its name, then back by the button.
  ASSERT_TRUE(Session->Type("sub"));
  ASSERT_TRUE(Session->Key("Return"));
  ASSERT_TRUE(Session->Click(dialog, UpButtonX * scale, UpButtonY * scale));
  // A missing file is refused in a box of its own; Enter closes it and the dialog stays.
  ASSERT_TRUE(Session->Type("chybi.json"));
  ASSERT_TRUE(Session->Key("Return"));
  std::optional<Window> box;
  for (int tries = 0; tries < 200 && !box; ++tries) {
    Window focused = Session->FocusedWindow();
    if (focused && focused != dialog && Session->WindowTitle(focused) == BoxTitle) box = focused;
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(box) << "no message box for the missing file";
  EXPECT_TRUE(Session->Screenshot(*box, XvfbSession::ArtifactsDir() + "/file-dialog-missing-scale" +
                                            std::to_string(scale) + ".png"));
  ASSERT_TRUE(Session->Key("Return"));
  // Relative to the root only if the click went up: from "sub" the name would lead nowhere.
  ASSERT_TRUE(Session->Type("sub/inner"));
  ASSERT_TRUE(Session->Key("Return"));
  ASSERT_TRUE(program->WaitForOutput("\n", 10000)) << program->Output();
  EXPECT_EQ(program->Output(), "chosen " + Root + "/sub/inner.json\n");
  EXPECT_TRUE(program->WaitForExit(5000));
}

INSTANTIATE_TEST_SUITE_P(AtScale, FileDialogE2E, ::testing::Values(1, 2));

}  // namespace
