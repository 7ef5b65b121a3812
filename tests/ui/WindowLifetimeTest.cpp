// Window creation and destruction: the order of the messages, failure paths, subclassing,
// window longs, geometry and the tree relations.
#include <set>
#include <string>

#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// Drives window calls and checks them against return values, the window tree and the message log.
// Windows come from the fixture helpers or straight from CreateWindowExA, and their shared
// procedure logs a message before a handler can answer it. Where only one action matters, the log
// is cleared just before it so that creation messages do not count. A handler set without a window
// serves children as well as top-level windows. Windows still open when a test ends are destroyed
// in the fixture's TearDown.
class WindowLifetime : public UiTest {};

// Keeps log order and repeats, so comparing the result with an exact list also fails when a
// message arrives twice.
std::vector<UINT> MessagesOf(HWND window, const std::set<UINT>& interesting) {
  std::vector<UINT> out;
  for (const LoggedMessage& m : Log()) {
    if (m.Window == window && interesting.count(m.Message)) out.push_back(m.Message);
  }
  return out;
}

TEST_F(WindowLifetime, FirstMessageIsNcCreateAndChildrenAreMadeInsideCreate) {
  HWND child = nullptr;
  bool childExistedInsideCreate = false;
  CREATESTRUCTA seen;
  OnMessage(WM_CREATE, [&](HWND window, WPARAM, LPARAM lParam) -> LRESULT {
    // MakeChild sends the child's own WM_CREATE through this same handler before it returns, while
    // `child` is still null. The GetParent test is what stops the handler from creating children
    // without end.
    if (child == nullptr && GetParent(window) == nullptr) {
      // The structure behind lParam is only good during the message, so it is copied for the
      // checks after creation.
      seen = *reinterpret_cast<CREATESTRUCTA*>(lParam);
      child = MakeChild(window, 7, 1, 2, 30, 20);
      childExistedInsideCreate = IsWindow(child) && GetParent(child) == window;
    }
    return 0;
  });
  int param = 0;
  HWND top = CreateWindowExA(0, RecordingClass, "Eins", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20,
                             300, 200, nullptr, nullptr, nullptr, &param);
  ASSERT_NE(top, nullptr);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front().Window, top);
  EXPECT_EQ(Log().front().Message, WM_NCCREATE);
  EXPECT_TRUE(childExistedInsideCreate);
  EXPECT_EQ(seen.lpCreateParams, &param);
  EXPECT_EQ(seen.cx, 300);
  EXPECT_EQ(seen.cy, 200);
  EXPECT_STREQ(seen.lpszName, "Eins");

  // The parent's WM_CREATE comes before everything of the child; size, move and show follow.
  std::vector<UINT> topOrder =
      MessagesOf(top, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
  EXPECT_EQ(topOrder, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  // The order check cannot pass by default: if the child's message is missing, its index stays 0
  // and nothing is less than 0. That the parent's WM_CREATE is in the log was settled by the exact
  // list above.
  std::size_t parentCreate = 0, childNcCreate = 0;
  for (std::size_t i = 0; i < Log().size(); ++i) {
    if (Log()[i].Window == top && Log()[i].Message == WM_CREATE) parentCreate = i;
    if (Log()[i].Window == child && Log()[i].Message == WM_NCCREATE) childNcCreate = i;
  }
  EXPECT_LT(parentCreate, childNcCreate);
  EXPECT_TRUE(IsWindowVisible(top));
  EXPECT_EQ(GetActiveWindow(), top);
  char text[16];
  // The returned length leaves out the terminating zero.
  EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 4);
  EXPECT_STREQ(text, "Eins");
}

// The two refusals differ in how far creation got. Answering 0 to WM_NCCREATE brings only
// WM_NCDESTROY, while answering -1 to WM_CREATE brings WM_DESTROY as well. Neither window is ever
// shown.
TEST_F(WindowLifetime, RefusedCreationLeavesNoWindow) {
  struct Row {
    const char* Name;
    UINT Refusing;
    LRESULT Answer;
    bool DestroySent;
  };
  const Row rows[] = {
      {"WM_NCCREATE answering 0", WM_NCCREATE, 0, false},
      {"WM_CREATE answering -1", WM_CREATE, -1, true},
  };
  for (const Row& row : rows) {
    Log().clear();
    LRESULT answer = row.Answer;
    OnMessage(row.Refusing, [answer](HWND, WPARAM, LPARAM) { return answer; });
    HWND top = MakeTopLevel(0, 0, 100, 100);
    EXPECT_EQ(top, nullptr) << row.Name;
    ASSERT_FALSE(Log().empty()) << row.Name;
    // Creation returned null, so the handle of the refused window can only be taken from the log.
    HWND attempted = Log().front().Window;
    EXPECT_FALSE(IsWindow(attempted)) << row.Name;
    EXPECT_EQ(Only(WM_DESTROY, attempted).size(), row.DestroySent ? 1u : 0u) << row.Name;
    EXPECT_EQ(Only(WM_NCDESTROY, attempted).size(), 1u) << row.Name;
    EXPECT_TRUE(Only(WM_SHOWWINDOW, attempted).empty()) << row.Name;
    // Without this the WM_NCCREATE refusal of the first row would also stop the second row before
    // it reached WM_CREATE.
    ClearHandlers();
  }
}

