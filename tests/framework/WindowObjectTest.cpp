// Window objects on the headless platform: the child ring, binding and the object query,
// routing of commands, notifications and scroll messages, closing, the destruction order and
// what reaches an object while it is finalised.
#include <memory>

#include "framework/Control.h"
#include "framework/StaticText.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Drives window objects through window messages and checks what they leave behind: their own
// fields, App.MainWindow, the message queue and Log, the shared list to which the probe classes
// add entries such as "main Done". The ring and transfer tests work on objects that never get a
// window; the message tests mostly start from MakeMainWindow, create controls under it and send
// messages. Freeing a parent frees its children, so a tree needs only one Free at its top.
// Whatever a check needs after a window has closed, such as its handle, is copied beforehand.
class WindowObjectTest : public FrameworkTest {};

// ---- the child ring -------------------------------------------------------------------------

// A window object that is never given a window: enough for the ring operations.
class Plain : public Window {
 public:
  using Window::Window;
};

// Records the order in which ForEachChild walks the ring, so a lost, doubled or misplaced link
// shows up as a different vector.
std::vector<WindowObject*> Children(WindowObject& parent) {
  std::vector<WindowObject*> order;
  parent.ForEachChild([&order](WindowObject* child) { order.push_back(child); });
  return order;
}

TEST_F(WindowObjectTest, ChildrenFormARingInConstructionOrder) {
  auto* parent = new Plain(nullptr, "parent");
  auto* a = new Plain(parent, "a");
  EXPECT_EQ(parent->LastChild, a);
  EXPECT_EQ(a->NextSibling, a) << "a single child points to itself";
  auto* b = new Plain(parent, "b");
  auto* c = new Plain(parent, "c");
  EXPECT_EQ(Children(*parent), (std::vector<WindowObject*>{a, b, c}));
  EXPECT_EQ(c->NextSibling, a) << "the last child leads to the first";

  // A null child has to be ignored, since linking it in would break the ring for the next walk.
  parent->AddChild(nullptr);
  EXPECT_EQ(Children(*parent), (std::vector<WindowObject*>{a, b, c}));
  auto* stranger = new Plain(nullptr, "stranger");
  parent->RemoveChild(stranger);
  EXPECT_EQ(Children(*parent), (std::vector<WindowObject*>{a, b, c})) << "not a child";

  // c is what LastChild points to, so removing it must both move LastChild back to b and close the
  // ring from b to a.
  parent->RemoveChild(c);
  EXPECT_EQ(parent->LastChild, b) << "its predecessor becomes the last";
  EXPECT_EQ(Children(*parent), (std::vector<WindowObject*>{a, b}));
  parent->AddChild(c);
  parent->RemoveChild(b);
  EXPECT_EQ(Children(*parent), (std::vector<WindowObject*>{a, c}));
  parent->AddChild(b);
  // Re-adding puts a child at the end, so the ring is now a, c, b. Finding b takes a full round,
  // and the predicate that never matches shows that the search stops after one round instead of
  // circling.
  EXPECT_EQ(parent->FirstChildThat([b](WindowObject* child) { return child == b; }), b);
  EXPECT_EQ(parent->FirstChildThat([](WindowObject*) { return false; }), nullptr);

  // Each of these two calls frees the child that is last at that moment, first b and then c. That
  // leaves a alone, and freeing it must clear LastChild rather than leave a pointer to a freed
  // object.
  b->Free();
  c->Free();
  EXPECT_EQ(Children(*parent), (std::vector<WindowObject*>{a}));
  a->Free();
  EXPECT_EQ(parent->LastChild, nullptr) << "the only child gone";
  // The stranger was built without a parent and never joined the ring, so freeing the parent would
  // not reach it.
  stranger->Free();
  parent->Free();
}

