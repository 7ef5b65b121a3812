// The concrete window: creation from its attributes or binding by subclassing, the creation-time
// window procedure that binds a new window to its object, focus keeping and bounds.
#include "framework/Window.h"

#include <cstring>

Window* CreatingObject = nullptr;

namespace {

// An owned copy of text; null for a null or empty text.
char* CopyTitle(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

LRESULT InitialWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* object = CreatingObject;
  if (object == nullptr) return DefWindowProcA(handle, message, wParam, lParam);
  object->Handle = handle;
  SetWindowLongA(handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(object->Instance));
  // Cleared before the entry runs, so that a window made while this message is handled cannot
  // be taken for this one.
  CreatingObject = nullptr;
  return CallWindowProcA(object->Instance, handle, message, wParam, lParam);
}

Window::Window(WindowObject* parent, const char* title) : WindowObject(parent) {
  Attributes.Title = CopyTitle(title);
  Attributes.Style = parent == nullptr ? WS_OVERLAPPEDWINDOW : WS_CHILD | WS_VISIBLE;
  Attributes.X = CW_USEDEFAULT;
  Attributes.Width = CW_USEDEFAULT;
  PreviousProc = DefWindowProcA;
}

Window::Window(WindowObject* parent, int resourceId) : WindowObject(parent) {
  Attributes.Id = resourceId;
  SetFlag(FromResource);
}

void Window::Done() {
  delete[] Attributes.Title;
  Attributes.Title = nullptr;
  WindowObject::Done();
}

void Window::DefaultHandler(WindowMessage& msg) {
  // An attached control that is not bound yet has no former procedure to go to.
  WNDPROC target = PreviousProc != nullptr ? PreviousProc : DefWindowProcA;
  msg.Result = CallWindowProcA(target, msg.Handle, msg.Message, msg.WParam, msg.LParam);
}

void Window::Dispatch(WindowMessage& msg) {
  switch (msg.Message) {
    case WM_CREATE:
      OnCreate(msg);
      break;
    case WM_MOVE:
      OnMove(msg);
      break;
    case WM_SIZE:
      OnSize(msg);
      break;
    case WM_PAINT:
      OnPaint(msg);
      break;
    case WM_SYSCOMMAND:
      OnSysCommand(msg);
      break;
    default:
      WindowObject::Dispatch(msg);
      break;
  }
}

int Window::GetId() {
  return Attributes.Id;
}

void Window::FillWindowClass(WNDCLASSA& windowClass) {
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = InitialWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = GetClassName();
}

bool Window::Create() {
  // Without an entry the window could never reach its object.
  if (Instance == nullptr) return false;
  HWND parentHandle = Parent != nullptr ? Parent->Handle : nullptr;
  if (HasFlag(FromResource)) {
    Handle = GetDlgItem(parentHandle, Attributes.Id);
  } else if (RegisterWindowClass()) {
    CreatingObject = this;
    CreateHandle(parentHandle);
    // A class that does not bind through InitialWindowProc leaves the slot set; emptied here so
    // that a later window of a framework class is never bound to this object (which may be gone
    // by then).
    if (CreatingObject == this) CreatingObject = nullptr;
  }
  if (Handle != nullptr && ObjectFromHandle(Handle) == nullptr) {
    // A standard control or a template item: subclass it so that its messages come here.
    PreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongA(Handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Instance)));
    Setup();
    UpdateBounds();
  }
  return Handle != nullptr;
}

void Window::OnActivate(WindowMessage& msg) {
  WindowObject::OnActivate(msg);
  if (!HasFlag(KeyboardHandling)) return;
  if (LOWORD(msg.WParam) != WA_INACTIVE) {
    RestoreFocus();
  } else {
    SaveFocus();
  }
}

void Window::CreateHandle(HWND parentHandle) {
  const bool child = (Attributes.Style & WS_CHILD) != 0;
  HMENU menuOrId = child || Attributes.Menu == nullptr
                       ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(Attributes.Id))
                       : Attributes.Menu;
  Handle = CreateWindowExA(Attributes.ExStyle, GetClassName(), Attributes.Title, Attributes.Style,
                           Attributes.X, Attributes.Y, Attributes.Width, Attributes.Height,
                           parentHandle, menuOrId, GetModuleHandleA(nullptr), Attributes.Param);
}

bool Window::SetMenuBar(HMENU menu) {
  if (Attributes.Style & WS_CHILD) return false;
  if (Handle == nullptr) {
    const int change = (menu != nullptr) - (Attributes.Menu != nullptr);
    Attributes.Menu = menu;
    Attributes.Height += change * GetSystemMetrics(SM_CYMENU);
    return true;
  }
  const int change = (menu != nullptr) - (GetMenu(Handle) != nullptr);
  RECT outer;
  GetWindowRect(Handle, &outer);
  if (!SetMenu(Handle, menu)) return false;
  Attributes.Menu = menu;
  const int height = outer.bottom - outer.top + change * GetSystemMetrics(SM_CYMENU);
  SetWindowPos(Handle, nullptr, 0, 0, outer.right - outer.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void Window::Paint(PAINTSTRUCT&) {}

void Window::OnCreate(WindowMessage& msg) {
  Setup();
  DefaultHandler(msg);
}

void Window::OnPaint(WindowMessage&) {
  PAINTSTRUCT paint;
  BeginPaint(Handle, &paint);
  Paint(paint);
  EndPaint(Handle, &paint);
}

void Window::OnMove(WindowMessage& msg) {
  UpdateBounds();
  DefaultHandler(msg);
}

void Window::OnSize(WindowMessage& msg) {
  if (msg.WParam == SIZE_RESTORED) {
    RECT bounds;
    GetWindowRect(Handle, &bounds);
    Attributes.Width = bounds.right - bounds.left;
    Attributes.Height = bounds.bottom - bounds.top;
  }
  DefaultHandler(msg);
}

void Window::OnSysCommand(WindowMessage& msg) {
  if (HasFlag(KeyboardHandling)) {
    const WPARAM command = msg.WParam & 0xFFF0;
    if (command == SC_MINIMIZE) {
      SaveFocus();
    } else if (command == SC_RESTORE) {
      RestoreFocus();
    }
  }
  DefaultHandler(msg);
}

void Window::SaveFocus() {
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(Handle, focus)) FocusChild = focus;
}

void Window::RestoreFocus() {
  if (FocusChild != nullptr && IsWindow(FocusChild) && !IsIconic(Handle)) SetFocus(FocusChild);
}

void Window::UpdateBounds() {
  if (IsIconic(Handle) || IsZoomed(Handle)) return;
  RECT bounds;
  GetWindowRect(Handle, &bounds);
  Attributes.Width = bounds.right - bounds.left;
  Attributes.Height = bounds.bottom - bounds.top;
  POINT corner{bounds.left, bounds.top};
  if (Parent != nullptr && (Attributes.Style & WS_CHILD) != 0) {
    ScreenToClient(Parent->Handle, &corner);
  }
  Attributes.X = corner.x;
  Attributes.Y = corner.y;
}
