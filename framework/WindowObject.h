// The abstract base of every window object: the ring of children, the binding to one window
// handle, the flags, the dispatch of messages to per-message operations, the default routing of
// commands and notifications, transfer, closing and destruction.
#pragma once

#include <functional>

#include "framework/InstanceEntries.h"
#include "framework/WindowMessage.h"
#include "platform/Windows.h"

class Application;
class WindowObject;
class Window;

// Flags bits.
inline constexpr DWORD KeyboardHandling = 1;  // dialog-style keys while active
inline constexpr DWORD FromResource = 2;      // the window is an item of the parent's template
inline constexpr DWORD TransferEnabled = 4;   // the child takes part in TransferAll

// Transfer directions; any other value only asks for the size.
inline constexpr int TransferGet = 1;  // control state into the buffer
inline constexpr int TransferSet = 2;  // buffer into the control

// The command that closes the main window.
inline constexpr UINT ExitCommandId = 65300;

// The one application object (set by Application::Init).
extern Application* TheApplication;
// RegisterWindowMessageA("FwObjectPtr"): any bound window answers it with its object.
extern UINT ObjectQueryMessage;
// The Window whose handle is being created, until its window's first message binds it.
extern Window* CreatingObject;

// Registers ObjectQueryMessage unless it already is; done once at program start.
void StartFramework();

// The object bound to a window, or null (handle 0, no procedure, or a window never bound).
WindowObject* ObjectFromHandle(HWND handle);

// Entry of a message into an object: answers the object query itself, else Dispatch.
void ReceiveMessage(WindowObject* object, WindowMessage& msg);

class WindowObject {
 public:
  WindowObject* Parent = nullptr;
  WindowObject* LastChild = nullptr;
  WindowObject* NextSibling = nullptr;
  InstanceEntry Instance = nullptr;
  HWND Handle = nullptr;
  DWORD Flags = 0;
  void* TransferBuffer = nullptr;

  // Init: linked as the parent's last child, entry allocated (null when none could be had).
  explicit WindowObject(WindowObject* parent);
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;

  // Done, then the memory goes. Objects live on the heap.
  void Free();

  // ---- virtual operations, in slot order ----
  virtual void Done();
  virtual void DefaultHandler(WindowMessage& msg) = 0;
  virtual void DefaultCommand(WindowMessage& msg);
  virtual void DefaultChildNotify(WindowMessage& msg);
  virtual void DefaultNotify(WindowMessage& msg);
  virtual void Dispatch(WindowMessage& msg);
  virtual void Command(WindowMessage& msg, UINT id);
  virtual void ChildNotify(WindowMessage& msg, UINT id);
  virtual void Notify(WindowMessage& msg, UINT code);
  virtual int GetId();
  virtual const char* GetClassName();
  virtual void FillWindowClass(WNDCLASSA& windowClass) = 0;
  virtual bool RegisterWindowClass();
  virtual bool Create() = 0;
  virtual UINT Transfer(void* buffer, int direction);
  virtual void Setup();
  virtual void DestroyHandle();
  virtual bool CanClose();
  virtual void OnActivate(WindowMessage& msg);
  virtual void OnCommand(WindowMessage& msg);
  virtual void OnHScroll(WindowMessage& msg);
  virtual void OnVScroll(WindowMessage& msg);
  virtual void OnClose(WindowMessage& msg);
  virtual void OnDestroy(WindowMessage& msg);
  virtual void OnQueryEndSession(WindowMessage& msg);
  virtual void ExitCommand(WindowMessage& msg);

  // ---- operations that are not virtual ----
  void AddChild(WindowObject* child);
  void RemoveChild(WindowObject* child);
  void ForEachChild(const std::function<void(WindowObject*)>& action);
  WindowObject* FirstChildThat(const std::function<bool(WindowObject*)>& test);
  void SetFlag(DWORD mask) { Flags |= mask; }
  bool HasFlag(DWORD mask) const { return (Flags & mask) == mask; }
  void EnableKeyboardHandling() { SetFlag(KeyboardHandling); }
  void EnableTransfer() { SetFlag(TransferEnabled); }
  bool CreateChildren();
  void TransferAll(int direction);
  void Show(int showCommand);
  void Enable();
  void Disable();
  void TryClose();
  void RouteToChild(WindowMessage& msg);

 protected:
  // Only Free releases an object, after Done has run.
  virtual ~WindowObject();

  bool IsMainWindow() const;
  // The close question: the Application's for the main window, the object's own otherwise.
  bool MayClose();
};
