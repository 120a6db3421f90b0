// X11 look-ups of the application's windows on the sandbox's display and window manager.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// The X11 side of the sandbox's display and window manager.
struct X11Window {
  unsigned long id = 0;
  std::string title;
  bool maximized = false;  // both _NET_WM_STATE_MAXIMIZED_* set
  int width = 0;
  int height = 0;
  int min_width = 0;  // WM_NORMAL_HINTS, 0 when none
  int min_height = 0;
};

// Managed client windows of PID, waiting until at least one is mapped.
std::vector<X11Window> client_windows(pid_t pid, std::chrono::milliseconds timeout = 20s);
std::optional<X11Window> query_window(unsigned long id);
// Asks the window manager to leave the maximized state.
void request_unmaximize(unsigned long id);
// Asks for a new size, as a user dragging the border would.
void request_resize(unsigned long id, int width, int height);

// Polls CHECK every 20 ms until it is true or the timeout passes.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout = 10s);

}  // namespace e2e
