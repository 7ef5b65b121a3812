// The open and save dialogs worked as a person works them, on a small folder tree: what the list
// shows, moving between folders, choosing by double-click and by typing, the refusals, the
// question before a replace, cancel, a buffer too small and the folder remembered; and the path
// rules underneath.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FileNames.h"
#include "tests/ui/UiFixture.h"
#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

using namespace uitest;
namespace item = platform::filedialog;

namespace {

// Drives the modal open and save dialogs from inside their own message loops and checks what they
// return. A test fills a request with the fixture and hands Run a list of steps, and Run plays one
// step at each idle turn while the dialog call blocks. The steps act through keys, clicks and
// messages and copy what they see into the test's locals, which are compared once the dialog has
// closed. Requests share the fixture's file buffer and folder text, so one is in use at a time.
// The last tests call the path, name and filter functions directly.
const char* const JsonFilter = "Konfigurace (*.json)\0*.json\0Všechny soubory (*.*)\0*.*\0"_cp1250;

using Step = std::function<void(HWND active)>;

std::string TextOf(HWND window) {
  // Longer text is cut to fit and still ends in a zero. What comes back is in code page 1250, so
  // it is compared with _cp1250 literals or plain ASCII.
  char buffer[1024];
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

std::vector<std::string> ListedItems(HWND dialog) {
  HWND list = GetDlgItem(dialog, item::List);
  std::vector<std::string> items;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETTEXT is told no buffer size, so a listed name has to stay under 512 bytes with its
    // terminator.
    char buffer[512];
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    items.push_back(buffer);
  }
  return items;
}

// The centre of a window in the client coordinates of the top-level it sits in.
POINT CentreIn(HWND top, HWND window, const RECT* part = nullptr) {
  // A part is given in the client coordinates of the window, as LB_GETITEMRECT delivers it;
  // without one the whole client area counts.
  RECT r;
  if (part) {
    r = *part;
  } else {
    GetClientRect(window, &r);
  }
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The route through screen coordinates works at any depth of nesting, since it needs no sum of
  // the parents' offsets.
  ClientToScreen(window, &centre);
  ScreenToClient(top, &centre);
  return centre;
}

void Click(HWND dialog, int id) {
  // ClickAt gets coordinates of the top-level, so the dialog passed in has to be one itself. A
  // message box qualifies too, which the save test uses to press its Yes button.
  POINT at = CentreIn(dialog, GetDlgItem(dialog, id));
  platform::ClickAt(dialog, at.x, at.y);
}

// Two presses on the row of the list that shows `text`, close enough in time to pair up.
void DoubleClickItem(HWND dialog, const std::string& text) {
  HWND list = GetDlgItem(dialog, item::List);
  // A start of -1 searches the list from the top. The text is what the list shows, with a folder's
  // brackets and any question marks, rather than the name on disk.
  LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(text.c_str()));
  // A fatal assertion leaves this helper alone, not the test that called it, so the later steps
  // still run and Run's Escape keys close the dialog.
  ASSERT_GE(index, 0) << text << " is not listed";
  RECT row;
  ASSERT_EQ(SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&row)),
            LB_OKAY);
  POINT at = CentreIn(dialog, list, &row);
  for (int i = 0; i < 2; ++i) {
    platform::InjectMouseButton(dialog, at.x, at.y, 0, true);
    platform::InjectMouseButton(dialog, at.x, at.y, 0, false);
  }
}

// Types into the name field over what it holds, then Enter.
void TypeName(HWND dialog, const std::string& text) {
  HWND name = GetDlgItem(dialog, item::Name);
  SetFocus(name);
  // 0 to -1 selects the whole text, which the first typed letter then replaces.
  SendMessageA(name, EM_SETSEL, 0, -1);
  platform::TypeText(text);
  // Enter may close the dialog, change its folder or bring up a message box, so whatever looks at
  // the outcome belongs in the next step.
  platform::PressKey(VK_RETURN);
}

