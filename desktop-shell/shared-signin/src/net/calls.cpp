// The ticket and client-session calls.
#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {

// Trades an access token for a ticket, and a ticket for a session, both through call_signin_json.
// The string that request_ticket returns is the kind exchange_ticket takes; the access token
// travels as bearer on the first call only. Errors of the call itself pass through unchanged,
// while JSON without the needed members becomes bad_reply, so a caller gets either checked values
// or one NetErrorKind.
support::Result<std::string, NetErrorKind> request_ticket(HttpClient& client,
                                                          const std::string& access_token) {
  auto reply = call_signin_json(client, "/api/sso/ticket", {{"panel", std::string("tiko-desktop")}},
                                access_token);
  if (!reply) return support::fail(reply.error());
  const nlohmann::json& value = *reply;
  if (!value.is_object()) return support::fail(NetErrorKind::bad_reply);
  auto ticket = value.find("ticket");
  // The type test must come first, since get_ref throws on a non-string. A ticket of 15 bytes is
  // refused, one of 16 passes.
  if (ticket == value.end() || !ticket->is_string() ||
      ticket->get_ref<const std::string&>().size() < 16)
    return support::fail(NetErrorKind::bad_reply);
  return ticket->get<std::string>();
}

support::Result<SsoSession, NetErrorKind> exchange_ticket(HttpClient& client,
                                                          const std::string& ticket) {
  auto reply = call_signin_json(client, "/api/sso/client-session", {{"ticket", ticket}});
  if (!reply) return support::fail(reply.error());
  const nlohmann::json& value = *reply;
  if (!value.is_object()) return support::fail(NetErrorKind::bad_reply);
  auto user = value.find("user");
  auto token = value.find("token");
  auto refresh = value.find("refreshToken");
  if (user == value.end() || !user->is_object() || token == value.end() || !token->is_string() ||
      refresh == value.end() || !refresh->is_string())
    return support::fail(NetErrorKind::bad_reply);
  auto id = user->find("id");
  // Only the id must be non-empty; token and refreshToken are checked for type alone.
  if (id == user->end() || !id->is_string() || id->get_ref<const std::string&>().empty())
    return support::fail(NetErrorKind::bad_reply);
  return SsoSession{id->get<std::string>(), token->get<std::string>(), refresh->get<std::string>()};
}

}  // namespace shared_signin
