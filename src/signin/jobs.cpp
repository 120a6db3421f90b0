// The blocking jobs behind the page's sign-in commands; each builds its own context and
// drops it before it logs and returns.
#include "desktop-shell/shared-signin/src/url/url.h"
#include "framework/runtime.h"
#include "src/signin/signin.h"

using namespace shared_signin;

namespace {

SigninError other(const char* word) {
  return SigninError{SigninError::Kind::other, word};
}

// Stores the session's user id and refresh token as the shared record.
JobOutcome store_session(const SigninContext& context, const SsoSession& session) {
  auto record = make_shared_record(session.user_id, session.refresh_token);
  if (!record) return support::fail(signin_error(SigninError::Kind::no_vault));
  if (!vault_write(context.vault_names, shared_record_json(*record)))
    return support::fail(signin_error(SigninError::Kind::no_vault));
  return true;
}

// Under the device lock: an optional ticket call, the exchange and the write.
JobOutcome sign_in(std::string dir, const std::string& secret, bool secret_is_access) {
  SigninContext context = signin_context(std::move(dir));
  if (trim_white_space(secret).empty())
    return support::fail(other(secret_is_access ? "bad-token" : "bad-ticket"));
  auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return support::fail(signin_error(SigninError::Kind::busy));
  std::string ticket = secret;
  if (secret_is_access) {
    auto issued = request_ticket(*context.client, secret);
    if (!issued) return support::fail(signin_error(issued.error()));
    ticket = std::move(*issued);
  }
  auto session = exchange_ticket(*context.client, ticket);
  if (!session) return support::fail(signin_error(session.error()));
  return store_session(context, *session);
}

JobOutcome logged(const char* job, JobOutcome outcome) {
  if (outcome)
    log_signin_line(std::string(job) + ": shared record written");
  else
    log_signin_line(std::string(job) + ": " + signin_error_word(outcome.error()));
  return outcome;
}

}  // namespace

JobOutcome mint_job(std::string dir, std::string access_token) {
  return logged("mint", sign_in(std::move(dir), access_token, true));
}

JobOutcome adopt_job(std::string dir, std::string ticket) {
  return logged("adopt", sign_in(std::move(dir), ticket, false));
}

JobOutcome forget_job(std::string dir) {
  JobOutcome outcome = [&]() -> JobOutcome {
    SigninContext context = signin_context(std::move(dir));
    return sign_out_everywhere(context);
  }();
  if (!outcome)
    log_signin_line("forget: " + signin_error_word(outcome.error()));
  else
    log_signin_line(*outcome ? "forget: record removed" : "forget: no record");
  return outcome;
}

support::Result<bool> await_job(std::function<JobOutcome()> job) {
  auto joined = shell::runtime::spawn_blocking<JobOutcome>(std::move(job)).join();
  if (!joined) return support::fail("worker");
  if (!*joined) return support::fail(signin_error_word(joined->error()));
  return **joined;
}

support::Result<bool> forget_shared_signin() {
  if (!shared_signin_enabled()) return false;
  return await_job([dir = signin_dir()] { return forget_job(dir); });
}
