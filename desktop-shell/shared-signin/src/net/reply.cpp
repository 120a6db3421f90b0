// The request form of every sign-in call and the classification of its reply.
#include "desktop-shell/shared-signin/src/net/net.h"
#include "desktop-shell/shared-signin/src/url/url.h"

namespace shared_signin {
namespace {

constexpr int kMaxDepth = 128;

// A header value may hold tab and visible bytes, never another control byte or DEL.
bool header_value_ok(std::string_view value) {
  for (char c : value) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

// Only counts nesting: the reply is parsed a second time into a value when it passes.
struct DepthSax {
  using json = nlohmann::json;
  int depth = 0;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t&) { return true; }
  bool binary(json::binary_t&) { return false; }
  bool start_object(size_t) { return ++depth <= kMaxDepth; }
  bool start_array(size_t) { return ++depth <= kMaxDepth; }
  bool key(json::string_t&) { return true; }
  bool end_object() { return --depth, true; }
  bool end_array() { return --depth, true; }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

}  // namespace

support::Result<HttpResponse, NetErrorKind> send_signin_request(
    HttpClient& client, std::string_view path, const std::map<std::string, BodyValue>& body,
    const std::optional<std::string>& bearer, BodyMode mode) {
  if (bearer && !header_value_ok("Bearer " + *bearer))
    return support::fail(NetErrorKind::unavailable);
  auto response =
      client.post(signin_origin() + std::string(path), request_body(body), bearer, mode);
  if (!response) return support::fail(NetErrorKind::unavailable);
  return std::move(*response);
}

support::Result<nlohmann::json, NetErrorKind> read_json_reply(HttpResponse response) {
  if (response.status == 401 || response.status == 403)
    return support::fail(NetErrorKind::rejected);
  if (response.status < 200 || response.status > 299)
    return support::fail(NetErrorKind::unavailable);
  if (!response.body_complete) return support::fail(NetErrorKind::bad_reply);
  const std::string& body = response.body;
  // The parser would skip a byte-order mark and stop at a NUL byte as if the text ended.
  if (body.starts_with("\xEF\xBB\xBF") || body.find('\0') != std::string::npos)
    return support::fail(NetErrorKind::bad_reply);
  DepthSax depth;
  if (!nlohmann::json::sax_parse(body, &depth)) return support::fail(NetErrorKind::bad_reply);
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) return support::fail(NetErrorKind::bad_reply);
  return value;
}

support::Result<nlohmann::json, NetErrorKind> call_signin_json(
    HttpClient& client, std::string_view path, const std::map<std::string, BodyValue>& body,
    const std::optional<std::string>& bearer) {
  auto response = send_signin_request(client, path, body, bearer);
  if (!response) return support::fail(response.error());
  return read_json_reply(std::move(*response));
}

}  // namespace shared_signin