// The text a message box shows (its first child, the label before its buttons).
std::string BoxText(HWND box) {
  // Called on the file dialog itself, this would return the text of that dialog's first child,
  // which is why the refusal test also compares the box's handle with the dialog's.
  HWND label = GetWindow(box, GW_CHILD);
  return label ? TextOf(label) : std::string();
}

class FileDialogs : public UiTest {
 protected:
  // The tree holds a case for each rule of the listing: names in both cases, hidden entries,
  // another type, a file one folder down, a letter the code page holds, one it lacks and a name
  // that is broken UTF-8.
  void SetUp() override {
    UiTest::SetUp();
    // Clicks in one step pair up into a double click, clicks in different steps do not.
    platform::UseTestClock(true);
    owner = MakeTopLevel(50, 50, 600, 500);
    platform::PumpPending();
    // mkdtemp writes the final name over the X letters, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/zavix-filedialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    for (const char* folder : {"sub", "Zeta", ".hidden-folder"}) {
      std::filesystem::create_directory(root + "/" + folder);
    }
    // The folders must exist by now, as an ofstream creates none for sub/inner.json. The name with
    // C4 8D is split into two literals because the a after it is a hex digit and would be read as
    // part of the escape.
    for (const char* file : {"a.json", "B.json", "notes.txt", ".hidden.json", "sub/inner.json",
                             "\xC4\x8D"
                             "aj.json",
                             "\xE6\x97\xA5.json", "bad\xFF.json"}) {
      std::ofstream(root + "/" + file) << "{}";
    }
  }
  void TearDown() override {
    platform::SetIdleHook({});
    std::filesystem::remove_all(root);
    UiTest::TearDown();
  }

  // The request points into the fixture: file receives the path, and folderText keeps the start
  // folder alive after the argument is gone. A further call clears file and replaces the folder,
  // so results are read before the next request is made.
  OPENFILENAMEA Request(const std::string& initialDir) {
    OPENFILENAMEA request;
    request.hwndOwner = owner;
    // The filter is a row of pairs, a name and its patterns, separated by zero bytes and ended by
    // a double zero. The index below counts the pairs from 1.
    request.lpstrFilter = JsonFilter;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = sizeof file;
    file[0] = '\0';
    folderText = initialDir;
    // An empty argument becomes null, which asks for no start folder in particular; the dialog may
    // then use the one it remembers.
    request.lpstrInitialDir = folderText.empty() ? nullptr : folderText.c_str();
    request.lpstrDefExt = "json";
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    return request;
  }

  // Runs the dialog, each step on the active window at the next idle turn of the modal loops.
  // Steps used up, Escape ends what is left open, so a dialog that stayed answers cancel.
  BOOL Run(OPENFILENAMEA& request, bool save, std::vector<Step> steps) {
    std::size_t next = 0;
    // Five idle turns after the steps send Escape. From the sixth on the active window is ended
    // directly with 0, so a dialog that does not react to Escape does not hold the test up.
    int extra = 0;
    platform::SetIdleHook([&]() -> bool {
      HWND active = GetActiveWindow();
      if (next < steps.size()) {
        // The index moves on before the step runs, so if a step itself enters a modal loop, the
        // idle turn there plays the next step instead of the same one again.
        steps[next++](active);
      } else if (++extra < 6) {
        platform::PressKey(VK_ESCAPE);
      } else {
        EndDialog(active, 0);
      }
      return true;
    });
    BOOL result = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
    // The hook refers to this call's locals, so it has to be gone before they are.
    platform::SetIdleHook({});
    // Zero means that each step had its turn. A positive count means the dialog closed early,
    // which the save test expects when no question comes up.
    stepsLeft = steps.size() - next;
    return result;
  }

  HWND owner = nullptr;
  std::string root;
  std::string folderText;
  char file[260] = {};
  std::size_t stepsLeft = 0;
};

