// The application's side of the shared sign-in: the start-up hand-off, the jobs behind the
// page's sign-in commands, and the watcher that reacts to a sign-out made elsewhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "framework/command.h"
#include "framework/window.h"
#include "support/result.h"

// The newest sign-out stamp this process has accounted for.
extern std::atomic<int64_t> last_seen_signout;

// Writes "[zelto-signin] " + message + a line feed on standard error, as one write.
void log_signin_line(std::string_view message);

// On unless ZELTO_SHARED_SIGNIN holds "0" (white space around it allowed); read afresh.
bool shared_signin_enabled();

struct RefreshReply {
  std::string token;
  std::string refresh_token;
};

support::Result<RefreshReply, shared_signin::NetErrorKind> refresh_tokens(
    shared_signin::HttpClient& client, const std::string& refresh_token);

// The ticket hand-off address, or none when the panel signs in by itself. Logs one line.
std::optional<std::string> start_shared_signin(const std::string& start_address);

using JobOutcome = support::Result<bool, shared_signin::SigninError>;

JobOutcome mint_job(std::string dir, std::string access_token);
JobOutcome adopt_job(std::string dir, std::string ticket);
JobOutcome forget_job(std::string dir);
// Runs a job on the blocking pool and waits for it: its boolean, its error word, or
// "worker" when it did not run to completion.
support::Result<bool> await_job(std::function<JobOutcome()> job);
// Both forget commands: false at once when the switch is off; else the forget job's answer
// or its error word ("worker" when the job did not complete).
support::Result<bool> forget_shared_signin();

// Clears the main window's session when the stamp is newer than the last one seen. False
// once the main window is gone (or its reload could not be asked for).
bool check_signed_out_elsewhere(const shell::ShellWindow& main_window,
                                const std::string& start_address);
void signout_watcher_loop(shell::ShellWindow main_window, std::string start_address);
void window_focus_listener(const shell::ShellWindow& main_window, const std::string& start_address,
                           const shell::WindowEvent& event);
// The focus listener and the detached watcher thread; ends the process with "failed to
// spawn thread" when the thread cannot be started.
void watch_signouts(const shell::ShellWindow& main_window, const std::string& start_address);
