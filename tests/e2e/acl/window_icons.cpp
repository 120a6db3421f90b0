// Window icons as the X server holds them.
// clang-format off
#include "tests/e2e/acl/harness.h"
// X11 comes last: its macros clash with names in the other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace acl_e2e {

namespace {

std::vector<unsigned long> cardinals(Display* d, Window w, const char* name) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, XA_CARDINAL, &actual,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      out.assign(values, values + count);
    }
    XFree(data);
  }
  return out;
}

std::string title_of(Display* d, Window w) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 4096, False,
                         XInternAtom(d, "UTF8_STRING", False), &actual, &format, &count, &after,
                         &data) == Success &&
      data) {
    out.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return out;
}

void collect(Display* d, Window w, pid_t pid, std::vector<Window>& found) {
  auto pids = cardinals(d, w, "_NET_WM_PID");
  if (!pids.empty() && static_cast<pid_t>(pids[0]) == pid) {
    found.push_back(w);
    return;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) collect(d, children[i], pid, found);
  if (children) XFree(children);
}

}  // namespace

std::vector<WindowIcon> window_icons(pid_t pid) {
  std::vector<WindowIcon> out;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return out;
  std::vector<Window> windows;
  collect(d, DefaultRootWindow(d), pid, windows);
  for (Window w : windows) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable) continue;
    WindowIcon icon;
    icon.title = title_of(d, w);
    if (icon.title.empty()) continue;
    // The property may hold several sizes one after another; the 32 x 32 one is wanted.
    auto data = cardinals(d, w, "_NET_WM_ICON");
    size_t at = 0;
    while (at + 2 <= data.size()) {
      const size_t width = data[at], height = data[at + 1];
      if (at + 2 + width * height > data.size()) break;
      if (icon.rgba.empty() || width == 32) {
        icon.width = static_cast<int>(width);
        icon.height = static_cast<int>(height);
        icon.rgba.clear();
        for (size_t i = 0; i < width * height; ++i) {
          unsigned long argb = data[at + 2 + i];
          icon.rgba.push_back((argb >> 16) & 0xff);
          icon.rgba.push_back((argb >> 8) & 0xff);
          icon.rgba.push_back(argb & 0xff);
          icon.rgba.push_back((argb >> 24) & 0xff);
        }
      }
      at += 2 + width * height;
    }
    out.push_back(std::move(icon));
  }
  XCloseDisplay(d);
  return out;
}

}  // namespace acl_e2e