TEST_F(WindowObjectTest, InitSetsTheWindowAttributes) {
  auto* top = new Plain(nullptr, "Title");
  auto* child = new Plain(top, "");
  // The constructor that takes a number stores an id instead of a title, sets FromResource and
  // leaves the style at 0.
  auto* item = new Plain(top, 42);
  EXPECT_STREQ(top->Attributes.Title, "Title");
  EXPECT_EQ(top->Attributes.Style, 0x00CF0000u);
  EXPECT_EQ(top->Attributes.X, CW_USEDEFAULT);
  EXPECT_EQ(top->Attributes.Width, CW_USEDEFAULT);
  EXPECT_EQ(top->Attributes.Y, 0);
  EXPECT_EQ(top->PreviousProc, &DefWindowProcA);
  // WS_CHILD (0x40000000) together with WS_VISIBLE (0x10000000): having a parent is enough to
  // change the default style.
  EXPECT_EQ(child->Attributes.Style, 0x50000000u);
  EXPECT_EQ(child->Attributes.Title, nullptr) << "an empty title is no title";
  EXPECT_EQ(item->Attributes.Id, 42);
  EXPECT_TRUE(item->HasFlag(FromResource));
  EXPECT_EQ(item->Attributes.Style, 0u);
  EXPECT_EQ(item->GetId(), 42);
  // Frees child and item as well, which is why they have no Free of their own.
  top->Free();
}

// ---- binding and the object query -----------------------------------------------------------

TEST_F(WindowObjectTest, ObjectFromHandleKnowsOnlyBoundWindows) {
  ProbeWindow* main = MakeMainWindow();
  EXPECT_EQ(ObjectFromHandle(nullptr), nullptr);
  EXPECT_EQ(ObjectFromHandle(main->Handle), main) << "bound by InitialWindowProc";
  EXPECT_TRUE(main->Saw(WM_CREATE)) << "the object sees WM_CREATE";

  // Made directly through the platform call, so there is a window but no object behind it.
  HWND plain = CreateWindowExA(0, "Button", "plain", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20,
                               main->Handle, reinterpret_cast<HMENU>(77), nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ObjectFromHandle(plain), nullptr) << "never subclassed";

  auto* button = new Button(main, "bound", 5, 40, 50, 20, 78);
  ASSERT_TRUE(button->Create());
  EXPECT_EQ(ObjectFromHandle(button->Handle), button) << "bound by subclassing";
  EXPECT_NE(button->PreviousProc, nullptr);
  // PreviousProc has to be the procedure the control had before subclassing. If it were the
  // object's own Instance, passing a message on would lead straight back to the object without
  // end.
  EXPECT_NE(button->PreviousProc, reinterpret_cast<WNDPROC>(button->Instance));
}

TEST_F(WindowObjectTest, TheObjectQueryIsAnsweredWithoutReachingAHandler) {
  ProbeWindow* main = MakeMainWindow();
  // Registering the same string again yields the same number, so the test can obtain the query
  // message independently of ObjectQueryMessage.
  const UINT query = RegisterWindowMessageA("FwObjectPtr");
  EXPECT_EQ(query, ObjectQueryMessage);
  // Creation has already filled the list, with WM_CREATE among others, so it is emptied to leave
  // only what the query might add.
  main->Messages.clear();
  EXPECT_EQ(SendMessageA(main->Handle, query, 0, 0), reinterpret_cast<LRESULT>(main));
  EXPECT_TRUE(main->Messages.empty()) << "Dispatch was not called";
}

