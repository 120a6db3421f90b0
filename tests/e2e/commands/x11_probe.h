// What the window manager shows of the application's windows, read from the X server.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace commands_e2e {

struct WindowState {
  unsigned long id = 0;
  std::string title;  // _NET_WM_NAME
  bool mapped = false;
  bool maximized = false;   // both _NET_WM_STATE_MAXIMIZED_* set
  bool fullscreen = false;  // _NET_WM_STATE_FULLSCREEN
  bool framed = true;       // frame extents not all zero
  std::string frame_note;   // the extents and motif hints seen, for failure messages
  bool active = false;      // _NET_ACTIVE_WINDOW of the root
  int x = 0, y = 0;         // inner position on the screen
  int width = 0, height = 0;
  int screen_width = 0, screen_height = 0;
};

// Top-level client windows whose _NET_WM_PID is pid (mapped or not).
std::vector<WindowState> windows_of(pid_t pid);

// The mapped window of pid whose title is title.
std::optional<WindowState> window_titled(pid_t pid, const std::string& title);

// Asks the window manager to minimise the window, as a user would.
void iconify(unsigned long id);

}  // namespace commands_e2e