// The tree is top with children a and b, and a1 inside a. WM_DESTROY walks it from parent to child
// (top, a, a1, b), and WM_NCDESTROY from child to parent (a1, a, b, top).
TEST_F(WindowLifetime, DestroyReachesParentThenChildrenWhileTheyExist) {
  HWND top = MakeTopLevel(0, 0, 300, 200);
  HWND a = MakeChild(top, 1, 0, 0, 50, 50);
  HWND a1 = MakeChild(a, 11, 0, 0, 10, 10);
  HWND b = MakeChild(top, 2, 60, 0, 50, 50);
  std::vector<HWND> all{top, a, a1, b};
  std::vector<HWND> destroyed;
  bool allAliveDuringDestroy = true;
  OnMessage(WM_DESTROY, [&](HWND window, WPARAM, LPARAM) -> LRESULT {
    destroyed.push_back(window);
    // Checked on every WM_DESTROY, so a single handle that dies too early leaves the flag false
    // for good.
    for (HWND w : all) allAliveDuringDestroy = allAliveDuringDestroy && IsWindow(w);
    return 0;
  });
  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_EQ(destroyed, (std::vector<HWND>{top, a, a1, b}));
  EXPECT_TRUE(allAliveDuringDestroy);
  // WM_NCDESTROY comes after every WM_DESTROY, children before their parent.
  std::vector<HWND> ncOrder;
  for (const LoggedMessage& m : Log()) {
    if (m.Message == WM_NCDESTROY) ncOrder.push_back(m.Window);
  }
  EXPECT_EQ(ncOrder, (std::vector<HWND>{a1, a, b, top}));
  for (HWND w : all) EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(top));
  // A new window never takes an old handle.
  HWND again = MakeTopLevel(0, 0, 10, 10);
  for (HWND w : all) EXPECT_NE(again, w);
}

TEST_F(WindowLifetime, DefaultCloseDestroysAndOwnedWindowsGoWithTheirOwner) {
  HWND owner = MakeTopLevel(0, 0, 300, 200);
  HWND owned = MakeTopLevel(10, 10, 100, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, owner);
  // For a popup GetParent reports the owner, although the window is not a child of it.
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  // No handler is set for WM_CLOSE, so DefWindowProcA answers it by destroying the owner.
  SendMessageA(owner, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
}

// A window procedure is a plain function pointer and cannot capture, so its state lives at
// namespace scope. It must also outlast the test body, because the window is still subclassed when
// TearDown destroys it.
WNDPROC previousProcedure = nullptr;
std::vector<UINT> subclassSaw;

LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  subclassSaw.push_back(message);
  if (message == WM_USER + 1) return 99;  // handled here, never reaches the original
  return CallWindowProcA(previousProcedure, window, message, wParam, lParam);
}

TEST_F(WindowLifetime, SubclassingThroughTheWindowProcedureSlot) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongA(top, GWL_WNDPROC));
  EXPECT_EQ(original, &RecordingProc);
  previousProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongA(top, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  EXPECT_EQ(previousProcedure, &RecordingProc);
  EXPECT_EQ(GetWindowLongA(top, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&SubclassProc));
  // The 0 returned here means refusal: a successful call would have returned the address of
  // SubclassProc.
  EXPECT_EQ(SetWindowLongA(top, GWL_WNDPROC, 0), 0) << "a window keeps a procedure";

  Log().clear();
  subclassSaw.clear();
  OnMessage(WM_USER + 2,
            [](HWND, WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); });
  // SubclassProc answers this one itself, so it shows up in subclassSaw but not in the log. The
  // next message passes through to RecordingProc, whose handler doubles 21 to 42, which leaves
  // exactly one log entry.
  EXPECT_EQ(SendMessageA(top, WM_USER + 1, 0, 0), 99);
  EXPECT_EQ(SendMessageA(top, WM_USER + 2, 21, 0), 42);
  EXPECT_EQ(subclassSaw, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].Message, WM_USER + 2u);
  // Posted messages are dispatched to the current procedure too.
  PostMessageA(top, WM_USER + 1, 0, 0);
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  // DispatchMessageA returns what the procedure returned, so 99 proves that SubclassProc ran.
  EXPECT_EQ(DispatchMessageA(&message), 99);
}

