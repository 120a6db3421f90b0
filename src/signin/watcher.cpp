// Reacting to a sign-out made elsewhere: a newer stamp clears the main window's session
// and sends it back to the start address.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "desktop-shell/shared-signin/src/url/url.h"
#include "src/signin/signin.h"
#include "support/url/url.h"

using namespace shared_signin;

bool check_signed_out_elsewhere(const shell::ShellWindow& main_window,
                                const std::string& start_address) {
  int64_t stamp = read_signed_out_at(signin_dir());
  if (stamp > last_seen_signout.load()) {
    last_seen_signout.exchange(stamp);
    log_signin_line(
        "signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    (void)shell::window_clear_all_browsing_data(main_window);
    auto parsed = url::parse(start_address);
    return shell::window_load_url(main_window, parsed ? parsed->href() : start_address).ok();
  }
  // Only whether the main window still exists matters here.
  return shell::window_current_url(main_window).ok();
}

void signout_watcher_loop(shell::ShellWindow main_window, std::string start_address) {
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  } while (check_signed_out_elsewhere(main_window, start_address));
}

void window_focus_listener(const shell::ShellWindow& main_window, const std::string& start_address,
                           const shell::WindowEvent& event) {
  if (event.kind == shell::WindowEvent::Kind::focus_changed && event.focused)
    (void)check_signed_out_elsewhere(main_window, start_address);
}

void watch_signouts(const shell::ShellWindow& main_window, const std::string& start_address) {
  (void)shell::add_window_listener(main_window,
                                   [main_window, start_address](const shell::WindowEvent& event) {
                                     window_focus_listener(main_window, start_address, event);
                                   });
  try {
    std::thread(signout_watcher_loop, main_window, start_address).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", std::strerror(error.code().value()));
    std::abort();
  }
}
