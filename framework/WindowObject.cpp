// The window object base: the child ring, binding lookup, dispatch, routing of commands,
// notifications and scroll messages, transfer, closing and the destruction order.
#include "framework/WindowObject.h"

#include "framework/Application.h"
#include "framework/Window.h"

// Links window objects into a tree and moves messages through it. ReceiveMessage answers the
// pointer query itself and hands other messages to Dispatch. A control's notification goes first
// to the control's own object through Notify and, by default, back to its parent as ChildNotify; a
// menu command climbs the Parent links through Command. Children form a ring in the order they
// were added, which creation, transfer and freeing follow. Closing asks for consent before it
// frees the object.
Application* TheApplication = nullptr;
UINT ObjectQueryMessage = 0;

void StartFramework() {
  // 0 means not registered yet, or that registering failed, in which case the next call tries
  // again.
  if (ObjectQueryMessage == 0) ObjectQueryMessage = RegisterWindowMessageA("FwObjectPtr");
}

WindowObject* ObjectFromHandle(HWND handle) {
  if (handle == nullptr) return nullptr;
  StartFramework();
  // The window's current procedure is asked directly: one that leads to ReceiveMessage answers
  // with its object, while default processing gives 0 and so null.
  auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongA(handle, GWL_WNDPROC));
  if (procedure == nullptr) return nullptr;
  return reinterpret_cast<WindowObject*>(
      CallWindowProcA(procedure, handle, ObjectQueryMessage, 0, 0));
}

void ReceiveMessage(WindowObject* object, WindowMessage& msg) {
  // If registering failed the number is 0, which is also WM_NULL; the second test keeps that
  // message from being answered with a pointer.
  if (msg.Message == ObjectQueryMessage && ObjectQueryMessage != 0) {
    msg.Result = reinterpret_cast<LRESULT>(object);
    return;
  }
  object->Dispatch(msg);
}

WindowObject::WindowObject(WindowObject* parent) : Parent(parent) {
  StartFramework();
  if (parent != nullptr) parent->AddChild(this);
  Instance = AllocateInstance(this);
}

WindowObject::~WindowObject() = default;

// Done runs while the object still has its full type, so overrides of it are reached; the object
// must have been made with new.
void WindowObject::Free() {
  Done();
  delete this;
}

void WindowObject::Done() {
  // The windows go first, while every object of the tree is intact to see WM_DESTROY.
  DestroyHandle();
  // Each child unlinks itself in its own Done, so the first child is always the next one.
  while (LastChild != nullptr) LastChild->NextSibling->Free();
  if (Parent != nullptr) Parent->RemoveChild(this);
  if (TheApplication != nullptr) {
    if (TheApplication->MainWindow == this) TheApplication->MainWindow = nullptr;
    // A window freed without being deactivated first must not stay the keyboard window.
    if (TheApplication->KeyboardWindow == this) TheApplication->SetKeyboardWindow(nullptr);
  }
  // An object that goes before its window's first message must not be bound by InitialWindowProc
  // later.
  if (CreatingObject == this) CreatingObject = nullptr;
  // Only now, with the window gone, can the entry be handed to another object.
  ReleaseInstance(Instance);
  Instance = nullptr;
}

void WindowObject::DefaultCommand(WindowMessage& msg) {
  if (Parent != nullptr) {
    Parent->Command(msg, LOWORD(msg.WParam));
  } else {
    DefaultHandler(msg);
  }
}

void WindowObject::DefaultChildNotify(WindowMessage& msg) {
  DefaultHandler(msg);
}

void WindowObject::DefaultNotify(WindowMessage& msg) {
  // The id is read from the control's window because a scroll message carries none in WParam.
  // Without a parent the message ends here with Result unchanged.
  if (Parent != nullptr) {
    Parent->ChildNotify(msg, static_cast<UINT>(GetWindowLongA(Handle, GWL_ID)));
  }
}