TEST_F(WindowLifetime, WindowLongsAndText) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  HWND child =
      MakeChild(top, 1234, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE);
  // MakeChild passes the id in the menu argument of CreateWindowExA, which Win32 reads as the
  // control id for child windows.
  EXPECT_EQ(GetWindowLongA(child, GWL_ID), 1234);
  EXPECT_EQ(GetDlgCtrlID(child), 1234);
  EXPECT_EQ(GetDlgItem(top, 1234), child);
  EXPECT_EQ(GetDlgItem(top, 99), nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)), WS_EX_CLIENTEDGE);
  // SetWindowLongA returns the value it replaces: 0 for a fresh window, then 77 when 78 is stored.
  EXPECT_EQ(SetWindowLongA(child, GWL_USERDATA, 77), 0);
  EXPECT_EQ(SetWindowLongA(child, GWL_USERDATA, 78), 77);
  EXPECT_EQ(GetWindowLongA(child, GWL_USERDATA), 78);
  EXPECT_EQ(SetWindowLongA(child, GWL_STYLE, WS_CHILD | WS_VISIBLE),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(GetWindowLongA(nullptr, GWL_ID), 0);

  // The literal is split because a hex escape takes every hex digit that follows it; unsplit, the
  // "e" would be read as part of \xF8. The text is six bytes long.
  const char czech[] =
      "M\xEC\xF8"
      "en\xED";  // Windows-1250 bytes kept as they are
  ASSERT_TRUE(SetWindowTextA(child, czech));
  EXPECT_EQ(GetWindowTextLengthA(child), 6);
  char whole[32];
  EXPECT_EQ(GetWindowTextA(child, whole, sizeof whole), 6);
  EXPECT_EQ(std::string(whole), czech);
  // Four bytes hold three characters and the terminating zero, so the text is cut after the byte
  // F8.
  char shortBuffer[4];
  EXPECT_EQ(GetWindowTextA(child, shortBuffer, sizeof shortBuffer), 3);
  EXPECT_EQ(std::string(shortBuffer), std::string(czech, 3));
}

TEST_F(WindowLifetime, OuterAndClientGeometry) {
  struct Row {
    const char* Name;
    DWORD Style;
    DWORD ExStyle;
    bool Child;
    int Width, Height, ClientWidth, ClientHeight;
  };
  // The expected sizes follow from the edges. A caption frame takes 3 px on each side and a
  // further 19 px on top: 725 - 6 = 719 and 552 - 6 - 19 = 527. A plain border takes 1 px per side
  // (120 to 118), a client edge 2 px (60 to 56).
  const Row rows[] = {
      {"captioned top-level", WS_OVERLAPPEDWINDOW, 0, false, 725, 552, 719, 527},
      {"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, 200, 100, 194, 75},
      {"bare popup", WS_POPUP, 0, false, 120, 80, 120, 80},
      {"popup with border", WS_POPUP | WS_BORDER, 0, false, 120, 80, 118, 78},
      {"sunken child", WS_CHILD, WS_EX_CLIENTEDGE, true, 60, 20, 56, 16},
      {"framed child", WS_CHILD | WS_BORDER, 0, true, 60, 20, 58, 18},
      {"plain child", WS_CHILD, 0, true, 60, 20, 60, 20},
  };
  HWND host = MakeTopLevel(100, 50, 400, 300);
  for (const Row& row : rows) {
    HWND w = row.Child ? MakeChild(host, 1, 5, 7, row.Width, row.Height, row.Style, row.ExStyle)
                       : CreateWindowExA(row.ExStyle, RecordingClass, nullptr, row.Style, 30, 40,
                                         row.Width, row.Height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr) << row.Name;
    RECT outer, client;
    GetWindowRect(w, &outer);
    GetClientRect(w, &client);
    EXPECT_EQ(outer.right - outer.left, row.Width) << row.Name;
    EXPECT_EQ(outer.bottom - outer.top, row.Height) << row.Name;
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    EXPECT_EQ(client.right, row.ClientWidth) << row.Name;
    EXPECT_EQ(client.bottom, row.ClientHeight) << row.Name;
    // The client area is centred in the edges except under the caption.
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x - outer.left, (row.Width - row.ClientWidth) / 2) << row.Name;
    // The bottom edge is compared with the side edge, taken from the widths, because the height
    // difference also contains the caption. For the first row the client area starts 22 px down,
    // and 552 - 22 - 527 = 3, the same as (725 - 719) / 2.
    EXPECT_EQ(outer.bottom - origin.y - row.ClientHeight, (row.Width - row.ClientWidth) / 2)
        << row.Name;
    POINT back = origin;
    ScreenToClient(w, &back);
    EXPECT_EQ(back.x, 0) << row.Name;
    EXPECT_EQ(back.y, 0) << row.Name;
    if (row.Child) {
      POINT hostOrigin{0, 0};
      ClientToScreen(host, &hostOrigin);
      // A child's position counts from the client area of its parent, not from the outer corner.
      // With the host's client origin at (103, 72), a child at (5, 7) lands at (108, 79) on the
      // screen.
      EXPECT_EQ(outer.left, hostOrigin.x + 5) << row.Name;
      EXPECT_EQ(outer.top, hostOrigin.y + 7) << row.Name;
    }
    DestroyWindow(w);
  }
  // The host: a caption window at (100, 50) has its client area 3 px and 22 px in.
  POINT corner{0, 0};
  ClientToScreen(host, &corner);
  EXPECT_EQ(corner.x, 103);
  EXPECT_EQ(corner.y, 72);
}

