// The setup hook: managed state, the main window with its init script, media and permission
// policy.
#pragma once

#include <string>
#include <string_view>

#include "framework/command.h"
#include "support/result.h"

// The main window's init script: the two page globals, then the bridge script unchanged.
std::string main_init_script(std::string_view start_address, std::string_view boot_lang);

// What the main window loads: the parsed address as the parser writes it, or the local page
// when it does not parse.
std::string main_window_address(std::string_view window_address);

// Runs once on the main thread at the loop's first ready event; fails only when the main
// window cannot be built.
support::Status<> setup_shell(const shell::ShellApp& app, std::string title,
                              const std::string& start_address);