TEST_F(FileDialogs, ListsFoldersThenFilesOfTheTypeAndMovesBetweenFolders) {
  OPENFILENAMEA request = Request(root);
  // Home has to lie inside the tree and be set before the dialog opens. Zeta is empty, so its
  // listing holds just the parent entry.
  setenv("HOME", (root + "/Zeta").c_str(), 1);
  std::vector<std::string> atStart, inSub, backUp, allFiles, atHome;
  std::string folderAtStart, folderInSub, folderAtHome, selectedAfterUp, caption;
  BOOL result = Run(request, false,
                    {[&](HWND dialog) {
                       // The texts are copied while the dialog is open, as its controls are gone
                       // once Run returns.
                       caption = TextOf(dialog);
                       folderAtStart = TextOf(GetDlgItem(dialog, item::FolderLine));
                       atStart = ListedItems(dialog);
                       DoubleClickItem(dialog, "[sub]");
                     },
                     [&](HWND dialog) {
                       folderInSub = TextOf(GetDlgItem(dialog, item::FolderLine));
                       inSub = ListedItems(dialog);
                       Click(dialog, item::Up);
                     },
                     [&](HWND dialog) {
                       backUp = ListedItems(dialog);
                       HWND list = GetDlgItem(dialog, item::List);
                       LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
                       // LB_GETCURSEL gives -1 when nothing is selected. The text then stays empty
                       // and its comparison fails, instead of the vector being read out of range.
                       if (selected >= 0)
                         selectedAfterUp = backUp[static_cast<std::size_t>(selected)];
                       // The type box, by the keyboard as a person would: focus, then the arrow
                       // down.
                       SetFocus(GetDlgItem(dialog, item::Type));
                       platform::PressKey(VK_DOWN);
                     },
                     [&](HWND dialog) {
                       allFiles = ListedItems(dialog);
                       Click(dialog, item::Home);
                     },
                     [&](HWND dialog) {
                       folderAtHome = TextOf(GetDlgItem(dialog, item::FolderLine));
                       atHome = ListedItems(dialog);
                       platform::PressKey(VK_ESCAPE);
                     }});
  EXPECT_EQ(stepsLeft, 0u);
  EXPECT_FALSE(result);
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no failure";
  EXPECT_EQ(file[0], '\0') << "a cancel leaves the buffer";
  EXPECT_EQ(caption, "Otevřít"_cp1250);
  EXPECT_EQ(folderAtStart, root);
  // Hidden entries and other types are not listed; the name the code page lacks and the broken
  // one show as the code page best can.
  const std::vector<std::string> expected{"[..]",
                                          "[sub]",
                                          "[Zeta]",
                                          "a.json",
                                          "B.json",
                                          "bad?.json",
                                          "\xE8"
                                          "aj.json",
                                          "?.json"};
  // Folders come before files, and case does not count: sub before Zeta, a before B before bad.
  // The order does not follow the shown text, since the question mark of "?.json" would otherwise
  // put it ahead of the letters.
  EXPECT_EQ(atStart, expected);
  EXPECT_EQ(folderInSub, root + "/sub");
  EXPECT_EQ(inSub, (std::vector<std::string>{"[..]", "inner.json"}));
  EXPECT_EQ(backUp, expected);
  EXPECT_EQ(selectedAfterUp, "[sub]") << "up one folder marks the folder it came from";
  std::vector<std::string> withText = expected;
  // Index 6 is the place of the entry beginning with E8, after three bracketed entries and three
  // files. notes.txt goes in front of it, because that letter sorts after the plain ASCII ones.
  withText.insert(withText.begin() + 6, "notes.txt");
  EXPECT_EQ(allFiles, withText);
  EXPECT_EQ(folderAtHome, root + "/Zeta");
  EXPECT_EQ(atHome, (std::vector<std::string>{"[..]"}));
}

