// The concrete window type: creates its own window from its creation attributes (registering
// "FwWindow" or its own class first), or binds itself to a window that already exists by
// subclassing it; keeps its focused child and its bounds.
#pragma once

#include "framework/WindowObject.h"
#include "platform/WinGdi.h"

// What CreateHandle passes to CreateWindowExA; UpdateBounds keeps the bounds current.
struct CreationAttributes {
  char* Title = nullptr;  // owned copy, null for a null or empty text
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;  // parent's client coordinates for a child window, else screen coordinates
  int Y = 0;
  int Width = 0;  // outer size
  int Height = 0;
  void* Param = nullptr;
  int Id = 0;  // control id of a child window
  HMENU Menu = nullptr;  // the menu bar of a top-level window
};

// Window procedure of every class registered through FillWindowClass: binds the window being
// created to CreatingObject at its first message.
LRESULT InitialWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

class Window : public WindowObject {
 public:
  CreationAttributes Attributes;
  WNDPROC PreviousProc = nullptr;
  HWND FocusChild = nullptr;

  // Init: a window of its own, overlapped without a parent, a visible child with one.
  Window(WindowObject* parent, const char* title);
  // InitFromResource: the item id of the parent's dialog template, bound at Create.
  Window(WindowObject* parent, int resourceId);

  // ---- WindowObject's operations that Window supplies or changes ----
  void Done() override;
  void DefaultHandler(WindowMessage& msg) override;
  void Dispatch(WindowMessage& msg) override;
  int GetId() override;
  void FillWindowClass(WNDCLASSA& windowClass) override;
  bool Create() override;
  void OnActivate(WindowMessage& msg) override;

  // ---- appended virtual operations, in slot order ----
  virtual void CreateHandle(HWND parentHandle);
  virtual void Paint(PAINTSTRUCT& paint);
  virtual void OnCreate(WindowMessage& msg);
  virtual void OnPaint(WindowMessage& msg);
  virtual void OnMove(WindowMessage& msg);
  virtual void OnSize(WindowMessage& msg);
  virtual void OnSysCommand(WindowMessage& msg);

  // ---- operations that are not virtual ----
  // Gives a top-level window its menu bar (null takes it away), before or after it is created.
  // The client area keeps its size: the window grows by the bar's height, so the controls keep
  // their places and sizes.
  bool SetMenuBar(HMENU menu);
  void SaveFocus();
  void RestoreFocus();
  void UpdateBounds();
};
