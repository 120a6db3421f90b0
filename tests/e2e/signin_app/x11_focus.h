// Moving the input focus between the app's windows the way a user would: by asking the
// window manager to activate one.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace signin_e2e {

struct TopWindow {
  unsigned long id = 0;
  std::string title;
};

// Mapped top-level windows whose _NET_WM_PID is pid.
std::vector<TopWindow> windows_of(pid_t pid);
// Sends _NET_ACTIVE_WINDOW for the window; false when the display cannot be opened.
bool activate(unsigned long window);
// The window the window manager reports as active (0 when none).
unsigned long active_window();

}  // namespace signin_e2e