TEST_F(FileDialogs, ChoosesByDoubleClickAndByTyping) {
  struct Row {
    const char* Name;
    std::vector<std::function<void(HWND)>> Steps;
    std::string Expected;  // under the root
    DWORD FilterIndex;
  };
  // Expected is in UTF-8, so the buffer and the title are converted from the code page before they
  // are compared with it.
  std::vector<Row> rows{
      {"double-click on a file", {[](HWND d) { DoubleClickItem(d, "a.json"); }}, "/a.json", 1},
      {"a name without its extension", {[](HWND d) { TypeName(d, "B"); }}, "/B.json", 1},
      {"a name with its folder", {[](HWND d) { TypeName(d, "sub/inner"); }}, "/sub/inner.json", 1},
      {"a folder typed, then a name",
       {[](HWND d) { TypeName(d, "sub"); }, [](HWND d) { TypeName(d, "inner.json"); }},
       "/sub/inner.json",
       1},
      {"a file picked in the list, then Otevrit",
       {[](HWND d) {
          SetFocus(GetDlgItem(d, item::List));
          // The last entry is "?.json" and the one above it is the name beginning with C4 8D, so
          // End and then Up reach it.
          platform::PressKey(VK_END);
          platform::PressKey(VK_UP);
        },
        [](HWND d) { Click(d, IDOK); }},
       "/\xC4\x8D"
       "aj.json",
       1},
      {"Enter on a folder of the list, then on a file",
       {[](HWND d) {
          SetFocus(GetDlgItem(d, item::List));
          // Index 0 is the parent entry in both folders. Index 1 is [sub] in the root and, one
          // step later, inner.json within sub.
          SendDlgItemMessageA(d, item::List, LB_SETCURSEL, 1, 0);
          platform::PressKey(VK_RETURN);
        },
        [](HWND d) {
          SendDlgItemMessageA(d, item::List, LB_SETCURSEL, 1, 0);
          platform::PressKey(VK_RETURN);
        }},
       "/sub/inner.json",
       1},
      {"a file of another type",
       {[](HWND d) {
          // The type is changed in a step of its own, since notes.txt is not listed under the
          // first type and the double-click would find no row.
          SetFocus(GetDlgItem(d, item::Type));
          platform::PressKey(VK_DOWN);
        },
        [](HWND d) { DoubleClickItem(d, "notes.txt"); }},
       "/notes.txt",
       2},
  };
  for (Row& row : rows) {
    OPENFILENAMEA request = Request("");
    // An absolute path in the name field overrides the start folder.
    std::vector<Step> steps = row.Steps;
    // The dialog remembers the folder of the last choice, so without this first step a row that
    // follows one ending in sub would begin there.
    steps.insert(steps.begin(), [this](HWND d) { TypeName(d, root); });
    char title[64] = {};
    request.lpstrFileTitle = title;
    request.nMaxFileTitle = sizeof title;
    EXPECT_TRUE(Run(request, false, steps)) << row.Name;
    EXPECT_EQ(stepsLeft, 0u) << row.Name;
    std::string expected = root + row.Expected;
    EXPECT_EQ(codepage::Utf8FromCp1250(file), expected) << row.Name;
    EXPECT_EQ(CommDlgExtendedError(), 0u) << row.Name;
    // The index comes back as the type chosen in the dialog: 2 after the arrow down in the type
    // box, 1 where the type was left alone.
    EXPECT_EQ(request.nFilterIndex, row.FilterIndex) << row.Name;
    std::string name = expected.substr(expected.rfind('/') + 1);
    EXPECT_EQ(codepage::Utf8FromCp1250(title), name) << row.Name;
    // The offset counts bytes of the code page text but is worked out here from the UTF-8 text.
    // The two agree because the root is plain ASCII and a letter of more than one byte stands
    // after the last slash.
    EXPECT_EQ(request.nFileOffset, expected.rfind('/') + 1) << row.Name;
  }
}