void WindowObject::Dispatch(WindowMessage& msg) {
  switch (msg.Message) {
    case WM_DESTROY:
      OnDestroy(msg);
      break;
    case WM_ACTIVATE:
      OnActivate(msg);
      break;
    case WM_CLOSE:
      OnClose(msg);
      break;
    case WM_QUERYENDSESSION:
      OnQueryEndSession(msg);
      break;
    case WM_COMMAND:
      OnCommand(msg);
      break;
    case WM_HSCROLL:
      OnHScroll(msg);
      break;
    case WM_VSCROLL:
      OnVScroll(msg);
      break;
    default:
      DefaultHandler(msg);
      break;
  }
}

void WindowObject::Command(WindowMessage& msg, UINT id) {
  if (id == ExitCommandId) {
    ExitCommand(msg);
  } else {
    DefaultCommand(msg);
  }
}

void WindowObject::ChildNotify(WindowMessage& msg, UINT) {
  DefaultChildNotify(msg);
}

void WindowObject::Notify(WindowMessage& msg, UINT) {
  DefaultNotify(msg);
}

int WindowObject::GetId() {
  return -1;
}

const char* WindowObject::GetClassName() {
  return "FwWindow";
}

bool WindowObject::RegisterWindowClass() {
  HINSTANCE module = GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  if (GetClassInfoA(module, GetClassName(), &existing)) return true;
  WNDCLASSA windowClass;
  FillWindowClass(windowClass);
  return RegisterClassA(&windowClass) != 0;
}

UINT WindowObject::Transfer(void*, int) {
  return 0;
}

void WindowObject::Setup() {
  // Transfer talks to the children's windows, so they must exist first; if one cannot be created,
  // nothing is transferred.
  if (CreateChildren()) TransferAll(TransferSet);
}

void WindowObject::DestroyHandle() {
  if (Handle != nullptr) DestroyWindow(Handle);
}

bool WindowObject::CanClose() {
  return FirstChildThat([](WindowObject* child) { return !child->CanClose(); }) == nullptr;
}

void WindowObject::OnActivate(WindowMessage& msg) {
  DefaultHandler(msg);
  if (HasFlag(KeyboardHandling) && TheApplication != nullptr) {
    TheApplication->SetKeyboardWindow(LOWORD(msg.WParam) != WA_INACTIVE ? this : nullptr);
  }
}

void WindowObject::OnCommand(WindowMessage& msg) {
  // A zero LParam marks a menu or accelerator command; otherwise it is the control's handle, and
  // the high word of WParam is the notification code.
  if (msg.LParam == 0) {
    Command(msg, LOWORD(msg.WParam));
    return;
  }
  WindowObject* control = ObjectFromHandle(reinterpret_cast<HWND>(msg.LParam));
  if (control != nullptr) {
    control->Notify(msg, HIWORD(msg.WParam));
  } else {
    ChildNotify(msg, LOWORD(msg.WParam));
  }
}

void WindowObject::OnHScroll(WindowMessage& msg) {
  if (msg.LParam != 0) {
    RouteToChild(msg);
  } else {
    DefaultHandler(msg);
  }
}

void WindowObject::OnVScroll(WindowMessage& msg) {
  if (msg.LParam != 0) {
    RouteToChild(msg);
  } else {
    DefaultHandler(msg);
  }
}

void WindowObject::OnClose(WindowMessage&) {
  // The message is not passed on: default processing would destroy the window even when closing
  // was refused.
  TryClose();
}

void WindowObject::OnDestroy(WindowMessage& msg) {
  // Done clears MainWindow only after DestroyHandle, so this test still holds when the main window
  // goes down through Free.
  if (IsMainWindow()) PostQuitMessage(0);
  DefaultHandler(msg);
}

void WindowObject::OnQueryEndSession(WindowMessage& msg) {
  msg.Result = MayClose() ? 1 : 0;
}

