// The process entry: arguments, environment defaults, start address and title,
// the application context, then the framework's main loop. Never returns.
#pragma once

#include <string>
#include <vector>

#include "framework/context.h"

// Every process argument as the kernel holds it, the program name first.
std::vector<std::string> process_arguments();

// Builds the application context on a thread with an 8 MiB stack and joins it
// at once. Ends the process when the thread cannot be started.
shell::AppContext create_app_context(shell::PageAssets assets);

[[noreturn]] void run_shell();