TEST_F(FileDialogs, OpenRefusesWhatItCannotOpenAndStays) {
  struct Row {
    const char* Name;
    Step Action;
    std::string Message;
  };
  // For nowhere/x.json the message names the folder, not the file. The last two rows are files
  // that exist and are listed, but the code page has no exact form of their names, so the buffer
  // could not carry a path that leads to them.
  const std::vector<Row> rows{
      {"a missing file", [](HWND d) { TypeName(d, "missing.json"); },
       "Soubor „missing.json“ neexistuje."_cp1250},
      {"a missing folder", [](HWND d) { TypeName(d, "nowhere/x.json"); },
       "Složka „"_cp1250 + root + "/nowhere“ neexistuje."_cp1250},
      {"a name the window cannot show", [](HWND d) { DoubleClickItem(d, "?.json"); },
       "Název „?.json“ obsahuje znaky, které zde nelze zobrazit ani napsat. Přejmenujte jej."_cp1250},
      {"a broken name", [](HWND d) { DoubleClickItem(d, "bad?.json"); },
       "Název „bad?.json“ obsahuje znaky, které zde nelze zobrazit ani napsat. Přejmenujte jej."_cp1250},
  };
  for (const Row& row : rows) {
    OPENFILENAMEA request = Request(root);
    HWND dialog = nullptr, box = nullptr, afterBox = nullptr;
    std::string message;
    BOOL result = Run(request, false,
                      {[&](HWND active) {
                         dialog = active;
                         row.Action(active);
                       },
                       [&](HWND active) {
                         box = active;
                         message = BoxText(active);
                         platform::PressKey(VK_RETURN);
                       },
                       [&](HWND active) {
                         afterBox = active;
                         // A valid name ends the dialog with success, which shows that it still
                         // works after the refusal.
                         TypeName(active, "a.json");
                       }});
    EXPECT_TRUE(result) << row.Name;
    EXPECT_NE(box, dialog) << row.Name << ": a message box came up";
    EXPECT_EQ(message, row.Message) << row.Name;
    EXPECT_EQ(afterBox, dialog) << row.Name << ": the dialog stayed";
    EXPECT_EQ(std::string(file), root + "/a.json") << row.Name;
  }
}

TEST_F(FileDialogs, SaveAsksBeforeReplacingAndNoReturnsToTheDialog) {
  OPENFILENAMEA request = Request(root);
  request.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  std::string caption, firstQuestion;
  HWND dialog = nullptr, afterNo = nullptr, secondBox = nullptr;
  BOOL result = Run(request, true,
                    {[&](HWND active) {
                       dialog = active;
                       caption = TextOf(active);
                       // The default extension counts in the search for an existing file, so
                       // typing "a" asks about a.json.
                       TypeName(active, "a");
                     },
                     [&](HWND box) {
                       firstQuestion = BoxText(box);
                       platform::PressKey(VK_RETURN);  // the default answer is "Ne"
                     },
                     [&](HWND active) {
                       afterNo = active;
                       platform::PressKey(VK_RETURN);  // the name field still holds "a"
                     },
                     [&](HWND box) {
                       secondBox = box;
                       Click(box, IDYES);
                     }});
  EXPECT_EQ(stepsLeft, 0u);
  EXPECT_TRUE(result);
  EXPECT_EQ(caption, "Uložit jako"_cp1250);
  EXPECT_EQ(firstQuestion, "Soubor „a.json“ již existuje.\nChcete jej nahradit?"_cp1250);
  EXPECT_EQ(afterNo, dialog);
  EXPECT_NE(secondBox, dialog);
  EXPECT_EQ(std::string(file), root + "/a.json");

  // A new name is taken without a question, its extension added.
  request = Request(root);
  // Set by a second step that is there to be left over: a question box would use it up and bring
  // stepsLeft down to 0.
  HWND active = nullptr;
  EXPECT_TRUE(
      Run(request, true, {[&](HWND d) { TypeName(d, "novy"); }, [&](HWND d) { active = d; }}));
  // This request carries OFN_FILEMUSTEXIST from the fixture, and the save still accepts a name
  // that does not exist.
  EXPECT_EQ(std::string(file), root + "/novy.json");
  EXPECT_EQ(stepsLeft, 1u) << "the dialog ended at the name, with no box in between";
}

