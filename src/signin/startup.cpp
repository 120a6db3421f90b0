// The start-up hand-off: the stored refresh token becomes a rotated one and a one-time
// ticket, which the main window carries to the platform's hand-off page.
#include <cstdlib>

#include "desktop-shell/shared-signin/src/url/url.h"
#include "src/signin/signin.h"

using namespace shared_signin;

std::atomic<int64_t> last_seen_signout{0};

bool shared_signin_enabled() {
  const char* value = std::getenv("ZELTO_SHARED_SIGNIN");
  if (value == nullptr || !is_utf8(value)) return true;
  return trim_white_space(value) != "0";
}

support::Result<RefreshReply, NetErrorKind> refresh_tokens(HttpClient& client,
                                                           const std::string& refresh_token) {
  auto reply = call_signin_json(client, "/api/auth/refresh", {{"refreshToken", refresh_token}});
  if (!reply) return support::fail(reply.error());
  const nlohmann::json& value = *reply;
  if (!value.is_object()) return support::fail(NetErrorKind::bad_reply);
  auto token = value.find("token");
  auto refresh = value.find("refreshToken");
  if (token == value.end() || !token->is_string() || refresh == value.end() ||
      !refresh->is_string())
    return support::fail(NetErrorKind::bad_reply);
  return RefreshReply{token->get<std::string>(), refresh->get<std::string>()};
}

namespace {

enum class StartReason { no_record, refused, offline, busy, no_vault };

const char* reason_word(StartReason reason) {
  switch (reason) {
    case StartReason::no_record:
      return "no-record";
    case StartReason::refused:
      return "refused";
    case StartReason::offline:
      return "offline";
    case StartReason::busy:
      return "busy";
    case StartReason::no_vault:
      break;
  }
  return "no-vault";
}

StartReason reason_for(NetErrorKind kind) {
  return kind == NetErrorKind::rejected ? StartReason::refused : StartReason::offline;
}

// Steps under the device lock; the lock is released when the guard leaves this function.
support::Result<std::string, StartReason> hand_off(SigninContext& context,
                                                   const std::string& start_address) {
  auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return support::fail(StartReason::busy);

  auto loaded = load_shared_record(context.vault_names);
  if (!loaded) return support::fail(StartReason::no_vault);
  if (!loaded->has_value()) return support::fail(StartReason::no_record);
  const SharedRecord& stored = **loaded;

  auto refreshed = refresh_tokens(*context.client, stored.refresh_token);
  if (!refreshed) {
    if (refreshed.error() == NetErrorKind::rejected) (void)vault_delete(context.vault_names);
    return support::fail(reason_for(refreshed.error()));
  }

  auto rotated = make_shared_record(stored.user_id, refreshed->refresh_token);
  if (!rotated) return support::fail(StartReason::no_vault);
  if (!vault_write(context.vault_names, shared_record_json(*rotated)))
    return support::fail(StartReason::no_vault);

  auto ticket = request_ticket(*context.client, refreshed->token);
  if (!ticket) {
    if (ticket.error() == NetErrorKind::rejected) (void)vault_delete(context.vault_names);
    return support::fail(reason_for(ticket.error()));
  }
  std::string address = handoff_url(*ticket, next_path(start_address));
  release_device_lock(*lock);
  return address;
}

}  // namespace

std::optional<std::string> start_shared_signin(const std::string& start_address) {
  if (!shared_signin_enabled()) {
    log_signin_line("start: off");
    return std::nullopt;
  }
  SigninContext context = signin_context(signin_dir());
  // Sign-outs made before this process started are not reacted to.
  last_seen_signout.exchange(read_signed_out_at(context.dir));

  auto address = hand_off(context, start_address);
  if (!address) {
    log_signin_line(std::string("start: own sign-in (") + reason_word(address.error()) + ")");
    return std::nullopt;
  }
  log_signin_line("start: shared session \xE2\x86\x92 ticket hand-off");
  return std::move(*address);
}
