// Whether a calling window shows the application's own panel page: the main window, on
// the built-in panel host over https.
#pragma once

#include "framework/command.h"

// Never fails: anything that cannot be checked gives false. Callable from any thread.
bool is_own_panel_page(const shell::ShellWindow& window);
