#include "tests/e2e/commands/x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace commands_e2e {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::vector<unsigned long> long_property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      out.assign(values, values + count);
    }
    XFree(data);
  }
  return out;
}

std::string text_property(Display* d, Window w, const char* name) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False,
                         XInternAtom(d, "UTF8_STRING", False), &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    out.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return out;
}

void collect(Display* d, Window w, pid_t pid, std::vector<Window>& found) {
  const auto pids = long_property(d, w, "_NET_WM_PID", XA_CARDINAL);
  if (!pids.empty() && static_cast<pid_t>(pids[0]) == pid) {
    found.push_back(w);
    return;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) collect(d, children[i], pid, found);
  if (children) XFree(children);
}

WindowState describe(Display* d, Window w) {
  WindowState state;
  state.id = w;
  state.title = text_property(d, w, "_NET_WM_NAME");
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, w, &attributes)) {
    state.mapped = attributes.map_state == IsViewable;
    state.width = attributes.width;
    state.height = attributes.height;
    state.screen_width = WidthOfScreen(attributes.screen);
    state.screen_height = HeightOfScreen(attributes.screen);
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &state.x, &state.y, &child);
  }
  const Atom max_v = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom max_h = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  bool vert = false, horz = false;
  for (unsigned long atom : long_property(d, w, "_NET_WM_STATE", XA_ATOM)) {
    vert |= atom == max_v;
    horz |= atom == max_h;
    state.fullscreen |= atom == full;
  }
  state.maximized = vert && horz;
  const auto extents = long_property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  state.framed = false;
  for (unsigned long e : extents) state.framed |= e != 0;
  state.frame_note = "extents";
  for (unsigned long e : extents) state.frame_note += " " + std::to_string(e);
  const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  state.frame_note += "; motif";
  for (unsigned long v : long_property(d, w, "_MOTIF_WM_HINTS", motif)) {
    state.frame_note += " " + std::to_string(v);
  }
  const auto active = long_property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  state.active = !active.empty() && active[0] == w;
  return state;
}

}  // namespace

std::vector<WindowState> windows_of(pid_t pid) {
  // Windows come and go while we look: a vanished one is skipped, not fatal.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  DisplayPtr display(XOpenDisplay(nullptr));
  std::vector<WindowState> out;
  if (!display) return out;
  std::vector<Window> found;
  collect(display.get(), DefaultRootWindow(display.get()), pid, found);
  for (Window w : found) out.push_back(describe(display.get(), w));
  return out;
}

void iconify(unsigned long id) {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return;
  XIconifyWindow(display.get(), id, DefaultScreen(display.get()));
  XSync(display.get(), False);
}

std::optional<WindowState> window_titled(pid_t pid, const std::string& title) {
  for (const WindowState& w : windows_of(pid)) {
    if (w.mapped && w.title == title) return w;
  }
  return std::nullopt;
}

}  // namespace commands_e2e