TEST_F(WindowObjectTest, AWindowOfTheFrameworkClassMadeOutsideCreateStaysUnbound) {
  ProbeWindow* main = MakeMainWindow();
  // A control's creation leaves nobody waiting to be bound, even after the control is gone.
  auto* button = new Button(main, "b", 5, 5, 50, 20, 5);
  ASSERT_TRUE(button->Create());
  // An object left in this slot would be bound to the next window of the framework class, here the
  // stray one, and after the Free below it would be a dangling pointer.
  EXPECT_EQ(CreatingObject, nullptr);
  button->Free();
  HWND stray = CreateWindowExA(0, "FwWindow", "stray", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(stray, nullptr);
  EXPECT_EQ(ObjectFromHandle(stray), nullptr);
  // No object owns this window, so the test has to destroy it itself.
  DestroyWindow(stray);
}

TEST_F(WindowObjectTest, AnAttachedObjectWithAMissingIdFailsCreate) {
  ProbeWindow* main = MakeMainWindow();
  // No window under main has the id 999. An object built from an id attaches to an existing
  // window, so Create must report the failure and leave Handle null instead of making a new
  // window.
  auto* missing = new Plain(main, 999);
  EXPECT_FALSE(missing->Create());
  EXPECT_EQ(missing->Handle, nullptr);
}

TEST_F(WindowObjectTest, AChildRecordsItsBoundsInTheParentsClientCoordinates) {
  ProbeWindow* main = MakeMainWindow();
  auto* text = new StaticText(main, "t", 30, 40, 120, 22, 9, 0);
  ASSERT_TRUE(text->Create());
  // The same numbers as given to the constructor. Screen coordinates would also include the main
  // window's position and frame.
  EXPECT_EQ(text->Attributes.X, 30);
  EXPECT_EQ(text->Attributes.Y, 40);
  EXPECT_EQ(text->Attributes.Width, 120);
  EXPECT_EQ(text->Attributes.Height, 22);
  // The move message is handled inside this call, so the new bounds can be checked without pumping
  // the queue.
  MoveWindow(text->Handle, 50, 60, 100, 20, TRUE);
  EXPECT_EQ(text->Attributes.X, 50) << "WM_MOVE updates the bounds";
  EXPECT_EQ(text->Attributes.Y, 60);
}

// ---- commands, notifications, scroll messages -----------------------------------------------

TEST_F(WindowObjectTest, ExitCommandAtTheMainWindowClosesIt) {
  ProbeWindow* main = MakeMainWindow();
  auto* button = new ProbeButton(main, "button", 5, 5, 11, &Log);
  ASSERT_TRUE(button->Create());
  // Copied because the command frees the main window object, after which main->Handle must not be
  // read.
  HWND handle = main->Handle;
  SendMessageA(handle, WM_COMMAND, ExitCommandId, 0);
  EXPECT_EQ(App.MainWindow, nullptr);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_TRUE(Logged("button Done")) << "its control objects are freed";
  // DrainQueue gives the exit code of a posted quit, or -1 when none was posted.
  EXPECT_EQ(DrainQueue(), 0) << "quit posted with code 0";
}

TEST_F(WindowObjectTest, ExitCommandAtAChildClimbsToTheParent) {
  ProbeWindow* main = MakeMainWindow();
  main->AllowClose = false;
  ProbeWindow* child = MakeChild(main, "child");
  SendMessageA(child->Handle, WM_COMMAND, ExitCommandId, 0);
  // The child handles the command first and hands it up; only main tries to close, and AllowClose
  // stops it there.
  EXPECT_EQ(Log, (EventLog{"child Command 65300", "main Command 65300"}));
  EXPECT_EQ(App.MainWindow, main) << "refused by CanClose";
  main->AllowClose = true;
  // This time main and the child are destroyed while the child's own message is still being
  // handled, so the way back from the climb must not touch either object.
  SendMessageA(child->Handle, WM_COMMAND, ExitCommandId, 0);
  EXPECT_EQ(App.MainWindow, nullptr) << "the main window closes through its child";
}

TEST_F(WindowObjectTest, NotificationsReachTheParentWithTheControlsId) {
  ProbeWindow* main = MakeMainWindow();
  auto* bound = new Button(main, "bound", 5, 5, 80, 24, 21);
  ASSERT_TRUE(bound->Create());
  HWND plain = CreateWindowExA(0, "Button", "plain", WS_CHILD | WS_VISIBLE, 5, 40, 80, 24,
                               main->Handle, reinterpret_cast<HMENU>(22), nullptr, nullptr);
  ASSERT_NE(plain, nullptr);

  // A control with an object: the id is read from its window, whatever WParam says.
  SendMessageA(main->Handle, WM_COMMAND, MAKEWPARAM(99, BN_CLICKED),
               reinterpret_cast<LPARAM>(bound->Handle));
  // Without an object: the id comes from WParam.
  SendMessageA(main->Handle, WM_COMMAND, MAKEWPARAM(98, BN_CLICKED),
               reinterpret_cast<LPARAM>(plain));
  // For the bound button 21 replaces the 99 in WParam. The plain button has no object to ask, so
  // 98 is passed on even though its window id is 22.
  EXPECT_EQ(Log, (EventLog{"main ChildNotify 21", "main ChildNotify 98"}));

  // A real click notifies the same way.
  Log.clear();
  // The point (20, 15) lies in the bound button, which covers 5 to 29 downwards, and (20, 50) in
  // the plain one, which covers 40 to 64. Here the plain button sends its own id, hence 22.
  platform::ClickAt(main->Handle, 20, 15);
  platform::ClickAt(main->Handle, 20, 50);
  EXPECT_EQ(Log, (EventLog{"main ChildNotify 21", "main ChildNotify 22"}));
}

TEST_F(WindowObjectTest, ScrollMessagesGoToTheControlOrToDefaultProcessing) {
  ProbeWindow* main = MakeMainWindow();
  auto* bound = new Button(main, "bound", 5, 5, 80, 24, 31);
  ASSERT_TRUE(bound->Create());
  HWND plain = CreateWindowExA(0, "Button", "plain", WS_CHILD | WS_VISIBLE, 5, 40, 80, 24,
                               main->Handle, reinterpret_cast<HMENU>(32), nullptr, nullptr);
  // A zero LParam means that no control sent the message, so there is no id to notify with.
  SendMessageA(main->Handle, WM_HSCROLL, 1, 0);
  SendMessageA(main->Handle, WM_VSCROLL, 1, 0);
  EXPECT_TRUE(Log.empty()) << "without a control only default processing";
  SendMessageA(main->Handle, WM_VSCROLL, 1, reinterpret_cast<LPARAM>(bound->Handle));
  SendMessageA(main->Handle, WM_HSCROLL, 1, reinterpret_cast<LPARAM>(plain));
  // WParam holds a scroll code, not an id, so unlike with WM_COMMAND the plain button's 32 has to
  // be read from its window.
  EXPECT_EQ(Log, (EventLog{"main ChildNotify 31", "main ChildNotify 32"}));
}

// ---- closing and destruction ---------------------------------------------------------------

TEST_F(WindowObjectTest, ARefusedCloseLeavesEverythingAsItWas) {
  ProbeWindow* main = MakeMainWindow();
  main->AllowClose = false;
  SendMessageA(main->Handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(App.MainWindow, main);
  EXPECT_TRUE(IsWindow(main->Handle));
  EXPECT_FALSE(Logged("main Done"));
  // The end-of-session query returns the same answer that decides a close, as 0 or 1, but acts on
  // nothing.
  EXPECT_EQ(SendMessageA(main->Handle, WM_QUERYENDSESSION, 0, 0), 0);
  main->AllowClose = true;
  EXPECT_EQ(SendMessageA(main->Handle, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(App.MainWindow, main) << "the query closes nothing";
}

TEST_F(WindowObjectTest, AChildThatRefusesKeepsTheMainWindowOpen) {
  ProbeWindow* main = MakeMainWindow();
  ProbeWindow* child = MakeChild(main, "child");
  // main itself does not refuse here, so the child's answer alone has to stop the close.
  child->AllowClose = false;
  platform::InjectClose(main->Handle);
  platform::PumpPending();
  EXPECT_EQ(App.MainWindow, main);
  child->AllowClose = true;
  platform::InjectClose(main->Handle);
  platform::PumpPending();
  EXPECT_EQ(App.MainWindow, nullptr);
}

// "main Done" comes first because Done is what destroys the window. The platform then sends
// WM_DESTROY to the parent before its children. When the buttons are finalised their windows are
// already gone, so no second OnDestroy follows.
TEST_F(WindowObjectTest, ClosingTheMainWindowFreesTheTreeInOrder) {
  ProbeWindow* main = MakeMainWindow();
  auto* first = new ProbeButton(main, "first", 5, 5, 1, &Log);
  auto* second = new ProbeButton(main, "second", 5, 40, 2, &Log);
  ASSERT_TRUE(first->Create());
  ASSERT_TRUE(second->Create());
  HWND handle = main->Handle;
  SendMessageA(handle, WM_CLOSE, 0, 0);
  // Every window sees WM_DESTROY while all objects are intact; then the children are freed
  // from the first to the last.
  EXPECT_EQ(Log, (EventLog{"main Done", "main OnDestroy", "first OnDestroy", "second OnDestroy",
                           "first Done", "second Done"}));
  EXPECT_EQ(App.MainWindow, nullptr);
  EXPECT_EQ(DrainQueue(), 0);
}

// The most derived override still answers while Done runs.
class Finalising : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  // Points to a counter outside the object, because the object is gone when the count is read. It
  // must be set before the window can be destroyed, since OnDestroy dereferences it directly.
  int* DerivedDestroys = nullptr;
  void OnDestroy(WindowMessage& msg) override {
    ++*DerivedDestroys;
    ProbeWindow::OnDestroy(msg);
  }
};

TEST_F(WindowObjectTest, AMessageDuringDoneReachesTheMostDerivedOverride) {
  int derivedDestroys = 0;
  auto* window = new Finalising(nullptr, "final", &Log);
  window->DerivedDestroys = &derivedDestroys;
  ASSERT_TRUE(window->Create());
  // The window has to be destroyed before any destructor runs. Once the derived part is
  // destructed, a virtual call reaches only the base class's OnDestroy and the counter would stay
  // at 0.
  window->Free();
  EXPECT_EQ(derivedDestroys, 1);
  EXPECT_EQ(Log, (EventLog{"final Done", "final OnDestroy"}));
  EXPECT_EQ(DrainQueue(), -1) << "not the main window: no quit";
}

TEST_F(WindowObjectTest, ShowEnableAndDestroyDoNothingWithoutAWindow) {
  auto* window = new Plain(nullptr, "unbound");
  // Handle is null until Create succeeds, and these calls must accept that without creating a
  // window.
  window->Show(SW_SHOWNORMAL);
  window->Enable();
  window->Disable();
  window->DestroyHandle();
  EXPECT_EQ(window->Handle, nullptr);
  window->Free();
}

// ---- transfer ---------------------------------------------------------------------------------

// A child whose transfer part is n bytes and which records the offset it was given.
class Part : public Plain {
 public:
  Part(WindowObject* parent, UINT size, std::vector<std::ptrdiff_t>* seen, const char* base)
      : Plain(parent, "part"), Size(size), Seen(seen), Base(base) {}
  UINT Size;
  std::vector<std::ptrdiff_t>* Seen;
  const char* Base;
  // Copies nothing and ignores the direction. It notes how far the buffer pointer lies from Base
  // and returns Size, the amount by which TransferAll moves on to the next part.
  UINT Transfer(void* buffer, int) override {
    Seen->push_back(static_cast<char*>(buffer) - Base);
    return Size;
  }
};

TEST_F(WindowObjectTest, TransferAllLaysTheEnabledPartsBackToBack) {
  char buffer[64] = {};
  std::vector<std::ptrdiff_t> seen;
  auto* parent = new Plain(nullptr, "parent");
  new Part(parent, 4, &seen, buffer);
  // Never enabled. If its 100 bytes were counted, the next part would start at 104 instead of 4.
  auto* skipped = new Part(parent, 100, &seen, buffer);
  auto* b = new Part(parent, 8, &seen, buffer);
  auto* c = new Part(parent, 3, &seen, buffer);
  // The sibling after the last child is the first one, the part whose pointer was not kept.
  parent->LastChild->NextSibling->EnableTransfer();
  b->EnableTransfer();
  c->EnableTransfer();
  parent->TransferAll(TransferGet);
  EXPECT_TRUE(seen.empty()) << "no buffer, no transfer";
  parent->TransferBuffer = buffer;
  parent->TransferAll(TransferSet);
  // The sizes add up without padding: 0, then 0 + 4 = 4, then 4 + 8 = 12.
  EXPECT_EQ(seen, (std::vector<std::ptrdiff_t>{0, 4, 12}));
  EXPECT_FALSE(skipped->HasFlag(TransferEnabled));
  parent->Free();
}

// ---- focus kept across minimizing ---------------------------------------------------------

TEST_F(WindowObjectTest, KeyboardHandlingKeepsTheFocusedChildAcrossMinimizing) {
  ProbeWindow* main = MakeMainWindow();
  main->EnableKeyboardHandling();
  auto* a = new Button(main, "a", 5, 5, 80, 24, 1);
  auto* b = new Button(main, "b", 5, 40, 80, 24, 2);
  ASSERT_TRUE(a->Create());
  ASSERT_TRUE(b->Create());
  SetFocus(b->Handle);
  SendMessageA(main->Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(IsIconic(main->Handle));
  EXPECT_EQ(main->FocusChild, b->Handle) << "stored before minimizing";

  SetFocus(a->Handle);
  // The focus is read back instead of assumed to be on a, since the checks only need RestoreFocus
  // to leave it unchanged.
  const HWND before = GetFocus();
  main->RestoreFocus();
  EXPECT_EQ(GetFocus(), before) << "nothing while minimized";
  // The command is handled before the window is actually restored, so the attempt made during it
  // finds the window still iconic, and a later RestoreFocus is needed.
  SendMessageA(main->Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(main->Handle));
  EXPECT_EQ(GetFocus(), before) << "SC_RESTORE came while still minimized";
  main->RestoreFocus();
  EXPECT_EQ(GetFocus(), b->Handle) << "restored once the window is back";

  HWND gone = b->Handle;
  b->Free();
  SetFocus(a->Handle);
  // The stale handle is put back by hand, so RestoreFocus meets a destroyed window whatever Free
  // did to this field.
  main->FocusChild = gone;
  main->RestoreFocus();
  EXPECT_EQ(GetFocus(), a->Handle) << "a child that no longer exists gets nothing";
}

TEST_F(WindowObjectTest, BoundsAreKeptOnlyForTheRestoredWindow) {
  ProbeWindow* main = MakeMainWindow();
  // A copy by value, so later changes to main's attributes cannot alter the expected numbers.
  const CreationAttributes restored = main->Attributes;
  EXPECT_EQ(restored.Width, 400);
  EXPECT_EQ(restored.Height, 300);
  ShowWindow(main->Handle, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(main->Handle));
  EXPECT_EQ(main->Attributes.Width, restored.Width) << "WM_SIZE of a maximized window";
  EXPECT_EQ(main->Attributes.X, restored.X) << "WM_MOVE while maximized";
  main->UpdateBounds();
  EXPECT_EQ(main->Attributes.Height, restored.Height);
  ShowWindow(main->Handle, SW_RESTORE);
  // The window is in fact restored here, so SIZE_MINIMIZED in the message alone must keep the 10
  // by 10 from being recorded.
  SendMessageA(main->Handle, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(10, 10));
  EXPECT_EQ(main->Attributes.Width, restored.Width);
  MoveWindow(main->Handle, 30, 35, 320, 240, TRUE);
  EXPECT_EQ(main->Attributes.X, 30);
  EXPECT_EQ(main->Attributes.Y, 35) << "a top-level records screen coordinates";
  EXPECT_EQ(main->Attributes.Width, 320);
  EXPECT_EQ(main->Attributes.Height, 240);
}

// Paints through BeginPaint, Paint and EndPaint, counting the calls.
class Painter : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  int Paints = 0;
  // The context is valid only until EndPaint, so the test compares it with null and never draws on
  // it.
  HDC LastDc = nullptr;
  void Paint(PAINTSTRUCT& paint) override {
    ++Paints;
    LastDc = paint.hdc;
  }
};

TEST_F(WindowObjectTest, AWindowPaintsThroughPaint) {
  auto* window = new Painter(nullptr, "painter", &Log);
  // The size has to be set before Create, which builds the window from these attributes.
  window->Attributes.Width = 200;
  window->Attributes.Height = 100;
  ASSERT_TRUE(window->Create());
  window->Show(SW_SHOWNORMAL);
  platform::PaintAll();
  // At least one, because showing the window and PaintAll may each cause a paint.
  EXPECT_GE(window->Paints, 1);
  EXPECT_NE(window->LastDc, nullptr);
  window->Free();
}

TEST_F(WindowObjectTest, AFreedObjectIsNoLongerTheKeyboardWindowAndItsEntryComesBackLast) {
  ProbeWindow* main = MakeMainWindow();
  ProbeWindow* child = MakeChild(main, "child");
  InstanceEntry entry = main->Instance;
  App.SetKeyboardWindow(main);
  main->Free();
  EXPECT_EQ(App.KeyboardWindow, nullptr);
  EXPECT_EQ(App.MainWindow, nullptr);
  // A released entry becomes the head of the free list. Finding main's entry there means it was
  // released last.
  EXPECT_EQ(FreeInstanceList(), entry) << "released after its children's";
  EXPECT_TRUE(Logged("child Done"));
  (void)child;
}

}  // namespace

namespace {

// ---- the menu bar ---------------------------------------------------------------------------

struct Placement {
  RECT Client;
  RECT ButtonInClient;
  int OuterHeight;
};

Placement PlacementOf(Window& top, Window& button) {
  Placement p;
  GetClientRect(top.Handle, &p.Client);
  RECT onScreen;
  GetWindowRect(button.Handle, &onScreen);
  POINT origin{0, 0};
  ClientToScreen(top.Handle, &origin);
  // Subtracting the client origin makes the result independent of where the window stands: a
  // button made at (20, 30) with size 60 by 20 gives {20, 30, 80, 50}.
  p.ButtonInClient = RECT{onScreen.left - origin.x, onScreen.top - origin.y,
                          onScreen.right - origin.x, onScreen.bottom - origin.y};
  RECT outer;
  GetWindowRect(top.Handle, &outer);
  p.OuterHeight = outer.bottom - outer.top;
  return p;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(WindowObjectTest, AMenuBarGrowsTheWindowAndKeepsTheClientAreaAndTheControls) {
  auto make = [](HMENU menu, bool beforeCreate) {
    auto* top = new Plain(nullptr, "menu bar");
    top->Attributes.Style = 0x00CA0000;  // caption, system menu, minimize box: a fixed size
    top->Attributes.X = 10;
    top->Attributes.Y = 10;
    top->Attributes.Width = 400;
    top->Attributes.Height = 300;
    auto* button = new Button(top, "b", 20, 30, 60, 20, 5);
    if (menu && beforeCreate) top->SetMenuBar(menu);
    // Creates the button's window too, and PlacementOf needs both handles.
    EXPECT_TRUE(top->Create());
    if (menu && !beforeCreate) {
      EXPECT_TRUE(top->SetMenuBar(menu));
    }
    return std::pair<Window*, Window*>{top, button};
  };
  auto [plainTop, plainButton] = make(nullptr, false);
  const Placement without = PlacementOf(*plainTop, *plainButton);
  for (bool beforeCreate : {true, false}) {
    // A new bar for each round, because destroying a window also destroys the menu attached to it.
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "&A");
    auto [top, button] = make(bar, beforeCreate);
    const Placement with = PlacementOf(*top, *button);
    const char* when = beforeCreate ? "given before Create" : "given after Create";
    EXPECT_EQ(GetMenu(top->Handle), bar) << when;
    EXPECT_TRUE(Same(with.Client, without.Client)) << when;
    EXPECT_TRUE(Same(with.ButtonInClient, without.ButtonInClient)) << when;
    // The single short item fits on one row, so the window grows by exactly one menu height.
    EXPECT_EQ(with.OuterHeight, without.OuterHeight + GetSystemMetrics(SM_CYMENU)) << when;
    top->Free();
  }
  plainTop->Free();
}

}  // namespace
