// The page's five sign-in commands.
#include "desktop-shell/shared-signin/src/url/url.h"
#include "src/main/own_page.h"
#include "src/main/panel_address.h"
#include "src/signin/signin.h"
#include "src/signin/signin_commands.h"

using namespace shared_signin;

namespace {

// Answers the page with a job's boolean or error text.
void answer(const shell::Responder& responder, const support::Result<bool>& outcome) {
  if (outcome)
    responder.resolve(*outcome);
  else
    responder.reject(outcome.error());
}

// The window and the text argument, read before any check; none when answered already.
std::optional<std::pair<shell::ShellWindow, std::string>> window_and_text(
    const shell::CommandCall& call, std::string_view key) {
  auto window = shell::arg_window(call);
  if (!window) {
    call.responder.reject(window.error());
    return std::nullopt;
  }
  auto text = shell::arg_required_text(call, key);
  if (!text) {
    call.responder.reject(text.error());
    return std::nullopt;
  }
  return std::make_pair(std::move(*window), std::move(*text));
}

// The calling window when it shows the application's own page; else the call is answered.
std::optional<shell::ShellWindow> own_page_window(const shell::CommandCall& call) {
  auto window = shell::arg_window(call);
  if (!window) {
    call.responder.reject(window.error());
    return std::nullopt;
  }
  if (!is_own_panel_page(*window)) {
    call.responder.reject("no");
    return std::nullopt;
  }
  return std::move(*window);
}

void sign_in_command(shell::CommandCall call, std::string_view key,
                     JobOutcome (*job)(std::string, std::string)) {
  auto inputs = window_and_text(call, key);
  if (!inputs) return;
  if (!is_own_panel_page(inputs->first)) {
    call.responder.reject("no");
    return;
  }
  if (!shared_signin_enabled()) {
    call.responder.resolve(false);
    return;
  }
  answer(call.responder, await_job([job, dir = signin_dir(), text = std::move(inputs->second)] {
           return job(dir, text);
         }));
}

}  // namespace

void zelto_signin_mint(shell::CommandCall call) {
  sign_in_command(std::move(call), "access", mint_job);
}

void zelto_signin_share(shell::CommandCall call) {
  sign_in_command(std::move(call), "ticket", adopt_job);
}

void zelto_signin_state(shell::CommandCall call) {
  if (!own_page_window(call)) return;
  bool signed_in = false;
  if (shared_signin_enabled()) {
    // Inline and without the lock: a job holding it does not delay the answer.
    auto loaded = load_shared_record(vault_names());
    signed_in = loaded && loaded->has_value();
  }
  call.responder.resolve(nlohmann::json{{"signed_in", signed_in}});
}

void zelto_signin_forget(shell::CommandCall call) {
  answer(call.responder, forget_shared_signin());
}

void zelto_signin_forget_here(shell::CommandCall call) {
  auto window = own_page_window(call);
  if (!window) return;
  auto outcome = forget_shared_signin();
  if (!outcome) {
    call.responder.reject(outcome.error());
    return;
  }
  // This page resets itself: its own sign-out is not one for the watcher to act on.
  last_seen_signout.exchange(read_signed_out_at(signin_dir()));
  log_signin_line("forget: this app clears its cookies now");
  (void)shell::window_clear_all_browsing_data(*window);
  (void)shell::window_load_url(*window, builtin_panel_address());
  call.responder.resolve(*outcome);
}
