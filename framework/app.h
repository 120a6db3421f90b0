// The application: builder, setup hook, the GTK main loop and the exit request.
#pragma once

#include <functional>

#include "framework/command.h"
#include "framework/context.h"
#include "support/result.h"

namespace shell {

struct AppBuilder {
  // Application commands that passed the access rule. False: "Command NAME not found".
  std::function<bool(CommandCall)> invoke_handler;
  // Runs once, on the main thread, at the loop's first ready event. A failure prints
  // "Failed to setup app: error encountered during setup hook: " + the error and ends the
  // process.
  std::function<support::Status<>(const ShellApp&)> setup;
};

// Creates the GTK application (no application id, not unique), registers the page schemes
// and the built-in plugins, and binds the calling thread as the main thread.
support::Result<ShellApp> build_app(AppBuilder builder, AppContext context);

// Runs the main loop on the calling thread and ends the process with the requested exit
// code: 0 when the last window has closed.
[[noreturn]] void run_app(const ShellApp& app);

// Asks the loop to close every window and end with CODE. From any thread; fails with
// main_thread::kLoopGone when the loop has ended.
support::Status<> request_exit(const ShellApp& app, int code);

// Clean-up for when the loop is gone: closes what is left and ends the process with CODE.
[[noreturn]] void exit_now(int code);

// The context the application was built from.
const AppContext& app_context(const ShellApp& app);

}  // namespace shell
