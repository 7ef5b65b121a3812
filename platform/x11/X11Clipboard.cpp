// Owning, answering and requesting the CLIPBOARD selection.
#include "platform/x11/X11Clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <time.h>

#include <vector>

#include "text/CodePage1250.h"

using codepage::Cp1250FromUnicode;
using codepage::Cp1250FromUtf8;
using codepage::UnicodeFromCp1250;
using codepage::Utf8FromCp1250;

namespace platform {
namespace {

// A paste waits this long for the selection owner before it gives up with nothing.
constexpr int kAnswerWaitMs = 500;

// The monotonic clock keeps a change of the wall clock from stretching or cutting a wait. 2 s and
// 350000000 ns give 2350.
long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Goes through Unicode, since the two code pages differ above 0x7F: 0xE1 stays 0xE1, while 0xE8 is
// U+010D, beyond Latin-1, and becomes '?'.
std::string Latin1FromCp1250(const std::string& text) {
  std::string out;
  for (char ch : text) {
    char32_t c = UnicodeFromCp1250(static_cast<unsigned char>(ch));
    out += c < 0x100 ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string Cp1250FromLatin1(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Latin-1 bytes equal their code points, so the byte goes in directly; the cast keeps 0xE1
    // from turning negative where char is signed.
    auto byte = Cp1250FromUnicode(static_cast<unsigned char>(ch));
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* display, Window window)
    : display_(display),
      window_(window),
      clipboard_(XInternAtom(display, "CLIPBOARD", False)),
      targets_(XInternAtom(display, "TARGETS", False)),
      utf8_(XInternAtom(display, "UTF8_STRING", False)),
      string_(XA_STRING),
      property_(XInternAtom(display, "ZAVIX_CLIPBOARD", False)) {}

void X11Clipboard::Set(const std::string& text, Time time) {
  text_ = text;
  XSetSelectionOwner(display_, clipboard_, window_, time);
  // The server ignores a claim older than the last change of owner and reports no error, so only
  // asking back tells whether the claim held.
  owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
  XFlush(display_);
}

std::string X11Clipboard::Get() {
  // Asking ourselves through the server would time out: the request would stay queued while
  // WaitForNotify takes only SelectionNotify.
  if (owned_) return text_;
  if (XGetSelectionOwner(display_, clipboard_) == None) return {};
  // UTF-8 comes first because Latin-1 cannot carry letters such as U+010D.
  for (Atom type : {utf8_, string_}) {
    // Clears what an earlier answer may have left, so that old text is not read as the new one.
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, type, property_, window_, CurrentTime);
    XFlush(display_);
    XEvent event;
    // A timeout ends the whole paste instead of trying the next type, so a silent owner costs one
    // wait.
    if (!WaitForNotify(&event)) return {};
    if (event.xselection.property == None) continue;  // the owner cannot give this type
    std::string text = ReadProperty(type);
    XDeleteProperty(display_, window_, property_);
    return type == utf8_ ? Cp1250FromUtf8(text) : Cp1250FromLatin1(text);
  }
  return {};
}

bool X11Clipboard::WaitForNotify(XEvent* event) {
  // Fixed once before the loop, so unrelated events that wake the poll do not extend the wait.
  long deadline = MonotonicMs() + kAnswerWaitMs;
  for (;;) {
    // Other events stay queued for the message loop.
    if (XCheckTypedWindowEvent(display_, window_, SelectionNotify, event)) return true;
    long left = deadline - MonotonicMs();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    // The result is not needed: after data, a timeout or a signal the loop looks at both the queue
    // and the clock again.
    poll(&connection, 1, static_cast<int>(left));
  }
}

std::string X11Clipboard::ReadProperty(Atom type) const {
  std::string text;
  long offset = 0;
  for (;;) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads up to 65536 units of four bytes, 262144 bytes, per round until nothing remains.
    if (XGetWindowProperty(display_, window_, property_, offset, 65536, False, AnyPropertyType,
                           &actualType, &format, &count, &remaining, &data) != Success) {
      break;
    }
    // A missing property comes back with format 0, so it ends the loop with empty text.
    bool usable =
        data && format == 8 && (actualType == type || actualType == string_ || actualType == utf8_);
    if (usable) text.append(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (!usable || remaining == 0) break;
    // Offsets count four-byte units but count is in bytes here: a full round of 262144 bytes moves
    // on by 65536.
    offset += static_cast<long>(count / 4);
  }
  return text;
}

// Refusals are answered too, with property None, so the requestor need not wait for its own
// timeout.
void X11Clipboard::OnSelectionRequest(const XSelectionRequestEvent& request) {
  XSelectionEvent answer{};
  answer.type = SelectionNotify;
  answer.display = request.display;
  answer.requestor = request.requestor;
  answer.selection = request.selection;
  answer.target = request.target;
  answer.time = request.time;
  // Old clients name no property: the answer then goes into the property named as the target.
  Atom property = request.property != None ? request.property : request.target;
  answer.property = None;
  if (owned_ && request.selection == clipboard_) {
    if (request.target == targets_) {
      // Xlib takes format 32 data as an array of long, which is the size of Atom, so the array can
      // be passed as it is.
      Atom offered[] = {targets_, utf8_, string_};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 3);
      answer.property = property;
    } else if (request.target == utf8_ || request.target == string_) {
      std::string data = request.target == utf8_ ? Utf8FromCp1250(text_) : Latin1FromCp1250(text_);
      // Stored before the notification goes out, because the requestor reads the property once it
      // is told.
      XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
      answer.property = property;
    }
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
  XFlush(display_);
}

void X11Clipboard::OnSelectionClear(const XSelectionClearEvent& clear) {
  // text_ keeps its old value, but Get and OnSelectionRequest check owned_ before using it.
  if (clear.selection == clipboard_) owned_ = false;
}

}  // namespace platform
