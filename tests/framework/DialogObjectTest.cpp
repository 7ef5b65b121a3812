// Dialog objects on templates: template names, modal runs ended by OK, Enter, Cancel, Escape
// and the close box, transfer on OK, a refused OK, a missing template, RunDialog of nothing,
// the grey colours, the shut-down query and modeless dialogs.
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>

#include "framework/DialogObject.h"
#include "framework/EditBox.h"
#include "framework/StaticText.h"
#include "platform/Resources.h"
#include "platform/WinGdi.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Clock.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Runs dialogs on registered templates and steers them from within their own modal loop.
// `RunDialog` does not return until the dialog ends, so a test queues its actions in `Steps`
// beforehand and an idle hook plays one whenever the loop would wait. The probes log their
// operations and keep `Running` on the open dialog, which is how the steps find its window. A
// dialog that was run is freed by the time `RunDialog` returns, so tests judge it by the result,
// the log and their own buffers.
constexpr DWORD ItemStyle = WS_CHILD | WS_VISIBLE;
// Ids 10 and 11 are the ones the probe's static text and edit box attach to.
const DialogItemTemplate WithCancelItems[] = {
    {"STATIC", "Label", 10, 10, 10, 80, 10, ItemStyle | SS_LEFT, 0},
    {"EDIT", "", 11, 10, 25, 80, 12, ItemStyle | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
    {"BUTTON", "OK", IDOK, 10, 60, 50, 14, ItemStyle | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"BUTTON", "Cancel", IDCANCEL, 70, 60, 50, 14, ItemStyle | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
const DialogItemTemplate WithoutCancelItems[] = {
    {"STATIC", "Label", 10, 10, 10, 80, 10, ItemStyle | SS_LEFT, 0},
    {"EDIT", "", 11, 10, 25, 80, 12, ItemStyle | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
    {"BUTTON", "OK", IDOK, 10, 60, 50, 14, ItemStyle | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
};
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The number at the end is the count of items and has to follow the array when items are added or
// removed.
const DialogTemplate WithCancel{
    "With cancel", DialogStyle, 0, 20, 20, 140, 80, nullptr, 0, WithCancelItems, 4};
const DialogTemplate WithoutCancel{
    "Without cancel", DialogStyle, 0, 20, 20, 140, 80, nullptr, 0, WithoutCancelItems, 3};
constexpr int WithCancelId = 901;
constexpr int WithoutCancelId = 902;
// Left unregistered on purpose, for the run without a template.
constexpr int MissingId = 909;
// Differs from IDOK, IDCANCEL and -1, so a forced end cannot pass for a real result.
constexpr int ForcedEnd = 99;

// A dialog of either kind that logs its operations and lets the test answer CanClose.
template <class Base>
class Probe : public Base {
 public:
  Probe(WindowObject* parent, int templateId, EventLog* log, DialogObject** running)
      : Base(parent, MAKEINTRESOURCEA(static_cast<WORD>(templateId))), Log(log), Running(running) {
    // The limit of 16 is also the size of this control's part in the transfer buffer.
    Edit = new EditBox(this, 11, 16);
    // Limit 0 takes no bytes, so the dialog's transfer buffer consists of the edit text alone.
    new StaticText(this, 10, 0);
  }
  EventLog* Log;
  // Address of the fixture's pointer, set when the dialog is initialised and cleared in `Done`, so
  // that the fixture does not hold on to a freed dialog.
  DialogObject** Running;
  EditBox* Edit;
  bool AllowClose = true;

  void OnInitDialog(WindowMessage& msg) override {
    Log->push_back("OnInitDialog");
    *Running = this;
    Base::OnInitDialog(msg);
  }
  // Logged before the base class decides, so the entry also appears when the dialog refuses to
  // close.
  void Ok(WindowMessage& msg) override {
    Log->push_back("Ok");
    Base::Ok(msg);
  }
  void Cancel(WindowMessage& msg) override {
    Log->push_back("Cancel");
    Base::Cancel(msg);
  }
  bool CanClose() override { return AllowClose && Base::CanClose(); }
  void Done() override {
    Log->push_back("Done");
    // Cleared only if it still names this dialog, so that the end of one does not hide another
    // that opened later. It precedes the base call, after which the object should no longer be
    // used.
    if (*Running == this) *Running = nullptr;
    Base::Done();
  }
};
using PlainProbe = Probe<DialogObject>;
using GreyProbe = Probe<GreyDialog>;

class DialogObjectTest : public FrameworkTest {
 protected:
  static void SetUpTestSuite() {
    FrameworkTest::SetUpTestSuite();
    // The templates are registered by address and are constants of this namespace, so they outlive
    // the tests.
    RegisterDialogTemplate(WithCancelId, &WithCancel);
    RegisterDialogTemplate(WithoutCancelId, &WithoutCancel);
  }
  void SetUp() override {
    FrameworkTest::SetUp();
    Main = MakeMainWindow();
    // Each time the dialog's loop would wait, the next step runs; with none left the dialog
    // is ended with ForcedEnd, so that a dialog that stays open cannot hang the test.
    platform::SetIdleHook([this] {
      if (!Steps.empty()) {
        // Taken out of the queue before it runs: should the step itself cause a wait, the hook
        // goes on to the next step instead of repeating this one.
        auto step = Steps.front();
        Steps.pop_front();
        step();
        return true;
      }
      // Reached when the steps are used up. Only a dialog that is initialised and has its window
      // can be ended; otherwise the hook does nothing.
      if (Running != nullptr && Running->Handle != nullptr) {
        Log.push_back("forced");
        Running->EndModal(ForcedEnd);
        return true;
      }
      return false;
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it is removed before the base tear-down and
    // before the object goes away.
    platform::SetIdleHook({});
    FrameworkTest::TearDown();
  }

  // Null before the dialog is initialised and after it is done, so steps can use it to see whether
  // a dialog is open.
  HWND Dialog() const { return Running != nullptr ? Running->Handle : nullptr; }

  // A click in the middle of a dialog item, injected for the dialog's own loop to handle.
  void ClickItem(int id) {
    HWND item = GetDlgItem(Dialog(), id);
    RECT bounds;
    GetWindowRect(item, &bounds);
    POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    // GetWindowRect gives screen coordinates, while the click is injected relative to the dialog's
    // client area.
    ScreenToClient(Dialog(), &centre);
    platform::InjectMouseButton(Dialog(), centre.x, centre.y, 0, true);
    // The button reports a click at the release, so both halves are needed.
    platform::InjectMouseButton(Dialog(), centre.x, centre.y, 0, false);
  }
  static void Key(int virtualKey) {
    platform::InjectKey(virtualKey, true);
    platform::InjectKey(virtualKey, false);
  }

  ProbeWindow* Main = nullptr;
  DialogObject* Running = nullptr;  // the dialog that is open
  // Played from the front, one for each time the loop would wait; what one step injects is handled
  // before the next one runs.
  std::deque<std::function<void()>> Steps;
};

// ---- template names -------------------------------------------------------------------------

TEST_F(DialogObjectTest, AnIntegerTemplateIsKeptAndANameIsCopied) {
  auto* byId = new DialogObject(nullptr, MAKEINTRESOURCEA(4));
  // An integer template is a small number in the form of a pointer. It is compared as a pointer
  // and must not be read as a string.
  EXPECT_EQ(byId->TemplateName, MAKEINTRESOURCEA(4));
  EXPECT_EQ(byId->InitParam, 0);
  EXPECT_FALSE(byId->IsModal);
  byId->Free();
  char name[] = "NAMED";
  auto* byName = new DialogObject(nullptr, name);
  EXPECT_NE(byName->TemplateName, name);
  EXPECT_STREQ(byName->TemplateName, "NAMED");
  name[0] = 'X';
  EXPECT_STREQ(byName->TemplateName, "NAMED") << "an owned copy";
  byName->Free();
}

// ---- modal runs -----------------------------------------------------------------------------

struct RunRow {
  // Names the row in test listings instead of dumping its bytes.
  friend void PrintTo(const RunRow& row, std::ostream* out) { *out << row.name; }
  const char* name;
  bool grey;
  int templateId;
  int action;  // a virtual key, or one of the two below
  int expected;
  // True when the main window gets IDCANCEL, which is 2, as a command.
  bool parentSeesCancel;
};
constexpr int ClickOk = -1;
constexpr int ClickCancel = -2;
constexpr int CloseBox = -3;

class DialogRunTest : public DialogObjectTest, public ::testing::WithParamInterface<RunRow> {};

TEST_P(DialogRunTest, EndsWithItsResult) {
  const RunRow& row = GetParam();
  DialogObject* dialog =
      row.grey ? static_cast<DialogObject*>(new GreyProbe(Main, row.templateId, &Log, &Running))
               : static_cast<DialogObject*>(new PlainProbe(Main, row.templateId, &Log, &Running));
  // Only queued here; it runs inside `RunDialog` below. The captured reference stays valid because
  // the parameter lives as long as the test.
  Steps.push_back([this, &row] {
    if (row.action == ClickOk) {
      ClickItem(IDOK);
    } else if (row.action == ClickCancel) {
      ClickItem(IDCANCEL);
    } else if (row.action == CloseBox) {
      platform::InjectClose(Dialog());
    } else {
      Key(row.action);
    }
  });
  EXPECT_EQ(App.RunDialog(dialog), row.expected) << row.name;
  EXPECT_TRUE(Logged("Done")) << "freed after the run";
  EXPECT_EQ(Logged("main Command 2"), row.parentSeesCancel) << row.name;
  EXPECT_EQ(Log.front(), "OnInitDialog");
}

// Escape has three outcomes. With a Cancel button it ends the dialog, without one the grey dialog
// still cancels, and the plain dialog hands the command to its parent and stays open. In that last
// row no step is left at the next wait, so the hook ends the run with 99.
INSTANTIATE_TEST_SUITE_P(
    Actions, DialogRunTest,
    ::testing::Values(
        RunRow{"OkButton", false, WithCancelId, ClickOk, IDOK, false},
        RunRow{"EnterKey", false, WithCancelId, VK_RETURN, IDOK, false},
        RunRow{"CancelButton", true, WithCancelId, ClickCancel, IDCANCEL, false},
        RunRow{"CloseBox", false, WithCancelId, CloseBox, IDCANCEL, false},
        RunRow{"EscapeWithCancelButton", false, WithCancelId, VK_ESCAPE, IDCANCEL, false},
        RunRow{"EscapeGreyWithoutCancel", true, WithoutCancelId, VK_ESCAPE, IDCANCEL, false},
        // Passed to the parent's Command: the dialog stays open.
        RunRow{"EscapePlainWithoutCancel", false, WithoutCancelId, VK_ESCAPE, ForcedEnd, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogObjectTest, ARefusedOkLeavesTheDialogOpen) {
  auto* dialog = new GreyProbe(Main, WithCancelId, &Log, &Running);
  dialog->AllowClose = false;
  Steps.push_back([this] { ClickItem(IDOK); });
  // A step of its own, as the injected OK click is handled only after the first step has returned
  // to the loop.
  Steps.push_back([this] {
    Log.push_back(Dialog() != nullptr && IsWindow(Dialog()) ? "still open" : "closed");
    ClickItem(IDCANCEL);
  });
  EXPECT_EQ(App.RunDialog(dialog), IDCANCEL);
  // The full comparison also shows that the hook never had to force the end, which would have
  // added "forced".
  EXPECT_EQ(Log, (EventLog{"OnInitDialog", "Ok", "still open", "Cancel", "Done"}));
}

TEST_F(DialogObjectTest, OkTransfersTheControlsIntoTheBuffer) {
  auto* dialog = new GreyProbe(Main, WithCancelId, &Log, &Running);
  // As large as the edit's limit of 16, since the transfer may use the whole field.
  char buffer[16] = "start";
  dialog->TransferBuffer = buffer;
  Steps.push_back([this, dialog] {
    char shown[16] = {};
    GetWindowTextA(dialog->Edit->Handle, shown, sizeof shown);
    Log.push_back(std::string("shown ") + shown);
    // Changes the window behind the dialog's back; the buffer must follow only when OK is pressed.
    SetWindowTextA(dialog->Edit->Handle, "entered");
    ClickItem(IDOK);
  });
  EXPECT_EQ(App.RunDialog(dialog), IDOK);
  EXPECT_TRUE(Logged("shown start")) << "Setup put the buffer into the edit";
  EXPECT_STREQ(buffer, "entered");
}

TEST_F(DialogObjectTest, AttachedControlsAreBoundAtInitDialog) {
  auto* dialog = new GreyProbe(Main, WithCancelId, &Log, &Running);
  Steps.push_back([this, dialog] {
    const bool bound = dialog->Edit->Handle == GetDlgItem(Dialog(), 11) &&
                       ObjectFromHandle(dialog->Edit->Handle) == dialog->Edit;
    // Recorded in the log because the dialog and its edit box no longer exist once `RunDialog` has
    // returned.
    Log.push_back(bound ? "bound" : "unbound");
    ClickItem(IDCANCEL);
  });
  App.RunDialog(dialog);
  EXPECT_TRUE(Logged("bound"));
}

TEST_F(DialogObjectTest, AControlMissingFromTheTemplateStopsTheBindingButTheDialogRuns) {
  auto* dialog = new GreyProbe(Main, WithCancelId, &Log, &Running);
  // The ring is edit, static, then this one; a control made before the edit would stop it.
  auto* missing = new EditBox(dialog, 55, 8);
  // Id 10 does exist in the template, so its missing handle shows that binding ended at the
  // control before it, not that the item was not found.
  auto* after = new StaticText(dialog, 10, 0);
  Steps.push_back([this, missing, after] {
    Log.push_back(missing->Handle == nullptr && after->Handle == nullptr ? "stopped" : "bound");
    ClickItem(IDOK);
  });
  EXPECT_EQ(App.RunDialog(dialog), IDOK);
  EXPECT_TRUE(Logged("stopped"));
}

TEST_F(DialogObjectTest, AMissingTemplateGivesMinusOneWithoutInitDialog) {
  auto* dialog = new PlainProbe(Main, MissingId, &Log, &Running);
  EXPECT_EQ(App.RunDialog(dialog), -1);
  // The object is released even though no window ever came up, so the caller must not free it
  // after a failed run.
  EXPECT_EQ(Log, (EventLog{"Done"}));
}

TEST_F(DialogObjectTest, RunDialogOfNothingCancelsAndShowsNothing) {
  const auto before = platform::TopLevelWindows().size();
  EXPECT_EQ(App.RunDialog(nullptr), IDCANCEL);
  EXPECT_EQ(platform::TopLevelWindows().size(), before);
}

// ---- answers to single messages --------------------------------------------------------------

// Sends one message through the object's entry, as the dialog manager does.
LRESULT ThroughEntry(DialogObject* dialog, HWND handle, UINT message, WPARAM wParam = 0) {
  // LParam is fixed at 0, which suits the messages sent here.
  return dialog->Instance(handle, message, wParam, 0);
}

TEST_F(DialogObjectTest, MessageResultsFollowTheDialogProcedureRules) {
  auto* dialog = new GreyProbe(nullptr, WithCancelId, &Log, &Running);
  EXPECT_EQ(ThroughEntry(dialog, nullptr, WM_SETFONT), 0) << "before WM_INITDIALOG";
  // Any window will do: WM_INITDIALOG ties the object to whatever handle it arrives with.
  HWND stand = CreateWindowExA(0, "Static", "stand-in", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(ThroughEntry(dialog, stand, WM_INITDIALOG), 1);
  EXPECT_EQ(dialog->Handle, stand);
  EXPECT_EQ(ThroughEntry(dialog, stand, WM_QUERYENDSESSION), 0) << "may close: left to default";
  dialog->AllowClose = false;
  // A nonzero answer marks the message as handled, so default processing does not get to agree to
  // the shut-down.
  EXPECT_EQ(ThroughEntry(dialog, stand, WM_QUERYENDSESSION), 1);

  const auto grey = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
  Surface surface;
  surface.Resize(8, 8);
  HDC dc = CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, 8, 8});
  EXPECT_EQ(ThroughEntry(dialog, stand, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc)), grey);
  // White first, so that the grey found afterwards must have been set by the handler.
  SetBkColor(dc, RGB(255, 255, 255));
  EXPECT_EQ(ThroughEntry(dialog, stand, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc)), grey);
  // SetBkColor returns the colour it replaces, which serves here to read the current one.
  EXPECT_EQ(SetBkColor(dc, 0), RGB(192, 192, 192)) << "the static text background is grey";
  // Edit boxes are left to the default colours.
  EXPECT_EQ(ThroughEntry(dialog, stand, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc)), 0);
  DeleteSurfaceDC(dc);
  dialog->Free();
  EXPECT_FALSE(IsWindow(stand)) << "the bound window goes with the object";
}

// ---- modeless -------------------------------------------------------------------------------

TEST_F(DialogObjectTest, AModelessDialogClosesByFreeingItself) {
  auto* dialog = new PlainProbe(Main, WithCancelId, &Log, &Running);
  // Started with `Create` instead of `RunDialog`, so no modal loop runs and the test has to pump
  // the messages itself.
  ASSERT_TRUE(dialog->Create());
  EXPECT_TRUE(dialog->HasFlag(KeyboardHandling));
  EXPECT_FALSE(dialog->IsModal);
  // Kept apart from the object, which is gone once the OK click has been handled.
  HWND handle = dialog->Handle;
  ASSERT_NE(handle, nullptr);
  ShowWindow(handle, SW_SHOWNORMAL);
  ClickItem(IDOK);
  // The click was only queued; handling it here closes the dialog and frees the object.
  platform::PumpPending();
  EXPECT_TRUE(Logged("Done"));
  EXPECT_FALSE(IsWindow(handle));
}

}  // namespace