TEST_F(WindowLifetime, MoveAndSizeSendTheirMessages) {
  HWND top = MakeTopLevel(0, 0, 300, 200);
  HWND child = MakeChild(top, 1, 10, 10, 50, 20);
  // Creation sends WM_SIZE and WM_MOVE too, which would spoil the counts below.
  Log().clear();
  MoveWindow(child, 20, 30, 70, 25, TRUE);
  auto sizes = Only(WM_SIZE, child);
  auto moves = Only(WM_MOVE, child);
  ASSERT_EQ(sizes.size(), 1u);
  ASSERT_EQ(moves.size(), 1u);
  // WM_SIZE carries the client size; this child has no border, so that equals the outer 70 by 25.
  // WM_MOVE carries the position within the parent's client area.
  EXPECT_EQ(LOWORD(sizes[0].LParam), 70);
  EXPECT_EQ(HIWORD(sizes[0].LParam), 25);
  EXPECT_EQ(LOWORD(moves[0].LParam), 20);
  EXPECT_EQ(HIWORD(moves[0].LParam), 30);
  Log().clear();
  // With SWP_NOMOVE the position 0, 0 is ignored, so only the size changes and no WM_MOVE is sent.
  SetWindowPos(child, nullptr, 0, 0, 80, 30, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(Only(WM_MOVE, child).empty());
  EXPECT_EQ(Only(WM_SIZE, child).size(), 1u);
}

TEST_F(WindowLifetime, MinimizeRestoreAndVisibility) {
  HWND top = MakeTopLevel(0, 0, 300, 200);
  HWND child = MakeChild(top, 1, 0, 0, 50, 20);
  EXPECT_FALSE(IsIconic(top));
  Log().clear();
  SendMessageA(top, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(top));
  auto sizes = Only(WM_SIZE, top);
  // Must hold before back() is used. Only the last WM_SIZE is examined, so earlier ones would do
  // no harm.
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().WParam, SIZE_MINIMIZED);
  SendMessageA(top, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(top));
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.right - r.left, 300);
  ShowWindow(top, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(top));
  ShowWindow(top, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(top));

  EXPECT_TRUE(IsWindowVisible(child));
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child)) << "a child of a hidden window is not visible";
  // Hiding the parent leaves the child's own WS_VISIBLE bit set. IsWindowVisible also looks at the
  // ancestors, which is why the child reappears with its parent without a call of its own.
  EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowLifetime, TreeRelations) {
  HWND top = MakeTopLevel(0, 0, 300, 200);
  HWND a = MakeChild(top, 1, 0, 0, 10, 10);
  HWND b = MakeChild(top, 2, 0, 0, 10, 10);
  HWND b1 = MakeChild(b, 3, 0, 0, 5, 5);
  // IsChild accepts descendants at any depth, but not the reverse direction or a sibling's branch.
  EXPECT_TRUE(IsChild(top, b1));
  EXPECT_TRUE(IsChild(b, b1));
  EXPECT_FALSE(IsChild(a, b1));
  EXPECT_FALSE(IsChild(b1, b));
  EXPECT_EQ(GetParent(b1), b);
  EXPECT_EQ(GetParent(top), nullptr);
  // Siblings are linked in creation order here, so the first child is a and the chain ends after
  // b.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", nullptr, WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(CreateWindowExA(0, RecordingClass, nullptr, WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr)
      << "a child needs a parent";
}

