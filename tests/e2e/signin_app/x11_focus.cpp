/*
 * Finds, activates and reports top-level X11 windows by reading and sending window manager
 * properties. Each public call opens its own display connection and closes it on return, so window
 * ids are the only thing carried from one call to the next. A caller takes an id from the search
 * by process, asks for its activation, then reads the active window back to learn whether the
 * window manager complied.
 */
#include "tests/e2e/signin_app/x11_focus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace signin_e2e {
namespace {

struct DisplayClose {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

// Reads one 32-bit item of any type, since _NET_WM_PID is a CARDINAL and _NET_ACTIVE_WINDOW a
// WINDOW. Xlib hands format 32 data back as longs, hence the cast. On failure out keeps the
// caller's value.
bool cardinal(Display* d, Window w, const char* name, unsigned long* out) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1, False, AnyPropertyType,
                                  &type, &format, &count, &after, &data) == Success &&
               data && count == 1;
  if (found) *out = format == 32 ? *reinterpret_cast<unsigned long*>(data) : 0;
  if (data) XFree(data);
  return found;
}

std::string utf8_title(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so up to 4096 bytes of title are read.
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

// The client windows below root, through the window manager's frames.
void collect(Display* d, Window w, pid_t pid, std::vector<TopWindow>& out, int depth) {
  unsigned long window_pid = 0;
  XWindowAttributes attributes;
  // A match ends the descent, so windows nested in a listed one are not listed.
  if (cardinal(d, w, "_NET_WM_PID", &window_pid) && window_pid == static_cast<unsigned long>(pid) &&
      XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable) {
    out.push_back({w, utf8_title(d, w)});
    return;
  }
  // Checked after the match, so windows at depth 4 are still tested but not opened up.
  if (depth > 3) return;
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) collect(d, children[i], pid, out, depth + 1);
  if (children) XFree(children);
}

// A window that goes while it is looked at is simply not counted.
int ignore_errors(Display*, XErrorEvent*) {
  // Xlib's default handler would end the process here.
  return 0;
}

}  // namespace

std::vector<TopWindow> windows_of(pid_t pid) {
  std::vector<TopWindow> found;
  XSetErrorHandler(ignore_errors);
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return found;
  collect(d.get(), DefaultRootWindow(d.get()), pid, found, 0);
  return found;
}

bool activate(unsigned long window) {
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d.get(), "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the window manager does not second-guess it
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d.get(), DefaultRootWindow(d.get()), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(d.get());
  // True means the request was sent, not that the window is active.
  return true;
}

unsigned long active_window() {
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return 0;
  unsigned long active = 0;
  cardinal(d.get(), DefaultRootWindow(d.get()), "_NET_ACTIVE_WINDOW", &active);
  return active;
}

}  // namespace signin_e2e
