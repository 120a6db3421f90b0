// Window icons as the X server holds them.
// clang-format off
#include "tests/e2e/acl/harness.h"
#include "tests/e2e/commands/x11_probe.h"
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

}  // namespace

std::vector<WindowIcon> window_icons(pid_t pid) {
  std::vector<WindowIcon> out;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return out;
  for (const commands_e2e::WindowState& window : commands_e2e::windows_of(pid)) {
    if (!window.mapped || window.title.empty()) continue;
    const Window w = window.id;
    WindowIcon icon;
    icon.title = window.title;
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