void WindowObject::ExitCommand(WindowMessage& msg) {
  if (IsMainWindow()) {
    TryClose();
  } else {
    DefaultCommand(msg);
  }
}

// LastChild links to the first child, so one pointer reaches both ends. Adding C after A and B
// links B to C and C to A, and LastChild becomes C.
void WindowObject::AddChild(WindowObject* child) {
  if (child == nullptr) return;
  if (LastChild == nullptr) {
    child->NextSibling = child;
  } else {
    child->NextSibling = LastChild->NextSibling;
    LastChild->NextSibling = child;
  }
  LastChild = child;
}

void WindowObject::RemoveChild(WindowObject* child) {
  if (child == nullptr || LastChild == nullptr) return;
  // The links run one way, so the predecessor must be found. Removing C from A, B, C walks C, A, B
  // and makes B the last; an only child is its own predecessor.
  WindowObject* previous = LastChild;
  while (previous->NextSibling != child) {
    previous = previous->NextSibling;
    if (previous == LastChild) return;  // not in the ring
  }
  if (previous == child) {
    LastChild = nullptr;  // the only child
  } else {
    previous->NextSibling = child->NextSibling;
    if (LastChild == child) LastChild = previous;
  }
  child->NextSibling = nullptr;
}

void WindowObject::ForEachChild(const std::function<void(WindowObject*)>& action) {
  if (LastChild == nullptr) return;
  // The end is fixed before the first call, so children added by the action are not visited.
  WindowObject* last = LastChild;
  WindowObject* child = last->NextSibling;
  for (;;) {
    // Taken first, so that the action may free the child.
    WindowObject* next = child->NextSibling;
    const bool isLast = child == last;
    action(child);
    if (isLast) break;
    child = next;
  }
}

// The link is read after the test, so unlike the action of ForEachChild the test must not free the
// child.
WindowObject* WindowObject::FirstChildThat(const std::function<bool(WindowObject*)>& test) {
  if (LastChild == nullptr) return nullptr;
  WindowObject* child = LastChild->NextSibling;
  for (;;) {
    if (test(child)) return child;
    if (child == LastChild) return nullptr;
    child = child->NextSibling;
  }
}

bool WindowObject::CreateChildren() {
  return FirstChildThat([](WindowObject* child) { return !child->Create(); }) == nullptr;
}

void WindowObject::TransferAll(int direction) {
  if (TransferBuffer == nullptr) return;
  auto* cursor = static_cast<char*>(TransferBuffer);
  ForEachChild([&cursor, direction](WindowObject* child) {
    // The return value is the size of the child's part: a text field of 20 bytes takes bytes 0 to
    // 19 and the next enabled child starts at 20. The order of the children is thus the buffer's
    // layout.
    if (child->HasFlag(TransferEnabled)) cursor += child->Transfer(cursor, direction);
  });
}

void WindowObject::Show(int showCommand) {
  if (Handle != nullptr) ShowWindow(Handle, showCommand);
}

void WindowObject::Enable() {
  if (Handle != nullptr) EnableWindow(Handle, TRUE);
}

void WindowObject::Disable() {
  if (Handle != nullptr) EnableWindow(Handle, FALSE);
}

bool WindowObject::IsMainWindow() const {
  return TheApplication != nullptr && TheApplication->MainWindow == this;
}

bool WindowObject::MayClose() {
  return IsMainWindow() ? TheApplication->CanClose() : CanClose();
}

void WindowObject::TryClose() {
  // After Free the handler that called this returns without touching the object again.
  if (MayClose()) Free();
}

void WindowObject::RouteToChild(WindowMessage& msg) {
  auto control = reinterpret_cast<HWND>(msg.LParam);
  WindowObject* object = ObjectFromHandle(control);
  if (object != nullptr) {
    object->Notify(msg, LOWORD(msg.WParam));
  } else {
    ChildNotify(msg, static_cast<UINT>(GetWindowLongA(control, GWL_ID)));
  }
}
