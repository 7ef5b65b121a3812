// A bare Xlib window for the harness's own tests: it shows a known picture and reports on
// standard output what reached it (presses, keys, the close message), one line each.
// Usage: e2e_probe_window TITLE
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  int screen = DefaultScreen(display);
  Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 40, 30, 200, 100, 0, 0, 0xFF0000);
  XStoreName(display, window, argv[1]);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window,
               ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask);
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, 0x0000FF);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case MapNotify:
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        break;
      case Expose:
        // The right half blue, the left half the red background.
        XFillRectangle(display, window, gc, 100, 0, 100, 100);
        XSync(display, False);
        std::printf("ready\n");
        break;
      case ButtonPress:
        std::printf("press %u %d %d\n", event.xbutton.button, event.xbutton.x, event.xbutton.y);
        break;
      case KeyPress: {
        char text[16] = {};
        KeySym keysym = NoSymbol;
        XLookupString(&event.xkey, text, sizeof(text), &keysym, nullptr);
        std::printf("key %lx\n", keysym);
        break;
      }
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      case ClientMessage:
        if (event.xclient.message_type == protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
          std::printf("delete\n");
          XFreeGC(display, gc);
          XCloseDisplay(display);
          return 0;
        }
        break;
      default:
        break;
    }
  }
}