TEST_F(FileDialogs, EndsWithoutAFileOnCancelAndOnAPathTooLong) {
  OPENFILENAMEA request = Request(root);
  EXPECT_FALSE(Run(request, false, {[](HWND d) { Click(d, IDCANCEL); }}));
  EXPECT_EQ(stepsLeft, 0u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  request = Request(root);
  request.nMaxFile = 8;
  EXPECT_FALSE(Run(request, false, {[](HWND d) { TypeName(d, "a.json"); }}));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // The temporary folder's path has 28 bytes, "/a.json" has 7 and the terminator 1, which makes
  // 36. The low byte comes first, so the buffer starts with 36 and 0.
  std::size_t needed = root.size() + std::string("/a.json").size() + 1;
  // The casts keep a byte above 7F from turning negative before it is shifted and combined.
  EXPECT_EQ(static_cast<unsigned char>(file[0]) | static_cast<unsigned char>(file[1]) << 8,
            static_cast<int>(needed))
      << "the first two bytes give the size needed";

  request = Request(root);
  request.lStructSize = 12;
  // Called without Run, since a request of the wrong size is refused before a dialog exists and no
  // step would have a turn. The one top-level counted below is the owner.
  EXPECT_FALSE(GetOpenFileNameA(&request));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  EXPECT_EQ(platform::TopLevelWindows().size(), 1u) << "no dialog was made";
}

TEST_F(FileDialogs, TheNextDialogOpensWhereTheLastChoseAFile) {
  OPENFILENAMEA request = Request(root);
  // The choice is made in an open dialog and looked for in a save dialog, so the two kinds share
  // the remembered folder.
  ASSERT_TRUE(Run(request, false, {[](HWND d) { TypeName(d, "sub/inner.json"); }}));
  std::string opened;
  request = Request("");
  Run(request, true, {[&](HWND d) {
        opened = TextOf(GetDlgItem(d, item::FolderLine));
        platform::PressKey(VK_ESCAPE);
      }});
  EXPECT_EQ(opened, root + "/sub");

  // A given start folder still wins, and the initial name's own folder over that.
  std::string initial = "sub/inner.json";
  request = Request("/");
  // This must follow Request, which empties the buffer. The path is split when the dialog opens:
  // its folder is shown although the request names "/", and the bare name goes to the name field.
  std::snprintf(file, sizeof file, "%s/%s", root.c_str(), initial.c_str());
  std::string name;
  Run(request, false, {[&](HWND d) {
        opened = TextOf(GetDlgItem(d, item::FolderLine));
        name = TextOf(GetDlgItem(d, item::Name));
        platform::PressKey(VK_ESCAPE);
      }});
  EXPECT_EQ(opened, root + "/sub");
  EXPECT_EQ(name, "inner.json");
}

TEST_F(FileDialogs, LongFoldersShowTheirEndAndTheLayoutHoldsAtScaleTwo) {
  std::string deep = root;
  // Built from the outside in, as create_directory makes a single level. The whole path comes to
  // 28 + 8 * 26 = 236 bytes, long enough to be cut in the folder line and yet within the 260 of
  // the file buffer.
  for (int i = 0; i < 8; ++i) {
    deep += "/slozka-s-dlouhym-nazvem-" + std::to_string(i);
    std::filesystem::create_directory(deep);
  }
  DestroyWindow(owner);
  platform::StartHeadless(2);
  OPENFILENAMEA request = Request(deep);
  // The fixture's owner was destroyed above, so the request must not name it.
  request.hwndOwner = nullptr;
  std::string line;
  int surfaceWidth = 0, clientWidth = 0;
  Run(request, false, {[&](HWND d) {
        line = TextOf(GetDlgItem(d, item::FolderLine));
        RECT client;
        GetClientRect(d, &client);
        clientWidth = client.right;
        platform::PaintAll();
        // The client width is in units and the surface width in device pixels, hence the factor 2
        // in the last check. With no surface the width stays 0 and that check fails.
        if (Surface* surface = platform::WindowSurface(d)) surfaceWidth = surface->Width;
        platform::PressKey(VK_ESCAPE);
      }});
  ASSERT_FALSE(line.empty());
  // 85 is the ellipsis in code page 1250, standing where the front of the path was cut off.
  EXPECT_EQ(line[0], '\x85') << line;
  const std::string tail = "/slozka-s-dlouhym-nazvem-7";
  // Without this guard a shorter line would make the subtraction wrap around and substr throw.
  ASSERT_GT(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  EXPECT_EQ(surfaceWidth, 2 * clientWidth);
}

TEST(FileNames, PathsAreTidiedAsText) {
  struct Row {
    const char* Folder;
    const char* Path;
    const char* Expected;
  };
  // Nothing here has to exist on disk. A path that starts with a slash replaces the folder, an
  // empty one leaves it, and ".." at the root stays at the root.
  const Row rows[] = {
      {"/home/a", "b.json", "/home/a/b.json"}, {"/home/a", "../b", "/home/b"},
      {"/home/a", "/etc//x/", "/etc/x"},       {"/", "../../..", "/"},
      {"/home/a", "./c/./d/..", "/home/a/c"},  {"/home/a", "", "/home/a"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::TidyPath(row.Folder, row.Path), row.Expected)
        << row.Folder << " + " << row.Path;
  }
  EXPECT_EQ(platform::ParentFolder("/a"), "/");
  EXPECT_EQ(platform::ParentFolder("/a/b"), "/a");
  EXPECT_EQ(platform::ParentFolder("/"), "/");
  // A dot starts an extension if something stands both before and after it, so the hidden name
  // ".json" has none.
  const std::pair<const char*, bool> extensions[] = {
      {"a.json", true}, {"a", false}, {".json", false}, {"a.", false}, {"a.b.c", true}};
  for (const auto& [name, has] : extensions) EXPECT_EQ(platform::HasExtension(name), has) << name;
}

TEST(FileNames, OnlyNamesTheCodePageHoldsAreShown) {
  // C2 85 is the control U+0085, while the single byte 85 is the ellipsis in code page 1250, so
  // passing it through would show another character. A real question mark in a name is kept; it is
  // a letter the code page has, unlike the one that stands in for a missing letter in the list.
  const std::pair<const char*, const char*> shown[] = {
      {"\xC4\x8D"
       "aj.json",
       "\xE8"
       "aj.json"},                // č
      {"\xEF\xBF\xBD", nullptr},  // U+FFFD is a letter the code page lacks
      {"bad\xFF", nullptr},       // broken UTF-8
      {"\xE6\x97\xA5", nullptr},  // CJK
      {"line\nbreak", nullptr},   // a control character
      {"\xC2\x85", nullptr},      // a C1 control
      {"a?b*.json", "a?b*.json"},
  };
  for (const auto& [utf8, expected] : shown) {
    std::optional<std::string> got = platform::ShownName(utf8);
    if (expected) {
      // Compared as optionals, so a missing result fails the check instead of being dereferenced.
      EXPECT_EQ(got, std::optional<std::string>(expected)) << utf8;
    } else {
      EXPECT_FALSE(got) << utf8;
    }
  }
}

TEST(FileNames, FilterTypesMatchTheirPatterns) {
  // The zero written at the end and the literal's own terminator form the double zero that ends
  // the list. The literal is split after B9 because the e that follows is a hex digit.
  std::vector<platform::FileType> types = platform::ParseFilter(
      "Konfigurace (*.json)\0*.json\0Dva\0*.a;*.b\0V\xB9"
      "e\0*.*\0");
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].Name, "Konfigurace (*.json)");
  EXPECT_TRUE(platform::MatchesType(types[0], "x.json"));
  EXPECT_TRUE(platform::MatchesType(types[0], "X.JSON"));
  // The pattern has to cover the name to its end, so an extension in the middle does not count.
  EXPECT_FALSE(platform::MatchesType(types[0], "x.json.bak"));
  // A semicolon separates patterns of one type, and matching one of them is enough.
  EXPECT_TRUE(platform::MatchesType(types[1], "x.b"));
  EXPECT_FALSE(platform::MatchesType(types[1], "x.c"));
  // "*.*" takes names without a dot too.
  EXPECT_TRUE(platform::MatchesType(types[2], "README"));
  // A null filter still yields one type rather than an empty list.
  EXPECT_EQ(platform::ParseFilter(nullptr).size(), 1u);
}

}  // namespace
