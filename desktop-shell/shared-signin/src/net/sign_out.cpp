// Sign-out everywhere: the server is told, the record deleted, a newer stamp written.
#include <algorithm>
#include <limits>

#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {
namespace {

// The logout call's outcome is never looked at: the local sign-out happens regardless.
void send_logout(HttpClient& client, const std::string& refresh_token) {
  (void)send_signin_request(client, "/api/auth/logout",
                            {{"everywhere", true}, {"refreshToken", refresh_token}}, std::nullopt,
                            BodyMode::skip);
}

}  // namespace

support::Result<bool, SigninError> sign_out_everywhere(SigninContext& context) {
  auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return support::fail(signin_error(SigninError::Kind::busy));

  auto loaded = load_shared_record(context.vault_names);
  if (!loaded) return support::fail(signin_error(SigninError::Kind::no_vault));
  bool had_record = loaded->has_value();
  if (had_record) send_logout(*context.client, (*loaded)->refresh_token);

  if (!vault_delete(context.vault_names))
    return support::fail(signin_error(SigninError::Kind::no_vault));

  (void)make_dirs(context.dir);
  // Each stamp is above the one before it, even when the clock went back; the largest
  // stamp stays where it is rather than wrapping round.
  int64_t previous = read_signed_out_at(context.dir);
  int64_t next = previous == std::numeric_limits<int64_t>::max() ? previous : previous + 1;
  write_signed_out_at(context.dir, std::max(now_ms(), next));

  release_device_lock(*lock);
  return had_record;
}

}  // namespace shared_signin
