// Whether a calling window shows the application's own panel page: the main window, on
// the built-in panel host over https.
#pragma once

#include "framework/command.h"
#include "support/url/url.h"

// An https address whose host is the built-in panel address's host (port, path, query and
// fragment not compared).
bool is_https_on_panel_host(const url::Url& address);

// Never fails: anything that cannot be checked gives false. Callable from any thread.
bool is_own_panel_page(const shell::ShellWindow& window);
