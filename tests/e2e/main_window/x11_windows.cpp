/*
 * Finds the windows of a process through the client list that the window manager keeps on the root
 * window, and asks for changes to them. Each look-up or request opens its own display connection
 * and closes it at the end, so only plain values leave this code. A property that cannot be read
 * comes back empty instead of failing. The requests return before the window manager has acted, so
 * a caller has to poll for the effect, for instance with eventually() and query_window().
 */
#include "tests/e2e/main_window/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The check runs at least once, even with a zero timeout. The deadline is looked at only
    // between checks, so a slow check can overrun it.
    if (check()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// ---------------------------------------------------------------------------------------

namespace {

struct Display {
  ::Display* x = XOpenDisplay(nullptr);
  // Xlib's default handler would end the whole test program on such an error. The handler is set
  // for the process and outlives this connection.
  Display() {
    // A window of an app that just ended may vanish between two requests.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    if (!x) {
      std::fprintf(stderr, "cannot open the X display\n");
      std::abort();
    }
  }
  ~Display() { XCloseDisplay(x); }
  Atom atom(const char* name) const { return XInternAtom(x, name, False); }
};

std::vector<unsigned long> cardinal_property(const Display& d, Window w, const char* name,
                                             Atom type) {
  Atom actual;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d.x, w, d.atom(name), 0, 4096, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands out 32-bit items as an array of long, which is 8 bytes wide on 64-bit Linux, so
    // reading them as 32-bit integers would give wrong values.
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

std::string utf8_property(const Display& d, Window w, const char* name) {
  Atom actual;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  // The length is counted in 32-bit units, so at most 16384 bytes of text are read.
  if (XGetWindowProperty(d.x, w, d.atom(name), 0, 4096, False, d.atom("UTF8_STRING"), &actual,
                         &format, &count, &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return out;
}

X11Window describe(const Display& d, Window w) {
  X11Window out;
  out.id = w;
  out.title = utf8_property(d, w, "_NET_WM_NAME");
  const auto state = cardinal_property(d, w, "_NET_WM_STATE", XA_ATOM);
  auto has = [&](const char* name) {
    const Atom a = d.atom(name);
    for (auto s : state) {
      if (s == a) return true;
    }
    return false;
  };
  out.maximized = has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
  XWindowAttributes attrs;
  if (XGetWindowAttributes(d.x, w, &attrs)) {
    out.width = attrs.width;
    out.height = attrs.height;
  }
  XSizeHints hints{};
  long supplied = 0;
  // The hints may exist without a minimum size; the flag tells whether those two fields were
  // filled in.
  if (XGetWMNormalHints(d.x, w, &hints, &supplied) && (hints.flags & PMinSize)) {
    out.min_width = hints.min_width;
    out.min_height = hints.min_height;
  }
  return out;
}

// The state of a managed window is changed by asking the window manager, not by writing the
// property. The message therefore goes to the root window, with the event mask window managers
// listen on, and can carry two states at once.
void send_state(const Display& d, Window w, long action, const char* first, const char* second) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = d.atom("_NET_WM_STATE");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = action;
  ev.xclient.data.l[1] = static_cast<long>(d.atom(first));
  ev.xclient.data.l[2] = static_cast<long>(d.atom(second));
  ev.xclient.data.l[3] = 1;
  XSendEvent(d.x, DefaultRootWindow(d.x), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &ev);
  XFlush(d.x);
}

}  // namespace

std::vector<X11Window> client_windows(pid_t pid, std::chrono::milliseconds timeout) {
  std::vector<X11Window> found;
  eventually(
      [&] {
        Display d;
        found.clear();
        for (auto w : cardinal_property(d, DefaultRootWindow(d.x), "_NET_CLIENT_LIST", XA_WINDOW)) {
          auto owner = cardinal_property(d, w, "_NET_WM_PID", XA_CARDINAL);
          // A window that does not state its process is skipped.
          if (!owner.empty() && static_cast<pid_t>(owner[0]) == pid) {
            found.push_back(describe(d, w));
          }
        }
        return !found.empty();
      },
      timeout);
  return found;
}

// Gives nothing as soon as the window manager stops listing the window.
std::optional<X11Window> query_window(unsigned long id) {
  Display d;
  for (auto w : cardinal_property(d, DefaultRootWindow(d.x), "_NET_CLIENT_LIST", XA_WINDOW)) {
    if (w == id) return describe(d, w);
  }
  return std::nullopt;
}

void request_unmaximize(unsigned long id) {
  Display d;
  send_state(d, id, 0 /* remove */, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void request_resize(unsigned long id, int width, int height) {
  Display d;
  // The window manager intercepts this for a managed window and may settle on another size.
  XResizeWindow(d.x, id, width, height);
  XFlush(d.x);
}

}  // namespace e2e