TEST_F(WindowLifetime, ClassesAndRegisteredMessages) {
  WNDCLASSA info;
  ASSERT_TRUE(GetClassInfoA(nullptr, "uitestwindow", &info)) << "names match without case";
  EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
  EXPECT_TRUE(GetClassInfoA(nullptr, "Button", &info)) << "predefined classes are there";
  WNDCLASSA again;
  again.lpfnWndProc = RecordingProc;
  again.lpszClassName = RecordingClass;
  EXPECT_EQ(RegisterClassA(&again), 0) << "a name is registered once";
  WNDCLASSA temporary;
  temporary.lpfnWndProc = RecordingProc;
  temporary.lpszClassName = "UiTemporary";
  EXPECT_NE(RegisterClassA(&temporary), 0);
  EXPECT_TRUE(UnregisterClassA("UiTemporary", nullptr));
  EXPECT_FALSE(GetClassInfoA(nullptr, "UiTemporary", &info));

  UINT first = RegisterWindowMessageA("FwObjectPtr");
  // Win32 reserves 0xC000 to 0xFFFF for registered messages. The same name gives the same number,
  // whatever its case.
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("FwObjectPtr"), first);
  EXPECT_EQ(RegisterWindowMessageA("fwobjectptr"), first);
  EXPECT_NE(RegisterWindowMessageA("SomethingElse"), first);
}

TEST_F(WindowLifetime, IconsAndCursors) {
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // The pixels and the image are static because the registered icon still refers to this very
  // object later: the check on WindowIconImage compares addresses, not contents.
  static const std::uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  static const IconImage image{2, 2, pixels};
  RegisterIcon(901, &image);
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(901));
  ASSERT_NE(icon, nullptr);
  // Nothing was registered under 902, so the lookup gives null instead of some default icon.
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(902)), nullptr);
  WNDCLASSA withIcon;
  withIcon.lpfnWndProc = RecordingProc;
  withIcon.hIcon = icon;
  withIcon.lpszClassName = "UiWithIcon";
  RegisterClassA(&withIcon);
  HWND top = CreateWindowExA(0, "UiWithIcon", "I", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
  EXPECT_EQ(platform::WindowIconImage(top), &image);
  // The window goes first, since Win32 refuses to unregister a class that still has windows.
  DestroyWindow(top);
  UnregisterClassA("UiWithIcon", nullptr);
}

}  // namespace

namespace {

// Calls DefWindowProcA directly, so neither the log nor any handler takes part. The colour
// messages must return the right brush and also set the background colour of the context they are
// given.
TEST_F(WindowLifetime, DefaultAnswers) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  HDC dc = GetDC(top);
  struct Row {
    const char* Name;
    UINT Message;
    LRESULT Expected;
    COLORREF Background;  // CLR_INVALID: the context is not looked at
  };
  const Row rows[] = {
      {"edit colours", WM_CTLCOLOREDIT, reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)),
       GetSysColor(COLOR_WINDOW)},
      {"list colours", WM_CTLCOLORLISTBOX,
       reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)), GetSysColor(COLOR_WINDOW)},
      {"static colours", WM_CTLCOLORSTATIC,
       reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE)), GetSysColor(COLOR_3DFACE)},
      {"dialog colours", WM_CTLCOLORDLG, reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE)),
       GetSysColor(COLOR_3DFACE)},
      {"end of session agreed", WM_QUERYENDSESSION, TRUE, CLR_INVALID},
      {"creation agreed", WM_NCCREATE, TRUE, CLR_INVALID},
      {"no dialog code", WM_GETDLGCODE, 0, CLR_INVALID},
      {"no default button outside dialogs", DM_GETDEFID, 0, CLR_INVALID},
  };
  for (const Row& row : rows) {
    // An unlikely colour is set before each row, so a background left by the previous row cannot
    // pass for the answer to this one.
    SetBkColor(dc, RGB(1, 2, 3));
    EXPECT_EQ(DefWindowProcA(top, row.Message, reinterpret_cast<WPARAM>(dc), 0), row.Expected)
        << row.Name;
    if (row.Background != CLR_INVALID) {
      EXPECT_EQ(GetBkColor(dc), row.Background) << row.Name;
    }
  }
  ReleaseDC(top, dc);
}

}  // namespace
